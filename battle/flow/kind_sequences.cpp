/*
 * Lets effects that start on one board act on the other. Most calls go straight to the manager of
 * the board given, or to the kind rules. The Clock and the Baba Yaga need work here: one hands its
 * own buff to the units of `on`, the other gets a repeating timer that may shuffle them. Where an
 * awakening counts, it is asked of `Other(on)`, the board the acting unit belongs to.
 */
#include "battle/flow/kind_sequences.h"

#include "battle/abilities/attacks/base_attack.h"
#include "battle/abilities/effects/buffs.h"
#include "battle/abilities/effects/unit_buff_ops.h"
#include "battle/abilities/kinds/kind_rules.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "platform/tween/runner.h"

namespace battle::flow {

namespace units = battle::units;
namespace abilities = battle::abilities;

// Every unit object of the board takes the Clock's buff, empty ones too; the
// buff's own rules decide whom it slows.
void BoardKindSequences::ClockEffect(units::UnitManager& on, units::Unit& clock) {
  // The cast gives null both for a model without a buff and for one whose buff is of another kind,
  // so such a unit changes nothing.
  auto buff = std::dynamic_pointer_cast<abilities::ClockBuff>(clock.model.buff);
  if (!buff) return;
  // Set before the loop, so the buff already carries this Clock's merge level when the first unit
  // takes it.
  buff->SetMergeLevel(clock.MergeLevel());
  for (units::Unit* u : on.units()) abilities::AddBuff(*u, buff);
}

// The buff is read from the model at the time of the call, so the Clock's model must still hold
// the buff that `ClockEffect` gave out.
void BoardKindSequences::RemoveClockEffect(units::UnitManager& on, units::Unit& clock) {
  auto buff = std::dynamic_pointer_cast<abilities::ClockBuff>(clock.model.buff);
  if (!buff) return;
  for (units::Unit* u : on.units()) abilities::RemoveBuff(*u, buff, false);
}

// The timer runs on the Baba Yaga; each time it comes round the owner's
// chance draw decides a shuffle of one unit of `on`.
void BoardKindSequences::BabaYagaAttack(units::UnitManager& on, units::Unit& babaYaga) {
  auto* attack = dynamic_cast<abilities::BabaYagaAttack*>(babaYaga.model.attack.get());
  // A running timer is left alone, so repeated calls do not restart the wait. An interval of 0 or
  // less would leave an endless timer with no pause between its rounds.
  if (!attack || babaYaga.KindTimer().IsActive() || attack->shuffleInterval <= 0) return;
  units::UnitManager& owner = Other(on);
  units::UnitManager* target = &on;
  units::Unit* shuffler = &babaYaga;
  // Awakening, stun and player are fixed when the timer starts. The shuffle chance and the co-op
  // buff duration are read afresh each round.
  const bool awakened = owner.isFirstAwakenActive(babaYaga.model);
  const float stun = babaYaga.model.awakeningOne.duration;
  const int player = owner.userIndex();
  // The callback holds plain pointers to the board and the Baba Yaga, so both must outlive the
  // timer, which repeats without end.
  babaYaga.SetKindTimer(platform::tween::TweenRunner::Current()
                            .DelayedCall(attack->shuffleInterval,
                                         [target, shuffler, awakened, stun, player] {
                                           // Looked up anew: the model may be rebuilt meanwhile.
                                           auto* a = dynamic_cast<abilities::BabaYagaAttack*>(
                                               shuffler->model.attack.get());
                                           // Only this round is skipped; the timer goes on. The
                                           // test comes before the chance draw, so a skipped round
                                           // uses up no random number.
                                           if (!a || !target->context().role.serverActive) return;
                                           if (target->context().random->BabayagaChanceRandomNext(player,
                                                                                                  a->shuffleChance))
                                             target->ShuffleUnits(true, 1, shuffler, awakened, stun,
                                                                  a->coOpSpeedBuffDuration);
                                         })
                            .SetLoops(-1));
  // A unit whose animator is already paused must not count down towards a shuffle, so its new
  // timer is paused at once.
  if (babaYaga.IsAnimatorPaused) babaYaga.PauseTimer();
}

void BoardKindSequences::SnowballSequence(units::UnitManager& on, units::Unit& target) { on.SnowballSequence(target); }
void BoardKindSequences::ValentinesSequence(units::UnitManager& on, units::Unit& target) {
  on.ValentinesSequence(target);
}
void BoardKindSequences::ArtilleryStrikeSequence(units::UnitManager& on, units::Unit& target) {
  on.ArtilleryStrikeSequence(target);
}
void BoardKindSequences::RocketeerSequence(units::UnitManager& on, units::Unit& target, bool success) {
  on.RocketeerSequence(target, success);
}

void BoardKindSequences::HeartBreakerSequence(units::UnitManager& on, units::Unit& target, bool firstBackfires,
                                              bool secondBackfires, bool doubleRocket) {
  // Stays empty while the second awakening is off, which the board can tell apart from a chance of
  // 0.
  std::optional<float> golden;
  if (Other(on).isSecondAwakenActive(target.model)) golden = target.model.awakeningTwo.chance;
  on.HeartBreakerSequence(target, firstBackfires, secondBackfires, doubleRocket, golden);
}

void BoardKindSequences::VoodooWitchSequence(units::UnitManager& on, units::Unit& target, float partialHackValue,
                                             bool cursed, float hackHitChance) {
  on.VoodooWitchSequence(target, partialHackValue, cursed, hackHitChance);
}

void BoardKindSequences::ManaBlockerThrowSequence(units::UnitManager& thrower) {
  // Here the throwing board runs the sequence and is handed the receiver, the reverse of the other
  // throws.
  thrower.ManaBlockerThrowSequence(Other(thrower));
}

void BoardKindSequences::PowerUpNinjas(units::UnitManager& on) { rules_.PowerUpNinjas(on); }

void BoardKindSequences::ProcessVoodooWitchSecondAbility(units::UnitManager& on) {
  if (on.isVoodooIndeck) rules_.VoodooSecondAbility(on);
}

}  // namespace battle::flow
