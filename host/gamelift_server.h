// GameliftServer: the hosted game session of this process. When the hosting
// layer starts a session it reads the matchmaker data and game properties
// into the root object's match flags, fetches the lobby configuration and
// every player's match data side by side, prepares decks, arena and event
// modifier, accepts the reserved player sessions in one pass and stores the
// running match on the backend. It then runs the session's timers (first
// load, auto-start, not started, the 1 h / 2 h warnings and the 3 h kill),
// the match start and end, and the termination, which ends the process.
//
// Main thread only; every timer is a tween spared by the kill of all tweens.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/lobby/lobby_tables.h"
#include "battle/flow/match_types.h"
#include "host/hosting_layer.h"
#include "host/server_client.h"
#include "network/match/match_data.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"

namespace platform::engine {
class Runtime;
}

namespace core {
class ClientManager;
}

namespace host {

// The match networking as the host sees it (GameNetworkManager; a double in tests).
class MatchSession {
 public:
  virtual ~MatchSession() = default;
  virtual bool IsMatchStarted() const = 0;
  virtual void AutoStartBattle() = 0;
};

// The server record of a game-mode event, by event id: the lobby
// configuration's record.
using GameModeEventServerData = backend::lobby::GameModeEventServerData;

// The content the session start reads: unit and hero ids by index, events by id.
struct SessionContent {
  std::vector<std::string> unitIds;
  std::vector<std::string> heroIds;
  std::map<std::string, GameModeEventServerData> events;
  // The configuration's events, read at the session start (in place of `events` when set).
  std::function<std::optional<GameModeEventServerData>(const std::string& id)> findEvent;
};

class GameliftServer {
 public:
  static constexpr float kFirstLoadPairSeconds = 15;
  static constexpr float kFirstLoadSingleSeconds = 45;
  static constexpr float kAutoStartSeconds = 30;
  static constexpr float kNotStartedSeconds = 30;
  static constexpr float kHealthStepSeconds = 3600;
  static constexpr double kMatchEndSeconds = 2;
  static constexpr double kForcedEndSeconds = 6;
  static constexpr double kLogFlushSeconds = 2;
  static inline const platform::tween::TweenId kNotStartedId{4};

  GameliftServer(platform::engine::Runtime& runtime, core::ClientManager& root, HostingLayer& hosting,
                 SessionBackend& backend, SessionContent content);
  ~GameliftServer();

  // ---- session start ----
  platform::task::Task<void> StartGameSessionMainThread(std::optional<GameSession> gameSession);
  int SetGameData(const std::string& matchMakerData, const std::vector<std::pair<std::string, std::string>>& properties);
  platform::task::Task<bool> GetServerPlayerData(int userAmount);
  void FillDeckIndexes();
  // The unit and hero ids by index of the content the match plays, which
  // the decks' indexes follow.
  void SetCardIds(std::vector<std::string> unitIds, std::vector<std::string> heroIds) {
    content_.unitIds = std::move(unitIds);
    content_.heroIds = std::move(heroIds);
  }
  int GetMatchArenaIndex(int arena, bool isEventMatch) const;
  void SetEventModifierTypeIfEventMatch();
  // The match's kind as the session start decided it: friendly or not, and
  // for an event match its id, rule and critical values.
  void ApplyMatchKind(battle::flow::MatchOptions& options) const;
  platform::task::Task<void> ActivatePlayerSessions(std::string gameSessionId);
  platform::task::Task<void> CacheUserMatchesOnServer();
  // A ready session start's event logs, a frame on.
  platform::task::Task<void> ReleaseEventLogsNextFrame();
  platform::task::Task<void> DeleteCachedUserMatchesOnServer();
  void UserDeckInfoLog() const;
  // The bot's deck as the match manager holds it once the bot is set up.
  struct BotDeckView {
    std::string botDeckName;
    battle::flow::ServerPlayerDeck deck;
  };
  std::function<std::optional<BotDeckView>()> botDeck;
  // The bot's name, critical damage and deck, logged when a bot match starts.
  void BotDeckInfoLog() const;
  // The "-port" start argument: the next argument when it is an integer from 1000 to 65535.
  static std::optional<int> ReadPortFromCmd(const std::vector<std::string>& args);

  // ---- timers and end ----
  void MatchLogsAndAutoKill(int userAmount);
  void AutoStartBattleFunctions();
  void ClearTimeoutMatchNotStartedTerminateCheck();
  void MatchStart();
  platform::task::Task<void> MatchEnd();
  platform::task::Task<void> ProcessTerminateMainThread();
  // Ends the session and the process; later calls do nothing.
  void TerminateGameSession();

  // ---- state ----
  std::string GameSessionId;
  std::vector<std::string> matchedTestPlayerIds;
  std::vector<std::string> matchedPlayerIds;
  std::vector<battle::flow::ServerPlayer> matchedPlayerData;
  int currentUserIndex = 0;
  bool isDirectMatchCreation = false;
  std::string serverIp;
  uint16_t serverPort = 0;
  std::string gameModeNameString;
  int playerArena = 0;
  int arena = 0;
  bool isEventMatch = false;
  std::map<std::string, int> playerRandomArenas;
  bool isMatchesCachedOnServer = false;
  bool sceneActivationReady = false;
  int matchArena = 0;  // the arena the match plays in
  bool terminated() const { return terminating_; }
  // The accepted (player id, player session id) pairs, in matched order.
  std::vector<std::pair<std::string, std::string>> acceptedPlayerSessions;
  // The matched players with the sessions they were accepted with.
  network::match::MatchData MatchDataForNetworking() const;

  platform::tween::Tween firstLoadTimeoutCheck;
  platform::tween::Sequence matchLogsAndAutoKillSequence;
  platform::tween::Tween autoStartBattleTimeoutCheck;
  platform::tween::Tween autoStartBattleNotActiveMatchNotStartedTimeoutCheck;

  std::function<MatchSession*()> matchSession;
  std::function<void()> SessionWillBeTerminated;
  // The session data is ready (the match scene may be activated).
  std::function<void()> onSceneActivationReady;
  // Ends the process once the session has ended with the hosting service.
  std::function<void()> exitProcess;

 private:
  void ParseAndProcessMatchmakingData(const nlohmann::json& teams, bool isEventMatch);
  void GetMatchedPlayersOnFriendly(const nlohmann::json& teams);
  void SetShuffledArenaOnFriendly(const nlohmann::json& matchCreatorPlayer);
  void CheckUpdatePlayersAndSendEventLog(const nlohmann::json& players);
  void HandleDirectMatchGameData(const std::vector<std::pair<std::string, std::string>>& properties);
  void StartTimer(platform::tween::Tween& field, float seconds, const platform::tween::TweenId& id,
                  std::function<void()> expiry);
  void StopTimer(platform::tween::TweenRef& field);
  platform::task::Task<void> EndSession();
  std::string DeckText(const battle::flow::ServerPlayerDeck& deck) const;
  int64_t Now() const;

  platform::engine::Runtime& runtime_;
  core::ClientManager& root_;
  HostingLayer& hosting_;
  SessionBackend& backend_;
  SessionContent content_;
  int eventCriticalRate_ = 5;
  int eventCriticalDamage_ = 200;
  bool terminating_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace host
