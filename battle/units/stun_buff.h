// The stun a stunning board slot lends to the unit standing on it (by the
// arena modifier), as the board keeps it and an enemy hit by that unit draws
// it.
#pragma once

namespace battle::units {

struct StunBuffData {
  float duration = 0;  // seconds
  float chance = 0;    // percent
};

}  // namespace battle::units
