// The local backend's treasure hunt: the player's standing kept in the
// "event_data" entry "treasure-hunt" that the login answer carries, so a
// reload shows it. A spin charges the event's spin price in tokens and pays
// the slot it draws by the lobby's probabilities; a shot charges one cannon
// ball and opens a barrel, paying the barrel's reward ("cb_rewards" at the
// barrel's stored reward index); milestone m is claimable once 4 (m + 1)
// barrels are open; a quest is claimable once its progress reaches its
// requirement (a premium quest with the lucky pass only) and pays its tokens.
// Every reward is granted once and written into the player; every refusal
// changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/player_routes.h"

namespace backend::local {

// Barrels opened per milestone.
inline constexpr int64_t kBarrelsPerMilestone = 4;

// The action of a "/events/treasure-hunt/..." route; nothing for another route.
std::optional<ActionAnswer> TreasureHuntAction(nlohmann::json& player, const std::string& route,
                                               const nlohmann::json& body, const nlohmann::json& lobby, int64_t nowMs);

}  // namespace backend::local
