// Spawner: the wave spawner of a match and the front through which every
// pooled battle object is taken and returned. On the match server it runs
// the PvP waves on the fixed step: three streams (mobs, small mobs, mini
// bosses) whose cooldowns blend from the wave's start value towards its end
// value, healths that grow over time and by the wave factor, mobs spaced out
// by a per-side queue, and a boss per side after each wave.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "battle/enemies/battle_context.h"
#include "core/enums.h"
#include "core/event.h"
#include "core/lobby/enemy_sections.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace battle::enemies {

class Enemy;

struct EnemyQueueData {
  int userIndex = 0;
  core::QueuedEnemyType queuedEnemyType = core::QueuedEnemyType::Mob;
  float healthFactor = 1;
  float manaGainFactor = 1;
};

// One spawn stream's schedule inside a wave.
struct SpawnStream {
  float spawnTimer = 0;
  float spawnCooldown = 10;
  float cooldownMin = 5;
  float cooldownMax = 10;
  float interpolation = 0;
  float interpolationIncreaseRate = 0;
  float healthIncreaseTimer = 0;
  float healthIncreaseCooldown = 10;
  int currentHealth = 0;
  int healthIncrease = 0;
  std::vector<float> startCooldowns{10};
  std::vector<float> endCooldowns{8};

  void SetWave(int wave, float waveDuration, bool startAtOnce);
  // Advances the cooldown one rate step when it is above the minimum.
  void Advance();
};

// The pooled effect objects taken through the spawn front: tag, offset from
// the given position, and whether the object gets a random turn about x.
// The tag is a string literal: the pooler finds its lists by its address.
struct EffectTaker {
  const char* tag;
  platform::Vector3 offset;
  bool blastTurn = false;
};

// The takers of the plain effect objects, by the tag they take.
struct EffectTakers {
  static constexpr EffectTaker Bullet{"Bullet", {}};
  static constexpr EffectTaker Magnet{"Magnet", {}};
  static constexpr EffectTaker Orbiter{"Orbiter", {}};
  static constexpr EffectTaker ArenaProjectile{"ArenaProjectile", {0, 2.5f, 0}};
  static constexpr EffectTaker Starfall{"Starfall", {0, 2.5f, 0}};
  static constexpr EffectTaker Skyrise{"Skyrise", {}};
  static constexpr EffectTaker UnitShuffle{"UnitShuffle", {}};
  static constexpr EffectTaker ManaBlocker{"ManaBlockerEffect", {0, 2.5f, 0}};
  static constexpr EffectTaker HeartBreaker{"HBEffect", {0, 2.5f, 0}};
  static constexpr EffectTaker ThreeSix{"TSEffect", {0, 2.5f, 0}};
  static constexpr EffectTaker Snowball{"SnowballEffect", {0, 2.5f, 0}};
  static constexpr EffectTaker ArtilleryStrike{"ArtilleryStrike", {0, 2.5f, 0}};
  static constexpr EffectTaker Valentines{"VodooTravel", {0, 2.5f, 0}};
  static constexpr EffectTaker VoodooSpread{"VoodooSplashEffect", {0, 2.5f, 0}};
  static constexpr EffectTaker VoodooTravelCoop{"VoodooTravelCoop", {0, 2.5f, 0}};
  static constexpr EffectTaker ChefDemote{"ChefDemoteEffect", {0, 3.5f, 0}};
  static constexpr EffectTaker InstaKill{"InstakillEffect", {0, 1.65f, -0.2f}};
  static constexpr EffectTaker Shield{"ProtectionEffect", {0, 0.2f, 0}};
  static constexpr EffectTaker ExecutionerSlash{"ExecutionerEffect", {0, 2.5f, 0}};
  static constexpr EffectTaker FreezeIce{"IceFX", {0, 2.5f, 0}};
  static constexpr EffectTaker BoneBreaker{"BoneBreakerEffect", {0, 1, 0}};
  static constexpr EffectTaker StunnedCirclingStars{"StunnedCirclingStars", {0, 1.5f, 0}};
  static constexpr EffectTaker WerewolfFire{"WerewolfFX", {0, 0.5f, 0.2f}};
  static constexpr EffectTaker DeathVfx{"EnemyDeathFx1", {0, 0.1f, 0}};
  static constexpr EffectTaker PomPomBlast{"PomPomAbilityExplosion", {0, 0.1f, 0}, true};
  static constexpr EffectTaker FireBlast{"FireBlastFX", {0, 0.1f, 0}, true};
  static constexpr EffectTaker DwarfBlast{"DwarfBlastFX", {0, 0.1f, 0}, true};
  static constexpr EffectTaker DwarfMergeBlast{"DwarfMergeBlastFX", {0, 0.1f, 0}, true};
  static constexpr EffectTaker RankedOfficerBlast{"RankedOfficerBlastVFX", {0, 0.1f, 0}, true};
  static constexpr EffectTaker BlackjackBlast{"BlackjackBlastVFX", {0, 0.1f, 0}, true};
  static constexpr EffectTaker PaladinBlast{"PaladinBlastFX", {0, 0.1f, 0}, true};
  static constexpr EffectTaker Vampirism{"VampirismFX", {0, 0.6f, 0}};
  static constexpr EffectTaker Clock{"ClockFX", {0, 2.5f, 0}};
  static constexpr EffectTaker Skull{"SkullFX", {0, 5.5f, 0}};
  static constexpr EffectTaker CowgirlOneShot{"CowgirlOneShotFX", {0, 5.5f, 0}};
  static constexpr EffectTaker PuppeteerBoss{"PuppeteerDowngradeEffect", {0, 5.5f, 0}};
  static constexpr EffectTaker Prophet{"ProphetFX", {0, 5.5f, 0}};
  static constexpr EffectTaker VoodooWitch{"VoodooWitchEffect", {0, 5.5f, 0}};
  static constexpr EffectTaker MentorMerge{"MentorMergeVFX", {}};
  static constexpr EffectTaker Transformer{"TransformerVFX", {}};
  static constexpr EffectTaker BabaYaga{"BabaYagaVFX", {0, 0.7f, 0}};
  static constexpr EffectTaker MagicianSparkle{"MagicianEffect", {0, 2.5f, 0}};
  static constexpr EffectTaker TrojanHorseDeath{"TrojanHorseDeathEffect", {0, 2.5f, 0}};
  static constexpr EffectTaker BossDeath{"BossDeathEffect", {0, 2.5f, 0}};
  static constexpr EffectTaker BossStart{"BossStartEffect", {0, 2.5f, 0}};
  // Taken without placing it.
  static constexpr EffectTaker SummonerFlower{"FrankeinsteinFX", {}};
};

class PhoenixAttack;

class Spawner : public platform::engine::Behaviour {
 public:
  explicit Spawner(BattleContext* context) : ctx_(context) {}

  // Scene data: the point arrays of both sides.
  std::array<platform::Vector3, 4> userTrapPath{}, OpponentTrapPath{}, userPath{}, opponentPath{}, userBossPath{},
      opponentBossPath{}, coOpUserPath{}, coOpOpponentPath{};
  std::array<platform::Vector3, 2> userRotationRightPath{}, userRotationDownPath{}, OpponentRotationRightPath{},
      OpponentRotationDownPath{};
  float trapOffset = 0.001f;
  // The phoenix hero spell's flight paths of each side, PvP and co-op.
  std::array<platform::Vector3, 4> UserPhoenixPath{}, OpponentPhoenixPath{}, coOpUserPhoenixPath{},
      coOpOpponentPhoenixPath{};

  // Applies the arena's tuning (co-op uses the first entry's factors only).
  void SetSpawnerData(const core::lobby::SpawnerScriptableObject& d, bool isCoop);
  // Once per match: the kinds of both decks and heroes, whose pools are then
  // built; later calls change nothing.
  void SetIndexList(const std::vector<int>& kindIndexes);
  // The deck-dependent pools stand (OnPoolerInitialized was raised).
  bool PoolsReady() const { return !indexList.empty(); }

  void SetPvpValues(float waveDuration);
  void NewWave(float waveDuration);
  void SetWaveFactor();
  // Off returns each side's leftover health (the walking enemies merge into the boss).
  std::optional<std::array<int, 2>> ActivateSpawner(bool active);
  void SpawnBossOnBothSide(int userExtraHealth, int opponentExtraHealth);
  Enemy* SpawnBoss(int playerIndex, int extraHealth);
  Enemy* SpawnMob(int playerIndex, bool canSpawnExtra, bool isTrojanEnemy, float spawnPosition);
  Enemy* SpawnFastMonster(int playerIndex, float tweenPosition);
  Enemy* SpawnMiniBoss(int playerIndex, float tweenPosition, bool isTrojanEnemy);
  void QueueMob(int playerIndex) { AddToQueue({playerIndex, core::QueuedEnemyType::Mob}); }
  void QueueMiniBoss(int playerIndex) { AddToQueue({playerIndex, core::QueuedEnemyType::MiniBoss}); }
  void QueueFastMonster(int playerIndex) { AddToQueue({playerIndex, core::QueuedEnemyType::FastMonster}); }
  void AddToQueue(const EnemyQueueData& data);
  void SpawnFromQueue(int userIndex);
  void SpawnEnemy(const EnemyQueueData& data);
  void ClearQueues();
  std::array<int, 2> ClearQueuesAndTotalHealth();
  int GetQueuedEnemyHealth(const EnemyQueueData& data) const;
  // Health of a spawn: the integer part of healthWaveFactor x h, saturating.
  int H(int health) const;

  // Special spawns (match server; the PvP paths; co-op spawns are the co-op
  // waves' and are refused here with a log line).
  void SpawnExtraMobOnOneSide(int playerIndex);
  void PuppeteerSpawnMobOnOneSide(int playerIndex, float healthFactorPercentage, float manaGainFactor);
  void PuppeteerQueuedSpawnMobOnOneSide(int playerIndex, float healthFactorPercentage, float manaGainFactor);
  void QueuePuppeteerMob(int playerIndex, float healthFactor, float manaGainFactor) {
    AddToQueue({playerIndex, core::QueuedEnemyType::PuppeteerMob, healthFactor, manaGainFactor});
  }
  Enemy* PuppeteerSpawnMob(int playerIndex, float healthFactor, float manaGainFactor);
  // Queues `count` revived mobs on the side: one now, then one every 0.2 s.
  void NecromancerRevive(int playerIndex, int count);
  void QueueNecromancerMob(int playerIndex) { AddToQueue({playerIndex, core::QueuedEnemyType::NecromancerMob}); }
  Enemy* NecromancerSpawnMob(int playerIndex);
  // Three trojans at the path fraction: one now, then at 0.2 s and 0.4 s.
  void SpawnThreeTrojanMiniBossOnOneSide(int playerIndex, float spawnPosition);
  void SpawnThreeTrojanMobOnOneSide(int playerIndex, float spawnPosition);
  // Enemies one side sends to the other (a killed mob's extra mob, the
  // Puppeteer's mob) wait for the end of the frame and then go the ways
  // above, in the order they were sent. Sent at once, the mob of a kill on
  // the first board to update could be hit by the other board's units in
  // the very frame it was sent, while a mob sent the other way could not:
  // which board updates first would decide fights.
  void SendExtraMob(int playerIndex);
  void SendPuppeteerMob(int playerIndex, float healthFactorPercentage, float manaGainFactor);
  void SpawnSentEnemies();
  size_t SentEnemyCount() const { return sentEnemies_.size(); }
  // Scripted tutorial spawns: exact healths, no growth.
  Enemy* SpawnMobForTutorial(int playerIndex, int mobHealth, float manaGainFactor, float speedFactor,
                             bool canSpawnExtra, bool isTrojanEnemy, float spawnPosition);
  void SpawnBossOnBothSideTutorial(int userExtraHealth, int opponentExtraHealth);
  Enemy* SpawnBossForTutorial(int playerIndex, int extraHealth, float tutoBossSpeedMultiplier);
  Enemy* SpawnMiniBossForTutorial(int playerIndex, int health, float manaGainFactor, float tweenPosition,
                                  bool isTrojanEnemy);
  Enemy* SpawnFastMonsterForTutorial(int playerIndex, int health, float manaGainFactor, float tweenPosition);
  void ReconnectionQueueTween(int userIndex, float time);
  // A phoenix of the phoenix hero spell on side p's phoenix path: PvP from
  // point 0, co-op from point 1; `duration` whole seconds of flight.
  PhoenixAttack* SpawnPhoenix(int playerIndex, float burnHealthPercentage, float burnInterval, int duration);
  PhoenixAttack* CoOpSpawnPhoenix(int playerIndex, float burnHealthPercentage, float burnInterval, int duration);

  // ---- co-op waves (match server) ----
  // The co-op wave table, one row per wave, the last the final boss wave.
  std::vector<core::lobby::CoopWaveData> coopWaveDatas;
  int coOpMobHealth = 400, coOpSmallMobHealth = 1000, coOpMiniBossHealth = 5000, coOpBossHealth = 30000;
  platform::tween::Sequence coopCurrentSequence;
  bool IsCoop() const { return isCoop_; }
  int CoOpMaxWaveNumber() const { return static_cast<int>(coopWaveDatas.size()); }
  // The row of a wave; null outside the table.
  const core::lobby::CoopWaveData* CoopWave(int wave) const;
  bool CheckIfCurrentWaveIsFinalBoss() const { return Wave + 1 == CoOpMaxWaveNumber(); }
  bool CheckIfCurrentWaveIsBossWave() const;
  bool CheckIfWaveContainsMiniBoss() const;
  bool CheckIfWaveContainsFastMonster() const;
  bool CheckIfWaveContainsMonsters() const;
  // The healths of the current wave's row (the final wave keeps the last ones).
  void SetCoopValues();
  // Builds and plays the current wave's spawn sequence from `tweenTime` (0
  // to 1 of its length).
  void CoOpSpawn(float tweenTime);
  platform::tween::Sequence CoOpSpawnFinalBossOnBothSide() { return CoOpSpawnBossOnBothSide(); }
  platform::tween::Sequence CoOpSpawnBossOnBothSide();
  platform::tween::Sequence CoOpSpawnMiniBossOnBothSide();
  platform::tween::Sequence CoOpSpawnFastMonsterOnBothSides();
  platform::tween::Sequence CoOpSpawnMobsOnBothSide();
  platform::tween::Sequence CoOpSpawnMiniBossOnOneSide(int playerIndex);
  platform::tween::Sequence CoOpSpawnFastMonsterOnOneSide(int playerIndex);
  platform::tween::Sequence CoOpSpawnMobsOnOneSide(int playerIndex);
  Enemy* CoOpSpawnBoss(int playerIndex, bool isFinalBoss);
  Enemy* CoOpSpawnMiniBoss(int playerIndex, float tweenPosition, bool isTrojanEnemy);
  Enemy* CoOpSpawnFastMonster(int playerIndex, float tweenPosition);
  Enemy* CoOpSpawnMob(int playerIndex, bool canSpawnExtra, bool isTrojanEnemy, float spawnPosition);
  // Arms the target lists' wave-clear check 0.1 s from now.
  void CheckIfCoOpWaveIsCleared();
  void CoOpPuppeteerSpawnMobOnOneSide(int playerIndex, float healthFactorPercentage, float manaGainFactor);
  Enemy* CoopPuppeteerSpawnMob(int playerIndex, float healthFactor, float manaGainFactor);

  float GetThrowableTargetPositionInterpolation(int userIndex);
  platform::Vector3 GetThrowableTargetPosition(int userIndex, float t) const;
  platform::Vector3 GetPathPosition(const std::array<platform::Vector3, 4>& path, float t) const;

  // Spawn front.
  void RecycleObject(platform::engine::GameObject* obj, bool isNetworkObject);
  platform::engine::GameObject* SpawnEffect(const EffectTaker& taker, platform::Vector3 position);
  platform::engine::GameObject* SpawnDeathVfx(platform::Vector3 p) { return SpawnEffect(EffectTakers::DeathVfx, p); }
  platform::engine::GameObject* SpawnStunnedCirclingStars(platform::Vector3 p) {
    return SpawnEffect(EffectTakers::StunnedCirclingStars, p);
  }
  platform::engine::GameObject* SpawnBossDeathEffect(platform::Vector3 p) { return SpawnEffect(EffectTakers::BossDeath, p); }
  platform::engine::GameObject* SpawnTrojanHorseDeathEffect(platform::Vector3 p) {
    return SpawnEffect(EffectTakers::TrojanHorseDeath, p);
  }
  platform::engine::GameObject* SpawnBullet(platform::Vector3 p) { return SpawnEffect(EffectTakers::Bullet, p); }
  // A blast effect at the point, scaled 0.7 x customScale.
  platform::engine::GameObject* SpawnPomPomAbilityBlastVFX(platform::Vector3 p, float customScale);

  // Thrown objects: taken at the spawn position, shown, and handed their
  // landing point through their set-up hook (null, with a log line, when
  // the template lacks the hook).
  platform::engine::GameObject* SpawnTrap(platform::Vector3 spawnPosition, platform::Vector3 targetPosition,
                                          float trapInterpolation, int userIndex, bool isEnhancedTrap);
  platform::engine::GameObject* SpawnCactivistTrap(platform::Vector3 spawnPosition, platform::Vector3 targetPosition,
                                                   float trapInterpolation, int userIndex);
  // Opens at scale 0.1.
  platform::engine::GameObject* SpawnBlackHole(platform::Vector3 spawnPosition, platform::Vector3 targetPosition,
                                               int userIndex);
  // Bombs are networked objects: match server only.
  platform::engine::GameObject* SpawnJokerBomb(platform::Vector3 spawnPosition);
  // Lands at the front enemy's path fraction of the thrower's side (0 with
  // no enemy), placed before it is shown.
  platform::engine::GameObject* SpawnDukeNukeBomb(int userIndex);
  // The line gets its points before it is shown.
  platform::engine::GameObject* SpawnBoltLightning(const std::vector<platform::Vector3>& hitTargets);
  // A child of the given transform, 2.5 above it.
  platform::engine::GameObject* SpawnSleepingBeautyEffect(platform::engine::Transform& gfxManagerTransform);
  // Plays a heart that goes back to its pool when its particles stop.
  void SpawnSleepingBeautyHeart(platform::Vector3 position);
  platform::engine::GameObject* SpawnPlagueCloud(platform::Vector3 position, platform::Quaternion rotation);
  // Nothing while the damage-number setting is off.
  platform::engine::GameObject* SpawnDamageValue(const platform::engine::Transform& enemy, bool isBoss,
                                                 bool isMiniBoss, bool isCritical);
  platform::engine::GameObject* SpawnEffectValue(const platform::engine::Transform& enemy);
  // The landing point of a nuke-duke bomb: the front enemy's path fraction.
  float DukeNukeBombLanding(int userIndex) const;

  core::Event<> OnPoolerInitialized;
  // Each effect the spawn front hands out: its tag and where it stands
  // (the presentation draws its own look there).
  core::Event<const std::string&, platform::Vector3> EffectSpawned;
  // Each chain bolt the spawn front hands out, with its hit points in order.
  core::Event<const std::vector<platform::Vector3>&> BoltSpawned;

  bool IsSpawnerActive = false;
  int Wave = 0;
  float healthWaveFactor = 1;
  float waveFactor = 2;
  int bossBaseHealth = 12000;
  float mobSpawnAmount = 1;
  float mobSpawnQueueTimer = 0.5f;
  float trojanMobHealthFactor = 0.25f, trojanMiniBossHealthFactor = 0.25f;
  float mobSpeedFactor = 1, smallMobSpeedFactor = 2, miniBossSpeedFactor = 0.8f, bossSpeedFactor = 1;
  SpawnStream mob, smallMob, miniBoss;
  std::array<float, 2> lastSpawnTime{-5, -5};
  std::array<std::vector<EnemyQueueData>, 2> EnemyQueues;
  std::vector<int> indexList;

 protected:
  void Start() override { SetWaveFactor(); }
  void FixedUpdate() override;
  // Spawns the enemies sent this frame. With none sent it leaves the late
  // pass; the next send puts it back at its place there.
  void LateUpdate() override;

 private:
  struct SentEnemy {
    int playerIndex = 0;
    bool puppeteer = false;
    float healthFactorPercentage = 0, manaGainFactor = 0;
  };
  std::vector<SentEnemy> sentEnemies_;

  void PvpSpawn(float dt);
  void RunStream(SpawnStream& s, int which);
  void SpawnMobOnBothSide();
  Enemy* Place(Enemy* e);
  // A PvP enemy on side p's mob path.
  Enemy* Take(const char* tag, int p, float speed, float start, int health, bool canSpawnExtra, float manaGainFactor,
              bool isTrojan, bool isPuppeteer);
  bool RefuseCoop(const char* operation) const;
  bool RequireCoop(const char* operation) const;
  // A co-op enemy on side p's co-op path.
  Enemy* TakeCoop(const char* tag, int p, float speed, float start, int health, bool canSpawnExtra,
                  float manaGainFactor, bool isTrojan, bool isPuppeteer);
  platform::tween::Sequence BothSides(platform::tween::Sequence (Spawner::*oneSide)(int));
  platform::tween::Sequence OneSideLoop(float interval, int count, std::function<void()> spawn);
  platform::tween::Tween clearCheckCall_;
  bool ServerOnlySpawn(const char* operation) const;
  PhoenixAttack* MakePhoenix(const std::array<platform::Vector3, 4>& path, int start);
  double Now() const;

  // Takes, places and shows an object whose set-up hook is T; null when the
  // take fails or the object lacks the hook.
  template <typename T>
  T* TakeWithHook(const char* tag, platform::Vector3 position, platform::engine::GameObject*& obj, bool show);

  BattleContext* ctx_;
  bool isCoop_ = false;

  std::array<platform::tween::Tween, 2> QueueSpawnTweens;
};

}  // namespace battle::enemies
