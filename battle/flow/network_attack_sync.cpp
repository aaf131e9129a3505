/*
 * Carries two players' attack state from server to clients in two ways: pairs of synced lists with
 * one entry per slot, and remote calls for events. Server setters go through Write, which picks a
 * list by player index and compares the value with a local copy before touching the list. Client
 * getters go through Read, which picks by board index. The remote calls' handlers check their
 * arguments and pass them to public callbacks. OnStartServer has to fill the lists before a write
 * can land, and player 1's client needs its local index set before board numbers come out right.
 */
#include "battle/flow/network_attack_sync.h"

#include <cmath>

#include "platform/base/log.h"

namespace battle::flow {

// The handlers look up the callbacks when a call arrives, so these may be assigned after
// construction.
NetworkAttackSync::NetworkAttackSync()
    : User1AttackTimers(this),
      User2AttackTimers(this),
      User1Targeting(this),
      User2Targeting(this),
      User1CriticalHitState(this),
      User2CriticalHitState(this),
      User1SplashCriticalHitState(this),
      User2SplashCriticalHitState(this),
      User1PartialHackHitState(this),
      User2PartialHackHitState(this),
      User1PeacemakerBulletStates(this),
      User2PeacemakerBulletStates(this),
      RpcSetPeacemakerBulletState(this, "RpcSetPeacemakerBulletState",
                                  [this](int32_t player, int32_t tower, int32_t state) {
                                    // The player is checked before BoardOf, which would turn a
                                    // stray 5 into board 1.
                                    if (player < 0 || player > 1 || !ValidTower(tower)) return;
                                    if (onPeacemakerBulletState) onPeacemakerBulletState(BoardOf(player), tower, state);
                                  }),
      RpcStartManaPoolAttack(this, "RpcStartManaPoolAttack",
                             [this](int32_t player, int32_t tower, float speed, float timer) {
                               OnAttackStart(player, tower, speed, timer);
                             }),
      RpcStartPoseidonAttack(this, "RpcStartPoseidonAttack",
                             [this](int32_t player, int32_t tower, float speed, float timer) {
                               OnAttackStart(player, tower, speed, timer);
                             }),
      SpawnPoseidonWaveCall(this, "RpcSpawnPoseidonWave",
                            [this](int32_t player, float duration) { OnSpawnPoseidonWave(player, duration, false); }),
      CoopSpawnPoseidonWaveCall(this, "RpcCoopSpawnPoseidonWave",
                                [this](int32_t player, float duration) { OnSpawnPoseidonWave(player, duration, true); }) {}

// Entries are appended without clearing first. Lists that still held 15 entries would end with 30,
// which leaves kept_ false and sends writes through Write's size check instead.
void NetworkAttackSync::OnStartServer() {
  for (int i = 0; i < SLOTS; ++i) {
    User1AttackTimers.Add(0);
    User2AttackTimers.Add(0);
    User1Targeting.Add(-1);
    User2Targeting.Add(-1);
    User1CriticalHitState.Add(false);
    User2CriticalHitState.Add(false);
    User1SplashCriticalHitState.Add(0);
    User2SplashCriticalHitState.Add(0);
    User1PartialHackHitState.Add(false);
    User2PartialHackHitState.Add(false);
    User1PeacemakerBulletStates.Add(-1);
    User2PeacemakerBulletStates.Add(-1);
  }
  // The lists as just filled, if this start filled them from empty.
  const size_t n = SLOTS;
  // One flag covers all twelve lists, so a single list of another length turns the copy off for
  // the rest too.
  kept_ = User1AttackTimers.size() == n && User2AttackTimers.size() == n && User1Targeting.size() == n &&
          User2Targeting.size() == n && User1CriticalHitState.size() == n && User2CriticalHitState.size() == n &&
          User1SplashCriticalHitState.size() == n && User2SplashCriticalHitState.size() == n &&
          User1PartialHackHitState.size() == n && User2PartialHackHitState.size() == n &&
          User1PeacemakerBulletStates.size() == n && User2PeacemakerBulletStates.size() == n;
  // These values must match the ones added above. If the copy said -1 where the list held 0, a
  // write of -1 would be dropped as a repeat.
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < SLOTS; ++i) {
      keptLists_.attackTimers[side][i] = 0;
      keptLists_.targeting[side][i] = -1;
      keptLists_.critical[side][i] = false;
      keptLists_.splashCritical[side][i] = 0;
      keptLists_.partialHack[side][i] = false;
      keptLists_.peacemakerBullets[side][i] = -1;
    }
  }
}

void NetworkAttackSync::OnStartClient() {
  // A client's lists come from a server: the copy is not theirs.
  if (!isServer()) kept_ = false;
}

// On a client with local index 1, board 0 gives false and so "User2", its own list, while board 1
// gives true and so "User1". With local index 0 the boards and lists run in the same order.
bool NetworkAttackSync::UserOne(int index) const {
  // A host numbers its boards as the server does.
  return isServer() ? ServerList(index) : ClientList(index);
}

// An object spawned on this Runtime's server is spawned while the server is
// active and unspawned when it stops, so ServerOnly would pass without a
// word: the shot's writes ask only the object. A write of the value the
// slot holds changes nothing in the list (its Set compares first), so with
// the copy kept it stops at the copy.
template <class T>
void NetworkAttackSync::Write(const char* what, platform::net::SyncList<T>& one, platform::net::SyncList<T>& two,
                              Kept<T>& kept, int userIndex, int towerIndex, T value) {
  if (!isServer()) [[unlikely]] {
    if (!ServerOnly(what)) return;
  }
  // Comes before the copy is indexed: the array has slots 0 to 14, so -1 or 15 would fall outside
  // it.
  if (!ValidTower(towerIndex)) return;
  const bool first = ServerList(userIndex);
  T& copy = kept[first ? 0 : 1][towerIndex];
  auto& list = first ? one : two;
  if (kept_) {
    // The lists hold exactly their slots.
    if (copy == value) return;
  } else if (static_cast<size_t>(towerIndex) >= list.size()) {
    return;
  }
  // Copy and list change together. A copy that ran ahead of its list would make the next write of
  // the same value stop early and leave the list stale.
  copy = value;
  list.Set(static_cast<size_t>(towerIndex), value);
}

// The inline writes' slow part.
template void NetworkAttackSync::Write<bool>(const char*, platform::net::SyncList<bool>&,
                                             platform::net::SyncList<bool>&, Kept<bool>&, int, int, bool);
// The header's inline setters call Write for bool and uint8_t from other source files, which can't
// see the template's body. The float and int16_t forms are called from this file, so they need no
// such line.
template void NetworkAttackSync::Write<uint8_t>(const char*, platform::net::SyncList<uint8_t>&,
                                                platform::net::SyncList<uint8_t>&, Kept<uint8_t>&, int, int, uint8_t);

template <class T>
T NetworkAttackSync::Read(const platform::net::SyncList<T>& one, const platform::net::SyncList<T>& two, int index,
                          int towerIndex, T missing) const {
  const auto& list = UserOne(index) ? one : two;
  // The size test covers a client whose lists are not filled yet: slot 3 of an empty list gives
  // `missing`.
  if (!ValidTower(towerIndex) || static_cast<size_t>(towerIndex) >= list.size()) return missing;
  return list[static_cast<size_t>(towerIndex)];
}

void NetworkAttackSync::SetAttackTimer(int u, int t, double value) {
  // The time is compared as a float. Near 100000 seconds floats lie about 0.008 apart, so two
  // times closer than that can count as the same value.
  Write("SetAttackTimer", User1AttackTimers, User2AttackTimers, keptLists_.attackTimers, u, t, static_cast<float>(value));
}
void NetworkAttackSync::SetTargetIdOnServer(int u, int t, int enemyId) {
  Write("SetTargetIdOnServer", User1Targeting, User2Targeting, keptLists_.targeting, u, t, static_cast<int16_t>(enemyId));
}
void NetworkAttackSync::SetPeacemakerBulletState(int u, int t, int state) {
  // Write makes these checks too but returns nothing, so without them here the remote call below
  // would go out for a refused write.
  if (!ServerOnly("SetPeacemakerBulletState") || !ValidTower(t)) return;
  const int16_t stored = static_cast<int16_t>(state);
  Write("SetPeacemakerBulletState", User1PeacemakerBulletStates, User2PeacemakerBulletStates,
        keptLists_.peacemakerBullets, u, t, stored);
  // Sent even when the list write was a repeat: state 2 set twice changes the list once and makes
  // two calls.
  RpcSetPeacemakerBulletState(u == 0 ? 0 : 1, t, stored);
}
void NetworkAttackSync::SendManaPoolAttack(int u, int t, float animationTimer) {
  if (!ServerOnly("SendManaPoolAttack") || !ValidTower(t)) return;
  // The start leaves nothing in the lists, so a later read can't find it.
  RpcStartManaPoolAttack(u == 0 ? 0 : 1, t, animatorSpeed ? animatorSpeed(u, t) : 1.0f, animationTimer);
}
void NetworkAttackSync::SendPoseidonAttack(int u, int t, float animationTimer) {
  if (!ServerOnly("SendPoseidonAttack") || !ValidTower(t)) return;
  RpcStartPoseidonAttack(u == 0 ? 0 : 1, t, animatorSpeed ? animatorSpeed(u, t) : 1.0f, animationTimer);
}

void NetworkAttackSync::RpcSpawnPoseidonWave(int p, float duration, bool isCoop) {
  // Coop is told by which call goes out, not by an argument; the receiving handler turns it back
  // into a flag.
  if (!ServerOnly("RpcSpawnPoseidonWave")) return;
  (isCoop ? CoopSpawnPoseidonWaveCall : SpawnPoseidonWaveCall)(p == 0 ? 0 : 1, duration);
}

double NetworkAttackSync::GetAttackTimer(int u, int t) const {
  if (!ClientOnly("GetAttackTimer")) return 0;
  return Read(User1AttackTimers, User2AttackTimers, u, t, 0.0f);
}
int NetworkAttackSync::GetSyncTargetedEnemyId(int u, int t) const {
  if (!ClientOnly("GetSyncTargetedEnemyId")) return 0;
  // -1 means the slot is missing, while 0 above means the read was refused. The type is spelled
  // out because the int -1 would clash with the lists' int16_t.
  return Read<int16_t>(User1Targeting, User2Targeting, u, t, -1);
}
bool NetworkAttackSync::GetCriticalState(int u, int t) const {
  if (!ClientOnly("GetCriticalState")) return false;
  return Read(User1CriticalHitState, User2CriticalHitState, u, t, false);
}
int NetworkAttackSync::GetPeacemakerBulletState(int u, int t) const {
  if (!ClientOnly("GetPeacemakerBulletState")) return 0;
  return Read<int16_t>(User1PeacemakerBulletStates, User2PeacemakerBulletStates, u, t, -1);
}
bool NetworkAttackSync::GetPartialHackHitState(int u, int t) const {
  // Has no client check, so it also answers on the server, where the index is a player index.
  return Read(User1PartialHackHitState, User2PartialHackHitState, u, t, false);
}
uint8_t NetworkAttackSync::GetSplashCriticalState(int u, int t) const {
  return Read<uint8_t>(User1SplashCriticalHitState, User2SplashCriticalHitState, u, t, 0);
}

void NetworkAttackSync::OnAttackStart(int32_t player, int32_t tower, float speed, float animationTimer) {
  if (player < 0 || player > 1 || !ValidTower(tower)) return;
  // For local player 1, an attack by player 1 shows on board 0 and one by player 0 on board 1.
  if (onStartAttackAnimation) onStartAttackAnimation(BoardOf(player), tower, speed, animationTimer);
}

void NetworkAttackSync::OnSpawnPoseidonWave(int32_t player, float duration, bool isCoop) {
  // A host's own stone already rolls from the server's call.
  if (isServer()) return;
  // isfinite is needed besides the sign test, since NaN <= 0 is false and would pass.
  if (player < 0 || player > 1 || !std::isfinite(duration) || duration <= 0) {
    platform::log::Warn("RpcSpawnPoseidonWave: player {} with duration {} ignored", player, duration);
    return;
  }
  // Hands on the server's player number, not a board as the other two callbacks get.
  if (onSpawnPoseidonWave) onSpawnPoseidonWave(player, duration, isCoop);
}

}  // namespace battle::flow
