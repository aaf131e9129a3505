// The social service's messages: the twelve outgoing types with their records
// (written as JSON with every field present, in declaration order), the
// connection address, and the bounded decoding of every incoming message.
//
// Incoming text is refused as a whole (the client drops it and keeps its
// state) when it is over-long, not a JSON object, carries a "type" outside
// -2..8, an over-long text, a user id that is not a plain id, a room code that
// is not positive, or lacks a number or flag the client reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/enums.h"
#include "network/matchmaking/matchmaking_messages.h"
#include "platform/base/result.h"

namespace network::social {

using matchmaking::LatencyItem;

// The "type" of every outgoing message.
struct SocialSocketMessages {
  static constexpr const char* PING = "__ping__";
  static constexpr const char* ADD_FRIEND = "add_friend";
  static constexpr const char* RESPOND_FRIEND_REQUEST = "respond_friend_request";
  static constexpr const char* CANCEL_FRIEND_REQUEST = "cancel_friend_request";
  static constexpr const char* REMOVE_FRIEND = "remove_friend";
  static constexpr const char* PAGE_UPDATE = "page_update";
  static constexpr const char* SET_ONLINE = "online";  // defined; nothing sends it
  static constexpr const char* SET_OFFLINE = "offline";
  static constexpr const char* CREATE_MATCH = "create_match";
  static constexpr const char* RESPOND_MATCH_REQUEST = "respond_match_request";
  static constexpr const char* CANCEL_MATCH_REQUEST = "cancel_match_request";
  static constexpr const char* SYNC_USER_DATA = "sync_data";
};

// The page reported to the service.
enum class ClientPages : int32_t { MAIN_MENU = 0, FRIEND_LIST = 1, MATCH = 2 };

struct UserBasicData {
  std::string id;  // "BotUserID" for the bot
  std::string name;
  int32_t avatar_index = 0;
  int32_t trophy = 0;
  bool operator==(const UserBasicData&) const = default;
};

struct SocialDataSerializable {
  std::string user_id;
  bool is_accepted = false;
  int32_t page_number = 0;
  bool is_bot = false;
  UserBasicData bot_data;
};

// A hero's or a unit's content id and card level.
struct HeroDataForFriendlyMatch {
  std::string id;
  int32_t level = 0;
  bool operator==(const HeroDataForFriendlyMatch&) const = default;
};
using UnitDataForFriendlyMatch = HeroDataForFriendlyMatch;

struct FriendlyMatchPlayerData {
  UserBasicData user_basic_data;
  HeroDataForFriendlyMatch hero;
  std::vector<UnitDataForFriendlyMatch> deck;  // the selected deck's units in order
  std::vector<LatencyItem> latencyData;
  bool operator==(const FriendlyMatchPlayerData&) const = default;
};

struct FriendlyMatchDataSerializable {
  std::string game_mode;  // "pvp" or "coop"
  FriendlyMatchPlayerData player_data;
  std::string opponent_id;
  std::string user_id;
  bool is_accepted = false;
};

struct SyncData {
  UserBasicData user_data;
};

struct SocialSerializable {
  std::string type;
  SocialDataSerializable data;
};
struct FriendlyMatchSerializable {
  std::string type;
  FriendlyMatchDataSerializable data;
};
struct SyncSerializable {
  std::string type = SocialSocketMessages::SYNC_USER_DATA;
  SyncData data;
};

nlohmann::ordered_json ToJson(const UserBasicData& v);
nlohmann::ordered_json ToJson(const SocialDataSerializable& v);
nlohmann::ordered_json ToJson(const HeroDataForFriendlyMatch& v);
nlohmann::ordered_json ToJson(const FriendlyMatchPlayerData& v);
nlohmann::ordered_json ToJson(const FriendlyMatchDataSerializable& v);
nlohmann::ordered_json ToJson(const SyncData& v);
nlohmann::ordered_json ToJson(const SocialSerializable& v);
nlohmann::ordered_json ToJson(const FriendlyMatchSerializable& v);
nlohmann::ordered_json ToJson(const SyncSerializable& v);

// Compact JSON text of a record, as sent.
template <class T>
std::string ToText(const T& record) {
  return ToJson(record).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The messages as the client fills them.
SocialSerializable MakePing();
SocialSerializable MakeAddFriend(std::string_view userId);
// The bot opponent of the finished match: empty user id, "BotUserID" in bot_data.
SocialSerializable MakeAddBotFriend(std::string_view botName, int32_t avatarIndex, int32_t trophy);
SocialSerializable MakeRespondFriendRequest(std::string_view userId, bool isAccepted);
SocialSerializable MakeCancelFriendRequest(std::string_view userId);
SocialSerializable MakeRemoveFriend(std::string_view userId);
SocialSerializable MakePageUpdate(ClientPages page);
SocialSerializable MakeSetOffline();
FriendlyMatchSerializable MakeCreateMatch(std::string_view gameMode, std::string_view opponentId,
                                          FriendlyMatchPlayerData playerData);
FriendlyMatchSerializable MakeRespondMatchRequest(std::string_view userId, bool isAccepted);
FriendlyMatchSerializable MakeCancelMatchRequest();
SyncSerializable MakeSync(UserBasicData user);

inline constexpr const char* kBotUserId = "BotUserID";

// The bot friend's trophy count: in the league from 4030 up to the highest
// count + 30 (below 4030) or the highest count (excluded); otherwise from the
// arena's minimum + 30 up to its maximum (excluded). Reversed bounds draw
// between the smaller and the larger; equal bounds give that number.
// `uniform(lo, hi)` draws a whole number in [lo, hi).
struct TrophyBounds {
  int32_t lo = 0, hi = 0;  // hi excluded
  bool operator==(const TrophyBounds&) const = default;
};
TrophyBounds BotTrophyBounds(bool isLeagueUser, int32_t highestTrophy, int32_t arenaMinTrophy,
                             int32_t arenaMaxTrophy);

// One secure-websocket address per environment (TEST equals DEVELOPMENT).
struct SocialEndpoints {
  std::string production;
  std::string staging;
  std::string development;  // also SERVER_TEST and TEST
};

inline constexpr const char* kBadEnvironment = "social.bad_environment";
inline constexpr const char* kInsecureEndpoint = "social.insecure_endpoint";

// The endpoint for an environment; an unknown environment, or a PRODUCTION
// endpoint that is not wss://, is an error.
platform::Result<std::string> EndpointFor(core::KZEnvironment env, const SocialEndpoints& endpoints);

// endpoint + "?user_id=..&current_page=<n>&token=..", every value
// percent-encoded. The result carries the token: never log it.
std::string SocialAddress(std::string_view endpoint, std::string_view userId, ClientPages page,
                          std::string_view token);

// ---- incoming ----

enum class SocialSocketResponse : int32_t {
  PONG = -2,
  ERROR_MESSAGE_RECEIVED = -1,
  FRIEND_REQUEST_RECEIVED = 0,
  FRIEND_REQUEST_RESPONDED = 1,
  FRIEND_DELETED = 2,
  FRIEND_REQUEST_CANCELLED = 3,
  FRIEND_LIST_UPDATE = 4,
  MATCH_REQUEST_SENT = 5,
  MATCH_REQUEST_RESPONSE = 6,
  CANCEL_MATCH_REQUEST = 7,
  FRIEND_REQUEST_SENT = 8,
};

// Bounds of what the decoder accepts.
inline constexpr size_t kMaxMessageBytes = 64 * 1024;
inline constexpr size_t kMaxTextChars = 512;  // names, error texts, game modes
inline constexpr size_t kMaxIdChars = 128;    // user, hero and unit ids
inline constexpr size_t kMaxDeckEntries = 16;

inline constexpr const char* kTooLong = "social.too_long";
inline constexpr const char* kNotObject = "social.not_object";
inline constexpr const char* kBadType = "social.bad_type";
inline constexpr const char* kBadId = "social.bad_id";
inline constexpr const char* kBadRoomCode = "social.bad_room_code";
inline constexpr const char* kBadField = "social.bad_field";

// One entry of a friend-list update: a friend or a pending request.
struct FriendEntry {
  bool isPending = false;
  bool isSender = false;         // requests: this player sent it
  int64_t expirationDate = 0;    // requests: "expires_at", epoch ms
  bool isOnline = false, isInMatch = false, isWaitingForMatch = false;  // friends
  UserBasicData user;            // "id", "name", "trophy", "avatar_index"
  bool operator==(const FriendEntry&) const = default;
};

struct FriendListUpdate {
  std::vector<FriendEntry> friends;   // isPending false
  std::vector<FriendEntry> requests;  // isPending true
};

// An invitation to this player (code 5).
struct MatchInvitation {
  int32_t roomCode = 0;
  std::string gameMode;
  FriendlyMatchPlayerData inviter;  // hero, deck and basic data (latencies not read)
};

// One decoded incoming message; only the fields of its code are filled.
struct SocialMessage {
  SocialSocketResponse type = SocialSocketResponse::PONG;
  bool hasData = false;                        // "data" is an object
  std::string errorText;                       // -1
  std::optional<UserBasicData> requester;      // 0: the "user" (none: previous content)
  FriendListUpdate friendList;                 // 4 (empty without data or arrays)
  std::optional<MatchInvitation> invitation;   // 5
  bool isAccepted = false;                     // 6
  std::string sentToUserId;                    // 8
};

platform::Result<SocialMessage> DecodeSocialMessage(std::string_view text);

}  // namespace network::social
