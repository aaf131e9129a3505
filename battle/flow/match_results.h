// The records of a match's end: the per-player end-of-match
// logs that travel inside the statistics record, the outcome as one client
// sees it, and the backend calls the match server makes at the end.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/match_end_records.h"
#include "core/serialize_extension.h"
#include "platform/base/result.h"
#include "platform/task/task.h"

namespace battle::flow {

// The backend's end-of-match replies live below every reader of them.
using core::CachedUserGetEndGameSerializable;
using core::UserEndGameChestSerializable;
using core::UserGetCoopEndGameSerializable;
using core::UserGetEndGameSerializable;

// One player's totals and per-wave logs of the match.
struct MatchEndLogsSerializable {
  int32_t ServertotalManaGained = 0, ServertotalSummonAmount = 0, ServertotalPowerUp = 0, ServertotalMergeAmount = 0,
          ServertotalHeroSpellAmount = 0, ServertotalSpellSpent = 0, ServertotalSummonSpent = 0,
          ServertotalPowerupSpent = 0, ServermanaSpent = 0, ServerHeroSpellUseAmount = 0;
  int64_t ServerMatchLength = 0;
  std::vector<std::string> ServerArenaModifierByWaves;
  std::vector<int32_t> ServerManaGainedByWavesFirstUser, ServerPowerUpByWavesFirstUser,
      ServerMergeAmountByWavesFirstUser, ServerSummonAmountByWavesFirstUser, ServermanaSpentByWavesFirstUser;
  bool operator==(const MatchEndLogsSerializable&) const = default;
};

// The extra counters of a unit kind or hero: two values whose meaning
// depends on the kind, and kills by enemy class.
struct UnitHeroExtraValues {
  float first_value = 0;
  float second_value = 0;
  int32_t mob_kill_value = 0;
  int32_t small_mob_kill_value = 0;
  int32_t miniboss_kill_value = 0;
  int32_t boss_kill_value = 0;
  int32_t Kills() const { return mob_kill_value + small_mob_kill_value + miniboss_kill_value + boss_kill_value; }
  bool operator==(const UnitHeroExtraValues&) const = default;
};

// A statistics table in fixed slots: slot i of `keys` names the entry whose
// value is slot i of `values`; an empty key is no entry.
template <class V, size_t N>
struct StatsTableSerializable {
  static constexpr size_t kSlots = N;
  std::array<std::string, N> keys{};
  std::array<V, N> values{};
  bool operator==(const StatsTableSerializable&) const = default;
};
using DamageValuesSerializable = StatsTableSerializable<int32_t, 5>;
using HealValuesSerializable = StatsTableSerializable<int32_t, 5>;
using TimerValuesSerializable = StatsTableSerializable<float, 5>;
using DpsValuesSerializable = StatsTableSerializable<float, 5>;
using AverageMergeLevelValuesSerializable = StatsTableSerializable<float, 5>;
using AveragePowerUpLevelValuesSerializable = StatsTableSerializable<float, 5>;
// Slots 0 to 4: the deck's unit kinds in deck order; slot 5: the hero.
using UnitHeroExtraValuesSerializable = StatsTableSerializable<UnitHeroExtraValues, 6>;

// One player's match statistics as they travel to the clients.
struct UserStatsSerializable {
  DamageValuesSerializable damage_values;
  DamageValuesSerializable expected_damage_values;
  HealValuesSerializable heal_values;
  DamageValuesSerializable critical_damage_values;
  DamageValuesSerializable critical_damage_heal_values;
  TimerValuesSerializable timerValues;
  DpsValuesSerializable dps_values;
  DpsValuesSerializable expected_dps_values;
  AverageMergeLevelValuesSerializable merge_level_values;
  AveragePowerUpLevelValuesSerializable powerup_level_values;
  UnitHeroExtraValuesSerializable unit_hero_extra_values;
  MatchEndLogsSerializable match_end_logs;
  bool operator==(const UserStatsSerializable&) const = default;
};

// Both players' records: player 0's, then player 1's.
struct GameStatsSerializable {
  UserStatsSerializable user1_stats;
  UserStatsSerializable user2_stats;
};

// The outcome of one match as one client sees it.
struct MatchResultValues {
  bool success = false;
  int firstCurrencyChange = 0;
  int secondCurrencyChange = 0;
  int opponentTrophyChange = 0;
  int tokenChange = 0;
  int opponentTrophy = 0;
  int opponentWinrate = 0;
  std::string chestId;
  bool chestEarned = true;
  bool isOnlineMatch = false;
  bool isCoopMatch = false;
  float winRate = 0;
  int coopKeyReward = 0;
  bool isAfk = false;
};

// The match server's backend client as the end of a match uses it. Each
// call retries on its own; a call that still fails answers an error.
class MatchBackend {
 public:
  virtual ~MatchBackend() = default;
  // botDeckName: the bot's deck in a match against the bot, else empty.
  virtual platform::task::Task<platform::Result<UserGetEndGameSerializable>> CheckBattleMatchResponseFromServer(
      bool isWin, int opponentTrophy, int playerIndex, std::string userId, std::string botDeckName = {}) = 0;
  virtual platform::task::Task<platform::Result<UserGetEndGameSerializable>> CheckEventMatchResponseFromServer(
      bool isWin, std::string gameModeId, int score, std::string userId, int playerIndex) = 0;
  // The backend's pre-computed win and lose results of a player; none when
  // it has none.
  virtual platform::task::Task<platform::Result<std::optional<CachedUserGetEndGameSerializable>>>
  GetCachedPvpEndgameResult(std::string userId) = 0;
  // Ends the match on the host (the session ends shortly after).
  virtual void MatchEnd() = 0;
  // One co-op player's end-of-match report; none when it did not arrive.
  virtual platform::task::Task<std::optional<UserGetCoopEndGameSerializable>> CheckCoopMatchResponseFromServer(
      int wave, int finalBossHealth, std::string userId, bool isAfk) {
    co_return std::nullopt;
  }
};

}  // namespace battle::flow

namespace core {
template <>
struct RecordCodec<battle::flow::MatchEndLogsSerializable> {
  static constexpr std::string_view kKind = "MatchEndLogsSerializable";
  static void Write(platform::BinaryWriter& w, const battle::flow::MatchEndLogsSerializable& r);
  static void Read(RecordReader& in, battle::flow::MatchEndLogsSerializable& r);
};
template <>
struct RecordCodec<battle::flow::UserStatsSerializable> {
  static constexpr std::string_view kKind = "UserStatsSerializable";
  static void Write(platform::BinaryWriter& w, const battle::flow::UserStatsSerializable& r);
  static void Read(RecordReader& in, battle::flow::UserStatsSerializable& r);
};
}  // namespace core
