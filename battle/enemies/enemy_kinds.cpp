/*
 * Gives ordinary monsters, fast monsters and minibosses their own ways to walk, die, reach the end
 * of the path and react to effects, on top of the shared Enemy behaviour. Destroy and Finish first
 * let Enemy decide; only when it returns true do they report to the match and stop movement. The
 * miniboss also keeps lists of the units it has frozen or speed-buffed, and outside coop it undoes
 * both when it is killed, finishes or is recycled. Where the server is active it sends remote
 * calls for miniboss changes, which OnRemoteCallOnClient replays through the same methods.
 */
#include "battle/enemies/enemy_kinds.h"

#include <algorithm>
#include <limits>

#include "battle/enemies/arena_modifier.h"
#include "core/constants.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"

namespace battle::enemies {

namespace {
// Share of the path already walked, so 3 elapsed out of 12 gives 0.25. An inactive tween or one of
// zero length counts as the end of the path, 1, which also avoids dividing by zero.
float KillPosition(const platform::tween::Sequence& tween) {
  if (!tween.IsActive()) return 1;
  const float d = tween.Duration(true);
  return d > 0 ? tween.Elapsed(true) / d : 1;
}
}  // namespace

// ---- TrashEnemy ----------------------------------------------------------------

void TrashEnemy::FearEffect(float duration) {
  // A second fear during the first is ignored, not added: with 2 seconds running, a new fear of 5
  // changes nothing and the enemy still turns round after the first 2.
  if (isFeared) return;
  isFeared = true;
  pathTween.PlayBackwards();
  fearTween = runtime().tweens().DelayedCall(duration, [this] {
    isFeared = false;
    pathTween.PlayForward();
  });
}

// Killing the fear timer matters because its callback would otherwise send the path forward again
// after this life has ended.
void TrashEnemy::EndLifeTimers() {
  Enemy::EndLifeTimers();
  fearTween.Kill();
}

// Removes the enemy by merging instead of killing it: listeners of OnBossMerge are told, but no
// kill is reported to the match here. Returns false for an enemy that is already dead. Only the
// server clears IsAlive and publishes it.
bool TrashEnemy::BossMerge() {
  if (!IsAlive) return false;
  if (ctx_->role.serverActive) {
    IsAlive = false;
    SyncedValuesChanged();
  }
  StopMovement();
  Announce(EnemyNotice::BossMerge);
  OnBossMerge.Raise(playerIndex, this);
  StartRecycleTimer();
  return true;
}

// ---- Monster -------------------------------------------------------------------

bool Monster::Destroy(const std::string& name, int userIndex, const KillManaAction& action) {
  // Read before Enemy::Destroy runs, so the value is the place of the kill whatever the base does
  // to the path.
  const float killPosition = KillPosition(pathTween);
  if (!Enemy::Destroy(name, userIndex, {})) return false;
  ctx_->Match().AddUnitHeroExtraValue(name, userIndex, core::UnitHeroExtraValue::MobKill, 1);
  ctx_->Match().MobKilled(playerIndex, killPosition, canSpawnExtra, isTrojanEnemy, isPuppeteerEnemy, manaGainFactor,
                          transform().position(), action);
  StopMovement();
  // Cleared only after MobKilled has received them; resetting them earlier would report a trojan
  // or puppeteer enemy as a plain one.
  isTrojanEnemy = isPuppeteerEnemy = false;
  return true;
}

// Reaching the end goes through the same match report as a kill, but with position 1, an empty
// mana action and no hero credited.
bool Monster::Finish() {
  return GuardedFinish("MonsterFinish", [this] {
    if (!Enemy::Finish()) return false;
    ctx_->Match().MobKilled(playerIndex, 1, canSpawnExtra, isTrojanEnemy, isPuppeteerEnemy, manaGainFactor,
                            transform().position(), {});
    StopMovement();
    isTrojanEnemy = isPuppeteerEnemy = false;
    return true;
  });
}

// ---- FastMonster -----------------------------------------------------------------

void FastMonster::FollowPath() {
  // Set before the base starts the walk, and again in Finish before the base handles the arrival,
  // so Enemy works with 1 in both places.
  healthDamage = 1;
  Enemy::FollowPath();
}

bool FastMonster::Destroy(const std::string& name, int userIndex, const KillManaAction&) {
  if (!Enemy::Destroy(name, userIndex, {})) return false;
  ctx_->Match().AddUnitHeroExtraValue(name, userIndex, core::UnitHeroExtraValue::SmallMobKill, 1);
  ctx_->Match().FastMonsterKilled(playerIndex, manaGainFactor, transform().position());
  StopMovement();
  return true;
}

bool FastMonster::Finish() {
  return GuardedFinish("FastMonsterFinish", [this] {
    healthDamage = 1;
    if (!Enemy::Finish()) return false;
    ctx_->Match().FastMonsterKilled(playerIndex, manaGainFactor, transform().position());
    StopMovement();
    return true;
  });
}

// ---- MiniBoss ----------------------------------------------------------------------

void MiniBoss::Enable() {
  if (ModifiedMiniBossCondition()) ShowFreezeAura(true);
}

// The collider may arrive after the aura was switched, so it takes over the remembered state at
// once. Null is accepted and detaches the aura from any collider.
void MiniBoss::SetFreezeAuraCollider(platform::physics::Collider* collider) {
  freezeAuraCollider_ = collider;
  if (freezeAuraCollider_) freezeAuraCollider_->SetEnabled(freezeAura);
}

void MiniBoss::ShowFreezeAura(bool on) {
  freezeAura = on;
  if (freezeAuraCollider_) freezeAuraCollider_->SetEnabled(on);
}

// Enable is decided separately on each side: the server tells clients to run it, and each then
// tests ModifiedMiniBossCondition with its own match state.
void MiniBoss::FollowPath() {
  healthDamage = 2;
  Enable();
  if (ctx_->role.serverActive) Send(EnemyRpc::MiniBossEnable);
  Enemy::FollowPath();
}

void MiniBoss::SetTrojanMiniBoss(bool isTrojan, bool coop, float spawnPos) {
  if ((coop && spawnPos < COOP_HALFWAY_POSITION) || (!coop && spawnPos < PVP_FIRST_CORNER_POSITION)) {
    // The second model (a look; made only where a client shows the match),
    // never the freeze aura's object that follows the first where it is not.
    platform::engine::Transform* look = transform().childCount() > 1 ? transform().GetChild(1) : nullptr;
    if (look && !(freezeAuraCollider_ && look == &freezeAuraCollider_->transform()))
      look->SetEulerAngles(playerIndex == 0 ? platform::Vector3{35, 0, 0} : platform::Vector3{-35, 180, 0});
  }
  // This flag turns off the freeze aura through ModifiedMiniBossCondition, so it has to be set
  // before Enable runs to keep a trojan miniboss from getting one.
  isTrojanEnemy = isTrojan;
  if (ctx_->role.serverActive)
    Send(EnemyRpc::SetTrojanMiniBoss, {isTrojan ? 1.0f : 0.0f, coop ? 1.0f : 0.0f, spawnPos});
}

void MiniBoss::OnRemoteCallOnClient(EnemyRpc call, const std::vector<float>& a) {
  // Arguments travel as floats, with flags as 1 or 0. A missing one reads as 0, so a short list
  // means false or position 0 instead of a read past the end.
  const auto arg = [&](size_t i) { return i < a.size() ? a[i] : 0.0f; };
  switch (call) {
    case EnemyRpc::MiniBossEnable:
      if (ClientBodyRuns("MiniBoss::RpcMiniBossEnable")) {
        healthDamage = 2;
        Enable();
      }
      break;
    case EnemyRpc::RemoveSpeedBuffFromUnits:
      if (ClientBodyRuns("MiniBoss::RpcRemoveSpeedBuffFromUnits")) StripSpeedBuffs(false);
      break;
    case EnemyRpc::SetTrojanMiniBoss:
      if (ClientBodyRuns("MiniBoss::RpcSetTrojanMiniBoss")) SetTrojanMiniBoss(arg(0) != 0, arg(1) != 0, arg(2));
      break;
    default: Enemy::OnRemoteCallOnClient(call, a);
  }
}

// The freeze aura needs all of these: a match outside coop, a miniboss that is no trojan, an arena
// at or past the start of the modifier pool, and wave 3 or later. It is tested again on each
// contact, not just at the start of the walk.
bool MiniBoss::ModifiedMiniBossCondition() const {
  auto& m = ctx_->Match();
  return !m.IsCoop() && !isTrojanEnemy && m.CurrentArenaIndex() >= m.ModifierPoolBeginArena() && m.Wave() >= 3;
}

void MiniBoss::OnUnitContactStay(FreezableUnit& unit) {
  // A dead miniboss still stands there until its recycle; it freezes nothing more.
  if (!ctx_->role.serverActive || !IsAlive || !ModifiedMiniBossCondition()) return;
  // A unit that is already frozen is not listed, so one frozen by something else is not thawed
  // when it leaves this aura.
  if (unit.IsFrozen()) return;
  unit.SetUnitFrozenServer(true, false);
  // A shielded unit stays unfrozen and is touched again every step: it is
  // listed once.
  if (std::find(frozenUnits.begin(), frozenUnits.end(), &unit) == frozenUnits.end()) frozenUnits.push_back(&unit);
}

// Only units listed by OnUnitContactStay are thawed; any other unit leaving the aura is left as it
// is.
void MiniBoss::OnUnitContactExit(FreezableUnit& unit) {
  auto it = std::find(frozenUnits.begin(), frozenUnits.end(), &unit);
  if (it == frozenUnits.end()) return;
  unit.SetUnitFrozenServer(false, false);
  unit.DisablePeacemakerShieldOnServerAndClient();
  frozenUnits.erase(it);
}

void MiniBoss::ReleaseFrozenUnits() {
  if (frozenUnits.empty()) return;
  ShowFreezeAura(false);
  // The list is emptied before any unit is touched, so a call that comes back into
  // OnUnitContactExit finds nothing to erase and cannot upset the loop. A repeated release ends at
  // the empty check.
  const auto units = std::move(frozenUnits);
  frozenUnits.clear();
  for (FreezableUnit* u : units) {
    u->SetUnitFrozenServer(false, false);
    u->DisablePeacemakerShieldOnServerAndClient();
  }
}

bool MiniBoss::IsUnitLayer(int layer) {
  return layer == core::Constants::OPPONENT_UNIT_LAYER_INDEX || layer == core::Constants::USER_UNIT_LAYER_INDEX;
}

void MiniBoss::OnTriggerStay(platform::physics::Collider& other) {
  if (!IsUnitLayer(other.layer())) return;
  // The collider may belong to a child object, so the unit is looked up through the parents.
  if (auto* unit = other.gameObject().GetComponentInParent<FreezableUnit>()) OnUnitContactStay(*unit);
}

void MiniBoss::OnTriggerExit(platform::physics::Collider& other) {
  if (!IsUnitLayer(other.layer())) return;
  if (auto* unit = other.gameObject().GetComponentInParent<FreezableUnit>()) OnUnitContactExit(*unit);
}

// True tells StripSpeedBuffs to stop: the attack speed modifier is active and no unit is listed.
// In every other case speedAura is switched off and stripping goes on.
bool MiniBoss::CheckModifierAndReturn() {
  if (ctx_->arenaModifier && ctx_->arenaModifier->Is(ModifierType::MinibossAttackSpeed) && speedBuffedUnits.empty())
    return true;
  speedAura = false;
  return false;
}

// Shared by both sides. The server also removes the buff itself, reports it and sends the remote
// call; a client passes false, so it only clears flags and effects and sends nothing back.
void MiniBoss::StripSpeedBuffs(bool onServer) {
  if (CheckModifierAndReturn()) return;
  const auto units = std::move(speedBuffedUnits);
  speedBuffedUnits.clear();
  for (ArenaSpeedBuffedUnit* u : units) {
    if (!u->IsArenaSpeedBuffed() && !u->IsArenaSpeedDebuffed()) continue;
    if (onServer) platform::log::Info("Remove speed buff by destroy");
    u->ClearArenaSpeedFlags();
    u->SetSpeedBuffEffectActive(false);
    u->SetSpeedDebuffEffectActive(false);
    if (onServer) {
      u->RemoveMiniBossSpeedBuff();
      u->ReportArenaSpeedBuff(false);
    }
  }
  if (onServer) Send(EnemyRpc::RemoveSpeedBuffFromUnits);
}

void MiniBoss::RemoveSpeedBuffFromUnits() {
  if (!ServerOnly("MiniBoss::RemoveSpeedBuffFromUnits")) return;
  StripSpeedBuffs(true);
}

bool MiniBoss::Destroy(const std::string& name, int userIndex, const KillManaAction&) {
  if (!Enemy::Destroy(name, userIndex, {})) return false;
  ctx_->Match().AddUnitHeroExtraValue(name, userIndex, core::UnitHeroExtraValue::MinibossKill, 1);
  if (!ctx_->Match().IsCoop()) {
    ReleaseFrozenUnits();
    RemoveSpeedBuffFromUnits();
  }
  ctx_->Match().MiniBossKilled(playerIndex, isTrojanEnemy, manaGainFactor, transform().position());
  StopMovement();
  isTrojanEnemy = false;
  return true;
}

bool MiniBoss::Finish() {
  return GuardedFinish("MiniBossFinish", [this] {
    // A trojan miniboss costs 1 on arrival, any other 2. This must be settled before
    // Enemy::Finish, and isTrojanEnemy is reset only at the end because MiniBossKilled needs it
    // too.
    healthDamage = isTrojanEnemy ? 1 : 2;
    if (!Enemy::Finish()) return false;
    ctx_->Match().MiniBossKilled(playerIndex, isTrojanEnemy, manaGainFactor, transform().position());
    if (!ctx_->Match().IsCoop()) {
      ReleaseFrozenUnits();
      RemoveSpeedBuffFromUnits();
    }
    StopMovement();
    isTrojanEnemy = false;
    return true;
  });
}

// Repeats the cleanup of Destroy and Finish, so a miniboss recycled without either still leaves no
// unit frozen.
void MiniBoss::Recycle() {
  // Back in the pool the aura touches nothing; a later walk starts it anew.
  if (freezeAuraCollider_) freezeAuraCollider_->SetEnabled(false);
  if (!ctx_->Match().IsCoop()) {
    ReleaseFrozenUnits();
    // A client recycles its copy too; only the server strips the buffs.
    if (ctx_->role.serverActive) RemoveSpeedBuffFromUnits();
  }
  Enemy::Recycle();
}

bool MiniBoss::CheckExecutionEffect(float p, const std::string& name, int userIndex) {
  if (!IsAlive || maxHealth <= 0) return false;
  // Executes when the health share is at most half of p percent. With p at 20 the limit is 10
  // percent: 100 of 1000 health is enough, 101 is not.
  if (static_cast<double>(p) / 200.0 >= static_cast<double>(health) / maxHealth)
    return ExecutionOneShotEffect(name, userIndex);
  return false;
}

int MiniBoss::ScaryCrowAttack(int currentDamage, int userIndex, const std::string& unitName, bool isHacked,
                              float phv, float phc, bool isCritical, int towerIndex) {
  // Takes a share of current health, not of the maximum, using half the damage value as percent.
  // The halving is in whole numbers: 25 becomes 12, so 1000 health loses 120.
  const int dmg = SaturatingTruncate(static_cast<double>(health) * (currentDamage / 2) / 100.0);
  return UpdateHealth(dmg, userIndex, isCritical, true, towerIndex, unitName, isHacked, true, phv, phc, 0, false);
}

int MiniBoss::BoxerAttack(int overallDamage, int userIndex, const std::string& unitName, bool isHacked, float phv,
                          float phc, bool isCritical, int towerIndex) {
  // Doubling as a double keeps large values intact: 1,500,000,000 becomes 3,000,000,000, which a
  // 32-bit int could not hold, before it is converted back.
  return UpdateHealth(SaturatingTruncate(2.0 * overallDamage), userIndex, isCritical, true, towerIndex, unitName,
                      isHacked, false, phv, phc, 0, false);
}

int MiniBoss::NukeDukeAwakenAttack(float currentDamage, int userIndex, const std::string& unitName, bool isHacked,
                                   float phv, float phc, bool, bool isCritical, int towerIndex, int) {
  // Uses the whole damage value as percent of current health: 25 against 1000 health gives 250.
  const int dmg = SaturatingTruncate(static_cast<double>(health) * currentDamage / 100.0);
  platform::log::Debug("nuke-duke awakening hit on a miniboss for {}", dmg);
  return UpdateHealth(dmg, userIndex, isCritical, true, towerIndex, unitName, isHacked, true, phv, phc, -4, true);
}

// Makes graveyard minibosses ignore an effect. It expands to two statements, the first returning
// from the enclosing function, so it fits only void functions and must not be the body of an if
// without braces.
#define MTD_GRAVEYARD_GUARD(call) \
  if (IsGraveyardMiniboss) return; \
  call

void MiniBoss::PoisonEffect(int d, int u, bool h, int t, const std::string& n, float i, float v, float c) {
  MTD_GRAVEYARD_GUARD(Enemy::PoisonEffect(d, u, h, t, n, i, v, c));
}
void MiniBoss::SlowEffect(float p, int m) { MTD_GRAVEYARD_GUARD(Enemy::SlowEffect(p, m)); }
void MiniBoss::GetMagneted(float s) { MTD_GRAVEYARD_GUARD(Enemy::GetMagneted(s)); }
void MiniBoss::SlowdownEffect(float d, float p) { MTD_GRAVEYARD_GUARD(Enemy::SlowdownEffect(d, p)); }
void MiniBoss::GetStunnedForDuration(int u, float d, bool pirate, const std::string& n) {
  MTD_GRAVEYARD_GUARD(Enemy::GetStunnedForDuration(u, d, pirate, n));
}
void MiniBoss::GetBlockedForDuration(int u, float d, const std::string& n, bool isStun, core::BlockSource) {
  if (!ServerOnly("MiniBoss::GetBlockedForDuration")) return;
  // The caller's block source is not passed on; the base receives NOT_DEFINED.
  MTD_GRAVEYARD_GUARD(Enemy::GetBlockedForDuration(u, d, n, isStun, core::BlockSource::NOT_DEFINED));
}
void MiniBoss::IncreasedDamageTakenPercentage(int u, const std::string& n, float p) {
  MTD_GRAVEYARD_GUARD(Enemy::IncreasedDamageTakenPercentage(u, n, p));
}
#undef MTD_GRAVEYARD_GUARD

void MiniBoss::StoneEffect(int userIndex, const std::string&, float duration, float) {
  if (IsGraveyardMiniboss) return;
  Enemy::GetStunnedForDuration(userIndex, ctx_->Match().IsTutorial() ? 1000.0f : duration, false, "");
  EditStatuses().stonePlayerIndex = userIndex;
  KillStatusTimer(&Statuses::medusaStonedTween);
  // The callback is empty because the timer serves only as a running mark of the stone state. The
  // previous one is killed first, so a new hit restarts the time.
  EditStatuses().medusaStonedTween = runtime().tweens().DelayedCall(duration, [] {});
  EditStatuses().medusaStonedTween.SetUnscaled(true);
  runtime().tweens().DelayedCall(0.04f, [this, duration] { Send(EnemyRpc::StoneEffect, {duration}); }).SetUnscaled(true);
}

// For targeting, a graveyard miniboss answers with the largest int, as if stacked to the limit, in
// line with the stuns it ignores. Callers must not add to this value, since it would overflow.
// Other callers get the real stack.
int MiniBoss::GetCurrentStunStack(bool isTargetingCall) const {
  return isTargetingCall && IsGraveyardMiniboss ? std::numeric_limits<int32_t>::max() : currentStunStack;
}

// Same rule as the stun stack, with the largest float in place of the real percentage for
// targeting.
float MiniBoss::GetIncreasedDamageTakenPercentage(bool isTargetingCall) const {
  return isTargetingCall && IsGraveyardMiniboss ? std::numeric_limits<float>::max() : increasedDamageTakenPercentage;
}

}  // namespace battle::enemies
