/*
 * Parses the lobby configuration into unit and hero tables indexed by kind, with their value
 * lines, and a few top-level values. Reading has two stages: ReadItem turns one list element into
 * a SectionItem by itself, then PlaceItems applies the checks that need the whole list and fills
 * the tables. ReadSection runs both for a list held in memory, while UnitSectionReader takes items
 * one at a time and leaves the second stage to Finish. LobbyConfiguration owns the resulting
 * tables and the error list.
 */
#include "core/lobby/lobby_configuration.h"

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/base/json.h"
#include "platform/base/log.h"

namespace core::lobby {
namespace {

using Json = nlohmann::ordered_json;
namespace pj = platform::json;

// "locale" and "version" are read as text whatever JSON kind the backend used.
std::string Text(const Json& doc, std::string_view key) {
  // A number or other value comes back as its JSON text, so 12 gives "12"; a missing key and a
  // null both give an empty string.
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

platform::Error At(const char* code, const std::string& path, const std::string& what) {
  return platform::Error{code, path + ": " + what};
}

// One item of a list section ("units" or "heroes") as read on its own:
// what the checks that need the whole list (the slot's range, repeats) are
// then applied to.
template <class Record, class Spec>
struct SectionItem {
  // When this is set, reading stopped there and the other members keep their initial state.
  std::optional<platform::Error> recordError;
  std::optional<Record> record;
  bool indexMissing = false;
  // Without a value when the item has no "info_fields" array. An empty array gives a list of no
  // lines, which still gets its entry in the table.
  std::optional<std::vector<Spec>> lines;
  // The first bad line. `lines` then holds just the lines before it, and PlaceItems leaves the
  // whole record out.
  std::optional<platform::Error> lineError;
};

std::string ItemPath(const std::string& key, size_t i) { return key + "[" + std::to_string(i) + "]"; }

// Makes only the checks one item can answer by itself and carries their outcome along instead of
// reporting it, since a slot cannot be judged until the length of the list is known.
template <class Record, class Spec, class ReadRecord, class ReadSpec>
SectionItem<Record, Spec> ReadItem(const Json& item, const std::string& path, ReadRecord readRecord,
                                   ReadSpec readSpec) {
  SectionItem<Record, Spec> out;
  auto record = readRecord(item, path);
  if (!record.ok()) {
    out.recordError = record.error();
    return out;
  }
  out.record = std::move(record).value();
  // A missing index would silently land on slot 0 and overwrite kind 0.
  if (auto it = item.find("index"); it == item.end() || it->is_null()) out.indexMissing = true;
  if (auto it = item.find("info_fields"); it != item.end() && it->is_array()) {
    out.lines.emplace();
    // Built to size: the lines stay with the content.
    out.lines->reserve(it->size());
    for (size_t j = 0; j < it->size(); ++j) {
      auto line = readSpec((*it)[j], path + ".info_fields[" + std::to_string(j) + "]");
      if (!line.ok()) {
        out.lineError = line.error();
        break;
      }
      out.lines->push_back(std::move(line).value());
    }
  }
  return out;
}

// Puts the items of a list section into a table by index and the per-index
// value lines. Every record is checked on its own: a record that fails is
// left out, the others load.
template <class Record, class Spec>
void PlaceItems(std::vector<SectionItem<Record, Spec>>& items, const std::string& key,
                std::vector<std::optional<Record>>& data, std::map<int32_t, std::vector<Spec>>& specs,
                std::vector<platform::Error>& errors) {
  // The element count is also the number of slots, so valid indexes run from 0 to n - 1: in a list
  // of three, index 3 is refused. An empty list gives empty tables and no error.
  const auto n = static_cast<int32_t>(items.size());
  data.assign(items.size(), std::nullopt);
  specs.clear();
  std::vector<bool> seen(items.size(), false);

  for (int32_t i = 0; i < n; ++i) {
    SectionItem<Record, Spec>& item = items[static_cast<size_t>(i)];
    const std::string path = ItemPath(key, static_cast<size_t>(i));
    if (item.recordError) {
      errors.push_back(*item.recordError);
      continue;
    }
    if (item.indexMissing) {
      errors.push_back(At(pj::kMissing, path + ".index", "missing"));
      continue;
    }
    const int32_t slot = item.record->index;
    if (slot < 0 || slot >= n) {
      errors.push_back(At(kIndexOutOfRange, path + ".index",
                          std::to_string(slot) + " is outside 0 to " + std::to_string(n - 1)));
      continue;
    }
    // The rank itself is not used here; the call only tests that the rarity has one.
    if (auto rank = GetStartingRank(item.record->rarity); !rank.ok()) {
      errors.push_back(At(kRarityOutOfRange, path + ".rarity", rank.error().message));
      continue;
    }
    // Value lines first, so a bad line leaves the record out together with it.
    if (item.lineError) {
      errors.push_back(*item.lineError);
      continue;
    }

    // Only records that passed the checks above get here, so a faulty later record does not
    // displace an earlier good one.
    if (seen[slot])
      errors.push_back(At(kDuplicateIndex, path + ".index",
                          std::to_string(slot) + " repeats an earlier record; the later one is kept"));
    seen[slot] = true;
    data[slot] = std::move(*item.record);
    // On a repeated index the lines must follow the record that wins. If the earlier record had
    // lines and the later one has none, the erase keeps the old lines from staying under the new
    // record.
    if (item.lines)
      specs[slot] = std::move(*item.lines);
    else
      specs.erase(slot);
  }

  // A refused record can thus cause two errors: its own reason and the empty slot. With three
  // units where the one for index 1 has a bad rarity, "no record for index 1" follows the rarity
  // error.
  for (int32_t slot = 0; slot < n; ++slot)
    if (!data[slot])
      errors.push_back(At(kMissingRecord, key, "no record for index " + std::to_string(slot)));
  // The table stays with the content: records of the same values share them.
  if constexpr (std::is_same_v<Record, UnitSerializable>) ShareActionRecords(data);
}

// Reads one list section ("units" or "heroes") into a table by index and the
// per-index value lines (see PlaceItems).
template <class Record, class Spec, class ReadRecord, class ReadSpec>
void ReadSection(const Json& section, const std::string& key, ReadRecord readRecord,
                 ReadSpec readSpec, std::vector<std::optional<Record>>& data,
                 std::map<int32_t, std::vector<Spec>>& specs,
                 std::vector<platform::Error>& errors) {
  // When the value is not an array, `data` and `specs` stay as the caller passed them and only an
  // error is added.
  auto list = pj::As<pj::Array>(section, key);
  if (!list.ok()) {
    errors.push_back(list.error());
    return;
  }
  const Json& elements = *list.value();
  std::vector<SectionItem<Record, Spec>> items;
  items.reserve(elements.size());
  for (size_t i = 0; i < elements.size(); ++i)
    items.push_back(ReadItem<Record, Spec>(elements[i], ItemPath(key, i), readRecord, readSpec));
  PlaceItems(items, key, data, specs, errors);
}

// The pointer aims into the table, so it holds only while the table is neither changed nor
// destroyed.
template <class Record>
const Record* Find(const std::vector<std::optional<Record>>& table, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(table.size()) || !table[index]) return nullptr;
  return &*table[index];
}

}  // namespace

platform::Result<LobbyConfiguration> LobbyConfiguration::Parse(std::string_view text) {
  auto doc = pj::Parse(text);
  if (!doc.ok()) return doc.error();
  return FromJson(doc.value());
}

platform::Result<LobbyConfiguration> LobbyConfiguration::FromJson(const Json& document) {
  return FromJson(document, nullptr);
}

platform::Result<LobbyConfiguration> LobbyConfiguration::FromJson(const Json& document,
                                                                  UnitSectionReader* units) {
  auto root = pj::As<pj::Object>(document, "lobby configuration");
  if (!root.ok()) return root.error();

  LobbyConfiguration config;
  config.locale_ = Text(document, "locale");
  config.version_ = Text(document, "version");
  // The member's presence alone sets hasUnits_, even if its records fail. It also decides whether
  // `units` is used: without a "units" member, a given reader is not finished and the unit table
  // stays empty.
  if (auto it = document.find("units"); it != document.end()) {
    config.hasUnits_ = true;
    // Finish is callable on an rvalue only, which marks that the caller's reader is used up: it
    // holds no items afterwards.
    if (units) std::move(*units).Finish(config.unitData_, config.unitSpecList_, config.errors_);
    else config.ReadUnits(*it);
  }
  if (auto it = document.find("heroes"); it != document.end()) config.ReadHeroes(*it);
  // An absent member leaves the settings null in silence; any value but an object, an explicit
  // null included, is reported.
  if (auto it = document.find("afk_detector_config"); it != document.end()) {
    if (it->is_object()) {
      config.afkDetectorConfig_ = *it;
    } else {
      config.errors_.push_back(At(pj::kWrongKind, "afk_detector_config", "not an object; the detector stays off"));
    }
  }

  for (const auto& e : config.errors_)
    platform::log::Warn("lobby configuration: {} ({})", e.message, e.code);
  return config;
}

// Takes the tables as they come, without checks. The error list stays empty and nothing is logged,
// so problems found while reading the records remain with the caller. hasUnits_ still follows the
// document, not whether `units` holds anything.
LobbyConfiguration LobbyConfiguration::FromRecords(const Json& document,
                                                   std::vector<std::optional<UnitSerializable>> units,
                                                   std::map<int32_t, std::vector<UnitSpecsSerializable>> unitSpecs,
                                                   std::vector<std::optional<HeroSerializable>> heroes,
                                                   std::map<int32_t, std::vector<HeroSpecsSerializable>> heroSpecs) {
  LobbyConfiguration config;
  config.locale_ = Text(document, "locale");
  config.version_ = Text(document, "version");
  config.hasUnits_ = document.contains("units");
  config.unitData_ = std::move(units);
  config.unitSpecList_ = std::move(unitSpecs);
  config.heroData_ = std::move(heroes);
  config.heroSpecList_ = std::move(heroSpecs);
  if (auto it = document.find("afk_detector_config"); it != document.end() && it->is_object())
    config.afkDetectorConfig_ = *it;
  return config;
}

// Defined here because SectionItem belongs to the unnamed namespace above and the header cannot
// name it.
struct UnitSectionReader::Items {
  std::vector<SectionItem<UnitSerializable, UnitSpecsSerializable>> list;
};

UnitSectionReader::UnitSectionReader() : items_(std::make_unique<Items>()) {}
// The destructor and the moves are defaulted here because unique_ptr needs the complete Items type
// to delete it. A moved-from reader owns no Items, so Take, size and Finish need one that has not
// been moved from.
UnitSectionReader::~UnitSectionReader() = default;
UnitSectionReader::UnitSectionReader(UnitSectionReader&&) noexcept = default;
UnitSectionReader& UnitSectionReader::operator=(UnitSectionReader&&) noexcept = default;

// The path uses the count before the push, so the first item is named units[0], the same numbering
// as in ReadSection. Its problems are stored with it and surface in Finish.
void UnitSectionReader::Take(const Json& item) {
  auto& list = items_->list;
  list.push_back(ReadItem<UnitSerializable, UnitSpecsSerializable>(item, ItemPath("units", list.size()), ReadUnit,
                                                                   ReadUnitSpecs));
}

size_t UnitSectionReader::size() const { return items_->list.size(); }

void UnitSectionReader::Finish(std::vector<std::optional<UnitSerializable>>& data,
                               std::map<int32_t, std::vector<UnitSpecsSerializable>>& specs,
                               std::vector<platform::Error>& errors) && {
  PlaceItems(items_->list, "units", data, specs, errors);
  // PlaceItems has moved the accepted records out, so what is left is dropped and size() is 0
  // again.
  items_->list.clear();
}

// `section` is the list itself, not the document around it; the key given here only forms the
// error paths.
void ReadUnitSection(const Json& section, std::vector<std::optional<UnitSerializable>>& data,
                     std::map<int32_t, std::vector<UnitSpecsSerializable>>& specs,
                     std::vector<platform::Error>& errors) {
  ReadSection<UnitSerializable, UnitSpecsSerializable>(section, "units", ReadUnit, ReadUnitSpecs, data, specs,
                                                       errors);
}

void ReadHeroSection(const Json& section, std::vector<std::optional<HeroSerializable>>& data,
                     std::map<int32_t, std::vector<HeroSpecsSerializable>>& specs,
                     std::vector<platform::Error>& errors) {
  ReadSection<HeroSerializable, HeroSpecsSerializable>(section, "heroes", ReadHero, ReadHeroSpecs, data, specs,
                                                       errors);
}

void LobbyConfiguration::ReadUnits(const Json& section) { ReadUnitSection(section, unitData_, unitSpecList_, errors_); }

void LobbyConfiguration::ReadHeroes(const Json& section) {
  ReadHeroSection(section, heroData_, heroSpecList_, errors_);
}

// Null covers both an index outside the table and a slot whose record was left out, so one test is
// enough for callers.
const UnitSerializable* LobbyConfiguration::Unit(int32_t index) const {
  return Find(unitData_, index);
}

const HeroSerializable* LobbyConfiguration::Hero(int32_t index) const {
  return Find(heroData_, index);
}

}  // namespace core::lobby
