/*
 * Drives a miniboss in a simulated battle world and checks two effects it has on board units:
 * freezing those it touches, and stripping arena speed buffs from those listed with it. Stub units
 * record the calls made on them in flags and counters, which the tests read back. Contact needs
 * physics steps to be noticed, so a test places a unit on the miniboss and steps the world before
 * it looks at the result. Recycling runs on a delay, so the world has to run on after a miniboss
 * is cleared.
 */
#include <gtest/gtest.h>

#include "core/constants.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"
#include "tests/support/enemies/recording_match.h"

namespace battle::enemies {
namespace {

using platform::Vector3;
using platform::engine::GameObject;
using testing::BattleWorld;

// Stands in for a real board unit on both interfaces. The bools hold state the miniboss can read
// back, while the ints count calls, so a test can tell one release from a repeated one.
struct TestUnit : platform::engine::Component, FreezableUnit, ArenaSpeedBuffedUnit {
  bool frozen = false, speedBuffed = false, speedDebuffed = false;
  int shieldsDisabled = 0, buffsRemoved = 0, reports = 0, effectsOff = 0;
  bool IsFrozen() const override { return frozen; }
  void SetUnitFrozenServer(bool f, bool) override { frozen = f; }
  void DisablePeacemakerShieldOnServerAndClient() override { ++shieldsDisabled; }
  bool IsArenaSpeedBuffed() const override { return speedBuffed; }
  bool IsArenaSpeedDebuffed() const override { return speedDebuffed; }
  void ClearArenaSpeedFlags() override { speedBuffed = speedDebuffed = false; }
  // Only switching off is counted, and both setters share the counter, so turning off both effects
  // on one unit gives 2.
  void SetSpeedBuffEffectActive(bool a) override { effectsOff += a ? 0 : 1; }
  void SetSpeedDebuffEffectActive(bool a) override { effectsOff += a ? 0 : 1; }
  void RemoveMiniBossSpeedBuff() override { ++buffsRemoved; }
  void ReportArenaSpeedBuff(bool) override { ++reports; }
};

// A board unit with its collider on a child object, on a unit layer.
TestUnit* MakeUnit(int layer, Vector3 at) {
  GameObject* unit = GameObject::Create("unit");
  auto* u = unit->AddComponent<TestUnit>();
  GameObject* body = GameObject::Create("unit collider");
  body->layer = layer;
  body->transform().SetParent(&unit->transform(), false);
  body->AddComponent<platform::physics::BoxCollider>();
  unit->transform().SetPosition(at);
  return u;
}

struct MiniBossContacts : ::testing::Test {
  BattleWorld w;
  // These values meet the wave and arena conditions for freezing, so a test that changes neither
  // starts from a miniboss that freezes.
  void SetUp() override {
    w.match.wave = 3;
    w.match.arenaIndex = 11;
  }
  MiniBoss* Spawn(const char* tag = "MiniBoss") {
    // The cast is unchecked, so the tag must name a prefab whose enemy really is a MiniBoss.
    auto* m = static_cast<MiniBoss*>(w.Spawn(tag, 0, 500));
    m->StopMovement();  // stays at the path start
    return m;
  }
  void FixedStep() { w.runtime.Step(0.02f); }
};

TEST_F(MiniBossContacts, FreezesTouchingUnitsOnlyUnderItsConditions) {
  struct Case {
    const char* name;
    bool coop;
    const char* tag;
    int arena, wave, layer;
    bool freezes;
  } cases[] = {
      {"pvp wave 3 opponent layer", false, "MiniBoss", 11, 3, core::Constants::OPPONENT_UNIT_LAYER_INDEX, true},
      {"user unit layer", false, "MiniBoss", 11, 3, core::Constants::USER_UNIT_LAYER_INDEX, true},
      {"other layer", false, "MiniBoss", 11, 3, 0, false},
      {"co-op", true, "MiniBoss", 11, 3, core::Constants::OPPONENT_UNIT_LAYER_INDEX, false},
      {"arena below the pools", false, "MiniBoss", 10, 3, core::Constants::OPPONENT_UNIT_LAYER_INDEX, false},
      {"wave 2", false, "MiniBoss", 11, 2, core::Constants::OPPONENT_UNIT_LAYER_INDEX, false},
  };
  // Each refusing row differs from a freezing row in one condition, so a failure points at that
  // condition. The last two rows sit just under the limits: arena 10 against 11, wave 2 against 3.
  for (const Case& c : cases) {
    // The match is set before the spawn, so the conditions hold whether they are read at spawn or
    // at contact.
    w.match.coop = c.coop;
    w.match.arenaIndex = c.arena;
    w.match.wave = c.wave;
    MiniBoss* m = Spawn(c.tag);
    TestUnit* u = MakeUnit(c.layer, m->transform().position());
    FixedStep();
    FixedStep();  // enter, then stay
    EXPECT_EQ(u->frozen, c.freezes) << c.name;
    EXPECT_EQ(m->FrozenUnits().size(), c.freezes ? 1u : 0u) << c.name;
    m->Clear();
    platform::engine::Object::Destroy(&u->gameObject());
    // Longer than the 0.1 s recycle delay, so this miniboss is back in its pool before the next
    // row spawns one.
    w.Run(0.2f);
  }
}

TEST_F(MiniBossContacts, TrojanMiniBossFreezesNothing) {
  MiniBoss* m = Spawn("TrojanMiniBoss");
  // Layer, wave and arena all allow freezing here, which leaves the Trojan setup as the reason
  // nothing freezes.
  m->SetTrojanMiniBoss(true, false, 0.5f);
  TestUnit* u = MakeUnit(core::Constants::OPPONENT_UNIT_LAYER_INDEX, m->transform().position());
  FixedStep();
  FixedStep();
  EXPECT_FALSE(u->frozen);
}

TEST_F(MiniBossContacts, UnitIsReleasedWhenItLeavesOrTheMiniBossGoes) {
  enum class End { Leaves, Dies, Finishes, Recycled };
  for (End end : {End::Leaves, End::Dies, End::Finishes, End::Recycled}) {
    MiniBoss* m = Spawn();
    TestUnit* u = MakeUnit(core::Constants::OPPONENT_UNIT_LAYER_INDEX, m->transform().position());
    FixedStep();
    FixedStep();
    ASSERT_TRUE(u->frozen);
    switch (end) {
      case End::Leaves:
        // Moving the parent carries the child collider along, and the step that follows lets
        // physics report the end of contact.
        u->transform().SetPosition(m->transform().position() + Vector3{10, 0, 0});
        FixedStep();
        break;
      // No step follows Destroy or Finish before the checks, so the release must happen inside the
      // call itself.
      case End::Dies: m->Destroy("x", 0, {}); break;
      case End::Finishes: m->Finish(); break;
      case End::Recycled:  // cleared at wave end: back in its pool 0.1 s later
        m->Clear();
        w.Run(0.2f);
        break;
    }
    EXPECT_FALSE(u->frozen) << static_cast<int>(end);
    // The unit is new in each round, so 1 means a single release. In the Recycled round both Clear
    // and the later return to the pool have run by now, and together they may release only once.
    EXPECT_EQ(u->shieldsDisabled, 1) << static_cast<int>(end);
    EXPECT_TRUE(m->FrozenUnits().empty());
    // A released unit that still touches a dead miniboss is not frozen again.
    FixedStep();
    if (end != End::Leaves) { EXPECT_FALSE(u->frozen) << static_cast<int>(end); }
    m->Clear();
    platform::engine::Object::Destroy(&u->gameObject());
    w.Run(0.2f);
  }
}

TEST_F(MiniBossContacts, SpeedBuffsGoWithTheMiniBossUnlessTheModifierKeepsThem) {
  // The arena group spans 0 to 11, so the pool chosen below for arena 5 contains the "speed"
  // modifier.
  auto sections = core::lobby::EnemySections::Read(nlohmann::json::parse(R"({
    "game_modifiers": {"modifiers": [{"id": "speed", "modifier_type": 15, "name": "s", "props": []}],
                       "config": {"enabled_on_coop": false, "arena_groups": [{"arena_begin": 0, "arena_end": 11, "modifier_pool": ["speed"]}]}}})"));
  ArenaModifier modifiers(&sections);
  w.context.arenaModifier = &modifiers;
  modifiers.SetArenaModifierPool(5, false);
  modifiers.SelectArenaModifier("speed");
  ASSERT_TRUE(modifiers.Is(ModifierType::MinibossAttackSpeed));

  // Modifier in force, nobody listed: nothing to strip, the aura stays.
  MiniBoss* keep = Spawn();
  keep->speedAura = true;
  EXPECT_TRUE(keep->CheckModifierAndReturn());
  keep->Destroy("x", 0, {});
  EXPECT_TRUE(keep->speedAura);
  EXPECT_EQ(w.network.Count(EnemyRpc::RemoveSpeedBuffFromUnits), 0);

  MiniBoss* m = Spawn();
  // Both units are on layer 0, which the miniboss does not freeze, and they are listed by hand, so
  // contact plays no part.
  TestUnit* buffed = MakeUnit(0, {50, 0, 50});
  TestUnit* plain = MakeUnit(0, {60, 0, 50});
  buffed->speedBuffed = true;
  m->AddSpeedBuffedUnit(*buffed);
  m->AddSpeedBuffedUnit(*plain);
  m->speedAura = true;
  // The modifier is still selected, as it was for the first miniboss. What differs is that units
  // are now listed, and this time the aura goes.
  m->Destroy("x", 0, {});
  EXPECT_FALSE(m->speedAura);
  EXPECT_FALSE(buffed->speedBuffed);
  EXPECT_EQ(buffed->buffsRemoved, 1);
  EXPECT_EQ(buffed->reports, 1);
  // Only the buff flag was set, yet both effects are switched off: 1 + 1 = 2.
  EXPECT_EQ(buffed->effectsOff, 2);
  // A listed unit with neither speed flag set is passed over.
  EXPECT_EQ(plain->buffsRemoved, 0);
  EXPECT_TRUE(m->SpeedBuffedUnits().empty());
  EXPECT_EQ(w.network.Count(EnemyRpc::RemoveSpeedBuffFromUnits), 1);
  // The recycle 0.1 s later finds nothing left to strip.
  w.Run(0.2f);
  EXPECT_EQ(buffed->buffsRemoved, 1);
}

TEST_F(MiniBossContacts, ClientCopyDropsTheLooksButNotTheBuff) {
  MiniBoss* m = Spawn();
  TestUnit* buffed = MakeUnit(0, {50, 0, 50});
  buffed->speedDebuffed = true;
  m->AddSpeedBuffedUnit(*buffed);
  // The role changes only after the spawn and the listing, which run as the server.
  w.context.role = {false, true};
  // Calls the receiving handler directly, so no network delivery is needed.
  m->OnRemoteCallOnClient(EnemyRpc::RemoveSpeedBuffFromUnits, {});
  EXPECT_FALSE(buffed->speedDebuffed);
  EXPECT_EQ(buffed->effectsOff, 2);
  EXPECT_EQ(buffed->buffsRemoved, 0);
  EXPECT_EQ(buffed->reports, 0);
  EXPECT_TRUE(m->SpeedBuffedUnits().empty());
  // Server-only removal refused on a client.
  m->AddSpeedBuffedUnit(*buffed);
  // With the flag set, a removal that wrongly ran on a client would show by clearing it.
  buffed->speedBuffed = true;
  m->RemoveSpeedBuffFromUnits();
  EXPECT_TRUE(buffed->speedBuffed);
  // The server role is restored before the fixture tears its world down.
  w.context.role = {true, false};
}

}  // namespace
}  // namespace battle::enemies
