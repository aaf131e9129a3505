// The match manager: one networked object per match. On the match server it
// decides everything (lives, mana and costs, the game state, the players'
// operations, the seeds); each client holds a mirrored copy that displays
// it. Variants add the rules of one match kind (pvp_game_managers.h).
//
// Synchronised state, in wire order: the twelve variables below, then the
// lists PlayerHealths, heroSpellTimerValues, PlayerMana, PlayerSummonCost.
// Lists are indexed by the server's player index on every side; decks,
// names, avatars and critical damages are in server order on the server and
// in the local view (element 0 = own player) on a client once its battle
// data has arrived.
//
// Player commands reach the server through each player's networked player
// object, which hands the manager the sender's connection id: the player is
// always the sender's own, never one named in the command, and every index a
// command carries is range-checked before use. Invalid commands are logged
// and dropped.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/flow/battle_deck.h"
#include "battle/flow/command_refusals.h"
#include "battle/flow/match_results.h"
#include "battle/flow/match_types.h"
#include "battle/flow/random_manager.h"
#include "battle/units/battle_services.h"
#include "core/test_utility.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/sync_list.h"
#include "platform/net/sync_var.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"

namespace battle::units {
struct ChangeStamp;
}  // namespace battle::units

namespace battle::flow {

class TotalUnitDamageCalculator;
class AfkDetector;

using PlayerPair = std::array<int, 2>;

// One running executioner mark on a client's board: the timer that ends the
// slash display and the slot of the marked unit.
struct ExecutionerSpell {
  platform::tween::Tween tween;
  BoardPort* board = nullptr;
  int x = 0, y = 0;
  bool IsSpellActive() const { return board && tween.IsActive(); }
  // Ends the display now: the timer stops, the effect goes back, the mark clears.
  void CancelSpell();
};

class BaseGameManager : public platform::net::NetworkBehaviour, public battle::units::MatchServices {
 public:
  static constexpr int START_MANA = 100;
  static constexpr int START_SUMMON_COST = 10;
  static constexpr int SUMMON_COST_STEP = 10;
  static constexpr int START_LIVES = 5;
  static constexpr int MAX_POWER_UP_LEVEL = 5;
  static constexpr int UNIT_POWERUP_COSTS[5] = {100, 200, 400, 800, 2147483647};
  static constexpr float STARTING_STEP_DELAY = 0.1f;

  BaseGameManager();
  ~BaseGameManager() override;

  virtual MatchKind kind() const = 0;
  bool IsCoop() const override { return kind() == MatchKind::CoOp || kind() == MatchKind::BotCoOp; }
  bool IsBotMatch() const { return kind() == MatchKind::BotPvP || kind() == MatchKind::BotCoOp; }
  bool IsTutorial() const override { return options_.isTutorial; }
  // `playerIndex` -1: the server's own reduction, shown for nobody's board.
  void UpgradeUI(int playerIndex, int deckSlot, int newLevel) override {
    if (screen_ && playerIndex >= 0) screen_->OnUnitUpgrade(playerIndex == localPlayerIndex_, deckSlot, newLevel);
  }

  // Wiring, before the object is spawned (server) or shown (client).
  void SetOptions(MatchOptions options) { options_ = std::move(options); }
  const MatchOptions& options() const { return options_; }
  // The match's faction system; null when the match has none.
  const battle::units::FactionSkillHelper* factionSkills() const { return options_.factionSkills.get(); }
  // The board's view of the live faction skill (inactive before the server's
  // match start decides it).
  const battle::units::FactionSkillState& FactionSkill() const override { return factionState_; }
  void SetBoards(BoardPort* player0, BoardPort* player1) { boards_ = {player0, player1}; }
  void SetPlayerDirectory(PlayerDirectory* directory) { players_ = directory; }
  void SetHeroSpells(HeroSpellPort* heroSpells) { heroSpells_ = heroSpells; }
  void SetSpawner(SpawnerPort* spawner) { spawner_ = spawner; }
  // The spawner whose deck pools every process builds (SetSpawnerIndexList).
  void SetDeckPools(SpawnerPort* pools) { deckPools_ = pools; }
  void SetEnemyModifier(EnemyModifierPort* modifier) { enemyModifier_ = modifier; }
  void SetManaDisplay(ManaDisplayPort* display) { manaDisplay_ = display; }
  void SetQuestCounters(QuestCounterPort* quests) { quests_ = quests; }
  QuestCounterPort* questCounters() const { return quests_; }
  // Wired by the set-up (before the decks reach the boards) and unwired at the end.
  void SetUnitEvents(UnitEventPort* events) { unitEvents_ = events; }
  // The match's statistics collector (the scene's).
  void SetStatistics(TotalUnitDamageCalculator* statistics) { statistics_ = statistics; }
  TotalUnitDamageCalculator* statistics() const { return statistics_; }
  void CalculateTimerValue(int unitIndex, double activeSeconds, int userIndex, int mergeLevel,
                           int powerUpLevel) override;
  // Source of the match seed S in [3, 2147483646]; the Runtime's general
  // random source by default.
  void SetMatchSeedSource(std::function<int32_t()> source) { seedSource_ = std::move(source); }
  RandomManager& random() { return random_; }

  // First set-up of a new manager, on both sides (the bot's display name on
  // the server, empty elsewhere).
  void SetVariablesInitialize(const std::string& botName);

  // ---- state ----
  GameState GetGameState() const { return currentGameState.Get(); }
  virtual void SetGameState(GameState state);
  void ChangeIsPlaying(bool isActive, bool isReconnection = false);
  // Physics layer mask of the enemies a player's units hit.
  int GetEnemyLayerIndex(int userIndex) const;
  bool GetIsBossPhase() const { return isBossPhase.Get(); }

  // ---- set-up (server) ----
  // Builds both decks and heroes from the matched players and sends each
  // connected player its battle data. Player 1 is the bot in a bot match.
  platform::task::Task<void> SetServerPlayerData(std::vector<ServerPlayer> players, bool isBotGame, bool isAutoStart);
  virtual platform::task::Task<void> StartInitializeGameManager(const ServerPlayer& player);
  // Builds both sides once; later calls change nothing.
  virtual void SetBattleData(const std::string& opponentName, const std::vector<BattleDeckElement>& opponentDeck,
                             const BattleDeckElement& opponentHero, int opponentAvatarID,
                             int opponentHeroCooldownReduction);
  void SetCurrentArenaMode();
  void OverrideCriticalDamages();
  // Draws the match seed and starts the first wave.
  void StartMatch();
  void ShowBossInfoToStart(int32_t userSeed, int32_t opponentSeed, int32_t bossSeed, int32_t arenaModifierSeed);

  // ---- mana and costs (server) ----
  int UpdateMana(int manaChange, int userIndex) override { return UpdateMana(manaChange, userIndex, false, false, false, false); }
  int UpdateMana(int manaChange, int userIndex, bool delayed, bool isPomPomExplosion, bool isExactValue,
                 bool isEnemySource);
  int ManipulatedManaAccordingToFaction(int userIndex, int amount) const;
  int ManaSteal(int stealerIndex, int gain);
  // Co-op: one gain credited to both players (each with its own faction
  // bonus), the partner's steal taken on top; returns player 0's share.
  int UpdateBothUserMana(int manaChange, int earnerIndex);
  bool GetManaBlockActive(int userIndex) const override { return ValidPlayer(userIndex) && isManaBlockActive_[userIndex]; }
  void SetManaBlockActive(int userIndex, bool active) override;
  // A player's total merge level: the sum of the levels on that board.
  int GetUserMergeCount(int playerIndex) const override {
    return ValidPlayer(playerIndex) && boards_[static_cast<size_t>(playerIndex)]
               ? boards_[static_cast<size_t>(playerIndex)]->GetTotalMergeCount()
               : 0;
  }
  float StealPercentage(int userIndex) const override { return ValidPlayer(userIndex) ? stealPercentage_[userIndex] : 0; }
  // Starts (or replaces) a steal of `percentage` % of the other player's
  // gains for `durationSeconds` of unscaled time.
  void SetManaStealPercentage(float percentage, float durationSeconds, int stealerIndex);
  void ManaStealEnd(int stealerIndex);
  // The stolen share of a kill over the enemy, shown only while the killer's
  // opponent steals: 0 under the killer's mana block, else the raw gain
  // (doubled by the DoubleMana event) less what the killer got.
  void SpawnStolenManaAmount(int killerIndex, platform::Vector3 enemyPosition, int opponentIndex, int rawGain,
                             int appliedGain);
  void HandleSummonMana(int userIndex);
  void UpgradeCost(int cost, int userIndex);
  // The price of powering a deck slot up, discount applied; nullopt when the
  // slot is at the top level.
  std::optional<int> PowerUpPrice(int userIndex, int deckSlot) const;
  int GameModeEventModifier() const override { return static_cast<int>(options_.eventModifier); }
  const battle::units::ArenaModifierState& CurrentModifier() const override { return currentModifier_; }
  void SetCurrentModifier(battle::units::ArenaModifierState modifier);
  // The stamp the units' attack loops read (ChangeStamp): every change of
  // the modifier in force bumps it. The scene binds it and takes it back.
  void SetAttackStamp(battle::units::ChangeStamp* stamp) { attackStamp_ = stamp; }
  // The active arena modifier's id; empty when there is none.
  const std::string& CurrentModifierId() const { return currentModifierId_; }
  // A rejoining phone takes the modifier in force from its record: a
  // non-empty id becomes the current one, with no change event; an empty id
  // changes nothing.
  void ReconnectionSelectArenaModifier(const std::string& id);
  // Hands the spawner the kinds of both heroes and decks (the pools of their
  // objects); the first call of a match counts.
  void SetSpawnerIndexList();
  // Server, after each modifier selection: the board effects of `previous`
  // (null: none was selected) are undone and the current one's applied.
  void OnModifierChange(const battle::units::ArenaModifierState* previous);
  // The Evolution faction skill's repeating upgrade of both boards.
  void StartFactionEvolutionTweens();

  // ---- player commands (server; the sender's connection id) ----
  void CmdSummon(int connectionId);
  void CmdMerge(int connectionId, int fromX, int fromY, int toX, int toY);
  void CmdUpgradeUnit(int connectionId, int deckSlot);
  void CmdUseHeroSpell(int connectionId);
  void CmdSendEmoji(int connectionId, int emojiIndex);
  void CmdForfeitMatch(int connectionId);
  void CmdScreenTapOnWarning(int connectionId);
  void UpdateServerMergeLevelCount(int playerIndex, int unitIndex, int mergeLevel) override {
    if (quests_ && isServer()) quests_->UpdateServerMergeLevelCount(playerIndex, unitIndex, mergeLevel);
  }
  // The unit layer's summons and merges, by the unit kind's faction.
  void UpdateFactionSummonCounts(int playerIndex, int unitIndex) override {
    if (quests_ && isServer()) quests_->UpdateFactionSummonCounts(playerIndex, unitIndex);
  }
  void UpdateFactionMergeCounts(int playerIndex, int unitIndex) override {
    if (quests_ && isServer()) quests_->UpdateFactionMergeCounts(playerIndex, unitIndex);
  }
  // A boss of that quest kill code killed by the player's units.
  void IncreaseKillCount(int killCode, int playerIndex) {
    if (quests_ && isServer()) quests_->IncreaseKillCount(killCode, playerIndex);
  }
  // The inactivity detector, told of every accepted action of a player.
  void SetPlayerActions(PlayerActionPort* actions) { playerActions_ = actions; }
  // The inactivity watch of a co-op match on the server, from its start
  // (when the settings allow it); null otherwise.
  AfkDetector* afkDetector() const { return afkDetector_.get(); }
  // The detector marked the player away from the keyboard.
  bool IsAfk(int playerIndex) const;
  PlayerDirectory* playerDirectory() const { return players_; }
  // A bot match's answer to player 0's emoji (the bot's emote routine).
  std::function<void(int emojiIndex)> onOpponentEmote;
  // A bot match's notice that an enemy of that side passed three quarters of
  // its path (the bot's emotes).
  std::function<void(int playerIndex)> onEnemyPassedThreeQuarter;
  // A bot match's notice that the opponent's ability targeted a unit of that
  // player's board (a rocket, the Voodoo witch's throw or spread): a bot
  // playing it skips its next move.
  std::function<void(int playerIndex)> onBotUnitTargeted;
  void PassBotAfterAction(int playerIndex) override {
    if (options_.isBotGamePlay && onBotUnitTargeted) onBotUnitTargeted(playerIndex);
  }

  // ---- server forms ----
  void SummonUpdate(int userIndex);
  // Counts the merge only when the board takes it; true when it did.
  bool MergeUpdate(int userIndex, int fromX, int fromY, int toX, int toY);
  // The same merge of two units of the player's board, uncounted (the bot's).
  bool MergeUpdate(int userIndex, battle::units::Unit& dragged, battle::units::Unit& target);
  // New power-up level, or -1 when refused (top level, short of mana, bad slot).
  int UpgradeUpdateServer(int userIndex, int deckSlot);
  void HeroSpellUpdate(int userIndex);
  void HeroSummonUpdate(int userIndex);
  // ---- tutorial forms (the first tutorial match, on the phone's server) ----
  // Player 0's summon payment: the cost rises first, then the old cost is paid.
  void SummonCost();
  // Sets the balance; tutorial matches only.
  void TutorialUpdateMana(int userIndex, int value);
  // Summon cost back to the start; tutorial matches only.
  void ResetPlayerSummonCost(int userIndex);
  // A scripted summon of that kind at that tower and level; player 0 pays as
  // for a summon, nothing happens on a full board.
  void SummonUserTutoUpdateGrid(int userIndex, int manaChange, int unitKind, int towerIndex, int mergeLevel);
  // A scripted summon of that kind on a free slot; player 0 pays through
  // SummonCost, and a mana change of 0 raises player 1's summon cost.
  void SummonTutoUpdate(int userIndex, int manaChange, int unitKind);
  void DeactiveTutorialUnits(int userIndex, battle::units::Unit& unit);
  void TutorialReducePowerUpLevel();
  // The player's requests in the first tutorial match run at once on the
  // local server: a merge (player 0's plays the merge sound on the screen),
  // a power-up of player 0 and player 0's hero spell.
  void TutorialMerge(int userIndex, int fromX, int fromY, int toX, int toY);
  int TutorialUpgrade(int deckSlot);
  void TutorialHeroSpell();
  // Set by the battle tutorial while its power-up step lets the player power
  // up outside play.
  bool isTutorialUpgradeEnabled = false;

  bool HeroSpellEnabled(int userIndex) const { return ValidPlayer(userIndex) && heroSpellEnabled_[static_cast<size_t>(userIndex)]; }

  // ---- waves and bosses (server) ----
  static constexpr float WAVE_START_DELAY = 0.1f;
  static constexpr float BOSS_PHASE_END_DELAY = 1.5f;
  static constexpr int BOSS_KILLS_NEEDED = 2;
  // The banned bosses of a wave index.
  static std::vector<int> BossBans(int wave);
  // Length of wave `wave` in seconds.
  float WaveLength(int wave) const;
  void CheckBossBansAndSetCurrentBoss();
  void BossPanelFunctionsAndStartWave(const std::string& modifierID, bool isFirstWave);
  virtual void StartWave();
  void StartWaveTimer();
  // The timer's end: the PvP variants open the boss phase.
  virtual void WaveEnd() {}
  void ResetBossPhaseExtraChecks(bool spawnBlocked, bool bossPhase);
  void SpawnBoss(int userBossHp, int opponentBossHp);
  // The spell the current boss casts on that player's board; -1 for none.
  int BossSpellIndex(int playerIndex);
  void BossSpell(int playerIndex, int spellIndex, int puppeteerSpellIndex);
  // Seconds a client shows the executioner's slash (unscaled).
  static constexpr float EXECUTIONER_DISPLAY_SECONDS = 4.4f;
  // Client: the running executioner display of each server player's board.
  std::array<ExecutionerSpell, 2> executionerSpells;
  // Cancels that player's running executioner spell (server: the board's
  // mark; client: the display).
  void CancelExecutionerSpell(int playerIndex);
  virtual void BossKilled(int playerIndex, float killPosition, float manaGainFactor,
                          platform::Vector3 enemyPosition = {});
  void TrojanMiniBossKilledCheck(int playerIndex, bool isTrojanMiniBoss);
  void PuppeteerSpawnEnemyForOpponent(int playerIndex, float healthFactorPercentage, float manaGainFactor) override;
  void BossesKilledCheck(int playerIndex);
  virtual void BossesKilled();
  void WaitForNewWave();
  virtual void NextWave();
  void AddWaveResultToDictionary();
  // The co-op final boss's spells; a player's 21st cast wraps to the start.
  std::vector<int> finalBossRandomSpellIndexes;
  PlayerPair finalBossUserSpellIndexes{0, 0};
  int bossPhaseEnemyKilled = 0, bossPhaseEnemyKillsNeeded = BOSS_KILLS_NEEDED;
  PlayerPair trojanSmallSizedMiniBossKill{0, 0};
  int trojanSmallSizedMiniBossKillsNeeded = 9;
  int userBossHealth = 0, opponentBossHealth = 0;
  std::vector<std::string> ServerArenaModifierByWaves;
  // Per finished wave, for player 0 and player 1: power-ups, mana gained,
  // merges, summons, mana spent.
  std::array<std::array<std::vector<int>, 5>, 2> ServerAmountsByWaves;

  // ---- kills, leaks and lives (server) ----
  // Mana of a kill: base x (wave + 1), times the enemy's factor, truncated.
  int KillPay(int baseReward, float manaGainFactor) const;
  virtual void MobKilled(int playerIndex, float killPosition, bool canSpawnExtra, bool isPuppeteerEnemy,
                         float manaGainFactor, bool isPomPomExplosion = false, platform::Vector3 enemyPosition = {});
  virtual void FastMonsterKilled(int playerIndex, float manaGainFactor, platform::Vector3 enemyPosition = {});
  virtual void MiniBossKilled(int playerIndex, bool isTrojanMiniBoss, float manaGainFactor,
                              platform::Vector3 enemyPosition = {});
  virtual void EnemyFinished(int playerIndex, int healthValue);
  void EnemyPassedThreeQuarter(int playerIndex) {
    if (options_.isBotGamePlay && onEnemyPassedThreeQuarter) onEnemyPassedThreeQuarter(playerIndex);
  }
  virtual void GainHealth(int playerIndex, int healthValue);
  void RefillHealth(int playerIndex);

  // ---- hero-spell timers ----
  float GetDefaultHeroSpellCooldown(int playerIndex) const;
  void StartHeroSpellTimers();
  void EnableHeroSpell(int playerIndex, bool enable);
  void StartHeroSpellTimer(int playerIndex, float cooldown);
  // Server: the player's spell acts and its cooldown restarts; a client
  // plays the cast of that side's spell (0 its own).
  void ActivateHeroSpell(int playerIndex);
  // Elapsed share of the player's cooldown; 1 when no timer runs.
  float GetTweenTimer(int playerIndex) const;
  // Server: both players' elapsed shares and full cooldowns (after the arena
  // modifier), by player index.
  std::vector<float> ServerGetHeroSpellTimerValues() const;
  std::vector<float> ServerGetHeroSpellCooldowns() const;
  // Client: both heroes' cooldown timers from the server's values (by player
  // index; the client's own entry is its local player index).
  void SetHeroSpellTimersOnReconnection(const std::vector<float>& timers, const std::vector<float>& cooldowns);
  // The match has started and is not ending: a client resumed from the
  // background asks the server for its timed state again.
  bool ShouldSyncFromServer() const {
    const GameState s = GetGameState();
    return s != GameState::None && s != GameState::Ending;
  }

  // ---- bot forms (server) ----
  bool BotSummon(int botIndex, bool canSummon = true);
  bool BotUpgrade(int botIndex, int deckSlot);
  // Refused for a missing or inactive unit, a dragged unit asleep from a
  // Switchero or with a paused animator, and unlike levels; a golden or
  // Chameleon dragged unit skips the tests and leaves them to the board.
  // True when the board took the merge.
  bool BotMerge(int botIndex, battle::units::Unit* dragged, battle::units::Unit* target);
  // As BotMerge without the exemption, and only when one of the two is hacked.
  bool BotHackedMerge(int botIndex, battle::units::Unit* dragged, battle::units::Unit* target);
  void BotHeroSpell(int botIndex);

  // ---- end (server) ----
  // Ends the match once; later calls are logged and ignored. `success`:
  // player 0 won; `isBothUserWin` credits both. The base runs the common end
  // and ends on the host at once; the PvP manager reports to the backend and
  // hands each client its result first.
  virtual void ClientFinish(bool success, bool isBothUserWin);
  bool finished() const { return finishCalled_; }
  int winnerUserIndex() const { return winnerUserIndex_; }
  std::function<void(bool success, bool isBothUserWin)> onFinish;
  // The host is about to end the process: a win for both.
  void OnGameServerWillBeTerminated() { ClientFinish(true, true); }
  void CalculateMatchLength();
  // The match's mana spent and hero spells into the quest counters (server;
  // `isWin` is not read here). The co-op manager adds its own after this.
  virtual void UpdateMatchQuestValues(bool isWin);
  // Each player's kills summed over the five deck units' statistics.
  QuestCounterPort::DeckKills DeckKillsOf(int playerIndex) const;
  // The end-of-match quest snapshots of these players, their lives from
  // PlayerHealths (0 lives in co-op).
  void StoreEndGameQuestValues(const std::vector<int>& playerIndexes);
  // 1000 + 2 x enemies on the loser's path + 50 x the winner's lives for the
  // winner of an event match (not the random-deck event); 1000 each on a
  // both-win; 0 otherwise.
  void CalculateGameModeScore(bool isWin, bool bothWin);
  // Ends the match on the host.
  void ServerFinish();
  // Called once right after the match has started; the PvP manager fetches
  // the backend's pre-computed results here.
  virtual platform::task::Task<void> GetMockResultsFromServer();
  // A player's statistics record (totals and per-wave logs).
  UserStatsSerializable GetUserStats(int playerIndex) const;
  void SetBackend(MatchBackend* backend) { backend_ = backend; }
  int64_t serverMatchLength = 0;
  int UserGameModeScore = 0, OpponentGameModeScore = 0;
  // The matched players as set-up received them.
  std::vector<ServerPlayer> serverPlayers;

  // ---- end (client) ----
  // The client's common end: stops the battle and opens the result screen
  // 1 s later (unscaled).
  void Finish(const MatchResultValues& values, const std::string& gameModeId, int userGameModeScore,
              int opponentGameModeScore);
  // Copies the local player's end-of-match logs into element 0.
  void ClientMapUserGameEndStats(const MatchEndLogsSerializable& logs);
  // ---- end-of-match analytics (client) ----
  // The "match_result" event (or "match_result_for_not_started_match")
  // through the Runtime's analytics service, then the match counter.
  void LogMatchEnd(const MatchResultValues& values);
  // The properties of the match-result event, in order; variants add theirs.
  virtual nlohmann::ordered_json GameResultProperties(const MatchResultValues& values);
  // A won match's gold (or co-op keys) gained.
  void MatchFinishGoldGainedEvent(const MatchResultValues& values);
  // The phone's "Match_count" raised by one; the first, fifth and tenth
  // count each track their milestone. Returns the new count.
  int AdjustMatchEvents();
  // The first tutorial match's completion, to the attribution SDK and the
  // mobile analytics SDK.
  void AFTutorialMatchCompletedEvent();
  // The result this client was given; empty before the end.
  std::optional<MatchResultValues> matchResult;
  bool isClientFinished = false;
  // The phone's network session at the match's end, run first by the result
  // handlers: the session is finished (a match that has ended is never
  // rejoined, whatever its server does next) and stops with the match-end
  // clear-up. Unset where no match server is involved.
  std::function<void()> stopClientAtMatchEnd;

  // ---- client side ----
  int localPlayerIndex() const { return localPlayerIndex_; }
  // A rejoining client learns its index from the reconnection record.
  void SetLocalPlayerIndex(int index) { localPlayerIndex_ = index == 1 ? 1 : 0; }
  // Server player index -> this side's element (0 own, 1 other).
  int GetUserIndexLocal(int serverIndex) const;
  void SetScreen(MatchScreenPort* screen) { screen_ = screen; }
  MatchScreenPort* screen() const { return screen_; }
  void CancelDragIfUnitIsSelected() override {
    if (screen_) screen_->CancelDragIfUnitIsSelected();
  }
  // The inactivity warning's tap-to-screen panel (shown in co-op only).
  void SetActiveTapToScreenPanel(bool active, const std::string& text);

  // ---- test switches ----
  const core::TestVariables* testVariables() const { return testVariables_.get(); }
  bool TestSwitchesActive() const { return options_.testEnvironment && testVariables_ && testVariables_->testUtilityEnabled; }
  void SetWaveDurations();

  // ---- synchronised state ----
  platform::net::SyncVar<int32_t> CriticalRate{this, 5};
  platform::net::SyncVar<int32_t> Wave{this, 0};
  platform::net::SyncVar<int32_t> WaveTimer{this, 0};
  platform::net::SyncVar<bool> isBossPhase{this, false};
  platform::net::SyncVar<bool> isMobSpawnBlockedPhase{this, false};
  platform::net::SyncVar<GameState> currentGameState{this, GameState::None};
  platform::net::SyncVar<bool> IsPlaying{this, false};
  platform::net::SyncVar<std::string> LeaderBotId{this};
  platform::net::SyncVar<std::string> syncBotDeckName{this};
  platform::net::SyncVar<int32_t> currentBossIndex{this, 0};
  platform::net::SyncVar<int32_t> numberOfBosses{this, 0};
  platform::net::SyncVar<bool> isGameStarted{this, false};
  platform::net::SyncList<int32_t> PlayerHealths{this};
  platform::net::SyncList<float> heroSpellTimerValues{this};
  platform::net::SyncList<int32_t> PlayerMana{this};
  platform::net::SyncList<int32_t> PlayerSummonCost{this};

  // ---- match data ----
  float waveDuration = 120, waveBaseDuration = 120, waveMinDuration = 40, waveDurationDecrease = 20;
  std::string userName, opponentName;
  int userAvatarID = 0, opponentAvatarID = 0;
  int userHeroSpellCooldownReduction = 0, opponentHeroSpellCooldownReduction = 0;
  std::vector<BattleDeckElement> userBattleDeck, opponentBattleDeck;
  BattleDeckElement userBattleHero, opponentBattleHero;
  PlayerPair CriticalDamages{0, 0};
  int mobKillManaReward = 10, smallMobKillManaReward = 50, miniBossKillManaReward = 100, bossKillManaReward = 100;
  bool decksReadyToGenerate = false, decksAlreadyGenerated = false;
  int64_t serverMatchStart = 0;
  BotDifficulty botDifficulty = BotDifficulty::Normal;
  PlayerPair lastManaSteal{0, 0};
  PlayerPair ServertotalPowerUp{0, 0}, ServertotalSummonAmount{0, 0}, ServertotalManaGained{0, 0},
      ServertotalMergeAmount{0, 0}, ServertotalHeroSpellAmount{0, 0}, ServertotalSummonSpent{0, 0},
      ServertotalPowerupSpent{0, 0}, ServermanaSpent{0, 0}, ServerHeroSpellUseAmount{0, 0}, ServerMaxMana{0, 0},
      ServerEmojiUseCount{0, 0};
  // Enemies that left each player's path: through a kill handler (leaks
  // included, they reach one too) and, of those, by leaking.
  PlayerPair ServerEnemiesDone{0, 0}, ServerLeaks{0, 0};

 protected:
  void Start() override;
  void OnStartServer() override;
  void OnStartClient() override;

  // A hook for variants at the second set-up step.
  virtual void AwakeInitializeGameManager() {}
  void GameManagerAwake();
  void ActivateListeners();
  void DisableListeners();
  virtual void InitGameState();
  virtual void InitWave();
  // The coming wave's modifier, boss and start panel.
  void PrepareWave();
  void SelectArenaModifier(const std::string& id);
  // The manager's own state of the modifier of that id (none when unknown).
  void TakeArenaModifier(const std::string& id);
  // The match end: no modifier here nor on the enemies' side.
  void ClearArenaModifier();

  static bool ValidPlayer(int p) { return p == 0 || p == 1; }
  // The common server end; false (nothing done) once the match has ended.
  bool CommonClientFinish(bool success, bool isBothUserWin);
  MatchBackend* backend_ = nullptr;
  platform::tween::Tween endPanelTween_;

  // The sender's player index, or -1 (logged) when it is none of ours.
  int PlayerOfConnection(int connectionId, const char* command) const;
  void RecordPlayerAction(int p);
  // One rate-limited log line for a refused command of the connection.
  void Refuse(int connectionId, const char* command, std::string_view why) const;
  // True while the match plays; otherwise the command is refused.
  bool PlayingFor(int connectionId, const char* command) const;
  BoardPort* Board(int p) const { return ValidPlayer(p) ? boards_[static_cast<size_t>(p)] : nullptr; }
  void InitializeHero(int playerIndex, const BattleDeckElement& hero);
  std::vector<BattleDeckElement> BuildDeck(const ServerPlayerDeck& deck, bool& ok) const;
  void SendBattleUI();

  MatchOptions options_;
  RandomManager random_;
  std::array<BoardPort*, 2> boards_{nullptr, nullptr};
  PlayerDirectory* players_ = nullptr;
  PlayerActionPort* playerActions_ = nullptr;
  HeroSpellPort* heroSpells_ = nullptr;
  MatchScreenPort* screen_ = nullptr;
  TotalUnitDamageCalculator* statistics_ = nullptr;
  std::function<int32_t()> seedSource_;
  battle::units::ArenaModifierState currentModifier_;
  battle::units::FactionSkillState factionState_;
  std::array<bool, 2> isManaBlockActive_{false, false};
  std::array<float, 2> stealPercentage_{0, 0};
  std::array<platform::tween::Tween, 2> manaStealDurationTweens_{};
  std::array<bool, 2> heroSpellEnabled_{false, false};
  std::array<platform::tween::Tween, 2> heroSpellCooldownTweens_{};
  platform::tween::Tween bossKilledTween_;
  platform::tween::Tween waveTimerTween_;
  platform::tween::Tween evolutionTween_;
  SpawnerPort* spawner_ = nullptr;
  SpawnerPort* deckPools_ = nullptr;
  EnemyModifierPort* enemyModifier_ = nullptr;
  battle::units::ChangeStamp* attackStamp_ = nullptr;
  ManaDisplayPort* manaDisplay_ = nullptr;
  QuestCounterPort* quests_ = nullptr;
  UnitEventPort* unitEvents_ = nullptr;
  bool listenersActive_ = false;
  std::vector<std::string> modifierPool_;
  std::string currentModifierId_;
  // Totals as they stood at the end of the previous wave (same order as
  // ServerAmountsByWaves).
  std::array<std::array<int, 5>, 2> cachedAmounts_{};
  std::unique_ptr<core::TestVariables> testVariables_;
  mutable CommandRefusals refusals_;
  bool finishCalled_ = false;
  // A leak took a player to 0 lives: the end is decided at the end of the
  // frame, so a leak of the other player in the same frame counts too.
  int lossHook_ = -1;
  void DecideLoss();
  int winnerUserIndex_ = -1;
  int localPlayerIndex_ = 0;
  bool boardsPlaying_ = false;  // what the boards were last told
  class AfkHost;
  std::unique_ptr<AfkHost> afkHost_;
  std::unique_ptr<AfkDetector> afkDetector_;
  void InitializeAfkDetector();

 public:
  // ---- remote calls ----
  platform::net::Command<std::string> SetTestVariables;
  platform::net::TargetRpc<uint8_t, std::vector<std::string>, std::vector<int32_t>, std::string, std::string,
                           std::vector<int32_t>>
      RpcInitializeBattleUI;
  platform::net::Rpc<int32_t, int32_t> SendRandomInitToClient;
  platform::net::Rpc<uint8_t, int32_t> ShowManaStealClient;
  platform::net::Rpc<uint8_t> RpcHandleAfterSummon;
  platform::net::Rpc<uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, bool> RpcHandleAfterMerge;
  platform::net::Rpc<uint8_t, uint8_t, uint8_t> RpcUpgradeUnit;
  platform::net::Rpc<uint8_t, int16_t> RpcEmojiClient;
  platform::net::Rpc<uint8_t> RpcHandleHeroSpellOnClient;
  platform::net::Rpc<uint8_t, std::string, bool> RpcNewGameStartPanel;
  platform::net::Rpc<float> RpcStartWaveTimerClient;
  platform::net::Rpc<> RpcWaveEnd;
  platform::net::Rpc<bool, bool> RpcBossPhaseExtraChecks;
  platform::net::Rpc<> RpcSpawnBoss;
  platform::net::Rpc<uint8_t> RpcBossKilled;
  platform::net::Rpc<uint8_t, bool, float> RpcEnableHeroSpell;
  platform::net::Rpc<int32_t> RpcRefillHealth;
  platform::net::Rpc<uint8_t, uint8_t, uint8_t> RpcExecutionerSpellStart;

 private:
  void OnSetTestVariables(platform::net::NetworkConnection& sender, const std::string& text);
  void OnInitializeBattleUI(uint8_t playerIndex, const std::vector<std::string>& usernames,
                            const std::vector<int32_t>& avatarIndexes, const std::string& user1Deck,
                            const std::string& user2Deck, const std::vector<int32_t>& criticalDamages);
  void ApplySpecificMana();
  void OnExecutionerSpellStart(uint8_t playerIndex, uint8_t x, uint8_t y);
  // Client: the server's power-up of that player's deck slot to `level`.
  void OnUpgradeUnit(uint8_t playerIndex, uint8_t deckSlot, uint8_t level);
};

}  // namespace battle::flow
