/*
 * Carries out the calls made on tween handles, which all work on the Node the handle holds.
 * Controls pass through Own, which turns away dead tweens and children of a sequence, and keep the
 * runner's depth_ raised while the node may run user callbacks. Queries read the node directly, so
 * they also answer for children and dead tweens. Loops, delay, relative values and a sequence's
 * contents are refused once the node is captured. Sequence methods build a tree: a child gets its
 * parent pointer, then goes to Add, and from then on its own controls do nothing.
 */
#include "platform/tween/tween.h"

#include <cmath>
#include <limits>

#include "platform/tween/node.h"
#include "platform/tween/runner.h"

namespace platform::tween {

using detail::Node;
using detail::SequenceNode;

// The text does not tell kinds apart: the integer 1 and the text "1" both give "1", though the ids
// compare unequal. An empty id and an empty text both give an empty string.
std::string TweenId::ToString() const {
  if (auto* i = std::get_if<int64_t>(&value_)) return std::to_string(*i);
  if (auto* s = std::get_if<std::string>(&value_)) return *s;
  return {};
}

namespace {

// Id() returns a reference, so a tween without an id needs an object that outlives the call.
const TweenId kNoId;

// Controls act only on tweens that run on their own.
Node* Own(const detail::NodeRef& n) {
  return (n && n->alive && !n->parent) ? n.get() : nullptr;
}

detail::Callbacks& CallbacksOf(Node& n) {
  if (!n.cb) {
    n.cb = std::make_unique<detail::Callbacks>();
    // Done in the same step that makes the record, so a node given callbacks here is no longer
    // marked bare.
    n.SetBare(false);
  }
  return *n.cb;
}

}  // namespace

// Holds the runner busy while user callbacks may run, so a nested Update
// cannot drop a tween whose callback is on the stack.
class BusyScope {
 public:
  // Keeps the runner rather than the node, so the destructor does not touch a node that a callback
  // may have let go. A node without a runner needs no count.
  explicit BusyScope(Node* n) : runner_(n ? n->runner : nullptr) {
    // A count rather than a flag: a control called from another control's callback takes it from 1
    // to 2 and back to 1, and the runner stays busy until the outer scope ends.
    if (runner_) ++runner_->depth_;
  }
  ~BusyScope() {
    if (runner_) --runner_->depth_;
  }

 private:
  TweenRunner* runner_;
};

void TweenRef::Play() {
  if (Node* n = Own(node_)) {
    // A completed tween has nothing left to play forward, but can still run back from its end.
    if (n->complete && !n->backwards) return;
    BusyScope busy(n);
    n->SetPlaying(true);
  }
}

void TweenRef::Pause() {
  if (Node* n = Own(node_)) {
    BusyScope busy(n);
    n->SetPlaying(false);
  }
}

void TweenRef::PlayBackwards() {
  if (Node* n = Own(node_)) {
    BusyScope busy(n);
    n->backwards = true;
    // At position 0 there is nothing to run back, so only the direction is stored. A completed
    // zero-length tween also stands at 0, hence the second test.
    if (n->Position() > 0 || n->complete) n->SetPlaying(true);
  }
}

void TweenRef::PlayForward() {
  if (Node* n = Own(node_)) {
    BusyScope busy(n);
    n->backwards = false;
    if (!n->complete) n->SetPlaying(true);
  }
}

void TweenRef::Goto(float seconds, bool andPlay) {
  if (Node* n = Own(node_)) {
    BusyScope busy(n);
    n->GotoNow(seconds, andPlay);
  }
}

void TweenRef::Restart() {
  if (Node* n = Own(node_)) {
    BusyScope busy(n);
    n->RestartNow();
  }
}

void TweenRef::Complete() {
  if (Node* n = Own(node_)) {
    BusyScope busy(n);
    n->CompleteNow();
  }
}

void TweenRef::Kill(bool complete) {
  if (Node* n = Own(node_)) {
    BusyScope busy(n);
    // With auto-kill on, completing already kills the tween, so KillNow can meet a node that is
    // dead by then.
    if (complete) n->CompleteNow();
    n->KillNow();
  }
}

void TweenRef::AddCompletionListener(std::function<void(bool completed)> listener) {
  if (!listener) return;
  Node* n = node_.get();
  // Does not use Own, so a sequence's child accepts listeners too. When the outcome is already
  // settled the listener runs inside this call: true if the tween completed, false if it died
  // early or the handle is empty.
  if (!n || n->notified || !n->alive) {
    listener(n && n->complete);
    return;
  }
  CallbacksOf(*n).listeners.push_back(std::move(listener));
}

bool TweenRef::IsActive() const { return node_ && node_->alive; }
bool TweenRef::IsPlaying() const { return node_ && node_->alive && node_->playing && !node_->complete; }
bool TweenRef::IsComplete() const { return node_ && node_->complete; }
bool TweenRef::IsBackwards() const { return node_ && node_->backwards; }

float TweenRef::Elapsed(bool includeLoops) const {
  if (!node_) return 0;
  return static_cast<float>(includeLoops ? node_->Position() : node_->cyclePos);
}

TweenRef::CycleState TweenRef::CycleNow() const {
  if (!node_) return {};
  return {static_cast<float>(node_->cyclePos), node_->alive && node_->playing && !node_->complete};
}

float TweenRef::Duration(bool includeLoops) const {
  if (!node_) return 0;
  return static_cast<float>(includeLoops ? node_->TotalDuration() : node_->duration);
}

float TweenRef::ElapsedPercentage(bool includeLoops) const {
  if (!node_) return 0;
  const double d = includeLoops ? node_->TotalDuration() : node_->duration;
  // Infinity must be caught before the division below, as infinity divided by infinity is not a
  // number.
  if (std::isinf(d)) return 0;
  if (d <= 0) return node_->complete ? 1.0f : 0.0f;
  const double e = includeLoops ? node_->Position() : node_->cyclePos;
  // A position of 3 on a timeline of 6 gives 0.5.
  return static_cast<float>(std::clamp(e / d, 0.0, 1.0));
}

int TweenRef::CompletedLoops() const {
  if (!node_) return 0;
  // A completed infinite tween has loops of -1 and reports 1; one completed with 3 loops reports
  // 3. Before completion the current cycle index is the count.
  return node_->complete ? std::max(node_->loops, 1) : node_->cycle;
}

int TweenRef::Loops() const { return node_ ? node_->loops : 0; }
float TweenRef::Delay() const { return node_ ? node_->delay : 0; }
const TweenId& TweenRef::Id() const { return node_ && node_->rare ? node_->rare->id : kNoId; }
const void* TweenRef::Target() const { return node_ ? node_->target : nullptr; }

void TweenRef::SetEaseImpl(Ease ease, float param, float period) {
  if (!node_) return;
  node_->ease = ease;
  // The defaults need no record.
  if (node_->rare || param != kEaseDefaultParam || period != 0.0f) {
    detail::Rare& r = node_->Rares();
    r.easeParam = param;
    r.easePeriod = period;
    if (ease != Ease::Curve) r.curve.reset();
  }
  // Comes last, when the ease, its parameters and the curve are all in place.
  node_->EaseChanged();
}

void TweenRef::SetEaseCurveImpl(EaseCurve curve) {
  if (!node_) return;
  node_->ease = Ease::Curve;
  node_->Rares().curve = std::make_shared<const EaseCurve>(std::move(curve));
  node_->EaseChanged();
}

void TweenRef::SetLoopsImpl(int loops, LoopType type) {
  if (!node_ || node_->captured || node_->parent) return;
  // Leaves either -1 or at least 1: -5 becomes -1, 0 becomes 1, and 3 stays 3.
  node_->loops = loops < 0 ? -1 : std::max(loops, 1);
  node_->loopType = type;
}

void TweenRef::SetDelayImpl(float seconds) {
  if (!node_ || node_->captured || node_->parent || !std::isfinite(seconds)) return;
  node_->delay = std::max(seconds, 0.0f);
  // Must follow the clamp: -2 becomes a delay of 0, which counts as already done.
  node_->delayDone = node_->delay <= 0;
}

void TweenRef::SetIdImpl(const TweenId& id) {
  // Clearing the id of a node without a record would only allocate one to hold nothing.
  if (!node_ || (id.empty() && !node_->rare)) return;
  node_->Rares().id = id;
}
void TweenRef::SetTargetImpl(const void* target) {
  Node* n = node_.get();
  if (!n) return;
  // The runner is told of both targets before the field is overwritten, since the old one is read
  // from it. A dead tween just changes its field.
  if (n->alive && n->runner) {
    n->runner->TargetLeft(n->target);
    n->runner->TargetTaken(target);
  }
  n->target = target;
}
void TweenRef::SetUpdateImpl(UpdateKind kind) {
  if (!node_ || node_->updateKind == kind) return;
  // Saved because the node already holds the new kind when the runner is told, and the runner is
  // passed the old one as well.
  const UpdateKind from = node_->updateKind;
  node_->updateKind = kind;
  node_->SetLane();
  if (node_->runner) node_->runner->KindChanged(node_.get(), from);
}
void TweenRef::SetUnscaledImpl(bool unscaled) {
  if (node_) node_->SetUnscaled(unscaled);
}
// A negative scale becomes 0, so it cannot reverse the tween; infinity or NaN leaves the old scale
// as it was.
void TweenRef::SetTimeScaleImpl(float scale) {
  // A -0 scale holds the tween as +0 does.
  if (node_ && std::isfinite(scale)) node_->timeScale = scale > 0 ? scale : 0.0f;
}
void TweenRef::SetAutoKillImpl(bool autoKill) {
  if (node_) node_->autoKill = autoKill;
}

void TweenRef::SetCallbackImpl(Event event, std::function<void()> fn) {
  if (!node_ || !node_->alive) return;
  using K = detail::Callbacks::Kind;
  auto& c = CallbacksOf(*node_);
  K kind = K::Start;
  switch (event) {
    case Event::Start: kind = K::Start; break;
    case Event::Play: kind = K::Play; break;
    case Event::Pause: kind = K::Pause; break;
    case Event::Update: kind = K::Update; break;
    case Event::StepComplete: kind = K::StepComplete; break;
    case Event::Complete: kind = K::Complete; break;
    case Event::Kill: kind = K::Kill; break;
  }
  // Replaces the earlier callback for this event, unlike completion listeners, which add up. An
  // empty function clears the slot.
  c.Slot(kind) = std::move(fn);
}

Tween& Tween::SetRelative(bool relative) {
  if (node_ && !node_->captured) node_->SetRelative(relative);
  return *this;
}

// ---- sequences -------------------------------------------------------------

namespace {
SequenceNode* AsSequence(const detail::NodeRef& n) {
  return n && n->IsSequence() ? static_cast<SequenceNode*>(n.get()) : nullptr;
}
}  // namespace

void Sequence::Place(double at, const TweenRef& t, bool updatesJoinPoint) {
  SequenceNode* seq = AsSequence(node_);
  const detail::NodeRef& child = t.node_;
  if (!seq || !child || !seq->alive || seq->captured || !child->alive) return;
  if (!std::isfinite(at)) return;  // a place no clock reaches
  if (child->parent || child->captured || child->runner != seq->runner) return;
  // The child has no parent here, so it can only be the top of this chain. If A holds B and B is
  // asked to take A, the walk goes from B to A and stops; otherwise the two would hold each other
  // and never be freed.
  for (Node* p = seq; p; p = p->parent) {
    if (p == child.get()) return;  // would contain itself
  }
  // Set first, so the lane and the runner's notice are worked out with the node already a child.
  child->parent = seq;
  child->SetLane();
  if (child->runner) child->runner->Changed(child->updateKind, child->order);
  // An endless child would give the sequence no end, so it is cut to one cycle before Add takes it
  // in.
  if (child->loops < 0) child->loops = 1;
  seq->Add(std::max(at, 0.0), child);
  if (updatesJoinPoint) seq->lastAt = std::max(at, 0.0);
}

Sequence& Sequence::Append(const TweenRef& t) {
  if (node_) Place(node_->duration, t, true);
  return *this;
}

Sequence& Sequence::Join(const TweenRef& t) {
  if (SequenceNode* seq = AsSequence(node_)) Place(seq->lastAt, t, true);
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, const TweenRef& t) {
  Place(atSeconds, t, true);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  // Only the end moves; lastAt stays. After a 2 s tween at 0 and an interval of 1, Append places
  // at 3 while Join still places at 0.
  if (node_ && node_->alive && !node_->captured && seconds > 0 && std::isfinite(seconds)) node_->duration += seconds;
  return *this;
}

Sequence& Sequence::Reserve(int count) {
  SequenceNode* seq = AsSequence(node_);
  if (seq && !seq->captured && count > 0) seq->children.reserve(static_cast<size_t>(count));
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (node_) InsertCallback(static_cast<float>(node_->duration), std::move(fn));
  return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
  SequenceNode* seq = AsSequence(node_);
  if (!seq || !seq->alive || seq->captured || !fn || !std::isfinite(atSeconds)) return *this;
  detail::CallNode* call = new detail::CallNode();
  // Takes the first hold at once, so the node is freed if a later step throws. Add then receives
  // this hold, leaving the sequence as owner.
  detail::NodeRef held(call);
  call->runner = seq->runner;
  call->parent = seq;
  call->SetLane();
  call->fn = std::move(fn);
  call->ease = Ease::Linear;
  call->EaseChanged();
  call->delayDone = true;
  seq->Add(std::max<double>(atSeconds, 0.0), std::move(held));
  // Makes a following Join land at the callback's time.
  seq->lastAt = std::max<double>(atSeconds, 0.0);
  return *this;
}

Sequence& Sequence::InsertLater(float atSeconds, float length, const void* target) {
  SequenceNode* seq = AsSequence(node_);
  if (!seq || !seq->alive || seq->captured) return *this;
  // Returns before anything changes, so a refused item does not move the join point either.
  if (!std::isfinite(atSeconds) || !std::isfinite(length)) return *this;
  const double at = std::max<double>(atSeconds, 0.0);
  seq->AddLater(at, std::max<double>(length, 0.0), target);
  seq->lastAt = at;
  return *this;
}

Sequence& Sequence::SetItemMaker(ItemMaker make) {
  SequenceNode* seq = AsSequence(node_);
  if (!seq || !seq->alive || seq->captured) return *this;
  // A record that already exists keeps its contents; only the maker is replaced.
  if (!seq->later) seq->later = std::make_unique<SequenceNode::Later>();
  seq->later->make = std::move(make);
  return *this;
}

}  // namespace platform::tween
