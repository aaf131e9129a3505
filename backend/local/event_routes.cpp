/*
 * Runs challenge events for the local backend: starting a run, choosing its deck, counting its
 * matches and paying its rewards. A run lives in the player's "event_data" under the event id, and
 * its "state" steers everything: 0 is no run, 1 is started and waiting for a deck, 2 is playable.
 * Start sets 1, a deck selection sets 2, and the third loss or the claim of the last reward
 * returns it to 0. Match reports and the match deck need state 2, while a claim looks only at the
 * wins and at what was already claimed.
 */
#include "backend/local/event_routes.h"

#include <algorithm>
#include <set>

#include "backend/local/lobby_rules.h"
#include "backend/local/route_helpers.h"

namespace backend::local {

using nlohmann::json;
using namespace routes;

namespace {

constexpr int64_t kLossesPerRun = 3;
// Challenge events open above this arena (1-based, as the phone counts them).
constexpr int64_t kLockedUpToArena = 4;

// The lobby's challenge event of `id` (null when none).
json ChallengeEvent(const json& lobby, const std::string& id) {
  // Only type 1 events count here; an event without a type reads as 0 and is passed over, so its
  // id is answered as unknown.
  for (const auto& e : LobbyList(lobby, "events"))
    if (e.is_object() && Text(e, "id") == id && Number(e.value("type", json(0))) == 1) return e;
  return json();
}

// The event's rewards in order: the first element of each of its lists.
std::vector<json> LobbyRewards(const json& event) {
  std::vector<json> out;
  const json rewards = event.value("rewards", json::object());
  if (!rewards.is_object()) return out;
  // The position in the result is the reward number less one, so a list that is empty or malformed
  // still takes a place, as an empty object that Grant turns into nothing. Skipping it would shift
  // each later reward onto the wrong win count.
  for (const auto& [key, list] : rewards.items())
    out.push_back(list.is_array() && !list.empty() && list[0].is_object() ? list[0] : json::object());
  return out;
}

// Finds the stored run of an event, or null when the player never started it. It makes
// "event_data" an object if it was not one, so it needs a writable player. The pointer reaches
// into the player's record: changes through it are stored at once, and it must not be used after
// that entry is replaced.
json* Run(json& player, const std::string& id) {
  json& events = player["event_data"];
  if (!events.is_object()) events = json::object();
  if (!events.contains(id) || !events[id].is_object()) return nullptr;
  return &events[id];
}

bool Active(const json& record) { return Number(record.value("status", json(0))) == 1; }

const json* LobbyCard(const json& lobby, const char* kind, const std::string& id) {
  for (const auto& c : LobbyList(lobby, kind))
    if (c.is_object() && Text(c, "id") == id) return &c;
  return nullptr;
}

// Grants one lobby reward to the stored player; the reward object the phone's grant reads.
json Grant(json& player, const json& reward, const json& lobby) {
  // A missing type becomes -1 rather than 0, since 0 would be read as a gold reward.
  const int64_t type = Number(reward.value("type", json(-1)), -1), amount = Number(reward.value("amount", json(0)));
  json out = json::object();
  auto addCard = [&](const char* collection, const std::string& id, int64_t rarity, int64_t count) {
    GrantCard(player, collection == std::string("heroes"), id, rarity, count);
    out[collection] = json::array({{{"id", id}, {"count", count}}});
  };
  switch (type) {
    case 0: Add(player, "gold", amount); out["gold"] = amount; break;
    case 1: Add(player, "gem", amount); out["gem"] = amount; break;
    case 2: {
      // An unknown chest id comes back as an empty object, so the "chests" key is checked before
      // it is moved out.
      json chest = GrantLobbyChest(player, lobby, Text(reward, "id"));
      if (chest.contains("chests")) out["chests"] = std::move(chest["chests"]);
      break;
    }
    case 3:
    case 4: {
      // A card of the reward's rarity: the first active one of the lobby.
      const char* kind = type == 3 ? "units" : "heroes";
      const int64_t rarity = Number(reward.value("rarity", json(0)));
      for (const auto& c : LobbyList(lobby, kind)) {
        // A card without a rarity reads as -1 here, so it cannot match a reward whose own missing
        // rarity reads as 0. When no card fits, the answer stays an empty object.
        if (!c.is_object() || !Active(c) || c.value("excluded_from_chests", false) ||
            Number(c.value("rarity", json(-1)), -1) != rarity)
          continue;
        addCard(kind, Text(c, "id"), rarity, amount);
        break;
      }
      break;
    }
    case 6: {
      const int64_t index = Number(reward.value("emoji_index", json(-1)), -1);
      json& emojis = player["emojis"];
      if (!emojis.is_array()) emojis = json::array();
      // The index is stored once however often it is won, but the answer names it each time.
      if (std::find(emojis.begin(), emojis.end(), json(index)) == emojis.end()) emojis.push_back(index);
      out["emojis"] = json::array({index});
      break;
    }
    case 14: {
      const int64_t index = Number(reward.value("avatar_index", json(-1)), -1);
      json& avatars = player["avatars"];
      if (!avatars.is_array()) avatars = json::array();
      if (std::find(avatars.begin(), avatars.end(), json(index)) == avatars.end()) avatars.push_back(index);
      out["avatars"] = json::array({index});
      break;
    }
    default: break;
  }
  return out;
}

// Opens a run, or reopens one that ended. The refusals for date, arena and a run in progress come
// before the entry is paid, so none of them costs a ticket or gems. The end date itself is already
// outside the event.
std::optional<ActionAnswer> Start(json& player, const std::string& id, const json& event, const json& lobby,
                                  int64_t nowMs) {
  if (nowMs < Number(event.value("start_date", json(0))) || nowMs >= Number(event.value("end_date", json(0))))
    return Refusal("event not running");
  if (HighestArena(player, lobby) <= kLockedUpToArena) return Refusal("events not unlocked");
  json* run = Run(player, id);
  if (run && Number(run->value("state", json(0))) != 0) return Refusal("run already started");
  // Working on a copy of the old run carries over what must outlast a restart: the used free
  // ticket, the highest win and score, and the last deck. The remaining fields are reset below.
  json fresh = run ? *run : json{{"type", 1}};
  // The entry the phone offers, in its order: the free ticket, the premium track, the gems.
  int64_t entry = 0;
  if (!fresh.value("free_ticket_used", false)) {
    entry = 0;
    fresh["free_ticket_used"] = true;
  } else if (player.value("is_premium", false)) {
    entry = 2;
  } else {
    // Last step that can refuse. Nothing has been written to the stored run yet, so a player short
    // of gems keeps the earlier run as it was.
    if (!Spend(player, "gem", Number(event.value("ticket_gem_value", json(0))))) return Refusal("not enough gems");
    entry = 1;
  }
  const size_t rewards = LobbyRewards(event).size();
  fresh["type"] = 1;
  fresh["start_date"] = event.value("start_date", json(0));
  fresh["end_date"] = event.value("end_date", json(0));
  fresh["state"] = 1;
  fresh["entry_type"] = entry;
  fresh["current_record"] = {{"win", 0}, {"loss", 0}};
  // One flag for each reward of the event, all false, so a new run can earn every reward again.
  // This also drops rewards of the previous run that were left unclaimed.
  fresh["claimed_rewards"] = json(std::vector<bool>(rewards, false));
  fresh["game_score"] = 0;
  if (!fresh.contains("highest_win")) fresh["highest_win"] = 0;
  if (!fresh.contains("highest_game_score")) fresh["highest_game_score"] = 0;
  if (!fresh.contains("deck")) fresh["deck"] = {{"units", json::array()}, {"hero", ""}};
  player["event_data"][id] = fresh;
  return Data({{"event_id", id}, {"entry_type", entry}, {"gem", player.value("gem", json(0))}});
}

// Checks the whole deck before storing it, so a refused one leaves the earlier deck in place.
// State 2 is accepted as well as 1, which lets the player change the deck between matches of a
// run.
std::optional<ActionAnswer> ChallengeDeckSelection(json& run, const json& body, const json& lobby) {
  const int64_t state = Number(run.value("state", json(0)));
  if (state != 1 && state != 2) return Refusal("no run to build a deck for");
  const json* sent = FieldOf(body, "deck");
  const json deck = sent ? DeckField(*sent, "deck") : json();
  if (!deck.is_object() || deck["units"].size() != 5) return Refusal("a deck holds five units");
  std::set<std::string> seen;
  for (const auto& u : deck["units"]) {
    const std::string id = u.is_string() ? u.get<std::string>() : std::string();
    const json* card = LobbyCard(lobby, "units", id);
    // Units are checked against the lobby's cards and not the player's collection, so a run may
    // use units the player does not own.
    if (!card || !Active(*card) || card->value("excluded_from_chests", false)) return Refusal("not an event unit");
    if (!seen.insert(id).second) return Refusal("a unit twice in the deck");
  }
  const std::string hero = deck["hero"].is_string() ? deck["hero"].get<std::string>() : std::string();
  const json* heroCard = LobbyCard(lobby, "heroes", hero);
  if (!heroCard || !Active(*heroCard)) return Refusal("not an event hero");
  run["deck"] = deck;
  run["state"] = 2;
  return Data(json::object());
}

// Pays reward n once the run has n wins. With 3 wins and 5 rewards, numbers 1 to 3 can be claimed
// and 4 is refused. The run's state is not checked, so wins made before the third loss can still
// be collected until a new start resets the record.
std::optional<ActionAnswer> Claim(json& player, json& run, const json& event, const json& body, const json& lobby) {
  const int64_t number = IntField(body, "reward_index");  // counted from 1
  const auto rewards = LobbyRewards(event);
  const json record = run.value("current_record", json::object());
  const int64_t wins = record.is_object() ? Number(record.value("win", json(0))) : 0;
  if (number < 1 || number > static_cast<int64_t>(rewards.size()) || number > wins) return Refusal("reward not reached");
  json& claimed = run["claimed_rewards"];
  // A missing or short list is padded with false up to the number of rewards, so the index used
  // below exists.
  if (!claimed.is_array()) claimed = json::array();
  while (claimed.size() < rewards.size()) claimed.push_back(false);
  const size_t i = static_cast<size_t>(number - 1);
  if (claimed[i].is_boolean() && claimed[i].get<bool>()) return Refusal("already claimed");
  claimed[i] = true;
  // Granting adds keys to the player while `run` still refers into it. That holds because
  // nlohmann::json keeps object members in a std::map, where inserting does not move the others.
  json granted = Grant(player, rewards[i], lobby);
  // The last reward ends the run.
  if (i + 1 == rewards.size()) run["state"] = 0;
  return Data({{"reward_index", number}, {"rewards", std::move(granted)}});
}

}  // namespace

// Compares the route first and answers nothing for a foreign one, before the body is read. Past
// that point each problem is a refusal, and only the start route may go on without a stored run.
std::optional<ActionAnswer> ChallengeEventAction(json& player, const std::string& route, const json& body,
                                                 const json& lobby, int64_t nowMs) {
  static const std::string_view kRoutes[] = {
      Path(Action::GameModeEventStartChallengeEvent),
      Path(Action::GameModeEventUpdateChallengeDeckSelection),
      Path(Action::GameModeEventCollectChallengeReward),
  };
  if (std::find(std::begin(kRoutes), std::end(kRoutes), route) == std::end(kRoutes)) return std::nullopt;
  const std::string id = TextField(body, "event_id");
  const json event = ChallengeEvent(lobby, id);
  if (id.empty() || event.is_null()) return Refusal("unknown event");
  if (route == Path(Action::GameModeEventStartChallengeEvent)) return Start(player, id, event, lobby, nowMs);
  json* run = Run(player, id);
  if (!run) return Refusal("event not started");
  if (route == Path(Action::GameModeEventUpdateChallengeDeckSelection))
    return ChallengeDeckSelection(*run, body, lobby);
  return Claim(player, *run, event, body, lobby);
}

// Adds one finished match to the run. From 4 wins and 2 losses, another loss makes 3 and sets the
// state to 0, so further reports are refused, while the 4 wins stay on record for claiming.
ActionAnswer ChallengeMatchReport(json& player, const json& body, const json& lobby) {
  const std::string id = Text(body, "event_id");
  const json event = ChallengeEvent(lobby, id);
  json* run = event.is_null() ? nullptr : Run(player, id);
  if (!run || Number(run->value("state", json(0))) != 2) return Refusal("no run being played");
  json& record = (*run)["current_record"];
  if (!record.is_object()) record = {{"win", 0}, {"loss", 0}};
  const bool win = Flag(body, "is_win");
  const int64_t wins = Number(record.value("win", json(0))) + (win ? 1 : 0);
  const int64_t losses = Number(record.value("loss", json(0))) + (win ? 0 : 1);
  record["win"] = wins;
  record["loss"] = losses;
  (*run)["highest_win"] = std::max(wins, Number(run->value("highest_win", json(0))));
  // A negative score in the report counts as 0, so a match cannot lower the run's total.
  const int64_t score = Number(run->value("game_score", json(0))) + std::max<int64_t>(0, Int(body, "game_score"));
  (*run)["game_score"] = score;
  (*run)["highest_game_score"] = std::max(score, Number(run->value("highest_game_score", json(0))));
  // Three losses end the run; the last reward's claim ends a won-through one.
  if (losses >= kLossesPerRun) (*run)["state"] = 0;
  return Data({{"event_id", id}, {"win", wins}, {"loss", losses}});
}

// Builds the deck for the next event match, or null when no run is playable. The player is const
// here, so the run is looked up by hand instead of through Run, which may write to the record.
json ChallengeMatchDeck(const json& player, const std::string& eventId, const json& lobby) {
  const json event = ChallengeEvent(lobby, eventId);
  if (event.is_null() || !player.is_object() || !player.contains("event_data") || !player["event_data"].is_object())
    return json();
  const json& events = player["event_data"];
  if (!events.contains(eventId) || !events[eventId].is_object()) return json();
  if (Number(events[eventId].value("state", json(0))) != 2) return json();
  const json deck = events[eventId].value("deck", json());
  if (!deck.is_object() || !deck.value("units", json()).is_array() || deck["units"].size() != 5) return json();
  // The hero and all five units play at the event's one card level, at least 1, whatever level the
  // player's own cards have.
  const int64_t level = std::max<int64_t>(1, Number(event.value("card_level", json(1)), 1));
  json units = json::array();
  for (const auto& u : deck["units"]) units.push_back({{"id", u}, {"level", level}});
  return {{"hero", {{"id", deck.value("hero", json(""))}, {"level", level}}}, {"units", std::move(units)}};
}

}  // namespace backend::local
