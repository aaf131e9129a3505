// The localization records: one per text key, holding the key's text in each
// of the seven languages. Authored as data (data/localization/*.json, an
// array of objects with the fields below) and held by the content hub.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace core {

struct LocalizationSO {
  std::string LocalizationKey;
  std::string English, French, German, Italian, Portuguese, Spanish, Turkish;
};

struct LocalizationMainSO {
  std::vector<LocalizationSO> localizationItems;

  // Reads a JSON array of records; a record without a text key is skipped
  // (logged), a missing language reads as the empty text.
  static platform::Result<LocalizationMainSO> FromJson(std::string_view jsonText);
  // Every *.json file of a folder, in file-name order.
  static platform::Result<LocalizationMainSO> LoadFolder(const std::filesystem::path& folder);
};

}  // namespace core
