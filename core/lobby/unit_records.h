// Plain records of the "units" and "heroes" sections of the lobby
// configuration. Field names are the document's keys. A key that is absent
// leaves its field at zero, false or empty text (an absent nested record reads
// as an all-zero record); keys not listed are ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"

namespace core::lobby {

// Error codes of the record checks (reader errors keep platform::json codes).
inline constexpr const char* kIndexOutOfRange = "lobby.index_out_of_range";
inline constexpr const char* kDuplicateIndex = "lobby.duplicate_index";
inline constexpr const char* kMissingRecord = "lobby.missing_record";
inline constexpr const char* kRarityOutOfRange = "lobby.rarity_out_of_range";

// The numbers of one unit ability: base values and how each grows with the
// card level (upgrade_), the in-match power-up level (powerup_) and the merge
// level (merge_). Every `_type` is an increase type: 0 flat, 1 percent of the
// base, 2 factor of the level, 3 unaffected.
struct UnitActionSerializable {
  float duration = 0;
  float interval = 0;
  float probability = 0;
  float radius = 0;
  int32_t targeting = 0;
  int32_t type = 0;
  int32_t aura = 0;
  std::vector<float> multiple_values;
  float multiple_value_type = 0;
  float powerup_duration_value = 0;
  float powerup_duration_value_type = 0;
  float powerup_interval_value = 0;
  float powerup_interval_value_type = 0;
  float powerup_multiple_value = 0;
  float powerup_multiple_value_type = 0;
  float powerup_probability_value = 0;
  float powerup_probability_value_type = 0;
  float powerup_single_value = 0;
  float powerup_single_value_type = 0;
  float single_value = 0;
  float single_value_type = 0;
  float upgrade_duration_value = 0;
  float upgrade_duration_value_type = 0;
  float upgrade_interval_value = 0;
  float upgrade_interval_value_type = 0;
  float upgrade_multiple_value = 0;
  float upgrade_multiple_value_type = 0;
  float upgrade_probability_value = 0;
  float upgrade_probability_value_type = 0;
  float upgrade_single_value = 0;
  float upgrade_single_value_type = 0;
  float merge_single_value = 0;
  float merge_single_value_type = 0;
  float merge_probability_value = 0;
  float merge_probability_value_type = 0;
  float merge_speed_value = 0;
  float merge_speed_value_type = 0;
  float merge_multiple_value = 0;
  float merge_multiple_value_type = 0;
  float merge_duration_value = 0;
  float merge_duration_value_type = 0;
  float merge_interval_value = 0;
  float merge_interval_value_type = 0;

  bool operator==(const UnitActionSerializable&) const = default;
};

// An ability record as a unit record holds it. Copies of the unit record, and
// records of the same values (ShareActionRecords), share one copy of it: it
// reads in place (it converts to the record; `->` reads a field), and a holder
// that writes it (`Edit`) first takes a copy of its own when the values are
// shared, so no other holder sees the change.
class SharedUnitAction {
 public:
  SharedUnitAction();  // the all-zero record
  SharedUnitAction(UnitActionSerializable values);  // NOLINT(google-explicit-constructor)
  SharedUnitAction& operator=(UnitActionSerializable values);

  const UnitActionSerializable& get() const { return *values_; }
  operator const UnitActionSerializable&() const { return *values_; }  // NOLINT(google-explicit-constructor)
  const UnitActionSerializable& operator*() const { return *values_; }
  const UnitActionSerializable* operator->() const { return values_.get(); }
  // The values for writing, this holder's own from now on.
  UnitActionSerializable& Edit();
  // Whether the two hold one copy of their values.
  bool SharesWith(const SharedUnitAction& other) const { return values_ == other.values_; }

  friend bool operator==(const SharedUnitAction& a, const SharedUnitAction& b) {
    return a.values_ == b.values_ || *a.values_ == *b.values_;
  }
  friend bool operator==(const SharedUnitAction& a, const UnitActionSerializable& b) { return *a.values_ == b; }

 private:
  std::shared_ptr<UnitActionSerializable> values_;
};

// The three ability records used instead of the top-level ones in co-op.
struct UnitCoopSerializable {
  SharedUnitAction base_action;
  SharedUnitAction effect1;
  SharedUnitAction effect2;

  bool operator==(const UnitCoopSerializable&) const = default;
};

// One awakening level of a unit kind.
struct UnitAwakeningSerializable {
  std::string description;
  float duration = 0;
  float chance = 0;
  float buff_value = 0;
  int32_t target_count = 0;

  bool operator==(const UnitAwakeningSerializable&) const = default;
};

// One value line of a unit's card information screen.
struct UnitSpecsSerializable {
  std::string name;
  std::string fieldValue;
  float specVal = 0;
  float powerUpVal = 0;
  float upgradeVal = 0;
  float mergeVal = 0;
  int32_t specValType = 0;
  int32_t powerUpValType = 0;
  int32_t upgradeValType = 0;
  int32_t mergeValType = 0;
  int32_t icon = 0;
  bool is_xfactor_increase = false;
  bool is_base_damage = false;
  bool is_proportional_damage = false;

  bool operator==(const UnitSpecsSerializable&) const = default;
};

// One unit kind as the backend describes it; `index` is its UnitName value.
struct UnitSerializable {
  int32_t index = 0;
  std::string id;
  std::string name;
  std::string desc;
  std::string color;
  std::string targeting_info;
  int32_t rarity = 0;
  int32_t unit_type = 0;
  int32_t animation_type = 0;
  int32_t element = 0;
  int32_t trophy_level = 0;
  int32_t aura = 0;
  std::string notes;
  UnitCoopSerializable coop;
  int32_t status = 0;
  int32_t arena = 0;
  std::string localized_name;
  int32_t is_awakeable = 0;
  std::string faction_id;
  bool excluded_from_chests = false;
  UnitAwakeningSerializable awakening_effect1;
  UnitAwakeningSerializable awakening_effect2;
  SharedUnitAction base_action;
  SharedUnitAction effect1;
  SharedUnitAction effect2;

  bool operator==(const UnitSerializable&) const = default;
};

// One effect of a hero's spell. Each `_type` is 1 for a percentage.
struct HeroEffectSerializable {
  std::string name;
  float duration = 0;
  float duration_upgrade = 0;
  int32_t duration_upgrade_type = 0;
  float value = 0;
  int32_t value_type = 0;
  float value_upgrade = 0;
  int32_t value_upgrade_type = 0;

  bool operator==(const HeroEffectSerializable&) const = default;
};

// One value line of a hero's card information screen.
struct HeroSpecsSerializable {
  std::string name;
  std::string fieldValue;
  float specVal = 0;
  float upgradeVal = 0;
  int32_t specValType = 0;
  int32_t upgradeValType = 0;
  int32_t icon = 0;

  bool operator==(const HeroSpecsSerializable&) const = default;
};

// One hero kind; `index` is its HeroName value. An effect the document does
// not carry is empty, so the hero's fields for it are left untouched.
struct HeroSerializable {
  int32_t index = 0;
  std::string id;
  std::string name;
  std::string description;
  int32_t rarity = 0;
  float cooldown = 0;
  float upgrade_cooldown = 0;
  int32_t upgrade_cooldown_type = 0;
  std::optional<HeroEffectSerializable> effect1;
  std::optional<HeroEffectSerializable> effect2;
  std::optional<HeroEffectSerializable> effect3;
  int32_t status = 0;
  int32_t trophy_level = 0;
  int32_t arena = 0;
  std::string localized_name;

  bool operator==(const HeroSerializable&) const = default;
};

// Readers of one JSON object into a record. A value of the wrong kind fails
// with an error whose message starts with the key's path below `path`
// ("units[3].base_action.interval: expected float, got string"). A null value
// counts as absent.
platform::Result<UnitActionSerializable> ReadUnitAction(const nlohmann::ordered_json& obj,
                                                        std::string_view path);
platform::Result<UnitSerializable> ReadUnit(const nlohmann::ordered_json& obj, std::string_view path);
platform::Result<UnitSpecsSerializable> ReadUnitSpecs(const nlohmann::ordered_json& obj,
                                                      std::string_view path);
platform::Result<HeroSerializable> ReadHero(const nlohmann::ordered_json& obj, std::string_view path);
platform::Result<HeroSpecsSerializable> ReadHeroSpecs(const nlohmann::ordered_json& obj,
                                                      std::string_view path);

// Makes the ability records of `units` that hold the same values, bit for bit
// (0 and -0 stay apart), share one copy of them (the shipped table holds 165
// distinct records of its 384).
void ShareActionRecords(std::vector<std::optional<UnitSerializable>>& units);

// Starting rank of a card of that rarity: rarity x 2 (Common 0 ... Legendary
// 6); fails for a rarity outside 0 to 3.
platform::Result<int32_t> GetStartingRank(int32_t rarity);

}  // namespace core::lobby
