// The reward grant over the game's own configuration: the popup order and
// the write after the last one, empty and overlapping grants, bad entries
// skipped while the rest applies, first gains, and the three other entry
// points.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "backend/lobby/resource_manager.h"
#include "backend/lobby/section_writers.h"
#include "core/services/menu_actions.h"
#include "core/service.h"
#include "meta/economy/card_manager.h"
#include "meta/economy/floating_text.h"
#include "meta/economy/reward_manager.h"
#include "platform/engine/runtime.h"
#include "tests/meta/economy/economy_doubles.h"
#include "tests/support/source_files.h"

namespace meta::economy {
namespace {

using nlohmann::json;

// Shows nothing; records each popup and keeps its close action for the test.
struct RecordingPopups : RewardPopups, core::testing::CallLog {
  // Close actions in the order the popups were shown. The manager shows the next popup only from
  // such an action, so there is normally one entry.
  std::vector<std::function<void()>> open;
  LooseRewards lastLoose;
  void ShowLooseRewards(const LooseRewards& r, bool shop, bool claimAll, bool pass, std::function<void()> next) override {
    lastLoose = r;
    // Flags are added only when set, so "loose gold 100 gem 0 shop" also says that claimAll and
    // pass were false.
    Record(fmt::format("loose gold {} gem {}{}{}{}", r.gold, r.gem, shop ? " shop" : "", claimAll ? " all" : "",
                       pass ? " pass" : ""));
    open.push_back(std::move(next));
  }
  void ShowChest(const ChestRewards& chest, bool pass, std::function<void()> next) override {
    Record(fmt::format("chest {} gold {}{}", chest.chestID, chest.gold, pass ? " pass" : ""));
    open.push_back(std::move(next));
  }
  // Closes the popup on screen.
  void Close() {
    ASSERT_FALSE(open.empty());
    // Moved out and erased before it is called, because the action may show the next popup and
    // push into open, which could invalidate a reference to the front element.
    auto next = std::move(open.front());
    open.erase(open.begin());
    next();
  }
};

class RewardManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fills the tables from the game's own lobby configuration, so unit and chest ids in the tests
    // must exist there. A failed write is fatal and the test body does not run.
    backend::lobby::LobbySectionWriters writers{tables, backend::lobby::LobbyRole::Phone};
    ASSERT_TRUE(writers
                    .WriteAllSections(nlohmann::ordered_json::parse(
                        test_support::ReadSourceFile("data/lobby/lobby_config.json")))
                    .ok());
    hub.WriteEmojiData();
    // Replaces the avatar list with three known entries. Number 30 belongs to the archer unit,
    // which the first-gain test relies on.
    hub.AvatarData = {{12, 0, core::AvatarType::Other, "a12"}, {15, 0, core::AvatarType::Other, "a15"},
                      {30, 1, core::AvatarType::Unit, "archer"}};
    core::Service<core::EconomyServices>::Provide(runtime, economy);
    user = runtime.CreateGameObject("user")->AddComponent<core::User>();
    // A round start, so that an expected balance is 1'000 plus what was granted.
    user->Gold = 1'000;
    avatars.SetAvatars();
    // With popups set, a grant is written after the last one closes; a test that sets this to null
    // gets the write at once.
    rewards.popups = &popups;
    rewards.avatars = &avatars;
  }
  core::UnitCardSO& Unit(const char* id) { return *hub.UnitCard(hub.GetUnitIndex(id)); }

  platform::engine::Runtime runtime;
  // Members are built in the order they are declared, so the runtime and its scope exist before
  // the hub and the managers that take them, and are destroyed after them.
  platform::engine::Runtime::Scope scope{runtime};
  backend::lobby::LobbyTables tables;
  backend::lobby::ResourceManager hub{runtime, tables};
  CardManager cards{runtime, &core::User::Instance};
  AvatarManager avatars{runtime, &core::User::Instance};
  RewardManager rewards{runtime, cards};
  RecordingPopups popups;
  std::shared_ptr<testing::RecordingEconomy> economy = std::make_shared<testing::RecordingEconomy>();
  core::User* user = nullptr;
};

TEST_F(RewardManagerTest, LooseRewardsThenEachChestAndTheWriteAfterTheLast) {
  int ended = 0;
  rewards.SetOnPopupEnded([&] { ++ended; });
  // Three popups follow from this: one for the loose gold, one per chest. The final true is the
  // shop flag, seen in the first recorded call.
  rewards.ParseRewards(json::parse(R"({"rewards": {"gold": 100, "chests": [
      {"id": "chest_wooden", "gold": 20, "units": [{"id": "unit_archer", "count": 4}], "heroes": []},
      {"id": "chest_silver", "gold": 30, "units": [], "heroes": []}]}})"),
                       "Shop", "Deal", true);
  EXPECT_EQ(popups.calls, (std::vector<std::string>{"loose gold 100 gem 0 shop"}));
  // Closes the loose popup and then the wooden chest, which leaves the silver one on screen and
  // nothing written yet.
  popups.Close();
  popups.Close();
  EXPECT_EQ(popups.calls.back(), "chest chest_silver gold 30");
  EXPECT_TRUE(economy->calls.empty()) << "nothing is written before the last popup closes";
  EXPECT_EQ(user->Gold, 1'000);
  EXPECT_EQ(Unit("unit_archer").Pieces, 0);
  popups.Close();
  // Gold is gained per source and not as one sum: the loose part is marked Direct and each chest's
  // part Chest.
  EXPECT_EQ(economy->calls, (std::vector<std::string>{"GainGold 100 Shop Deal Gold Direct", "GainGold 20 Shop Deal Gold Chest",
                                                      "GainGold 30 Shop Deal Gold Chest"}));
  // 1'000 + 100 + 20 + 30; the chests' gold is not part of the loose amount.
  EXPECT_EQ(user->Gold, 1'150);
  EXPECT_EQ(Unit("unit_archer").Pieces, 4);
  // Two chests were opened, but this sum counts only the silver one.
  EXPECT_EQ(user->ZeroToHeroUserData.silverChestsOpenedMissionSum, 1);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(rewards.busy());
}

TEST_F(RewardManagerTest, AnEmptyGrantEndsAtOnceAndAnAnswerIsItsOwnRewardObject) {
  int ended = 0;
  rewards.SetOnPopupEnded([&] { ++ended; });
  rewards.ParseRewards(json::parse(R"({"rewards": {}})"), "Mail", "Claim");
  EXPECT_TRUE(popups.calls.empty());
  EXPECT_TRUE(economy->calls.empty());
  // With nothing to show there is no last popup to wait for, so the end action runs inside the
  // call.
  EXPECT_EQ(ended, 1);
  // Without "rewards" the answer itself is read; a chest-only grant has no loose popup.
  rewards.ParseRewards(json::parse(R"({"chests": [{"id": "chest_gold", "gold": 5, "units": [], "heroes": []}]})"), "Mail",
                       "Claim");
  EXPECT_EQ(popups.calls, (std::vector<std::string>{"chest chest_gold gold 5"}));
  popups.Close();
  EXPECT_EQ(economy->calls, (std::vector<std::string>{"GainGold 5 Mail Claim Gold Chest"}));
  EXPECT_EQ(ended, 1) << "the end action runs once and is then cleared";
}

TEST_F(RewardManagerTest, AGrantDuringAChainWaitsItsTurn) {
  rewards.ParseRewards(json{{"gold", 10}}, "Quest", "First");
  // Arrives while the first popup is open, so it is put in the queue: no popup is shown, and
  // waiting() is 1 because the running grant is not counted.
  rewards.ParseRewards(json{{"gem", 3}}, "Quest", "Second");
  EXPECT_EQ(popups.calls, (std::vector<std::string>{"loose gold 10 gem 0"}));
  EXPECT_EQ(rewards.waiting(), 1u);
  popups.Close();
  // Closing the last popup of the first grant starts the second one, and the writes keep the order
  // of arrival.
  EXPECT_EQ(popups.calls.back(), "loose gold 0 gem 3");
  popups.Close();
  EXPECT_EQ(economy->calls, (std::vector<std::string>{"GainGold 10 Quest First Gold Direct", "GainGem 3 Quest Second Gem Direct"}));
  EXPECT_FALSE(rewards.busy());
}

TEST_F(RewardManagerTest, BadEntriesAreSkippedAndTheRestApplies) {
  const int32_t archer = hub.GetUnitIndex("unit_archer");
  // Each list mixes good entries with unknown ids, wrong kinds or values out of range. A bad entry
  // may cost only itself, never the fields around it.
  const auto parsed = rewards.Parse(json::parse(R"({"rewards": {
      "gold": "lots", "gem": 7,
      "chests": [{"id": "chest_nobody", "gold": 99, "units": [], "heroes": []},
                 {"id": "chest_wooden", "gold": 1}],
      "units": [{"id": "unit_archer", "count": 2}, {"id": "unit_nobody", "count": 5}, {"id": "unit_archer", "count": 3}, 7],
      "heroes": "none",
      "emojis": [1, 23, -1, "x"],
      "avatars": [12, 15],
      "thematic_event_rewards": {"token": 2, "collection_cards": [{"rarity": 3, "amount": 9}, {"rarity": 1, "amount": 4}]}}})"));
  EXPECT_EQ(parsed.loose.gold, 0);
  EXPECT_EQ(parsed.loose.gem, 7);
  // The unknown chest is dropped together with its 99 gold.
  ASSERT_EQ(parsed.chests.size(), 1u);
  EXPECT_EQ(parsed.chests[0].chestID, "chest_wooden");
  EXPECT_TRUE(parsed.chests[0].unitRewards.empty()) << "a chest without its lists reads them as empty";
  // Entries for the same unit are added up, 2 + 3 = 5; the unknown unit and the bare 7 leave
  // nothing.
  EXPECT_EQ(parsed.loose.units, (CardCounts{{archer, 5}}));
  EXPECT_TRUE(parsed.loose.heroes.empty());
  EXPECT_EQ(parsed.loose.emojis, std::vector<int32_t>{1});
  // One avatar is held per grant: the first known one stays and 15 does not replace it.
  EXPECT_EQ(parsed.loose.avatar, 12);
  // The rarity is the index into three counts, so rarity 1 puts 4 in the middle. Rarity 3 lies
  // outside and is skipped.
  EXPECT_EQ(parsed.loose.tloCollection, (std::array<int32_t, 3>{0, 4, 0}));
  EXPECT_EQ(parsed.loose.tloToken, 2);
  EXPECT_EQ(rewards.Parse(json{{"avatars", {99}}}).loose.avatar, 0) << "an unknown avatar is skipped";
  // An answer that is no object gives an empty grant, which needs no popup.
  EXPECT_EQ(rewards.Parse(json::array({1, 2})).Popups(), 0);
}

TEST_F(RewardManagerTest, AFirstGainCountsTheCardOnceAndUnlocksItsAvatar) {
  rewards.popups = nullptr;  // written at once
  const int32_t archer = hub.GetUnitIndex("unit_archer");
  auto& card = Unit("unit_archer");
  ASSERT_EQ(card.Pieces, 0);
  rewards.ParseRewards(json::parse(R"({"units": [{"id": "unit_archer", "count": 10}], "emojis": [4], "token": 6})"), "Chest",
                       "Open");
  EXPECT_EQ(card.Pieces, 10);
  EXPECT_TRUE(card.isFirstGain);
  // One card at its rank, not ten pieces: the dictionary counts cards per level.
  EXPECT_EQ(cards.unitLevelCountDictionary, (LevelCounts{{card.Rank, 1}}));
  EXPECT_EQ(rewards.gainedUnitModelIndexes, std::vector<int32_t>{archer});
  EXPECT_TRUE(avatars.availableAvatars.count(30)) << "the unit's avatar";
  EXPECT_TRUE(hub.Emojis[4].isUnlocked);
  // A plain "token" goes to the season pass, unlike the token inside "thematic_event_rewards".
  EXPECT_EQ(user->SeasonPassToken(), 6);
  // A second gain is no first gain: the count stays.
  rewards.ParseRewards(json::parse(R"({"units": [{"id": "unit_archer", "count": 1}]})"), "Chest", "Open");
  EXPECT_EQ(card.Pieces, 11);
  EXPECT_EQ(cards.unitLevelCountDictionary, (LevelCounts{{card.Rank, 1}}));
}

TEST_F(RewardManagerTest, ThePostMatchChestShowsButDoesNotWrite) {
  // This state is global and outlives the fixture, so Start has to use it up; the last check makes
  // sure that no later test finds it.
  core::BattleReward().battleReward =
      json::parse(R"({"reward": {"gold": 40, "chests": [{"id": "chest_silver", "gold": 9, "units": [], "heroes": []}]}})");
  core::BattleReward().ChestName = core::ChestName::AdMega;
  rewards.Start();
  EXPECT_EQ(popups.calls, (std::vector<std::string>{"loose gold 40 gem 0"}));
  popups.Close();
  // The second close ends the chain, the point where an ordinary grant would write; here the gold
  // must stay at 1'000.
  popups.Close();
  EXPECT_TRUE(economy->calls.empty());
  EXPECT_EQ(user->Gold, 1'000);
  EXPECT_EQ(user->ZeroToHeroUserData.silverChestsOpenedMissionSum, 1) << "the parse still counts the chest";
  EXPECT_TRUE(core::BattleReward().battleReward.is_null());
}

TEST_F(RewardManagerTest, WithoutPopupAZeroToHeroClaimWritesOnlyItsCurrencies) {
  // The last argument marks the claim as one of Zero to Hero: gold and gems are written, while the
  // three archer pieces in the same answer are not.
  rewards.ParseRewardsWithoutPopup(json::parse(R"({"gold": 5, "gem": 2, "units": [{"id": "unit_archer", "count": 3}]})"),
                                   "ZeroToHero", "Mission", true);
  EXPECT_TRUE(popups.calls.empty());
  EXPECT_EQ(economy->calls, (std::vector<std::string>{"GainGold 5 ZeroToHero Mission Gold Direct",
                                                      "GainGem 2 ZeroToHero Mission Gem Direct"}));
  EXPECT_EQ(Unit("unit_archer").Pieces, 0);
  // The result is 2: one for the loose gold and one for the chest.
  EXPECT_EQ(rewards.ParseRewardsWithRewardAmount(
                json::parse(R"({"gold": 1, "chests": [{"id": "chest_gold", "units": [], "heroes": []}]})"), "E", "S"),
            2);
}

TEST_F(RewardManagerTest, AThemedTokenIsNotGrantedAgainByTheNextGrant) {
  rewards.ParseRewards(json{{"thematic_event_rewards", {{"token", 5}, {"collection_cards", json::array()}}}}, "E", "S");
  EXPECT_EQ(popups.lastLoose.tloToken, 5);
  // Ends the first chain; without it the next grant would wait and lastLoose would still hold the
  // old token.
  popups.Close();
  rewards.ParseRewards(json{{"gold", 1}}, "E", "S");
  // The second answer names no token, so a 5 here would mean that the value was carried over from
  // the grant before.
  EXPECT_EQ(popups.lastLoose.tloToken, 0);
  popups.Close();
}

}  // namespace
}  // namespace meta::economy
