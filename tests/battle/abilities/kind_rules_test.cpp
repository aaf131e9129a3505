// The per-kind board rules on one board: what each rule reads from the board
// and what it leaves on the units, the timed kinds with the unit's pause, and
// the merge results the kind rules decide.
#include "battle/abilities/kinds/kind_rules.h"

#include <gtest/gtest.h>

#include "battle/abilities/attacks/bonus_attacks.h"
#include "battle/abilities/attacks/effect_attacks.h"
#include "battle/abilities/attacks/timed_attacks.h"
#include "battle/abilities/effects/auras.h"
#include "battle/abilities/effects/buffs.h"
#include "battle/abilities/effects/hit_effects.h"
#include "core/lobby/lobby_configuration.h"
#include "tests/support/abilities/ability_doubles.h"
#include "tests/support/source_files.h"
#include "tests/support/units/manager_fixture.h"

namespace battle::abilities {
namespace {

using core::UnitName;
using units::Unit;
using namespace battle::units::testing;

// Gives the manager of the base fixture real KindRules, so a test can call a rule directly or
// reach it through the manager's own dispatch. The base constructor gets the address of rules
// before that member is constructed and may do no more than store it.
class KindRulesTest : public ManagerTest {
 protected:
  KindRulesTest() : ManagerTest(&rules) {}
  // A deck holding `kind` (card level `rank`) and four plain kinds.
  void DeckWith(int kind, int rank = 1) {
    auto deck = DeckOfKinds({kind, K(UnitName::ARCHER), K(UnitName::COBRA), K(UnitName::BOLT), K(UnitName::ICE)});
    // Only the first deck slot gets the rank. It decides which awakenings a kind may draw for:
    // none at 1, the first at 3 and both at 5.
    deck[0].rankLevel = rank;
    SetDeck(deck);
  }
  // Marks the unit's model only. An awakening also needs the card level set by DeckWith, and its
  // numbers have to be filled in by the test.
  Unit& Awakened(Unit& u) {
    u.EditModel().is_awakeable = true;
    return u;
  }
  KindRules rules;
};

TEST_F(KindRulesTest, GnomiesCountTheirOrthogonalGroup) {
  DeckWith(K(UnitName::GNOMIES));
  const int g = K(UnitName::GNOMIES);
  Unit& a = Place(0, 0, g);  // slot 0
  Unit& b = Place(0, 1, g);  // slot 1
  Unit& c = Place(1, 1, g);  // slot 4: a bent line with 0 and 1
  Unit& d = Place(0, 2, g);  // slot 2: joins through slot 1
  Unit& e = Place(2, 2, g);  // slot 8: alone
  rules.Gnomies(manager);
  // Each unit counts the others in its group and not itself, so a group of four gives 3. Units
  // joined through a third one count as well.
  for (Unit* u : {&a, &b, &c, &d}) EXPECT_EQ(u->kindState.connectionAmount, 3);
  EXPECT_EQ(e.kindState.connectionAmount, 0);
  // The removed unit held the group together. No two of the remaining three share an edge, so they
  // drop to 0 without a direct call to the rule.
  manager.DestroyUnit(b);  // the dispatch recounts on a Gnomies removal
  EXPECT_EQ(a.kindState.connectionAmount, 0);
  EXPECT_EQ(d.kindState.connectionAmount, 0);
  EXPECT_EQ(c.kindState.connectionAmount, 0);
}

// One unit is placed for each entry in levels. The dwarves need seven at whatever level, Seers
// look at whether their number is odd, and Blackjacks add up their levels and need exactly 21. The
// sum 6 + 6 + 5 + 4 meets it and 6 + 6 + 5 + 3 misses it.
TEST_F(KindRulesTest, CountKindsByTheirNumberOnTheBoard) {
  struct Case {
    int kind;
    std::vector<int> levels;
    std::function<bool(const Unit&)> state;
    bool expected;
  };
  const std::vector<Case> cases = {
      {K(UnitName::SEVEN_DWARVES), {1, 1, 1, 1, 1, 1}, [](const Unit& u) { return u.kindState.dwarfEnraged; }, false},
      {K(UnitName::SEVEN_DWARVES), {1, 1, 1, 1, 1, 1, 2}, [](const Unit& u) { return u.kindState.dwarfEnraged; }, true},
      {K(UnitName::SEER), {1}, [](const Unit& u) { return u.kindState.seerOdd; }, true},
      {K(UnitName::SEER), {1, 3}, [](const Unit& u) { return u.kindState.seerOdd; }, false},
      {K(UnitName::SEER), {1, 3, 2}, [](const Unit& u) { return u.kindState.seerOdd; }, true},
      {K(UnitName::BLACKJACK), {6, 6, 5, 4}, [](const Unit& u) { return u.kindState.blackjacksEnraged && u.CanAttack(); }, true},
      {K(UnitName::BLACKJACK), {6, 6, 5, 3}, [](const Unit& u) { return u.kindState.blackjacksEnraged; }, false},
  };
  SetDeck(DeckOfKinds({K(UnitName::SEVEN_DWARVES), K(UnitName::SEER), K(UnitName::BLACKJACK), K(UnitName::ARCHER),
                       K(UnitName::COBRA)}));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " x" + std::to_string(c.levels.size()));
    // Units left from the case before would change the counts, so the board is emptied first.
    for (Unit* u : manager.board().GetAllUnits())
      if (!u->IsEmptyUnit()) manager.DestroyUnit(*u);
    std::vector<Unit*> placed;
    for (size_t i = 0; i < c.levels.size(); ++i)
      placed.push_back(&Place(static_cast<int>(i) / 3, static_cast<int>(i) % 3, c.kind, c.levels[i]));
    // The dispatch is told about one unit only, yet the check below expects the new state on all
    // units of the kind.
    manager.ProcessSpecialUnits(units::SpecialUnit{placed.front(), c.kind, -1, {}, {}}, nullptr);
    for (Unit* u : placed) EXPECT_EQ(c.state(*u), c.expected);
  }
}

TEST_F(KindRulesTest, BlackjacksOverTwentyOneGoBustAndStopShooting) {
  DeckWith(K(UnitName::BLACKJACK));
  const int bj = K(UnitName::BLACKJACK);
  std::vector<Unit*> placed{&Place(0, 0, bj, 6), &Place(0, 1, bj, 6), &Place(0, 2, bj, 5), &Place(1, 0, bj, 4)};
  rules.Blackjack(manager);
  for (Unit* u : placed) EXPECT_TRUE(u->isBlackJackEnrageActive);
  // Adds 1 to a sum of 21. The rule must take the rage back and stop the attack on the units that
  // were enraged a moment before, not just on the new one.
  placed.push_back(&Place(1, 1, bj, 1));
  rules.Blackjack(manager);
  for (Unit* u : placed) {
    EXPECT_EQ(u->kindState.blackjackStarCount, 22);
    EXPECT_FALSE(u->isBlackJackEnrageActive);
    EXPECT_FALSE(u->CanAttack());
  }
}

TEST_F(KindRulesTest, HermitsAreAloneOnlyWithoutAnOrthogonalHermit) {
  DeckWith(K(UnitName::PEACEMAKER));
  const int p = K(UnitName::PEACEMAKER);
  Unit& a = Place(0, 0, p);
  Unit& b = Place(1, 1, p);  // diagonal: both alone
  rules.Hermit(manager);
  EXPECT_TRUE(a.kindState.hermitAlone);
  EXPECT_TRUE(b.kindState.hermitAlone);
  // Being many depends on the number on the board and not on their places, so two Hermits that are
  // each alone still count as many.
  EXPECT_TRUE(a.kindState.hermitMany);
  Unit& c = Place(1, 0, p);  // beside both
  rules.Hermit(manager);
  EXPECT_FALSE(a.kindState.hermitAlone);
  EXPECT_FALSE(b.kindState.hermitAlone);
  EXPECT_FALSE(c.kindState.hermitAlone);
  // The count covers the whole board, the unit itself included.
  EXPECT_EQ(c.kindState.hermitCount, 3);
}

// The thresholds match those of the officer's attack: the stun from level 3, the one-shot from 4
// and the splash from 5. The flags set here are the unit's own state, next to what the attack
// does.
TEST_F(KindRulesTest, RankedOfficerAbilitiesFollowItsMergeLevel) {
  DeckWith(K(UnitName::RANKED_OFFICER));
  // level -> stun, one-shot, splash
  const std::array<std::array<bool, 3>, 6> table{{{false, false, false},
                                                  {false, false, false},
                                                  {true, false, false},
                                                  {true, true, false},
                                                  {true, true, true},
                                                  {true, true, true}}};
  for (int level = 1; level <= 6; ++level) {
    // Each level gets a cell of its own and the earlier ones stay, so level 4 stands at 1,0. The
    // single dispatch handles just the unit passed in.
    Unit& u = Place((level - 1) / 3, (level - 1) % 3, K(UnitName::RANKED_OFFICER), level);
    manager.ProcessSingleSpecialUnit(u);
    const auto& row = table[static_cast<size_t>(level - 1)];
    EXPECT_EQ(u.kindState.isStunEnabled, row[0]) << level;
    EXPECT_EQ(u.kindState.isOneshotEnabled, row[1]) << level;
    EXPECT_EQ(u.kindState.isSplashEnabled, row[2]) << level;
  }
}

// Two dwarves are far fewer than the seven the count rule asks for, so this rage comes from the
// awakening alone.
TEST_F(KindRulesTest, AwakenedDwarfMergeEnragesAnyNumberForItsDuration) {
  DeckWith(K(UnitName::SEVEN_DWARVES), 3);
  const int d = K(UnitName::SEVEN_DWARVES);
  Unit& a = Awakened(Place(0, 0, d));
  Unit& b = Awakened(Place(0, 1, d));
  // Only the unit given to the rule has a duration. The rage still reaches the other dwarf and
  // ends for both after these 5 seconds.
  a.EditModel().awakeningOne.duration = 5;
  rules.ProcessSevenDwarfes(manager, a);
  EXPECT_TRUE(a.kindState.dwarfEnraged);
  EXPECT_TRUE(b.kindState.dwarfEnraged);
  Advance(4.9);
  EXPECT_TRUE(b.kindState.dwarfEnraged);
  // The time is now 5.1 seconds, just past the end.
  Advance(0.2);
  EXPECT_FALSE(a.kindState.dwarfEnraged);
  EXPECT_FALSE(b.kindState.dwarfEnraged);
}

TEST_F(KindRulesTest, ProphetGrowthTimerPausesWithTheUnitAndGrowsOrShrinksIt) {
  DeckWith(K(UnitName::PROPHET));
  GrowthEffectData data;
  // Sets a success chance of 50 and a growth every 10 seconds.
  data.chance.value = 50;
  data.interval.value = 10;
  Unit& p = Place(2, 1, K(UnitName::PROPHET), 2);
  p.EditModel().effect = std::make_shared<GrowthEffect>(data);
  manager.ProcessSpecialUnitsAndApplyAuras(p);
  ASSERT_TRUE(p.KindTimer().IsActive());
  Advance(4);
  p.SetAnimatorPause(true);  // asleep or frozen: the growth waits
  Advance(20);
  // 24 seconds have gone by but only 4 counted. A timer that ignored the pause would have drawn
  // twice by now.
  EXPECT_EQ(random.CountOf("growth"), 0);
  p.SetAnimatorPause(false);
  // The outcome is scripted before the timer runs out, as the draw happens inside the next
  // Advance.
  random.Script("growth", {1});
  random.Script("newUnit", {0});
  // 4 seconds before the pause and 6.1 after it make 10.1, enough for exactly one growth.
  Advance(6.1);
  EXPECT_EQ(random.CountOf("growth"), 1);
  EXPECT_EQ(p.MergeLevel(), 3);
  // A failed growth at level 1 removes the unit.
  Unit& small = Place(3, 1, K(UnitName::PROPHET), 1);
  small.EditModel().effect = std::make_shared<GrowthEffect>(data);
  manager.ProcessSpecialUnitsAndApplyAuras(small);
  random.Script("growth", {0});
  Advance(10.1);
  EXPECT_TRUE(small.IsEmptyUnit());
}

// Two level 5 units would normally give level 6. This kind gives level 3 on a won draw, and a lost
// one removes the target along with the dragged unit.
TEST_F(KindRulesTest, TripleSevenMergeGivesLevelThreeOrLosesBoth) {
  DeckWith(K(UnitName::TRIPLE_SEVEN));
  const int t = K(UnitName::TRIPLE_SEVEN);
  for (int success : {1, 0}) {
    SCOPED_TRACE(success);
    Unit& d = Place(0, 0, t, 5);
    Unit& target = Place(0, 1, t, 5);
    random.Script("mergePercentage", {success});
    random.Script("newUnit", {0});
    ASSERT_TRUE(manager.MergeUnits(d, target, false));
    EXPECT_TRUE(d.IsEmptyUnit());
    if (success) {
      EXPECT_EQ(target.MergeLevel(), 3);
    } else {
      EXPECT_TRUE(target.IsEmptyUnit());
    }
    // The next round places its units on the same cells.
    for (Unit* u : manager.board().GetAllUnits())
      if (!u->IsEmptyUnit()) manager.DestroyUnit(*u);
  }
}

TEST_F(KindRulesTest, GenieWithoutAwakeningsSummonsOneExtraUnitAndKeepsTheShownNextUnit) {
  DeckWith(K(UnitName::GENIE));
  random.Script("summonMerge", {2});
  // Draws the next unit from the script above, so there is a shown unit that the extra summon
  // could wrongly replace.
  manager.SetNextUnitIndex(true);
  Unit& a = Place(0, 0, K(UnitName::GENIE), 1);
  Unit& b = Place(0, 1, K(UnitName::GENIE), 1);
  random.Script("newUnit", {3});
  ASSERT_TRUE(manager.MergeUnits(a, b, false));
  // Counted after the merge, so its own change in units is not mistaken for the extra one.
  const int before = manager.board().ActiveUnitsCount();
  const int next = manager.NextUnitBattleDeckIndex();
  const int nextDraws = random.CountOf("summonMerge");
  // The extra unit arrives shortly after the merge and not within it, so time has to pass before
  // the count rises.
  Advance(0.2);
  EXPECT_EQ(manager.board().ActiveUnitsCount(), before + 1);
  EXPECT_EQ(manager.NextUnitBattleDeckIndex(), next) << "the player's next unit stays";
  // The extra summon must not use up a draw for the next unit, as that would shift what the player
  // gets later.
  EXPECT_EQ(random.CountOf("summonMerge"), nextDraws);
  // At card level 1 there must be no awakening draw at all, not merely a lost one.
  EXPECT_EQ(random.CountOf("awakening"), 0);
}

// Both merged units carry a speed value of 15. The map from kind to buff must hold a single entry
// of 15, where adding both would give 30.
TEST_F(KindRulesTest, JokerFirstAwakeningGivesTheMergeResultItsSpeedOnce) {
  DeckWith(K(UnitName::JOKER), 3);
  const int j = K(UnitName::JOKER);
  Unit& a = Awakened(Place(0, 0, j, 2));
  Unit& b = Awakened(Place(0, 1, j, 2));
  a.EditModel().awakeningOne.buff_value = 15;
  b.EditModel().awakeningOne.buff_value = 15;
  std::map<int, float> buffs;
  // Calls the hooks without a real merge. They take the resulting unit, the dragged one and the
  // target, and write their buffs into the map.
  rules.MergeHooks(manager, b, a, b, buffs);
  ASSERT_EQ(buffs.size(), 1u);
  EXPECT_EQ(buffs[j], 15);
}

// The rockets' draws are the merging player's; the other board throws them.
TEST_F(KindRulesTest, HeartbreakerAndRocketeerMergesDrawTheirRocketsForTheOtherBoard) {
  // The text in expected lists the flags as raised. For the Heartbreaker these are the first
  // rocket's draw, the second one's and whether the awakening added that second rocket. The
  // Rocketeer has one flag only.
  struct Case {
    int kind;
    bool awakened;
    std::vector<int> awakening, backfires;
    const char* expected;
  };
  const Case cases[] = {
      {K(UnitName::HEARTBREAKER), false, {}, {1}, "heart 1 0 0"},
      {K(UnitName::HEARTBREAKER), true, {1}, {1, 0}, "heart 1 0 1"},
      {K(UnitName::HEARTBREAKER), true, {0}, {0}, "heart 0 0 0"},
      {K(UnitName::ROCKETEER), false, {}, {1}, "rocket 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    DeckWith(c.kind, 3);
    std::vector<std::string> raised;
    const int h = manager.HeartBreakerEvent.Subscribe([&](bool notUser, Unit&, bool b1, bool b2, bool d) {
      EXPECT_FALSE(notUser) << "raised for the other board";
      raised.push_back("heart " + std::to_string(b1) + " " + std::to_string(b2) + " " + std::to_string(d));
    });
    const int r = manager.SetRandomUnitMergeLevel.Subscribe(
        [&](bool, Unit&, bool success) { raised.push_back("rocket " + std::to_string(success)); });
    Unit& a = Place(0, 0, c.kind, 2);
    Unit& b = Place(0, 1, c.kind, 2);
    if (c.awakened) Awakened(a), Awakened(b);
    random.Script("awakening", c.awakening);
    // The two kinds draw under different names, so a script under the wrong name would never be
    // read.
    random.Script(c.kind == K(UnitName::ROCKETEER) ? "mergePercentage" : "mergeOpponentPercentage", c.backfires);
    std::map<int, float> buffs;
    rules.MergeHooks(manager, b, a, b, buffs);
    EXPECT_EQ(raised, (std::vector<std::string>{c.expected}));
    // The handlers refer to raised, which ends with this round. They must be gone before the next
    // one.
    manager.HeartBreakerEvent.Unsubscribe(h);
    manager.SetRandomUnitMergeLevel.Unsubscribe(r);
    manager.DestroyUnit(a);
    manager.DestroyUnit(b);
  }
}

}  // namespace
}  // namespace battle::abilities

namespace battle::abilities {
namespace {

// Puts the kinds with their own merge rules into one deck at card level 5, so that both awakenings
// are open. Whether a unit uses them still depends on its is_awakeable flag.
class MergeVariantsTest : public KindRulesTest {
 protected:
  MergeVariantsTest() {
    SetDeck(DeckOfKinds({K(UnitName::MENTOR), K(UnitName::NURSE), K(UnitName::CHAMELEON), K(UnitName::ARCHER),
                         K(UnitName::TRANSFORMER)},
                        5));
  }
};

// The awakened gain is added and held at level 6: 5 + 3 stays at 6 while 2 + 3 gives 5. Without
// the awakening the jump is ignored and the target rises by one.
TEST_F(MergeVariantsTest, MentorRaisesItsTargetAndNeverPastTheTopLevel) {
  struct Case {
    int targetLevel;
    bool awakened;
    int jump;
    int expected;
  };
  for (const Case c : {Case{5, false, 0, 6}, Case{5, true, 3, 6}, Case{2, true, 3, 5}, Case{2, false, 3, 3}}) {
    SCOPED_TRACE(std::to_string(c.targetLevel) + (c.awakened ? " awakened" : ""));
    Unit& mentor = Place(0, 0, K(UnitName::MENTOR), c.targetLevel);
    Unit& target = Place(1, 0, K(UnitName::ARCHER), c.targetLevel);
    mentor.EditModel().is_awakeable = c.awakened;
    mentor.EditModel().awakeningOne.buff_value = static_cast<float>(c.jump);
    random.Script("awakening", {1});
    ASSERT_TRUE(manager.MergeUnits(mentor, target, false));
    EXPECT_TRUE(mentor.IsEmptyUnit());
    EXPECT_EQ(target.Index(), K(UnitName::ARCHER)) << "the target keeps its kind";
    EXPECT_EQ(target.MergeLevel(), c.expected);
    // The 3 is the slot of cell 1,0, counted as 3 x 1 + 0.
    EXPECT_EQ(network.Count("level 3 " + std::to_string(c.expected) + " mentored"), 1);
    manager.DestroyUnit(target);
    // The first two cases send the same message. With the old log still there, the second would
    // count it twice.
    network.log.clear();
  }
}

// The shipped Mentor card at an awakened level (the deck's card level 5):
// whether or not its first awakening's draw comes up, teaching a unit
// promotes it (the awakening's value is the levels gained in place of one).
TEST_F(MergeVariantsTest, TheShippedAwakenedMentorStillPromotes) {
  auto config =
      core::lobby::LobbyConfiguration::Parse(test_support::ReadSourceFile("data/lobby/lobby_config.json"));
  ASSERT_TRUE(config.ok()) << config.error().message;
  const core::lobby::UnitSerializable* shipped = config.value().Unit(K(UnitName::MENTOR));
  ASSERT_NE(shipped, nullptr);
  ASSERT_EQ(shipped->is_awakeable, 1);
  // Copies the awakening from its configuration form into the one that units use, field by field
  // in the order the target type expects.
  auto awakening = [](const core::lobby::UnitAwakeningSerializable& a) {
    return units::Awakening{a.description, a.duration, a.chance, a.buff_value, a.target_count};
  };
  for (int drawn : {1, 0}) {
    SCOPED_TRACE(drawn ? "the awakening's draw came up" : "the awakening's draw failed");
    Unit& mentor = Place(0, 0, K(UnitName::MENTOR), 2);
    Unit& target = Place(1, 0, K(UnitName::ARCHER), 2);
    mentor.EditModel().is_awakeable = true;
    mentor.EditModel().awakeningOne = awakening(shipped->awakening_effect1);
    mentor.EditModel().awakeningTwo = awakening(shipped->awakening_effect2);
    random.Script("awakening", {drawn});
    ASSERT_TRUE(manager.MergeUnits(mentor, target, false));
    EXPECT_TRUE(mentor.IsEmptyUnit());
    // Holds for both outcomes. A lost draw must fall back to the normal single level and never
    // leave the target where it was.
    EXPECT_GT(target.MergeLevel(), 2);
    if (drawn) { EXPECT_GT(target.MergeLevel(), 3) << "the awakened promotion skips a level"; }
    manager.DestroyUnit(target);
  }
}

// Level 6 is the top, where a merge that raises its target would have no room. The Nurse leaves
// the target's level alone, so she may still be used there, and it counts as a quest merge.
TEST_F(MergeVariantsTest, NurseGivesItsCheerToAnyUnitOfItsLevelAndLeaves) {
  Unit& nurse = Place(0, 0, K(UnitName::NURSE), 6);
  Unit& target = Place(1, 0, K(UnitName::ARCHER), 6);
  ASSERT_TRUE(manager.MergeUnits(nurse, target, false)) << "level 6 is allowed";
  EXPECT_TRUE(nurse.IsEmptyUnit());
  EXPECT_EQ(target.MergeLevel(), 6);
  EXPECT_EQ(match.questMerges, 1);
}

// The golden state lifts the rule of equal levels. The Chameleon takes over the kind but keeps
// level 2, and the copied unit stays on the board unchanged at 5.
TEST_F(MergeVariantsTest, GoldenChameleonCopiesAHigherUnitAtItsOwnLevel) {
  Unit& chameleon = Place(0, 0, K(UnitName::CHAMELEON), 2);
  Unit& archer = Place(1, 0, K(UnitName::ARCHER), 5);
  EXPECT_FALSE(manager.MergeUnits(chameleon, archer, false)) << "not golden: levels must match";
  chameleon.isGolden = true;
  ASSERT_TRUE(manager.MergeUnits(chameleon, archer, false));
  EXPECT_EQ(chameleon.Index(), K(UnitName::ARCHER));
  // The reference still names the same unit object, whose kind has changed in place.
  EXPECT_EQ(chameleon.MergeLevel(), 2);
  EXPECT_EQ(archer.MergeLevel(), 5);
}

TEST_F(MergeVariantsTest, TopLevelChameleonOnAChameleonIsRefusedAndNotCounted) {
  Unit& a = Place(0, 0, K(UnitName::CHAMELEON), 6);
  Unit& b = Place(1, 0, K(UnitName::CHAMELEON), 6);
  const std::string before = Picture();
  EXPECT_FALSE(manager.MergeUnits(a, b, false));
  // A refused merge must leave no trace, so the whole picture of the board is compared and not
  // just the two units.
  EXPECT_EQ(Picture(), before);
  EXPECT_EQ(match.questMerges, 0);
}

TEST_F(MergeVariantsTest, TransformerOnCooldownFallsBackToThePlainMerge) {
  Unit& t = Place(0, 0, K(UnitName::TRANSFORMER), 2);
  Unit& other = Place(1, 0, K(UnitName::TRANSFORMER), 2);
  // A newly placed Transformer starts on its cooldown, which is the state this test needs.
  ASSERT_TRUE(t.isTransformerCooldown);
  random.Script("newUnit", {3});
  ASSERT_TRUE(manager.MergeUnits(t, other, false));
  EXPECT_TRUE(t.IsEmptyUnit()) << "a plain merge, not a transform";
  EXPECT_EQ(other.MergeLevel(), 3);
}

}  // namespace
}  // namespace battle::abilities

// The kinds on timers of their own, and the Switchero's switch.
namespace battle::abilities {
namespace {

using testing::Flat;
using testing::PlainAttackData;

TEST_F(KindRulesTest, SwitcheroSleepsAfterASwitchWhileTheUnitItMovedIsShielded) {
  DeckWith(K(UnitName::SWITCHERO));
  Unit& s = Place(0, 0, K(UnitName::SWITCHERO), 2);
  // The Switchero sleeps for 3 seconds, and the unit it moved is shielded for 5.
  s.EditModel().effect = std::make_shared<SwitcheroEffect>(SwitcheroEffectData{Flat(3), Flat(5)});
  Unit& archer = Place(1, 0, K(UnitName::ARCHER), 2);
  Place(2, 0, K(UnitName::COBRA), 2);
  ASSERT_TRUE(manager.MergeUnits(s, archer, false));
  // The two units have changed cells. The references still follow the units, so s is now found at
  // 1,0.
  ASSERT_EQ(&At(1, 0), &s);
  ASSERT_EQ(&At(0, 0), &archer);
  EXPECT_TRUE(s.IsSwitcheroSleeping);
  EXPECT_TRUE(s.IsAnimatorPaused);
  EXPECT_TRUE(archer.HasProtection(false, false));
  EXPECT_FALSE(manager.MergeUnits(s, At(2, 0), false)) << "asleep: no second switch";
  Advance(2.9);
  EXPECT_TRUE(s.SwitcheroMoveBlocked);
  // The time is 3.1 seconds. The sleep is over while the shield still has almost 2 seconds left.
  Advance(0.2);
  EXPECT_FALSE(s.IsSwitcheroSleeping);
  EXPECT_FALSE(s.SwitcheroMoveBlocked);
  EXPECT_FALSE(s.IsAnimatorPaused);
  // Waking is announced exactly once, under the slot the unit has now.
  EXPECT_EQ(network.Count("switcheroSleeping " + std::to_string(s.TowerIndex()) + " 0"), 1);
  EXPECT_TRUE(archer.switcheroShield);
  // The time is 5.1 seconds, just past the shield's end.
  Advance(2);
  EXPECT_FALSE(archer.HasProtection(false, false));
  EXPECT_TRUE(manager.MergeUnits(s, At(2, 0), false)) << "awake: it switches again";
}

// Grow steps at 3, 6 and 9 s and a demotion at 10 s; play stopping holds
// the timer; the last level leaves the board as the Chef's own removal.
TEST_F(KindRulesTest, ChefGrowsEveryStepAndIsDemotedAtTheEndOfItsTimer) {
  DeckWith(K(UnitName::CHEF));
  Unit& chef = Place(2, 1, K(UnitName::CHEF), 2);
  // Damage grows by 10 percent every 3 seconds, and the demotion comes after 10.
  auto attack = std::make_shared<ChefAttack>(PlainAttackData(1, 100), ChefAttackData{Flat(10), Flat(3), Flat(10)});
  chef.EditModel().attack = attack;
  manager.ProcessSpecialUnitsAndApplyAuras(chef);
  ASSERT_TRUE(chef.KindTimer().IsActive());
  std::vector<int> steps;
  // The samples fall at 2.9, 3.1, 6.1 and 9.1 seconds, so each later one lies just past a grow
  // step.
  for (double t : {2.9, 0.2, 3.0, 3.0}) {
    Advance(t);
    steps.push_back(attack->buffCounter);
  }
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(chef.MergeLevel(), 2);
  // Reaches 10.1 seconds. The demotion resets the counter, and the timer starts over with about
  // 0.1 seconds already used.
  Advance(1.0);
  EXPECT_EQ(chef.MergeLevel(), 1);
  EXPECT_EQ(attack->buffCounter, 0) << "a demotion starts the grow steps over";
  EXPECT_EQ(network.Count("level " + std::to_string(chef.TowerIndex()) + " 1"), 1);
  manager.SetIsPlaying(false);
  Advance(30);
  EXPECT_EQ(chef.MergeLevel(), 1) << "stopped play holds the timer";
  manager.SetIsPlaying(true);
  // With the 0.1 from before this makes 9.8 seconds of play, still short of the second demotion.
  // The 30 stopped seconds must not count.
  Advance(9.7);
  EXPECT_EQ(chef.MergeLevel(), 1);
  // Passes the 10 seconds at level 1. No lower level exists, so the unit leaves the board.
  Advance(0.4);
  EXPECT_TRUE(chef.IsEmptyUnit());
  EXPECT_EQ(network.Count("remove 0 2,1 chef"), 1);
}

// A timer started between waves (a kind loaded while play is stopped) waits
// for play as the running ones do.
TEST_F(KindRulesTest, AKindTimerStartedWhilePlayIsStoppedWaitsForPlay) {
  DeckWith(K(UnitName::CHEF));
  manager.SetIsPlaying(false);
  Unit& chef = Place(1, 1, K(UnitName::CHEF), 2);
  auto attack = std::make_shared<ChefAttack>(PlainAttackData(1, 100), ChefAttackData{Flat(10), Flat(3), Flat(10)});
  chef.EditModel().attack = attack;
  manager.ProcessSpecialUnitsAndApplyAuras(chef);
  // The timer has to exist already while play is stopped. If it were only created when play
  // starts, the wait below would prove nothing.
  ASSERT_TRUE(chef.KindTimer().IsActive());
  Advance(30);
  EXPECT_EQ(attack->buffCounter, 0);
  EXPECT_EQ(chef.MergeLevel(), 2);
  manager.SetIsPlaying(true);
  // Play time starts from zero here, so 3.1 seconds bring exactly one grow step.
  Advance(3.1);
  EXPECT_EQ(attack->buffCounter, 1);
}

// The wolf is calm for 5 seconds and rages for 3, so it is enraged from 5 to 8 and again from 13.
// The bomb is ready every 4 seconds, at 4, 8 and 12. The samples lie just before and after most of
// these moments.
TEST_F(KindRulesTest, WerewolfRagesInALoopAndTheFearUnitReadiesItsBombOnItsCooldown) {
  DeckWith(K(UnitName::WEREWOLF));
  Unit& wolf = Place(0, 0, K(UnitName::WEREWOLF), 1);
  auto wolfAttack =
      std::make_shared<WereWolfAttack>(PlainAttackData(1, 100), WereWolfAttackData{Flat(3), Flat(5), Flat(40)});
  wolf.EditModel().attack = wolfAttack;
  Unit& fear = Place(1, 0, K(UnitName::FEAR), 1);
  const FearEffect fearEffect(FearEffectData{Flat(3), Flat(50), Flat(20), Flat(4)});
  fear.EditModel().effect = std::make_shared<FearEffect>(fearEffect);
  // Built from the same effect data as the unit's effect, since the attack and the timer work with
  // the same numbers.
  auto fearAttack = std::make_shared<FearAttack>(PlainAttackData(1, 10), fearEffect);
  fear.EditModel().attack = fearAttack;
  manager.ProcessSpecialUnitsAndApplyAuras(wolf);
  manager.ProcessSpecialUnitsAndApplyAuras(fear);
  std::vector<bool> rage, ready;
  for (double t : {3.9, 0.2, 0.8, 0.2, 2.8, 0.2, 4.8, 0.2}) {
    Advance(t);
    rage.push_back(wolf.kindState.isEnraged);
    ready.push_back(fearAttack->fearAttackReady);
    // Cleared after each sample, so a true value means that the bomb became ready since the last
    // one.
    fearAttack->fearAttackReady = false;
  }
  // At 3.9, 4.1, 4.9, 5.1, 7.9, 8.1, 12.9 and 13.1 s.
  EXPECT_EQ(rage, (std::vector<bool>{false, false, false, true, true, false, false, true}));
  EXPECT_EQ(ready, (std::vector<bool>{false, true, false, false, false, true, true, false}));
  // At 13.1 seconds the wolf is in its second rage, which is the state the removal has to clean
  // up.
  manager.DestroyUnit(wolf);
  EXPECT_FALSE(wolfAttack->isEnraged) << "a Werewolf leaving in its rage takes the rage along";
}

// Create runs a single summon and turns the aura's three flags into one bonus, so the tests can
// compare the outcome and the number of draws. It also checks that exactly one flag is set, or
// none, and that the network was told the same bonus.
class CyborcBonusTest : public KindRulesTest {
 protected:
  // A new awakenable Cyborc of a deck at card level `rank`, after its
  // creation's draws: the bonus its aura took.
  core::CyborcBuffType Create(int rank, std::vector<int> awakening, int& draws) {
    DeckWith(K(UnitName::CYBORC), rank);
    Unit& cyborc = Awakened(Place(0, 0, K(UnitName::CYBORC), 1));
    auto aura = std::make_shared<CyborcAura>();
    cyborc.EditModel().aura = aura;
    random.Script("awakening", std::move(awakening));
    // Emptied so that the counts below cover this summon only.
    network.log.clear();
    // The counter runs on through the whole test, so the draws of this summon are a difference.
    const int before = random.CountOf("awakening");
    manager.ProcessOnSummonEffectUnits(cyborc, 0);
    draws = random.CountOf("awakening") - before;
    using T = core::CyborcBuffType;
    const T shown = aura->isAbilityMegaBuffed    ? T::BOTH
                    : aura->isAbilityRowBuffed   ? T::DAMAGE
                    : aura->isAbilityColumnBuffed ? T::ATTACK_SPEED
                                                 : T::NONE;
    const int sent = network.Count("cyborc 0 " + std::to_string(static_cast<int>(shown)));
    // Counts the messages for slot 0 whatever their bonus. Together with the next check this rules
    // out a second message with another value.
    EXPECT_EQ(network.Count("cyborc 0"), shown == T::NONE ? 0 : 1);
    EXPECT_EQ(sent, shown == T::NONE ? 0 : 1) << "the record carries the drawn bonus";
    EXPECT_EQ(aura->isAbilityMegaBuffed + aura->isAbilityRowBuffed + aura->isAbilityColumnBuffed,
              shown == T::NONE ? 0 : 1);
    // Frees cell 0,0 for the next call.
    manager.DestroyUnit(cyborc);
    return shown;
  }
};

// Both parts on the second awakening's draw, else one part (a coin picks
// the row's damage or the column's speed) on the first's.
TEST_F(CyborcBonusTest, SecondAwakeningDrawsFirstThenTheFirstWithItsCoin) {
  struct Case {
    std::vector<int> awakening;
    core::CyborcBuffType expected;
  };
  using T = core::CyborcBuffType;
  // A single win on the second awakening gives both parts and ends the drawing. After a loss there
  // the first awakening draws, and only its win leads to the coin, where 1 means damage and 0
  // attack speed. Two losses give no bonus and no coin.
  const Case cases[] = {
      {{1}, T::BOTH}, {{0, 1, 1}, T::DAMAGE}, {{0, 1, 0}, T::ATTACK_SPEED}, {{0, 0}, T::NONE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.expected));
    int draws = 0;
    EXPECT_EQ(Create(5, c.awakening, draws), c.expected);
    // An extra or a missing draw would shift the draws that follow, so their number is checked as
    // well as the result.
    EXPECT_EQ(draws, static_cast<int>(c.awakening.size()));
  }
}

// Card level 3 opens the first awakening only. The two wins are read as its own draw and the coin,
// which gives damage. Had the second awakening drawn first, one win would have given both parts.
TEST_F(CyborcBonusTest, FirstAwakeningAloneDrawsNoSecondAwakeningChance) {
  int draws = 0;
  EXPECT_EQ(Create(3, {1, 1}, draws), core::CyborcBuffType::DAMAGE);
  EXPECT_EQ(draws, 2);
}

// A full row of Cyborcs gives each the row bonus; one leaving (the dispatch
// of its removal) takes it back from the others with its old aura's buff.
TEST_F(CyborcBonusTest, AFullRowIsBonusedUntilOneOfItsCyborcsLeaves) {
  DeckWith(K(UnitName::CYBORC), 1);
  std::vector<std::shared_ptr<CyborcAura>> auras;
  std::vector<Unit*> row;
  for (int x = 0; x < 5; ++x) {
    Unit& u = Place(x, 0, K(UnitName::CYBORC), 1);
    auto aura = std::make_shared<CyborcAura>();
    auto buff = std::make_shared<DamageAndSpeedBuff>(std::make_shared<DamageBuff>(DamageBuffData{20, 1, 0, 3, 0, 3, 0, 3}),
                                                     std::make_shared<SpeedBuff>(SpeedBuffData{10, 1, 0, 3, 0, 3, 0, 3}));
    u.EditModel().aura = aura;
    u.EditModel().buff = buff;
    // The aura data holds the same buff object as the model. The removal needs it to take the
    // bonus back.
    u.SetAuraData(units::AuraData{nullptr, buff});
    auras.push_back(aura);
    row.push_back(&u);
  }
  // The rule is called once, for the unit in the middle, after all five stand. One arrival must be
  // enough to find the full row and give each of its units the bonus.
  units::SpecialUnit arrival;
  arrival.unit = row[2];
  arrival.newIndex = K(UnitName::CYBORC);
  rules.Cyborc(manager, arrival);
  for (const auto& a : auras) EXPECT_TRUE(a->IsRowBuffed);
  // Goes through the manager and not the rule, so the test also covers the dispatch that follows a
  // removal.
  manager.DestroyUnit(*row[4]);
  for (int x = 0; x < 4; ++x) EXPECT_FALSE(auras[static_cast<size_t>(x)]->IsRowBuffed) << x;
}

// Three wins are scripted but card level 1 opens no awakening. The count of 0 shows that the
// scripted draws were not even asked for.
TEST_F(CyborcBonusTest, WithoutAnAwakeningNothingIsDrawn) {
  int draws = 0;
  EXPECT_EQ(Create(1, {1, 1, 1}, draws), core::CyborcBuffType::NONE);
  EXPECT_EQ(draws, 0);
}

}  // namespace
}  // namespace battle::abilities
