#!/usr/bin/env python3
"""Writes the menu and economy sections of data/lobby/lobby_config.json.

The units, heroes, spawner, bosses, arena modifiers and bot sections are kept
as they are (make_units_and_heroes.py and hand edits own them); every other
section is rebuilt here from the tables below, so the ids the sections name
stay consistent: every chest id used by the shop, the trophy road, the co-op
rewards, the seven-day rewards and the events is a chest of "chests", the
faction ids are the units' own, and deck and reward card ids are real ids.

Run from the repository root: python3 data/tools/make_lobby_sections.py
"""
import json
import os

PATH = os.path.join("data", "lobby", "lobby_config.json")
ARENAS = 12

with open(PATH, encoding="utf-8") as f:
    text = f.read()
doc = json.loads(text)

units = doc["units"]
heroes = doc["heroes"]
unit_ids = [u["id"] for u in units]
hero_ids = [h["id"] for h in heroes]


def per_arena(first, step, kind=int):
    return [kind(first + step * a) for a in range(ARENAS)]


# ---- chests: (id, name, ChestName, hours, gold, commons, rares, epics, legendaries)
CHESTS = [
    ("chest_wooden", "Wooden Chest", 0, 0.25, 20, 6, 1, 0, 0),
    ("chest_silver", "Silver Chest", 1, 3, 60, 12, 3, 0, 0),
    ("chest_gold", "Gold Chest", 2, 8, 180, 30, 8, 1, 0),
    ("chest_diamond", "Diamond Chest", 4, 12, 400, 60, 18, 3, 0),
    ("chest_legendary", "Legendary Chest", 5, 24, 800, 90, 30, 6, 1),
    ("chest_victory", "Victory Chest", 8, 1, 40, 8, 2, 0, 0),
    ("chest_coop", "Co-op Chest", 15, 2, 50, 10, 2, 0, 0),
    ("chest_hero", "Hero Chest", 18, 8, 100, 0, 0, 0, 0),
    ("chest_mega", "Mega Chest", 20, 24, 1200, 150, 45, 10, 1),
    # The quest screen's advert chest, which the tenth advert of a day opens.
    ("chest_quest_ad", "Advert Chest", 22, 3, 60, 12, 3, 0, 0),
]
chests = []
for cid, name, kind, hours, gold, common, rare, epic, legendary in CHESTS:
    hero_chest = kind == 18
    chests.append({
        "id": cid, "name": name, "time": hours * 3600, "chest": kind,
        "golds": per_arena(gold, gold // 4),
        "common_units": per_arena(common, common // 5),
        "rare_units": per_arena(rare, max(rare // 4, 0)),
        "epic_units": per_arena(epic, 0),
        "legendary_units": per_arena(legendary, 0),
        "legendary_unit_chance": per_arena(0.5 + kind * 0.1, 0.05, float),
        "common_heroes": per_arena(12 if hero_chest else 0, 2 if hero_chest else 0),
        "rare_heroes": per_arena(4 if hero_chest else 0, 1 if hero_chest else 0),
        "epic_heroes": per_arena(1 if hero_chest else 0, 0),
        "legendary_heroes": per_arena(0, 0),
        "legendary_max_hero_count": per_arena(1 if hero_chest else 0, 0),
    })
chest_ids = [c["id"] for c in chests]

# ---- trophy road: a level every 100 trophies up to 2400, one reward each.
trophy = {}
for level in range(1, 25):
    t = str(level * 100)
    k = level % 6
    if k == 1:
        reward = [{"type": 0, "amount": 100 + 20 * level}]
    elif k == 2:
        reward = [{"type": 2, "id": chest_ids[min(level // 6 + 1, 4)], "arena": min(level // 2, ARENAS - 1)}]
    elif k == 3:
        reward = [{"type": 3, "amount": 10 + level, "rarity": 1, "selection_type": 0, "card_id": ""}]
    elif k == 4:
        reward = [{"type": 8, "amount": 5, "card_type": 3,
                   "options": [unit_ids[level % len(unit_ids)], unit_ids[(level * 7) % len(unit_ids)]]}]
    elif k == 5 and level == 5:
        # The first hero level: the summon of the common hero a new player lacks.
        reward = [{"type": 4, "amount": 10, "rarity": 0, "selection_type": 1, "card_id": hero_ids[1]}]
    elif k == 5:
        reward = [{"type": 4, "amount": 2, "rarity": 2, "selection_type": 1, "card_id": hero_ids[level % len(hero_ids)]}]
    else:
        # An arena reached: gems towards the shop's first chest.
        reward = [{"type": 1, "amount": 80 + 10 * (level // 6)},
                  {"type": -1, "arena_name": "Arena %d" % (level // 6 + 1), "arena_type": level // 6}]
    trophy[t] = reward

# ---- season pass: 30 levels on both tracks. The emoji tiers grant emojis a
# new player lacks (it owns 0 to 4) and no other reward gives (the random
# deck's 5, the seven-day login's 12), one each.
PASS_EMOJIS = [6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18]


def pass_reward(level, premium):
    k = (level + (1 if premium else 0)) % 5
    if k == 0:
        return {"type": 0, "amount": 50 * (level + 1) * (2 if premium else 1)}
    if k == 1:
        return {"type": 2, "id": chest_ids[1 + level % 3]}
    if k == 2:
        return {"type": 3, "rarity": 1, "amount": 5 + level, "id": unit_ids[level % len(unit_ids)]}
    if k == 3:
        return {"type": 6, "emoji_index": PASS_EMOJIS[2 * (level // 5) + (1 if premium else 0)]}
    return {"type": 14, "avatar_index": level % 10} if premium else {"type": 1, "amount": 5 + level // 3}


season_pass = {
    "premium_chest_duration_modifier": 0.9, "id": "season_01", "name": "First Frost", "season_number": 1,
    "level_cap": 30, "highlight_indexes": [9, 19, 29],
    "expire_date": 1801000000000, "activation_date": 1798400000000,
    "main_menu_banner_asset": "sp_banner_main", "inside_banner_asset": "sp_banner_inside",
    "character_asset": "sp_character", "top_panel_background_asset": "sp_top_bg",
    "top_panel_slider_asset": "sp_top_slider", "quests_panel_asset": "sp_quests",
    "main_menu_background_asset": "sp_main_bg", "is_leaderboard_active": True, "gem_boost_cost": 100,
    "sp_rewards": {str(10 * (i + 1)): pass_reward(i, False) for i in range(30)},
    "spp_rewards": {str(10 * (i + 1)): pass_reward(i, True) for i in range(30)},
    "grind": {"step": 20, "type": 0, "token_required": 20, "amount": 150},
}

# ---- news, mails and knowledge
news = [
    {"id": "news_welcome", "title": "Welcome, defender", "type": 0,
     "html_content": "<h1>Welcome!</h1><p>Merge your units, hold the path &amp; win trophies.</p>"
                     "<ul><li>Summon with mana</li><li>Merge equal ranks</li></ul>",
     "expiration_date": 1830000000000, "creation_date": 1798000000000, "banner_asset": "news_banner_welcome",
     "action_buttons": [{"link": "shop", "text": "Open shop", "type": 1}]},
    {"id": "news_season", "title": "Season one", "type": 1,
     "html_content": "<p><strong>First Frost</strong> is here. <span style=\"color: rgb(230, 60, 40);\">Hot</span> "
                     "rewards wait on the pass <label class=\"emoji\" data-name=\"arrow_right\">arrow</label></p>",
     "expiration_date": 1801000000000, "creation_date": 1798400000000, "banner_asset": "news_banner_season",
     "action_buttons": []},
    {"id": "news_ios_only", "title": "For the other store", "type": 0, "condition": {"value": "ios"},
     "html_content": "<p>Not shown here.</p>", "expiration_date": 1830000000000, "creation_date": 1798000000000},
]
mails = [
    {"id": "mail_welcome", "title": "A gift to start", "body": "Here are some gems for your first chests.",
     "rewards": [{"type": 1, "amount": 50}], "expiration_date": 1830000000000},
]
wiki = [
    {"index": 0, "name": "Basics", "data": [
        {"name": "Merging", "id": "wiki_merging", "banner_asset": "wiki_merge",
         "description": {"ops": [{"insert": "Merge", "attributes": {"bold": True, "header": 1}},
                                 {"insert": " two units of the same kind and rank.\n"}]},
         "rewards": [{"type": 1, "amount": 5}]},
        {"name": "Mana", "id": "wiki_mana",
         "description": {"ops": [{"insert": "Every defeated enemy gives mana.\n"}]}, "rewards": []}]},
    {"index": 1, "name": "Heroes", "data": [
        {"name": "Spells", "id": "wiki_spells", "banner_asset": "wiki_spells",
         "description": {"ops": [{"insert": "Heroes cast a spell when their cooldown ends.",
                                  "attributes": {"italic": True, "color": "#2050c0"}}]},
         "rewards": [{"type": 0, "amount": 100}]}]},
]

# ---- shop
shop = {
    "exchange": {"gold_packs": [{"amount": 150, "price": 10}, {"amount": 1000, "price": 60},
                               {"amount": 10000, "price": 500}],
                 "gem_packs": [{"amount": 80, "price": 0.99}, {"amount": 500, "price": 4.99},
                               {"amount": 1200, "price": 9.99}]},
    "chests": [{"chest_id": "chest_gold", "price": 150, "unlock_arena": 0,
                "legendary_unit_chance": per_arena(1.0, 0.1, float), "legendary_hero_chance": per_arena(0.2, 0.05, float)},
               {"chest_id": "chest_diamond", "price": 300, "unlock_arena": 2,
                "legendary_unit_chance": per_arena(2.0, 0.1, float)},
               {"chest_id": "chest_mega", "price": 900, "unlock_arena": 5,
                "legendary_unit_chance": per_arena(5.0, 0.2, float), "legendary_hero_chance": per_arena(1.0, 0.1, float)}],
    "spin_rewards": [{"probability": 40, "reward": {"type": 0, "amount": 200}},
                     {"probability": 30, "reward": {"type": 1, "amount": 10}},
                     {"probability": 20, "reward": {"type": 2, "id": "chest_silver"}},
                     {"probability": 10, "reward": {"type": 3, "id": unit_ids[10], "rarity": 3, "amount": 1}}],
}

# ---- experience road: 40 levels; "min_exp" is the experience at which the
# level starts (the player-level table: level 1 at 0, each level 50 more than
# the one before it asks).
experience = {}
for level in range(1, 41):
    rewards = [{"type": 0, "amount": 100 * level}]
    if level % 5 == 0:
        rewards.append({"type": 1, "amount": 5 * level // 5})
    experience["level_%d" % level] = {"rewards": rewards, "cooldown_reduction_percentage": 2 if level % 10 else 3,
                                      "min_exp": 25 * (level - 1) * level}

# ---- seven-day login
seven_day_rewards = {
    "day_1": {"name": "Day 1", "rewards": [{"type": 0, "amount": 200}]},
    "day_2": {"name": "Day 2", "rewards": [{"type": 1, "amount": 10}]},
    "day_3": {"name": "Day 3", "rewards": [{"type": 2, "chest_id": "chest_silver"}]},
    "day_4": {"name": "Day 4", "rewards": [{"type": 3, "amount": 20, "rarity": 1, "selection_type": 0}]},
    "day_5": {"name": "Day 5", "rewards": [{"type": 0, "amount": 500}, {"type": 1, "amount": 20}]},
    "day_6": {"name": "Day 6", "rewards": [{"type": 6, "emoji_index": 12}]},
    "day_7": {"name": "Day 7", "rewards": [{"type": 2, "chest_id": "chest_gold"},
                                           {"type": 4, "amount": 3, "rarity": 1, "id": hero_ids[3], "selection_type": 1}]},
}

# ---- resources: 13 card ranks x 4 rarities
def rank_row(r):
    return {name: {"fragment_count": (r + 1) * (2 + j) * 5, "gold": (r * r + 1) * 25 * (j + 1), "count": (r + 1) * 2 * (4 - j),
                   "exp": (r + 1) * 4 * (j + 1), "crit_damage": 2 + j}
            for j, name in enumerate(["common", "rare", "epic", "legendary"])}


resources = {
    "tips": ["Merge two equal units to rank them up.", "Heroes cast when their cooldown ends.",
             "Power-ups raise every unit of that kind.", "Bosses come after every wave."],
    "arena_trophy_thresholds": [0, 300, 600, 1000, 1400, 1800, 2300, 2800, 3400, 4000, 4700, 5500],
    "league_trophy_threshold": 5500,
    "card_upgrade_map": {"rank_%d" % (r + 1): rank_row(r) for r in range(13)},
    "max_ad_count": 10,
    "coop_endgame_rewards": [{"gold": 20 * (w + 1), "chest": "chest_coop" if w % 5 == 4 else ""} for w in range(20)],
    "survey_min_trophy": 400, "survey_max_trophy": 3000,
    "base_critical_damage": 200, "base_critical_rate": 5,
}

# ---- game-mode events (ids of the event decks' event types)
def event_rewards(k):
    return {"r%d" % i: [r] for i, r in enumerate([
        {"type": 0, "amount": 100 * k}, {"type": 2, "id": "chest_gold"},
        {"type": 3, "rarity": 2, "amount": 3}, {"type": 6, "emoji_index": 910}, {"type": 14, "avatar_index": 4}])}


# The random-deck run's twelve rewards, one a win; keys sort in their order.
def random_deck_rewards():
    return {"r%02d" % i: [r] for i, r in enumerate([
        {"type": 0, "amount": 100}, {"type": 1, "amount": 5}, {"type": 2, "id": "chest_silver"},
        {"type": 3, "rarity": 0, "amount": 5}, {"type": 0, "amount": 200}, {"type": 6, "emoji_index": 5},
        {"type": 2, "id": "chest_gold"}, {"type": 1, "amount": 10}, {"type": 4, "rarity": 0, "amount": 2},
        {"type": 3, "rarity": 1, "amount": 3}, {"type": 14, "avatar_index": 4}, {"type": 2, "id": "chest_diamond"}])}


rules = [{"icon": 1, "name": "Challenge", "text": "Win with the event's card levels."},
         {"icon": 2, "name": "Three losses", "text": "The run ends after three losses."}]
events = [
    {"id": "challenge", "type": 1, "start_date": 1798400000000, "end_date": 1801000000000,
     "event_page_asset": "event_challenge_page", "inside_asset": "event_challenge_inside",
     "short_description": "Fixed levels, real rewards.", "info_fields": rules,
     "critical_damage": 220, "critical_rate": 6, "modifier_type": 1, "card_level": 9, "ticket_gem_value": 20,
     "arena": 3, "rewards": event_rewards(1)},
    # A second running challenge (the Valentines modifier) and one not yet started.
    {"id": "valentines_challenge", "type": 1, "start_date": 1798400000000, "end_date": 1801000000000,
     "event_page_asset": "event_challenge_page", "inside_asset": "event_challenge_inside",
     "short_description": "Two hearts, one deck.",
     "info_fields": [{"icon": 8, "name": "Valentines", "text": "A challenge for the season of hearts."},
                     {"icon": 1, "name": "Event levels", "text": "Every card plays at the event's level."},
                     {"icon": 0, "name": "Three losses", "text": "The run ends after three losses."}],
     "critical_damage": 200, "critical_rate": 5, "modifier_type": 5, "card_level": 7, "ticket_gem_value": 30,
     "arena": 4, "rewards": {"r0": [{"type": 0, "amount": 150}], "r1": [{"type": 1, "amount": 10}],
                             "r2": [{"type": 2, "id": "chest_silver"}], "r3": [{"type": 3, "rarity": 1, "amount": 5}],
                             "r4": [{"type": 0, "amount": 400}], "r5": [{"type": 14, "avatar_index": 5}]}},
    {"id": "monster_rush_challenge", "type": 1, "start_date": 1801000000000, "end_date": 1803600000000,
     "event_page_asset": "event_challenge_page", "inside_asset": "event_challenge_inside",
     "short_description": "Waves come twice as thick.",
     "info_fields": [{"icon": 5, "name": "Monster Rush", "text": "More monsters in every wave."},
                     {"icon": 0, "name": "Three losses", "text": "The run ends after three losses."}],
     "critical_damage": 200, "critical_rate": 5, "modifier_type": 3, "card_level": 8, "ticket_gem_value": 40,
     "arena": 5, "rewards": {"r0": [{"type": 0, "amount": 200}], "r1": [{"type": 2, "id": "chest_gold"}],
                             "r2": [{"type": 1, "amount": 25}]}},
    {"id": "random_kravo", "type": 2, "start_date": 1798400000000, "end_date": 1801000000000,
     "info_fields": [{"icon": 3, "name": "Random decks", "text": "Pick from random decks."}],
     "card_level": 8, "arena": 2, "unlocked_arena": 1, "rewards": random_deck_rewards()},
    # The treasure hunt: spins pay tokens, cannon balls or menu rewards; a shot
    # opens a barrel whose "cb_rewards" entry its stored reward index names;
    # every fourth opened barrel reaches the next "road_rewards" milestone.
    {"id": "treasure-hunt", "type": 4, "start_date": 1798400000000, "end_date": 1801000000000,
     "info_fields": [{"icon": 11, "name": "Treasure hunt", "text": "Spin for cannon balls and fire at the barrels."},
                     {"icon": 12, "name": "Tokens", "text": "Event quests pay the spin tokens."},
                     {"icon": 13, "name": "Milestones", "text": "Every fourth barrel opens a milestone reward."}],
     "spin_price": 1, "unlocked_arena": 1,
     "spin_rewards": [{"probability": 30, "reward": {"type": 16, "amount": 1}},
                      {"probability": 15, "reward": {"type": 16, "amount": 2}},
                      {"probability": 20, "reward": {"type": 0, "amount": 50}},
                      {"probability": 12.5, "reward": {"type": 15, "amount": 1}},
                      {"probability": 10, "reward": {"type": 1, "amount": 3}},
                      {"probability": 7.5, "reward": {"type": 3, "rarity": 0, "amount": 4}},
                      {"probability": 4, "reward": {"type": 2, "id": "chest_silver"}},
                      {"probability": 1, "reward": {"type": 4, "rarity": 0, "amount": 1}}],
     "cb_rewards": [{"type": 0, "amount": 100}, {"type": 0, "amount": 300}, {"type": 1, "amount": 5},
                    {"type": 3, "rarity": 0, "amount": 5}, {"type": 2, "id": "chest_silver"},
                    {"type": 2, "id": "chest_gold"}, {"type": 1, "amount": 15}, {"type": 2, "id": "chest_diamond"}],
     "road_rewards": [{"type": 1, "amount": 25}, {"type": 2, "id": "chest_gold"}, {"type": 3, "rarity": 1, "amount": 5},
                      {"type": 2, "id": "chest_legendary"}]},
]

# The themed event: its pass road (tiers every 40 tokens, then a grind level
# every 100), a roulette of eight slots with milestones at 10, 30 and 60
# spins, three token offers for gems, the shop and three collections (their
# names sort in rarity order, as readers that sort an object's keys see them).
def themed_pass_reward(level, premium):
    k = (level + (2 if premium else 0)) % 4
    if k == 0:
        return {"type": 0, "amount": 80 * (level + 1)}
    if k == 1:
        return {"type": 17, "amount": 2 + level // 2}
    if k == 2:
        return {"type": 18, "amount": 10 + 5 * level}
    return {"type": 3, "rarity": level % 3, "amount": 3 + level, "id": unit_ids[level % len(unit_ids)]}


themed_event = {
    "id": "winter_festival", "type": 5, "start_date": 1798400000000, "end_date": 1801000000000,
    "event_page_asset": "tlo_winter_page", "inside_asset": "tlo_winter_inside",
    "short_description": "Spin, collect and climb the festival road.",
    "info_fields": [{"icon": 1, "name": "Winter Festival", "text": "Win the festival unit on the pass."},
                    {"icon": 2, "name": "Emojis", "text": "Premium rows hold festival emojis."},
                    {"icon": 3, "name": "Ice crystals", "text": "Spend ice crystals in the festival shop."},
                    {"icon": 4, "name": "Snowflakes", "text": "Spin the roulette with snowflakes."}],
    "name": "Winter Festival", "soft_currency_name": "Snowflakes", "hard_currency_name": "Ice Crystals",
    "event_unit_id": "unit_ice",
    "hard_currency_tooltip_text": "Ice crystals buy cards in the festival shop.",
    "soft_currency_tooltip_text": "Snowflakes spin the festival roulette.",
    "event_token_tooltip_text": "Festival tokens move you up the festival road.",
    "event_pass_road": {
        "ep_rewards": {str(40 * i): themed_pass_reward(i, False) for i in range(12)},
        "epp_rewards": {str(40 * i): themed_pass_reward(i, True) for i in range(12)},
        "grind": {"step": 100, "type": 0, "token_required": 100, "amount": 200}, "level_cap": 30},
    "spin_rewards": [{"probability": 25, "reward": {"type": 0, "amount": 120}},
                     {"probability": 20, "reward": {"type": 19, "amount": 15}},
                     {"probability": 15, "reward": {"type": 18, "amount": 20}},
                     {"probability": 12, "reward": {"type": 20, "rarity": 0, "amount": 1}},
                     {"probability": 10, "reward": {"type": 1, "amount": 8}},
                     {"probability": 8, "reward": {"type": 20, "rarity": 1, "amount": 1}},
                     {"probability": 6, "reward": {"type": 3, "id": "unit_ice", "rarity": 1, "amount": 4}},
                     {"probability": 4, "reward": {"type": 20, "rarity": 2, "amount": 1}}],
    "spin_milestone_rewards": [{"spin_amount": 10, "reward": {"type": 1, "amount": 20}},
                               {"spin_amount": 30, "reward": {"type": 18, "amount": 60}},
                               {"spin_amount": 60, "reward": {"type": 2, "id": "chest_legendary"}}],
    "spin_currency_offers": [{"reward": {"amount": 5}, "price": 20}, {"reward": {"amount": 12}, "price": 45},
                             {"reward": {"amount": 30}, "price": 100}],
    "ad_currency_amount": 3,
    "currency_for_ad": "Watch an advert for 3 snowflakes", "milestone_tooltip": "Spin to reach the next prize",
    "more_currency": "More snowflakes",
    "shop": {"shop_title": "Festival Shop", "hard_currency_offers_title": "Festival deals",
             "currency_offers": [
                 {"limit": 3, "price": 60, "reward": {"type": 3, "id": "unit_ice", "rarity": 1, "amount": 5}},
                 {"limit": 0, "price": 40, "reward": {"type": 0, "amount": 500}},
                 {"limit": 1, "price": 150, "reward": {"type": 4, "id": hero_ids[0], "rarity": 0, "amount": 2}}],
             "gem_offers": [
                 {"limit": 0, "price": 30, "title": "Silver box", "asset_ref": "tlo_offer_silver",
                  "rewards": [{"type": 20, "amount_type": 0, "rarity": 0, "amount": 2}]},
                 {"limit": 0, "price": 60, "title": "Golden box", "asset_ref": "tlo_offer_gold",
                  "rewards": [{"type": 20, "amount_type": 0, "rarity": 1, "amount": 2}]},
                 {"limit": 0, "price": 120, "title": "Festival bundle", "asset_ref": "tlo_offer_bundle",
                  "rewards": [{"type": 20, "amount_type": 0, "rarity": 2, "amount": 1},
                              {"type": 20, "amount_type": 0, "rarity": 1, "amount": 2}]}]},
    "collections": {"0_silver": {"exchange_token_count": 40}, "1_golden": {"exchange_token_count": 100},
                    "2_diamond": {"exchange_token_count": 250}},
}
events.append(themed_event)

# The career: stages of quests in the quest format ("type", "required_amount",
# "description", "reward"), each stage with its own reward.
def career_quest(kind, required, description, reward, **extra):
    return dict({"type": kind, "required_amount": required, "amount": 0, "description": description,
                 "reward": reward}, **extra)


career_quests = {"stages": [
    {"quests": [career_quest(17, 100, "Gain 100 gold", {"gold": 50}),
                career_quest(15, 1, "Open a chest", {"gem": 5}),
                career_quest(38, 1, "Watch an advert", {"gold": 100})],
     "reward": {"chests": [{"id": "chest_silver", "amount": 1}]}},
    {"quests": [career_quest(59, 3, "Play 3 matches", {"gold": 150}),
                career_quest(32, 5, "Obtain 5 cards", {"gem": 10}, rarity=4)],
     "reward": {"gold": 300}},
    {"quests": [career_quest(4, 2, "Win 2 battles", {"gold": 200}),
                career_quest(36, 2, "Upgrade 2 units to level 3", {"gem": 15}, level=3)],
     "reward": {"gem": 20}},
    {"quests": [career_quest(17, 1000, "Gain 1000 gold", {"gold": 300}),
                career_quest(15, 3, "Open 3 chests", {"chests": [{"id": "chest_gold", "amount": 1}]})],
     "reward": {"chests": [{"id": "chest_gold", "amount": 2}]}},
    {"quests": [career_quest(4, 10, "Win 10 battles", {"gem": 30})],
     "reward": {"gem": 50}},
]}

matchmaking_texts = {"reconnecting": "Reconnecting", "lookingbattle": "Looking for a battle",
                     "lookingcoop": "Looking for a partner", "waitingforopponent": "Waiting for the opponent",
                     "matchfound": "Match found", "matchisfinished ": "The match is over"}

passive_events = [
    {"id": "gold_rush", "passive_event_type": 0, "start_date": 1798400000000, "end_date": 1799000000000,
     "threshold": 3, "event_icon": 1, "popup_header": "Gold rush", "popup_subheader": "Double gold",
     "popup_info": "Every win pays double gold.", "event_asset": "passive_gold_rush"},
    {"id": "chest_sale", "passive_event_type": 1, "start_date": 1799000000000, "end_date": 1799600000000,
     "threshold": 20, "event_icon": 2, "popup_header": "Chest sale", "popup_subheader": "20 % off",
     "popup_info": "Shop chests cost less.", "event_asset": "passive_chest_sale"},
]

FACTIONS = [("faction_ember", "Ember"), ("faction_frost", "Frost"), ("faction_wild", "Wild"), ("faction_shadow", "Shadow")]
faction_data = [{"id": fid, "name": name, "description": "The %s faction." % name, "display_index": i,
                 "units": [{"name": u["name"], "id": u["id"]} for u in units if u["faction_id"] == fid]}
                for i, (fid, name) in enumerate(FACTIONS)]


def skill(sid, kind, pvp, coop, duration=0):
    side = lambda values: {"description": "%s." % sid, "value": {"duration": duration,
                                                                 "effects": [{"type": t, "amount": a} for t, a in values]}}
    return {"id": sid, "name": sid.replace("_", " ").title(), "description": "Faction skill %s." % sid, "type": kind,
            "skill_data": {"pvp": side(pvp), "coop": side(coop)}}


skill_data = [skill("skill_cashback", 1, [(0, 5)], [(0, 3)]), skill("skill_speed_up", 4, [(1, 4)], [(1, 3)]),
              skill("skill_mana_gift", 5, [(0, 10), (0, 20), (0, 30)], [(0, 10), (0, 20)], duration=20),
              skill("skill_critical_favor", 7, [(1, 2)], [(1, 2)])]

# The mini tournament of the local backend, which enters each player at
# login while it runs; one reward a place, in place order.
mini_tournaments = [
    {"id": "mini_first_frost", "name": "First Frost Cup", "start_date": 1798400000000, "end_date": 1801000000000,
     "rewards": [{"type": 2, "chest_id": "chest_legendary", "amount": 1}, {"type": 2, "chest_id": "chest_diamond", "amount": 1},
                 {"type": 2, "chest_id": "chest_gold", "amount": 1}, {"type": 2, "chest_id": "chest_silver", "amount": 2},
                 {"type": 2, "chest_id": "chest_silver", "amount": 1}, {"type": 1, "amount": 20},
                 {"type": 1, "amount": 10}, {"type": 0, "amount": 500}, {"type": 0, "amount": 300},
                 {"type": 0, "amount": 200}]},
]

generated = {
    "config": {"is_helpshift_loading_active": True, "user_ab_section": 0, "default_match_connection_mode": 0,
               "client_side_leaderboard_update": True, "is_pvp_active": True, "is_coop_active": True,
               "is_friendly_pvp_active": True, "is_friendly_coop_active": True, "is_random_kravo_active": True,
               "is_events_kravo_active": True, "match_end_survey_active": True, "matchmaking_match_load_delay": 1.5},
    "chests": chests, "trophy": trophy, "season_pass": season_pass, "news": news, "mails": mails, "shop": shop,
    "experience": experience, "wiki": wiki, "seven_day_rewards": seven_day_rewards, "resources": resources,
    "critical_damage_data": {"base_critical_damage": 200, "base_critical_rate": 5},
    "events": events, "career_quests": career_quests, "matchmaking_texts": matchmaking_texts,
    "passive_events": passive_events,
    "faction_config": {"enabled": True, "picked_faction": "faction_ember", "picked_skill": "skill_speed_up",
                       "last_edit_time": 1798400000000, "schedule": 604800000},
    "faction_data": faction_data, "skill_data": skill_data,
    "afk_detector_config": {"is_enabled": True},
    "mini_tournaments": mini_tournaments,
}

# The sections kept keep their text; the generated ones follow them, each on
# one line, and replace an earlier run's.
body = text.rstrip()
assert body.endswith("}")
body = body[:-1].rstrip()
cuts = [body.find('\n "%s": ' % key) for key in generated]
cuts = [c for c in cuts if c >= 0]
if cuts:
    body = body[:min(cuts)].rstrip().rstrip(",")
lines = [body + ","] + [' "%s": %s,' % (k, json.dumps(v, ensure_ascii=False)) for k, v in generated.items()]
lines[-1] = lines[-1].rstrip(",")
with open(PATH, "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n}\n")
json.loads(open(PATH, encoding="utf-8").read())
