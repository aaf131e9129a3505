/*
 * Turns a unit's three levels into the values its timed ability runs on, and makes mana for the
 * one kind that acts here. Each SetDamage overwrites its values from the attack's data, so it has
 * to run before they are read; the fields declared in these classes start at zero. The werewolf's
 * version also changes the speed buff held by the shared buffs manager.
 */
#include "battle/abilities/attacks/timed_attacks.h"

#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/units/unit.h"

namespace battle::abilities {

// ---- mana generator ----

void GenerateManaAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  attackInterval = ScaleValue(manaData.interval, u, m, p);
  WriteIntervalToUnit(unit);
  // The fraction is dropped: a scaled 7.9 gives 7 mana.
  currentAmount = TruncToInt(ScaleValue(manaData.manaGainAmount, u, m, p));
}

EnemyTarget* GenerateManaAttack::Attack(platform::Vector3, int, units::Unit* unit, bool, int tower, int) {
  if (!context().role.serverActive) return nullptr;
  auto& match = context().Match();
  const int gained = match.UpdateMana(currentAmount, userIndex);
  // Without a unit, the effect falls back to the attack's own user and the passed slot; the mana
  // goes to userIndex either way.
  const int user = unit ? unit->UserIndex() : userIndex;
  const int slot = unit ? unit->TowerIndex() : tower;
  if (auto shown = GenerateManaEffect::StolenManaShown(match, userIndex, currentAmount, gained))
    context().Network().RpcManaPoolGenerateEffect(user, slot, *shown, true);
  else
    context().Network().RpcManaPoolGenerateEffect(user, slot, gained, false);
  // Counts what UpdateMana returned, even when the effect showed the stolen amount.
  context().Statistics().AddUnitHeroExtraValue(UnitName, userIndex, core::UnitHeroExtraValue::FirstValue,
                                               static_cast<float>(gained));
  return nullptr;
}

// ---- puppeteer ----

void PupeteerAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  healthBuff = ScaleValue(data.enemyHealthVal, u, m, p);
  manaGainFactor = ScaleValue(data.manaFactor, u, m, p);
  BaseAttack::SetDamage(u, m, p, unit);
}

// ---- transformer ----

void TransformerAttack::SetDamage(int u, int m, int p, units::Unit*) {
  _currentCooldown = ScaleValue(_data.cooldown, u, m, p);
}

// ---- werewolf ----

platform::Result<void> WereWolfAttackData::Validate() const {
  // The first failing group is returned and later ones go unchecked.
  if (auto r = CheckStrict(duration, "duration"); !r.ok()) return r;
  if (auto r = CheckStrict(buffInterval, "buffInterval"); !r.ok()) return r;
  return CheckStrict(buffValue, "buffValue");
}

void WereWolfAttack::SetDamage(int u, int m, int p, units::Unit* unit) {
  buffValue = static_cast<float>(TruncToInt(ScaleValue(data.buffValue, u, m, p)));
  buffDuration = ScaleValue(data.duration, u, m, p);
  buffInterval = ScaleValue(data.buffInterval, u, m, p);
  if (auto* b = buffsAndEffectsManager) {
    // isAlreadyEnraged remembers that the buff was added: with a speed buff of 10 and a buffValue
    // of 5, the first enraged call gives 15 and a repeat leaves it.
    if (isEnraged && !isAlreadyEnraged) {
      isAlreadyEnraged = true;
      b->SetSpeedBuff(buffValue + b->SpeedBuff());
    } else if (isAlreadyEnraged && !isEnraged) {
      b->SetSpeedBuff(b->SpeedBuff() - buffValue);
      isAlreadyEnraged = false;
    }
  }
  BaseAttack::SetDamage(u, m, p, unit);
}

}  // namespace battle::abilities
