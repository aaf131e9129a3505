/*
 * Drives the server's match rules through whole waves: timers, boss phases, kill pay, lives, hero
 * spells and arena modifiers. Most tests use Started(), which sets up a seeded match with both
 * players, then act on the server manager inside OnServer and step the harness to let timers and
 * messages run. Rules that need no running match are read from a Loose manager instead. Boards,
 * the spawner and the mana display are recorders, so tests set their inputs and read back what the
 * manager asked of them.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "battle/flow/game_manager.h"
#include "battle/flow/pvp_game_managers.h"
#include "platform/engine/runtime.h"
#include "tests/support/flow/flow_match.h"

namespace battle::flow {
namespace {

using flow_test::FlowMatch;

// A manager on an object of a Runtime of its own, not spawned.
template <class T>
struct Loose {
  // The order of these members matters: the runtime must exist before the scope makes it current,
  // and the manager is created under that scope. They are torn down in reverse, so the runtime
  // goes last.
  platform::engine::Runtime rt;
  platform::engine::Runtime::Scope scope{rt};
  T& g = *rt.CreateGameObject("m")->AddComponent<T>();
};

// A started PvP match with both players set up, seeded with 4242.
std::unique_ptr<FlowMatch> Started(MatchOptions o = {}, int32_t seed = 4242) {
  auto m = std::make_unique<FlowMatch>(o);
  m->Start();
  m->SetUpPlayers();
  m->h.OnServer([&] {
    // The seed source must be set before StartMatch for the match to use it; a fixed seed makes a
    // run repeatable.
    GameManager::Instance()->SetMatchSeedSource([seed] { return seed; });
    GameManager::Instance()->StartMatch();
  });
  m->Settle();
  return m;
}

TEST(WaveCycleTest, WavesShortenByTwentySecondsDownToForty) {
  Loose<BotPvPGameManager> l;
  BotPvPGameManager& g = l.g;
  // Each wave is 20 seconds shorter than the last: 120 - 20 x 4 = 40 at wave 4. Wave 5 would come
  // to 20 but is held at 40.
  const float expected[] = {120, 100, 80, 60, 40, 40, 40};
  for (int w = 0; w < 7; ++w) EXPECT_FLOAT_EQ(g.WaveLength(w), expected[w]) << w;
  EXPECT_EQ(BaseGameManager::BossBans(10), (std::vector<int>{3}));
  EXPECT_EQ(BaseGameManager::BossBans(35), (std::vector<int>{3, 5}));
  EXPECT_TRUE(BaseGameManager::BossBans(11).empty());
}

TEST(WaveCycleTest, TimerEndOpensTheBossPhaseAndTwoKillsStartTheNextWave) {
  auto m = Started();
  BaseGameManager* s = m->ServerManager();
  EXPECT_TRUE(s->IsPlaying.Get());
  EXPECT_TRUE(m->spawner.active);
  m->h.StepFor(60);
  EXPECT_EQ(m->ClientManager(0)->WaveTimer.Get(), 60);
  // Set before the wave runs out, because the bosses take each side's queued health at the moment
  // the phase opens.
  m->spawner.queueHealth = {30, 70};
  m->h.StepFor(60.1);
  EXPECT_TRUE(s->isBossPhase.Get());
  EXPECT_FALSE(m->spawner.active);
  EXPECT_EQ(m->spawner.lastBossHealth, (std::array<int, 2>{30, 70}));
  EXPECT_EQ(s->userBossHealth, 30);
  EXPECT_TRUE(m->ClientManager(1)->isBossPhase.Get());

  // One boss per player has to die, so after the first kill the phase must still be open.
  m->h.OnServer([&] { s->BossKilled(0, 1.0f, 1.0f); });
  EXPECT_TRUE(s->isBossPhase.Get());
  m->h.OnServer([&] { s->BossKilled(1, 1.0f, 1.0f); });
  EXPECT_FALSE(s->isBossPhase.Get());
  EXPECT_TRUE(s->isMobSpawnBlockedPhase.Get());
  // The next wave comes between 1.4 and 1.55 seconds after the last kill. The wave number goes up
  // while play is still off, and play resumes within the following 0.1 seconds.
  m->h.StepFor(1.4);
  EXPECT_EQ(s->Wave.Get(), 0);
  m->h.StepFor(0.15);
  EXPECT_EQ(s->Wave.Get(), 1);
  EXPECT_FALSE(s->IsPlaying.Get());
  m->h.StepFor(0.1);
  EXPECT_TRUE(s->IsPlaying.Get());
  EXPECT_FLOAT_EQ(s->waveDuration, 100);
  // Wave 0's statistics were closed.
  EXPECT_EQ(s->ServerAmountsByWaves[0][1].size(), 1u);
}

TEST(WaveCycleTest, TrojanSplitsAndPuppeteerSpawnsRaiseWhatEndsTheBossPhase) {
  MatchOptions o;
  o.isTutorial = true;  // the tutorial's boss is always the Trojan; no wave timer
  auto m = Started(o);
  BaseGameManager* s = m->ServerManager();
  EXPECT_EQ(s->currentBossIndex.Get(), 3);
  m->h.OnServer([&] {
    s->WaveEnd();  // the base has no timer end: open the phase by hand
    s->ResetBossPhaseExtraChecks(false, true);
    // The second argument decides the case: at 0.5 the Trojan splits and does not count yet, while
    // at 1.0 it counts at once.
    s->BossKilled(0, 0.5f, 1.0f);  // killed on the path: splits
    EXPECT_EQ(m->spawner.trojanSplits, 1);
    EXPECT_EQ(s->bossPhaseEnemyKilled, 0);
    s->MiniBossKilled(0, true, 1.0f);
    s->MiniBossKilled(0, true, 1.0f);
    EXPECT_EQ(s->bossPhaseEnemyKilled, 0);
    s->MiniBossKilled(0, true, 1.0f);  // the third mini-boss counts the Trojan
    EXPECT_EQ(s->bossPhaseEnemyKilled, 1);
    // An enemy sent to the opponent raises the kills needed from 2 to 3, so the phase outlasts
    // both bosses.
    s->PuppeteerSpawnEnemyForOpponent(1, 50, 1);
    EXPECT_EQ(s->bossPhaseEnemyKillsNeeded, 3);
    s->BossKilled(1, 1.0f, 1.0f);  // a Trojan at the end of the path counts at once
    EXPECT_TRUE(s->isBossPhase.Get());
    // This is the third and last kill: the split Trojan after its three mini-bosses, the whole
    // Trojan, and now the Puppeteer's enemy.
    s->MobKilled(0, 1.0f, false, true, 1.0f);  // the Puppeteer enemy dies
    EXPECT_FALSE(s->isBossPhase.Get());
  });
}

TEST(WaveCycleTest, KillsPayByWaveAndFactorAndPuppeteerEnemiesPayTheirOwner) {
  MatchOptions o;
  o.arena.mobBaseManaReward = 13;
  auto m = Started(o);
  BaseGameManager* s = m->ServerManager();
  m->h.OnServer([&] {
    // Pay is the reward times the wave number plus one, times the factor. At wave 0 that is 13 x
    // 1, at wave 4 it is 13 x 5 = 65.
    EXPECT_EQ(s->KillPay(13, 1.0f), 13);
    s->Wave = 4;
    EXPECT_EQ(s->KillPay(13, 0.5f), 32);  // 65 x 0.5, truncated
    // The enemy dies on player 1's side, but its owner, player 0, gets the full 65 and player 1
    // stays at 100. The 0.3 does not reduce the pay.
    s->MobKilled(1, 0.3f, true, true, 1.0f);
    EXPECT_EQ(s->PlayerMana.ToVector(), (std::vector<int32_t>{100 + 65, 100}));
    EXPECT_EQ(m->spawner.extraMobs, 1);
  });
}

// A reward at the top of its range times a late wave, doubled: the pay and
// the mana it brings stop at int's limit.
TEST(WaveCycleTest, KillPayAndManaSaturateAtTheTopOfTheRewardRange) {
  constexpr int kMax = std::numeric_limits<int>::max();
  MatchOptions o;
  o.arena.mobBaseManaReward = kMax;
  auto m = Started(o);
  BaseGameManager* s = m->ServerManager();
  m->h.OnServer([&] {
    s->Wave = 30;
    // The product with 31 is far beyond int and must stop at the limit instead of wrapping. A
    // factor of 0 still gives 0, and a negative one stops at the lower limit.
    EXPECT_EQ(s->KillPay(kMax, 1.0f), kMax);
    EXPECT_EQ(s->KillPay(kMax, 0.0f), 0);
    EXPECT_EQ(s->KillPay(kMax, -1.0f), std::numeric_limits<int>::min());
    s->MobKilled(0, 1.0f, false, false, 1.0f);
    // The balance is already at the limit after the first kill, so this checks adding to a full
    // balance and to a full running total.
    s->MobKilled(0, 1.0f, false, false, 1.0f, true);  // an explosion pays double
    EXPECT_EQ(s->PlayerMana[0], kMax);
    EXPECT_EQ(s->ServertotalManaGained[0], kMax);
  });
}

TEST(WaveCycleTest, KillsShowTheStolenShareOverTheEnemyWhileTheOpponentSteals) {
  struct Case {
    const char* name;
    EventModifierTypes event;
    float steal;
    bool killerBlocked;
    int killerGets;
    int shown;  // -1: nothing shown
  };
  // A wave-0 monster pays 10; the opponent steals half of what reaches the killer.
  const Case cases[] = {
      {"no steal", EventModifierTypes::NoModifier, 0, false, 10, -1},
      {"half stolen", EventModifierTypes::NoModifier, 50, false, 5, 5},
      {"the event doubles the raw gain too", EventModifierTypes::DoubleMana, 50, false, 10, 10},
      {"a blocked killer shows 0", EventModifierTypes::NoModifier, 50, true, 0, 0},
  };
  // With the event, 10 doubles to 20, half is stolen, and 10 is both kept and shown. A blocked
  // killer has nothing to steal from but still gets a display of 0, which differs from no display
  // at all.
  for (const Case& c : cases) {
    MatchOptions o;
    o.eventModifier = c.event;
    auto m = Started(o);
    BaseGameManager* s = m->ServerManager();
    m->h.OnServer([&] {
      if (c.steal > 0) s->SetManaStealPercentage(c.steal, 30, 1);
      s->SetManaBlockActive(0, c.killerBlocked);
      s->MobKilled(0, 0.4f, false, false, 1.0f, false, platform::Vector3{1, 2, 3});
      EXPECT_EQ(s->PlayerMana[0], 100 + c.killerGets) << c.name;
    });
    if (c.shown < 0) {
      EXPECT_TRUE(m->manaDisplay.shown.empty()) << c.name;
      continue;
    }
    // The assertion leaves the test when the list is empty, so the element read next exists.
    ASSERT_EQ(m->manaDisplay.shown.size(), 1u) << c.name;
    const auto& shown = m->manaDisplay.shown[0];
    EXPECT_EQ(shown.player, 0) << c.name;
    EXPECT_EQ(shown.amount, c.shown) << c.name;
    EXPECT_TRUE(shown.isSteal) << c.name;
    EXPECT_FLOAT_EQ(shown.position.y, 2) << c.name;
  }
}

TEST(WaveCycleTest, ClientsShowTheExecutionerSlashForFourPointFourUnscaledSeconds) {
  auto m = Started();
  BaseGameManager* s = m->ServerManager();
  m->server.boards[1].executionerTarget = std::array<int, 2>{2, 1};
  // Client 0's game time is frozen, so a display timed by scaled time would never end there.
  m->h.client(0).time().SetTimeScale(0);
  m->h.OnServer([&] { s->BossSpell(1, 0, 0); });
  m->h.StepFor(0.1);
  // Player 1's board is client 1's own (side 0) and client 0's other (side 1).
  const std::vector<std::array<int, 2>> slot{{2, 1}};
  EXPECT_EQ(m->clients[1].boards[0].slashesShown, slot);
  EXPECT_EQ(m->clients[0].boards[1].slashesShown, slot);
  EXPECT_TRUE(m->clients[0].boards[0].slashesShown.empty());
  // In all 4.3 seconds have passed here, just short of 4.4; the next 0.2 takes it to 4.5.
  m->h.StepFor(4.2);
  EXPECT_TRUE(m->clients[0].boards[1].slashesEnded.empty());
  m->h.StepFor(0.2);
  EXPECT_EQ(m->clients[0].boards[1].slashesEnded, slot);  // even at time scale 0
  EXPECT_EQ(m->clients[1].boards[0].slashesEnded, slot);

  // A boss kill on that side ends a running display at once; an empty board
  // sends nothing.
  m->h.OnServer([&] { s->BossSpell(1, 0, 0); });
  // Half a second is far from the 4.4 of a full display, so the second end counted below can only
  // come from the boss kill.
  m->h.StepFor(0.5);
  m->h.OnServer([&] { s->BossKilled(1, 1.0f, 1.0f); });
  m->h.StepFor(0.1);
  EXPECT_EQ(m->clients[1].boards[0].slashesEnded.size(), 2u);
  EXPECT_GE(m->server.boards[1].executionerCancels, 1);
  // With no target on the board the server has no slot to show, and client 0's own board must stay
  // without a slash.
  m->server.boards[0].executionerTarget.reset();
  m->h.OnServer([&] { s->BossSpell(0, 0, 0); });
  m->h.StepFor(0.1);
  EXPECT_TRUE(m->clients[0].boards[0].slashesShown.empty());
}

TEST(WaveCycleTest, StoppingPlayEndsRunningExecutionerDisplays) {
  auto m = Started();
  m->server.boards[0].executionerTarget = std::array<int, 2>{4, 2};
  m->h.OnServer([&] { m->ServerManager()->BossSpell(0, 0, 0); });
  m->h.StepFor(0.1);
  m->h.OnClient(0, [&] {
    BaseGameManager* c = GameManager::Instance();
    ASSERT_TRUE(c->executionerSpells[0].IsSpellActive());
    // Called directly on the client's manager, so the display has to end inside this call and not
    // on a later frame.
    c->ChangeIsPlaying(false);
    EXPECT_FALSE(c->executionerSpells[0].IsSpellActive());
  });
  EXPECT_EQ(m->clients[0].boards[0].slashesEnded, (std::vector<std::array<int, 2>>{{4, 2}}));
  // Runs past the 4.4 seconds at which the timer would have ended the display; a second entry
  // would mean it was still alive.
  m->h.StepFor(5);
  EXPECT_EQ(m->clients[0].boards[0].slashesEnded.size(), 1u);  // the cancelled timer never fires
}

TEST(WaveCycleTest, BothPlayersOutInOneFrameFavoursNeitherSide) {
  // The leak handled first in the frame must not decide: over many matches
  // each side wins about half of these ends.
  int player0Wins = 0;
  const int matches = 16;
  for (int k = 0; k < matches; ++k) {
    // The seeds are fixed at 1000, 8919, 16838 and so on, so each run plays the same sixteen
    // matches.
    auto m = Started({}, 1000 + 7919 * k);
    BaseGameManager* s = m->ServerManager();
    m->h.OnServer([&] {
      // Player 0's leak is always handled first. If order decided, one side would win all sixteen
      // matches and fall outside the accepted 4 to 12.
      s->EnemyFinished(0, 5);
      s->EnemyFinished(1, 5);
    });
    m->h.Step();
    ASSERT_TRUE(s->finished());
    player0Wins += s->winnerUserIndex() == 0 ? 1 : 0;
  }
  EXPECT_GE(player0Wins, 4);
  EXPECT_LE(player0Wins, matches - 4);
}

TEST(WaveCycleTest, LeaksTakeLivesDownToZeroAndEndTheMatchOnce) {
  auto m = Started();
  BaseGameManager* s = m->ServerManager();
  int finishes = 0;
  m->h.OnServer([&] {
    s->onFinish = [&](bool, bool) { ++finishes; };
    s->GainHealth(0, 3);
    EXPECT_EQ(s->PlayerHealths[0], 5);  // no gain at 5 lives
    s->EnemyFinished(0, 1);
    s->GainHealth(0, 2);
    // The limit of 5 is tested before the gain and does not cap the result: 5 - 1 = 4 is below it,
    // so the full 2 is added and gives 6.
    EXPECT_EQ(s->PlayerHealths[0], 6);
    s->EnemyFinished(1, 3);
    // Player 1 has 2 lives left after losing 3, and a leak of 7 must stop at 0 instead of going to
    // -5.
    s->EnemyFinished(1, 7);
    EXPECT_EQ(s->PlayerHealths[1], 0);
    EXPECT_FALSE(s->finished());  // decided at the end of the frame
  });
  m->h.Step();
  m->h.OnServer([&] {
    EXPECT_TRUE(s->finished());
    EXPECT_EQ(s->winnerUserIndex(), 0);
    s->EnemyFinished(0, 6);  // after the end leaks cost nothing
    EXPECT_EQ(s->PlayerHealths[0], 6);
  });
  EXPECT_EQ(finishes, 1);
  m->Settle();
  // The synced list stays in the server's player order on both clients, so client 1 finds its own
  // lives at index 1.
  EXPECT_EQ(m->ClientManager(1)->PlayerHealths.ToVector(), (std::vector<int32_t>{6, 0}));
  EXPECT_EQ(m->ClientManager(1)->GetGameState(), GameState::Ending);
  EXPECT_FALSE(m->ClientManager(0)->IsPlaying.Get());
}

TEST(HeroSpellTimerTest, CooldownsFollowTheModifierAndGateTheCast) {
  struct Case {
    int type;
    float pct, expected;
  };
  // The base cooldown is 20 seconds. A percentage of 25 takes off 5 for the generous modifier and
  // adds 5 for the slower one; type -1 leaves it alone.
  for (Case c : {Case{-1, 0, 20}, Case{ArenaModifierType::SPELL_GENEROSITY, 25, 15},
                 Case{ArenaModifierType::SLOWER_SPELLS, 25, 25}}) {
    Loose<BotPvPGameManager> l;
    BotPvPGameManager& g = l.g;
    battle::units::ArenaModifierState mod;
    mod.type = c.type;
    mod.modifierValues["percentage"] = c.pct;
    g.SetCurrentModifier(mod);
    EXPECT_FLOAT_EQ(g.GetDefaultHeroSpellCooldown(0), c.expected);
  }

  auto m = Started();
  BaseGameManager* s = m->ServerManager();
  EXPECT_FALSE(s->HeroSpellEnabled(1));
  m->h.StepFor(19.8);
  EXPECT_FALSE(s->HeroSpellEnabled(1));
  // The value runs from 0 to 1 over the cooldown, so 19.8 of 20 seconds puts it near 0.99.
  EXPECT_GT(s->heroSpellTimerValues[1], 0.95f);
  m->h.StepFor(0.3);
  EXPECT_TRUE(s->HeroSpellEnabled(1));
  EXPECT_FLOAT_EQ(s->GetTweenTimer(1), 1);
  // A cast is counted and starts the cooldown again. The repeat below is refused, so the count
  // stays at 1.
  m->h.OnServer([&] { s->HeroSpellUpdate(1); });
  EXPECT_FALSE(s->HeroSpellEnabled(1));
  EXPECT_EQ(s->ServerHeroSpellUseAmount[1], 1);
  m->h.OnServer([&] { s->HeroSpellUpdate(1); });  // refused while cooling down
  EXPECT_EQ(s->ServerHeroSpellUseAmount[1], 1);
  m->Settle();
  // The client of player 1 saw its own spell enabled, then disabled again.
  EXPECT_FALSE(m->ClientManager(1)->HeroSpellEnabled(0));
}

TEST(BossSpellTest, FinalBossSpellListWrapsAfterItsTwentiethCast) {
  Loose<BotCoOpGameManager> l;
  BotCoOpGameManager& g = l.g;
  g.currentBossIndex = 7;
  // Twenty entries repeating 0 to 4. Casts 0 to 19 use them in order, and casts 20 and 21 start
  // over at the first two.
  for (int i = 0; i < 20; ++i) g.finalBossRandomSpellIndexes.push_back(i % 5);
  std::vector<int> casts;
  for (int i = 0; i < 22; ++i) casts.push_back(g.BossSpellIndex(0));
  EXPECT_EQ(casts[20], casts[0]);
  EXPECT_EQ(casts[21], casts[1]);
  EXPECT_EQ(g.BossSpellIndex(1), 0);  // each player has its own position
  // Any spell list left over from the final boss must not be used for boss 6, which gets -1.
  g.currentBossIndex = 6;
  EXPECT_EQ(g.BossSpellIndex(0), -1);
}

TEST(WaveCycleTest, ModifierChangeSwapsTheBoardsTilesAndGiftsManaToBoth) {
  auto m = Started();
  BaseGameManager* s = m->ServerManager();
  auto& boards = m->server.boards;
  const auto modifier = [](int type, float amount = 0) {
    units::ArenaModifierState a;
    a.id = type;
    a.type = type;
    a.modifierValues["amount"] = amount;
    return a;
  };
  m->h.OnServer([&] {
    // Remembers the counts so far, so that tiles laid while the match started do not disturb the
    // checks.
    const int lays0 = boards[0].buffSlotLays, lays1 = boards[1].buffSlotLays;
    const auto damageTiles = modifier(19);
    s->SetCurrentModifier(damageTiles);
    // OnModifierChange takes only the previous modifier, or null for none, and reads the new one
    // from the manager. SetCurrentModifier therefore has to come first.
    s->OnModifierChange(nullptr);
    EXPECT_EQ(boards[0].buffSlotLays, lays0 + 1);
    EXPECT_EQ(boards[1].buffSlotLays, lays1 + 1);

    // A gift of 30.9 after the tiles: the tiles go, 30 mana each, no tiles laid.
    const std::vector<int32_t> mana = s->PlayerMana.ToVector();
    // Blocks player 0 beforehand: the change must lift the block, and both players must get the
    // gift.
    s->SetManaBlockActive(0, true);
    s->SetCurrentModifier(modifier(ArenaModifierType::MANA_GIFT, 30.9f));
    s->OnModifierChange(&damageTiles);
    EXPECT_EQ(boards[0].buffSlotRemovals.back(), 19);
    EXPECT_EQ(boards[1].buffSlotRemovals.back(), 19);
    EXPECT_FALSE(s->GetManaBlockActive(0));
    EXPECT_EQ(s->PlayerMana.ToVector(), (std::vector<int32_t>{mana[0] + 30, mana[1] + 30}));
    EXPECT_EQ(boards[0].buffSlotLays + boards[1].buffSlotLays, lays0 + lays1 + 2);

    // The mana blocker lays its tiles on one board only.
    s->SetCurrentModifier(modifier(ArenaModifierType::MANA_BLOCKER_TILE));
    s->OnModifierChange(nullptr);
    // The sum is checked because the rule is one board, whichever it is: two more lays would mean
    // both got tiles.
    EXPECT_EQ(boards[0].buffSlotLays + boards[1].buffSlotLays, lays0 + lays1 + 3);
  });
}

TEST(WaveCycleTest, ModifierChangeRunsTheSkyRiseTimersAndTheMergeRankMarks) {
  auto m = Started();
  BaseGameManager* s = m->ServerManager();
  auto& boards = m->server.boards;
  const auto modifier = [](int type) {
    units::ArenaModifierState a;
    a.id = type;
    a.type = type;
    return a;
  };
  m->h.OnServer([&] {
    const auto skyRise = modifier(ArenaModifierType::CHANGE_UNIT_TYPE);
    s->SetCurrentModifier(skyRise);
    s->OnModifierChange(nullptr);
    s->OnModifierChange(nullptr);  // the timers run already: not started twice
    EXPECT_EQ(boards[0].arenaTimerStarts, 1);
    EXPECT_EQ(boards[1].arenaTimerStarts, 1);
    s->OnModifierChange(&skyRise);  // drawn again: stopped, then started afresh
    EXPECT_EQ(boards[0].arenaTimerStops, 1);
    EXPECT_EQ(boards[1].arenaTimerStarts, 2);

    const auto rankDamage = modifier(ArenaModifierType::MERGE_RANK_DAMAGE);
    s->SetCurrentModifier(rankDamage);
    s->OnModifierChange(&skyRise);
    // Moving to a different modifier leaves the board's timer at -1, whereas drawing the same one
    // again restarted it.
    EXPECT_EQ(boards[1].arenaTimer, -1);
    s->SetCurrentModifier(modifier(ArenaModifierType::MANA_GIFT));
    s->OnModifierChange(&rankDamage);
    // One mark when the modifier comes in and one clearing it when the next replaces it, on both
    // boards.
    EXPECT_EQ(boards[0].rankDamageMarks, (std::vector<bool>{true, false}));
    EXPECT_EQ(boards[1].rankDamageMarks, (std::vector<bool>{true, false}));
  });
}

TEST(WaveCycleTest, BossKillUnderTheMergeRankModifierChangesTheKillersBoard) {
  auto m = Started();
  BaseGameManager* s = m->ServerManager();
  auto& boards = m->server.boards;
  m->h.OnServer([&] {
    units::ArenaModifierState rank;
    rank.type = ArenaModifierType::BOSS_MERGE_RANK;
    // Both amounts are cut toward zero: -1.5 becomes -1, not -2, and 3.7 becomes 3. Only the board
    // of player 1, who made the kill, may receive them.
    rank.modifierValues = {{"amount", -1.5f}, {"unit_count", 3.7f}};
    s->SetCurrentModifier(rank);
    s->BossKilled(1, 1.0f, 1.0f);
    EXPECT_TRUE(boards[0].bossKillRanks.empty());
    EXPECT_EQ(boards[1].bossKillRanks, (std::vector<std::array<int, 2>>{{-1, 3}}));
  });
}

}  // namespace
}  // namespace battle::flow
