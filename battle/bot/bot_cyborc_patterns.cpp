// Cyborc lines: the bot records where its Cyborcs stand, builds complete
// columns, rows and crosses with switcheroo swaps (a switcheroo in the hole
// is swapped for a spare Cyborc of its level; another unit in the hole is
// swapped for a free switcheroo first), and picks Cyborc merges that keep
// the complete lines standing.
#include <algorithm>

#include "battle/bot/bot_kinds.h"
#include "battle/bot/bot_manager.h"

namespace battle::bot {

namespace {

using core::UnitName;

using namespace kinds;
// A slot without a unit can appear as a null pointer or as an empty-unit object. Both count as
// empty, and the searches below test this before they read a neighbour's merge level.
bool Empty(const Unit* u) { return !u || u->IsEmptyUnit(); }
int CyborcsIn(const std::vector<Unit*>& list) {
  return static_cast<int>(std::count_if(list.begin(), list.end(), [](const Unit* u) { return Is(u, UnitName::CYBORC); }));
}

}  // namespace

// One unit of another kind in the row is enough for false. This reads the board as it stands now,
// while the counts in CyborcList date from the last RecordCyborcs.
bool BotManager::IsRowBuffed(const Unit& cyborc) const {
  const auto& slot = SlotOf(cyborc);
  for (Unit* u : BotBoard().GetRowUnits(slot.y))
    if (!Is(u, UnitName::CYBORC)) return false;
  return true;
}

bool BotManager::IsColumnBuffed(const Unit& cyborc) const {
  const auto& slot = SlotOf(cyborc);
  for (Unit* u : BotBoard().GetColumnUnits(slot.x))
    if (!Is(u, UnitName::CYBORC)) return false;
  return true;
}

namespace {

// The row and column neighbours of a slot, copied (the board's query lists
// are overwritten by the next query).
std::vector<Unit*> RowOf(units::Board& board, const units::GridSlot& slot) { return board.GetRowNeighbours(slot); }
std::vector<Unit*> ColumnOf(units::Board& board, const units::GridSlot& slot) { return board.GetColumnNeighbours(slot); }

}  // namespace

// CyborcList is rebuilt from the board before any search, because the searches trust its line
// counts. True means that AskMerge accepted one swap; with no Cyborc on the board the list is left
// empty and nothing is searched.
bool BotManager::CyborcLogicTry() {
  if (Units().empty()) return false;
  CyborcList.clear();
  if (FindUnitCountForUnit(K(UnitName::CYBORC)) == 0) return false;
  RecordCyborcs();
  CyborcsToNotSwap.clear();
  patternedCyborcs.clear();
  // A cross is a column of 3 and a row of 5 that share one slot, 3 + 5 - 1 = 7 Cyborcs, so 8 leave
  // at least one to swap in. Once this branch is taken its answer is final: the column and row
  // searches are not tried even when it returns false.
  if (FindUnitCountForUnit(K(UnitName::CYBORC)) >= 8 && cyborcColumnCount >= 1) return FindPossibleCyborcPatternBuff();
  return FindPosibbleCyborcColumnBuff() || FindPosibbleCyborcRowBuff();
}

// Refreshes both CyborcList and BuffedCyborcs. The two merge searches for unbuffed Cyborcs read
// these lists, so CyborcMergeLogics calls this before them.
void BotManager::FindBuffedCyborcs() {
  BuffedCyborcs.clear();
  CyborcList.clear();
  RecordCyborcs();
  // The counts include the Cyborc itself, so 5 means a full row and 3 a full column; one of the
  // two is enough.
  for (const auto& c : CyborcList)
    if (c.RowCyborcCount == 5 || c.ColumnCyborcCount == 3) BuffedCyborcs.push_back(c.CyborcUnit);
}

// Appends without clearing, so a caller has to empty CyborcList first or the same Cyborc would be
// listed twice.
void BotManager::RecordCyborcs() {
  for (Unit* u : Units()) {
    if (!Is(u, UnitName::CYBORC)) continue;
    const auto& slot = SlotOf(*u);
    // The neighbour lists leave out the unit's own slot, hence the 1: a Cyborc with two others in
    // its row is recorded with a row count of 3.
    const int row = 1 + CyborcsIn(RowOf(BotBoard(), slot));
    const int column = 1 + CyborcsIn(ColumnOf(BotBoard(), slot));
    CyborcList.push_back({u, row, column, u->MergeLevel()});
  }
}

// The result is handed over in NotSpecialSwitcherooUnit, which is reset first and is null after a
// false return. Callers may dereference it only once this has returned true. The first match in
// unit order wins; sleeping and paused switcheroos are passed over.
bool BotManager::FindSwitcherooForCyborcSwap(int level) {
  NotSpecialSwitcherooUnit = nullptr;
  for (Unit* u : Units()) {
    if (Is(u, UnitName::SWITCHERO) && u->MergeLevel() == level && !u->IsSwitcheroSleeping && !u->IsAnimatorPaused) {
      NotSpecialSwitcherooUnit = u;
      return true;
    }
  }
  return false;
}

// Nothing is ranked here: the first entry in CyborcList order that may be given away is returned.
// A Cyborc in a full row or full column is never offered, nor is one listed in CyborcsToNotSwap.
// Passing `dragged` also skips partners already refused for that unit, so the next candidate gets
// its turn; null leaves that test out.
Unit* BotManager::FindWorstCyborcUnitWithMergeLevel(int level, const Unit* dragged) const {
  for (const auto& c : CyborcList)
    if (c.RowCyborcCount <= 4 && c.ColumnCyborcCount <= 2 && c.CyborcUnit->MergeLevel() == level &&
        !In(CyborcsToNotSwap, c.CyborcUnit) && !(dragged && WasRefused(*dragged, *c.CyborcUnit)))
      return c.CyborcUnit;
  return nullptr;
}

// Looser than the search above: only units already in patternedCyborcs are held back, so a Cyborc
// standing in some other full line can be given up for the cross.
Unit* BotManager::FindWorstCyborcUnitWithMergeLevelForPattern(int level) const {
  for (const auto& c : CyborcList)
    if (!In(patternedCyborcs, c.CyborcUnit) && c.CyborcUnit->MergeLevel() == level) return c.CyborcUnit;
  return nullptr;
}

bool BotManager::IsSpecificUnitWithMergeLevelExists(int kind, int level) const {
  return std::any_of(Units().begin(), Units().end(),
                     [&](Unit* u) { return u->Index() == kind && u->MergeLevel() == level; });
}

namespace {

// Two of a line's neighbours that a swap can fill: a unit (not a Cyborc,
// not empty) for whose level both a switcheroo and a Cyborc exist.
template <class Exists>
int HoleScore(const std::vector<Unit*>& neighbours, Exists exists) {
  // Empty slots score nothing, because a swap needs a unit to trade places with. A switcheroo
  // neighbour meets the switcheroo half of the test by itself. For a level-2 neighbour one point
  // needs a level-2 switcheroo and a level-2 Cyborc somewhere on the board.
  int score = 0;
  for (const Unit* n : neighbours) {
    if (Empty(n) || Is(n, UnitName::CYBORC)) continue;
    if (exists(K(UnitName::SWITCHERO), n->MergeLevel()) && exists(K(UnitName::CYBORC), n->MergeLevel())) ++score;
  }
  return score;
}

}  // namespace

// Filling a hole can take two calls. With two Cyborcs and a level-3 unit of another kind in the
// column, the first call swaps a level-3 switcheroo into the hole; a later call finds it there and
// swaps it for a spare level-3 Cyborc.
bool BotManager::FindPosibbleCyborcColumnBuff() {
  CyborcsToNotSwap.clear();
  auto exists = [this](int kind, int level) { return IsSpecificUnitWithMergeLevelExists(kind, level); };
  // The list may change under a merge; walk a copy.
  const std::vector<CyborcLogicStruct> list = CyborcList;
  for (const auto& c : list) {
    const std::vector<Unit*> column = ColumnOf(BotBoard(), SlotOf(*c.CyborcUnit));
    if (c.ColumnCyborcCount == 2) {
      // The column's own Cyborcs are protected before a spare is sought. With a column count of 2
      // they would pass the spare search, and taking one would only move the hole.
      CyborcsToNotSwap.push_back(c.CyborcUnit);
      for (Unit* n : column)
        if (Is(n, UnitName::CYBORC)) CyborcsToNotSwap.push_back(n);
      for (Unit* n : column) {
        if (Empty(n) || Is(n, UnitName::CYBORC)) continue;
        if (Is(n, UnitName::SWITCHERO)) {
          if (n->IsAnimatorPaused) continue;
          if (Unit* spare = FindWorstCyborcUnitWithMergeLevel(n->MergeLevel(), n); spare && AskMerge(*n, *spare)) {
            // Counted here alone, where a Cyborc goes into the last hole. The branch below only
            // brings a switcheroo there, which does not complete the column yet.
            ++cyborcColumnCount;
            return true;
          }
        } else if (FindSwitcherooForCyborcSwap(n->MergeLevel()) && !NotSpecialSwitcherooUnit->IsAnimatorPaused &&
                   AskMerge(*NotSpecialSwitcherooUnit, *n)) {
          return true;
        }
      }
    } else if (c.ColumnCyborcCount == 1) {
      // A lone Cyborc's column has two holes, so a score of 2 means that both can be filled; a
      // single Cyborc is not worth a swap otherwise.
      if (HoleScore(column, exists) != 2) continue;
      CyborcsToNotSwap.push_back(c.CyborcUnit);
      for (Unit* n : column) {
        if (Empty(n) || Is(n, UnitName::CYBORC)) continue;
        // Here a swap that brings in a switcheroo also requires a spare Cyborc of that level
        // beforehand, a condition the column of two above does not set.
        if (Is(n, UnitName::SWITCHERO)) {
          if (n->IsAnimatorPaused) continue;
          if (Unit* spare = FindWorstCyborcUnitWithMergeLevel(n->MergeLevel(), n); spare && AskMerge(*n, *spare))
            return true;
        } else if (FindSwitcherooForCyborcSwap(n->MergeLevel()) && FindWorstCyborcUnitWithMergeLevel(n->MergeLevel()) &&
                   !NotSpecialSwitcherooUnit->IsAnimatorPaused && AskMerge(*NotSpecialSwitcherooUnit, *n)) {
          return true;
        }
      }
    }
  }
  CyborcsToNotSwap.clear();
  return false;
}

// Same two-step filling as for columns, for rows with one hole (count 4) or two (count 3).
// CyborcsToNotSwap keeps growing over the loop, so Cyborcs of rows visited earlier stay protected
// while later rows are searched.
bool BotManager::FindPosibbleCyborcRowBuff() {
  CyborcsToNotSwap.clear();
  auto exists = [this](int kind, int level) { return IsSpecificUnitWithMergeLevelExists(kind, level); };
  const std::vector<CyborcLogicStruct> list = CyborcList;
  for (const auto& c : list) {
    const std::vector<Unit*> row = RowOf(BotBoard(), SlotOf(*c.CyborcUnit));
    const bool almost = c.RowCyborcCount == 4;
    if (!almost && c.RowCyborcCount != 3) continue;
    CyborcsToNotSwap.push_back(c.CyborcUnit);
    if (!almost && HoleScore(row, exists) != 2) continue;
    for (Unit* n : row)
      if (Is(n, UnitName::CYBORC)) CyborcsToNotSwap.push_back(n);
    for (Unit* n : row) {
      if (Empty(n) || Is(n, UnitName::CYBORC)) continue;
      if (Is(n, UnitName::SWITCHERO)) {
        if (n->IsAnimatorPaused) continue;
        if (Unit* spare = FindWorstCyborcUnitWithMergeLevel(n->MergeLevel(), n); spare && AskMerge(*n, *spare)) {
          // Only a row of four is completed by this swap; a row of three still has a hole left.
          if (almost) ++cyborcRowCount;
          return true;
        }
      } else if (FindSwitcherooForCyborcSwap(n->MergeLevel())) {
        Unit& s = *NotSpecialSwitcherooUnit;
        // The almost complete row wants a spare Cyborc for the later swap.
        const bool ready = almost ? FindWorstCyborcUnitWithMergeLevel(n->MergeLevel()) != nullptr
                                  : !s.IsSwitcheroSleeping;
        if (ready && !s.IsAnimatorPaused && AskMerge(s, *n)) return true;
      }
    }
  }
  CyborcsToNotSwap.clear();
  return false;
}

// The centre of the cross is a Cyborc in a full column, chosen for the most Cyborcs in its row.
// Its row is then filled one swap per call, by the same switcheroo steps as single lines.
bool BotManager::FindPossibleCyborcPatternBuff() {
  CyborcsToNotSwap.clear();
  patternedCyborcs.clear();
  maxNeighbouredCyborc = nullptr;
  int best = 0;
  for (const auto& c : CyborcList) {
    if (c.ColumnCyborcCount != 3) continue;
    const std::vector<Unit*> row = RowOf(BotBoard(), SlotOf(*c.CyborcUnit));
    // A row with an empty slot cannot be completed by swaps alone, so its Cyborc is no candidate
    // for the centre.
    if (std::any_of(row.begin(), row.end(), Empty)) continue;
    const int count = CyborcsIn(row);
    if (count >= best) {  // ties go to the later entry
      maxNeighbouredCyborc = c.CyborcUnit;
      best = count;
    }
  }
  if (!maxNeighbouredCyborc) return false;
  const auto& centre = SlotOf(*maxNeighbouredCyborc);
  patternedCyborcs.push_back(maxNeighbouredCyborc);
  // This column is known to be full, so both neighbours are Cyborcs and are held back from the
  // spare search.
  for (Unit* n : ColumnOf(BotBoard(), centre)) patternedCyborcs.push_back(n);
  for (Unit* n : RowOf(BotBoard(), centre)) {
    if (Empty(n)) continue;
    if (Is(n, UnitName::CYBORC)) {
      patternedCyborcs.push_back(n);
    } else if (Is(n, UnitName::SWITCHERO)) {
      if (n->IsAnimatorPaused) return false;  // a stopped switcheroo ends the search for this tick
      if (Unit* spare = FindWorstCyborcUnitWithMergeLevelForPattern(n->MergeLevel()); spare && AskMerge(*n, *spare))
        return true;
    } else if (FindSwitcherooForCyborcSwap(n->MergeLevel()) && !NotSpecialSwitcherooUnit->IsAnimatorPaused &&
               AskMerge(*NotSpecialSwitcherooUnit, *n)) {
      return true;
    }
  }
  return false;
}

// Stages the first pair of equal level and returns; the merge itself is left to TryUnitMerge.
bool BotManager::FindUnbuffedCyborcsToMerge() {
  MergeUnitList.clear();
  // A Cyborc is loose when merging it costs no line: it is not in a full line, a column of two or
  // a row of four. One whose level has a switcheroo on the board is kept too, since it could still
  // be swapped into a hole.
  auto loose = [&](const CyborcLogicStruct& c) {
    return c.ColumnCyborcCount != 2 && c.RowCyborcCount != 4 && !In(BuffedCyborcs, c.CyborcUnit) &&
           !IsSpecificUnitWithMergeLevelExists(K(UnitName::SWITCHERO), c.MergeLevel);
  };
  for (const auto& a : CyborcList) {
    if (!loose(a)) continue;
    for (const auto& b : CyborcList) {
      if (&a == &b || !loose(b) || b.CyborcUnit->MergeLevel() != a.CyborcUnit->MergeLevel()) continue;
      if (WasRefused(*a.CyborcUnit, *b.CyborcUnit)) continue;
      Stage(*a.CyborcUnit, *b.CyborcUnit);
      return true;
    }
  }
  return false;
}

// The dragged Cyborc is never one from a full line, but its partner may be. A partner in a full
// column is preferred.
bool BotManager::FindUnbuffedBuffedCyborcsToMerge() {
  MergeUnitList.clear();
  for (const auto& a : CyborcList) {
    if (In(BuffedCyborcs, a.CyborcUnit)) continue;
    Unit* partner = nullptr;
    for (const auto& b : CyborcList)
      if (&a != &b && b.MergeLevel == a.MergeLevel && IsColumnBuffed(*b.CyborcUnit) &&
          !WasRefused(*a.CyborcUnit, *b.CyborcUnit)) {
        partner = b.CyborcUnit;
        break;
      }
    // Second pass without the column condition, so that any Cyborc of the same level that was not
    // refused can serve.
    if (!partner)
      for (const auto& b : CyborcList)
        if (&a != &b && b.MergeLevel == a.MergeLevel && !WasRefused(*a.CyborcUnit, *b.CyborcUnit)) {
          partner = b.CyborcUnit;
          break;
        }
    if (partner) {
      Stage(*a.CyborcUnit, *partner);
      return true;
    }
  }
  return false;
}

// No damage is computed; the order of the tests stands for it: outside every full line, then
// debuffed, then mentor-buffed, then the rest.
Unit* BotManager::FindLowestDPSCyborcWithMergeLevel(int level) const {
  std::vector<Unit*> cyborcs;
  for (Unit* u : Units())
    if (Is(u, UnitName::CYBORC) && u->MergeLevel() == level) cyborcs.push_back(u);
  auto first = [&](auto pred) -> Unit* {
    auto it = std::find_if(cyborcs.begin(), cyborcs.end(), pred);
    return it == cyborcs.end() ? nullptr : *it;
  };
  auto lined = [&](Unit* u) { return IsRowBuffed(*u) || IsColumnBuffed(*u); };
  if (Unit* u = first([&](Unit* c) { return !lined(c); })) return u;
  if (Unit* u = first([&](Unit* c) { return Debuffed(*c); })) return u;
  if (Unit* u = first([](Unit* c) { return c->isMentorBuffed; })) return u;
  // When this is reached no Cyborc outside a full line was found, so the first one is returned.
  // Null comes back only when no Cyborc has this level.
  return first(lined);
}

void BotManager::FindSwitcheeroMergeableForCyborc() {
  if (ToxicSwampRule()) return;
  MergeUnitList.clear();
  const int cyborc = K(UnitName::CYBORC);
  // A switcheroo in a column with two Cyborcs or a row with four sits in the last hole and is
  // waiting to be swapped for a Cyborc, so it is not merged away.
  auto usable = [&](const Unit& s) {
    return s.MergeLevel() <= 5 && GetColumnSpecificUnitCount(s, cyborc) != 2 && GetRowSpecificUnitCount(s, cyborc) != 4;
  };
  const auto& list = Units();
  for (size_t i = 0; i < list.size(); ++i) {
    if (!Is(list[i], UnitName::SWITCHERO) || !usable(*list[i])) continue;
    // Starting at i + 1 looks at each pair once and never pairs a unit with itself.
    for (size_t j = i + 1; j < list.size(); ++j) {
      if (Is(list[j], UnitName::SWITCHERO) && list[j]->MergeLevel() == list[i]->MergeLevel() && usable(*list[j]) &&
          !WasRefused(*list[i], *list[j])) {
        Stage(*list[i], *list[j]);
        return;
      }
    }
  }
}

// The bound is exclusive: with 2, a dragged unit of level 1 qualifies and one of level 2 does not.
// The target has the same level and is picked by FindLowestDPSCyborcWithMergeLevel.
bool BotManager::TryUnitToUnitMergeWithMergeLevelRule(int draggedKind, int levelBound) {
  MergeUnitList.clear();
  for (Unit* a : Units()) {
    if (a->Index() != draggedKind || a->MergeLevel() >= levelBound) continue;
    Unit* b = FindLowestDPSCyborcWithMergeLevel(a->MergeLevel());
    if (b && b != a) {
      Stage(*a, *b);
      return true;
    }
  }
  return false;
}

// Runs only while the 0.7 completion check holds for the bot and fails for the opponent. The steps
// go from the cheapest loss to the dearest: loose Cyborcs come before those whose partner may
// stand in a full line.
bool BotManager::CyborcMergeLogics() {
  const int cyborc = K(UnitName::CYBORC);
  if (!(CheckBotEnemyCompletionPercentage(0.7f) && !CheckOpponentEnemyCompletionPercentage(0.7f))) return false;
  if (deck.isJokerInDeck && TryUnitToUnitMergeWithMergeLevelRule(K(UnitName::JOKER), 2) && TryUnitMerge()) return true;
  // Has to come after the joker attempt and before the two searches that read its lists; the joker
  // step scans the board itself.
  FindBuffedCyborcs();
  if (FindUnbuffedCyborcsToMerge() && TryUnitMerge()) return true;
  if (MergeStep(FindMergeableGivenDebuffed(cyborc, 2))) return true;
  if (MergeStep(FindMergeableGivenDebuffed(cyborc, 3))) return true;
  if (FindUnbuffedBuffedCyborcsToMerge() && TryUnitMerge()) return true;
  FindMergeableGivenLowest(cyborc);
  return TryUnitMerge();
}

}  // namespace battle::bot
