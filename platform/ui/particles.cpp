/*
 * ForEachParticle turns the effect's clock into a range of emission indices and hands each
 * particle still alive to a callback. UiParticles::Populate is the canvas caller, and writes one
 * quad per particle around the centre of its rectangle. The index also seeds the hash, so a
 * particle keeps its direction from frame to frame.
 */
#include "platform/ui/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/particle_effect.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"

namespace platform::ui {

namespace {
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
float Unit(uint32_t h) { return (h & 0xFFFFFF) / 16777216.0f; }
}  // namespace

int ForEachParticle(const anim::ParticleEffect& fx, const ParticleSettings& s, bool flat,
                    const std::function<void(const Particle&)>& fn) {
  if (!fx.isPlaying() || s.rate <= 0) return 0;
  float t = fx.time(), life = fx.startLifetime;
  if (life <= 0) return 0;
  float emitEnd = fx.loop ? t : std::min(t, fx.duration);
  // Particle i is emitted at i / rate, so it is alive while i > (t - life) * rate. With t = 3,
  // life = 1 and rate = 20, indices 41 to 60 are alive, aged 0.95 down to 0.
  int first = std::max(0, static_cast<int>(std::floor((t - life) * s.rate)) + 1);
  int last = static_cast<int>(std::floor(emitEnd * s.rate));
  // Raising the first index drops the oldest particles.
  first = std::max(first, last - 2000);  // a bound on what one effect draws
  float spread = s.spreadDegrees * Mathf::Deg2Rad;
  int live = 0;
  for (int i = first; i <= last; ++i) {
    float age = t - i / s.rate;
    // Rounding can put an index at either end of the range just outside the lifetime.
    if (age < 0 || age >= life) continue;
    float k = age / life;
    uint32_t h = Hash(static_cast<uint32_t>(i) * 2654435761u);
    float polar = (Unit(h) - 0.5f) * spread;
    Vector3 dir;
    if (flat) {
      dir = {std::sin(polar), std::cos(polar), 0};
    } else {
      float azimuth = Unit(Hash(h)) * 2 * Mathf::PI;
      // The azimuth already covers the full circle, so only the size of the tilt counts here.
      float p = std::fabs(polar);
      dir = {std::sin(p) * std::cos(azimuth), std::cos(p), std::sin(p) * std::sin(azimuth)};
    }
    Particle particle;
    particle.offset = dir * (s.speed * age) + s.gravity * (0.5f * age * age);
    particle.size = s.startSize + (s.endSize - s.startSize) * k;
    particle.color = Color::LerpUnclamped(s.startColor, s.endColor, k);
    fn(particle);
    ++live;
  }
  return live;
}

void UiParticles::Populate(MeshWriter& out, const Rect& local) {
  // Reset first, so that an object without an effect reports 0.
  live_ = 0;
  auto* fx = gameObject().GetComponent<anim::ParticleEffect>();
  if (!fx) return;
  const SpriteCatalog& cat = UiSystem::Of(runtime()).sprites();
  const Sprite& s = cat.Resolve(sprite);
  const Texture* t = cat.FindTexture(s.texture);
  float tw = t ? static_cast<float>(t->pixels.width) : 1, th = t ? static_cast<float>(t->pixels.height) : 1;
  Rect uv{s.pixelRect.x / tw, s.pixelRect.y / th, s.pixelRect.width / tw, s.pixelRect.height / th};
  Vector2 c = local.center();
  Color tint = drawColor();
  live_ = ForEachParticle(*fx, *this, true, [&](const Particle& p) {
    float half = p.size * 0.5f;
    Color col{p.color.r * tint.r, p.color.g * tint.g, p.color.b * tint.b, p.color.a * tint.a};
    out.Quad(s.texture, {c.x + p.offset.x - half, c.y + p.offset.y - half, p.size, p.size}, uv, col);
  });
}

}  // namespace platform::ui
