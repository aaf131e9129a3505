/*
 * Checks hero spells at two levels: the value arithmetic on a bare HeroSpells object, and casts in
 * a running match with a server and two phones. The cast tests step the match while scripted moves
 * are played until the caster's spell is ready and enemies are walking. They then send the cast as
 * player 0's command and step again, since its effect arrives only with game time. Results are
 * compared with a snapshot taken before the cast. Phones count sides from their own player, so one
 * cast carries different side numbers on the two.
 */
#include "battle/flow/hero_spells.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "battle/enemies/active_targets.h"
#include "battle/enemies/enemy.h"
#include "battle/enemies/phoenix_attack.h"
#include "battle/enemies/spawner.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "platform/engine/ref.h"
#include "tests/support/flow/real_match.h"

namespace battle::flow {
namespace {

using flow_test::RealMatch;
using flow_test::ScriptedPlayer;

// Arguments go in pairs, a base and its step per level: duration first, then value. Swapped pairs
// would still compile, since all four are floats.
core::lobby::HeroEffectSerializable Effect(float duration, float durationUpgrade, float value, float valueUpgrade) {
  core::lobby::HeroEffectSerializable e;
  e.duration = duration;
  e.duration_upgrade = durationUpgrade;
  e.value = value;
  e.value_upgrade = valueUpgrade;
  return e;
}

TEST(HeroSpellValues, CardLevelAddsEachUpgradeOncePerLevelAboveTheFirst) {
  // Slots are looked up by hero index. With nine slots, index 4 is in range but empty and index 9
  // is past the end; the rows below expect zeros for the first and no spell for the second.
  std::vector<std::optional<core::lobby::HeroSerializable>> catalogue(9);
  core::lobby::HeroSerializable monkey;
  monkey.index = 2;
  monkey.name = "Monkey King";
  monkey.cooldown = 25;
  monkey.upgrade_cooldown = -0.5f;
  monkey.effect1 = Effect(5, 0.2f, 30, 2);
  catalogue[2] = monkey;
  core::lobby::HeroSerializable angel;
  angel.index = 6;
  angel.name = "Arc Angel";
  angel.cooldown = 35;
  angel.effect1 = Effect(0, 0, 300, 30);
  angel.effect2 = Effect(9, 9, 1.2f, 0.02f);  // a second effect's duration is not the spell's
  angel.effect3 = Effect(0, 0, 1.5f, 0.1f);
  catalogue[6] = angel;
  HeroSpellWorld world;
  world.heroes = &catalogue;
  HeroSpells spells(world);

  struct Case {
    int index, level;
    std::optional<float> cooldown;
    float duration, effect, effect2, effect3;
  };
  // The steps are applied level - 1 times. Monkey King at level 3: cooldown 25 - 2 * 0.5 = 24,
  // duration 5 + 2 * 0.2 = 5.4, effect 30 + 2 * 2 = 34. Arc Angel at level 2: 300 + 30 = 330, 1.2
  // + 0.02 = 1.22 and 1.5 + 0.1 = 1.6.
  for (const Case& c : {Case{2, 1, 25.0f, 5, 30, 0, 0}, Case{2, 3, 24.0f, 5.4f, 34, 0, 0},
                        Case{6, 2, 35.0f, 0, 330, 1.22f, 1.6f},
                        Case{4, 1, 0.0f, 0, 0, 0, 0},  // no catalogue entry: all zero
                        Case{9, 1, std::nullopt, 0, 0, 0, 0}}) {
    BattleDeckElement hero;
    hero.index = c.index;
    hero.rankLevel = c.level;
    SCOPED_TRACE(::testing::Message() << "hero " << c.index << " level " << c.level);
    // One HeroSpells serves the whole table for player 1, so this call has to replace the previous
    // row's spell. The last row depends on it: spell(1) must be null there although earlier rows
    // left one.
    const auto cooldown = spells.Initialize(1, hero);
    ASSERT_EQ(cooldown.has_value(), c.cooldown.has_value());
    const HeroSpell* s = spells.spell(1);
    if (!c.cooldown) {
      EXPECT_EQ(s, nullptr);
      EXPECT_FALSE(spells.CheckSpellCast(1));
      continue;
    }
    EXPECT_FLOAT_EQ(*cooldown, *c.cooldown);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->userIndex, 1);
    EXPECT_EQ(s->opponentIndex, 0);
    EXPECT_FLOAT_EQ(s->cooldown, *c.cooldown);
    EXPECT_FLOAT_EQ(s->duration, c.duration);
    EXPECT_FLOAT_EQ(s->effect, c.effect);
    EXPECT_FLOAT_EQ(s->effect2, c.effect2);
    EXPECT_FLOAT_EQ(s->effect3, c.effect3);
  }
}

const std::array<std::array<int, 5>, 2> kDecks{{{0, 1, 2, 3, 4}, {1, 2, 3, 12, 0}}};

// Player 0's hero spell before the first enemy, and on a full board.
TEST(HeroSpellMatch, SpellsThatNeedEnemiesOrRoomAreRefusedWithout) {
  struct Case {
    int hero;
    bool castableAtStart;
  };
  // Heroes 0, 2 and 4 act on enemies, so they are refused while the paths are empty; 1, 3 and 5
  // need none and may be cast at once.
  for (Case c : {Case{0, false}, Case{4, false}, Case{2, false}, Case{1, true}, Case{3, true}, Case{5, true}}) {
    SCOPED_TRACE(c.hero);
    RealMatch m;
    m.heroes = {c.hero, 0};
    m.Start(9100 + c.hero, kDecks);
    m.h.OnServer([&] {
      ASSERT_TRUE(m.server->targets()->AreMonsterPathsEmpty());
      EXPECT_EQ(m.server->heroSpells().CheckSpellCast(0), c.castableAtStart);
      // Hero 1 summons two units (see its row in the next test), so it alone is also tried on a
      // full board. Fifteen units fill the 15 slots.
      if (c.hero != 1) return;
      for (int i = 0; i < 15; ++i) m.server->boardPort(0).GenerateUnit(false, true, false);
      ASSERT_TRUE(m.server->unitManager(0).IsBoardFull());
      EXPECT_FALSE(m.server->heroSpells().CheckSpellCast(0));
    });
  }
}

// Server state just before the cast, for the checks to compare with. own and ownPaths run in
// parallel: ownPaths[i] is the path tween of own[i]. A Ref turns false once its enemy is
// destroyed, so checks test it before use.
struct Before {
  int summons = 0, lives = 0, opponentMergeLevels = 0;
  std::vector<platform::engine::Ref<battle::enemies::Enemy>> own, other;
  std::vector<platform::tween::Sequence> ownPaths;
};

int MergeLevels(units::UnitManager& board) {
  int n = 0;
  for (units::Unit* u : board.board().GetActiveUnits()) n += u->MergeLevel();
  return n;
}

int ArcAngelTiles(units::UnitManager& board) {
  int n = 0;
  for (int i = 0; i < 15; ++i) {
    const units::GridSlot* s = board.board().GetGridSlot(i);
    n += s && s->isDamageBuffTile && s->isSpeedBuffTile ? 1 : 0;
  }
  return n;
}

// Each hero of the table, at card level 2 for player 0: the cooldown of its
// level, the cast through the player's command once enemies walk both paths,
// its effect on the server and on the phones: the Siren's buff on the
// caster's board, and the look each phone shows (on the caster's phone
// `side`, on the other phone the other side), for the kinds that have one.
TEST(HeroSpellMatch, EachHeroCastsItsSpellThroughThePlayersCommand) {
  struct Look {
    HeroLook look;
    int side;
    float seconds;  // 0: the spell's duration
  };
  struct Case {
    int hero;
    float cooldown;
    // Runs 0.2 s of game time after the cast and outside OnServer, so a check may step the match
    // itself or enter the server or a client.
    std::function<void(RealMatch&, const Before&)> check;
    std::optional<Look> look = std::nullopt;
  };
  auto server = [](RealMatch& m) -> MatchScene& { return *m.server; };
  const std::vector<Case> cases{
      {0, 24.5f,
       [&](RealMatch& m, const Before& b) {
         ASSERT_FALSE(b.ownPaths.empty());
         for (const auto& t : b.ownPaths) EXPECT_FALSE(t.IsPlaying());
         // 0.2 s have passed since the cast already, so this makes 3.5 s, past the 3.2 s hold.
         // Enemies that died meanwhile are skipped.
         m.h.StepFor(3.3);  // 3 s + 0.2 s at level 2
         for (size_t i = 0; i < b.own.size(); ++i) {
           if (b.own[i] && b.own[i]->IsAlive) { EXPECT_TRUE(b.ownPaths[i].IsPlaying()); }
         }
       }},
      {1, 29.5f, [&](RealMatch& m, const Before& b) { EXPECT_EQ(m.ServerManager()->ServertotalSummonAmount[0], b.summons + 2); }},
      {2, 24.5f,
       [&](RealMatch&, const Before& b) {
         int faster = 0;
         for (const auto& e : b.other) faster += e && e->TweenTimeScale() > 1.0f ? 1 : 0;
         EXPECT_GT(faster, 0);
       },
       Look{HeroLook::MonkeyKing, 1, 0}},
      {3, 29.5f, [&](RealMatch& m, const Before&) { EXPECT_FLOAT_EQ(m.ServerManager()->StealPercentage(0), 32); }},
      {4, 27.5f,
       [&](RealMatch&, const Before& b) {
         // Stone holds the enemies where they stand for the duration.
         ASSERT_FALSE(b.ownPaths.empty());
         for (const auto& t : b.ownPaths) EXPECT_FALSE(t.IsPlaying());
       }},
      {5, 29.5f,
       [&](RealMatch& m, const Before&) {
         for (int view = 0; view < 2; ++view) {
           MatchScene& scene = view == 0 ? server(m) : *m.clients[0];
           auto check = [&] {
             const auto units = scene.unitManager(0).board().GetActiveUnits();
             ASSERT_FALSE(units.empty());
             for (units::Unit* u : units)
               EXPECT_NE(u->timers().sirenDamageBuff, nullptr) << (view == 0 ? "server" : "phone");
           };
           if (view == 0) m.h.OnServer(check);
           else m.h.OnClient(0, check);
         }
       }},
      {6, 34.5f, [&](RealMatch& m, const Before&) { EXPECT_EQ(ArcAngelTiles(server(m).unitManager(0)), 1); },
       Look{HeroLook::ArcAngel, 0, ARC_ANGEL_LOOK_SECONDS}},
      {7, 39.5f,
       [&](RealMatch& m, const Before& b) {
         // Guards the next line, which lives already at 5 would satisfy without any refill. The
         // snapshot holds 3, set just before the cast.
         EXPECT_LT(b.lives, 5);
         EXPECT_EQ(m.ServerManager()->PlayerHealths[0], 5);
         // Both phones show the refill over player 0's lives.
         EXPECT_EQ(m.screens[0].refills, std::vector<int>{0});
         // A screen counts from its own player, so player 0's lives are 0 on phone 0 and 1 on
         // phone 1.
         EXPECT_EQ(m.screens[1].refills, std::vector<int>{1});
       },
       Look{HeroLook::Druid, 0, DRUID_LOOK_SECONDS}},
      {8, 34.5f,
       [&](RealMatch& m, const Before& b) {
         EXPECT_EQ(MergeLevels(server(m).unitManager(1)), b.opponentMergeLevels - 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "hero " << c.hero);
    RealMatch m;
    m.heroes = {c.hero, 0};
    m.heroLevels = {2, 1};
    m.Start(9200 + c.hero, kDecks);
    BaseGameManager* s = m.ServerManager();
    EXPECT_FLOAT_EQ(s->GetDefaultHeroSpellCooldown(0), c.cooldown);
    // Play until the spell is ready and both paths hold enemies.
    bool ready = false;
    // Gives up after 90 s of game time; ready then stays false and the ASSERT ends the test before
    // a cast.
    for (int second = 0; second < 90 && !ready; ++second) {
      m.h.StepFor(1.0);
      for (int i = 0; i < 2; ++i) m.ScriptedMove(i, second);
      ready = m.h.OnServer([&] {
        return s->HeroSpellEnabled(0) && s->IsPlaying.Get() && server(m).targets()->EnemyNumber(0) > 0 &&
               server(m).targets()->EnemyNumber(1) > 0;
      });
    }
    ASSERT_TRUE(ready);
    // Lets the last scripted moves arrive, so that a move still under way does not change the
    // counts after the snapshot.
    m.h.StepFor(0.3);
    Before b;
    m.h.OnServer([&] {
      if (c.hero == 7) s->PlayerHealths.Set(0, 3);
      b.summons = s->ServertotalSummonAmount[0];
      b.lives = s->PlayerHealths[0];
      b.opponentMergeLevels = MergeLevels(server(m).unitManager(1));
      for (int side = 0; side < 2; ++side)
        for (const auto& e : server(m).targets()->EnemyList(side)) {
          (side == 0 ? b.own : b.other).emplace_back(e.enemy);
          if (side == 0) b.ownPaths.push_back(e.tween);
        }
    });
    std::array<std::vector<Look>, 2> shown;
    for (int i = 0; i < 2; ++i) {
      m.h.OnClient(i, [&] {
        m.clients[static_cast<size_t>(i)]->heroSpells().LookShown.Subscribe(
            [&shown, i](HeroLook look, int side, float seconds) { shown[static_cast<size_t>(i)].push_back({look, side, seconds}); });
      });
    }
    m.AsPlayer(0, [](ScriptedPlayer& p) { p.CmdUseHeroSpell(); });
    m.h.StepFor(0.2);
    EXPECT_EQ(s->ServerHeroSpellUseAmount[0], 1);
    EXPECT_FALSE(s->HeroSpellEnabled(0));
    EXPECT_FALSE(m.ClientManager(0)->HeroSpellEnabled(0));
    c.check(m, b);
    // Three cases: no look gives 0, which is not compared; a look with 0 takes the duration of the
    // server's spell; otherwise the constant in the table counts.
    const float seconds = c.look && c.look->seconds == 0
                              ? m.h.OnServer([&] { return server(m).heroSpells().spell(0)->duration; })
                              : (c.look ? c.look->seconds : 0.0f);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(::testing::Message() << "phone " << i);
      const auto& got = shown[static_cast<size_t>(i)];
      if (!c.look) {
        EXPECT_TRUE(got.empty());
        continue;
      }
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].look, c.look->look);
      // The other phone sees the mirror image: the Monkey King's side 1 on the caster's phone is
      // side 0 on the opponent's.
      EXPECT_EQ(got[0].side, i == 0 ? c.look->side : 1 - c.look->side);
      EXPECT_GT(seconds, 0.0f);
      EXPECT_FLOAT_EQ(got[0].seconds, seconds);
    }
  }
}

// In co-op the Monkey King slows the caster's own side and Freya shows her
// co-op druid: both phones show the look on the caster's side.
TEST(HeroSpellMatch, CoopCastsShowTheirLooksOnTheCastersSide) {
  for (const auto& [hero, look] : {std::pair{2, HeroLook::MonkeyKing}, std::pair{7, HeroLook::CoopDruid}}) {
    SCOPED_TRACE(::testing::Message() << "hero " << hero);
    RealMatch m;
    m.heroes = {hero, 0};
    m.StartCoop(9400 + hero, kDecks);
    BaseGameManager* s = m.ServerManager();
    bool ready = false;
    for (int second = 0; second < 60 && !ready; ++second) {
      m.h.StepFor(1.0);
      for (int i = 0; i < 2; ++i) m.ScriptedMove(i, second);
      m.h.StepFor(0.3);  // the moves land before the cast
      ready = m.h.OnServer([&] {
        return s->HeroSpellEnabled(0) && s->IsPlaying.Get() && m.server->targets()->EnemyNumberCoop() > 0;
      });
    }
    ASSERT_TRUE(ready);
    std::array<std::vector<std::pair<HeroLook, int>>, 2> shown;
    for (int i = 0; i < 2; ++i) {
      m.h.OnClient(i, [&] {
        m.clients[static_cast<size_t>(i)]->heroSpells().LookShown.Subscribe(
            [&shown, i](HeroLook l, int side, float) { shown[static_cast<size_t>(i)].emplace_back(l, side); });
      });
    }
    // Read before the cast so that the gift can be measured. The comparison below is >= because
    // other income may arrive during the 0.2 s.
    const int mana = m.h.OnServer([&] { return s->PlayerMana[0]; });
    m.AsPlayer(0, [](ScriptedPlayer& p) { p.CmdUseHeroSpell(); });
    m.h.StepFor(0.2);
    EXPECT_EQ(s->ServerHeroSpellUseAmount[0], 1);
    EXPECT_EQ(shown[0], (std::vector<std::pair<HeroLook, int>>{{look, 0}}));
    EXPECT_EQ(shown[1], (std::vector<std::pair<HeroLook, int>>{{look, 1}}));
    if (hero == 7) {
      const int gift = m.h.OnServer([&] { return static_cast<int>(m.server->heroSpells().spell(0)->effect); });
      EXPECT_GT(gift, 0);
      EXPECT_GE(m.h.OnServer([&] { return s->PlayerMana[0]; }), mana + gift) << "co-op Freya gives mana";
      EXPECT_TRUE(m.screens[0].refills.empty()) << "no lives to refill in co-op";
    }
  }
}

// The phoenix flies a quarter, a half and a quarter of its time to the
// three later points, burns what it touches and is gone at the end.
TEST(HeroSpellMatch, PhoenixFliesItsPathInItsTimeAndBurnsTheEnemiesItTouches) {
  RealMatch m;
  m.Start(9300, kDecks);
  m.h.StepUntil([&] { return m.h.OnServer([&] { return m.server->targets()->EnemyNumber(0) > 0; }); }, 30);
  platform::engine::Ref<battle::enemies::PhoenixAttack> phoenix;
  std::array<platform::Vector3, 4> path{};
  m.h.OnServer([&] {
    battle::enemies::Spawner& spawner = *m.server->spawner();
    path = spawner.UserPhoenixPath;
    // The 8 is the flight time in seconds: 2 s to path[1], 4 s to path[2] and 2 s to path[3]. The
    // waits below follow it: position checks at 2 s and 6 s, still there at 7.9 s, gone by 8.1 s.
    phoenix = spawner.SpawnPhoenix(0, 0.05f, 1.0f, 8);
  });
  auto near = [&](platform::Vector3 at) {
    return m.h.OnServer([&] { return phoenix && (phoenix->transform().position() - at).magnitude() < 0.3f; });
  };
  bool burned = false;
  // Burning may start and stop within a leg, so it is sampled after each 0.1 s step and remembered
  // in burned. The 1e-6 absorbs rounding in the summed steps, so watch(2.0) makes 20 steps and not
  // 21.
  auto watch = [&](double seconds) {
    for (double t = 0; t < seconds - 1e-6; t += 0.1) {
      m.h.StepFor(0.1);
      m.h.OnServer([&] {
        for (const auto& e : m.server->targets()->EnemyList(0)) burned = burned || e.enemy->isBurning;
      });
    }
  };
  watch(2.0);
  EXPECT_TRUE(near(path[1]));
  watch(4.0);
  EXPECT_TRUE(near(path[2]));
  watch(1.9);
  EXPECT_TRUE(m.h.OnServer([&] { return static_cast<bool>(phoenix); }));
  watch(0.2);
  EXPECT_FALSE(m.h.OnServer([&] { return static_cast<bool>(phoenix); }));
  EXPECT_TRUE(burned);
  // The burn must not outlast the phoenix: 0.2 s later no enemy on the path may still be marked.
  m.h.StepFor(0.2);
  m.h.OnServer([&] {
    for (const auto& e : m.server->targets()->EnemyList(0)) EXPECT_FALSE(e.enemy->isBurning);
  });
}

}  // namespace
}  // namespace battle::flow
