/*
 * Applies the board rules that belong to particular unit kinds. Some methods are repeatable passes
 * that walk a board and write each unit's standing into its kindState and attack, then ask the
 * buff service to refresh attack values. Others are hooks for summons, merges and removals, many
 * of which return early unless Server(manager) holds, draw a random result and pass it on by
 * network call or event. Per-board state lives in boards_, keyed by the manager's address. Delayed
 * callbacks capture raw pointers to managers and units, so the tweens must not outlive what they
 * point to.
 */
#include "battle/abilities/kinds/kind_rules.h"

#include <algorithm>
#include <set>
#include <vector>

#include "battle/abilities/attacks/area_attacks.h"
#include "battle/abilities/attacks/bonus_attacks.h"
#include "battle/abilities/attacks/effect_attacks.h"
#include "battle/abilities/attacks/shot_attacks.h"
#include "battle/abilities/attacks/thrown_attacks.h"
#include "battle/abilities/attacks/timed_attacks.h"
#include "battle/abilities/effects/auras.h"
#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/abilities/effects/hit_effects.h"
#include "battle/abilities/effects/unit_buff_ops.h"
#include "battle/abilities/kinds/kind_rules_parts.h"
#include "battle/abilities/level_scaling.h"
#include "battle/abilities/projectiles/bombs.h"
#include "battle/enemies/spawner.h"
#include "battle/units/board_algorithms.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "core/constants.h"
#include "platform/engine/game_object.h"
#include "platform/tween/runner.h"

namespace battle::abilities {

using namespace kind_parts;

namespace {
constexpr float kGenieDelay = 0.1f;

// Takes a snapshot of the matching units in ActiveUnits order. Callers that need one awakening
// answer for the whole kind ask it of front(), so they must check for an empty list first.
std::vector<Unit*> OfKind(UnitManager& m, int kind) {
  std::vector<Unit*> list;
  for (Unit* u : m.board().ActiveUnits())
    if (u->Index() == kind) list.push_back(u);
  return list;
}
}  // namespace

// The dwarf callback captures this and the Later callbacks capture a manager, so their tweens are
// killed here; one that fired afterwards would work on destroyed objects.
KindRules::~KindRules() {
  for (auto& [m, s] : boards_) {
    s.sevenDwarfesSemiBuffTween.Kill();
    s.sevenDwarfesSemiBuffTweenServer.Kill();
    for (auto& t : s.pending) t.Kill();
  }
}

// operator[] creates a default state the first time a manager is seen. The const queries use find
// instead, so asking about a board never adds an entry.
KindRules::BoardState& KindRules::State(const UnitManager& manager) { return boards_[&manager]; }

// Runs fn after the delay and keeps the tween handle in the board's pending list, which is what
// lets the destructor cancel calls that have not fired yet.
void KindRules::Later(UnitManager& manager, float seconds, std::function<void()> fn) {
  auto& pending = State(manager).pending;
  // Handles of finished calls are dropped before the new one is added, otherwise the list would
  // grow with each delayed call for as long as the board lives.
  std::erase_if(pending, [](const platform::tween::Tween& t) { return !t.IsActive(); });
  pending.push_back(platform::tween::TweenRunner::Current().DelayedCall(seconds, std::move(fn)));
}

// ---- per-unit pass ----

void KindRules::ProcessUnitRules(UnitManager& manager, Unit& unit) {
  // These two kinds have their aura applied again on each pass over the unit, with the aura data
  // read at that moment.
  switch (unit.Index()) {
    case K(UnitName::POM_POM_DEMON):
    case K(UnitName::PRAYING_MANTIS):
      if (unit.model.aura) unit.model.aura->ApplyAura(unit, manager.board(), unit.GetAuraData());
      break;
    default: break;
  }
  // While the upgrade flag is set, the timed kinds are passed over, so such a pass neither starts
  // nor replaces their timers. The rules below still run.
  if (!manager.unitUpgradeHappened) ProcessTimedUnits(manager, unit);
  WereWolfEffect(manager, unit);
  if (unit.Index() == K(UnitName::CLOCK)) manager.ClockGenerated.Raise(!manager.isUser(), unit);
  if (unit.Index() == K(UnitName::BLACK_WIDOW)) ProcessMagnet(manager, unit);
  // Written on each pass in both directions: a boxer moved to an edge slot may attack, and one
  // moved inward is stopped again.
  if (unit.Index() == K(UnitName::BOXER)) unit.SetUnitCanAttack(manager.board().IsUnitOnEdge(unit));
  ProcessTotem(manager, unit);
  // Post-increment: the robot takes the current number and the counter moves on. A counter of 4
  // gives this robot 4 and the next one 5; a second pass over the same robot gives it a fresh
  // number.
  if (unit.Index() == K(UnitName::ROBOT)) unit.SpecialValue = State(manager).uniqueRobotIndexIncrementor++;
}

// Growth and blizzard test the unit themselves, so they can be called for any kind. The last two
// rules have no such test visible at the call and are guarded by index here.
void KindRules::ProcessTimedUnits(UnitManager& manager, Unit& unit) {
  ProcessGrowthUnit(manager, unit);
  ChefEffect(manager, unit);
  StartScarecrowTimer(manager, unit);
  ProcessBlizzard(manager, unit);
  if (unit.Index() == K(UnitName::TRANSFORMER)) TransformerEffect(manager, unit);
  if (unit.Index() == K(UnitName::BABAYAGA)) manager.BabaYagaEvent.Raise(!manager.isUser(), unit);
}

// Works from both ends. A totem applies its aura outward, while any other unit drops the totem
// speed buffs it holds and collects them again from its present neighbours. Because the set is
// rebuilt from nothing, repeated passes do not stack speed and a unit that moved away loses it.
void KindRules::ProcessTotem(UnitManager& manager, Unit& unit) {
  if (!manager.isTotemInDeck || unit.IsEmptyUnit()) return;
  if (unit.Index() == K(UnitName::TOTEM)) {
    if (unit.model.aura) unit.model.aura->ApplyAura(unit, manager.board(), unit.GetAuraData());
    return;
  }
  BuffsAndEffectsManager* buffs = ManagerOf(unit);
  if (!buffs) return;
  // A copy, not a reference, so the loop does not depend on the held map staying unchanged while
  // RemoveBuff works on the unit.
  const auto held = buffs->Held().totemSpeedBuffs;
  for (const auto& [id, buff] : held) RemoveBuff(unit, buff, false);
  // The record of held buffs may not have been made yet, hence the null check; emptying it keeps
  // the next pass from removing the same buffs again.
  if (auto* made = buffs->HeldIfMade()) made->totemSpeedBuffs.clear();
  std::vector<Unit*> neighbours;
  manager.board().GetUnitNeighbours(manager.board().GetGridSlot(unit), neighbours);
  for (Unit* n : neighbours) {
    if (n->Index() != K(UnitName::TOTEM) || !n->IsActive()) continue;
    auto speed = std::dynamic_pointer_cast<SpeedBuff>(n->GetAuraData().buff);
    if (!speed) continue;
    AddBuff(unit, speed);
    // Keyed by applier, so two neighbouring totems with different ids each keep an entry and both
    // can be removed by the next pass.
    buffs->EditHeld().totemSpeedBuffs[speed->ApplierID()] = speed;
    if (Server(manager)) manager.context().Network().SetTotemBuff(manager.userIndex(), unit.TowerIndex(), true);
  }
}

// Undoes what the kind put on the board or on itself before the unit leaves or changes. It reads
// the unit's current index, attack and aura, so it has to run while the unit still carries its old
// model.
void KindRules::RemoveAura(UnitManager& manager, Unit& unit) {
  if (unit.Index() == K(UnitName::BLACK_WIDOW)) DisableMagnet(manager, unit);
  // A Werewolf leaving or changing in its rage takes its rage speed along.
  if (unit.Index() == K(UnitName::WEREWOLF)) {
    // The isEnraged test makes this a no-op for a wolf that is not raging, so rage speed is not
    // taken from a unit that never received it.
    if (auto* wolf = AttackOf<WereWolfAttack>(unit); wolf && wolf->isEnraged) SetWereWolfRage(manager, unit, false);
  }
  if (unit.model.aura) unit.model.aura->RemoveAura(unit, manager.board(), unit.GetAuraData());
}

// ---- neighbour, row and count kinds ----

void KindRules::Gnomies(UnitManager& manager) {
  // The result holds one number per slot, and a value below 1 marks a slot that takes no part. The
  // manager keeps the raw numbers, while each unit gets its own number less one.
  const auto groups =
      units::BandOfBrothersAlgorithm::BandOfBrothersConnectionCalculator(manager.board().GetAllUnitIndexes());
  manager.gnomiesConnectionAmount.assign(groups.begin(), groups.end());
  for (int s = 0; s < units::Board::SLOT_COUNT; ++s) {
    if (groups[static_cast<size_t>(s)] < 1) continue;
    // The unit pointer is used unchecked: this relies on the calculator giving positive numbers
    // only to slots that hold a unit.
    Unit& u = *manager.board().GetGridSlot(s)->unit;
    // The unit itself is not counted as a connection: a slot value of 3 stores 2, and a lone unit
    // with value 1 stores 0.
    u.kindState.connectionAmount = groups[static_cast<size_t>(s)] - 1;
    if (auto* a = AttackOf<ConnectionBuffAttack>(u)) a->SetConnectionAmount(u.kindState.connectionAmount);
    // The refresh comes after both kindState and the attack have been written, an order the other
    // passes here keep too, so that it works from the new numbers.
    manager.context().Buffs().UpdateAttackValues(u);
  }
}

void KindRules::SevenDwarves(UnitManager& manager) { ProcessDwarves(manager); }

void KindRules::ProcessDwarves(UnitManager& manager) {
  if (manager.board().IsBoardEmpty()) return;
  const std::vector<Unit*> dwarves = OfKind(manager, K(UnitName::SEVEN_DWARVES));
  if (dwarves.empty()) return;
  // The count must be exactly seven unless the timed buff is running: six or eight dwarves are not
  // enraged by number alone.
  const bool enraged = State(manager).isSemiDwarfesBuffActive || dwarves.size() == 7;
  for (Unit* d : dwarves) {
    // The flag is written to each dwarf whether true or false, so the same pass that grants the
    // rage also withdraws it when the count changes or the timer ends.
    d->kindState.dwarfEnraged = enraged;
    d->kindState.dwarfSecondAwakening = manager.isSecondAwakenActive(d->model);
    d->kindState.dwarfSecondValue = d->model.awakeningTwo.buff_value;
    if (auto* a = AttackOf<DwarfAttack>(*d))
      a->SetEnrageActive(enraged, d->kindState.dwarfSecondAwakening, d->kindState.dwarfSecondValue);
    manager.context().Buffs().UpdateAttackValues(*d);
  }
}

// Merging onto an awakened dwarf enrages all dwarves of the board for the awakening's duration,
// whatever their number. The flag is raised before ProcessDwarves runs, since that method reads
// it.
void KindRules::ProcessSevenDwarfes(UnitManager& manager, Unit& target) {
  if (target.Index() != K(UnitName::SEVEN_DWARVES) || !manager.isFirstAwakenActive(target.model)) return;
  BoardState& s = State(manager);
  s.isSemiDwarfesBuffActive = true;
  // A running timer is killed so that a new merge restarts the full time. With a duration of 5
  // seconds and merges at 0 and 3, the rage ends at 8; without the kill the first timer would end
  // it at 5.
  s.sevenDwarfesSemiBuffTween.Kill();
  s.sevenDwarfesSemiBuffTweenServer.Kill();
  UnitManager* m = &manager;
  const bool server = manager.context().role.serverActive;
  s.sevenDwarfesSemiBuffTween =
      platform::tween::TweenRunner::Current().DelayedCall(target.model.awakeningOne.duration, [this, m, server] {
        // The state is looked up again through the manager when the timer fires. With the flag
        // down, the dwarves are judged by count, so a board holding exactly seven stays enraged.
        // The server role was captured at the start, so the off message matches the on message.
        State(*m).isSemiDwarfesBuffActive = false;
        if (server) m->context().Network().SetSevenDwarfActive(m->userIndex(), false);
        ProcessDwarves(*m);
      });
  if (server) manager.context().Network().SetSevenDwarfActive(manager.userIndex(), true);
  ProcessDwarves(manager);
}

// Takes over a state decided elsewhere. It starts no timer of its own, so the caller has to report
// the end of the buff as well.
void KindRules::SetDwarfState(UnitManager& manager, bool semiDwarfActive) {
  State(manager).isSemiDwarfesBuffActive = semiDwarfActive;
  ProcessDwarves(manager);
}

// A board without state yet answers 0, and no entry is created by asking.
uint8_t KindRules::RobotCounter(const UnitManager& manager) const {
  auto it = boards_.find(&manager);
  return it != boards_.end() ? it->second.uniqueRobotIndexIncrementor : 0;
}

// The given value is the number the next robot receives: after setting 5, the next robot pass
// hands out 5 and leaves 6.
void KindRules::SetRobotCounter(UnitManager& manager, uint8_t counter) {
  State(manager).uniqueRobotIndexIncrementor = counter;
}

bool KindRules::IsSemiDwarfesBuffActive(const UnitManager& manager) const {
  auto it = boards_.find(&manager);
  return it != boards_.end() && it->second.isSemiDwarfesBuffActive;
}

// All blackjacks on the board share one total, the sum of their merge levels. Levels 6, 6, 5 and 4
// make 21 and enrage them; one more level 1 makes 22, which ends the rage and stops them
// attacking.
void KindRules::Blackjack(UnitManager& manager) {
  if (manager.board().IsBoardEmpty()) return;
  const std::vector<Unit*> list = OfKind(manager, K(UnitName::BLACKJACK));
  if (list.empty()) return;
  int stars = 0;
  for (Unit* u : list) stars += u->MergeLevel();
  // The awakening flags are read from the first blackjack and applied to all, while the buff
  // values come from each unit's own model.
  const bool first = manager.isFirstAwakenActive(list.front()->model);
  const bool second = manager.isSecondAwakenActive(list.front()->model);
  for (Unit* u : list) {
    u->kindState.blackjackStarCount = stars;
    u->kindState.blackjacksEnraged = stars == 21;
    auto* attack = AttackOf<BlackjackAttack>(*u);
    if (attack) {
      attack->BlackjackStarCount = stars;
      attack->AreBlackJacksEnraged = stars == 21;
      attack->isFirstAbilityEnabled = first;
      attack->SetAbilityData(second, u->model.awakeningTwo.buff_value);
    }
    BuffsAndEffectsManager* buffs = ManagerOf(*u);
    // Read after the attack has been given its star count and ability data. A unit without this
    // attack contributes no damage bonus but can still get the speed part.
    const float damage = attack ? attack->BlackJackDamageBuff : 0;
    const float speed = first ? u->model.awakeningOne.buff_value : 0;
    // Detects the change rather than the state: +1 when the unit enters the rage, -1 when it
    // leaves, 0 when nothing changed. As this pass runs repeatedly, adding the bonus on each call
    // at 21 would pile it up.
    const float sign = stars == 21 && !u->isBlackJackEnrageActive ? 1.0f
                       : stars != 21 && u->isBlackJackEnrageActive ? -1.0f
                                                                   : 0.0f;
    if (sign != 0) {
      u->isBlackJackEnrageActive = sign > 0;
      if (buffs) {
        // The same amount is added on entry and subtracted on exit: a damage buff of 100 with a
        // bonus of 50 goes to 150 and back to 100. The amounts are read anew each time, so they
        // must not change while the rage lasts.
        buffs->SetDamageBuff(buffs->DamageBuff() + sign * damage);
        if (speed != 0) buffs->AddSpeed(sign * speed);
      }
      // Damage is recalculated only on a change, after the buff has been adjusted.
      if (attack) attack->SetDamage(u->RankLevel(), u->MergeLevel(), u->PowerUpLevel(), u);
    }
    // Past 21 the blackjacks go bust and stop shooting.
    u->SetUnitCanAttack(stars < 22);
    manager.context().Buffs().UpdateAttackValues(*u);
  }
}

void KindRules::Seer(UnitManager& manager) {
  if (manager.board().IsBoardEmpty()) return;
  const std::vector<Unit*> seers = OfKind(manager, K(UnitName::SEER));
  if (seers.empty()) return;
  // Only the parity of the number of seers counts: one or three turn the buff on, two turn it off
  // for all of them.
  const bool odd = seers.size() % 2 == 1;
  for (Unit* u : seers) {
    u->kindState.seerOdd = odd;
    if (auto* a = AttackOf<SeerAttack>(*u)) a->SetSeerBuff(odd);
    manager.context().Buffs().UpdateAttackValues(*u);
  }
}

void KindRules::Hermit(UnitManager& manager) {
  if (manager.board().IsBoardEmpty()) return;
  // Slot indexes are collected first because whether a unit stands alone depends on all occupied
  // slots of this kind together.
  std::set<int> slots;
  for (const units::GridSlot* s : manager.board().OccupiedSlots())
    if (s->unit->Index() == K(UnitName::PEACEMAKER)) slots.insert(s->slotIndex);
  if (slots.empty()) return;
  const std::set<int> alone = units::HermitAlgorithm::CheckHermitBuffs(slots);
  for (int s : slots) {
    Unit& u = *manager.board().GetGridSlot(s)->unit;
    // The two conditions are independent: being alone is judged per slot and drives speed, while
    // the total count is shared by all and drives damage. A single unit is not "many" and has
    // count 1, as the count includes the unit itself.
    u.kindState.hermitAlone = alone.count(s) > 0;
    u.kindState.hermitMany = slots.size() > 1;
    u.kindState.hermitCount = static_cast<int>(slots.size());
    if (auto* a = AttackOf<HermitAttack>(u)) {
      a->SetHermitDamageBuff(u.kindState.hermitMany, u.kindState.hermitCount);
      a->SetHermitSpeedBuff(u.kindState.hermitAlone);
    }
    manager.context().Buffs().UpdateAttackValues(u);
  }
}

// Copies the abilities that follow from merge level and awakenings into kindState and, if present,
// the attack. It handles one unit and has to be called again when its level changes.
void KindRules::RankedOfficer(UnitManager& manager, Unit& unit) {
  const int level = unit.MergeLevel();
  units::BoardKindState& k = unit.kindState;
  k.isFirstAbilityEnabled = manager.isFirstAwakenActive(unit.model);
  k.isSecondAbilityEnabled = manager.isSecondAwakenActive(unit.model);
  k.firstAbilityValue = unit.model.awakeningOne.buff_value;
  k.secondAbilityValue = unit.model.awakeningTwo.buff_value;
  // The thresholds add up: level 3 has the stun, level 4 stun and one-shot, level 5 and above all
  // three. Lower levels clear the flags.
  k.isStunEnabled = level >= 3;
  k.isOneshotEnabled = level >= 4;
  k.isSplashEnabled = level >= 5;
  if (auto* a = AttackOf<RankedOfficerAttack>(unit)) {
    a->isFirstAbilityEnabled = k.isFirstAbilityEnabled;
    a->isSecondAbilityEnabled = k.isSecondAbilityEnabled;
    a->firstAbilityValue = k.firstAbilityValue;
    a->secondAbilityValue = k.secondAbilityValue;
    a->isStunEnabled = k.isStunEnabled;
    a->isOneshotEnabled = k.isOneshotEnabled;
    a->isSplashEnabled = k.isSplashEnabled;
  }
  manager.context().Buffs().UpdateAttackValues(unit);
}

// Strengthens this board's witches by the number of affected units on the other board. The first
// witch's second awakening decides for all of them.
void KindRules::VoodooSecondAbility(UnitManager& manager) {
  const std::vector<Unit*> witches = OfKind(manager, K(UnitName::VOODOOWITCH));
  if (witches.empty() || !manager.isSecondAwakenActive(witches.front()->model) || manager.board().IsBoardEmpty())
    return;
  UnitManager* other = Other(manager);
  if (!other) return;
  int c = 0;
  // Each unit counts at most once, even when it is both hacked and cursed. A hack with a partial
  // value of 0 does not count.
  for (const Unit* u : other->board().ActiveUnits())
    if ((u->IsHacked && u->partialHackValue != 0) || u->isCursed) ++c;
  if (c == 0) return;  // the last count stays
  for (Unit* w : witches) {
    w->kindState.voodooHackedEnemyAmount = c;
    w->kindState.voodooSecondValue = w->model.awakeningTwo.buff_value;
    if (auto* a = AttackOf<VoodooWitchAttack>(*w)) a->SetHackedEnemyAmount(static_cast<float>(c), w->kindState.voodooSecondValue);
    manager.context().Buffs().UpdateAttackValues(*w);
  }
}

// ---- timed kinds ----

void KindRules::ProcessGrowthUnit(UnitManager& manager, Unit& unit) {
  auto* growth = EffectOf<GrowthEffect>(unit);
  // The active-timer test lets this run on each pass without restarting the wait; otherwise
  // frequent passes could keep the growth from ever coming due. A unit at the maximum level gets
  // no timer.
  if (!growth || unit.MergeLevel() >= core::Constants::MERGE_LEVEL_MAX || unit.KindTimer().IsActive()) return;
  // The chance is fixed when the timer starts and captured with it, so the draw at the end uses
  // this value.
  const float chance = growth->CurrentChance();
  UnitManager* m = &manager;
  Unit* u = &unit;
  unit.SetKindTimer(platform::tween::TweenRunner::Current().DelayedCall(
      growth->CurrentInterval(), [this, m, u, chance] { GrowthEvent(*m, *u, chance); }));
  // A timer created while the unit is paused would otherwise run on by itself, so it is paused at
  // once.
  if (unit.IsAnimatorPaused) unit.PauseTimer();
}

// Ends a growth wait by moving the unit one level up or down. A level 3 unit becomes 4 on success
// and 2 on failure; a level 1 unit that fails reaches 0 and is destroyed. Off the server the timer
// runs out without effect.
void KindRules::GrowthEvent(UnitManager& manager, Unit& unit, float chance) {
  if (!Server(manager) || unit.IsEmptyUnit()) return;
  const bool success = manager.context().random->GrowthChanceRandomNext(manager.userIndex(), chance);
  const int level = unit.MergeLevel() + (success ? 1 : -1);
  // Sent before the unit is destroyed or regenerated, while it still stands as it was; a level of
  // 0 in the message goes with a removal.
  manager.context().Network().SendGrowthEventToClient(manager.userIndex(), unit.TowerIndex(), level, success);
  if (level < 1) {
    manager.DestroyUnit(unit);
    return;
  }
  // Hack state is cleared before the unit is generated anew, so the grown unit does not start out
  // hacked.
  unit.SetHacked(false, 0, false, false, 0);
  manager.GenerateRandomUnit(unit, level, false, false, UnitAction::EGG_GROWTH, 0, false, nullptr);
}

void KindRules::ProcessBlizzard(UnitManager& manager, Unit& unit) {
  auto* slow = dynamic_cast<SlowAttack*>(unit.model.attack.get());
  if (!slow || !slow->isBlizzardUnit || unit.Index() != K(UnitName::BLIZZARD)) return;
  // Runs before slowInterval is read, so the test and the timer below use the interval in force
  // after the recalculation.
  slow->SetDamage(unit.RankLevel(), unit.MergeLevel(), unit.PowerUpLevel(), &unit);
  // An interval of zero or less starts no storm; the endless loop below needs a real wait between
  // casts.
  if (slow->slowInterval <= 0) return;
  const bool awakened = manager.isSecondAwakenActive(unit.model);
  const units::Awakening two = unit.model.awakeningTwo;
  // The attack is looked up at each cast: the unit's model may be rebuilt
  // while the storm runs.
  Unit* u = &unit;
  UnitManager* m = &manager;
  // The awakening flag and values are copied into the callback at scheduling, unlike the attack.
  // Unlike growth, there is no check for a running timer, so each pass sets a new one.
  unit.SetKindTimer(platform::tween::TweenRunner::Current()
                        .DelayedCall(slow->slowInterval, [u, m, awakened, two] {
                          m->context().Network().RpcPlayBlizzardVfx(m->userIndex());
                          if (auto* a = AttackOf<SlowAttack>(*u)) a->CastBlizzard(awakened, two.chance, two.duration);
                        })
                        .SetLoops(-1));
  // As with growth, a storm started on a paused unit has to be paused by hand.
  if (unit.IsAnimatorPaused) unit.PauseTimer();
}

// ---- summon and removal ----

void KindRules::OnSummonEffect(UnitManager& manager, Unit& unit, int additionalMana) {
  // The draws are made on the server alone and their results sent by network call; a client that
  // drew for itself could get a different outcome.
  if (!Server(manager)) return;
  auto& random = *manager.context().random;
  const int player = manager.userIndex();
  switch (unit.Index()) {
    case K(UnitName::PALADIN):
    case K(UnitName::CHAMELEON): {
      // The two kinds share the golden draw but not the awakening behind it: the paladin uses its
      // first, the chameleon its second, for both the condition and the chance.
      const bool paladin = unit.Index() == K(UnitName::PALADIN);
      const bool awakened = paladin ? manager.isFirstAwakenActive(unit.model) : manager.isSecondAwakenActive(unit.model);
      if (!awakened) break;
      const float chance = paladin ? unit.model.awakeningOne.chance : unit.model.awakeningTwo.chance;
      const bool golden = random.AwakeningChanceRandomNext(player, chance);
      // A failed draw is written and sent too, so an earlier golden mark does not linger.
      unit.SetUnitGoldenOnServer(golden);
      manager.context().Network().SetUnitGolden(player, unit.TowerIndex(), golden);
      if (paladin && golden) PaladinEnrage(manager, unit, false);
      break;
    }
    case K(UnitName::MANIAC): ProcessManiac(manager, unit, false, additionalMana); break;
    case K(UnitName::CYBORC): CyborcAbilityAction(manager, unit); break;
    case K(UnitName::PEACEMAKER):
      // The awakening is tested first, so a unit without it takes nothing from the player's random
      // draws.
      if (manager.isFirstAwakenActive(unit.model) &&
          random.AwakeningChanceRandomNext(player, unit.model.awakeningOne.chance)) {
        unit.isPeacemakerShieldActive = true;
        manager.context().Network().SetPeacemakerShield(player, unit.TowerIndex(), true);
      }
      break;
    default: break;
  }
}

// ---- Cyborc ----

void KindRules::Cyborc(UnitManager& manager, const units::SpecialUnit& change) {
  const int cyborc = K(UnitName::CYBORC);
  Unit* unit = change.unit;
  if (!unit) return;
  // On leaving the kind, the old aura and its data come from the change record, because the unit
  // may already carry its new model. A change from cyborc to cyborc touches neither branch.
  if (change.oldIndex == cyborc && change.newIndex != cyborc) {
    if (change.oldAura) change.oldAura->RemoveAura(*unit, manager.board(), change.oldAuraData);
  } else if (change.newIndex == cyborc && unit->Index() == cyborc && unit->model.aura) {
    unit->model.aura->ApplyAura(*unit, manager.board(), unit->GetAuraData());
  }
}

// Overwrites all three flags, so a later call replaces an earlier choice instead of adding to it.
// They are set before ApplyAura so that they are in place when it runs.
void KindRules::ProcessCyborcWithNormalUnit(UnitManager& manager, Unit& unit, bool mega, bool row, bool column) {
  auto* aura = dynamic_cast<CyborcAura*>(unit.model.aura.get());
  if (!aura) return;
  aura->isAbilityMegaBuffed = mega;
  aura->isAbilityRowBuffed = row;
  aura->isAbilityColumnBuffed = column;
  aura->ApplyAura(unit, manager.board(), unit.GetAuraData());
}

// The awakened Cyborc's own bonus at its creation: both parts on the second
// awakening's draw, else one of them (a coin decides which) on the first's.
void KindRules::CyborcAbilityAction(UnitManager& manager, Unit& unit) {
  auto& random = *manager.context().random;
  const int player = manager.userIndex();
  core::CyborcBuffType type = core::CyborcBuffType::NONE;
  // The first awakening is drawn only if the second is missing or its draw failed, so at most one
  // result is applied.
  if (manager.isSecondAwakenActive(unit.model) &&
      random.AwakeningChanceRandomNext(player, unit.model.awakeningTwo.chance)) {
    ProcessCyborcWithNormalUnit(manager, unit, true, false, false);
    type = core::CyborcBuffType::BOTH;
  } else if (manager.isFirstAwakenActive(unit.model) &&
             random.AwakeningChanceRandomNext(player, unit.model.awakeningOne.chance)) {
    // A 50 percent draw picks the part, and exactly one of row and column is set. Row is reported
    // as DAMAGE and column as ATTACK_SPEED, a pairing that CyborcActionOnClient must mirror.
    const bool row = random.AwakeningChanceRandomNext(player, 50);
    ProcessCyborcWithNormalUnit(manager, unit, false, row, !row);
    type = row ? core::CyborcBuffType::DAMAGE : core::CyborcBuffType::ATTACK_SPEED;
  }
  if (type != core::CyborcBuffType::NONE) manager.context().Network().SetCyborcBuff(player, unit.TowerIndex(), type);
}

// Turns the reported type back into the flags without drawing anything: BOTH sets only the mega
// flag, DAMAGE the row and ATTACK_SPEED the column.
void KindRules::CyborcActionOnClient(UnitManager& manager, Unit& unit, core::CyborcBuffType type) {
  if (unit.Index() != K(UnitName::CYBORC) || type == core::CyborcBuffType::NONE) return;
  ProcessCyborcWithNormalUnit(manager, unit, type == core::CyborcBuffType::BOTH,
                              type == core::CyborcBuffType::DAMAGE, type == core::CyborcBuffType::ATTACK_SPEED);
}

void KindRules::OnDestroyEffect(UnitManager& manager, Unit& unit) {
  // The unit is passed in both places; the removal argument keeps this from being taken for a
  // merge of two and doubled.
  if (unit.Index() == K(UnitName::MANA_MAMA)) ProcessManaBaloon(manager, unit, unit, true, 0);
  if (unit.Index() == K(UnitName::MANIAC)) ProcessManiac(manager, unit, true, 0);
}

void KindRules::SpawnStolenManaAmount(UnitManager& manager, Unit& unit, float steal, int gained, int amount) {
  if (steal <= 0) return;
  units::MatchServices& match = manager.context().Match();
  // Shows the part of the amount that was not gained: 40 offered and 30 gained shows 10. While the
  // mana block is active it shows 0, as the shortfall is then not put down to stealing.
  const int shown = match.GetManaBlockActive(manager.userIndex()) ? 0 : amount - gained;
  manager.context().Network().SendSpawnManaValueOnUnit(manager.userIndex(), unit.TowerIndex(), shown, true);
}

// Pays out mana for a merge involving this kind or for its removal. The total is credited by a
// single UpdateMana call, and the messages after it only distribute the numbers to show.
void KindRules::ProcessManaBaloon(UnitManager& manager, Unit& T, Unit& D, bool removal, int m) {
  const int mama = K(UnitName::MANA_MAMA);
  if ((D.Index() != mama && T.Index() != mama) || !Server(manager)) return;
  units::MatchServices& match = manager.context().Match();
  units::UnitNetwork& net = manager.context().Network();
  const float s = match.StealPercentage(manager.opponentIndex());
  const bool both = D.Index() == mama && T.Index() == mama && !removal;
  int amount;
  if (D.Index() == mama) {
    auto* e = EffectOf<GenerateManaEffect>(D);
    // Integer division drops a remainder: an m of 5 adds 2. A unit without the effect contributes
    // 0 here.
    amount = (e ? e->CurrentMana() : 0) + m / 2;
    // With a stored mana of 20 and m of 10, the amount is 25 and doubles to 50. Only the dragged
    // unit's effect is read; the target's share is taken as equal.
    if (both) amount *= 2;
  } else {
    auto* e = EffectOf<GenerateManaEffect>(T);
    amount = (e ? e->CurrentMana() : 0) + m / 2;
  }
  int gained = match.UpdateMana(amount, manager.userIndex());
  const int player = manager.userIndex();
  if (removal) {
    SpawnStolenManaAmount(manager, D, s, gained, amount);
    net.SendSpawnManaValueOnUnit(player, D.TowerIndex(), gained, false);
  } else if (both) {
    // Each unit shows half of what was credited in one go, so 50 gained appears as 25 on both. An
    // odd total loses one in the display, not in the credit.
    gained /= 2;
    amount /= 2;
    for (Unit* u : {&T, &D}) {
      SpawnStolenManaAmount(manager, *u, s, gained, amount);
      net.SendSpawnManaValueOnUnit(player, u->TowerIndex(), gained, false);
    }
  } else {
    Unit& shown = D.Index() == mama ? D : T;
    SpawnStolenManaAmount(manager, shown, s, gained, amount);
    net.SendSpawnManaValueOnUnit(player, shown.TowerIndex(), gained, false);
  }
}

// The summon payout needs the first awakening, the removal payout needs both. The amount comes
// from the first awakening's value on summon and the second's on removal, cut to a whole number.
void KindRules::ProcessManiac(UnitManager& manager, Unit& unit, bool removal, int m) {
  if (!Server(manager) || !manager.isFirstAwakenActive(unit.model)) return;
  if (removal && !manager.isSecondAwakenActive(unit.model)) return;
  const int amount = static_cast<int>(removal ? unit.model.awakeningTwo.buff_value : unit.model.awakeningOne.buff_value);
  units::MatchServices& match = manager.context().Match();
  // m enters only the number shown and is not credited here: with m at 10 and 30 credited, the
  // unit shows 40.
  const int gained = m + match.UpdateMana(amount, manager.userIndex());
  SpawnStolenManaAmount(manager, unit, match.StealPercentage(manager.opponentIndex()), gained, amount);
  manager.context().Network().SendSpawnManaValueOnUnit(manager.userIndex(), unit.TowerIndex(), gained, false);
}

void KindRules::PowerUpNinjas(UnitManager& manager) {
  if (!manager.isNinjaInDeck || manager.board().IsBoardEmpty()) return;
  for (Unit* u : OfKind(manager, K(UnitName::NINJA))) {
    auto* a = AttackOf<NinjaAttack>(*u);
    // On the server the attack's own counter leads and kindState copies it. Elsewhere, or without
    // such an attack, kindState counts up by one itself.
    u->kindState.ninjaBuffCounter = a && Server(manager) ? a->IncrementBuffCounter() : u->kindState.ninjaBuffCounter + 1;
    manager.context().Buffs().UpdateAttackValues(*u);
  }
}

// ---- merge hooks ----

float KindRules::ProcessMerger(UnitManager& manager, Unit& dragged, float reduction) {
  // The reduction is passed through and added to, so a unit without this effect leaves the running
  // total as it was.
  auto* e = EffectOf<MergeCooldownReductionEffect>(dragged);
  return e ? reduction + e->CurrentReduceAmount() : reduction;
}

void KindRules::ManaBalloon(UnitManager& manager, Unit& target, Unit& dragged, int factionMana) {
  ProcessManaBaloon(manager, target, dragged, false, factionMana);
}

// Runs the merge effects in a fixed order. Most hooks test kind and server role themselves, so
// they are called unconditionally. Several draw through AwakeningChanceRandomNext for the same
// player, so reordering them can change which draw each one gets.
void KindRules::MergeHooks(UnitManager& manager, Unit& T, Unit& D, Unit& M, std::map<int, float>& summonBuffs) {
  ProcessPuppeteer(manager, M);
  ProcessHeartBreaker(manager, M);
  if (M.Index() == K(UnitName::GENIE)) ProcessGenie(manager, M);
  ProcessRocketeer(manager, M);
  const int paladin = K(UnitName::PALADIN);
  if (T.Index() == paladin || D.Index() == paladin) {
    const bool extended = manager.isSecondAwakenActive(T.model) && (T.isGolden || D.isGolden);
    // The paladins taking part in the merge are left out; only the others on the board are
    // enraged. One golden partner is enough for the extended form, given the awakening.
    for (Unit* p : OfKind(manager, paladin))
      if (p != &T && p != &D) PaladinEnrage(manager, *p, extended);
  }
  // When a joker takes the witch's part, the joker is still the target but the witch's numbers
  // must come from M. For a witch target, one unit serves as both.
  if (T.Index() == K(UnitName::JOKER) && M.Index() == K(UnitName::VOODOOWITCH)) {
    VoodooMergeAction(manager, T, M);
  } else if (T.Index() == K(UnitName::VOODOOWITCH)) {
    VoodooMergeAction(manager, T, T);
  }
  ProcessBlizzardMerge(manager, M);
  ProcessNukeDukeMerge(manager, T, D);
  ProcessSevenDwarfes(manager, T);
  const int joker = K(UnitName::JOKER);
  // When both are jokers, each gets its own bomb draw, but the summon buff is entered once,
  // because ProcessJokerAbility leaves an existing entry alone.
  if (T.Index() == joker && D.Index() == joker) {
    ProcessJokerAbility(manager, T, summonBuffs);
    ProcessJokerAbility(manager, D, summonBuffs);
  } else if (T.Index() == joker) {
    ProcessJokerAbility(manager, T, summonBuffs);
  } else if (D.Index() == joker) {
    ProcessJokerAbility(manager, D, summonBuffs);
  }
  if (manager.isToxinInDeck) manager.MergeForToxin.Raise(manager.isUser());
}

namespace {
// Statistics go under the attack's UnitName for the unit's owner; a unit without an attack is not
// counted.
void CountUse(Unit& unit, core::UnitHeroExtraValue value, float amount) {
  if (auto* a = AttackOf<BaseAttack>(unit))
    a->context().Statistics().AddUnitHeroExtraValue(a->UnitName, unit.UserIndex(), value, amount);
}
}  // namespace

// Draws the rockets of a Heartbreaker merge on the merging player's streams;
// the other board throws them.
void KindRules::ProcessHeartBreaker(UnitManager& manager, Unit& M) {
  if (M.Index() != K(UnitName::HEARTBREAKER) || !Server(manager)) return;
  auto& random = *manager.context().random;
  const int player = manager.userIndex();
  const bool isDouble =
      manager.isFirstAwakenActive(M.model) && random.AwakeningChanceRandomNext(player, M.model.awakeningOne.chance);
  auto* e = EffectOf<AssassinationEffect>(M);
  const float chance = e ? e->BackFireChance() : 0;
  // FirstValue counts rockets and SecondValue the draws that came out false. A double throw with
  // one true and one false draw adds 2 and 1.
  CountUse(M, core::UnitHeroExtraValue::FirstValue, 1);
  const bool first = random.MergeOpponentPercentageRandomNext(player, chance);
  if (!first) CountUse(M, core::UnitHeroExtraValue::SecondValue, 1);
  // Stays false when there is no second rocket, so a listener has to look at isDouble before
  // reading it.
  bool second = false;
  if (isDouble) {
    CountUse(M, core::UnitHeroExtraValue::FirstValue, 1);
    second = random.MergeOpponentPercentageRandomNext(player, chance);
    if (!second) CountUse(M, core::UnitHeroExtraValue::SecondValue, 1);
  }
  manager.HeartBreakerEvent.Raise(!manager.isUser(), M, first, second, isDouble);
}

void KindRules::ProcessRocketeer(UnitManager& manager, Unit& M) {
  if (M.Index() != K(UnitName::ROCKETEER) || !Server(manager)) return;
  auto* e = EffectOf<MergeWithChanceEffect>(M);
  const bool success =
      manager.context().random->MergePercentageRandomNext(manager.userIndex(), e ? e->SuccessChance() : 0);
  CountUse(M, core::UnitHeroExtraValue::FirstValue, 1);
  if (success) CountUse(M, core::UnitHeroExtraValue::SecondValue, 1);
  // Raised for a failed draw as well, with success false, so the listener learns of each Rocketeer
  // merge.
  manager.SetRandomUnitMergeLevel.Raise(!manager.isUser(), M, success);
}

// A Puppeteer merge sends an enemy to the other player.
void KindRules::ProcessPuppeteer(UnitManager& manager, Unit& M) {
  // The kind is recognised by its attack type instead of its index.
  auto* attack = AttackOf<PupeteerAttack>(M);
  if (!attack || !Server(manager)) return;
  // The values are recalculated for the unit's current levels before HealthBuff and ManaGainFactor
  // are read from the attack.
  attack->SetDamage(M.RankLevel(), M.MergeLevel(), M.PowerUpLevel(), &M);
  CountUse(M, core::UnitHeroExtraValue::FirstValue, 1);
  manager.context().Match().PuppeteerSpawnEnemyForOpponent(manager.userIndex(), attack->HealthBuff(),
                                                           attack->ManaGainFactor() / 100);
}

void KindRules::VoodooWitchCoOpBuff(UnitManager& manager, Unit& target, float partialHackValue) {
  // The namespace is spelled out because inside this method the bare name finds the method itself,
  // not the buff class.
  auto buff = std::make_shared<abilities::VoodooWitchCoOpBuff>(partialHackValue);
  buff->SetApplierId(manager.userIndex(), target.TowerIndex());
  buff->SetBuff(0, 0, 0);
  AddBuff(target, buff);
  manager.context().Buffs().UpdateAttackValues(target);
}

// Takes the hack numbers from voodoo and the place of the merge from target, which may be
// different units. The effect is refreshed first so its values match the current levels; without
// an effect the event still goes out, with zeros.
void KindRules::VoodooMergeAction(UnitManager& manager, Unit& target, Unit& voodoo) {
  auto* e = dynamic_cast<VoodooWitchEffect*>(voodoo.model.effect.get());
  if (e) e->SetEffect(voodoo.RankLevel(), voodoo.MergeLevel(), voodoo.PowerUpLevel(), 0);
  manager.MergeForVoodooWitch.Raise(!manager.isUser(), target, e ? e->PartialHackValue() : 0,
                                    manager.isFirstAwakenActive(voodoo.model), e ? e->HackHitChance() : 0);
}

void KindRules::ProcessJokerAbility(UnitManager& manager, Unit& joker, std::map<int, float>& summonBuffs) {
  const int key = K(UnitName::JOKER);
  // The first entry wins and is set on any role, while the bomb below is thrown only where the
  // server role holds.
  if (manager.isFirstAwakenActive(joker.model) && !summonBuffs.count(key))
    summonBuffs[key] = joker.model.awakeningOne.buff_value;
  if (manager.isSecondAwakenActive(joker.model) && Server(manager) &&
      manager.context().random->AwakeningChanceRandomNext(manager.userIndex(), joker.model.awakeningTwo.chance))
    ThrowJokerBombServer(manager, joker);
}

// Does nothing if the joker has no attack, spawner or bomb component. Radius and stun time come
// from the second awakening.
void KindRules::ThrowJokerBombServer(UnitManager& manager, Unit& joker) {
  auto* attack = AttackOf<BaseAttack>(joker);
  if (!attack || !attack->context().spawner) return;
  const AbilityContext& ctx = attack->context();
  const int user = manager.userIndex();
  // The path value is taken once and the point derived from it, so the two handed to
  // SetBombPosition belong together. Without a target source both fall back to zero values and the
  // bomb is still spawned.
  const float at = ctx.targets ? ctx.targets->ThrowableTargetPositionInterpolation(user) : 0;
  const platform::Vector3 point = ctx.targets ? ctx.targets->ThrowableTargetPosition(user, at) : platform::Vector3{};
  platform::engine::GameObject* obj = ctx.spawner->SpawnJokerBomb(point);
  auto* bomb = obj ? obj->GetComponent<JokerBomb>() : nullptr;
  if (!bomb) return;
  bomb->userIndex = user;
  bomb->radius = joker.model.awakeningTwo.buff_value;
  bomb->unitName = attack->UnitName;
  bomb->stunDuration = joker.model.awakeningTwo.duration;
  bomb->SetBombPosition(at, point, user);
}

// The front of the player's own enemies freezes and takes more damage.
void KindRules::ProcessBlizzardMerge(UnitManager& manager, Unit& M) {
  if (M.Index() != K(UnitName::BLIZZARD) || !Server(manager) || !manager.isFirstAwakenActive(M.model)) return;
  auto* attack = AttackOf<BaseAttack>(M);
  if (!attack || !attack->context().targets) return;
  const units::Awakening& one = M.model.awakeningOne;
  const int user = manager.userIndex();
  // target_count sets how many enemies are asked for; each of them gets both the freeze and the
  // raised damage, credited to this player and unit name.
  for (EnemyTarget* e : attack->context().targets->FirstTargets(user, one.target_count)) {
    e->GetFrozenForDuration(user, one.duration, false, attack->UnitName);
    e->IncreasedDamageTakenPercentage(user, attack->UnitName, one.buff_value);
  }
}

void KindRules::ProcessNukeDukeMerge(UnitManager& manager, Unit& T, Unit& D) {
  const int duke = K(UnitName::NUKE_DUKE);
  const bool target = T.Index() == duke, dragged = D.Index() == duke;
  if ((!target && !dragged) || !Server(manager)) return;
  auto percentage = [](Unit& u) {
    auto* m = ManagerOf(u);
    // A unit without a buff manager counts as 100 percent, which becomes a neutral factor of 1
    // after the division by 100.
    return m ? m->DamageBuff() : 100.0f;
  };
  if (target && dragged) {
    // The stronger hack of the two carries its own hit chance (the dragged
    // unit's on a tie); the weaker damage share scales the bomb.
    Unit& hack = T.partialHackValue > D.partialHackValue ? T : D;
    // Two dukes throw one bomb, from the target. With damage shares of 150 and 120 the factor is
    // 1.2, and the bomb counts as hacked if either unit was.
    ThrowNukeDukeBombServer(manager, T, hack.hackHitChance, hack.partialHackValue, T.IsHacked || D.IsHacked,
                            std::min(percentage(T), percentage(D)) / 100);
    return;
  }
  Unit& u = target ? T : D;
  ThrowNukeDukeBombServer(manager, u, u.hackHitChance, u.partialHackValue, u.IsHacked, percentage(u) / 100);
}

void KindRules::ThrowNukeDukeBombServer(UnitManager& manager, Unit& duke, float hackHitChance,
                                        float partialHackValue, bool isHacked, float damageBuffValue) {
  auto* attack = AttackOf<DukeNukeAttack>(duke);
  if (!attack || !attack->context().spawner) return;
  const int user = manager.userIndex();
  platform::engine::GameObject* obj = attack->context().spawner->SpawnDukeNukeBomb(user);
  auto* bomb = obj ? obj->GetComponent<DukeNukeBomb>() : nullptr;
  if (!bomb) return;
  bomb->SetContext(&attack->context());
  bomb->isSecondAwakenEnabled = manager.isSecondAwakenActive(duke.model);
  bomb->partialHackValue = partialHackValue;
  bomb->partialHackChance = hackHitChance;
  bomb->secondAwakenPercentageDamage = duke.model.awakeningTwo.buff_value;
  float radius = attack->bombRadius;
  // The awakening value is a percentage on top of the base: radius 2 with a value of 50 gives 3.
  if (manager.isFirstAwakenActive(duke.model)) radius = radius * (100 + duke.model.awakeningOne.buff_value) / 100;
  bomb->radius = radius;
  float damage = static_cast<float>(attack->bombDamage);
  const units::ArenaModifierState& modifier = manager.context().Match().CurrentModifier();
  // Even merge levels take the merge-rank bonus, whichever parity the
  // modifier names.
  if (modifier.Is(units::ModifierTypes::MERGE_RANK_DAMAGE) && duke.MergeLevel() % 2 == 0)
    damage += damage * modifier.Value("damage_buff") / 100;
  // The modifier is applied first, then the unit's share, and the fraction is cut only at the end.
  // Damage 1000 with a 20 percent modifier and a share of 1.5 gives 1800.
  bomb->damage = TruncToInt(damage * damageBuffValue);
  bomb->isHacked = isHacked;
  bomb->towerIndex = duke.TowerIndex();
  bomb->unitName = attack->UnitName;
}

// A genie merge gives one extra unit, and a second if the first awakening's draw succeeds. The
// second awakening gives each of them its own draw to arrive at merge level 2, and the second
// unit's draw is made only if that unit comes.
void KindRules::ProcessGenie(UnitManager& manager, Unit& genie) {
  if (!Server(manager)) return;
  auto& random = *manager.context().random;
  const int player = manager.userIndex();
  const bool f = manager.isFirstAwakenActive(genie.model) &&
                 random.AwakeningChanceRandomNext(player, genie.model.awakeningOne.chance);
  bool u1 = false, u2 = false;
  if (manager.isSecondAwakenActive(genie.model)) {
    u1 = random.AwakeningChanceRandomNext(player, genie.model.awakeningTwo.chance);
    if (f) u2 = random.AwakeningChanceRandomNext(player, genie.model.awakeningTwo.chance);
  }
  UnitManager* m = &manager;
  // The extra units come from the deck draw, not from the player's shown
  // next unit, which stays for the player's own summon.
  auto summon = [m](bool levelTwo) {
    if (levelTwo) {
      m->GenerateUnitWithMergeLevel(2);
    } else {
      m->GenerateUnit(false, false, false);
    }
  };
  // The results are drawn now and only the summoning waits. The callback holds the manager but not
  // the genie, so the genie may be gone by then.
  Later(manager, kGenieDelay, [summon, f, u1, u2] {
    summon(u1);
    if (f) summon(u2);
  });
}

// Returns 3 on a successful draw and 0 otherwise. The chance comes from the target alone, and the
// draw is made without a server check, so calling it on the right side is up to the caller.
int KindRules::TripleSevenResult(UnitManager& manager, Unit& target, Unit& dragged) {
  auto* e = EffectOf<MergeWithChanceEffect>(target);
  const float chance = e ? e->SuccessChance() : 0;
  return manager.context().random->MergePercentageRandomNext(manager.userIndex(), chance) ? 3 : 0;
}

}  // namespace battle::abilities
