// One card of a battle deck, as the match set-up builds it, the unit logic
// plays it and the clients receive it (battle/flow/battle_deck.h gives its
// record text).
#pragma once

#include <cstdint>
#include <string>

namespace battle::units {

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

// A slot of a deck not set yet: it holds no kind (index -1).
inline BattleDeckElement NoCard() {
  BattleDeckElement e;
  e.index = -1;
  return e;
}

}  // namespace battle::units
