/*
 * Drives a UnitManager through summons, merges, power-ups and client replays, and checks the board
 * together with what reaches the network, match, rule and random doubles. A test scripts the named
 * random streams first, then calls the manager, then steps a runtime by hand, because appearing
 * and rule dispatch need time to pass. Summon depends on that order: the next unit is drawn before
 * the spot, and GenerateUnit uses both. Many checks also count draws, since a refused request must
 * leave the streams untouched. Later fixtures add a client copy fed with the server's results, the
 * shipped unit data, deck-wide rules and the rage look.
 */
#include "battle/units/unit_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "battle/units/unit_model_builder.h"
#include "core/lobby/lobby_configuration.h"
#include "tests/support/units/board_fixture.h"
#include "tests/support/units/manager_fixture.h"
#include "tests/support/units/match_doubles.h"
#include "tests/support/source_files.h"

namespace battle::units {
namespace {

using core::UnitAction;
using core::UnitName;
using ::testing::ElementsAre;
using namespace battle::units::testing;

// Deck: archer, cobra, bolt, ice, fire dragon.
std::array<BattleDeckElement, 5> PlainDeck() {
  // Tests name cards by their position in this list, not by kind number: scripting 2 gives bolt
  // and 4 gives fire dragon. Reordering the cards changes what those scripts mean.
  return {BattleDeckElement{K(UnitName::ARCHER), "a", 3, 1}, BattleDeckElement{K(UnitName::COBRA), "b", 1, 1},
          BattleDeckElement{K(UnitName::BOLT), "c", 1, 1}, BattleDeckElement{K(UnitName::ICE), "d", 1, 1},
          BattleDeckElement{K(UnitName::FIRE_DRAGON), "e", 5, 1}};
}

// One board in the server role with a double for each thing it talks to. The manager gets the deck
// in the constructor, so a test can draw straight away.
class UnitManagerTest : public ::testing::Test {
 protected:
  UnitManagerTest()
      : runtime(SteppedRuntimeOptions()), scope(runtime), objects(true), context(MakeContext()),
        manager(true, objects.units, context, [](int kind, bool) { return ModelOfKind(kind); }, &rules) {
    manager.SetBattleDeck(PlainDeck());
  }
  BoardContext MakeContext() {
    BoardContext c;
    c.network = &network;
    c.match = &match;
    c.random = &random;
    return c;
  }
  void Advance(double seconds) {
    // Steps at most 1/30 s at a time, so 0.06 s becomes one full step and one of about 0.027 s.
    // The small bound keeps rounding residue from adding one more, nearly empty step.
    for (; seconds > 1e-9; seconds -= 1.0 / 30) runtime.Step(static_cast<float>(std::min(seconds, 1.0 / 30)));
  }
  // Summons kind `deckSlot` into the free slot at index `freeIndex` of the
  // free list.
  Unit& Summon(int deckSlot, int freeIndex) {
    // Forces a new next unit, so a card drawn earlier does not get in the way, and GenerateUnit
    // then places it. The spot counts free slots only: with slot 0 taken, index 0 means slot 1.
    random.Script("summonMerge", {deckSlot});
    manager.SetNextUnitIndex(true);
    random.Script("newUnitSpot", {freeIndex});
    auto r = manager.GenerateUnit(true, false, false);
    EXPECT_TRUE(r.has_value());
    return *manager.board().GetUnit((*r)[0], (*r)[1]);
  }

  // The order of these members matters, as they are built from top to bottom. The scope needs the
  // runtime, the context takes the addresses of the doubles, and the manager needs all of them, so
  // it comes last and is destroyed first.
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope;
  RecordingRandom random;
  RecordingNetwork network;
  FakeMatch match;
  RuleSpy rules;
  UnitObjects objects;
  BoardContext context;
  UnitManager manager;
};

TEST_F(UnitManagerTest, SummonUsesTheShownNextUnitAndDrawsANewOne) {
  // The first value becomes the shown next unit, bolt, and is the one summoned. The second is
  // drawn during the summon and becomes the new next unit.
  random.Script("summonMerge", {2, 4});
  manager.SetNextUnitIndex(false);
  manager.SetNextUnitIndex(false);  // already drawn: no second draw
  EXPECT_EQ(random.CountOf("summonMerge"), 1);
  // Free index 7 on an empty board is slot 7, which is column 2, row 1, since 2 * 3 + 1 = 7.
  random.Script("newUnitSpot", {7});
  auto r = manager.GenerateUnit(true, false, false);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ((*r)[0], 2);
  EXPECT_EQ((*r)[1], 1);
  EXPECT_EQ((*r)[2], K(UnitName::FIRE_DRAGON));  // the new next unit
  Unit& u = *manager.board().GetUnit(2, 1);
  EXPECT_EQ(u.Index(), K(UnitName::BOLT));
  EXPECT_EQ(u.MergeLevel(), 1);
  EXPECT_EQ(manager.board().FreeSlotCount(), 14);
  // The record carries the kind number, which is 3 for bolt, and not its deck position 2.
  EXPECT_THAT(network.log, ElementsAre("set 0 2,1 kind 3 level 1"));
}

TEST_F(UnitManagerTest, NoSummonBeforeTheFirstDrawOrOnAFullBoard) {
  // No next unit has been drawn yet, so there is nothing to place. The request must fail before it
  // touches a random stream.
  EXPECT_FALSE(manager.GenerateUnit(true, false, false).has_value());
  EXPECT_TRUE(random.draws.empty());
  for (int i = 0; i < 15; ++i) Summon(0, 0);
  // Fifteen summons have filled the board. Comparing the total number of draws shows that a
  // refused summon takes nothing from the streams.
  const size_t draws = random.draws.size();
  EXPECT_FALSE(manager.GenerateUnit(true, false, false).has_value());
  EXPECT_EQ(random.draws.size(), draws);
}

TEST_F(UnitManagerTest, DestroyedSummonSpendsTheSpotDrawAndShowsTheIndicator) {
  random.Script("summonMerge", {0});
  manager.SetNextUnitIndex(false);
  random.Script("newUnitSpot", {3});
  runtime.time().SetTimeScale(0);  // the indicator ignores the time scale
  // The third argument makes the summon fail. The spot is still drawn, as the indicator has to
  // name a slot, but that slot stays free.
  EXPECT_FALSE(manager.GenerateUnit(true, false, true).has_value());
  EXPECT_EQ(random.CountOf("newUnitSpot"), 1);
  EXPECT_EQ(manager.board().FreeSlotCount(), 15);
  EXPECT_THAT(network.log, ElementsAre("summonDestroy 3 on"));
  Advance(1.0);
  EXPECT_EQ(network.log.size(), 1u);
  Advance(0.2);
  EXPECT_THAT(network.log, ElementsAre("summonDestroy 3 on", "summonDestroy 3 off"));
}

TEST_F(UnitManagerTest, DrawnKindsAvoidTheCurrentKindAndForcedDrawsSpendOneDraw) {
  // Drawing the card the unit already has moves on to the next one, so 2 becomes 3. The last card
  // has no next, so 4 steps back to 3. A different card, 3 for a unit holding 1, is kept as drawn.
  struct Case { int currentSlot, drawn, expectedSlot; } cases[] = {{4, 4, 3}, {2, 2, 3}, {1, 3, 3}};
  for (const auto& c : cases) {
    Unit& u = Summon(c.currentSlot, 0);
    random.Script("newUnit", {c.drawn});
    manager.GenerateRandomUnit(u, 2, false, true, UnitAction::MERGE, 0, false, nullptr);
    EXPECT_EQ(u.Index(), PlainDeck()[c.expectedSlot].index) << c.currentSlot << "/" << c.drawn;
    manager.DestroyUnit(u);
  }
  const int before = random.CountOf("newUnit");
  Unit& u = Summon(0, 0);
  random.Script("newUnit", {0});
  // The forced deck slot 4 wins over the scripted 0, yet the draw is still spent. That keeps the
  // stream at the same position whether or not a kind is forced.
  manager.GenerateRandomUnit(u, 1, false, false, UnitAction::SUMMON, 4, true, nullptr);
  EXPECT_EQ(u.Index(), K(UnitName::FIRE_DRAGON));
  EXPECT_EQ(random.CountOf("newUnit"), before + 1);
}

TEST_F(UnitManagerTest, PlainMergeMakesTheNextKindOneLevelUp) {
  Unit& d = Summon(0, 0);  // archer at slot 0
  Unit& t = Summon(0, 0);  // archer at slot 1
  // Rewrites both units in place as level-3 archers instead of merging up to that level. Tests
  // that merge fresh summons let time pass first, while these two merge at once.
  d.NewUnit(ModelOfKind(K(UnitName::ARCHER)), 3, 3, 1, true, false, UnitAction::NONE);
  t.NewUnit(ModelOfKind(K(UnitName::ARCHER)), 3, 3, 1, true, false, UnitAction::NONE);
  random.Script("summonMerge", {1});
  manager.SetNextUnitIndex(true);  // next: cobra
  // Scripted after the cobra was fixed as the next unit, so the merge uses up the cobra and this
  // value gives the one that follows it.
  random.Script("summonMerge", {3});
  std::vector<std::string> events;
  manager.MergeHappenedForUser.Subscribe([&](bool, float) { events.push_back("forUser"); });
  manager.MergeHappened.Subscribe([&] { events.push_back("merged"); });

  EXPECT_TRUE(manager.MergeUnits(0, 0, 0, 1, false));
  EXPECT_EQ(t.Index(), K(UnitName::COBRA));
  EXPECT_EQ(t.MergeLevel(), 4);
  EXPECT_TRUE(d.IsEmptyUnit());
  EXPECT_EQ(manager.NextUnitBattleDeckIndex(), 3);
  // The order is part of the check: listeners for the user's merge hear of it before those of the
  // general event.
  EXPECT_THAT(events, ElementsAre("forUser", "merged"));
  EXPECT_EQ(match.questMerges, 1);
  EXPECT_EQ(manager.board().FreeSlotCount(), 14);
  EXPECT_THAT(rules.calls, ::testing::Contains("hooks"));
}

TEST_F(UnitManagerTest, InvalidMergeRequestsChangeAndCountNothing) {
  Unit& a = Summon(0, 0);  // slot 0
  Unit& b = Summon(0, 0);  // slot 1
  Summon(1, 0);            // cobra, slot 2
  struct Case { const char* name; int fx, fy, tx, ty; bool pauseDragged; } cases[] = {
      {"same slot", 0, 0, 0, 0, false}, {"empty pair", 4, 0, 4, 1, false},
      {"empty target", 0, 0, 3, 0, false}, {"off board", 0, 0, 5, 0, false},
      {"negative", -1, 0, 0, 1, false}, {"other kind", 0, 0, 0, 2, false},
      {"paused dragged", 0, 0, 0, 1, true},
  };
  // Lets the summoned units appear first, so a refusal comes from the case itself and not from
  // units that are not ready.
  Advance(0.5);
  for (const auto& c : cases) {
    // The paused case uses the coordinates of two equal archers, a merge that would otherwise be
    // valid, so the pause alone has to refuse it. The other cases switch the pause off again.
    a.SetAnimatorPause(c.pauseDragged);
    const size_t draws = random.draws.size();
    EXPECT_FALSE(manager.MergeUnits(c.fx, c.fy, c.tx, c.ty, false)) << c.name;
    EXPECT_EQ(random.draws.size(), draws) << c.name;
    EXPECT_EQ(match.questMerges, 0) << c.name;
    EXPECT_EQ(manager.board().FreeSlotCount(), 12) << c.name;
    EXPECT_EQ(a.MergeLevel(), 1) << c.name;
    EXPECT_EQ(b.MergeLevel(), 1) << c.name;
  }
}

// A merge level is 1 to 6 on every board. A level set outside that range
// changes nothing on the server or on a client: no Clock removal, no unhack,
// no record sent, no level shown; one inside it does all of these.
class MergeLevelRangeTest : public ManagerTest {};

TEST_F(MergeLevelRangeTest, ALevelOutsideOneToSixChangesNothingOnEitherSide) {
  for (const bool server : {true, false}) {
    SCOPED_TRACE(server ? "server" : "client");
    // The first flag is the server role and the second the client role. The manager follows the
    // change although it was built earlier.
    context.role = NetworkRole{server, !server};
    // Each role gets its own column, as the Clock of the first pass is still on the board during
    // the second.
    Unit& clock = Place(server ? 2 : 3, 0, K(UnitName::CLOCK), 6);
    int clockRemovals = 0, shown = 0;
    const int sub = manager.RemoveClockEvent.Subscribe([&](bool, Unit&) { ++clockRemovals; });
    clock.OnMergeLevelChange = [&](int) { ++shown; };
    network.log.clear();
    // 0 and 7 sit right outside the two ends of the range, and the other two lie further out.
    for (const int level : {0, -1, 7, 100}) {
      for (const bool mentored : {false, true}) {
        // Hacks the Clock again before each call, keeping its other hack values, so that an
        // unwanted unhack would show.
        clock.SetHackState(true, clock.partialHackValue, clock.hackHitChance);
        manager.SetUnitMergelevelFunctions(clock, level, mentored);
        EXPECT_EQ(clock.MergeLevel(), 6) << level;
        EXPECT_TRUE(clock.IsHacked) << level;
      }
    }
    EXPECT_EQ(clockRemovals, 0);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(network.log.empty());
    // Inside the range the same call acts.
    manager.SetUnitMergelevelFunctions(clock, 5, true);
    EXPECT_EQ(clock.MergeLevel(), 5);
    EXPECT_EQ(clockRemovals, 1);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(clock.IsHacked);
    // Both roles change the level, but just the server sends the record.
    EXPECT_EQ(network.Count("level " + std::to_string(clock.TowerIndex()) + " 5 mentored"), server ? 1 : 0);
    // The handler and the callback below refer to counters local to this pass. Both are removed
    // before the counters go out of scope, or a later level change would write to dead variables.
    manager.RemoveClockEvent.Unsubscribe(sub);
    clock.OnMergeLevelChange = nullptr;
  }
}

TEST_F(UnitManagerTest, AMergeVariantThatRefusesIsNoMerge) {
  Unit& d = Summon(0, 0);  // slot 0
  Unit& t = Summon(1, 0);  // cobra, slot 1
  struct Case { UnitName dragged; int level; const char* rule; } cases[] = {
      {UnitName::MENTOR, 2, "mentor"},       {UnitName::NURSE, 2, "nurse"},
      {UnitName::CHAMELEON, 2, "copyPaste"}, {UnitName::TRANSFORMER, 2, "transformer"},
      {UnitName::ARCHER, 6, nullptr},  // two level-6 units: no rule holds
  };
  // Rule calls from the two summons arrive a tenth of a second late. They have to run before the
  // loop clears the list, or they would mix with the calls of a merge.
  Advance(0.5);
  int events = 0;
  manager.MergeHappened.Subscribe([&] { ++events; });
  for (const auto& c : cases) {
    d.NewUnit(ModelOfKind(K(c.dragged)), 1, c.level, 1, true, false, UnitAction::NONE);
    // The rule cases pair unlike kinds of equal level, so a plain merge is ruled out and the
    // outcome rests on the variant's answer.
    t.NewUnit(ModelOfKind(c.rule ? K(UnitName::COBRA) : K(UnitName::ARCHER)), 1, c.level, 1, true, false,
              UnitAction::NONE);
    // The cooldown would stand in the way of the transformer case, so it is taken off before the
    // merge.
    d.isTransformerCooldown = false;
    rules.calls.clear();
    const size_t draws = random.draws.size();
    EXPECT_FALSE(manager.MergeUnits(0, 0, 0, 1, false)) << K(c.dragged);
    // The exact list shows that the one matching rule was asked and that a refusal runs no merge
    // hooks.
    if (c.rule) { EXPECT_THAT(rules.calls, ElementsAre(c.rule)); }
    EXPECT_EQ(random.draws.size(), draws) << K(c.dragged);
    EXPECT_EQ(match.questMerges, 0) << K(c.dragged);
    EXPECT_EQ(events, 0) << K(c.dragged);
    EXPECT_EQ(d.Index(), K(c.dragged));
    EXPECT_EQ(d.MergeLevel(), c.level);
    EXPECT_EQ(t.MergeLevel(), c.level);
    EXPECT_EQ(manager.board().FreeSlotCount(), 13);
  }
  // A variant that reports it applied is a merge and counts.
  rules.variantsApply = true;
  d.NewUnit(ModelOfKind(K(UnitName::MENTOR)), 1, 2, 1, true, false, UnitAction::NONE);
  t.NewUnit(ModelOfKind(K(UnitName::COBRA)), 1, 2, 1, true, false, UnitAction::NONE);
  EXPECT_TRUE(manager.MergeUnits(0, 0, 0, 1, false));
  EXPECT_EQ(match.questMerges, 1);
}

TEST_F(UnitManagerTest, MergeFailAndRankBoost) {
  // A failed merge uses up the dragged unit and leaves the target at its old level of 3, unless
  // the target is protected. The boost adds one more level, so 3 becomes 5. From 5 the plain merge
  // already reaches 6, the top, so there is no boost and no indicator.
  struct Case { int modifier; int level; bool roll; bool protectedTarget; int expected; const char* indicator; } cases[] = {
      {ModifierTypes::MERGE_FAIL, 3, true, false, 3, "mergeFail"},
      {ModifierTypes::MERGE_FAIL, 3, true, true, 4, nullptr},
      {ModifierTypes::MERGE_FAIL, 3, false, false, 4, nullptr},
      {ModifierTypes::MERGE_RANK_BOOST, 3, true, false, 5, "rankBoost"},
      {ModifierTypes::MERGE_RANK_BOOST, 5, true, false, 6, nullptr},
  };
  for (const auto& c : cases) {
    match.modifier = {1, c.modifier, {{"chance", 50}}};
    Unit& d = Summon(0, 0);
    Unit& t = Summon(0, 0);
    for (Unit* u : {&d, &t}) u->NewUnit(ModelOfKind(K(UnitName::ARCHER)), 3, c.level, 1, true, false, UnitAction::NONE);
    t.SetProtectionBuff(c.protectedTarget);
    // The two modifiers roll on separate streams. The value 1 makes the roll succeed and 0 makes
    // it miss.
    random.Script(c.modifier == ModifierTypes::MERGE_FAIL ? "mergeFail" : "mergeAdditionalRank", {c.roll ? 1 : 0});
    network.log.clear();
    // The merge reports success even when the modifier makes it fail, since the dragged unit is
    // spent all the same.
    ASSERT_TRUE(manager.MergeUnits(d, t, false));
    EXPECT_EQ(t.MergeLevel(), c.expected) << c.modifier << "/" << c.level;
    EXPECT_TRUE(d.IsEmptyUnit());
    const bool shown = std::any_of(network.log.begin(), network.log.end(), [&](const std::string& s) {
      // Matches the start of the line, as more text follows the indicator's name. The null test
      // has to come first, because searching for a null string is undefined.
      return c.indicator && s.rfind(c.indicator, 0) == 0;
    });
    EXPECT_EQ(shown, c.indicator != nullptr) << c.modifier << "/" << c.level;
    t.SetProtectionBuff(false);
    manager.DestroyUnit(t);
  }
}

TEST_F(UnitManagerTest, ForceMergeDrawsFromTheNewUnitStreamAndRunsNoHooks) {
  match.modifier = {1, ModifierTypes::MERGE_FAIL, {{"chance", 100}}};
  match.faction = {true, core::FactionSkillType::Cashback, 5, 1, [](int) { return 1; }};
  Unit& d = Summon(0, 0);
  Unit& t = Summon(0, 0);
  const int next = manager.NextUnitBattleDeckIndex();
  Advance(0.2);  // both have appeared
  rules.calls.clear();
  // Scripts a roll that would fail the merge if the modifier were consulted. Reaching level 2
  // shows that a forced merge passes it by.
  random.Script("mergeFail", {1});
  // The kind comes from this stream, so the shown next unit is neither used up nor redrawn, as the
  // comparison with next confirms.
  random.Script("newUnit", {2});
  ASSERT_TRUE(manager.MergeUnits(d, t, true));
  EXPECT_EQ(t.Index(), K(UnitName::BOLT));
  EXPECT_EQ(t.MergeLevel(), 2);  // never fails
  EXPECT_EQ(manager.NextUnitBattleDeckIndex(), next);
  EXPECT_THAT(rules.calls, ::testing::Not(::testing::Contains("hooks")));
  EXPECT_TRUE(match.manaCalls.empty());  // no cashback
}

TEST_F(UnitManagerTest, TutorialMergesLoadTheScriptedKindOfEachStep) {
  // A minimal script that merely counts. The manager reads the step and asks it to go on, so the
  // test can see exactly when it advances.
  struct Script : TutorialMergeScript {
    int step = 0;
    int CurrentMergeStep() const override { return step; }
    void ProceedToNextMerge() override { ++step; }
  } script;
  manager.SetTutorialMergeScript(&script);
  struct Case {
    // Steps 0 to 6 each have a fixed result and move the script on by one. From step 7 the kind is
    // free among kind numbers 0 to 4 and the step stays, as 12 does too.
    int step, kind, nextStep;  // kind -1: any of the first five kinds
  } cases[] = {{0, K(UnitName::COBRA), 1}, {1, K(UnitName::BOLT), 2},  {2, K(UnitName::COBRA), 3},
               {3, K(UnitName::BOLT), 4},  {4, K(UnitName::ICE), 5},   {5, K(UnitName::ICE), 6},
               {6, K(UnitName::ARCHER), 7}, {7, -1, 7},                {12, -1, 12}};
  for (const Case& c : cases) {
    Unit& d = Summon(0, 0);
    Unit& t = Summon(0, 0);
    Advance(0.2);  // both have appeared
    script.step = c.step;
    const int next = manager.NextUnitBattleDeckIndex();
    ASSERT_TRUE(manager.MergeUnits(d, t, false)) << c.step;
    EXPECT_TRUE(d.IsEmptyUnit()) << c.step;
    EXPECT_EQ(t.MergeLevel(), 2) << c.step;
    if (c.kind >= 0) {
      EXPECT_EQ(t.Index(), c.kind) << c.step;
    } else {
      EXPECT_TRUE(t.Index() >= 0 && t.Index() < 5) << c.step << " gave " << t.Index();
    }
    EXPECT_EQ(script.step, c.nextStep);
    EXPECT_EQ(manager.NextUnitBattleDeckIndex(), next) << "the script, not the next unit, decides";
    manager.DestroyUnit(t);
  }
  // Only like units merge in the tutorial.
  Unit& archer = Summon(0, 0);
  Unit& cobra = Summon(1, 0);
  Advance(0.2);
  // Set back from the 12 left by the loop. At step 0 an accepted merge would move the script to 1,
  // so a step still at 0 shows that it was refused.
  script.step = 0;
  EXPECT_FALSE(manager.MergeUnits(archer, cobra, false));
  EXPECT_EQ(cobra.Index(), K(UnitName::COBRA));
  EXPECT_EQ(script.step, 0);
}

TEST_F(UnitManagerTest, CashbackPaysPerFactionUnit) {
  // The lambda makes the faction count 1 whatever it is given.
  match.faction = {true, core::FactionSkillType::Cashback, 5, 1, [](int) { return 1; }};
  Unit& d = Summon(0, 0);
  Unit& t = Summon(0, 0);
  for (Unit* u : {&d, &t}) u->NewUnit(ModelOfKind(K(UnitName::ARCHER)), 3, 4, 1, true, false, UnitAction::NONE);
  manager.MergeUnits(d, t, false);
  ASSERT_EQ(match.manaCalls.size(), 1u);
  // Two units at merge level 4 with a value of 5 pay 2 * 4 * 5 = 40, in a single call rather than
  // one per unit.
  EXPECT_EQ(match.manaCalls[0].change, 40);
}

// Converting a float that does not fit into an int is undefined in C++, so amounts far out of
// range must end at the limits of int, in both directions.
TEST_F(UnitManagerTest, FactionManaFromExtremeDataSaturates) {
  struct Case {
    core::FactionSkillType skill;
    float value;
    int expected;
  };
  // A summon pays the gift; the merge of two level-3 faction units pays 2 x 4 x value back.
  for (const Case& c : {Case{core::FactionSkillType::ManaGift, 1e12f, INT_MAX},
                        Case{core::FactionSkillType::ManaGift, -1e12f, INT_MIN},
                        Case{core::FactionSkillType::Cashback, 1e12f, INT_MAX},
                        Case{core::FactionSkillType::Cashback, -1e12f, INT_MIN}}) {
    SCOPED_TRACE(static_cast<int>(c.skill));
    match.manaCalls.clear();
    match.faction = {true, c.skill, c.value, 1, [](int) { return 1; }};
    Unit& d = Summon(0, 0);
    Unit& t = Summon(0, 0);
    if (c.skill == core::FactionSkillType::ManaGift) {
      // A gift is paid at each of the two summons, so these cases end here without a merge. With
      // cashback the summons pay nothing and the one call comes from the merge.
      ASSERT_EQ(match.manaCalls.size(), 2u);
      EXPECT_EQ(match.manaCalls[0].change, c.expected);
      continue;
    }
    for (Unit* u : {&d, &t}) u->NewUnit(ModelOfKind(K(UnitName::ARCHER)), 3, 4, 1, true, false, UnitAction::NONE);
    manager.MergeUnits(d, t, false);
    ASSERT_EQ(match.manaCalls.size(), 1u);
    EXPECT_EQ(match.manaCalls[0].change, c.expected);
  }
}

TEST_F(UnitManagerTest, PowerUpCostsAndCap) {
  std::vector<int> costs;
  // Buys levels until the manager refuses. The card goes from level 1 to 5, with the price
  // doubling each time.
  while (manager.CanUpgrade(0)) {
    costs.push_back(manager.UpgradeCost(0));
    manager.UpgradeUnit(0);
  }
  EXPECT_THAT(costs, ElementsAre(100, 200, 400, 800));
  // At the cap the price is the largest int, so a comparison with the player's mana fails too.
  EXPECT_EQ(manager.UpgradeCost(0), INT_MAX);
  EXPECT_EQ(manager.UpgradeUnit(0), 5);  // a duplicate message stays at the cap
  EXPECT_EQ(manager.ReturnUpgradeLevel(0), 5);
  // 40 percent off 200 leaves 120. The INT_MAX price is passed through undiscounted, so a discount
  // does not make a capped card look affordable.
  EXPECT_EQ(UnitManager::DiscountedCost(200, 40), 120);
  EXPECT_EQ(UnitManager::DiscountedCost(INT_MAX, 40), INT_MAX);
  // Positions outside the deck, above or below, are treated like a capped card instead of being
  // looked up.
  EXPECT_FALSE(manager.CanUpgrade(7));
  EXPECT_EQ(manager.UpgradeCost(-1), INT_MAX);
  // Units of the card on the board take the new level.
  Unit& u = Summon(1, 0);
  manager.UpgradeUnit(1);
  EXPECT_EQ(u.PowerUpLevel(), 2);
}

TEST_F(UnitManagerTest, DispatchRunsAfterATenthOfASecond) {
  Summon(0, 0);
  // Lets the first summon's own dispatch run, so the list cleared below does not fill with it
  // later.
  Advance(0.2);
  rules.calls.clear();
  Summon(0, 0);
  EXPECT_TRUE(rules.calls.empty());
  // The first 0.06 s stay under the 0.1 s delay and the second bring the total to 0.12 s, just
  // past it.
  Advance(0.06);
  EXPECT_TRUE(rules.calls.empty());
  Advance(0.06);
  EXPECT_THAT(rules.calls, ElementsAre("unit"));
  // Scaled on the server: a stopped clock holds it.
  rules.calls.clear();
  runtime.time().SetTimeScale(0);
  Summon(0, 0);
  Advance(0.5);
  EXPECT_TRUE(rules.calls.empty());
}

TEST_F(UnitManagerTest, DeckMissFallsBackToTheFirstCardAndRelogs) {
  EXPECT_EQ(manager.GetDeckIndexByUnitIndex(K(UnitName::NINJA)), 0);
  EXPECT_EQ(manager.GetBattleDeckElementByUnitIndex(K(UnitName::NINJA)).index, K(UnitName::ARCHER));
  // Each of the two lookups above missed and asked for one relog.
  EXPECT_EQ(match.relogs, 2);
  // A second deck in the same match changes nothing.
  auto other = PlainDeck();
  // Gnomies in an accepted deck would size the connection list, so its staying empty is further
  // proof that the second deck was ignored.
  other[0].index = K(UnitName::GNOMIES);
  manager.SetBattleDeck(other);
  EXPECT_EQ(manager.BattleDeck()[0].index, K(UnitName::ARCHER));
  EXPECT_TRUE(manager.gnomiesConnectionAmount.empty());
}

// A client copy fed with the server's records.
class ClientReplayTest : public UnitManagerTest {
 protected:
  ClientReplayTest()
      : clientObjects(true), clientContext(MakeClientContext()),
        client(true, clientObjects.units, clientContext, [](int kind, bool) { return ModelOfKind(kind); }, &clientRules) {
    client.SetBattleDeck(PlainDeck());
  }
  BoardContext MakeClientContext() {
    BoardContext c;
    // Clears the server role and sets the client one. The other board's context keeps its default,
    // which acts as the server.
    c.role = {false, true};
    c.network = &clientNetwork;
    c.match = &clientMatch;
    c.random = &clientRandom;
    return c;
  }
  UnitObjects clientObjects;
  RecordingRandom clientRandom;
  RecordingNetwork clientNetwork;
  FakeMatch clientMatch;
  RuleSpy clientRules;
  BoardContext clientContext;
  UnitManager client;
};

TEST_F(ClientReplayTest, ReplaysMatchTheServerWithoutDrawsOrMana) {
  match.faction = {true, core::FactionSkillType::ManaGift, 10, 1, [](int) { return 1; }};
  Unit& a = Summon(2, 4);
  Unit& b = Summon(2, 4);
  for (Unit* u : {&a, &b}) {
    const GridSlot& s = manager.board().GetGridSlot(*u);
    // Passes on the result the server reached: place, kind and level. The client has nothing left
    // to decide, which is why it needs no draw.
    client.ClientSummonOnSpecificCoord(s.x, s.y, u->Index(), u->MergeLevel(), UnitAction::SUMMON);
  }
  Advance(0.2);
  ASSERT_TRUE(manager.MergeUnits(a, b, false));
  const GridSlot& sb = manager.board().GetGridSlot(b);
  const GridSlot& sa = manager.board().GetGridSlot(a);
  // A merge is replayed in two parts: the target takes its new kind and level, then the dragged
  // unit is removed. The slots can still be looked up after the merge because the emptied unit
  // keeps its place on the server's board.
  client.ClientProcessNewUnit(*client.board().GetUnit(sb.x, sb.y), b.Index(), b.MergeLevel(), UnitAction::MERGE, false, false);
  client.DestroyUnit(*client.board().GetUnit(sa.x, sa.y));

  EXPECT_EQ(client.board().GetAllUnitIndexes(), manager.board().GetAllUnitIndexes());
  EXPECT_EQ(client.board().FreeSlotCount(), manager.board().FreeSlotCount());
  EXPECT_EQ(client.board().GetUnit(sb.x, sb.y)->MergeLevel(), 2);
  EXPECT_TRUE(clientRandom.draws.empty());
  EXPECT_TRUE(clientMatch.manaCalls.empty());
  // The server did pay the gift, so the client's empty list above is not due to a faction that
  // pays nothing.
  EXPECT_FALSE(match.manaCalls.empty());
  EXPECT_TRUE(clientNetwork.log.empty());

  // The replay dispatch ignores the time scale.
  clientRules.calls.clear();
  // On the server a stopped clock holds the dispatch back. The replay must still run it, so 0.15 s
  // of unscaled time is enough to pass the delay.
  runtime.time().SetTimeScale(0);
  client.ClientSummonOnSpecificCoord(4, 2, K(UnitName::ICE), 1, UnitAction::SUMMON);
  Advance(0.15);
  EXPECT_THAT(clientRules.calls, ::testing::Contains("unit"));
  // Server-only calls do nothing on a client.
  EXPECT_FALSE(client.GenerateUnit(true, false, false).has_value());
}

std::string ReadDataFile(const std::string& relative) {
  return test_support::ReadSourceFile(relative);
}

TEST(UnitManagerData, EveryKindOfTheShippedDataSummonsOntoABoard) {
  platform::engine::Runtime runtime(SteppedRuntimeOptions());
  platform::engine::Runtime::Scope scope(runtime);
  auto config = core::lobby::LobbyConfiguration::Parse(ReadDataFile("data/lobby/lobby_config.json"));
  ASSERT_TRUE(config.ok());
  UnitModelBuilder builder;
  // Builds the model from the parsed record of the kind and falls back to the empty model when
  // there is none.
  UnitModelSource models = [&](int kind, bool coop) {
    const auto* record = config.value().Unit(kind);
    return record ? builder.BuildUnitModel(*record, coop) : MakeEmptyUnitModel();
  };
  RecordingRandom random;
  FakeMatch match;
  BoardContext context;
  context.random = &random;
  context.match = &match;
  // Covers kinds 0 to 63 in decks of five, with new objects and a new manager for each group,
  // since a manager keeps the first deck it is given.
  for (int first = 0; first < 64; first += 5) {
    UnitObjects objects(true);
    UnitManager manager(true, objects.units, context, models);
    std::array<BattleDeckElement, 5> deck;
    // The last group starts at 60 and would reach 64, so its fifth card is held at 63 and that
    // kind appears twice.
    for (int i = 0; i < 5; ++i) deck[i] = {std::min(first + i, 63), "", 5, 1};
    manager.SetBattleDeck(deck);
    for (int i = 0; i < 5; ++i) {
      random.Script("summonMerge", {i});
      manager.SetNextUnitIndex(true);
      auto r = manager.GenerateUnit(true, false, false);
      ASSERT_TRUE(r.has_value());
      EXPECT_EQ(manager.board().GetUnit((*r)[0], (*r)[1])->Index(), deck[i].index);
    }
    // One step of 0.2 s goes past the 0.1 s dispatch delay, so the summoned kinds also run their
    // dispatch while this manager is alive.
    runtime.Step(0.2f);
    EXPECT_EQ(match.relogs, 0);
  }
}

}  // namespace
}  // namespace battle::units

namespace battle::units {
namespace {

TEST(UnitManagerDispatch, DeckWideRulesRunOnlyForTheirKinds) {
  using namespace battle::units::testing;
  platform::engine::Runtime runtime(SteppedRuntimeOptions());
  platform::engine::Runtime::Scope scope(runtime);
  RecordingRandom random;
  FakeMatch match;
  RuleSpy rules;
  BoardContext context;
  context.random = &random;
  context.match = &match;
  UnitObjects objects(true);
  UnitManager manager(true, objects.units, context, [](int kind, bool) { return ModelOfKind(kind); }, &rules);
  manager.SetBattleDeck({BattleDeckElement{K(UnitName::GNOMIES), "", 1, 1},
                         BattleDeckElement{K(UnitName::ARCHER), "", 1, 1},
                         BattleDeckElement{K(UnitName::PEACEMAKER), "", 1, 1},
                         BattleDeckElement{K(UnitName::SEVEN_DWARVES), "", 1, 1},
                         BattleDeckElement{K(UnitName::COBRA), "", 1, 1}});
  // With Gnomies in the deck the list gets one entry per board slot. The plain deck of the earlier
  // test leaves it empty.
  ASSERT_EQ(manager.gnomiesConnectionAmount.size(), 15u);
  // Destroying a unit runs the rule of its own kind, if it has one here, followed by the hermit
  // rule. The latter runs for the plain archer too, although no hermit is in the deck.
  struct Case { int deckSlot; std::vector<std::string> expected; } cases[] = {
      {0, {"gnomies", "hermit"}}, {1, {"hermit"}}, {3, {"dwarves", "hermit"}}};
  for (const auto& c : cases) {
    random.Script("summonMerge", {c.deckSlot});
    manager.SetNextUnitIndex(true);
    auto r = manager.GenerateUnit(true, false, false);
    ASSERT_TRUE(r.has_value());
    // The summon's delayed dispatch has to be over before the list is cleared, so that it holds
    // just the calls made by the destruction.
    runtime.Step(0.2f);
    rules.calls.clear();
    manager.DestroyUnit(*manager.board().GetUnit((*r)[0], (*r)[1]));
    EXPECT_EQ(rules.calls, c.expected) << c.deckSlot;
  }
}

}  // namespace
}  // namespace battle::units

namespace battle::units {
namespace {

TEST(UnitManagerRage, RageLookFollowsTheMergeTotalsOfBothBoards) {
  platform::engine::Runtime runtime(SteppedRuntimeOptions());
  platform::engine::Runtime::Scope scope(runtime);
  UnitObjects objects(true);
  FakeMatch match;
  RecordingRandom random;
  BoardContext context;
  context.match = &match;
  context.random = &random;
  UnitManager manager(true, objects.units, context, [](int kind, bool) { return ModelOfKind(kind); });
  auto deck = PlainDeck();
  deck[1].index = K(UnitName::RAGE);
  manager.SetBattleDeck(deck);
  GridSlot* slot = manager.board().GetGridSlot(0, 0);
  // Takes the slot by hand, without draws, and marks it as occupied before the unit goes in. One
  // level-2 unit makes this board's merge total exactly 2.
  manager.board().OccupyGridSlot(*slot);
  slot->unit->NewUnit(ModelOfKind(K(UnitName::RAGE)), 1, 2, 1, true, false, UnitAction::NONE);

  struct Case {
    int opponentTotal;
    bool shown;
  };
  // The look needs the other board to be strictly ahead: 3 against 2 shows it, while an equal 2 or
  // a lower 0 does not. Starting with the shown case also proves that the look is taken off again.
  for (const Case c : {Case{3, true}, Case{2, false}, Case{0, false}}) {
    match.opponentMergeCount = c.opponentTotal;
    match.rageChecks.clear();
    manager.UpdateTotalUnitMergeLevels();
    EXPECT_EQ(slot->unit->rageEffectShown, c.shown) << c.opponentTotal;
    EXPECT_EQ(match.rageChecks, std::vector<int>{1});  // the other board is re-checked too
  }
}

}  // namespace
}  // namespace battle::units
