// The matchmaking service's outgoing side: the connection address and every
// record the phone sends over the matchmaking websocket, written as JSON with
// every field present, in declaration order. Incoming messages are in
// matchmaking_response.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/enums.h"
#include "platform/base/result.h"

namespace network::matchmaking {

// The "type" of every outgoing message.
struct MatchmakingMessages {
  static constexpr const char* START_MATCHMAKING = "start_matchmaking";
  static constexpr const char* START_EVENT_MATCHMAKING = "start_event_matchmaking";
  static constexpr const char* START_MATCHMAKING_COOP = "start_coop_matchmaking";
  static constexpr const char* RECONNECT_TO_MATCH = "reconnect_match";  // reserved, never sent
  static constexpr const char* CREATE_ROOM = "create_room";             // reserved, never sent
  static constexpr const char* CREATE_ROOM_COOP = "create_room_coop";   // reserved, never sent
  static constexpr const char* CONNECT_TO_ROOM = "connect_room";
  static constexpr const char* CONNECT_TO_ROOM_COOP = "connect_room_coop";
  static constexpr const char* CANCEL_MATCHMAKING = "cancel_matchmaking";
  static constexpr const char* ACCEPT_MATCH = "accept_match";
};

// One hosting region and the round trip to it in milliseconds.
struct LatencyItem {
  std::string region;
  int64_t latencyInMs = 0;
  bool operator==(const LatencyItem&) const = default;
};

struct PlayerData {
  std::string PlayerId;
  int32_t Arena = 0;
  int32_t RandomArena = 0;  // the arena the match is shown in, or -1
  std::vector<std::string> RecentOpponents;
  std::vector<LatencyItem> latencyData;
};

// PvP start, co-op start and room join.
struct PvpMatchmakingSerializable {
  std::string type;
  matchmaking::PlayerData PlayerData;
  std::string roomCode;
};

struct PlayerEventData {
  std::string PlayerId;
  int32_t WinCount = 0;
  std::vector<LatencyItem> latencyData;
  std::vector<std::string> RecentOpponents;
};

struct EventMatchmakingSerializable {
  std::string type;
  std::string eventId;
  matchmaking::PlayerEventData PlayerData;
};

// Cancel and accept.
struct MatchmakingMessageSerializable {
  std::string type = MatchmakingMessages::CANCEL_MATCHMAKING;
  std::string PlayerId;
};

// The keep-alive: always {"online":1}.
struct OnlineSerializable {
  int32_t online = 1;
};

nlohmann::ordered_json ToJson(const LatencyItem& v);
nlohmann::ordered_json ToJson(const PlayerData& v);
nlohmann::ordered_json ToJson(const PvpMatchmakingSerializable& v);
nlohmann::ordered_json ToJson(const PlayerEventData& v);
nlohmann::ordered_json ToJson(const EventMatchmakingSerializable& v);
nlohmann::ordered_json ToJson(const MatchmakingMessageSerializable& v);
nlohmann::ordered_json ToJson(const OnlineSerializable& v);

// Compact JSON text of any record above, as sent.
template <class T>
std::string ToText(const T& record) {
  return ToJson(record).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The messages as the client fills them. lastOpponentId empty means unknown
// (no recent opponent is sent).
PvpMatchmakingSerializable MakePvpStart(std::string_view userId, int32_t arena, int32_t randomArena,
                                        std::string_view lastOpponentId,
                                        std::vector<LatencyItem> latencies);
// Co-op search: RandomArena is always -1.
PvpMatchmakingSerializable MakeCoopStart(std::string_view userId, int32_t arena,
                                         std::string_view lastOpponentId,
                                         std::vector<LatencyItem> latencies);
EventMatchmakingSerializable MakeEventStart(std::string_view userId, std::string_view eventId,
                                            int32_t winCount, std::string_view lastOpponentId,
                                            std::vector<LatencyItem> latencies);
// Joining a friendly room: Arena 0, no recent opponents, the code as decimal text.
PvpMatchmakingSerializable MakeRoomJoin(std::string_view userId, bool coop, int32_t randomArena,
                                        int32_t roomCode, std::vector<LatencyItem> latencies);
MatchmakingMessageSerializable MakeCancel(std::string_view userId);
MatchmakingMessageSerializable MakeAccept(std::string_view userId);

// The service address of each environment. PRODUCTION must be wss://; the
// others may be ws:// (local stand-ins).
struct MatchmakingEndpoints {
  std::string production;
  std::string staging;
  std::string development;  // also SERVER_TEST
  std::string test;
};

// Error codes of the address builders.
inline constexpr const char* kBadEnvironment = "matchmaking.bad_environment";
inline constexpr const char* kInsecureEndpoint = "matchmaking.insecure_endpoint";

// The endpoint for an environment; an unknown environment, or a PRODUCTION
// endpoint that is not wss://, is an error.
platform::Result<std::string> EndpointFor(core::KZEnvironment env, const MatchmakingEndpoints& endpoints);

// endpoint + "?user_id=..&version=..&operating_system=..", each value
// percent-encoded (RFC 3986 unreserved characters kept).
std::string MatchmakingAddress(std::string_view endpoint, std::string_view userId,
                               std::string_view version, std::string_view operatingSystem);
std::string PercentEncode(std::string_view value);

}  // namespace network::matchmaking
