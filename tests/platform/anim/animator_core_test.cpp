#include "platform/anim/animator_core.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace platform::anim {
namespace {

// One layer, one state "S" with a single event "E".
std::shared_ptr<const AnimatorController> OneState(float length, bool loop, float stateSpeed,
                                                   std::vector<float> eventTimes) {
  AnimatorController c;
  LayerDef layer;
  layer.name = "Base Layer";
  StateDef s;
  s.name = "S";
  s.length = length;
  s.loop = loop;
  s.speed = stateSpeed;
  for (float t : eventTimes) s.events.push_back({t, "E"});
  layer.states.push_back(s);
  StateDef other;
  other.name = "Other";
  layer.states.push_back(other);
  c.layers.push_back(layer);
  auto r = AnimatorController::Finish(std::move(c));
  EXPECT_TRUE(r.ok()) << r.error().message;
  return r.value();
}

struct TimingCase {
  const char* name;
  float length;
  bool loop;
  float stateSpeed;
  float animatorSpeed;
  float eventTime;
  float dt;
  int steps;
  int expectedFires;
  int expectedFirstStep;  // 1-based step of the first firing; 0 when none
};

class EventTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(EventTiming, FiresOncePerCrossing) {
  const TimingCase& c = GetParam();
  AnimatorCore a(OneState(c.length, c.loop, c.stateSpeed, {c.eventTime}));
  a.SetSpeed(c.animatorSpeed);
  int fires = 0, first = 0, step = 0;
  a.AddEventListener("E", [&](const AnimationEvent& e) {
    ++fires;
    if (first == 0) first = step;
    EXPECT_EQ(e.stateHash, StringToHash("S"));
    EXPECT_FLOAT_EQ(e.normalizedTime, c.eventTime);
  });
  for (step = 1; step <= c.steps; ++step) a.Advance(c.dt);
  EXPECT_EQ(fires, c.expectedFires);
  EXPECT_EQ(first, c.expectedFirstStep);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EventTiming,
    ::testing::Values(
        TimingCase{"small_steps", 1, false, 1, 1, 0.5f, 0.125f, 16, 1, 4},
        TimingCase{"lands_exactly_on_step", 1, false, 1, 1, 0.25f, 0.25f, 8, 1, 1},
        TimingCase{"one_big_step_non_loop", 1, false, 1, 1, 0.5f, 5.0f, 3, 1, 1},
        TimingCase{"one_big_step_crosses_three_cycles", 1, true, 1, 1, 0.5f, 2.5f, 1, 3, 1},
        TimingCase{"loop_crosses_twice", 1, true, 1, 1, 0.75f, 0.5f, 4, 2, 2},
        TimingCase{"animator_speed_doubles", 1, false, 1, 2, 0.5f, 0.125f, 8, 1, 2},
        TimingCase{"state_speed_and_length", 2, false, 0.5f, 1, 0.5f, 0.5f, 8, 1, 4},
        TimingCase{"speed_cap_style_fast", 1, false, 1, 12, 0.5f, 1.0f / 30, 3, 1, 2},
        TimingCase{"paused", 1, true, 1, 0, 0.5f, 0.5f, 10, 0, 0},
        TimingCase{"event_at_start", 1, false, 1, 1, 0.0f, 0.25f, 8, 1, 1},
        TimingCase{"event_at_end_non_loop", 1, false, 1, 1, 1.0f, 0.25f, 8, 1, 4},
        TimingCase{"event_at_end_loop", 1, true, 1, 1, 1.0f, 0.25f, 8, 2, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimatorCore, LoopEventsAtZeroAndOneBothFireEachCycle) {
  AnimatorCore a(OneState(1, true, 1, {0.0f, 1.0f}));
  std::vector<float> at;
  double clock = 0;
  a.AddEventListener("E", [&](const AnimationEvent&) { at.push_back(static_cast<float>(clock)); });
  for (int i = 0; i < 8; ++i) {
    clock += 0.25;
    a.Advance(0.25f);
  }
  // Start (0) fires in the first step; 1.0 and 2.0 each fire for both events.
  EXPECT_EQ(at, (std::vector<float>{0.25f, 1.0f, 1.0f, 2.0f, 2.0f}));
}

TEST(AnimatorCore, PlayRestartsEventsAndKeepTimeDoesNot) {
  AnimatorCore a(OneState(1, false, 1, {0.5f}));
  int fires = 0;
  a.AddEventListener("E", [&](const AnimationEvent&) { ++fires; });
  for (int i = 0; i < 3; ++i) a.Advance(0.25f);  // 0.75
  EXPECT_EQ(fires, 1);

  EXPECT_TRUE(a.Play("S"));  // already current: keeps running
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.75f);
  a.Advance(0.25f);
  EXPECT_EQ(fires, 1);

  EXPECT_TRUE(a.Play("S", 0, 0.0f));  // explicit time restarts
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.0f);
  for (int i = 0; i < 3; ++i) a.Advance(0.25f);
  EXPECT_EQ(fires, 2);

  EXPECT_TRUE(a.Play("S", 0, 0.5f));  // starting on the event fires it once
  a.Advance(0.0f);
  a.Advance(0.25f);
  EXPECT_EQ(fires, 3);

  EXPECT_TRUE(a.Play("S", 0, 0.6f));  // past it: not in this cycle
  a.Advance(1.0f);
  EXPECT_EQ(fires, 3);

  EXPECT_TRUE(a.Play("Other"));
  EXPECT_TRUE(a.Play("S"));  // from another state: starts at 0
  a.Advance(0.5f);
  EXPECT_EQ(fires, 4);
}

TEST(AnimatorCore, StateInfoAndPlayLookups) {
  AnimatorCore a(OneState(2, true, 1, {}));
  AnimatorStateInfo info = a.GetCurrentStateInfo(0);
  EXPECT_EQ(info.shortNameHash, AnimatorCore::StringToHash("S"));
  EXPECT_EQ(info.fullPathHash, AnimatorCore::StringToHash("Base Layer.S"));
  EXPECT_TRUE(info.IsName("S"));
  EXPECT_TRUE(info.IsName("Base Layer.S"));
  EXPECT_FLOAT_EQ(info.length, 2);
  a.Advance(5);
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, 2.5f);  // grows past 1

  EXPECT_FALSE(a.Play("Missing"));
  EXPECT_FALSE(a.Play("S", 3));
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("S"));
  EXPECT_TRUE(a.Play(AnimatorCore::StringToHash("Base Layer.Other"), 0, 0.0f));
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Other"));
  EXPECT_EQ(a.GetCurrentStateInfo(1).shortNameHash, 0);
  EXPECT_EQ(a.GetCurrentStateInfo(-1).shortNameHash, 0);

  AnimatorCore none;
  EXPECT_FALSE(none.Play("S"));
  none.Advance(1);
  EXPECT_EQ(none.GetCurrentStateInfo(0).shortNameHash, 0);
}

TEST(AnimatorCore, HashIsStable) {
  // FNV-1a; hashes may be stored and sent, so they must never change.
  EXPECT_EQ(StringToHash(""), static_cast<int32_t>(2166136261u));
  EXPECT_EQ(StringToHash("a"), static_cast<int32_t>(0xe40c292cu));
  EXPECT_NE(StringToHash("Attack"), StringToHash("attack"));
}

TEST(AnimatorCore, SpeedCap) {
  AnimatorCore a(OneState(1, false, 1, {}));
  a.SetSpeedCap(12);
  a.SetSpeed(1.0f / 0.05f);
  EXPECT_FLOAT_EQ(a.GetSpeed(), 12);
  a.Advance(0.05f);
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.6f);
  a.SetSpeed(-3);
  EXPECT_FLOAT_EQ(a.GetSpeed(), 0);
  a.SetSpeed(5);
  a.SetSpeedCap(2);
  EXPECT_FLOAT_EQ(a.GetSpeed(), 2);
}

const char* kUnitController = R"({
  "parameters": [ {"name": "Attack", "type": "trigger"},
                  {"name": "AttackType", "type": "int", "default": 0},
                  {"name": "HasTarget", "type": "bool"},
                  {"name": "Blend", "type": "float", "default": 0.5} ],
  "layers": [ {
    "name": "Base Layer", "defaultState": "Idle",
    "states": [ {"name": "Idle", "length": 1, "loop": true},
                {"name": "Attack", "length": 1, "events": [ {"time": 0.5, "name": "Fire"} ]},
                {"name": "AttackType1", "length": 1, "loop": true} ],
    "transitions": [
      {"from": "*", "to": "AttackType1", "conditions": [ {"parameter": "AttackType", "mode": "equals", "threshold": 1} ]},
      {"from": "Idle", "to": "Attack", "conditions": [ {"parameter": "Attack", "mode": "if"} ]},
      {"from": "Attack", "to": "Idle", "exitTime": 1.0},
      {"from": "AttackType1", "to": "Idle", "conditions": [ {"parameter": "AttackType", "mode": "notEqual", "threshold": 1} ]} ] } ]
})";

TEST(AnimatorCore, TransitionsByParametersAndExitTime) {
  auto c = AnimatorController::FromJsonText(kUnitController);
  ASSERT_TRUE(c.ok()) << c.error().message;
  AnimatorCore a(c.value());
  int fires = 0;
  a.AddEventListener("Fire", [&](const AnimationEvent&) { ++fires; });
  EXPECT_FLOAT_EQ(a.GetFloat("Blend"), 0.5f);

  a.Advance(0.25f);
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Idle"));
  a.SetTrigger("Attack");
  a.Advance(0.25f);  // taken at the start of the step, then runs 0.25
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Attack"));
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.25f);
  EXPECT_FALSE(a.IsTriggerSet(AnimatorCore::StringToHash("Attack")));  // consumed

  a.Advance(1.0f);  // fires at 0.5, leaves at 1.0, 0.25 s more in Idle
  EXPECT_EQ(fires, 1);
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Idle"));
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.25f);

  a.SetInteger("AttackType", 1);
  a.Advance(0.1f);
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("AttackType1"));
  a.Advance(0.1f);  // no re-entry into itself
  EXPECT_NEAR(a.GetCurrentStateInfo(0).normalizedTime, 0.2f, 1e-6);
  a.SetInteger("AttackType", -1);
  a.Advance(0.1f);
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Idle"));
  EXPECT_EQ(a.GetInteger("AttackType"), -1);

  // Wrong kinds and unknown names change nothing.
  a.SetBool("AttackType", true);
  a.SetInteger("Missing", 3);
  EXPECT_EQ(a.GetInteger("AttackType"), -1);
  EXPECT_FALSE(a.GetBool("Missing"));

  a.Rebind();
  EXPECT_EQ(a.GetInteger("AttackType"), 0);
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Idle"));
}

// A state without events or transitions of its own still leaves by an
// any-state transition, however many steps it ran; its playhead is the sum of
// its steps at each speed, and a state with events fires them after it.
TEST(AnimatorCore, StillStateLeavesByAnyStateTransition) {
  auto c = AnimatorController::FromJsonText(R"({
    "parameters": [ {"name": "Hit", "type": "trigger"} ],
    "layers": [ { "name": "Base Layer", "defaultState": "Wait",
      "states": [ {"name": "Wait", "length": 2, "loop": true},
                  {"name": "Hit", "length": 1, "events": [ {"time": 0.5, "name": "Struck"} ]} ],
      "transitions": [ {"from": "*", "to": "Hit", "conditions": [ {"parameter": "Hit", "mode": "if"} ]} ] } ] })");
  ASSERT_TRUE(c.ok()) << c.error().message;
  AnimatorCore a(c.value());
  int struck = 0;
  a.AddEventListener("Struck", [&](const AnimationEvent&) { ++struck; });
  double expected = 0;
  for (int i = 0; i < 10; ++i) {
    if (i == 5) a.SetSpeed(3);
    a.Advance(0.1f);
    expected += static_cast<double>(0.1f) * (i < 5 ? 1.0 : 3.0) / 2.0;
  }
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Wait"));
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, static_cast<float>(expected));
  a.SetTrigger("Hit");
  a.Advance(0.1f);
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Hit"));
  EXPECT_EQ(struck, 0);
  a.Advance(0.1f);  // 0.3 to 0.6 of the hit at speed 3
  EXPECT_EQ(struck, 1);
}

TEST(AnimatorCore, LoopingExitTimeIsCheckedAtEachCrossing) {
  auto c = AnimatorController::FromJsonText(R"({
    "parameters": [ {"name": "Done", "type": "bool"} ],
    "layers": [ {"name": "Base Layer", "defaultState": "Walk",
      "states": [ {"name": "Walk", "length": 1, "loop": true}, {"name": "Stop", "length": 1} ],
      "transitions": [ {"from": "Walk", "to": "Stop", "exitTime": 0.5, "offset": 0.25,
                        "conditions": [ {"parameter": "Done", "mode": "if"} ]} ] },
      {"name": "Upper", "states": [ {"name": "Wave", "length": 1, "loop": true} ]} ] })");
  ASSERT_TRUE(c.ok()) << c.error().message;
  AnimatorCore a(c.value());
  a.Advance(0.75f);  // crossed 0.5 with Done false: stays
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Walk"));
  a.SetBool("Done", true);
  a.Advance(0.5f);  // 1.25: before the next crossing
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Walk"));
  a.Advance(0.5f);  // crosses 1.5 at 0.25 s into the step; 0.25 s left run in Stop from 0.25
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Stop"));
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.5f);

  // Layer -1 finds the first layer that has the state; the other layers run on.
  EXPECT_EQ(a.layerCount(), 2);
  EXPECT_EQ(a.GetLayerIndex("Upper"), 1);
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(1).normalizedTime, 1.75f);
  EXPECT_TRUE(a.Play("Wave", -1, 0.5f));
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Stop"));
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(1).normalizedTime, 0.5f);
  EXPECT_TRUE(a.GetCurrentStateInfo(1).IsName("Upper.Wave"));
}

// A state left only by its own exit-time transitions runs many small steps
// before the earliest exit time; each crossing is still checked with the
// conditions of that moment, a transition on conditions alone is taken at any
// step, and one whose exit time is already behind is taken once it holds.
TEST(AnimatorCore, ExitTimesAfterManySmallSteps) {
  auto c = AnimatorController::FromJsonText(R"({
    "parameters": [ {"name": "Early", "type": "bool"}, {"name": "Abort", "type": "trigger"} ],
    "layers": [ { "name": "Base Layer", "defaultState": "Swing",
      "states": [ {"name": "Swing", "length": 2}, {"name": "Rest", "length": 1, "loop": true},
                  {"name": "Lunge", "length": 1},
                  {"name": "Fall", "length": 1} ],
      "transitions": [
        {"from": "Swing", "to": "Rest", "exitTime": 0.6, "conditions": [ {"parameter": "Early", "mode": "if"} ]},
        {"from": "Swing", "to": "Fall", "exitTime": 0.8, "offset": 0.5},
        {"from": "Lunge", "to": "Rest", "exitTime": 0.9},
        {"from": "Lunge", "to": "Fall", "conditions": [ {"parameter": "Abort", "mode": "if"} ]} ] } ] })");
  ASSERT_TRUE(c.ok()) << c.error().message;
  AnimatorCore a(c.value());
  const auto at = [&](const char* name, double time) {
    const AnimatorStateInfo info = a.GetCurrentStateInfo(0);
    EXPECT_TRUE(info.IsName(name)) << name;
    EXPECT_FLOAT_EQ(info.normalizedTime, static_cast<float>(time)) << name;
  };

  // 0.6 crossed with Early false; 0.8 reached 0.1 s into the step, whose
  // 0.1 s left run in Fall from 0.5.
  double expected = 0;
  for (int i = 0; i < 7; ++i) {
    a.Advance(0.2f);
    expected += static_cast<double>(0.2f) / 2.0;
  }
  at("Swing", expected);
  a.Advance(0.3f);
  at("Fall", 0.5 + (expected + 0.15 - 0.8) * 2.0);

  // Early set between two small steps: left at the crossing of 0.6.
  a.Play("Swing", 0, 0.0f);
  for (int i = 0; i < 5; ++i) a.Advance(0.2f);
  a.SetBool("Early", true);
  a.Advance(0.3f);  // 0.5 to 0.65: 0.6 crossed 0.2 s in, 0.1 s left in Rest
  at("Rest", 0.1);

  // Past 0.6 with Early false it stays; true, it leaves at the next step's start.
  a.SetBool("Early", false);
  a.Play("Swing", 0, 0.7f);
  a.Advance(0.05f);
  at("Swing", 0.7 + static_cast<double>(0.05f) / 2.0);
  a.SetBool("Early", true);
  a.Advance(0.05f);
  at("Rest", 0.05);

  // A transition on conditions alone is taken far below any exit time.
  a.Play("Lunge", 0, 0.0f);
  a.Advance(0.1f);
  a.SetTrigger("Abort");
  a.Advance(0.1f);
  at("Fall", 0.1);
}

TEST(AnimatorCore, ListenerMayPlayAndRemoveDuringDelivery) {
  AnimatorCore a(OneState(1, true, 1, {0.25f, 0.5f}));
  int calls = 0;
  int self = 0;
  self = a.AddEventListener("E", [&](const AnimationEvent& e) {
    ++calls;
    a.RemoveEventListener(self);
    a.AddEventListener("E", [&](const AnimationEvent&) { calls += 100; });
    a.Play("Other", 0, 0.0f);
  });
  a.Advance(3.0f);  // would cross six events; the Play ends the step after the first
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Other"));
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.0f);
  a.Play("S", 0, 0.0f);
  a.Advance(0.3f);  // only the listener added during delivery remains
  EXPECT_EQ(calls, 101);
}

TEST(AnimatorCore, ListenerMayReplaceTheOnlyCopyOfTheController) {
  // The animator holds the only reference: a listener that swaps it out
  // must not pull the running step's data from under it.
  AnimatorCore a(OneState(1, true, 1, {0.25f, 0.5f}));
  int calls = 0;
  a.AddEventListener("E", [&](const AnimationEvent&) {
    if (++calls == 1) a.SetController(OneState(2, true, 1, {0.75f}));
  });
  a.Advance(1.0f);  // the swap rebinds: the rest of the step is dropped
  EXPECT_EQ(calls, 1);
  a.Advance(1.6f);  // the new state, 2 s long: its event at 1.5 s
  EXPECT_EQ(calls, 2);
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).length, 2.0f);
}

// Each layer moves once per step whether its step only moves the playhead or
// fires and transitions, in any mix of layers; a step of no length (negative,
// infinite or not a number) moves nothing and fires nothing.
TEST(AnimatorCore, LayersOfBothKindsInOneStep) {
  auto c = AnimatorController::FromJsonText(R"({
    "layers": [
      { "name": "Base Layer", "defaultState": "Idle",
        "states": [ {"name": "Idle", "length": 1, "loop": true}, {"name": "Shot", "length": 1} ],
        "transitions": [ {"from": "Shot", "to": "Idle", "exitTime": 1.0} ] },
      { "name": "Upper", "defaultState": "Beat",
        "states": [ {"name": "Beat", "length": 2, "loop": true,
                     "events": [ {"time": 0.5, "name": "Tick"} ]} ] },
      { "name": "Still", "defaultState": "Hold",
        "states": [ {"name": "Hold", "length": 4, "loop": true} ] } ] })");
  ASSERT_TRUE(c.ok()) << c.error().message;
  AnimatorCore a(c.value());
  std::vector<double> ticks;  // layer 0's time at each tick
  a.AddEventListener("Tick", [&](const AnimationEvent&) { ticks.push_back(a.GetCurrentStateInfo(0).normalizedTime); });
  const auto times = [&] {
    return std::vector<float>{a.GetCurrentStateInfo(0).normalizedTime, a.GetCurrentStateInfo(1).normalizedTime,
                              a.GetCurrentStateInfo(2).normalizedTime};
  };

  double t0 = 0, t1 = 0, t2 = 0;
  for (int i = 0; i < 12; ++i) {
    a.Advance(0.25f);
    t0 += 0.25;
    t1 += 0.125;
    t2 += 0.0625;
  }
  EXPECT_EQ(times(), (std::vector<float>{float(t0), float(t1), float(t2)}));
  // Ticks at 1 s and 3 s; layer 0 had moved already in the step that fired.
  EXPECT_EQ(ticks, (std::vector<double>{1.0, 3.0}));

  // Layer 0 leaves Shot in the step while the later layers only move.
  a.Play("Shot", 0, 0.5f);
  a.Advance(0.75f);
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Idle"));
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.25f);
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(1).normalizedTime, float(t1 + 0.375));
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(2).normalizedTime, float(t2 + 0.1875));
  EXPECT_EQ(ticks.size(), 2u);

  const std::vector<float> before = times();
  for (float dt : {-1.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                   std::numeric_limits<float>::quiet_NaN(), 0.0f}) {
    a.Advance(dt);
    EXPECT_EQ(times(), before) << dt;
  }
  EXPECT_EQ(ticks.size(), 2u);
}

TEST(AnimatorController, RejectsBadDocuments) {
  struct Bad {
    const char* json;
    const char* mention;
  };
  const Bad cases[] = {
      {"[]", "not an object"},
      {"{}", "layers"},
      {R"({"layers": [ {"states": []} ]})", "no state"},
      {R"({"layers": [ {"states": [ {"name": "A", "length": 0} ]} ]})", "length"},
      {R"({"layers": [ {"states": [ {"name": "A"}, {"name": "A"} ]} ]})", "duplicate"},
      {R"({"layers": [ {"defaultState": "B", "states": [ {"name": "A"} ]} ]})", "default state"},
      {R"({"layers": [ {"states": [ {"name": "A", "events": [ {"time": 1.5, "name": "E"} ]} ]} ]})", "event time"},
      {R"({"layers": [ {"states": [ {"name": "A"} ], "transitions": [ {"from": "A", "to": "A"} ]} ]})",
       "conditions or an exit time"},
      {R"({"layers": [ {"states": [ {"name": "A"} ], "transitions": [ {"from": "X", "to": "A", "exitTime": 1} ]} ]})",
       "unknown source"},
      {R"({"parameters": [ {"name": "P", "type": "int"} ], "layers": [ {"states": [ {"name": "A"} ],
         "transitions": [ {"from": "A", "to": "A", "conditions": [ {"parameter": "P", "mode": "if"} ]} ]} ]})",
       "does not fit"},
      {R"({"parameters": [ {"name": "P", "type": "colour"} ], "layers": []})", "unknown type"},
      {R"({"layers": [ {"states": [ {"name": "A", "length": "long"} ]} ]})", "not a number"},
      {"{ not json", "malformed"},
  };
  for (const Bad& b : cases) {
    auto r = AnimatorController::FromJsonText(b.json);
    ASSERT_FALSE(r.ok()) << b.json;
    EXPECT_EQ(r.error().code, "anim.controller");
    EXPECT_NE(r.error().message.find(b.mention), std::string::npos) << r.error().message;
  }
}

}  // namespace
}  // namespace platform::anim
