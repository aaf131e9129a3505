// The merge variants of the Mentor, Transformer, Chameleon and Nurse, and
// the Transformer and Paladin timers they start.
#include <algorithm>

#include "battle/abilities/attacks/area_attacks.h"
#include "battle/abilities/attacks/timed_attacks.h"
#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/abilities/effects/unit_buff_ops.h"
#include "battle/abilities/kinds/kind_rules.h"
#include "battle/abilities/kinds/kind_rules_parts.h"
#include "battle/units/board_algorithms.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "core/constants.h"
#include "platform/tween/runner.h"

namespace battle::abilities {

using namespace kind_parts;

namespace {
// Seconds between a merge variant's board change and the delayed buff step of the Mentor,
// Chameleon and client Nurse methods. The slot may be emptied in that time, so each of those
// callbacks tests IsEmptyUnit before it touches the unit.
constexpr float kBuffDelay = 0.1f;
}  // namespace

// D is the dragged Mentor, which is used up; T stays and gains the levels. Returning false means
// nothing changed, as on a process without the server role.
bool KindRules::MentorAction(UnitManager& manager, Unit& D, Unit& T) {
  if (!manager.context().role.serverActive) return false;
  // Everything needed from D is copied before DestroyUnit: the buff valued with D's levels and
  // keyed by its slot, and both awakenings, which the delayed callback still uses.
  auto buff = BuffOf<MentorBuff>(D);
  const units::Awakening one = D.model.awakeningOne, two = D.model.awakeningTwo;
  const bool first = manager.isFirstAwakenActive(D.model), second = manager.isSecondAwakenActive(D.model);
  manager.DestroyUnit(D);
  T.SetHacked(false, 0, false, false, 0);
  int level = T.MergeLevel() + 1;
  // The draw happens only when the first awakening is active. A hit replaces the normal step of
  // one instead of adding to it: a level 3 target with a buff_value of 2 goes to 5, not 6. The
  // cast drops any fraction.
  if (first && manager.context().random->AwakeningChanceRandomNext(manager.userIndex(), one.chance))
    level = T.MergeLevel() + static_cast<int>(one.buff_value);
  // The awakening's jump may not leave the board's levels.
  level = std::clamp(level, 1, core::Constants::MERGE_LEVEL_MAX);
  manager.SetUnitMergelevelFunctions(T, level, true);
  if (BuffsAndEffectsManager* buffs = ManagerOf(T)) buffs->EraseMentorBuff();
  Unit* t = &T;
  UnitManager* m = &manager;
  Later(manager, kBuffDelay, [t, m, buff, second, two] {
    if (t->IsEmptyUnit()) return;
    BuffsAndEffectsManager* buffs = ManagerOf(*t);
    // The flag lets the second awakening's speed count once per unit. Another awakened Mentor
    // merged here later still hands over its buff below, but adds no second speed bonus.
    if (second && !t->isMentorBuffed) {
      if (buffs) buffs->AddSpeed(two.buff_value);
      t->isMentorBuffed = true;
    }
    if (buff) AddBuff(*t, buff);
    m->ProcessOnSummonGridBuffs(*t);
  });
  return true;
}

namespace {
// A client's copy of a kind's buff for a unit it now rests on: the kind's
// model from the deck, valued with its card and the unit's level. Clients
// keep the buff for what it shows; the percentages come from the records.
template <class B>
std::shared_ptr<B> DeckBuffFor(UnitManager& manager, int kind, Unit& unit) {
  // Rank and power-up levels come from the kind's own card, the merge level from the unit that
  // receives the buff. The applier is that unit's slot too, whereas the server's BuffOf keys the
  // buff by the dragged unit. Returns null when the kind's buff is not a B, so callers must check.
  const units::UnitModel model = manager.GetUnitModelByIndex(kind);
  auto buff = std::dynamic_pointer_cast<B>(model.buff);
  if (!buff) return nullptr;
  const units::BattleDeckElement& card = manager.GetBattleDeckElementByUnitIndex(kind);
  buff->SetApplierId(unit.UserIndex(), unit.TowerIndex());
  buff->SetBuff(card.rankLevel, unit.MergeLevel(), card.powerUpLevel);
  return buff;
}
}  // namespace

// The buff is valued now, with T's merge level at the time of the call, not when the callback
// runs. Without a deck buff the callback returns before the erase, so an earlier Mentor buff
// stays.
void KindRules::MentorActionClient(UnitManager& manager, Unit& T) {
  auto buff = DeckBuffFor<MentorBuff>(manager, K(UnitName::MENTOR), T);
  Unit* t = &T;
  Later(manager, kBuffDelay, [t, buff] {
    if (t->IsEmptyUnit() || !buff) return;
    if (BuffsAndEffectsManager* buffs = ManagerOf(*t)) buffs->EraseMentorBuff();
    AddBuff(*t, buff);
  });
}

void KindRules::CopyPasteActionClient(UnitManager& manager, Unit& D, int kind, int mergeLevel) {
  // Buff and awakening are read while D is still the Chameleon; ChangeUnit then gives the same
  // slot another kind.
  auto buff = BuffOf<ChameleonBuff>(D);
  const bool first = manager.isFirstAwakenActive(D.model);
  const float duration = first ? D.model.awakeningOne.duration : 0;
  manager.ChangeUnit(D, kind, mergeLevel);
  Unit* d = &D;
  Later(manager, kBuffDelay, [d, buff, first, duration] {
    if (d->IsEmptyUnit()) return;
    d->chameleonBuffShown = true;
    if (first) {
      // Only the look: the speed itself is in the server's record.
      d->EditTimers().chameleonSpeedBuffTween.Kill();
      // The earlier timer is killed first because its callback would clear this flag too soon:
      // with a 5 s duration and a second copy after 3 s, the look would vanish 2 s into the new
      // run.
      d->chameleonSpeedBuffShown = true;
      d->EditTimers().chameleonSpeedBuffTween = platform::tween::TweenRunner::Current().DelayedCall(
          duration, [d] { d->chameleonSpeedBuffShown = false; });
    }
    if (buff) AddBuff(*d, buff);
  });
}

void KindRules::NurseActionOnClient(UnitManager& manager, Unit& T, core::NurseBuffType type) {
  if (type == core::NurseBuffType::NONE) return;
  auto buff = DeckBuffFor<NurseBuff>(manager, K(UnitName::NURSE), T);
  if (buff) {
    // The server's draw arrives as the type, so a client draws nothing and sets exactly one of the
    // three flags from it.
    buff->isSpeed = type == core::NurseBuffType::ATTACK_SPEED;
    buff->isDamage = type == core::NurseBuffType::DAMAGE;
    buff->isBoth = type == core::NurseBuffType::BOTH;
  }
  manager.UpdateTotalUnitMergeLevels();
  Unit* t = &T;
  Later(manager, kBuffDelay, [t, buff] {
    if (!t->IsEmptyUnit() && buff) AddBuff(*t, buff);
  });
}

// T keeps its level here; the dragged Nurse is spent for the buff alone. Unlike the other variants
// in this file, this one raises the merge events itself, after D has left the board.
bool KindRules::NurseAction(UnitManager& manager, Unit& D, Unit& T) {
  if (!manager.context().role.serverActive) return false;
  auto buff = BuffOf<NurseBuff>(D);
  if (buff) {
    // The draw picks what the buff raises: 3 is attack speed, 2 is damage, 1 is both. The flags
    // must be set before AddBuff hands the object to T.
    const int cheer = manager.context().random->CheerBuffRandomNext(manager.userIndex(), buff->CurrentChance());
    buff->isSpeed = cheer == 3;
    buff->isDamage = cheer == 2;
    buff->isBoth = cheer == 1;
  }
  manager.DestroyUnit(D);
  manager.MergeHappenedForUser.Raise(manager.isUser(), 0.0f);
  manager.MergeHappened.Raise();
  core::NurseBuffType type = core::NurseBuffType::ATTACK_SPEED;
  if (buff) {
    AddBuff(T, buff);
    type = buff->isBoth ? core::NurseBuffType::BOTH
           : buff->isDamage ? core::NurseBuffType::DAMAGE
                            : core::NurseBuffType::ATTACK_SPEED;
  }
  // Only the slot and the type are sent; NurseActionOnClient rebuilds the buff from the deck.
  manager.context().Network().SetNurseBuff(manager.userIndex(), T.TowerIndex(), type);
  return true;
}

bool KindRules::CopyPasteAction(UnitManager& manager, Unit& D, Unit& T) {
  if (!manager.context().role.serverActive) return false;
  // A top-level Chameleon dropped on a Chameleon would change nothing.
  if (D.MergeLevel() > 5 && T.Index() == K(UnitName::CHAMELEON)) return false;
  // Taken before ChangeUnit, as are the awakening values, because D.model stops being the
  // Chameleon's there.
  auto buff = BuffOf<ChameleonBuff>(D);
  const bool first = manager.isFirstAwakenActive(D.model);
  const float speed = first ? D.model.awakeningOne.buff_value : 0;
  const float duration = first ? D.model.awakeningOne.duration : 0;
  if (auto* curse = manager.curseAlgorithm()) curse->RemoveCursedTile(D);
  // The dragged unit is the one that changes: a level 4 Chameleon dropped on a Boxer becomes a
  // level 4 Boxer in its own slot, and T is left as it was.
  manager.ChangeUnit(D, T.Index(), D.MergeLevel());
  Unit* d = &D;
  UnitManager* m = &manager;
  Later(manager, kBuffDelay, [d, m, buff, first, speed, duration] {
    if (d->IsEmptyUnit()) return;
    if (first) {
      if (BuffsAndEffectsManager* buffs = ManagerOf(*d)) {
        buffs->AddSpeed(speed);
        platform::tween::Tween& timer = d->EditTimers().chameleonSpeedBuffTween;
        timer.Kill();
        // Speed is captured by value since the Chameleon's model is gone by now. The buffs manager
        // is looked up again at the end instead of being held for the whole duration.
        timer = platform::tween::TweenRunner::Current().DelayedCall(duration, [d, speed] {
          if (BuffsAndEffectsManager* b = ManagerOf(*d)) b->AddSpeed(-speed);
        });
      }
    }
    if (buff) AddBuff(*d, buff);
    m->ProcessOnSummonGridBuffs(*d);
  });
  return true;
}

// The dragged Transformer stays on the board and goes on cooldown, while T is replaced in its slot
// by a random unit of the same merge level.
bool KindRules::TransformerAction(UnitManager& manager, Unit& D, Unit& T) {
  if (!manager.context().role.serverActive || T.IsEmptyUnit()) return false;
  TransformerEffect(manager, D);
  const bool awakened = manager.isSecondAwakenActive(D.model);
  // The Mana Mama and Maniac leave as if removed; the rest of the target's
  // kind state goes with its kind.
  if (T.Index() == K(UnitName::MANA_MAMA)) ProcessManaBaloon(manager, T, D, false, 0);
  if (T.Index() == K(UnitName::MANIAC)) ProcessManiac(manager, T, true, 0);
  T.SetHacked(false, 0, false, false, 0);
  T.isPeacemakerShieldActive = false;
  if (auto* curse = manager.curseAlgorithm()) curse->RemoveCursedTile(T);
  // With no level left to give a new unit, the target just leaves. The board has still changed, so
  // the result is true, but no awaken record is sent.
  if (T.MergeLevel() < 1) {
    manager.DestroyUnit(T);
    return true;
  }
  manager.GenerateRandomUnit(T, T.MergeLevel(), false, true, UnitAction::TRANSFORMER_MERGE, 0, false, nullptr);
  manager.context().Network().SetTransformerAwaken(manager.userIndex(), T.TowerIndex(), awakened);
  // Applied after GenerateRandomUnit so that the bonus lands on the new unit. It adds to the
  // damage buff already there: 10 with a buff_value of 20 gives 30.
  if (awakened) {
    if (BuffsAndEffectsManager* buffs = ManagerOf(T)) buffs->SetDamageBuff(buffs->DamageBuff() + D.model.awakeningTwo.buff_value);
    T.isTransformerBuff = true;
  }
  return true;
}

// A running countdown makes this a no-op, so repeated calls neither restart the cooldown nor draw
// again. Without the first awakening there is no draw, and the flag is sent with the value it has.
void KindRules::TransformerEffect(UnitManager& manager, Unit& transformer) {
  auto* attack = dynamic_cast<TransformerAttack*>(transformer.model.attack.get());
  if (!attack || transformer.timers().transformerTween.IsActive()) return;
  const bool server = manager.context().role.serverActive;
  if (server && manager.isFirstAwakenActive(transformer.model))
    transformer.isTransformableAnyRank = manager.context().random->AwakeningChanceRandomNext(
        manager.userIndex(), transformer.model.awakeningOne.chance);
  StartTransformerCooldown(transformer, *attack);
  if (server)
    manager.context().Network().SetTransformerUnit(manager.userIndex(), transformer.TowerIndex(),
                                                   transformer.isTransformableAnyRank);
}

void KindRules::TransformerEventClient(UnitManager& manager, Unit& transformer, bool anyRank) {
  auto* attack = dynamic_cast<TransformerAttack*>(transformer.model.attack.get());
  if (!attack) return;
  // The server's event overrides the local countdown, so a running one is killed and started
  // afresh, where TransformerEffect would leave it alone.
  transformer.EditTimers().transformerTween.Kill();
  transformer.isTransformableAnyRank = anyRank;
  StartTransformerCooldown(transformer, *attack);
}

void KindRules::StartTransformerCooldown(Unit& transformer, TransformerAttack& attack) {
  // Values the attack for the unit's current levels, so it has to precede the read of
  // CurrentCooldown below.
  attack.SetDamage(transformer.RankLevel(), transformer.MergeLevel(), transformer.PowerUpLevel(), &transformer);
  transformer.isTransformerCooldown = true;
  Unit* u = &transformer;
  transformer.EditTimers().transformerTween = platform::tween::TweenRunner::Current().DelayedCall(
      attack.CurrentCooldown(), [u] { u->isTransformerCooldown = false; });
  // The countdown waits while the unit is paused, as the kind timer does.
  transformer.SetKindTimer(transformer.EditTimers().transformerTween);
  if (transformer.IsAnimatorPaused) transformer.PauseTimer();
}

// Enrages just the unit passed in. A call during a rage restarts it at full length; the remaining
// time is not added.
void KindRules::PaladinEnrage(UnitManager& manager, Unit& paladin, bool extended) {
  auto* attack = dynamic_cast<PaladinAttack*>(paladin.model.attack.get());
  if (!attack || !manager.context().role.serverActive) return;
  attack->SetDamage(paladin.RankLevel(), paladin.MergeLevel(), paladin.PowerUpLevel(), &paladin);
  float d = attack->Duration();
  // The awakening's duration is a percentage of the base: 4 s with a value of 50 becomes 6 s.
  if (extended) d += d * paladin.model.awakeningTwo.duration / 100.0f;
  // The old timer must go first, or its callback would end the new rage early.
  paladin.KindTimer().Kill();
  attack->SetEnrageActive(true);
  paladin.kindState.isEnraged = true;
  Unit* u = &paladin;
  paladin.SetKindTimer(platform::tween::TweenRunner::Current().DelayedCall(d, [u] {
    // The attack is fetched again when the timer ends, so a unit whose attack is no longer a
    // PaladinAttack is skipped here.
    if (auto* a = AttackOf<PaladinAttack>(*u)) a->SetEnrageActive(false);
    u->kindState.isEnraged = false;
  }));
  if (paladin.IsAnimatorPaused) paladin.PauseTimer();
  manager.context().Network().SendPaladinEnraged(paladin.UserIndex(), paladin.TowerIndex(), 0.0f, d);
}

void KindRules::PaladinEnrageClient(UnitManager& manager, Unit& paladin, float timer, float duration) {
  if (paladin.Index() != K(UnitName::PALADIN) || !(duration > 0)) return;
  // The timer argument is the fraction already elapsed, not seconds: 0.25 of an 8 s rage starts
  // the countdown at 2 s, leaving 6 s. The server sends 0 when a rage begins.
  const float elapsed = std::clamp(timer, 0.0f, 1.0f) * duration;
  paladin.KindTimer().Kill();
  // Clients set only the unit's state; the attack's own enrage flag is switched in PaladinEnrage
  // on the server.
  paladin.kindState.isEnraged = true;
  Unit* u = &paladin;
  auto countdown = platform::tween::TweenRunner::Current().DelayedCall(duration, [u] { u->kindState.isEnraged = false; });
  countdown.Goto(elapsed, true);
  paladin.SetKindTimer(countdown);
  if (paladin.IsAnimatorPaused) paladin.PauseTimer();
}

}  // namespace battle::abilities
