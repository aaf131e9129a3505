// Hero, arena-modifier and faction effects on a board.
#include <gtest/gtest.h>

#include "battle/units/unit_manager.h"
#include "tests/support/units/manager_fixture.h"

namespace battle::units {
namespace {

using core::UnitName;
using namespace battle::units::testing;
constexpr int kArcher = K(UnitName::ARCHER), kCobra = K(UnitName::COBRA);

// Turns the board's effect calls into one text line each, in call order, so a test can compare
// what was announced as well as what the units became. The first argument of each call is dropped.
class ArenaLog : public BoardLog {
 public:
  void RpcPlaySkyRiseVfx(int, int x, int y) override {
    log.push_back("skyRise " + std::to_string(x) + "," + std::to_string(y));
  }
  void RpcPlayRoyalCastleVfx(int, const std::vector<uint8_t>& t) override { Towers("royal", t); }
  void RpcPlayDecreaseUnitsMergeLevels(int, const std::vector<uint8_t>& t) override { Towers("decrease", t); }
  void SendLevelUpStarFallEventToClient(int, int t) override { log.push_back("star " + std::to_string(t)); }
  void RpcMergeRankDamageBuffEffect(int, int t, bool a) override { Note("rankDamage", t, a); }
  // Joins the word and the tower numbers in the order given: tower 3 alone under "royal" gives
  // "royal 3". to_string promotes the uint8_t to int, so a number is written, not a character.
  void Towers(const char* what, const std::vector<uint8_t>& towers) {
    std::string line = what;
    for (uint8_t t : towers) line.append(" ").append(std::to_string(t));
    log.push_back(line);
  }
};

// Counts the buffs on each unit.
class CountingBuffs : public UnitBuffPort {
 public:
  std::shared_ptr<Buff> MakeSpeedBuff(float) override { return std::make_shared<Buff>(); }
  std::shared_ptr<Buff> MakeDamageBuff(float) override { return std::make_shared<Buff>(); }
  // The count is per unit and ignores which buff it is. An entry stays at 0 after its buffs are
  // removed, so an empty map means that no buff was ever added.
  void AddBuff(Unit& u, const std::shared_ptr<Buff>&) override { ++on[&u]; }
  void RemoveBuff(Unit& u, const std::shared_ptr<Buff>&, bool) override { --on[&u]; }
  std::map<const Unit*, int> on;
};

class ArenaEffectsTest : public ManagerTest {
 protected:
  ArenaEffectsTest() {
    // The context keeps plain pointers to this fixture's own members, so they are set here, before
    // a test makes its first call on the manager.
    context.network = &log;
    context.buffs = &buffs;
    SetDeck(DeckOfKinds({kArcher, kCobra, K(UnitName::BOLT), K(UnitName::ICE), K(UnitName::FIRE_DRAGON)}));
  }
  void Modifier(int type, std::map<std::string, float> values) {
    match.modifier.type = type;
    match.modifier.modifierValues = std::move(values);
  }
  ArenaLog log;
  CountingBuffs buffs;
};

TEST_F(ArenaEffectsTest, SkyRiseShufflesWhateverStandsInThePickedSlotTenSecondsLater) {
  Modifier(11, {{"interval", 5}});
  Place(0, 0, kArcher, 3);
  EXPECT_EQ(manager.GetArenaModifierTweenTimer(), -1);
  manager.StartArenaModifierTween(true);
  EXPECT_NEAR(manager.GetArenaModifierTweenTimer(), 5, 1e-3);
  // The archer is the only unit, so the pick at 5 s must be slot 0,0. Its shuffle is due at about
  // 15 s: the checks fall at 14.95 s and 15.15 s.
  Advance(5.05);
  EXPECT_EQ(log.Count("skyRise 0,0"), 1);
  EXPECT_GT(manager.GetArenaModifierTweenTimer(), 4.5) << "the timer restarts at once";
  // The picked unit is merged away: the unit placed there now is shuffled.
  manager.DestroyUnit(At(0, 0));
  Place(0, 0, kCobra, 2);
  random.Script("newUnit", {0});
  Advance(9.9);
  EXPECT_EQ(At(0, 0).Index(), kCobra);
  Advance(0.2);
  EXPECT_NE(At(0, 0).Index(), kCobra) << "shuffled into another deck kind";
  EXPECT_EQ(At(0, 0).MergeLevel(), 2);

  manager.SetIsPlaying(false);
  EXPECT_FALSE(manager.GetArenaModifierTweenPlaying());
  // A stop while play is paused leaves the timer as it was, so play has to resume before the
  // second stop can bring it to -1.
  manager.StopArenaModifierTween();
  EXPECT_GE(manager.GetArenaModifierTweenTimer(), 0) << "a paused timer is not stopped";
  manager.SetIsPlaying(true);
  manager.StopArenaModifierTween();
  EXPECT_EQ(manager.GetArenaModifierTweenTimer(), -1);
}

TEST_F(ArenaEffectsTest, NewUnitSleepLastsTheWholeSecondsOfItsDuration) {
  Modifier(13, {{"effect_duration", 2.9f}});
  random.Script("summonMerge", {0, 0});
  manager.SetNextUnitIndex(true);
  const auto placed = manager.GenerateUnit(true, false, false);
  ASSERT_TRUE(placed.has_value());
  // The result is the slot as x and y; the assertion above guards the dereference of an empty
  // optional.
  Unit& u = At((*placed)[0], (*placed)[1]);
  Advance(0.15);
  EXPECT_TRUE(u.IsSleeping);
  EXPECT_TRUE(u.arenaSleepShown);
  // Now 2.05 s after the placement; the next check, at 2.25 s, is still short of 2.9 s, so it
  // tells the cut duration from the full one.
  Advance(1.9);
  EXPECT_TRUE(u.IsSleeping);
  Advance(0.2);
  EXPECT_FALSE(u.IsSleeping) << "2.9 s is cut to 2 s";
}

TEST_F(ArenaEffectsTest, BossKillLevelChanges) {
  // Demotion: 3 asked, 2 on the board; the level-1 unit is destroyed.
  Unit& one = Place(0, 0, kArcher, 1);
  Unit& four = Place(0, 1, kCobra, 4);
  manager.DecreaseRandomUnitsMergeLevels(3);
  EXPECT_EQ(log.Count("decrease"), 1);
  Advance(0.05);
  EXPECT_TRUE(one.IsEmptyUnit());
  EXPECT_EQ(four.MergeLevel(), 3);

  // Promotion of a board at the top level: no star falls.
  four.MergeLevelChangeFunctions(6, false);
  // The demotion above has already logged a line, which would fail the empty check.
  log.log.clear();
  manager.RoyalCastleBossKilledIncreaseUnitMergeLevels(2);
  EXPECT_TRUE(log.log.empty());
  Place(1, 0, kArcher, 2);
  // Two are asked for, but the cobra is at the top level, so only the archer at 1,0, which is
  // tower 3, is announced. Its level is read after a wait of 0.7 s.
  manager.RoyalCastleBossKilledIncreaseUnitMergeLevels(2);
  EXPECT_EQ(log.Count("royal 3"), 1);
  Advance(0.7);
  EXPECT_EQ(At(1, 0).MergeLevel(), 3);
  EXPECT_EQ(four.MergeLevel(), 6);
}

TEST_F(ArenaEffectsTest, MrMissileDemotesAUnitOfTheHighestLevel) {
  Place(0, 0, kArcher, 2);
  Place(0, 1, kCobra, 5);
  // Only one unit has the highest level, so no scripted draw is needed, and the new level is there
  // without advancing the clock.
  manager.MrMissileEffect();
  EXPECT_EQ(At(0, 1).MergeLevel(), 4);
  EXPECT_EQ(At(0, 0).MergeLevel(), 2);
}

TEST_F(ArenaEffectsTest, SirenRecastKeepsOnePairAndItsTimerRemovesIt) {
  manager.SirenEffect(20, 20, 5);  // empty board: nothing
  EXPECT_TRUE(buffs.on.empty());
  Unit& u = Place(0, 0, kArcher);
  manager.SirenEffect(20, 20, 5);
  Advance(3);
  manager.SirenEffect(20, 20, 5);
  EXPECT_EQ(buffs.on[&u], 2) << "the first pair ended before the second";
  // 7 s after the first cast: its timer would have run out at 5 s, while the second cast, made at
  // 3 s, lasts until 8 s.
  Advance(4);
  EXPECT_EQ(buffs.on[&u], 2) << "the second cast has its own 5 s";
  Advance(1.1);
  EXPECT_EQ(buffs.on[&u], 0);
  EXPECT_FALSE(u.sirenEffectShown);
}

TEST_F(ArenaEffectsTest, FactionEvolutionRaisesAFactionUnit) {
  match.faction.active = true;
  match.faction.type = core::FactionSkillType::Evolution;
  match.faction.pickedFactionId = 0;
  // Only the cobra belongs to the picked faction 0, so the star can fall on tower 1 alone.
  match.faction.factionOfKind = [](int kind) { return kind == kCobra ? 0 : 1; };
  Place(0, 0, kArcher, 2);
  Unit& cobra = Place(0, 1, kCobra, 2);
  manager.FactionUnitUpgrade();
  EXPECT_EQ(log.Count("star 1"), 1);
  Advance(0.7);
  EXPECT_EQ(cobra.MergeLevel(), 3);
  EXPECT_EQ(At(0, 0).MergeLevel(), 2);
}

TEST_F(ArenaEffectsTest, MergeRankDamageMarksEvenOrOddLevels) {
  Place(0, 0, kArcher, 2);
  Place(0, 1, kCobra, 3);
  ArenaModifierState even;
  even.type = 8;
  even.modifierValues = {{"merge_rank_type", 0}};
  log.log.clear();
  manager.SetMergeRankDamageModifier(even, true);
  // Comparing the whole log also proves that the level 3 cobra was not marked. With rank type 1
  // the choice turns round: tower 1 is reported and tower 0 is not.
  EXPECT_EQ(log.log, (std::vector<std::string>{"rankDamage 0 on"}));
  ArenaModifierState odd = even;
  odd.modifierValues["merge_rank_type"] = 1;
  log.log.clear();
  manager.SetMergeRankDamageModifier(odd, false);
  EXPECT_EQ(log.log, (std::vector<std::string>{"rankDamage 1 off"}));
}

}  // namespace
}  // namespace battle::units
