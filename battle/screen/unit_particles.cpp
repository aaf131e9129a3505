/*
 * Builds the particle looks of two unit kinds from plain images and switches them to match the
 * unit's state. The factory creates the nodes under the model, stores them in a controller and
 * sets a starting look. The sync function then reads the unit's kind flags and calls one of the
 * controller's two switch methods, which only show or hide nodes made earlier.
 */
#include "battle/screen/unit_particles.h"

#include "battle/screen/screen_widgets.h"
#include "battle/units/unit.h"
#include "core/enums.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::engine::GameObject;
using namespace widgets;

namespace {

// A part of the look over the model, drawn above it when lifted.
ParticleRendererBundle Part(GameObject& parent, const char* name, platform::Vector2 min, platform::Vector2 max,
                            platform::Color colour, const char* sprite = kDiscSprite) {
  GameObject* go = Node(name, &ui::Rt(parent), min, max);
  // Sorting order 10 applies while the unit is lifted, 0 otherwise.
  return {AddImage(go, sprite, colour), 10, 0};
}
}  // namespace

const std::vector<ParticleRendererBundle>& PeaceMakerParticleController::GetParticleSystems() {
  // The bundles are copied on the first call and kept, so the renderer fields must be set before
  // it; later changes to them don't reach the list.
  if (_particleSystems.empty()) _particleSystems = {peaceMakerAuraRenderer, sparksRenderer, bottomAuraRenderer};
  return _particleSystems;
}
void PeaceMakerParticleController::OnActivateParticle() { Show(peaceMakerParticle, true); }
void PeaceMakerParticleController::OnDeactivateParticle() { Show(peaceMakerParticle, false); }

const std::vector<ParticleRendererBundle>& SeerParticleController::GetParticleSystems() {
  if (_particleSystems.empty()) _particleSystems = {orbRenderer, magicalOrbRenderer, glowRenderer};
  return _particleSystems;
}
void SeerParticleController::OnActivateParticle() {
  Show(orb, true);
  Show(magicalOrb, false);
}
// Deactivating doesn't hide the Seer's look: it swaps the plain orb for the magical one.
void SeerParticleController::OnDeactivateParticle() {
  Show(magicalOrb, true);
  Show(orb, false);
}

UnitParticleController* MakeUnitParticleController(int kind, GameObject& model) {
  if (kind == static_cast<int>(core::UnitName::PEACEMAKER)) {
    GameObject* root = Node("PeaceMakerParticle", &ui::Rt(model), {-0.2f, -0.2f}, {1.2f, 1.2f});
    auto* c = root->AddComponent<PeaceMakerParticleController>();
    // The controller sits on the very node it shows and hides.
    c->peaceMakerParticle = root;
    c->peaceMakerAuraRenderer = Part(*root, "Aura", {0, 0}, {1, 1}, {0.95f, 0.85f, 0.4f, 0.35f});
    c->sparksRenderer = Part(*root, "Sparks", {0.1f, 0.6f}, {0.9f, 1.0f}, {1, 0.95f, 0.6f, 0.8f}, "fx_sparkle_0");
    c->bottomAuraRenderer = Part(*root, "BottomAura", {0, 0}, {1, 0.3f}, {0.95f, 0.75f, 0.3f, 0.5f});
    root->transform().SetAsFirstSibling();
    root->SetActive(false);
    return c;
  }
  if (kind == static_cast<int>(core::UnitName::SEER)) {
    GameObject* root = Node("SeerParticle", &ui::Rt(model), {0.3f, 0.75f}, {0.7f, 1.15f});
    auto* c = root->AddComponent<SeerParticleController>();
    c->orb = Node("Orb", &ui::Rt(*root), {0, 0}, {1, 1});
    // Built without Part because the controller also needs the orb's node, to switch it.
    c->orbRenderer = {AddImage(c->orb, kDiscSprite, {0.45f, 0.7f, 1, 0.9f}), 10, 0};
    c->magicalOrb = Node("MagicalOrb", &ui::Rt(*root), {0, 0}, {1, 1});
    c->magicalOrbRenderer = {AddImage(c->magicalOrb, kDiscSprite, {0.8f, 0.35f, 1, 0.95f}), 10, 0};
    // Parented to the magical orb, so the glow appears and disappears with it.
    c->glowRenderer = Part(*c->magicalOrb, "Glow", {-0.3f, -0.3f}, {1.3f, 1.3f}, {0.8f, 0.5f, 1, 0.35f});
    // Same state as after OnActivateParticle: plain orb shown, magical one hidden.
    c->magicalOrb->SetActive(false);
    return c;
  }
  return nullptr;
}

// The unit's kind picks the rule, but the controller's type decides what is switched, so both must
// be of the same kind. Other kinds return with nothing changed. With three seers, seerOdd is true,
// `on` becomes false and the magical orb shows.
void SyncUnitParticleController(UnitParticleController& controller, const units::Unit& unit) {
  bool on = true;
  if (unit.Index() == static_cast<int>(core::UnitName::PEACEMAKER)) on = unit.kindState.hermitAlone;
  else if (unit.Index() == static_cast<int>(core::UnitName::SEER)) on = !unit.kindState.seerOdd;
  else return;
  if (on) controller.OnActivateParticle();
  else controller.OnDeactivateParticle();
}

}  // namespace battle::screen
