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
//
// The quests' progress is the backend's: gold the player spends and card
// copies the player obtains through any action advance the spend-gold (46)
// and obtain-card (32) quests, an accepted ad the watch-ad quest (38). The
// quests start anew (progress 0, unclaimed) each day at 20:00 UTC, the
// standing's "quest_refresh_date".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/player_routes.h"

namespace backend::local {

// Barrels opened per milestone.
inline constexpr int64_t kBarrelsPerMilestone = 4;

// Starts the quests anew when their refresh time has passed and moves it to
// the next 20:00 UTC; a standing without one only gets the time. Nothing
// without a readable standing.
void RefreshTreasureHuntQuests(nlohmann::json& player, int64_t nowMs);

// Adds gold spent and card copies obtained to the unclaimed quests that
// count them; beyond the requirement too, as the phone shows it.
void AdvanceTreasureHuntQuests(nlohmann::json& player, int64_t goldSpent, int64_t cardsObtained);

// The action of a "/events/treasure-hunt/..." route; nothing for another route.
std::optional<ActionAnswer> TreasureHuntAction(nlohmann::json& player, const std::string& route,
                                               const nlohmann::json& body, const nlohmann::json& lobby, int64_t nowMs);

}  // namespace backend::local
