/*
 * Runs the life of two pooled bombs: placement, waiting, blast and return to the pool. On the
 * server SetBombPosition places a bomb and sends clients its path value; a fuse or an enemy's
 * touch then sets off the blast, which applies the effects and tells clients to show it. Clients
 * apply no damage or stun, just move, show and hide their copies. Both bombs share the base's
 * recycle countdown, in which a negative value means no explosion is running.
 */
#include "battle/abilities/projectiles/bombs.h"

#include <array>

#include "battle/abilities/projectiles/traps.h"
#include "battle/enemies/battle_context.h"
#include "battle/enemies/enemy.h"
#include "battle/enemies/spawner.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/net/network.h"
#include "platform/physics/physics_world.h"

namespace battle::abilities {

using platform::Vector3;

namespace {

// The enemies of a side within `radius` of `centre`, at most 30, in the
// physics world's order.
std::vector<enemies::Enemy*> EnemiesInSphere(Vector3 centre, float radius, int side) {
  // The limit of 30 counts colliders, so those that EnemyOf rejects use up slots too. Without a
  // physics world the list is empty.
  std::vector<enemies::Enemy*> out;
  auto* world = platform::physics::PhysicsWorld::Find(*platform::engine::Runtime::Current());
  if (!world) return out;
  std::array<platform::physics::Collider*, 30> found{};
  const int n = world->OverlapSphere(centre, radius, Throw::EnemyLayerMask(side), found);
  for (int i = 0; i < n; ++i)
    if (auto* e = Throw::EnemyOf(*found[static_cast<size_t>(i)])) out.push_back(e);
  return out;
}
}  // namespace

void NetPoint::Serialize(platform::net::NetworkWriter& w) const {
  w.WriteFloat(x);
  w.WriteFloat(y);
  w.WriteFloat(z);
}
// Must read the fields in the order Serialize writes them, as the stream carries no names.
void NetPoint::Deserialize(platform::net::NetworkReader& r) {
  x = r.ReadFloat();
  y = r.ReadFloat();
  z = r.ReadFloat();
}

// ---- shared ----

bool BombBase::Server() const { return battle_ && battle_->role.serverActive; }
bool BombBase::Client() const { return battle_ && battle_->role.clientActive; }

bool BombBase::Networked() const {
  auto* net = platform::net::Network::Of(runtime());
  return net && net->server().active() && isServer();
}

void BombBase::ShowOnClient() {
  // A host shows the server's own object.
  if (!isServer() && !gameObject().activeSelf()) gameObject().SetActive(true);
}

void BombBase::StartExplosion(float scale) {
  shownExplosionScale = scale;
  // Starting this timer makes exploding() true; Tick counts it down and ends the explosion.
  recycleIn_ = EXPLOSION_TIME;
}

void BombBase::Tick(float dt) {
  if (recycleIn_ < 0) return;
  recycleIn_ -= dt;
  if (recycleIn_ <= 0) ExplosionAndRecycle();
}

void BombBase::ExplosionAndRecycle() {
  recycleIn_ = -1;
  shownExplosionScale = 0;
  if (Server()) {
    if (battle_->spawner) battle_->spawner->RecycleObject(&gameObject(), true);
  } else if (!isServer()) {
    // A phone's copy hides until the server throws the pooled bomb again.
    gameObject().SetActive(false);
  }
}

Vector3 BombBase::ClientPoint(int user, float pathValue) const {
  // Each client places the bomb in its own view: side 0 if the bomb belongs to the local player, 1
  // otherwise. That is why the path value is sent and not the server's point.
  const int side = user == battle_->Match().LocalPlayerIndex() ? 0 : 1;
  return battle_->spawner ? battle_->spawner->GetThrowableTargetPosition(side, pathValue) : Vector3{};
}

// ---- nuke-duke bomb ----

void DukeNukeBomb::OnEnable() {
  // The fuse burns on the server alone and starts when the object is enabled, not when
  // SetBombPosition is called.
  fuse_ = Server() ? FUSE : -1;
  recycleIn_ = -1;
}

void DukeNukeBomb::SetBombPosition(Vector3 point, int user, float pathValue) {
  if (!Server()) return;
  trapPosition = NetPoint(point);
  userIndex = user;
  transform().SetPosition(point);
  if (Networked()) RPCClientBombActivation(user, pathValue);
}

void DukeNukeBomb::Update() {
  const float dt = FrameTime();
  if (fuse_ >= 0) {
    fuse_ -= dt;
    if (fuse_ <= 0) {
      // Cleared before the blast so that it fires once; later frames fall through to Tick.
      fuse_ = -1;
      DukeNukeBombExplosion(userIndex.Get(), radius, damage);
    }
    return;
  }
  Tick(dt);
}

void DukeNukeBomb::DukeNukeBombExplosion(int user, float r, int d) {
  if (!Server()) return;
  const auto& ctx = context();
  const float chance = static_cast<float>(
      ctx.Match().CriticalRate() + ctx.Match().CriticalChanceAddition(static_cast<int>(core::UnitName::NUKE_DUKE), user));
  for (enemies::Enemy* e : EnemiesInSphere(transform().position(), r, user)) {
    // One critical draw per enemy, made before either hit.
    const bool critical = ctx.Random().CriticalChanceRandomNext(user, chance);
    if (isSecondAwakenEnabled)
      e->NukeDukeAwakenAttack(secondAwakenPercentageDamage, user, DEALER, isHacked, partialHackValue,
                              partialHackChance, true, false, towerIndex, SPECIAL_HACK);
    // The awakened hit above may already have killed the enemy, so the normal hit checks again.
    if (e->IsAlive)
      e->UpdateHealth(d, user, critical, true, towerIndex, DEALER, isHacked, true, partialHackValue,
                      partialHackChance, SPECIAL_HACK, true);
  }
  if (Networked()) RPCClientExplosion(r);
  // Turns the blast radius into a display scale: a radius of 5 shows at scale 2. The bomb stays
  // out for EXPLOSION_TIME before it is recycled.
  StartExplosion(r / PARTS_SCALE_RADIUS);
}

void DukeNukeBomb::OnActivation(int32_t user, float value) {
  ShowOnClient();
  transform().SetPosition(ClientPoint(user, value));
}

void DukeNukeBomb::OnExplosion(float r) { StartExplosion(r / PARTS_SCALE_RADIUS); }

// ---- joker bomb ----

void JokerBomb::Awake() { touch_ = gameObject().GetComponent<platform::physics::BoxCollider>(); }

void JokerBomb::SetTouch(bool on) {
  // The flag is kept beside the collider's own state so that touchable() and OnTriggerEnter work
  // even when there is no collider.
  touchOn_ = on;
  if (touch_) touch_->SetEnabled(on);
}

void JokerBomb::OnEnable() {
  recycleIn_ = -1;
  SetTouch(false);
  // A bomb whose state already says it is lying can be touched at once; a fresh one waits out
  // LANDING first.
  if (isActive.Get()) SetTouch(true);
  else armIn_ = LANDING;
}

void JokerBomb::SetBombPosition(float pathValue, Vector3 point, int user) {
  if (!Server()) return;
  trapInterpolation = pathValue;
  trapPosition = NetPoint(point);
  userIndex = user;
  transform().SetPosition(point);
  // Marks the bomb as lying for clients that join later. It does not enable touch, which still
  // waits for the landing timer.
  isActive = true;
  if (Networked()) RPCClientBombActivation(pathValue, user);
}

void JokerBomb::Update() {
  const float dt = FrameTime();
  if (armIn_ >= 0) {
    armIn_ -= dt;
    if (armIn_ <= 0) {
      armIn_ = -1;
      SetTouch(true);
    }
  }
  Tick(dt);
}

void JokerBomb::OnTriggerEnter(platform::physics::Collider& other) {
  // The isActive test stops a second enemy touching in the same physics step from setting off
  // another blast.
  if (!Server() || !touchOn_ || !isActive.Get()) return;
  if (Throw::EnemyOf(other)) JokerBombExplosion(userIndex.Get(), radius, stunDuration);
}

void JokerBomb::JokerBombExplosion(int user, float r, float duration) {
  if (!Server()) return;
  for (enemies::Enemy* e : EnemiesInSphere(transform().position(), r, user)) {
    // The Ghost and graveyard mini-bosses are passed over; the rest still get stunned.
    if (e->ResistsEffects()) continue;
    // A stun of 4 seconds lasts 2 on a boss.
    e->GetStunnedForDuration(user, e->IsBoss() ? duration * 0.5f : duration, false, unitName);
  }
  if (Networked()) RPCClientExplosion(r);
  isActive = false;
  SetTouch(false);
  shownExplosionScale = r;
  // Called directly, without StartExplosion, so the server's bomb returns to the pool at once
  // while clients show the explosion for EXPLOSION_TIME.
  ExplosionAndRecycle();
}

void JokerBomb::OnStartClient() { ShowIfLying(); }

void JokerBomb::ShowIfLying() {
  // The explosion call hides it as it hides a copy that saw the landing.
  if (isServer() || !isClient() || !isActive.Get()) return;
  OnActivation(trapInterpolation.Get(), userIndex.Get());
}

void JokerBomb::OnActivation(float value, int32_t user) {
  ShowOnClient();
  transform().SetPosition(ClientPoint(user, value));
}

void JokerBomb::OnExplosion(float r) {
  // Cleared on the copy itself so that ShowIfLying does not show it as lying once it has blown up.
  isActive = false;
  StartExplosion(r);
}

}  // namespace battle::abilities
