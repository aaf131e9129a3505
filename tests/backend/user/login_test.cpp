// The login against the local backend over loopback: funnel steps, the
// version gate and a snapshot of the wrong kind.
#include <gtest/gtest.h>

#include "core/user.h"
#include "platform/base/settings_store.h"
#include "tests/backend/user/player_data_world.h"

namespace backend::user {
namespace {

using backend::local::TestMode;
using nlohmann::json;

TEST(UserLogin, NewAccountLogsInWithThePlayerFixture) {
  PlayerDataWorld p;
  p.SignUp();
  ASSERT_FALSE(p.w.user->RegisteredUser());
  EXPECT_EQ(p.w.Await(p.api->UserLogin(true)), json(true));
  EXPECT_EQ(p.hooks->funnel, (std::vector<int32_t>{14, 16, 18}));
  EXPECT_TRUE(p.w.user->RegisteredUser());
  auto& u = *p.w.user;
  EXPECT_EQ(u.UserName, "Player");
  EXPECT_EQ(u.Gold, 500);
  EXPECT_EQ(u.Gem, 50);
  EXPECT_TRUE(u.Anonymous());
  EXPECT_EQ(p.w.runtime.settings().GetString("userID"), u.UserID());
  EXPECT_EQ(u.ConnectionDecks[0].hero, "hero_freezer");
  EXPECT_EQ(u.ConnectionDecks[4].units[4], "unit_ice");
  EXPECT_EQ(u.UserConnectionProtocol, core::ClientTransportProtocol::TCP);
  // The body carries the flag as check_matches.
  const auto log = p.w.backend->RequestLog();
  ASSERT_FALSE(log.empty());
  // The login must be the last request logged for back() to find it, so nothing else may be sent
  // before this check.
  EXPECT_EQ(json::parse(log.back().body)["check_matches"], true);
}

TEST(UserLogin, SecondLoginUpdatesInPlaceAndAddsNoDuplicates) {
  PlayerDataWorld p;
  p.SignUp();
  ASSERT_EQ(p.w.Await(p.api->UserLogin(true)), json(true));
  const auto units = p.w.user->Units.size();
  const auto skills = p.w.user->ConnectionSkills.size();
  const auto avatars = p.w.user->OwnedAvatars.size();
  p.w.user->Units[0].level = 9;  // stale local value the next snapshot overwrites
  p.w.nowMs += 120'000;          // past the resend window: a fresh login
  ASSERT_EQ(p.w.Await(p.api->UserLogin(false)), json(true));
  EXPECT_EQ(p.w.user->Units.size(), units);
  EXPECT_EQ(p.w.user->Units[0].level, 1);
  EXPECT_EQ(p.w.user->ConnectionSkills.size(), skills);
  EXPECT_EQ(p.w.user->OwnedAvatars.size(), avatars);
  // Two applied logins show that the second was not answered as a resend of the first, so the
  // equal sizes come from taking in a second snapshot.
  EXPECT_EQ(p.w.backend->AppliedCount("/api/login"), 2);
}

TEST(UserLogin, VersionGateIsReturnedUnparsed) {
  const struct {
    TestMode mode;
    const char* value;
  } cases[] = {{TestMode::Status426, "forceUpdate"}, {TestMode::Status428, "maintenance"}};
  for (const auto& c : cases) {
    // Each row gets a new world, so funnel steps and the registered flag cannot carry over.
    PlayerDataWorld p;
    p.SignUp();
    p.w.backend->SetMode("/api/login", c.mode);
    // The gate's answer is a bare string, distinct from the true of a login and the null of other
    // failures; the player's gold stays 0.
    EXPECT_EQ(p.w.Await(p.api->UserLogin(true)), json(c.value)) << c.value;
    EXPECT_EQ(p.hooks->funnel, (std::vector<int32_t>{14, 15})) << c.value;
    EXPECT_FALSE(p.w.user->RegisteredUser()) << c.value;
    EXPECT_EQ(p.w.user->Gold, 0) << c.value;
  }
}

TEST(UserLogin, FailuresYieldNull) {
  const struct {
    const char* name;
    TestMode mode;
    const char* canned;
    // Step 15 ends a login answered with an error. Step 16 follows a successful reply; 17 then
    // marks data that is not an object, where a good login records 18.
    std::vector<int32_t> funnel;
  } cases[] = {
      {"data array", TestMode::Canned, R"({"success":true,"data":[1,2]})", {14, 16, 17}},
      {"data text", TestMode::Canned, R"({"success":true,"data":"x"})", {14, 16, 17}},
      {"message", TestMode::Canned, R"({"success":false,"message":"no such user"})", {14, 15}},
      {"server error", TestMode::Status500, "", {14, 15}},
  };
  for (const auto& c : cases) {
    PlayerDataWorld p;
    p.SignUp();
    // Only the canned rows have a body to install; the Status500 row needs just the mode.
    if (c.mode == TestMode::Canned) p.w.backend->SetCannedReply("/api/login", c.canned);
    p.w.backend->SetMode("/api/login", c.mode);
    EXPECT_TRUE(p.w.Await(p.api->UserLogin(true)).is_null()) << c.name;
    EXPECT_EQ(p.hooks->funnel, c.funnel) << c.name;
    EXPECT_FALSE(p.w.user->RegisteredUser()) << c.name;
  }
}

// Rows taken by position or appended in turn follow the reply's member
// order, not the alphabetical one ("day_10" sorts before "day_9").
TEST(UserLogin, ObjectRowsKeepTheRepliesOrder) {
  PlayerDataWorld p;
  p.SignUp();
  json snapshot = PlayerFixture();
  // Both members are erased first so that the text added below does not repeat a key.
  snapshot.erase("zero_to_hero_mission_road");
  snapshot.erase("skills");
  // nlohmann::json sorts object keys, so building these members as json would lose the order under
  // test. They are spliced in as text instead: pop_back drops the closing brace and the added text
  // brings its own.
  std::string data = snapshot.dump();
  data.pop_back();
  data += R"(, "zero_to_hero_mission_road": {"day_9": [true], "day_10": [false, false]},)"
          R"( "skills": {"skill_zeta": {"level": 3}, "skill_alpha": {"level": 1}}})";
  p.w.backend->SetCannedReply("/api/login", R"({"success": true, "data": )" + data + "}");
  ASSERT_EQ(p.w.Await(p.api->UserLogin(true)), json(true));
  const auto& u = *p.w.user;
  // day_9 came first in the reply, so it holds index 0; alphabetical order would put the two false
  // values of day_10 there.
  EXPECT_EQ(u.ZeroToHeroMissionsClaimStatus.at(0), std::vector<bool>{true});
  EXPECT_EQ(u.ZeroToHeroMissionsClaimStatus.at(1), (std::vector<bool>{false, false}));
  ASSERT_EQ(u.ConnectionSkills.size(), 2u);
  EXPECT_EQ(u.ConnectionSkills[0].id, "skill_zeta");
  EXPECT_EQ(u.ConnectionSkills[0].level, 3);
  EXPECT_EQ(u.ConnectionSkills[1].id, "skill_alpha");
}

TEST(UserLogin, ActionChangesSurviveABackendRestart) {
  std::string folder, database;
  std::string id;
  {
    PlayerDataWorld p;
    p.SignUp();
    ASSERT_EQ(p.w.Await(p.api->UserLogin(true)), json(true));
    // Copied out because the world ends with this block, before the second one opens the same
    // folder.
    folder = p.w.folder;
    id = p.w.user->UserID();
  }
  test_support::BackendWorldOptions o;
  // No refresh token is handed over in this test, so the one RefreshToken needs has to come back
  // with the reused folder.
  o.dataFolder = folder;
  o.databasePath = folder + "/backend.sqlite";
  test_support::BackendWorld again(o);
  UserAPIManager api(*again.http);
  ASSERT_TRUE(again.Await(again.auth->RefreshToken()));
  ASSERT_EQ(again.Await(api.UserLogin(true)), json(true));
  EXPECT_EQ(again.user->UserID(), id);
  EXPECT_EQ(again.user->Gold, 500);
}

TEST(UserAPIManager, SetUpFollowsTheAddressRule) {
  PlayerDataWorld p;
  EXPECT_EQ(p.api->endPoint, p.w.backend->base());  // local host wins over the environment
  // The address is chosen in the constructor, so a new manager is built after the settings change.
  // With the local flag off the environment decides, and SERVER_TEST makes the constructor throw.
  p.w.http->settings.IsLocalHost = false;
  p.w.http->settings.environment = core::KZEnvironment::SERVER_TEST;
  EXPECT_THROW(UserAPIManager{*p.w.http}, std::out_of_range);
}

}  // namespace
}  // namespace backend::user
