/*
 * Runs a playback clock on the frame's delta time and ends it through Stop, the same path an
 * explicit stop takes, so both signal the listeners.
 */
#include "platform/anim/particle_effect.h"

#include <cmath>

#include "platform/engine/runtime.h"

namespace platform::anim {

void ParticleEffect::Play() {
  time_ = 0;
  playing_ = true;
}

void ParticleEffect::Stop() {
  if (!playing_) return;
  // Cleared before the call, so a listener may call Play and have it last.
  playing_ = false;
  stopped_.Call();
}

bool ParticleEffect::isEmitting() const { return playing_ && (loop || time_ < duration); }

void ParticleEffect::Advance(float seconds) {
  if (!playing_ || !std::isfinite(seconds) || seconds <= 0) return;
  double speed = simulationSpeed > 0 ? simulationSpeed : 0;
  time_ += seconds * speed;
  if (loop) return;
  // With duration 1 and startLifetime 0.5 the stop comes at 1.5.
  double end = static_cast<double>(duration > 0 ? duration : 0) + (startLifetime > 0 ? startLifetime : 0);
  if (time_ >= end) Stop();
}

void ParticleEffect::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() { playing_ = false; }

void ParticleEffect::Update() {
  const engine::Time& t = runtime().time();
  Advance(useUnscaledTime ? t.unscaledDeltaTime() : t.deltaTime());
}

}  // namespace platform::anim
