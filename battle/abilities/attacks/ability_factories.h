// Builds a unit's ability objects from its kind's configuration record: the
// attack, the hit effect, the buff, the aura and the two awakenings. The
// class made depends only on the kind's index; the numbers come from the
// record. Every call makes new objects. A record whose values would make
// the ability fail (an unknown increase type in a strict value, a
// non-positive interval) is refused with an error naming the field.
#pragma once

#include <memory>

#include "battle/abilities/ability_ports.h"
#include "battle/units/unit_model.h"
#include "battle/units/unit_model_builder.h"
#include "core/enums.h"
#include "core/lobby/unit_records.h"
#include "platform/base/result.h"

namespace battle::abilities {

// The kind table: what each of the 64 kinds is made of. Indexes outside it
// give None everywhere.
struct UnitKindAbilities {
  core::ActionType action = core::ActionType::None;
  core::HitEffect effect = core::HitEffect::None;
  core::BuffEffect buff = core::BuffEffect::None;
  core::AuraPositioning aura = core::AuraPositioning::None;
};
UnitKindAbilities GetUnitKindAbilities(int index);

class UnitActionFactory {
 public:
  static core::ActionType GetActionType(int index) { return GetUnitKindAbilities(index).action; }
  static platform::Result<std::shared_ptr<units::BaseAttack>> CreateUnitAction(
      const core::lobby::UnitSerializable& unit, const AbilityContext* context = nullptr);
  static platform::Result<std::shared_ptr<units::BaseAttack>> CreateUnitActionCoop(
      const core::lobby::UnitSerializable& unit, const AbilityContext* context = nullptr);
  static platform::Result<std::shared_ptr<units::BaseAttack>> UnitAction(
      const core::lobby::UnitActionSerializable& base, core::ActionType actionType,
      const core::lobby::UnitActionSerializable& effect1,
      const core::lobby::UnitActionSerializable& effect2, bool isCoop,
      const AbilityContext* context = nullptr);
};

class UnitEffectFactory {
 public:
  static core::HitEffect GetEffectType(int index) { return GetUnitKindAbilities(index).effect; }
  static platform::Result<std::shared_ptr<units::Effect>> CreateUnitEffect(
      const core::lobby::UnitSerializable& unit, const AbilityContext* context = nullptr);
  static platform::Result<std::shared_ptr<units::Effect>> CreateUnitEffectCoop(
      const core::lobby::UnitSerializable& unit, const AbilityContext* context = nullptr);
  static platform::Result<std::shared_ptr<units::Effect>> UnitEffect(
      core::HitEffect effectType, const core::lobby::UnitActionSerializable& effect1,
      const core::lobby::UnitActionSerializable& effect2, const AbilityContext* context = nullptr);
};

class UnitBuffFactory {
 public:
  static core::BuffEffect GetBuffEffect(int index) { return GetUnitKindAbilities(index).buff; }
  static platform::Result<std::shared_ptr<units::Buff>> CreateBuff(
      const core::lobby::UnitSerializable& unit);
  static platform::Result<std::shared_ptr<units::Buff>> CreateBuffCoop(
      const core::lobby::UnitSerializable& unit);
  static platform::Result<std::shared_ptr<units::Buff>> UnitBuff(
      core::BuffEffect buffEffect, const core::lobby::UnitActionSerializable& effect1,
      const core::lobby::UnitActionSerializable& effect2);
};

class UnitAuraFactory {
 public:
  static core::AuraPositioning GetAuraPositioning(int index) { return GetUnitKindAbilities(index).aura; }
  static std::shared_ptr<units::Aura> CreateAura(const core::lobby::UnitSerializable& unit);
  static std::shared_ptr<units::Aura> CreateAuraCoop(const core::lobby::UnitSerializable& unit) {
    return CreateAura(unit);
  }
  static std::shared_ptr<units::Aura> UnitAura(core::AuraPositioning positioning);
};

class AwakeningFactory {
 public:
  static units::Awakening CreateAwakeningOne(const core::lobby::UnitSerializable& unit);
  static units::Awakening CreateAwakeningTwo(const core::lobby::UnitSerializable& unit);
};

// Builds every ability of the record, PvP and co-op, and reports the first
// refusal ("units[index] <NAME>: ..."). Run it when the configuration loads.
platform::Result<void> ValidateUnitRecord(const core::lobby::UnitSerializable& unit);

// The factories as the unit-model builder calls them. A refused record logs
// its error and gives no object (the load check reports it first).
class AbilityFactory : public units::UnitAbilityFactory {
 public:
  explicit AbilityFactory(const AbilityContext* context = nullptr) : context_(context) {}
  std::shared_ptr<units::BaseAttack> CreateUnitAction(const core::lobby::UnitSerializable& unitData,
                                                      bool isCoop) const override;
  std::shared_ptr<units::Effect> CreateUnitEffect(const core::lobby::UnitSerializable& unitData,
                                                  bool isCoop) const override;
  std::shared_ptr<units::Buff> CreateBuff(const core::lobby::UnitSerializable& unitData,
                                          bool isCoop) const override;
  std::shared_ptr<units::Aura> CreateAura(const core::lobby::UnitSerializable& unitData,
                                          bool isCoop) const override;

 private:
  const AbilityContext* context_;
};

}  // namespace battle::abilities
