/*
 * Runs small visuals that share no state: a scale pulse, a cloud loop, a particle stop relay,
 * pedestal lighting and the picture choice for menu backgrounds and banners. The behaviours work
 * from Awake and Start, while the pulse and the pedestal light wait for a caller.
 */
#include "battle/screen/presentation_scripts.h"

#include "core/assets/addressable_handler.h"
#include "core/assets/light_data.h"
#include "platform/anim/particle_effect.h"
#include "platform/engine/game_object.h"
#include "platform/tween/runner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/material.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tweens.h"

namespace battle::screen {

namespace ui = platform::ui;
using platform::tween::Ease;

platform::tween::Sequence CreateStrobeAnimation(ui::RectTransform& rt, float lowest, float highest) {
  rt.SetLocalScale({1, 1});
  auto s = platform::tween::TweenRunner::Current().NewSequence();
  s.Append(ui::TweenScale(rt, {highest, highest}, 0.2f));
  s.Append(ui::TweenScale(rt, {lowest, lowest}, 0.4f));
  s.Append(ui::TweenScale(rt, {1, 1}, 0.3f));
  // One loop lasts 0.9 s and ends at scale 1, where the next begins, so the repeat shows no jump.
  s.SetLoops(-1);
  return s;
}

// ---------------------------------------------------------------- cloud

void CloudScript::Start() {
  if (!cloudCluster_ || !cloudRect_) return;
  clusterWidth = cloudCluster_->rect().width;
  cloudWidth = cloudRect_->rect().width;
  // The path runs from anchored x 0 to the cluster's width plus the cloud's own: 1000 and 200 give
  // 1200. It is also the divisor below, so a layout without width starts no motion.
  targetX = cloudWidth + clusterWidth;
  if (targetX <= 0) return;
  const platform::Vector2 at = cloudRect_->anchoredPosition();
  // The first pass keeps the speed of a full one.
  const float seconds = (targetX - at.x) * baseDuration / targetX;
  // With a target of 1200, a base of 180 s and the cloud at 300, the first pass takes 900 * 180 /
  // 1200 = 135 s. A cloud already past the target gives a negative time, hence the floor of 0.
  move_ = ui::TweenAnchorPos(*cloudRect_, {targetX, at.y}, std::max(0.0f, seconds))
              .SetEase(Ease::Linear)
              .SetTarget(&gameObject())
              .OnComplete([this] { LoopedMoveFromStart(); });
}

// Each pass starts the next from its own completion, going back to x 0 at the cloud's current
// height.
void CloudScript::LoopedMoveFromStart() {
  if (!cloudRect_) return;
  const platform::Vector2 at = cloudRect_->anchoredPosition();
  cloudRect_->SetAnchoredPosition({0, at.y});
  move_ = ui::TweenAnchorPos(*cloudRect_, {targetX, at.y}, baseDuration)
              .SetEase(Ease::Linear)
              .SetTarget(&gameObject())
              .OnComplete([this] { LoopedMoveFromStart(); });
}

// ---------------------------------------------------------------- particles

void ParticleSystemController::Awake() {
  auto* particles = gameObject().GetComponent<platform::anim::ParticleEffect>();
  if (!particles) return;
  // The listener is held by the particle effect, so it keeps a Ref and does nothing once this
  // controller is gone.
  platform::engine::Ref<ParticleSystemController> self(this);
  particles->AddStoppedListener([self] {
    if (auto* c = self.get(); c && c->ParticleSystemStopped.subscriberCount() > 0) c->ParticleSystemStopped.Raise();
  });
}

// ---------------------------------------------------------------- pedestals

void PedestalGFX::SetGlobalLightAndTextureData(const core::ArenaGlobalLightData& lightData,
                                               const core::EffectData& effectData) {
  sharedMaterialBlock = std::make_shared<ui::Material>();
  for (auto* list : {&meshRenderers, &skinnedMeshRenderers}) {
    for (ui::Graphic* g : *list) {
      if (!g) continue;
      core::ApplyLight(*sharedMaterialBlock, lightData, effectData);
      core::SetTextureIndex(*sharedMaterialBlock, textureIndex);
      g->SetSharedMaterial(sharedMaterialBlock);
      // The tint is worked out from the block, so the light has to be in it first.
      g->SetTint(core::LitTint(*sharedMaterialBlock));
    }
  }
}

// ---------------------------------------------------------------- menu backgrounds

void MainMenuBackgroundSetter::DisableFirstArenaBG() {
  if (magicForestObject_) magicForestObject_->SetActive(false);
}

void MainMenuBackgroundSetter::Start() {
  const std::string& season = sources_.seasonPassBackground;
  if (!season.empty()) {
    const std::string texture = core::AddressableHandler::GetTexture(season);
    // The white pixel counts as no season picture, and the choice falls through to the arena's
    // background.
    if (texture != core::AddressableHandler::whitePixel) {
      DisableFirstArenaBG();
      if (backgroundImage_) backgroundImage_->SetSprite(texture);
      if (seasonalVFXObject_) seasonalVFXObject_->SetActive(true);
      return;
    }
  }
  SetArenaBackgroundVfx();
}

void MainMenuBackgroundSetter::SetArenaBackgroundVfx() {
  const int n = sources_.currentArena;
  const int images = static_cast<int>(sources_.backgroundImages.size());
  // The list starts at arena 2, so with three images arenas 2 to 4 are valid and arena 4 reads
  // entry 2.
  if (n < 2 || n > images + 1) return;  // the first arena's background stays
  DisableFirstArenaBG();
  if (backgroundImage_)
    backgroundImage_->SetSprite(
        core::AddressableHandler::GetTexture(sources_.backgroundImages[static_cast<size_t>(n - 2)]));
}

void SeasonPassCharacterSetter::Awake() { characterSprite_ = gameObject().GetComponent<ui::Image>(); }

void SeasonPassCharacterSetter::Start() {
  if (characterBanner_.empty() || !characterSprite_) return;
  characterSprite_->SetSprite(core::AddressableHandler::GetTexture(characterBanner_));
}

}  // namespace battle::screen
