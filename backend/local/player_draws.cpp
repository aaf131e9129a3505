/*
 * Loads a player's generator state when a PlayerDraws is made, advances it in memory with each
 * draw and writes it back when the object is destroyed. The player must therefore outlive the
 * object, and two objects alive on one player would overwrite each other's state. Weighted picks
 * use the same sequence.
 */
#include "backend/local/player_draws.h"

#include <algorithm>
#include <charconv>

#include "backend/local/route_helpers.h"

namespace backend::local {

using nlohmann::json;

namespace {

json& Records(json& player) {
  json& records = player[routes::kMenuState];
  if (!records.is_object()) records = json::object();
  return records;
}

// FNV-1a of the player's id: a player's first draws follow from who it is.
uint64_t SeedOf(const json& player) {
  uint64_t h = 14695981039346656037ull;
  // The cast keeps bytes above 127 from being sign-extended into the hash.
  for (const char c : routes::Text(player, "id")) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

}  // namespace

PlayerDraws::PlayerDraws(json& player) : player_(player) {
  const json& records = Records(player_);
  const auto it = records.find(kStateKey);
  bool read = false;
  if (it != records.end() && it->is_string()) {
    const std::string& text = it->get_ref<const std::string&>();
    // Text without leading digits, or too large for 64 bits, is an error here and falls back to
    // the seed from the id.
    read = std::from_chars(text.data(), text.data() + text.size(), state_).ec == std::errc();
  }
  if (!read) state_ = SeedOf(player_);
}

PlayerDraws::~PlayerDraws() { Records(player_)[kStateKey] = std::to_string(state_); }

void PlayerDraws::Seed(json& player, uint64_t seed) { Records(player)[kStateKey] = std::to_string(seed); }

// splitmix64: every state gives the next one and a well-mixed output.
uint64_t PlayerDraws::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int64_t PlayerDraws::Below(int64_t n) {
  // Returns before Next(), so an empty range uses up no draw and also avoids a remainder by zero.
  if (n < 1) return 0;
  return static_cast<int64_t>(Next() % static_cast<uint64_t>(n));
}

bool PlayerDraws::Chance(double percent) {
  if (!(percent > 0)) return false;
  return Fraction() * 100.0 < percent;
}

// 53 bits of the draw as a fraction in [0, 1).
double PlayerDraws::Fraction() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

std::optional<size_t> DrawWeighted(PlayerDraws& draws, const json& slots) {
  if (!slots.is_array()) return std::nullopt;
  auto weight = [](const json& slot) {
    const auto p = slot.is_object() ? slot.find("probability") : slot.end();
    return p != slot.end() && p->is_number() ? std::max(0.0, p->get<double>()) : 0.0;
  };
  double total = 0;
  for (const auto& s : slots) total += weight(s);
  if (!(total > 0)) return std::nullopt;
  // Weights 1, 0, 3 with a fraction of 0.5 give a roll of 2: slot 0 takes off 1, slot 1 is skipped
  // and slot 2 is hit, as 1 is below 3.
  double roll = draws.Fraction() * total;
  std::optional<size_t> hit;
  for (size_t k = 0; k < slots.size(); ++k) {
    const double p = weight(slots[k]);
    if (p <= 0) continue;
    // Set before the test, so if rounding leaves the roll past the end, the last slot with a
    // weight is still returned.
    hit = k;
    if (roll < p) break;
    roll -= p;
  }
  return hit;
}

}  // namespace backend::local
