/*
 * Flies an object along a path in a timed sequence, burns the enemies it touches and destroys it
 * at the end. SetAndStartPhoenix stores the values that FollowPath and the trigger handlers then
 * read, so it must run first.
 */
#include "battle/enemies/phoenix_attack.h"

#include "battle/enemies/enemy.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform_tweens.h"
#include "platform/tween/runner.h"

namespace battle::enemies {

namespace tw = platform::tween;

void PhoenixAttack::SetAndStartPhoenix(int playerIndex, float burnHealth, float interval,
                                       const std::array<platform::Vector3, 4>& flightPath, int duration,
                                       bool isCoop) {
  const float y = isCoop ? (playerIndex == 0 ? 0.0f : 180.0f) : (playerIndex == 0 ? 90.0f : 270.0f);
  transform().SetRotation(platform::Quaternion::Euler({0, y, 0}));
  burnHealthPercentage = burnHealth;
  burnInterval = interval;
  path = flightPath;
  pathDuration = duration;
  userIndex = playerIndex;
  FollowPath(isCoop);
}

// The legs take d, 2d and d; co-op drops the first. A duration of 12 gives 3, 6 and 3 seconds, or
// 8 and 4 in co-op. path[0] is not a target: flight starts from the current position.
void PhoenixAttack::FollowPath(bool isCoop) {
  tween.Kill();
  auto& self = transform();
  const float total = static_cast<float>(pathDuration);
  const float d = isCoop ? total / 3.0f : total * 0.25f;
  tween = runtime().tweens().NewSequence();
  tween.SetUpdate(tw::UpdateKind::Fixed);
  if (!isCoop) {
    tween.Append(platform::engine::TweenMove(self, path[1], d));
    tween.AppendCallback([this] { TurnPhoenix(); });
  }
  tween.Append(platform::engine::TweenMove(self, path[2], 2.0f * d));
  tween.AppendCallback([this] { TurnPhoenix(); });
  tween.Append(platform::engine::TweenMove(self, path[3], d));
  tween.AppendCallback([this] { platform::engine::GameObject::Destroy(&gameObject()); });
  tween.SetTarget(this);
}

// Adds a quarter turn to the current rotation while the next leg is already under way.
void PhoenixAttack::TurnPhoenix() {
  const float angle = userIndex == 0 ? -90.0f : 90.0f;
  platform::engine::TweenLocalRotate(transform(), {0, angle, 0}, 0.5f, tw::RotationPath::AddLocal)
      .SetUpdate(tw::UpdateKind::Fixed);
}

void PhoenixAttack::OnTriggerEnter(platform::physics::Collider& other) {
  if (other.gameObject().tag != "Enemy") return;
  if (auto* e = other.gameObject().GetComponent<Enemy>(); e && e->IsAlive)
    e->BurnEffect(burnHealthPercentage, burnInterval, userIndex, "Phoenix");
}

void PhoenixAttack::OnTriggerExit(platform::physics::Collider& other) {
  if (other.gameObject().tag != "Enemy") return;
  // IsAlive is not asked here, so the burn also stops on an enemy that died inside.
  if (auto* e = other.gameObject().GetComponent<Enemy>()) e->StopBurnEffect();
}

// The sequence's callbacks hold this object, so it must not outlive it.
void PhoenixAttack::OnDestroy() { tween.Kill(); }

}  // namespace battle::enemies
