// The drawing of the enemies: a body per enemy on its path whose colour
// carries the ice, stone and texture-variant values of its graphics block
// (EnemyGFXManager), the health bar over it (EnemyHealthUI), the death
// effect, the boss death effect and the start effects that fly from the
// enemies folded into a boss to the boss's side. It only reads the client's
// enemies.
#pragma once

#include <string>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "core/enums.h"
#include "platform/base/math.h"
#include "platform/engine/ref.h"

namespace core {
struct ArenaGlobalLightData;
struct EffectData;
}  // namespace core

namespace platform::engine {
class GameObject;
}

namespace platform::ui {
class Image;
class Material;
class RectTransform;
}  // namespace platform::ui

namespace battle::enemies {
class ActiveTargets;
class Enemy;
}  // namespace battle::enemies

namespace battle::screen {

class EffectPool;
class BattleCamera;

class EnemyGFXManager {
 public:
  static constexpr const char *IceEffectEnabledProperty = "_Ice", *IceEffectDissolveProperty = "_Dissolve_Ice",
                              *StoneEffectEnabledProperty = "_Stone", *StoneEffectDissolveProperty = "_Dissolve_Stone";

  EnemyGFXManager();
  // The renderers the block's values go to (the body image).
  std::vector<platform::ui::Image*> meshRenderers;
  std::shared_ptr<platform::ui::Material> sharedMaterialBlock;
  float currentIceValue = 0;

  void SetIceValue(float iceValue);
  void SetStoneValue(float stoneValue);
  void SetStoneEffectActive(bool active);
  void SetTexture(int index);
  float GetCurrentIceValue() const { return currentIceValue; }
  // The arena's light for this enemy class.
  void SetLight(const core::ArenaGlobalLightData& light, const core::EffectData& effect);

 private:
  void Apply();
};

// The health bar: shown exactly while health < max; the fill follows the
// shared block's "_Health".
class EnemyHealthUI {
 public:
  platform::engine::GameObject* healthBarObject = nullptr;
  platform::ui::Image* healthBarFillRenderer = nullptr;
  // One block for every bar.
  std::shared_ptr<platform::ui::Material> sharedMaterialBlock;
  int oldHealth = -1;

  void UpdateHealtSlider(int health, float maxHealth);
  void OnEnemyReconnect(int health, float maxHealth);
  void SetHealthBarActive(bool active);
  bool forcedOff = false;
};

// The enemies' views over the board, pooled, with their effects.
class EnemyViews {
 public:
  static constexpr int kViews = 96;
  // A start effect closer than this to the previous one is skipped.
  static constexpr float BOSS_START_SPACING = 0.5f;

  EnemyViews(platform::ui::RectTransform* board, const BattleCamera* camera, EffectPool* pool);
  ~EnemyViews();
  // Follows the enemies of both sides' target lists; a listed enemy that
  // went with no health left gets its death effect; enemies folded into a
  // boss send a start effect each to their side's boss point.
  void Sync(const enemies::ActiveTargets* targets, bool bossPhase, core::Arenas arena);
  // Where each side's boss effects fly (the pedestal's pivot); zero when unset.
  std::array<platform::Vector3, 2> bossEffectPivot{};

  struct View;
  const std::vector<std::unique_ptr<View>>& views() const { return views_; }
  int deathEffectsPlayed() const { return deaths_; }
  int bossStartEffectsPlayed() const { return bossStarts_; }

 private:
  struct Seen {
    platform::engine::Ref<enemies::Enemy> enemy;
    int health = 0;
    platform::Vector3 at;
    int side = 0;
    bool boss = false;
    int bossIndex = 0;
  };
  std::vector<std::unique_ptr<View>> views_;
  std::shared_ptr<platform::ui::Material> healthBlock_;
  const BattleCamera* camera_;
  EffectPool* pool_;
  std::map<const enemies::Enemy*, Seen> seen_;
  bool wasBossPhase_ = false;
  bool art_ = false;  // the atlas is loaded: enemies show their pictures
  int deaths_ = 0, bossStarts_ = 0;
};

// The picture of an enemy: its boss's, its template's (the trojan and
// puppeteer mobs have their own), else its kind's.
std::string EnemyArtIdOf(const enemies::Enemy& e);

struct EnemyViews::View {
  platform::engine::GameObject* object = nullptr;
  platform::ui::Image* body = nullptr;
  EnemyGFXManager gfx;
  EnemyHealthUI health;
  const enemies::Enemy* shown = nullptr;
};

}  // namespace battle::screen
