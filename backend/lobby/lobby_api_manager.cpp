/*
 * Sends the lobby service's requests and turns a configuration reply into filled tables. In each
 * request, no answer or an answer named "message" counts as failure. Download is the main path: a
 * full reply is saved to disk, applied and then recorded by version, while a reply without "units"
 * leads to the disk cache. Apply is shared by both routes and keeps the document that the section
 * writers accepted.
 */
#include "backend/lobby/lobby_api_manager.h"

#include "backend/http/backend_settings.h"
#include "core/assets/localization.h"
#include "core/constants.h"
#include "core/event_logger.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/task/awaitables.h"

namespace backend::lobby {

using json = nlohmann::ordered_json;
using platform::task::Task;

LobbyAPIManager::LobbyAPIManager(http::HTTPManager& httpManager, platform::SettingsStore& settings,
                                 std::filesystem::path dataFolder, LobbyFlowHooks* connectionManager)
    : _connectionManager(connectionManager),
      _httpManager(httpManager),
      lobbyData(settings, std::move(dataFolder)),
      settings_(settings) {
  SetEnvironment();
}

// Takes a copy of the address, so this has to run again after the HTTP manager's base address
// changes.
void LobbyAPIManager::SetEnvironment() { endPoint = _httpManager.BaseAddress(); }

Task<std::optional<nlohmann::json>> LobbyAPIManager::VersionCheck() { return Check(true); }
Task<std::optional<nlohmann::json>> LobbyAPIManager::TestEnvVersionCheck() { return Check(false); }

// mayRedirect allows one move to the test environment. The repeated check passes false, so a
// backend that reports a test environment again ends in true and not in a loop.
Task<std::optional<nlohmann::json>> LobbyAPIManager::Check(bool mayRedirect) {
  auto call = core::HandleException(_httpManager.VersionCheckPostRequest(endPoint, prePath + "/version/check"));
  const http::Answer answer = co_await call;
  if (!answer || answer->name == "message") co_return std::nullopt;
  // This answer is handed to the caller as it came, and no environment hook runs for it.
  if (answer->name == "versioning") co_return answer->value;
  // A missing or null flag means a production backend, not a failed gate.
  const json& flag = answer->value.is_object() ? answer->value.value("is_test_env", json()) : json();
  // The exception reaches the caller when it awaits the task. A text such as "true" is refused
  // here and not read as a flag.
  if (!flag.is_null() && !flag.is_boolean()) throw std::runtime_error("is_test_env: not a boolean");
  const bool testEnvironment = flag.is_boolean() && flag.get<bool>();
  if (testEnvironment && mayRedirect) {
    // The hook has to run before the repeat, because it changes endPoint, which the second request
    // reads.
    if (_connectionManager) _connectionManager->SetTestServerEnvironment();
    auto wait = platform::task::Delay(0.05);
    co_await wait;
    auto again = TestEnvVersionCheck();
    co_return co_await again;
  }
  if (!testEnvironment && _connectionManager) _connectionManager->CheckAppAndServerEnvironment();
  co_return json(true);
}

Task<std::optional<nlohmann::json>> LobbyAPIManager::GetAddressableVersion() {
  auto call = core::HandleException(_httpManager.GetAddressableVersion(endPoint, prePath + "/addressable/version"));
  const http::Answer answer = co_await call;
  if (!answer || answer->name == "message" || !answer->value.is_object()) co_return std::nullopt;
  co_return answer->value;
}

// The path brings its own query, with the values already encoded by the caller. anyValue lets
// arrays and plain values through, where otherwise only an object passes; content selects
// GetContentData in place of GetRequest.
Task<std::optional<nlohmann::json>> LobbyAPIManager::LookUp(std::string path, bool anyValue, bool content) {
  auto call = core::HandleException(content ? _httpManager.GetContentData(endPoint, prePath + path)
                                            : _httpManager.GetRequest(endPoint, prePath + path));
  const http::Answer answer = co_await call;
  if (!answer || answer->name == "message") co_return std::nullopt;
  if (!anyValue && !answer->value.is_object()) co_return std::nullopt;
  co_return answer->value;
}

Task<std::optional<nlohmann::json>> LobbyAPIManager::GetLeaderboardData() { return LookUp("/leaderboard/trophy/get", true); }

Task<std::optional<nlohmann::json>> LobbyAPIManager::GetGameModeEventLeaderboardData(std::string event_id) {
  return LookUp("/event/get-leaderboard?event_id=" + http::PercentEncode(event_id), true);
}

Task<std::optional<nlohmann::json>> LobbyAPIManager::GetLeaderboardProfileData(std::string id) {
  return LookUp("/profile/get?id=" + http::PercentEncode(id), false);
}

Task<std::optional<nlohmann::json>> LobbyAPIManager::GetMiniTournamentProfileData(std::string tournamentID, std::string playerID) {
  return LookUp("/tournament/get-mini-tournament-player?tournament_id=" + http::PercentEncode(tournamentID) +
                    "&player_id=" + http::PercentEncode(playerID),
                false);
}

Task<std::optional<nlohmann::json>> LobbyAPIManager::GetTournamentData(std::string tournamentID) {
  return LookUp("/tournament/get-mini-tournament?tournament_id=" + http::PercentEncode(tournamentID), false);
}

Task<std::optional<nlohmann::json>> LobbyAPIManager::GetContentObject() { return LookUp("/file-sync", false, true); }

std::string LobbyAPIManager::Locale() const {
  if (core::LocalizationManager::IsLocalizationDisabled()) return "en";
  return settings_.GetString(core::Constants::SYSTEM_LANGUAGE, "en");
}

Task<bool> LobbyAPIManager::GetAllLobbyData(std::string version) { return Download(std::move(version), false); }

// retried marks the second attempt after a bad cache, which is the last one.
Task<bool> LobbyAPIManager::Download(std::string version, bool retried) {
  const std::string path = prePath + "/all?version=" + http::PercentEncode(version) +
                           "&locale=" + http::PercentEncode(Locale()) + "&editor=false";
  auto call = core::HandleException(_httpManager.LobbyDataGetRequest(endPoint, path));
  http::Answer answer = co_await call;
  if (!answer || answer->name == "message") co_return false;

  // The "units" member tells a full configuration from a reply that sends the client to its cache.
  if (answer->value.is_object() && answer->value.contains("units")) {
    // Moved out of the reply: the applied document is the one copy kept.
    json payload = std::move(answer->value);
    answer.reset();
    // dump() makes a separate text, so payload can still be read and applied below. Saving also
    // resets LobbyDataLoadTask, so a later cache load reads the new file and not an earlier
    // result.
    auto save = lobbyData.SaveLobbyDataAsync(payload.dump());
    co_await save;  // a failed write faults here, before any section applies
    // Read without operator[], which would add a missing member.
    const auto localeIt = payload.find("locale");
    const std::string locale =
        localeIt != payload.end() && localeIt->is_string() ? localeIt->get<std::string>() : std::string();
    const std::string systemLanguage = settings_.GetString(core::Constants::SYSTEM_LANGUAGE, "en");
    const bool localeMatches = locale == systemLanguage;
    // A mismatch does not stop the document from being applied. The language preference follows
    // the reply, and the version and cache language are left unrecorded further down.
    if (!localeMatches) {
      core::KZEventLogger::EventLog(core::EventLogLevel::Fatal, core::EventLogType::None, "LocalizationDataMismatch",
                                    "Database locale data and client local data is not matched, database locale : " +
                                        locale + "client locale : " + systemLanguage);
      core::LocalizationManager::SetSystemLanguagePref(locale);
    }
    // Read now because payload is moved into Apply below. A version that is not a string is kept
    // as its JSON text, so the number 12 becomes "12"; a missing one becomes empty.
    const auto versionIt = payload.find("version");
    const std::string cachedVersion = versionIt == payload.end() ? std::string()
                                      : versionIt->is_string()   ? versionIt->get<std::string>()
                                                                 : versionIt->dump();
    if (auto error = Apply(std::move(payload))) {
      platform::log::Warn("lobby configuration not applied: {}", *error);
      co_return false;
    }
    // Set only after Apply succeeded, so a failed download leaves the flag describing the document
    // still held.
    appliedFromCache = false;
    if (localeMatches) {
      settings_.SetString(core::Constants::LOBBY_DATA_LOCAL_LANGUAGE, locale);
      settings_.SetString(core::Constants::LOBBY_DATA_VERSION, cachedVersion);
      if (_connectionManager) _connectionManager->SetLobbyDataVersion(cachedVersion);
    }
    co_return true;
  }

  // The backend found the client's copy current: the cache is used.
  if (!lobbyData.LobbyDataLoadTask) lobbyData.LobbyDataLoadTask = lobbyData.LoadLobbyDataAsync();
  // A load that was started earlier is used again, so the file is not read twice. The local copy
  // stays valid if a save or a clear resets the member during the wait.
  auto load = *lobbyData.LobbyDataLoadTask;
  const std::optional<std::string> text = co_await load;
  // LoadLobbyDataAsync gives nothing when the file is missing or its language does not match, and
  // has by then cleared the stored version. No second download is made in this case.
  if (!text) {
    platform::log::Error("version & locale matches with backend but Lobby data is null");
    core::KZEventLogger::EventLog(core::EventLogLevel::Fatal, core::EventLogType::None, "LocalLobbyDataNull",
                                  "Local Lobby Data is null!");
    co_return false;
  }
  platform::log::Info("Lobby Data loaded from local");
  auto cached = platform::json::Parse<json>(*text);
  // A text that does not parse and a document that does not apply end in the same error, so both
  // take the clean-up below.
  std::optional<std::string> error =
      cached.ok() ? Apply(std::move(cached).value()) : std::optional<std::string>("the cached text is not JSON");
  if (!error) {
    appliedFromCache = true;
    co_return true;
  }
  platform::log::Warn("cached lobby configuration dropped: {}", *error);
  // Clears the file and the stored version, and the hook then empties the flow controller's copy.
  // A version left in either place would claim a document that is no longer on disk.
  lobbyData.ClearLobbyData();
  if (_connectionManager) _connectionManager->SetLobbyDataVersion("");
  if (retried) co_return false;
  auto again = Download("", true);
  co_return co_await again;
}

// Returns the error text, or nothing on success. On an error the document kept from before and its
// generation stay as they were.
std::optional<std::string> LobbyAPIManager::Apply(json document) {
  if (beforeApply) beforeApply(document);
  if (!document.is_object()) return std::string("lobby configuration: not an object");
  if (!document.contains("units")) return std::string("units: missing");
  auto written = writers.WriteAllSections(document);
  if (!written.ok()) return written.error().message;
  // The tables have been written again by now even if the document is equal, but the generation
  // moves only on a difference: applying A, A, B counts 1, 1, 2. Readers can keep their copies
  // across the repeated A.
  if (!document_ || *document_ != document) {
    document_ = std::move(document);
    ++documentGeneration_;
  }
  return std::nullopt;
}

Task<bool> LobbyAPIManager::CheckConfigDataWithoutChangingVersion(std::string version) {
  const std::string path =
      prePath + "/config?version=" + http::PercentEncode(version) + "&locale=" + http::PercentEncode(Locale());
  auto call = core::HandleException(_httpManager.LobbyDataGetRequest(endPoint, path));
  const http::Answer answer = co_await call;
  if (!answer || answer->name == "message") co_return false;
  // Only the writers see this reply. The kept document, its generation and appliedFromCache do not
  // change, so document() can be older than the tables after a refresh.
  auto written = writers.WriteLightSections(answer->value);
  if (!written.ok()) {
    platform::log::Warn("lobby configuration refresh not applied: {}", written.error().message);
    co_return false;
  }
  co_return true;
}

}  // namespace backend::lobby
