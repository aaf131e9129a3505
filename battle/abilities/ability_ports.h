// What the ability objects use of the rest of the match: the enemy a hit
// lands on, the target lists, the seeded chance streams, the match manager,
// the statistics and the synchronised unit and attack records. The enemy
// layer and the match flow implement these; each service has do-nothing
// defaults so an ability can run alone (tools, tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <string>
#include <vector>

#include "core/enums.h"
#include "platform/base/math.h"

namespace battle::units {
class FactionSkillHelper;
}
namespace battle::enemies {
class ActiveTargets;
class Enemy;
class Spawner;
}  // namespace battle::enemies

namespace battle::abilities {

class EnemyTarget;

// A hit's list of targets (a splash, a blast, a chain), in memory its
// caller gives: see TargetRoom.
using TargetList = std::pmr::vector<EnemyTarget*>;

// Room on the caller's stack for a hit's list of targets: up to `N` of them
// take no heap, more take it as a plain list would. Each hit has its own, so
// a hit set off by another (a death that hits again) leaves the outer one's
// list alone.
template <std::size_t N = 32>
class TargetRoom {
 public:
  TargetRoom() = default;
  TargetRoom(const TargetRoom&) = delete;
  TargetRoom& operator=(const TargetRoom&) = delete;
  TargetList& list() { return list_; }

 private:
  alignas(EnemyTarget*) std::byte bytes_[N * sizeof(EnemyTarget*)];
  std::pmr::monotonic_buffer_resource arena_{bytes_, sizeof bytes_};
  TargetList list_{&arena_};
};

// One hit as the enemy takes it.
struct HitInfo {
  int damage = 0;
  int userIndex = 0;
  bool isCritical = false;
  bool isUnit = true;
  int damageDealerTowerIndex = -1;  // -1: no board unit deals it
  // The dealing kind's name, held by the attack that makes the hit (read
  // during the hit only); null for none.
  const std::string* unitName = nullptr;
  bool isHeal = false;  // a hacked unit's hits heal
  bool sendDamageToClient = false;
  float partialHackValue = 0;
  float hackHitChance = 0;
  int isSpecialPartialHacked = 0;
  bool ignoreMergeRankModifierCalculation = false;

  const std::string& UnitName() const {
    static const std::string none;
    return unitName ? *unitName : none;
  }
};

class Effect;
class InstaKillEffect;

// An enemy a unit can aim at and hit.
class EnemyTarget {
 public:
  virtual ~EnemyTarget() = default;
  virtual int16_t EnemyID() const = 0;
  virtual bool IsAlive() const = 0;
  virtual platform::Vector3 Position() const = 0;
  // The point bullets aim at and stick to (world space).
  virtual platform::Vector3 HitPoint() const { return Position(); }
  // Applies the hit; returns the health actually taken.
  virtual int UpdateHealth(const HitInfo& hit) = 0;
  virtual void FearEffect(float duration) {}
  virtual void SpeedupEffect(float duration, float speedUp) {}
  virtual void SlowEffect(int slowPercentage, int maxStack) {}
  virtual void PoisonEffect(int dotDamage, int userIndex, bool isHacked, int towerIndex,
                            const std::string& unitName, float tickSeconds, float partialHackValue,
                            float hackChance) {}
  // `effect` is the instant-kill effect that rolled it (its pom-pom values
  // drive the chain), null for a plain one-shot.
  virtual void OneShotEffect(const std::string& name, int userIndex, const InstaKillEffect* effect,
                             bool isHacked, float partialHackValue, float effectDamage) {}
  // False when the enemy is dead or already under mana steal.
  virtual bool VampirismEffect(float interval) { return false; }
  virtual void IncreasedDamageTakenPercentage(int userIndex, const std::string& unitName,
                                              float value) {}
  virtual void RpcSpawnManaEffect(int amount, bool isSteal, int userIndex) {}
  virtual int GetCurrentStunStack() const { return 0; }
  virtual void GetStunnedForDuration(int userIndex, float duration, bool isPirateStun,
                                     const std::string& blockerName) {}
  virtual void GetFrozenForDuration(int userIndex, float duration, bool isPirateStun,
                                    const std::string& blockerName) {}
  // True when the enemy was at or below the health share and was executed.
  virtual bool CheckExecutionEffect(float executionPercentage, const std::string& name,
                                    int userIndex) {
    return false;
  }
  // Damage over time while the enemy stands in a cactivist blocker.
  virtual void CactivistEffect(int damage, int userIndex, bool isHacked, int towerIndex,
                               const std::string& unitName, float interval, float partialHackValue,
                               float hackHitChance) {}
  // Bosses and mini-bosses resist one-shots and draw the bounty.
  virtual bool IsBossOrMiniBoss() const { return false; }
  // The boxer's blow as the enemy's kind computes it; the health taken.
  virtual int BoxerAttack(const HitInfo& hit) { return UpdateHealth(hit); }
  virtual int ScaryCrowAttack(const HitInfo& hit) { return UpdateHealth(hit); }
  // True when the infection took hold (the enemy keeps its cloud's values).
  virtual bool GetInfected(int damage, float duration, float interval, int userIndex,
                           const std::string& unitName, bool isHacked, int towerIndex,
                           float partialHackValue, float hackHitChance) {
    return IsAlive();
  }
  // Robots mark the enemies they have already hit once.
  virtual bool FirstShotTakenBy(uint8_t robotId) const { return false; }
  virtual void MarkFirstShotTaken(uint8_t robotId) {}
};

// The per-player target lists, as the targeting modes query them.
class TargetLists {
 public:
  virtual ~TargetLists() = default;
  virtual bool TargetExist(int userIndex) const { return false; }
  virtual bool UnpoisonedExists(int userIndex) const { return TargetExist(userIndex); }
  virtual bool UnInfectedExists(int userIndex) const { return TargetExist(userIndex); }
  virtual bool ManaStealExists(int userIndex) const { return TargetExist(userIndex); }
  virtual bool SlowableExists(int userIndex) const { return TargetExist(userIndex); }
  // Whether any of the five lists above holds an enemy, asked in that order
  // until one does: the attack loop's question in every frame of every unit,
  // one call for what would be five. The questions only read the lists.
  virtual bool AnyTargetExists(int userIndex) const {
    return TargetExist(userIndex) || SlowableExists(userIndex) || ManaStealExists(userIndex) ||
           UnpoisonedExists(userIndex) || UnInfectedExists(userIndex);
  }
  virtual EnemyTarget* FirstTarget(int userIndex) { return nullptr; }
  virtual EnemyTarget* StrongestTarget(int userIndex) { return nullptr; }
  virtual EnemyTarget* RandomTarget(int userIndex) { return nullptr; }
  virtual EnemyTarget* UnpoisoneFirstTarget(int userIndex, int front) { return nullptr; }
  virtual EnemyTarget* SlowableFirstTarget(int userIndex, int front) { return nullptr; }
  virtual EnemyTarget* ManaStealFirstTarget(int userIndex, int front) { return nullptr; }
  virtual EnemyTarget* UnpoisoneRandomTarget(int userIndex) { return nullptr; }
  virtual EnemyTarget* ManaStealRandomTarget(int userIndex) { return nullptr; }
  virtual EnemyTarget* TargetWithLowestStunStack(int userIndex) { return nullptr; }
  virtual EnemyTarget* TargetWithNotIncreasedDamageTaken(int userIndex) { return nullptr; }
  virtual EnemyTarget* UnInfectedFirstTarget(int userIndex, int front) { return nullptr; }
  virtual EnemyTarget* GetTargetWithSpecificID(int userIndex, int enemyId) { return nullptr; }
  virtual std::vector<EnemyTarget*> FirstTargets(int userIndex, int amount) { return {}; }
  virtual std::vector<EnemyTarget*> FirstChainTargets(int userIndex, int amount) { return {}; }
  // FirstTargets into `out`, emptied first.
  virtual void GatherFirstTargets(int userIndex, int amount, TargetList& out) {
    const std::vector<EnemyTarget*> found = FirstTargets(userIndex, amount);
    out.assign(found.begin(), found.end());
  }
  // Enemies on that player's side.
  virtual int EnemyNumber(int userIndex) const { return 0; }
  // A landing point for a thrown attack on that player's trap path: the
  // path fraction (one draw of the player's path-position stream) and the
  // point at a fraction.
  virtual float ThrowableTargetPositionInterpolation(int userIndex) { return 0; }
  virtual platform::Vector3 ThrowableTargetPosition(int userIndex, float t) const { return {}; }
  // The target of a live enemy (what a thrown object touched), else null.
  virtual EnemyTarget* Target(enemies::Enemy* enemy) { return nullptr; }
  // Every live enemy on that player's side, in list order.
  virtual std::vector<EnemyTarget*> ActiveEnemies(int userIndex) { return {}; }
  // The enemies of that side within `radius` of `centre`, at most `max`.
  virtual std::vector<EnemyTarget*> EnemiesWithin(int userIndex, platform::Vector3 centre,
                                                  float radius, int max) {
    return {};
  }
  // EnemiesWithin into `out`, emptied first.
  virtual void GatherEnemiesWithin(int userIndex, platform::Vector3 centre, float radius, int max,
                                   TargetList& out) {
    const std::vector<EnemyTarget*> found = EnemiesWithin(userIndex, centre, radius, max);
    out.assign(found.begin(), found.end());
  }

  // The enemies' own lists when every existence question above is theirs
  // as they are (null otherwise): the attack loop then asks them inline,
  // without a call, in every frame of every unit.
  const enemies::ActiveTargets* ActiveLists() const { return activeLists_; }

 protected:
  const enemies::ActiveTargets* activeLists_ = nullptr;
};

// Seeded per-player chance streams: each call is one draw, true when the
// chance in percent is at least 100 x the drawn value.
class AbilityRandom {
 public:
  virtual ~AbilityRandom() = default;
  virtual bool KillPercentageRandomNext(int userIndex, float percentage) { return false; }
  virtual bool CriticalChanceRandomNext(int userIndex, float percentage) { return false; }
  // `count` critical draws in a row into `out`: the same as that many
  // single draws (a splash shot takes thirty).
  virtual void CriticalChanceRandomDraws(int userIndex, float percentage, bool* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = CriticalChanceRandomNext(userIndex, percentage);
  }
  virtual bool PartialHackRandomNext(int userIndex, float percentage) { return false; }
  virtual bool FearChanceRandomNext(int userIndex, float percentage) { return false; }
  virtual bool StunChanceRandomNext(int userIndex, float percentage) { return false; }
  virtual bool EnhancedTrapRandomNext(int userIndex, float percentage) { return false; }
  // An integer draw in 0..99 below `chance`.
  virtual bool AwakeningChanceRandomNext(int userIndex, float chance) { return false; }
};

// The match manager as the abilities see it.
class AbilityMatch {
 public:
  virtual ~AbilityMatch() = default;
  virtual bool IsPlaying() const { return true; }
  // IsPlaying() as every unit's attack loop asks it in every frame: the flag
  // a match object binds when its IsPlaying() is that flag's value, else the
  // call.
  bool Playing() const { return playingFlag_ ? *playingFlag_ : IsPlaying(); }
  // The bound flag itself (null: none is bound).
  const bool* PlayingFlag() const { return playingFlag_; }
  virtual int CriticalRate() const { return 0; }
  virtual int CriticalChanceAddition(int unitIndex, int userIndex) const { return 0; }
  virtual bool IsCoop() const { return false; }
  // Mana actually added after the match's rules (server).
  virtual int UpdateMana(int manaChange, int userIndex) { return 0; }
  virtual float StealPercentage(int userIndex) const { return 0; }
  virtual int GameModeEventModifier() const { return 0; }  // 1: double mana
  // Name of the Siren hero for the statistics.
  virtual std::string SirenHeroName() const { return "Siren"; }
  // The server's synchronised clock (unscaled seconds); a client's estimate of it.
  virtual double NetworkTime() const { return 0; }
  // Merges the player has made this match.
  virtual int UserMergeCount(int userIndex) const { return 0; }
  virtual int PlayerMana(int userIndex) const { return 0; }

 protected:
  // Bound by a match object whose IsPlaying() is this flag's value, for as
  // long as it stays that.
  const bool* playingFlag_ = nullptr;
};

// Match statistics.
class AbilityStatistics {
 public:
  virtual ~AbilityStatistics() = default;
  virtual void AddUnitHeroExtraValue(const std::string& name, int userIndex,
                                     core::UnitHeroExtraValue kind, float value) {}
};

// Synchronised unit records and attack state (server writes, client reads).
class AbilityNetwork {
 public:
  virtual ~AbilityNetwork() = default;
  virtual void SetDamageBuff(int playerIndex, int towerIndex, float value) {}
  virtual void SetSpeedBuff(int playerIndex, int towerIndex, float value) {}
  virtual void SetFactionSpeedBuff(int playerIndex, int towerIndex, float value) {}
  virtual void SetTotemBuff(int playerIndex, int towerIndex, bool hasBuff) {}
  virtual void SetTargetIdOnServer(int userIndex, int towerIndex, int enemyId) {}
  // -1 when nothing is published for the slot.
  virtual int GetSyncTargetedEnemyId(int userIndex, int towerIndex) const { return -1; }
  virtual void SetCriticalHitState(int userIndex, int towerIndex, bool critical) {}
  virtual void SetPartialHackHitState(int userIndex, int towerIndex, bool hit) {}
  virtual void SetSplashCriticalHit(int userIndex, int towerIndex, uint8_t flags) {}
  virtual bool GetCriticalState(int userIndex, int towerIndex) const { return false; }
  // Bit i: the i-th splashed enemy of the tower's last shot is critical.
  virtual uint8_t GetSplashCriticalState(int userIndex, int towerIndex) const { return 0; }
  // The hermit's bullet state (2: a double shot).
  virtual void SetPeacemakerBulletState(int userIndex, int towerIndex, int state) {}
  virtual int GetPeacemakerBulletState(int userIndex, int towerIndex) const { return 0; }
  // The mana a generator made (or, stolen, lost), shown on the clients.
  virtual void RpcManaPoolGenerateEffect(int userIndex, int towerIndex, int amount, bool isSteal) {}
  // The attacks that fire no bullet, replayed by the clients.
  virtual void SendManaPoolAttack(int userIndex, int towerIndex, float animationTimer) {}
  virtual void SendPoseidonAttack(int userIndex, int towerIndex, float animationTimer) {}
  // A rolling stone the server started, for the clients to start alike.
  virtual void RpcSpawnPoseidonWave(int playerIndex, float duration, bool isCoop) {}
  // 0 when nothing is published.
  virtual void SetAttackTimer(int userIndex, int towerIndex, double value) {}
  virtual double GetAttackTimer(int userIndex, int towerIndex) const { return 0; }
  // Server records of the thrown traps, for the clients to show: each add
  // returns the trap's index (an id for the cactivist's blockers).
  virtual int AddPorcupineTrap(int playerIndex, int towerIndex, float interpolation, bool isEnhanced) { return 0; }
  virtual void SetPorcupineTrapExploded(int playerIndex, int trapIndex) {}
  virtual int AddCactivistTrap(int playerIndex, int towerIndex, float interpolation) { return 0; }
  virtual void RemoveCactivistTrap(int playerIndex, int trapIndex) {}
  virtual int AddGravediggerTrap(int playerIndex, int towerIndex, float interpolation) { return 0; }
  virtual void SetGravediggerTrapDestroyed(int playerIndex, int trapIndex) {}
};

class BulletPool;
class PoseidonWaves;

// The effect objects area attacks start (presentation only).
class AbilityEffects {
 public:
  virtual ~AbilityEffects() = default;
  // `tag` names the blast's pool.
  virtual void SpawnBlast(const char* tag, platform::Vector3 position) {}
  virtual void SpawnBoltLightning(const std::vector<platform::Vector3>& points) {}
};

// Role of this process (both true when a phone hosts its own match).
struct AbilityRole {
  bool serverActive = true;
  bool clientActive = false;
};

// Everything above, owned by the match; null members use the defaults.
struct AbilityContext {
  AbilityRole role;
  TargetLists* targets = nullptr;
  AbilityRandom* random = nullptr;
  AbilityMatch* match = nullptr;
  AbilityStatistics* statistics = nullptr;
  AbilityNetwork* network = nullptr;
  BulletPool* bullets = nullptr;  // the spawner's bullets; attacks fire none without it
  AbilityEffects* effects = nullptr;
  // The spawn front thrown objects are taken from; none are thrown without it.
  enemies::Spawner* spawner = nullptr;
  // The sides' rolling stones; the Poseidon rolls none without them.
  PoseidonWaves* poseidonWaves = nullptr;
  // The match's faction skill; null: no faction skill is live.
  const units::FactionSkillHelper* factionSkills = nullptr;

  // Every unit's attack loop asks for these each frame: inline, with the
  // do-nothing defaults behind a call only when a member is null.
  TargetLists& Targets() const { return targets ? *targets : NoTargets(); }
  AbilityRandom& Random() const { return random ? *random : NoRandom(); }
  AbilityMatch& Match() const { return match ? *match : NoMatch(); }
  AbilityStatistics& Statistics() const { return statistics ? *statistics : NoStatistics(); }
  AbilityNetwork& Network() const { return network ? *network : NoNetwork(); }
  AbilityEffects& Effects() const { return effects ? *effects : NoEffects(); }

  // The context used when an object was given none.
  static const AbilityContext& Default();

 private:
  static TargetLists& NoTargets();
  static AbilityRandom& NoRandom();
  static AbilityMatch& NoMatch();
  static AbilityStatistics& NoStatistics();
  static AbilityNetwork& NoNetwork();
  static AbilityEffects& NoEffects();
};

}  // namespace battle::abilities
