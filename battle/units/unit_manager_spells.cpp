// The flying spells of merges onto this board: snowballs, artillery
// strikes, hearts, Heartbreaker and Rocketeer rockets, the Voodoo witch's
// curse and its spread, and the mana blocker (which flies from this board
// to the other). The server draws targets, tells the clients and applies
// the landing; the clients replay the flight on their copy for display.
#include "battle/units/board_algorithms.h"
#include "battle/units/unit_manager.h"
#include "core/constants.h"
#include "platform/base/log.h"
#include "platform/tween/runner.h"

namespace battle::units {

namespace {
constexpr int kEventStunSeconds = 2;
// The level a unit is set to when a Rocketeer rocket fails, not an amount added: level 1 rises to
// 3 and level 5 falls to 3.
constexpr int kRocketeerFailLevel = 3;
}  // namespace

// Four families have a list of their own; hearts, both Voodoo flights and the mana blocker share
// list 4, so together they have one record per slot. The result indexes both lists_ and
// kListSizes, so a new list needs an entry in each.
size_t SpellRecords::ListOf(SpellFamily family) {
  switch (family) {
    case SpellFamily::HeartBreaker: return 0;
    case SpellFamily::Rocketeer: return 1;
    case SpellFamily::Snowball: return 2;
    case SpellFamily::ArtilleryStrike: return 3;
    default: return 4;
  }
}

// Allocates a family's list the first time it is asked for. A null result means only that the slot
// index is out of range; a slot without a flight gives a valid pointer to an empty optional. The
// array is never resized here, so pointers into it stay good.
std::optional<SpellFlight>* SpellRecords::Slot(SpellFamily family, int slotIndex) {
  const size_t list = ListOf(family);
  if (slotIndex < 0 || slotIndex >= kListSizes[list]) return nullptr;
  auto& records = lists_[list];
  if (!records) records = std::make_unique<std::optional<SpellFlight>[]>(static_cast<size_t>(kListSizes[list]));
  return &records[static_cast<size_t>(slotIndex)];
}

// The const form cannot allocate, so for a list that does not exist yet it points to one shared
// empty record. Callers can read null the same way in both forms: a bad index.
const std::optional<SpellFlight>* SpellRecords::Slot(SpellFamily family, int slotIndex) const {
  static const std::optional<SpellFlight> kNoFlight;
  const size_t list = ListOf(family);
  if (slotIndex < 0 || slotIndex >= kListSizes[list]) return nullptr;
  const auto& records = lists_[list];
  return records ? &records[static_cast<size_t>(slotIndex)] : &kNoFlight;
}

void SpellRecords::SetPaused(bool paused) {
  for (size_t list = 0; list < lists_.size(); ++list) {
    if (!lists_[list]) continue;
    for (int i = 0; i < kListSizes[list]; ++i) {
      auto& r = lists_[list][static_cast<size_t>(i)];
      // Empty records and flights that are no longer active are passed over, so resuming does not
      // touch a finished flight.
      if (!r || !r->flight.IsActive()) continue;
      if (paused) {
        r->flight.Pause();
      } else {
        r->flight.Play();
      }
    }
  }
}

void SpellRecords::KillAll() {
  for (size_t list = 0; list < lists_.size(); ++list) {
    if (!lists_[list]) continue;
    for (int i = 0; i < kListSizes[list]; ++i) {
      auto& r = lists_[list][static_cast<size_t>(i)];
      // The handle lives inside the record, so the flight is killed before the reset; afterwards
      // there would be nothing left to stop it by.
      if (r) r->flight.Kill();
      r.reset();
    }
  }
}

// ---- the throw and the landing ----

void UnitManager::ThrowSpell(SpellFamily family, GridSlot& target, Unit& aimed, int sourceTower, float duration,
                             float marker, bool success, bool golden, SpellLanding landing) {
  // The landing depends on two things: the aimed unit object must still be active, and the effect
  // goes to whichever unit then stands on the slot. If a unit aimed at on slot 7 has swapped
  // places with another by then, the other one takes the hit. That is why the slot index is
  // captured and the slot looked up again on landing.
  const int slot = target.slotIndex;
  std::optional<SpellFlight>* record = spells.Slot(family, slot);
  // Without a record no flight is started, so an index outside the list means no landing and no
  // SpellLanded.
  if (!record) return;
  Unit* aimedAt = &aimed;
  SpellFlight flight{family, slot, sourceTower, duration, marker, success, golden, {}};
  // The callback holds this and a raw pointer to the unit. Both must outlive the flight, or it has
  // to be killed first, for example through KillAll. The landing function is moved in, so each
  // throw owns its own.
  flight.flight = platform::tween::TweenRunner::Current().DelayedCall(
      duration, [this, family, slot, aimedAt, landing = std::move(landing)] {
        // The flight ends on the aimed unit object; an object that was
        // emptied meanwhile takes nothing.
        if (!aimedAt->IsActive()) return;
        // Cleared before the landing runs, so a new spell that the landing throws at this slot
        // keeps its record.
        if (auto* r = spells.Slot(family, slot)) r->reset();
        GridSlot* s = board_.GetGridSlot(slot);
        Unit* u = s ? s->unit : nullptr;
        // The first argument lets the query use up a shield, so it should be asked once per
        // landing. The tests before it keep it from being asked of an empty slot.
        const bool takes = u && u->IsActive() && !u->HasProtection(true, false);
        if (takes) {
          // Comes before the landing, which may destroy the unit or change its level while it is
          // being dragged.
          if (isUser_) context_.Match().CancelDragIfUnitIsSelected();
          landing(*u);
        }
        // Raised for a blocked hit as well, with takes set to false, so listeners can tell the two
        // apart.
        SpellLanded.Raise(family, slot, takes);
      });
  *record = std::move(flight);
}

// The display twin of ThrowSpell: it keeps a record, cancels a drag and raises SpellLanded, but
// has no landing function and leaves the unit's state alone. towerIndex names a unit object, which
// is first turned into the slot it stands on now, as the two numbers can differ.
void UnitManager::ThrowSpellClient(SpellFamily family, int towerIndex, int sourceTower, float duration, float marker,
                                   bool success, bool golden) {
  if (towerIndex < 0 || towerIndex >= static_cast<int>(units_.size())) return;
  Unit* aimed = units_[static_cast<size_t>(towerIndex)];
  const int slot = board_.GetGridSlot(*aimed).slotIndex;
  std::optional<SpellFlight>* record = spells.Slot(family, slot);
  if (!record) return;
  SpellFlight flight{family, slot, sourceTower, duration, marker, success, golden, {}};
  flight.flight = platform::tween::TweenRunner::Current().DelayedCall(duration, [this, family, slot, aimed] {
    if (!aimed->IsActive()) return;
    if (auto* r = spells.Slot(family, slot)) r->reset();
    // Splits the slot index into column and row. With a height of 3, slot 7 is x 2, y 1;
    // ManaBlockerThrowSequenceClient does the reverse.
    Unit* u = board_.GetUnit(slot / Board::HEIGHT, slot % Board::HEIGHT);
    // The client's copy never breaks a shield: the server's record does.
    const bool takes = u && u->IsActive() && !u->HasProtection(false, false);
    if (takes && isUser_) context_.Match().CancelDragIfUnitIsSelected();
    SpellLanded.Raise(family, slot, takes);
  });
  *record = std::move(flight);
}

// ---- snowball, artillery strike, heart ----

void UnitManager::EventProjectileSequence(SpellFamily family, Unit& mergeTarget) {
  // Shared path of the three event spells. The target is drawn here on the server and sent to the
  // clients as a tower index, so they replay the same choice and never draw one themselves.
  if (board_.IsBoardEmpty()) return;
  Unit* target = board_.GetRandomActiveUnit(userIndex_);
  if (!target) return;
  UnitNetwork& net = context_.Network();
  const int from = mergeTarget.TowerIndex();
  // The three tests here have a counterpart in the landing below. A family missing from both would
  // still fly and be counted, but show and do nothing.
  if (family == SpellFamily::Snowball) net.SendSnowballEventToClient(userIndex_, target->TowerIndex(), from);
  if (family == SpellFamily::ArtilleryStrike)
    net.SendArtilleryStrikeEventToClient(userIndex_, target->TowerIndex(), from);
  if (family == SpellFamily::Valentines) net.SendValentinesEventToClient(userIndex_, target->TowerIndex(), from);
  // Set at launch, not on landing, so the unit already counts as targeted during the flight.
  target->isTargetedByEnemy = true;
  ThrowSpell(family, board_.GetGridSlot(*target), *target, from, SpellRecords::EVENT_FLIGHT, 0, true, false,
             [this, family](Unit& u) {
               if (family == SpellFamily::Snowball) u.SnowballEffect(kEventStunSeconds);
               if (family == SpellFamily::ArtilleryStrike) u.ArtilleryStrikeEffect(kEventStunSeconds);
               if (family == SpellFamily::Valentines) u.ValentinesEffect(kEventStunSeconds);
               // Counted inside the landing, so a shot stopped by a shield or aimed at a unit that
               // has since been emptied does not add to it.
               ++eventProjectileHitCount;
             });
}

void UnitManager::SnowballSequence(Unit& mergeTarget) {
  if (ServerOnly("SnowballSequence")) EventProjectileSequence(SpellFamily::Snowball, mergeTarget);
}
void UnitManager::ArtilleryStrikeSequence(Unit& mergeTarget) {
  if (ServerOnly("ArtilleryStrikeSequence")) EventProjectileSequence(SpellFamily::ArtilleryStrike, mergeTarget);
}
void UnitManager::ValentinesSequence(Unit& mergeTarget) {
  if (ServerOnly("ValentinesSequence")) EventProjectileSequence(SpellFamily::Valentines, mergeTarget);
}

void UnitManager::SnowballSequenceClient(int towerIndex, int towerIndexMergingTarget) {
  if (ClientOnly("SnowballSequenceClient"))
    ThrowSpellClient(SpellFamily::Snowball, towerIndex, towerIndexMergingTarget, SpellRecords::EVENT_FLIGHT, 0,
                     true, false);
}
void UnitManager::ArtilleryStrikeSequenceClient(int towerIndex, int towerIndexMergingTarget) {
  if (ClientOnly("ArtilleryStrikeSequenceClient"))
    ThrowSpellClient(SpellFamily::ArtilleryStrike, towerIndex, towerIndexMergingTarget, SpellRecords::EVENT_FLIGHT,
                     0, true, false);
}
void UnitManager::ValentinesSequenceClient(int towerIndex, int towerIndexMergingTarget) {
  if (ClientOnly("ValentinesSequenceClient"))
    ThrowSpellClient(SpellFamily::Valentines, towerIndex, towerIndexMergingTarget, SpellRecords::EVENT_FLIGHT, 0,
                     true, false);
}

// ---- Heartbreaker ----

void UnitManager::HeartBreakerSequence(Unit& mergeTarget, bool backfireFirst, bool backfireSecond,
                                       bool isDoubleRocket, std::optional<float> goldenChance) {
  // Fires one or two rockets, each with its own backfire flag, golden roll, message and flight.
  if (!ServerOnly("HeartBreakerSequence") || board_.IsBoardEmpty()) return;
  std::vector<GridSlot*> slots = board_.GetRandomActiveUnitsGridSlots(userIndex_, isDoubleRocket ? 2 : 1);
  if (slots.empty()) return;
  std::vector<Unit*> targets{slots[0]->unit};
  // With two active units the rockets go to different ones; with a single unit A the list becomes
  // A, A and both fly at it.
  if (isDoubleRocket) targets.push_back(board_.ActiveUnitsCount() >= 2 && slots.size() > 1 ? slots[1]->unit : slots[0]->unit);
  const bool backfires[2] = {backfireFirst, backfireSecond};
  for (size_t i = 0; i < targets.size(); ++i) {
    Unit& target = *targets[i];
    const bool backfire = backfires[i];
    // Rolled separately for each rocket, and only when a chance was given; without one, no random
    // number is drawn.
    const bool golden = goldenChance && context_.random->AwakeningChanceRandomNext(userIndex_, *goldenChance);
    context_.Network().SendHeartBreakerEventToClient(userIndex_, target.TowerIndex(), mergeTarget.TowerIndex(),
                                                     target.MergeLevel(), backfire, golden);
    target.isTargetedByEnemy = true;
    context_.Match().PassBotAfterAction(userIndex_);
    // The record's success flag is just the reverse of backfire. What the hit does is decided on
    // landing by HeartbreakerRocketFunction.
    ThrowSpell(SpellFamily::HeartBreaker, board_.GetGridSlot(target), target, mergeTarget.TowerIndex(),
               SpellRecords::HB_ATTACK_DELAY_TIMER, 0, !backfire, golden,
               [this, golden, backfire](Unit& u) { HeartbreakerRocketFunction(u, golden, backfire); });
  }
}

void UnitManager::HeartbreakerRocketFunction(Unit& target, bool isGoldenRocket, bool isBackfire) {
  // Outside co-op a normal hit demotes by 1, or by 2 if golden, and a backfire does nothing. In
  // co-op it is the reverse: only a backfire acts, and it promotes. The step is all or nothing: if
  // the top level were 7, a golden rocket on level 6 would ask for 8 and leave the unit at 6, not
  // lift it to 7.
  const int step = isGoldenRocket ? 2 : 1;
  if (!context_.Match().IsCoop()) {
    if (!isBackfire) DemoteSpecificUnit(target, step);
    return;
  }
  // In co-op a backfire helps the partner; past the top level nothing moves.
  if (isBackfire && target.MergeLevel() + step <= core::Constants::MERGE_LEVEL_MAX)
    SetUnitMergelevelFunctions(target, target.MergeLevel() + step, false);
}

// The level that comes with the event is ignored; the replay needs only target, source and the two
// flags.
void UnitManager::HearthBreakerSequenceClient(bool backfire, int /*mergeLevel*/, int towerIndex,
                                              int towerIndexMergingTarget, bool isGolden) {
  if (ClientOnly("HearthBreakerSequenceClient"))
    ThrowSpellClient(SpellFamily::HeartBreaker, towerIndex, towerIndexMergingTarget,
                     SpellRecords::HB_ATTACK_DELAY_TIMER, 0, !backfire, isGolden);
}

// ---- Rocketeer ----

void UnitManager::RocketeerSequence(Unit& mergingTarget, bool success) {
  if (!ServerOnly("RocketeerSequence") || board_.IsBoardEmpty()) return;
  Unit* target = board_.GetRandomActiveUnit(userIndex_);
  if (!target) return;
  // The merging unit goes first here and the target second, the other way round from the other
  // send calls for merge spells in this file.
  context_.Network().SendRocketeerEventToClient(userIndex_, mergingTarget.TowerIndex(), target->TowerIndex(),
                                                success);
  ThrowSpell(SpellFamily::Rocketeer, board_.GetGridSlot(*target), *target, mergingTarget.TowerIndex(),
             SpellRecords::RK_HB_BB_ATTACK_DELAY_TIMER, SpellRecords::ROCKETEER_MARKER, success, false,
             [this, success](Unit& u) {
               if (success) {
                 // The on-destroy effects are given the unit before DestroyUnit empties it, so the
                 // order matters.
                 ProcessOnDestroyEffectUnits(u);
                 DestroyUnit(u);
               } else {
                 SetUnitMergelevelFunctions(u, kRocketeerFailLevel, false);
               }
             });
}

void UnitManager::RocketeerSequenceClient(bool success, int towerIndexMergingTarget, int towerIndex) {
  if (ClientOnly("RocketeerSequenceClient"))
    ThrowSpellClient(SpellFamily::Rocketeer, towerIndex, towerIndexMergingTarget,
                     SpellRecords::RK_HB_BB_ATTACK_DELAY_TIMER, SpellRecords::ROCKETEER_MARKER, success, false);
}

// ---- Voodoo witch ----

void UnitManager::VoodooLanding(Unit& target, float partialHackValue, bool isCursed, float hackHitChance,
                                bool spread) {
  // Shared landing of a direct hit and a spread. Co-op turns the hack into a buff, while other
  // matches hack the unit. Both branches end in AddCursedTile, but only for a cursed hit or a
  // spread; a plain hit returns early from either one.
  UnitNetwork& net = context_.Network();
  const int player = target.UserIndex();
  if (context_.Match().IsCoop()) {
    Rules().VoodooWitchCoOpBuff(*this, target, partialHackValue);
    net.RpcPlayVoodooWitchCoopVFX(player, target.TowerIndex(), spread || isCursed);
    net.SetVoodooWitchCoOpBuff(player, target.TowerIndex());
    if (!spread) {
      // A plain co-op hit is finished once the buff is given: it neither marks the unit nor raises
      // the state change.
      if (!isCursed) return;
      target.isCursed = true;
    }
    if (target.OnUnitHackStateChanged) target.OnUnitHackStateChanged();
  } else {
    net.RpcPlayVoodooWitchEffect(player, target.TowerIndex(), partialHackValue, isCursed);
    // The hack state is set before UpdateAttackValues so that the new values take it into account.
    target.SetHacked(true, partialHackValue, isCursed, false, hackHitChance);
    context_.Buffs().UpdateAttackValues(target);
    // A spread is recorded as cursed with no hit chance of its own; the
    // server's unit keeps the curse's.
    if (spread) {
      net.SetUnitHacked(player, target.TowerIndex(), partialHackValue, true, 0);
    } else {
      net.SetUnitHacked(player, target.TowerIndex(), partialHackValue, isCursed, hackHitChance);
    }
    if (!isCursed && !spread) return;
  }
  // Without a curse_ object the hit still counts in full; it is just not registered as a cursed
  // tile.
  if (curse_) curse_->AddCursedTile(target, partialHackValue, hackHitChance);
}

// The hack value, curse flag and hit chance are captured at the throw, so the landing uses the
// numbers of the merge that caused it, whatever changes during the flight.
void UnitManager::VoodooWitchSequence(Unit& mergeTarget, float partialHackValue, bool isCursed,
                                      float hackHitChance) {
  if (!ServerOnly("VoodooWitchSequence") || board_.IsBoardEmpty()) return;
  std::vector<GridSlot*> slots = board_.GetRandomActiveUnitsGridSlots(userIndex_, 1);
  if (slots.empty()) return;
  Unit& target = *slots[0]->unit;
  context_.Network().SendVoodooWitchEventToClient(userIndex_, target.TowerIndex(), mergeTarget.TowerIndex());
  target.isTargetedByEnemy = true;
  context_.Match().PassBotAfterAction(userIndex_);
  ThrowSpell(SpellFamily::VoodooWitch, *slots[0], target, mergeTarget.TowerIndex(),
             SpellRecords::RK_HB_BB_ATTACK_DELAY_TIMER, 0, true, false,
             [this, partialHackValue, isCursed, hackHitChance](Unit& u) {
               VoodooLanding(u, partialHackValue, isCursed, hackHitChance, false);
             });
}

// Differs from the merge spell in that the caller names both target and source, so nothing is
// drawn. The last argument to VoodooLanding marks it as a spread, which gets the hit registered as
// a cursed tile even when isCursed is false.
void UnitManager::VoodooWitchSpreadSequence(Unit& target, Unit& source, float partialHackValue, bool isCursed,
                                            float hackHitChance) {
  if (!ServerOnly("VoodooWitchSpreadSequence") || target.IsEmptyUnit()) return;
  context_.Network().SendVoodooWitchSpreadEventToClient(userIndex_, target.TowerIndex(), source.TowerIndex());
  target.isTargetedByEnemy = true;
  context_.Match().PassBotAfterAction(userIndex_);
  ThrowSpell(SpellFamily::VoodooSpread, board_.GetGridSlot(target), target, source.TowerIndex(),
             SpellRecords::SPREAD_FLIGHT, 0, true, false, [this, partialHackValue, isCursed, hackHitChance](Unit& u) {
               VoodooLanding(u, partialHackValue, isCursed, hackHitChance, true);
             });
}

void UnitManager::VoodooWitchSequenceClient(int towerIndex, int mergeTargetTowerIndex) {
  if (ClientOnly("VoodooWitchSequenceClient"))
    ThrowSpellClient(SpellFamily::VoodooWitch, towerIndex, mergeTargetTowerIndex,
                     SpellRecords::RK_HB_BB_ATTACK_DELAY_TIMER, 0, true, false);
}

void UnitManager::VoodooWitchSpreadSequenceClient(int targetTowerIndex, int sourceTowerIndex) {
  if (ClientOnly("VoodooWitchSpreadSequenceClient"))
    ThrowSpellClient(SpellFamily::VoodooSpread, targetTowerIndex, sourceTowerIndex, SpellRecords::SPREAD_FLIGHT, 0,
                     true, false);
}

// ---- mana blocker ----

void UnitManager::ManaBlockerThrowSequence(UnitManager& other) {
  // Moves the mana-blocking tile from this board to a random slot of the other. It does not go
  // through ThrowSpell, because it aims at a slot and lands whether or not a unit stands there.
  // The record stays with the thrower although its index refers to the other board.
  if (!ServerOnly("ManaBlockerThrowSequence")) return;
  std::vector<GridSlot*> picks = other.board().GetRandomBuffSlots(other.userIndex(), 1);
  // Tested before anything is changed, so when no slot is found this board keeps its tiles.
  if (picks.empty()) return;
  GridSlot* slot = picks[0];
  const float duration = context_.Match().CurrentModifier().Value("effect_duration");
  context_.Network().SendManaBlockerThrowEventToClient(userIndex_, slot->x, slot->y);
  // This board's tiles go at launch and the new one appears on landing. In between, the block on
  // the other player is carried by SetManaBlockActive alone.
  RemoveCurrentBuffSlots();
  MatchServices& match = context_.Match();
  const int blocked = other.userIndex();
  match.SetManaBlockActive(blocked, true);
  // May be null, and the flight starts even so, because its callback has to lift the block and
  // place the tile.
  std::optional<SpellFlight>* record = spells.Slot(SpellFamily::ManaBlocker, slot->slotIndex);
  SpellFlight flight{SpellFamily::ManaBlocker, slot->slotIndex, -1, duration, 0, true, false, {}};
  UnitManager* to = &other;
  const int index = slot->slotIndex;
  // Holds raw pointers to both managers, so the other one must outlive the flight as well.
  flight.flight = platform::tween::TweenRunner::Current().DelayedCall(duration, [this, to, index, blocked] {
    if (auto* r = spells.Slot(SpellFamily::ManaBlocker, index)) r->reset();
    if (isUser_) context_.Match().CancelDragIfUnitIsSelected();
    SpellLanded.Raise(SpellFamily::ManaBlocker, index, true);
    // The mana-blocking slot has moved to the other board.
    context_.Match().SetManaBlockActive(blocked, false);
    // InitializeBuffSlot takes the type from the modifier current at landing time, not from the
    // one at the throw.
    if (GridSlot* s = to->board().GetGridSlot(index)) to->InitializeBuffSlot(*s);
  });
  if (record) *record = std::move(flight);
}

// Replays the flight only; tiles and the mana block are not touched on either board. The
// coordinates are checked first because the index is computed from them: with a height of 3, x 2
// and y 1 give 7.
void UnitManager::ManaBlockerThrowSequenceClient(UnitManager& other, int x, int y) {
  if (!ClientOnly("ManaBlockerThrowSequenceClient") || !Board::InBounds(x, y)) return;
  const int index = x * Board::HEIGHT + y;
  // The duration is not among the arguments, so it is read from the client's own current modifier,
  // under the same key the server uses.
  const float duration = context_.Match().CurrentModifier().Value("effect_duration");
  std::optional<SpellFlight>* record = spells.Slot(SpellFamily::ManaBlocker, index);
  SpellFlight flight{SpellFamily::ManaBlocker, index, -1, duration, 0, true, false, {}};
  flight.flight = platform::tween::TweenRunner::Current().DelayedCall(duration, [this, index] {
    if (auto* r = spells.Slot(SpellFamily::ManaBlocker, index)) r->reset();
    if (isUser_) context_.Match().CancelDragIfUnitIsSelected();
    SpellLanded.Raise(SpellFamily::ManaBlocker, index, true);
  });
  if (record) *record = std::move(flight);
  (void)other;
}

}  // namespace battle::units
