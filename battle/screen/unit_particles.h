// The particle looks some unit models carry: the Peacemaker's aura, on while
// the unit stands alone, and the Seer's orb, which turns into its magical
// orb while an odd number of seers stands on the board. Each is part of its
// kind's model (not pooled); the board's kind rules decide, the screen shows.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/behaviour.h"

namespace platform::engine {
class GameObject;
}
namespace platform::ui {
class Image;
}
namespace battle::units {
class Unit;
}

namespace battle::screen {

// One drawn part of a particle look and its two sorting orders (raised
// while the unit is lifted, initial otherwise).
struct ParticleRendererBundle {
  platform::ui::Image* renderer = nullptr;
  int raisedSortingOrder = 0;
  int initialSortingOrder = 0;
};

class UnitParticleController : public platform::engine::Behaviour {
 public:
  // The drawn parts, in the kind's order; filled once.
  virtual const std::vector<ParticleRendererBundle>& GetParticleSystems() = 0;
  virtual void OnActivateParticle() = 0;
  virtual void OnDeactivateParticle() = 0;
  std::vector<ParticleRendererBundle> ParticleSystemBundles;

 protected:
  void Start() override { ParticleSystemBundles = GetParticleSystems(); }
  std::vector<ParticleRendererBundle> _particleSystems;
};

class PeaceMakerParticleController final : public UnitParticleController {
 public:
  const std::vector<ParticleRendererBundle>& GetParticleSystems() override;
  void OnActivateParticle() override;
  void OnDeactivateParticle() override;
  platform::engine::GameObject* peaceMakerParticle = nullptr;
  ParticleRendererBundle peaceMakerAuraRenderer, sparksRenderer, bottomAuraRenderer;
};

class SeerParticleController final : public UnitParticleController {
 public:
  const std::vector<ParticleRendererBundle>& GetParticleSystems() override;
  void OnActivateParticle() override;
  void OnDeactivateParticle() override;
  platform::engine::GameObject *orb = nullptr, *magicalOrb = nullptr;
  ParticleRendererBundle orbRenderer, magicalOrbRenderer, glowRenderer;
};

// The particle look of a kind's model, made under `model`; null for a kind
// without one.
UnitParticleController* MakeUnitParticleController(int kind, platform::engine::GameObject& model);
// Switches the controller as the board's rules left the unit: a Peacemaker's
// on while it stands alone, a Seer's off while the seers are odd.
void SyncUnitParticleController(UnitParticleController& controller, const units::Unit& unit);

}  // namespace battle::screen
