/*
 * Brings a client's boards back in line with the server during a match. A client's resync request
 * goes out as two commands; the server checks that the sender owns the player index it names, then
 * answers that connection alone with unit states, waves and hero spell timers, which the client
 * checks before applying. Two unit effects are pushed without a request: the Paladin's enrage as a
 * remote call, the dwarf state as a synchronised list with one flag per player. The handlers
 * depend on the scene being set, and the current object is found through a slot of the runtime.
 */
#include "network/match/network_time_manager.h"

#include <cmath>
#include <typeindex>

#include "battle/abilities/projectiles/stones.h"
#include "battle/flow/game_manager.h"
#include "battle/flow/match_scene.h"
#include "battle/units/networked_unit_manager.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "core/runtime_slots.h"
#include "core/serialize_extension.h"
#include "network/match/reconnection_records.h"
#include "platform/base/log.h"
#include "battle/units/board.h"
#include "core/enums.h"
#include "platform/engine/game_object.h"
#include "platform/net/connection.h"
#include "platform/net/network_identity.h"

namespace network::match {

using platform::net::NetworkConnection;

namespace {
constexpr int kTimeManagerSlots = 22;

// The slot is looked up in the runtime passed in, so each runtime has its own current manager.
core::RuntimeSlot& Slot(const platform::engine::Runtime& runtime) {
  return core::GetRuntimeSlot(runtime, kTimeManagerSlots, std::type_index(typeid(NetworkTimeManager)));
}

// Undecodable text gives ok false and an empty list. An absent entry becomes a default state
// instead of being skipped, because position k in the result has to stay tower slot k.
std::vector<battle::units::ReconnectionDetailedUnitState> DecodeStates(const std::string& text, bool& ok) {
  std::vector<battle::units::ReconnectionDetailedUnitState> states;
  auto list = core::SerializeExtension::DeserializeData<ReconnectionUnitStateList>(text);
  ok = list.has_value();
  if (!list) return states;
  for (const auto& s : list->unitStates) states.push_back(s.value_or(battle::units::ReconnectionDetailedUnitState{}));
  return states;
}
}  // namespace

// Fills the fixed-size list up to the shorter of the two lengths. Without boards the untouched
// list is still serialised, so the caller gets a text either way.
std::string UnitStateListText(battle::flow::MatchScene& scene, int playerIndex) {
  ReconnectionUnitStateList list;
  if (auto* boards = scene.boardsNetwork()) {
    auto states = boards->GetDetailedUnitStates(playerIndex);
    for (size_t k = 0; k < states.size() && k < list.unitStates.size(); ++k) list.unitStates[k] = states[k];
  }
  return core::SerializeExtension::SerializeData(list);
}

ReconnectionPoseidonWavesSerializable PoseidonWavesOf(const battle::flow::MatchScene& scene) {
  auto* waves = scene.poseidonWaves();
  return waves ? waves->GetReconnectionPoseidonWaves() : ReconnectionPoseidonWavesSerializable{};
}

// Replaces the client's waves with the received ones. On a server scene it does nothing, since the
// waves there are the source of the data.
void RebuildPoseidonWaves(battle::flow::MatchScene& scene, const ReconnectionPoseidonWavesSerializable& waves,
                          int localPlayerIndex, bool isCoop) {
  auto* pool = scene.poseidonWaves();
  if (!pool || scene.server()) return;
  ReconnectionPoseidonWavesSerializable data;
  auto copy = [](const std::vector<ReconnectionWaveSerializable>& from, std::vector<ReconnectionWaveSerializable>& to) {
    for (const auto& w : from) {
      // A tower outside the board or a non-finite time is no wave of ours.
      if (w.poseidonWaveTowerIndex < 0 || w.poseidonWaveTowerIndex >= 15 || !std::isfinite(w.tweenPosition) ||
          !std::isfinite(w.pathDuration) || w.pathDuration <= 0)
        continue;
      to.push_back(w);
    }
  };
  copy(waves.user1Waves, data.user1Waves);
  copy(waves.user2Waves, data.user2Waves);
  // The pool is emptied first so that waves already running are not doubled by the sync. This
  // happens even when the filter above has dropped every received wave.
  pool->ClearAllPoseidonWaves();
  pool->ReconnectionSyncPoseidonWaves(data, localPlayerIndex, isCoop);
}

platform::engine::GameObject* MakeNetworkTimeManagerObject(battle::flow::MatchScene* scene) {
  auto* go = platform::engine::GameObject::Create("NetworkTimeManager");
  go->AddComponent<platform::net::NetworkIdentity>()->SetAssetId(NetworkTimeManager::ASSET);
  // The scene has to be in place before OnStartServer, which hooks up the board callbacks only if
  // it finds one.
  go->AddComponent<NetworkTimeManager>()->SetScene(scene);
  return go;
}

// Both commands are accepted without authority over this object, so the connection's right to a
// player index is settled in their handlers, through SendersPlayer.
NetworkTimeManager::NetworkTimeManager()
    : SemiDwarfActive(this,
                      [this](platform::net::SyncListOp, size_t i, const bool&, const bool& now) {
                        HandleSevenDwarfTimerClient(i, now);
                      }),
      CmdSyncUnitsOnUnpause(
          this, "CmdSyncUnitsOnUnpause", [this](NetworkConnection& s, int32_t p) { OnSyncUnits(s, p); },
          platform::net::CommandOptions{.requiresAuthority = false}),
      CmdSyncHeroSpellCooldownsOnUnpause(
          this, "CmdSyncHeroSpellCooldownsOnUnpause", [this](NetworkConnection& s, int32_t p) { OnSyncHeroSpells(s, p); },
          platform::net::CommandOptions{.requiresAuthority = false}),
      RpcUnitStateUpdate(this, "RpcUnitStateUpdate",
                         [this](const std::string& u, const std::string& o) { OnUnitStateUpdate(u, o); }),
      RpcUpdatePoseidonWavesOnUnpause(this, "RpcUpdatePoseidonWavesOnUnpause",
                                      [this](const std::string& text) { OnPoseidonWaves(text); }),
      RpcHeroSpellTimersUpdate(this, "RpcHeroSpellTimersUpdate",
                               [this](const std::vector<float>& timers, const std::vector<float>& cooldowns) {
                                 // The server's own hero spell timers are what was sent, so they
                                 // are not written back there.
                                 if (isServer()) return;
                                 if (auto* m = battle::flow::GameManager::Instance())
                                   m->SetHeroSpellTimersOnReconnection(timers, cooldowns);
                               }),
      RpcPaladinEnraged(this, "RpcPaladinEnraged", [this](int32_t p, int32_t t, float timer, float duration) {
        OnPaladinEnraged(p, t, timer, duration);
      }) {}

// Null when no runtime is current or when no manager has entered itself in the slot.
NetworkTimeManager* NetworkTimeManager::Instance() {
  auto* runtime = platform::engine::Runtime::Current();
  return runtime ? static_cast<NetworkTimeManager*>(Slot(*runtime).get()) : nullptr;
}

void NetworkTimeManager::Awake() { Slot(runtime()).SetOwned(this, this); }

void NetworkTimeManager::OnStartServer() {
  Slot(runtime()).SetOwned(this, this);
  // One flag per player, added only to an empty list so that another start does not lengthen it.
  // SetSevenDwarfActive drops indices beyond the list's size, so the flags must exist before the
  // boards report.
  if (SemiDwarfActive.size() == 0) {
    SemiDwarfActive.Add(false);
    SemiDwarfActive.Add(false);
  }
  // The boards report the two timer-driven effects through this object.
  if (scene_ && scene_->boardsNetwork()) {
    auto* boards = scene_->boardsNetwork();
    boards->onPaladinEnraged = [this](int p, int t, float timer, float d) { SendPaladinEnraged(p, t, timer, d); };
    boards->onSevenDwarfActive = [this](int p, bool active) { SetSevenDwarfActive(p, active); };
  }
}

void NetworkTimeManager::OnStartClient() {
  Slot(runtime()).SetOwned(this, this);
  // Until this is set, HandleSevenDwarfTimerClient ignores changes to the list;
  // SyncSemiDwarfesStates can apply the values held by then.
  clientStarted_ = true;
}

void NetworkTimeManager::OnStopClient() { clientStarted_ = false; }

// ---------------------------------------------------------------- server

void NetworkTimeManager::SendPaladinEnraged(int playerIndex, int towerIndex, float timer, float enrageDuration) {
  if (!isServer()) {
    platform::log::Warn("[Server] function 'SendPaladinEnraged' called when server was not active");
    return;
  }
  // No target connection is passed here, unlike the resync replies, which go to the requester
  // alone.
  RpcPaladinEnraged(playerIndex, towerIndex, timer, enrageDuration);
}

void NetworkTimeManager::SetSevenDwarfActive(int playerIndex, bool isActive) {
  if (!isServer() || playerIndex < 0 || static_cast<size_t>(playerIndex) >= SemiDwarfActive.size()) return;
  SemiDwarfActive.Set(static_cast<size_t>(playerIndex), isActive);
}

NetworkConnection* NetworkTimeManager::ConnectionOf(int playerIndex) const {
  auto* m = battle::flow::GameManager::Instance();
  auto* players = m ? m->playerDirectory() : nullptr;
  return players ? players->ConnectionOfPlayer(playerIndex) : nullptr;
}

// Returns the player index if the connection really plays it, otherwise -1. If player 0's
// connection asks for player 1, own is 0 and the request is refused. A missing game manager or
// player directory leaves own at -1 and is refused the same way.
int NetworkTimeManager::SendersPlayer(NetworkConnection& sender, int32_t playerIndex, const char* what) const {
  auto* m = battle::flow::GameManager::Instance();
  auto* players = m ? m->playerDirectory() : nullptr;
  const int own = players ? players->ServerGetPlayerIndexByConnectionId(sender.connectionId()) : -1;
  if (own < 0 || own != playerIndex) {
    platform::log::Warn("{}: ignored for player {} from connection {}", what, playerIndex, sender.connectionId());
    return -1;
  }
  return own;
}

void NetworkTimeManager::OnSyncUnits(NetworkConnection& sender, int32_t playerIndex) {
  const int p = SendersPlayer(sender, playerIndex, "CmdSyncUnitsOnUnpause");
  if (p < 0 || !scene_) return;
  NetworkConnection* target = ConnectionOf(p);
  if (!target) return;
  // The order is the requester's view: its own units first, then the opponent's. For p = 1 that is
  // player 1's list followed by player 0's, which is how OnUnitStateUpdate reads the two texts.
  RpcUnitStateUpdate(*target, UnitStateListText(*scene_, p), UnitStateListText(*scene_, 1 - p));
  RpcUpdatePoseidonWavesOnUnpause(*target, core::SerializeExtension::SerializeData(PoseidonWavesOf(*scene_)));
}

void NetworkTimeManager::OnSyncHeroSpells(NetworkConnection& sender, int32_t playerIndex) {
  const int p = SendersPlayer(sender, playerIndex, "CmdSyncHeroSpellCooldownsOnUnpause");
  auto* m = battle::flow::GameManager::Instance();
  if (p < 0 || !m) return;
  NetworkConnection* target = ConnectionOf(p);
  if (!target) return;
  RpcHeroSpellTimersUpdate(*target, m->ServerGetHeroSpellTimerValues(), m->ServerGetHeroSpellCooldowns());
}

// ---------------------------------------------------------------- client

int NetworkTimeManager::LocalPlayerIndex() const {
  // Without a scene or boards the local player counts as player 0.
  auto* boards = scene_ ? scene_->boardsNetwork() : nullptr;
  return boards ? boards->localPlayerIndex() : 0;
}

// The index has to be the caller's own, or the server drops both commands. Each command is
// answered separately, so units and spell timers do not arrive as one update.
void NetworkTimeManager::RequestResync(int localPlayerIndex) {
  CmdSyncUnitsOnUnpause(localPlayerIndex);
  CmdSyncHeroSpellCooldownsOnUnpause(localPlayerIndex);
}

void NetworkTimeManager::OnUnitStateUpdate(const std::string& userStates, const std::string& opponentStates) {
  auto* boards = scene_ ? scene_->boardsNetwork() : nullptr;
  if (isServer() || !boards) return;
  bool ownOk = false, otherOk = false;
  // Both texts are decoded before either is applied, so a bad one leaves both boards as they were.
  const auto own = DecodeStates(userStates, ownOk);
  const auto other = DecodeStates(opponentStates, otherOk);
  if (!ownOk || !otherOk) {
    platform::log::Warn("RpcUnitStateUpdate: the unit states do not decode; ignored");
    return;
  }
  const int local = LocalPlayerIndex();
  for (size_t i = 0; i < battle::units::Board::SLOT_COUNT; ++i) {
    for (int board = 0; board < 2; ++board) {
      // Board 0 is the local player's side. With local = 1, board 0 takes player 1's units and
      // board 1 takes player 0's.
      const int player = board == 0 ? local : 1 - local;
      const auto& list = boards->BoardList(player);
      const auto& states = board == 0 ? own : other;
      // The synchronised list or the decoded states may be shorter than the board; slots without
      // both are left alone.
      if (i >= list.size() || i >= states.size()) continue;
      auto& manager = scene_->unitManager(board);
      manager.ValidateUnit(*manager.units()[i], list[i], states[i]);
    }
  }
  // Counts only updates that decoded and were applied.
  ++unitStateUpdates;
}

void NetworkTimeManager::OnPoseidonWaves(const std::string& text) {
  if (isServer() || !scene_ || !scene_->poseidonWaves()) return;
  auto waves = core::SerializeExtension::DeserializeData<ReconnectionPoseidonWavesSerializable>(text);
  if (!waves) {
    platform::log::Warn("RpcUpdatePoseidonWavesOnUnpause: the waves do not decode; ignored");
    return;
  }
  auto* m = battle::flow::GameManager::Instance();
  // Without a game manager the match is treated as not co-op.
  RebuildPoseidonWaves(*scene_, *waves, LocalPlayerIndex(), m && m->IsCoop());
}

void NetworkTimeManager::OnPaladinEnraged(int32_t playerIndex, int32_t towerIndex, float timer, float duration) {
  // Both indices are used below without another check, so they must be in range here: player 0 or
  // 1, tower below SLOT_COUNT. A timer or duration that is not finite is dropped too.
  if (isServer() || !scene_ || playerIndex < 0 || playerIndex > 1 || towerIndex < 0 ||
      towerIndex >= battle::units::Board::SLOT_COUNT || !std::isfinite(timer) || !std::isfinite(duration))
    return;
  auto& manager = scene_->unitManager(BoardOf(playerIndex));
  battle::units::Unit& unit = *manager.units()[static_cast<size_t>(towerIndex)];
  // The unit may have changed meanwhile: only a Paladin takes it.
  if (unit.Index() != static_cast<int>(core::UnitName::PALADIN)) return;
  manager.PaladinEnrageClient(unit, timer, duration);
}

void NetworkTimeManager::HandleSevenDwarfTimerClient(size_t playerIndex, bool value) {
  // The list can change before the client has started or has a scene; such a change is skipped
  // here and not queued.
  if (isServer() || !clientStarted_ || !scene_ || playerIndex > 1) return;
  scene_->unitManager(BoardOf(static_cast<int>(playerIndex))).SetDwarfState(value);
}

// Applies the flags as they stand now instead of waiting for a change, which catches up on those
// the list callback skipped. It stops at two players even if the list is longer, and does nothing
// for an empty list.
void NetworkTimeManager::SyncSemiDwarfesStates() {
  if (isServer() || !scene_) return;
  for (size_t p = 0; p < SemiDwarfActive.size() && p < 2; ++p)
    scene_->unitManager(BoardOf(static_cast<int>(p))).SetDwarfState(SemiDwarfActive[p]);
}

}  // namespace network::match
