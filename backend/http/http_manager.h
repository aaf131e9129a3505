// HTTPManager: the request pipeline of every backend call of the phone client
// and the match server: the address step, the signing and token header
// steps, the reply envelope with its 401, 426 and 428 handling, the relog
// step and the diagnostic logs; the reusable body records; and one method
// per backend operation that is not an action (endpoints.h gives each one's
// variant); the actions of actions.h go through Send.
//
// One instance per Runtime (Create/Instance). Main thread only. Members fill
// and serialise their record before their first suspension, so back-to-back
// calls of one kind send their own values. Every member completes with the
// envelope's answer: the "data" property, the "message" property, a
// "versioning" property, or nothing; it faults only when the request could
// not be made (a missing token, a refused address), which the caller's
// HandleException turns into nothing.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/http/actions.h"
#include "backend/http/backend_settings.h"
#include "backend/http/endpoints.h"
#include "backend/http/key_generator.h"
#include "backend/http/records.h"
#include "core/enums.h"
#include "platform/http/web_request.h"
#include "platform/task/task.h"

namespace platform::engine {
class Runtime;
}

namespace backend::http {

class MatchReportSource;

// Replies keep the order of their objects' members: several readers take a
// row's values in the order the backend sent them.
struct JsonProperty {
  std::string name;
  nlohmann::ordered_json value;
  bool operator==(const JsonProperty&) const = default;
};
using Answer = std::optional<JsonProperty>;

// The access token for token-mode requests (AuthAPIManager).
class TokenProvider {
 public:
  virtual ~TokenProvider() = default;
  // A valid access token, or nothing.
  virtual platform::task::Task<std::optional<std::string>> GetToken() = 0;
};

class HTTPManager {
 public:
  // Builds the status and body records once; Instance() then finds it.
  static HTTPManager& Create(platform::engine::Runtime& runtime, BackendSettings settings);
  static HTTPManager* Instance();
  HTTPManager(platform::engine::Runtime& runtime, BackendSettings settings);

  BackendSettings settings;
  KeyGenerator keyGenerator;
  TokenProvider* tokenProvider = nullptr;
  // Sees every request of a member just before it is sent (tests, diagnostics).
  std::function<void(const platform::http::WebRequest&)> requestObserver;
  // Signs the copies the stall watchdog makes of an analytics request (set
  // by the analytics client; without it they are signed as backend requests).
  std::function<void(platform::http::WebRequest&, const std::string& path, const std::string& body)> orvaneSigner;
  // The domain index in use when no root object provides one.
  int32_t domainIndex = 0;

  // ---- Pipeline steps ----
  // The base address of the environment (throws std::out_of_range for SERVER_TEST).
  std::string BaseAddress() const;
  static std::string URI(const std::string& endPoint, const std::string& path, const std::string& postEndPoint);
  void SetHeadersAndMethodWithoutToken(platform::http::WebRequest& request, const std::string& path,
                                       const std::string& body);
  platform::task::Task<void> SetHeadersAndMethod(platform::http::WebRequest& request, std::string body,
                                                 std::string refreshToken);
  Answer WebRequestResult(const platform::http::WebRequest& request, const std::string& path, const std::string& body,
                          bool versioningCheck, bool relogOnConnectionLost, bool quiet = false);
  // The same over a finished transfer's outcome.
  Answer WebRequestResult(const platform::http::Outcome& outcome, uint64_t downloadedBytes, const std::string& path,
                          const std::string& body, bool versioningCheck, bool relogOnConnectionLost, bool quiet = false);
  void TryRelogUser(bool relogOnConnectionLost);
  void CheckPathAndEventLog(core::EventLogLevel level, core::EventLogType type, const std::string& module,
                            const std::string& exceptionMessage, const std::string& exceptionStackTrace,
                            const std::string& backendResponse);
  void AppendToResultAndLog(std::string result, const std::string& path, const std::string& value, bool isError);
  // The common call flow of every member and every action.
  platform::task::Task<Answer> Call(Endpoint endpoint, std::string endPoint, std::string path, std::string body,
                                    std::string refreshToken = {});
  platform::task::Task<Answer> Call(const EndpointSpec& spec, std::string endPoint, std::string path, std::string body);

  // A row of the action table (actions.h): the record gets the version
  // record and the player's id, and is serialised before anything can
  // suspend; then the common call flow with the row's spec.
  template <class R>
  platform::task::Task<Answer> Send(Action action, std::string endPoint, std::string path, R record) {
    record.version_object = &versionSerializable;
    if constexpr (requires { record.user_id; }) {
      record.user_id = UserId();
    } else {
      record.id = UserId();  // the profile saves name the player "id"
    }
    return Call(Spec(action), std::move(endPoint), std::move(path), BodyWriter::Write(record));
  }
  // The saves' bodies, from the player's decks.
  static UserDeckSendSerializable DeckRecord();
  static UserEmojiDeckSendSerializable EmojiDeckRecord();
  std::string CurrentVersion() const;
  int64_t NowMilliseconds() const;

  // ---- Authentication, logs and lobby ----
  platform::task::Task<Answer> SignUpAnonymously(std::string endPoint, std::string path);
  platform::task::Task<Answer> SignUpWithApple(std::string endPoint, std::string path, std::string idToken, std::string nonce);
  platform::task::Task<Answer> SignUpWithFacebook(std::string endPoint, std::string path, std::string facebookToken);
  platform::task::Task<Answer> SignUpWithGoogle(std::string endPoint, std::string path, std::string googleIDToken);
  platform::task::Task<Answer> LinkAppleAccount(std::string endPoint, std::string path, std::string idToken, std::string nonce);
  platform::task::Task<Answer> LinkFacebookAccount(std::string endPoint, std::string path, std::string facebookToken);
  platform::task::Task<Answer> LinkGoogleAccount(std::string endPoint, std::string path, std::string googleIDToken);
  platform::task::Task<Answer> TransferAccount(std::string endPoint, std::string path, std::string token,
                                               core::LoginProvider provider, std::string nonce);
  platform::task::Task<Answer> GetSocialAccessToken(std::string endPoint, std::string path);
  platform::task::Task<Answer> DisconnectAccount(std::string endPoint, std::string path);
  platform::task::Task<Answer> RefreshToken(std::string endPoint, std::string path, std::string refreshToken);
  platform::task::Task<bool> SuccessGetRequest(std::string endPoint, std::string path);
  platform::task::Task<Answer> EventLog(std::string endPoint, std::string path, core::EventLogLevel eventLogLevel,
                                        core::EventLogType eventLogType, std::string module, std::string exceptionMessage,
                                        std::string exceptionStackTrace, std::string backendResponse, std::string gameID,
                                        std::optional<std::string> userID = std::nullopt);
  platform::task::Task<Answer> BackendOrvaneLog(std::string endPoint, std::string path, std::string body);
  platform::task::Task<Answer> VersionCheckPostRequest(std::string endPoint, std::string path);
  platform::task::Task<Answer> GetAddressableVersion(std::string endPoint, std::string path);
  platform::task::Task<Answer> LobbyDataGetRequest(std::string endPoint, std::string path);
  platform::task::Task<Answer> GetRequest(std::string endPoint, std::string path);
  platform::task::Task<Answer> GetContentData(std::string endPoint, std::string path);
  platform::task::Task<Answer> UserLoginRequest(std::string endPoint, std::string path, bool isLoginScene);
  platform::task::Task<Answer> UserGetOpponentRequestServer(std::string endPoint, std::string path);
  platform::task::Task<bool> SetABCategory();

  // ---- Player endpoints ----
  platform::task::Task<Answer> CheckOngoingMatch(std::string endPoint, std::string path);
  platform::task::Task<Answer> UserSetUserNamePostRequest(std::string endPoint, std::string path, Str userName);
  platform::task::Task<Answer> UserAvatarPostRequest(std::string endPoint, std::string path);
  platform::task::Task<Answer> UserGetServerRegionRequest(std::string endPoint, std::string path);
  platform::task::Task<Answer> ShopRefresh(std::string endPoint, std::string path, bool arenaUpdate);
  platform::task::Task<Answer> ShopChestClaim(std::string endPoint, std::string path, int32_t chestIndex);
  platform::task::Task<Answer> UserGemPromotionClaim(std::string endPoint, std::string path, Str itemId);
  platform::task::Task<Answer> UserIDSendRequests(std::string endPoint, std::string path);
  platform::task::Task<Answer> UserGetTutorialEndSendRequest(std::string endPoint, std::string path);
  platform::task::Task<Answer> ClaimCoopChest(std::string endPoint, std::string path, int32_t chestCount);
  platform::task::Task<Answer> UserIDAndItemIDClaim(std::string endPoint, std::string path, Str itemId);
  platform::task::Task<Answer> UserPromotionCodeSend(std::string endPoint, std::string path, Str promotionCode);
  platform::task::Task<Answer> TutorialProgressLog(std::string endPoint, std::string path, int32_t phase);

  // ---- Match-server report bodies (server_builders.cpp) ----
  // The running match; the builders are called only while one exists.
  const MatchReportSource* matchReport = nullptr;
  std::string UserGetMatchDataServerSerializable(const std::string& userId, const std::string& eventId, int playerIndex,
                                                 int32_t arena);
  std::string CacheOngoingMatchSerializable(const std::string& userId);
  std::string DeleteCachedOngoingMatch(const std::string& userId);
  std::string GetLeaderBotOpponent(const std::string& userId, std::vector<std::string> unitsInDeck,
                                   bool preferCounterDeck, Str lastLeaderBotOpponentId);
  std::string UserGetEndGameServer(bool isWin, int32_t opponentTrophy, int playerIndex, const std::string& userId,
                                   Str botDeckName);
  std::string UserGetEndGameServerMock(const std::string& userId);
  std::string UserGetCoopEndGameServer(int32_t wave, int32_t finalBossHealth, const std::string& userId, bool isAfk);
  std::string RandomKravoMatchEndServer(bool is_win, const std::string& userId, int playerIndex);
  std::string GameModeEventUpdateChallengeWinCountServer(const std::string& event_id, bool is_win, int32_t game_score,
                                                         const std::string& userId, int playerIndex);

  // ---- Status records ----
  const JsonProperty unauthorizedObject{"message", "unauthorized"};
  const JsonProperty maintenanceObject{"versioning", "maintenance"};
  const JsonProperty forceUpdateObject{"versioning", "forceUpdate"};

  // ---- Reusable body records (built once) ----
  VersionSerializable versionSerializable;
  VersionCheckSerializable versionCheckSerializable;
  AnonymousSignUpSerializable anonymousSignUpSerializable;
  std::unique_ptr<EventLogSerializable> eventLogSerializable;
  AppleSignUpSerializable appleSignUpSerializable;
  FacebookSignUpSerializable facebookSignUpSerializable;
  GoogleSignUpSerializable googleSignUpSerializable;
  AppleLinkSerializable appleLinkSerializable;
  FacebookLinkSerializable facebookLinkSerializable;
  GoogleLinkSerializable googleLinkSerializable;
  DisconnectAccountSerializable disconnectAccountSerializable;
  UserIdSerializable userIdSerializable;
  UserIDAndItemIDClaimSerializable userIDAndItemIDClaimSerializable;
  PromoCodeSerializable promotionCodeSerializable;
  UserLoginSerializable userLoginSerializable;
  UserSetUserNameSerializable userSetUserNameSerializable;
  UserAvatarSendSerializable userAvatarSendSerializable;
  UserGemPromotionRequestSerializable userGemPromotionRequestSerializable;
  TutorialProgressSerializable tutorialProgressSerializable;
  ShopRefreshSerializable shopRefreshSerializable;
  ShopChestClaimSerializable shopChestClaimSerializable;
  CoopChestClaimSerializable coopChestClaimSerializable;
  DeleteCachedMatchSerializable deleteCachedMatchSerializable;
  std::array<UserGetMatchDataSerializable, 2> userGetMatchDataSerializables;
  std::array<ServerUserGetEndGameSendSerializable, 2> serverUserGetEndGameSendSerializables;
  std::array<UserGetCoopEndGameSendSerializable, 2> userGetCoopEndGameSendSerializables;
  std::array<GameModeEventUpdateChallengeWinCountSerializable, 2> gameModeEventUpdateChallengeWinCountSerializables;
  std::array<RandomKravoEndGameSerializable, 2> randomKravoEndGameSerializables;
  std::array<GameEndDeckDataSerializable, 2> gameEndDeckDataSerializables;

 private:
  platform::task::Task<Answer> Run(const EndpointSpec& spec, std::string endPoint, std::string path, std::string body,
                                   std::string refreshToken);
  std::string UserId() const;
  const MatchReportSource& Report() const;
  static size_t PlayerSlot(int playerIndex);  // 0 or 1, else out_of_range
  Str OpponentId(int playerIndex) const;
  const GameEndDeckDataSerializable* FillDeck(int playerIndex);
  template <class R>
  std::string FillEventReport(R& record, const std::string& userId, int playerIndex);
  void RefreshLocale(UserLoginSerializable& record) const;

  platform::engine::Runtime& runtime_;
  std::optional<platform::task::Task<std::optional<std::string>>> getTokenTaskLazy;
};

}  // namespace backend::http
