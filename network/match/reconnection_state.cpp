#include "network/match/reconnection_state.h"

#include "battle/flow/network_attack_sync.h"
#include "battle/flow/network_traps.h"
#include "battle/units/networked_unit_manager.h"
#include "network/match/reconnection_records.h"

namespace network::match {

using battle::flow::BattleDeckElement;
using battle::flow::ReconnectionBattleDeck;

namespace {

ReconnectionBattleDeck Compact(const std::vector<BattleDeckElement>& units, const BattleDeckElement& hero) {
  ReconnectionBattleDeck d = ReconnectionGameStateSerializable::DefaultDeck();
  for (size_t i = 0; i < units.size() && i < d.units.size(); ++i) d.units[i] = units[i].ToReconnectionBattleDeckElement();
  d.hero = hero.ToReconnectionBattleDeckElement();
  return d;
}

std::vector<uint8_t> PowerUps(const std::vector<BattleDeckElement>& units) {
  std::vector<uint8_t> levels;
  for (const auto& u : units) levels.push_back(static_cast<uint8_t>(u.powerUpLevel));
  return levels;
}

std::vector<BattleDeckElement> Wide(const ReconnectionBattleDeck& d, BattleDeckElement& hero) {
  std::vector<BattleDeckElement> units;
  for (const auto& u : d.units) units.push_back(u.ToBattleDeckElement());
  hero = d.hero.ToBattleDeckElement();
  return units;
}

std::string UnitStates(battle::flow::MatchScene& scene, int playerIndex) {
  ReconnectionUnitStateList list;
  if (auto* boards = scene.boardsNetwork()) {
    auto states = boards->GetDetailedUnitStates(playerIndex);
    for (size_t k = 0; k < states.size() && k < list.unitStates.size(); ++k) list.unitStates[k] = states[k];
  }
  return core::SerializeExtension::SerializeData(list);
}

std::vector<battle::units::ReconnectionDetailedUnitState> DecodeUnitStates(const std::string& text) {
  std::vector<battle::units::ReconnectionDetailedUnitState> states;
  auto list = core::SerializeExtension::DeserializeData<ReconnectionUnitStateList>(text);
  if (!list) return states;
  for (const auto& st : list->unitStates) states.push_back(st.value_or(battle::units::ReconnectionDetailedUnitState{}));
  return states;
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
  s.user1powerUpLevels = PowerUps(m.userBattleDeck);
  s.user2powerUpLevels = PowerUps(m.opponentBattleDeck);
  s.wave = static_cast<uint8_t>(m.Wave.Get());
  s.currentBossIndex = static_cast<uint8_t>(m.currentBossIndex.Get());
  for (int i = 0; i < 2; ++i) {
    s.heroSpellTimers[static_cast<size_t>(i)] =
        static_cast<size_t>(i) < m.heroSpellTimerValues.size() ? m.heroSpellTimerValues[static_cast<size_t>(i)] : 1.0f;
    s.heroSpellCooldowns[static_cast<size_t>(i)] = m.GetDefaultHeroSpellCooldown(i);
  }
  s.userUnitDetailedStates = UnitStates(scene, p);
  s.opponentUnitDetailedStates = UnitStates(scene, other);
  s.criticalDamages = std::vector<int32_t>{m.CriticalDamages[static_cast<size_t>(p)],
                                           m.CriticalDamages[static_cast<size_t>(other)]};
  s.modifierId = m.CurrentModifierId();
  s.poseidonWaves = ReconnectionPoseidonWavesSerializable{};
  return core::SerializeExtension::SerializeData(s);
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
  m.userName = s->userName;
  m.opponentName = s->opponentName;
  m.userAvatarID = s->userAvatarID;
  m.opponentAvatarID = s->opponentAvatarID;
  m.userBattleDeck = Wide(own, m.userBattleHero);
  m.opponentBattleDeck = Wide(theirs, m.opponentBattleHero);
  if (s->criticalDamages && s->criticalDamages->size() == 2)
    m.CriticalDamages = {(*s->criticalDamages)[0], (*s->criticalDamages)[1]};
  scene.boardPort(0).SetBattleDeck(m.userBattleDeck, m.userBattleHero);
  scene.boardPort(1).SetBattleDeck(m.opponentBattleDeck, m.opponentBattleHero);
  // The boards: every unit object onto its record's slot, then each occupied
  // slot summoned with its detailed state and restored from its record.
  if (auto* boards = scene.boardsNetwork()) {
    boards->SetLocalPlayerIndex(localPlayerIndex);
    auto& object = boards->gameObject();
    if (auto* attacks = object.GetComponent<battle::flow::NetworkAttackSync>()) attacks->SetLocalPlayerIndex(localPlayerIndex);
    for (auto* traps : object.GetComponents<battle::flow::TrapSynchroniser>()) traps->SetLocalPlayerIndex(localPlayerIndex);
    boards->ReconnectionSetBoardState(DecodeUnitStates(s->userUnitDetailedStates.value_or("")),
                                      DecodeUnitStates(s->opponentUnitDetailedStates.value_or("")));
  }
  return true;
}

}  // namespace network::match
