/*
 * Reads unit, hero, action and spec records from JSON and lets equal action records share one
 * allocation. Each record reader passes through ReadObject, which gives a Fields object to a
 * lambda listing the keys and returns either the whole record or the first error. Nested records
 * go through Fields::ReadRecord, which calls their reader in turn. Once the units are loaded,
 * ShareActionRecords can point equal actions at one record; from then on a change must go through
 * SharedUnitAction's Edit or assignment, which leave the other holders untouched.
 */
#include "core/lobby/unit_records.h"

#include <bit>
#include <unordered_map>
#include <utility>

#include "platform/base/json.h"

namespace core::lobby {
namespace {

using Json = nlohmann::ordered_json;
namespace pj = platform::json;

// One bad element fails the whole array, so a caller never receives a shortened list.
platform::Result<std::vector<float>> ReadFloatArray(const Json& v, const std::string& path) {
  auto array = pj::As<pj::Array>(v, path);
  if (!array.ok()) return array.error();
  std::vector<float> values;
  values.reserve(array.value()->size());
  for (size_t i = 0; i < array.value()->size(); ++i) {
    auto f = pj::As<float>((*array.value())[i], path + "[" + std::to_string(i) + "]");
    if (!f.ok()) return f.error();
    values.push_back(f.value());
  }
  return values;
}

// Fills record fields from one object, keeping the first error. Absent and
// null keys leave the field as it is.
class Fields {
 public:
  // Keeps a reference to `obj` but a copy of `path`, so a Fields must not outlive the object it
  // reads; ReadObject uses it only within one call.
  Fields(const Json& obj, std::string_view path) : obj_(obj), path_(path) {}

  template <class T>
  void Read(std::string_view key, T& out) {
    ReadRecord(key, out, [](const Json& v, const std::string& path) { return pj::As<T>(v, path); });
  }

  void ReadFloats(std::string_view key, std::vector<float>& out) { ReadRecord(key, out, ReadFloatArray); }

  // `reader` must give the same outcome each time for the same value: on failure it runs twice,
  // and the second result's error is taken without asking whether it failed. The type of `out` may
  // differ from the reader's record as long as it can be assigned from it, which is how an action
  // record lands in a SharedUnitAction.
  template <class R, class Reader>
  void ReadRecord(std::string_view key, R& out, Reader reader) {
    const Json* v = Find(key);
    if (!v) return;
    // The key's path is built only for an error message (reading again
    // gives the same error, now with the path).
    static const std::string kNoPath;
    // The first pass of a nested record also runs without a path, so a failure is read again at
    // each level. A bad number in a unit's coop.base_action is read eight times, twice for each of
    // three levels, and ends up named "coop.base_action.radius". Valid data is read once.
    auto r = reader(*v, kNoPath);
    if (!r.ok()) return Fail(reader(*v, Path(key)).error());
    // Reached only on success, so a failed key leaves the field with the value it had.
    out = std::move(r).value();
  }

  bool ok() const { return !error_.has_value(); }
  // Call this only when ok() is false; otherwise there is no error to dereference.
  const platform::Error& error() const { return *error_; }

 private:
  // After the first error every look-up finds nothing, so the remaining reads of a record do
  // nothing. That is why the lambdas can list their keys without a check between them.
  const Json* Find(std::string_view key) const {
    if (error_) return nullptr;
    auto it = obj_.find(key);
    if (it == obj_.end() || it->is_null()) return nullptr;
    return &*it;
  }
  std::string Path(std::string_view key) const {
    // Key "effect1" under path "units[3]" gives "units[3].effect1"; with an empty path the key
    // stands alone, without a leading dot.
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
  }
  void Fail(const platform::Error& e) {
    if (!error_) error_ = e;
  }

  const Json& obj_;
  std::string path_;
  std::optional<platform::Error> error_;
};

// Reads one record of type R from an object: `fill` reads its fields, and the
// first error, the object's own or a field's, is the result.
template <class R, class Fill>
platform::Result<R> ReadObject(const Json& obj, std::string_view path, Fill fill) {
  // The word "record" only names the value in the error for a non-object. Fields still gets the
  // empty path, so keys are not prefixed with it.
  auto o = pj::As<pj::Object>(obj, path.empty() ? "record" : path);
  if (!o.ok()) return o.error();
  R r;
  Fields f(obj, path);
  fill(f, r);
  if (!f.ok()) return f.error();
  return r;
}

struct FloatField {
  std::string_view key;
  float UnitActionSerializable::*field;
};

// This table drives reading, comparing and hashing alike. A float member of the action record that
// is not listed here is neither loaded nor compared, and ShareActionRecords could then merge two
// actions that differ only in that member. The order decides which of several bad floats is
// reported, and it changes the hash but not which records count as equal.
constexpr FloatField kActionFloats[] = {
    {"duration", &UnitActionSerializable::duration},
    {"interval", &UnitActionSerializable::interval},
    {"probability", &UnitActionSerializable::probability},
    {"radius", &UnitActionSerializable::radius},
    {"multiple_value_type", &UnitActionSerializable::multiple_value_type},
    {"powerup_duration_value", &UnitActionSerializable::powerup_duration_value},
    {"powerup_duration_value_type", &UnitActionSerializable::powerup_duration_value_type},
    {"powerup_interval_value", &UnitActionSerializable::powerup_interval_value},
    {"powerup_interval_value_type", &UnitActionSerializable::powerup_interval_value_type},
    {"powerup_multiple_value", &UnitActionSerializable::powerup_multiple_value},
    {"powerup_multiple_value_type", &UnitActionSerializable::powerup_multiple_value_type},
    {"powerup_probability_value", &UnitActionSerializable::powerup_probability_value},
    {"powerup_probability_value_type", &UnitActionSerializable::powerup_probability_value_type},
    {"powerup_single_value", &UnitActionSerializable::powerup_single_value},
    {"powerup_single_value_type", &UnitActionSerializable::powerup_single_value_type},
    {"single_value", &UnitActionSerializable::single_value},
    {"single_value_type", &UnitActionSerializable::single_value_type},
    {"upgrade_duration_value", &UnitActionSerializable::upgrade_duration_value},
    {"upgrade_duration_value_type", &UnitActionSerializable::upgrade_duration_value_type},
    {"upgrade_interval_value", &UnitActionSerializable::upgrade_interval_value},
    {"upgrade_interval_value_type", &UnitActionSerializable::upgrade_interval_value_type},
    {"upgrade_multiple_value", &UnitActionSerializable::upgrade_multiple_value},
    {"upgrade_multiple_value_type", &UnitActionSerializable::upgrade_multiple_value_type},
    {"upgrade_probability_value", &UnitActionSerializable::upgrade_probability_value},
    {"upgrade_probability_value_type", &UnitActionSerializable::upgrade_probability_value_type},
    {"upgrade_single_value", &UnitActionSerializable::upgrade_single_value},
    {"upgrade_single_value_type", &UnitActionSerializable::upgrade_single_value_type},
    {"merge_single_value", &UnitActionSerializable::merge_single_value},
    {"merge_single_value_type", &UnitActionSerializable::merge_single_value_type},
    {"merge_probability_value", &UnitActionSerializable::merge_probability_value},
    {"merge_probability_value_type", &UnitActionSerializable::merge_probability_value_type},
    {"merge_speed_value", &UnitActionSerializable::merge_speed_value},
    {"merge_speed_value_type", &UnitActionSerializable::merge_speed_value_type},
    {"merge_multiple_value", &UnitActionSerializable::merge_multiple_value},
    {"merge_multiple_value_type", &UnitActionSerializable::merge_multiple_value_type},
    {"merge_duration_value", &UnitActionSerializable::merge_duration_value},
    {"merge_duration_value_type", &UnitActionSerializable::merge_duration_value_type},
    {"merge_interval_value", &UnitActionSerializable::merge_interval_value},
    {"merge_interval_value_type", &UnitActionSerializable::merge_interval_value_type},
};

// Coop play has its own three actions, read with the same reader as the unit's own and later
// shared with them where equal.
platform::Result<UnitCoopSerializable> ReadCoop(const Json& obj, std::string_view path) {
  return ReadObject<UnitCoopSerializable>(obj, path, [](Fields& f, UnitCoopSerializable& r) {
    f.ReadRecord("base_action", r.base_action, ReadUnitAction);
    f.ReadRecord("effect1", r.effect1, ReadUnitAction);
    f.ReadRecord("effect2", r.effect2, ReadUnitAction);
  });
}

platform::Result<UnitAwakeningSerializable> ReadAwakening(const Json& obj, std::string_view path) {
  return ReadObject<UnitAwakeningSerializable>(obj, path, [](Fields& f, UnitAwakeningSerializable& r) {
    f.Read("description", r.description);
    f.Read("duration", r.duration);
    f.Read("chance", r.chance);
    f.Read("buff_value", r.buff_value);
    f.Read("target_count", r.target_count);
  });
}

platform::Result<HeroEffectSerializable> ReadHeroEffect(const Json& obj, std::string_view path) {
  return ReadObject<HeroEffectSerializable>(obj, path, [](Fields& f, HeroEffectSerializable& r) {
    f.Read("name", r.name);
    f.Read("duration", r.duration);
    f.Read("duration_upgrade", r.duration_upgrade);
    f.Read("duration_upgrade_type", r.duration_upgrade_type);
    f.Read("value", r.value);
    f.Read("value_type", r.value_type);
    f.Read("value_upgrade", r.value_upgrade);
    f.Read("value_upgrade_type", r.value_upgrade_type);
  });
}

}  // namespace

platform::Result<UnitActionSerializable> ReadUnitAction(const Json& obj, std::string_view path) {
  return ReadObject<UnitActionSerializable>(obj, path, [](Fields& f, UnitActionSerializable& r) {
    for (const auto& field : kActionFloats) f.Read(field.key, r.*field.field);
    // The fields outside the float table are named by hand here, in SameBits and in BitsHash; a
    // new one has to be added in all three places.
    f.Read("targeting", r.targeting);
    f.Read("type", r.type);
    f.Read("aura", r.aura);
    f.ReadFloats("multiple_values", r.multiple_values);
  });
}

// No key is required, so an empty object gives a unit with every field at its default. A good
// result means that nothing present was of the wrong kind, not that an id or a base action was
// there. The same holds for the other record readers here. With several bad keys, the one read
// first is reported.
platform::Result<UnitSerializable> ReadUnit(const Json& obj, std::string_view path) {
  return ReadObject<UnitSerializable>(obj, path, [](Fields& f, UnitSerializable& r) {
    f.Read("index", r.index);
    f.Read("id", r.id);
    f.Read("name", r.name);
    f.Read("desc", r.desc);
    f.Read("color", r.color);
    f.Read("targeting_info", r.targeting_info);
    f.Read("rarity", r.rarity);
    f.Read("unit_type", r.unit_type);
    f.Read("animation_type", r.animation_type);
    f.Read("element", r.element);
    f.Read("trophy_level", r.trophy_level);
    f.Read("aura", r.aura);
    f.Read("notes", r.notes);
    f.ReadRecord("coop", r.coop, ReadCoop);
    f.Read("status", r.status);
    f.Read("arena", r.arena);
    f.Read("localized_name", r.localized_name);
    f.Read("is_awakeable", r.is_awakeable);
    f.Read("faction_id", r.faction_id);
    f.Read("excluded_from_chests", r.excluded_from_chests);
    f.ReadRecord("awakening_effect1", r.awakening_effect1, ReadAwakening);
    f.ReadRecord("awakening_effect2", r.awakening_effect2, ReadAwakening);
    f.ReadRecord("base_action", r.base_action, ReadUnitAction);
    f.ReadRecord("effect1", r.effect1, ReadUnitAction);
    f.ReadRecord("effect2", r.effect2, ReadUnitAction);
  });
}

platform::Result<UnitSpecsSerializable> ReadUnitSpecs(const Json& obj, std::string_view path) {
  return ReadObject<UnitSpecsSerializable>(obj, path, [](Fields& f, UnitSpecsSerializable& r) {
    f.Read("name", r.name);
    f.Read("fieldValue", r.fieldValue);
    f.Read("specVal", r.specVal);
    f.Read("powerUpVal", r.powerUpVal);
    f.Read("upgradeVal", r.upgradeVal);
    f.Read("mergeVal", r.mergeVal);
    f.Read("specValType", r.specValType);
    f.Read("powerUpValType", r.powerUpValType);
    f.Read("upgradeValType", r.upgradeValType);
    f.Read("mergeValType", r.mergeValType);
    f.Read("icon", r.icon);
    f.Read("is_xfactor_increase", r.is_xfactor_increase);
    f.Read("is_base_damage", r.is_base_damage);
    f.Read("is_proportional_damage", r.is_proportional_damage);
  });
}

// Hero effects are a record type of their own and take no part in the sharing, since
// ShareActionRecords walks only units.
platform::Result<HeroSerializable> ReadHero(const Json& obj, std::string_view path) {
  return ReadObject<HeroSerializable>(obj, path, [](Fields& f, HeroSerializable& r) {
    f.Read("index", r.index);
    f.Read("id", r.id);
    f.Read("name", r.name);
    f.Read("description", r.description);
    f.Read("rarity", r.rarity);
    f.Read("cooldown", r.cooldown);
    f.Read("upgrade_cooldown", r.upgrade_cooldown);
    f.Read("upgrade_cooldown_type", r.upgrade_cooldown_type);
    f.ReadRecord("effect1", r.effect1, ReadHeroEffect);
    f.ReadRecord("effect2", r.effect2, ReadHeroEffect);
    f.ReadRecord("effect3", r.effect3, ReadHeroEffect);
    f.Read("status", r.status);
    f.Read("trophy_level", r.trophy_level);
    f.Read("arena", r.arena);
    f.Read("localized_name", r.localized_name);
  });
}

platform::Result<HeroSpecsSerializable> ReadHeroSpecs(const Json& obj, std::string_view path) {
  return ReadObject<HeroSpecsSerializable>(obj, path, [](Fields& f, HeroSpecsSerializable& r) {
    f.Read("name", r.name);
    f.Read("fieldValue", r.fieldValue);
    f.Read("specVal", r.specVal);
    f.Read("upgradeVal", r.upgradeVal);
    f.Read("specValType", r.specValType);
    f.Read("upgradeValType", r.upgradeValType);
    f.Read("icon", r.icon);
  });
}

SharedUnitAction::SharedUnitAction() {
  // Every record made empty shares this one; the first write copies it.
  static const std::shared_ptr<UnitActionSerializable> kZero = std::make_shared<UnitActionSerializable>();
  // The static pointer is itself a holder, so the use count is at least 2 while an action points
  // here. Edit therefore copies first, and the common default record is never written to.
  values_ = kZero;
}

// Starts with a record of its own, so Edit writes in place until the record gains another holder.
SharedUnitAction::SharedUnitAction(UnitActionSerializable values)
    : values_(std::make_shared<UnitActionSerializable>(std::move(values))) {}

// Swaps in a new record instead of writing through the pointer, so others that shared the old one
// keep their values.
SharedUnitAction& SharedUnitAction::operator=(UnitActionSerializable values) {
  values_ = std::make_shared<UnitActionSerializable>(std::move(values));
  return *this;
}

// Copies the record first unless this is its only holder. If effect1 and effect2 of a unit share
// one record, the count is 2; Edit on effect1 moves it to a copy and effect2 stays as it was. Use
// the returned reference at once: if the record is shared afterwards, a write through the old
// reference shows in every holder.
UnitActionSerializable& SharedUnitAction::Edit() {
  if (values_.use_count() != 1) values_ = std::make_shared<UnitActionSerializable>(*values_);
  return *values_;
}

namespace {
// The record's numbers as their bits, so 0 and -0 (or two NaNs of different
// bits) never count as the same values.
bool SameBits(const UnitActionSerializable& a, const UnitActionSerializable& b) {
  // Two NaNs with the same bits do count as equal here, which a plain float comparison would deny,
  // so such records can still be shared.
  for (const auto& field : kActionFloats)
    if (std::bit_cast<uint32_t>(a.*field.field) != std::bit_cast<uint32_t>(b.*field.field)) return false;
  if (a.targeting != b.targeting || a.type != b.type || a.aura != b.aura) return false;
  // Must come before the loop, which indexes both lists by the size of the first.
  if (a.multiple_values.size() != b.multiple_values.size()) return false;
  for (size_t i = 0; i < a.multiple_values.size(); ++i)
    if (std::bit_cast<uint32_t>(a.multiple_values[i]) != std::bit_cast<uint32_t>(b.multiple_values[i])) return false;
  return true;
}

// Mixes in the same fields that SameBits compares, so records with equal bits always land on the
// same hash; a field hashed but not compared could hide a match. The multiplication wraps in
// unsigned arithmetic, which is well defined.
size_t BitsHash(const UnitActionSerializable& r) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint32_t v) { h = (h ^ v) * 1099511628211ull; };
  for (const auto& field : kActionFloats) mix(std::bit_cast<uint32_t>(r.*field.field));
  mix(static_cast<uint32_t>(r.targeting));
  mix(static_cast<uint32_t>(r.type));
  mix(static_cast<uint32_t>(r.aura));
  // The list's length is not mixed in separately. A chance collision costs only an extra
  // comparison, because SameBits has the last word.
  for (float v : r.multiple_values) mix(std::bit_cast<uint32_t>(v));
  return static_cast<size_t>(h);
}
}  // namespace

// Run this when the units have been read and no reference from Edit is still in use, because an
// action may be moved to another record and its old one freed. The first occurrence in unit order
// is the one kept: if units 0, 3 and 7 hold equal effect1 records, 3 and 7 end up pointing at the
// record of unit 0.
void ShareActionRecords(std::vector<std::optional<UnitSerializable>>& units) {
  // A multimap, since different records may have the same hash. Its entries are holders too and
  // raise the use counts until the function returns.
  std::unordered_multimap<size_t, SharedUnitAction> seen;
  auto share = [&seen](SharedUnitAction& action) {
    const size_t hash = BitsHash(*action);
    auto [from, to] = seen.equal_range(hash);
    for (auto it = from; it != to; ++it)
      if (SameBits(*it->second, *action)) {
        // Assigns the handle, not the values, so both now point at one record. Returning here
        // keeps the map to one entry for each distinct record.
        action = it->second;
        return;
      }
    seen.emplace(hash, action);
  };
  for (auto& unit : units) {
    // Slots without a unit are allowed and skipped.
    if (!unit) continue;
    // All six actions go through the same map, so sharing also works within one unit, for example
    // between effect1 and coop.effect1.
    for (SharedUnitAction* action : {&unit->base_action, &unit->effect1, &unit->effect2, &unit->coop.base_action,
                                     &unit->coop.effect1, &unit->coop.effect2})
      share(*action);
  }
}

// Each rarity step starts two ranks higher: 0, 1, 2 and 3 give 0, 2, 4 and 6. Anything else is an
// error rather than being clamped, so the caller has to check the result before using the rank.
platform::Result<int32_t> GetStartingRank(int32_t rarity) {
  if (rarity < 0 || rarity > 3)
    return platform::Fail(kRarityOutOfRange,
                          "rarity " + std::to_string(rarity) + " is outside 0 to 3");
  return rarity * 2;
}

}  // namespace core::lobby
