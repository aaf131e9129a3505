/*
 * Answers the bot's questions about both boards and picks which two of its units to merge. The
 * counts and single-unit searches walk Units(), while the attack searches leave their choice in
 * member fields that some pair finders compare against, so those fields must be filled first. A
 * pair finder clears MergeUnitList, hands its pair to Stage and returns true. TryUnitMerge then
 * takes the two units from MergeUnitList and passes them to AttemptMerge, which asks the match. A
 * refused merge is remembered with the look of both units, and StageFirstPair passes over that
 * pair until one of them changes.
 */
#include "battle/bot/bot_manager.h"

#include <algorithm>
#include <limits>

namespace battle::bot {
namespace {


}  // namespace

// Tries the pairs in board order, the earlier unit as the first argument, and stops at the first
// that passes. It does not empty MergeUnitList, so callers do that beforehand. Many callers test
// just the first unit and leave the second to Mergeable.
template <class Accept>
bool BotManager::StageFirstPair(Accept accept) {
  const auto& list = Units();
  for (size_t i = 0; i < list.size(); ++i) {
    // Starting at i + 1 keeps a unit from pairing with itself and visits a pair in one order only.
    for (size_t j = i + 1; j < list.size(); ++j) {
      if (Mergeable(*list[i], *list[j]) && !WasRefused(*list[i], *list[j]) && accept(*list[i], *list[j])) {
        Stage(*list[i], *list[j]);
        return true;
      }
    }
  }
  return false;
}

// ---- counts and sums ----

int BotManager::FindUnitCountForUnit(int kind) const {
  return static_cast<int>(std::count_if(Units().begin(), Units().end(), [&](Unit* u) { return u->Index() == kind; }));
}

// Counts units at this level or above; FindUnitCountWithRank wants the exact level. With levels 1,
// 2 and 3 on the board and level 2 asked, this gives 2 and the other gives 1.
int BotManager::FindUnitCountForUnit(int kind, int level) const {
  return static_cast<int>(std::count_if(Units().begin(), Units().end(),
                                        [&](Unit* u) { return u->Index() == kind && u->MergeLevel() >= level; }));
}

int BotManager::FindUnitCountWithRank(int kind, int level) const {
  return static_cast<int>(std::count_if(Units().begin(), Units().end(),
                                        [&](Unit* u) { return u->Index() == kind && u->MergeLevel() == level; }));
}

// Adds up levels rather than units: three units at levels 1, 1 and 3 give 5. No unit of the kind
// gives 0.
int BotManager::FindMergeRankForUnit(int kind) const {
  int sum = 0;
  for (Unit* u : Units())
    if (u->Index() == kind) sum += u->MergeLevel();
  return sum;
}

int BotManager::FindHighestRankOfUnit(int kind) const {
  int best = 0;
  for (Unit* u : Units())
    if (u->Index() == kind) best = std::max(best, u->MergeLevel());
  return best;
}

// Looks at the first five cards at most and returns -1 for a kind that is not among them.
// FindUpgradeCountForUnit tests for that before it indexes the deck, and reports such a kind as 0
// upgrades.
int BotManager::DeckSlotOfKind(int kind) const {
  const auto& deckCards = match_->BattleDeck(botUserIndex);
  for (size_t slot = 0; slot < deckCards.size() && slot < 5; ++slot)
    if (deckCards[slot].index == kind) return static_cast<int>(slot);
  return -1;
}

int BotManager::FindUpgradeCountForUnit(int kind) const {
  const int slot = DeckSlotOfKind(kind);
  return slot < 0 ? 0 : match_->BattleDeck(botUserIndex)[static_cast<size_t>(slot)].powerUpLevel;
}

// The given unit counts too when it is of this kind and in Units(), so a result of 1 may be the
// unit itself. The row version works the same way.
int BotManager::GetColumnSpecificUnitCount(const Unit& unit, int kind) const {
  const int x = BotBoard().GetGridSlot(unit).x;
  int n = 0;
  for (Unit* u : Units())
    if (u->Index() == kind && BotBoard().GetGridSlot(*u).x == x) ++n;
  return n;
}

int BotManager::GetRowSpecificUnitCount(const Unit& unit, int kind) const {
  const int y = BotBoard().GetGridSlot(unit).y;
  int n = 0;
  for (Unit* u : Units())
    if (u->Index() == kind && BotBoard().GetGridSlot(*u).y == y) ++n;
  return n;
}

// Rebuilds the kind and count list from the board, kinds in the order they are first met. Negative
// indexes are skipped: 4, -1, 7, 4 becomes (4, 2), (7, 1).
void BotManager::GetUnitPairs() {
  unitPairs.clear();
  for (int kind : BotBoard().GetAllUnitIndexes()) {
    if (kind < 0) continue;
    auto it = std::find_if(unitPairs.begin(), unitPairs.end(), [&](const auto& p) { return p.first == kind; });
    if (it == unitPairs.end()) unitPairs.emplace_back(kind, 1);
    else ++it->second;
  }
}

float BotManager::GetUnitDPS(const Unit& unit) const {
  const auto& attack = unit.model.attack;
  // A unit without an attack, or with no damage or interval, rates 0, which also keeps the
  // division below from a zero interval. Damage 30 every 0.5 gives 60.
  if (!attack || attack->attackInterval <= 0 || attack->currentDamage <= 0) return 0;
  return static_cast<float>(attack->currentDamage) / attack->attackInterval;
}

bool BotManager::IsUnitTypeDamage(const Unit& unit) const { return unit.model.unitType == core::UnitType::Damage; }

// ---- single units ----

Unit* BotManager::FindSpecificUnitWithMergeLevel(int kind, int level, bool debuffed) const {
  // With debuffed false the state is not looked at, so a debuffed unit can be returned as well.
  for (Unit* u : Units())
    if (u->Index() == kind && u->MergeLevel() == level && (!debuffed || Debuffed(*u))) return u;
  return nullptr;
}

Unit* BotManager::FindSpecificUnitWithAnyLevel(int kind, const std::vector<Unit*>& list) const {
  for (Unit* u : list)
    if (u->Index() == kind) return u;
  return nullptr;
}

std::vector<Unit*> BotManager::FindSpecificUnitsWithMergeLevel(int kind, int level,
                                                                const std::vector<Unit*>& list) const {
  std::vector<Unit*> out;
  for (Unit* u : list)
    if (u->Index() == kind && u->MergeLevel() == level) out.push_back(u);
  return out;
}

// The given unit is excluded by address, so another unit of its kind and level still qualifies
// unless that kind is the excluded one.
Unit* BotManager::FindUnitExceptGiven(int excludedKind, const Unit& given, const std::vector<Unit*>& list) const {
  for (Unit* u : list)
    if (u != &given && u->Index() != excludedKind && u->MergeLevel() == given.MergeLevel()) return u;
  return nullptr;
}

Unit* BotManager::FindTransformableUnit(const Unit& given) const {
  for (Unit* u : Units()) {
    if (u == &given || u->MergeLevel() != given.MergeLevel()) continue;
    if (std::find(TransformableUnitIndexes.begin(), TransformableUnitIndexes.end(), u->Index()) !=
        TransformableUnitIndexes.end())
      return u;
  }
  return nullptr;
}

// Null means either that no unit has this kind and level or that all of them already carry the
// buff.
Unit* BotManager::FindNurseUnbuffedUnit(int level, int kind) const {
  for (Unit* u : Units())
    if (u->Index() == kind && u->MergeLevel() == level && !match_->HasNurseBuff(*u)) return u;
  return nullptr;
}

Unit* BotManager::FindAnyUnitWithAttackType(int level) {
  std::vector<Unit*> candidates;
  for (Unit* u : Units())
    if (IsUnitTypeDamage(*u) && u->MergeLevel() == level) candidates.push_back(u);
  if (candidates.empty()) return nullptr;
  // A lone candidate is returned without a draw, because the range below would be empty.
  if (candidates.size() == 1) return candidates[0];
  // The draw never reaches the last candidate.
  return candidates[static_cast<size_t>(RandomInt(0, static_cast<int>(candidates.size()) - 1))];
}

bool BotManager::CheckIfCloseNeighboursHaveSpecificUnit(const Unit& unit, int kind) const {
  std::vector<Unit*> neighbours;
  BotBoard().GetUnitNeighbours(BotBoard().GetGridSlot(unit), neighbours);
  // Neighbour entries may be null or empty units; both are passed over before the kind is
  // compared.
  return std::any_of(neighbours.begin(), neighbours.end(),
                     [&](Unit* n) { return n && !n->IsEmptyUnit() && n->Index() == kind; });
}

void BotManager::FindHighestAttackUnit() {
  // Starting below zero lets a damage unit that rates 0 be chosen. On equal ratings the earlier
  // unit stays, and with no damage unit on the board HighestAttackUnit keeps its former value.
  float best = -std::numeric_limits<float>::infinity();
  for (Unit* u : Units()) {
    if (!IsUnitTypeDamage(*u)) continue;
    const float dps = GetUnitDPS(*u);
    if (dps > best) {
      best = dps;
      HighestAttackUnit = u;
    }
  }
}

// A randomly drawn unit is the mark to beat, and damage units of the asked level replace it only
// with a higher DPS. The result can therefore differ between calls on the same board. With fewer
// than four units the field is left as it was.
void BotManager::FindHighestAttackUnitWithMergeLevel(int level, bool nurse) {
  const auto& list = Units();
  if (list.size() < 4) return;
  Unit* c = list[static_cast<size_t>(RandomInt(0, static_cast<int>(list.size())))];
  // One more draw if the first unit is not a damage unit. If this one is not either, it is kept as
  // the result and nothing is compared.
  if (!IsUnitTypeDamage(*c)) c = list[static_cast<size_t>(RandomInt(0, static_cast<int>(list.size())))];
  if (IsUnitTypeDamage(*c)) {
    for (Unit* u : list) {
      if (!IsUnitTypeDamage(*u) || u->MergeLevel() != level) continue;
      if (nurse && match_->HasNurseBuff(*u)) continue;
      if (GetUnitDPS(*u) > GetUnitDPS(*c)) c = u;
    }
  }
  HighestAttackUnitWithMergeLevel = c;
}

// The first non-damage unit on the board wins outright. Only when all are damage units does the
// lowest DPS decide: DPS 20, then 5, then a non-damage unit gives the last one.
void BotManager::FindLowestAttackUnit() {
  const auto& list = Units();
  if (list.empty()) return;
  Unit* c = list.front();
  for (Unit* u : list) {
    // Once a non-damage unit is chosen the search is over, which also covers a board that starts
    // with one.
    if (!IsUnitTypeDamage(*c)) break;
    if (!IsUnitTypeDamage(*u)) {
      c = u;
      continue;
    }
    // RAGE and GNOMIES never replace the current choice on DPS, though either can be the starting
    // unit.
    if (GetUnitDPS(*u) < GetUnitDPS(*c) && u->Index() != K(core::UnitName::RAGE) &&
        u->Index() != K(core::UnitName::GNOMIES))
      c = u;
  }
  LowestAttackUnit = c;
}

void BotManager::FindLowestAttackUnitWithMergeLevel(int level) {
  float lowest = std::numeric_limits<float>::infinity();
  for (Unit* u : Units()) {
    // A non-damage unit of the asked level ends the search at once, even if an earlier unit had
    // already been stored on its DPS.
    if (!IsUnitTypeDamage(*u) && u->MergeLevel() == level) {
      LowestAttackUnitWithMergeLevel = u;
      return;
    }
    const float dps = GetUnitDPS(*u);
    if (dps < lowest) {
      lowest = dps;
      LowestAttackUnitWithMergeLevel = u;
    }
  }
}

// ---- pair finders ----

bool BotManager::ToxicSwampRule() const {
  return match_->ArenaIndex() == static_cast<int>(core::Arenas::ToxicSwamp) &&
         static_cast<int>(Units().size()) < FULL_BOARD;
}

// The hacked-unit attempt comes before the arena rule, so the rule cannot hold it back. After that
// a debuffed pair is preferred to a plain one. maxLevel bounds the debuffed search; the plain
// search needs it to be at least 1 but takes pairs of any level.
bool BotManager::FindMergeableGiven(int kind, int maxLevel) {
  if (TryMergeGivenHackedUnit(kind)) return true;
  if (ToxicSwampRule()) return false;
  MergeUnitList.clear();
  if (FindMergeableGivenDebuffed(kind, maxLevel)) return true;
  if (maxLevel >= 1) return StageFirstPair([&](Unit& a, Unit&) { return a.Index() == kind; });
  return false;
}

// The first unit must be debuffed and below maxLevel. Its partner is a later unit of the same kind
// and level, preferably debuffed too. For three equal units where the first and third are
// debuffed, the first and third are staged, not the first and second.
bool BotManager::FindMergeableGivenDebuffed(int kind, int maxLevel) {
  MergeUnitList.clear();
  const auto& list = Units();
  for (size_t i = 0; i < list.size(); ++i) {
    Unit& a = *list[i];
    if (a.Index() != kind || a.MergeLevel() >= maxLevel || !Debuffed(a)) continue;
    Unit* fallback = nullptr;
    for (size_t j = i + 1; j < list.size(); ++j) {
      Unit& b = *list[j];
      if (b.Index() != kind || b.MergeLevel() != a.MergeLevel()) continue;
      if (Debuffed(b)) {
        Stage(a, b);
        return true;
      }
      // Only the first plain partner is remembered; the scan goes on in case a debuffed one
      // follows.
      if (!fallback) fallback = &b;
    }
    if (fallback) {
      Stage(a, *fallback);
      return true;
    }
  }
  return false;
}

bool BotManager::FindMergeableGivenLowest(int kind) {
  if (ToxicSwampRule()) return false;
  MergeUnitList.clear();
  // Each level gets a full pass over the board, so a level 1 pair at the end is taken before a
  // level 2 pair at the front.
  for (int level = 1; level <= 4; ++level)
    if (StageFirstPair([&](Unit& a, Unit&) { return a.Index() == kind && a.MergeLevel() == level; })) return true;
  return false;
}

bool BotManager::FindMergeableExceptNeighbourGiven(int kind, int neighbourKind) {
  if (TryMergeGivenHackedUnit(kind)) return true;
  if (ToxicSwampRule()) return false;
  MergeUnitList.clear();
  // Both units must be free of the neighbour kind, since the merge uses up a place on either side.
  return StageFirstPair([&](Unit& a, Unit& b) {
    return a.Index() == kind && !CheckIfCloseNeighboursHaveSpecificUnit(a, neighbourKind) &&
           !CheckIfCloseNeighboursHaveSpecificUnit(b, neighbourKind);
  });
}

// Searches the caller's list, not the whole board. Earlier refusals are not looked up here;
// AttemptMerge turns such a pair down later.
bool BotManager::FindMergeableUnitsWithGivenRank(const std::vector<Unit*>& list, int kind, int level) {
  MergeUnitList.clear();
  for (size_t i = 0; i < list.size(); ++i)
    for (size_t j = i + 1; j < list.size(); ++j) {
      Unit& a = *list[i];
      Unit& b = *list[j];
      if (a.Index() == kind && b.Index() == kind && a.MergeLevel() == level && b.MergeLevel() == level) {
        Stage(a, b);
        return true;
      }
    }
  return false;
}

// Reads LowestAttackUnit without refreshing it, so FindLowestAttackUnit has to run first. The unit
// is matched by address: another of the same kind and level does not count as the first of the
// pair.
bool BotManager::FindMergeablesWithGivenRank(const std::vector<Unit*>& list, int level) {
  MergeUnitList.clear();
  for (size_t i = 0; i < list.size(); ++i)
    for (size_t j = i + 1; j < list.size(); ++j) {
      Unit& a = *list[i];
      Unit& b = *list[j];
      if (&a == LowestAttackUnit && a.Index() == b.Index() && a.MergeLevel() == level && b.MergeLevel() == level) {
        Stage(a, b);
        return true;
      }
    }
  return false;
}

bool BotManager::FindMergeableWithGivenRankExceptGiven(int kind, int level) {
  MergeUnitList.clear();
  return StageFirstPair([&](Unit& a, Unit&) { return a.Index() != kind && a.MergeLevel() >= level; });
}

bool BotManager::FindMergeablesExceptGiven(int kind) {
  MergeUnitList.clear();
  return StageFirstPair([&](Unit& a, Unit&) { return a.Index() != kind; });
}

bool BotManager::FindMergeablesExceptGivenList(const std::vector<int>& kinds) {
  MergeUnitList.clear();
  return StageFirstPair(
      [&](Unit& a, Unit&) { return std::find(kinds.begin(), kinds.end(), a.Index()) == kinds.end(); });
}

bool BotManager::GetRandomMergeables() {
  MergeUnitList.clear();
  return StageFirstPair([&](Unit& a, Unit&) {
    return a.Index() != K(core::UnitName::SEVEN_DWARVES) && a.Index() != K(core::UnitName::CYBORC);
  });
}

bool BotManager::GetLowestAttackMergeables() {
  if (ToxicSwampRule()) return false;
  // Must precede the scan, whose filter accepts only pairs that begin with this unit.
  FindLowestAttackUnit();
  MergeUnitList.clear();
  using core::UnitName;
  return StageFirstPair([&](Unit& a, Unit&) {
    const int k = a.Index();
    return &a == LowestAttackUnit && k != K(UnitName::SEVEN_DWARVES) && k != K(UnitName::CYCLOPS) &&
           k != K(UnitName::BARBARIAN) && k != K(UnitName::MANIAC);
  });
}

// Pairs a MENTOR with a unit of its own level, the MENTOR first. LowestAttackUnit is left out as
// it was last computed, since this method does not refresh it.
bool BotManager::FindMentorForMergeRandom() {
  MergeUnitList.clear();
  using core::UnitName;
  for (Unit* m : Units()) {
    if (m->Index() != K(UnitName::MENTOR)) continue;
    for (Unit* u : Units()) {
      if (u == m || u->MergeLevel() != m->MergeLevel()) continue;
      if (u->Index() == K(UnitName::SWITCHERO) || u->Index() == K(UnitName::MANA_MAMA) || u == LowestAttackUnit ||
          WasRefused(*m, *u))
        continue;
      Stage(*m, *u);
      return true;
    }
  }
  return false;
}

bool BotManager::FindMentorMergeablesForHighestDPSUnit() {
  MergeUnitList.clear();
  for (Unit* m : Units()) {
    if (m->Index() != K(core::UnitName::MENTOR)) continue;
    for (Unit* u : Units()) {
      if (u == m || u->MergeLevel() != m->MergeLevel() || WasRefused(*m, *u)) continue;
      // Searched again for each candidate, with a new random start each time, so the unit to match
      // can change during the loop.
      FindHighestAttackUnitWithMergeLevel(m->MergeLevel(), false);
      if (u == HighestAttackUnitWithMergeLevel) {
        Stage(*m, *u);
        return true;
      }
    }
  }
  return false;
}

bool BotManager::FindNurseMergeablesForHighestDPSUnit() {
  MergeUnitList.clear();
  for (Unit* n : Units()) {
    if (n->Index() != K(core::UnitName::NURSE)) continue;
    for (Unit* u : Units()) {
      if (u == n || u->MergeLevel() != n->MergeLevel() || match_->HasNurseBuff(*u) || WasRefused(*n, *u)) continue;
      // Passing true leaves buffed units out of the comparison, in line with the test above that
      // skips them as partners.
      FindHighestAttackUnitWithMergeLevel(n->MergeLevel(), true);
      if (u == HighestAttackUnitWithMergeLevel) {
        Stage(*n, *u);
        return true;
      }
    }
  }
  return false;
}

// ---- conditions ----

bool BotManager::CheckBotEnemyCompletionPercentage(float limit) const {
  return match_->EnemyCompletion(botUserIndex) > limit;
}

bool BotManager::CheckOpponentEnemyCompletionPercentage(float limit) const {
  return match_->EnemyCompletion(opponentUserIndex) > limit;
}

bool BotManager::CheckBotEnemyCompletion() const {
  return match_->EnemyCompletion(botUserIndex) > match_->EnemyCompletion(opponentUserIndex);
}

// The lead must exceed the difference: with the opponent at 12 merges and the bot at 8, a
// difference of 3 gives true and 4 gives false.
bool BotManager::CheckIfBotHasXLessMergeCount(int difference) const {
  return match_->GetUserMergeCount(opponentUserIndex) - match_->GetUserMergeCount(botUserIndex) > difference;
}

bool BotManager::CheckBotHasEqualMergeCount() const {
  return match_->GetUserMergeCount(opponentUserIndex) == match_->GetUserMergeCount(botUserIndex);
}

bool BotManager::CheckUnitOnBotBoard(int kind) const { return FindUnitCountForUnit(kind) > 0; }

bool BotManager::CheckUnitOnOpponentBoard(int kind) const {
  if (!opponentActiveUnitList) return false;
  return std::any_of(opponentActiveUnitList->begin(), opponentActiveUnitList->end(),
                     [&](Unit* u) { return u->Index() == kind; });
}

// True from three level 1 CLOCK units on the opponent's board; without an opponent list it is
// false.
bool BotManager::CheckIfClockMergeNeeded() const {
  if (!opponentActiveUnitList) return false;
  return std::count_if(opponentActiveUnitList->begin(), opponentActiveUnitList->end(), [](Unit* u) {
           return u->Index() == K(core::UnitName::CLOCK) && u->MergeLevel() == 1;
         }) > 2;
}

// Five summons at the present cost plus 50 in reserve: a cost of 20 needs 150 mana.
bool BotManager::CheckIfHasEnoughManaToXSummon() const {
  return match_->PlayerMana(botUserIndex) >= 5 * match_->PlayerSummonCost(botUserIndex) + 50;
}

// Needs exactly two staged units and drops any other list. If both are paused the pair stays
// staged and nothing is asked.
bool BotManager::TryUnitMerge() {
  if (MergeUnitList.size() != 2) {
    MergeUnitList.clear();
    return false;
  }
  Unit* a = MergeUnitList[0];
  Unit* b = MergeUnitList[1];
  if (a->IsAnimatorPaused && b->IsAnimatorPaused) return false;
  // The unit dragged must not be paused, so a paused first unit becomes the target instead.
  if (a->IsAnimatorPaused) std::swap(a, b);
  return AttemptMerge(*a, *b);
}

// Order matters: a refusal of d onto t says nothing about t onto d. The looks must match as well,
// so a changed unit may be tried again.
bool BotManager::WasRefused(const Unit& d, const Unit& t) const {
  return std::any_of(refusedMerges_.begin(), refusedMerges_.end(), [&](const RefusedMerge& r) {
    return r.dragged == &d && r.target == &t && r.draggedLook == LookOf(d) && r.targetLook == LookOf(t);
  });
}

// True means the match was asked, not that the merge happened; false means this pair is already
// known to be refused.
bool BotManager::AskMerge(Unit& d, Unit& t) {
  if (WasRefused(d, t)) return false;
  AttemptMerge(d, t);
  return true;
}

bool BotManager::AttemptMerge(Unit& d, Unit& t) {
  // Records whose units have changed since no longer hold.
  std::erase_if(refusedMerges_, [](const RefusedMerge& r) {
    // Both pointers are followed here, so a recorded unit must still exist for as long as its
    // record does.
    return r.draggedLook != LookOf(*r.dragged) || r.targetLook != LookOf(*r.target);
  });
  if (WasRefused(d, t)) return false;
  if (match_->BotMerge(botUserIndex, d, t)) return true;
  // Known refusals have returned above, so the same pair with the same looks is not recorded
  // twice.
  refusedMerges_.push_back({&d, &t, LookOf(d), LookOf(t)});
  return false;
}

}  // namespace battle::bot
