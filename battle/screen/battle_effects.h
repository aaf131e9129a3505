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
#include "platform/engine/ref.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace platform::ui {
class Image;
class Material;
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
  // The world point the object was last spawned at.
  platform::Vector3 SpawnedAt(platform::engine::GameObject* object) const;
  size_t liveCount() const { return live_.size(); }
  const BattleCamera* camera() const { return camera_; }
  platform::ui::RectTransform* layer() const { return layer_; }

 private:
  platform::ui::RectTransform* layer_;
  const BattleCamera* camera_;
  std::map<std::string, Factory> factories_;
  std::map<std::string, std::vector<platform::engine::GameObject*>> free_;
  std::map<platform::engine::GameObject*, std::string> live_;
  std::map<platform::engine::GameObject*, platform::Vector3> spawnedAt_;
};

// Pool tags.
inline constexpr const char* kEnemyDeathFx = "EnemyDeathFx1";
inline constexpr const char* kBossDeathEffect = "BossDeathEffect";
inline constexpr const char* kBossStartEffect = "BossStartEffect";
inline constexpr const char* kSleepingBeautyEffect = "SleepingBeautyEffect";
inline constexpr const char* kSleepingBeautyHeart = "SleepingBeautyHeart";
inline constexpr const char* kArenaProjectile = "ArenaProjectile";
inline constexpr const char* kRocketEffect = "RocketEffect";
inline constexpr const char* kTrojanHorseDeathEffect = "TrojanHorseDeathEffect";
inline constexpr const char* kMagicianEffect = "MagicianEffect";
inline constexpr const char* kLineEffect = "VFXLineRenderer";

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

// Writes "DeviceRatioDiff" = baseWHRatio / (screen width / height) into the
// settings store when created.
class CameraResize : public platform::engine::Behaviour {
 public:
  float baseWHRatio = 0.46182266f;

 protected:
  void Awake() override;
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

// A widget of an effect placed at a world point of the layer it covers.
void PlaceAt(const EffectPool& pool, platform::engine::GameObject& widget, platform::Vector3 world);

// The arcing spell projectile: a body flies from above the effect onto a
// unit (or a slot's unit), marked by a bull's-eye, and lands with the
// success or the fail look; it returns to its pool when that look ends.
class RocketEffect : public platform::engine::Behaviour {
 public:
  static constexpr int ROCKETEER = 39;
  explicit RocketEffect(EffectPool* pool) : pool_(pool) {}
  platform::engine::GameObject *bullsEye = nullptr, *rocketeerObject = nullptr;
  SpriteAnimator *successSuccessParticles = nullptr, *failParticles = nullptr;
  platform::tween::Ease easeFunction = platform::tween::Ease::InOutSine;
  std::shared_ptr<platform::ui::Material> sharedMaterialBlock;

  platform::tween::Tween FireProjectile(std::function<void(units::Unit&, bool)> effectAction, bool success,
                                        units::Unit& targetUnit, float duration, float additionToBullseye,
                                        int userIndex, bool isRotate, bool isCustomScale, bool isRocketeer);
  void SetRocketeerTexture();
  void Recycle();
  platform::Vector3 bodyPosition() const { return body_; }
  int recycles() const { return recycles_; }

 protected:
  void OnDisable() override {
    movementTween.Kill();
    scaleTween.Kill();
  }

 private:
  EffectPool* pool_;
  platform::Vector3 start_{}, body_{};
  platform::tween::Tween movementTween, scaleTween;
  int recycles_ = 0;
};

// The animated beam between objects (units, enemies): its points follow
// them, a hit look sits at each point, and a one-shot play ends, and
// returns it to its pool, after its sheet or as soon as its target goes.
class VFXLineRenderer : public platform::engine::Behaviour {
 public:
  explicit VFXLineRenderer(EffectPool* pool) : pool_(pool) {}
  struct ContactPoint {
    platform::engine::GameObject* explosion = nullptr;
    float offset = 0;
  };
  platform::ui::Image* renderer = nullptr;  // the beam
  std::vector<ContactPoint> contactPoints;
  const SpriteAnimationSheet* spriteAnimSheet = nullptr;
  bool test = false;  // the continuous mode
  bool disableOnTargetInactive = true;
  float fps = 60;
  int currentFrame = 0;
  float counter = 0;
  std::function<void()> OnAnimationEnd;

  void SetRenderPositions(platform::engine::GameObject* from, platform::engine::GameObject* to,
                          bool disableWhenTargetInactive);
  void SetRenderPositions(const std::vector<platform::engine::GameObject*>& points, bool disableWhenTargetInactive);
  // Fixed world points (the chain bolt between the enemies it hit).
  void SetRenderPositions(const std::vector<platform::Vector3>& points, bool disableWhenTargetInactive);
  void ClearRenderPositions();
  // A player's disconnection clears every beam's points.
  void ReconnectionClear(int playerIndex) { (void)playerIndex, ClearRenderPositions(); }
  void Play();
  void Recycle();
  bool playing() const { return playing_; }
  size_t pointCount() const { return fixedPoints_.empty() ? points_.size() : fixedPoints_.size(); }

 protected:
  void Update() override;

 private:
  void PlacePoints();
  void EndPlay();
  EffectPool* pool_;
  std::vector<platform::engine::Ref<platform::engine::GameObject>> points_;
  std::vector<platform::Vector3> fixedPoints_;
  bool playing_ = false;
  int i_ = 0;
};

}  // namespace battle::screen
