// Pooled objects that hurt the enemies inside an area over time: the plague
// cloud an infected enemy leaves where it died, and the scary crow's
// orbiter, whose blades circle its board slot and cut the enemies they
// touch. Both run on the server and on every client; only the server draws
// criticals.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle/enemies/pooled_objects.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ref.h"
#include "platform/physics/collider.h"

namespace battle::enemies {
class Enemy;
struct BattleContext;
}  // namespace battle::enemies

namespace battle::abilities {

class OrbitAttack;

class PlagueCloud final : public platform::engine::Behaviour,
                          public enemies::IPooledPlagueCloud,
                          public platform::physics::ITriggerListener {
 public:
  static constexpr int MAX_CAUGHT_ON_ARMING = 10;
  explicit PlagueCloud(enemies::BattleContext* battle) : battle_(battle) {}

  void SetDamageValue(int damageValue, float damageInterval, float duration, int userIndex,
                      const std::string& unitName, bool isHacked, float partialHackValue,
                      int damageDealerTowerIndex) override;
  void StartPlagueDamageInterval(enemies::Enemy* enemy);
  void PlagueDamage(enemies::Enemy* enemy);
  bool EnemyExists(const enemies::Enemy* enemy) const;

  void OnTriggerEnter(platform::physics::Collider& other) override;
  void OnTriggerExit(platform::physics::Collider& other) override;

  int damageValue = 0, userIndex = 0, infectedCloudTowerIndex = -1;
  float damageInterval = 1, duration = 0, infectedPartialHackValue = 0;
  std::string plagueUnitName;
  bool isHacked = false;
  struct Pair {
    platform::engine::Ref<enemies::Enemy> enemy;
    float nextTick = 0;
  };
  std::vector<Pair> plaguePairs;
  bool alive() const { return life_ >= 0; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void End();
  enemies::BattleContext* battle_;
  platform::physics::BoxCollider* collider_ = nullptr;
  float life_ = -1, armIn_ = -1;
};

class OrbiterBlade final : public platform::engine::Behaviour, public platform::physics::ITriggerListener {
 public:
  void OnTriggerEnter(platform::physics::Collider& other) override;
  class Orbiter* orbiter = nullptr;
};

class Orbiter final : public platform::engine::Behaviour {
 public:
  static constexpr int MAX_BLADES = 6;
  static constexpr float RADIUS = 2.0f;

  explicit Orbiter(enemies::BattleContext* battle) : battle_(battle) {}

  void StartOrbiter(OrbitAttack* attack, int bladeAmount, float orbitRevTime, bool isUser, int towerIndex);
  void UpdateOrbiter(OrbitAttack* attack, platform::Vector3 centre, int bladeAmount, float orbitRevTime,
                     bool isUser);
  void StopOrbiting();
  void ContinueOrbiting();
  // Blades' trigger volumes on or off (the unit's pause of its timers).
  void ActivateBlades(bool active);
  // Seconds into the current revolution (0 when not turning).
  float GetTweenPosition() const;
  void SetTweenPositionOnReconnection(float tweenPosition);
  void RecycleOrbiter();
  void OnOrbiterBladeHit(enemies::Enemy* enemy);

  // Degrees about the vertical axis now (side 0 turns the other way).
  float Angle() const;
  size_t BladeCount() const { return blades_.size(); }
  platform::engine::Transform& Blade(size_t i) const;

  OrbitAttack* orbitAttack = nullptr;
  float orbitRevTime = 1;
  int bladeAmount = 0, orbiterTowerIndex = -1;
  bool isAlive = false, isUser = true, paused = false;

 protected:
  void Update() override;

 private:
  void SetBlades();
  enemies::BattleContext* battle_;
  std::vector<OrbiterBlade*> blades_;
  float turn_ = 0;  // seconds into the revolution
};

}  // namespace battle::abilities
