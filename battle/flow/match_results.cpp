/*
 * Turns one player's match statistics and end-of-match logs into a flat run of values and back.
 * The statistics codec handles eleven tables and then hands over to the logs codec, so the logs
 * come last. No field names are written here, so each Read must take values in the order and type
 * its Write put them. A table's slot count is checked on reading; a mismatch fails the shared
 * RecordReader, whose ok() guards the slots and the logs that follow.
 */
#include "battle/flow/match_results.h"

namespace core {

namespace {
constexpr size_t kMaxText = 256;
// Passed as the limit for each list separately, not for the sum of a record's lists.
constexpr size_t kMaxWaves = 4096;

void WriteInts(platform::BinaryWriter& w, const std::vector<int32_t>& v) {
  w.WriteArray(v, [](platform::BinaryWriter& o, int32_t x) { o.WriteInt32(x); });
}
std::vector<int32_t> ReadInts(platform::BinaryReader& in) {
  return in.ReadArray<int32_t>([](platform::BinaryReader& i) { return i.ReadInt32(); }, kMaxWaves, 4);
}
}  // namespace





void RecordCodec<battle::flow::MatchEndLogsSerializable>::Write(platform::BinaryWriter& w,
                                                               const battle::flow::MatchEndLogsSerializable& r) {
  for (int32_t v : {r.ServertotalManaGained, r.ServertotalSummonAmount, r.ServertotalPowerUp, r.ServertotalMergeAmount,
                    r.ServertotalHeroSpellAmount, r.ServertotalSpellSpent, r.ServertotalSummonSpent,
                    r.ServertotalPowerupSpent, r.ServermanaSpent, r.ServerHeroSpellUseAmount}) {
    w.WriteInt32(v);
  }
  w.WriteInt64(r.ServerMatchLength);
  w.WriteArray(r.ServerArenaModifierByWaves, [](platform::BinaryWriter& o, const std::string& s) { o.WriteString(s); });
  // These five lists share one type and carry no label, so swapping two here without the same swap
  // in Read would exchange their contents without an error.
  WriteInts(w, r.ServerManaGainedByWavesFirstUser);
  WriteInts(w, r.ServerPowerUpByWavesFirstUser);
  WriteInts(w, r.ServerMergeAmountByWavesFirstUser);
  WriteInts(w, r.ServerSummonAmountByWavesFirstUser);
  WriteInts(w, r.ServermanaSpentByWavesFirstUser);
}

void RecordCodec<battle::flow::MatchEndLogsSerializable>::Read(RecordReader& rr,
                                                              battle::flow::MatchEndLogsSerializable& r) {
  auto& in = rr.in();
  // Pointers, because a braced list of the values would hold copies and the fields would stay
  // unset. The order is that of the loop in Write.
  for (int32_t* v : {&r.ServertotalManaGained, &r.ServertotalSummonAmount, &r.ServertotalPowerUp,
                     &r.ServertotalMergeAmount, &r.ServertotalHeroSpellAmount, &r.ServertotalSpellSpent,
                     &r.ServertotalSummonSpent, &r.ServertotalPowerupSpent, &r.ServermanaSpent,
                     &r.ServerHeroSpellUseAmount}) {
    *v = in.ReadInt32();
  }
  r.ServerMatchLength = in.ReadInt64();
  r.ServerArenaModifierByWaves =
      in.ReadArray<std::string>([](platform::BinaryReader& i) { return i.ReadString(kMaxText); }, kMaxWaves, 4);
  r.ServerManaGainedByWavesFirstUser = ReadInts(in);
  r.ServerPowerUpByWavesFirstUser = ReadInts(in);
  r.ServerMergeAmountByWavesFirstUser = ReadInts(in);
  r.ServerSummonAmountByWavesFirstUser = ReadInts(in);
  r.ServermanaSpentByWavesFirstUser = ReadInts(in);
}

namespace {
// The overload is chosen by a table's value type V. A new one must be declared above WriteTable:
// for built-in or battle::flow types, argument-dependent lookup does not search this namespace.
void WriteValue(platform::BinaryWriter& w, int32_t v) { w.WriteInt32(v); }
void WriteValue(platform::BinaryWriter& w, float v) { w.WriteFloat(v); }
void WriteValue(platform::BinaryWriter& w, const battle::flow::UnitHeroExtraValues& v) {
  w.WriteFloat(v.first_value);
  w.WriteFloat(v.second_value);
  for (int32_t k : {v.mob_kill_value, v.small_mob_kill_value, v.miniboss_kill_value, v.boss_kill_value}) w.WriteInt32(k);
}
void ReadValue(platform::BinaryReader& in, int32_t& v) { v = in.ReadInt32(); }
void ReadValue(platform::BinaryReader& in, float& v) { v = in.ReadFloat(); }
void ReadValue(platform::BinaryReader& in, battle::flow::UnitHeroExtraValues& v) {
  v.first_value = in.ReadFloat();
  v.second_value = in.ReadFloat();
  for (int32_t* k : {&v.mob_kill_value, &v.small_mob_kill_value, &v.miniboss_kill_value, &v.boss_kill_value})
    *k = in.ReadInt32();
}

// A table as its slot count, then key and value slot by slot.
template <class V, size_t N>
void WriteTable(platform::BinaryWriter& w, const battle::flow::StatsTableSerializable<V, N>& t) {
  // One byte holds the count, so N may be at most 255. The hero extras table writes 6, the others
  // 5.
  w.WriteByte(static_cast<uint8_t>(N));
  for (size_t i = 0; i < N; ++i) {
    // Empty slots are written too, which keeps positions fixed: slot 5 of the hero extras stays
    // the hero's even when earlier keys are empty.
    w.WriteString(t.keys[i]);
    WriteValue(w, t.values[i]);
  }
}
template <class V, size_t N>
void ReadTable(RecordReader& rr, battle::flow::StatsTableSerializable<V, N>& t) {
  auto& in = rr.in();
  if (in.ReadByte() != N) {
    rr.Fail("statistics table of another slot count");
    return;
  }
  // After a failure a later table still reads its count byte, but even a matching count fills
  // nothing because ok() is tested before each slot. Slots read before a failure keep their new
  // values.
  for (size_t i = 0; i < N && rr.ok(); ++i) {
    t.keys[i] = in.ReadString(kMaxText);
    ReadValue(in, t.values[i]);
  }
}
}  // namespace

void RecordCodec<battle::flow::UserStatsSerializable>::Write(platform::BinaryWriter& w,
                                                            const battle::flow::UserStatsSerializable& r) {
  WriteTable(w, r.damage_values);
  WriteTable(w, r.expected_damage_values);
  WriteTable(w, r.heal_values);
  WriteTable(w, r.critical_damage_values);
  WriteTable(w, r.critical_damage_heal_values);
  WriteTable(w, r.timerValues);
  WriteTable(w, r.dps_values);
  WriteTable(w, r.expected_dps_values);
  WriteTable(w, r.merge_level_values);
  WriteTable(w, r.powerup_level_values);
  WriteTable(w, r.unit_hero_extra_values);
  RecordCodec<battle::flow::MatchEndLogsSerializable>::Write(w, r.match_end_logs);
}

void RecordCodec<battle::flow::UserStatsSerializable>::Read(RecordReader& rr, battle::flow::UserStatsSerializable& r) {
  // The first five tables are one and the same C++ type, as are the next five, so neither the
  // compiler nor the slot count check notices two swapped lines.
  ReadTable(rr, r.damage_values);
  ReadTable(rr, r.expected_damage_values);
  ReadTable(rr, r.heal_values);
  ReadTable(rr, r.critical_damage_values);
  ReadTable(rr, r.critical_damage_heal_values);
  ReadTable(rr, r.timerValues);
  ReadTable(rr, r.dps_values);
  ReadTable(rr, r.expected_dps_values);
  ReadTable(rr, r.merge_level_values);
  ReadTable(rr, r.powerup_level_values);
  ReadTable(rr, r.unit_hero_extra_values);
  // After a failed table the position in the input no longer matches the layout, so the logs are
  // left as the caller passed them.
  if (rr.ok()) rr.ReadNested(r.match_end_logs);
}

}  // namespace core
