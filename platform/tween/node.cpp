// Timeline logic shared by tweens, delayed calls and sequences.
//
// Every user callback may kill, complete or move any tween. Each step that
// runs user code is followed by Still(g): the generation counter changes on
// every jump (Goto, Restart, Complete, Kill), so an outer pass stops as soon
// as a callback has taken over.
#include "platform/tween/node.h"

#include "platform/tween/runner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::tween::detail {

void Drop(Counted* state) noexcept { delete static_cast<Node*>(state); }

double Node::TotalDuration() const {
  if (loops < 0) return std::numeric_limits<double>::infinity();
  return duration * std::max(loops, 1);
}

double Node::PlacedLength() const { return delay + duration * std::max(loops, 1); }

float Node::EaseShaped(double t) const {
  if (!rare) {
    if (ease == Ease::Linear) return static_cast<float>(t);
    return EvaluateEase(ease, static_cast<float>(t), kEaseDefaultParam, 0.0f);
  }
  if (rare->curve) return rare->curve->Evaluate(static_cast<float>(t));
  if (ease == Ease::Linear) return static_cast<float>(t);
  return EvaluateEase(ease, static_cast<float>(t), rare->easeParam, rare->easePeriod);
}

bool Node::Fire(Callbacks::Kind which, uint32_t g) {
  if (!cb) return true;
  cb->Run(which);
  return Still(g);
}

void Node::Bump() {
  ++gen;
  BumpChildren();
}

void Node::EnsureCaptured() {
  if (captured) return;
  captured = true;
  onlyCycleEnd = OnlyCycleEnd();
  Capture();
}

bool Node::RenderCycle(int dir, bool fire, uint32_t g) {
  double t = duration > 0 ? cyclePos / duration : 1.0;
  if (loopType == LoopType::Yoyo && (cycle & 1)) {
    t = 1.0 - t;
    dir = -dir;
  }
  Render(EaseAt(t), dir, fire);
  return Still(g);
}

void Node::RewindSilently() {
  cycle = 0;
  cyclePos = 0;
  complete = false;
  if (captured && alive) RewindBody();
}

bool Node::FinishCycle(bool fire, uint32_t g) {
  if (!fire) return true;
  CycleEnd();
  if (!Still(g)) return false;
  return Fire(Callbacks::StepComplete, g);
}

void Node::EndSteadyCall() {
  // MoveAcross's finishing step forward in the only cycle, less the empty
  // render and the missing OnUpdate. Only a plain delayed call comes here.
  const uint32_t g = gen;
  cyclePos = duration;
  auto& call = static_cast<CallNode&>(*this);
  if (call.fn) call.fn();
  if (!Still(g)) return;
  if (cb) {
    // The call gave itself callbacks: they run as the full step runs them.
    if (Fire(Callbacks::StepComplete, g)) Finish(true, g);
    return;
  }
  // Finish and, with auto-kill, KillNow, with no callbacks, listeners or
  // children to run (a tween on its own, never notified while alive).
  complete = true;
  playing = false;
  notified = true;
  if (!autoKill) return;
  alive = false;
  if (runner) {
    runner->Changed(updateKind, order);
    runner->TargetLeft(target);
  }
  ++gen;
}

bool Node::Finish(bool fire, uint32_t g) {
  complete = true;
  playing = false;
  // A tween on its own reports completion even when a jump got it there.
  if ((fire || !parent) && !Fire(Callbacks::Complete, g)) return false;
  Notify(true);
  if (!Still(g)) return false;
  if (autoKill && !parent) KillNow();
  return Still(g);
}

bool Node::MoveAcross(double target, int dir, bool fire, bool toEnd) {
  const uint32_t g = gen;
  const bool infinite = loops < 0;
  const int lastCycle = infinite ? std::numeric_limits<int>::max() : std::max(loops, 1) - 1;

  if (dir > 0) {
    if (complete) return true;
    if (duration <= 0) {
      // Zero-length cycles pass at once: all of them, or one per call when
      // looping for ever.
      const int endCycle = infinite ? cycle : lastCycle;
      while (true) {
        cyclePos = 0;
        if (!RenderCycle(+1, fire, g)) return false;
        if (infinite && !toEnd) {
          if (fire && !Fire(Callbacks::Update, g)) return false;
          if (!FinishCycle(fire, g)) return false;
          ++cycle;
          EnterNextCycle();
          return true;
        }
        if (cycle >= endCycle) break;
        if (!FinishCycle(fire, g)) return false;
        ++cycle;
        EnterNextCycle();
      }
      if (fire && !Fire(Callbacks::Update, g)) return false;
      if (!FinishCycle(fire, g)) return false;
      return Finish(fire, g);
    }
    bool finish = toEnd;
    int targetCycle;
    double targetPos;
    if (toEnd) {
      targetCycle = infinite ? cycle : lastCycle;
      targetPos = duration;
    } else if (!infinite && target >= TotalDuration()) {
      finish = true;
      targetCycle = lastCycle;
      targetPos = duration;
    } else if (lastCycle == 0 && target >= 0 && FiniteDuration()) {
      // One cycle: the division below would only answer cycle 0.
      targetCycle = 0;
      targetPos = std::min(target, duration);
    } else {
      const double c = std::floor(target / duration);
      targetCycle = c >= lastCycle ? lastCycle : static_cast<int>(c);
      targetPos = std::min(target - targetCycle * duration, duration);
    }
    if (targetCycle > cycle && !(fire && HasCycleWork()) && !IsSequence()) {
      cycle = targetCycle;  // nothing to run at the cycle ends: skip them
    }
    while (cycle < targetCycle) {
      cyclePos = duration;
      if (!RenderCycle(dir, fire, g)) return false;
      if (!FinishCycle(fire, g)) return false;
      ++cycle;
      cyclePos = 0;
      EnterNextCycle();
    }
    cyclePos = targetPos;
    if (!RenderCycle(dir, fire, g)) return false;
    if (fire && !Fire(Callbacks::Update, g)) return false;
    if (!finish) return true;
    if (!FinishCycle(fire, g)) return false;
    return Finish(fire, g);
  }

  // Backwards.
  complete = false;
  if (target < 0) target = 0;
  int targetCycle = 0;
  double targetPos = 0;
  if (duration > 0 && target > 0) {
    targetCycle = static_cast<int>(std::ceil(target / duration)) - 1;
    targetCycle = std::clamp(targetCycle, 0, std::min(lastCycle, cycle));
    targetPos = std::clamp(target - targetCycle * duration, 0.0, duration);
  }
  if (targetCycle > cycle) targetCycle = cycle;
  while (cycle > targetCycle) {
    cyclePos = 0;
    if (!RenderCycle(dir, fire, g)) return false;
    --cycle;
    cyclePos = duration;
    EnterPreviousCycle();
  }
  cyclePos = targetPos;
  if (!RenderCycle(dir, fire, g)) return false;
  if (fire && !Fire(Callbacks::Update, g)) return false;
  return true;
}

void Node::Advance(double dt) {
  if (!delayDone) {
    if (!backwards) {
      // Only a delay above 0 leaves delayDone unset.
      double& elapsed = Rares().delayElapsed;
      elapsed += dt;
      if (elapsed < delay) return;
      dt = elapsed - delay;
    }
    delayDone = true;
  }
  const uint32_t g = gen;
  EnsureCaptured();
  if (!Still(g)) return;
  if (!playFired) {
    playFired = true;
    if (!Fire(Callbacks::Play, g)) return;
  }
  if (!startFired) {
    startFired = true;
    if (!Fire(Callbacks::Start, g)) return;
  }
  if (backwards) {
    const double to = Position() - dt;
    if (!MoveTo(to, -1, true)) return;
    if (to <= 0 && Still(g)) playing = false;  // rewound: stays at the start
  } else {
    const double target = Position() + dt;
    if (Bare() && !complete && duration > 0 && (loops < 0 || target < TotalDuration())) {
      // What MoveTo would do when the step stays in the current cycle: the
      // render and the update callback it would run are empty.
      if (loops >= 0 && loops <= 1 && cycle == 0 && target >= 0 && FiniteDuration()) {
        cyclePos = std::min(target, duration);
        return;
      }
      const int lastCycle = loops < 0 ? std::numeric_limits<int>::max() : std::max(loops, 1) - 1;
      const double c = std::floor(target / duration);
      const int targetCycle = c >= lastCycle ? lastCycle : static_cast<int>(c);
      if (targetCycle == cycle) {
        cyclePos = std::min(target - targetCycle * duration, duration);
        return;
      }
    }
    MoveTo(target, +1, true);
  }
}

bool Node::DriveAcross(double local, int dir, bool fire) {
  if (!alive) return true;  // killed inside its sequence: left out
  double t = local - delay;
  if (!captured) {
    if (t < 0 || dir < 0) return true;  // not reached yet
    EnsureCaptured();
  }
  const uint32_t g = gen;
  if (fire && !startFired && t >= 0) {
    startFired = true;
    if (!Fire(Callbacks::Start, g)) return false;
  }
  return MoveTo(std::max(t, 0.0), dir, fire);
}

void Node::CompleteNow() {
  if (!alive || complete || completing) return;
  completing = true;
  Bump();
  const uint32_t g = gen;
  delayDone = true;
  EnsureCaptured();
  if (Still(g)) MoveTo(0, +1, true, true);
  completing = false;
}

void Node::KillNow() {
  if (!alive) return;
  alive = false;
  if (runner) {
    runner->TargetLeft(target);
    // A tween in a sequence left the lists when it joined (or is marked to).
    if (!parent) runner->Changed(updateKind, order);
  }
  playing = false;
  Bump();
  KillChildren();
  if (cb) cb->Run(Callbacks::Kill);
  Notify(complete);
}

void Node::Abandon() {
  if (alive && runner) runner->TargetLeft(target);
  alive = false;
  playing = false;
  runner = nullptr;
  ++gen;
  AbandonChildren();
  Release();
}

void Node::Notify(bool completed) {
  if (notified) return;
  notified = true;
  if (!cb || cb->listeners.empty()) return;
  auto listeners = std::move(cb->listeners);
  cb->listeners.clear();
  for (auto& l : listeners) l(completed);
}

void Node::GotoNow(double t, bool andPlay) {
  if (!alive) return;
  Bump();
  const uint32_t g = gen;
  delayDone = true;
  EnsureCaptured();
  if (!Still(g)) return;
  if (t <= 0) {
    RewindSilently();
  } else {
    const bool forward = t >= Position();
    if (!MoveTo(t, forward ? +1 : -1, false) && !Still(g)) return;
  }
  if (!complete) SetPlaying(andPlay);
}

void Node::RestartNow() {
  if (!alive) return;
  Bump();
  const uint32_t g = gen;
  RewindSilently();
  if (!Still(g)) return;
  backwards = false;
  if (rare) rare->delayElapsed = 0;
  delayDone = delay <= 0;
  SetPlaying(true);
}

void Node::SetPlaying(bool p) {
  if (!alive || playing == p) return;
  playing = p;
  if (p) playFired = true;
  if (cb) {
    cb->Run(p ? Callbacks::Play : Callbacks::Pause);
  }
}

// ---- sequences -------------------------------------------------------------

void SequenceNode::Add(double at, NodeRef child) {
  const double length = child->PlacedLength();
  auto pos = std::upper_bound(children.begin(), children.end(), at,
                              [](double a, const Child& c) { return a < c.at; });
  children.insert(pos, Child{at, at + length, std::move(child)});
  passed = 0;
  spanOf = SIZE_MAX;
  duration = std::max(duration, at + length);
}

void SequenceNode::Render(float e, int dir, bool fire) {
  const double local = static_cast<double>(e) * duration;
  const double from = prevLocal;
  if (from >= 0 && local > from) {
    // Forward with the same children running from `from` past `local` and
    // the next not reached yet (a path walk's straight stretch, its corner's
    // move, turn and dip together, or a gap): RenderSpan would draw those
    // children in their order and leave `passed` as it is.
    const size_t i = passed;
    bool inside = i == spanOf && spanStart <= local && local < spanEnd;
    if (!inside && (i != spanOf || local < spanStart || spanGrows)) inside = FindSpan(i, local);
    if (inside) {
      prevLocal = local;
      if (spanCount == 1) {
        spanNode->DriveForward(local - spanStart, fire);
      } else if (spanCount > 1) {
        RenderBand(local, fire);
      }
      return;
    }
  }
  RenderSpan(local, from, dir, fire);
}

bool SequenceNode::FindSpan(size_t i, double local) {
  const size_t count = children.size();
  size_t j = i;
  double end = std::numeric_limits<double>::infinity();
  while (j < count && children[j].at <= local) {
    Reach(j);
    end = std::min(end, children[j].end);
    ++j;
  }
  spanOf = i;
  spanCount = j - i;
  spanStart = j > i ? children[j - 1].at : -1.0;
  spanNode = j > i ? children[i].node.get() : nullptr;
  spanGrows = j < count && children[j].at < end;
  spanEnd = spanGrows ? children[j].at : end;
  return local < spanEnd;
}

void SequenceNode::RenderBand(double local, bool fire) {
  const uint32_t g = gen;
  const Child* c = children.data() + passed;
  const Child* const last = c + (spanCount - 1);
  for (; c != last; ++c) {
    c->node->DriveForward(local - c->at, fire);
    if (!Still(g)) return;
  }
  last->node->DriveForward(local - last->at, fire);
}

void SequenceNode::RenderSpan(double local, double from, int dir, bool fire) {
  const uint32_t g = gen;
  if (from < 0 && dir < 0) return;  // nothing has started: nothing to undo
  prevLocal = local;
  // Rendering comes after Capture, so the children stay where they are.
  const Child* const first = children.data();
  const size_t count = children.size();
  if (from >= 0 && local > from) {
    // Children before `passed` ended by `from`: the loop would skip them.
    // Those after it that end by `local` are passed once their last render
    // is done, as long as every one before them is.
    size_t i = passed;
    bool prefix = true;
    for (; i < count; ++i) {
      const Child& c = first[i];
      if (c.at > local) break;
      if (c.end <= from) {
        if (prefix) passed = i + 1;
        continue;
      }
      Reach(i)->DriveForward(local - c.at, fire);
      if (!Still(g)) return;
      if (prefix) {
        if (c.end <= local) passed = i + 1;
        else prefix = false;
      }
    }
    // Stopped at a child starting after `local`: it and all after it end
    // beyond `local` (an end is never before its start), so `passed`
    // stands where the scan from it would stop.
  } else if (from < 0 || local > from || (local == from && dir > 0)) {
    for (size_t i = 0; i < count; ++i) {
      const Child& c = first[i];
      if (c.at > local) break;
      if (from >= 0 && c.end <= from) continue;
      Reach(i)->DriveLocal(local - c.at, +1, fire);
      if (!Still(g)) return;
    }
    size_t p = from < 0 ? 0 : passed;
    while (p < count && first[p].end <= local) ++p;
    passed = p;
  } else {
    passed = 0;
    for (size_t i = count; i-- > 0;) {
      const Child& c = first[i];
      if (c.at >= from || c.end < local) continue;
      Reach(i)->DriveLocal(local - c.at, -1, fire);
      if (!Still(g)) return;
    }
    // Back at the start: items at 0 run again when it moves forward.
    if (local <= 0) prevLocal = -1;
  }
}

void SequenceNode::RewindBody() {
  // An item not made yet stands at its start already.
  for (size_t i = children.size(); i-- > 0;) {
    if (Node* n = children[i].node.get()) n->RewindSilently();
  }
  prevLocal = -1;
  passed = 0;
}

void SequenceNode::EnterNextCycle() {
  if (loopType == LoopType::Yoyo) return;
  RewindBody();
}

void SequenceNode::EnterPreviousCycle() {
  if (loopType == LoopType::Yoyo) return;
  // The previous cycle had run to its end: put the children back there.
  ReachAll();
  for (auto& c : children) {
    Node* n = c.node.get();
    if (!n->alive) continue;
    n->EnsureCaptured();
    n->MoveTo(0, +1, false, true);
  }
  prevLocal = duration;
}

void SequenceNode::Release() {
  for (auto& c : children) {
    if (c.node) c.node->Release();
  }
  later.reset();
  // A dead sequence never draws, moves or takes a child again: its children
  // go with their memory (a handle held elsewhere keeps its own), so a dead
  // sequence kept by its owner (a pooled enemy's last walk) holds one node.
  decltype(children)().swap(children);
  spanOf = SIZE_MAX;
  spanNode = nullptr;
  Node::Release();
}

void SequenceNode::KillChildren() {
  for (auto& c : children) {
    if (c.node) {
      c.node->KillNow();
    } else {
      // Never made: it had nothing to run, and its target no longer counts
      // (a dead sequence never makes it).
      if (runner) runner->TargetLeft(c.target);
      c.target = nullptr;
    }
  }
}

void SequenceNode::AbandonChildren() {
  for (auto& c : children) {
    if (c.node) c.node->Abandon();
  }
}

void SequenceNode::BumpChildren() {
  for (auto& c : children) {
    if (c.node) c.node->Bump();
  }
}

void SequenceNode::AddLater(double at, double length, const void* t) {
  auto pos = std::upper_bound(children.begin(), children.end(), at,
                              [](double a, const Child& c) { return a < c.at; });
  children.insert(pos, Child{at, at + length, NodeRef(), t});
  passed = 0;
  spanOf = SIZE_MAX;
  duration = std::max(duration, at + length);
  if (runner) runner->TargetTaken(t);
}

Node* SequenceNode::MakeLater(size_t i) {
  Child& c = children[i];
  NodeRef n;
  if (alive) {
    // The made tween counts its own target from here.
    if (runner) runner->TargetLeft(c.target);
    if (later && later->make) n = later->make(static_cast<int>(i)).node_;
  }
  c.target = nullptr;
  const bool fits = n && n->alive && !n->parent && !n->captured && n->runner == runner && !n->IsSequence() &&
                    !n->cb && c.at + n->PlacedLength() == c.end;
  if (!fits) {
    // Left out: a tween of this runner running on its own dies, and the
    // place holds a dead call, which every pass leaves out.
    if (n && n.get() != this && n->alive && !n->parent && n->runner == runner) n->KillNow();
    auto* hole = new CallNode();
    hole->alive = false;
    hole->playing = false;
    n = NodeRef(hole);
  }
  n->parent = this;
  n->SetLane();
  if (fits && n->runner) n->runner->Changed(n->updateKind, n->order);
  if (n->loops < 0) n->loops = 1;
  c.node = std::move(n);
  return c.node.get();
}

int SequenceNode::KillNestedTarget(const void* t) {
  int killed = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    Child& c = children[i];
    // An item not made yet is made for its kill, as it would have been
    // there all along.
    if (!c.node && c.target == t) Reach(i);
    Node* n = c.node.get();
    if (!n || !n->alive) continue;
    if (n->target == t) {
      n->KillNow();
      ++killed;
    } else if (n->IsSequence()) {
      killed += static_cast<SequenceNode*>(n)->KillNestedTarget(t);
    }
  }
  return killed;
}

}  // namespace platform::tween::detail
