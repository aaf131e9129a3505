// The projectiles merges throw onto a board (snowballs, artillery strikes,
// hearts, Heartbreaker and Rocketeer rockets, the Voodoo witch's curse and
// its spread, the mana blocker): one in-flight record per target slot and
// family, kept by the receiving board's unit manager from the throw to the
// landing. The flight itself is a timer of the flight time; the art (the
// effect object, its jump and particles) follows the record on the screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/tween/tween.h"

namespace battle::units {

enum class SpellFamily : uint8_t {
  Snowball,
  ArtilleryStrike,
  Valentines,
  HeartBreaker,
  Rocketeer,
  VoodooWitch,
  VoodooSpread,
  ManaBlocker,
};

struct SpellFlight {
  SpellFamily family = SpellFamily::Snowball;
  // Slot index (x * 3 + y) aimed at, on the receiving board (the mana
  // blocker: on the thrower's opponent's board).
  int targetSlot = -1;
  // Tower of the unit the projectile starts from (on the other board; the
  // Voodoo spread: on this board; the mana blocker: -1, the manager).
  int sourceTower = -1;
  float duration = 0;
  // Height of the target marker above the target.
  float markerHeight = 0;
  bool success = true;
  bool golden = false;
  platform::tween::Tween flight;
};

// The records of one board, by family and target slot index. A family's
// list is made when its first record is written: most matches throw few
// families, and the lists are 40 bytes a slot.
struct SpellRecords {
  static constexpr float RK_HB_BB_ATTACK_DELAY_TIMER = 2.5f;
  static constexpr float HB_ATTACK_DELAY_TIMER = 2.0f;
  static constexpr float EVENT_FLIGHT = 1.5f;
  static constexpr float SPREAD_FLIGHT = 1.0f;
  static constexpr float ROCKETEER_MARKER = 5.0f;

  // The lists' lengths: Heartbreaker, Rocketeer, snowball, artillery strike,
  // and the one for hearts, Voodoo witch curses and spreads, and mana blockers.
  static constexpr std::array<int, 5> kListSizes{15, 15, 25, 25, 25};

  // The record of the family's slot (null past its list's end); the writable
  // one makes the family's list, the other reads a list not made as empty.
  std::optional<SpellFlight>* Slot(SpellFamily family, int slotIndex);
  const std::optional<SpellFlight>* Slot(SpellFamily family, int slotIndex) const;
  // Whether the family's list was made.
  bool HasList(SpellFamily family) const { return lists_[ListOf(family)] != nullptr; }
  // Stops every flight without its landing (scene end).
  void KillAll();
  // Holds every flight in the air while play stops, and lets them go on.
  void SetPaused(bool paused);

 private:
  static size_t ListOf(SpellFamily family);
  std::array<std::unique_ptr<std::optional<SpellFlight>[]>, kListSizes.size()> lists_;
};

}  // namespace battle::units
