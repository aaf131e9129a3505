#include "battle/flow/match_results.h"

namespace battle::flow {

UserGetEndGameSerializable UserGetEndGameSerializable::FriendlyResultSerializable(bool success) {
  UserGetEndGameSerializable r;
  r.is_win = success;
  return r;
}

}  // namespace battle::flow

namespace core {

namespace {
constexpr size_t kMaxText = 256;
constexpr size_t kMaxWaves = 4096;

void WriteInts(platform::BinaryWriter& w, const std::vector<int32_t>& v) {
  w.WriteArray(v, [](platform::BinaryWriter& o, int32_t x) { o.WriteInt32(x); });
}
std::vector<int32_t> ReadInts(platform::BinaryReader& in) {
  return in.ReadArray<int32_t>([](platform::BinaryReader& i) { return i.ReadInt32(); }, kMaxWaves, 4);
}
}  // namespace

void RecordCodec<battle::flow::UserGetEndGameSerializable>::Write(platform::BinaryWriter& w,
                                                                 const battle::flow::UserGetEndGameSerializable& r) {
  w.WriteInt32(r.trophy);
  w.WriteInt32(r.gold);
  w.WriteFloat(r.win_rate);
  w.WriteBool(r.is_win);
  w.WriteInt32(r.opponentTrophyChange);
  w.WriteInt32(r.tokenChange);
  w.WriteInt32(r.opponentTrophy);
  w.WriteInt32(r.opponentWinRate);
  w.WriteString(r.chest_id);
  // The chest follows its presence flag, field by field in declaration order.
  w.WriteBool(r.userEndGameChestSerializable.has_value());
  if (const auto& c = r.userEndGameChestSerializable) {
    w.WriteString(c->id);
    w.WriteInt32(c->arena);
    w.WriteBool(c->has_chest_slot);
    w.WriteInt64(c->opening_time);
  }
}

void RecordCodec<battle::flow::UserGetCoopEndGameSerializable>::Write(platform::BinaryWriter& w,
                                                                     const battle::flow::UserGetCoopEndGameSerializable& r) {
  w.WriteInt32(r.key);
  w.WriteBool(r.isAfk);
}

void RecordCodec<battle::flow::UserGetCoopEndGameSerializable>::Read(RecordReader& rr,
                                                                    battle::flow::UserGetCoopEndGameSerializable& r) {
  auto& in = rr.in();
  r.key = in.ReadInt32();
  r.isAfk = in.ReadBool();
}

void RecordCodec<battle::flow::UserGetEndGameSerializable>::Read(RecordReader& rr,
                                                                battle::flow::UserGetEndGameSerializable& r) {
  auto& in = rr.in();
  r.trophy = in.ReadInt32();
  r.gold = in.ReadInt32();
  r.win_rate = in.ReadFloat();
  r.is_win = in.ReadBool();
  r.opponentTrophyChange = in.ReadInt32();
  r.tokenChange = in.ReadInt32();
  r.opponentTrophy = in.ReadInt32();
  r.opponentWinRate = in.ReadInt32();
  r.chest_id = in.ReadString(kMaxText);
  r.userEndGameChestSerializable.reset();
  if (in.ReadBool()) {
    battle::flow::UserEndGameChestSerializable c;
    c.id = in.ReadString(kMaxText);
    c.arena = in.ReadInt32();
    c.has_chest_slot = in.ReadBool();
    c.opening_time = in.ReadInt64();
    r.userEndGameChestSerializable = std::move(c);
  }
}

void RecordCodec<battle::flow::MatchEndLogsSerializable>::Write(platform::BinaryWriter& w,
                                                               const battle::flow::MatchEndLogsSerializable& r) {
  for (int32_t v : {r.ServertotalManaGained, r.ServertotalSummonAmount, r.ServertotalPowerUp, r.ServertotalMergeAmount,
                    r.ServertotalHeroSpellAmount, r.ServertotalSpellSpent, r.ServertotalSummonSpent,
                    r.ServertotalPowerupSpent, r.ServermanaSpent, r.ServerHeroSpellUseAmount}) {
    w.WriteInt32(v);
  }
  w.WriteInt64(r.ServerMatchLength);
  w.WriteArray(r.ServerArenaModifierByWaves, [](platform::BinaryWriter& o, const std::string& s) { o.WriteString(s); });
  WriteInts(w, r.ServerManaGainedByWavesFirstUser);
  WriteInts(w, r.ServerPowerUpByWavesFirstUser);
  WriteInts(w, r.ServerMergeAmountByWavesFirstUser);
  WriteInts(w, r.ServerSummonAmountByWavesFirstUser);
  WriteInts(w, r.ServermanaSpentByWavesFirstUser);
}

void RecordCodec<battle::flow::MatchEndLogsSerializable>::Read(RecordReader& rr,
                                                              battle::flow::MatchEndLogsSerializable& r) {
  auto& in = rr.in();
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

void RecordCodec<battle::flow::UserStatsSerializable>::Write(platform::BinaryWriter& w,
                                                            const battle::flow::UserStatsSerializable& r) {
  RecordCodec<battle::flow::MatchEndLogsSerializable>::Write(w, r.match_end_logs);
}

void RecordCodec<battle::flow::UserStatsSerializable>::Read(RecordReader& rr, battle::flow::UserStatsSerializable& r) {
  rr.ReadNested(r.match_end_logs);
}

}  // namespace core
