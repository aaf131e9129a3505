/*
 * Builds the matchmaking client's outgoing messages and the address it connects to. The Make
 * functions fill plain structs, the ToJson overloads turn those into JSON, and EndpointFor picks
 * the endpoint that MatchmakingAddress extends with an encoded query. ordered_json keeps keys in
 * insertion order, so the order of the assignments in each ToJson is the order in the text sent.
 * No state is kept between calls.
 */
#include "network/matchmaking/matchmaking_messages.h"

#include <utility>

namespace network::matchmaking {

using nlohmann::ordered_json;

namespace {

// Starting from array() makes an empty list come out as [] and not null.
ordered_json Latencies(const std::vector<LatencyItem>& items) {
  ordered_json a = ordered_json::array();
  for (const auto& i : items) a.push_back(ToJson(i));
  return a;
}

ordered_json Texts(const std::vector<std::string>& items) {
  ordered_json a = ordered_json::array();
  for (const auto& s : items) a.push_back(s);
  return a;
}

// An empty id gives an empty list, not a list holding one empty string.
std::vector<std::string> RecentFrom(std::string_view lastOpponentId) {
  if (lastOpponentId.empty()) return {};
  return {std::string(lastOpponentId)};
}

// substr shortens its count to what is there, so a text shorter than the prefix simply compares
// unequal.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

ordered_json ToJson(const LatencyItem& v) {
  ordered_json j = ordered_json::object();
  j["region"] = v.region;
  j["latencyInMs"] = v.latencyInMs;
  return j;
}

ordered_json ToJson(const PlayerData& v) {
  ordered_json j = ordered_json::object();
  j["PlayerId"] = v.PlayerId;
  j["Arena"] = v.Arena;
  j["RandomArena"] = v.RandomArena;
  j["RecentOpponents"] = Texts(v.RecentOpponents);
  j["latencyData"] = Latencies(v.latencyData);
  return j;
}

ordered_json ToJson(const PvpMatchmakingSerializable& v) {
  ordered_json j = ordered_json::object();
  j["type"] = v.type;
  j["PlayerData"] = ToJson(v.PlayerData);
  // Written for every search, though of the builders here only MakeRoomJoin sets it.
  j["roomCode"] = v.roomCode;
  return j;
}

ordered_json ToJson(const PlayerEventData& v) {
  ordered_json j = ordered_json::object();
  j["PlayerId"] = v.PlayerId;
  j["WinCount"] = v.WinCount;
  // Here latencyData comes before RecentOpponents, the reverse of PlayerData; reordering these
  // lines changes the text sent.
  j["latencyData"] = Latencies(v.latencyData);
  j["RecentOpponents"] = Texts(v.RecentOpponents);
  return j;
}

ordered_json ToJson(const EventMatchmakingSerializable& v) {
  ordered_json j = ordered_json::object();
  j["type"] = v.type;
  j["eventId"] = v.eventId;
  j["PlayerData"] = ToJson(v.PlayerData);
  return j;
}

ordered_json ToJson(const MatchmakingMessageSerializable& v) {
  ordered_json j = ordered_json::object();
  j["type"] = v.type;
  j["PlayerId"] = v.PlayerId;
  return j;
}

ordered_json ToJson(const OnlineSerializable& v) {
  ordered_json j = ordered_json::object();
  j["online"] = v.online;
  return j;
}

// MakeCoopStart and MakeRoomJoin build on this and then replace the type, so a field added here
// reaches them too.
PvpMatchmakingSerializable MakePvpStart(std::string_view userId, int32_t arena, int32_t randomArena,
                                        std::string_view lastOpponentId,
                                        std::vector<LatencyItem> latencies) {
  PvpMatchmakingSerializable m;
  m.type = MatchmakingMessages::START_MATCHMAKING;
  m.PlayerData.PlayerId = std::string(userId);
  m.PlayerData.Arena = arena;
  m.PlayerData.RandomArena = randomArena;
  m.PlayerData.RecentOpponents = RecentFrom(lastOpponentId);
  m.PlayerData.latencyData = std::move(latencies);
  return m;
}

PvpMatchmakingSerializable MakeCoopStart(std::string_view userId, int32_t arena,
                                         std::string_view lastOpponentId,
                                         std::vector<LatencyItem> latencies) {
  // Co-op callers have no RandomArena to choose: it is fixed at -1, and the rest is filled as for
  // PvP.
  PvpMatchmakingSerializable m = MakePvpStart(userId, arena, -1, lastOpponentId, std::move(latencies));
  m.type = MatchmakingMessages::START_MATCHMAKING_COOP;
  return m;
}

EventMatchmakingSerializable MakeEventStart(std::string_view userId, std::string_view eventId,
                                            int32_t winCount, std::string_view lastOpponentId,
                                            std::vector<LatencyItem> latencies) {
  EventMatchmakingSerializable m;
  m.type = MatchmakingMessages::START_EVENT_MATCHMAKING;
  m.eventId = std::string(eventId);
  m.PlayerData.PlayerId = std::string(userId);
  m.PlayerData.WinCount = winCount;
  m.PlayerData.latencyData = std::move(latencies);
  m.PlayerData.RecentOpponents = RecentFrom(lastOpponentId);
  return m;
}

PvpMatchmakingSerializable MakeRoomJoin(std::string_view userId, bool coop, int32_t randomArena,
                                        int32_t roomCode, std::vector<LatencyItem> latencies) {
  // A room join sends arena 0 and, from the empty opponent id, an empty RecentOpponents list.
  PvpMatchmakingSerializable m = MakePvpStart(userId, 0, randomArena, {}, std::move(latencies));
  m.type = coop ? MatchmakingMessages::CONNECT_TO_ROOM_COOP : MatchmakingMessages::CONNECT_TO_ROOM;
  // The code travels as text: 123456 is sent as "123456".
  m.roomCode = std::to_string(roomCode);
  return m;
}

MatchmakingMessageSerializable MakeCancel(std::string_view userId) {
  // Filled by position, so this and MakeAccept depend on the struct declaring type before
  // PlayerId.
  return {MatchmakingMessages::CANCEL_MATCHMAKING, std::string(userId)};
}

MatchmakingMessageSerializable MakeAccept(std::string_view userId) {
  return {MatchmakingMessages::ACCEPT_MATCH, std::string(userId)};
}

platform::Result<std::string> EndpointFor(core::KZEnvironment env, const MatchmakingEndpoints& e) {
  using core::KZEnvironment;
  switch (env) {
    case KZEnvironment::PRODUCTION:
      if (!StartsWith(e.production, "wss://"))
        return platform::Fail(kInsecureEndpoint, "the PRODUCTION matchmaking endpoint must be wss://");
      return e.production;
    case KZEnvironment::STAGING: return e.staging;
    case KZEnvironment::DEVELOPMENT:
    case KZEnvironment::SERVER_TEST: return e.development;
    case KZEnvironment::TEST: return e.test;
  }
  // Reached when env holds a value that none of the cases name, such as one cast from an
  // unexpected integer.
  return platform::Fail(kBadEnvironment,
                        "no matchmaking endpoint for environment " + std::to_string(static_cast<int>(env)));
}

// Keeps ASCII letters, digits and - . _ ~ and writes each other byte as % and two hex digits. A
// space becomes %20, and a two-byte UTF-8 character with bytes C3 A9 becomes %C3%A9.
std::string PercentEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  // The bytes must be unsigned: with a signed char, a byte above 7F would be negative and c >> 4
  // would index outside kHex.
  for (unsigned char c : value) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '.' || c == '_' || c == '~';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// The endpoint is used as it is and must not have a query of its own, since "?" is added in every
// case. The values are encoded, so a user id "a&b" gives user_id=a%26b and cannot start another
// parameter.
std::string MatchmakingAddress(std::string_view endpoint, std::string_view userId,
                               std::string_view version, std::string_view operatingSystem) {
  std::string a(endpoint);
  a += "?user_id=" + PercentEncode(userId);
  a += "&version=" + PercentEncode(version);
  a += "&operating_system=" + PercentEncode(operatingSystem);
  return a;
}

}  // namespace network::matchmaking
