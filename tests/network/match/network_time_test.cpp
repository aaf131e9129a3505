// The match clock, the resynchronisation of a resumed phone, the two timed
// kind effects the server decides, and the timed parts of the reconnection
// record, on the real simulation in the loopback harness.
#include <gtest/gtest.h>

#include <map>

#include "battle/abilities/projectiles/bombs.h"
#include "battle/abilities/projectiles/stones.h"
#include "battle/enemies/active_targets.h"
#include "battle/enemies/object_pooler.h"
#include "battle/enemies/spawner.h"
#include "battle/flow/coop_game_managers.h"
#include "battle/flow/game_manager.h"
#include "battle/units/networked_unit_manager.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "core/enums.h"
#include "network/match/network_time_manager.h"
#include "network/match/reconnection_records.h"
#include "network/match/reconnection_state.h"
#include "platform/net/network_time.h"
#include "tests/support/flow/real_match.h"

namespace network::match {
namespace {

using flow_test::RealMatch;
using platform::net::NetworkTime;
using platform::net::NetworkTimeExtensions;

TEST(NetworkTimeExtensionsTest, UntrustedClockReadsTheReconnectionTime) {
  struct Case {
    const char* name;
    bool client;
    bool answered;
    double serverAt;  // the server's clock in the answer (client) or the local clock (server)
    double reconnection;
    double expected;
  };
  const Case cases[] = {
      {"client before any answer", true, false, 0, 0, 0},
      {"rejoined client before any answer", true, false, 0, 40.5, 40.5},
      {"client whose estimate is below the threshold", true, true, 2.0, 40.5, 40.5},
      {"client past the threshold", true, true, 30.0, 40.5, 30.0},
      {"server in its first seconds", false, false, 2.43, 0, 0},
      {"server past the threshold", false, false, 2.45, 0, 2.45},
  };
  for (const Case& c : cases) {
    NetworkTime t;
    t.reconnectionTime = c.reconnection;
    if (c.client) {
      t.UseEstimate();
      t.SetLocalTime(100);  // the phone's own clock runs far ahead of the server's
      if (c.answered) t.AddAnswer(100, c.serverAt, 100);
    } else {
      t.UseLocalClock();
      t.SetLocalTime(c.serverAt);
    }
    EXPECT_NEAR(NetworkTimeExtensions::time(t), c.expected, 1e-6) << c.name;
  }
}

constexpr int kPaladin = static_cast<int>(core::UnitName::PALADIN);
constexpr int kDwarves = static_cast<int>(core::UnitName::SEVEN_DWARVES);

// A real match whose clients make the time manager from its spawn, with a
// Paladin and a Seven Dwarves on player 1's board.
class TimedMatch {
 public:
  TimedMatch() {
    for (int i = 0; i < 2; ++i) {
      m.h.OnClient(i, [&] {
        m.h.clientNet(i).client().RegisterSpawnHandler(NetworkTimeManager::ASSET, [this, i](const auto&) {
          return MakeNetworkTimeManagerObject(m.clients[static_cast<size_t>(i)].get());
        });
      });
    }
    m.Start(7, {{{kPaladin, kDwarves, 1, 2, 3}, {kPaladin, kDwarves, 1, 2, 3}}});
    m.h.OnServer([&] { ASSERT_TRUE(m.h.serverNet().server().Spawn(MakeNetworkTimeManagerObject(m.server.get()))); });
    m.h.StepFor(0.5);
    paladin = Summon(1, 0);
    dwarves = Summon(1, 1);
    m.h.StepFor(0.5);
  }

  // Server: a unit of deck slot `slot` on the first free unit object of
  // player `p`'s board; its tower index.
  int Summon(int p, int slot) {
    return m.h.OnServer([&] {
      auto& um = m.server->unitManager(p);
      for (int k = 0; k < 15; ++k) {
        battle::units::Unit& u = *um.units()[static_cast<size_t>(k)];
        if (!u.IsEmptyUnit()) continue;
        um.GenerateRandomUnit(u, 1, p == 0, false, core::UnitAction::NONE, slot, true, nullptr);
        return k;
      }
      return -1;
    });
  }
  // The slots of a board (kind:level by slot; the free count is left out:
  // the fixture's summons bypass the server's slot bookkeeping).
  static std::string Slots(const battle::flow::MatchScene& scene, int board) {
    const std::string p = scene.Picture(board);
    return p.substr(0, p.find('|'));
  }
  battle::units::Unit& ClientUnit(int client, int board, int tower) {
    return m.clients[static_cast<size_t>(client)]->unit(board, tower);
  }

  RealMatch m;
  int paladin = -1, dwarves = -1;
};

TEST(NetworkTimeManagerTest, PaladinEnrageAndSemiDwarfFlagReachTheBoardOfTheirPlayer) {
  TimedMatch t;
  ASSERT_GE(t.paladin, 0);
  ASSERT_EQ(t.m.h.OnClient(1, [&] { return t.ClientUnit(1, 0, t.paladin).Index(); }), kPaladin);
  ASSERT_EQ(t.m.h.OnClient(0, [&] { return t.ClientUnit(0, 1, t.dwarves).Index(); }), kDwarves);

  // Through the boards' port, as the kind rules call it: a quarter of 8 s gone.
  t.m.h.OnServer([&] {
    t.m.server->boardsNetwork()->SendPaladinEnraged(1, t.paladin, 0.25f, 8.0f);
    t.m.server->boardsNetwork()->SendPaladinEnraged(1, t.dwarves, 0.0f, 8.0f);  // not a Paladin: ignored
    t.m.server->boardsNetwork()->SetSevenDwarfActive(1, true);
  });
  t.m.h.StepFor(0.2);
  // Player 1's board is board 0 on its own phone and board 1 on the other.
  for (auto [client, board] : {std::pair{1, 0}, std::pair{0, 1}}) {
    t.m.h.OnClient(client, [&] {
      auto& p = t.ClientUnit(client, board, t.paladin);
      EXPECT_TRUE(p.kindState.isEnraged) << "client " << client;
      EXPECT_NEAR(p.KindTimer().Elapsed(), 2.0f, 0.3f) << "client " << client;
      EXPECT_FALSE(t.ClientUnit(client, board, t.dwarves).kindState.isEnraged);
      EXPECT_TRUE(t.ClientUnit(client, board, t.dwarves).kindState.dwarfEnraged) << "client " << client;
    });
  }
  // The countdown ends on the phones by itself.
  t.m.h.StepFor(6.5);
  t.m.h.OnClient(0, [&] { EXPECT_FALSE(t.ClientUnit(0, 1, t.paladin).kindState.isEnraged); });

  t.m.h.OnServer([&] { t.m.server->boardsNetwork()->SetSevenDwarfActive(1, false); });
  t.m.h.StepFor(0.2);
  t.m.h.OnClient(1, [&] { EXPECT_FALSE(t.ClientUnit(1, 0, t.dwarves).kindState.dwarfEnraged); });
}

TEST(NetworkTimeManagerTest, ResumedPhoneGetsItsBoardsAndHeroTimersBackOnlyForItsOwnPlayer) {
  TimedMatch t;
  auto& m = t.m;
  const std::string serverOwn = m.h.OnServer([&] { return TimedMatch::Slots(*m.server, 1); });
  const std::string serverOther = m.h.OnServer([&] { return TimedMatch::Slots(*m.server, 0); });
  // While in the background the phone of player 1 lost a unit of its own
  // board, shows one the server never had on the other, and its hero timers
  // stopped.
  auto spoil = [&] {
    m.h.OnClient(1, [&] {
      t.ClientUnit(1, 0, t.paladin).DeactivateUnit(true);
      m.clients[1]->unitManager(1).ClientSummonOnSpecificCoord(4, 2, 1, 3, core::UnitAction::NONE);
      m.ClientManager(1)->SetHeroSpellTimersOnReconnection({1, 1}, {10, 10});
    });
    m.h.StepFor(0.3);
  };
  spoil();
  ASSERT_NE(m.h.OnClient(1, [&] { return TimedMatch::Slots(*m.clients[1], 0); }), serverOwn);
  ASSERT_EQ(m.h.OnClient(1, [&] { return m.ClientManager(1)->GetTweenTimer(0); }), 1.0f);

  // A request naming the other player is not answered.
  m.h.OnClient(1, [&] { NetworkTimeManager::Instance()->RequestResync(0); });
  m.h.StepFor(0.5);
  EXPECT_NE(m.h.OnClient(1, [&] { return TimedMatch::Slots(*m.clients[1], 0); }), serverOwn);

  m.h.OnClient(1, [&] { NetworkTimeManager::Instance()->RequestResync(1); });
  m.h.StepFor(0.5);
  EXPECT_EQ(m.h.OnClient(1, [&] { return TimedMatch::Slots(*m.clients[1], 0); }), serverOwn);
  EXPECT_EQ(m.h.OnClient(1, [&] { return TimedMatch::Slots(*m.clients[1], 1); }), serverOther);
  const float serverTimer = m.h.OnServer([&] { return m.ServerManager()->GetTweenTimer(1); });
  ASSERT_LT(serverTimer, 1.0f);
  EXPECT_NEAR(m.h.OnClient(1, [&] { return m.ClientManager(1)->GetTweenTimer(0); }), serverTimer, 0.05f);
  // The other phone was not touched.
  EXPECT_EQ(m.h.OnClient(0, [&] { return TimedMatch::Slots(*m.clients[0], 1); }), serverOwn);
}

TEST(ReconnectionStateTest, RecordCarriesRobotCountersHeroTimersAndPoseidonWaves) {
  TimedMatch t;
  auto& m = t.m;
  const std::string text = m.h.OnServer([&] {
    m.server->unitManager(0).SetRobotCounter(3);
    m.server->unitManager(1).SetRobotCounter(7);
    return BuildReconnectionData(*m.ServerManager(), *m.server, 1);
  });
  auto record = core::SerializeExtension::DeserializeData<ReconnectionGameStateSerializable>(text);
  ASSERT_TRUE(record.has_value());
  // The rejoining player's counter first.
  EXPECT_EQ(record->player1RobotId, 7);
  EXPECT_EQ(record->player2RobotId, 3);
  EXPECT_GT(record->heroSpellCooldowns[1], 0.0f);
  ASSERT_TRUE(record->poseidonWaves.has_value());
  // Player 0's stone in flight: the rejoining phone rolls it on the other
  // side, from where it is; a stone of no tower is dropped.
  record->poseidonWaves->user1Waves = {{1.5f, 6.0f, false, 4}, {1.0f, 6.0f, false, 20}};

  m.h.OnClient(1, [&] {
    m.ClientManager(1)->SetHeroSpellTimersOnReconnection({1, 1}, {10, 10});
    ASSERT_TRUE(ApplyReconnectionData(core::SerializeExtension::SerializeData(*record), *m.ClientManager(1),
                                      *m.clients[1], 1));
    EXPECT_EQ(m.clients[1]->unitManager(0).RobotCounter(), 7);
    EXPECT_EQ(m.clients[1]->unitManager(1).RobotCounter(), 3);
    EXPECT_NEAR(m.ClientManager(1)->GetTweenTimer(0), record->heroSpellTimers[1], 0.01f);
    auto* waves = m.clients[1]->poseidonWaves();
    ASSERT_NE(waves, nullptr);
    ASSERT_EQ(waves->activePoseidonWaves[0].size(), 1u);
    EXPECT_TRUE(waves->activePoseidonWaves[1].empty());
    auto* stone = waves->activePoseidonWaves[0].front().get();
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(stone->poseidonWaveTowerIndex, 4);
    EXPECT_NEAR(stone->elapsed(), 1.5f, 0.05f);
  });

  // The modifier in force comes back with the record; an empty id keeps it.
  for (const char* id : {"rejoin-modifier", ""}) {
    record->modifierId = id;
    m.h.OnClient(1, [&] {
      ASSERT_TRUE(ApplyReconnectionData(core::SerializeExtension::SerializeData(*record), *m.ClientManager(1),
                                        *m.clients[1], 1));
      EXPECT_EQ(m.ClientManager(1)->CurrentModifierId(), "rejoin-modifier");
    });
  }
}

// Player 1's restore: its own deck and power-ups from the second deck of
// the record, both heroes' spells, and a cooldown that stood at 0.75 of 20 s
// ready 5 s later while the other hero's ready one is ready at once.
TEST(ReconnectionStateTest, PlayerOnesRestoreTakesItsDeckPowerUpsHeroesAndTimers) {
  TimedMatch t;
  auto& m = t.m;
  const std::string text = m.h.OnServer([&] {
    m.server->boardPort(1).UpgradeUnit(2);
    return BuildReconnectionData(*m.ServerManager(), *m.server, 1);
  });
  auto record = core::SerializeExtension::DeserializeData<ReconnectionGameStateSerializable>(text);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->user2powerUpLevels.value_or(std::vector<uint8_t>{}), (std::vector<uint8_t>{1, 1, 2, 1, 1}));
  EXPECT_EQ(record->user1powerUpLevels.value_or(std::vector<uint8_t>{}), (std::vector<uint8_t>{1, 1, 1, 1, 1}));
  record->heroSpellTimers = {1.0f, 0.75f};
  record->heroSpellCooldowns = {20.0f, 20.0f};
  battle::flow::BaseGameManager* phone = m.ClientManager(1);
  m.h.OnClient(1, [&] {
    m.clients[1]->heroSpells().Initialize(0, {9, {}});  // a stale hero: the restore sets both again
    ASSERT_TRUE(ApplyReconnectionData(core::SerializeExtension::SerializeData(*record), *phone, *m.clients[1], 1));
    EXPECT_EQ(m.clients[1]->unitManager(0).BattleDeck()[2].powerUpLevel, 2);
    EXPECT_EQ(m.clients[1]->unitManager(1).BattleDeck()[2].powerUpLevel, 1);
    for (int side = 0; side < 2; ++side) {
      ASSERT_NE(m.clients[1]->heroSpells().spell(side), nullptr) << side;
      EXPECT_EQ(m.clients[1]->heroSpells().spell(side)->HeroName, "Freezer");
    }
    EXPECT_FALSE(phone->HeroSpellEnabled(0));
    EXPECT_TRUE(phone->HeroSpellEnabled(1));  // player 0's, at 1
    EXPECT_NEAR(phone->GetTweenTimer(0), 0.75f, 0.01f);
  });
  m.h.StepFor(4.8);
  EXPECT_FALSE(m.h.OnClient(1, [&] { return phone->HeroSpellEnabled(0); }));
  m.h.StepFor(0.4);
  EXPECT_TRUE(m.h.OnClient(1, [&] { return phone->HeroSpellEnabled(0); }));
}

// Both copies of every live enemy a phone shows, by enemy id: the side and
// the seconds into its path.
std::map<int, std::pair<int, float>> Enemies(const battle::flow::MatchScene& scene) {
  std::map<int, std::pair<int, float>> out;
  for (int side = 0; side < 2; ++side)
    for (const auto& e : scene.targets()->EnemyList(side))
      if (e.enemy->IsAlive) out[e.enemy->enemyID] = {e.enemy->playerIndex, e.enemy->PathTime()};
  return out;
}

// A phone that drops mid-match and rejoins, in PvP and in co-op, at fixed
// seeds: after the restore it shows the server's boards, every live enemy
// where the server's is, and both hero timers of the server; in co-op also
// the wave and key display as the match stands. In each case an enemy is
// spawned between the rejoin and the restore: the restore keeps its copy.
TEST(ReconnectionStateTest, APhoneThatDropsAndRejoinsShowsTheServersBoardsEnemiesAndTimers) {
  struct Case {
    bool coop;
    int32_t seed;
    int dropAt;  // seconds into the match
  };
  for (const Case c : {Case{false, 4711, 25}, Case{true, 4744, 33}, Case{true, 4758, 47}}) {
    SCOPED_TRACE(::testing::Message() << (c.coop ? "co-op" : "PvP") << " seed " << c.seed);
    RealMatch m;
    m.heroes = {0, 4};
    const std::array<std::array<int, 5>, 2> decks{{{0, 1, 2, 3, 4}, {1, 2, 3, 12, 0}}};
    if (c.coop) m.StartCoop(c.seed, decks);
    else m.Start(c.seed, decks);
    battle::flow::BaseGameManager* s = m.ServerManager();
    for (int second = 0; second < c.dropAt; ++second) {
      m.h.StepFor(1.0);
      for (int i = 0; i < 2; ++i) m.ScriptedMove(i, second);
    }
    // The phone's battle clears as its connection drops.
    m.h.OnClient(1, [&] {
      ClearOnConnectionLoss(*battle::flow::GameManager::Instance(), *m.clients[1]);
      for (int b = 0; b < 2; ++b) EXPECT_TRUE(m.clients[1]->unitManager(b).board().GetActiveUnits().empty()) << b;
      EXPECT_EQ(m.clients[1]->targets()->EnemyNumber(0) + m.clients[1]->targets()->EnemyNumber(1), 0);
    });
    m.h.DisconnectClient(1);
    for (int second = c.dropAt; second < c.dropAt + 6; ++second) {
      m.h.StepFor(1.0);
      m.ScriptedMove(0, second);
    }
    ASSERT_TRUE(m.Reconnect(1));
    m.h.StepFor(0.3);
    const std::string text = m.h.OnServer([&] { return BuildReconnectionData(*s, *m.server, 1); });
    m.h.OnClient(1, [&] {
      battle::flow::BaseGameManager* phone = battle::flow::GameManager::Instance();
      ASSERT_NE(phone, nullptr);
      ASSERT_TRUE(ApplyReconnectionData(text, *phone, *m.clients[1], 1));
    });
    m.h.StepFor(1.0);
    ASSERT_FALSE(m.h.OnServer([&] { return s->finished(); })) << "the match ended before the check";
    for (int p = 0; p < 2; ++p) {
      const std::string truth = m.h.OnServer([&] { return TimedMatch::Slots(*m.server, p); });
      EXPECT_EQ(m.h.OnClient(1, [&] { return TimedMatch::Slots(*m.clients[1], p == 1 ? 0 : 1); }), truth) << p;
    }
    const auto server = m.h.OnServer([&] { return Enemies(*m.server); });
    const auto phone = m.h.OnClient(1, [&] { return Enemies(*m.clients[1]); });
    ASSERT_FALSE(server.empty());
    EXPECT_EQ(phone.size(), server.size());
    for (const auto& [id, at] : server) {
      auto it = phone.find(id);
      EXPECT_NE(it, phone.end()) << id;
      if (it == phone.end()) continue;
      EXPECT_EQ(it->second.first, at.first) << id;
      EXPECT_NEAR(it->second.second, at.second, 0.6f) << id;
    }
    for (int p = 0; p < 2; ++p) {
      const int side = p == 1 ? 0 : 1;
      const float truth = m.h.OnServer([&] { return s->GetTweenTimer(p); });
      battle::flow::BaseGameManager* rejoined = m.ClientManager(1);
      EXPECT_NEAR(m.h.OnClient(1, [&] { return rejoined->GetTweenTimer(side); }), truth, 0.05f) << p;
      EXPECT_EQ(m.h.OnClient(1, [&] { return rejoined->HeroSpellEnabled(side); }),
                m.h.OnServer([&] { return s->HeroSpellEnabled(p); }))
          << p;
    }
    if (!c.coop) continue;
    // The rejoined phone's wave and key display: reset as the match stood
    // when its manager started again, then refreshed by the restore.
    auto* coop = dynamic_cast<battle::flow::BaseCoOpGameManager*>(s);
    ASSERT_NE(coop, nullptr);
    const int wave = m.h.OnServer([&] { return coop->Wave.Get(); });
    const int keys = m.h.OnServer([&] { return coop->CalculateKeyRewardAmount(); });
    const int rowKeys = m.h.OnServer([&] { return coop->CoopWave(wave) ? coop->CoopWave(wave)->key_count : -1; });
    EXPECT_GT(wave, 0) << "the drop should come after the first wave";
    // The phone that stayed saw each wave end once, with the new wave, the
    // keys so far and the keys of the wave just completed.
    const auto& ends = m.screens[0].coopWaveEnds;
    ASSERT_EQ(ends.size(), static_cast<size_t>(wave));
    for (int w = 1; w <= wave; ++w) {
      const int total = m.h.OnServer([&] { return coop->CalculateKeyRewardAmount(w); });
      const int added = m.h.OnServer([&] { return coop->CoopWave(w - 1)->key_count; });
      EXPECT_EQ(ends[static_cast<size_t>(w - 1)], (std::array<int, 3>{w, total, added})) << w;
    }
    const auto& screen = m.screens[1];
    ASSERT_FALSE(screen.coopWaveResets.empty());
    EXPECT_EQ(screen.coopWaveResets.back(), std::make_pair(wave + 1, keys));
    ASSERT_FALSE(screen.coopRewardRefreshes.empty());
    EXPECT_EQ(screen.coopRewardRefreshes.back(), (std::array<int, 3>{wave, keys, rowKeys}));
  }
}

// A joker bomb lying on player 0's path when player 1's phone rejoins: the
// phone shows it as it arrives, before it knows its player, and the restore
// moves it onto the opponent side of its view, where a phone that saw the
// landing has it.
TEST(ReconnectionStateTest, AJokerBombLyingWhenPlayerOnesPhoneRejoinsShowsOnItsOpponentSide) {
  constexpr float kAt = 0.9f;  // far ahead of the first enemies
  RealMatch m;
  m.Start(4711, {{{37, 1, 2, 3, 4}, {37, 1, 2, 3, 4}}});
  m.h.StepFor(2.0);
  m.h.DisconnectClient(1);
  m.h.StepFor(0.2);
  const uint32_t id = m.h.OnServer([&]() -> uint32_t {
    const platform::Vector3 point = m.server->spawner()->GetThrowableTargetPosition(0, kAt);
    platform::engine::GameObject* obj = m.server->spawner()->SpawnJokerBomb(point);
    auto* bomb = obj ? obj->GetComponent<battle::abilities::JokerBomb>() : nullptr;
    if (!bomb) return 0;
    bomb->radius = 1;
    bomb->stunDuration = 1;
    bomb->SetBombPosition(kAt, point, 0);
    return bomb->netId();
  });
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(m.Reconnect(1));
  m.h.StepFor(0.3);
  const std::string text = m.h.OnServer([&] { return BuildReconnectionData(*m.ServerManager(), *m.server, 1); });
  m.h.OnClient(1, [&] {
    ASSERT_TRUE(ApplyReconnectionData(text, *battle::flow::GameManager::Instance(), *m.clients[1], 1));
    auto* identity = m.h.clientNet(1).client().FindSpawned(id);
    ASSERT_NE(identity, nullptr);
    EXPECT_TRUE(identity->gameObject().activeInHierarchy());
    EXPECT_EQ(identity->transform().position(), m.clients[1]->spawner()->GetThrowableTargetPosition(1, kAt));
  });
  EXPECT_TRUE(m.h.OnServer([&] {
    auto* identity = m.h.serverNet().server().FindSpawned(id);
    return identity && identity->gameObject().GetComponent<battle::abilities::JokerBomb>()->isActive.Get();
  })) << "an enemy reached the bomb during the rejoin";
}

}  // namespace
}  // namespace network::match
