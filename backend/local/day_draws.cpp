/*
 * Steps a splitmix64 generator whose state lives inside the player's JSON record. Construction
 * copies the stored state, or a hash of the id if none is stored, and every draw writes the new
 * state back through SetState. Two instances built before either draws would give the same
 * numbers.
 */
#include "backend/local/day_draws.h"

#include <string>

#include "backend/local/route_helpers.h"

namespace backend::local {

using nlohmann::json;

const char* const DayDraws::kKey = "day_draws";

namespace {

// FNV-1a over the player's id: two players start on different sequences.
uint64_t StartState(const json& player) {
  const std::string id = player.is_object() ? routes::Text(player, "id") : std::string();
  uint64_t h = 1469598103934665603ull;
  for (const unsigned char c : id) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace

DayDraws::DayDraws(json& player) : player_(player), state_(StartState(player)) {
  const json menu = player.is_object() ? player.value(routes::kMenuState, json::object()) : json::object();
  // nlohmann::json keeps signed and unsigned integers apart, so both are accepted; a negative one
  // keeps its bit pattern.
  if (menu.is_object() && menu.contains(kKey) && menu[kKey].is_number_unsigned()) state_ = menu[kKey].get<uint64_t>();
  else if (menu.is_object() && menu.contains(kKey) && menu[kKey].is_number_integer())
    state_ = static_cast<uint64_t>(menu[kKey].get<int64_t>());
}

void DayDraws::SetState(json& player, uint64_t state) {
  json& menu = player[routes::kMenuState];
  if (!menu.is_object()) menu = json::object();
  menu[kKey] = state;
}

// splitmix64: one step of the state, one well-mixed output.
uint64_t DayDraws::Next() {
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  SetState(player_, state_);
  return z ^ (z >> 31);
}

// With n 0 no draw is spent, so the stored state stays put.
size_t DayDraws::Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }

}  // namespace backend::local
