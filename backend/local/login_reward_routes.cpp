/*
 * Opens login rewards as game days pass and pays them out when they are claimed.
 * AdvanceLoginRewards appends to the player's "login_rewards" and unlocks entries of
 * "daily_login_rewards"; LoginRewardAction then accepts a claim only for an entry opened that way
 * or already open in the player's record. Both work directly on the player's JSON, and the day
 * marks in the menu record limit each calendar to one step per game day. A claim marks its entry
 * first, then Grant changes the player and builds the matching reply.
 */
#include "backend/local/login_reward_routes.h"

#include <algorithm>
#include <vector>

#include "backend/local/lobby_rules.h"
#include "backend/local/route_helpers.h"

namespace backend::local {

using nlohmann::json;
using namespace routes;

namespace {

constexpr size_t kSevenDays = 7;

// The lobby's seven-day calendar in day order (the days' objects).
std::vector<json> SevenDays(const json& lobby) {
  std::vector<json> days;
  if (!lobby.is_object() || !lobby.contains("seven_day_rewards") || !lobby["seven_day_rewards"].is_object()) return days;
  // A json object iterates in the string order of its keys, not in file order, so the keys
  // themselves must sort by day.
  for (const auto& [key, day] : lobby["seven_day_rewards"].items())
    if (day.is_object()) days.push_back(day);
  if (days.size() > kSevenDays) days.resize(kSevenDays);
  return days;
}

// A missing or non-object record is replaced by an empty one, so callers can read and write the
// day marks without checking.
json& MenuRecord(json& player) {
  json& menu = player[kMenuState];
  if (!menu.is_object()) menu = json::object();
  return menu;
}

// Grants one login reward (a seven-day or daily reward object) to the stored
// player; the reward object the phone's grant reads. An unknown type, chest
// or card grants nothing.
void Grant(json& player, const json& reward, const json& lobby, json& out) {
  if (!reward.is_object()) return;
  const int64_t type = Number(reward.value("type", json(-1)), -1);
  // A negative amount becomes 0 and a huge one stops at 1,000,000, so lobby data cannot take
  // currency away.
  const int64_t amount = std::clamp<int64_t>(Number(reward.value("amount", json(0))), 0, 1'000'000);
  auto addCurrency = [&](const char* key) {
    if (amount <= 0) return;
    Add(player, key, amount);
    // The reply adds up over one claim: gold rewards of 100 and 50 on the same day answer 150.
    out[key] = Number(out.value(key, json(0))) + amount;
  };
  switch (type) {
    case 0: addCurrency("gold"); break;
    case 1: addCurrency("gem"); break;
    case 2: {
      // The chest opened by its lobby record for the player's arena.
      for (auto& chest : GrantLobbyChest(player, lobby, Text(reward, "chest_id")).value("chests", json::array())) {
        if (!out.contains("chests")) out["chests"] = json::array();
        out["chests"].push_back(std::move(chest));
      }
      break;
    }
    case 3:
    case 4: {
      // The named card, else the lobby's first active card of the rarity.
      const char* kind = type == 3 ? "units" : "heroes";
      const std::string named = Text(reward, "id");
      const int64_t rarity = Number(reward.value("rarity", json(0)));
      std::string id;
      for (const auto& c : LobbyList(lobby, kind)) {
        if (!c.is_object() || Number(c.value("status", json(1))) != 1) continue;
        // A named card that is absent or inactive does not fall back to rarity. A record without a
        // rarity reads as -1, so it cannot match a reward whose missing rarity reads as 0.
        if (!named.empty() ? Text(c, "id") == named : Number(c.value("rarity", json(-1)), -1) == rarity) {
          id = Text(c, "id");
          break;
        }
      }
      if (id.empty() || amount <= 0) break;
      GrantCard(player, type == 4, id, LobbyCardRarity(lobby, type == 4, id), amount);
      if (!out.contains(kind)) out[kind] = json::array();
      out[kind].push_back({{"id", id}, {"count", amount}});
      break;
    }
    case 6: {
      const int64_t index = Number(reward.value("emoji_index", json(-1)), -1);
      if (index < 0) break;
      json& emojis = player["emojis"];
      if (!emojis.is_array()) emojis = json::array();
      // An emoji is stored once, but the reply lists it even when the player already had it.
      if (std::find(emojis.begin(), emojis.end(), json(index)) == emojis.end()) emojis.push_back(index);
      if (!out.contains("emojis")) out["emojis"] = json::array();
      out["emojis"].push_back(index);
      break;
    }
    default: break;
  }
}

}  // namespace

// Repeated calls on the same game day change nothing further, and an earlier day than the stored
// mark opens nothing.
void AdvanceLoginRewards(json& player, const json& lobby, int64_t nowMs) {
  const int64_t day = GameDay(nowMs);
  json& menu = MenuRecord(player);
  // Seven-day: one more day reached on each new game day.
  json& reached = player["login_rewards"];
  if (!reached.is_array()) reached = json::array();
  const std::vector<json> days = SevenDays(lobby);
  // Missed days are not made up: with two days reached, a last mark of 98 and today 101, only
  // reward_id 3 is added.
  if (Number(menu.value("seven_day_seen", json(-1)), -1) < day && reached.size() < days.size()) {
    const size_t n = reached.size();
    reached.push_back({{"reward_id", static_cast<int64_t>(n + 1)}, {"name", Text(days[n], "name")}, {"claimed", false}});
    menu["seven_day_seen"] = day;
  }
  // Daily: the next locked entry opens on a new day once none is waiting.
  json& daily = player["daily_login_rewards"];
  if (!daily.is_array()) return;
  const int64_t seen = Number(menu.value("daily_seen", json(-1)), -1);
  if (seen >= day) return;
  // The day is marked before the waiting check, so a day that begins with an unclaimed reward is
  // used up; claiming it later that day opens the next entry only on a following day.
  menu["daily_seen"] = day;
  if (seen < 0) return;  // the first day keeps what the starting record opened
  const bool waiting = std::any_of(daily.begin(), daily.end(), [](const json& d) {
    return d.is_object() && d.value("is_claimable", false) && !d.value("claimed", false);
  });
  if (waiting) return;
  for (auto& d : daily) {
    if (!d.is_object() || d.value("claimed", false)) continue;
    d["is_claimable"] = true;
    break;
  }
}

std::optional<ActionAnswer> LoginRewardAction(json& player, const std::string& route, const json& body,
                                              const json& lobby) {
  if (route == Path(Action::UserSevenDayLoginRewardClaim)) {
    const std::string item = TextField(body, "item_id");
    json& reached = player["login_rewards"];
    if (!reached.is_array()) return Refusal("unknown day");
    const std::vector<json> days = SevenDays(lobby);
    for (size_t i = 0; i < reached.size(); ++i) {
      json& entry = reached[i];
      if (!entry.is_object() || Text(entry, "reward_id") != item) continue;
      if (entry.value("claimed", false)) return Refusal("already claimed");
      // The lobby's calendar may now be shorter than the days reached. Refusing before the entry
      // is marked keeps it claimable.
      if (i >= days.size()) return Refusal("unknown day");
      entry["claimed"] = true;
      json out = json::object();
      const json rewards = days[i].value("rewards", json::array());
      if (rewards.is_array())
        for (const auto& r : rewards) Grant(player, r, lobby, out);
      return Data({{"rewards", std::move(out)}});
    }
    return Refusal("day not reached");
  }
  if (route == Path(Action::UserDailyLoginRewardClaim)) {
    const int64_t index = IntField(body, "item_index");
    json& daily = player["daily_login_rewards"];
    // The range is checked as a signed number before the cast, since -1 as size_t would be a huge
    // index.
    if (!daily.is_array() || index < 0 || index >= static_cast<int64_t>(daily.size()) ||
        !daily[static_cast<size_t>(index)].is_object())
      return Refusal("unknown reward");
    json& entry = daily[static_cast<size_t>(index)];
    if (entry.value("claimed", false)) return Refusal("already claimed");
    if (!entry.value("is_claimable", false)) return Refusal("not claimable");
    entry["claimed"] = true;
    entry["is_claimable"] = false;
    json out = json::object();
    Grant(player, entry.value("reward", json::object()), lobby, out);
    return Data({{"rewards", std::move(out)}});
  }
  // Neither route matched; an empty result differs from a Refusal, which answers the claim.
  return std::nullopt;
}

}  // namespace backend::local
