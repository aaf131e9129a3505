// The player actions against the local backend: every row of the action
// table (route, the player's id in the body, each answer kind), then the
// actions that act on their answer.
#include <gtest/gtest.h>

#include "core/player_records.h"
#include "core/user.h"
#include "platform/base/settings_store.h"
#include "tests/backend/user/player_data_world.h"

namespace backend::user {
namespace {

using backend::local::TestMode;
using nlohmann::json;

// What a result reads as, for comparing across kinds.
json Read(bool v) { return v; }
// A missing answer reads as null and a present one as a one-key object, so an answer named "data"
// holding [1] becomes {"data":[1]}.
json Read(const http::Answer& a) { return a ? json{{a->name, a->value}} : json(); }
json Read(const json& v) { return v; }
// The value goes under its own key so that a JSON null that did arrive, {"value":null}, stays
// apart from no value at all, "absent".
json Read(const std::optional<json>& v) { return v ? json{{"value", *v}} : json("absent"); }

// Waits for the action in the world and flattens its result to json, which lets actions of
// different result types share one expectation table. A void task has nothing to read, so "done"
// says just that it ended without throwing; the discarded branch is not compiled for it, and Read
// needs no overload for void.
template <class R>
json Run(test_support::BackendWorld& w, platform::task::Task<R> task) {
  if constexpr (std::is_void_v<R>) {
    w.Await(std::move(task));
    return "done";
  } else {
    return Read(w.Await(std::move(task)));
  }
}
// Calls an action with default arguments.
template <class R, class... A>
platform::task::Task<R> Call(UserAPIManager& api, platform::task::Task<R> (UserAPIManager::*action)(A...)) {
  // Decay strips const and references from the parameter types, so a const string reference gets
  // an empty string, an integer 0 and a flag false.
  return (api.*action)(std::decay_t<A>{}...);
}

// The actions differ in parameters and result, so a row hides both behind a plain function pointer
// that returns json.
struct Row {
  std::string name, route;
  ResultKind kind;
  json (*run)(UserAPIManager&, test_support::BackendWorld&);
};
// Expands the action table into rows, built once on the first call. The lambda must capture
// nothing, or it would not convert to the function pointer in Row. Call deduces the parameters
// from the member pointer, so an action in the table needs a single, non-const overload. Columns
// after the kind are swallowed by the macro's variadic part.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
#define MTD_TEST_ROW(name, route, kind, ...) \
  {#name, route, ResultKind::kind, [](UserAPIManager& a, test_support::BackendWorld& w) { return Run(w, Call(a, &UserAPIManager::name)); }},
      MTD_BACKEND_ACTIONS(MTD_TEST_ROW)
#undef MTD_TEST_ROW
  };
  return rows;
}

// GoogleTest builds a new fixture for each test, so canned replies, modes and recorded calls start
// fresh. Within a test they add up, which is why the loops over cases clear them by hand.
struct Operations : ::testing::Test {
  Operations() {
    p.SignUp();
    // Has to follow the sign-up, which is what gives the user an id.
    uid = p.w.user->UserID();
  }
  PlayerDataWorld p;
  std::string uid;
  // Takes the route without its "/api/user" prefix, as the action table writes it; a path outside
  // that prefix has to go to the backend directly.
  void Reply(const std::string& route, const std::string& envelope) { p.w.backend->SetCannedReply("/api/user" + route, envelope); }
  // Reads the newest logged request, so it must come right after the action it checks, and at
  // least one request must have been logged.
  json LastBody() const { return json::parse(p.w.backend->RequestLog().back().body); }
  std::string LastTarget() const { return p.w.backend->RequestLog().back().target; }
  std::vector<std::string>& Calls() { return p.services->calls; }
};

// Runs each action five times with default arguments, once per envelope and once against a 500,
// and checks the result, the path and the player's id in the body every time.
TEST_F(Operations, EveryTableRowByAnswer) {
  const std::vector<std::string> envelopes = {R"({"success":true,"data":{"k":1}})", R"({"success":true,"data":[1]})",
                                              R"({"success":true,"data":null})", R"({"success":false,"message":"no"})"};
  // The kinds part on a refusal and on data that is not an object. Going down the map, the refusal
  // with message "no" gives false, null, {"message":"no"}, null, "absent" and "done". The array
  // [1] is passed on by the property and value kinds but reads as null for Object.
  const json object = {{"k", 1}}, array = json::array({1});
  // Per kind: the results for the four envelopes above and for no answer (a 500).
  const std::map<ResultKind, std::vector<json>> expected = {
      {ResultKind::Flag, {true, true, true, false, false}},
      {ResultKind::Property, {{{"data", object}}, {{"data", array}}, {{"data", nullptr}}, nullptr, nullptr}},
      {ResultKind::RawProperty, {{{"data", object}}, {{"data", array}}, {{"data", nullptr}}, {{"message", "no"}}, nullptr}},
      {ResultKind::Object, {object, nullptr, nullptr, nullptr, nullptr}},
      {ResultKind::Value, {{{"value", object}}, {{"value", array}}, {{"value", nullptr}}, "absent", "absent"}},
      {ResultKind::None, {"done", "done", "done", "done", "done"}},
  };
  // Both lists should come from the same table; the loop is pointless if a row is missing, so this
  // stops the test.
  ASSERT_EQ(Rows().size(), UserAPIManager::Operations().size());
  for (const auto& row : Rows()) {
    SCOPED_TRACE(row.name);
    // Runs one step past the last envelope on purpose: index 4 is the 500, matching the fifth
    // column of the expected results.
    for (size_t i = 0; i <= envelopes.size(); ++i) {
      if (i < envelopes.size()) {
        Reply(row.route, envelopes[i]);
      } else {
        p.w.backend->SetMode("/api/user" + row.route, TestMode::Status500);
      }
      // A kind missing from the map makes at() throw, so a new ResultKind needs its own line of
      // five results in the same order.
      EXPECT_EQ(row.run(*p.api, p.w), expected.at(row.kind)[i]) << "answer " << i;
      EXPECT_EQ(LastTarget(), "/api/user" + row.route);
      const json body = LastBody();
      EXPECT_EQ(body.contains("user_id") ? body["user_id"] : body["id"], uid);  // the saves name the player "id"
      EXPECT_TRUE(LastBody().contains("version_object"));
    }
    // Ends the 500 on this route before the next row, so that no later request meets a leftover
    // failure.
    p.w.backend->SetMode("/api/user" + row.route, TestMode::Normal);
  }
}

// The results are thrown away here; what counts is the request each call leaves behind, so a check
// must stand directly after its call.
TEST_F(Operations, ArgumentsReachTheBody) {
  (void)p.w.Await(p.api->UserChestGemOpen(4, true));
  EXPECT_EQ(LastBody()["item_index"], 4);
  EXPECT_EQ(LastBody()["is_ad_watched"], true);
  (void)p.w.Await(p.api->UserRobustQuestCollect(3));
  EXPECT_EQ(LastBody()["quest_index"], 3);
  // The call passes one argument, and the body still carries the second at its default of 0.
  EXPECT_EQ(LastBody()["subquest_index"], 0);
  (void)p.w.Await(p.api->ClaimCollectionCards(2));
  EXPECT_EQ(LastBody()["rarity"], 2);
  (void)p.w.Await(p.api->GameModeEventRandomKravoDeckSelection(true, 0, 2));
  EXPECT_EQ(LastBody()["is_hero"], true);
  // The third argument, 2, is the one that lands here; the second, 0, is not checked.
  EXPECT_EQ(LastBody()["selection_index"], 2);
  (void)p.w.Await(p.api->CollectZeroToHeroReward(12));
  // The integer travels as text: 12 becomes "12".
  EXPECT_EQ(LastBody()["item_id"], "12");
  (void)p.w.Await(p.api->UserUnitUpgrade(7));
  // The index is turned into the unit's id before sending, so 7 goes out as "u7".
  EXPECT_EQ(LastBody()["item_id"], "u7");
  EXPECT_EQ(LastTarget(), "/api/user/card/unit/upgrade");
  (void)p.w.Await(p.api->UserUnitUpgrade(-1));  // no unit at that index
  // The request is still sent, with an empty id, rather than held back on the phone.
  EXPECT_EQ(LastBody()["item_id"], "");
  (void)p.w.Await(p.api->ShopRouletteSpin(true));
  // The flag picks the route: true goes to the ad spin, false to the plain one below.
  EXPECT_EQ(LastTarget(), "/api/user/shop/roulette/watch-ad-spin");
  (void)p.w.Await(p.api->ShopRouletteSpin(false));
  EXPECT_EQ(LastTarget(), "/api/user/shop/roulette/spin");
}

// The result tells whether a match was found, not whether it was joined: in the second case
// matchmaking declines, one popup appears, no connection is made, and the answer is still true. A
// missing IsMatchFound counts as false, and an array in place of the object ends in false without
// a call.
TEST_F(Operations, RunningMatchSearch) {
  struct Case {
    const char* data;
    bool accept;
    bool result;
    std::vector<std::string> calls;
    size_t popups;
  } cases[] = {
      {R"({"IsMatchFound": true, "GameSessionInfo": {}})", true, true, {"CheckOngoingMatchOnMatchmaking", "Connect panel"}, 0},
      {R"({"IsMatchFound": true})", false, true, {"CheckOngoingMatchOnMatchmaking"}, 1},
      {R"({"IsMatchFound": false, "GameSessionInfo": {}})", true, false, {}, 0},
      {R"({"GameSessionInfo": {}})", true, false, {}, 0},
      {R"([1])", true, false, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    // The services and the flow double keep separate lists, and both outlive a case, so both are
    // emptied.
    Calls().clear();
    p.w.flow->calls.clear();
    p.services->acceptMatch = c.accept;
    // Matchmaking lies outside "/api/user", so Reply cannot be used and the path is given in full.
    p.w.backend->SetCannedReply("/api/matchmaking/matches/active", std::string(R"({"success":true,"data":)") + c.data + "}");
    EXPECT_EQ(p.w.Await(p.api->CheckOngoingMatchAndReconnect()), c.result);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(p.w.flow->calls.size(), c.popups);
  }
}

// A refusal's text comes back with its first letter raised, "name taken" as "Name taken", and an
// empty text must survive that step. On success the message field carries the new name instead.
// Gems are spent when the answer names a cost above zero: 50 is recorded, while 0 and a missing
// cost leave no SpendGem call.
TEST_F(Operations, NameChange) {
  struct Case {
    const char* envelope;
    bool success;
    const char* message;
    std::vector<std::string> calls;
  } cases[] = {
      {R"({"success":false,"message":"name taken, try again"})", false, "Name taken, try again", {}},
      {R"({"success":false,"message":""})", false, "", {}},
      {R"({"success":true,"data":{"username":"Ada","cost":0}})", true, "Ada", {"UserNameSet"}},
      {R"({"success":true,"data":{"username":"Ada"}})", true, "Ada", {"UserNameSet"}},
      {R"({"success":true,"data":{"username":"Bo","cost":50}})", true, "Bo",
       {"UserNameSet", "SpendGem 50 User Profile/User Profile Set Username"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.envelope);
    Calls().clear();
    // Put back to 0 so that a 1 at the end of the case can come from this case's success alone.
    p.w.runtime.settings().SetInt("isUserNameSet", 0);
    p.w.backend->SetCannedReply("/api/user/set-username", c.envelope);
    auto* r = p.w.Await(p.api->UserSetUserName("Ada"));
    // The action returns a pointer to the manager's own response object, which the next name
    // change fills again, so its fields must be read before another call.
    EXPECT_EQ(r, &p.api->userNameGetResponse);
    EXPECT_EQ(r->success, c.success);
    EXPECT_EQ(r->messsage, c.message);
    EXPECT_EQ(Calls(), c.calls);
    EXPECT_EQ(p.w.runtime.settings().GetInt("isUserNameSet", 0), c.success ? 1 : 0);
  }
  p.w.backend->SetMode("/api/user/set-username", TestMode::Status500);
  // Even without an answer the pointer is not null: the caller gets a fixed text to show.
  EXPECT_EQ(p.w.Await(p.api->UserSetUserName("Ada"))->messsage, "Connection Error!");
}

TEST_F(Operations, RegionAvatarAndPromoCode) {
  EXPECT_EQ(p.w.Await(p.api->UserGetAwsZone()), "eu-central-1");  // the stored player's zone
  Reply("/matchmaking/zone", R"({"success":true,"data":{"server_region":"us-east-1"}})");
  EXPECT_EQ(p.w.Await(p.api->UserGetAwsZone()), "us-east-1");
  // A success that lacks the region gives no value, which differs from the refusal below.
  Reply("/matchmaking/zone", R"({"success":true,"data":{}})");
  EXPECT_EQ(p.w.Await(p.api->UserGetAwsZone()), std::nullopt);
  Reply("/matchmaking/zone", R"({"success":false,"message":"x"})");
  // After a refusal the zone is the same as on the first call, not the "us-east-1" received in
  // between.
  EXPECT_EQ(p.w.Await(p.api->UserGetAwsZone()), "eu-central-1");

  EXPECT_TRUE(p.w.Await(p.api->UserAvatarUpdate()));
  // An exact comparison: the avatar update syncs once, and the zone requests before it recorded
  // nothing.
  EXPECT_EQ(Calls(), std::vector<std::string>{"SocialApiSyncData"});

  // A refused code comes back as its message, a failed request as null, so the caller can tell the
  // two apart.
  EXPECT_EQ(p.w.Await(p.api->UserPromoCode("NOPE")), (json{{"message", "invalid promo code"}}));
  EXPECT_TRUE(p.w.Await(p.api->UserPromoCode("WELCOME")).contains("rewards"));
  p.w.backend->SetMode("/api/user/reward/promo-code/collect", TestMode::Status500);
  EXPECT_EQ(p.w.Await(p.api->UserPromoCode("WELCOME")), json());
}

// The slot is taken from the answer, not from the argument: the call asks for 0 and the last case
// replaces slot 2. The index must be an integer inside the list of three, so "2" and 5 are turned
// down, and the quest must be an object, so 3 is too.
TEST_F(Operations, DailyQuestReplacement) {
  auto& quests = core::PlayerLists().DailyQuests;
  quests.assign(3, core::QuestSO{});
  // Seeds values that the reply does not carry, so that fields kept and fields overwritten can be
  // told apart afterwards.
  for (auto& q : quests) q.chestID = "old", q.targetType = 4, q.isPremium = true;
  // A fragment without outer braces, spliced in after the index by the cases below.
  const std::string fresh = R"("quest": {"type": 7, "category": "Upgrade", "reward": 9, "unit_id": "u3"})";
  struct Case {
    std::string data;
    bool result;
  } cases[] = {{"[1]", false}, {"{}", false}, {R"({"index": "2", )" + fresh + "}", false},
               {R"({"index": 5, )" + fresh + "}", false}, {R"({"index": 1, "quest": 3})", false},
               {R"({"index": 2, )" + fresh + "}", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    Reply("/quests/daily/refresh", R"({"success":true,"data":)" + c.data + "}");
    EXPECT_EQ(p.w.Await(p.api->UserQuestRefresh(0)), c.result);
    EXPECT_EQ(quests[0].questType, core::QuestTypes::Kill);  // slot 0 never takes an empty quest
  }
  EXPECT_EQ(quests[2].questType, core::QuestTypes::UpgradeCard);
  EXPECT_EQ(quests[2].questDescription, "Upgrade");
  // The unit's id "u3" resolves to index 3, and with no hero in the reply the hero index reads -1.
  EXPECT_EQ(quests[2].unitIndex, 3);
  EXPECT_EQ(quests[2].heroIndex, -1);
  // Seeded true and absent from the reply, yet false now: a replacement clears this flag, unlike
  // the two fields below.
  EXPECT_FALSE(quests[2].isPremium);
  EXPECT_EQ(quests[2].chestID, "old");  // the fields the replacement does not carry stay
  EXPECT_EQ(quests[2].targetType, 4);
  EXPECT_TRUE(quests[1].isPremium);
}

// The four answers go through the same manager, and what an answer leaves out must not be filled
// from the one before.
TEST_F(Operations, TutorialResultNeverRepeatsAnEarlierChest) {
  using Chest = core::UserEndGameChestSerializable;
  Reply("/match/endgame/tutorial", R"({"success":true,"data":{"id":"c1","opening_time":77,"arena":3}})");
  auto* r = p.w.Await(p.api->UserGetTutorialEnd());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->userEndGameChestSerializable, (Chest{"c1", 3, true, 77}));
  // An empty id means no chest, so the whole chest reads as a default one although an opening time
  // came along.
  Reply("/match/endgame/tutorial", R"({"success":true,"data":{"id":"","opening_time":5}})");
  EXPECT_EQ(p.w.Await(p.api->UserGetTutorialEnd())->userEndGameChestSerializable, Chest{});
  Reply("/match/endgame/tutorial", R"({"success":true,"data":{"id":"c2"}})");
  r = p.w.Await(p.api->UserGetTutorialEnd());
  // With just an id, the arena falls to 1 and the opening time to 0, not to the 3 and 77 of the
  // first answer.
  EXPECT_EQ(r->userEndGameChestSerializable, (Chest{"c2", 1, true, 0}));
  EXPECT_EQ(std::tie(r->trophy, r->gold, r->opponentTrophyChange), std::make_tuple(0, 0, 0));
  Reply("/match/endgame/tutorial", R"({"success":false,"message":"x"})");
  // A refusal gives a null pointer, so callers must check before reading the result.
  EXPECT_EQ(p.w.Await(p.api->UserGetTutorialEnd()), nullptr);
}

TEST_F(Operations, NewsNoticeAndCoopChests) {
  p.api->UpdateLastNewsPanelOpened();  // returns before the answer
  // Waits for the request to be logged and for its transfer to end, so the notice is over before
  // the next request is made and read from the log.
  p.w.Wait([&] { return p.w.backend->CountRequests("/api/user/info/news/panel-open") == 1 && platform::http::ActiveTransfers() == 0; });
  Reply("/reward/coop-chest", R"({"success":true,"data":{"reward":{},"coop_key_count":2}})");
  EXPECT_EQ(p.w.Await(p.api->ClaimCoopChests(2))["coop_key_count"], 2);
  EXPECT_EQ(LastBody()["chest_count"], 2);
  // No token to be had: the error reaches the caller.
  p.w.http->tokenProvider = nullptr;
  auto claim = p.api->ClaimCoopChests(1);
  // Waits for completion without taking the result, so the stored error surfaces at Result()
  // below.
  p.w.Wait([&] { return claim.IsCompleted(); });
  EXPECT_ANY_THROW(claim.Result());
}

TEST_F(Operations, ShopRefreshReplacesOnlyAWholeList) {
  auto& deals = p.w.user->UserDailyShopData;
  // The "kept" entry is the marker: as long as it is there, the held list has not been touched.
  deals.assign(1, core::ItemData{.UnitCardID = {}, .HeroCardID = {}, .ChestID = "kept"});
  Reply("/shop/daily-deals/refresh", R"({"success":false,"message":"x"})");
  EXPECT_FALSE(p.w.Await(p.api->ShopRefresh(false)));
  // The first deal is good and the second is the number 4, so reading throws halfway. The held
  // list must still be whole afterwards, which means the new deals may not be written into it one
  // by one.
  Reply("/shop/daily-deals/refresh", R"({"success":true,"data":{"arena":5,"content":[{"reward":{"type":3,"card_id":"u1"}}, 4]}})");
  EXPECT_ANY_THROW(p.w.Await(p.api->ShopRefresh(false)));
  ASSERT_EQ(deals.size(), 1u);
  EXPECT_EQ(deals[0].ChestID, "kept");
  // Sets the world's clock before the request so that the stored refresh date can be compared
  // exactly.
  p.w.nowMs = 1'900'000'000'000;
  Reply("/shop/daily-deals/refresh",
        R"({"success":true,"data":{"arena":5,"content":[{"reward":{"type":3,"card_id":"u1"}},{"reward":{"type":2,"chest_id":"c"}}]}})");
  EXPECT_TRUE(p.w.Await(p.api->ShopRefresh(true)));
  EXPECT_EQ(LastBody()["arena_update"], true);
  ASSERT_EQ(deals.size(), 2u);
  EXPECT_EQ(deals[0].UnitCardID, "u1");
  EXPECT_EQ(deals[1].ChestID, "c");
  // The arena stands once beside the list in the answer and is copied to the deal.
  EXPECT_EQ(deals[1].ArenaNumber, 5);
  EXPECT_EQ(p.w.user->dailyShopLastRefreshDate, 1'900'000'000'000);
  // The list is not cleared in this test, so an exact match also shows that the refused and the
  // throwing refresh recorded nothing.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"RefreshDailyShopData", "InstantiateDailyDeals", "Refreshing off"}));
}

// Index 0 has a pack and a catalogue name, index 1 a pack but no name, so its id "chest_odd" is
// shown instead. Index 9 has no pack: no gems are spent and the name is empty, which leaves two
// spaces in the recorded line. The buttons come back on in every case, the refusal included.
TEST_F(Operations, ShopChest) {
  p.services->chestPacks = {{"chest_gold", 120, 1}, {"chest_odd", 40, 1}};
  p.services->chests = {{"chest_gold", core::ChestName::Gold}};
  const std::string ok = R"({"success":true,"data":{"rewards":[]}})";
  struct Case {
    int index;
    std::string envelope;
    bool result;
    std::vector<std::string> calls;
  } cases[] = {
      {0, R"({"success":false,"message":"x"})", false, {"Buttons on"}},
      {0, ok, true, {"SpendGem 120 Shop/Shop Chest Gem Spent", R"(ShowPurchasedChestReward Gold {"rewards":[]})", "Buttons on"}},
      {1, ok, true, {"SpendGem 40 Shop/Shop Chest Gem Spent", R"(ShowPurchasedChestReward chest_odd {"rewards":[]})", "Buttons on"}},
      {9, ok, true, {R"(ShowPurchasedChestReward  {"rewards":[]})", "Buttons on"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    Calls().clear();
    Reply("/shop/chest/collect", c.envelope);
    EXPECT_EQ(p.w.Await(p.api->ShopChestClaim(c.index)), c.result);
    EXPECT_EQ(Calls(), c.calls);
  }
}

// The animation and the balance have different sources: FlyIn shows the amounts of the level's
// content row, while the gains come from the answer. Level 3 flies 70 gold and 5 gems but gains 10
// gems, and the gold missing from the answer is booked as 0. Level 2 has no content row, so
// nothing flies. An array as data still counts as claimed, with no gains.
TEST_F(Operations, ExperienceRoad) {
  p.content->experienceRewards = {{.level = 1, .gemReward = 2, .goldReward = 30}, {.level = 3, .gemReward = 5, .goldReward = 70}};
  struct Case {
    int level;
    std::string data;
    std::vector<std::string> calls;
  } cases[] = {
      {3, R"({"rewards":{"gem":10}})",
       {"FlyIn 70 5", "GainGem 10 User Profile/User Profile Gem Direct shown", "GainGold 0 User Profile/User Profile Gold Direct shown"}},
      {2, R"({"rewards":{"gem":1,"gold":4}})",
       {"GainGem 1 User Profile/User Profile Gem Direct shown", "GainGold 4 User Profile/User Profile Gold Direct shown"}},
      {1, "[1]", {"FlyIn 30 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    Calls().clear();
    Reply("/road/experience/collect", R"({"success":true,"data":)" + c.data + "}");
    EXPECT_TRUE(p.w.Await(p.api->ExperienceRoadClaim(c.level)));
    EXPECT_EQ(LastBody()["item_id"], std::to_string(c.level));
    EXPECT_EQ(Calls(), c.calls);
  }
  Calls().clear();
  Reply("/road/experience/collect", R"({"success":false,"message":"x"})");
  EXPECT_FALSE(p.w.Await(p.api->ExperienceRoadClaim(1)));
  // The animation runs for a refused claim too; the false result is what tells the caller.
  EXPECT_EQ(Calls(), std::vector<std::string>{"FlyIn 30 2"});
}

TEST_F(Operations, CurrencyRewardsAndTutorialPhase) {
  // Must exist before the claim, since it hears just the lines logged while it lives.
  LogLines log;
  Reply("/shop/purchase/gem-promotion", R"({"success":true,"data":[1]})");
  // Data that is not an object reads as null, but the success is still logged as checked.
  EXPECT_EQ(p.w.Await(p.api->UserGemPromotionClaim("promo_1")), json());
  EXPECT_EQ(log.Count("Purchase checked on backend"), 1u);

  EXPECT_TRUE(p.w.Await(p.api->UserNotificationApprovalRewardClaim()));  // the local backend's 50 gold
  EXPECT_EQ(p.w.Await(p.api->FacebookGemClaim()), 20);
  EXPECT_EQ(p.w.Await(p.api->FacebookGemClaim()), -1);  // granted once
  // There is one gem line for two Facebook claims: the second, answered with -1, gains nothing.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"GainGold 50 Notification Approval Event/Notification Approval Gold Direct",
                                               "GainGem 20 Facebook Community Subscription/Subs Gem Direct shown"}));
  Reply("/reward/discord/collect", R"({"success":true,"data":{"rewards":{"gem":0}}})");
  // Zero is a real amount and differs from the -1 of a refused claim; an answer without rewards
  // throws instead.
  EXPECT_EQ(p.w.Await(p.api->DiscordGemClaim()), 0);
  Reply("/reward/discord/collect", R"({"success":true,"data":{}})");
  EXPECT_ANY_THROW(p.w.Await(p.api->DiscordGemClaim()));

  Reply("/tutorial/progress", R"({"success":false,"message":"x"})");
  p.w.Await(p.api->TutorialProgressLog(7));
  // The phase is stored after the backend accepts it, so a refusal leaves it at 0.
  EXPECT_EQ(p.w.user->TutorialProgressState, 0);
  // Drops the canned refusal and hands the route back to the local backend, which accepts the
  // phase.
  p.w.backend->SetMode("/api/user/tutorial/progress", TestMode::Normal);
  p.w.Await(p.api->TutorialProgressLog(7));
  EXPECT_EQ(p.w.user->TutorialProgressState, 7);
}

}  // namespace
}  // namespace backend::user

namespace backend::user {
namespace {

// A route the backend does not have: a 404 with the envelope's error, which
// the phone takes as a failed request (no answer) and logs, never as data.
TEST_F(Operations, AnUnknownPlayerRouteIsAFailureOnThePhone) {
  LogLines logs;
  // Goes straight to the HTTP client, since no action in the table has such a route.
  const auto answer = p.w.Await(p.w.http->UserIDSendRequests(p.w.http->BaseAddress(), "/api/user/no/such/route"));
  EXPECT_FALSE(answer.has_value());
  EXPECT_GE(logs.Count("HTTP Error"), 1u);
  EXPECT_GE(logs.Count("404"), 1u);
}

// Every row of the action table has its route on the local backend: each
// path is answered (a refusal at worst), never with an unknown route's 404.
TEST_F(Operations, TheLocalBackendRoutesEveryRow) {
  LogLines logs;
  for (const auto& row : Rows()) {
    SCOPED_TRACE(row.name);
    // The log keeps growing over the rows, so comparing the count before and after pins a 404 to
    // the row that caused it.
    const size_t before = logs.Count("404");
    (void)row.run(*p.api, p.w);
    EXPECT_EQ(logs.Count("404"), before) << "/api/user" + row.route;
  }
}

}  // namespace
}  // namespace backend::user
