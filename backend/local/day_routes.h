// The game day of the daily quests and the daily deals. The day turns at
// 20:00 UTC: the first look at the player after the turn (the login, the
// quests' and the shop's syncs, the refreshes) draws the day's quests from
// the backend's daily quest pool and the day's deals from the lobby's cards,
// starts the day's refreshes anew and moves the shop's expiry to the next
// turn. A player whose day was never started keeps the quests and deals it
// has for its first day. Draws come from the player's own generator
// (player_draws.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/player_routes.h"

namespace backend::local {

// Turns the player's day when its end has passed (see above).
void TurnTheDay(nlohmann::json& player, const nlohmann::json& lobby, const nlohmann::json& questPool, int64_t nowMs);

// The day's routes: "/sync/quests", "/sync/shop", "/quests/daily/refresh"
// (a new list of the day's quests, the rewarded advert's refill) and
// "/shop/daily-deals/refresh" (new deals, the rewarded advert's refresh),
// each refresh counting its advert toward the advert chest; each route also
// moves the player's "daily_reset_time" past the turn, as the login does;
// nothing for another route. `questPool` is the array of quest records the
// day's quests are drawn from.
std::optional<ActionAnswer> DayAction(nlohmann::json& player, const std::string& route, const nlohmann::json& body,
                                      const nlohmann::json& lobby, const nlohmann::json& questPool, int64_t nowMs);

// The daily quest pool of a file's text (a JSON array of quest records);
// an empty array when the file could not be read (none) or the text is not
// an array.
nlohmann::json QuestPoolOf(const std::optional<std::string>& text);

}  // namespace backend::local
