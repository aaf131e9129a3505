/*
 * Takes the thrown objects through one throw at a time, from spawn hook to return to the pool. The
 * hook stores landing point and side; the throw call that must follow takes the attack copy,
 * restarts the clock and sets isAlive, without which Update does nothing. Arming sets isActive and
 * looks once for enemies already inside, while later ones come through the trigger callback.
 * Damage goes through the attack copy, which the recycle methods release before the object goes
 * back to its spawner. The magnet has no throw and no clock: its trigger callbacks do the work.
 */
#include "battle/abilities/projectiles/traps.h"

#include <algorithm>
#include <array>

#include "battle/abilities/attacks/thrown_attacks.h"
#include "battle/enemies/enemy.h"
#include "battle/enemies/spawner.h"
#include "core/constants.h"
#include "platform/anim/sprite_sheet_timer.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/physics/physics_world.h"

namespace battle::abilities {

using platform::Vector3;

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// The graphics are the first child by convention; an object without children gives null, so
// callers test the result.
platform::engine::Transform* Graphics(platform::engine::Transform& t) {
  return t.childCount() > 0 ? t.GetChild(0) : nullptr;
}
}  // namespace

float FrameTime() {
  auto* rt = platform::engine::Runtime::Current();
  return rt ? rt->time().deltaTime() : 0.0f;
}

// ---- shared steps ----

float Throw::GraphicsLift(Vector3 landing, int side) {
  // Depth runs from z = -7 (lift 0.2) to z = 7 (lift -0.2), and x adds up to 0.2 for side 0 or
  // takes off up to 0.2 for the other. A landing at x = 0, z = 0 has depth 0.5, so a = 0 and b =
  // 0.5 * 0.2: the lift is 0.1 for side 0 and -0.1 for side 1.
  const float depth = (landing.z + 7.0f) / 14.0f;
  const float a = depth < 0 ? 0.2f : 0.2f - 0.4f * Clamp01(depth);
  const float b = Clamp01((landing.x + 5.51f) / 11.02f) * (side == 0 ? 0.2f : -0.2f);
  return a + b;
}

int Throw::EnemyLayerMask(int side) {
  return 1 << (side == 0 ? core::Constants::USER_ENEMY_LAYER_INDEX : core::Constants::OPPONENT_ENEMY_LAYER_INDEX);
}

enemies::Enemy* Throw::EnemyOf(platform::physics::Collider& collider) {
  if (collider.gameObject().tag != "Enemy") return nullptr;
  auto* e = collider.gameObject().GetComponent<enemies::Enemy>();
  // A dead enemy's object can still have a collider in the world, so the alive test belongs here,
  // where both the box query and the trigger callbacks pass.
  return e && e->IsAlive ? e : nullptr;
}

std::vector<enemies::Enemy*> Throw::EnemiesInBox(const platform::physics::BoxCollider& box, int side, int max) {
  std::vector<enemies::Enemy*> out;
  auto* world = platform::physics::PhysicsWorld::Find(*platform::engine::Runtime::Current());
  if (!world) return out;
  std::array<platform::physics::Collider*, 16> found{};
  const Vector3 centre = box.transform().position() + box.centre();
  // The cap counts colliders before EnemyOf filters them, so fewer than max enemies may come back.
  // The buffer holds 16, and a larger max is cut to that.
  const int n = world->OverlapBox(centre, box.size() * 0.5f, platform::Quaternion::identity(), EnemyLayerMask(side),
                                  std::span(found.data(), static_cast<size_t>(std::min<int>(max, 16))));
  for (int i = 0; i < n; ++i)
    if (auto* e = EnemyOf(*found[static_cast<size_t>(i)])) out.push_back(e);
  return out;
}

// ---- spike trap ----

void Trap::Awake() {
  collider_ = gameObject().GetComponent<platform::physics::BoxCollider>();
  explosion_ = gameObject().GetComponentInChildren<platform::anim::SpriteSheetTimer>(true);
  // The end of the explosion is what sends an exploded trap back to its pool.
  if (explosion_) explosion_->AddFinishedListener([this] { RecycleTrap(); });
  // Kept once as the base for the lift; adding the lift to the current position instead would pile
  // it up over the pooled object's throws.
  if (auto* gfx = Graphics(transform())) gfxStartPosition = gfx->localPosition();
}

void Trap::OnTrapSpawn(Vector3 target, float interpolation, float flightTime, bool enhanced, int user) {
  targetPosition = target;
  trapInterpolation = interpolation;
  speed = flightTime;
  isEnhancedTrap = enhanced;
  userIndex = user;
  if (auto* gfx = Graphics(transform())) {
    // The last throw left the graphics at another scale (zero after a hit, then the recycled
    // size), so each spawn sets it again.
    gfx->SetLocalScale(gfxStartSize);
    gfx->SetLocalPosition(gfxStartPosition + Vector3::up() * Throw::GraphicsLift(target, user));
  }
}

// Needs OnTrapSpawn first, since the flight uses its targetPosition and speed. Without an active
// server the call changes nothing and the trap stays idle.
void Trap::ThrowTrap(std::shared_ptr<PorcupineTrapAttack> attack, int index, int tower) {
  if (!attack || !attack->context().role.serverActive) {
    platform::log::Warn("Trap::ThrowTrap called when the server was not active");
    return;
  }
  _porcupineTrapAttack = std::move(attack);
  trapIndex = index;
  trapTowerIndex = tower;
  isAlive = true;
  isActive = false;
  from_ = transform().position();
  flown_ = 0;
  // Negative means no arming is pending; Update sets the countdown on landing.
  armIn_ = -1;
  flying_ = true;
}

void Trap::Update() {
  if (!isAlive) return;
  const float dt = FrameTime();
  if (flying_) {
    flown_ += dt;
    // A flight time of zero or less lands at once and avoids the division. With speed 0.1 and
    // frames of 0.04 s, t goes 0.4, 0.8, then 1 by the clamp, so the trap never overshoots.
    const float t = speed <= 0 ? 1.0f : std::min(flown_ / speed, 1.0f);
    transform().SetPosition(from_ + (targetPosition - from_) * t);
    if (t >= 1) {
      flying_ = false;
      armIn_ = Throw::ARM_DELAY;
    }
    // The landing frame leaves here too, so the arming countdown starts with the next frame's
    // time.
    return;
  }
  if (armIn_ >= 0) {
    armIn_ -= dt;
    if (armIn_ <= 0) {
      // Cleared before arming, because a countdown that ended at exactly 0 would pass the test
      // above again next frame.
      armIn_ = -1;
      Arm();
    }
  }
}

void Trap::Arm() {
  // Must come before the query: DestroyTrapOnEnemy ignores a trap that is not active. The query is
  // needed because enemies that entered during flight or delay were turned away by OnTriggerEnter.
  isActive = true;
  if (!collider_) return;
  const auto inside = Throw::EnemiesInBox(*collider_, userIndex, 1);
  if (!inside.empty()) DestroyTrapOnEnemy(inside.front());
}

void Trap::OnTriggerEnter(platform::physics::Collider& other) {
  if (!isActive) return;
  if (auto* e = Throw::EnemyOf(other)) DestroyTrapOnEnemy(e);
}

void Trap::DestroyTrapOnEnemy(enemies::Enemy* enemy) {
  if (!isActive || !enemy) return;
  // The Ghost boss and graveyard mini-bosses walk over it; it stays armed.
  if (enemy->ResistsEffects()) return;
  // Disarmed before anything else, so a second enemy entering during the explosion does not set it
  // off again. isAlive stays true until RecycleTrap, which needs it.
  isActive = false;
  // Hides the trap while the explosion plays; the object itself must stay in use until that ends.
  if (auto* gfx = Graphics(transform())) gfx->SetLocalScale(Vector3::zero());
  auto& attack = *_porcupineTrapAttack;
  if (attack.context().role.serverActive) {
    attack.context().Network().SetPorcupineTrapExploded(attack.userIndex, trapIndex);
    // An enemy with no target in the attack's lists takes no damage, but the trap is spent all the
    // same.
    if (EnemyTarget* target = attack.context().Targets().Target(enemy))
      attack.Damage(*target, transform().position(), isEnhancedTrap, false, trapTowerIndex);
  }
  if (explosion_) {
    explosion_->gameObject().SetActive(true);
    explosion_->Play();
  } else {
    // With no explosion there is no finished callback to wait for, so the trap goes back now.
    RecycleTrap();
  }
}

void Trap::RecycleTrap() {
  // Makes a second call harmless: the object would otherwise enter the pool twice for one throw.
  if (!isAlive) return;
  isAlive = false;
  isActive = false;
  flying_ = false;
  ++recycles;
  if (auto* gfx = Graphics(transform())) gfx->SetLocalScale(Vector3::one() * 0.38978f);
  if (explosion_) explosion_->gameObject().SetActive(false);
  _porcupineTrapAttack.reset();
  if (spawner_) spawner_->RecycleObject(&gameObject(), false);
}

// ---- cactivist blocker ----

void CactivistTrap::Awake() { collider_ = gameObject().GetComponent<platform::physics::BoxCollider>(); }

// Maps the place along the path (t) to the blocker's lie, with the diagonals mirrored between
// sides. At t = 0.32 side 0 gets DIAGONAL_LEFT and side 1 DIAGONAL_RIGHT; at t = 0.65 it is the
// other way round. In coop the same 0.32 is still HORIZONTAL.
CactivistTrap::Alignment CactivistTrap::AlignmentFor(float t, int side, bool coop) {
  const Alignment left = side == 0 ? Alignment::DIAGONAL_LEFT : Alignment::DIAGONAL_RIGHT;
  const Alignment right = side == 0 ? Alignment::DIAGONAL_RIGHT : Alignment::DIAGONAL_LEFT;
  if (coop) return t <= 0.45f ? Alignment::HORIZONTAL : t <= 0.5f ? left : Alignment::VERTICAL;
  if (t <= 0.3f) return Alignment::HORIZONTAL;
  if (t <= 0.35f) return left;
  if (t <= 0.63f) return Alignment::VERTICAL;
  if (t <= 0.7f) return right;
  return Alignment::HORIZONTAL;
}

void CactivistTrap::OnCactivistTrapSpawn(Vector3 target, float interpolation, float flightTime, int user) {
  targetPosition = target;
  trapInterpolation = interpolation;
  speed = flightTime;
  userIndex = user;
}

void CactivistTrap::ThrowBlocker(std::shared_ptr<CactivistAttack> attack, int index, int tower) {
  if (!attack || !attack->context().role.serverActive) {
    platform::log::Warn("CactivistTrap::ThrowBlocker called when the server was not active");
    return;
  }
  // Reads the match from attack, so it has to come before the move below empties that pointer.
  alignment = AlignmentFor(trapInterpolation, userIndex, attack->context().Match().IsCoop());
  cactivistAttack = std::move(attack);
  trapIndex = index;
  trapTowerIndex = tower;
  isAlive = true;
  isActive = false;
  armed_ = false;
  enemyList.clear();
  from_ = transform().position();
  elapsed_ = 0;
  // The duration counts from landing, not from arming: a 0.1 s flight and a duration of 5 give 5.1
  // s in total, of which 4.9 s remain when it arms at 0.2 s.
  total_ = speed + cactivistAttack->CurrentDuration();
}

float CactivistTrap::Remaining() const { return isAlive ? std::max(0.0f, total_ - elapsed_) : 0.0f; }

void CactivistTrap::Update() {
  if (!isAlive) return;
  elapsed_ += FrameTime();
  const float t = speed <= 0 ? 1.0f : std::min(elapsed_ / speed, 1.0f);
  transform().SetPosition(from_ + (targetPosition - from_) * t);
  if (!armed_ && elapsed_ >= speed + Throw::ARM_DELAY) {
    // Both flags go up before the query; armed_ keeps the query to one per throw, and isActive
    // lets OnTriggerEnter take over for later arrivals.
    armed_ = isActive = true;
    if (collider_)
      for (enemies::Enemy* e : Throw::EnemiesInBox(*collider_, userIndex, MAX_CAUGHT_ON_ARMING))
        BlockAndCactivateEnemy(e);
  }
  if (elapsed_ >= total_) RecycleBlocker();
}

void CactivistTrap::OnTriggerEnter(platform::physics::Collider& other) {
  if (!isActive) return;
  if (auto* e = Throw::EnemyOf(other)) BlockAndCactivateEnemy(e);
}

void CactivistTrap::BlockAndCactivateEnemy(enemies::Enemy* enemy) {
  if (!enemy || !cactivistAttack) return;
  auto& attack = *cactivistAttack;
  if (!attack.context().role.serverActive) {
    platform::log::Warn("CactivistTrap::BlockAndCactivateEnemy called when the server was not active");
    return;
  }
  // The life number tells a pooled enemy's lives apart. An enemy held in life 3 is skipped when it
  // enters again, but is blocked and hurt anew once it returns in life 4.
  const uint32_t life = enemy->Life();
  if (std::any_of(enemyList.begin(), enemyList.end(),
                  [&](const Held& h) { return h.enemy.get() == enemy && h.life == life; }))
    return;
  // Blocks for the time the blocker has left, so an enemy caught late is not held longer than one
  // caught at arming.
  enemy->GetBlockedForDuration(userIndex, Remaining(), attack.UnitName, false, core::BlockSource::CACTIVIST);
  enemyList.push_back({platform::engine::Ref<enemies::Enemy>(enemy), life});
  // Ended lives leave the list at the next catch.
  std::erase_if(enemyList, [](const Held& h) {
    const enemies::Enemy* e = h.enemy.get();
    return !e || !e->IsAlive || e->Life() != h.life;
  });
  if (enemy->IsAlive)
    if (EnemyTarget* target = attack.context().Targets().Target(enemy))
      attack.Damage(*target, false, trapTowerIndex, false);
}

void CactivistTrap::RecycleBlocker() {
  if (!isAlive) return;
  isAlive = false;
  isActive = false;
  ++recycles;
  // Frees only the lives it caught. An enemy object reused since then may be blocked by something
  // else, and that block is not this one's to end.
  for (const Held& h : enemyList)
    if (enemies::Enemy* e = h.enemy.get(); e && e->Life() == h.life) e->UnBlockEnemy();
  enemyList.clear();
  if (cactivistAttack && cactivistAttack->context().role.serverActive)
    cactivistAttack->context().Network().RemoveCactivistTrap(cactivistAttack->userIndex, trapIndex);
  cactivistAttack.reset();
  if (spawner_) spawner_->RecycleObject(&gameObject(), false);
}

// ---- black hole ----

void BlackHole::Awake() { collider_ = gameObject().GetComponent<platform::physics::BoxCollider>(); }

void BlackHole::OnBlackHoleSpawn(Vector3 target, int user) {
  targetPosition = target;
  userIndex = user;
  if (auto* gfx = Graphics(transform()))
    gfx->SetLocalPosition(Vector3::up() * Throw::GraphicsLift(target, user));
}

void BlackHole::ThrowBlocker(std::shared_ptr<BlackHoleAttack> attack, int index) {
  if (!attack || !attack->context().role.serverActive) {
    platform::log::Warn("BlackHole::ThrowBlocker called when the server was not active");
    return;
  }
  blackHoleAttack = std::move(attack);
  trapIndex = index;
  isAlive = true;
  isActive = armed_ = false;
  currentDestroyCount = 0;
  elapsed_ = 0;
}

void BlackHole::Update() {
  if (!isAlive) return;
  elapsed_ += FrameTime();
  // Growth is linear over 0.3 s: at 0.15 s g is 0.5 and the scale 0.1 + 1.05 * 0.5 = 0.625. After
  // that the clamp keeps it at 1.15.
  const float g = std::min(elapsed_ / GROWTH, 1.0f);
  transform().SetLocalScale(Vector3::one() * (START_SCALE + (FULL_SCALE - START_SCALE) * g));
  if (!armed_ && elapsed_ >= GROWTH + Throw::ARM_DELAY) {
    armed_ = isActive = true;
    if (collider_)
      for (enemies::Enemy* e : Throw::EnemiesInBox(*collider_, userIndex, blackHoleAttack->CurrentBlackHoleLimit)) {
        BlackHoleDamageEnemy(e);
        // Reaching the limit closes the hole inside this loop and resets blackHoleAttack, which
        // the duration test below would then dereference.
        if (!isAlive) return;
      }
  }
  // The duration starts after growth, and the arming delay comes out of it: with a duration of 2
  // the hole arms at 0.4 s and closes at 2.3 s.
  if (elapsed_ >= GROWTH + blackHoleAttack->CurrentDuration) RecycleBlackHole();
}

void BlackHole::OnTriggerEnter(platform::physics::Collider& other) {
  if (auto* e = Throw::EnemyOf(other)) BlackHoleDamageEnemy(e);
}

void BlackHole::BlackHoleDamageEnemy(enemies::Enemy* enemy) {
  // The active test sits here and not in OnTriggerEnter, so enemies touching a growing hole are
  // passed over until the arming query. Those that cannot be one-shot do not count towards the
  // limit.
  if (!isActive || !enemy || !enemy->GetOneShottable() || !blackHoleAttack) return;
  if (EnemyTarget* target = blackHoleAttack->context().Targets().Target(enemy))
    blackHoleAttack->Damage(*target, false, -1, false);
  if (++currentDestroyCount >= blackHoleAttack->CurrentBlackHoleLimit) RecycleBlackHole();
}

void BlackHole::RecycleBlackHole() {
  if (!isAlive) return;
  isAlive = isActive = false;
  currentDestroyCount = 0;
  ++recycles;
  if (blackHoleAttack && blackHoleAttack->context().role.serverActive)
    blackHoleAttack->context().Network().SetGravediggerTrapDestroyed(blackHoleAttack->userIndex, trapIndex);
  blackHoleAttack.reset();
  if (spawner_) spawner_->RecycleObject(&gameObject(), false);
}

// ---- magnet ----

void Magnet::SetMagnet(float radius, float slow) {
  transform().SetLocalScale(Vector3::one() * radius);
  slowPercentage = slow;
}

void Magnet::OnTriggerStay(platform::physics::Collider& other) {
  enemies::Enemy* e = Throw::EnemyOf(other);
  // A client's magnet only shows: the server slows its enemies.
  if (!e || !e->context().role.serverActive) return;
  e->GetMagneted(slowPercentage);
  // The callback repeats for an enemy that stays inside, so it is listed once; the list records
  // who must get LeaveMagnet later.
  if (std::none_of(_enemiesInMagnet.begin(), _enemiesInMagnet.end(), [&](const auto& r) { return r.get() == e; }))
    _enemiesInMagnet.emplace_back(e);
}

void Magnet::OnTriggerExit(platform::physics::Collider& other) {
  // Does not use EnemyOf, which would turn away an enemy that died inside and leave it in the
  // list.
  auto* e = other.gameObject().GetComponent<enemies::Enemy>();
  if (!e) return;
  const auto before = _enemiesInMagnet.size();
  std::erase_if(_enemiesInMagnet, [&](const auto& r) { return r.get() == e || !r.get(); });
  if (_enemiesInMagnet.size() != before) e->LeaveMagnet();
}

void Magnet::DisableMagnet() {
  // Ends the slow here, without relying on exit callbacks, and clears the list so that a second
  // call does nothing.
  for (auto& r : _enemiesInMagnet)
    if (enemies::Enemy* e = r.get()) e->LeaveMagnet();
  _enemiesInMagnet.clear();
}

}  // namespace battle::abilities
