// The local backend's lobby look-ups over its stored players: the trophy
// board (every player by trophies, with the season's rank bands), a
// challenge event's board (its players by event score), a player's public
// profile, and the mini tournaments the lobby document names with the
// players who joined them. Query values arrive decoded, so an id holding
// "&", "#" or "?" is one value; an unknown id gets a refusal.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/local/player_routes.h"

namespace backend::local {

// The stored players as (account id, snapshot) pairs.
using StoredPlayers = std::vector<std::pair<std::string, nlohmann::json>>;

// The answer of `route` (after "/api/lobby") for `caller`; nothing when it
// is not one of these. `players` and `lobby` (the lobby document) are read
// only when the route needs them.
std::optional<ActionAnswer> LeaderboardLookUp(const std::string& route,
                                              const std::multimap<std::string, std::string>& query,
                                              const std::string& caller, const std::function<StoredPlayers()>& players,
                                              const std::function<nlohmann::json()>& lobby);

// Enters the player, at login, into the first of the lobby's
// "mini_tournaments" running at `nowMs` ("start_date" <= now < "end_date"),
// unless the player's "mini_tournament_data" names one of them still
// running: its id, the tournament's end as "expire_date", not seen, score 0.
// A player whose tournament has ended keeps it until another one runs.
void EnterMiniTournament(nlohmann::json& player, const nlohmann::json& lobby, int64_t nowMs);

// A PvP match's end: while the player's mini tournament runs, its score
// grows by the trophies a won match gave (`result`'s "trophy"); a loss
// leaves it.
void RecordMiniTournamentMatch(nlohmann::json& player, const nlohmann::json& lobby, int64_t nowMs,
                               const nlohmann::json& result);

// How many players a board lists.
inline constexpr size_t kBoardSize = 100;

}  // namespace backend::local
