// Small algorithms over a board's 15 slot indexes (slot = x * 3 + y) and
// their orthogonal neighbours (s + 3, s - 3, s + 1, s - 1 where they exist,
// no wrap between columns): Gnomies group sizes, isolated Hermits, and the
// curse that spreads from a cursed unit to its neighbours.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <vector>

#include "battle/units/neighbour_slots.h"
#include "platform/tween/tween.h"

namespace battle::units {

class Board;
class Unit;
class UnitManager;

// The orthogonal neighbours of slot s, in the order s + 3, s - 3, s + 1, s - 1.
NeighbourSlots OrthogonalSlotNeighbours(int s);

struct BandOfBrothersAlgorithm {
  static constexpr int SIZE = 15;
  // For each slot holding a Gnomies (kind 5) the size of its connected group,
  // itself included; 0 elsewhere. `towerIndexes`: the kind of each slot.
  static std::array<int, SIZE> BandOfBrothersConnectionCalculator(std::span<const int> towerIndexes);
  // The group reached from `calculateIndex`, which counts as 1 whatever it holds.
  static int BandOfBrothersConnectionCalculatorSingleTile(std::span<const int> towerIndexes,
                                                          int calculateIndex);
};

struct HermitAlgorithm {
  static constexpr int SIZE = 15;
  // The members of `hermitSlots` none of whose neighbours is a member.
  static std::set<int> CheckHermitBuffs(const std::set<int>& hermitSlots);
};

// The curse of one board: every cursed unit tries, every `spreadTimer`
// seconds of unscaled time, to pass the curse to a random neighbour, on the
// curse owner's awakening stream.
class CurseAlgorithm {
 public:
  // Runs the voodoo witch's spread from the cursed unit to the target
  // (which hacks the target and adds it here).
  using SpreadSequence =
      std::function<void(Unit& from, Unit& to, float partialHackValue, bool isCursed, float hackHitChance)>;

  CurseAlgorithm(UnitManager& manager, float duration, float curseChance, int curseOwnerIndex);
  ~CurseAlgorithm();
  CurseAlgorithm(const CurseAlgorithm&) = delete;
  CurseAlgorithm& operator=(const CurseAlgorithm&) = delete;

  void SetSpreadSequence(SpreadSequence sequence) { spread_ = std::move(sequence); }
  // Nothing when the unit already has a timer (its stored values stay).
  void AddCursedTile(Unit& unit, float partialHackValue, float hackHitChance);
  void ManageCurseOnBoard(Unit& cursedUnit);
  void RemoveCursedTile(Unit& unit);
  bool HasTimer(const Unit& unit) const { return _curseTimerDict.count(&unit) > 0; }
  float PartialHackValue() const { return _partialHackValue; }
  float HackHitChance() const { return _hackHitChance; }

 private:
  UnitManager& _selfUnitManager;
  Board& _board;
  int _curseOwnerIndex;
  int _cursedUnitCount = 0;
  float _spreadTimer;
  float _curseChance;
  std::map<const Unit*, platform::tween::Tween> _curseTimerDict;
  float _partialHackValue = 0;
  float _hackHitChance = 0;
  SpreadSequence spread_;
};

}  // namespace battle::units
