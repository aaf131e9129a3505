// The members of the endpoint family: each fills its reusable record and
// serialises it before anything can suspend, then runs the common call flow.
#include <stdexcept>

#include <fmt/format.h>

#include "backend/http/http_manager.h"
#include "backend/http/reliable_http.h"
#include "core/constants.h"
#include "core/device_identity.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/backend_hooks.h"
#include "core/services/host_and_social.h"
#include "core/user.h"
#include "platform/base/random.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"

namespace backend::http {

namespace {
using platform::task::Task;
// The body becomes a string of its own here, so a later call that refills the shared record cannot
// change a request still waiting for its token or reply.
template <class R>
std::string W(const R& r) { return BodyWriter::Write(r); }
}  // namespace

// The name picks the Endpoint row, so it must be one listed in the endpoint table. endPoint and
// path are moved from, which makes this their last use in a member.
#define MTD_CALL(name, record) Call(Endpoint::name, std::move(endPoint), std::move(path), W(record))

// ---- Authentication ----
Task<Answer> HTTPManager::SignUpAnonymously(std::string endPoint, std::string path) {
  auto random = platform::SeededRandom::FromEntropy();
  // Four 32-bit draws, each padded to eight hex digits, always give 32 characters: a draw of 31
  // becomes 0000001f. Without the padding, small draws would shorten the nonce.
  anonymousSignUpSerializable.nonce =
      fmt::format("{:08x}{:08x}{:08x}{:08x}", random.NextUInt32(), random.NextUInt32(), random.NextUInt32(), random.NextUInt32());
  return MTD_CALL(SignUpAnonymously, anonymousSignUpSerializable);
}
Task<Answer> HTTPManager::SignUpWithApple(std::string endPoint, std::string path, std::string idToken, std::string nonce) {
  appleSignUpSerializable.apple_id_token = std::move(idToken);
  appleSignUpSerializable.nonce = std::move(nonce);
  return MTD_CALL(SignUpWithApple, appleSignUpSerializable);
}
Task<Answer> HTTPManager::SignUpWithFacebook(std::string endPoint, std::string path, std::string facebookToken) {
  facebookSignUpSerializable.facebook_access_token = std::move(facebookToken);
  return MTD_CALL(SignUpWithFacebook, facebookSignUpSerializable);
}
Task<Answer> HTTPManager::SignUpWithGoogle(std::string endPoint, std::string path, std::string googleIDToken) {
  googleSignUpSerializable.google_id_token = std::move(googleIDToken);
  return MTD_CALL(SignUpWithGoogle, googleSignUpSerializable);
}
// Linking adds the current user's id, read at the time of the call, and its row keeps the default
// token headers. The sign-up members send no user id and use signed headers instead.
Task<Answer> HTTPManager::LinkAppleAccount(std::string endPoint, std::string path, std::string idToken, std::string nonce) {
  appleLinkSerializable.apple_id_token = std::move(idToken);
  appleLinkSerializable.nonce = std::move(nonce);
  appleLinkSerializable.user_id = UserId();
  return MTD_CALL(LinkAppleAccount, appleLinkSerializable);
}
Task<Answer> HTTPManager::LinkFacebookAccount(std::string endPoint, std::string path, std::string facebookToken) {
  facebookLinkSerializable.facebook_access_token = std::move(facebookToken);
  facebookLinkSerializable.user_id = UserId();
  return MTD_CALL(LinkFacebookAccount, facebookLinkSerializable);
}
Task<Answer> HTTPManager::LinkGoogleAccount(std::string endPoint, std::string path, std::string googleIDToken) {
  googleLinkSerializable.google_id_token = std::move(googleIDToken);
  googleLinkSerializable.user_id = UserId();
  return MTD_CALL(LinkGoogleAccount, googleLinkSerializable);
}
// Fills the same records as the Link members but sends them under the TransferAccount row, which
// leaves relog recovery on where the Link rows switch it off. The token goes into the field that
// the provider's record has for it; nonce is used for Apple alone.
Task<Answer> HTTPManager::TransferAccount(std::string endPoint, std::string path, std::string token,
                                          core::LoginProvider provider, std::string nonce) {
  switch (provider) {
    case core::LoginProvider::Facebook:
      facebookLinkSerializable.facebook_access_token = std::move(token);
      facebookLinkSerializable.user_id = UserId();
      return MTD_CALL(TransferAccount, facebookLinkSerializable);
    case core::LoginProvider::Apple:
      appleLinkSerializable.apple_id_token = std::move(token);
      appleLinkSerializable.nonce = std::move(nonce);
      appleLinkSerializable.user_id = UserId();
      return MTD_CALL(TransferAccount, appleLinkSerializable);
    case core::LoginProvider::Google:
      googleLinkSerializable.google_id_token = std::move(token);
      googleLinkSerializable.user_id = UserId();
      return MTD_CALL(TransferAccount, googleLinkSerializable);
    default:
      // This is a plain function, not a coroutine, so the exception leaves the call itself before
      // a Task exists. Guarding only the co_await would miss it.
      throw std::out_of_range("provider");
  }
}
Task<Answer> HTTPManager::GetSocialAccessToken(std::string endPoint, std::string path) {
  return MTD_CALL(GetSocialAccessToken, versionSerializable);
}
Task<Answer> HTTPManager::DisconnectAccount(std::string endPoint, std::string path) {
  disconnectAccountSerializable.user_id = UserId();
  return MTD_CALL(DisconnectAccount, disconnectAccountSerializable);
}

namespace {
Task<Answer> Ready(Answer answer) { co_return answer; }
// The co_return is never reached, but its presence makes this a coroutine. The exception is
// therefore raised inside the coroutine and not as an ordinary throw out of RefreshToken.
Task<Answer> Refused(std::string why) {
  throw std::runtime_error(why);
  co_return std::nullopt;
}
}  // namespace

Task<Answer> HTTPManager::RefreshToken(std::string endPoint, std::string path, std::string refreshToken) {
  // Nothing to renew with: the answer a refused token gets, without a request.
  if (refreshToken.empty()) return Ready(unauthorizedObject);
  if (URI(endPoint, path, "").starts_with("http://") && !IsLoopbackUrl(endPoint)) {
    return Refused("a refresh token goes over plain HTTP only to this machine");
  }
  RefreshLocale(userLoginSerializable);
  // The body is the login record shared with UserLoginRequest. The token travels as the extra
  // argument, which SetHeadersAndMethod puts in the authorization header, so this call does not
  // wait for the shared access-token fetch.
  return Call(Endpoint::RefreshToken, std::move(endPoint), std::move(path), W(userLoginSerializable),
              std::move(refreshToken));
}

// ---- Probe, logs and lobby ----
Task<bool> HTTPManager::SuccessGetRequest(std::string endPoint, std::string path) {
  // The request is built directly and not through Call: no token, no signature, no event log and
  // no relog. The probe therefore needs neither a token provider nor a User.
  auto request = platform::http::WebRequest::Get(URI(endPoint, path, ""));
  if (!settings.caFile.empty()) request->SetCaFile(settings.caFile);
  request->SetTimeout(core::Constants::HTTP_REQUEST_TIMEOUT);
  co_await request->Send();
  co_return request->result() == platform::http::Result::Success;
}

Task<Answer> HTTPManager::EventLog(std::string endPoint, std::string path, core::EventLogLevel eventLogLevel,
                                   core::EventLogType eventLogType, std::string module, std::string exceptionMessage,
                                   std::string exceptionStackTrace, std::string backendResponse, std::string gameID,
                                   std::optional<std::string> userID) {
  if (!eventLogSerializable) return Ready(std::nullopt);
  auto& r = *eventLogSerializable;
  r.log_level = static_cast<int32_t>(eventLogLevel);
  r.log_type = static_cast<int32_t>(eventLogType);
  r.module_id = core::RedactSecrets(module);
  r.event_time = NowMilliseconds();
  // An id given by the caller wins, even an empty one, because the optional is tested and not its
  // text. Otherwise a server client reports its game session id, or an empty string without
  // BackendRootHooks, and other clients report UserId().
  if (userID) {
    r.user_id = *userID;
  } else {
    auto* role = core::Service<core::AppRoleServices>::Get(runtime_);
    auto* root = core::Service<core::BackendRootHooks>::Get(runtime_);
    r.user_id = role && role->IsServerClient() ? (root ? root->GameSessionId() : std::string()) : UserId();
  }
  r.device_id = core::DeviceUID::GetDeviceUID(runtime_);
  r.game_id = std::move(gameID);
  r.exception_message = core::RedactSecrets(exceptionMessage);
  r.exception_stack_trace = core::RedactSecrets(exceptionStackTrace);
  r.backend_response = core::RedactSecrets(backendResponse);
  // The EventLog row has signed headers, so an event can go out while there is no access token,
  // for instance after fetching one has failed.
  return MTD_CALL(EventLog, r);
}
Task<Answer> HTTPManager::BackendOrvaneLog(std::string endPoint, std::string path, std::string body) {
  return Call(Endpoint::BackendOrvaneLog, std::move(endPoint), std::move(path), std::move(body));
}
// Shares its record with GetAddressableVersion; the rows make the difference. This one goes
// through the watchdog and has versioningCheck, so a required update or maintenance comes back as
// a marker answer instead of an empty one.
Task<Answer> HTTPManager::VersionCheckPostRequest(std::string endPoint, std::string path) {
  return MTD_CALL(VersionCheckPostRequest, versionCheckSerializable);
}
Task<Answer> HTTPManager::GetAddressableVersion(std::string endPoint, std::string path) {
  return MTD_CALL(GetAddressableVersion, versionCheckSerializable);
}
// The body is empty because the row is a GET. Run recognises this row by its address and hands the
// watchdog neither path nor body.
Task<Answer> HTTPManager::LobbyDataGetRequest(std::string endPoint, std::string path) {
  return Call(Endpoint::LobbyDataGetRequest, std::move(endPoint), std::move(path), {});
}
Task<Answer> HTTPManager::GetRequest(std::string endPoint, std::string path) {
  return Call(Endpoint::GetRequest, std::move(endPoint), std::move(path), {});
}
Task<Answer> HTTPManager::GetContentData(std::string endPoint, std::string path) {
  return Call(Endpoint::GetContentData, std::move(endPoint), std::move(path), {});
}
Task<Answer> HTTPManager::UserLoginRequest(std::string endPoint, std::string path, bool isLoginScene) {
  RefreshLocale(userLoginSerializable);
  // Set on each login because the record outlives the call: a true left by an earlier login would
  // otherwise be sent again. It has to precede the serialising in MTD_CALL.
  userLoginSerializable.check_matches = isLoginScene;
  return MTD_CALL(UserLoginRequest, userLoginSerializable);
}
Task<Answer> HTTPManager::UserGetOpponentRequestServer(std::string endPoint, std::string path) {
  return MTD_CALL(UserGetOpponentRequestServer, versionCheckSerializable);
}

// ---- Player endpoints ----
#define MTD_USER_CALL(name, record, ...) \
  record.user_id = UserId();             \
  __VA_ARGS__;                           \
  return MTD_CALL(name, record)

// The macro reads the user id on each call, so a change of account is picked up. The empty last
// argument leaves an empty statement where other members set their own field. As it expands to
// several statements, it must not be the branch of an if without braces.
Task<Answer> HTTPManager::CheckOngoingMatch(std::string endPoint, std::string path) {
  MTD_USER_CALL(CheckOngoingMatch, userIdSerializable, );
}
Task<Answer> HTTPManager::UserSetUserNamePostRequest(std::string endPoint, std::string path, Str userName) {
  // This record calls its user field id and not user_id, so MTD_USER_CALL does not fit and the
  // fields are set by hand.
  userSetUserNameSerializable.id = UserId();
  userSetUserNameSerializable.username = std::move(userName);
  return MTD_CALL(UserSetUserNamePostRequest, userSetUserNameSerializable);
}
Task<Answer> HTTPManager::UserAvatarPostRequest(std::string endPoint, std::string path) {
  auto* user = core::User::Instance();
  userAvatarSendSerializable.id = UserId();
  // The avatar comes from the User and not from a parameter, so the caller has to store the new
  // AvatarIndex there first. Without a User, index 0 and an empty id are sent.
  userAvatarSendSerializable.avatar_index = user ? user->AvatarIndex : 0;
  return MTD_CALL(UserAvatarPostRequest, userAvatarSendSerializable);
}
Task<Answer> HTTPManager::UserGetServerRegionRequest(std::string endPoint, std::string path) {
  MTD_USER_CALL(UserGetServerRegionRequest, userIdSerializable, );
}
Task<Answer> HTTPManager::ShopRefresh(std::string endPoint, std::string path, bool arenaUpdate) {
  // The last macro argument is a statement that runs before the record is serialised; set
  // afterwards, the value would miss this request.
  MTD_USER_CALL(ShopRefresh, shopRefreshSerializable, shopRefreshSerializable.arena_update = arenaUpdate);
}
Task<Answer> HTTPManager::ShopChestClaim(std::string endPoint, std::string path, int32_t chestIndex) {
  MTD_USER_CALL(ShopChestClaim, shopChestClaimSerializable, shopChestClaimSerializable.shop_index = chestIndex);
}
Task<Answer> HTTPManager::UserGemPromotionClaim(std::string endPoint, std::string path, Str itemId) {
  MTD_USER_CALL(UserGemPromotionClaim, userGemPromotionRequestSerializable,
                userGemPromotionRequestSerializable.item_id = std::move(itemId));
}
Task<Answer> HTTPManager::UserIDSendRequests(std::string endPoint, std::string path) {
  MTD_USER_CALL(UserIDSendRequests, userIdSerializable, );
}
Task<Answer> HTTPManager::UserGetTutorialEndSendRequest(std::string endPoint, std::string path) {
  MTD_USER_CALL(UserGetTutorialEndSendRequest, userIdSerializable, );
}
Task<Answer> HTTPManager::ClaimCoopChest(std::string endPoint, std::string path, int32_t chestCount) {
  MTD_USER_CALL(ClaimCoopChest, coopChestClaimSerializable, coopChestClaimSerializable.chest_count = chestCount);
}
Task<Answer> HTTPManager::UserIDAndItemIDClaim(std::string endPoint, std::string path, Str itemId) {
  MTD_USER_CALL(UserIDAndItemIDClaim, userIDAndItemIDClaimSerializable,
                userIDAndItemIDClaimSerializable.item_id = std::move(itemId));
}
Task<Answer> HTTPManager::UserPromotionCodeSend(std::string endPoint, std::string path, Str promotionCode) {
  MTD_USER_CALL(UserPromotionCodeSend, promotionCodeSerializable, promotionCodeSerializable.promo_code = std::move(promotionCode));
}
Task<Answer> HTTPManager::TutorialProgressLog(std::string endPoint, std::string path, int32_t phase) {
  MTD_USER_CALL(TutorialProgressLog, tutorialProgressSerializable, tutorialProgressSerializable.phase = phase);
}

// ---- A/B category ----
Task<bool> HTTPManager::SetABCategory() {
  using Level = core::EventLogLevel;
  using Type = core::EventLogType;
  // True means that the reply held an experiment category. False covers a missing device id, a
  // failed request and a reply without an experiment. With a null User the assignments are
  // skipped, but the request and log events still take place.
  auto* user = core::User::Instance();
  const bool production = settings.environment == core::KZEnvironment::PRODUCTION;
  if (static_cast<size_t>(settings.environment) > static_cast<size_t>(core::KZEnvironment::SERVER_TEST)) {
    throw std::out_of_range("environment");
  }
  const std::string base = (production ? settings.environments[0] : settings.environments[1]).orvaneConfigEndpoint;
  const std::string device = core::DeviceUID::GetDeviceUID(runtime_);
  if (device.empty()) co_return false;
  auto& store = runtime_.settings();
  // Each value is percent-encoded so that a character such as & or = inside it cannot start
  // another parameter.
  const std::string url = base + "/android?id=" + PercentEncode(device) + "&aid=" + PercentEncode(settings.appId) +
                          "&country=" + PercentEncode(store.GetString("deviceRegion", "US")) +
                          "&language=" + PercentEncode(store.GetString(std::string(core::Constants::SYSTEM_LANGUAGE), "en")) +
                          "&version=" + PercentEncode(settings.appVersion) + "&acid=" + PercentEncode(UserId());
  std::shared_ptr<platform::http::WebRequest> request = platform::http::WebRequest::Get(url);
  if (!settings.caFile.empty()) request->SetCaFile(settings.caFile);
  request->SetTimeout(core::Constants::HTTP_REQUEST_TIMEOUT);
  std::string noPath, noBody;
  auto watched = ReliableHTTP::SendAndRetryWebRequest(*this, std::move(request), std::move(noPath), std::move(noBody),
                                                      true, false, false);
  // The pointer was moved into the watchdog call and must be refilled before it is used again. The
  // checks below see the request the watchdog handed back.
  request = co_await watched;
  if (request->result() == platform::http::Result::ConnectionError &&
      request->error() == platform::http::WebRequest::kCertificateError) {
    core::KZEventLogger::LogCertificateIssue(request->url());
  }
  if (request->result() == platform::http::Result::Success) {
    // The false turns parse exceptions off: malformed text gives a value that is not an object,
    // payload stays null, both lookups fail and the reply counts as no experiment.
    const auto json = nlohmann::json::parse(request->text(), nullptr, false);
    const auto payload = json.is_object() ? json.value("payload", nlohmann::json()) : nlohmann::json();
    auto apply = [&](const char* key, core::ABTestField field, const char* module, const char* text) {
      const auto v = payload.is_object() ? payload.find(key) : payload.end();
      if (!payload.is_object() || v == payload.end() || !v->is_number_integer()) return false;
      // Read as 64 bits so that a large number is not cut into the valid range: 4294967298 would
      // be 2 in 32 bits, but here it becomes A. Such a value still makes apply return true.
      const auto category = v->get<int64_t>();
      // A category outside A..H reads as A.
      const auto ab = category >= 0 && category <= 7 ? static_cast<core::ABCategory>(category) : core::ABCategory::A;
      if (user) {
        user->AbCategory = ab;
        user->AbTestField = field;
      }
      core::KZEventLogger::EventLog(Level::Info, Type::None, module, std::string(text) + core::EnumToText(ab), "", "");
      return true;
    };
    // The order sets the precedence: with push 1 and promotion 3 in the payload, category 1 is
    // stored and promotion is not looked at. Promotion counts only if push is missing or not an
    // integer.
    if (apply("push_notification_ab_category", core::ABTestField::PUSH_NOTIFICATION, "SetPushABCategory",
              "SetABCategory of Push Notification success and User ABCategory is = ")) {
      co_return true;
    }
    if (apply("promotion_value_ab_category", core::ABTestField::PROMOTION_VALUE, "SetPromotionABCategory",
              "SetABCategory of Promotion success and User ABCategory is = ")) {
      co_return true;
    }
    // The request worked but named no experiment, so the false returned here does not mean that
    // the backend failed to answer.
    if (user) user->AbCategory = core::ABCategory::A;
    core::KZEventLogger::EventLog(Level::Info, Type::None, "SetPromotionABCategory", "There is no experiment running.", "", "");
    co_return false;
  }
  // Reached for each result other than Success, including a certificate failure that was already
  // reported above by its own event.
  core::KZEventLogger::EventLog(Level::Fatal, Type::Error, "SetABCategory", "SetABCategory fail", "", "");
  if (user) user->AbCategory = core::ABCategory::A;
  co_return false;
}

#undef MTD_USER_CALL
#undef MTD_CALL

}  // namespace backend::http
