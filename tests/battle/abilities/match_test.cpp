#include <gtest/gtest.h>

#include <set>

#include "tests/support/abilities/match_world.h"

namespace battle::abilities {
namespace {

using core::UnitName;
using testing::KillRecord;
using testing::MatchWorld;

struct WaveResult {
  std::vector<KillRecord> kills;
  int finished = 0;
  int spawned = 0;
};

// Five kinds of the lobby data on player 0's board against a scripted wave:
// twelve monsters of 150 health, one every 0.8 s, walking the path.
WaveResult RunWave(int32_t seed) {
  MatchWorld w(seed);
  const UnitName kinds[] = {UnitName::ARCHER, UnitName::COBRA, UnitName::BARBARIAN,
                            UnitName::HEARTBREAKER, UnitName::MANA_MAMA};
  for (int i = 0; i < 5; ++i) w.Place(0, i, 1, static_cast<int>(kinds[i]));
  WaveResult r;
  for (int i = 0; i < 12; ++i) {
    if (w.Spawn(0, 150)) ++r.spawned;
    w.Run(0.8f);
  }
  w.Run(20);
  r.kills = w.kills;
  r.finished = w.finished;
  return r;
}

TEST(Match, FiveKindsKillAScriptedWaveAndTheSeedReplaysTheKills) {
  const WaveResult a = RunWave(7);
  ASSERT_EQ(a.spawned, 12);
  EXPECT_EQ(a.finished, 0);
  ASSERT_EQ(a.kills.size(), 12u);
  std::set<std::string> killers;
  for (const auto& k : a.kills) killers.insert(k.killer);
  EXPECT_GE(killers.size(), 3u);

  const WaveResult b = RunWave(7);
  EXPECT_EQ(a.kills, b.kills);
  // The seed drives the criticals, so another seed changes the log.
  EXPECT_NE(a.kills, RunWave(8).kills);
}

}  // namespace
}  // namespace battle::abilities
