// The attack state the clients' display follows, per player and board slot:
// the server time of the slot's last attack, its synchronised target, the
// random outcomes of its last hit (critical, per-target critical of a
// multi-target hit packed one bit a target, partial-hack hit) and the
// hermit's bullet state; and the start of the two attacks the clients do not
// run themselves. "User1" lists are player 0's, "User2" player 1's (server
// numbering), 15 entries each, replaced in place.
//
// On the server the index of an operation is the player index; a client's
// reads take its board index (0 own, 1 other), whichever player it is.
#pragma once

#include <cstdint>
#include <functional>

#include "battle/abilities/ability_ports.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/sync_list.h"

namespace battle::flow {

class NetworkAttackSync final : public platform::net::NetworkBehaviour, public battle::abilities::AbilityNetwork {
 public:
  static constexpr int SLOTS = 15;

  NetworkAttackSync();

  // The client's server player index (board 0 is that player's).
  void SetLocalPlayerIndex(int index) { localPlayerIndex_ = index == 1 ? 1 : 0; }

  platform::net::SyncList<float> User1AttackTimers, User2AttackTimers;
  platform::net::SyncList<int16_t> User1Targeting, User2Targeting;
  platform::net::SyncList<bool> User1CriticalHitState, User2CriticalHitState;
  platform::net::SyncList<uint8_t> User1SplashCriticalHitState, User2SplashCriticalHitState;
  platform::net::SyncList<bool> User1PartialHackHitState, User2PartialHackHitState;
  platform::net::SyncList<int16_t> User1PeacemakerBulletStates, User2PeacemakerBulletStates;

  // ---- server writes (a warning and nothing where no server runs) ----
  void SetAttackTimer(int userIndex, int towerIndex, double value) override;
  void SetTargetIdOnServer(int userIndex, int towerIndex, int enemyId) override;
  // Every shot writes these; most writes repeat the slot's value and stop
  // inline (Holds).
  void SetCriticalHitState(int userIndex, int towerIndex, bool critical) override {
    if (!Holds(keptLists_.critical, userIndex, towerIndex, critical))
      Write("SetCriticalHitState", User1CriticalHitState, User2CriticalHitState, keptLists_.critical, userIndex,
            towerIndex, critical);
  }
  void SetPartialHackHitState(int userIndex, int towerIndex, bool hit) override {
    if (!Holds(keptLists_.partialHack, userIndex, towerIndex, hit))
      Write("SetPartialHackHitState", User1PartialHackHitState, User2PartialHackHitState, keptLists_.partialHack,
            userIndex, towerIndex, hit);
  }
  void SetSplashCriticalHit(int userIndex, int towerIndex, uint8_t flags) override {
    if (!Holds(keptLists_.splashCritical, userIndex, towerIndex, flags))
      Write("SetSplashCriticalHit", User1SplashCriticalHitState, User2SplashCriticalHitState,
            keptLists_.splashCritical, userIndex, towerIndex, flags);
  }
  void SetPeacemakerBulletState(int userIndex, int towerIndex, int state) override;
  void SendManaPoolAttack(int userIndex, int towerIndex, float animationTimer) override;
  void SendPoseidonAttack(int userIndex, int towerIndex, float animationTimer) override;
  // The rolling stone the server just started, to every client.
  void RpcSpawnPoseidonWave(int playerIndex, float duration, bool isCoop) override;

  // ---- reads ----
  double GetAttackTimer(int userIndex, int towerIndex) const override;
  int GetSyncTargetedEnemyId(int userIndex, int towerIndex) const override;
  bool GetCriticalState(int userIndex, int towerIndex) const override;
  int GetPeacemakerBulletState(int userIndex, int towerIndex) const override;
  bool GetPartialHackHitState(int userIndex, int towerIndex) const;
  uint8_t GetSplashCriticalState(int userIndex, int towerIndex) const override;

  // The slot unit's current animator speed (the server's), for the two
  // attack starts; 1 when unknown.
  std::function<float(int userIndex, int towerIndex)> animatorSpeed;
  // Client: the effects of the three remote calls on the slot's unit, by
  // local board index.
  std::function<void(int board, int towerIndex, int state)> onPeacemakerBulletState;
  std::function<void(int board, int towerIndex, float speed, float animationTimer)> onStartAttackAnimation;
  // Client: a stone the server started for `playerIndex` (server numbering),
  // to start alike on the client's paths.
  std::function<void(int playerIndex, float duration, bool isCoop)> onSpawnPoseidonWave;

  platform::net::Rpc<int32_t, int32_t, int32_t> RpcSetPeacemakerBulletState;
  platform::net::Rpc<int32_t, int32_t, float, float> RpcStartManaPoolAttack;
  platform::net::Rpc<int32_t, int32_t, float, float> RpcStartPoseidonAttack;
  // "RpcSpawnPoseidonWave" and "RpcCoopSpawnPoseidonWave": (player, duration).
  platform::net::Rpc<int32_t, float> SpawnPoseidonWaveCall, CoopSpawnPoseidonWaveCall;

 protected:
  void OnStartServer() override;
  void OnStartClient() override;

 private:
  // A copy of the server's lists, read by the writes of every shot so a
  // write of the value a slot already holds stops before the list: index
  // 0 is "User1" and 1 "User2". Kept only while `kept_` is set: from the
  // server's start, once the lists hold exactly their slots, as long as
  // only the writes below change them (no client state comes in).
  template <class T>
  using Kept = T[2][SLOTS];
  struct KeptLists {
    Kept<float> attackTimers;
    Kept<int16_t> targeting;
    Kept<bool> critical;
    Kept<uint8_t> splashCritical;
    Kept<bool> partialHack;
    Kept<int16_t> peacemakerBullets;
  };
  // The list of a server player index (server) or of a board index (client).
  bool ServerList(int userIndex) const { return userIndex == 0; }
  bool ClientList(int boardIndex) const { return boardIndex == localPlayerIndex_; }
  bool UserOne(int index) const;
  bool ValidTower(int towerIndex) const { return towerIndex >= 0 && towerIndex < SLOTS; }
  // True when the write would change nothing and say nothing: on the
  // server's object (ServerOnly passes silently), of a slot that exists,
  // whose kept value is `value`.
  template <class T>
  [[gnu::always_inline]] bool Holds(const Kept<T>& kept, int userIndex, int towerIndex, T value) const {
    return kept_ && isServer() && ValidTower(towerIndex) && kept[ServerList(userIndex) ? 0 : 1][towerIndex] == value;
  }
  template <class T>
  void Write(const char* what, platform::net::SyncList<T>& one, platform::net::SyncList<T>& two, Kept<T>& kept,
             int userIndex, int towerIndex, T value);
  template <class T>
  T Read(const platform::net::SyncList<T>& one, const platform::net::SyncList<T>& two, int index, int towerIndex,
         T missing) const;
  void OnAttackStart(int32_t player, int32_t tower, float speed, float animationTimer);
  void OnSpawnPoseidonWave(int32_t player, float duration, bool isCoop);
  int BoardOf(int playerIndex) const { return playerIndex == localPlayerIndex_ ? 0 : 1; }

  int localPlayerIndex_ = 0;
  bool kept_ = false;
  KeptLists keptLists_{};
};

}  // namespace battle::flow
