/*
 * Builds and drives the canvas particles on one side of the board. Both Create functions make a
 * node, add the controller to it and attach emitters through AddParticles with playOnAwake off, so
 * playing is left to the controllers, which activate their object and then call Play.
 * SirenCastReached stands apart from them: it compares two frames of timers and tells its caller
 * when a new one has appeared.
 */
#include "battle/screen/board_vfx.h"

#include "battle/screen/battle_art.h"
#include "battle/screen/screen_widgets.h"
#include "platform/anim/particle_effect.h"
#include "platform/engine/game_object.h"
#include "platform/ui/particles.h"

namespace battle::screen {

using platform::engine::GameObject;
using widgets::Node;

namespace {

platform::anim::ParticleEffect* AddParticles(GameObject* go, platform::Color colour, float spread, float rate) {
  auto* effect = go->AddComponent<platform::anim::ParticleEffect>();
  effect->playOnAwake = false;
  effect->duration = 1;
  effect->startLifetime = 0.8f;
  auto* drawn = go->AddComponent<platform::ui::UiParticles>();
  drawn->sprite = kRoundSprite;
  drawn->startColor = colour;
  // Same colour with alpha 0, so each particle fades out without shifting hue.
  drawn->endColor = {colour.r, colour.g, colour.b, 0};
  drawn->spreadDegrees = spread;
  drawn->rate = rate;
  return effect;
}

}  // namespace

PlayerBoardVFX* PlayerBoardVFX::Create(const std::string& name, platform::ui::RectTransform* parent,
                                       platform::Color colour, int count) {
  GameObject* go = Node(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {420, 220});
  auto* vfx = go->AddComponent<PlayerBoardVFX>();
  // With count 3 the anchors fall at x = 0, 0.5 and 1. A single emitter takes 0.5, since count - 1
  // would be a zero divisor.
  for (int i = 0; i < count; ++i) {
    // Emitters spread along the board, each raining down.
    const float x = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.5f;
    GameObject* emitter = Node("Particles" + std::to_string(i), &platform::ui::Rt(*go), {x, 1}, {x, 1});
    auto* effect = AddParticles(emitter, colour, 60, 24);
    emitter->GetComponent<platform::ui::UiParticles>()->gravity = {0, -300, 0};
    vfx->particleSystems.push_back(effect);
  }
  go->SetActive(false);
  return vfx;
}

void PlayerBoardVFX::SetActive(float duration) {
  gameObject().SetActive(true);
  for (auto* p : particleSystems) {
    // Zero or a negative duration keeps the one the system already has: 1 from AddParticles, or
    // the last positive value passed here.
    p->duration = duration > 0 ? duration : p->duration;
    p->Play();
  }
}

void PlayerBoardVFX::SetActive() {
  gameObject().SetActive(true);
  for (auto* p : particleSystems)
    if (!p->isEmitting()) p->Play();
}

void PlayerBoardVFX::SetInactive() { gameObject().SetActive(false); }

HeroParticleController* HeroParticleController::Create(const std::string& name, platform::ui::RectTransform* parent) {
  GameObject* go = Node(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {84, 84});
  auto* controller = go->AddComponent<HeroParticleController>();
  GameObject* siren = Node("SirenParticle", &platform::ui::Rt(*go), {0.5f, 0.5f}, {0.5f, 0.5f});
  controller->sirenParticle = AddParticles(siren, {0.3f, 0.8f, 1, 0.9f}, 360, 40);
  controller->sirenParticle->duration = 1.5f;
  siren->SetActive(false);
  return controller;
}

void HeroParticleController::ActivateSirenParticle() {
  if (!sirenParticle) return;
  sirenParticle->gameObject().SetActive(true);
  sirenParticle->Play();
}

bool SirenCastReached(const std::array<platform::tween::Tween, 15>& timersNow,
                      std::array<platform::tween::Tween, 15>& seen) {
  bool reached = false;
  for (size_t i = 0; i < timersNow.size(); ++i) {
    // A timer that ends is not active and so does not count; only an active handle that differs
    // from the one stored for its slot does.
    reached = reached || (timersNow[i].IsActive() && !(timersNow[i] == seen[i]));
    // Runs for every slot, even after a hit. If slots 2 and 7 start together and the loop stopped
    // at 2, slot 7 would be reported again next frame.
    seen[i] = timersNow[i];
  }
  return reached;
}

}  // namespace battle::screen
