#include "core/match_end_records.h"

namespace core {

UserGetEndGameSerializable UserGetEndGameSerializable::FriendlyResultSerializable(bool success) {
  UserGetEndGameSerializable r;
  r.is_win = success;
  return r;
}

namespace {
constexpr size_t kMaxText = 256;
}  // namespace

void RecordCodec<UserGetEndGameSerializable>::Write(platform::BinaryWriter& w,
                                                                 const UserGetEndGameSerializable& r) {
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

void RecordCodec<UserGetCoopEndGameSerializable>::Write(platform::BinaryWriter& w,
                                                                     const UserGetCoopEndGameSerializable& r) {
  w.WriteInt32(r.key);
  w.WriteBool(r.isAfk);
}

void RecordCodec<UserGetCoopEndGameSerializable>::Read(RecordReader& rr,
                                                                    UserGetCoopEndGameSerializable& r) {
  auto& in = rr.in();
  r.key = in.ReadInt32();
  r.isAfk = in.ReadBool();
}

void RecordCodec<UserGetEndGameSerializable>::Read(RecordReader& rr,
                                                                UserGetEndGameSerializable& r) {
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
    UserEndGameChestSerializable c;
    c.id = in.ReadString(kMaxText);
    c.arena = in.ReadInt32();
    c.has_chest_slot = in.ReadBool();
    c.opening_time = in.ReadInt64();
    r.userEndGameChestSerializable = std::move(c);
  }
}

}  // namespace core
