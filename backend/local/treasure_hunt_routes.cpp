/*
 * Serves the player's actions in the treasure hunt and keeps its daily quests moving.
 * TreasureHuntAction matches the route, then loads the lobby's event and a copy of the player's
 * standing, and hands both to the handler for that route. A handler makes its checks first,
 * changes the copy, lets Pay grant the reward and writes the copy back with Store, so a refusal on
 * the way simply drops the copy. RefreshTreasureHuntQuests and AdvanceTreasureHuntQuests work on
 * the same stored entry outside these routes, with the same load, change and store steps.
 */
#include "backend/local/treasure_hunt_routes.h"

#include <algorithm>
#include <random>
#include <vector>

#include "backend/local/lobby_rules.h"
#include "backend/local/random_deck_routes.h"
#include "backend/local/route_helpers.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace backend::local {

using nlohmann::json;
using namespace routes;

namespace {

// One string serves as the lobby event's id, the key in the player's "event_data" and part of the
// random seed, so changing it would orphan the standings already stored.
constexpr const char* kEventId = "treasure-hunt";
// Reward types that Pay books in the standing itself: 15 adds to "soft_currency", 16 to
// "hard_currency".
constexpr int64_t kSpinToken = 15, kCannonBall = 16;
// Bounds given to IntField for the indexes in a request. The handlers still compare each index
// with the actual list, which may be shorter.
constexpr int64_t kMaxBarrels = 64, kMaxQuests = 32, kMaxMilestones = 32;
constexpr int64_t kObtainCard = 32, kWatchAd = 38, kSpendGold = 46;

// Returns a copy of the first lobby event with the hunt's id, or null, which the caller tells
// apart with is_object().
json HuntEvent(const json& lobby) {
  const json* events = MemberOf(lobby, "events");
  if (!events || !events->is_array()) return json();
  for (const auto& e : *events)
    if (e.is_object() && Text(e, "id") == kEventId) return e;
  return json();
}

// Gives a list under every condition, so callers can loop or take size() without checking: a
// missing key, a value of another type or a non-object all yield an empty array.
json ListOf(const json& object, const char* key) {
  const json list = object.is_object() ? object.value(key, json::array()) : json::array();
  return list.is_array() ? list : json::array();
}

// The stored standing; null when there is none or it cannot be read (logged).
json Stored(const json& player) {
  const json* events = MemberOf(player, "event_data");
  if (!events || !events->is_object() || !events->contains(kEventId)) return json();
  const json& entry = (*events)[kEventId];
  if (entry.is_object()) return entry;
  // The entry may also be held as JSON text. Store writes an object, so such an entry changes form
  // at its first successful update.
  if (entry.is_string() && !entry.get_ref<const std::string&>().empty()) {
    auto parsed = platform::json::Parse(entry.get_ref<const std::string&>());
    if (parsed.ok() && parsed.value().is_object()) return std::move(parsed).value();
  }
  platform::log::Warn("local backend: the stored \"{}\" entry is not a JSON object; left as it is", kEventId);
  return json();
}

// Takes over the whole entry and replaces the old one. Handlers build their answer before calling
// it, because the entry is moved away here.
void Store(json& player, json entry) {
  json& events = player["event_data"];
  if (!events.is_object()) events = json::object();
  events[kEventId] = std::move(entry);
}

// The seed mixes the player's id, the event id and the time, so the same player at the same
// millisecond gets the same draws.
std::mt19937_64 RandomFor(const json& player, int64_t nowMs) {
  return std::mt19937_64(std::hash<std::string>{}(Text(player, "id") + kEventId) ^ static_cast<uint64_t>(nowMs));
}

// Pays one event reward: tokens and cannon balls into the standing, the rest
// into the player; the reward object the phone grants.
json Pay(json& player, json& entry, const json& lobby, const json& reward, std::mt19937_64& random) {
  // A reward without a type gets -1 and so matches neither currency below. A negative amount
  // counts as 0, so a reward cannot take tokens away.
  const int64_t type = reward.is_object() ? Number(reward.value("type", json(-1)), -1) : -1;
  const int64_t amount = reward.is_object() ? std::max<int64_t>(0, Number(reward.value("amount", json(0)))) : 0;
  if (type == kSpinToken) {
    // This changes only the caller's copy of the standing; the gain is lost unless the caller
    // stores the entry afterwards.
    entry["soft_currency"] = Number(entry.value("soft_currency", json(0))) + amount;
    return {{"spin_token", amount}};
  }
  if (type == kCannonBall) {
    entry["hard_currency"] = Number(entry.value("hard_currency", json(0))) + amount;
    return {{"cannon_ball", amount}};
  }
  // Other rewards are written to the player at once, so a handler must have finished every check
  // that can refuse before it calls Pay.
  json granted = GrantEventReward(player, lobby, reward, random);
  if (granted.empty()) platform::log::Warn("local backend: the treasure-hunt reward {} grants nothing", reward.dump());
  return granted;
}

// The slot a spin lands on, drawn by the lobby's probabilities (percentages;
// slots without a positive chance are never drawn); -1 without any.
int64_t DrawSlot(const json& spins, std::mt19937_64& random) {
  std::vector<double> weights;
  for (const auto& s : spins) {
    const double p = s.is_object() && s.value("probability", json(0)).is_number() ? s["probability"].get<double>() : 0;
    // A slot with a chance of 0 or less still gets a weight, so positions in this list stay equal
    // to positions in "spin_rewards".
    weights.push_back(p > 0 ? p : 0);
  }
  double total = 0;
  for (double w : weights) total += w;
  // Without this check an empty list would make the distribution return 0, an index that does not
  // exist.
  if (total <= 0) return -1;
  // The weights are taken relative to their sum, which need not be 100: 30 and 10 give chances of
  // 75% and 25%.
  std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
  return static_cast<int64_t>(pick(random));
}

int64_t Opened(const json& entry) {
  int64_t n = 0;
  for (const auto& s : ListOf(entry, "treasure_states")) n += s.is_object() && s.value("claimed", false) == true;
  return n;
}

ActionAnswer Spin(json& player, json entry, const json& lobby, const json& event, int64_t nowMs) {
  const int64_t price = std::max<int64_t>(0, Number(event.value("spin_price", json(0))));
  if (Number(entry.value("soft_currency", json(0))) < price) return Refusal("not enough tokens");
  const json spins = ListOf(event, "spin_rewards");
  auto random = RandomFor(player, nowMs);
  // The slot is drawn before anything is charged, so a roulette that cannot pay costs no tokens.
  const int64_t slot = DrawSlot(spins, random);
  if (slot < 0) return Refusal("the roulette has no rewards");
  // The price comes off before Pay adds to the same balance. With 10 tokens, a price of 3 and a
  // slot paying 5 tokens, the balance goes 10, 7, 12, and the answer reports 12.
  entry["soft_currency"] = Number(entry.value("soft_currency", json(0))) - price;
  entry["current_spin_count"] = Number(entry.value("current_spin_count", json(0))) + 1;
  json rewards = Pay(player, entry, lobby, spins[static_cast<size_t>(slot)].value("reward", json()), random);
  json answer = {{"rewards", std::move(rewards)},
                 {"spin_reward_index", slot},
                 {"soft_currency", entry["soft_currency"]},
                 {"hard_currency", entry.value("hard_currency", json(0))}};
  Store(player, std::move(entry));
  return Data(std::move(answer));
}

ActionAnswer Shoot(json& player, json entry, const json& lobby, const json& event, const json& body, int64_t nowMs) {
  const int64_t index = IntField(body, "item_index", 0, kMaxBarrels - 1);
  // The lookup adds a null when the key is missing, but only to this copy; the array check then
  // refuses.
  json& states = entry["treasure_states"];
  if (!states.is_array() || index >= static_cast<int64_t>(states.size())) return Refusal("no such barrel");
  json& state = states[static_cast<size_t>(index)];
  if (!state.is_object()) return Refusal("no such barrel");
  if (state.value("claimed", false) == true) return Refusal("barrel already opened");
  if (Number(entry.value("hard_currency", json(0))) < 1) return Refusal("no cannon ball");
  const json barrels = ListOf(event, "cb_rewards");
  // The barrel's position and its reward are separate: barrel 3 with "reward_index" 7 pays entry 7
  // of "cb_rewards".
  const int64_t rewardIndex = Number(state.value("reward_index", json(-1)), -1);
  if (rewardIndex < 0 || rewardIndex >= static_cast<int64_t>(barrels.size())) return Refusal("the barrel holds no reward");
  entry["hard_currency"] = Number(entry["hard_currency"]) - 1;
  state["claimed"] = true;
  // Counted afresh from the barrel states, so it must come after the barrel is marked as claimed.
  entry["opened_treasure_count"] = Opened(entry);
  auto random = RandomFor(player, nowMs);
  json rewards = Pay(player, entry, lobby, barrels[static_cast<size_t>(rewardIndex)], random);
  json answer = {{"rewards", std::move(rewards)}, {"item_index", index}, {"hard_currency", entry["hard_currency"]}};
  Store(player, std::move(entry));
  return Data(std::move(answer));
}

ActionAnswer Milestone(json& player, json entry, const json& lobby, const json& event, const json& body,
                       int64_t nowMs) {
  const int64_t index = IntField(body, "item_index", 0, kMaxMilestones - 1);
  const json road = ListOf(event, "road_rewards");
  if (index >= static_cast<int64_t>(road.size())) return Refusal("no such milestone");
  // Index 0 needs 4 open barrels, index 2 needs 12. Barrels are not used up, and earlier
  // milestones need not be claimed first.
  if (Opened(entry) < kBarrelsPerMilestone * (index + 1)) return Refusal("milestone not reached");
  json& claimed = entry["road_rewards_claimed"];
  // The flags are filled up with false to the road's length, keeping those already set, so the
  // index below is within the array.
  if (!claimed.is_array()) claimed = json::array();
  while (claimed.size() < road.size()) claimed.push_back(false);
  if (claimed[static_cast<size_t>(index)] == true) return Refusal("already claimed");
  claimed[static_cast<size_t>(index)] = true;
  auto random = RandomFor(player, nowMs);
  json rewards = Pay(player, entry, lobby, road[static_cast<size_t>(index)], random);
  Store(player, std::move(entry));
  return Data({{"rewards", std::move(rewards)}, {"item_index", index}});
}

ActionAnswer ClaimQuest(json& player, json entry, const json& body) {
  const int64_t index = IntField(body, "quest_index", 0, kMaxQuests - 1);
  json& quests = entry["quests"];
  if (!quests.is_array() || index >= static_cast<int64_t>(quests.size()) ||
      !quests[static_cast<size_t>(index)].is_object())
    return Refusal("no such quest");
  json& quest = quests[static_cast<size_t>(index)];
  // "is_completed" records the claim, not that the target was reached; that is judged from
  // "amount" below.
  if (quest.value("is_completed", false) == true) return Refusal("already claimed");
  if (quest.value("is_premium", false) == true && entry.value("is_premium", false) != true)
    return Refusal("the quest needs the lucky pass");
  // The requirement is at least 1, so a quest listed with 0 still needs some progress.
  const int64_t required = std::max<int64_t>(1, Number(quest.value("required_amount", json(1)), 1));
  if (Number(quest.value("amount", json(0))) < required) return Refusal("quest not completed");
  const json reward = quest.value("reward", json::object());
  const int64_t tokens = reward.is_object() ? std::max<int64_t>(0, Number(reward.value("soft_currency", json(0)))) : 0;
  quest["is_completed"] = true;
  entry["soft_currency"] = Number(entry.value("soft_currency", json(0))) + tokens;
  json answer = {{"quest_index", index}, {"soft_currency", entry["soft_currency"]}};
  Store(player, std::move(entry));
  return Data(std::move(answer));
}

// An accepted ad counts for the watch-ad quest while it stands at 0, and
// toward the day's advert chest.
ActionAnswer WatchAd(json& player, json entry, int64_t nowMs) {
  json& quests = entry["quests"];
  if (!quests.is_array()) return Refusal("no watch-ad quest");
  for (auto& q : quests) {
    if (!q.is_object() || Number(q.value("type", json(-1)), -1) != kWatchAd) continue;
    // The first watch-ad quest found decides the outcome. Its amount stays at 1 until the daily
    // refresh, so a second ad is refused until then.
    if (q.value("is_completed", false) == true || Number(q.value("amount", json(0))) > 0)
      return Refusal("the watch-ad quest has its ad");
    q["amount"] = 1;
    Store(player, std::move(entry));
    // Reached only for an accepted ad.
    CountAdvert(player, nowMs);
    return Data(json::object());
  }
  return Refusal("no watch-ad quest");
}

}  // namespace

void RefreshTreasureHuntQuests(json& player, int64_t nowMs) {
  const json* events = MemberOf(player, "event_data");
  if (!events || !events->is_object() || !events->contains(kEventId)) return;
  json entry = Stored(player);
  if (entry.is_null()) return;
  const json* due = entry.contains("quest_refresh_date") ? &entry["quest_refresh_date"] : nullptr;
  // A refresh time equal to now already counts as passed.
  if (due && due->is_number() && Number(*due) > nowMs) return;
  // Without a numeric refresh time the progress is kept, and only the time is set below.
  if (due && due->is_number()) {
    json& quests = entry["quests"];
    if (quests.is_array())
      for (auto& q : quests)
        if (q.is_object()) {
          q["amount"] = 0;
          q["is_completed"] = false;
        }
  }
  // Reckoned from now, not from the old time, so several missed days cause one reset. Due Monday
  // 20:00 and run Thursday 09:00, the next is Thursday 20:00.
  entry["quest_refresh_date"] = NextEventRefresh(nowMs);
  Store(player, std::move(entry));
}

void AdvanceTreasureHuntQuests(json& player, int64_t goldSpent, int64_t cardsObtained) {
  if (goldSpent <= 0 && cardsObtained <= 0) return;
  const json* events = MemberOf(player, "event_data");
  if (!events || !events->is_object() || !events->contains(kEventId)) return;
  json entry = Stored(player);
  if (entry.is_null() || !entry.contains("quests") || !entry["quests"].is_array()) return;
  bool changed = false;
  for (auto& q : entry["quests"]) {
    if (!q.is_object() || q.value("is_completed", false) == true) continue;
    const int64_t type = Number(q.value("type", json(-1)), -1);
    // With 500 gold and 3 cards, a type 46 quest at 200 rises to 700, a type 32 quest gains 3, and
    // others get 0 and are skipped.
    const int64_t by = type == kSpendGold ? goldSpent : type == kObtainCard ? cardsObtained : 0;
    if (by <= 0) continue;
    q["amount"] = Number(q.value("amount", json(0))) + by;
    changed = true;
  }
  // The entry is written back only if some quest moved.
  if (changed) Store(player, std::move(entry));
}

std::optional<ActionAnswer> TreasureHuntAction(json& player, const std::string& route, const json& body,
                                               const json& lobby, int64_t nowMs) {
  static const std::string_view kRoutes[] = {
      Path(Action::GetRouletteResult),
      Path(Action::GetSlotReward),
      Path(Action::ClaimRobustEventMilestone),
      Path(Action::UserRobustQuestCollect),
      Path(Action::UpdateRobustAdQuest),
      Path(Action::EventTutorialEndRequest),
      Path(Action::EventClosePopupEndRequest),
  };
  // Checked before the event and the standing, so a foreign route gets no refusal from here. The
  // last branch below also relies on it: a route added to the table without its own branch would
  // be handled as the popup's.
  if (std::find(std::begin(kRoutes), std::end(kRoutes), route) == std::end(kRoutes)) return std::nullopt;
  const json event = HuntEvent(lobby);
  if (!event.is_object()) return Refusal("no treasure-hunt event");
  json entry = Stored(player);
  if (entry.is_null()) return Refusal("no treasure-hunt standing");
  if (route == Path(Action::GetRouletteResult)) return Spin(player, std::move(entry), lobby, event, nowMs);
  if (route == Path(Action::GetSlotReward))
    return Shoot(player, std::move(entry), lobby, event, body, nowMs);
  if (route == Path(Action::ClaimRobustEventMilestone))
    return Milestone(player, std::move(entry), lobby, event, body, nowMs);
  if (route == Path(Action::UserRobustQuestCollect)) return ClaimQuest(player, std::move(entry), body);
  if (route == Path(Action::UpdateRobustAdQuest)) return WatchAd(player, std::move(entry), nowMs);
  if (route == Path(Action::EventTutorialEndRequest)) {
    // This flag lies on the player, outside the standing, so no Store is needed.
    player["event_tutorial_completed"] = true;
    return Data({{"success", true}});
  }
  // "/events/treasure-hunt/close-popup"
  entry["popup_shown"] = true;
  Store(player, std::move(entry));
  return Data({{"success", true}});
}

}  // namespace backend::local
