/*
 * Turns one incoming websocket text into a typed MatchmakingMessage and then hands it to one
 * handler. DecodeMatchmakingMessage checks size, JSON shape and type code first, then reads just
 * the fields that code uses; Dispatch later switches on the same code. The readers in between tell
 * three outcomes apart: a value, no value when the expected object isn't there, and an error when
 * a field breaks a bound. The first error is passed straight up, so no half-filled message gets
 * out. Nothing is stored between calls.
 */
#include "network/matchmaking/matchmaking_response.h"

#include <utility>

#include "platform/base/json.h"

namespace network::matchmaking {

using nlohmann::json;
namespace pj = platform::json;

namespace {

platform::Error Refuse(const char* code, std::string what) { return platform::Fail(code, std::move(what)); }

// A text field: empty when missing or of another kind, refused when over-long.
platform::Result<std::string> Text(const json& obj, std::string_view key) {
  std::string s = pj::Get<std::string>(obj, key, std::string());
  // size() counts bytes, not characters: 256 two-byte UTF-8 letters (512 bytes) pass, 257 (514
  // bytes) are refused.
  if (s.size() > kMaxFieldChars) return Refuse(kTooLong, std::string(key) + " is over-long");
  return s;
}

// A port: a number in 1..65535.
platform::Result<uint16_t> Port(const json& obj, std::string_view key) {
  auto p = pj::Require<int32_t>(obj, key);
  // A missing port is refused too, unlike a missing text or arena. The number is read as 32 bits
  // and checked before the narrowing below, because 65537 cast straight to uint16_t would pass as
  // port 1.
  if (!p.ok() || p.value() < 1 || p.value() > 65535)
    return Refuse(kBadPort, std::string(key) + " is not a port in 1..65535");
  return static_cast<uint16_t>(p.value());
}

// An arena index as number or decimal text; 0 when missing.
platform::Result<int32_t> ArenaOf(const json& obj, std::string_view key) {
  auto a = pj::RequireNumberOrText<int32_t>(obj, key);
  if (a.ok()) return a.value();
  // Only absence becomes 0. A value that is present but unreadable falls through to the error, so
  // it can't be mistaken for arena 0.
  if (a.error().code == pj::kMissing) return 0;
  return Refuse(kBadField, std::string(key) + ": " + a.error().message);
}

// "1" as text or the number 1.
bool TextIsOne(const json& obj, std::string_view key) {
  auto it = obj.find(key);
  if (it == obj.end()) return false;
  // The text must match exactly, so "01" or "true" give false. JSON true gives false as well,
  // since a boolean is neither string nor number.
  if (it->is_string()) return it->get_ref<const std::string&>() == "1";
  if (it->is_number()) return it->get<double>() == 1.0;
  return false;
}

// No value: unusable data (the client asks the backend instead).
platform::Result<std::optional<MatchmakingCompletedData>> ReadCompleted(const json& m) {
  auto data = m.find("data");
  if (data == m.end() || !data->is_object()) return std::optional<MatchmakingCompletedData>();
  auto players = data->find("players");
  // Up to here a wrong shape means no value; from here on a bad field is an error that refuses the
  // whole message.
  if (players == data->end() || !players->is_array()) return std::optional<MatchmakingCompletedData>();
  // Checked before the loop so that the size of the list is bounded before entries are copied: 8
  // players pass, 9 are refused.
  if (players->size() > kMaxPlayers) return Refuse(kTooLong, "players holds too many entries");
  MatchmakingCompletedData d;
  for (const json& p : *players) {
    MatchedPlayer mp;  // a non-object entry is kept (it counts) but matches no one
    if (p.is_object()) {
      auto id = Text(p, "playerId");
      if (!id.ok()) return id.error();
      auto session = Text(p, "playerSessionId");
      if (!session.ok()) return session.error();
      mp = {std::move(id).value(), std::move(session).value()};
    }
    d.players.push_back(std::move(mp));
  }
  auto ip = Text(*data, "ipAddress");
  if (!ip.ok()) return ip.error();
  // Once "players" is an array the port is mandatory, so data without one is an error and not
  // merely unusable.
  auto port = Port(*data, "port");
  if (!port.ok()) return port.error();
  auto arn = Text(*data, "gameSessionArn");
  if (!arn.ok()) return arn.error();
  auto arena = ArenaOf(*data, "arena");
  if (!arena.ok()) return arena.error();
  d.ipAddress = std::move(ip).value();
  d.port = port.value();
  d.gameSessionArn = std::move(arn).value();
  d.arena = arena.value();
  return std::optional<MatchmakingCompletedData>(std::move(d));
}

platform::Result<std::optional<int32_t>> ReadRoomCode(const json& m) {
  auto data = m.find("data");
  if (data == m.end() || !data->is_object() || !data->contains("room_code"))
    return std::optional<int32_t>();
  auto code = pj::RequireNumberOrText<int32_t>(*data, "room_code");
  // A code that is there but unreadable, zero or negative is an error, while an absent one gave no
  // value above. Handlers therefore never see a room code below 1.
  if (!code.ok() || code.value() <= 0) return Refuse(kBadRoomCode, "room_code is not a positive number");
  return std::optional<int32_t>(code.value());
}

}  // namespace

platform::Result<std::optional<OngoingMatch>> ReadOngoingMatch(const json& data) {
  // A missing "IsMatchFound" counts as false, so an empty object reads as no match and its other
  // fields are never looked at.
  if (!data.is_object() || !pj::Get<bool>(data, "IsMatchFound", false)) return std::optional<OngoingMatch>();
  auto info = data.find("GameSessionInfo");
  if (info == data.end() || !info->is_object()) return std::optional<OngoingMatch>();
  OngoingMatch o;
  auto id = Text(*info, "MatchId");
  if (!id.ok()) return id.error();
  auto mode = Text(*info, "GameMode");
  if (!mode.ok()) return mode.error();
  auto event = Text(*info, "EventId");
  if (!event.ok()) return event.error();
  auto arena = ArenaOf(*info, "Arena");
  if (!arena.ok()) return arena.error();
  // Host and port sit on the outer object, beside "GameSessionInfo", while the fields read above
  // come from inside it.
  auto host = Text(data, "Host");
  if (!host.ok()) return host.error();
  auto port = Port(data, "Port");
  if (!port.ok()) return port.error();
  o.MatchId = std::move(id).value();
  // The comparison is exact: "Coop", an empty or a missing mode all leave IsCoOp false.
  o.IsCoOp = mode.value() == "coop";
  o.IsFriendly = TextIsOne(*info, "IsFriendly");
  o.IsBotMatch = pj::Get<bool>(*info, "IsBotMatch", false);
  o.EventId = std::move(event).value();
  o.Arena = arena.value();
  o.Host = std::move(host).value();
  o.Port = port.value();
  return std::optional<OngoingMatch>(std::move(o));
}

platform::Result<MatchmakingMessage> DecodeMatchmakingMessage(std::string_view text) {
  // Comes before parsing, so the work spent on one message is bounded by its length.
  if (text.size() > kMaxMessageBytes) return Refuse(kTooLong, "message is over-long");
  auto doc = pj::Parse(text, 32);
  if (!doc.ok() || !doc.value().is_object()) return Refuse(kNotObject, "message is not a JSON object");
  const json& m = doc.value();
  auto type = pj::Require<int32_t>(m, "type");
  // The range check must precede the cast: it guarantees that out.type is a declared enumerator,
  // which both switches rely on. A new code needs the upper bound raised here along with its
  // enumerator and a case in Dispatch; until then 10 is refused.
  if (!type.ok() || type.value() < -1 || type.value() > 9)
    return Refuse(kBadType, "type is not a code in -1..9");
  MatchmakingMessage out;
  out.type = static_cast<MatchmakingResponse>(type.value());
  switch (out.type) {
    case MatchmakingResponse::POTENTIAL_MATCH_CREATED:
      out.acceptanceRequired = pj::Get<bool>(m, "acceptance_required", false);
      break;
    case MatchmakingResponse::ACCEPTANCE_COMPLETED:
      out.accepted = pj::Get<std::string>(m, "acceptance", std::string()) == "Accepted";
      break;
    case MatchmakingResponse::MATCHMAKING_COMPLETED: {
      out.success = pj::Get<bool>(m, "success", false);
      // The data is read whatever success says, so a bad port refuses even a message whose success
      // is false.
      auto d = ReadCompleted(m);
      if (!d.ok()) return d.error();
      out.completed = std::move(d).value();
      break;
    }
    case MatchmakingResponse::ROOM_CREATED: {
      out.success = pj::Get<bool>(m, "success", false);
      auto code = ReadRoomCode(m);
      if (!code.ok()) return code.error();
      out.roomCode = code.value();
      break;
    }
    case MatchmakingResponse::VERSION_CHECK_FAIL:
      out.forceUpdate = pj::Get<bool>(m, "forceUpdate", false);
      out.maintenance = pj::Get<bool>(m, "maintenance", false);
      out.fail = pj::Get<bool>(m, "fail", false);
      break;
    case MatchmakingResponse::ALREADY_HAS_MATCH: {
      auto data = m.find("data");
      // The iterator may only be dereferenced when "data" exists. Without it ongoing stays empty,
      // the same result as data that describes no match.
      if (data != m.end()) {
        auto o = ReadOngoingMatch(*data);
        if (!o.ok()) return o.error();
        out.ongoing = std::move(o).value();
      }
      break;
    }
    // The remaining codes, such as HEARTBEAT or MATCHMAKING_FAILED, carry nothing but their type.
    default: break;
  }
  return out;
}

// Runs the handler before returning. Completion and ongoing-match data are passed as references
// into m, so a handler that needs them after m is gone must copy them. They may be empty, and the
// handler is called all the same.
void Dispatch(const MatchmakingMessage& m, MatchmakingHandlers& h) {
  switch (m.type) {
    case MatchmakingResponse::HEARTBEAT: return;
    case MatchmakingResponse::POTENTIAL_MATCH_CREATED: return h.MatchCreatedResponse(m.acceptanceRequired);
    case MatchmakingResponse::ACCEPTANCE_COMPLETED: return h.AcceptanceCompletedResponse(m.accepted);
    case MatchmakingResponse::MATCHMAKING_COMPLETED:
      return h.MatchmakingCompletedResponse(m.success, m.completed);
    case MatchmakingResponse::MATCHMAKING_FAILED: return h.MatchmakingFailedResponse();
    case MatchmakingResponse::MATCHMAKING_TIMED_OUT: return h.MatchmakingTimedOutResponse();
    case MatchmakingResponse::MATCHMAKING_CANCELLED: return h.MatchmakingCancelledResponse();
    case MatchmakingResponse::ROOM_CREATED: return h.ProcessRoomCreatedResponse(m.success, m.roomCode);
    case MatchmakingResponse::INVALID_ROOM_CODE: return h.InvalidRoomCodeResponse();
    case MatchmakingResponse::VERSION_CHECK_FAIL:
      return h.MatchmakingVersionCheckFailResponse(m.forceUpdate, m.maintenance, m.fail);
    case MatchmakingResponse::ALREADY_HAS_MATCH: return h.AlreadyHasMatchResponse(m.ongoing);
  }
}

}  // namespace network::matchmaking
