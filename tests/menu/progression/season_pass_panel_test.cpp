/*
 * Drives the season pass screen, its menu button and its premium buy panel on a headless canvas
 * and reads back what a player would see. Most tests build one reward list per track and give both
 * to a PassWorld, whose Init fills the rows and sets their states; Open then puts the screen up
 * for taps and scrolling. Animations advance as the driver steps frames, so a test looks at a
 * stage by stepping part of its length. The panel answers through claim actions, hooks and log
 * lines, which are captured in locals or in the PassWorld.
 */
#include "menu/progression/season_pass_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/screen/battle_art.h"
#include "battle/screen/tooltip.h"
#include "menu/progression/season_pass_ui_item.h"
#include "menu/progression/season_pass_widgets.h"
#include "platform/base/log.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace meta::progression {

using menu::progression::PremiumSummary;
using menu::progression::SeasonPassHUDButton;
using menu::progression::SeasonPassPanel;
using menu::progression::SeasonPassRemainingText;
using menu::progression::SeasonPassUIItem;
using menu::progression::SummarisePremiumTrack;
namespace {

namespace ui = platform::ui;

// Starts out as CantClaim so that a test has to ask for a claimable reward. The types used below
// are 0 gold, 1 gems, 2 chest, 3 unit cards, 4 hero cards, 10 unit pick, 11 hero pick and 14
// avatar. Chest and avatar ids are filled in by the caller.
PassReward Reward(int32_t tokens, int32_t type, int32_t amount = 1, int32_t rarity = 0, RewardState state = RewardState::CantClaim) {
  PassReward r;
  r.tokenCount = tokens;
  r.rewardType = type;
  r.amount = amount;
  r.card_rarity = rarity;
  r.reward_state = static_cast<int32_t>(state);
  return r;
}

// A road of `n` tiers 100 tokens apart: gold on the free track, gems on the premium one.
std::vector<PassReward> Road(int n, int32_t type = 0, bool premium = false) {
  std::vector<PassReward> out;
  for (int i = 0; i < n; ++i) {
    // Tier 0 costs no tokens, so a road of 5 has its tiers at 0, 100, 200, 300 and 400.
    out.push_back(Reward(100 * i, type, 100));
    out.back().isPremiumReward = premium;
  }
  return out;
}

// The default chest lookup and the log listener both capture this, so a PassWorld has to stay
// where it was constructed.
struct PassWorld {
  mtd::test::UiWorld world;
  SeasonPassPanel* panel = nullptr;
  core::ChestSO chest;
  std::vector<std::string> log;
  int logListener = 0;

  explicit PassWorld(SeasonPassPanel::Hooks hooks = {}) {
    chest.Id = "chest_gold";
    chest.Name = "Gold Chest";
    chest.ChestName = 2;
    // These lists hold one entry per arena and the offer summary reads the last: 2500 gold, 4 rare
    // unit cards and 2 legendary hero cards.
    chest.GoldReward = {10, 20, 2500};
    chest.RareUnitCardRewardCount = {1, 4};
    chest.LegendaryHeroCardRewardCount = {0, 0, 2};
    // A lookup supplied by the test is kept. The default knows one chest and returns null for
    // other ids.
    if (!hooks.chestOf)
      hooks.chestOf = [this](const std::string& id) -> const core::ChestSO* { return id == chest.Id ? &chest : nullptr; };
    // The menu's page with the button first, the screen over it, as the menu
    // stacks them.
    auto* hud = world.Add("Hud", {1080, 1920});
    auto* screen = world.Add("Screen", {1080, 1920});
    panel = world.Add("Pass")->AddComponent<SeasonPassPanel>();
    panel->Build(ui::Rt(*screen), ui::Rt(*hud), std::move(hooks));
    // Added after Build, so lines logged while the panel is being built stay out of the log and
    // tests see what their own calls wrote.
    logListener = platform::log::AddListener([this](platform::log::Level, std::string_view m) { log.emplace_back(m); });
  }
  // The log vector is destroyed before the world, since members go in reverse order. Removing the
  // listener here keeps a line logged during the world's teardown from being appended to a dead
  // vector.
  ~PassWorld() { platform::log::RemoveListener(logListener); }

  // Fills the rows first and applies the reward states second, since the states are shown on rows
  // that the first call brings into use. Tests that claim nothing leave both actions null.
  void Init(const std::vector<PassReward>& free, const std::vector<PassReward>& premium, PassClaimAction claim = nullptr,
            PassClaimAllAction claimAll = nullptr) {
    panel->InitializeButtons(free, premium, std::move(claim), std::move(claimAll));
    panel->SetButtonStates(free, premium);
  }
  // False means the screen is not opened from the shop, so its canvases are drawn. The two frames
  // let layout settle before positions are read or taps sent.
  void Open() {
    panel->OpenPanel(false);
    world.driver->Step(2);
  }
  // Counts 60 frames to a second and adds one, so the time asked for has passed even when the
  // product is cut down: 0.5 s gives 31 frames.
  void Seconds(float s) { world.driver->Step(static_cast<int>(s * 60) + 1); }
  // A missing widget fails the test but yields a default state, so the caller can go on reading
  // fields without touching an empty optional.
  mtd::test::WidgetState State(const std::string& path) const {
    auto s = world.driver->State("Canvas/Screen/SeasonPassPanel/" + path);
    EXPECT_TRUE(s) << path;
    return s.value_or(mtd::test::WidgetState{});
  }
  // Shown by its own flag (the screen around it may be closed).
  bool Shown(const std::string& path) const {
    auto* o = world.driver->Find("Canvas/Screen/SeasonPassPanel/" + path);
    EXPECT_TRUE(o) << path;
    // A missing object has already failed the expectation above and is then reported as hidden,
    // without being dereferenced.
    return o && o->activeSelf();
  }
  // Moves the content directly, without a drag, and keeps its x. Zero is the start of the road and
  // more negative values bring higher tiers into view. The steps let the scroll handling react
  // before the test looks.
  void ScrollTo(float y) {
    auto& content = *panel->scroll().content;
    content.SetAnchoredPosition({content.anchoredPosition().x, y});
    world.driver->Step(2);
  }
};

TEST(SeasonPassPanelTest, BuildingTheRoadTwiceKeepsOneClaimAllListenerAndOneSetOfGrindCards) {
  PassWorld w;
  int claimAlls = 0;
  auto claimAll = [&claimAlls]() -> platform::task::Task<void> {
    ++claimAlls;
    co_return;
  };
  w.Init(Road(5), Road(5, 1, true), nullptr, claimAll);
  // The second build must replace what the first one set up. If listeners added up, the single tap
  // below would run the action twice, and the grind cards would number more than two.
  w.Init(Road(5), Road(5, 1, true), nullptr, claimAll);
  w.Open();
  EXPECT_EQ(w.panel->claimAllListeners(), 1);
  EXPECT_EQ(w.panel->grindCardCount(), 2);
  // Two unclaimed rewards are the least that show the claim-all button, which has to be visible to
  // be tapped.
  w.panel->SetUnclaimedRewards(2, true);
  ASSERT_TRUE(w.world.driver->Tap("Canvas/Screen/SeasonPassPanel/TopPanel/ClaimAllButton"));
  EXPECT_EQ(claimAlls, 1);
}

TEST(SeasonPassPanelTest, ListsOfUnequalLengthOrLongerThanTheRowsAreCutToWhatFitsWithALogLine) {
  struct Case {
    int free, premium, rows;
  };
  const int all = SeasonPassPanel::kRowCount;
  // The rows used are the smallest of the two list lengths and kRowCount: 5 free and 3 premium
  // tiers give 3 rows. The last case overruns the rows by four on both tracks.
  for (const Case c : {Case{5, 3, 3}, Case{3, 5, 3}, Case{all + 4, all + 4, all}}) {
    PassWorld w;
    w.Init(Road(c.free), Road(c.premium, 1, true));
    EXPECT_EQ(w.panel->rowsInUse(), c.rows) << c.free << "/" << c.premium;
    EXPECT_TRUE(w.Shown("Road/Viewport/Content/Row" + std::to_string(c.rows - 1)));
    // When all the rows are in use there is no further row whose hidden state could be checked.
    if (c.rows < all) {
      EXPECT_FALSE(w.Shown("Road/Viewport/Content/Row" + std::to_string(c.rows)));
    }
    ASSERT_FALSE(w.log.empty());
    EXPECT_NE(w.log.back().find("showing " + std::to_string(c.rows)), std::string::npos) << w.log.back();
  }
}

TEST(SeasonPassPanelTest, TokenBarShowsTheLevelsProgressAndAFullBarWhenTheLevelSpansNoTokens) {
  struct Case {
    int32_t min, max, tokens;
    float ratio;
    const char* text;
  };
  // The bar measures tokens within the level: 150 between 100 and 200 is 50 of 100, or 0.5. A
  // level from 300 to 300 has a span of zero, which must give a full bar and not a division by
  // zero.
  for (const Case c : {Case{100, 200, 150, 0.5f, "50/100"}, Case{0, 100, 0, 0, "0/100"}, Case{300, 300, 300, 1, "0/0"}}) {
    PassWorld w;
    w.panel->SetSlider(c.min, c.max, c.tokens);
    EXPECT_FLOAT_EQ(w.panel->tokenSliderWidget().value(), c.ratio) << c.text;
    EXPECT_EQ(w.State("TopPanel/SliderBackground/SliderText").text, c.text);
    // One call updates both bars, so the menu button has to read the same as the screen.
    EXPECT_EQ(w.world.driver->State("Canvas/Hud/SeasonPassHUDButton/Slider/SliderText")->text, c.text);
  }
  PassWorld w;
  // The top level has no next threshold to measure against, so the bar is simply full, its text is
  // "MAX" and the given number becomes the level.
  w.panel->SetSliderMax(30);
  EXPECT_FLOAT_EQ(w.panel->tokenSliderWidget().value(), 1);
  EXPECT_EQ(w.State("TopPanel/SliderBackground/SliderText").text, "MAX");
  EXPECT_EQ(w.State("TopPanel/LevelText").text, "30");
}

TEST(SeasonPassPanelTest, BoostButtonSitsOnRowZeroBelowFiftyTokensOnTheLevelsRowInRangeAndHidesAtTheEnd) {
  // Thresholds 0, 30, 100, 200, ... 800: the second-to-last is 700.
  std::vector<PassReward> free = Road(9);
  // Moves tier 1 from 100 down to 30 while tier 2 stays at 200. So 199 tokens still belong to row
  // 1, and 250 fall between 200 and 300 on row 2.
  free[1].tokenCount = 30;
  struct Case {
    int32_t tokens, row;  // -1: hidden
  };
  // With 40 tokens the threshold of 30 is already passed, yet the button stays on row 0 until 50.
  // At the other end 700 is inclusive: it gives row 7, and 701 hides the button.
  for (const Case c : {Case{0, 0}, Case{40, 0}, Case{49, 0}, Case{50, 1}, Case{199, 1}, Case{250, 2}, Case{699, 6}, Case{700, 7},
                       Case{701, -1}, Case{5000, -1}}) {
    PassWorld w;
    w.Init(free, Road(9, 1, true));
    w.panel->SetBoostBars(free, c.tokens);
    EXPECT_EQ(w.panel->boostRow(), c.row) << c.tokens << " tokens";
  }
}

// The boost marker (the "+1" and its line halves) rides the road on its
// row, in the road's column, over none of the row's parts (its token or pin,
// its reward tiles and their amounts) nor the neighbouring rows; the join
// after a level-up brings its lines back where they rest.
TEST(SeasonPassPanelTest, TheBoostMarkerCoversNothingOfItsRowOrTheNext) {
  // Zero tokens put the marker on row 0, which shows the token pin and has no row before it. 250
  // put it on row 2, which shows its number and has a neighbour on each side.
  for (const int32_t tokens : {0, 250}) {
    SCOPED_TRACE(tokens);
    PassWorld w;
    std::vector<PassReward> free = Road(9);
    w.Init(free, Road(9, 1, true));
    w.Open();
    w.panel->SetBoostBars(free, tokens);
    const int32_t at = w.panel->boostRow();
    ASSERT_GE(at, 0);
    // Searches inactive children too, so a part that is merely hidden is still found and can be
    // told apart from one that does not exist.
    auto find = [](platform::engine::GameObject& root, const std::string& name) -> ui::RectTransform* {
      for (auto* rt : root.GetComponentsInChildren<ui::RectTransform>(true))
        if (rt->gameObject().name == name) return rt;
      return nullptr;
    };
    auto& threshold = w.panel->row(at).GetThreshold();
    // Keeps the order of the names, with missing ones failing the test and being left out. The
    // check below relies on that order when it takes the first entry as the button.
    auto rectsOf = [&](auto&&... names) {
      std::vector<std::pair<std::string, ui::Rect>> out;
      for (const std::string name : {names...}) {
        auto* rt = find(threshold.gameObject(), name);
        EXPECT_NE(rt, nullptr) << name;
        if (rt) out.emplace_back(name, rt->ScreenRect());
      }
      return out;
    };
    // Run twice, at rest and after the join. It steps a frame first so the rectangles belong to
    // the current layout.
    auto check = [&] {
      w.world.driver->Step();
      const auto marker = rectsOf("BoostButton", "RightLine", "LeftLine");
      const auto rowRect = w.panel->row(at).rectTransform().ScreenRect();
      // Stops at row 0 when the marker sits there, because there is no row before it to look at.
      for (int32_t r = std::max(0, at - 1); r <= at + 1; ++r) {
        auto& row = w.panel->row(r).rectTransform().gameObject();
        for (const char* part : {"Token", "Level", "TokenPin", "FreeRewardButton", "PremiumRewardButton"}) {
          auto* rt = find(row, part);
          ASSERT_NE(rt, nullptr) << part;
          // A row shows either its number or the token pin, and a hidden part cannot be covered,
          // so it is skipped.
          if (!rt->gameObject().activeInHierarchy()) continue;
          for (const auto& [name, rect] : marker)
            EXPECT_FALSE(rect.Overlaps(rt->ScreenRect())) << name << " is drawn over row " << r << "'s " << part;
        }
      }
      for (const auto& [name, rect] : marker)
        EXPECT_TRUE(rowRect.Contains(rect.min()) && rowRect.Contains(rect.max())) << name << " leaves its row";
      EXPECT_NEAR(marker[0].second.center().x, rowRect.center().x, 0.5f) << "the button stands on the road";
    };
    check();
    bool joined = false;
    // The join moves the line halves. Repeating the check after its callback proves that they
    // return to where they rest and do not stop over a reward.
    w.panel->boostButton().JoinAnimation([&] { joined = true; });
    w.Seconds(1.5f);
    ASSERT_TRUE(joined);
    check();
  }
}

TEST(SeasonPassPanelTest, RemainingTimeShowsSecondsThenHoursAndMinutesThenDaysAndHours) {
  struct Case {
    int64_t ms;
    const char* text;
  };
  // The boundaries sit one millisecond apart: 59999 is still "59s" and 60000 becomes "0h 01m".
  // Remainders are dropped, so 90061000, which is one day, one hour, one minute and one second,
  // reads "1d 1h". Zero and negative times give no text.
  for (const Case c : {Case{0, ""}, Case{-5, ""}, Case{59999, "59s"}, Case{60000, "0h 01m"}, Case{86399999, "23h 59m"},
                       Case{86400000, "1d 0h"}, Case{90061000, "1d 1h"}})
    EXPECT_EQ(SeasonPassRemainingText(c.ms), c.text) << c.ms;

  PassWorld w;
  // Pins the clock, so the time left is exactly the offset added to the end date below: 5 hours
  // and 7 minutes.
  w.world.runtime.SetEpochClock([] { return int64_t{1'000'000}; });
  w.panel->SetDateText(1'000'000 + 5 * 3600000 + 7 * 60000);
  EXPECT_EQ(w.State("TopPanel/ExpirationDateText").text, "5h 07m");
  EXPECT_EQ(w.world.driver->State("Canvas/Screen/SeasonPassBuyPanel/Body/TimerText")->text, "Season ends in: 5h 07m");
}

TEST(SeasonPassPanelTest, ClaimAllShowsFromTwoUnclaimedHidesAtOneAndKeepsItsLookAtNone) {
  struct Case {
    int32_t unclaimed;
    bool shownBefore, shownAfter, rewardBanner;
  };
  // With none unclaimed the button keeps whichever look it had, so that case is tried from both.
  // One reward hides the button but still raises the banner on the menu button.
  for (const Case c : {Case{0, true, true, false}, Case{0, false, false, false}, Case{1, true, false, true},
                       Case{2, false, true, true}}) {
    PassWorld w;
    w.panel->SetClaimAllButtonActive(c.shownBefore);
    w.panel->SetUnclaimedRewards(c.unclaimed, true);
    // The screen is not opened here, so the claim-all button is judged by its own flag. The menu
    // button stands on the page outside the screen, so its full state can be read.
    EXPECT_EQ(w.Shown("TopPanel/ClaimAllButton"), c.shownAfter) << c.unclaimed;
    EXPECT_EQ(w.world.driver->State("Canvas/Hud/SeasonPassHUDButton/RewardBanner")->active, c.rewardBanner);
  }
  // Before the first tutorial ends, rewards only hide the menu button's bar.
  SeasonPassPanel::Hooks hooks;
  // The hook is asked about the tutorial. Answering no suppresses the banner even with three
  // rewards waiting.
  hooks.isTutorialFinished = [] { return false; };
  PassWorld w(hooks);
  w.panel->SetUnclaimedRewards(3, true);
  EXPECT_FALSE(w.world.driver->State("Canvas/Hud/SeasonPassHUDButton/RewardBanner")->active);
  EXPECT_FALSE(w.world.driver->State("Canvas/Hud/SeasonPassHUDButton/Slider")->active);
}

TEST(SeasonPassPanelTest, OfferSummaryGroupsGoldFromTenThousandAndCountsChestsAtTheirLastArena) {
  struct Case {
    std::vector<PassReward> premium;
    const char* gold;
  };
  // Below ten thousand the digits stay together, and from there a space separates the thousands.
  // The last case adds the chest's 2500 to 10000, so the sum is what gets formatted.
  const std::vector<Case> cases = {{{Reward(0, 0, 9999)}, "9999"}, {{Reward(0, 0, 12500)}, "12 500"},
                                   {{Reward(0, 0, 10000), Reward(100, 2)}, "12 500"}};
  for (const Case& c : cases) {
    PassWorld w;
    std::vector<PassReward> premium = c.premium;
    // The chest lookup goes by id, so a type 2 reward without one would add nothing to the total.
    premium.back().id = premium.back().rewardType == 2 ? "chest_gold" : "";
    // The free road is made as long as the premium list, because unequal lists are cut to the
    // shorter one.
    w.Init(Road(static_cast<int>(premium.size())), premium);
    EXPECT_EQ(w.world.driver->State("Canvas/Screen/SeasonPassBuyPanel/Body/GoldAmountText")->text, c.gold);
  }
  PassWorld w;
  auto chest = Reward(0, 2);
  chest.id = "chest_gold";
  // Kinds index the first dimension of the counts, 0 for units and 1 for heroes, and rarities the
  // second. The 50 gems leave the gold at the chest's 2500, and the hero reward of rarity 9 lies
  // outside the four columns and must not end up in the last one.
  const PremiumSummary s = SummarisePremiumTrack(
      {chest, Reward(0, 10, 5), Reward(0, 11, 5), Reward(0, 3, 7, 1), Reward(0, 4, 2, 9), Reward(0, 1, 50)},
      [&w](const std::string& id) { return id == w.chest.Id ? &w.chest : nullptr; });
  EXPECT_EQ(s.gold, 2500);
  EXPECT_EQ(s.cards[0][1], 4 + 7);  // the chest's last arena, then the unit reward
  EXPECT_EQ(s.cards[0][3], 1);      // a unit pick of any amount is one legendary unit
  EXPECT_EQ(s.cards[1][3], 2);      // the chest's legendary heroes; the hero pick adds none
}

TEST(SeasonPassPanelTest, GoldIconsFromTenThousandBelowFiftyThousandGrowAndMoveAside) {
  struct Case {
    int32_t amount;
    float scale, dx;
  };
  for (const Case c : {Case{9999, 1, 0}, Case{10000, 1.2f, 2}, Case{49999, 1.2f, 2}, Case{50000, 1, 0}}) {
    PassWorld w;
    // Size and position are copied before Init, because filling the row changes both on this same
    // icon. Passing false selects the free side.
    auto& icon = w.panel->row(0).side(false).icon->rectTransform();
    const platform::Vector2 size = icon.sizeDelta(), at = icon.anchoredPosition();
    w.Init({Reward(0, 0, c.amount)}, {Reward(0, 1, 5)});
    EXPECT_NEAR(icon.sizeDelta().x, size.x * c.scale, 0.01f) << c.amount;
    EXPECT_NEAR(icon.anchoredPosition().x, at.x + c.dx, 0.01f);
    // The downward shift of 12.5 applies to every amount in the table, while the growth and the
    // sideways move belong to the 10000 to 49999 range.
    EXPECT_NEAR(icon.anchoredPosition().y, at.y - 12.5f, 0.01f);
    // Unlike the buy panel, a row prints the amount without grouping, so ten thousand reads
    // "10000".
    EXPECT_EQ(w.panel->row(0).side(false).amountText->text(), std::to_string(c.amount));
  }
}

TEST(SeasonPassPanelTest, CurrencyTiersDrawTheGameGoldAndGemsWhereTheArtHasNoPile) {
  PassWorld bare;
  bare.Init({Reward(0, 0, 100)}, {Reward(0, 1, 5)});
  EXPECT_EQ(bare.panel->row(0).side(false).icon->sprite(), "GoldSmall") << "no art loaded: the catalogue's name";
  PassWorld w;
  auto& sprites = platform::ui::UiSystem::Of(w.world.runtime).sprites();
  ASSERT_TRUE(platform::render::LoadAtlasFile(
      sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art"));
  // A match's screen draws discs under the piles' names; the road keeps the art's.
  for (const char* pile : {"GoldSmall", "GoldBarrel", "GemSmall", "GemPouch"})
    sprites.AddSprite(pile, platform::ui::bake::Circle(8, platform::Color::white()));
  // The amounts are far apart, so small and large piles would differ if the piles were used. Both
  // rows must still show the plain "gold" and "gems" pictures.
  w.Init({Reward(0, 0, 100), Reward(100, 0, 20000)}, {Reward(0, 1, 5), Reward(100, 1, 3000)});
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(w.panel->row(row).side(false).icon->sprite(), "gold") << row;
    EXPECT_EQ(w.panel->row(row).side(true).icon->sprite(), "gems") << row;
  }
}

TEST(SeasonPassPanelTest, TappingARewardClaimsItAndPickRewardsOpenThePickOnlyWhenWaiting) {
  struct Claimed {
    int32_t row;
    std::string rarity;
    int32_t tokens;
    bool premium;
  };
  // Declared before the PassWorld, because the hooks and the claim action refer to these locals
  // and the panel must not outlive them.
  std::vector<Claimed> claims;
  std::vector<std::pair<int32_t, bool>> pickOpened, pickClosedWith;
  std::function<void()> closePick;
  SeasonPassPanel::Hooks hooks;
  // Stands in for the card pick popup. It records the call and keeps the ending callback, so the
  // test decides when the popup closes.
  hooks.openCardPick = [&](int32_t row, int32_t, int32_t, PassClaimAction, int32_t, bool premium, bool,
                           std::function<void()> onEnded) {
    pickOpened.emplace_back(row, premium);
    closePick = std::move(onEnded);
  };
  PassWorld w(hooks);
  // Told which row and track a pick belonged to once the popup has ended, separately from the
  // claim action.
  w.panel->SetRewardOnClaim([&](int32_t row, bool premium) { pickClosedWith.emplace_back(row, premium); });
  auto claim = [&claims](int32_t row, std::string rarity, int32_t tokens, bool premium) -> platform::task::Task<void> {
    claims.push_back({row, std::move(rarity), tokens, premium});
    co_return;
  };
  // Row 0 holds a plain reward that can be claimed at once, row 1 a pick that is Waiting and row 2
  // a pick that is still InQueue. The premium pick on row 0 is held back by FreeCantClaim, so two
  // different non-waiting states are covered.
  std::vector<PassReward> free = {Reward(0, 3, 7, 1, RewardState::Waiting), Reward(100, 10, 1, 3, RewardState::Waiting),
                                  Reward(200, 10, 1, 3, RewardState::InQueue)};
  std::vector<PassReward> premium = {Reward(0, 11, 1, 3, RewardState::FreeCantClaim), Reward(100, 1, 5),
                                     Reward(200, 1, 5)};
  w.Init(free, premium, claim);
  w.Open();

  ASSERT_TRUE(w.world.driver->Tap("Canvas/Screen/SeasonPassPanel/Road/Viewport/Content/Row0/FreeRewardButton"));
  // Stops the test when the claim did not arrive, since the lines below index into the list.
  // Rarity 1 reaches the action as the word "Rare".
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(claims[0].row, 0);
  EXPECT_EQ(claims[0].rarity, "Rare");
  EXPECT_FALSE(claims[0].premium);

  // Picks not Waiting: the tooltip only, hidden until then.
  EXPECT_FALSE(w.Shown("RewardInformation/Tooltip"));
  // Pressed directly on the buttons and not through a tap at a screen position. Neither press may
  // claim or open the popup.
  w.panel->row(2).side(false).button->Press();
  w.panel->row(0).side(true).button->Press();
  EXPECT_EQ(claims.size(), 1u);
  EXPECT_TRUE(pickOpened.empty());
  EXPECT_TRUE(w.State("RewardInformation/TooltipNegativeSpace").active);

  // The Waiting pick through the claim pin: the free track's popup, and its closing names the free track.
  w.panel->SetButtonState(1, RewardState::Waiting, false, false);
  // The pin acts for the reward it was last put on, here row 1 of the free track, and must carry
  // that track along to the popup.
  w.panel->claimIndicator().button->Press();
  ASSERT_EQ(pickOpened.size(), 1u);
  EXPECT_EQ(pickOpened[0], std::make_pair(1, false));
  // Calling an empty std::function throws, so the test stops here if the popup was given no ending
  // callback.
  ASSERT_TRUE(closePick);
  closePick();
  ASSERT_EQ(pickClosedWith.size(), 1u);
  EXPECT_EQ(pickClosedWith[0], std::make_pair(1, false));
  // Opening and closing the pick claims nothing by itself. The one claim is still that of the
  // plain reward, because the claim action was handed to the popup and not run.
  EXPECT_EQ(claims.size(), 1u);
}

// With the art loaded every row reward kind draws a picture the atlas holds
// (an unknown name draws a white square): gold, gems, a chest, unit and hero
// cards, an avatar.
TEST(SeasonPassPanelTest, EveryRowRewardKindDrawsAPictureOfTheShippedArt) {
  PassWorld w;
  auto& sprites = platform::ui::UiSystem::Of(w.world.runtime).sprites();
  ASSERT_TRUE(platform::render::LoadAtlasFile(
      sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art"));
  // In order: gold, gems, a chest, unit cards, hero cards and an avatar. The position in this
  // array is also the row the reward lands on.
  const int32_t kinds[] = {0, 1, 2, 3, 4, 14};
  std::vector<PassReward> free, premium;
  for (size_t i = 0; i < std::size(kinds); ++i) {
    PassReward r = Reward(static_cast<int32_t>(i) * 100, kinds[i], 5);
    // A chest and an avatar are told apart by their ids and not by type alone, so these two kinds
    // need one before a picture can be chosen.
    if (kinds[i] == 2) r.id = "chest_gold";
    if (kinds[i] == 14) r.avatar_id = 3;
    free.push_back(r);
    // The premium list only has to match in length, since the shorter list decides how many rows
    // are filled.
    premium.push_back(Reward(static_cast<int32_t>(i) * 100, 1, 5));
  }
  w.Init(free, premium);
  for (size_t i = 0; i < std::size(kinds); ++i) {
    const std::string sprite = w.panel->row(static_cast<int32_t>(i)).side(false).icon->sprite();
    EXPECT_TRUE(sprites.Has(sprite)) << "kind " << kinds[i] << " \"" << sprite << "\"";
  }
}

// Builds the slash-separated path that the driver's Tap expects by walking up the parents and
// putting each name in front, ending at the root.
std::string PathOf(const platform::engine::GameObject& o) {
  std::string path = o.name;
  for (const auto* t = o.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
  return path;
}

// The pass screen's ACTIVATE, tapped through the hit test, opens the premium
// pass panel, whose gold and card counts each stand by a picture of the art.
TEST(SeasonPassPanelTest, ActivateOpensThePremiumPanelWhoseCountsHavePictures) {
  PassWorld w;
  auto& sprites = platform::ui::UiSystem::Of(w.world.runtime).sprites();
  ASSERT_TRUE(platform::render::LoadAtlasFile(
      sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art"));
  // One gold reward, four rare unit cards and two legendary hero cards, so both kinds of card have
  // a count on the panel.
  std::vector<PassReward> premium = {Reward(0, 0, 500), Reward(100, 3, 4, 1), Reward(200, 4, 2, 3)};
  w.Init(Road(3), premium);
  w.Open();
  // Without this, a panel that was already showing would let the test pass even if the tap did
  // nothing.
  ASSERT_FALSE(w.panel->buyPanel().shown());
  ASSERT_TRUE(w.world.driver->Tap(PathOf(w.panel->activateButton().button->gameObject())));
  w.Seconds(0.3f);
  auto& buy = w.panel->buyPanel();
  ASSERT_TRUE(buy.shown()) << "ACTIVATE opened nothing";
  EXPECT_TRUE(sprites.Has(buy.goldIcon->sprite()));
  // Covers all eight pictures, two kinds by four rarities, including those whose count is zero in
  // this road.
  for (int kind = 0; kind < 2; ++kind)
    for (int rarity = 0; rarity < 4; ++rarity) {
      EXPECT_TRUE(sprites.Has(buy.cardIcons[kind][rarity]->sprite())) << kind << "/" << rarity;
      const auto text = buy.cardTexts[kind][rarity]->rectTransform().ScreenRect();
      EXPECT_FALSE(text.Overlaps(buy.cardIcons[kind][rarity]->rectTransform().ScreenRect())) << "the count beside its card";
    }
  // The count comes from the unit reward of 4 at rarity 1. The markup is compared literally,
  // including the space after the equals sign.
  EXPECT_EQ(buy.cardTexts[0][1]->text(), "<size= 36>x</size>4");
}

// The menu button's ticket and the road's first pin draw the art's token
// once the art is loaded, and keep their plain boxes without it.
TEST(SeasonPassPanelTest, TheMenuButtonsTicketIsTheArtsTokenWhereTheArtIsLoaded) {
  // Uses a bare UiWorld because the art has to be loaded before the widgets are built, and
  // PassWorld builds its panel inside its constructor.
  for (const bool art : {false, true}) {
    mtd::test::UiWorld world;
    auto& sprites = platform::ui::UiSystem::Of(world.runtime).sprites();
    if (art) {
      ASSERT_TRUE(platform::render::LoadAtlasFile(
          sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art"));
    }
    auto* hud = world.Add("Hud", {1080, 1920});
    hud->AddComponent<SeasonPassHUDButton>()->Build(ui::Rt(*hud), {0, 0});
    // The first tier's pin on the road draws the same token.
    auto* road = world.Add("Road", {1080, 1920});
    // Index 0 makes this the first tier, the one that shows the token pin in place of a number.
    road->AddComponent<SeasonPassUIItem>()->Build(ui::Rt(*road), 0);
    for (const char* path : {"Canvas/Hud/SeasonPassHUDButton/Ticket", "Canvas/Road/Row0/TokenPin"}) {
      const auto shown = world.driver->State(path);
      ASSERT_TRUE(shown.has_value()) << path;
      EXPECT_EQ(shown->sprite, art ? "tokens" : "") << path;
    }
  }
}

TEST(SeasonPassPanelTest, RewardStatesShowLocksChecksTokensAndPutThePinOnTheWaitingReward) {
  PassWorld w;
  w.Init(Road(4), Road(4, 1, true));
  auto& r1 = w.panel->row(1);
  const std::string row1 = "Road/Viewport/Content/Row1/";
  // Steps one reward through its states on the same row, so each call must also undo the marks of
  // the state before: the lock has to go when the check appears.
  w.panel->SetButtonState(1, RewardState::CantClaim, false, false);
  EXPECT_TRUE(w.Shown(row1 + "FreeRewardButton/LockPin"));
  // The token follows the free reward: silver while it can't be claimed, gold once it has been.
  EXPECT_EQ(r1.tokenImage->sprite(), r1.silverTokenSprite);
  w.panel->SetButtonState(1, RewardState::Claimed, false, false);
  EXPECT_TRUE(w.Shown(row1 + "FreeRewardButton/ClaimedCheck"));
  EXPECT_FALSE(w.Shown(row1 + "FreeRewardButton/LockPin"));
  EXPECT_EQ(r1.tokenImage->sprite(), r1.goldTokenSprite);
  // FreeCantClaim locks the premium reward and leaves the token as it was.
  w.panel->SetButtonState(1, RewardState::FreeCantClaim, true, false);
  EXPECT_TRUE(w.Shown(row1 + "PremiumRewardButton/LockPin"));
  EXPECT_EQ(r1.tokenImage->sprite(), r1.goldTokenSprite);
  // A Waiting reward draws the claim pin to itself. The pin is moved under that side's position
  // reference, and the indicator remembers the row and track so that a press knows what to claim.
  w.panel->SetButtonState(2, RewardState::Waiting, true, false);
  auto& pin = *w.panel->claimIndicator().rectTransform;
  EXPECT_TRUE(pin.gameObject().activeSelf());
  EXPECT_EQ(pin.parentRect(), w.panel->row(2).side(true).positionReference);
  EXPECT_TRUE(w.panel->claimIndicator().isCurrentlyOnPremium);
  EXPECT_EQ(w.panel->claimIndicator().currentRewardIndex, 2);
  w.panel->DisableClaimIndicator();
  EXPECT_FALSE(pin.gameObject().activeSelf());
  // Row 0 shows the token pin, others their number.
  EXPECT_TRUE(w.Shown("Road/Viewport/Content/Row0/TokenPin"));
  EXPECT_FALSE(w.Shown("Road/Viewport/Content/Row0/Level"));
  // The label is the row's index as it stands, so row 3 reads "3".
  EXPECT_EQ(w.State("Road/Viewport/Content/Row3/Level").text, "3");
}

// A reward's lock is a drawn padlock (body and shackle apart, so the shackle
// can swing open) and its claimed check the claimed mark, on both tracks.
TEST(SeasonPassPanelTest, LocksAndChecksAreDrawnMarks) {
  using battle::screen::MenuMark;
  PassWorld w;
  w.Init(Road(2), Road(2, 1, true));
  auto& sprites = platform::ui::UiSystem::Of(w.world.runtime).sprites();
  // The expected names come from the same functions the game's art code offers, asked on this
  // world's own sprites, so the comparison holds whatever the names are. The shackle is a child of
  // the lock body.
  const struct {
    const char* part;
    std::string sprite;
  } parts[] = {{"LockPin", battle::screen::MenuMarkSprite(sprites, MenuMark::LockBody)},
               {"LockPin/LockTop", battle::screen::MenuMarkSprite(sprites, MenuMark::LockShackle)},
               {"ClaimedCheck", battle::screen::ClaimedMark(sprites)}};
  for (const char* side : {"FreeRewardButton/", "PremiumRewardButton/"})
    for (const auto& p : parts) {
      const std::string path = std::string("Road/Viewport/Content/Row1/") + side + p.part;
      EXPECT_EQ(w.State(path).sprite, p.sprite) << path;
    }
  // The tier's token: the drawn coin where the catalogue's token pictures are
  // not loaded, under a name of its own for each look.
  const auto& row = w.panel->row(1);
  EXPECT_TRUE(sprites.Has(row.silverTokenSprite) && sprites.Has(row.goldTokenSprite));
  // Other tests tell the silver and gold looks apart by sprite name, so two equal names would make
  // those checks meaningless.
  EXPECT_NE(row.silverTokenSprite, row.goldTokenSprite);
  // The gold look has a name of its own but shares the texture of the drawn coin.
  EXPECT_EQ(sprites.Find(row.goldTokenSprite)->texture,
            sprites.Find(battle::screen::MenuMarkSprite(sprites, MenuMark::Coin))->texture);
}

TEST(SeasonPassPanelTest, ASnapWithADelayLocksTheRowsAndCloseButtonUntilItEnds) {
  PassWorld w;
  w.Init(Road(20), Road(20, 1, true));
  w.Open();
  // Half a second of scrolling after half a second of delay, one second in all. The lock must
  // cover both parts, which is why it is checked at once and again about 0.7 s in.
  w.panel->SnapToIndex(10, 0.5f, 0.5f, platform::tween::Ease::InCubic, 0, nullptr);
  EXPECT_FALSE(w.panel->rowsClickable());
  EXPECT_FALSE(w.panel->closeButtonWidget().interactable());
  w.Seconds(0.7f);
  EXPECT_FALSE(w.panel->rowsClickable()) << "still scrolling";
  w.Seconds(0.5f);
  EXPECT_TRUE(w.panel->rowsClickable());
  EXPECT_TRUE(w.panel->closeButtonWidget().interactable());
  // Row 10 now sits at the centre point.
  const float rowY = w.panel->row(10).rectTransform().ScreenRect().center().y;
  const float centre = w.world.driver->State("Canvas/Screen/SeasonPassPanel/Road/CenterPoint")->screenRect.center().y;
  // The centre point is where a snap brings its row, and two units of slack allow for rounding in
  // the scroll position.
  EXPECT_NEAR(rowY, centre, 2);

  // Without a delay the rows stay clickable, both right after the call and once the scroll has
  // ended.
  w.panel->SnapToIndex(3, 0.5f, 0, platform::tween::Ease::Linear, 0, nullptr);
  EXPECT_TRUE(w.panel->rowsClickable());
  w.Seconds(0.6f);
  EXPECT_TRUE(w.panel->rowsClickable());
}

TEST(SeasonPassPanelTest, RowsOutsideTheVisibleBandLoseTheirCanvasWhileScrolling) {
  PassWorld w;
  w.Init(Road(30), Road(30, 1, true));
  w.Open();
  // Far enough along for the first rows to leave the view while rows remain on both sides of it.
  w.ScrollTo(-3000);
  int drawn = 0;
  for (int i = 0; i < 30; ++i) {
    const float y = w.panel->row(i).rectTransform().ScreenRect().center().y;
    const auto view = w.world.driver->State("Canvas/Screen/SeasonPassPanel/Road/Viewport")->screenRect;
    // Every row in view keeps its canvas; far ones lose it.
    if (y > view.yMin() && y < view.yMax()) {
      EXPECT_TRUE(w.panel->row(i).IsCanvasActive()) << i;
    }
    // Rows within 400 of an edge may be in either state, so the test demands nothing of them.
    // Beyond that margin the canvas has to be off.
    if (y < view.yMin() - 400 || y > view.yMax() + 400) {
      EXPECT_FALSE(w.panel->row(i).IsCanvasActive()) << i;
    }
    drawn += w.panel->row(i).IsCanvasActive();
  }
  // Caps the total as well, so a band that grew too generous is noticed: fewer than 12 of the 30
  // rows may be drawn.
  EXPECT_LT(drawn, 12);
  // Scrolling back must switch a canvas on again and not merely leave it off.
  w.ScrollTo(0);
  EXPECT_TRUE(w.panel->row(0).IsCanvasActive());
}

// With the art loaded the next-reward banner draws pictures the atlas holds.
TEST(SeasonPassPanelTest, TheNextRewardBannerDrawsPicturesOfTheShippedArt) {
  PassWorld w;
  auto& sprites = platform::ui::UiSystem::Of(w.world.runtime).sprites();
  ASSERT_TRUE(platform::render::LoadAtlasFile(
      sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art"));
  std::vector<PassReward> premium = Road(24, 1, true);
  // Three different kinds stand ahead: gems on row 8 from the road itself, gold on row 12 and an
  // avatar on row 16.
  premium[12] = Reward(1200, 0, 500);
  premium[16] = Reward(1600, 14);
  premium[16].avatar_id = 2;
  w.Init(Road(24), premium);
  w.panel->SetHighlightList({8, 12, 16});
  // The list names the rows to highlight and this map gives their rewards. Both must hold the same
  // rows for the banner to find what it draws.
  w.panel->SetHighlightRewards({{8, premium[8]}, {12, premium[12]}, {16, premium[16]}});
  w.Open();
  // Each offset brings the next highlighted row up as the one ahead, so all three rewards are
  // drawn in turn.
  for (const float y : {0.0f, -900.0f, -1800.0f}) {
    w.ScrollTo(y);
    ASSERT_NE(w.panel->currentIndicator(), nullptr) << y;
    const std::string sprite = w.panel->currentIndicator()->rewardImage->sprite();
    EXPECT_TRUE(sprites.Has(sprite)) << y << " \"" << sprite << "\"";
  }
}

// Nothing drawn over another: the top bar's parts stand inside the bar and
// clear of the road below it, and at the road's start the next-reward
// banner covers none of the rows.
TEST(SeasonPassPanelTest, TheTopBarsPartsStayInTheBarAndTheBannerCoversNoRowAtTheStart) {
  PassWorld w;
  std::vector<PassReward> premium = Road(24, 1, true);
  w.Init(Road(24), premium);
  w.panel->SetHighlightList({8, 12});
  w.panel->SetHighlightRewards({{8, premium[8]}, {12, premium[12]}});
  w.Open();
  // A missing part fails the test and gives an empty rectangle, so the remaining parts are still
  // checked.
  auto rect = [&](const std::string& path) {
    auto* o = w.world.driver->Find("Canvas/Screen/SeasonPassPanel/" + path);
    EXPECT_NE(o, nullptr) << path;
    return o ? ui::Rt(*o).ScreenRect() : platform::ui::Rect{};
  };
  const auto bar = rect("TopPanel"), road = rect("Road");
  // A bar without height would make the checks below say nothing about the layout, so the test
  // stops first.
  ASSERT_GT(bar.height, 0);
  for (const char* part : {"TopPanel/InnerBanner", "TopPanel/NameText", "TopPanel/ExpirationDateText",
                           "TopPanel/SliderBackground", "TopPanel/LevelText", "TopPanel/CloseButton",
                           "TopPanel/HeaderItemBuyButton", "TopPanel/ClaimAllButton", "TopPanel/EmojiShopImage"}) {
    const auto r = rect(part);
    EXPECT_TRUE(bar.Contains(r.min()) && bar.Contains(r.max())) << part << " leaves the top bar";
    EXPECT_FALSE(r.Overlaps(road)) << part << " is drawn over the road";
  }
  w.ScrollTo(0);
  // Gives the banner time to finish sliding in, so that its resting place is measured and not a
  // point on the way.
  w.Seconds(0.5f);
  ASSERT_NE(w.panel->currentIndicator(), nullptr);
  const auto banner = w.panel->currentIndicator()->MyRectTransform().ScreenRect();
  // Guards the loop below. A banner standing off the screen would clear every row without proving
  // anything.
  ASSERT_TRUE(banner.Overlaps(road)) << "the banner is shown over the road";
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(banner.Overlaps(w.panel->row(i).rectTransform().ScreenRect())) << "row " << i;
}

TEST(SeasonPassPanelTest, TheBannerPoolCyclesInOrderWrapsAndLeavesNoneOnceNoHighlightIsAhead) {
  PassWorld w;
  std::vector<PassReward> premium = Road(24, 1, true);
  premium[12] = Reward(1200, 0, 500);
  premium[16] = Reward(1600, 10, 1, 3);
  // A type the banner has no name for. It must still take its turn, with an empty name in the last
  // step below.
  premium[20] = Reward(2000, 99);
  w.Init(Road(24), premium);
  w.panel->SetHighlightList({8, 12, 16, 20});
  w.panel->SetHighlightRewards({{8, premium[8]}, {12, premium[12]}, {16, premium[16]}, {20, premium[20]}});
  w.Open();
  struct Step {
    float y;
    int32_t highlighted;
    const char* banner;
    const char* name;
  };
  // Three banners serve four highlights, so the fourth goes back to NextRewardIndicator0, which
  // has to drop the "Gem" it showed in the first step.
  const Step steps[] = {{0, 8, "NextRewardIndicator0", "Gem"},
                        {-900, 12, "NextRewardIndicator1", "Gold"},
                        {-1800, 16, "NextRewardIndicator2", "Pick A Unit"},
                        {-2700, 20, "NextRewardIndicator0", ""}};
  for (const Step& s : steps) {
    w.ScrollTo(s.y);
    ASSERT_NE(w.panel->currentIndicator(), nullptr) << s.y;
    EXPECT_EQ(w.panel->currentHighlightedRewardIndex, s.highlighted) << s.y;
    EXPECT_EQ(w.panel->currentIndicator()->MyRectTransform().gameObject().name, s.banner) << s.y;
    EXPECT_EQ(w.panel->currentIndicator()->rewardText->text(), s.name) << s.y;
    EXPECT_EQ(w.panel->currentIndicator()->rewardAtText->text(),
              "Reward Tier " + std::to_string(s.highlighted) + ": ");
  }
  w.Seconds(0.3f);
  // Kept in a local because the panel forgets its current banner as soon as nothing is ahead,
  // while the object itself is still sliding out.
  auto* last = w.panel->currentIndicator();
  // Past row 20, the last highlight, so there is no reward left to announce.
  w.ScrollTo(-4000);
  EXPECT_EQ(w.panel->currentIndicator(), nullptr);
  w.Seconds(0.3f);
  EXPECT_FALSE(last->MyRectTransform().gameObject().activeSelf()) << "hidden once slid out";
}

TEST(SeasonPassPanelTest, LevelUpCelebrationRunsFromTheSplitUntilTheAnimationEndsThenJoinsOnTheNextRow) {
  PassWorld w;
  w.Init(Road(10), Road(10, 1, true));
  w.Open();
  int closed = 0;
  // Celebrates leaving row 3. The marker stays there during the split, and the callback is due
  // after the join on row 4, not when the animation ends.
  w.panel->AnimateNextLevelBar(3, nullptr, [&closed] { ++closed; });
  EXPECT_EQ(w.panel->boostRow(), 3);
  w.Seconds(1.3f);  // the split: 0.2 s of scale, 1 s of lines
  EXPECT_TRUE(w.panel->tierAnimation().playing());
  EXPECT_TRUE(w.State("ParticleCanvas/TapToContinue").active);
  EXPECT_TRUE(w.State("AnimationBlocker").active);
  w.Seconds(1.7f);  // the animation's length: its completion runs the ending
  EXPECT_FALSE(w.State("ParticleCanvas/TapToContinue").active);
  EXPECT_EQ(w.panel->boostRow(), 4);
  EXPECT_EQ(w.panel->row(4).tokenImage->sprite(), w.panel->row(4).goldTokenSprite);
  // The ending has already moved the marker and turned the token gold, but the join is still
  // running, so the callback must not have come yet.
  EXPECT_EQ(closed, 0);
  w.Seconds(1.5f);  // the join
  EXPECT_EQ(closed, 1);

  // A tap ends the next one at once, and only once.
  w.panel->AnimateNextLevelBar(4, nullptr, [&closed] { ++closed; });
  w.Seconds(1.3f);
  ASSERT_TRUE(w.world.driver->Tap("Canvas/Screen/SeasonPassPanel/ParticleCanvas/TapToContinue"));
  // Long enough for the join and for the rest of the animation the tap cut short. If its own
  // completion still ran the ending, the marker would move on past row 5 or the count would exceed
  // 2.
  w.Seconds(3);
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(w.panel->boostRow(), 5);
}

TEST(SeasonPassPanelTest, OpeningFromTheShopLeavesTheCanvasesOffAndBuyingWhileClosedOnlyChangesTheButtons) {
  PassWorld w;
  w.Init(Road(5), Road(5, 1, true));
  // Switched off first, so the loop below can tell that opening from the shop did not turn them on
  // again.
  w.panel->SetCanvasesActive(false);
  w.panel->OpenPanel(true);
  // The panel counts as open although nothing of it is drawn, so closing it has real work to do.
  EXPECT_TRUE(w.panel->panelOpen);
  for (auto* c : w.panel->canvases) EXPECT_FALSE(c->enabled());
  w.panel->ClosePanel();
  EXPECT_FALSE(w.panel->panelOpen);
  EXPECT_FALSE(w.State("").active);

  // Called on a closed panel, so the celebration has no place to play and its canvas stays hidden.
  // The purchase must still show: the activate button changes to its premium look and the buy
  // button can't be pressed again.
  w.panel->PlayPremiumBoughtSkeletonAnimation();
  EXPECT_FALSE(w.Shown("ParticleCanvas"));
  EXPECT_TRUE(w.Shown("BottomPanel/ActivateButton/PremiumState"));
  EXPECT_FALSE(w.Shown("BottomPanel/ActivateButton/FreeState"));
  EXPECT_FALSE(w.world.driver->State("Canvas/Screen/SeasonPassBuyPanel/Body/BuyButton")->interactable);
}

}  // namespace
}  // namespace meta::progression
