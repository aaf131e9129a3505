#include "backend/lobby/server_lobby_copy.h"

#include "backend/http/backend_settings.h"
#include "core/event_logger.h"
#include "platform/base/log.h"
#include "platform/task/awaitables.h"

namespace backend::lobby {

using nlohmann::json;
using platform::task::Task;

namespace {

constexpr const char* kLocation = "ServerClientLobbyData";

void Log(core::EventLogLevel level, const std::string& message) {
  core::KZEventLogger::EventLog(level, core::EventLogType::None, kLocation, message);
}

std::string VersionText(const json& payload) {
  auto it = payload.find("version");
  if (it == payload.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

ServerLobbyCopy::ServerLobbyCopy(LobbyData& lobbyData, LobbySectionWriters& writers)
    : lobbyData_(lobbyData), writers_(writers) {}

Task<std::string> ServerLobbyCopy::Initialize() {
  auto read = lobbyData_.ServerInitialize();
  lobbyDataVersion = co_await read;
  co_return lobbyDataVersion;
}

std::string ServerLobbyCopy::RequestPath() const {
  return "/api/lobby/all/server?version=" + http::PercentEncode(lobbyDataVersion) + "&locale=en";
}

Task<bool> ServerLobbyCopy::Forget(std::string why) {
  platform::log::Error("server lobby configuration: {}", why);
  lobbyDataVersion.clear();
  auto clear = lobbyData_.ServerSaveLobbyDataVersionAsync("");
  co_await clear;
  co_return false;
}

Task<bool> ServerLobbyCopy::ApplyAnswer(json payload, int64_t requestMs) {
  const std::string ms = std::to_string(requestMs);
  std::string fresh;  // the version of a full answer, stored once it applied
  bool full = payload.is_object() && payload.contains("units");
  if (full) {
    Log(core::EventLogLevel::Info, "Lobbydata from database, saving to local! Request time: " + ms + "ms.");
    auto save = lobbyData_.ServerSaveLobbyDataAsync(payload.dump());
    co_await save;  // a failed write faults here: nothing applies, no version is stored
    fresh = VersionText(payload);
  } else {
    Log(core::EventLogLevel::Info, "Lobbydata from local! Request time: " + ms + "ms.");
    auto load = lobbyData_.ServerLoadLobbyDataAsync();
    const std::string text = co_await load;
    if (text.empty()) {
      Log(core::EventLogLevel::Fatal,
          "Local Lobby Data is null, clearing localdata version! Request time: " + ms + "ms.");
      lobbyDataVersion.clear();
      co_return false;
    }
    payload = json::parse(text, nullptr, false);
    if (!payload.is_object()) {
      auto forget = Forget("the copy on disk is not a JSON object");
      co_return co_await forget;
    }
  }

  auto written = writers_.WriteServerSections(payload);
  if (!written.ok()) {
    core::KZEventLogger::EventLog(core::EventLogLevel::Fatal, core::EventLogType::Error, "ServerLobbyData",
                                  "Request time: " + ms + "ms. lobby data write error " + written.error().message);
    auto forget = Forget(written.error().message);
    co_return co_await forget;
  }
  if (full) {
    lobbyDataVersion = fresh;
    versionSave = lobbyData_.ServerSaveLobbyDataVersionAsync(fresh);
    platform::task::Forget(*versionSave);
    Log(core::EventLogLevel::Info, "Version saved!");
  }
  if (onApplied) onApplied(payload);
  co_return true;
}

}  // namespace backend::lobby
