// The card collection over the game's own configuration: upgrade tables at
// their bounds, the slash-cash cost, the local upgrades and summons, the
// collection set-up from the player data and the card model's state.
#include <gtest/gtest.h>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "backend/lobby/section_writers.h"
#include "core/service.h"
#include "meta/economy/card_data.h"
#include "meta/economy/card_manager.h"
#include "platform/engine/runtime.h"
#include "tests/meta/economy/economy_doubles.h"
#include "tests/support/source_files.h"

namespace meta::economy {
namespace {

using core::Rarity;

// Every test drives one CardManager over lobby tables written from the game's configuration file.
// A test edits those tables or the cards reached through the hub, calls the manager, then checks
// ranks, pieces, the per-rank counts and the calls the recording economy took. SetUp has to write
// the tables before a card can be looked up, and provide the economy before an upgrade can
// succeed.
class CardManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend::lobby::LobbySectionWriters writers{tables, backend::lobby::LobbyRole::Phone};
    auto written = writers.WriteAllSections(
        nlohmann::ordered_json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json")));
    // A fatal failure here makes googletest skip the test body, so no test runs on partly written
    // tables.
    ASSERT_TRUE(written.ok()) << written.error().message;
    core::Service<core::EconomyServices>::Provide(runtime, economy);
    user = runtime.CreateGameObject("user")->AddComponent<core::User>();
    // The returned id is kept because TearDown needs it to remove this handler, which captures the
    // fixture.
    quests = cards.EvaluateCardQuests.Subscribe([this](const LevelCounts&, const LevelCounts&) { ++evaluations; });
  }
  void TearDown() override { cards.EvaluateCardQuests.Unsubscribe(quests); }

  // The lookup is dereferenced unchecked, so the id must exist in the configuration. The reference
  // is to the shared card, so edits made through it are seen by the manager.
  core::UnitCardSO& Unit(const char* id) { return *hub.UnitCard(hub.GetUnitIndex(id)); }
  core::HeroCardSO& Hero(const char* id) { return *hub.HeroCard(hub.GetHeroIndex(id)); }
  backend::lobby::CardUpgradeTables& Tables() { return tables.CardManager; }

  // Declaration order matters: the runtime is built first and destroyed last, around the hub and
  // the manager that are constructed with it.
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  backend::lobby::LobbyTables tables;
  backend::lobby::ResourceManager hub{runtime, tables};
  // Takes the address of Instance, not a user, since the user component is created only later, in
  // SetUp.
  CardManager cards{runtime, &core::User::Instance};
  std::shared_ptr<testing::RecordingEconomy> economy = std::make_shared<testing::RecordingEconomy>();
  core::User* user = nullptr;
  int quests = 0, evaluations = 0;
};

TEST_F(CardManagerTest, TheHighestRankIsTheRowCount) {
  // The game's map has 13 entries: 12 steps. Dropping the last entry leaves 11.
  for (const bool shortMap : {false, true}) {
    if (shortMap) {
      // Gold and piece rows are dropped together so both tables keep the same number of steps.
      Tables().CardRankUpgradeGoldCosts.pop_back();
      Tables().CardRankUpgradePieceCosts.pop_back();
    }
    const int32_t top = shortMap ? 11 : 12;
    SCOPED_TRACE(top);
    EXPECT_EQ(cards.MaxRank(), top);
    auto& card = Unit("unit_archer");
    user->Gold = 1'000'000;
    card.Pieces = 10'000;
    // The fixture lives through both passes, so the rank is set again, one step below the bound:
    // the first upgrade must reach it.
    card.Rank = top - 1;
    EXPECT_TRUE(cards.UpgradeCard(hub.GetUnitIndex("unit_archer")));
    EXPECT_EQ(card.Rank, top);
    // The gold cost at the top rank reads as zero, so the refusal has to come from the rank bound.
    // A check on price alone would let this through.
    EXPECT_FALSE(cards.UpgradeCard(hub.GetUnitIndex("unit_archer")));
    EXPECT_EQ(card.Rank, top);
  }
}

TEST_F(CardManagerTest, ShortRowsAndOutOfRangeCellsReadZero) {
  // The rarity picks the column. With two cells left, Rare (column 1) still reads its value while
  // Legendary lies past the end and gives 0.
  Tables().CardRankCriticalDamageRewards[0].resize(2);
  EXPECT_EQ(cards.GetCriticalDamageReward(0, Rarity::Rare), Tables().CardRankCriticalDamageRewards[0][1]);
  EXPECT_EQ(cards.GetCriticalDamageReward(0, Rarity::Legendary), 0);
  EXPECT_EQ(cards.GetCardUpgradePieceCost(-1, Rarity::Common), 0);
  EXPECT_EQ(cards.GetCardUpgradeGoldCost(cards.MaxRank(), Rarity::Common), 0);
  EXPECT_EQ(cards.GetFragmentPieceCost(cards.MaxRank(), Rarity::Common, true), 0);
}

TEST_F(CardManagerTest, SlashCashDecidesTheCheckAndTheSpend) {
  Tables().CardRankUpgradeGoldCosts[0][0] = 1'000;
  cards.slashCashActive = true;
  // A discount of 30 on 1'000 gives 1'000 x 70 / 100 = 700. Only gold is discounted; the piece
  // cost stays at its table value.
  cards.slashClashDiscountAmount = 30;
  auto& card = Unit("unit_archer");
  card.Rank = 0;
  // Exactly the pieces needed, so gold alone decides the results below.
  card.Pieces = cards.GetCardUpgradePieceCost(0, Rarity::Common);
  EXPECT_EQ(cards.GetCardUpgradeGoldCost(0, Rarity::Common), 700);
  EXPECT_EQ(cards.GetCardUpgradePieceCost(0, Rarity::Common), Tables().CardRankUpgradePieceCosts[0][0]);

  CardData shown;
  // One gold short of the discounted price.
  user->Gold = 699;
  shown.ConfigureCard(tables.UnitCardData[1], *tables.Units[1], cards);
  EXPECT_EQ(shown.upgradeGoldCost, 700);
  EXPECT_TRUE(shown.canShowGoldNotEnough);
  EXPECT_FALSE(cards.UpgradeCard(1));

  // Enough for 700 but not for the undiscounted 1'000, so a check against the table price would
  // refuse. Ending at 0 shows that the spend used the discounted price too.
  user->Gold = 700;
  EXPECT_TRUE(shown.ConfigureOnPieceOrGoldChange(cards));
  EXPECT_TRUE(cards.UpgradeCard(1));
  EXPECT_EQ(user->Gold, 0);
  // A single entry after two attempts: the refused one never reached the economy.
  EXPECT_EQ(economy->calls, std::vector<std::string>{"SpendGold 700 Upgrade Unit Upgrade Gold Spent"});

  // The product comes before the division.
  cards.slashClashDiscountAmount = 25;
  Tables().CardRankUpgradeGoldCosts[0][0] = 999;
  // 999 x 75 = 74'925, cut to 749. Dividing first would give 9 x 75 = 675.
  EXPECT_EQ(cards.GetCardUpgradeGoldCost(0, Rarity::Common), 749);
}

TEST_F(CardManagerTest, AUnitUpgradeMovesItsCountAndGrantsExperience) {
  auto& card = Unit("unit_archer");
  card.Rank = 3;
  card.Pieces = 500;
  user->Gold = 100'000;
  // Two cards are counted at rank 3, so that moving one leaves a count of 1 behind and adds 1 at
  // rank 4.
  cards.unitLevelCountDictionary = {{3, 2}};
  const int32_t pieces = cards.GetCardUpgradePieceCost(3, Rarity::Common);
  const int32_t experience = user->Experience;
  ASSERT_TRUE(cards.UpgradeCard(1));
  EXPECT_EQ(card.Rank, 4);
  EXPECT_EQ(card.Pieces, 500 - pieces);
  EXPECT_EQ(cards.unitLevelCountDictionary, (LevelCounts{{3, 1}, {4, 1}}));
  // Experience follows the rank reached (4), not the rank left (3).
  EXPECT_EQ(user->Experience - experience, core::User::ExperienceForCardRank(4));
  EXPECT_EQ(evaluations, 1);

  // Not enough pieces: nothing moves, nothing is spent.
  card.Pieces = 0;
  // Cleared so that an empty list afterwards proves the refused upgrade made no call.
  economy->calls.clear();
  EXPECT_FALSE(cards.UpgradeCard(1));
  EXPECT_EQ(card.Rank, 4);
  EXPECT_TRUE(economy->calls.empty());
}

TEST_F(CardManagerTest, HeroSummonAndUpgradeSpendTheirFragments) {
  auto& hero = Hero("hero_monkey_king");  // rare: starts at rank 2
  ASSERT_EQ(hero.StartingRank, 2);
  // With false, the cost is read from the row of the given rank itself: row 2, Rare column 1.
  EXPECT_EQ(cards.GetFragmentPieceCost(2, Rarity::Rare, false), Tables().CardRankFragmentCost[2][1]);
  // Not summoned yet: only the count moves.
  hero.Summoned = false;
  user->Gold = 100'000;
  // Succeeds without a spend, and counts the hero at its starting rank.
  ASSERT_TRUE(cards.UpgradeHero(2));
  EXPECT_EQ(cards.heroLevelCountDictionary, (LevelCounts{{2, 1}}));
  EXPECT_TRUE(economy->calls.empty());

  hero.Summoned = true;
  hero.Pieces = 1'000;
  // A hero going from rank 2 to 3 pays row 3, the rank it reaches, whereas a unit pays the row of
  // the rank it holds.
  const int32_t fragments = Tables().CardRankFragmentCost[3][1];
  ASSERT_TRUE(cards.UpgradeHero(2));
  EXPECT_EQ(hero.Rank, 3);
  EXPECT_EQ(hero.Pieces, 1'000 - fragments);
  // The rank left behind keeps an entry with count 0, so it has to be listed in the comparison.
  EXPECT_EQ(cards.heroLevelCountDictionary, (LevelCounts{{2, 0}, {3, 1}}));
  ASSERT_EQ(economy->calls.size(), 1u);
  EXPECT_NE(economy->calls[0].find("Hero Upgrade Gold Spent"), std::string::npos);
}

TEST_F(CardManagerTest, NoEconomyNoUpgrade) {
  // Gold and pieces are in good supply here, which leaves the withdrawn service as the reason for
  // the refusal.
  core::Service<core::EconomyServices>::Withdraw(runtime, economy.get());
  user->Gold = 100'000;
  Unit("unit_archer").Pieces = 500;
  EXPECT_FALSE(cards.UpgradeCard(1));
  EXPECT_EQ(Unit("unit_archer").Rank, 0);
}

TEST_F(CardManagerTest, TheCollectionIsRebuiltFromThePlayerData) {
  // Stored levels count from 1 and ranks from 0, so level 5 becomes rank 4. The unknown id must be
  // passed over without disturbing the others.
  user->Units = {{"unit_archer", 5, 12}, {"unit_nobody", 3, 1}};
  user->Heroes = {{"hero_freezer", 2, 7, 1}};
  cards.UpdateCardPiecesAndRank();
  EXPECT_EQ(Unit("unit_archer").Rank, 4);
  EXPECT_EQ(Unit("unit_archer").Pieces, 12);
  EXPECT_EQ(Hero("hero_freezer").Rank, 1);
  EXPECT_TRUE(Hero("hero_freezer").Summoned);

  // Two known ids, one unknown id and one entry that is not a string; only the known ones may end
  // up in the list.
  const nlohmann::json common = {"unit_archer", "unit_cobra", "unit_nobody", 7}, none = nlohmann::json::array();
  // Run twice because a set-up that appended would hold four cards and count the archer twice.
  for (int pass = 0; pass < 2; ++pass) cards.InitializeUnlockedUnitCardInfo(common, none, none, none);
  ASSERT_EQ(cards.UnlockedUnitSOs[0].size(), 2u);
  // Only the archer is owned; the second pass counted afresh.
  EXPECT_EQ(cards.unitLevelCountDictionary, (LevelCounts{{4, 1}}));

  const nlohmann::json heroes = {"hero_freezer", "hero_summoner"};
  for (int pass = 0; pass < 2; ++pass) cards.InitializeUnlockedHeroCardInfo(heroes, none, none, none);
  EXPECT_EQ(cards.UnlockedHeroSOs[0].size(), 2u);
  // Both heroes are listed, but only the freezer is in the player data, so it alone is counted.
  EXPECT_EQ(cards.heroLevelCountDictionary, (LevelCounts{{1, 1}}));
}

TEST_F(CardManagerTest, MixedCardListsSplitByKind) {
  auto split = cards.GetRewards({{"unit_archer", 3}, {"hero_freezer", 2}});
  ASSERT_TRUE(split.ok());
  // Keys are card indices, and units and heroes are numbered separately: the archer is unit 1, the
  // freezer hero 0.
  EXPECT_EQ(split.value().units, (std::map<int32_t, int32_t>{{1, 3}}));
  EXPECT_EQ(split.value().heroes, (std::map<int32_t, int32_t>{{0, 2}}));
  // A repeated id is an error, not a sum, and an unknown id fails the whole list, unlike in the
  // collection set-up.
  EXPECT_FALSE(cards.GetRewards({{"unit_archer", 1}, {"unit_archer", 2}}).ok());
  EXPECT_FALSE(cards.GetRewards({{"unit_nobody", 1}}).ok());
}

TEST_F(CardManagerTest, TheCardModelFollowsTheArenaAndTheTopRank) {
  tables.MileStoneData = nlohmann::ordered_json{0, 400, 2000, 5000};
  backend::lobby::ArenaManager::Of(runtime).InitializeArenaMileStoneData(hub);
  const int32_t legend = hub.GetUnitIndex("unit_pom_pom_demon");  // unlocks at 2000
  CardData card;
  user->HighestTrophy = 500;
  card.ConfigureCard(tables.UnitCardData[static_cast<size_t>(legend)], *tables.Units[static_cast<size_t>(legend)], cards);
  // Arenas count from 1: 2000 is the third milestone, so arena 3. A highest trophy of 500 lies
  // between 400 and 2000, which leaves it locked.
  EXPECT_EQ(card._ARENA, 3);
  EXPECT_FALSE(card.isArenaUnlocked);
  EXPECT_FALSE(card.isUnlocked);
  // Owned before its arena: a unit counts as unlocked.
  tables.UnitCardData[static_cast<size_t>(legend)]->Pieces = 1;
  // The model is configured again to pick up the new piece. One piece is enough, and the arena
  // flag turns true as well although the trophies are unchanged.
  card.ConfigureCard(tables.UnitCardData[static_cast<size_t>(legend)], *tables.Units[static_cast<size_t>(legend)], cards);
  EXPECT_TRUE(card.isUnlocked);
  EXPECT_TRUE(card.isArenaUnlocked);

  // The rank is set on the model alone, so the status must be recalculated before the flags are
  // read.
  card._RANK = cards.MaxRank();
  card.CalculateCardUpgradeStatus(cards);
  EXPECT_TRUE(card.isMaxRank);
  EXPECT_FALSE(card.isUpgradable);
}

}  // namespace
}  // namespace meta::economy
