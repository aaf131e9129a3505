/*
 * Keeps the player's "event_data" in step with the lobby's passive events and lets the running
 * ones change match gold and chest prices. The gold and price functions refresh the records first,
 * so finding an event's record there stands in for a date check. The player's record holds the
 * progress, while limits and percentages are read from the lobby at each call.
 */
#include "backend/local/passive_event_routes.h"

#include <set>
#include <string>

#include "backend/local/route_helpers.h"

namespace backend::local {

using nlohmann::json;
using namespace routes;

namespace {
constexpr int64_t kPassiveEventType = 3, kGoldRush = 0, kChestDiscount = 1;

const json& LobbyEvents(const json& lobby) {
  static const json none = json::array();
  return lobby.is_object() && lobby.contains("passive_events") && lobby["passive_events"].is_array()
             ? lobby["passive_events"]
             : none;
}
}  // namespace

void RefreshPassiveEvents(json& player, const json& lobby, int64_t nowMs) {
  const json& events = LobbyEvents(lobby);
  std::set<std::string> running;
  json& held = player["event_data"];
  if (!held.is_object()) held = json::object();
  for (const auto& e : events) {
    if (!e.is_object()) continue;
    const std::string id = Text(e, "id");
    // The start is included and the end is not; an event without an "end_date" counts as ended at
    // 0.
    if (id.empty() || nowMs < Number(e.value("start_date", json(0))) || nowMs >= Number(e.value("end_date", json(0))))
      continue;
    running.insert(id);
    // A record already there is kept, so a refresh does not reset the wins counted in
    // "user_threshold".
    if (held.contains(id) && held[id].is_object()) continue;
    held[id] = {{"type", kPassiveEventType},
                {"passive_event_type", Number(e.value("passive_event_type", json(0)))},
                {"user_threshold", 0}};
  }
  for (auto it = held.begin(); it != held.end();) {
    // Records of other types share "event_data" and stay, whatever the lobby lists.
    const bool passive = it->is_object() && Number(it->value("type", json(0))) == kPassiveEventType;
    if (passive && !running.contains(it.key())) it = held.erase(it);
    else ++it;
  }
}

bool ApplyGoldRush(json& player, const json& lobby, int64_t nowMs, bool win, json& result) {
  RefreshPassiveEvents(player, lobby, nowMs);
  const int64_t gold = Number(result.value("gold", json(0)));
  if (!win || gold <= 0) return false;
  json& held = player["event_data"];
  for (const auto& e : LobbyEvents(lobby)) {
    // The default is -1 because 0 would turn an event without a type into a gold rush.
    if (!e.is_object() || Number(e.value("passive_event_type", json(-1)), -1) != kGoldRush) continue;
    const std::string id = Text(e, "id");
    if (!held.contains(id) || !held[id].is_object()) continue;  // not running now
    json& mine = held[id];
    const int64_t done = Number(mine.value("user_threshold", json(0)));
    // With a threshold of 3, counts 0, 1 and 2 double; at 3 this rush is passed over and a later
    // one may still apply.
    if (done >= Number(e.value("threshold", json(0)))) continue;
    result["gold"] = 2 * gold;
    mine["user_threshold"] = done + 1;
    return true;  // one rush doubles a match once
  }
  return false;
}

int64_t ShopChestPrice(json& player, const json& lobby, int64_t nowMs, int64_t price) {
  RefreshPassiveEvents(player, lobby, nowMs);
  const json& held = player["event_data"];
  for (const auto& e : LobbyEvents(lobby)) {
    if (!e.is_object() || Number(e.value("passive_event_type", json(-1)), -1) != kChestDiscount) continue;
    const std::string id = Text(e, "id");
    if (!held.contains(id) || !held[id].is_object()) continue;  // not running now
    // The shop's own sum in single precision, cut to whole gems.
    const double percent = static_cast<double>(Number(e.value("threshold", json(0))));
    // At 99 gems, two events of 10 percent give 89.1, cut to 89, then 80.1, cut to 80.
    const float discounted = static_cast<float>(price) + static_cast<float>(static_cast<double>(price) * percent) / -100.0f;
    // A price out of range is no price (the purchase is refused).
    if (!(discounted > -1e15f && discounted < 1e15f)) return -1;
    price = static_cast<int64_t>(discounted);
  }
  return price;
}

}  // namespace backend::local
