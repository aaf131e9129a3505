/*
 * Plays a whole match as a phone would, without a real battle screen, and returns what it
 * measured. Play wires the network manager's callbacks to a match scene, registers the spawn
 * handlers, connects, and runs frames until a result, a dismissal, a relog or the time limit ends
 * the loop. In each frame Observe reports checkpoints, traffic, merge delays and resyncs, and
 * about once a second PlayScript sends requests. The callbacks, the screen and the script all
 * write into one MatchClientResult. Play and the destructor both enter the Runtime's scope,
 * because singletons such as LatencyChecker are looked up in the current Runtime.
 */
#include "network/match/match_client.h"

#include <algorithm>
#include <chrono>
#include <cxxabi.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <thread>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "battle/flow/coop_game_managers.h"
#include "battle/flow/game_manager.h"
#include "battle/flow/player_battle_manager.h"
#include "battle/units/board.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "network/match/game_network_manager.h"
#include "network/match/keep_alive.h"
#include "network/match/network_time_manager.h"
#include "network/match/reconnection_state.h"
#include "network/match/player_manager.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"
#include "platform/net/network.h"
#include "platform/net/network_identity.h"
#include "platform/net/protocol.h"
#include "platform/net/state_tally.h"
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
    // Nothing is sent while the manager or its player object is not there yet.
    auto* m = GameNetworkManager::Instance();
    if (m && m->localPlayerManager) m->localPlayerManager->SendPlayerDataReady();
  }
  void ActivateBattleEndPanel(const battle::flow::MatchResultValues& r, const std::string&, int, int,
                              std::array<int, 2>) override {
    // Ends the frame loop in Play. The outcome is 1 for a success and 0 for anything else.
    result_.resultShown = true;
    result_.outcome = r.success ? 1 : 0;
  }

 private:
  MatchClientResult& result_;
};

// The client's transport, counting what arrives by message kind.
class CountingTransport final : public platform::net::Transport {
 public:
  // Takes over the real transport and forwards every call to it; only Poll does more. Since the
  // type of the inner transport is hidden, Play also hands it to the manager as wrappedTransport.
  explicit CountingTransport(std::unique_ptr<platform::net::Transport> inner) : inner_(std::move(inner)) {}
  platform::Result<void> Listen(std::string_view a) override { return inner_->Listen(a); }
  platform::Result<void> Connect(std::string_view a) override { return inner_->Connect(a); }
  bool Send(int id, std::span<const uint8_t> m, platform::net::Channel c) override { return inner_->Send(id, m, c); }
  void Disconnect(int id) override { inner_->Disconnect(id); }
  void Poll(std::vector<platform::net::TransportEvent>& out) override {
    // The caller's vector may already hold events. Counting starts where this poll's events begin,
    // so earlier ones are not counted twice.
    const size_t from = out.size();
    inner_->Poll(out);
    for (size_t i = from; i < out.size(); ++i) {
      const auto& e = out[i];
      if (e.type != platform::net::TransportEvent::Type::Data) continue;
      platform::net::NetworkReader r(e.data);
      const platform::net::MessageId id = platform::net::ReadMessageId(r);
      // A message whose id cannot be read is left out of the counts but stays in out, so the
      // network layer still receives it.
      if (!r.ok()) continue;
      const std::string kind = KindOf(id);
      // The whole message counts, its id included.
      bytes[kind] += e.data.size();
      ++messages[kind];
    }
  }
  std::string Address(int id) const override { return inner_->Address(id); }
  size_t MaxMessageSize(platform::net::Channel c) const override { return inner_->MaxMessageSize(c); }
  void Shutdown() override { inner_->Shutdown(); }

  std::map<std::string, uint64_t> bytes;
  std::map<std::string, uint64_t> messages;

 private:
  static std::string KindOf(platform::net::MessageId id) {
    namespace p = platform::net::protocol;
    // A first or inline state message is a state message.
    if (id == platform::net::MessageIdOf(p::FIRST_STATE) || id == platform::net::MessageIdOf(p::INLINE_STATE))
      return "State";
    // Reports the name without its first four characters. substr throws on a shorter name, so a
    // name added to this list must have at least four.
    for (std::string_view name : {p::SPAWN, p::DESPAWN, p::STATE, p::RPC, p::PONG})
      if (platform::net::MessageIdOf(name) == id) return std::string(name.substr(4));
    return "other";
  }
  std::unique_ptr<platform::net::Transport> inner_;
};

// The state bytes this phone read, by behaviour kind and member position
// ("mask": the behaviour's change mask), while traffic is reported.
std::map<std::pair<std::type_index, int>, uint64_t>& StateShares() {
  // One table for the whole process, as TallyState is a free function with no client to write to.
  // Clients run one after another in the same process add to the same figures.
  static std::map<std::pair<std::type_index, int>, uint64_t> shares;
  return shares;
}
void TallyState(const platform::net::NetworkBehaviour& behaviour, int member, size_t bytes) {
  // typeid on the reference gives the object's actual class, so the bytes are booked under the
  // derived behaviour and not under NetworkBehaviour.
  StateShares()[{std::type_index(typeid(behaviour)), member}] += bytes;
}
// A class's name without its namespaces.
std::string ShortName(const std::type_index& type) {
  int status = 0;
  // The demangled name is allocated with malloc and has to be freed here. When demangling fails,
  // full is null, the raw type name is used, and freeing null does nothing.
  char* full = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && full ? full : type.name();
  std::free(full);
  // Keeps what follows the last "::", so network::match::LatencyChecker becomes LatencyChecker.
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Takes a copy because nth_element reorders it. The index is the share of the count, rounded down:
// 0.5 of 4 values gives index 2, the third smallest, and 0.99 of 10 gives index 9. The min keeps a
// share of 1 inside the vector, and no values give 0.
double Percentile(std::vector<double> v, double share) {
  if (v.empty()) return 0;
  const size_t at = std::min(v.size() - 1, static_cast<size_t>(share * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
  return v[at];
}

class MatchClient {
 public:
  // Keeps references to the options and the content, so both must outlive the client.
  MatchClient(const MatchClientOptions& options, const battle::flow::MatchContent& content)
      : options_(options), content_(content), runtime_(RuntimeOptionsFor(options)), screen_(result_) {}

  // The order matters. The network stops first and the tweens are killed while the objects they
  // call still exist. Then the scene goes, the manager before the network it refers to, and the
  // transport is shut down last, when nothing uses it any more.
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
    // Being told to stop and having the game cancelled end the run in the same way: the loop in
    // Play sees sentAway and leaves.
    manager_->stopClient = [this](bool) { result_.sentAway = true; };
    manager_->cancelGame = [this](bool) { result_.sentAway = true; };
    manager_->OnReconnect.Add([this](int index) {
      result_.rejoined = true;
      // Measured from connectStart_, which Play sets once just before connecting. It is therefore
      // the time from this client's start to the rejoin, not from a drop.
      result_.rejoinMs =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - connectStart_).count();
      char line[96];
      std::snprintf(line, sizeof line, "rejoined player %d in %.1f ms (restore %.2f ms)", index, result_.rejoinMs,
                    result_.restoreMs);
      Report(line);
      // The rebuilt boards settle (summons apply their state 0.1 s later).
      slotCheckAt_ = runtime_.time().unscaledTime() + 1.0;
    });
    manager_->applyReconnection = [this](const std::string& text, float) {
      auto* game = battle::flow::GameManager::Instance();
      const auto start = std::chrono::steady_clock::now();
      // Without a GameManager nothing is restored and the manager gets false. The time is noted in
      // both cases.
      const bool ok = game && ApplyReconnectionData(text, *game, *scene_, manager_->localPlayerIndex);
      result_.restoreMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      return ok;
    };
    manager_->matchReconnectionClear = [this] {
      if (auto* game = battle::flow::GameManager::Instance()) ClearOnConnectionLoss(*game, *scene_);
    };
    // Back from the background during the match: the timed state again.
    manager_->shouldSyncFromServer = [] {
      auto* game = battle::flow::GameManager::Instance();
      return game && game->ShouldSyncFromServer();
    };
    manager_->resyncOnUnpause = [](int localPlayerIndex) {
      if (auto* time = NetworkTimeManager::Instance()) time->RequestResync(localPlayerIndex);
    };
    // The boards were made before the server named this phone's player.
    manager_->onLocalPlayerIndex = [this](int index) { SetLocalPlayerOfBoards(*scene_, index); };
    manager_->showPopupAndRelog = [this](bool, bool) {
      manager_->isClientFinished = true;
      result_.relogged = true;
    };
    // The scene comes before RegisterHandlers, which passes it on by reference, and the handlers
    // come before the connect, so they are in place when the first spawn arrives.
    scene_ = std::make_unique<battle::flow::MatchScene>(runtime_, content_, false, 0);
    RegisterHandlers();
    auto inner = makeTransport();
    if (!inner) return platform::Fail("match_client", "no transport");
    // Taken before the transport moves into the counter. The move hands over ownership but leaves
    // the object where it is, so the plain pointer stays valid as long as transport_ lives.
    manager_->wrappedTransport = inner.get();
    auto counting = std::make_unique<CountingTransport>(std::move(inner));
    // transport_ holds it as a plain Transport, so this second pointer is kept to read the
    // counters later.
    counting_ = counting.get();
    transport_ = std::move(counting);
    connectStart_ = std::chrono::steady_clock::now();
    manager_->host = options_.host;
    manager_->port = options_.port;
    // A matchId that is not empty is what lets ClientInitializeTransport go on for a host other
    // than localhost.
    manager_->matchId = "match";
    manager_->connectionMode = options_.connectionMode;
    manager_->transport = transport_.get();
    manager_->ClientInitializeTransport();
    // The tally per state member is switched on only when traffic is reported, and before the
    // first frame runs.
    if (options_.trafficEvery > 0) platform::net::SetStateTally(&TallyState);
    const auto start = std::chrono::steady_clock::now();
    double nextMove = 0;
    while (!result_.resultShown && !result_.sentAway && !result_.relogged) {
      runtime_.RunFrame();
      if (options_.resumed && options_.resumed()) {
        Report("resumed");
        // A Pause event with false means the return to the foreground, the case in which
        // OnApplicationPause resyncs and checks the link.
        runtime_.RaiseAppEvent({platform::engine::AppEventKind::Pause, false});
      }
      Observe();
      // After a rejoin the script holds still until the rebuilt boards have
      // been checked against the ones the server gave.
      if (options_.play && slotCheckAt_ < 0 && runtime_.time().unscaledTime() >= nextMove) {
        // The next round is set from the present time and not from the planned one, so a long
        // frame delays the script but is not followed by a burst of rounds.
        nextMove = runtime_.time().unscaledTime() + 1.0;
        PlayScript();
      }
      // The limit is taken from the steady clock, so it holds whatever the Runtime's own clock
      // does.
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > options_.timeLimit) break;
    }
    // The whole match's figures, however long it ran since the last line.
    if (options_.trafficEvery > 0 && joinedAt_ >= 0) ReportTraffic(runtime_.time().unscaledTime() - joinedAt_);
    // From here on the manager ignores connect and disconnect callbacks, so stopping the network
    // in the destructor is not mistaken for a drop and starts no rejoin.
    manager_->isClientShutDown = true;
    // The checker exists only once the server has spawned it; otherwise the two figures keep their
    // defaults.
    if (auto* latency = LatencyChecker::Instance()) {
      result_.averageLatency = latency->averageLatency;
      result_.maxLatency = latency->maxLatency;
    }
    result_.joined = manager_->isClientJoined;
    result_.localPlayerIndex = manager_->isClientJoined ? manager_->localPlayerIndex : -1;
    return result_;
  }

 private:
  // Static, because the constructor calls it while the members are still being built. The real
  // clock makes the frames follow wall time, at a target of 30 per second.
  static platform::engine::RuntimeOptions RuntimeOptionsFor(const MatchClientOptions& o) {
    platform::engine::RuntimeOptions r;
    r.clock = platform::engine::ClockKind::Real;
    r.targetFrameRate = 30;
    r.fixedDeltaTime = 0.02f;
    (void)o;
    return r;
  }

  void Report(const std::string& line) {
    if (options_.report) options_.report(line);
  }

  // The checkpoints, the board check after a rejoin and the resyncs.
  void Observe() {
    auto* game = battle::flow::GameManager::Instance();
    auto* boards = scene_->boardsNetwork();
    if (!game || !boards || !manager_->isClientJoined) return;
    const int checkpoint = CheckpointName(game->Wave.Get(), game->WaveTimer.Get());
    // The same checkpoint holds for many frames; comparing it with the last one reports it once.
    if (game->IsPlaying.Get() && CheckpointWaveTimer(game->WaveTimer.Get()) && checkpoint != lastCheckpoint_) {
      lastCheckpoint_ = checkpoint;
      Report("checkpoint " + std::to_string(checkpoint) + " player " + std::to_string(manager_->localPlayerIndex) +
             " own " + scene_->Picture(0) + " other " + scene_->Picture(1));
    }
    if (slotCheckAt_ >= 0 && runtime_.time().unscaledTime() >= slotCheckAt_) {
      // Back to -1, which means that no check is pending. That makes the check run once and lets
      // the script in Play go on.
      slotCheckAt_ = -1;
      Report(std::string("unit objects on their entries' slots ") + (UnitsOnTheirSlots() ? "true" : "false"));
      Report("rejoin player " + std::to_string(manager_->localPlayerIndex) + " own " + scene_->Picture(0) + " other " +
             scene_->Picture(1));
    }
    const double now = runtime_.time().unscaledTime();
    // The first frame seen after the join is the zero point of the traffic times.
    if (joinedAt_ < 0) joinedAt_ = now;
    if (options_.trafficEvery > 0 && now - joinedAt_ >= nextTraffic_ + options_.trafficEvery) {
      // Moves on by the fixed step and not to the present time, so the lines do not drift: with a
      // step of 10 they fall due at 10, 20 and 30 s after the join, even when one is written late.
      nextTraffic_ += options_.trafficEvery;
      ReportTraffic(now - joinedAt_);
    }
    WatchMerge(now);
    // The manager's counter is compared with the last one reported, so several resyncs within one
    // frame give one line with the new total.
    if (auto* time = NetworkTimeManager::Instance(); time && time->unitStateUpdates != result_.resyncs) {
      result_.resyncs = time->unitStateUpdates;
      Report("resynced " + std::to_string(result_.resyncs));
    }
  }

  // All figures are totals since the start, not since the last line. The State shares split up
  // bytes already counted under State and are not added to the total.
  void ReportTraffic(double seconds) {
    std::string line = "traffic " + std::to_string(seconds) + " s";
    uint64_t total = 0;
    for (const auto& [kind, n] : counting_->bytes) {
      line += " " + kind + " " + std::to_string(n) + " " + kind + "_messages " +
              std::to_string(counting_->messages[kind]);
      total += n;
    }
    char tail[160];
    std::snprintf(tail, sizeof tail, " total %llu merges %zu merge_median_ms %.1f merge_p99_ms %.1f",
                  static_cast<unsigned long long>(total), mergeMs_.size(), Percentile(mergeMs_, 0.5),
                  Percentile(mergeMs_, 0.99));
    // These shares go into the line before the tail. A negative member position stands for the
    // behaviour's change mask.
    for (const auto& [key, n] : StateShares())
      line += " State." + ShortName(key.first) + "." + (key.second < 0 ? std::string("mask") : std::to_string(key.second)) +
              " " + std::to_string(n);
    Report(line + tail);
  }

  // A merge the script sent: how long until its target's entry changed.
  void WatchMerge(double now) {
    auto* boards = scene_->boardsNetwork();
    if (!pendingMerge_ || !boards) return;
    const auto& list = boards->BoardList(manager_->localPlayerIndex);
    // The board list can be shorter than the tower index for now; the merge then stays pending and
    // is looked at again in the next frame.
    if (static_cast<size_t>(pendingMerge_->tower) >= list.size()) return;
    const auto& entry = list[static_cast<size_t>(pendingMerge_->tower)];
    if (entry.unitIndex != pendingMerge_->kind || entry.mergeLevel != pendingMerge_->level) {
      // A merge sent at 40.00 s and seen at 40.12 s gives 120 ms. Observe runs once per frame, so
      // at 30 frames a second the figure is no finer than about 33 ms.
      mergeMs_.push_back((now - pendingMerge_->sentAt) * 1000.0);
      pendingMerge_.reset();
    } else if (now - pendingMerge_->sentAt > 2.0) {
      pendingMerge_.reset();  // refused (the units changed meanwhile)
    }
  }

  // Every unit object of both boards stands on the slot its player's
  // record names.
  bool UnitsOnTheirSlots() const {
    auto* boards = scene_->boardsNetwork();
    if (!boards) return false;
    for (int b = 0; b < 2; ++b) {
      // The scene's board 0 is this phone's own and board 1 the other player's, while the records
      // are kept by player index. With players 0 and 1, 1 - index is the opponent.
      const int player = b == 0 ? manager_->localPlayerIndex : 1 - manager_->localPlayerIndex;
      const auto& list = boards->BoardList(player);
      for (size_t k = 0; k < list.size() && k < 15; ++k) {
        const auto& e = list[k];
        // Compares addresses: the slot must hold the very object that belongs to entry k, so
        // another unit of the same kind there counts as wrong.
        if (scene_->unitManager(b).board().GetUnit(e.x, e.y) != &scene_->unit(b, static_cast<int>(k))) return false;
      }
    }
    return true;
  }

  // One round of the script: summon, merge the first same-kind pair of the
  // own board (else switch a switchero with another unit), power the next
  // deck slot up; nothing while the wave timer is in its quiet seconds.
  void PlayScript() {
    auto* game = battle::flow::GameManager::Instance();
    auto* player = battle::flow::PlayerBattleManager::Local();
    if (!game || !player || !game->IsPlaying.Get() || QuietWaveTimer(game->WaveTimer.Get())) return;
    // Sent in every round without asking whether the summon is possible; requests counts what was
    // sent, not what was granted.
    player->Send(battle::flow::command::Summon{});
    ++result_.requests;
    auto& board = scene_->unitManager(0).board();
    bool merged = false;
    if (const auto pair = board.FirstMergeablePair()) {
      const auto [a, b] = *pair;
      const auto* v = board.GetUnit(b / 3, b % 3);
      // Slots are numbered 0 to 14 in rows of three, so slot 7 is x 2, y 1.
      player->Send(battle::flow::command::Merge{a / 3, a % 3, b / 3, b % 3});
      ++result_.requests;
      merged = true;
      // One merge is timed at a time. Others sent while it is pending still go out but are not
      // measured. The target's kind and level are kept as they are now, so that WatchMerge can
      // notice the change.
      if (!pendingMerge_) {
        // The target's entry, by its unit object's tower index.
        pendingMerge_ =
            PendingMerge{v->TowerIndex(), v->Index(), v->MergeLevel(), runtime_.time().unscaledTime()};
      }
    }
    // Runs only when no pair could be merged. It takes the first switchero that may merge and the
    // first other unit it can switch with; setting merged ends both loops after one request.
    for (int a = 0; a < 15 && !merged; ++a) {
      const auto* u = board.GetUnit(a / 3, a % 3);
      if (!u || u->Index() != static_cast<int>(core::UnitName::SWITCHERO) || !u->CanBeMerged) continue;
      for (int b = 0; b < 15; ++b) {
        const auto* v = board.GetUnit(b / 3, b % 3);
        if (v && v != u && v->CanBeMerged && !v->IsEmptyUnit() && u->IsSwitchable(*v)) {
          player->Send(battle::flow::command::Merge{a / 3, a % 3, b / 3, b % 3});
          ++result_.requests;
          Report("switches " + std::to_string(++result_.switches));
          merged = true;
          break;
        }
      }
    }
    // The counter goes up every round and the remainder picks the slot, so the deck is walked in
    // order and starts again at slot 0.
    player->Send(battle::flow::command::UpgradeUnit{upgradeSlot_++ % battle::flow::DECK_SIZE});
    ++result_.requests;
  }

  void RegisterHandlers() {
    RegisterPhoneSpawnHandlers(network_->client(), *scene_, *manager_, matchOptions_, &screen_);
  }

  const MatchClientOptions& options_;
  const battle::flow::MatchContent& content_;
  // Declared before the network, manager and scene, so it is built before them and destroyed after
  // them. In the same way result_ stands before screen_, which holds a reference to it.
  Runtime runtime_;
  MatchClientResult result_;
  IdleScreen screen_;
  battle::flow::MatchOptions matchOptions_;
  std::unique_ptr<platform::net::Transport> transport_;
  std::unique_ptr<platform::net::Network> network_;
  std::unique_ptr<GameNetworkManager> manager_;
  std::unique_ptr<battle::flow::MatchScene> scene_;
  int upgradeSlot_ = 0;
  int lastCheckpoint_ = -1;
  double slotCheckAt_ = -1;
  CountingTransport* counting_ = nullptr;
  std::chrono::steady_clock::time_point connectStart_;
  double joinedAt_ = -1, nextTraffic_ = 0;
  // The target of the merge being timed: its place in the board list, its kind and level before
  // the merge, and the unscaled time of sending in seconds.
  struct PendingMerge {
    int tower, kind, level;
    double sentAt;
  };
  std::optional<PendingMerge> pendingMerge_;
  std::vector<double> mergeMs_;
};

}  // namespace

// Teaches the client how to build each object the server spawns. The handlers keep scene, manager
// and options by reference, and the screen as a plain pointer, so all of them must live as long as
// the client can still spawn.
void RegisterPhoneSpawnHandlers(platform::net::NetworkClient& client, battle::flow::MatchScene& scene,
                                GameNetworkManager& manager, const battle::flow::MatchOptions& options,
                                battle::flow::MatchScreenPort* screen) {
  battle::flow::RegisterManagerSpawnHandlers(client);
  client.RegisterSpawnHandler(PlayerManager::ASSET, [](const platform::net::SpawnInfo&) {
    GameObject* go = GameObject::Create("Player");
    go->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(PlayerManager::ASSET);
    go->AddComponent<PlayerManager>();
    go->AddComponent<battle::flow::PlayerBattleManager>();
    return go;
  });
  for (uint32_t asset : {NetworkConnectionManager::ASSET, LatencyChecker::ASSET}) {
    // The asset is captured by value, because the handler runs long after the loop variable is
    // gone.
    client.RegisterSpawnHandler(asset, [asset](const platform::net::SpawnInfo&) {
      GameObject* go = GameObject::Create(asset == LatencyChecker::ASSET ? "LatencyChecker" : "NetworkConnectionManager");
      go->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(asset);
      if (asset == LatencyChecker::ASSET) go->AddComponent<LatencyChecker>();
      else go->AddComponent<NetworkConnectionManager>();
      return go;
    });
  }
  client.RegisterSpawnHandler(NetworkTimeManager::ASSET,
                              [&scene](const platform::net::SpawnInfo&) { return MakeNetworkTimeManagerObject(&scene); });
  client.RegisterSpawnHandler(battle::flow::MatchScene::BOARDS_ASSET, [&scene, &manager](const platform::net::SpawnInfo&) {
    // Reads the index at the moment of the spawn. When the server names the player only later, the
    // manager's onLocalPlayerIndex callback set in Play corrects the boards.
    return scene.MakeBoardsObject(manager.localPlayerIndex);
  });
  client.RegisterSpawnHandler(battle::flow::GameManager::ASSET, [&scene, &options, &manager, screen](const platform::net::SpawnInfo&) {
    GameObject* go = GameObject::Create("GameManager");
    go->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(battle::flow::GameManager::ASSET);
    // Only stored here, not run: the options, the scene and the screen reach the manager when it
    // calls configure.
    go->AddComponent<battle::flow::GameManager>()->configure = [&scene, &options, &manager, screen](battle::flow::BaseGameManager& m) {
      m.SetOptions(options);
      scene.Attach(m);
      m.SetScreen(screen);
      // Goes through ClientMatchFinished, which marks the client finished, so a connection closed
      // after the match is not rejoined.
      m.stopClientAtMatchEnd = [&manager] { manager.ClientMatchFinished(); };
      // Only a co-op manager passes the cast. It gets a function and not a number, so it sees the
      // player index as it is at each call, even if that was set after the spawn.
      if (auto* coop = dynamic_cast<battle::flow::BaseCoOpGameManager*>(&m))
        coop->networkLocalPlayerIndex = [&manager] { return manager.localPlayerIndex; };
    };
    return go;
  });
}

platform::Result<MatchClientResult> RunMatchClient(const MatchClientOptions& options,
                                                   const battle::flow::MatchContent& content,
                                                   const ClientTransportFactory& transport) {
  // The client lives for this call only. The result is a copy made before its destructor takes the
  // match down.
  MatchClient client(options, content);
  return client.Play(transport);
}

}  // namespace network::match
