#include "platform/anim/animator_core.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace platform::anim {
namespace {
constexpr int kMaxTransitionsPerStep = 8;
}

bool AnimatorStateInfo::IsName(std::string_view name) const {
  int32_t h = StringToHash(name);
  return h == shortNameHash || h == fullPathHash;
}

AnimatorCore::AnimatorCore(std::shared_ptr<const AnimatorController> controller) {
  SetController(std::move(controller));
}

void AnimatorCore::SetController(std::shared_ptr<const AnimatorController> controller) {
  // A listener replacing the controller mid-advance: the old one stays alive
  // until the advance unwinds.
  if (advanceDepth_ > 0 && controller_) retired_.push_back(std::move(controller_));
  controller_ = std::move(controller);
  Rebind();
}

void AnimatorCore::Rebind() {
  Settle();
  values_.clear();
  layers_.clear();
  if (!controller_) return;
  for (const auto& p : controller_->parameters) values_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
  layers_.resize(controller_->layers.size());
  for (size_t i = 0; i < layers_.size(); ++i) Enter(static_cast<int>(i), controller_->layers[i].defaultState, 0);
}

void AnimatorCore::Enter(int layer, int state, double time) {
  auto& l = layers_[layer];
  l.state = state;
  l.time = time;
  l.startInclusive = true;
  // Unique across rebinds too, so a step in progress sees any re-entry.
  l.generation = ++generations_;
  const StateDef& s = controller_->layers[layer].states[state];
  l.plainBelow = s.plainStepsBelow;
}

bool AnimatorCore::Play(std::string_view stateName, int layer, float normalizedTime) {
  return Play(StringToHash(stateName), layer, normalizedTime);
}

bool AnimatorCore::Play(int32_t stateHash, int layer, float normalizedTime) {
  if (!controller_) return false;
  int found = -1, state = -1;
  if (layer < 0) {
    for (int i = 0; i < static_cast<int>(controller_->layers.size()) && found < 0; ++i) {
      state = controller_->FindState(i, stateHash);
      if (state >= 0) found = i;
    }
  } else {
    state = controller_->FindState(layer, stateHash);
    if (state >= 0) found = layer;
  }
  if (found < 0) return false;
  if (normalizedTime == kKeepTime) {
    Settle();
    if (layers_[found].state != state) Enter(found, state, 0);
    return true;
  }
  // The layer starts anew. When it is the only one and steps reset no
  // trigger, nothing the owed steps would do is left to be seen.
  if (behind_ && layers_.size() == 1 && !controller_->stepsResetTriggers)
    DropOwed();
  else
    Settle();
  double t = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0;
  Enter(found, state, t);
  return true;
}

void AnimatorCore::SetSpeed(float speed) {
  if (!(speed >= 0)) speed = 0;  // negative and NaN
  speed = std::min(speed, speedCap_);
  // The steps owed are made at the speed they find: the same one changes
  // nothing of them, so they may stay owed.
  if (std::bit_cast<uint32_t>(speed) == std::bit_cast<uint32_t>(speed_)) return;
  if (behind_ && !OweAtSpeed(speed_)) CatchUp(false);
  speed_ = speed;
}

void AnimatorCore::SetSpeedCap(float cap) {
  Settle();
  speedCap_ = cap >= 0 ? cap : 0;
  speed_ = std::min(speed_, speedCap_);
}

int AnimatorCore::layerCount() const { return static_cast<int>(layers_.size()); }

int AnimatorCore::GetLayerIndex(std::string_view layerName) const {
  if (!controller_) return -1;
  for (size_t i = 0; i < controller_->layers.size(); ++i)
    if (controller_->layers[i].name == layerName) return static_cast<int>(i);
  return -1;
}

AnimatorStateInfo AnimatorCore::GetCurrentStateInfo(int layer) const {
  if (!controller_ || layer < 0 || layer >= layerCount()) return {};
  Settle();
  const auto& l = layers_[layer];
  const StateDef& s = controller_->layers[layer].states[l.state];
  return {s.shortNameHash, s.fullPathHash, static_cast<float>(l.time), s.length, s.speed, s.loop};
}

bool AnimatorCore::HasState(int layer, int32_t stateHash) const {
  return controller_ && controller_->FindState(layer, stateHash) >= 0;
}

// ---- parameters ----

int AnimatorCore::Param(int32_t hash, ParameterType type) const {
  if (!controller_) return -1;
  int idx = controller_->FindParameter(hash);
  return idx >= 0 && controller_->parameters[idx].type == type ? idx : -1;
}

// Steps read only the parameters that conditions name, and change only the
// triggers among them: a write to any other, or one that changes nothing,
// leaves the owed steps owed.

void AnimatorCore::SetTrigger(int32_t hash) {
  const int i = Param(hash, ParameterType::Trigger);
  if (i < 0) return;
  if (controller_->parameters[i].inConditions) Settle();
  values_[i].b = true;
}
void AnimatorCore::ResetTrigger(int32_t hash) {
  const int i = Param(hash, ParameterType::Trigger);
  if (i < 0 || !values_[i].b) return;
  if (controller_->parameters[i].inConditions) Settle();
  values_[i].b = false;
}
bool AnimatorCore::IsTriggerSet(int32_t hash) const {
  const int i = Param(hash, ParameterType::Trigger);
  if (i < 0) return false;
  // Steps reset the triggers of the transitions they take.
  if (controller_->parameters[i].inConditions) Settle();
  return values_[i].b;
}
void AnimatorCore::SetInteger(int32_t hash, int value) {
  const int i = Param(hash, ParameterType::Int);
  if (i < 0 || values_[i].i == value) return;
  if (controller_->parameters[i].inConditions) Settle();
  values_[i].i = value;
}
int AnimatorCore::GetInteger(int32_t hash) const {
  int i = Param(hash, ParameterType::Int);
  return i >= 0 ? values_[i].i : 0;
}
void AnimatorCore::SetBool(int32_t hash, bool value) {
  const int i = Param(hash, ParameterType::Bool);
  if (i < 0 || values_[i].b == value) return;
  if (controller_->parameters[i].inConditions) Settle();
  values_[i].b = value;
}
bool AnimatorCore::GetBool(int32_t hash) const {
  int i = Param(hash, ParameterType::Bool);
  return i >= 0 && values_[i].b;
}
void AnimatorCore::SetFloat(int32_t hash, float value) {
  const int i = Param(hash, ParameterType::Float);
  if (i < 0 || std::bit_cast<uint32_t>(values_[i].f) == std::bit_cast<uint32_t>(value)) return;
  if (controller_->parameters[i].inConditions) Settle();
  values_[i].f = value;
}
float AnimatorCore::GetFloat(int32_t hash) const {
  int i = Param(hash, ParameterType::Float);
  return i >= 0 ? values_[i].f : 0.0f;
}

// ---- listeners ----

int AnimatorCore::AddEventListener(std::string_view eventName, EventListener listener) {
  // A listener hears events when they happen: no more steps owed.
  if (behind_) CatchUp(true);
  int id = nextListenerId_++;
  listeners_.push_back(std::make_shared<Listener>(Listener{id, StringToHash(eventName), std::move(listener)}));
  return id;
}

void AnimatorCore::RemoveEventListener(int id) {
  for (auto& l : listeners_) {
    if (l->id != id) continue;
    l->removed = true;
    listenersDirty_ = true;
  }
  if (dispatchDepth_ == 0 && listenersDirty_) {
    std::erase_if(listeners_, [](const std::shared_ptr<Listener>& l) { return l->removed; });
    listenersDirty_ = false;
  }
}

void AnimatorCore::Dispatch(const AnimationEvent& e) {
  ++dispatchDepth_;
  // Listeners added during delivery wait for the next event; the shared
  // pointer keeps a listener alive while it runs even if the list grows.
  size_t n = listeners_.size();
  for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
    std::shared_ptr<Listener> l = listeners_[i];
    if (!l->removed && l->nameHash == e.nameHash && l->fn) l->fn(e);
  }
  if (--dispatchDepth_ == 0 && listenersDirty_) {
    std::erase_if(listeners_, [](const std::shared_ptr<Listener>& l) { return l->removed; });
    listenersDirty_ = false;
  }
}

// ---- stepping ----

bool AnimatorCore::Holds(const TransitionDef& t) const {
  for (const auto& c : t.conditions) {
    const Value& v = values_[c.parameter];
    ParameterType type = controller_->parameters[c.parameter].type;
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If: ok = v.b; break;
      case ConditionMode::IfNot: ok = !v.b; break;
      case ConditionMode::Greater: ok = type == ParameterType::Float ? v.f > c.threshold : v.i > c.threshold; break;
      case ConditionMode::Less: ok = type == ParameterType::Float ? v.f < c.threshold : v.i < c.threshold; break;
      case ConditionMode::Equals: ok = v.i == static_cast<int>(c.threshold); break;
      case ConditionMode::NotEqual: ok = v.i != static_cast<int>(c.threshold); break;
    }
    if (!ok) return false;
  }
  return true;
}

void AnimatorCore::Take(int layer, const TransitionDef& t, double time) {
  for (const auto& c : t.conditions)
    if (controller_->parameters[c.parameter].type == ParameterType::Trigger) values_[c.parameter].b = false;
  Enter(layer, t.to, time);
}

bool AnimatorCore::TryInstantTransition(int layer) {
  const LayerDef& def = controller_->layers[layer];
  const LayerState& l = layers_[layer];
  const StateDef& s = def.states[l.state];
  for (int ti : s.candidates) {
    const TransitionDef& t = def.transitions[ti];
    if (t.from == TransitionDef::kAnyState && t.to == l.state && !t.canTransitionToSelf) continue;
    if (t.hasExitTime) {
      // A looping state's fractional exit time is only met at its crossing.
      if (s.loop && t.exitTime < 1) continue;
      if (l.time < t.exitTime) continue;
    }
    if (!Holds(t)) continue;
    Take(layer, t, t.offset);
    return true;
  }
  return false;
}

bool AnimatorCore::FireEvents(int layer, double from, double to, bool inclusiveFrom) {
  const LayerDef& def = controller_->layers[layer];
  const uint64_t gen = layers_[layer].generation;
  const StateDef& s = def.states[layers_[layer].state];
  if (s.events.empty()) return true;
  long long firstCycle = 0, lastCycle = 0;
  if (s.loop) {
    // An event at 1.0 of the cycle before `from` lands exactly on floor(from).
    firstCycle = std::max(0LL, static_cast<long long>(std::floor(from)) - 1);
    lastCycle = static_cast<long long>(std::floor(to));
  }
  for (long long k = firstCycle; k <= lastCycle; ++k) {
    for (const auto& ev : s.events) {
      double te = static_cast<double>(k) + ev.normalizedTime;
      bool after = inclusiveFrom ? te >= from : te > from;
      if (!after || te > to) continue;
      Dispatch({ev.name, ev.nameHash, layer, s.shortNameHash, ev.normalizedTime});
      if (layer >= layerCount() || layers_[layer].generation != gen) return false;
    }
  }
  return true;
}

void AnimatorCore::AdvanceLayer(int layer, double seconds) {
  LayerState& at = layers_[layer];
  if (at.rateState == at.state && at.rateSpeedBits == std::bit_cast<uint32_t>(speed_)) {
    // What the steps below come to when the step ends before anything could
    // fire or leave the state: the playhead moves by the kept rate.
    const double q = at.time + seconds * at.rate;
    if (q < at.plainBelow) {
      at.time = q;
      at.startInclusive = false;
      return;
    }
  }
  int budget = kMaxTransitionsPerStep;
  const LayerDef& def = controller_->layers[layer];
  if (!def.states[at.state].candidates.empty() && TryInstantTransition(layer)) --budget;
  while (true) {
    LayerState& l = layers_[layer];
    const StateDef& s = def.states[l.state];
    KeepRate(l, s);
    const double rate = l.rate;
    const double p = l.time;
    const double q = p + seconds * rate;
    // Earliest exit-time crossing in (p, q] whose conditions hold.
    const TransitionDef* exit = nullptr;
    double exitAt = q;
    if (budget > 0 && q > p) {
      for (int ti : s.exits) {
        const TransitionDef& t = def.transitions[ti];
        double x = t.exitTime;
        if (s.loop && t.exitTime < 1) x = std::floor(p - t.exitTime) + 1 + t.exitTime;
        if (x <= p || x > q) continue;
        if ((exit == nullptr || x < exitAt) && Holds(t)) {
          exit = &t;
          exitAt = x;
        }
      }
    }
    if (!s.events.empty()) {
      // Listeners run: they may change the state or the layers.
      const uint64_t gen = l.generation;
      if (!FireEvents(layer, p, exitAt, l.startInclusive)) return;
      if (layers_[layer].generation != gen) return;
    }
    LayerState& after = layers_[layer];
    after.time = exitAt;
    after.startInclusive = false;
    if (exit == nullptr) return;
    seconds = (q - exitAt) / rate;
    Take(layer, *exit, exit->offset);
    --budget;
  }
}

void AnimatorCore::KeepRates() {
  for (size_t i = 0; i < layers_.size(); ++i) KeepRate(layers_[i], controller_->layers[i].states[layers_[i].state]);
}

void AnimatorCore::Replay(float speed, const double* seconds, size_t count) {
  const float now = speed_;
  speed_ = speed;
  ReplayAtSpeed(seconds, count);
  speed_ = now;
}

void AnimatorCore::ReplayAtSpeed(const double* seconds, size_t count) {
  // A state just entered, or a speed just changed, has no rate kept yet and
  // would send its next step the full way only to work it out: worked out
  // here instead (the same value that step would make), so that step may
  // only move the playhead too. A full step that takes a transition at its
  // start works out the destination's rate itself.
  size_t i = 0;
  if (layers_.size() != 1) {
    while (i < count) {
      KeepRates();
      while (i < count && Step(seconds[i++])) {
      }
    }
    return;
  }
  while (i < count) {
    // Step's first case over a run of steps, the layer's fields read once.
    LayerState& l = layers_[0];
    KeepRate(l, controller_->layers[0].states[l.state]);
    const double rate = l.rate, below = l.plainBelow;
    double t = l.time;
    const size_t from = i;
    if (below == std::numeric_limits<double>::infinity()) {
      // Nothing can leave the state: a full step would only move the
      // playhead too, to infinity as this does should it overflow (the
      // rate is finite and the seconds are, so no step makes a NaN).
      for (; i + 4 <= count; i += 4) {
        t = t + seconds[i] * rate;
        t = t + seconds[i + 1] * rate;
        t = t + seconds[i + 2] * rate;
        t = t + seconds[i + 3] * rate;
      }
      for (; i < count; ++i) t = t + seconds[i] * rate;
    } else {
      // Four steps a turn, tested by the last: no step moves the playhead
      // back (the seconds and the rate are not negative), so the last of
      // four below the bound means all four are, and a NaN stays one. The
      // turn that reaches the bound is taken again a step at a time.
      for (; i + 4 <= count; i += 4) {
        const double a = t + seconds[i] * rate;
        const double b = a + seconds[i + 1] * rate;
        const double c = b + seconds[i + 2] * rate;
        const double d = c + seconds[i + 3] * rate;
        if (!(d < below)) break;
        t = d;
      }
      for (; i < count; ++i) {
        const double q = t + seconds[i] * rate;
        if (!(q < below)) break;
        t = q;
      }
    }
    if (i != from) {
      l.time = t;
      l.startInclusive = false;
    }
    if (i == count) return;
    Step(seconds[i++]);
  }
}

void AnimatorCore::AdvanceFrom(int first, double dt) {
  // Controllers are shared by every animator of every match in the process:
  // no reference-count traffic here (SetController keeps a replaced one).
  const AnimatorController* current = controller_.get();
  ++advanceDepth_;
  for (int i = first; i < static_cast<int>(layers_.size()); ++i) {
    if (controller_.get() != current) break;
    LayerState& l = layers_[i];
    if (l.rateState == l.state && l.rateSpeedBits == std::bit_cast<uint32_t>(speed_)) {
      // AdvanceLayer's first case, here so most steps cost no call.
      const double q = l.time + dt * l.rate;
      if (q < l.plainBelow) {
        l.time = q;
        l.startInclusive = false;
        continue;
      }
    }
    AdvanceLayer(i, dt);
  }
  if (--advanceDepth_ == 0) retired_.clear();
}

}  // namespace platform::anim
