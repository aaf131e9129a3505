/*
 * Passes buffs and effects to a unit's manager and keeps its damage and speed percentages in step.
 * Adding and removing a buff both change the percentage through Share before RefreshAttackValues
 * runs, so the new attack values include the change. Hit effects go to the manager without a
 * refresh.
 */
#include "battle/abilities/effects/unit_buff_ops.h"

#include "battle/abilities/attacks/unit_attack.h"
#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/units/unit.h"
#include "platform/engine/kept_component.h"

namespace battle::abilities {

BuffsAndEffectsManager* ManagerOf(const units::Unit& unit) {
  return platform::engine::KeptComponent<BuffsAndEffectsManager>(unit.gameObject(), unit.keptBuffs);
}

void RefreshAttackValues(units::Unit& unit) {
  auto* m = ManagerOf(unit);
  if (!m || !m->context().role.serverActive) return;
  // When there is an attack loop it does the whole recomputation, and the model's attack is not
  // touched here.
  if (auto* loop = m->AttackLoop()) {
    loop->SetDamage();
    return;
  }
  auto& attack = unit.model.attack;
  if (attack && attack->currentDamage > 0)
    attack->SetDamage(unit.RankLevel(), unit.MergeLevel(), unit.PowerUpLevel(), &unit);
}

void SetFactionSpeedBuff(units::Unit& unit, const units::UnitModel& model) {
  if (auto* loop = UnitAttack::Of(unit)) loop->SetFactionSpeedBuff(model);
}

namespace {
// The sign is 1 to add and -1 to take back: 20 with a buff of 15 becomes 35, then 20 again. The
// buff's value must not change in between, or the subtraction leaves a remainder.
void Share(BuffsAndEffectsManager& m, const std::shared_ptr<units::Buff>& buff, float sign) {
  if (auto d = std::dynamic_pointer_cast<DamageBuff>(buff)) {
    m.SetDamageBuff(m.DamageBuff() + sign * d->currentDamageBuff);
  } else if (auto s = std::dynamic_pointer_cast<SpeedBuff>(buff)) {
    m.AddSpeed(sign * s->currentSpeedBuff);
  }
}
}  // namespace

void AddBuff(units::Unit& unit, const std::shared_ptr<units::Buff>& buff) {
  auto* m = ManagerOf(unit);
  if (!m || !buff) return;
  Share(*m, buff, 1);
  m->AddBuff(buff);
  RefreshAttackValues(unit);
}

void RemoveBuff(units::Unit& unit, const std::shared_ptr<units::Buff>& buff,
                bool isDamageOrSpeedBuff) {
  auto* m = ManagerOf(unit);
  if (!m || !buff) return;
  // The share is taken back in either case, so a second removal of the same buff would subtract it
  // twice.
  if (!isDamageOrSpeedBuff) m->RemoveBuff(buff);
  Share(*m, buff, -1);
  RefreshAttackValues(unit);
}

void AddEffect(units::Unit& unit, const std::shared_ptr<units::Effect>& effect, const std::string&) {
  if (auto* m = ManagerOf(unit)) m->AddEffect(effect);
}

void RemoveEffect(units::Unit& unit, const std::shared_ptr<units::Effect>& effect,
                  const std::string&) {
  if (auto* m = ManagerOf(unit)) m->RemoveEffect(effect);
}

}  // namespace battle::abilities
