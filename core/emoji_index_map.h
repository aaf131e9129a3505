// Emoji name -> sprite index of the emoji sheet, used by the news and mail
// text converters. Filled once from the resource "Fonts/emojiPos.json"
// shipped with the app (a JSON object of name: index).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace core {

struct EmojiIndexMap {
  static constexpr std::string_view kResourcePath = "Fonts/emojiPos.json";
  static constexpr int32_t kArrowRightIndex = 941;

  // Loads <resourceRoot>/Fonts/emojiPos.json unless the map already holds
  // entries. A missing or malformed file leaves the map empty, logged.
  static void SetEmojiIndexMap(const std::filesystem::path& resourceRoot);
  // The same from JSON text; names already present are kept.
  static void SetEmojiIndexMapFromText(std::string_view jsonText);
  // "arrow_right" is 941 without a look-up; an unknown name has no index
  // (logged), so the caller shows the label as text.
  static std::optional<int32_t> GetEmojiIndex(std::string_view key);
  static void Clear();
  static size_t Count();

 private:
  static std::map<std::string, int32_t, std::less<>>& emojiMap();
};

}  // namespace core
