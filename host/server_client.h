// ServerClient: the match server's start-up and its front to the backend.
// Initialize prepares the server (the lobby configuration, the bot's name,
// the bot decks)
// and starts again when that fails, six runs at most. Every backend call of
// a session goes through the retry rule (retry.h), so callers get a result
// or a plain "none" after the last attempt. It is also the match's
// MatchBackend (the end-of-match reports) and the server's log sender.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/bot/leader_bot.h"
#include "battle/flow/match_results.h"
#include "core/client_manager.h"
#include "core/lobby/bot_sections.h"
#include "core/services/host_and_social.h"
#include "host/server_http_manager.h"
#include "backend/lobby/lobby_data.h"
#include "backend/lobby/lobby_tables.h"
#include "backend/lobby/section_writers.h"
#include "backend/lobby/server_lobby_copy.h"
#include "platform/task/task.h"

namespace host {

// What a session start needs of the backend (ServerClient; a double in tests).
class SessionBackend {
 public:
  virtual ~SessionBackend() = default;
  virtual std::optional<std::string> StoredLobbyVersion() = 0;
  virtual platform::task::Task<bool> GetAllLobbyDataWithRetry(std::string version) = 0;
  virtual platform::task::Task<std::optional<PlayerMatchmakingData>> GetUserMatchData(std::string userId,
                                                                                      std::string eventId,
                                                                                      int playerIndex, int arena) = 0;
  virtual platform::task::Task<bool> CacheMatchOnServer(std::string userId) = 0;
  virtual platform::task::Task<bool> DeleteCachedMatchOnServer(std::string userId) = 0;
  // Takes the bot decks of the configuration in use (a bot match's start).
  virtual platform::task::Task<void> SetBotDecks() { co_return; }
  // While held, event logs wait, in order, and leave when the hold ends:
  // a session start's own requests do not queue behind its logs.
  virtual void HoldEventLogs(bool /*hold*/) {}
  // The version of the configuration in use.
  std::string lobbyDataVersion;
};

class ServerClient final : public SessionBackend,
                           public battle::flow::MatchBackend,
                           public core::ServerBackendClient,
                           public battle::bot::LeaderBotBackend {
 public:
  static constexpr int initializeRetryAmountLimit = 5;

  // The configuration copy lives in `cacheFolder` ("serverlobbydata.txt" and
  // "serverlobbyversion.txt").
  ServerClient(ServerHTTPManager& http, std::filesystem::path cacheFolder);

  // One preparation run (at most six per process); a failed run starts the
  // next one at once. `onReady` runs once, when the first run has applied
  // the configuration and the bot decks: the bot name may come later
  // (botNamePending() meanwhile), and a run whose name never comes starts
  // the next one.
  platform::task::Task<void> Initialize(std::string version);
  int initializeRetryAmount() const { return initializeRetryAmount_; }
  bool initialized() const { return initialized_; }
  // The process is ready while the bot name's request still stands: a bot
  // match waits for it, so that its bot has its name from the start.
  bool botNamePending() const { return botNamePending_; }
  std::string botName;
  std::function<void()> onReady;
  // Runs once when the last run failed.
  std::function<void()> onGaveUp;
  // The hosting session id, the tag of every log record sent.
  std::function<std::string()> gameSessionId;
  // The match server's content tables, written from the configuration copy.
  backend::lobby::LobbyTables& tables() { return tables_; }
  // Runs with the copy's document each time all its sections were written.
  std::function<void(const nlohmann::ordered_json& document)> onConfigurationApplied;

  // The unit and hero ids by index, which the bot decks' indexes follow.
  std::vector<std::string> unitIds, heroIds;
  // Copies the configuration's bot decks ("bot_decks", then
  // "game_mode_decks") and leader-bot conditions into botDecks(), each
  // card's index taken from its id (-1 when unknown).
  platform::task::Task<void> SetBotDecks() override;
  // The bot decks the hosted bot plays; empty until SetBotDecks ran on a
  // configuration holding some.
  const core::lobby::BotSections& botDecks() const { return botDecks_; }

  // ---- SessionBackend ----
  // The version of the copy in use (read from disk by Initialize).
  std::optional<std::string> StoredLobbyVersion() override;
  platform::task::Task<bool> GetAllLobbyDataWithRetry(std::string version) override;
  platform::task::Task<std::optional<PlayerMatchmakingData>> GetUserMatchData(std::string userId, std::string eventId,
                                                                              int playerIndex, int arena) override;
  platform::task::Task<bool> CacheMatchOnServer(std::string userId) override;
  platform::task::Task<bool> DeleteCachedMatchOnServer(std::string userId) override;

  // One download of the configuration copy (no retries). An answer that
  // finds the version current applies nothing when that version's sections
  // are the tables already; otherwise the copy on disk applies.
  platform::task::Task<bool> GetAllLobbyData(std::string version);
  // Replaces the download (tests).
  std::function<platform::task::Task<bool>(std::string version)> lobbyDownload;

  // ---- MatchBackend ----
  platform::task::Task<platform::Result<battle::flow::UserGetEndGameSerializable>> CheckBattleMatchResponseFromServer(
      bool isWin, int opponentTrophy, int playerIndex, std::string userId, std::string botDeckName) override;
  // Answers whether the report arrived (a friendly-shaped result); after the
  // last attempt it logs Fatal and fails.
  platform::task::Task<platform::Result<battle::flow::UserGetEndGameSerializable>> CheckEventMatchResponseFromServer(
      bool isWin, std::string gameModeId, int score, std::string userId, int playerIndex) override;
  platform::task::Task<platform::Result<std::optional<battle::flow::CachedUserGetEndGameSerializable>>>
  GetCachedPvpEndgameResult(std::string userId) override;
  void MatchEnd() override {
    if (matchEnd) matchEnd();
  }
  std::function<void()> matchEnd;
  platform::task::Task<std::optional<battle::flow::UserGetCoopEndGameSerializable>> CheckCoopMatchResponseFromServer(
      int wave, int finalBossHealth, std::string userId, bool isAfk) override;

  // ---- LeaderBotBackend ----
  platform::task::Task<std::optional<battle::bot::LeaderBot>> GetLeaderBotOpponent(
      std::string userId, std::vector<std::string> unitsInDeck, bool isCounterDeck,
      std::string lastLeaderBotOpponentId) override;

  // ---- ServerBackendClient ----
  void EventLogDontCall(const core::EventLogRecord& record) override;
  void HoldEventLogs(bool hold) override;
  platform::task::Task<void> EventLogDontCallAsync(core::EventLogRecord record) override;
  void BackendOrvaneLog(const std::string& eventName, const std::string& userId, const std::string& accountId) override;
  // The match flags the analytics record carries.
  std::function<bool()> isCoop, isBot;

 private:
  ServerHTTPManager& http_;
  backend::lobby::LobbyData lobbyData_;
  backend::lobby::LobbyTables tables_;
  backend::lobby::LobbySectionWriters writers_{tables_, backend::lobby::LobbyRole::MatchServer};
  backend::lobby::ServerLobbyCopy copy_{lobbyData_, writers_};
  // The version whose sections the tables hold whole ("" when none, or
  // when an application failed part way).
  std::string appliedVersion_;
  bool versionRead_ = false;
  int initializeRetryAmount_ = 0;
  bool initialized_ = false;
  bool botNamePending_ = false;
  std::optional<platform::task::Task<bool>> lobbyDataTaskLazy_;
  core::lobby::BotSections botDecks_;
  void SendEventLog(const core::EventLogRecord& record);
  bool holdLogs_ = false;
  std::vector<core::EventLogRecord> heldLogs_;
};

// The server branch of the root object: its frame rate, then the server's
// preparation from the stored lobby version.
void InitializeServer(core::ClientManager& root, ServerClient& serverClient);

}  // namespace host
