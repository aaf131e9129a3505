// The local backend's menu actions beyond the profile, shop and road basics
// of player_routes: the chest cycle, card upgrades, the season pass, career
// and beginner quests, quest progress and claims, the shop roulette and ad
// chests, co-op chests and matches, gem promotions, the match-end claims,
// the challenge and random-deck events, the treasure hunt and the themed
// live-ops event. Each reads and changes the stored player snapshot; a claim
// that cannot be granted (already taken, not ready, not enough currency, an
// unknown index) gets a refusal and changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/player_routes.h"

namespace backend::local {

class LobbyRules;

// The action of `route` (after "/api/user"); nothing when it is not one of these.
std::optional<ActionAnswer> MenuAction(nlohmann::json& player, const std::string& route, const nlohmann::json& body,
                                       const nlohmann::json& lobby, const LobbyRules& rules, int64_t nowMs);

// Sets the player's "career"."current_quest" from the lobby's stages at the
// stored position (removed when no quest is current), as the login shows it.
void FillCareerQuest(nlohmann::json& player, const nlohmann::json& lobby);

}  // namespace backend::local
