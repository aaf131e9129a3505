// The boss spells' work on one board: sleep, forced merges, the executioner,
// hacks, the Puppeteer's switch and power-up reduction, and the shuffle.
#include <algorithm>
#include <limits>

#include "battle/units/board_algorithms.h"
#include "battle/units/unit_manager.h"
#include "core/constants.h"
#include "platform/base/log.h"
#include "platform/tween/runner.h"

namespace battle::units {

using core::UnitAction;
using core::UnitName;

namespace {
// Wait between waking the board and putting half of it to sleep. The tween is unscaled, so game
// speed does not change it.
constexpr float kSleepHalfBoardDelay = 0.25f;
// Compared with a squared distance, so a unit about 31.6 or more away (the root of 1000) is not
// chosen.
constexpr float kClosestUnitStart = 1000.0f;
constexpr float kBabaYagaShuffleDelay = 2.5f;
}  // namespace

// ---- sleep ----

void UnitManager::SleepHalfBoardUntilRoundEnd() {
  if (!ServerOnly("SleepHalfBoardUntilRoundEnd") || board_.IsBoardEmpty()) return;
  // Waking everyone first makes the whole board eligible again. WakeUnits also cancels a
  // half-board sleep that is still pending.
  WakeUnits();
  sleepHalfBoardTween.Kill();
  // The half is counted when the delay ends, not when the spell is cast, and is rounded down: 7
  // active units give 3 picks.
  sleepHalfBoardTween = platform::tween::TweenRunner::Current()
                            .DelayedCall(kSleepHalfBoardDelay,
                                         [this] { PutToSleep(board_.ActiveUnitsCount() / 2, true, true); })
                            .SetUnscaled();
}

void UnitManager::SleepUnitsUntilRoundEnd(int sleepCount) {
  if (!ServerOnly("SleepUnitsUntilRoundEnd") || board_.IsBoardEmpty()) return;
  // Nobody is woken first, so units already asleep stay asleep and the new picks are added to
  // them.
  PutToSleep(sleepCount, false, false);
}

// `count` picks on the target stream among the awake active units; a
// protected pick stays awake but still counts and is marked.
void UnitManager::PutToSleep(int count, bool markUnit, bool writeArena) {
  std::vector<Unit*> candidates;
  for (Unit* u : board_.ActiveUnits())
    if (!u->IsSleeping) candidates.push_back(u);
  // Asking for more units than are awake takes all of them. A count of zero or less leaves the
  // loop without a pass.
  const int n = std::min(static_cast<int>(candidates.size()), count);
  UnitNetwork& net = context_.Network();
  for (int k = 0; k < n; ++k) {
    // The range shrinks with the list, so the draws run over 5, then 4, then 3 candidates. The
    // clamp below keeps the index inside the list whatever the stream returns.
    const int i = context_.random->TargetRandomNext(userIndex_, static_cast<int>(candidates.size()));
    Unit& u = *candidates[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(candidates.size()) - 1))];
    u.SetUnitSleeping(true, false);
    if (markUnit) u.isSleptByBoss = true;
    if (writeArena) net.SetUnitSleptByArena(userIndex_, u.TowerIndex(), false);
    // Sends the unit's real state instead of true, because a protected pick is still awake after
    // SetUnitSleeping.
    net.SetUnitSleeping(userIndex_, u.TowerIndex(), u.IsSleeping);
    net.SetUnitSleptByBoss(userIndex_, u.TowerIndex(), true);
    // Removing the pick prevents a second draw of the same unit. The reference u stays valid,
    // since the list holds only pointers.
    std::erase(candidates, &u);
  }
}

void UnitManager::WakeUnits() {
  if (!ServerOnly("WakeUnits")) return;
  // Cancelled before the empty-board test, so a pending sleep cannot strike units that are placed
  // later.
  sleepHalfBoardTween.Kill();
  if (board_.IsBoardEmpty()) return;
  UnitNetwork& net = context_.Network();
  const std::vector<Unit*> active = board_.ActiveUnits();
  for (Unit* u : active) {
    u->SetUnitSleeping(false, false);
    u->isSleptByBoss = false;
    net.SetUnitSleeping(userIndex_, u->TowerIndex(), false);
    net.SetUnitSleptByBoss(userIndex_, u->TowerIndex(), false);
  }
}

// ---- Sumo ----

void UnitManager::ForceMergeSummon() {
  if (!board_.ActiveNotMaxedUnitsExist()) return;
  const std::vector<Unit*> candidates = board_.GetNotMaxedAndNotProtectedActiveUnits();
  std::vector<bool> paired(candidates.size(), false);
  std::vector<std::pair<Unit*, Unit*>> pairs;
  // Greedy pairing in board order by equal kind and merge level. Of three equal units the first
  // two pair up and the third stays; four give two pairs.
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (paired[i]) continue;
    for (size_t j = i + 1; j < candidates.size(); ++j) {
      if (paired[j] || candidates[j]->Index() != candidates[i]->Index() ||
          candidates[j]->MergeLevel() != candidates[i]->MergeLevel())
        continue;
      paired[i] = paired[j] = true;
      pairs.emplace_back(candidates[i], candidates[j]);
      break;
    }
  }
  // Merging starts only once all pairs are fixed, because it changes the units being compared. A
  // merge result is therefore not paired again in the same spell.
  for (auto [dragged, target] : pairs) MergeUnits(*dragged, *target, true);
}

// ---- executioner ----

Unit* UnitManager::GetRandomHighestMergeLevelUnitToDestroy() {
  const int highest = board_.GetHighestMergeLevel();
  std::vector<std::pair<int, Unit*>> keyed;
  // Each unit at the highest level draws one random key and the lowest key wins. The number of
  // draws thus equals the number of tied units, and equal keys fall back to board order through
  // the stable sort.
  for (Unit* u : board_.GetActiveUnits())
    if (u->MergeLevel() == highest) keyed.emplace_back(context_.random->UnitSpotsRandomNext(userIndex_), u);
  if (keyed.empty()) return nullptr;
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return keyed.front().second;
}

std::optional<std::array<int, 2>> UnitManager::DestroyRandomHighestMergeLevelUnit(float timer) {
  if (!ServerOnly("DestroyRandomHighestMergeLevelUnit") || board_.IsBoardEmpty()) return std::nullopt;
  Unit* victim = GetRandomHighestMergeLevelUnitToDestroy();
  if (!victim) return std::nullopt;
  victim->isTargeted = true;
  GridSlot& slot = board_.GetGridSlot(*victim);
  CancelExecutionerSpell();
  executionerVictim_ = victim;
  // The spell aims at the slot, not the unit: whatever stands there when the timer ends is
  // executed, while the targeted mark is cleared on the original victim.
  GridSlot* aimed = &slot;
  golemTween = platform::tween::TweenRunner::Current().DelayedCall(timer, [this, aimed, victim] {
    ExecuteUnitOnGridSlot(*aimed);
    victim->isTargeted = false;
    executionerVictim_ = nullptr;
  });
  // Coordinates of the aimed slot; nullopt means that no execution was scheduled.
  return std::array<int, 2>{slot.x, slot.y};
}

void UnitManager::ExecuteUnitOnGridSlot(GridSlot& gridSlot) {
  Unit& unit = *gridSlot.unit;
  // The slot may have been emptied or refilled during the wait, so its unit is judged now.
  // Protection at this moment prevents the execution.
  if (unit.IsEmptyUnit() || !unit.IsActive() || unit.HasProtection(true, false)) return;
  // Must run before DestroyUnit, while the unit still has its kind and place.
  ProcessOnDestroyEffectUnits(unit);
  DestroyUnit(unit);
}

// Does nothing harmful when no spell is pending. It also runs before each new execution, so one
// golemTween and one victim are enough.
void UnitManager::CancelExecutionerSpell() {
  golemTween.Kill();
  if (executionerVictim_) executionerVictim_->isTargeted = false;
  executionerVictim_ = nullptr;
}

// ---- Switch Witch ----

void UnitManager::HackRandomUnit() {
  if (board_.IsBoardEmpty()) return;
  std::vector<Unit*> candidates;
  // A partly hacked unit, with a nonzero partialHackValue, can still be picked and becomes fully
  // hacked. Fully hacked units are left out.
  for (Unit* u : board_.ActiveUnits())
    if (!u->IsHacked || u->partialHackValue != 0) candidates.push_back(u);
  if (candidates.empty()) return;
  const int i = context_.random->TargetRandomNext(userIndex_, static_cast<int>(candidates.size()));
  Unit& u = *candidates[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(candidates.size()) - 1))];
  // A protected pick uses up the spell; no other unit is drawn in its place.
  if (u.HasProtection(true, false)) return;
  u.SetHacked(true, 0, false, true, 0);
  context_.Buffs().UpdateAttackValues(u);
  if (context_.role.serverActive) context_.Network().SetUnitHacked(userIndex_, u.TowerIndex(), 0, false, 0);
}

Unit* UnitManager::GetClosestUnit(platform::Vector3 bossPosition) {
  Unit* closest = nullptr;
  float best = kClosestUnitStart;
  for (Unit* u : board_.ActiveUnits()) {
    const platform::Vector3 d = u->WorldPosition() - bossPosition;
    const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
    // The strict comparison keeps the earlier unit when two are equally near. With no unit in
    // range the result stays null.
    if (sq < best) {
      best = sq;
      closest = u;
    }
  }
  return closest;
}

void UnitManager::HackClosestUnit(platform::Vector3 bossPosition) {
  if (board_.IsBoardEmpty()) return;
  Unit* u = GetClosestUnit(bossPosition);
  if (!u) return;
  u->SetHacked(true, 0, false, false, 0);
  context_.Buffs().UpdateAttackValues(*u);
}

// ---- Puppeteer ----

void UnitManager::PuppeteerBossSpell(int spellIndex) {
  // Odd spell indexes switch positions and even ones reduce power-ups, so 0 reduces, 1 switches
  // and 2 reduces again.
  if (spellIndex % 2 != 0) {
    PuppeteerBossSwitchUnitPositions();
  } else {
    PuppeteerBossReducePowerUpLevelUnits(-1);
  }
}

void UnitManager::PuppeteerBossSwitchUnitPositions() {
  if (!ServerOnly("PuppeteerBossSwitchUnitPositions")) return;
  // Destinations first: a shielded unit's slot is no destination, and the
  // movers' check then breaks the shield without moving the unit.
  const std::vector<GridSlot*> destinations = board_.GetRandomGridSlots(userIndex_);
  std::vector<Unit*> movers;
  for (Unit* u : board_.GetAllUnits())
    if (!u->HasProtection(true, false)) movers.push_back(u);
  // Drags are cancelled before anything moves, so a client does not go on dragging a unit whose
  // slot is changing.
  context_.Network().RpcCancelDragIfUnitIsSelected(userIndex_);
  std::vector<int> switched;
  for (size_t k = 0; k < movers.size() && k < destinations.size(); ++k) {
    // The slot is looked up on each pass because an earlier swap may have moved this unit.
    GridSlot& s = board_.GetGridSlot(*movers[k]);
    // A slot that has already sent out its unit is not a source again. If slot 2 swaps with slot
    // 5, the unit that came from 5 now stands in 2 and is skipped when its turn comes, so it is
    // not moved a second time.
    if (std::find(switched.begin(), switched.end(), s.slotIndex) != switched.end()) continue;
    BossSwitchAction(s, *destinations[k]);
    switched.push_back(s.slotIndex);
  }
  unitUpgradeHappened = false;
  // Special units are handled once, after the last swap, so they see the final layout.
  BossProcessSpecialUnits();
}

void UnitManager::BossSwitchAction(GridSlot& first, GridSlot& second) {
  Unit& a = *first.unit;
  Unit& b = *second.unit;
  // Nothing to do for a slot paired with itself or for two empty units. If just one is empty, the
  // swap still goes ahead as a plain move.
  if (&first == &second || (a.Index() < 0 && b.Index() < 0)) return;
  if (context_.role.serverActive)
    context_.Network().SendBossSwitchEvent(userIndex_, a.TowerIndex(), b.TowerIndex(), first.slotIndex,
                                           second.slotIndex);
  // Auras come off while both units are at their old places, and the summon grid buffs go on after
  // the swap at the new ones. In another order they would be worked out for the wrong neighbours.
  ProcessAuraRemoval(b);
  ProcessAuraRemoval(a);
  board_.SwitchUnitPositions(first, second, a.IsEmptyUnit(), b.IsEmptyUnit());
  ProcessOnSummonGridBuffs(a);
  ProcessOnSummonGridBuffs(b);
}

void UnitManager::BossProcessSpecialUnits() {
  if (context_.role.serverActive) context_.Network().RpcProcessSpecialUnits(userIndex_);
  const std::vector<Unit*> active = board_.ActiveUnits();
  for (Unit* u : active) {
    // Taken before the auras are removed and reapplied, so the later ProcessSpecialUnits call
    // works from the unit's state at the start of its pass.
    SpecialUnit record = MakeRecord(*u, u->Index(), -1);
    ProcessAuraRemoval(*u);
    if (u->Index() != K(UnitName::TRANSFORMER)) ProcessSpecialUnitsAndApplyAuras(*u);
    ProcessSpecialUnits(record, nullptr);
    ProcessSingleSpecialUnit(*u);
  }
}

void UnitManager::PuppeteerBossReducePowerUpLevelUnits(int playerIndex) {
  for (int slot = 0; slot < 5; ++slot) {
    // Slots that cannot be reduced are skipped, and the others each lose power-up level
    // independently.
    if (!CanReduce(slot)) continue;
    const int kind = battleDeck[static_cast<size_t>(slot)].index;
    const int level = ReducePowerUpLevel(slot);
    // Raised while the units of this slot are reprocessed and cleared again before the next slot,
    // so it must not stay set after the loop.
    unitUpgradeHappened = true;
    const std::vector<Unit*> active = board_.ActiveUnits();
    for (Unit* u : active) {
      if (u->Index() != kind) continue;
      // The old auras are removed before the level changes and are applied again afterwards at the
      // new level.
      ProcessAuraRemoval(*u);
      u->SetUnitUpgradeLevel(kind, level, true);
      ProcessSpecialUnitsAndApplyAuras(*u);
      ProcessSpecialUnits(MakeRecord(*u, kind, kind), nullptr);
    }
    if (context_.Match().IsTutorial() || !context_.role.serverActive)
      context_.Match().UpgradeUI(playerIndex, slot, level);
    unitUpgradeHappened = false;
  }
  // Sent once after all slots, even if none could be reduced.
  if (context_.role.serverActive) context_.Network().RpcReduceUnit(userIndex_);
}

// ---- shuffle ----

void UnitManager::ShuffleUnits(bool isBabaYaga, int unitAmount, Unit* babaYaga, bool isAwakenedBabaYaga,
                               float babayagaStunDuration, float coopBuffDuration) {
  if (unitAmount == 0 || board_.IsBoardEmpty()) return;
  // The clients show the Baba Yaga taking each unit that is not already taken.
  auto shuffle = [&](Unit& u) {
    // The mark is tested here before ShuffleUnit sets it; the other way round, no effect would
    // ever be shown.
    if (isBabaYaga && babaYaga && context_.role.serverActive && !u.IsTargetedByShuffle)
      context_.Network().RpcPlayBabaYagaEffect(userIndex_, u.TowerIndex(), coopBuffDuration, babaYaga->TowerIndex());
    ShuffleUnit(u, isBabaYaga, isAwakenedBabaYaga, babayagaStunDuration);
  };
  // Both -1 and an amount that covers the board shuffle every active unit without picking slots at
  // random. With 6 active units, 6 takes this branch and 3 takes the random one.
  if (unitAmount == -1 || unitAmount >= board_.ActiveUnitsCount()) {
    const std::vector<Unit*> active = board_.ActiveUnits();
    for (Unit* u : active) shuffle(*u);
    return;
  }
  const std::vector<GridSlot*> slots = board_.GetRandomOccupiedGridSlots(userIndex_);
  const int n = std::min(unitAmount, static_cast<int>(slots.size()));
  for (int i = 0; i < n; ++i) shuffle(*slots[static_cast<size_t>(i)]->unit);
}

// A plain shuffle happens at once. The Baba Yaga's marks the unit and finishes after
// kBabaYagaShuffleDelay, and a second take in that time is ignored.
void UnitManager::ShuffleUnit(Unit& unit, bool isBabaYaga, bool awakened, float stunDuration) {
  if (!isBabaYaga) {
    if (unit.HasProtection(true, false)) return;
    ShuffledUnitActions(unit, false);
    return;
  }
  if (!ServerOnly("ShuffleUnit") || unit.IsTargetedByShuffle) return;
  unit.IsTargetedByShuffle = true;
  GridSlot* slot = &board_.GetGridSlot(unit);
  Unit* u = &unit;
  Later(kBabaYagaShuffleDelay, false, [this, u, slot, awakened, stunDuration] {
    // Cleared before the early returns, so a unit that escapes through protection can be taken
    // again later.
    u->IsTargetedByShuffle = false;
    if (u->HasProtection(true, false)) return;
    // Drops only a unit that has both left its slot and become empty. One that merely moved is
    // still shuffled in its new slot.
    if (&board_.GetGridSlot(*u) != slot && u->IsEmptyUnit()) return;
    // Must precede the shuffle, because it tests the kind that the shuffle is about to replace.
    RpcDisableMagnet(*u);
    ShuffledUnitActions(*u, true);
    if (!awakened || context_.Match().IsCoop()) return;
    SetBabaYagaStun(*u, true);
    // Stops an earlier stun's timer, which would otherwise end the new stun too soon.
    u->EditTimers().babaYagaStunTween.Kill();
    u->EditTimers().babaYagaStunTween = platform::tween::TweenRunner::Current().DelayedCall(
        stunDuration, [this, u] { SetBabaYagaStun(*u, false); });
  });
}

void UnitManager::SetBabaYagaStun(Unit& unit, bool stunned) {
  // Protection and sleep can refuse the start of a stun but not its end, so the timer can clear it
  // in any state.
  if (stunned && (unit.HasProtection(true, false) || unit.IsSleeping)) return;
  unit.isBabaYagaStunned = stunned;
  // When the stun ends, the animator stays paused if sleep or freeze still holds the unit.
  if (stunned || !(unit.IsSwitcheroSleeping || unit.IsSleeping || unit.IsFrozen)) unit.SetAnimatorPause(stunned);
  context_.Network().UpdateUnitSyncData(userIndex_, unit.TowerIndex(), unit.IsFrozen, stunned);
}

void UnitManager::RpcDisableMagnet(Unit& unit) {
  if (ServerOnly("RpcDisableMagnet") && unit.Index() == K(UnitName::BLACK_WIDOW))
    context_.Network().RpcDisableMagnet(userIndex_, unit.TowerIndex());
}

void UnitManager::DisableMagnetClient(int towerIndex) {
  // The index is used directly on units_, so values outside 0 to SLOT_COUNT - 1 are dropped.
  if (!ClientOnly("DisableMagnetClient") || towerIndex < 0 || towerIndex >= Board::SLOT_COUNT) return;
  Rules().DisableMagnet(*this, *units_[static_cast<size_t>(towerIndex)]);
}

// The same Unit object takes on the new kind, so timers, hacks, buffs, sleep and shields are
// cleared first; otherwise they would carry over to the new unit.
void UnitManager::ShuffledUnitActions(Unit& unit, bool isBabaYaga) {
  if (unit.IsEmptyUnit()) return;
  if (curse_) curse_->RemoveCursedTile(unit);
  unit.KillTimer(true, false);
  // These two kinds run their destroy effect here, while Index() still names the old kind.
  if (unit.Index() == K(UnitName::MANA_MAMA) || unit.Index() == K(UnitName::MANIAC))
    Rules().OnDestroyEffect(*this, unit);
  unit.SetMinibossSlowed(false);
  unit.SetHacked(false, 0, false, false, 0);
  unit.isMentorBuffed = false;
  unit.isJokerBuffed = false;
  if (context_.role.serverActive) context_.Network().SetJokerBuff(userIndex_, unit.TowerIndex(), false);
  unit.IsSleeping = false;
  unit.SetSleep(false, false);
  unit.SetSwitcheroSleep(false);
  unit.isPeacemakerShieldActive = false;
  // The current merge level is passed on, so a level 4 unit is replaced by a random one at level
  // 4. The action tells the two kinds of shuffle apart.
  GenerateRandomUnit(unit, unit.MergeLevel(), false, true,
                     isBabaYaga ? UnitAction::BABAYAGA_SHUFFLE : UnitAction::SHUFFLE, 0, false, nullptr);
}

}  // namespace battle::units
