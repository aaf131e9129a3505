/*
 * Builds and runs the event screen where missions of each day earn points and the points open
 * rewards along a road. The player's record holds points, login flags and claim flags, and the
 * drawing methods work from it, so a full redraw is also a full recount.
 * InitializeAllMissionsAndNotificationStatuses does that recount: it passes over the days, then
 * draws the current tab, the road and the bar. A claim marks its row or road as busy, asks the
 * backend through the flow and waits. A mission claim changes the record first and is undone on a
 * refusal, while a reward claim changes it after a good answer. EvaluateZeroToHeroMission and
 * ZeroToHeroRoad::Lay work only on their arguments.
 */
#include "menu/liveops/zero_to_hero.h"

#include <fmt/format.h>

#include <algorithm>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "client/connection_manager.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/epoch_time.h"
#include "core/managers.h"
#include "core/player_records.h"
#include "core/service.h"
#include "core/services/economy_listeners.h"
#include "core/services/notifications.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "menu/economy/chest_info_popup.h"
#include "menu/liveops/login_parts.h"
#include "menu/economy/shop_tiles.h"
#include "meta/economy/deck_building_manager.h"
#include "meta/economy/economy_manager.h"
#include "meta/economy/floating_text.h"
#include "menu/progression/season_pass_widgets.h"
#include "platform/base/log.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::liveops {

using menu::economy::ChestPicture;
using menu::economy::RewardPicture;

namespace ui = platform::ui;
using namespace login_parts;
using platform::engine::Ref;
using platform::task::Task;

namespace {

// The manager that woke last. OnDestroy clears it only when it still points to the one being
// destroyed.
ZeroToHeroManager* gInstance = nullptr;

constexpr int kDayTabs = 7;
constexpr int kMissionRows = 4;
// The index PreviewChest hands to the quest panel's unit info, which takes the place of the chest
// popup for the Colossal Chest.
constexpr int32_t kColossalChestUnitIndex = 37;
// Shared by the road and the points text beside it, so both move together.
constexpr float kRoadY = 430;

// The road of the current definitions.
ZeroToHeroRoad CurrentRoad() {
  // Places come back in the order of the points given, so place i belongs to reward i;
  // EnsureRewardPanels relies on that.
  std::vector<int32_t> points;
  for (const auto& reward : core::PlayerLists().ZeroToHeroRewards) points.push_back(reward.requiredPoint);
  return ZeroToHeroRoad::Lay(points, ZeroToHeroManager::kBarMaxPoints * ZeroToHeroManager::kBarUnitsPerPoint,
                             ZeroToHeroManager::kBarUnitsPerPoint, ZeroToHeroManager::kBarMaxPoints,
                             ZeroToHeroManager::kRoadSpacing);
}

// Takes 64-bit values because some missions show a sum of two 32-bit counters.
std::string Fraction(int64_t current, int64_t target) { return fmt::format("{}/{}", current, target); }

// The claim flags of a day, grown to hold `index`.
std::vector<bool>& DayFlags(core::User& user, int32_t day, size_t index) {
  // A day without a record gets one here. Asking for index 2 of an empty day leaves three false
  // flags, so the caller can write flags[index] directly.
  auto& flags = user.ZeroToHeroMissionsClaimStatus[day];
  if (flags.size() <= index) flags.resize(index + 1, false);
  return flags;
}

// A negative day or one past the end of the list counts as not logged in, so callers need no range
// check of their own.
bool LoginFlag(const core::User& user, int32_t day) {
  const auto& logins = user.ZeroToHeroUserData.claimableLoginMissions;
  return day >= 0 && static_cast<size_t>(day) < logins.size() && logins[static_cast<size_t>(day)];
}

// A reply that stayed null, as when there was no flow to ask, fails the first test. The key is
// checked before it is read because reading a missing key of a const json object is undefined.
bool ValidAnswer(const nlohmann::json& reply) {
  return reply.is_object() && reply.contains("rewards") && reply["rewards"].is_object();
}

}  // namespace

// Turns a mission and the player's counters into what a row shows. With no user or an unknown
// mission type the view comes back with handled false, and SetMission then leaves the row's button
// and progress alone.
ZeroToHeroMissionView EvaluateZeroToHeroMission(const core::ZeroToHeroMission& mission,
                                                const ZeroToHeroProgress& progress, int32_t loginCount) {
  ZeroToHeroMissionView view;
  if (!progress.user) return view;
  const auto& user = *progress.user;
  const auto& z = user.ZeroToHeroUserData;
  const int32_t target = mission.missionAmount;
  // The sum, shown as it stands, the bar capped at the target.
  auto plain = [&](int64_t sum) {
    // With a target of 10 and a sum of 12 the text reads "12/10" and the mission is claimable. The
    // INT32_MAX limit is there so the 64-bit sum fits the bar's field.
    view.handled = true;
    view.claimable = sum >= target;
    view.progressText = Fraction(sum, target);
    view.barAmount = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
    view.barTotal = target;
  };
  // Reached: target of target; else the count.
  auto reached = [&](bool met, int64_t count) {
    // Unlike a plain sum, the text stops at the target: with a target of 5, a count of 7 shows
    // "5/5" and a count of 3 shows "3/5".
    view.handled = true;
    view.claimable = met;
    view.progressText = met ? Fraction(target, target) : Fraction(count, target);
    view.barAmount = met ? target : static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
    view.barTotal = target;
    // A met target of 0 would give a bar amount of 0; 1 keeps it above zero.
    if (met && target <= 0) view.barAmount = 1;
  };
  // For thresholds that are either met or not, such as the best wave: the target's size is not
  // shown, just "0/1" or "1/1".
  auto once = [&](bool met) {
    view.handled = true;
    view.claimable = met;
    view.progressText = met ? "1/1" : "0/1";
    view.barAmount = met ? 1 : 0;
    view.barTotal = 1;
  };
  // cardCount is empty when the deck service is absent, and card missions then stand at 0. The
  // callback also answers 0 for types other than 9 to 13.
  const int32_t cards = progress.cardCount ? progress.cardCount(mission) : 0;
  switch (mission.missionType) {
    // The day's login flag decides the claim; the count is for display. Days start at 0, so the
    // mission of day 2 shows its count out of 3.
    case 0:
      view.handled = true;
      view.claimable = LoginFlag(user, mission.missionDay);
      view.progressText = Fraction(loginCount, mission.missionDay + 1);
      view.barAmount = loginCount;
      view.barTotal = mission.missionDay + 1;
      break;
    // The first operand is widened before the addition, so the sum cannot overflow 32 bits.
    case 1: plain(int64_t{user.victoryCount} + user.defeatCount); break;
    case 2: plain(user.MatchWinCount); break;
    case 3: plain(z.pvpMobsKilledMissionSum); break;
    case 4: plain(z.pvpMiniBossesKilledMissionSum); break;
    case 5: plain(z.pvpBossesKilledMissionSum); break;
    case 6: plain(z.playCoOpMissionSum); break;
    case 7: once(user.bestWave >= target); break;
    case 8: once(progress.highestArena >= target); break;
    case 9:
    case 10:
    case 11:
    case 12:
    case 13: reached(cards >= target, cards); break;
    case 14: reached(z.silverChestsOpenedMissionSum >= target, z.silverChestsOpenedMissionSum); break;
    case 15:
      plain(z.goldSpentMissionSum);
      // Once claimable, the bar is set to the target while the text keeps the real sum: 2500 spent
      // of 1000 shows "2500/1000" with a bar of 1000 of 1000. The floor of 1 covers a target of 0.
      if (view.claimable) view.barAmount = std::max(target, 1);
      break;
    case 16: plain(z.pvpFastMobsKilledMissiunSum); break;
    case 17: plain(z.pvpHeroSpellUsedCount); break;
    default: break;
  }
  return view;
}

// Puts each reward at its points' distance along the bar, then moves neighbours apart to at least
// `spacing`. It expects the points in ascending order.
ZeroToHeroRoad ZeroToHeroRoad::Lay(const std::vector<int32_t>& requiredPoints, float length, float unitsPerPoint,
                                   float maxPoints, float spacing) {
  ZeroToHeroRoad road;
  road.points = requiredPoints;
  road.length = length;
  road.maxPoints = maxPoints;
  const size_t n = requiredPoints.size();
  auto& x = road.places;
  x.resize(n);
  // With no rewards, n - 1 below would wrap around to a huge unsigned number.
  if (n == 0) return road;
  // When the gaps alone are longer than the bar, the points are ignored and the bar is divided
  // evenly. Five rewards 30 apart need 120; on a bar of 100 they land at 20, 40, 60, 80 and 100.
  if (static_cast<float>(n - 1) * spacing > length) {
    for (size_t i = 0; i < n; ++i) x[i] = length * static_cast<float>(i + 1) / static_cast<float>(n);
    return road;
  }
  // The forward pass pushes a reward right when it sits too close to the one before. At 2 units
  // per point and a spacing of 10, points 10, 12 and 50 want 20, 24 and 100 and get 20, 30 and
  // 100.
  for (size_t i = 0; i < n; ++i) {
    x[i] = std::clamp(static_cast<float>(requiredPoints[i]) * unitsPerPoint, 0.0f, length);
    if (i > 0) x[i] = std::max(x[i], x[i - 1] + spacing);
  }
  // The forward pass can push rewards beyond the end. On a bar of 100 with a spacing of 10, wanted
  // places 90, 96 and 100 become 90, 100 and 110; pulling back from the last gives 80, 90 and 100.
  // The first cannot fall below 0, because the check above made sure all the gaps fit.
  x[n - 1] = std::min(x[n - 1], length);
  // The test runs before the decrement, so the unsigned index goes from n - 2 down to 0 and a
  // single reward skips the loop.
  for (size_t i = n - 1; i-- > 0;) x[i] = std::min(x[i], x[i + 1] - spacing);
  return road;
}

ZeroToHeroManager* ZeroToHeroManager::Instance() { return gInstance; }

void ZeroToHeroManager::Awake() { gInstance = this; }

void ZeroToHeroManager::OnDestroy() {
  // A newer manager may have registered itself already; its pointer must survive this one's end.
  if (gInstance == this) gInstance = nullptr;
  CancelInvoke("ZeroToHeroTimer");
  // The tween callbacks hold a raw `this`, so they are stopped here. Releasing alive_ at the end
  // makes a callback that still runs return before it touches the object.
  rewardShine_.Kill();
  missionShine_.Kill();
  effect_.Kill();
  alive_.reset();
}

// Creates the widgets first and reads the player's data after them, since SetDayTabs works on the
// tabs made here. Rows and rewards get their contents later, from the first recount.
void ZeroToHeroManager::Build(ui::RectTransform& content, ui::RectTransform& overlay) {
  Txt("Title", content, "ZERO TO HERO", 50, {700, 70}, {0, 610});
  counterText = Txt("Counter", content, "", 34, {600, 50}, {0, 560});
  totalZeroToHeroPointsText = Txt("TotalPoints", content, "0", 44, {140, 60}, {-470, kRoadY + 60});
  // The road right of the points, its last plate inside the tab's edge.
  auto* road = Obj("Road", content, {kBarMaxPoints * kBarUnitsPerPoint, 240}, {30, kRoadY});
  roadParent = &ui::Rt(*road);
  auto* bar = Img("Bar", *roadParent, {kBarMaxPoints * kBarUnitsPerPoint, 24}, {0, 60}, {0.08f, 0.09f, 0.14f, 1});
  auto& barRt = ui::Rt(bar->gameObject());
  auto* fill = Obj("Fill", barRt, {0, 24});
  fillTransform = &ui::Rt(*fill);
  // Anchored and pivoted at its left edge, the fill grows to the right when SetProgressBar changes
  // its width, with no change of position.
  fillTransform->SetAnchors({0, 0.5f}, {0, 0.5f});
  fillTransform->SetPivot({0, 0.5f});
  fillTransform->SetAnchoredPosition({0, 0});
  fill->AddComponent<ui::Image>()->SetColor({0.35f, 0.78f, 0.36f, 0.5f});
  auto* tabs = Obj("DayTabs", content, {1000, 100}, {0, 150});
  auto* row = tabs->AddComponent<ui::HorizontalLayoutGroup>();
  row->spacing = 10;
  // The group just positions the tabs; their size stays the one given at creation.
  row->childControlWidth = false;
  row->childControlHeight = false;
  row->childAlignment = ui::TextAnchor::MiddleCenter;
  for (int i = 0; i < kDayTabs; ++i) {
    auto* tab = Obj(fmt::format("Day{}", i + 1), ui::Rt(*tabs), ZeroToHeroDayPanel::kSize)->AddComponent<ZeroToHeroDayPanel>();
    tab->Build();
    const std::string day = core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::DAY, "DAY");
    tab->dayText->SetText(fmt::format("{} {}", day, i + 1));
    dayTabObjects.push_back(tab);
  }
  // Below the day tabs, clear of them.
  auto* missions = Obj("Missions", content, {ZeroToHeroMissionPanel::kWidth, 730}, {0, -270});
  missionsParent = &ui::Rt(*missions);
  auto* column = missions->AddComponent<ui::VerticalLayoutGroup>();
  column->spacing = 16;
  column->childControlWidth = false;
  column->childControlHeight = false;
  column->childAlignment = ui::TextAnchor::UpperCenter;
  // Makes the usual rows ahead of time. A day with more missions grows the list through the same
  // call.
  for (int k = 0; k < kMissionRows; ++k) MissionPanel(static_cast<size_t>(k));
  completedPanel = &Txt("Completed", content, "ALL MISSIONS OF THE DAY COMPLETED!", 36, {900, 50}, {0, -625})->gameObject();
  Show(completedPanel, false);
  // One pin serves the whole road; SetRewardTabs moves it to the reward that can be claimed.
  auto* pin = ui::CreateUiObject("ClaimPin", &content)->AddComponent<menu::progression::SeasonPassClaimIndicator>();
  pin->Build(content);
  pin->SetClaimPinActive(false, nullptr);
  seasonPassClaimIndicator = pin;
  effectParent = &Img("ShineEffect", content, {1080, 1300}, {}, {1, 0.92f, 0.5f, 0.18f})->gameObject();
  Show(effectParent, false);
  chestInfoPopup = menu::economy::ChestInfoPopup::Create(overlay, "ZeroToHeroChestInfoPopup");

  // Creation: the event's start and the days passed since it; the shared
  // counts start afresh with each menu.
  unclaimedZeroToHeroItemsCount = 0;
  // Cleared so that SetTimeText can report the end of the event again for this build.
  zeroToHeroComplete = false;
  if (const auto* user = core::User::Instance()) zeroToHeroStartTime = user->ZeroToHeroUserData.zeroToHeroBeginDate;
  // The player data is in by now: the event's reminder can be armed.
  if (zeroToHeroStartTime > 0) {
    if (auto* notifications = core::Service<core::NotificationServices>::Get(runtime()))
      notifications->ArmZeroToHeroReminder();
  }
  // Less one, to compare directly with a tab's index, which starts at 0: a result of 1 gives 0 and
  // opens just the first tab.
  howManyDaysPassed =
      core::CurrentEpochTime::GetHowManyDaysPassed(zeroToHeroStartTime, runtime().EpochMilliseconds()) - 1;
  SetDayTabs();
  for (auto* panel : missionPrefabList) Show(&panel->gameObject(), false);
}

// Returns row k and creates the rows up to it when they are missing. The reference is to the row
// object, not to the list's slot, so it outlives later growth of the list.
ZeroToHeroMissionPanel& ZeroToHeroManager::MissionPanel(size_t k) {
  while (missionPrefabList.size() <= k) {
    const size_t n = missionPrefabList.size();
    auto* panel = Obj(fmt::format("Mission{}", n + 1), *missionsParent, {ZeroToHeroMissionPanel::kWidth,
                                                                          ZeroToHeroMissionPanel::kHeight})
                      ->AddComponent<ZeroToHeroMissionPanel>();
    panel->Build();
    Show(&panel->gameObject(), false);
    missionPrefabList.push_back(panel);
    // Grows in step with the rows, so an index valid for one list is valid for the other.
    missionClaiming_.push_back(false);
  }
  return *missionPrefabList[k];
}

void ZeroToHeroManager::Start() {
  // May find nothing; SetTimeText then treats the event as not disabled.
  eventManager = gameObject().GetComponentInParent<core::EventManager>();
  // Has to come before the check at the end of this method: for an event already over it sets
  // zeroToHeroComplete, and the countdown is not scheduled.
  SetTimeText();
  std::weak_ptr<bool> alive = alive_;
  rewardShine_ = runtime()
                     .tweens()
                     .Value<float>(-1.0f, 1.7f, 2.0f,
                                   [this, alive](float t) {
                                     if (alive.expired()) return;
                                     // Rewards hidden at the moment are skipped, so the sweep
                                     // costs nothing for them.
                                     for (auto* panel : rewardObjects)
                                       if (panel->gameObject().activeInHierarchy()) panel->SetRewardShine(t);
                                   })
                     .SetEase(platform::tween::Ease::Linear)
                     .SetLoops(-1, platform::tween::LoopType::Restart);
  // Swings back and forth, where the reward shine above starts over from its first value on each
  // loop.
  missionShine_ = runtime()
                      .tweens()
                      .Value<float>(-0.6f, 0.6f, 1.0f,
                                    [this, alive](float t) {
                                      if (alive.expired()) return;
                                      for (auto* panel : missionPrefabList) panel->SetQuestClaimableShine(t);
                                    })
                      .SetEase(platform::tween::Ease::Linear)
                      .SetLoops(-1, platform::tween::LoopType::Yoyo);
  // The countdown ticks every second while the event runs.
  if (!zeroToHeroComplete) InvokeRepeating("ZeroToHeroTimer", 1, 1, [this] { SetTimeText(); });
}

// In milliseconds; zero or negative once the event's time is over.
int64_t ZeroToHeroManager::GetZeroToHeroTimeLeft() const {
  return zeroToHeroStartTime + tenDaysMS - runtime().EpochMilliseconds();
}

void ZeroToHeroManager::SetTimeText() {
  const int64_t remaining = GetZeroToHeroTimeLeft();
  const bool disabled = eventManager && eventManager->isZeroToHeroDisabled;
  // zeroToHeroComplete works as a latch: the first call at or past the end stops the timer and
  // tells the quest panel, and later calls change just the text.
  if (remaining <= 0 && !disabled && !zeroToHeroComplete) {
    zeroToHeroComplete = true;
    CancelInvoke("ZeroToHeroTimer");
    if (questPanel.disableZeroToHeroEvent) questPanel.disableZeroToHeroEvent();
  }
  if (counterText) {
    const std::string label =
        core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::REMAINING, "Remaining", core::CaseType::TitleCase);
    counterText->SetText(label + ": " + core::CurrentEpochTime::GetTimeTextByMilliseconds(remaining));
  }
}

void ZeroToHeroManager::HandleZeroToHeroRefresh() {
  // Without a user the earlier start time stays in use.
  if (const auto* user = core::User::Instance()) zeroToHeroStartTime = user->ZeroToHeroUserData.zeroToHeroBeginDate;
  // The player data is in by now: the event's reminder can be armed.
  if (zeroToHeroStartTime > 0) {
    if (auto* notifications = core::Service<core::NotificationServices>::Get(runtime()))
      notifications->ArmZeroToHeroReminder();
  }
  // Must be up to date before the recount below, where SetDayMissions compares it with each
  // mission's day to decide what counts.
  howManyDaysPassed =
      core::CurrentEpochTime::GetHowManyDaysPassed(zeroToHeroStartTime, runtime().EpochMilliseconds()) - 1;
  SetDayTabs();
  // The new day's missions count at once.
  InitializeAllMissionsAndNotificationStatuses(false);
}

void ZeroToHeroManager::SetDayTabs() {
  const auto& days = core::PlayerLists().ZeroToHeroMissions;
  Ref<ZeroToHeroManager> self(this);
  for (int i = 0; i < kDayTabs && static_cast<size_t>(i) < dayTabObjects.size(); ++i) {
    auto& tab = *dayTabObjects[static_cast<size_t>(i)];
    // Tabs beyond the defined days are hidden, so three defined days leave three tabs.
    Show(&tab.gameObject(), static_cast<size_t>(i) < days.size());
    // Days not yet open stay tappable too, because the tap is what shows the player the locked
    // message.
    tab.dayTabButton->SetInteractable(true);
    // This runs on each refresh as well as in Build; without the removal one tap would run several
    // listeners.
    tab.dayTabButton->onClick.RemoveAllListeners();
    tab.dayTabButton->onClick.AddListener([self, i] {
      if (self) self->OnDayTabClicked(i);
    });
  }
}

void ZeroToHeroManager::OnDayTabClicked(int32_t index) {
  if (howManyDaysPassed >= index) {
    SetDayTabStatus(index);
    // With false the tapped day becomes currentDayTab and the unclaimed count is left alone.
    SetDayMissions(index, false);
    gui::parts::Click();
    return;
  }
  meta::economy::FloatingTextManager::Of(runtime()).Show(meta::economy::FloatingTextName::LOCKED, {});
}

// Each tab has two labels and shows one of them: dayTabText when selected, dayText otherwise. An
// index that matches no tab leaves all of them unselected.
void ZeroToHeroManager::SetDayTabStatus(int32_t index) {
  for (size_t i = 0; i < dayTabObjects.size(); ++i) {
    auto& tab = *dayTabObjects[i];
    const bool selected = static_cast<int32_t>(i) == index;
    Show(&tab.dayText->gameObject(), !selected);
    Show(&tab.dayTabText->gameObject(), selected);
  }
}

// Counts login missions whose day was reached, claimed or not. With day 0 claimed and day 1 only
// flagged the result is 2, which the mission of day 2 shows as "2/3".
int32_t ZeroToHeroManager::GetClaimedLoginMissionCount() const {
  const auto* user = core::User::Instance();
  if (!user) return 0;
  int32_t n = 0;
  for (const auto& day : core::PlayerLists().ZeroToHeroMissions) {
    for (const auto& mission : day.dayMissions) {
      if (mission.missionType != 0) continue;
      const auto it = user->ZeroToHeroMissionsClaimStatus.find(mission.missionDay);
      // A day without a claim record adds nothing, even with its login flag set.
      if (it == user->ZeroToHeroMissionsClaimStatus.end()) continue;
      const auto index = static_cast<size_t>(mission.missionIndex);
      const bool claimed = index < it->second.size() && it->second[index];
      // One test for both conditions, so a mission that is flagged and claimed counts once.
      if (claimed || LoginFlag(*user, mission.missionDay)) n += 1;
    }
  }
  return n;
}

ZeroToHeroProgress ZeroToHeroManager::Progress() const {
  ZeroToHeroProgress progress;
  progress.user = core::User::Instance();
  progress.highestArena = backend::lobby::ArenaManager::Of(runtime()).GetUserHighestArena();
  // Without the deck service cardCount stays empty, which EvaluateZeroToHeroMission reads as a
  // count of 0.
  if (auto* cards = core::Service<meta::economy::DeckBuildingManager>::Get(runtime())) {
    progress.cardCount = [cards](const core::ZeroToHeroMission& m) -> int32_t {
      // These type numbers must match the card cases in EvaluateZeroToHeroMission; a type added
      // there alone would stay at 0.
      switch (m.missionType) {
        case 9: return cards->OwnXCardsMissionCount(m.targetCardType);
        case 10: return cards->OwnXCardsWithLevelYMissionCount(m.targetCardType, m.targetCardLevel);
        case 11: return cards->OwnXCardsWithRarityYMissionCount(m.targetCardType, m.targetCardRarity);
        case 12: return cards->UpgradeAnyCardXTimesMissionCount(m.targetCardType);
        case 13: return cards->UpgradeSpecificCardXTimesMissionCount(m.targetCardType, m.targetCardId);
        default: return 0;
      }
    };
  }
  return progress;
}

// Fills the shared mission rows with one day. With notifCheck true it also adds the day's
// claimable missions to the unclaimed count; with false it makes the day the current tab. Both
// uses write to the same rows, so after a counting pass the visible day has to be drawn again.
void ZeroToHeroManager::SetDayMissions(int32_t dayIndex, bool notifCheck) {
  const int32_t loginCount = GetClaimedLoginMissionCount();
  // Days can have different numbers of missions; a row left over from a longer day would otherwise
  // stay on screen.
  for (auto* panel : missionPrefabList) Show(&panel->gameObject(), false);
  if (!notifCheck) currentDayTab = dayIndex;
  for (size_t i = 0; i < dayTabObjects.size(); ++i) dayTabObjects[i]->dayTabImage->SetSprite(offDayTabSprite);
  if (dayIndex >= 0 && static_cast<size_t>(dayIndex) < dayTabObjects.size()) {
    auto& tab = *dayTabObjects[static_cast<size_t>(dayIndex)];
    tab.dayTabImage->SetSprite(onDayTabSprite);
    tab.dayTabText->SetColor(dayTabTextColor);
    const std::string day = core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::DAY, "DAY");
    tab.dayTabText->SetText(fmt::format("{} {}", day, dayIndex + 1));
  }
  const auto& days = core::PlayerLists().ZeroToHeroMissions;
  const auto* user = core::User::Instance();
  // For an unknown day or without a user the rows stay hidden and the completed line goes too.
  if (dayIndex < 0 || static_cast<size_t>(dayIndex) >= days.size() || !user) {
    Show(completedPanel, false);
    return;
  }
  const auto& missions = days[static_cast<size_t>(dayIndex)].dayMissions;
  Ref<ZeroToHeroManager> self(this);
  for (size_t k = 0; k < missions.size(); ++k) {
    const auto& mission = missions[k];
    auto& panel = MissionPanel(k);
    Show(&panel.gameObject(), true);
    // The row is reused across days and still has the listener of the mission it showed last.
    panel.claimButton->onClick.RemoveAllListeners();
    // The listener keeps these two numbers, not the mission itself; OnMissionClaimClicked looks
    // the mission up again and checks both.
    const int32_t day = mission.missionDay, index = mission.missionIndex;
    panel.claimButton->onClick.AddListener([self, day, index] {
      if (self) self->OnMissionClaimClicked(day, index);
    });
    // Fills the row before the count below reads panel.isClaimable, which may still stem from
    // another day's mission.
    SetMission(mission, panel, loginCount);
    // Assigned, not added, so refilling the row does not stack handlers.
    panel.QuestCompleteEvent = [self] {
      if (self) self->UpdatePanel();
    };
    // Missions of days still closed do not count. With howManyDaysPassed at 1, days 0 and 1 are
    // counted and day 2 is not.
    if (notifCheck && howManyDaysPassed >= mission.missionDay && panel.isClaimable) {
      isAnyMissionClaimable = true;
      unclaimedZeroToHeroItemsCount += 1;
      ShowNotif();
      UpdateQuestMenuIndicator();
    }
  }
  const auto it = user->ZeroToHeroMissionsClaimStatus.find(dayIndex);
  // The test for an empty list matters: all_of is true on an empty range and would declare the day
  // completed.
  const bool allClaimed = it != user->ZeroToHeroMissionsClaimStatus.end() && !it->second.empty() &&
                          std::all_of(it->second.begin(), it->second.end(), [](bool b) { return b; });
  Show(completedPanel, allClaimed);
  for (const auto& mission : missions) {
    const auto index = static_cast<size_t>(mission.missionIndex);
    // missionIndex comes from the definitions and need not match a row, so it is checked before
    // use.
    if (index < missionPrefabList.size()) PlaceMissionPanel(mission, *missionPrefabList[index]);
  }
  if (questPanel.setQuestNotifText) questPanel.setQuestNotifText(unclaimedZeroToHeroItemsCount);
}

// Claimed rows go last, claimable ones first; others keep their place.
void ZeroToHeroManager::PlaceMissionPanel(const core::ZeroToHeroMission& mission, ZeroToHeroMissionPanel& panel) {
  // Of several claimable rows the one placed last ends on top: with rows 0 and 2 claimable,
  // placing 0 to 3 in turn gives the order 2, 0, 1, 3.
  const auto* user = core::User::Instance();
  if (!user) return;
  const auto it = user->ZeroToHeroMissionsClaimStatus.find(mission.missionDay);
  if (it == user->ZeroToHeroMissionsClaimStatus.end()) return;
  const auto index = static_cast<size_t>(mission.missionIndex);
  const bool claimed = index < it->second.size() && it->second[index];
  if (claimed) panel.gameObject().transform().SetAsLastSibling();
  else if (panel.isClaimable) panel.gameObject().transform().SetAsFirstSibling();
}

void ZeroToHeroManager::SetMission(const core::ZeroToHeroMission& mission, ZeroToHeroMissionPanel& panel,
                                   int32_t loginCount) {
  const auto* user = core::User::Instance();
  if (!user) return;
  const auto it = user->ZeroToHeroMissionsClaimStatus.find(mission.missionDay);
  // Without a claim record for the day the row keeps what it showed before.
  if (it == user->ZeroToHeroMissionsClaimStatus.end()) return;
  panel.SetMissionNameText(mission.missionDescription);
  panel.SetMissionRewardPointsText(std::to_string(mission.pointRewardAmount));
  panel.SetCurrencyRewardText(mission.currencyRewardType, std::to_string(mission.currencyRewardAmount));
  // Progress is gathered again for each row, so the numbers are those of this moment.
  const ZeroToHeroMissionView view = EvaluateZeroToHeroMission(mission, Progress(), loginCount);
  // A mission of an unknown type still gets its name and rewards above, but no button state or
  // progress.
  if (view.handled) {
    const auto index = static_cast<size_t>(mission.missionIndex);
    const bool claimed = index < it->second.size() && it->second[index];
    panel.SetClaimButtonInteractable(!claimed, view.claimable);
    panel.SetMissionProgressText(view.progressText);
    panel.SetProgressBarFillImage(view.barAmount, view.barTotal);
  }
  PlaceMissionPanel(mission, panel);
}

void ZeroToHeroManager::ShowNotif() { Show(zeroToHeroNotif, isAnyMissionClaimable || isAnyRewardClaimable); }

void ZeroToHeroManager::UpdateQuestMenuIndicator() {
  if (questPanel.updateQuestMenuIndicator) questPanel.updateQuestMenuIndicator();
}

// Panels and bar segments are created in pairs and kept. When the definitions shrink, the surplus
// pairs are hidden, so rewardObjects and barFillImages share their indices.
void ZeroToHeroManager::EnsureRewardPanels() {
  const auto& rewards = core::PlayerLists().ZeroToHeroRewards;
  while (rewardObjects.size() < rewards.size()) {
    const size_t i = rewardObjects.size();
    auto* segment = Img(fmt::format("Segment{}", i + 1), *roadParent, {0, 24}, {0, 60}, {0.35f, 0.78f, 0.36f, 1});
    segment->type = ui::Image::Type::Filled;
    barFillImages.push_back(segment);
    auto* panel = Obj(fmt::format("Reward{}", i + 1), *roadParent, ZeroToHeroRewardPanel::kSize)
                      ->AddComponent<ZeroToHeroRewardPanel>();
    panel->Build();
    rewardObjects.push_back(panel);
  }
  // Each reward at its place along the bar; its segment from the one before.
  const auto road = CurrentRoad();
  // Places are measured from the bar's left end, while positions here are relative to the road's
  // middle.
  const float left = -road.length / 2;
  float from = 0;
  for (size_t i = 0; i < rewardObjects.size(); ++i) {
    const bool used = i < rewards.size();
    Show(&rewardObjects[i]->gameObject(), used);
    Show(&barFillImages[i]->gameObject(), used);
    // road.places has one entry per defined reward, so a surplus panel must not reach the lookup
    // below.
    if (!used) continue;
    const float to = road.places[i];
    auto& seg = ui::Rt(barFillImages[i]->gameObject());
    // A segment from 100 to 180 is 80 wide and centred at 140 from the left end.
    seg.SetSizeDelta({std::max(0.0f, to - from), 24});
    seg.SetAnchoredPosition({left + (from + to) / 2, 60});
    ui::Rt(rewardObjects[i]->gameObject()).SetAnchoredPosition({left + to, -50});
    from = to;
  }
}

// Redraws the road from the claim flags and the points. With notifCheck true each reward within
// reach also adds to the unclaimed count; a plain redraw passes false so nothing is counted twice.
void ZeroToHeroManager::SetRewardTabs(bool notifCheck) {
  // Has to come first: the loop below indexes rewardObjects by the rewards' own indices.
  EnsureRewardPanels();
  const auto* user = core::User::Instance();
  if (!user) return;
  const auto& rewards = core::PlayerLists().ZeroToHeroRewards;
  const auto* hub = backend::lobby::ResourceManager::Of(runtime());
  const int32_t points = user->ZeroToHeroUserData.zeroToHeroPoints;
  Ref<ZeroToHeroManager> self(this);
  bool pinned = false;
  for (size_t i = 0; i < rewards.size(); ++i) {
    const auto& reward = rewards[i];
    auto& panel = *rewardObjects[i];
    // A reward past the end of the flags counts as not claimed yet.
    const bool claimed = i < user->ZeroToHeroRewardsClaimStatus.size() && user->ZeroToHeroRewardsClaimStatus[i];
    const bool reach = !claimed && points >= reward.requiredPoint;
    panel.claimButton->onClick.RemoveAllListeners();
    const int32_t index = static_cast<int32_t>(i);
    panel.claimButton->onClick.AddListener([self, index] {
      if (self) self->OnRewardClicked(index);
    });
    // The first claimable reward in road order gets the pin. Its index is kept for
    // OnClaimPinClicked.
    if (reach && !pinned && seasonPassClaimIndicator) {
      pinned = true;
      pinRewardIndex = index;
      seasonPassClaimIndicator->SetClaimPinActivePopup(true, panel.positionReference);
      // Above its neighbours on the road.
      panel.gameObject().transform().SetAsLastSibling();
      seasonPassClaimIndicator->SetPinInteractable(!rewardClaiming_);
      seasonPassClaimIndicator->SetOnClick([self] {
        if (self) self->OnClaimPinClicked();
      });
    }
    panel.SetClaimButtonInteractable(reach, claimed);
    // The road can be redrawn while a reward claim waits, for instance by a mission claim; this
    // keeps the buttons off until the answer is in.
    if (rewardClaiming_) panel.claimButton->SetInteractable(false);
    panel.SetRewardAmountText(reward.rewardAmount);
    panel.SetRewardRequiredPointsText(reward.requiredPoint);
    // A known chest gives the picture, by its icon name or by its id when it has none. Otherwise
    // the reward type chooses: 0 takes the gold pouch, 1 the gem pouch.
    if (hub && hub->HasChest(reward.chestId)) {
      const auto& chest = hub->GetChestById(reward.chestId);
      panel.SetRewardIcon(ChestPicture(chest.chestIcon.empty() ? chest.Id : chest.chestIcon, chest.Id));
    } else {
      const char* pouch = reward.rewardType == 0 ? kGoldPouch : reward.rewardType == 1 ? kGemPouch : "";
      panel.SetRewardIcon(
          RewardPicture(static_cast<core::GenericRewardType>(reward.rewardType), reward.chestId, 0, pouch));
    }
    if (notifCheck && reach) {
      isAnyRewardClaimable = true;
      unclaimedZeroToHeroItemsCount += 1;
      ShowNotif();
      UpdateQuestMenuIndicator();
    }
  }
  // A pin left on a reward no longer within reach goes.
  if (!pinned && pinRewardIndex >= 0 && seasonPassClaimIndicator) {
    seasonPassClaimIndicator->SetClaimPinActive(false, nullptr);
    pinRewardIndex = -1;
  }
}

void ZeroToHeroManager::SetProgressBar() {
  const auto* user = core::User::Instance();
  const int32_t points = user ? user->ZeroToHeroUserData.zeroToHeroPoints : 0;
  if (totalZeroToHeroPointsText) totalZeroToHeroPointsText->SetText(std::to_string(points));
  // Points above kBarMaxPoints leave the bar full and do not let it run past its end.
  float p = std::clamp(static_cast<float>(points), 0.0f, kBarMaxPoints);
  if (fillTransform) fillTransform->SetSizeDelta({p * kBarUnitsPerPoint, fillTransform->sizeDelta().y});
  const auto& rewards = core::PlayerLists().ZeroToHeroRewards;
  for (size_t i = 0; i < rewards.size() && i < barFillImages.size(); ++i) {
    // Each segment takes its share of the points and passes the rest on. With rewards at 50 and
    // 100 and 70 points, the first gets 70 / 50, limited to 1, and the second 20 / 50, or 0.4.
    const float span = static_cast<float>(rewards[i].requiredPoint - (i == 0 ? 0 : rewards[i - 1].requiredPoint));
    // A segment of no length is full once reached.
    const float amount = span > 0 ? p / span : (p >= 0 ? 1.0f : 0.0f);
    barFillImages[i]->SetFillAmount(std::clamp(amount, 0.0f, 1.0f));
    // Goes negative after the segment the points end in; the clamp then leaves the later segments
    // empty.
    p -= span;
  }
}

void ZeroToHeroManager::InitializeAllMissionsAndNotificationStatuses(bool isInitialize) {
  // The first call with true just marks the screen as initialized and counts nothing. Calls with
  // false do the full recount each time.
  if (isInitialize && !isZeroToHeroInitialized) {
    isZeroToHeroInitialized = true;
    return;
  }
  // The passes below add to these values, so they must start from zero or a second recount would
  // double them.
  unclaimedZeroToHeroItemsCount = 0;
  isAnyMissionClaimable = false;
  isAnyRewardClaimable = false;
  const int32_t tabs = static_cast<int32_t>(
      std::min<size_t>(std::min<size_t>(dayTabObjects.size(), kDayTabs), core::PlayerLists().ZeroToHeroMissions.size()));
  // Goes over each day for the count and overwrites the shared rows each time; the current tab is
  // therefore drawn after the loop.
  for (int32_t d = 0; d < tabs; ++d) SetDayMissions(d, true);
  SetDayTabStatus(currentDayTab);
  SetDayMissions(currentDayTab, false);
  // Before SetProgressBar, because this call creates the bar segments that one fills.
  SetRewardTabs(true);
  SetProgressBar();
  ShowNotif();
  UpdateQuestMenuIndicator();
}

void ZeroToHeroManager::UpdatePanel() {
  Show(effectParent, true);
  // Drops the hide still pending from an earlier completion, which would cut the new effect short.
  effect_.Kill();
  std::weak_ptr<bool> alive = alive_;
  effect_ = runtime().tweens().DelayedCall(EFFECT_DURATION, [this, alive] {
    if (!alive.expired()) Show(effectParent, false);
  });
}

void ZeroToHeroManager::OnMissionClaimClicked(int32_t missionDay, int32_t missionIndex) {
  const auto& days = core::PlayerLists().ZeroToHeroMissions;
  auto* user = core::User::Instance();
  // The rows and the definitions are both checked, since the indices were captured when the row
  // was filled.
  if (!user || missionDay < 0 || static_cast<size_t>(missionDay) >= days.size() || missionIndex < 0 ||
      static_cast<size_t>(missionIndex) >= days[static_cast<size_t>(missionDay)].dayMissions.size() ||
      static_cast<size_t>(missionIndex) >= missionPrefabList.size()) {
    platform::log::Warn("zero to hero: no mission {} of day {} to claim", missionIndex, missionDay + 1);
    return;
  }
  const auto k = static_cast<size_t>(missionIndex);
  auto& panel = *missionPrefabList[k];
  // Inert until the backend has answered the claim already sent.
  if (missionClaiming_[k] || !panel.isClaimable) return;
  // Set before anything else starts, so a second tap on the row ends at the check above.
  missionClaiming_[k] = true;
  gui::parts::Click();
  panel.claimButton->SetInteractable(false);
  // The effect and the claim take the day counted from 1, while missionDay counts from 0.
  ShowCurrencyGainEffects(missionDay + 1, missionIndex);
  // A copy, because the completion callback uses it after this method has returned.
  const auto mission = days[static_cast<size_t>(missionDay)].dayMissions[k];
  Ref<ZeroToHeroManager> self(this);
  // Read before the bookkeeping below sets the flag; a refused claim puts this value back.
  const bool loginBefore = LoginFlag(*user, missionDay);
  panel.QuestCompleteAnimation([self, mission, loginBefore]() -> Task<void> {
    if (!self) co_return;
    co_await self->ClaimZeroToHeroMission(mission.missionDay + 1, mission.missionIndex, loginBefore ? 1 : 0);
  });
  // The click's bookkeeping: the flags, the row and the counts at once.
  if (mission.missionType == 0) {
    auto& logins = user->ZeroToHeroUserData.claimableLoginMissions;
    if (logins.size() <= static_cast<size_t>(missionDay)) logins.resize(static_cast<size_t>(missionDay) + 1, false);
    logins[static_cast<size_t>(missionDay)] = true;
  }
  DayFlags(*user, missionDay, k)[k] = true;
  panel.isClaimable = false;
  // Kept at 0 or above, as the count may already have reached zero.
  unclaimedZeroToHeroItemsCount = std::max(0, unclaimedZeroToHeroItemsCount - 1);
  if (questPanel.setQuestNotifText) questPanel.setQuestNotifText(unclaimedZeroToHeroItemsCount);
  if (unclaimedZeroToHeroItemsCount == 0) isAnyMissionClaimable = isAnyRewardClaimable = false;
  ShowNotif();
  UpdateQuestMenuIndicator();
}

void ZeroToHeroManager::ShowCurrencyGainEffects(int32_t day, int32_t itemIndex) {
  const auto& days = core::PlayerLists().ZeroToHeroMissions;
  // A day of 0 wraps to a huge unsigned index and is turned away by the range check below.
  const auto d = static_cast<size_t>(day - 1), k = static_cast<size_t>(itemIndex);
  if (d >= days.size() || k >= days[d].dayMissions.size()) return;
  const auto& mission = days[d].dayMissions[k];
  auto* economy = meta::economy::EconomyManager::Instance();
  // Only gold (0) and gems (1) have a gain effect; other reward types show none.
  if (!economy || (mission.currencyRewardType != 0 && mission.currencyRewardType != 1)) return;
  const bool gem = mission.currencyRewardType == 1;
  auto* effect = gem ? economy->GemTrophyGainEffect : economy->goldTrophyGainEffect;
  if (!effect) return;
  // Only the picture: the wallet takes the backend's answer.
  effect->AnimateGoldAndTrophy(gem ? 0 : mission.currencyRewardAmount, 0, gem ? mission.currencyRewardAmount : 0, 0,
                               [] {
                                 if (auto* panel = core::Service<core::ResourcePanelServices>::Get())
                                   panel->UpdateResourcePanel();
                               },
                               true);
}

// `loginBefore` (1 or 0): the day's login flag before the click, put back
// when the claim fails.
Task<void> ZeroToHeroManager::ClaimZeroToHeroMission(int32_t day, int32_t itemIndex, int32_t loginBefore) {
  Ref<ZeroToHeroManager> self(this);
  const auto& days = core::PlayerLists().ZeroToHeroMissions;
  auto* user = core::User::Instance();
  const auto d = static_cast<size_t>(day - 1), k = static_cast<size_t>(itemIndex);
  if (!user || d >= days.size() || k >= days[d].dayMissions.size()) co_return;
  // A copy: the definitions could be replaced while the answer is awaited, and the undo needs the
  // same amounts.
  const auto mission = days[d].dayMissions[k];
  // The row and the road show the points at once.
  user->ZeroToHeroUserData.zeroToHeroPoints += mission.pointRewardAmount;
  SetMission(mission, *missionPrefabList[k], GetClaimedLoginMissionCount());
  SetRewardTabs(false);
  SetProgressBar();
  nlohmann::json reply;
  // With no flow the reply stays null, which leads to the undo below without a warning.
  if (auto* f = flow ? flow() : nullptr) reply = co_await f->actions().CollectZeroToHeroMission(day, itemIndex);
  // The manager may have been destroyed during the wait, so no member is touched before this
  // check.
  if (!self) co_return;
  missionClaiming_[k] = false;
  // Fetched again, because the pointer from before the wait may no longer be current.
  user = core::User::Instance();
  if (!user) co_return;
  if (ValidAnswer(reply)) {
    if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime()))
      grant->ParseRewardsWithoutPopup(reply, "Zero To Hero Mission Claim Event", "Zero To Hero", true);
    co_return;
  }
  // Refused or unreadable: the claim is undone and everything counted again.
  if (!reply.is_null()) platform::log::Warn("zero to hero: the answer for mission {} of day {} holds no rewards", itemIndex + 1, day);
  DayFlags(*user, mission.missionDay, k)[k] = false;
  user->ZeroToHeroUserData.zeroToHeroPoints -= mission.pointRewardAmount;
  if (mission.missionType == 0) {
    auto& logins = user->ZeroToHeroUserData.claimableLoginMissions;
    // Restores the flag from before the tap, so a login that was already recorded stays claimable.
    if (d < logins.size()) logins[d] = loginBefore != 0;
  }
  InitializeAllMissionsAndNotificationStatuses(false);
}

// Shows what a reward still out of reach contains. The Colossal Chest opens the quest panel's unit
// info; other known chests open the chest popup.
void ZeroToHeroManager::PreviewChest(const std::string& chestId) {
  const auto* hub = backend::lobby::ResourceManager::Of(runtime());
  if (!hub || !hub->HasChest(chestId)) {
    platform::log::Warn("zero to hero: the road names the unknown chest \"{}\"; no preview", chestId);
    return;
  }
  if (hub->ChestNameOf(chestId) == core::ChestName::ColossalChest) {
    if (questPanel.openUnitInfo) questPanel.openUnitInfo(kColossalChestUnitIndex);
    return;
  }
  if (chestInfoPopup)
    chestInfoPopup->Initialize(hub->GetChestById(chestId), backend::lobby::ArenaManager::Of(runtime()).currentHighestArena,
                               hub->LeagueArenaIndex, 1);
}

void ZeroToHeroManager::OnRewardClicked(int32_t rewardIndex) {
  const auto& rewards = core::PlayerLists().ZeroToHeroRewards;
  const auto* user = core::User::Instance();
  // One reward claim at a time: while one waits for its answer, taps on the other rewards are
  // ignored too.
  if (!user || rewardIndex < 0 || static_cast<size_t>(rewardIndex) >= rewards.size() || rewardClaiming_) return;
  const auto i = static_cast<size_t>(rewardIndex);
  const auto& reward = rewards[i];
  if (i < user->ZeroToHeroRewardsClaimStatus.size() && user->ZeroToHeroRewardsClaimStatus[i]) return;
  // A tap before the points are reached is a request to look inside, not a claim.
  if (user->ZeroToHeroUserData.zeroToHeroPoints < reward.requiredPoint) {
    PreviewChest(reward.chestId);
    return;
  }
  // The backend is told the reward by its required points; the index serves the local claim flags.
  platform::task::Forget(ClaimZeroToHeroReward(reward.requiredPoint, rewardIndex));
  // Lowered at once for the badge. The recount after the answer sets the true number, also when
  // the claim failed.
  unclaimedZeroToHeroItemsCount = std::max(0, unclaimedZeroToHeroItemsCount - 1);
  ShowNotif();
  UpdateQuestMenuIndicator();
}

void ZeroToHeroManager::OnClaimPinClicked() {
  const auto& rewards = core::PlayerLists().ZeroToHeroRewards;
  const auto* user = core::User::Instance();
  // Checked again at the tap because the state can change after the pin was placed: a refused
  // mission claim takes its points back and may put the reward out of reach.
  const bool live = user && pinRewardIndex >= 0 && static_cast<size_t>(pinRewardIndex) < rewards.size() &&
                    !(static_cast<size_t>(pinRewardIndex) < user->ZeroToHeroRewardsClaimStatus.size() &&
                      user->ZeroToHeroRewardsClaimStatus[static_cast<size_t>(pinRewardIndex)]) &&
                    user->ZeroToHeroUserData.zeroToHeroPoints >= rewards[static_cast<size_t>(pinRewardIndex)].requiredPoint;
  if (!live) {
    // A stale pin: nothing to claim where it sits.
    if (seasonPassClaimIndicator) seasonPassClaimIndicator->SetClaimPinActive(false, nullptr);
    pinRewardIndex = -1;
    return;
  }
  OnRewardClicked(pinRewardIndex);
}

// True while a reward or a mission claim waits for the backend.
bool ZeroToHeroManager::claimPending() const {
  return rewardClaiming_ || std::any_of(missionClaiming_.begin(), missionClaiming_.end(), [](bool b) { return b; });
}

void ZeroToHeroManager::SetRoadInteractable(bool on) {
  for (auto* panel : rewardObjects) panel->claimButton->SetInteractable(on);
  if (seasonPassClaimIndicator) seasonPassClaimIndicator->SetPinInteractable(on);
}

// `itemId` is the reward's required points, as passed by OnRewardClicked, and `rewardIndex` its
// position in the list.
Task<void> ZeroToHeroManager::ClaimZeroToHeroReward(int32_t itemId, int32_t rewardIndex) {
  gui::parts::Click();
  // Set before the wait, so that taps and redraws during it see the claim as pending.
  rewardClaiming_ = true;
  SetRoadInteractable(false);
  Ref<ZeroToHeroManager> self(this);
  nlohmann::json reply;
  if (auto* f = flow ? flow() : nullptr) reply = co_await f->actions().CollectZeroToHeroReward(itemId);
  if (!self) co_return;
  // Must be cleared before the recount at the end, or SetRewardTabs would keep the road's buttons
  // off.
  rewardClaiming_ = false;
  auto* user = core::User::Instance();
  if (user && ValidAnswer(reply)) {
    if (seasonPassClaimIndicator) seasonPassClaimIndicator->SetClaimPinActive(false, nullptr);
    pinRewardIndex = -1;
    if (auto* grant = core::Service<core::RewardGrantServices>::Get(runtime()))
      grant->ParseRewards(reply, "Zero To Hero Reward Claim Event", "Zero To Hero", false, false, false);
    auto& status = user->ZeroToHeroRewardsClaimStatus;
    // The flags can be shorter than the rewards: claiming index 3 with two flags stored grows the
    // list to four.
    if (status.size() <= static_cast<size_t>(rewardIndex)) status.resize(static_cast<size_t>(rewardIndex) + 1, false);
    status[static_cast<size_t>(rewardIndex)] = true;
  } else if (!reply.is_null()) {
    platform::log::Warn("zero to hero: the answer for the {} points reward holds no rewards", itemId);
  }
  // Either way the road's buttons and the counts come from the flags again.
  InitializeAllMissionsAndNotificationStatuses(false);
}

// Adds the manager to `holder` and builds it. The flow is asked anew at each claim, so the claim
// uses whatever it returns at that moment.
ZeroToHeroManager& BuildZeroToHero(meta::economy::FlowSource flow, platform::engine::GameObject& holder,
                                   ui::RectTransform& content, ui::RectTransform& overlay) {
  auto* manager = holder.AddComponent<ZeroToHeroManager>();
  manager->flow = std::move(flow);
  manager->Build(content, overlay);
  return *manager;
}

}  // namespace menu::liveops
