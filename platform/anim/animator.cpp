#include "platform/anim/animator.h"

#include "platform/engine/runtime.h"

namespace platform::anim {

void Animator::Update() {
  const engine::Time& t = runtime().time();
  Advance(updateMode == AnimatorUpdateMode::Unscaled ? t.unscaledDeltaTime() : t.deltaTime());
}

void Animator::OnDisable() {
  // Still enabled here means the object went inactive (or is being destroyed).
  if (!keepStateOnDisable && enabled()) Rebind();
}

}  // namespace platform::anim
