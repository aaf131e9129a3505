// The attack state the clients' display follows, per player and board slot:
// the server time of the slot's last attack, its synchronised target, the
// random outcomes of its last hit (critical, per-target critical of a
// multi-target hit packed one bit a target, partial-hack hit) and the
// hermit's bullet state; and the start of the two attacks the clients do not
// run themselves. "User1" lists are player 0's, "User2" player 1's (server
// numbering), 15 entries each, replaced in place.
//
// A slot's attack timer travels as a rule: the time of a shot and the
// period the shots after it keep ("AttackPeriods", 0 for none). A client
// reads the last tick the rule has reached on its estimate of the server's
// clock. The server writes the pair only when a shot leaves what the rule
// foretells by more than a frame (the first shots, a period changed by a
// buff or a slow, an attack started over), with the mean gap of the shots
// at that pace as the period, and ends the rule at its next tick when that
// tick goes two frames without its shot (no enemy, a stun, the unit gone).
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
  platform::net::SyncList<float> User1AttackPeriods, User2AttackPeriods;

  // How far a shot may land from the tick its rule foretells (one frame of
  // the match's 30 a second), and how long past its tick a rule waits for
  // the shot before it ends.
  static constexpr double TICK_DRIFT = 1.0 / 30.0;
  static constexpr double TICK_WAIT = 2 * TICK_DRIFT;
  // The last tick of the rule (start, period) at `now`: start until the
  // first period has passed, and start itself for a period of 0.
  static float RuleTick(float start, float period, double now);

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
  // Server: stops the rules whose next tick passed without its shot.
  void LateUpdate() override;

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
    Kept<float> attackPeriods;
  };
  // Server: a slot's last shot (0: none since a reset or a stop), the tick
  // of the rule it met, the first shot of the streak of even gaps it ends
  // and their count, and the pace (the period the slot's rules take: the
  // streak's mean gap, so a frame's jitter in each gap averages out).
  struct RuleShot {
    double at = 0;
    int64_t tick = 0;
    double streakFrom = 0;
    int64_t gaps = 0;
    double pace = 0;
    // The rule ended at a tick without its shot since `at`.
    bool stopped = false;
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
  // The server's clock (a client's estimate of it), as the shots read it.
  double Now() const;
  void WriteRule(int userIndex, int towerIndex, float start, float period);

  int localPlayerIndex_ = 0;
  bool kept_ = false;
  KeptLists keptLists_{};
  RuleShot ruleShots_[2][SLOTS]{};
  // Some rule has a period (the late pass has something to check).
  bool periodic_ = false;
};

}  // namespace battle::flow
