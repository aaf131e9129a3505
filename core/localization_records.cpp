/*
 * Turns JSON text into localization records, either from one string or from a whole folder of
 * files. The folder loader passes each file's text through the string parser and appends the
 * results to one list, so both routes share the same checks. Nothing here merges or rejects
 * repeated keys: they stay as separate entries in load order.
 */
#include "core/localization_records.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/base/log.h"

namespace core {

platform::Result<LocalizationMainSO> LocalizationMainSO::FromJson(std::string_view jsonText) {
  // With exceptions switched off, malformed text yields a discarded value, which is not an array,
  // so the check below catches syntax errors and a wrong root type alike.
  auto doc = nlohmann::json::parse(jsonText, nullptr, false);
  if (!doc.is_array()) return platform::Error{"localization.format", "localization records are not a JSON array"};
  LocalizationMainSO out;
  // A field that is present but not a string, such as a number or null, reads as empty text too,
  // so a numeric LocalizationKey gets its record skipped.
  auto text = [](const nlohmann::json& o, const char* field) {
    auto it = o.find(field);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  for (const auto& item : doc) {
    if (!item.is_object() || text(item, "LocalizationKey").empty()) {
      platform::log::Warn("localization: a record without LocalizationKey is skipped");
      continue;
    }
    out.localizationItems.push_back({text(item, "LocalizationKey"), text(item, "English"), text(item, "French"),
                                     text(item, "German"), text(item, "Italian"), text(item, "Portuguese"),
                                     text(item, "Spanish"), text(item, "Turkish")});
  }
  return out;
}

platform::Result<LocalizationMainSO> LocalizationMainSO::LoadFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // With the error code overload, a folder that cannot be opened gives an empty range instead of
  // throwing, hence the test of ec after the loop.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) return platform::Error{"localization.folder", "cannot read " + folder.string()};
  // Directory iteration order is unspecified; sorting makes the record order repeatable.
  std::sort(files.begin(), files.end());
  LocalizationMainSO all;
  for (const auto& file : files) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    // A file that cannot be opened leaves the text empty, which fails to parse. One failing file
    // fails the whole load, and its path is put before the message.
    auto part = FromJson(ss.str());
    if (!part.ok()) return platform::Error{part.error().code, file.string() + ": " + part.error().message};
    for (auto& r : part.value().localizationItems) all.localizationItems.push_back(std::move(r));
  }
  return all;
}

}  // namespace core
