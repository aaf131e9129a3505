#include <gtest/gtest.h>

#include <memory>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <tuple>

#include "battle/bot/bot_manager.h"
#include "battle/bot/bot_match.h"
#include "battle/bot/bot_match_hooks.h"
#include "battle/bot/bot_tutorial.h"
#include "battle/bot/manager_bot_port.h"
#include "battle/flow/game_manager.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "platform/engine/game_object.h"
#include "tests/support/bot/fake_bot_match.h"
#include "tests/support/flow/flow_match.h"
#include "tests/support/flow/real_match.h"
#include "tests/support/source_files.h"

namespace battle::bot {
namespace {

using core::lobby::BotDeckSO;
using testing::UnitsBoardPort;

std::string KindId(int kind) { return std::string("k").append(std::to_string(kind)); }

BotDeckSO Deck(std::string name, std::vector<int> kinds, core::BotDifficulty level) {
  BotDeckSO d;
  d.name = std::move(name);
  d.pvpDeck = true;
  d.botDifficulty = level;
  for (size_t k = 0; k < 5; ++k) d.units[k] = {0, KindId(kinds[k]), 3, 0};
  d.hero = {0, "h3", 2, 0};
  return d;
}

struct MatchOutcome {
  bool setUp = false;
  bool finished = false;
  int winner = -1;
  std::string deckName;
  int avatar = -1;
  std::string log;  // the bot's board once a second
};

// A bot match on the match server of the harness: the real match manager
// with its wave cycle, the bot's deck chosen by the bot set-up, the bot
// acting through the manager, the spawner's bosses killed by the test and
// leaks scripted by the test until player 0 runs out of lives.
MatchOutcome PlayBotMatch(const core::lobby::BotSections& sections, int seconds) {
  flow::MatchOptions options;
  options.isBotGamePlay = true;
  for (int k = 0; k < 64; ++k) options.unitIds.push_back(KindId(k));
  for (int h = 0; h < 9; ++h) options.heroIds.push_back(std::string("h").append(std::to_string(h)));
  flow_test::FlowMatch m(options);
  m.Start();
  MatchOutcome out;
  std::unique_ptr<UnitsBoardPort> ports[2];
  std::unique_ptr<ManagerBotPort> port;
  std::unique_ptr<ManagerBotSetupHost> host;
  BotMatchSetup setup;
  BotManager* bot = nullptr;
  flow::BaseGameManager* manager = m.ServerManager();
  m.h.OnServer([&] {
    ports[0] = std::make_unique<UnitsBoardPort>(true);
    ports[1] = std::make_unique<UnitsBoardPort>(false);
    manager->SetBoards(ports[0].get(), ports[1].get());
    manager->SetMatchSeedSource([] { return 123456; });
  });
  // The variant's set-up runs once player 0's data has been applied.
  m.SetUpPlayers();
  m.h.OnServer([&] {
    std::vector<BotAvatar> avatars;
    for (int k = 0; k < 64; ++k) avatars.push_back({500 + k, false, k});
    for (int h = 0; h < 9; ++h) avatars.push_back({600 + h, true, h});
    host = std::make_unique<ManagerBotSetupHost>(*manager, "Bot", [](const platform::Error&) {}, avatars);
    BotMatchMakingInput input;
    input.userTrophy = 1200;
    input.userWinRate = 50;
    auto task = setup.StartInitializeGameManager(input, sections, nullptr, nullptr, std::nullopt,
                                                 m.h.server().random(), *host);
    EXPECT_TRUE(task.IsCompleted());
    out.setUp = task.Result();
    out.deckName = manager->syncBotDeckName.Get();
    out.avatar = manager->opponentAvatarID;
  });
  m.Settle();
  if (!out.setUp) return out;
  m.h.OnServer([&] {
    BotMatchSources sources;
    sources.enemyCount = [&](int) { return 3 + manager->Wave.Get(); };
    sources.enemyCompletion = [](int) { return 0.3f; };
    sources.firstPlayerTrophy = [] { return 1200; };
    port = std::make_unique<ManagerBotPort>(
        *manager, std::array<units::Board*, 2>{&ports[0]->board, &ports[1]->board},
        std::array<flow::BoardPort*, 2>{ports[0].get(), ports[1].get()}, std::move(sources));
    bot = m.h.server().CreateGameObject("bot")->AddComponent<BotManager>();
    bot->SetMatch(port.get());
    manager->StartMatch();
  });
  double t = 0;
  int lastLeak = 0;
  while (t < seconds && !manager->finished()) {
    m.h.OnServer([&] {
      if (!bot->isBotStarted && manager->Wave.Get() == 0 && manager->IsPlaying.Get()) bot->StartBotGameplay(false);
      if (manager->GetIsBossPhase() && m.spawner.bossSpawns > 0) {
        manager->BossKilled(0, 1.0f, 1.0f);
        manager->BossKilled(1, 1.0f, 1.0f);
      }
      // The idle person leaks a life every 40 s; the mana of kills keeps
      // coming to the bot.
      if (static_cast<int>(t) / 40 > lastLeak && manager->IsPlaying.Get()) {
        lastLeak = static_cast<int>(t) / 40;
        manager->EnemyFinished(0, 1);
      }
      if (static_cast<int>(t * 30) % 30 == 0) {
        manager->MobKilled(1, 1.0f, false, false, 1.0f);
        std::ostringstream line;
        for (units::Unit* u : ports[1]->board.ActiveUnits()) line << u->Index() << ':' << u->MergeLevel() << ' ';
        out.log += line.str() + "| " + std::to_string(manager->PlayerMana[1]) + "\n";
      }
    });
    m.h.Step();
    t += m.h.options().frameSeconds;
  }
  out.finished = manager->finished();
  out.winner = manager->winnerUserIndex();
  return out;
}

TEST(BotPvPMatch, BotPlaysToAResultThroughTheManagerAndRepeatsExactly) {
  core::lobby::BotSections sections;
  sections.BotDecks = {Deck("Steady", {1, 2, 3, 12, 14}, core::BotDifficulty::Normal)};
  MatchOutcome first = PlayBotMatch(sections, 400);
  ASSERT_TRUE(first.setUp);
  EXPECT_EQ(first.deckName, "Steady");
  // One of the deck's units or its hero.
  EXPECT_TRUE((first.avatar >= 501 && first.avatar <= 514) || first.avatar == 603) << first.avatar;
  EXPECT_TRUE(first.finished);
  EXPECT_EQ(first.winner, 1);
  // The bot filled and merged its board through the manager.
  EXPECT_NE(first.log.find("1:2"), std::string::npos) << first.log.substr(0, 2000);
  if (std::getenv("BOT_MATCH_LOG")) std::cout << first.log;

  MatchOutcome second = PlayBotMatch(sections, 400);
  EXPECT_EQ(second.log, first.log);
}

TEST(BotPvPMatch, NoDeckForThePlayerAbortsTheStart) {
  core::lobby::BotSections sections;
  sections.BotDecks = {Deck("Far away", {1, 2, 3, 12, 14}, core::BotDifficulty::Normal)};
  sections.BotDecks[0].minTrophy = 5000;
  MatchOutcome out = PlayBotMatch(sections, 5);
  EXPECT_FALSE(out.setUp);
  EXPECT_TRUE(out.deckName.empty());
}

}  // namespace
}  // namespace battle::bot

namespace battle::bot {
namespace {

const BotMatchContent& ProjectBotContent() {
  static const BotMatchContent content = [] {
    auto loaded = BotMatchContent::Load(test_support::SourcePath("data"));
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().message);
    return loaded.ok() ? std::move(loaded.value()) : BotMatchContent{};
  }();
  return content;
}

struct Played {
  BotMatchResult result;
  std::string trace;  // the summary values once a simulated second
};

Played PlayRealBotMatch(int32_t seed) {
  Played out;
  BotMatchOptions options;
  options.seed = seed;
  options.onStatus = [&](const BotMatchStatus& s) {
    std::ostringstream line;
    line << s.wave << ' ' << s.bossPhase << ' ' << s.lives[0] << ' ' << s.lives[1] << ' ' << s.mana[0] << ' '
         << s.mana[1] << ' ' << s.units[0] << ' ' << s.units[1] << '\n';
    out.trace += line.str();
  };
  auto r = RunBotMatch(options, ProjectBotContent());
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
  if (r.ok()) out.result = r.value();
  return out;
}

// A mirrored match (one deck, both sides' streams and bots seeded alike):
// the game must treat both sides the same, sampled every tenth of a second,
// whatever the deck; which board updates first in a frame must not show.
TEST(BotAgainstBot, MirroredMatchesKeepBothSidesEqual) {
  for (int32_t seed : {1, 2, 3, 5, 7, 11, 16, 23}) {
    BotMatchOptions options;
    options.seed = seed;
    options.mirrored = true;
    options.timeLimit = 240;  // the first waves and a boss
    options.statusInterval = 0.1;
    int samples = 0;
    std::string firstDifference;
    options.onStatus = [&](const BotMatchStatus& s) {
      ++samples;
      if (firstDifference.empty()) firstDifference = SideDifference(s);
    };
    auto r = RunBotMatch(options, ProjectBotContent());
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r.value().decks[0], r.value().decks[1]);
    EXPECT_GE(r.value().last.enemiesDone[0], 40) << seed;  // the waves did play
    EXPECT_GT(samples, 1000) << seed;
    EXPECT_EQ(firstDifference, "") << seed << " " << r.value().decks[0];
  }
}

// Two bots on the real boards, enemies and attacks of the project's data.
TEST(BotAgainstBot, AMatchFromAFixedSeedEndsWithAResultAndRepeatsExactly) {
  const Played first = PlayRealBotMatch(4244);
  ASSERT_TRUE(first.result.finished) << first.trace.substr(first.trace.size() > 3000 ? first.trace.size() - 3000 : 0);
  EXPECT_TRUE(first.result.winner == 0 || first.result.winner == 1);
  EXPECT_EQ(first.result.last.lives[static_cast<size_t>(1 - first.result.winner)], 0);
  EXPECT_GT(first.result.last.lives[static_cast<size_t>(first.result.winner)], 0);
  EXPECT_FALSE(first.result.decks[0].empty());
  EXPECT_FALSE(first.result.decks[1].empty());
  // Both bots summoned and merged on their boards.
  EXPECT_GE(first.result.last.units[0], 5);
  EXPECT_GE(first.result.last.units[1], 5);
  if (std::getenv("BOT_MATCH_LOG")) std::cout << first.trace;

  const Played second = PlayRealBotMatch(4244);
  EXPECT_EQ(second.trace, first.trace);
  EXPECT_EQ(second.result.winner, first.result.winner);
  EXPECT_EQ(second.result.frames, first.result.frames);
  EXPECT_EQ(second.result.decks, first.result.decks);
}

// Matches that once ran to the time limit: a Pirate's stuns grew longer with
// every stun the boss had taken, so the one boss on player 0's path (healed by
// the units its spell had hacked) stood still for good, no enemy died and
// player 0's bot waited for mana that never came. Each must end with a winner
// long before the limit.
TEST(BotAgainstBot, BossPhasesWithPiratesEndWithAWinner) {
  struct Case {
    int32_t seed, trophy;
    int arena;
    const char* opponent;
  };
  for (const Case& c : {Case{503927, 350, 1, "Gnome Plain"}, Case{101349, 250, 0, "Beach Brewers"}}) {
    BotMatchOptions options;
    options.seed = c.seed;
    options.trophy = c.trophy;
    options.arenaIndex = c.arena;
    options.decks = {"Beach Raiders", c.opponent};
    auto r = RunBotMatch(options, ProjectBotContent());
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_TRUE(r.value().finished) << c.seed << ": still running at " << r.value().seconds << " s, wave "
                                    << r.value().last.wave;
    EXPECT_TRUE(r.value().winner == 0 || r.value().winner == 1) << c.seed;
    EXPECT_LT(r.value().seconds, 1200) << c.seed;
  }
}

// A level-5 Blizzard's storm freezes every enemy on the path for as long as
// it waits between storms: unless a freeze leaves its enemy free for a while
// after it, the path stands still for good and the match runs to the limit
// (Uber Storm against Uber Guard, either side first, once did).
TEST(BotAgainstBot, AStormThatFreezesAsOftenAsAFreezeLastsStillEndsWithAWinner) {
  BotMatchContent content = ProjectBotContent();
  for (auto& deck : content.bots.BotDecks)
    if (deck.name == "Uber Storm")
      for (auto& card : deck.units)
        if (card.id == "unit_blizzard") card.rankLevel = 5;
  for (const auto& [seed, first, second] :
       {std::tuple{3, "Uber Storm", "Uber Guard"}, std::tuple{8, "Uber Guard", "Uber Storm"}}) {
    BotMatchOptions options;
    options.seed = seed;
    options.trophy = 3200;
    options.arenaIndex = 7;
    options.decks = {first, second};
    auto r = RunBotMatch(options, content);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_TRUE(r.value().finished && (r.value().winner == 0 || r.value().winner == 1))
        << seed << ": still running at " << r.value().seconds << " s, wave " << r.value().last.wave;
    EXPECT_LT(r.value().seconds, 1800) << seed;
  }
}

}  // namespace
}  // namespace battle::bot

namespace battle::bot {
namespace {

TEST(TutorialMatch, BothSidesPlayTheFirstFiveKindsAtLevelZero) {
  flow::MatchOptions options;
  options.isBotGamePlay = true;
  options.isTutorial = true;
  for (int k = 0; k < 10; ++k) options.unitIds.push_back(std::string("k").append(std::to_string(k)));
  for (int h = 0; h < 9; ++h) options.heroIds.push_back(std::string("h").append(std::to_string(h)));
  flow_test::FlowMatch m(options);
  m.Start();
  m.h.OnServer([&] {
    flow::BaseGameManager* g = m.ServerManager();
    g->opponentHeroSpellCooldownReduction = 7;
    SetTutorialMatchMakingData(*g, "Tutor");
    ASSERT_EQ(g->userBattleDeck.size(), 5u);
    ASSERT_EQ(g->opponentBattleDeck.size(), 5u);
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(g->userBattleDeck[static_cast<size_t>(k)].index, k);
      EXPECT_EQ(g->userBattleDeck[static_cast<size_t>(k)].rankLevel, 0);
      EXPECT_EQ(g->opponentBattleDeck[static_cast<size_t>(k)].index, k);
    }
    EXPECT_EQ(g->userBattleHero.index, 4);
    EXPECT_EQ(g->opponentBattleHero.index, 3);
    EXPECT_EQ(g->opponentAvatarID, 0);
    EXPECT_EQ(g->opponentName, "Tutor");
    EXPECT_EQ(g->opponentHeroSpellCooldownReduction, 7);
    EXPECT_TRUE(g->decksAlreadyGenerated);
    // The boards got the decks.
    EXPECT_EQ(m.server.boards[0].deck.size(), 5u);
    EXPECT_EQ(m.server.boards[1].deck.size(), 5u);
  });
}

// The end shows its message for 3 s of unscaled time even at a slow time
// scale, then finishes with the local win and stops the local server.
TEST(TutorialMatch, EndWaitsThreeUnscaledSecondsThenFinishesWithALocalWin) {
  const auto folder = std::filesystem::temp_directory_path() / ("mtd-tutorial-end-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    platform::SettingsStore settings(folder / "settings.json");
    platform::engine::Runtime rt;
    platform::engine::Runtime::Scope scope(rt);
    rt.time().SetTimeScale(0.1f);
    std::vector<std::string> calls;
    flow::MatchResultValues result;
    TutorialEndHost host;
    host.showStepCompleted = [&](const std::string&) { calls.push_back("show"); };
    host.hideStepCompleted = [&] { calls.push_back("hide"); };
    host.finish = [&](const flow::MatchResultValues& r) {
      result = r;
      calls.push_back(settings.GetInt(FIRST_TUTORIAL_MATCH_FINISHED) == 1 ? "finish(flag stored)" : "finish");
    };
    host.setFirstTutorialMatchFinished = [&] { calls.push_back("flag"); };
    host.killLocalServer = [&] { calls.push_back("kill"); };
    StartTutorialMatchEnd(settings, host);
    for (int i = 0; i < 89; ++i) rt.Step(1.0f / 30.0f);  // 2.97 s
    EXPECT_EQ(calls, std::vector<std::string>{"show"});
    for (int i = 0; i < 3; ++i) rt.Step(1.0f / 30.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"show", "hide", "finish(flag stored)", "flag", "kill"}));
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.winRate, 100);
    EXPECT_TRUE(result.isOnlineMatch);
    EXPECT_FALSE(result.isCoopMatch);
    EXPECT_TRUE(result.chestEarned);
    EXPECT_TRUE(result.chestId.empty());
    EXPECT_EQ(result.firstCurrencyChange + result.secondCurrencyChange + result.opponentTrophyChange, 0);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace battle::bot

namespace battle::bot {
namespace {

// The hooks start the bot only once the first wave plays, and pass it the
// match's notices.
TEST(BotMatchHooksTest, StartsTheBotWhenTheFirstWavePlays) {
  flow::MatchOptions options;
  options.isBotGamePlay = true;
  for (int k = 0; k < 64; ++k) options.unitIds.push_back(std::string("k").append(std::to_string(k)));
  for (int h = 0; h < 9; ++h) options.heroIds.push_back(std::string("h").append(std::to_string(h)));
  flow_test::FlowMatch m(options);
  m.Start();
  std::unique_ptr<testing::UnitsBoardPort> boards[2];
  std::unique_ptr<ManagerBotPort> port;
  BotManager* bot = nullptr;
  flow::BaseGameManager* manager = m.ServerManager();
  m.h.OnServer([&] {
    boards[0] = std::make_unique<testing::UnitsBoardPort>(true);
    boards[1] = std::make_unique<testing::UnitsBoardPort>(false);
    manager->SetBoards(boards[0].get(), boards[1].get());
  });
  m.SetUpPlayers();
  m.h.OnServer([&] {
    manager->SetBattleData("Bot", manager->userBattleDeck, manager->userBattleHero, 0, 0);
    port = std::make_unique<ManagerBotPort>(
        *manager, std::array<units::Board*, 2>{&boards[0]->board, &boards[1]->board},
        std::array<flow::BoardPort*, 2>{boards[0].get(), boards[1].get()});
    bot = m.h.server().CreateGameObject("bot")->AddComponent<BotManager>();
    bot->SetMatch(port.get());
    m.h.server().CreateGameObject("hooks")->AddComponent<BotMatchHooks>(manager, std::array<BotManager*, 2>{nullptr, bot});
  });
  m.h.StepFor(1.0);
  EXPECT_FALSE(m.h.OnServer([&] { return bot->isBotStarted; }));
  m.h.OnServer([&] { manager->StartMatch(); });
  m.h.StepFor(0.5);
  EXPECT_TRUE(m.h.OnServer([&] { return bot->isBotStarted; }));
  EXPECT_EQ(m.h.OnServer([&] { return manager->Wave.Get(); }), 0);
  // The match passes its path notices on to the bot.
  m.h.OnServer([&] { manager->EnemyPassedThreeQuarter(1); });
  EXPECT_TRUE(m.h.OnServer([&] { return bot->isMyMobsPassedThreeQuarter; }));
  EXPECT_FALSE(m.h.OnServer([&] { return bot->isOpponentMobsPassedThreeQuarter; }));
  // A rocket or curse thrown at a board reaches the bot of that board only.
  m.h.OnServer([&] { manager->PassBotAfterAction(0); });
  EXPECT_FALSE(m.h.OnServer([&] { return bot->_botUnitTargeted; }));
  m.h.OnServer([&] { manager->PassBotAfterAction(1); });
  EXPECT_TRUE(m.h.OnServer([&] { return bot->_botUnitTargeted; }));
}


// The bot's port reads the buffs the match server's units hold: a Chameleon
// that copied a unit, the unit a Nurse cheered and every unit of the board
// the opponent's Clock slows, each as the real kind rules left them after
// the players' own merge commands.
TEST(BotMatchPort, BuffSourcesReadTheServersUnits) {
  using core::UnitName;
  auto k = [](UnitName n) { return static_cast<int>(n); };
  flow_test::RealMatch m;
  m.Start(5150, {{{k(UnitName::CLOCK), k(UnitName::ARCHER), k(UnitName::BOLT), k(UnitName::ICE), k(UnitName::COBRA)},
                  {k(UnitName::CHAMELEON), k(UnitName::NURSE), k(UnitName::ARCHER), k(UnitName::BOLT),
                   k(UnitName::FIRE_DRAGON)}}});
  m.h.StepFor(1.0);
  // Player 1: Chameleon on tower 0, Archer 3, Nurse 6, Bolt 9, a second Bolt 12.
  m.h.OnServer([&] {
    for (const auto& [deckSlot, tower] : {std::pair{0, 0}, {2, 3}, {1, 6}, {3, 9}, {3, 12}})
      m.server->boardPort(1).GenerateTutorialUnit(deckSlot, tower, 1);
  });
  m.h.StepFor(0.5);
  auto port = m.h.OnServer([&] { return MakeBotPort(*m.ServerManager(), *m.server, 0, 1); });
  struct Seen {
    std::vector<int> chameleon, nurse, clock;
    bool operator==(const Seen&) const = default;
  };
  auto seen = [&](int board) {
    return m.h.OnServer([&] {
      Seen r;
      for (units::Unit* u : m.server->unitManager(board).board().ActiveUnits()) {
        if (port->HasChameleonBuff(*u)) r.chameleon.push_back(u->TowerIndex());
        if (port->HasNurseBuff(*u)) r.nurse.push_back(u->TowerIndex());
        if (port->HasClockDebuff(*u)) r.clock.push_back(u->TowerIndex());
      }
      return r;
    });
  };
  EXPECT_EQ(seen(1), Seen{});

  // The Chameleon copies the Archer, the Nurse cheers the first Bolt.
  m.AsPlayer(1, [](flow_test::ScriptedPlayer& p) { p.CmdMerge(0, 0, 1, 0); });
  m.h.StepFor(0.5);
  m.AsPlayer(1, [](flow_test::ScriptedPlayer& p) { p.CmdMerge(2, 0, 3, 0); });
  m.h.StepFor(0.5);
  ASSERT_EQ(m.h.OnServer([&] { return m.server->unit(1, 0).Index(); }), k(UnitName::ARCHER));
  EXPECT_EQ(seen(1), (Seen{{0}, {9}, {}}));

  // Player 0's Clock slows every unit of player 1's board, none of its own.
  m.h.OnServer([&] { m.server->boardPort(0).GenerateTutorialUnit(0, 0, 1); });
  m.h.StepFor(0.5);
  EXPECT_EQ(seen(1), (Seen{{0}, {9}, {0, 3, 9, 12}}));
  EXPECT_EQ(seen(0), Seen{});
}

}  // namespace
}  // namespace battle::bot
