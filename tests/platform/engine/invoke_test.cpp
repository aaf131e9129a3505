#include "tests/platform/engine/engine_fixture.h"

namespace platform::engine::enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Plain : public Behaviour {};

class InvokeTest : public EngineTest {
 protected:
  Plain* b = GameObject::Create("b")->AddComponent<Plain>();
  std::function<void()> Note(std::string what) {
    return [this, what] { log.push_back(what); };
  }
  void Run(float seconds, float dt = 0.1f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) runtime.Step(dt);
  }
};

TEST_F(InvokeTest, RunsWhenDueInDueThenSchedulingOrder) {
  b->Invoke("late", 0.3f, Note("late"));
  b->Invoke("x", 0.2f, Note("x1"));
  b->Invoke("y", 0.2f, Note("y"));
  runtime.Step(0.1f);
  EXPECT_THAT(log, IsEmpty());
  runtime.Step(0.5f);
  EXPECT_THAT(log, ElementsAre("x1", "y", "late"));
  EXPECT_FALSE(b->IsInvoking());
}

TEST_F(InvokeTest, CancelByNameCancelsEveryPendingCallOfThatName) {
  b->Invoke("a", 0.1f, Note("a1"));
  b->Invoke("a", 0.2f, Note("a2"));  // does not replace a1
  b->Invoke("b", 0.2f, Note("b"));
  EXPECT_TRUE(b->IsInvoking("a"));
  b->CancelInvoke("a");
  EXPECT_FALSE(b->IsInvoking("a"));
  EXPECT_TRUE(b->IsInvoking("b"));
  Run(0.5f);
  EXPECT_THAT(log, ElementsAre("b"));
}

TEST_F(InvokeTest, SchedulingANameAgainKeepsBothCalls) {
  b->Invoke("a", 0.1f, Note("a1"));
  b->Invoke("a", 0.2f, Note("a2"));
  Run(0.3f);
  EXPECT_THAT(log, ElementsAre("a1", "a2"));
}

TEST_F(InvokeTest, CancelAllAndDestroyCancelEverything) {
  b->Invoke("a", 0.1f, Note("a"));
  b->InvokeRepeating("r", 0.1f, 0.1f, Note("r"));
  b->CancelInvoke();
  EXPECT_FALSE(b->IsInvoking());

  b->Invoke("a", 0.2f, Note("a"));
  b->InvokeRepeating("r", 0.2f, 0.1f, Note("r"));
  Object::Destroy(&b->gameObject());  // at the end of the first frame
  Run(1.0f);
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(InvokeTest, RepeatingKeepsItsPhaseAndCatchesUp) {
  std::vector<double> at;
  b->InvokeRepeating("r", 0.1f, 0.25f, [&] { at.push_back(runtime.time().time()); });
  Run(1.0f);
  // Due at 0.1, 0.35, 0.6, 0.85: each runs in the first frame at or after it.
  ASSERT_EQ(at.size(), 4u);
  EXPECT_NEAR(at[0], 0.1, 1e-5);
  EXPECT_NEAR(at[1], 0.4, 1e-5);
  EXPECT_NEAR(at[2], 0.6, 1e-5);
  EXPECT_NEAR(at[3], 0.9, 1e-5);

  at.clear();
  runtime.Step(1.0f);  // 1.1, 1.35, 1.6, 1.85 all due in one long frame
  EXPECT_EQ(at.size(), 4u);
  b->CancelInvoke("r");
  EXPECT_FALSE(b->IsInvoking("r"));
}

TEST_F(InvokeTest, RepeatingWithoutPositivePeriodIsRefused) {
  b->InvokeRepeating("r", 0, 0, Note("r"));
  EXPECT_FALSE(b->IsInvoking());
}

TEST_F(InvokeTest, FollowsScaledTime) {
  b->Invoke("a", 0.2f, Note("a"));
  runtime.time().SetTimeScale(0);
  Run(1.0f);
  EXPECT_THAT(log, IsEmpty());
  runtime.time().SetTimeScale(1);
  Run(0.2f);
  EXPECT_THAT(log, ElementsAre("a"));
}

TEST_F(InvokeTest, ZeroDelayFromInsideAnInvokeRunsNextFrame) {
  int calls = 0;
  std::function<void()> again = [&] {
    ++calls;
    b->Invoke("again", 0, again);
  };
  b->Invoke("again", 0, again);
  runtime.Step(0.1f);
  EXPECT_EQ(calls, 1);
  runtime.Step(0.1f);
  EXPECT_EQ(calls, 2);
  b->CancelInvoke("again");
  runtime.Step(0.1f);
  EXPECT_EQ(calls, 2);
}

// What a call sees of the pending calls from inside the pass: its own
// one-shot is gone, a repeating one's next call is pending, and a call made
// earlier in the same pass waits outside it until the pass is over (so it is
// not pending and a cancel does not reach it).
TEST_F(InvokeTest, WhatACallSeesOfThePendingCallsFromInsideThePass) {
  struct Case {
    const char* name;
    std::function<void()> schedule;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"own one-shot",
       [this] {
         b->Invoke("a", 0.1f, [this] { log.push_back(b->IsInvoking("a") ? "a pending" : "a gone"); });
       },
       {"a gone"}},
      {"own repeating",
       [this] {
         b->InvokeRepeating("r", 0.1f, 10, [this] {
           log.push_back(b->IsInvoking("r") ? "r pending" : "r gone");
           b->CancelInvoke("r");
         });
       },
       {"r pending"}},
      {"made earlier in the pass",
       [this] {
         // z is due at once, in the first frame (0.1), and b a hair after it.
         b->Invoke("a", 0.05f, [this] { b->Invoke("z", 0, Note("z")); });
         b->Invoke("b", 0.1000005f, [this] {
           log.push_back(b->IsInvoking("z") ? "z pending" : "z waits");
           b->CancelInvoke("z");
         });
       },
       {"z waits", "z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    c.schedule();
    Run(0.5f);
    EXPECT_EQ(log, c.want);
    EXPECT_FALSE(b->IsInvoking());
  }
}

// Calls that ran or were dropped leave room that later ones take: each keeps
// its own name, function and period, and a repeating call runs a copy of its
// function each time (what a call changes in it is not kept).
TEST_F(InvokeTest, LaterCallsTakeTheRoomOfFinishedOnesAsThemselves) {
  b->Invoke("a", 0.1f, Note("a"));
  b->Invoke("b", 0.1f, Note("b"));
  b->Invoke("c", 0.3f, Note("c"));
  b->CancelInvoke("b");
  runtime.Step(0.15f);
  EXPECT_THAT(log, ElementsAre("a"));
  b->Invoke("d", 0.1f, Note("d"));
  b->InvokeRepeating("r", 0.05f, 0.1f, [this, n = 0]() mutable { log.push_back("r" + std::to_string(n++)); });
  EXPECT_FALSE(b->IsInvoking("a"));
  EXPECT_FALSE(b->IsInvoking("b"));
  b->CancelInvoke("c");
  EXPECT_TRUE(b->IsInvoking("d"));
  runtime.Step(0.1f);
  runtime.Step(0.1f);
  b->CancelInvoke("r");
  runtime.Step(0.5f);
  EXPECT_THAT(log, ElementsAre("a", "r0", "d", "r0"));
  EXPECT_FALSE(b->IsInvoking());
}

TEST_F(InvokeTest, KeepRunningWhileTheBehaviourIsDisabled) {
  b->Invoke("a", 0.1f, Note("a"));
  b->SetEnabled(false);
  Run(0.2f);
  EXPECT_THAT(log, ElementsAre("a"));
}

}  // namespace
}  // namespace platform::engine::enginetest
