#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/tween/fixture.h"

namespace platform::tween::testing {
namespace {

// ---- kill versus complete --------------------------------------------------

enum class Ending { RunOut, KillOnly, KillCompleting, Complete };

struct EndingCase {
  Ending ending;
  int onComplete;
  int onKill;
  bool listenerCompleted;
  float finalValue;
};

class KillVersusComplete : public TweenTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(KillVersusComplete, RunsOnCompleteOnlyWhenCompleting) {
  const EndingCase c = GetParam();
  int completes = 0, kills = 0, listened = 0;
  bool completedFlag = false;
  Tween t = Float(10, 1).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  t.AddCompletionListener([&](bool done) {
    ++listened;
    completedFlag = done;
  });
  Step(0.5f);
  switch (c.ending) {
    case Ending::RunOut: Step(0.6f); break;
    case Ending::KillOnly: t.Kill(false); break;
    case Ending::KillCompleting: t.Kill(true); break;
    case Ending::Complete: t.Complete(); break;
  }
  StepN(3, 0.5f);
  t.Kill(true);  // dead by now: nothing more runs
  EXPECT_EQ(completes, c.onComplete);
  EXPECT_EQ(kills, c.onKill);
  EXPECT_EQ(listened, 1);
  EXPECT_EQ(completedFlag, c.listenerCompleted);
  EXPECT_FLOAT_EQ(value, c.finalValue);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(runner.ActiveCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, KillVersusComplete,
                         ::testing::Values(EndingCase{Ending::RunOut, 1, 1, true, 10},
                                           EndingCase{Ending::KillOnly, 0, 1, false, 5},
                                           EndingCase{Ending::KillCompleting, 1, 1, true, 10},
                                           EndingCase{Ending::Complete, 1, 1, true, 10}));

// A tween bound to plain functions reads its start through the getter and
// writes through the setter; without a getter it starts from zero, and
// without a setter it runs and writes nothing.
TEST_F(TweenTest, AccessBoundTweenReadsAndWritesThroughItsFunctions) {
  struct Box {
    float v = 4;
    int writes = 0;
  };
  auto get = [](const void* b) { return static_cast<const Box*>(b)->v; };
  auto set = [](void* b, float v) {
    static_cast<Box*>(b)->v = v;
    ++static_cast<Box*>(b)->writes;
  };
  Box both, setOnly{100}, getOnly;
  runner.To<float>(Access<float>{&both, get, set}, 8, 1).SetEase(Ease::Linear);
  runner.To<float>(Access<float>{&setOnly, nullptr, set}, 8, 1).SetEase(Ease::Linear);
  Tween silent = runner.To<float>(Access<float>{&getOnly, get, nullptr}, 8, 1);
  Step(0.5f);
  EXPECT_FLOAT_EQ(both.v, 6);
  EXPECT_FLOAT_EQ(setOnly.v, 4);  // from 0, not from its 100
  EXPECT_EQ(getOnly.writes, 0);
  StepN(2, 0.5f);
  EXPECT_FLOAT_EQ(both.v, 8);
  EXPECT_FLOAT_EQ(setOnly.v, 8);
  EXPECT_FALSE(silent.IsActive());
  EXPECT_EQ(getOnly.writes, 0);
}

TEST_F(TweenTest, CompletingAPendingDelayedCallRunsItOnce) {
  int calls = 0;
  Tween call = runner.DelayedCall(30, [&] { ++calls; });
  Step(1);
  call.Kill(true);
  EXPECT_EQ(calls, 1);
  StepN(40, 1);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, CompletingAnEndlessRepeatEndsItsCurrentCycle) {
  int calls = 0, completes = 0;
  Tween call = runner.DelayedCall(2, [&] { ++calls; }).SetLoops(-1).OnComplete([&] { ++completes; });
  Step(5);  // two cycles
  EXPECT_EQ(calls, 2);
  call.Complete();
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(call.IsActive());
}

// ---- completion listener ---------------------------------------------------

TEST_F(TweenTest, CompletionListenerIsCalledOnceAndAtOnceWhenAlreadyDone) {
  std::vector<bool> heard;
  Tween t = Float(1, 1).SetAutoKill(false);
  t.AddCompletionListener([&](bool c) { heard.push_back(c); });
  Step(2);
  EXPECT_EQ(heard, std::vector<bool>{true});
  EXPECT_TRUE(t.IsActive());  // auto-kill off keeps it
  t.Kill();
  EXPECT_EQ(heard, std::vector<bool>{true});
  t.AddCompletionListener([&](bool c) { heard.push_back(c); });
  EXPECT_EQ(heard, (std::vector<bool>{true, true}));

  Tween killed = Float(1, 1);
  killed.Kill();
  killed.AddCompletionListener([&](bool c) { heard.push_back(c); });
  Tween().AddCompletionListener([&](bool c) { heard.push_back(c); });
  EXPECT_EQ(heard, (std::vector<bool>{true, true, false, false}));
}

// ---- delayed calls and callbacks that kill or create -----------------------

TEST_F(TweenTest, ZeroSecondDelayedCallRunsOnTheNextUpdateNotInTheCallback) {
  std::vector<std::string> order;
  Float(1, 0.5f).OnComplete([&] {
    order.push_back("complete");
    runner.DelayedCall(0, [&] { order.push_back("delayed"); });
    order.push_back("after");
  });
  Step(0.5f);
  EXPECT_EQ(order, (std::vector<std::string>{"complete", "after"}));
  runner.Update(UpdateKind::Frame, 0, 0);  // even a zero delta runs it
  EXPECT_EQ(order, (std::vector<std::string>{"complete", "after", "delayed"}));
}

TEST_F(TweenTest, TweensMadeInACallbackFirstAdvanceOnTheNextUpdate) {
  float other = 0;
  Tween made;
  Float(1, 1).OnUpdate([&] {
    if (!made.valid()) {
      made = runner.To<float>([&] { return other; }, [&](float v) { other = v; }, 10, 1).SetEase(Ease::Linear);
    }
  });
  Step(0.5f);
  EXPECT_FLOAT_EQ(other, 0);
  Step(0.5f);
  EXPECT_FLOAT_EQ(other, 5);
}

TEST_F(TweenTest, KillAllFromOnCompleteIsSafe) {
  int laterUpdates = 0, kills = 0;
  // The completing tween itself is still alive in its OnComplete: 3 kills.
  Float(1, 0.5f).OnComplete([&] { EXPECT_EQ(runner.KillAll(), 3); });
  runner.DelayedCall(5, [] {}).OnKill([&] { ++kills; });
  Float(1, 5).OnUpdate([&] { ++laterUpdates; }).OnKill([&] { ++kills; });
  Step(0.5f);
  EXPECT_EQ(laterUpdates, 0);  // killed before its turn in the same pass
  EXPECT_EQ(kills, 2);
  Step(1);
  EXPECT_EQ(runner.ActiveCount(), 0);
}

TEST_F(TweenTest, ATweenMayKillOrCompleteItselfInItsOwnCallbacks) {
  int updates = 0;
  Tween self = Float(10, 1);
  self.OnUpdate([&] {
    ++updates;
    self.Kill();
  });
  Step(0.1f);
  Step(0.1f);
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(self.IsActive());

  int completes = 0;
  Tween other = Float(10, 1);
  other.OnUpdate([&] { other.Complete(); }).OnComplete([&] { ++completes; });
  Step(0.1f);
  EXPECT_EQ(completes, 1);
  EXPECT_FLOAT_EQ(value, 10);
}

TEST_F(TweenTest, EachCallbackKeepsTheLastOneSet) {
  std::vector<std::string> heard;
  auto hear = [&](const char* what) { return [&heard, what] { heard.push_back(what); }; };
  Tween t = Float(10, 1);
  // Each kind twice, the second time in another order; Update's second is
  // empty, which clears it.
  t.OnKill(hear("kill 1")).OnComplete(hear("complete 1")).OnStart(hear("start 1")).OnUpdate(hear("update 1"));
  t.OnPause(hear("pause 1")).OnStepComplete(hear("step 1")).OnPlay(hear("play 1"));
  t.OnPlay(hear("play")).OnStepComplete(hear("step")).OnPause(hear("pause")).OnUpdate(nullptr);
  t.OnStart(hear("start")).OnComplete(hear("complete")).OnKill(hear("kill"));
  t.Pause();
  t.Play();
  Step(0.5f);
  Step(0.6f);
  EXPECT_EQ(heard, (std::vector<std::string>{"pause", "play", "start", "step", "complete", "kill"}));
}

TEST_F(TweenTest, ACallbackMaySetOtherCallbacksWhileItRuns) {
  int updates = 0, completes = 0, kills = 0;
  Tween t = Float(10, 1);
  t.OnUpdate([&] {
    ++updates;
    t.OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    if (updates == 2) t.OnStart(nullptr);
  });
  StepN(12, 0.1f);
  EXPECT_EQ(updates, 10);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(kills, 1);
}

TEST_F(TweenTest, KilledDelayedCallNeverFires) {
  int calls = 0;
  Tween call = runner.DelayedCall(1, [&] { ++calls; });
  Step(0.5f);
  call.Kill();
  Step(1);
  EXPECT_EQ(calls, 0);
}

// ---- kill by id, target and kill-all exceptions ----------------------------

TEST_F(TweenTest, KillAllExceptSparesListedIdsAndTargets) {
  int a = 0;
  std::vector<Tween> tweens = {
      runner.DelayedCall(1, [] {}).SetId(1),       runner.DelayedCall(1, [] {}).SetId("1"),
      runner.DelayedCall(1, [] {}).SetId(2),       runner.DelayedCall(1, [] {}),
      runner.DelayedCall(1, [] {}).SetTarget(&a),
  };
  const TweenId spared[] = {TweenId(1), TweenId()};
  const void* targets[] = {&a};
  EXPECT_EQ(runner.KillAllExcept(spared, targets), 3);
  std::vector<bool> alive;
  for (auto& t : tweens) alive.push_back(t.IsActive());
  // The integer 1 is spared, the text "1" is not; no id is never spared.
  EXPECT_EQ(alive, (std::vector<bool>{true, false, false, false, true}));
  EXPECT_EQ(runner.KillAllExcept(spared, targets), 0);  // survives again
}

TEST_F(TweenTest, KillByIdAndTarget) {
  int a = 0, b = 0, completes = 0;
  Tween ta = Float(1, 1).SetTarget(&a).OnComplete([&] { ++completes; });
  Tween tb = Float(1, 1).SetTarget(&b);
  Tween ti = runner.DelayedCall(1, [] {}).SetId("timer");
  EXPECT_TRUE(runner.IsTweening(&a));
  EXPECT_TRUE(runner.IsTweening(TweenId("timer")));
  EXPECT_EQ(runner.KillTarget(&a, true), 1);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(runner.KillById("timer"), 1);
  EXPECT_FALSE(ta.IsActive());
  EXPECT_FALSE(ti.IsActive());
  EXPECT_TRUE(tb.IsActive());
  EXPECT_FALSE(runner.IsTweening(&a));
  EXPECT_EQ(runner.KillById(TweenId()), 0);

  // A live tween given another target is killed by the new one only; one
  // that died, in place or by a kill, is found by neither, and a target
  // given to it afterwards counts for nothing.
  int c = 0;
  tb.SetTarget(&c);
  EXPECT_EQ(runner.KillTarget(&b), 0);
  EXPECT_TRUE(tb.IsActive());
  Tween done = runner.DelayedCall(0.5f, [] {}).SetTarget(&b);
  Step(0.5f);
  EXPECT_FALSE(done.IsActive());
  ta.SetTarget(&b);
  EXPECT_EQ(runner.KillTarget(&b), 0);
  EXPECT_EQ(runner.KillTarget(&c), 1);
  EXPECT_FALSE(tb.IsActive());
  EXPECT_EQ(runner.KillTarget(&c), 0);
  // The same target on two live tweens: the first kill takes both.
  Tween t1 = Float(1, 1).SetTarget(&a), t2 = Float(1, 1).SetTarget(&a);
  t1.SetTarget(&a);
  EXPECT_EQ(runner.KillTarget(&a), 2);
}

// ---- loops -----------------------------------------------------------------

struct LoopCase {
  LoopType type;
  float at;  // seconds after start, 1 s cycles of 0 -> 10
  float expected;
};

class Loops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(Loops, ValueFollowsTheLoopType) {
  const LoopCase c = GetParam();
  int steps = 0;
  Tween t = Float(10, 1).SetLoops(3, c.type).OnStepComplete([&] { ++steps; });
  for (float done = 0; done + 0.25f <= c.at + 1e-4f; done += 0.25f) Step(0.25f);
  EXPECT_NEAR(value, c.expected, 1e-3);
  if (c.at >= 3) {
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(t.IsActive());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Types, Loops,
    ::testing::Values(LoopCase{LoopType::Restart, 1.25f, 2.5f}, LoopCase{LoopType::Restart, 3, 10},
                      LoopCase{LoopType::Yoyo, 1.25f, 7.5f}, LoopCase{LoopType::Yoyo, 2, 0},
                      LoopCase{LoopType::Yoyo, 3, 10}, LoopCase{LoopType::Incremental, 1.5f, 15},
                      LoopCase{LoopType::Incremental, 3, 30}));

TEST_F(TweenTest, InfiniteLoopsRunUntilKilled) {
  int calls = 0;
  Tween repeat = runner.DelayedCall(0.1f, [&] { ++calls; }).SetLoops(-1);
  Step(0.35f);  // a long frame runs every due repeat
  EXPECT_EQ(calls, 3);
  StepN(100, 0.1f);
  EXPECT_EQ(calls, 103);
  EXPECT_EQ(repeat.CompletedLoops(), 103);
  EXPECT_TRUE(std::isinf(repeat.Duration(true)));
  repeat.Kill();
  Step(1);
  EXPECT_EQ(calls, 103);
}

TEST_F(TweenTest, ElapsedAndDurationWithAndWithoutLoops) {
  Tween t = Float(10, 2).SetLoops(3).SetDelay(1);
  Step(1.5f);  // 0.5 s past the delay
  EXPECT_FLOAT_EQ(t.Elapsed(), 0.5f);
  Step(2);
  EXPECT_FLOAT_EQ(t.Elapsed(true), 2.5f);
  EXPECT_FLOAT_EQ(t.Elapsed(false), 0.5f);
  EXPECT_FLOAT_EQ(t.Duration(true), 6);
  EXPECT_FLOAT_EQ(t.Duration(false), 2);
  EXPECT_NEAR(t.ElapsedPercentage(true), 2.5f / 6, 1e-6);
  EXPECT_EQ(t.CompletedLoops(), 1);
}

// The one-look query a per-frame reader takes must agree with the two it
// stands for in every state a tween passes through.
TEST_F(TweenTest, CycleNowAgreesWithElapsedAndIsPlaying) {
  const auto agrees = [](const TweenRef& t, const char* when) {
    const TweenRef::CycleState now = t.CycleNow();
    EXPECT_EQ(now.elapsed, t.Elapsed(false)) << when;
    EXPECT_EQ(now.playing, t.IsPlaying()) << when;
  };
  agrees(TweenRef(), "no tween");
  Tween t = Float(10, 2).SetLoops(2).SetAutoKill(false);
  Step(2.5f);
  agrees(t, "second cycle");
  EXPECT_TRUE(t.CycleNow().playing);
  EXPECT_FLOAT_EQ(t.CycleNow().elapsed, 0.5f);
  t.Pause();
  agrees(t, "paused");
  EXPECT_FALSE(t.CycleNow().playing);
  t.Play();
  Step(2);
  agrees(t, "complete, kept");
  EXPECT_FALSE(t.CycleNow().playing);
  t.Kill();
  agrees(t, "killed");
  EXPECT_FALSE(t.CycleNow().playing);
}

// ---- delay, start and play callbacks ---------------------------------------

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
  int starts = 0;
  Float(10, 1).SetDelay(1).OnStart([&] { ++starts; });
  Step(0.5f);
  value = 4;  // changed during the delay
  Step(0.5f);
  EXPECT_EQ(starts, 1);
  EXPECT_FLOAT_EQ(value, 4);
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 7);
  Step(1);
  EXPECT_EQ(starts, 1);
}

TEST_F(TweenTest, PauseAndPlayFireTheirCallbacksOnChangeOnly) {
  std::vector<std::string> events;
  Tween t = Float(10, 1).OnPlay([&] { events.push_back("play"); }).OnPause([&] { events.push_back("pause"); });
  Step(0.25f);
  t.Pause();
  t.Pause();
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 2.5f);
  EXPECT_FALSE(t.IsPlaying());
  t.Play();
  Step(0.25f);
  EXPECT_FLOAT_EQ(value, 5);
  EXPECT_EQ(events, (std::vector<std::string>{"play", "pause", "play"}));
}

// ---- goto, backwards, restart ----------------------------------------------

TEST_F(TweenTest, GotoJumpsWithoutCallbacksAndPlaysOrPauses) {
  int steps = 0, updates = 0;
  Tween t = Float(10, 1).SetLoops(2).OnStepComplete([&] { ++steps; }).OnUpdate([&] { ++updates; });
  t.Goto(1.5f, false);
  EXPECT_FLOAT_EQ(value, 5);
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(updates, 0);
  Step(0.25f);
  EXPECT_FLOAT_EQ(value, 5);  // paused
  t.Goto(1.25f, true);
  Step(0.25f);
  EXPECT_FLOAT_EQ(value, 5);
  EXPECT_TRUE(t.IsPlaying());

  int completes = 0;
  Tween end = Float(3, 1).OnComplete([&] { ++completes; });
  end.Goto(5, true);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(end.IsActive());
}

TEST_F(TweenTest, PlayBackwardsReturnsToTheStartAndStops) {
  Tween t = Float(10, 1);
  Step(0.75f);
  t.PlayBackwards();
  Step(0.25f);
  EXPECT_FLOAT_EQ(value, 5);
  EXPECT_TRUE(t.IsBackwards());
  Step(1);
  EXPECT_FLOAT_EQ(value, 0);
  EXPECT_FALSE(t.IsPlaying());
  EXPECT_TRUE(t.IsActive());
  t.PlayForward();
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 5);
}

TEST_F(TweenTest, RestartRewindsAndRunsTheDelayAgain) {
  Tween t = Float(10, 1).SetDelay(0.5f).SetAutoKill(false);
  Step(1.5f);
  EXPECT_FLOAT_EQ(value, 10);
  t.Restart();
  EXPECT_FLOAT_EQ(value, 0);
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 0);
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 5);
}

// ---- update kinds and time bases -------------------------------------------

TEST_F(TweenTest, FixedAndUnscaledTweensTakeTheirOwnDelta) {
  float fixed = 0, unscaled = 0, scaled = 0;
  auto make = [&](float& v) {
    return runner.To<float>([&v] { return v; }, [&v](float x) { v = x; }, 10, 1).SetEase(Ease::Linear);
  };
  make(fixed).SetUpdate(UpdateKind::Fixed);
  make(unscaled).SetUnscaled();
  make(scaled).SetTimeScale(2);
  runner.Update(UpdateKind::Frame, 0.0f, 0.25f);  // time scale 0
  EXPECT_FLOAT_EQ(fixed, 0);
  EXPECT_FLOAT_EQ(unscaled, 2.5f);
  EXPECT_FLOAT_EQ(scaled, 0);
  runner.Update(UpdateKind::Frame, 0.1f, 0.1f);
  EXPECT_FLOAT_EQ(scaled, 2);
  runner.Update(UpdateKind::Fixed, 0.2f, 0.2f);
  EXPECT_FLOAT_EQ(fixed, 2);
  EXPECT_FLOAT_EQ(unscaled, 3.5f);
}

// A tween's clock, callbacks and update kind may change after it started
// (each is kept in its step word too): its playhead takes each step from the
// clock and the pass in force at that step, a plain call and a drawing tween
// alike. -1: never.
struct ClockChange {
  const char* name;
  int unscaledAt, scaledAt, callbacksAt, fixedAt;
};

TEST_F(TweenTest, ClockCallbackAndKindChangesTakeEffectAtTheNextStep) {
  const ClockChange cases[] = {
      {"UnscaledFromTheStart", 0, -1, -1, -1},
      {"UnscaledAfterStarting", 3, -1, -1, -1},
      {"BackToScaled", 0, 4, -1, -1},
      {"CallbacksKeepTheUnscaledClock", 0, -1, 3, -1},
      {"UnscaledAfterCallbacks", 5, -1, 2, -1},
      {"FixedKeepsTheUnscaledClock", 0, -1, -1, 3},
      {"UnscaledAfterFixed", 6, -1, -1, 2},
  };
  for (const ClockChange& c : cases) {
    for (const bool drawing : {false, true}) {
      TweenRunner r;
      float value = 0;
      Tween t = drawing ? r.To<float>([&] { return value; }, [&](float x) { value = x; }, 100, 10)
                              .SetEase(Ease::Linear)
                        : r.DelayedCall(10, [] {});
      bool unscaled = false, fixed = false;
      int updates = 0;
      double expected = 0;
      for (int step = 0; step < 10; ++step) {
        if (step == c.unscaledAt) t.SetUnscaled(unscaled = true);
        if (step == c.scaledAt) t.SetUnscaled(unscaled = false);
        if (step == c.callbacksAt) t.OnUpdate([&] { ++updates; });
        if (step == c.fixedAt) {
          t.SetUpdate(UpdateKind::Fixed);
          fixed = true;
        }
        r.Update(UpdateKind::Frame, 0.01f, 0.02f);
        r.Update(UpdateKind::Fixed, 0.03f, 0.05f);
        const float delta = fixed ? (unscaled ? 0.05f : 0.03f) : (unscaled ? 0.02f : 0.01f);
        expected += static_cast<double>(delta);
        EXPECT_EQ(t.Elapsed(), static_cast<float>(expected)) << c.name << (drawing ? " drawing" : " call") << " step " << step;
      }
      EXPECT_EQ(updates, c.callbacksAt < 0 ? 0 : 10 - c.callbacksAt) << c.name;
      if (drawing) {
        EXPECT_FLOAT_EQ(value, static_cast<float>(expected) * 10) << c.name;
      }
    }
  }
}

// A held tween (time scale 0 or -0) takes no time even from an endless
// delta, whose product with its scale is no number; the others end at once.
TEST_F(TweenTest, AnEndlessDeltaEndsTheRunningAndLeavesTheHeld) {
  float held = 0, negZero = 0, running = 0;
  bool heldCalled = false, called = false;
  auto make = [&](float& v) {
    return runner.To<float>([&v] { return v; }, [&v](float x) { v = x; }, 10, 1).SetEase(Ease::Linear);
  };
  Tween heldTween = make(held).SetTimeScale(0);
  Tween negZeroTween = make(negZero).SetTimeScale(-0.0f);
  make(running);
  runner.DelayedCall(1, [&] { heldCalled = true; }).SetTimeScale(0);
  runner.DelayedCall(1, [&] { called = true; });
  Step(0.25f);  // all started
  const float endless = std::numeric_limits<float>::infinity();
  runner.Update(UpdateKind::Frame, endless, endless);
  EXPECT_FLOAT_EQ(held, 0);
  EXPECT_FLOAT_EQ(negZero, 0);
  EXPECT_FLOAT_EQ(running, 10);
  EXPECT_FALSE(heldCalled);
  EXPECT_TRUE(called);
  EXPECT_TRUE(heldTween.IsPlaying());
  EXPECT_TRUE(negZeroTween.IsPlaying());
  EXPECT_EQ(heldTween.Elapsed(), 0.0f);
}

// ---- value kinds -----------------------------------------------------------

TEST_F(TweenTest, FromRelativeIntAndValueTweens) {
  value = 8;
  runner.From<float>([&] { return value; }, [&](float v) { value = v; }, 2, 1).SetEase(Ease::Linear);
  EXPECT_FLOAT_EQ(value, 2);  // set at once
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 5);

  float rel = 1;
  runner.To<float>([&] { return rel; }, [&](float v) { rel = v; }, 4, 1).SetEase(Ease::Linear).SetRelative();
  int count = 0;
  std::vector<int> seen;
  runner.To<int>([&] { return count; }, [&](int v) { count = v; seen.push_back(v); }, 3, 1).SetEase(Ease::Linear);
  Color c;
  runner.Value<Color>(Color(0, 0, 0, 0), Color(1, 1, 1, 1), 1, [&](Color v) { c = v; }).SetEase(Ease::Linear);
  Step(0.6f);
  EXPECT_FLOAT_EQ(rel, 1 + 4 * 0.6f);
  EXPECT_EQ(count, 2);  // 1.8 rounded
  EXPECT_NEAR(c.a, 0.6f, 1e-6);
  Step(0.4f);
  EXPECT_FLOAT_EQ(rel, 5);
  EXPECT_EQ(seen.back(), 3);
}

// A From tween's `from` stays known for SetRelative before it starts, in
// either order of toggling, and a dead one (its functions dropped) writes
// nothing when asked.
TEST_F(TweenTest, FromKeepsItsStartForRelative) {
  value = 8;
  Tween t = runner.From<float>([&] { return value; }, [&](float v) { value = v; }, 2, 1).SetEase(Ease::Linear);
  t.SetRelative(true);
  EXPECT_FLOAT_EQ(value, 10);  // 8 + 2
  t.SetRelative(false);
  EXPECT_FLOAT_EQ(value, 2);
  t.SetRelative(true);
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 9);  // halfway from 10 back to 8

  float other = 4;
  Tween dead = runner.From<float>([&] { return other; }, [&](float v) { other = v; }, 1, 1);
  dead.Kill();
  Step(0);  // the sweep drops its functions
  dead.SetRelative(true);
  EXPECT_FLOAT_EQ(other, 1);
}

TEST_F(TweenTest, CurveAndDefaultEases) {
  Float(10, 1).SetEase(EaseCurve::Linear({{0, 0}, {0.5f, 1}, {1, 1}}));
  Step(0.25f);
  EXPECT_FLOAT_EQ(value, 5);
  runner.KillAll();

  runner.SetDefaultEase(Ease::InQuad);
  value = 0;
  runner.To<float>([&] { return value; }, [&](float v) { value = v; }, 10, 1);
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST_F(TweenTest, RotationBeyond360MakesFullTurns) {
  Quaternion q = Quaternion::identity();
  auto get = [&] { return q; };
  auto set = [&](Quaternion v) { q = v; };
  runner.Rotate(get, set, {0, 360, 0}, 1, RotationPath::Beyond360).SetEase(Ease::Linear);
  Step(0.25f);
  EXPECT_NEAR(q.eulerAngles().y, 90, 1e-3);
  Step(0.5f);
  EXPECT_NEAR(q.eulerAngles().y, 270, 1e-3);
  Step(0.25f);
  EXPECT_NEAR(Quaternion::Angle(q, Quaternion::identity()), 0, 0.05);

  // The shortest way to 350 degrees is -10, not +350.
  runner.Rotate(get, set, {0, 350, 0}, 1).SetEase(Ease::Linear);
  Step(0.5f);
  EXPECT_NEAR(q.eulerAngles().y, 355, 1e-2);

  // Adding 720 about the world up axis turns twice.
  runner.KillAll();
  q = Quaternion::identity();
  runner.Rotate(get, set, {0, 720, 0}, 1, RotationPath::AddWorld).SetEase(Ease::Linear);
  Step(0.375f);
  EXPECT_NEAR(q.eulerAngles().y, 270, 1e-2);
}

// The shortest turn is Quaternion::SlerpUnclamped from the start to the
// end rotation, to the last bit: a wide turn, one past half a turn (the short
// way flips the end's sign), a turn too small for the sine weights, and an
// incremental loop's second cycle.
TEST_F(TweenTest, ShortestRotationIsTheSlerpToTheLastBit) {
  struct Case {
    Vector3 startEuler, endEuler;
    float duration;
    int loops;
  };
  const Case cases[] = {
      {{0, 0, 0}, {10, 120, -30}, 1, 1},
      {{0, 170, 0}, {20, -150, 5}, 1, 1},
      {{1, 2, 3}, {1, 2.5f, 3}, 1, 1},
      {{0, 0, 0}, {0, 40, 0}, 0.5f, 2},
  };
  for (const Case& c : cases) {
    const Quaternion start = Quaternion::Euler(c.startEuler);
    const Quaternion end = Quaternion::Euler(c.endEuler);
    Quaternion q = start;
    runner.Rotate([&] { return q; }, [&](Quaternion v) { q = v; }, c.endEuler, c.duration)
        .SetEase(Ease::Linear)
        .SetLoops(c.loops, LoopType::Incremental);
    const double duration = c.duration;
    double elapsed = 0;
    for (float dt : {0.125f, 0.25f, 0.3f, 0.2f}) {
      Step(dt);
      elapsed += dt;
      const int cycle = elapsed >= duration ? 1 : 0;
      const float e = static_cast<float>((elapsed - cycle * duration) / duration);
      Quaternion want = Quaternion::SlerpUnclamped(start, end, e);
      if (cycle > 0) {
        // The incremental loop's whole turn, added as the runner adds it.
        Quaternion d = (end * Quaternion::Inverse(start)).normalized();
        if (d.w < 0) d = {-d.x, -d.y, -d.z, -d.w};
        const float angle = 2.0f * std::acos(std::clamp(d.w, -1.0f, 1.0f)) * Mathf::Rad2Deg;
        want = (Quaternion::AngleAxis(angle, Vector3{d.x, d.y, d.z}) * want).normalized();
      }
      using Bits = std::array<uint32_t, 4>;
      EXPECT_EQ(std::bit_cast<Bits>(q), std::bit_cast<Bits>(want))
          << "from " << c.startEuler.y << " to " << c.endEuler.y << " at " << elapsed;
    }
    runner.KillAll();
  }
}

TEST_F(TweenTest, PunchShakeAndJumpEndWhereTheyShould) {
  Vector3 p{1, 1, 1}, s{0, 0, 0}, j{0, 0, 0};
  auto bind = [](Vector3& v) {
    return std::pair{std::function<Vector3()>([&v] { return v; }), std::function<void(Vector3)>([&v](Vector3 x) { v = x; })};
  };
  auto [pg, ps] = bind(p);
  auto [sg, ss] = bind(s);
  auto [jg, js] = bind(j);
  float maxPunch = 0, minPunch = 1, maxShake = 0, maxJump = 0;
  runner.Punch(pg, ps, {0.5f, 0, 0}, 1, 1, 0).SetEase(Ease::Linear).OnUpdate([&] {
    maxPunch = std::max(maxPunch, p.x);
    minPunch = std::min(minPunch, p.x);
  });
  runner.Shake(sg, ss, 1, {0, 0, 20}).OnUpdate([&] {
    maxShake = std::max(maxShake, std::fabs(s.z));
    EXPECT_EQ(s.x, 0);
  });
  runner.Jump(jg, js, {4, 0, 0}, 2, 1, 1).SetEase(Ease::Linear).OnUpdate([&] { maxJump = std::max(maxJump, j.y); });
  StepN(40, 0.025f);
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_NEAR(maxPunch, 1.5f, 0.01f);
  EXPECT_FLOAT_EQ(minPunch, 1);  // elasticity 0: never behind the start
  EXPECT_FLOAT_EQ(s.z, 0);
  EXPECT_GT(maxShake, 5);
  EXPECT_LE(maxShake, 20);
  EXPECT_NEAR(j.x, 4, 1e-5);
  EXPECT_NEAR(j.y, 0, 1e-5);
  EXPECT_NEAR(maxJump, 2, 0.01f);
}

TEST_F(TweenTest, PathPassesThroughItsPointsAtEvenSpeed) {
  Vector3 v{0, 0, 0};
  std::vector<Vector3> seen;
  runner.Path([&] { return v; }, [&](Vector3 x) { v = x; seen.push_back(x); }, {{1, 0, 0}, {2, 0, 0}}, 1, 20)
      .SetEase(Ease::Linear);
  Step(0.5f);
  EXPECT_NEAR(v.x, 1, 0.02f);
  Step(0.5f);
  EXPECT_NEAR(v.x, 2, 1e-4);
}

TEST_F(TweenTest, PathGivesTheSamePointAtATimeWhicheverWayItGotThere) {
  // A bent path with uneven segments; each point is compared bit for bit
  // with a path sent straight to that time.
  const std::vector<Vector3> points{{1, 0, 0}, {1, 3, 0}, {-2, 3.5f, 1}, {0, 0, 0}};
  auto make = [&](Vector3& v) {
    return runner.Path([] { return Vector3{0.5f, -1, 0}; }, [&v](Vector3 x) { v = x; }, points, 2, 7)
        .SetEase(Ease::InOutSine);
  };
  Vector3 walked{}, reference{};
  Tween walk = make(walked);
  Tween jump = make(reference);
  std::vector<float> times;
  for (int i = 0; i < 12; ++i) times.push_back(0.15f * i);          // forward
  for (int i = 11; i >= 0; --i) times.push_back(0.1f + 0.15f * i);  // back
  times.insert(times.end(), {0.9f, 0.2f, 1.7f, 1.65f, 0.0f, 2.0f});  // jumps
  for (float t : times) {
    walk.Goto(t);
    Tween fresh = make(reference);
    fresh.Goto(t);
    EXPECT_EQ(walked.x, reference.x) << t;
    EXPECT_EQ(walked.y, reference.y) << t;
    EXPECT_EQ(walked.z, reference.z) << t;
    fresh.Kill();
  }
  jump.Kill();
}

// ---- handles and runners ---------------------------------------------------

TEST_F(TweenTest, HandlesStaySafeAfterTheRunnerDies) {
  Tween t;
  Sequence s;
  bool heard = false;
  {
    TweenRunner local;
    t = local.DelayedCall(1, [] {});
    s = local.NewSequence();
    s.Append(local.DelayedCall(1, [] {}));
  }
  EXPECT_FALSE(t.IsActive());
  t.Kill(true);
  t.Restart();
  s.Goto(1, true);
  s.AddCompletionListener([&](bool c) { heard = !c; });
  EXPECT_TRUE(heard);
}

TEST(TweenRunnerBinding, ScopeBindsAndRestores) {
  TweenRunner& fallback = TweenRunner::Current();
  TweenRunner a, b;
  {
    TweenRunner::Scope sa(a);
    EXPECT_EQ(&TweenRunner::Current(), &a);
    {
      TweenRunner::Scope sb(b);
      EXPECT_EQ(&TweenRunner::Current(), &b);
    }
    EXPECT_EQ(&TweenRunner::Current(), &a);
  }
  EXPECT_EQ(&TweenRunner::Current(), &fallback);
}


// Each update kind keeps a list of its own; across them, kills still run in
// the order the tweens were made, and a tween that changes its kind moves to
// the other list at once and keeps its place.
TEST_F(TweenTest, KindsKeepTheMakingOrderAcrossSwitches) {
  auto near = [](const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "tween " << i;
  };
  std::vector<int> completed;
  std::vector<float> values(5, 0.0f);
  std::vector<Tween> tweens;
  for (int i = 0; i < 5; ++i) {
    float* v = &values[static_cast<size_t>(i)];
    tweens.push_back(runner.To<float>([v] { return *v; }, [v](float x) { *v = x; }, 10, 1)
                         .SetEase(Ease::Linear)
                         .OnComplete([&completed, i] { completed.push_back(i); }));
  }
  tweens[1].SetUpdate(UpdateKind::Fixed);
  tweens[3].SetUpdate(UpdateKind::Fixed);
  runner.Update(UpdateKind::Frame, 0.1f, 0.1f);
  runner.Update(UpdateKind::Fixed, 0.2f, 0.2f);
  near(values, {1, 2, 1, 2, 1});

  // Switched after running a while: the next pass of the new kind moves it.
  tweens[0].SetUpdate(UpdateKind::Fixed);
  tweens[3].SetUpdate(UpdateKind::Frame);
  runner.Update(UpdateKind::Fixed, 0.2f, 0.2f);
  runner.Update(UpdateKind::Frame, 0.1f, 0.1f);
  near(values, {3, 4, 2, 3, 2});

  EXPECT_EQ(runner.ActiveCount(), 5);
  EXPECT_EQ(runner.KillAll(true), 5);
  EXPECT_EQ(completed, (std::vector<int>{0, 1, 2, 3, 4}));
  runner.Update(UpdateKind::Fixed, 0.2f, 0.2f);
  EXPECT_EQ(runner.ActiveCount(), 0);
}

// Tweens switched to the other kind right after they were made (each the
// newest then), between passes, in a pass and in a kill pass: each runs in
// its kind's passes only, and kills still go in making order.
TEST_F(TweenTest, TweensSwitchedAsTheyAreMadeKeepTheirKindAndOrder) {
  std::vector<std::string> log;
  std::vector<Tween> made;
  auto make = [&](const std::string& name, bool fixed) {
    Tween t = runner.DelayedCall(10, [] {})
                  .OnUpdate([&log, name] { log.push_back(name); })
                  .OnKill([&log, name] { log.push_back("kill " + name); });
    if (fixed) t.SetUpdate(UpdateKind::Fixed);
    made.push_back(t);
  };
  int target = 0;
  make("a", true);
  make("b", false);
  make("c", true);
  made[2].SetTarget(&target).OnKill([&] {
    log.push_back("kill c");
    made[3].SetUpdate(UpdateKind::Fixed);
  });
  // The newest, switched while the kill pass reads the lists.
  make("d", false);
  EXPECT_EQ(runner.KillTarget(&target), 1);
  runner.DelayedCall(0.05f, [&] { make("e", true); }).SetUpdate(UpdateKind::Fixed);
  make("f", false);
  runner.Update(UpdateKind::Fixed, 0.1f, 0.1f);
  runner.Update(UpdateKind::Frame, 0.1f, 0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"kill c", "a", "d", "b", "f"}));
  log.clear();
  runner.Update(UpdateKind::Fixed, 0.1f, 0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "d", "e"}));
  log.clear();
  EXPECT_EQ(runner.KillAll(), 5);
  EXPECT_EQ(log, (std::vector<std::string>{"kill a", "kill b", "kill d", "kill f", "kill e"}));
}

// A dead tween lets go of what its callbacks hold at the end of the next
// pass, of either kind, whichever list it was in.
TEST_F(TweenTest, ADeadTweenLetsGoOfItsCallbacksAfterTheNextPassOfEitherKind) {
  auto probe = [](bool& freed) { return std::shared_ptr<int>(new int(0), [&freed](int* p) { delete p; freed = true; }); };
  bool frameFreed = false, fixedFreed = false;
  Tween before = runner.DelayedCall(10, [] {});
  Tween frame = runner.DelayedCall(10, [held = probe(frameFreed)] {});
  Tween after = runner.DelayedCall(10, [] {});
  Tween fixed = runner.DelayedCall(10, [held = probe(fixedFreed)] {}).SetUpdate(UpdateKind::Fixed);
  runner.DelayedCall(0.01f, [&] { frame.Kill(); }).SetUpdate(UpdateKind::Fixed);
  Step(0.02f);
  EXPECT_FALSE(frameFreed);
  runner.Update(UpdateKind::Fixed, 0.02f, 0.02f);  // kills the frame tween
  EXPECT_TRUE(frameFreed);
  fixed.Kill();
  EXPECT_FALSE(fixedFreed);
  Step(0.02f);
  EXPECT_TRUE(fixedFreed);
  EXPECT_TRUE(before.IsActive());
  EXPECT_TRUE(after.IsActive());
  EXPECT_EQ(runner.ActiveCount(), 2);
}

// A tween made in a pass of one kind and switched to the other before that
// pass ends first advances in the other kind's next pass.
TEST_F(TweenTest, ATweenMadeAndSwitchedInACallbackJoinsItsKind) {
  float made = 0;
  runner.DelayedCall(0.05f, [&] {
    runner.To<float>([&] { return made; }, [&](float x) { made = x; }, 10, 1)
        .SetEase(Ease::Linear)
        .SetUpdate(UpdateKind::Fixed);
  });
  Step(0.1f);
  Step(0.1f);
  EXPECT_FLOAT_EQ(made, 0);
  runner.Update(UpdateKind::Fixed, 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(made, 5);
}

// Sweeps drop exactly the tweens that died or joined a sequence, wherever
// they lie, and keep the rest in making order: deaths in the list and among
// the pending ones, a join, and a dead tween switched to the other kind.
TEST_F(TweenTest, SweepsKeepTheSurvivorsInMakingOrder) {
  std::vector<int> ran;
  std::vector<Tween> calls;
  for (int i = 0; i < 8; ++i) calls.push_back(runner.DelayedCall(1.0f, [&ran, i] { ran.push_back(i); }));
  runner.DelayedCall(0.1f, [&] {
    calls[6].Kill();
    // Made and killed in the pass: it never reaches a list.
    runner.DelayedCall(0.1f, [&ran] { ran.push_back(100); }).Kill();
    calls.push_back(runner.DelayedCall(0.875f, [&ran] { ran.push_back(8); }));
  });
  calls[1].Kill();
  Step(0.125f);
  // Made between passes and taken by a sequence before it advanced.
  Tween joined = runner.DelayedCall(0.5f, [&ran] { ran.push_back(50); });
  runner.NewSequence().Append(joined);
  // Dead, then moved to the other kind: it leaves that kind's list.
  bool freed = false;
  std::shared_ptr<int> probe(new int(0), [&freed](int* p) { delete p; freed = true; });
  Tween moved = runner.DelayedCall(1.0f, [probe] {});
  probe.reset();
  moved.Kill();
  moved.SetUpdate(UpdateKind::Fixed);
  calls[4].Kill();
  Step(0.125f);
  EXPECT_TRUE(freed);
  EXPECT_EQ(runner.ActiveCount(), 7);  // 0 2 3 5 7 8 and the sequence
  calls[7].Kill();
  StepN(6, 0.125f);
  runner.Update(UpdateKind::Fixed, 1, 1);
  EXPECT_EQ(ran, (std::vector<int>{50, 0, 2, 3, 5, 8}));
  EXPECT_EQ(runner.ActiveCount(), 0);
}
// Tweens of one kind are made in the memory of those that died before, and
// an identifier, a curve or an ease's parameters live apart from the rest:
// a new tween has none of a dead one's, and an ease set back to its
// defaults drops the parameters given before.
TEST_F(TweenTest, ANewTweenKeepsNothingOfTheDeadOneBeforeIt) {
  auto make = [&] { return runner.To<float>([&] { return value; }, [&](float v) { value = v; }, 10, 1); };
  const void* const marker = &value;
  for (int round = 0; round < 2; ++round) {
    Tween old = make().SetId("old").SetTarget(marker).SetEase(EaseCurve::Linear({{0, 0}, {0.5f, 1}, {1, 1}}));
    old.Kill();
    Step(0.1f);
    old = Tween();
    value = 0;
    Tween fresh = make();
    EXPECT_TRUE(fresh.Id().empty());
    EXPECT_EQ(fresh.Target(), nullptr);
    EXPECT_EQ(runner.KillById("old"), 0);
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 10 * EvaluateEase(Ease::OutQuad, 0.5f)) << "round " << round;
    fresh.Kill();
    Step(0.1f);
  }
  value = 0;
  Tween eased = make().SetEase(Ease::OutBack, 4.0f).SetEase(Ease::OutBack);
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 10 * EvaluateEase(Ease::OutBack, 0.5f));
}

// A started tween half way through its only cycle, changed by a control and
// stepped once more: only a forward-playing live tween takes the short step.
struct StepCase {
  const char* name;
  std::function<void(Tween&)> control;
  float value;
};

class StepAfterControl : public TweenTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepAfterControl, ValueAfterTheNextStep) {
  Tween t = Float(10, 1);
  Step(0.5f);
  ASSERT_FLOAT_EQ(value, 5);
  GetParam().control(t);
  Step(0.25f);
  EXPECT_FLOAT_EQ(value, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, StepAfterControl,
    ::testing::Values(StepCase{"Nothing", [](Tween&) {}, 7.5f}, StepCase{"Pause", [](Tween& t) { t.Pause(); }, 5},
                      StepCase{"Backwards", [](Tween& t) { t.PlayBackwards(); }, 2.5f},
                      StepCase{"Kill", [](Tween& t) { t.Kill(); }, 5},
                      StepCase{"Restart", [](Tween& t) { t.Restart(); }, 2.5f},
                      StepCase{"Held", [](Tween& t) { t.SetTimeScale(0); }, 5},
                      StepCase{"PastTheEnd", [](Tween& t) { t.SetTimeScale(3); }, 10},
                      StepCase{"FixedStep", [](Tween& t) { t.SetUpdate(UpdateKind::Fixed); }, 5},
                      StepCase{"FixedAndBack",
                               [](Tween& t) { t.SetUpdate(UpdateKind::Fixed).SetUpdate(UpdateKind::Frame); }, 7.5f},
                      StepCase{"EasedOnTheWay", [](Tween& t) { t.SetEase(Ease::InQuad); }, 5.625f},
                      StepCase{"CurveOnTheWay",
                               [](Tween& t) { t.SetEase(EaseCurve([](float x) { return x * x * x; })); }, 4.21875f},
                      StepCase{"CurveAndLinearAgain",
                               [](Tween& t) {
                                 t.SetEase(EaseCurve([](float x) { return x * x * x; })).SetEase(Ease::Linear);
                               },
                               7.5f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::tween::testing
