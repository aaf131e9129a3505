/*
 * Places objects and lasting effects on the board in place of a plain hit. SetDamage stores
 * level-scaled figures; on the server, the throwing kinds then register the object with the
 * network, spawn it and hand it a clone of the attack, whose Damage runs when an enemy is caught.
 * Because the clone is taken at the throw, later level changes do not reach objects already out.
 * Plague acts through an infection, and the orbit attack keeps one living orbiter that it updates
 * rather than replaces. The throwing Attack methods return null because no enemy is struck at that
 * moment.
 */
#include "battle/abilities/attacks/thrown_attacks.h"

#include <algorithm>

#include "battle/abilities/attacks/area_attacks.h"
#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/abilities/projectiles/area_objects.h"
#include "battle/abilities/projectiles/stones.h"
#include "battle/abilities/projectiles/traps.h"
#include "battle/units/unit.h"
#include "battle/enemies/spawner.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"

namespace battle::abilities {

namespace {
// Gate for the throwing attacks: outside the server it logs the operation's name and returns
// false, so the caller leaves without touching the network or the spawner.
bool ServerOnly(const BaseAttack& a, const char* operation) {
  if (a.context().role.serverActive) return true;
  platform::log::Warn("{} called when the server was not active", operation);
  return false;
}
}  // namespace

// ---- spike trap ----

platform::Result<void> TrapData::Validate() const {
  // Stops at the first group that fails, so the error names that field.
  if (auto r = CheckStrict(trapDamage, "trapDamage"); !r.ok()) return r;
  if (auto r = CheckStrict(enhancedTrapDamage, "enhancedTrapDamage"); !r.ok()) return r;
  return CheckStrict(enhanceChance, "enhanceChance");
}

void PorcupineTrapAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  // The buff is a percentage, and 100 stands for no change when there is no manager. A scaled
  // damage of 200 with a buff of 150 becomes 300.
  const float buff = buffsAndEffectsManager ? buffsAndEffectsManager->DamageBuff() : 100.0f;
  currentTrapDamage = TruncToInt(ScaleValue(trapData.trapDamage, u, m, p) * buff / 100.0f);
  currentEnhancedTrapPercentage = TruncToInt(ScaleValue(trapData.enhancedTrapDamage, u, m, p));
  // Cut to a whole number before it is used as a chance, so 12.7 counts as 12.
  currentEnhancedChance = static_cast<float>(TruncToInt(ScaleValue(trapData.enhanceChance, u, m, p)));
  BaseAttack::SetDamage(u, m, p, unit);
}

platform::Vector3 PorcupineTrapAttack::CurrentTargetedBoardPos() {
  const platform::Vector3 point = BaseAttack::CurrentTargetedBoardPos();
  // Each call draws again and overwrites isNextTrapEnhanced, which Attack then reads. Ask for the
  // point once per throw, or the enhancement no longer belongs to it.
  PrepareAttack();
  return point;
}

void PorcupineTrapAttack::PrepareAttack() {
  isNextTrapEnhanced = context().Random().EnhancedTrapRandomNext(userIndex, currentEnhancedChance);
}

EnemyTarget* PorcupineTrapAttack::Attack(platform::Vector3 spawn, int, units::Unit*, bool, int tower, int) {
  if (!ServerOnly(*this, "PorcupineTrapAttack::Attack") || !context().spawner) return nullptr;
  // Registered before the clone is made, so the trap's copy of the attack carries its own network
  // index.
  nextTrapNetworkIndex =
      context().Network().AddPorcupineTrap(userIndex, tower, targetPositionInterpolation, isNextTrapEnhanced);
  platform::engine::GameObject* obj =
      context().spawner->SpawnTrap(spawn, throwableTargetPosition, 0, userIndex, isNextTrapEnhanced);
  if (Trap* trap = obj ? obj->GetComponent<Trap>() : nullptr)
    trap->ThrowTrap(std::static_pointer_cast<PorcupineTrapAttack>(Clone()), nextTrapNetworkIndex, tower);
  return nullptr;
}

int PorcupineTrapAttack::TrapDamage(bool enhanced) const {
  // The percentage applies to damage that already includes the buff, so the buff must not be added
  // again here. A damage of 300 at 250 percent gives 750.
  return enhanced ? TruncToInt(static_cast<float>(currentTrapDamage) *
                               static_cast<float>(currentEnhancedTrapPercentage) / 100.0f)
                  : currentTrapDamage;
}

void PorcupineTrapAttack::Damage(EnemyTarget& enemy, platform::Vector3 at, bool enhanced, bool, int tower) {
  // The one-shot question is settled once, with the enemy that set the trap off, and the answer
  // holds for the whole blast.
  InstaKillEffect* oneShot = AreaHit::OneShotPrePass(*this, enemy, 0);
  const int damage = TrapDamage(enhanced);
  TargetRoom room;
  TargetList& blast = room.list();
  context().Targets().GatherEnemiesWithin(userIndex, at, enhanced ? ENHANCED_RADIUS : RADIUS, AreaHit::MAX_TARGETS,
                                          blast);
  // The order must be fixed before the loop, because the position in the list is passed on to the
  // critical decision for each enemy.
  AreaHit::LatestFirst(blast);
  for (size_t i = 0; i < blast.size(); ++i) {
    EnemyTarget& e = *blast[i];
    // A one-shot replaces the normal hit, so these enemies skip the critical decision and the
    // health update below.
    if (oneShot) {
      AreaHit::ApplyOneShot(*this, e, *oneShot, static_cast<float>(damage));
      continue;
    }
    HitInfo hit = MakeHit(damage, AreaHit::SecondaryCritical(*this, tower, i), tower);
    hit.sendDamageToClient = true;
    // The trap uses its own fixed hack chance in place of the value MakeHit filled in.
    hit.hackHitChance = HACK_HIT_CHANCE;
    hit.ignoreMergeRankModifierCalculation = true;
    e.UpdateHealth(hit);
  }
}

// ---- cactivist ----

platform::Result<void> CactivistData::Validate() const { return CheckStrict(duration, "duration"); }

void CactivistAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  currentDuration = ScaleValue(cactivistData.duration, u, m, p);
  BaseAttack::SetDamage(u, m, p, unit);
}

EnemyTarget* CactivistAttack::Attack(platform::Vector3 spawn, int, units::Unit*, bool, int tower, int) {
  if (!ServerOnly(*this, "CactivistAttack::Attack") || !context().spawner) return nullptr;
  nextTrapIndex = context().Network().AddCactivistTrap(userIndex, tower, targetPositionInterpolation);
  platform::engine::GameObject* obj = context().spawner->SpawnCactivistTrap(
      spawn, throwableTargetPosition, targetPositionInterpolation, userIndex);
  // Nothing is thrown if the spawner gives no object or the object lacks the component.
  if (CactivistTrap* blocker = obj ? obj->GetComponent<CactivistTrap>() : nullptr)
    blocker->ThrowBlocker(std::static_pointer_cast<CactivistAttack>(Clone()), nextTrapIndex, tower);
  return nullptr;
}

bool CactivistAttack::Damage(EnemyTarget& enemy, bool, int tower, bool) {
  ApplyEffects(enemy, static_cast<float>(currentDamage));
  // Hands the damage to the enemy as an effect with a one-second interval instead of dealing it
  // here as a single hit.
  enemy.CactivistEffect(currentDamage, userIndex, isHacked, tower, UnitName, DOT_INTERVAL, 0, hackHitChance);
  return true;
}

// ---- black hole ----

void BlackHoleAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  // The base SetDamage is not called, so the interval has to be worked out and written to the unit
  // here. At merge level 3 the limit is 3.
  CurrentBlackHoleLimit = m;
  attackInterval = SpeedDividedInterval(u, m, p);
  WriteIntervalToUnit(unit);
  CurrentDuration = ScaleValue(data.duration, u, m, p);
}

EnemyTarget* BlackHoleAttack::Attack(platform::Vector3, int, units::Unit*, bool, int tower, int) {
  if (!ServerOnly(*this, "BlackHoleAttack::Attack") || !context().spawner) return nullptr;
  trapIndex = context().Network().AddGravediggerTrap(userIndex, tower, targetPositionInterpolation);
  platform::engine::GameObject* obj =
      context().spawner->SpawnBlackHole(throwableTargetPosition, throwableTargetPosition, userIndex);
  if (BlackHole* hole = obj ? obj->GetComponent<BlackHole>() : nullptr)
    hole->ThrowBlocker(std::static_pointer_cast<BlackHoleAttack>(Clone()), trapIndex);
  return nullptr;
}

bool BlackHoleAttack::Damage(EnemyTarget& enemy, bool, int, bool) {
  enemy.OneShotEffect(UnitName, userIndex, nullptr, false, 0, 0);
  return true;
}

// ---- nuke duke ----

void DukeNukeAttack::SetEffect(int u, int m, int p) {
  bombDamage = TruncToInt(ScaleValue(data.damage, u, m, p));
  // The radius comes straight from the record; levels change only the bomb's damage.
  bombRadius = data.radius;
}

void DukeNukeAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  BaseAttack::SetDamage(u, m, p, unit);
  SetEffect(u, m, p);
}

// ---- plague ----

void PlagueAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  currentDuration = ScaleValue(data.duration, u, m, p);
  currentCloudInterval = ScaleValue(data.cloudInterval, u, m, p);
  BaseAttack::SetDamage(u, m, p, unit);
}

bool PlagueAttack::Damage(EnemyTarget& enemy, bool, int tower, bool) {
  ApplyEffects(enemy, static_cast<float>(currentDamage));
  // The infection carries the damage, duration and cloud interval with it, so the enemy needs
  // nothing more from this attack later.
  return enemy.GetInfected(currentDamage, currentDuration, currentCloudInterval, userIndex, UnitName, isHacked,
                           tower, partialHackValue, hackHitChance);
}

// ---- orbit ----

OrbitAttack::~OrbitAttack() {
  // Copies share the reference; only the attack the orbiter serves takes it back.
  if (Orbiter* o = orbiter_.get(); o && o->orbitAttack == this) o->RecycleOrbiter();
}

float OrbitAttack::CalculateOrbitRevTime(int u, int m, int p) const { return ScaleValue(orbitData.orbitRevTime, u, m, p); }

void OrbitAttack::SetDamage(int u, int m, int p, platform::Vector3 position, units::Unit* unit) {
  const float s = buffsAndEffectsManager ? buffsAndEffectsManager->ModifiedSpeedBuff() : 100.0f;
  // A faster unit turns its blades faster: 4 seconds at a speed of 200 becomes 2. A speed of zero
  // or less gives 0 and avoids the division.
  currentOrbitRevTime = s > 0 ? CalculateOrbitRevTime(u, m, p) / (s / 100.0f) : 0.0f;
  centerPosition = position;
  // The value multiplies the merge level despite its name: level 3 with 1.5 gives 4.5, cut to 4
  // blades.
  currentBladeAmount = TruncToInt(static_cast<float>(m) * orbitData.bladeAmountMergeExponent);
  // The call must name BaseAttack. An unqualified call would reach this class's four-argument
  // override, which calls this method again without end.
  BaseAttack::SetDamage(u, m, p, unit);
  // A living orbiter is kept and pointed at this attack, so a level change does not spawn a second
  // one. Otherwise a new one is spawned below.
  if (Orbiter* o = orbiter_.get(); o && o->isAlive) {
    o->UpdateOrbiter(this, centerPosition, currentBladeAmount, currentOrbitRevTime, userIndex == 0);
    return;
  }
  if (!context().spawner) return;
  platform::engine::GameObject* obj = context().spawner->SpawnEffect(enemies::EffectTakers::Orbiter, centerPosition);
  Orbiter* o = obj ? obj->GetComponent<Orbiter>() : nullptr;
  if (!o) return;
  orbiter_ = o;
  o->StartOrbiter(this, currentBladeAmount, currentOrbitRevTime, userIndex == 0, unit ? unit->TowerIndex() : -1);
}

void OrbitAttack::UpdateAttackState(bool isAttacking) {
  if (Orbiter* o = orbiter_.get()) isAttacking ? o->ContinueOrbiting() : o->StopOrbiting();
}

void OrbitAttack::Recycle(int unitIndex) {
  // The same kind is taking the slot, so the orbiter keeps turning.
  if (unitIndex == static_cast<int>(core::UnitName::SCARY_CROW)) return;
  if (Orbiter* o = orbiter_.get()) o->RecycleOrbiter();
  // Cleared so the destructor does not recycle the orbiter a second time and a later SetDamage
  // spawns a new one.
  orbiter_ = nullptr;
}

void OrbitAttack::BladeAttack(EnemyTarget& enemy, int tower) {
  bool critical = false;
  // Only the server draws, and it publishes both results for the tower. Elsewhere the blade hits
  // as non-critical.
  if (context().role.serverActive) {
    auto& random = context().Random();
    // A hack value of zero skips the draw and leaves that random stream where it was. The result
    // goes to the network state, not into the hit.
    const bool hack = partialHackValue != 0 && random.PartialHackRandomNext(userIndex, hackHitChance);
    context().Network().SetPartialHackHitState(userIndex, tower, hack);
    const float chance = static_cast<float>(
        context().Match().CriticalRate() +
        context().Match().CriticalChanceAddition(static_cast<int>(core::UnitName::SCARY_CROW), userIndex));
    critical = random.CriticalChanceRandomNext(userIndex, chance);
    context().Network().SetCriticalHitState(userIndex, tower, critical);
  }
  ApplyEffects(enemy, static_cast<float>(currentDamage));
  const int given = enemy.ScaryCrowAttack(MakeHit(currentDamage, critical, tower));
  // The enemy's own method deals the blow, so the damage given is reported here, except for hacked
  // attacks.
  if (!isHacked) SirenDamageDataCalculation(given);
}

// ---- Poseidon ----

platform::Result<void> RollingStoneData::Validate() const {
  if (auto r = CheckStrict(duration, "duration"); !r.ok()) return r;
  // A stone runs its path in this time.
  return CheckPositive(duration.value, "duration");
}

void PoseidonAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  currentWaveDuration = ScaleValue(data.duration, u, m, p);
  BaseAttack::SetDamage(u, m, p, unit);
}

EnemyTarget* PoseidonAttack::Attack(platform::Vector3, int, units::Unit*, bool isCritical, int tower, int) {
  // Unlike the other throws, this one leaves without a log entry when it is not on the server or
  // has no wave system.
  if (!context().role.serverActive || !context().poseidonWaves) return nullptr;
  // The critical result is fixed at the throw and travels with the wave, next to the clone.
  context().poseidonWaves->SpawnPoseidonWave(userIndex, currentWaveDuration,
                                             std::static_pointer_cast<PoseidonAttack>(Clone()), isCritical, tower,
                                             isCoop);
  return nullptr;
}

bool PoseidonAttack::Damage(EnemyTarget& enemy, bool isCritical, int tower, bool) {
  ApplyEffects(enemy, static_cast<float>(currentDamage));
  HitInfo hit = MakeHit(currentDamage, isCritical, tower);
  hit.sendDamageToClient = true;
  const int given = enemy.UpdateHealth(hit);
  if (!isHacked) SirenDamageDataCalculation(given);
  // True even when the enemy lost no health, so the result tells nothing about the damage given.
  return true;
}

}  // namespace battle::abilities
