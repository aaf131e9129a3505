// The zero-to-hero event: a ten-day onboarding event of a new player, shown
// as a tab of the quest screen. Missions are grouped by day (up to seven day
// tabs, a day opening at each 20:00 UTC turn after the begin date); each is
// evaluated here against the player's counters and, once met, claimed
// through the backend for event points and gold or gems. The points unlock
// the rewards of the point road, claimed one by one. The manager keeps the
// count of unclaimed items that the quest button's badge adds.
//
// The manager sits under the menu's EventManager, which calls its refresh at
// the game-day turn. The quest screen (a later layer) hosts the tab and hands
// the manager its hooks. Object names under the tab: "DayTabs/Day<i>",
// "Missions/Mission<k>", "Completed", "Road" with "Bar/Fill", "Segment<i>"
// and "Reward<i>", "TotalPoints", "Counter", "ClaimPin", "ShineEffect".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/services/login_rewards.h"
#include "meta/economy/menu_economy.h"
#include "menu/shell/top_bar.h"
#include "menu/liveops/zero_to_hero_panels.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"

namespace core {
class EventManager;
class User;
struct ZeroToHeroMission;
}  // namespace core
namespace menu::progression {
class SeasonPassClaimIndicator;
}
namespace menu::economy {
class ChestInfoPopup;
}

namespace menu::liveops {

// What a mission row shows: `handled` false for a type the event does not
// know (the row is left as it was).
struct ZeroToHeroMissionView {
  bool handled = false;
  bool claimable = false;
  std::string progressText;
  int32_t barAmount = 0, barTotal = 0;
};

// The player's counters a mission is measured on. The card counts (types 9
// to 13) come from the collection; without it they read 0.
struct ZeroToHeroProgress {
  const core::User* user = nullptr;
  int32_t highestArena = 0;
  // The matching count of a card mission (owned, of a level, of a rarity,
  // upgrades in total, upgrades of the named card).
  std::function<int32_t(const core::ZeroToHeroMission&)> cardCount;
};

// Measures one mission (types 0 to 17); `loginCount` is the login missions
// claimed or logged on their day.
ZeroToHeroMissionView EvaluateZeroToHeroMission(const core::ZeroToHeroMission& mission,
                                                const ZeroToHeroProgress& progress, int32_t loginCount);

// The point road's layout along its bar of `length` units (`unitsPerPoint`
// a point): each reward stands at its points, moved on where a plate would
// come closer than `spacing` to the one before and back from the bar's end,
// so that neighbouring plates keep `spacing` between their centres (evenly
// spread when the bar is too short for that). The point bar itself fills
// `unitsPerPoint` a point up to `maxPoints`, so where plates were moved on
// the bar meets a plate's centre a little before or after its points.
struct ZeroToHeroRoad {
  std::vector<float> places;
  std::vector<int32_t> points;
  float length = 0, maxPoints = 0;

  static ZeroToHeroRoad Lay(const std::vector<int32_t>& requiredPoints, float length, float unitsPerPoint,
                            float maxPoints, float spacing);
};

class ZeroToHeroManager final : public platform::engine::Behaviour, public core::ZeroToHeroRefresh {
 public:
  static constexpr float EFFECT_DURATION = 1.0f;
  static constexpr int64_t tenDaysMS = 864'000'000;
  static constexpr float kBarUnitsPerPoint = 12, kBarMaxPoints = 70;
  // Least distance between the centres of two plates on the road.
  static constexpr float kRoadSpacing = ZeroToHeroRewardPanel::kSize.x + 16;

  // What the quest screen gives the event; each may be empty.
  struct QuestPanelHooks {
    std::function<void(int32_t)> setQuestNotifText;  // the tab's count
    std::function<void()> disableZeroToHeroEvent;   // removes the tab
    std::function<void()> updateQuestMenuIndicator;  // the quest button's badge
    std::function<void(int32_t unitIndex)> openUnitInfo;
  };

  static ZeroToHeroManager* Instance();

  // Makes the tab's parts under `content`, the chest preview under `overlay`.
  void Build(platform::ui::RectTransform& content, platform::ui::RectTransform& overlay);

  void InitializeAllMissionsAndNotificationStatuses(bool isInitialize);
  // The game-day turn: the days passed measured again and the tabs and
  // counts redone, so the new day opens.
  void HandleZeroToHeroRefresh() override;
  int64_t GetZeroToHeroTimeLeft() const;
  void SetDayTabs();
  void SetDayTabStatus(int32_t index);
  void SetDayMissions(int32_t dayIndex, bool notifCheck);
  void SetRewardTabs(bool notifCheck);
  void SetProgressBar();
  void SetTimeText();
  void UpdatePanel();
  int32_t GetClaimedLoginMissionCount() const;
  // A tap on day tab `index`: open days show their missions, later ones the
  // floating "locked" text.
  void OnDayTabClicked(int32_t index);
  // The mission row's claim tap (`missionDay` from 0).
  void OnMissionClaimClicked(int32_t missionDay, int32_t missionIndex);
  // The mission's gold or gem fly-in (`day` from 1), a picture only.
  void ShowCurrencyGainEffects(int32_t day, int32_t itemIndex);
  // The road reward's tap and the pin's tap (checked the same way).
  void OnRewardClicked(int32_t rewardIndex);
  void OnClaimPinClicked();
  platform::task::Task<void> ClaimZeroToHeroReward(int32_t itemId, int32_t rewardIndex);
  // A claim sent and not yet answered.
  bool claimPending() const;

  meta::economy::FlowSource flow;
  QuestPanelHooks questPanel;
  std::vector<ZeroToHeroMissionPanel*> missionPrefabList;
  std::vector<ZeroToHeroDayPanel*> dayTabObjects;
  std::vector<ZeroToHeroRewardPanel*> rewardObjects;
  std::vector<platform::ui::Image*> barFillImages;
  platform::engine::GameObject *zeroToHeroNotif = nullptr, *completedPanel = nullptr, *effectParent = nullptr;
  platform::ui::Text *totalZeroToHeroPointsText = nullptr, *counterText = nullptr;
  std::string onDayTabSprite = "zeroToHeroDayTabOn", offDayTabSprite = "zeroToHeroDayTabOff";
  menu::progression::SeasonPassClaimIndicator* seasonPassClaimIndicator = nullptr;
  platform::ui::RectTransform *fillTransform = nullptr, *missionsParent = nullptr, *roadParent = nullptr;
  menu::economy::ChestInfoPopup* chestInfoPopup = nullptr;
  core::EventManager* eventManager = nullptr;
  int32_t currentDayTab = 0;
  int64_t howManyDaysPassed = 0;
  bool isAnyMissionClaimable = false, isAnyRewardClaimable = false, isZeroToHeroInitialized = false;
  int64_t zeroToHeroStartTime = 0;
  platform::Color dayTabTextColor{246 / 255.0f, 246 / 255.0f, 246 / 255.0f, 1};
  // The reward the pin sits on, -1 when hidden.
  int32_t pinRewardIndex = -1;

  // Shared with the quest button's badge.
  static inline int32_t& unclaimedZeroToHeroItemsCount = menu::shell::ZeroToHeroQuestState::unclaimed;
  static inline bool& zeroToHeroComplete = menu::shell::ZeroToHeroQuestState::complete;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void SetMission(const core::ZeroToHeroMission& mission, ZeroToHeroMissionPanel& panel, int32_t loginCount);
  void PlaceMissionPanel(const core::ZeroToHeroMission& mission, ZeroToHeroMissionPanel& panel);
  ZeroToHeroProgress Progress() const;
  void EnsureRewardPanels();
  ZeroToHeroMissionPanel& MissionPanel(size_t k);
  void ShowNotif();
  void UpdateQuestMenuIndicator();
  void SetRoadInteractable(bool on);
  platform::task::Task<void> ClaimZeroToHeroMission(int32_t day, int32_t itemIndex, int32_t loginBefore);
  void PreviewChest(const std::string& chestId);

  platform::tween::Tween rewardShine_, missionShine_, effect_;
  bool rewardClaiming_ = false;
  std::vector<bool> missionClaiming_;  // by row, until the backend answers
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Builds the manager on `holder` (an object under the menu's EventManager)
// and its tab under `content` (the quest screen's zero-to-hero content).
ZeroToHeroManager& BuildZeroToHero(meta::economy::FlowSource flow, platform::engine::GameObject& holder,
                                   platform::ui::RectTransform& content, platform::ui::RectTransform& overlay);

}  // namespace menu::liveops
