// The local backend's challenge events. A run lives in the player's
// "event_data" entry of the event (the record the login shows and the phone
// parses), so a reload shows its progress: the entry (the one free ticket,
// the season pass's premium track, else the event's gem price), the run's
// deck (five distinct active units and an active hero of the lobby), the
// claims (reward i + 1 once reached by the wins, granting the lobby's
// reward) and the match server's report of each event match. A request
// without the right to it is refused and changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/player_routes.h"

namespace backend::local {

// "/events/challenge/..." (after "/api/user"); nothing for any other route.
std::optional<ActionAnswer> ChallengeEventAction(nlohmann::json& player, const std::string& route,
                                                 const nlohmann::json& body, const nlohmann::json& lobby, int64_t nowMs);

// The match server's report of a challenge match ("/api/user/server/event/update-record"):
// a win or a loss on the player's running run. The answer's data, or a refusal.
ActionAnswer ChallengeMatchReport(nlohmann::json& player, const nlohmann::json& body, const nlohmann::json& lobby);

// The match data's deck for a challenge match: the run's deck at the event's
// card level; null when the player has no run of that event in play with a deck.
nlohmann::json ChallengeMatchDeck(const nlohmann::json& player, const std::string& eventId, const nlohmann::json& lobby);

}  // namespace backend::local
