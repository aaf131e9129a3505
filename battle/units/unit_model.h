// What the battle knows about one unit kind: identity and texts, its
// classification and the ability objects that do its work on the board.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/enums.h"

namespace battle::units {

// Bases of the ability objects a model owns. The ability layer derives the
// attack, hit-effect, buff and aura kinds from them; the board reaches them
// through these types.
class BaseAttack {
 public:
  virtual ~BaseAttack() = default;
};

class Effect {
 public:
  virtual ~Effect() = default;
};

class Buff {
 public:
  virtual ~Buff() = default;
};

class Aura {
 public:
  virtual ~Aura() = default;
};

// One awakening level of a kind, copied from its record.
struct Awakening {
  std::string description;
  float duration = 0;      // seconds
  float chance = 0;        // percent
  float buff_value = 0;
  int32_t target_count = 0;

  bool operator==(const Awakening&) const = default;
};

// Localized text by key, with the text to use when the key has none.
using TextLookup = std::function<std::string(std::string_view key, std::string_view fallback)>;

// A unit kind as the battle sees it. A value: copies share the ability
// objects, while every build makes new ones, so two units never share them.
struct UnitModel {
  std::string id;
  int32_t index = 0;
  std::string name;
  std::string description;
  std::string battleDescription;  // description without line breaks
  std::string targeting_info;
  core::Rarity rarity = core::Rarity::Common;
  core::UnitType unitType = core::UnitType::Damage;
  core::AnimationType animationType = core::AnimationType::Attack;
  core::Targeting targeting = core::Targeting::None;
  core::Element element = core::Element::None;  // not carried by the data
  int32_t trophyLevel = 0;
  int32_t arena = 0;
  bool active = false;
  bool is_awakeable = false;
  bool excluded_from_chests = false;
  std::shared_ptr<BaseAttack> attack;  // may be empty for kinds that do not attack
  std::shared_ptr<Effect> effect;      // may be empty
  std::shared_ptr<Buff> buff;          // may be empty
  std::shared_ptr<Aura> aura;          // may be empty
  std::string localized_name;
  Awakening awakeningOne;
  Awakening awakeningTwo;

  // Localized name of unitType / targeting for the card information panel.
  // Values the game does not know give an empty text and a logged warning
  // (they come from the backend). Without a lookup the default English
  // texts are used.
  std::string GetTypeText(const TextLookup& lookup = {}) const;
  std::string GetTargetingText(const TextLookup& lookup = {}) const;
};

// The per-kind holder of the configuration's built models.
struct UnitScriptableObject {
  UnitModel model;
};

}  // namespace battle::units
