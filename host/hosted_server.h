// The hosted match server: the root object in the server role, the
// backend client, the hosting layer over the sidecar and the game session,
// wired to the match server program (network/match/match_server.h), which
// plays the match once the session's players are known.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "backend/http/backend_settings.h"
#include "backend/lobby/resource_manager.h"
#include "backend/http/server_builders.h"
#include "core/client_manager.h"
#include "host/gamelift_server.h"
#include "host/hosting_layer.h"
#include "host/server_client.h"
#include "host/server_http_manager.h"
#include "network/match/match_server.h"
#include "platform/engine/dispatcher.h"

namespace host {

struct HostedServerOptions {
  backend::http::BackendSettings settings;  // isServer is forced on
  int domainIndex = 0;
  int listenPort = 0;
  int sidecarPort = SidecarHostingLayer::kDefaultPort;
  std::optional<std::string> sessionDocument;  // the process holds its session (/allocate)
  std::string cacheFolder = ".";               // serverlobbydata.txt and serverlobbyversion.txt
  SessionContent content;
  // The data folder's content: its enemy files, and everything the
  // configuration copy fails to give. Once a copy is played in its place,
  // what the copy gives (units, heroes, enemy sections, rewards, bot decks)
  // is released from it: the match never reads it again, and it would be a
  // third copy of the tables beside the configuration's and the match's.
  battle::bot::BotMatchContent* dataContent = nullptr;
};

class HostedServer final : public network::match::MatchServerHost {
 public:
  explicit HostedServer(HostedServerOptions options);
  ~HostedServer() override;

  // Any thread (the signal watcher): the fleet manager ends the process.
  void RequestTermination();
  // The program's exit code once Ended(): 0 for a clean end, 3 when the
  // sidecar never answered at start, 4 when the server could not be set up.
  int exitCode() const { return exitCode_; }

  // ---- MatchServerHost ----
  void OnListening(platform::engine::Runtime& runtime, network::match::GameNetworkManager& manager) override;
  std::optional<network::match::MatchData> TakeMatchData() override;
  int ArenaIndex() const override { return gamelift_ ? gamelift_->matchArena : 0; }
  std::string BotName() const override;
  void ApplyMatchKind(battle::flow::MatchOptions& options) const override;
  void OnGameManager(battle::flow::BaseGameManager& manager) override;
  void OnBattleStarted() override {
    if (gamelift_) gamelift_->MatchStart();
  }
  bool Ended() const override { return ended_; }
  // The configuration's bot decks once the server has them.
  const core::lobby::BotSections* BotDecks() const override;
  // The content of the configuration copy in use; null when none applied
  // (the match then plays the data folder's).
  const battle::bot::BotMatchContent* Content() override;
  battle::bot::LeaderBotBackend* LeaderBots() override { return serverClient_.get(); }
  void OnStopping() override;

 private:
  class Report;
  class Session;
  void End(int code);
  void UseConfiguration(const nlohmann::ordered_json& document);

  HostedServerOptions options_;
  platform::engine::Dispatcher dispatcher_;
  std::atomic<bool> dispatcherReady_{false};
  std::atomic<bool> terminationPending_{false};
  bool hostingStarted_ = false;
  std::unique_ptr<ServerHTTPManager> http_;
  std::shared_ptr<ServerClient> serverClient_;
  // The content hub over the server client's tables; goes before them.
  std::unique_ptr<backend::lobby::ResourceManager> resources_;
  std::unique_ptr<SidecarHostingLayer> hosting_;
  std::unique_ptr<GameliftServer> gamelift_;
  std::unique_ptr<Report> report_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<battle::bot::BotMatchContent> configured_;
  bool contentTaken_ = false;
  network::match::GameNetworkManager* manager_ = nullptr;
  bool matchDataTaken_ = false;
  bool ended_ = false;
  int exitCode_ = 0;
};

}  // namespace host
