/*
 * Carries the match server's backend calls over HTTP and turns the answers into match data,
 * end-of-match results, leader bots and the lobby configuration. SetEnvironment has to succeed
 * first: it fills the address that SendAs builds its URLs on, and without one SendAs answers with
 * a default reply. A match call takes its body from the shared HTTP manager, posts it through
 * SendAs, and ReadEnvelope sorts the answer into payload, refusal or neither. The bot name and the
 * two log senders go through that manager directly. A payload that lacks a required field becomes
 * an exception in the calling task, not a "none".
 */
#include "host/server_http_manager.h"

#include <stdexcept>

#include "backend/http/backend_settings.h"
#include "platform/base/json.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/host_and_social.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/http/web_request.h"
#include "platform/task/awaitables.h"

namespace host {

using battle::flow::ServerPlayerDeck;
using nlohmann::json;
using platform::task::Task;

namespace {

// The one error category of the parsers here; leader bot answers fail under it too, and their
// message text tells them apart.
constexpr const char* kMatchData = "match_data";

platform::Error BadAnswer(const std::string& what) { return platform::Fail(kMatchData, what); }

// An int (a JSON integer in range, or a bool as 0/1); false when missing or of another kind.
bool IntOf(const json& o, const char* key, int& out) { return core::ReadInt32(o, key, out); }

// The text form of a value: a string without quotes, a number as written; empty when absent.
std::string AnswerText(const json& o, const char* key) {
  if (!o.is_object()) return {};
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return {};
  // dump() would put quotes around a string, so strings are taken out directly. An id sent as 7
  // becomes "7", and an object becomes its JSON text.
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// Reads one deck, with `where` as the prefix of its error messages. The hero's level is required
// and so is each listed unit's, while a missing id becomes empty text and a missing unit list
// gives a deck without units. The first bad level drops the whole deck.
platform::Result<ServerPlayerDeck> ParseDeck(const json& deck, const std::string& where) {
  ServerPlayerDeck d;
  // operator[] on a const json needs the key to exist, so contains() is asked first. A missing
  // hero turns into a null value, which then fails at the level check: for the main deck the
  // message is "deck.hero.level is missing or not a number".
  const json hero = deck.is_object() && deck.contains("hero") && deck["hero"].is_object() ? deck["hero"] : json();
  d.HeroId = AnswerText(hero, "id");
  if (!IntOf(hero, "level", d.HeroLevel)) return BadAnswer(where + ".hero.level is missing or not a number");
  if (deck.is_object() && deck.contains("units") && deck["units"].is_array()) {
    for (const auto& u : deck["units"]) {
      int level = 0;
      // The level is checked before either list grows, so UnitIds and UnitLevels stay the same
      // length and index i means the same unit in both.
      if (!IntOf(u, "level", level)) return BadAnswer(where + ".units[].level is missing or not a number");
      d.UnitIds.push_back(AnswerText(u, "id"));
      d.UnitLevels.push_back(level);
    }
  }
  return d;
}

}  // namespace

// Builds the player's record or names the first field that stopped it. Required are the numbers in
// the table below, the main deck, win_streak and segment. The other fields fall back to empty
// text, 0 or false, so the backend can leave them out.
platform::Result<PlayerMatchmakingData> ParsePlayerMatchmakingData(const json& data) {
  if (!data.is_object()) return BadAnswer("the match data is not an object");
  PlayerMatchmakingData p;
  p.Username = AnswerText(data, "username");
  struct Required {
    const char* key;
    int* field;
  };
  // Each row ties a JSON key to the field of `p` it fills, and the loop stops at the first
  // failure: an answer without "trophy" ends with "trophy is missing or not a number". A new
  // required number needs only a row here.
  const Required required[] = {{"avatar_index", &p.AvatarIndex},
                               {"trophy", &p.Trophy},
                               {"arena_index", &p.ArenaIndex},
                               {"winrate", &p.WinRate},
                               {"critical_damage", &p.CriticalDamage},
                               {"bot_critical_damage", &p.BotCriticalDamage},
                               {"default_deck_index", &p.DefaultDeckIndex}};
  for (const auto& r : required)
    if (!IntOf(data, r.key, *r.field)) return BadAnswer(std::string(r.key) + " is missing or not a number");
  // A missing main deck is passed on as null, which ParseDeck refuses, so the main deck is
  // required without a check of its own.
  auto deck = ParseDeck(data.contains("deck") && data["deck"].is_object() ? data["deck"] : json(), "deck");
  if (!deck.ok()) return deck.error();
  p.Deck = std::move(deck.value());
  // The list of decks may be absent, but an entry that is present has to parse: one bad deck fails
  // the whole answer instead of being skipped, which would shift the indexes of those after it.
  if (data.contains("decks") && data["decks"].is_array()) {
    for (const auto& d : data["decks"]) {
      auto parsed = ParseDeck(d.is_object() ? d : json(), "decks[]");
      if (!parsed.ok()) return parsed.error();
      p.Decks.push_back(std::move(parsed.value()));
    }
  }
  p.LastBotDeck = AnswerText(data, "last_bot_deck");
  p.LastLeaderBotOpponentId = AnswerText(data, "last_leaderbot_opponent_id");
  if (!IntOf(data, "win_streak", p.WinStreak)) return BadAnswer("win_streak is missing or not a number");
  // Unlike win_streak, a missing losing streak counts as none and does not fail the answer.
  if (!IntOf(data, "lose_streak", p.LoseStreak)) p.LoseStreak = 0;
  if (!IntOf(data, "segment", p.Segment)) return BadAnswer("segment is missing or not a number");
  p.Region = AnswerText(data, "region");
  int boost = 0;
  // Both conditions matter: a missing or non-numeric boost is false, and so is 0. A JSON true
  // reads as 1 and gives true, as does any other non-zero number.
  p.Boosted = IntOf(data, "boost", boost) && boost != 0;
  if (!IntOf(data, "boost_type", p.BoostType)) p.BoostType = 0;
  p.ForcedBotDeck = AnswerText(data, "forced_bot_deck");
  if (!IntOf(data, "dd_test_value", p.DDTestValue)) p.DDTestValue = 0;
  return p;
}

namespace {

// Sorts an answer by its "success" flag, for both JSON types. {"success":true,"data":{}} is a
// Payload holding the data, and {"success":false,"message":"x"} is a Refused holding the message.
// Without a boolean flag, or without the value that belongs to it, the result stays the default R.
template <class R, class Json>
R ReadEnvelope(Json doc) {
  R r;
  if (!doc.is_object()) return r;
  auto success = doc.find("success");
  if (success == doc.end() || !success->is_boolean()) return r;
  const char* key = success->template get<bool>() ? "data" : "message";
  auto value = doc.find(key);
  if (value == doc.end()) return r;
  // The kind is set only once the value was found, so a Payload or Refused from here has a value
  // that was in the answer.
  r.kind = success->template get<bool>() ? R::Kind::Payload : R::Kind::Refused;
  // Moved out, not copied: a lobby configuration's payload is megabytes.
  r.value = std::move(*value);
  return r;
}

}  // namespace

Reply ReadResult(const std::string& content) {
  // With exceptions turned off, text that is not JSON, an empty body included, comes back as a
  // discarded value and not as a throw.
  json doc = json::parse(content, nullptr, false);
  if (doc.is_discarded()) return {};
  return ReadEnvelope<Reply>(std::move(doc));
}

// The same reading for the lobby configuration, through the sorted parser and into an ordered
// document, so the order that parser gives the keys survives in the reply.
SortedReply ReadSortedResult(const std::string& content) {
  auto doc = platform::json::ParseSorted<nlohmann::ordered_json>(content);
  if (!doc.ok()) return {};
  return ReadEnvelope<SortedReply>(std::move(doc).value());
}

ServerHTTPManager::ServerHTTPManager(platform::engine::Runtime& runtime, backend::http::HTTPManager& http)
    : runtime_(runtime), http_(http) {
  customProp_["account_id"] = json{{"string_value", ""}};
  customProp_["match_id"] = json{{"string_value", ""}};
}

// Picks the address for the requests that follow. The checks run before endPoint_ is written, so a
// failed call leaves the earlier address in place. The credential is checked before the local
// branch, so a local backend needs one as well.
platform::Result<void> ServerHTTPManager::SetEnvironment(int domainIndex) {
  const auto& s = http_.settings;
  const auto env = s.environment;
  if (env != core::KZEnvironment::PRODUCTION && env != core::KZEnvironment::STAGING &&
      env != core::KZEnvironment::DEVELOPMENT && env != core::KZEnvironment::TEST)
    return platform::Fail("server_http", "no backend addresses for this environment");
  if (!s.isServer) return platform::Fail("server_http", "the match server signs with its own credential only");
  if (s.Keys().apiKey.empty() || s.Keys().hmacsha256Key.empty())
    return platform::Fail("server_http", "the match server's credential is not set for this environment");
  if (s.IsLocalHost) {
    if (env == core::KZEnvironment::PRODUCTION)
      return platform::Fail("server_http", "the plain-HTTP test backend is refused in PRODUCTION");
    // A local backend has a single address, so domainIndex is not looked at here.
    endPoint_ = s.LOCAL_TEST_ENDPOINT;
    return {};
  }
  const auto& list = s.Current().endpoints;
  // With two addresses in the list, 0 and 1 pass, while 2 and -1 are refused.
  if (domainIndex < 0 || static_cast<size_t>(domainIndex) >= list.size())
    return platform::Fail("server_http", "domain index " + std::to_string(domainIndex) + " is outside the address list");
  endPoint_ = list[static_cast<size_t>(domainIndex)];
  return {};
}

Task<Reply> ServerHTTPManager::Send(std::string method, std::string path, std::string query, std::string body) {
  return SendAs(std::move(method), std::move(path), std::move(query), std::move(body), &ReadResult);
}

// The one path for requests that use the reply envelope; `read` decides the reply type. Strings
// come by value because the coroutine still needs them after it suspends. No address, a failed
// transfer and an unreadable body all end as a default reply, so a caller cannot tell these apart.
template <class R>
Task<R> ServerHTTPManager::SendAs(std::string method, std::string path, std::string query, std::string body,
                                  R (*read)(const std::string&)) {
  if (endPoint_.empty()) co_return R{};
  const std::string url = endPoint_ + path + query;
  // Put serves as the constructor that takes a body; SetMethod then gives the request its real
  // method. For a GET, `body` is ignored.
  std::unique_ptr<platform::http::WebRequest> request =
      method == "GET" ? platform::http::WebRequest::Get(url) : platform::http::WebRequest::Put(url, body);
  request->SetMethod(method);
  if (!http_.settings.caFile.empty()) request->SetCaFile(http_.settings.caFile);
  // A GET signs its path alone; a POST its path and body.
  http_.SetHeadersAndMethodWithoutToken(*request, path, method == "GET" ? std::string() : body);
  // Set once more after the header helper, so that the method asked for stands whatever the helper
  // chose.
  request->SetMethod(method);
  if (method != "GET") {
    request->SetRequestHeader("Accept", "application/json");
    request->SetRequestHeader("Content-Type", "application/json");
  }
  // The match this server plays: the backend applies a player's report once
  // per game session, since two matches may send the same bytes.
  if (const auto* role = core::Service<core::AppRoleServices>::Get(runtime_); role && !role->MatchID().empty())
    request->SetRequestHeader("game-session-id", role->MatchID());
  request->SetTimeout(kRequestTimeoutSeconds);
  // The observer gets the request with its headers and timeout in place, just before it leaves.
  if (requestObserver) requestObserver(*request);
  auto sent = request->Send();
  co_await sent;
  if (request->result() != platform::http::Result::Success) co_return R{};
  co_return read(request->text());
}

Task<Reply> ServerHTTPManager::GetRequest(std::string path, std::string query) {
  return Send("GET", std::move(path), std::move(query), {});
}
Task<Reply> ServerHTTPManager::PostRequest(std::string path, std::string body) {
  return Send("POST", std::move(path), {}, std::move(body));
}

// Has three outcomes: the data, nullopt when there is no usable payload, or a runtime_error when
// the payload came but does not parse. An awaiting caller has to be ready for the exception.
Task<std::optional<PlayerMatchmakingData>> ServerHTTPManager::GetUserMatchData(std::string userId, std::string eventId,
                                                                             int playerIndex, int arena) {
  const std::string body = http_.UserGetMatchDataServerSerializable(userId, eventId, playerIndex, arena);
  auto request = PostRequest(std::string(userApiPrePath) + "/match/userdata", body);
  Reply reply = co_await request;
  if (reply.kind == Reply::Kind::Refused) platform::log::Error("GetUserMatchData task failed");
  if (!reply.ok() || !reply.value.is_object()) co_return std::nullopt;
  auto parsed = ParsePlayerMatchmakingData(reply.value);
  if (!parsed.ok()) throw std::runtime_error("GetUserMatchData: " + parsed.error().message);
  co_return std::move(parsed.value());
}

using core::ReadChest;
using core::ReadResultValues;

Task<std::optional<battle::flow::UserGetEndGameSerializable>> ServerHTTPManager::UserGetEndGameServer(
    bool isWin, int opponentTrophy, int playerIndex, std::string userId, std::string botDeckName) {
  const std::string body = http_.UserGetEndGameServer(
      isWin, opponentTrophy, playerIndex, userId,
      botDeckName.empty() ? backend::http::Str() : backend::http::Str(botDeckName));
  auto request = PostRequest(std::string(userApiPrePath) + "/server/endgame/pvp", body);
  Reply reply = co_await request;
  if (reply.kind == Reply::Kind::NoAnswer) platform::log::Error("Endgame task null");
  if (reply.kind == Reply::Kind::Refused) platform::log::Error("Endgame task failed");
  if (!reply.ok()) co_return std::nullopt;
  battle::flow::UserGetEndGameSerializable r;
  ReadResultValues(reply.value, r);
  battle::flow::UserEndGameChestSerializable chest;
  ReadChest(reply.value, chest);
  r.userEndGameChestSerializable = chest;
  co_return r;
}

// Fetches the win and the lose result in one answer. A result missing from it keeps its default
// values, so a returned pair does not prove that both were sent.
Task<std::optional<battle::flow::CachedUserGetEndGameSerializable>> ServerHTTPManager::CachedUserGetEndGameServer(
    std::string userId) {
  const std::string body = http_.UserGetEndGameServerMock(userId);
  auto request = PostRequest(std::string(userApiPrePath) + "/server/endgame-mock/pvp", body);
  Reply reply = co_await request;
  if (reply.kind == Reply::Kind::NoAnswer) platform::log::Error("Endgame task null");
  if (reply.kind == Reply::Kind::Refused) platform::log::Error("Endgame task failed");
  if (!reply.ok() || !reply.value.is_object()) co_return std::nullopt;
  battle::flow::CachedUserGetEndGameSerializable pair;
  auto fill = [&](const char* key, battle::flow::UserGetEndGameSerializable& r) {
    if (!reply.value.contains(key) || !reply.value[key].is_object()) return;
    const json& d = reply.value[key];
    ReadResultValues(d, r);
    int v = 0;
    // `v` is shared by the three reads, and a field is assigned only after its own read succeeded;
    // a missing number therefore keeps the field's default and not the previous number.
    if (IntOf(d, "token_change", v)) r.tokenChange = v;
    if (IntOf(d, "opponent_trophy", v)) r.opponentTrophy = v;
    if (IntOf(d, "opponent_win_rate", v)) r.opponentWinRate = v;
    r.chest_id = AnswerText(d, "chest_id");
    battle::flow::UserEndGameChestSerializable chest;
    ReadChest(d, chest);
    r.userEndGameChestSerializable = chest;
  };
  fill("win_result", pair.win_result);
  fill("lose_result", pair.lose_result);
  co_return pair;
}

Task<std::optional<battle::flow::UserGetCoopEndGameSerializable>> ServerHTTPManager::UserGetCoopEndGame(
    int wave, int finalBossHealth, std::string userId, bool isAfk) {
  const std::string body = http_.UserGetCoopEndGameServer(wave, finalBossHealth, userId, isAfk);
  auto request = PostRequest(std::string(userApiPrePath) + "/server/endgame/coop", body);
  Reply reply = co_await request;
  if (reply.kind == Reply::Kind::NoAnswer) platform::log::Error("Endgame task null");
  if (reply.kind == Reply::Kind::Refused) platform::log::Error("Endgame task failed");
  if (!reply.ok()) co_return std::nullopt;
  // The payload is not read: a default object only tells the caller that the report was accepted.
  co_return battle::flow::UserGetCoopEndGameSerializable{};
}

Task<bool> ServerHTTPManager::UserEventEndGameServer(bool isWin, std::string eventId, int gameScore, std::string userId,
                                                     int playerIndex) {
  // One flag picks both the body and the path, which have to match. The random deck's report
  // carries neither the event id nor the score.
  const bool randomDeck = eventId == "random_kravo";
  const std::string body =
      randomDeck ? http_.RandomKravoMatchEndServer(isWin, userId, playerIndex)
                 : http_.GameModeEventUpdateChallengeWinCountServer(eventId, isWin, gameScore, userId, playerIndex);
  const std::string path = std::string(userApiPrePath) +
                           (randomDeck ? "/server/events/random-kravo/endgame" : "/server/event/update-record");
  auto request = PostRequest(path, body);
  Reply reply = co_await request;
  if (reply.kind == Reply::Kind::NoAnswer) platform::log::Error("Endgame task null");
  if (reply.kind == Reply::Kind::Refused) platform::log::Error("Endgame task failed");
  co_return reply.ok();
}

// An answer without an id is a success holding the empty leader bot, not an error. Once there is
// an id, trophy, avatar_index and is_counter_deck are required, while a missing deck reference
// only leaves its name empty.
platform::Result<battle::bot::LeaderBot> ParseLeaderBotData(const json& data) {
  if (!data.is_object() || !data.contains("id")) return battle::bot::LeaderBot::EmptyLeaderBot();
  battle::bot::LeaderBot bot;
  bot.Id = AnswerText(data, "id");
  bot.Name = AnswerText(data, "name");
  if (!IntOf(data, "trophy", bot.Trophy)) return BadAnswer("leader bot: trophy is missing or not a number");
  if (!IntOf(data, "avatar_index", bot.AvatarIndex)) return BadAnswer("leader bot: avatar_index is missing or not a number");
  auto deckName = [&](const char* key) {
    auto it = data.find(key);
    return it != data.end() && it->is_object() ? AnswerText(*it, "name") : std::string();
  };
  bot.AttackerDeckName = deckName("attacker_deck_ref");
  bot.CounterDeckName = deckName("counter_deck_ref");
  auto counter = data.find("is_counter_deck");
  // Only a JSON bool passes here; a 1 is refused, although the number fields above do accept a
  // bool.
  if (counter == data.end() || !counter->is_boolean()) return BadAnswer("leader bot: is_counter_deck is missing or not a bool");
  bot.IsCounterDeck = counter->get<bool>();
  return bot;
}

// The caller can meet nullopt (no payload), the empty leader bot (a payload without an id) or a
// runtime_error (a bot with a bad field).
Task<std::optional<battle::bot::LeaderBot>> ServerHTTPManager::GetLeaderBotOpponent(
    std::string userId, std::vector<std::string> unitsInDeck, bool isCounterDeck, std::string lastLeaderBotOpponentId) {
  const std::string body =
      http_.GetLeaderBotOpponent(userId, std::move(unitsInDeck), isCounterDeck,
                                 lastLeaderBotOpponentId.empty() ? backend::http::Str()
                                                                 : backend::http::Str(lastLeaderBotOpponentId));
  auto request = PostRequest(std::string(matchmakingAPIPrePath) + "/lbmatchmaking/match/deck", body);
  Reply reply = co_await request;
  if (reply.kind == Reply::Kind::NoAnswer) platform::log::Error("Leaderbot task null");
  if (reply.kind == Reply::Kind::Refused) platform::log::Error("Leaderbot task failed");
  if (!reply.ok()) co_return std::nullopt;
  auto parsed = ParseLeaderBotData(reply.value);
  if (!parsed.ok()) throw std::runtime_error("GetLeaderBotOpponent: " + parsed.error().message);
  co_return std::move(parsed.value());
}

// False covers a refusal as well as no answer, and nothing is logged here, so reporting it is left
// to the caller. The removal below works the same way.
Task<bool> ServerHTTPManager::CacheUserMatchOnServer(std::string userId) {
  auto request = PostRequest(std::string(matchmakingAPIPrePath) + "/matches/cache/save",
                             http_.CacheOngoingMatchSerializable(userId));
  Reply reply = co_await request;
  co_return reply.ok();
}

Task<bool> ServerHTTPManager::DeleteCachedUserMatchOnServer(std::string userId) {
  auto request = PostRequest(std::string(matchmakingAPIPrePath) + "/matches/cache/remove",
                             http_.DeleteCachedOngoingMatch(userId));
  Reply reply = co_await request;
  co_return reply.ok();
}

Task<std::optional<std::string>> ServerHTTPManager::GetBotName() {
  auto request = http_.UserGetOpponentRequestServer(endPoint_, std::string(userApiPrePath) + "/server/get-opponent-name");
  std::optional<backend::http::JsonProperty> answer;
  try {
    answer = co_await request;
  } catch (const std::exception& e) {
    platform::log::Warn("bot name request failed: {}", e.what());
  }
  // After a caught exception `answer` is still empty and ends here as nullopt, together with a
  // refusal, which arrives as a property called "message".
  if (!answer || answer->name == "message" || !answer->value.is_object()) co_return std::nullopt;
  auto it = answer->value.find("opponent_name");
  if (it == answer->value.end() || !it->is_string()) co_return std::nullopt;
  co_return it->get<std::string>();
}

// Asks up to five times, with `counter` going from 0 to 4. The waits after the first four failures
// are 0, 0.05, 0.1 and 0.15 seconds, 0.3 in all; the fifth failure logs and gives up.
Task<std::optional<std::string>> ServerHTTPManager::GetBotNameWithRetry() {
  int counter = -1;
  auto request = [this] { return botNameRequest ? botNameRequest() : GetBotName(); };
  // A request still under way is joined, not doubled. A completed one is replaced, so a new call
  // asks again and does not reuse the old result.
  if (!botNameTaskLazy_ || botNameTaskLazy_->IsCompleted()) botNameTaskLazy_ = request();
  while (++counter <= 4) {
    // Awaits a copy of the task, because another caller may put a new request in the member while
    // this one is suspended.
    auto current = *botNameTaskLazy_;
    std::optional<std::string> name = co_await current;
    if (name) {
      if (counter > 0)
        core::KZEventLogger::EventLog(core::EventLogLevel::Warning, core::EventLogType::None, "ServerClientInitialize",
                                      "BotName ready after " + std::to_string(counter) + " retry!");
      co_return name;
    }
    if (counter >= 4) break;
    auto wait = platform::task::Delay(counter * 0.05, platform::task::DelayKind::Unscaled);
    co_await wait;
    botNameTaskLazy_ = request();
  }
  core::KZEventLogger::EventLog(core::EventLogLevel::Important, core::EventLogType::None, "ServerClientInitialize",
                                "BotName failed!");
  co_return std::nullopt;
}

Task<SortedReply> ServerHTTPManager::GetAllLobbyDataRequest(std::string version) {
  // The version is percent-encoded so that a character such as "&" stays inside its value: "1&2"
  // travels as "1%262". The query is passed apart from the path because only the path is signed.
  return SendAs("GET", std::string(lobbyApiPrePath) + "/all/server",
                "?version=" + backend::http::PercentEncode(version) + "&locale=en", {}, &ReadSortedResult);
}

// Completes normally whether or not the log arrived, and the backend's answer is dropped. Building
// the request is inside the try too, so a failure there is swallowed as well.
Task<void> ServerHTTPManager::EventLogDontCall(core::EventLogLevel level, core::EventLogType type, std::string module,
                                               std::string exceptionMessage, std::string exceptionStackTrace,
                                               std::string backendResponse, std::string gameID,
                                               std::optional<std::string> userID) {
  try {
    auto request = http_.EventLog(endPoint_, "/api/log", level, type, std::move(module), std::move(exceptionMessage),
                                  std::move(exceptionStackTrace), std::move(backendResponse), std::move(gameID),
                                  std::move(userID));
    (void)co_await request;
  } catch (...) {
    // A lost log is not resent, and its failure is not logged again.
  }
}

Task<void> ServerHTTPManager::BackendOrvaneLog(std::string eventName, std::string userId, std::string accountId,
                                               std::string matchId, bool isCoop, bool isBot) {
  nlohmann::ordered_json record;
  record["version"] = http_.CurrentVersion();
  // A braced list in which each element is a pair starting with a string becomes a JSON object,
  // not an array.
  record["defaultProps"] = {{"event_name", eventName}, {"user_id", accountId}, {"page", ""}, {"session_id", ""}};
  customProp_["is_coop"] = json{{"string_value", isCoop ? "true" : "false"}};
  customProp_["is_bot"] = json{{"string_value", isBot ? "true" : "false"}};
  customProp_["account_id"] = json{{"string_value", userId}};
  customProp_["match_id"] = json{{"string_value", matchId}};
  // customProp_ outlives the call, so its four per-match values are set anew before this copy.
  // Nothing suspends between those writes and the copy, so overlapping calls cannot mix their
  // values in one record.
  record["customProps"] = customProp_;
  try {
    auto request = http_.BackendOrvaneLog(endPoint_, "/api/log/orvane", record.dump());
    (void)co_await request;
  } catch (...) {
  }
}

}  // namespace host
