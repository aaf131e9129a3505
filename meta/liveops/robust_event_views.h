// The treasure hunt's screens as RobustEventManager drives them: the
// roulette view, the cannon-ball view, the quest sheet and its rows, and
// the event-started popup. The screens (menu/liveops robust_event_panels)
// implement these; they show and animate, the manager decides and talks to
// the backend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backend/lobby/lobby_tables.h"
#include "core/player_records.h"

namespace platform::ui {
class Button;
}

namespace meta::liveops {

using RouletteReward = backend::lobby::RouletteReward;

enum class RobustSwitchPanelEnum : int32_t { Spin = 0, Shoot = 1, Quest = 2 };
enum class RobustQuestStates : int32_t { InProgress = 0, ReadyToTurnIn = 3, Completed = 4, PremiumLocked = 6 };

class RobustRouletteView {
 public:
  virtual ~RobustRouletteView() = default;
  virtual void InitializeRoulettePanel(const std::vector<RouletteReward>& roulettRewards, int32_t softCurrency,
                                       int32_t spinCost, bool isPremium) = 0;
  virtual void InitializeInfoPopupContent(std::vector<RouletteReward>& roulettRewards) = 0;
  // The event's rules as the rule popup lists them.
  virtual void SetRules(std::vector<core::lobby::EventRule> rules) = 0;
  virtual void SetLuckyPassBanner() = 0;
  virtual void SetSpinButtonCostText(int32_t cost, int32_t totalCurr, bool isPremium, std::function<void()> action) = 0;
  virtual void SetSpinButtonOnClick(std::function<void()> onClick) = 0;
  virtual void SetUserOwnedCurrencyAmountText(int32_t totalCurr) = 0;
  virtual void SnapRouletteToRewardIndex(int32_t rewardIndex, std::function<void()> onSpinComplete) = 0;
  virtual void StartIdleScrollRectSpin() = 0;
  virtual void SetNavButtons(std::function<void()> openRoulettePanel, std::function<void()> openCanonBallPanel,
                             std::function<void()> openQuestPanel) = 0;
  virtual void SetUnlockEventButton(bool isPremium) = 0;
  virtual void SetPanelActive(bool active) = 0;
  virtual void SetPanelButtonsActive(bool active) = 0;
  virtual void SetSpeechActive(int bubble, bool active) = 0;  // bubbles 1 to 4
  virtual void SetTimerTxt(const std::string& timeLeft) = 0;
  virtual void SetSwitchButtonNotification(RobustSwitchPanelEnum panelEnum, bool active, int amount) = 0;
  virtual void CloseEventPassPopup() = 0;
  virtual void SetRouletteViewActive(bool active) = 0;
  // The blocker up and the spin button off while a spin's request runs, or both back.
  virtual void SetSpinInputBlocked(bool blocked) = 0;
  virtual bool spinning() const = 0;
  // The main menu's page swipe, off while the screen shows.
  virtual void SetMenuSwipe(std::function<void(bool)> enable) = 0;
};

class RobustCannonView {
 public:
  virtual ~RobustCannonView() = default;
  virtual void InitializePanel(std::function<void(int32_t)> milestoneClaim, std::function<void(int32_t)> onComplete,
                               const std::vector<core::GameModeEventReward>& milestoneRewards,
                               int32_t currentMilestoneIndex,
                               const std::vector<core::CanonBallGameRewardState>& chestGameRewardStates,
                               const std::vector<bool>& roadRewardStates) = 0;
  // What the view does to the roulette's buttons while a shot runs.
  virtual void SetMenuButtonsAction(std::function<void(bool)> setActive) = 0;
  virtual void ShootChest(int32_t chestIndex, std::function<void()> onShootComplete) = 0;
  // A shot is on its way (its request sent or its flight running).
  virtual bool shooting() const = 0;
  virtual void SetShooting(bool shooting) = 0;
  virtual void SetCannonBallCount(int32_t cannonBallCount) = 0;
  virtual void SetMilestoneBarState(int32_t currentMilestoneIndex) = 0;
  virtual void SetRoadRewardState(int32_t rewardIndex) = 0;
  virtual void SetCannonBallPanelImages() = 0;
  virtual void SetTimerTxt(const std::string& timeLeft) = 0;
  virtual void SetBlockerActive(bool active) = 0;
  virtual void SetBlockerListener(std::function<void(int32_t)> onComplete) = 0;
  virtual void SetShown(bool shown) = 0;
};

class RobustQuestRowView {
 public:
  virtual ~RobustQuestRowView() = default;
  virtual void SetRobustQuestParent(const core::QuestSO& quest, bool isUserPremium,
                                    std::function<void()> onCompletedAction,
                                    std::function<void(bool)> countQuestButtonPinAction) = 0;
  virtual void UpdateRobustQuestParent(const core::QuestSO& quest, bool isUserPremium,
                                       std::function<void()> onCompletedAction,
                                       std::function<void(bool)> countQuestButtonPinAction) = 0;
  virtual void SetQuestParentState(RobustQuestStates state) = 0;
  // Whether the claim button reacts; off while its claim runs.
  virtual bool claimUsable() const = 0;
  virtual void SetClaimUsable(bool usable) = 0;
  // The ad quest's rewarded ad.
  virtual void SetWatchAdQuestAd(std::function<void()> show) = 0;
};

class RobustQuestsView {
 public:
  virtual ~RobustQuestsView() = default;
  virtual size_t rowCount() const = 0;
  virtual RobustQuestRowView& questRow(size_t i) = 0;
  virtual void OpenQuestCanvas() = 0;
  virtual void SetMenuSwipe(std::function<void(bool)> enable) = 0;
};

class RobustStartedPopupView {
 public:
  virtual ~RobustStartedPopupView() = default;
  virtual void SetTimerTxt(const std::string& timeLeft) = 0;
  virtual void SetMenuSwipe(std::function<void(bool)> enable) = 0;
  // Its two controls, for the main menu's popup queue.
  virtual platform::ui::Button* closeControl() const = 0;
  virtual platform::ui::Button* gotItControl() const = 0;
};

// The treasure hunt's screens, as their builder made them.
struct RobustEventViews {
  RobustRouletteView* roulette = nullptr;
  RobustCannonView* cannon = nullptr;
  RobustQuestsView* quests = nullptr;
  RobustStartedPopupView* startedPopup = nullptr;
};

// The screens' sizes the event's lobby record asks for.
struct RobustEventScreenSizes {
  int rouletteRewards = 8, milestones = 4, rules = 3;
};

}  // namespace meta::liveops
