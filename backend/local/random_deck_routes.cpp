/*
 * Runs the random-deck event as a small state machine kept inside the player's record: Waiting,
 * then DeckSelection after a join, Playing once the deck is complete, and Waiting again when the
 * run ends or is cleared. A route action loads a copy of the run, checks it, changes the copy and
 * stores it back as its last write, so a refusal leaves the stored run as it was. The draft
 * position is derived from the first empty slot of the deck, not from a counter. Match reports and
 * the deck handed to a match work from the same stored run.
 */
#include "backend/local/random_deck_routes.h"

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "backend/local/lobby_rules.h"
#include "backend/local/route_helpers.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace backend::local {

using nlohmann::json;
using namespace routes;
using Kind = core::GenericRewardType;

namespace {

// Used both as the event's id in the lobby's list and as the key of the run in "event_data".
constexpr const char* kEventId = "random_kravo";
// Marks a slot not drafted yet. Clear writes it and DraftSlot looks for it, so the two must agree
// on the value.
constexpr const char* kEmpty = "-1";
// Clear spells out its empty units one by one, so that list has to change together with this
// count.
constexpr size_t kUnitSlots = 5;
// Finished tests both limits, and the win limit also bounds the reward index a claim may name.
constexpr int64_t kMaxLosses = 3, kMaxWins = 12;
// Stored emoji flags and avatar ids stay within these.
enum State : int64_t { Waiting = 0, DeckSelection = 1, Playing = 2 };

// The first event with the id wins. A null result means the lobby has none, which callers test
// with is_object().
json RandomDeckEvent(const json& lobby) {
  const json* events = MemberOf(lobby, "events");
  if (!events || !events->is_array()) return json();
  for (const auto& e : *events)
    if (e.is_object() && Text(e, "id") == kEventId) return e;
  return json();
}

// The stored run; an absent entry reads as an empty object, an unreadable
// one as null (logged with the event's name).
json StoredRun(const json& player) {
  const json* events = MemberOf(player, "event_data");
  if (!events || !events->is_object() || !events->contains(kEventId)) return json::object();
  const json& entry = (*events)[kEventId];
  if (entry.is_object()) return entry;
  // The entry may also be JSON text holding an object. Empty text counts as no run. StoreRun
  // writes an object, so a text entry changes form at the next store.
  if (entry.is_string()) {
    if (entry.get_ref<const std::string&>().empty()) return json::object();
    auto parsed = platform::json::Parse(entry.get_ref<const std::string&>());
    if (parsed.ok() && parsed.value().is_object()) return std::move(parsed).value();
  }
  // Null keeps this case apart from the empty object of an absent run: a join may replace it,
  // while the other actions are refused.
  platform::log::Warn("local backend: the stored \"{}\" run is not a JSON object; left as it is", kEventId);
  return json();
}

// Replaces the run's own entry and keeps the other events, unless "event_data" is not an object,
// in which case it starts empty.
void StoreRun(json& player, json run) {
  json& events = player["event_data"];
  if (!events.is_object()) events = json::object();
  events[kEventId] = std::move(run);
}

// Reward i of the run: the run's own list when it has one, else the event's.
// A list is an object whose values (in key order) each hold the reward first.
std::vector<json> RewardList(const json& run, const json& event) {
  // A value that is not a filled array becomes null instead of being skipped, so the rewards after
  // it keep their index. Grant answers an empty object for such a null.
  auto read = [](const json& list) {
    std::vector<json> out;
    if (!list.is_object()) return out;
    for (const auto& [key, value] : list.items()) out.push_back(value.is_array() && !value.empty() ? value[0] : json());
    return out;
  };
  // The run's own list is preferred so that a run carrying one keeps its rewards when the lobby's
  // event changes.
  std::vector<json> own = read(run.value("rewards", json()));
  return own.empty() ? read(event.is_object() ? event.value("rewards", json()) : json()) : own;
}

int64_t Wins(const json& run) { return Number(run.value("current_record", json::object()).value("win", json(0))); }
int64_t Losses(const json& run) { return Number(run.value("current_record", json::object()).value("loss", json(0))); }
bool Finished(const json& run) { return Losses(run) >= kMaxLosses || Wins(run) >= kMaxWins; }

// A flag list that is missing or too short reads as unclaimed, so callers need not pad it before
// asking.
bool Claimed(const json& run, size_t i) {
  const json flags = run.value("claimed_rewards", json::array());
  return flags.is_array() && i < flags.size() && flags[i] == true;
}

// Rewards reached and not yet claimed.
int64_t Claimable(const json& run, size_t rewardCount) {
  int64_t n = 0;
  // Reward i needs i + 1 wins: with 3 wins and reward 0 claimed, rewards 1 and 2 are left and the
  // result is 2.
  for (size_t i = 0; i < rewardCount && static_cast<int64_t>(i) < Wins(run); ++i) n += Claimed(run, i) ? 0 : 1;
  return n;
}

// The run without a deck, results, claims or offers; its dates and own
// reward list stay.
void Clear(json& run, size_t rewardCount) {
  run["type"] = 2;
  run["state"] = Waiting;
  run["deck"] = {{"hero", kEmpty}, {"units", json::array({kEmpty, kEmpty, kEmpty, kEmpty, kEmpty})}};
  run["claimed_rewards"] = json(std::vector<bool>(rewardCount, false));
  run["current_record"] = {{"win", 0}, {"loss", 0}};
  // The offers belong to one draft. Start draws new ones after calling this.
  run.erase("pool");
}

// Ids of the lobby's active cards of a kind ("units" or "heroes").
std::vector<std::string> ActiveIds(const json& lobby, const char* kind, int64_t rarity = -1) {
  std::vector<std::string> ids;
  const json cards = lobby.is_object() ? lobby.value(kind, json::array()) : json::array();
  if (!cards.is_array()) return ids;
  for (const auto& c : cards) {
    // A card without a "status" counts as active.
    if (!c.is_object() || Text(c, "id").empty() || Number(c.value("status", json(1)), 1) != 1) continue;
    // A negative `rarity` argument accepts every rarity. When one is asked for, a card without the
    // field reads as -1 and is left out.
    if (rarity >= 0 && Number(c.value("rarity", json(-1)), -1) != rarity) continue;
    ids.push_back(Text(c, "id"));
  }
  return ids;
}

// The draft's offers: kRandomDeckOffers heroes and, for each unit slot,
// kRandomDeckOffers units no other slot offers while the lobby has enough.
json DrawPool(const json& lobby, std::mt19937_64& random) {
  std::vector<std::string> heroes = ActiveIds(lobby, "heroes"), units = ActiveIds(lobby, "units");
  // Shuffling once and then taking cards from the front draws without repeats, which is what keeps
  // the slots' offers apart.
  std::shuffle(heroes.begin(), heroes.end(), random);
  std::shuffle(units.begin(), units.end(), random);
  json hero = json::array(), slots = json::object();
  for (size_t j = 0; j < heroes.size() && j < kRandomDeckOffers; ++j) hero.push_back(heroes[j]);
  for (size_t s = 0; s < kUnitSlots; ++s) {
    json offers = json::array();
    // Slot 1 takes units 3 to 5 of the shuffled list. With 10 units, slot 3 takes 9 and then wraps
    // to 0 and 1, so repeats between slots begin below 15 units. The bound on units.size() keeps a
    // slot from offering one entry twice and avoids a modulo by zero when there are no units.
    for (size_t j = 0; j < kRandomDeckOffers && j < units.size(); ++j)
      offers.push_back(units[(s * kRandomDeckOffers + j) % units.size()]);
    slots[std::to_string(s)] = std::move(offers);
  }
  return {{"hero", std::move(hero)}, {"units", std::move(slots)}};
}

// One event reward ({"type", "amount", "id", "rarity", "emoji_index",
// "avatar_index"}) written into the player; the reward object the phone grants.
json Grant(json& player, const json& lobby, const json& reward, std::mt19937_64& random) {
  if (!reward.is_object()) return json::object();
  const auto type = RewardKind(reward);
  // A negative amount is treated as 0, so a reward cannot take gold or gems away.
  const int64_t amount = std::max<int64_t>(0, Number(reward.value("amount", json(0))));
  switch (type) {
    case Kind::Gold:
      Add(player, "gold", amount);
      return {{"gold", amount}};
    case Kind::Gem:
      Add(player, "gem", amount);
      return {{"gem", amount}};
    case Kind::Chest:
      return GrantLobbyChest(player, lobby, Text(reward, "id"));
    case Kind::Unit:
    // The reward names a rarity, not a card: one active card of that rarity is drawn and gets the
    // whole amount.
    case Kind::Hero: {
      const char* kind = type == Kind::Unit ? "units" : "heroes";
      const auto ids = ActiveIds(lobby, kind, Number(reward.value("rarity", json(0))));
      // Must come before the draw, since ids.size() - 1 would wrap around on an empty list.
      if (ids.empty() || amount == 0) return json::object();
      const std::string id = ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(random)];
      GrantCard(player, type == Kind::Hero, id, LobbyCardRarity(lobby, type == Kind::Hero, id), amount);
      return {{kind, json::array({{{"id", id}, {"count", amount}}})}};
    }
    case Kind::Emoji:
      return GrantEmoji(player, Number(reward.value("emoji_index", json(-1)), -1));
    case Kind::Avatar:
      return GrantAvatar(player, Number(reward.value("avatar_index", json(-1)), -1));
    default:
      return json::object();
  }
}

// Seeded from the player's id and the time, so the same player at the same millisecond gets the
// same draw within one run of the program. std::hash promises no equal values between different
// runs.
std::mt19937_64 RandomFor(const json& player, int64_t nowMs) {
  return std::mt19937_64(std::hash<std::string>{}(Text(player, "id")) ^ static_cast<uint64_t>(nowMs));
}

// The slot being drafted: -1 for the hero, 0 to 4 for a unit, 5 when the
// deck is complete.
int64_t DraftSlot(const json& deck) {
  // The hero comes first, so a deck that is missing or has no hero answers -1 whatever its units
  // hold. With a hero and units "a", "-1", "-1", "-1", "-1" the answer is 1.
  if (!deck.is_object() || deck.value("hero", json(kEmpty)) == json(kEmpty)) return -1;
  const json units = deck.value("units", json::array());
  for (size_t s = 0; s < kUnitSlots; ++s)
    if (!units.is_array() || s >= units.size() || units[s] == json(kEmpty) || !units[s].is_string())
      return static_cast<int64_t>(s);
  return static_cast<int64_t>(kUnitSlots);
}

// The checks run from state to claims to arena, with the payment last. Spend takes the gems, so a
// check placed after it could refuse a join already paid for.
ActionAnswer Start(json& player, json run, const json& lobby, const json& event, size_t rewardCount, int64_t nowMs) {
  const bool results = Wins(run) + Losses(run) > 0;
  // A draft or a run in play blocks a new join. An ended run passes here and is held back below
  // while it has rewards to claim.
  if (Number(run.value("state", json(0))) != Waiting && !Finished(run)) return Refusal("run already started");
  if (results && Claimable(run, rewardCount) > 0) return Refusal("the last run's rewards are still to claim");
  // The phone's entry opens from this arena on; a join from below it is refused here too.
  if (HighestArena(player, lobby) < Number(event.value("unlocked_arena", json(0)))) return Refusal("event not unlocked");
  if (!Spend(player, "gem", Number(event.value("ticket_gem_value", json(10)), 10))) return Refusal("not enough gems");
  auto random = RandomFor(player, nowMs);
  // Has to precede the state and the pool set below, because it resets the first and erases the
  // second.
  Clear(run, rewardCount);
  // Clear leaves the dates alone, so a run that already has them keeps them and the event's are
  // copied just when they are absent.
  if (!run.contains("start_date")) run["start_date"] = event.value("start_date", json(0));
  if (!run.contains("end_date")) run["end_date"] = event.value("end_date", json(0));
  run["state"] = DeckSelection;
  run["pool"] = DrawPool(lobby, random);
  // Copied for the answer before the run is moved into the record.
  json pool = run["pool"];
  StoreRun(player, std::move(run));
  return Data({{"pool", std::move(pool)}});
}

// A pick out of the offers of the slot being drafted.
ActionAnswer Pick(json& player, json run, const json& body) {
  const bool hero = FlagField(body, "is_hero");
  // Uses DraftSlot's numbering, with -1 for the hero and 0 to 4 for the units, so the two can be
  // compared directly.
  const int64_t slot = IntField(body, "deck_index", -1, static_cast<int64_t>(kUnitSlots) - 1);
  // A coarse upper limit. The size of the slot's offers decides below whether the pick exists.
  const int64_t pick = IntField(body, "selection_index", 0, kRandomDeckOffers * 10);
  if (Number(run.value("state", json(0))) != DeckSelection) return Refusal("no draft running");
  if (hero != (slot == -1)) return Refusal("the pick does not match its slot");
  // Enforces the draft order and also refuses a repeated request: once slot 2 is filled DraftSlot
  // answers 3, so a second pick for slot 2 fails.
  if (slot != DraftSlot(run.value("deck", json()))) return Refusal("not the slot being drafted");
  const json pool = run.value("pool", json::object());
  const json units = pool.is_object() ? pool.value("units", json::object()) : json();
  // Missing or malformed offers become null, which the array test below turns into a refusal.
  const json offers = !pool.is_object()   ? json()
                      : hero              ? pool.value("hero", json())
                      : units.is_object() ? units.value(std::to_string(slot), json())
                                          : json();
  if (!offers.is_array() || pick >= static_cast<int64_t>(offers.size()) ||
      !offers[static_cast<size_t>(pick)].is_string())
    return Refusal("no such pick");
  json& deck = run["deck"];
  if (hero) {
    deck["hero"] = offers[static_cast<size_t>(pick)];
  } else {
    json& list = deck["units"];
    // Padding to five entries makes the write below valid even when the stored list was short or
    // absent.
    if (!list.is_array()) list = json::array();
    while (list.size() < kUnitSlots) list.push_back(kEmpty);
    list[static_cast<size_t>(slot)] = offers[static_cast<size_t>(pick)];
  }
  // The fifth unit completes the deck and starts play. From then on further picks are refused by
  // the state check above.
  if (DraftSlot(deck) == static_cast<int64_t>(kUnitSlots)) run["state"] = Playing;
  StoreRun(player, std::move(run));
  return Data({{"pool", pool}});
}

// Does not look at the state, so a reward can be claimed in the middle of a run as soon as its win
// is on record.
ActionAnswer Claim(json& player, json run, const json& lobby, const json& body, const std::vector<json>& rewards,
                   int64_t nowMs) {
  const int64_t index = IntField(body, "reward_index", 0, kMaxWins - 1);
  // Index 2 with 2 wins is refused and with 3 wins accepted.
  if (index >= static_cast<int64_t>(rewards.size()) || index >= Wins(run)) return Refusal("reward not reached");
  if (Claimed(run, static_cast<size_t>(index))) return Refusal("already claimed");
  auto random = RandomFor(player, nowMs);
  json granted = Grant(player, lobby, rewards[static_cast<size_t>(index)], random);
  // The flag list is filled up to the reward count before the write, so the index is within it.
  json& flags = run["claimed_rewards"];
  if (!flags.is_array()) flags = json::array();
  while (flags.size() < rewards.size()) flags.push_back(false);
  flags[static_cast<size_t>(index)] = true;
  // The last reward of an ended run clears it for the next join.
  if (Finished(run) && Claimable(run, rewards.size()) == 0) Clear(run, rewards.size());
  StoreRun(player, std::move(run));
  return Data({{"reward_index", index}, {"rewards", std::move(granted)}});
}

}  // namespace

// Nothing is returned for a route that belongs to another handler, which differs from a refusal:
// that is an answer to one of the four routes listed here.
std::optional<ActionAnswer> RandomDeckAction(json& player, const std::string& route, const json& body,
                                             const json& lobby, int64_t nowMs) {
  static const std::string_view kRoutes[] = {
      Path(Action::GameModeEventRandomKravoJoin),
      Path(Action::GameModeEventRandomKravoDeckSelection),
      Path(Action::GameModeEventRandomKravoClaimReward),
      Path(Action::GameModeEventRandomKravoSurrender),
  };
  if (std::find(std::begin(kRoutes), std::end(kRoutes), route) == std::end(kRoutes)) return std::nullopt;
  const json event = RandomDeckEvent(lobby);
  if (!event.is_object()) return Refusal("no random-deck event");
  json run = StoredRun(player);
  const bool readable = !run.is_null();
  // A join is let through because it builds a new run. The other actions need the stored one and
  // would overwrite it with a guess.
  if (!readable && route != Path(Action::GameModeEventRandomKravoJoin)) return Refusal("the stored run is unreadable");
  if (!readable) run = json::object();  // a join starts afresh over what cannot be read
  // Read before the run is moved into the chosen action, and with the run's own list taking
  // precedence over the event's.
  const std::vector<json> rewards = RewardList(run, event);
  if (route == Path(Action::GameModeEventRandomKravoJoin))
    return Start(player, std::move(run), lobby, event, rewards.size(), nowMs);
  if (route == Path(Action::GameModeEventRandomKravoDeckSelection)) return Pick(player, std::move(run), body);
  if (route == Path(Action::GameModeEventRandomKravoClaimReward))
    return Claim(player, std::move(run), lobby, body, rewards, nowMs);
  // "/events/random-kravo/surrender": only a run being played, not one that ended.
  if (Number(run.value("state", json(0))) != Playing || Finished(run)) return Refusal("no run to surrender");
  // Clearing also drops the wins, so rewards reached but not claimed are gone after a surrender.
  Clear(run, rewards.size());
  StoreRun(player, std::move(run));
  return Data(json::object());
}

// Gives code outside this file's unnamed namespace the same reward handling that Claim uses.
json GrantEventReward(json& player, const json& lobby, const json& reward, std::mt19937_64& random) {
  return Grant(player, lobby, reward, random);
}

// A third loss or a twelfth win sets the run back to Waiting with its record kept. Start then
// refuses a new join while reached rewards are unclaimed; a run lost without a win has none and
// can be followed by a join at once.
ActionAnswer RecordRandomDeckMatch(json& player, const json& body, const json& lobby) {
  json run = StoredRun(player);
  if (run.is_null()) return Refusal("the stored run is unreadable");
  if (Number(run.value("state", json(0))) != Playing || Finished(run)) return Refusal("no random-deck run in play");
  json& record = run["current_record"];
  if (!record.is_object()) record = {{"win", 0}, {"loss", 0}};
  const char* key = FlagField(body, "is_win") ? "win" : "loss";
  record[key] = Number(record.value(key, json(0))) + 1;
  const size_t rewardCount = RewardList(run, RandomDeckEvent(lobby)).size();
  json& flags = run["claimed_rewards"];
  if (!flags.is_array()) flags = json::array();
  while (flags.size() < rewardCount) flags.push_back(false);
  // An ended run waits with its results until its rewards are claimed.
  if (Finished(run)) run["state"] = Waiting;
  // Taken before the run is moved into the record, and it includes the match just counted.
  json answer = run["current_record"];
  StoreRun(player, std::move(run));
  return Data(std::move(answer));
}

std::optional<json> RandomDeckMatchDeck(const json& player, const json& lobby) {
  const json run = StoredRun(player);
  if (!run.is_object() || Number(run.value("state", json(0))) != Playing) return std::nullopt;
  const json deck = run.value("deck", json());
  // Beyond completeness, this guarantees that "hero" exists and "units" holds five strings, which
  // the unchecked accesses below rely on.
  if (DraftSlot(deck) != static_cast<int64_t>(kUnitSlots)) return std::nullopt;
  const json event = RandomDeckEvent(lobby);
  // A missing event or a level below 1 gives level 1. The player's own card levels play no part.
  const int64_t level = std::max<int64_t>(1, event.is_object() ? Number(event.value("card_level", json(1)), 1) : 1);
  json units = json::array();
  for (const auto& id : deck["units"]) units.push_back({{"id", id}, {"level", level}});
  return json{{"hero", {{"id", deck["hero"]}, {"level", level}}}, {"units", std::move(units)}};
}

}  // namespace backend::local
