#include <gtest/gtest.h>

#include <sstream>

#include "battle/bot/bot_match.h"
#include "battle/bot/coop_bot_partner.h"
#include "tests/support/source_files.h"

namespace battle::bot {
namespace {

const BotMatchContent& Content() {
  static const BotMatchContent content = [] {
    auto loaded = BotMatchContent::Load(test_support::SourcePath("data"));
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().message);
    return loaded.ok() ? std::move(loaded.value()) : BotMatchContent{};
  }();
  return content;
}

struct Played {
  BotMatchResult result;
  std::string trace;
};

Played PlayCoop(int32_t seed) {
  Played out;
  BotMatchOptions options;
  options.seed = seed;
  options.coop = true;
  options.trophy = 300;
  options.onStatus = [&](const BotMatchStatus& s) {
    std::ostringstream line;
    line << s.wave << ' ' << s.bossPhase << ' ' << s.mana[0] << ' ' << s.mana[1] << ' ' << s.units[0] << ' '
         << s.units[1] << ' ' << s.enemies[0] << ' ' << s.enemies[1] << '\n';
    out.trace += line.str();
  };
  auto r = RunBotMatch(options, Content());
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
  if (r.ok()) out.result = r.value();
  return out;
}

// Two bots as co-op partners on the real boards and enemies: the deck
// selection on the server's countdown starts the match, the waves of the
// project's co-op table run one after the other, each ending once, and the
// keys follow the waves completed (all of them when the final boss falls).
TEST(CoopBotMatch, PartnersPlayTheWavesToTheEndWithKeysByWave) {
  const auto& table = Content().match.enemies.CoopWaveDatas;
  ASSERT_GE(table.size(), 3u);
  const Played a = PlayCoop(777);
  const auto& r = a.result;
  ASSERT_TRUE(r.finished) << a.trace.substr(a.trace.size() > 2000 ? a.trace.size() - 2000 : 0);
  EXPECT_EQ(r.winner, 0);
  EXPECT_GE(r.coopWave, 1) << a.trace.substr(a.trace.size() > 2000 ? a.trace.size() - 2000 : 0);
  EXPECT_EQ(r.waveEnds, r.coopWave);  // every wave ended exactly once
  int keys = 0;
  const bool bossDown = r.coopWave == static_cast<int>(table.size()) - 1 && r.finalBossHp == 0;
  for (int w = 0; w < (bossDown ? r.coopWave + 1 : r.coopWave); ++w) keys += table[static_cast<size_t>(w)].key_count;
  EXPECT_EQ(r.keys, keys);
  EXPECT_FALSE(r.decks[1].empty());  // the partner's confirmed deck
  EXPECT_GE(r.last.units[0], 5);
  EXPECT_GE(r.last.units[1], 5);
  const Played b = PlayCoop(777);
  EXPECT_EQ(b.trace, a.trace);
  EXPECT_EQ(b.result.frames, r.frames);
}

TEST(CoopBotPartner, CandidatesArePaddedToFive) {
  core::lobby::BotSections bots;
  auto deck = [](const char* name, bool pvp, int lo, int hi) {
    core::lobby::BotDeckSO d;
    d.name = name;
    d.pvpDeck = pvp;
    d.minTrophy = lo;
    d.maxTrophy = hi;
    return d;
  };
  bots.BotDecks = {deck("p", true, 0, 999), deck("a", false, 0, 999), deck("b", false, 0, 999),
                   deck("c", false, 500, 999)};
  auto names = [&](int trophy) {
    std::string out;
    for (const auto& d : CoopBotCandidates(bots, trophy)) out += d.name;
    return out;
  };
  EXPECT_EQ(names(100), "ababa");  // two: first, second, then first, second, first
  EXPECT_EQ(names(600), "abcab");
  bots.BotDecks = {deck("a", false, 0, 999)};
  EXPECT_EQ(names(1), "aaaaa");
  EXPECT_EQ(names(1000), "");
}

}  // namespace
}  // namespace battle::bot
