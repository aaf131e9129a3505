// Secrets of the player's session (the refresh token), kept apart from the
// plain settings store: a store file readable by its owner only (mode 0600),
// "credentials.json" beside the Runtime's settings file. Values read from
// here are never written to any log.
#pragma once

#include <string>
#include <string_view>

namespace platform {
class SettingsStore;
}
namespace platform::engine {
class Runtime;
}

namespace core {

class CredentialStore {
 public:
  static constexpr std::string_view kFileName = "credentials.json";

  // The credential store beside the Runtime's settings file.
  static platform::SettingsStore& For(platform::engine::Runtime& runtime);

  // The secret under `key`. A value still held in the plain settings store
  // (written before secrets moved) is moved here once and deleted there.
  static std::string Get(platform::engine::Runtime& runtime, std::string_view key);
  static void Set(platform::engine::Runtime& runtime, std::string_view key, std::string_view value);
  static void DeleteAll(platform::engine::Runtime& runtime);
};

}  // namespace core
