// The content hub over the game's own configuration: id and index mappings,
// picture bounds, modifier pools, arena names, failed look-ups and its
// registration as the Runtime's content services.
#include <gtest/gtest.h>

#include "backend/lobby/resource_manager.h"
#include "backend/lobby/section_writers.h"
#include "core/service.h"
#include "platform/engine/runtime.h"
#include "tests/support/source_files.h"

namespace backend::lobby {
namespace {

// Fills the content tables from the project's lobby configuration in the phone role, then
// questions a hub built over those same tables. The hub is constructed before SetUp writes
// anything, so its look-ups must read the tables at call time; tests rely on this when they edit a
// table and ask again. Members are destroyed in reverse order, so the hub goes before the tables
// and the runtime it was given. Keep the declarations in this order.
class ResourceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LobbySectionWriters writers{tables, LobbyRole::Phone};
    // The message after an assertion is evaluated only when it fails, so error() is not touched on
    // a good write. A fatal failure here also keeps the test body from running on half-filled
    // tables.
    auto written = writers.WriteAllSections(
        nlohmann::ordered_json::parse(test_support::ReadSourceFile("data/lobby/lobby_config.json")));
    ASSERT_TRUE(written.ok()) << written.error().message;
  }

  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  LobbyTables tables;
  ResourceManager hub{runtime, tables};
};

TEST_F(ResourceManagerTest, IdsAndIndexesMapBothWays) {
  EXPECT_EQ(hub.GetUnitIndex("unit_archer"), 1);
  EXPECT_EQ(hub.GetUnitID(1), "unit_archer");
  EXPECT_EQ(hub.GetHeroIndex("hero_summoner"), 1);
  EXPECT_EQ(hub.GetHeroID(1), "hero_summoner");
  // Unknown ids give -1 and bad indexes an empty id, so a failed look-up passed on to the reverse
  // one ends in "" rather than in some other unit.
  EXPECT_EQ(hub.GetUnitIndex("unit_nobody"), -1);
  EXPECT_EQ(hub.GetUnitID(-1), "");
  EXPECT_EQ(hub.GetHeroIndex("hero_nobody"), -1);
  EXPECT_EQ(hub.GetUnitRarityLevel("unit_nobody"), 0);
  EXPECT_EQ(hub.GetUnitAbilityDescription("unit_fire_dragon", 8), "Burning breath sets the target on fire.");
  EXPECT_EQ(hub.GetUnitAbilityDescription("unit_fire_dragon", 10), "Splash reaches two more enemies.");
  // Levels 8 and 10 have texts, 9 lies between them: the level must match exactly, and the text of
  // the nearest lower one is not used.
  EXPECT_EQ(hub.GetUnitAbilityDescription("unit_fire_dragon", 9), std::nullopt);
}

// Each amount sits at or beside a bound. Gold 100 still belongs to the small picture and 101 to
// the next, whereas 50'000, 100'000 and the gem bounds such as 500 already take the larger one.
TEST_F(ResourceManagerTest, CurrencyPicturesChangeAtTheirBounds) {
  const struct {
    bool gold;
    int64_t amount;
    const char* icon;
  } cases[] = {
      {true, 100, "GoldSmall"},     {true, 101, "GoldPouch"},     {true, 999, "GoldPouch"},
      {true, 1'000, "GoldBucket"},  {true, 49'999, "GoldBarrel"}, {true, 50'000, "GoldVagon"},
      {true, 100'000, "GoldMountain"}, {false, 499, "GemSmall"},  {false, 500, "GemPouch"},
      {false, 1'200, "GemBucket"},  {false, 6'499, "GemBarrel"},  {false, 6'500, "GemVagon"},
      {false, 14'000, "GemMountain"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResourceManager::ReturnCurrencyIcon(c.gold, c.amount), c.icon) << c.amount;
  EXPECT_EQ(hub.GetShopGemIcon(5), "GemIndex5");
  // Index 6 has no picture of its own and falls back to number 0.
  EXPECT_EQ(hub.GetShopGemIcon(6), "GemIndex0");
  EXPECT_FALSE(ResourceManager::ReturnPointer(4).ok());
}

TEST_F(ResourceManagerTest, ModifierPoolsByArenaAndForCoop) {
  ASSERT_FALSE(tables.ArenaGroupsMap.empty());
  // The binding holds a copy of the key, so begin and end do not depend on the map entry.
  const auto [begin, end] = tables.ArenaGroupsMap.begin()->first;
  EXPECT_EQ(hub.GetPoolLimits(begin), (std::pair{begin, end}));
  EXPECT_EQ(hub.GetPoolModifiers(begin, false).size(), tables.ArenaGroupsMap.begin()->second.modifierIDList.size());
  EXPECT_TRUE(hub.GetPoolModifiers(-7, false).empty());
  // The coop pool is optional; when it is absent, the hub must return an empty list. Arena -7
  // belongs to no group, which shows that the arena is ignored for coop.
  const size_t coop = tables.CoopArenaModifierPool ? tables.CoopArenaModifierPool->size() : 0;
  EXPECT_EQ(hub.GetPoolModifiers(-7, true).size(), coop);
  EXPECT_TRUE(hub.DoesPoolStartsWithArena(begin));

  // An id the dictionary lacks is skipped, the rest stays.
  tables.ArenaGroupsMap.begin()->second.modifierIDList.push_back("mod_missing");
  // With three known ids, the list now holds four and the hub still returns three, hence the size
  // less one.
  EXPECT_EQ(hub.GetPoolModifiers(begin, false).size(), tables.ArenaGroupsMap.begin()->second.modifierIDList.size() - 1);
  EXPECT_EQ(hub.GetArenaModifier("mod_missing").ID, "");

  // Clearing comes last because the checks above need the first group. With no groups left, the
  // two calls return fixed values, and the begin, 11, is then above the last, 1.
  tables.ArenaGroupsMap.clear();
  EXPECT_EQ(hub.GetModifierPoolBeginArena(), 11);
  EXPECT_EQ(hub.GetModifierPoolLastArena(), 1);
}

TEST_F(ResourceManagerTest, ArenaNamesStayInsideTheirArray) {
  hub.InitializeArenaNamesArray(2);
  hub.SetArenaName(1, "Beach");
  // Two names mean indexes 0 and 1. Writing at 2 is dropped and does not grow the array, as the
  // count below confirms.
  hub.SetArenaName(2, "Past the end");
  EXPECT_EQ(hub.GetArenaName(1), "Beach");
  EXPECT_EQ(hub.GetArenaName(2), "");
  EXPECT_EQ(hub.ArenaNameCount(), 2);
}

TEST_F(ResourceManagerTest, FailedLookUpsGiveEmptyRecords) {
  EXPECT_EQ(hub.GetChestById("chest_wooden").Name, "Wooden Chest");
  EXPECT_EQ(hub.GetChestById("chest_nobody").Id, "");
  EXPECT_EQ(hub.ChestNameOf("chest_wooden"), core::ChestName::Wooden);
  EXPECT_EQ(hub.ChestNameOf("chest_nobody"), std::nullopt);
  EXPECT_EQ(hub.GetFaction("faction_nobody").id, "");
  EXPECT_EQ(hub.GetFactionSkill("skill_nobody").id, "");
  // Card look-ups differ from the record ones: they return a null pointer, both below zero and at
  // the first index past the end.
  EXPECT_EQ(hub.UnitCard(-1), nullptr);
  EXPECT_EQ(hub.HeroCard(static_cast<int32_t>(tables.HeroCardData.size())), nullptr);
}

TEST_F(ResourceManagerTest, EmojiRecordsAreWrittenOnce) {
  hub.WriteEmojiData();
  // This flag stands for player progress set after the first write. A second write that rebuilt
  // the records would reset it.
  hub.Emojis[0].isUnlocked = true;
  hub.WriteEmojiData();
  ASSERT_EQ(hub.Emojis.size(), core::kEmojiCards.size());
  EXPECT_TRUE(hub.Emojis[0].isUnlocked);
  EXPECT_EQ(hub.Emojis[3].index, 3);
}

TEST_F(ResourceManagerTest, WrittenExperienceReachesTheLevelRecords) {
  auto& rewards = hub.ExperienceRewards();
  ASSERT_FALSE(rewards.empty());
  rewards[0].cumulativeExp = 42;
  EXPECT_EQ(hub.ExperienceRewards()[0].cumulativeExp, 42);
  // A hub with its own copy would pass the check above; only this one proves that the write
  // reached the shared table record.
  EXPECT_EQ(tables.ExperienceRewards[0]->cumulativeExp, 42);
}

TEST_F(ResourceManagerTest, TheHubServesItsRuntimeWhileItLives) {
  EXPECT_EQ(core::Service<core::ContentServices>::Get(runtime), &hub);
  EXPECT_EQ(ResourceManager::Of(runtime), &hub);
  {
    LobbyTables other;
    ResourceManager replacement(runtime, other);
    // The newer hub takes over the registration from the one that is still alive. When it goes,
    // the earlier hub is not put back, so the service is null afterwards.
    EXPECT_EQ(core::Service<core::ChestCatalogue>::Get(runtime), &replacement);
  }
  // The replacement withdrew itself; nothing dangles.
  EXPECT_EQ(core::Service<core::ContentServices>::Get(runtime), nullptr);
}

}  // namespace
}  // namespace backend::lobby
