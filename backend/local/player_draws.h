// The random draws of the local backend's player actions (a chest's cards,
// a level's card of a rarity): one seeded generator per player, kept in the
// stored player, so each draw follows from the player's own state and a test
// can fix it by storing a seed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace backend::local {

class PlayerDraws {
 public:
  // The generator stored under "draw_state" in the backend's own records of
  // `player`; a player without one starts from a seed made of its "id".
  explicit PlayerDraws(nlohmann::json& player);
  ~PlayerDraws();
  PlayerDraws(const PlayerDraws&) = delete;
  PlayerDraws& operator=(const PlayerDraws&) = delete;

  // A whole number from 0 to `n` - 1; 0 when `n` is below 1.
  int64_t Below(int64_t n);
  // True with `percent` chances in 100 (fractions count).
  bool Chance(double percent);
  // A fraction from 0 up to, not including, 1.
  double Fraction();

  // Where the state is kept in the player's backend records, as a decimal
  // text (JSON numbers do not keep 64 bits everywhere).
  static constexpr const char* kStateKey = "draw_state";
  // Stores `seed` as the player's generator (tests).
  static void Seed(nlohmann::json& player, uint64_t seed);

 private:
  uint64_t Next();

  nlohmann::json& player_;
  uint64_t state_ = 0;
};

// A slot of `slots` (objects weighted by their "probability") drawn by its
// weight; none when no slot weighs more than 0.
std::optional<size_t> DrawWeighted(PlayerDraws& draws, const nlohmann::json& slots);

}  // namespace backend::local
