// What the bot's tactics files share: the unit-kind test, the list test and
// the kind numbers their routines name.
#pragma once

#include <algorithm>
#include <vector>

#include "battle/units/unit.h"
#include "core/enums.h"

namespace battle::bot::kinds {

// Whether `u` is a unit of `kind` (an empty slot is of none).
inline bool Is(const units::Unit* u, core::UnitName kind) {
  return u && !u->IsEmptyUnit() && u->Index() == core::K(kind);
}
inline bool In(const std::vector<units::Unit*>& list, const units::Unit* u) {
  return std::find(list.begin(), list.end(), u) != list.end();
}

using core::UnitName;
inline constexpr int kCyborc = K(UnitName::CYBORC), kPeaceMaker = K(UnitName::PEACEMAKER),
                     kDwarves = K(UnitName::SEVEN_DWARVES), kMentor = K(UnitName::MENTOR), kJoker = K(UnitName::JOKER),
                     kGenie = K(UnitName::GENIE), kPaladin = K(UnitName::PALADIN), kBarbarian = K(UnitName::BARBARIAN),
                     kCyclops = K(UnitName::CYCLOPS), kManiac = K(UnitName::MANIAC), kPoseidon = K(UnitName::POSEIDON);

}  // namespace battle::bot::kinds
