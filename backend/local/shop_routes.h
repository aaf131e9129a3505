// The local backend's shop purchases: a day's deal ("/shop/daily-deals/
// collect"), a gold pack for gems ("/shop/gold/collect") and a gem
// promotion ("/shop/purchase/gem-promotion"). Each checks the price and the
// stock against the player's own state, spends once and grants the real
// reward once; the answer's "rewards" object is the grant the phone writes
// (gold, gem, token, chests, units, heroes). A refusal changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/player_routes.h"

namespace backend::local {

// The action of one of the three routes; nothing for another route.
std::optional<ActionAnswer> ShopPurchase(nlohmann::json& player, const std::string& route, const nlohmann::json& body,
                                         const nlohmann::json& lobby, int64_t nowMs);

}  // namespace backend::local
