// Items a sequence makes when it first needs them (Sequence::InsertLater):
// the sequence plays, jumps, turns back, loops and dies as the same one
// made whole does, to every written value and callback.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/platform/tween/fixture.h"

namespace platform::tween::testing {
namespace {

enum class Op { Step, Goto, Back, Forward, Complete, Kill, KillA, KillB, Restart };
struct Act {
  Op op;
  float arg = 0;
  int times = 1;
};

struct LaterCase {
  const char* name;
  int loops;
  LoopType loopType;
  std::vector<Act> acts;
};

// Two values, a and b, and two callbacks on one timeline of 2.5 s: a's
// move at 0, b's at 0.5, "c1" and a's second move at 1, b's second at 1.5
// (placed last, before "c2" in time), "c2" at 2.
class LaterSequence {
 public:
  LaterSequence(TweenRunner& runner, bool later) : runner_(runner) {
    seq = runner.NewSequence();
    seq.SetLoops(1);
    seq.Insert(0, Move(&a, 1, 1));
    if (!later) {
      seq.Insert(0.5f, Move(&b, 2, 1));
      seq.InsertCallback(1, [this] { Log("c1"); });
      seq.Insert(1, Move(&a, 3, 0.5f));
      seq.InsertCallback(2, [this] { Log("c2"); });
      seq.Insert(1.5f, Move(&b, -1, 1));
      return;
    }
    seq.SetItemMaker([this](int item) -> TweenRef {
      ++made;
      // By place in time: a's move (0) is made at once.
      switch (item) {
        case 1: return Move(&b, 2, 1);
        case 2: return runner_.DelayedCall(0, [this] { Log("c1"); });
        case 3: return Move(&a, 3, 0.5f);
        case 4: return Move(&b, -1, 1);
        case 5: return runner_.DelayedCall(0, [this] { Log("c2"); });
      }
      return {};
    });
    seq.InsertLater(0.5f, 1, &b);
    seq.InsertLater(1, 0, nullptr);
    seq.InsertLater(1, 0.5f, &a);
    seq.InsertLater(2, 0, nullptr);
    seq.InsertLater(1.5f, 1, &b);
  }

  Tween Move(float* v, float end, float duration) {
    const char* name = v == &a ? "a" : "b";
    return runner_
        .To<float>([v] { return *v; },
                   [this, v, name](float x) {
                     *v = x;
                     char text[32];
                     std::snprintf(text, sizeof text, "%s %a", name, x);
                     Log(text);
                   },
                   end, duration)
        .SetEase(Ease::Linear)
        .SetTarget(v);
  }
  void Log(const std::string& s) { log.push_back(s); }

  TweenRunner& runner_;
  Sequence seq;
  float a = 0, b = 0;
  int made = 0;
  std::vector<std::string> log;
};

class LaterItems : public ::testing::TestWithParam<LaterCase> {};

// What `acts` leave: the log, and what the kills answered.
std::vector<std::string> Play(const LaterCase& c, bool later) {
  TweenRunner runner;
  LaterSequence s(runner, later);
  s.seq.SetLoops(c.loops, c.loopType);
  for (const Act& act : c.acts) {
    for (int i = 0; i < act.times; ++i) {
      switch (act.op) {
        case Op::Step: runner.Update(UpdateKind::Frame, act.arg, act.arg); break;
        case Op::Goto: s.seq.Goto(act.arg, true); break;
        case Op::Back: s.seq.PlayBackwards(); break;
        case Op::Forward: s.seq.PlayForward(); break;
        case Op::Complete: s.seq.Complete(); break;
        case Op::Kill: s.seq.Kill(); break;
        case Op::KillA: s.Log("killed " + std::to_string(runner.KillTarget(&s.a))); break;
        case Op::KillB: s.Log("killed " + std::to_string(runner.KillTarget(&s.b))); break;
        case Op::Restart: s.seq.Restart(); break;
      }
    }
    s.Log("at " + std::to_string(s.seq.Elapsed()) + (s.seq.IsActive() ? " alive" : " dead"));
  }
  s.Log("active " + std::to_string(runner.ActiveCount()));
  return s.log;
}

TEST_P(LaterItems, PlayAsTheSequenceMadeWhole) {
  const LaterCase& c = GetParam();
  const auto whole = Play(c, false);
  EXPECT_EQ(Play(c, true), whole);
}

constexpr float kFrame = 0.1f;
INSTANTIATE_TEST_SUITE_P(
    Cases, LaterItems,
    ::testing::Values(
        LaterCase{"Forward", 1, LoopType::Restart, {{Op::Step, kFrame, 30}}},
        LaterCase{"JumpAheadThenOn", 1, LoopType::Restart, {{Op::Goto, 1.7f}, {Op::Step, kFrame, 10}}},
        LaterCase{"JumpAheadThenBack", 1, LoopType::Restart,
                  {{Op::Goto, 2.2f}, {Op::Goto, 0.7f}, {Op::Step, kFrame, 25}}},
        LaterCase{"TurnBackAndOn", 1, LoopType::Restart,
                  {{Op::Step, kFrame, 12}, {Op::Back}, {Op::Step, kFrame, 15}, {Op::Forward}, {Op::Step, kFrame, 30}}},
        LaterCase{"CompleteAtOnce", 1, LoopType::Restart, {{Op::Complete}, {Op::Step, kFrame}}},
        LaterCase{"KillTargetBeforeItIsMade", 1, LoopType::Restart,
                  {{Op::Step, kFrame, 3}, {Op::KillB}, {Op::Step, kFrame, 30}}},
        LaterCase{"KillTargetBeforeTheFirstStep", 1, LoopType::Restart, {{Op::KillA}, {Op::Step, kFrame, 30}}},
        LaterCase{"KillMidway", 1, LoopType::Restart,
                  {{Op::Step, kFrame, 5}, {Op::Kill}, {Op::KillA}, {Op::Step, kFrame, 5}}},
        LaterCase{"Restart", 1, LoopType::Restart, {{Op::Step, kFrame, 15}, {Op::Restart}, {Op::Step, kFrame, 30}}},
        LaterCase{"Yoyo", 2, LoopType::Yoyo, {{Op::Step, kFrame, 60}}},
        LaterCase{"BackAcrossACycle", 2, LoopType::Restart,
                  {{Op::Goto, 4}, {Op::Back}, {Op::Step, kFrame, 50}}},
        LaterCase{"JumpBackAcrossACycle", 2, LoopType::Restart,
                  {{Op::Goto, 2.6f}, {Op::Goto, 0.2f}, {Op::Step, kFrame, 3}, {Op::Back}, {Op::Step, kFrame, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

class LaterTest : public TweenTest {};

TEST_F(LaterTest, ItemsAreMadeWhenTheSequenceFirstReachesThem) {
  LaterSequence s(runner, true);
  Step(kFrame);
  EXPECT_EQ(s.made, 0);
  StepN(5, kFrame);  // 0.6: b's move
  EXPECT_EQ(s.made, 1);
  StepN(5, kFrame);  // 1.1: "c1" and a's second move
  EXPECT_EQ(s.made, 3);
  StepN(5, kFrame);  // 1.6: b's second move, placed last
  EXPECT_EQ(s.made, 4);
  StepN(5, kFrame);  // 2.1: "c2"
  EXPECT_EQ(s.made, 5);
}

TEST_F(LaterTest, AnItemThatDoesNotFitLeavesItsPlaceEmpty) {
  // The wrong length, an empty handle: neither runs, and a made tween
  // that does not fit does not run on its own either.
  float wrong = 0;
  Sequence seq = runner.NewSequence();
  seq.SetItemMaker([&](int item) -> TweenRef {
    if (item == 1) return {};
    return runner.To<float>([&] { return wrong; }, [&](float v) { wrong = v; }, 5, 2).SetTarget(&wrong);
  });
  seq.InsertLater(0, 1, &wrong).InsertLater(0, 1, nullptr);
  EXPECT_FLOAT_EQ(seq.Duration(), 1);
  StepN(30, kFrame);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(runner.ActiveCount(), 0);
  EXPECT_FALSE(runner.IsTweening(&wrong));
}

}  // namespace
}  // namespace platform::tween::testing
