// The local backend's menu routes on its SQLite store: what the actions
// change shows in the next login and in the look-ups, also after the backend
// restarts on its file; claims are granted once; hostile bodies change
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/user.h"
#include "backend/local/menu_routes.h"
#include "backend/local/player_routes.h"
#include "backend/lobby/lobby_api_manager.h"
#include "tests/backend/user/player_data_world.h"
#include "tests/support/http/test_server.h"

namespace backend::user {
namespace {

using nlohmann::json;

// The fixture's cards by content index.
struct Cards : core::testing::FakeContent {
  std::string GetUnitID(int32_t i) const override { return i == 1 ? "unit_archer" : ""; }
  std::string GetHeroID(int32_t i) const override { return i == 0 ? "hero_freezer" : ""; }
};

TEST(MenuRoutes, ActionsChangeTheStoredPlayerOnceAndSurviveARestart) {
  const std::string folder = test_support::TempFolder("menu-routes");
  const std::string database = folder + "/backend.db", lobbyFile = folder + "/lobby.json";
  // Chests of gold only; an upgrade table whose first step takes one copy and
  // 100 gold for 10 critical damage.
  std::ofstream(lobbyFile) << R"({"chests": [{"id": "chest_silver", "chest": 1, "golds": [300], "time": 60},
                                        {"id": "chest_gold", "chest": 2, "golds": [300], "time": 60},
                                        {"id": "chest_coop", "chest": 15, "golds": [50], "time": 0}],
                             "units": [{"id": "unit_archer", "rarity": 0, "status": 1}],
                             "events": [{"id": "c1", "type": 1, "start_date": 1700000000000, "end_date": 1900000000000,
                               "ticket_gem_value": 10, "rewards": {"r0": [{"type": 0, "amount": 10}]}},
                              {"id": "random_kravo", "type": 2},
                              {"id": "fest", "type": 5, "start_date": 1700000000000, "end_date": 1900000000000,
                               "spin_rewards": [{"probability": 100, "reward": {"type": 0, "amount": 10}}],
                               "spin_currency_offers": [{"reward": {"amount": 5}, "price": 20}]}],
                             "heroes": [{"id": "hero_freezer"}],
                             "resources": {"arena_trophy_thresholds": [0, 0, 0, 0, 0], "league_trophy_threshold": 9999,
                               "card_upgrade_map": {"rank_1": {"common": {}},
                                 "rank_2": {"common": {"gold": 100, "count": 1, "crit_damage": 10}},
                                 "rank_3": {"common": {"gold": 100, "count": 1, "crit_damage": 10}}}},
                             "mini_tournaments": [{"id": "t1", "name": "Weekend"}],
                             "career_quests": {"stages": [{"quests": [
                               {"type": 17, "required_amount": 2, "reward": {"gold": 50}},
                               {"type": 15, "required_amount": 1}, {"type": 38, "required_amount": 1}],
                               "reward": {"gem": 5}}]}})";
  std::string refresh, id;
  {
    PlayerDataWorld p({.databasePath = database, .dataFolder = {}});
    p.w.backend->SetLobbyDocumentFile(lobbyFile);
    const auto cards = std::make_shared<Cards>();
    ProvideAs<core::ContentServices>(p.w.runtime, cards);
    p.SignUp();
    ASSERT_EQ(p.w.Await(p.api->UserLogin(true)), json(true));
    auto& u = *p.w.user;
    id = u.UserID();
    // Cards: the table's step, one copy and 100 gold for 10 critical damage.
    const auto unit = p.w.Await(p.api->UserUnitUpgrade(1));
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->value["user_critical_damage"], 210);
    EXPECT_EQ(unit->value["triggered_promotions"], json::array());
    EXPECT_EQ(p.w.Await(p.api->UserHeroUpgrade(0))->value["level"], 2);
    EXPECT_EQ(p.w.Await(p.api->UserUnitUpgrade(4)), std::nullopt);  // no card there
    // The chest cycle: start, not ready, ready after its minute, opened once.
    EXPECT_TRUE(p.w.Await(p.api->UserChestStart(0)));
    EXPECT_EQ(p.w.Await(p.api->UserChestStart(0)), std::nullopt);
    EXPECT_EQ(p.w.Await(p.api->UserChestOpen(0)), std::nullopt);
    EXPECT_EQ(p.w.Await(p.api->UserChestGemData(0))->value["gem_cost"], 1);
    p.w.nowMs += 61'000;
    EXPECT_EQ(p.w.Await(p.api->UserChestOpen(0))->value["rewards"]["chests"][0]["gold"], 300);
    EXPECT_EQ(p.w.Await(p.api->UserChestOpen(0)), std::nullopt);
    // Keys, ad chest, quest progress and collection, career.
    // 40 keys a chest: 100 keys open two and leave 20.
    const json coop = p.w.Await(p.api->ClaimCoopChests(2));
    EXPECT_EQ(coop["coop_key_count"], 20);
    EXPECT_EQ(coop["reward"]["chests"].size(), 2u);
    EXPECT_EQ(coop["reward"]["chests"][0]["id"], "chest_coop");
    EXPECT_EQ(p.w.Await(p.api->ClaimCoopChests(1)), json());  // 20 keys left
    EXPECT_TRUE(p.w.Await(p.api->ShopAdChestClaim()).value().name == "data");
    EXPECT_EQ(p.w.Await(p.api->ShopAdChestClaim())->name, "message");  // not ready again for hours
    EXPECT_TRUE(p.w.Await(p.api->UserQuestProgress("daily", false, {{1, 30}})));
    EXPECT_TRUE(p.w.Await(p.api->UserQuestCollect("daily", false, 1)));
    EXPECT_FALSE(p.w.Await(p.api->UserQuestCollect("daily", false, 1)));
    EXPECT_FALSE(p.w.Await(p.api->UserQuestCollect("daily", false, 0)));  // not done yet
    EXPECT_TRUE(p.w.Await(p.api->CareerProgress(2)).is_object());
    EXPECT_TRUE(p.w.Await(p.api->ClaimCareerQuest()).is_object());
    EXPECT_EQ(p.w.Await(p.api->ClaimStageReward()), json());  // one quest of three
    // Events: a challenge joined once; a random-deck run joined for its
    // ticket, its hero picked first out of the pool.
    EXPECT_TRUE(p.w.Await(p.api->GameModeEventStartChallengeEvent("c1")));
    EXPECT_FALSE(p.w.Await(p.api->GameModeEventStartChallengeEvent("c1")));
    const json pool = p.w.Await(p.api->GameModeEventRandomKravoJoin())["pool"];
    EXPECT_EQ(pool["hero"], json::array({"hero_freezer"}));
    EXPECT_EQ(p.w.Await(p.api->GameModeEventRandomKravoDeckSelection(false, 0, 0)), json());
    EXPECT_EQ(p.w.Await(p.api->GameModeEventRandomKravoDeckSelection(true, -1, 0))["pool"], pool);
    EXPECT_EQ(p.w.Await(p.api->GameModeEventRandomKravoDeckSelection(false, 0, 5)), json());
    // Treasure hunt: a player without the event's standing shoots and claims nothing.
    EXPECT_EQ(p.w.Await(p.api->GetSlotReward(4)), std::nullopt);
    EXPECT_EQ(p.w.Await(p.api->ClaimRobustEventMilestone(0)), std::nullopt);
    // Themed event: tokens bought with gems, spent on spins.
    EXPECT_TRUE(p.w.Await(p.api->BuyRouletteTokenWithGem(0)));
    EXPECT_EQ(p.w.Await(p.api->LiveOpsSpinRequest(2))->value.size(), 2u);
    EXPECT_EQ(p.w.Await(p.api->LiveOpsSpinRequest(11)), std::nullopt);
    // Hostile bodies are refused and change nothing.
    EXPECT_EQ(p.w.Await(p.api->UserChestOpen(-7)), std::nullopt);
    EXPECT_EQ(p.w.Await(p.api->ClaimCoopChests(-3)), json());
    EXPECT_EQ(p.w.Await(p.api->GetSlotReward(1 << 30)), std::nullopt);
    refresh = u.RefreshToken();
  }
  // A restarted backend on the same file.
  PlayerDataWorld p({.databasePath = database, .dataFolder = {}});
  p.w.backend->SetLobbyDocumentFile(lobbyFile);
  p.w.user->SetRefreshToken(refresh);
  ASSERT_TRUE(p.w.Await(p.w.auth->RefreshToken()));
  ASSERT_EQ(p.w.Await(p.api->UserLogin(true)), json(true));
  auto& u = *p.w.user;
  EXPECT_EQ(u.CriticalDamage, 220);
  // Cards, cycle chest, co-op chests, ad chest, career quest, two spins.
  EXPECT_EQ(u.Gold, 500 - 100 - 100 + 300 + 100 + 300 + 50 + 20);
  EXPECT_EQ(u.Gem, 50 - 20 - 10);  // the token pack, the random-deck ticket
  // The random-deck run as the login shows it: drafting, its hero picked.
  ASSERT_EQ(u.RandomKravoGameModeEvents.count("random_kravo"), 1u);
  EXPECT_EQ(u.RandomKravoGameModeEvents["random_kravo"].currentState, 1);
  EXPECT_EQ(u.RandomKravoGameModeEvents["random_kravo"].eventDeck.hero, "hero_freezer");
  EXPECT_EQ(u.CoopKey, 20);
  EXPECT_EQ(u.RawSeasonPassToken, 30);  // the summon quest's reward
  // The look-ups read the stored players.
  auto lobbyApi = std::make_unique<lobby::LobbyAPIManager>(*p.w.http, p.w.runtime.settings(), p.w.folder);
  const auto board = p.w.Await(lobbyApi->GetLeaderboardData());
  ASSERT_TRUE(board && board->is_object() && !(*board)["leaderboard"].empty());
  EXPECT_EQ((*board)["leaderboard"][0]["user_id"], id);
  EXPECT_EQ(p.w.Await(lobbyApi->GetLeaderboardProfileData(id)).value()["name"], "Player");
  EXPECT_EQ(p.w.Await(lobbyApi->GetLeaderboardProfileData("' OR 1=1 --")), std::nullopt);
  EXPECT_EQ(p.w.Await(lobbyApi->GetTournamentData("t1")).value()["name"], "Weekend");
  EXPECT_EQ(p.w.Await(lobbyApi->GetTournamentData("t2")), std::nullopt);
  std::filesystem::remove_all(folder);
}

TEST(MenuRoutes, HostileNumbersAreRefusedAndGrowNothing) {
  // Numbers no index or count holds: fractions, beyond 64 bits, sizes to grow a record to.
  struct Case {
    const char* route;
    json body;
  } cases[] = {
      {"/road/experience/collect", {{"item_id", "99999999999"}}},
      {"/road/experience/collect", {{"item_id", "-5"}}},
      {"/reward/zero-to-hero/mission/collect", {{"day", 0}, {"item_index", 2000000000}}},
      {"/road/season-pass/collect", {{"token", 5000}}},
      {"/reward/coop-chest", {{"chest_count", 1e300}}},
      {"/events/thematic-liveops/roulette/spin", {{"spin_count", 2.5}}},
      {"/events/treasure-hunt/claim-cannon-ball-reward", {{"item_index", -1e18}}},
      {"/events/thematic-liveops/roulette/milestone-reward", {{"item_index", 18446744073709551615u}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.route) + " " + c.body.dump());
    json player = PlayerFixture();
    const size_t size = player.dump().size();
    const auto answer = backend::local::PlayerAction(player, c.route, c.body, json::object(), 1'800'000'000'000);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->message.empty()) << answer->data.dump();
    EXPECT_LT(player.dump().size(), size + 2048);
  }
}

TEST(MenuRoutes, CareerAndBeginnerClaimsFollowTheLobbyInOrder) {
  const json lobby = json::parse(R"({"chests": [{"id": "chest_silver", "chest": 1, "time": 60, "golds": [300]}],
    "career_quests": {"stages": [
      {"quests": [{"type": 17, "required_amount": 100, "reward": {"gold": 50}},
                  {"type": 15, "amount": 1, "reward": {"chests": [{"id": "chest_silver", "amount": 1}]}}],
       "reward": {"gem": 5}},
      {"quests": [{"type": 38, "required_amount": 1, "reward": {"token": 3}}], "reward": {"gold": 7}}]}})");
  json player = PlayerFixture();
  player["beginner_quests"] = json::parse(R"([{"type": 17, "required_amount": 1, "amount": 1, "reward": {"gold": 10}},
                                              {"type": 15, "required_amount": 2, "amount": 0}])");
  auto act = [&](const std::string& route, json body = json::object()) {
    return backend::local::PlayerAction(player, route, body, lobby, 1'800'000'000'000).value();
  };
  const int64_t gold = player["gold"], gem = player["gem"];
  backend::local::FillCareerQuest(player, lobby);
  EXPECT_EQ(player["career"]["current_quest"]["required_amount"], 100);
  // Not done yet, then done: the next quest rides in the answer with the reward.
  EXPECT_EQ(act("/quests/career/claim").message, "quest not completed");
  player["career"]["current_quest_progress"] = 120;
  auto claim = act("/quests/career/claim");
  ASSERT_TRUE(claim.message.empty()) << claim.message;
  EXPECT_EQ(claim.data["rewards"], json({{"gold", 50}}));
  EXPECT_EQ(claim.data["career"]["quest_index"], 1);
  EXPECT_EQ(claim.data["career"]["current_quest"]["type"], 15);
  EXPECT_EQ(claim.data["career"]["current_quest"]["amount"], 0);
  EXPECT_EQ(act("/quests/career/stage/claim").message, "stage not complete");
  player["career"]["current_quest_progress"] = 1;
  claim = act("/quests/career/claim");
  EXPECT_EQ(claim.data["rewards"]["chests"][0]["gold"], 300);
  EXPECT_FALSE(claim.data["career"].contains("current_quest"));  // the stage reward waits
  EXPECT_EQ(act("/quests/career/claim").message, "no career quest to claim");
  claim = act("/quests/career/stage/claim");
  EXPECT_EQ(claim.data["rewards"], json({{"gem", 5}}));
  EXPECT_EQ(claim.data["career"]["stage_index"], 1);
  EXPECT_EQ(claim.data["career"]["current_quest"]["type"], 38);
  EXPECT_EQ(player["gold"], gold + 50 + 300);
  EXPECT_EQ(player["gem"], gem + 5);
  // Beginner quests: only the first unclaimed one, only once done; the stage
  // reward only after all of them, and then the stage is over.
  EXPECT_EQ(act("/quests/beginner/claim", {{"index", 1}}).message, "not the current beginner quest");
  EXPECT_EQ(act("/quests/career/first-stage/claim").message, "beginner quests open");
  EXPECT_EQ(act("/quests/beginner/claim", {{"index", 0}}).data["rewards"], json({{"gold", 10}}));
  EXPECT_EQ(act("/quests/beginner/claim", {{"index", 0}}).message, "not the current beginner quest");
  EXPECT_EQ(act("/quests/beginner/claim", {{"index", 1}}).message, "quest not completed");
  player["beginner_quests"][1]["amount"] = 2;
  EXPECT_TRUE(act("/quests/beginner/claim", {{"index", 1}}).message.empty());
  EXPECT_TRUE(act("/quests/career/first-stage/claim").message.empty());
  EXPECT_FALSE(player.contains("beginner_quests"));
  EXPECT_EQ(act("/quests/career/first-stage/claim").message, "already claimed");
}

}  // namespace
}  // namespace backend::user
