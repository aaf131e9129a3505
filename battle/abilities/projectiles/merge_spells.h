// Merge spells: the board's handle on a projectile flying to a slot (so a
// running spell can be asked whether it still flies or be cancelled), and
// the falling star of level-up effects, a pooled object that falls onto its
// target, reports its arrival and goes back to its pool when its explosion
// ends.
#pragma once

#include <functional>

#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace battle::enemies {
class Spawner;
}
namespace platform::engine {
class GameObject;
}

namespace battle::abilities {

// One running spell: its flight (a sequence or a single tween) and its
// projectile effect object.
template <class Flight>
class MergeSpell {
 public:
  using Recycler = std::function<void(platform::engine::GameObject*)>;
  MergeSpell(Flight flight, platform::engine::GameObject* effect, Recycler recycle = {})
      : flight_(std::move(flight)), effect_(effect), recycle_(std::move(recycle)) {}
  // Still flying: neither landed nor cancelled.
  bool IsSpellActive() const { return flight_.IsActive(); }
  // Ends the flight without its landing and hands the effect back.
  void CancelSpell() {
    flight_.Kill(false);
    if (effect_ && recycle_) recycle_(effect_);
    effect_ = nullptr;
  }

 private:
  Flight flight_;
  platform::engine::GameObject* effect_;
  Recycler recycle_;
};

using HeartBreakerSpell = MergeSpell<platform::tween::Sequence>;
using RocketeerSpell = MergeSpell<platform::tween::Sequence>;
using SnowballSpell = MergeSpell<platform::tween::Sequence>;
using ArtilleryStrikeSpell = MergeSpell<platform::tween::Sequence>;
using ValentinesSpell = MergeSpell<platform::tween::Tween>;

class StarfallEffect final : public platform::engine::Behaviour {
 public:
  static constexpr float START_OFFSET = 20;
  explicit StarfallEffect(enemies::Spawner* spawner) : spawner_(spawner) {}

  void StartStarfallEffect(platform::Vector3 target, std::function<void()> onComplete);
  // The manual trigger of a client's input (a key press): a fall onto
  // `target` without a completion. The server reads no input.
  void ManualTrigger();
  void Reset();
  void Recycle();

  platform::Vector3 target;
  float fallDuration = 0.6f, trailDuration = 0.3f, explosionDuration = 1.0f;
  bool starShown = true;
  float trailScale = 7;
  bool falling() const { return falling_; }

 protected:
  void Update() override;

 private:
  enemies::Spawner* spawner_;
  std::function<void()> onComplete_;
  platform::Vector3 from_;
  float elapsed_ = 0, explodedFor_ = -1;
  bool falling_ = false;
};

}  // namespace battle::abilities
