// The match statistics: the collector's tables, the fixed-slot record they
// travel in, and the install on a client with its own player at index 0.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/flow/total_unit_damage_calculator.h"
#include "core/serialize_extension.h"

namespace battle::flow {
namespace {

using core::UnitHeroExtraValue;

TEST(Statistics, ZeroValuesAndEmptyNamesMakeNoKeyAndHealsGoToTheirOwnTables) {
  TotalUnitDamageCalculator c;
  c.AddDamageValue("Archer", 0, 0, false);
  c.AddExpectedDamageValue("Archer", 0, 0, false);
  c.AddCriticalDamageValue("Archer", 0, 0, false);
  c.AddDamageValue("", 50, 0, false);
  c.AddCriticalDamageValue("", 50, 0, false);
  c.AddExpectedDamageValue("Archer", 40, 0, true);  // a heal has no expected damage
  EXPECT_TRUE(c.GetDamageValues()[0].empty());
  EXPECT_TRUE(c.GetExpectedDamageValues()[0].empty());
  EXPECT_TRUE(c.GetCriticalDamageValues()[0].empty());

  // A critical heal: the health given back under "K Heal", the full value
  // under K in the critical-heal table; damage tables untouched.
  c.AddDamageValue("Priest", 30, 1, true);
  c.AddCriticalDamageValue("Priest", 45, 1, true);
  ASSERT_NE(c.GetHealValues()[1].Find("Priest Heal"), nullptr);
  EXPECT_EQ(*c.GetHealValues()[1].Find("Priest Heal"), 30);
  EXPECT_EQ(*c.GetCriticalDamageHealValues()[1].Find("Priest"), 45);
  EXPECT_TRUE(c.GetDamageValues()[1].empty());
  EXPECT_TRUE(c.GetCriticalDamageValues()[1].empty());
  c.AddDamageValue("Priest", 5, 1, true);
  EXPECT_EQ(c.TotalHealOf(1), 35);
  // An index that is not a player is refused, not written out of range.
  c.AddDamageValue("Archer", 10, 2, false);
  c.AddUnitHeroExtraValue("Archer", -1, UnitHeroExtraValue::MobKill, 1);
  EXPECT_TRUE(c.GetDamageValues()[1].empty());
  EXPECT_TRUE(c.GetExtraValues()[0].empty());
}

TEST(Statistics, TimeSegmentsWeighTheLevelsAndGiveDamagePerSecond) {
  struct Case {
    std::vector<std::array<float, 3>> segments;  // seconds, merge level, power-up level
    float timer, merge, powerUp;
  };
  const Case cases[] = {
      {{{10, 1, 1}, {30, 3, 2}}, 40, 2.5f, 1.75f},
      {{{0, 4, 2}}, 0, 4, 2},
      {{{0, 2, 1}, {0, 5, 3}}, 0, 5, 3},  // two empty segments: the last level, no NaN
  };
  for (const Case& k : cases) {
    TotalUnitDamageCalculator c;
    for (const auto& s : k.segments) c.CalculateTimerValue("Archer", s[0], 0, static_cast<int>(s[1]), static_cast<int>(s[2]));
    EXPECT_FLOAT_EQ(*c.GetTimerValues()[0].Find("Archer"), k.timer);
    const float merge = *c.GetAverageMergeLevelValues()[0].Find("Archer");
    EXPECT_FALSE(std::isnan(merge));
    EXPECT_FLOAT_EQ(merge, k.merge);
    EXPECT_FLOAT_EQ(*c.GetAveragePowerUpLevelValues()[0].Find("Archer"), k.powerUp);
  }

  TotalUnitDamageCalculator c;
  c.CalculateTimerValue("Archer", 20, 0, 1, 1);
  c.CalculateTimerValue("Idle", 0, 0, 1, 1);
  c.AddDamageValue("Archer", 500, 0, false);
  c.AddExpectedDamageValue("Archer", 800, 0, false);
  c.AddDamageValue("Idle", 100, 0, false);
  c.AddDamageValue("Gone", 100, 0, false);  // no time at all
  c.CalculateDPSValues();
  EXPECT_FLOAT_EQ(*c.GetDPSValues()[0].Find("Archer"), 25);
  EXPECT_FLOAT_EQ(*c.GetExpectedDPSValues()[0].Find("Archer"), 40);
  EXPECT_FALSE(c.GetDPSValues()[0].Contains("Idle"));
  EXPECT_FALSE(c.GetDPSValues()[0].Contains("Gone"));
}

TEST(Statistics, KillsTruncateAndTheHerosKillsCountInTheTotal) {
  TotalUnitDamageCalculator c;
  c.AddUnitHeroExtraValue("Archer", 0, UnitHeroExtraValue::MobKill, 1.9f);
  c.AddUnitHeroExtraValue("Archer", 0, UnitHeroExtraValue::BossKill, 1);
  c.AddUnitHeroExtraValue("Freezer", 0, UnitHeroExtraValue::SmallMobKill, 2);
  c.AddUnitHeroExtraValue("Freezer", 0, UnitHeroExtraValue::SecondValue, 0.25f);
  c.AddUnitHeroExtraValue("Archer", 0, UnitHeroExtraValue::MinibossKill, -0.5f);
  EXPECT_EQ(c.TotalMobKillOf(0), 1);
  EXPECT_EQ(c.TotalBossKillOf(0), 1);
  EXPECT_EQ(c.TotalKillOf(0), 4);
  EXPECT_FLOAT_EQ(c.GetExtraValues()[0].Find("Freezer")->second_value, 0.25f);
  EXPECT_EQ(c.TotalKillOf(1), 0);
}

// Units at the top of their level range: totals and kill counts stop at
// int's limits instead of overflowing.
TEST(Statistics, TotalsSaturateAtIntsLimits) {
  constexpr int kMax = std::numeric_limits<int>::max();
  TotalUnitDamageCalculator c;
  for (int i = 0; i < 2; ++i) {
    c.AddDamageValue("Archer", kMax, 0, false);
    c.AddDamageValue("Bomber", kMax, 0, false);
    c.AddDamageValue("Archer", std::numeric_limits<int>::min(), 1, false);
    c.AddDamageValue("Bomber", std::numeric_limits<int>::min(), 1, false);
    c.AddUnitHeroExtraValue("Archer", 0, UnitHeroExtraValue::MobKill, 3e9f);
    c.AddUnitHeroExtraValue("Archer", 0, UnitHeroExtraValue::BossKill, 2147483647.0f);
    c.AddUnitHeroExtraValue("Archer", 1, UnitHeroExtraValue::MobKill, -1e30f);
  }
  EXPECT_EQ(*c.GetDamageValues()[0].Find("Archer"), kMax);
  EXPECT_EQ(c.TotalDamageOf(0), kMax);
  EXPECT_EQ(c.TotalDamageOf(1), std::numeric_limits<int>::min());
  EXPECT_EQ(c.TotalMobKillOf(0), kMax);
  EXPECT_EQ(c.TotalKillOf(0), kMax);
  EXPECT_EQ(c.TotalMobKillOf(1), std::numeric_limits<int>::min());
}

// Player 1's tables as the server holds them: three damage kinds, a heal,
// six extra keys (five deck kinds and the hero) and a seventh that does not fit.
TotalUnitDamageCalculator ServerCollector() {
  TotalUnitDamageCalculator c;
  const char* deck[] = {"Archer", "Bomber", "Priest", "Knight", "Mage"};
  for (const char* k : deck) c.AddUnitHeroExtraValue(k, 1, UnitHeroExtraValue::FirstValue, 0);
  c.AddUnitHeroExtraValue("Freezer", 1, UnitHeroExtraValue::FirstValue, 0);
  c.AddUnitHeroExtraValue("Stranger", 1, UnitHeroExtraValue::MobKill, 3);
  c.AddDamageValue("Archer", 300, 1, false);
  c.AddDamageValue("Bomber", 900, 1, false);
  c.AddDamageValue("Mage", 50, 1, false);
  c.AddDamageValue("Priest", 70, 1, true);
  c.AddUnitHeroExtraValue("Bomber", 1, UnitHeroExtraValue::MobKill, 4);
  c.CalculateTimerValue("Bomber", 30, 1, 2, 1);
  c.AddDamageValue("Archer", 111, 0, false);  // player 0's
  return c;
}

TEST(Statistics, TheRecordKeepsSlotOrderLeavesOutWhatDoesNotFitAndInstallsTheOwnPlayerFirst) {
  TotalUnitDamageCalculator server = ServerCollector();
  server.UpdateDamageValues();
  const UserStatsSerializable r1 = server.GetUserStats(1);
  const UserStatsSerializable r0 = server.GetUserStats(0);
  // Three filled slots, then empty text and 0.
  EXPECT_EQ(r1.damage_values.keys, (std::array<std::string, 5>{"Archer", "Bomber", "Mage", "", ""}));
  EXPECT_EQ(r1.damage_values.values, (std::array<int32_t, 5>{300, 900, 50, 0, 0}));
  EXPECT_EQ(r1.heal_values.keys[0], "Priest Heal");
  EXPECT_EQ(r1.unit_hero_extra_values.keys[5], "Freezer") << "the hero takes slot 5";
  EXPECT_EQ(r1.unit_hero_extra_values.values[1].mob_kill_value, 4);
  EXPECT_FLOAT_EQ(r1.dps_values.values[0], 30) << "Bomber's 900 over 30 s";

  // Across the record text and back, unchanged.
  const std::string t1 = core::SerializeExtension::SerializeData(r1);
  const std::string t0 = core::SerializeExtension::SerializeData(r0);
  auto back1 = core::SerializeExtension::DeserializeData<UserStatsSerializable>(t1);
  ASSERT_TRUE(back1.has_value());
  EXPECT_EQ(*back1, r1);

  // Player 1's own client installs its record at index 0.
  TotalUnitDamageCalculator client;
  client.AddDamageValue("Old", 5, 0, false);
  client.SetUserStats(*back1, *core::SerializeExtension::DeserializeData<UserStatsSerializable>(t0));
  EXPECT_EQ(client.TotalDamageOf(0), 1250);
  EXPECT_EQ(client.TotalDamageOf(1), 111);
  EXPECT_FALSE(client.GetDamageValues()[0].Contains("Old")) << "what the client held is discarded";
  EXPECT_EQ(client.GetDamageValues()[0].size(), 3u) << "empty slots make no entry";
  EXPECT_EQ(*client.GetHealValues()[0].Find("Priest Heal"), 70);
  EXPECT_EQ(client.TotalKillOf(0), 4) << "the seventh extra key was not exported";

  // A reset empties every slot; the next export fills them again.
  server.ResetGameStats();
  EXPECT_EQ(server.gameStatsSerializable.user2_stats.damage_values.keys[0], "");
  EXPECT_EQ(server.GetUserStats(1), r1);
}

TEST(Statistics, AMalformedRecordTextReadsAsNothing) {
  UserStatsSerializable r;
  r.damage_values.keys[0] = "Archer";
  r.damage_values.values[0] = 7;
  std::string text = core::SerializeExtension::SerializeData(r);
  EXPECT_FALSE(core::SerializeExtension::DeserializeData<UserStatsSerializable>(text.substr(0, text.size() / 2)));
  EXPECT_FALSE(core::SerializeExtension::DeserializeData<UserStatsSerializable>("not a record"));
}

}  // namespace
}  // namespace battle::flow

#include "battle/flow/base_game_manager.h"
#include "tests/support/flow/flow_match.h"

namespace battle::flow {
namespace {

// Over the match's own remote call: each client installs its own player's
// record first, whatever it held before.
TEST(StatisticsTransfer, EachClientGetsItsOwnRecordAtIndexZero) {
  flow_test::FlowMatch m;
  m.Start();
  m.SetUpPlayers();
  m.SetPlaying(true);
  TotalUnitDamageCalculator server, client0, client1;
  m.h.OnServer([&] { m.ServerManager()->SetStatistics(&server); });
  m.h.OnClient(0, [&] { m.ClientManager(0)->SetStatistics(&client0); });
  m.h.OnClient(1, [&] { m.ClientManager(1)->SetStatistics(&client1); });
  client1.AddDamageValue("Stale", 5, 0, false);
  server.AddDamageValue("Archer", 300, 1, false);
  server.AddDamageValue("Bomber", 40, 0, false);
  server.AddUnitHeroExtraValue("Archer", 1, core::UnitHeroExtraValue::BossKill, 1);
  m.AsPlayer(0, [](flow_test::ScriptedPlayer& p) { p.CmdForfeitMatch(); });
  m.h.StepFor(2.0);
  EXPECT_EQ(client1.TotalDamageOf(0), 300) << "player 1's own record first";
  EXPECT_EQ(client1.TotalDamageOf(1), 40);
  EXPECT_EQ(client1.TotalBossKillOf(0), 1);
  EXPECT_FALSE(client1.GetDamageValues()[0].Contains("Stale"));
  EXPECT_EQ(client0.TotalDamageOf(0), 40);
  EXPECT_EQ(client0.TotalDamageOf(1), 300);
}

}  // namespace
}  // namespace battle::flow
