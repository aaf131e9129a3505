// Balance of the game's data on the real simulation: scripted players on
// level-1 cards play PvP matches from a few seeds. A player who summons,
// merges and powers up holds for several waves; one who only summons loses
// to such a player.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "battle/units/board.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "tests/support/flow/real_match.h"

namespace battle::flow {
namespace {

using flow_test::RealMatch;
using flow_test::ScriptedPlayer;

using Deck = std::array<int, 5>;

// Player i's move from what its client shows, once a second. Summon while it
// can pay and has room. With `merges`, on a full board merge the lowest equal
// pair, and power up the deck card it fields most whenever it can pay.
void Move(RealMatch& m, int i, const Deck& deck, bool merges) {
  BaseGameManager* cm = m.ClientManager(i);
  if (cm->PlayerMana.size() < 2) return;
  const size_t p = static_cast<size_t>(i);
  units::Board& board = m.h.OnClient(i, [&]() -> units::Board& { return m.clients[p]->unitManager(0).board(); });
  if (cm->PlayerMana[p] >= cm->PlayerSummonCost[p] && !board.IsBoardFull()) {
    m.AsPlayer(i, [](ScriptedPlayer& s) { s.CmdSummon(); });
    return;
  }
  if (!merges) return;
  if (board.IsBoardFull()) {
    std::array<int, 2> pair{-1, -1};
    int lowest = 6;
    for (int a = 0; a < 15; ++a) {
      units::Unit* ua = board.GetUnit(a / 3, a % 3);
      if (!ua || ua->Index() < 0 || !ua->IsActive() || ua->MergeLevel() >= lowest) continue;
      for (int b = a + 1; b < 15; ++b) {
        units::Unit* ub = board.GetUnit(b / 3, b % 3);
        if (ub && ub->IsActive() && ub->Index() == ua->Index() && ub->MergeLevel() == ua->MergeLevel()) {
          pair = {a, b};
          lowest = ua->MergeLevel();
          break;
        }
      }
    }
    if (pair[0] >= 0) {
      m.AsPlayer(i, [&](ScriptedPlayer& s) {
        s.CmdMerge(static_cast<uint8_t>(pair[0] / 3), static_cast<uint8_t>(pair[0] % 3),
                   static_cast<uint8_t>(pair[1] / 3), static_cast<uint8_t>(pair[1] % 3));
      });
      return;
    }
  }
  std::array<int, 5> fielded{};
  for (units::Unit* u : board.ActiveUnits())
    for (size_t c = 0; c < deck.size(); ++c)
      if (u && u->Index() == deck[c]) fielded[c] += u->MergeLevel();
  size_t best = 0;
  for (size_t c = 1; c < deck.size(); ++c)
    if (fielded[c] > fielded[best]) best = c;
  m.AsPlayer(i, [&](ScriptedPlayer& s) { s.CmdUpgradeUnit(static_cast<uint8_t>(best)); });
}

struct Played {
  int winner = -1;
  int wave = -1;     // the wave the match ended in, from 0
  int seconds = 0;   // of play, counted in whole steps
  std::array<int, 2> lives{0, 0};
};

// Plays until the match ends or `limit` seconds have passed; `strong[i]`
// lets player i merge and power up, else it only summons. Prints the result,
// the figure to watch when the data changes.
Played Play(int32_t seed, std::array<bool, 2> strong, int limit = 1500) {
  RealMatch m;
  std::array<Deck, 2> decks{{{0, 1, 2, 3, 4}, {1, 2, 3, 12, 0}}};
  m.Start(seed, decks);
  BaseGameManager* s = m.ServerManager();
  Played r;
  for (; r.seconds < limit && !s->finished(); ++r.seconds) {
    m.h.StepFor(1.0);
    for (int i = 0; i < 2; ++i) Move(m, i, decks[static_cast<size_t>(i)], strong[static_cast<size_t>(i)]);
  }
  m.h.StepFor(1.0);
  r.winner = s->finished() ? s->winnerUserIndex() : -1;
  r.wave = s->Wave.Get();
  r.lives = {s->PlayerHealths[0], s->PlayerHealths[1]};
  std::printf("seed %d (%s vs %s): winner %d in wave %d after %d s, lives %d-%d\n", seed,
              strong[0] ? "full" : "summon", strong[1] ? "full" : "summon", r.winner, r.wave, r.seconds, r.lives[0],
              r.lives[1]);
  return r;
}

TEST(BalanceTest, PlayersWhoMergeAndPowerUpHoldForSeveralWaves) {
  for (int32_t seed : {424242, 5150, 77}) {
    const Played r = Play(seed, {true, true});
    EXPECT_GE(r.wave, 2) << "seed " << seed;
    EXPECT_NE(r.winner, -1) << "seed " << seed << ": no result within the time limit";
  }
}

TEST(BalanceTest, APlayerWhoOnlySummonsLosesToOneWhoAlsoMergesAndPowersUp) {
  for (int32_t seed : {424242, 5150}) {
    EXPECT_EQ(Play(seed, {true, false}).winner, 0) << "seed " << seed;
    EXPECT_EQ(Play(seed, {false, true}).winner, 1) << "seed " << seed;
  }
}

}  // namespace
}  // namespace battle::flow
