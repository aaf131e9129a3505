// Re-armed delayed calls: the same callbacks in the same order at the same
// steps as killing the call and making a new one, and no allocation when the
// old call is dead and held by nothing else.
#include <string>
#include <vector>

#include "fixture.h"
#include "tests/support/counting_new.h"

namespace platform::tween::testing {
namespace {

// One script run either way: re-arming, or killing and making anew.
class RearmOrRemake : public TweenTest, public ::testing::WithParamInterface<bool> {};

struct Log {
  int step = 0;
  std::vector<std::string> lines;
  void Add(const std::string& what) { lines.push_back(std::to_string(step) + " " + what); }
};

// Timers re-armed at every turn next to fresh calls, a sequence and a
// value tween ending on the same steps; re-arms and kills from inside other
// callbacks, of live calls, of dead ones, of a call from its own callback.
std::vector<std::string> RunScript(TweenRunner& runner, bool rearm) {
  Log log;
  auto arm = [&](Tween& t, float seconds, std::function<void()> fn) {
    if (rearm) {
      runner.Rearm(t, seconds, std::move(fn));
    } else {
      t.Kill();
      t = runner.DelayedCall(seconds, std::move(fn));
    }
  };
  auto step = [&](float dt) {
    ++log.step;
    runner.Update(UpdateKind::Frame, dt, dt);
  };
  Tween shot, speed, other;
  float value = 0;
  int shots = 0;
  std::function<void()> fire = [&] {
    log.Add("shot");
    // The next shot armed from the shot's own callback.
    if (++shots < 4) arm(shot, 0.25f, fire);
  };
  arm(shot, 0.25f, fire);
  arm(speed, 0.5f, [&] { log.Add("speed"); });
  Sequence seq = runner.NewSequence();
  seq.AppendInterval(0.5f).AppendCallback([&] {
    log.Add("sequence");
    // Killed and re-armed from inside another tween's callback.
    arm(other, 0.25f, [&] { log.Add("other from sequence"); });
    arm(speed, 0.125f, [&] { log.Add("speed from sequence"); });
  });
  runner.To<float>([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f)
      .SetEase(Ease::Linear)
      .OnComplete([&] { log.Add("value"); });
  for (int i = 0; i < 3; ++i) step(0.125f);
  // A live call re-armed between passes, with a fresh call made after it.
  arm(other, 0.125f, [&] { log.Add("other"); });
  runner.DelayedCall(0.125f, [&] { log.Add("fresh"); });
  for (int i = 0; i < 6; ++i) step(0.125f);
  // Every timer has run and been swept: these re-arms take the old calls'
  // memory, still after the call made before them.
  runner.DelayedCall(0.25f, [&] { log.Add("made first"); });
  arm(speed, 0.25f, [&] { log.Add("speed again"); });
  arm(other, 0.25f, [&] { log.Add("other again"); });
  for (int i = 0; i < 4; ++i) step(0.125f);
  log.Add("value " + std::to_string(value) + ", active " + std::to_string(runner.ActiveCount()));
  return log.lines;
}

TEST_P(RearmOrRemake, RunsTheScriptAsKillingAndMakingDoes) {
  // "other" never runs: the sequence's callback re-arms it earlier in the
  // pass it was due in.
  const std::vector<std::string> expected{
      "2 shot",
      "4 speed",
      "4 sequence",
      "4 value",
      "4 shot",
      "4 fresh",
      "5 speed from sequence",
      "6 other from sequence",
      "6 shot",
      "8 shot",
      "11 made first",
      "11 speed again",
      "11 other again",
      "13 value 1.000000, active 0",
  };
  EXPECT_EQ(RunScript(runner, GetParam()), expected);
}

INSTANTIATE_TEST_SUITE_P(BothWays, RearmOrRemake, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Rearm" : "KillAndMake"; });

TEST_F(TweenTest, ATimerArmedAgainAfterItRanAllocatesNothing) {
  int fired = 0;
  Tween timer;
  runner.Rearm(timer, 0.1f, [&] { ++fired; });
  StepN(3, 0.05f);
  ASSERT_EQ(fired, 1);
  ASSERT_FALSE(timer.IsActive());
  const long long before = gAllocations.load();
  runner.Rearm(timer, 0.1f, [&] { ++fired; });
  EXPECT_EQ(gAllocations.load(), before);
  EXPECT_TRUE(timer.IsActive());
  EXPECT_EQ(timer.Duration(), 0.1f);
  EXPECT_EQ(timer.Elapsed(), 0.0f);
  StepN(3, 0.05f);
  EXPECT_EQ(fired, 2);
}

// A shot timer: armed again from its own call, while the old call is still
// in the runner's list. Once one dead call was swept, the next is built in
// its memory.
TEST_F(TweenTest, ATimerArmedAgainFromItsOwnCallAllocatesNothingOnceWarm) {
  struct Shooter {
    TweenRunner* runner = nullptr;
    Tween shot;
    std::vector<int> firedAt;
    int step = 0;
    void Arm() {
      runner->Rearm(shot, 0.1f, [this] {
        firedAt.push_back(step);
        Arm();
      });
    }
  } shooter;
  shooter.runner = &runner;
  shooter.firedAt.reserve(16);
  shooter.Arm();
  auto step = [&] {
    ++shooter.step;
    Step(0.05f);
  };
  int plain = 0;
  // The lists grow to hold a plain call next to the timer.
  runner.DelayedCall(0.05f, [&plain] { ++plain; });
  for (int i = 0; i < 6; ++i) step();
  ASSERT_EQ(plain, 1);
  const long long before = gAllocations.load();
  for (int i = 0; i < 8; ++i) step();
  EXPECT_EQ(gAllocations.load(), before);
  // 0.05 s steps in float: every second step reaches the 0.1 s call.
  EXPECT_EQ(shooter.firedAt, (std::vector<int>{2, 4, 6, 8, 10, 12, 14}));
  EXPECT_EQ(runner.ActiveCount(), 1);
  // A plain delayed call takes a spare too, and runs as a new one does.
  const long long beforePlain = gAllocations.load();
  Tween t = runner.DelayedCall(0.05f, [&plain] { ++plain; });
  EXPECT_EQ(gAllocations.load(), beforePlain);
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(t.Elapsed(), 0.0f);
  EXPECT_EQ(t.Duration(), 0.05f);
  step();
  EXPECT_EQ(plain, 2);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, ARearmLeavesOtherHoldersOfTheOldCallWithTheDeadOne) {
  int oldFired = 0, newFired = 0;
  std::vector<bool> oldEnded;
  Tween timer = runner.DelayedCall(0.1f, [&] { ++oldFired; });
  timer.AddCompletionListener([&](bool completed) { oldEnded.push_back(completed); });
  Tween copy = timer;
  StepN(3, 0.05f);
  ASSERT_EQ(oldFired, 1);
  runner.Rearm(timer, 0.1f, [&] { ++newFired; });
  EXPECT_FALSE(copy.IsActive());
  EXPECT_TRUE(copy.IsComplete());
  EXPECT_TRUE(timer.IsActive());
  EXPECT_FALSE(timer == copy);
  // A live call re-armed is killed first: its listener hears it, its call never runs.
  Tween live = runner.DelayedCall(0.1f, [&] { ++oldFired; });
  bool liveCompleted = true;
  live.AddCompletionListener([&](bool completed) { liveCompleted = completed; });
  runner.Rearm(live, 0.1f, [&] { ++newFired; });
  EXPECT_FALSE(liveCompleted);
  StepN(3, 0.05f);
  EXPECT_EQ(oldFired, 1);
  EXPECT_EQ(newFired, 2);
  EXPECT_EQ(oldEnded, std::vector<bool>{true});
}

TEST_F(TweenTest, ARearmMakesItsCallOnItsOwnRunner) {
  TweenRunner elsewhere;
  int fired = 0;
  Tween empty, foreign = elsewhere.DelayedCall(0.1f, [&] { fired += 100; });
  Tween valueTween = Float(1, 0.1f);
  runner.Rearm(empty, 0.1f, [&] { ++fired; });
  runner.Rearm(foreign, 0.1f, [&] { ++fired; });
  runner.Rearm(valueTween, 0.1f, [&] { ++fired; });
  elsewhere.Update(UpdateKind::Frame, 1, 1);
  StepN(3, 0.05f);
  EXPECT_EQ(fired, 3);
  EXPECT_EQ(value, 0);
}

}  // namespace
}  // namespace platform::tween::testing
