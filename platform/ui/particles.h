// Particles of an animation-layer ParticleEffect, worked out from its time
// alone (no per-particle state): `rate` per second of emission, each flying
// from the emitter in a direction fixed by its index within `spreadDegrees`
// about up, growing from startSize to endSize and fading from startColor to
// endColor over the effect's startLifetime. The world view draws them in the
// world (ParticleRenderer), UiParticles inside a canvas.
#pragma once

#include <functional>
#include <string>

#include "platform/base/math.h"
#include "platform/ui/graphic.h"

namespace platform::anim {
class ParticleEffect;
}

namespace platform::ui {

struct ParticleSettings {
  std::string sprite;
  float rate = 20;
  float speed = 1;
  float startSize = 0.2f, endSize = 0.05f;
  Color startColor = Color::white(), endColor{1, 1, 1, 0};
  Vector3 gravity;
  float spreadDegrees = 180;
};

struct Particle {
  Vector3 offset;  // from the emitter
  float size = 0;
  Color color;
};

// Calls `fn` for each particle alive now (at most 2000); `flat` keeps them in
// the x-y plane (for canvases). Returns how many.
int ForEachParticle(const anim::ParticleEffect& effect, const ParticleSettings& settings, bool flat,
                    const std::function<void(const Particle&)>& fn);

// The particles of the ParticleEffect on the same object, drawn in the
// canvas at the centre of this rectangle (speeds and sizes in canvas units).
class UiParticles : public Graphic, public ParticleSettings {
 public:
  UiParticles() {
    speed = 200;
    startSize = 24;
    endSize = 8;
    raycastTarget = false;
  }
  int liveCount() const { return live_; }
  void Populate(MeshWriter& out, const Rect& local) override;

 private:
  int live_ = 0;
};

}  // namespace platform::ui
