// The treasure hunt on the main menu: `RobustEventManager` builds its working
// copy of the event (`RobustEventData`) from the lobby's "treasure-hunt"
// record and the player's, fills the roulette, the cannon-ball game and the
// quest rows, shows the side mini icon and queues the event-started popup,
// runs the first-time guidance (five settings flags), sends every action of
// the event to the backend through its hooks and applies the answers, and
// keeps the countdown running every second. It mirrors the progress of the
// spend-gold, obtain-card and watch-ad quests (`core::RobustEventServices`).
//
// Everything runs on the main thread; backend actions are tasks resuming there.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/menu_actions.h"
#include "core/player_records.h"
#include "meta/liveops/robust_event_views.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "core/assets/menu_sounds.h"

namespace core {
class User;
}
namespace platform::ui {
class Button;
}

namespace meta::liveops {

// The controller's working copy of the event.
struct RobustEventData {
  int32_t eventHardCurrency = 0, eventSoftCurrency = 0, softCurrencyCostForRoulette = 0;
  std::vector<bool> roadRewardStates;
  int32_t hardCurrencyCostForChestGame = 1;
  bool isPremium = false;
  int32_t currentSpinData = 0, openTreasureCount = 0;
  int64_t questRefreshDate = 0, startDate = 0, endDate = 0;
  std::vector<core::QuestSO> quests;
  std::vector<core::CanonBallGameRewardState> canonBallGameRewardStates;
  bool shownPopup = false;
};

// One quest of the player's event record as a quest record (`index` its place).
core::QuestSO WriteRobustQuest(const nlohmann::json& quest, int32_t index);
// The analytics name of a grant: its first avatar or emoji, "cannon_ball",
// "token", "gem", "gold", or its first chest, hero or unit id; empty for none.
std::string GetRewardId(const nlohmann::json& data);

class RobustEventManager final : public platform::engine::Behaviour, public core::RobustEventServices {
 public:
  // The menu's sounds this manager plays (the audio manager's; a test sets its own).
  core::MenuSounds* sounds = &core::AudioMenuSounds();

  static constexpr const char* EVENT_ID = "treasure-hunt";
  // The guidance's settings flags, in step order (the last four spell i as the dotless ı).
  static constexpr std::array<const char*, 5> kTutorialKeys = {
      "openTreasureHunt", "f\u0131rstSp\u0131nShot", "f\u0131rstGa\u0131nCannonBall", "f\u0131rstCannonShoot",
      "f\u0131rstEventQuest"};

  using Answer = platform::task::Task<std::optional<nlohmann::json>>;
  struct Hooks {
    // The backend's actions; an empty optional (or false) is no answer.
    std::function<Answer()> spin, tutorialEnd, closePopup;
    std::function<Answer(int32_t)> slotReward, milestone;
    std::function<platform::task::Task<bool>(int32_t)> questCollect;
    // The side mini icon, as the shell lends it.
    std::function<void(bool)> setIconActive;
    std::function<void(std::function<void()>)> setIconOnClick;
    std::function<void(const std::string&)> setIconTimeText;
    std::function<void(bool, int)> toggleIconPin;
    std::function<void(bool, const std::string&)> setIconTooltip;
    std::function<void()> releaseIcon;
    // Queues the event-started popup in the menu's popup queue.
    std::function<void(platform::ui::Button* close, platform::ui::Button* accept)> queueStartedPopup;
    std::function<void(bool)> enableMainMenuSwipe;
    std::function<void()> showWatchAdQuestAd;
    // No answer to the lucky pass's grant: the connection-error popup.
    std::function<void()> connectionLost;
    // The player's highest arena; the arena manager's when empty.
    std::function<int32_t()> highestArena;
    // The player whose event record and tutorial flag the event keeps; with
    // none the event is locked and nothing of the player's changes.
    std::function<core::User*()> player;
  };

  // The screens' sizes the event's lobby record asks for (the builder's).
  RobustEventScreenSizes ScreenSizes() const;
  // Takes the screens built for this event; `Initialize` fills them.
  void Build(RobustEventViews views, Hooks hooks);

  void Initialize();
  void InitializeTutorialStatement();
  bool IsUnlocked() const;
  void NewTutorialStateMachine();
  platform::task::Task<void> EventRouletteRequest();
  platform::task::Task<void> EventCannonballShootRequest(int32_t selectedChest);
  platform::task::Task<void> ClaimMilestoneReward(int32_t rewardIndex);
  platform::task::Task<void> EndEventTutorial();
  platform::task::Task<void> EndEventPopup();
  // Applies the lucky pass's grant ({"is_premium", "soft_currency"}); no answer opens the connection error.
  void BuyPremium(const std::optional<nlohmann::json>& grant);
  void UpdatePremiumQuestOnPurchase();
  void UpdateRobustQuests(core::QuestTypes questType, int32_t amount) override;
  platform::task::Task<void> CompleteRobustQuest(int32_t questIndex);
  void ShowRewards(const nlohmann::json& rewards, const std::string& subSource, int32_t order);
  void OpenRobustEventCanvas();
  void OpenRouletteGamePanel();
  void OpenCanonballGamePanel();
  void OpenEventQuestPanel();
  void UpdateRefreshTimer();
  int64_t GetRefreshTime();
  void CountQuestButtonPin(bool isIncrease);

  RobustEventData CurrentRobustEventData;
  std::vector<RouletteReward> RouletteRewards;
  int newStateCounter = -1;
  int spendGoldQuestIndex = -1, watchAdQuestIndex = -1, obtainCardQuestIndex = -1;
  int spendGoldAmount = 0, obtainCardAmount = 0, watchAdAmount = 0;
  int readyToTurnInQuestCount = 0;
  int32_t lastSpinSlot = -1;  // the slot of the last answered spin
  bool initialized() const { return initialized_; }
  const std::string& timerText() const { return timerText_; }
  const std::string& tooltipText() const { return tooltip_; }
  const RobustEventViews& views() const { return views_; }
  bool TutorialFlag(int step) const;

 protected:
  void OnDestroy() override;

 private:
  void SetEventData();
  void SetUserEventData();
  void SetRobustEventAssets();
  void SetCannonBall();
  void SetFlag(int step);
  void SetTooltip(bool shown, const std::string& text);
  void RefreshSpinButton();
  void RefreshQuestRow(int index);
  void LogEvent(const std::string& name, nlohmann::json properties) const;
  std::string EventName() const;

  Hooks hooks_;
  core::User* Player() const { return hooks_.player ? hooks_.player() : nullptr; }
  RobustEventViews views_;
  bool initialized_ = false, tutorialStated_ = false, milestoneClaimRunning_ = false, iconReleased_ = false;
  std::string timerText_, tooltip_;
  std::function<void(bool)> countQuestButtonPinAction;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace meta::liveops
