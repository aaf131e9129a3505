#pragma once
// The running-match answer ("IsMatchFound", "GameSessionInfo", "Host",
// "Port") made from the record a match server stored for a player. Header
// only, so the matchmaking stand-in answers its check the same way without
// linking the local backend.
#include <optional>

#include <nlohmann/json.hpp>

namespace backend::local {

// None when the record is not an object or holds no session information.
inline std::optional<nlohmann::json> RunningMatchAnswer(const nlohmann::json& record) {
  if (!record.is_object()) return std::nullopt;
  const nlohmann::json info = record.value("game_session_info", nlohmann::json::object());
  if (!info.is_object()) return std::nullopt;
  return nlohmann::json{{"IsMatchFound", true},
                        {"GameSessionInfo",
                         {{"MatchId", info.value("match_id", "")},
                          {"GameMode", info.value("game_mode", "pvp")},
                          {"IsFriendly", info.value("is_friendly", false) ? 1 : 0},
                          {"IsBotMatch", info.value("is_bot_match", false)},
                          {"EventId", info.value("event_id", "")},
                          {"Arena", info.value("arena", 0)}}},
                        {"Host", record.value("host", "")},
                        {"Port", record.value("port", 0)}};
}

}  // namespace backend::local
