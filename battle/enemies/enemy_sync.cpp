#include "battle/enemies/enemy_sync.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "battle/enemies/boss.h"
#include "battle/enemies/enemy.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/kept_component.h"
#include "platform/engine/runtime.h"

namespace battle::enemies {

namespace net = platform::net;

namespace {
constexpr int kCallCount = kEnemyRpcCount;

int16_t Saturate16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Writes the 16-bit copy of `v`. A value equal to the one held is in range,
// so its saturated copy is that value too: the common, unchanged case costs
// one comparison, without the clamp.
void Push16(platform::net::SyncVar<int16_t>& var, int v) {
  if (static_cast<int>(var.Get()) != v) var = Saturate16(v);
}

// The calls with their own argument types (exact integers); the rest carry floats.
bool HasTypedCall(EnemyRpc call) {
  return call == EnemyRpc::SetEnemyValuesOnClient || call == EnemyRpc::ShowDamageValue ||
         call == EnemyRpc::SpawnManaEffect || call == EnemyRpc::SpawnManaEffectForPomPom;
}

net::CommandOptions AnyClient() {
  net::CommandOptions o;
  o.requiresAuthority = false;  // every client may ask; the answer goes to the asker only
  return o;
}

net::RpcOptions Options(EnemyRpc call) {
  net::RpcOptions o;
  o.channel = IsCosmeticEnemyRpc(call) ? net::Channel::Unreliable : net::Channel::Reliable;
  return o;
}
}  // namespace

const char* EnemyRpcName(EnemyRpc call) {
  static constexpr const char* kNames[kCallCount] = {
      "RpcSetEnemyValuesOnClient", "RpcTriggerAddEnemyToOpponentList", "RpcDestroyOnClient", "RpcEnemyFinished",
      "RpcClearOnClient",          "RpcShowDamageValue",              "RpcShowOneShotEffect", "RpcExecutionEffect",
      "RpcPlayPomPomExplosionEffect", "RpcSpawnManaEffect",           "RpcSpawnManaEffectForPomPom",
      "RpcSetIceEffect",           "RpcStoneEffect",                  "RpcBlockEnemy",      "RpcUnBlockEnemy",
      "RpcShieldBreakEffect",      "RpcPlagueCloudInstantiateOnClient", "RpcMiniBossEnable",
      "RpcSetTrojanMiniBoss",      "RpcRemoveSpeedBuffFromUnits",     "RpcClientActivateBoss",
      "RpcBossSpellAnimation",     "RpcStoneEffectBoss"};
  const int i = static_cast<int>(call);
  return i >= 0 && i < kCallCount ? kNames[i] : "RpcUnknown";
}

bool IsCosmeticEnemyRpc(EnemyRpc call) {
  switch (call) {
    case EnemyRpc::ShowOneShotEffect:
    case EnemyRpc::ExecutionEffect:
    case EnemyRpc::PlayPomPomExplosionEffect:
    case EnemyRpc::ShieldBreakEffect:
    case EnemyRpc::SpawnManaEffect:
    case EnemyRpc::SpawnManaEffectForPomPom: return true;
    default: return false;
  }
}

// Each received value lands in the client's copy; four of them run a body.
// The bodies capture nothing, so the hooks are the class's: every enemy
// shares them.
template <class T, class Body>
auto EnemySync::CopyHook(Body) {
  return net::ClassHook<EnemySync>([](EnemySync& self, const T& was, const T& now) {
    if (self.ClientCopy()) Body{}(*self.enemy_, was, now);
  });
}

EnemySync::EnemySync() :
    isPoisonedHacked(this, {}, CopyHook<bool>([](Enemy& e, bool, bool v) { e.isPoisonedHacked = v; })),
    poisonDamageInterval(this, {}, CopyHook<float>([](Enemy& e, float, float v) { e.poisonDamageInterval = v; })),
    cactivistDamageInterval(this, {}, CopyHook<float>(
        [](Enemy& e, float, float v) { e.cactivistDamageInterval = v; })),
    increasedDamageTakenPercentage(this, {}, CopyHook<float>(
        [](Enemy& e, float, float v) { e.increasedDamageTakenPercentage = v; })),
    currentStunStack(this, {}, CopyHook<int16_t>([](Enemy& e, int16_t, int16_t v) { e.currentStunStack = v; })),
    currentPoisonDamage(this, {}, CopyHook<int16_t>([](Enemy& e, int16_t, int16_t v) { e.currentPoisonDamage = v; })),
    currentCactivistDamage(this, {}, CopyHook<int16_t>(
        [](Enemy& e, int16_t, int16_t v) { e.currentCactivistDamage = v; })),
    isInfected(this, {}, CopyHook<bool>([](Enemy& e, bool was, bool v) {
        e.isInfected = v;
        e.OnEnemyInfectedClient(was, v);
      })),
    isPoisoned(this, {}, CopyHook<bool>([](Enemy& e, bool was, bool v) {
        e.isPoisoned = v;
        if (v && !was) e.EditStatuses().poisonDamageTimer = 0;
        e.OnEnemyPoisonedClient(was, v);
      })),
    isCactivisted(this, {}, CopyHook<bool>([](Enemy& e, bool was, bool v) {
        e.isCactivisted = v;
        if (v && !was) e.EditStatuses().cactivistDamageTimer = e.cactivistDamageInterval;
      })),
    isCactivistedHacked(this, {}, CopyHook<bool>([](Enemy& e, bool, bool v) { e.isCactivistedHacked = v; })),
    isInfectedHacked(this, {}, CopyHook<bool>([](Enemy& e, bool, bool v) { e.isInfectedHacked = v; })),
    IsAlive(this, {}, CopyHook<bool>([](Enemy& e, bool, bool v) { e.IsAlive = v; })),
    health(this, {}, CopyHook<int32_t>([](Enemy& e, int32_t was, int32_t v) {
        e.health = v;
        e.HandleEnemyHealthChanged(was, v);
      })),
    isEnemyActive(this, {}, CopyHook<bool>([](Enemy& e, bool, bool v) { e.isEnemyActive = v; })),
    enemyID(this, {}, CopyHook<int16_t>([](Enemy& e, int16_t, int16_t v) { e.enemyID = v; })),
    positionSync(this),
    isNextPoisonAttackCritical(this, {}, CopyHook<bool>(
        [](Enemy& e, bool, bool v) { e.isNextPoisonAttackCritical = v; })),
    isNextCactivistAttackCritical(this, {}, CopyHook<bool>(
        [](Enemy& e, bool, bool v) { e.isNextCactivistAttackCritical = v; })),
    isNextPoisonAttackPartialHacked(this, {}, CopyHook<bool>(
        [](Enemy& e, bool, bool v) { e.isNextPoisonAttackPartialHacked = v; })),
    isNextCactivistAttackPartialHacked(this, {}, CopyHook<bool>(
        [](Enemy& e, bool, bool v) { e.isNextCactivistAttackPartialHacked = v; })),
    isNextNukeDukeBombPartialHacked(this, {}, CopyHook<bool>(
        [](Enemy& e, bool, bool v) { e.isNextNukeDukeBombPartialHacked = v; })),
    tweenTimeScale(this, 1.0f, CopyHook<float>([](Enemy& e, float was, float v) { e.TimeScaleChanged(was, v); })),
    pathPosition(this, 0.0f, CopyHook<float>(
        [](Enemy& e, float, float v) { e.ServerPathRecord(v, e.ServerPathRate()); })),
    pathRate(this, 0.0f, CopyHook<float>(
        [](Enemy& e, float, float v) { e.ServerPathRecord(e.ServerPathPosition(), v); })) {
  callSlots_.fill(-1);
  const auto slot = [](int s) { return static_cast<int8_t>(s); };
  // The calls with their own argument types first, in this order (their
  // slots' order on the wire), then the calls that carry numbers.
  callSlots_[static_cast<size_t>(EnemyRpc::SetEnemyValuesOnClient)] =
      slot(AddRpcSlot<EnemySync, bool, float, float, bool, int32_t, bool, bool>(
          "RpcSetEnemyValuesOnClient", 0,
          [](EnemySync& self, intptr_t, bool isPlayer0, float start, float speed, bool isCoop, int32_t maxHealth,
             bool isTrojan, bool isPuppeteer) {
            if (self.ClientCopy())
              self.enemy_->SetEnemyValuesOnClient(isPlayer0, start, speed, isCoop, maxHealth, isTrojan,
                                                  isPuppeteer);
          }));
  callSlots_[static_cast<size_t>(EnemyRpc::ShowDamageValue)] = slot(AddRpcSlot<EnemySync, int32_t, bool, bool>(
      "RpcShowDamageValue", 0, [](EnemySync& self, intptr_t, int32_t damage, bool isHeal, bool isCritical) {
        if (self.ClientCopy())
          self.enemy_->OnRemoteCallOnClient(EnemyRpc::ShowDamageValue,
                                            {static_cast<float>(damage), isHeal ? 1.0f : 0.0f,
                                             isCritical ? 1.0f : 0.0f});
      }));
  // The two mana calls differ only by the call they report (their tag).
  for (const EnemyRpc call : {EnemyRpc::SpawnManaEffect, EnemyRpc::SpawnManaEffectForPomPom})
    callSlots_[static_cast<size_t>(call)] = slot(AddRpcSlot<EnemySync, int32_t, bool, int32_t>(
        EnemyRpcName(call), static_cast<intptr_t>(call),
        [](EnemySync& self, intptr_t kind, int32_t mana, bool isSteal, int32_t user) {
          if (self.ClientCopy())
            self.enemy_->OnRemoteCallOnClient(static_cast<EnemyRpc>(kind),
                                              {static_cast<float>(mana), isSteal ? 1.0f : 0.0f,
                                               static_cast<float>(user)});
        },
        Options(call)));
  cmdGetReconnectionData_ = slot(AddCommandSlot<EnemySync, int32_t>(
      "CmdGetEnemyReconnectionData", 0,
      [](EnemySync& self, net::NetworkConnection& sender, intptr_t, int32_t) {
        if (!self.Resolve() || !self.isServer()) return;
        const EnemyReconnectionData d = self.enemy_->GetReconnectionData();
        self.SendTargetRpcSlot(self.rpcReconnectionData_, sender, d.isPlayer0, d.tweenStartPosition, d.speed,
                               d.isCoop, d.maxHealth, d.hasSlowEffect, d.stoneTimeLeft,
                               d.isFirstShotTakenByList);
      },
      AnyClient()));
  rpcReconnectionData_ =
      slot(AddTargetRpcSlot<EnemySync, bool, float, float, bool, int32_t, bool, float, std::vector<uint8_t>>(
          "RpcSetEnemyValuesOnClientReconnect", 0,
          [](EnemySync& self, intptr_t, bool isPlayer0, float start, float speed, bool isCoop, int32_t maxHealth,
             bool slowed, float stone, const std::vector<uint8_t>& firstShots) {
            if (!self.ClientCopy()) return;
            EnemyReconnectionData d;
            d.isPlayer0 = isPlayer0;
            d.tweenStartPosition = start;
            d.speed = speed;
            d.isCoop = isCoop;
            d.maxHealth = maxHealth;
            d.hasSlowEffect = slowed;
            d.stoneTimeLeft = stone;
            d.isFirstShotTakenByList = firstShots;
            self.enemy_->SetEnemyValuesOnClientReconnect(d);
          }));
  cmdActivateBoss_ = slot(AddCommandSlot<EnemySync, int32_t>(
      "CmdTriggerActivateBossOnReconnect", 0,
      [](EnemySync& self, net::NetworkConnection& sender, intptr_t, int32_t) {
        if (!self.Resolve() || !self.isServer()) return;
        if (auto* boss = dynamic_cast<Boss*>(self.enemy_))
          self.SendTargetRpcSlot(self.rpcActivateBoss_, sender, int32_t{boss->currentChildIndex},
                                 float{boss->DashTimer()}, float{boss->CastTimeLeft()});
      },
      AnyClient()));
  rpcActivateBoss_ = slot(AddTargetRpcSlot<EnemySync, int32_t, float, float>(
      "RpcActivateBossOReconnection", 0, [](EnemySync& self, intptr_t, int32_t child, float dash, float cast) {
        if (!self.ClientCopy()) return;
        if (auto* boss = dynamic_cast<Boss*>(self.enemy_)) boss->ClientActivateBossOnReconnection(child, dash, cast);
      }));
  for (int i = 0; i < kCallCount; ++i) {
    const auto call = static_cast<EnemyRpc>(i);
    if (HasTypedCall(call)) continue;
    callSlots_[static_cast<size_t>(i)] = static_cast<int8_t>(AddRpcSlot<EnemySync, std::vector<float>>(
        EnemyRpcName(call), i,
        [](EnemySync& self, intptr_t kind, const std::vector<float>& args) {
          if (self.ClientCopy()) self.enemy_->OnRemoteCallOnClient(static_cast<EnemyRpc>(kind), args);
        },
        Options(call)));
  }
  assert(syncMemberCount() == 25);
  // A hit takes a few points off a health of hundreds or thousands: the
  // step is shorter than the value (only the server writes it).
  health.TravelAsSteps();
}

void EnemySync::Awake() { Resolve(); }

// What changes together most: health (a hit), the path record (a slow, a
// stun), a death (life, health and the path's stop), a time scale with a
// hit, a new life (active, kind) and the poison's values. These first, so
// their masks fit a byte or two where the member order takes up to four.
// Every enemy's members sit at the same places, so the first to ask names
// them for all.
const platform::net::SyncMaskOrder* EnemySync::syncMaskOrder() const {
  static const platform::net::SyncMaskOrder order(
      {health.syncIndex(), pathPosition.syncIndex(), pathRate.syncIndex(), IsAlive.syncIndex(),
       tweenTimeScale.syncIndex(), isEnemyActive.syncIndex(), enemyID.syncIndex(), poisonDamageInterval.syncIndex(),
       currentPoisonDamage.syncIndex(), isPoisoned.syncIndex(), isNextPoisonAttackCritical.syncIndex()},
      syncMemberCount());
  return &order;
}

namespace {
// Out of line: the lookup runs once per object, and kept apart it leaves the
// per-frame copy without the registers the search needs.
[[gnu::noinline]] Enemy* FindEnemy(platform::engine::GameObject& object) { return object.GetComponent<Enemy>(); }
}  // namespace

Enemy* EnemySync::Resolve() {
  // Looked up on first use: an inactive pooled object may not have woken yet.
  if (!enemy_) enemy_ = FindEnemy(gameObject());
  return enemy_;
}

bool EnemySync::ClientCopy() {
  // A host's client shows the server's own enemy; its state is already there.
  return Resolve() && isClient() && !isServer();
}

void EnemySync::PushState() {
  if (!Resolve() || !isServer()) return;
  Enemy& e = *enemy_;
  // Most frames change none of the copied values; the place on the path
  // moves with every frame.
  if (e.TakeSyncedValuesChanged()) PushValues(e);
  assert(ValuesPushed(e) && "a synchronised value of the enemy changed without SyncedValuesChanged");
  const Enemy::PathState path = e.PathNow();
  const float place = e.IsAlive ? path.time : 0.0f;
  const double now = runtime().time().time();
  const float rate = place > 0 && std::isfinite(path.rate) ? path.rate : 0.0f;
  const float foretold = pathPosition.Get() + static_cast<float>(now - pathSentAt_) * pathRate.Get();
  // A frame's walk at the record's rate: more than the sequence's fixed steps.
  const float drift = Enemy::PATH_DRIFT * std::max(1.0f, pathRate.Get());
  if (place == 0 || std::abs(place - foretold) > drift ||
      std::abs(place - pathPosition.Get()) >= Enemy::PATH_REFRESH) {
    pathPosition = place;
    pathRate = rate;
    pathSentAt_ = now;
  }
}

void EnemySync::PushValues(Enemy& e) {
  isPoisonedHacked = e.isPoisonedHacked;
  poisonDamageInterval = e.poisonDamageInterval;
  cactivistDamageInterval = e.cactivistDamageInterval;
  increasedDamageTakenPercentage = e.increasedDamageTakenPercentage;
  Push16(currentStunStack, e.currentStunStack);
  Push16(currentPoisonDamage, e.currentPoisonDamage);
  Push16(currentCactivistDamage, e.currentCactivistDamage);
  isInfected = e.isInfected;
  isPoisoned = e.isPoisoned;
  isCactivisted = e.isCactivisted;
  isCactivistedHacked = e.isCactivistedHacked;
  isInfectedHacked = e.isInfectedHacked;
  IsAlive = e.IsAlive;
  health = e.health;
  isEnemyActive = e.isEnemyActive;
  Push16(enemyID, e.enemyID);
  isNextPoisonAttackCritical = e.isNextPoisonAttackCritical;
  isNextCactivistAttackCritical = e.isNextCactivistAttackCritical;
  isNextPoisonAttackPartialHacked = e.isNextPoisonAttackPartialHacked;
  isNextCactivistAttackPartialHacked = e.isNextCactivistAttackPartialHacked;
  isNextNukeDukeBombPartialHacked = e.isNextNukeDukeBombPartialHacked;
  tweenTimeScale = e.tweenTimeScale;
  // A NaN differs from itself: its variable takes it again at every copy, as
  // an unequal write, so the enemy is copied again next time.
  if (std::isnan(e.poisonDamageInterval) || std::isnan(e.cactivistDamageInterval) ||
      std::isnan(e.increasedDamageTakenPercentage) || std::isnan(e.tweenTimeScale))
    e.SyncedValuesChanged();
}

bool EnemySync::ValuesPushed(const Enemy& e) const {
  const auto same16 = [](const SyncVar<int16_t>& var, int v) { return var.Get() == Saturate16(v); };
  const auto same = [](const SyncVar<float>& var, float v) {
    return var.Get() == v || (std::isnan(v) && std::isnan(var.Get()));
  };
  return isPoisonedHacked.Get() == e.isPoisonedHacked && same(poisonDamageInterval, e.poisonDamageInterval) &&
         same(cactivistDamageInterval, e.cactivistDamageInterval) &&
         same(increasedDamageTakenPercentage, e.increasedDamageTakenPercentage) &&
         same16(currentStunStack, e.currentStunStack) && same16(currentPoisonDamage, e.currentPoisonDamage) &&
         same16(currentCactivistDamage, e.currentCactivistDamage) && isInfected.Get() == e.isInfected &&
         isPoisoned.Get() == e.isPoisoned && isCactivisted.Get() == e.isCactivisted &&
         isCactivistedHacked.Get() == e.isCactivistedHacked && isInfectedHacked.Get() == e.isInfectedHacked &&
         IsAlive.Get() == e.IsAlive && health.Get() == e.health && isEnemyActive.Get() == e.isEnemyActive &&
         same16(enemyID, e.enemyID) && isNextPoisonAttackCritical.Get() == e.isNextPoisonAttackCritical &&
         isNextCactivistAttackCritical.Get() == e.isNextCactivistAttackCritical &&
         isNextPoisonAttackPartialHacked.Get() == e.isNextPoisonAttackPartialHacked &&
         isNextCactivistAttackPartialHacked.Get() == e.isNextCactivistAttackPartialHacked &&
         isNextNukeDukeBombPartialHacked.Get() == e.isNextNukeDukeBombPartialHacked &&
         same(tweenTimeScale, e.tweenTimeScale);
}

void EnemySync::LateUpdate() { PushState(); }
void EnemySync::OnDisable() { PushState(); }

void EnemySync::OnStartServer() {
  if (Resolve()) {
    enemy_->isEnemyActive = false;
    enemy_->SyncedValuesChanged();
  }
  isEnemyActive = false;
}

void EnemySync::PullState() {
  if (!Resolve()) return;
  Enemy& e = *enemy_;
  e.isPoisonedHacked = isPoisonedHacked;
  e.poisonDamageInterval = poisonDamageInterval;
  e.cactivistDamageInterval = cactivistDamageInterval;
  e.increasedDamageTakenPercentage = increasedDamageTakenPercentage;
  e.currentStunStack = currentStunStack;
  e.currentPoisonDamage = currentPoisonDamage;
  e.currentCactivistDamage = currentCactivistDamage;
  e.isInfected = isInfected;
  e.isPoisoned = isPoisoned;
  e.isCactivisted = isCactivisted;
  e.isCactivistedHacked = isCactivistedHacked;
  e.isInfectedHacked = isInfectedHacked;
  e.IsAlive = IsAlive;
  e.health = health;
  e.isEnemyActive = isEnemyActive;
  e.enemyID = enemyID;
  e.isNextPoisonAttackCritical = isNextPoisonAttackCritical;
  e.isNextCactivistAttackCritical = isNextCactivistAttackCritical;
  e.isNextPoisonAttackPartialHacked = isNextPoisonAttackPartialHacked;
  e.isNextCactivistAttackPartialHacked = isNextCactivistAttackPartialHacked;
  e.isNextNukeDukeBombPartialHacked = isNextNukeDukeBombPartialHacked;
  e.tweenTimeScale = tweenTimeScale;
  e.ServerPathRecord(pathPosition, pathRate);
}

void EnemySync::OnStartClient() {
  if (!ClientCopy()) return;
  // A client's copy pushes nothing: its late pass has nothing to do.
  SetInPass(Pass::LateUpdate, false);
  PullState();
  // The copy shows while the server's enemy is in play.
  gameObject().SetActive(isEnemyActive.Get());
}

void EnemySync::OnStopClient() { SetInPass(Pass::LateUpdate, true); }

void EnemySync::Send(const Enemy& e, EnemyRpc call, std::span<const float> args) {
  if (!isServer()) return;
  // Values changed by the same step travel in this frame's update, after the call.
  PushState();
  const auto arg = [&](size_t i) { return i < args.size() ? args[i] : 0.0f; };
  switch (call) {
    case EnemyRpc::SetEnemyValuesOnClient:
      SendRpcSlot(callSlots_[static_cast<size_t>(call)], e.playerIndex == 0, e.tweenStartPosition, e.speed,
                  e.isCoop, int32_t{e.maxHealth}, e.isTrojanEnemy, e.isPuppeteerEnemy);
      return;
    case EnemyRpc::ShowDamageValue:
      SendRpcSlot(callSlots_[static_cast<size_t>(call)], SaturatingTruncate(arg(0)), arg(1) != 0, arg(2) != 0);
      return;
    case EnemyRpc::SpawnManaEffect:
    case EnemyRpc::SpawnManaEffectForPomPom:
      SendRpcSlot(callSlots_[static_cast<size_t>(call)], SaturatingTruncate(arg(0)), arg(1) != 0,
                  SaturatingTruncate(arg(2)));
      return;
    default: {
      const int i = static_cast<int>(call);
      if (i >= 0 && i < kCallCount && callSlots_[static_cast<size_t>(i)] >= 0) {
        // One list per thread for every enemy's calls: it is written out
        // before the next call fills it.
        thread_local std::vector<float> callArgs;
        callArgs.assign(args.begin(), args.end());
        SendRpcSlot(callSlots_[static_cast<size_t>(i)], callArgs);
      }
    }
  }
}

void EnemySync::RequestReconnectionData(int playerIndex) {
  if (!isClient() || isServer()) return;
  SendCommandSlot(cmdGetReconnectionData_, int32_t{playerIndex});
}

void EnemySync::RequestBossActivation(int playerIndex) {
  if (!isClient() || isServer()) return;
  SendCommandSlot(cmdActivateBoss_, int32_t{playerIndex});
}

namespace {
// The enemy's EnemySync: many calls a second go out (a damage number per
// hit), so the lookup by type is made once and kept.
EnemySync* SyncOf(const Enemy& enemy) {
  return platform::engine::KeptComponent<EnemySync>(enemy.gameObject(), enemy.keptSync);
}
}  // namespace

void NetEnemyNetwork::RequestReconnectionData(const Enemy& enemy, int playerIndex) {
  if (auto* sync = SyncOf(enemy)) sync->RequestReconnectionData(playerIndex);
}

void NetEnemyNetwork::RequestBossActivation(const Enemy& enemy, int playerIndex) {
  if (auto* sync = SyncOf(enemy)) sync->RequestBossActivation(playerIndex);
}

void NetEnemyNetwork::Send(const Enemy& enemy, EnemyRpc call, std::span<const float> args) {
  if (auto* sync = SyncOf(enemy)) sync->Send(enemy, call, args);
}

}  // namespace battle::enemies
