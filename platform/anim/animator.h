// The animator component: an AnimatorCore (states, parameters, transitions,
// events; see animator_core.h) stepped by its object's frame. It draws
// nothing, so a match server without a screen plays the same states, at the
// same times, with the same events, as a client.
//
// Each Update it advances by the frame's scaled delta time (or the unscaled
// one). Disabling the component pauses it where it is. Deactivating its
// object stops it too and, unless keepStateOnDisable is set, rebinds it, so it
// starts from its default states when the object is shown again.
#pragma once

#include <memory>

#include "platform/anim/animator_core.h"
#include "platform/engine/behaviour.h"

namespace platform::anim {

enum class AnimatorUpdateMode { Scaled, Unscaled };

class Animator : public engine::Behaviour, public AnimatorCore {
 public:
  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> controller) : AnimatorCore(std::move(controller)) {}

  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Scaled;
  bool keepStateOnDisable = false;

 protected:
  void Update() override;
  void OnDisable() override;
};

}  // namespace platform::anim
