// What the battle knows about one unit kind: its model record (identity,
// texts, classification) and the ability objects that do its work on the
// board.
#pragma once

#include <memory>
#include <string>

#include "core/lobby/unit_model_record.h"
#include "core/lobby/unit_records.h"

namespace battle::units {

class Unit;
class Board;

// Bases of the ability objects a model owns. The ability layer derives the
// attack, hit-effect, buff and aura kinds from them; the board reaches them
// through these types and their virtual calls. Every default does nothing.

// Key under which a unit holds another unit's buff or effect: one per board
// slot of either player (15 slots a side), so two appliers never share a key.
inline int MakeApplierId(int userIndex, int towerIndex) { return userIndex * 15 + towerIndex; }

class BaseAttack {
 public:
  virtual ~BaseAttack() = default;

  // Recomputes interval and damage for the unit's card, merge and power-up
  // levels and hands the interval to the unit's attack loop.
  virtual void SetDamage(int upgradeLevel, int mergeLevel, int powerUpLevel, Unit* unit) {}
  // Called with the unit's attacking state every loop step, for a kind
  // that says it acts on it (the loop asks once, when it takes the attack).
  virtual void UpdateAttackState(bool isAttacking) {}
  virtual bool ActsOnAttackState() const { return false; }
  // The unit is about to take the attack of kind `unitIndex` (-1: leaves the board).
  virtual void Recycle(int unitIndex) {}

  float attackInterval = 0;  // seconds; +infinity while the unit's speed is 0
  int currentDamage = 0;
  int userIndex = 0;
  std::string UnitName;
  int UnitIndex = 0;
  bool isHacked = false;        // hits heal instead of damage
  float partialHackValue = 0;
  float hackHitChance = 0;
};

class Effect {
 public:
  virtual ~Effect() = default;

  // Recomputes the effect's values for the levels; `extraChanceValue` is an
  // additive bonus only the one-shot chance uses.
  virtual void SetEffect(int upgradeLevel, int mergeLevel, int powerUpLevel, float extraChanceValue) {}
  int ApplierID() const { return applierId_; }
  void SetApplierId(int userIndex, int towerIndex) { applierId_ = MakeApplierId(userIndex, towerIndex); }

 private:
  int applierId_ = 0;
};

class Buff {
 public:
  virtual ~Buff() = default;

  // Recomputes the buff's values from the applier's levels.
  virtual void SetBuff(int upgradeLevel, int mergeLevel, int powerUpLevel) {}
  // The buff's contribution for a value (by kind).
  virtual float GetBuffedValue(float currentValue) const { return currentValue; }
  int ApplierID() const { return applierId_; }
  // Composite buffs pass the id on to their parts.
  virtual void SetApplierId(int userIndex, int towerIndex) {
    applierId_ = MakeApplierId(userIndex, towerIndex);
  }

 private:
  int applierId_ = 0;
};

// A unit's aura effect and aura buff, either may be empty.
struct AuraData {
  std::shared_ptr<Effect> effect;
  std::shared_ptr<Buff> buff;
};

class Aura {
 public:
  virtual ~Aura() = default;

  // Gives (takes back) the aura's buff or effect to the units of `board`
  // that the shape reaches; `applying` / `removing` is the aura's own unit.
  virtual void ApplyAura(Unit& applying, Board& board, const AuraData& auraData) {}
  virtual void RemoveAura(Unit& removing, Board& board, const AuraData& auraData) {}
};

// One awakening level of a kind, as its record gives it (duration in
// seconds, chance in percent).
using Awakening = core::lobby::UnitAwakeningSerializable;

// A unit kind as the battle sees it: the kind's model record and the ability
// objects that do its work on the board. A value: copies share the ability
// objects, while every build makes new ones, so two units never share them.
struct UnitModel : core::lobby::UnitModelRecord {
  std::shared_ptr<BaseAttack> attack;  // may be empty for kinds that do not attack
  std::shared_ptr<Effect> effect;      // may be empty
  std::shared_ptr<Buff> buff;          // may be empty
  std::shared_ptr<Aura> aura;          // may be empty
};

}  // namespace battle::units
