/*
 * Drives coroutines started on a behaviour by stepping the fixture's runtime by hand, and checks
 * when they resume, end or are dropped. The routines append to a log passed by reference, so the
 * order and number of its entries show in which frame each part ran. A log must therefore outlive
 * the routines that write to it, and tests with a local log stop what is still running before it
 * goes.
 */
#include <memory>
#include <stdexcept>

#include "tests/platform/engine/engine_fixture.h"

namespace platform::engine::enginetest {
namespace {

using ::testing::ElementsAre;

class Host : public Behaviour {
 public:
  // Null keeps Update silent, so tests that leave it unset see only the routines' entries.
  Log* log = nullptr;

 protected:
  void Update() override {
    if (log) log->push_back("Update");
  }
};

class RoutineTest : public EngineTest {
 protected:
  // The base fixture is constructed before this initializer runs, so its runtime already exists
  // when the object is created.
  Host* host = [this] {
    auto* h = GameObject::Create("host")->AddComponent<Host>();
    return h;
  }();
};

Routine WaitThenNote(Log& log, float seconds, bool realtime) {
  log.push_back("begin");
  if (realtime)
    co_await WaitForSecondsRealtime{seconds};
  else
    co_await WaitForSeconds{seconds};
  log.push_back("end");
}

TEST_F(RoutineTest, ScaledAndUnscaledWaits) {
  struct Case {
    bool realtime;
    float timeScale;
    int framesToEnd;  // of 0.1 s; -1: not within 10 frames
  };
  // A scaled wait gains 0.1 * scale per frame: 0.3 s takes 3 frames at scale 1, 6 at 0.5, and
  // never ends at 0. A realtime wait takes 3 at either scale.
  for (Case c : {Case{false, 1, 3}, Case{false, 0.5f, 6}, Case{false, 0, -1}, Case{true, 0, 3}, Case{true, 2, 3}}) {
    SCOPED_TRACE(::testing::Message() << "realtime " << c.realtime << " scale " << c.timeScale);
    Log l;
    runtime.time().SetTimeScale(c.timeScale);
    host->StartCoroutine(WaitThenNote(l, 0.3f, c.realtime));
    EXPECT_THAT(l, ElementsAre("begin"));  // runs to its first wait at once
    int frames = 0;
    while (l.size() < 2 && frames < 10) {
      runtime.Step(0.1f);
      ++frames;
    }
    EXPECT_EQ(l.size() == 2 ? frames : -1, c.framesToEnd);
    // At scale 0 the routine is still waiting and refers to `l`, which ends with this iteration.
    host->StopAllCoroutines();
  }
}

Routine EveryFrame(Log& log, int n) {
  for (int i = 0; i < n; ++i) {
    co_await NextFrame{};
    log.push_back("tick");
  }
}

TEST_F(RoutineTest, NextFrameResumesAfterUpdate) {
  host->log = &log;
  // Gets the host's first frame out of the way, so the log below starts with the routine.
  runtime.Step(0.1f);
  log.clear();
  host->StartCoroutine(EveryFrame(log, 2));
  runtime.Step(0.1f);
  runtime.Step(0.1f);
  runtime.Step(0.1f);
  EXPECT_THAT(log, ElementsAre("Update", "tick", "Update", "tick", "Update"));
}

TEST_F(RoutineTest, ZeroSecondWaitLastsAFrame) {
  host->StartCoroutine(WaitThenNote(log, 0, false));
  EXPECT_THAT(log, ElementsAre("begin"));
  runtime.Step(0.1f);
  EXPECT_THAT(log, ElementsAre("begin", "end"));
}

Routine Inner(Log& log, bool fail) {
  log.push_back("inner begin");
  co_await WaitForSeconds{0.2f};
  if (fail) throw std::runtime_error("inner failed");
  log.push_back("inner end");
}

Routine Outer(Log& log, bool fail) {
  log.push_back("outer begin");
  try {
    // An exception thrown in the inner routine after its wait surfaces here, frames later, and the
    // outer one carries on past the catch.
    co_await Inner(log, fail);
  } catch (const std::exception& e) {
    log.push_back(e.what());
  }
  log.push_back("outer end");
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndInsideTheOuterOne) {
  host->StartCoroutine(Outer(log, false));
  EXPECT_THAT(log, ElementsAre("outer begin", "inner begin"));
  // Only 0.1 of the inner 0.2 s has passed; the next step ends both routines in the same frame.
  runtime.Step(0.1f);
  EXPECT_EQ(log.size(), 2u);
  runtime.Step(0.1f);
  EXPECT_THAT(log, ElementsAre("outer begin", "inner begin", "inner end", "outer end"));
}

TEST_F(RoutineTest, NestedRoutineExceptionReachesTheOuterOne) {
  host->StartCoroutine(Outer(log, true));
  runtime.Step(0.2f);
  EXPECT_THAT(log, ElementsAre("outer begin", "inner begin", "inner failed", "outer end"));
}

Routine Holds(std::shared_ptr<int> token, Log& log) {
  // Parameter and local both live in the coroutine's frame, so the count returns to 1 only once
  // that frame is destroyed.
  auto keep = token;
  while (true) {
    co_await NextFrame{};
    log.push_back("tick");
  }
}

TEST_F(RoutineTest, StopDestroysTheRoutineAndItsLocals) {
  auto token = std::make_shared<int>(0);
  RoutineHandle h = host->StartCoroutine(Holds(token, log));
  ASSERT_TRUE(h);
  runtime.Step(0.1f);
  EXPECT_GT(token.use_count(), 1);
  host->StopCoroutine(h);
  EXPECT_EQ(token.use_count(), 1);
  runtime.Step(0.1f);
  EXPECT_THAT(log, ElementsAre("tick"));
}

// `self` is a reference because the handle is assigned only after StartCoroutine returns; the
// first wait puts off reading it until then.
Routine StopsItself(Host& host, RoutineHandle& self, Log& log) {
  co_await NextFrame{};
  log.push_back("before stop");
  host.StopCoroutine(self);
  co_await NextFrame{};
  log.push_back("after stop");
}

TEST_F(RoutineTest, ARoutineMayStopItself) {
  RoutineHandle self;
  self = host->StartCoroutine(StopsItself(*host, self, log));
  runtime.Step(0.1f);
  runtime.Step(0.1f);
  EXPECT_THAT(log, ElementsAre("before stop"));
}

TEST_F(RoutineTest, DeactivationAndDestructionStopRoutinesButDisablingDoesNot) {
  struct Case {
    const char* what;
    std::function<void(Host&)> act;
    size_t ticksInTwoFrames;
  };
  // Destruction waits for the end of the frame, so the routine still ticks in that frame.
  for (const Case& c : {Case{"disable", [](Host& h) { h.SetEnabled(false); }, 2},
                        Case{"deactivate", [](Host& h) { h.gameObject().SetActive(false); }, 0},
                        Case{"destroy", [](Host& h) { Object::Destroy(&h.gameObject()); }, 1}}) {
    SCOPED_TRACE(c.what);
    // In the destroy case the host is gone after the first step, and the Ref then tests false
    // where a raw pointer would dangle.
    Ref<Host> h = GameObject::Create("h")->AddComponent<Host>();
    Log l;
    // 100 ticks outlast the two frames, so a low count can only come from the routine being
    // stopped.
    h->StartCoroutine(EveryFrame(l, 100));
    c.act(*h);
    runtime.Step(0.1f);
    runtime.Step(0.1f);
    EXPECT_EQ(l.size(), c.ticksInTwoFrames);
    if (h) h->StopAllCoroutines();
  }
}

TEST_F(RoutineTest, StartOnAnInactiveObjectIsRefused) {
  host->gameObject().SetActive(false);
  EXPECT_FALSE(host->StartCoroutine(EveryFrame(log, 1)));
  host->gameObject().SetActive(true);
  // Reactivating must not start the refused routine late: a single tick in this frame would show
  // it.
  runtime.Step(0.1f);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace platform::engine::enginetest
