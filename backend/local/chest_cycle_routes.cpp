/*
 * Runs the chest slots, from the chest a match gives to its opening. MatchEndChest fills a free
 * slot and notes a pending claim; ClaimMatchEndChest opens that chest directly, while
 * ChestCycleAction starts, shortens, prices or opens the chest in a given slot. The slots, the
 * cycle position and the pending claim live under the player's kMenuState object, and the code
 * reaches the slots through Slots, which repairs them first. Both ways of opening end in OpenSlot.
 */
#include "backend/local/chest_cycle_routes.h"

#include <algorithm>
#include <iterator>

#include "backend/local/lobby_rules.h"
#include "backend/local/player_draws.h"
#include "backend/local/route_helpers.h"

namespace backend::local {

using nlohmann::json;
using namespace routes;

namespace {

// A speed-up takes half an hour off a countdown for the gems of that half
// hour; an advert skips two hours (the popup's "Skip 2h"), and with two
// hours or less left it opens the chest.
constexpr int64_t kSpeedUpMs = 1'800'000;
constexpr int64_t kAdSkipMs = 7'200'000;

// The kinds won matches give, in turn; a kind the lobby lacks is passed over.
constexpr const char* kCycle[] = {"chest_wooden", "chest_silver", "chest_silver", "chest_gold",
                                  "chest_silver", "chest_silver", "chest_gold",   "chest_diamond"};
constexpr int64_t kCycleLength = static_cast<int64_t>(std::size(kCycle));

json& Menu(json& player) {
  json& menu = player[kMenuState];
  if (!menu.is_object()) menu = json::object();
  return menu;
}

// Seconds a chest takes to unlock: its "time", else "unlock_seconds", else 3 h.
int64_t ChestSeconds(const json& chest) {
  // A chest that is not an object takes the 3 h default. A fractional "time" is cut to whole
  // seconds, so 10.9 gives 10, and negative values become 0.
  if (!chest.is_object()) return 10800;
  if (const auto it = chest.find("time"); it != chest.end() && it->is_number()) {
    return std::max<int64_t>(0, static_cast<int64_t>(it->get<double>()));
  }
  return std::max<int64_t>(0, Number(chest.value("unlock_seconds", json(10800)), 10800));
}

// The stored slots, always kChestSlotCount long (a new player's first holds
// a locked silver chest); an entry that is not an object is an empty slot.
json& Slots(json& player) {
  // Returns a reference into the player, so the repairs made here are stored as well. Only a
  // missing or null list gets the starter chest; once that chest is opened the list remains an
  // array of empty slots, and the starter is not given again.
  json& menu = Menu(player);
  json& slots = menu["chest_cycle"];
  if (slots.is_null()) slots = json::array({{{"chest_id", "chest_silver"}, {"state", "locked"}, {"unlock_time", 0}}});
  if (!slots.is_array()) slots = json::array();
  while (slots.size() < kChestSlotCount) slots.push_back(nullptr);
  if (slots.size() > kChestSlotCount) slots.erase(slots.begin() + kChestSlotCount, slots.end());
  for (auto& s : slots)
    if (!s.is_object() || Text(s, "chest_id").empty()) s = nullptr;
  return slots;
}

// A slot without an "arena", such as the starter chest's, counts as arena 1.
int64_t SlotArena(const json& slot) { return std::max<int64_t>(1, Number(slot.value("arena", json(1)), 1)); }

// Milliseconds left on a slot's chest (its whole duration while locked).
int64_t Remaining(const json& slot, const json& lobby, int64_t nowMs) {
  if (Text(slot, "state") != "counting") return ChestSeconds(LobbyChest(lobby, Text(slot, "chest_id"))) * 1000;
  return std::max<int64_t>(0, Number(slot.value("unlock_time", json(0))) - nowMs);
}

// One gem a started ten minutes.
int64_t GemCost(int64_t remainingMs) {
  // Rounds up to the next gem: 30 minutes (1,800,000 ms) cost 3, and one millisecond over ten
  // minutes costs 2.
  return remainingMs <= 0 ? 0 : std::max<int64_t>(1, (remainingMs + 599'999) / 600'000);
}

// Opens the chest of `slot` rolled for the slot's arena into the player, the
// slot emptied; the reward object the phone grants (the chest with what it held).
json OpenSlot(json& player, json& slot, const LobbyRules& rules) {
  // The id and arena must be read before the slot is set to null, as the slot is where they are
  // stored.
  const std::string id = Text(slot, "chest_id");
  const int64_t arena = SlotArena(slot);
  slot = nullptr;
  PlayerDraws draws(player);
  json chest = OpenChest(player, rules, id, arena, draws);
  Add(player, "silver_chests_opened", id == "chest_silver" ? 1 : 0);
  // When no chest comes back, an empty one with the same fields is returned, so the reward keeps
  // its shape.
  if (chest.is_null()) chest = {{"id", id}, {"gold", 0}, {"units", json::array()}, {"heroes", json::array()}};
  return {{"chests", json::array({std::move(chest)})}};
}

}  // namespace

// Puts the next chest of the cycle into the first free slot, locked, and records it as the pending
// claim. With no free slot it answers has_chest_slot false and leaves the cycle index alone, so
// the turn is not lost.
json MatchEndChest(json& player, const json& lobby, int64_t nowMs) {
  const int64_t arena = std::max<int64_t>(1, HighestArena(player, lobby));
  json none = {{"id", ""}, {"arena", arena}, {"has_chest_slot", true}, {"opening_time", 0}};
  json& menu = Menu(player);
  menu.erase("match_end_chest");  // a later match's claim never opens an earlier one's chest
  // This reference lies inside menu and stays valid when keys are added there later, because
  // nlohmann::json keeps object members in a std::map.
  json& slots = Slots(player);
  const auto free = std::find_if(slots.begin(), slots.end(), [](const json& s) { return s.is_null(); });
  if (free == slots.end()) {
    none["has_chest_slot"] = false;
    return {{"chest_id", ""}, {"chest", none}};
  }
  const int64_t turn = std::max<int64_t>(0, Number(menu.value("chest_cycle_index", json(0))));
  // Tries each position once, starting at the stored turn. With turn 1 and no silver chest in the
  // lobby, positions 1 and 2 are passed over, position 3 gives gold and the stored index becomes
  // 4; after position 7 it wraps to 0.
  for (int64_t step = 0; step < kCycleLength; ++step) {
    const std::string id = kCycle[(turn + step) % kCycleLength];
    const json chest = LobbyChest(lobby, id);
    if (!chest.is_object()) continue;
    menu["chest_cycle_index"] = (turn + step + 1) % kCycleLength;
    *free = {{"chest_id", id}, {"state", "locked"}, {"unlock_time", 0}, {"arena", arena}};
    menu["match_end_chest"] = {{"id", id}, {"slot", std::distance(slots.begin(), free)}};
    // The opening_time is what a countdown started now would reach. The slot itself stays locked
    // with unlock_time 0 until UserChestStart.
    return {{"chest_id", id},
            {"chest",
             {{"id", id}, {"arena", arena}, {"has_chest_slot", true}, {"opening_time", nowMs + ChestSeconds(chest) * 1000}}}};
  }
  return {{"chest_id", ""}, {"chest", none}};
}

json NextMatchEndChest(const json& player, const json& lobby, int64_t nowMs) {
  // Works on a throwaway copy, so looking ahead neither fills a slot nor advances the cycle.
  json copy = player;
  return MatchEndChest(copy, lobby, nowMs);
}

json ChestSlotsView(const json& player) {
  // The slots as Slots reads them, from a copy of the stored slot list alone.
  json copy = json::object();
  // A player with no stored list still gets the starter chest in the view, because Slots adds it
  // to the copy; the player itself is unchanged.
  if (const json* menu = MemberOf(player, kMenuState); menu && menu->is_object())
    if (const json* stored = MemberOf(*menu, "chest_cycle")) copy[kMenuState]["chest_cycle"] = *stored;
  json slots = Slots(copy);
  for (auto& s : slots) {
    if (s.is_null()) continue;
    // The right-hand side is built in full before the assignment, so reading s while replacing it
    // works. Any state other than "counting" is shown as locked, with unlock_time 0.
    s = {{"chest_id", Text(s, "chest_id")},
         {"state", Text(s, "state") == "counting" ? "counting" : "locked"},
         {"unlock_time", Text(s, "state") == "counting" ? Number(s.value("unlock_time", json(0))) : 0},
         {"arena", SlotArena(s)}};
  }
  return slots;
}

std::optional<ActionAnswer> ChestCycleAction(json& player, const std::string& route, const json& body,
                                             const json& lobby, const LobbyRules& rules, int64_t nowMs) {
  static const std::string_view kRoutes[] = {
      Path(Action::UserChestStart),
      Path(Action::UserChestOpen),
      Path(Action::UserChestGemData),
      Path(Action::UserChestGemOpen),
      Path(Action::UserChestAccelerate),
  };
  // Foreign routes leave here, before Slots could write its repairs into the player.
  if (std::find(std::begin(kRoutes), std::end(kRoutes), route) == std::end(kRoutes)) return std::nullopt;
  const int64_t index = IntField(body, "item_index");
  const bool adWatched = FlagField(body, "is_ad_watched");
  json& slots = Slots(player);
  if (index < 0 || index >= static_cast<int64_t>(slots.size()) || !slots[static_cast<size_t>(index)].is_object()) {
    return Refusal("no chest in that slot");
  }
  json& slot = slots[static_cast<size_t>(index)];
  const std::string id = Text(slot, "chest_id");
  if (!LobbyChest(lobby, id).is_object()) return Refusal("unknown chest");
  const bool counting = Text(slot, "state") == "counting";
  // Taken while the slot is still in its old state. For a locked chest this is the whole duration,
  // which the start branch adds to nowMs; computed after the state became "counting", it would
  // read unlock_time 0 and give 0.
  const int64_t remaining = Remaining(slot, lobby, nowMs);
  if (route == Path(Action::UserChestStart)) {
    if (counting) return Refusal("chest already started");
    for (const auto& other : slots) {
      // Only a countdown with time left blocks a new one; a finished chest may wait in its slot
      // while another starts.
      if (other.is_object() && Text(other, "state") == "counting" && Remaining(other, lobby, nowMs) > 0) {
        return Refusal("another chest is counting down");
      }
    }
    slot["state"] = "counting";
    slot["unlock_time"] = nowMs + remaining;
    return Data({{"item_index", index}, {"chest_id", id}, {"state", "counting"}, {"unlock_time", slot["unlock_time"]}});
  }
  if (route == Path(Action::UserChestGemData)) {
    // Only quotes prices. A locked 3 h chest gives a gem_cost of 18 and a speed_up_gem_cost of 3.
    return Data({{"item_index", index},
                 {"gem_cost", GemCost(remaining)},
                 {"speed_up_gem_cost", GemCost(std::min(remaining, kSpeedUpMs))},
                 {"speed_up_ms", kSpeedUpMs},
                 {"ad_skip_ms", kAdSkipMs}});
  }
  if (route == Path(Action::UserChestAccelerate)) {
    if (!counting) return Refusal("chest not counting down");
    if (remaining <= 0) return Refusal("chest ready");
    // The cut never exceeds the time left, and gems are charged for the actual cut. With 20
    // minutes left a speed-up costs 2 gems, not 3, and sets unlock_time to nowMs. The chest then
    // stays in its slot, ready for UserChestOpen.
    const int64_t cut = std::min(remaining, adWatched ? kAdSkipMs : kSpeedUpMs);
    const int64_t spent = adWatched ? 0 : GemCost(cut);
    if (spent > 0 && !Spend(player, "gem", spent)) return Refusal("not enough gems");
    if (adWatched) CountAdvert(player, nowMs);
    slot["unlock_time"] = Number(slot["unlock_time"]) - cut;
    return Data({{"item_index", index}, {"unlock_time", slot["unlock_time"]}, {"gem_spent", spent}, {"gem", player["gem"]}});
  }
  int64_t spent = 0;
  if (route == Path(Action::UserChestOpen)) {
    if (!counting || remaining > 0) return Refusal("chest not ready");
  } else {
    // An advert skips its two hours of the countdown; the rest is paid in gems.
    spent = GemCost(adWatched ? std::max<int64_t>(0, remaining - kAdSkipMs) : remaining);
    if (spent > 0 && !Spend(player, "gem", spent)) return Refusal("not enough gems");
    if (adWatched) CountAdvert(player, nowMs);
  }
  json& menu = Menu(player);
  // Opening the chest from its slot also ends its pending claim; otherwise the claim could later
  // match another chest of the same kind placed there.
  if (menu.contains("match_end_chest") && Number(menu["match_end_chest"].value("slot", json(-1)), -1) == index)
    menu.erase("match_end_chest");
  json reward = OpenSlot(player, slot, rules);
  return Data({{"item_index", index},
               {"chest_id", id},
               {"gem_spent", spent},
               {"gem", player["gem"]},
               {"gold", player["gold"]},
               {"rewards", std::move(reward)}});
}

// Opens the pending match chest at once, with no countdown and no gems. The id in the body must
// equal the pending one, so an outdated request cannot open a later match's chest of another kind.
ActionAnswer ClaimMatchEndChest(json& player, const json& body, const LobbyRules& rules) {
  const std::string id = TextField(body, "chest_id");
  json& menu = Menu(player);
  const json pending = menu.value("match_end_chest", json());
  if (!pending.is_object() || id.empty() || Text(pending, "id") != id) return Refusal("no match chest to claim");
  json& slots = Slots(player);
  const int64_t index = Number(pending.value("slot", json(-1)), -1);
  // The claim is used up before the slot is checked, so it is gone even when the chest has left
  // and the request is refused.
  menu.erase("match_end_chest");
  // The stored index is checked again because the slot may have been emptied or refilled since the
  // match ended.
  if (index < 0 || index >= static_cast<int64_t>(slots.size()) || !slots[static_cast<size_t>(index)].is_object() ||
      Text(slots[static_cast<size_t>(index)], "chest_id") != id) {
    return Refusal("the match chest has left its slot");
  }
  json reward = OpenSlot(player, slots[static_cast<size_t>(index)], rules);
  return Data({{"chest_id", id}, {"item_index", index}, {"reward", std::move(reward)}});
}

}  // namespace backend::local
