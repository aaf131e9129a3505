/*
 * Connects the events of two unit managers to the rules that answer them. AddUnitManagerListeners
 * hangs one lambda on each event of both managers and keeps the returned ids. When an event fires,
 * its handler picks a board from the flag and passes it with the event's arguments to the current
 * sequences object. RemoveUnitManagerListeners hands the ids back, and the destructor calls it
 * too, because the lambdas hold a pointer to the router.
 */
#include "battle/flow/unit_kind_events.h"

#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"

namespace battle::flow {

namespace units = battle::units;

// The one sequence with a body in the base class, so curses work even when no sequences object was
// given. An override replaces this set-up unless it calls the base version.
void UnitKindSequences::SetCurseAlgorithm(units::UnitManager& on, const units::Awakening& awakening,
                                          int curseOwnerIndex) {
  on.SetCurseAlgorithm(awakening.duration, awakening.chance, curseOwnerIndex);
}

UnitKindEventRouter::UnitKindEventRouter(units::UnitManager& element0, units::UnitManager& element1,
                                         UnitKindSequences* sequences)
    : managers_{&element0, &element1}, sequences_(sequences) {}

// Runs while both managers still exist, as the constructor's contract demands: unsubscribing
// reaches into their events.
UnitKindEventRouter::~UnitKindEventRouter() { RemoveUnitManagerListeners(); }

// Asked again on each event, so a SetSequences call takes effect at the next event without
// subscribing again. Handlers need no null test of their own.
UnitKindSequences& UnitKindEventRouter::Sequences() const {
  // Shared by all routers without sequences. It holds no state, and its kind sequences do nothing
  // except for the curse.
  static UnitKindSequences boardsOnly;
  return sequences_ ? *sequences_ : boardsOnly;
}

void UnitKindEventRouter::AddUnitManagerListeners() {
  for (size_t i = 0; i < managers_.size(); ++i) {
    units::UnitManager& m = *managers_[i];
    Subscription s{};
    s.ninja = m.MergeForNinja.Subscribe([this](bool flag) { MergeHappenedForNinja(flag); });
    s.snowball = m.SnowballEvent.Subscribe([this](units::Unit& t, bool flag) { SnowballEvent(t, flag); });
    s.valentines = m.ValentinesEvent.Subscribe([this](units::Unit& t, bool flag) { ValentinesEvent(t, flag); });
    s.artillery =
        m.ArtilleryStrikeEvent.Subscribe([this](units::Unit& t, bool flag) { ArtilleryStrikeEvent(t, flag); });
    s.removeClock = m.RemoveClockEvent.Subscribe([this](bool flag, units::Unit& c) { RemoveClockEffect(flag, c); });
    s.initCurse = m.InitCurseAction.Subscribe(
        [this](const units::Awakening& a, bool flag, int raiser) { InitCurseAction(a, flag, raiser); });
    s.clock = m.ClockGenerated.Subscribe([this](bool flag, units::Unit& c) { ApplyClockEffect(flag, c); });
    s.rocketeer = m.SetRandomUnitMergeLevel.Subscribe(
        [this](bool flag, units::Unit& t, bool success) { SetRandomUnitMergeLevel(flag, t, success); });
    s.heartBreaker = m.HeartBreakerEvent.Subscribe([this](bool flag, units::Unit& t, bool a, bool b, bool d) {
      HeartBreakerEvent(flag, t, a, b, d);
    });
    s.voodoo = m.MergeForVoodooWitch.Subscribe([this](bool flag, units::Unit& t, float p, bool c, float h) {
      VoodooWitchEvent(flag, t, p, c, h);
    });
    s.babaYaga = m.BabaYagaEvent.Subscribe([this](bool flag, units::Unit& b) { BabaYagaEvent(flag, b); });
    s.toxin = m.MergeForToxin.Subscribe([this](bool flag) { MergeHappenedForToxin(flag); });
    s.voodooSecond = m.VoodooSecondAbiliyAction.Subscribe([this](bool flag) { VoodooSecondAbilityAction(flag); });
    s.legendary = m.SummonLegendary.Subscribe([this](bool flag) { LegendarySummoned(flag); });
    // This event carries no flag, so the lambda captures the raising manager itself. The reference
    // names the manager, not the loop variable, and stays valid after the loop. The unit argument
    // is dropped.
    s.manaBlocker = m.ManaBlockerThrowEvent.Subscribe([this, &m](units::Unit&) { ManaBlockerThrow(m); });
    // One record per round, so a second subscription does not overwrite the ids of the first and
    // removal can still find both.
    subscriptions_[i].push_back(s);
  }
}

void UnitKindEventRouter::RemoveUnitManagerListeners() {
  for (size_t i = 0; i < managers_.size(); ++i) {
    units::UnitManager& m = *managers_[i];
    // An id belongs to one event of one manager, so each goes back to the event that issued it. A
    // new event needs a line here as well as in AddUnitManagerListeners.
    for (const Subscription& s : subscriptions_[i]) {
      m.MergeForNinja.Unsubscribe(s.ninja);
      m.SnowballEvent.Unsubscribe(s.snowball);
      m.ValentinesEvent.Unsubscribe(s.valentines);
      m.ArtilleryStrikeEvent.Unsubscribe(s.artillery);
      m.RemoveClockEvent.Unsubscribe(s.removeClock);
      m.InitCurseAction.Unsubscribe(s.initCurse);
      m.ClockGenerated.Unsubscribe(s.clock);
      m.SetRandomUnitMergeLevel.Unsubscribe(s.rocketeer);
      m.HeartBreakerEvent.Unsubscribe(s.heartBreaker);
      m.MergeForVoodooWitch.Unsubscribe(s.voodoo);
      m.BabaYagaEvent.Unsubscribe(s.babaYaga);
      m.MergeForToxin.Unsubscribe(s.toxin);
      m.VoodooSecondAbiliyAction.Unsubscribe(s.voodooSecond);
      m.SummonLegendary.Unsubscribe(s.legendary);
      m.ManaBlockerThrowEvent.Unsubscribe(s.manaBlocker);
    }
    // Leaves nothing for a second removal, such as the destructor's after an explicit call.
    subscriptions_[i].clear();
  }
}

// Raised with "not isUser": the flag names the raiser's opponent as element 0.
void UnitKindEventRouter::ApplyClockEffect(bool flag, units::Unit& clock) {
  // A true flag becomes Element(false), which is managers_[0]; a false flag picks managers_[1].
  Sequences().ClockEffect(Element(!flag), clock);
}
void UnitKindEventRouter::SetRandomUnitMergeLevel(bool flag, units::Unit& target, bool success) {
  Sequences().RocketeerSequence(Element(!flag), target, success);
}
void UnitKindEventRouter::HeartBreakerEvent(bool flag, units::Unit& target, bool first, bool second,
                                            bool doubleRocket) {
  Sequences().HeartBreakerSequence(Element(!flag), target, first, second, doubleRocket);
}
void UnitKindEventRouter::VoodooWitchEvent(bool flag, units::Unit& target, float partialHackValue, bool cursed,
                                           float hackHitChance) {
  Sequences().VoodooWitchSequence(Element(!flag), target, partialHackValue, cursed, hackHitChance);
}
void UnitKindEventRouter::BabaYagaEvent(bool flag, units::Unit& babaYaga) {
  Sequences().BabaYagaAttack(Element(!flag), babaYaga);
}

// Raised with "isUser" (or "userIndex is 0"): the flag names the raiser as
// element 0, so element 1 carries the event out.
void UnitKindEventRouter::RemoveClockEffect(bool flag, units::Unit& clock) {
  // Here the flag goes in as it is: true picks managers_[1], the opposite of ApplyClockEffect.
  // Swapping the two forms would run the rule on the raiser's own board.
  Sequences().RemoveClockEffect(Element(flag), clock);
}
void UnitKindEventRouter::MergeHappenedForNinja(bool flag) { Sequences().PowerUpNinjas(Element(flag)); }
// The rule receives the raw flag besides the board chosen from it.
void UnitKindEventRouter::MergeHappenedForToxin(bool flag) { Sequences().ToxinAttack(Element(flag), flag); }
void UnitKindEventRouter::SnowballEvent(units::Unit& target, bool flag) {
  Sequences().SnowballSequence(Element(flag), target);
}
void UnitKindEventRouter::ValentinesEvent(units::Unit& target, bool flag) {
  Sequences().ValentinesSequence(Element(flag), target);
}
void UnitKindEventRouter::ArtilleryStrikeEvent(units::Unit& target, bool flag) {
  Sequences().ArtilleryStrikeSequence(Element(flag), target);
}
void UnitKindEventRouter::InitCurseAction(const units::Awakening& awakening, bool flag, int raiserUserIndex) {
  // Board and streams come from different sides: with flag true and raiser 0, element 1 is cursed
  // while player 0 is named as the curse's owner.
  Sequences().SetCurseAlgorithm(Element(flag), awakening, raiserUserIndex);
}
void UnitKindEventRouter::VoodooSecondAbilityAction(bool flag) {
  Sequences().ProcessVoodooWitchSecondAbility(Element(flag));
}
void UnitKindEventRouter::LegendarySummoned(bool flag) { Sequences().PowerUpSlayers(Element(flag)); }

void UnitKindEventRouter::ManaBlockerThrow(units::UnitManager& thrower) {
  // Passes on the merging board itself, so the rule has to find the opposing board if it needs
  // one.
  Sequences().ManaBlockerThrowSequence(thrower);
}

}  // namespace battle::flow
