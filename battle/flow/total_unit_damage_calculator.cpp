/*
 * Gathers battle statistics per player and name in live tables, and copies them to and from
 * fixed-size records. The Add methods and CalculateTimerValue fill the tables during play.
 * UpdateDamageValues then derives the per-second rates and empties the records, and GetUserStats
 * writes a player's tables into a record, so the rates are current only if UpdateDamageValues ran
 * first. SetUserStats goes the other way and replaces both players' tables with given records. The
 * totals are summed from the live tables on request.
 */
#include "battle/flow/total_unit_damage_calculator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/enemies/enemy.h"
#include "platform/base/log.h"

namespace battle::flow {

namespace {

// The tables are arrays of two, so this check has to come before any indexing. A wrong index costs
// one statistic and a warning.
bool ValidIndex(int userIndex, const char* what) {
  if (userIndex == 0 || userIndex == 1) return true;
  platform::log::Warn("{}: player index {} is not 0 or 1; ignored", what, userIndex);
  return false;
}

// Totals saturate: units at the top of their level range deal damage near
// int's limit, and a sum of such must not overflow.
int Saturated(long long total) {
  // Callers add in long long and clamp last: 2000000000 plus 500000000 is stored as 2147483647
  // instead of wrapping to a negative number.
  return static_cast<int>(std::clamp<long long>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void Add(InsertionMap<int>& map, const std::string& key, int value) {
  // Returns before At, which would create an entry. A name with nothing to count must not use up
  // one of the limited slots of the record.
  if (value == 0) return;
  int& total = map.At(key);
  total = Saturated(static_cast<long long>(total) + value);
}

template <class V>
int Sum(const InsertionMap<V>& map) {
  // The entries may each be near the int limit, so the sum needs the wider type before it is
  // clamped.
  long long total = 0;
  for (const auto& [k, v] : map) total += v;
  return Saturated(total);
}

// Takes the wanted number from each row through field, which may return int or long long.
template <class F>
int SumKills(const InsertionMap<UnitHeroExtraValues>& map, F field) {
  long long total = 0;
  for (const auto& [k, v] : map) total += field(v);
  return Saturated(total);
}

// The time-weighted level after a segment of t seconds at `level`.
float Weighted(float average, float oldTime, float t, int level) {
  const float total = oldTime + t;
  // Two empty segments keep the level of the last one.
  if (!(total > 0)) return static_cast<float>(level);
  // An average of 2 over 10 seconds followed by 5 seconds at level 5 gives (5 x 5 + 2 x 10) / 15 =
  // 3.
  return (static_cast<float>(level) * t + average * oldTime) / total;
}

// Fills slots from the front and leaves those after the last entry as they were. A record used
// before must be emptied first, or old keys stay behind the new ones.
template <class V, size_t N>
void Export(const InsertionMap<V>& map, StatsTableSerializable<V, N>& out, const char* table, int userIndex) {
  size_t i = 0;
  for (const auto& [k, v] : map) {
    if (i >= N) {
      platform::log::Warn("Statistics: player {}'s {} holds {} keys, only {} fit the record; '{}' and later are left out",
                          userIndex, table, map.size(), N, k);
      break;
    }
    out.keys[i] = k;
    out.values[i] = v;
    ++i;
  }
}

// An empty key marks an unused slot, which is why the Add methods refuse empty names. Values are
// assigned, not added, and entries already in the map remain, so the caller clears it beforehand.
template <class V, size_t N>
void Import(const StatsTableSerializable<V, N>& in, InsertionMap<V>& map) {
  for (size_t i = 0; i < N; ++i)
    if (!in.keys[i].empty()) map.At(in.keys[i]) = in.values[i];
}

template <class V, size_t N>
void Empty(StatsTableSerializable<V, N>& t) {
  t.keys.fill(std::string());
  t.values.fill(V{});
}

}  // namespace

void TotalUnitDamageCalculator::AddDamageValue(const std::string& name, int value, int u, bool isHeal) {
  if (name.empty() || !ValidIndex(u, "AddDamageValue")) return;
  // Heals get their own key, so "X" is stored as "X Heal" in the heal table. The critical heal
  // table keeps the plain name.
  if (isHeal) Add(UserHealValues[static_cast<size_t>(u)], name + " Heal", value);
  else Add(UserDamageValues[static_cast<size_t>(u)], name, value);
}

void TotalUnitDamageCalculator::AddExpectedDamageValue(const std::string& name, int value, int u, bool isHeal) {
  // There is no table for expected healing, so heals are dropped here.
  if (name.empty() || isHeal || !ValidIndex(u, "AddExpectedDamageValue")) return;
  Add(UserExpectedDamageValues[static_cast<size_t>(u)], name, value);
}

void TotalUnitDamageCalculator::AddCriticalDamageValue(const std::string& name, int value, int u, bool isHeal) {
  // An empty name would take a slot of the record without naming a kind.
  if (name.empty() || !ValidIndex(u, "AddCriticalDamageValue")) return;
  Add((isHeal ? UserCriticalDamageHealValues : UserCriticalDamageValues)[static_cast<size_t>(u)], name, value);
}

void TotalUnitDamageCalculator::AddUnitHeroExtraValue(const std::string& name, int u, core::UnitHeroExtraValue kind,
                                                      float value) {
  if (name.empty() || !ValidIndex(u, "AddUnitHeroExtraValue")) return;
  // At makes the row even when value is 0, so unlike the damage tables a name can appear here with
  // nothing counted.
  UnitHeroExtraValues& r = UnitHeroExtraValuesTable[static_cast<size_t>(u)].At(name);
  // Kills are whole numbers although value is a float. The first two kinds below add the float
  // itself and skip this conversion.
  const long long whole = battle::enemies::SaturatingTruncate(value);
  auto add = [whole](int32_t& total) { total = Saturated(total + whole); };
  switch (kind) {
    case core::UnitHeroExtraValue::FirstValue: r.first_value += value; break;
    case core::UnitHeroExtraValue::SecondValue: r.second_value += value; break;
    case core::UnitHeroExtraValue::MobKill: add(r.mob_kill_value); break;
    case core::UnitHeroExtraValue::SmallMobKill: add(r.small_mob_kill_value); break;
    case core::UnitHeroExtraValue::MinibossKill: add(r.miniboss_kill_value); break;
    case core::UnitHeroExtraValue::BossKill: add(r.boss_kill_value); break;
  }
}

void TotalUnitDamageCalculator::CalculateTimerValue(const std::string& name, float t, int u, int mergeLevel,
                                                    int powerUpLevel) {
  if (name.empty() || !ValidIndex(u, "CalculateTimerValue")) return;
  const size_t p = static_cast<size_t>(u);
  // Looked up with Find before At creates the entry, since afterwards a new name could not be told
  // from one with zero seconds.
  const float* old = UserUnitTimerValues[p].Find(name);
  const bool isNew = old == nullptr;
  // Copied out of the table because the next line overwrites it, and both averages need the time
  // before this segment.
  const float oldTime = isNew ? 0.0f : *old;
  UserUnitTimerValues[p].At(name) = oldTime + t;
  // The two references point into different tables, so creating the second entry cannot disturb
  // the first.
  float& merge = UserAverageMergeLevelValues[p].At(name);
  float& power = UserAveragePowerUpLevelValues[p].At(name);
  // A new name starts at its level as it is. Later segments are weighted by their length, so a
  // level held briefly counts little.
  merge = isNew ? static_cast<float>(mergeLevel) : Weighted(merge, oldTime, t, mergeLevel);
  power = isNew ? static_cast<float>(powerUpLevel) : Weighted(power, oldTime, t, powerUpLevel);
}

void TotalUnitDamageCalculator::CalculateDPSValues() {
  for (size_t p = 0; p < 2; ++p) {
    auto fill = [&](const InsertionMap<int>& damage, InsertionMap<float>& out) {
      for (const auto& [name, value] : damage) {
        const float* seconds = UserUnitTimerValues[p].Find(name);
        // 600 damage over 30 seconds gives 20. A name without time is skipped, which avoids a
        // division by zero and leaves any earlier rate in place. Damage and timer entries meet by
        // name, so both must be recorded under the same one.
        if (seconds && *seconds > 0) out.At(name) = static_cast<float>(value) / *seconds;
      }
    };
    fill(UserDamageValues[p], UserDPSValues[p]);
    fill(UserExpectedDamageValues[p], UserExpectedDPSValues[p]);
  }
}

// Empties the records but does not fill them; GetUserStats does that from the live tables, which
// stay untouched here.
void TotalUnitDamageCalculator::UpdateDamageValues() {
  CalculateDPSValues();
  ResetGameStats();
}

void TotalUnitDamageCalculator::ResetGameStats() {
  // Handles both players' records. A table added to the record needs a line here as well as in
  // GetUserStats and SetUserStats, or its old entries survive a reset.
  for (UserStatsSerializable* r : {&gameStatsSerializable.user1_stats, &gameStatsSerializable.user2_stats}) {
    Empty(r->damage_values);
    Empty(r->expected_damage_values);
    Empty(r->heal_values);
    Empty(r->critical_damage_values);
    Empty(r->critical_damage_heal_values);
    Empty(r->timerValues);
    Empty(r->dps_values);
    Empty(r->expected_dps_values);
    Empty(r->merge_level_values);
    Empty(r->powerup_level_values);
    Empty(r->unit_hero_extra_values);
  }
}

UserStatsSerializable TotalUnitDamageCalculator::GetUserStats(int userIndex) {
  // An index other than 0 means the second player, so the arrays are never indexed out of range.
  const size_t p = userIndex == 0 ? 0 : 1;
  UserStatsSerializable& r = p == 0 ? gameStatsSerializable.user1_stats : gameStatsSerializable.user2_stats;
  const int u = static_cast<int>(p);
  Export(UserDamageValues[p], r.damage_values, "damage table", u);
  Export(UserExpectedDamageValues[p], r.expected_damage_values, "expected damage table", u);
  Export(UserHealValues[p], r.heal_values, "heal table", u);
  Export(UserCriticalDamageValues[p], r.critical_damage_values, "critical damage table", u);
  Export(UserCriticalDamageHealValues[p], r.critical_damage_heal_values, "critical heal table", u);
  Export(UserUnitTimerValues[p], r.timerValues, "timer table", u);
  Export(UserDPSValues[p], r.dps_values, "damage per second table", u);
  Export(UserExpectedDPSValues[p], r.expected_dps_values, "expected damage per second table", u);
  Export(UserAverageMergeLevelValues[p], r.merge_level_values, "merge level table", u);
  Export(UserAveragePowerUpLevelValues[p], r.powerup_level_values, "power-up level table", u);
  Export(UnitHeroExtraValuesTable[p], r.unit_hero_extra_values, "extra value table", u);
  // Returned as a copy; the member record keeps the same contents until the next export or reset.
  return r;
}

void TotalUnitDamageCalculator::SetUserStats(const UserStatsSerializable& userStats,
                                             const UserStatsSerializable& opponentStats) {
  // The int tables and the float tables have different types, so one list cannot hold both and
  // each kind has its own loop. Everything is cleared before importing, so names missing from the
  // records do not linger.
  for (auto* t : {&UserDamageValues, &UserExpectedDamageValues, &UserHealValues, &UserCriticalDamageValues,
                  &UserCriticalDamageHealValues})
    for (auto& m : *t) m.Clear();
  for (auto* t : {&UserUnitTimerValues, &UserDPSValues, &UserExpectedDPSValues, &UserAverageMergeLevelValues,
                  &UserAveragePowerUpLevelValues})
    for (auto& m : *t) m.Clear();
  for (auto& m : UnitHeroExtraValuesTable) m.Clear();
  // The position decides the player: the first argument becomes player 0 and the second player 1.
  const UserStatsSerializable* records[2] = {&userStats, &opponentStats};
  for (size_t p = 0; p < 2; ++p) {
    const UserStatsSerializable& r = *records[p];
    Import(r.damage_values, UserDamageValues[p]);
    Import(r.expected_damage_values, UserExpectedDamageValues[p]);
    Import(r.heal_values, UserHealValues[p]);
    Import(r.critical_damage_values, UserCriticalDamageValues[p]);
    Import(r.critical_damage_heal_values, UserCriticalDamageHealValues[p]);
    Import(r.timerValues, UserUnitTimerValues[p]);
    // The rates are taken from the record as they are, not worked out again from damage and time.
    Import(r.dps_values, UserDPSValues[p]);
    Import(r.expected_dps_values, UserExpectedDPSValues[p]);
    Import(r.merge_level_values, UserAverageMergeLevelValues[p]);
    Import(r.powerup_level_values, UserAveragePowerUpLevelValues[p]);
    Import(r.unit_hero_extra_values, UnitHeroExtraValuesTable[p]);
  }
}

namespace {
// Maps any index but 1 to player 0, so the totals below need no range check and log nothing.
size_t P(int u) { return u == 1 ? 1 : 0; }
}  // namespace

int TotalUnitDamageCalculator::TotalDamageOf(int u) const { return Sum(UserDamageValues[P(u)]); }
int TotalUnitDamageCalculator::TotalExpectedDamageOf(int u) const { return Sum(UserExpectedDamageValues[P(u)]); }
int TotalUnitDamageCalculator::TotalCriticalDamageOf(int u) const { return Sum(UserCriticalDamageValues[P(u)]); }
int TotalUnitDamageCalculator::TotalCriticalDamageHealOf(int u) const {
  return Sum(UserCriticalDamageHealValues[P(u)]);
}
// Sums the heal table alone. Critical heals have a separate total and are not added in.
int TotalUnitDamageCalculator::TotalHealOf(int u) const { return Sum(UserHealValues[P(u)]); }
int TotalUnitDamageCalculator::TotalMobKillOf(int u) const {
  return SumKills(UnitHeroExtraValuesTable[P(u)], [](const UnitHeroExtraValues& v) { return v.mob_kill_value; });
}
int TotalUnitDamageCalculator::TotalSmallMobKillOf(int u) const {
  return SumKills(UnitHeroExtraValuesTable[P(u)], [](const UnitHeroExtraValues& v) { return v.small_mob_kill_value; });
}
int TotalUnitDamageCalculator::TotalMiniBossKillOf(int u) const {
  return SumKills(UnitHeroExtraValuesTable[P(u)], [](const UnitHeroExtraValues& v) { return v.miniboss_kill_value; });
}
int TotalUnitDamageCalculator::TotalBossKillOf(int u) const {
  return SumKills(UnitHeroExtraValuesTable[P(u)], [](const UnitHeroExtraValues& v) { return v.boss_kill_value; });
}
int TotalUnitDamageCalculator::TotalKillOf(int u) const {
  return SumKills(UnitHeroExtraValuesTable[P(u)], [](const UnitHeroExtraValues& v) {
    // The first value is widened so that the whole addition runs in long long: four int32 counts
    // near their limit would overflow before the clamp in SumKills.
    return static_cast<long long>(v.mob_kill_value) + v.small_mob_kill_value + v.miniboss_kill_value + v.boss_kill_value;
  });
}

}  // namespace battle::flow
