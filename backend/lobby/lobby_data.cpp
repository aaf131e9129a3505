#include "backend/lobby/lobby_data.h"

#include <unistd.h>

#include <fstream>
#include <mutex>
#include <set>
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

// The number of a write's temporary: the lowest one no other write of this
// process holds while it runs (0 when it is the only one).
class TemporaryNumber {
 public:
  TemporaryNumber() {
    std::lock_guard lock(mutex);
    while (held.contains(number)) ++number;
    held.insert(number);
  }
  ~TemporaryNumber() {
    std::lock_guard lock(mutex);
    held.erase(number);
  }
  TemporaryNumber(const TemporaryNumber&) = delete;
  TemporaryNumber& operator=(const TemporaryNumber&) = delete;
  int number = 0;

 private:
  static inline std::mutex mutex;
  static inline std::set<int> held;
};

// Writes the file through `write` to a temporary beside it, then renames it
// into place: a failed write leaves the old file as it was. Match servers
// under one supervisor share their cache folder, and one process may save
// while an earlier save still runs, so the temporary is the writer's own
// ("<file>.tmp.<process>.<number>"): two writers never write or rename one
// file.
template <class Write>
void WriteAtomically(const std::filesystem::path& path, Write write) {
  const TemporaryNumber own;
  std::filesystem::path temporary = path;
  temporary += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(own.number);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    write(out);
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

void WriteAtomically(const std::filesystem::path& path, const std::string& data) {
  WriteAtomically(path, [&](std::ofstream& out) { out.write(data.data(), static_cast<std::streamsize>(data.size())); });
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The whole file, or the empty text when there is none.
std::string ReadIfPresent(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return {};
  return ReadWhole(path);
}

}  // namespace

LobbyData::LobbyData(platform::SettingsStore& settings, std::filesystem::path dataFolder)
    : localLobbyDataPath(dataFolder / file), settings_(&settings), dataFolder_(std::move(dataFolder)) {}

LobbyData::LobbyData(std::filesystem::path dataFolder)
    : localLobbyDataPath(dataFolder / serverClientfile),
      serverLobbyDataVersionPath(dataFolder / serverLobbyVersionfile),
      settings_(nullptr),
      dataFolder_(std::move(dataFolder)) {}

platform::task::Task<std::string> LobbyData::ServerInitialize() {
  localLobbyDataPath = dataFolder_ / serverClientfile;
  serverLobbyDataVersionPath = dataFolder_ / serverLobbyVersionfile;
  return ServerGetLobbyDataVersionAsync();
}

platform::task::Task<std::string> LobbyData::ServerGetLobbyDataVersionAsync() {
  return OffThread<std::string>([path = serverLobbyDataVersionPath] { return ReadIfPresent(path); });
}

platform::task::Task<bool> LobbyData::ServerSaveLobbyDataVersionAsync(std::string version) {
  std::error_code ignored;
  std::filesystem::create_directories(dataFolder_, ignored);
  return OffThread<bool>([path = serverLobbyDataVersionPath, version = std::move(version)] {
    if (ReadIfPresent(path) == version) return false;
    WriteAtomically(path, version);
    return true;
  });
}

platform::task::Task<void> LobbyData::ServerSaveLobbyDataAsync(std::string data) {
  std::error_code ignored;
  std::filesystem::create_directories(dataFolder_, ignored);
  return OffThread<void>([path = localLobbyDataPath, data = std::move(data)] { WriteAtomically(path, data); });
}

platform::task::Task<void> LobbyData::ServerSaveLobbyDataAsync(std::shared_ptr<const nlohmann::ordered_json> document) {
  std::error_code ignored;
  std::filesystem::create_directories(dataFolder_, ignored);
  return OffThread<void>([path = localLobbyDataPath, document = std::move(document)] {
    // The stream form of dump(): compact, UTF-8 as it is.
    WriteAtomically(path, [&](std::ofstream& out) { out << *document; });
  });
}

platform::task::Task<std::string> LobbyData::ServerLoadLobbyDataAsync() {
  return OffThread<std::string>([path = localLobbyDataPath] { return ReadIfPresent(path); });
}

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
  if (settings_) {
    settings_->SetString(core::Constants::LOBBY_DATA_LOCAL_LANGUAGE, "en");
    settings_->SetString(core::Constants::LOBBY_DATA_VERSION, "");
  }
  std::error_code ignored;
  std::filesystem::remove(localLobbyDataPath, ignored);
  LobbyDataLoadTask.reset();
}

}  // namespace backend::lobby
