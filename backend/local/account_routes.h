// The local backend's account actions of the settings and profile screens:
// the name change (the first one free, then kNameChangeGems gems), the
// redemption codes and the level road's claims. Each reads and changes the
// stored player snapshot; a request that cannot be granted (a name out of
// bounds, too few gems, an unknown or used code, a level not reached or
// already claimed) gets a refusal and changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/player_routes.h"

namespace backend::local {

// The action of `route` (after "/api/user"); nothing when it is not one of these.
std::optional<ActionAnswer> AccountAction(nlohmann::json& player, const std::string& route, const nlohmann::json& body,
                                          const nlohmann::json& lobby);

}  // namespace backend::local
