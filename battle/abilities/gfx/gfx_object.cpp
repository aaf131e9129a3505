/*
 * Plays a unit's attack animation and releases its shot after a delay. Two timers do the work:
 * attackTween calls the bound shot, and speedTween returns the animator to speed 1. The animator
 * may be null, and the shot is still timed without it. A pause saves the animator's speed in
 * animatorSpeedCache, where 0 means that nothing is saved.
 */
#include "battle/abilities/gfx/gfx_object.h"

#include <algorithm>

#include "platform/base/random.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"

namespace battle::abilities {

namespace {
// The names every shot plays and sets, hashed once.
using platform::anim::StringToHash;
const int32_t kAttackState = StringToHash("Attack");
const int32_t kConstantAttackState = StringToHash("ConstantAttack");
const int32_t kAttackTrigger = StringToHash("Attack");
const int32_t kAttackTypeParameter = StringToHash("AttackType");
const int32_t kTypeStates[3] = {StringToHash("AttackType1"), StringToHash("AttackType2"),
                                StringToHash("AttackType3")};

// Types 2 and 3 share the third state.
int32_t StateOfType(int attackType) {
  switch (attackType) {
    case 0: return kTypeStates[0];
    case 1: return kTypeStates[1];
    default: return kTypeStates[2];
  }
}
}  // namespace

void GFXObject::Bind(platform::anim::Animator* animator, std::function<void()> fire,
                     bool keepsShotOnPause) {
  animator_ = animator;
  fire_ = std::move(fire);
  keepsShotOnPause_ = keepsShotOnPause;
}

platform::Vector3 GFXObject::BulletSpawnReference() const { return transform().position(); }

void GFXObject::Fire() {
  if (fire_) fire_();
}

// The shot is looked up when the timer ends, so a Bind made meanwhile decides what is fired.
void GFXObject::ArmShot(float seconds) {
  platform::tween::TweenRunner::Current().Rearm(attackTween, seconds, [this] { Fire(); });
}

void GFXObject::GFXAttack(platform::Vector3, float L, float timer, int attackType, float b, bool) {
  const float t = std::clamp(timer, 0.0f, 1.0f);
  const float d = L > 0 ? L * (1 - t) : 0;
  // A length of 0 or less fires whatever the timer says and leaves the animator alone, which also
  // keeps 1 / L below from dividing by zero.
  if (L <= 0) {
    Fire();
    return;
  }
  // Forgets a speed saved by an earlier pause, so a later resume cannot put it over this attack's
  // speed.
  animatorSpeedCache = 0;
  if (animator_) {
    animator_->SetSpeed(std::min(1.0f / L, MAX_ANIMATOR_SPEED));
    if (attackType >= 0 && attackType <= 3) {
      animator_->SetInteger(kAttackTypeParameter, attackType);
      // Only a replay that starts inside the cycle jumps into the state; from 0 just the parameter
      // is set.
      if (timer > 0) animator_->Play(StateOfType(attackType), 0, timer);
    } else if (attackType == 4) {
      animator_->SetTrigger(kAttackTrigger);
      animator_->Play(kConstantAttackState, 0, timer);
    } else {
      animator_->Play(kAttackState, 0, timer);
    }
  }
  // Normal speed returns when the rest of the clip is over: L = 2 and t = 0.25 give 1.5 seconds,
  // with the shot at 0.75 if b is 0.5.
  platform::tween::TweenRunner::Current().Rearm(speedTween, d, [this] {
    if (animator_) animator_->SetSpeed(1);
  });
  if (timer >= b) return;  // this cycle's shot is already past
  ArmShot(L * b * (1 - t));
}

void GFXObject::GFXAttackWithoutTransition(float L, float timer, float b) {
  animatorSpeedCache = 0;
  if (animator_) {
    animator_->SetSpeed(L > 0 ? std::min(1.0f / L, MAX_ANIMATOR_SPEED) : MAX_ANIMATOR_SPEED);
    animator_->Play(kAttackState, 0, timer);
  }
  // This test comes before the one on the length, so a start past the firing point gives no shot
  // even when L is 0, unlike in GFXAttack.
  if (timer >= b) return;
  if (L <= 0) {
    Fire();
    return;
  }
  ArmShot(L * b * (1 - std::clamp(timer, 0.0f, 1.0f)));
}

void GFXObject::SetAnimatorPause(bool isPause) {
  if (isPause) {
    if (keepsShotOnPause_) {
      attackTween.Pause();
    } else {
      attackTween.Kill();
    }
    // Left running, this timer would set the speed to 1 in the middle of the pause.
    speedTween.Kill();
    // A second pause finds speed 0 and skips this, so the saved speed is not overwritten with 0.
    if (animator_ && animator_->GetSpeed() > 0) {
      animatorSpeedCache = animator_->GetSpeed();
      animator_->SetSpeed(0);
    }
    return;
  }
  if (animatorSpeedCache <= 0) return;
  if (keepsShotOnPause_) attackTween.Play();
  if (animator_) animator_->SetSpeed(animatorSpeedCache);
  animatorSpeedCache = 0;
}

void GFXObject::StopCyborc() {
  if (animator_) animator_->SetInteger(kAttackTypeParameter, -1);
}

int GFXObject::SetCyborcAttackType(bool columnBuffed, bool rowBuffed) {
  if (columnBuffed && !rowBuffed) {
    cyborcAttackType = 1;
    bulletSubState = 4;
  } else if (rowBuffed && !columnBuffed) {
    cyborcAttackType = 0;
    bulletSubState = 2;
  } else if (rowBuffed && columnBuffed) {
    cyborcAttackType = 2;
    bulletSubState = 3;
  } else {
    // After StopCyborc the parameter is -1 and the stored type decides: a stored 0 gives type 1
    // with look 0.
    const int shown = animator_ ? animator_->GetInteger(kAttackTypeParameter) : cyborcAttackType;
    if (shown == 0 || cyborcAttackType == 0) {
      cyborcAttackType = 1;
      bulletSubState = 0;
    } else if (shown == 1 || cyborcAttackType == 1) {
      cyborcAttackType = 0;
      bulletSubState = 1;
    }
  }
  return cyborcAttackType;
}

void GFXObject::SetNextGFXAttack(int options) {
  if (!animator_) return;
  // With 3 options the clips run 0, 1, 2 and back to 0.
  const int next = animator_->GetInteger("Random Attack") + 1;
  animator_->SetInteger("Random Attack", next >= options ? 0 : next);
}

void GFXObject::SetNextRandomGFXAttack(int options) {
  auto* rt = platform::engine::Runtime::Current();
  if (!animator_ || !rt) return;
  animator_->SetInteger("Random Attack", rt->random().Range(0, options));
}

// Killing attackTween keeps the previous kind's shot from leaving later. Without resumeAnimation
// the saved speed stays, so a paused model remains paused and can still be resumed.
void GFXObject::OnChanged(bool resumeAnimation) {
  attackTween.Kill();
  speedTween.Kill();
  if (resumeAnimation) {
    if (animator_) animator_->SetSpeed(1);
    animatorSpeedCache = 0;
  }
}

}  // namespace battle::abilities
