#include "host/hosted_server.h"

#include <algorithm>

#include "battle/flow/base_game_manager.h"
#include "battle/flow/match_quest_counters.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "network/match/game_network_manager.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"

namespace host {

using core::EventLogLevel;
using core::EventLogType;
using core::KZEventLogger;

namespace {

// Frees what `value` holds, its storage too. `value = {}` would not do for
// a vector: it assigns an empty list and keeps the vector's capacity (the
// unit records' 108 kB stayed so).
template <class T>
void Release(T& value) {
  value = T();
}

}  // namespace

// What the report bodies read of the running match: the session's players
// and address until the match manager exists, then its decks.
class HostedServer::Report final : public backend::http::MatchReportSource {
 public:
  Report(const GameliftServer& g, uint16_t port) : g_(g), port_(port) {}
  const battle::flow::BaseGameManager* manager = nullptr;

  std::vector<std::string> PlayerUserIds() const override {
    if (manager) {
      std::vector<std::string> ids;
      for (const auto& p : manager->serverPlayers) ids.push_back(p.UserId);
      if (!ids.empty()) return ids;
    }
    return g_.matchedPlayerIds;
  }
  std::string PlayerHeroId(int i) const override { return Player(i) ? Player(i)->Deck.HeroId : std::string(); }
  std::vector<std::string> PlayerDeck(int i) const override {
    return Player(i) ? Player(i)->Deck.UnitIds : std::vector<std::string>{};
  }
  // Both from the quest snapshot the match end stored for that player.
  backend::http::MissionProgress Kills(int i) const override {
    backend::http::MissionProgress kills;
    if (const auto* v = Snapshot(i)) {
      kills.mobs_killed = v->mobKillCount;
      kills.small_mobs_killed = v->smallMobKillCount;
      kills.mini_bosses_killed = v->miniBossKillCount;
      kills.bosses_killed = v->anyBossKillCount;
    }
    return kills;
  }
  nlohmann::ordered_json QuestValues(int i) const override {
    const auto* v = Snapshot(i);
    return v ? v->ToJson() : nlohmann::ordered_json();
  }
  std::optional<std::string> LeaderBotOpponentId() const override {
    // The leader bot this match's bot set-up fetched, if any.
    const auto* leader = battle::bot::LeaderBotManager::Instance();
    if (!leader || !leader->opponent()) return std::nullopt;
    return leader->opponent()->Id;
  }
  std::string ServerIp() const override { return g_.serverIp; }
  int32_t ServerPort() const override { return port_; }
  int32_t ArenaFor(const std::string& userId) const override {
    auto it = g_.playerRandomArenas.find(userId);
    return it != g_.playerRandomArenas.end() ? it->second : g_.arena;
  }

 private:
  const battle::flow::ServerEndgameQuestValues* Snapshot(int i) const {
    const auto* counters = manager ? dynamic_cast<const battle::flow::MatchQuestCounters*>(manager->questCounters()) : nullptr;
    return counters ? counters->EndGameQuestValues(i) : nullptr;
  }
  const battle::flow::ServerPlayer* Player(int i) const {
    if (i < 0) return nullptr;
    const auto& list = g_.matchedPlayerData;
    return static_cast<size_t>(i) < list.size() ? &list[static_cast<size_t>(i)] : nullptr;
  }
  const GameliftServer& g_;
  uint16_t port_;
};

// The match networking as the session's timers see it.
class HostedServer::Session final : public MatchSession {
 public:
  explicit Session(network::match::GameNetworkManager& m) : m_(m) {}
  bool IsMatchStarted() const override { return m_.isMatchStarted; }
  void AutoStartBattle() override { m_.AutoStartBattle(); }

 private:
  network::match::GameNetworkManager& m_;
};

HostedServer::HostedServer(HostedServerOptions options) : options_(std::move(options)) {
  options_.settings.isServer = true;
}

HostedServer::~HostedServer() = default;

void HostedServer::End(int code) {
  if (ended_) return;
  ended_ = true;
  exitCode_ = code;
}

void HostedServer::RequestTermination() {
  if (!dispatcherReady_) {
    terminationPending_ = true;
    return;
  }
  dispatcher_.Post([this] {
    if (gamelift_) platform::task::Forget(gamelift_->ProcessTerminateMainThread());
    else End(0);
  });
}

void HostedServer::OnListening(platform::engine::Runtime& runtime, network::match::GameNetworkManager& manager) {
  manager_ = &manager;
  dispatcher_ = runtime.dispatcher();
  core::ClientManager& root = core::ClientManager::Boot(runtime, core::AppRole::Server);
  root.serverEnvironment = options_.settings.environment;
  root.applicationVersion = options_.settings.appVersion;
  root.domainCount = static_cast<int>(options_.settings.Current().endpoints.size());
  auto& http = backend::http::HTTPManager::Create(runtime, options_.settings);
  http_ = std::make_unique<ServerHTTPManager>(runtime, http);
  auto env = http_->SetEnvironment(root.DomainIndex());
  if (!env.ok()) {
    KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, "ServerHTTPManager",
                            env.error().message + ", TERMINATING!");
    End(4);
    return;
  }
  root.onDomainChanged = [this, &root] { (void)http_->SetEnvironment(root.DomainIndex()); };
  serverClient_ = std::make_shared<ServerClient>(*http_, options_.cacheFolder);
  resources_ = std::make_unique<backend::lobby::ResourceManager>(runtime, serverClient_->tables());
  core::Service<core::ServerBackendClient>::Provide(runtime, std::shared_ptr<core::ServerBackendClient>(
                                                                 serverClient_, serverClient_.get()));
  hosting_ = std::make_unique<SidecarHostingLayer>(runtime, options_.sidecarPort);
  options_.content.findEvent = [this](const std::string& id) -> std::optional<GameModeEventServerData> {
    const auto& events = serverClient_->tables().GameModeEventServerDatas;
    auto it = events.find(id);
    if (it == events.end()) return std::nullopt;
    return it->second;
  };
  gamelift_ = std::make_unique<GameliftServer>(runtime, root, *hosting_, *serverClient_, options_.content);
  gamelift_->serverPort = static_cast<uint16_t>(options_.listenPort);
  serverClient_->unitIds = options_.content.unitIds;
  serverClient_->heroIds = options_.content.heroIds;
  serverClient_->onConfigurationApplied = [this](const nlohmann::ordered_json& document) {
    UseConfiguration(document);
  };
  gamelift_->botDeck = [this]() -> std::optional<GameliftServer::BotDeckView> {
    const battle::flow::BaseGameManager* m = report_ ? report_->manager : nullptr;
    if (!m) return std::nullopt;
    GameliftServer::BotDeckView view;
    view.botDeckName = m->syncBotDeckName.Get();
    view.deck.HeroIndex = m->opponentBattleHero.index;
    view.deck.HeroLevel = m->opponentBattleHero.rankLevel;
    for (const auto& u : m->opponentBattleDeck) {
      view.deck.UnitIndexes.push_back(u.index);
      view.deck.UnitLevels.push_back(u.rankLevel);
    }
    return view;
  };
  report_ = std::make_unique<Report>(*gamelift_, gamelift_->serverPort);
  http.matchReport = report_.get();
  session_ = std::make_unique<Session>(manager);
  gamelift_->matchSession = [this]() -> MatchSession* { return session_.get(); };
  gamelift_->exitProcess = [this] { End(0); };
  serverClient_->gameSessionId = [this] { return gamelift_ ? gamelift_->GameSessionId : std::string(); };
  serverClient_->isCoop = [&root] { return root.isCoOpGamePlay; };
  serverClient_->isBot = [&root] { return root.isBotGamePlay; };
  serverClient_->matchEnd = [this] {
    if (gamelift_) platform::task::Forget(gamelift_->MatchEnd());
  };
  // A join counts only with a session the host accepted for that very player.
  manager.acceptPlayerSession = [this](const std::string& playerSessionId) {
    if (!gamelift_) return false;
    const auto& accepted = gamelift_->acceptedPlayerSessions;
    return std::any_of(accepted.begin(), accepted.end(),
                       [&](const auto& pair) { return pair.second == playerSessionId; });
  };
  manager.terminateGameSession = [this] {
    if (gamelift_) gamelift_->TerminateGameSession();
  };
  hosting_->onStartGameSession = [this](GameSession s) {
    platform::task::Forget(gamelift_->StartGameSessionMainThread(std::move(s)));
  };
  hosting_->onProcessTerminate = [this] { platform::task::Forget(gamelift_->ProcessTerminateMainThread()); };
  hosting_->onFailure = [this](const std::string& why) {
    KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, "HostingLayer",
                            "Unreadable reply from the sidecar (" + why + "), TERMINATING!");
    gamelift_->TerminateGameSession();
  };
  hosting_->onSilentAtStart = [this] {
    KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, "HostingLayer",
                            "The sidecar did not answer at start, TERMINATING!");
    End(3);
  };
  if (options_.sessionDocument) {
    // Started holding its session: at once, the session start awaiting the
    // same configuration download as the preparation.
    hosting_->Start(options_.listenPort, options_.sessionDocument);
  } else {
    // A warm process reports ready once prepared (configuration applied,
    // bot name and decks taken), so a session placed on it has nothing of
    // the preparation left to wait for; one whose preparation gave up
    // reports ready all the same, its session start fetching again.
    auto ready = [this] {
      if (hosting_ && !hostingStarted_) {
        hostingStarted_ = true;
        hosting_->Start(options_.listenPort);
      }
    };
    serverClient_->onReady = ready;
    serverClient_->onGaveUp = ready;
  }
  InitializeServer(root, *serverClient_);
  dispatcherReady_ = true;
  if (terminationPending_) RequestTermination();
}

std::optional<network::match::MatchData> HostedServer::TakeMatchData() {
  if (matchDataTaken_ || !gamelift_ || !gamelift_->sceneActivationReady || gamelift_->terminated()) return std::nullopt;
  auto data = gamelift_->MatchDataForNetworking();
  // A bot match placed before the bot name came waits for it (about a
  // second on a cold process), so its bot never shows the stand-in name.
  if (data.IsBotMatch() && serverClient_ && serverClient_->botNamePending()) return std::nullopt;
  matchDataTaken_ = true;
  return data;
}

// The match plays the configuration it was given: units, heroes, spawner,
// bosses, modifiers and bot decks from the copy, the enemy files from the
// data folder. A copy that cannot make a match keeps the last good content.
void HostedServer::UseConfiguration(const nlohmann::ordered_json& document) {
  if (contentTaken_ || !options_.dataContent) return;
  auto content = std::make_unique<battle::bot::BotMatchContent>();
  content->match.enemyTemplates = options_.dataContent->match.enemyTemplates;
  content->match.poolProfiles = options_.dataContent->match.poolProfiles;
  auto used = content->UseAppliedConfiguration(document, serverClient_->tables(), serverClient_->tables());
  if (!used.ok()) {
    KZEventLogger::EventLog(EventLogLevel::Warning, EventLogType::Error, "HostedServer",
                            "The configuration copy cannot be played (" + used.error().message + "); " +
                                (configured_ ? "the previous copy is kept" : "the data folder's content is played"));
    return;
  }
  const auto ids = battle::flow::MatchOptionsFor(content->match, 0);
  serverClient_->unitIds = ids.unitIds;
  serverClient_->heroIds = ids.heroIds;
  if (gamelift_) gamelift_->SetCardIds(ids.unitIds, ids.heroIds);
  configured_ = std::move(content);
  // From here the match plays a configuration copy (a later one that fails
  // keeps this one), so the data folder's tables are not played again.
  auto& data = options_.dataContent->match;
  Release(data.lobby);
  Release(data.enemies);
  Release(data.rewards);
  Release(data.avatars);
  Release(data.errors);
  Release(options_.dataContent->bots);
  // The match content took its own copy of the copy's unit and hero
  // records; on the server nothing else reads them from the section tables
  // (the cards and models the writers made from them stay), and the
  // writers fill them again, whole, before the next copy is applied.
  auto& tables = serverClient_->tables();
  Release(tables.UnitData);
  Release(tables.UnitSpecList);
  Release(tables.HeroData);
  Release(tables.HeroSpecList);
  platform::log::Info("match content from the configuration copy, version {}: {} units, {} heroes, {} bot decks",
                      configured_->match.lobby.version(), configured_->match.lobby.UnitData().size(),
                      configured_->match.lobby.HeroData().size(), configured_->bots.BotDecks.size());
}

const battle::bot::BotMatchContent* HostedServer::Content() {
  contentTaken_ = true;
  return configured_.get();
}

const core::lobby::BotSections* HostedServer::BotDecks() const {
  if (!serverClient_ || serverClient_->botDecks().BotDecks.empty()) return nullptr;
  return &serverClient_->botDecks();
}

std::string HostedServer::BotName() const {
  return serverClient_ && !serverClient_->botName.empty() ? serverClient_->botName : std::string("Bot");
}

void HostedServer::ApplyMatchKind(battle::flow::MatchOptions& options) const {
  if (gamelift_) gamelift_->ApplyMatchKind(options);
}

void HostedServer::OnGameManager(battle::flow::BaseGameManager& manager) {
  manager.SetBackend(serverClient_.get());
  if (report_) report_->manager = &manager;
}

void HostedServer::OnStopping() {
  dispatcherReady_ = false;
  if (report_) report_->manager = nullptr;
  if (auto* http = backend::http::HTTPManager::Instance()) http->matchReport = nullptr;
  if (manager_) {
    manager_->acceptPlayerSession = nullptr;
    manager_->terminateGameSession = nullptr;
  }
  // Logs a session start still held go before the process does.
  if (serverClient_) serverClient_->HoldEventLogs(false);
  gamelift_.reset();
  hosting_.reset();
  session_.reset();
  // The hub is registered on the Runtime, which goes after this.
  resources_.reset();
}

}  // namespace host
