// The co-op match managers: both partners face one scripted run of waves
// from the co-op wave table (no wave timer: a match clock counts up; one
// life a side); a wave ends when its spawn sequence is done and both sides
// are clear, or 1.5 s after the boss kills of a boss wave; the first leak
// (which takes that side's life) or the final boss's death ends the match. Completed waves earn their keys; the final boss earns all of them.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include "battle/flow/base_game_manager.h"
#include "battle/flow/match_commands.h"

namespace battle::flow {

// The partner's five decks (unit kind indexes) in a deck offer; on the wire,
// inside a nullable, a presence flag and then the five arrays.
struct CoopDeckLists {
  std::array<std::vector<int32_t>, 5> decks;
  void Serialize(platform::net::NetworkWriter& w) const;
  void Deserialize(platform::net::NetworkReader& r);
};

class BaseCoOpGameManager : public BaseGameManager {
 public:
  static constexpr int COOP_FINAL_BOSS = 7;
  static constexpr float NEXT_WAVE_DELAY = 1.0f;
  // Each side's lives: the first leak ends the match.
  static constexpr int COOP_LIVES = 1;
  // The match clock's reach, in seconds (far past any co-op match).
  static constexpr float COOP_CLOCK_LIMIT = 6 * 3600;

  BaseCoOpGameManager();

  // Rows of the co-op wave table (set at the manager's set-up).
  int coOpmaxWaveNumber = 0;
  // The final boss's health left when the match ended in the final wave;
  // 0: the final boss was destroyed.
  int finalBossHp = 0;

  // ---- the wave table (every read bounds-checked) ----
  const core::lobby::CoopWaveData* CoopWave(int wave) const;
  bool BossWaveCheck(int wave) const;
  bool CheckIfCurrentWaveIsBossWave() const { return BossWaveCheck(Wave.Get()); }
  bool CheckIfLastWaveWasBossWave() const;
  bool CheckIfNextWaveIsBossWave() const { return BossWaveCheck(Wave.Get() + 2); }
  bool CheckIfCurrentWaveIsFinalBoss() const { return Wave.Get() + 1 == coOpmaxWaveNumber; }
  // From the last row down, the index of the second row with bosses; 0 when
  // fewer than two rows hold bosses.
  int SecondLastBossWave() const;
  bool CheckIfNoMoreNormalBoss() const { return Wave.Get() >= SecondLastBossWave(); }
  bool CheckIfWaveContainsMiniBoss() const;
  bool CheckIfWaveContainsFastMonster() const;
  bool CheckIfWaveContainsMonsters() const;
  // Keys of the completed waves (rows 0 to Wave - 1), or of rows 0 to n - 1.
  int CalculateKeyRewardAmount() const { return CalculateKeyRewardAmount(Wave.Get()); }
  int CalculateKeyRewardAmount(int n) const;
  // A player's result: no keys when away; all keys when the final boss fell
  // in the last wave; else the keys of the completed waves.
  UserGetCoopEndGameSerializable UserGetCoopResultByWave(int wave, int finalBossHealth, bool isAfk) const;
  // The wave the backend hears of: the wave count when the final boss fell.
  int ReportedWave() const;

  // ---- the co-op cycle (server) ----
  void StartWave() override;
  void WaveEnd() override;
  void NextWave() override;
  void CoopDelayedNextWave();
  void PuppeteerSpawnEnemyForOpponent(int playerIndex, float healthFactorPercentage, float manaGainFactor) override;
  void MobKilled(int playerIndex, float killPosition, bool canSpawnExtra, bool isPuppeteerEnemy, float manaGainFactor,
                 bool isPomPomExplosion = false, platform::Vector3 enemyPosition = {}) override;
  void FastMonsterKilled(int playerIndex, float manaGainFactor, platform::Vector3 enemyPosition = {}) override;
  void MiniBossKilled(int playerIndex, bool isTrojanMiniBoss, float manaGainFactor,
                      platform::Vector3 enemyPosition = {}) override;
  void BossKilled(int playerIndex, float killPosition, float manaGainFactor, platform::Vector3 enemyPosition = {}) override;
  void BossesKilled() override;
  void EnemyFinished(int playerIndex, int healthValue) override;
  void GainHealth(int, int) override {}
  void CoopFinalBossKilled();
  // The base properties, "is_coop" "True" and "wave_count" (Wave + 1).
  nlohmann::ordered_json GameResultProperties(const MatchResultValues& values) override;
  // Mana of a kill: the reward x (1 + (Wave + 1) / 10) x the enemy's factor.
  int CoopKillPay(int baseReward, float manaGainFactor) const;
  // How many times a wave has ended (each wave ends once).
  int waveEndCount() const { return waveEndCount_; }

  // ---- deck selection (server runs the 10 s countdown) ----
  static constexpr float DECK_SELECTION_SECONDS = 10.0f;
  // Each player's selected deck (0 to 4; -1 none yet) and ready state.
  platform::net::SyncList<int32_t> selectedDeckIndexes{this};
  platform::net::SyncList<bool> isPlayersReady{this};
  std::vector<int> readyPlayerIndexes;
  bool timerStarted = false;
  // The bot partner's five decks and their heroes.
  std::array<std::vector<BattleDeckElement>, 5> opponentDecks;
  std::array<BattleDeckElement, 5> opponentHeroes;
  // Starts the battle once both sides are ready (the network manager's; by
  // default the match starts at once).
  std::function<void()> startBattle;
  // The session ends: the two sides were not both ready after the countdown.
  std::function<void()> terminateSession;
  void ReadyForDeckSelection(int playerIndex, int selectedDeckIndex);
  void AutoStartDeckSelection();
  bool CheckAndReconnectDeckSelection(int playerIndex);
  virtual void DeckSelectionReconnection(platform::net::NetworkConnection&, int, float) {}
  // On a phone: the network manager's local player index (the manager's own
  // is set only with the battle-screen data, after the selection).
  std::function<int()> networkLocalPlayerIndex;
  int LocalIndexForSelection() const;
  // Seconds left of the countdown; 0 when none runs.
  float GetCounterValue() const;
  void ServerDisconnectedControlAndCheckIfGameStarted();
  // Ready with the deck at the player's selected index, from the server's
  // own record of the player's decks (the default deck when none is chosen).
  void ClientReadyByServer(int playerIndex);
  bool CheckReadyAndStartGame();
  void CoopStartGame();
  void UpdateBotDeckSelection(int deckIndex);
  void CoopBattleData(const std::string& name, const std::array<std::vector<BattleDeckElement>, 5>& decks,
                      const std::array<BattleDeckElement, 5>& heroes, int avatarIndex, int heroCooldownReduction);
  bool coopGameStarted() const { return coopGameStarted_; }
  // A rejoined client's reward display: the wave, the keys so far and the
  // current wave's keys.
  void RefreshCoopRewardsOnReconnect();

  // The connection is `playerIndex`'s player (server only; refused with
  // `command`'s name otherwise).
  bool SenderIs(int connectionId, int playerIndex, const char* command) const;

  // ---- remote calls ----
  platform::net::TargetRpc<> RpcClientSendReadyForDeckSelection;

 private:
  // One call per row of `command::OnCoOp`.
  command::Calls<command::OnCoOp> calls_{this};

 public:
  // Client: sends the row's command when its client check takes it; false
  // when it was not sent.
  template <class Row>
  bool Send(const Row& row) {
    return calls_.Send(row, this);
  }
  // A row's call, for tests that write raw arguments.
  template <class Row>
  const command::Call<Row>& CallOf() const {
    return calls_.Of<Row>();
  }
  platform::net::Rpc<> RpcStartDeckSelection;
  platform::net::Rpc<> RpcStartCoopEvent;
  // The rejoin form of the deck offer: the countdown's time left, the
  // partner's decks, heroes, shown deck, avatar and name.
  platform::net::TargetRpc<float, std::optional<CoopDeckLists>, std::vector<int32_t>, int32_t, int32_t, std::string>
      RpcStartDeckSelectionReconnection;
  platform::net::Rpc<> RpcCoopWaveEnd;
  platform::net::Rpc<bool> SetIsFinalBossAndIsKilledFlag;
  platform::net::Rpc<> RpcClientFinishCoop;
  // The co-op end: winner (or -1), the serialised result, both players'
  // statistics, both scores and the match length.
  platform::net::TargetRpc<int32_t, std::string, std::string, std::string, int32_t, int32_t, int64_t>
      RpcClientFinishCoopResult;

 protected:
  void AwakeInitializeGameManager() override;
  void OnStartClient() override;
  // The partner's five decks and heroes of a server player (its default
  // deck where it has fewer than five).
  static std::pair<CoopDeckLists, std::vector<int32_t>> OfferOf(const ServerPlayer& player);
  // A phone's handling of a deck offer and of its rejoin form.
  void OnDeckOffer(const std::optional<CoopDeckLists>& decks, const std::vector<int32_t>& heroIndexes,
                   int32_t botDeckIndex, int32_t opponentAvatarIndex, const std::string& botName);
  void OnDeckOfferReconnection(float timerValue, const std::optional<CoopDeckLists>& decks,
                               const std::vector<int32_t>& heroIndexes, int32_t botDeckIndex,
                               int32_t opponentAvatarIndex, const std::string& botName);
  // The stolen share of a co-op kill shown over the enemy (the partner's
  // steal of the killer's gain); mana itself moves in UpdateBothUserMana.
  void CoopSpawnStolenManaAmount(int killerIndex, platform::Vector3 position, int amount);
  // Announces the coming boss (drawn, or the given one) and starts the wave.
  void CoopAnnounceBoss(int givenBoss);
  // The shared first part of both end flows: statistics and the results of
  // the listed players.
  struct EndData {
    std::string userStats, opponentStats;
    std::array<UserGetCoopEndGameSerializable, 2> results{};
  };
  EndData BuildEndData(const std::vector<int>& players);
  virtual void OnDeckSelectionStarted() {}
  void StartDeckSelectionTimer();
  platform::tween::Tween deckSelectionTween_, deckSelectionEndTween_;
  bool coopGameStarted_ = false;
  platform::tween::Tween nextWaveTween_;
  // Client: the wave the last wave-end display showed, and a wave-end call
  // that waits for its raised wave.
  void ShowCoopWaveEnd();
  int shownWaveEnd_ = 0;
  bool waveEndPending_ = false;
  int waveEndCount_ = 0;
  // The wave whose end was taken; a second end of it is ignored.
  int endedWave_ = -1;

 private:
  void OnCoopWaveEnd();
  void OnClientSendReadyForDeckSelection();
  void OnSelectedDeckChange(size_t index, int32_t newValue);
  void OnPlayerStatusChange(size_t index, bool newValue);
  void OnClientFinishCoopResult(int32_t winner, const std::string& endGameData, const std::string& user0Stats,
                                const std::string& user1Stats, int64_t matchLength);
  // A phone's selection is over (the co-op start, or a match already running).
  bool deckSelectionClosed_ = false;
};

// Co-op between two people.
class CoOpGameManager : public BaseCoOpGameManager {
 public:
  CoOpGameManager();
  MatchKind kind() const override { return MatchKind::CoOp; }
  // After the base: while the decks wait for the selection, each connected
  // player is offered the partner's five decks.
  void SetBattleData(const std::string& opponentName, const std::vector<BattleDeckElement>& opponentDeck,
                     const BattleDeckElement& opponentHero, int opponentAvatarIndex,
                     int opponentHeroCooldownReduction) override;
  void DeckSelectionReconnection(platform::net::NetworkConnection& conn, int playerIndex, float timerValue) override;
  // The deck offer to one player: decks, heroes, the partner's shown deck,
  // avatar and name.
  platform::net::TargetRpc<std::optional<CoopDeckLists>, std::vector<int32_t>, int32_t, int32_t, std::string>
      RpcStartDeckSelectionOffer;
  void ClientFinish(bool success, bool isBothUserWin) override;
  void SendResultsToClients(bool success, const std::array<UserGetCoopEndGameSerializable, 2>& results,
                            const std::string& userStats, const std::string& opponentStats);
  platform::task::Task<void> endTask;

 private:
  platform::task::Task<void> EndFlow(bool success);
};

// Co-op of one person (player 0) with the server's bot partner (player 1).
class BotCoOpGameManager : public BaseCoOpGameManager {
 public:
  BotCoOpGameManager();
  MatchKind kind() const override { return MatchKind::BotCoOp; }
  void DeckSelectionReconnection(platform::net::NetworkConnection& conn, int playerIndex, float timerValue) override;
  // The bot partner's deck offer to every phone.
  platform::net::Rpc<std::optional<CoopDeckLists>, std::vector<int32_t>, int32_t, int32_t, std::string>
      RpcStartDeckSelectionOffer;
  // The bot partner's decks and heroes as the phones are shown them.
  std::pair<CoopDeckLists, std::vector<int32_t>> BotOffer() const;
  // Starts the bot partner at the first wave.
  std::function<void()> startBotGameplay;
  void StartWave() override;
  void ClientFinish(bool success, bool isBothUserWin) override;
  platform::task::Task<void> endTask;

 private:
  platform::task::Task<void> EndFlow(bool success);
  bool botStarted_ = false;

 public:
  // Fills the bot partner's decks (the bot layer's deck choice), once.
  std::function<void(BotCoOpGameManager&, const ServerPlayer&)> setBotMatchMakingData;
  // The deck (0 to 4) the bot partner shows first and confirms.
  int botSelectedDeckIndex = 0;
  platform::task::Task<void> StartInitializeGameManager(const ServerPlayer& player) override;

 protected:
  void OnDeckSelectionStarted() override;

 private:
  bool gameManagerForBotInitialized_ = false;
  platform::tween::Tween botReadyTween_;
};

}  // namespace battle::flow
