/*
 * Turns filled records into the service's JSON and turns the service's text back into checked
 * records. Outgoing, a Make function fills a record whose unused fields keep their defaults, and
 * the ToJson overloads nest to write it. Incoming, DecodeSocialMessage checks size, shape and type
 * code, then hands "data" to the reader for that code; the first failed check travels up as an
 * error, so a half-filled message is never returned. The functions share no state and keep nothing
 * between calls.
 */
#include "network/social/social_messages.h"

#include <algorithm>
#include <utility>

#include "platform/base/json.h"

namespace network::social {

using nlohmann::json;
using nlohmann::ordered_json;
namespace pj = platform::json;

// ---- outgoing ----

ordered_json ToJson(const UserBasicData& v) {
  // ordered_json keeps insertion order, so the order of these assignments is the order on the
  // wire; plain json would sort the keys by name.
  ordered_json j;
  j["id"] = v.id;
  j["name"] = v.name;
  j["avatar_index"] = v.avatar_index;
  j["trophy"] = v.trophy;
  return j;
}

ordered_json ToJson(const SocialDataSerializable& v) {
  ordered_json j;
  j["user_id"] = v.user_id;
  j["is_accepted"] = v.is_accepted;
  j["page_number"] = v.page_number;
  j["is_bot"] = v.is_bot;
  // Written for a human friend too: is_bot is then false and bot_data holds empty texts and zeros.
  j["bot_data"] = ToJson(v.bot_data);
  return j;
}

ordered_json ToJson(const HeroDataForFriendlyMatch& v) {
  ordered_json j;
  j["id"] = v.id;
  j["level"] = v.level;
  return j;
}

ordered_json ToJson(const FriendlyMatchPlayerData& v) {
  ordered_json j;
  j["user_basic_data"] = ToJson(v.user_basic_data);
  j["hero"] = ToJson(v.hero);
  // Creating the array before the loop makes an empty deck go out as [] instead of leaving the key
  // out.
  j["deck"] = ordered_json::array();
  for (const auto& u : v.deck) j["deck"].push_back(ToJson(u));
  j["latencyData"] = ordered_json::array();
  for (const auto& l : v.latencyData) j["latencyData"].push_back(matchmaking::ToJson(l));
  return j;
}

ordered_json ToJson(const FriendlyMatchDataSerializable& v) {
  ordered_json j;
  j["game_mode"] = v.game_mode;
  j["player_data"] = ToJson(v.player_data);
  j["opponent_id"] = v.opponent_id;
  j["user_id"] = v.user_id;
  j["is_accepted"] = v.is_accepted;
  return j;
}

ordered_json ToJson(const SyncData& v) {
  ordered_json j;
  j["user_data"] = ToJson(v.user_data);
  return j;
}

namespace {
// Wraps a record as {"type", "data"}; the static type of v.data selects the ToJson overload for
// the body.
template <class Envelope>
ordered_json EnvelopeJson(const Envelope& v) {
  ordered_json j;
  j["type"] = v.type;
  j["data"] = ToJson(v.data);
  return j;
}
}  // namespace

ordered_json ToJson(const SocialSerializable& v) { return EnvelopeJson(v); }
ordered_json ToJson(const FriendlyMatchSerializable& v) { return EnvelopeJson(v); }
ordered_json ToJson(const SyncSerializable& v) { return EnvelopeJson(v); }

namespace {
SocialSerializable Social(const char* type) {
  SocialSerializable s;
  s.type = type;
  return s;
}
// Copies the id into the record, so the caller's buffer may go away before the message is written.
SocialSerializable WithUser(const char* type, std::string_view userId) {
  SocialSerializable s = Social(type);
  s.data.user_id = std::string(userId);
  return s;
}
}  // namespace

SocialSerializable MakePing() { return Social(SocialSocketMessages::PING); }
SocialSerializable MakeAddFriend(std::string_view userId) {
  return WithUser(SocialSocketMessages::ADD_FRIEND, userId);
}
// Shares its type with MakeAddFriend; is_bot tells the two apart, and user_id stays empty because
// the id sits in bot_data.
SocialSerializable MakeAddBotFriend(std::string_view botName, int32_t avatarIndex, int32_t trophy) {
  SocialSerializable s = Social(SocialSocketMessages::ADD_FRIEND);
  s.data.is_bot = true;
  s.data.bot_data = {kBotUserId, std::string(botName), avatarIndex, trophy};
  return s;
}
SocialSerializable MakeRespondFriendRequest(std::string_view userId, bool isAccepted) {
  SocialSerializable s = WithUser(SocialSocketMessages::RESPOND_FRIEND_REQUEST, userId);
  s.data.is_accepted = isAccepted;
  return s;
}
SocialSerializable MakeCancelFriendRequest(std::string_view userId) {
  return WithUser(SocialSocketMessages::CANCEL_FRIEND_REQUEST, userId);
}
SocialSerializable MakeRemoveFriend(std::string_view userId) {
  return WithUser(SocialSocketMessages::REMOVE_FRIEND, userId);
}
SocialSerializable MakePageUpdate(ClientPages page) {
  SocialSerializable s = Social(SocialSocketMessages::PAGE_UPDATE);
  s.data.page_number = static_cast<int32_t>(page);
  return s;
}
SocialSerializable MakeSetOffline() { return Social(SocialSocketMessages::SET_OFFLINE); }

// Takes playerData by value and moves it in, so a caller that passes a temporary avoids copying
// the deck and latency lists.
FriendlyMatchSerializable MakeCreateMatch(std::string_view gameMode, std::string_view opponentId,
                                          FriendlyMatchPlayerData playerData) {
  FriendlyMatchSerializable f;
  f.type = SocialSocketMessages::CREATE_MATCH;
  f.data.game_mode = std::string(gameMode);
  f.data.opponent_id = std::string(opponentId);
  f.data.player_data = std::move(playerData);
  return f;
}
// player_data stays at its defaults, so the answer still carries an empty hero and empty arrays.
FriendlyMatchSerializable MakeRespondMatchRequest(std::string_view userId, bool isAccepted) {
  FriendlyMatchSerializable f;
  f.type = SocialSocketMessages::RESPOND_MATCH_REQUEST;
  f.data.user_id = std::string(userId);
  f.data.is_accepted = isAccepted;
  return f;
}
FriendlyMatchSerializable MakeCancelMatchRequest() {
  FriendlyMatchSerializable f;
  f.type = SocialSocketMessages::CANCEL_MATCH_REQUEST;
  return f;
}
// The type needs no line here: SyncSerializable sets it by default, unlike the other two
// envelopes.
SyncSerializable MakeSync(UserBasicData user) {
  SyncSerializable s;
  s.data.user_data = std::move(user);
  return s;
}

TrophyBounds BotTrophyBounds(bool isLeagueUser, int32_t highestTrophy, int32_t arenaMinTrophy,
                             int32_t arenaMaxTrophy) {
  // Bounds are computed in 64 bits because adding 30 to a count near INT32_MAX would overflow
  // int32_t, which is undefined behaviour.
  int64_t a, b;
  if (isLeagueUser) {
    a = 4030;
    // With a highest count of 4010 the range is [4030, 4040); with 5000 it is [4030, 5000). With
    // 3900 the upper bound is 3930, below the lower one, and the swap further down gives [3930,
    // 4030).
    b = highestTrophy < 4030 ? static_cast<int64_t>(highestTrophy) + 30 : highestTrophy;
  } else {
    a = static_cast<int64_t>(arenaMinTrophy) + 30;
    b = arenaMaxTrophy;
  }
  auto clamp = [](int64_t x) {
    return static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
  };
  // Must run before the equality step and the return, which rely on a <= b. An arena of 100 to 120
  // gives a = 130 and b = 120, so the draw is from [120, 130).
  if (b < a) std::swap(a, b);
  // A highest count of 4000 gives 4030 for both bounds, hence [4030, 4031), which can only yield
  // 4030.
  if (b == a) b = a + 1;  // an empty range gives its lower bound
  return {clamp(a), clamp(b)};
}

platform::Result<std::string> EndpointFor(core::KZEnvironment env, const SocialEndpoints& endpoints) {
  switch (env) {
    case core::KZEnvironment::PRODUCTION:
      // rfind with position 0 looks for the prefix at the very start only. The match is
      // case-sensitive, and an empty endpoint fails it as well.
      if (endpoints.production.rfind("wss://", 0) != 0)
        return platform::Fail(kInsecureEndpoint, "the PRODUCTION social endpoint is not wss://");
      return endpoints.production;
    case core::KZEnvironment::STAGING: return endpoints.staging;
    case core::KZEnvironment::DEVELOPMENT:
    case core::KZEnvironment::SERVER_TEST:
    case core::KZEnvironment::TEST: return endpoints.development;
  }
  // Reached when env matches none of the cases, for example a number cast to the enum; the number
  // goes into the error text.
  return platform::Fail(kBadEnvironment, "no social endpoint for environment " +
                                             std::to_string(static_cast<int32_t>(env)));
}

// Appends "?" unconditionally, so the endpoint must not have a query of its own. An "&" inside an
// id or token would start a new parameter, hence the encoding; the page is a plain number, such as
// 2 for MATCH, and needs none.
std::string SocialAddress(std::string_view endpoint, std::string_view userId, ClientPages page,
                          std::string_view token) {
  std::string a(endpoint);
  a += "?user_id=" + matchmaking::PercentEncode(userId);
  a += "&current_page=" + std::to_string(static_cast<int32_t>(page));
  a += "&token=" + matchmaking::PercentEncode(token);
  return a;
}

// ---- incoming ----

namespace {

// Returns an Error rather than a Result, so the same call fits readers of every result type.
platform::Error Refuse(const char* code, std::string what) { return platform::Fail(code, std::move(what)); }

// A text: empty when missing or of another kind, refused when over-long.
platform::Result<std::string> Text(const json& obj, std::string_view key, size_t limit = kMaxTextChars) {
  std::string s = pj::Get<std::string>(obj, key, std::string());
  // The limit counts bytes, not letters: 512 bytes pass, but 257 two-byte UTF-8 letters make 514
  // and are refused.
  if (s.size() > limit) return Refuse(kTooLong, std::string(key) + " is over-long");
  return s;
}

// An id: empty when missing; refused when over-long or carrying anything but
// printable characters without blanks.
platform::Result<std::string> Id(const json& obj, std::string_view key) {
  auto s = Text(obj, key, kMaxIdChars);
  // Length is the only thing Text refuses, so its code can be replaced by kBadId without hiding
  // another cause.
  if (!s.ok()) return Refuse(kBadId, std::string(key) + " is over-long");
  // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative and fall
  // under the <= 0x20 test, refusing every non-ASCII id.
  for (unsigned char c : s.value())
    if (c <= 0x20 || c == 0x7F) return Refuse(kBadId, std::string(key) + " is not a plain id");
  return s;
}

// Unlike Text and Id, a missing value is an error here. The code becomes kBadField while the JSON
// helper's message is kept.
template <class T>
platform::Result<T> Need(const json& obj, std::string_view key) {
  auto r = pj::Require<T>(obj, key);
  if (!r.ok()) return Refuse(kBadField, r.error().message);
  return r.value();
}

// The pointer refers into the parsed document and is valid only while that document lives. A
// missing key, null or an array all give nullptr.
const json* ObjectAt(const json& obj, std::string_view key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_object() ? &*it : nullptr;
}

// Expands to several statements that return from the enclosing function and declare both var and
// var_r in the current scope. So it cannot be the unbraced body of an if, and a name can be used
// once per scope; inside a loop body each pass has a fresh scope.
#define MTD_TRY(var, expr)            \
  auto var##_r = (expr);              \
  if (!var##_r.ok()) return var##_r.error(); \
  auto var = std::move(var##_r).value()

// "user_data" of a friend or request: "id", "name", "trophy", "avatar_index".
platform::Result<UserBasicData> ReadUserData(const json& entry) {
  const json* u = ObjectAt(entry, "user_data");
  if (!u) return Refuse(kBadField, "user_data is not an object");
  MTD_TRY(id, Id(*u, "id"));
  MTD_TRY(name, Text(*u, "name"));
  MTD_TRY(trophy, Need<int32_t>(*u, "trophy"));
  MTD_TRY(avatar, Need<int32_t>(*u, "avatar_index"));
  // Aggregate order is id, name, avatar_index, trophy, which differs from the reading order above.
  // Swapping the two numbers would still compile.
  return UserBasicData{std::move(id), std::move(name), avatar, trophy};
}

platform::Result<FriendListUpdate> ReadFriendList(const json* data) {
  FriendListUpdate out;
  if (!data) return out;
  auto friends = data->find("friends");
  // An absent or non-array "friends" counts as an empty list, but one malformed entry refuses the
  // whole update, including entries already read.
  if (friends != data->end() && friends->is_array()) {
    for (const json& f : *friends) {
      if (!f.is_object()) return Refuse(kBadField, "a friend is not an object");
      FriendEntry e;
      MTD_TRY(online, Need<bool>(f, "is_online"));
      MTD_TRY(inMatch, Need<bool>(f, "is_in_match"));
      MTD_TRY(waiting, Need<bool>(f, "is_waiting_for_match"));
      MTD_TRY(user, ReadUserData(f));
      e.isOnline = online;
      e.isInMatch = inMatch;
      e.isWaitingForMatch = waiting;
      e.user = std::move(user);
      out.friends.push_back(std::move(e));
    }
  }
  auto requests = data->find("friend_requests");
  if (requests != data->end() && requests->is_array()) {
    for (const json& r : *requests) {
      if (!r.is_object()) return Refuse(kBadField, "a friend request is not an object");
      FriendEntry e;
      // Set by the code, not read from the entry: the array an entry came from decides whether it
      // is pending.
      e.isPending = true;
      MTD_TRY(sender, Need<bool>(r, "is_sender"));
      // Needs 64 bits: a present-day epoch time in milliseconds is around 1.7 trillion, far above
      // the int32_t maximum of about 2.1 billion.
      MTD_TRY(expires, Need<int64_t>(r, "expires_at"));
      MTD_TRY(user, ReadUserData(r));
      e.isSender = sender;
      e.expirationDate = expires;
      e.user = std::move(user);
      out.requests.push_back(std::move(e));
    }
  }
  return out;
}

// The "user" of a friend request: "id", "name", "avatar_index".
platform::Result<UserBasicData> ReadRequester(const json& data) {
  const json* u = ObjectAt(data, "user");
  if (!u) return Refuse(kBadField, "user is not an object");
  MTD_TRY(id, Id(*u, "id"));
  MTD_TRY(name, Text(*u, "name"));
  MTD_TRY(avatar, Need<int32_t>(*u, "avatar_index"));
  // This message's trophy is not read, so the 0 means unknown rather than a real count.
  return UserBasicData{std::move(id), std::move(name), avatar, 0};
}

platform::Result<HeroDataForFriendlyMatch> ReadCard(const json& card) {
  MTD_TRY(id, Id(card, "id"));
  MTD_TRY(level, Need<int32_t>(card, "level"));
  return HeroDataForFriendlyMatch{std::move(id), level};
}

platform::Result<MatchInvitation> ReadInvitation(const json& data) {
  const json* user = ObjectAt(data, "user");
  if (!user) return Refuse(kBadField, "user is not an object");
  const json* hero = ObjectAt(*user, "hero");
  const json* basic = ObjectAt(*user, "user_basic_data");
  auto deck = user->find("deck");
  // The hero and basic pointers and the deck iterator are dereferenced below, so this test has to
  // come first. An empty deck array passes.
  if (!hero || !basic || deck == user->end() || !deck->is_array())
    return Refuse(kBadField, "user lacks hero, user_basic_data or deck");
  // Checked before any card is read: 16 entries pass, 17 refuse the invitation rather than being
  // cut short.
  if (deck->size() > kMaxDeckEntries) return Refuse(kTooLong, "deck holds too many entries");
  MatchInvitation inv;
  MTD_TRY(h, ReadCard(*hero));
  inv.inviter.hero = std::move(h);
  for (const json& c : *deck) {
    if (!c.is_object()) return Refuse(kBadField, "a deck entry is not an object");
    MTD_TRY(card, ReadCard(c));
    inv.inviter.deck.push_back(std::move(card));
  }
  MTD_TRY(id, Id(*basic, "id"));
  MTD_TRY(name, Text(*basic, "name"));
  MTD_TRY(avatar, Need<int32_t>(*basic, "avatar_index"));
  MTD_TRY(trophy, Need<int32_t>(*basic, "trophy"));
  inv.inviter.user_basic_data = {std::move(id), std::move(name), avatar, trophy};
  // Uses Require directly instead of Need so that a missing, non-numeric, zero or negative code
  // all report kBadRoomCode. It is read from data itself, beside "user", not inside it.
  auto code = pj::Require<int32_t>(data, "room_code");
  if (!code.ok() || code.value() <= 0) return Refuse(kBadRoomCode, "room_code is not a positive number");
  inv.roomCode = code.value();
  MTD_TRY(mode, Text(data, "game_mode"));
  inv.gameMode = std::move(mode);
  return inv;
}

// Any value as its text form: a text as it is, anything else as JSON.
std::string TextForm(const json& v) {
  // Taken directly because dump would put quotes around a text. An object such as {"code":3}
  // becomes that same JSON, and the replace handler keeps invalid UTF-8 from throwing.
  if (v.is_string()) return v.get<std::string>();
  return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

#undef MTD_TRY

}  // namespace

platform::Result<SocialMessage> DecodeSocialMessage(std::string_view text) {
  // Comes before parsing, so an over-long message costs no parse; this also bounds the friend
  // lists, which have no entry limit of their own.
  if (text.size() > kMaxMessageBytes) return Refuse(kTooLong, "message is over-long");
  auto doc = pj::Parse(text, 32);
  if (!doc.ok() || !doc.value().is_object()) return Refuse(kNotObject, "message is not a JSON object");
  const json& m = doc.value();
  auto type = pj::Require<int32_t>(m, "type");
  // The range test makes the cast below land on a named enumerator. A new response code needs this
  // bound, the enum and, if it carries fields, a case in the switch.
  if (!type.ok() || type.value() < -2 || type.value() > 8) return Refuse(kBadType, "type is not a code in -2..8");
  SocialMessage out;
  out.type = static_cast<SocialSocketResponse>(type.value());
  const json* data = ObjectAt(m, "data");
  // Lets the receiver tell absent data from default values, for instance a missing answer from a
  // refusal, as isAccepted is false in both.
  out.hasData = data != nullptr;
  switch (out.type) {
    case SocialSocketResponse::ERROR_MESSAGE_RECEIVED:
      if (data) {
        auto e = data->find("error");
        if (e != data->end()) out.errorText = TextForm(*e);
        // Measured on the converted text, so a structured error counts with its braces and quotes.
        if (out.errorText.size() > kMaxTextChars) return Refuse(kTooLong, "error is over-long");
      }
      break;
    case SocialSocketResponse::FRIEND_REQUEST_RECEIVED:
      if (data) {
        auto r = ReadRequester(*data);
        // Data without a "user" object refuses the message, whereas no data at all is accepted and
        // leaves requester empty.
        if (!r.ok()) return r.error();
        out.requester = std::move(r).value();
      }
      break;
    case SocialSocketResponse::FRIEND_LIST_UPDATE: {
      // Called even when data is null; the reader then returns empty lists, which is a valid
      // update.
      auto list = ReadFriendList(data);
      if (!list.ok()) return list.error();
      out.friendList = std::move(list).value();
      break;
    }
    case SocialSocketResponse::MATCH_REQUEST_SENT:
      if (data) {
        auto inv = ReadInvitation(*data);
        if (!inv.ok()) return inv.error();
        out.invitation = std::move(inv).value();
      }
      break;
    case SocialSocketResponse::MATCH_REQUEST_RESPONSE:
      if (data) {
        auto a = Need<bool>(*data, "is_accepted");
        if (!a.ok()) return a.error();
        out.isAccepted = a.value();
      }
      break;
    case SocialSocketResponse::FRIEND_REQUEST_SENT:
      if (data) {
        // A missing user_id is accepted and leaves sentToUserId empty, since Id refuses only
        // malformed ids.
        auto id = Id(*data, "user_id");
        if (!id.ok()) return id.error();
        out.sentToUserId = std::move(id).value();
      }
      break;
    // Pongs, answered, deleted and cancelled friend requests and cancelled matches carry only the
    // type and hasData; whatever their data holds is ignored.
    default: break;
  }
  return out;
}

}  // namespace network::social
