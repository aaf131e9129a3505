// The matchmaking service's incoming side: every message the service sends,
// decoded and bounded before any handler runs, and the routing of each code to
// one handler. A message that is not an object, has an unknown "type", an
// over-long text, a port outside 1..65535 or a bad room code is refused as a
// whole, so the client drops it and keeps its state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"

namespace network::matchmaking {

enum class MatchmakingResponse : int32_t {
  HEARTBEAT = -1,
  POTENTIAL_MATCH_CREATED = 0,
  ACCEPTANCE_COMPLETED = 1,
  MATCHMAKING_COMPLETED = 2,
  MATCHMAKING_FAILED = 3,
  MATCHMAKING_TIMED_OUT = 4,
  MATCHMAKING_CANCELLED = 5,
  ROOM_CREATED = 6,
  INVALID_ROOM_CODE = 7,
  VERSION_CHECK_FAIL = 8,
  ALREADY_HAS_MATCH = 9,
};

// Bounds of what the decoder accepts.
inline constexpr size_t kMaxMessageBytes = 64 * 1024;  // whole incoming text
inline constexpr size_t kMaxFieldChars = 512;          // any one text field
inline constexpr size_t kMaxPlayers = 8;               // entries of "players"

// Error codes of the decoder.
inline constexpr const char* kTooLong = "matchmaking.too_long";
inline constexpr const char* kNotObject = "matchmaking.not_object";
inline constexpr const char* kBadType = "matchmaking.bad_type";
inline constexpr const char* kBadPort = "matchmaking.bad_port";
inline constexpr const char* kBadRoomCode = "matchmaking.bad_room_code";
inline constexpr const char* kBadField = "matchmaking.bad_field";

struct MatchedPlayer {
  std::string playerId;
  std::string playerSessionId;
  bool operator==(const MatchedPlayer&) const = default;
};

// The "data" of MATCHMAKING_COMPLETED.
struct MatchmakingCompletedData {
  std::vector<MatchedPlayer> players;
  std::string ipAddress;
  uint16_t port = 0;
  std::string gameSessionArn;  // the match id
  int32_t arena = 0;           // 0 when missing
  bool operator==(const MatchmakingCompletedData&) const = default;
};

// A match the player already belongs to (the service's ALREADY_HAS_MATCH data,
// the backend's login snapshot and active-match answer).
struct OngoingMatch {
  std::string MatchId;
  bool IsCoOp = false;      // "GameMode" is "coop"
  bool IsFriendly = false;  // "IsFriendly" as text is "1" (number or text)
  bool IsBotMatch = false;
  std::string EventId;      // empty when missing
  int32_t Arena = 0;        // number or decimal text; 0 when missing
  std::string Host;
  uint16_t Port = 0;
  bool operator==(const OngoingMatch&) const = default;
};

// Reads an ongoing-match object. No value: the object describes no match (not
// an object, "IsMatchFound" not true, or no object "GameSessionInfo"). Error:
// the object is hostile (over-long text, port outside 1..65535).
platform::Result<std::optional<OngoingMatch>> ReadOngoingMatch(const nlohmann::json& data);

// One decoded incoming message; only the fields of its code are filled.
struct MatchmakingMessage {
  MatchmakingResponse type = MatchmakingResponse::HEARTBEAT;
  bool acceptanceRequired = false;                       // POTENTIAL_MATCH_CREATED
  bool accepted = false;                                 // ACCEPTANCE_COMPLETED: "acceptance" is "Accepted"
  bool success = false;                                  // MATCHMAKING_COMPLETED, ROOM_CREATED
  std::optional<MatchmakingCompletedData> completed;     // no value: the data is unusable
  std::optional<int32_t> roomCode;                       // ROOM_CREATED: none when missing
  bool forceUpdate = false, maintenance = false, fail = false;  // VERSION_CHECK_FAIL
  std::optional<OngoingMatch> ongoing;                   // ALREADY_HAS_MATCH
};

// Decodes one incoming text. Completion data that is not an object, lacks a
// "players" array or carries a non-object player is kept as "unusable"
// (completed empty) because the client answers it with a running-match check.
platform::Result<MatchmakingMessage> DecodeMatchmakingMessage(std::string_view text);

// The client's side of each code; HEARTBEAT reaches no handler.
class MatchmakingHandlers {
 public:
  virtual ~MatchmakingHandlers() = default;
  virtual void MatchCreatedResponse(bool acceptanceRequired) = 0;
  virtual void AcceptanceCompletedResponse(bool accepted) = 0;
  virtual void MatchmakingCompletedResponse(bool success,
                                            const std::optional<MatchmakingCompletedData>& data) = 0;
  virtual void MatchmakingFailedResponse() = 0;
  virtual void MatchmakingTimedOutResponse() = 0;
  virtual void MatchmakingCancelledResponse() = 0;
  virtual void ProcessRoomCreatedResponse(bool success, std::optional<int32_t> roomCode) = 0;
  virtual void InvalidRoomCodeResponse() = 0;
  virtual void MatchmakingVersionCheckFailResponse(bool forceUpdate, bool maintenance, bool fail) = 0;
  virtual void AlreadyHasMatchResponse(const std::optional<OngoingMatch>& data) = 0;
};

// Routes one decoded message to its handler.
void Dispatch(const MatchmakingMessage& m, MatchmakingHandlers& h);

}  // namespace network::matchmaking
