// The flying spells on the receiving board: who is aimed at, what a landing
// does to the unit then standing in the slot, and when it does nothing.
#include <gtest/gtest.h>

#include "battle/units/board_algorithms.h"
#include "battle/units/unit_manager.h"
#include "tests/support/units/manager_fixture.h"

namespace battle::units {
namespace {

using core::UnitName;
using namespace battle::units::testing;
constexpr int kArcher = K(UnitName::ARCHER), kCobra = K(UnitName::COBRA);

// Writes the spell messages it overrides as text lines, mostly in the form "what target<-thrower",
// so a test can check the aim by comparing strings. Slots are numbered x * 3 + y, so the unit at
// (1, 1) appears as 4.
class SpellLog : public BoardLog {
 public:
  void SendSnowballEventToClient(int, int t, int from) override { Add("snowball", t, from); }
  void SendArtilleryStrikeEventToClient(int, int t, int from) override { Add("artillery", t, from); }
  void SendValentinesEventToClient(int, int t, int from) override { Add("heart", t, from); }
  void SendHeartBreakerEventToClient(int, int t, int from, int, bool backfire, bool golden) override {
    Add(std::string("heartbreaker") + (backfire ? " backfire" : "") + (golden ? " golden" : ""), t, from);
  }
  // This message passes the thrower before the target, the reverse of the other throw messages
  // here. Add still gets the target first, so the logged line reads the same way round as the
  // rest.
  void SendRocketeerEventToClient(int, int from, int t, bool success) override {
    Add(success ? "rocketeer hit" : "rocketeer miss", t, from);
  }
  void SendVoodooWitchSpreadEventToClient(int, int t, int from) override { Add("spread", t, from); }
  void SetUnitFrozen(int, int t, bool f) override { log.push_back("frozen " + std::to_string(t) + " " + B(f)); }
  void Add(const std::string& what, int t, int from) {
    log.push_back(what + " " + std::to_string(t) + "<-" + std::to_string(from));
  }
};

// Keeps what the manager asks of the match. Nothing here resets the counter or the lists, so a
// test that checks one step has to compare with a value taken before it.
class SpellMatch : public FakeMatch {
 public:
  void SetManaBlockActive(int p, bool a) override { blocks.push_back(std::to_string(p) + (a ? " on" : " off")); }
  void PassBotAfterAction(int p) override { passes.push_back(p); }
  void CancelDragIfUnitIsSelected() override { ++dragCancels; }
  std::vector<std::string> blocks;
  int dragCancels = 0;
  std::vector<int> passes;
};

class SpellFlightsTest : public ManagerTest {
 protected:
  // The base fixture, manager included, is already built when this body runs. Putting the two
  // recorders in now works because the manager looks into the shared context when it sends
  // something.
  SpellFlightsTest() {
    context.network = &log;
    context.match = &spellMatch;
    SetDeck(DeckOfKinds({kArcher, kCobra, K(UnitName::BOLT), K(UnitName::ICE), K(UnitName::FIRE_DRAGON)}));
    manager.SpellLanded.Subscribe([this](SpellFamily, int slot, bool took) { landings.push_back({slot, took}); });
  }
  // The thrower stands on the other board; only its tower travels.
  Unit& Thrower() { return *manager.units()[14]; }

  SpellLog log;
  SpellMatch spellMatch;
  struct Landing {
    int slot;
    bool took;
  };
  std::vector<Landing> landings;
};

TEST_F(SpellFlightsTest, EventProjectilesLandOnTheDrawnUnitAfterTheirFlight) {
  struct Case {
    const char* name;
    // A member pointer lets the three spells share one test body, as they take the same argument
    // and differ just in family, message and effect.
    void (UnitManager::*throwAt)(Unit&);
    SpellFamily family;
    const char* message;
    bool freezes, sleeps;
  };
  const Case cases[] = {
      {"snowball", &UnitManager::SnowballSequence, SpellFamily::Snowball, "snowball 4<-14", true, false},
      {"artillery", &UnitManager::ArtilleryStrikeSequence, SpellFamily::ArtilleryStrike, "artillery 4<-14", true,
       false},
      {"heart", &UnitManager::ValentinesSequence, SpellFamily::Valentines, "heart 4<-14", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the board left by the previous case. A leftover unit would join the candidates of
    // the draw, and the scripted index would then point at another target.
    for (Unit* u : manager.board().GetAllUnits())
      if (!u->IsEmptyUnit()) manager.DestroyUnit(*u);
    Place(0, 0, kArcher);
    Unit& aimed = Place(1, 1, kCobra);  // slot 4
    const int hits = manager.eventProjectileHitCount;
    const int cancels = spellMatch.dragCancels;
    // The scripted value is an index into the units on the board, not a slot. With the archer in
    // slot 0 and the cobra in slot 4, index 1 picks the cobra.
    random.Script("unit", {1});
    // Cleared last, after the clean-up and both placements, because the check below expects the
    // throw's own message at the front.
    log.log.clear();
    (manager.*c.throwAt)(Thrower());
    EXPECT_EQ(log.log.front(), c.message);
    EXPECT_TRUE(aimed.isTargetedByEnemy);
    ASSERT_TRUE(manager.spells.Slot(c.family, 4)->has_value());
    // The flight takes 1.5 s. At 1.4 s nothing may have happened to the unit yet, and the next 0.2
    // s carry the clock to 1.6 s, just past the landing.
    Advance(1.4);
    EXPECT_FALSE(aimed.IsFrozen || aimed.IsSleeping) << "still flying";
    EXPECT_EQ(spellMatch.dragCancels, cancels);
    Advance(0.2);
    EXPECT_FALSE(manager.spells.Slot(c.family, 4)->has_value()) << "the landing clears the record";
    EXPECT_EQ(spellMatch.dragCancels, cancels + 1) << "a landing on the local board ends a drag";
    EXPECT_EQ(aimed.IsFrozen, c.freezes);
    EXPECT_EQ(aimed.IsSleeping, c.sleeps);
    EXPECT_EQ(manager.eventProjectileHitCount, hits + 1);
    // The clock now stands at 3.7 s. The hit came at 1.5 s, so its 2 s stun ended at 3.5 s.
    Advance(2.1);
    EXPECT_FALSE(aimed.IsFrozen || aimed.IsSleeping) << "the stun lasts 2 s";
  }
}

TEST_F(SpellFlightsTest, AFlightWaitsInTheAirWhilePlayStops) {
  Unit& aimed = Place(1, 1, kCobra);
  random.Script("unit", {0});
  manager.SnowballSequence(Thrower());
  Advance(1.0);
  // Stopping play holds the flight with 0.5 s still to go. The ten seconds that follow must not
  // count towards it.
  manager.SetIsPlaying(false);
  Advance(10);
  EXPECT_TRUE(manager.spells.Slot(SpellFamily::Snowball, 4)->has_value());
  EXPECT_FALSE(aimed.IsFrozen);
  manager.SetIsPlaying(true);
  // Flown time is now 1.0 + 0.4 = 1.4 s, still short of 1.5 s. The 0.2 s after it bring the
  // landing, so the flight resumed where it stopped and did not start again.
  Advance(0.4);
  EXPECT_FALSE(aimed.IsFrozen);
  Advance(0.2);
  EXPECT_TRUE(aimed.IsFrozen);
}

TEST_F(SpellFlightsTest, ALaterSnowballKeepsTheUnitFrozenTwoSecondsAfterIt) {
  Unit& aimed = Place(0, 0, kArcher);
  // With one unit on the board both throws have the same target, so no draw needs to be scripted.
  manager.SnowballSequence(Thrower());
  Advance(1.0);
  manager.SnowballSequence(Thrower());
  Advance(0.6);  // first landed at 1.5
  EXPECT_TRUE(aimed.IsFrozen);
  Advance(2.3);  // 3.9: the first hit's timer would have ended at 3.5
  EXPECT_TRUE(aimed.IsFrozen);
  Advance(0.7);  // 4.6: second landed at 2.5, ends at 4.5
  EXPECT_FALSE(aimed.IsFrozen);
}

TEST_F(SpellFlightsTest, LandingsThatTakeNoEffect) {
  // A Peacemaker shield breaks and nothing else happens.
  Unit& shielded = Place(0, 0, kArcher);
  shielded.isPeacemakerShieldActive = true;
  manager.SnowballSequence(Thrower());
  Advance(1.6);
  EXPECT_FALSE(shielded.isPeacemakerShieldActive);
  EXPECT_FALSE(shielded.IsFrozen);
  // A hit taken by the shield is not counted, so the counter tells real effects apart from mere
  // landings.
  EXPECT_EQ(manager.eventProjectileHitCount, 0);

  // A heart on a unit a boss put to sleep changes nothing.
  shielded.isSleptByBoss = true;
  shielded.IsSleeping = true;
  log.log.clear();
  manager.ValentinesSequence(Thrower());
  // 1.6 s covers the flight and 2.5 s more than covers the 2 s stun. If the heart had started its
  // own sleep timer, the unit would have been woken by now.
  Advance(1.6 + 2.5);
  EXPECT_TRUE(shielded.IsSleeping);
  EXPECT_EQ(log.Count("sleeping"), 0);

  // The aimed unit left during the flight: no effect at all.
  shielded.isSleptByBoss = false;
  const int hits = manager.eventProjectileHitCount;
  manager.SnowballSequence(Thrower());
  // The unit goes after the throw but before the landing, so the flight is already under way when
  // its target disappears.
  manager.DestroyUnit(shielded);
  landings.clear();
  Advance(1.6);
  // No landing is reported at all, which differs from a landing reported with took set to false.
  EXPECT_TRUE(landings.empty());
  EXPECT_EQ(manager.eventProjectileHitCount, hits);

  // An empty board throws nothing and sends nothing.
  log.log.clear();
  // The thrower's object exists but holds no unit, so it does not count as a target and the three
  // throws find nobody to aim at.
  manager.SnowballSequence(Thrower());
  manager.RocketeerSequence(Thrower(), true);
  manager.HeartBreakerSequence(Thrower(), false, false, true, std::nullopt);
  EXPECT_TRUE(log.log.empty());
}

TEST_F(SpellFlightsTest, HeartbreakerRockets) {
  struct Case {
    const char* name;
    bool coop, doubleRocket, backfire1, backfire2, golden;
    int startLevel, units, expectedLevel;  // -1: destroyed
  };
  // In PvP a rocket takes one level and a golden one two, so two plain rockets at a lone unit also
  // give 4 - 2 = 2. In co-op it is the backfire that acts: golden adds two levels, making 4 into
  // 6. From 5 that would be 7, above the top level of 6, so the unit stays at 5.
  const Case cases[] = {
      {"pvp double at one unit demotes twice", false, true, false, false, false, 4, 1, 2},
      {"pvp golden demotes by two", false, false, false, false, true, 4, 1, 2},
      {"pvp backfire does nothing", false, true, true, true, false, 4, 1, 4},
      {"pvp demotion past level 1 destroys", false, false, false, false, false, 1, 1, -1},
      {"coop golden backfire on 5 stays", true, false, true, false, true, 5, 1, 5},
      {"coop golden backfire on 4 makes 6", true, false, true, false, true, 4, 1, 6},
      {"coop hit does nothing", true, false, false, false, false, 4, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (Unit* u : manager.board().GetAllUnits())
      if (!u->IsEmptyUnit()) manager.DestroyUnit(*u);
    spellMatch.coop = c.coop;
    Unit& target = Place(2, 1, kArcher, c.startLevel);
    // One value is scripted per rocket, 1 for golden and 0 for plain. The parentheses matter: they
    // mean count and value, while braces would make a list of those two numbers.
    random.Script("awakening", std::vector<int>(c.doubleRocket ? 2 : 1, c.golden ? 1 : 0));
    manager.HeartBreakerSequence(Thrower(), c.backfire1, c.backfire2, c.doubleRocket, 50.0f);
    Advance(2.1);
    if (c.expectedLevel < 0) {
      // The reference stays usable after the destruction because the unit object belongs to the
      // board and is merely emptied.
      EXPECT_TRUE(target.IsEmptyUnit());
    } else {
      EXPECT_EQ(target.MergeLevel(), c.expectedLevel);
    }
  }
  spellMatch.coop = false;
  // The list gathers passes over all the cases, so this shows that at least one of them made the
  // bot skip, not which one.
  EXPECT_FALSE(spellMatch.passes.empty()) << "the bot on the hit board skips a move";
}

TEST_F(SpellFlightsTest, HeartbreakerGoldenDrawsOnlyWhenPossible) {
  Place(0, 0, kArcher, 3);
  Place(0, 1, kArcher, 3);
  const int before = random.CountOf("awakening");
  // Without a golden chance the roll is skipped altogether, so the stream is not advanced and
  // later draws keep their place in it.
  manager.HeartBreakerSequence(Thrower(), false, false, true, std::nullopt);
  EXPECT_EQ(random.CountOf("awakening"), before);
  // The clock is not advanced before the count is checked, so the golden rolls are made at the
  // throw and not at the landing.
  manager.HeartBreakerSequence(Thrower(), false, false, true, 30.0f);
  EXPECT_EQ(random.CountOf("awakening"), before + 2) << "one golden draw per rocket";
}

TEST_F(SpellFlightsTest, RocketeerDestroysOrSetsLevelThree) {
  struct Case {
    bool success;
    int level, expected;  // -1: destroyed
  };
  // A miss sets level 3 whatever the level was, which lowers 6 and raises 1. A hit removes the
  // unit. The outcome is passed in by the caller, so no roll is scripted.
  for (const Case c : {Case{false, 6, 3}, Case{false, 1, 3}, Case{true, 4, -1}}) {
    SCOPED_TRACE(c.level);
    for (Unit* u : manager.board().GetAllUnits())
      if (!u->IsEmptyUnit()) manager.DestroyUnit(*u);
    Unit& target = Place(3, 2, kCobra, c.level);
    manager.RocketeerSequence(Thrower(), c.success);
    Advance(2.4);
    EXPECT_EQ(target.MergeLevel(), c.level) << "2.5 s flight";
    Advance(0.2);
    if (c.expected < 0) {
      EXPECT_TRUE(target.IsEmptyUnit());
    } else {
      EXPECT_EQ(target.MergeLevel(), c.expected);
    }
  }
}

TEST_F(SpellFlightsTest, VoodooCurseHacksAndSpreadsWithRecordedChanceZero) {
  manager.SetCurseAlgorithm(1.0f, 100, 1);
  Unit& first = Place(0, 0, kArcher, 2);
  Unit& neighbour = Place(1, 0, kCobra, 2);
  // Slots are taken in order of their key, lowest first. Fifteen equal keys with a single 0 make
  // slot 0 the first choice.
  std::vector<int> keys(15, 50);
  keys[0] = 0;  // slot 0 first
  random.Script("unitSpots", keys);
  manager.VoodooWitchSequence(Thrower(), 30, true, 40);
  Advance(2.6);
  EXPECT_TRUE(first.IsHacked);
  EXPECT_TRUE(first.isCursed);
  EXPECT_TRUE(manager.curseAlgorithm()->HasTimer(first));
  EXPECT_EQ(log.Count("hacked 0 30 cursed 40"), 1);

  // One second later the curse passes to the only neighbour, flying 1 s.
  random.Script("awakening", {1});
  log.log.clear();
  // The curse timer began at the landing, so this second brings it to its 1 s interval. The spread
  // message goes out at once, while the hack on the neighbour has to wait for the flight.
  Advance(1.0);
  EXPECT_EQ(log.Count("spread 3<-0"), 1);
  Advance(1.1);
  EXPECT_TRUE(neighbour.IsHacked);
  EXPECT_EQ(neighbour.hackHitChance, 40) << "the server's unit keeps the curse's chance";
  EXPECT_EQ(log.Count("hacked 3 30 cursed 0"), 1) << "the record carries chance 0";
  // The neighbour gets a timer of its own, so the curse can travel on from there.
  EXPECT_TRUE(manager.curseAlgorithm()->HasTimer(neighbour));
}

TEST_F(SpellFlightsTest, CoopVoodooWithoutCurseAddsNoCursedSlot) {
  spellMatch.coop = true;
  // The algorithm is set although this throw carries no curse, so that the last check can ask it
  // for a timer and the answer no has a meaning.
  manager.SetCurseAlgorithm(1.0f, 100, 1);
  Unit& target = Place(0, 0, kArcher, 2);
  manager.VoodooWitchSequence(Thrower(), 30, false, 40);
  Advance(2.6);
  EXPECT_FALSE(target.isCursed);
  EXPECT_FALSE(target.IsHacked) << "co-op hits buff instead of hacking";
  EXPECT_FALSE(manager.curseAlgorithm()->HasTimer(target));
}

}  // namespace
// A family's records are made by their first write: before it every slot of
// the list reads as no flight (past the end as none at all), and writing one
// family's record makes no other family's list.
TEST(SpellRecordsTest, AFamilysListIsMadeByItsFirstWrite) {
  struct Case {
    SpellFamily family;
    int length;
    std::vector<SpellFamily> sharing;  // families kept in the same list
  };
  const Case cases[] = {
      {SpellFamily::HeartBreaker, 15, {}},
      {SpellFamily::Rocketeer, 15, {}},
      {SpellFamily::Snowball, 25, {}},
      {SpellFamily::ArtilleryStrike, 25, {}},
      {SpellFamily::Valentines, 25, {SpellFamily::VoodooWitch, SpellFamily::VoodooSpread, SpellFamily::ManaBlocker}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.family));
    SpellRecords records;
    // The const reference selects the reading form of Slot, which makes no list. Reading through
    // records itself could create one and spoil the HasList check below.
    const SpellRecords& read = records;
    for (int slot : {0, c.length - 1}) {
      ASSERT_NE(read.Slot(c.family, slot), nullptr);
      EXPECT_FALSE(read.Slot(c.family, slot)->has_value());
    }
    EXPECT_EQ(read.Slot(c.family, c.length), nullptr);
    EXPECT_EQ(read.Slot(c.family, -1), nullptr);
    // Even the writing form makes no list when the slot is out of range, which the HasList check
    // right after this confirms.
    EXPECT_EQ(records.Slot(c.family, c.length), nullptr);
    EXPECT_FALSE(records.HasList(c.family));

    // Writes the last slot, so the list must have its full length from the first write on.
    records.Slot(c.family, c.length - 1)->emplace().targetSlot = 7;
    EXPECT_TRUE(records.HasList(c.family));
    for (SpellFamily f : c.sharing) {
      EXPECT_TRUE(records.HasList(f));
      EXPECT_EQ(read.Slot(f, c.length - 1)->value().targetSlot, 7);
    }
    int made = 0;
    // Walks the family values from 0 up to ManaBlocker, so a family declared after that one would
    // not be counted. For Valentines the sum is 1 + 3 = 4, as its three sharing families report
    // the same list.
    for (int f = 0; f <= static_cast<int>(SpellFamily::ManaBlocker); ++f) made += records.HasList(static_cast<SpellFamily>(f));
    EXPECT_EQ(made, 1 + static_cast<int>(c.sharing.size()));
    EXPECT_EQ(read.Slot(c.family, c.length - 1)->value().targetSlot, 7);
    EXPECT_FALSE(read.Slot(c.family, 0)->has_value());

    // After this the slot can still be read but holds no flight, so the records are emptied while
    // their slots stay reachable.
    records.KillAll();
    EXPECT_FALSE(read.Slot(c.family, c.length - 1)->has_value());
  }
}

}  // namespace battle::units
