// The lobby configuration document served by the backend (and cached on
// disk), parsed into typed sections. A record that cannot be read is left out
// with an error naming its key; every other record still loads, so one bad
// unit does not take the whole game's data down with it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/lobby/unit_records.h"
#include "platform/base/result.h"

namespace core::lobby {

// Reads one "units" (or "heroes") list on its own into a table by index and
// the per-index value lines, with the same checks as LobbyConfiguration; the
// problems land in `errors`.
void ReadUnitSection(const nlohmann::ordered_json& section, std::vector<std::optional<UnitSerializable>>& data,
                     std::map<int32_t, std::vector<UnitSpecsSerializable>>& specs,
                     std::vector<platform::Error>& errors);
void ReadHeroSection(const nlohmann::ordered_json& section, std::vector<std::optional<HeroSerializable>>& data,
                     std::map<int32_t, std::vector<HeroSpecsSerializable>>& specs,
                     std::vector<platform::Error>& errors);

// Reads a "units" list one item at a time, as a parse hands the items over
// (platform::json::ParseTaking), with ReadUnitSection's checks, so the
// section's tree (most of the lobby document) is never held whole.
class UnitSectionReader {
 public:
  UnitSectionReader();
  ~UnitSectionReader();
  UnitSectionReader(UnitSectionReader&&) noexcept;
  UnitSectionReader& operator=(UnitSectionReader&&) noexcept;
  // The list's next item.
  void Take(const nlohmann::ordered_json& item);
  size_t size() const;
  // What ReadUnitSection gives for a list of the items taken.
  void Finish(std::vector<std::optional<UnitSerializable>>& data,
              std::map<int32_t, std::vector<UnitSpecsSerializable>>& specs,
              std::vector<platform::Error>& errors) &&;

 private:
  struct Items;
  std::unique_ptr<Items> items_;
};

class LobbyConfiguration {
 public:
  // Fails only when the text is not JSON or its root is not an object; every
  // problem inside a section lands in errors().
  static platform::Result<LobbyConfiguration> Parse(std::string_view text);
  static platform::Result<LobbyConfiguration> FromJson(const nlohmann::ordered_json& document);
  // With `units`, its items stand for the document's "units" list (left
  // empty by the parse that handed them over); the document must hold one
  // "units" member, an array.
  static platform::Result<LobbyConfiguration> FromJson(const nlohmann::ordered_json& document,
                                                       UnitSectionReader* units);
  // A configuration of records already read (by the section writers), so
  // an applied document's units and heroes are not parsed a second time.
  // `document` gives the locale, the version and the detector's settings.
  static LobbyConfiguration FromRecords(const nlohmann::ordered_json& document,
                                        std::vector<std::optional<UnitSerializable>> units,
                                        std::map<int32_t, std::vector<UnitSpecsSerializable>> unitSpecs,
                                        std::vector<std::optional<HeroSerializable>> heroes,
                                        std::map<int32_t, std::vector<HeroSpecsSerializable>> heroSpecs);

  // Language code of the texts and version of the configuration ("" when absent).
  const std::string& locale() const { return locale_; }
  const std::string& version() const { return version_; }

  // True when the document carries a "units" section: a full answer rather
  // than "nothing changed since your version".
  bool HasUnits() const { return hasUnits_; }

  // Unit records by kind index; the table has one slot per element of the
  // "units" array. A slot whose record failed is empty.
  const std::vector<std::optional<UnitSerializable>>& UnitData() const { return unitData_; }
  // The record of that kind, or nullptr.
  const UnitSerializable* Unit(int32_t index) const;
  // Value lines per unit index; a unit without "info_fields" has no entry.
  const std::map<int32_t, std::vector<UnitSpecsSerializable>>& UnitSpecList() const {
    return unitSpecList_;
  }

  const std::vector<std::optional<HeroSerializable>>& HeroData() const { return heroData_; }
  const HeroSerializable* Hero(int32_t index) const;
  const std::map<int32_t, std::vector<HeroSpecsSerializable>>& HeroSpecList() const {
    return heroSpecList_;
  }

  // The inactivity detector's settings object "afk_detector_config"; null
  // when the document has none.
  const nlohmann::ordered_json& AfkDetectorConfig() const { return afkDetectorConfig_; }

  // Everything that could not be read, in document order. Each message starts
  // with the path of the offending key ("units[4].base_action.interval: ...").
  const std::vector<platform::Error>& errors() const { return errors_; }

 private:
  void ReadUnits(const nlohmann::ordered_json& section);
  void ReadHeroes(const nlohmann::ordered_json& section);

  std::string locale_;
  std::string version_;
  bool hasUnits_ = false;
  std::vector<std::optional<UnitSerializable>> unitData_;
  std::map<int32_t, std::vector<UnitSpecsSerializable>> unitSpecList_;
  std::vector<std::optional<HeroSerializable>> heroData_;
  std::map<int32_t, std::vector<HeroSpecsSerializable>> heroSpecList_;
  nlohmann::ordered_json afkDetectorConfig_;
  std::vector<platform::Error> errors_;
};

}  // namespace core::lobby
