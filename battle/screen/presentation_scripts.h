// Small presentation scripts the menus and the battle screen put on their
// objects: the main-menu background choice, a drifting cloud, a looping
// strobe pulse for buttons, a particle stop notice, the light set-up of the
// hero and boss pedestal models, and the season-pass character banner.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/event.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace core {
struct ArenaGlobalLightData;
struct EffectData;
}  // namespace core
namespace platform::ui {
class Graphic;
class Image;
class Material;
class RectTransform;
}  // namespace platform::ui

namespace battle::screen {

// Scale 1 at once, then to `highest` in 0.2 s, `lowest` in 0.4 s and back
// to 1 in 0.3 s, looping without end; the caller keeps it to stop it.
platform::tween::Sequence CreateStrobeAnimation(platform::ui::RectTransform& rt, float lowest, float highest);

// A cloud crossing its cluster from where it stands to the far side, then
// from the start again, each full pass in `baseDuration` seconds.
class CloudScript : public platform::engine::Behaviour {
 public:
  CloudScript(platform::ui::RectTransform* cloudCluster, platform::ui::RectTransform* cloudRect,
              float baseDuration = 180)
      : baseDuration(baseDuration), cloudCluster_(cloudCluster), cloudRect_(cloudRect) {}
  void LoopedMoveFromStart();
  float clusterWidth = 0, cloudWidth = 0, targetX = 0;
  float baseDuration;

 protected:
  void Start() override;

 private:
  platform::ui::RectTransform* cloudCluster_;
  platform::ui::RectTransform* cloudRect_;
  platform::tween::Tween move_;
};

// Raises `ParticleSystemStopped` when the particle effect on the same object stops.
class ParticleSystemController : public platform::engine::Behaviour {
 public:
  core::Event<> ParticleSystemStopped;

 protected:
  void Awake() override;
};

// The light of a pedestal's models: one block with the arena's light, the
// effect values and the texture index, on every graphic, which take its tint.
class PedestalGFX : public platform::engine::Behaviour {
 public:
  std::vector<platform::ui::Graphic*> meshRenderers, skinnedMeshRenderers;
  int textureIndex = 0;
  std::shared_ptr<platform::ui::Material> sharedMaterialBlock;
  void SetGlobalLightAndTextureData(const core::ArenaGlobalLightData& lightData, const core::EffectData& effectData);
};

// The main menu's background: the season's downloaded background when
// there is one, else the current arena's image (arena 2 on), else the first
// arena's background stays.
class MainMenuBackgroundSetter : public platform::engine::Behaviour {
 public:
  struct Sources {
    // Remote texture name of the season's background ("" none).
    std::string seasonPassBackground;
    // Remote texture names of the backgrounds of arenas 2, 3, ...
    std::vector<std::string> backgroundImages;
    // The player's arena number (1 for the first arena).
    int currentArena = 1;
  };
  MainMenuBackgroundSetter(platform::ui::Image* backgroundImage, platform::engine::GameObject* magicForestObject,
                           platform::engine::GameObject* seasonalVFXObject, Sources sources)
      : backgroundImage_(backgroundImage),
        magicForestObject_(magicForestObject),
        seasonalVFXObject_(seasonalVFXObject),
        sources_(std::move(sources)) {}
  void DisableFirstArenaBG();
  void SetArenaBackgroundVfx();

 protected:
  void Start() override;

 private:
  platform::ui::Image* backgroundImage_;
  platform::engine::GameObject* magicForestObject_;
  platform::engine::GameObject* seasonalVFXObject_;
  Sources sources_;
};

// The season pass's character banner on the image of the same object.
class SeasonPassCharacterSetter : public platform::engine::Behaviour {
 public:
  explicit SeasonPassCharacterSetter(std::string characterBanner) : characterBanner_(std::move(characterBanner)) {}

 protected:
  void Awake() override;
  void Start() override;

 private:
  std::string characterBanner_;
  platform::ui::Image* characterSprite_ = nullptr;
};

}  // namespace battle::screen
