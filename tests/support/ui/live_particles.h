// How many particles an object's canvas particle effect shows now (0 while
// the object is hidden or stopped), worked out as the renderer does.
#pragma once

#include "platform/anim/particle_effect.h"
#include "platform/engine/game_object.h"
#include "platform/ui/particles.h"

namespace mtd::test {

inline int LiveParticles(platform::engine::GameObject& o) {
  auto* fx = o.GetComponent<platform::anim::ParticleEffect>();
  auto* particles = o.GetComponent<platform::ui::UiParticles>();
  if (!fx || !particles || !o.activeInHierarchy()) return 0;
  return platform::ui::ForEachParticle(*fx, *particles, true, [](const platform::ui::Particle&) {});
}

}  // namespace mtd::test
