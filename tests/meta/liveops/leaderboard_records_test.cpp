// The boards' rules without a screen: band labels and rewards, the
// countdown text, the own-row adjustment and the profile reply.
#include "meta/liveops/leaderboard_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace meta::liveops {
namespace {

using nlohmann::json;

// The start is the number of ranks the earlier bands cover, so the label begins one higher: start
// 10 with 40 ranks gives 10 + 1 to 10 + 40, "11-50". A band of one rank shows a single number.
TEST(LeaderboardRecords, BandLabelsCountFromWhereThePreviousBandEnded) {
  struct Case {
    int32_t start, count;
    const char* label;
  } cases[] = {{3, 1, "4"}, {0, 3, "1-3"}, {3, 5, "4-8"}, {0, 1, "1"}, {10, 40, "11-50"}};
  for (const auto& c : cases) EXPECT_EQ(BandLabel(c.start, c.count), c.label) << c.start << "+" << c.count;
}

// Later items overwrite earlier ones of their kind, so gold goes from 100 to 300 and then to 0
// with the string at the end, which reads as type 0 and amount 0. Type 9 has no field and is
// passed over.
TEST(LeaderboardRecords, ABandKeepsTheLastItemOfAKindAndIgnoresOthers) {
  const LBBand band = ReadBand(json::parse(R"({"rewardCount": 5, "content": [
      {"type": 0, "amount": 100}, {"type": 1, "amount": 250}, {"type": 0, "amount": 300},
      {"type": 2, "chest_id": "chest_gold", "amount": 4}, {"type": 6, "emoji_index": 7},
      {"type": 14, "avatar_index": 3}, {"type": 9, "amount": 99}, "not an item"]})"));
  EXPECT_EQ(band.rewardCount, 5);
  EXPECT_EQ(band.reward.goldAmount, 0);  // the stray item reads as gold 0, the last gold item
  EXPECT_EQ(band.reward.gemAmount, 250);
  EXPECT_EQ(band.reward.chestId, "chest_gold");
  EXPECT_EQ(band.reward.rewardAmount, 0);  // a band's chest count is never set
  EXPECT_EQ(band.reward.emojiIndex, 7);
  EXPECT_EQ(band.reward.avatarIndex, 3);
  // A band that is no object, or has no content, rewards nothing; a count below 0 covers nothing.
  EXPECT_EQ(ReadBand(json(3)).rewardCount, 0);
  // Here the content is an object instead of a list; the count is still read, but the reward keeps
  // its defaults.
  EXPECT_EQ(ReadBand(json::parse(R"({"rewardCount": 2, "content": {}})")).reward.chestId, "");
  EXPECT_EQ(ReadBand(json::parse(R"({"rewardCount": -4})")).rewardCount, 0);
  // A tournament place counts its chests.
  EXPECT_EQ(ReadPlaceReward(json::parse(R"({"type": 2, "chest_id": "chest_silver", "amount": 2})")).rewardAmount, 2);
}

// Parts are cut, not rounded: 59,999 ms is still "59s" and one millisecond short of a day is "23h
// 59m". Minutes have two digits, and from one day on they are left out. At 0 or below the text is
// empty.
TEST(LeaderboardRecords, TheCountdownShowsSecondsHoursOrDays) {
  struct Case {
    int64_t ms;
    const char* text;
  } cases[] = {{-5, ""},          {0, ""},           {1, "0s"},      {42'000, "42s"},
               {59'999, "59s"},   {60'000, "0h 01m"}, {(5 * 60 + 7) * 60'000LL, "5h 07m"},
               {86'399'999, "23h 59m"}, {86'400'000, "1d 0h"}, {(3 * 24 + 4) * 3'600'000LL, "3d 4h"}};
  for (const auto& c : cases) EXPECT_EQ(LeaderboardTimeText(c.ms), c.text) << c.ms;
}

// A list of (id, trophies), all named alike: the own row goes by id.
std::vector<LBPlayerData> Board(std::vector<std::pair<std::string, int32_t>> entries) {
  std::vector<LBPlayerData> list;
  for (const auto& [id, trophy] : entries) {
    LBPlayerData d;
    d.userId = id;
    d.userName = "Player";
    d.trophy = trophy;
    // The size is read before the entry is added, so the first entry gets rank 1.
    d.rank = static_cast<int32_t>(list.size()) + 1;
    list.push_back(d);
  }
  return list;
}

// Puts ids and trophies in one string, so a single comparison covers both the order and the
// scores. A blank follows each entry, the last included.
std::string Order(const std::vector<LBPlayerData>& list) {
  std::string out;
  for (const auto& e : list) out += e.userId + ":" + std::to_string(e.trophy) + " ";
  return out;
}

// A listed row changes only if the new score passes another entry: with 200 between 500 and 100
// nobody is passed, and the row even keeps its old 100. A player not listed takes the last entry's
// place if the score at least equals it, and is then sorted in, so 450 pushes c out and the list
// keeps its length.
TEST(LeaderboardRecords, TheOwnRowMovesOnlyWhenItsNewScoreBeatsSomeoneInBetween) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, int32_t>> list;
    int32_t current;
    OwnRowChange change;
    const char* order;
  } cases[] = {
      // A: listed at 100 with 450 now: past b and c, who move down one place.
      {"A moves up", {{"a", 500}, {"b", 400}, {"c", 300}, {"me", 100}, {"d", 50}}, 450, OwnRowChange::Resorted,
       "a:500 me:450 b:400 c:300 d:50 "},
      {"A not above the last", {{"a", 500}, {"me", 100}, {"d", 50}}, 50, OwnRowChange::None, "a:500 me:100 d:50 "},
      {"A already shown", {{"a", 500}, {"me", 100}, {"d", 50}}, 100, OwnRowChange::None, "a:500 me:100 d:50 "},
      {"A nobody between", {{"a", 500}, {"me", 100}, {"d", 50}}, 200, OwnRowChange::None, "a:500 me:100 d:50 "},
      // B: not listed; equal to the last takes the last place in its rank.
      {"B equals the last", {{"a", 500}, {"b", 400}, {"c", 300}}, 300, OwnRowChange::LastReplaced,
       "a:500 b:400 me:300 "},
      {"B below the last", {{"a", 500}, {"b", 400}, {"c", 300}}, 299, OwnRowChange::None, "a:500 b:400 c:300 "},
      {"B beats the middle", {{"a", 500}, {"b", 400}, {"c", 300}}, 450, OwnRowChange::Resorted,
       "a:500 me:450 b:400 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = Board(c.list);
    // The third value is the trophies and the last the avatar index. The false below selects
    // trophies as the score to compare.
    const OwnPlayer me{"me", "Player", c.current, c.current, 0, 9};
    EXPECT_EQ(AdjustOwnRow(list, me, false), c.change);
    EXPECT_EQ(Order(list), c.order);
  }
  // The rank of the replaced last entry stays the list's.
  auto list = Board({{"a", 500}, {"b", 400}, {"c", 300}});
  // The new entry takes over rank 3 from c but brings its own avatar.
  AdjustOwnRow(list, {"me", "Player", 300, 300, 0, 9}, false);
  EXPECT_EQ(list.back().rank, 3);
  EXPECT_EQ(list.back().avatarIndex, 9);
  // An empty list has no last entry to compare with, so nobody is added.
  std::vector<LBPlayerData> empty;
  EXPECT_EQ(AdjustOwnRow(empty, {"me", "Player", 300, 300, 0, 0}, false), OwnRowChange::None);
}

// The own score of 7 lies between 9 and 5 and leads to index 1. Had trophies been compared, 1200
// would have put the row first. The trophies are still updated along with the score.
TEST(LeaderboardRecords, OnAnEventBoardTheOwnRowTakesTheEventScore) {
  std::vector<LBPlayerData> list(3);
  const char* ids[] = {"a", "b", "me"};
  const int32_t scores[] = {9, 5, 2};
  for (int i = 0; i < 3; ++i) {
    list[i].userId = ids[i];
    list[i].gameModeScore = scores[i];
    list[i].trophy = 1000 - i;  // trophies do not count here
  }
  EXPECT_EQ(AdjustOwnRow(list, {"me", "Player", 1200, 7, 7, 0}, true), OwnRowChange::Resorted);
  EXPECT_EQ(list[1].userId, "me");
  EXPECT_EQ(list[1].gameModeScore, 7);
  EXPECT_EQ(list[1].trophy, 1200);
  EXPECT_EQ(list[2].userId, "b");
}

TEST(LeaderboardRecords, AProfileWithoutItsStatisticsReadsAsZeros) {
  // The lookups turn ids into indexes, with -1 for an unknown one. A deck entry that is no string,
  // the 5 below, also ends as -1 and keeps its slot.
  const auto hero = [](const std::string& id) { return id == "hero_freezer" ? 0 : -1; };
  const auto unit = [](const std::string& id) { return id == "unit_archer" ? 1 : -1; };
  const json reply = json::parse(R"({"trophy": 640, "unlocked_unit_count": 12,
      "deck": {"hero": "hero_freezer", "units": ["unit_archer", "unit_unknown", 5]}})");
  const auto info = ReadProfile(reply, false, hero, unit);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->currentTrophy, 640);
  EXPECT_EQ(info->heroIndex, 0);
  EXPECT_EQ(info->unitIndexes, (std::vector<int32_t>{1, -1, -1}));
  const ProfileTexts t = MakeProfileTexts("Rival", *info, 40);
  // Four texts of "0" joined together, so a missing statistic shows as a zero and not as an empty
  // text.
  EXPECT_EQ(t.victories + t.defeats + t.bestWave + t.maxTrophy, "0000");
  EXPECT_EQ(t.winRate, "0%");
  EXPECT_EQ(t.unitsUnlocked, "12 / 40");
  // The tournament's profile needs its statistics.
  EXPECT_FALSE(ReadProfile(reply, true, hero, unit));
  // The lookups may be empty here because the reply has no deck to resolve: the hero stays -1 and
  // the unit list empty.
  const auto full = ReadProfile(json::parse(R"({"profile": {"winrate": 57, "victories": 4, "defeats": 3}})"), true, {}, {});
  ASSERT_TRUE(full);
  EXPECT_EQ(MakeProfileTexts("", *full, 0).winRate, "57%");
  EXPECT_EQ(full->heroIndex, -1);
  EXPECT_TRUE(full->unitIndexes.empty());
}

// A plain string in place of an entry must not throw; its numbers stay 0 and its id empty. In a
// proper entry Score picks the trophies for false and the event score for true, and the name keeps
// its markup characters as sent.
TEST(LeaderboardRecords, AnEntryThatIsNoObjectReadsAsDefaults) {
  const LBPlayerData d = ReadLeaderboardEntry(json("x"));
  EXPECT_EQ(d.trophy + d.gameModeScore + d.avatarIndex, 0);
  EXPECT_EQ(d.userId, "");
  const LBPlayerData e = ReadLeaderboardEntry(
      json::parse(R"({"trophy": 12, "game_score": 3, "avatar_index": 2, "user_id": "u1", "username": "A<b>"})"));
  EXPECT_EQ(e.Score(false), 12);
  EXPECT_EQ(e.Score(true), 3);
  EXPECT_EQ(e.userName, "A<b>");
}

}  // namespace
}  // namespace meta::liveops
