// The per-kind one-shot effects of unit abilities, merges and enemy calls:
// each is a pooled widget that plays its look and returns itself to the
// screen's pool on its own end signal (a particle look or a sprite
// animation ended, a delayed call fired). A particle look is drawn as a
// one-shot sprite animation; its end is the particle system's stop. They
// decide nothing.
#pragma once

#include <string>
#include <vector>

#include "battle/screen/battle_effects.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace battle::screen {

// Pool tags, as the spawn front names them.
inline constexpr const char* kFireBlastFx = "FireBlastFX";
inline constexpr const char* kDwarfBlastFx = "DwarfBlastFX";
inline constexpr const char* kDwarfMergeBlastFx = "DwarfMergeBlastFX";
inline constexpr const char* kRankedOfficerBlastFx = "RankedOfficerBlastVFX";
inline constexpr const char* kBlackjackBlastFx = "BlackjackBlastVFX";
inline constexpr const char* kPaladinBlastFx = "PaladinBlastFX";
inline constexpr const char* kPomPomBlastFx = "PomPomAbilityExplosion";
inline constexpr const char* kVampirismFx = "VampirismFX";
inline constexpr const char* kClockFx = "ClockFX";
inline constexpr const char* kSkullFx = "SkullFX";
inline constexpr const char* kCowgirlOneShotFx = "CowgirlOneShotFX";
inline constexpr const char* kExecutionerFx = "ExecutionerEffect";
inline constexpr const char* kProphetFx = "ProphetFX";
inline constexpr const char* kPuppeteerDowngradeFx = "PuppeteerDowngradeEffect";
inline constexpr const char* kMentorMergeFx = "MentorMergeVFX";
inline constexpr const char* kTransformerFx = "TransformerVFX";
inline constexpr const char* kBabaYagaFx = "BabaYagaVFX";
inline constexpr const char* kUnitShuffleFx = "UnitShuffle";
inline constexpr const char* kSkyriseFx = "Skyrise";
inline constexpr const char* kSummonerFlowerFx = "SummonerFlower";
inline constexpr const char* kWerewolfFx = "WerewolfFX";
inline constexpr const char* kMergeFx = "MergeVFX";

// Registers every per-kind effect's factory on the pool.
void RegisterKindEffects(EffectPool& pool);
// Starts an effect taken from the pool by the spawn front's tag the way
// its template starts (a blast explodes, a skull rises, a Prophet effect
// levels up) and returns it; null for a tag with no look of its own here.
platform::engine::GameObject* StartSpawnedEffect(EffectPool& pool, const std::string& tag, platform::Vector3 world);

// A pooled effect that owns a pool handle.
class PooledEffect : public platform::engine::Behaviour {
 public:
  explicit PooledEffect(EffectPool* pool) : pool_(pool) {}
  int recycles() const { return recycles_; }

 protected:
  void ReturnToPool();
  EffectPool* pool_;
  int recycles_ = 0;
};

// Returns another object to its pool (an animation event of a template).
class AnimationRecycleController : public PooledEffect {
 public:
  using PooledEffect::PooledEffect;
  platform::engine::GameObject* objectToRecycle = nullptr;
  void Recycle();
};

// Plays its sprite animation once and returns at its end.
class ClockVFX : public PooledEffect {
 public:
  using PooledEffect::PooledEffect;
  SpriteAnimator* _spriteAnimator = nullptr;
  void SetAnimationActive();
  void Recycle();
};
class VampirismVFX : public ClockVFX {
 public:
  using ClockVFX::ClockVFX;
};

// Rises 1.25 above where it stood over one second while its animation plays.
class SkullVFX : public PooledEffect {
 public:
  using PooledEffect::PooledEffect;
  SpriteAnimator* _spriteAnimator = nullptr;
  void SetAnimationActive();
  void Recycle();
  platform::Vector3 position() const { return at_; }

 protected:
  void OnDisable() override { seq.Kill(); }

 private:
  platform::tween::Tween seq;
  platform::Vector3 at_{};
};

// Its particle plays when it is shown; it returns when that stops.
class CowgirlOneShotFX : public PooledEffect {
 public:
  using PooledEffect::PooledEffect;
  SpriteAnimator* _particleSystem = nullptr;
  void Play();
};

class ExecutionerVFX : public PooledEffect {
 public:
  using PooledEffect::PooledEffect;
  SpriteAnimator* animator = nullptr;  // the target animation ("Entry")
  SpriteAnimator* _particleSystem = nullptr;
  void StartParticle();
  // The particle's stop returns the effect.
  void StopParticle();
  void PlayTargetAnimation();
  void Recycle();
};

class FireBlastVFX : public PooledEffect {
 public:
  using PooledEffect::PooledEffect;
  SpriteAnimator* explosionParticle = nullptr;
  void SetAnimationActive();
  // Shows the explosion's object again before returning.
  void Recycle();
};

class MentorMergeVFX : public PooledEffect {
 public:
  using PooledEffect::PooledEffect;
  SpriteAnimator* _particleSystem = nullptr;
  platform::engine::GameObject *mainEffect = nullptr, *extraEffectParent = nullptr;
  // An awakened merge shows the extra look instead of the main one.
  void InitializeEffect(bool isAwaken);
  void Recycle();
};

class ProphetVFX : public PooledEffect {
 public:
  enum class ProphetEffectState { LevelUp = 0, LevelDown = 1, Destroy = 2 };
  using PooledEffect::PooledEffect;
  SpriteAnimator* levelDownEffect = nullptr;
  SpriteAnimator *levelUpEffect = nullptr, *destroyEffect = nullptr;
  void PlayAnimation(ProphetEffectState state);
  void Recycle();
};

// Two vines grow one after the other; then both go and the effect returns.
class SkyriseVFX : public PooledEffect {
 public:
  using PooledEffect::PooledEffect;
  SpriteAnimator *skyRiseVine1 = nullptr, *skyRiseVine2 = nullptr;
  // Part of another effect's template: that effect returns the object.
  bool keepObject = false;
  void StartSkyRiseEffect();
};

class SummonerVFX : public PooledEffect {
 public:
  using PooledEffect::PooledEffect;
  SpriteAnimator* flowerAnimator = nullptr;
  void PlayFlowerAnimation();
  void Recycle();
};

class TransformerVFX : public PooledEffect {
 public:
  using PooledEffect::PooledEffect;
  std::vector<SpriteAnimator*> _particleSystems;  // the first one's stop returns it
  void Play();
  void Recycle() { ReturnToPool(); }
};

// The Sky Rise arena effect at a unit: its animation, the particle 9.5 s
// later, and the return 0.5 s after that.
class UnitShuffleVFX : public PooledEffect {
 public:
  static constexpr float PARTICLE_DELAY = 9.5f, RECYCLE_DELAY = 0.5f;
  using PooledEffect::PooledEffect;
  SkyriseVFX* animator = nullptr;  // the template's "SkyRiseArenaModifierAnim 1"
  SpriteAnimator* particleSystem = nullptr;
  void PlayUnitShuffleVFX();

 protected:
  void OnDisable() override { delay_.Kill(); }

 private:
  platform::tween::Tween delay_;
};

class WerewolfVFX : public PooledEffect {
 public:
  using PooledEffect::PooledEffect;
  SpriteAnimator* _spriteAnimator = nullptr;
  void SetAnimationActive(bool active);
  void Recycle();
};

// The claws play one after another, then the bull's-eye; the bull's-eye's
// end returns the effect through its recycle controller.
class BabaYagaVFX : public PooledEffect {
 public:
  using PooledEffect::PooledEffect;
  std::vector<SpriteAnimator*> clawAnimators;
  SpriteAnimator* bullseyeAnimator = nullptr;
  AnimationRecycleController* recycleController = nullptr;
  void PlayTargetAnimation();
};

// Small looks set by their templates.
class BurnEffect {
 public:
  platform::ui::Image* _spriteRenderer = nullptr;
  // Writes "_ClipUvUp" on the sprite's own material.
  void SetSpriteAlpha(float a);
};

class CyborcVFX {
 public:
  platform::ui::Image *redTrail = nullptr, *blueTrail = nullptr;
  void SetRedTrailActive(bool active);
  void SetBlueTrailActive(bool active);
};

class SnowEffect {
 public:
  float maxEmission = 50;
  float rateOverTime = 0;
  void SetIceAmount(float amount);
};

}  // namespace battle::screen
