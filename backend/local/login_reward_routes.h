// The local backend's login rewards: the seven-day calendar ("login_rewards",
// one entry per day reached, seven at most, each day's rewards from the
// lobby's "seven_day_rewards") and the daily list ("daily_login_rewards",
// each entry with its own reward, the next one made claimable on a new game
// day once the claimable one is taken). The game day turns at 20:00 UTC, as
// every daily rule's (GameDay, route_helpers.h); the day last seen is kept in the backend's own menu record. A claim
// checks the entry against the player's own list and grants the entry's
// reward once; every refusal changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/player_routes.h"

namespace backend::local {

// Opens what a new game day opens of both lists (at login and at the
// day-end sync); nothing on a day already seen.
void AdvanceLoginRewards(nlohmann::json& player, const nlohmann::json& lobby, int64_t nowMs);

// The action of "/reward/seven-day-login/collect" ("item_id", the day 1 to 7
// as text) or "/reward/daily-login/collect" ("item_index", from 0); nothing
// for another route.
std::optional<ActionAnswer> LoginRewardAction(nlohmann::json& player, const std::string& route,
                                              const nlohmann::json& body, const nlohmann::json& lobby);

}  // namespace backend::local
