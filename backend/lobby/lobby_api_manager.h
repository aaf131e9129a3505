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
#include "core/lobby/lobby_configuration.h"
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

  // Downloads the configuration (or takes the cached one when the backend
  // finds it current) and applies it; true when it applied.
  platform::task::Task<bool> GetAllLobbyData(std::string version);

  // The last applied document and its readers' tables (null before).
  const nlohmann::json* document() const { return document_ ? &*document_ : nullptr; }
  const core::lobby::LobbyConfiguration* configuration() const { return configuration_ ? &*configuration_ : nullptr; }
  // Sees each document just before it is applied (tests).
  std::function<void(const nlohmann::json&)> beforeApply;

 private:
  platform::task::Task<std::optional<nlohmann::json>> Check(bool mayRedirect);
  platform::task::Task<bool> Download(std::string version, bool retried);
  // Hands the document to the section readers; the error when it cannot.
  std::optional<std::string> Apply(const nlohmann::json& document);
  std::string Locale() const;

  platform::SettingsStore& settings_;
  std::optional<nlohmann::json> document_;
  std::optional<core::lobby::LobbyConfiguration> configuration_;
};

}  // namespace backend::lobby
