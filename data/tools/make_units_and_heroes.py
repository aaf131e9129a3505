#!/usr/bin/env python3
"""Writes the "units" and "heroes" sections of data/lobby/lobby_config.json and
the per-kind editor records of data/units/unit_visuals.json.

The numbers are this project's own balance. Other sections of the lobby
document are kept as they are, so later sections can be added by hand or by
other tools without being lost when this script runs again.

    python3 data/tools/make_units_and_heroes.py
"""
import json
import os
from collections import OrderedDict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LOBBY = os.path.join(ROOT, "lobby", "lobby_config.json")
VISUALS = os.path.join(ROOT, "units", "unit_visuals.json")

# Increase types of a step.
FLAT, PERCENT, XFACTOR, UNAFFECTED = 0, 1, 2, 3

# Targeting
T_NONE, T_FIRST, T_STRONGEST, T_CLOSEST, T_RANDOM = 0, 1, 2, 3, 4
T_NOT_POISONED, T_NOT_FROZEN_FIRST, T_MANA_STEAL = 5, 6, 7
T_LOWEST_STUN, T_NOT_DMG_TAKEN, T_NOT_INFECTED = 10, 11, 12

# UnitType
DAMAGE, MERGE, TRAP, INCOME, DEBUFF, BUFF = range(6)
# AnimationType
A_ATTACK, A_IDLE, A_BOTH = range(3)
# Element
E_NONE, E_FIRE, E_ELECTRIC, E_ICE, E_POISON, E_PHYSICAL = range(6)
# Rarity
COMMON, RARE, EPIC, LEGENDARY = range(4)

FACTIONS = ["faction_ember", "faction_frost", "faction_wild", "faction_shadow"]


def step(value=0.0, kind=None):
    """One growth step: (increase, type). No increase means unaffected."""
    if kind is None:
        kind = UNAFFECTED if value == 0 else FLAT
    return (float(value), float(kind))


NO = step()


def action(duration=0.0, interval=0.0, probability=0.0, radius=0.0, targeting=0,
           type_=0, aura=0, multiple=(), multiple_type=UNAFFECTED,
           single=0.0, single_type=FLAT,
           up_single=NO, pw_single=NO, mg_single=NO,
           up_duration=NO, pw_duration=NO, mg_duration=NO,
           up_interval=NO, pw_interval=NO, mg_interval=NO,
           up_probability=NO, pw_probability=NO, mg_probability=NO,
           up_multiple=NO, pw_multiple=NO, mg_multiple=NO,
           mg_speed=NO):
    """A complete action record with every field, in the backend's order."""
    r = OrderedDict()
    r["duration"] = float(duration)
    r["interval"] = float(interval)
    r["probability"] = float(probability)
    r["radius"] = float(radius)
    r["targeting"] = int(targeting)
    r["type"] = int(type_)
    r["aura"] = int(aura)
    r["multiple_values"] = [float(v) for v in multiple]
    r["multiple_value_type"] = float(multiple_type)
    for name, s in (("duration", pw_duration), ("interval", pw_interval),
                    ("multiple", pw_multiple), ("probability", pw_probability),
                    ("single", pw_single)):
        r["powerup_%s_value" % name] = s[0]
        r["powerup_%s_value_type" % name] = s[1]
    r["single_value"] = float(single)
    r["single_value_type"] = float(single_type)
    for name, s in (("duration", up_duration), ("interval", up_interval),
                    ("multiple", up_multiple), ("probability", up_probability),
                    ("single", up_single)):
        r["upgrade_%s_value" % name] = s[0]
        r["upgrade_%s_value_type" % name] = s[1]
    for name, s in (("single", mg_single), ("probability", mg_probability),
                    ("speed", mg_speed), ("multiple", mg_multiple),
                    ("duration", mg_duration), ("interval", mg_interval)):
        r["merge_%s_value" % name] = s[0]
        r["merge_%s_value_type" % name] = s[1]
    return r


def attack(damage, interval, targeting=T_FIRST, action_type=5, radius=0.0,
           duration=0.0, probability=0.0, multiple=(), merge_interval=step(-8, PERCENT), aura=0):
    """The base record of a damage dealer: damage grows 10 % per card level,
    20 % per power-up level and is multiplied by the merge level; unless the
    kind says otherwise, each merge level also attacks 8 % of the base
    interval faster, so merging pays on a full board."""
    return action(interval=interval, single=damage, targeting=targeting,
                  type_=action_type, radius=radius, duration=duration,
                  probability=probability, multiple=multiple, aura=aura,
                  up_single=step(10, PERCENT), pw_single=step(20, PERCENT),
                  mg_single=step(0, XFACTOR), mg_interval=merge_interval)


def passive(interval=0.0, aura=0):
    """The base record of a kind without an attack object."""
    return action(interval=interval, targeting=T_NONE, aura=aura)


EMPTY = action()


class Kind:
    def __init__(self, index, const, name, rarity, unit_type, element, desc,
                 targeting_info, base, effect1=None, effect2=None,
                 animation=A_ATTACK, aura=0, color="#FFFFFF", info=(),
                 awaken=(("", 0, 0, 0, 0), ("", 0, 0, 0, 0)), coop=None):
        self.index = index
        self.const = const
        self.name = name
        self.rarity = rarity
        self.unit_type = unit_type
        self.element = element
        self.desc = desc
        self.targeting_info = targeting_info
        self.base = base
        self.effect1 = effect1 or EMPTY
        self.effect2 = effect2 or EMPTY
        self.animation = animation
        self.aura = aura
        self.color = color
        self.info = info
        self.awaken = awaken
        self.coop = coop


def pct(v, up=1, pw=2, mg=2):
    """A percentage value of an effect that grows flat per level."""
    return dict(single=v, single_type=PERCENT, up_single=step(up), pw_single=step(pw),
                mg_single=step(mg))


def line(label, field, value, value_type=1, icon=3, up=0.0, up_type=0, pw=0.0,
         pw_type=0, mg=0.0, mg_type=0, base_damage=False, xfactor=False,
         proportional=False):
    r = OrderedDict()
    r["name"] = label
    r["fieldValue"] = field
    r["specVal"] = float(value)
    r["powerUpVal"] = float(pw)
    r["upgradeVal"] = float(up)
    r["mergeVal"] = float(mg)
    r["specValType"] = value_type
    r["powerUpValType"] = pw_type
    r["upgradeValType"] = up_type
    r["mergeValType"] = mg_type
    r["icon"] = icon
    r["is_xfactor_increase"] = xfactor
    r["is_base_damage"] = base_damage
    r["is_proportional_damage"] = proportional
    return r


def damage_lines(k):
    b = k.base
    if b["single_value"] <= 0 or b["interval"] <= 0:
        return []
    return [
        line("damage", "single_value", b["single_value"], 1, 0, up=10, up_type=1,
             pw=20, pw_type=1, mg=0, mg_type=2, base_damage=True, xfactor=True),
        line("attack speed", "interval", b["interval"], 1, 1),
    ]


A1 = lambda d, du, ch, bv, tc: (d, du, ch, bv, tc)

KINDS = [
    Kind(0, "FIRE_DRAGON", "Fire Dragon", COMMON, DAMAGE, E_FIRE,
         "Breathes fire at the first enemy.\nEnemies around the target take part of the damage.",
         "First enemy on the path", attack(20, 1.0, radius=1.25, action_type=1),
         action(**pct(40, up=2, pw=5, mg=5)), color="#E2583E",
         info=[line("splash damage", "single_value", 40, 2)],
         awaken=(A1("Burning breath sets the target on fire.", 3, 15, 20, 1),
                 A1("Splash reaches two more enemies.", 0, 20, 0, 2))),
    Kind(1, "ARCHER", "Archer", COMMON, DAMAGE, E_PHYSICAL,
         "Shoots arrows at the first enemy.\nQuick and steady.",
         "First enemy on the path", attack(30, 0.9, action_type=34,
                                           merge_interval=step(-4, PERCENT)),
         action(**pct(10)), color="#6BA539",
         awaken=(A1("Every fifth arrow pierces.", 0, 20, 50, 2),
                 A1("Shoots twice as fast for a moment.", 3, 10, 100, 1))),
    Kind(2, "COBRA", "Cobra", COMMON, DEBUFF, E_POISON,
         "Spits venom at an enemy that is not poisoned yet.\nPoisoned enemies lose health every second.",
         "First enemy that is not poisoned", attack(15, 1.0, targeting=T_NOT_POISONED,
                                                     action_type=3),
         action(interval=1.0, type_=2, single=20, single_type=FLAT,
                up_single=step(3), pw_single=step(6), mg_single=step(0, XFACTOR)),
         color="#8CC63F", info=[line("poison per second", "single_value", 20, 1, 0)],
         awaken=(A1("Venom spreads to a nearby enemy.", 0, 20, 0, 1),
                 A1("Poison deals double damage to bosses.", 0, 100, 100, 1))),
    Kind(3, "BOLT", "Bolt", COMMON, DAMAGE, E_ELECTRIC,
         "Strikes the first enemy with lightning.\r\nThe bolt jumps on to nearby enemies.",
         "First enemy on the path", attack(22, 1.2, action_type=2),
         action(single=80, single_type=PERCENT, multiple=(100, 70, 50, 30),
                up_single=step(2), pw_single=step(4), mg_single=step(4)),
         color="#F4D23C", info=[line("chain damage", "single_value", 80, 2)],
         awaken=(A1("The bolt jumps to one more enemy.", 0, 25, 0, 1),
                 A1("Chained enemies are stunned briefly.", 0.5, 15, 0, 3))),
    Kind(4, "ICE", "Ice", COMMON, DEBUFF, E_ICE,
         "Throws ice at the first enemy that is not frozen.\nHit enemies slow down; the slow stacks.",
         "First enemy that is not frozen", attack(20, 1.0, targeting=T_NOT_FROZEN_FIRST,
                                                   action_type=4),
         # No blizzard interval: the slow lands with every hit.
         action(**pct(15, up=1, pw=2, mg=3)),
         action(single=3, single_type=FLAT, mg_single=step(1)),
         color="#7FD3F7", info=[line("slow", "single_value", 15, 2)],
         awaken=(A1("Frozen enemies take more damage.", 2, 20, 10, 1),
                 A1("A hit may freeze the enemy solid.", 1, 10, 0, 1))),
    Kind(5, "GNOMIES", "Gnomies", COMMON, DAMAGE, E_PHYSICAL,
         "Throws hats at the first enemy.\nEach connected Gnomies raises the damage.",
         "First enemy on the path", attack(18, 1.0, action_type=6),
         action(**pct(8, up=1, pw=1, mg=1)), color="#C0392B",
         info=[line("damage per connection", "single_value", 8, 2)],
         awaken=(A1("Connections count twice.", 0, 100, 2, 1),
                 A1("Hats bounce to a second enemy.", 0, 20, 0, 1))),
    Kind(6, "MANA_POOL", "Mana Pool", COMMON, INCOME, E_NONE,
         "Brews mana for its player at a steady pace.\nMerging makes every brew larger.",
         "Needs no target", action(interval=6.0, targeting=T_NONE, type_=9),
         action(interval=6.0, single=10, single_type=FLAT, up_single=step(1),
                pw_single=step(3), mg_single=step(0, XFACTOR)),
         color="#3F7FBF", info=[line("mana", "single_value", 10, 1, 3),
                                line("interval", "interval", 6.0, 1, 2)],
         awaken=(A1("Sometimes brews twice as much.", 0, 15, 100, 1),
                 A1("Brews faster for a moment after a merge.", 4, 100, 30, 1))),
    Kind(7, "PORCUPINE", "Porcupine", COMMON, TRAP, E_PHYSICAL,
         "Throws spiky traps onto the path.\nSome traps are enhanced and hit much harder.",
         "A point of the path", attack(40, 2.5, targeting=T_NONE, action_type=11),
         EMPTY,
         action(single=100, single_type=FLAT, probability=10, up_single=step(10),
                pw_single=step(20), mg_single=step(0, XFACTOR), up_probability=step(1),
                mg_probability=step(2)),
         color="#8E6E53", info=[line("trap damage", "single_value", 40, 1, 0),
                                line("enhance chance", "probability", 10, 2)],
         awaken=(A1("Traps last longer on the path.", 3, 100, 0, 1),
                 A1("Enhanced traps hit every enemy they touch.", 0, 100, 0, 10))),
    Kind(8, "VOODOOWITCH", "Voodoo Witch", RARE, DEBUFF, E_POISON,
         "Curses the first enemy.\nHits may hack an opponent unit so that it heals enemies.",
         "First enemy on the path", attack(20, 1.2, action_type=40),
         action(type_=17, probability=10, up_probability=step(1), mg_probability=step(2),
                **pct(20, up=2, pw=4, mg=4)),
         color="#7D3C98", info=[line("hack chance", "probability", 10, 2)],
         awaken=(A1("Each cursed opponent unit raises the damage.", 0, 100, 5, 1),
                 A1("Hacks last longer.", 3, 100, 0, 1))),
    Kind(9, "RAGE", "Rage", RARE, DAMAGE, E_FIRE,
         "Attacks the first enemy faster and faster.\nThe rage resets when it has no target.",
         "First enemy on the path", attack(25, 1.0, action_type=10),
         action(**pct(5, up=0.5, pw=1, mg=1)), color="#D35400",
         info=[line("rage per hit", "single_value", 5, 2)],
         awaken=(A1("Starts half enraged.", 0, 100, 50, 1),
                 A1("Rage also raises the damage.", 0, 100, 10, 1))),
    Kind(10, "POM_POM_DEMON", "Pom Pom Demon", LEGENDARY, BUFF, E_FIRE,
         "Gives the units next to it a chance to destroy an enemy outright.\nBosses are immune.",
         "Adjacent units", passive(aura=2),
         action(type_=3, single=2, single_type=PERCENT, up_single=step(0.1),
                pw_single=step(0.2), mg_single=step(0.5)),
         animation=A_IDLE, aura=2, color="#E91E63",
         info=[line("kill chance", "single_value", 2, 2)],
         awaken=(A1("Also reaches diagonal units.", 0, 100, 0, 8),
                 A1("Mini-bosses may be destroyed too.", 0, 5, 0, 1))),
    Kind(11, "HEARTBREAKER", "Heartbreaker", RARE, MERGE, E_PHYSICAL,
         "Shoots at the first enemy.\nWhen merged it fires a rocket at an opponent unit.",
         "First enemy on the path", attack(35, 1.3),
         action(type_=6, probability=20, up_probability=step(-0.5), mg_probability=step(-2)),
         color="#FF6F91", info=[line("backfire chance", "probability", 20, 2)],
         awaken=(A1("The rocket can hit two units.", 0, 25, 0, 2),
                 A1("Never backfires at high merge levels.", 0, 100, 0, 1))),
    Kind(12, "CYCLOPS", "Cyclops", RARE, DAMAGE, E_ELECTRIC,
         "Burns the first enemy with a laser.\nDamage ramps up while it keeps the same target.",
         "First enemy on the path", attack(6, 0.3, action_type=8),
         action(**pct(5, up=0.5, pw=1, mg=1)),
         action(single=300, single_type=PERCENT, up_single=step(10), mg_single=step(50)),
         animation=A_BOTH, color="#5DADE2",
         info=[line("ramp up", "single_value", 5, 2), line("damage cap", "single_value", 300, 2)],
         awaken=(A1("The ramp up is kept when the target dies.", 0, 50, 0, 1),
                 A1("The laser pierces a second enemy.", 0, 100, 50, 2))),
    Kind(13, "SCARY_CROW", "Scary Crow", RARE, DAMAGE, E_PHYSICAL,
         "Blades circle around it and cut every enemy they pass.\nMerging adds blades.",
         "Enemies near the unit", action(interval=2.0, single=20, targeting=T_FIRST, type_=12,
                                          up_single=step(10, PERCENT), pw_single=step(20, PERCENT),
                                          mg_single=step(0, XFACTOR), up_interval=step(-2, PERCENT),
                                          mg_interval=step(-5, PERCENT)),
         color="#A0522D", info=[line("revolution time", "interval", 2.0, 1, 1)],
         awaken=(A1("Blades slow enemies they cut.", 1, 20, 10, 1),
                 A1("One more blade.", 0, 100, 1, 1))),
    Kind(14, "MENTOR", "Mentor", EPIC, MERGE, E_NONE,
         "Raises the damage of the units it teaches.\nMerging may promote a neighbour instead.",
         "Needs no target", passive(),
         action(type_=7, probability=20, up_probability=step(1), mg_probability=step(2),
                **pct(10, up=1, pw=2, mg=2)),
         animation=A_IDLE, color="#F5B041",
         info=[line("damage bonus", "single_value", 10, 2),
               line("promote chance", "probability", 20, 2)],
         # The first awakening's value is the levels a taught unit gains when
         # its chance comes up (in place of one), the second's the attack
         # speed (percent) a taught unit gains once.
         awaken=(A1("Promotions may skip a level.", 0, 10, 2, 1),
                 A1("Taught units attack faster.", 0, 100, 10, 1))),
    Kind(15, "CYBORC", "Cyborc", EPIC, DAMAGE, E_ELECTRIC,
         "Alternates axe and laser against the first enemy.\nBuffs units in its row and column.",
         "First enemy on the path", attack(30, 1.1, aura=8),
         action(**pct(10)), action(**pct(10)), aura=8, color="#95A5A6",
         info=[line("damage buff", "single_value", 10, 2), line("speed buff", "single_value", 10, 2)],
         awaken=(A1("The lasered axe hits all enemies in a line.", 0, 100, 0, 5),
                 A1("Buffs reach the whole row and column twice as strong.", 0, 100, 2, 1))),
    Kind(16, "CLOCK", "Clock", EPIC, BUFF, E_NONE,
         "Speeds up the attacks of the units around it.\nTime is on your side.",
         "Needs no target", passive(),
         EMPTY, EMPTY, animation=A_IDLE, color="#D4AC0D",
         info=[line("speed buff", "single_value", 15, 2)],
         awaken=(A1("Stops time for enemies now and then.", 2, 10, 0, 3),
                 A1("Speed buff doubles for a moment.", 3, 15, 100, 1))),
    Kind(17, "NINJA", "Ninja", RARE, DAMAGE, E_PHYSICAL,
         "Throws shuriken at the first enemy.\nStronger next to other ninjas' shadows.",
         "First enemy on the path", attack(28, 0.8, action_type=13),
         action(**pct(10)), color="#34495E",
         info=[line("shadow bonus", "single_value", 10, 2)],
         awaken=(A1("Shuriken pierce one enemy.", 0, 100, 0, 2),
                 A1("Vanishes from opponent curses.", 0, 100, 0, 1))),
    Kind(18, "GENIE", "Genie", EPIC, MERGE, E_NONE,
         "Grants a wish when merged.\nThe merge may give a level higher than usual.",
         "Needs no target", passive(),
         action(type_=7, probability=25, up_probability=step(1), mg_probability=step(3)),
         animation=A_IDLE, color="#48C9B0",
         info=[line("wish chance", "probability", 25, 2)],
         awaken=(A1("A wish may copy the merged unit.", 0, 10, 0, 1),
                 A1("Wishes never fail at merge level five.", 0, 100, 0, 1))),
    Kind(19, "CHEF", "Chef", RARE, BUFF, E_FIRE,
         "Cooks meals that make a neighbour grow.\nThe meal lasts for a while.",
         "Needs no target", action(interval=10.0, targeting=T_NONE, type_=14),
         action(duration=5.0, interval=10.0, up_duration=step(0.2), mg_duration=step(0.5),
                mg_interval=step(-5, PERCENT), **pct(10)),
         animation=A_IDLE, color="#F0E68C",
         info=[line("growth", "single_value", 10, 2), line("meal time", "duration", 5.0, 1, 2),
               line("cooking time", "interval", 10.0, 1, 2)],
         awaken=(A1("Cooks for two neighbours.", 0, 100, 0, 2),
                 A1("Meals last twice as long.", 10, 100, 0, 1))),
    Kind(20, "PRAYING_MANTIS", "Praying Mantis", RARE, BUFF, E_PHYSICAL,
         "Strikes the first enemy.\nProtects the units next to it from opponent effects.",
         "First enemy on the path", attack(25, 1.0, aura=2), EMPTY, EMPTY, aura=2,
         color="#27AE60", awaken=(A1("Protection also blocks boss spells.", 0, 50, 0, 1),
                                  A1("Protected units deal more damage.", 0, 100, 10, 1))),
    Kind(21, "CACTIVIST", "Cactivist", EPIC, TRAP, E_PHYSICAL,
         "Plants cactus checkpoints on the path.\nKills at a checkpoint cool the hero down.",
         "A point of the path", attack(30, 3.0, targeting=T_NONE, action_type=29, duration=4.0),
         action(type_=8, single=0.5, single_type=FLAT, up_single=step(0.05), mg_single=step(0.1)),
         color="#229954", info=[line("cooldown reduction", "single_value", 0.5, 1)],
         awaken=(A1("Checkpoints stop enemies briefly.", 1, 20, 0, 1),
                 A1("Two checkpoints at once.", 0, 100, 0, 2))),
    Kind(22, "FEAR", "Fear", EPIC, DEBUFF, E_NONE,
         "Frightens the first enemy.\nFrightened enemies run back for a moment.",
         "First enemy on the path", attack(20, 1.0, action_type=17),
         action(duration=1.5, interval=5.0, probability=15, type_=9,
                up_duration=step(0.05), mg_duration=step(0.1), up_probability=step(0.5),
                mg_probability=step(1)),
         action(**pct(20)), color="#5B2C6F",
         info=[line("fear chance", "probability", 15, 2), line("fear duration", "duration", 1.5, 1, 2)],
         awaken=(A1("Frightened enemies take more damage.", 2, 100, 15, 1),
                 A1("Fear spreads to a nearby enemy.", 0, 20, 0, 1))),
    Kind(23, "RANGER", "Ranger", RARE, DAMAGE, E_PHYSICAL,
         "Snipes the strongest enemy.\nDeals more damage the farther the target is.",
         "Strongest enemy", attack(45, 1.8, targeting=T_STRONGEST, action_type=15),
         action(single=2, single_type=PERCENT, up_single=step(0.1), pw_single=step(0.2)),
         color="#1E8449", info=[line("distance factor", "single_value", 2, 1)],
         awaken=(A1("Critical shots pierce.", 0, 100, 0, 2),
                 A1("Aims for the boss first.", 0, 100, 0, 1))),
    Kind(24, "PALADIN", "Paladin", EPIC, DAMAGE, E_PHYSICAL,
         "Smashes the first enemy and those around it.\nEnrages when a neighbour is lost.",
         "First enemy on the path", attack(30, 1.2, action_type=16, radius=1.25),
         action(duration=5.0, up_duration=step(0.2), mg_duration=step(0.5), **pct(50, up=2, pw=4, mg=5)),
         action(**pct(50, up=2, pw=3, mg=3)), color="#F7DC6F",
         info=[line("enrage bonus", "single_value", 50, 2), line("enrage time", "duration", 5.0, 1, 2)],
         awaken=(A1("Enrage also heals the paladin's row.", 0, 100, 0, 3),
                 A1("Smashes stun the enemies they hit.", 0.5, 15, 0, 3))),
    Kind(25, "WILLY_WONKY", "Willy Wonky", EPIC, BUFF, E_NONE,
         "Hands out sweets to the units around it.\nA sweet may raise damage or speed.",
         "First enemy on the path", attack(20, 1.0, action_type=30),
         action(probability=30, up_probability=step(1), mg_probability=step(2), **pct(15)),
         action(**pct(15)), color="#AF7AC5",
         info=[line("sweet chance", "probability", 30, 2)],
         awaken=(A1("A golden sweet gives both buffs.", 0, 10, 0, 1),
                 A1("Sweets last until the next merge.", 0, 100, 0, 1))),
    Kind(26, "DRACOOLA", "Dracoola", EPIC, INCOME, E_NONE,
         "Bites an enemy that still has mana to steal.\nEach bite gives mana.",
         "First enemy with mana", attack(22, 1.0, targeting=T_MANA_STEAL, action_type=22),
         action(type_=10, interval=1.0, single=2, single_type=FLAT, up_single=step(0.2),
                pw_single=step(1), mg_single=step(0, XFACTOR)),
         color="#922B21", info=[line("mana per bite", "single_value", 2, 1)],
         awaken=(A1("Bites heal a life now and then.", 0, 2, 1, 1),
                 A1("Steals from bosses too.", 0, 100, 0, 1))),
    Kind(27, "MANA_MAMA", "Mana Mama", RARE, INCOME, E_NONE,
         "Hits the first enemy.\nEvery hit gives a little mana.",
         "First enemy on the path", attack(15, 1.2),
         action(type_=10, interval=1.2, single=1, single_type=FLAT, up_single=step(0.2),
                pw_single=step(1), mg_single=step(0, XFACTOR)),
         color="#5499C7", info=[line("mana per hit", "single_value", 1, 1)],
         awaken=(A1("Double mana on critical hits.", 0, 100, 2, 1),
                 A1("Shares mana with the partner in co-op.", 0, 100, 50, 1))),
    Kind(28, "PLAGUEDENTIST", "Plaguedentist", EPIC, DEBUFF, E_POISON,
         "Infects an enemy that is not infected.\nThe plague cloud hurts every enemy inside it.",
         "First enemy that is not infected", attack(10, 2.0, targeting=T_NOT_INFECTED,
                                                     action_type=18, duration=5.0),
         action(interval=0.5, up_interval=step(-1, PERCENT), mg_interval=step(-4, PERCENT)),
         color="#7DCEA0", info=[line("cloud duration", "duration", 5.0, 1, 2)],
         awaken=(A1("The cloud grows larger.", 0, 100, 25, 1),
                 A1("Infected enemies spread the plague on death.", 3, 100, 0, 2))),
    Kind(29, "BARBARIAN", "Barbarian", RARE, DAMAGE, E_PHYSICAL,
         "Swings at the first enemy.\nThe more enemies on its side, the harder it hits.",
         "First enemy on the path", attack(25, 1.0, action_type=23),
         action(**pct(5, up=0.5, pw=1, mg=1)), color="#A04000",
         info=[line("bonus per enemy", "single_value", 5, 2)],
         awaken=(A1("Counts bosses ten times.", 0, 100, 10, 1),
                 A1("Swings hit a second enemy.", 0, 100, 0, 2))),
    Kind(30, "PROPHET", "Prophet", EPIC, MERGE, E_NONE,
         "Hits the first enemy.\nFrom time to time it may grow by itself.",
         "First enemy on the path", attack(20, 1.0),
         action(type_=11, interval=10.0, mg_interval=step(-5, PERCENT), **pct(10)),
         color="#F8C471", info=[line("growth chance", "single_value", 10, 2),
                                line("growth interval", "interval", 10.0, 1, 2)],
         awaken=(A1("May grow two levels at once.", 0, 5, 0, 1),
                 A1("A growth also grows a neighbour.", 0, 25, 0, 1))),
    Kind(31, "NURSE", "Nurse", EPIC, BUFF, E_NONE,
         "Cheers up the units around it.\nSometimes a unit gets both damage and speed.",
         "Needs no target", passive(),
         action(probability=0, up_probability=step(1), pw_probability=step(2),
                mg_probability=step(3), **pct(10)),
         action(probability=20),
         animation=A_IDLE, color="#FADBD8",
         info=[line("buff", "single_value", 10, 2), line("both chance", "probability", 20, 2)],
         awaken=(A1("Cheers two units at once.", 0, 100, 0, 2),
                 A1("Cheered units resist curses.", 0, 100, 0, 1))),
    Kind(32, "GRIM_RAPPER", "Grim Rapper", LEGENDARY, DAMAGE, E_NONE,
         "Raps at the first enemy.\nEvery hit has a chance to destroy it at once.",
         "First enemy on the path", attack(30, 1.2, action_type=21),
         action(type_=3, single=3, single_type=PERCENT, up_single=step(0.1),
                pw_single=step(0.3), mg_single=step(0.5)),
         color="#17202A", info=[line("kill chance", "single_value", 3, 2)],
         awaken=(A1("A kill gives mana.", 0, 100, 5, 1),
                 A1("Kill chance against mini-bosses.", 0, 100, 1, 1))),
    Kind(33, "MANIAC", "Maniac", EPIC, DAMAGE, E_NONE,
         "Hoards mana and hits harder the more mana its player has.",
         "First enemy on the path", attack(15, 1.0, action_type=19),
         action(single=10, single_type=FLAT, up_single=step(-0.2), pw_single=step(-0.5)),
         action(single=2, single_type=FLAT),
         color="#6C3483", info=[line("mana factor", "single_value", 10, 1)],
         awaken=(A1("Counts the opponent's mana too.", 0, 100, 50, 1),
                 A1("Spending mana makes it faster.", 3, 100, 20, 1))),
    Kind(34, "PUPPETEER", "Puppeteer", EPIC, DAMAGE, E_NONE,
         "Pulls the strings of the first enemy.\nKilled puppets fight for you and give mana.",
         "First enemy on the path", attack(20, 1.2, action_type=24),
         action(**pct(5, up=0.5, pw=1, mg=1)),
         action(single=0.1, single_type=FLAT, up_single=step(0.01), pw_single=step(0.02)),
         color="#B03A2E", info=[line("puppet health", "single_value", 5, 2)],
         awaken=(A1("Two puppets per kill.", 0, 25, 0, 2),
                 A1("Puppets explode at the end of the path.", 0, 100, 100, 1))),
    Kind(35, "SPEED_RACER", "Speed Racer", RARE, DAMAGE, E_PHYSICAL,
         "Races at the first enemy.\nEither very fast or very strong, never both.",
         "First enemy on the path", attack(22, 0.9, action_type=20),
         action(**pct(30, up=1, pw=2, mg=3)), action(**pct(30, up=1, pw=2, mg=3)),
         color="#E74C3C", info=[line("damage mode", "single_value", 30, 2),
                                line("speed mode", "single_value", 30, 2)],
         awaken=(A1("Switches mode on every merge.", 0, 100, 0, 1),
                 A1("Nitro: both modes for a moment.", 3, 10, 0, 1))),
    Kind(36, "CHAMELEON", "Chameleon", EPIC, MERGE, E_NONE,
         "Hits the first enemy.\nMerges with any unit of the same level and copies it.",
         "First enemy on the path", attack(20, 1.0),
         EMPTY, EMPTY, color="#58D68D",
         info=[line("copy bonus", "single_value", 10, 2)],
         awaken=(A1("The copy keeps the chameleon's bonus.", 0, 100, 10, 1),
                 A1("May copy a unit of a higher level.", 0, 10, 0, 1))),
    Kind(37, "JOKER", "Joker", COMMON, MERGE, E_NONE,
         "Hits the first enemy.\nMerging it gives a surprise unit.",
         "First enemy on the path", attack(20, 1.0), color="#9B59B6",
         awaken=(A1("The surprise may be a legendary.", 0, 5, 0, 1),
                 A1("Surprises keep the merge level.", 0, 100, 0, 1))),
    Kind(38, "TRIPLE_SEVEN", "Triple Seven", EPIC, MERGE, E_NONE,
         "Hits the first enemy.\nA lucky merge jumps to level three, an unlucky one empties.",
         "First enemy on the path", attack(20, 1.0),
         action(type_=7, probability=7, up_probability=step(0.5), mg_probability=step(1)),
         color="#F1C40F", info=[line("jackpot chance", "probability", 7, 2)],
         awaken=(A1("An unlucky merge keeps one unit.", 0, 50, 0, 1),
                 A1("Jackpots give mana.", 0, 100, 77, 1))),
    Kind(39, "ROCKETEER", "Rocketeer", RARE, MERGE, E_FIRE,
         "Hits the first enemy.\nMerging may launch a rocket that merges for free.",
         "First enemy on the path", attack(25, 1.3),
         action(type_=7, probability=15, up_probability=step(0.5), mg_probability=step(1)),
         color="#E67E22", info=[line("rocket chance", "probability", 15, 2)],
         awaken=(A1("Rockets may hit two pairs.", 0, 20, 0, 2),
                 A1("Rockets burn the enemies below.", 2, 100, 20, 3))),
    Kind(40, "BOXER", "Boxer", RARE, DAMAGE, E_PHYSICAL,
         "Punches the first enemy in reach.\nOnly fights from the edge of the board.",
         "First enemy in reach", attack(35, 1.0, action_type=25), color="#CB4335",
         awaken=(A1("Uppercuts knock enemies back.", 0, 15, 0, 1),
                 A1("Fights from any slot.", 0, 100, 0, 1))),
    Kind(41, "WEREWOLF", "Werewolf", EPIC, DAMAGE, E_PHYSICAL,
         "Claws at the first enemy.\nTurns into a wolf now and then and hits much harder.",
         "First enemy on the path", attack(25, 1.0, action_type=27),
         action(duration=5.0, interval=15.0, up_duration=step(0.2), mg_duration=step(0.5),
                mg_interval=step(-5, PERCENT), **pct(100, up=5, pw=10, mg=10)),
         color="#616A6B", info=[line("wolf bonus", "single_value", 100, 2),
                                line("wolf time", "duration", 5.0, 1, 2)],
         awaken=(A1("The howl buffs the row.", 0, 100, 10, 3),
                 A1("Stays a wolf twice as long.", 10, 100, 0, 1))),
    Kind(42, "SEVEN_DWARVES", "Seven Dwarves", EPIC, DAMAGE, E_PHYSICAL,
         "Hammers the first enemy and those around it.\nStronger for every dwarf on the board.",
         "First enemy on the path", attack(20, 1.1, action_type=26, radius=1.25),
         action(single=20, single_type=PERCENT, pw_single=step(2)),
         action(**pct(10)), color="#B9770E",
         info=[line("splash bonus", "single_value", 20, 2), line("speed bonus", "single_value", 10, 2)],
         awaken=(A1("Seven dwarves enrage together.", 0, 100, 50, 7),
                 A1("Splash reaches farther.", 0, 100, 25, 1))),
    Kind(43, "CHARIOT", "Chariot", LEGENDARY, BUFF, E_PHYSICAL,
         "Rolls over the first enemy.\nRaises damage and speed of every unit on the board.",
         "First enemy on the path", attack(30, 1.2, aura=6),
         action(**pct(5, up=0.5, pw=1, mg=1)), action(**pct(5, up=0.5, pw=1, mg=1)),
         aura=6, color="#D4AC0D",
         info=[line("damage buff", "single_value", 5, 2), line("speed buff", "single_value", 5, 2)],
         awaken=(A1("Buffs double for units of its level.", 0, 100, 2, 1),
                 A1("Tramples every enemy on its lane.", 0, 100, 0, 5))),
    Kind(44, "BLIZZARD", "Blizzard", EPIC, DEBUFF, E_ICE,
         "Throws a snowstorm at the first enemy that is not frozen.\nMerging may freeze an opponent unit.",
         "First enemy that is not frozen", attack(25, 1.2, targeting=T_NOT_FROZEN_FIRST,
                                                   action_type=4),
         action(interval=2.0, probability=10, up_probability=step(0.5),
                mg_probability=step(1), **pct(20, up=1, pw=2, mg=3)),
         action(single=3, single_type=FLAT, mg_single=step(1)),
         color="#AED6F1", info=[line("slow", "single_value", 20, 2),
                                line("freeze chance", "probability", 10, 2)],
         awaken=(A1("Frozen opponent units stay frozen longer.", 3, 100, 0, 1),
                 A1("The storm slows every enemy near the target.", 2, 100, 10, 3))),
    Kind(45, "POSEIDON", "Poseidon", LEGENDARY, TRAP, E_NONE,
         "Rolls stones down the path.\nEach stone crushes every enemy it meets.",
         "A point of the path", attack(60, 4.0, targeting=T_NONE, action_type=28, duration=3.0),
         color="#1F618D", info=[line("stone time", "duration", 3.0, 1, 2)],
         awaken=(A1("Two stones at once.", 0, 100, 0, 2),
                 A1("Stones push enemies back.", 0, 25, 0, 1))),
    Kind(46, "GRAVE_DIGGER", "Grave Digger", LEGENDARY, TRAP, E_NONE,
         "Opens a grave on the path that swallows enemies.\nBosses only slow down.",
         "A point of the path", attack(30, 8.0, targeting=T_NONE, action_type=33, duration=3.0),
         animation=A_IDLE, color="#4D5656", info=[line("grave time", "duration", 3.0, 1, 2)],
         awaken=(A1("Swallowed enemies give mana.", 0, 100, 5, 1),
                 A1("The grave stays open longer.", 5, 100, 0, 1))),
    Kind(47, "BLACK_WIDOW", "Black Widow", EPIC, DEBUFF, E_POISON,
         "Spins a web that pulls enemies in and slows them down.",
         "Needs no target", passive(),
         action(type_=13, **pct(30, up=1, pw=2, mg=3)),
         action(single=1.5, single_type=FLAT, mg_single=step(0.1)),
         animation=A_IDLE, color="#1C2833",
         info=[line("slow", "single_value", 30, 2), line("web radius", "single_value", 1.5, 1)],
         awaken=(A1("Webbed enemies take more damage.", 0, 100, 10, 1),
                 A1("Two webs on the path.", 0, 100, 0, 2))),
    Kind(48, "TOXIN", "Toxin", RARE, DEBUFF, E_POISON,
         "Hits the first enemy with toxic goo.\nThe goo hurts again with every later hit.",
         "First enemy on the path", attack(15, 1.0),
         action(type_=14, single=15, single_type=FLAT, up_single=step(2), pw_single=step(4),
                mg_single=step(0, XFACTOR)),
         color="#52BE80", info=[line("toxin damage", "single_value", 15, 1, 0)],
         awaken=(A1("Goo spreads on death.", 0, 100, 0, 2),
                 A1("Goo slows enemies.", 2, 100, 10, 1))),
    Kind(49, "SEER", "Seer", EPIC, DAMAGE, E_NONE,
         "Hits the first enemy.\nMuch stronger when it is the only one of its level.",
         "First enemy on the path", attack(25, 1.0, action_type=31),
         action(**pct(50, up=2, pw=4, mg=5)), color="#BB8FCE",
         info=[line("odd one bonus", "single_value", 50, 2)],
         awaken=(A1("Sees the boss coming: bonus against bosses.", 0, 100, 25, 1),
                 A1("The bonus is kept when paired.", 0, 100, 0, 1))),
    Kind(50, "COWBOY", "Cowboy", EPIC, DAMAGE, E_PHYSICAL,
         "Fires at the first enemy with two revolvers.\nExecutes enemies with little health left.",
         "First enemy on the path", attack(30, 1.1, action_type=32),
         action(**pct(10, up=0.5, pw=1, mg=1)), color="#A9652E",
         info=[line("execution threshold", "single_value", 10, 2)],
         awaken=(A1("Executions give mana.", 0, 100, 3, 1),
                 A1("Fires a third shot.", 0, 20, 0, 1))),
    Kind(51, "HYPNOTIZER", "Hypnotizer", COMMON, DEBUFF, E_NONE,
         "Hypnotizes the first enemy with a swinging watch.",
         "First enemy on the path", attack(22, 1.0), color="#8E44AD",
         awaken=(A1("Hypnotized enemies walk slower.", 2, 15, 15, 1),
                 A1("May hypnotize two enemies.", 0, 15, 0, 2))),
    Kind(52, "BABAYAGA", "Baba Yaga", LEGENDARY, DEBUFF, E_NONE,
         "Casts spells at the first enemy.\nNow and then shuffles the opponent's board.",
         "First enemy on the path", attack(35, 1.2, action_type=37),
         action(interval=15.0, probability=30, up_probability=step(1),
                mg_probability=step(2), mg_interval=step(-5, PERCENT)),
         color="#4A235A", info=[line("shuffle chance", "probability", 30, 2),
                                line("shuffle interval", "interval", 15.0, 1, 2)],
         awaken=(A1("Shuffles keep the opponent's best unit away from merges.", 0, 100, 0, 1),
                 A1("Spells curse the target.", 3, 20, 10, 1)),
         coop=dict(effect1=action(interval=15.0, probability=30, duration=5.0,
                                  up_probability=step(1), mg_probability=step(2),
                                  up_duration=step(0.2), mg_duration=step(0.5),
                                  mg_interval=step(-5, PERCENT), **pct(20)))),
    Kind(53, "SWITCHERO", "Switchero", RARE, MERGE, E_NONE,
         "Hits the first enemy.\nCan swap places with any unit; sleeps after a swap.",
         "First enemy on the path", attack(20, 1.0),
         action(type_=16, single=5, single_type=FLAT, up_single=step(-0.1), mg_single=step(-0.5)),
         action(single=3, single_type=FLAT, up_single=step(0.1), mg_single=step(0.3)),
         color="#16A085", info=[line("sleep time", "single_value", 5, 1),
                                line("shield time", "single_value", 3, 1)],
         awaken=(A1("Swaps twice before sleeping.", 0, 100, 0, 2),
                 A1("Swapped units are shielded too.", 3, 100, 0, 1))),
    Kind(54, "PIRATE", "Pirate", RARE, DEBUFF, E_PHYSICAL,
         "Fires a cannon at the least stunned enemy.\nA hit may stun it.",
         "Enemy with the fewest stuns", attack(25, 1.0, targeting=T_LOWEST_STUN, action_type=35),
         action(duration=1.0, up_duration=step(0.02), mg_duration=step(0.1),
                **pct(10, up=0.5, pw=1, mg=1)),
         action(single=-0.2, single_type=FLAT),
         color="#2E4053", info=[line("stun chance", "single_value", 10, 2),
                                line("stun duration", "duration", 1.0, 1, 2)],
         awaken=(A1("Stunned enemies drop mana.", 0, 100, 2, 1),
                 A1("Cannonballs stun every enemy they hit.", 1, 10, 0, 3))),
    Kind(55, "TRANSFORMER", "Transformer", LEGENDARY, MERGE, E_ELECTRIC,
         "Hits the first enemy.\nWhen charged, a merge turns it into a stronger unit.",
         "First enemy on the path", attack(40, 1.2, action_type=39),
         action(interval=20.0, up_interval=step(-1, PERCENT), mg_interval=step(-5, PERCENT)),
         color="#2874A6", info=[line("charge time", "interval", 20.0, 1, 2)],
         awaken=(A1("Transforms into a legendary.", 0, 20, 0, 1),
                 A1("Charges twice as fast.", 0, 100, 50, 1))),
    Kind(56, "BONE_BREAKER", "Bone Breaker", EPIC, DEBUFF, E_PHYSICAL,
         "Breaks the bones of an enemy that is not weakened yet.\nWeakened enemies take more damage.",
         "First enemy that is not weakened", attack(20, 1.0, targeting=T_NOT_DMG_TAKEN,
                                                     action_type=36),
         action(**pct(10, up=0.5, pw=1, mg=2)), color="#E5E7E9",
         info=[line("damage taken", "single_value", 10, 2)],
         awaken=(A1("Weakness lasts longer on bosses.", 3, 100, 0, 1),
                 A1("Breaks two enemies at once.", 0, 100, 0, 2))),
    Kind(57, "PEACEMAKER", "Peacemaker", EPIC, DAMAGE, E_NONE,
         "Hits the first enemy.\nStronger and faster with no neighbours in range.",
         "First enemy on the path", attack(30, 1.0, action_type=38, probability=50,
                                           multiple=(1, 2, 3)),
         action(**pct(20)), color="#F9E79F",
         info=[line("lonely damage", "probability", 50, 2), line("lonely speed", "single_value", 20, 2)],
         awaken=(A1("Range shrinks by one.", 0, 100, 1, 1),
                 A1("Peace: neighbours do not count while merging.", 0, 100, 0, 1))),
    Kind(58, "BLACKJACK", "Blackjack", LEGENDARY, DAMAGE, E_NONE,
         "Deals cards at the first enemy and those around it.\nStars on the board raise the damage up to twenty-one.",
         "First enemy on the path", attack(25, 1.0, action_type=44, radius=1.25),
         action(single=5, single_type=PERCENT, up_single=step(0.5), pw_single=step(1),
                multiple=(100,)),
         color="#1B2631", info=[line("bonus per star", "single_value", 5, 2),
                                line("blackjack bonus", "single_value", 100, 2)],
         awaken=(A1("Aces count as eleven.", 0, 100, 11, 1),
                 A1("Busting keeps half the bonus.", 0, 100, 50, 1))),
    Kind(59, "BOUNTY_HUNTER", "Bounty Hunter", LEGENDARY, DAMAGE, E_ELECTRIC,
         "Lasers the first enemy.\nEvery bounty collected raises the damage.",
         "First enemy on the path", attack(30, 1.5, action_type=42),
         action(**pct(5, up=0.5, pw=1, mg=1)), color="#B7950B",
         info=[line("bounty bonus", "single_value", 5, 2)],
         awaken=(A1("Bosses pay triple bounty.", 0, 100, 3, 1),
                 A1("Bounties give mana.", 0, 100, 2, 1))),
    Kind(60, "TOTEM", "Totem", EPIC, BUFF, E_NONE,
         "Speeds up the units next to it.",
         "Adjacent units", passive(aura=2),
         action(**pct(10, up=1, pw=2, mg=2)),
         animation=A_IDLE, aura=2, color="#A04000",
         info=[line("speed buff", "single_value", 10, 2)],
         awaken=(A1("Also speeds up diagonal units.", 0, 100, 0, 8),
                 A1("The buff doubles at merge level five.", 0, 100, 2, 1))),
    Kind(61, "ROBOT", "Robot", EPIC, DAMAGE, E_ELECTRIC,
         "Shoots the first enemy.\nIts first shot at a new enemy is much stronger.",
         "First enemy on the path", attack(25, 1.0, action_type=43),
         action(**pct(300, up=10, pw=20, mg=25)), color="#839192",
         info=[line("first shot bonus", "single_value", 300, 2)],
         awaken=(A1("The first shot pierces.", 0, 100, 0, 2),
                 A1("Every fifth shot counts as a first shot.", 0, 100, 5, 1))),
    Kind(62, "RANKED_OFFICER", "Ranked Officer", LEGENDARY, DAMAGE, E_PHYSICAL,
         "Fires at the first enemy and those around it.\nHigher ranks stun and may even destroy.",
         "First enemy on the path", attack(30, 1.1, action_type=45, radius=1.25),
         action(duration=1.0, multiple=(-0.2,), up_duration=step(0.02), mg_duration=step(0.1),
                **pct(10, up=0.5, pw=1, mg=1)),
         action(single=1, single_type=PERCENT, up_single=step(0.05), pw_single=step(0.1),
                mg_single=step(0.3)),
         color="#7B241C", info=[line("stun chance", "single_value", 10, 2),
                                line("kill chance", "single_value", 1, 2)],
         awaken=(A1("Promotion: starts one rank higher.", 0, 100, 1, 1),
                 A1("Salutes raise the row's damage.", 0, 100, 10, 3))),
    Kind(63, "NUKE_DUKE", "Nuke Duke", LEGENDARY, DAMAGE, E_FIRE,
         "Shoots the first enemy.\nNow and then drops a bomb that hits every enemy in a wide circle.",
         "First enemy on the path", attack(20, 2.0, action_type=46),
         action(single=200, single_type=FLAT, radius=2.0, up_single=step(20),
                pw_single=step(40), mg_single=step(0, XFACTOR)),
         color="#F39C12", info=[line("bomb damage", "single_value", 200, 1, 0)],
         awaken=(A1("Bombs leave burning ground.", 3, 100, 20, 1),
                 A1("Two bombs per wave.", 0, 100, 0, 2))),
]

# Buff values of kinds whose buff is read from effect1 and that have no other
# effect1 values.
BUFF_EFFECT1 = {
    16: pct(15, up=1, pw=2, mg=3),  # Clock
    36: pct(10),  # Chameleon
}

# Arena and trophies: commons are open from the start, rarer kinds unlock later.
ARENA_OF = {COMMON: 0, RARE: 1, EPIC: 3, LEGENDARY: 5}


def finish_kinds():
    for k in KINDS:
        if k.index in BUFF_EFFECT1:
            k.effect1 = action(**BUFF_EFFECT1[k.index])
    # Spread unlocks inside each rarity so the trophy road has something new often.
    seen = {}
    for k in KINDS:
        n = seen.get(k.rarity, 0)
        seen[k.rarity] = n + 1
        k.arena = 0 if k.rarity == COMMON else min(10, ARENA_OF[k.rarity] + n // 4)
        k.trophy = k.arena * 400


def coop_of(rec):
    c = OrderedDict(rec)
    c["multiple_values"] = list(rec["multiple_values"])
    return c


def coop_block(k):
    """Co-op enemies are tougher and come in larger waves: the attack's damage
    is a quarter higher there; everything else is as in PvP unless the kind
    says otherwise."""
    base = coop_of(k.base)
    if base["single_value"] > 0:
        base["single_value"] = float(round(base["single_value"] * 1.25))
    block = OrderedDict()
    block["base_action"] = base
    block["effect1"] = coop_of(k.effect1)
    block["effect2"] = coop_of(k.effect2)
    if k.coop:
        for key, rec in k.coop.items():
            block[key] = rec
    return block


def awakening(a):
    r = OrderedDict()
    r["description"] = a[0]
    r["duration"] = float(a[1])
    r["chance"] = float(a[2])
    r["buff_value"] = float(a[3])
    r["target_count"] = int(a[4])
    return r


def unit_record(k):
    r = OrderedDict()
    r["index"] = k.index
    r["id"] = "unit_" + k.const.lower()
    r["name"] = k.name
    r["desc"] = k.desc
    r["color"] = k.color
    r["targeting_info"] = k.targeting_info
    r["rarity"] = k.rarity
    r["unit_type"] = k.unit_type
    r["animation_type"] = k.animation
    r["element"] = k.element
    r["trophy_level"] = k.trophy
    r["aura"] = k.aura
    r["notes"] = ""
    r["coop"] = coop_block(k)
    r["status"] = 1
    r["arena"] = k.arena
    r["localized_name"] = k.name
    r["is_awakeable"] = 0 if k.rarity == COMMON and k.index >= 37 else 1
    r["faction_id"] = FACTIONS[k.index % len(FACTIONS)]
    r["excluded_from_chests"] = False
    r["awakening_effect1"] = awakening(k.awaken[0])
    r["awakening_effect2"] = awakening(k.awaken[1])
    r["base_action"] = k.base
    r["effect1"] = k.effect1
    r["effect2"] = k.effect2
    r["info_fields"] = damage_lines(k) + list(k.info)
    return r


def hero_effect(name, duration, duration_up, value, value_type, value_up, up_type=0):
    r = OrderedDict()
    r["name"] = name
    r["duration"] = float(duration)
    r["duration_upgrade"] = float(duration_up)
    r["duration_upgrade_type"] = 0
    r["value"] = float(value)
    r["value_type"] = value_type
    r["value_upgrade"] = float(value_up)
    r["value_upgrade_type"] = up_type
    return r


def hero_line(label, field, value, value_type, up, icon):
    r = OrderedDict()
    r["name"] = label
    r["fieldValue"] = field
    r["specVal"] = float(value)
    r["upgradeVal"] = float(up)
    r["specValType"] = value_type
    r["upgradeValType"] = 0
    r["icon"] = icon
    return r


HEROES = [
    # index, const, name, rarity, cooldown, cooldown step, description, effects
    (0, "FREEZER", "Freezer", COMMON, 25, -0.5,
     "Freezes every enemy on your side.\nFrozen enemies stop where they are.",
     [hero_effect("freeze", 3, 0.2, 0, 0, 0)]),
    (1, "SUMMONER", "Summoner", COMMON, 30, -0.5,
     "Summons two units onto your board for free.",
     [hero_effect("summon", 0, 0, 2, 0, 0)]),
    (2, "MONKEY_KING", "Monkey King", RARE, 25, -0.5,
     "Speeds up the enemies of your opponent.\nIn co-op it slows every enemy instead.",
     [hero_effect("speed", 5, 0.2, 30, 1, 2, 1)]),
    (3, "ROBIN_HOOD", "Robin Hood", RARE, 30, -0.5,
     "Steals part of the mana your opponent earns for a while.",
     [hero_effect("mana steal", 8, 0.3, 30, 1, 2, 1)]),
    (4, "MEDUSA", "Medusa", EPIC, 28, -0.5,
     "Turns the enemies on your side to stone.\nBosses resist for half the time.",
     [hero_effect("stone", 3, 0.2, 10, 1, 1, 1)]),
    (5, "SIREN", "Siren", EPIC, 30, -0.5,
     "Sings to your units: every unit attacks faster and harder for a while.",
     [hero_effect("buff", 6, 0.3, 1.3, 0, 0.02)]),
    (6, "ARCANGEL", "Arc Angel", LEGENDARY, 35, -0.5,
     "Strikes every enemy on your side with lightning\nand blesses one slot of your board.",
     [hero_effect("lightning damage", 0, 0, 300, 0, 30),
      hero_effect("damage blessing", 0, 0, 1.2, 0, 0.02),
      hero_effect("speed blessing", 0, 0, 1.2, 0, 0.02)]),
    (7, "FREYA", "Freya", LEGENDARY, 40, -0.5,
     "Restores your lives to full.\nIn co-op she brings mana instead.",
     [hero_effect("mana", 0, 0, 50, 0, 5)]),
    (8, "MRMISILLE", "Mr Missile", LEGENDARY, 35, -0.5,
     "Fires a missile at the opponent's strongest unit\nand takes one level from it.",
     [hero_effect("level drop", 0, 0, 1, 0, 0)]),
]


def hero_record(h):
    index, const, name, rarity, cooldown, cooldown_up, desc, effects = h
    r = OrderedDict()
    r["index"] = index
    r["id"] = "hero_" + const.lower()
    r["name"] = name
    r["description"] = desc
    r["rarity"] = rarity
    r["cooldown"] = float(cooldown)
    r["upgrade_cooldown"] = float(cooldown_up)
    r["upgrade_cooldown_type"] = 0
    for i, e in enumerate(effects):
        r["effect%d" % (i + 1)] = e
    r["status"] = 1
    r["trophy_level"] = [0, 0, 400, 800, 1200, 1600, 2400, 2800, 3200][index]
    r["arena"] = r["trophy_level"] // 400
    r["localized_name"] = name
    lines = [hero_line("cooldown", "interval", cooldown, 1, cooldown_up, 2)]
    for e in effects:
        if e["duration"] > 0:
            lines.append(hero_line(e["name"] + " time", "duration", e["duration"], 1,
                                   e["duration_upgrade"], 2))
        if e["value"] != 0:
            lines.append(hero_line(e["name"], "single_value", e["value"],
                                   2 if e["value_type"] == 1 else 1, e["value_upgrade"], 3))
    r["info_fields"] = lines
    return r


# Editor records of the unit models: where bullets start, the attack clip and
# the kind-specific detail objects the templates carry.
ALT_SPAWN = {15: [0.35, 1.1, 0.4], 40: [-0.3, 0.9, 0.35], 50: [-0.3, 1.0, 0.4]}
ANIMATION_OPTIONS = {40: 2, 41: 2, 50: 2}
DETAILS = {5: {"particleCount": 5}, 8: {"voodooDollCount": 12}, 19: {"vfxObjectCount": 3},
           58: {"powerupObjectCount": 3}}
NO_ATTACK_CLIP = {10, 14, 16, 18, 31, 47, 60}


def visual_record(k):
    r = OrderedDict()
    r["index"] = k.index
    r["name"] = k.const
    height = 1.6 if k.rarity == LEGENDARY else 1.2 if k.rarity == EPIC else 1.0
    r["bulletSpawnPoint"] = [0.0, round(height, 2), 0.45]
    if k.index in ALT_SPAWN:
        r["altBulletSpawnPoint"] = ALT_SPAWN[k.index]
    r["attackClipLength"] = 0.0 if k.index in NO_ATTACK_CLIP else 1.0
    r["attackAnimationOptions"] = ANIMATION_OPTIONS.get(k.index, 1)
    r["hasAttackFx"] = k.index in (19, 46)
    r["armatureScaleIncrease"] = 15.0
    r["startRotation"] = [-53.0, -180.0, 0.0]
    r["platformImage"] = "platform_" + k.const.lower()
    r["details"] = DETAILS.get(k.index, {})
    return r


def dump(value, indent=0):
    """JSON text with one record per line where a record holds only plain
    values, so the document stays readable without growing tenfold."""
    pad = " " * indent
    flat = lambda v: not isinstance(v, (dict, list)) or (
        isinstance(v, list) and all(not isinstance(x, (dict, list)) for x in v))
    if isinstance(value, dict):
        if all(flat(v) for v in value.values()):
            return json.dumps(value, ensure_ascii=False)
        items = ['%s "%s": %s' % (pad, k, dump(v, indent + 1)) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list) and not flat(value):
        items = [pad + " " + dump(v, indent + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(value, ensure_ascii=False)


def main():
    finish_kinds()
    assert [k.index for k in KINDS] == list(range(64))
    doc = OrderedDict()
    if os.path.exists(LOBBY):
        with open(LOBBY, encoding="utf-8") as f:
            doc = json.load(f, object_pairs_hook=OrderedDict)
    out = OrderedDict()
    out["locale"] = doc.get("locale", "en")
    out["version"] = doc.get("version", "1")
    out["units"] = [unit_record(k) for k in KINDS]
    out["heroes"] = [hero_record(h) for h in HEROES]
    for key, value in doc.items():
        if key not in out:
            out[key] = value
    with open(LOBBY, "w", encoding="utf-8", newline="\n") as f:
        f.write(dump(out) + "\n")
    visuals = OrderedDict()
    visuals["units"] = [visual_record(k) for k in KINDS]
    with open(VISUALS, "w", encoding="utf-8", newline="\n") as f:
        f.write(dump(visuals) + "\n")


if __name__ == "__main__":
    main()
