// The match's own enumerations, its start-up options and the small
// interfaces through which the match manager drives the parts of the match
// that other folders own (the two boards' unit managers, the player list of
// the network manager, the hero spells, the faction skills). Each interface
// is what the manager needs and nothing more; the real subsystems and the
// test doubles implement them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/flow/afk_detector_config.h"
#include "battle/flow/battle_deck.h"
#include "battle/flow/match_results.h"
#include "battle/units/battle_services.h"
#include "core/lobby/enemy_sections.h"
#include "core/lobby/reward_sections.h"
#include "platform/base/math.h"

namespace platform::net {
class NetworkConnection;
}
namespace battle::units {
class FactionSkillHelper;
class Unit;
}

namespace battle::flow {

enum class GameState : uint8_t { None = 0, Paused = 1, Starting = 2, Playing = 3, Ending = 4 };

enum class EventModifierTypes : int32_t {
  NoModifier = 0,
  DoubleMana = 1,
  SuddenDeath = 2,
  MonsterRush = 3,
  SnowballFight = 4,
  Valentines = 5,
};

enum class BotDifficulty : int32_t {
  VeryBeginner = -2,
  Easy = -1,
  Beginner = 0,
  Normal = 1,
  Hard = 2,
  Regular = 3,
  Veteran = 4,
  HardBeginner = 5,
  Uber = 6,
};

// Which manager variant runs the match.
enum class MatchKind { PvP, CoOp, BotPvP, BotCoOp };
MatchKind MatchKindFor(bool isBotGamePlay, bool isCoOpGamePlay);

// Arena modifier types the manager itself reacts to.
namespace ArenaModifierType {
inline constexpr int SLOWER_SPELLS = 14;
inline constexpr int BOSS_MERGE_RANK = 17;
inline constexpr int SPELL_GENEROSITY = 21;
inline constexpr int SUMMON_INSTANT_DESTROY = 6;
inline constexpr int MANA_GIFT = 7;
inline constexpr int MINIBOSS_ATTACK_SPEED = 15;
inline constexpr int UPGRADE_DISCOUNT = 20;
inline constexpr int DOUBLE_INCOME = 23;
inline constexpr int MANA_BLOCKER_TILE = 5;
inline constexpr int MERGE_RANK_DAMAGE = 8;
inline constexpr int CHANGE_UNIT_TYPE = 11;
// The kinds that lay buffed slots on the boards (the mana blocker on one board only).
inline constexpr int TILE_KINDS[] = {1, 2, 5, 10, 19, 24, 25, 26, 27, 28};
}  // namespace ArenaModifierType

// One arena's spawner values (critical rate and mana per kill).
struct ArenaSpawnerData {
  int criticalRate = 5;
  int mobBaseManaReward = 10;
  float smallMobManaMultiplier = 5;
  float miniBossManaMultiplier = 10;
  float bossBaseManaMultiplier = 10;
};

// The faction skill that raises mana gains; inactive unless the faction
// system says it applies to this match.
struct ManaWealthSkill {
  bool active = false;
  int valueType = 1;  // 1: percent of the gain per faction unit; 0: flat per unit
  float amount = 0;
  int factionUnitCounts[2] = {0, 0};
};

// What the match knows at start-up, from the process's root and content.
// The milestone SDK's event tokens of the phone's first, fifth and tenth
// logged match (build settings).
struct MatchMilestoneTokens {
  std::string firstMatch = "m1t8qa", fifthMatch = "m5k2vd", tenthMatch = "m0r7xe";
};

struct MatchOptions {
  bool isBotGamePlay = false;
  bool isCoOpGamePlay = false;
  bool isTutorial = false;
  MatchMilestoneTokens milestoneTokens;
  // The lobby's passive events by id (the match-end analytics' gold rush).
  std::map<std::string, core::lobby::PassiveEventLobbyData> passiveEvents;
  // A friendly match: no backend report, results that change nothing.
  bool isFriendly = false;
  // The server's inactivity watch over co-op players (off by default).
  AfkDetectorConfig afkDetector;
  // The test overrides may act (STAGING or DEVELOPMENT environment).
  bool testEnvironment = false;
  // Both players' streams seeded from the match seed alike (a mirrored
  // bot-against-bot match that checks the two sides are treated the same;
  // never in a played match).
  bool mirroredSeeds = false;
  EventModifierTypes eventModifier = EventModifierTypes::NoModifier;
  std::string gameModeId;
  int eventCriticalRate = 0;
  int eventCriticalDamage = 0;
  ArenaSpawnerData arena;
  int arenaIndex = 0;
  int numberOfBosses = 9;
  // Card ids of the unit kinds and heroes, by index (content data).
  std::vector<std::string> unitIds;
  std::vector<std::string> heroIds;
  // Names of the unit kinds and heroes, by index: the statistics' keys.
  std::vector<std::string> unitNames;
  std::vector<std::string> heroNames;
  int heroCount = 9;
  // Picture emojis 0..emojiCount-1; text emojis are -6..-1.
  int emojiCount = 0;
  ManaWealthSkill manaWealth;
  // Arena modifiers: the pool of ids to draw from (empty: none), and each
  // id's kind and values.
  std::vector<std::string> modifierPool;
  std::map<std::string, battle::units::ArenaModifierState> modifiers;
  // Base hero-spell cooldowns of player 0 and player 1, in seconds.
  std::array<float, 2> heroSpellCooldowns{20, 20};
  // The faction feature applies (the first wave's start panel shows it).
  bool factionFeature = false;
  // The match id the analytics carry.
  std::string matchId;
  // Co-op: the wave table, one row per wave, the last the final boss wave.
  std::vector<core::lobby::CoopWaveData> coopWaves;
  // The match's faction system (null: no faction skill in this match). The
  // server gives it both decks and decides its eligibility at match start;
  // the abilities read its speed bonus when a kind is loaded.
  std::shared_ptr<battle::units::FactionSkillHelper> factionSkills;
};

// One matched player as the network manager hands it over.
struct ServerPlayerDeck {
  std::string HeroId;
  std::vector<std::string> UnitIds;
  std::vector<int> UnitIndexes;
  std::vector<int> UnitLevels;
  int HeroIndex = 0;
  int HeroLevel = 1;
};
struct ServerPlayer {
  std::string UserId;
  // The device of the player's current or last connection; empty until it joins.
  std::string DeviceId;
  std::string Username;
  int Trophy = 0;
  int AvatarIndex = 0;
  int ArenaIndex = 0;
  std::string LastBotDeckName;
  std::string LastLeaderBotOpponentId;
  int CriticalDamage = 0;
  int BotCriticalDamage = 0;
  int HeroCooldownReduction = 0;
  // A bot plays this record's side (player 0 of a bot-against-bot match):
  // there is no person to help with the bot-game handicap.
  bool isBot = false;
  ServerPlayerDeck Deck;
  std::vector<ServerPlayerDeck> Decks;
  int DefaultDeckIndex = 0;
  // 0 or 1: the player's index in the match.
  int PlayerIndex = 0;
  int WinRate = 0;
  int WinStreak = 0;
  int LoseStreak = 0;
  std::string Region;
  int Segment = 0;
  bool Boosted = false;
  int BoostType = 0;
  std::string ForcedBotDeck;
  int DDTestValue = 0;
  // Server connection id; -1 while the player is not connected.
  int connectionId = -1;
};

// One board's unit manager as the match manager drives it. Coordinates are
// x 0..4, y 0..2; deck slots 0..4 (the manager checks them before calling).
class BoardPort {
 public:
  virtual ~BoardPort() = default;
  virtual bool IsBoardFull() const = 0;
  // Places the next unit (or a hero-summoned one); `destroyed`: it is
  // destroyed on arrival.
  virtual void GenerateUnit(bool nextUnit, bool heroSummon, bool destroyed) = 0;
  // Merges the unit at `from` onto the unit at `to` if the board allows it;
  // false when it refused (nothing changed).
  virtual bool TryMergeUnits(int fromX, int fromY, int toX, int toY) = 0;
  // The slot's power-up level, 1..5.
  virtual int PowerUpLevel(int deckSlot) const = 0;
  // Powers the slot up and returns its new level.
  virtual int UpgradeUnit(int deckSlot) = 0;
  virtual void SetBattleDeck(const std::vector<BattleDeckElement>& deck, const BattleDeckElement& hero) {}
  virtual void SetIsPlaying(bool isPlaying) {}
  virtual void SetNextUnitIndex(bool isForced) {}
  // The current arena modifier's buffed slots, laid on this board; and the
  // slots of `previous`, the modifier that laid them, withdrawn.
  virtual void InitializeRandomBuffSlots() {}
  virtual void RemoveRandomBuffSlots(const battle::units::ArenaModifierState& previous) {}
  // Boss spells on this board.
  // Marks a random unit of the highest merge level for destruction after
  // `seconds` and returns its slot (x, y); none on an empty board.
  virtual std::optional<std::array<int, 2>> DestroyRandomHighestMergeLevelUnit(float seconds) {
    return std::nullopt;
  }
  virtual void CancelExecutionerSpell() {}
  // Client display of an executioner mark: the slash effect over the unit at
  // (x, y), false when no unit is there; and its end (the effect recycled,
  // the unit's targeted flag cleared).
  virtual bool ShowExecutionerSlash(int x, int y) { return false; }
  virtual void EndExecutionerSlash(int x, int y) {}
  virtual void ForceMergeSummon() {}
  virtual void ShuffleUnits() {}
  virtual void HackRandomUnit() {}
  virtual void SleepHalfBoardUntilRoundEnd() {}
  virtual void PuppeteerBossSpell(int puppeteerSpellIndex) {}
  virtual void WakeUnits() {}
  // Scripted tutorial placements: a unit of that kind and merge level on
  // tower `towerIndex` (0..14), or on a free slot when it is -1.
  virtual void GenerateTutorialUnit(int unitKind, int towerIndex, int mergeLevel) {}
  virtual void TutorialDestroyUnit(battle::units::Unit& unit) {}
  // The Puppeteer boss's power-up reduction.
  virtual void PuppeteerBossReducePowerUpLevelUnits() {}
  // Arena-modifier and faction effects on this board.
  virtual void StartArenaModifierTween(bool playing) {}
  virtual void StopArenaModifierTween() {}
  // Time left on the sky-rise timer; -1 when none runs.
  virtual float GetArenaModifierTweenTimer() const { return -1; }
  // Marks (or unmarks) the units the merge-rank damage modifier strengthens.
  virtual void SetMergeRankDamageModifier(const battle::units::ArenaModifierState& modifier, bool isActive) {}
  // A boss kill under BossMergeRankModifier: `unitCount` units gain (amount
  // 0 or more) or lose (amount below 0) a level.
  virtual void BossKillMergeRank(int amount, int unitCount) {}
  virtual void FactionUnitUpgrade() {}
  // The sum of the board's unit levels (0 on an empty board).
  virtual int GetTotalMergeCount() const { return 0; }
};

// The unit-kind events of the two boards, each routed to the board that
// carries it out; the manager keeps them wired from its set-up to the end.
class UnitEventPort {
 public:
  virtual ~UnitEventPort() = default;
  virtual void AddUnitManagerListeners() = 0;
  virtual void RemoveUnitManagerListeners() = 0;
};

// The enemy spawner as the wave cycle drives it.
class SpawnerPort {
 public:
  virtual ~SpawnerPort() = default;
  virtual void SetPvpValues(float waveDuration) {}
  // The kinds of both decks and heroes, for the pools of their objects.
  virtual void SetIndexList(const std::vector<int>& kindIndexes) {}
  virtual void NewWave(float waveDuration) {}
  // Switches spawning on or off; switching off returns the health left in
  // each side's queue.
  virtual std::array<int, 2> ActivateSpawner(bool active) { return {0, 0}; }
  virtual void SpawnBossOnBothSide(int userExtraHealth, int opponentExtraHealth) {}
  virtual void TrojanSpawnThreeMediumSized(int playerIndex, float killPosition) {}
  virtual void PuppeteerSpawnMobOnOneSide(int playerIndex, float healthFactorPercentage, float manaGainFactor) {}
  virtual void SpawnExtraMobOnOneSide(int playerIndex) {}
  // Co-op: one puppeteer mob on the side's co-op path, playing or not.
  virtual void CoOpPuppeteerSpawnMobOnOneSide(int playerIndex, float healthFactorPercentage, float manaGainFactor) {}
  // Co-op: from now on the health of every enemy that leaves the target
  // lists adds to the final-boss total.
  virtual void SetFinalBossCount(bool on) {}
  // Co-op: the final-boss total plus the health of the bosses still alive.
  virtual int GetFinalBossHp() { return 0; }
  // Enemies alive on that player's path.
  virtual int EnemyNumber(int playerIndex) const { return 0; }
};

// The enemies' copy of the arena modifier in force (their damage intake, the
// mini boss's attack-speed rule, the tiles' effects on enemies), kept in step
// with the manager's on the server and on every client.
class EnemyModifierPort {
 public:
  virtual ~EnemyModifierPort() = default;
  // A wave's selection (the id was drawn, or came with the wave start).
  virtual void Select(const std::string& id) = 0;
  // A rejoining phone's restore: the modifier only, no change.
  virtual void Restore(const std::string& id) = 0;
  // The match end.
  virtual void Reset() = 0;
};

// The mana numbers the clients show over enemies (the boards' networked
// object sends them).
class ManaDisplayPort {
 public:
  virtual ~ManaDisplayPort() = default;
  // A number over the enemy at `position` on that player's path; `isSteal`
  // marks the stolen share of a kill.
  virtual void SendSpawnManaValueOnEnemy(int playerIndex, platform::Vector3 position, int amount, bool isSteal) = 0;
};

// The quest manager's per-player match counters that the manager raises on
// the server.
class QuestCounterPort {
 public:
  virtual ~QuestCounterPort() = default;
  virtual void AddSummon(int playerIndex) = 0;    // ServertotalSummonAmount
  virtual void AddMerge(int playerIndex) = 0;     // ServerMergeCount
  // ServertotalPowerUp, the faction power-up count of the kind, and
  // ServerMaxPowerUpCount when the slot reached the top level.
  virtual void AddPowerUp(int playerIndex, int unitKind, bool reachedTopLevel) = 0;
  virtual void AddEmoji(int playerIndex) = 0;     // ServerEmojiUseCount
  virtual void AddFastMonsterKill(int playerIndex) = 0;  // ServerFastMonsterKillCount
  virtual void SetMaxMana(int playerIndex, int mana) = 0;  // ServerMaxMana
  // A unit of the player reached merge level 3 or more.
  virtual void UpdateServerMergeLevelCount(int playerIndex, int unitIndex, int mergeLevel) {}
  // A boss of the kill code (the quest kill codes) killed by the player.
  virtual void IncreaseKillCount(int killCode, int playerIndex) {}
  // +1 for the faction of the summoned unit kind, or of a unit kind in a merge.
  virtual void UpdateFactionSummonCounts(int playerIndex, int unitIndex) {}
  virtual void UpdateFactionMergeCounts(int playerIndex, int unitIndex) {}

  // ---- the end of the match, in this order ----
  // The match's mana spent and hero spells cast of both players.
  virtual void UpdateMatchQuestValues(std::array<int, 2> manaSpent, std::array<int, 2> spellsUsed, bool isCoop) {}
  // Both players' total damage of the match statistics.
  virtual void UpdateDamageQuestValue(std::array<int, 2> totalDamage, bool isCoop) {}
  // Each player's kills, summed over the five deck units' statistics.
  struct DeckKills {
    int mob = 0, smallMob = 0, miniBoss = 0, boss = 0;
  };
  virtual void GetBattleEndQuestValues(bool isCoop, std::array<DeckKills, 2> kills) {}
  // Stores one snapshot per listed player index with its remaining lives
  // (the report bodies carry them); an empty list stores none.
  struct SnapshotRequest {
    int playerIndex = 0;
    int remainingLives = 0;
    bool hasFactionUnitInDeck = false;
  };
  virtual void StoreEndGameQuestValues(const std::vector<SnapshotRequest>& players) {}
};

// The network manager's list of matched players.
class PlayerDirectory {
 public:
  virtual ~PlayerDirectory() = default;
  // The player a connection belongs to; -1 when it is none of the match's.
  virtual int ServerGetPlayerIndexByConnectionId(int connectionId) const = 0;
  // The connection of a player, null while not connected.
  virtual platform::net::NetworkConnection* ConnectionOfPlayer(int playerIndex) const = 0;
};

// The inactivity detector's view of the players: each accepted action.
class PlayerActionPort {
 public:
  virtual ~PlayerActionPort() = default;
  virtual void PlayerAction(int playerIndex) = 0;
};

// A player's hero spell as the manager uses it.
class HeroSpellPort {
 public:
  virtual ~HeroSpellPort() = default;
  // Sets up the player's (on a client: the side's) spell from the hero card;
  // returns its cooldown in seconds, nullopt when no spell could be made.
  virtual std::optional<float> Initialize(int playerIndex, const BattleDeckElement& hero) { return std::nullopt; }
  virtual bool CheckSpellCast(int playerIndex) { return true; }
  // The server's action of the player's spell.
  virtual void ActivateHeroSpell(int playerIndex) {}
  // A client's presentation of a cast; side 0 is its own player.
  virtual void ClientActivateHeroSpell(int side) {}
  // The mana the player's spell brought in (a steal's total at its end),
  // kept as the hero's second statistic value.
  virtual void AfterSpell(int playerIndex, int manaChange) {}
};

// What a client shows of the match (the battle screen); every call has a
// do-nothing default.
class MatchScreenPort {
 public:
  virtual ~MatchScreenPort() = default;
  virtual void OnManaChanged(int mana, int summonCost) {}
  // side: 0 the own player, 1 the other.
  virtual void OnEmoji(int side, int emojiIndex) {}
  // The inactivity warning's tap-to-screen panel.
  virtual void SetActiveTapToScreenPanel(bool active, const std::string& text) {}
  virtual void OnUnitUpgrade(bool isOwnPlayer, int deckSlot, int newLevel) {}
  virtual void OnAfterSummon(int serverPlayerIndex) {}
  virtual void OnAfterMerge(int serverPlayerIndex, bool success) {}
  // A rule changed the local board under a drag (a projectile landed on
  // it): the drag ends where it is.
  virtual void CancelDragIfUnitIsSelected() {}
  virtual void OnManaSteal(int serverPlayerIndex, int amount) {}
  virtual void OnHeroSpell(int serverPlayerIndex) {}
  // side: 0 the own player, 1 the other.
  virtual void OnHeroSpellEnabled(int side, bool enabled, float cooldown) {}
  virtual void OnStartPanel(int bossIndex, const std::string& modifierId, bool isFirstWave) {}
  virtual void OnWaveTimer(float seconds) {}
  virtual void OnWaveEnd() {}
  // Co-op: a wave ended; `wave` is the new wave index, `keys` the keys of
  // the completed waves, `keysAdded` those of the wave just completed.
  virtual void OnCoopWaveEnd(int wave, int keys, int keysAdded) {}
  // Co-op: the wave display as the match stands when the manager starts on
  // a client (a rejoin too): `waveNumber` is the wave as shown (Wave + 1).
  virtual void OnCoopWaveReset(int waveNumber, int keys) {}
  // Co-op: the reward display after a rejoin's restore (`keysAdded`: the
  // keys of the current wave's row).
  virtual void OnCoopRewardsRefreshed(int wave, int keys, int keysAdded) {}
  // Co-op: the final boss was destroyed (true) or not.
  virtual void OnFinalBossKilledFlag(bool isKilled) {}
  // Co-op: an enemy reached the end of a path (the defeat explosion).
  virtual void OnCoopDefeat() {}
  virtual void OnBossKilled(int serverPlayerIndex) {}
  virtual void OnPlayerHealth(int side, int lives) {}
  // A side's lives as the match stands when the battle data arrives (no
  // loss to show: a match may start with fewer lives than the display's five).
  virtual void OnPlayerHealthShown(int side, int lives) {}
  // A side's lives went back to full (the druid look over its lives).
  virtual void OnHealthRefilled(int side) {}
  // The connection dropped: the battle display clears before the rejoin.
  virtual void OnReconnectionClear() {}
  // The battle data has arrived and the decks are in the local view.
  virtual void OnBattleDataReady() {}
  // The result screen of the match (opened 1 s after the client's end).
  virtual void ActivateBattleEndPanel(const MatchResultValues& result, const std::string& gameModeId,
                                      int userGameModeScore, int opponentGameModeScore,
                                      std::array<int, 2> criticalDamages) {}
};

}  // namespace battle::flow
