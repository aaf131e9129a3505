// The shown model of one unit kind on one board slot, as far as the match
// depends on it: it plays the attack state on its animator and, through a
// delayed call, releases the unit's shot at the firing point of the
// animation. This runs on the match server as on the clients, in the
// Runtime's time; the drawing belongs to the screen.
//
// Timing: L is the animation length the attack loop passes (seconds), t the
// replay's start point in the cycle (0..1) and b the firing point (0.5; 0.85
// for the mana pool). The animator plays at min(1 / L, 12); the shot leaves
// after L x b x (1 - t) seconds, at once when L <= 0, and not at all when the
// replay starts at or past b.
#pragma once

#include <functional>

#include "platform/anim/animator.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace battle::abilities {

class GFXObject : public platform::engine::Behaviour {
 public:
  static constexpr float MAX_ANIMATOR_SPEED = 12;

  // `fire` is the unit's shot; `keepsShotOnPause` is true for the mana pool.
  void Bind(platform::anim::Animator* animator, std::function<void()> fire, bool keepsShotOnPause);

  // Towards a board point or an enemy position; attackType 0..3 picks
  // "AttackTypeN", 4 the constant attack, anything else "Attack".
  void GFXAttack(platform::Vector3 point, float animationLength, float currentAnimationTimer,
                 int attackType, float bulletInterpolation, bool disabledRotation);
  void GFXAttackWithoutTransition(float animationLength, float timer, float bulletInterpolation);
  // Pause keeps the mana pool's pending shot and drops any other kind's.
  void SetAnimatorPause(bool isPause);
  // A kind or level change: pending timers go; resumeAnimation restores speed 1.
  void OnChanged(bool resumeAnimation);
  bool HasPendingShot() const { return attackTween.IsActive(); }

  // The Cyborc's attack from its row and column buffs; unbuffed it
  // alternates laser (1) and axe (0). Sets the bullet's look and returns the type.
  int SetCyborcAttackType(bool columnBuffed, bool rowBuffed);
  // Ends the Cyborc's attack clip (its attack type back to none).
  void StopCyborc();
  // The next of `options` attack clips in turn ("Random Attack" parameter).
  void SetNextGFXAttack(int options);
  // A clip drawn from the Runtime's general random source: presentation
  // only, so no seeded match stream is spent.
  void SetNextRandomGFXAttack(int options);
  int cyborcAttackType = 1;

  platform::anim::Animator* animator() const { return animator_; }
  platform::Vector3 BulletSpawnReference() const;
  int bulletSubState = 0;
  float animatorSpeedCache = 0;

 private:
  void Fire();
  void ArmShot(float seconds);

  platform::anim::Animator* animator_ = nullptr;
  std::function<void()> fire_;
  bool keepsShotOnPause_ = false;
  platform::tween::Tween attackTween, speedTween;
};

}  // namespace battle::abilities
