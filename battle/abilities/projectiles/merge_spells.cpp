/*
 * Moves a pooled star through a timed fall and the explosion that follows. Starting sets falling_;
 * Update then slides the star to its target, runs the completion once on landing and starts the
 * explosion clock. When that clock runs out, Recycle resets the star and hands it back to the
 * spawner.
 */
#include "battle/abilities/projectiles/merge_spells.h"

#include <algorithm>

#include "battle/enemies/spawner.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"

namespace battle::abilities {

using platform::Vector3;

void StarfallEffect::StartStarfallEffect(Vector3 at, std::function<void()> onComplete) {
  from_ = at + Vector3{START_OFFSET, 0, START_OFFSET};
  target = at;
  onComplete_ = std::move(onComplete);
  transform().SetPosition(from_);
  elapsed_ = 0;
  explodedFor_ = -1;
  falling_ = true;
}

void StarfallEffect::ManualTrigger() { StartStarfallEffect(target, nullptr); }

void StarfallEffect::Update() {
  const float dt = platform::engine::Runtime::Current()->time().deltaTime();
  if (falling_) {
    elapsed_ += dt;
    const float t = fallDuration <= 0 ? 1.0f : std::min(elapsed_ / fallDuration, 1.0f);
    transform().SetPosition(Vector3::Lerp(from_, target, t));
    if (t < 1) return;
    falling_ = false;
    starShown = false;
    explodedFor_ = 0;
    if (auto done = std::move(onComplete_)) done();
    onComplete_ = nullptr;
    return;
  }
  if (explodedFor_ < 0) return;
  explodedFor_ += dt;
  // With the defaults the trail shrinks from 7 to 0 in 0.3 s, so 0.15 s after landing it is 3.5.
  trailScale = trailDuration <= 0 ? 0.0f : std::max(0.0f, 7.0f * (1.0f - explodedFor_ / trailDuration));
  // The explosion's particles have stopped.
  if (explodedFor_ >= explosionDuration) Recycle();
}

void StarfallEffect::Reset() {
  starShown = true;
  trailScale = 7;
}

void StarfallEffect::Recycle() {
  explodedFor_ = -1;
  falling_ = false;
  // A start does not restore the star or its trail, so the next fall relies on this.
  Reset();
  if (spawner_) spawner_->RecycleObject(&gameObject(), false);
}

}  // namespace battle::abilities
