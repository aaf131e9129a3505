/*
 * Copies a unit's configuration record into the model and names the unit's type and targeting for
 * display. The record's numbers become enums without a range check, so an unknown value travels on
 * until one of the two text methods meets it, logs a warning and returns an empty text. Both
 * methods get their words through Localize, which prefers the caller's lookup to the built-in
 * English.
 */
#include "core/lobby/unit_model_record.h"

#include <string>

#include "platform/base/log.h"

namespace core::lobby {
namespace {

// Both views must point at text that outlives the pair; the uses here pass string literals.
struct KeyedText {
  std::string_view key;
  std::string_view fallback;
};

std::string Localize(const TextLookup& lookup, const KeyedText& text) {
  // Calling an empty std::function throws std::bad_function_call, so the default argument of the
  // text methods depends on this test.
  if (lookup) return lookup(text.key, text.fallback);
  return std::string(text.fallback);
}

// The battle shows descriptions on one line: CR LF, lone CR and lone LF all go.
std::string WithoutLineBreaks(const std::string& text) {
  // Line breaks are dropped, not replaced by a space: "a\r\nb" becomes "ab".
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out.push_back(c);
  return out;
}

}  // namespace

UnitModelRecord MakeUnitModelRecord(const UnitSerializable& unitData) {
  UnitModelRecord m;
  m.id = unitData.id;
  m.index = unitData.index;
  m.name = unitData.name;
  m.description = unitData.desc;
  m.battleDescription = WithoutLineBreaks(unitData.desc);
  m.targeting_info = unitData.targeting_info;
  m.rarity = static_cast<core::Rarity>(unitData.rarity);
  m.unitType = static_cast<core::UnitType>(unitData.unit_type);
  m.animationType = static_cast<core::AnimationType>(unitData.animation_type);
  // The unit's targeting is that of its base action; the effects and the coop actions play no
  // part. A record without a base action still has a default one to read here.
  m.targeting = static_cast<core::Targeting>(unitData.base_action->targeting);
  // Only exactly 1 counts as set, here and for is_awakeable; a status of 2 gives an inactive unit.
  m.active = unitData.status == 1;
  m.is_awakeable = unitData.is_awakeable == 1;
  m.trophyLevel = unitData.trophy_level;
  m.arena = unitData.arena;
  m.localized_name = unitData.localized_name;
  m.awakeningOne = unitData.awakening_effect1;
  m.awakeningTwo = unitData.awakening_effect2;
  m.excluded_from_chests = unitData.excluded_from_chests;
  return m;
}

std::string UnitModelRecord::GetTypeText(const TextLookup& lookup) const {
  using core::UnitType;
  // There is no default label, so values outside the enum fall through to the warning below, and
  // compilers that check enum switches can point out an enumerator with no case.
  switch (unitType) {
    case UnitType::Damage: return Localize(lookup, {"DAMAGE", "Damage"});
    case UnitType::Merge: return Localize(lookup, {"MERGE", "Merge"});
    case UnitType::Trap: return Localize(lookup, {"TRAP", "Trap"});
    case UnitType::Income: return Localize(lookup, {"INCOME", "Income"});
    case UnitType::Debuff: return Localize(lookup, {"DEBUFF", "Debuff"});
    case UnitType::Buff: return Localize(lookup, {"BUFF", "Buff"});
  }
  platform::log::Warn("unit {}: unknown unit type {}", index, static_cast<int32_t>(unitType));
  return {};
}

std::string UnitModelRecord::GetTargetingText(const TextLookup& lookup) const {
  using core::Targeting;
  constexpr KeyedText kFirstUnaffected{"FIRSTUNAFFECTED", "First Unaffected"};
  constexpr KeyedText kRandomUnaffected{"RANDOMUNAFFECTED", "Random Unaffected"};
  switch (targeting) {
    case Targeting::None: return Localize(lookup, {"NONE", "None"});
    case Targeting::First: return Localize(lookup, {"FIRST", "First"});
    case Targeting::Strongest: return Localize(lookup, {"STRONGEST", "Strongest"});
    case Targeting::Closest: return Localize(lookup, {"CLOSEST", "Closest"});
    case Targeting::Random: return Localize(lookup, {"RANDOM", "Random"});
    // These five modes share one label on the card, but `targeting` itself keeps them apart.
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

}  // namespace core::lobby
