// The match statistics of both players: damage, expected damage, heals and
// critical values per unit kind, each kind's time on the board with its
// time-weighted merge and power-up levels, damage per second, and the extra
// counters (kills by enemy class and two kind-specific values) per unit kind
// and hero. The match server feeds it from the battle; at the end it turns
// each player's tables into a fixed-slot record that travels to the
// clients, where the record is installed with the client's own player at
// index 0 for the result panel.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "battle/flow/match_results.h"
#include "core/enums.h"

namespace battle::flow {

// A map from text keys that lists its keys in insertion order.
template <class V>
class InsertionMap {
 public:
  // The key found last is asked first: a unit's hits come in runs.
  const V* Find(const std::string& key) const {
    if (last_ < items_.size() && items_[last_].first == key) return &items_[last_].second;
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].first == key) {
        last_ = i;
        return &items_[i].second;
      }
    return nullptr;
  }
  V* Find(const std::string& key) { return const_cast<V*>(std::as_const(*this).Find(key)); }
  // The value of key, added with `initial` when missing.
  V& At(const std::string& key, V initial = V{}) {
    if (V* v = Find(key)) return *v;
    items_.emplace_back(key, initial);
    return items_.back().second;
  }
  bool Contains(const std::string& key) const { return Find(key) != nullptr; }
  void Clear() { items_.clear(); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::pair<std::string, V>> items_;
  mutable size_t last_ = 0;
};

class TotalUnitDamageCalculator {
 public:
  template <class V>
  using Table = std::array<InsertionMap<V>, 2>;

  // ---- feeding (match server) ----
  void AddDamageValue(const std::string& UnitName, int damageValue, int userIndex, bool isHeal);
  void AddExpectedDamageValue(const std::string& UnitName, int expectedDamageValue, int userIndex, bool isHeal);
  void AddCriticalDamageValue(const std::string& UnitName, int criticalDamageValue, int userIndex, bool isHeal);
  void AddUnitHeroExtraValue(const std::string& UnitHeroName, int userIndex, core::UnitHeroExtraValue unitExtraValue,
                             float value);
  // One segment of a kind's time on the board at one merge and power-up level.
  void CalculateTimerValue(const std::string& UnitName, float activeTime, int UserIndex, int mergeLevel,
                           int powerUpLevel);

  // ---- computing and transfer ----
  void CalculateDPSValues();
  void UpdateDamageValues();
  void ResetGameStats();
  // Fills and returns the tables of that player's record (the match-end
  // log is the match manager's to fill). Keys beyond a table's slots are
  // left out with a warning.
  UserStatsSerializable GetUserStats(int userIndex);
  // Replaces every table: player 0's from userStats, player 1's from
  // opponentStats, skipping empty keys.
  void SetUserStats(const UserStatsSerializable& userStats, const UserStatsSerializable& opponentStats);

  // ---- reading ----
  int TotalDamageOf(int userIndex) const;
  int TotalExpectedDamageOf(int userIndex) const;
  int TotalCriticalDamageOf(int userIndex) const;
  int TotalCriticalDamageHealOf(int userIndex) const;
  int TotalHealOf(int userIndex) const;
  int TotalMobKillOf(int userIndex) const;
  int TotalSmallMobKillOf(int userIndex) const;
  int TotalMiniBossKillOf(int userIndex) const;
  int TotalBossKillOf(int userIndex) const;
  // All four kill classes over every key, the hero's included.
  int TotalKillOf(int userIndex) const;

  const Table<int>& GetDamageValues() const { return UserDamageValues; }
  const Table<int>& GetExpectedDamageValues() const { return UserExpectedDamageValues; }
  const Table<int>& GetHealValues() const { return UserHealValues; }
  const Table<int>& GetCriticalDamageValues() const { return UserCriticalDamageValues; }
  const Table<int>& GetCriticalDamageHealValues() const { return UserCriticalDamageHealValues; }
  const Table<float>& GetTimerValues() const { return UserUnitTimerValues; }
  const Table<float>& GetDPSValues() const { return UserDPSValues; }
  const Table<float>& GetExpectedDPSValues() const { return UserExpectedDPSValues; }
  const Table<float>& GetAverageMergeLevelValues() const { return UserAverageMergeLevelValues; }
  const Table<float>& GetAveragePowerUpLevelValues() const { return UserAveragePowerUpLevelValues; }
  const Table<UnitHeroExtraValues>& GetExtraValues() const { return UnitHeroExtraValuesTable; }

  GameStatsSerializable gameStatsSerializable;

 private:
  Table<int> UserDamageValues, UserExpectedDamageValues, UserHealValues, UserCriticalDamageValues,
      UserCriticalDamageHealValues;
  Table<float> UserUnitTimerValues, UserDPSValues, UserExpectedDPSValues, UserAverageMergeLevelValues,
      UserAveragePowerUpLevelValues;
  Table<UnitHeroExtraValues> UnitHeroExtraValuesTable;
};

}  // namespace battle::flow
