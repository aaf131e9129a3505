#include "network/match/match_server.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "battle/bot/bot_deck_choice.h"
#include "battle/bot/bot_manager.h"
#include "battle/bot/bot_match.h"
#include "battle/bot/bot_match_hooks.h"
#include "battle/bot/coop_bot_partner.h"
#include "battle/bot/manager_bot_port.h"
#include "battle/enemies/active_targets.h"
#include "battle/flow/coop_game_managers.h"
#include "battle/flow/game_manager.h"
#include "battle/flow/player_battle_manager.h"
#include "battle/units/unit_manager.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/host_and_social.h"
#include "network/match/checkpoint_log.h"
#include "network/match/game_network_manager.h"
#include "network/match/keep_alive.h"
#include "network/match/match_client.h"
#include "network/match/network_time_manager.h"
#include "network/match/reconnection_state.h"
#include "network/match/player_manager.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/net/io_loop.h"
#include "platform/net/network.h"
#include "platform/net/network_identity.h"
#include "platform/tween/runner.h"

namespace network::match {

using platform::engine::GameObject;
using platform::engine::Runtime;

namespace {

constexpr const char* kServerError = "match_server";

class ServerRole : public core::AppRoleServices {
 public:
  explicit ServerRole(bool bot) : bot_(bot) {}
  bool IsServerClient() const override { return true; }
  core::KZEnvironment ServerEnvironment() const override { return core::KZEnvironment::PRODUCTION; }
  std::string MatchID() const override { return {}; }
  bool IsCoOpGamePlay() const override { return false; }
  bool IsTutorialGameplay() const override { return false; }
  bool IsBotGamePlay() const override { return bot_; }
  bool IsFriendlyGamePlay() const override { return false; }
  std::string GameModeId() const override { return {}; }

 private:
  bool bot_;
};

GameObject* MakePlayerObject() {
  GameObject* go = GameObject::Create("Player");
  go->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(PlayerManager::ASSET);
  go->AddComponent<PlayerManager>();
  go->AddComponent<battle::flow::PlayerBattleManager>();
  return go;
}

platform::engine::RuntimeOptions RuntimeOptionsFor(const MatchServerOptions& o,
                                                  const std::shared_ptr<platform::net::IoLoop>& loop) {
  platform::engine::RuntimeOptions r;
  r.clock = platform::engine::ClockKind::Real;
  r.targetFrameRate = 30;
  r.fixedDeltaTime = 0.02f;
  // The wait between frames runs the sockets.
  r.frameClock =
      platform::net::MakeIoLoopFrameClock(loop, o.speed != 1 ? std::clamp(o.speed, 0.1, 8.0) : 1.0, o.readsAtFrames);
  return r;
}

// Everything the session owns, torn down in order: the scene inside the
// Runtime's scope, then the network layer, then the Runtime.
class MatchServer {
 public:
  MatchServer(const MatchServerOptions& options, MatchData data, const battle::bot::BotMatchContent& content,
              MatchServerHost* host = nullptr)
      : options_(options),
        data_(std::move(data)),
        content_(&content),
        host_(host),
        runtime_(RuntimeOptionsFor(options, loop_)) {}

  ~MatchServer() {
    Runtime::Scope scope(runtime_);
    if (host_) host_->OnStopping();
    // The rejoin watch goes before the game manager that calls it.
    if (auto* game = battle::flow::GameManager::Instance()) game->SetPlayerActions(nullptr);
    runtime_.tweens().KillAll();
    // The connections the stop closes need no keep-alive any more, which may
    // already be gone with its object.
    if (manager_) manager_->onConnectionClosed = nullptr;
    if (network_) network_->Stop();
    ports_ = {};
    scene_.reset();
    manager_.reset();
    network_.reset();
    if (transport_) transport_->Shutdown();
  }

  platform::Result<MatchServerResult> Play(const TransportFactory& makeTransport) {
    Runtime::Scope scope(runtime_);
    auto built = Build(makeTransport);
    if (!built.ok()) return built.error();
    return Run();
  }

 private:
  platform::Result<void> Build(const TransportFactory& makeTransport) {
    if (!host_) {
      // A hosted server's root object provides the role.
      role_ = std::make_shared<ServerRole>(data_.IsBotMatch());
      core::Service<core::AppRoleServices>::Provide(runtime_, role_);
    }
    if (!options_.logPathTemplate.empty()) {
      auto* logger = runtime_.CreateGameObject("FileLogger")->AddComponent<core::FileLogger>();
      logger->pathTemplate = options_.logPathTemplate;
      logger->InitLogger(options_.port);
    }
    platform::net::NetworkOptions netOptions;
    netOptions.autoAddPlayer = true;
    network_ = std::make_unique<platform::net::Network>(runtime_, netOptions);
    manager_ = std::make_unique<GameNetworkManager>(runtime_, *network_);
    network_->server().SetPlayerFactory([](platform::net::NetworkConnection&) { return MakePlayerObject(); });

    // A hosted server listens before its session's players are known; a
    // phone that joins meanwhile waits for the match, not refused.
    if (host_) manager_->HoldJoins();
    transport_ = makeTransport(options_.port, loop_);
    if (!transport_) return platform::Fail(kServerError, "no transport");
    auto listening = network_->server().Listen(*transport_, options_.host);
    if (!listening.ok()) return listening.error();
    manager_->terminateGameSession = [this] { terminated_ = true; };
    if (host_) {
      manager_->onBattleStarted = [this] { host_->OnBattleStarted(); };
      platform::log::Info("match server listening on port {}, waiting for its session", options_.port);
      host_->OnListening(runtime_, *manager_);
      return {};
    }
    return BuildScene();
  }

  // The match itself, once its players are known.
  platform::Result<void> BuildScene() {
    if (host_)
      if (const auto* configured = host_->Content()) content_ = configured;
    matchOptions_ = battle::flow::MatchOptionsFor(content_->match, host_ ? host_->ArenaIndex()
                                                                        : data_.players.front().record.ArenaIndex);
    matchOptions_.isBotGamePlay = data_.IsBotMatch();
    matchOptions_.isCoOpGamePlay = data_.isCoop;
    if (host_) host_->ApplyMatchKind(matchOptions_);
    manager_->isCoopMatch = data_.isCoop;
    // Registered before anyone can join.
    manager_->SetMatchData(data_);

    scene_ = std::make_unique<battle::flow::MatchScene>(runtime_, content_->match, true, matchOptions_.arenaIndex);
    if (!network_->server().Spawn(scene_->MakeBoardsObject(0)))
      return platform::Fail(kServerError, "the boards could not be spawned");
    if (!network_->server().Spawn(MakeNetworkTimeManagerObject(scene_.get())))
      return platform::Fail(kServerError, "the time manager could not be spawned");
    GameObject* go = GameObject::Create("GameManager");
    go->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(battle::flow::GameManager::ASSET);
    auto* gm = go->AddComponent<battle::flow::GameManager>();
    gm->isBotGamePlay = data_.IsBotMatch();
    gm->isCoOpGamePlay = data_.isCoop;
    gm->botName = host_ ? host_->BotName() : "Bot";
    gm->configure = [this](battle::flow::BaseGameManager& m) {
      m.SetOptions(matchOptions_);
      scene_->Attach(m);
      m.SetPlayerDirectory(manager_.get());
      m.SetPlayerActions(&rejoinWatch_);
      if (host_) host_->OnGameManager(m);
      ConfigureCoop(m);
    };
    if (!network_->server().Spawn(go)) return platform::Fail(kServerError, "the game manager could not be spawned");
    manager_->onServerDataInitialized = [this] { SetUpBot(); };
    manager_->reconnectionData = [this](int index, const std::string&) {
      auto* game = battle::flow::GameManager::Instance();
      if (!game) return std::string();
      // The boards the rejoining phone is given, to compare with its own.
      const std::string boards = Boards();
      platform::log::Info("rejoin {}", boards);
      rejoinWatch_.Open(index, boards, runtime_.time().unscaledTime());
      return BuildReconnectionData(*game, *scene_, index);
    };
    // The keep-alive: every player connection is watched from its acceptance.
    GameObject* keepAlive = GameObject::Create("NetworkConnectionManager");
    keepAlive->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(NetworkConnectionManager::ASSET);
    keepAlive_ = keepAlive->AddComponent<NetworkConnectionManager>();
    if (!network_->server().Spawn(keepAlive)) return platform::Fail(kServerError, "the keep-alive could not be spawned");
    // Those a hosted server accepted while it waited for its session, from now.
    for (const auto* c : network_->server().connections()) keepAlive_->InitializeConnection(c->connectionId());
    manager_->onConnectionAccepted = [this](int id) { keepAlive_->InitializeConnection(id); };
    // Every closed connection leaves the table: strangers that never join
    // would otherwise stay in it for the match's whole length.
    manager_->onConnectionClosed = [this](int id) { keepAlive_->RemoveConnection(id); };
    keepAlive_->clockSpeed = std::clamp(options_.speed, 0.1, 8.0);
    keepAlive_->ServerStartLoops();
    GameObject* latency = GameObject::Create("LatencyChecker");
    latency->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(LatencyChecker::ASSET);
    latency->AddComponent<LatencyChecker>();
    if (!network_->server().Spawn(latency)) return platform::Fail(kServerError, "the latency checker could not be spawned");
    sceneBuilt_ = true;
    platform::log::Info("match server listening on port {} for {} player(s)", options_.port, data_.players.size());
    // The joins that came before the match, as the match's first.
    manager_->ServeHeldJoins();
    return {};
  }

  // A co-op manager: the deck selection starts the battle or ends the
  // session; a bot partner takes its five decks from the configuration.
  void ConfigureCoop(battle::flow::BaseGameManager& m) {
    auto* coop = dynamic_cast<battle::flow::BaseCoOpGameManager*>(&m);
    if (!coop) return;
    coop->startBattle = [this] { manager_->StartBattle(false); };
    coop->terminateSession = [this] {
      if (manager_->terminateGameSession) manager_->terminateGameSession();
    };
    if (auto* bot = dynamic_cast<battle::flow::BotCoOpGameManager*>(coop)) {
      bot->setBotMatchMakingData = [this](battle::flow::BotCoOpGameManager& b, const battle::flow::ServerPlayer& user) {
        const core::lobby::BotSections* decks = host_ ? host_->BotDecks() : nullptr;
        if (!decks) decks = &content_->bots;
        auto r = battle::bot::SetBotMatchMakingData(b, *decks, user.Trophy, runtime_.random());
        if (!r.ok()) {
          platform::log::Error("SetBotMatchMakingData Error! {}", r.error().message);
          if (manager_->terminateGameSession) manager_->terminateGameSession();
        }
      };
    }
  }

  // The bot of a bot match: its deck choice (which completes the battle
  // data and sends it to the player) and its driver on player 1's board. A
  // co-op bot partner has its decks already; it gets the driver only.
  void SetUpBot() {
    auto* game = battle::flow::GameManager::Instance();
    if (!game || !data_.IsBotMatch()) return;
    const auto& user = data_.players.front().record;
    if (data_.isCoop) {
      StartBotDriver(*game, user.Trophy);
      return;
    }
    battle::bot::BotMatchMakingInput input;
    input.userTrophy = user.Trophy;
    input.userWinRate = user.WinRate;
    input.arenaIndex = user.ArenaIndex;
    input.lastBotDeck = user.LastBotDeckName;
    setupHost_ = std::make_unique<battle::bot::ManagerBotSetupHost>(
        *game, host_ ? host_->BotName() : "Bot", [this](const platform::Error& e) {
          platform::log::Error("bot set-up aborted: {}", e.message);
          terminated_ = true;
        });
    input.winStreak = user.WinStreak;
    const core::lobby::BotSections* decks = host_ ? host_->BotDecks() : nullptr;
    if (!decks) decks = &content_->bots;
    battle::bot::LeaderBotBackend* leaderBackend = host_ ? host_->LeaderBots() : nullptr;
    battle::bot::LeaderBotManager* leaderBots = nullptr;
    std::optional<battle::bot::LeaderBotPlayer> leaderPlayer;
    if (leaderBackend) {
      // Its conditions are those configured when the match's bot is set up.
      leaderBots = runtime_.CreateGameObject("LeaderBotManager")
                       ->AddComponent<battle::bot::LeaderBotManager>(&decks->leaderBotMatchingConditions);
      leaderPlayer = battle::bot::LeaderBotPlayer{user.UserId, user.Deck.UnitIds, user.LastLeaderBotOpponentId};
    }
    setupTask_ = setup_.StartInitializeGameManager(input, *decks, leaderBots, leaderBackend, std::move(leaderPlayer),
                                                   runtime_.random(), *setupHost_);
    StartBotDriver(*game, user.Trophy);
  }

  void StartBotDriver(battle::flow::BaseGameManager& manager, int32_t userTrophy) {
    auto* game = &manager;
    constexpr int bot = battle::bot::BotManager::botUserIndex;
    // The same port as every bot match: the scene's enemies and merge counts.
    ports_[bot] = battle::bot::MakeBotPort(*game, *scene_, userTrophy, bot);
    std::array<battle::bot::BotManager*, 2> bots{nullptr, nullptr};
    bots[bot] = runtime_.CreateGameObject("BotManager")->AddComponent<battle::bot::BotManager>();
    bots[bot]->SetMatch(ports_[bot].get());
    runtime_.CreateGameObject("BotMatchHooks")->AddComponent<battle::bot::BotMatchHooks>(game, bots);
  }

  platform::Result<MatchServerResult> Run() {
    MatchServerResult r;
    double endedAt = -1;
    std::vector<float> frames, work, late;
    while (!terminated_) {
      runtime_.RunFrame();
      if (sceneBuilt_ && frames.size() < 1000000) {
        frames.push_back(runtime_.time().unscaledDeltaTime());
        work.push_back(static_cast<float>(runtime_.lastFrameWork()));
        late.push_back(static_cast<float>(runtime_.lastFrameLateness()));
      }
      if (host_) {
        if (host_->Ended()) {
          // What was sent last (the result) gets up to two real seconds to
          // leave while players are still connected.
          const double until = runtime_.time().unscaledTime() + 2.0 * options_.speed;
          while (!network_->server().connections().empty() && runtime_.time().unscaledTime() < until)
            runtime_.RunFrame();
          break;
        }
        if (!sceneBuilt_) {
          if (auto data = host_->TakeMatchData()) {
            data_ = std::move(*data);
            auto built = BuildScene();
            if (!built.ok()) return built.error();
          }
          continue;
        }
      }
      auto* game = battle::flow::GameManager::Instance();
      const double now = runtime_.time().unscaledTime();
      if (game) LogCheckpoint(*game);
      rejoinWatch_.Frame(now);
      if (game && game->finished()) {
        if (endedAt < 0) {
          endedAt = now;
          manager_->isServerFinished = true;
          r.finished = true;
          r.winner = game->winnerUserIndex();
        }
        // The players leave once their result has arrived; a player who
        // does not gets `lingerSeconds` of real time.
        // A hosted session ends through its host (the match end, then the termination).
        if (!host_ &&
            (network_->server().connections().empty() || now - endedAt >= options_.lingerSeconds * options_.speed))
          break;
      }
      if (now > options_.timeLimit) break;
    }
    if (keepAlive_) keepAlive_->ServerStopLoops();
    r.seconds = runtime_.time().unscaledTime();
    if (!frames.empty()) {
      auto p99 = [](std::vector<float>& v) {
        const size_t at = std::min(v.size() - 1, v.size() * 99 / 100);
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
        return v[at];
      };
      r.frameP99 = p99(frames);
      r.frameMax = *std::max_element(frames.begin(), frames.end());
      r.workP99 = p99(work);
      r.lateP99 = p99(late);
    }
    platform::log::Info("match server: the session ends (finished {}, winner {})", r.finished, r.winner);
    return r;
  }

  const MatchServerOptions& options_;
  MatchData data_;
  const battle::bot::BotMatchContent* content_;
  MatchServerHost* host_ = nullptr;
  bool sceneBuilt_ = false;
  // Goes after the transport and the Runtime (its frame clock holds it too).
  std::shared_ptr<platform::net::IoLoop> loop_ = std::make_shared<platform::net::IoLoop>();
  Runtime runtime_;
  std::shared_ptr<ServerRole> role_;
  std::unique_ptr<platform::net::Transport> transport_;
  std::unique_ptr<platform::net::Network> network_;
  std::unique_ptr<GameNetworkManager> manager_;
  std::unique_ptr<battle::flow::MatchScene> scene_;
  battle::flow::MatchOptions matchOptions_;
  battle::bot::BotMatchSetup setup_;
  std::unique_ptr<battle::bot::ManagerBotSetupHost> setupHost_;
  std::optional<platform::task::Task<bool>> setupTask_;
  std::array<std::unique_ptr<battle::bot::ManagerBotPort>, 2> ports_;
  NetworkConnectionManager* keepAlive_ = nullptr;
  bool terminated_ = false;

  // Each wave's checkpoint of both boards, where the clients log theirs.
  void LogCheckpoint(battle::flow::BaseGameManager& game) {
    checkpoints_.Frame(game.Wave.Get(), game.WaveTimer.Get(), game.IsPlaying.Get(), Boards());
  }

  // Both boards as the checkpoints and the rejoin watch write them, written
  // again only when one of them changed: they are asked for every frame and
  // change a few times a second at most.
  const std::string& Boards() {
    const std::array<battle::flow::MatchScene::PictureKey, 2> keys{scene_->PictureKeyOf(0), scene_->PictureKeyOf(1)};
    if (boards_.empty() || keys != boardKeys_) {
      boardKeys_ = keys;
      boards_ = "board0 " + scene_->Picture(0) + " board1 " + scene_->Picture(1);
    }
    return boards_;
  }
  std::array<battle::flow::MatchScene::PictureKey, 2> boardKeys_{};
  std::string boards_;

  // The boards after a rejoin's state was sent, until the rejoined player's
  // next move: a "rejoin also board0 .. board1 .." line for every other pair
  // the server held meanwhile. The phone shows its rebuilt boards some time
  // after it got the state, and the match goes on in between (a boss spell
  // lands, the other player moves); a scripted phone makes no move before it
  // has shown them, so they are one of these pairs. A phone that does not
  // move ends the watch after `kSeconds`, so an idle player does not fill
  // the log.
  class RejoinWatch final : public battle::flow::PlayerActionPort {
   public:
    static constexpr double kSeconds = 10;
    explicit RejoinWatch(MatchServer& server) : server_(server) {}
    void Open(int player, std::string boards, double now) {
      player_ = player;
      boards_ = std::move(boards);
      until_ = now + kSeconds;
    }
    void Frame(double now) {
      if (player_ < 0) return;
      Note();
      if (now >= until_) Close();
    }
    void PlayerAction(int playerIndex) override {
      if (playerIndex != player_) return;
      // The move has not changed the boards yet.
      Note();
      Close();
    }

   private:
    void Note() {
      if (!server_.scene_) return;
      const std::string& boards = server_.Boards();
      if (boards == boards_) return;
      platform::log::Info("rejoin also {}", boards);
      boards_ = boards;
    }
    void Close() {
      player_ = -1;
      boards_.clear();
    }
    MatchServer& server_;
    int player_ = -1;
    std::string boards_;
    double until_ = 0;
  };
  RejoinWatch rejoinWatch_{*this};

  CheckpointLog checkpoints_{[](const std::string& line) { platform::log::Info("{}", line); }};
};

}  // namespace

platform::Result<MatchServerResult> RunMatchServer(const MatchServerOptions& options, MatchData matchData,
                                                   const battle::bot::BotMatchContent& content,
                                                   const TransportFactory& transport) {
  MatchServer server(options, std::move(matchData), content);
  return server.Play(transport);
}

platform::Result<MatchServerResult> RunHostedMatchServer(const MatchServerOptions& options,
                                                         const battle::bot::BotMatchContent& content,
                                                         const TransportFactory& transport, MatchServerHost& host) {
  MatchServer server(options, MatchData{}, content, &host);
  return server.Play(transport);
}

}  // namespace network::match
