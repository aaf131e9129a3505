// What starts the screen's effects on a client: the effects the client's
// spawn front hands out (enemy calls, blasts), the board records' change
// replays (mentor and transformer merges, switches), the chain bolts the
// spawn front hands out (a one-shot beam), the arena's Sky Rise
// call, the slots' indicators, and each spell flight the client's boards
// keep (the rocket that follows it). It only reads the client's copy of the
// match and draws.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "platform/base/math.h"

#include "platform/engine/ref.h"

namespace battle::enemies {
class Spawner;
}
namespace battle::flow {
class MatchScene;
}
namespace battle::units {
class NetworkedUnitManager;
class Unit;
}  // namespace battle::units

namespace battle::screen {

class EffectLayer;
class EffectPool;
class GFXManager;

class EffectTriggers {
 public:
  // `gfx`: the graphics of a local board's tower (null when none).
  EffectTriggers(EffectPool& pool, std::function<GFXManager*(int board, int tower)> gfx);
  ~EffectTriggers();
  EffectTriggers(const EffectTriggers&) = delete;
  EffectTriggers& operator=(const EffectTriggers&) = delete;

  // Subscribes to the scene's sources as they appear, fires a rocket for
  // each spell flight that began since the last call and lets the effect
  // layer follow the boards; once a frame. `localPlayerIndex`: the phone's
  // own player; `playing`: the match plays.
  void Sync(flow::MatchScene& scene, int localPlayerIndex = 0, bool playing = true);
  EffectLayer& layer() { return *layer_; }
  int rocketsFired() const { return rocketsFired_; }
  int effectsStarted() const { return effectsStarted_; }
  int beamsPlayed() const { return beamsPlayed_; }
  // Shows a mana number at a world point (set by the screen that owns the
  // number pool; nothing is shown without it).
  std::function<void(platform::Vector3 at, int amount, bool isSteal)> showManaNumber;
  // Plays the blizzard's look over a local board (the screen's per-side
  // board look).
  std::function<void(int board)> playBlizzard;

 private:
  void Unsubscribe();
  void SyncSpells(flow::MatchScene& scene);
  void SubscribeUnitEffects(units::NetworkedUnitManager& boards, flow::MatchScene& scene);
  EffectPool& pool_;
  std::unique_ptr<EffectLayer> layer_;
  std::function<GFXManager*(int, int)> gfx_;
  flow::MatchScene* scene_ = nullptr;
  platform::engine::Ref<enemies::Spawner> spawner_;
  platform::engine::Ref<units::NetworkedUnitManager> boards_;
  int spawnerSub_ = 0, boltSub_ = 0;
  std::array<int, 12> boardSubs_{};
  // Per board, family and target slot: a flight was under way last time.
  std::array<std::array<std::array<bool, 25>, 8>, 2> inFlight_{};
  int rocketsFired_ = 0, effectsStarted_ = 0, beamsPlayed_ = 0;
};

}  // namespace battle::screen
