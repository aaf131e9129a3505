// The Runtime: one running instance of the app (a client, a match server, a
// test world). It owns its clock and Time, its scenes and objects, the tween
// runner and task scheduler it drives, the main-thread dispatcher, app
// events, the settings store, the UTC epoch clock and the general random
// source. Several Runtimes may live in one process, each stepped on its own
// thread (or in turn on one thread); the current one is bound per thread.
//
// One frame (Step on the stepped clock, RunFrame on the real clock):
//   1. advance the clock: deltaTime = dt * timeScale, unscaledDeltaTime = dt;
//   2. drain the dispatcher, run EarlyFrame hooks, then advance scene loads;
//   3. fixed steps due (as many as due, capped): FixedUpdate of started
//      behaviours, FixedStep hooks, fixed tweens;
//   4. Start of behaviours not yet started, then Update, in registration order;
//   5. routines whose wait is over, then task resumptions;
//   6. frame tweens;
//   7. named invokes that are due;
//   8. LateUpdate;
//   9. destruction of objects marked for it (OnDisable, OnDestroy, their
//      tweens killed, their invokes and routines cancelled);
//  10. LateFrame hooks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/wake_signal.h"
#include "platform/engine/app_events.h"
#include "platform/engine/dispatcher.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace platform {
class SeededRandom;
class SettingsStore;
namespace tween {
class TweenRunner;
}
namespace task {
class TaskScheduler;
}
}  // namespace platform

namespace platform::engine {

class Behaviour;

enum class ClockKind { Stepped, Real };

// Where other platform layers (physics, networking) attach to the frame.
enum class FramePhase { EarlyFrame, FixedStep, LateFrame };

// UTC milliseconds since 1970-01-01.
using EpochClock = std::function<int64_t()>;

// Monotonic seconds for the real-clock loop, and the wait between frames.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  virtual double Now() = 0;
  // A clock may end a wait a little early when it was woken that near its
  // end (the frame loop's, within a millisecond); a paced frame's time is
  // its due time all the same.
  virtual void WaitUntil(double seconds) = 0;
  // Waits as WaitUntil does, or less: true as soon as `wake` is raised
  // before then. A clock that cannot wake early just waits.
  virtual bool WaitUntilOrWake(double seconds, platform::WakeSignal& wake) {
    (void)wake;
    WaitUntil(seconds);
    return false;
  }
  // A frame starts without a wait (it is due already, or the loop is not
  // paced): a clock that carries other work in its waits (sockets) does
  // what is ready of it now, without waiting.
  virtual void RunDueWork() {}
};

// The process's steady clock; every real second counts as `factor` seconds
// (a match played faster than real time).
std::shared_ptr<FrameClock> MakeSteadyFrameClock(double factor = 1.0);

struct RuntimeOptions {
  ClockKind clock = ClockKind::Stepped;
  // The app's data folder; the settings store lives in <dataPath>/settings.json.
  // Empty: the current directory.
  std::filesystem::path dataPath;
  // Seed of the general random source; unseeded (entropy) when empty.
  std::optional<int32_t> randomSeed;
  // Empty: the system clock.
  EpochClock epochClock;
  // Real clock only; null: the process's steady clock.
  std::shared_ptr<FrameClock> frameClock;
  float fixedDeltaTime = 0.02f;
  int maximumFixedStepsPerFrame = 16;
  // Real clock: frames per second to pace to; <= 0 runs as fast as it can.
  int targetFrameRate = -1;
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The Runtime bound on this thread, null when none.
  static Runtime* Current();

  // Binds a Runtime with its tween runner and task scheduler on this thread
  // and restores the previous bindings when it ends. Step and RunFrame bind
  // their Runtime themselves.
  class Scope {
   public:
    explicit Scope(Runtime& runtime);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    struct Bindings;
    Bindings& bindings();
    Runtime* previous_;
    // The tween runner's and task scheduler's own scopes (a pointer each),
    // built in place: Step binds its Runtime every frame and a frame must
    // not allocate.
    alignas(void*) unsigned char bindings_[2 * sizeof(void*)];
  };

  // Stepped clock: runs one whole frame of `dt` unscaled seconds (>= 0).
  void Step(float dt);
  // Real clock: waits for the target frame rate, then runs one frame of the
  // real time since the previous one.
  void RunFrame();
  // Real clock: the last RunFrame's own work (its wait for the frame rate
  // left out) and how long after its due time it started, in seconds of
  // the frame clock.
  double lastFrameWork() const;
  double lastFrameLateness() const;
  // Real clock: runs frames until Quit().
  void Run();
  // Raises the Quit event and makes Run return after the current frame.
  void Quit();
  bool quitRequested() const { return quitRequested_; }
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }
  ClockKind clockKind() const { return options_.clock; }

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  SceneManager& scenes() { return *scenes_; }
  Dispatcher dispatcher() const { return Dispatcher(dispatch_); }
  AppEvents& appEvents() { return appEvents_; }
  // Main thread: delivers an app event to subscribers and behaviours now.
  void RaiseAppEvent(const AppEvent& event);
  SeededRandom& random() { return *random_; }
  // The app's key-value store at <dataPath>/settings.json, opened on first use
  // (the folder is created when missing).
  SettingsStore& settings();
  tween::TweenRunner& tweens() { return *tweens_; }
  task::TaskScheduler& tasks() { return *tasks_; }
  const std::filesystem::path& dataPath() const { return options_.dataPath; }

  // UTC epoch milliseconds from this Runtime's epoch clock.
  int64_t EpochMilliseconds() const;
  void SetEpochClock(EpochClock clock);

  // Hooks run in registration order in their phase; returns an id for
  // RemoveFrameHook. Adding or removing during a phase is safe: a hook added
  // during its own phase runs from the next frame.
  int AddFrameHook(FramePhase phase, std::function<void()> hook);
  void RemoveFrameHook(int id);

  // Creates an active empty object (see GameObject::Create).
  GameObject* CreateGameObject(std::string name = "GameObject");

  // The order things made in this Runtime are met in: the frame passes call
  // behaviours by it, and other layers may sort what they hold by it (the
  // physics world meets colliders in it). Each call hands out a later place
  // than any before it, or, while a kept place is being filled, the next
  // place of that one.
  uint64_t TakeOrder();
  // A place kept now for something made later: what is made between
  // BeginAt(place) and EndAt() is met where it would have been had it been
  // made when the place was kept (after what was made before, before what
  // was made after), in the order it is made. Places kept one after another
  // keep that order among themselves. A place holds room for 2^20 orders.
  // (The Start pass still starts behaviours in the order they were added.)
  struct Place {
    uint64_t order = 0;
  };
  Place KeepPlace();
  void BeginAt(Place place);
  void EndAt();

  // Live objects (for tools and tests).
  size_t objectCount() const;
  // Changes whenever a component is added or destroyed or an object becomes
  // active or inactive in the hierarchy, and is never the same for two
  // Runtimes: a list of active components found earlier can be kept while
  // this stays the same.
  uint64_t hierarchyVersion() const;
  // Moves whenever the components of one of this Runtime's objects marked
  // by GameObject::WatchComponents change.
  uint64_t watchedComponentChanges() const;

  // Per-Runtime state of higher layers (the physics world, the network
  // endpoint, singletons), so none of it lives in a process-wide static and
  // a lookup costs no lock. One slot per type; the owner sets it and clears
  // it (null) before it goes away. Main thread only.
  template <class T>
  T* GetSlot() const {
    return static_cast<T*>(FindSlot(&kSlotKey<T>));
  }
  template <class T>
  void SetSlot(T* value) {
    StoreSlot(&kSlotKey<T>, value, nullptr);
  }
  // A slot whose value the Runtime owns: made on first use, destroyed with
  // the Runtime after its objects (so their OnDestroy may still use it).
  template <class T>
  T& OwnedSlot() {
    if (T* found = GetSlot<T>()) return *found;
    auto made = std::make_shared<T>();
    T* raw = made.get();
    StoreSlot(&kSlotKey<T>, raw, std::move(made));
    return *raw;
  }

  // Internal state, shared by the engine's own sources.
  struct Impl;

 private:
  friend class Object;
  friend class GameObject;
  friend class Transform;
  friend class Behaviour;
  friend class SceneManager;

  void RunFrameBody(float dt);
  void WaitForFrame(FrameClock& clock, double due);
  template <class T>
  static constexpr char kSlotKey = 0;
  void* FindSlot(const void* key) const;
  void StoreSlot(const void* key, void* value, std::shared_ptr<void> owned);

  struct SlotEntry {
    const void* key;
    void* value;
    std::shared_ptr<void> owned;  // set for OwnedSlot values
  };
  // First member: torn down last, so owners may clear their slots from the
  // destructor's object teardown.
  std::vector<SlotEntry> slots_;

  RuntimeOptions options_;
  Time time_;
  std::unique_ptr<SceneManager> scenes_;
  std::shared_ptr<detail::DispatchState> dispatch_;
  AppEvents appEvents_;
  std::unique_ptr<SeededRandom> random_;
  std::shared_ptr<SettingsStore> settings_;  // made on first use
  std::unique_ptr<tween::TweenRunner> tweens_;
  std::unique_ptr<task::TaskScheduler> tasks_;
  std::unique_ptr<Impl> impl_;
  int targetFrameRate_ = -1;
  bool quitRequested_ = false;
};

}  // namespace platform::engine
