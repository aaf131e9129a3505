// Every member of the endpoint family against the local backend: the wire
// method, the header mode, the time-out and the exact body.
#include <gtest/gtest.h>

#include "core/assets/localization.h"
#include "platform/base/settings_store.h"
#include "tests/support/backend/backend_world.h"

namespace backend::http {
namespace {

using platform::task::Task;

// One request in the form the checks need. The text fields come from the backend's log, so they
// are what really arrived, while timeout comes from the client's request object because it is not
// part of the logged request.
struct Sent {
  std::string method, target, body, auth, apiKey, contentType;
  int timeout = 0;
};

// Every test starts with an anonymous sign-up, so an account id and an access token exist before
// its first call. The sign-up gives the uid that expected bodies use, the observer collects
// time-outs, and Last() joins the newest time-out with the newest logged request.
class EndpointsTest : public ::testing::Test {
 protected:
  EndpointsTest() {
    // gtest's ASSERT macros cannot be used in a constructor, so a failed sign-up is recorded here
    // and the test body still runs.
    EXPECT_TRUE(w.Await(w.auth->SignUpAnonymously()));
    uid = w.user->UserID();
    // Installed after the sign-up, so that request leaves no entry in timeouts. This does no harm
    // because Last() pairs the two lists by their last entries and not by index.
    w.http->requestObserver = [this](const platform::http::WebRequest& r) { timeouts.push_back(r.timeout()); };
  }

  // The last request the backend saw.
  Sent Last() {
    // The log is a local copy, and r points into it, so the strings have to be copied into Sent
    // before the function returns. At least one request must have been logged, since back() on an
    // empty log is undefined.
    const auto log = w.backend->RequestLog();
    const auto& r = log.back();
    // Names are looked up in lower case. A header that was not sent reads as empty text, which
    // lets the tests check for its absence with a plain comparison; a header sent with an empty
    // value looks the same.
    auto header = [&](const char* k) {
      auto it = r.headers.find(k);
      return it == r.headers.end() ? std::string() : it->second;
    };
    // The time-out is 0 when no request has passed the observer yet, so a check against a real
    // time-out then fails instead of reading an empty vector.
    return Sent{r.method, r.target, r.body, header("authorization"), header("api-key"), header("content-type"),
                timeouts.empty() ? 0 : timeouts.back()};
  }

  // Fills in the placeholders of an expected body. With uid "x",
  // {"version_object":{v},"user_id":"{uid}"} becomes the version record followed by "user_id":"x".
  // Other braces, "{nonce}" among them, pass through unchanged and are left to the caller.
  std::string Expand(std::string text) const {
    // The first pair spells out its type because the second is a bare brace list, from which the
    // loop could not deduce one.
    for (auto [key, value] : {std::pair<std::string, std::string>{"{v}", R"({"version":"1.0.0","operating_system":"android"})"},
                              {"{uid}", uid}}) {
      // The search starts again from the front after each replacement, so a placeholder that
      // occurs several times is replaced everywhere. It ends because neither value brings its own
      // placeholder back in.
      for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    }
    return text;
  }

  test_support::BackendWorld w;
  std::string uid;
  std::vector<int> timeouts;
};

// Token means that the authorization header is the account's access token and no api-key is sent.
// Signed means a 64-character authorization together with the key generator's api-key.
enum class Headers { Token, Signed };

// One row of the endpoint table: a call and everything the backend must then have seen. Rows are
// plain data, so a new endpoint needs a new row and no change to the loop, unless its body holds
// something that cannot be known in advance.
struct Case {
  std::string name;
  // The loop passes the manager and the base address, while the path and the arguments are fixed
  // inside each lambda. The lambdas take the address as auto by value, so each call works on its
  // own copy of the string.
  std::function<Task<Answer>(HTTPManager&, const std::string&)> call;
  // Compared with the query string included, as in the lobby row with its empty version and
  // locale=en.
  std::string target;
  // The three reads, LobbyDataGetRequest, GetRequest and GetContentData, go out as GET and the log
  // upload as PUT. The other rows expect POST, even where the call only fetches something, such as
  // GetAddressableVersion.
  std::string method;
  // The signed rows are the two version checks, GetContentData, the four sign-ups and the log
  // upload. Linking, transferring or disconnecting an account needs the token of the account that
  // is signed in.
  Headers headers;
  // Most rows expect 20. The exceptions are 45 for LobbyDataGetRequest and UserLoginRequest, and
  // 30 for GetRequest and UserGemPromotionClaim.
  int timeout;
  // The loop knows two more values: "{nonce}" stands for a drawn nonce, and "(checked below)"
  // turns the body comparison off. An empty body also means that no content type is expected.
  std::string body;  // "{v}" the version record, "{uid}" the account id
};

// Builds the table, sets the player data that some rows read, then runs each row and compares the
// request it produced. The answers are thrown away, so a row passes or fails on what was sent and
// not on whether the backend accepted it. All rows share one manager, one backend and one account,
// in table order.
TEST_F(EndpointsTest, EveryMemberSendsItsMethodHeadersTimeOutAndBody) {
  using H = HTTPManager;
  const std::string u = "/api/user";
  // Rows call either a named member or Send with an Action and a record. The records written out
  // here leave out the version and the account id, yet the expected bodies have both, so the
  // manager fills them in: item_index 2 alone becomes version_object, user_id, item_index. A field
  // the row does not set is still written, as subquest_index 0 in UserRobustQuestCollect, and an
  // absent picked_card_id is written as null.
  const std::vector<Case> cases = {
      {"VersionCheckPostRequest", [](H& h, auto e) { return h.VersionCheckPostRequest(e, "/api/lobby/version/check"); },
       "/api/lobby/version/check", "POST", Headers::Signed, 20, R"({"version_object":{v}})"},
      {"GetAddressableVersion", [](H& h, auto e) { return h.GetAddressableVersion(e, "/api/lobby/addressable/version"); },
       "/api/lobby/addressable/version", "POST", Headers::Signed, 20, R"({"version_object":{v}})"},
      {"LobbyDataGetRequest", [](H& h, auto e) { return h.LobbyDataGetRequest(e, "/api/lobby/all?version=&locale=en&editor=false"); },
       "/api/lobby/all?version=&locale=en&editor=false", "GET", Headers::Token, 45, ""},
      {"GetRequest", [](H& h, auto e) { return h.GetRequest(e, "/api/lobby/leaderboard/trophy/get"); },
       "/api/lobby/leaderboard/trophy/get", "GET", Headers::Token, 30, ""},
      {"GetContentData", [](H& h, auto e) { return h.GetContentData(e, "/api/lobby/file-sync"); }, "/api/lobby/file-sync",
       "GET", Headers::Signed, 20, ""},
      {"UserLoginRequest", [](H& h, auto e) { return h.UserLoginRequest(e, "/api/login", true); }, "/api/login", "POST",
       Headers::Token, 45, "(checked below)"},  // it carries the device id and the time zone
      {"GetSocialAccessToken", [](H& h, auto e) { return h.GetSocialAccessToken(e, "/api/auth/token/social-api"); },
       "/api/auth/token/social-api", "POST", Headers::Token, 20, "{v}"},
      {"CheckOngoingMatch", [](H& h, auto e) { return h.CheckOngoingMatch(e, "/api/matchmaking/matches/active"); },
       "/api/matchmaking/matches/active", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}"})"},
      {"UserSetUserNamePostRequest", [u](H& h, auto e) { return h.UserSetUserNamePostRequest(e, u + "/set-username", "Ann"); },
       "/api/user/set-username", "POST", Headers::Token, 20, R"({"version_object":{v},"id":"{uid}","username":"Ann"})"},
      {"UserSetUserNamePostRequest null", [u](H& h, auto e) { return h.UserSetUserNamePostRequest(e, u + "/set-username", std::nullopt); },
       "/api/user/set-username", "POST", Headers::Token, 20, R"({"version_object":{v},"id":"{uid}","username":null})"},
      {"UserAvatarPostRequest", [u](H& h, auto e) { return h.UserAvatarPostRequest(e, u + "/update"); }, "/api/user/update",
       "POST", Headers::Token, 20, R"({"version_object":{v},"id":"{uid}","avatar_index":7})"},
      {"UserEmojiDeckUpdate", [u](H& h, auto e) { return h.Send(Action::UserEmojiDeckUpdate, e, u + "/update",
          HTTPManager::EmojiDeckRecord()); },
       "/api/user/update", "POST", Headers::Token, 20, R"({"version_object":{v},"id":"{uid}","emoji_deck":[3,1]})"},
      {"UserGetServerRegionRequest", [u](H& h, auto e) { return h.UserGetServerRegionRequest(e, u + "/matchmaking/zone"); },
       "/api/user/matchmaking/zone", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}"})"},
      {"UserChestOpen", [u](H& h, auto e) { return h.Send(Action::UserChestOpen, e, u + "/chest-cycle/open",
          UserChestSendSerializable{.item_index = 2}); },
       "/api/user/chest-cycle/open", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","item_index":2})"},
      {"UserChestGemOpen", [u](H& h, auto e) { return h.Send(Action::UserChestGemOpen, e, u + "/chest-cycle/open/gem",
          UserChestGemOpenSendSerializable{.item_index = 1, .is_ad_watched = true}); },
       "/api/user/chest-cycle/open/gem", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","item_index":1,"is_ad_watched":true})"},
      {"UserSeasonPassRewardsCollect",
       [u](H& h, auto e) { return h.Send(Action::UserSeasonPassRewardsCollect, e, u + "/road/season-pass/collect",
           UserSeasonPassRewardSendSerializable{.picked_card_id = "c1", .token = 4, .is_premium_road = true}); },
       "/api/user/road/season-pass/collect", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","picked_card_id":"c1","token":4,"is_premium_road":true})"},
      {"UserChooseReward",
       [u](H& h, auto e) { return h.Send(Action::UserChooseReward, e, u + "/road/trophy/collect",
           UserTrophyChooseRewardSerializable{.item_id = "t1", .picked_card_id = std::nullopt}); },
       "/api/user/road/trophy/collect", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","item_id":"t1","picked_card_id":null})"},
      {"UserQuestProgress",
       [u](H& h, auto e) { return h.Send(Action::UserQuestProgress, e, u + "/quests/progress",
           QuestsProgressSerializable{.quest_type = "daily", .quests = std::vector<QuestProgressElement>{{0, 3}, {2, 5}}, .is_premium_quest = false}); },
       "/api/user/quests/progress", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","quest_type":"daily","quests":[{"index":0,"value":3},{"index":2,"value":5}],"is_premium_quest":false})"},
      {"UserQuestCollect", [u](H& h, auto e) { return h.Send(Action::UserQuestCollect, e, u + "/quests/collect",
          QuestCollectSerializable{.quest_type = "daily", .quest_index = 1, .is_premium_quest = true}); },
       "/api/user/quests/collect", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","quest_type":"daily","quest_index":1,"is_premium_quest":true})"},
      {"UserEventQuestCollect",
       [u](H& h, auto e) { return h.Send(Action::UserEventQuestCollect, e, u + "/events/thematic-liveops/quests/claim",
           EventQuestCollectSerializable{.quest_id = "q", .subquest_id = "s"}); },
       "/api/user/events/thematic-liveops/quests/claim", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","quest_id":"q","subquest_id":"s"})"},
      {"UserRobustQuestCollect",
       [u](H& h, auto e) { return h.Send(Action::UserRobustQuestCollect, e, u + "/events/treasure-hunt/claim-quest",
           QuestRefreshSerializable{.quest_index = 4}); },
       "/api/user/events/treasure-hunt/claim-quest", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","quest_index":4,"subquest_index":0})"},
      {"CareerProgress", [u](H& h, auto e) { return h.Send(Action::CareerProgress, e, u + "/quests/career/progress",
          CareerQuestProgressSerializable{.progress = 9}); },
       "/api/user/quests/career/progress", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","progress":9})"},
      {"ReadNews", [u](H& h, auto e) { return h.Send(Action::ReadNews, e, u + "/info/news/read",
          NewsReadSerializable{.news_id = "n1"}); }, "/api/user/info/news/read",
       "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","news_id":"n1"})"},
      {"DeleteMail", [u](H& h, auto e) { return h.Send(Action::DeleteMail, e, u + "/info/mails/delete",
          MailReadSerializable{.mail_id = "m1"}); }, "/api/user/info/mails/delete",
       "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","mail_id":"m1"})"},
      {"ShopClaim", [u](H& h, auto e) { return h.Send(Action::ShopClaim, e, u + "/shop/daily-deals/collect",
          ShopClaimSerializable{.shop_index = 5}); },
       "/api/user/shop/daily-deals/collect", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","shop_index":5})"},
      {"ShopRefresh", [u](H& h, auto e) { return h.ShopRefresh(e, u + "/shop/daily-deals/refresh", true); },
       "/api/user/shop/daily-deals/refresh", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","arena_update":true})"},
      {"ShopExchange", [u](H& h, auto e) { return h.Send(Action::ShopExchange, e, u + "/shop/gold/collect",
          ShopExchangeSerializable{.gold_amount = 100}); },
       "/api/user/shop/gold/collect", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","gold_amount":100})"},
      {"ShopChestClaim", [u](H& h, auto e) { return h.ShopChestClaim(e, u + "/shop/chest/collect", 1); },
       "/api/user/shop/chest/collect", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","shop_index":1})"},
      {"UserGemPromotionClaim", [u](H& h, auto e) { return h.UserGemPromotionClaim(e, u + "/shop/purchase/gem-promotion", "p"); },
       "/api/user/shop/purchase/gem-promotion", "POST", Headers::Token, 30, R"({"version_object":{v},"user_id":"{uid}","item_id":"p"})"},
      {"UserDailyLoginRewardClaim", [u](H& h, auto e) { return h.Send(Action::UserDailyLoginRewardClaim, e, u + "/reward/daily-login/collect",
          UserDailyLoginRewardClaimSerializable{.item_index = 3}); },
       "/api/user/reward/daily-login/collect", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","item_index":3})"},
      {"UserIDSendRequests", [u](H& h, auto e) { return h.UserIDSendRequests(e, u + "/sync/mails"); }, "/api/user/sync/mails",
       "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}"})"},
      {"ClaimBeginnerQuest", [u](H& h, auto e) { return h.Send(Action::ClaimBeginnerQuest, e, u + "/quests/beginner/claim",
          BeginnerQuestClaimSerializable{.index = 2}); },
       "/api/user/quests/beginner/claim", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","index":2})"},
      {"UserGetTutorialEndSendRequest", [u](H& h, auto e) { return h.UserGetTutorialEndSendRequest(e, u + "/match/endgame/tutorial"); },
       "/api/user/match/endgame/tutorial", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}"})"},
      {"CollectZeroToHeroMission", [u](H& h, auto e) { return h.Send(Action::CollectZeroToHeroMission, e, u + "/reward/zero-to-hero/mission/collect",
          UserZeroToHeroMissionClaimSerializable{.day = 2, .item_index = 1}); },
       "/api/user/reward/zero-to-hero/mission/collect", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","day":2,"item_index":1})"},
      {"ClaimCoopChest", [u](H& h, auto e) { return h.ClaimCoopChest(e, u + "/reward/coop-chest", 3); }, "/api/user/reward/coop-chest",
       "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","chest_count":3})"},
      {"EventPassCollect", [u](H& h, auto e) { return h.Send(Action::EventPassCollect, e, u + "/events/thematic-liveops/pass-collect",
          EventPassCollectSerializable{.is_premium_road = true, .token = 6}); },
       "/api/user/events/thematic-liveops/pass-collect", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","is_premium_road":true,"token":6})"},
      {"LiveOpsSpinRequest", [u](H& h, auto e) { return h.Send(Action::LiveOpsSpinRequest, e, u + "/events/thematic-liveops/roulette/spin",
          RouletteSpinSerializable{.spin_count = 2}); },
       "/api/user/events/thematic-liveops/roulette/spin", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","spin_count":2})"},
      {"ClaimCollectionCards", [u](H& h, auto e) { return h.Send(Action::ClaimCollectionCards, e, u + "/events/thematic-liveops/collection/exchange",
          CollectionSerializable{.rarity = 1}); },
       "/api/user/events/thematic-liveops/collection/exchange", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","rarity":1})"},
      {"UserIDAndItemIDClaim", [u](H& h, auto e) { return h.UserIDAndItemIDClaim(e, u + "/card/unit/upgrade", "u7"); },
       "/api/user/card/unit/upgrade", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","item_id":"u7"})"},
      {"UserPromotionCodeSend", [u](H& h, auto e) { return h.UserPromotionCodeSend(e, u + "/reward/promo-code/collect", "ABC"); },
       "/api/user/reward/promo-code/collect", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","promo_code":"ABC"})"},
      {"TutorialProgressLog", [u](H& h, auto e) { return h.TutorialProgressLog(e, u + "/tutorial/progress", 403); },
       "/api/user/tutorial/progress", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","phase":403})"},
      {"GameModeEventStartChallengeEvent", [u](H& h, auto e) { return h.Send(Action::GameModeEventStartChallengeEvent, e, u + "/events/challenge/start",
          GameModeEventStartChallengeEventSerializable{.event_id = "ev"}); },
       "/api/user/events/challenge/start", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","event_id":"ev"})"},
      {"GameModeEventUpdateChallengeDeckSelection",
       [u](H& h, auto e) { return h.Send(Action::GameModeEventUpdateChallengeDeckSelection, e, u + "/events/challenge/deck-selection",
           GameModeEventUpdateChallengeDeckSelectionSerializable{.event_id = "ev", .deck = {.units = std::vector<std::string>{"a", "b"}, .hero = "h"}}); },
       "/api/user/events/challenge/deck-selection", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","event_id":"ev","deck":{"units":["a","b"],"hero":"h"}})"},
      {"GameModeEventCollectChallengeReward",
       [u](H& h, auto e) { return h.Send(Action::GameModeEventCollectChallengeReward, e, u + "/events/challenge/claim-reward",
           GameModeEventCollectChallengeRewardSerializable{.event_id = "ev", .reward_index = 2}); },
       "/api/user/events/challenge/claim-reward", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","event_id":"ev","reward_index":2})"},
      {"GameModeEventRandomKravoDeckSelection",
       [u](H& h, auto e) { return h.Send(Action::GameModeEventRandomKravoDeckSelection, e, u + "/events/random-kravo/deck-selection",
           GameModeEventRandomKravoDeckSelectionSerializable{.is_hero = true, .deck_index = 1, .selection_index = 2}); },
       "/api/user/events/random-kravo/deck-selection", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","is_hero":true,"deck_index":1,"selection_index":2})"},
      {"GameModeEventRandomKravoClaimReward",
       [u](H& h, auto e) { return h.Send(Action::GameModeEventRandomKravoClaimReward, e, u + "/events/random-kravo/claim-reward",
           GameModeEventRandomKravoClaimRewardSerializable{.reward_index = 3}); },
       "/api/user/events/random-kravo/claim-reward", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","reward_index":3})"},
      {"BattleEndChestClaim", [u](H& h, auto e) { return h.Send(Action::BattleEndChestClaim, e, u + "/reward/matchendchest",
          BattleEndChestRewardClaimSerializable{.chest_id = "c"}); },
       "/api/user/reward/matchendchest", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","chest_id":"c"})"},
      {"SignUpAnonymously", [](H& h, auto e) { return h.SignUpAnonymously(e, "/api/auth/account/sign-up/anonymous"); },
       "/api/auth/account/sign-up/anonymous", "POST", Headers::Signed, 20, R"({"version_object":{v},"nonce":"{nonce}"})"},
      {"SignUpWithApple", [](H& h, auto e) { return h.SignUpWithApple(e, "/api/auth/account/sign-up/apple", "t", "n"); },
       "/api/auth/account/sign-up/apple", "POST", Headers::Signed, 20, R"({"apple_id_token":"t","nonce":"n"})"},
      {"SignUpWithFacebook", [](H& h, auto e) { return h.SignUpWithFacebook(e, "/api/auth/account/sign-up/facebook", "t"); },
       "/api/auth/account/sign-up/facebook", "POST", Headers::Signed, 20, R"({"facebook_access_token":"t"})"},
      {"SignUpWithGoogle", [](H& h, auto e) { return h.SignUpWithGoogle(e, "/api/auth/account/sign-up/google", "t"); },
       "/api/auth/account/sign-up/google", "POST", Headers::Signed, 20, R"({"google_id_token":"t"})"},
      {"LinkAppleAccount", [](H& h, auto e) { return h.LinkAppleAccount(e, "/api/auth/account/link/apple", "t", "n"); },
       "/api/auth/account/link/apple", "POST", Headers::Token, 20, R"({"apple_id_token":"t","nonce":"n","user_id":"{uid}"})"},
      {"LinkFacebookAccount", [](H& h, auto e) { return h.LinkFacebookAccount(e, "/api/auth/account/link/facebook", "t"); },
       "/api/auth/account/link/facebook", "POST", Headers::Token, 20, R"({"facebook_access_token":"t","user_id":"{uid}"})"},
      {"TransferAccount Apple", [](H& h, auto e) { return h.TransferAccount(e, "/api/auth/account/transfer/apple", "t", core::LoginProvider::Apple, "n"); },
       "/api/auth/account/transfer/apple", "POST", Headers::Token, 20, R"({"apple_id_token":"t","nonce":"n","user_id":"{uid}"})"},
      {"TransferAccount Google ignores the nonce",
       [](H& h, auto e) { return h.TransferAccount(e, "/api/auth/account/transfer/google", "t", core::LoginProvider::Google, "n"); },
       "/api/auth/account/transfer/google", "POST", Headers::Token, 20, R"({"google_id_token":"t","user_id":"{uid}"})"},
      {"DisconnectAccount", [](H& h, auto e) { return h.DisconnectAccount(e, "/api/auth/account/disconnect/google"); },
       "/api/auth/account/disconnect/google", "POST", Headers::Token, 20, R"({"user_id":"{uid}"})"},
      {"UserChestGemData", [u](H& h, auto e) { return h.Send(Action::UserChestGemData, e, u + "/chest-cycle/gemdata",
          UserChestSendSerializable{.item_index = 3}); },
       "/api/user/chest-cycle/gemdata", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","item_index":3})"},
      {"UserChestAccelerate", [u](H& h, auto e) { return h.Send(Action::UserChestAccelerate, e, u + "/chest-cycle/accelerate",
          UserChestGemOpenSendSerializable{.item_index = 0, .is_ad_watched = false}); },
       "/api/user/chest-cycle/accelerate", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","item_index":0,"is_ad_watched":false})"},
      {"ReadMail", [u](H& h, auto e) { return h.Send(Action::ReadMail, e, u + "/info/mails/read",
          MailReadSerializable{.mail_id = "m"}); }, "/api/user/info/mails/read", "POST",
       Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","mail_id":"m"})"},
      {"ClaimMailRewards", [u](H& h, auto e) { return h.Send(Action::ClaimMailRewards, e, u + "/info/mails/collect",
          MailReadSerializable{.mail_id = "m"}); },
       "/api/user/info/mails/collect", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}","mail_id":"m"})"},
      {"EventPassGrindCollect", [u](H& h, auto e) { return h.Send(Action::EventPassGrindCollect, e, u + "/events/thematic-liveops/grind-collect",
          UserIdSerializable{}); },
       "/api/user/events/thematic-liveops/grind-collect", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}"})"},
      {"EventGemOfferClaim", [u](H& h, auto e) { return h.Send(Action::EventGemOfferClaim, e, u + "/events/thematic-liveops/shop/gem-offer",
          UserChestSendSerializable{.item_index = 2}); },
       "/api/user/events/thematic-liveops/shop/gem-offer", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","item_index":2})"},
      {"ClaimLiveOpsRouletteMilestone",
       [u](H& h, auto e) { return h.Send(Action::ClaimLiveOpsRouletteMilestone, e, u + "/events/thematic-liveops/roulette/milestone-reward",
           UserChestSendSerializable{.item_index = 1}); },
       "/api/user/events/thematic-liveops/roulette/milestone-reward", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","item_index":1})"},
      {"BuyRouletteTokenWithGem", [u](H& h, auto e) { return h.Send(Action::BuyRouletteTokenWithGem, e, u + "/events/thematic-liveops/roulette/buy-currency",
          UserChestSendSerializable{.item_index = 4}); },
       "/api/user/events/thematic-liveops/roulette/buy-currency", "POST", Headers::Token, 20,
       R"({"version_object":{v},"user_id":"{uid}","item_index":4})"},
      {"GetTokenWitAds", [u](H& h, auto e) { return h.Send(Action::GetTokenWitAds, e, u + "/events/thematic-liveops/roulette/ad-currency",
          UserIdSerializable{}); },
       "/api/user/events/thematic-liveops/roulette/ad-currency", "POST", Headers::Token, 20, R"({"version_object":{v},"user_id":"{uid}"})"},
      {"BackendOrvaneLog (empty text stays PUT)", [](H& h, auto e) { return h.BackendOrvaneLog(e, "/api/log/orvane", ""); },
       "/api/log/orvane", "PUT", Headers::Signed, 20, ""},
  };
  // The avatar and emoji rows pass no values of their own; their bodies take them from the player
  // data set here. Setting it after the table is built is early enough, because a lambda reads it
  // only when the loop calls it.
  w.user->AvatarIndex = 7;
  w.user->EmojiDeck = {3, 1};
  // Read once for the whole table. The login and sign-up rows call the manager directly and not
  // w.auth, and the rows after them are still expected to carry this same token.
  const std::string token = w.auth->accessToken();
  for (const auto& c : cases) {
    // Puts the row's name into each failure message. Without it a failed check would give only the
    // shared line in the loop. The checks are EXPECTs, so one bad row does not hide the rows after
    // it.
    SCOPED_TRACE(c.name);
    (void)w.Await(c.call(*w.http, w.http->BaseAddress()));
    // The call has been awaited, so the newest log entry belongs to this row. A call that sent
    // several requests would be judged on its last one.
    const Sent s = Last();
    EXPECT_EQ(s.method, c.method);
    EXPECT_EQ(s.target, c.target);
    EXPECT_EQ(s.timeout, c.timeout);
    // The token case also checks that api-key is absent, so a request that carries both kinds of
    // credential fails.
    if (c.headers == Headers::Token) {
      EXPECT_EQ(s.auth, token);
      EXPECT_EQ(s.apiKey, "");
    } else {
      // The signature itself is not compared, only its length; the api-key has to match the
      // generator's exactly.
      EXPECT_EQ(s.auth.size(), 64u);
      EXPECT_EQ(s.apiKey, w.http->keyGenerator.keys().apiKey);
    }
    // The GET rows and the empty log upload have no body and must not claim a content type. The
    // login row's marker is not empty, so that row is still expected to send JSON.
    EXPECT_EQ(s.contentType, c.body.empty() ? "" : "application/json");
    // The login body depends on the device, so this row checks only the method, target, headers,
    // time-out and content type. LoginAndDeckBodies parses the body field by field.
    if (c.body != "(checked below)") {
      // A drawn nonce is 32 hex digits, whatever they are.
      std::string expected = Expand(c.body);
      // The search runs after Expand, so at counts the full version record and points to the place
      // where the nonce starts in the sent body too.
      if (const size_t at = expected.find("{nonce}"); at != std::string::npos) {
        // The length test comes first because substr throws std::out_of_range when its start lies
        // past the end of the text.
        const std::string sent = s.body.size() >= at + 32 ? s.body.substr(at, 32) : std::string();
        EXPECT_EQ(sent.find_first_not_of("0123456789abcdef"), std::string::npos) << s.body;
        // 7 is the length of "{nonce}". With the sent digits in its place, the rest of the body
        // can still be compared character by character.
        expected.replace(at, 7, sent);
      }
      EXPECT_EQ(s.body, expected);
    }
  }
}

// Covers the bodies that do not fit the table: the login body, whose device values can only be
// checked for form, and the deck update, which is built from the player's decks. The order of the
// first steps matters, because the same two calls are made before and after localization is
// switched on.
TEST_F(EndpointsTest, LoginAndDeckBodies) {
  // Differs from the "en" expected at first, so the test can tell the default language from the
  // device's own.
  w.runtime.settings().SetString("systemLanguage", "tr");
  // Until localization is switched on the bodies keep their language.
  (void)w.Await(w.http->UserLoginRequest(w.http->BaseAddress(), "/api/login", false));
  EXPECT_EQ(nlohmann::json::parse(Last().body)["locale"], "en");
  (void)w.Await(w.auth->RefreshToken());
  // The token refresh sends a locale as well and follows the same rule as the login, so both are
  // checked on each side of the switch.
  EXPECT_EQ(nlohmann::json::parse(Last().body)["locale"], "en");
  // From here on the same calls report "tr", though the setting itself has not changed since the
  // start of the test.
  core::LocalizationManager::InitLocalizationManager();
  (void)w.Await(w.auth->RefreshToken());
  EXPECT_EQ(nlohmann::json::parse(Last().body)["locale"], "tr");
  (void)w.Await(w.http->UserLoginRequest(w.http->BaseAddress(), "/api/login", false));
  // ordered_json keeps the keys in the order they were sent. Plain nlohmann::json sorts them, so
  // the check on the first key would then find check_matches and not version_object.
  const auto login = nlohmann::ordered_json::parse(Last().body);
  EXPECT_EQ(login.begin().key(), "version_object");
  EXPECT_FALSE(login["orvane_id"].get<std::string>().empty());
  // This is the last argument of UserLoginRequest, passed through to the body.
  EXPECT_EQ(login["check_matches"], false);
  EXPECT_EQ(login["locale"], "tr");
  // The parser calls a number a float only if it is written as one: 3.0 passes and 3 does not. A
  // whole value must therefore keep its decimal point in the body.
  EXPECT_TRUE(login["time_zone_info"].is_number_float());
  EXPECT_NE(Last().body.find("\"time_zone_info\":"), std::string::npos);

  // The selected deck is 1 while the cards go into deck 0, so the checks can tell the index from
  // the deck contents.
  w.user->SelectedDeckIndex = 1;
  w.user->ConnectionDecks[0].hero = "h0";
  w.user->ConnectionDecks[0].units = {"a", "b", "c", "d", "e"};
  (void)w.Await(w.http->Send(Action::UserDeckUpdate, w.http->BaseAddress(), "/api/user/update",
      HTTPManager::DeckRecord()));
  const auto deck = nlohmann::json::parse(Last().body);
  // This body names the account "id", as the user name, avatar and emoji bodies do, and not
  // "user_id".
  EXPECT_EQ(deck["id"], uid);
  EXPECT_EQ(deck["selected_deck"], 1);
  // All five decks are sent, not just the selected one or the one filled above.
  EXPECT_EQ(deck["decks"].size(), 5u);
  // Plain json sorts its keys, so dump() gives hero before units however they were sent. This
  // checks the values and the order of the units, not the order of the two fields.
  EXPECT_EQ(deck["decks"][0].dump(), R"({"hero":"h0","units":["a","b","c","d","e"]})");
}

TEST_F(EndpointsTest, ABodyForAnotherPlayerIsRefused) {
  // Changes only the local id. The access token still belongs to the account from the sign-up, so
  // the header and the body now name different players.
  w.user->SetUserID("someone-else");
  // The refusal comes back as a message property, so a caller can tell the reason, unlike the
  // empty answer that a wrongly signed server request gets.
  EXPECT_EQ(w.Await(w.http->Send(Action::ShopClaim, w.http->BaseAddress(), "/api/user/shop/daily-deals/collect",
      ShopClaimSerializable{.shop_index = 1})),
            (JsonProperty{"message", "user_mismatch"}));
  // DisconnectAccount takes no id from its caller, so the mismatch shows that its body also uses
  // the current local id. This body has no version record, and the check applies all the same.
  EXPECT_EQ(w.Await(w.http->DisconnectAccount(w.http->BaseAddress(), "/api/auth/account/disconnect/google")),
            (JsonProperty{"message", "user_mismatch"}));
}

// Starts two requests with the same record type before waiting for either. Awaiting the first
// before starting the second would hide a value leaking from one into the other.
TEST_F(EndpointsTest, BackToBackCallsSendTheirOwnValues) {
  // The second call overwrites the shared record only after the first has serialised it.
  auto first = w.http->Send(Action::ReadMail, w.http->BaseAddress(), "/api/user/info/mails/read",
      MailReadSerializable{.mail_id = "m1"});
  auto second = w.http->Send(Action::DeleteMail, w.http->BaseAddress(), "/api/user/info/mails/delete",
      MailReadSerializable{.mail_id = "m2"});
  (void)w.Await(first);
  (void)w.Await(second);
  // Keyed by target, so the test does not depend on which request reached the backend first. If
  // one never arrived, operator[] gives an empty string and the search for its mail id fails.
  std::map<std::string, std::string> bodies;
  for (const auto& r : w.backend->RequestLog()) bodies[r.target] = r.body;
  EXPECT_NE(bodies["/api/user/info/mails/read"].find("\"m1\""), std::string::npos);
  EXPECT_NE(bodies["/api/user/info/mails/delete"].find("\"m2\""), std::string::npos);
}

// The smallest record with each case the writer must tell apart: a whole float, a whole negative
// double, a Str that was never set and a std::string that is set but empty.
struct FloatsAndStrings {
  float f = 180.0f;
  double d = -300;
  Str s;
  std::string e;
  // The record hands each name and value to the writer, which can be of any type that accepts such
  // a call. The order of the calls is the order of the fields in the JSON.
  template <class W> void Fields(W& w) const { w("f", f); w("d", d); w("s", s); w("e", e); }
};

// Runs SetABCategory against fixed replies and checks both its result and the category it leaves
// on the user. The request itself is looked at once, after the last reply.
TEST_F(EndpointsTest, TheABCategoryQuery) {
  // Hides the endpoint table's Case inside this test.
  struct Case {
    std::string reply;
    bool result;
    core::ABCategory category;
  };
  // Categories count from A as 0, so 3 is D and 2 is C. The first row has both keys and follows
  // the push one; the second shows that the promotion key is used when the push key is missing. A
  // number past H still counts as an answer and gives A with true, while a reply with neither key
  // or with broken JSON gives A with false.
  const std::vector<Case> cases = {
      {R"({"payload":{"push_notification_ab_category":3,"promotion_value_ab_category":1}})", true, core::ABCategory::D},
      {R"({"payload":{"promotion_value_ab_category":2}})", true, core::ABCategory::C},
      {R"({"payload":{"push_notification_ab_category":9}})", true, core::ABCategory::A},  // outside A..H
      {R"({"payload":{}})", false, core::ABCategory::A},
      {"not json", false, core::ABCategory::A},
  };
  // Points the config query at the local backend. The client adds the platform name to this
  // address, so the canned replies are registered under /config/android.
  w.http->settings.environments[1].orvaneConfigEndpoint = w.backend->base() + "/config";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    w.backend->SetCannedReply("/config/android", c.reply);
    // F is expected by no row, so an A afterwards proves that the call wrote the category. Without
    // this reset a failed query that left the old value alone could pass unnoticed.
    w.user->AbCategory = core::ABCategory::F;
    EXPECT_EQ(w.Await(w.http->SetABCategory()), c.result);
    EXPECT_EQ(w.user->AbCategory, c.category);
  }
  const auto sent = w.backend->RequestLog().back();
  // Only the start of the query is fixed, as the value of id is not known to the test; acid must
  // be the signed-up account's id.
  EXPECT_TRUE(sent.target.starts_with("/config/android?id="));
  EXPECT_NE(sent.target.find("&acid=" + uid), std::string::npos);
  // The query goes to an endpoint of its own, and the player's access token must not be sent along
  // with it.
  EXPECT_EQ(sent.headers.count("authorization"), 0u);
}

// Needs no backend, so it uses plain TEST without the fixture. Other bodies rely on the same rule,
// such as the login's time zone, which has to arrive as a float.
TEST(BodyWriterTest, WholeFloatsKeepTheirPointAndUnsetStringsAreNull) {
  using R = FloatsAndStrings;
  // 180 is written as 180.0 and -300 as -300.0. The unset Str becomes null while the empty
  // std::string stays "", so the two remain distinct on the wire.
  EXPECT_EQ(BodyWriter::Write(R{}), R"({"f":180.0,"d":-300.0,"s":null,"e":""})");
}

}  // namespace
}  // namespace backend::http
