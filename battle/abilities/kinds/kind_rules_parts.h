// What the kind rules' source files share: kind numbers, the role test and
// the kind's ability objects valued for a unit's levels.
#pragma once

#include <memory>

#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"

namespace battle::abilities::kind_parts {

using core::UnitAction;
using core::UnitName;
using units::Unit;
using units::UnitManager;


inline bool Server(const UnitManager& m) { return m.context().role.serverActive; }

// The kind's effect of type E with its values for the unit's levels; null
// when the kind has none.
template <class E>
E* EffectOf(Unit& unit) {
  auto* e = dynamic_cast<E*>(unit.model.effect.get());
  if (e) e->SetEffect(unit.RankLevel(), unit.MergeLevel(), unit.PowerUpLevel(), 0);
  return e;
}

template <class A>
A* AttackOf(Unit& unit) {
  return dynamic_cast<A*>(unit.model.attack.get());
}

// The unit's buff object of type B, valued for its levels and keyed by its
// slot (taken before the unit leaves the board).
template <class B>
std::shared_ptr<B> BuffOf(Unit& unit) {
  auto b = std::dynamic_pointer_cast<B>(unit.model.buff);
  if (!b) return nullptr;
  b->SetApplierId(unit.UserIndex(), unit.TowerIndex());
  b->SetBuff(unit.RankLevel(), unit.MergeLevel(), unit.PowerUpLevel());
  return b;
}

}  // namespace battle::abilities::kind_parts
