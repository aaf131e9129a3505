/*
 * Turns a unit's data record into the objects it fights with: attack, hit effect, buff and aura. A
 * table keyed by the unit's index names the kinds; the factories take the pvp or co-op part of the
 * record, regroup its flat fields into ScaleGroups and build the object from them. A Result has
 * three outcomes: an error for bad data, an ok null pointer for a kind that has no such object, or
 * the object. ValidateUnitRecord runs these factories as a trial at load, while AbilityFactory
 * runs them for the builder, logging errors and returning null.
 */
#include "battle/abilities/attacks/ability_factories.h"

#include <array>
#include <cmath>

#include "battle/abilities/attacks/area_attacks.h"
#include "battle/abilities/attacks/base_attack.h"
#include "battle/abilities/attacks/bonus_attacks.h"
#include "battle/abilities/attacks/effect_attacks.h"
#include "battle/abilities/attacks/shot_attacks.h"
#include "battle/abilities/attacks/thrown_attacks.h"
#include "battle/abilities/attacks/timed_attacks.h"
#include "battle/abilities/effects/auras.h"
#include "battle/abilities/effects/buffs.h"
#include "battle/abilities/effects/hit_effects.h"
#include "platform/base/log.h"

namespace battle::abilities {

using core::ActionType;
using core::AuraPositioning;
using core::BuffEffect;
using core::HitEffect;
using core::lobby::UnitActionSerializable;
using core::lobby::UnitSerializable;

namespace {

// A row's position is its key, so rows must stay in index order. The columns are attack, hit
// effect, buff and aura: index 15 gives a Single attack, no hit effect, SpeedAndDamageBuff and a
// Rowcol aura. If the size is raised without a row being added, the build still passes and the
// last entry is a default-made one. HitEffect::None does not mean that the attack carries no
// effect: row 4 has None, yet ActionType::Ice makes its own SlowEffect in UnitAction.
constexpr std::array<UnitKindAbilities, 64> kKinds = {{
    {ActionType::Splash, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 0 FIRE_DRAGON
    {ActionType::Archer, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 1 ARCHER
    {ActionType::Poison, HitEffect::Poison, BuffEffect::None, AuraPositioning::None},  // 2 COBRA
    {ActionType::Chain, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 3 BOLT
    {ActionType::Ice, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 4 ICE
    {ActionType::Connection, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 5 GNOMIES
    {ActionType::GenerateMana, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 6 MANA_POOL
    {ActionType::Trap, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 7 PORCUPINE
    {ActionType::VoodooWitch, HitEffect::HackEffect, BuffEffect::None, AuraPositioning::None},  // 8 VOODOOWITCH
    {ActionType::Rage, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 9 RAGE
    {ActionType::None, HitEffect::InstaKill, BuffEffect::None, AuraPositioning::Adjacent},  // 10 POM_POM_DEMON
    {ActionType::Single, HitEffect::Assassin, BuffEffect::None, AuraPositioning::None},  // 11 HEARTBREAKER
    {ActionType::RampUp, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 12 CYCLOPS
    {ActionType::Orbiter, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 13 SCARY_CROW
    {ActionType::None, HitEffect::MergeWithChance, BuffEffect::MentorBuff, AuraPositioning::None},  // 14 MENTOR
    {ActionType::Single, HitEffect::None, BuffEffect::SpeedAndDamageBuff, AuraPositioning::Rowcol},  // 15 CYBORC
    {ActionType::None, HitEffect::None, BuffEffect::ClockBuff, AuraPositioning::None},  // 16 CLOCK
    {ActionType::NinjaAttack, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 17 NINJA
    {ActionType::None, HitEffect::MergeWithChance, BuffEffect::None, AuraPositioning::None},  // 18 GENIE
    {ActionType::Overload, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 19 CHEF
    {ActionType::Single, HitEffect::None, BuffEffect::ProtectionBuff, AuraPositioning::Adjacent},  // 20 PRAYING_MANTIS
    {ActionType::CustomsOfficer, HitEffect::HeroCooldownReduce, BuffEffect::None, AuraPositioning::None},  // 21 CACTIVIST
    {ActionType::Fear, HitEffect::Fear, BuffEffect::None, AuraPositioning::None},  // 22 FEAR
    {ActionType::Sniper, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 23 RANGER
    {ActionType::Kamikaze, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 24 PALADIN
    {ActionType::WillyWonky, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 25 WILLY_WONKY
    {ActionType::ManaLeechAttack, HitEffect::GenerateMana, BuffEffect::None, AuraPositioning::None},  // 26 DRACOOLA
    {ActionType::Single, HitEffect::GenerateMana, BuffEffect::None, AuraPositioning::None},  // 27 MANA_MAMA
    {ActionType::Plague, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 28 PLAGUEDENTIST
    {ActionType::Barbarian, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 29 BARBARIAN
    {ActionType::Single, HitEffect::GrowthEffect, BuffEffect::None, AuraPositioning::None},  // 30 PROPHET
    {ActionType::None, HitEffect::None, BuffEffect::CheerleaderBuff, AuraPositioning::None},  // 31 NURSE
    {ActionType::InstaKillAttack, HitEffect::InstaKill, BuffEffect::None, AuraPositioning::None},  // 32 GRIM_RAPPER
    {ActionType::Maniac, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 33 MANIAC
    {ActionType::Puppeteer, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 34 PUPPETEER
    {ActionType::FastOrFurious, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 35 SPEED_RACER
    {ActionType::Single, HitEffect::None, BuffEffect::ChameleonBuff, AuraPositioning::None},  // 36 CHAMELEON
    {ActionType::Single, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 37 JOKER
    {ActionType::Single, HitEffect::MergeWithChance, BuffEffect::None, AuraPositioning::None},  // 38 TRIPLE_SEVEN
    {ActionType::Single, HitEffect::MergeWithChance, BuffEffect::None, AuraPositioning::None},  // 39 ROCKETEER
    {ActionType::Shotgun, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 40 BOXER
    {ActionType::WereWolf, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 41 WEREWOLF
    {ActionType::Dwarves, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 42 SEVEN_DWARVES
    {ActionType::Single, HitEffect::None, BuffEffect::SpeedAndDamageBuff, AuraPositioning::BoardWide},  // 43 CHARIOT
    {ActionType::Ice, HitEffect::MergeWithChance, BuffEffect::None, AuraPositioning::None},  // 44 BLIZZARD
    {ActionType::RollingStone, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 45 POSEIDON
    {ActionType::BlackHole, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 46 GRAVE_DIGGER
    {ActionType::None, HitEffect::Magnet, BuffEffect::None, AuraPositioning::None},  // 47 BLACK_WIDOW
    {ActionType::Single, HitEffect::Toxin, BuffEffect::None, AuraPositioning::None},  // 48 TOXIN
    {ActionType::OddOne, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 49 SEER
    {ActionType::Execution, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 50 COWBOY
    {ActionType::Single, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 51 HYPNOTIZER
    {ActionType::BabaYagaAttack, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 52 BABAYAGA
    {ActionType::Single, HitEffect::SwitcheroEffect, BuffEffect::None, AuraPositioning::None},  // 53 SWITCHERO
    {ActionType::Stun, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 54 PIRATE
    {ActionType::Transformer, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 55 TRANSFORMER
    {ActionType::IncreaseDamageTaken, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 56 BONE_BREAKER
    {ActionType::Hermit, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 57 PEACEMAKER
    {ActionType::Blackjack, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 58 BLACKJACK
    {ActionType::BountyHunter, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 59 BOUNTY_HUNTER
    {ActionType::None, HitEffect::None, BuffEffect::SpeedBuff, AuraPositioning::Adjacent},  // 60 TOTEM
    {ActionType::Robot, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 61 ROBOT
    {ActionType::RankedOfficer, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 62 RANKED_OFFICER
    {ActionType::DukeNuke, HitEffect::None, BuffEffect::None, AuraPositioning::None},  // 63 NUKE_DUKE
}};

// The four value families of a record, each with its six step fields.
ScaleGroup Single(const UnitActionSerializable& r) {
  // Filled by position: the value, then the upgrade, power-up and merge steps, each an increase
  // followed by its type. Two increases swapped by mistake would still compile. The record's
  // single_value_type has no place in a ScaleGroup, so code that needs it reads it from the
  // record.
  return {r.single_value,          r.upgrade_single_value, r.upgrade_single_value_type,
          r.powerup_single_value,  r.powerup_single_value_type, r.merge_single_value,
          r.merge_single_value_type};
}
ScaleGroup Duration(const UnitActionSerializable& r) {
  return {r.duration,               r.upgrade_duration_value, r.upgrade_duration_value_type,
          r.powerup_duration_value, r.powerup_duration_value_type, r.merge_duration_value,
          r.merge_duration_value_type};
}
// In a base action this family is the time between attacks. In an effect record its meaning
// depends on the kind: the shuffle interval for BabaYagaAttack, the mana interval in ManaData.
ScaleGroup Interval(const UnitActionSerializable& r) {
  return {r.interval,               r.upgrade_interval_value, r.upgrade_interval_value_type,
          r.powerup_interval_value, r.powerup_interval_value_type, r.merge_interval_value,
          r.merge_interval_value_type};
}
ScaleGroup Probability(const UnitActionSerializable& r) {
  return {r.probability,               r.upgrade_probability_value,
          r.upgrade_probability_value_type, r.powerup_probability_value,
          r.powerup_probability_value_type, r.merge_probability_value,
          r.merge_probability_value_type};
}

// Splits the base action in two: the single family becomes the damage and the interval family the
// attack speed, so single_value 20 with interval 1.5 gives singleDamage 20 and attackInterval 1.5.
// The base's duration, probability and multiple_values are not carried over; kinds that need them,
// such as RollingStone and Hermit, read the record again in FamilyAction.
BaseAttackData MakeBaseAttackData(const UnitActionSerializable& base) {
  BaseAttackData d;
  const ScaleGroup s = Single(base), i = Interval(base);
  d.attackInterval = i.value;
  d.singleDamage = s.value;
  d.singleDamageUpgradeIncrease = s.upgradeIncrease;
  d.singleDamageUpgradeType = s.upgradeType;
  d.singleDamagePowerUpIncrease = s.powerUpIncrease;
  d.singleDamagePowerUpType = s.powerUpType;
  d.singleDamageMergeValue = s.mergeIncrease;
  d.singleDamageMergeType = s.mergeType;
  d.attackIntervalUpgradeValue = i.upgradeIncrease;
  d.attackIntervalUpgradeType = i.upgradeType;
  d.attackIntervalPowerUpValue = i.powerUpIncrease;
  d.attackIntervalPowerUpType = i.powerUpType;
  d.attackIntervalMergeValue = i.mergeIncrease;
  d.attackIntervalMergeType = i.mergeType;
  return d;
}

// Puts single_value_type right after the value, taken from the record because the ScaleGroup lacks
// it. Nothing is checked here: the callers run Validate() before they build a DamageBuff from the
// result.
DamageBuffData MakeDamageBuffData(const UnitActionSerializable& r) {
  const ScaleGroup s = Single(r);
  return {s.value, r.single_value_type, s.upgradeIncrease, s.upgradeType, s.powerUpIncrease,
          s.powerUpType, s.mergeIncrease, s.mergeType};
}
// Reads the same fields as MakeDamageBuffData, so one effect record can feed both buffs:
// CheerleaderBuff takes its damage and its speed from effect1 alone.
SpeedBuffData MakeSpeedBuffData(const UnitActionSerializable& r) {
  const ScaleGroup s = Single(r);
  return {s.value, r.single_value_type, s.upgradeIncrease, s.upgradeType, s.powerUpIncrease,
          s.powerUpType, s.mergeIncrease, s.mergeType};
}

// Both arguments are complete before the body runs, so `made` has already been built from the data
// when the check is looked at; on failure it is simply dropped. Use it only for types whose
// constructor accepts unchecked data. MakeEffect below builds after the check instead.
template <class T>
platform::Result<std::shared_ptr<T>> Checked(platform::Result<void> check, std::shared_ptr<T> made) {
  if (!check.ok()) return check.error();
  return made;
}

// Builds the effect only once the check has passed, so data that failed never reaches the
// constructor of E. The context is set before the pointer leaves, and the pointer is widened to
// units::Effect here so that the cases of UnitEffect can all return one type.
template <class E, class D>
platform::Result<std::shared_ptr<units::Effect>> MakeEffect(const D& data, platform::Result<void> check,
                                                           const AbilityContext* context) {
  if (!check.ok()) return check.error();
  auto e = std::make_shared<E>(data);
  e->SetContext(context);
  return std::shared_ptr<units::Effect>(e);
}

// The first of a record's multiple values, which some kinds need.
platform::Result<float> FirstMultipleValue(const UnitActionSerializable& r, std::string_view field) {
  // Reading element 0 of an empty vector is undefined, so an empty list becomes an error naming
  // the value the caller wanted, as in "damageBuffAtMaxStar: multiple_values is empty". Any
  // further values are ignored.
  if (r.multiple_values.empty())
    return platform::Fail("ability.missing_value", std::string(field) + ": multiple_values is empty");
  return r.multiple_values[0];
}

// Checks the groups in the order given and stops at the first failure, so that order decides which
// error is reported. The list holds plain pointers: the groups must be objects that outlive the
// call, which the caller's locals do.
platform::Result<void> AllStrict(std::initializer_list<std::pair<const ScaleGroup*, const char*>> groups) {
  for (const auto& [g, name] : groups)
    if (auto r = CheckStrict(*g, name); !r.ok()) return r;
  return platform::Ok();
}

// Shared by the mana attack and the mana effect, so both round alike. The value and its upgrade
// and power-up increases are cut towards zero before use: 2.9 becomes 2 and -2.9 becomes -2. The
// step types and the interval pass through unchanged.
GenerateManaData ManaData(const UnitActionSerializable& e1) {
  ScaleGroup mana = Single(e1);
  mana.value = std::trunc(mana.value);
  mana.upgradeIncrease = std::trunc(mana.upgradeIncrease);
  mana.powerUpIncrease = std::trunc(mana.powerUpIncrease);
  return GenerateManaData{mana, Interval(e1)};
}

// The kinds of the area, bonus, shot and timed families; null for a type
// that is none of them.
platform::Result<std::shared_ptr<units::BaseAttack>> FamilyAction(
    const BaseAttackData& data, ActionType type, const UnitActionSerializable& base,
    const UnitActionSerializable& e1, const UnitActionSerializable& e2, bool isCoop, const AbilityContext* ctx) {
  using Out = std::shared_ptr<units::BaseAttack>;
  // Widens a pointer to any concrete attack to the base pointer inside an ok Result. Without it
  // each case would have to spell out the conversion, since the case types differ.
  auto made = [&](auto attack) -> platform::Result<Out> { return Out(std::move(attack)); };
  switch (type) {
    case ActionType::Splash:
      return made(std::make_shared<SplashAttack>(data, SplashAttackData{Single(e1)}, ctx));
    case ActionType::Chain: {
      // The number of multiple_values is stored beside the list itself: three entries give a count
      // of 3 and the same three values. An empty list gives a count of 0, and Validate() runs on
      // the data before the attack is made.
      ChainAttackData d{Single(e1), static_cast<float>(e1.multiple_values.size()), e1.multiple_values};
      if (auto r = d.Validate(); !r.ok()) return r.error();
      return made(std::make_shared<ChainAttack>(data, d, ctx));
    }
    case ActionType::Kamikaze: {
      // effect2 supplies the splash percentage, effect1 the buff and its duration. The three
      // groups are checked together in that order, so when both the percentage and the duration
      // are bad the error names the percentage.
      SplashAttackData splash{Single(e2)};
      PaladinAttackData d{Single(e1), Duration(e1)};
      if (auto r = AllStrict({{&splash.percentage, "percentage"}, {&d.buffValue, "buffValue"},
                              {&d.duration, "duration"}});
          !r.ok())
        return r.error();
      return made(std::make_shared<PaladinAttack>(data, splash, d, ctx));
    }
    case ActionType::Dwarves: {
      // effect2 supplies the whole scaled speed buff, effect1 only a bare single_value and, on the
      // next line, the power-up type that replaces effect2's. The replacement comes before
      // CheckStrict so that the group checked is the group the attack receives.
      DwarfAttackData d{Single(e2), e1.single_value};
      d.speedBuffValue.powerUpType = e1.powerup_single_value_type;
      if (auto r = CheckStrict(d.speedBuffValue, "speedBuffValue"); !r.ok()) return r.error();
      return made(std::make_shared<DwarfAttack>(data, d, ctx));
    }
    case ActionType::Blackjack: {
      // Must succeed before value() is read below. The second field is this list entry and not a
      // scaled value: with single_value 5 and multiple_values starting at 12, the data begins 5,
      // 12. The last two fields are the power-up increase and then the upgrade increase, the
      // reverse of a ScaleGroup's order, and no step types go in.
      auto max = FirstMultipleValue(e1, "damageBuffAtMaxStar");
      if (!max.ok()) return max.error();
      BlackjackAttackData d{e1.single_value, max.value(), e1.powerup_single_value, e1.upgrade_single_value};
      return made(std::make_shared<BlackjackAttack>(data, d, ctx));
    }
    case ActionType::RankedOfficer: {
      // This kind joins two abilities: an instant kill whose chance is effect2's single family,
      // and a stun built from effect1. Both the list value and the kill chance are checked before
      // anything is made.
      auto decrease = FirstMultipleValue(e1, "stunStackDurationDecrease");
      if (!decrease.ok()) return decrease.error();
      OneValueData kill{Single(e2)};
      if (auto r = kill.Validate("killChance"); !r.ok()) return r.error();
      // A local effect handed to the attack as it stands, so its context has to be set first.
      InstaKillEffect effect(kill);
      effect.SetContext(ctx);
      // Reuses effect2's upgrade, power-up and merge steps but swaps the base value for effect1's
      // first multiple value. If effect2's single_value is 3 and that entry is 0.5, the kill
      // chance starts from 3 and the stack group from 0.5, with the same steps.
      ScaleGroup stack = Single(e2);
      stack.value = decrease.value();
      return made(std::make_shared<RankedOfficerAttack>(
          data, effect, StunAttackData{Single(e1), Duration(e1), stack}, ctx));
    }
    case ActionType::BountyHunter:
      return made(std::make_shared<BountyHunterAttack>(data, OneScaleData{Single(e1)}, ctx));
    case ActionType::NinjaAttack:
      return made(std::make_shared<NinjaAttack>(data, OneScaleData{Single(e1)}, ctx));
    case ActionType::Rage:
      return made(std::make_shared<RageAttack>(data, OneScaleData{Single(e1)}, ctx));
    case ActionType::OddOne:
      return made(std::make_shared<SeerAttack>(data, OneScaleData{Single(e1)}, ctx));
    case ActionType::VoodooWitch:
      return made(std::make_shared<VoodooWitchAttack>(data, OneScaleData{Single(e1)}, ctx));
    case ActionType::WillyWonky: {
      WillyWonkyAttackData d{Probability(e1), Single(e1), Single(e2)};
      // Overrides the power-up type that Single() had filled in, as the Dwarves case does, with
      // effect1's. It has to stand between filling the data and Validate(), or the check would
      // cover a value the attack does not use.
      d.speedBuffValue.powerUpType = e1.powerup_single_value_type;
      if (auto r = d.Validate(); !r.ok()) return r.error();
      return made(std::make_shared<WillyWonkyAttack>(data, d, ctx));
    }
    case ActionType::Connection: {
      // This attack carries a damage buff of its own, made in place from effect1, rather than one
      // from UnitBuff. The data is validated before the DamageBuff is constructed from it.
      const DamageBuffData b = MakeDamageBuffData(e1);
      if (auto r = b.Validate(); !r.ok()) return r.error();
      return made(std::make_shared<ConnectionBuffAttack>(data, DamageBuff(b), ctx));
    }
    case ActionType::Overload:
      return made(std::make_shared<ChefAttack>(data, ChefAttackData{Single(e1), Duration(e1), Interval(e1)}, ctx));
    case ActionType::FastOrFurious:
      // The groups go in as effect2 and then effect1, the reverse of most cases here. Both have
      // the same type, so swapping them would compile and exchange their meaning.
      return made(std::make_shared<FastOrFuriousAttack>(data, FastOrFuriousAttackData{Single(e2), Single(e1)}, ctx));
    case ActionType::Maniac: {
      // Each effect gives one bare value, but only effect1's upgrade and power-up steps are passed
      // on. The merge step is left out, so changing the merge fields of either record does not
      // alter this attack.
      const ScaleGroup g = Single(e1);
      HoarderAttackData d{e1.single_value, e2.single_value, g.upgradeIncrease, g.upgradeType,
                          g.powerUpIncrease, g.powerUpType};
      return made(std::make_shared<HoarderAttack>(data, d, ctx));
    }
    case ActionType::Sniper: {
      // The merge step is replaced by effect1's own value and value type, so the record's
      // merge_single_value is not used. With single_value 5 and merge_single_value 2, the group
      // has value 5 and mergeIncrease 5.
      ScaleGroup x = Single(e1);
      x.mergeIncrease = e1.single_value;
      x.mergeType = e1.single_value_type;
      return made(std::make_shared<SniperAttack>(data, DistanceAttackData{x}, ctx));
    }
    case ActionType::Shotgun:
      // Takes only the base data; neither effect record is read for this kind.
      return made(std::make_shared<BoxerAttack>(data, ctx));
    case ActionType::Robot: {
      FirstShotAttackData d{Single(e1)};
      if (auto r = d.Validate(); !r.ok()) return r.error();
      return made(std::make_shared<RobotAttack>(data, d, ctx));
    }
    case ActionType::RampUp: {
      // effect2's bare single_value comes first, followed by effect1's value with its type and all
      // three of its steps. effect2's own steps are not read.
      const ScaleGroup g = Single(e1);
      RampUpAttackData d{e2.single_value, e1.single_value, e1.single_value_type, g.upgradeIncrease,
                         g.upgradeType, g.powerUpIncrease, g.powerUpType, g.mergeIncrease, g.mergeType};
      return made(std::make_shared<RampUpAttack>(data, d, ctx));
    }
    case ActionType::Hermit: {
      // Two list values are read below, so the size is tested first; a list with one value fails
      // just as an empty one does. Here the list and the probability come from the base action,
      // not from an effect, and the probability goes in without its steps.
      if (base.multiple_values.size() < 2)
        return platform::Fail("ability.missing_value", "buffRangeValues: needs two multiple_values");
      HermitAttackData d{base.probability,
                         {TruncToInt(base.multiple_values[0]), TruncToInt(base.multiple_values[1])},
                         Single(e1)};
      if (auto r = d.Validate(); !r.ok()) return r.error();
      return made(std::make_shared<HermitAttack>(data, d, ctx));
    }
    case ActionType::GenerateMana:
      return made(std::make_shared<GenerateManaAttack>(data, ManaData(e1), ctx));
    case ActionType::Trap: {
      // The base record's single family is used twice: `data` already holds it as the attack's
      // damage, and the trap data takes it again as a whole group with its steps. The chance comes
      // from effect2's probability family.
      TrapData d{Single(base), Single(e2), Probability(e2)};
      if (auto r = d.Validate(); !r.ok()) return r.error();
      return made(std::make_shared<PorcupineTrapAttack>(data, d, ctx));
    }
    case ActionType::RollingStone: {
      // Both groups come from the base action and neither effect is read. This is the one case in
      // this function that uses isCoop.
      RollingStoneData d{Single(base), Duration(base)};
      if (auto r = d.Validate(); !r.ok()) return r.error();
      return made(std::make_shared<PoseidonAttack>(data, d, isCoop, ctx));
    }
    case ActionType::Plague: {
      // The duration is the base action's and the interval effect1's. The base's own interval is
      // already the attack speed in `data`, so the two must not be confused.
      PlagueAttackData d{Duration(base), Interval(e1)};
      if (auto r = d.Validate(); !r.ok()) return r.error();
      return made(std::make_shared<PlagueAttack>(data, d, ctx));
    }
    case ActionType::Orbiter: {
      // The group is the base's interval family, except that its upgrade type is the one belonging
      // to the single family. The first group of OrbitData is passed as all zeros, so only `rev`
      // carries values from the record.
      ScaleGroup rev = Interval(base);
      rev.upgradeType = base.upgrade_single_value_type;
      return made(std::make_shared<OrbitAttack>(data, OrbitData{ScaleGroup{0, 0, 0, 0, 0, 0, 0}, 1, rev}, ctx));
    }
    case ActionType::DukeNuke: {
      // The radius is passed as the record has it, a single number without upgrade, power-up or
      // merge steps.
      WaveBombAttackData d{Single(e1), e1.radius};
      if (auto r = d.Validate(); !r.ok()) return r.error();
      return made(std::make_shared<DukeNukeAttack>(data, d, ctx));
    }
    case ActionType::BlackHole: {
      BlackHoleData d{Duration(base)};
      if (auto r = d.Validate(); !r.ok()) return r.error();
      return made(std::make_shared<BlackHoleAttack>(data, d, ctx));
    }
    case ActionType::CustomsOfficer: {
      CactivistData d{Duration(base)};
      if (auto r = d.Validate(); !r.ok()) return r.error();
      return made(std::make_shared<CactivistAttack>(data, d, ctx));
    }
    case ActionType::Puppeteer: {
      // As with FastOrFurious, effect2's group goes before effect1's; both have the same type, so
      // a swap would not be caught by the compiler.
      PupeteerAttackData d{Single(e2), Single(e1)};
      if (auto r = d.Validate(); !r.ok()) return r.error();
      return made(std::make_shared<PupeteerAttack>(data, d, ctx));
    }
    case ActionType::Transformer:
      return made(std::make_shared<TransformerAttack>(data, TransformerAttackData{Interval(e1)}, ctx));
    case ActionType::WereWolf: {
      WereWolfAttackData d{Duration(e1), Interval(e1), Single(e1)};
      if (auto r = d.Validate(); !r.ok()) return r.error();
      return made(std::make_shared<WereWolfAttack>(data, d, ctx));
    }
    default:
      // An ok result holding null, which is not an error: it tells UnitAction that the type
      // belongs to none of these families, and UnitAction then falls back to the plain attack.
      return Out{};
  }
}

// Returns a reference into `u` and copies nothing, so it is valid only as long as the record is.
const core::lobby::UnitCoopSerializable& Coop(const UnitSerializable& u) { return u.coop; }

}  // namespace

UnitKindAbilities GetUnitKindAbilities(int index) {
  // The sign is tested before the cast because -1 turned into a size_t would be a huge index.
  // Anything outside 0 to 63 gets a default-made entry instead of a read past the table.
  if (index < 0 || index >= static_cast<int>(kKinds.size())) return {};
  return kKinds[static_cast<size_t>(index)];
}

// ---- attacks ----

platform::Result<std::shared_ptr<units::BaseAttack>> UnitActionFactory::CreateUnitAction(
    const UnitSerializable& u, const AbilityContext* context) {
  return UnitAction(u.base_action, GetActionType(u.index), u.effect1, u.effect2, false, context);
}

platform::Result<std::shared_ptr<units::BaseAttack>> UnitActionFactory::CreateUnitActionCoop(
    const UnitSerializable& u, const AbilityContext* context) {
  // The kind still comes from the shared index; only the numbers differ. A unit therefore has the
  // same attack type in both variants, built from the co-op base action and effects.
  const auto& c = Coop(u);
  return UnitAction(c.base_action, GetActionType(u.index), c.effect1, c.effect2, true, context);
}

// Builds the attack in three stages: types without an attack leave at once, the base data is made
// and checked, then the type picks its class. Types handled here take their data directly or
// through UnitEffect; the rest go to FamilyAction. `effect1` and `effect2` are only read during
// the call.
platform::Result<std::shared_ptr<units::BaseAttack>> UnitActionFactory::UnitAction(
    const UnitActionSerializable& base, ActionType actionType, const UnitActionSerializable& effect1,
    const UnitActionSerializable& effect2, bool isCoop, const AbilityContext* context) {
  using Out = std::shared_ptr<units::BaseAttack>;
  // Leaves before the base data is looked at, so a unit that does not attack may have base fields
  // that would fail validation without being rejected for them.
  if (actionType == ActionType::None || actionType == ActionType::Proportional ||
      actionType == ActionType::Totem)
    return Out{};
  const BaseAttackData data = MakeBaseAttackData(base);
  // Stands ahead of the switch so that every attack made below starts from base data that passed
  // this check, including those whose own data needs no further one.
  if (auto r = data.Validate(); !r.ok()) return r.error();
  switch (actionType) {
    case ActionType::Archer:
      return Out(std::make_shared<ArcherAttack>(data, ArcherAttackData{Single(effect1)}, context));
    case ActionType::Barbarian:
      return Out(std::make_shared<BarbarianAttack>(data, BarbarianAttackData{Single(effect1)}, context));
    case ActionType::BabaYagaAttack: {
      // The co-op speed buff is filled only for co-op; otherwise those two groups keep their
      // defaults and effect1's single and duration families are not read. Validate() runs after
      // both branches so that it sees the final data.
      BabaYagaAttackData d;
      d.shuffleInterval = Interval(effect1);
      d.shuffleChance = Probability(effect1);
      if (isCoop) {
        d.coOpSpeedBuffValue = Single(effect1);
        d.coOpSpeedBuffDuration = Duration(effect1);
      }
      if (auto r = d.Validate(); !r.ok()) return r.error();
      return Out(std::make_shared<BabaYagaAttack>(data, d, isCoop, context));
    }
    case ActionType::Stun: {
      StunAttackData d{Single(effect1), Duration(effect1), Single(effect2)};
      return Out(std::make_shared<StunAttack>(data, d, context));
    }
    case ActionType::Ice:
    case ActionType::Fear:
    case ActionType::InstaKillAttack:
    case ActionType::Poison:
    case ActionType::ManaLeechAttack: {
      // These five attacks are each built around a hit effect. The effect kind is derived from the
      // action type and not from the kind table's hit effect column, which for some of them says
      // None. ActionType::Ice, for instance, asks for HitEffect::Slow.
      const HitEffect kind = actionType == ActionType::Ice      ? HitEffect::Slow
                             : actionType == ActionType::Fear   ? HitEffect::Fear
                             : actionType == ActionType::Poison ? HitEffect::Poison
                             : actionType == ActionType::ManaLeechAttack ? HitEffect::GenerateMana
                                                                         : HitEffect::InstaKill;
      // Goes through the same code as a unit's own hit effect, so the data is read and checked
      // alike in both places. A kind listed with both Poison columns gets two separate objects,
      // one in its attack and one from CreateUnitEffect.
      auto made = UnitEffectFactory::UnitEffect(kind, effect1, effect2, context);
      if (!made.ok()) return made.error();
      // A bare pointer for the casts below; `made` owns the effect and lives until the return, so
      // the pointer stays valid while the attack is constructed from it.
      units::Effect* e = made.value().get();
      if (auto* slow = dynamic_cast<SlowEffect*>(e)) return Out(std::make_shared<SlowAttack>(data, *slow, context));
      if (auto* fear = dynamic_cast<FearEffect*>(e)) return Out(std::make_shared<FearAttack>(data, *fear, context));
      if (auto* poison = dynamic_cast<PoisonEffect*>(e))
        return Out(std::make_shared<PoisonAttack>(data, *poison, context));
      if (auto* mana = dynamic_cast<GenerateManaEffect*>(e))
        return Out(std::make_shared<ManaLeechAttack>(data, *mana, context));
      if (auto* kill = dynamic_cast<InstaKillEffect*>(e))
        return Out(std::make_shared<InstaKillAttack>(data, *kill, context));
      // Reached when no cast matched. A null effect ends here too, as dynamic_cast of a null
      // pointer gives null, and the unit then shoots with the plain attack.
      return Out(std::make_shared<BaseAttack>(data, context));
    }
    case ActionType::Execution: {
      ExecutionAttackData d{Single(effect1)};
      if (auto r = d.Validate(); !r.ok()) return r.error();
      return Out(std::make_shared<ExecutionAttack>(data, d, context));
    }
    case ActionType::IncreaseDamageTaken: {
      IncreasedDamageTakenData d{Single(effect1)};
      if (auto r = d.Validate("increasedDamageTakenValue"); !r.ok()) return r.error();
      // Made as a local and given its context before being handed over, because the attack is
      // constructed from the effect in its current state.
      auto e = IncreasedDamageTakenEffect(d);
      e.SetContext(context);
      return Out(std::make_shared<BoneBreakerAttack>(data, e, context));
    }
    case ActionType::Single:
      return Out(std::make_shared<BaseAttack>(data, context));
    default: {
      auto family = FamilyAction(data, actionType, base, effect1, effect2, isCoop, context);
      // Sorts the three outcomes: an error goes up unchanged, a made attack is returned, and an ok
      // null goes on to the fallback. ok() has to be tested first, since value() is meant for a
      // successful result only.
      if (!family.ok() || family.value()) return family;
      // The thrown-object kinds shoot as the plain single-target attack
      // until theirs are built.
      return Out(std::make_shared<BaseAttack>(data, context));
    }
  }
}

// ---- effects ----

platform::Result<std::shared_ptr<units::Effect>> UnitEffectFactory::CreateUnitEffect(
    const UnitSerializable& u, const AbilityContext* context) {
  return UnitEffect(GetEffectType(u.index), u.effect1, u.effect2, context);
}

platform::Result<std::shared_ptr<units::Effect>> UnitEffectFactory::CreateUnitEffectCoop(
    const UnitSerializable& u, const AbilityContext* context) {
  return UnitEffect(GetEffectType(u.index), Coop(u).effect1, Coop(u).effect2, context);
}

// Each case gathers the families its effect needs from the two records, then MakeEffect looks at
// the check and builds. The same family can mean different things: effect1's single value is a
// kill chance for InstaKill, a damage for Toxin and a cooldown reduction for HeroCooldownReduce.
platform::Result<std::shared_ptr<units::Effect>> UnitEffectFactory::UnitEffect(
    HitEffect type, const UnitActionSerializable& e1, const UnitActionSerializable& e2,
    const AbilityContext* ctx) {
  // For effects with a single scaled value: returns the data together with its check, and `name`
  // is the label that Validate() is given. The callers unpack the pair and pass both halves to
  // MakeEffect, which stops on a failed check.
  auto one = [&](const ScaleGroup& g, std::string_view name) {
    OneValueData d{g};
    return std::pair{d, d.Validate(name)};
  };
  switch (type) {
    case HitEffect::Slow: {
      SlowEffectData d{Single(e1), Single(e2), Interval(e1)};
      return MakeEffect<SlowEffect>(d, d.Validate(), ctx);
    }
    case HitEffect::Poison: {
      // Only the plain interval is kept; its upgrade, power-up and merge steps are set to zero. A
      // record with interval 1 and an upgrade step of 0.1 still gives a group of 1 followed by six
      // zeros.
      ScaleGroup interval{e1.interval, 0, 0, 0, 0, 0, 0};
      PoisonEffectData d{Single(e1), interval};
      return MakeEffect<PoisonEffect>(d, d.Validate(), ctx);
    }
    case HitEffect::InstaKill: {
      auto [d, r] = one(Single(e1), "killChance");
      return MakeEffect<InstaKillEffect>(d, r, ctx);
    }
    case HitEffect::Stun:
      // Takes nothing from the records: the effect is built from default data, so there is nothing
      // to check.
      return MakeEffect<StunEffect>(StunEffectData{}, platform::Ok(), ctx);
    case HitEffect::Assassin: {
      auto [d, r] = one(Probability(e1), "backFireChance");
      return MakeEffect<AssassinationEffect>(d, r, ctx);
    }
    case HitEffect::MergeWithChance: {
      auto [d, r] = one(Probability(e1), "successChance");
      return MakeEffect<MergeWithChanceEffect>(d, r, ctx);
    }
    case HitEffect::HeroCooldownReduce: {
      auto [d, r] = one(Single(e1), "reductionAmount");
      return MakeEffect<MergeCooldownReductionEffect>(d, r, ctx);
    }
    case HitEffect::Fear: {
      // Three families of effect1 and the single family of effect2, placed by position. All four
      // are ScaleGroups, so a changed order would compile and give the effect the wrong values.
      FearEffectData d{Duration(e1), Probability(e1), Single(e2), Interval(e1)};
      return MakeEffect<FearEffect>(d, platform::Ok(), ctx);
    }
    case HitEffect::GenerateMana:
      return MakeEffect<GenerateManaEffect>(ManaData(e1), platform::Ok(), ctx);
    case HitEffect::GrowthEffect: {
      GrowthEffectData d{Single(e1), Interval(e1)};
      return MakeEffect<GrowthEffect>(d, d.Validate(), ctx);
    }
    case HitEffect::ProcWithChance:
      return MakeEffect<ProcWithChanceEffect>(OneValueData{Single(e1)}, platform::Ok(), ctx);
    case HitEffect::Magnet: {
      MagnetData d{Single(e1), Single(e2)};
      return MakeEffect<MagnetEffect>(d, d.Validate(), ctx);
    }
    case HitEffect::Toxin: {
      auto [d, r] = one(Single(e1), "damage");
      return MakeEffect<ToxinEffect>(d, r, ctx);
    }
    case HitEffect::SlowOpponent:
      return MakeEffect<OpponentTowerSlowEffect>(OneValueData{Single(e1)}, platform::Ok(), ctx);
    case HitEffect::SwitcheroEffect: {
      SwitcheroEffectData d{Single(e1), Single(e2)};
      return MakeEffect<SwitcheroEffect>(d, d.Validate(), ctx);
    }
    case HitEffect::HackEffect: {
      VoodooWitchEffectData d{Single(e1), Probability(e1)};
      return MakeEffect<VoodooWitchEffect>(d, d.Validate(), ctx);
    }
    case HitEffect::None:
    // These two kinds have no effect object. They leave the switch and end in an ok null, as would
    // an enum value that has no case, since there is no default label.
    case HitEffect::Silence:
      break;
  }
  return std::shared_ptr<units::Effect>{};
}

// ---- buffs ----

platform::Result<std::shared_ptr<units::Buff>> UnitBuffFactory::CreateBuff(const UnitSerializable& u) {
  return UnitBuff(GetBuffEffect(u.index), u.effect1, u.effect2);
}

platform::Result<std::shared_ptr<units::Buff>> UnitBuffFactory::CreateBuffCoop(
    const UnitSerializable& u) {
  // As for attacks, the index picks the same buff type in both variants and only the effect
  // records change. Buffs are built without a context, unlike attacks and effects.
  return UnitBuff(GetBuffEffect(u.index), Coop(u).effect1, Coop(u).effect2);
}

// Builds the buff from up to two effect records. Most types start from a damage or speed buff made
// by the two lambdas, return its error if it fails, and then either hand it out or wrap it in the
// buff class of that type.
platform::Result<std::shared_ptr<units::Buff>> UnitBuffFactory::UnitBuff(
    BuffEffect type, const UnitActionSerializable& e1, const UnitActionSerializable& e2) {
  using Out = std::shared_ptr<units::Buff>;
  // Both are filled from effect1 for every type, but filling checks nothing. Validation waits
  // until a case uses them, so a unit with BuffEffect::None is not rejected over effect fields
  // that make no valid buff.
  const DamageBuffData d1 = MakeDamageBuffData(e1);
  const SpeedBuffData s1 = MakeSpeedBuffData(e1);
  auto damage = [&]() -> platform::Result<std::shared_ptr<DamageBuff>> {
    if (auto r = d1.Validate(); !r.ok()) return r.error();
    return std::make_shared<DamageBuff>(d1);
  };
  // Takes its data as a parameter, while `damage` is fixed to effect1, because SpeedAndDamageBuff
  // reads its speed from effect2 and the other types read theirs from effect1.
  auto speed = [](const SpeedBuffData& s) -> platform::Result<std::shared_ptr<SpeedBuff>> {
    if (auto r = s.Validate(); !r.ok()) return r.error();
    return std::make_shared<SpeedBuff>(s);
  };
  switch (type) {
    case BuffEffect::BandOfBrothersBuff:
      // The buff is constructed while the arguments are evaluated, before Checked looks at the
      // validation result.
      return Checked<units::Buff>(d1.Validate(), std::make_shared<BandOfBrothersBuff>(d1));
    case BuffEffect::DamageBuff: {
      auto d = damage();
      if (!d.ok()) return d.error();
      return Out(d.value());
    }
    case BuffEffect::SpeedBuff: {
      auto s = speed(s1);
      if (!s.ok()) return s.error();
      return Out(s.value());
    }
    case BuffEffect::ProtectionBuff:
      return Out(std::make_shared<ProtectionBuff>());
    case BuffEffect::SpeedAndDamageBuff: {
      // Damage comes from effect1 and speed from effect2. The damage part is made first, so when
      // both records are bad the error reported is the damage one.
      auto d = damage();
      if (!d.ok()) return d.error();
      auto s = speed(MakeSpeedBuffData(e2));
      if (!s.ok()) return s.error();
      return Out(std::make_shared<DamageAndSpeedBuff>(d.value(), s.value()));
    }
    case BuffEffect::CheerleaderBuff: {
      auto d = damage();
      if (!d.ok()) return d.error();
      auto s = speed(s1);
      if (!s.ok()) return s.error();
      // The chance is put together from two records: its base value is effect2's probability, its
      // steps are those of effect1's probability family. With effect1 at 10 plus 1 per upgrade and
      // effect2 at 25, the group starts from 25 with an upgrade increase of 1.
      const ScaleGroup steps = Probability(e1);
      NurseBuffData n{e2.probability,     steps.upgradeIncrease, steps.upgradeType,
                      steps.powerUpIncrease, steps.powerUpType,  steps.mergeIncrease,
                      steps.mergeType};
      // The mixed group is checked as a whole, after the damage and speed parts have passed; the
      // label is what identifies it in the error.
      if (auto r = CheckStrict(n.Group(), "bothChance"); !r.ok()) return r.error();
      return Out(std::make_shared<NurseBuff>(n, d.value(), s.value()));
    }
    case BuffEffect::ChameleonBuff: {
      auto d = damage();
      if (!d.ok()) return d.error();
      return Out(std::make_shared<ChameleonBuff>(d.value()));
    }
    case BuffEffect::ClockBuff: {
      auto s = speed(s1);
      if (!s.ok()) return s.error();
      return Out(std::make_shared<ClockBuff>(s.value()));
    }
    case BuffEffect::MentorBuff: {
      auto d = damage();
      if (!d.ok()) return d.error();
      return Out(std::make_shared<MentorBuff>(d.value()));
    }
    case BuffEffect::None:
      break;
  }
  // An ok null: this unit has no buff, which callers must tell apart from an error.
  return Out{};
}

// ---- auras and awakenings ----

std::shared_ptr<units::Aura> UnitAuraFactory::CreateAura(const UnitSerializable& u) {
  return UnitAura(GetAuraPositioning(u.index));
}

// Auras are built from the positioning alone, with no numbers from the record, so there is nothing
// to validate and a plain pointer is returned instead of a Result. Each call makes a new object.
std::shared_ptr<units::Aura> UnitAuraFactory::UnitAura(AuraPositioning p) {
  switch (p) {
    case AuraPositioning::Adjacent: return std::make_shared<AdjacentAura>();
    case AuraPositioning::Horizontal: return std::make_shared<HorizontalAura>();
    case AuraPositioning::Vertical: return std::make_shared<VerticalAura>();
    case AuraPositioning::HorizontalAndVertical: return std::make_shared<HorizontalAndVerticalAura>();
    case AuraPositioning::BoardWide: return std::make_shared<BoardWideAura>();
    case AuraPositioning::BandOfBrothersAura: return std::make_shared<BandOfBrothersAura>();
    // Rowcol has a class of its own and does not share the one for HorizontalAndVertical.
    case AuraPositioning::Rowcol: return std::make_shared<CyborcAura>();
    case AuraPositioning::Protector: return std::make_shared<ProtectorAura>();
    case AuraPositioning::PrayingMantis: return std::make_shared<PrayingMantisAura>();
    case AuraPositioning::None:
    // Neither of these has an aura object, so a caller gets null for Self as well as for None and
    // has to handle that.
    case AuraPositioning::Self:
      break;
  }
  return nullptr;
}

// Awakenings come from the record itself and not from its co-op part, and are returned by value
// without any check.
units::Awakening AwakeningFactory::CreateAwakeningOne(const UnitSerializable& u) {
  return u.awakening_effect1;
}
units::Awakening AwakeningFactory::CreateAwakeningTwo(const UnitSerializable& u) {
  return u.awakening_effect2;
}

// ---- load check and the builder's factory ----

platform::Result<void> ValidateUnitRecord(const UnitSerializable& u) {
  // Keeps the error code, so callers can still tell errors apart by it, and puts the unit and
  // variant before the message. A bad co-op attack of unit 7 named X reads "units[7] X (co-op): "
  // followed by the original message.
  auto fail = [&](const platform::Error& e, const char* variant) {
    return platform::Fail(e.code, "units[" + std::to_string(u.index) + "] " + u.name + " (" +
                                      variant + "): " + e.message);
  };
  // Tries the pvp data and then the co-op data, since either can be bad alone. The first failure
  // ends the check, so a record with several errors shows them one at a time as they are mended.
  for (bool coop : {false, true}) {
    const char* variant = coop ? "co-op" : "pvp";
    // Checks by really building the objects and dropping them, so it covers the same rules as the
    // real creation and needs no second list of them. Auras and awakenings are not tried because
    // their factories cannot return an error.
    auto a = coop ? UnitActionFactory::CreateUnitActionCoop(u) : UnitActionFactory::CreateUnitAction(u);
    if (!a.ok()) return fail(a.error(), variant);
    auto e = coop ? UnitEffectFactory::CreateUnitEffectCoop(u) : UnitEffectFactory::CreateUnitEffect(u);
    if (!e.ok()) return fail(e.error(), variant);
    auto b = coop ? UnitBuffFactory::CreateBuffCoop(u) : UnitBuffFactory::CreateBuff(u);
    if (!b.ok()) return fail(b.error(), variant);
  }
  return platform::Ok();
}

namespace {
// Ends the Result chain for callers that take plain pointers. An error is logged with the unit's
// index and name and becomes null; an ok null passes without a log entry. The caller cannot tell
// the two apart, so only the log shows that data was bad.
template <class T>
std::shared_ptr<T> OrLog(platform::Result<std::shared_ptr<T>> r, const UnitSerializable& u) {
  if (r.ok()) return r.value();
  platform::log::Error("Unit {} ({}): {}", u.index, u.name, r.error().message);
  return nullptr;
}
}  // namespace

// Picks the pvp or co-op factory and passes on this factory's context. A null return means either
// that the kind has no attack or that its data was refused, so the result must be tested before
// use.
std::shared_ptr<units::BaseAttack> AbilityFactory::CreateUnitAction(const UnitSerializable& u,
                                                                    bool isCoop) const {
  return OrLog(isCoop ? UnitActionFactory::CreateUnitActionCoop(u, context_)
                      : UnitActionFactory::CreateUnitAction(u, context_),
               u);
}
std::shared_ptr<units::Effect> AbilityFactory::CreateUnitEffect(const UnitSerializable& u,
                                                                bool isCoop) const {
  return OrLog(isCoop ? UnitEffectFactory::CreateUnitEffectCoop(u, context_)
                      : UnitEffectFactory::CreateUnitEffect(u, context_),
               u);
}
// Follows the same path as the attack and the effect, except that no context is passed, since the
// buff factories take none.
std::shared_ptr<units::Buff> AbilityFactory::CreateBuff(const UnitSerializable& u, bool isCoop) const {
  return OrLog(isCoop ? UnitBuffFactory::CreateBuffCoop(u) : UnitBuffFactory::CreateBuff(u), u);
}
// Needs no OrLog: the aura factories return the pointer directly, and null just means that the
// unit has no aura.
std::shared_ptr<units::Aura> AbilityFactory::CreateAura(const UnitSerializable& u, bool isCoop) const {
  return isCoop ? UnitAuraFactory::CreateAuraCoop(u) : UnitAuraFactory::CreateAura(u);
}

}  // namespace battle::abilities
