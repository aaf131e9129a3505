// Enemy: the base of every enemy that walks a player's path (the mobs and the
// bosses). It holds the enemy's health and statuses, walks the path as one
// tween sequence on the fixed step, takes every hit through UpdateHealth and
// reports its death, finish or clear through its events; the target lists,
// the bullets and the match manager listen to them. The match server is
// authoritative: server-only operations log a warning and do nothing where
// no server runs.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/enemies/battle_context.h"
#include "battle/enemies/services.h"
#include "core/enums.h"
#include "core/lazy_event.h"
#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/interned_text.h"
#include "platform/tween/tween.h"

namespace battle::abilities {
class EnemyAdapter;
}

namespace battle::enemies {

class Enemy;
class ActiveTargets;

// What the target lists hear of an enemy they list: each is one of the
// enemy's events (OnTweenInitialize, OnEnemyPassedHalfway, ...).
enum class EnemyNotice : uint8_t {
  TweenInitialize,
  PassedHalfway,
  BossMerge,
  Destroyed,
  Clear,
  Finish,
  Poisoned,
  Infected,
  ManaStolen,
  ManaStolenActivated,
  MaxSlowed,
  CanBeSlowed,
};

// The entry of an enemy in the target lists: the enemy and its path tween.
struct EnemyEntry {
  Enemy* enemy = nullptr;
  platform::tween::Sequence tween;
};

// Floats become integers by truncation toward zero. Out-of-range values
// saturate (NaN gives 0) instead of wrapping: healths grow exponentially with
// the wave and must never turn negative.
int32_t SaturatingTruncate(double value);

// The path speed of one enemy: slows (capped at 40 percent), the magnet, and
// timed speed-ups and slow-downs.
class TimescaleCalculator {
 public:
  static constexpr float SLOW_CAP = 40.0f;

  TimescaleCalculator(int maxStackAmount = 5, float startingTimescale = 1) :
      maxStackAmount_(maxStackAmount), startingTimescale_(startingTimescale) {}

  float CalculateTimescale();
  // Adds to the slow, capped at 40; returns the ice value (slow / 40).
  float AddSlowPercentage(float p);
  void SetMagnetValue(float v) { magnetValue_ = v; }
  void SetSpeedUpValue(float v) { speedUpValue_ = v; }
  void SetSlowdownValue(float v) { slowdownValue_ = v; }
  void SetSlowPercentagePerStack(float v) { if (v > currentSlowPercentagePerStack_) currentSlowPercentagePerStack_ = v; }
  void AddSlowStack(int max);
  void ResetAll();

  float CurrentSlowPercentage() const { return currentSlowPercentage_; }
  float CurrentSlowValue() const { return platform::Mathf::Clamp01(currentSlowPercentage_ / SLOW_CAP); }
  int CurrentSlowStack() const { return currentSlowStack_; }
  int MaxStackAmount() const { return maxStackAmount_; }
  bool maxSlowed() const { return maxSlowed_; }
  bool canBeSlowed() const { return canBeSlowed_; }

 private:
  bool maxSlowed_ = false;
  bool canBeSlowed_ = false;
  float speedChangePercentage_ = 0;
  int maxStackAmount_;
  float startingTimescale_;
  float speedUpValue_ = 0;
  float slowdownValue_ = 0;
  float magnetValue_ = 0;
  int currentSlowStack_ = 0;
  float currentSlowPercentagePerStack_ = 0;
  float currentSlowPercentage_ = 0;
};

// Numbers of one instant-kill effect that the enemy reads (the hit effect
// itself lives with the unit abilities).
struct InstaKillEffectValues {
  bool isApplierPomPom = false;
  bool isPomPomFirstAwakenActive = false;
  bool isPomPomSecondAwakenActive = false;
  float pomPomExplosionRadius = 0;
  float currentChance = 0;
};

class Enemy : public platform::engine::Behaviour {
 public:
  static constexpr float COOP_HALFWAY_POSITION = 0.35f;
  static constexpr float PVP_FIRST_CORNER_POSITION = 0.269f;
  static constexpr float RECYCLE_DELAY = 0.1f;

  enum class ExplosionReference { Upper = 0, Middle = 1, Lower = 2 };
  enum class Kind { Monster, FastMonster, MiniBoss, Boss };

  explicit Enemy(BattleContext* context) : ctx_(context) {}
  ~Enemy() override;

  virtual Kind kind() const = 0;
  bool IsBoss() const { return kind() == Kind::Boss; }
  bool IsMiniBoss() const { return kind() == Kind::MiniBoss; }
  // The ghost boss and graveyard minibosses ignore every status; they never
  // enter the status target lists.
  virtual bool ResistsEffects() const { return false; }

  // Events. The target lists that list this enemy hear the ones they
  // follow (EnemyNotice) through a pointer of their own, before the events'
  // handlers run: an enemy life costs them no handler.
  core::LazyEvent<int, float> OnHealthChange;
  core::LazyEvent<int, const EnemyEntry&> OnTweenInitialize;
  core::LazyEvent<int, const EnemyEntry&> OnEnemyPassedHalfway;
  core::LazyEvent<int, Enemy*> OnBossMerge;
  // The kill event (named apart from the engine's destroy hook).
  core::LazyEvent<int, Enemy*> OnDestroyed;
  core::LazyEvent<int, Enemy*> OnFinish;
  core::LazyEvent<int, Enemy*> OnClear;
  core::LazyEvent<int, Enemy*> OnBulletShouldBeDestroyed;
  core::LazyEvent<int, Enemy*> OnVfxRecycle;
  core::LazyEvent<int, Enemy*> OnPoisoned;
  core::LazyEvent<int, Enemy*> OnInfected;
  core::LazyEvent<int, Enemy*> OnManaStolen;
  core::LazyEvent<int, Enemy*> OnMaxSlowed;
  core::LazyEvent<int, const EnemyEntry&> OnManaStolenActivated;
  core::LazyEvent<int, const EnemyEntry&> OnCanBeSlowed;

  // Life cycle.
  virtual void OnEnemySpawn(int playerIndex, int enemyID, float tweenStartPosition, int health, float speed,
                            const std::array<platform::Vector3, 4>& path, bool isCoop, bool canSpawnExtra,
                            float manaGainFactor, const std::array<platform::Vector3, 2>& rotationRightPath,
                            const std::array<platform::Vector3, 2>& rotationDownPath, bool isTrojanMob,
                            bool isPuppeteerMob);
  void SetEnemyIsActive(bool active);
  virtual void FollowPath();
  // The path time at the current speed; always finite.
  float PathDuration() const;
  // Path speeds outside these bounds (from data or from a server's values)
  // are clamped to them, and a non-finite speed becomes 1.
  static constexpr float MIN_SPEED = 0.01f;
  static constexpr float MAX_SPEED = 100.0f;
  static float ClampedSpeed(float speed);
  // The speed on side `playerIndex`'s path: times that side's FastFeet
  // factor while the skill is live, else unchanged.
  float NewSpeedByFaction(int playerIndex, float speed) const;
  void StopMovement();
  virtual bool Destroy(const std::string& damageDealerName, int userIndex, const KillManaAction& action);
  virtual bool Finish();
  void Clear();
  virtual void Recycle();
  virtual bool BossMerge() { return IsAlive; }
  virtual void FearEffect(float duration) {}
  void PassedHalfway();
  void PassedThreeQuarter();

  // Damage intake.
  int UpdateHealth(int damage, int userIndex, bool isCritical, bool isUnit, int damageDealerTowerIndex,
                   const std::string& damageDealerName, bool isHeal, bool sendDamageToClient,
                   float partialHackValue, float partialHackChance, int isSpecialPartialHacked,
                   bool ignoreMergeRankModifierCalculation);
  int UpdateHealth(float healthPercentage, int userIndex, const std::string& damageDealerName, bool isHeal) {
    return 0;
  }
  bool ProcessTileOneShot(int userIndex, int towerIndex);
  int ProcessModifiers(int userIndex, int towerIndex, int damage, bool ignoreMergeRankModifier);
  int ApplyMergeRankDamageModifier(int damage, int userIndex, int damageDealerTowerIndex);
  int ApplyDamageTileModifiers(int damage, int userIndex, int damageDealerTowerIndex);
  struct DamageData {
    int enemyHealthChange = 0;
    int expectedDamage = 0;
  };
  DamageData HealthUpdateAndDamageTaken(int damage, bool isHeal, int userIndex, bool isCritical);
  virtual int ScaryCrowAttack(int currentDamage, int userIndex, const std::string& unitName, bool isHacked,
                              float partialHackValue, float partialHackChance, bool isCritical,
                              int damageDealerTowerIndex);
  virtual int BoxerAttack(int overallDamage, int userIndex, const std::string& unitName, bool isHacked,
                          float partialHackValue, float partialHackChance, bool isCritical,
                          int damageDealerTowerIndex);
  virtual int NukeDukeAwakenAttack(float currentDamage, int userIndex, const std::string& unitName,
                                   bool isHacked, float partialHackValue, float partialHackChance,
                                   bool sendDamageToClient, bool isCritical, int damageDealerTowerIndex,
                                   int specialHackValue) {
    return 0;
  }
  void OneShotEffect(const std::string& damageDealerName, int userIndex, const InstaKillEffectValues* effect,
                     bool isDamageDealerHacked, float damageDealerPartialHackValue,
                     float unitBaseDataRelatedEffectDamage, bool isCritical, int damageDealerTowerIndex,
                     bool activatePomPomExplosionAbility);
  virtual bool CheckExecutionEffect(float executionPercentage, const std::string& damageDealerName, int userIndex);
  bool ExecutionOneShotEffect(const std::string& damageDealerName, int userIndex);

  // Statuses.
  virtual void PoisonEffect(int damage, int userIndex, bool isHacked, int damageDealerTowerIndex,
                            const std::string& unitName, float interval, float partialHackValue,
                            float hackHitChance);
  void CactivistEffect(int damage, int userIndex, bool isHacked, int damageDealerTowerIndex,
                       const std::string& unitName, float interval, float partialHackValue, float hackHitChance);
  bool GetInfected(int damage, float duration, float damageInterval, int userIndex, const std::string& unitName,
                   bool isHacked, int damageDealerTowerIndex, float partialHackValue, float hackHitChance);
  int PlagueEffectDamage(int damage, int userIndex, const std::string& plagueUnitName, bool isHacked,
                         float infectedPartialHackValue, bool isCritical, int damageDealerTowerIndex);
  void BurnEffect(float healthPercentage, float interval, int playerIndex, const std::string& name);
  void StopBurnEffect();
  virtual void SlowEffect(float percentage, int maxStackAmount);
  virtual void GetMagneted(float slowPercentage);
  void LeaveMagnet();
  virtual void SpeedupEffect(float duration, float percentage);
  virtual void SlowdownEffect(float duration, float percentage);
  virtual void SetTimeScale();
  void CheckSlowEvents();
  virtual void GetStunnedForDuration(int userIndex, float duration, bool isPirateStun,
                                     const std::string& blockerName);
  virtual void GetBlockedForDuration(int userIndex, float duration, const std::string& blockerName, bool isStun,
                                     core::BlockSource blockedBy);
  void GetFrozenForDuration(int userIndex, float duration, bool isPirateStun, const std::string& blockerName) {
    GetFrozenForDuration(userIndex, duration, blockerName, true, false);
  }
  virtual void GetFrozenForDuration(int userIndex, float duration, const std::string& blockerName, bool isStun,
                                    bool isBoss);
  void UnBlockEnemy();
  void RecycleStunEffect();
  virtual int GetCurrentStunStack(bool isTargetingCall) const { return currentStunStack; }
  virtual void StoneEffect(int userIndex, const std::string& heroName, float duration, float percentageDamage);
  virtual void StrikeLightningEffect(int userIndex, const std::string& heroName, bool isCritical,
                                     int percentageDamage);
  virtual void IncreasedDamageTakenPercentage(int userIndex, const std::string& unitName, float increasePercentage);
  virtual float GetIncreasedDamageTakenPercentage(bool isTargetingCall) const {
    return increasedDamageTakenPercentage;
  }
  bool VampirismEffect(float delay);

  // Client side. The bodies of the remote calls and of the synchronised-state
  // hooks; they run only where no server runs (a host shows the server's own
  // state). Side numbers stay the server's; the local player's own side walks
  // the user path.
  void SetEnemyValuesOnClient(bool isPlayer0, float tweenStartPosition, float speed, bool isCoop, int maxHealth,
                              bool isTrojanMob, bool isPuppeteerMob);
  void SetPathVariables(int playerIndex, bool isCoop);
  // Reconnection: the server's snapshot of this enemy, the client's rebuild
  // from it (a copy whose enemy died meanwhile goes back to its pool), and
  // the client's request when its player reconnects.
  EnemyReconnectionData GetReconnectionData() const;
  void SetEnemyValuesOnClientReconnect(const EnemyReconnectionData& data);
  virtual void HandlePlayerReconnection(int playerIndex);
  core::LazyEvent<int, float> OnHealthChangeReconnect;
  virtual void DestroyOnClient();
  virtual void EnemyFinishedOnClient();
  void ClearOnClient();
  void RecycleOnClient();
  void HandleEnemyHealthChanged(int oldHealth, int newHealth);
  void OnEnemyPoisonedClient(bool was, bool now);
  void OnEnemyInfectedClient(bool was, bool now);
  void TimeScaleChanged(float was, float now);
  // The other calls, by kind, with their numbers in parameter order.
  virtual void OnRemoteCallOnClient(EnemyRpc call, const std::vector<float>& args);
  bool ClientBodyRuns(const char* operation) const;

  // Read-outs.
  int Health() const { return health; }
  int MaxHealth() const { return maxHealth; }
  int EnemyID() const { return enemyID; }
  // The number of this object's current life: one more at each spawn (a
  // pooled enemy's next life has a new one). A list that keeps an enemy
  // across frames keeps the life with it and drops the entry once the life
  // differs: the object may meanwhile be walking again as another enemy.
  uint32_t Life() const { return life_; }
  int PlayerIndex() const { return playerIndex; }
  const EnemyEntry& Entry() const { return entry_; }
  // Path tween position / full duration (0 at spawn, 1 at the end).
  float PathProgress() const;
  // Seconds into the path sequence (0 without one).
  float PathTime() const { return pathTween.valid() ? pathTween.Elapsed(false) : 0.0f; }
  // Path seconds a second the sequence moves at now: its time scale while
  // it plays, 0 while it stands.
  float PathRate() const { return pathTween.valid() && pathTween.IsPlaying() ? tweenTimeScale : 0.0f; }
  // PathTime() and PathRate() together, from one look at the sequence.
  struct PathState {
    float time;
    float rate;
  };
  PathState PathNow() const {
    const auto now = pathTween.CycleNow();
    return {now.elapsed, now.playing ? tweenTimeScale : 0.0f};
  }
  // Client: the server's last record of its place on the path, in seconds
  // into its sequence (0 until the server has reported one for this life),
  // the rate it moves at from there (path seconds a second) and the
  // client's time the record came; ServedPathPosition is where the record
  // puts the server now. The server writes a new record when its place
  // departs from the last record's by more than a frame's walk at the
  // record's rate (PATH_DRIFT a path second; the sequence moves in fixed
  // steps of 0.02 s) or has moved PATH_REFRESH since.
  static constexpr float PATH_DRIFT = 1.0f / 30;
  static constexpr float PATH_REFRESH = 1.0f;
  float ServerPathPosition() const { return client_ ? client_->serverPathPosition : 0.0f; }
  float ServerPathRate() const { return client_ ? client_->serverPathRate : 0.0f; }
  void ServerPathRecord(float place, float rate);
  float ServedPathPosition() const;
  // Client: the copy lags the server's place by more than PATH_BEHIND_LIMIT
  // (and the place is one of this life: past the spawn fraction).
  static constexpr float PATH_BEHIND_LIMIT = 0.1f;
  static constexpr float PATH_AHEAD_LIMIT = 0.5f;
  bool CheckIfPositionUpdateRequired() const;
  bool GetOneShottable() const { return oneShottable; }
  float TweenTimeScale() const { return tweenTimeScale; }
  // Whether a value the networked half synchronises (see EnemySync) may have
  // changed since the half last copied them; taking it clears it. Every
  // server-side write of one of those values sets it (SyncedValuesChanged),
  // so an enemy whose values stand still costs the copy one test.
  bool TakeSyncedValuesChanged() { return std::exchange(syncedValuesChanged_, false); }
  void SyncedValuesChanged() { syncedValuesChanged_ = true; }
  const TimescaleCalculator& Timescale() const { return timescaleCalculator; }
  bool IsBlocked() const { return blockTween.IsActive(); }
  BattleContext& context() const { return *ctx_; }
  // The networked half on this object (battle/enemies/enemy_sync.h), kept by
  // the calls' router once looked up: a kept one alive on this object is the
  // one a new lookup would find (an object carries one).
  mutable platform::engine::Ref<class EnemySync> keptSync;
  // The ability layer's adapter of this life, as the target lists that
  // made it in `epoch` last handed it out (see ActiveTargetsAdapter::Wrap);
  // read by those lists only.
  struct KeptAdapter {
    uint64_t epoch = 0;
    abilities::EnemyAdapter* adapter = nullptr;
  };
  KeptAdapter keptAdapter;
  platform::engine::Transform& ModelTransform() const;

  // Template values.
  int healthDamage = 0;
  bool oneShottable = true;
  bool isShaderBakedMob = false;
  float pathDuration = 14.118f;
  float CoopPathDuration = 20.0f;

  // State, read by the target lists, the kinds and tests.
  bool IsAlive = false;
  bool isEnemyActive = false;
  bool isEnemyDisabled = false;
  bool isFeared = false;
  int playerIndex = 0;
  int enemyID = 0;
  int health = 0;
  int maxHealth = 0;
  bool isCoop = false;
  bool canSpawnExtra = false;
  bool isTrojanEnemy = false;
  bool isPuppeteerEnemy = false;
  float manaGainFactor = 1;
  float speed = 1;
  float tweenStartPosition = 0;
  float tweenTimeScale = 1;
  std::array<platform::Vector3, 4> path{};
  std::array<platform::Vector3, 2> rotationRightPath{};
  std::array<platform::Vector3, 2> rotationDownPath{};
  std::vector<uint8_t> isFirstShotTakenByList;

  // Status state: the flags first and the numbers next, then the names, so
  // that no field leaves a hole before the next.
  bool isPoisoned = false, isPoisonedHacked = false, isNextPoisonAttackCritical = false,
       isNextPoisonAttackPartialHacked = false;
  bool isCactivisted = false, isCactivistedHacked = false, isNextCactivistAttackCritical = false,
       isNextCactivistAttackPartialHacked = false;
  bool isInfected = false, isInfectedHacked = false;
  bool isBurning = false;
  bool isMagneted = false;
  bool isManaStolen = false;
  bool isNextNukeDukeBombPartialHacked = false;
  // Client look state.
  bool isStunned = false;
  bool isStoned = false;
  float iceValue = 0;
  // The values of the periodic statuses that travel to the clients (the
  // others are in Statuses).
  int currentPoisonDamage = 0;
  float poisonDamageInterval = 0;
  int currentCactivistDamage = 0;
  float cactivistDamageInterval = 0;
  core::BlockSource lastBlockedBy = core::BlockSource::NOT_DEFINED;
  int currentStunStack = 0;
  float increasedDamageTakenPercentage = 0;
  platform::engine::GameObject* stunEffect = nullptr;

  // The rest of the statuses' state (poison, cactivist, plague, burn; the
  // stone's, the magnet's, the shield break's and the mana steal's): who
  // dealt each and from which tower, the timers, the hack values, the
  // dealers' names. Most enemies never take one of them: the part is made at
  // the first an enemy takes (or, on a client, when a timer of one runs) and
  // kept with the object from then on, through its later lives; until then
  // statuses() answers the values a fresh part holds.
  struct Statuses {
    int poisonPlayerIndex = 0, poisonerTowerIndex = -1;
    float poisonDamageTimer = 0, poisonPartialHackValue = 0, poisonPartialHackChance = 0;
    int cactivistPlayerIndex = 0, cactivistTowerIndex = -1;
    float cactivistDamageTimer = 0, cactivistPartialHackValue = 0, cactivistPartialHackChance = 0;
    int currentPlagueCloudDamage = 0, plaguePlayerIndex = 0, infectedCloudTowerIndex = -1;
    float currentPlagueCloudDuration = 0, currentPlagueCloudDamageInterval = 1, infectedPartialHackValue = 0,
          infectedPartialHackChance = 0;
    int burnPlayerIndex = 0;
    float burnDamageInterval = 0, burnDamageTimer = 0, currentBurnPercentage = 0, burningPartialHackValue = 0,
          burningPartialHackChance = 0;
    int stonePlayerIndex = 0;
    float magnetSlowPercentage = 0;
    int increasedDamageTakenPlayerIndex = 0;
    // The damage dealers' names (few distinct texts, each the one stored copy).
    platform::engine::InternedText poisonUnitName;
    platform::engine::InternedText cactivistUnitName;
    platform::engine::InternedText plagueUnitName;
    platform::engine::InternedText burningName;
    platform::engine::InternedText increasedDamageTakenUnitName;
    // The stone's and the mana steal's timers.
    platform::tween::Tween medusaStonedTween;
    platform::tween::Tween vampirismTween;
    // A spawn's reset: what a new life starts without (the dealers, their
    // towers and names stay, as they did when every enemy held them).
    void NewLife();
  };
  const Statuses& statuses() const;
  Statuses& EditStatuses();

 protected:
  void Update() override;
  void OnDestroy() override;

  // The per-frame work: periodic status damage on the server.
  void UpdateServer();
  bool HasPeriodicStatus() const { return isPoisoned || isCactivisted || isBurning; }
  // Runs the body of a kind's finish; an exception is reported and contained
  // so that a tween completion never takes the match down.
  bool GuardedFinish(const char* location, const std::function<bool()>& body);
  bool ServerOnly(const char* operation) const;
  // Tells the target lists that list this enemy, if any.
  void Announce(EnemyNotice notice);
  void Send(EnemyRpc call, std::initializer_list<float> args = {}) const;
  // OnHealthChange with this health shown against maxHealth.
  void RaiseHealthChange(int shownHealth);
  void InitializeValues();
  void SetStartRotation();
  void TweenInitialize();
  virtual void ScaleEnemy();
  // Steps of FollowPath: PvP adds a depth dip of `firstCornerDepth` in the first corner.
  void BuildPathSequence(float firstCornerDepth, bool isMonsterOrMiniBoss);
  void CheckIfInstantiatePlagueCloudOnDestroy();
  void ArmPlagueCloud(platform::engine::GameObject* cloud, int damage, float interval, float duration,
                      int towerIndex) const;
  void StartRecycleTimer();
  // Ends the timers one life set on this enemy (block, stone, speed-up,
  // slow-down, mana steal; a kind adds its own): a pooled enemy's next life
  // must not hear an earlier life's timer end. Called when a life ends in a
  // recycle, and again when one starts (a life that ended without one, at a
  // reconnection's or a match's clear, still had its timers).
  virtual void EndLifeTimers();
  int ServerUpdateHealth(int damage, int userIndex, bool isUnit, int damageDealerTowerIndex,
                         const std::string& damageDealerName, bool isHeal, bool sendDamageToClient,
                         bool isCritical, bool willPartialHackHeal, float partialHackValue);
  int ClientUpdateHealth(int damage, int userIndex, bool isCritical, bool willPartialHackHeal, bool isHeal,
                         float partialHackValue);
  void TickPeriodicDamage(float dt);
  // False when the block does not land (a longer one stands).
  bool ApplyBlock(int userIndex, float duration, const std::string& blockerName, core::BlockSource blockedBy,
                  bool returnStunEffect, bool isStun, bool isFreeze, bool isBoss);
  // A freeze (the Blizzard's) for `duration`; false when it does not land.
  // An enemy takes no other freeze for twice a freeze's length from its
  // start (frozen, then free as long again), so freezes hold it at most half
  // the time: a storm that freezes every enemy as often as a freeze lasts
  // would otherwise hold the path for good.
  bool Freeze(int userIndex, float duration, const std::string& blockerName, bool isBoss);
  void UpdateClient();
  // Client, every frame: a copy that walked more than PATH_AHEAD_LIMIT past
  // the server's place waits for it (the server's enemy stopped: a freeze, a
  // stone, a slower pace); one that lags jumps to it; a waiting copy walks on
  // once the server's place has caught up. A blocked or stunned copy keeps
  // its own pause.
  void FollowServerPathPosition();
  bool pausedForServer_ = false;
  void TickPeriodicDamageClient(float dt);
  // Client: the death notices of one life are raised once, whichever of the
  // death call and the health update arrives first.
  void RaiseDeathOnClient();
  void DelayedBulletDrop();
  // Client: the copy leaves the path without dying (finished or cleared).
  void LeaveOnClient(core::LazyEvent<int, Enemy*>& event, EnemyNotice notice);
  // Client: one recycle pending at a time, after the bullets have let go.
  void ScheduleRecycleOnClient();
  void BlockEnemyOnClient(float duration, bool isStun, bool isFreeze, bool isBoss);
  void StoneEffectOnClient(float duration);
  bool clientDeathRaised_ = false;
  bool syncedValuesChanged_ = true;
  // Beside the flags above; see listedIn_.
  bool listedCoop_ = false;
  uint32_t life_ = 0;

  BattleContext* ctx_;
  // The target lists this enemy is on (ActiveTargets::SubscribeEnemy until
  // UnsubscribeEnemy); listedCoop_ (above) says whether they listed it as a
  // co-op match's.
  friend class ActiveTargets;
  ActiveTargets* listedIn_ = nullptr;
  // The path progress read by the sort pass numbered `sortPass_` of the
  // lists `sortBy_` (an enemy sits in several lists; no time passes within
  // one pass).
  const ActiveTargets* sortBy_ = nullptr;
  uint32_t sortPass_ = 0;
  float sortKey_ = 0;
  EnemyEntry entry_;
  platform::tween::Sequence pathTween;
  platform::tween::Tween blockTween;
  // Runs from a freeze's start for twice its length: no freeze lands meanwhile.
  platform::tween::Tween freezeGuardTween;
  platform::tween::Tween speedUpTween;
  platform::tween::Tween slowDownTween;
  platform::tween::Tween scaleTween;
  // Ends one of the statuses' timers (see Statuses), if the part is made.
  void KillStatusTimer(platform::tween::Tween Statuses::*timer) {
    if (statuses_) (statuses_.get()->*timer).Kill();
  }
  TimescaleCalculator timescaleCalculator;
  std::unique_ptr<Statuses> statuses_;
  // What only a client's copy keeps: the server's path record (see
  // ServerPathRecord) and the copy's own block timer. Made at the first
  // record or block, so a server's enemy holds none.
  struct ClientCopyState {
    float serverPathPosition = 0;
    float serverPathRate = 0;
    double serverPathAt = 0;
    platform::tween::Tween blockTween;
  };
  std::unique_ptr<ClientCopyState> client_;
  ClientCopyState& Client() {
    if (!client_) client_ = std::make_unique<ClientCopyState>();
    return *client_;
  }
  void KillClientBlock() {
    if (client_) client_->blockTween.Kill();
  }
};

}  // namespace battle::enemies
