// ServerHTTPManager: the match server's client of the backend. Every request
// is signed with the server's own credential (the settings' server keys;
// never the phone's), sent once with a 10 s time-out, and read through the
// reply envelope: no answer, a refusal ("message") or a payload ("data").
// The retries belong to ServerClient.
//
// Main thread only. Results are returned by value.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/http/http_manager.h"
#include "battle/bot/leader_bot.h"
#include "battle/flow/match_results.h"
#include "battle/flow/match_types.h"
#include "platform/base/result.h"
#include "platform/task/task.h"

namespace platform::engine {
class Runtime;
}

namespace host {

// What the backend knows of one matched player before the match.
struct PlayerMatchmakingData {
  std::string DeviceId;
  std::string Username;
  int AvatarIndex = 0;
  int ArenaIndex = 0;
  int CriticalDamage = 0;
  int BotCriticalDamage = 0;
  battle::flow::ServerPlayerDeck Deck;
  std::vector<battle::flow::ServerPlayerDeck> Decks;
  int DefaultDeckIndex = 0;
  int WinRate = 0;
  int Trophy = 0;
  std::string LastBotDeck;
  std::string LastLeaderBotOpponentId;
  int WinStreak = 0;
  int LoseStreak = 0;
  std::string Region;
  int Segment = 0;
  bool Boosted = false;
  int BoostType = 0;
  std::string ForcedBotDeck;
  int DDTestValue = 0;
};

// The payload of "/match/userdata". A required key that is missing or not a
// number fails with its name; no partial record is returned.
platform::Result<PlayerMatchmakingData> ParsePlayerMatchmakingData(const nlohmann::json& payload);

// A reply's three outcomes.
template <class Json>
struct BasicReply {
  enum class Kind { NoAnswer, Refused, Payload } kind = Kind::NoAnswer;
  Json value;  // the message or the payload
  bool ok() const { return kind == Kind::Payload; }
};
using Reply = BasicReply<nlohmann::json>;
// The lobby configuration's reply: an ordered tree with its keys in the
// order nlohmann::json holds them (platform::json::ParseSorted), parsed so
// from the text, so the megabytes-large payload is never built as the
// larger std::map tree.
using SortedReply = BasicReply<nlohmann::ordered_json>;
// The envelope rule over a 2xx body: "success" true gives "data", false
// gives "message"; anything else is no answer.
Reply ReadResult(const std::string& content);
SortedReply ReadSortedResult(const std::string& content);
// A leader-bot reply's payload: the empty profile when it is not an object
// or has no "id"; an error when a required value is missing.
platform::Result<battle::bot::LeaderBot> ParseLeaderBotData(const nlohmann::json& data);

class ServerHTTPManager {
 public:
  static constexpr int kRequestTimeoutSeconds = 10;
  static constexpr const char* lobbyApiPrePath = "/api/lobby";
  static constexpr const char* userApiPrePath = "/api/user";
  static constexpr const char* matchmakingAPIPrePath = "/api/matchmaking";

  // `http` signs with the server's credential (settings.isServer).
  ServerHTTPManager(platform::engine::Runtime& runtime, backend::http::HTTPManager& http);

  // The base address for the environment and domain index; an environment
  // outside the four or an index its list does not hold fails.
  platform::Result<void> SetEnvironment(int domainIndex);
  const std::string& endPoint() const { return endPoint_; }

  // One signed request: a GET signs its path only, a POST its path and body.
  platform::task::Task<Reply> GetRequest(std::string path, std::string query);
  platform::task::Task<Reply> PostRequest(std::string path, std::string body);

  // ---- operations ----
  platform::task::Task<std::optional<PlayerMatchmakingData>> GetUserMatchData(std::string userId, std::string eventId,
                                                                            int playerIndex, int arena);
  platform::task::Task<std::optional<battle::flow::UserGetEndGameSerializable>> UserGetEndGameServer(
      bool isWin, int opponentTrophy, int playerIndex, std::string userId, std::string botDeckName);
  platform::task::Task<std::optional<battle::flow::CachedUserGetEndGameSerializable>> CachedUserGetEndGameServer(
      std::string userId);
  platform::task::Task<std::optional<battle::flow::UserGetCoopEndGameSerializable>> UserGetCoopEndGame(
      int wave, int finalBossHealth, std::string userId, bool isAfk);
  platform::task::Task<bool> UserEventEndGameServer(bool isWin, std::string eventId, int gameScore, std::string userId,
                                                    int playerIndex);
  // The backend's leader bot for this player: a profile, the empty profile
  // (the backend has none to offer) or none (no answer, a refusal). A
  // profile without its required values fails.
  platform::task::Task<std::optional<battle::bot::LeaderBot>> GetLeaderBotOpponent(
      std::string userId, std::vector<std::string> unitsInDeck, bool isCounterDeck, std::string lastLeaderBotOpponentId);
  platform::task::Task<bool> CacheUserMatchOnServer(std::string userId);
  platform::task::Task<bool> DeleteCachedUserMatchOnServer(std::string userId);
  // The bot's name: five requests at most, 0/50/100/150 ms apart; callers
  // that come while one runs share it.
  platform::task::Task<std::optional<std::string>> GetBotNameWithRetry();
  // The lobby configuration for the server (GET "/all/server"); the raw
  // answer (payload or nothing) for the configuration copy to apply.
  platform::task::Task<SortedReply> GetAllLobbyDataRequest(std::string version);
  // Fire-and-forget logs; the answer is ignored.
  platform::task::Task<void> EventLogDontCall(core::EventLogLevel level, core::EventLogType type, std::string module,
                                              std::string exceptionMessage, std::string exceptionStackTrace,
                                              std::string backendResponse, std::string gameID,
                                              std::optional<std::string> userID = std::nullopt);
  platform::task::Task<void> BackendOrvaneLog(std::string eventName, std::string userId, std::string accountId,
                                              std::string matchId, bool isCoop, bool isBot);

  backend::http::HTTPManager& http() { return http_; }
  // Replaces one bot-name request (tests).
  std::function<platform::task::Task<std::optional<std::string>>()> botNameRequest;
  // Every request just before it is sent (tests).
  std::function<void(const platform::http::WebRequest&)> requestObserver;

 private:
  platform::task::Task<Reply> Send(std::string method, std::string path, std::string query, std::string body);
  // Send's request, the reply's text read by `read`.
  template <class R>
  platform::task::Task<R> SendAs(std::string method, std::string path, std::string query, std::string body,
                                 R (*read)(const std::string&));
  platform::task::Task<std::optional<std::string>> GetBotName();
  platform::engine::Runtime& runtime_;
  backend::http::HTTPManager& http_;
  std::string endPoint_;
  std::optional<platform::task::Task<std::optional<std::string>>> botNameTaskLazy_;
  nlohmann::ordered_json customProp_ = nlohmann::ordered_json::object();
};

}  // namespace host
