// How a board unit takes and gives back buffs and hit effects: its own
// percentage share first, then its BuffsAndEffectsManager, then (on the
// server) a fresh computation of its attack values. The auras and the board
// rules go through these, so a unit's percentages always match what it holds.
#pragma once

#include <memory>
#include <string>

#include "battle/units/unit_model.h"

namespace battle::units {
class Unit;
}

namespace battle::abilities {

class BuffsAndEffectsManager;

// The manager on the unit's object, or null for a unit without one; kept in
// the unit's slot after the first look.
BuffsAndEffectsManager* ManagerOf(const units::Unit& unit);

// A plain damage buff (and a Band of Brothers buff) adds its percentage to
// the unit's damage, a plain speed buff to its speed; then the manager holds it.
void AddBuff(units::Unit& unit, const std::shared_ptr<units::Buff>& buff);
// `isDamageOrSpeedBuff`: take back only the percentage, leaving the entry.
void RemoveBuff(units::Unit& unit, const std::shared_ptr<units::Buff>& buff,
                bool isDamageOrSpeedBuff);
void AddEffect(units::Unit& unit, const std::shared_ptr<units::Effect>& effect,
               const std::string& applierUnitName);
void RemoveEffect(units::Unit& unit, const std::shared_ptr<units::Effect>& effect,
                  const std::string& applierUnitName);
// The unit's attack values again after a buff change (while its damage is above 0).
void RefreshAttackValues(units::Unit& unit);
// The faction speed bonus for the kind being loaded into the unit (the
// board's UnitBuffPort hands this on from the unit).
void SetFactionSpeedBuff(units::Unit& unit, const units::UnitModel& model);

}  // namespace battle::abilities
