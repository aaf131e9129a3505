#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/platform/tween/fixture.h"

namespace platform::tween::testing {
namespace {

class SequenceTest : public TweenTest {
 public:
  // A linear 0 -> 10 tween over the slot `i`.
  Tween Slot(int i, float duration) {
    return runner.To<float>([this, i] { return slots[i]; }, [this, i](float v) { slots[i] = v; }, 10, duration)
        .SetEase(Ease::Linear);
  }
  float slots[4] = {0, 0, 0, 0};
};

TEST_F(SequenceTest, JoinStartsWithThePreviouslyAddedItem) {
  Sequence s = runner.NewSequence();
  s.Append(Slot(0, 1)).Append(Slot(1, 1)).Join(Slot(2, 0.5f));
  EXPECT_FLOAT_EQ(s.Duration(), 2);
  Step(0.75f);
  EXPECT_FLOAT_EQ(slots[0], 7.5f);
  EXPECT_FLOAT_EQ(slots[1], 0);
  EXPECT_FLOAT_EQ(slots[2], 0);  // not started: joins the second step at 1 s
  Step(0.5f);
  EXPECT_FLOAT_EQ(slots[0], 10);
  EXPECT_FLOAT_EQ(slots[1], 2.5f);
  EXPECT_FLOAT_EQ(slots[2], 5);
  Step(0.25f);
  EXPECT_FLOAT_EQ(slots[2], 10);
  EXPECT_FLOAT_EQ(slots[1], 5);
}

struct DurationCase {
  const char* name;
  std::function<void(Sequence&, SequenceTest&)> build;
  float duration;
};

class SequenceDurations : public SequenceTest, public ::testing::WithParamInterface<int> {};

// Each case builds with 1 s steps unless noted.
const std::vector<DurationCase>& DurationCases() {
  static const std::vector<DurationCase> cases = {
      {"two appends", [](Sequence& s, SequenceTest& t) { s.Append(t.runner.DelayedCall(1, [] {})).Append(t.runner.DelayedCall(1, [] {})); }, 2},
      {"interval between", [](Sequence& s, SequenceTest& t) { s.Append(t.runner.DelayedCall(1, [] {})).AppendInterval(0.5f).Append(t.runner.DelayedCall(1, [] {})); }, 2.5f},
      {"insert past the end", [](Sequence& s, SequenceTest& t) { s.Append(t.runner.DelayedCall(1, [] {})).Insert(3, t.runner.DelayedCall(1, [] {})); }, 4},
      {"join with delay", [](Sequence& s, SequenceTest& t) { s.Append(t.runner.DelayedCall(1, [] {})).Join(t.runner.DelayedCall(1, [] {}).SetDelay(1.5f)); }, 2.5f},
      {"join after insert", [](Sequence& s, SequenceTest& t) { s.Insert(0.5f, t.runner.DelayedCall(1, [] {})).Join(t.runner.DelayedCall(1, [] {})); }, 1.5f},
      {"looping child", [](Sequence& s, SequenceTest& t) { s.Append(t.runner.DelayedCall(0.5f, [] {}).SetLoops(3)); }, 1.5f},
      {"callback then interval", [](Sequence& s, SequenceTest& t) { s.Append(t.runner.DelayedCall(1, [] {})).AppendCallback([] {}).AppendInterval(1); }, 2},
      {"nested sequence", [](Sequence& s, SequenceTest& t) {
         Sequence inner = t.runner.NewSequence();
         inner.Append(t.runner.DelayedCall(1, [] {})).AppendInterval(0.5f);
         s.AppendInterval(1).Append(inner);
       }, 2.5f},
      {"empty", [](Sequence&, SequenceTest&) {}, 0},
  };
  return cases;
}

TEST_P(SequenceDurations, DurationComesFromTheChildren) {
  const DurationCase& c = DurationCases()[GetParam()];
  Sequence s = runner.NewSequence();
  c.build(s, *this);
  EXPECT_FLOAT_EQ(s.Duration(), c.duration) << c.name;
  s.SetLoops(2);
  EXPECT_FLOAT_EQ(s.Duration(true), 2 * c.duration) << c.name;
  bool done = false;
  s.OnComplete([&] { done = true; });
  Step(2 * c.duration - 0.01f);
  EXPECT_EQ(done, c.duration == 0) << c.name;  // an empty one completes at once
  Step(0.02f);
  EXPECT_TRUE(done) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SequenceDurations, ::testing::Range(0, 9));

TEST_F(SequenceTest, CallbacksRunWhenReachedAndEveryLoop) {
  std::vector<std::string> log;
  Sequence s = runner.NewSequence();
  s.AppendCallback([&] { log.push_back("start"); })
      .Append(Slot(0, 1).OnComplete([&] { log.push_back("moved"); }))
      .AppendCallback([&] { log.push_back("end"); })
      .InsertCallback(0.5f, [&] { log.push_back("half"); })
      .SetLoops(2)
      .OnStepComplete([&] { log.push_back("step"); });
  Step(0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  Step(0.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "half"}));
  Step(0.5f);  // crosses into the second cycle
  EXPECT_EQ(log, (std::vector<std::string>{"start", "half", "moved", "end", "step", "start"}));
  EXPECT_FLOAT_EQ(slots[0], 2.5f);  // restarted from its start
  Step(1);
  EXPECT_EQ(log.size(), 10u);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, GotoSkipsPassedCallbacksButPlacesTheChildren) {
  int passed = 0, callbacks = 0, completes = 0;
  Sequence s = runner.NewSequence();
  s.Append(Slot(0, 1).OnComplete([&] { ++passed; }))
      .AppendCallback([&] { ++callbacks; })
      .Append(Slot(1, 1))
      .OnComplete([&] { ++completes; });
  s.Goto(1.5f, true);
  EXPECT_FLOAT_EQ(slots[0], 10);
  EXPECT_FLOAT_EQ(slots[1], 5);
  EXPECT_EQ(passed + callbacks, 0);
  Step(0.25f);
  EXPECT_FLOAT_EQ(slots[1], 7.5f);
  Step(0.25f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(passed + callbacks, 0);
}

TEST_F(SequenceTest, YoyoSequencePlaysItsChildrenBack) {
  Sequence s = runner.NewSequence();
  s.Append(Slot(0, 1)).Append(Slot(1, 1)).SetLoops(2, LoopType::Yoyo);
  Step(1.5f);
  Step(1);  // 2.5: half way back through the second child
  EXPECT_FLOAT_EQ(slots[1], 5);
  EXPECT_FLOAT_EQ(slots[0], 10);
  Step(1);
  EXPECT_FLOAT_EQ(slots[1], 0);
  EXPECT_FLOAT_EQ(slots[0], 5);
  Step(1);
  EXPECT_FLOAT_EQ(slots[0], 0);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, PlayBackwardsUndoesTheChildren) {
  Sequence s = runner.NewSequence();
  s.Append(Slot(0, 1)).Append(Slot(1, 1));
  Step(1.5f);
  s.PlayBackwards();
  Step(1);
  EXPECT_FLOAT_EQ(slots[1], 0);
  EXPECT_FLOAT_EQ(slots[0], 5);
  Step(1);
  EXPECT_FLOAT_EQ(slots[0], 0);
  EXPECT_FALSE(s.IsPlaying());
}

// Children that end out of their starting order, stepped finely: one that
// ended early is left alone while a longer one started before it runs on, and
// after playing back into it or a new cycle it is driven again.
TEST_F(SequenceTest, ChildrenEndingOutOfOrderAcrossSmallSteps) {
  Sequence s = runner.NewSequence();
  s.Insert(0, Slot(0, 0.2f)).Insert(0.1f, Slot(1, 1)).Insert(0.3f, Slot(2, 0.2f)).SetLoops(2);
  struct Expect {
    int steps;
    float slot0, slot1, slot2;
  };
  auto check = [&](const std::vector<Expect>& table) {
    for (const Expect& e : table) {
      StepN(e.steps, 0.1f);
      EXPECT_NEAR(slots[0], e.slot0, 1e-4f) << "at " << s.Elapsed();
      EXPECT_NEAR(slots[1], e.slot1, 1e-4f) << "at " << s.Elapsed();
      EXPECT_NEAR(slots[2], e.slot2, 1e-4f) << "at " << s.Elapsed();
    }
  };
  check({{1, 5, 0, 0}, {1, 10, 1, 0}, {2, 10, 3, 5}, {2, 10, 5, 10}, {4, 10, 9, 10}});
  s.PlayBackwards();
  check({{9, 5, 0, 0}});
  s.PlayForward();
  check({{2, 10, 2, 0}});
  // 0.3 -> 1.2: the second cycle starts again from the children's start.
  check({{9, 5, 0, 0}, {3, 10, 3, 5}});
}

// A child placed after a gap is left alone while the playhead crosses the
// gap, in the first cycle and after a new one rewound it (started and
// captured by then), and takes the same updates in every cycle.
TEST_F(SequenceTest, AChildAfterAGapWaitsForItsPlaceInEveryCycle) {
  Sequence s = runner.NewSequence();
  std::vector<float> updates[2];
  Tween late = Slot(1, 0.5f);
  late.OnUpdate([&] { updates[s.CompletedLoops() > 0 ? 1 : 0].push_back(s.Elapsed(false)); });
  s.Append(Slot(0, 0.5f)).AppendInterval(0.5f).Append(late).SetLoops(3);
  // Steps of 1/8 s add up exactly.
  StepN(18, 0.125f);
  ASSERT_EQ(updates[0].size(), 5u);
  for (float at : updates[0]) EXPECT_GE(at, 1.0f);
  // The second cycle, stopped in its gap: nothing drawn there yet.
  for (float at : updates[1]) EXPECT_GE(at, 1.0f);
  EXPECT_FLOAT_EQ(slots[1], 0);
  StepN(6, 0.125f);
  EXPECT_EQ(updates[1], updates[0]);
}

// Children inside their cycles: each one's OnStart once when its place
// (delay included) is reached, then its OnUpdate after its value, in place
// order, and the sequence's own OnUpdate after them; a child killed by an
// earlier one's OnUpdate is not drawn in that step or later.
TEST_F(SequenceTest, ChildrenInsideTheirCyclesCallBackInPlaceOrder) {
  std::vector<std::string> log;
  auto note = [&](std::string what) {
    return [&log, what, this] { log.push_back(what + " " + std::to_string(static_cast<int>(slots[0] * 10)) + "/" + std::to_string(static_cast<int>(slots[1] * 10)) + "/" + std::to_string(static_cast<int>(slots[2] * 10))); };
  };
  Sequence s = runner.NewSequence();
  Tween a = Slot(0, 1).OnStart(note("a start")).OnUpdate(note("a update"));
  Tween b = Slot(1, 1).SetDelay(0.5f).OnStart(note("b start")).OnUpdate(note("b update"));
  int object = 0;
  Tween c = Slot(2, 2).SetTarget(&object).OnUpdate(note("c update"));
  s.Append(a).Join(b).Join(c).OnUpdate(note("s update"));
  bool killC = false;
  a.OnUpdate([&] {
    note("a update")();
    if (killC) runner.KillTarget(&object);
  });
  Step(0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"a start 0/0/0", "a update 25/0/0", "c update 25/0/12", "s update 25/0/12"}));
  log.clear();
  Step(0.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"a update 75/0/12", "b start 75/0/12", "b update 75/25/12", "c update 75/25/37",
                                           "s update 75/25/37"}));
  log.clear();
  killC = true;
  Step(0.125f);
  EXPECT_EQ(log, (std::vector<std::string>{"a update 87/25/37", "b update 87/37/37", "s update 87/37/37"}));
  EXPECT_FALSE(c.IsActive());
  EXPECT_TRUE(s.IsActive());
  Step(0.5f);
  EXPECT_FLOAT_EQ(slots[2], 3.75f);

  // A jump places the children without their OnStart; the next step runs it.
  s.Kill();
  log.clear();
  Sequence t = runner.NewSequence();
  t.Append(Slot(3, 1).SetDelay(0.5f).OnStart([&] { log.push_back("d start"); }).OnUpdate([&] { log.push_back("d update"); }));
  t.Goto(0.75f, true);
  EXPECT_TRUE(log.empty());
  EXPECT_FLOAT_EQ(slots[3], 2.5f);
  Step(0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"d start", "d update"}));
  EXPECT_FLOAT_EQ(slots[3], 5);
}

TEST_F(SequenceTest, NestedSequencesKeepTheirPlaces) {
  Sequence inner = runner.NewSequence();
  inner.Append(Slot(1, 1)).Join(Slot(2, 0.5f));
  Sequence outer = runner.NewSequence();
  outer.Append(Slot(0, 1)).Append(inner).Append(Slot(3, 1));
  EXPECT_FLOAT_EQ(outer.Duration(), 3);
  Step(1.25f);
  EXPECT_FLOAT_EQ(slots[1], 2.5f);
  EXPECT_FLOAT_EQ(slots[2], 5);
  Step(1.25f);
  EXPECT_FLOAT_EQ(slots[1], 10);
  EXPECT_FLOAT_EQ(slots[3], 5);
  EXPECT_EQ(runner.ActiveCount(), 1);  // children are not counted on their own
}

TEST_F(SequenceTest, KillTargetStopsNestedTweensAndTheSequenceGoesOn) {
  int object = 0, kills = 0, completes = 0;
  Sequence s = runner.NewSequence();
  s.Append(Slot(0, 1)).Join(Slot(1, 1).SetTarget(&object).OnKill([&] { ++kills; })).OnComplete([&] { ++completes; });
  Step(0.5f);
  EXPECT_EQ(runner.KillTarget(&object), 1);
  EXPECT_EQ(kills, 1);
  Step(1);
  EXPECT_FLOAT_EQ(slots[1], 5);  // no more writes
  EXPECT_FLOAT_EQ(slots[0], 10);
  EXPECT_EQ(completes, 1);
}

TEST_F(SequenceTest, KillingTheSequenceKillsItsChildren) {
  std::vector<bool> heard;
  Tween child = Slot(0, 1);
  child.AddCompletionListener([&](bool c) { heard.push_back(c); });
  Tween first = Slot(1, 0.5f);
  first.AddCompletionListener([&](bool c) { heard.push_back(c); });
  Sequence s = runner.NewSequence();
  s.Append(first).Append(child);
  Step(0.75f);
  child.Kill();  // a child is controlled through its sequence only
  EXPECT_TRUE(child.IsActive());
  s.Kill();
  EXPECT_FALSE(child.IsActive());
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(SequenceTest, CallbackKillingItsSequenceStopsTheRest) {
  Sequence s = runner.NewSequence();
  s.Append(Slot(0, 1)).AppendCallback([&] { s.Kill(); }).Join(Slot(1, 1));
  Step(1.5f);
  EXPECT_FLOAT_EQ(slots[0], 10);
  EXPECT_FLOAT_EQ(slots[1], 0);
  EXPECT_FALSE(s.IsActive());

  // Two children running side by side, past their first step: the first
  // one's update sends the sequence back to its start, and the second is
  // not drawn after that.
  Sequence t = runner.NewSequence();
  bool rewind = false;
  t.Append(Slot(2, 1).OnUpdate([&] {
     if (rewind) t.Goto(0);
   })).Join(Slot(3, 1));
  StepN(2, 0.25f);
  EXPECT_FLOAT_EQ(slots[3], 5);
  rewind = true;
  Step(0.25f);
  EXPECT_FLOAT_EQ(slots[2], 0);
  EXPECT_FLOAT_EQ(slots[3], 0);
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
}

TEST_F(SequenceTest, OnlyFreshTweensCanBeAdded) {
  Tween started = Slot(0, 1);
  Step(0.5f);
  Sequence s = runner.NewSequence();
  s.Append(started).Append(s);
  EXPECT_FLOAT_EQ(s.Duration(), 0);
  Sequence other = runner.NewSequence();
  Tween shared = Slot(1, 1);
  s.Append(shared);
  other.Append(shared);
  EXPECT_FLOAT_EQ(s.Duration(), 1);
  EXPECT_FLOAT_EQ(other.Duration(), 0);
}

TEST_F(SequenceTest, EasedSequenceMapsItsWholeTimeline) {
  Sequence s = runner.NewSequence();
  s.Append(Slot(0, 1)).Append(Slot(1, 1)).SetEase(Ease::InQuad);
  Step(1);  // eased time 0.25 of 2 s = 0.5 s
  EXPECT_FLOAT_EQ(slots[0], 5);
  EXPECT_FLOAT_EQ(slots[1], 0);
}

// Times from data or a peer can overflow to infinity or be NaN; none of them
// may reach the timeline, where they would turn positions into NaN.
TEST_F(SequenceTest, NonFiniteTimesNeverReachTheTimeline) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float bad : {inf, -inf, nan}) {
    Sequence s = runner.NewSequence();
    s.Append(Slot(0, bad)).Append(Slot(1, 1)).Insert(bad, Slot(2, 1)).AppendInterval(bad);
    s.InsertCallback(bad, [] {}).SetDelay(bad).SetTimeScale(bad);
    EXPECT_FLOAT_EQ(s.Duration(), 1) << bad;
    Step(0.5f);
    EXPECT_FLOAT_EQ(slots[0], 10) << bad;  // zero-length: at its end at once
    EXPECT_FLOAT_EQ(slots[1], 5) << bad;
    EXPECT_FLOAT_EQ(slots[2], 5) << bad;  // not placed: it plays on its own
    Step(1);
    EXPECT_FALSE(s.IsActive()) << bad;
    for (float& v : slots) v = 0;
  }
}

}  // namespace
}  // namespace platform::tween::testing
