// The local backend's passive events: the lobby's "passive_events" running
// now are listed in the player's "event_data" (type 3, with the event's
// "passive_event_type" and the player's progress "user_threshold"), ended
// ones leave it. Refreshed at every login and at every PvP match's end.
//
// A gold rush (passive event type 0) doubles the gold of a won PvP match
// while it runs, until the player's "user_threshold" (the wins it doubled)
// reaches the lobby's "threshold".
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace backend::local {

void RefreshPassiveEvents(nlohmann::json& player, const nlohmann::json& lobby, int64_t nowMs);

// Applies a running gold rush to a PvP match's `result` ({"gold", ...}) before
// it is credited: doubles its gold and counts the win; true when it did.
bool ApplyGoldRush(nlohmann::json& player, const nlohmann::json& lobby, int64_t nowMs, bool win,
                   nlohmann::json& result);

// A shop chest pack's gem price while the player's running chest-discount
// events (passive event type 1) take their lobby "threshold" percent off,
// each on top of the one before, in whole gems as the shop shows and spends it.
int64_t ShopChestPrice(nlohmann::json& player, const nlohmann::json& lobby, int64_t nowMs, int64_t price);

}  // namespace backend::local
