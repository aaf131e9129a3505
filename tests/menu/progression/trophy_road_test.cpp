// The trophy road: its bars' arithmetic, the road's build and counts, the
// new-item and new-arena checks, the pick popup's guard, and claims over real
// HTTP against the local backend.
#include "menu/progression/trophy_road_items.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <algorithm>
#include <map>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "backend/local/sqlite_db.h"
#include "backend/user/user_api_manager.h"
#include "battle/screen/battle_art.h"
#include "core/user.h"
#include "menu/economy/card_reward_ui.h"
#include "menu/economy/card_pick_popups.h"
#include "menu/economy/chest_info_popup.h"
#include "menu/economy/showcase_panels.h"
#include "platform/base/settings_store.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/client/flow_world.h"
#include "tests/meta/economy/economy_world.h"
#include "tests/support/core/doubles.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace menu::progression {

using menu::progression::BuildTrophyRoad;
using menu::progression::TrophyArenaUnlock;
using menu::progression::TrophyRewardParent;
using menu::progression::TrophyRoadBar;
using menu::progression::TrophyRoadMenuButton;
using menu::progression::TrophyRoadPanel;
using menu::progression::TrophyUnitUnlock;
namespace {

using core::TrophyReward;
using core::TrophyRewardType;

// Leaves TrophyRewardType at the struct's default, so a test using this helper depends on that
// default being a kind the road draws as currency.
TrophyReward Gold(int32_t amount) {
  TrophyReward r;
  r.GoldReward = amount;
  return r;
}
TrophyReward Arena(const std::string& name) {
  TrophyReward r;
  r.TrophyRewardType = TrophyRewardType::ArenaUnlock;
  r.ArenaName = name;
  return r;
}
TrophyReward Chest(const std::string& id) {
  TrophyReward r;
  r.TrophyRewardType = TrophyRewardType::Chest;
  r.ChestID = id;
  return r;
}
// Both choices share the one CardRewardAmount of 5, so a popup or slot built from this reward has
// the same count to show for either card.
TrophyReward Pick(const std::string& first, const std::string& second) {
  TrophyReward r;
  r.TrophyRewardType = TrophyRewardType::PickOneOfTwo;
  r.FirstChoiceID = first;
  r.SecondChoiceID = second;
  r.CardRewardAmount = 5;
  return r;
}

// A road over a fake content hub, with arenas from 0, 300, 600 and 1200 trophies.
struct RoadWorld {
  // The user, the content service and the arenas go in before BuildTrophyRoad, so whatever the
  // road looks up while building or later is already there. The road is not filled here: a test
  // adds its levels and player first and then calls InitializeTrophyRewardManager itself.
  RoadWorld() {
    user = w.runtime.CreateGameObject("User")->AddComponent<core::User>();
    content = std::make_shared<core::testing::FakeContent>();
    core::Service<core::ContentServices>::Provide(w.runtime, content);
    auto& arenas = backend::lobby::ArenaManager::Of(w.runtime).ArenaMilestone;
    // The pairs read lower then upper, but the milestone takes the upper bound first. The last
    // range ends at 1200, so a player with 1500 trophies lies in no arena, which the new-arena
    // test relies on.
    for (auto [lo, hi] : {std::pair{0, 300}, {300, 600}, {600, 1200}}) arenas.push_back({hi, lo, 0, false});
    buttons = &platform::ui::Rt(*w.Add("BattlePage", {1080, 1920}));
    // An empty function stands where the flow getter goes, so a road in this world has no flow to
    // send claims through; tests that claim use RoadFlow instead.
    panel = BuildTrophyRoad(w.runtime, {}, *w.root, *buttons);
    // BuildTrophyRoad puts the manager on the same object as the panel it returns, which is how it
    // is found here.
    manager = panel->gameObject().GetComponent<meta::progression::TrophyRoadManager>();
  }
  // Levels are keyed by their trophies, so a second call with the same number replaces the first.
  // Call it before InitializeTrophyRewardManager, which builds the items from these levels.
  void Level(int32_t trophies, std::vector<TrophyReward> rewards, bool claimed = false) {
    content->trophyLevels[trophies] = {trophies, std::move(rewards), claimed};
  }
  // The two counts are separate inputs: a bar's fill and marker follow the current trophies, while
  // the highest fill follows the best count ever reached.
  void Player(int32_t trophies, int32_t highest) {
    user->Trophy = trophies;
    user->HighestTrophy = highest;
  }

  // Declared first and therefore destroyed last, after the content pointer below. The raw pointers
  // own nothing; they point at objects living in this world's runtime.
  mtd::test::UiWorld w;
  core::User* user = nullptr;
  std::shared_ptr<core::testing::FakeContent> content;
  platform::ui::RectTransform* buttons = nullptr;
  TrophyRoadPanel* panel = nullptr;
  meta::progression::TrophyRoadManager* manager = nullptr;
};

using meta::progression::TrophyBarHalfWidth;
using meta::progression::TrophyRoadItem;

// The half-width is how far a bar's stretch reaches to either side of its milestone. It does not
// grow evenly with the span: 150 gives the same 25 as 100, and 50 gives 8 rather than half of 25.
TEST(TrophyRoadBarTest, HalfWidthsAndFillsFollowTheSpanAndBothTrophyCounts) {
  struct Case {
    int32_t span, half;
  };
  for (const Case c : {Case{100, 25}, Case{50, 8}, Case{150, 25}, Case{4, 1}, Case{3, 0}, Case{0, 0}})
    EXPECT_EQ(TrophyBarHalfWidth(c.span), c.half) << c.span;

  RoadWorld f;
  f.Player(90, 110);
  auto& item = *f.w.Add("Item", {900, 200});
  TrophyRoadBar bar(platform::ui::Rt(item));
  // With a span of 100 the half-width is 25, so the stretch runs from 75 to 125. The highest count
  // of 110 fills (110 - 75) / 50 = 0.7 and the current 90 fills (90 - 75) / 50 = 0.3, which leaves
  // the top 0.7 of the 200 height uncovered.
  bar.InitializeTrophyBar(100, 200, 100);
  EXPECT_FLOAT_EQ(bar.highestFill(), 0.7f);
  EXPECT_TRUE(bar.markerShown());
  EXPECT_EQ(bar.markerText(), "90");
  EXPECT_FLOAT_EQ(bar.fillTop(), -200 * 0.7f);  // the fill covers 0.3 of the height
  EXPECT_EQ(bar.milestoneText(), "100");

  // Past the stretch: full; at or below its start: hidden.
  f.Player(130, 130);
  bar.InitializeTrophyBar(100, 200, 100);
  EXPECT_FLOAT_EQ(bar.highestFill(), 1);
  EXPECT_TRUE(bar.fillShown());
  EXPECT_FLOAT_EQ(bar.fillTop(), 0);
  // 75 is exactly the start of the stretch, so this pins the boundary: the start itself counts as
  // empty, and the fill is hidden rather than drawn with no height.
  f.Player(75, 130);
  bar.InitializeTrophyBar(100, 200, 100);
  EXPECT_FALSE(bar.fillShown());
}

// When the half-width is zero, the stretch starts and ends at the milestone and the usual ratio
// would divide by zero. The expected fills turn it into a step: 100 is still empty and 101 is
// full. A half-width of 1 would instead give 0.5 at 100.
TEST(TrophyRoadBarTest, ASpanTooShortForAStretchFillsFullOrEmptyAndNeverDividesByZero) {
  RoadWorld f;
  auto& item = *f.w.Add("Item", {900, 200});
  TrophyRoadBar bar(platform::ui::Rt(item));
  struct Case {
    int32_t highest;
    float fill;
  };
  for (int32_t span : {0, 2, 5}) {
    for (const Case c : {Case{99, 0}, Case{100, 0}, Case{101, 1}}) {
      SCOPED_TRACE(testing::Message() << "span " << span << ", highest " << c.highest);
      f.Player(c.highest, c.highest);
      bar.InitializeTrophyBar(100, 200, span);
      // Checked once after the direct setup and again after the animations, because each path
      // works out the fill for itself and either could produce a NaN.
      EXPECT_FALSE(std::isnan(bar.fillTop()));
      bar.CreateHighestFillAnimation(100, 0.1f);
      bar.CreateTrophyBarAnimation(100, 0.1f);
      // Ten steps of 0.02 s make 0.2 s, twice the length of the animations, so the values below
      // are the settled ones.
      for (int i = 0; i < 10; ++i) f.w.runtime.Step(0.02f);
      EXPECT_FLOAT_EQ(bar.highestFill(), c.fill);
      EXPECT_FALSE(std::isnan(bar.fillTop()));
    }
  }
}

// At 60 trophies the levels 0 and 50 are reached and 100 is not. The lowest unclaimed key is the
// arena block at 0, yet the item to scroll to is the reward at 50, because an arena block is no
// reward item.
TEST(TrophyRoadTest, TheRoadCountsReachedUnclaimedLevelsAndPicksItsScrollTarget) {
  RoadWorld f;
  f.Level(0, {Arena("Arena 1")});
  f.Level(50, {Gold(100)});
  f.Level(100, {Chest("chest_silver")});
  f.Player(60, 60);
  f.manager->InitializeTrophyRewardManager();
  EXPECT_EQ(f.manager->GetUnclaimedTrophyRoadPrizeAmount(), 2);  // the arena level counts too
  EXPECT_EQ(f.manager->lastUnclaimedIndex, 0);
  EXPECT_EQ(f.manager->lastReachedTrophy, 50);
  EXPECT_FALSE(f.panel->sparkleShown());  // key 0 is an arena block
  EXPECT_EQ(f.manager->lastCollectedItem, static_cast<TrophyRoadItem*>(f.manager->trophyRewardsDictionary.at(50)));
  EXPECT_TRUE(f.panel->menuButton().badgeShown());
  EXPECT_EQ(f.panel->menuButton().badgeText(), "2");
  // The item at 100 is 40 trophies away, too far for its bar to be among the animated ones.
  EXPECT_FALSE(f.manager->trophyRoadBars.count(100));
  EXPECT_TRUE(f.panel->RewardItem(100)->gray());
  // The default of -1 tells a missing setting from a stored one, so this proves that the
  // initialization wrote the milestone to the settings.
  EXPECT_EQ(f.w.runtime.settings().GetInt("LastReachedTrophyMileStone", -1), 50);

  // Within 25 trophies the next item's bar animates, though it is not reached.
  RoadWorld near;
  near.Level(0, {Arena("Arena 1")});
  near.Level(50, {Gold(100)}, true);
  near.Level(100, {Gold(200)});
  // 100 - 75 = 25 sits exactly on the limit, so the limit is inclusive. The last reached milestone
  // stays 50, since animating a bar does not count as reaching its level.
  near.Player(75, 75);
  near.manager->InitializeTrophyRewardManager();
  EXPECT_TRUE(near.manager->trophyRoadBars.count(100));
  EXPECT_EQ(near.manager->lastReachedTrophy, 50);

  // Everything reached is claimed: no badge, no unclaimed look, the last reached item.
  RoadWorld done;
  done.Level(0, {Arena("Arena 1")}, true);
  done.Level(50, {Gold(100)}, true);
  done.Level(100, {Gold(200)});
  done.Player(60, 60);
  done.manager->InitializeTrophyRewardManager();
  EXPECT_FALSE(done.panel->menuButton().badgeShown());
  EXPECT_FALSE(done.panel->menuButton().unclaimedShown());
  // With nothing left to claim, the target falls back to the newest reached item, here the one at
  // 50, instead of staying null or pointing at the unreached 100.
  EXPECT_EQ(done.manager->lastCollectedItem, done.manager->latestReachedItem);
}

// The block at 300 is marked from 300 - 25 = 275, before it is reached, up to and including 300 +
// 31 = 331. At 332 the player has moved on and the mark is gone.
TEST(TrophyRoadTest, TheArenaBlockAtItsThresholdIsTheLastReachedArenaBarForThirtyOneTrophies) {
  for (const auto& [highest, marked] : {std::pair{275, true}, {331, true}, {332, false}}) {
    SCOPED_TRACE(highest);
    RoadWorld f;
    f.Level(0, {Arena("Arena 1")});
    f.Level(300, {Arena("Arena 2")});
    f.Player(highest, highest);
    f.manager->InitializeTrophyRewardManager();
    auto* bar = &f.manager->trophyArenaInfoDictionary.at(300)->SideBar();
    // Compared as a condition and not with EXPECT_EQ on the pointers, so one line covers both the
    // marked and the unmarked cases.
    EXPECT_EQ(f.manager->lastReachedArenaBar == bar, marked);
    EXPECT_EQ(f.panel->ArenaBlock(300)->numberText(), "Arena 2");
  }
}

// The setting holds the upper bound of the arena the player was last seen in, and a new arena is
// reported once the highest count reaches it. Ranges include their lower bound: 600 belongs to the
// arena from 600 to 1200, so the bound moves to 1200.
TEST(TrophyRoadTest, NewArenaChecksMoveTheStoredBoundOnceAndNeverStoreTheMinimum) {
  struct Case {
    int32_t stored, highest;
    bool newArena;
    int32_t bound;  // stored after the check
  };
  const Case cases[] = {
      {600, 600, true, 1200},     // the stored bound reached: the next arena's upper bound
      {600, 599, false, 600},     // below it: nothing
      {0, 150, false, 300},       // the first arena moves the bound without a popup
      {0, 7000, false, 0},        // the league never checks
      {0, 1500, true, INT_MAX},   // above the last threshold: no arena holds it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.highest);
    RoadWorld f;
    f.Level(0, {Arena("Arena 1")});
    f.w.runtime.settings().SetInt("PrevLastReachedTrophyMileStone", c.stored);
    f.Player(c.highest, c.highest);
    f.manager->InitializeTrophyRewardManager();
    EXPECT_EQ(f.manager->StartLastReachedMileStoneProcess().newArenaReached, c.newArena);
    // Reading with -1 as the default keeps the rows expecting 0 honest: 0 must be the value
    // written before the check, still there and unchanged.
    EXPECT_EQ(f.w.runtime.settings().GetInt("PrevLastReachedTrophyMileStone", -1), c.bound);
  }
  // Above the last threshold the sequence plays once, not at every arrival.
  RoadWorld f;
  f.Level(0, {Arena("Arena 1")});
  f.w.runtime.settings().SetInt("PrevLastReachedTrophyMileStone", 0);
  f.Player(1500, 1500);
  f.manager->InitializeTrophyRewardManager();
  EXPECT_TRUE(f.manager->StartLastReachedMileStoneProcess().newArenaReached);
  RoadWorld again;
  // Carries the setting over into a fresh world, as a restart of the game would. The first check
  // stored INT_MAX, which 1500 cannot reach, so the second one reports nothing.
  again.w.runtime.settings().SetInt("PrevLastReachedTrophyMileStone",
                                    f.w.runtime.settings().GetInt("PrevLastReachedTrophyMileStone", 0));
  again.Level(0, {Arena("Arena 1")});
  again.Player(1500, 1500);
  again.manager->InitializeTrophyRewardManager();
  EXPECT_FALSE(again.manager->StartLastReachedMileStoneProcess().newArenaReached);
}

// A claim puts up the blocker that swallows input. If the popup cannot open and the blocker
// stayed, nothing on the screen could be pressed any more, so refusing the pick must also take the
// blocker down.
TEST(TrophyRoadTest, APickWithAnUnknownCardOpensNothingAndHidesTheBlocker) {
  RoadWorld f;
  f.Level(0, {Arena("Arena 1")}, true);
  f.Level(50, {Pick("u1", "unit_nobody")});
  f.Level(100, {Pick("u1", "u2")});
  f.Player(100, 100);
  f.manager->InitializeTrophyRewardManager();
  // The bad level goes first, while no popup has been open yet, so the check cannot be confused by
  // one left over from the good level.
  f.manager->AttemptToGiveTrophyReward(50);
  EXPECT_FALSE(f.panel->pickPopupShown());
  EXPECT_FALSE(f.panel->blockerShown());
  // The counterpart with two known cards takes the same path and does open, which shows that the
  // refusal above came from the unknown card. Here the blocker stays up behind the open popup.
  f.manager->AttemptToGiveTrophyReward(100);
  EXPECT_TRUE(f.panel->pickPopupShown());
  EXPECT_TRUE(f.panel->blockerShown());
}

// The button has to accept its text while its page is inactive, or the page would show a stale
// count when it is first opened.
TEST(TrophyRoadItemsTest, TheTrophyButtonBuiltOnAHiddenPageShowsTheTrophies) {
  mtd::test::UiWorld w;
  auto* page = w.Add("BattlePage", {1080, 1920});
  page->SetActive(false);  // the strip's pages start hidden
  TrophyRoadMenuButton button(platform::ui::Rt(*page), [] {});
  button.SetTrophyText(420);
  // The page is still hidden at this point, so the search is told to look through inactive objects
  // as well.
  auto* text = button.button().gameObject().GetComponentInChildren<platform::ui::Text>(true);
  EXPECT_EQ(text->text(), "420");
}

// The slots are filled once and then taken through several states in order: each call works on
// what the one before it left, so the order of the checks matters.
TEST(TrophyRoadItemsTest, ClaimedStatesTickTheirSlotsAndAnUnknownTypeIsRefused) {
  RoadWorld f;
  f.Player(500, 500);
  TrophyRewardParent item(*f.w.root, 100);
  item.InstantiateCurrencyReward(Gold(10), false, 100, true, [] {}, 100);
  item.BounceRewards(true);
  EXPECT_TRUE(item.bouncing());
  item.ClaimedState(TrophyRewardType::Card);  // only stops the bounce
  EXPECT_FALSE(item.bouncing());
  EXPECT_FALSE(item.tickOneShown());
  // Both ticks appear for a unit reward even though this item was filled with a single currency
  // slot: the state follows the given kind, not the slots in use.
  item.ClaimedState(TrophyRewardType::Unit);
  EXPECT_TRUE(item.tickOneShown());
  EXPECT_TRUE(item.tickTwoShown());
  // 42 is cast in from outside the named kinds. It must throw, so that a new kind without a
  // claimed state is noticed instead of silently showing no tick.
  EXPECT_THROW(item.ClaimedState(static_cast<TrophyRewardType>(42)), std::invalid_argument);
}

// Each reward item shows the island of the arena its trophies lie in (the
// first arena's below the road's first arena block), and the island bounces
// with the slots of the item waiting for its claim.
TEST(TrophyRoadTest, RewardItemsShowTheirArenasIslandAndBounceIt) {
  RoadWorld f;
  TrophyReward second = Arena("Arena 2");
  // The island is chosen by ArenaType, not by the name, so the block at 300 has to carry type 1
  // for the item at 400 to take island 1. The item at 100 has no block before it and falls back to
  // island 0.
  second.ArenaType = 1;
  f.Level(100, {Gold(100)});
  f.Level(300, {second});
  f.Level(400, {Gold(200)});
  f.Player(450, 450);
  f.manager->InitializeTrophyRewardManager();
  auto& low = *f.panel->RewardItem(100);
  auto& high = *f.panel->RewardItem(400);
  EXPECT_EQ(low.island().sprite(), backend::lobby::ResourceManager::GetArenaIsland(0));
  EXPECT_EQ(high.island().sprite(), backend::lobby::ResourceManager::GetArenaIsland(1));
  EXPECT_TRUE(high.island().gameObject().activeSelf());
  low.BounceRewards(true);
  auto& island = platform::ui::Rt(low.island().gameObject());
  // Stops in the middle of the bounce, where the island is larger than its resting size.
  f.w.runtime.Step(0.25f);
  EXPECT_GT(island.localScale().x, 1.0f);
  low.BounceRewards(false);
  // Compared exactly and without another step: stopping the bounce puts the scale back at once and
  // does not leave the island at a size from mid-animation.
  EXPECT_EQ(island.localScale().x, 1.0f);
}

// A level of two cards (a pick of one, or two units) shows two plates of
// one size on one line, apart and inside the item; a pick writes "or"
// between them and the amount under both.
TEST(TrophyRoadItemsTest, TwoCardLevelsShowTwoEvenPlatesSideBySide) {
  for (const bool pick : {true, false}) {
    SCOPED_TRACE(pick ? "pick one of two" : "two units");
    RoadWorld f;
    f.Player(0, 0);
    TrophyRewardParent item(*f.w.root, 400);
    TrophyReward unit;
    unit.TrophyRewardType = TrophyRewardType::Unit;
    unit.PickOneID = "u1";
    unit.CardRewardAmount = 5;
    if (pick) item.InstantiatePickOneOfTwo(Pick("u1", "u2"), false, 400, false, [] {}, 100);
    else item.InstantiateUnitReward(unit, unit, false, 400, false, [] {}, 100);
    // One step lets the layout run; the screen rectangles read below are only meaningful after it.
    f.w.driver->Step();
    // The item names its object after its trophies, so this path must change together with the 400
    // given to the constructor.
    const std::string base = "Canvas/Reward400/";
    const auto state = [&](const std::string& path) { return *f.w.driver->State(base + path); };
    const auto one = state("Slots/SlotOne"), two = state("Slots/SlotTwo");
    ASSERT_TRUE(one.active && two.active);
    const platform::ui::Rect a = one.screenRect, b = two.screenRect, whole = f.w.driver->State("Canvas/Reward400")->screenRect;
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.width, b.width);
    EXPECT_FLOAT_EQ(a.height, b.height);
    EXPECT_FALSE(a.Overlaps(b));
    // Testing the two opposite corners is enough to show that an upright rectangle lies wholly
    // inside another.
    for (const auto& r : {a, b}) EXPECT_TRUE(whole.Contains({r.x, r.y}) && whole.Contains({r.xMax(), r.yMax()}));
    EXPECT_EQ(state("Or").active, pick);
    if (pick) {
      const platform::ui::Rect o = state("Or").screenRect;
      EXPECT_TRUE(o.x >= a.xMax() && o.xMax() <= b.x) << "\"or\" between the plates";
      // The markup is stripped first, so only the visible amounts are compared and not their
      // styling.
      EXPECT_EQ(platform::ui::StripRichText(state("Slots/SlotOne/Amount").text),
                platform::ui::StripRichText(state("Slots/SlotTwo/Amount").text));
    }
  }
}

// ---- against the local backend ----

struct RoadFlow {
  // The order matters. The recording grant is provided before anything can be claimed, and SignUp
  // creates the account row that the UPDATE below edits. The road is built last, when the player
  // already has the trophies it counts.
  RoadFlow() {
    grant = std::make_shared<meta::economy::testing::RecordingRewardGrant>();
    core::Service<core::RewardGrantServices>::Provide(f.world.runtime, grant);
    f.SignUp();
    // The stored player and the phone's model both at 650 trophies.
    backend::local::SqliteDb db(f.world.folder + "/backend.sqlite");
    // The backend decides a claim from its own stored player, while the road counts levels from
    // the phone's model. Raising only one of them would make the road offer levels that the
    // backend refuses, or hide ones it would grant.
    db.Exec("UPDATE accounts SET player=json_set(player, '$.trophy', 650, '$.highest_trophy', 650)");
    f.world.user->Trophy = f.world.user->HighestTrophy = 650;
    panel = &platform::ui::Rt(*platform::ui::CreateUiObject("Panel"));
    // The getter captures this and asks for the flow at each call, so a RoadFlow must stay where
    // it was constructed and not be copied or moved.
    road = BuildTrophyRoad(f.world.runtime, [this] { return f.flow.get(); }, *panel, *panel);
    manager = road->gameObject().GetComponent<meta::progression::TrophyRoadManager>();
    manager->InitializeTrophyRewardManager();
  }
  // The first half second gives the claim time to start; waiting at once could find the flow still
  // idle and return too early. The last 0.2 s lets the road react to the reply before a test looks
  // at it.
  void Settle() {
    f.Run(0.5);
    f.Wait([&] { return !f.flow->busy(); });
    f.Run(0.2);
  }
  client::FlowWorld f;
  std::shared_ptr<meta::economy::testing::RecordingRewardGrant> grant;
  platform::ui::RectTransform* panel = nullptr;
  TrophyRoadPanel* road = nullptr;
  meta::progression::TrophyRoadManager* manager = nullptr;
};

// The gold and card copies a recorded grant carries (a reply's "rewards" or
// the reward object itself; each chest's own).
void AddGrant(const nlohmann::json& data, int64_t& gold, std::map<std::string, int64_t>& cards) {
  // A claim's data comes in two shapes, and a missing key counts as zero or an empty list. For
  // example, gold 10 with one chest holding gold 5 adds 15.
  const nlohmann::json& r = data.contains("rewards") ? data["rewards"] : data;
  gold += r.value("gold", 0);
  for (const char* list : {"units", "heroes"})
    for (const auto& c : r.value(list, nlohmann::json::array())) cards[c["id"]] += c["count"].get<int64_t>();
  // Chests are read by the same function, so a chest's content may itself be wrapped in "rewards"
  // or lie bare.
  for (const auto& chest : r.value("chests", nlohmann::json::array())) AddGrant(chest, gold, cards);
}

TEST(TrophyRoadFlowTest, ClaimsGrantTheLevelOnceAndTheNextLoginOwnsWhatTheyShowed) {
  RoadFlow r;
  const int64_t goldBefore = r.f.world.user->Gold;
  std::map<std::string, int64_t> copiesBefore;
  // Taken before any claim, because the final check compares the next login with these counts plus
  // everything granted.
  for (const auto& u : r.f.world.user->Units) copiesBefore[u.id] = u.count;
  // Bound by reference, so the isClaimed checks further down see the marks that the claims set
  // later.
  auto& levels = core::Service<core::ContentServices>::Get(r.f.world.runtime)->TrophyLevels();
  ASSERT_TRUE(levels.count(100) && levels.count(700));
  EXPECT_EQ(r.manager->GetUnclaimedTrophyRoadPrizeAmount(), 6);  // 100 to 600 of the sample road

  // A gold level: the reply's gold is granted, the level and the player's road marked.
  r.manager->Open();
  // Goes through the item's own button, and the blocker must be up right after the press, before
  // any reply, so that a second press cannot send the claim twice.
  r.road->RewardItem(100)->button().Press();
  EXPECT_TRUE(r.road->blockerShown());
  r.Settle();
  EXPECT_FALSE(r.road->blockerShown());
  ASSERT_EQ(r.grant->grants.size(), 1u);
  EXPECT_EQ(r.grant->grants[0].data, (nlohmann::json{{"gold", 120}}));
  EXPECT_EQ(r.grant->grants[0].source, "Trophy Road");
  EXPECT_TRUE(levels.at(100).isClaimed);
  EXPECT_TRUE(r.f.world.user->TrophyRoad.at(100));
  EXPECT_TRUE(r.road->RewardItem(100)->tickOneShown());
  EXPECT_EQ(r.manager->GetUnclaimedTrophyRoadPrizeAmount(), 5);

  // The backend refuses a level the player has not reached: nothing changes.
  r.manager->AttemptToGiveTrophyReward(700);
  r.Settle();
  EXPECT_FALSE(r.road->blockerShown());
  EXPECT_FALSE(levels.at(700).isClaimed);
  EXPECT_EQ(r.grant->grants.size(), 1u);
  // A second claim of a claimed level is refused too.
  r.manager->AttemptToGiveTrophyReward(100);
  r.Settle();
  EXPECT_EQ(r.grant->grants.size(), 1u);

  // A pick sends the chosen card: choice 1 is the second card.
  r.manager->AttemptToGiveTrophyReward(400);
  ASSERT_TRUE(r.road->pickPopupShown());
  // Each choice shows its card's tile with the copies it gives.
  auto* hub = backend::lobby::ResourceManager::Of(r.f.world.runtime);
  const auto* second = hub->UnitCard(hub->GetUnitIndex("unit_plaguedentist"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(r.road->pickTile(1).unitName->text(), second->localized_name);
  EXPECT_EQ(r.road->pickTile(1).gainedAmount->text(), "<size=35>x</size><size=50>5</size>");
  // Rank counts from 0 and the tile shows levels from 1, hence the added one.
  EXPECT_EQ(r.road->pickTile(1).levelText->text(), std::to_string(second->Rank + 1));
  r.road->pickPopup().choiceButton(1).Press();
  r.Settle();
  // The claimed card is revealed; a tap puts it away.
  ASSERT_TRUE(r.road->pickPopupShown());
  EXPECT_TRUE(r.road->pickPopup().revealed());
  EXPECT_EQ(r.road->pickPopup().vfxCard().unitName->text(), second->localized_name);
  r.road->pickPopup().overlayButton().Press();
  EXPECT_FALSE(r.road->pickPopupShown());
  EXPECT_TRUE(levels.at(400).isClaimed);
  EXPECT_TRUE(r.road->RewardItem(400)->tickTwoShown());
  bool sentSecond = false;
  // Looks through the whole log, since other requests such as the sign-up are in it too. The body
  // proves that the choice was sent as a card id, not as an index.
  for (const auto& request : r.f.world.backend->RequestLog())
    sentSecond = sentSecond || request.body.find("\"picked_card_id\":\"unit_plaguedentist\"") != std::string::npos;
  EXPECT_TRUE(sentSecond);

  // A chest level not reached yet shows the chest's contents in its arena.
  r.manager->ShowChestInfoUnclaimable(800);
  ASSERT_TRUE(r.road->chestInfoShown());
  const auto& gold = hub->GetChestById("chest_gold");
  EXPECT_EQ(r.road->chestInfoText(), gold.Name);
  // The level's arena 4 reads the fourth column.
  auto& info = r.road->chestInfoPanel();
  // The fourth column is index 3, held to the last one when the list is shorter: with two columns
  // it reads index 1. The empty check has to come first, because size() - 1 would wrap around on
  // an empty list.
  EXPECT_EQ(info.goldParent().activeSelf(), !gold.GoldReward.empty() && gold.GoldReward[std::min<size_t>(3, gold.GoldReward.size() - 1)] != 0);
  EXPECT_EQ(info.arenaNameText(), "Arena 4");

  // A chest level grants the chest with what it held.
  r.manager->AttemptToGiveTrophyReward(200);
  r.Settle();
  ASSERT_FALSE(r.grant->grants.empty());
  // A chest claim's data wraps its content in "rewards", while the gold level above was granted as
  // a bare object. These are the two shapes AddGrant reads.
  const auto& chest = r.grant->grants.back().data["rewards"]["chests"];
  ASSERT_EQ(chest.size(), 1u);
  EXPECT_EQ(chest[0]["id"], "chest_silver");
  EXPECT_FALSE(chest[0]["units"].empty()) << "a silver chest holds cards";

  // The next login owns exactly what the claims showed.
  int64_t owned = goldBefore;
  std::map<std::string, int64_t> copies = copiesBefore;
  // Adds up all the recorded grants, so a refused claim that still granted something would show up
  // as a difference in the totals.
  for (const auto& g : r.grant->grants) AddGrant(g.data, owned, copies);
  EXPECT_EQ(copies["unit_plaguedentist"], copiesBefore["unit_plaguedentist"] + 5);
  backend::user::UserAPIManager api{*r.f.world.http};
  // Logging in again fills the model from the backend's stored player, so the comparison below
  // tests what was saved and not what the claims left in memory.
  ASSERT_EQ(r.f.world.Await(api.UserLogin(false)), nlohmann::json(true));
  EXPECT_EQ(r.f.world.user->Gold, owned);
  for (const auto& [id, count] : copies) {
    const int i = r.f.world.user->FindUnitIndexInList(id);
    ASSERT_GE(i, 0) << id;
    EXPECT_EQ(r.f.world.user->Units[static_cast<size_t>(i)].count, count) << id;
  }
  // The whole map is compared: the refused 700 must have left no entry, not even a false one.
  EXPECT_EQ(r.f.world.user->TrophyRoad, (std::map<int32_t, bool>{{100, true}, {200, true}, {400, true}}));
}

// Covers each way a slot gets its name: a chest, either side of a pick, a named hero, and a card
// known only by its rarity, which has no record to take a name from.
TEST(TrophyRoadFlowTest, LevelsShowTheirRewardsByNameNotByRecordId) {
  RoadFlow r;
  auto* hub = backend::lobby::ResourceManager::Of(r.f.world.runtime);
  auto unit = [&](const char* id) { return hub->UnitCard(hub->GetUnitIndex(id))->localized_name; };
  auto hero = [&](const char* id) { return hub->HeroCard(hub->GetHeroIndex(id))->localized_name; };
  const struct {
    int32_t trophies;
    int slot;
    std::string name;
  } cases[] = {{200, 0, hub->GetChestById("chest_silver").Name},  // a chest
               {400, 0, unit("unit_ice")},                        // a pick of two units
               {400, 1, unit("unit_plaguedentist")},
               {500, 0, hero("hero_summoner")},                   // a named hero
               {300, 0, "Rare Unit"}};                            // a card of a rarity
  for (const auto& c : cases) {
    ASSERT_NE(r.road->RewardItem(c.trophies), nullptr) << c.trophies;
    EXPECT_EQ(platform::ui::StripRichText(r.road->RewardItem(c.trophies)->slotName(c.slot)), c.name) << c.trophies;
  }
  // The table above compares against the hub's own names, so it would still pass if the hub gave a
  // record id as the name. This fixed text rules that out.
  EXPECT_EQ(hub->GetChestById("chest_silver").Name, "Silver Chest");
  // Without the atlas the slots draw no picture; with it each shows its content id's art.
  const bool art = battle::screen::ArtLoaded(platform::ui::UiSystem::Of(r.f.world.runtime).sprites());
  EXPECT_EQ(r.road->RewardItem(200)->slotPicture(0), art ? battle::screen::ArtSprite("chest_silver") : "");
  EXPECT_EQ(r.road->RewardItem(400)->slotPicture(1), art ? battle::screen::ArtSprite("unit_plaguedentist") : "");
}

TEST(TrophyRoadFlowTest, APlayerAboveTheLastArenaGetsNoNewArenaAtLoginOrArrival) {
  client::FlowWorld f;
  f.SignUp();
  backend::local::SqliteDb db(f.world.folder + "/backend.sqlite");
  // Only the stored player is changed, not the phone's model, so the new count can only arrive
  // through the login that follows.
  db.Exec("UPDATE accounts SET player=json_set(player, '$.trophy', 5600, '$.highest_trophy', 5600)");
  // The next login, a minute on, carries the new trophies.
  f.world.nowMs += 61'000;
  f.NewController();
  f.flow->Start();
  // Also ends when the login options appear, so a failed automatic login does not wait for a menu
  // that never loads; the check of HighestTrophy then fails clearly.
  f.Wait([&] { return f.flow->menuFlow().menuLoads > 0 || f.flow->signInFlow().loginOptionsPanel; });
  ASSERT_EQ(f.world.user->HighestTrophy, 5600);
  // The login itself already stores the bound for a player above the last arena. The arrival check
  // at the end then compares 5600 with INT_MAX and has nothing new to report.
  EXPECT_EQ(f.world.runtime.settings().GetInt("PrevLastReachedTrophyMileStone", 0), INT_MAX);
  auto* panel = &platform::ui::Rt(*platform::ui::CreateUiObject("Panel"));
  auto* road = BuildTrophyRoad(f.world.runtime, [&] { return f.flow.get(); }, *panel, *panel)
                   ->gameObject()
                   .GetComponent<meta::progression::TrophyRoadManager>();
  road->InitializeTrophyRewardManager();
  EXPECT_FALSE(road->StartLastReachedMileStoneProcess().newArenaReached);
}

TEST(TrophyRoadMenuButtonTest, GoldAndGemsShowTheArtsPicturesEvenWhereAMatchDrewDiscsUnderThePileNames) {
  mtd::test::UiWorld world;
  auto& sprites = platform::ui::UiSystem::Of(world.runtime).sprites();
  ASSERT_TRUE(platform::render::LoadAtlasFile(
      sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art"));
  // Registers white discs under the very names the button falls back to without the art, so a
  // lookup that tried those names first would find a sprite and show the disc.
  for (bool gold : {true, false})
    sprites.AddSprite(backend::lobby::ResourceManager::ReturnCurrencyIcon(gold, 0),
                      platform::ui::bake::Circle(8, platform::Color::white()));
  TrophyRoadMenuButton button(*world.root, nullptr);
  core::TrophyLevel level;
  level.trophyRewards.resize(1);
  for (const auto& [type, art] : {std::pair{core::TrophyRewardType::Gold, "gold"}, {core::TrophyRewardType::Gem, "gems"}}) {
    level.trophyRewards[0].TrophyRewardType = type;
    button.ChangeRewardIcon(level, false);
    EXPECT_EQ(button.rewardSprite(false), battle::screen::ArtSprite(sprites, art));
    // If the art lacked the picture, both sides above could be empty and still be equal; this line
    // makes that a failure.
    EXPECT_FALSE(button.rewardSprite(false).empty());
  }
}

// No atlas is loaded here, so gold and gems are expected under their pile names, unlike in the
// test above.
TEST(TrophyRoadMenuButtonTest, TheRewardPictureFollowsItsKindAndAWaitingOnePulses) {
  using core::TrophyRewardType;
  struct Case {
    TrophyRewardType type;
    std::string sprite;  // empty: no picture
  };
  const Case cases[] = {{TrophyRewardType::Gold, backend::lobby::ResourceManager::ReturnCurrencyIcon(true, 0)},
                        {TrophyRewardType::Gem, backend::lobby::ResourceManager::ReturnCurrencyIcon(false, 0)},
                        {TrophyRewardType::Chest, "chest_gold"},
                        {TrophyRewardType::Unit, TrophyRoadMenuButton::kCardIcon},
                        {TrophyRewardType::PickOneOfTwo, TrophyRoadMenuButton::kPickOneOfTwoIcon},
                        {TrophyRewardType::Card, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    mtd::test::UiWorld world;
    TrophyRoadMenuButton button(*world.root, nullptr);
    core::TrophyLevel level;
    level.trophyRewards.resize(1);
    level.trophyRewards[0].TrophyRewardType = c.type;
    // Set for each kind, though only a chest uses it, so a kind that wrongly read the chest id
    // would show the chest's picture.
    level.trophyRewards[0].ChestID = "chest_gold";
    button.ChangeRewardIcon(level, false);
    EXPECT_EQ(button.rewardSprite(false), c.sprite);
    EXPECT_TRUE(button.nextRewardShown());
    EXPECT_FALSE(button.unclaimedShown());
    // The same button is switched from the next reward to a waiting one. The two looks exclude
    // each other, so showing one has to hide the other.
    button.ChangeRewardIcon(level, true);
    EXPECT_EQ(button.rewardSprite(true), c.sprite);
    EXPECT_TRUE(button.unclaimedShown());
    EXPECT_FALSE(button.nextRewardShown());
  }
  // The waiting reward's text grows to 1.07 in 0.5 s and back in 0.5 s, once.
  mtd::test::UiWorld world;
  TrophyRoadMenuButton button(*world.root, nullptr);
  // This level has no rewards at all; the waiting look and its text must appear without reading a
  // first reward.
  core::TrophyLevel level;
  button.ChangeRewardIcon(level, true);
  auto* text = world.driver->Find("Canvas/TrophyRoadButton/UnclaimedReward/Text");
  ASSERT_NE(text, nullptr);
  world.driver->Step(30);
  EXPECT_NEAR(platform::ui::Rt(*text).localScale().x, 1.07f, 0.01f);
  // After 30 + 60 = 90 frames, 1.5 s have passed. A pulse that repeated would be back at its peak
  // of 1.07 then, so reading 1 shows that it ran only once.
  world.driver->Step(60);
  EXPECT_NEAR(platform::ui::Rt(*text).localScale().x, 1, 0.01f);
  button.HideUnclaimedLook();
  EXPECT_FALSE(button.unclaimedShown());
}

}  // namespace
}  // namespace menu::progression

namespace menu::progression {
namespace {

// An arena block whose arena starts a modifier pool shows every modifier of
// the pool, however many, side by side in its area, and each block shows
// its arena's island.
TEST(TrophyRoadFlowTest, AnArenaBlockShowsEveryModifierOfItsPoolAndItsIsland) {
  RoadFlow f;
  const auto& hub = f.f.flow->resources();
  // Remembers the largest pool seen, because the loop would also pass if no arena started a pool
  // or if all pools were small. The check after the loop makes sure that a large one was really
  // tested.
  size_t largest = 0;
  for (int32_t type = 0; type < 11; ++type) {
    SCOPED_TRACE(type);
    auto& road = platform::ui::Rt(*platform::ui::CreateUiObject("Road"));
    // Each block gets trophies of its own, 5000 to 5010, so no two blocks in the loop share a
    // number.
    TrophyArenaUnlock block(road, 5000 + type);
    TrophyReward arena = Arena("Arena");
    arena.ArenaType = type;
    block.InstantiateTrophyArenaUnlock(arena, 5000 + type, type + 1, 100);
    EXPECT_EQ(block.island().sprite(), backend::lobby::ResourceManager::GetArenaIsland(type));
    // The island was checked just before, so arenas without a pool of their own still count for
    // that half of the test.
    if (!hub.DoesPoolStartsWithArena(type)) continue;
    const size_t pool = hub.GetPoolModifiers(type, false).size();
    largest = std::max(largest, pool);
    EXPECT_EQ(block.contents().modifiersShown(), static_cast<int>(pool));
  }
  EXPECT_GT(largest, 4u) << "a pool larger than the old four icons";
}

// The arena blocks of the shipped road list the cards that unlock at their
// trophies in rows by count, and give up the height their contents leave.
TEST(TrophyRoadFlowTest, AnArenaBlockListsItsUnlockingCardsAndGivesUpTheHeightTheyLeave) {
  RoadFlow f;
  // Not const: the second half of the test moves cards to other trophies in these tables.
  auto& tables = f.f.flow->resources().tables();
  // 1200 trophies: the shipped lobby's eight units and one hero unlock there.
  auto& road = platform::ui::Rt(*platform::ui::CreateUiObject("Road"));
  TrophyArenaUnlock block(road, 1200);
  TrophyReward third = Arena("Arena 3");
  third.ArenaType = 2;
  block.InstantiateTrophyArenaUnlock(third, 1200, 3, 600);
  EXPECT_EQ(block.numberText(), "Arena 3");
  const auto& contents = block.contents();
  size_t units = 0;
  for (const auto& u : tables.Units) units += u && u->model.active && u->model.trophyLevel == 1200 ? 1 : 0;
  // Counts the shipped cards first, so a change in the data fails here with a clear cause and not
  // in the row sizes below. Eight units and one hero fill the rows as 4, 4 and 1.
  ASSERT_EQ(units, 8u);
  EXPECT_EQ(contents.RowCards(1).size(), 4u);
  EXPECT_EQ(contents.RowCards(2).size(), 4u);
  ASSERT_EQ(contents.RowCards(3).size(), 1u) << "the hero in the third row";
  // A row lists indexes into the card tables, not ids; the hero's index is looked up among the
  // heroes.
  EXPECT_EQ(tables.Heroes.at(static_cast<size_t>(contents.RowCards(3)[0]))->trophyLevel, 1200);
  // All three rows are in use, so the modifier area is the only height this block can give up, and
  // only when it is hidden.
  const float o = contents.modifierAreaShown() ? 0 : TrophyUnitUnlock::modifierIconHeight;
  EXPECT_FLOAT_EQ(block.height(), TrophyArenaUnlock::kFullHeight - o);

  // Placing by count, on a block of its own at trophies no card has.
  struct Case {
    // Units and heroes are counted together and rows hold up to four: 3 + 1 fit in one row, 5 + 2
    // make 4 and 3, and 10 + 1 make 4, 4 and 3. Six are split evenly as 3 and 3, not 4 and 2. Each
    // unused row gives its height back.
    int units, heroes;
    size_t row1, row2, row3;
    float given;  // beyond the modifier area
  } cases[] = {
      {0, 0, 0, 0, 0, TrophyUnitUnlock::kEmptyHeight},
      {3, 1, 4, 0, 0, 2 * TrophyUnitUnlock::rowHeight},
      {6, 0, 3, 3, 0, TrophyUnitUnlock::rowHeight},
      {7, 0, 4, 3, 0, TrophyUnitUnlock::rowHeight},
      {5, 2, 4, 3, 0, TrophyUnitUnlock::rowHeight},
      {10, 1, 4, 4, 3, 0},
  };
  constexpr int32_t kTrophies = 777;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.units << " units, " << c.heroes << " heroes");
    int u = 0, h = 0;
    for (auto& unit : tables.Units) {
      if (!unit) continue;
      auto& m = unit->model;
      // The tables keep their changes from one case to the next, so cards placed by the previous
      // case are moved away first. Without this, the case with 5 units would still find the 7 from
      // the one before it.
      if (m.trophyLevel == kTrophies) m.trophyLevel = 1;
      if (m.active && u < c.units) m.trophyLevel = kTrophies, ++u;
    }
    for (auto& hero : tables.Heroes) {
      if (!hero) continue;
      if (hero->trophyLevel == kTrophies) hero->trophyLevel = 1;
      if (hero->active && h < c.heroes) hero->trophyLevel = kTrophies, ++h;
    }
    // Guards the setup: with too few active cards in the tables, the row checks would fail for a
    // reason that has nothing to do with the layout.
    ASSERT_EQ(u, c.units);
    ASSERT_EQ(h, c.heroes);
    auto& content = platform::ui::Rt(*platform::ui::CreateUiObject("Road"));
    TrophyArenaUnlock own(content, kTrophies);
    TrophyReward arena = Arena("Test Arena");
    arena.ArenaType = 9;  // no pool starts there
    float heard = 0;
    // Set before the block is filled, because the height is reported during that call; a listener
    // added afterwards would leave heard at 0.
    own.onHeight = [&](float height) { heard = height; };
    own.InstantiateTrophyArenaUnlock(arena, kTrophies, 10, 100);
    EXPECT_FALSE(own.contents().modifierAreaShown());
    EXPECT_EQ(own.contents().RowCards(1).size(), c.row1);
    EXPECT_EQ(own.contents().RowCards(2).size(), c.row2);
    EXPECT_EQ(own.contents().RowCards(3).size(), c.row3);
    // For 3 units and 1 hero this is the full height less the modifier area less two rows, since
    // only the first row is used.
    EXPECT_FLOAT_EQ(own.height(), TrophyArenaUnlock::kFullHeight - TrophyUnitUnlock::modifierIconHeight - c.given);
    EXPECT_FLOAT_EQ(heard, own.height()) << "the road hears the height";
  }
}

}  // namespace
}  // namespace menu::progression
