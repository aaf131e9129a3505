// Delayed calls that only wait: they run on the step, in the order and at
// the playhead the per-step sums give, however they are read or changed on
// the way.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"

namespace platform::tween::testing {
namespace {

// The step (1-based) on which a delayed call of `seconds` fires under the
// per-step sums, and its playhead after each step before that.
struct Reference {
  int fireStep = -1;
  std::vector<double> playheads;
};
Reference Simulate(float seconds, const std::vector<float>& deltas) {
  Reference r;
  double pos = 0;
  for (size_t i = 0; i < deltas.size(); ++i) {
    double dt = static_cast<double>(deltas[i]);
    if (!(dt > 0)) dt = 0;
    if (pos + dt >= seconds) {
      r.fireStep = static_cast<int>(i) + 1;
      return r;
    }
    pos += dt;
    r.playheads.push_back(pos);
  }
  return r;
}

struct DeltaCase {
  std::string name;
  float seconds;
  std::vector<float> deltas;
};

std::vector<float> Repeat(std::vector<float> pattern, int times) {
  std::vector<float> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), pattern.begin(), pattern.end());
  return out;
}

class WaitSteps : public TweenTest, public ::testing::WithParamInterface<DeltaCase> {};

TEST_P(WaitSteps, FireOnTheStepAndReadThePlayheadTheSumsGive) {
  const DeltaCase& c = GetParam();
  const Reference ref = Simulate(c.seconds, c.deltas);
  ASSERT_GT(ref.fireStep, 0) << "the case must fire";
  int firedAt = -1, step = 0;
  Tween call = runner.DelayedCall(c.seconds, [&] { firedAt = step; });
  // Read the playhead only now and then, so the wait stays parked between.
  for (step = 1; step <= static_cast<int>(c.deltas.size()) && firedAt < 0; ++step) {
    Step(c.deltas[step - 1]);
    if (firedAt < 0 && step % 7 == 0) {
      EXPECT_EQ(call.Elapsed(), static_cast<float>(ref.playheads[step - 1])) << "after step " << step;
    }
  }
  EXPECT_EQ(firedAt, ref.fireStep);
}

INSTANTIATE_TEST_SUITE_P(
    Deltas, WaitSteps,
    ::testing::Values(DeltaCase{"Steady30", 1.0f, Repeat({1.0f / 30}, 40)},
                      DeltaCase{"Steady60Long", 2.5f, Repeat({1.0f / 60}, 200)},
                      DeltaCase{"Mixed", 0.7f, Repeat({1.0f / 60, 1.0f / 30, 0.0f, 0.05f}, 30)},
                      // A delta off the grid the parked waits keep to.
                      DeltaCase{"Tiny", 0.5f, Repeat({1.0f / 30, 3e-9f, 1.0f / 30}, 20)},
                      DeltaCase{"NotANumber", 0.3f, Repeat({0.02f, std::nanf(""), -1.0f}, 40)}),
    [](const auto& info) { return info.param.name; });

TEST_F(TweenTest, WaitsSequencesAndTweensEndingOnOneStepRunInMakingOrder) {
  std::vector<std::string> order;
  // Made over several steps with lengths that end on the same step, so the
  // waits have been parked for different times.
  runner.DelayedCall(1.0f, [&] { order.push_back("wait1"); });
  Sequence seq = runner.NewSequence();
  seq.AppendInterval(1.0f).AppendCallback([&] { order.push_back("sequence"); });
  Step(0.25f);
  Float(1, 0.75f).OnComplete([&] { order.push_back("tween"); });
  runner.DelayedCall(0.75f, [&] { order.push_back("wait2"); });
  Step(0.25f);
  runner.DelayedCall(0.5f, [&] { order.push_back("wait3"); }).SetUnscaled();
  runner.DelayedCall(0.5f, [&] { order.push_back("wait4"); });
  Step(0.25f);
  EXPECT_TRUE(order.empty());
  Step(0.25f);
  EXPECT_EQ(order, (std::vector<std::string>{"wait1", "sequence", "tween", "wait2", "wait3", "wait4"}));
}

TEST_F(TweenTest, ACallbackSeesParkedWaitsAsTheListWouldHaveThem) {
  const float dt = 0.125f;  // sums exactly, so the playheads read plainly
  Tween before = runner.DelayedCall(10, [] {});
  float beforeSeen = -1, afterSeen = -1;
  Tween after;
  runner.DelayedCall(0.5f, [&] {
    // Mid-pass: the earlier wait has taken this step, the later one not yet;
    // the later one, paused here, takes no step in this pass.
    beforeSeen = before.Elapsed();
    afterSeen = after.Elapsed();
    after.Pause();
  });
  after = runner.DelayedCall(10, [] {});
  Tween untouched = runner.DelayedCall(10, [] {});
  StepN(4, dt);
  EXPECT_FLOAT_EQ(beforeSeen, 0.5f);
  EXPECT_FLOAT_EQ(afterSeen, 0.375f);
  EXPECT_FLOAT_EQ(after.Elapsed(), 0.375f);
  EXPECT_FLOAT_EQ(untouched.Elapsed(), 0.5f);
  after.Play();
  StepN(2, dt);
  EXPECT_FLOAT_EQ(after.Elapsed(), 0.625f);
  EXPECT_FLOAT_EQ(before.Elapsed(), 0.75f);
}

TEST_F(TweenTest, AWaitWokenInAPassBeforeItsTurnStillTakesItsStep) {
  std::vector<std::string> order;
  Tween late;
  runner.DelayedCall(0.5f, [&] {
    order.push_back("first");
    // Gives the later parked wait a callback: it is no plain wait any more
    // and must run its update in this same pass.
    late.OnUpdate([&] { order.push_back("late update"); });
  });
  late = runner.DelayedCall(10, [] {});
  runner.DelayedCall(0.5f, [&] { order.push_back("last"); });
  StepN(4, 0.125f);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "late update", "last"}));
  EXPECT_FLOAT_EQ(late.Elapsed(), 0.5f);
}

TEST_F(TweenTest, KillsQueriesAndTheEndSeeParkedWaits) {
  std::vector<int> completed;
  std::vector<Tween> calls;
  for (int i = 0; i < 4; ++i) {
    calls.push_back(runner.DelayedCall(5.0f + i, [&completed, i] { completed.push_back(i); }));
    if (i % 2) calls.back().SetTarget(&completed);
    if (i == 2) Float(1, 20).OnComplete([&] { completed.push_back(100); });
  }
  StepN(3, 0.1f);
  EXPECT_EQ(runner.ActiveCount(), 5);
  // Read between passes: woken, and not yet back in its list.
  EXPECT_GT(calls[3].Elapsed(), 0.0f);
  EXPECT_EQ(runner.ActiveCount(), 5);
  EXPECT_TRUE(runner.IsTweening(&completed));
  // Completing kills run the calls in making order, the parked among the rest.
  EXPECT_EQ(runner.KillTarget(&completed, true), 2);
  EXPECT_EQ(completed, (std::vector<int>{1, 3}));
  EXPECT_FALSE(runner.IsTweening(&completed));
  EXPECT_EQ(runner.KillAll(true), 3);
  EXPECT_EQ(completed, (std::vector<int>{1, 3, 0, 2, 100}));
  EXPECT_EQ(runner.ActiveCount(), 0);
  StepN(100, 0.1f);
  EXPECT_EQ(completed.size(), 5u);
}

// What a delayed call does at its end, run once on a plain call (no callbacks
// of its own before it ends) and once on one with an idle OnStart, which
// takes the full step: the two must not differ.
struct EndScript {
  const char* name;
  // Runs as the call's own function; `self` is the call's handle.
  std::function<void(TweenRunner&, Tween& self, std::vector<std::string>& log)> atEnd;
};

class WaitEnds : public TweenTest, public ::testing::WithParamInterface<EndScript> {
 public:
  struct Outcome {
    std::vector<std::string> log;
    bool active, complete, playing;
    float elapsed;
    int completedLoops;
    bool operator==(const Outcome&) const = default;
  };
  Outcome Run(bool withCallback) {
    TweenRunner r;
    Outcome o;
    Tween call;
    call = r.DelayedCall(0.3f, [&] {
      o.log.push_back("call at " + std::to_string(call.Elapsed()));
      GetParam().atEnd(r, call, o.log);
    });
    if (withCallback) call.OnStart([] {});
    // Made after the call: runs after it in the pass the call ends in.
    Tween later = r.DelayedCall(0.3f, [&] { o.log.push_back("later"); });
    for (int i = 0; i < 12; ++i) {
      r.Update(UpdateKind::Frame, 0.1f, 0.1f);
      o.log.push_back("step");
    }
    o.active = call.IsActive();
    o.complete = call.IsComplete();
    o.playing = call.IsPlaying();
    o.elapsed = call.Elapsed();
    o.completedLoops = call.CompletedLoops();
    return o;
  }
};

TEST_P(WaitEnds, APlainCallEndsAsTheFullStepEndsIt) {
  const Outcome plain = Run(false), full = Run(true);
  EXPECT_EQ(plain.log, full.log) << GetParam().name;
  EXPECT_TRUE(plain == full) << GetParam().name;
  ASSERT_FALSE(plain.log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, WaitEnds,
    ::testing::Values(
        EndScript{"Nothing", [](TweenRunner&, Tween&, std::vector<std::string>&) {}},
        EndScript{"CallbacksGivenAtTheEnd",
                  [](TweenRunner&, Tween& self, std::vector<std::string>& log) {
                    self.OnStepComplete([&log] { log.push_back("step complete"); });
                    self.OnComplete([&log] { log.push_back("complete"); });
                    self.OnKill([&log] { log.push_back("kill"); });
                    self.AddCompletionListener([&log](bool done) { log.push_back(done ? "done" : "dropped"); });
                  }},
        EndScript{"KillsItself",
                  [](TweenRunner&, Tween& self, std::vector<std::string>& log) {
                    self.AddCompletionListener([&log](bool done) { log.push_back(done ? "done" : "dropped"); });
                    self.Kill();
                  }},
        EndScript{"ArmsItselfAgain",
                  [](TweenRunner& r, Tween& self, std::vector<std::string>& log) {
                    r.Rearm(self, 0.2f, [&log] { log.push_back("again"); });
                  }},
        EndScript{"Restarts", [](TweenRunner&, Tween& self, std::vector<std::string>&) { self.Restart(); }},
        EndScript{"JumpsBack", [](TweenRunner&, Tween& self, std::vector<std::string>&) { self.Goto(0.15f, true); }},
        EndScript{"StaysAlive",
                  [](TweenRunner&, Tween& self, std::vector<std::string>& log) {
                    self.SetAutoKill(false);
                    self.OnComplete([&log] { log.push_back("complete"); });
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, ParkedWaitsFollowTheirOwnClock) {
  int scaled = 0, unscaled = 0, fixed = 0;
  runner.DelayedCall(1, [&] { ++scaled; });
  runner.DelayedCall(1, [&] { ++unscaled; }).SetUnscaled();
  runner.DelayedCall(1, [&] { ++fixed; }).SetUpdate(UpdateKind::Fixed);
  // Game time paused: only the unscaled wait goes on.
  for (int i = 0; i < 20; ++i) runner.Update(UpdateKind::Frame, 0, 0.1f);
  EXPECT_EQ(unscaled, 1);
  EXPECT_EQ(scaled + fixed, 0);
  for (int i = 0; i < 9; ++i) runner.Update(UpdateKind::Frame, 0.125f, 0.125f);
  EXPECT_EQ(scaled, 1);
  EXPECT_EQ(fixed, 0);
  for (int i = 0; i < 10; ++i) runner.Update(UpdateKind::Fixed, 0.1f, 0.1f);
  EXPECT_EQ(fixed, 1);
}

}  // namespace
}  // namespace platform::tween::testing
