// Effect objects of the battle screen. They are widgets over the board,
// placed at a world point through the battle camera, taken from the
// screen's pools by tag and returned by their own end signal (a sprite
// animation ended, a flight or a delayed call completed). They only show.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/screen/sprite_animator.h"
#include "core/assets/light_data.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::ui {
class Image;
class RectTransform;
class SpriteCatalog;
}  // namespace platform::ui

namespace battle::units {
class Unit;
}

namespace battle::screen {

class BattleCamera;

// What the screen's drawing reads besides the match: the arena's light and
// background data and the arena itself. Kept per Runtime; defaults when
// nothing was loaded.
struct BattleVisuals {
  core::LightDocument light;
  core::Arenas arena = core::Arenas::MagicForest;
  static BattleVisuals& Of(platform::engine::Runtime& runtime);
  // Reads <dataFolder>/visuals/light_data.json; a missing or bad file keeps
  // the defaults and reports why.
  static std::vector<std::string> Load(platform::engine::Runtime& runtime, const std::string& dataFolder);
};

// The board background of the arena: the ocean floor's own background
// sprite there, else the arena's background effect written into the
// background's own material (its colour tints the board).
void ApplyArenaBackground(platform::ui::Image& background, const BattleVisuals& visuals);

// The sheets of the effects, made in code (see BakeEffectArt).
const SpriteAnimationSheet& BurstSheet();
const SpriteAnimationSheet& SparkleSheet();
const SpriteAnimationSheet& BeamSheet();
void BakeEffectArt(platform::ui::SpriteCatalog& sprites);

// The screen's pools of effect objects, by tag. A pool makes a new object
// with the tag's factory when it has none free.
class EffectPool {
 public:
  using Factory = std::function<platform::engine::GameObject*(platform::ui::RectTransform* layer)>;
  EffectPool(platform::ui::RectTransform* layer, const BattleCamera* camera) : layer_(layer), camera_(camera) {}

  void Register(const std::string& tag, Factory factory) { factories_[tag] = std::move(factory); }
  // A free object of the tag, placed at the world point and shown; null
  // for an unknown tag.
  platform::engine::GameObject* Spawn(const std::string& tag, platform::Vector3 world);
  // Hides the object and gives it back to its pool (once; a second return
  // of the same object is ignored).
  void RecycleObject(platform::engine::GameObject* object);
  // Moves a widget to a world point.
  void Place(platform::engine::GameObject* object, platform::Vector3 world) const;
  size_t freeCount(const std::string& tag) const;
  size_t liveCount() const { return live_.size(); }
  const BattleCamera* camera() const { return camera_; }

 private:
  platform::ui::RectTransform* layer_;
  const BattleCamera* camera_;
  std::map<std::string, Factory> factories_;
  std::map<std::string, std::vector<platform::engine::GameObject*>> free_;
  std::map<platform::engine::GameObject*, std::string> live_;
};

// Pool tags.
inline constexpr const char* kEnemyDeathFx = "EnemyDeathFx1";
inline constexpr const char* kBossDeathEffect = "BossDeathEffect";
inline constexpr const char* kBossStartEffect = "BossStartEffect";
inline constexpr const char* kSleepingBeautyEffect = "SleepingBeautyEffect";
inline constexpr const char* kSleepingBeautyHeart = "SleepingBeautyHeart";
inline constexpr const char* kArenaProjectile = "ArenaProjectile";

// Registers every effect's factory on the pool.
void RegisterBattleEffects(EffectPool& pool);

// A pooled effect that plays one sprite animation and returns at its end.
class OneShotEffect : public platform::engine::Behaviour {
 public:
  explicit OneShotEffect(EffectPool* pool) : pool_(pool) {}
  SpriteAnimator* animator = nullptr;
  platform::ui::Image* image = nullptr;
  void SetAnimationActive();
  void Recycle();

 protected:
  EffectPool* pool_;
};

// The enemy's death effect.
class EnemyDeathVfx : public OneShotEffect {
 public:
  using OneShotEffect::OneShotEffect;
};

// The boss death effect: recoloured per boss before it plays.
struct BossColors {
  std::string bossName;
  int bossIndex = 0;
  std::vector<platform::Color> colors;  // one colour per coloured part
  float speed = 1;                      // play speed
};

class ColorSelectionBossDeathEffect {
 public:
  std::vector<BossColors> bossColors;  // indexed by boss index
  ColorSelectionBossDeathEffect();
  // The entry's first colour on the image and its speed on the animator's rate.
  void ApplyChangesOnPrefab(int bossIndex, platform::ui::Image* image, SpriteAnimator* animator,
                            const SpriteAnimationSheet& base, SpriteAnimationSheet& scaled) const;
};

class BossDeathEffect : public OneShotEffect {
 public:
  using OneShotEffect::OneShotEffect;
  ColorSelectionBossDeathEffect _colorSelectionBossDeathEffect;
  void ApplyBossColor(int bossIndex);
  void StartParticle() { SetAnimationActive(); }
  void StopParticle();

 private:
  SpriteAnimationSheet sheet_;
};

// Flies from an enemy folded into the boss to the boss's pedestal.
class BossStartEffect : public platform::engine::Behaviour {
 public:
  static constexpr float MOVE_SECONDS = 1.9f;
  explicit BossStartEffect(EffectPool* pool) : pool_(pool) {}
  void MoveToBossPosition(platform::Vector3 bossPosition, platform::Vector3 from);
  void Recycle();
  platform::Vector3 position() const { return at_; }

 protected:
  void OnDisable() override { move_.Kill(); }

 private:
  EffectPool* pool_;
  platform::Vector3 at_{};
  platform::tween::Tween move_;
};

// Signed angle in degrees from (0, 1) to (to - from); negative when to.x < from.x.
float AngleBetweenVector2(platform::Vector2 from, platform::Vector2 to);

// The arena effects' projectile: arcs from above an enemy onto a board unit
// and lands with the arena's explosion.
class ArenaProjectile : public platform::engine::Behaviour {
 public:
  explicit ArenaProjectile(EffectPool* pool) : pool_(pool) {}
  // Flight and explosion sheets by arena.
  const SpriteAnimationSheet *toxicSpawnProjectileSheet = nullptr, *lavaPitSpawnProjectileSheet = nullptr,
                             *oceanFloorShuffleSpawnProjectileSheet = nullptr,
                             *oceanFloorLevelUpSpawnProjectileSheet = nullptr;
  const SpriteAnimationSheet *toxicSpawnExplosionSheet = nullptr, *lavaPitSpawnExplosionSheet = nullptr,
                             *oceanFloorShuffleSpawnExplosionSheet = nullptr;
  SpriteAnimator* _projectileSpriteAnimator = nullptr;
  SpriteAnimator* _explosionSpriteAnimator = nullptr;
  platform::engine::GameObject* projectileGFXTransfrom = nullptr;
  // The particle explosion stand-in: a one-shot animator of its own.
  SpriteAnimator* oceanFloorExplosionParticle = nullptr;
  bool specialCase = false;

  static float FlightSeconds(float distance);
  void SetGraphics(core::Arenas arena, int subState);
  void FireProjectile(std::function<void(units::Unit&, int)> effectAction, int playerIndex, units::Unit& targetUnit);
  platform::Vector3 position() const { return at_; }
  void SetPosition(platform::Vector3 p);
  const platform::tween::Tween& movementTween() const { return movementTween_; }

 protected:
  void OnDisable() override { movementTween_.Kill(); }

 private:
  void ReturnToPool();
  EffectPool* pool_;
  platform::Vector3 at_{};
  platform::tween::Tween movementTween_;
};

}  // namespace battle::screen
