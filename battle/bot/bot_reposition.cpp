// Repositioning with switcheroos (corner kinds to the edge slots, Rangers
// away from the leading enemy, Pom Pom Demons to slots with more
// neighbours) and the merges collected after a boss phase.
#include <algorithm>
#include <cmath>
#include <optional>

#include "battle/bot/bot_kinds.h"
#include "battle/bot/bot_manager.h"

namespace battle::bot {

namespace {

using core::UnitName;

using namespace kinds;
bool CornerKind(const Unit* u) {
  return Is(u, UnitName::SCARY_CROW) || Is(u, UnitName::BLACK_WIDOW) || Is(u, UnitName::BOXER);
}
// Columns 0 and 4 and row 2.
bool EdgeSlot(const units::GridSlot& s) { return s.x == 0 || s.x == 4 || s.y == 2; }
float Distance(platform::Vector3 a, platform::Vector3 b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// The first plan that acts ends the check, so Pom Pom Demons go before corner kinds and those
// before Rangers. The strategy pointer is tested as well as the deck flag because the object is
// created separately.
bool BotManager::CheckForRepositionLogics() {
  if (!deck.isSwitcherooInDeck) return false;
  if (deck.isPomPomInDeck && _pomPomDemonStrategy && _pomPomDemonStrategy->ApplyStrategy()) return true;
  if ((deck.isScaryCrowInDeck || deck.isBlackWidowInDeck || deck.isBoxerInDeck) && TryRepositionToCorners()) return true;
  return deck.isRangerInDeck && RepositionRanger();
}

bool BotManager::TryRepositionToCorners() {
  if (Units().empty()) return false;
  switcherooChangeList.clear();
  if (std::none_of(Units().begin(), Units().end(), CornerKind)) return false;
  for (Unit* s : Units()) {
    if (!Is(s, UnitName::SWITCHERO) || s->IsSleeping || s->IsSwitcheroSleeping || s->IsAnimatorPaused) continue;
    const bool switcherooOnEdge = EdgeSlot(SlotOf(*s));
    for (Unit* u : Units()) {
      // Only units of the switcheroo's own level are considered, and a pair refused before is
      // passed over so that another can be found.
      if (u == s || u->MergeLevel() != s->MergeLevel() || WasRefused(*s, *u)) continue;
      const bool unitOnEdge = EdgeSlot(SlotOf(*u));
      if (CornerKind(u)) {
        // Here the swap itself helps: the switcheroo holds an edge slot and the corner kind does
        // not. The search for this switcheroo then ends.
        if (switcherooOnEdge && !unitOnEdge) {
          switcherooChangeList.push_back(s);
          switcherooChangeList.push_back(u);
          break;
        }
      } else if (unitOnEdge && !switcherooOnEdge && !Is(u, UnitName::SWITCHERO)) {
        // Prepares a later swap by moving the switcheroo itself to the edge. For example, a
        // switcheroo at (2,1) pairs with an ordinary unit of its level at (0,1).
        switcherooChangeList.push_back(s);
        switcherooChangeList.push_back(u);
      }
    }
  }
  if (switcherooChangeList.size() < 2) return false;
  // The list may hold several pairs, but only the first is asked for. The tick counts as used
  // whatever the answer.
  AskMerge(*switcherooChangeList[0], *switcherooChangeList[1]);
  return true;
}

bool BotManager::RepositionRanger() {
  if (Units().empty()) return false;
  switcherooChangeList.clear();
  const std::optional<platform::Vector3> leading = match_->LeadingEnemyPosition(botUserIndex);
  // Distances are measured from the leading enemy, so without one there is nothing to compare.
  if (MyEnemyCount < 1 || !leading) return false;
  std::vector<Unit*> switcheroos;
  for (Unit* u : Units())
    if (Is(u, UnitName::SWITCHERO)) switcheroos.push_back(u);
  for (Unit* start : switcheroos) {
    // Finds the switcheroo farthest from the leading enemy; the starting one keeps its place only
    // on a tie for the greatest distance.
    Unit* far = start;
    for (Unit* s : switcheroos)
      if (Distance(s->WorldPosition(), *leading) > Distance(far->WorldPosition(), *leading)) far = s;
    for (Unit* r : Units()) {
      if (!Is(r, UnitName::RANGER) || r->MergeLevel() != far->MergeLevel() || WasRefused(*far, *r)) continue;
      // The swap must take the Ranger farther away: a switcheroo at distance 9 suits a Ranger at
      // 6, but not the reverse.
      if (Distance(far->WorldPosition(), *leading) > Distance(r->WorldPosition(), *leading)) {
        switcherooChangeList.push_back(far);
        switcherooChangeList.push_back(r);
        break;
      }
    }
  }
  if (switcherooChangeList.size() <= 1) return false;
  AskMerge(*switcherooChangeList[0], *switcherooChangeList[1]);
  return true;
}

void BotManager::CheckForUnitMergesAfterBossKill() {
  if (!isBotStarted) return;
  // Pairs left from an earlier boss are dropped at once, before the delay starts.
  afterBossMergeList.clear();
  // Each boss phase end runs its own steps; a second one beside the first
  // keeps its own pending calls.
  Invoke("CheckForUnitMergesAfterBossKillCollect", 5.0f, [this] {
    isBossJustKilled = true;
    int kind = -1;
    // Ninjas take precedence when the deck holds both kinds.
    if (deck.isNinjaInDeck) kind = K(UnitName::NINJA);
    else if (deck.isCyclopsInDeck) kind = K(UnitName::CYCLOPS);
    if (kind >= 0) {
      // Units at the highest rank are left out below, so the strongest one is not spent.
      const int highest = FindHighestRankOfUnit(kind);
      MergeUnitList.clear();
      const auto& list = Units();
      for (size_t i = 0; i < list.size(); ++i) {
        Unit* a = list[i];
        if (a->Index() != kind || a->MergeLevel() >= highest) continue;
        // Records each pairing once, earlier unit first. Three equal units a, b and c give a-b,
        // a-c and b-c, so pairs can share a unit, and TryMergeAfterBoss checks each pair again
        // when its turn comes.
        for (size_t j = i + 1; j < list.size(); ++j)
          if (list[j]->Index() == kind && list[j]->MergeLevel() == a->MergeLevel()) {
            afterBossMergeList.push_back(a);
            afterBossMergeList.push_back(list[j]);
          }
      }
    }
    // The flag stays up for 5 s, from 5 s to 10 s after the boss phase ended.
    Invoke("CheckForUnitMergesAfterBossKillEnd", 5.0f, [this] { isBossJustKilled = false; });
  });
}

bool BotManager::TryMergeAfterBoss() {
  // Works through the queue until one merge is accepted, so a refusal costs only that pair.
  while (afterBossMergeList.size() >= 2) {
    Unit* dragged = afterBossMergeList[0];
    Unit* target = afterBossMergeList[1];
    // The pair is removed before it is checked, which keeps a stale one from blocking the queue on
    // later calls.
    afterBossMergeList.erase(afterBossMergeList.begin(), afterBossMergeList.begin() + 2);
    // A pair whose units have since changed level or kind is passed over.
    if (!dragged->IsActive() || !target->IsActive() || dragged->Index() != target->Index() ||
        dragged->MergeLevel() != target->MergeLevel())
      continue;
    if (AskMerge(*dragged, *target)) return true;
  }
  return false;
}

}  // namespace battle::bot
