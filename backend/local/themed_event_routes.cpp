/*
 * Answers the themed event's routes by running one action against the player's record, the lobby's
 * event definition and the player's own state of that event, kept in the player's "event_data"
 * under the event's id. ThemedEventAction works on a copy of that state, brings its quests up to
 * date, hands it to one handler through Themed, and writes it back only when the handler did not
 * refuse. Gold, gems, chests and cards go straight into the player instead, so a handler makes its
 * checks before it spends or grants. The refresh and advance functions load, change and store the
 * same state outside these routes, and do nothing for a player who has none yet.
 */
#include "backend/local/themed_event_routes.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "backend/local/lobby_rules.h"
#include "backend/local/player_draws.h"
#include "backend/local/route_helpers.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace backend::local {

using nlohmann::json;
using namespace routes;
using Kind = core::GenericRewardType;

namespace {

// The spin limit bounds one request, not a day; the advert amount applies only when the event has
// no "ad_currency_amount".
constexpr int64_t kMaxSpins = 10, kDefaultAdTokens = 3;

// The lobby's themed event (the last entry of type 5); null when none.
json ThemedEvent(const json& lobby) {
  const json* events = MemberOf(lobby, "events");
  if (!events || !events->is_array()) return json();
  const json* found = nullptr;
  // Each match replaces the one before, which is why the last wins. An entry without an id is
  // passed over, since the id is the key of the player's state.
  for (const auto& e : *events)
    if (e.is_object() && Number(e.value("type", json(0))) == 5 && !Text(e, "id").empty()) found = &e;
  return found ? *found : json();
}

// The stored state under `id`: an object, or the JSON text of one; an
// absent or empty entry reads as an empty object, an unreadable one as null.
json StoredState(const json& player, const std::string& id) {
  const json* events = MemberOf(player, "event_data");
  if (!events || !events->is_object() || !events->contains(id)) return json::object();
  const json& entry = (*events)[id];
  // The caller gets a copy, so a change to it counts only once it is written back under
  // "event_data".
  if (entry.is_object()) return entry;
  if (entry.is_string()) {
    if (entry.get_ref<const std::string&>().empty()) return json::object();
    auto parsed = platform::json::Parse(entry.get_ref<const std::string&>());
    if (parsed.ok() && parsed.value().is_object()) return std::move(parsed).value();
  }
  // Null is kept apart from an empty object: callers build or skip on empty, but refuse or return
  // on null, so unreadable text is not overwritten by a fresh state.
  platform::log::Warn("local backend: the stored themed event \"{}\" is not a JSON object; left as it is", id);
  return json();
}

// A fresh state for the lobby's event: its dates, nothing earned.
json NewState(const json& event) {
  // The free track's length sizes both flag lists of the pass. A flag's index is the tier's
  // position in the order Tiers returns.
  const size_t tiers = event.value("event_pass_road", json::object()).value("ep_rewards", json::object()).size();
  const size_t milestones = event.value("spin_milestone_rewards", json::array()).size();
  json collection = json::object();
  const json collections = event.value("collections", json::object());
  // The keys are the lobby's own, and the JSON object keeps them sorted; Collection later finds a
  // rarity by its position in that order.
  for (const auto& [key, value] : collections.items())
    collection[key] = {{"count", 0}, {"completed", false}};
  json shop = {{"currency_offers", json::array()}, {"gem_offers", json::array()}};
  const json lobbyShop = event.value("shop", json::object());
  // Every offer listed now starts unlocked. An offer that appears in the lobby later has no entry
  // here, and OfferState then adds it as locked.
  for (const char* kind : {"currency_offers", "gem_offers"})
    for (size_t i = 0; i < lobbyShop.value(kind, json::array()).size(); ++i)
      shop[kind].push_back({{"claim_count", 0}, {"unlocked", true}});
  // The quest list starts empty because ThemedEventAction calls SyncQuests right after this, which
  // fills it from the lobby.
  return {{"type", 5},
          {"start_date", event.value("start_date", json(0))},
          {"end_date", event.value("end_date", json(0))},
          {"announcement_shown", false},
          {"popup_shown", false},
          {"is_premium", false},
          {"event_pass",
           {{"token", 0},
            {"collected_grind_reward_count", 0},
            {"ep_rewards", json(std::vector<bool>(tiers, false))},
            {"epp_rewards", json(std::vector<bool>(tiers, false))}}},
          {"soft_currency", 0},
          {"current_spin_count", 0},
          {"spin_milestone_reward_road", json(std::vector<bool>(milestones, false))},
          {"is_currency_ad_watched", false},
          {"hard_currency", 0},
          {"shop", std::move(shop)},
          {"collection", std::move(collection)},
          {"quests", json::array()}};
}

// An index past the end, or a value that is not a list, reads as not claimed, so a stored list
// shorter than the lobby's road still works.
bool FlagAt(const json& flags, size_t i) { return flags.is_array() && i < flags.size() && flags[i] == true; }
void SetFlag(json& flags, size_t i) {
  // A missing or malformed list starts afresh, and gaps are filled with false: setting index 2 of
  // an empty list gives false, false, true.
  if (!flags.is_array()) flags = json::array();
  while (flags.size() <= i) flags.push_back(false);
  flags[i] = true;
}

// Adds `amount` to a whole-number field of `object`.
void AddTo(json& object, const char* key, int64_t amount) {
  // A missing field counts from 0, and a negative amount subtracts. Nothing here stops the result
  // at 0, so callers check the balance before they take from it.
  object[key] = Number(object.value(key, json(0))) + amount;
}

std::string FirstCardOf(const json& lobby, const char* kind, int64_t rarity) {
  const json cards = lobby.is_object() ? lobby.value(kind, json::array()) : json::array();
  if (!cards.is_array()) return {};
  for (const auto& c : cards)
    if (c.is_object() && !Text(c, "id").empty() && Number(c.value("status", json(1)), 1) == 1 &&
        Number(c.value("rarity", json(-1)), -1) == rarity)
      return Text(c, "id");
  return {};
}

// Looks at the id alone, unlike FirstCardOf: a card the reward names outright is accepted whatever
// its status.
bool CardExists(const json& lobby, const char* kind, const std::string& id) {
  const json cards = lobby.is_object() ? lobby.value(kind, json::array()) : json::array();
  return cards.is_array() && std::any_of(cards.begin(), cards.end(), [&](const json& c) {
           return c.is_object() && Text(c, "id") == id;
         });
}

// Adds one grant object into another (the reward grant's form): numbers add
// up, lists append, collection items add up by rarity.
void Merge(json& into, const json& more) {
  for (const auto& [key, value] : more.items()) {
    // This key holds a nested object, so it is merged field by field; the last branch would treat
    // it as a single number.
    if (key == "thematic_event_rewards") {
      json& t = into[key];
      if (!t.is_object()) t = json::object();
      for (const char* k : {"soft_currency", "hard_currency", "token"})
        if (value.contains(k)) AddTo(t, k, Number(value[k]));
      for (const auto& card : value.value("collection_cards", json::array())) {
        json& cards = t["collection_cards"];
        if (!cards.is_array()) cards = json::array();
        // Both cards must have a "rarity", as the ones Grant builds do, because a lookup on a
        // const object has no fallback. Two cards of rarity 1 with amounts 2 and 3 become one
        // entry of 5.
        auto same = std::find_if(cards.begin(), cards.end(), [&](const json& c) { return c["rarity"] == card["rarity"]; });
        if (same == cards.end()) cards.push_back(card);
        else AddTo(*same, "amount", Number(card.value("amount", json(0))));
      }
    } else if (value.is_array()) {
      // Entries are appended without matching ids, so the same unit won twice is listed twice,
      // each with its own count.
      json& list = into[key];
      if (!list.is_array()) list = json::array();
      for (const auto& v : value) list.push_back(v);
    } else {
      AddTo(into, key.c_str(), Number(value));
    }
  }
}

// ---- Quests ----

// The lobby event's quest definitions; null when it lists none.
const json* LobbyQuests(const json& event) {
  // The pointer leads into `event`, which must outlive its use.
  const auto it = event.find("quests");
  return it != event.end() && it->is_array() ? &*it : nullptr;
}

const json* ById(const json& list, const std::string& id) {
  // An empty id finds nothing, so entries without an id are not taken for one another. With
  // duplicate ids the first entry wins.
  if (!list.is_array() || id.empty()) return nullptr;
  for (const auto& q : list)
    if (q.is_object() && Text(q, "id") == id) return &q;
  return nullptr;
}

// A definition with the progress and claim `stored` holds (none: 0, unclaimed).
json WithProgress(const json& definition, const json* stored) {
  // Starting from the definition lets a changed text, target or reward reach players who already
  // have the quest.
  json q = definition;
  // In the state "amount" is progress, while in a definition it may be the target (see Finished).
  // A definition of 10 with 4 stored therefore becomes 4 here, and the target has to be read from
  // the definition.
  q["amount"] = stored ? Number(stored->value("amount", json(0))) : 0;
  q["is_completed"] = stored && stored->value("is_completed", false) == true;
  if (!q.contains("is_locked")) q["is_locked"] = false;
  if (definition.contains("subquests") && definition["subquests"].is_array()) {
    const json none = json::array();
    const json& was = stored && stored->contains("subquests") ? (*stored)["subquests"] : none;
    json subs = json::array();
    // Sub-quests are matched by id and follow the lobby's order. One the lobby has dropped
    // disappears, whereas SyncQuests keeps a whole quest that was dropped.
    for (const auto& sub : definition["subquests"])
      if (sub.is_object()) subs.push_back(WithProgress(sub, ById(was, Text(sub, "id"))));
    q["subquests"] = std::move(subs);
  }
  return q;
}

// The state's quests take the lobby's definitions, keeping their progress,
// in their stored order; a lobby quest not stored yet is added at 0, and a
// stored quest the lobby does not list stays as it is.
void SyncQuests(json& state, const json& event) {
  const json* definitions = LobbyQuests(event);
  if (!definitions) return;
  json quests = state.value("quests", json::array());
  if (!quests.is_array()) quests = json::array();
  // WithProgress builds a complete new object before the assignment, so it can read the old
  // progress out of the quest it replaces.
  for (auto& q : quests)
    if (const json* d = q.is_object() ? ById(*definitions, Text(q, "id")) : nullptr) q = WithProgress(*d, &q);
  // The check runs against the growing list, so an id the lobby lists twice is added once.
  for (const auto& d : *definitions)
    if (d.is_object() && !Text(d, "id").empty() && !ById(quests, Text(d, "id"))) quests.push_back(WithProgress(d, nullptr));
  state["quests"] = std::move(quests);
}

// What `progress` adds to one quest, by the phone's tracker's rules: a plain
// card quest counts every unit copy (the tracker reports them at rarity 4),
// a sub-quest only at its own rarity 4; a unit quest also counts the copies
// of its rarity, a hero quest only those.
int64_t QuestGain(const json& quest, bool sub, const ThemedQuestProgress& p) {
  using core::QuestTypes;
  const auto type = static_cast<QuestTypes>(Number(quest.value("type", json(-1)), -1));
  // Rarity 4 stands for all rarities together and is the default. The clamp also keeps the index
  // used by `of` within the four counters.
  const int64_t rarity = std::clamp<int64_t>(Number(quest.value("rarity", json(4)), 4), 0, 4);
  auto all = [](const std::array<int64_t, 4>& by) { return by[0] + by[1] + by[2] + by[3]; };
  auto of = [&](const std::array<int64_t, 4>& by) { return rarity == 4 ? all(by) : by[static_cast<size_t>(rarity)]; };
  // Example: units {5, 0, 3, 0} and a quest of rarity 2. A plain unit quest gains 8 here plus 3
  // for its rarity, 11 in all; the same sub-quest gains only the 3. A plain card quest gains 8, a
  // card sub-quest of rarity 2 nothing.
  const int64_t anyRarity = !sub || rarity == 4 ? all(p.units) : 0;
  switch (type) {
    case QuestTypes::SpendGold: return p.goldSpent;
    case QuestTypes::SpinEventRoulette: return p.spins;
    case QuestTypes::PlayMatch: return p.matches;
    case QuestTypes::WinPvP: return p.wins;
    case QuestTypes::ObtainCard: return anyRarity;
    case QuestTypes::ObtainUnit: return anyRarity + of(p.units);
    case QuestTypes::ObtainHero: return of(p.heroes);
    case QuestTypes::CompleteEventCollection: {
      // The quest's "collection_rarity" comes first, then its "rarity". Both missing gives -1,
      // which cannot match because the exchanged rarity must be 0 or more.
      const int64_t wanted = Number(quest.value("collection_rarity", quest.value("rarity", json(-1))), -1);
      return p.collectionRarity >= 0 && wanted == p.collectionRarity ? 1 : 0;
    }
    default: return 0;
  }
}

// Adds the gains without stopping at the target, so progress can run past it; Finished only asks
// for at least the target. Locked quests gain nothing.
void AddQuestProgress(json& state, const ThemedQuestProgress& p) {
  json& quests = state["quests"];
  if (!quests.is_array()) return;
  auto add = [&](json& q, bool sub) {
    if (const int64_t by = std::max<int64_t>(0, QuestGain(q, sub, p)); by > 0) AddTo(q, "amount", by);
  };
  for (auto& q : quests) {
    if (!q.is_object() || q.value("is_locked", false) == true) continue;
    // A composite quest does not count play itself: only its sub-quests gain here, and its own
    // amount rises by one in QuestClaim for each sub-quest claimed.
    if (Number(q.value("quest_type", json(0))) == 1) {
      if (q.contains("subquests") && q["subquests"].is_array())
        for (auto& s : q["subquests"])
          if (s.is_object()) add(s, true);
    } else {
      add(q, false);
    }
  }
}

// The themed event's state and the player, while one action runs.
struct Themed {
  // All of these are references, so what they name must outlive this object. `player` is the real
  // record and changes at once; `state` is ThemedEventAction's copy, dropped on a refusal.
  json& player;
  json& state;
  const json& event;
  const json& lobby;
  const LobbyRules& rules;
  // The player's generator, taken at the first draw (so a refusal leaves the
  // player as it was).
  std::optional<PlayerDraws> drawn;
  // One generator serves the whole action, so the draws of a ten-spin request follow on from each
  // other.
  PlayerDraws& draws() {
    if (!drawn) drawn.emplace(player);
    return *drawn;
  }

  // A rarity is a position in the sorted keys, not a name: with keys "a", "b" and "c", rarity 1 is
  // "b". A missing entry is created and a malformed one reset, so the caller can always write to
  // the result.
  json& Collection(int64_t rarity) {
    json& c = state["collection"];
    if (!c.is_object()) c = json::object();
    int64_t k = 0;
    for (auto& [key, value] : c.items()) {
      if (k++ != rarity) continue;
      if (!value.is_object()) value = {{"count", 0}, {"completed", false}};
      return value;
    }
    // The lobby's collection names the rarity's entry.
    const json names = event.value("collections", json::object());
    k = 0;
    for (const auto& [key, value] : names.items())
      if (k++ == rarity) return c[key] = {{"count", 0}, {"completed", false}};
    // Last resort when neither the state nor the lobby has an entry at this position.
    return c["rarity_" + std::to_string(rarity)] = {{"count", 0}, {"completed", false}};
  }

  // One reward object of the event ({"type", "amount", "id", "rarity", ...})
  // written into the player and the event's state; the grant object the phone
  // shows and writes.
  json Grant(const json& reward) {
    // A reward that is missing or cannot be given yields an empty grant, not a refusal. The caller
    // has already marked its claim or taken its price, and the action still succeeds.
    if (!reward.is_object()) return json::object();
    const auto type = RewardKind(reward);
    int64_t amount = std::max<int64_t>(0, Number(reward.value("amount", json(0))));
    switch (type) {
      case Kind::Gold:
        Add(player, "gold", amount);
        return {{"gold", amount}};
      case Kind::Gem:
        Add(player, "gem", amount);
        return {{"gem", amount}};
      case Kind::Chest: {
        json chest = OpenChest(player, rules, Text(reward, "id"), ChestArena(player, rules), draws());
        // No chest was opened for this id, so the grant stays empty.
        if (chest.is_null()) return json::object();
        return {{"chests", json::array({std::move(chest)})}};
      }
      case Kind::Unit:
      case Kind::Hero: {
        const char* kind = type == Kind::Unit ? "units" : "heroes";
        std::string id = Text(reward, "id");
        // An id the lobby does not list is replaced by the first available card of the reward's
        // rarity, so the player is not given a card the lobby lacks.
        if (id.empty() || !CardExists(lobby, kind, id)) id = FirstCardOf(lobby, kind, Number(reward.value("rarity", json(0))));
        if (id.empty() || amount == 0) return json::object();
        GrantCard(player, type == Kind::Hero, id, LobbyCardRarity(lobby, type == Kind::Hero, id), amount);
        return {{kind, json::array({{{"id", id}, {"count", amount}}})}};
      }
      case Kind::Emoji:
        return GrantEmoji(player, Number(reward.value("emoji_index", json(-1)), -1));
      case Kind::Avatar:
        return GrantAvatar(player, Number(reward.value("avatar_index", json(-1)), -1));
      case Kind::ThematicLiveOpsSoftCurrency:
        AddTo(state, "soft_currency", amount);
        return {{"thematic_event_rewards", {{"soft_currency", amount}}}};
      case Kind::ThematicLiveOpsHardCurrency:
        AddTo(state, "hard_currency", amount);
        return {{"thematic_event_rewards", {{"hard_currency", amount}}}};
      case Kind::ThematicEventPassToken:
        AddTo(state["event_pass"], "token", amount);
        return {{"thematic_event_rewards", {{"token", amount}}}};
      case Kind::ThematicEventCollectionCard: {
        const int64_t rarity = Number(reward.value("rarity", json(-1)), -1);
        // The collection has three rarities, 0 to 2; anything else is turned away before it could
        // create a stray entry.
        if (rarity < 0 || rarity > 2) return json::object();
        const int64_t kind = Number(reward.value("amount_type", json(0)));
        // Type 1 draws from 0 up to the amount, type 2 from "min_amount" up to it, and any other
        // type gives exactly the amount. With type 2, a minimum of 4 and an amount of 10, low is 4
        // and Below is asked with 7. The minimum is clamped to the amount, so that argument is at
        // least 1.
        const int64_t low = kind == 1 ? 0 : kind == 2 ? std::clamp<int64_t>(Number(reward.value("min_amount", json(0))), 0, amount) : amount;
        amount = low + draws().Below(amount - low + 1);
        AddTo(Collection(rarity), "count", amount);
        return {{"thematic_event_rewards", {{"collection_cards", json::array({{{"rarity", rarity}, {"amount", amount}}})}}}};
      }
      default:
        return json::object();
    }
  }

  // Each reward is written to the player or state on its own; Merge only joins what the phone is
  // shown, so two gold rewards of 50 and 30 appear as 80.
  json GrantAll(const json& rewards) {
    json out = json::object();
    for (const auto& r : rewards.is_array() ? rewards : json::array()) Merge(out, Grant(r));
    return out;
  }
};

// The pass's tiers: (token total, free reward, premium reward), in road order.
struct Tier {
  int64_t tokens;
  json free, premium;
};
std::vector<Tier> Tiers(const json& event) {
  std::vector<Tier> out;
  const json road = event.value("event_pass_road", json::object());
  const json free = road.value("ep_rewards", json::object()), premium = road.value("epp_rewards", json::object());
  if (!free.is_object() || !premium.is_object()) return out;
  // Each track in token order (the object's properties come sorted as text), paired by position.
  auto track = [](const json& rewards) {
    std::vector<std::pair<int64_t, json>> t;
    for (const auto& [key, value] : rewards.items()) {
      const auto parsed = platform::json::Parse(key);
      // Sorting as text would put "1000" before "200", so the key is read as a number. A key that
      // is not a number gets -1 and sorts first.
      t.emplace_back(parsed.ok() ? Number(parsed.value(), -1) : -1, value);
    }
    std::stable_sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return t;
  };
  const auto f = track(free), p = track(premium);
  // The token total comes from the free track alone, and tiers beyond the shorter track are left
  // out.
  for (size_t i = 0; i < p.size() && i < f.size(); ++i) out.push_back({f[i].first, f[i].second, p[i].second});
  return out;
}

ActionAnswer PassCollect(Themed& t, const json& body) {
  const bool premium = FlagField(body, "is_premium_road");
  const int64_t token = IntField(body, "token");
  const auto tiers = Tiers(t.event);
  // The request names a tier by its exact token total; a total between two tiers finds none.
  auto tier = std::find_if(tiers.begin(), tiers.end(), [&](const Tier& x) { return x.tokens == token; });
  if (tier == tiers.end()) return Refusal("no pass tier at that token total");
  json& pass = t.state["event_pass"];
  // Pass tokens are a running total and are not spent, so one total opens every tier up to it.
  if (Number(pass.value("token", json(0))) < token) return Refusal("reward not reached");
  if (premium && !t.state.value("is_premium", false)) return Refusal("not premium");
  const auto index = static_cast<size_t>(tier - tiers.begin());
  // Each track has its own flags, so the free and premium rewards of one tier are claimed
  // separately.
  json& flags = pass[premium ? "epp_rewards" : "ep_rewards"];
  if (FlagAt(flags, index)) return Refusal("already claimed");
  SetFlag(flags, index);
  return Data({{"rewards", t.Grant(premium ? tier->premium : tier->free)}});
}

ActionAnswer GrindCollect(Themed& t) {
  const auto tiers = Tiers(t.event);
  const json grind = t.event.value("event_pass_road", json::object()).value("grind", json::object());
  const int64_t step = Number(grind.value("step", json(0)));
  json& pass = t.state["event_pass"];
  const int64_t tokens = Number(pass.value("token", json(0)));
  // These checks also protect the lines below: back() needs at least one tier, and the division
  // needs a step above 0.
  if (tiers.empty() || step <= 0 || tokens < tiers.back().tokens) return Refusal("no grind level reached");
  // Example: the last tier at 1000, a step of 200 and 1450 tokens reach 450 / 200 = 2 levels. With
  // 1 claimed, this request grants the second; each request claims a single level.
  const int64_t reached = (tokens - tiers.back().tokens) / step;
  const int64_t claimed = Number(pass.value("collected_grind_reward_count", json(0)));
  if (reached - claimed < 1) return Refusal("no grind level to claim");
  pass["collected_grind_reward_count"] = claimed + 1;
  // The "grind" object is itself the reward: Grant reads its type and amount, while "step" matters
  // only above.
  return Data({{"rewards", t.Grant(grind)}, {"claimed_grind_reward_count", claimed + 1}});
}

ActionAnswer Spin(Themed& t, const json& body) {
  const int64_t count = IntField(body, "spin_count", 1, kMaxSpins);
  const json slots = t.event.value("spin_rewards", json::array());
  double total = 0;
  // The total only shows whether any slot can be hit; negative weights count as 0. Above 0 it also
  // proves that the list is not empty.
  for (const auto& s : slots) total += s.is_object() ? std::max(0.0, s.value("probability", 0.0)) : 0.0;
  if (total <= 0) return Refusal("the roulette has no slots");
  // The whole price is checked and taken before the first draw, so tokens won in this request
  // cannot pay for its own spins.
  if (Number(t.state.value("soft_currency", json(0))) < count) return Refusal("not enough tokens");
  AddTo(t.state, "soft_currency", -count);
  AddTo(t.state, "current_spin_count", count);
  json results = json::array();
  for (int64_t i = 0; i < count; ++i) {
    const size_t hit = DrawWeighted(t.draws(), slots).value_or(0);
    results.push_back({{"index", hit}, {"rewards", t.Grant(slots[hit].value("reward", json()))}});
  }
  // The data is a plain list with one entry per spin. ThemedEventAction takes its length as the
  // number of spins for the quests, so its shape matters beyond the phone.
  return Data(std::move(results));
}

ActionAnswer Milestone(Themed& t, const json& body) {
  const json road = t.event.value("spin_milestone_rewards", json::array());
  // For an empty road the upper bound stays at 0 instead of -1, and the next check refuses.
  const int64_t index = IntField(body, "item_index", 0, std::max<int64_t>(0, static_cast<int64_t>(road.size()) - 1));
  if (road.empty()) return Refusal("no milestones");
  json& flags = t.state["spin_milestone_reward_road"];
  const auto i = static_cast<size_t>(index);
  // Milestones are claimed in order: asking for index 2 needs flags 0 and 1 set.
  for (size_t k = 0; k < i; ++k)
    if (!FlagAt(flags, k)) return Refusal("an earlier milestone is still to claim");
  if (FlagAt(flags, i)) return Refusal("already claimed");
  // The spin count is a total since the state was made and is not used up by a claim.
  if (Number(t.state.value("current_spin_count", json(0))) < Number(road[i].value("spin_amount", json(0))))
    return Refusal("milestone not reached");
  SetFlag(flags, i);
  return Data({{"item_index", index}, {"rewards", t.Grant(road[i].value("reward", json()))}});
}

ActionAnswer BuyTokens(Themed& t, const json& body) {
  const json offers = t.event.value("spin_currency_offers", json::array());
  const int64_t index = IntField(body, "item_index");
  // The sign is checked before the cast, since a negative index would become a huge unsigned one.
  if (index < 0 || index >= static_cast<int64_t>(offers.size())) return Refusal("unknown offer");
  const json& offer = offers[static_cast<size_t>(index)];
  const int64_t amount = std::max<int64_t>(0, Number(offer.value("reward", json::object()).value("amount", json(0))));
  // A missing price is passed as -1, not as 0, which would make the offer free. This is the last
  // point of refusal; the tokens are added only after the gems are taken.
  if (!Spend(t.player, "gem", Number(offer.value("price", json(-1)), -1))) return Refusal("not enough gems");
  AddTo(t.state, "soft_currency", amount);
  return Data({{"rewards", {{"thematic_event_rewards", {{"soft_currency", amount}}}}}});
}

// The advert's tokens are taken once per refresh period: the flag holds
// until the period's end, the player's "daily_reset_time".
ActionAnswer AdTokens(Themed& t, int64_t nowMs) {
  // Both conditions must hold, so once the reset time has passed the tokens can be taken even if
  // RefreshThemedAdTokens has not yet cleared the flag.
  if (t.state.value("is_currency_ad_watched", false) && nowMs < Number(t.player.value("daily_reset_time", json(0))))
    return Refusal("the advert's tokens were already taken");
  const int64_t amount = std::max<int64_t>(0, Number(t.event.value("ad_currency_amount", json(kDefaultAdTokens))));
  t.state["is_currency_ad_watched"] = true;
  t.player["daily_reset_time"] = NextEventRefresh(nowMs);
  AddTo(t.state, "soft_currency", amount);
  CountAdvert(t.player, nowMs);
  return Data({{"rewards", {{"thematic_event_rewards", {{"soft_currency", amount}}}}}});
}

ActionAnswer Exchange(Themed& t, const json& body) {
  const int64_t rarity = IntField(body, "rarity", 0, 2);
  json& box = t.Collection(rarity);
  if (Number(box.value("count", json(0))) < kThemedCollectionSet) return Refusal("not a full set");
  // Only one set is taken, so extra cards stay: a count of one set plus 2 leaves 2. "completed"
  // does not block another exchange later.
  AddTo(box, "count", -kThemedCollectionSet);
  box["completed"] = true;
  int64_t k = 0, tokens = 0;
  const json collections = t.event.value("collections", json::object());
  // The token count is found by position, as in Collection, so the state and the lobby must list
  // the rarities in the same key order. No entry there gives 0 tokens.
  for (const auto& [key, value] : collections.items())
    if (k++ == rarity) tokens = std::max<int64_t>(0, Number(value.value("exchange_token_count", json(0))));
  AddTo(t.state["event_pass"], "token", tokens);
  return Data({{"rewards", {{"thematic_event_rewards", {{"token", tokens}}}}}});
}

// The player's shop state of offer `index`; "unlocked" false without one.
json& OfferState(json& state, const char* kind, size_t index) {
  // The result points into this list, and adding to the list again could move it. ShopOffer
  // therefore fetches it once and adds no entry while using it.
  json& list = state["shop"][kind];
  if (!list.is_array()) list = json::array();
  while (list.size() <= index) list.push_back({{"claim_count", 0}, {"unlocked", false}});
  return list[index];
}

ActionAnswer ShopOffer(Themed& t, const json& body, bool gems) {
  const char* kind = gems ? "gem_offers" : "currency_offers";
  const json offers = t.event.value("shop", json::object()).value(kind, json::array());
  const int64_t index = IntField(body, "item_index");
  if (index < 0 || index >= static_cast<int64_t>(offers.size())) return Refusal("unknown offer");
  const json& offer = offers[static_cast<size_t>(index)];
  json& own = OfferState(t.state, kind, static_cast<size_t>(index));
  if (!own.value("unlocked", false)) return Refusal("offer locked");
  const int64_t limit = Number(offer.value("limit", json(0)));
  // A limit of 0, or none at all, means the offer can be bought without end.
  if (limit > 0 && Number(own.value("claim_count", json(0))) >= limit) return Refusal("offer sold out");
  const int64_t price = Number(offer.value("price", json(-1)), -1);
  if (gems) {
    if (!Spend(t.player, "gem", price)) return Refusal("not enough gems");
  } else {
    // A missing price reads as -1 and is refused here, as a balance of 0 would otherwise cover it.
    if (price < 0 || Number(t.state.value("hard_currency", json(0))) < price) return Refusal("not enough event currency");
    AddTo(t.state, "hard_currency", -price);
  }
  AddTo(own, "claim_count", 1);
  // The two answers differ in shape: a gem offer has a list of rewards, merged under "rewards",
  // while a currency offer has one reward whose grant is the answer's data itself.
  if (gems) return Data({{"rewards", t.GrantAll(offer.value("rewards", json::array()))}});
  return Data(t.Grant(offer.value("reward", json())));
}

// A quest's reward object in the grant's form ({"gold", "gem", "token"...}):
// its numbers written into the player.
json GrantQuestReward(Themed& t, const json& reward) {
  if (!reward.is_object()) return json::object();
  json out = json::object();
  for (const char* k : {"gold", "gem"}) {
    const int64_t amount = std::max<int64_t>(0, Number(reward.value(k, json(0))));
    if (amount > 0) {
      Add(t.player, k, amount);
      out[k] = amount;
    }
  }
  // Event currencies are recast as typed rewards so that Grant adds them to the event's state; the
  // loop above writes gold and gems into the player directly.
  if (reward.contains("thematic_event_rewards")) {
    const json& r = reward["thematic_event_rewards"];
    const std::pair<const char*, int> kinds[] = {{"soft_currency", 17}, {"hard_currency", 18}, {"token", 19}};
    for (const auto& [k, type] : kinds)
      if (r.is_object() && Number(r.value(k, json(0))) > 0) Merge(out, t.Grant({{"type", type}, {"amount", r[k]}}));
  }
  return out;
}

bool Finished(const json& quest, const json& definition) {
  // The target is "required_amount", or the definition's "amount" without one. A target of 0 or
  // less is not finished at any progress, so a quest with no target cannot be claimed.
  const int64_t required = Number(definition.value("required_amount", definition.value("amount", json(0))));
  const int64_t progress = Number(quest.value("amount", json(0)));
  return required > 0 && progress >= required;
}

ActionAnswer QuestClaim(Themed& t, const json& body) {
  // An empty "subquest_id" claims the quest itself, otherwise one of its sub-quests.
  const std::string id = TextField(body, "quest_id"), sub = TextField(body, "subquest_id");
  json& quests = t.state["quests"];
  if (!quests.is_array() || id.empty()) return Refusal("unknown quest");
  // The target and the reward are the lobby's where it lists the quest.
  const json* definitions = LobbyQuests(t.event);
  for (auto& q : quests) {
    if (!q.is_object() || Text(q, "id") != id) continue;
    if (q.value("is_locked", false)) return Refusal("quest locked");
    const json* listed = definitions ? ById(*definitions, id) : nullptr;
    // A quest the lobby no longer lists is judged and paid by its stored copy.
    const json* definition = listed ? listed : &q;
    json* target = &q;
    if (!sub.empty()) {
      target = nullptr;
      json& subs = q["subquests"];
      if (subs.is_array())
        for (auto& s : subs)
          if (s.is_object() && Text(s, "id") == sub) target = &s;
      // The definition moves down with the target, so a sub-quest is measured and rewarded by its
      // own entry, not by its parent's.
      definition = definition->contains("subquests") ? ById((*definition)["subquests"], sub) : nullptr;
      if (!target || !definition) return Refusal("unknown sub-quest");
    }
    if (target->value("is_completed", false)) return Refusal("already claimed");
    if (!Finished(*target, *definition)) return Refusal("quest not finished");
    // The premium mark is read from the parent quest, so it covers its sub-quests too.
    if (q.value("is_premium", false) && !t.state.value("is_premium", false)) return Refusal("premium quest");
    (*target)["is_completed"] = true;
    // Each claimed sub-quest advances its composite by one.
    if (!sub.empty()) AddTo(q, "amount", 1);
    return Data({{"quest_id", id}, {"subquest_id", sub}, {"rewards", GrantQuestReward(t, definition->value("reward", json()))}});
  }
  return Refusal("unknown quest");
}

}  // namespace

void RefreshThemedAdTokens(json& player, const json& lobby, int64_t nowMs) {
  const json event = ThemedEvent(lobby);
  if (event.is_null()) return;
  const int64_t reset = Number(player.value("daily_reset_time", json(0)));
  // A missing reset time reads as 0, so the period counts as over.
  if (reset > nowMs) return;
  // The time moves on even when the player has no event state; only the flag needs one.
  player["daily_reset_time"] = NextEventRefresh(nowMs);
  const std::string id = Text(event, "id");
  json state = StoredState(player, id);
  if (!state.is_object() || state.empty() || !state.value("is_currency_ad_watched", false)) return;
  state["is_currency_ad_watched"] = false;
  // A non-empty state can only have come from an "event_data" object, so indexing it is valid
  // here. A state that was stored as text is written back as an object.
  player["event_data"][id] = std::move(state);
}

void RefreshThemedQuests(json& player, const json& lobby) {
  const json event = ThemedEvent(lobby);
  if (event.is_null() || !LobbyQuests(event)) return;
  const std::string id = Text(event, "id");
  json state = StoredState(player, id);
  if (!state.is_object() || state.empty()) return;
  const json before = state.value("quests", json());
  SyncQuests(state, event);
  // The player is written only when the quests really changed.
  if (state["quests"] != before) player["event_data"][id] = std::move(state);
}

void AdvanceThemedQuests(json& player, const json& lobby, int64_t nowMs, const ThemedQuestProgress& progress) {
  // Nothing to count changes no quest (most actions spend and gain nothing).
  if (!progress.Any()) return;
  const json event = ThemedEvent(lobby);
  if (event.is_null()) return;
  const std::string id = Text(event, "id");
  json state = StoredState(player, id);
  if (!state.is_object() || state.empty()) return;
  const int64_t start = Number(state.value("start_date", event.value("start_date", json(0))));
  const int64_t end = Number(state.value("end_date", event.value("end_date", json(0))));
  // The start is included and the end is not; an end of 0 means no end. The dates stored in the
  // state come before the lobby's.
  if (nowMs < start || (end > 0 && nowMs >= end)) return;
  SyncQuests(state, event);
  // Taken after the sync, so the comparison sees only progress: a new definition alone is not
  // saved by this call.
  const json before = state["quests"];
  AddQuestProgress(state, progress);
  if (state["quests"] != before) player["event_data"][id] = std::move(state);
}

std::optional<ActionAnswer> ThemedEventAction(json& player, const std::string& route, const json& body,
                                              const json& lobby, const LobbyRules& rules, int64_t nowMs) {
  static const std::string kPrefix = "/events/thematic-liveops";
  // The slash keeps out a route that merely begins with the same letters. Such a route gets no
  // answer, which leaves it to the caller.
  if (!route.starts_with(kPrefix + "/")) return std::nullopt;
  const json event = ThemedEvent(lobby);
  if (event.is_null()) return Refusal("no themed event");
  const std::string id = Text(event, "id");
  json state = StoredState(player, id);
  if (state.is_null()) return Refusal("the themed event's state is unreadable");
  // A fresh state is kept only if the action succeeds; a refused first action leaves the player
  // without one.
  if (state.empty()) state = NewState(event);
  SyncQuests(state, event);
  const int64_t start = Number(state.value("start_date", event.value("start_date", json(0))));
  const int64_t end = Number(state.value("end_date", event.value("end_date", json(0))));
  Themed t{player, state, event, lobby, rules, std::nullopt};
  ActionAnswer answer;
  // Tested before the dates, so the announcement can be marked as seen outside the event's run.
  // Every branch after the date check needs a running event.
  if (route == Path(Action::LiveOpsEventSetAnnouncementSeenPopupEndRequest)) {
    state["announcement_shown"] = true;
    answer = Data({{"announcement_shown", true}});
  } else if (nowMs < start || (end > 0 && nowMs >= end)) {
    return Refusal("the themed event is not running");
  } else if (route == Path(Action::LiveOpsEventClosePopupEndRequest)) {
    state["popup_shown"] = true;
    answer = Data({{"popup_shown", true}});
  } else if (route == Path(Action::EventPassCollect)) {
    answer = PassCollect(t, body);
  } else if (route == Path(Action::EventPassGrindCollect)) {
    answer = GrindCollect(t);
  } else if (route == Path(Action::LiveOpsSpinRequest)) {
    answer = Spin(t, body);
  } else if (route == Path(Action::ClaimLiveOpsRouletteMilestone)) {
    answer = Milestone(t, body);
  } else if (route == Path(Action::BuyRouletteTokenWithGem)) {
    answer = BuyTokens(t, body);
  } else if (route == Path(Action::GetTokenWitAds)) {
    answer = AdTokens(t, nowMs);
  } else if (route == Path(Action::ClaimCollectionCards)) {
    answer = Exchange(t, body);
  } else if (route == Path(Action::UserEventQuestCollect)) {
    answer = QuestClaim(t, body);
  } else if (route == Path(Action::CurrencyOfferClaim) || route == Path(Action::EventGemOfferClaim)) {
    answer = ShopOffer(t, body, route == Path(Action::EventGemOfferClaim));
  } else {
    return std::nullopt;
  }
  // A message marks a refusal: returning here drops the changed copy of the state, including any
  // entries a handler created while checking.
  if (!answer.message.empty()) return answer;
  // The roulette's spins and a collection set count for the event's quests.
  ThemedQuestProgress progress;
  if (route == Path(Action::LiveOpsSpinRequest)) progress.spins = static_cast<int64_t>(answer.data.size());
  // Read with the same bounds as in Exchange, so the quests count the rarity that was really
  // exchanged.
  if (route == Path(Action::ClaimCollectionCards)) progress.collectionRarity = IntField(body, "rarity", 0, 2);
  // Runs after the action, so a quest's progress from this request can be claimed from the next
  // one on.
  AddQuestProgress(state, progress);
  json& events = player["event_data"];
  if (!events.is_object()) events = json::object();
  // This empties the local state, which `t` still refers to, so it has to come after the last use
  // of either.
  events[id] = std::move(state);
  return answer;
}

}  // namespace backend::local
