// EnemySync: the networked half of a pooled enemy object. On the match server
// it copies the enemy's synchronised values into its SyncVars after each
// frame's work (the network layer then sends only what changed) and carries
// the enemy's remote calls; on a client its hooks write the received values
// into the client's copy of the enemy and run the copy's client bodies.
// NetEnemyNetwork is the EnemyNetwork that routes an enemy's calls through
// its object's EnemySync.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "battle/enemies/services.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/sync_var.h"

namespace battle::enemies {

class Enemy;

// How many kinds of enemy calls there are.
inline constexpr int kEnemyRpcCount = static_cast<int>(EnemyRpc::StoneEffectBoss) + 1;

class EnemySync final : public platform::net::NetworkBehaviour {
 public:
  EnemySync();

  // The enemy on the same object; null without one.
  Enemy* enemy() { return Resolve(); }

  // Server: the enemy's values into the synchronised variables.
  void PushState();
  // Server: sends one of the enemy's calls to every client.
  void Send(const Enemy& enemy, EnemyRpc call, std::span<const float> args);
  // Client: the reconnection requests. The server answers the connection the
  // command came from, whatever player index it names, so no client can
  // have another player's copies rebuilt.
  void RequestReconnectionData(int playerIndex);
  void RequestBossActivation(int playerIndex);

  template <class T>
  using SyncVar = platform::net::SyncVar<T>;

  // Wire order (each member's bit in the change mask is its position here).
  SyncVar<bool> isPoisonedHacked;
  SyncVar<float> poisonDamageInterval;
  SyncVar<float> cactivistDamageInterval;
  SyncVar<float> increasedDamageTakenPercentage;
  SyncVar<int16_t> currentStunStack;
  SyncVar<int16_t> currentPoisonDamage;
  SyncVar<int16_t> currentCactivistDamage;
  SyncVar<bool> isInfected;
  SyncVar<bool> isPoisoned;
  SyncVar<bool> isCactivisted;
  SyncVar<bool> isCactivistedHacked;
  SyncVar<bool> isInfectedHacked;
  SyncVar<bool> IsAlive;
  SyncVar<int32_t> health;
  SyncVar<bool> isEnemyActive;
  SyncVar<int16_t> enemyID;
  SyncVar<platform::net::NetworkObjectRef> positionSync;
  SyncVar<bool> isNextPoisonAttackCritical;
  SyncVar<bool> isNextCactivistAttackCritical;
  SyncVar<bool> isNextPoisonAttackPartialHacked;
  SyncVar<bool> isNextCactivistAttackPartialHacked;
  SyncVar<bool> isNextNukeDukeBombPartialHacked;
  SyncVar<float> tweenTimeScale;
  // The server's place on its path sequence (seconds) and the rate it moves
  // at from there (path seconds a second; 0 while it stands), written only
  // when the place departs from what the last pair foretells by more than
  // PATH_DRIFT (a slow, a stun, a knock-back, a new life) or the place has
  // moved PATH_REFRESH since; the clients' copies follow the place the pair
  // foretells.
  SyncVar<float> pathPosition;
  SyncVar<float> pathRate;

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnStartServer() override;
  void OnStartClient() override;
  void OnStopClient() override;

 private:
  // Health, the path record, life and the poison first in the change masks.
  const platform::net::SyncMaskOrder* syncMaskOrder() const override;
  // Server: the enemy's values but the path place into the synchronised
  // variables (PushState does so when the enemy says one changed).
  void PushValues(Enemy& e);
  // Whether the synchronised variables hold the enemy's values (checked
  // builds check it of every enemy that said none changed).
  bool ValuesPushed(const Enemy& e) const;
  // Client: every synchronised value into the enemy's fields.
  void PullState();
  bool ClientCopy();
  Enemy* Resolve();
  // The hook of a member whose value `Body` writes into the client's copy.
  template <class T, class Body>
  static auto CopyHook(Body);

  // Every call is held by its slot alone (the handlers are the class's): one
  // byte each, for the calls of the enemy's kind and the four reconnection
  // calls. The four first, in the room the members above leave.
  int8_t cmdGetReconnectionData_ = -1;
  int8_t rpcReconnectionData_ = -1;
  int8_t cmdActivateBoss_ = -1;
  int8_t rpcActivateBoss_ = -1;
  Enemy* enemy_ = nullptr;
  // Server: the time the pair was last written.
  double pathSentAt_ = 0;
  std::array<int8_t, kEnemyRpcCount> callSlots_;
};

// Routes every enemy call through the EnemySync of the enemy's object; an
// enemy without one (a local tool or test object) sends nothing.
class NetEnemyNetwork final : public EnemyNetwork {
 public:
  void Send(const Enemy& enemy, EnemyRpc call, std::span<const float> args) override;
  void RequestReconnectionData(const Enemy& enemy, int playerIndex) override;
  void RequestBossActivation(const Enemy& enemy, int playerIndex) override;
};

// The name a remote call travels under.
const char* EnemyRpcName(EnemyRpc call);
// Cosmetic calls travel unreliably and may be lost.
bool IsCosmeticEnemyRpc(EnemyRpc call);

}  // namespace battle::enemies
