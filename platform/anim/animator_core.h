// The playing side of an animator, apart from any engine object: the current
// state and normalized time of each layer, the parameter values, transitions,
// and the events fired as time passes. It draws nothing, so the match server
// and a client step it the same way. The Animator component drives it from the
// frame loop; tests may drive it directly with Advance().
//
// Time. Advance(seconds) moves each layer's normalized time by
//   seconds * speed * state.speed / state.length.
// Normalized time keeps growing past 1 (for looping and non-looping states
// alike); a looping state's events repeat in every cycle, a non-looping state's
// fire in the first cycle only.
//
// Events. An event at normalized time e fires once for each crossing: in a step
// that moves time from p to q it fires when p < e <= q, and the first step after
// a state is entered (by Play, Rebind or a transition) includes its start time,
// so an event at the start time fires too. One big step fires every crossing
// in it, in time order. A listener may call Play: the layer's remaining time in
// that step is then dropped and the new state runs from the next step.
//
// Transitions. At the start of each layer's step the first transition whose
// conditions hold is taken (any-state ones first, then the current state's,
// each list in data order); a non-looping state's exit-time transition is
// eligible once its time is at or past the exit time. While time runs, an
// exit-time transition is taken at the moment its exit time is crossed (in
// every cycle of a looping state when the exit time is below 1) if its
// conditions hold then; the rest of the step's time runs in the destination.
// Triggers named in a taken transition's conditions are reset. Transitions are
// instant (no blending). At most 8 transitions per layer per step.
//
// Play takes effect at once: GetCurrentStateInfo after Play reports the new
// state.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator_controller.h"

namespace platform::anim {

// What GetCurrentStateInfo reports; all zero when there is no such layer.
struct AnimatorStateInfo {
  int32_t shortNameHash = 0;
  int32_t fullPathHash = 0;
  float normalizedTime = 0;  // grows past 1
  float length = 0;          // seconds of one cycle at speed 1
  float speed = 0;           // the state's own multiplier
  bool loop = false;

  bool IsName(std::string_view name) const;
};

// What a listener receives when an event fires.
struct AnimationEvent {
  std::string_view name;
  int32_t nameHash = 0;
  int layer = 0;
  int32_t stateHash = 0;       // short name hash of the state that holds it
  float normalizedTime = 0;    // the event's time within its cycle (0..1)
};

class AnimatorCore {
 public:
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  AnimatorCore() = default;
  explicit AnimatorCore(std::shared_ptr<const AnimatorController> controller);
  virtual ~AnimatorCore() = default;

  static int32_t StringToHash(std::string_view name) { return anim::StringToHash(name); }

  // Replaces the controller and rebinds (default states, default parameters).
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const std::shared_ptr<const AnimatorController>& GetController() const { return controller_; }
  bool HasController() const { return controller_ != nullptr; }

  // Back to every layer's default state at time 0 and every parameter's default.
  void Rebind();

  // Moves time forward by `seconds` (>= 0; negative and non-finite values count
  // as 0), scaled by the speed. Fires events and takes transitions.
  void Advance(float seconds) {
    Settle();
    Step(StepSeconds(seconds));
  }

  // Starts a state by short or full name hash. layer -1: the first layer that
  // has the state. normalizedTime kKeepTime: a state that is already current
  // keeps running, another starts at 0; any other value (re)starts the state
  // there. Returns false, changing nothing, when no such state exists.
  bool Play(int32_t stateHash, int layer = -1, float normalizedTime = kKeepTime);
  bool Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);

  // Playback multiplier, >= 0 (0 pauses). SetSpeed clamps to [0, speedCap].
  void SetSpeed(float speed);
  float GetSpeed() const { return speed_; }
  // Upper bound for SetSpeed (infinity by default); lowering it clamps the
  // current speed.
  void SetSpeedCap(float cap);
  float GetSpeedCap() const { return speedCap_; }

  int layerCount() const;
  int GetLayerIndex(std::string_view layerName) const;  // -1 when absent
  AnimatorStateInfo GetCurrentStateInfo(int layer) const;
  bool HasState(int layer, int32_t stateHash) const;

  // Parameters by name or hash. Unknown names and wrong kinds are ignored
  // (getters return the type's zero).
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void SetTrigger(int32_t hash);
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  void ResetTrigger(int32_t hash);
  void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
  void SetInteger(int32_t hash, int value);
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
  int GetInteger(int32_t hash) const;
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  void SetBool(int32_t hash, bool value);
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  bool GetBool(int32_t hash) const;
  void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
  void SetFloat(int32_t hash, float value);
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
  float GetFloat(int32_t hash) const;
  // Whether a trigger is set and not yet consumed.
  bool IsTriggerSet(int32_t hash) const;

  // Listeners for events by event name; ids are never reused. Listeners may be
  // added or removed while events are being delivered.
  using EventListener = std::function<void(const AnimationEvent&)>;
  int AddEventListener(std::string_view eventName, EventListener listener);
  void RemoveEventListener(int id);

 protected:
  // What Advance makes of its seconds: positive finite values as they are,
  // anything else 0. One unsigned comparison of the bits tells a positive
  // finite value (the bits 1 to those of the largest float) from zero,
  // negatives, infinity and NaN.
  static double StepSeconds(float seconds) {
    return std::bit_cast<uint32_t>(seconds) - 1u < std::bit_cast<uint32_t>(std::numeric_limits<float>::max())
               ? seconds
               : 0.0;
  }

  // Advance's step, of seconds made by StepSeconds; true when every layer
  // only moved its playhead.
  bool Step(double dt) {
    // Most steps of most animators only move each layer's playhead at the
    // rate it kept: done here, inline, so such a step costs no call; the
    // first layer that may fire an event or leave its state hands the rest
    // of the step to the full one. Nothing a listener does can happen here.
    // Layers exist only with a controller (Rebind makes them from it).
    const uint32_t speedBits = std::bit_cast<uint32_t>(speed_);
    LayerState* const first = layers_.data();
    LayerState* const last = first + layers_.size();
    for (LayerState* l = first; l != last; ++l) {
      if (l->rateState == l->state && l->rateSpeedBits == speedBits) {
        const double q = l->time + dt * l->rate;
        if (q < l->plainBelow) {
          l->time = q;
          l->startInclusive = false;
          continue;
        }
      }
      AdvanceFrom(static_cast<int>(l - first), dt);
      return false;
    }
    return true;
  }

  // The steps of `count` seconds (made by StepSeconds) in turn, made at
  // `speed` (the speed in force when they were owed), as that many Steps,
  // bit for bit; a lone layer's run of plain steps costs a multiply and an
  // add each.
  void Replay(float speed, const double* seconds, size_t count);

  // An owner that steps the core on its own schedule may let it fall behind
  // that schedule while nothing can be seen of the steps it owes: no
  // listener to hear an event. While `behind_` is set, every call that
  // reads or changes what steps move first calls CatchUp, which owes the
  // core's steps up to now; with keepUp the owner steps it on time from then
  // on (a listener was added).
  bool behind_ = false;
  virtual void CatchUp(bool keepUp) { (void)keepUp; }
  // While behind, a speed change: true when the owner keeps the steps owed
  // so far to be made at the old speed, false when they are to be made now.
  virtual bool OweAtSpeed(float oldSpeed) {
    (void)oldSpeed;
    return false;
  }
  // While behind, a change that leaves nothing of the owed steps to be seen:
  // they are dropped.
  virtual void DropOwed() {}
  void Settle() const {
    // The steps are owed, not a change a caller could see.
    if (behind_) const_cast<AnimatorCore*>(this)->CatchUp(false);
  }
  bool HasListeners() const { return !listeners_.empty(); }

 private:
  struct Value {
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct LayerState {
    int state = 0;
    double time = 0;          // normalized
    bool startInclusive = true;
    uint64_t generation = 0;  // bumped whenever the state is (re)entered
    // The state's normalized rate at the animator's speed, kept with the
    // state and speed it was worked out for: most frames step the same state
    // at the same speed.
    int rateState = -1;
    uint32_t rateSpeedBits = 0;
    double rate = 0;
    // The state's plainStepsBelow: a step ending below it only moves the
    // playhead.
    double plainBelow = 0;
  };
  struct Listener {
    int id;
    int32_t nameHash;
    EventListener fn;
    bool removed = false;
  };

  int Param(int32_t hash, ParameterType type) const;
  // Works out the layer's rate for its state at the animator's speed, unless
  // kept for them already.
  void KeepRate(LayerState& l, const StateDef& s) const {
    if (l.rateState == l.state && l.rateSpeedBits == std::bit_cast<uint32_t>(speed_)) return;
    l.rate = static_cast<double>(speed_) * s.speed / s.length;  // normalized per second
    l.rateState = l.state;
    l.rateSpeedBits = std::bit_cast<uint32_t>(speed_);
  }
  // KeepRate for every layer's current state.
  void KeepRates();
  void ReplayAtSpeed(const double* seconds, size_t count);
  void Enter(int layer, int state, double time);
  void AdvanceLayer(int layer, double seconds);
  // Advance's full step, from that layer on (the ones before it have moved).
  void AdvanceFrom(int layer, double dt);
  bool Holds(const TransitionDef& t) const;
  void Take(int layer, const TransitionDef& t, double time);
  bool TryInstantTransition(int layer);
  // Fires the events of the current state crossed in the window; false when a
  // listener changed the layer's state.
  bool FireEvents(int layer, double from, double to, bool inclusiveFrom);
  void Dispatch(const AnimationEvent& e);

  std::shared_ptr<const AnimatorController> controller_;
  // Controllers replaced while Advance runs, kept until it returns.
  std::vector<std::shared_ptr<const AnimatorController>> retired_;
  int advanceDepth_ = 0;
  uint64_t generations_ = 0;
  std::vector<Value> values_;
  std::vector<LayerState> layers_;
  std::vector<std::shared_ptr<Listener>> listeners_;
  int nextListenerId_ = 1;
  int dispatchDepth_ = 0;
  bool listenersDirty_ = false;
  float speed_ = 1;
  float speedCap_ = std::numeric_limits<float>::infinity();
};

}  // namespace platform::anim
