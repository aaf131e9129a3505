/*
 * Look-ups by index that give nullptr for an index out of range or an unfilled slot. Unit returns
 * a pointer into UnitData, so resizing that vector invalidates it.
 */
#include "battle/units/battle_tables.h"

namespace battle::units {

const core::lobby::UnitSerializable* BattleTables::Unit(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(UnitData.size()) || !UnitData[index]) return nullptr;
  return &*UnitData[index];
}

const core::lobby::HeroScriptableObject* BattleTables::Hero(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(Heroes.size())) return nullptr;
  return Heroes[index].get();
}

}  // namespace battle::units
