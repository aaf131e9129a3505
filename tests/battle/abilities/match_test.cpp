/*
 * Plays whole matches through the simulated world rather than testing one class alone. One test
 * runs a fixed wave against five kinds of unit and compares kill logs between seeds; the other
 * gives two players decks and checks how the faction speed bonus reaches each placed unit and its
 * attack interval.
 */
#include <gtest/gtest.h>

#include <set>

#include "battle/abilities/attacks/base_attack.h"
#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/units/faction_skills.h"
#include "battle/units/unit_manager.h"
#include "tests/support/abilities/match_world.h"

namespace battle::abilities {
namespace {

using core::UnitName;
using testing::KillRecord;
using testing::MatchWorld;

// Spawns are counted apart from kills and finishers, so a monster that never appeared can't pass
// for one that was stopped.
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
  // The spawning loop covers 12 x 0.8 = 9.6 seconds; these further 20 let the last monsters die or
  // reach the end.
  w.Run(20);
  // The world ends with this function, so its log is copied out.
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
  // At least three of the five kinds must score, so one strong unit can't carry the test.
  EXPECT_GE(killers.size(), 3u);

  const WaveResult b = RunWave(7);
  EXPECT_EQ(a.kills, b.kills);
  // The seed drives the criticals, so another seed changes the log.
  EXPECT_NE(a.kills, RunWave(8).kills);
}

TEST(Match, SpeedUpFactionQuickensTheTargetingKindsOfEachPlayersFaction) {
  MatchWorld w(1);
  constexpr int kArcher = static_cast<int>(UnitName::ARCHER);
  constexpr int kMentor = static_cast<int>(UnitName::MENTOR);  // targets nothing
  constexpr int kCobra = static_cast<int>(UnitName::COBRA);    // another faction
  units::FactionSkillData skill;
  skill.behaviour = core::FactionSkillType::SpeedUp;
  skill.pvpSkillValues.values = {{0, 25}};
  units::FactionSkillHelper helper({0, 0, "swift", "skill", true}, skill, [](int kind) {
    return kind == kArcher || kind == kMentor ? std::string("swift") : std::string("steady");
  });
  // The bonus grows with the faction's kinds in a player's deck: two for the user give 2 x 25 =
  // 50, one for the opponent gives 25. The mentor counts towards the 50 though it gets none
  // itself.
  const std::vector<units::BattleDeckElement> user{{kArcher, {}}, {kMentor, {}}}, opponent{{kArcher, {}}};
  helper.SetUnitCounts(user, opponent);
  helper.InitializeFactionEligibleServer(300);
  // Set before any unit is placed, since the bonus is expected right after placement. The world
  // holds a plain pointer to this local helper.
  w.context.factionSkills = &helper;

  struct Case {
    int side, kind;
    float bonus;
  };
  int x = 0;
  for (const Case c : {Case{0, kArcher, 50}, Case{1, kArcher, 25}, Case{0, kMentor, 0},
                       Case{0, kCobra, 0}}) {
    units::Unit& u = w.Place(c.side, x++, 0, c.kind);
    auto& m = *u.GetComponent<BuffsAndEffectsManager>();
    EXPECT_FLOAT_EQ(m.FactionSpeedBuff(), c.bonus) << c.side << " " << c.kind;
    // Kinds whose attack isn't a BaseAttack skip the interval check. For the others a bonus of 50
    // divides the base interval by 1.5.
    if (auto* attack = dynamic_cast<BaseAttack*>(u.model.attack.get())) {
      EXPECT_FLOAT_EQ(attack->attackInterval,
                      attack->CalculateAttackInterval(1, 1, 1) / (1 + c.bonus / 100));
    }
  }
  // A kind loaded once the skill has ended runs at its own speed.
  w.context.factionSkills = nullptr;
  EXPECT_FLOAT_EQ(w.Place(0, 0, 0, kArcher).GetComponent<BuffsAndEffectsManager>()->FactionSpeedBuff(), 0);
}

}  // namespace
}  // namespace battle::abilities
