// What an action changes in the local backend's store shows in the next
// login, also after the backend restarts on its file; one-time rewards are
// granted once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/user.h"
#include "tests/backend/user/player_data_world.h"

namespace backend::user {
namespace {

using nlohmann::json;

TEST(ActionsStore, TheNextLoginShowsWhatAnActionChanged) {
  const auto folder = std::filesystem::temp_directory_path() / ("mtd-actions-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string database = (folder / "backend.db").string(), lobby = (folder / "lobby.json").string();
  std::ofstream(lobby) << R"({"shop": {"exchange": {"gold_packs": [{"amount": 1000, "price": 20}], "gem_packs": []},
                                       "chests": [{"chest_id": "chest_gold", "price": 25, "unlock_arena": 0}],
                                       "spin_rewards": []},
                              "chests": [{"id": "chest_gold", "chest": 2, "time": 60, "golds": [300]}],
                              "seven_day_rewards": {"day_1": {"name": "Day 1", "rewards": [{"type": 6, "emoji_index": 3}]}},
                              "season_pass": {"sp_rewards": {"0": {"type": 14, "avatar_index": 0}},
                                              "spp_rewards": {"0": {"type": 14, "avatar_index": 0}},
                                              "grind": {"step": 10, "type": 0, "amount": 5}}})";
  std::string refresh;
  {
    test_support::BackendWorldOptions options;
    options.databasePath = database;
    PlayerDataWorld p(options);
    p.w.backend->SetLobbyDocumentFile(lobby);
    p.SignUp();
    ASSERT_EQ(p.w.Await(p.api->UserLogin(true)), json(true));
    auto& u = *p.w.user;
    EXPECT_EQ(std::tie(u.Gold, u.Gem), std::make_tuple(500, 50));
    EXPECT_TRUE(p.w.Await(p.api->UserSetUserName("Ada"))->success);  // the first change is free
    u.SelectedDeckIndex = 2;
    u.ConnectionDecks[2] = {"hero_freezer", {"unit_ice", "unit_bolt", "unit_cobra", "unit_archer", "unit_fire_dragon"}};
    EXPECT_TRUE(p.w.Await(p.api->UserDeckUpdate()));
    EXPECT_TRUE(p.w.Await(p.api->ShopExchange(1000)).has_value());
    EXPECT_EQ(p.w.Await(p.api->ShopExchange(7)), std::nullopt);  // no such pack
    p.services->chestPacks = {{"chest_gold", 25, 0}};  // open from the first arena
    EXPECT_TRUE(p.w.Await(p.api->ShopChestClaim(0)));
    auto* chest = p.w.Await(p.api->UserGetTutorialEnd());
    ASSERT_NE(chest, nullptr);
    const auto first = chest->userEndGameChestSerializable;
    EXPECT_EQ(first->id, "chest_tutorial");
    EXPECT_EQ(p.w.Await(p.api->UserGetTutorialEnd())->userEndGameChestSerializable, first);  // the same chest again
    EXPECT_EQ(p.w.Await(p.api->UserSevenDayLoginRewardClaim("1")).is_object(), true);  // the day the login opened
    EXPECT_EQ(p.w.Await(p.api->UserSevenDayLoginRewardClaim("1")), json());  // a double tap gets "message"
    EXPECT_TRUE(p.w.Await(p.api->DeleteMail("m1")));
    EXPECT_FALSE(p.w.Await(p.api->DeleteMail("m1")));  // gone
    // The season's first tier, at 0 tokens, by its token total.
    EXPECT_TRUE(p.w.Await(p.api->UserSeasonPassRewardsCollect("", 0, false)).is_object());
    EXPECT_EQ(p.w.Await(p.api->UserSeasonPassRewardsCollect("", 0, false)), json());  // claimed once
    refresh = u.RefreshToken();
  }
  // A restarted backend on the same file.
  test_support::BackendWorldOptions options;
  options.databasePath = database;
  PlayerDataWorld p(options);
  p.w.backend->SetLobbyDocumentFile(lobby);
  p.w.user->SetRefreshToken(refresh);
  ASSERT_TRUE(p.w.Await(p.w.auth->RefreshToken()));
  ASSERT_EQ(p.w.Await(p.api->UserLogin(true)), json(true));
  auto& u = *p.w.user;
  EXPECT_EQ(u.UserName, "Ada");
  EXPECT_TRUE(u.IsUsernameSet);
  EXPECT_EQ(u.SelectedDeckIndex, 2);
  EXPECT_EQ(u.ConnectionDecks[2].units[0], "unit_ice");
  EXPECT_EQ(u.Gold, 500 + 1000 + 300);
  EXPECT_EQ(u.Gem, 50 - 20 - 25);
  EXPECT_EQ(u.ZeroToHeroUserData.gemSpentMissionSum, 45);
  ASSERT_EQ(u.Mails.size(), 1u);
  ASSERT_EQ(u.Mails[0].size(), 1u);
  EXPECT_EQ(u.Mails[0][0]["id"], "m2");
  EXPECT_EQ(u.FreeSeasonPassState, (std::vector<bool>{true}));
  // A second name change costs gems.
  auto* again = p.w.Await(p.api->UserSetUserName("Bo"));
  EXPECT_FALSE(again->success);  // 5 gems left: the store refuses
  EXPECT_EQ(again->messsage, "Not enough gems");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace backend::user
