// One card of a deck as a match is built from it: the battle decks the
// match set-up makes and the unit logic plays (battle/units), and the bot
// decks of the configuration (battle_records.h).
#pragma once

#include <cstdint>
#include <string>

namespace core::lobby {

// Kind index into the resource tables (the card's UnitName, or the hero
// index), card id, card level in the player's collection and in-match
// power-up level (1..5).
struct BattleDeckElement {
  int32_t index = 0;
  std::string id;
  int32_t rankLevel = 1;
  int32_t powerUpLevel = 1;

  bool operator==(const BattleDeckElement&) const = default;
};

}  // namespace core::lobby
