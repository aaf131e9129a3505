#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "battle/abilities/attacks/thrown_attacks.h"
#include "battle/abilities/projectiles/bombs.h"
#include "battle/abilities/projectiles/stones.h"
#include "battle/enemies/active_targets.h"
#include "battle/enemies/enemy.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "battle/enemies/object_pooler.h"
#include "battle/enemies/spawner.h"
#include "battle/flow/network_attack_sync.h"
#include "battle/flow/network_traps.h"
#include "battle/units/networked_unit_manager.h"
#include "platform/engine/game_object.h"
#include "tests/support/flow/real_match.h"

namespace {

using battle::abilities::DukeNukeBomb;
using battle::abilities::JokerBomb;
using battle::abilities::PoseidonBullet;
using battle::abilities::PoseidonWaves;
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
    u.EditModel().awakeningOne = {"", 3.0f, 0, 40, 2};
    u.EditModel().awakeningTwo.chance = 0;  // the storm's own freeze stays out of the way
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
      u.EditModel().awakeningOne.buff_value = 100;  // twice the base radius
      u.EditModel().awakeningTwo.buff_value = 5;
    });
    m.h.OnServer([&] {
      t->SetHackState(true, t->partialHackValue, t->hackHitChance);
      t->SetHackState(t->IsHacked, c.targetHack, t->hackHitChance);
      t->SetHackState(t->IsHacked, t->partialHackValue, 11);
      d->SetHackState(c.draggedHacked, d->partialHackValue, d->hackHitChance);
      d->SetHackState(d->IsHacked, c.draggedHack, d->hackHitChance);
      d->SetHackState(d->IsHacked, d->partialHackValue, 22);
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
      u.EditModel().is_awakeable = true;
      u.EditModel().awakeningTwo = {"", 2.0f, c.chance, 3.0f, 0};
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

// A phone that was away when the bombs landed learns of them from their
// state alone: it shows each on the thrower's side of its own view, and
// hides it once its explosion is over, as a phone that saw the landing does.
TEST_F(MergeThrows, JokerBombsLyingOnThePathShowOnARejoinedPhoneUntilTheyGoOff) {
  auto [t, d] = Pair(kJoker, [](Unit& u) {
    u.EditModel().is_awakeable = true;
    u.EditModel().awakeningTwo = {"", 2.0f, 100, 3.0f, 0};
  });
  m.h.DisconnectClient(0);
  m.h.StepFor(0.2);
  ASSERT_TRUE(Merge(*d, *t));
  const auto bombs = Active<JokerBomb>();
  ASSERT_EQ(bombs.size(), 2u);
  ASSERT_TRUE(m.Reconnect(0));
  m.h.StepFor(0.2);

  // Player 0 threw them: its phone draws them on its own side.
  const auto copyOf = [&](uint32_t id) -> JokerBomb* {
    auto* identity = m.h.clientNet(0).client().FindSpawned(id);
    return identity ? identity->gameObject().GetComponent<JokerBomb>() : nullptr;
  };
  for (JokerBomb* bomb : bombs) {
    const auto [at, lying] = m.h.OnServer([&] { return std::pair{bomb->trapInterpolation.Get(), bomb->isActive.Get()}; });
    ASSERT_TRUE(lying) << "the walking enemies reached a bomb before the phone was back";
    const uint32_t id = bomb->netId();
    m.h.OnClient(0, [&] {
      JokerBomb* copy = copyOf(id);
      ASSERT_NE(copy, nullptr);
      EXPECT_TRUE(copy->gameObject().activeInHierarchy());
      EXPECT_EQ(copy->transform().position(), m.clients[0]->spawner()->GetThrowableTargetPosition(0, at));
    });
  }

  // The walking enemies set one off; its copy hides after the explosion,
  // while a bomb still lying stays shown.
  ASSERT_TRUE(m.h.StepUntil([&] { return Active<JokerBomb>().size() < 2; }, 40));
  const auto lyingNow = [&](JokerBomb* bomb) { return m.h.OnServer([&] { return bomb->isActive.Get(); }); };
  std::vector<bool> wentOff;
  for (JokerBomb* bomb : bombs) wentOff.push_back(!lyingNow(bomb));
  m.h.StepFor(JokerBomb::EXPLOSION_TIME + 0.2);
  for (size_t i = 0; i < bombs.size(); ++i) {
    SCOPED_TRACE(i);
    if (!wentOff[i] && !lyingNow(bombs[i])) continue;  // went off since: still in its explosion
    const uint32_t id = bombs[i]->netId();
    m.h.OnClient(0, [&] {
      JokerBomb* copy = copyOf(id);
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->gameObject().activeInHierarchy(), !wentOff[i]);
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
    EXPECT_TRUE(m.h.OnClient(c, [&] { return copy->gameObject().activeInHierarchy(); })) << c;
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
  // After its explosion each phone's copy hides, as the server's goes back to its pool.
  m.h.StepFor(1.0);
  for (int c = 0; c < 2; ++c)
    EXPECT_FALSE(m.h.OnClient(c, [&] {
      auto* identity = m.h.clientNet(c).client().FindSpawned(id);
      return identity && identity->gameObject().activeInHierarchy();
    })) << c;
}

// The server's stones reach the clients by their remote call: each client
// rolls the stone on its own (user) path when the thrower is its player and
// on the opponent path otherwise, at the server's place on the path, and
// every process hands it back to its pool once.
TEST(ThrownObjectsMatch, PoseidonStonesRollOnEveryClientWhereTheServersDoAndGoBackOnce) {
  constexpr int kPoseidon = 45;
  flow_test::RealMatch m;
  m.Start(13, {{{kPoseidon, 1, 2, 3, 4}, {kPoseidon, 1, 2, 3, 4}}});
  m.h.OnServer([&] {
    UnitManager& board = m.server->unitManager(0);
    board.ChangeUnit(*board.units()[0], kPoseidon, 1);
  });
  // Each process's free and taken stones.
  auto stones = [&](int process) {  // -1: the server
    auto count = [](battle::flow::MatchScene& scene) {
      auto* pool = scene.spawner()->gameObject().GetComponent<battle::enemies::ObjectPooler>();
      return std::pair{pool->FreeCount("PoseidonWave"), pool->InUseList("PoseidonWave").size()};
    };
    return process < 0 ? m.h.OnServer([&] { return count(*m.server); })
                       : m.h.OnClient(process, [&] { return count(*m.clients[static_cast<size_t>(process)]); });
  };
  // The Poseidon throws once enemies walk; then it gives way to another kind.
  ASSERT_TRUE(m.h.StepUntil(
      [&] { return m.h.OnServer([&] { return !m.server->poseidonWaves()->activePoseidonWaves[0].empty(); }); }, 60));
  m.h.OnServer([&] {
    UnitManager& board = m.server->unitManager(0);
    board.ChangeUnit(*board.units()[0], 1, 1);
  });
  PoseidonBullet* stone = m.h.OnServer([&] { return m.server->poseidonWaves()->activePoseidonWaves[0].front().get(); });
  const float duration = m.h.OnServer([&] { return stone->pathDuration; });
  const float frame = m.h.options().frameSeconds;
  // The path offset between a client's two sides.
  const platform::Vector3 sideOffset = m.h.OnClient(1, [&] {
    const auto& paths = m.clients[1]->poseidonWaves()->paths;
    return paths[1].path[0] - paths[0].path[0];
  });
  bool seenOnBoth = false;
  std::array<size_t, 3> freeWhileRolling{};
  for (int f = 0; f < static_cast<int>(duration / frame) + 10; ++f) {
    m.h.Step();
    const auto [rolling, at, elapsed] =
        m.h.OnServer([&] { return std::tuple{stone->rolling(), stone->transform().position(), stone->elapsed()}; });
    if (!rolling) break;
    int shown = 0;
    for (int c = 0; c < 2; ++c) {
      m.h.OnClient(c, [&, at = at, elapsed = elapsed] {
        PoseidonWaves& waves = *m.clients[static_cast<size_t>(c)]->poseidonWaves();
        // Listed under the thrower, player 0, on both clients.
        EXPECT_TRUE(waves.activePoseidonWaves[1].empty()) << c;
        if (waves.activePoseidonWaves[0].empty()) return;
        ++shown;
        PoseidonBullet& copy = *waves.activePoseidonWaves[0].front().get();
        SCOPED_TRACE(c);
        EXPECT_EQ(copy.userIndex, c == 0 ? 0 : 1);  // client 1 draws player 0 on its opponent path
        EXPECT_EQ(copy.poseidonWaveTowerIndex, -1);
        EXPECT_FLOAT_EQ(copy.pathDuration, duration);
        // At most a frame behind the server, and where the server's stone was then.
        EXPECT_LE(std::abs(copy.elapsed() - elapsed), frame + 1e-4f);
        const platform::Vector3 expected = stone->PositionAt(copy.elapsed()) + (c == 0 ? platform::Vector3{} : sideOffset);
        EXPECT_LT(platform::Vector3::Distance(copy.transform().position(), expected), 1e-3f);
      });
    }
    if (shown == 2 && !seenOnBoth) {
      seenOnBoth = true;
      for (int p = -1; p < 2; ++p) {
        const auto [free, taken] = stones(p);
        EXPECT_EQ(taken, 1u) << p;
        freeWhileRolling[static_cast<size_t>(p + 1)] = free;
      }
    }
  }
  EXPECT_TRUE(seenOnBoth);
  m.h.StepFor(0.2);
  for (int c = 0; c < 2; ++c)
    EXPECT_TRUE(m.h.OnClient(c, [&] {
      const auto& lists = m.clients[static_cast<size_t>(c)]->poseidonWaves()->activePoseidonWaves;
      return lists[0].empty() && lists[1].empty();
    })) << c;
  // Each stone went back to its own pool, once.
  for (int p = -1; p < 2; ++p)
    EXPECT_EQ(stones(p), std::pair(freeWhileRolling[static_cast<size_t>(p + 1)] + 1, size_t{0})) << p;

  // The co-op call starts the stone under the thrower's own index and on
  // the thrower's side; a duration that is no number starts nothing.
  m.h.OnServer([&] {
    auto* sync = m.server->boardsNetwork()->gameObject().GetComponent<battle::flow::NetworkAttackSync>();
    sync->SpawnPoseidonWaveCall(0, std::numeric_limits<float>::quiet_NaN());
    sync->RpcSpawnPoseidonWave(1, 2.0f, true);
  });
  m.h.StepFor(0.1);
  for (int c = 0; c < 2; ++c)
    m.h.OnClient(c, [&] {
      SCOPED_TRACE(c);
      PoseidonWaves& waves = *m.clients[static_cast<size_t>(c)]->poseidonWaves();
      EXPECT_TRUE(waves.activePoseidonWaves[0].empty());
      ASSERT_EQ(waves.activePoseidonWaves[1].size(), 1u);
      PoseidonBullet& copy = *waves.activePoseidonWaves[1].front().get();
      EXPECT_TRUE(copy.isCoop);
      EXPECT_EQ(copy.userIndex, 1);
      EXPECT_EQ(copy.geometry.path, waves.paths[c == 1 ? 0 : 1].path);
    });
}

// The royal castle's stars: the server names the units whose levels it
// raises, and on every phone a star from the spawn front falls onto each
// of them on that player's board, reports its landing and goes back to its
// pool after its explosion.
TEST(ThrownObjectsMatch, RoyalCastleStarsFallOntoTheRaisedUnitsOnEveryPhone) {
  flow_test::RealMatch m;
  m.Start(5, {{{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}});
  auto levels = [&] {
    return m.h.OnServer([&] {
      std::array<int, 15> out{};
      for (int t = 0; t < 15; ++t) {
        const auto* u = m.server->unitManager(0).units()[static_cast<size_t>(t)];
        out[static_cast<size_t>(t)] = u->IsActive() && !u->IsEmptyUnit() ? u->MergeLevel() : -1;
      }
      return out;
    });
  };
  m.h.OnServer([&] {
    for (int i = 0; i < 3; ++i) m.server->unitManager(0).GenerateUnitWithMergeLevel(1);
  });
  m.h.StepFor(0.3);
  const auto before = levels();
  ASSERT_EQ(std::count(before.begin(), before.end(), 1), 3);
  std::array<std::vector<std::pair<int, int>>, 2> landed;
  for (int c = 0; c < 2; ++c)
    m.h.OnClient(c, [&] {
      m.clients[static_cast<size_t>(c)]->StarfallLanded.Subscribe(
          [&landed, c](int board, int tower) { landed[static_cast<size_t>(c)].emplace_back(board, tower); });
    });
  m.h.OnServer([&] { m.server->unitManager(0).RoyalCastleBossKilledIncreaseUnitMergeLevels(2); });
  m.h.StepFor(1.0);
  // The server raised two of the three units; every phone saw a star land on each.
  const auto after = levels();
  std::vector<int> raised;
  for (int t = 0; t < 15; ++t)
    if (before[static_cast<size_t>(t)] == 1 && after[static_cast<size_t>(t)] == 2) raised.push_back(t);
  ASSERT_EQ(raised.size(), 2u);
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    auto seen = landed[static_cast<size_t>(c)];
    ASSERT_EQ(seen.size(), 2u);
    std::sort(seen.begin(), seen.end());
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(seen[i].first, c == 0 ? 0 : 1);  // player 0's board as each phone draws it
      EXPECT_EQ(seen[i].second, raised[i]);
    }
  }
  m.h.StepFor(1.5);
  for (int c = 0; c < 2; ++c)
    EXPECT_TRUE(m.h.OnClient(c, [&] {
      const auto* pool =
          m.clients[static_cast<size_t>(c)]->spawner()->gameObject().GetComponent<battle::enemies::ObjectPooler>();
      return pool->InUseList("Starfall").empty() && pool->FreeCount("Starfall") >= 2;
    })) << c;
}

// A fixed-seed match of throwing kinds, the players summoning and merging:
// every second each phone shows the server's unexploded spike traps and
// its black holes on the same path positions, and holds exactly the
// server's living enemies on both sides.
TEST(ThrownObjectsMatch, ThrowingDecksKeepEveryPhoneOnTheServersTrapsAndKills) {
  using core::UnitName;
  auto k = [](UnitName n) { return static_cast<int>(n); };
  const std::array<std::array<int, 5>, 2> decks{
      {{k(UnitName::PORCUPINE), k(UnitName::GRAVE_DIGGER), k(UnitName::POSEIDON), k(UnitName::NUKE_DUKE),
        k(UnitName::CACTIVIST)},
       {k(UnitName::JOKER), k(UnitName::SCARY_CROW), k(UnitName::PORCUPINE), k(UnitName::GRAVE_DIGGER),
        k(UnitName::POSEIDON)}}};
  flow_test::RealMatch m;
  m.Start(31337, decks);
  battle::flow::BaseGameManager* s = m.ServerManager();
  using Positions = std::vector<float>;
  // The living enemies' ids of a player's side and the path positions of its
  // live traps, as a process holds them.
  auto alive = [](battle::flow::MatchScene& scene, int player) {
    std::vector<int> ids;
    for (const auto& e : scene.targets()->EnemyList(player))
      if (e.enemy->IsAlive) ids.push_back(e.enemy->EnemyID());
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  auto serverTraps = [&](int p) {
    auto& go = m.server->boardsNetwork()->gameObject();
    Positions spikes, holes;
    for (const auto& t : p == 0 ? go.GetComponent<battle::flow::NetworkPorcupineTrap>()->UserTraps
                                : go.GetComponent<battle::flow::NetworkPorcupineTrap>()->OpponentTraps)
      if (!t.isExploded) spikes.push_back(t.interpolation);
    for (const auto& t : p == 0 ? go.GetComponent<battle::flow::NetworkGravediggerTrap>()->UserTraps
                                : go.GetComponent<battle::flow::NetworkGravediggerTrap>()->OpponentTraps)
      if (!t.isDestroyed) holes.push_back(t.interpolation);
    return std::pair{spikes, holes};
  };
  auto clientTraps = [&](int c, int board) {
    auto& go = m.clients[static_cast<size_t>(c)]->boardsNetwork()->gameObject();
    Positions spikes, holes;
    auto* porcupine = go.GetComponent<battle::flow::NetworkPorcupineTrap>();
    auto* gravedigger = go.GetComponent<battle::flow::NetworkGravediggerTrap>();
    for (const auto& t : board == 0 ? porcupine->UserTrapObjects : porcupine->OpponentTrapObjects)
      spikes.push_back(t.interpolation);
    for (const auto& t : board == 0 ? gravedigger->UserTrapObjects : gravedigger->OpponentTrapObjects)
      holes.push_back(t.interpolation);
    return std::pair{spikes, holes};
  };
  int trapsSeen = 0, killsSeen = 0;
  std::array<std::vector<int>, 2> lastAlive;
  for (int second = 0; second < 90 && !s->finished(); ++second) {
    m.h.StepFor(1.0);
    for (int i = 0; i < 2; ++i) m.ScriptedMove(i, second);
    for (int p = 0; p < 2; ++p) {
      const auto truth = m.h.OnServer([&] { return std::pair{alive(*m.server, p), serverTraps(p)}; });
      for (int id : lastAlive[static_cast<size_t>(p)])
        killsSeen += !std::binary_search(truth.first.begin(), truth.first.end(), id);
      lastAlive[static_cast<size_t>(p)] = truth.first;
      trapsSeen += static_cast<int>(truth.second.first.size() + truth.second.second.size());
      for (int c = 0; c < 2; ++c) {
        const int board = p == c ? 0 : 1;
        const auto shown = m.h.OnClient(c, [&] {
          // A phone keeps its enemies by player, its traps by board.
          return std::pair{alive(*m.clients[static_cast<size_t>(c)], p), clientTraps(c, board)};
        });
        SCOPED_TRACE(testing::Message() << "second " << second << ", player " << p << ", client " << c);
        EXPECT_EQ(shown.first, truth.first);
        EXPECT_EQ(shown.second, truth.second);
      }
    }
  }
  // The match threw and killed, so the comparisons above compared something.
  EXPECT_GT(trapsSeen, 0);
  EXPECT_GT(killsSeen, 10);
}

// A Black Widow's magnet stands at its slot on every process; on a phone it
// is only a look, which the call a Baba Yaga's shuffle sends takes away
// while the widow still stands there.
TEST(ThrownObjectsMatch, APhonesMagnetStandsAtItsWidowUntilTheCallTakesItAway) {
  constexpr int kBlackWidow = 47;
  flow_test::RealMatch m;
  m.Start(5, {{{kBlackWidow, 1, 2, 3, 4}, {kBlackWidow, 1, 2, 3, 4}}});
  m.h.StepFor(1.0);
  Unit* widow = m.h.OnServer([&] {
    Unit& u = *m.server->unitManager(0).units()[4];
    m.server->unitManager(0).ChangeUnit(u, kBlackWidow, 1);
    return &u;
  });
  m.h.StepFor(0.5);
  // The active magnets of a process, and where its copy of player 0's widow stands.
  auto magnets = [&](battle::flow::MatchScene& scene) {
    std::vector<platform::Vector3> at;
    for (auto* go : scene.pooler()->InUseList("Magnet"))
      if (go->activeSelf()) at.push_back(go->transform().position());
    return at;
  };
  auto widowOn = [&](battle::flow::MatchScene& scene, int board) {
    Unit& u = *scene.unitManager(board).units()[4];
    return std::pair{u.Index(), u.WorldPosition()};
  };
  EXPECT_EQ(m.h.OnServer([&] { return magnets(*m.server); }),
            std::vector<platform::Vector3>{m.h.OnServer([&] { return widow->WorldPosition(); })});
  for (int c = 0; c < 2; ++c) {
    auto& scene = *m.clients[static_cast<size_t>(c)];
    const auto [kind, at] = m.h.OnClient(c, [&] { return widowOn(scene, c == 0 ? 0 : 1); });
    EXPECT_EQ(kind, kBlackWidow) << c;
    EXPECT_EQ(m.h.OnClient(c, [&] { return magnets(scene); }), std::vector<platform::Vector3>{at}) << c;
  }
  m.h.OnServer([&] { m.server->unitManager(0).RpcDisableMagnet(*widow); });
  m.h.StepFor(0.3);
  for (int c = 0; c < 2; ++c) {
    auto& scene = *m.clients[static_cast<size_t>(c)];
    EXPECT_EQ(m.h.OnClient(c, [&] { return widowOn(scene, c == 0 ? 0 : 1).first; }), kBlackWidow) << c;
    EXPECT_TRUE(m.h.OnClient(c, [&] { return magnets(scene).empty(); })) << c;
  }
  // The server's magnet, which slows, stays until the shuffle changes the unit.
  EXPECT_EQ(m.h.OnServer([&] { return magnets(*m.server).size(); }), 1u);
}

// A phone that drops and rejoins gets back the black holes still open, once
// its match has started and its spawner's deck pools stand.
TEST(ThrownObjectsMatch, ARejoinedPhoneShowsTheLiveBlackHolesAgain) {
  flow_test::RealMatch m;
  m.Start(8, {{{46, 1, 2, 3, 4}, {46, 1, 2, 3, 4}}});
  m.h.StepFor(2.0);
  auto holesOf = [&](battle::flow::MatchScene& scene) {
    return scene.boardsNetwork()->gameObject().GetComponent<battle::flow::NetworkGravediggerTrap>();
  };
  m.h.OnServer([&] {
    auto* g = holesOf(*m.server);
    g->AddTrapToList(1, 4, 0.3f);
    g->AddTrapToList(1, 7, 0.5f);
    g->SetTrapDestroyed(1, 0);
  });
  m.h.StepFor(0.3);
  m.h.DisconnectClient(1);
  m.h.StepFor(1.0);
  ASSERT_TRUE(m.Reconnect(1));
  m.h.StepFor(0.5);
  const auto shown = m.h.OnClient(1, [&] { return holesOf(*m.clients[1])->UserTrapObjects; });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].trapIndex, 1);
  EXPECT_EQ(shown[0].towerIndex, 7);
  EXPECT_TRUE(shown[0].isReconnect);
}

}  // namespace
