/*
 * Runs a timed onboarding event out of the player's JSON record and answers its two claim routes.
 * AdvanceZeroToHero stamps the begin date, without which Running lets neither a match count nor a
 * claim pass. RecordZeroToHeroMatch then feeds the sums in "mission_data", and Reached compares
 * these and other stored counters with a mission's amount. A claimed mission can pay points, and a
 * reward claim measures that total against the reward's key. The lobby is read for card rarities,
 * arenas and chests.
 */
#include "backend/local/zero_to_hero_routes.h"

#include <algorithm>
#include <vector>

#include "backend/local/lobby_rules.h"
#include "backend/local/route_helpers.h"
#include "core/epoch_time.h"

namespace backend::local {

using nlohmann::json;
using namespace routes;

namespace {

// Caps one grant or one match counter: an amount of 5,000,000 counts as 1,000,000, and a negative
// one as 0.
constexpr int64_t kMaxAmount = 1'000'000;

// Returns a reference into the player's record, or to a shared empty object when a level is
// missing or of the wrong type, so callers can iterate or take the size without a test.
const json& Definitions(const json& player, const char* key) {
  static const json kEmpty = json::object();
  const auto it = player.find("zero_to_hero_mission_data");
  if (it == player.end() || !it->is_object()) return kEmpty;
  const auto list = it->find(key);
  return list != it->end() && list->is_object() ? *list : kEmpty;
}

// The days' mission lists in day order (the definitions' keys "1", "2", ...).
std::vector<const json*> Days(const json& player) {
  // The pointers lead into the player's record and hold while the definitions stay unchanged. A
  // day that is no array keeps its place as nullptr, so the entries after it do not shift.
  std::vector<const json*> days;
  for (const auto& [key, missions] : Definitions(player, "missions").items())
    days.push_back(missions.is_array() ? &missions : nullptr);
  return days;
}

// Gets or creates the object under the key. A value of another type is dropped for an empty
// object, so the caller can index the result at once.
json& Object(json& parent, const char* key) {
  json& v = parent[key];
  if (!v.is_object()) v = json::object();
  return v;
}

json& Array(json& parent, const char* key) {
  json& v = parent[key];
  if (!v.is_array()) v = json::array();
  return v;
}

// A flag list at least `size` long, missing flags false and others kept.
void Size(json& flags, size_t size) {
  // Entries that are no booleans become false, so a later get<bool>() cannot throw. The list is
  // never shortened: [true, 1] sized to 3 gives [true, false, false], and sized to 1 gives [true,
  // false].
  if (!flags.is_array()) flags = json::array();
  for (auto& f : flags)
    if (!f.is_boolean()) f = false;
  while (flags.size() < size) flags.push_back(false);
}

// The end is exclusive: a begin of 1,000 runs up to 864,000,999. A begin of 0 means the event has
// not started.
bool Running(const json& player, int64_t nowMs) {
  const int64_t begin = Number(player.value("zero_to_hero_begin_date", json(0)));
  return begin > 0 && nowMs >= begin && nowMs < begin + kZeroToHeroDurationMs;
}

// json's value() throws on anything but an object, hence the test; a missing counter reads as 0.
int64_t Counter(const json& parent, const char* key) {
  return parent.is_object() ? Number(parent.value(key, json(0))) : 0;
}

// The lobby's rarity of a card, -1 when the lobby lacks it.
int64_t Rarity(const json& lobby, const char* kind, const std::string& id) {
  // Indexing a const json with a missing key is undefined, so contains() has to come before
  // lobby[kind].
  if (!lobby.is_object() || !lobby.contains(kind) || !lobby[kind].is_array()) return -1;
  for (const auto& c : lobby[kind])
    if (c.is_object() && Text(c, "id") == id) return Number(c.value("rarity", json(-1)), -1);
  return -1;
}

// Whether the player's own record reaches the mission's target; the same
// conditions the phone shows, measured on the stored counters.
bool Reached(const json& player, const json& mission, int64_t day, const json& lobby) {
  const int64_t target = Number(mission.value("amount", json(0)));
  // value() falls back to the default only for a missing key. A stored value of the wrong type
  // comes through, so the uses below test is_object() or is_array() again.
  const json profile = player.value("profile", json::object());
  const json sums = player.value("mission_data", json::object());
  // Picks the card collection for types 9 to 13; a mission without "card_type" counts units.
  const char* kind = Number(mission.value("card_type", json(0))) == 0 ? "units" : "heroes";
  const json cards = player.value(kind, json::object());
  auto countCards = [&](auto&& matches) {
    int64_t n = 0;
    if (cards.is_object())
      for (const auto& [id, card] : cards.items())
        if (card.is_object() && matches(id, card)) n += 1;
    return n;
  };
  // A card without a level counts as level 1, which is no upgrades.
  auto level = [](const json& card) { return Number(card.value("level", json(1)), 1); };
  switch (Number(mission.value("type", json(-1)), -1)) {
    // Looks at the login flag of the mission's own day, not of today, and ignores the target. A
    // login on day 3 therefore still satisfies that day's mission on day 5.
    case 0: {
      const json logins = sums.is_object() ? sums.value("claimable_login_missions", json::array()) : json::array();
      return logins.is_array() && day < static_cast<int64_t>(logins.size()) &&
             logins[static_cast<size_t>(day)].is_boolean() && logins[static_cast<size_t>(day)].get<bool>();
    }
    case 1: return Counter(profile, "victories") + Counter(profile, "defeats") >= target;
    case 2: return Counter(profile, "victories") >= target;
    case 3: return Counter(sums, "pvp_mobs_killed") >= target;
    case 4: return Counter(sums, "pvp_mini_bosses_killed") >= target;
    case 5: return Counter(sums, "pvp_bosses_killed") >= target;
    case 6: {
      const json coop = player.value("coop_results", json::array());
      return (coop.is_array() ? static_cast<int64_t>(coop.size()) : 0) >= target;
    }
    case 7: return Counter(profile, "best_wave") >= target;
    case 8: return HighestArena(player, lobby) >= target;
    case 9: return countCards([](const std::string&, const json&) { return true; }) >= target;
    case 10: {
      const int64_t wanted = Number(mission.value("level", json(0)));
      return countCards([&](const std::string&, const json& card) { return level(card) >= wanted; }) >= target;
    }
    case 11: {
      // A held card that the lobby lacks has rarity -1, so it does not match a wanted rarity of 0
      // or more.
      const int64_t wanted = Number(mission.value("rarity", json(0)));
      return countCards([&](const std::string& id, const json&) { return Rarity(lobby, kind, id) == wanted; }) >= target;
    }
    case 12: {
      // Sums the levels above 1: cards at levels 1, 3 and 4 give 0 + 2 + 3 = 5 upgrades.
      int64_t upgrades = 0;
      if (cards.is_object())
        for (const auto& [id, card] : cards.items())
          if (card.is_object()) upgrades += std::max<int64_t>(0, level(card) - 1);
      return upgrades >= target;
    }
    case 13: {
      const std::string id = Text(mission, "card_id");
      return cards.is_object() && cards.contains(id) && cards[id].is_object() && level(cards[id]) - 1 >= target;
    }
    case 14: return Counter(player, "silver_chests_opened") >= target;
    case 15: return Counter(player, "gold_spent") >= target;
    case 16: return Counter(sums, "pvp_fast_monster_killed") >= target;
    case 17: return Counter(sums, "pvp_hero_spell_used") >= target;
    default: return false;
  }
}

// The mission's grant: its points into the player's total, its gold or gem
// into the wallet; the reward object the phone writes.
json GrantMission(json& player, const json& mission) {
  // Repeated entries of one type add up in the answer as they do in the wallet: gold 100 and gold
  // 50 report "gold": 150. Entries of other types or without a positive amount are left out of
  // both.
  json out = json::object();
  const json rewards = mission.value("reward", json::array());
  if (!rewards.is_array()) return out;
  for (const auto& r : rewards) {
    if (!r.is_object()) continue;
    const int64_t amount = std::clamp<int64_t>(Number(r.value("amount", json(0))), 0, kMaxAmount);
    if (amount <= 0) continue;
    switch (Number(r.value("type", json(-1)), -1)) {
      case 0: Add(player, "gold", amount); out["gold"] = Number(out.value("gold", json(0))) + amount; break;
      case 1: Add(player, "gem", amount); out["gem"] = Number(out.value("gem", json(0))) + amount; break;
      case 12:
        Add(player, "zero_to_hero_points", amount);
        out["zero_to_hero_points"] = Number(out.value("zero_to_hero_points", json(0))) + amount;
        break;
      default: break;
    }
  }
  return out;
}

// Returns just what was granted, so an empty object means nothing was. A chest goes by its
// "chest_id" and ignores the amount.
json GrantReward(json& player, const json& reward, const json& lobby) {
  const int64_t amount = std::clamp<int64_t>(Number(reward.value("amount", json(0))), 0, kMaxAmount);
  switch (Number(reward.value("type", json(-1)), -1)) {
    case 0:
      if (amount <= 0) return json::object();
      Add(player, "gold", amount);
      return {{"gold", amount}};
    case 1:
      if (amount <= 0) return json::object();
      Add(player, "gem", amount);
      return {{"gem", amount}};
    case 2: return GrantLobbyChest(player, lobby, Text(reward, "chest_id"));
    default: return json::object();
  }
}

}  // namespace

int64_t ZeroToHeroDayIndex(const json& player, int64_t nowMs) {
  const int64_t begin = Number(player.value("zero_to_hero_begin_date", json(0)));
  if (begin <= 0) return -1;
  return core::CurrentEpochTime::GetHowManyDaysPassed(begin, nowMs) - 1;
}

// Can run repeatedly: a positive begin date is kept, and sizing leaves set flags alone.
void AdvanceZeroToHero(json& player, int64_t nowMs) {
  if (!player.is_object()) return;
  if (Number(player.value("zero_to_hero_begin_date", json(0))) <= 0) player["zero_to_hero_begin_date"] = nowMs;
  // These pointers survive the inserts below, because json keeps objects in a std::map, whose
  // nodes do not move when other keys are added.
  const std::vector<const json*> days = Days(player);
  json& road = Object(player, "zero_to_hero_mission_road");
  for (size_t d = 0; d < days.size(); ++d) Size(road[std::to_string(d + 1)], days[d] ? days[d]->size() : 0);
  Size(player["zero_to_hero_reward_road"], Definitions(player, "rewards").size());
  json& logins = Object(player, "mission_data")["claimable_login_missions"];
  Size(logins, days.size());
  // The flag lists are sized even outside the event, but a login is marked only while it runs.
  if (!Running(player, nowMs)) return;
  const int64_t day = ZeroToHeroDayIndex(player, nowMs);
  // The event lasts 240 hours from its begin while game days turn at a fixed hour, so a start in
  // mid-day reaches an eleventh game day. Its index, 10, has no flag among ten.
  if (day >= 0 && day < static_cast<int64_t>(logins.size())) logins[static_cast<size_t>(day)] = true;
}

void RecordZeroToHeroMatch(json& player, const json& questData, int64_t nowMs) {
  if (!player.is_object() || !questData.is_object() || !Running(player, nowMs)) return;
  json& sums = Object(player, "mission_data");
  const std::pair<const char*, const char*> kCounters[] = {{"pvp_mobs_killed", "mobKillCount"},
                                                           {"pvp_mini_bosses_killed", "anyMiniBossKillCount"},
                                                           {"pvp_bosses_killed", "anyBossKillCount"},
                                                           {"pvp_fast_monster_killed", "fastMonsterKillCount"},
                                                           {"pvp_hero_spell_used", "spellUsed"}};
  // Pairs the stored sum with the report's own name for it: a "mobKillCount" of 37 adds 37 to
  // "pvp_mobs_killed". Zero or negative counts add nothing.
  for (const auto& [sum, counter] : kCounters) {
    const int64_t n = std::clamp<int64_t>(Counter(questData, counter), 0, kMaxAmount);
    if (n > 0) Add(sums, sum, n);
  }
}

std::optional<ActionAnswer> ZeroToHeroAction(json& player, const std::string& route, const json& body,
                                             const json& lobby, int64_t nowMs) {
  if (route == Path(Action::CollectZeroToHeroMission)) {
    const int64_t day = IntField(body, "day"), index = IntField(body, "item_index");
    const std::vector<const json*> days = Days(player);
    // The request counts days from 1 and the vector from 0; the range test must precede the
    // pointer test, which indexes with day - 1.
    if (day < 1 || day > static_cast<int64_t>(days.size()) || !days[static_cast<size_t>(day - 1)])
      return Refusal("unknown mission");
    const json& missions = *days[static_cast<size_t>(day - 1)];
    if (index < 0 || index >= static_cast<int64_t>(missions.size()) || !missions[static_cast<size_t>(index)].is_object())
      return Refusal("unknown mission");
    if (!Running(player, nowMs)) return Refusal("event over");
    // Day 3 opens at index 2. Earlier days stay claimable for as long as the event runs.
    if (ZeroToHeroDayIndex(player, nowMs) < day - 1) return Refusal("day locked");
    json& flags = Object(player, "zero_to_hero_mission_road")[std::to_string(day)];
    // Guarantees that flags[index] exists and is a boolean before it is read.
    Size(flags, missions.size());
    if (flags[static_cast<size_t>(index)].get<bool>()) return Refusal("already claimed");
    const json& mission = missions[static_cast<size_t>(index)];
    if (!Reached(player, mission, day - 1, lobby)) return Refusal("not reached");
    // Set once every check has passed, so a repeated request meets "already claimed" instead of a
    // second grant.
    flags[static_cast<size_t>(index)] = true;
    return Data({{"rewards", GrantMission(player, mission)}});
  }
  if (route == Path(Action::CollectZeroToHeroReward)) {
    const std::string item = TextField(body, "item_id");
    const json& rewards = Definitions(player, "rewards");
    // Counts the entries passed before the key matches; that place in the iteration is also the
    // index of the reward's flag.
    size_t position = 0;
    for (const auto& [key, reward] : rewards.items()) {
      if (key != item) {
        ++position;
        continue;
      }
      if (!reward.is_object()) return Refusal("unknown reward");
      if (!Running(player, nowMs)) return Refusal("event over");
      json& flags = Array(player, "zero_to_hero_reward_road");
      Size(flags, rewards.size());
      if (flags[position].get<bool>()) return Refusal("already claimed");
      int64_t required = 0;
      // The key doubles as the price in points. stoll throws on text that starts with no number or
      // is out of range, and that becomes a refusal.
      try {
        required = std::stoll(key);
      } catch (const std::exception&) {
        return Refusal("unknown reward");
      }
      // Points are compared, not spent: a total of 300 reaches both a reward at 100 and one at
      // 300.
      if (Number(player.value("zero_to_hero_points", json(0))) < required) return Refusal("not reached");
      flags[position] = true;
      // Copied out because the definition lies inside the player record that GrantReward changes.
      const json copy = reward;
      return Data({{"rewards", GrantReward(player, copy, lobby)}});
    }
    return Refusal("unknown reward");
  }
  return std::nullopt;
}

}  // namespace backend::local
