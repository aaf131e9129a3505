// Builds the battle's model of a unit kind from the kind's record in the
// lobby configuration.
#pragma once

#include <memory>
#include <string_view>

#include "battle/units/unit_model.h"
#include "core/lobby/unit_records.h"
#include "platform/base/math.h"

namespace battle::units {

// Makes the ability objects of one unit from its kind's record; the ability
// layer provides the real one. Every call must return new objects. With
// `isCoop` the co-op records of the kind are read instead of the PvP ones.
class UnitAbilityFactory {
 public:
  virtual ~UnitAbilityFactory() = default;
  virtual std::shared_ptr<BaseAttack> CreateUnitAction(
      const core::lobby::UnitSerializable& unitData, bool isCoop) const = 0;
  virtual std::shared_ptr<Effect> CreateUnitEffect(const core::lobby::UnitSerializable& unitData,
                                                   bool isCoop) const = 0;
  virtual std::shared_ptr<Buff> CreateBuff(const core::lobby::UnitSerializable& unitData,
                                           bool isCoop) const = 0;
  virtual std::shared_ptr<Aura> CreateAura(const core::lobby::UnitSerializable& unitData,
                                           bool isCoop) const = 0;
};

// Turns a unit record into a UnitModel. Without a factory the models carry
// the kind's data and texts but no ability objects (enough for menus).
class UnitModelBuilder {
 public:
  UnitModelBuilder() = default;
  explicit UnitModelBuilder(std::shared_ptr<const UnitAbilityFactory> factory)
      : factory_(std::move(factory)) {}

  // A new model each call, with ability objects of its own. `isCoop` picks the
  // co-op variants of the abilities; identity, texts and awakenings always
  // come from the top level of the record.
  UnitModel BuildUnitModel(const core::lobby::UnitSerializable& unitData, bool isCoop) const;

  // An HTML colour text ("#RGB", "#RRGGBB", "#RGBA", "#RRGGBBAA" or a basic
  // colour name, any case); white when it does not parse.
  static platform::Color GetColorFromHex(std::string_view hex);

 private:
  std::shared_ptr<const UnitAbilityFactory> factory_;
};

}  // namespace battle::units
