// The zero-to-hero tab against the local backend: the eighteen mission
// types measured on the player's counters, day tabs opening at the 20:00 UTC
// game-day turn, the point road's bar, the claims (two taps, one request;
// the backend's grant) and their failures undone, the pin, the countdown and
// the event's end; the road's and the missions' pictures in the shipped art.
#include "menu/liveops/zero_to_hero.h"

#include <gtest/gtest.h>

#include <set>

#include "battle/screen/battle_art.h"

#include "core/managers.h"
#include "core/player_records.h"
#include "meta/economy/floating_text.h"
#include "menu/progression/season_pass_widgets.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/menu/liveops/login_test_world.h"
#include "tests/support/source_files.h"

namespace menu::liveops {

using menu::liveops::BuildZeroToHero;
using menu::liveops::EvaluateZeroToHeroMission;
using menu::liveops::ZeroToHeroManager;
using menu::liveops::ZeroToHeroMissionPanel;
using menu::liveops::ZeroToHeroProgress;
using menu::liveops::ZeroToHeroRewardPanel;
using menu::liveops::ZeroToHeroRoad;
using menu::liveops::kGoldPouch;
namespace {

namespace ui = platform::ui;
using nlohmann::json;

constexpr const char* kMissionRoute = "/reward/zero-to-hero/mission/collect";
constexpr const char* kRewardRoute = "/reward/zero-to-hero/reward/collect";
constexpr int64_t kHour = 3'600'000;

// Also records the grants written without popups (the mission claims').
struct Grants : testing::RecordingGrant {
  std::vector<json> direct;
  void ParseRewardsWithoutPopup(const json& data, const std::string&, const std::string&, bool zeroToHero) override {
    EXPECT_TRUE(zeroToHero);
    direct.push_back(data);
  }
};

struct ZeroToHeroWorld : testing::LoginWorld {
  ZeroToHeroWorld() {
    core::Service<core::RewardGrantServices>::Provide(f.world.runtime, grants);
    auto* content = ui::CreateUiObject("ZeroToHeroContent", &shell->OverlayRoot());
    ui::Rt(*content).SetSizeDelta({1080, 1300});
    auto* events = f.world.runtime.CreateGameObject("EventManager");
    auto* holder = f.world.runtime.CreateGameObject("ZeroToHeroManager");
    holder->transform().SetParent(&events->transform());
    badge = f.world.runtime.CreateGameObject("Badge");
    manager = &BuildZeroToHero([this] { return f.flow.get(); }, *holder, ui::Rt(*content), shell->OverlayRoot());
    eventManager = events->AddComponent<core::EventManager>();
    manager->zeroToHeroNotif = badge;
    manager->questPanel.setQuestNotifText = [this](int32_t n) { notifTexts.push_back(n); };
    manager->questPanel.disableZeroToHeroEvent = [this] { ++disabled; };
    manager->questPanel.updateQuestMenuIndicator = [this] { ++indicatorUpdates; };
    f.Run(0.1);
    manager->InitializeAllMissionsAndNotificationStatuses(false);
  }
  ZeroToHeroMissionPanel& Row(int k) { return *manager->missionPrefabList.at(static_cast<size_t>(k)); }
  ZeroToHeroRewardPanel& Reward(int i) { return *manager->rewardObjects.at(static_cast<size_t>(i)); }
  void Settle() {
    f.Run(1.0);  // the row's slide-out
    f.Wait([&] { return !f.flow->busy() && !manager->claimPending(); });
    f.Run(0.1);
  }
  bool Claimed(int day, int k) {
    const auto& flags = user().ZeroToHeroMissionsClaimStatus[day];
    return static_cast<size_t>(k) < flags.size() && flags[static_cast<size_t>(k)];
  }
  int32_t Points() { return user().ZeroToHeroUserData.zeroToHeroPoints; }
  int Locked() {
    return meta::economy::FloatingTextManager::Of(f.world.runtime).Message(meta::economy::FloatingTextName::LOCKED).shows;
  }

  std::shared_ptr<Grants> grants = std::make_shared<Grants>();
  ZeroToHeroManager* manager = nullptr;
  core::EventManager* eventManager = nullptr;
  platform::engine::GameObject* badge = nullptr;
  std::vector<int32_t> notifTexts;
  int disabled = 0, indicatorUpdates = 0;
};

TEST(ZeroToHeroTest, EachMissionTypeIsMeasuredOnThePlayersCounters) {
  ZeroToHeroWorld w;
  auto& u = w.user();
  auto& z = u.ZeroToHeroUserData;
  u.victoryCount = 3;
  u.defeatCount = 2;
  u.MatchWinCount = 3;
  u.bestWave = 4;
  z.pvpMobsKilledMissionSum = 14;
  z.pvpMiniBossesKilledMissionSum = 9;
  z.pvpBossesKilledMissionSum = 10;
  z.playCoOpMissionSum = 1;
  z.silverChestsOpenedMissionSum = 12;
  z.goldSpentMissionSum = 25;
  z.pvpFastMobsKilledMissiunSum = 0;
  z.pvpHeroSpellUsedCount = 11;
  z.claimableLoginMissions = {true, false};
  ZeroToHeroProgress progress{&u, 3, [](const core::ZeroToHeroMission& m) { return m.missionType == 9 ? 12 : 4; }};
  struct Case {
    int type, day, amount;
    bool claimable;
    const char* text;
    int bar, total;
  } cases[] = {
      {0, 0, 1, true, "2/1", 2, 1},         // the login count over day + 1
      {0, 1, 1, false, "2/2", 2, 2},        // that day's login not marked
      {0, 5, 1, false, "2/6", 2, 6},        // a day past the flags reads false
      {1, 0, 5, true, "5/5", 5, 5},         // wins + defeats
      {2, 0, 5, false, "3/5", 3, 5},
      {3, 0, 10, true, "14/10", 14, 10},    // not capped
      {4, 0, 10, false, "9/10", 9, 10},
      {5, 0, 10, true, "10/10", 10, 10},
      {6, 0, 2, false, "1/2", 1, 2},
      {7, 0, 5, false, "0/1", 0, 1},        // best wave 4 of 5
      {8, 0, 3, true, "1/1", 1, 1},         // arena 3 reached
      {9, 0, 10, true, "10/10", 10, 10},    // reached: target of target
      {10, 0, 5, false, "4/5", 4, 5},
      {11, 0, 4, true, "4/4", 4, 4},
      {12, 0, 6, false, "4/6", 4, 6},
      {13, 0, 4, true, "4/4", 4, 4},
      {14, 0, 10, true, "10/10", 10, 10},   // capped once reached
      {15, 0, 20, true, "25/20", 20, 20},   // text not capped, bar full
      {16, 0, 3, false, "0/3", 0, 3},
      {17, 0, 10, true, "11/10", 11, 10},
  };
  for (const auto& c : cases) {
    core::ZeroToHeroMission m;
    m.missionType = c.type;
    m.missionDay = c.day;
    m.missionAmount = c.amount;
    const auto view = EvaluateZeroToHeroMission(m, progress, 2);
    EXPECT_TRUE(view.handled) << c.type;
    EXPECT_EQ(view.claimable, c.claimable) << c.type << " day " << c.day;
    EXPECT_EQ(view.progressText, c.text) << c.type << " day " << c.day;
    EXPECT_EQ(view.barAmount, c.bar) << c.type;
    EXPECT_EQ(view.barTotal, c.total) << c.type;
  }
  core::ZeroToHeroMission unknown;
  unknown.missionType = 18;
  EXPECT_FALSE(EvaluateZeroToHeroMission(unknown, progress, 0).handled);
  // The row's bar: nothing at 0, exactly full above the target.
  auto& row = w.Row(0);
  row.SetProgressBarFillImage(0, 5);
  EXPECT_EQ(row.fillTransform->sizeDelta().x, 0);
  row.SetProgressBarFillImage(9, 5);
  EXPECT_EQ(row.fillTransform->sizeDelta().x, ZeroToHeroMissionPanel::BAR_LENGHT);
}

TEST(ZeroToHeroTest, DayTabsOpenAtEachGameDayTurnAndTheCountdownEndsTheEvent) {
  ZeroToHeroWorld w;
  // The backend began the event at the sign-up, 08:00 UTC: day 1.
  EXPECT_EQ(w.manager->zeroToHeroStartTime, w.f.world.nowMs.load());
  EXPECT_EQ(w.manager->howManyDaysPassed, 0);
  ASSERT_EQ(core::PlayerLists().ZeroToHeroMissions.size(), 7u);
  EXPECT_TRUE(w.Row(0).gameObject().activeSelf());
  EXPECT_TRUE(w.Row(0).isClaimable) << "the first day's login";
  EXPECT_EQ(w.Row(0).missionProgressText->text(), "1/1");
  EXPECT_TRUE(w.badge->activeSelf());
  EXPECT_EQ(ZeroToHeroManager::unclaimedZeroToHeroItemsCount, 1);
  // A later tab is locked.
  const int locked = w.Locked();
  w.Tap(w.manager->dayTabObjects[1]->gameObject());
  EXPECT_EQ(w.Locked(), locked + 1);
  EXPECT_EQ(w.manager->currentDayTab, 0);
  // 20:00 UTC turns the game day: the refresh opens day 2.
  w.f.world.nowMs += 12 * kHour + 60'000;
  w.eventManager->RefreshEvents();
  EXPECT_EQ(w.manager->howManyDaysPassed, 1);
  w.Tap(w.manager->dayTabObjects[1]->gameObject());
  EXPECT_EQ(w.Locked(), locked + 1);
  EXPECT_EQ(w.manager->currentDayTab, 1);
  EXPECT_TRUE(w.manager->dayTabObjects[1]->dayTabText->gameObject().activeSelf());
  EXPECT_EQ(w.manager->dayTabObjects[1]->dayTabText->text(), "DAY 2");
  EXPECT_FALSE(w.manager->dayTabObjects[0]->dayTabText->gameObject().activeSelf());
  // Its login mission: not logged on day 2 yet, 1 login of 2.
  EXPECT_FALSE(w.Row(0).isClaimable);
  EXPECT_EQ(w.Row(0).missionProgressText->text(), "1/2");
  // The countdown ticks each second; after the ten days the tab goes.
  const std::string before = w.manager->counterText->text();
  EXPECT_EQ(before.rfind("Remaining: ", 0), 0u) << before;
  w.f.world.nowMs += kHour;
  w.f.Run(1.1);
  EXPECT_NE(w.manager->counterText->text(), before);
  EXPECT_EQ(w.disabled, 0);
  w.f.world.nowMs = w.manager->zeroToHeroStartTime + ZeroToHeroManager::tenDaysMS;
  w.f.Run(1.1);
  EXPECT_EQ(w.disabled, 1);
  EXPECT_TRUE(ZeroToHeroManager::zeroToHeroComplete);
}

// The plates keep their spacing: the road's rewards stand at their points
// unless a neighbour is closer than a plate, and never past the bar.
TEST(ZeroToHeroTest, TheRoadsPlatesKeepTheirSpacingAlongTheBar) {
  struct Case {
    const char* name;
    std::vector<int32_t> points;
    std::vector<float> places;
  } cases[] = {
      {"far apart: at their points", {10, 40, 70}, {120, 480, 840}},
      {"the first two close: the second moved on", {10, 20, 35, 50, 70}, {120, 286, 452, 618, 840}},
      {"crowded at the end: moved back from it", {10, 66, 68, 70}, {120, 508, 674, 840}},
      {"past the most points: at the bar's end", {60, 90}, {674, 840}},
      {"more plates than the bar holds: spread evenly", {1, 2, 3, 4, 5, 6, 7}, {120, 240, 360, 480, 600, 720, 840}},
      {"none", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto road = ZeroToHeroRoad::Lay(c.points, 840, 12, 70, 166);
    ASSERT_EQ(road.places.size(), c.places.size());
    for (size_t i = 0; i < c.places.size(); ++i) EXPECT_FLOAT_EQ(road.places[i], c.places[i]) << i;
  }
}

TEST(ZeroToHeroTest, ThePointBarStandsAt840FromSeventyPoints) {
  ZeroToHeroWorld w;
  // The road: 10, 20, 35, 50, 70 points.
  ASSERT_EQ(w.manager->barFillImages.size(), 5u);
  for (int i = 1; i < 5; ++i) {
    const float gap = ui::Rt(w.Reward(i).gameObject()).anchoredPosition().x -
                      ui::Rt(w.Reward(i - 1).gameObject()).anchoredPosition().x;
    EXPECT_GE(gap, ZeroToHeroRewardPanel::kSize.x) << "plates " << i - 1 << " and " << i << " overlap";
  }
  // The point bar: 12 a point up to 70 points, whatever the plates' spacing.
  const std::pair<int32_t, float> widths[] = {{0, 0}, {10, 120}, {35, 420}, {69, 828}, {-3, 0}};
  for (const auto& [points, width] : widths) {
    w.user().ZeroToHeroUserData.zeroToHeroPoints = points;
    w.manager->SetProgressBar();
    EXPECT_FLOAT_EQ(w.manager->fillTransform->sizeDelta().x, width) << points << " points";
  }
  w.user().ZeroToHeroUserData.zeroToHeroPoints = 15;
  w.manager->SetProgressBar();
  const float partial[] = {1, 0.5f, 0, 0, 0};
  for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(w.manager->barFillImages[i]->fillAmount(), partial[i]) << i;
  EXPECT_EQ(w.manager->totalZeroToHeroPointsText->text(), "15");
  w.user().ZeroToHeroUserData.zeroToHeroPoints = 95;
  w.manager->SetProgressBar();
  EXPECT_EQ(w.manager->fillTransform->sizeDelta().x, 840);
  for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(w.manager->barFillImages[i]->fillAmount(), 1) << i;
}

TEST(ZeroToHeroTest, AMissionAndARewardAreClaimedOncePerTapThroughTheBackend) {
  ZeroToHeroWorld w;
  const size_t sent = w.Requests(kMissionRoute);
  w.Tap(w.Row(0).claimButton->gameObject());
  w.driver.Tap(testing::PathOf(w.Row(0).claimButton->gameObject()));
  // The click's bookkeeping at once: the last item claimed clears the badge.
  EXPECT_TRUE(w.Claimed(0, 0));
  EXPECT_EQ(ZeroToHeroManager::unclaimedZeroToHeroItemsCount, 0);
  EXPECT_FALSE(w.badge->activeSelf());
  w.Settle();
  EXPECT_EQ(w.Requests(kMissionRoute), sent + 1);
  ASSERT_EQ(w.grants->direct.size(), 1u);
  EXPECT_EQ(w.grants->direct[0]["rewards"]["gold"], 100);
  EXPECT_EQ(w.Points(), 10);
  EXPECT_FALSE(w.Row(0).claimButton->gameObject().activeSelf());
  EXPECT_EQ(w.Row(0).gameObject().transform().GetSiblingIndex(),
            w.manager->missionsParent->gameObject().transform().childCount() - 1)
      << "a claimed row goes last";
  // The road's first reward is within reach: the pin sits on it.
  EXPECT_EQ(w.manager->pinRewardIndex, 0);
  EXPECT_EQ(w.Reward(0).rewardFrameImage->color(), (platform::Color{0, 1, 0, 1}));
  auto* pin = w.manager->seasonPassClaimIndicator;
  w.Tap(pin->button->gameObject());
  w.driver.Tap(testing::PathOf(pin->button->gameObject()));
  w.Settle();
  EXPECT_EQ(w.Requests(kRewardRoute), 1u);
  ASSERT_EQ(w.grants->grants.size(), 1u);
  EXPECT_EQ(w.grants->grants[0]["rewards"]["gold"], 300);
  EXPECT_EQ(w.grants->sources[0], "Zero To Hero Reward Claim Event/Zero To Hero");
  EXPECT_TRUE(w.user().ZeroToHeroRewardsClaimStatus.at(0));
  EXPECT_TRUE(w.Reward(0).claimedImage->gameObject().activeSelf());
  EXPECT_EQ(w.manager->pinRewardIndex, -1);
  EXPECT_FALSE(pin->button->gameObject().activeSelf());
  // A claimed reward's tap sends nothing; one out of reach previews its chest.
  w.Tap(w.Reward(0).claimButton->gameObject());
  w.Tap(w.Reward(1).claimButton->gameObject());
  w.Settle();
  EXPECT_EQ(w.Requests(kRewardRoute), 1u);
  // What the backend stored comes back at the next login.
  w.Restart();
  EXPECT_EQ(w.Points(), 10);
  EXPECT_TRUE(w.Claimed(0, 0));
  EXPECT_TRUE(w.user().ZeroToHeroRewardsClaimStatus.at(0));
}

TEST(ZeroToHeroTest, AFailedOrMalformedClaimIsUndone) {
  const char* answers[] = {R"({"success": false, "message": "not reached"})",
                           R"({"success": true, "data": {"rewards": [1, 2]}})", "{not json"};
  for (const char* answer : answers) {
    ZeroToHeroWorld w;
    w.f.world.backend->SetCannedReply("/api/user" + std::string(kMissionRoute), answer);
    w.Tap(w.Row(0).claimButton->gameObject());
    w.Settle();
    EXPECT_TRUE(w.grants->direct.empty()) << answer;
    EXPECT_FALSE(w.Claimed(0, 0)) << answer;
    EXPECT_EQ(w.Points(), 0) << answer;
    EXPECT_TRUE(w.Row(0).isClaimable) << answer;
    EXPECT_TRUE(w.Row(0).claimButton->interactable()) << answer;
    EXPECT_EQ(ZeroToHeroManager::unclaimedZeroToHeroItemsCount, 1) << answer;
    EXPECT_EQ(w.manager->pinRewardIndex, -1) << answer << ": the points went, so does the pin";
  }
  // A failed reward claim: the road and the count come back.
  ZeroToHeroWorld w;
  w.Tap(w.Row(0).claimButton->gameObject());
  w.Settle();
  w.f.world.backend->SetCannedReply("/api/user" + std::string(kRewardRoute), R"({"success": false, "message": "x"})");
  w.Tap(w.Reward(0).claimButton->gameObject());
  EXPECT_FALSE(w.Reward(0).claimButton->interactable()) << "inert until the answer";
  w.Settle();
  EXPECT_TRUE(w.grants->grants.empty());
  EXPECT_FALSE(w.user().ZeroToHeroRewardsClaimStatus.at(0));
  EXPECT_TRUE(w.Reward(0).claimButton->interactable());
  EXPECT_EQ(ZeroToHeroManager::unclaimedZeroToHeroItemsCount, 1);
  EXPECT_EQ(w.manager->pinRewardIndex, 0);
}

// Every reward of the road, its plate, its claimed mark and every mission's currency draws a
// picture the loaded sprites hold (an unknown sprite is a white square); the road's gold,
// gems and chests are told apart.
TEST(ZeroToHeroTest, TheRoadAndTheMissionsDrawPicturesOfTheShippedArt) {
  ZeroToHeroWorld w;
  auto& sprites = ui::UiSystem::Of(w.f.world.runtime).sprites();
  // Before the art: the catalogue's names.
  ASSERT_EQ(w.manager->rewardObjects.size(), 5u);
  EXPECT_EQ(w.Reward(0).rewardIcon->sprite(), kGoldPouch);
  ASSERT_TRUE(platform::render::LoadAtlasFile(
      sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art"));
  w.manager->SetRewardTabs(false);
  // The road: gold, a silver chest, gems, two golden chests.
  std::set<std::string> road;
  for (int i = 0; i < 5; ++i) {
    const std::string sprite = w.Reward(i).rewardIcon->sprite();
    EXPECT_TRUE(sprites.Has(sprite)) << "reward " << i << " \"" << sprite << "\"";
    EXPECT_TRUE(sprites.Has(w.Reward(i).rewardFrameImage->sprite())) << "reward " << i << ": its plate";
    EXPECT_TRUE(sprites.Has(w.Reward(i).claimedImage->sprite())) << "reward " << i << ": its claimed mark";
    road.insert(sprite);
  }
  EXPECT_EQ(road.size(), 4u) << "gold, gems and the two chests";
  int rows = 0;
  for (int day = 0; day < 7; ++day) {
    w.manager->SetDayMissions(day, false);
    for (auto* row : w.manager->missionPrefabList) {
      if (!row->gameObject().activeSelf()) continue;
      ++rows;
      EXPECT_TRUE(sprites.Has(row->currencyIconImage->sprite()))
          << "day " << day << " \"" << row->currencyIconImage->sprite() << "\"";
    }
  }
  EXPECT_GT(rows, 0);
  // A claimed row shows the claimed mark where its button stood.
  w.Row(0).SetClaimButtonInteractable(false, true);
  EXPECT_TRUE(sprites.Has(w.Row(0).statusButtonImage->sprite())) << w.Row(0).statusButtonImage->sprite();
  EXPECT_EQ(w.Row(0).statusButtonImage->sprite(), w.Reward(0).claimedImage->sprite());
}

TEST(ZeroToHeroTest, TheFirstInitializeAfterAnUpgradeOnlyMarksTheManager) {
  ZeroToHeroWorld w;
  w.user().ZeroToHeroUserData.claimableLoginMissions.assign(7, false);
  w.manager->InitializeAllMissionsAndNotificationStatuses(true);
  EXPECT_TRUE(w.manager->isZeroToHeroInitialized);
  EXPECT_EQ(ZeroToHeroManager::unclaimedZeroToHeroItemsCount, 1) << "nothing counted again";
  w.manager->InitializeAllMissionsAndNotificationStatuses(true);
  EXPECT_EQ(ZeroToHeroManager::unclaimedZeroToHeroItemsCount, 0);
  EXPECT_FALSE(w.badge->activeSelf());
}

}  // namespace
}  // namespace menu::liveops
