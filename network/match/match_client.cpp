#include "network/match/match_client.h"

#include <chrono>
#include <thread>

#include "battle/flow/game_manager.h"
#include "battle/flow/player_battle_manager.h"
#include "battle/units/board.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "network/match/game_network_manager.h"
#include "network/match/keep_alive.h"
#include "network/match/reconnection_state.h"
#include "network/match/player_manager.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/net/network.h"
#include "platform/net/network_identity.h"
#include "platform/tween/runner.h"

namespace network::match {

using platform::engine::GameObject;
using platform::engine::Runtime;

namespace {

// What the battle screen would do with the match's news: say it is ready
// (the server starts the battle on it) and take the result.
class IdleScreen : public battle::flow::MatchScreenPort {
 public:
  explicit IdleScreen(MatchClientResult& result) : result_(result) {}
  void OnBattleDataReady() override {
    auto* m = GameNetworkManager::Instance();
    if (m && m->localPlayerManager) m->localPlayerManager->SendPlayerDataReady();
  }
  void ActivateBattleEndPanel(const battle::flow::MatchResultValues& r, const std::string&, int, int,
                              std::array<int, 2>) override {
    result_.resultShown = true;
    result_.outcome = r.success ? 1 : 0;
  }

 private:
  MatchClientResult& result_;
};

class MatchClient {
 public:
  MatchClient(const MatchClientOptions& options, const battle::flow::MatchContent& content)
      : options_(options), content_(content), runtime_(RuntimeOptionsFor(options)), screen_(result_) {}

  ~MatchClient() {
    Runtime::Scope scope(runtime_);
    if (network_) network_->Stop();
    runtime_.tweens().KillAll();
    scene_.reset();
    manager_.reset();
    network_.reset();
    if (transport_) transport_->Shutdown();
  }

  platform::Result<MatchClientResult> Play(const ClientTransportFactory& makeTransport) {
    Runtime::Scope scope(runtime_);
    matchOptions_ = battle::flow::MatchOptionsFor(content_, 0);
    platform::net::NetworkOptions netOptions;
    netOptions.autoAddPlayer = true;
    network_ = std::make_unique<platform::net::Network>(runtime_, netOptions);
    manager_ = std::make_unique<GameNetworkManager>(runtime_, *network_);
    manager_->userId = options_.userId;
    manager_->deviceId = options_.deviceId;
    manager_->playerSessionId = options_.playerSessionId;
    manager_->stopClient = [this](bool) { result_.sentAway = true; };
    manager_->cancelGame = [this](bool) { result_.sentAway = true; };
    manager_->OnReconnect.Add([this](int) { result_.rejoined = true; });
    manager_->applyReconnection = [this](const std::string& text, float) {
      auto* game = battle::flow::GameManager::Instance();
      return game && ApplyReconnectionData(text, *game, *scene_, manager_->localPlayerIndex);
    };
    manager_->showPopupAndRelog = [this](bool, bool) {
      manager_->isClientFinished = true;
      result_.relogged = true;
    };
    scene_ = std::make_unique<battle::flow::MatchScene>(runtime_, content_, false, 0);
    RegisterHandlers();
    transport_ = makeTransport();
    if (!transport_) return platform::Fail("match_client", "no transport");
    manager_->host = options_.host;
    manager_->port = options_.port;
    manager_->matchId = "match";
    manager_->connectionMode = options_.connectionMode;
    manager_->transport = transport_.get();
    manager_->ClientInitializeTransport();
    const auto start = std::chrono::steady_clock::now();
    double nextMove = 0;
    while (!result_.resultShown && !result_.sentAway && !result_.relogged) {
      runtime_.RunFrame();
      if (options_.play && runtime_.time().unscaledTime() >= nextMove) {
        nextMove = runtime_.time().unscaledTime() + 1.0;
        PlayScript();
      }
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > options_.timeLimit) break;
    }
    manager_->isClientShutDown = true;
    if (auto* latency = LatencyChecker::Instance()) {
      result_.averageLatency = latency->averageLatency;
      result_.maxLatency = latency->maxLatency;
    }
    result_.joined = manager_->isClientJoined;
    result_.localPlayerIndex = manager_->isClientJoined ? manager_->localPlayerIndex : -1;
    return result_;
  }

 private:
  static platform::engine::RuntimeOptions RuntimeOptionsFor(const MatchClientOptions& o) {
    platform::engine::RuntimeOptions r;
    r.clock = platform::engine::ClockKind::Real;
    r.targetFrameRate = 30;
    r.fixedDeltaTime = 0.02f;
    (void)o;
    return r;
  }

  // One round of the script: summon, merge the first same-kind pair of the
  // own board, power the next deck slot up.
  void PlayScript() {
    auto* game = battle::flow::GameManager::Instance();
    auto* player = battle::flow::PlayerBattleManager::Local();
    if (!game || !player || !game->IsPlaying.Get()) return;
    player->Summon();
    ++result_.requests;
    auto& board = scene_->unitManager(0).board();
    for (int a = 0; a < 15; ++a) {
      const auto* u = board.GetUnit(a / 3, a % 3);
      if (!u || u->IsEmptyUnit() || !u->CanBeMerged || u->MergeLevel() >= 6) continue;
      for (int b = a + 1; b < 15; ++b) {
        const auto* v = board.GetUnit(b / 3, b % 3);
        if (v && v != u && v->CanBeMerged && v->Index() == u->Index() && v->MergeLevel() == u->MergeLevel()) {
          player->Merge(a / 3, a % 3, b / 3, b % 3);
          ++result_.requests;
          a = b = 15;
        }
      }
    }
    player->UpgradeUnit(upgradeSlot_++ % battle::flow::DECK_SIZE);
    ++result_.requests;
  }

  void RegisterHandlers() {
    auto& client = network_->client();
    battle::flow::RegisterManagerSpawnHandlers(client);
    client.RegisterSpawnHandler(PlayerManager::ASSET, [](const platform::net::SpawnInfo&) {
      GameObject* go = GameObject::Create("Player");
      go->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(PlayerManager::ASSET);
      go->AddComponent<PlayerManager>();
      go->AddComponent<battle::flow::PlayerBattleManager>();
      return go;
    });
    for (uint32_t asset : {NetworkConnectionManager::ASSET, LatencyChecker::ASSET}) {
      client.RegisterSpawnHandler(asset, [asset](const platform::net::SpawnInfo&) {
        GameObject* go = GameObject::Create(asset == LatencyChecker::ASSET ? "LatencyChecker" : "NetworkConnectionManager");
        go->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(asset);
        if (asset == LatencyChecker::ASSET) go->AddComponent<LatencyChecker>();
        else go->AddComponent<NetworkConnectionManager>();
        return go;
      });
    }
    client.RegisterSpawnHandler(battle::flow::MatchScene::BOARDS_ASSET, [this](const platform::net::SpawnInfo&) {
      return scene_->MakeBoardsObject(manager_->localPlayerIndex);
    });
    client.RegisterSpawnHandler(battle::flow::GameManager::ASSET, [this](const platform::net::SpawnInfo&) {
      GameObject* go = GameObject::Create("GameManager");
      go->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(battle::flow::GameManager::ASSET);
      go->AddComponent<battle::flow::GameManager>()->configure = [this](battle::flow::BaseGameManager& m) {
        m.SetOptions(matchOptions_);
        scene_->Attach(m);
        m.SetScreen(&screen_);
      };
      return go;
    });
  }

  const MatchClientOptions& options_;
  const battle::flow::MatchContent& content_;
  Runtime runtime_;
  MatchClientResult result_;
  IdleScreen screen_;
  battle::flow::MatchOptions matchOptions_;
  std::unique_ptr<platform::net::Transport> transport_;
  std::unique_ptr<platform::net::Network> network_;
  std::unique_ptr<GameNetworkManager> manager_;
  std::unique_ptr<battle::flow::MatchScene> scene_;
  int upgradeSlot_ = 0;
};

}  // namespace

platform::Result<MatchClientResult> RunMatchClient(const MatchClientOptions& options,
                                                   const battle::flow::MatchContent& content,
                                                   const ClientTransportFactory& transport) {
  MatchClient client(options, content);
  return client.Play(transport);
}

}  // namespace network::match
