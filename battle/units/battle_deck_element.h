// One card of a battle deck, as the match set-up builds it, the unit logic
// plays it and the clients receive it (battle/flow/battle_deck.h gives its
// record text).
#pragma once

#include "core/lobby/deck_card.h"

namespace battle::units {

using core::lobby::BattleDeckElement;

// A slot of a deck not set yet: it holds no kind (index -1).
inline BattleDeckElement NoCard() {
  BattleDeckElement e;
  e.index = -1;
  return e;
}

}  // namespace battle::units
