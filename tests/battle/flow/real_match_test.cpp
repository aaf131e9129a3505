#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A scripted player's move, from what its client shows: summon while it can
// pay and has room, else merge the first two equal units, else power up a
// slot in turn. One move per second.
void PlayerMove(RealMatch& m, int i, int second) {
  BaseGameManager* cm = m.ClientManager(i);
  if (cm->PlayerMana.size() < 2) return;
  const int mana = cm->PlayerMana[static_cast<size_t>(i)];
  const int cost = cm->PlayerSummonCost[static_cast<size_t>(i)];
  units::Board& board = m.h.OnClient(i, [&]() -> units::Board& { return m.clients[static_cast<size_t>(i)]->unitManager(0).board(); });
  if (mana >= cost && !board.IsBoardFull()) {
    m.AsPlayer(i, [](ScriptedPlayer& p) { p.CmdSummon(); });
    return;
  }
  for (int a = 0; a < 15; ++a) {
    units::Unit* ua = board.GetUnit(a / 3, a % 3);
    if (!ua || ua->Index() < 0 || !ua->IsActive() || ua->MergeLevel() >= 6) continue;
    for (int b = a + 1; b < 15; ++b) {
      units::Unit* ub = board.GetUnit(b / 3, b % 3);
      if (ub && ub->IsActive() && ub->Index() == ua->Index() && ub->MergeLevel() == ua->MergeLevel()) {
        m.AsPlayer(i, [&](ScriptedPlayer& p) {
          p.CmdMerge(static_cast<uint8_t>(a / 3), static_cast<uint8_t>(a % 3), static_cast<uint8_t>(b / 3),
                     static_cast<uint8_t>(b % 3));
        });
        return;
      }
    }
  }
  m.AsPlayer(i, [&](ScriptedPlayer& p) { p.CmdUpgradeUnit(static_cast<uint8_t>(second % 5)); });
}

Outcome PlayRealMatch(int32_t seed) {
  RealMatch m;
  m.Start(seed, {{{0, 1, 2, 3, 4}, {1, 2, 3, 12, 0}}});
  BaseGameManager* s = m.ServerManager();
  Outcome r;
  for (int second = 0; second < 1200 && !s->finished(); ++second) {
    m.h.StepFor(1.0);
    for (int i = 0; i < 2; ++i) PlayerMove(m, i, second);
    r.trace.push_back("g" + std::to_string(s->ServertotalManaGained[0]) + "/" + std::to_string(s->ServertotalManaGained[1]) + " mg" + std::to_string(s->ServertotalMergeAmount[0]) + " " + std::to_string(s->Wave.Get()) + " t" + std::to_string(s->WaveTimer.Get()) + " m" +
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

}  // namespace
}  // namespace battle::flow
