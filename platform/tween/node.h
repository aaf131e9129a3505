// Internal state of a tween, a delayed call or a sequence. Not part of the
// public interface: include tween.h and runner.h instead.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/tween/ease.h"
#include "platform/tween/store.h"
#include "platform/tween/tween.h"

namespace platform::tween {
class TweenRunner;
}

namespace platform::tween::detail {

// Kept apart so a tween without callbacks stays small, and holding only
// the callbacks that were set: most tweens with any have one (a walk's
// OnComplete), so each set one is an entry of its own, listed from the
// last one set, with a bit per kind telling at once whether it has one.
// An entry stays where it is until the block goes (Release, the tween's
// end), so a callback may set any callback, its own too, while it runs.
struct Callbacks : FromStore {
  enum Kind : uint8_t { Start, Play, Pause, Update, StepComplete, Complete, Kill };
  struct Entry : FromStore {
    Entry* next;
    std::function<void()> fn;
    Kind kind;
  };
  Callbacks() = default;
  Callbacks(const Callbacks&) = delete;
  Callbacks& operator=(const Callbacks&) = delete;
  ~Callbacks() {
    while (head) {
      Entry* e = head;
      head = e->next;
      delete e;
    }
  }
  // The function set for `k`, or null when none was.
  std::function<void()>* Find(Kind k) {
    if (!((set >> k) & 1u)) return nullptr;
    for (Entry* e = head; e; e = e->next) {
      if (e->kind == k) return &e->fn;
    }
    return nullptr;
  }
  const std::function<void()>* Find(Kind k) const { return const_cast<Callbacks*>(this)->Find(k); }
  // A callback of `k` is set and not empty.
  bool Has(Kind k) const {
    const auto* f = Find(k);
    return f && *f;
  }
  // Runs the callback of `k`, if any.
  void Run(Kind k) {
    if (auto* f = Find(k); f && *f) (*f)();
  }
  // The place of `k`'s function, made when there is none yet.
  std::function<void()>& Slot(Kind k) {
    if (auto* f = Find(k)) return *f;
    head = new Entry{{}, head, nullptr, k};
    set = static_cast<uint8_t>(set | (1u << k));
    return head->fn;
  }

  Entry* head = nullptr;
  uint8_t set = 0;
  std::vector<std::function<void(bool)>> listeners;
};

// What few tweens set, kept apart as well: an identifier, a curve, an
// ease's parameters other than the defaults, and the time a delay has run.
struct Rare : FromStore {
  TweenId id;
  std::shared_ptr<const EaseCurve> curve;
  float easeParam = kEaseDefaultParam;
  float easePeriod = 0;
  // Time spent in the delay before the first start (a tween with a delay,
  // which only one of our tweens sets).
  double delayElapsed = 0;
};

// Which pass steps a tween, in its step word: none for a sequence's child
// (its sequence drives it), else one lane per update kind.
enum class Lane : uint8_t { Nested, Frame, Fixed };
// A tween's route in its step word: its lane, with kBareRoute added while
// it draws nothing and has no callbacks (a plain delayed call), so a pass
// tells such a call's step from a drawing one by the word alone, and
// kUnscaledRoute while it runs on the unscaled clock, so a steady step on
// the scaled one (the common case) knows its clock without a load.
constexpr uint8_t kLaneBits = 3;
constexpr uint8_t kBareRoute = 4;
constexpr uint8_t kUnscaledRoute = 8;
constexpr uint8_t RouteOf(Lane lane, bool bare) {
  return static_cast<uint8_t>(static_cast<uint8_t>(lane) | (bare ? kBareRoute : 0));
}

// The states a runner's pass tests, in one word: a started tween of the
// pass's own kind playing forward (the common case) is told apart with one
// comparison.
struct StepFlags {
  bool alive = true;
  bool playing = true;
  bool delayDone = false;
  bool captured = false;
  uint8_t route = RouteOf(Lane::Frame, false);
  bool startFired = false;
  bool backwards = false;
  bool complete = false;
};
static_assert(sizeof(StepFlags) == sizeof(uint64_t));

class Node : public Counted, public StepFlags {
 public:
  // Kept where the step word's line has room: a sequence's child is drawn
  // from its delay and the fields below.
  float delay = 0;
  // A tween's state lives in the store (store.h): the same few kinds are
  // made and freed all match long.
  static void* operator new(std::size_t bytes) { return StoreTake(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept { StoreGive(block, bytes); }
  [[gnu::always_inline]] Node() = default;
  [[gnu::always_inline]] virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Reads start values; called once, when the tween first starts.
  virtual void Capture() {}
  // Writes the value for eased progress `e` of the current cycle; `dir` is
  // the direction the progress moves in (+1 / -1).
  virtual void Render(float e, int dir, bool fire) {}
  // Shows the start silently (Restart, Goto 0, a sequence's next cycle).
  virtual void RewindBody() { Render(EaseAt(0), -1, false); }
  // Work at the end of each cycle before OnStepComplete (delayed calls).
  virtual void CycleEnd() {}
  virtual bool HasCycleWork() const { return cb && cb->Has(Callbacks::StepComplete); }
  // Sequence hooks when the playhead wraps into the next / previous cycle.
  virtual void EnterNextCycle() {}
  virtual void EnterPreviousCycle() {}
  virtual void SetRelative(bool relative) {}
  // Drops user functions once the tween is dead, so captures are freed.
  virtual void Release() {
    cb.reset();
    SetBare(drawsNothing);
  }
  virtual void KillChildren() {}
  // Drops the tween without running anything (the runner is going away).
  void Abandon();
  virtual void AbandonChildren() {}
  virtual void BumpChildren() {}
  // Told from a field, not a virtual call: a kill pass asks every tween.
  bool IsSequence() const { return kind == Kind::Sequence; }
  bool IsCall() const { return kind == Kind::Call; }

  // Moves to `target` on the timeline in direction `dir` (+1 / -1), or to
  // the end of the current cycle / of the last loop with `toEnd`. Returns
  // false when a callback killed or moved this tween meanwhile.
  bool MoveTo(double target, int dir, bool fire, bool toEnd = false) {
    if (dir > 0 && !toEnd && InsideOnlyCycle(target)) return DrawInside(target, fire);
    return MoveAcross(target, dir, fire, toEnd);
  }
  // Top-level advance by an already scaled delta.
  void Advance(double dt);
  // Advance's own result for a tween whose step word is a SteadyWord (on
  // its own, alive, playing, past its delay, captured, OnPlay and OnStart
  // run, forward and not complete) and whose forward step by dt >= 0 ends
  // inside its only cycle: the playhead moves there, the value is drawn and
  // OnUpdate runs. False, changing nothing, when the full Advance is needed.
  [[gnu::always_inline]] bool SteadyInsideCycle(double dt) {
    // In the only cycle the playhead's position is cyclePos itself, and
    // dt >= 0 keeps the target at or past it.
    const double target = cyclePos + dt;
    if (!InsideOnlyCycleFromStart(target)) return false;
    DrawInside(target, true);
    return true;
  }
  // SteadyInsideCycle for a plain delayed call (its word a SteadyWord with
  // the bare route): a step inside its only cycle only moves its playhead,
  // and one that reaches the end of that cycle runs its call and finishes
  // here, as MoveTo would (its render and OnUpdate are empty).
  [[gnu::always_inline]] bool SteadyBareStep(double dt) {
    const double target = cyclePos + dt;
    if (InsideOnlyCycleFromStart(target)) {
      cyclePos = target;
      return true;
    }
    if (!(onlyCycleEnd > 0 && target >= duration)) return false;
    EndSteadyCall();
    return true;
  }
  // Advance for a plain delayed call (no callbacks) whose step word is a
  // FreshWord: its first step, past its delay. Capturing a call reads
  // nothing and it has no OnPlay or OnStart to run, so what Advance does
  // before it moves the playhead comes to setting their flags; the step
  // then is the steady one.
  [[gnu::noinline]] void FirstPlainStep(double dt) {
    captured = true;
    onlyCycleEnd = OnlyCycleEnd();
    playFired = true;
    startFired = true;
    if (!SteadyBareStep(dt)) Advance(dt);
  }
  // Driven by a parent sequence: `local` is the time since the child's place
  // (its delay included).
  bool DriveLocal(double local, int dir, bool fire) {
    // A started child moving forward inside its only cycle: what the full
    // drive comes to (OnStart has run, or runs no more with `fire` off).
    if (dir > 0 && alive && captured && (startFired || !fire)) {
      const double t = local - delay;
      if (t >= 0 && InsideOnlyCycle(t)) return DrawInside(t, fire);
    }
    return DriveAcross(local, dir, fire);
  }
  // DriveLocal(local, +1, fire), for a sequence's forward render: a started
  // child inside its only cycle (alive, captured, OnStart run, not complete;
  // the step word tells these apart at once) is drawn at once, any other
  // takes the full drive.
  [[gnu::always_inline]] bool DriveForward(double local, bool fire) {
    if ((StepWord() & kChildMask) == kChildStarted) {
      const double t = local - delay;
      if (InsideOnlyCycleFromStart(t)) return DrawInside(t, fire);
    }
    return DriveAcross(local, +1, fire);
  }
  void CompleteNow();
  void KillNow();
  void GotoNow(double t, bool andPlay);
  void RestartNow();
  void SetPlaying(bool playing);
  void Bump();
  void RewindSilently();
  void Notify(bool completed);
  void EnsureCaptured();

  double Position() const { return cycle * duration + cyclePos; }
  uint64_t StepWord() const { return std::bit_cast<uint64_t>(static_cast<const StepFlags&>(*this)); }
  static constexpr Lane LaneOf(UpdateKind kind) { return kind == UpdateKind::Fixed ? Lane::Fixed : Lane::Frame; }
  Lane LaneNow() const { return static_cast<Lane>(route & kLaneBits); }
  // The lane follows the parent and the update kind.
  void SetLane() {
    route = static_cast<uint8_t>(RouteOf(parent ? Lane::Nested : LaneOf(updateKind), Bare()) |
                                 (route & kUnscaledRoute));
  }
  // Render does nothing (a delayed call) and there are no callbacks: a step
  // inside the current cycle only moves the playhead.
  bool Bare() const { return (route & kBareRoute) != 0; }
  void SetBare(bool bare) { route = static_cast<uint8_t>((route & ~kBareRoute) | (bare ? kBareRoute : 0)); }
  void SetUnscaled(bool u) {
    unscaled = u;
    route = static_cast<uint8_t>((route & ~kUnscaledRoute) | (u ? kUnscaledRoute : 0));
  }
  // A tween on its own in `kind`'s pass on the scaled clock, alive,
  // playing, past its delay, captured, OnStart run (so OnPlay too: on its
  // own, a tween runs OnPlay before OnStart), forward and not complete.
  static constexpr uint64_t SteadyWord(UpdateKind kind, bool bare) {
    return std::bit_cast<uint64_t>(StepFlags{true, true, true, true, RouteOf(LaneOf(kind), bare), true, false, false});
  }
  // A tween on its own in `kind`'s pass on the scaled clock, alive, playing
  // and past its delay that has not yet taken a step: not captured, OnStart
  // not run, forward.
  static constexpr uint64_t FreshWord(UpdateKind kind, bool bare) {
    return std::bit_cast<uint64_t>(StepFlags{true, true, true, false, RouteOf(LaneOf(kind), bare), false, false, false});
  }
  // What onlyCycleEnd is set to at capture.
  double OnlyCycleEnd() const { return static_cast<unsigned>(loops) <= 1u && FiniteDuration() ? duration : 0.0; }
  // A sequence's child drawn by DriveForward: alive, captured and OnStart
  // run, not complete, whatever the rest.
  static constexpr uint64_t kChildMask =
      std::bit_cast<uint64_t>(StepFlags{true, false, false, true, 0, true, false, true});
  static constexpr uint64_t kChildStarted =
      std::bit_cast<uint64_t>(StepFlags{true, false, false, true, 0, true, false, false});
  // Alive and playing, whatever the rest.
  static constexpr uint64_t kRunMask =
      std::bit_cast<uint64_t>(StepFlags{true, true, false, false, 0, false, false, false});
  // The route's unscaled bit, in the step word.
  static constexpr uint64_t kUnscaledWordBit =
      std::bit_cast<uint64_t>(StepFlags{false, false, false, false, kUnscaledRoute, false, false, false});
  // A forward move from the only cycle's start to `target` stays inside
  // that cycle (see onlyCycleEnd).
  bool InsideOnlyCycleFromStart(double target) const {
    return std::bit_cast<uint64_t>(target) < std::bit_cast<uint64_t>(onlyCycleEnd);
  }
  double TotalDuration() const;
  double PlacedLength() const;
  bool Still(uint32_t g) const { return alive && gen == g; }
  bool FiniteDuration() const { return duration <= std::numeric_limits<double>::max(); }
  float EaseAt(double t) const {
    if (linearEase) return static_cast<float>(t);
    return EaseShaped(t);
  }
  // After the ease or the curve changed.
  void EaseChanged() { linearEase = !(rare && rare->curve) && ease == Ease::Linear; }
  Rare& Rares() {
    if (!rare) rare = std::make_unique<Rare>();
    return *rare;
  }
  // A forward move to `target` stays inside the tween's only cycle: MoveTo
  // then only moves the playhead, draws and runs OnUpdate.
  bool InsideOnlyCycle(double target) const {
    // A target in [0, duration) makes the duration positive.
    return !complete && cycle == 0 && loops >= 0 && loops <= 1 && FiniteDuration() && target >= 0 &&
           target < duration;
  }

  // What every pass reads comes first, so a step touches as few cache
  // lines of the tween as it can: a waiting delayed call's step reads the
  // step word and the five fields after it.
  double cyclePos = 0;
  // Where the only cycle of a tween that has one ends: the duration of a
  // captured tween of one cycle and a finite duration, else 0 (set at
  // capture, after which neither changes; a tween of one cycle never leaves
  // cycle 0). Any double but -0 lies in [0, onlyCycleEnd) exactly when its
  // bits, read as an unsigned number, are below this one's (a -0 takes the
  // full step, which comes to the same).
  double onlyCycleEnd = 0;
  // At least +0 (never -0). Set from a float, so the float holds it
  // exactly; a step widens it to double, as it did the float it came from.
  float timeScale = 1;
  bool unscaled = false;
  // No curve and a linear ease: the progress is the eased value
  // (EaseChanged keeps it).
  bool linearEase = false;
  bool playFired = false;
  Ease ease = Ease::OutQuad;
  // A draw reads these too (the child of a sequence its delay): kept with
  // the fields above, a sequence's child is drawn from the tween's first
  // cache lines without the later ones.
  uint32_t gen = 0;
  int loops = 1;
  double duration = 0;
  std::unique_ptr<Callbacks> cb;
  std::unique_ptr<Rare> rare;
  Node* parent = nullptr;
  int cycle = 0;
  UpdateKind updateKind = UpdateKind::Frame;
  LoopType loopType = LoopType::Restart;
  enum class Kind : uint8_t { Tween, Sequence, Call };
  Kind kind = Kind::Tween;
  // The flags no step tests share one byte, so the state after the
  // parent, the cycle and the three kinds is a multiple of 16 bytes.
  // Render does nothing (a delayed call).
  bool drawsNothing : 1 = false;
  bool autoKill : 1 = true;
  bool notified : 1 = false;
  // Set while Complete() runs, so a callback asking for it again is a no-op.
  bool completing : 1 = false;
  // The runner holds the tween while one of its lists has it (a plain
  // pointer there): from Enlist until the sweep that takes it out. The hold
  // is one count in `refs`, with this flag set, rather than a NodeRef to
  // the tween itself.
  bool listed : 1 = false;
  TweenRunner* runner = nullptr;
  // Rank in the order the runner took its tweens in.
  uint64_t order = 0;
  const void* target = nullptr;

  // Takes the runner's hold (Enlist).
  void List() {
    ++refs;
    listed = true;
  }
  // Hands the runner's hold over to the caller, who drops it when the
  // returned NodeRef goes.
  NodeRef Unlist();

 private:
  bool Fire(Callbacks::Kind which, uint32_t g);
  bool RenderCycle(int dir, bool fire, uint32_t g);
  // MoveTo inside the only cycle (see InsideOnlyCycle): the cycle is the
  // first and not a yoyo's return, so the progress is target / duration.
  // Its answer is Still(g) at the end, which a caller that drops it (a
  // steady step, a sequence's draw) never reads: the common tween, without
  // callbacks, then costs no test after its render.
  [[gnu::always_inline]] bool DrawInside(double target, bool fire) {
    const uint32_t g = gen;
    cyclePos = target;
    Render(EaseAt(target / duration), +1, fire);
    if (fire && cb) {
      if (!Still(g)) return false;
      cb->Run(Callbacks::Update);
    }
    return Still(g);
  }
  float EaseShaped(double t) const;
  // DriveLocal's every other case.
  bool DriveAcross(double local, int dir, bool fire);
  // MoveTo's every other case, kept out of line so the common one stays small.
  [[gnu::noinline]] bool MoveAcross(double target, int dir, bool fire, bool toEnd);
  bool FinishCycle(bool fire, uint32_t g);
  // The end of SteadyInsideCycle's finishing call, kept out of line.
  [[gnu::noinline]] void EndSteadyCall();
  bool Finish(bool fire, uint32_t g);
};

// A timeline of children placed at fixed times.
class SequenceNode final : public Node {
 public:
  struct Child {
    double at;
    // at + the child's placed length: where its span ends.
    double end;
    // Empty while an item placed to be made later (Sequence::InsertLater)
    // is not made yet: only such an item is ever empty.
    NodeRef node;
    // Such an item's target while it is not made, which counts for the
    // runner's KillTarget until it is made or dies with the sequence.
    const void* target = nullptr;
  };
  // The maker of the items placed to be made later.
  struct Later : FromStore {
    ItemMaker make;
  };

  SequenceNode() { kind = Kind::Sequence; }
  void Capture() override {}
  void Render(float e, int dir, bool fire) override;
  void RewindBody() override;
  bool HasCycleWork() const override { return true; }
  void EnterNextCycle() override;
  void EnterPreviousCycle() override;
  void Release() override;
  void KillChildren() override;
  void AbandonChildren() override;
  void BumpChildren() override;

  void Add(double at, NodeRef child);
  // Places an item of `length` with `target` at `at`, to be made later.
  void AddLater(double at, double length, const void* target);
  // Child `i`, made first when it is an item placed to be made later and
  // not made yet. May run the maker (user code).
  Node* Reach(size_t i) {
    Child& c = children[i];
    if (c.node) return c.node.get();
    return MakeLater(i);
  }
  [[gnu::noinline]] Node* MakeLater(size_t i);
  // Makes every item not made yet.
  void ReachAll() {
    for (size_t i = 0; i < children.size(); ++i) Reach(i);
  }
  int KillNestedTarget(const void* target);

  // Render's every case but a forward one inside the span, kept out of line
  // so that one stays small.
  [[gnu::noinline]] void RenderSpan(double local, double from, int dir, bool fire);
  // Works out the span from child `i` for a forward render at `local`;
  // true when `local` lies inside it.
  [[gnu::noinline]] bool FindSpan(size_t i, double local);
  // Draws the span's children, more than one, forward at `local`.
  [[gnu::noinline]] void RenderBand(double local, bool fire);

  // Fixed once the sequence has captured (adding and reserving stop then),
  // so a render may hold on to its storage while callbacks run.
  std::vector<Child, StoreAllocator<Child>> children;
  double lastAt = 0;
  // Playhead of the last render in this cycle; -1 before the first one.
  double prevLocal = -1;
  // The children before this one all end by prevLocal (forward renders only).
  size_t passed = 0;
  // With `passed` at spanOf, the spanCount children from there (none, one
  // or more: all that have started by then, none of them ended) are all a
  // forward render to a playhead in [spanStart, spanEnd) draws: spanStart is
  // the last one's place (-1 with none), spanEnd where the first of them
  // ends or the next child starts (infinity past the last child). A pure
  // function of spanOf and the places, which stay fixed once the sequence
  // has captured, so it holds in every cycle. Worked out again when a
  // forward render finds `passed` elsewhere or its playhead outside, unless
  // one of the span's children has ended there (spanGrows is false: no span
  // from spanOf holds again until `passed` moves).
  size_t spanOf = SIZE_MAX;
  size_t spanCount = 0;
  double spanStart = 0;
  // The span's first child (its only one, the common case).
  Node* spanNode = nullptr;
  double spanEnd = 0;
  bool spanGrows = false;
  // Set with the first item placed to be made later.
  std::unique_ptr<Later> later;
};

// Delayed call, or a callback placed in a sequence.
class CallNode final : public Node {
 public:
  CallNode() : CallNode(nullptr) {}
  // Takes `call` in as it is built, without an empty function first.
  explicit CallNode(std::function<void()> call) : fn(std::move(call)) {
    kind = Kind::Call;
    drawsNothing = true;
    route = RouteOf(Lane::Frame, true);
  }
  void RewindBody() override {}
  void CycleEnd() override {
    if (fn) fn();
  }
  bool HasCycleWork() const override { return true; }
  void Release() override {
    fn = nullptr;
    Node::Release();
  }
  std::function<void()> fn;
};

inline NodeRef::NodeRef(Node* node) noexcept : p_(node) {
  if (p_) ++p_->refs;
}
inline Node* NodeRef::get() const noexcept { return static_cast<Node*>(p_); }

inline NodeRef Node::Unlist() {
  // The new NodeRef's count stands for the list's hold.
  NodeRef held(this);
  --refs;
  listed = false;
  return held;
}

}  // namespace platform::tween::detail
