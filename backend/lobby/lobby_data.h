// LobbyData: the phone's on-disk copy of the last full lobby configuration
// ("lobbydata.txt" in the app's data folder) and the language it was
// downloaded in. The file is replaced atomically (a temporary file, then a
// rename), so a failed write leaves the previous copy whole. File work runs
// on its own thread and resumes in the frame loop.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/task/task.h"

namespace platform {
class SettingsStore;
}

namespace backend::lobby {

class LobbyData {
 public:
  static constexpr std::string_view file = "lobbydata.txt";

  LobbyData(platform::SettingsStore& settings, std::filesystem::path dataFolder);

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

 private:
  platform::SettingsStore& settings_;
};

}  // namespace backend::lobby
