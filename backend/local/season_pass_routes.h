// The local backend's season pass: one reward claimed by its track and token
// total, every reachable reward claimed at once, and a level bought with
// gems. Each checks the player's tokens, claim flags, premium flag and gems
// against the lobby document's "season_pass" record and grants the tier's
// real reward into the stored player; a claim that cannot be granted gets a
// refusal and changes nothing.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/player_routes.h"

namespace backend::local {

// The action of `route` (after "/api/user") when it is one of
// "/road/season-pass/collect", "/road/season-pass/collect-all" and
// "/road/season-pass/gem-boost"; nothing otherwise.
std::optional<ActionAnswer> SeasonPassAction(nlohmann::json& player, const std::string& route,
                                             const nlohmann::json& body, const nlohmann::json& lobby);

}  // namespace backend::local
