// The main job's session with the backend: starts the local backend embedded
// (its SQLite file beside the player's data) unless given an address, then runs
// the client's flow controller: the version gate, an anonymous sign-up from the
// login options on the first run (later runs sign in with the stored session),
// the login and the lobby configuration, then logs the session start.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/lobby/lobby_tables.h"
#include "platform/base/result.h"

namespace play {

struct BackendSessionOptions {
  std::string dataFolder;    // the player's data (settings, credentials, device id)
  std::string settingsFile;  // data/backend/settings.json
  std::string backendUrl;    // empty: the embedded local backend
  std::string playerFixture; // data/backend/player.json: a new account's player on the embedded backend
  std::string lobbyDocument; // data/lobby/lobby_config.json: the configuration the embedded backend serves
  double timeoutSeconds = 30;
  // This build's application identifier and the production one it derives from.
  std::string applicationId = "com.mergetd.gametest";
  std::string productionApplicationId = "com.mergetd.game";
  int maxRestarts = 2;  // relogs before the session gives up
};

// What the login brought of the player.
struct PlayerSummary {
  std::string name;
  int32_t gold = 0, gem = 0, trophy = 0;
  std::string hero;                 // the selected deck
  std::array<std::string, 5> units;
};

struct BackendSessionResult {
  bool signedUp = false;  // true: a new account; false: the stored session was renewed
  std::string userId;
  std::string backend;    // the address used
  bool logged = false;    // the session start reached "/api/log"
  int restarts = 0;       // relogs before the sign-in succeeded
  bool pvpButton = false; // the configuration's PvP switch, as the flow controller holds it
  std::optional<PlayerSummary> player;
  // The lobby configuration downloaded after the login (or, when the backend
  // finds the stored version current, read from the cache) and written into
  // its tables; none when it could not be applied.
  struct Lobby {
    bool fromCache = false;
    std::string version;
    nlohmann::json document;
    std::shared_ptr<backend::lobby::LobbyTables> tables;
  };
  std::optional<Lobby> lobby;
};

platform::Result<BackendSessionResult> RunBackendSession(const BackendSessionOptions& options);

}  // namespace play
