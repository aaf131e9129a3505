/*
 * Checks how quest counters gather during a match and what is kept of them at its end. Events and
 * end-of-match figures go into per-player pairs, StoreEndGameQuestValues freezes them into one
 * record for each listed player, and ToJson turns a record into the form used in reports. Faction
 * counts rely on the kind-to-faction function given to SetFactions, so the tests call it before
 * they count anything. The last test compares the stored records with the counts a real match kept
 * itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/flow/match_quest_counters.h"
#include "battle/flow/total_unit_damage_calculator.h"
#include "tests/support/flow/real_match.h"

namespace battle::flow {
namespace {

using Kills = QuestCounterPort::DeckKills;

TEST(MatchQuestCounters, EndValuesOverwriteTheMatchFieldsAndGrowTheTotals) {
  MatchQuestCounters q;
  // Starting values other than zero tell overwriting from adding: the co-op calls must replace the
  // 7s and leave the 4s alone.
  q.ServerSpellUsed = {7, 7};  // an older match's value
  q.ServerSpellUsedPVP = {4, 4};
  q.UpdateMatchQuestValues({120, 40}, {0, 3}, true);
  // The second call replaces the match value and adds to the total, so player 0 ends with 10 for
  // the match and 120 + 10 = 130 in total.
  q.UpdateMatchQuestValues({10, 20}, {0, 1}, true);
  EXPECT_EQ(q.ServerManaSpent, (MatchQuestCounters::Pair{10, 20}));
  EXPECT_EQ(q.ServerTotalManaSpent, (MatchQuestCounters::Pair{130, 60}));
  EXPECT_EQ(q.ServerSpellUsed, (MatchQuestCounters::Pair{0, 1}));
  EXPECT_EQ(q.ServerTotalSpellUsed, (MatchQuestCounters::Pair{0, 4}));
  EXPECT_EQ(q.ServerSpellUsedCOOP, (MatchQuestCounters::Pair{0, 1}));
  EXPECT_EQ(q.ServerSpellUsedPVP, (MatchQuestCounters::Pair{4, 4}));  // co-op leaves the PvP fields
  q.UpdateDamageQuestValue({500, 900}, false);
  EXPECT_EQ(q.ServerTotalDamagePVP, (MatchQuestCounters::Pair{500, 900}));
  EXPECT_EQ(q.ServerTotalDamageCOOP, (MatchQuestCounters::Pair{0, 0}));
  // Each entry gives the player, the lives left and whether the deck holds a faction unit.
  q.StoreEndGameQuestValues({{0, 3, false}});
  ASSERT_NE(q.EndGameQuestValues(0), nullptr);
  EXPECT_EQ(q.EndGameQuestValues(0)->spellUsed, 0);
  EXPECT_EQ(q.EndGameQuestValues(0)->remainingLives, 3);
  EXPECT_EQ(q.EndGameQuestValues(1), nullptr);  // a bot match keeps one record
}

TEST(MatchQuestCounters, MiniBossKillsCountForBothPartnersInCoopOnly) {
  struct Case {
    bool coop;
    MatchQuestCounters::Pair any, own, pvp, coopCount;
  };
  // The third number of each Kills entry is the mini-boss count, 2 and 1. In co-op both partners
  // are credited with 2 + 1 = 3 in the shared counters while their own counts stay apart; in PvP
  // nothing is shared.
  for (const Case& c : {Case{true, {3, 3}, {2, 1}, {0, 0}, {3, 3}}, Case{false, {2, 1}, {2, 1}, {2, 1}, {0, 0}}}) {
    MatchQuestCounters q;
    q.GetBattleEndQuestValues(c.coop, {Kills{5, 1, 2, 1}, Kills{0, 0, 1, 0}});
    EXPECT_EQ(q.ServerAnyMiniBossKillCount, c.any) << c.coop;
    EXPECT_EQ(q.ServerMiniBossKillCount, c.own) << c.coop;
    EXPECT_EQ(q.ServerAnyMiniBossPVPKillCount, c.pvp) << c.coop;
    EXPECT_EQ(q.ServerAnyMiniBossCOOPKillCount, c.coopCount) << c.coop;
    EXPECT_EQ(q.ServerMobKillCount, (MatchQuestCounters::Pair{5, 0}));
    EXPECT_EQ(q.ServerAnyBossKillCount, (MatchQuestCounters::Pair{1, 0}));
  }
}

TEST(MatchQuestCounters, BossKillCodesAndTheWireForm) {
  MatchQuestCounters q;
  q.SetFactions({"f_ice"}, [](int kind) { return kind == 4 ? std::string("f_ice") : std::string(); });
  // Codes 3 to 8 and 11 give one kill each to the seven counters summed below, and the two 12s
  // give the 2 cultist kills. The other codes, -1 among them, must add nothing to these counters.
  for (int code : {3, 4, 5, 6, 7, 8, 11, 12, 12, 0, 1, 2, 9, 10, 13, -1}) q.IncreaseKillCount(code, 1);
  // Kind 4 reaches merge level 3 and kind 1 reaches level 5. Kind 1 has no faction, so its merge
  // shows in mergeLevelFiveCount but not in the map of f_ice.
  q.UpdateServerMergeLevelCount(0, 4, 3);
  q.UpdateServerMergeLevelCount(0, 1, 5);
  q.AddPowerUp(0, 4, true);
  // The kills above were credited to player 1, while the merges and the power-up belong to player
  // 0, whose snapshot follows.
  const ServerEndgameQuestValues v = q.Snapshot(1, 0, false);
  EXPECT_EQ(v.freezerKillCount + v.executionerKillCount + v.pokerJokerKillCount + v.treantKillCount +
                v.hydraKillCount + v.lichKillCount + v.ghostKillCount,
            7);
  EXPECT_EQ(v.cultistKillCount, 2);  // the Puppeteer boss counts as a cultist kill
  const auto j = q.Snapshot(0, 2, true).ToJson();
  ASSERT_EQ(j.size(), 32u);
  // Together with the size, the first and last keys show that the object keeps its insertion order
  // instead of sorting the keys.
  EXPECT_EQ(j.begin().key(), "mobKillCount");
  EXPECT_EQ(std::prev(j.end()).key(), "factionMergeLevelUnitCounts");
  EXPECT_TRUE(j["hasFactionUnitInDeck"].is_boolean());
  EXPECT_EQ(j["mergeLevelThreeCount"], 1);
  EXPECT_EQ(j["mergeLevelFiveCount"], 1);
  EXPECT_EQ(j["maxPowerUpCount"], 1);
  EXPECT_EQ(j["factionPowerUpCounts"]["f_ice"], 1);
  EXPECT_EQ(j["factionMergeLevelUnitCounts"]["f_ice"].dump(), R"({"3":1,"4":0,"5":0,"6":0})");
  MatchQuestCounters none;
  // With no factions set, the map is written as an empty object, not as null.
  EXPECT_EQ(none.Snapshot(0, 0, false).ToJson()["factionSummonCounts"].dump(), "{}");
}

// The whole "quest_data" object of one player, as the report bodies carry it.
TEST(MatchQuestCounters, QuestDataMatchesItsGoldenText) {
  // The plain counters and the faction maps are fed by separate calls, so they may differ: one
  // AddSummon gives totalSummonCount 1, while two faction calls give f_ice 2.
  MatchQuestCounters q;
  q.SetFactions({"f_ice", "f_sun"}, [](int kind) {
    return kind == 1 ? std::string("f_ice") : kind == 2 ? std::string("f_sun") : std::string();
  });
  q.AddSummon(0);
  q.UpdateFactionSummonCounts(0, 1);
  q.UpdateFactionSummonCounts(0, 1);
  q.UpdateFactionSummonCounts(0, 7);  // a kind without a faction
  q.UpdateFactionSummonCounts(1, 2);  // the other player's
  q.AddMerge(0);
  q.UpdateFactionMergeCounts(0, 1);
  q.UpdateFactionMergeCounts(0, 2);
  // Level 6 has no plain counter of its own, so it appears only under "6" in the map of f_sun.
  q.UpdateServerMergeLevelCount(0, 2, 6);
  q.IncreaseKillCount(12, 0);
  q.StoreEndGameQuestValues({{0, 2, true}, {1, 1, false}});
  ASSERT_NE(q.EndGameQuestValues(0), nullptr);
  // Comparing the dumped text pins key order and spacing as well as values. Factions without any
  // count are still written, with zeros.
  EXPECT_EQ(q.EndGameQuestValues(0)->ToJson().dump(),
            R"({"mobKillCount":0,"smallMobKillCount":0,"miniBossKillCount":0,"freezerKillCount":0,)"
            R"("treantKillCount":0,"executionerKillCount":0,"pokerJokerKillCount":0,"hydraKillCount":0,)"
            R"("cultistKillCount":1,"lichKillCount":0,"ghostKillCount":0,"anyBossKillCount":0,)"
            R"("anyMiniBossKillCount":0,"manaSpent":0,"spellUsed":0,"totalDamageGeneral":0,"mergeCount":1,)"
            R"("maxPowerUpCount":0,"remainingLives":2,"mergeLevelThreeCount":0,"mergeLevelFourCount":0,)"
            R"("mergeLevelFiveCount":0,"emojiCount":0,"maxMana":0,"totalPowerUpCount":0,"totalSummonCount":1,)"
            R"("fastMonsterKillCount":0,"hasFactionUnitInDeck":true,"factionSummonCounts":{"f_ice":2,"f_sun":0},)"
            R"("factionMergeCounts":{"f_ice":1,"f_sun":1},"factionPowerUpCounts":{"f_ice":0,"f_sun":0},)"
            R"("factionMergeLevelUnitCounts":{"f_ice":{"3":0,"4":0,"5":0,"6":0},"f_sun":{"3":0,"4":0,"5":0,"6":1}}})");
  EXPECT_EQ(q.EndGameQuestValues(1)->ToJson()["factionSummonCounts"].dump(), R"({"f_ice":0,"f_sun":1})");
}

// A real PvP match to its end: the stored snapshots carry what the match
// counted, in each player's own record.
TEST(MatchQuestCounters, RealMatchEndStoresBothPlayersQuestValues) {
  flow_test::RealMatch m;
  m.Start(424242, {{{0, 1, 2, 3, 4}, {1, 2, 3, 12, 0}}});
  BaseGameManager* s = m.ServerManager();
  // Plays one second at a time, with a scripted move for each player after it, and gives up after
  // 1200 rounds so that a match that never ends fails the assertion below.
  for (int second = 0; second < 1200 && !s->finished(); ++second) {
    m.h.StepFor(1.0);
    for (int i = 0; i < 2; ++i) m.ScriptedMove(i, second);
  }
  m.h.StepFor(1.0);
  ASSERT_TRUE(s->finished());
  const MatchQuestCounters& q = m.server->questCounters();
  ASSERT_EQ(q.endGameQuestValues().size(), 2u);
  const TotalUnitDamageCalculator& stats = m.server->statistics();
  for (int p = 0; p < 2; ++p) {
    const ServerEndgameQuestValues* v = q.EndGameQuestValues(p);
    ASSERT_NE(v, nullptr);
    // The manager keeps its own count during play, so this compares two separately held figures.
    EXPECT_EQ(v->manaSpent, s->ServermanaSpent[static_cast<size_t>(p)]) << p;
    EXPECT_GT(v->manaSpent, 0) << p;
    EXPECT_EQ(v->totalSummonCount, s->ServertotalSummonAmount[static_cast<size_t>(p)]) << p;
    EXPECT_EQ(v->spellUsed, s->ServerHeroSpellUseAmount[static_cast<size_t>(p)]) << p;
    // Taken at the end; shots already in the air may still land after it.
    EXPECT_GT(v->totalDamageGeneral, 0) << p;
    EXPECT_LE(v->totalDamageGeneral, stats.TotalDamageOf(p)) << p;
    EXPECT_GT(v->mobKillCount, 0) << p;
    EXPECT_EQ(v->remainingLives, s->PlayerHealths[static_cast<size_t>(p)]) << p;
    // The faction maps follow the unit summons and merges.
    int summons = 0, merges = 0;
    for (const auto& [faction, n] : v->factionSummonCounts) summons += n;
    for (const auto& [faction, n] : v->factionMergeCounts) merges += n;
    EXPECT_GT(summons, 0) << p;
    // Kinds without a faction are missing from the maps, so their sum may be lower than the total
    // but never higher.
    EXPECT_LE(summons, v->totalSummonCount) << p;
    // The faction merges are checked only for a player who merged at all.
    if (v->mergeCount > 0) {
      EXPECT_GT(merges, 0) << p;
    }
  }
}

}  // namespace
}  // namespace battle::flow
