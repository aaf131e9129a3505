// The treasure hunt's screens: the roulette view with its endless strip of
// reward slots, pin, spin button and guide bubbles (`RouletteAndGeneralPanel`,
// `InfiniteScroll`, `RobustEventRewarsContent`, `RewardProbContent`); the
// cannon-ball view with its barrels and milestone bar (`CanonballPanel`,
// `TreasureBarrel`, `ReobustEventMilestoneBar`, `SmokeFader`); the quest
// sheet and its rows (`RobustQuestCanvas`, `RobustQuestMissionParent`); the
// screen's small popups, the event-started popup and the tab bar. The panels
// show and animate through the views of meta/liveops/robust_event_views.h;
// `RobustEventManager` decides and talks to the backend.
//
// The screen's geometry (barrels, the strip's slots and their reward indexes,
// the ball's timing curve, the quest rows) is editor data read by
// `ReadTreasureHuntLayout` (data/visuals/treasure_hunt_screen.json).
//
// Object paths under the overlay root the builder is given:
//   RobustEventCanvas/Roulette/{Strip/Slot<i>,Pin,SpinButton,Cost,Owned,LuckyPassButton,InfoButton,TokenButton,Timer}
//   RobustEventCanvas/Cannon/{CannonButton,Barrels/Barrel<i>,Balls,Timer,Blocker,MilestoneBar/Milestone<m>/ClaimButton}
//   RobustEventCanvas/QuestCanvas/Panel/Quest<i>/{Description,Progress,Reward,ClaimButton}
//   RobustEventCanvas/SwitchPanel/{SpinTab,ShootTab,QuestTab,BackButton,RulesButton}
//   RobustEventCanvas/{InfoPopup,RulePopup,LuckyPassPopup,TokenPopup}, RobustEventStartedPopup
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/lobby/lobby_tables.h"
#include "core/player_records.h"
#include "meta/liveops/robust_event_manager.h"
#include "meta/liveops/robust_event_views.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"
#include "platform/ui/event_types.h"

namespace client {
class ConnectionManager;
}

namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Slider;
class Text;
}  // namespace platform::ui

namespace menu::liveops {

using meta::liveops::RobustCannonView;
using meta::liveops::RobustEventManager;
using meta::liveops::RobustQuestRowView;
using meta::liveops::RobustQuestStates;
using meta::liveops::RobustQuestsView;
using meta::liveops::RobustRouletteView;
using meta::liveops::RobustStartedPopupView;
using meta::liveops::RobustSwitchPanelEnum;
using meta::liveops::RouletteReward;

// ---- Editor data ----

struct TreasureHuntLayout {
  std::vector<platform::Vector2> barrels;    // barrel centres in the barrel row's space
  platform::Vector2 aimOffset{0, 90};        // the first arc's end, from a barrel's centre
  platform::Vector2 ballStart{0, -430};      // the ball at rest, beside the cannon
  std::vector<int32_t> slotRewardIndexes;    // the strip's slots in order: each slot's reward index
  float slotPitch = 260;
  std::vector<platform::Vector2> ballCurve;  // (t, value) points, t from 0 to 2
  float trialOffset = 200, speed = 2;        // arc depth; flight speed in units per second
  int questRows = 6;
};
// Reads the layout document; a missing or malformed field is logged and keeps its default.
TreasureHuntLayout ReadTreasureHuntLayout(const nlohmann::json& doc);
// The curve at `t` (linear between points, held beyond the ends); t itself without points.
float EvaluateCurve(const std::vector<platform::Vector2>& curve, float t);

// ---- Roulette ----

// One reward tile: the roulette's slots, the info list and the other roulettes.
class RobustEventRewarsContent final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& parent, const std::string& name, platform::Vector2 size);
  // Fills the tile for the reward's type; an unknown type leaves an empty tile (logged).
  void SetRewardContent(const core::GameModeEventReward& rewardData);
  void SetRewardAmountText(const std::string& amountText);
  void SetRewardAmountActive(bool active);
  void SetRewardIcon(const std::string& icon);
  void SetRewardIconEnabled(bool enabled);
  void EnableRewardIcon(bool enable) { SetRewardIconEnabled(enable); }
  void SetRewardSource(const std::string& source);
  void ResetBackground();

  int32_t rewardIndex = 0;  // the backend's slot number this tile stands for
  platform::ui::Text *amountText = nullptr, *nameText = nullptr;
  platform::ui::Image *icon = nullptr, *background = nullptr;
};

class RewardProbContent final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& parent, const std::string& name, float y);
  // "12.5%": the probability's shortest general form and "%".
  static std::string ProbText(float probability);
  void SetRewardProbText(float probText);
  void SetReward(const core::GameModeEventReward& reward);
  RobustEventRewarsContent* rewardContent = nullptr;
  platform::ui::Text* probText = nullptr;
};

// The strip's endless drift and wrap: slots leaving one side come back on the other.
class InfiniteScroll final : public platform::engine::Behaviour,
                             public platform::ui::IBeginDragHandler,
                             public platform::ui::IDragHandler,
                             public platform::ui::IEndDragHandler,
                             public platform::ui::IScrollHandler {
 public:
  static constexpr float kMaxSpeed = 1500, kIdleSpeed = 100, kRightThreshold = 4420, kLeftThreshold = -780;

  // `strip` holds the slots, `pitch` apart; a slot whose x (in the strip's
  // parent) passes a threshold goes round to the other end. Hidden slots
  // take no part.
  void Bind(platform::ui::RectTransform& strip, float pitch, float leftThreshold = kLeftThreshold,
            float rightThreshold = kRightThreshold) {
    strip_ = &strip;
    pitch_ = pitch;
    left_ = leftThreshold;
    right_ = rightThreshold;
  }
  void OnBeginDrag(platform::Vector2 pointer);
  void OnDrag(platform::Vector2 pointer);
  void OnScroll(float wheelDeltaY);
  // The pointer's events on the strip: a drag moves it, its release flings it.
  void OnBeginDrag(platform::ui::PointerEventData& e) override;
  void OnDrag(platform::ui::PointerEventData& e) override;
  void OnEndDrag(platform::ui::PointerEventData& e) override;
  void OnScroll(platform::ui::PointerEventData& e) override;
  void OnViewScroll() { HandleHorizontalScroll(); }
  void HandleHorizontalScroll();
  bool ReachedThreshold(platform::ui::RectTransform& item) const;
  void ReArrangeSiblings(platform::ui::RectTransform& item);
  void StartIdle();
  // Lines the shown slots up `pitch` apart, centred in a window
  // `windowWidth` wide, sets the thresholds so that a slot goes round just
  // out of view (or, with too few slots to fill the window, as the row
  // ends), then drifts.
  void StartEndless(float windowWidth);

  platform::Vector2 velocity{0, 0};
  float decelerationRate = 0.135f;
  bool PositiveDrag = false;
  // Inside a vertical scroll: a drag that starts mostly up or down, and the
  // wheel, go to the drag and scroll handlers above this object instead.
  bool routeVerticalToParent = false;
  platform::Vector2 lastDragPosition{0, 0};

 protected:
  void Update() override;

 private:
  platform::ui::RectTransform* EndSlot(bool last) const;
  platform::engine::GameObject* ParentHandler() const;
  platform::Vector2 Local(platform::Vector2 screen) const;
  platform::engine::GameObject* routed_ = nullptr;
  platform::ui::RectTransform* strip_ = nullptr;
  float pitch_ = 260, dragVelocity_ = 0, left_ = kLeftThreshold, right_ = kRightThreshold;
};

class RobustSwitchPanelButton final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& parent, const std::string& name, const std::string& label, float x);
  void SetOnClick(std::function<void()> action, std::function<void(RobustSwitchPanelButton*)> button, bool isQuestButton);
  void ChangeStatus(bool isActive);
  void EnableButton(bool isActive);
  void TogglePin(bool active, int amount);
  bool selected() const { return selected_; }
  bool pinShown() const;
  std::string pinText() const;
  platform::ui::Button* button = nullptr;

 private:
  platform::ui::RectTransform* rect_ = nullptr;
  platform::ui::Text* label_ = nullptr;
  platform::engine::GameObject* pin_ = nullptr;
  platform::ui::Text* pinAmount_ = nullptr;
  bool selected_ = false;
  platform::tween::Sequence bounce_;
};

class RobustSwitchPanel final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& parent);
  void InitializeRobustSwitchPanel(std::function<void()> spinButtonAction, std::function<void()> shootButtonAction,
                                   std::function<void()> questButtonAction, std::function<void()> backButtonAction,
                                   std::function<void()> ruleButtonAction);
  void SetCurrentPanelButton(RobustSwitchPanelButton* tab);
  void ActivateButtons(bool isActive);
  void ToggleSwitchButtonPin(RobustSwitchPanelEnum panelEnum, bool active, int amount);
  RobustSwitchPanelButton *spinTab = nullptr, *shootTab = nullptr, *questTab = nullptr;
  RobustSwitchPanelButton* currentPanelButton = nullptr;
  platform::ui::Button *backButton = nullptr, *rulesButton = nullptr;
};

// The screen's in-screen popups: opened over the screen, closed by their
// controls or the dimmer; each opening replaces the controls' actions.
class RobustEventPopupBase : public platform::engine::Behaviour {
 public:
  virtual void InitializeInfoPopUp();
  void CloseInfoPopUp();
  void BuildBase(platform::ui::RectTransform& parent, const std::string& name, const std::string& title,
                 bool withClose, bool withGotIt);
  bool isOpen() const;
  platform::ui::Text* header = nullptr;
  platform::ui::Image* negativeSpace = nullptr;
  platform::ui::Button *negativeSpaceButton = nullptr, *closeButton = nullptr, *gotItButton = nullptr;
  platform::engine::GameObject* popUpCanvas = nullptr;
  platform::ui::RectTransform* popUpRect = nullptr;

 private:
  platform::tween::Tween fade_, scale_;
};

class RobustEventInfoPopup final : public RobustEventPopupBase {
 public:
  void Build(platform::ui::RectTransform& parent, int entries);
  void InitializeInfoPopUp() override;
  // One row per reward, in the given order (the callers sort by chance,
  // highest first): its tile and its chance with "%"; rows are added for a
  // longer list, and rows past it hidden.
  void SetRewardRows(const std::vector<RouletteReward>& rewards);
  std::vector<RewardProbContent*> rouletteRewards;

 private:
  void AddRow();
};

class RobustEventRulePopup final : public RobustEventPopupBase {
 public:
  void Build(platform::ui::RectTransform& parent, int rows);
  void InitializeInfoPopUp() override;
  void SetEventRewards();
  std::vector<core::lobby::EventRule> rules;  // the event's rules, set by the controller
  std::vector<platform::ui::Text*> ruleRows;
};

class RobustEventLuckyPassPopup final : public RobustEventPopupBase {
 public:
  void Build(platform::ui::RectTransform& parent);
  void SetBannerImage();
  platform::ui::Button* buyButton = nullptr;
};

class RobustEventTokenPopup final : public RobustEventPopupBase {
 public:
  void Build(platform::ui::RectTransform& parent);
};

// The announcement the main menu's popup queue shows once.
class RobustEventStartedPopup final : public platform::engine::Behaviour, public RobustStartedPopupView {
 public:
  void Build(platform::ui::RectTransform& parent);
  void OpenRobustEventPopUp();
  void CloseRobustEventPopUp();
  void SetTimerTxt(const std::string& timeLeft) override;
  void AddListenerToGotItButton(std::function<void()> action);
  bool isOpen() const;
  platform::ui::Button *closeButton = nullptr, *gotItButton = nullptr;
  platform::ui::Text *timerText = nullptr, *buttonText = nullptr;
  std::function<void(bool)> enableMainMenuSwipe;
  void SetMenuSwipe(std::function<void(bool)> enable) override { enableMainMenuSwipe = std::move(enable); }
  platform::ui::Button* closeControl() const override { return closeButton; }
  platform::ui::Button* gotItControl() const override { return gotItButton; }

 private:
  platform::engine::GameObject* canvas_ = nullptr;
};

class RouletteAndGeneralPanel final : public platform::engine::Behaviour, public RobustRouletteView {
 public:
  void Build(platform::ui::RectTransform& screen, const TreasureHuntLayout& layout);

  void InitializeRoulettePanel(const std::vector<RouletteReward>& roulettRewards, int32_t softCurrency,
                               int32_t spinCost, bool isPremium) override;
  void InitializeInfoPopupContent(std::vector<RouletteReward>& roulettRewards) override;
  // Fills a tile for a slot or the info list, as the tile's own variant
  // without its gold and gem picture.
  static void SetRewardContent(const core::GameModeEventReward& rewardData, RobustEventRewarsContent& content);
  void SetSpinButtonCostText(int32_t cost, int32_t totalCurr, bool isPremium, std::function<void()> action) override;
  void SetSpinButtonOnClick(std::function<void()> onClick) override;
  void SetUserOwnedCurrencyAmountText(int32_t totalCurr) override;
  void SnapRouletteToRewardIndex(int32_t rewardIndex, std::function<void()> onSpinComplete) override;
  int32_t FindGivenRewardChildIndex(int32_t rewardIndex) const;
  void PinAnimationSequence(float duration, int pinMoveCount);
  void StartIdleScrollRectSpin() override;
  void SetNavButtons(std::function<void()> openRoulettePanel, std::function<void()> openCanonBallPanel,
                     std::function<void()> openQuestPanel) override;
  void SetUnlockEventButton(bool isPremium) override;
  void SetPanelActive(bool active) override;
  void SetPanelButtonsActive(bool active) override;
  void SetSpeechActive(int bubble, bool active) override;  // bubbles 1 to 4
  void SetSpeechOneActive(bool a) { SetSpeechActive(1, a); }
  void SetSpeechSecondActive(bool a) { SetSpeechActive(2, a); }
  void SetSpeechThirdActive(bool a) { SetSpeechActive(3, a); }
  void SetSpeechFourthActive(bool a) { SetSpeechActive(4, a); }
  void SetTimerTxt(const std::string& timeLeft) override;
  void SetSwitchButtonNotification(RobustSwitchPanelEnum panelEnum, bool active, int amount) override;
  void CloseEventPassPopup() override;
  void SetRouletteViewActive(bool active) override;
  // The blocker up and the spin button off while a spin's request runs, or both back.
  void SetSpinInputBlocked(bool blocked) override;

  bool isOpen() const;
  bool spinning() const override { return spinning_; }
  bool bubbleShown(int bubble) const;
  int lastPinSwings() const { return lastPinSwings_; }
  float lastSpinTarget() const { return lastSpinTarget_; }
  const std::string& costText() const;
  platform::Color costColor() const;
  const std::string& ownedText() const;

  std::vector<RobustEventRewarsContent*> rewardContentPool;
  InfiniteScroll* scroll = nullptr;
  platform::ui::RectTransform *strip = nullptr, *pinRT = nullptr;
  platform::ui::Button *spinButton = nullptr, *luckyPassButton = nullptr, *infoButton = nullptr, *tokenButton = nullptr;
  platform::engine::GameObject *Blocker = nullptr, *mainCanvas = nullptr, *rouletteView = nullptr;
  RobustSwitchPanel* switchPanel = nullptr;
  RobustEventInfoPopup* infoPopup = nullptr;
  RobustEventRulePopup* rulePopup = nullptr;
  RobustEventLuckyPassPopup* luckyPassPopup = nullptr;
  RobustEventTokenPopup* tokenPopup = nullptr;
  std::function<void(bool)> enableMainMenuSwipe;
  void SetMenuSwipe(std::function<void(bool)> enable) override { enableMainMenuSwipe = std::move(enable); }
  void SetRules(std::vector<core::lobby::EventRule> rules) override;
  void SetLuckyPassBanner() override;

 protected:
  void OnDestroy() override;

 private:
  platform::ui::Text *cost_ = nullptr, *owned_ = nullptr, *timer_ = nullptr, *unlockEventText_ = nullptr;
  platform::engine::GameObject *claimedIcon_ = nullptr;
  std::vector<platform::engine::GameObject*> bubbles_;
  platform::tween::Sequence pinSequence_;
  platform::tween::Tween move_;
  float pitch_ = 260;
  int lastPinSwings_ = 0;
  float lastSpinTarget_ = 0;
  bool spinning_ = false;
};

// ---- Cannon-ball game ----

class TreasureBarrel final : public platform::engine::Behaviour {
 public:
  void Build(platform::ui::RectTransform& row, int index, platform::Vector2 at, platform::Vector2 aimOffset);
  void DeactivateButton();
  platform::ui::Button* Button() const { return TreasureChestButton; }
  platform::ui::RectTransform* Transform() const { return TreasureChest; }
  platform::ui::RectTransform* OffsetTransform() const { return offsetTransform; }
  platform::ui::Image* TreasureImage = nullptr;
  platform::ui::Button* TreasureChestButton = nullptr;
  platform::ui::RectTransform *TreasureChest = nullptr, *offsetTransform = nullptr;
};

class ReobustEventMilestoneBar final : public platform::engine::Behaviour {
 public:
  static constexpr int BAR_LENGHT = 30, INITIAL_BAR_LENGHT = 44, REWARD_CARD_LENGHT = 84;
  // The fill's width with `n` barrels opened.
  static int FillWidth(int n) { return INITIAL_BAR_LENGHT + BAR_LENGHT * n + REWARD_CARD_LENGHT * (n / 4); }

  void Build(platform::ui::RectTransform& parent, int milestones);
  void InitializeMilestoneBar(std::function<void(int32_t)> onClaimMilestone,
                              const std::vector<core::GameModeEventReward>& milestoneRewards,
                              int32_t currentMilestoneIndex, const std::vector<bool>& roadRewardStates);
  void SetMilestoneFillBarr(int32_t mileStoneIndex);
  void EnableCurrentMilestoneRewardClaim(int32_t mileStoneIndex);
  void SetRoadRewardState(int32_t rewardIndex);
  void SetButtonsEnable(bool active);
  void SetRewardImages(int32_t index, const core::GameModeEventReward& reward);
  void SetMilestoneButtonOnClick(int32_t index, std::function<void(int32_t)> onClaim);
  void BounceRewards(int32_t index, bool isActive);

  float fillWidth() const;
  int bouncing() const { return bouncing_; }
  int milestoneCount() const { return static_cast<int>(milestoneButtons.size()); }
  bool claimable(int m) const;
  bool claimedShown(int m) const;

  std::vector<platform::ui::Button*> milestoneButtons, rewardButtons;
  // A tap on a chest milestone's picture opens the chest's details (the
  // menu's chest information popup; none: the tap does nothing).
  std::function<void(const std::string& chestId)> openChestInfo;
  std::vector<platform::engine::GameObject*> milestoneClaimedIcons;
  std::vector<platform::ui::Text*> milestoneImages;
  std::vector<platform::ui::RectTransform*> rewardRectTransform;
  platform::ui::RectTransform* fillTransform = nullptr;

 protected:
  void OnDestroy() override { bounceSequence.Kill(true); }

 private:
  platform::tween::Sequence bounceSequence;
  int bouncing_ = -1;
};

// Fades a picture's "_Opacity" from its start to 0 after a delay.
class SmokeFader final : public platform::engine::Behaviour {
 public:
  void Launch();
  platform::ui::Image* smokeImage = nullptr;
  float fadeTime = 0.5f, startFadeAmount = 1, delay = 0;

 protected:
  void OnDestroy() override { fade_.Kill(); }

 private:
  platform::tween::Tween fade_;
};

class CanonballPanel final : public platform::engine::Behaviour, public RobustCannonView {
 public:
  void Build(platform::ui::RectTransform& screen, const TreasureHuntLayout& layout, int milestones);

  void InitializePanel(std::function<void(int32_t)> milestoneClaim, std::function<void(int32_t)> onComplete,
                       const std::vector<core::GameModeEventReward>& milestoneRewards, int32_t currentMilestoneIndex,
                       const std::vector<core::CanonBallGameRewardState>& chestGameRewardStates,
                       const std::vector<bool>& roadRewardStates) override;
  int32_t GetRandomIndex();
  void ShootChest(int32_t chestIndex, std::function<void()> onShootComplete) override;
  void CreateSlerpAnimation(int32_t index, float duration, std::function<void()> onShootComplete);
  void PlayMuzzleFlashParticles();
  void PlayExplosionParticles(std::function<void()> onShootComplete);
  void SetCannonBallCount(int32_t cannonBallCount) override;
  void SetMilestoneBarState(int32_t currentMilestoneIndex) override;
  void SetRoadRewardState(int32_t rewardIndex) override { milestoneBar->SetRoadRewardState(rewardIndex); }
  void SetCannonBallPanelImages() override;
  void SetTimerTxt(const std::string& timeLeft) override;
  void SetBlockerActive(bool active) override;
  void SetBlockerListener(std::function<void(int32_t)> onComplete) override;
  // The ball's place along the flight at t (0 to 2), in the barrel row's space.
  platform::Vector2 FlightPoint(int32_t index, float t) const;

  bool isShootingInProcess = false;
  bool shooting() const override { return isShootingInProcess; }
  void SetShooting(bool shooting) override { isShootingInProcess = shooting; }
  std::function<void(bool)> SetMenuButtonsActive;
  void SetMenuButtonsAction(std::function<void(bool)> setActive) override { SetMenuButtonsActive = std::move(setActive); }
  void SetShown(bool shown) override;
  std::vector<TreasureBarrel*> TreasureChests;
  std::vector<int32_t> _unclaimedRewardIndexes;
  ReobustEventMilestoneBar* milestoneBar = nullptr;
  platform::ui::Button *cannonButton = nullptr, *blocker = nullptr;
  platform::ui::RectTransform *CannonBallRT = nullptr, *treasureParent = nullptr, *canon = nullptr;
  int32_t CannonBallCount = 0;
  platform::engine::GameObject* root = nullptr;
  // The barrel's burst and the cannon's flash (with its smoke): particles
  // shown for a shot.
  platform::engine::GameObject *explosionParent = nullptr, *muzzleFlashParent = nullptr;
  bool cannonArmed() const { return cannonArmed_; }
  bool blockerActive() const;
  const std::string& countText() const;

 protected:
  void OnDestroy() override;

 private:
  TreasureHuntLayout layout_;
  platform::ui::Text *countText_ = nullptr, *timer_ = nullptr;
  platform::tween::Tween flight_;
  platform::tween::Sequence punch_;
  bool cannonArmed_ = false;
  uint64_t randomState_ = 0x9e3779b97f4a7c15ull;
};

// ---- Quests ----

class RobustQuestMissionParent final : public platform::engine::Behaviour, public RobustQuestRowView {
 public:
  void Build(platform::ui::RectTransform& list, int index);
  void SetRobustQuestParent(const core::QuestSO& quest, bool isUserPremium, std::function<void()> onCompletedAction,
                            std::function<void(bool)> countQuestButtonPinAction) override;
  void UpdateRobustQuestParent(const core::QuestSO& quest, bool isUserPremium, std::function<void()> onCompletedAction,
                               std::function<void(bool)> countQuestButtonPinAction) override;
  void SetQuestParentState(RobustQuestStates state) override;
  // Whether the claim button reacts; off while its claim runs.
  bool claimUsable() const override;
  void SetClaimUsable(bool usable) override;
  // The ad quest's rewarded ad, set by the controller.
  std::function<void()> showWatchAdQuestAd;
  void SetWatchAdQuestAd(std::function<void()> show) override { showWatchAdQuestAd = std::move(show); }

  RobustQuestStates state() const { return state_; }
  bool isAlreadyReadyToTurnIn = false;
  platform::ui::Button* questButton = nullptr;
  platform::ui::Text *questDescription = nullptr, *questProgressAmount = nullptr, *rewardAmount = nullptr;
  platform::ui::Slider* questProgressSlider = nullptr;
  platform::engine::GameObject* completedMark = nullptr;

 private:
  void Fill(const core::QuestSO& quest, bool isUserPremium, const std::function<void()>& onCompletedAction,
            const std::function<void(bool)>& countQuestButtonPinAction);
  RobustQuestStates state_ = RobustQuestStates::InProgress;
  int index_ = 0;
};

class RobustQuestCanvas final : public platform::engine::Behaviour, public RobustQuestsView {
 public:
  static constexpr int kRefreshHourUtc = 20;
  // "New Quests In: 2h 0m": the time from `hour`:`minute` UTC to the next 20:00 UTC.
  static std::string QuestRefreshText(int hour, int minute);

  void Build(platform::ui::RectTransform& screen, int rows);
  void OpenQuestCanvas() override;
  void CloseQuestCanvas();
  void UpdateQuestRefreshTimer();
  bool isOpen() const;
  const std::string& counterText() const;
  std::vector<RobustQuestMissionParent*> rows;
  std::function<void(bool)> enableMainMenuSwipe;
  size_t rowCount() const override { return rows.size(); }
  RobustQuestRowView& questRow(size_t i) override { return *rows.at(i); }
  void SetMenuSwipe(std::function<void(bool)> enable) override { enableMainMenuSwipe = std::move(enable); }

 protected:
  void OnDestroy() override;

 private:
  platform::engine::GameObject *robustQuestCanvas_ = nullptr, *negativeSpace_ = nullptr;
  platform::ui::RectTransform* robustQuestRect_ = nullptr;
  platform::ui::Text* questCounterText_ = nullptr;
  platform::tween::Tween slide_;
};

// Everything the builder made, for the controller.
struct RobustEventScreens {
  platform::engine::GameObject* canvas = nullptr;
  RouletteAndGeneralPanel* roulette = nullptr;
  CanonballPanel* cannon = nullptr;
  RobustQuestCanvas* quests = nullptr;
  RobustEventStartedPopup* startedPopup = nullptr;
};
RobustEventScreens BuildRobustEventScreens(platform::ui::RectTransform& overlay, const TreasureHuntLayout& layout,
                                           int rouletteRewards, int milestones, int rules);


// Builds the treasure hunt's screens under `overlay` in the sizes `manager`
// asks for and hands them to it with `hooks` (RobustEventManager::Build).
void BuildRobustEventScreensFor(RobustEventManager& manager, platform::ui::RectTransform& overlay,
                                const TreasureHuntLayout& layout, RobustEventManager::Hooks hooks);
// The screens built for `manager`; all null when none were.
const RobustEventScreens& RobustEventScreensOf(const RobustEventManager& manager);

// Builds the treasure hunt's screens and controller under `overlay`, its
// backend actions through the flow controller's; `menu` gives the shell's
// hooks (mini icon, popup queue, swipe, ads).
RobustEventManager& BuildRobustEvent(platform::engine::Runtime& runtime,
                                     std::function<client::ConnectionManager*()> flow,
                                     platform::ui::RectTransform& overlay, const TreasureHuntLayout& layout,
                                     RobustEventManager::Hooks menu);

}  // namespace menu::liveops
