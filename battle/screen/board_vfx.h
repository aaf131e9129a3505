// Particle looks of a player's side that no pool holds: the board-wide look
// (`PlayerBoardVFX`, one per side: the blizzard's storm over the board it
// slows) and the hero's particles (`HeroParticleController`, one per side:
// the Siren's particles at the hero when its cast reaches the board).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::anim {
class ParticleEffect;
}
namespace platform::ui {
class RectTransform;
}

namespace battle::screen {

class PlayerBoardVFX : public platform::engine::Behaviour {
 public:
  std::vector<platform::anim::ParticleEffect*> particleSystems;

  // A look of `count` particle systems (canvas particles of `colour`) on a
  // new object `name` under `parent`, hidden until played.
  static PlayerBoardVFX* Create(const std::string& name, platform::ui::RectTransform* parent, platform::Color colour,
                                int count);

  // Shows the look; each system emits for `duration` seconds from the start.
  void SetActive(float duration);
  // Shows the look and starts each system that is not emitting (one that is
  // goes on undisturbed).
  void SetActive();
  void SetInactive();
};

class HeroParticleController : public platform::engine::Behaviour {
 public:
  platform::anim::ParticleEffect* sirenParticle = nullptr;

  static HeroParticleController* Create(const std::string& name, platform::ui::RectTransform* parent);
  // Shows and plays the Siren's particles from their start.
  void ActivateSirenParticle();
};

// Whether the side's Siren particles are due this frame: some unit of the
// board carries a Siren timer it did not carry last frame, as every cast
// (a recast too) starts a new one (`seen` holds the board's timers of the
// last frame and is updated).
bool SirenCastReached(const std::array<platform::tween::Tween, 15>& timersNow,
                      std::array<platform::tween::Tween, 15>& seen);

}  // namespace battle::screen
