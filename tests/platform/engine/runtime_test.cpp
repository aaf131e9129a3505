#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>

#include "platform/base/random.h"
#include "platform/base/settings_store.h"
#include "platform/task/awaitables.h"
#include "platform/task/scheduler.h"
#include "platform/tween/runner.h"
#include "tests/platform/engine/engine_fixture.h"

namespace platform::engine::enginetest {
namespace {

using ::testing::ElementsAre;

class RuntimeTest : public EngineTest {};

task::Task<void> NoteNextFrame(Log& log) {
  co_await task::NextFrame();
  log.push_back("task");
}

Routine NoteRoutine(Log& log) {
  co_await NextFrame{};
  log.push_back("routine");
}

TEST_F(RuntimeTest, OneFrameRunsItsPhasesInOrder) {
  GameObject* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>(log, "A");
  runtime.Step(0.02f);  // start everything; the fixed clock catches up
  log.clear();

  runtime.AddFrameHook(FramePhase::EarlyFrame, [&] { log.push_back("early hook"); });
  runtime.AddFrameHook(FramePhase::FixedStep, [&] { log.push_back("fixed hook"); });
  runtime.AddFrameHook(FramePhase::LateFrame, [&] { log.push_back("late hook"); });
  runtime.dispatcher().Post([&] { log.push_back("dispatched"); });
  runtime.tweens().DelayedCall(0, [&] { log.push_back("fixed tween"); }).SetUpdate(tween::UpdateKind::Fixed);
  runtime.tweens().DelayedCall(0, [&] { log.push_back("frame tween"); });
  task::Forget(NoteNextFrame(log));
  r->StartCoroutine(NoteRoutine(log));
  r->Invoke("inv", 0, [&] { log.push_back("invoke"); });
  Object::Destroy(go);

  runtime.Step(0.02f);
  EXPECT_THAT(log, ElementsAre("dispatched", "early hook", "A:FixedUpdate", "fixed hook", "fixed tween",
                               "A:Update", "routine", "task", "frame tween", "invoke", "A:LateUpdate",
                               "A:OnDisable", "A:OnDestroy", "late hook"));
}

TEST_F(RuntimeTest, RemovedHooksStopRunning) {
  int calls = 0;
  int id = runtime.AddFrameHook(FramePhase::LateFrame, [&] { ++calls; });
  runtime.Step(0.1f);
  runtime.RemoveFrameHook(id);
  runtime.Step(0.1f);
  EXPECT_EQ(calls, 1);
}

// A hook may remove itself or others, add hooks, and throw while its phase
// runs: a removed hook is not run again and lets go of what it holds, an
// added one runs from the next frame.
TEST_F(RuntimeTest, HooksChangedFromInsideTheirPhase) {
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  int self = 0, later = 0, other = 0;
  self = runtime.AddFrameHook(FramePhase::LateFrame, [&, held] {
    log.push_back("self");
    runtime.RemoveFrameHook(self);
    runtime.RemoveFrameHook(later);
    runtime.RemoveFrameHook(other);
    runtime.AddFrameHook(FramePhase::LateFrame, [&] { log.push_back("added"); });
    throw std::runtime_error("boom");
  });
  later = runtime.AddFrameHook(FramePhase::LateFrame, [&] { log.push_back("later"); });
  runtime.AddFrameHook(FramePhase::LateFrame, [&] { log.push_back("kept"); });
  other = runtime.AddFrameHook(FramePhase::EarlyFrame, [&] { log.push_back("other"); });
  held.reset();
  runtime.Step(0.1f);
  EXPECT_THAT(log, ElementsAre("other", "self", "kept"));
  EXPECT_TRUE(watch.expired());
  log.clear();
  runtime.Step(0.1f);
  EXPECT_THAT(log, ElementsAre("kept", "added"));
}

TEST_F(RuntimeTest, DestroyKillsTweensTargetingTheObjectOrItsTransform) {
  GameObject* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>(log, "A");
  bool objectTweenDone = true, transformTweenDone = true, componentTweenDone = true, otherDone = false;
  runtime.tweens().DelayedCall(1, [] {}).SetTarget(go).AddCompletionListener([&](bool c) { objectTweenDone = c; });
  runtime.tweens()
      .DelayedCall(1, [] {})
      .SetTarget(&go->transform())
      .AddCompletionListener([&](bool c) { transformTweenDone = c; });
  runtime.tweens().DelayedCall(1, [] {}).SetTarget(r).AddCompletionListener([&](bool c) { componentTweenDone = c; });
  runtime.tweens().DelayedCall(0.5f, [] {}).AddCompletionListener([&](bool c) { otherDone = c; });
  Object::Destroy(go);
  runtime.Step(0.1f);
  EXPECT_FALSE(objectTweenDone);
  EXPECT_FALSE(transformTweenDone);
  EXPECT_FALSE(componentTweenDone);
  EXPECT_EQ(runtime.tweens().ActiveCount(), 1);
  runtime.Step(0.5f);
  EXPECT_TRUE(otherDone);
}

TEST_F(RuntimeTest, DispatcherKeepsEarlyPostsAndRunsEveryPostOnTheMainThread) {
  Runtime fresh(SteppedOptions());
  Dispatcher d = fresh.dispatcher();
  const auto mainThread = std::this_thread::get_id();
  constexpr int kThreads = 8, kPosts = 1000;
  std::vector<int> counts(kThreads * kPosts, 0);
  std::atomic<int> offMain{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i)
        d.Post([&, slot = t * kPosts + i] {
          ++counts[static_cast<size_t>(slot)];
          if (std::this_thread::get_id() != mainThread) ++offMain;
        });
    });
  for (auto& th : threads) th.join();
  d.Post([] { throw std::runtime_error("a failing hand-over"); });  // logged; the drain goes on
  bool afterFailure = false;
  d.Post([&] { afterFailure = true; });
  // Everything was posted before the first frame.
  fresh.Step(0.01f);
  EXPECT_TRUE(afterFailure);
  EXPECT_EQ(offMain.load(), 0);
  EXPECT_TRUE(std::all_of(counts.begin(), counts.end(), [](int c) { return c == 1; }));
  fresh.Step(0.01f);
  EXPECT_TRUE(std::all_of(counts.begin(), counts.end(), [](int c) { return c == 1; }));
}

TEST_F(RuntimeTest, DispatcherPostsAfterTheRuntimeIsGoneAreDropped) {
  Dispatcher d;
  bool ran = false;
  {
    Runtime shortLived(SteppedOptions());
    d = shortLived.dispatcher();
  }
  d.Post([&] { ran = true; });
  EXPECT_FALSE(ran);
}

TEST_F(RuntimeTest, CurrentIsPerThreadAndScopesNest) {
  EXPECT_EQ(Runtime::Current(), &runtime);
  Runtime other(SteppedOptions());
  {
    Runtime::Scope s(other);
    EXPECT_EQ(Runtime::Current(), &other);
    EXPECT_EQ(&tween::TweenRunner::Current(), &other.tweens());
    EXPECT_EQ(&task::TaskScheduler::Current(), &other.tasks());
  }
  EXPECT_EQ(Runtime::Current(), &runtime);
  EXPECT_EQ(&tween::TweenRunner::Current(), &runtime.tweens());

  // Two Runtimes stepped on two threads each see only their own.
  std::atomic<bool> ok{true};
  auto worker = [&ok] {
    if (Runtime::Current() != nullptr) ok = false;
    Runtime rt(SteppedOptions());
    Runtime::Scope s(rt);
    GameObject* g = GameObject::Create("mine");
    for (int i = 0; i < 200; ++i) {
      rt.Step(0.01f);
      if (Runtime::Current() != &rt || &g->runtime() != &rt ||
          Object::FindObjectsOfType<Transform>().size() != 1)
        ok = false;
    }
  };
  std::thread a(worker), b(worker);
  a.join();
  b.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(Runtime::Current(), &runtime);
}

// What a Runtime counts of its changes (hierarchy versions, changes of
// watched objects' components) is its own: Runtimes stepped on other threads
// at the same time neither move its count nor take its versions.
TEST_F(RuntimeTest, ChangeCountsAreEachRuntimesOwnAcrossThreads) {
  constexpr int kChanges = 300;
  auto worker = [](std::vector<uint64_t>& versions, uint64_t& watched) {
    Runtime rt(SteppedOptions());
    Runtime::Scope s(rt);
    GameObject* g = GameObject::Create("watched");
    g->WatchComponents();
    Log log;
    for (int i = 0; i < kChanges; ++i) {
      Object::Destroy(g->AddComponent<Recorder>(log, "r"));
      versions.push_back(rt.hierarchyVersion());
      rt.Step(0.01f);
      versions.push_back(rt.hierarchyVersion());
    }
    watched = rt.watchedComponentChanges();
  };
  std::vector<uint64_t> va, vb;
  uint64_t wa = 0, wb = 0;
  std::thread a(worker, std::ref(va), std::ref(wa)), b(worker, std::ref(vb), std::ref(wb));
  a.join();
  b.join();
  // An add and a destruction each.
  EXPECT_EQ(wa, 2u * kChanges);
  EXPECT_EQ(wb, 2u * kChanges);
  std::sort(va.begin(), va.end());
  std::sort(vb.begin(), vb.end());
  std::vector<uint64_t> shared;
  std::set_intersection(va.begin(), va.end(), vb.begin(), vb.end(), std::back_inserter(shared));
  EXPECT_TRUE(shared.empty());
}

TEST_F(RuntimeTest, EpochClockAndRandomAreReplaceablePerRuntime) {
  EXPECT_EQ(runtime.EpochMilliseconds(), 1'700'000'000'000);
  int64_t now = 5;
  runtime.SetEpochClock([&] { return now; });
  now = 42;
  EXPECT_EQ(runtime.EpochMilliseconds(), 42);

  Runtime same(SteppedOptions());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(runtime.random().Range(0, 1000), same.random().Range(0, 1000));
}

class PauseListener : public Behaviour {
 public:
  Log* log = nullptr;

 protected:
  void OnApplicationPause(bool paused) override { log->push_back(paused ? "pause" : "resume"); }
  void OnApplicationFocus(bool focused) override { log->push_back(focused ? "focus" : "blur"); }
  void OnApplicationQuit() override { log->push_back("quit"); }
};

TEST_F(RuntimeTest, AppEventsReachSubscribersThenBehaviours) {
  auto* b = GameObject::Create("p")->AddComponent<PauseListener>();
  b->log = &log;
  std::map<AppEventKind, int> seen;
  int id = runtime.appEvents().Subscribe([&](const AppEvent& e) {
    ++seen[e.kind];
    log.push_back("subscriber");
  });
  runtime.RaiseAppEvent({AppEventKind::Pause, true});
  runtime.RaiseAppEvent({AppEventKind::Pause, false});
  runtime.RaiseAppEvent({AppEventKind::Focus, false});
  runtime.RaiseAppEvent({AppEventKind::LowMemory});
  runtime.appEvents().Unsubscribe(id);
  runtime.Quit();
  runtime.Quit();  // once only
  EXPECT_TRUE(runtime.quitRequested());
  EXPECT_THAT(log, ElementsAre("subscriber", "pause", "subscriber", "resume", "subscriber", "blur", "subscriber",
                               "quit"));
  EXPECT_EQ(seen[AppEventKind::LowMemory], 1);
}

// A clock whose sleeps end `lateBy` seconds after the time asked for, as a
// real timer's do.
class FakeFrameClock : public FrameClock {
 public:
  double now = 0, lateBy = 0;
  std::vector<double> waits;
  double Now() override { return now; }
  void WaitUntil(double t) override {
    waits.push_back(t);
    now = std::max(now, t) + lateBy;
  }
};

RuntimeOptions RealClockAt30(std::shared_ptr<FrameClock> clock) {
  RuntimeOptions o = SteppedOptions();
  o.clock = ClockKind::Real;
  o.frameClock = std::move(clock);
  o.targetFrameRate = 30;
  return o;
}

TEST(RealClockTest, RunPacesFramesToTheTargetRateUntilQuit) {
  auto clock = std::make_shared<FakeFrameClock>();
  Runtime rt(RealClockAt30(clock));
  Runtime::Scope scope(rt);
  struct Quitter : Behaviour {
    void Update() override {
      if (runtime().time().frameCount() == 3) runtime().Quit();
    }
  };
  GameObject::Create("q")->AddComponent<Quitter>();
  rt.Run();
  EXPECT_EQ(rt.time().frameCount(), 3);
  ASSERT_EQ(clock->waits.size(), 3u);
  EXPECT_NEAR(clock->waits[2], 3.0 / 30, 1e-9);
  EXPECT_NEAR(rt.time().unscaledTime(), 0.1, 1e-6);

  // A slow frame is not waited for and reports its real length.
  clock->now += 0.25;
  rt.RunFrame();
  EXPECT_EQ(clock->waits.size(), 3u);
  EXPECT_NEAR(rt.time().unscaledDeltaTime(), 0.25, 1e-6);
}

TEST(RealClockTest, LateWakeUpsDoNotPushTheScheduleBack) {
  auto clock = std::make_shared<FakeFrameClock>();
  Runtime rt(RealClockAt30(clock));
  Runtime::Scope scope(rt);
  struct Worker : Behaviour {
    FakeFrameClock* clock = nullptr;
    void Update() override { clock->now += 0.005; }
  };
  GameObject::Create("w")->AddComponent<Worker>()->clock = clock.get();
  // Every wake-up 1 ms late: the frames are still due at n/30 s, so 300
  // frames take 10 s, not 10.3 s.
  clock->lateBy = 0.001;
  for (int i = 0; i < 300; ++i) rt.RunFrame();
  ASSERT_EQ(clock->waits.size(), 300u);
  for (size_t i = 0; i < clock->waits.size(); ++i) ASSERT_NEAR(clock->waits[i], (i + 1) / 30.0, 1e-9) << i;
  EXPECT_NEAR(rt.time().unscaledTime(), 10.001, 1e-3);
  EXPECT_NEAR(rt.lastFrameLateness(), 0.001, 1e-9);
  EXPECT_NEAR(rt.lastFrameWork(), 0.005, 1e-9);

  // Two whole frames behind: one frame now, then the schedule starts again
  // from it instead of running the missed frames back to back.
  clock->lateBy = 0;
  clock->now += 0.08;
  rt.RunFrame();
  EXPECT_EQ(clock->waits.size(), 300u);
  const double restart = clock->now - 0.005;
  EXPECT_GT(rt.lastFrameLateness(), 1.0 / 30);
  rt.RunFrame();
  ASSERT_EQ(clock->waits.size(), 301u);
  EXPECT_NEAR(clock->waits.back(), restart + 1.0 / 30, 1e-9);
  EXPECT_NEAR(rt.lastFrameLateness(), 0, 1e-9);
}

// A clock that reports a hand-over raised before its wait at once, as the
// steady clock does, and otherwise sleeps to the time asked for.
class WakeableFrameClock : public FakeFrameClock {
 public:
  int wakes = 0;
  bool WaitUntilOrWake(double t, platform::WakeSignal& wake) override {
    if (wake.WaitUntil(std::chrono::steady_clock::now())) {
      ++wakes;
      return true;
    }
    WaitUntil(t);
    return false;
  }
};

platform::task::Task<void> RecordAfterNextFrame(Runtime& rt, std::vector<std::string>& seen) {
  co_await platform::task::NextFrame();
  seen.push_back("next frame at " + std::to_string(rt.time().frameCount()));
}

TEST(RealClockTest, HandOversFromOtherThreadsRunWhileTheLoopSleeps) {
  auto clock = std::make_shared<WakeableFrameClock>();
  Runtime rt(RealClockAt30(clock));
  Runtime::Scope scope(rt);
  std::vector<std::string> seen;
  // A reply and a finished background read, each handed over from a worker
  // thread before the frame is due: both run before frame 1 starts, and
  // what they await next still waits for a frame.
  std::thread([&rt, &seen, d = rt.dispatcher()] {
    d.Post([&] {
      seen.push_back("reply at " + std::to_string(rt.time().frameCount()));
      platform::task::Forget(RecordAfterNextFrame(rt, seen));
    });
    rt.tasks().Post([&](bool run) {
      if (run) seen.push_back("read at " + std::to_string(rt.time().frameCount()));
    });
  }).join();
  rt.RunFrame();
  EXPECT_GE(clock->wakes, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"reply at 0", "read at 0", "next frame at 1"}));
  ASSERT_FALSE(clock->waits.empty());
  EXPECT_NEAR(clock->waits.back(), 1.0 / 30, 1e-9);  // the frame itself keeps its time
  EXPECT_EQ(rt.time().frameCount(), 1);
}

}  // namespace
}  // namespace platform::engine::enginetest

namespace platform::engine::enginetest {
namespace {

TEST(SettingsTest, StoreLivesInTheDataFolderAndSurvivesARestart) {
  const auto folder = std::filesystem::path(::testing::TempDir()) / "engine-settings-test";
  std::filesystem::remove_all(folder);
  RuntimeOptions o = SteppedOptions();
  o.dataPath = folder / "data";
  {
    Runtime first(o);
    first.settings().SetInt("Match_count", 3);
    first.settings().SetString("userID", "abc");
  }
  EXPECT_TRUE(std::filesystem::exists(folder / "data" / "settings.json"));
  Runtime second(o);
  EXPECT_EQ(second.settings().GetInt("Match_count"), 3);
  EXPECT_EQ(second.settings().GetString("userID"), "abc");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform::engine::enginetest

namespace {
struct WorldA {
  int value = 0;
};
struct WorldB {
  int value = 0;
};
}  // namespace

// Higher layers keep one object per Runtime in its slots; the slots of two
// Runtimes and of two types never mix, and clearing one leaves the others.
TEST(RuntimeSlots, OnePerTypeAndRuntime) {
  platform::engine::Runtime first, second;
  WorldA a1{1}, a2{2};
  WorldB b1{3};
  EXPECT_EQ(first.GetSlot<WorldA>(), nullptr);
  first.SetSlot(&a1);
  first.SetSlot(&b1);
  second.SetSlot(&a2);
  EXPECT_EQ(first.GetSlot<WorldA>(), &a1);
  EXPECT_EQ(first.GetSlot<WorldB>(), &b1);
  EXPECT_EQ(second.GetSlot<WorldA>(), &a2);
  EXPECT_EQ(second.GetSlot<WorldB>(), nullptr);
  first.SetSlot<WorldA>(nullptr);
  EXPECT_EQ(first.GetSlot<WorldA>(), nullptr);
  EXPECT_EQ(first.GetSlot<WorldB>(), &b1);
}

namespace {
struct Tracked {
  static inline int alive = 0;
  Tracked() { ++alive; }
  ~Tracked() { --alive; }
};
}  // namespace

// An owned slot is made once and goes with its Runtime.
TEST(RuntimeSlots, OwnedSlotLivesWithItsRuntime) {
  {
    platform::engine::Runtime runtime;
    Tracked& first = runtime.OwnedSlot<Tracked>();
    EXPECT_EQ(&runtime.OwnedSlot<Tracked>(), &first);
    EXPECT_EQ(Tracked::alive, 1);
  }
  EXPECT_EQ(Tracked::alive, 0);
}
