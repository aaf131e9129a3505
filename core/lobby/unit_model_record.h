// The data of a unit kind's model, made from the kind's record in the lobby
// configuration: identity and texts, classification and awakenings. The
// lobby tables hold one per kind for the menus; the battle's model
// (battle/units/unit_model.h) is this record plus the ability objects that
// act on the board, which only the battle makes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/enums.h"
#include "core/lobby/unit_records.h"

namespace core::lobby {

// Localized text by key, with the text to use when the key has none.
using TextLookup = std::function<std::string(std::string_view key, std::string_view fallback)>;

struct UnitModelRecord {
  // What a board unit's attack loop and targeter read of its model in every
  // frame, together at the front (the battle's model keeps this layout).
  int32_t index = 0;
  core::AnimationType animationType = core::AnimationType::Attack;
  core::Targeting targeting = core::Targeting::None;
  std::string id;
  std::string name;
  std::string description;
  std::string battleDescription;  // description without line breaks
  std::string targeting_info;
  core::Rarity rarity = core::Rarity::Common;
  core::UnitType unitType = core::UnitType::Damage;
  core::Element element = core::Element::None;  // not carried by the data
  int32_t trophyLevel = 0;
  int32_t arena = 0;
  bool active = false;
  bool is_awakeable = false;
  bool excluded_from_chests = false;
  std::string localized_name;
  UnitAwakeningSerializable awakeningOne;
  UnitAwakeningSerializable awakeningTwo;

  // Localized name of unitType / targeting for the card information panel.
  // Values the game does not know give an empty text and a logged warning
  // (they come from the backend). Without a lookup the default English
  // texts are used.
  std::string GetTypeText(const TextLookup& lookup = {}) const;
  std::string GetTargetingText(const TextLookup& lookup = {}) const;
};

// The model data of a kind's record: identity, texts and awakenings from the
// record's top level. Values outside the enums are kept as they are; the
// readers of each field decide what an unknown value means.
UnitModelRecord MakeUnitModelRecord(const UnitSerializable& unitData);

// The per-kind holder of the configuration's unit models.
struct UnitScriptableObject {
  UnitModelRecord model;
};

}  // namespace core::lobby
