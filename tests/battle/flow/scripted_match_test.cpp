#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/flow/game_manager.h"
#include "tests/support/flow/flow_match.h"

namespace battle::flow {
namespace {

using flow_test::FlowMatch;
using flow_test::ScriptedPlayer;

struct MatchRecord {
  std::vector<std::string> trace;  // one line per second of the server
  int winner = -1;
  int wave = -1;
};

// Two scripted players: player 0 powers slot 0 up whenever it can (its
// requests past the top level are refused) and summons every ten seconds;
// player 1 summons every other second. One enemy dies on player 0's path
// each second of play, bosses die as soon as they spawn, and each wave one
// enemy leaks on player 1's path for 2 lives.
MatchRecord PlayScriptedMatch(int32_t seed) {
  MatchOptions o;
  o.emojiCount = 3;
  o.modifierPool = {"m1", "m2", "m3"};
  FlowMatch m(o);
  m.Start();
  m.SetUpPlayers();
  m.h.OnServer([&] {
    GameManager::Instance()->SetMatchSeedSource([seed] { return seed; });
    GameManager::Instance()->StartMatch();
  });
  MatchRecord r;
  BaseGameManager* s = m.ServerManager();
  int leakedInWave = -1;
  for (int second = 0; second < 900 && !s->finished(); ++second) {
    for (int f = 0; f < 10; ++f) m.h.Step(0.1f);
    m.AsPlayer(0, [&](ScriptedPlayer& p) {
      p.CmdUpgradeUnit(0);
      if (second % 10 == 0) p.CmdSummon();
    });
    if (second % 2 == 0) m.AsPlayer(1, [](ScriptedPlayer& p) { p.CmdSummon(); });
    m.h.OnServer([&] {
      if (s->IsPlaying.Get()) s->MobKilled(0, 1.0f, false, false, 1.0f);
      if (s->isBossPhase.Get()) {
        s->BossKilled(0, 1.0f, 1.0f);
        s->BossKilled(1, 1.0f, 1.0f);
      }
      if (s->IsPlaying.Get() && !s->isBossPhase.Get() && leakedInWave != s->Wave.Get() && s->WaveTimer.Get() < 30) {
        leakedInWave = s->Wave.Get();
        s->MobKilled(1, 1.0f, false, false, 1.0f);
        s->EnemyFinished(1, 2);
      }
    });
    r.trace.push_back(std::to_string(s->Wave.Get()) + " " + std::to_string(s->WaveTimer.Get()) + " " +
                      std::to_string(s->PlayerMana[0]) + "/" + std::to_string(s->PlayerMana[1]) + " " +
                      std::to_string(s->PlayerHealths[1]) + " b" + std::to_string(s->currentBossIndex.Get()));
  }
  m.Settle();
  r.winner = s->finished() ? s->winnerUserIndex() : -1;
  r.wave = s->Wave.Get();
  // Both players' clients mirror the server's state at the end.
  for (int c = 0; c < 2; ++c) {
    BaseGameManager* cm = m.ClientManager(c);
    EXPECT_EQ(cm->PlayerMana.ToVector(), s->PlayerMana.ToVector()) << c;
    EXPECT_EQ(cm->PlayerSummonCost.ToVector(), s->PlayerSummonCost.ToVector()) << c;
    EXPECT_EQ(cm->PlayerHealths.ToVector(), s->PlayerHealths.ToVector()) << c;
    EXPECT_EQ(cm->Wave.Get(), s->Wave.Get()) << c;
    EXPECT_EQ(cm->WaveTimer.Get(), s->WaveTimer.Get()) << c;
    EXPECT_EQ(cm->currentBossIndex.Get(), s->currentBossIndex.Get()) << c;
    EXPECT_EQ(cm->GetGameState(), GameState::Ending) << c;
  }
  EXPECT_EQ(m.server.boards[0].levels[0], 5);  // powered up to the top, never past it
  return r;
}

TEST(ScriptedMatchTest, PlaysToItsResultAndTheSameSeedGivesTheSameMatch) {
  MatchRecord a = PlayScriptedMatch(90210);
  EXPECT_EQ(a.winner, 0);
  EXPECT_EQ(a.wave, 2);  // 5 lives, 2 per wave: the third wave's leak ends it
  MatchRecord b = PlayScriptedMatch(90210);
  EXPECT_EQ(a.trace, b.trace);
  MatchRecord c = PlayScriptedMatch(17);
  EXPECT_EQ(c.winner, 0);
  EXPECT_NE(a.trace, c.trace);  // another seed: other bosses
}

}  // namespace
}  // namespace battle::flow
