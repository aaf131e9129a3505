// LobbyData: the on-disk copy of the last full lobby configuration. On the
// phone: "lobbydata.txt" in the app's data folder and the language it was
// downloaded in. On the match server (after ServerInitialize):
// "serverlobbydata.txt" and its version, alone, in "serverlobbyversion.txt".
// Files are replaced atomically (a temporary file, then a rename), so a
// failed write leaves the previous copy whole. File work runs on its own
// thread and resumes in the frame loop.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/task/task.h"

namespace platform {
class SettingsStore;
}

namespace backend::lobby {

class LobbyData {
 public:
  static constexpr std::string_view file = "lobbydata.txt";
  static constexpr std::string_view serverClientfile = "serverlobbydata.txt";
  static constexpr std::string_view serverLobbyVersionfile = "serverlobbyversion.txt";

  // The phone's cache keeps its language and version in `settings`.
  LobbyData(platform::SettingsStore& settings, std::filesystem::path dataFolder);
  // The match server's copy, which keeps no settings.
  explicit LobbyData(std::filesystem::path dataFolder);

  // The pending or finished boot read, kept so a later download that finds
  // the cache current reuses its text; empty when no read is pending.
  std::optional<platform::task::Task<std::optional<std::string>>> LobbyDataLoadTask;
  std::filesystem::path localLobbyDataPath;

  // Faults when the file cannot be written; the old copy then stays.
  platform::task::Task<void> SaveLobbyDataAsync(std::string data);
  // The cached text when the file exists and its language is the chosen
  // one; otherwise clears the cache and yields nothing.
  platform::task::Task<std::optional<std::string>> LoadLobbyDataAsync();
  // Forgets the cache: language "en", empty version, no file, no read.
  void ClearLobbyData();

  // The match server's copy. A missing file reads as the empty text.
  std::filesystem::path serverLobbyDataVersionPath;
  // Points both paths at the server's files; yields the stored version.
  platform::task::Task<std::string> ServerInitialize();
  platform::task::Task<std::string> ServerGetLobbyDataVersionAsync();
  // Stores `version` when it differs from the stored one; yields whether it
  // wrote. Callers need not await it.
  platform::task::Task<bool> ServerSaveLobbyDataVersionAsync(std::string version);
  // Faults when the document cannot be written; the old copy then stays.
  platform::task::Task<void> ServerSaveLobbyDataAsync(std::string data);
  // The same for a parsed document: its compact text (as dump() gives it) is
  // written straight from the tree, without a text copy in memory. The tree
  // must not change until the task completes.
  platform::task::Task<void> ServerSaveLobbyDataAsync(std::shared_ptr<const nlohmann::ordered_json> document);
  platform::task::Task<std::string> ServerLoadLobbyDataAsync();

 private:
  platform::SettingsStore* settings_;
  std::filesystem::path dataFolder_;
};

}  // namespace backend::lobby
