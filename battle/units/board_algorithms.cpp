/*
 * Works out group, isolation and curse effects from which slots touch at a side. The group and
 * hermit calculations depend on nothing but their arguments. CurseAlgorithm keeps state:
 * AddCursedTile starts a repeating timer per unit, each step may pass the curse to one neighbour
 * through spread_, and RemoveCursedTile or the destructor stops the timer. It refers to the
 * manager and its board, so both must outlive its use.
 */
#include "battle/units/board_algorithms.h"

#include <array>

#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "platform/tween/runner.h"

namespace battle::units {

namespace {
constexpr int kGnomies = 5;

// Depth-first walk over touching slots of kind kGnomies. The start is counted whatever its kind,
// and kinds must have 15 entries, which both callers check. With that kind in slots 0, 1, 4 and
// 14, a walk from 0 goes to 1, then 4, and returns 3.
int GroupFrom(std::span<const int> kinds, int start) {
  std::array<bool, 15> visited{};
  // The walk's path back to the start; each slot enters it once at most.
  std::array<int, 15> trackStack{};
  size_t depth = 0;
  trackStack[depth++] = start;
  visited[static_cast<size_t>(start)] = true;
  int count = 1;
  int current = start;
  while (depth > 0) {
    int next = -1;
    for (int n : OrthogonalSlotNeighbours(current)) {
      if (kinds[static_cast<size_t>(n)] == kGnomies && !visited[static_cast<size_t>(n)]) {
        next = n;
        break;
      }
    }
    if (next >= 0) {
      visited[static_cast<size_t>(next)] = true;
      trackStack[depth++] = next;
      ++count;
      current = next;
    } else {
      // Dead end: step back and look again from the previous slot. Popping the start empties the
      // stack and ends the walk.
      --depth;
      if (depth > 0) current = trackStack[depth - 1];
    }
  }
  return count;
}
}  // namespace

// Slot 14 (x 4, y 2) gives 11, then 13.
NeighbourSlots OrthogonalSlotNeighbours(int s) {
  NeighbourSlots out;
  if (s < 0 || s >= 15) return out;
  const int x = s / 3, y = s % 3;
  if (x < 4) out.push_back(s + 3);
  if (x > 0) out.push_back(s - 3);
  if (y < 2) out.push_back(s + 1);
  if (y > 0) out.push_back(s - 1);
  return out;
}

std::array<int, 15> BandOfBrothersAlgorithm::BandOfBrothersConnectionCalculator(
    std::span<const int> towerIndexes) {
  std::array<int, SIZE> propotionArray{};
  if (towerIndexes.size() != SIZE) return propotionArray;
  // Each member gets the size of its whole group; slots of other kinds stay 0.
  for (int i = 0; i < SIZE; ++i)
    if (towerIndexes[static_cast<size_t>(i)] == kGnomies) propotionArray[static_cast<size_t>(i)] = GroupFrom(towerIndexes, i);
  return propotionArray;
}

int BandOfBrothersAlgorithm::BandOfBrothersConnectionCalculatorSingleTile(std::span<const int> towerIndexes,
                                                                          int calculateIndex) {
  // The slot's own kind is not tested, so a valid index gives at least 1.
  if (towerIndexes.size() != SIZE || calculateIndex < 0 || calculateIndex >= SIZE) return 0;
  return GroupFrom(towerIndexes, calculateIndex);
}

// Slots {0, 1, 8} give {8}, since 0 and 1 touch.
std::set<int> HermitAlgorithm::CheckHermitBuffs(const std::set<int>& hermitSlots) {
  std::set<int> buffedUnits;
  for (int s : hermitSlots) {
    if (s < 0 || s >= SIZE) continue;
    bool alone = true;
    for (int n : OrthogonalSlotNeighbours(s))
      if (hermitSlots.count(n)) alone = false;
    if (alone) buffedUnits.insert(s);
  }
  return buffedUnits;
}

CurseAlgorithm::CurseAlgorithm(UnitManager& manager, float duration, float curseChance, int curseOwnerIndex)
    : _selfUnitManager(manager),
      _board(manager.board()),
      _curseOwnerIndex(curseOwnerIndex),
      _spreadTimer(duration),
      _curseChance(curseChance) {}

CurseAlgorithm::~CurseAlgorithm() {
  // The timer callbacks capture this object, so none may run after it is gone.
  for (auto& [unit, timer] : _curseTimerDict) timer.Kill();
}

void CurseAlgorithm::AddCursedTile(Unit& unit, float partialHackValue, float hackHitChance) {
  // A unit that already has a timer changes nothing. Otherwise the two values stored next are
  // shared, so they also apply to later spreads from units added before.
  if (HasTimer(unit)) return;
  _partialHackValue = partialHackValue;
  _hackHitChance = hackHitChance;
  Unit* u = &unit;
  // The delayed call itself is empty; the work happens at each completed loop. The callback holds
  // a plain pointer, so the unit must live until its timer is killed.
  auto timer = platform::tween::TweenRunner::Current()
                   .DelayedCall(_spreadTimer, [] {})
                   .SetLoops(-1)
                   .SetUnscaled()
                   .OnStepComplete([this, u] { ManageCurseOnBoard(*u); });
  _curseTimerDict[&unit] = timer;
}

void CurseAlgorithm::ManageCurseOnBoard(Unit& cursedUnit) {
  if (cursedUnit.IsEmptyUnit()) return;
  std::vector<Unit*> neighbours;
  _board.GetUnitNeighbours(_board.GetGridSlot(cursedUnit), neighbours);
  // The chance is drawn whether or not a neighbour can take the curse.
  RandomManager* random = _selfUnitManager.context().random;
  if (!random || !random->AwakeningChanceRandomNext(_curseOwnerIndex, _curseChance)) return;
  std::vector<Unit*> candidates;
  for (Unit* n : neighbours)
    if (!n->IsHacked && !n->isCursed && !n->IsEmptyUnit() && !n->HasProtection(false, false))
      candidates.push_back(n);
  if (candidates.empty()) return;
  // The drawn value is used as an index unchecked, so the upper bound passed has to be exclusive.
  Unit& target = *candidates[static_cast<size_t>(
      random->AwakeningRandomChoice(_curseOwnerIndex, 0, static_cast<int>(candidates.size())))];
  // Set before spread_ runs, so a further step already skips this unit.
  target.isCursed = true;
  if (spread_) spread_(cursedUnit, target, _partialHackValue, true, _hackHitChance);
}

void CurseAlgorithm::RemoveCursedTile(Unit& unit) {
  auto it = _curseTimerDict.find(&unit);
  if (it == _curseTimerDict.end()) return;
  // Kill comes first, because the erase drops the stored handle.
  it->second.Kill();
  _curseTimerDict.erase(it);
  const BoardContext& c = _selfUnitManager.context();
  if (c.role.serverActive) c.Network().SendRemoveCursedTileEventToClient(1 - _curseOwnerIndex, unit.TowerIndex());
}

}  // namespace battle::units
