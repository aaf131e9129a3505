// Doubles for match-flow tests: a board whose state the test sets, a player
// list keyed by the harness's connections, a screen that records what a
// client was told, and a player object whose commands reach the manager with
// the sender's connection (the networked player object's role).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "battle/flow/base_game_manager.h"
#include "battle/flow/player_battle_manager.h"
#include "battle/flow/match_types.h"
#include "platform/net/connection.h"
#include "platform/net/network_behaviour.h"

namespace flow_test {

class FakeBoard : public battle::flow::BoardPort {
 public:
  bool full = false;
  std::array<int, 5> levels{1, 1, 1, 1, 1};
  int generated = 0, heroSummoned = 0, destroyedOnArrival = 0;
  std::vector<std::array<int, 4>> merges;
  std::vector<battle::flow::BattleDeckElement> deck;
  bool playing = false;
  int nextUnitDraws = 0;

  bool IsBoardFull() const override { return full; }
  void GenerateUnit(bool nextUnit, bool heroSummon, bool destroyed) override;
  // With refuseMerges the board turns every merge down.
  bool refuseMerges = false;
  bool TryMergeUnits(int fx, int fy, int tx, int ty) override {
    if (refuseMerges) return false;
    merges.push_back({fx, fy, tx, ty});
    return true;
  }
  int PowerUpLevel(int slot) const override { return levels.at(static_cast<size_t>(slot)); }
  int UpgradeUnit(int slot) override { return ++levels.at(static_cast<size_t>(slot)); }
  void SetBattleDeck(const std::vector<battle::flow::BattleDeckElement>& d,
                     const battle::flow::BattleDeckElement&) override {
    deck = d;
  }
  void SetIsPlaying(bool p) override { playing = p; }
  void SetNextUnitIndex(bool) override { ++nextUnitDraws; }
  int buffSlotLays = 0;
  std::vector<int> buffSlotRemovals;  // the withdrawn modifiers' kinds
  void InitializeRandomBuffSlots() override { ++buffSlotLays; }
  void RemoveRandomBuffSlots(const battle::units::ArenaModifierState& previous) override {
    buffSlotRemovals.push_back(previous.type);
  }
  // Executioner: the slot the server's mark picks (none: an empty board),
  // the server marks cancelled, and on a client the slashes shown and ended.
  std::optional<std::array<int, 2>> executionerTarget;
  int executionerCancels = 0;
  bool hasUnits = true;
  std::vector<std::array<int, 2>> slashesShown, slashesEnded;
  std::optional<std::array<int, 2>> DestroyRandomHighestMergeLevelUnit(float) override { return executionerTarget; }
  void CancelExecutionerSpell() override { ++executionerCancels; }
  bool ShowExecutionerSlash(int x, int y) override {
    if (!hasUnits) return false;
    slashesShown.push_back({x, y});
    return true;
  }
  void EndExecutionerSlash(int x, int y) override { slashesEnded.push_back({x, y}); }
  // Tutorial placements (kind, tower, level) and power-up reductions.
  std::vector<std::array<int, 3>> tutorialUnits;
  int powerUpReductions = 0;
  void GenerateTutorialUnit(int kind, int tower, int level) override { tutorialUnits.push_back({kind, tower, level}); }
  void PuppeteerBossReducePowerUpLevelUnits() override { ++powerUpReductions; }
  // Arena effects: the sky-rise timer (-1: none), the merge-rank marks and
  // the boss-kill level changes (amount, count).
  float arenaTimer = -1;
  int arenaTimerStarts = 0, arenaTimerStops = 0;
  std::vector<bool> rankDamageMarks;
  std::vector<std::array<int, 2>> bossKillRanks;
  void StartArenaModifierTween(bool) override {
    ++arenaTimerStarts;
    arenaTimer = 5;
  }
  void StopArenaModifierTween() override {
    ++arenaTimerStops;
    arenaTimer = -1;
  }
  float GetArenaModifierTweenTimer() const override { return arenaTimer; }
  void SetMergeRankDamageModifier(const battle::units::ArenaModifierState&, bool on) override {
    rankDamageMarks.push_back(on);
  }
  void BossKillMergeRank(int amount, int count) override { bossKillRanks.push_back({amount, count}); }
};

// The quest counters the manager raised, per player.
class RecordingQuests : public battle::flow::QuestCounterPort {
 public:
  std::array<int, 2> summons{}, merges{}, powerUps{}, topLevelPowerUps{}, emojis{}, fastKills{}, maxMana{};
  std::vector<int> poweredKinds;
  void AddSummon(int p) override { ++summons.at(static_cast<size_t>(p)); }
  void AddMerge(int p) override { ++merges.at(static_cast<size_t>(p)); }
  void AddPowerUp(int p, int kind, bool top) override {
    ++powerUps.at(static_cast<size_t>(p));
    if (top) ++topLevelPowerUps.at(static_cast<size_t>(p));
    poweredKinds.push_back(kind);
  }
  void AddEmoji(int p) override { ++emojis.at(static_cast<size_t>(p)); }
  void AddFastMonsterKill(int p) override { ++fastKills.at(static_cast<size_t>(p)); }
  void SetMaxMana(int p, int mana) override { maxMana.at(static_cast<size_t>(p)) = mana; }
};

// The mana numbers the server asked the clients to show over enemies.
class RecordingManaDisplay : public battle::flow::ManaDisplayPort {
 public:
  struct Shown {
    int player;
    platform::Vector3 position;
    int amount;
    bool isSteal;
  };
  std::vector<Shown> shown;
  void SendSpawnManaValueOnEnemy(int p, platform::Vector3 position, int amount, bool isSteal) override {
    shown.push_back({p, position, amount, isSteal});
  }
};

class FakeSpawner : public battle::flow::SpawnerPort {
 public:
  bool active = false;
  int bossSpawns = 0, trojanSplits = 0, puppeteerSpawns = 0, extraMobs = 0, newWaves = 0;
  std::array<int, 2> queueHealth{0, 0};
  std::array<int, 2> enemyNumber{0, 0};
  int EnemyNumber(int p) const override { return enemyNumber[p == 1 ? 1 : 0]; }
  std::array<int, 2> lastBossHealth{-1, -1};

  std::array<int, 2> ActivateSpawner(bool on) override {
    active = on;
    return on ? std::array<int, 2>{0, 0} : queueHealth;
  }
  void SpawnBossOnBothSide(int a, int b) override {
    ++bossSpawns;
    lastBossHealth = {a, b};
  }
  void NewWave(float) override { ++newWaves; }
  void TrojanSpawnThreeMediumSized(int, float) override { ++trojanSplits; }
  void PuppeteerSpawnMobOnOneSide(int, float, float) override { ++puppeteerSpawns; }
  void SpawnExtraMobOnOneSide(int) override { ++extraMobs; }
  int coopPuppeteers = 0, finalBossHp = 0;
  bool finalBossCount = false;
  void CoOpPuppeteerSpawnMobOnOneSide(int, float, float) override { ++coopPuppeteers; }
  void SetFinalBossCount(bool on) override { finalBossCount = on; }
  int GetFinalBossHp() override { return finalBossHp; }
};

class FakePlayers : public battle::flow::PlayerDirectory {
 public:
  std::map<int, int> playerByConnection;
  std::array<platform::net::NetworkConnection*, 2> connections{nullptr, nullptr};

  int ServerGetPlayerIndexByConnectionId(int id) const override {
    auto it = playerByConnection.find(id);
    return it == playerByConnection.end() ? -1 : it->second;
  }
  platform::net::NetworkConnection* ConnectionOfPlayer(int p) const override {
    return p == 0 || p == 1 ? connections[static_cast<size_t>(p)] : nullptr;
  }
};

// The inactivity detector's view: every player action the server recorded.
class RecordingActions : public battle::flow::PlayerActionPort {
 public:
  std::vector<int> actions;
  void PlayerAction(int p) override { actions.push_back(p); }
};

class RecordingScreen : public battle::flow::MatchScreenPort {
 public:
  std::vector<std::pair<int, int>> emojis;      // (side, index)
  std::vector<std::array<int, 3>> upgrades;     // (own, slot, level)
  std::vector<int> summons;                     // server player index
  std::vector<std::pair<int, bool>> merges;     // (player, success)
  std::vector<std::pair<int, int>> steals;      // (player, amount)
  std::pair<int, int> lastMana{-1, -1};         // (mana, cost)
  int battleDataReady = 0;
  std::vector<std::pair<bool, std::string>> tapPanels;  // (shown, text)
  std::vector<battle::flow::MatchResultValues> endPanels;
  double endPanelAt = -1;  // unscaled seconds of the panel's opening

  int coopDefeats = 0;
  std::vector<std::pair<int, int>> lives;  // (side, lives) as shown
  std::vector<float> clock;                // the wave timer's seconds as shown
  void OnPlayerHealth(int side, int n) override { lives.emplace_back(side, n); }
  void OnPlayerHealthShown(int side, int n) override { lives.emplace_back(side, n); }
  void OnWaveTimer(float seconds) override { clock.push_back(seconds); }
  std::vector<std::array<int, 3>> coopWaveEnds;  // (wave, keys, keys added)
  void OnCoopDefeat() override { ++coopDefeats; }
  void OnCoopWaveEnd(int wave, int keys, int added) override { coopWaveEnds.push_back({wave, keys, added}); }
  std::vector<std::pair<int, int>> coopWaveResets;     // (wave as shown, keys)
  std::vector<std::array<int, 3>> coopRewardRefreshes;  // (wave, keys, keys added)
  std::vector<int> refills;                             // side
  void OnCoopWaveReset(int wave, int keys) override { coopWaveResets.emplace_back(wave, keys); }
  void OnCoopRewardsRefreshed(int wave, int keys, int added) override { coopRewardRefreshes.push_back({wave, keys, added}); }
  void OnHealthRefilled(int side) override { refills.push_back(side); }
  void OnManaChanged(int mana, int cost) override { lastMana = {mana, cost}; }
  void OnEmoji(int side, int e) override { emojis.emplace_back(side, e); }
  void OnUnitUpgrade(bool own, int slot, int level) override { upgrades.push_back({own ? 1 : 0, slot, level}); }
  void OnAfterSummon(int p) override { summons.push_back(p); }
  void OnAfterMerge(int p, bool ok) override { merges.emplace_back(p, ok); }
  void OnManaSteal(int p, int amount) override { steals.emplace_back(p, amount); }
  void OnBattleDataReady() override { ++battleDataReady; }
  void SetActiveTapToScreenPanel(bool active, const std::string& text) override { tapPanels.emplace_back(active, text); }
  void ActivateBattleEndPanel(const battle::flow::MatchResultValues& r, const std::string&, int, int,
                              std::array<int, 2>) override;
};

// The player object of the test matches: its commands are the real
// player's, sent over the loopback.
using ScriptedPlayer = battle::flow::PlayerBattleManager;
inline constexpr uint32_t kPlayerAsset = 0x5C41F7;

}  // namespace flow_test
