// Reads of a request body and changes of a stored player snapshot shared by
// the local backend's player actions.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/http/actions.h"
#include "backend/local/player_routes.h"
#include "core/enums.h"

namespace backend::local::routes {

// A route's path after "/api/user" is its action's row (backend/http/actions.h).
using ::backend::http::Action;
using ::backend::http::Path;

// Where the backend remembers the one-time rewards it granted.
inline constexpr const char* kClaims = "local_claims";
// The menu features' own records (chest cycle, events), left out of the login.
inline constexpr const char* kMenuState = "local_menu";
// Counters of the menu records: every chest opened, every advert watched and
// every PvP match played and won, which the career's quests count.
inline constexpr const char* kChestsOpened = "chests_opened";
inline constexpr const char* kAdvertsWatched = "adverts_watched";
inline constexpr const char* kMatchesPlayed = "pvp_matches_played";
inline constexpr const char* kPvpWins = "pvp_matches_won";

// Raises counter `key` of the player's menu records by one.
inline void CountRecord(nlohmann::json& player, const char* key) {
  nlohmann::json& records = player[kMenuState];
  if (!records.is_object()) records = nlohmann::json::object();
  const auto it = records.find(key);
  const int64_t n = it != records.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
  records[key] = n + 1;
}

// A whole number; `fallback` for other kinds and for a fraction or a number
// beyond 64 bits, which no count or index of the game holds.
inline int64_t Number(const nlohmann::json& v, int64_t fallback = 0) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return fallback;
    return v.get<int64_t>();
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // The range check first, so the conversion is defined.
    if (d >= -9.2e18 && d <= 9.2e18 && d == std::trunc(d)) return static_cast<int64_t>(d);
  }
  return fallback;
}
inline std::string Text(const nlohmann::json& body, const char* key) {
  const auto it = body.find(key);
  if (it == body.end()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}
inline int64_t Int(const nlohmann::json& body, const char* key) {
  const auto it = body.find(key);
  return it == body.end() ? 0 : Number(*it);
}
// A reward object's "type"; a missing or out-of-range number reads as no kind (-1).
inline core::GenericRewardType RewardKind(const nlohmann::json& reward) {
  const int64_t type = reward.is_object() ? Number(reward.value("type", nlohmann::json(-1)), -1) : -1;
  const bool fits = type >= std::numeric_limits<int32_t>::min() && type <= std::numeric_limits<int32_t>::max();
  return static_cast<core::GenericRewardType>(fits ? type : -1);
}
inline bool Flag(const nlohmann::json& body, const char* key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_boolean() && it->get<bool>();
}

// A member of a record or of the lobby, read where it is (a copy of a
// player's event data or the lobby's event list costs more than the
// request's own work); null when `record` is no object or lacks `key`.
inline const nlohmann::json* MemberOf(const nlohmann::json& record, const char* key) {
  if (!record.is_object()) return nullptr;
  const auto it = record.find(key);
  return it == record.end() ? nullptr : &*it;
}

// ---- Lobby reads ----

// The lobby's list under `key`; an empty list when it has none.
inline const nlohmann::json& LobbyList(const nlohmann::json& lobby, const char* key) {
  static const nlohmann::json kEmpty = nlohmann::json::array();
  return lobby.is_object() && lobby.contains(key) && lobby[key].is_array() ? lobby[key] : kEmpty;
}
// The lobby's chest of `id`; null when it has none (or `id` is empty).
inline nlohmann::json LobbyChest(const nlohmann::json& lobby, const std::string& id) {
  if (id.empty()) return nlohmann::json();
  for (const auto& c : LobbyList(lobby, "chests"))
    if (c.is_object() && Text(c, "id") == id) return c;
  return nlohmann::json();
}

// ---- Request body fields ----
// A body field read by its kind and range: a missing or null field takes the
// route's default, any other kind or a value out of range throws BadField,
// which the route answers as a refusal with nothing changed. Stored records
// are read with the lenient forms above.

struct BadField : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// The longest text any body field of the game carries (ids, names, codes).
inline constexpr size_t kMaxFieldText = 256;
// The most elements a body's list may hold (decks, units, quests, emojis).
inline constexpr size_t kMaxFieldItems = 100;

inline const nlohmann::json* FieldOf(const nlohmann::json& body, const char* key) {
  if (!body.is_object()) return nullptr;
  const auto it = body.find(key);
  return it == body.end() || it->is_null() ? nullptr : &*it;
}
inline std::string TextField(const nlohmann::json& body, const char* key, size_t maxLength = kMaxFieldText) {
  const nlohmann::json* v = FieldOf(body, key);
  if (!v) return {};
  if (!v->is_string()) throw BadField(std::string("\"") + key + "\" is not a text");
  const auto& text = v->get_ref<const std::string&>();
  if (text.size() > maxLength) throw BadField(std::string("\"") + key + "\" is longer than " + std::to_string(maxLength));
  return text;
}
inline int64_t IntField(const nlohmann::json& body, const char* key, int64_t lo = std::numeric_limits<int32_t>::min(),
                        int64_t hi = std::numeric_limits<int32_t>::max()) {
  const nlohmann::json* v = FieldOf(body, key);
  if (!v) return 0;
  const int64_t n = v->is_number() ? Number(*v, lo - 1) : lo - 1;
  if (!v->is_number() || n < lo || n > hi) {
    throw BadField(std::string("\"") + key + "\" is not a whole number from " + std::to_string(lo) + " to " +
                   std::to_string(hi));
  }
  return n;
}
inline bool FlagField(const nlohmann::json& body, const char* key) {
  const nlohmann::json* v = FieldOf(body, key);
  if (!v) return false;
  if (!v->is_boolean()) throw BadField(std::string("\"") + key + "\" is not true or false");
  return v->get<bool>();
}
// A list field of at most `maxItems`; empty when missing or null.
inline nlohmann::json ArrayField(const nlohmann::json& body, const char* key, size_t maxItems = kMaxFieldItems) {
  const nlohmann::json* v = FieldOf(body, key);
  if (!v) return nlohmann::json::array();
  if (!v->is_array()) throw BadField(std::string("\"") + key + "\" is not a list");
  if (v->size() > maxItems) throw BadField(std::string("\"") + key + "\" holds more than " + std::to_string(maxItems));
  return *v;
}
// One deck as the phone sends it: {"hero": id or null, "units": [id or null, ...]},
// rebuilt from those two fields only.
inline nlohmann::json DeckField(const nlohmann::json& deck, const char* key) {
  if (!deck.is_object()) throw BadField(std::string("\"") + key + "\" is not a deck");
  nlohmann::json units = nlohmann::json::array();
  for (const auto& unit : ArrayField(deck, "units", 10)) {
    if (!unit.is_null() && (!unit.is_string() || unit.get_ref<const std::string&>().size() > kMaxFieldText))
      throw BadField(std::string("\"") + key + "\" holds a unit that is not an id");
    units.push_back(unit);
  }
  const nlohmann::json* hero = FieldOf(deck, "hero");
  return {{"hero", hero ? nlohmann::json(TextField(deck, "hero")) : nlohmann::json()}, {"units", std::move(units)}};
}

// The arena number (1-based) of `trophies` by the lobby's thresholds; 0
// below the first threshold.
inline int64_t ArenaNumber(int64_t trophies, const nlohmann::json& lobby) {
  const nlohmann::json resources = lobby.is_object() ? lobby.value("resources", nlohmann::json::object()) : nlohmann::json::object();
  const nlohmann::json thresholds =
      resources.is_object() ? resources.value("arena_trophy_thresholds", nlohmann::json::array()) : nlohmann::json::array();
  int64_t arena = 0;
  if (thresholds.is_array())
    for (const auto& t : thresholds) arena += Number(t, INT64_MAX) <= trophies ? 1 : 0;
  return arena;
}

// The arena number (1-based) of the player's highest trophies; 0 below the
// lobby's first threshold.
inline int64_t HighestArena(const nlohmann::json& player, const nlohmann::json& lobby) {
  return ArenaNumber(Number(player.value("highest_trophy", nlohmann::json(0))), lobby);
}

// The events' daily refresh (new treasure-hunt quests, the themed event's
// advert tokens): the first 20:00 UTC strictly after `nowMs` (epoch ms).
inline int64_t NextEventRefresh(int64_t nowMs) {
  constexpr int64_t kDayMs = 86'400'000, kAtMs = 20 * 3'600'000;
  const int64_t day = (nowMs >= 0 ? nowMs : nowMs - kDayMs + 1) / kDayMs;
  const int64_t today = day * kDayMs + kAtMs;
  return today > nowMs ? today : today + kDayMs;
}

// The game day of `nowMs` (a day's number, for comparing days): days turn at
// 20:00 UTC, with the events' refresh, for every daily rule.
inline int64_t GameDay(int64_t nowMs) { return (NextEventRefresh(nowMs) - 1) / 86'400'000; }

inline ActionAnswer Data(nlohmann::json data) { return {std::move(data), {}}; }
inline ActionAnswer Refusal(std::string message) { return {nlohmann::json(), std::move(message)}; }

// True the first time `claim` is asked for; records it.
inline bool FirstClaim(nlohmann::json& player, const std::string& claim) {
  nlohmann::json& claims = player[kClaims];
  if (!claims.is_array()) claims = nlohmann::json::array();
  if (std::find(claims.begin(), claims.end(), claim) != claims.end()) return false;
  claims.push_back(claim);
  return true;
}

inline void Add(nlohmann::json& player, const char* key, int64_t amount) {
  player[key] = Number(player.value(key, nlohmann::json(0))) + amount;
}

// Spends `price` of "gold" or "gem" (counted as spent); false when short.
inline bool Spend(nlohmann::json& player, const char* currency, int64_t price) {
  if (price < 0 || Number(player.value(currency, nlohmann::json(0))) < price) return false;
  Add(player, currency, -price);
  Add(player, currency == std::string("gem") ? "gem_spent" : "gold_spent", price);
  return true;
}

// The rarity (0 to 3) of the lobby's card `id` in "units" or "heroes"; 0
// for a card the lobby lacks.
inline int64_t LobbyCardRarity(const nlohmann::json& lobby, bool hero, const std::string& id) {
  const char* kind = hero ? "heroes" : "units";
  if (!lobby.is_object() || !lobby.contains(kind) || !lobby[kind].is_array()) return 0;
  for (const auto& c : lobby[kind])
    if (c.is_object() && Text(c, "id") == id) return std::clamp<int64_t>(Number(c.value("rarity", nlohmann::json(0))), 0, 3);
  return 0;
}

// Adds `count` copies of card `id` to the player's "units" or "heroes". A
// card the player had none of starts at its rarity's starting level (1, 3,
// 5, 7: the rank the phone's card records start at, plus one; a hero not yet
// summoned: the phone refuses player data whose hero lacks the flag) and is
// unlocked at `rarity`.
inline void GrantCard(nlohmann::json& player, bool hero, const std::string& id, int64_t rarity, int64_t count) {
  nlohmann::json& cards = player[hero ? "heroes" : "units"];
  if (!cards.is_object()) cards = nlohmann::json::object();
  nlohmann::json& card = cards[id];
  if (!card.is_object()) {
    card = {{"level", 2 * std::clamp<int64_t>(rarity, 0, 3) + 1}, {"count", 0}};
    if (hero) card["summoned"] = false;
    nlohmann::json& unlocked = player[hero ? "unlocked_heroes" : "unlocked_units"];
    if (!unlocked.is_object()) unlocked = nlohmann::json::object();
    nlohmann::json& list = unlocked[std::to_string(std::clamp<int64_t>(rarity, 0, 3))];
    if (!list.is_array()) list = nlohmann::json::array();
    if (std::find(list.begin(), list.end(), nlohmann::json(id)) == list.end()) list.push_back(id);
  }
  card["count"] = Number(card.value("count", nlohmann::json(0))) + count;
}

// An emoji or avatar an event grants, by index, into the player's flags or
// list; the grant object the phone writes ({"emojis": [i]}, {"avatars": [i]}),
// empty for an index outside what the game holds.
inline nlohmann::json GrantEmoji(nlohmann::json& player, int64_t index) {
  constexpr int64_t kMaxEmojiIndex = 255;
  if (index < 0 || index > kMaxEmojiIndex) return nlohmann::json::object();
  nlohmann::json& flags = player["emojis"];
  if (!flags.is_array()) flags = nlohmann::json::array();
  while (flags.size() <= static_cast<size_t>(index)) flags.push_back(0);
  flags[static_cast<size_t>(index)] = 1;
  return {{"emojis", nlohmann::json::array({index})}};
}
inline nlohmann::json GrantAvatar(nlohmann::json& player, int64_t avatar) {
  constexpr int64_t kMaxAvatarId = 1000;
  if (avatar < 0 || avatar > kMaxAvatarId) return nlohmann::json::object();
  nlohmann::json& avatars = player["avatars"];
  if (!avatars.is_array()) avatars = nlohmann::json::array();
  if (std::find(avatars.begin(), avatars.end(), nlohmann::json(avatar)) == avatars.end()) avatars.push_back(avatar);
  return {{"avatars", nlohmann::json::array({avatar})}};
}

}  // namespace backend::local::routes
