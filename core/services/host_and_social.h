// What the foundation needs of the root object and the match server's host
// side: the running role and match flags, and the server's log send.
// Implemented by network/matchmaking (ClientManager, ServerClient).
#pragma once

#include <string>

#include "core/enums.h"
#include "core/services/backend_http.h"
#include "platform/task/task.h"

namespace core {

// The root object's flags for the running app and match (ClientManager).
class AppRoleServices {
 public:
  virtual ~AppRoleServices() = default;
  virtual bool IsServerClient() const = 0;
  virtual KZEnvironment ServerEnvironment() const = 0;
  virtual std::string MatchID() const = 0;
  virtual bool IsCoOpGamePlay() const = 0;
  virtual bool IsTutorialGameplay() const = 0;
  virtual bool IsBotGamePlay() const = 0;
  virtual bool IsFriendlyGamePlay() const = 0;
  virtual std::string GameModeId() const = 0;
};

// The match server's backend client (ServerClient); present only on the server.
class ServerBackendClient {
 public:
  virtual ~ServerBackendClient() = default;
  // Sends when its server HTTP manager is bound, with the hosting session id
  // as game id; otherwise nothing. `record.userID` may carry a user id.
  virtual void EventLogDontCall(const EventLogRecord& record) = 0;
  // The same send, completing when it has completed.
  virtual platform::task::Task<void> EventLogDontCallAsync(EventLogRecord record) = 0;
  // An analytics event of the match (connections, the match start); not awaited.
  virtual void BackendOrvaneLog(const std::string& eventName, const std::string& userId,
                                const std::string& accountId) {}
};

// The end screen's add-friend button (the social client on the phone).
class EndScreenFriendRequests {
 public:
  virtual ~EndScreenFriendRequests() = default;
  // The finished match's opponent: after a bot match the bot, by the name and
  // avatar the screen showed; otherwise the match's opponent id.
  virtual void AddOpponentAsFriend(bool botMatch, const std::string& botName, int32_t botAvatarIndex) = 0;
  // The match's opponent is a friend or a pending request (no button then).
  virtual bool CheckIfOpponentIsFriend() const = 0;
};

}  // namespace core
