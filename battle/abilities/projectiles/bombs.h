// The bombs the board's rules drop onto the enemy path, networked objects
// of the spawn front: the nuke-duke bomb blasts every enemy in its radius
// one second after landing; the joker bomb lies armed until an enemy
// touches it and then stuns every enemy in its radius (bosses half as
// long). The match server decides; clients place and blow them up from
// the server's remote calls, and a late client finds a lying joker bomb
// from its synchronised state.
#pragma once

#include <string>

#include "battle/abilities/ability_ports.h"
#include "battle/enemies/pooled_objects.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/sync_var.h"
#include "platform/physics/collider.h"

namespace battle::enemies {
struct BattleContext;
}

namespace battle::abilities {

// A point as it travels.
struct NetPoint {
  float x = 0, y = 0, z = 0;
  NetPoint() = default;
  explicit NetPoint(platform::Vector3 v) : x(v.x), y(v.y), z(v.z) {}
  platform::Vector3 Vector() const { return {x, y, z}; }
  bool operator==(const NetPoint&) const = default;
  void Serialize(platform::net::NetworkWriter& w) const;
  void Deserialize(platform::net::NetworkReader& r);
};

class BombBase : public platform::net::NetworkBehaviour {
 public:
  static constexpr float EXPLOSION_TIME = 1.0f;
  explicit BombBase(enemies::BattleContext* battle) : battle_(battle) {}
  // The services the blast draws from (criticals); none: no criticals.
  void SetContext(const AbilityContext* c) { context_ = c; }
  const AbilityContext& context() const { return context_ ? *context_ : AbilityContext::Default(); }
  // Explosion shown, then back to the pool after EXPLOSION_TIME.
  bool exploding() const { return recycleIn_ >= 0; }
  float shownExplosionScale = 0;

 protected:
  bool Server() const;
  bool Client() const;
  // Remote calls go out only from a spawned object on an active server.
  bool Networked() const;
  // A phone's copy shows from the server's activation call (a joker bomb
  // already lying when the phone joins: from its state) to the end of its
  // explosion (the server keeps its pooled bombs spawned).
  void ShowOnClient();
  void StartExplosion(float scale);
  void Tick(float dt);
  void ExplosionAndRecycle();
  platform::Vector3 ClientPoint(int userIndex, float pathValue) const;

  enemies::BattleContext* battle_;
  const AbilityContext* context_ = nullptr;
  float recycleIn_ = -1;
};

class DukeNukeBomb final : public BombBase, public enemies::IPooledBomb {
 public:
  static constexpr float FUSE = 1.0f;
  static constexpr float PARTS_SCALE_RADIUS = 2.5f;
  static constexpr const char* DEALER = "Zuve Zoze";
  static constexpr int SPECIAL_HACK = -4;

  explicit DukeNukeBomb(enemies::BattleContext* battle) : BombBase(battle) {}

  // Server: lands at the point and tells the clients.
  void SetBombPosition(platform::Vector3 bombPosition, int userIndex, float bombPathValue) override;
  void DukeNukeBombExplosion(int userIndex, float radius, int damage);

  platform::net::SyncVar<int32_t> userIndex{this, 0};
  platform::net::SyncVar<NetPoint> trapPosition{this};
  platform::net::SyncVar<float> trapInterpolation{this, 0.0f};
  platform::net::Rpc<int32_t, float> RPCClientBombActivation{
      this, "RPCClientBombActivation", [this](int32_t user, float value) { OnActivation(user, value); }};
  platform::net::Rpc<float> RPCClientExplosion{this, "RPCClientExplosion",
                                               [this](float r) { OnExplosion(r); }};

  float radius = 0;
  int damage = 0;
  bool isHacked = false;
  float partialHackValue = 0, partialHackChance = 0;
  bool isSecondAwakenEnabled = false;
  float secondAwakenPercentageDamage = 0;
  int towerIndex = -1;
  std::string unitName;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void OnActivation(int32_t user, float value);
  void OnExplosion(float r);
  float fuse_ = -1;
};

class JokerBomb final : public BombBase, public platform::physics::ITriggerListener {
 public:
  static constexpr float LANDING = 0.7f;

  explicit JokerBomb(enemies::BattleContext* battle) : BombBase(battle) {}

  // Server: lies armed at the point from the landing on.
  void SetBombPosition(float pathInterpolation, platform::Vector3 bombPosition, int userIndex);
  // Stuns every enemy in the radius (bosses half as long); enemies that
  // resist effects are passed over. Then explodes and goes back.
  void JokerBombExplosion(int userIndex, float radius, float stunDuration);
  void OnTriggerEnter(platform::physics::Collider& other) override;
  bool touchable() const { return touchOn_; }
  // Phone: a copy whose state has it lying shows at its point in this
  // phone's view (a phone that joins while the bomb lies never gets the
  // landing call). A rejoining phone runs it again once it knows its player.
  void ShowIfLying();

  platform::net::SyncVar<int32_t> userIndex{this, 0};
  platform::net::SyncVar<bool> isActive{this, false};
  platform::net::SyncVar<NetPoint> trapPosition{this};
  platform::net::SyncVar<float> trapInterpolation{this, 0.0f};
  platform::net::Rpc<float, int32_t> RPCClientBombActivation{
      this, "RPCClientBombActivation", [this](float value, int32_t user) { OnActivation(value, user); }};
  platform::net::Rpc<float> RPCClientExplosion{this, "RPCClientExplosion",
                                               [this](float r) { OnExplosion(r); }};

  float radius = 0, stunDuration = 0;
  std::string unitName;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnStartClient() override;

 private:
  void OnActivation(float value, int32_t user);
  void OnExplosion(float r);
  void SetTouch(bool on);
  platform::physics::BoxCollider* touch_ = nullptr;
  float armIn_ = -1;
  bool touchOn_ = false;
};

}  // namespace battle::abilities
