// The battle screen over a real bot match on the stepped clock: the player's
// input goes in through the event system (taps and drags at screen points),
// the requests travel to the local match server, and the screen follows the
// server's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "apps/client/screen_ping.h"
#include "battle/enemies/active_targets.h"
#include "battle/flow/base_game_manager.h"
#include "battle/flow/network_traps.h"
#include "battle/enemies/spawner.h"
#include "battle/screen/trap_views.h"
#include "battle/screen/unit_gfx.h"
#include "battle/screen/effect_triggers.h"
#include "battle/screen/battle_effects.h"
#include "battle/screen/kind_effects.h"
#include "platform/anim/particle_effect.h"
#include "platform/engine/game_object.h"
#include "battle/flow/total_unit_damage_calculator.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/board_vfx.h"
#include "battle/screen/battle_session.h"
#include "battle/screen/battle_texts.h"
#include "battle/units/unit.h"
#include "battle/units/unit_manager.h"
#include "platform/render/renderer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "tests/battle/screen/bot_match_screen.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_driver.h"

namespace battle::screen {
namespace {

using match_screen::Content;
using match_screen::kFrame;

using platform::Vector2;


class BattleScreenTest : public match_screen::BotMatchScreen {
 protected:
  flow::BaseGameManager& Server() { return *session->match().serverManager(); }
  int ServerUnits() { return static_cast<int>(session->match().serverScene().unitManager(0).board().ActiveUnits().size()); }
  void Tap(const char* path) {
    ASSERT_TRUE(driver->Tap(path)) << path;
    Frames(3);
  }
  // The result panel's buttons show and its opening guard has gone.
  bool ButtonsTakeTaps() {
    return driver->State("BattleCanvas/ResultPanel/Buttons")->active &&
           !driver->State("BattleCanvas/ResultPanel/TapGuard")->active;
  }
  // Screen point of the own board's slot, through the screen's camera.
  Vector2 SlotPoint(int tower) {
    return session->screen().camera().WorldToScreen(session->match().clientScene().unit(0, tower).WorldPosition());
  }

};

TEST_F(BattleScreenTest, TapsAndADragChangeTheServersMatchAndTheScreenFollows) {
  ASSERT_TRUE(FramesUntil([&] { return session->match().stage() == LocalBotMatch::Stage::Playing; }, 300))
      << session->match().failure();
  ASSERT_TRUE(FramesUntil([&] { return Server().IsPlaying.Get() && session->screen().decksInitialized; }, 300));
  EXPECT_EQ(session->match().LocalPlayerIndex(), 0);
  // Enemies walk onto the paths; the screen draws the client's copies.
  ASSERT_TRUE(FramesUntil([&] { return driver->State("BattleCanvas/Board/Enemy0")->active; }, 600))
      << "server enemies " << session->match().serverScene().targets()->EnemyCount(0) << ", client enemies "
      << session->match().clientScene().targets()->EnemyCount(0);

  // Summons: a tap on the summon button's path reaches the server.
  const int manaBefore = Server().PlayerMana[0];
  Tap("BattleCanvas/UserPanel/UserSummonPanel/SummonButton");
  ASSERT_TRUE(FramesUntil([&] { return ServerUnits() == 1; }, 30));
  EXPECT_EQ(Server().PlayerMana[0], manaBefore - 10);
  ASSERT_TRUE(FramesUntil([&] { return driver->State("BattleCanvas/UserPanel/UserSummonPanel/Mana")->text ==
                                       std::to_string(manaBefore - 10); }, 10));
  EXPECT_EQ(driver->State("BattleCanvas/UserPanel/UserSummonPanel/SummonButton/Cost")->text, "20");

  // Summon until two units of one kind and level stand on the board.
  auto& clientBoard = session->match().clientScene().unitManager(0).board();
  auto pair = [&]() -> std::pair<int, int> {
    for (int a = 0; a < 15; ++a)
      for (int b = a + 1; b < 15; ++b) {
        auto *ua = clientBoard.GetUnit(a / 3, a % 3), *ub = clientBoard.GetUnit(b / 3, b % 3);
        if (ua && ub && ua->IsActive() && ub->IsActive() && !ua->IsEmptyUnit() && ua->Index() == ub->Index() &&
            ua->MergeLevel() == ub->MergeLevel() && ua->IsMergeableAnyType(*ub))
          return {a, b};
      }
    return {-1, -1};
  };
  for (int i = 0; i < 8 && pair().first < 0; ++i) {
    Tap("BattleCanvas/UserPanel/UserSummonPanel/SummonButton");
    Frames(10);
  }
  auto [from, to] = pair();
  ASSERT_GE(from, 0) << "no pair to merge";
  // The drawn unit sits where the camera puts its slot.
  const std::string unitPath = "BattleCanvas/Board/Unit0_" + std::to_string(from);
  EXPECT_TRUE(driver->State(unitPath)->active);
  EXPECT_TRUE(driver->State(unitPath)->screenRect.Contains(SlotPoint(from)));

  const int unitsBefore = ServerUnits();
  const int levelBefore = session->match().clientScene().unit(0, from).MergeLevel();
  const int mergesBefore = Server().ServertotalMergeAmount[0];
  // While held, the partner is highlighted and the graphics follow the pointer.
  driver->Down(SlotPoint(from));
  driver->Step();
  driver->Move(SlotPoint(from) + Vector2{0, 30});
  driver->Step();
  driver->Move(SlotPoint(to));
  driver->Step();
  EXPECT_TRUE(session->match().clientScene().unit(0, to).mergeableHighlight);
  EXPECT_EQ(session->screen().unitMerge().draggedUnit(), &session->match().clientScene().unit(0, from));
  driver->Up(SlotPoint(to));
  driver->Step();
  ASSERT_TRUE(FramesUntil([&] { return Server().ServertotalMergeAmount[0] == mergesBefore + 1; }, 30));
  EXPECT_EQ(ServerUnits(), unitsBefore - 1);
  EXPECT_FALSE(session->match().clientScene().unit(0, to).mergeableHighlight);
  ASSERT_TRUE(FramesUntil([&] { return session->match().clientScene().unit(0, to).MergeLevel() == levelBefore + 1; }, 30));

  // A drag onto an empty slot merges nothing.
  int empty = -1;
  for (int i = 0; i < 15 && empty < 0; ++i)
    if (!session->match().clientScene().unit(0, i).IsActive()) empty = i;
  if (empty >= 0) {
    driver->DragAt(SlotPoint(to), SlotPoint(empty), 4);
    Frames(10);
    EXPECT_EQ(Server().ServertotalMergeAmount[0], mergesBefore + 1);
  }
}

TEST_F(BattleScreenTest, PowerUpHeroSpellEmojiAndSurrenderReachTheServer) {
  ASSERT_TRUE(FramesUntil([&] { return session->match().stage() == LocalBotMatch::Stage::Playing; }, 300));
  ASSERT_TRUE(FramesUntil([&] { return Server().IsPlaying.Get() && session->screen().decksInitialized; }, 300));
  Tap("BattleCanvas/UserPanel/UserSummonPanel/SummonButton");
  ASSERT_TRUE(FramesUntil([&] { return Server().PlayerSummonCost[0] == 20; }, 30));
  // Power-ups wait for the mana of the price; the first one costs 100.
  Server().UpdateMana(200, 0);
  ASSERT_TRUE(FramesUntil([&] { return driver->State("BattleCanvas/UserPanel/DeckRow/PowerUpButton")->interactable; }, 30));
  Tap("BattleCanvas/UserPanel/DeckRow/PowerUpButton");
  ASSERT_TRUE(FramesUntil([&] { return driver->State("BattleCanvas/UserPanel/DeckRow/PowerUpButton/RequiredMana/Price")->text == "200"; }, 30));
  EXPECT_EQ(Server().ServertotalPowerUp[0], 1);

  // The emote panel's emoji reaches the server and comes back on the own side.
  Tap("BattleCanvas/EmojiBattle/EmojiButton");
  EXPECT_TRUE(driver->State("BattleCanvas/EmojiBattle/EmojiBattlePanel")->active);
  Tap("BattleCanvas/EmojiBattle/EmojiBattlePanel/EmojiBattlePanelLayout/Emoji3");
  ASSERT_TRUE(FramesUntil(
      [&] { return driver->State("BattleCanvas/EmojiBattle/UserEmoji/Bubble/Content")->text == ">:("; }, 30));
  EXPECT_EQ(Server().ServerEmojiUseCount[0], 1);
  EXPECT_FALSE(driver->State("BattleCanvas/EmojiBattle/EmojiBattlePanel")->active);

  // The hero spell is ready after its cooldown; its press is the server's cast.
  ASSERT_TRUE(FramesUntil([&] { return driver->State("BattleCanvas/UserPanel/HeroSpellButton")->interactable; }, 2400));
  Tap("BattleCanvas/UserPanel/HeroSpellButton");
  ASSERT_TRUE(FramesUntil([&] { return Server().ServerHeroSpellUseAmount[0] == 1; }, 30));
  ASSERT_TRUE(FramesUntil([&] { return !driver->State("BattleCanvas/UserPanel/HeroSpellButton")->interactable; }, 30));

  // Surrender: No closes the dialog, Yes forfeits and the result panel opens.
  Tap("BattleCanvas/TopBar/SurrenderButton");
  EXPECT_TRUE(driver->State("BattleCanvas/SurrenderPopUpPanel")->active);
  Tap("BattleCanvas/SurrenderPopUpPanel/Body/No");
  EXPECT_FALSE(driver->State("BattleCanvas/SurrenderPopUpPanel")->active);
  EXPECT_FALSE(Server().finished());
  Tap("BattleCanvas/TopBar/SurrenderButton");
  Tap("BattleCanvas/SurrenderPopUpPanel/Body/Yes");
  ASSERT_TRUE(FramesUntil([&] { return Server().finished(); }, 60));
  ASSERT_TRUE(FramesUntil([&] { return driver->State("BattleCanvas/ResultPanel")->active; }, 120));
  EXPECT_EQ(driver->State("BattleCanvas/ResultPanel/Title")->text, "DEFEAT!");
  // The server's statistics reached this client with its own player first:
  // the five deck kinds and the hero are the extra table's keys, and the
  // page shows the totals of the installed tables.
  const auto& stats = session->match().clientScene().statistics();
  EXPECT_EQ(stats.GetExtraValues()[0].size(), 6u);
  EXPECT_EQ(stats.GetExtraValues()[1].size(), 6u);
  EXPECT_GT(stats.TotalDamageOf(0) + stats.TotalDamageOf(1), 0) << "units shot enemies for over a minute";
  int sent = 0;
  for (int v : session->match().serverScene().statistics().gameStatsSerializable.user1_stats.damage_values.values) sent += v;
  EXPECT_EQ(stats.TotalDamageOf(0), sent) << "what the server's record carried";
  EXPECT_EQ(driver->State("BattleCanvas/ResultPanel/StatisticsPage/User/TotalDamage")->text,
            "Damage: " + NumberShortened(stats.TotalDamageOf(0)));
  // The buttons take taps once the opening guard has gone.
  ASSERT_TRUE(FramesUntil([&] { return ButtonsTakeTaps(); }, 90));
  Tap("BattleCanvas/ResultPanel/Buttons/StatisticsButton");
  EXPECT_TRUE(driver->State("BattleCanvas/ResultPanel/StatisticsPage")->active);
  EXPECT_FALSE(driver->State("BattleCanvas/ResultPanel/ResultPage")->active);
  Tap("BattleCanvas/ResultPanel/Buttons/BackButton");
  EXPECT_TRUE(driver->State("BattleCanvas/ResultPanel/ResultPage")->active);

  // New match: a fresh match against the bot starts on the next seed.
  Tap("BattleCanvas/ResultPanel/Buttons/PlayAgainButton");
  Frames(3);
  EXPECT_EQ(session->matchesStarted(), 2);
  ASSERT_TRUE(FramesUntil([&] { return session->match().stage() == LocalBotMatch::Stage::Playing; }, 300));
  ASSERT_TRUE(FramesUntil([&] { return !driver->State("BattleCanvas/ResultPanel")->active; }, 5));
  EXPECT_FALSE(session->quitRequested());
}

// The end panel of a won match whose result names a chest, inside the data's
// gold rush: the chest row, the gold-rush line and both avatars come from the
// game's own records.
TEST_F(BattleScreenTest, TheResultPanelShowsTheChestGoldRushAndAvatarsOfTheGamesRecords) {
  ASSERT_TRUE(FramesUntil([&] { return session->match().stage() == LocalBotMatch::Stage::Playing; }, 300));
  const auto& rewards = Content().match.rewards;
  const auto& rush = rewards.passiveEventLobbyData.at("gold_rush");
  runtime.SetEpochClock([at = (rush.eventStartDate + rush.eventEndDate) / 2] { return at; });
  session->match().clientManager()->userAvatarID = 2;
  session->match().clientManager()->opponentAvatarID = 70;
  flow::MatchResultValues result;
  result.success = true;
  result.isOnlineMatch = true;
  result.firstCurrencyChange = 40;
  result.chestId = "chest_silver";
  session->screen().ActivateBattleEndPanel(result, "", 0, 0, {0, 0});
  Frames(2);
  const std::string page = "BattleCanvas/ResultPanel/ResultPage/";
  EXPECT_TRUE(driver->State(page + "Chest")->active);
  EXPECT_EQ(driver->State(page + "Chest/Name")->text, platform::ui::NoParse(rewards.Chests.at("chest_silver").Name));
  EXPECT_TRUE(driver->State(page + "Rewards/GoldReward/GoldRush")->active);
  const auto& avatars = Content().match.avatars;
  ASSERT_GT(avatars.size(), 70u);
  EXPECT_EQ(driver->State(page + "UserNamePanel/Avatar")->sprite, avatars[2].AvatarSprite());
  EXPECT_EQ(driver->State(page + "OpponentNamePanel/Avatar")->sprite, avatars[70].AvatarSprite());
  EXPECT_NE(driver->State(page + "OpponentNamePanel/Avatar")->sprite, kDiscSprite);

  // After the rush has ended the line stays hidden.
  runtime.SetEpochClock([end = rush.eventEndDate] { return end + 1; });
  session->screen().ActivateBattleEndPanel(result, "", 0, 0, {0, 0});
  Frames(2);
  EXPECT_FALSE(driver->State(page + "Rewards/GoldReward/GoldRush")->active);
}

TEST_F(BattleScreenTest, ThePingDisplayShowsTheSessionsRoundTripUntilTheEndPanelAndFollowsTheNextMatch) {
  apps::client::ScreenPing ping(runtime, *session, true);
  ping.Frame();
  ASSERT_TRUE(FramesUntil([&] { return session->match().stage() == LocalBotMatch::Stage::Playing; }, 300));
  Frames(5);
  const char* text = "BattleCanvas/TopBar/LatencyText";
  const char* icon = "BattleCanvas/TopBar/LatencyIcon";
  EXPECT_EQ(driver->State(text)->text, "RTT: " + std::to_string(session->match().PingMilliseconds()) + "ms");
  EXPECT_FALSE(driver->State(icon)->active);

  // A slow link raises the icon; a quick one takes it down after its shrink.
  double rtt = 0.6;
  ping.display().roundTrip = [&] { return rtt; };
  Frames(4);
  EXPECT_EQ(driver->State(text)->text, "RTT: 600ms");
  EXPECT_TRUE(driver->State(icon)->active);
  rtt = 0.2;
  Frames(4);
  EXPECT_EQ(driver->State(text)->text, "RTT: 200ms");
  Frames(4);
  EXPECT_FALSE(driver->State(icon)->active);

  // The end panel stops the display.
  Tap("BattleCanvas/TopBar/SurrenderButton");
  Tap("BattleCanvas/SurrenderPopUpPanel/Body/Yes");
  ASSERT_TRUE(FramesUntil([&] { return driver->State("BattleCanvas/ResultPanel")->active; }, 200));
  rtt = 0.3;
  Frames(6);
  EXPECT_EQ(driver->State(text)->text, "RTT: 200ms");

  // The next match's screen gets the display again, text off for a player
  // who is not a test user.
  ping.display().showLatency = false;
  // The buttons take taps once the opening guard has gone.
  ASSERT_TRUE(FramesUntil([&] { return ButtonsTakeTaps(); }, 90));
  Tap("BattleCanvas/ResultPanel/Buttons/PlayAgainButton");
  rtt = 0.7;
  for (int i = 0; i < 10; ++i) {
    ping.Frame();
    Frames(1);
  }
  EXPECT_EQ(session->matchesStarted(), 2);
  EXPECT_TRUE(driver->State(icon)->active);
  EXPECT_FALSE(session->screen().pingDisplay.latencyText->enabled());
}

TEST_F(BattleScreenTest, TheServersTrapsAreDrawnOnTheirBoardsPathUntilTheyEnd) {
  ASSERT_TRUE(FramesUntil([&] { return session->match().stage() == LocalBotMatch::Stage::Playing; }, 300));
  platform::engine::GameObject& server = session->match().serverScene().boardsNetwork()->gameObject();
  auto* porcupine = server.GetComponent<flow::NetworkPorcupineTrap>();
  auto* cactivist = server.GetComponent<flow::NetworkCactivistTrap>();
  auto* gravedigger = server.GetComponent<flow::NetworkGravediggerTrap>();
  ASSERT_TRUE(porcupine && cactivist && gravedigger);
  TrapViews& traps = *session->screen().trapViews();
  EXPECT_EQ(traps.shown(TrapViews::Porcupine), 0);

  const int spike = porcupine->AddTrapToList(0, 4, 0.5f, true);
  cactivist->AddTrapToList(1, 2, 0.25f);
  const int hole = gravedigger->AddTrapToList(0, 1, 0.8f);
  ASSERT_TRUE(FramesUntil([&] {
    return traps.shown(TrapViews::Porcupine) == 1 && traps.shown(TrapViews::Cactivist) == 1 &&
           traps.shown(TrapViews::Gravedigger) == 1;
  }, 30));
  // Once their flights from the slots are over...
  ASSERT_TRUE(FramesUntil([&] {
    return !traps.inFlight(TrapViews::Porcupine, 0) && !traps.inFlight(TrapViews::Cactivist, 0) &&
           !traps.inFlight(TrapViews::Gravedigger, 0);
  }, 30));
  // Each sits where its path position lies on its own board's trap path.
  const enemies::Spawner& spawner = *session->match().clientScene().spawner();
  auto drawnAt = [&](TrapViews::Kind k) { return platform::ui::Rt(*traps.widget(k, 0)).anchorMin(); };
  auto expected = [&](int board, float t) {
    return session->screen().camera().WorldToView(spawner.GetThrowableTargetPosition(board, t));
  };
  EXPECT_LT((drawnAt(TrapViews::Porcupine) - expected(0, 0.5f)).magnitude(), 1e-4f);
  EXPECT_LT((drawnAt(TrapViews::Cactivist) - expected(1, 0.25f)).magnitude(), 1e-4f) << "the bot's board";
  EXPECT_LT((drawnAt(TrapViews::Gravedigger) - expected(0, 0.8f)).magnitude(), 1e-4f);
  EXPECT_GT(platform::ui::Rt(*traps.widget(TrapViews::Porcupine, 0)).localScale().x, 1) << "enhanced";

  // An exploded or destroyed trap goes from the screen.
  platform::engine::GameObject* spikeWidget = traps.widget(TrapViews::Porcupine, 0);
  porcupine->SetTrapExploded(0, spike);
  gravedigger->SetTrapDestroyed(0, hole);
  ASSERT_TRUE(FramesUntil([&] {
    return traps.shown(TrapViews::Porcupine) == 0 && traps.shown(TrapViews::Gravedigger) == 0;
  }, 30));
  EXPECT_FALSE(spikeWidget->activeSelf());
  EXPECT_EQ(traps.shown(TrapViews::Cactivist), 1);
}

TEST_F(BattleScreenTest, TheClientsSpellFlightsAndSpawnedEffectsAreDrawnAndReturn) {
  ASSERT_TRUE(FramesUntil([&] { return session->match().stage() == LocalBotMatch::Stage::Playing; }, 300));
  ASSERT_TRUE(FramesUntil([&] { return Server().IsPlaying.Get() && session->screen().decksInitialized; }, 300));
  Tap("BattleCanvas/UserPanel/UserSummonPanel/SummonButton");
  auto& client = session->match().clientScene();
  int tower = -1;
  ASSERT_TRUE(FramesUntil([&] {
    for (int t = 0; t < 15; ++t)
      if (client.unit(0, t).IsActive() && !client.unit(0, t).IsEmptyUnit()) tower = t;
    return tower >= 0;
  }, 60));
  EffectTriggers& triggers = *session->screen().effectTriggers();
  EffectPool& pool = *session->screen().effects();

  // The bot's snowball at the player's unit, as the client replays it.
  client.unitManager(0).SnowballSequenceClient(tower, 0);
  Frames(1);
  EXPECT_EQ(triggers.rocketsFired(), 1);
  EXPECT_EQ(pool.freeCount(kRocketEffect), 0u);
  Frames(2);
  EXPECT_EQ(triggers.rocketsFired(), 1) << "one rocket per flight";
  ASSERT_TRUE(FramesUntil([&] { return pool.freeCount(kRocketEffect) == 1; }, 150)) << "lands and returns";

  // An effect the client's spawn front hands out gets its look.
  const int before = triggers.effectsStarted();
  client.spawner()->SpawnEffect(enemies::EffectTakers::Skull, {6, 0, 2});
  EXPECT_EQ(triggers.effectsStarted(), before + 1);
  EXPECT_EQ(pool.freeCount(kSkullFx), 0u);
  ASSERT_TRUE(FramesUntil([&] { return pool.freeCount(kSkullFx) == 1; }, 90));

  // A chain bolt between three hit points plays as a beam over them and returns.
  client.spawner()->SpawnBoltLightning({{2, 0, 0}, {6, 0, 0}, {9, 0, 1}});
  EXPECT_EQ(triggers.beamsPlayed(), 1);
  Frames(1);
  ASSERT_EQ(pool.freeCount(kLineEffect), 0u);
  EXPECT_TRUE(driver->State("BattleCanvas/Board/Effects/VFXLineRenderer/Hit2")->active);
  ASSERT_TRUE(FramesUntil([&] { return pool.freeCount(kLineEffect) == 1; }, 90));
}

// A Clock on the bot's board slows the player's units of its merge level or
// below: the phone draws the Clock look on those and on no other, and takes it
// away when the Clock leaves.
TEST_F(BattleScreenTest, TheClockLookShowsOnTheUnitsTheOpponentsClockSlows) {
  ASSERT_TRUE(FramesUntil([&] { return session->match().stage() == LocalBotMatch::Stage::Playing; }, 300));
  ASSERT_TRUE(FramesUntil([&] { return Server().IsPlaying.Get() && session->screen().decksInitialized; }, 300));
  units::UnitManager& own = session->match().serverScene().unitManager(0);
  units::UnitManager& bot = session->match().serverScene().unitManager(1);
  for (int i = 0; i < 3; ++i) own.GenerateUnit(true, false, false);
  bot.GenerateUnit(false, false, false);
  Frames(10);
  ASSERT_EQ(own.board().ActiveUnits().size(), 3u);
  ASSERT_FALSE(bot.board().ActiveUnits().empty());
  units::Unit& low = *own.board().ActiveUnits()[0];
  units::Unit& level2 = *own.board().ActiveUnits()[1];
  units::Unit& high = *own.board().ActiveUnits()[2];
  own.ChangeUnit(level2, level2.Index(), 2);
  own.ChangeUnit(high, high.Index(), 3);
  units::Unit& clock = *bot.board().ActiveUnits()[0];
  bot.ChangeUnit(clock, static_cast<int>(core::UnitName::CLOCK), 2);
  Frames(10);
  auto clockShown = [&](const units::Unit& u) {
    platform::engine::GameObject* look = session->screen().unitGraphics(0, u.TowerIndex())->clockEffect;
    return look && look->activeSelf();
  };
  EXPECT_TRUE(clockShown(low));
  EXPECT_TRUE(clockShown(level2)) << "the Clock's own level";
  EXPECT_FALSE(clockShown(high)) << "above the Clock's level";
  // The bot's units are not slowed by a Clock of their own side.
  EXPECT_FALSE(session->screen().unitGraphics(1, clock.TowerIndex())->clockEffect->activeSelf());

  bot.DestroyUnit(clock);
  Frames(10);
  EXPECT_FALSE(clockShown(low));
  EXPECT_FALSE(clockShown(level2));
}

// The blizzard's storm covers the board it slows, and a Siren cast reaching a
// board plays that side's hero particles once, not again while its look stays.
TEST_F(BattleScreenTest, TheBlizzardsBoardLookAndTheSirensHeroParticlesPlayOnTheirSide) {
  ASSERT_TRUE(FramesUntil([&] { return session->match().stage() == LocalBotMatch::Stage::Playing; }, 300));
  ASSERT_TRUE(FramesUntil([&] { return Server().IsPlaying.Get() && session->screen().decksInitialized; }, 300));
  BattleUIManager& screen = session->screen();
  ASSERT_NE(screen.blizzardLook(0), nullptr);
  EXPECT_FALSE(screen.blizzardLook(1)->gameObject().activeSelf());
  session->match().clientScene().boardsNetwork()->RpcPlayBlizzardVfx(1);
  Frames(1);
  EXPECT_TRUE(screen.blizzardLook(1)->gameObject().activeSelf());
  EXPECT_FALSE(screen.blizzardLook(0)->gameObject().activeSelf());
  for (auto* p : screen.blizzardLook(1)->particleSystems) EXPECT_TRUE(p->isEmitting());

  units::UnitManager& own = session->match().serverScene().unitManager(0);
  own.GenerateUnit(true, false, false);
  Frames(10);
  auto* siren = screen.heroParticles(0)->sirenParticle;
  EXPECT_FALSE(siren->isPlaying());
  // What the caster's phone runs for the cast.
  session->match().clientScene().unitManager(0).SirenEffect(10, 10, 5);
  Frames(1);
  EXPECT_TRUE(siren->isPlaying());
  EXPECT_FALSE(screen.heroParticles(1)->sirenParticle->isPlaying());
  // Each unit's look restarts its particles for the buff's time.
  int tower = -1;
  for (int t = 0; t < 15 && tower < 0; ++t)
    if (session->match().clientScene().unit(0, t).sirenEffectShown) tower = t;
  ASSERT_GE(tower, 0);
  GFXManager* gfx = screen.unitGraphics(0, tower);
  ASSERT_TRUE(gfx && !gfx->sirenParticles.empty());
  for (auto* p : gfx->sirenParticles) {
    EXPECT_TRUE(p->isEmitting());
    EXPECT_FLOAT_EQ(p->duration, 5);
  }
  Frames(90);  // past the particles' time, the look still on
  EXPECT_FALSE(siren->isPlaying());
  Frames(1);
  EXPECT_FALSE(siren->isPlaying()) << "one cast, one play";

  // A recast while the look still shows plays the hero's particles again
  // and starts the unit's particles over.
  const float before = gfx->sirenParticles.front()->time();
  ASSERT_GT(before, 2.5f);
  session->match().clientScene().unitManager(0).SirenEffect(10, 10, 5);
  Frames(1);
  EXPECT_TRUE(siren->isPlaying());
  EXPECT_TRUE(gfx->sirenEffect->activeSelf());
  for (auto* p : gfx->sirenParticles) {
    EXPECT_TRUE(p->isEmitting());
    EXPECT_LT(p->time(), 0.1f);
  }
  Frames(1);
  EXPECT_LT(gfx->sirenParticles.front()->time(), 0.2f) << "started once per cast";
}

}  // namespace
}  // namespace battle::screen

namespace battle::screen {
namespace {

// The bot's avatar comes from its deck and reaches the phone; drawing it
// leaves the match's own seeded draws as they were without an avatar list.
TEST(LocalMatchAvatarTest, TheBotsAvatarShowsItsDeckAndLeavesTheMatchDrawsAlone) {
  struct Run {
    int32_t avatar = -1;
    std::string deck;
    platform::SeededRandom::State draws;
    std::vector<int> botKinds;
    int botHero = -1;
  };
  auto play = [](const bot::BotMatchContent& content) {
    platform::engine::Runtime runtime;
    platform::engine::Runtime::Scope scope(runtime);
    platform::render::HeadlessRenderer renderer(runtime, 540, 960);
    LocalMatchOptions options;
    options.seed = 7;
    options.trophy = 100;
    mtd::test::UiDriver driver(runtime, kFrame);
    BattleSession session(runtime, content, options);
    Run r;
    for (int i = 0; i < 300 && !session.screen().decksInitialized; ++i) {
      session.Frame(kFrame);
      driver.Step();
    }
    EXPECT_TRUE(session.screen().decksInitialized) << session.match().failure();
    if (!session.screen().decksInitialized) return r;
    r.avatar = session.match().clientManager()->opponentAvatarID;
    flow::BaseGameManager& server = *session.match().serverManager();
    r.deck = server.syncBotDeckName.Get();
    for (const auto& card : server.opponentBattleDeck) r.botKinds.push_back(card.index);
    r.botHero = server.opponentBattleHero.index;
    r.draws = session.match().serverRuntime().random().GetState();
    return r;
  };
  const Run shown = play(Content());
  bot::BotMatchContent noList = Content();
  noList.match.avatars.clear();
  const Run bare = play(noList);

  EXPECT_EQ(shown.deck, bare.deck);
  EXPECT_EQ(shown.draws, bare.draws);
  EXPECT_EQ(bare.avatar, 0);
  const core::AvatarSO* avatar = nullptr;
  for (const auto& a : Content().match.avatars)
    if (a.ID == shown.avatar) avatar = &a;
  ASSERT_NE(avatar, nullptr) << shown.avatar;
  if (avatar->AvatarType == core::AvatarType::Hero) {
    EXPECT_EQ(avatar->avatarIndex, shown.botHero);
  } else {
    EXPECT_NE(std::find(shown.botKinds.begin(), shown.botKinds.end(), avatar->avatarIndex), shown.botKinds.end());
  }
}

}  // namespace
}  // namespace battle::screen

namespace battle::screen {
namespace {

// On the end screen the emoji panel lies over the result panel: its button
// there keeps clear of the panel's buttons, and the match's own emoji button
// is gone.
TEST_F(BattleScreenTest, TheEndScreensEmojiButtonKeepsClearOfTheResultButtons) {
  ASSERT_TRUE(FramesUntil([&] { return session->match().stage() == LocalBotMatch::Stage::Playing; }, 300));
  flow::MatchResultValues result;
  result.success = true;
  result.isOnlineMatch = true;
  result.firstCurrencyChange = 40;
  session->screen().ActivateBattleEndPanel(result, "", 0, 0, {0, 0});
  session->screen().resultPanel().SetAdButtonActive();
  Frames(30);
  const std::string buttons = "BattleCanvas/ResultPanel/Buttons/";
  const std::string emoji = "BattleCanvas/ResultPanel/EmojiBattle/";
  ASSERT_TRUE(driver->State(emoji + "BattleEndEmojiButton")) << "the emoji panel is not on the end screen";
  EXPECT_TRUE(driver->State(emoji + "BattleEndEmojiButton")->active);
  EXPECT_FALSE(driver->State(emoji + "EmojiButton")->active);
  const auto end = driver->State(emoji + "BattleEndEmojiButton")->screenRect;
  for (const char* name : {"StatisticsButton", "AddFriendButton", "WatchAdButton", "PlayAgainButton", "QuitButton"}) {
    const auto b = driver->State(buttons + name);
    ASSERT_TRUE(b) << name;
    if (b->active) {
      EXPECT_FALSE(end.Overlaps(b->screenRect)) << name;
    }
  }
  // A tap on it opens the panel over the end screen.
  ASSERT_TRUE(driver->Tap(emoji + "BattleEndEmojiButton"));
  Frames(3);
  EXPECT_TRUE(session->screen().emojiBattleManager->panelOpen());
}

}  // namespace
}  // namespace battle::screen

namespace battle::screen {
namespace {

// Relative luminance contrast of two colours (1 to 21).
float Contrast(platform::Color a, platform::Color b) {
  auto lum = [](platform::Color c) {
    auto ch = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * ch(c.r) + 0.7152f * ch(c.g) + 0.0722f * ch(c.b);
  };
  const float x = lum(a), y = lum(b);
  return (std::max(x, y) + 0.05f) / (std::min(x, y) + 0.05f);
}

// The merge-level marks of the summoned units are drawn over its model and
// stand out from what they are drawn on.
TEST_F(BattleScreenTest, MergeLevelMarksReadOnTheirTile) {
  ASSERT_TRUE(FramesUntil([&] { return session->match().stage() == LocalBotMatch::Stage::Playing; }, 300));
  ASSERT_TRUE(FramesUntil([&] { return Server().IsPlaying.Get() && session->screen().decksInitialized; }, 300));
  Tap("BattleCanvas/UserPanel/UserSummonPanel/SummonButton");
  ASSERT_TRUE(FramesUntil([&] { return ServerUnits() == 1; }, 60));
  Frames(30);
  renderer->Render();
  const auto& list = renderer->lastDrawList();
  std::map<const void*, const platform::ui::Graphic*> graphics;
  for (const auto* g : platform::engine::Object::FindObjectsOfType<platform::ui::Graphic>()) graphics[g] = g;
  int checked = 0;
  for (size_t i = 0; i < list.commands.size(); ++i) {
    auto it = graphics.find(list.commands[i].source);
    if (it == graphics.end() || it->second->gameObject().name != "Marks") continue;
    const auto* marks = dynamic_cast<const platform::ui::Text*>(it->second);
    ASSERT_NE(marks, nullptr);
    if (marks->text().empty()) continue;
    const platform::Vector2 at = platform::ui::Rt(marks->gameObject()).ScreenRect().center();
    // What lies right under the marks: the last graphic drawn before them there.
    const platform::ui::Graphic* under = nullptr;
    for (size_t j = i; j-- > 0 && !under;) {
      auto u = graphics.find(list.commands[j].source);
      if (u != graphics.end() && u->second != it->second && u->second->color().a > 0.5f &&
          platform::ui::Rt(u->second->gameObject()).ScreenRect().Contains(at))
        under = u->second;
    }
    ASSERT_NE(under, nullptr);
    EXPECT_GE(Contrast(marks->color(), under->color()), 4.5f) << "marks on " << under->gameObject().name;
    // Nothing else of the unit is drawn over them.
    const platform::engine::Transform* unit = &marks->transform();
    while (unit && !unit->gameObject().name.starts_with("Unit")) unit = unit->parent();
    ASSERT_NE(unit, nullptr);
    for (size_t j = i + 1; j < list.commands.size(); ++j) {
      auto u = graphics.find(list.commands[j].source);
      if (u == graphics.end() || !u->second->transform().IsChildOf(*unit) ||
          u->second->transform().IsChildOf(marks->transform()) || u->second->gameObject().name == "MarksBack")
        continue;
      if (platform::ui::Rt(u->second->gameObject()).ScreenRect().Contains(at))
        ADD_FAILURE() << u->second->gameObject().name << " is drawn over the marks";
    }
    ++checked;
  }
  EXPECT_GE(checked, 1);
}

}  // namespace
}  // namespace battle::screen
