/*
 * Reads match results from JSON replies and converts the end-of-game records to and from a binary
 * form. The JSON readers check kinds and ranges, and throw std::runtime_error when a required
 * value is missing or unusable. The binary codecs write no field names or tags, so each Read must
 * take the fields in exactly the order and width its Write used.
 */
#include "core/match_end_records.h"

#include <climits>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace core {

using nlohmann::json;

// Returns false and leaves out untouched when the key is absent or the value does not fit.
// Booleans count as 1 or 0, while a fractional type is refused even for a whole value such as 3.0.
// The value is fetched as 64 bits first so that 2147483648 fails the range test and is not
// truncated.
bool ReadInt32(const json& o, const char* key, int32_t& out) {
  if (!o.is_object()) return false;
  const auto it = o.find(key);
  if (it == o.end()) return false;
  if (it->is_boolean()) {
    out = it->get<bool>() ? 1 : 0;
    return true;
  }
  if (!it->is_number_integer()) return false;
  const auto v = it->get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// A missing chest, or one whose id is absent, null or empty, means no chest and resets the output
// to its defaults. Once there is an id, the other three fields are mandatory.
void ReadChest(const json& data, UserEndGameChestSerializable& chest) {
  const json* c = data.is_object() && data.contains("chest") && data["chest"].is_object() ? &data["chest"] : nullptr;
  const auto id = c ? c->find("id") : json::const_iterator();
  // An id that is not a string is kept as its JSON text, so the number 17 becomes "17". The !c
  // test must come first, because id is only a default iterator when there is no chest object.
  const std::string text = !c || id == c->end() || id->is_null() ? std::string()
                           : id->is_string()                     ? id->get<std::string>()
                                                                 : id->dump();
  if (text.empty()) {
    chest = {};
    return;
  }
  // Everything is checked before the first assignment, with arena held in a local, so a throw
  // leaves the caller's chest as it was.
  int32_t arena = 0;
  if (!c->contains("opening_time") || !(*c)["opening_time"].is_number_integer() || !ReadInt32(*c, "arena", arena) ||
      !c->contains("has_chest_slot") || !(*c)["has_chest_slot"].is_boolean())
    throw std::runtime_error("the chest lacks opening_time, arena or has_chest_slot");
  chest.id = text;
  chest.opening_time = (*c)["opening_time"].get<int64_t>();
  chest.arena = arena;
  chest.has_chest_slot = (*c)["has_chest_slot"].get<bool>();
}

// Fills only the four values named below and leaves the rest of r alone. The integers are stored
// as they are read, so a throw can leave r partly updated. win_rate may be an integer or a
// fraction in the JSON.
void ReadResultValues(const json& data, UserGetEndGameSerializable& r) {
  if (!data.is_object()) throw std::runtime_error("the result is not an object");
  if (!ReadInt32(data, "trophy", r.trophy) || !ReadInt32(data, "gold", r.gold) ||
      !ReadInt32(data, "opponent_trophy_change", r.opponentTrophyChange) || !data.contains("win_rate") ||
      !data["win_rate"].is_number())
    throw std::runtime_error("the result lacks trophy, gold, win_rate or opponent_trophy_change");
  r.win_rate = data["win_rate"].get<float>();
}

// Only the win flag is set; the other fields keep their defaults.
UserGetEndGameSerializable UserGetEndGameSerializable::FriendlyResultSerializable(bool success) {
  UserGetEndGameSerializable r;
  r.is_win = success;
  return r;
}

namespace {
constexpr size_t kMaxText = 256;
}  // namespace

// A change to the order or type of a field here must be made in Read below as well, since a
// mismatch shifts every later value.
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
  // Clears a chest left from earlier use of r, because nothing below touches the field when the
  // presence flag is false.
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
