#include "backend/lobby/lobby_data.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "core/assets/localization.h"
#include "core/constants.h"
#include "platform/base/settings_store.h"
#include "platform/task/completion_source.h"

namespace backend::lobby {
namespace {

// Runs `work` on a thread of its own; the task completes in the frame loop.
template <class T, class Work>
platform::task::Task<T> OffThread(Work work) {
  platform::task::TaskCompletionSource<T> source;
  std::thread([source, work = std::move(work)]() mutable {
    try {
      if constexpr (std::is_void_v<T>) {
        work();
        source.SetResult();
      } else {
        source.SetResult(work());
      }
    } catch (...) {
      source.SetException(std::current_exception());
    }
  }).detach();
  return source.GetTask();
}

void WriteAtomically(const std::filesystem::path& path, const std::string& data) {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.flush();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      throw std::runtime_error("cannot write " + temporary.string());
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    throw std::runtime_error("cannot replace " + path.string());
  }
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

LobbyData::LobbyData(platform::SettingsStore& settings, std::filesystem::path dataFolder)
    : localLobbyDataPath(std::move(dataFolder) / file), settings_(settings) {}

platform::task::Task<void> LobbyData::SaveLobbyDataAsync(std::string data) {
  LobbyDataLoadTask.reset();
  std::error_code ignored;
  std::filesystem::create_directories(localLobbyDataPath.parent_path(), ignored);
  return OffThread<void>([path = localLobbyDataPath, data = std::move(data)] { WriteAtomically(path, data); });
}

platform::task::Task<std::optional<std::string>> LobbyData::LoadLobbyDataAsync() {
  if (std::filesystem::exists(localLobbyDataPath) &&
      core::LocalizationManager::CheckIfCurrentLanguageMatchesLocalLobbyData("")) {
    return OffThread<std::optional<std::string>>(
        [path = localLobbyDataPath]() -> std::optional<std::string> { return ReadWhole(path); });
  }
  ClearLobbyData();
  platform::task::TaskCompletionSource<std::optional<std::string>> none;
  none.SetResult(std::nullopt);
  return none.GetTask();
}

void LobbyData::ClearLobbyData() {
  settings_.SetString(core::Constants::LOBBY_DATA_LOCAL_LANGUAGE, "en");
  settings_.SetString(core::Constants::LOBBY_DATA_VERSION, "");
  std::error_code ignored;
  std::filesystem::remove(localLobbyDataPath, ignored);
  LobbyDataLoadTask.reset();
}

}  // namespace backend::lobby
