/*
 * Parses a JSON object of emoji names and indexes into one process-wide map and answers look-ups
 * from it. Loading from a file reads the whole text and hands it to the text loader, which skips
 * bad entries one by one instead of refusing the table. The map and its mutex are function-local
 * statics, built on first use, and the public methods take the mutex themselves. It is not
 * recursive, so none of them may be called while it is held.
 */
#include "core/emoji_index_map.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/base/log.h"

namespace core {
namespace {
// Art data shared by every Runtime of the process; filled once at start-up.
std::mutex& MapMutex() {
  // Initialisation of a local static is thread-safe, so the first callers may arrive together.
  static std::mutex m;
  return m;
}
}  // namespace

// Hands out the map without locking; the caller must hold MapMutex for as long as it uses the
// reference or an iterator from it. The transparent std::less<> lets find take a string_view
// without building a std::string.
std::map<std::string, int32_t, std::less<>>& EmojiIndexMap::emojiMap() {
  static std::map<std::string, int32_t, std::less<>> map;
  return map;
}

void EmojiIndexMap::SetEmojiIndexMap(const std::filesystem::path& resourceRoot) {
  // Count takes and releases the mutex, so it is not held during the file access that follows. Two
  // loads that both pass this test are harmless to the contents: entries are added only where the
  // name is absent.
  if (Count() > 0) return;
  std::ifstream in(resourceRoot / kResourcePath);
  if (!in) {
    platform::log::Warn("EmojiIndexMap: cannot open {}", (resourceRoot / kResourcePath).string());
    return;
  }
  std::stringstream text;
  text << in.rdbuf();
  SetEmojiIndexMapFromText(text.str());
}

void EmojiIndexMap::SetEmojiIndexMapFromText(std::string_view jsonText) {
  // With exceptions off, malformed text yields a discarded value, which is not an object, so the
  // one test below catches both bad JSON and valid JSON of another kind, such as an array.
  auto doc = nlohmann::json::parse(jsonText, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    platform::log::Warn("EmojiIndexMap: the emoji table is not a JSON object");
    return;
  }
  // Taken only after parsing, so look-ups are not held up by it, and kept for the whole loop, so
  // no reader sees a half-filled table.
  std::lock_guard lock(MapMutex());
  for (const auto& [name, value] : doc.items()) {
    // Guards the conversion below, which would throw for a text value. An index written as "12" or
    // as 12.0 is skipped, while 12 is taken; the other entries still load.
    if (!value.is_number_integer()) {
      platform::log::Warn("EmojiIndexMap: index of '{}' is not an integer, skipped", name);
      continue;
    }
    // emplace does not overwrite: if "smile" already has index 3, a later table giving it 7 leaves
    // it at 3. Call Clear first to replace a table.
    emojiMap().emplace(name, value.get<int32_t>());
  }
}

std::optional<int32_t> EmojiIndexMap::GetEmojiIndex(std::string_view key) {
  // Answered before the map is consulted, so it works with no table loaded, and an entry of the
  // same name in the table has no effect.
  if (key == "arrow_right") return kArrowRightIndex;
  std::lock_guard lock(MapMutex());
  auto it = emojiMap().find(key);
  if (it == emojiMap().end()) {
    platform::log::Warn("EmojiIndexMap: no emoji named '{}'", key);
    return std::nullopt;
  }
  // The index is copied out while the lock is held, so a later Clear cannot affect the caller.
  return it->second;
}

// Besides dropping the entries, this brings Count back to zero, which lets SetEmojiIndexMap read
// its file again.
void EmojiIndexMap::Clear() {
  std::lock_guard lock(MapMutex());
  emojiMap().clear();
}

size_t EmojiIndexMap::Count() {
  std::lock_guard lock(MapMutex());
  return emojiMap().size();
}

}  // namespace core
