/*
 * Checks that CurrentFactionConfig works out the running faction, skill and period from a lobby
 * document and a given time alone, by counting the periods ended since last_edit_time and stepping
 * both picks on by that count.
 */
#include "backend/local/faction_rotation.h"

#include <gtest/gtest.h>

namespace backend::local {
namespace {

using nlohmann::json;

// Milliseconds; kWeek is 7 * 86,400,000.
constexpr int64_t kStart = 1'800'000'000'000, kWeek = 604'800'000;

// Three factions against two skills, so the two picks wrap at different periods. Skills carry no
// display_index and rotate in list order.
json Lobby(json config) {
  return {{"faction_config", std::move(config)},
          // Listed out of display order: the rotation follows display_index.
          {"faction_data", json::array({{{"id", "frost"}, {"display_index", 1}},
                                        {{"id", "ember"}, {"display_index", 0}},
                                        {{"id", "wild"}, {"display_index", 2}}})},
          {"skill_data", json::array({{{"id", "cashback"}}, {{"id", "speed_up"}}})}};
}

TEST(FactionRotationTest, EachEndedPeriodMovesTheFactionAndTheSkillOn) {
  struct Case {
    const char* what;
    int64_t schedule, now;
    const char *faction, *skill;
    int64_t start, end;
  };
  // With four periods ended, the faction goes from place 0 to 4 % 3 = 1, frost, and the skill from
  // place 1 to (1 + 4) % 2 = 1, speed_up again. In the last case the period is 1000 ms, so 2500 ms
  // in, two have ended.
  const Case cases[] = {
      {"before the first start", kWeek, kStart - 5, "ember", "speed_up", kStart, kStart + kWeek},
      {"inside the first period", kWeek, kStart + kWeek - 1, "ember", "speed_up", kStart, kStart + kWeek},
      {"the second period starts at the end", kWeek, kStart + kWeek, "frost", "cashback", kStart + kWeek,
       kStart + 2 * kWeek},
      {"the lists wrap round", kWeek, kStart + 4 * kWeek + 7, "frost", "speed_up", kStart + 4 * kWeek,
       kStart + 5 * kWeek},
      {"a schedule after the start is the first end", kStart + 1000, kStart + 2500, "wild", "speed_up",
       kStart + 2000, kStart + 3000},
  };
  for (const auto& c : cases) {
    const json config = CurrentFactionConfig(
        Lobby({{"enabled", true}, {"picked_faction", "ember"}, {"picked_skill", "speed_up"}, {"last_edit_time", kStart},
               {"schedule", c.schedule}}),
        c.now);
    EXPECT_EQ(config["picked_faction"], c.faction) << c.what;
    EXPECT_EQ(config["picked_skill"], c.skill) << c.what;
    EXPECT_EQ(config["last_edit_time"], c.start) << c.what;
    // The answer's schedule is an absolute end time, even where the input gave a length.
    EXPECT_EQ(config["schedule"], c.end) << c.what;
    EXPECT_TRUE(config["enabled"].get<bool>()) << c.what;
  }
}

TEST(FactionRotationTest, AConfigurationWithoutAPeriodOrAListedPickStaysAsItIs) {
  // A schedule of 0 gives no period to count by, so even ten weeks on the config comes back
  // unchanged.
  const json still = {{"enabled", true}, {"picked_faction", "ember"}, {"last_edit_time", kStart}, {"schedule", 0}};
  EXPECT_EQ(CurrentFactionConfig(Lobby(still), kStart + 10 * kWeek), still);
  EXPECT_TRUE(CurrentFactionConfig(json::object(), kStart).is_null());
  // The picks move independently: an unlisted faction stays while the skill still advances.
  const json unknown = CurrentFactionConfig(
      Lobby({{"picked_faction", "gone"}, {"picked_skill", "speed_up"}, {"last_edit_time", kStart}, {"schedule", kWeek}}),
      kStart + kWeek);
  EXPECT_EQ(unknown["picked_faction"], "gone");
  EXPECT_EQ(unknown["picked_skill"], "cashback");
}

}  // namespace
}  // namespace backend::local
