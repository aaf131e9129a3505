// The pooled projectile of single-target attacks. It flies to its enemy
// while following it (flight time fixed at launch: distance / 25), applies a
// copy of the firing attack on arrival, and returns to its pool. When the
// target is gone first, or the hit takes no health, the bullet is dropped
// and the firing unit gets its shot back at once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/abilities/ability_ports.h"
#include "battle/abilities/targets/held_target.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ref.h"

namespace battle::units {
class Unit;
}

namespace battle::abilities {

class BaseAttack;
class BulletFlights;
class EnemyAdapter;
class UnitAttack;

class Bullet : public platform::engine::Behaviour {
 public:
  static constexpr float speed = 25;
  static constexpr float Y_POSITION_OFFSET = 5;

  // Launches at `target` with the attack copy to apply on arrival; no target
  // gives the unit its shot back and returns the bullet.
  void BulletSingleFire(EnemyTarget* target, std::shared_ptr<BaseAttack> attackObject,
                        int modelIndex, bool isCritical, int damageDealerTowerIndex,
                        float interpolation, int subState, bool isSpecialShot);
  void DestroyBulletWithoutDamage();
  void RecycleOnFailedAttack();
  void RecycleBullet();
  void ExplosionAndRecycle();

  bool IsAlive() const { return isAlive; }
  bool InPool() const { return inPool_; }

  units::Unit* myUnit = nullptr;
  HeldTarget targetEnemy;
  std::shared_ptr<BaseAttack> attack;
  int modelIndex = 0;
  int subState = 0;
  platform::Vector3 worldPosition;

 protected:
  // A bullet made with its pool is among the ones the pool's behaviour calls
  // from the moment the update pass would list it until the pass would pass
  // it by: started and enabled.
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  friend class BulletPool;
  friend class BulletFlights;
  void Arrive();

  bool isAlive = false;
  bool inPool_ = true;
  bool recyclePending_ = false;
  bool isCritical_ = false;
  bool isSpecialShot_ = false;
  int towerIndex_ = -1;
  float duration_ = 0;
  float elapsed_ = 0;
  platform::Vector3 startOffset_;
  // From the start offset to the end point (the enemy's hit height), fixed at launch.
  platform::Vector3 toEnd_;
  // The target as the match's enemy adapter (null for another kind of
  // target): the flight asks it directly, not through two virtual calls.
  EnemyAdapter* adapter_ = nullptr;
  class BulletPool* pool_ = nullptr;
  // Set for a bullet made with the pool: it is out of the update pass's
  // list and called by this behaviour, in `order_`.
  platform::engine::Ref<BulletFlights> flights_;
  uint32_t order_ = 0;
  // Its place among its player's bullets in the pool.
  uint32_t poolIndex_ = 0;
  uint8_t poolSide_ = 0;
  bool hasStarted_ = false;
};

// The bullets of one match: each player's own, taken oldest free first,
// returned by the bullets themselves one frame after their flight ends. The
// two players' bullets are made in pairs, so both boards' bullets stand in
// the same order among each other in every frame's update: whether a bullet
// sees its target die in this frame or the next never depends on the board.
//
// The bullets made with the pool stand together in registration order, just
// after a behaviour of the pool's own that calls them in that order at its
// place in the update pass. So a launch and a return show and hide a bullet's
// object without adding it to the pass's list and taking it out again, and
// every call comes where and when the bullet's own entry would have had it:
// one launched ahead of the pass's place is called in that pass, one behind
// it waits for the next. Bullets grown later stand after other behaviours
// and keep entries of their own.
class BulletPool {
 public:
  // `size` bullets for each player.
  explicit BulletPool(int size, const AbilityContext* context = nullptr);
  // A bullet of `userIndex` placed at `position` and shown; grows that
  // player's bullets when all are in flight.
  Bullet* SpawnBullet(platform::Vector3 position, int userIndex = 0);
  void RecycleObject(Bullet& bullet);
  const AbilityContext& context() const { return context_ ? *context_ : AbilityContext::Default(); }
  int InFlight() const;

 private:
  Bullet* Create(int side);
  std::array<std::vector<Bullet*>, 2> bullets_;
  // A bit for each of a player's bullets, set while it is in the pool: the
  // first free one is found from these words, without reading the bullets.
  std::array<std::vector<uint64_t>, 2> free_;
  const AbilityContext* context_;
  // Null while the pool makes no more bullets of its own (after the
  // constructor, or with none).
  BulletFlights* makingFor_ = nullptr;
};

}  // namespace battle::abilities
