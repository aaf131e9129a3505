// Tween handles: value tweens, delayed calls and sequences, with their
// settings, controls, queries and callbacks.
//
// A handle is a small value holding a shared reference to the tween's state.
// It stays safe after the tween dies: IsActive() turns false and every control
// does nothing. Tweens are made by a TweenRunner (runner.h), which owns and
// advances them; all of this is main-thread only.
//
// Times are seconds. A tween's timeline runs from 0 to Duration(true); its
// delay comes before that and is not part of Elapsed(). Every time given is
// finite: a non-finite duration makes a zero-length tween, and a non-finite
// delay, time scale, interval or sequence position is ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "platform/tween/ease.h"

namespace platform::tween {

// Which of the Runtime's passes advances a tween: the per-frame pass or the
// fixed-rate step.
enum class UpdateKind : uint8_t { Frame, Fixed };

// How a looping tween starts its next cycle: from the start again, back and
// forth, or from where the previous cycle ended (values shift by end - start).
enum class LoopType : uint8_t { Restart, Yoyo, Incremental };

// An identifier given to tweens so they can be found, killed or spared as a
// group. Holds nothing, an integer or a text; equal only to an identifier of
// the same kind and value (the integer 1 and the text "1" differ).
class TweenId {
 public:
  TweenId() = default;
  TweenId(int v) : value_(static_cast<int64_t>(v)) {}
  TweenId(int64_t v) : value_(v) {}
  TweenId(const char* v) : value_(std::string(v)) {}
  TweenId(std::string v) : value_(std::move(v)) {}

  bool empty() const { return std::holds_alternative<std::monostate>(value_); }
  bool operator==(const TweenId&) const = default;
  std::string ToString() const;

 private:
  std::variant<std::monostate, int64_t, std::string> value_;
};

namespace detail {
class Node;
class SequenceNode;

// The count of a tween's holders: its handles, its runner's list while it
// is listed, and its sequence. Tweens are main-thread only, so the count is
// a plain one; it comes first in a tween's state, where a handle's copy
// reaches it without the state's layout.
struct Counted {
  uint32_t refs = 0;
};
// Destroys the tween whose last holder went.
void Drop(Counted* state) noexcept;

// A hold on a tween's state, as a shared pointer would be but without its
// atomic count.
class NodeRef {
 public:
  NodeRef() = default;
  NodeRef(std::nullptr_t) {}
  // The first hold on a new tween (node.h).
  explicit NodeRef(Node* node) noexcept;
  NodeRef(const NodeRef& o) noexcept : p_(o.p_) {
    if (p_) ++p_->refs;
  }
  NodeRef(NodeRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  NodeRef& operator=(const NodeRef& o) noexcept {
    NodeRef(o).swap(*this);
    return *this;
  }
  NodeRef& operator=(NodeRef&& o) noexcept {
    NodeRef(std::move(o)).swap(*this);
    return *this;
  }
  ~NodeRef() {
    if (p_ && --p_->refs == 0) Drop(p_);
  }
  void swap(NodeRef& o) noexcept {
    Counted* t = p_;
    p_ = o.p_;
    o.p_ = t;
  }
  // The old hold goes after this one is empty, as a shared pointer's would.
  void reset() noexcept { NodeRef().swap(*this); }
  explicit operator bool() const { return p_ != nullptr; }
  uint32_t use_count() const { return p_ ? p_->refs : 0; }
  // node.h: they need the state's type.
  Node* get() const noexcept;
  Node* operator->() const noexcept { return get(); }
  Node& operator*() const noexcept { return *get(); }
  bool operator==(const NodeRef& o) const { return p_ == o.p_; }
  bool operator==(std::nullptr_t) const { return p_ == nullptr; }

 private:
  Counted* p_ = nullptr;
};
}  // namespace detail
class TweenRunner;
class Sequence;

// The untyped part of every handle: controls, queries and listeners.
// An empty handle (default-constructed) behaves like a dead tween.
//
// Controls act on tweens that run on their own. A tween placed inside a
// sequence is driven by that sequence: its controls do nothing (queries still
// answer) and it is played, paused or killed through the sequence.
class TweenRef {
 public:
  TweenRef() = default;

  // Resumes playing in the current direction. OnPlay runs when it was paused.
  void Play();
  // Stops advancing; OnPause runs when it was playing.
  void Pause();
  // Plays towards the start / towards the end.
  void PlayBackwards();
  void PlayForward();
  // Jumps to `seconds` on the timeline (loops included, clamped to it), then
  // plays or pauses. A pending delay is skipped. Callbacks passed on the way
  // are not run (OnStart, OnStepComplete, OnUpdate, sequence callbacks and
  // children's callbacks); reaching the end completes the tween (OnComplete).
  void Goto(float seconds, bool andPlay = false);
  // Rewinds to the start (values back to their start), runs the delay again
  // and plays forward.
  void Restart();
  // Jumps to the end, running the callbacks passed on the way, and runs
  // OnComplete. An infinitely looping tween ends at the end of its current
  // cycle. With auto-kill on (the default) the tween then dies.
  void Complete();
  // Kills the tween: Kill(false) never runs OnComplete; Kill(true) first
  // completes it as Complete() does. OnKill runs in both cases. Safe from any
  // callback, including the tween's own.
  void Kill(bool complete = false);

  // Called exactly once: with true when the tween completes, with false when
  // it dies without completing. Called at once when that already happened
  // (or the handle is empty).
  void AddCompletionListener(std::function<void(bool completed)> listener);

  // Alive: not killed (a completed tween with auto-kill on is killed).
  bool IsActive() const;
  // Alive, not paused and not complete.
  bool IsPlaying() const;
  bool IsComplete() const;
  bool IsBackwards() const;
  // Time on the timeline: across all loops, or inside the current cycle.
  float Elapsed(bool includeLoops = true) const;
  // Elapsed(false) and IsPlaying() from one look at the tween, for a caller
  // that asks both every frame.
  struct CycleState {
    float elapsed = 0;
    bool playing = false;
  };
  CycleState CycleNow() const;
  // One cycle, or all loops (infinite loops give +infinity). A sequence's
  // duration is computed from its children.
  float Duration(bool includeLoops = true) const;
  // Elapsed / Duration in [0, 1]; 0 for an infinite timeline with loops
  // included, 1 for a zero-length one that completed.
  float ElapsedPercentage(bool includeLoops = true) const;
  int CompletedLoops() const;
  int Loops() const;
  float Delay() const;
  const TweenId& Id() const;
  const void* Target() const;
  // True when this handle refers to a tween (alive or not).
  bool valid() const { return node_ != nullptr; }
  bool operator==(const TweenRef& o) const { return node_ == o.node_; }

 protected:
  explicit TweenRef(detail::NodeRef node) : node_(std::move(node)) {}

  void SetEaseImpl(Ease ease, float param, float period);
  void SetEaseCurveImpl(EaseCurve curve);
  void SetLoopsImpl(int loops, LoopType type);
  void SetDelayImpl(float seconds);
  void SetIdImpl(const TweenId& id);
  void SetTargetImpl(const void* target);
  void SetUpdateImpl(UpdateKind kind);
  void SetUnscaledImpl(bool unscaled);
  void SetTimeScaleImpl(float scale);
  void SetAutoKillImpl(bool autoKill);
  enum class Event { Start, Play, Pause, Update, StepComplete, Complete, Kill };
  void SetCallbackImpl(Event event, std::function<void()> fn);

  detail::NodeRef node_;
  friend class TweenRunner;
  friend class Sequence;
  friend class detail::SequenceNode;
};

// Settings, chainable. Set them before the tween first advances (right after
// making it); ease, time scale and callbacks may change at any time.
template <class Self>
class TweenControl : public TweenRef {
 public:
  TweenControl() = default;
  TweenControl(const TweenRef& other) : TweenRef(other) {}

  // `param` and `period` as for EvaluateEase. Value tweens start with the
  // runner's default ease, sequences with Linear.
  Self& SetEase(Ease ease, float param = kEaseDefaultParam, float period = 0.0f) {
    SetEaseImpl(ease, param, period);
    return self();
  }
  Self& SetEase(EaseCurve curve) { SetEaseCurveImpl(std::move(curve)); return self(); }
  // Number of cycles (1 by default); -1 loops for ever. Inside a sequence an
  // infinite child counts as one cycle.
  Self& SetLoops(int loops, LoopType type = LoopType::Restart) { SetLoopsImpl(loops, type); return self(); }
  // Seconds before the first start. In a sequence the delay is part of the
  // child's place on the timeline.
  Self& SetDelay(float seconds) { SetDelayImpl(seconds); return self(); }
  Self& SetId(const TweenId& id) { SetIdImpl(id); return self(); }
  // Identity of the object the tween animates (the engine passes the object
  // or transform pointer); used by KillTarget and the kill-all exceptions.
  Self& SetTarget(const void* target) { SetTargetImpl(target); return self(); }
  Self& SetUpdate(UpdateKind kind) { SetUpdateImpl(kind); return self(); }
  // Advance on unscaled time (ignores the Runtime's time scale).
  Self& SetUnscaled(bool unscaled = true) { SetUnscaledImpl(unscaled); return self(); }
  // This tween's own speed factor (1 by default, 0 holds it in place).
  Self& SetTimeScale(float scale) { SetTimeScaleImpl(scale); return self(); }
  // Kill on completion (default on). Off keeps a completed tween alive so it
  // can be restarted or played backwards; kill it when done.
  Self& SetAutoKill(bool autoKill) { SetAutoKillImpl(autoKill); return self(); }

  // OnStart: the first time it starts playing after its delay.
  Self& OnStart(std::function<void()> fn) { SetCallbackImpl(Event::Start, std::move(fn)); return self(); }
  Self& OnPlay(std::function<void()> fn) { SetCallbackImpl(Event::Play, std::move(fn)); return self(); }
  Self& OnPause(std::function<void()> fn) { SetCallbackImpl(Event::Pause, std::move(fn)); return self(); }
  // After every advance that applied values.
  Self& OnUpdate(std::function<void()> fn) { SetCallbackImpl(Event::Update, std::move(fn)); return self(); }
  // At the end of every cycle, the last one included.
  Self& OnStepComplete(std::function<void()> fn) { SetCallbackImpl(Event::StepComplete, std::move(fn)); return self(); }
  Self& OnComplete(std::function<void()> fn) { SetCallbackImpl(Event::Complete, std::move(fn)); return self(); }
  Self& OnKill(std::function<void()> fn) { SetCallbackImpl(Event::Kill, std::move(fn)); return self(); }

 private:
  Self& self() { return static_cast<Self&>(*this); }

 protected:
  explicit TweenControl(detail::NodeRef node) : TweenRef(std::move(node)) {}
};

// A single tween (value tween, shake, punch, jump, path, rotation or delayed
// call), or any tween seen through its common interface.
class Tween : public TweenControl<Tween> {
 public:
  Tween() = default;
  // Any handle, a sequence included, can be held as a Tween.
  Tween(const TweenRef& other) : TweenControl<Tween>(other) {}

  // The end value is an offset from the start value (To), or the from value
  // an offset from the current value (From). Value tweens only.
  Tween& SetRelative(bool relative = true);

 private:
  explicit Tween(detail::NodeRef node) : TweenControl<Tween>(std::move(node)) {}
  friend class TweenRunner;
};

// Makes the item a sequence placed with InsertLater at `place`: its place
// among the sequence's items in time order (items at the same time in the
// order they were placed), counting every item.
using ItemMaker = std::function<TweenRef(int place)>;

// A timeline of tweens, intervals and callbacks. Children are placed when
// added and must be fresh tweens of the same runner that have not advanced
// yet and belong to no other sequence; anything else is ignored. Add children
// before the sequence first advances. Nesting sequences is allowed.
class Sequence : public TweenControl<Sequence> {
 public:
  Sequence() = default;

  // Places `t` at the current end.
  Sequence& Append(const TweenRef& t);
  // Places `t` at the start time of the previously added item (a tween or a
  // callback; intervals are not items); at 0 when nothing was added yet.
  Sequence& Join(const TweenRef& t);
  // Places `t` at `atSeconds`.
  Sequence& Insert(float atSeconds, const TweenRef& t);
  // Lengthens the sequence by `seconds` of nothing.
  Sequence& AppendInterval(float seconds);
  // Makes room for `count` items (tweens and callbacks), so adding that many
  // allocates once; changes nothing else. Like adding, it does nothing once
  // the sequence has started.
  Sequence& Reserve(int count);
  // Runs `fn` when the playhead reaches the current end / `atSeconds` moving
  // forward.
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float atSeconds, std::function<void()> fn);
  // Places an item at `atSeconds` that the maker (SetItemMaker) makes only
  // when the sequence first needs it: when its playhead first reaches the
  // place, moving forward or by a jump, when it moves back into a cycle
  // that ran to its end, or when KillTarget(target) reaches it. The
  // sequence plays as if the item had been added here. The maker must
  // return a fresh tween of this runner, not a sequence (a delayed call of
  // 0 s stands for a callback), with `target` as its target, exactly
  // `length` seconds long with its delay and loops, and no callbacks or
  // listeners: an item never made has nothing to run when the sequence
  // dies. Anything else leaves the place empty (a tween of this runner so
  // given is killed). Until it is made its target counts for KillTarget.
  // Place every item before the sequence first advances or a KillTarget
  // runs, so the places the maker is given are those of the whole
  // timeline. Like adding, it does nothing once the sequence has started.
  Sequence& InsertLater(float atSeconds, float length, const void* target);
  // The maker of the items placed with InsertLater, called from the
  // sequence's advance or control calls. Set it with the first of them.
  Sequence& SetItemMaker(ItemMaker make);

 private:
  explicit Sequence(detail::NodeRef node) : TweenControl<Sequence>(std::move(node)) {}
  void Place(double at, const TweenRef& t, bool updatesJoinPoint);
  friend class TweenRunner;
};

}  // namespace platform::tween
