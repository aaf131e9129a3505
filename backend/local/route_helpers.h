// Reads of a request body and changes of a stored player snapshot shared by
// the local backend's player actions.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/player_routes.h"

namespace backend::local::routes {

// Where the backend remembers the one-time rewards it granted.
inline constexpr const char* kClaims = "local_claims";
// The menu features' own records (chest cycle, events), left out of the login.
inline constexpr const char* kMenuState = "local_menu";

// A whole number; `fallback` for other kinds and for a fraction or a number
// beyond 64 bits, which no count or index of the game holds.
inline int64_t Number(const nlohmann::json& v, int64_t fallback = 0) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return fallback;
    return v.get<int64_t>();
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // The range check first, so the conversion is defined.
    if (d >= -9.2e18 && d <= 9.2e18 && d == std::trunc(d)) return static_cast<int64_t>(d);
  }
  return fallback;
}
inline std::string Text(const nlohmann::json& body, const char* key) {
  const auto it = body.find(key);
  if (it == body.end()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}
inline int64_t Int(const nlohmann::json& body, const char* key) {
  const auto it = body.find(key);
  return it == body.end() ? 0 : Number(*it);
}
inline bool Flag(const nlohmann::json& body, const char* key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_boolean() && it->get<bool>();
}

inline ActionAnswer Data(nlohmann::json data) { return {std::move(data), {}}; }
inline ActionAnswer Refusal(std::string message) { return {nlohmann::json(), std::move(message)}; }

// True the first time `claim` is asked for; records it.
inline bool FirstClaim(nlohmann::json& player, const std::string& claim) {
  nlohmann::json& claims = player[kClaims];
  if (!claims.is_array()) claims = nlohmann::json::array();
  if (std::find(claims.begin(), claims.end(), claim) != claims.end()) return false;
  claims.push_back(claim);
  return true;
}

inline void Add(nlohmann::json& player, const char* key, int64_t amount) {
  player[key] = Number(player.value(key, nlohmann::json(0))) + amount;
}

// Spends `price` of "gold" or "gem" (counted as spent); false when short.
inline bool Spend(nlohmann::json& player, const char* currency, int64_t price) {
  if (price < 0 || Number(player.value(currency, nlohmann::json(0))) < price) return false;
  Add(player, currency, -price);
  Add(player, currency == std::string("gem") ? "gem_spent" : "gold_spent", price);
  return true;
}

}  // namespace backend::local::routes
