// The menu actions against the local backend over loopback HTTP: one table
// over every member (the request's target and body keys, what the caller
// gets for an accepted, a refused and a lost request, and which of them open
// the relog), then the members that apply their answer, the match-end
// flows, and malformed answers.
#include "backend/actions/menu_actions.h"

#include "client/connection_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "core/service.h"
#include "core/services/content.h"
#include "core/services/player_actions.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/http/web_request.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/core/doubles.h"

namespace backend::actions {
namespace {

using backend::local::TestMode;
using nlohmann::json;
using platform::task::Task;

// ---- What a result reads as, for comparing across result types ----
json Read(bool v) { return v; }
// The exact int32_t overload keeps numbers apart from flags: a gem count of 5 or a failure's -1 is
// compared as a number and is not turned into true.
json Read(int32_t v) { return v; }
// An Answer is tested like a pointer. The property found, {name "data", value kData}, reads as
// {"data": kData}, a refusal's message reads as {"message": "no"}, and an empty Answer reads as
// JSON null.
json Read(const backend::http::Answer& a) { return a ? json{{a->name, a->value}} : json(); }
json Read(const json& v) { return v; }
// The value is wrapped in an object so that a present JSON null, {"value": null}, stays distinct
// from no value at all, which reads as the string "absent".
json Read(const std::optional<json>& v) { return v ? json{{"value", *v}} : json("absent"); }
json Read(const std::optional<std::string>& v) { return v ? json(*v) : json("absent"); }
// Success and failure get different keys, so an accepted result holding null ({"ok": null}) cannot
// compare equal to a failed one. For a failure only the error code is kept, which leaves the
// message text out of the comparison.
json Read(const platform::Result<json>& r) { return r.ok() ? json{{"ok", r.value()}} : json{{"error", r.error().code}}; }

// Records every screen, manager and controller step the actions reach.
struct Screens : MenuActionFlow, UsernameChangerServices, UserContentServices, DeckBuildingServices,
                 PromotionTriggerServices, QuestCompletionServices, RobustEventServices, core::SocialSyncClient,
                 core::ChestCatalogue, core::testing::CallLog {
  void BattleCompleted() override { Record("BattleCompleted"); }
  // Unlike the other recorders, this one also writes the name to the shared user, because the
  // name-change test reads UserName afterwards to tell an applied change from a refused one.
  void SetUserNameAndUpdateUI(const std::string& n) override {
    core::User::Instance()->UserName = n;
    Record("SetUserNameAndUpdateUI " + n);
  }
  void EnableConfirmButton(bool on) override { Record(std::string("EnableConfirmButton ") + (on ? "on" : "off")); }
  void UpdateResponseMessage(const std::string& t) override { Record("UpdateResponseMessage " + t); }
  void CloseUsernameChanger(bool sound) override { Record(std::string("CloseUsernameChanger ") + (sound ? "sound" : "quiet")); }
  void UpdateUsername(const std::string& n) override { Record("UpdateUsername " + n); }
  void SetCritDamageText() override { Record("SetCritDamageText"); }
  // An answer without the key records "null", while an empty promotion list records "[]", so the
  // expected text also tells whether the list was present. r has to be a JSON object, since
  // value() throws on other types.
  void CheckTriggeredPromotion(const json& r) override { Record("CheckTriggeredPromotion " + r.value("triggered_promotions", json()).dump()); }
  void CompleteDailyQuest(int32_t i) override { Record("CompleteDailyQuest " + std::to_string(i)); }
  void CompleteSeasonalQuest(int32_t i) override { Record("CompleteSeasonalQuest " + std::to_string(i)); }
  void CompletePremiumQuest(int32_t i) override { Record("CompletePremiumQuest " + std::to_string(i)); }
  // The quest type goes into the log as its integer value, so expected traces hold a number, such
  // as "UpdateRobustQuests 38 1".
  void UpdateRobustQuests(core::QuestTypes t, int32_t a) override {
    Record("UpdateRobustQuests " + std::to_string(static_cast<int>(t)) + " " + std::to_string(a));
  }
  void SocialApiSyncData() override { Record("SocialApiSyncData"); }
  // Only one id resolves. Any other id gives nullopt, which the battle chest test uses to cover a
  // chest that the catalogue does not know.
  std::optional<core::ChestName> ChestNameOf(const std::string& id) const override {
    if (id == "chest_silver") return core::ChestName::Silver;
    return std::nullopt;
  }
};

// The fixture's cards by content index.
struct Content : core::testing::FakeContent {
  // Index 1 is the only unit and every other index gives an empty id. The upgrade test relies on
  // this when it asks for unit 9.
  std::string GetUnitID(int32_t i) const override { return i == 1 ? "unit_archer" : ""; }
  std::string GetHeroID(int32_t i) const override { return i == 0 ? "hero_freezer" : ""; }
};

template <class I, class T>
void ProvideAs(platform::engine::Runtime& runtime, const std::shared_ptr<T>& provider) {
  core::Service<I>::Provide(runtime, std::shared_ptr<I>(provider, provider.get()));
}

// Gives each test a fresh backend world with a signed-up, logged-in player, and with recorders in
// place of the screens and content the actions look up.
struct MenuActionsTest : ::testing::Test {
  // Of the service interfaces Screens implements, DeckBuildingServices is the one not registered
  // here; the upgrade tests pass screens.get() into the call instead. A failed sign-up or login is
  // reported by an EXPECT and does not stop the test, so later failures may only follow from it.
  MenuActionsTest() {
    ProvideAs<MenuActionFlow>(w.runtime, screens);
    ProvideAs<UsernameChangerServices>(w.runtime, screens);
    ProvideAs<UserContentServices>(w.runtime, screens);
    ProvideAs<PromotionTriggerServices>(w.runtime, screens);
    ProvideAs<QuestCompletionServices>(w.runtime, screens);
    ProvideAs<RobustEventServices>(w.runtime, screens);
    ProvideAs<core::SocialSyncClient>(w.runtime, screens);
    ProvideAs<core::ChestCatalogue>(w.runtime, screens);
    ProvideAs<core::ContentServices>(w.runtime, content);
    EXPECT_TRUE(w.Await(w.auth->SignUpAnonymously()));
    EXPECT_EQ(w.Await(user.UserLogin(true)), json(true));
    // Drops whatever the sign-up and login recorded, so that tests can compare the whole popup
    // list and not just its tail.
    w.flow->calls.clear();
  }
  // Declaration order matters. The API managers hold on to parts of w and actions is built from
  // both managers, so w must be constructed first and destroyed last, and actions must go before
  // the managers.
  test_support::BackendWorld w;
  std::shared_ptr<Screens> screens = std::make_shared<Screens>();
  std::shared_ptr<Content> content = std::make_shared<Content>();
  backend::user::UserAPIManager user{*w.http};
  backend::lobby::LobbyAPIManager lobby{*w.http, w.runtime.settings(), w.folder};
  MenuActions actions{user, lobby};

  // Awaits a member's task and turns its result into JSON, so that one table can compare members
  // with different return types.
  template <class T>
  json Run(Task<T> task) {
    // The branch has to be chosen at compile time, because Read cannot be called with void. A task
    // without a value reads as "done", the text that Maps::Done expects.
    if constexpr (std::is_void_v<T>) {
      w.Await(std::move(task));
      return "done";
    } else {
      return Read(w.Await(std::move(task)));
    }
  }
  // A fire-and-forget member: done once nothing it started still runs.
  json Settle() {
    // Steps the world until the actions report nothing running. It returns the same "done" as a
    // void task, so rows built with FORGET and with CALL can share one expectation.
    w.Wait([&] { return !actions.busy(); });
    return "done";
  }
  // Needs a log that is not empty, as back() on an empty one is undefined. Callers that care which
  // request they read check the log's size first.
  backend::local::LoggedRequest Last() const { return w.backend->RequestLog().back(); }
  // A request without a body reads as an empty object. Parsing the empty text would throw, and the
  // empty object gives the empty key set such rows expect.
  json LastBody() const { return Last().body.empty() ? json::object() : json::parse(Last().body); }
  std::vector<std::string>& Calls() { return screens->calls; }
};

// ---- The table over every member ----

// How a member's result reads for an accepted ("data" below), a refused and a lost request.
enum class Maps { Property, Raw, Object, Value, Flag, Gems, Done, Promo, Zone, Lookup, ValueObject, ValueArray, ValueAsIs, Coop };
// One payload has to satisfy every mapping: rewards.gem is the 5 of Maps::Gems, server_region is
// the zone of Maps::Zone, and being an object and not a list makes it the wrong shape for
// Maps::ValueArray.
const json kData = {{"k", 1}, {"rewards", {{"gem", 5}, {"gold", 7}}}, {"server_region", "us-east-1"}};
// The slots are accepted, refused and lost, in that order. A 401 answer is compared with the lost
// slot too.
std::array<json, 3> Expected(Maps m) {
  const json absent = "absent", failed = {{"error", MenuActions::kFailed}};
  switch (m) {
    case Maps::Property: return {json{{"data", kData}}, nullptr, nullptr};
    // Raw differs from Property only for a refusal: the caller gets the refusal's message here,
    // where Property gives null.
    case Maps::Raw: return {json{{"data", kData}}, json{{"message", "no"}}, nullptr};
    case Maps::Object: return {kData, nullptr, nullptr};
    case Maps::Value: case Maps::Lookup: return {json{{"value", kData}}, absent, absent};
    case Maps::Flag: return {true, false, false};
    // The accepted 5 is read from rewards.gem in kData. A refusal and a lost connection both give
    // -1, so the caller cannot tell them apart by the number.
    case Maps::Gems: return {5, -1, -1};
    case Maps::Done: return {"done", "done", "done"};
    case Maps::Promo: return {kData, json{{"message", "no"}}, nullptr};
    // The zone look-up falls back to a fixed region for a refusal as well as for a lost
    // connection, so the caller gets a usable region each time.
    case Maps::Zone: return {"us-east-1", "eu-central-1", "eu-central-1"};
    // These members report a failure as an error Result with the code kFailed, and the backend's
    // "no" does not reach the caller.
    case Maps::ValueObject: case Maps::ValueAsIs: return {json{{"ok", kData}}, failed, failed};
    case Maps::ValueArray: return {json{{"ok", nullptr}}, failed, failed};  // an object where an array belongs
    // The coop claim hides failure: a refusal and a lost connection both come back as a successful
    // Result holding null, so a caller must look at the value and not just at ok().
    case Maps::Coop: return {json{{"ok", kData}}, json{{"ok", nullptr}}, json{{"ok", nullptr}}};
  }
  // Every Maps value returns inside the switch. This line serves a value outside the enum and
  // gives three nulls.
  return {};
}

// One member's expected traffic and result. For example, ChestOpen posts to
// /api/user/chest-cycle/open with item_index as its only own key, gives {"data": ...} when
// accepted and null otherwise, and opens the relog when the connection is lost.
struct Row {
  std::string name, target;            // the request's target (with its query for look-ups)
  std::set<std::string> keys;          // body keys beside the version record and the player's id
  Maps maps;
  bool relog;                          // a lost connection opens the relog popup
  // Makes the call on the fixture passed in and returns the result as JSON. It must not return
  // before the answer has been handled, because the test reads the request log and the popups
  // right afterwards.
  std::function<json(MenuActionsTest&)> call;
};

// For members that return a task. Commas inside the member's own parentheses do not split the
// macro argument, so calls with several arguments or braced lists can be written as they are.
#define CALL(expr) [](MenuActionsTest& t) { return t.Run(t.actions.expr); }
// For members that return nothing to await. The call only starts the work, so the lambda settles
// before it returns.
#define FORGET(expr) [](MenuActionsTest& t) { t.actions.expr; return t.Settle(); }

std::vector<Row> Rows() {
  using S = std::set<std::string>;
  // The prefix does more than shorten the rows: the test decides from it whether a posted body
  // must carry the player's id.
  const std::string l = "/api/lobby", u = "/api/user";
  // Targets are written as they appear on the wire, so query values are percent-encoded: "e 1"
  // becomes e%201 and "p&1" becomes p%261. Unencoded, the & would end the player_id value early
  // and begin a new parameter.
  return {
      {"GetLeaderboardData", l + "/leaderboard/trophy/get", {}, Maps::Lookup, false, CALL(GetLeaderboardData())},
      {"GetGameModeEventLeaderboardData", l + "/event/get-leaderboard?event_id=e%201", {}, Maps::Lookup, false,
       CALL(GetGameModeEventLeaderboardData("e 1"))},
      {"GetLeaderboardProfileData", l + "/profile/get?id=p1", {}, Maps::Lookup, false, CALL(GetLeaderboardProfileData("p1"))},
      {"GetMiniTournamentProfileData", l + "/tournament/get-mini-tournament-player?tournament_id=t1&player_id=p%261", {},
       Maps::Lookup, false, CALL(GetMiniTournamentProfileData("t1", "p&1"))},
      {"GetMiniTournamentData", l + "/tournament/get-mini-tournament?tournament_id=t1", {}, Maps::Lookup, false,
       CALL(GetMiniTournamentData("t1"))},
      {"GetContentData", l + "/file-sync", {}, Maps::Lookup, false, CALL(GetContentData())},
      {"GetAddressableVersion", l + "/addressable/version", {}, Maps::Lookup, true, CALL(GetAddressableVersion())},
      {"UserGetAwsZone", u + "/matchmaking/zone", {}, Maps::Zone, false, CALL(UserGetAwsZone())},
      {"SaveAvatarIndex", u + "/update", S{"avatar_index"}, Maps::Done, true, FORGET(SaveAvatarIndex())},
      {"SaveDecks", u + "/update", S{"selected_deck", "decks"}, Maps::Done, false, FORGET(SaveDecks())},
      {"SaveEmojiDeck", u + "/update", S{"emoji_deck"}, Maps::Done, true, FORGET(SaveEmojiDeck())},
      {"UserSetNewUserName", u + "/set-username", S{"username"}, Maps::Done, true, FORGET(UserSetNewUserName("Ada"))},
      {"ChestStart", u + "/chest-cycle/start-countdown", S{"item_index"}, Maps::Property, true, CALL(ChestStart(0))},
      {"ChestOpen", u + "/chest-cycle/open", S{"item_index"}, Maps::Property, true, CALL(ChestOpen(0))},
      {"ChestGemData", u + "/chest-cycle/gemdata", S{"item_index"}, Maps::Property, true, CALL(ChestGemData(0))},
      {"ChestGemOpen", u + "/chest-cycle/open/gem", S{"item_index", "is_ad_watched"}, Maps::Property, true,
       CALL(ChestGemOpen(0, true))},
      {"ChestAcceleration", u + "/chest-cycle/accelerate", S{"item_index", "is_ad_watched"}, Maps::Object, true,
       CALL(ChestAcceleration(0, false))},
      {"PromotionCodeClaim", u + "/reward/promo-code/collect", S{"promo_code"}, Maps::Promo, true,
       CALL(PromotionCodeClaim("WELCOME"))},
      {"UnitUpgrade", u + "/card/unit/upgrade", S{"item_id"}, Maps::Done, true, FORGET(UnitUpgrade(1, nullptr))},
      {"HeroUpgrade", u + "/card/hero/upgrade", S{"item_id"}, Maps::Done, true, FORGET(HeroUpgrade(0, nullptr))},
      {"SeasonPassCollect", u + "/road/season-pass/collect", S{"picked_card_id", "token", "is_premium_road"}, Maps::Object,
       true, CALL(SeasonPassCollect("c", 1, false))},
      {"SeasonPassGemBoost", u + "/road/season-pass/gem-boost", {}, Maps::Object, true, CALL(SeasonPassGemBoost())},
      {"SeasonPassClaimAll", u + "/road/season-pass/collect-all", {}, Maps::Object, true, CALL(SeasonPassClaimAll())},
      {"TrophyRoadCollect", u + "/road/trophy/collect", S{"item_id"}, Maps::Object, true, CALL(TrophyRoadCollect("r1"))},
      {"TrophyPickedCardCollect", u + "/road/trophy/collect", S{"item_id", "picked_card_id"}, Maps::Object, true,
       CALL(TrophyPickedCardCollect("r1", "c1"))},
      {"CareerProgress", u + "/quests/career/progress", S{"progress"}, Maps::Object, true, CALL(CareerProgress(3))},
      {"ClaimCareerQuest", u + "/quests/career/claim", {}, Maps::Object, true, CALL(ClaimCareerQuest())},
      {"ClaimStageReward", u + "/quests/career/stage/claim", {}, Maps::Object, true, CALL(ClaimStageReward())},
      {"ClaimBeginnerStageReward", u + "/quests/career/first-stage/claim", {}, Maps::Object, true,
       CALL(ClaimBeginnerStageReward())},
      {"ClaimBeginnerQuest", u + "/quests/beginner/claim", S{"index"}, Maps::Object, true, CALL(ClaimBeginnerQuest(2))},
      {"SetQuestProgress", u + "/quests/progress", S{"quest_type", "quests", "is_premium_quest"}, Maps::Done, true,
       CALL(SetQuestProgress("daily", false, {{0, 5}}))},
      {"UpdateAdQuest", u + "/update/ads", {}, Maps::Done, true, CALL(UpdateAdQuest())},
      {"SetQuestCollect", u + "/quests/collect", S{"quest_type", "quest_index", "is_premium_quest"}, Maps::Done, true,
       CALL(SetQuestCollect("weekly", false, 0, 10))},
      {"SetQuestRefresh", u + "/quests/daily/refresh", {}, Maps::Done, true, FORGET(SetQuestRefresh(1))},
      {"ReadNews", u + "/info/news/read", S{"news_id"}, Maps::Flag, true, CALL(ReadNews("n1"))},
      {"LastSeenNews", u + "/info/news/panel-open", {}, Maps::Done, true,
       [](MenuActionsTest& t) {
         // Taken before the call so that growth of the log shows that this request arrived. A call
         // that cannot connect adds no entry, which is why the wait below also ends on a recorded
         // popup.
         const size_t before = t.w.backend->RequestLog().size();
         t.actions.LastSeenNews();
         // Sent or failed to connect; the answer, whatever it is, lands unseen.
         // Each frame waits out the transfers in flight, so the answer (and a
         // relog it opens) has landed before the row's checks.
         t.w.Wait([&] { return t.w.backend->RequestLog().size() > before || !t.w.flow->calls.empty(); });
         // Twenty steps of 0.05 give the handling of the answer one second of runtime to finish.
         for (int i = 0; i < 20; ++i) {
           t.w.Wait([] { return platform::http::ActiveTransfers() == 0; });
           t.w.runtime.Step(0.05f);
         }
         // The member hands back nothing to compare, so the row supplies the text of Maps::Done
         // itself.
         return json("done");
       }},
      {"LastSeenMail", u + "/info/mails/seen", {}, Maps::Flag, true, CALL(LastSeenMail())},
      {"ReadMail", u + "/info/mails/read", S{"mail_id"}, Maps::Flag, true, CALL(ReadMail("m1"))},
      {"ClaimMailRewards", u + "/info/mails/collect", S{"mail_id"}, Maps::Object, true, CALL(ClaimMailRewards("m1"))},
      {"DeleteMail", u + "/info/mails/delete", S{"mail_id"}, Maps::Flag, true, CALL(DeleteMail("m1"))},
      {"ShopClaim", u + "/shop/daily-deals/collect", S{"shop_index"}, Maps::Property, true, CALL(ShopClaim(0))},
      {"ShopExchange", u + "/shop/gold/collect", S{"gold_amount"}, Maps::Property, true, CALL(ShopExchange(1000))},
      {"ShopRefresh", u + "/shop/daily-deals/refresh", S{"arena_update"}, Maps::Done, true, FORGET(ShopRefresh(false))},
      {"ShopTimeEndRefresh", u + "/sync/shop", {}, Maps::Done, true, FORGET(ShopTimeEndRefresh())},
      {"ShopChestClaim", u + "/shop/chest/collect", S{"shop_index"}, Maps::Done, true, CALL(ShopChestClaim(0))},
      {"ShopAdChestClaim", u + "/reward/shopadchest", {}, Maps::Raw, true, CALL(ShopAdChestClaim())},
      {"ShopRouletteSpin ad", u + "/shop/roulette/watch-ad-spin", {}, Maps::Object, true, CALL(ShopRouletteSpin(true))},
      {"ShopRouletteSpin gems", u + "/shop/roulette/spin", {}, Maps::Object, true, CALL(ShopRouletteSpin(false))},
      {"ClaimCoopChests", u + "/reward/coop-chest", S{"chest_count"}, Maps::Coop, true, CALL(ClaimCoopChests(2))},
      {"ExperienceRoadClaim", u + "/road/experience/collect", S{"item_id"}, Maps::Done, true, FORGET(ExperienceRoadClaim(2))},
      {"ClaimWikiReward", u + "/info/wiki/collect", S{"item_id"}, Maps::Object, true, CALL(ClaimWikiReward("w1"))},
      {"UserGemPromotionClaim", u + "/shop/purchase/gem-promotion", S{"item_id"}, Maps::Object, false,
       CALL(UserGemPromotionClaim("p1"))},
      {"UserSevenDayLoginRewardClaim", u + "/reward/seven-day-login/collect", S{"item_id"}, Maps::Object, true,
       CALL(UserSevenDayLoginRewardClaim("1"))},
      {"UserDailyLoginRewardClaim", u + "/reward/daily-login/collect", S{"item_index"}, Maps::Object, true,
       CALL(UserDailyLoginRewardClaim(1))},
      {"UserNotificationApprovalRewardClaim", u + "/reward/notification/collect", {}, Maps::Done, true,
       FORGET(UserNotificationApprovalRewardClaim())},
      {"FacebookGemClaim", u + "/reward/facebook/collect", {}, Maps::Gems, true, CALL(FacebookGemClaim())},
      {"DiscordGemClaim", u + "/reward/discord/collect", {}, Maps::Gems, true, CALL(DiscordGemClaim())},
      {"ClaimAdWatchChest", u + "/reward/watchadchest", {}, Maps::Value, true, CALL(ClaimAdWatchChest())},
      {"UserDailyQuestsRefill", u + "/quests/daily/refresh", {}, Maps::Done, true, FORGET(UserDailyQuestsRefill())},
      {"CollectZeroToHeroMission", u + "/reward/zero-to-hero/mission/collect", S{"day", "item_index"}, Maps::Object, true,
       CALL(CollectZeroToHeroMission(1, 2))},
      {"CollectZeroToHeroReward", u + "/reward/zero-to-hero/reward/collect", S{"item_id"}, Maps::Object, true,
       CALL(CollectZeroToHeroReward(4))},
      {"GameModeEventStartChallengeEvent", u + "/events/challenge/start", S{"event_id"}, Maps::Flag, true,
       CALL(GameModeEventStartChallengeEvent("c1"))},
      {"GameModeEventUpdateChallengeDeckSelection", u + "/events/challenge/deck-selection", S{"event_id", "deck"},
       Maps::Flag, true, CALL(GameModeEventUpdateChallengeDeckSelection("c1", {"a", "b"}, "h"))},
      {"GameModeEventCollectChallengeReward", u + "/events/challenge/claim-reward", S{"event_id", "reward_index"},
       Maps::Object, true, CALL(GameModeEventCollectChallengeReward("c1", 0))},
      {"GameModeEventRandomKravoJoin", u + "/events/random-kravo/start", {}, Maps::Object, true,
       CALL(GameModeEventRandomKravoJoin())},
      {"GameModeEventRandomKravoDeckSelection", u + "/events/random-kravo/deck-selection",
       S{"is_hero", "deck_index", "selection_index"}, Maps::Object, true, CALL(GameModeEventRandomKravoDeckSelection(true, 0, 0))},
      {"GameModeEventRandomKravoClaimReward", u + "/events/random-kravo/claim-reward", S{"reward_index"}, Maps::Object,
       true, CALL(GameModeEventRandomKravoClaimReward(1))},
      {"GameModeEventRandomKravoSurrender", u + "/events/random-kravo/surrender", {}, Maps::Flag, true,
       CALL(GameModeEventRandomKravoSurrender())},
      {"CoopMatchJoin", u + "/match/coop/ads", {}, Maps::Object, true, CALL(CoopMatchJoin())},
      {"GetNewFactionConfig", u + "/sync/faction-config", {}, Maps::Object, true, CALL(GetNewFactionConfig())},
      {"RouletteSpinRequest", u + "/events/treasure-hunt/spin-roulette", {}, Maps::Value, true, CALL(RouletteSpinRequest())},
      {"GetSlotReward", u + "/events/treasure-hunt/claim-cannon-ball-reward", S{"item_index"}, Maps::Value, true,
       CALL(GetSlotReward(3))},
      {"ClaimRobustEventMilestone", u + "/events/treasure-hunt/claim-road-reward", S{"item_index"}, Maps::Value, true,
       CALL(ClaimRobustEventMilestone(0))},
      {"RobustQuestCollect", u + "/events/treasure-hunt/claim-quest", S{"quest_index", "subquest_index"}, Maps::Flag, true,
       CALL(RobustQuestCollect(1))},
      {"EventTutorialEndRequest", u + "/events/treasure-hunt/end-tutorial", {}, Maps::Value, true,
       CALL(EventTutorialEndRequest())},
      {"EventClosePopupEndRequest", u + "/events/treasure-hunt/close-popup", {}, Maps::Value, true,
       CALL(EventClosePopupEndRequest())},
      {"UpdateRobustAdQuest", u + "/events/treasure-hunt/watch-ad", {}, Maps::Done, true, CALL(UpdateRobustAdQuest())},
      {"LiveOpsEventClosePopupEndRequest", u + "/events/thematic-liveops/set-popup-seen", {}, Maps::Value, true,
       CALL(LiveOpsEventClosePopupEndRequest())},
      {"LiveOpsEventSetAnnouncementSeenPopupEndRequest", u + "/events/thematic-liveops/set-announcement", {}, Maps::Value,
       true, CALL(LiveOpsEventSetAnnouncementSeenPopupEndRequest())},
      {"EventPassCollect", u + "/events/thematic-liveops/pass-collect", S{"is_premium_road", "token"}, Maps::ValueObject,
       true, CALL(EventPassCollect(2, true))},
      {"EventPassGrindCollect", u + "/events/thematic-liveops/grind-collect", {}, Maps::ValueObject, true,
       CALL(EventPassGrindCollect())},
      {"LiveOpsSpinRequest", u + "/events/thematic-liveops/roulette/spin", S{"spin_count"}, Maps::ValueArray, true,
       CALL(LiveOpsSpinRequest(2))},
      {"ClaimLiveOpsRouletteMilestone", u + "/events/thematic-liveops/roulette/milestone-reward", S{"item_index"},
       Maps::Object, true, CALL(ClaimLiveOpsRouletteMilestone(0))},
      {"BuyRouletteTokenWithGem", u + "/events/thematic-liveops/roulette/buy-currency", S{"item_index"}, Maps::ValueObject,
       true, CALL(BuyRouletteTokenWithGem(1))},
      {"GetRouletteTokenWithAds", u + "/events/thematic-liveops/roulette/ad-currency", {}, Maps::ValueAsIs, true,
       CALL(GetRouletteTokenWithAds())},
      {"ClaimCollectionCards", u + "/events/thematic-liveops/collection/exchange", S{"rarity"}, Maps::Object, true,
       CALL(ClaimCollectionCards(1))},
      {"CollectionCardExchange", u + "/events/thematic-liveops/collection/exchange", S{"rarity"}, Maps::Object, true,
       CALL(CollectionCardExchange(3))},
      {"CurrencyOfferClaim", u + "/events/thematic-liveops/shop/currency-offer", S{"item_index"}, Maps::Property, true,
       CALL(CurrencyOfferClaim(1))},
      {"EventGemOfferClaim", u + "/events/thematic-liveops/shop/gem-offer", S{"item_index"}, Maps::Object, true,
       CALL(EventGemOfferClaim(1))},
      {"SetEventQuestCollect", u + "/events/thematic-liveops/quests/claim", S{"quest_id", "subquest_id"}, Maps::Object,
       true, CALL(SetEventQuestCollect("q1", "s1"))},
      {"PvPDoubleGoldClaimAndBattleCompleted", u + "/reward/matchendgold", {}, Maps::Done, true,
       FORGET(PvPDoubleGoldClaimAndBattleCompleted())},
      {"BattleChestMatchEndReward", u + "/reward/matchendchest", S{"chest_id"}, Maps::Done, true,
       FORGET(BattleChestMatchEndReward("chest_silver"))},
  };
}

// Runs every row against four kinds of answer, and checks the result, the popups opened and, where
// a request could arrive, its target and body.
TEST_F(MenuActionsTest, EveryMemberByAnswer) {
  const std::string accepted = json{{"success", true}, {"data", kData}}.dump();
  const std::string refused = R"({"success":false,"message":"no"})";
  const std::string uid = w.user->UserID();
  const std::string relogPopup = "Popup 1 1 false false";  // DataError, InternetConnectionLostRelog
  for (const auto& row : Rows()) {
    SCOPED_TRACE(row.name);
    // Replies are set by path, while the log keeps the query. "/api/lobby/profile/get?id=p1" is
    // cut to "/api/lobby/profile/get"; without a '?' find gives npos and substr keeps the whole
    // target.
    const std::string path = row.target.substr(0, row.target.find('?'));
    const auto expected = Expected(row.maps);
    // Accepted, refused, answered 401, and a connection that cannot be made.
    for (int answer = 0; answer < 4; ++answer) {
      SCOPED_TRACE(answer);
      const bool lost = answer == 3;
      if (answer < 2) {
        w.backend->SetCannedReply(path, answer == 0 ? accepted : refused);
      } else {
        // Answer 3 takes this branch too, but its request goes to another address and does not
        // meet the mode.
        w.backend->SetMode(path, TestMode::Status401);
      }
      // Both managers are pointed at the same place because a row may use either one. The address
      // is set again on every pass, so a lost pass does not carry over into the next.
      user.endPoint = lobby.endPoint = lost ? "http://127.0.0.1:1" : w.http->BaseAddress();
      w.flow->calls.clear();
      const size_t before = w.backend->RequestLog().size();
      // Answers 2 (401) and 3 (no connection) both map to slot 2, so a member must give the same
      // result for the two.
      EXPECT_EQ(row.call(*this), expected[static_cast<size_t>(std::min(answer, 2))]);
      Settle();
      // The deck save and the card changes relog on their own (after the
      // transport's relog, for the card changes); the transport relogs where the row says so.
      const bool cardChange = row.name == "UnitUpgrade" || row.name == "HeroUpgrade";
      // The order is part of the check. A card upgrade answered 401 expects two popups, the
      // transport's first and its own second; a refused one expects only its own. SaveDecks has
      // relog set to false, so its list holds its own popup alone.
      std::vector<std::string> popups;
      if (row.name == "SaveDecks" && answer > 0) popups.push_back("Popup 1 2 true false");
      if (row.relog && answer >= 2) popups.push_back(relogPopup);
      if (cardChange && answer > 0) popups.push_back("Popup 1 2 true false");
      EXPECT_EQ(w.flow->calls, popups);
      // With no connection nothing reaches the backend, and Last() would return the request of an
      // earlier pass.
      if (lost) continue;
      // An ASSERT and not an EXPECT: if no request was logged, the checks below would judge some
      // other request.
      ASSERT_EQ(w.backend->RequestLog().size(), before + 1) << "one request per call";
      EXPECT_EQ(Last().target, row.target);
      json body = LastBody();
      // Only posted bodies are held to the version record and the player's id. For other methods
      // the key comparison below still applies.
      if (Last().method == "POST") {
        EXPECT_TRUE(body.contains("version_object"));
        // The id may be sent as user_id or as id. A lobby request must carry neither, which reads
        // as null on both sides, and a user request must carry this player's id.
        EXPECT_EQ(body.contains("user_id") ? body["user_id"] : body.value("id", json()),
                  path.starts_with("/api/lobby") ? json() : json(uid));
      }
      // The identity keys are taken out and the rest is compared as a whole set, so an extra key
      // fails the row just as a missing one does.
      std::set<std::string> keys;
      for (const auto& [k, v] : body.items()) {
        if (k != "version_object" && k != "user_id" && k != "id") keys.insert(k);
      }
      EXPECT_EQ(keys, row.keys);
    }
    user.endPoint = lobby.endPoint = w.http->BaseAddress();
    // Puts the backend's own handling back on the path. Several rows share a path, such as /update
    // or /road/trophy/collect.
    w.backend->SetMode(path, TestMode::Normal);
  }
}

// ---- Members that apply their answer ----

// Collects the lines written to the local log while it lives.
struct LogLines {
  std::vector<std::string> lines;
  int id;
  // The listener captures this, so the object must stay where it was built; a copy would not be
  // registered, yet would remove the same id on destruction. Each line is copied into a string
  // because the view is only known to be valid during the call.
  LogLines() { id = platform::log::AddListener([this](platform::log::Level, std::string_view t) { lines.emplace_back(t); }); }
  // Unregisters before the vector is destroyed, since a line logged later would otherwise be
  // written into a dead object.
  ~LogLines() { platform::log::RemoveListener(id); }
  bool Has(const std::string& needle) const {
    return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.find(needle) != std::string::npos; });
  }
};

// Runs both upgrades on the backend's own route, then an accepted answer that lacks a field, then
// a card that does not exist.
TEST_F(MenuActionsTest, UpgradesShowTheNewCriticalDamageAndOnlyUnitsCheckPromotions) {
  // A lobby whose first upgrade step takes one copy (the starting archer's)
  // and no gold, for 10 critical damage.
  const std::string lobbyFile = w.folder + "/lobby.json";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // backend is told to use it. Both steps give 10 critical damage, which makes the totals below
  // start + 10 after the unit and start + 20 after the hero.
  std::ofstream(lobbyFile) << R"({"units": [{"id": "unit_archer", "rarity": 0}], "heroes": [{"id": "hero_freezer", "rarity": 0}],
    "resources": {"card_upgrade_map": {"rank_1": {"common": {}}, "rank_2": {"common": {"count": 1, "crit_damage": 10}},
                                       "rank_3": {"common": {"crit_damage": 10}}}}})";
  w.backend->SetLobbyDocumentFile(lobbyFile);
  LogLines log;
  auto& u = *w.user;
  // u refers to the live user and changes with each upgrade, so the starting value is copied out
  // to measure against.
  const int32_t start = u.CriticalDamage;
  actions.UnitUpgrade(1, screens.get());
  Settle();
  EXPECT_EQ(u.CriticalDamage, start + 10);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetCritDamageText", "CheckTriggeredPromotion []"}));
  EXPECT_TRUE(log.Has("Unit Upgraded!"));
  Calls().clear();
  actions.HeroUpgrade(0, screens.get());
  Settle();
  EXPECT_EQ(u.CriticalDamage, start + 20);
  // The unit upgrade logged a promotion check after the damage text; the hero upgrade must log the
  // damage text alone.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetCritDamageText"}));
  // A hero answer without the critical damage changes nothing shown, and still counts as upgraded.
  Calls().clear();
  log.lines.clear();
  // The answer carries a level but no critical damage. The total must stay at start + 20 and the
  // damage text must not be refreshed.
  w.backend->SetCannedReply("/api/user/card/hero/upgrade", R"({"success":true,"data":{"level":3}})");
  actions.HeroUpgrade(0, screens.get());
  Settle();
  EXPECT_EQ(u.CriticalDamage, start + 20);
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(log.Has("Hero Upgraded!"));
  // No card at the index: refused, nothing applied, and the player data is
  // loaded again (the local collection was changed when it was sent).
  const auto relog = "Popup " + std::to_string(static_cast<int>(core::ErrorTypes::DataError)) + " " +
                     std::to_string(static_cast<int>(core::PredefinedActionTypes::Relog)) + " true false";
  // The fixture cleared this list before the upgrades above; clearing it again limits the final
  // comparison to popups that the refused upgrade opens.
  w.flow->calls.clear();
  // Content gives an empty id for index 9, so there is no card to upgrade.
  actions.UnitUpgrade(9, screens.get());
  Settle();
  EXPECT_TRUE(log.Has("Unit Cannot Be Upgraded!"));
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(u.CriticalDamage, start + 20);
  EXPECT_EQ(w.flow->calls, std::vector<std::string>{relog});
}

TEST_F(MenuActionsTest, NameChangeAnswersReachTheChangerAndTheProfile) {
  actions.UserSetNewUserName("Ada");
  Settle();
  // The whole sequence is compared, so order counts: the button is enabled again first, the name
  // is set before the changer closes, and the social sync comes last.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"EnableConfirmButton on", "SetUserNameAndUpdateUI Ada", "UpdateUsername Ada",
                                               "CloseUsernameChanger quiet", "SocialApiSyncData"}));
  EXPECT_TRUE(w.user->IsFreeUsernameChangeUsed);
  EXPECT_EQ(w.user->UserName, "Ada");
  // Each case pairs a name and a backend mode with the message the player should see.
  struct Case {
    std::string name;
    TestMode mode;
    std::string shown;
  } cases[] = {{"", TestMode::Normal, "Invalid username"}, {"Bo", TestMode::Drop, "Connection Error!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    Calls().clear();
    w.backend->SetMode("/api/user/set-username", c.mode);
    actions.UserSetNewUserName(c.name);
    Settle();
    // Either failure enables the button again and shows its text. The changer is not closed and no
    // social sync starts, so the player can try another name.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"EnableConfirmButton on", "UpdateResponseMessage " + c.shown}));
    // The recorder writes accepted names to the user, so the name still being "Ada" shows that the
    // failed one was not applied.
    EXPECT_EQ(w.user->UserName, "Ada");
  }
}

TEST_F(MenuActionsTest, QuestCollectAddsTokensAndMarksTheQuestOfItsType) {
  // The real route: a daily quest collected once it is complete.
  const size_t before = w.backend->RequestLog().size();
  w.Await(actions.SetQuestProgress("daily", false, {}));
  EXPECT_EQ(w.backend->RequestLog().size(), before) << "an empty report is not sent";
  // Progress of 100 on quest 0 completes it, which the backend requires before it lets the reward
  // be collected.
  w.Await(actions.SetQuestProgress("daily", false, {{0, 100}}));
  // Read after the progress report, so the difference below comes from the collect alone.
  const int32_t tokens = w.user->SeasonPassToken();
  // The 50 is passed in by the caller, and this same amount is what the season pass tokens must
  // grow by.
  w.Await(actions.SetQuestCollect("daily", false, 0, 50));
  EXPECT_EQ(w.user->SeasonPassToken(), tokens + 50);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"CompleteDailyQuest 0"}));
  LogLines log;
  Calls().clear();
  w.Await(actions.SetQuestCollect("daily", false, 0, 50));  // collected already: refused
  EXPECT_EQ(w.user->SeasonPassToken(), tokens + 50);
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(log.Has("Can NOT Collect Quest Reward"));
  // The type and row decide the mark; any accepted type adds the tokens.
  w.backend->SetCannedReply("/api/user/quests/collect", R"({"success":true,"data":{}})");
  // The first two cases share the type "seasonal" and differ in the premium flag, which shows that
  // the flag wins over the type. "weekly" marks no quest, yet its tokens are still added.
  struct Case {
    std::string type;
    bool premium;
    std::vector<std::string> calls;
  } cases[] = {{"seasonal", true, {"CompletePremiumQuest 2"}}, {"seasonal", false, {"CompleteSeasonalQuest 2"}}, {"weekly", false, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Calls().clear();
    // Read afresh on each pass, as every accepted case leaves 7 more tokens behind.
    const int32_t held = w.user->SeasonPassToken();
    w.Await(actions.SetQuestCollect(c.type, c.premium, 2, 7));
    EXPECT_EQ(w.user->SeasonPassToken(), held + 7);
    EXPECT_EQ(Calls(), c.calls);
  }
}

TEST_F(MenuActionsTest, TheWatchAdQuestAdvancesOnlyWhenAcceptedAndAMenuIsThere) {
  LogLines log;
  // The backend accepts the ad of a watch-ad quest still at 0 (this player has no treasure hunt: canned).
  constexpr const char* kAccepted = R"({"success":true,"data":{}})";
  w.backend->SetCannedReply("/api/user/events/treasure-hunt/watch-ad", kAccepted);
  w.Await(actions.UpdateRobustAdQuest());
  // The trace holds the quest type cast to an integer, then the second argument.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"UpdateRobustQuests 38 1"}));
  Calls().clear();
  w.backend->SetCannedReply("/api/user/events/treasure-hunt/watch-ad", R"({"success":false,"message":"no"})");
  w.Await(actions.UpdateRobustAdQuest());
  EXPECT_TRUE(log.Has("Robust Ad Quest Error"));
  w.backend->SetCannedReply("/api/user/events/treasure-hunt/watch-ad", kAccepted);
  // Takes away only the registration. The fixture still owns the Screens object, so its log can be
  // read afterwards to show that nothing was called.
  core::Service<RobustEventServices>::Withdraw(w.runtime, screens.get());
  w.Await(actions.UpdateRobustAdQuest());  // outside the main menu: skipped and logged
  EXPECT_TRUE(log.Has("no main menu"));
  // The log was last cleared before the refusal, so this one check covers both the refused ad and
  // the accepted one without a menu.
  EXPECT_TRUE(Calls().empty());
}

TEST_F(MenuActionsTest, TheDoubleGoldFlowReloadsAfterAtMostFourWaits) {
  // Answered at once: the reload follows the first check.
  w.backend->SetCannedReply("/api/user/reward/matchendgold", R"({"success":true,"data":{}})");
  actions.PvPDoubleGoldClaimAndBattleCompleted();
  Settle();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"BattleCompleted"}));
  // Never answered: the reload after four 200 ms waits; the late answer changes nothing.
  Calls().clear();
  // The backend keeps the request unanswered until ReleaseHeld, so only the flow's own time limit
  // can bring on the reload.
  w.backend->SetMode("/api/user/reward/matchendgold", TestMode::Hold);
  // Time is read from the runtime's clock, the one that advances with the frames.
  const double start = w.runtime.time().time();
  actions.PvPDoubleGoldClaimAndBattleCompleted();
  w.Stall([&] { return !Calls().empty(); }, 0.05f);
  const double waited = w.runtime.time().time() - start;
  // Four waits of 0.2 s make 0.8 s. The lower bound leaves room for rounding in the summed steps,
  // and the upper one for two extra frames of 0.05 s.
  EXPECT_GE(waited, 0.79f);
  EXPECT_LE(waited, 0.9f);
  w.backend->ReleaseHeld();
  Settle();
  // Still a single entry after the held answer has been let through: the late answer must not
  // reload the menu a second time.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"BattleCompleted"}));
}

TEST_F(MenuActionsTest, TheBattleChestKeepsItsRewardForTheMenuAndAlwaysReloads) {
  // The cases are a known chest, an unknown chest, and a refused claim for a known one. In the
  // last the reward is null but the chest name is still set.
  struct Case {
    std::string chest, reply;
    json reward;
    std::optional<core::ChestName> name;
  } cases[] = {
      {"chest_silver", R"({"success":true,"data":{"reward":{"gold":9}}})", json{{"reward", {{"gold", 9}}}}, core::ChestName::Silver},
      {"chest_nowhere", R"({"success":true,"data":{"reward":{"gold":9}}})", json{{"reward", {{"gold", 9}}}}, std::nullopt},
      {"chest_silver", R"({"success":false,"message":"no"})", json(), core::ChestName::Silver},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chest + " " + c.reply);
    Calls().clear();
    // BattleReward() is shared state that outlives a single call. A stale value is planted so that
    // the null expected after a refusal shows the flow overwrote the old reward and did not merely
    // leave it alone.
    BattleReward() = {json{{"stale", true}}, std::nullopt};
    w.backend->SetCannedReply("/api/user/reward/matchendchest", c.reply);
    actions.BattleChestMatchEndReward(c.chest);
    Settle();
    EXPECT_EQ(BattleReward().battleReward, c.reward);
    EXPECT_EQ(BattleReward().ChestName, c.name);
    // Exactly one reload per case, with or without a reward: a refused claim must not leave the
    // player stuck after the match.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"BattleCompleted"}));
  }
}

TEST_F(MenuActionsTest, MalformedAnswersFailCleanlyAndKeepThePlayersData) {
  auto& u = *w.user;
  // Builds a snapshot from the live user on each call, so calling it before and after compares
  // every listed value at once.
  auto held = [&] {
    return json{{"gold", u.Gold}, {"gem", u.Gem}, {"crit", u.CriticalDamage}, {"tokens", u.SeasonPassToken()},
                {"name", u.UserName}, {"deals", u.UserDailyShopData.size()}, {"refill", u.NextDailyQuestADRefreshDate}};
  };
  const json before = held();
  struct Case {
    const char* what;
    TestMode mode;
    const char* reply;
  } cases[] = {{"not JSON", TestMode::NotJson, ""}, {"no envelope", TestMode::Canned, "{}"},
               {"no data", TestMode::Canned, R"({"success":true})"}, {"a list", TestMode::Canned, "[1,2]"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Calls().clear();
    if (c.mode == TestMode::Canned) {
      // Set on the common prefix, so one setting covers all the different /api/user routes called
      // below.
      w.backend->SetCannedReply("/api/user", c.reply);
    } else {
      w.backend->SetMode("/api/user", c.mode);
    }
    // The members up to the name change only start here, so their requests may overlap with the
    // awaited ones. Their effects are not compared until Settle has run.
    actions.UnitUpgrade(1, screens.get());
    actions.HeroUpgrade(0, screens.get());
    actions.ShopRefresh(false);
    actions.ShopTimeEndRefresh();
    actions.UserDailyQuestsRefill();
    actions.ExperienceRoadClaim(2);
    actions.UserSetNewUserName("Zed");
    w.Await(actions.SetQuestCollect("daily", false, 0, 50));
    // The awaited members each have their own failure value: an error Result, a successful Result
    // holding null for the coop claim, -1, an empty optional and a null JSON.
    EXPECT_EQ(Read(w.Await(actions.EventPassCollect(1, false))), (json{{"error", MenuActions::kFailed}}));
    EXPECT_EQ(Read(w.Await(actions.ClaimCoopChests(1))), (json{{"ok", nullptr}}));
    EXPECT_EQ(w.Await(actions.FacebookGemClaim()), -1);
    EXPECT_EQ(w.Await(actions.ShopAdChestClaim()), std::nullopt);
    EXPECT_EQ(w.Await(actions.PromotionCodeClaim("WELCOME")), json());
    Settle();
    EXPECT_EQ(held(), before);
    // Of all the members called, only the name change reaches a screen, and it shows an unreadable
    // answer with the same text as a lost connection.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"EnableConfirmButton on", "UpdateResponseMessage Connection Error!"}));
    // An unreadable answer is no lost connection; only the two card changes,
    // applied locally when sent, load the player data again.
    EXPECT_EQ(w.flow->calls, std::vector<std::string>(2, "Popup 1 2 true false"));
    // Each pass expects exactly two popups, so those of this pass must not be counted in the next.
    w.flow->calls.clear();
  }
  // The backend's copy is as it was: the next login brings the same values.
  w.backend->SetMode("/api/user", TestMode::Normal);
  ASSERT_EQ(w.Await(user.UserLogin(true)), json(true));
  EXPECT_EQ(held(), before);
}

// Runs the deck save against a real connection manager, to see that the failure popup recorded in
// the table becomes an actual restart.
TEST(MenuActionsRelogTest, FailedDeckSavesStartOneRelogThroughTheErrorHandler) {
  test_support::BackendWorld w;
  w.auth.reset();  // the controller brings its own
  client::ConnectionManagerOptions o;
  o.applicationId = "com.example.gametest";
  o.productionApplicationId = "com.example.game";
  o.dataFolder = w.folder;
  int restarts = 0;
  // The callback refers to restarts by reference. The counter is declared before flow and so
  // outlives it.
  o.onRestart = [&] { ++restarts; };
  auto flow = client::ConnectionManager::Create(w.runtime, *w.http, std::move(o)).value();
  ASSERT_TRUE(w.Await(flow->authApi().SignUpAnonymously()));
  w.backend->SetMode("/api/user/update", TestMode::Status500);
  flow->actions().SaveDecks();
  flow->actions().SaveDecks();  // a second failure while the relog runs starts none
  // Waits on the whole controller and not only on its actions, so the count is read after the
  // relog has finished.
  w.Wait([&] { return !flow->busy(); });
  EXPECT_EQ(restarts, 1);
  EXPECT_FALSE(flow->errorHandler().CheckIfErrorPopupIsActive());  // a data error restarts without a popup
  // Both saves reached the backend and both failed, so the single restart means the second failure
  // was absorbed and not that its request was skipped.
  EXPECT_EQ(w.backend->CountRequests("/api/user/update"), 2u);
}

// Checks the match-end claim with the controller's own menu flow in the place of the recorder the
// fixture uses.
TEST(MenuActionsRelogTest, TheMatchEndFlowStartsTheControllersAfterMatchReload) {
  test_support::BackendWorld w;
  w.auth.reset();
  client::ConnectionManagerOptions o;
  o.applicationId = "com.example.gametest";
  o.productionApplicationId = "com.example.game";
  o.dataFolder = w.folder;
  o.onRestart = [] {};
  auto flow = client::ConnectionManager::Create(w.runtime, *w.http, std::move(o)).value();
  ASSERT_TRUE(w.Await(flow->authApi().SignUpAnonymously()));
  flow->actions().PvPDoubleGoldClaimAndBattleCompleted();
  // The flag is set when the reload begins, so the wait ends there and not when the menu has
  // loaded.
  w.Wait([&] { return flow->menuFlow().loadingMenuAfterMatch; });
  EXPECT_EQ(w.backend->CountRequests("/api/user/reward/matchendgold"), 1u);
  // Lets the reload finish before the test ends, so no work is still running when flow and then w
  // are destroyed.
  w.Wait([&] { return !flow->busy(); });
}

}  // namespace
}  // namespace backend::actions
