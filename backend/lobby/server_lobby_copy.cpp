/*
 * Takes the lobby document from the backend's answer or from disk and passes it through one writer
 * step. lobbyDataVersion links the methods: Initialize loads it, RequestPath sends it, and
 * ApplyAnswer replaces it after a full answer has applied. Initialize must finish before the first
 * RequestPath, or the query carries an empty version. Forget is the failure exit for a copy that
 * cannot be parsed or written.
 */
#include "backend/lobby/server_lobby_copy.h"

#include "backend/http/backend_settings.h"
#include "core/event_logger.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/task/awaitables.h"

namespace backend::lobby {

using json = nlohmann::ordered_json;
using platform::task::Task;

namespace {

constexpr const char* kLocation = "ServerClientLobbyData";

void Log(core::EventLogLevel level, const std::string& message) {
  core::KZEventLogger::EventLog(level, core::EventLogType::None, kLocation, message);
}

// A string version is returned bare, since dump() would put quotes around it; a numeric 12 becomes
// "12". A missing or null version gives an empty string.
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

// Takes the reason by value so that the coroutine frame owns the text across the co_await. It
// yields false, which lets ApplyAnswer return its result directly.
Task<bool> ServerLobbyCopy::Forget(std::string why) {
  platform::log::Error("server lobby configuration: {}", why);
  lobbyDataVersion.clear();
  auto clear = lobbyData_.ServerSaveLobbyDataVersionAsync("");
  co_await clear;
  co_return false;
}

Task<bool> ServerLobbyCopy::ApplyAnswer(json answer, int64_t requestMs) {
  const std::string ms = std::to_string(requestMs);
  std::string fresh;  // the version of a full answer, stored once it applied
  // Worked out before the answer is moved from below. Null, an array or an object without "units"
  // takes the disk branch.
  bool full = answer.is_object() && answer.contains("units");
  // Shared with the thread that saves it; nothing changes it from here on.
  std::shared_ptr<const json> document;
  if (full) {
    Log(core::EventLogLevel::Info, "Lobbydata from database, saving to local! Request time: " + ms + "ms.");
    document = std::make_shared<const json>(std::move(answer));
    auto save = lobbyData_.ServerSaveLobbyDataAsync(document);
    co_await save;  // a failed write faults here: nothing applies, no version is stored
    fresh = VersionText(*document);
  } else {
    Log(core::EventLogLevel::Info, "Lobbydata from local! Request time: " + ms + "ms.");
    std::string text = co_await lobbyData_.ServerLoadLobbyDataAsync();
    if (text.empty()) {
      Log(core::EventLogLevel::Fatal,
          "Local Lobby Data is null, clearing localdata version! Request time: " + ms + "ms.");
      lobbyDataVersion.clear();
      co_return false;
    }
    auto parsed = platform::json::Parse<json>(text);
    std::string().swap(text);  // the tree is all that is read from here on
    if (!parsed.ok() || !parsed.value().is_object()) {
      auto forget = Forget("the copy on disk is not a JSON object");
      co_return co_await forget;
    }
    document = std::make_shared<const json>(std::move(parsed).value());
  }
  const json& payload = *document;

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
    // The platform::task qualification matters: a bare Forget here would name the member function,
    // which clears the version.
    platform::task::Forget(*versionSave);
    Log(core::EventLogLevel::Info, "Version saved!");
  }
  // The callback finds lobbyDataVersion already updated, though its write to disk may still be
  // running. A callback that keeps the data must copy it, as the reference is only good while the
  // document lives.
  if (onApplied) onApplied(payload);
  co_return true;
}

}  // namespace backend::lobby
