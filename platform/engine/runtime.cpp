#include "platform/engine/runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "platform/base/action_queue.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/base/settings_store.h"
#include "platform/engine/detail/runtime_impl.h"
#include "platform/task/scheduler.h"
#include "platform/tween/runner.h"

namespace platform::engine {

namespace detail {
struct DispatchState {
  ActionQueue queue;
  std::atomic<bool> closed{false};
  // Raised by hand-overs from other threads while a real-clock frame loop
  // sleeps; none on a stepped Runtime.
  std::shared_ptr<WakeSignal> wake;
};
}  // namespace detail

void Dispatcher::Post(std::function<void()> action) const {
  if (!state_ || !action || state_->closed.load(std::memory_order_acquire)) return;
  state_->queue.Post(std::move(action));
}

namespace {

thread_local Runtime* tCurrent = nullptr;

// Fixed steps are due when the scaled clock has reached the next step's time;
// the tolerance keeps rounding in the accumulated clock from dropping a step.
constexpr double kStepEpsilon = 1e-6;

class SteadyFrameClock final : public FrameClock {
 public:
  explicit SteadyFrameClock(double factor) : factor_(factor) {}
  double Now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() * factor_;
  }
  void WaitUntil(double seconds) override { std::this_thread::sleep_until(At(seconds)); }
  bool WaitUntilOrWake(double seconds, WakeSignal& wake) override { return wake.WaitUntil(At(seconds)); }

 private:
  std::chrono::steady_clock::time_point At(double seconds) const {
    return start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(seconds / factor_));
  }

  double factor_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

int64_t SystemEpochMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::shared_ptr<FrameClock> MakeSteadyFrameClock(double factor) {
  return std::make_shared<SteadyFrameClock>(factor > 0 ? factor : 1.0);
}

// ---- Scope

struct Runtime::Scope::Bindings {
  explicit Bindings(Runtime& rt) : tween(rt.tweens()), task(rt.tasks()) {}
  tween::TweenRunner::Scope tween;
  task::TaskScheduler::Scope task;
};

Runtime::Scope::Bindings& Runtime::Scope::bindings() { return *std::launder(reinterpret_cast<Bindings*>(bindings_)); }

Runtime::Scope::Scope(Runtime& runtime) : previous_(tCurrent) {
  static_assert(sizeof(Bindings) <= sizeof(bindings_) && alignof(Bindings) <= alignof(void*));
  new (bindings_) Bindings(runtime);
  tCurrent = &runtime;
}

Runtime::Scope::~Scope() {
  bindings().~Bindings();
  tCurrent = previous_;
}

Runtime* Runtime::Current() { return tCurrent; }

// ---- Construction

Runtime::Runtime(RuntimeOptions options)
    : options_(std::move(options)),
      scenes_(new SceneManager(*this)),
      dispatch_(std::make_shared<detail::DispatchState>()),
      random_(std::make_unique<SeededRandom>(options_.randomSeed ? SeededRandom(*options_.randomSeed)
                                                                   : SeededRandom::FromEntropy())),
      tweens_(std::make_unique<tween::TweenRunner>()),
      tasks_(std::make_unique<task::TaskScheduler>()),
      impl_(std::make_unique<Impl>(*this)),
      targetFrameRate_(options_.targetFrameRate) {
  time_.SetFixedDeltaTime(options_.fixedDeltaTime);
  time_.SetMaximumFixedStepsPerFrame(options_.maximumFixedStepsPerFrame);
  if (!options_.epochClock) options_.epochClock = SystemEpochMilliseconds;
  if (options_.clock == ClockKind::Real && !options_.frameClock)
    options_.frameClock = MakeSteadyFrameClock();
  if (options_.frameClock) {
    impl_->lastFrameStart = options_.frameClock->Now();
    dispatch_->wake = std::make_shared<WakeSignal>();
    dispatch_->queue.SetWake(dispatch_->wake);
    tasks_->Core()->SetWake(dispatch_->wake);
  }
}

Runtime::~Runtime() {
  dispatch_->closed.store(true, std::memory_order_release);
  {
    Scope scope(*this);
    // Objects get their OnDisable and OnDestroy, persistent ones included.
    std::vector<int> handles;
    for (auto& [handle, list] : impl_->roots) handles.push_back(handle);
    std::sort(handles.begin(), handles.end());
    for (int h : handles) impl_->DestroyRootsOf(h);
    for (auto& r : impl_->routines) impl_->StopRoutine(*r);
    impl_->routines.clear();
    impl_->invokes.clear();
    impl_->cancelledInvokes = 0;
    impl_->FreeDead();
    tweens_.reset();
    tasks_.reset();
  }
}

// ---- Slots

void* Runtime::FindSlot(const void* key) const {
  for (const auto& slot : slots_)
    if (slot.key == key) return slot.value;
  return nullptr;
}

void Runtime::StoreSlot(const void* key, void* value, std::shared_ptr<void> owned) {
  for (auto it = slots_.begin(); it != slots_.end(); ++it) {
    if (it->key != key) continue;
    if (value) {
      it->value = value;
      it->owned = std::move(owned);
    } else {
      slots_.erase(it);
    }
    return;
  }
  if (value) slots_.push_back({key, value, std::move(owned)});
}

// ---- Frame

void Runtime::Step(float dt) {
  if (impl_->frameDepth > 0) {
    platform::log::Error("engine: Step called from inside a frame");
    return;
  }
  Scope scope(*this);
  RunFrameBody(dt > 0 && std::isfinite(dt) ? dt : 0.0f);
}

void Runtime::RunFrame() {
  if (!options_.frameClock) {
    platform::log::Error("engine: RunFrame needs the real clock; use Step on a stepped Runtime");
    return;
  }
  if (impl_->frameDepth > 0) return;
  FrameClock& clock = *options_.frameClock;
  double now = clock.Now();
  Impl& impl = *impl_;
  impl.lastFrameLateness = 0;
  if (targetFrameRate_ > 0) {
    // Frames keep to a fixed schedule: a wake-up that comes a little late
    // shortens the next wait rather than pushing every later frame back.
    // A frame more than a whole period behind starts the schedule again
    // from now (no burst of frames to catch up).
    const double period = 1.0 / targetFrameRate_;
    if (impl.pacedRate != targetFrameRate_) {
      impl.pacedRate = targetFrameRate_;
      impl.nextFrameDue = impl.lastFrameStart + period;
    }
    const double due = impl.nextFrameDue;
    if (now < due) {
      WaitForFrame(clock, due);
      now = std::max(clock.Now(), due);
    } else {
      clock.RunDueWork();
    }
    impl.lastFrameLateness = now - due;
    impl.nextFrameDue = now - due < period ? due + period : now + period;
  } else {
    impl.pacedRate = -1;
    clock.RunDueWork();
  }
  float dt = static_cast<float>(now - impl.lastFrameStart);
  impl.lastFrameStart = now;
  Scope scope(*this);
  RunFrameBody(dt > 0 ? dt : 0.0f);
  impl.lastFrameWork = std::max(0.0, clock.Now() - now);
}

void Runtime::WaitForFrame(FrameClock& clock, double due) {
  // What other threads hand over while the loop sleeps (a reply, a file
  // read) runs as it comes, not a frame later: a chain of replies then
  // costs its own time, not a frame a step. It runs as in the frame's
  // hand-over step; delays and next-frame waits keep to the frames.
  const std::shared_ptr<WakeSignal> wake = dispatch_->wake;
  if (!wake) {
    clock.WaitUntil(due);
    return;
  }
  while (!quitRequested_ && clock.WaitUntilOrWake(due, *wake)) {
    Scope scope(*this);
    ++impl_->frameDepth;
    dispatch_->queue.Drain();
    tasks_->RunPosted();
    --impl_->frameDepth;
  }
}

double Runtime::lastFrameWork() const { return impl_->lastFrameWork; }
double Runtime::lastFrameLateness() const { return impl_->lastFrameLateness; }

void Runtime::Run() {
  while (!quitRequested_) RunFrame();
}

void Runtime::Quit() {
  if (quitRequested_) return;
  quitRequested_ = true;
  Scope scope(*this);
  RaiseAppEvent({AppEventKind::Quit, true});
}

void Runtime::RunFrameBody(float dt) {
  Impl& impl = *impl_;
  ++impl.frameDepth;

  // 1. Clock.
  time_.unscaledDeltaTime_ = dt;
  time_.unscaledTime_ += dt;
  time_.deltaTime_ = dt * time_.timeScale_;
  time_.time_ += static_cast<double>(dt) * time_.timeScale_;
  ++time_.frameCount_;
  tasks_->SetFrameTime(time_.time_, time_.unscaledTime_, time_.frameCount_);

  // 2. Hand-overs from other threads, early hooks, scene loads.
  dispatch_->queue.Drain();
  impl.RunHooks(FramePhase::EarlyFrame);
  scenes_->UpdateAsyncLoads();

  // 3. Fixed steps.
  impl.FixedSteps();

  // 4. Start, then Update.
  impl.UpdatePass();

  // 5. Routines and tasks.
  impl.RoutinePass();
  tasks_->Update(time_.time_, time_.unscaledTime_, time_.frameCount_);

  // 6. Frame tweens.
  tweens_->Update(tween::UpdateKind::Frame, time_.deltaTime_, time_.unscaledDeltaTime_);

  // 7. Invokes.
  impl.InvokePass();

  // 8. LateUpdate.
  impl.LateUpdatePass();

  // 9. Destruction.
  impl.ProcessDestroys();

  // 10. Late hooks.
  impl.RunHooks(FramePhase::LateFrame);

  --impl.frameDepth;
  impl.Compact();
  impl.FreeDead();
}

void Runtime::Impl::FixedSteps() {
  Time& t = rt.time_;
  const double step = t.fixedDeltaTime_;
  int steps = 0;
  while (t.fixedTime_ + step <= t.time_ + kStepEpsilon) {
    if (steps == t.maxFixedSteps_) {
      // Drop the backlog: skip to the last step boundary already passed.
      double behind = std::floor((t.time_ + kStepEpsilon - t.fixedTime_) / step);
      t.fixedTime_ += behind * step;
      break;
    }
    ++steps;
    t.fixedTime_ += step;
    t.inFixedStep_ = true;
    RunPass(fixedUpdateList, "FixedUpdate");
    RunHooks(FramePhase::FixedStep);
    // Fixed steps only run while scaled time moves, so both deltas are one step.
    rt.tweens_->Update(tween::UpdateKind::Fixed, t.fixedDeltaTime_, t.fixedDeltaTime_);
    t.inFixedStep_ = false;
  }
}

void Runtime::Impl::UpdatePass() {
  // Behaviours registered from here on wait for the next frame.
  const size_t count = behaviours.size();
  if (startWanted) {
    startWanted = false;
    ForEachEnabled(count, unstartedBits, [this](size_t i) {
      Behaviour* b = behaviours[i];
      if (b && !b->started_ && b->enableDelivered_) {
        b->started_ = true;
        unstartedBits[i >> 6] &= ~(uint64_t{1} << (i & 63));
        GuardedCall("Start", [b] { b->Start(); });
        if (b->enableDelivered_) Enlist(*b);
      }
    });
  }
  RunPass(updateList, "Update");
  updatePassDone = rt.time_.frameCount_;
}

int64_t Behaviour::updatePassFrame() const {
  if (!runtime_) return 0;
  const Runtime::Impl& impl = *runtime_->impl_;
  const int64_t frame = runtime_->time_.frameCount();
  // A running pass calls in registration order: it is past this one once it
  // calls this one or a later one.
  if (impl.updateList.running) return impl.updateList.Calling() >= order_ ? frame : frame - 1;
  return impl.updatePassDone == frame ? frame : frame - 1;
}

void Runtime::Impl::LateUpdatePass() { RunPass(lateUpdateList, "LateUpdate"); }

namespace {
// How many entries ahead a pass asks for the behaviour it will call.
constexpr ptrdiff_t kPassLookAhead = 2;
}  // namespace

void Runtime::Impl::RunPass(PassList& list, const char* what) {
  list.running = true;
  list.next = 0;
  list.cursor = nullptr;
  for (;;) {
    // One try around the whole run: after a throw the pass goes on with the
    // next entry.
    try {
      // The list is read in place until a callback makes an entry join or
      // leave (which turns the pass's place into `next`); then it is read
      // again from there.
      for (;;) {
        const PassEntry* p = list.entries.data() + list.next;
        const PassEntry* const end = list.entries.data() + list.entries.size();
        bool edited = false;
        while (p != end) {
          // The behaviours lie apart in memory: ask for a later one ahead.
          if (end - p > kPassLookAhead) {
            // Its enabled flag, and the line after it, where a behaviour's
            // own fields begin (an address only: a small behaviour ends
            // before it).
            const auto later = reinterpret_cast<uintptr_t>(&p[kPassLookAhead].behaviour->enableDelivered_);
            __builtin_prefetch(reinterpret_cast<const void*>(later));
            __builtin_prefetch(reinterpret_cast<const void*>(later + 64));
          }
          const PassEntry e = *p++;
          if (!e.behaviour->enableDelivered_) continue;
          list.cursor = p;
          e.run(e.behaviour);
          if (!list.cursor) {
            edited = true;
            break;
          }
        }
        if (!edited) break;
      }
      break;
    } catch (const std::exception& ex) {
      list.HoldPlace();
      ReportCallbackError(what, ex.what());
    } catch (...) {
      list.HoldPlace();
      ReportCallbackError(what, "unknown exception");
    }
  }
  list.cursor = nullptr;
  list.running = false;
  // A disabled entry costs a pass little; a sweep walks the whole list. Many
  // behaviours are disabled and enabled again (pools) before their entry
  // would be swept.
  if (list.stale * 8 > list.entries.size() && rt.time_.frameCount_ >= list.sweepFrom) Sweep(list);
}

void Runtime::Impl::KillTweensOf(const void* target) {
  if (rt.tweens_) rt.tweens_->KillTarget(target);
}

// ---- Hooks

int Runtime::AddFrameHook(FramePhase phase, std::function<void()> hook) {
  int id = impl_->nextHookId++;
  impl_->hooks[static_cast<size_t>(phase)].push_back(std::make_unique<Impl::Hook>(Impl::Hook{id, std::move(hook)}));
  return id;
}

void Runtime::RemoveFrameHook(int id) {
  for (size_t phase = 0; phase < std::size(impl_->hooks); ++phase) {
    auto& list = impl_->hooks[phase];
    for (auto it = list.begin(); it != list.end(); ++it) {
      if ((*it)->id != id) continue;
      if (impl_->hooksRunning[phase])
        (*it)->removed = true;
      else
        list.erase(it);
      return;
    }
  }
}

void Runtime::Impl::RunHooks(FramePhase phase) {
  auto& list = hooks[static_cast<size_t>(phase)];
  bool& running = hooksRunning[static_cast<size_t>(phase)];
  running = true;
  // Hooks added from here on run from the next time.
  const size_t count = list.size();
  bool removed = false;
  for (size_t i = 0; i < count; ++i) {
    Hook& hook = *list[i];
    if (hook.removed) {
      removed = true;
      continue;
    }
    GuardedCall("frame hook", hook.fn);
    removed |= hook.removed;
  }
  running = false;
  if (removed)
    list.erase(std::remove_if(list.begin(), list.end(), [](const std::unique_ptr<Hook>& h) { return h->removed; }),
               list.end());
}

// ---- Services

SettingsStore& Runtime::settings() {
  if (!settings_) {
    std::filesystem::path folder = options_.dataPath.empty() ? std::filesystem::path(".") : options_.dataPath;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    settings_ = std::make_shared<SettingsStore>(folder / "settings.json");
  }
  return *settings_;
}

int64_t Runtime::EpochMilliseconds() const { return options_.epochClock(); }

void Runtime::SetEpochClock(EpochClock clock) {
  options_.epochClock = clock ? std::move(clock) : EpochClock(SystemEpochMilliseconds);
}

GameObject* Runtime::CreateGameObject(std::string name) { return impl_->Create(std::move(name)); }

namespace {
// The orders between two places taken in turn, for a kept place's contents.
constexpr uint64_t kPlaceRoom = uint64_t{1} << 20;
}  // namespace

uint64_t Runtime::TakeOrder() {
  Impl& impl = *impl_;
  if (!impl.filling) return impl.lastOrder += kPlaceRoom;
  if (impl.fillNext + 1 >= impl.fillEnd && !impl.fillOverrun) {
    impl.fillOverrun = true;
    platform::log::Error("engine: a kept place ran out of room; what follows meets out of place");
  }
  return ++impl.fillNext;
}

Runtime::Place Runtime::KeepPlace() { return Place{impl_->lastOrder += kPlaceRoom}; }

void Runtime::BeginAt(Place place) {
  Impl& impl = *impl_;
  if (impl.filling) platform::log::Error("engine: BeginAt inside another kept place; the outer one ends here");
  impl.filling = true;
  impl.fillNext = place.order;
  impl.fillEnd = place.order + kPlaceRoom;
}

void Runtime::EndAt() { impl_->filling = false; }

uint64_t Runtime::hierarchyVersion() const { return impl_->hierarchyVersion; }
uint64_t Runtime::watchedComponentChanges() const { return impl_->watchedComponentChanges; }

size_t Runtime::objectCount() const {
  size_t n = 0;
  for (const auto& o : impl_->objects)
    if (o && o->alive()) ++n;
  return n;
}

void Runtime::RaiseAppEvent(const AppEvent& event) {
  appEvents_.Notify(event);
  if (event.kind == AppEventKind::LowMemory) return;
  const size_t count = impl_->behaviours.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = impl_->behaviours[i];
    if (!b || !b->enableDelivered_) continue;
    switch (event.kind) {
      case AppEventKind::Pause: GuardedCall("OnApplicationPause", [&] { b->OnApplicationPause(event.state); }); break;
      case AppEventKind::Focus: GuardedCall("OnApplicationFocus", [&] { b->OnApplicationFocus(event.state); }); break;
      case AppEventKind::Quit: GuardedCall("OnApplicationQuit", [&] { b->OnApplicationQuit(); }); break;
      case AppEventKind::LowMemory: break;
    }
  }
}

int AppEvents::Subscribe(Listener listener) {
  int id = nextId_++;
  entries_.push_back({id, std::move(listener)});
  return id;
}

void AppEvents::Unsubscribe(int id) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; }),
                 entries_.end());
}

void AppEvents::Notify(const AppEvent& event) {
  std::vector<int> ids;
  for (const auto& e : entries_) ids.push_back(e.id);
  for (int id : ids) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (it == entries_.end() || !it->listener) continue;
    Listener l = it->listener;
    GuardedCall("app event listener", [&] { l(event); });
  }
}

}  // namespace platform::engine
