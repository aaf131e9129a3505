// SocialStandIn: the social service on this machine, for the tests and the
// local services program. A text websocket on loopback at "/social" takes
// "user_id", "current_page" and "token" (checked with the token check, the
// local backend's by default); it keeps users, friendships and friend
// requests in its own SQLite database (bound parameters only), presence from
// the connections, pages and "offline", and pushes the whole friend list to
// both sides of every change. Invitations reserve a friendly room code
// through a hook (the matchmaking stand-in's registry in the services
// program) and carry answers and cancels between the two players.
//
// Test switches: stop answering pings, drop every connection, refuse every
// token. Handlers run on the server's thread; the accessors lock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/ws/text_server.h"

namespace network::social::local {

struct SocialStandInOptions {
  std::string databasePath;  // empty: in memory
  uint16_t port = 0;         // 0: a free port
  std::string path = "/social";
  // The account a token belongs to, empty when it is not valid.
  std::function<std::string(const std::string& token)> tokenAccount;
  // A friendly room code for an invitation (positive), and its release when
  // the invitation is refused or withdrawn. A counter from 100000 by default.
  std::function<int32_t(const std::string& gameMode, const std::string& creator)> reserveRoom;
  std::function<void(int32_t roomCode)> releaseRoom;
  int64_t requestLifetimeMs = 7LL * 24 * 3600 * 1000;
};

class SocialStandIn {
 public:
  explicit SocialStandIn(SocialStandInOptions options);
  ~SocialStandIn();
  SocialStandIn(const SocialStandIn&) = delete;
  SocialStandIn& operator=(const SocialStandIn&) = delete;

  platform::Result<uint16_t> Start();
  void Stop();
  // "ws://127.0.0.1:<port>/social".
  std::string Endpoint() const;

  // Fixture data: users and friendships (the seed of a test or the program).
  void AddUser(const std::string& id, const std::string& name, int32_t avatarIndex, int32_t trophy);
  void AddFriendship(const std::string& a, const std::string& b);
  // A JSON file {"users":[{"id","name","avatar_index","trophy"}],"friends":[["a","b"]]}.
  platform::Result<void> LoadFixture(const std::string& path);

  void SetAnswerPings(bool answer);
  // Sends nothing at all (no pongs, lists or answers) while set.
  void SetSilent(bool silent);
  void DropAll();
  void SetRefuseTokens(bool refuse);

  // What happened, for the tests.
  size_t OpenConnections(const std::string& userId) const;
  size_t Openings(const std::string& userId) const;  // accepted connections so far
  std::vector<std::string> Received(const std::string& userId) const;  // every text, in order
  size_t SentTo(const std::string& userId) const;  // texts sent to the user's connections
  int32_t Page(const std::string& userId) const;  // -1 when not connected
  bool Offline(const std::string& userId) const;
  std::vector<std::string> Friends(const std::string& userId) const;
  std::vector<std::string> LastTargets() const;   // request targets, token hidden

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace network::social::local
