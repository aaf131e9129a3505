// The match server's copy of the lobby configuration: what it does with an
// answer of "/api/lobby/all/server". A full answer (one with "units") is
// saved to "serverlobbydata.txt" before anything applies; an answer without
// "units" means the backend holds the server's copy current, and the copy on
// disk is applied. The version is kept (and stored in
// "serverlobbyversion.txt") only once every section applied; a copy that
// cannot be read or applied clears it, so the next request asks for the full
// document.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/lobby/lobby_data.h"
#include "backend/lobby/section_writers.h"
#include "platform/task/task.h"

namespace backend::lobby {

class ServerLobbyCopy {
 public:
  ServerLobbyCopy(LobbyData& lobbyData, LobbySectionWriters& writers);

  // The version to send with the next request ("" asks for the full document).
  std::string lobbyDataVersion;

  // Reads the stored version into lobbyDataVersion and yields it.
  platform::task::Task<std::string> Initialize();

  // Applies the payload of an answer; `requestMs` goes into the log lines.
  // True when every section was written.
  platform::task::Task<bool> ApplyAnswer(nlohmann::ordered_json payload, int64_t requestMs);

  // The route and query of the request for the current version.
  std::string RequestPath() const;

  // Runs with the document each time its sections were all written (a
  // full answer, or the copy on disk).
  std::function<void(const nlohmann::ordered_json& document)> onApplied;

  // The last version write, which ApplyAnswer does not wait for.
  std::optional<platform::task::Task<bool>> versionSave;

 private:
  platform::task::Task<bool> Forget(std::string why);

  LobbyData& lobbyData_;
  LobbySectionWriters& writers_;
};

}  // namespace backend::lobby
