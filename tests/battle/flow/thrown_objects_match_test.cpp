#include <gtest/gtest.h>

#include "battle/abilities/attacks/thrown_attacks.h"
#include "battle/abilities/projectiles/bombs.h"
#include "battle/enemies/active_targets.h"
#include "battle/enemies/enemy.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "battle/enemies/object_pooler.h"
#include "battle/enemies/spawner.h"
#include "platform/engine/game_object.h"
#include "tests/support/flow/real_match.h"

namespace {

using battle::abilities::DukeNukeBomb;
using battle::abilities::JokerBomb;
using battle::units::Unit;
using battle::units::UnitManager;

constexpr int kJoker = 37, kBlizzard = 44, kNukeDuke = 63;

// A real match with both awakenings of every card, three enemies walking
// player 0's path, and two units of `kind` on player 0's board ready to
// merge (the dragged one in slot 1 onto slot 0).
class MergeThrows : public ::testing::Test {
 protected:
  void SetUp() override {
    m.cardLevels = {5, 5};
    m.Start(11, {{{kJoker, kBlizzard, kNukeDuke, 1, 2}, {kJoker, kBlizzard, kNukeDuke, 1, 2}}});
    ASSERT_TRUE(m.h.StepUntil(
        [&] { return m.h.OnServer([&] { return m.server->targets()->FirstTargets(0, 3).size() == 3; }); }, 40));
  }
  UnitManager& Board() { return m.server->unitManager(0); }
  // Both units of `kind`, with `setup` run on each model once loaded, and
  // the board's dispatch run.
  std::pair<Unit*, Unit*> Pair(int kind, const std::function<void(Unit&)>& setup, int level = 1) {
    auto units = m.h.OnServer([&] {
      Unit& t = *Board().units()[0];
      Unit& d = *Board().units()[1];
      Board().ChangeUnit(t, kind, level);
      Board().ChangeUnit(d, kind, level);
      setup(t);
      setup(d);
      return std::pair{&t, &d};
    });
    m.h.StepFor(0.2);
    return units;
  }
  bool Merge(Unit& dragged, Unit& target) {
    return m.h.OnServer([&] { return Board().MergeUnits(dragged, target, false); });
  }
  template <class B>
  std::vector<B*> Active() {
    return m.h.OnServer([&] {
      std::vector<B*> out;
      for (auto* identity : m.h.serverNet().server().spawned())
        if (auto* b = identity->gameObject().GetComponent<B>(); b && identity->gameObject().activeSelf())
          out.push_back(b);
      return out;
    });
  }
  flow_test::RealMatch m;
};

TEST_F(MergeThrows, BlizzardFreezesTheFirstEnemiesOfItsOwnPathAndTheyTakeMore) {
  auto [t, d] = Pair(kBlizzard, [](Unit& u) {
    u.model.awakeningOne = {"", 3.0f, 0, 40, 2};
    u.model.awakeningTwo.chance = 0;  // the storm's own freeze stays out of the way
  });
  ASSERT_TRUE(Merge(*d, *t));
  m.h.OnServer([&] {
    const auto front = m.server->targets()->FirstTargets(0, 3);
    ASSERT_EQ(front.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(front[i]->IsBlocked(), i < 2);
      EXPECT_FLOAT_EQ(front[i]->GetIncreasedDamageTakenPercentage(false), i < 2 ? 40.0f : 0.0f);
    }
  });
  m.h.StepFor(3.2);
  m.h.OnServer([&] {
    for (auto* e : m.server->targets()->FirstTargets(0, 3)) EXPECT_FALSE(e->IsBlocked());
  });
}

TEST_F(MergeThrows, NukeDukeBombTakesTheStrongerHackAndItsOwnValues) {
  // The merge clears the target's hack before its hooks run, so only a
  // hacked dragged unit carries a hack into the bomb; its hit chance goes
  // with it, also on a tie.
  struct Case {
    float targetHack, draggedHack;
    bool draggedHacked;
    float value, chance;  // what the bomb must carry
  };
  for (const Case c : {Case{30, 10, false, 10, 22}, Case{10, 30, true, 30, 22}, Case{0, 0, false, 0, 22}}) {
    SCOPED_TRACE(c.draggedHack);
    auto [t, d] = Pair(kNukeDuke, [](Unit& u) {
      u.model.awakeningOne.buff_value = 100;  // twice the base radius
      u.model.awakeningTwo.buff_value = 5;
    });
    m.h.OnServer([&] {
      t->IsHacked = true;
      t->partialHackValue = c.targetHack;
      t->hackHitChance = 11;
      d->IsHacked = c.draggedHacked;
      d->partialHackValue = c.draggedHack;
      d->hackHitChance = 22;
    });
    // The target's bomb values, before the merge rebuilds its model.
    const auto [bombRadius, bombDamage, name, tower] = m.h.OnServer([&] {
      auto* attack = dynamic_cast<battle::abilities::DukeNukeAttack*>(t->model.attack.get());
      return attack ? std::tuple{attack->bombRadius, attack->bombDamage, attack->UnitName, t->TowerIndex()}
                    : std::tuple{0.0f, 0, std::string(), -1};
    });
    ASSERT_GT(bombDamage, 0);
    const size_t before = Active<DukeNukeBomb>().size();
    ASSERT_TRUE(Merge(*d, *t));
    const auto bombs = Active<DukeNukeBomb>();
    ASSERT_EQ(bombs.size(), before + 1);
    m.h.OnServer([&] {
      DukeNukeBomb& b = *bombs.back();
      EXPECT_FLOAT_EQ(b.radius, bombRadius * 2);
      EXPECT_EQ(b.damage, bombDamage);
      EXPECT_FLOAT_EQ(b.partialHackValue, c.value);
      EXPECT_FLOAT_EQ(b.partialHackChance, c.chance);
      EXPECT_EQ(b.isHacked, c.draggedHacked);
      EXPECT_TRUE(b.isSecondAwakenEnabled);
      EXPECT_FLOAT_EQ(b.secondAwakenPercentageDamage, 5);
      EXPECT_EQ(b.towerIndex, tower);
      EXPECT_EQ(b.unitName, name);
    });
    // Gone back to its pool after its fuse and explosion.
    m.h.StepFor(2.2);
    EXPECT_EQ(Active<DukeNukeBomb>().size(), before);
  }
}

// The same match with every wave under the merge-rank damage modifier.
class MergeThrowsUnderMergeRank : public MergeThrows {
 protected:
  void SetUp() override {
    m.options.modifierPool = {"mod_08"};
    MergeThrows::SetUp();
  }
};

TEST_F(MergeThrowsUnderMergeRank, NukeDukeBombTakesTheBonusFromAnEvenMergeLevelOnly) {
  const float buff = m.h.OnServer([&] {
    const auto& modifier = m.ServerManager()->CurrentModifier();
    EXPECT_TRUE(modifier.Is(battle::units::ModifierTypes::MERGE_RANK_DAMAGE));
    return modifier.Value("damage_buff");
  });
  ASSERT_GT(buff, 0);
  // The bomb takes the bonus from the merged duke's level before the merge,
  // whichever parity the modifier names for unit hits.
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    auto [t, d] = Pair(kNukeDuke, [](Unit&) {}, level);
    const int bombDamage = m.h.OnServer([&, t = t] {
      auto* attack = dynamic_cast<battle::abilities::DukeNukeAttack*>(t->model.attack.get());
      return attack ? attack->bombDamage : 0;
    });
    ASSERT_GT(bombDamage, 0);
    const size_t before = Active<DukeNukeBomb>().size();
    ASSERT_TRUE(Merge(*d, *t));
    const auto bombs = Active<DukeNukeBomb>();
    ASSERT_EQ(bombs.size(), before + 1);
    const float base = static_cast<float>(bombDamage);
    const int expected = level % 2 == 0 ? static_cast<int>(base + base * buff / 100) : bombDamage;
    m.h.OnServer([&] { EXPECT_EQ(bombs.back()->damage, expected); });
    m.h.StepFor(2.2);
  }
}

TEST_F(MergeThrows, JokerBombLiesOnTheDrawnPointOnEveryClientAndStunsOnTouch) {
  struct Case {
    float chance;
    size_t thrown;  // each of the two Jokers throws its own
  };
  for (const Case c : {Case{0, 0}, Case{100, 2}}) {
    SCOPED_TRACE(c.chance);
    auto [t, d] = Pair(kJoker, [&](Unit& u) {
      u.model.is_awakeable = true;
      u.model.awakeningTwo = {"", 2.0f, c.chance, 3.0f, 0};
    });
    ASSERT_TRUE(Merge(*d, *t));
    const auto bombs = Active<JokerBomb>();
    ASSERT_EQ(bombs.size(), c.thrown);
    if (!c.thrown) continue;
    std::vector<std::pair<uint32_t, float>> landed;
    for (JokerBomb* bomb : bombs) {
      const auto [at, radius, stun, active] = m.h.OnServer([&] {
        return std::tuple{bomb->trapInterpolation.Get(), bomb->radius, bomb->stunDuration, bomb->isActive.Get()};
      });
      EXPECT_FLOAT_EQ(radius, 3.0f);
      EXPECT_FLOAT_EQ(stun, 2.0f);
      EXPECT_TRUE(active);
      landed.emplace_back(bomb->netId(), at);
    }
    // Two draws of the path-position stream: two landing points.
    EXPECT_NE(landed[0].second, landed[1].second);
    m.h.StepFor(0.2);
    for (const auto& [id, at] : landed)
      for (int i = 0; i < 2; ++i) {
        const bool placed = m.h.OnClient(i, [&, id = id, at = at] {
          auto* identity = m.h.clientNet(i).client().FindSpawned(id);
          return identity && identity->transform().position() ==
                                 m.clients[static_cast<size_t>(i)]->spawner()->GetThrowableTargetPosition(i == 0 ? 0 : 1, at);
        });
        EXPECT_TRUE(placed) << "client " << i;
      }
    // The walking enemies reach them, and each goes off.
    ASSERT_TRUE(m.h.StepUntil([&] { return Active<JokerBomb>().size() < c.thrown; }, 40));
    m.h.OnServer([&] {
      int stunned = 0;
      for (const auto& entry : m.server->targets()->EnemyList(0)) stunned += entry.enemy->IsBlocked();
      EXPECT_GE(stunned, 1);
    });
  }
}

// The bombs are networked objects: the clients' copies land where the
// server's does and blow up when it does.
TEST(ThrownObjectsMatch, BombsLandAndExplodeOnTheClientsAsOnTheServer) {
  flow_test::RealMatch m;
  m.Start(9, {{{37, 63, 1, 2, 3}, {37, 63, 1, 2, 3}}});
  m.h.StepFor(2.0);
  const float landing = m.h.OnServer([&] { return m.server->spawner()->DukeNukeBombLanding(0); });
  DukeNukeBomb* bomb = m.h.OnServer([&] {
    platform::engine::GameObject* obj = m.server->spawner()->SpawnDukeNukeBomb(0);
    auto* b = obj ? obj->GetComponent<DukeNukeBomb>() : nullptr;
    if (b) {
      b->radius = 5;
      b->damage = 1;
    }
    return b;
  });
  ASSERT_NE(bomb, nullptr);
  const uint32_t id = bomb->netId();
  ASSERT_NE(id, 0u);
  m.h.StepFor(0.3);
  for (int c = 0; c < 2; ++c) {
    DukeNukeBomb* copy = m.h.OnClient(c, [&]() -> DukeNukeBomb* {
      auto* identity = m.h.clientNet(c).client().FindSpawned(id);
      return identity ? identity->gameObject().GetComponent<DukeNukeBomb>() : nullptr;
    });
    ASSERT_NE(copy, nullptr) << c;
    // Client 0 is player 0: the bomb lies on its own (user) side; client 1 draws it on the other.
    const platform::Vector3 expected = m.h.OnClient(c, [&] {
      return m.clients[static_cast<size_t>(c)]->spawner()->GetThrowableTargetPosition(c == 0 ? 0 : 1, landing);
    });
    EXPECT_EQ(copy->transform().position(), expected) << c;
  }
  m.h.StepFor(1.0);
  for (int c = 0; c < 2; ++c) {
    const float scale = m.h.OnClient(c, [&] {
      auto* identity = m.h.clientNet(c).client().FindSpawned(id);
      return identity ? identity->gameObject().GetComponent<DukeNukeBomb>()->shownExplosionScale : -1.0f;
    });
    EXPECT_FLOAT_EQ(scale, 2.0f) << c;  // radius 5 shows its parts at twice their size
  }
}

}  // namespace
