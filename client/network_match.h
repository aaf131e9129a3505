// The match scene's match on a match server: the phone's copy of the match
// over the real transport, joined (or rejoined) with the host, port and
// player session matchmaking gave, shown on the battle screen. The network
// manager's session keeps the connection (the first-connection guard, the
// rejoin after a drop, the give-up); what it cannot mend goes to the flow
// controller through `relog`. Main thread only, on the client's Runtime.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "battle/screen/battle_ui_manager.h"
#include "battle/screen/local_match.h"
#include "core/enums.h"

namespace network::match {
class GameNetworkManager;
}
namespace platform::net {
class Network;
class Transport;
}  // namespace platform::net

namespace client {

struct NetworkMatchOptions {
  std::string host;
  uint16_t port = 7777;
  std::string userId, playerSessionId, matchId, deviceId = "device-1";
  core::ClientMatchConnectionMode connectionMode = core::ClientMatchConnectionMode::KCP;
  int arenaIndex = 0;
  // The match's kind as the search found it: a friendly match, a co-op
  // match, an event's id.
  bool isFriendly = false, isCoop = false;
  std::string gameModeId;
  // The transport to the match server; null: the default multiplexed one.
  std::function<std::unique_ptr<platform::net::Transport>()> makeTransport;
  // The session gave up or the server sent the phone away (isError: a
  // failure rather than the match's own end).
  std::function<void(bool isError)> relog;
};

class NetworkMatch final : public battle::screen::ShownMatch {
 public:
  NetworkMatch(platform::engine::Runtime& client, const battle::bot::BotMatchContent& content,
               NetworkMatchOptions options, battle::flow::MatchScreenPort* screen);
  ~NetworkMatch() override;
  NetworkMatch(const NetworkMatch&) = delete;
  NetworkMatch& operator=(const NetworkMatch&) = delete;

  // Connects to the match server again (a drop, a reconnect request).
  void Connect();
  // Once a client frame: tells the server the phone has the match's data.
  void Frame();
  // Leaves the match: the network stops and the match objects go in the
  // next client frame; destroy this after that frame.
  void Retire();

  network::match::GameNetworkManager& manager() { return *manager_; }
  bool joined() const;
  // The server named this phone's player (a join or rejoin was accepted).
  bool placed() const { return placed_; }
  // The server sent the phone away: before the placement (a join it did not
  // take), or after it (the match was cancelled).
  bool sentAway() const { return sentAway_; }
  // The connection to the match server is up.
  bool connected() const;

  // ---- ShownMatch ----
  battle::flow::BaseGameManager* clientManager() const override;
  battle::flow::MatchScene& clientScene() override { return *scene_; }
  const battle::flow::MatchOptions& matchOptions() const override { return matchOptions_; }
  const battle::bot::BotMatchContent& content() const override { return content_; }
  int LocalPlayerIndex() const override;
  int PingMilliseconds() const override;
  float Countdown() const override;
  void Deliver(const battle::flow::MatchCommand& command) override;

 private:
  platform::engine::Runtime& client_;
  const battle::bot::BotMatchContent& content_;
  NetworkMatchOptions options_;
  battle::flow::MatchOptions matchOptions_;
  std::unique_ptr<platform::net::Transport> transport_;
  std::unique_ptr<platform::net::Network> network_;
  std::unique_ptr<network::match::GameNetworkManager> manager_;
  std::unique_ptr<battle::flow::MatchScene> scene_;
  bool readySent_ = false, retired_ = false, placed_ = false, sentAway_ = false;
};

// The battle screen over a NetworkMatch: the screen object, the match, and
// the player's leaving once the result panel (and the survey) are done.
class NetworkBattleSession {
 public:
  NetworkBattleSession(platform::engine::Runtime& client, const battle::bot::BotMatchContent& content,
                       NetworkMatchOptions options, int32_t trophy);
  ~NetworkBattleSession();

  void Frame() { match_->Frame(); }
  void Leave();
  // The result is done with, or the server cancelled the match.
  bool quitRequested() const { return quit_ || (match_->placed() && match_->sentAway()); }
  NetworkMatch& match() { return *match_; }
  battle::screen::BattleUIManager* screen() const { return screen_; }

 private:
  platform::engine::Runtime& client_;
  platform::engine::GameObject* screenObject_ = nullptr;
  battle::screen::BattleUIManager* screen_ = nullptr;
  std::unique_ptr<NetworkMatch> match_;
  bool quit_ = false;
};

}  // namespace client
