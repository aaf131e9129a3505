// The Cyclops's and the Bounty Hunter's beams on the client's boards. The
// phones run no attack loop, so the beams follow what the server publishes
// per slot: a Cyclops fires at its side's first enemy all the while one
// walks and the match plays, so its beam stays on that enemy; a Bounty
// Hunter's shot (a new attack time in the slot's record) shows its beam at
// the first enemy for (distance / 25) s of unscaled time, brighter at a boss
// or mini boss, and it stays put when that enemy goes. Each slot keeps its
// own beam; it shows only.
#pragma once

#include <array>

#include "platform/base/math.h"

namespace battle::flow {
class MatchScene;
}

namespace battle::screen {

class EffectPool;
class VFXLineRenderer;

class UnitBeams {
 public:
  static constexpr float BOUNTY_HUNTER_BEAM_SPEED = 25;
  explicit UnitBeams(EffectPool* pool) : pool_(pool) {}

  // `playing`: the match plays; `now`: unscaled seconds; the phone's own
  // player index (its enemies are kept by player, its boards by view).
  void Sync(flow::MatchScene& scene, bool playing, double now, int localPlayerIndex);
  // Whether the slot's beam shows, and where it ends.
  bool shown(int board, int tower) const { return slots_[Board(board)][Tower(tower)].on; }
  platform::Vector3 end(int board, int tower) const { return slots_[Board(board)][Tower(tower)].to; }
  // 2 at a boss or mini boss, else 1.
  float whiteness(int board, int tower) const { return slots_[Board(board)][Tower(tower)].whiteness; }
  VFXLineRenderer* beam(int board, int tower) const { return slots_[Board(board)][Tower(tower)].line; }

 private:
  struct Slot {
    VFXLineRenderer* line = nullptr;
    bool on = false;
    platform::Vector3 from{}, to{};
    float whiteness = 1;
    double lastShot = 0, hideAt = -1;
  };
  static size_t Board(int b) { return b == 1 ? 1 : 0; }
  static size_t Tower(int t) { return t >= 0 && t < 15 ? static_cast<size_t>(t) : 0; }
  void Show(Slot& slot, bool cyclops);
  static void Hide(Slot& slot);
  EffectPool* pool_;
  std::array<std::array<Slot, 15>, 2> slots_{};
};

}  // namespace battle::screen
