// SocialClient: the phone's one websocket connection to the social service for
// as long as the app runs. It reports the page the player is on, sends and
// answers friend requests and friendly-match invitations, and hands what the
// service pushes (friend list, requests, invitations, answers, error texts) to
// the friend list and the social popups through SocialClientHost.
//
// A ping every 15 s expects a pong within 7 s (unscaled); a missed pong, a
// closed socket or a failed token fetch leads to a fresh opening with a new
// access token. Ten openings in a row without any received message destroy
// the client; ten failed token fetches in a row stop the retries.
//
// Threads: the socket's events run on its own thread and only enqueue: the
// open and close events through the main-thread call, received texts into a
// locked queue that the client drains one message per frame. Everything else
// runs on the main thread. Every socket's events are detached before the
// socket is dropped, and nothing queued reaches a destroyed client.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/enums.h"
#include "core/services/player_actions.h"
#include "core/singleton.h"
#include "network/social/social_messages.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"
#include "platform/ws/text_socket.h"

namespace network::social {

// What the social client needs from the rest of the phone client, and where
// it delivers what the service pushes. Everything runs on the main thread.
class SocialClientHost {
 public:
  virtual ~SocialClientHost() = default;
  // The social access token (ConnectionManager.GetSocialApiAccessToken); nothing on failure.
  virtual platform::task::Task<std::optional<std::string>> GetSocialApiAccessToken() = 0;
  // The player's id, name, avatar index and trophy count (User).
  virtual UserBasicData CurrentUser() const = 0;
  // The menu shell exists (popups and menu texts are shown only then).
  virtual bool MenuShellExists() const { return false; }
  virtual void ShowSocialSystemFadingText(const std::string& text) {}
  // The friend list (SocialSystemManager) and the social popups (SocialPopupsPanel).
  virtual void UpdateFriendData(const SocialMessage& message) {}
  virtual void FillFriendRequestPanelData(const SocialMessage& message) {}
  virtual void FillMatchRequestPanelData(const SocialMessage& message) {}
  virtual void CloseRequest() {}
  virtual int32_t FriendCount() const { return 0; }
  // Matchmaking and the loading screen.
  virtual void SetCoOpGamePlay(bool coop) {}
  virtual void SetMatchmakingCancelButtonActive(bool active) {}
  // Shows the loading screen's matchmaking panel with the waiting-for-opponent
  // text; `cancel` (when set) becomes a click action of its cancel button.
  virtual void ShowWaitingForOpponent(std::function<void()> cancel) {}
  virtual void CloseMatchMakingSearchPanel() {}
  virtual void ToggleFriendlyMatchCanceledPanel(bool show) {}
  virtual void FriendlyMatchmakingConnect(int32_t roomCode) {}
  // The finished match's opponent for the bot friend request.
  virtual UserBasicData BotOpponent() const { return {}; }
  // League state and arena bounds for the bot's trophy draw.
  virtual bool IsLeagueUser() const { return false; }
  virtual int32_t HighestTrophy() const { return 0; }
  virtual int32_t ArenaMinTrophy() const { return 0; }
  virtual int32_t ArenaMaxTrophy() const { return 0; }
};

struct SocialClientOptions {
  SocialEndpoints endpoints;
  core::KZEnvironment environment = core::KZEnvironment::DEVELOPMENT;
  // Hands an action to the main thread (MainThread.Call); the Runtime's
  // dispatcher when empty.
  std::function<void(std::function<void()>)> mainThreadCall;
  // Makes the socket; platform::ws::MakeTextSocket when empty.
  std::function<std::unique_ptr<platform::ws::TextSocket>(platform::ws::TextSocketEvents,
                                                         platform::ws::TextSocketOptions)>
      makeSocket;
};

class SocialClient : public core::GenericSingletonClass<SocialClient>, public core::SocialSyncClient {
 public:
  static constexpr int32_t pingTimer = 15;       // seconds between pings
  static constexpr int32_t pongCheckTimer = 7;   // seconds allowed for the pong
  static constexpr int32_t kMaxTokenTries = 10;
  static constexpr int32_t kMaxSilentOpenings = 10;
  static constexpr std::chrono::milliseconds webSocketWaitTime{10000};

  // Before the first frame. `host` must outlive the client.
  void Configure(SocialClientHost* host, SocialClientOptions options);

  void InitializeSocket(ClientPages page);
  void SetPage(ClientPages clientPage);
  bool CheckIfSocialSocketIsAlive() const { return isSocialSocketAlive; }
  void SetOffline();
  void AddFriend(const std::string& UserID);
  void AddBotFriend();
  void RespondFriendRequest(const std::string& UserID, bool isAccepted);
  void CancelFriendRequest(const std::string& UserID);
  void RemoveFriendRequest(const std::string& UserID);
  void CreateMatch(const std::string& gameMode, const std::string& opponentUserID,
                   FriendlyMatchPlayerData playerData);
  void RespondMatchRequest(const std::string& UserID, bool isAccepted, const std::string& gameMode);
  void CancelMatchRequest();
  void SocialApiSyncData() override;
  void SocialClientOnApplicationPause(bool pauseStatus);
  void SocialClientDisableOnBackgroundRelog() { socialClientWillBeDestroyed = true; }
  void ClearAndDestroy();
  void CloseWebSocket();
  void ReconnectToWebSocket();

  // Read by the invitation popup and written by it.
  int32_t roomCodeForFriendlyMatch = 0;
  std::string gameCodeForFriendlyMatch;

  // State, for the screens and tests.
  ClientPages currentPage = ClientPages::MAIN_MENU;
  bool isSocialSocketAlive = false;
  bool socialClientWillBeDestroyed = false;
  bool isPongReceived = false;
  bool isForceClosed = false;
  int32_t initializeSocketRetryCount = 0;
  int32_t initializeSocketBlockCount = 0;
  bool HasSocket() const { return _webSocket != nullptr; }
  SocialClientHost* host() const { return host_; }
  size_t QueuedMessages() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // One socket's link to the client; detaching it silences the socket.
  struct Link;
  struct Inbox {
    mutable std::mutex lock;
    std::deque<std::string> texts;
  };

  platform::task::Task<void> OpenSocket(ClientPages page);
  void HandleTokenGetFailed(ClientPages page);
  void SocialConnectMainThread(bool fromPause);
  void SocialDisconnectedMainThread();
  void ProcessSocketResponse(const std::string& text);
  void MatchRequestResponse(const SocialMessage& m);
  void InitializePingSendTween();
  void StopPingLoop();
  void StopPongCheck();
  void SendPing();
  void KillSocketAndReconnectIfNoPongReceived();
  void SendSocketMessage(const std::string& text);
  void DropSocket();
  bool PopupPage() const;
  void LogEvent(const std::string& name, std::initializer_list<std::pair<std::string, std::string>> props);
  void PostToMainThread(std::function<void()> action);

  SocialClientHost* host_ = nullptr;
  SocialClientOptions options_;
  std::string endpoint;
  std::unique_ptr<platform::ws::TextSocket> _webSocket;
  std::shared_ptr<Link> link_;
  bool socketOpen_ = false;     // the current socket's open event arrived
  bool socketClosed_ = false;   // the current socket's close event arrived
  std::string pingJson;
  SyncSerializable _syncSerializable;
  platform::tween::Tween pongCheckTween;
  platform::tween::Sequence pingSendTween;
  std::shared_ptr<Inbox> messageQueue = std::make_shared<Inbox>();
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool duplicate_ = false;
  bool openingInFlight_ = false;  // an opening waits for its token
};

}  // namespace network::social
