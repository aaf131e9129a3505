#pragma once
// The running-match answer ("IsMatchFound", "GameSessionInfo", "Host",
// "Port") made from the record a match server stored for a player. Header
// only, so the matchmaking stand-in answers its check the same way without
// linking the local backend.
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/base/json.h"

namespace backend::local {

// None when the record is not an object or holds no session information.
// A member of another kind than the answer's reads as its default.
inline std::optional<nlohmann::json> RunningMatchAnswer(const nlohmann::json& record) {
  namespace pj = platform::json;
  if (!record.is_object()) return std::nullopt;
  const auto found = record.find("game_session_info");
  const nlohmann::json info = found == record.end() ? nlohmann::json::object() : *found;
  if (!info.is_object()) return std::nullopt;
  return nlohmann::json{{"IsMatchFound", true},
                        {"GameSessionInfo",
                         {{"MatchId", pj::Get<std::string>(info, "match_id", "")},
                          {"GameMode", pj::Get<std::string>(info, "game_mode", "pvp")},
                          {"IsFriendly", pj::Get<bool>(info, "is_friendly", false) ? 1 : 0},
                          {"IsBotMatch", pj::Get<bool>(info, "is_bot_match", false)},
                          {"EventId", pj::Get<std::string>(info, "event_id", "")},
                          {"Arena", pj::Get<int32_t>(info, "arena", 0)}}},
                        {"Host", pj::Get<std::string>(record, "host", "")},
                        {"Port", pj::Get<int32_t>(record, "port", 0)}};
}

}  // namespace backend::local
