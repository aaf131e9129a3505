#include <gtest/gtest.h>

#include "battle/enemies/active_targets.h"
#include "battle/enemies/arena_modifier.h"
#include "battle/enemies/enemy.h"
#include "battle/abilities/attacks/unit_attack.h"
#include "battle/units/board.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "tests/support/flow/real_match.h"

namespace {

namespace ModifierType = battle::enemies::ModifierType;

// A real match whose every wave draws `id` (the project's modifier table),
// started and stepped until an enemy walks player 0's path.
void StartUnder(flow_test::RealMatch& m, const std::string& id) {
  m.options.modifierPool = {id};
  m.Start(21, {{{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}}});
  ASSERT_TRUE(m.h.StepUntil(
      [&] { return m.h.OnServer([&] { return !m.server->targets()->FirstTargets(0, 1).empty(); }); }, 40));
}

// What a hit of 10 from player 0's tower `tower` takes off the first enemy.
int HealthTaken(flow_test::RealMatch& m, int tower) {
  return m.h.OnServer([&] {
    battle::enemies::Enemy* e = m.server->targets()->FirstTargets(0, 1).front();
    const int before = e->Health();
    e->UpdateHealth(10, 0, false, true, tower, "test", false, false, 0, 0, 0, false);
    return before - e->Health();
  });
}

void ExpectEveryoneUnder(flow_test::RealMatch& m, int type) {
  m.h.OnServer([&] { EXPECT_TRUE(m.server->arenaModifier()->Is(type)); });
  for (int i = 0; i < 2; ++i) m.h.OnClient(i, [&] { EXPECT_TRUE(m.clients[i]->arenaModifier()->Is(type)) << i; });
}

TEST(ArenaModifierMatchTest, MonsterDamageDecreaseCutsEveryUnitHitOnTheServerAndEveryClientHoldsIt) {
  flow_test::RealMatch m;
  StartUnder(m, "mod_16");  // damage_buff -20
  ExpectEveryoneUnder(m, ModifierType::MonsterDamageDecrease);
  EXPECT_EQ(HealthTaken(m, 0), 8);
  // A hit from no tower (a spell, a status) is not a unit hit.
  EXPECT_EQ(HealthTaken(m, -1), 10);
}

TEST(ArenaModifierMatchTest, MergeRankDamageRaisesOddLevelsOnlyAndARejoinRestoresTheEnemiesSide) {
  flow_test::RealMatch m;
  StartUnder(m, "mod_08");  // odd merge levels, damage_buff 30
  ExpectEveryoneUnder(m, ModifierType::MergeRankDamageModifier);
  const auto [oddTower, evenTower] = m.h.OnServer([&] {
    battle::units::UnitManager& board = m.server->unitManager(0);
    board.ChangeUnit(*board.units()[0], 0, 1);
    board.ChangeUnit(*board.units()[1], 0, 2);
    return std::pair{board.units()[0]->TowerIndex(), board.units()[1]->TowerIndex()};
  });
  m.h.StepFor(0.2);
  EXPECT_EQ(HealthTaken(m, oddTower), 13);
  EXPECT_EQ(HealthTaken(m, evenTower), 10);

  // A rejoining phone's record puts its enemies under the modifier in force.
  m.h.OnClient(1, [&] {
    m.ClientManager(1)->ReconnectionSelectArenaModifier("mod_16");
    EXPECT_TRUE(m.clients[1]->arenaModifier()->Is(ModifierType::MonsterDamageDecrease));
  });
}

// The server's units count on their loops' short way; the manager's taking
// the corner modifier tells them: a unit on a blocking slot stops counting in
// the next frame, and counts again once the modifier is gone.
TEST(ArenaModifierMatchTest, TheCornerModifierStopsACountingUnitOnABlockingSlotAtOnce) {
  flow_test::RealMatch m;
  StartUnder(m, "mod_16");
  battle::flow::BaseGameManager* s = m.ServerManager();
  m.AsPlayer(0, [](flow_test::ScriptedPlayer& p) { p.CmdSummon(); });
  battle::units::Unit* unit = nullptr;
  ASSERT_TRUE(m.h.StepUntil([&] {
    return m.h.OnServer([&] {
      for (battle::units::Unit* u : m.server->unitManager(0).board().ActiveUnits())
        if (u->IsActive() && u->CanAttack()) unit = u;
      return unit != nullptr;
    });
  }, 5));
  auto* loop = battle::abilities::UnitAttack::Of(*unit);
  ASSERT_NE(loop, nullptr);
  // Counting, frame after frame.
  m.h.OnServer([&] { loop->attackCounter = 0; });
  m.h.StepFor(0.1);
  EXPECT_GT(m.h.OnServer([&] { return loop->attackCounter; }), 0);
  m.h.OnServer([&] {
    m.server->unitManager(0).board().GetGridSlot(*unit).isAttackBlockingTile = true;
    s->SetCurrentModifier(battle::units::ArenaModifierState{99, ModifierType::CornerUnitDamages, {}});
    loop->attackCounter = 0;
  });
  m.h.Step();
  EXPECT_EQ(m.h.OnServer([&] { return loop->attackCounter; }), 0);
  m.h.OnServer([&] { s->SetCurrentModifier(battle::units::ArenaModifierState{}); });
  m.h.StepFor(0.1);
  EXPECT_GT(m.h.OnServer([&] { return loop->attackCounter; }), 0);
}

}  // namespace
