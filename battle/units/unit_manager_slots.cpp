// Slot buffs and reconnection of the unit manager.
#include <algorithm>

#include "battle/units/unit_manager.h"
#include "core/constants.h"
#include "platform/base/log.h"

namespace battle::units {

using core::SlotBuffTypes;
using core::UnitName;

namespace {
constexpr int B(SlotBuffTypes t) { return static_cast<int>(t); }

namespace Mod {
constexpr int ATTACK_SPEED_TILES = 1, STUNNING_TILES = 2, MANA_BLOCKER_TILE = 5, CORNER_UNIT_DAMAGES = 10,
              DAMAGE_TILES = 19, MANA_TILES = 24, WEAKENING_TILES = 25, EMPOWERING_TILES = 26,
              CURSED_TILES = 27, GRIM_TILES = 28;
}
}  // namespace

// Returns the slot buff type as a plain int, with -1 for a modifier that has no tile effect. The
// callers in this file treat -1 as a reason to leave the board alone, so a new tile modifier stays
// without effect until it gets a case here.
int UnitManager::GetBuffType(const ArenaModifierState& m) {
  switch (m.type) {
    case Mod::ATTACK_SPEED_TILES:
      // The sign picks the type: a speed_buff of 0.2 gives SPEED_BUFF, while -0.2 and also exactly
      // 0 give SPEED_DEBUFF.
      return m.Value("speed_buff") > 0 ? B(SlotBuffTypes::SPEED_BUFF) : B(SlotBuffTypes::SPEED_DEBUFF);
    case Mod::STUNNING_TILES: return B(SlotBuffTypes::STUNNING);
    case Mod::MANA_BLOCKER_TILE: return B(SlotBuffTypes::MANA_BLOCKING);
    case Mod::CORNER_UNIT_DAMAGES: return B(SlotBuffTypes::ATTACK_BLOCKING);
    case Mod::DAMAGE_TILES:
      // The cast drops the fraction before the comparison, so 1.5 becomes 1 and is a buff, while
      // 0.9 becomes 0 and is a debuff.
      return static_cast<int>(m.Value("damage_buff")) >= 1 ? B(SlotBuffTypes::DAMAGE_BUFF)
                                                            : B(SlotBuffTypes::DAMAGE_DEBUFF);
    case Mod::MANA_TILES: return B(SlotBuffTypes::MANA_GIVING);
    case Mod::WEAKENING_TILES: return B(SlotBuffTypes::DAMAGE_DEBUFF);
    case Mod::EMPOWERING_TILES: return B(SlotBuffTypes::DAMAGE_BUFF);
    case Mod::CURSED_TILES: return B(SlotBuffTypes::HACK_DEBUFF);
    case Mod::GRIM_TILES: return B(SlotBuffTypes::ONESHOT);
    default: return -1;
  }
}

// Draws the tiles for the current modifier, then for each one marks the slot on the board, tells
// the network layer and applies the effect to the unit standing there. The list in buffedTiles is
// what the two removal methods walk later, so the slots have to be stored there and not only
// marked.
void UnitManager::InitializeRandomBuffSlots() {
  if (!ServerOnly("InitializeRandomBuffSlots")) return;
  const ArenaModifierState& modifier = context_.Match().CurrentModifier();
  const int type = GetBuffType(modifier);
  if (type == -1) return;
  // Corner tiles are fixed by the board, so neither the random draw nor tile_count plays a part
  // for this type.
  if (type == B(SlotBuffTypes::ATTACK_BLOCKING)) {
    buffedTiles = board_.GetCornerSlots();
  } else {
    // The count is cut to a whole number and held between 0 and the number of slots: 3.7 asks for
    // 3 tiles, a negative value for none.
    const int n = std::clamp(static_cast<int>(modifier.Value("tile_count")), 0, Board::SLOT_COUNT);
    buffedTiles = board_.GetRandomBuffSlots(userIndex_, n);
  }
  // The removal methods test this flag before they walk the list.
  hasBuffedTiles = true;
  for (GridSlot* slot : buffedTiles) {
    board_.BuffSlot(*slot, type, &modifier);
    context_.Network().AddBuffedTileOnServer(userIndex_, slot->x, slot->y, type);
    // Only types that change a unit or a slot flag have a case. Stunning, mana and attack-blocking
    // tiles need nothing beyond the mark and the message above. slot->unit is dereferenced without
    // a test, so a slot must have a unit object even when no unit is standing on it.
    switch (static_cast<SlotBuffTypes>(type)) {
      case SlotBuffTypes::SPEED_BUFF:
      case SlotBuffTypes::SPEED_DEBUFF: SetGridBuff(*slot->unit, modifier.Value("speed_buff"), false); break;
      case SlotBuffTypes::DAMAGE_BUFF:
      case SlotBuffTypes::DAMAGE_DEBUFF: SetGridBuff(*slot->unit, modifier.Value("damage_buff"), true); break;
      case SlotBuffTypes::HACK_DEBUFF: SetGridHack(*slot->unit); break;
      case SlotBuffTypes::ONESHOT: slot->isOneShotTile = true; break;
      default: break;
    }
  }
}

// Adds one slot chosen by the caller to the tiles already listed. ManaBlockerThrowSequence uses it
// on the receiving board when the blocker lands. Unlike the random draw, it marks and announces
// the slot but applies nothing to the unit on it.
void UnitManager::InitializeBuffSlot(GridSlot& gridSlot) {
  if (!ServerOnly("InitializeBuffSlot")) return;
  const ArenaModifierState& modifier = context_.Match().CurrentModifier();
  const int type = GetBuffType(modifier);
  if (type == -1) return;
  buffedTiles.push_back(&gridSlot);
  hasBuffedTiles = true;
  board_.BuffSlot(gridSlot, type, &modifier);
  context_.Network().AddBuffedTileOnServer(userIndex_, gridSlot.x, gridSlot.y, type);
}

// Takes down the tiles of the modifier passed in, not of the current one. Both the type and the
// speed value are read from previous, so the caller must hand over the modifier the tiles were set
// up with; another one would select the wrong undo case.
void UnitManager::RemoveRandomBuffSlots(const ArenaModifierState& previous) {
  if (!ServerOnly("RemoveRandomBuffSlots")) return;
  const int type = GetBuffType(previous);
  if (type == -1 || !hasBuffedTiles) return;
  for (GridSlot* slot : buffedTiles) {
    // The result says whether an Arcangel buff is involved on this slot. It is passed on so that
    // RemoveGridSpeedBuff can leave the slot's speed record in place.
    const bool hasArcangelBuff = board_.RemoveBuffSlot(slot->x, slot->y);
    context_.Network().RemoveBuffedTileOnServer(userIndex_, slot->x, slot->y, type);
    switch (static_cast<SlotBuffTypes>(type)) {
      case SlotBuffTypes::SPEED_BUFF:
      case SlotBuffTypes::SPEED_DEBUFF:
        RemoveGridSpeedBuff(*slot->unit, previous.Value("speed_buff"), hasArcangelBuff);
        break;
      case SlotBuffTypes::DAMAGE_BUFF:
      case SlotBuffTypes::DAMAGE_DEBUFF: RemoveGridDamageBuff(*slot->unit); break;
      case SlotBuffTypes::HACK_DEBUFF: RemoveGridHack(*slot->unit); break;
      case SlotBuffTypes::ONESHOT: slot->isOneShotTile = false; break;
      default: break;
    }
  }
  // With the list empty, a repeated call walks nothing, even though hasBuffedTiles stays set.
  buffedTiles.clear();
}

// The counterpart for tiles whose modifier is still in force, so type and speed value come from
// CurrentModifier. ManaBlockerThrowSequence calls it to clear its own board before the blocker
// flies off.
void UnitManager::RemoveCurrentBuffSlots() {
  if (!ServerOnly("RemoveCurrentBuffSlots")) return;
  const ArenaModifierState& modifier = context_.Match().CurrentModifier();
  const int type = GetBuffType(modifier);
  if (type == -1 || !hasBuffedTiles) return;
  for (GridSlot* slot : buffedTiles) {
    const bool hasArcangelBuff = board_.RemoveBuffSlot(slot->x, slot->y);
    context_.Network().RemoveBuffedTileOnServer(userIndex_, slot->x, slot->y, type);
    switch (static_cast<SlotBuffTypes>(type)) {
      case SlotBuffTypes::SPEED_BUFF:
      case SlotBuffTypes::SPEED_DEBUFF:
        RemoveGridSpeedBuff(*slot->unit, modifier.Value("speed_buff"), hasArcangelBuff);
        break;
      case SlotBuffTypes::DAMAGE_BUFF:
      case SlotBuffTypes::DAMAGE_DEBUFF: RemoveGridDamageBuff(*slot->unit); break;
      default: break;
    }
  }
  buffedTiles.clear();
}

// Buffs one slot that has no buff yet, with records supplied by the caller. The slot is not
// entered in buffedTiles, so this call does not put it on the list the removal methods walk.
void UnitManager::ArcAngelRandomBuffSlot(const std::shared_ptr<Buff>& damageBuff,
                                         const std::shared_ptr<Buff>& speedBuff) {
  if (!ServerOnly("ArcAngelRandomBuffSlot")) return;
  GridSlot* slot = board_.GetRandomUnBuffedSlot(userIndex_);
  // No unbuffed slot was found, so nothing is marked or sent.
  if (!slot) return;
  const int type = B(SlotBuffTypes::ARC_ANGEL_BUFF);
  board_.BuffSlot(*slot, type);
  context_.Network().AddBuffedTileOnServer(userIndex_, slot->x, slot->y, type);
  SetGridBuff(*slot->unit, damageBuff, speedBuff);
}

// Handles the tiles of a modifier. A damage value is only stored on the slot and never added to
// the unit, while a speed value is stored on the slot and added to the unit as well.
void UnitManager::SetGridBuff(Unit& unit, float buffValue, bool isDamage) {
  GridSlot& slot = board_.GetGridSlot(unit);
  UnitBuffPort& buffs = context_.Buffs();
  if (isDamage) {
    // The enemy's damage code reads a damage tile's factor from the slot.
    slot.DamageBuff = buffs.MakeDamageBuff(buffValue);
    return;
  }
  slot.SpeedBuff = buffs.MakeSpeedBuff(buffValue);
  // Slot and unit get the same shared record, not two equal ones. ProcessOnSummonGridBuffs later
  // hands this slot record to a unit that arrives here.
  buffs.AddBuff(unit, slot.SpeedBuff);
  // Marked, so that the unit's next arrival check neither doubles nor drops it.
  unit.isTileSpeedBuffed = true;
}

// The Arcangel variant. Here the damage record is added to the unit too, where the value-based
// overload leaves it on the slot alone.
void UnitManager::SetGridBuff(Unit& unit, const std::shared_ptr<Buff>& damageBuff,
                              const std::shared_ptr<Buff>& speedBuff) {
  GridSlot& slot = board_.GetGridSlot(unit);
  UnitBuffPort& buffs = context_.Buffs();
  slot.SpeedBuff = speedBuff;
  buffs.AddBuff(unit, slot.SpeedBuff);
  unit.isTileSpeedBuffed = true;
  slot.DamageBuff = damageBuff;
  buffs.AddBuff(unit, slot.DamageBuff);
}

// The flag on the slot makes the curse outlast the present unit: ProcessOnSummonGridBuffs reads it
// and hacks whichever unit is checked on this slot next. Attack values are updated after SetHacked
// so that they are worked out with the new hack state.
void UnitManager::SetGridHack(Unit& unit) {
  board_.GetGridSlot(unit).isCursedTile = true;
  unit.SetHacked(true, 0, false, true, 0);
  context_.Buffs().UpdateAttackValues(unit);
  if (context_.role.serverActive) context_.Network().SetUnitHacked(userIndex_, unit.TowerIndex(), 0, false, 0);
}

void UnitManager::RemoveGridSpeedBuff(Unit& unit, float sbValue, bool hasArcangelBuff) {
  GridSlot& slot = board_.GetGridSlot(unit);
  UnitBuffPort& buffs = context_.Buffs();
  // A record is built from sbValue because the slot's own cannot be relied on here: it is either
  // reset just below or kept for the Arcangel.
  std::shared_ptr<Buff> record = buffs.MakeSpeedBuff(sbValue);
  // With an Arcangel buff on the slot, its speed record and the unit's mark both stay, so the next
  // arrival check does not add the speed a second time.
  if (!hasArcangelBuff) {
    slot.SpeedBuff.reset();
    unit.isTileSpeedBuffed = false;
  }
  buffs.RemoveBuff(unit, record, false);
}

// No record has to leave the unit, because a modifier's damage tile keeps its buff on the slot.
void UnitManager::RemoveGridDamageBuff(Unit& unit) { board_.GetGridSlot(unit).isDamageBuffTile = false; }

// Undoes SetGridHack in the same order. If the slot flag stayed set, the next
// ProcessOnSummonGridBuffs would hack the unit again.
void UnitManager::RemoveGridHack(Unit& unit) {
  board_.GetGridSlot(unit).isCursedTile = false;
  unit.SetHacked(false, 0, false, false, 0);
  context_.Buffs().UpdateAttackValues(unit);
  if (context_.role.serverActive) context_.Network().SetUnitUnhacked(userIndex_, unit.TowerIndex());
}

// Brings a unit into line with the slot it now stands on. The speed part compares the slot's flag
// with the unit's mark and acts only when they differ; the hack part writes its state on every
// call.
void UnitManager::ProcessOnSummonGridBuffs(Unit& unit) {
  GridSlot& slot = board_.GetGridSlot(unit);
  UnitBuffPort& buffs = context_.Buffs();
  // Idempotent: a unit re-checked on the same speed slot (a level change, a
  // copy) keeps exactly one speed record.
  if (slot.isSpeedBuffTile && !unit.isTileSpeedBuffed) {
    buffs.AddBuff(unit, slot.SpeedBuff);
    unit.isTileSpeedBuffed = true;
  } else if (!slot.isSpeedBuffTile && unit.isTileSpeedBuffed) {
    if (slot.SpeedBuff) buffs.RemoveBuff(unit, slot.SpeedBuff, true);
    unit.isTileSpeedBuffed = false;
  }
  if (slot.isCursedTile) {
    unit.SetHacked(true, 0, false, true, 0);
    buffs.UpdateAttackValues(unit);
    if (context_.role.serverActive) context_.Network().SetUnitHacked(userIndex_, unit.TowerIndex(), 0, false, 0);
  } else {
    // Runs on each check on an uncursed slot, whether or not the unit was hacked before.
    unit.SetHacked(false, 0, false, false, 0);
    buffs.UpdateAttackValues(unit);
    if (context_.role.serverActive) context_.Network().SetUnitUnhacked(userIndex_, unit.TowerIndex());
  }
}

// Mirrors only the mark on the client's board; no unit is changed here. The arguments carry
// position and type, so the modifier's values come from the client's own CurrentModifier.
void UnitManager::ClientSetBuffedTile(int x, int y, int buffType) {
  if (!ClientOnly("ClientSetBuffedTile")) return;
  board_.BuffSlot(x, y, buffType, &context_.Match().CurrentModifier());
}

void UnitManager::ClientRemoveBuffedTile(int x, int y, int buffType) {
  if (!ClientOnly("ClientRemoveBuffedTile")) return;
  board_.RemoveBuffSlot(x, y, buffType);
}

// Asks the board rather than buffedTiles, which is filled only by the server-side methods above.
std::vector<int> UnitManager::GetBuffedSlotIndexes() const {
  std::vector<int> out;
  for (const GridSlot* s : board_.GetBuffedSlots()) out.push_back(s->slotIndex);
  return out;
}

// ---- reconnection ----

namespace {
// Kinds whose timed rule runs on the unit's kind timer.
bool HasKindTimer(int kind) {
  // The Transformer is left out because it runs on its own transformerTween, which both
  // reconnection methods treat separately.
  switch (kind) {
    case K(UnitName::PROPHET):
    case K(UnitName::PALADIN):
    case K(UnitName::CHEF):
    case K(UnitName::WEREWOLF):
    case K(UnitName::BLIZZARD):
    case K(UnitName::BABAYAGA): return true;
    default: return false;
  }
}
}  // namespace

uint8_t UnitManager::RobotCounter() const { return Rules().RobotCounter(*this); }
void UnitManager::SetRobotCounter(uint8_t counter) { Rules().SetRobotCounter(*this, counter); }
void UnitManager::SetDwarfState(bool semiDwarfActive) { Rules().SetDwarfState(*this, semiDwarfActive); }
void UnitManager::CyborcActionOnClient(Unit& cyborc, core::CyborcBuffType type) {
  if (ClientOnly("CyborcActionOnClient")) Rules().CyborcActionOnClient(*this, cyborc, type);
}
void UnitManager::MentorActionClient(Unit& target) {
  if (ClientOnly("MentorActionClient")) Rules().MentorActionClient(*this, target);
}
void UnitManager::CopyPasteActionClient(Unit& chameleon, int kind, int mergeLevel) {
  if (ClientOnly("CopyPasteActionClient")) Rules().CopyPasteActionClient(*this, chameleon, kind, mergeLevel);
}
void UnitManager::NurseActionOnClient(Unit& target, core::NurseBuffType type) {
  if (ClientOnly("NurseActionOnClient")) Rules().NurseActionOnClient(*this, target, type);
}
void UnitManager::TransformerEventClient(int towerIndex, bool anyRank) {
  // An index outside the board is dropped before it can be used on units_.
  if (!ClientOnly("TransformerEventClient") || towerIndex < 0 || towerIndex >= Board::SLOT_COUNT) return;
  Rules().TransformerEventClient(*this, *units_[static_cast<size_t>(towerIndex)], anyRank);
}
void UnitManager::PaladinEnrageClient(Unit& paladin, float timer, float duration) {
  if (ClientOnly("PaladinEnrageClient")) Rules().PaladinEnrageClient(*this, paladin, timer, duration);
}

// Packs what a returning client needs to resume this unit. An unset tweenPosition means there is
// nothing to say about a timer, while 0 means it is known not to be running. A Paladin 1.5 seconds
// into a 4-second timer gives position 1.5 and duration 4. An empty unit, or a call off the
// server, yields the default record.
ReconnectionDetailedUnitState UnitManager::GetDetailedUnitStateOnReconnection(Unit& unit) {
  ReconnectionDetailedUnitState state;
  if (!ServerOnly("GetDetailedUnitStateOnReconnection") || unit.IsEmptyUnit()) return state;
  state.specialValue = unit.SpecialValue;
  const int kind = unit.Index();
  const auto& timer = unit.KindTimer();
  if (kind == K(UnitName::ROBOT)) state.robotIncrementalId = static_cast<uint8_t>(unit.SpecialValue);
  if (HasKindTimer(kind)) {
    if (timer.IsActive()) {
      state.tweenPosition = timer.Elapsed();
    } else if (kind == K(UnitName::PALADIN)) {
      // An idle Paladin sends an explicit zero, which makes the client kill its timer. For the
      // other kinds the field stays unset and the client's timer is left as it is.
      state.tweenPosition = 0.0f;
    }
    if (kind == K(UnitName::PALADIN) && timer.IsActive()) state.tweenDuration = timer.Duration();
  }
  if (kind == K(UnitName::TRANSFORMER)) {
    const bool running = unit.timers().transformerTween.IsActive();
    state.tweenPosition = running ? unit.timers().transformerTween.Elapsed() : 0.0f;
    // This call also changes the unit: the cooldown flag is brought back in step with the tween.
    unit.isTransformerCooldown = running;
  }
  // Runs after the timer fields are filled and before the Chameleon check, which may still
  // overwrite position and duration.
  Rules().FillReconnectionState(*this, unit, state);
  // The record has one timer slot: a running Chameleon speed buff wins it.
  if (unit.timers().chameleonSpeedBuffTween.IsActive()) {
    state.tweenPosition = unit.timers().chameleonSpeedBuffTween.Elapsed();
    state.tweenDuration = unit.timers().chameleonSpeedBuffTween.Duration();
  }
  return state;
}

// Compares kind and merge level with the server's data. If both match, the unit stays and only its
// state is refreshed; otherwise it is destroyed and summoned anew. A local level 2 against a
// server level 3 of the same kind is therefore replaced, not raised.
void UnitManager::ValidateUnit(Unit& unit, const SyncUnit& data, const ReconnectionDetailedUnitState& state) {
  if (unit.Index() == data.unitIndex && unit.MergeLevel() == data.mergeLevel) {
    ApplyReconnectionDataOnClient(unit, state);
    return;
  }
  if (!unit.IsEmptyUnit()) DestroyUnit(unit);
  // An index of -1 stands for an empty slot, so after the local unit is gone there is nothing to
  // summon.
  if (data.unitIndex == -1) return;
  ClientSummonOnSpecificCoord(data.x, data.y, data.unitIndex, data.mergeLevel, core::UnitAction::NONE, &state);
}

void UnitManager::ApplyReconnectionDataOnClient(Unit& unit, const ReconnectionDetailedUnitState& state) {
  if (!ClientOnly("ApplyReconnectionDataOnClient") || unit.IsEmptyUnit()) return;
  unit.SpecialValue = state.specialValue;
  const int kind = unit.Index();
  auto& timer = unit.KindTimer();
  if (kind == K(UnitName::PALADIN) && state.tweenPosition && *state.tweenPosition == 0) {
    // Position 0 is the server's sign for an idle Paladin, so the local timer is stopped instead
    // of being moved to its start.
    timer.Kill();
  } else if (HasKindTimer(kind) && state.tweenPosition && timer.IsActive()) {
    // Only a timer that already runs locally is moved; one that is not running is not started
    // here.
    timer.Goto(*state.tweenPosition, true);
  }
  if (kind == K(UnitName::TRANSFORMER) && state.tweenPosition) {
    // The server writes 0 when the tween is not running, so the local cooldown ends too. Any other
    // position moves the tween, provided it is active.
    if (*state.tweenPosition == 0) {
      unit.EditTimers().transformerTween.Complete();
      unit.isTransformerCooldown = false;
    } else if (unit.timers().transformerTween.IsActive()) {
      unit.EditTimers().transformerTween.Goto(*state.tweenPosition, true);
    }
  }
  Rules().ApplyReconnectionState(*this, unit, state);
}

}  // namespace battle::units
