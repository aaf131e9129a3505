// The endpoint table: every backend operation of HTTPManager with what sets
// it apart from the common shape (POST with a JSON body, the access token,
// 20 s, a plain send, relog recovery on a lost connection, no versioning).
// HTTPManager runs every member through one call flow driven by this table.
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

// X(name, kind, headers, timeout, watched, withToken, orvane, withHeader, versioning, relog, quiet)
#define MTD_BACKEND_ENDPOINTS(X)                                                           \
  X(SignUpAnonymously, Body, Signed, 20, false, false, false, false, false, false, true)    \
  X(SignUpWithApple, Body, Signed, 20, false, false, false, false, false, false, true)      \
  X(SignUpWithFacebook, Body, Signed, 20, false, false, false, false, false, false, true)   \
  X(SignUpWithGoogle, Body, Signed, 20, false, false, false, false, false, false, true)     \
  X(LinkAppleAccount, Body, Token, 20, false, false, false, false, false, false, true)      \
  X(LinkFacebookAccount, Body, Token, 20, false, false, false, false, false, false, true)   \
  X(LinkGoogleAccount, Body, Token, 20, false, false, false, false, false, false, true)     \
  X(TransferAccount, Body, Token, 20, false, false, false, false, false, true, true)         \
  X(GetSocialAccessToken, Body, Token, 20, false, false, false, false, false, false, true)  \
  X(DisconnectAccount, Body, Token, 20, false, false, false, false, false, false, true)     \
  X(RefreshToken, Body, Token, 20, false, false, false, false, false, false, true)          \
  X(EventLog, Body, Signed, 20, false, false, false, false, false, false, false)            \
  X(BackendOrvaneLog, Body, Signed, 20, false, false, false, false, false, false, false)    \
  X(VersionCheckPostRequest, Body, Signed, 20, true, false, false, true, true, false, false) \
  X(GetAddressableVersion, Body, Signed, 20, false, false, false, false, false, true, false) \
  X(LobbyDataGetRequest, Get, Token, 45, true, true, false, true, false, false, false)      \
  X(GetRequest, Get, Token, 30, false, false, false, false, false, false, false)            \
  X(GetContentData, Get, Signed, 20, true, false, false, true, false, false, true)          \
  X(UserLoginRequest, Body, Token, 45, true, true, false, true, true, false, false)         \
  X(UserGetOpponentRequestServer, Body, Signed, 20, true, false, false, true, false, false, false) \
  X(CheckOngoingMatch, Body, Token, 20, false, false, false, false, false, true, false)     \
  X(UserSetUserNamePostRequest, Body, Token, 20, false, false, false, false, false, true, false) \
  X(UserAvatarPostRequest, Body, Token, 20, false, false, false, false, false, true, false) \
  X(UserGetServerRegionRequest, Body, Token, 20, false, false, false, false, false, false, false) \
  X(UserDeckPostRequest, Body, Token, 20, false, false, false, false, false, false, false)  \
  X(UserEmojiDeckPostRequest, Body, Token, 20, false, false, false, false, false, true, false) \
  X(UserChestPostRequest, Body, Token, 20, false, false, false, false, false, true, false)  \
  X(UserChestGemDataRequest, Body, Token, 20, false, false, false, false, false, true, false) \
  X(UserChestGemOpenRequest, Body, Token, 20, false, false, false, false, false, true, false) \
  X(UserChestAccelerateRequest, Body, Token, 20, false, false, false, false, false, true, false) \
  X(UserSeasonPassRewardPostRequest, Body, Token, 20, false, false, false, false, false, true, false) \
  X(UserTrophyPickedCardPostRequest, Body, Token, 20, false, false, false, false, false, true, false) \
  X(UserPostRequestQuestProgress, Body, Token, 20, false, false, false, false, false, true, false) \
  X(UserPostRequestQuestCollect, Body, Token, 20, false, false, false, false, false, true, false) \
  X(UserPostRequestEventQuestCollect, Body, Token, 20, false, false, false, false, false, true, false) \
  X(UserPostRequestQuestRefresh, Body, Token, 20, false, false, false, false, false, true, false) \
  X(CareerProgress, Body, Token, 20, false, false, false, false, false, true, false)        \
  X(ReadNews, Body, Token, 20, false, false, false, false, false, true, false)              \
  X(ReadMail, Body, Token, 20, false, false, false, false, false, true, false)              \
  X(ClaimMailRewards, Body, Token, 20, false, false, false, false, false, true, false)      \
  X(DeleteMail, Body, Token, 20, false, false, false, false, false, true, false)            \
  X(ShopClaim, Body, Token, 20, false, false, false, false, false, true, false)             \
  X(ShopRefresh, Body, Token, 20, false, false, false, false, false, true, false)           \
  X(ShopExchange, Body, Token, 20, false, false, false, false, false, true, false)          \
  X(ShopChestClaim, Body, Token, 20, false, false, false, false, false, true, false)        \
  X(UserGemPromotionClaim, Body, Token, 30, false, false, false, false, false, false, false) \
  X(UserDailyLoginRewardClaim, Body, Token, 20, false, false, false, false, false, true, false) \
  X(UserIDSendRequests, Body, Token, 20, false, false, false, false, false, true, false)    \
  X(BeginnerQuestClaimRequest, Body, Token, 20, false, false, false, false, false, true, false) \
  X(UserGetTutorialEndSendRequest, Body, Token, 20, true, true, false, true, false, false, false) \
  X(CollectZeroToHeroMission, Body, Token, 20, false, false, false, false, false, true, false) \
  X(ClaimCoopChest, Body, Token, 20, false, false, false, false, false, true, false)        \
  X(EventPassCollect, Body, Token, 20, false, false, false, false, false, true, false)      \
  X(EventPassGrindCollect, Body, Token, 20, false, false, false, false, false, true, false) \
  X(EventShopGemCollect, Body, Token, 20, false, false, false, false, false, true, false)   \
  X(GetSpinRouletteResult, Body, Token, 20, false, false, false, false, false, true, false) \
  X(GetCollectionResult, Body, Token, 20, false, false, false, false, false, true, false)   \
  X(ClaimLiveOpsRouletteMilestone, Body, Token, 20, false, false, false, false, false, true, false) \
  X(BuyRouletteTokenWithGem, Body, Token, 20, false, false, false, false, false, true, false) \
  X(GetRouletteTokenWithAds, Body, Token, 20, false, false, false, false, false, true, false) \
  X(UserIDAndItemIDClaim, Body, Token, 20, false, false, false, false, false, true, false)  \
  X(UserPromotionCodeSend, Body, Token, 20, false, false, false, false, false, true, false) \
  X(TutorialProgressLog, Body, Token, 20, false, false, false, false, false, false, false)  \
  X(GameModeEventStartChallengeEvent, Body, Token, 20, false, false, false, false, false, true, false) \
  X(GameModeEventUpdateChallengeDeckSelection, Body, Token, 20, false, false, false, false, false, true, false) \
  X(GameModeEventCollectChallengeReward, Body, Token, 20, false, false, false, false, false, true, false) \
  X(GameModeEventRandomKravoDeckSelection, Body, Token, 20, false, false, false, false, false, true, false) \
  X(GameModeEventRandomKravoClaimReward, Body, Token, 20, false, false, false, false, false, true, false) \
  X(BattleEndChestClaim, Body, Token, 20, false, false, false, false, false, true, false)

enum class Endpoint : uint8_t {
#define MTD_ENDPOINT_ENUM(name, ...) name,
  MTD_BACKEND_ENDPOINTS(MTD_ENDPOINT_ENUM)
#undef MTD_ENDPOINT_ENUM
  Count
};

const EndpointSpec& Spec(Endpoint endpoint);

}  // namespace backend::http
