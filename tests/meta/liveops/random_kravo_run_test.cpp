// The random-deck run's rules on a record: the claimable rewards with short
// or missing claim flags, the slot being drafted, the pool of a reply
// (missing or malformed parts give no offers), the strip's previews and snap
// target, the reset and the lock text.
#include "meta/liveops/random_kravo_run.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace meta::liveops {
namespace {

using nlohmann::json;

RandomKravoEventUserData Record(int32_t wins, std::optional<std::vector<bool>> flags, int32_t losses = 0) {
  RandomKravoEventUserData run;
  run.winCount = wins;
  run.lossCount = losses;
  run.eventRewardsClaimStates = std::move(flags);
  return run;
}

TEST(RandomKravoRunTest, ClaimableRewardsFollowTheWinsAndTheFlags) {
  struct Case {
    const char* name;
    RandomKravoEventUserData run;
    int32_t count, index;
  };
  const Case cases[] = {
      {"no win", Record(0, std::vector<bool>(12, false)), 0, 0},
      {"3 wins, 0 and 2 claimed", Record(3, std::vector<bool>{true, false, true, false}), 1, 1},
      {"3 wins, all claimed", Record(3, std::vector<bool>{true, true, true}), 0, 3},
      {"no flags at all", Record(2, std::nullopt), 2, 0},
      {"flags shorter than the wins", Record(3, std::vector<bool>{true}), 2, 1},
      {"12 wins, all claimed", Record(12, std::vector<bool>(12, true)), 0, 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClaimableRewardCount(c.run), c.count) << c.name;
    EXPECT_EQ(GetClaimableRewardIndex(c.run), c.index) << c.name;
  }
  // The snap never aims past the last strip entry.
  EXPECT_EQ(SnapEntry(12, 12), 11);
  EXPECT_EQ(SnapEntry(1, 12), 1);
  EXPECT_EQ(SnapEntry(0, 0), -1);
  // A run is over at three losses or twelve wins.
  EXPECT_TRUE(IsRunOver(Record(2, std::nullopt, 3)));
  EXPECT_TRUE(IsRunOver(Record(12, std::nullopt, 0)));
  EXPECT_FALSE(IsRunOver(Record(11, std::nullopt, 2)));
}

TEST(RandomKravoRunTest, TheHeroIsDraftedFirstThenTheLowestEmptyUnitSlot) {
  struct Case {
    std::string hero;
    std::optional<std::vector<std::string>> units;
    int32_t slot;
  };
  const std::vector<std::string> none(5, "-1");
  const Case cases[] = {
      {"-1", none, -1},
      {"", none, -1},
      {"hero_a", none, 0},
      {"hero_a", std::vector<std::string>{"u0", "-1", "u2", "-1", "-1"}, 1},
      {"hero_a", std::vector<std::string>{"u0", "u1"}, 2},  // a short list: the missing slots are empty
      {"hero_a", std::nullopt, 0},
      {"hero_a", std::vector<std::string>{"u0", "u1", "u2", "u3", "u4"}, kDeckComplete},
  };
  for (const auto& c : cases) {
    RandomKravoEventUserData run;
    run.eventDeck.hero = c.hero;
    run.eventDeck.units = c.units;
    EXPECT_EQ(DraftSlot(run), c.slot) << c.hero;
  }
}

TEST(RandomKravoRunTest, AReplysPoolGivesTheOffersAndNoPoolGivesNone) {
  EXPECT_FALSE(ReadPool(json{{"units", json::object()}}).has_value());
  EXPECT_FALSE(ReadPool(json{{"pool", "not an object"}}).has_value());
  const auto pool = ReadPool(json::parse(
      R"({"pool": {"hero": ["h0", "h1"], "units": {"0": ["a", "b", "c"], "2": ["d"], "3": [1, "x"], "4": "x"}}})"));
  ASSERT_TRUE(pool.has_value());
  EXPECT_EQ(OfferCount(*pool, -1, 3), 2);
  EXPECT_EQ(OfferCount(*pool, 0, 3), 3);
  EXPECT_EQ(OfferCount(*pool, 0, 2), 2);  // never more than the cards
  EXPECT_EQ(OfferCount(*pool, 1, 3), 0);  // no key for the slot
  EXPECT_EQ(OfferCount(*pool, 2, 3), 1);
  EXPECT_FALSE(Offers(*pool, 3).has_value());  // a list holding a number: skipped with a log line
  EXPECT_FALSE(Offers(*pool, 4).has_value());
  EXPECT_EQ(Offers(*pool, 0)->at(1), "b");
  const auto heroless = ReadPool(json::parse(R"({"pool": {"units": {"0": ["a"]}}})"));
  ASSERT_TRUE(heroless.has_value());
  EXPECT_EQ(OfferCount(*heroless, -1, 3), 0);
}

TEST(RandomKravoRunTest, StripPreviewsDrawTheKnownTypesAndLeaveOthersEmpty) {
  auto reward = [](int32_t type, int32_t amount) {
    core::GameModeEventReward r;
    r.rewardType = type;
    r.amount = amount;
    r.emojiIndex = 4;
    return r;
  };
  using Icon = RewardPreview::Icon;
  struct Case {
    int32_t type;
    bool known;
    Icon icon;
    std::optional<std::string> amount;
    bool emoji;
  };
  const Case cases[] = {{0, true, Icon::Gold, "250", false},         {1, true, Icon::Gem, "250", false},
                        {2, true, Icon::Chest, std::nullopt, false}, {3, true, Icon::Card, "x250", false},
                        {4, true, Icon::Card, "x250", false},        {6, true, Icon::None, std::nullopt, true},
                        {5, false, Icon::None, std::nullopt, false}, {14, false, Icon::None, std::nullopt, false}};
  for (const auto& c : cases) {
    const RewardPreview p = PreviewOf(reward(c.type, 250));
    EXPECT_EQ(p.known, c.known) << c.type;
    EXPECT_EQ(p.icon, c.icon) << c.type;
    EXPECT_EQ(p.amountText, c.amount) << c.type;
    EXPECT_EQ(p.emojiIndex.has_value(), c.emoji) << c.type;
  }
  // Looks: claimed, claimable below the wins, not reached from the wins on.
  const auto run = Record(3, std::vector<bool>{true, false, true});
  EXPECT_EQ(LookOf(run, 0), RewardLook::Claimed);
  EXPECT_EQ(LookOf(run, 1), RewardLook::Claimable);
  EXPECT_EQ(LookOf(run, 2), RewardLook::Claimed);
  EXPECT_EQ(LookOf(run, 3), RewardLook::NotReached);
}

TEST(RandomKravoRunTest, ANewRunAndAResetEmptyTheDeckAndKeepTheRest) {
  GameModeEventRandomKravoData event;
  event.Rewards.resize(12);
  event.UnlockedArena = 4;
  RandomKravoEventUserData run = NewRun(event);
  EXPECT_EQ(run.eventDeck.hero, "-1");
  EXPECT_EQ(run.eventDeck.units, std::vector<std::string>(5, "-1"));
  EXPECT_EQ(run.eventRewardsClaimStates, std::vector<bool>(12, false));
  EXPECT_EQ(run.currentState, 0);
  run.currentState = 2;
  run.eventDeck.hero = "h";
  run.eventDeck.units = std::vector<std::string>{"a", "b", "c", "d", "e"};
  run.eventRewardsClaimStates = std::vector<bool>{true, true, false};
  run.winCount = 4;
  run.lossCount = 1;
  run.randomKravoPool.heroPool = std::vector<std::string>{"h"};
  run.rewards.resize(2);
  ResetRun(run);
  EXPECT_EQ(run.eventDeck.hero, "-1");
  EXPECT_EQ(run.eventDeck.units, std::vector<std::string>(5, "-1"));
  EXPECT_EQ(run.eventRewardsClaimStates, std::vector<bool>(3, false));
  EXPECT_EQ(run.winCount + run.lossCount, 0);
  EXPECT_EQ(run.currentState, 2);  // the state, the pool and the own rewards stay
  EXPECT_TRUE(run.randomKravoPool.heroPool.has_value());
  EXPECT_EQ(run.rewards.size(), 2u);
  // The lock text names the event's own arena, not a fixed one.
  EXPECT_EQ(LockText(event), "REACH ARENA 4!");
}

}  // namespace
}  // namespace meta::liveops
