/*
 * Bounds-checked slot lookups: an index below zero or past the table, or an empty slot, gives
 * nullptr, so callers test the pointer.
 */
#include "core/lobby/battle_tables.h"

namespace core::lobby {

const UnitSerializable* BattleTables::Unit(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(UnitData.size()) || !UnitData[index]) return nullptr;
  return &*UnitData[index];
}

const HeroScriptableObject* BattleTables::Hero(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(Heroes.size())) return nullptr;
  return Heroes[index].get();
}

}  // namespace core::lobby
