#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/abilities/effects/buffs.h"
#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/enemies/active_targets.h"
#include "battle/enemies/enemy_kinds.h"
#include "battle/units/faction_skills.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "tests/support/flow/real_match.h"

namespace battle::flow {
namespace {

using flow_test::RealMatch;
using flow_test::ScriptedPlayer;

struct Outcome {
  std::vector<std::string> trace;  // the server, once per second
  int winner = -1;
  int wave = -1;
  int summons = 0;
};

Outcome PlayRealMatch(int32_t seed, const std::array<std::array<int, 5>, 2>& decks = {{{0, 1, 2, 3, 4},
                                                                                    {1, 2, 3, 12, 0}}},
                      bool anyRule = false) {
  RealMatch m;
  m.Start(seed, decks);
  BaseGameManager* s = m.ServerManager();
  Outcome r;
  // A board's key tells its text: the server writes the text again only
  // when the key changes.
  std::map<MatchScene::PictureKey, std::string> pictures;
  for (int second = 0; second < 1200 && !s->finished(); ++second) {
    m.h.StepFor(1.0);
    for (int i = 0; i < 2; ++i) m.ScriptedMove(i, second, anyRule);
    m.h.OnServer([&] {
      for (int board = 0; board < 2; ++board) {
        const std::string picture = m.server->Picture(board);
        const auto [at, fresh] = pictures.emplace(m.server->PictureKeyOf(board), picture);
        EXPECT_EQ(at->second, picture) << "second " << second;
      }
      return 0;
    });
    r.trace.push_back(std::string("g").append(std::to_string(s->ServertotalManaGained[0])) + "/" + std::to_string(s->ServertotalManaGained[1]) + " mg" + std::to_string(s->ServertotalMergeAmount[0]) + " " + std::to_string(s->Wave.Get()) + " t" + std::to_string(s->WaveTimer.Get()) + " m" +
                      std::to_string(s->PlayerMana[0]) + "/" + std::to_string(s->PlayerMana[1]) + " h" +
                      std::to_string(s->PlayerHealths[0]) + "/" + std::to_string(s->PlayerHealths[1]) + " b" +
                      std::to_string(s->currentBossIndex.Get()) + " | " +
                      m.h.OnServer([&] { return m.server->Picture(0) + " || " + m.server->Picture(1); }));
  }
  m.h.StepFor(1.0);
  r.winner = s->finished() ? s->winnerUserIndex() : -1;
  r.wave = s->Wave.Get();
  r.summons = s->ServertotalSummonAmount[0] + s->ServertotalSummonAmount[1];
  // Each client mirrors the server: mana, costs, lives, wave, timer, state,
  // and both boards (its own is its board 0).
  for (int c = 0; c < 2; ++c) {
    BaseGameManager* cm = m.ClientManager(c);
    EXPECT_EQ(cm->PlayerMana.ToVector(), s->PlayerMana.ToVector()) << c;
    EXPECT_EQ(cm->PlayerSummonCost.ToVector(), s->PlayerSummonCost.ToVector()) << c;
    EXPECT_EQ(cm->PlayerHealths.ToVector(), s->PlayerHealths.ToVector()) << c;
    EXPECT_EQ(cm->Wave.Get(), s->Wave.Get()) << c;
    EXPECT_EQ(cm->WaveTimer.Get(), s->WaveTimer.Get()) << c;
    EXPECT_EQ(cm->GetGameState(), s->GetGameState()) << c;
    for (int p = 0; p < 2; ++p) {
      const std::string truth = m.h.OnServer([&] { return m.server->Picture(p); });
      const int local = p == c ? 0 : 1;
      EXPECT_EQ(m.h.OnClient(c, [&] { return m.clients[static_cast<size_t>(c)]->Picture(local); }), truth)
          << "client " << c << ", player " << p;
    }
  }
  return r;
}

TEST(RealMatchTest, ScriptedPlayersPlayToAResultOnTheRealBoardsAndEnemies) {
  const Outcome a = PlayRealMatch(424242);
  ASSERT_FALSE(a.trace.empty());
  EXPECT_NE(a.winner, -1) << a.trace.back();
  EXPECT_GT(a.summons, 10);
  const Outcome b = PlayRealMatch(424242);
  EXPECT_EQ(a.trace, b.trace);
  EXPECT_EQ(a.winner, b.winner);
}

// Decks of the board-rule kinds: groups, counts, merge variants, summon and
// merge hooks, timers.
TEST(RealMatchTest, SpecialKindDecksPlayToTheSameResultWithClientBoardsMatchingTheServer) {
  using core::UnitName;
  auto k = [](UnitName n) { return static_cast<int>(n); };
  const std::array<std::array<int, 5>, 2> decks{
      {{k(UnitName::GNOMIES), k(UnitName::MENTOR), k(UnitName::NURSE), k(UnitName::SEER), k(UnitName::PROPHET)},
       {k(UnitName::SEVEN_DWARVES), k(UnitName::CHAMELEON), k(UnitName::TRIPLE_SEVEN), k(UnitName::GENIE),
        k(UnitName::PEACEMAKER)}}};
  const Outcome a = PlayRealMatch(777, decks);
  ASSERT_FALSE(a.trace.empty());
  EXPECT_NE(a.winner, -1) << a.trace.back();
  EXPECT_GT(a.summons, 10);
  const Outcome b = PlayRealMatch(777, decks);
  EXPECT_EQ(a.trace, b.trace);
}

// Decks of the timed, switching and placing kinds, the players dropping
// units on whatever their kind rules take.
TEST(RealMatchTest, TimedAndSwitchingKindsPlayToTheSameResultWithClientBoardsMatchingTheServer) {
  using core::UnitName;
  auto k = [](UnitName n) { return static_cast<int>(n); };
  const std::array<std::array<int, 5>, 2> decks{
      {{k(UnitName::SWITCHERO), k(UnitName::CHEF), k(UnitName::WEREWOLF), k(UnitName::FEAR), k(UnitName::CYBORC)},
       {k(UnitName::BLACK_WIDOW), k(UnitName::ARCHER), k(UnitName::TRANSFORMER), k(UnitName::MENTOR),
        k(UnitName::CHAMELEON)}}};
  const Outcome a = PlayRealMatch(2468, decks, true);
  ASSERT_FALSE(a.trace.empty());
  EXPECT_NE(a.winner, -1) << a.trace.back();
  EXPECT_GT(a.summons, 10);
  const Outcome b = PlayRealMatch(2468, decks, true);
  EXPECT_EQ(a.trace, b.trace);
}

// The live skill of the faction of Cobra (2) and Ice (4): with the decks of
// these tests two cards in player 0's deck, one in player 1's.
std::shared_ptr<units::FactionSkillHelper> SwiftFaction(core::FactionSkillType type, units::FactionSkillValue value) {
  units::FactionSkillData skill;
  skill.behaviour = type;
  skill.pvpSkillValues.values = {value};
  return std::make_shared<units::FactionSkillHelper>(
      units::FactionConfig{0, 0, "swift", "skill", true}, skill,
      [](int kind) { return kind == 2 || kind == 4 ? std::string("swift") : std::string("steady"); });
}

TEST(RealMatchTest, FactionUnitsTakeTheirPlayersSpeedUpBonusWhenTheyAreLoaded) {
  RealMatch m;
  m.options.factionSkills = SwiftFaction(core::FactionSkillType::SpeedUp, {0, 25});
  m.trophies = {300, 300};
  m.Start(5150, {{{0, 1, 2, 3, 4}, {1, 2, 3, 12, 0}}});
  std::array<int, 2> factionUnits{0, 0};
  for (int second = 0; second < 30 && (factionUnits[0] == 0 || factionUnits[1] == 0); ++second) {
    m.h.StepFor(1.0);
    for (int i = 0; i < 2; ++i) m.ScriptedMove(i, second);
    m.h.OnServer([&] {
      for (int p = 0; p < 2; ++p) {
        factionUnits[static_cast<size_t>(p)] = 0;
        for (units::Unit* u : m.server->unitManager(p).units()) {
          if (u->Index() < 0) continue;
          const bool inFaction = u->Index() == 2 || u->Index() == 4;
          factionUnits[static_cast<size_t>(p)] += inFaction ? 1 : 0;
          const float expected = inFaction ? (p == 0 ? 50.0f : 25.0f) : 0.0f;
          EXPECT_FLOAT_EQ(u->GetComponent<abilities::BuffsAndEffectsManager>()->FactionSpeedBuff(), expected)
              << "player " << p << " kind " << u->Index();
        }
      }
    });
  }
  EXPECT_GT(factionUnits[0], 0);
  EXPECT_GT(factionUnits[1], 0);
}

TEST(RealMatchTest, FastFeetSpeedsEachSidesEnemiesByTheOtherPlayersFactionCards) {
  // Player 0's enemies run 1.1 times as fast (one faction card of the
  // opponent's), player 1's 1.2 times (two).
  auto firstSpeeds = [](int trophies) {
    RealMatch m;
    m.options.factionSkills = SwiftFaction(core::FactionSkillType::FastFeet, {1, 10});
    m.trophies = {trophies, trophies};
    m.Start(6160, {{{0, 1, 2, 3, 4}, {1, 2, 3, 12, 0}}});
    std::array<float, 2> speeds{0, 0};
    auto firstOf = [&](const battle::enemies::ActiveTargets& t, int side) {
      return t.EnemyList(side).empty() ? 0.0f : t.EnemyList(side).front().enemy->speed;
    };
    m.h.StepUntil([&] {
      return m.h.OnServer([&] { return firstOf(*m.server->targets(), 0) > 0 && firstOf(*m.server->targets(), 1) > 0; });
    }, 30);
    m.h.OnServer([&] { speeds = {firstOf(*m.server->targets(), 0), firstOf(*m.server->targets(), 1)}; });
    return speeds;
  };
  const std::array<float, 2> plain = firstSpeeds(100);  // below 200 trophies no skill applies
  const std::array<float, 2> fast = firstSpeeds(300);
  ASSERT_GT(plain[0], 0);
  ASSERT_GT(plain[1], 0);
  EXPECT_FLOAT_EQ(fast[0], plain[0] * 1.1f);
  EXPECT_FLOAT_EQ(fast[1], plain[1] * 1.2f);
}

// Between waves the server's boards stop; a phone's copies stop with them,
// so its own kind timers wait as the server's do.
TEST(RealMatchTest, APhonesBoardsStopBetweenWavesWithTheServers) {
  RealMatch m;
  m.Start(9090, {{{0, 1, 2, 3, 4}, {1, 2, 3, 12, 0}}});
  BaseGameManager* s = m.ServerManager();
  bool serverStopped = false, phoneStopped = false;
  for (int frame = 0; frame < 30 * 400 && s->Wave.Get() < 2 && !s->finished(); ++frame) {
    m.h.StepFor(1.0 / 30);
    if (frame % 30 == 0) {
      for (int i = 0; i < 2; ++i) m.ScriptedMove(i, frame / 30);
    }
    const bool serverPlays = m.h.OnServer([&] { return m.server->unitManager(0).IsPlaying(); });
    const bool phonePlays = m.h.OnClient(0, [&] { return m.clients[0]->unitManager(0).IsPlaying(); });
    if (s->Wave.Get() >= 1 && !s->finished()) {
      serverStopped = serverStopped || !serverPlays;
      phoneStopped = phoneStopped || !phonePlays;
    }
  }
  ASSERT_GE(s->Wave.Get(), 1);
  EXPECT_TRUE(serverStopped);
  EXPECT_TRUE(phoneStopped);
  // And both play again with the next wave.
  m.h.StepFor(0.5);
  EXPECT_EQ(m.h.OnClient(0, [&] { return m.clients[0]->unitManager(0).IsPlaying(); }),
            m.h.OnServer([&] { return m.server->unitManager(0).IsPlaying(); }));
}

// A unit object is reused for every unit its slot holds: what the old unit
// carried (a Siren pair with its timer, a Mentor's share, percentages) must
// not reach the unit a merge result or a later summon puts there.
TEST(RealMatchTest, ASlotsNextUnitStartsWithNoneOfTheOldUnitsBuffs) {
  RealMatch m;
  m.Start(8080, {{{0, 1, 2, 3, 4}, {1, 2, 3, 12, 0}}});
  auto activeOf = [&](int p) {
    return m.h.OnServer([&] { return m.server->unitManager(p).board().ActiveUnits(); });
  };
  for (int second = 0; second < 30 && activeOf(0).size() < 3; ++second) {
    m.h.StepFor(1.0);
    m.ScriptedMove(0, second);
  }
  const std::vector<units::Unit*> active = activeOf(0);
  ASSERT_GE(active.size(), 3u);
  units::Unit& merged = *active[0];
  units::Unit& destroyed = *active[1];
  units::Unit& kept = *active[2];
  auto buffsOf = [](units::Unit& u) { return u.GetComponent<abilities::BuffsAndEffectsManager>(); };
  auto values = [&](units::Unit& u) {
    return m.h.OnServer([&] { return std::array<float, 2>{buffsOf(u)->DamageBuff(), buffsOf(u)->SpeedBuff()}; });
  };
  const std::array<float, 2> base{100, 100};
  ASSERT_EQ(values(kept), base);
  m.h.OnServer([&] {
    units::UnitManager& board = m.server->unitManager(0);
    board.SirenEffect(50, 40, 5);
    abilities::DamageBuffData share;
    share.damageBuffValue = 30;
    auto part = std::make_shared<abilities::DamageBuff>(share);
    part->currentDamageBuff = 30;
    auto mentor = std::make_shared<abilities::MentorBuff>(part);
    mentor->SetApplierId(0, merged.TowerIndex() == 0 ? 1 : 0);
    buffsOf(merged)->AddBuff(mentor);
    buffsOf(destroyed)->SetSpeedBuff(buffsOf(destroyed)->SpeedBuff() - 70);
  });
  EXPECT_EQ(values(merged), (std::array<float, 2>{180, 140}));
  m.h.OnServer([&] {
    units::UnitManager& board = m.server->unitManager(0);
    board.GenerateRandomUnit(merged, 2, false, false, core::UnitAction::MERGE, 0, false, nullptr);
    board.DestroyUnit(destroyed);
  });
  EXPECT_EQ(values(merged), base);
  EXPECT_EQ(values(destroyed), base);
  m.h.OnServer([&] {
    EXPECT_EQ(buffsOf(merged)->Held().mentorBuff, nullptr);
    EXPECT_FALSE(buffsOf(merged)->markers.mentor);
    EXPECT_EQ(merged.timers().sirenDamageBuff, nullptr);
    EXPECT_FALSE(merged.timers().sirenTween.IsActive());
  });
  EXPECT_EQ(values(kept), (std::array<float, 2>{150, 140}));
  m.h.StepFor(6.0);  // the Siren's time runs out on the units that got it only
  EXPECT_EQ(values(kept), base);
  EXPECT_EQ(values(merged), base);
  // A board cleared for reconnection keeps nothing of its units either.
  m.h.OnServer([&] {
    units::UnitManager& board = m.server->unitManager(0);
    auto mentor = std::make_shared<abilities::MentorBuff>(std::make_shared<abilities::DamageBuff>(abilities::DamageBuffData{}));
    mentor->SetApplierId(0, 14);
    buffsOf(kept)->AddBuff(mentor);
    buffsOf(kept)->SetDamageBuff(190);
    ASSERT_TRUE(buffsOf(kept)->markers.mentor);
    board.ReconnectionClear();
    EXPECT_EQ(buffsOf(kept)->Held().mentorBuff, nullptr);
    EXPECT_FALSE(buffsOf(kept)->markers.mentor);
    EXPECT_EQ(buffsOf(kept)->currentBuffs.count(mentor->ApplierID()), 0u);
  });
  EXPECT_EQ(values(kept), base);
}

// From wave 3 of the first arena with modifiers (arena 3 in the lobby data)
// the mini boss's freeze aura reaches the front row of the board it walks
// past, and only that row. Both players keep their boards full, so the rows
// behind stand there too; card level 5 holds the arena's enemies to wave 3.
// The match is dropped while the mini boss still holds its units.
TEST(RealMatchTest, TheModifiedMiniBossFreezesTheFrontRowItWalksPast) {
  RealMatch m(3);
  m.cardLevels = {5, 5};
  m.Start(3131, {{{0, 1, 2, 3, 4}, {1, 2, 3, 12, 0}}});
  BaseGameManager* s = m.ServerManager();
  auto heldByMiniBosses = [&] {
    return m.h.OnServer([&] {
      size_t n = 0;
      for (int side = 0; side < 2; ++side)
        for (const auto& entry : m.server->targets()->EnemyList(side))
          if (auto* boss = dynamic_cast<battle::enemies::MiniBoss*>(entry.enemy)) n += boss->FrozenUnits().size();
      return n;
    });
  };
  // Frozen units seen on the server and on each phone's own board, by row.
  std::array<int, 2> serverFrozen{0, 0}, phoneFrozen{0, 0};
  auto count = [](const units::UnitManager& board, std::array<int, 2>& byRow) {
    for (units::Unit* u : board.units())
      if (u->IsFrozen) ++byRow[u->TowerIndex() % 3 == 0 ? 0 : 1];
  };
  size_t held = 0;
  int waveAtFreeze = -1;
  bool rowsBehindFilled = true;
  for (int tenth = 0; tenth < 10 * 600 && !s->finished() && held == 0; ++tenth) {
    m.h.StepFor(0.1);
    if (tenth % 10 == 0) {
      for (int i = 0; i < 2; ++i) {
        BaseGameManager* cm = m.ClientManager(i);
        const bool full = m.h.OnServer([&] { return m.server->unitManager(i).board().IsBoardFull(); });
        if (!full && cm->PlayerMana[i] >= cm->PlayerSummonCost[i]) {
          m.AsPlayer(i, [](ScriptedPlayer& p) { p.CmdSummon(); });
        } else {
          m.AsPlayer(i, [&](ScriptedPlayer& p) { p.CmdUpgradeUnit(static_cast<uint8_t>(tenth / 10 % 5)); });
        }
      }
    }
    m.h.OnServer([&] {
      for (int p = 0; p < 2; ++p) count(m.server->unitManager(p), serverFrozen);
    });
    for (int c = 0; c < 2; ++c) m.h.OnClient(c, [&] { count(m.clients[static_cast<size_t>(c)]->unitManager(0), phoneFrozen); });
    held = heldByMiniBosses();
    if (held > 0) {
      waveAtFreeze = s->Wave.Get();
      rowsBehindFilled = m.h.OnServer([&] {
        for (int p = 0; p < 2; ++p)
          for (units::Unit* u : m.server->unitManager(p).units())
            if (u->TowerIndex() % 3 != 0 && u->IsEmptyUnit()) return false;
        return true;
      });
    }
  }
  ASSERT_GT(held, 0u) << "wave " << s->Wave.Get() << (s->finished() ? ", finished" : "");
  EXPECT_GE(waveAtFreeze, 3);
  EXPECT_TRUE(rowsBehindFilled);
  EXPECT_GT(serverFrozen[0], 0);
  EXPECT_EQ(serverFrozen[1], 0);
  // The phones show what the server froze, on their own boards.
  m.h.StepFor(0.3);
  for (int c = 0; c < 2; ++c) m.h.OnClient(c, [&] { count(m.clients[static_cast<size_t>(c)]->unitManager(0), phoneFrozen); });
  EXPECT_GT(phoneFrozen[0], 0);
  EXPECT_EQ(phoneFrozen[1], 0);
}

}  // namespace
}  // namespace battle::flow
