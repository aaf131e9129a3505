// Objects thrown onto the enemy path, each a pooled object of the spawn
// front: the porcupine's spike trap and the cactivist's blocker. Both fly
// to their landing point in 0.1 s, arm 0.1 s later with one box query for
// enemies already standing there, and then react to enemies entering their
// trigger box. Each returns itself to its pool exactly once per throw.
#pragma once

#include <memory>
#include <vector>

#include "battle/enemies/pooled_objects.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ref.h"
#include "platform/physics/collider.h"

namespace platform::anim {
class SpriteSheetTimer;
}
namespace battle::enemies {
class Enemy;
class Spawner;
}  // namespace battle::enemies

namespace battle::abilities {

// The current frame's length in scaled seconds (0 with no Runtime), by which
// the thrown objects and the attack loop step.
float FrameTime();

class PorcupineTrapAttack;
class CactivistAttack;
class BlackHoleAttack;

// The steps every thrown object shares.
struct Throw {
  static constexpr float ARM_DELAY = 0.1f;
  // The graphics' lift over the landing point, by its place on the board.
  static float GraphicsLift(platform::Vector3 landing, int side);
  // The layer bit of a side's enemies.
  static int EnemyLayerMask(int side);
  // The enemy on a collider's object, when it is one and alive.
  static enemies::Enemy* EnemyOf(platform::physics::Collider& collider);
  // The enemies inside the object's box trigger, at most `max`, in
  // registration order.
  static std::vector<enemies::Enemy*> EnemiesInBox(const platform::physics::BoxCollider& box, int side, int max);
};

class Trap final : public platform::engine::Behaviour,
                   public enemies::IPooledTrap,
                   public platform::physics::ITriggerListener {
 public:
  explicit Trap(enemies::Spawner* spawner) : spawner_(spawner) {}

  void OnTrapSpawn(platform::Vector3 targetPosition, float trapInterpolation, float flightTime,
                   bool isEnhancedTrap, int userIndex) override;
  // Server: starts the flight with the attack copy that deals the damage.
  void ThrowTrap(std::shared_ptr<PorcupineTrapAttack> attack, int trapIndex, int trapTowerIndex);
  void DestroyTrapOnEnemy(enemies::Enemy* enemy);
  void RecycleTrap();

  void OnTriggerEnter(platform::physics::Collider& other) override;

  bool IsAlive() const { return isAlive; }
  bool IsActive() const { return isActive; }
  int UserIndex() const { return userIndex; }
  float Speed() const { return speed; }

  std::shared_ptr<PorcupineTrapAttack> _porcupineTrapAttack;
  int userIndex = 0, trapIndex = 0, trapTowerIndex = -1;
  platform::Vector3 targetPosition;
  float speed = 0.1f, trapInterpolation = 0;
  bool isAlive = false, isActive = false, isEnhancedTrap = false;
  platform::Vector3 gfxStartPosition, gfxStartSize{1, 1, 1};
  // Throws recycled, for the pool's own checks.
  int recycles = 0;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Arm();

  enemies::Spawner* spawner_;
  platform::physics::BoxCollider* collider_ = nullptr;
  platform::anim::SpriteSheetTimer* explosion_ = nullptr;
  platform::Vector3 from_;
  float flown_ = 0, armIn_ = -1;
  bool flying_ = false;
};

class CactivistTrap final : public platform::engine::Behaviour,
                            public enemies::IPooledBlocker,
                            public platform::physics::ITriggerListener {
 public:
  enum class Alignment { HORIZONTAL = 0, VERTICAL = 1, DIAGONAL_RIGHT = 2, DIAGONAL_LEFT = 3 };
  static constexpr int MAX_CAUGHT_ON_ARMING = 10;

  explicit CactivistTrap(enemies::Spawner* spawner) : spawner_(spawner) {}

  void OnCactivistTrapSpawn(platform::Vector3 targetPosition, float trapInterpolation, float flightTime,
                            int userIndex) override;
  static Alignment AlignmentFor(float t, int side, bool isCoop);
  // Server: flight, arming, then the attack copy's duration; ends recycled.
  void ThrowBlocker(std::shared_ptr<CactivistAttack> attack, int trapIndex, int trapTowerIndex);
  void BlockAndCactivateEnemy(enemies::Enemy* enemy);
  void RecycleBlocker();

  void OnTriggerEnter(platform::physics::Collider& other) override;

  // Seconds of the blocker's life left (0 once it has ended).
  float Remaining() const;

  std::shared_ptr<CactivistAttack> cactivistAttack;
  int userIndex = 0, trapIndex = 0, trapTowerIndex = -1;
  platform::Vector3 targetPosition;
  float speed = 0.1f, trapInterpolation = 0;
  bool isAlive = false, isActive = false;
  Alignment alignment = Alignment::HORIZONTAL;
  // The enemies it holds, each with the life it caught: an entry stands for
  // that life only, never for the pooled object's next one.
  struct Held {
    platform::engine::Ref<enemies::Enemy> enemy;
    uint32_t life = 0;
  };
  std::vector<Held> enemyList;
  int recycles = 0;

 protected:
  void Awake() override;
  void Update() override;

 private:
  enemies::Spawner* spawner_;
  platform::physics::BoxCollider* collider_ = nullptr;
  platform::Vector3 from_;
  float elapsed_ = 0, total_ = 0;
  bool armed_ = false;
};

// The grave digger's black hole: grows at its point on the path, arms, and
// destroys outright up to its limit of the enemies that touch it (those
// that can be one-shot), then closes; it also closes when its time ends.
class BlackHole final : public platform::engine::Behaviour,
                        public enemies::IPooledBlackHole,
                        public platform::physics::ITriggerListener {
 public:
  static constexpr float GROWTH = 0.3f, FULL_SCALE = 1.15f, START_SCALE = 0.1f;

  explicit BlackHole(enemies::Spawner* spawner) : spawner_(spawner) {}

  void OnBlackHoleSpawn(platform::Vector3 targetPosition, int userIndex) override;
  // Server: growth, arming, then the attack copy's duration.
  void ThrowBlocker(std::shared_ptr<BlackHoleAttack> attack, int trapIndex);
  void BlackHoleDamageEnemy(enemies::Enemy* enemy);
  void RecycleBlackHole();

  void OnTriggerEnter(platform::physics::Collider& other) override;
  int UserIndex() const { return userIndex; }

  std::shared_ptr<BlackHoleAttack> blackHoleAttack;
  platform::Vector3 targetPosition;
  int userIndex = 0, trapIndex = 0, currentDestroyCount = 0;
  bool isAlive = false, isActive = false;
  int recycles = 0;

 protected:
  void Awake() override;
  void Update() override;

 private:
  enemies::Spawner* spawner_;
  platform::physics::BoxCollider* collider_ = nullptr;
  float elapsed_ = 0;
  bool armed_ = false;
};

// The black widow's magnet at its unit's slot: slows the enemies inside on
// every fixed step; leaving (or the magnet going away) ends the slow.
class Magnet final : public platform::engine::Behaviour,
                     public enemies::IPooledMagnet,
                     public platform::physics::ITriggerListener {
 public:
  void SetMagnet(float magnetRadius, float slow) override;
  void DisableMagnet() override;
  void OnTriggerStay(platform::physics::Collider& other) override;
  void OnTriggerExit(platform::physics::Collider& other) override;

  float slowPercentage = 0;
  std::vector<platform::engine::Ref<enemies::Enemy>> _enemiesInMagnet;
};

}  // namespace battle::abilities
