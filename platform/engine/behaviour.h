// Behaviours: components with life-cycle callbacks, named invokes and
// routines. The Runtime calls, in the order behaviours were added:
//   Awake      once, when added to an active object, or at the object's first
//              activation when added to an inactive one;
//   OnEnable   after Awake and whenever the behaviour becomes enabled and its
//              object active in the hierarchy;
//   Start      once, just before the first Update the behaviour receives;
//   FixedUpdate, Update, LateUpdate   in the frame passes (fixed steps, update
//              pass, late pass), only once started and while enabled and active;
//   OnDisable  when it stops being enabled-and-active, and before OnDestroy;
//   OnDestroy  when destroyed, if Awake ran.
// A behaviour added during the update pass (or later in the frame) gets Start
// and Update from the next frame; one added before the update pass (between
// frames, from the dispatcher or a fixed step) gets them in this frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"

namespace platform::engine {

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  // Delivers OnEnable/OnDisable when the object is active in the hierarchy.
  // Disabling does not stop invokes or routines.
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return alive() && enabled_ && gameObject().activeInHierarchy(); }

  // The frame passes with a callback of their own.
  enum class Pass : uint8_t { Update = 1, LateUpdate = 2, FixedUpdate = 4 };
  // Takes the behaviour out of one pass's calls (false) or puts it back
  // (true, as every behaviour starts): one whose callback has nothing to do
  // until something happens to it stops costing that pass a visit, and the
  // code that makes that something happen puts it back. Those called keep
  // registration order. From inside a running pass, one taken out before its
  // turn is not called in it, one put back ahead of the pass's place is and
  // one behind it waits for the next pass, as for enabling and disabling,
  // which leave this choice as it is.
  void SetInPass(Pass pass, bool called);
  bool inPass(Pass pass) const { return (leftPasses_ & static_cast<uint8_t>(pass)) == 0; }
  // The last frame whose update pass has reached this behaviour's place in
  // registration order, whether it was called or not: the current frame
  // from the moment the pass calls this behaviour or a later one, the one
  // before until then. One that left the update pass can tell by it which
  // frames' Updates it went without.
  int64_t updatePassFrame() const;

  // Named invokes, in scaled seconds. They run in the frame's invoke pass once
  // due (due ones in due-time order, then scheduling order). Scheduling a name
  // again adds another call; it does not replace the pending one.
  void Invoke(std::string name, float delaySeconds, std::function<void()> fn);
  // First call after `firstSeconds`, then every `periodSeconds` on a fixed
  // phase (first + k * period), however late a frame runs. A period <= 0 is
  // refused (logged).
  void InvokeRepeating(std::string name, float firstSeconds, float periodSeconds, std::function<void()> fn);
  // Cancels every pending call of that name on this behaviour.
  void CancelInvoke(std::string_view name);
  // Cancels every pending call on this behaviour.
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;

  // Starts a routine owned by this behaviour; it runs to its first wait now.
  // Refused (logged, empty handle) when the object is inactive or destroyed.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

 protected:
  Behaviour() { isBehaviour_ = true; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Application events, delivered to active and enabled behaviours.
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationFocus(bool focused) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class Runtime;
  friend class GameObject;

  // Laid out by size, so the flags, the index and the frame fill two words.
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  // OnEnable was delivered and OnDisable not yet.
  bool enableDelivered_ = false;
  uint8_t ownPasses_ = 0;  // set by the Runtime when registered
  uint8_t listed_ = 0;     // the Runtime's pass lists that hold it
  uint8_t leftPasses_ = 0; // passes it was taken out of (SetInPass)
  // Position in the Runtime's list of behaviours.
  uint32_t behaviourIndex_ = 0;
  // The frame count (low bits) at its last OnDisable: a pass list keeps the
  // entry of one disabled a short while, as pooled ones soon come back.
  uint32_t disabledFrame_ = 0;
  // Its place in the order the passes call behaviours in: when it was
  // registered, or the place kept for it (Runtime::KeepPlace).
  uint64_t order_ = 0;
};

inline Behaviour* Component::AsBehaviour() { return isBehaviour_ ? static_cast<Behaviour*>(this) : nullptr; }

}  // namespace platform::engine
