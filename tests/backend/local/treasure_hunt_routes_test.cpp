// The local backend's treasure hunt on a stored player: spins and shots
// charge their price and pay real rewards, milestones and quests are checked
// against the player's own standing and paid once, and refusals (and
// malformed bodies or an unreadable standing) change nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/route_helpers.h"
#include "backend/local/treasure_hunt_routes.h"

namespace backend::local {
namespace {

using nlohmann::json;

constexpr int64_t kNow = 1'800'000'000'000;

// The caller chooses the roulette's slots, and the rest stays fixed: a spin costs 2 tokens,
// barrels hold 100 gold or 5 gems, and the two milestones pay a chest with 300 gold and 25 gems.
json Lobby(json spins) {
  return {{"chests", {{{"id", "chest_silver"}, {"chest", 1}, {"time", 60}, {"golds", {300}}}}},
          {"events",
           {{{"id", "treasure-hunt"},
             {"type", 4},
             {"spin_price", 2},
             {"spin_rewards", std::move(spins)},
             {"cb_rewards", {{{"type", 0}, {"amount", 100}}, {{"type", 1}, {"amount", 5}}}},
             {"road_rewards", {{{"type", 2}, {"id", "chest_silver"}}, {{"type", 1}, {"amount", 25}}}}}}}};
}

// The 3 tokens pay for one spin at price 2 and leave 1, and the single cannon ball pays for one
// shot. The quests, by index, are an advert quest not yet begun, one completed at 3 of 3, one past
// its target but tied to the pass, and one unfinished at 1 of 5.
json Standing() {
  json states = json::array();
  // Barrels alternate between the lobby's two rewards, so an even index holds the gold and an odd
  // one the gems.
  for (int i = 0; i < 8; ++i) states.push_back({{"reward_index", i % 2}, {"claimed", false}});
  return {{"type", 4},
          {"soft_currency", 3},
          {"hard_currency", 1},
          {"is_premium", false},
          {"treasure_states", states},
          {"road_rewards_claimed", {false, false}},
          {"quests",
           {{{"type", 38}, {"amount", 0}, {"required_amount", 1}, {"reward", {{"soft_currency", 2}}}},
            {{"type", 4}, {"amount", 3}, {"required_amount", 3}, {"reward", {{"soft_currency", 4}}}},
            {{"type", 46}, {"amount", 7}, {"required_amount", 5}, {"reward", {{"soft_currency", 1}}}, {"is_premium", true}},
            {{"type", 46}, {"amount", 1}, {"required_amount", 5}, {"reward", {{"soft_currency", 1}}}}}}};
}

struct Backend {
  // A single slot with the full chance makes the draw certain; it pays 2 cannon balls.
  json lobby = Lobby({{{"probability", 100}, {"reward", {{"type", 16}, {"amount", 2}}}}});
  json player = {{"id", "p1"}, {"gold", 0}, {"gem", 0}, {"event_data", {{"treasure-hunt", Standing()}}}};
  // The operator[] used here inserts missing keys, so calling this after "event_data" was erased
  // would put the event back into the player.
  json& hunt() { return player["event_data"]["treasure-hunt"]; }
  // The answer's data, or null for a refusal (which must leave the player as it was).
  json Act(const std::string& route, const json& body = json::object()) {
    // Copied before the call, since the action edits the player in place.
    const json before = player;
    std::optional<ActionAnswer> answer;
    try {
      answer = TreasureHuntAction(player, "/events/treasure-hunt/" + route, body, lobby, kNow);
    } catch (const routes::BadField&) {
      // A field of the wrong type arrives as an exception; giving it a message sends it through
      // the same unchanged-player check as an ordinary refusal.
      answer = ActionAnswer{json(), "bad field"};
    }
    // A route the action does not know has no answer at all, which counts as a failure here and
    // not as a refusal.
    EXPECT_TRUE(answer.has_value()) << route;
    if (!answer || !answer->message.empty()) {
      EXPECT_EQ(player, before) << route << " was refused but changed the player";
      return json();
    }
    return answer->data;
  }
};

// Tokens go from 3 to 1. The 2 cannon balls are stored as the event's hard currency, 1 + 2 = 3,
// while the answer calls them "cannon_ball".
TEST(TreasureHuntRoutes, SpinChargesThePriceAndPaysTheDrawnSlot) {
  Backend b;
  const json a = b.Act("spin-roulette");
  ASSERT_TRUE(a.is_object());
  EXPECT_EQ(a["spin_reward_index"], 0);
  EXPECT_EQ(a["rewards"], json({{"cannon_ball", 2}}));
  EXPECT_EQ(b.hunt()["soft_currency"], 1);
  EXPECT_EQ(b.hunt()["hard_currency"], 3);
  // The standing has no such counter at first; a missing one counts as 0.
  EXPECT_EQ(b.hunt()["current_spin_count"], 1);
  EXPECT_TRUE(b.Act("spin-roulette").is_null()) << "1 token left for a price of 2";
}

TEST(TreasureHuntRoutes, SpinPaysMenuRewardsIntoThePlayerAndNeverDrawsAZeroChance) {
  Backend b;
  // The chances add up to 50 and not 100, yet the second slot must come out on every run, as the
  // first has no chance.
  b.lobby = Lobby({{{"probability", 0}, {"reward", {{"type", 1}, {"amount", 99}}}},
                   {{"probability", 50}, {"reward", {{"type", 0}, {"amount", 70}}}}});
  const json a = b.Act("spin-roulette");
  EXPECT_EQ(a["spin_reward_index"], 1);
  EXPECT_EQ(a["rewards"], json({{"gold", 70}}));
  EXPECT_EQ(b.player["gold"], 70);
  // The first spin left 1 token. With 10 the price is covered, so the next refusal can come only
  // from the empty roulette.
  b.hunt()["soft_currency"] = 10;
  b.lobby = Lobby(json::array());
  EXPECT_TRUE(b.Act("spin-roulette").is_null()) << "a roulette without slots charges nothing";
}

TEST(TreasureHuntRoutes, ShotOpensTheBarrelOnceForItsReward) {
  Backend b;
  // 3 % 2 = 1 selects the second barrel reward, 5 gems.
  const json a = b.Act("claim-cannon-ball-reward", {{"item_index", 3}});
  ASSERT_TRUE(a.is_object());
  EXPECT_EQ(a["rewards"], json({{"gem", 5}}));  // barrel 3 holds reward index 1
  EXPECT_EQ(b.player["gem"], 5);
  EXPECT_EQ(b.hunt()["hard_currency"], 0);
  EXPECT_EQ(b.hunt()["treasure_states"][3]["claimed"], true);
  EXPECT_EQ(b.hunt()["opened_treasure_count"], 1);
  // Refilled so that the lack of a ball cannot be the reason the opened barrel is refused.
  b.hunt()["hard_currency"] = 5;
  EXPECT_TRUE(b.Act("claim-cannon-ball-reward", {{"item_index", 3}}).is_null()) << "opened already";
  // Barrel 4 is still closed, so here the missing ball alone decides.
  b.hunt()["hard_currency"] = 0;
  EXPECT_TRUE(b.Act("claim-cannon-ball-reward", {{"item_index", 4}}).is_null()) << "no cannon ball";
}

TEST(TreasureHuntRoutes, RefusalsAndMalformedBodiesChangeNothing) {
  Backend b;
  // Covers the index just past the eight barrels, a negative one, a number sent as text and a
  // fraction. The ball in stock would pay for a shot, so the index is what gets refused.
  for (const json& body : {json({{"item_index", 8}}), json({{"item_index", -1}}), json({{"item_index", "2"}}),
                           json({{"item_index", 1.5}})})
    EXPECT_TRUE(b.Act("claim-cannon-ball-reward", body).is_null()) << body.dump();
  EXPECT_TRUE(b.Act("claim-road-reward", {{"item_index", 0}}).is_null()) << "no barrel opened";
  EXPECT_TRUE(b.Act("claim-quest", {{"quest_index", 9}}).is_null());
  EXPECT_TRUE(b.Act("claim-quest", {{"quest_index", "x"}}).is_null());
  // The text must still be there after the refusal, because Act compares the whole player.
  b.player["event_data"]["treasure-hunt"] = "{not json";
  EXPECT_TRUE(b.Act("spin-roulette").is_null()) << "an unreadable standing is left as it is";
  b.player.erase("event_data");
  EXPECT_TRUE(b.Act("close-popup").is_null()) << "a player without the event";
}

TEST(TreasureHuntRoutes, MilestoneNeedsFourOpenedBarrelsPerStepAndPaysOnce) {
  Backend b;
  // Sets the flags directly without firing shots. The opened-barrel counter stays absent, so the
  // milestone has to be judged by the flags.
  for (int i = 0; i < 4; ++i) b.hunt()["treasure_states"][static_cast<size_t>(i)]["claimed"] = true;
  // Milestone i needs 4 × (i + 1) opened barrels: 4 for the first and 8 for the second.
  EXPECT_TRUE(b.Act("claim-road-reward", {{"item_index", 1}}).is_null()) << "milestone 1 needs 8";
  const json a = b.Act("claim-road-reward", {{"item_index", 0}});
  ASSERT_TRUE(a.is_object());
  EXPECT_EQ(a["rewards"]["chests"][0]["id"], "chest_silver");
  // The chest is opened within the claim, so its 300 gold is already in the player's balance.
  EXPECT_EQ(b.player["gold"], 300);
  EXPECT_EQ(b.hunt()["road_rewards_claimed"], json({true, false}));
  EXPECT_TRUE(b.Act("claim-road-reward", {{"item_index", 0}}).is_null()) << "claimed once";
}

TEST(TreasureHuntRoutes, QuestClaimChecksProgressAndPassAndPaysTokensOnce) {
  Backend b;
  EXPECT_TRUE(b.Act("claim-quest", {{"quest_index", 0}}).is_null()) << "the ad quest at 0";
  EXPECT_TRUE(b.Act("claim-quest", {{"quest_index", 3}}).is_null()) << "1 of 5";
  // Progress of 7 of 5 would be enough, so the missing pass is the one thing in the way.
  EXPECT_TRUE(b.Act("claim-quest", {{"quest_index", 2}}).is_null()) << "premium without the pass";
  // The answer holds the new token balance, 3 + 4 = 7, and not the amount gained.
  EXPECT_EQ(b.Act("claim-quest", {{"quest_index", 1}})["soft_currency"], 7);
  EXPECT_TRUE(b.Act("claim-quest", {{"quest_index", 1}}).is_null()) << "claimed once";
  b.hunt()["is_premium"] = true;
  // Setting the pass flag is enough to open the same quest: 7 + 1 = 8 tokens.
  EXPECT_EQ(b.Act("claim-quest", {{"quest_index", 2}})["soft_currency"], 8) << "7 of 5 with the pass";
}

TEST(TreasureHuntRoutes, WatchAdAdvancesTheAdQuestFromZeroOnly) {
  Backend b;
  EXPECT_TRUE(b.Act("watch-ad").is_object());
  EXPECT_EQ(b.hunt()["quests"][0]["amount"], 1);
  EXPECT_TRUE(b.Act("watch-ad").is_null()) << "a second ad does not count";
  // The one counted advert completes the quest at 1 of 1, and its 2 tokens bring 3 to 5.
  EXPECT_EQ(b.Act("claim-quest", {{"quest_index", 0}})["soft_currency"], 5);
}

TEST(TreasureHuntRoutes, PopupAndTutorialAreRecorded) {
  Backend b;
  EXPECT_EQ(b.Act("close-popup")["success"], true);
  EXPECT_EQ(b.hunt()["popup_shown"], true);
  EXPECT_EQ(b.Act("end-tutorial")["success"], true);
  // The tutorial flag is kept on the player itself, while the popup flag is kept inside the event.
  EXPECT_EQ(b.player["event_tutorial_completed"], true);
  // Called directly because Act would report an answer without a value as a failure.
  EXPECT_FALSE(TreasureHuntAction(b.player, "/events/treasure-hunt/other", {}, b.lobby, kNow).has_value());
}

}  // namespace
}  // namespace backend::local
