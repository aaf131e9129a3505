// The backend's end-of-match replies: one player's result as the backend
// computes it (and its pre-computed win and lose forms), the chest it
// grants, and a co-op player's key reward. The match server, the battle flow
// and the phone's backend client all read them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/serialize_extension.h"

namespace core {

// The chest a match end grants; the defaults are the no-chest state.
struct UserEndGameChestSerializable {
  std::string id;  // empty: no chest
  int32_t arena = 1;
  bool has_chest_slot = true;
  int64_t opening_time = 0;
  bool operator==(const UserEndGameChestSerializable&) const = default;
};

struct UserGetEndGameSerializable {
  int32_t trophy = 0;
  int32_t gold = 0;
  float win_rate = 0;
  bool is_win = false;
  int32_t opponentTrophyChange = 0;
  int32_t tokenChange = 0;
  int32_t opponentTrophy = 0;
  int32_t opponentWinRate = 0;
  std::string chest_id;
  // None for a result the match server made itself (friendly and event matches).
  std::optional<UserEndGameChestSerializable> userEndGameChestSerializable;

  bool operator==(const UserGetEndGameSerializable&) const = default;
  // The result of a match that changes nothing (friendly and event matches).
  static UserGetEndGameSerializable FriendlyResultSerializable(bool success);
};

// A 32-bit whole-number field of a JSON object (a bool as 0/1); false when
// missing, out of range or of another kind.
bool ReadInt32(const nlohmann::json& o, const char* key, int32_t& out);
// The backend's answer to a PvP report: its four required values ("trophy",
// "gold", "win_rate", "opponent_trophy_change") and its "chest" (none when
// it names no chest id). Throws std::runtime_error naming what is missing.
void ReadResultValues(const nlohmann::json& data, UserGetEndGameSerializable& r);
void ReadChest(const nlohmann::json& data, UserEndGameChestSerializable& chest);

struct CachedUserGetEndGameSerializable {
  UserGetEndGameSerializable win_result;
  UserGetEndGameSerializable lose_result;
  const UserGetEndGameSerializable& GetResult(bool isWin) const { return isWin ? win_result : lose_result; }
};

// One player's co-op result: the key reward, 0 for a player found away.
struct UserGetCoopEndGameSerializable {
  int32_t key = 0;
  bool isAfk = false;
  bool operator==(const UserGetCoopEndGameSerializable&) const = default;
};

template <>
struct RecordCodec<UserGetEndGameSerializable> {
  static constexpr std::string_view kKind = "UserGetEndGameSerializable";
  static void Write(platform::BinaryWriter& w, const UserGetEndGameSerializable& r);
  static void Read(RecordReader& in, UserGetEndGameSerializable& r);
};
template <>
struct RecordCodec<UserGetCoopEndGameSerializable> {
  static constexpr std::string_view kKind = "UserGetCoopEndGameSerializable";
  static void Write(platform::BinaryWriter& w, const UserGetCoopEndGameSerializable& r);
  static void Read(RecordReader& in, UserGetCoopEndGameSerializable& r);
};

}  // namespace core
