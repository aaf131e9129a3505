// What the enemies, the target lists, the pools and the spawner use of the
// rest of the match: the role of this process, the match manager (lives,
// kills, boss spells, the board slots that deal hits, the statistics), the
// seeded per-player streams and the remote calls to the clients. The match
// flow and the match networking implement these; every method has a
// harmless default so the enemies can run alone (tools, tests, benchmarks).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "battle/units/stun_buff.h"
#include "core/enums.h"
#include "platform/base/math.h"

namespace battle::enemies {

class Enemy;

// Role of this process; both are true on a phone that hosts its own match.
struct Role {
  bool serverActive = true;
  bool clientActive = false;
};

// The stun a board slot lends to the unit standing on it.
using SlotStun = units::StunBuffData;

// Called with (mana, isSteal, userIndex) when a kill pays mana through the
// pom-pom chain.
using KillManaAction = std::function<void(int, bool, int)>;

// The match manager as the enemies see it.
class EnemyMatchServices {
 public:
  virtual ~EnemyMatchServices() = default;

  // Match state and kind.
  virtual bool IsPlaying() const { return true; }
  // The side this process's player plays (0 on the match server).
  virtual int LocalPlayerIndex() const { return 0; }
  virtual int Wave() const { return 0; }
  virtual int CurrentBossIndex() const { return 0; }
  virtual int GameModeEventModifier() const { return 0; }
  virtual int CriticalRate() const { return 5; }
  // Percentage a critical hit of that player deals.
  virtual int CriticalDamage(int userIndex) const { return 150; }
  virtual int CurrentArenaIndex() const { return 0; }
  // The first arena whose matches run arena modifiers.
  virtual int ModifierPoolBeginArena() const { return 11; }
  virtual bool IsCoop() const { return false; }
  virtual bool IsTutorial() const { return false; }
  virtual bool IsBotGame() const { return false; }
  virtual bool IsFriendly() const { return false; }
  virtual std::string GameModeId() const { return {}; }
  // The developer test switches (they turn the bot handicap off).
  virtual bool TestSwitchesOn() const { return false; }
  // Trophies of the match's first player record (the bot handicap reads it).
  virtual int FirstPlayerTrophies() const { return 0; }
  // Whether a person plays the first player record (false when a second bot
  // plays it): the bot handicap helps a person only.
  virtual bool FirstPlayerIsPerson() const { return true; }
  // Whether the player setting for damage numbers is on.
  virtual bool DamageNumbersOn() const { return false; }

  // Lives, path notices and kill reports.
  virtual void EnemyFinished(int playerIndex, int healthValue) {}
  virtual void EnemyPassedHalfway() {}
  virtual void EnemyPassedThreeQuarter(int playerIndex) {}
  virtual void MobKilled(int playerIndex, float killPosition, bool canSpawnExtra, bool isTrojan,
                         bool isPuppeteer, float manaGainFactor, platform::Vector3 position,
                         const KillManaAction& action) {}
  virtual void FastMonsterKilled(int playerIndex, float manaGainFactor, platform::Vector3 position) {}
  virtual void MiniBossKilled(int playerIndex, bool isTrojan, float manaGainFactor,
                              platform::Vector3 position) {}
  virtual void BossKilled(int playerIndex, float killPosition, float manaGainFactor,
                          platform::Vector3 position) {}
  // The spell a boss of that side casts next; -1 for the kinds without spells.
  virtual int BossSpellIndex(int playerIndex) {
    const int b = CurrentBossIndex();
    return (b == 3 || b == 6) ? -1 : b;
  }
  // Applies a boss spell to the player's board.
  virtual void BossSpell(int playerIndex, int spellIndex, int puppeteerSpellIndex) {}
  // A co-op wave was cleared.
  virtual void WaveEnd() {}

  // The board slot of the unit that deals a hit.
  virtual bool IsOneShotTile(int userIndex, int towerIndex) const { return false; }
  virtual bool IsDamageBuffTile(int userIndex, int towerIndex) const { return false; }
  virtual std::optional<SlotStun> SlotStunBuff(int userIndex, int towerIndex) const { return {}; }
  virtual int MergeLevel(int userIndex, int towerIndex) const { return 1; }
  // The recorded partial-hack heal state of that unit's current shot.
  virtual bool PartialHackHitState(int userIndex, int towerIndex) const { return false; }

  // Match statistics and quest counters.
  virtual void AddDamageValue(const std::string& name, int value, int userIndex, bool isHeal) {}
  virtual void AddExpectedDamageValue(const std::string& name, int value, int userIndex, bool isHeal) {}
  virtual void AddCriticalDamageValue(const std::string& name, int value, int userIndex, bool isHeal) {}
  virtual void AddUnitHeroExtraValue(const std::string& name, int userIndex,
                                     core::UnitHeroExtraValue kind, float value) {}
  virtual void IncreaseKillCount(int killType, int playerIndex) {}
};

// The seeded per-player streams the enemies draw from. A chance test succeeds
// when the chance in percent is at least 100 times the stream's draw.
class EnemyRandom {
 public:
  virtual ~EnemyRandom() = default;
  virtual bool KillPercentageRandomNext(int userIndex, float percentage) = 0;
  virtual bool CriticalChanceRandomNext(int userIndex, float percentage) = 0;
  virtual bool PartialHackRandomNext(int userIndex, float percentage) = 0;
  virtual bool StunChanceRandomNext(int userIndex, float percentage) = 0;
  // Next float in [0, 1] of the player's path-position stream.
  virtual float PathPositionRandomNext(int userIndex) = 0;
  // Integer in [0, max) of the player's target stream.
  virtual int TargetRandomNext(int userIndex, int max) = 0;
  // Integer in [0, max) of the match's arena-modifier stream.
  virtual int ArenaModifierRandomNext(int max) = 0;
};

// Remote calls an enemy (or boss) sends to the clients. `args` carries the
// call's numbers in the order of its parameters.
enum class EnemyRpc {
  SetEnemyValuesOnClient,
  TriggerAddEnemyToOpponentList,
  DestroyOnClient,
  EnemyFinished,
  ClearOnClient,
  ShowDamageValue,
  ShowOneShotEffect,
  ExecutionEffect,
  PlayPomPomExplosionEffect,
  SpawnManaEffect,
  SpawnManaEffectForPomPom,
  SetIceEffect,
  StoneEffect,
  BlockEnemy,
  UnBlockEnemy,
  ShieldBreakEffect,
  PlagueCloudInstantiateOnClient,
  MiniBossEnable,
  SetTrojanMiniBoss,
  RemoveSpeedBuffFromUnits,
  ClientActivateBoss,
  BossSpellAnimation,
  StoneEffectBoss,
};

// What a reconnecting client rebuilds its copy of one enemy from.
struct EnemyReconnectionData {
  bool isPlayer0 = true;
  // Where the rebuilt path starts: the server's current path fraction.
  float tweenStartPosition = 0;
  float speed = 1;
  bool isCoop = false;
  int maxHealth = 0;
  bool hasSlowEffect = false;
  float stoneTimeLeft = 0;
  std::vector<uint8_t> isFirstShotTakenByList;
};

class EnemyNetwork {
 public:
  virtual ~EnemyNetwork() = default;
  // `args` is read during the call only.
  virtual void Send(const Enemy& enemy, EnemyRpc call, std::span<const float> args) {}
  // Client: asks the server for the enemy's reconnection data (and, for a
  // boss, its model); the answer comes to this client only.
  virtual void RequestReconnectionData(const Enemy& enemy, int playerIndex) {}
  virtual void RequestBossActivation(const Enemy& enemy, int playerIndex) {}
};

}  // namespace battle::enemies
