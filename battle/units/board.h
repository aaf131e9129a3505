// One player's grid of 5 columns (x 0..4) by 3 rows (y 0..2): 15 slots, slot
// index x * 3 + y, each always holding one unit object. Keeps the free,
// occupied, buffed and active lists, answers the geometric queries, makes the
// random picks from the player's seeded streams, carries the slot-buff flags
// and moves units between slots. No network code: the server decides and the
// clients apply its results through the unit manager.
//
// The queries that return unit lists refill one list owned by the board and
// return it; the next call of the same query overwrites it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "battle/units/battle_services.h"
#include "battle/units/random_manager.h"
#include "battle/units/stun_buff.h"
#include "battle/units/neighbour_slots.h"
#include "platform/base/math.h"

namespace platform::engine {
class GameObject;
}

namespace battle::units {

class Unit;
class Buff;

struct GridSlot {
  int slotIndex = 0;
  Unit* unit = nullptr;
  int x = 0;
  int y = 0;
  platform::Vector3 worldPos;
  bool isSpeedBuffTile = false;
  bool isSpeedDebuffTile = false;
  bool isDamageBuffTile = false;
  bool isManaGivingTile = false;
  bool isManaBlockerTile = false;
  bool isAttackBlockingTile = false;
  bool isStunningTile = false;
  bool isCursedTile = false;
  bool isOneShotTile = false;
  // The buff records a buffed slot lends to the unit standing on it (built by
  // the ability layer through UnitBuffPort).
  std::shared_ptr<Buff> SpeedBuff;
  std::shared_ptr<Buff> DamageBuff;
  std::optional<StunBuffData> stunBuff;

  void ClearTileFlags();
};

// Which faction a kind's card belongs to and which faction is live; used by
// the faction pick. Empty: no faction is live.
struct FactionLookup {
  int pickedFactionId = -1;
  std::function<int(int unitIndex)> factionOfKind;
};

class Board {
 public:
  static constexpr int WIDTH = 5;
  static constexpr int HEIGHT = 3;
  static constexpr int SLOT_COUNT = 15;

  // `units`: the board's 15 unit objects in slot order. The board subscribes
  // to each unit's deactivation to free its slot.
  explicit Board(std::span<Unit* const> units);
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  const std::vector<Unit*>& ActiveUnits() const { return activeUnits; }
  const std::vector<GridSlot*>& OccupiedSlots() const { return occupiedSlots; }
  const std::vector<GridSlot*>& FreeSlots() const { return freeSlots; }
  const std::vector<GridSlot*>& AllSlots() const { return allSlots; }
  int FreeSlotCount() const { return freeSlotCount; }

  // List upkeep. Callers occupy only free slots and free only occupied ones.
  void OccupyGridSlot(GridSlot& gridSlot);
  void FreeGridSlot(GridSlot& slot);
  void FreeGridSlotIfUnitIsDeactivated(Unit& u);

  // Look-ups. Out-of-range coordinates give null (they may come from the
  // network); a unit or tower index in no slot logs an error and gives (0, 0).
  static bool InBounds(int x, int y) { return x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT; }
  Unit* GetUnit(int x, int y) const;
  GridSlot* GetGridSlot(int x, int y);
  GridSlot* GetGridSlot(int slotIndex);
  GridSlot& GetGridSlot(const Unit& u);
  const GridSlot& GetGridSlot(const Unit& u) const;
  GridSlot& GetGridSlotByTowerIndex(int towerIndex);
  const std::vector<Unit*>& GetAllUnits();
  // Each slot's unit kind, in slot order.
  std::array<int, SLOT_COUNT> GetAllUnitIndexes() const;
  std::vector<Unit*> GetActiveUnits() const;
  std::vector<Unit*> GetNotMaxedActiveUnits() const;
  std::vector<Unit*> GetNotMaxedAndNotProtectedActiveUnits() const;
  const std::vector<GridSlot*>& GetBuffedSlots() const { return buffedSlots; }
  std::vector<GridSlot*> GetCornerSlots() const { return CornerGridSlots; }
  bool IsBoardFull() const { return freeSlotCount == 0; }
  bool IsBoardEmpty() const { return freeSlotCount > 14; }
  int ActiveUnitsCount() const { return SLOT_COUNT - freeSlotCount; }
  int GetHighestMergeLevel() const;
  // The first two units (slots counted 0..14 as x * 3 + y) of one kind and
  // merge level below 6 that may merge, in slot order: the pair a player
  // who merges at once would drag together. None when no pair may.
  std::optional<std::pair<int, int>> FirstMergeablePair() const;
  bool ActiveNotMaxedUnitExists() const;
  bool ActiveNotMaxedUnitsExist() const;

  // Neighbourhood and lines (free slots count too).
  const std::vector<Unit*>& GetUnitNeighbours(const GridSlot& gridSlot);
  void GetUnitNeighbours(const GridSlot& gridSlot, std::vector<Unit*>& list) const;
  const std::vector<Unit*>& GetRowUnits(int y);
  const std::vector<Unit*>& GetColumnUnits(int x);
  const std::vector<Unit*>& GetRowNeighbours(const GridSlot& gridSlot);
  const std::vector<Unit*>& GetColumnNeighbours(const GridSlot& gridSlot);
  // Neighbour slot indexes in the query order above.
  static NeighbourSlots NeighbourSlotIndexes(int x, int y);

  // Edges: column 0, row 2 and (not in co-op) column 4.
  static bool IsUnitOnEdge(const GridSlot& gridSlot, bool isCoop);
  bool IsUnitOnEdge(int x, int y) const;
  bool IsUnitOnEdge(const Unit& u) const;
  static bool IsUnitOnOuterCorners(const GridSlot& gridSlot, bool isCoop);
  void SetCoop(bool coop) { isCoop = coop; }
  bool IsCoop() const { return isCoop; }

  // Random picks; each names its stream. Callers check for an empty board
  // first, except where an empty result is documented.
  void SetRandomManager(RandomManager* random) { random_ = random; }
  GridSlot* GetRandomFreeSlot(int userIndex);
  Unit* GetRandomActiveUnit(int userIndex);
  Unit* GetRandomNotMaxedActiveUnit(int userIndex);
  Unit* GetRandomHighestLevelActiveUnit(int userIndex);
  Unit* GetRandomUnitFromFaction(int userIndex, const FactionLookup& factions);
  std::vector<GridSlot*> GetRandomOccupiedGridSlots(int userIndex);
  std::vector<GridSlot*> GetRandomActiveUnitsGridSlots(int userIndex, int slotAmount);
  std::vector<GridSlot*> GetRandomGridSlots(int userIndex);
  std::vector<Unit*> GetRandomActiveUnits(int userIndex, int slotAmount);
  std::vector<Unit*> GetRandomNotMaxedActiveUnits(int userIndex, int slotAmount);
  std::vector<GridSlot*> GetRandomBuffSlots(int userIndex, int slotAmount);
  GridSlot* GetRandomUnBuffedSlot(int userIndex);

  // Slot buffs. `currentModifier` gives the stun values of a stunning slot.
  void BuffSlot(GridSlot& gridSlot, int buffType, const ArenaModifierState* modifier = nullptr);
  void BuffSlot(int x, int y, int buffType, const ArenaModifierState* modifier = nullptr);
  void BuffSlot(int slotIndex, int buffType, const ArenaModifierState* modifier = nullptr);
  // True (and nothing changes) on an arc-angel slot; otherwise clears every
  // tile flag and hides the slot's buff images.
  bool RemoveBuffSlot(int x, int y);
  bool RemoveBuffSlot(int x, int y, int buffType);

  // Moving units.
  void SwitchPositions(Unit& unit1, Unit& unit2, GridSlot& gridSlot1, GridSlot& gridSlot2);
  void SwitchUnitPositions(Unit& unit1, Unit& unit2);
  void SwitchUnitPositions(GridSlot& gridSlot1, GridSlot& gridSlot2, bool firstSlotEmpty,
                           bool secondSlotEmpty);
  void SwitchGridSlots(GridSlot& slot1, GridSlot& slot2, bool slot1IsEmpty, bool slot2IsEmpty);
  void SetUnitBoardPositionsOnReconnection(Unit& current,
                                           std::vector<platform::engine::GameObject*> images,
                                           int x, int y);

  // Merge highlighting.
  void ShowMergeableUnits(const Unit& draggedUnit);
  void ActivateAllUnits();
  void ActivateSpecificUnits(Unit& unit, const Unit& draggedUnit);

 private:
  template <class T>
  std::vector<T> Shuffle(std::vector<T> list, int userIndex, bool buffStream);
  RandomManager& Random() const;
  static void SortBySlot(std::vector<GridSlot*>& list);

  GridSlot boardGrid[WIDTH][HEIGHT];
  std::vector<GridSlot*> allSlots;
  std::vector<GridSlot*> occupiedSlots;
  std::vector<GridSlot*> freeSlots;
  std::vector<GridSlot*> buffedSlots;
  std::vector<Unit*> activeUnits;
  std::vector<GridSlot*> CornerGridSlots;
  int freeSlotCount = SLOT_COUNT;
  bool isCoop = false;
  RandomManager* random_ = nullptr;
  std::vector<Unit*> allUnits, unitNeighbours, rowUnits, columnUnits, rowNeighbours,
      columnNeighbours;
};

}  // namespace battle::units
