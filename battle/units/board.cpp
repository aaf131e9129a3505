/*
 * Keeps the slot grid and the lists that point into it in step while units appear, move and
 * vanish. OccupyGridSlot and FreeGridSlot change freeSlots, occupiedSlots, activeUnits and
 * freeSlotCount together, and a unit's deactivation callback ends in FreeGridSlot. freeSlots and
 * occupiedSlots stay in slot order, while activeUnits keeps the order in which units were added.
 * The random picks turn drawn numbers into list positions, so equal streams give equal picks only
 * if the lists have the same order too. SetRandomManager has to come before a pick that draws.
 */
#include "battle/units/board.h"

#include <algorithm>
#include <stdexcept>

#include "battle/units/unit.h"
#include "core/constants.h"
#include "platform/base/log.h"
#include "platform/engine/game_object.h"

namespace battle::units {

namespace {
constexpr int kMaxLevel = core::Constants::MERGE_LEVEL_MAX;
}

// Resets the flags only; SpeedBuff, DamageBuff and stunBuff keep their values, which is why both
// RemoveBuffSlot overloads reset stunBuff themselves.
void GridSlot::ClearTileFlags() {
  isSpeedBuffTile = isSpeedDebuffTile = isDamageBuffTile = isManaGivingTile = false;
  isManaBlockerTile = isAttackBlockingTile = isStunningTile = isCursedTile = isOneShotTile = false;
}

// Slot order puts units[7] at x 2, y 1. The lists hold pointers into boardGrid and each callback
// captures this board, so the board must keep its address and outlive any deactivation call.
Board::Board(std::span<Unit* const> units) {
  if (units.size() != SLOT_COUNT) throw std::invalid_argument("a board needs 15 unit objects");
  for (int x = 0; x < WIDTH; ++x) {
    for (int y = 0; y < HEIGHT; ++y) {
      GridSlot& slot = boardGrid[x][y];
      slot.slotIndex = x * 3 + y;
      slot.unit = units[slot.slotIndex];
      slot.x = x;
      slot.y = y;
      slot.worldPos = slot.unit->WorldPosition();
      slot.unit->SetWorldPosition(slot.worldPos);
      slot.unit->SetBoard(this);
      freeSlots.push_back(&slot);
      allSlots.push_back(&slot);
      slot.unit->UnitDeactivated = [this](Unit& u) { FreeGridSlotIfUnitIsDeactivated(u); };
    }
  }
  SortBySlot(freeSlots);
  CornerGridSlots = {&boardGrid[0][0], &boardGrid[0][2], &boardGrid[4][0], &boardGrid[4][2]};
}

void Board::SortBySlot(std::vector<GridSlot*>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const GridSlot* a, const GridSlot* b) { return a->slotIndex < b->slotIndex; });
}

RandomManager& Board::Random() const {
  if (!random_) throw std::logic_error("board random pick without random streams");
  return *random_;
}

// The slot must already hold the unit that occupies it, because activeUnits is filled from
// gridSlot.unit. Calling this for an occupied slot would list it twice and lower freeSlotCount
// once too often.
void Board::OccupyGridSlot(GridSlot& gridSlot) {
  std::erase(freeSlots, &gridSlot);
  occupiedSlots.push_back(&gridSlot);
  SortBySlot(occupiedSlots);
  // A unit that moved in through SwitchUnitPositions is already listed, so it keeps its place and
  // gets no second entry.
  if (std::find(activeUnits.begin(), activeUnits.end(), gridSlot.unit) == activeUnits.end())
    activeUnits.push_back(gridSlot.unit);
  --freeSlotCount;
}

void Board::FreeGridSlot(GridSlot& slot) {
  std::erase(occupiedSlots, &slot);
  std::erase(activeUnits, slot.unit);
  freeSlots.push_back(&slot);
  SortBySlot(freeSlots);
  ++freeSlotCount;
}

// Only occupied slots are searched, so a second deactivation of the same unit finds nothing and
// leaves freeSlotCount right.
void Board::FreeGridSlotIfUnitIsDeactivated(Unit& u) {
  for (GridSlot* slot : occupiedSlots) {
    if (slot->unit == &u) {
      FreeGridSlot(*slot);
      // FreeGridSlot erases from occupiedSlots, which invalidates this loop's iterators, so the
      // loop must end here.
      return;
    }
  }
}

Unit* Board::GetUnit(int x, int y) const { return InBounds(x, y) ? boardGrid[x][y].unit : nullptr; }

GridSlot* Board::GetGridSlot(int x, int y) { return InBounds(x, y) ? &boardGrid[x][y] : nullptr; }

// Reverses x * 3 + y: index 11 gives x 3, y 2.
GridSlot* Board::GetGridSlot(int slotIndex) {
  if (slotIndex < 0 || slotIndex >= SLOT_COUNT) return nullptr;
  return &boardGrid[slotIndex / 3][slotIndex % 3];
}

GridSlot& Board::GetGridSlot(const Unit& u) {
  for (auto& column : boardGrid)
    for (auto& slot : column)
      if (slot.unit == &u) return slot;
  platform::log::Error("GetGridSlot not Found! Please report the calling function.");
  return boardGrid[0][0];
}

const GridSlot& Board::GetGridSlot(const Unit& u) const {
  return const_cast<Board*>(this)->GetGridSlot(u);
}

GridSlot& Board::GetGridSlotByTowerIndex(int towerIndex) {
  for (auto& column : boardGrid)
    for (auto& slot : column)
      if (slot.unit->TowerIndex() == towerIndex) return slot;
  platform::log::Error("GetGridSlotByTowerIndex not Found! Please report the calling function.");
  return boardGrid[0][0];
}

const std::vector<Unit*>& Board::GetAllUnits() {
  allUnits.clear();
  for (GridSlot* slot : allSlots) allUnits.push_back(slot->unit);
  return allUnits;
}

std::array<int, Board::SLOT_COUNT> Board::GetAllUnitIndexes() const {
  std::array<int, SLOT_COUNT> out{};
  for (size_t i = 0; i < out.size(); ++i) out[i] = allSlots[i]->unit->Index();
  return out;
}

// Walks occupiedSlots rather than activeUnits to give the units in slot order, on which the result
// of a later Shuffle depends.
std::vector<Unit*> Board::GetActiveUnits() const {
  std::vector<Unit*> out;
  for (const GridSlot* slot : occupiedSlots) out.push_back(slot->unit);
  return out;
}

std::vector<Unit*> Board::GetNotMaxedActiveUnits() const {
  std::vector<Unit*> out;
  for (const GridSlot* slot : occupiedSlots)
    if (slot->unit->MergeLevel() < kMaxLevel) out.push_back(slot->unit);
  return out;
}

std::vector<Unit*> Board::GetNotMaxedAndNotProtectedActiveUnits() const {
  std::vector<Unit*> out;
  for (const GridSlot* slot : occupiedSlots)
    if (slot->unit->MergeLevel() <= 5 && !slot->unit->HasProtection(false, true))
      out.push_back(slot->unit);
  return out;
}

// An empty board gives 1, not 0.
int Board::GetHighestMergeLevel() const {
  int highest = 1;
  for (const Unit* u : activeUnits) highest = std::max(highest, u->MergeLevel());
  return highest;
}

bool Board::ActiveNotMaxedUnitExists() const {
  return std::any_of(activeUnits.begin(), activeUnits.end(),
                     [](const Unit* u) { return u->MergeLevel() < kMaxLevel; });
}

bool Board::ActiveNotMaxedUnitsExist() const {
  return std::count_if(activeUnits.begin(), activeUnits.end(),
                       [](const Unit* u) { return u->MergeLevel() < kMaxLevel; }) >= 2;
}

// ---- neighbourhood ----

NeighbourSlots Board::NeighbourSlotIndexes(int x, int y) {
  auto at = [](int cx, int cy) { return cx * 3 + cy; };
  // Corners have two neighbours. The order within each list matters: CurseAlgorithm picks a
  // neighbour by a drawn position in it.
  if (x == 0 && y == 0) return {at(1, 0), at(0, 1)};
  if (x == 0 && y == 2) return {at(1, 2), at(0, 1)};
  if (x == 4 && y == 0) return {at(3, 0), at(4, 1)};
  if (x == 4 && y == 2) return {at(3, 2), at(4, 1)};
  // The corners have returned, so y is 1 here and both y + 1 and y - 1 are valid rows.
  if (x == 0) return {at(1, y), at(0, y + 1), at(0, y - 1)};
  if (x == 4) return {at(3, y), at(4, y + 1), at(4, y - 1)};
  // Inner columns list left, right, then the adjoining rows: x 2, y 1 gives 4, 10, 6, 8.
  NeighbourSlots out{at(x - 1, y), at(x + 1, y)};
  if (y == 1) {
    out.push_back(at(x, 0));
    out.push_back(at(x, 2));
  } else {
    out.push_back(at(x, 1));
  }
  return out;
}

// Appends to the caller's list without clearing it; the overload below clears its own list first.
void Board::GetUnitNeighbours(const GridSlot& gridSlot, std::vector<Unit*>& list) const {
  const NeighbourSlots slots = NeighbourSlotIndexes(gridSlot.x, gridSlot.y);
  list.reserve(list.size() + slots.size());
  for (int index : slots)
    list.push_back(boardGrid[index / 3][index % 3].unit);
}

const std::vector<Unit*>& Board::GetUnitNeighbours(const GridSlot& gridSlot) {
  unitNeighbours.clear();
  GetUnitNeighbours(gridSlot, unitNeighbours);
  return unitNeighbours;
}

const std::vector<Unit*>& Board::GetRowUnits(int y) {
  rowUnits.clear();
  if (y >= 0 && y < HEIGHT)
    for (int x = 0; x < WIDTH; ++x) rowUnits.push_back(boardGrid[x][y].unit);
  return rowUnits;
}

const std::vector<Unit*>& Board::GetColumnUnits(int x) {
  columnUnits.clear();
  if (x >= 0 && x < WIDTH)
    for (int y = 0; y < HEIGHT; ++y) columnUnits.push_back(boardGrid[x][y].unit);
  return columnUnits;
}

const std::vector<Unit*>& Board::GetRowNeighbours(const GridSlot& gridSlot) {
  rowNeighbours.clear();
  for (int x = 0; x < WIDTH; ++x)
    if (x != gridSlot.x) rowNeighbours.push_back(boardGrid[x][gridSlot.y].unit);
  return rowNeighbours;
}

const std::vector<Unit*>& Board::GetColumnNeighbours(const GridSlot& gridSlot) {
  columnNeighbours.clear();
  for (int y = 0; y < HEIGHT; ++y)
    if (y != gridSlot.y) columnNeighbours.push_back(boardGrid[gridSlot.x][y].unit);
  return columnNeighbours;
}

// Row 0 alone does not make an edge: (2, 0) is none, and (4, 0) is one only outside co-op.
bool Board::IsUnitOnEdge(const GridSlot& s, bool coop) {
  return s.x == 0 || s.y == 2 || (s.x == 4 && !coop);
}
bool Board::IsUnitOnEdge(int x, int y) const {
  GridSlot s;
  s.x = x;
  s.y = y;
  return IsUnitOnEdge(s, isCoop);
}
bool Board::IsUnitOnEdge(const Unit& u) const { return IsUnitOnEdge(GetGridSlot(u), isCoop); }

// Only row 2 counts: (0, 2), and outside co-op also (4, 2).
bool Board::IsUnitOnOuterCorners(const GridSlot& s, bool coop) {
  if (s.y != 2) return false;
  return s.x == 0 || (!coop && s.x == 4);
}

// ---- random picks ----

template <class T>
std::vector<T> Board::Shuffle(std::vector<T> list, int userIndex, bool buffStream) {
  // One draw per element in list order, then a stable sort by the draws.
  std::vector<std::pair<int, T>> keyed;
  keyed.reserve(list.size());
  for (T& item : list) {
    // The chosen stream is drawn from once per element, even where the caller keeps only a few;
    // equal draws leave their elements in list order.
    const int r = buffStream ? Random().BuffSlotIndexesRandomNext(userIndex)
                             : Random().UnitSpotsRandomNext(userIndex);
    keyed.emplace_back(r, item);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) list[i] = keyed[i].second;
  return list;
}

GridSlot* Board::GetRandomFreeSlot(int userIndex) {
  if (freeSlots.empty()) return nullptr;
  const int i = Random().NewUnitSpotRandomNext(userIndex, static_cast<int>(freeSlots.size()));
  return freeSlots[std::clamp<int>(i, 0, static_cast<int>(freeSlots.size()) - 1)];
}

namespace {
// The list must not be empty, since std::clamp needs its upper bound at or above 0; each caller
// returns first in that case. A draw past the end gives the last element.
template <class T>
T Pick(const std::vector<T>& list, int drawn) {
  return list[std::clamp<int>(drawn, 0, static_cast<int>(list.size()) - 1)];
}
}  // namespace

Unit* Board::GetRandomActiveUnit(int userIndex) {
  if (occupiedSlots.empty()) return nullptr;
  return Pick(occupiedSlots, Random().UnitRandomNext(userIndex, static_cast<int>(occupiedSlots.size())))->unit;
}

Unit* Board::GetRandomNotMaxedActiveUnit(int userIndex) {
  auto list = GetNotMaxedActiveUnits();
  if (list.empty()) return nullptr;
  return Pick(list, Random().UnitRandomNext(userIndex, static_cast<int>(list.size())));
}

// Ties are settled by one draw over the units in activeUnits order, which is not slot order. The
// draw is made even for a single candidate.
Unit* Board::GetRandomHighestLevelActiveUnit(int userIndex) {
  int highest = 0;
  for (const Unit* u : activeUnits) highest = std::max(highest, u->MergeLevel());
  std::vector<Unit*> list;
  for (Unit* u : activeUnits)
    if (u->MergeLevel() == highest) list.push_back(u);
  if (list.empty()) return nullptr;
  return Pick(list, Random().UnitRandomNext(userIndex, static_cast<int>(list.size())));
}

Unit* Board::GetRandomUnitFromFaction(int userIndex, const FactionLookup& factions) {
  std::vector<Unit*> list;
  // Without a faction look-up no unit qualifies, and the result is nullptr with no draw.
  if (factions.factionOfKind)
    for (Unit* u : activeUnits)
      if (factions.factionOfKind(u->Index()) == factions.pickedFactionId) list.push_back(u);
  if (list.empty()) return nullptr;
  return Pick(list, Random().UnitRandomNext(userIndex, static_cast<int>(list.size())));
}

std::vector<GridSlot*> Board::GetRandomOccupiedGridSlots(int userIndex) {
  return Shuffle(occupiedSlots, userIndex, false);
}

std::vector<GridSlot*> Board::GetRandomActiveUnitsGridSlots(int userIndex, int slotAmount) {
  auto list = GetRandomOccupiedGridSlots(userIndex);
  // The cut comes after the shuffle: with 6 occupied slots and slotAmount 2, six draws are made
  // and two slots kept. A negative slotAmount counts as 0, and one above the list size keeps the
  // whole list.
  list.resize(std::min<size_t>(list.size(), std::max(slotAmount, 0)));
  return list;
}

// Free slots are candidates too; only those whose unit reports protection are left out, and they
// take no draw.
std::vector<GridSlot*> Board::GetRandomGridSlots(int userIndex) {
  std::vector<GridSlot*> list;
  for (GridSlot* slot : allSlots)
    if (!slot->unit->HasProtection(false, false)) list.push_back(slot);
  return Shuffle(std::move(list), userIndex, false);
}

std::vector<Unit*> Board::GetRandomActiveUnits(int userIndex, int slotAmount) {
  auto list = Shuffle(GetActiveUnits(), userIndex, false);
  list.resize(std::min<size_t>(list.size(), std::max(slotAmount, 0)));
  return list;
}

std::vector<Unit*> Board::GetRandomNotMaxedActiveUnits(int userIndex, int slotAmount) {
  auto list = Shuffle(GetNotMaxedActiveUnits(), userIndex, false);
  list.resize(std::min<size_t>(list.size(), std::max(slotAmount, 0)));
  return list;
}

std::vector<GridSlot*> Board::GetRandomBuffSlots(int userIndex, int slotAmount) {
  auto list = Shuffle(allSlots, userIndex, true);
  list.resize(std::min<size_t>(list.size(), std::max(slotAmount, 0)));
  return list;
}

// Only speed and damage tiles are excluded; a slot with another tile flag can still be picked.
GridSlot* Board::GetRandomUnBuffedSlot(int userIndex) {
  std::vector<GridSlot*> list;
  for (GridSlot* slot : allSlots)
    if (!slot->isSpeedBuffTile && !slot->isDamageBuffTile) list.push_back(slot);
  if (list.empty()) return nullptr;
  return Pick(list, Random().BuffSlotIndexesRandomNext(userIndex, static_cast<int>(list.size())));
}

// ---- slot buffs ----

void Board::BuffSlot(GridSlot& gridSlot, int buffType, const ArenaModifierState* modifier) {
  using T = core::SlotBuffTypes;
  switch (static_cast<T>(buffType)) {
    case T::SPEED_BUFF:
    case T::SPEED_DEBUFF: gridSlot.isSpeedBuffTile = true; break;
    case T::DAMAGE_BUFF:
    case T::DAMAGE_DEBUFF: gridSlot.isDamageBuffTile = true; break;
    case T::MANA_GIVING: gridSlot.isManaGivingTile = true; break;
    case T::ATTACK_BLOCKING: gridSlot.isAttackBlockingTile = true; break;
    // The stun needs its duration and chance from the modifier, so without a STUNNING_TILES
    // modifier neither the record nor the flag is set.
    case T::STUNNING:
      if (modifier && modifier->Is(ModifierTypes::STUNNING_TILES)) {
        gridSlot.stunBuff = StunBuffData{modifier->Value("effect_duration"), modifier->Value("chance")};
        gridSlot.isStunningTile = true;
      }
      break;
    case T::MANA_BLOCKING: gridSlot.isManaBlockerTile = true; break;
    // Both flags together are the mark by which RemoveBuffSlot(x, y) recognises a slot it must
    // leave alone.
    case T::ARC_ANGEL_BUFF:
      gridSlot.isSpeedBuffTile = true;
      gridSlot.isDamageBuffTile = true;
      break;
    case T::HACK_DEBUFF: gridSlot.isCursedTile = true; break;
    case T::ONESHOT: gridSlot.isOneShotTile = true; break;
    default: break;
  }
  buffedSlots.push_back(&gridSlot);
  auto& images = gridSlot.unit->BuffImages();
  if (!images.empty() && buffType >= 0) {
    // Types beyond the last image share it: with 4 images, type 9 shows image 3. The entry may be
    // null.
    auto* image = images[std::min<size_t>(buffType, images.size() - 1)];
    if (image) image->SetActive(true);
  }
}

void Board::BuffSlot(int x, int y, int buffType, const ArenaModifierState* modifier) {
  if (GridSlot* slot = GetGridSlot(x, y)) BuffSlot(*slot, buffType, modifier);
}

void Board::BuffSlot(int slotIndex, int buffType, const ArenaModifierState* modifier) {
  if (GridSlot* slot = GetGridSlot(slotIndex)) BuffSlot(*slot, buffType, modifier);
}

bool Board::RemoveBuffSlot(int x, int y) {
  GridSlot* slot = GetGridSlot(x, y);
  if (!slot) return false;
  if (slot->isSpeedBuffTile && slot->isDamageBuffTile) return true;
  slot->stunBuff.reset();
  slot->ClearTileFlags();
  slot->unit->EnableAllBuffImages(false);
  return false;
}

// Unlike the overload without a type, this one also clears a slot that has both the speed and the
// damage flag.
bool Board::RemoveBuffSlot(int x, int y, int buffType) {
  GridSlot* slot = GetGridSlot(x, y);
  if (!slot) return false;
  slot->stunBuff.reset();
  slot->ClearTileFlags();
  slot->unit->EnableAllBuffImages(false);
  return false;
}

// ---- moving units ----

void Board::SwitchPositions(Unit& unit1, Unit& unit2, GridSlot& gridSlot1, GridSlot& gridSlot2) {
  // Buff images and sorting order go with the place, not the unit: as the units trade slots,
  // trading these too leaves them where they were. The target positions come from the slots'
  // stored worldPos, so moving one unit cannot disturb the other's target.
  std::swap(unit1.BuffImages(), unit2.BuffImages());
  unit1.SetWorldPosition(gridSlot2.worldPos);
  unit1.transform().SetPosition(gridSlot2.worldPos);
  unit2.SetWorldPosition(gridSlot1.worldPos);
  unit2.transform().SetPosition(gridSlot1.worldPos);
  std::swap(unit1.platformSortingOrder, unit2.platformSortingOrder);
  gridSlot1.unit = &unit2;
  gridSlot2.unit = &unit1;
}

// Leaves the occupancy lists alone, which is right for two occupied slots. If one of them is free,
// the slot overload is needed, or occupiedSlots would go on naming the slot the unit has left.
void Board::SwitchUnitPositions(Unit& unit1, Unit& unit2) {
  SwitchPositions(unit1, unit2, GetGridSlot(unit1), GetGridSlot(unit2));
}

void Board::SwitchUnitPositions(GridSlot& gridSlot1, GridSlot& gridSlot2, bool firstSlotEmpty,
                                bool secondSlotEmpty) {
  // Units first: SwitchGridSlots updates activeUnits from the units the slots hold after the swap.
  SwitchPositions(*gridSlot1.unit, *gridSlot2.unit, gridSlot1, gridSlot2);
  SwitchGridSlots(gridSlot1, gridSlot2, firstSlotEmpty, secondSlotEmpty);
}

void Board::SwitchGridSlots(GridSlot& slot1, GridSlot& slot2, bool slot1IsEmpty,
                            bool slot2IsEmpty) {
  if (!slot1IsEmpty && !slot2IsEmpty) return;
  // With slot 4 empty and 7 occupied, the moved unit now stands in 4: 4 joins occupiedSlots, 7
  // goes to freeSlots, and freeSlotCount falls by one and rises again. The empty unit now in 7 is
  // not in activeUnits, so freeing 7 removes no active unit.
  GridSlot& nowOccupied = slot1IsEmpty ? slot1 : slot2;
  GridSlot& nowFree = slot1IsEmpty ? slot2 : slot1;
  OccupyGridSlot(nowOccupied);
  FreeGridSlot(nowFree);
}

// Writes one slot only: the unit's former slot and the occupancy lists stay as they were, so a
// caller that restores a rearranged board has to place each moved unit. The given images replace
// the unit's own list.
void Board::SetUnitBoardPositionsOnReconnection(
    Unit& current, std::vector<platform::engine::GameObject*> images, int x, int y) {
  GridSlot* slot = GetGridSlot(x, y);
  if (!slot) return;
  current.SetWorldPosition(slot->worldPos);
  current.transform().SetPosition(slot->worldPos);
  slot->unit = &current;
  current.BuffImages() = std::move(images);
}

// ---- merge highlighting ----

void Board::ShowMergeableUnits(const Unit& draggedUnit) {
  for (Unit* u : activeUnits)
    if (u != &draggedUnit) u->SetMergeableColorActive(draggedUnit.IsMergeableAnyType(*u));
}

// Turns the colour back on for active units that ShowMergeableUnits switched off.
void Board::ActivateAllUnits() {
  for (Unit* u : activeUnits) u->SetMergeableColorActive(true);
}

void Board::ActivateSpecificUnits(Unit& unit, const Unit& draggedUnit) {
  unit.SetMergeableColorActive(draggedUnit.IsMergeableAnyType(unit));
}

std::optional<std::pair<int, int>> Board::FirstMergeablePair() const {
  // The lowest slot with a partner wins, then its lowest partner: matching units in 2, 5 and 9
  // give (2, 5).
  for (int a = 0; a < SLOT_COUNT; ++a) {
    const Unit* u = GetUnit(a / HEIGHT, a % HEIGHT);
    if (!u || u->IsEmptyUnit() || !u->CanBeMerged || u->MergeLevel() >= 6) continue;
    for (int b = a + 1; b < SLOT_COUNT; ++b) {
      const Unit* v = GetUnit(b / HEIGHT, b % HEIGHT);
      if (v && v != u && v->CanBeMerged && v->Index() == u->Index() && v->MergeLevel() == u->MergeLevel())
        return std::pair{a, b};
    }
  }
  return std::nullopt;
}

}  // namespace battle::units
