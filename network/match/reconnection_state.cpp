#include "network/match/reconnection_state.h"

#include <exception>

#include "battle/abilities/projectiles/bombs.h"
#include "battle/enemies/active_targets.h"
#include "battle/enemies/object_pooler.h"
#include "battle/enemies/spawner.h"
#include "battle/flow/coop_game_managers.h"
#include "battle/flow/network_attack_sync.h"
#include "battle/flow/network_traps.h"
#include "battle/units/networked_unit_manager.h"
#include "battle/units/unit_manager.h"
#include "core/event_logger.h"
#include "platform/base/log.h"
#include "network/match/network_time_manager.h"
#include "network/match/reconnection_records.h"
#include "platform/net/network.h"

namespace network::match {

using battle::flow::BattleDeckElement;
using battle::flow::ReconnectionBattleDeck;
using battle::flow::ReconnectionBattleDeckElement;

namespace {

ReconnectionBattleDeck Compact(const std::vector<BattleDeckElement>& units, const BattleDeckElement& hero) {
  ReconnectionBattleDeck d = ReconnectionGameStateSerializable::DefaultDeck();
  for (size_t i = 0; i < units.size() && i < d.units.size(); ++i)
    d.units[i] = ReconnectionBattleDeckElement::From(units[i]);
  d.hero = ReconnectionBattleDeckElement::From(hero);
  return d;
}

// The power-up levels the board holds (the manager's deck keeps the levels
// the match started with).
std::vector<uint8_t> PowerUps(const battle::units::UnitManager& board) {
  std::vector<uint8_t> levels;
  for (const auto& u : board.BattleDeck()) levels.push_back(static_cast<uint8_t>(u.powerUpLevel));
  return levels;
}

void SetPowerUps(battle::units::UnitManager& board, const std::optional<std::vector<uint8_t>>& levels) {
  if (!levels || levels->size() != battle::flow::DECK_SIZE) return;
  const std::vector<int> wide(levels->begin(), levels->end());
  board.ReconnectionSetPowerUpLevels(wide);
}

std::vector<BattleDeckElement> Wide(const ReconnectionBattleDeck& d, BattleDeckElement& hero) {
  std::vector<BattleDeckElement> units;
  for (const auto& u : d.units) units.push_back(u.ToBattleDeckElement());
  hero = d.hero.ToBattleDeckElement();
  return units;
}

std::vector<battle::units::ReconnectionDetailedUnitState> DecodeUnitStates(const std::string& text) {
  std::vector<battle::units::ReconnectionDetailedUnitState> states;
  auto list = core::SerializeExtension::DeserializeData<ReconnectionUnitStateList>(text);
  if (!list) return states;
  for (const auto& st : list->unitStates) states.push_back(st.value_or(battle::units::ReconnectionDetailedUnitState{}));
  return states;
}

// The joker bombs lying on the path showed when they arrived, before this
// phone knew its player: each takes its place on the thrower's side again.
void ShowLyingBombs(const battle::flow::BaseGameManager& m) {
  auto* net = platform::net::Network::Of(m.runtime());
  if (!net) return;
  for (auto* identity : net->client().spawned())
    if (auto* bomb = identity->gameObject().GetComponent<battle::abilities::JokerBomb>()) bomb->ShowIfLying();
}

}  // namespace

std::string BuildReconnectionData(battle::flow::BaseGameManager& m, battle::flow::MatchScene& scene, int p) {
  const int other = 1 - p;
  ReconnectionGameStateSerializable s;
  s.userName = p == 0 ? m.userName : m.opponentName;
  s.opponentName = p == 0 ? m.opponentName : m.userName;
  s.userAvatarID = p == 0 ? m.userAvatarID : m.opponentAvatarID;
  s.opponentAvatarID = p == 0 ? m.opponentAvatarID : m.userAvatarID;
  s.user1Deck = Compact(m.userBattleDeck, m.userBattleHero);
  s.user2Deck = Compact(m.opponentBattleDeck, m.opponentBattleHero);
  s.user1powerUpLevels = PowerUps(scene.unitManager(0));
  s.user2powerUpLevels = PowerUps(scene.unitManager(1));
  s.wave = static_cast<uint8_t>(m.Wave.Get());
  s.currentBossIndex = static_cast<uint8_t>(m.currentBossIndex.Get());
  const auto timers = m.ServerGetHeroSpellTimerValues();
  const auto cooldowns = m.ServerGetHeroSpellCooldowns();
  for (size_t i = 0; i < 2; ++i) {
    s.heroSpellTimers[i] = timers[i];
    s.heroSpellCooldowns[i] = cooldowns[i];
  }
  s.userUnitDetailedStates = UnitStateListText(scene, p);
  s.opponentUnitDetailedStates = UnitStateListText(scene, other);
  s.player1RobotId = scene.unitManager(p).RobotCounter();
  s.player2RobotId = scene.unitManager(other).RobotCounter();
  s.criticalDamages = std::vector<int32_t>{m.CriticalDamages[static_cast<size_t>(p)],
                                           m.CriticalDamages[static_cast<size_t>(other)]};
  s.modifierId = m.CurrentModifierId();
  s.poseidonWaves = PoseidonWavesOf(scene);
  return core::SerializeExtension::SerializeData(s);
}

void SetLocalPlayerOfBoards(battle::flow::MatchScene& scene, int localPlayerIndex) {
  auto* boards = scene.boardsNetwork();
  if (!boards) return;
  boards->SetLocalPlayerIndex(localPlayerIndex);
  auto& object = boards->gameObject();
  if (auto* attacks = object.GetComponent<battle::flow::NetworkAttackSync>()) attacks->SetLocalPlayerIndex(localPlayerIndex);
  for (auto* traps : object.GetComponents<battle::flow::TrapSynchroniser>()) traps->SetLocalPlayerIndex(localPlayerIndex);
}

void ClearOnConnectionLoss(battle::flow::BaseGameManager& m, battle::flow::MatchScene& scene) {
  try {
    scene.unitManager(0).ReconnectionClear();
    scene.unitManager(1).ReconnectionClear();
    if (auto* targets = scene.targets()) targets->ReconnectionClear();
    if (auto* spawner = scene.spawner())
      if (auto* pooler = spawner->gameObject().GetComponent<battle::enemies::ObjectPooler>()) pooler->ReconnectionClear();
    if (auto* screen = m.screen()) screen->OnReconnectionClear();
  } catch (const std::exception& e) {
    core::KZEventLogger::EventLog(core::EventLogLevel::Fatal, core::EventLogType::Error, "ReconnectionClear",
                                  std::string("Error: ") + e.what());
    platform::log::Error("ReconnectionClear: {}", e.what());
  }
}

bool ApplyReconnectionData(const std::string& text, battle::flow::BaseGameManager& m, battle::flow::MatchScene& scene,
                           int localPlayerIndex) {
  auto s = core::SerializeExtension::DeserializeData<ReconnectionGameStateSerializable>(text);
  if (!s || s->user1Deck.units.size() != battle::flow::DECK_SIZE ||
      s->user2Deck.units.size() != battle::flow::DECK_SIZE)
    return false;
  // Decks by player index: the local view puts the client's own first.
  const auto& own = localPlayerIndex == 0 ? s->user1Deck : s->user2Deck;
  const auto& theirs = localPlayerIndex == 0 ? s->user2Deck : s->user1Deck;
  m.SetLocalPlayerIndex(localPlayerIndex);
  m.userName = s->userName;
  m.opponentName = s->opponentName;
  m.userAvatarID = s->userAvatarID;
  m.opponentAvatarID = s->opponentAvatarID;
  m.userBattleDeck = Wide(own, m.userBattleHero);
  m.opponentBattleDeck = Wide(theirs, m.opponentBattleHero);
  // The robot counters ("user" order: the client's own board first) and the
  // critical damages.
  scene.unitManager(0).SetRobotCounter(s->player1RobotId);
  scene.unitManager(1).SetRobotCounter(s->player2RobotId);
  if (s->criticalDamages && s->criticalDamages->size() == 2)
    m.CriticalDamages = {(*s->criticalDamages)[0], (*s->criticalDamages)[1]};
  if (s->modifierId) m.ReconnectionSelectArenaModifier(*s->modifierId);
  scene.boardPort(0).SetBattleDeck(m.userBattleDeck, m.userBattleHero);
  scene.boardPort(1).SetBattleDeck(m.opponentBattleDeck, m.opponentBattleHero);
  m.SetSpawnerIndexList();
  SetPowerUps(scene.unitManager(0), localPlayerIndex == 0 ? s->user1powerUpLevels : s->user2powerUpLevels);
  SetPowerUps(scene.unitManager(1), localPlayerIndex == 0 ? s->user2powerUpLevels : s->user1powerUpLevels);
  // Both heroes' spells in the local view (the casts the server reports play on them).
  scene.heroSpells().Initialize(0, m.userBattleHero);
  scene.heroSpells().Initialize(1, m.opponentBattleHero);
  // Hero-spell timers and the Poseidon waves in flight, by player index.
  m.SetHeroSpellTimersOnReconnection({s->heroSpellTimers[0], s->heroSpellTimers[1]},
                                     {s->heroSpellCooldowns[0], s->heroSpellCooldowns[1]});
  if (s->poseidonWaves) RebuildPoseidonWaves(scene, *s->poseidonWaves, localPlayerIndex, m.IsCoop());
  ShowLyingBombs(m);
  // The boards: every unit object onto its record's slot, then each occupied
  // slot summoned with its detailed state and restored from its record.
  if (auto* boards = scene.boardsNetwork()) {
    SetLocalPlayerOfBoards(scene, localPlayerIndex);
    boards->ReconnectionSetBoardState(DecodeUnitStates(s->userUnitDetailedStates.value_or("")),
                                      DecodeUnitStates(s->opponentUnitDetailedStates.value_or("")));
  }
  // The enemies: the target lists drop what they held, and every live copy
  // asks the server for its values; the answer puts it back on its path where
  // the server's enemy walks. The lists are only emptied, not cleared: a
  // clear ends every copy they hold, and a copy the server spawned since the
  // rejoin is already among them and alive.
  if (auto* targets = scene.targets()) targets->ResetLists();
  if (auto* spawner = scene.spawner())
    if (auto* pooler = spawner->gameObject().GetComponent<battle::enemies::ObjectPooler>())
      pooler->HandlePlayerReconnection(localPlayerIndex);
  if (auto* time = NetworkTimeManager::Instance()) time->SyncSemiDwarfesStates();
  if (auto* coop = dynamic_cast<battle::flow::BaseCoOpGameManager*>(&m)) coop->RefreshCoopRewardsOnReconnect();
  // The restored match plays on.
  m.ChangeIsPlaying(true, false);
  return true;
}

}  // namespace network::match
