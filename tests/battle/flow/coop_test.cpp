#include <gtest/gtest.h>

#include <algorithm>

#include "battle/flow/coop_game_managers.h"
#include "battle/flow/player_battle_manager.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "platform/base/settings_store.h"
#include "tests/support/flow/flow_match.h"

namespace battle::flow {
namespace {

using flow_test::FlowMatch;

struct Analytics : core::AnalyticsServices {
  struct Event {
    std::string name;
    std::optional<std::string> page;
    nlohmann::json properties;
  };
  std::vector<Event> events;
  void LogEvent(const std::string& name, const std::optional<std::string>& page, const nlohmann::json& p,
                const std::optional<std::string>&, const std::optional<std::map<std::string, std::string>>&) override {
    events.push_back({name, page, p});
  }
  std::string GetCurrentPageString() const override { return "Coop"; }
};

core::lobby::CoopWaveData Row(int mobs, int bosses, int keys) {
  core::lobby::CoopWaveData r;
  r.monster_count = mobs;
  r.boss_count = bosses;
  r.key_count = keys;
  return r;
}

MatchOptions CoopOptions() {
  MatchOptions o;
  o.isCoOpGamePlay = true;
  o.unitIds = {"u0", "u1", "u2", "u3", "u4", "u5", "u6", "u7", "u8", "u9", "u10", "u11", "u12", "u13", "u14"};
  o.heroIds = {"h0", "h1", "h2", "h3", "h4", "h5"};
  // Waves 0-2 mobs, 3 a boss wave, 4 mobs, 5 a boss wave, 6 the final boss.
  o.coopWaves = {Row(8, 0, 1), Row(8, 0, 1), Row(8, 0, 2), Row(4, 1, 2), Row(8, 0, 3), Row(0, 1, 3), Row(0, 1, 4)};
  return o;
}

BaseCoOpGameManager* Coop(FlowMatch& m) { return dynamic_cast<BaseCoOpGameManager*>(m.ServerManager()); }

// The match started, players 0 and 1 each holding three decks (kinds
// 10+d... on deck d); player 1's default deck is 2. The server's co-op
// manager, or null.
BaseCoOpGameManager* StartWithPlayers(FlowMatch& m) {
  m.Start();
  m.h.OnServer([&] {
    std::vector<ServerPlayer> ps(2);
    for (int p = 0; p < 2; ++p) {
      ps[p].Username = p == 0 ? "alice" : "bob";
      ps[p].UserId = p == 0 ? "u0" : "u1";
      ps[p].DefaultDeckIndex = p == 0 ? 0 : 2;
      for (int d = 0; d < 3; ++d) {
        ServerPlayerDeck deck;
        for (int k = 0; k < 5; ++k) {
          deck.UnitIndexes.push_back(d * 5 + k);
          deck.UnitLevels.push_back(1 + d);
        }
        deck.HeroIndex = d;
        deck.HeroLevel = 1;
        ps[p].Decks.push_back(deck);
      }
      ps[p].Deck = ps[p].Decks[static_cast<size_t>(ps[p].DefaultDeckIndex)];
    }
    auto task = GameManager::Instance()->SetServerPlayerData(ps, false, false);
    EXPECT_TRUE(task.IsCompleted());
  });
  m.Settle();
  return Coop(m);
}

// The match started by the deck selection's countdown with nobody's choice;
// null (and a failure) when it did not start.
BaseCoOpGameManager* StartByCountdown(FlowMatch& m) {
  BaseCoOpGameManager* s = StartWithPlayers(m);
  if (!s) {
    ADD_FAILURE() << "no co-op manager";
    return nullptr;
  }
  m.h.OnServer([&] { s->AutoStartDeckSelection(); });
  m.h.StepFor(11.5);
  if (!s->coopGameStarted()) {
    ADD_FAILURE() << "the countdown did not start the match";
    return nullptr;
  }
  return s;
}

// Two people: commands are taken only for the sender's own player and a
// deck index in range; the second reporter starts the server's countdown;
// at its end a player who never chose plays the default deck, taken from
// the server's record; then the match starts.
TEST(CoopDeckSelection, TheServersCountdownStartsTheMatchWithTheServersDecks) {
  FlowMatch m(CoopOptions());
  BaseCoOpGameManager* s = StartWithPlayers(m);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->opponentBattleDeck.empty() || !s->decksAlreadyGenerated);

  m.h.OnClient(0, [&] { dynamic_cast<BaseCoOpGameManager*>(GameManager::Instance())->CallOf<command::ReadyForDeckSelection>()(0, 1); });
  m.h.OnClient(FlowMatch::OUTSIDER, [&] {
    dynamic_cast<BaseCoOpGameManager*>(GameManager::Instance())->CallOf<command::UpdateDeckSelection>()(0, 2);
  });
  m.h.OnClient(1, [&] { dynamic_cast<BaseCoOpGameManager*>(GameManager::Instance())->CallOf<command::ReadyForDeckSelection>()(0, 2); });
  m.Settle();
  EXPECT_EQ(s->selectedDeckIndexes[0], 1);
  EXPECT_FALSE(s->timerStarted);  // one reporter so far
  // Player 1 reports with an impossible deck: listed, but nothing chosen.
  m.h.OnClient(1, [&] { dynamic_cast<BaseCoOpGameManager*>(GameManager::Instance())->CallOf<command::ReadyForDeckSelection>()(1, 9); });
  m.Settle();
  EXPECT_TRUE(s->timerStarted);
  EXPECT_EQ(s->selectedDeckIndexes[1], -1);
  EXPECT_EQ(Coop(m) ? m.h.OnClient(0, [] {
    return dynamic_cast<BaseCoOpGameManager*>(GameManager::Instance())->selectedDeckIndexes[0];
  }) : -2, 1);  // the clients mirror the choices
  // A confirmation sends a deck; the server takes its own record instead.
  m.h.OnClient(0, [&] {
    dynamic_cast<BaseCoOpGameManager*>(GameManager::Instance())->CallOf<command::ClientReady>()(0, 5, 9, {14, 14, 14, 14, 14}, {9, 9, 9, 9, 9});
  });
  m.Settle();
  EXPECT_TRUE(s->isPlayersReady[0]);
  EXPECT_FALSE(s->coopGameStarted());
  EXPECT_EQ(s->userBattleDeck[0].index, 5);  // deck 1 of player 0
  EXPECT_EQ(s->userBattleHero.index, 1);
  m.h.StepFor(11.5);
  EXPECT_TRUE(s->coopGameStarted());
  EXPECT_TRUE(s->isPlayersReady[1]);
  EXPECT_EQ(s->opponentBattleDeck[0].index, 10);  // player 1's default deck 2
  EXPECT_EQ(s->opponentBattleDeck[0].rankLevel, 3);
  EXPECT_TRUE(s->decksAlreadyGenerated);
  EXPECT_TRUE(s->isGameStarted.Get());
}

// Each co-op row posted on a phone goes out on the co-op manager under its
// own call and reaches its own handler as the sender's own. The same call
// from that phone naming the partner's index is refused: the server takes
// the player from the connection.
TEST(CoopDeckSelection, EveryRowPostedOnTheCoopManagerReachesItsOwnHandlerAndNoOtherPlayers) {
  FlowMatch m(CoopOptions());
  BaseCoOpGameManager* s = StartWithPlayers(m);
  ASSERT_NE(s, nullptr);
  auto phone = [] { return dynamic_cast<BaseCoOpGameManager*>(GameManager::Instance()); };
  m.h.OnClient(1, [&] { phone()->networkLocalPlayerIndex = [] { return 1; }; });
  auto reported = [&](int p) {
    return std::count(s->readyPlayerIndexes.begin(), s->readyPlayerIndexes.end(), p) == 1;
  };
  struct Case {
    MatchCommand command;
    std::function<void()> ownTaken, partnerUntouched;
  };
  const Case cases[] = {
      {command::ReadyForDeckSelection{1}, [&] { EXPECT_TRUE(reported(1) && s->selectedDeckIndexes[1] == 1); },
       [&] { EXPECT_TRUE(!reported(0) && s->selectedDeckIndexes[0] == -1); }},
      {command::UpdateDeckSelection{2}, [&] { EXPECT_EQ(s->selectedDeckIndexes[1], 2); },
       [&] { EXPECT_EQ(s->selectedDeckIndexes[0], -1); }},
      // The server plays its own record of player 1's deck 2, not the sent cards.
      {command::ClientReady{5, 9, {14, 14, 14, 14, 14}, {9, 9, 9, 9, 9}},
       [&] {
         EXPECT_TRUE(s->isPlayersReady[1]);
         EXPECT_EQ(s->opponentBattleDeck.at(0).index, 10);
       },
       [&] { EXPECT_FALSE(s->isPlayersReady[0]); }},
  };
  static_assert(sizeof(cases) / sizeof(cases[0]) == command::OnCoOp::kSize, "one case per row");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::visit([](const auto& row) { return std::string(row.kName); }, c.command));
    // Phone 1 writes the row as it would, but with player 0's index.
    m.h.OnClient(1, [&] {
      std::visit(
          [&](const auto& row) {
            using Row = std::decay_t<decltype(row)>;
            if constexpr (command::OnCoOp::kHas<Row>) {
              auto wire = row.Encode(phone());
              ASSERT_TRUE(wire.has_value());
              std::get<0>(*wire) = 0;
              std::apply(phone()->CallOf<Row>(), *wire);
            }
          },
          c.command);
    });
    m.Settle();
    c.partnerUntouched();
    m.h.OnClient(1, [&] { DeliverCommand(PlayerBattleManager::Local(), c.command); });
    m.Settle();
    c.ownTaken();
    c.partnerUntouched();
  }
}

TEST(CoopRules, KillPayKeysAndResults) {
  FlowMatch m(CoopOptions());
  m.Start();
  BaseCoOpGameManager* s = Coop(m);
  ASSERT_NE(s, nullptr);
  m.h.OnServer([&] {
    struct Pay {
      int wave, base;
      float factor;
      int pay;
    };
    for (const Pay& c : {Pay{0, 10, 1, 10}, Pay{8, 10, 1, 10}, Pay{9, 10, 1, 20}, Pay{19, 10, 1.5f, 45}}) {
      s->Wave = c.wave;
      EXPECT_EQ(s->CoopKillPay(c.base, c.factor), c.pay) << c.wave;
    }
    struct Keys {
      int wave, finalBossHp;
      bool afk;
      int key;
    };
    // Keys of the completed waves; all seven rows when the final boss fell.
    for (const Keys& c : {Keys{0, 0, false, 0}, Keys{3, 0, false, 4}, Keys{6, 500, false, 12}, Keys{6, 0, false, 16},
                          Keys{6, 0, true, 0}}) {
      s->Wave = c.wave;
      const auto r = s->UserGetCoopResultByWave(c.wave, c.finalBossHp, c.afk);
      EXPECT_EQ(r.key, c.key) << c.wave << " " << c.finalBossHp;
      EXPECT_EQ(r.isAfk, c.afk);
    }
    s->Wave = 0;
    EXPECT_EQ(s->SecondLastBossWave(), 5);  // counted from the last row down
    s->Wave = 1;
    EXPECT_TRUE(s->CheckIfNextWaveIsBossWave());  // two rows ahead, as the table is read
    s->Wave = 6;
    EXPECT_TRUE(s->CheckIfCurrentWaveIsFinalBoss());
    s->Wave = 7;
    EXPECT_FALSE(s->BossWaveCheck(7));  // outside the table
  });
}

TEST(CoopRules, KillsPayBothPartnersAndThePomPomUnderDoubleIncomeFourTimes) {
  FlowMatch m(CoopOptions());
  m.Start();
  m.SetUpPlayers();
  BaseCoOpGameManager* s = Coop(m);
  ASSERT_NE(s, nullptr);
  m.h.OnServer([&] {
    s->Wave = 9;
    const int m0 = s->PlayerMana[0], m1 = s->PlayerMana[1];
    s->MobKilled(1, 0.5f, true, false, 1.0f);
    EXPECT_EQ(s->PlayerMana[0] - m0, 20);
    EXPECT_EQ(s->PlayerMana[1] - m1, 20);
    battle::units::ArenaModifierState doubleIncome;
    doubleIncome.type = 23;
    s->SetCurrentModifier(doubleIncome);
    s->MobKilled(0, 0.5f, false, false, 1.0f, true);
    EXPECT_EQ(s->PlayerMana[0] - m0, 20 + 80);
    EXPECT_EQ(m.spawner.extraMobs, 0);  // no extra mob in co-op
    // The final boss pays nothing.
    s->SetCurrentModifier({});
    s->Wave = 6;
    const int before = s->PlayerMana[0];
    s->BossKilled(0, 1.0f, 1.0f);
    EXPECT_EQ(s->PlayerMana[0], before);
  });
}

// A wave ends once, whichever of its two ends comes first; the next one
// starts 1 s later; after a boss wave the next boss is announced, after the
// last normal boss wave the final boss.
TEST(CoopRules, WavesEndOnceAndTheFinalBossFollowsTheLastBossWave) {
  FlowMatch m(CoopOptions());
  m.Start();
  m.SetUpPlayers();
  BaseCoOpGameManager* s = Coop(m);
  ASSERT_NE(s, nullptr);
  m.h.OnServer([&] {
    s->StartWave();
    s->WaveEnd();
    s->WaveEnd();
  });
  EXPECT_EQ(s->Wave.Get(), 1);
  EXPECT_EQ(s->waveEndCount(), 1);
  EXPECT_FALSE(s->IsPlaying.Get());
  m.h.StepFor(1.2);
  EXPECT_TRUE(s->IsPlaying.Get());
  EXPECT_TRUE(m.spawner.active);
  m.h.OnServer([&] {
    s->Wave = 3;  // a boss wave before the last normal one: a boss is drawn
    s->WaveEnd();
  });
  m.h.StepFor(1.5);
  EXPECT_NE(s->currentBossIndex.Get(), BaseCoOpGameManager::COOP_FINAL_BOSS);
  m.h.OnServer([&] {
    s->Wave = 5;  // the last normal boss wave
    s->WaveEnd();
  });
  m.h.StepFor(1.5);
  EXPECT_EQ(s->currentBossIndex.Get(), BaseCoOpGameManager::COOP_FINAL_BOSS);
  EXPECT_FALSE(s->finalBossRandomSpellIndexes.empty());
  EXPECT_TRUE(s->IsPlaying.Get());
}

// What ends a co-op match shows as it happens: the clock counts the match's
// seconds up from its first wave, each side shows its one life, and the leak
// takes the leaking side's life on both phones before the end.
TEST(CoopEnd, TheClockRunsAndTheLeakTakesTheLeakingSidesOneLifeOnBothPhones) {
  FlowMatch m(CoopOptions());
  BaseCoOpGameManager* s = StartByCountdown(m);
  ASSERT_NE(s, nullptr);
  m.h.StepFor(8.0);
  ASSERT_TRUE(s->IsPlaying.Get());
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    const auto& screen = m.clients[static_cast<size_t>(c)].screen;
    ASSERT_GE(screen.clock.size(), 3u) << "the clock moved";
    EXPECT_EQ(screen.clock.front(), 0.0f) << "it starts from nothing, not from a PvP wave's length";
    EXPECT_TRUE(std::is_sorted(screen.clock.begin(), screen.clock.end())) << "it counts up";
    EXPECT_GE(screen.clock.back(), 5.0f);
    for (int side = 0; side < 2; ++side) {
      const auto shown = std::find_if(screen.lives.rbegin(), screen.lives.rend(), [&](auto l) { return l.first == side; });
      ASSERT_NE(shown, screen.lives.rend()) << side;
      EXPECT_EQ(shown->second, BaseCoOpGameManager::COOP_LIVES) << side;
    }
  }
  const int leakAt = s->WaveTimer.Get();
  m.h.OnServer([&] { s->EnemyFinished(1, 1); });
  m.Settle();
  ASSERT_TRUE(s->finished());
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    const auto& screen = m.clients[static_cast<size_t>(c)].screen;
    // Player 1 leaked: the opponent's side on phone 0, the own side on phone 1.
    ASSERT_FALSE(screen.lives.empty());
    EXPECT_EQ(screen.lives.back(), std::make_pair(c == 0 ? 1 : 0, 0));
  }
  m.h.StepFor(3.0);
  EXPECT_LE(s->WaveTimer.Get(), leakAt + 1) << "the clock stops with the match";
}

// The first leak ends the match: each client hears its own result from the
// server's numbers before the backend has answered, and each player is
// reported with the wave reached.
TEST(CoopEnd, TheFirstLeakEndsTheMatchWithKeysOfTheCompletedWaves) {
  FlowMatch m(CoopOptions());
  // Nobody chose: the auto start's countdown gives both their default decks.
  BaseCoOpGameManager* s = StartByCountdown(m);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->opponentBattleDeck[0].index, 10);
  EXPECT_EQ(m.ClientManager(1)->localPlayerIndex(), 1);
  std::array<std::shared_ptr<Analytics>, 2> analytics{std::make_shared<Analytics>(), std::make_shared<Analytics>()};
  for (int c = 0; c < 2; ++c)
    m.h.OnClient(c, [&] {
      core::Service<core::AnalyticsServices>::Provide(*platform::engine::Runtime::Current(), analytics[static_cast<size_t>(c)]);
    });
  std::array<int, 2> counts{};
  for (int c = 0; c < 2; ++c)
    counts[static_cast<size_t>(c)] =
        m.h.OnClient(c, [] { return platform::engine::Runtime::Current()->settings().GetInt("Match_count"); });
  m.h.OnServer([&] { s->Wave = 4; });
  m.h.StepFor(3.0);
  m.h.OnServer([&] {
    s->ChangeIsPlaying(true);
    s->EnemyFinished(1, 1);
    s->EnemyFinished(0, 1);  // a second leak changes nothing
  });
  m.Settle();
  EXPECT_TRUE(s->finished());
  for (int c = 0; c < 2; ++c) {
    const auto& result = m.ClientManager(c)->matchResult;
    ASSERT_TRUE(result.has_value()) << c;
    EXPECT_TRUE(result->isCoopMatch);
    EXPECT_TRUE(result->success);
    EXPECT_EQ(result->coopKeyReward, 6) << c;  // rows 0 to 3
    EXPECT_EQ(m.clients[static_cast<size_t>(c)].screen.coopDefeats, 1) << c;
  }
  int reports = 0;
  for (const auto& call : m.backend.calls) {
    if (call.kind != "coop") continue;
    ++reports;
    EXPECT_EQ(call.number, 4);
  }
  EXPECT_EQ(reports, 2);
  EXPECT_EQ(m.backend.matchEnds, 1);
  // Each phone logs the match and its keys; statistics it lacks read as zero.
  for (int c = 0; c < 2; ++c) {
    const auto& events = analytics[static_cast<size_t>(c)]->events;
    ASSERT_EQ(events.size(), 2u) << c;
    EXPECT_EQ(events[0].name, "match_result");
    const auto& p = events[0].properties;
    EXPECT_EQ(p["is_coop"], "True");
    EXPECT_EQ(p["wave_count"], 5);
    EXPECT_EQ(p["result"], "win");
    EXPECT_EQ(p["bot_game"], "false");
    ASSERT_TRUE(p["user_deck_1"].is_array());
    EXPECT_EQ(p["user_deck_detailed_1"].size(), 3u);
    EXPECT_EQ(p["user_total_kill"], 0);
    EXPECT_TRUE(p.contains("opponent_kill_5"));
    EXPECT_EQ(events[1].name, "key_gained");
    EXPECT_EQ(events[1].page, std::optional<std::string>("Coop"));
    EXPECT_EQ(events[1].properties["amount"], 6);
    EXPECT_EQ(m.h.OnClient(c, [] { return platform::engine::Runtime::Current()->settings().GetInt("Match_count"); }),
              counts[static_cast<size_t>(c)] + 1);
  }
}

}  // namespace
}  // namespace battle::flow
