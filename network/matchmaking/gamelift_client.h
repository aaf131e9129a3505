// GameliftClient: the phone's matchmaking client. One text websocket per
// search to the matchmaking service (messages: matchmaking_messages.h and
// matchmaking_response.h): the PvP, co-op or event start, or a friendly room
// created or joined by code; the keep-alive every 0.2 s; the acceptance of a
// proposed match; on completion the match server's host, port, the player's
// session and the match id, handed to the flow controller. While a search
// runs the match scene is pre-loaded; a search that ends under a pre-loaded
// scene starts again. Stuck searches and app pauses: gamelift_client_checks.cpp.
//
// Main thread only, except that the socket's events arrive on its thread:
// they only enqueue (the dispatcher, the message queue), and nothing they
// queued runs once the client is gone. Incoming texts are handled one per
// frame, in arrival order. The rest of the phone (flow controller, screens,
// the root object's match flags, the player's data) is reached through
// GameliftClientPort.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/services/backend_hooks.h"
#include "network/matchmaking/matchmaking_messages.h"
#include "network/matchmaking/matchmaking_response.h"
#include "network/matchmaking/region_latency.h"
#include "platform/engine/runtime.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"
#include "platform/ws/text_socket.h"

namespace network::matchmaking {

// Build indices of the scenes the checks look at.
inline constexpr int kMainMenuSceneIndex = 2;
inline constexpr int kPvpMatchSceneIndex = 3;
inline constexpr int kCoopMatchSceneIndex = 4;

class GameliftClientPort {
 public:
  virtual ~GameliftClientPort() = default;
  // ---- the player and the app ----
  virtual std::string UserId() const = 0;
  virtual std::string LastOpponentId() const = 0;  // empty: none known
  virtual std::string DefaultAwsZone() const = 0;  // empty: none known
  virtual std::string Version() const = 0;
  virtual core::KZEnvironment Environment() const = 0;
  virtual int32_t GetUserRandomArenaForMatchmaking() = 0;
  virtual int32_t GetUserCurrentArenaForMatchMaking() = 0;
  virtual int32_t EventWinCount(const std::string& eventId) = 0;
  virtual int32_t EventModifierType(const std::string& eventId) = 0;
  // ---- the root object's match flags ----
  virtual bool IsFriendlyGamePlay() const = 0;
  virtual void SetIsFriendlyGamePlay(bool on) = 0;
  virtual bool IsCoOpGamePlay() const = 0;
  virtual void SetIsCoOpGamePlay(bool on) = 0;
  virtual void SetIsBotGamePlay(bool on) = 0;
  virtual std::string GameModeId() const = 0;
  virtual void SetGameModeId(const std::string& id) = 0;
  virtual std::string MatchID() const = 0;
  virtual void SetMatchID(const std::string& id) = 0;
  virtual void SetOpponentId(const std::string& id) = 0;
  virtual void SetMatchArena(int32_t arena) = 0;
  virtual void SetEventModifierType(int32_t type) = 0;
  // ---- the flow controller ----
  virtual bool FlowControllerExists() const = 0;
  virtual float MatchmakingMatchLoadDelay() const = 0;  // seconds
  virtual void ConnectToGameSession(int32_t arenaIndex) = 0;
  virtual void CheckSceneLoadAndConnectToGameSession(bool reconnect) = 0;
  // True when the backend reports a running match (its rejoin has started).
  virtual platform::task::Task<bool> CheckOngoingMatchAndReconnect() = 0;
  virtual void OpenErrorPopUpWithPredefinedAction(core::ErrorTypes errorType, core::PredefinedActionTypes action,
                                                  bool loadFromStart, bool clearAll) = 0;
  virtual void DropReconnectionMatchData() = 0;
  virtual int ActiveSceneIndex() const = 0;
  // ---- the screens ----
  virtual bool MainMenuExists() const = 0;
  virtual void CloseMatchMakingSearchPanel() = 0;
  virtual void DisableMatchmakingCancelButton() = 0;
  virtual void SetMatchmakingSearchButtonActive(bool active) = 0;
  virtual void FriendlyBattleCode(int32_t code) = 0;
  virtual void SetFriendlyJoinMessage() = 0;
  virtual void EnableMatchMakingPanel(bool on) = 0;
  virtual bool CheckIfMatchmakingPanelIsActive() const = 0;
  // The search text becomes the "match found" text.
  virtual void ShowMatchFound() = 0;
  virtual void ClearCancelButtonClicked() = 0;
};

struct GameliftClientOptions {
  MatchmakingEndpoints endpoints;
  std::string operating_system = "android";
  std::chrono::milliseconds webSocketWaitTime{10000};
  // Null: real websockets.
  std::function<std::unique_ptr<platform::ws::TextSocket>(platform::ws::TextSocketEvents,
                                                          platform::ws::TextSocketOptions)>
      socketFactory;
  // Null: TCP-connect pings of the regions' public endpoints.
  std::shared_ptr<IServerRegionHandler> latencyService;
};

class GameliftClient {
 public:
  static constexpr float connectCooldown = 0.3f;
  static constexpr float sendOnlineTimer = 0.2f;
  static constexpr float checkTimer = 2.0f;
  static constexpr double kDoubleNoticeSeconds = 0.1;
  static constexpr int64_t BACKGROUND_MATCHMAKING_RECONNECT_TIMER = 15;
  static constexpr const char* APP_PAUSE_TIME_MATCHMAKING = "appPauseTimeMatchmaking";

  // The Runtime's one instance; a second one marks itself `duplicate()` and does nothing.
  GameliftClient(platform::engine::Runtime& runtime, GameliftClientPort& port, GameliftClientOptions options);
  ~GameliftClient();
  GameliftClient(const GameliftClient&) = delete;
  GameliftClient& operator=(const GameliftClient&) = delete;
  static GameliftClient* Instance(platform::engine::Runtime& runtime);
  bool duplicate() const { return duplicate_; }

  // ---- searches ----
  void MatchMakingConnect();
  // 0 creates a room.
  void FriendlyMatchmakingConnect(int32_t roomCode);
  void MatchmakingCancel();
  // Also once the cooldown after a search is over: the scene change into a
  // match kills every tween, the cooldown's with them.
  bool NewMatchmakingAvailable() const;
  void GameliftClientOnApplicationPause(bool paused);
  void GameliftClientDisableOnBackgroundRelog() { gameliftClientWillBeCleared = true; }
  void ForceClear();
  void Clear();
  bool CheckOngoingMatchOnStart(const std::optional<OngoingMatch>& data) { return SetMatchData(data, true); }
  bool CheckOngoingMatchOnMatchmaking(const std::optional<OngoingMatch>& data) { return SetMatchData(data, false); }

  // ---- region latency ----
  void SetDefaultRegion();
  platform::task::Task<std::vector<LatencyItem>> GetAwsRegionalLatencies();
  const std::vector<LatencyItem>& defaultLatencyArray() const { return defaultLatencyArray_; }

  // ---- match data (read by the match networking) ----
  std::string playerSessionId;
  std::string host;
  uint16_t port = 7777;
  int32_t roomCode = 0;
  std::string endpoint;
  bool ReconnectionFromStart = false;

  // ---- state, for the screens and tests ----
  bool websocketConnected = false;
  bool loadingMatch = false;
  bool matchLoadedWaitingMatchmaking = false;
  bool matchIsAccepted = false;
  bool cancelClickedBeforeConnection = false;
  bool cancelClickedBeforeAccept = false;
  bool forceCloseSocket = false;
  bool gameliftClientWillBeCleared = false;
  bool hasSocket() const { return static_cast<bool>(socket_); }
  bool keepAliveRunning() const { return keepAlive_.IsActive(); }
  bool preloadPending() const { return delayedLoadTween_.IsActive(); }
  // The texts built at the first socket start.
  const std::string& cancelJson() const { return cancelJson_; }
  const std::string& acceptJson() const { return acceptJson_; }
  const std::string& onlineJson() const { return onlineJson_; }

 private:
  enum class OpenMode { Search, CreateRoom, JoinRoom };
  struct Incoming;

  void InitializeSocket(bool isFriendly, int32_t code);
  platform::task::Task<void> CheckRunningSearch(std::shared_ptr<bool> alive);
  void CreateSocket(OpenMode mode);
  // Socket events, on the main thread.
  void OnOpened(uint64_t socketId);
  void OnClosed(uint64_t socketId, int code);
  void OnSendCompleted(uint64_t socketId, bool sent);
  bool CheckIfMatchmakingCancelled();
  void MatchmakingConnectMainThread();
  void SendOnlineForCreateRoom();
  platform::task::Task<void> MatchmakingConnectedFriendlyJoinMainThread(std::shared_ptr<bool> alive);
  platform::task::Task<void> MatchMakingStart(std::shared_ptr<bool> alive, int32_t arenaIndex);
  platform::task::Task<void> EventMatchmakingStart(std::shared_ptr<bool> alive);
  void ConnectToGameSessionDelayed(int32_t arenaIndex);
  void SendSocketMessage(const std::string& text);
  void SendOnline();
  void StartKeepAlive();
  void StopKeepAlive();
  void AcceptMatch();
  void ProcessNextMessage();
  void ProcessSocketResponse(const std::string& text);

  // The service's messages.
  void MatchCreatedResponse(bool acceptanceRequired);
  void AcceptanceCompletedResponse(bool accepted);
  void MatchmakingCompletedResponse(bool success, const std::optional<MatchmakingCompletedData>& data);
  void MatchmakingFailedResponse();
  void MatchmakingTimedOutResponse();
  void ProcessRoomCreatedResponse(bool success, std::optional<int32_t> code);
  void InvalidRoomCodeResponse();
  void MatchmakingVersionCheckFailResponse(bool forceUpdate, bool maintenance, bool fail);
  void AlreadyHasMatchResponse(const std::optional<OngoingMatch>& data);
  bool ParseAndProcessSuccessfulMatchmakingResponse(const std::optional<MatchmakingCompletedData>& data);
  platform::task::Task<void> MatchmakingCompletedEdgeCaseCheck(std::shared_ptr<bool> alive);
  bool SetMatchData(const std::optional<OngoingMatch>& data, bool onStart);
  void CheckMatchmakingCancelOrRelog();

  // Closing.
  void CloseWebSocket(bool forceClose);
  // Clear and ForceClear differ only in how they close the socket.
  void ClearSearch(bool forceClose);
  void ForceCloseSocket();
  void SocketUnsubscribe();
  void DropSocket();
  void SetNewMatchmakingAvailable();
  void SetNewMatchmakingAvailableAfterCooldown();
  platform::task::Task<void> MainThreadCloseMatchmakingSearchPanel(std::shared_ptr<bool> alive);

  // Stuck-search checks (gamelift_client_checks.cpp).
  void CloseSocketForEdgeCases(bool sent);
  void CheckIfUserBuggedOnMatchmakingDisconnect();
  bool CheckIfUserBuggedOnMatchSceneLoadedButNotMatchmaking() const;
  void CloseMatchmakingSearchPanelOnBugged();
  void CheckIfUserIsBuggedOnMatchSceneThenRelog();
  platform::task::Task<void> CheckIfUserBuggedAfterMatched(std::shared_ptr<bool> alive);
  void StopCheckTimers();
  void OpenRelogPopup();

  void Log(core::EventLogLevel level, std::string_view module, std::string_view message = {},
           std::string_view second = {});
  void StopDelayedLoad() { delayedLoadTween_.Kill(); }

  platform::engine::Runtime& runtime_;
  GameliftClientPort& port_;
  GameliftClientOptions options_;
  bool duplicate_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  int frameHook_ = 0;

  std::unique_ptr<platform::ws::TextSocket> socket_;
  uint64_t socketId_ = 0;          // the current socket's number
  uint64_t subscribedSocket_ = 0;  // its events are handled while this matches
  OpenMode openMode_ = OpenMode::Search;
  // Texts from the socket's thread, handled one per frame.
  struct Queue {
    std::mutex mutex;
    std::deque<std::pair<uint64_t, std::string>> texts;
  };
  std::shared_ptr<Queue> messageQueue_ = std::make_shared<Queue>();

  std::string onlineJson_, cancelJson_, acceptJson_;
  bool newMatchmakingAvailable = true;
  std::shared_ptr<IServerRegionHandler> latencyService_;
  std::optional<platform::task::Task<std::vector<LatencyItem>>> latencyTaskLazy_;
  std::vector<LatencyItem> latencyArray_;
  std::vector<LatencyItem> defaultLatencyArray_;

  platform::tween::Tween keepAlive_, delayedLoadTween_, availableTween_;
  double availableAt_ = -1;  // unscaled time the cooldown ends; -1: none running
  platform::tween::Tween checkIfUserBuggedAfterMatchedTween_, checkIfUserBuggedOnMatchmakingDisconnect_;
  double lastPauseTime_ = -1000, lastResumeTime_ = -1000;
};

}  // namespace network::matchmaking
