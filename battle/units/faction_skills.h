// The live faction skill of one match: for a period the backend names one
// faction and one skill; each player's deck units of that faction strengthen
// the player by the skill's value times their count. Holds the per-match
// counts, enemy speed factors, attack-speed bonuses and the eligibility the
// server decides, and answers the rules that apply the skills. One per match
// (owned by the match manager), reset when the battle decks are set.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "battle/units/battle_deck_element.h"
#include "battle/units/battle_services.h"
#include "core/enums.h"
#include "core/lobby/battle_records.h"

namespace battle::units {

// The skill records, as the lobby configuration gives them.
using core::lobby::FactionConfig;
using core::lobby::FactionSkillData;
using core::lobby::FactionSkillSubData;
using core::lobby::FactionSkillValue;

// What the faction rules know of the match they run in.
struct FactionMatchFlags {
  bool isFriendlyGamePlay = false;
  std::string gameModeId;  // empty: no game-mode event
  bool isCoop = false;
  bool isServer = true;
};

class FactionSkillHelper {
 public:
  // `skill`: the record of the config's picked skill (none: no skill is
  // live). `factionOfKind`: the faction id of a kind's card ("" unknown).
  FactionSkillHelper(FactionConfig config, std::optional<FactionSkillData> skill,
                     std::function<std::string(int unitIndex)> factionOfKind, FactionMatchFlags flags = {});

  bool IsFactionActive() const;
  const FactionConfig& config() const { return config_; }
  void SetUnitCounts(std::span<const BattleDeckElement> userBattleDeck,
                     std::span<const BattleDeckElement> opponentBattleDeck);
  bool IsUnitInFaction(int unitIndex) const;
  bool IsUnitInFactionAndFactionActiveCheck(int unitIndex) const;
  std::string GetUnitFaction(int unitIndex) const;
  bool UserHasFactionUnits(int playerIndex) const;
  bool SkillCheck(core::FactionSkillType behaviour) const;
  // The first value of the pvp (co-op) values; zero when there is none.
  FactionSkillValue GetSkillValue(bool isPvp) const;
  // Server at match start: eligible when the first player has 200 trophies
  // or more (none: nothing changes), then the FastFeet and SpeedUp values.
  void InitializeFactionEligibleServer(std::optional<int> firstPlayerTrophies);
  void SetStartingTimeScales();
  void SetSpeedBuffs();
  static float SetTimescaleHelper(int type, float amount, float timeScale, int unitCount, bool isCoop);
  static float SetSpeedBuffHelper(float amount, int unitCount) { return static_cast<float>(unitCount) * amount; }
  int GetCriticalChanceAddition(int unitIndex, int userIndex) const;
  bool IsFactionEligibleClient(int localTrophies) const;

  int GetUnitCountUser() const { return unitsOfFactionCountUser; }
  int GetUnitCountOpponent() const { return unitsOfFactionCountOpponent; }
  float GetTimeScaleUser() const { return userEnemyTimeScale; }
  float GetTimeScaleOpponent() const { return opponentEnemyTimeScale; }
  float GetSpeedBuffUser() const { return userSpeedBuff; }
  float GetSpeedBuffOpponent() const { return opponentSpeedBuff; }
  bool isFactionEligible() const { return isFactionEligible_; }

  // The view the unit manager's summon and merge rules read.
  FactionSkillState MakeState() const;

 private:
  bool Conditions() const;

  FactionConfig config_;
  std::optional<FactionSkillData> skill_;
  std::function<std::string(int)> factionOfKind_;
  FactionMatchFlags flags_;
  int unitsOfFactionCountUser = 0;
  int unitsOfFactionCountOpponent = 0;
  float userEnemyTimeScale = 1;
  float opponentEnemyTimeScale = 1;
  float userSpeedBuff = 0;
  float opponentSpeedBuff = 0;
  bool isFactionEligible_ = false;
};

}  // namespace battle::units
