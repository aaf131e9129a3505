// The grant's popups on the stepped clock, tapped as a player taps: the
// loose-reward reveal, its summary rows and claim-all grid, the gold and gem
// tile, the chest opening with its counter, grid, show-all and blocks, and
// a whole grant through the reward manager ending once.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/lobby/lobby_tables.h"
#include "backend/lobby/resource_manager.h"
#include "backend/lobby/section_writers.h"
#include "battle/screen/battle_art.h"
#include "core/services/menu_actions.h"
#include "core/user.h"
#include "menu/economy/card_reward_ui.h"
#include "menu/economy/chest_reward_popup.h"
#include "menu/economy/reward_claim_popup.h"
#include "menu/economy/reward_popups.h"
#include "meta/economy/card_manager.h"
#include "meta/economy/reward_manager.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace menu::economy {

using menu::economy::BuildRewardPopups;
using menu::economy::ChestRewardClaimPopup;
using menu::economy::LegendaryCardEffect;
using menu::economy::RewardClaimPopup;
using menu::economy::SummaryRowSizes;
namespace {

namespace ui = platform::ui;
using core::Rarity;
using Rows = std::vector<std::vector<std::string>>;

// A unit card with enough filled in to be shown. The rarity matters to the chest popup, where a
// legendary card holds the taps for longer.
core::UnitCardSO Unit(const std::string& name, Rarity rarity = Rarity::Rare) {
  core::UnitCardSO card;
  card.localized_name = name;
  card.CardRarity = rarity;
  card.Rank = 1;
  card.Pieces = 3;
  return card;
}

core::HeroCardSO Hero(const std::string& name, Rarity rarity = Rarity::Epic) {
  core::HeroCardSO card;
  card.localized_name = name;
  card.CardRarity = rarity;
  card.Rank = 1;
  return card;
}

// The two popups on one canvas, without a reward manager behind them. The NextPopup counters take
// the place of the chain, so a test can see how often a popup closed, and the clips of both land
// in one list.
struct PopupWorld {
  PopupWorld() {
    user = w.runtime.CreateGameObject("User")->AddComponent<core::User>();
    reward = RewardClaimPopup::Create(*w.root);
    chest = ChestRewardClaimPopup::Create(*w.root);
    // The clip name arrives as a view and is stored as a string of its own. The callback keeps
    // this object's address, so the world has to stay where it was built.
    reward->sound = chest->sound = [this](std::string_view clip, float) { sounds.emplace_back(clip); };
    reward->NextPopup = [this] { ++rewardClosed; };
    chest->NextPopup = [this] { ++chestClosed; };
    // A step of no length lets the new objects go through a frame without moving any animation on.
    w.runtime.Step(0);
  }
  // Steps whole frames of 1/60 s. The small margin keeps rounding in the sum from adding a frame:
  // 0.3 s is 18 steps.
  void Run(double seconds) {
    for (double t = 0; t + 1e-6 < seconds; t += 1.0 / 60) w.driver->Step();
  }
  // A tap on the popup's backdrop, then time for the pop-in to settle.
  void TapReward() {
    // The result of the tap is not checked, so this can also be used when the popup is expected to
    // ignore it.
    w.driver->Tap("Canvas/RewardClaimPopup/Overlay");
    Run(0.3);
  }
  void TapChest() {
    // The chest's wait is twice as long as the reveal's, since a reward has to fly out before the
    // next tap counts.
    w.driver->Tap("Canvas/ChestRewardClaimPopup/Overlay");
    Run(0.6);
  }
  // The chest drops and lands.
  void Land() { Run(0.8); }

  // Members are built in the order they stand: the world comes first because the hub and the card
  // manager need its runtime, and it goes last.
  mtd::test::UiWorld w;
  core::User* user = nullptr;
  backend::lobby::LobbyTables tables;
  backend::lobby::ResourceManager hub{w.runtime, tables};
  // Takes the address of User::Instance, not a user: the user is only created later, in the
  // constructor's body.
  meta::economy::CardManager cards{w.runtime, &core::User::Instance};
  RewardClaimPopup* reward = nullptr;
  ChestRewardClaimPopup* chest = nullptr;
  std::vector<std::string> sounds;
  int rewardClosed = 0, chestClosed = 0;
};

// ---- reward claim popup ----

TEST(RewardClaimPopupTest, RevealScriptsShowEachItemThenTheSummaryOrClose) {
  // One grant and the whole path through it. Between two entries of the script lies exactly one
  // tap.
  struct Case {
    const char* name;
    int32_t gold;
    std::vector<std::string> emojis;
    std::vector<core::UnitCardSO> units;
    bool shop;
    // What each step shows: a showcase name, "card", "summary", or "closed".
    std::vector<std::string> script;
  };
  // Gold alone closes without a summary, whereas a grant of nothing still opens an empty one. Two
  // emojis are revealed one after the other, and the shop reveal follows the same steps as the
  // normal one.
  const std::vector<Case> cases = {
      {"gold only: no summary", 500, {}, {}, false, {"Gold", "closed"}},
      {"gold and a unit", 500, {}, {Unit("Archer")}, false, {"Gold", "card", "summary", "closed"}},
      {"nothing shown: an empty summary", 0, {}, {}, false, {"summary", "closed"}},
      {"two emojis", 0, {"emoji_smile", "emoji_sad"}, {}, false, {"Emoji", "Emoji", "summary", "closed"}},
      {"shop reveal", 500, {}, {Unit("Archer")}, true, {"Gold", "card", "summary", "closed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world for each case, so the close counter and the list of clips start empty.
    PopupWorld f;
    // Amounts and emojis go in before Initialize, which starts the reveal from what has been set.
    f.reward->SetGoldAmount(c.gold);
    for (const auto& e : c.emojis) f.reward->SetEmojiSheet(e);
    // One count for each unit card, in the same order as the cards.
    std::vector<int32_t> counts(c.units.size(), 2);
    // Of the three flags, the first asks for the shop reveal and the second for the claim-all
    // grid. The third is false in all calls here.
    f.reward->Initialize(c.units, {}, counts, {}, c.shop, false, false);
    f.Run(0.3);
    for (size_t step = 0; step < c.script.size(); ++step) {
      SCOPED_TRACE(step);
      const std::string& want = c.script[step];
      if (want == "closed") {
        EXPECT_FALSE(f.reward->open());
        EXPECT_EQ(f.rewardClosed, 1);
      } else {
        EXPECT_TRUE(f.reward->open());
        EXPECT_EQ(f.reward->largeCardShown(), want == "card");
        EXPECT_EQ(f.reward->summaryShown(), want == "summary");
        // The showcase name is empty while a large card or the summary is up, so the three views
        // exclude each other.
        EXPECT_EQ(f.reward->shownShowcase(), want == "card" || want == "summary" ? "" : want);
        f.TapReward();
      }
    }
    // The shop reveal plays no clip at all. Otherwise, when there is gold, its clip must be the
    // first.
    if (c.shop) {
      EXPECT_TRUE(f.sounds.empty());
    } else if (c.gold > 0) {
      ASSERT_FALSE(f.sounds.empty());
      EXPECT_EQ(f.sounds.front(), "collect_card_gold_short");
    }
  }
}

TEST(RewardClaimPopupTest, TheSummaryShowsTheLastEmojiAndGoldPlusUnitStandInOneRow) {
  PopupWorld f;
  f.reward->SetGoldAmount(500);
  f.reward->SetEmojiSheet("emoji_smile");
  f.reward->SetEmojiSheet("emoji_sad");
  f.reward->Initialize({Unit("Archer")}, {}, {2}, {}, false, false, false);
  f.Run(0.3);
  // Gold is already on show, so the list starts with what the first tap brings. The empty name
  // stands for the large card.
  for (const char* next : {"Emoji", "Emoji", ""}) {
    f.TapReward();
    EXPECT_EQ(f.reward->shownShowcase(), next);
  }
  EXPECT_TRUE(f.reward->largeCardShown());
  f.TapReward();
  EXPECT_TRUE(f.reward->summaryShown());
  // Both emojis share one extras tile, so the row has three entries. The tiles stand before the
  // card.
  EXPECT_EQ(f.reward->rows(), (Rows{{"GoldTile", "ExtrasTile", "Card0"}}));
  // The path depends on the object names, including the row in which the tile was placed.
  auto* emoji = f.w.driver->Find("Canvas/RewardClaimPopup/Summary/FirstRow/ExtrasTile/Emoji/Image");
  ASSERT_NE(emoji, nullptr);
  EXPECT_EQ(emoji->GetComponent<ui::Image>()->sprite(), "emoji_sad");
}

TEST(RewardClaimPopupTest, ALargeCardCannotBeSkippedWhileItGrowsButAShowcaseItemCan) {
  PopupWorld f;
  f.reward->SetGoldAmount(100);
  f.reward->SetGemAmount(20);
  // No time is run after this, so the gold is still growing when the first tap comes.
  f.reward->Initialize({Unit("Archer")}, {}, {2}, {}, false, false, false);
  // Gold is still growing: the tap goes through to the gems.
  EXPECT_TRUE(f.reward->overlayTappable());
  f.w.driver->Tap("Canvas/RewardClaimPopup/Overlay");
  EXPECT_EQ(f.reward->shownShowcase(), "Gem");
  f.Run(0.3);
  f.w.driver->Tap("Canvas/RewardClaimPopup/Overlay");
  ASSERT_TRUE(f.reward->largeCardShown());
  // The card has only just appeared. The tap below must be lost, or the summary would replace the
  // card.
  EXPECT_FALSE(f.reward->overlayTappable());
  f.w.driver->Tap("Canvas/RewardClaimPopup/Overlay");
  EXPECT_TRUE(f.reward->largeCardShown());
  // Once the card has grown, the backdrop takes taps again, and the next one opens the summary.
  f.Run(0.3);
  EXPECT_TRUE(f.reward->overlayTappable());
  f.TapReward();
  EXPECT_TRUE(f.reward->summaryShown());
}

// Checks the row rule on its own and then on the screen, so the popup cannot drift from the
// function.
TEST(RewardClaimPopupTest, SummaryRowsByEntryCount) {
  struct Case {
    int32_t n;
    std::array<int32_t, 3> rows;
  };
  // Up to 4 entries stand in one row, and 5 and 6 are split as 3 + 2 and 3 + 3. From 7 on, rows of
  // four are filled first, so 9 gives 4, 4, 1. Three rows hold 12, and with 13 everything goes
  // into the first row.
  for (const auto& c : std::vector<Case>{{4, {4, 0, 0}},
                                         {5, {3, 2, 0}},
                                         {6, {3, 3, 0}},
                                         {7, {4, 3, 0}},
                                         {8, {4, 4, 0}},
                                         {9, {4, 4, 1}},
                                         {12, {4, 4, 4}},
                                         {13, {13, 0, 0}}}) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(SummaryRowSizes(c.n), c.rows);
    // The same on screen: gold and n - 1 unit cards.
    PopupWorld f;
    f.reward->SetGoldAmount(100);
    std::vector<core::UnitCardSO> units;
    for (int32_t i = 1; i < c.n; ++i) units.push_back(Unit("U" + std::to_string(i)));
    f.reward->Initialize(units, {}, std::vector<int32_t>(units.size(), 1), {}, false, false, false);
    f.Run(0.3);
    // One tap per entry. With 4 entries the gold is up from the start, three taps lead through the
    // cards and the fourth opens the summary.
    for (int32_t i = 0; i < c.n; ++i) f.TapReward();
    ASSERT_TRUE(f.reward->summaryShown());
    std::vector<int32_t> shown;
    for (const auto& row : f.reward->rows()) shown.push_back(static_cast<int32_t>(row.size()));
    std::vector<int32_t> want;
    // The popup reports no empty rows, so the zeros are dropped before comparing.
    for (int32_t r : c.rows)
      if (r > 0) want.push_back(r);
    EXPECT_EQ(shown, want);
    f.TapReward();
    EXPECT_FALSE(f.reward->open());
  }
}

TEST(RewardClaimPopupTest, ClaimAllFillsRowsOfFourAndOnlyContinueCloses) {
  PopupWorld f;
  f.reward->SetGoldAmount(100);
  f.reward->SetGemAmount(10);
  f.reward->SetCanonballAmount(3);
  std::vector<core::UnitCardSO> units;
  for (int i = 0; i < 6; ++i) units.push_back(Unit("U" + std::to_string(i)));
  // The claim-all flag skips the reveal and deals everything into the grid. The wait below gives
  // the cards time to appear.
  f.reward->Initialize(units, {Hero("H")}, std::vector<int32_t>(6, 1), {1}, false, true, false);
  f.Run(1.5);
  // Units fill rows of four, heroes begin a row of their own and the gold and gem tiles come last.
  // Card numbers run on from units to heroes, so the hero is Card6.
  EXPECT_EQ(f.reward->rows(), (Rows{{"Card0", "Card1", "Card2", "Card3"},
                                    {"Card4", "Card5"},
                                    {"Card6"},
                                    {"GoldTile", "GemTile"}}));
  f.TapReward();
  EXPECT_TRUE(f.reward->open());
  // The backdrop tap above changed nothing. The button is found by its path, and the assertion
  // stops the test if the tap does not land.
  ASSERT_TRUE(f.w.driver->Tap("Canvas/RewardClaimPopup/ContinueButton"));
  EXPECT_FALSE(f.reward->open());
  EXPECT_EQ(f.rewardClosed, 1);
  // Closing resets it: the next grant reveals again.
  f.reward->SetGemAmount(5);
  f.reward->Initialize({}, {}, {}, {}, false, false, false);
  // Gold left over from the claimed grant would be shown first and raise the count to 3 or so. The
  // gems stand alone, so the amounts were cleared on closing.
  EXPECT_EQ(f.reward->shownShowcase(), "Gem");
  EXPECT_EQ(f.reward->totalCount(), 1);
}

TEST(RewardClaimPopupTest, MoreCardsThanASceneWouldHoldGrowTheTiles) {
  PopupWorld f;
  std::vector<core::UnitCardSO> units;
  for (int i = 0; i < 20; ++i) units.push_back(Unit("U" + std::to_string(i)));
  f.reward->Initialize(units, {}, std::vector<int32_t>(20, 1), {}, false, true, false);
  // Twenty cards are given more time than the seven above.
  f.Run(3);
  const auto rows = f.reward->rows();
  // Twenty cards in rows of four make five rows, and the last name shows that no card was dropped.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows.back().back(), "Card19");
}

TEST(ResourceCardTest, FontSizeByDigitsAndThePileByAmount) {
  PopupWorld f;
  // The gold tile is used for both currencies here, since the flag passed with the amount decides
  // the name and the pile.
  auto& card = f.reward->goldTile();
  struct Case {
    int64_t amount;
    bool gold;
    const char* size;
    const char* icon;
  };
  // Six digits get size 40, five get 45 and the other lengths here 50, even seven. The piles
  // change at exact amounts: 100 gold is still the small one and 101 the pouch, while 500 gems
  // already leave the small one.
  for (const auto& c : std::vector<Case>{{123456, true, "40", "GoldMountain"},
                                         {12345, true, "45", "GoldBarrel"},
                                         {1234567, true, "50", "GoldMountain"},
                                         {100, true, "50", "GoldSmall"},
                                         {101, true, "50", "GoldPouch"},
                                         {9999, true, "50", "GoldBucket"},
                                         {99999, true, "45", "GoldVagon"},
                                         {499, false, "50", "GemSmall"},
                                         {500, false, "50", "GemPouch"},
                                         {14000, false, "45", "GemMountain"}}) {
    SCOPED_TRACE(c.amount);
    card.SetAmountText(c.amount, c.gold);
    EXPECT_EQ(card.resourceAmount->text(),
              "<size=35></size><size=" + std::string(c.size) + ">" + std::to_string(c.amount) + "</size>");
    EXPECT_EQ(card.currencyIcon->sprite(), c.icon);
    EXPECT_EQ(card.resourceName->text(), c.gold ? "Gold" : "Gem");
  }
  // With the game's art loaded the tile draws its gold or gems at any amount
  // (the piles are the battle's plain discs).
  ASSERT_TRUE(platform::render::LoadAtlasFile(platform::ui::UiSystem::Of(f.w.runtime).sprites(),
                                              test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue),
                                              "art")
                  .ok());
  // Comes after the table above, because loading the art changes which sprite the tile picks for
  // the same amounts.
  for (const auto& [amount, gold, art] : {std::tuple{100, true, "gold"}, {123456, true, "gold"}, {500, false, "gems"}}) {
    card.SetAmountText(amount, gold);
    EXPECT_EQ(card.currencyIcon->sprite(), art) << amount;
  }
  bool done = false;
  // Counts the total from 1000 up to 1250 and then calls back. The checks catch three moments:
  // before the count, in the middle of it and after its end.
  card.AnimatePanel(1000, 250, [&] { done = true; });
  f.Run(0.1);
  EXPECT_EQ(card.totalAmountText->text(), "");
  f.Run(0.15);
  // An empty text would make stoi throw, so this also requires the count to have begun by 0.25 s.
  const int counted = std::stoi(card.totalAmountText->text());
  EXPECT_GE(counted, 1000);
  EXPECT_LT(counted, 1250);
  f.Run(0.4);
  EXPECT_TRUE(done);
  EXPECT_EQ(card.totalAmountText->text(), "1250");
}

// ---- chest reward popup ----

TEST(ChestRewardClaimPopupTest, OnlyGoldFliesOutOnceThenCloses) {
  PopupWorld f;
  f.chest->SetGoldAmount(500);
  f.chest->InitializeChestRewardPopup({}, {}, {}, {}, false);
  // The counter holds the rewards still in the chest. The gold is one reward, whatever its amount.
  EXPECT_EQ(f.chest->counterText(), "1");
  f.Land();
  f.TapChest();
  EXPECT_TRUE(f.chest->counterShown());
  EXPECT_EQ(f.chest->counterText(), "0");
  // A lone gold reward needs no overview: the counter stays on show at 0, and the next tap closes
  // the popup without a grid.
  EXPECT_FALSE(f.chest->gridShown());
  f.TapChest();
  EXPECT_FALSE(f.chest->open());
  EXPECT_EQ(f.chestClosed, 1);
}

TEST(ChestRewardClaimPopupTest, GoldTwoUnitsAndAHeroCountDownThenGridThenClose) {
  PopupWorld f;
  f.chest->SetGoldAmount(120);
  // Gold, two units and a hero make four rewards, so six taps are needed: four to empty the chest,
  // one for the grid and one to close.
  f.chest->InitializeChestRewardPopup({Unit("Archer"), Unit("Mage")}, {Hero("Knight")}, {3, 2}, {1}, false);
  EXPECT_FALSE(f.chest->chestTappable());
  // No tap counts before the chest has landed.
  f.w.driver->Tap("Canvas/ChestRewardClaimPopup/Overlay");
  // Both places that take taps are tried while the chest is still falling, and the reward index
  // must not move.
  f.w.driver->Tap("Canvas/ChestRewardClaimPopup/Chest/HitArea");
  EXPECT_EQ(f.chest->rewardIndex(), 0);
  f.Land();
  EXPECT_TRUE(f.chest->chestTappable());
  EXPECT_EQ(f.chest->counterText(), "4");
  for (const char* left : {"3", "2", "1"}) {
    f.TapChest();
    EXPECT_EQ(f.chest->counterText(), left);
    EXPECT_TRUE(f.chest->counterShown());
  }
  // The last reward flies out. The counter goes, but the grid waits for a tap of its own.
  f.TapChest();
  EXPECT_FALSE(f.chest->counterShown());
  EXPECT_FALSE(f.chest->gridShown());
  f.TapChest();
  ASSERT_TRUE(f.chest->gridShown());
  EXPECT_EQ(f.chest->rows(), (Rows{{"GoldTile", "Card0", "Card1", "Card2"}}));
  f.TapChest();
  EXPECT_FALSE(f.chest->open());
  EXPECT_EQ(f.chestClosed, 1);
  // The index returns to 0 on closing, so the same popup can open the next chest.
  EXPECT_EQ(f.chest->rewardIndex(), 0);
}

TEST(ChestRewardClaimPopupTest, ShowAllFirstGivesTheGridAndTheOpeningTapCannotCloseIt) {
  PopupWorld f;
  f.chest->SetGoldAmount(50);
  f.chest->InitializeChestRewardPopup({Unit("A"), Unit("B"), Unit("C"), Unit("D")}, {Hero("E")}, {1, 1, 1, 1},
                                      {1}, false);
  // Pressed before the chest has landed: the button works at a time when taps on the chest do not.
  ASSERT_TRUE(f.w.driver->Tap("Canvas/ChestRewardClaimPopup/ShowAllButton"));
  ASSERT_TRUE(f.chest->gridShown());
  // Six rewards are split 3 + 3, as in the summary of the other popup. The hero follows the units
  // as Card4.
  EXPECT_EQ(f.chest->rows(), (Rows{{"GoldTile", "Card0", "Card1"}, {"Card2", "Card3", "Card4"}}));
  f.TapChest();
  EXPECT_FALSE(f.chest->open());

  // A natural end: the tap that opens the grid is followed by 0.1 s of deaf taps.
  f.chest->SetGoldAmount(0);
  f.chest->InitializeChestRewardPopup({Unit("A")}, {Hero("B")}, {1}, {1}, false);
  f.Land();
  f.TapChest();
  f.TapChest();
  // A bare tap in place of TapChest, whose 0.6 s of waiting would run past the short time in which
  // the grid ignores taps.
  f.w.driver->Tap("Canvas/ChestRewardClaimPopup/Overlay");
  ASSERT_TRUE(f.chest->gridShown());
  EXPECT_FALSE(f.chest->overlayTappable());
  f.w.driver->Tap("Canvas/ChestRewardClaimPopup/Overlay");
  EXPECT_TRUE(f.chest->open());
  // 0.15 s is past the deaf 0.1 s, so the same tap now closes the grid.
  f.Run(0.15);
  f.w.driver->Tap("Canvas/ChestRewardClaimPopup/Overlay");
  EXPECT_FALSE(f.chest->open());
  EXPECT_EQ(f.chestClosed, 2);
}

TEST(ChestRewardClaimPopupTest, ALegendaryCardHoldsTheTapsUntilItsRevealIsDone) {
  PopupWorld f;
  // The legendary card comes first and there is no gold, so the first tap brings it out.
  f.chest->InitializeChestRewardPopup({Unit("Dragon", Rarity::Legendary), Unit("B")}, {}, {1, 1}, {}, false);
  f.Land();
  f.w.driver->Tap("Canvas/ChestRewardClaimPopup/Overlay");
  // Ends just after a normal fly-out, when an ordinary card would already let the next tap
  // through.
  f.Run(ChestRewardClaimPopup::kFlySeconds + 0.1);
  // The fly-out is over, the legendary reveal is not.
  EXPECT_FALSE(f.chest->overlayTappable());
  f.w.driver->Tap("Canvas/ChestRewardClaimPopup/Overlay");
  f.w.driver->Tap("Canvas/ChestRewardClaimPopup/Chest/HitArea");
  // Only the first tap counted. The two made during the reveal, on the backdrop and on the chest,
  // were dropped and not saved up for later.
  EXPECT_EQ(f.chest->rewardIndex(), 1);
  // The wait is taken from the effect's own length, so it follows if that length changes.
  f.Run(LegendaryCardEffect::kLength + 0.5);
  EXPECT_TRUE(f.chest->overlayTappable());
  // The chest itself takes the tap once the screen does.
  f.w.driver->Tap("Canvas/ChestRewardClaimPopup/Chest/HitArea");
  EXPECT_EQ(f.chest->rewardIndex(), 2);
}

TEST(ChestRewardClaimPopupTest, ClosingDuringTheTutorialReleasesItBeforeTheNextPopup) {
  PopupWorld f;
  std::vector<std::string> order;
  bool finished = false;
  // Reads the local variable at the moment of the call, so the loop below can change the answer
  // without setting the callback again.
  f.chest->tutorialFinished = [&] { return finished; };
  f.chest->TutorialRelease = [&] { order.push_back("tutorial"); };
  // Replaces the counter that PopupWorld installed, so that both callbacks write into one list and
  // their order can be seen.
  f.chest->NextPopup = [&] { order.push_back("next"); };
  for (bool tutorialDone : {false, true}) {
    finished = tutorialDone;
    f.chest->SetGoldAmount(10);
    f.chest->InitializeChestRewardPopup({}, {}, {}, {}, false);
    f.Land();
    f.TapChest();
    f.TapChest();
  }
  // The first round gives "tutorial" and then "next". The second finds the tutorial finished and
  // adds "next" alone.
  EXPECT_EQ(order, (std::vector<std::string>{"tutorial", "next", "next"}));
}

// ---- the whole grant ----

TEST(RewardPopupChainTest, MiscItemsAndTwoChestsEndOnceAndWriteTheGrant) {
  mtd::test::UiWorld w;
  backend::lobby::LobbyTables tables;
  backend::lobby::ResourceManager hub{w.runtime, tables};
  backend::lobby::LobbySectionWriters writers{tables, backend::lobby::LobbyRole::Phone};
  ASSERT_TRUE(writers
                  .WriteAllSections(nlohmann::ordered_json::parse(
                      test_support::ReadSourceFile("data/lobby/lobby_config.json")))
                  .ok());
  // The grant below contains an emoji, so this test also needs the emoji data. It is written after
  // the sections have been read.
  hub.WriteEmojiData();
  w.runtime.CreateGameObject("User")->AddComponent<core::User>();
  meta::economy::CardManager cards{w.runtime, &core::User::Instance};
  meta::economy::RewardManager rewards{w.runtime, cards};
  auto* popups = BuildRewardPopups(w.runtime, *w.root, rewards, [] { return true; });
  // Both popups have to work without a sound callback.
  popups->rewardPopup->sound = popups->chestPopup->sound = nullptr;
  w.runtime.Step(0);
  int ended = 0;
  rewards.SetOnPopupEnded([&] { ++ended; });
  // The starting pieces come from the configuration, so the result is compared with this value and
  // not with a fixed number.
  const int32_t before = hub.UnitCard(hub.GetUnitIndex("unit_archer"))->Pieces;
  rewards.ParseRewards(nlohmann::json::parse(R"({"rewards": {"gem": 7, "emojis": [1],
      "units": [{"id": "unit_archer", "count": 2}], "chests": [
      {"id": "chest_wooden", "gold": 20, "units": [{"id": "unit_archer", "count": 4}]},
      {"id": "chest_silver", "gold": 30}]}})"),
                       "Mail", "Gift");
  auto run = [&w](double s) {
    for (double t = 0; t < s; t += 1.0 / 60) w.driver->Step();
  };
  int taps = 0;
  // The limit of 40 turns a chain that hangs into a failed check instead of an endless loop.
  while (rewards.busy() && taps < 40) {
    // Long enough for a chest to land and for cards to settle, so that no tap is wasted and the
    // total stays exact.
    run(0.8);
    if (popups->rewardPopup->open()) w.driver->Tap("Canvas/RewardClaimPopup/Overlay");
    else if (popups->chestPopup->open()) w.driver->Tap("Canvas/ChestRewardClaimPopup/Overlay");
    ++taps;
  }
  EXPECT_FALSE(rewards.busy());
  // Loose (the gems show at once): emoji, card, summary, close; wooden: gold, card, grid, close; silver: gold, close.
  EXPECT_EQ(taps, 10);
  // The end is reported once for the whole grant, not once per popup.
  EXPECT_EQ(ended, 1);
  // The archer comes loose with 2 pieces and in the wooden chest with 4. The sum of 6 shows that
  // both parts were written, and written once.
  EXPECT_EQ(hub.UnitCard(hub.GetUnitIndex("unit_archer"))->Pieces, before + 6);
  run(1);
  EXPECT_EQ(ended, 1);
}

TEST(RewardPopupChainTest, TheChestKeptFromTheMatchOpensOnTheMenu) {
  mtd::test::UiWorld w;
  backend::lobby::LobbyTables tables;
  backend::lobby::ResourceManager hub{w.runtime, tables};
  backend::lobby::LobbySectionWriters writers{tables, backend::lobby::LobbyRole::Phone};
  ASSERT_TRUE(writers
                  .WriteAllSections(nlohmann::ordered_json::parse(
                      test_support::ReadSourceFile("data/lobby/lobby_config.json")))
                  .ok());
  w.runtime.CreateGameObject("User")->AddComponent<core::User>();
  meta::economy::CardManager cards{w.runtime, &core::User::Instance};
  meta::economy::RewardManager rewards{w.runtime, cards};
  auto* popups = BuildRewardPopups(w.runtime, *w.root, rewards, [] { return true; });
  popups->chestPopup->sound = nullptr;
  w.runtime.Step(0);
  // The match-end chest's claim answer, as the flow keeps it for the menu.
  core::BattleReward().battleReward = nlohmann::json::parse(
      R"({"reward": {"rewards": {"chests": [{"id": "chest_wooden", "gold": 20,
          "units": [{"id": "unit_archer", "count": 4}]}]}}})");
  // Start looks for a claim answer kept in the shared battle reward and opens it without a call to
  // ParseRewards. The answer has to be in place before this line.
  rewards.Start();
  // Start empties the shared slot, so the same chest is not opened again by a later start.
  EXPECT_TRUE(core::BattleReward().battleReward.is_null());
  auto& chest = *popups->chestPopup;
  ASSERT_TRUE(chest.open());
  // The gold and one unit entry: the four pieces of the archer count as a single reward.
  EXPECT_EQ(chest.counterText(), "2");
  auto run = [&w](double s) {
    for (double t = 0; t < s; t += 1.0 / 60) w.driver->Step();
  };
  // Four taps are enough here, for gold, card, grid and close. The limit keeps a stuck popup from
  // looping forever.
  for (int taps = 0; taps < 6 && chest.open(); ++taps) {
    run(0.8);
    w.driver->Tap("Canvas/ChestRewardClaimPopup/Overlay");
  }
  EXPECT_FALSE(chest.open());
  EXPECT_FALSE(rewards.busy());
}

TEST(RewardPopupChainTest, AMenuThatGoesMidChainStillWritesTheGrant) {
  mtd::test::UiWorld w;
  backend::lobby::LobbyTables tables;
  backend::lobby::ResourceManager hub{w.runtime, tables};
  backend::lobby::LobbySectionWriters writers{tables, backend::lobby::LobbyRole::Phone};
  ASSERT_TRUE(writers
                  .WriteAllSections(nlohmann::ordered_json::parse(
                      test_support::ReadSourceFile("data/lobby/lobby_config.json")))
                  .ok());
  w.runtime.CreateGameObject("User")->AddComponent<core::User>();
  meta::economy::CardManager cards{w.runtime, &core::User::Instance};
  meta::economy::RewardManager rewards{w.runtime, cards};
  auto* popups = BuildRewardPopups(w.runtime, *w.root, rewards, [] { return true; });
  w.runtime.Step(0);
  int ended = 0;
  rewards.SetOnPopupEnded([&] { ++ended; });
  const int32_t before = hub.UnitCard(hub.GetUnitIndex("unit_archer"))->Pieces;
  rewards.ParseRewards(nlohmann::json::parse(
                           R"({"rewards": {"chests": [{"id": "chest_wooden", "units": [{"id": "unit_archer", "count": 4}]}]}})"),
                       "Mail", "Gift");
  // The chest is open and has not been tapped, so nothing has been revealed when the menu goes.
  ASSERT_TRUE(popups->chestPopup->open());
  // Destroys the object that carries the popups. The step after it lets the removal take effect,
  // and from then on the local pointer must not be used.
  platform::engine::Object::Destroy(&popups->gameObject());
  w.runtime.Step(0);
  // The manager has let go of the popups and finishes the grant without them: it is no longer busy
  // and reports the end once.
  EXPECT_EQ(rewards.popups, nullptr);
  EXPECT_FALSE(rewards.busy());
  EXPECT_EQ(ended, 1);
  // The four pieces are written although the player never saw them, so losing the menu does not
  // lose the reward.
  EXPECT_EQ(hub.UnitCard(hub.GetUnitIndex("unit_archer"))->Pieces, before + 4);
}

}  // namespace
}  // namespace menu::economy
