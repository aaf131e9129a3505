#include "core/lobby/lobby_configuration.h"

#include <utility>

#include "platform/base/json.h"
#include "platform/base/log.h"

namespace core::lobby {
namespace {

using Json = nlohmann::ordered_json;
namespace pj = platform::json;

// "locale" and "version" are read as text whatever JSON kind the backend used.
std::string Text(const Json& doc, std::string_view key) {
  auto it = doc.find(key);
  if (it == doc.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

platform::Error At(const char* code, const std::string& path, const std::string& what) {
  return platform::Error{code, path + ": " + what};
}

// Reads one list section ("units" or "heroes") into a table by index and the
// per-index value lines. Every record is checked on its own: a record that
// fails is left out, the others load.
template <class Record, class Spec, class ReadRecord, class ReadSpec>
void ReadSection(const Json& section, const std::string& key, ReadRecord readRecord,
                 ReadSpec readSpec, std::vector<std::optional<Record>>& data,
                 std::map<int32_t, std::vector<Spec>>& specs,
                 std::vector<platform::Error>& errors) {
  auto list = pj::As<pj::Array>(section, key);
  if (!list.ok()) {
    errors.push_back(list.error());
    return;
  }
  const Json& items = *list.value();
  const auto n = static_cast<int32_t>(items.size());
  data.assign(items.size(), std::nullopt);
  specs.clear();
  std::vector<bool> seen(items.size(), false);

  for (int32_t i = 0; i < n; ++i) {
    const std::string path = key + "[" + std::to_string(i) + "]";
    const Json& item = items[i];
    auto record = readRecord(item, path);
    if (!record.ok()) {
      errors.push_back(record.error());
      continue;
    }
    // A missing index would silently land on slot 0 and overwrite kind 0.
    if (auto it = item.find("index"); it == item.end() || it->is_null()) {
      errors.push_back(At(pj::kMissing, path + ".index", "missing"));
      continue;
    }
    const int32_t slot = record.value().index;
    if (slot < 0 || slot >= n) {
      errors.push_back(At(kIndexOutOfRange, path + ".index",
                          std::to_string(slot) + " is outside 0 to " + std::to_string(n - 1)));
      continue;
    }
    if (auto rank = GetStartingRank(record.value().rarity); !rank.ok()) {
      errors.push_back(At(kRarityOutOfRange, path + ".rarity", rank.error().message));
      continue;
    }

    // Value lines first, so a bad line leaves the record out together with it.
    std::optional<std::vector<Spec>> lines;
    if (auto it = item.find("info_fields"); it != item.end() && it->is_array()) {
      lines.emplace();
      bool bad = false;
      for (size_t j = 0; j < it->size(); ++j) {
        auto line = readSpec((*it)[j], path + ".info_fields[" + std::to_string(j) + "]");
        if (!line.ok()) {
          errors.push_back(line.error());
          bad = true;
          break;
        }
        lines->push_back(std::move(line).value());
      }
      if (bad) continue;
    }

    if (seen[slot])
      errors.push_back(At(kDuplicateIndex, path + ".index",
                          std::to_string(slot) + " repeats an earlier record; the later one is kept"));
    seen[slot] = true;
    data[slot] = std::move(record).value();
    if (lines)
      specs[slot] = std::move(*lines);
    else
      specs.erase(slot);
  }

  for (int32_t slot = 0; slot < n; ++slot)
    if (!data[slot])
      errors.push_back(At(kMissingRecord, key, "no record for index " + std::to_string(slot)));
}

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
  auto root = pj::As<pj::Object>(document, "lobby configuration");
  if (!root.ok()) return root.error();

  LobbyConfiguration config;
  config.locale_ = Text(document, "locale");
  config.version_ = Text(document, "version");
  if (auto it = document.find("units"); it != document.end()) {
    config.hasUnits_ = true;
    config.ReadUnits(*it);
  }
  if (auto it = document.find("heroes"); it != document.end()) config.ReadHeroes(*it);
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

const UnitSerializable* LobbyConfiguration::Unit(int32_t index) const {
  return Find(unitData_, index);
}

const HeroSerializable* LobbyConfiguration::Hero(int32_t index) const {
  return Find(heroData_, index);
}

}  // namespace core::lobby
