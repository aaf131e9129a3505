/*
 * Runs two area hazards, a stationary cloud that damages on timers and a ring of blades that
 * damages on contact. The cloud is set up by SetDamageValue, waits out an arming delay, then keeps
 * one timer per enemy inside it until its lifetime ends. Trigger events add and remove those
 * enemies between ticks. The orbiter turns its own transform, carrying its child blades along, and
 * each blade passes its contacts back to the orbiter, which hands them to the current attack. Both
 * go back to the spawner's pool when done, so setup has to reset what the previous use left
 * behind.
 */
#include "battle/abilities/projectiles/area_objects.h"

#include <algorithm>
#include <cmath>

#include "battle/abilities/attacks/thrown_attacks.h"
#include "battle/abilities/projectiles/traps.h"
#include "battle/enemies/battle_context.h"
#include "battle/enemies/enemy.h"
#include "battle/enemies/services.h"
#include "battle/enemies/spawner.h"
#include "platform/anim/particle_effect.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"

namespace battle::abilities {

using platform::Vector3;

// ---- plague cloud ----

void PlagueCloud::Awake() { collider_ = gameObject().GetComponent<platform::physics::BoxCollider>(); }

void PlagueCloud::OnEnable() {
  // A pooled cloud may come back with its collider still on from the last use; it stays off until
  // Update arms it.
  if (collider_) collider_->SetEnabled(false);
}

void PlagueCloud::SetDamageValue(int damage, float interval, float lifetime, int user, const std::string& unitName,
                                 bool hacked, float partialHack, int tower) {
  damageValue = damage;
  damageInterval = interval;
  duration = lifetime;
  userIndex = user;
  plagueUnitName = unitName;
  isHacked = hacked;
  infectedPartialHackValue = partialHack;
  infectedCloudTowerIndex = tower;
  plaguePairs.clear();
  for (auto* p : gameObject().GetComponentsInChildren<platform::anim::ParticleEffect>(true)) {
    // Particles live half a second less than the cloud, so a 3 second cloud emits 2.5 second
    // particles; short clouds are floored at 0.
    p->startLifetime = std::max(0.0f, lifetime - 0.5f);
    p->Play();
  }
  armIn_ = Throw::ARM_DELAY;
  // Lifetime runs from the same moment as the arming delay, so the delay uses up part of it.
  life_ = lifetime;
}

void PlagueCloud::Update() {
  if (life_ < 0) return;
  const float dt = FrameTime();
  if (armIn_ >= 0) {
    armIn_ -= dt;
    if (armIn_ <= 0) {
      armIn_ = -1;
      if (collider_) {
        collider_->SetEnabled(true);
        // Catches the enemies already standing in the box when it arms, since OnTriggerEnter
        // ignores contacts made before that.
        for (enemies::Enemy* e : Throw::EnemiesInBox(*collider_, userIndex, MAX_CAUGHT_ON_ARMING))
          StartPlagueDamageInterval(e);
      }
    }
  }
  // Each pair's own timer; a tick may drop pairs, so walk by index.
  for (size_t i = 0; i < plaguePairs.size();) {
    Pair& p = plaguePairs[i];
    p.nextTick -= dt;
    if (p.nextTick > 0) {
      ++i;
      continue;
    }
    // Adding the interval instead of resetting it carries the overshoot: a timer at -0.1 with a
    // 0.5 interval restarts at 0.4. A long frame still gives one tick per pair.
    p.nextTick += damageInterval;
    const size_t before = plaguePairs.size();
    // May erase from plaguePairs, which invalidates p, so p must not be used after this call.
    PlagueDamage(p.enemy.get());
    // If pairs were dropped, another one may have moved into slot i, so the index stays.
    if (plaguePairs.size() == before) ++i;
  }
  life_ -= dt;
  if (life_ <= 0) End();
}

bool PlagueCloud::EnemyExists(const enemies::Enemy* enemy) const {
  return std::any_of(plaguePairs.begin(), plaguePairs.end(), [&](const Pair& p) { return p.enemy.get() == enemy; });
}

void PlagueCloud::StartPlagueDamageInterval(enemies::Enemy* enemy) {
  // The EnemyExists test keeps one pair per enemy, so an enemy found both by the arming query and
  // by a trigger event is not hit on two timers.
  if (!enemy || !enemy->IsAlive || EnemyExists(enemy)) return;
  // The pair goes in before the first hit, which lands at once; the next follows one
  // damageInterval later.
  plaguePairs.push_back({platform::engine::Ref<enemies::Enemy>(enemy), damageInterval});
  PlagueDamage(enemy);
}

void PlagueCloud::PlagueDamage(enemies::Enemy* enemy) {
  if (!enemy || !enemy->IsAlive) {
    // Sweeps out every dead or vanished enemy, not just the one passed in. The null test has to
    // come first because the last test dereferences the reference.
    std::erase_if(plaguePairs, [&](const Pair& p) { return !p.enemy.get() || p.enemy.get() == enemy || !p.enemy->IsAlive; });
    return;
  }
  bool critical = false;
  if (battle_ && battle_->role.serverActive)
    critical = battle_->Random().CriticalChanceRandomNext(userIndex, static_cast<float>(battle_->Match().CriticalRate()));
  enemy->PlagueEffectDamage(damageValue, userIndex, plagueUnitName, isHacked, infectedPartialHackValue, critical,
                            infectedCloudTowerIndex);
}

void PlagueCloud::OnTriggerEnter(platform::physics::Collider& other) {
  if (life_ < 0 || armIn_ >= 0) return;
  if (auto* e = Throw::EnemyOf(other)) StartPlagueDamageInterval(e);
}

void PlagueCloud::OnTriggerExit(platform::physics::Collider& other) {
  auto* e = other.gameObject().GetComponent<enemies::Enemy>();
  // An object without an Enemy gives null here, which matches only pairs whose enemy no longer
  // exists.
  std::erase_if(plaguePairs, [&](const Pair& p) { return p.enemy.get() == e; });
}

void PlagueCloud::End() {
  // Negative timers mark the cloud idle: alive() turns false, and Update and OnTriggerEnter return
  // early.
  life_ = armIn_ = -1;
  plaguePairs.clear();
  if (battle_ && battle_->spawner) battle_->spawner->RecycleObject(&gameObject(), false);
}

// ---- orbiter ----

void OrbiterBlade::OnTriggerEnter(platform::physics::Collider& other) {
  if (!orbiter) return;
  if (auto* e = Throw::EnemyOf(other)) orbiter->OnOrbiterBladeHit(e);
}

platform::engine::Transform& Orbiter::Blade(size_t i) const { return blades_[i]->transform(); }

float Orbiter::Angle() const {
  // One second into a 4 second revolution is 90 degrees, negated when isUser is set. A revolution
  // time of 0 or less gives 0 instead of dividing by it.
  const float a = orbitRevTime > 0 ? 360.0f * turn_ / orbitRevTime : 0.0f;
  return isUser ? -a : a;
}

void Orbiter::StartOrbiter(OrbitAttack* attack, int amount, float revTime, bool user, int tower) {
  paused = false;
  orbitAttack = attack;
  orbitRevTime = revTime;
  isUser = user;
  orbiterTowerIndex = tower;
  bladeAmount = std::clamp(amount, 0, MAX_BLADES);
  SetBlades();
  isAlive = true;
  turn_ = 0;
}

// Refreshes a running orbiter without touching turn_, paused or the tower index, so the blades do
// not jump back to the start of the revolution.
void Orbiter::UpdateOrbiter(OrbitAttack* attack, Vector3 centre, int amount, float revTime, bool user) {
  orbitAttack = attack;
  isUser = user;
  if ((transform().position() - centre).sqrMagnitude() >= 1e-10f) transform().SetPosition(centre);
  bladeAmount = std::clamp(amount, 0, MAX_BLADES);
  orbitRevTime = revTime;
  SetBlades();
  isAlive = true;
}

void Orbiter::SetBlades() {
  // RecycleOrbiter deactivates the blades but keeps them, so a reused orbiter must wake them even
  // when the count is unchanged.
  for (auto* b : blades_) b->gameObject().SetActive(true);
  const size_t n = static_cast<size_t>(bladeAmount);
  // Blades are laid out again only when their number changes.
  if (blades_.size() == n) return;
  while (blades_.size() < n) {
    auto* obj = platform::engine::GameObject::Create("OrbiterBlade");
    obj->transform().SetParent(&transform(), false);
    auto* sphere = obj->AddComponent<platform::physics::SphereCollider>();
    sphere->SetRadius(0.4f);
    sphere->SetTrigger(true);
    auto* blade = obj->AddComponent<OrbiterBlade>();
    blade->orbiter = this;
    blades_.push_back(blade);
  }
  while (blades_.size() > n) {
    platform::engine::Object::Destroy(&blades_.back()->gameObject());
    blades_.pop_back();
  }
  const float step = n ? 360.0f / static_cast<float>(n) : 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const float theta = step * static_cast<float>(i);
    const float rad = theta * 3.14159265358979f / 180.0f;
    auto& t = blades_[i]->transform();
    // Blades are spaced evenly on the circle: with 4 the step is 90 degrees, so blade 1 sits at
    // (0, 0, RADIUS), turned by -90 when isUser is set and by 90 otherwise.
    t.SetLocalPosition({RADIUS * std::cos(rad), 0, RADIUS * std::sin(rad)});
    t.SetLocalRotation(platform::Quaternion::Euler({0, (isUser ? 0.0f : 180.0f) - theta, 0}));
  }
}

void Orbiter::Update() {
  if (!isAlive || paused || orbitRevTime <= 0 || !std::isfinite(orbitRevTime)) return;
  // The remainder keeps turn_ below one revolution; the guard above keeps zero and non-finite
  // times out of fmod.
  turn_ = std::fmod(turn_ + FrameTime(), orbitRevTime);
  transform().SetRotation(platform::Quaternion::Euler({0, Angle(), 0}));
}

void Orbiter::ActivateBlades(bool active) {
  for (auto* b : blades_)
    if (auto* c = b->gameObject().GetComponent<platform::physics::SphereCollider>()) c->SetEnabled(active);
}

void Orbiter::StopOrbiting() {
  // Repeated calls do nothing. turn_ is kept, so ContinueOrbiting resumes from the same angle.
  if (paused) return;
  paused = true;
  ActivateBlades(false);
}

void Orbiter::ContinueOrbiting() {
  if (!paused) return;
  paused = false;
  ActivateBlades(true);
}

float Orbiter::GetTweenPosition() const { return isAlive ? turn_ : 0.0f; }

void Orbiter::SetTweenPositionOnReconnection(float position) {
  // Negative positions count as 0 and long ones wrap: 5.5 seconds in a 4 second revolution becomes
  // 1.5.
  if (orbitRevTime > 0) turn_ = std::fmod(std::max(0.0f, position), orbitRevTime);
  transform().SetRotation(platform::Quaternion::Euler({0, Angle(), 0}));
}

void Orbiter::RecycleOrbiter() {
  // A second call returns here, so the object is not handed to the pool twice.
  if (!isAlive) return;
  isAlive = paused = false;
  orbitAttack = nullptr;
  for (auto* b : blades_) b->gameObject().SetActive(false);
  if (battle_ && battle_->spawner) battle_->spawner->RecycleObject(&gameObject(), false);
}

void Orbiter::OnOrbiterBladeHit(enemies::Enemy* enemy) {
  // orbitAttack is null after recycling, so a late blade contact is dropped.
  if (!orbitAttack || paused) return;
  if (EnemyTarget* target = orbitAttack->context().Targets().Target(enemy))
    orbitAttack->BladeAttack(*target, orbiterTowerIndex);
}

}  // namespace battle::abilities
