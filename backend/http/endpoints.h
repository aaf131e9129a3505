// The endpoint table: the backend operations of HTTPManager that are not rows
// of the action table (actions.h): accounts and tokens, logs, the lobby and
// login, the match server's calls and the player actions whose answer the
// phone acts on. Each row names what sets it apart from the common shape
// (POST with a JSON body, the access token, 20 s, a plain send, relog
// recovery on a lost connection, no versioning). HTTPManager runs every
// member and every action through one call flow driven by an EndpointSpec.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace backend::http {

enum class RequestKind : uint8_t { Body, Get };
enum class HeaderMode : uint8_t { Token, Signed, None };

struct EndpointSpec {
  std::string_view name;
  RequestKind kind = RequestKind::Body;
  HeaderMode headers = HeaderMode::Token;
  int timeout = 20;
  bool watched = false;                 // sent through ReliableHTTP
  bool withToken = false, orvane = false, withHeader = false;  // the watchdog's flags
  bool versioningCheck = false;
  bool relogOnConnectionLost = true;
  bool quiet = false;  // carries credentials: its logs hold no body and no reply
};

// A row's fields without their parentheses: EndpointSpec{.name = #row, MTD_SPEC_FIELDS fields}.
#define MTD_SPEC_FIELDS(...) __VA_ARGS__

// X(name, (the EndpointSpec fields that differ from the defaults above))
#define MTD_BACKEND_ENDPOINTS(X) \
  X(SignUpAnonymously, (.headers = HeaderMode::Signed, .relogOnConnectionLost = false, .quiet = true)) \
  X(SignUpWithApple, (.headers = HeaderMode::Signed, .relogOnConnectionLost = false, .quiet = true)) \
  X(SignUpWithFacebook, (.headers = HeaderMode::Signed, .relogOnConnectionLost = false, .quiet = true)) \
  X(SignUpWithGoogle, (.headers = HeaderMode::Signed, .relogOnConnectionLost = false, .quiet = true)) \
  X(LinkAppleAccount, (.relogOnConnectionLost = false, .quiet = true)) \
  X(LinkFacebookAccount, (.relogOnConnectionLost = false, .quiet = true)) \
  X(LinkGoogleAccount, (.relogOnConnectionLost = false, .quiet = true)) \
  X(TransferAccount, (.quiet = true)) \
  X(GetSocialAccessToken, (.relogOnConnectionLost = false, .quiet = true)) \
  X(DisconnectAccount, (.relogOnConnectionLost = false, .quiet = true)) \
  X(RefreshToken, (.relogOnConnectionLost = false, .quiet = true)) \
  X(EventLog, (.headers = HeaderMode::Signed, .relogOnConnectionLost = false)) \
  X(BackendOrvaneLog, (.headers = HeaderMode::Signed, .relogOnConnectionLost = false)) \
  X(VersionCheckPostRequest, (.headers = HeaderMode::Signed, .watched = true, .withHeader = true, \
    .versioningCheck = true, .relogOnConnectionLost = false)) \
  X(GetAddressableVersion, (.headers = HeaderMode::Signed)) \
  X(LobbyDataGetRequest, (.kind = RequestKind::Get, .timeout = 45, .watched = true, .withToken = true, \
    .withHeader = true, .relogOnConnectionLost = false)) \
  X(GetRequest, (.kind = RequestKind::Get, .timeout = 30, .relogOnConnectionLost = false)) \
  X(GetContentData, (.kind = RequestKind::Get, .headers = HeaderMode::Signed, .watched = true, \
    .withHeader = true, .relogOnConnectionLost = false, .quiet = true)) \
  X(UserLoginRequest, (.timeout = 45, .watched = true, .withToken = true, .withHeader = true, \
    .versioningCheck = true, .relogOnConnectionLost = false)) \
  X(UserGetOpponentRequestServer, (.headers = HeaderMode::Signed, .watched = true, .withHeader = true, \
    .relogOnConnectionLost = false)) \
  X(CheckOngoingMatch, ()) \
  X(UserSetUserNamePostRequest, ()) \
  X(UserAvatarPostRequest, ()) \
  X(UserGetServerRegionRequest, (.relogOnConnectionLost = false)) \
  X(ShopRefresh, ()) \
  X(ShopChestClaim, ()) \
  X(UserGemPromotionClaim, (.timeout = 30, .relogOnConnectionLost = false)) \
  X(UserIDSendRequests, ()) \
  X(UserGetTutorialEndSendRequest, (.watched = true, .withToken = true, .withHeader = true, \
    .relogOnConnectionLost = false)) \
  X(ClaimCoopChest, ()) \
  X(UserIDAndItemIDClaim, ()) \
  X(UserPromotionCodeSend, ()) \
  X(TutorialProgressLog, (.relogOnConnectionLost = false))

enum class Endpoint : uint8_t {
#define MTD_ENDPOINT_ENUM(name, ...) name,
  MTD_BACKEND_ENDPOINTS(MTD_ENDPOINT_ENUM)
#undef MTD_ENDPOINT_ENUM
  Count
};

const EndpointSpec& Spec(Endpoint endpoint);

}  // namespace backend::http
