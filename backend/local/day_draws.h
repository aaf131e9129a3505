// The draws of a player's game day (the day's quests and deals) come from the
// player's own generator, whose state is stored with the player: a draw goes
// on from where the last one ended, survives a reload, and a test fixes it by
// storing a state.
#pragma once

#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace backend::local {

class DayDraws {
 public:
  // Reads the state from `player` (a player without one starts from a state
  // made of its id); every draw writes the new state back.
  explicit DayDraws(nlohmann::json& player);

  uint64_t Next();
  // A whole number from 0 to n - 1; 0 when n is 0.
  size_t Below(size_t n);

  // Where the state is kept in the player record.
  static void SetState(nlohmann::json& player, uint64_t state);
  static const char* const kKey;

 private:
  nlohmann::json& player_;
  uint64_t state_;
};

}  // namespace backend::local
