// LobbyAPIManager: the phone client's client of the backend's lobby service:
// the app version gate and the lobby configuration download with its disk
// cache. The applied document is kept here for the rest of the client.
//
// The cache is trusted only as far as it applies: a cached text that does not
// parse is cleared and the document asked for once more with an empty
// version. "lobbyDataVersion" is stored only after the document applied.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/http/http_manager.h"
#include "backend/lobby/lobby_data.h"
#include "backend/lobby/lobby_tables.h"
#include "backend/lobby/section_writers.h"
#include "platform/task/task.h"

namespace backend::lobby {

// What the lobby client needs of the flow controller (ConnectionManager).
class LobbyFlowHooks {
 public:
  virtual ~LobbyFlowHooks() = default;
  // Switches to STAGING and re-addresses every backend client, this one included.
  virtual void SetTestServerEnvironment() = 0;
  // Turns analytics off outside production.
  virtual void CheckAppAndServerEnvironment() = 0;
  // The flow controller's copy of the configuration version.
  virtual void SetLobbyDataVersion(const std::string& version) = 0;
};

class LobbyAPIManager {
 public:
  LobbyAPIManager(http::HTTPManager& httpManager, platform::SettingsStore& settings,
                  std::filesystem::path dataFolder, LobbyFlowHooks* connectionManager = nullptr);

  LobbyFlowHooks* _connectionManager;
  http::HTTPManager& _httpManager;
  std::string endPoint;
  const std::string prePath = "/api/lobby";
  LobbyData lobbyData;

  void SetEnvironment();
  // Nothing (the check failed), "forceUpdate", "maintenance" or true.
  platform::task::Task<std::optional<nlohmann::json>> VersionCheck();
  platform::task::Task<std::optional<nlohmann::json>> TestEnvVersionCheck();
  platform::task::Task<std::optional<nlohmann::json>> GetAddressableVersion();

  // Read-only look-ups, each answer handed back as it came: any JSON value
  // for the two leaderboards, only an object for the others; nothing
  // without an answer. Query values are percent-encoded.
  platform::task::Task<std::optional<nlohmann::json>> GetLeaderboardData();
  platform::task::Task<std::optional<nlohmann::json>> GetGameModeEventLeaderboardData(std::string event_id);
  platform::task::Task<std::optional<nlohmann::json>> GetLeaderboardProfileData(std::string id);
  platform::task::Task<std::optional<nlohmann::json>> GetMiniTournamentProfileData(std::string tournamentID,
                                                                                  std::string playerID);
  platform::task::Task<std::optional<nlohmann::json>> GetTournamentData(std::string tournamentID);
  platform::task::Task<std::optional<nlohmann::json>> GetContentObject();

  // Downloads the configuration (or takes the cached one when the backend
  // finds it current) and writes every section into `tables`; true when
  // all of them were written.
  platform::task::Task<bool> GetAllLobbyData(std::string version);
  // The light refresh of "config", "news" and "mails"; no version or cache
  // change. False without an answer or when a section cannot be written.
  platform::task::Task<bool> CheckConfigDataWithoutChangingVersion(std::string version);

  // The content tables this client's configuration fills (the content hub's).
  LobbyTables tables;
  // Fills `tables`. The unit models it writes are records without ability
  // objects: a battle builds its own from the unit records.
  LobbySectionWriters writers{tables, LobbyRole::Phone};

  // True when the last applied document came from the cache (the backend
  // found the version current).
  bool appliedFromCache = false;
  // The last applied document (null before).
  const nlohmann::ordered_json* document() const { return document_ ? &*document_ : nullptr; }
  // Counts the applied documents that differ from the one before, so a
  // reader of the tables knows when to build its own copies again.
  uint64_t documentGeneration() const { return documentGeneration_; }
  // Sees each document just before it is applied (tests).
  std::function<void(const nlohmann::ordered_json&)> beforeApply;

 private:
  platform::task::Task<std::optional<nlohmann::json>> Check(bool mayRedirect);
  platform::task::Task<std::optional<nlohmann::json>> LookUp(std::string path, bool anyValue, bool content = false);
  platform::task::Task<bool> Download(std::string version, bool retried);
  // Hands the document to the section readers and keeps it (taken, not
  // copied); the error when it cannot.
  std::optional<std::string> Apply(nlohmann::ordered_json document);
  std::string Locale() const;

  platform::SettingsStore& settings_;
  std::optional<nlohmann::ordered_json> document_;
  uint64_t documentGeneration_ = 0;
};

}  // namespace backend::lobby
