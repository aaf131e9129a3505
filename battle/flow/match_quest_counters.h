// The match server's per-player quest counters: raised during the battle,
// completed at the match end, and captured as one snapshot per player that
// the end-of-match report bodies carry under "quest_data". The "total"
// counters keep growing over every match the process plays.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/flow/match_types.h"

namespace battle::flow {

// One player's match quest values, fields in wire order.
struct ServerEndgameQuestValues {
  int32_t mobKillCount = 0, smallMobKillCount = 0, miniBossKillCount = 0, freezerKillCount = 0, treantKillCount = 0,
          executionerKillCount = 0, pokerJokerKillCount = 0, hydraKillCount = 0, cultistKillCount = 0,
          lichKillCount = 0, ghostKillCount = 0, anyBossKillCount = 0, anyMiniBossKillCount = 0, manaSpent = 0,
          spellUsed = 0, totalDamageGeneral = 0, mergeCount = 0, maxPowerUpCount = 0, remainingLives = 0,
          mergeLevelThreeCount = 0, mergeLevelFourCount = 0, mergeLevelFiveCount = 0, emojiCount = 0, maxMana = 0,
          totalPowerUpCount = 0, totalSummonCount = 0, fastMonsterKillCount = 0;
  bool hasFactionUnitInDeck = false;
  std::map<std::string, int32_t> factionSummonCounts, factionMergeCounts, factionPowerUpCounts;
  std::map<std::string, std::map<std::string, int32_t>> factionMergeLevelUnitCounts;

  // The object of the report bodies: every field by name, in order.
  nlohmann::ordered_json ToJson() const;
  // "--- Quest data ---" and the six summary lines.
  std::string ToString() const;
};

class MatchQuestCounters : public QuestCounterPort {
 public:
  using Pair = std::array<int32_t, 2>;
  // The kill codes of the boss kinds counted one by one.
  static constexpr int FREEZER = 3, EXECUTIONER = 4, POKER_JOKER = 5, TREANT = 6, HYDRA = 7, LICH = 8, GHOST = 11,
                       CULTIST = 12;

  // Faction of a unit kind (empty: none) and the faction ids the maps list.
  void SetFactions(std::vector<std::string> factionIds, std::function<std::string(int unitKind)> factionOfKind);

  void AddSummon(int p) override;
  void AddMerge(int p) override;
  void AddPowerUp(int p, int unitKind, bool reachedTopLevel) override;
  void AddEmoji(int p) override;
  void AddFastMonsterKill(int p) override;
  void SetMaxMana(int p, int mana) override;
  void UpdateServerMergeLevelCount(int p, int unitIndex, int mergeLevel) override;
  // Unit kinds without a faction count nowhere.
  void UpdateFactionSummonCounts(int p, int unitIndex) override;
  void UpdateFactionMergeCounts(int p, int unitIndex) override;
  // Codes other than the eight boss kinds are ignored.
  void IncreaseKillCount(int killCode, int p) override;

  void UpdateMatchQuestValues(std::array<int, 2> manaSpent, std::array<int, 2> spellsUsed, bool isCoop) override;
  void UpdateDamageQuestValue(std::array<int, 2> totalDamage, bool isCoop) override;
  // In co-op a mini boss killed by either deck counts for both players.
  void GetBattleEndQuestValues(bool isCoop, std::array<DeckKills, 2> kills) override;
  void StoreEndGameQuestValues(const std::vector<SnapshotRequest>& players) override;
  // The snapshot of that player index; null when none was stored.
  const ServerEndgameQuestValues* EndGameQuestValues(int playerIndex) const;
  ServerEndgameQuestValues Snapshot(int playerIndex, int remainingLives, bool hasFactionUnitInDeck) const;
  const std::vector<ServerEndgameQuestValues>& endGameQuestValues() const { return endGameQuestValues_; }

  Pair ServerMobKillCount{}, ServerSmallMobKillCount{}, ServerMiniBossKillCount{}, ServerAnyBossKillCount{},
      ServerAnyMiniBossKillCount{}, ServerAnyMiniBossPVPKillCount{}, ServerAnyMiniBossCOOPKillCount{},
      ServerAnyBossPVPKillCount{}, ServerAnyBossCOOPKillCount{};
  Pair ServerFreezerKillCount{}, ServerTreantKillCount{}, ServerExecutionerKillCount{}, ServerPokerJokerKillCount{},
      ServerHydraKillCount{}, ServerLichKillCount{}, ServerGhostKillCount{}, ServerCultistKillCount{};
  Pair ServerManaSpent{}, ServerTotalManaSpent{}, ServerSpellUsed{}, ServerTotalSpellUsed{}, ServerSpellUsedPVP{},
      ServerSpellUsedCOOP{};
  Pair ServerTotalDamageGeneral{}, ServerTotalDamagePVP{}, ServerTotalDamageCOOP{};
  Pair ServerMergeCount{}, ServertotalPowerUp{}, ServerMaxPowerUpCount{}, ServerMergeLevelThreeCount{},
      ServerMergeLevelFourCount{}, ServerMergeLevelFiveCount{}, ServerEmojiUseCount{}, ServertotalSummonAmount{},
      ServerMaxMana{}, ServerFastMonsterKillCount{};
  std::map<std::string, Pair> ServerAllFactionsSummonCount, ServerAllFactionsMergeCount, ServerAllFactionsPowerUpCount;
  std::map<std::string, std::map<std::string, Pair>> ServerAllFactionsMergeLevelUnitCount;

 private:
  static bool Valid(int p) { return p == 0 || p == 1; }
  std::string FactionOf(int unitKind) const { return factionOfKind_ && unitKind >= 0 ? factionOfKind_(unitKind) : std::string(); }
  std::function<std::string(int)> factionOfKind_;
  std::vector<ServerEndgameQuestValues> endGameQuestValues_;
};

}  // namespace battle::flow
