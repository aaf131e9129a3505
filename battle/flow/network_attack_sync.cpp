#include "battle/flow/network_attack_sync.h"

#include <cmath>
#include <utility>

#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/net/network.h"
#include "platform/net/network_time.h"

namespace battle::flow {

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
      User1AttackPeriods(this),
      User2AttackPeriods(this),
      RpcSetPeacemakerBulletState(this, "RpcSetPeacemakerBulletState",
                                  [this](int32_t player, int32_t tower, int32_t state) {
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
    User1AttackPeriods.Add(0);
    User2AttackPeriods.Add(0);
  }
  // The lists as just filled, if this start filled them from empty.
  const size_t n = SLOTS;
  kept_ = User1AttackTimers.size() == n && User2AttackTimers.size() == n && User1Targeting.size() == n &&
          User2Targeting.size() == n && User1CriticalHitState.size() == n && User2CriticalHitState.size() == n &&
          User1SplashCriticalHitState.size() == n && User2SplashCriticalHitState.size() == n &&
          User1PartialHackHitState.size() == n && User2PartialHackHitState.size() == n &&
          User1PeacemakerBulletStates.size() == n && User2PeacemakerBulletStates.size() == n &&
          User1AttackPeriods.size() == n && User2AttackPeriods.size() == n;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < SLOTS; ++i) {
      keptLists_.attackTimers[side][i] = 0;
      keptLists_.targeting[side][i] = -1;
      keptLists_.critical[side][i] = false;
      keptLists_.splashCritical[side][i] = 0;
      keptLists_.partialHack[side][i] = false;
      keptLists_.peacemakerBullets[side][i] = -1;
      keptLists_.attackPeriods[side][i] = 0;
      ruleShots_[side][i] = {};
    }
  }
  periodic_ = false;
}

void NetworkAttackSync::OnStartClient() {
  // A client's lists come from a server: the copy is not theirs.
  if (!isServer()) kept_ = false;
}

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
  copy = value;
  list.Set(static_cast<size_t>(towerIndex), value);
}

// The inline writes' slow part.
template void NetworkAttackSync::Write<bool>(const char*, platform::net::SyncList<bool>&,
                                             platform::net::SyncList<bool>&, Kept<bool>&, int, int, bool);
template void NetworkAttackSync::Write<uint8_t>(const char*, platform::net::SyncList<uint8_t>&,
                                                platform::net::SyncList<uint8_t>&, Kept<uint8_t>&, int, int, uint8_t);

template <class T>
T NetworkAttackSync::Read(const platform::net::SyncList<T>& one, const platform::net::SyncList<T>& two, int index,
                          int towerIndex, T missing) const {
  const auto& list = UserOne(index) ? one : two;
  if (!ValidTower(towerIndex) || static_cast<size_t>(towerIndex) >= list.size()) return missing;
  return list[static_cast<size_t>(towerIndex)];
}

namespace {
// Tick k of the rule (start, period), as every reader computes it.
float TickAt(float start, float period, double k) {
  return static_cast<float>(static_cast<double>(start) + k * static_cast<double>(period));
}
}  // namespace

float NetworkAttackSync::RuleTick(float start, float period, double now) {
  // A period from the wire that is not a positive number is no rule.
  if (!(period > 0) || !std::isfinite(period) || !std::isfinite(now)) return start;
  const double k = std::floor((now - static_cast<double>(start)) / static_cast<double>(period));
  return k >= 1 ? TickAt(start, period, k) : start;
}

double NetworkAttackSync::Now() const {
  // What the shots write (ManagerAbilityMatch::NetworkTime): the server's
  // clock, a client's estimate of it; a Runtime without a network is its
  // own server.
  auto* runtime = platform::engine::Runtime::Current();
  if (!runtime) return 0;
  if (auto* net = platform::net::Network::Of(*runtime)) return platform::net::NetworkTimeExtensions::time(net->time());
  return runtime->time().unscaledTime();
}

void NetworkAttackSync::WriteRule(int u, int t, float start, float period) {
  Write("SetAttackTimer", User1AttackTimers, User2AttackTimers, keptLists_.attackTimers, u, t, start);
  Write("SetAttackTimer", User1AttackPeriods, User2AttackPeriods, keptLists_.attackPeriods, u, t, period);
  if (period > 0) periodic_ = true;
}

// A shot the slot's rule foretells (within a frame) writes nothing; any
// other starts a rule from itself. A gap within two frames of the slot's
// pace joins the streak and the pace becomes the streak's mean; a shorter
// one (the attack started over) keeps the pace; a longer one, or a second
// short one, starts a new pace from itself (a slow, a buff). The first shot
// after a stop keeps the pace after a pause and takes its gap after a slow.
void NetworkAttackSync::SetAttackTimer(int u, int t, double value) {
  if (!isServer()) [[unlikely]] {
    if (!ServerOnly("SetAttackTimer")) return;
  }
  if (!ValidTower(t)) return;
  const int side = ServerList(u) ? 0 : 1;
  RuleShot& shot = ruleShots_[side][t];
  if (!(value > 0)) {
    shot = {};
    WriteRule(u, t, 0, 0);
    return;
  }
  const float start = keptLists_.attackTimers[side][t], period = keptLists_.attackPeriods[side][t];
  if (period > 0 && shot.at > 0) {
    const int64_t next = shot.tick + 1;
    if (std::abs(value - static_cast<double>(TickAt(start, period, static_cast<double>(next)))) <= TICK_DRIFT) {
      if (shot.gaps == 0) shot.streakFrom = shot.at;
      shot.at = value;
      shot.tick = next;
      ++shot.gaps;
      return;
    }
  }
  if (shot.at > 0 && value > shot.at) {
    const double gap = value - shot.at;
    if (std::exchange(shot.stopped, false)) {
      // After a stop: a gap up to half as long again as the pace is a slow,
      // a longer one a pause, after which the pace stands.
      if (shot.pace > 0 && gap > 1.5 * shot.pace) {
        shot.gaps = 0;
      } else {
        shot.streakFrom = shot.at;
        shot.gaps = 1;
        shot.pace = gap;
      }
    } else if (shot.pace > 0 && std::abs(gap - shot.pace) <= 2 * TICK_DRIFT) {
      if (shot.gaps == 0) shot.streakFrom = shot.at;
      ++shot.gaps;
      shot.pace = (value - shot.streakFrom) / static_cast<double>(shot.gaps);
    } else if (shot.pace > 0 && gap < shot.pace && shot.gaps > 0) {
      shot.gaps = 0;
    } else {
      shot.streakFrom = shot.at;
      shot.gaps = 1;
      shot.pace = gap;
    }
  }
  shot.at = value;
  shot.tick = 0;
  WriteRule(u, t, static_cast<float>(value), static_cast<float>(shot.pace));
}

// A rule whose next tick went TICK_WAIT without its shot (the unit stopped:
// no enemy, a stun, a slow, gone) ends at that tick, which a client may
// already show; the slot's next shot starts a rule again.
void NetworkAttackSync::LateUpdate() {
  if (!periodic_ || !isServer()) return;
  const double now = Now();
  bool periodic = false;
  for (int side = 0; side < 2; ++side) {
    for (int t = 0; t < SLOTS; ++t) {
      const float period = keptLists_.attackPeriods[side][t];
      if (!(period > 0)) continue;
      RuleShot& shot = ruleShots_[side][t];
      const float start = keptLists_.attackTimers[side][t];
      const double next = static_cast<double>(shot.tick + 1);
      if (now <= static_cast<double>(TickAt(start, period, next)) + TICK_WAIT) {
        periodic = true;
        continue;
      }
      shot.tick = 0;
      shot.gaps = 0;
      shot.stopped = true;
      WriteRule(side, t, TickAt(start, period, next), 0);
    }
  }
  periodic_ = periodic;
}
void NetworkAttackSync::SetTargetIdOnServer(int u, int t, int enemyId) {
  Write("SetTargetIdOnServer", User1Targeting, User2Targeting, keptLists_.targeting, u, t, static_cast<int16_t>(enemyId));
}
void NetworkAttackSync::SetPeacemakerBulletState(int u, int t, int state) {
  if (!ServerOnly("SetPeacemakerBulletState") || !ValidTower(t)) return;
  const int16_t stored = static_cast<int16_t>(state);
  Write("SetPeacemakerBulletState", User1PeacemakerBulletStates, User2PeacemakerBulletStates,
        keptLists_.peacemakerBullets, u, t, stored);
  RpcSetPeacemakerBulletState(u == 0 ? 0 : 1, t, stored);
}
void NetworkAttackSync::SendManaPoolAttack(int u, int t, float animationTimer) {
  if (!ServerOnly("SendManaPoolAttack") || !ValidTower(t)) return;
  RpcStartManaPoolAttack(u == 0 ? 0 : 1, t, animatorSpeed ? animatorSpeed(u, t) : 1.0f, animationTimer);
}
void NetworkAttackSync::SendPoseidonAttack(int u, int t, float animationTimer) {
  if (!ServerOnly("SendPoseidonAttack") || !ValidTower(t)) return;
  RpcStartPoseidonAttack(u == 0 ? 0 : 1, t, animatorSpeed ? animatorSpeed(u, t) : 1.0f, animationTimer);
}

void NetworkAttackSync::RpcSpawnPoseidonWave(int p, float duration, bool isCoop) {
  if (!ServerOnly("RpcSpawnPoseidonWave")) return;
  (isCoop ? CoopSpawnPoseidonWaveCall : SpawnPoseidonWaveCall)(p == 0 ? 0 : 1, duration);
}

double NetworkAttackSync::GetAttackTimer(int u, int t) const {
  if (!ClientOnly("GetAttackTimer")) return 0;
  const float start = Read(User1AttackTimers, User2AttackTimers, u, t, 0.0f);
  const float period = Read(User1AttackPeriods, User2AttackPeriods, u, t, 0.0f);
  return period > 0 ? RuleTick(start, period, Now()) : start;
}
int NetworkAttackSync::GetSyncTargetedEnemyId(int u, int t) const {
  if (!ClientOnly("GetSyncTargetedEnemyId")) return 0;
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
  return Read(User1PartialHackHitState, User2PartialHackHitState, u, t, false);
}
uint8_t NetworkAttackSync::GetSplashCriticalState(int u, int t) const {
  return Read<uint8_t>(User1SplashCriticalHitState, User2SplashCriticalHitState, u, t, 0);
}

void NetworkAttackSync::OnAttackStart(int32_t player, int32_t tower, float speed, float animationTimer) {
  if (player < 0 || player > 1 || !ValidTower(tower)) return;
  if (onStartAttackAnimation) onStartAttackAnimation(BoardOf(player), tower, speed, animationTimer);
}

void NetworkAttackSync::OnSpawnPoseidonWave(int32_t player, float duration, bool isCoop) {
  // A host's own stone already rolls from the server's call.
  if (isServer()) return;
  if (player < 0 || player > 1 || !std::isfinite(duration) || duration <= 0) {
    platform::log::Warn("RpcSpawnPoseidonWave: player {} with duration {} ignored", player, duration);
    return;
  }
  if (onSpawnPoseidonWave) onSpawnPoseidonWave(player, duration, isCoop);
}

}  // namespace battle::flow
