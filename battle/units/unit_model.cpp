/*
 * Gives the display texts for a unit kind's type and targeting. Each getter maps the enum value to
 * a key with an English fallback, and Localize resolves the pair through the caller's lookup. A
 * value outside the known ones is logged with the unit's index and gives an empty text.
 */
#include "battle/units/unit_model.h"

#include <string>

#include "platform/base/log.h"

namespace battle::units {
namespace {

struct KeyedText {
  std::string_view key;
  std::string_view fallback;
};

// An empty lookup is allowed and yields the English fallback, so the texts work without any
// localization set up.
std::string Localize(const TextLookup& lookup, const KeyedText& text) {
  if (lookup) return lookup(text.key, text.fallback);
  return std::string(text.fallback);
}

}  // namespace

std::string UnitModel::GetTypeText(const TextLookup& lookup) const {
  using core::UnitType;
  switch (unitType) {
    case UnitType::Damage: return Localize(lookup, {"DAMAGE", "Damage"});
    case UnitType::Merge: return Localize(lookup, {"MERGE", "Merge"});
    case UnitType::Trap: return Localize(lookup, {"TRAP", "Trap"});
    case UnitType::Income: return Localize(lookup, {"INCOME", "Income"});
    case UnitType::Debuff: return Localize(lookup, {"DEBUFF", "Debuff"});
    case UnitType::Buff: return Localize(lookup, {"BUFF", "Buff"});
  }
  // Reached when the stored number matches no case. The switch has no default, which lets the
  // compiler point out an enumerator added later without a text.
  platform::log::Warn("unit {}: unknown unit type {}", index, static_cast<int32_t>(unitType));
  return {};
}

std::string UnitModel::GetTargetingText(const TextLookup& lookup) const {
  using core::Targeting;
  constexpr KeyedText kFirstUnaffected{"FIRSTUNAFFECTED", "First Unaffected"};
  constexpr KeyedText kRandomUnaffected{"RANDOMUNAFFECTED", "Random Unaffected"};
  switch (targeting) {
    case Targeting::None: return Localize(lookup, {"NONE", "None"});
    case Targeting::First: return Localize(lookup, {"FIRST", "First"});
    case Targeting::Strongest: return Localize(lookup, {"STRONGEST", "Strongest"});
    case Targeting::Closest: return Localize(lookup, {"CLOSEST", "Closest"});
    case Targeting::Random: return Localize(lookup, {"RANDOM", "Random"});
    // Several rules share one text on purpose of the switch: Mana_Steal and Not_Infected both read
    // "First Unaffected", while Not_Frozen_First below has its own key.
    case Targeting::Not_Poisoned:
    case Targeting::Mana_Steal:
    case Targeting::Lowest_Stun_Stack:
    case Targeting::Not_Increased_Damage_Taken_First:
    case Targeting::Not_Infected: return Localize(lookup, kFirstUnaffected);
    case Targeting::Not_Frozen_First: return Localize(lookup, {"FIRSTNOTFROZEN", "First Not Frozen"});
    case Targeting::Not_Poisoned_Random:
    case Targeting::Mana_Steal_Random: return Localize(lookup, kRandomUnaffected);
  }
  platform::log::Warn("unit {}: unknown targeting {}", index, static_cast<int32_t>(targeting));
  return {};
}

}  // namespace battle::units
