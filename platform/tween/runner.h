// TweenRunner: owns and advances every tween of one Runtime.
//
// The Runtime calls Update(Frame, ...) once per frame and Update(Fixed, ...)
// once per fixed step; each tween advances only in its own kind, by the
// scaled or the unscaled delta. Tweens advance in the order they were made.
// A tween made during an Update (from any callback) first advances on the
// next Update; so a delayed call of 0 s runs on the next Update, never inside
// the callback that made it. Killing or making tweens from any callback is
// safe: kills only mark, and the runner drops dead tweens after its pass.
//
// Value tweens read their start value through the getter when they start
// (after their delay) and write through the setter on every advance; the
// engine builds its transform shortcuts (move, scale, fade) on these. A
// setter must stay valid while its tween lives: kill the tween (KillTarget)
// before the object it writes dies.
//
// Main-thread only. Current() gives the runner bound on this thread, or a
// process-wide default one when none is bound (for tests without an engine).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/base/math.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace platform::tween {

template <class T>
concept TweenValue = std::is_same_v<T, float> || std::is_same_v<T, int> ||
                     std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
                     std::is_same_v<T, Quaternion> || std::is_same_v<T, Color>;

template <class T>
using Getter = std::type_identity_t<std::function<T()>>;
template <class T>
using Setter = std::type_identity_t<std::function<void(T)>>;

// A value reached through two plain functions on an object: what the
// engine's property tweens (a transform's position, rotation, scale) bind,
// so a step calls the property's own setter with no std::function between.
// `get` may be null (the start is then T{}); a null `set` writes nothing.
template <class T>
struct Access {
  void* object = nullptr;
  T (*get)(const void* object) = nullptr;
  void (*set)(void* object, T value) = nullptr;
};

// How a rotation tween turns from the current rotation to `euler` (degrees):
// Shortest: the short way to the absolute rotation Euler(euler).
// Beyond360: each Euler angle moves from the current angle to `euler` without
//   wrapping, so 0 -> 360 makes a full turn.
// AddWorld / AddLocal: adds the rotation Euler(euler * progress) about the
//   world axes / the object's own axes, so any angle beyond 360 turns fully.
enum class RotationPath { Shortest, Beyond360, AddWorld, AddLocal };

// Shake: `vibrato` direction changes per second, each up to `randomness`
// degrees (0..180) off the reverse of the previous direction (any direction
// with fullRandom); the amplitude fades to 0 with fadeOut; ends at the start.
struct ShakeSettings {
  int vibrato = 10;
  float randomness = 90.0f;
  bool fadeOut = true;
  bool fullRandom = false;
};

class BusyScope;

class TweenRunner {
 public:
  TweenRunner();
  // Drops every tween without running callbacks (the owner tears down what
  // the callbacks touch); call KillAll first to have them run.
  ~TweenRunner();
  TweenRunner(const TweenRunner&) = delete;
  TweenRunner& operator=(const TweenRunner&) = delete;

  static TweenRunner& Current();
  // Binds a runner to this thread for the scope's lifetime.
  class Scope {
   public:
    explicit Scope(TweenRunner& runner);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    TweenRunner* previous_;
  };

  // Advances the tweens of `kind` by the scaled or the unscaled delta
  // (seconds, >= 0). Zero-length tweens complete on any Update, even with a
  // zero delta. A nested call from a callback is ignored.
  void Update(UpdateKind kind, float scaledDelta, float unscaledDelta);

  // Value tween from the current value (read at start) to `end`.
  template <TweenValue T>
  Tween To(Getter<T> getter, Setter<T> setter, T end, float duration);
  template <TweenValue T>
  Tween To(Access<T> access, T end, float duration);
  // Value tween from `from` to the current value (read now); the setter
  // receives `from` at once.
  template <TweenValue T>
  Tween From(Getter<T> getter, Setter<T> setter, T from, float duration);
  // Value tween between two fixed values; `onValue` receives each value.
  template <TweenValue T>
  Tween Value(T from, T to, float duration, Setter<T> onValue);

  // Rotation tween, see RotationPath. With SetRelative, `euler` is added to
  // the current Euler angles (Shortest, Beyond360).
  Tween Rotate(Getter<Quaternion> getter, Setter<Quaternion> setter, Vector3 euler, float duration,
               RotationPath path = RotationPath::Shortest);
  Tween Rotate(Access<Quaternion> access, Vector3 euler, float duration,
               RotationPath path = RotationPath::Shortest);
  // Moves the value towards start + punch and springs back to the start:
  // vibrato + 1 swings of falling size; elasticity (0..1) scales the swings
  // past the start (0: never beyond the start).
  Tween Punch(Getter<Vector3> getter, Setter<Vector3> setter, Vector3 punch, float duration,
              int vibrato = 10, float elasticity = 1.0f);
  Tween Punch(Access<Vector3> access, Vector3 punch, float duration, int vibrato = 10,
              float elasticity = 1.0f);
  // Random offsets around the start of up to `strength` per axis; axes with
  // 0 strength stay put. Linear unless an ease is set.
  Tween Shake(Getter<Vector3> getter, Setter<Vector3> setter, float duration, Vector3 strength,
              ShakeSettings settings = {});
  Tween Shake(Access<Vector3> access, float duration, Vector3 strength, ShakeSettings settings = {});
  // Moves to `end` while hopping `jumps` times `power` high along y.
  Tween Jump(Getter<Vector3> getter, Setter<Vector3> setter, Vector3 end, float power, int jumps,
             float duration);
  Tween Jump(Access<Vector3> access, Vector3 end, float power, int jumps, float duration);
  // Catmull-Rom path from the current value through `points`, at an even
  // speed measured with `resolution` samples per segment.
  Tween Path(Getter<Vector3> getter, Setter<Vector3> setter, std::vector<Vector3> points,
             float duration, int resolution = 10);
  Tween Path(Access<Vector3> access, std::span<const Vector3> points, float duration, int resolution = 10);
  // Runs `fn` after `seconds` (at the end of every cycle when looping).
  Tween DelayedCall(float seconds, std::function<void()> fn);
  // What `call.Kill(); call = DelayedCall(seconds, fn);` does, to the last
  // callback and to the new call's place in the making order (after every
  // tween made before). A dead delayed call of this runner that only `call`
  // holds is made again in its own memory, so a timer armed again and again
  // (a unit's next shot) allocates nothing; otherwise a new one is made.
  void Rearm(Tween& call, float seconds, std::function<void()> fn);
  Sequence NewSequence();

  // Kills running tweens; returns how many. With complete, each completes
  // first (OnComplete runs). KillTarget also kills tweens with that target
  // nested in sequences (the sequence goes on without them), so nothing
  // writes into a destroyed object.
  int KillTarget(const void* target, bool complete = false);
  int KillById(const TweenId& id, bool complete = false);
  int KillAll(bool complete = false);
  // Kills, without completing, every tween whose id is not in `ids` and whose
  // target is not in `targets`. A tween without an id is never spared by id.
  int KillAllExcept(std::span<const TweenId> ids, std::span<const void* const> targets = {});

  // Running (alive) tweens that are not nested in a sequence.
  int ActiveCount() const;
  bool IsTweening(const TweenId& id) const;
  bool IsTweening(const void* target) const;

  // Ease of value tweens that set none (OutQuad unless changed).
  void SetDefaultEase(Ease ease) { defaultEase_ = ease; }
  Ease DefaultEase() const { return defaultEase_; }

 private:
  Tween Adopt(detail::NodeRef node);
  // Gives a new tween its rank and a place in the lists (pending while a
  // pass runs).
  void Enlist(const detail::NodeRef& node);
  template <class Fn>
  int KillWhere(Fn&& match, bool complete);
  // A new delayed call of `seconds` running `fn`, built in a spare one's
  // memory when there is one; not yet enlisted.
  detail::NodeRef MakeCall(float seconds, std::function<void()> fn);

  // Moves pending tweens in, drops dead ones and those a sequence took, and
  // puts tweens whose update kind changed into the other list; runs after a
  // pass when something of that happened.
  void Sweep();
  // Puts the tweens whose update kind changed into their kind's list.
  void Regroup();
  // A tween of `kind` made at rank `order` died or joined a sequence. Its
  // kind's list holds no such tween made before the lowest such rank, so
  // that list's sweep starts there, and a list without one is not swept.
  void Changed(UpdateKind kind, uint64_t order) {
    changed_ = true;
    const size_t k = kind == UpdateKind::Fixed ? 1 : 0;
    uint64_t& from = sweepFrom_[k];
    if (order < from) from = order;
    ++leaving_[k];
  }
  // `n` changed its update kind from `from`. The newest tween (made after
  // every other: a tween set up right after it was made) is at the end of
  // its list, or waits among the pending ones, which a sweep hands out by
  // their kind: it goes to the end of its new kind's list at once (where
  // the regroup would put it), or stays pending. Any other makes both lists
  // be regrouped and swept from the start, reading every tween.
  void KindChanged(detail::Node* n, UpdateKind from);
  void KindChanged() {
    changed_ = true;
    kindChanged_ = true;
    leavingKnown_ = false;
    sweepFrom_[0] = sweepFrom_[1] = 0;
  }

  // One list per update kind, each in the order the tweens were made, so a
  // pass looks only at its own kind and a steady frame touches no list. A
  // listed tween holds itself (Node::listed), so the lists are plain
  // pointers that a sweep moves down without touching any count.
  std::vector<detail::Node*> active_[2];
  std::vector<detail::Node*> pending_;
  // Reused by Sweep, so a sweep allocates nothing once warm.
  std::vector<detail::NodeRef> dead_;
  std::vector<detail::Node*> moved_;
  // Delayed calls that died, were swept and were held by nothing else: a new
  // delayed call is built in one of these before anything is allocated (a
  // unit's shot timer, armed again from its own call, dies at every shot).
  std::vector<detail::NodeRef> spareCalls_;
  uint64_t nextOrder_ = 0;
  // A tween died, joined a sequence or changed its update kind since the
  // last sweep.
  bool changed_ = false;
  bool kindChanged_ = false;
  uint64_t sweepFrom_[2] = {UINT64_MAX, UINT64_MAX};
  // How many tweens of each kind died or joined a sequence since the last
  // sweep: each leaves its list (or the pending ones) once, so a sweep that
  // has taken that many out of a list moves the rest down without reading
  // them. Unknown once a tween changed its kind.
  size_t leaving_[2] = {0, 0};
  bool leavingKnown_ = true;
  // How many live tweens of this runner, nested ones too, have a target in
  // each bucket: a kill by a target whose bucket is empty would find
  // nothing, so it does not walk the tweens (a destroyed object without
  // tweens, the common case).
  static size_t TargetBucket(const void* t) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(t) * 0x9E3779B97F4A7C15ull) >> 56);
  }
  void TargetTaken(const void* t) {
    if (t) ++targetCount_[TargetBucket(t)];
  }
  void TargetLeft(const void* t) {
    if (t) --targetCount_[TargetBucket(t)];
  }
  uint32_t targetCount_[256] = {};
  // Above 0 while user code runs on the stack (an Update, a kill pass, a
  // control call); a nested Update is then ignored.
  int depth_ = 0;
  bool updating_ = false;
  Ease defaultEase_ = Ease::OutQuad;
  uint32_t serial_ = 0;
  friend class Sequence;
  friend class BusyScope;
  friend class TweenRef;
  friend class detail::Node;
  friend class detail::SequenceNode;
};

#define MTD_TWEEN_EXTERN(T)                                                              \
  extern template Tween TweenRunner::To<T>(Getter<T>, Setter<T>, T, float);   \
  extern template Tween TweenRunner::To<T>(Access<T>, T, float);              \
  extern template Tween TweenRunner::From<T>(Getter<T>, Setter<T>, T, float); \
  extern template Tween TweenRunner::Value<T>(T, T, float, Setter<T>);
MTD_TWEEN_EXTERN(float)
MTD_TWEEN_EXTERN(int)
MTD_TWEEN_EXTERN(Vector2)
MTD_TWEEN_EXTERN(Vector3)
MTD_TWEEN_EXTERN(Quaternion)
MTD_TWEEN_EXTERN(Color)
#undef MTD_TWEEN_EXTERN

}  // namespace platform::tween
