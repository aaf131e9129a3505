/*
 * Runs the bot's decision component against a fake match and checks what it asks that match to do.
 * StartBotGameplay reads the decks and starts a chain of timed ticks; a tick dispatches on
 * difficulty and deck to a routine, which tries its tactics in order. The tactics share the values
 * from CalculateGameValues and the pair staged in MergeUnitList, so board tests lay out units,
 * refresh, and then call one tactic. The driver tests step the clock instead. The fake records
 * merges, summons, upgrades, spells and emojis, and the tests compare those records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "battle/bot/bot_manager.h"
#include "core/emoji_list.h"
#include "tests/support/bot/fake_bot_match.h"

namespace battle::bot {
namespace {

using core::UnitName;
using testing::AddBot;
using testing::FakeBotMatch;
using testing::RecordedMerge;

class BotDriverTest : public ::testing::Test {
 protected:
  BotDriverTest() { bot = AddBot(match); }
  // Steps in 10 ms frames and records when counted ticks happen.
  std::vector<double> CountedTickTimes(double seconds) {
    // Watches the tick counter after each frame, so a time is exact to 10 ms, and two ticks within
    // one frame would make one entry. elapsed runs on across calls; time passed with match.Advance
    // is not in it.
    std::vector<double> times;
    int last = bot->summonAmountForFirstFourUnits;
    for (double t = 0; t < seconds; t += 0.01) {
      match.runtime.Step(0.01f);
      elapsed += 0.01;
      if (bot->summonAmountForFirstFourUnits != last) {
        times.push_back(elapsed);
        last = bot->summonAmountForFirstFourUnits;
      }
    }
    return times;
  }
  FakeBotMatch match;
  BotManager* bot = nullptr;
  double elapsed = 0;
};

TEST_F(BotDriverTest, EarlyTicksAreFastAndCountOnlyWhileThePlayIsOn) {
  match.playing = false;
  bot->StartBotGameplay(false);
  bot->_isRandomFirstFourSummon = false;
  EXPECT_TRUE(CountedTickTimes(3).empty());  // polls without counting
  EXPECT_EQ(bot->summonAmountForFirstFourUnits, 0);
  match.playing = true;
  auto ticks = CountedTickTimes(8);
  ASSERT_GE(ticks.size(), 6u);
  // Four early ticks have three gaps between them. The tolerance of 0.015 is one and a half
  // frames, since a tick can be seen a frame late.
  for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(ticks[i] - ticks[i - 1], 0.15, 0.015) << i;
  for (size_t i = 4; i < ticks.size(); ++i) {
    EXPECT_GE(ticks[i] - ticks[i - 1], 1.25 - 0.015) << i;
    EXPECT_LE(ticks[i] - ticks[i - 1], 2.0 + 0.015) << i;
  }
}

TEST_F(BotDriverTest, ASecondStartDoesNothing) {
  bot->StartBotGameplay(false);
  // Start runs the first tick itself, so the counter is already up; a second chain would raise it
  // again at once.
  const int ticks = bot->summonAmountForFirstFourUnits;
  bot->StartBotGameplay(false);
  EXPECT_EQ(bot->summonAmountForFirstFourUnits, ticks);
}

TEST_F(BotDriverTest, DifficultyPicksTheRoutine) {
  struct Case {
    core::BotDifficulty level;
    const char* routine;
  } cases[] = {
      {core::BotDifficulty::Uber, "UberDifficultyRoutine"},
      {core::BotDifficulty::VeryBeginner, "VeryBeginnerDifficultyRoutine"},
      {core::BotDifficulty::Easy, "GeneralDifficultyRoutine"},
      {core::BotDifficulty::Beginner, "GeneralDifficultyRoutine"},
      {core::BotDifficulty::Normal, "GeneralDifficultyRoutine"},
      {core::BotDifficulty::Hard, "GeneralDifficultyRoutine"},
      {core::BotDifficulty::Regular, "GeneralDifficultyRoutine"},
      {core::BotDifficulty::Veteran, "GeneralDifficultyRoutine"},
      {core::BotDifficulty::HardBeginner, "GeneralDifficultyRoutine"},
  };
  for (const auto& c : cases) {
    // A new match and bot per row, because a bot that has started ignores a second start.
    FakeBotMatch m;
    m.difficulty = c.level;
    BotManager* b = AddBot(m);
    b->StartBotGameplay(false);
    EXPECT_EQ(b->invokeLogicName, c.routine);
    EXPECT_EQ(b->summonAmountForFirstFourUnits, 1);
  }
}

TEST_F(BotDriverTest, PauseHoldsTicksButNotTheClockAndNeverDoublesTheChain) {
  bot->StartBotGameplay(false);
  CountedTickTimes(10);
  const float clock = bot->timeSinceGameStart;
  const int before = bot->summonAmountForFirstFourUnits;
  bot->PauseBotLogic(1);
  CountedTickTimes(0.5);
  // Comes 0.5 s into the first pause and moves the resume to 1.5 s after that pause began. Were
  // the first resume still pending, it would tick in the middle of the 0.95 s that must stay
  // empty.
  bot->PauseBotLogic(1);  // moves the one pending resume
  EXPECT_TRUE(CountedTickTimes(0.95).empty());
  auto resumed = CountedTickTimes(0.1);
  ASSERT_EQ(resumed.size(), 1u);  // the first tick runs at the resume
  EXPECT_EQ(bot->summonAmountForFirstFourUnits, before + 1);
  // 0.5 + 0.95 + 0.1 s pass between the two readings. A clock that stood still would give 0, which
  // lies outside the accepted 1 to 3.
  EXPECT_NEAR(bot->timeSinceGameStart - clock, 2, 1);
  // One decision chain: at most one tick per 1.25 s.
  auto later = CountedTickTimes(20);
  // 20 s hold 16 gaps of 1.25 s or 10 gaps of 2 s; one tick more or less at the edges gives 17 and
  // 9. Two chains would give about twice as many.
  EXPECT_LE(later.size(), 17u);
  EXPECT_GE(later.size(), 9u);
}

TEST_F(BotDriverTest, APassBeforeAPauseSkipsTheFirstTickAfterTheResume) {
  match.enemies = {0, 0};
  bot->StartBotGameplay(false);
  CountedTickTimes(10);
  bot->BotUnitTargeted();
  bot->PauseBotLogic(1);
  // Refused summons count as well, so an attempt the bot could not pay for would also show.
  const int actions = match.BoardActions() + match.summonsRefused;
  // Long enough for the 1 s pause and the tick at its end, too short for the next tick, at least
  // 1.25 s later. That one tick is counted, but it uses up the pass and does nothing on the board.
  auto ticks = CountedTickTimes(1.05);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(match.BoardActions() + match.summonsRefused, actions);
  EXPECT_FALSE(bot->_botUnitTargeted);
}

TEST_F(BotDriverTest, EmoteCooldownEndsOnTheEleventhClockStep) {
  bot->StartBotGameplay(false);
  bot->isEmoteSendingBot = true;
  CountedTickTimes(0.5);
  EXPECT_TRUE(bot->isEmoteInCooldown);
  CountedTickTimes(9.0);   // clock steps at 0, 1, ..., 9
  EXPECT_TRUE(bot->isEmoteInCooldown);
  CountedTickTimes(1.0);   // the step at 10 s is the eleventh
  EXPECT_FALSE(bot->isEmoteInCooldown);
  // This emote starts a new cooldown at 10.5 s. Its eleven steps are those at 11 to 21 s, so it is
  // still on at 20.5 s and over at 21.5 s.
  bot->SendEmote(5, false);
  EXPECT_EQ(match.emojis.back(), 5);
  bot->SendEmote(6, false);
  EXPECT_EQ(match.emojis.back(), 5);  // in cooldown
  CountedTickTimes(10.0);
  EXPECT_TRUE(bot->isEmoteInCooldown);
  CountedTickTimes(1.0);
  EXPECT_FALSE(bot->isEmoteInCooldown);
}

// The answer to each kind of opponent emote: emojis of the typed list or the
// text emote, one time in four, 3.5 s later in unscaled time.
TEST_F(BotDriverTest, AnswersToOpponentEmotesFollowTheTable) {
  struct Row {
    int human;
    std::vector<int> typed;  // empty: never answered
    int text;
  };
  const std::vector<Row> rows = {
      {-1, bot->HypedEmotes, -4},     {-2, bot->HappyEmotes, -5},    {-3, bot->SurprisedEmotes, -4},
      {-5, bot->TilterEmotes, -2},    {-6, bot->SadEmotes, -6},      {19, bot->HappyEmotes, -4},
      {10, bot->TilterEmotes, -3},    {20, bot->TilterEmotes, -3},   {12, bot->HypedEmotes, -2},
      {22, bot->SadEmotes, -6},       {16, bot->AngryEmotes, -6},    {-4, {}, 0},
      {0, {}, 0},                     {1, {}, 0},                    {23, {}, 0}};
  bot->isEmoteSendingBot = true;
  // At a quarter of the speed 3.5 s of game time take 14 s, so an answer waiting in scaled time
  // would not come within the 3.6 s given below.
  match.runtime.time().SetTimeScale(0.25f);  // answers wait in unscaled time
  for (const Row& row : rows) {
    int answered = 0, texts = 0;
    for (int trial = 0; trial < 200; ++trial) {
      // Cleared in each trial, because an answer from the trial before would have started a
      // cooldown and hidden this one.
      bot->isEmoteInCooldown = false;
      match.emojis.clear();
      bot->AnswerOpponentEmote(row.human);
      match.Advance(3.4);
      ASSERT_TRUE(match.emojis.empty()) << row.human;
      match.Advance(0.2);
      if (match.emojis.empty()) continue;
      ASSERT_EQ(match.emojis.size(), 1u);
      ++answered;
      const int e = match.emojis[0];
      if (e == row.text) ++texts;
      else EXPECT_NE(std::find(row.typed.begin(), row.typed.end(), e), row.typed.end()) << row.human << " got " << e;
    }
    if (row.typed.empty()) {
      EXPECT_EQ(answered, 0) << row.human;
    } else {
      // One answer in four over 200 trials is 50 on average with a spread of about 6, so 25 and 80
      // leave room for chance but not for a rate of one in two.
      EXPECT_GT(answered, 25) << row.human;
      EXPECT_LT(answered, 80) << row.human;
      EXPECT_GT(texts, 0) << row.human;
      EXPECT_LT(texts, answered) << row.human;
    }
  }
}

// What the bot sends must pass the match's emoji check, which knows the
// battle emoji list and the six text emotes only.
TEST_F(BotDriverTest, EveryTypedEmoteIsOnTheBattleEmojiList) {
  bot->isEmoteSendingBot = true;
  for (auto type : {core::EmoteType::Happy, core::EmoteType::Sad, core::EmoteType::Angry, core::EmoteType::Hyped,
                    core::EmoteType::Surprised, core::EmoteType::Tilter})
    for (int trial = 0; trial < 60; ++trial) bot->SendRandomEmoteWithType(type, true);
  ASSERT_FALSE(match.emojis.empty());
  for (int e : match.emojis) {
    // Text emotes are negative, so this also shows that the typed lists hold none of them.
    EXPECT_GE(e, 0);
    EXPECT_LT(e, static_cast<int>(core::kEmojiCards.size())) << "the list has no emoji " << e;
  }
}

TEST_F(BotDriverTest, AnAnswerInsideTheCooldownOfAnotherIsDropped) {
  // The clock runs (it ends cooldowns); the start emote is over first.
  match.playing = false;
  bot->StartBotGameplay(false);
  // The cooldown from the start ends with the clock step at 10 s, so 12 s leave it behind.
  match.Advance(12.0);
  bot->isEmoteSendingBot = true;
  match.emojis.clear();
  ASSERT_FALSE(bot->isEmoteInCooldown);
  // Many answers a second apart: every answer sent finds no other within 10 s.
  std::vector<double> sentAt;
  for (int i = 0; i < 120; ++i) {
    bot->AnswerOpponentEmote(-1);
    const size_t before = match.emojis.size();
    match.Advance(1.0);
    // Each answer waits 3.5 s, so several can be pending at once; the one that fires first starts
    // the cooldown, and the others that come due within it are dropped. The recorded value is the
    // second in which the emoji appeared.
    if (match.emojis.size() > before) sentAt.push_back(i);
  }
  ASSERT_GE(sentAt.size(), 1u);
  for (size_t k = 1; k < sentAt.size(); ++k) EXPECT_GE(sentAt[k] - sentAt[k - 1], 10) << k;
}

// The lost-life and dodge emotes: half the time nothing, else the typed list
// or their text emote, cooldown respected.
TEST_F(BotDriverTest, LostLifeAndDodgeEmotes) {
  bot->isEmoteSendingBot = true;
  struct Row {
    std::function<void()> send;
    std::vector<int> typed;
    int text;
  };
  BotManager* b = bot;
  const std::vector<Row> rows = {{[b] { b->SendLostLifeEmote(); }, bot->SadEmotes, -6},
                                 {[b] { b->SendOffensiveUnitDodgedEmote(); }, bot->TilterEmotes, -3},
                                 {[b] { b->SendOpponentLostLifeEmote(); }, bot->TilterEmotes, -5}};
  for (const Row& row : rows) {
    int sent = 0, texts = 0;
    for (int trial = 0; trial < 300; ++trial) {
      bot->isEmoteInCooldown = false;
      match.emojis.clear();
      row.send();
      if (match.emojis.empty()) continue;
      ++sent;
      const int e = match.emojis[0];
      if (e == row.text) ++texts;
      else EXPECT_NE(std::find(row.typed.begin(), row.typed.end(), e), row.typed.end()) << e;
      EXPECT_TRUE(bot->isEmoteInCooldown);
    }
    // Half of 300 is 150, with a spread of about 9. The text emote has to turn up too, but in less
    // than half of what is sent.
    EXPECT_GT(sent, 100);
    EXPECT_LT(sent, 200);
    EXPECT_GT(texts, 15);
    EXPECT_LT(texts, sent / 2);
    // Now with the cooldown on: 20 calls with an even chance each would almost surely send
    // something if it were ignored.
    bot->isEmoteInCooldown = true;
    match.emojis.clear();
    for (int trial = 0; trial < 20; ++trial) row.send();
    EXPECT_TRUE(match.emojis.empty());
  }
}

// Enemies passing three quarters of a path: the first time on each side a
// sad emote (the bot's own path) or a taunt (the opponent's), then never.
TEST_F(BotDriverTest, ThreeQuarterPathEmotesComeOncePerSide) {
  bot->isEmoteSendingBot = true;
  struct Row {
    bool own;
    std::vector<int> typed;
  };
  for (const Row& row : {Row{true, bot->SadEmotes}, Row{false, bot->TilterEmotes}}) {
    bot->isEmoteInCooldown = false;
    match.emojis.clear();
    bot->EnemyPassedThreeQuarter(row.own);
    ASSERT_EQ(match.emojis.size(), 1u) << row.own;
    EXPECT_NE(std::find(row.typed.begin(), row.typed.end(), match.emojis[0]), row.typed.end());
    // Reset so that the silence after the second call comes from the side having been used up and
    // not from the cooldown.
    bot->isEmoteInCooldown = false;
    bot->EnemyPassedThreeQuarter(row.own);
    EXPECT_EQ(match.emojis.size(), 1u) << row.own;
  }
}

TEST_F(BotDriverTest, TutorialBotMakesSixScriptedSummonsOnceReady) {
  bot->IsTutorialGameplay = true;
  bot->StartBotGameplay(false);
  EXPECT_EQ(bot->invokeLogicName, "TutorialRoutine");
  CountedTickTimes(3);
  EXPECT_TRUE(match.tutoSummons.empty());
  bot->isBotReadyToSummon = true;
  // The script waits for isBotReadyToSummon, makes its first summon within 0.81 s and the other
  // five within the next 8 s, then drops the flag itself.
  CountedTickTimes(0.81);
  EXPECT_EQ(match.tutoSummons.size(), 1u);
  CountedTickTimes(8);
  EXPECT_EQ(match.tutoSummons, (std::vector<int>{0, 1, 3, 0, 2, 1}));
  EXPECT_FALSE(bot->isBotReadyToSummon);
}

TEST_F(BotDriverTest, OpponentClockAndDeckFlagsAreReadAtStart) {
  match.SetDeck(0, {K(UnitName::CLOCK), 1, 2, 3, 4});
  match.SetDeck(1, {K(UnitName::MENTOR), K(UnitName::SEVEN_DWARVES), K(UnitName::BLIZZARD), 1, 3}, 1, 4);
  // Rank 3 makes a card awakened and rank 2 does not: the Mentor gets both flags, the dwarves the
  // plain one. The ranks are set before the start, as the flags are read then.
  match.decks[1][0].rankLevel = 3;
  match.decks[1][1].rankLevel = 2;
  bot->StartBotGameplay(false);
  EXPECT_TRUE(bot->opponentHasClock);
  EXPECT_TRUE(bot->deck.isMentorInDeck);
  EXPECT_TRUE(bot->deck.isAwakenedMentorInDeck);
  EXPECT_TRUE(bot->deck.isSevendwarfesInDeck);
  EXPECT_FALSE(bot->deck.isAwakenedSevenDwarfesInDeck);
  EXPECT_EQ(bot->selectedHero, 4);
}

DeckFlags Flags(std::initializer_list<UnitName> kinds, int rank = 1) {
  DeckFlags f;
  for (UnitName k : kinds) f.Learn(K(k), rank);
  return f;
}

TEST(BotDispatch, GeneralAndUberOrders) {
  using R = DeckRoutine;
  // Each row gives one deck with the routines that the general and the Uber dispatch choose for
  // it. With two known kinds the row fixes which is asked for first: dwarves come before Cyborc,
  // Paladin before Heartbreaker. The trophy count and the co-op flag go to the general dispatch
  // alone.
  struct Case {
    const char* what;
    DeckFlags flags;
    int trophy;
    bool coop;
    R general, uber;
  } cases[] = {
      {"plain deck", Flags({UnitName::ARCHER}), 1000, false, R::GeneralBotMove, R::GeneralBotMove},
      {"dwarves before cyborc", Flags({UnitName::SEVEN_DWARVES, UnitName::CYBORC}), 1000, false,
       R::DecideSevenDwarfesMove, R::DecideUberSevenDwarfesMove},
      {"dwarves and peacemaker", Flags({UnitName::SEVEN_DWARVES, UnitName::PEACEMAKER}), 1000, false,
       R::DecidePeaceMakerSevenDwarfesMove, R::DecideUberSevenDwarfesMove},
      {"awakened dwarves with awakened mentor", Flags({UnitName::SEVEN_DWARVES, UnitName::MENTOR}, 3), 1000, false,
       R::DecideSevenDwarfesMove, R::DecideAwakenedUberSevenMentorMoves},
      {"awakened dwarves", Flags({UnitName::SEVEN_DWARVES}, 3), 1000, false, R::DecideSevenDwarfesMove,
       R::DecideAwakenedUberSevenDwarfesMove},
      {"cyborc", Flags({UnitName::CYBORC}), 1000, false, R::DecideCyborcMoves, R::DecideUberCyborcMoves},
      {"cyborc switchero", Flags({UnitName::CYBORC, UnitName::SWITCHERO}), 1000, false,
       R::DecideSwitcherooCyborcMoves, R::DecideSwitcherooCyborcMoves},
      {"cyborc peacemaker", Flags({UnitName::CYBORC, UnitName::PEACEMAKER}), 1000, false,
       R::DecidePeaceMakerCyborcMove, R::DecideUberCyborcMoves},
      {"cyborc awakened mentor", Flags({UnitName::CYBORC, UnitName::MENTOR}, 3), 1000, false, R::DecideCyborcMoves,
       R::DecideAwakenedUberMentorCyborcMoves},
      {"rage", Flags({UnitName::RAGE, UnitName::PLAGUEDENTIST}), 1000, false, R::DecideRageMove, R::DecideUberRageMove},
      {"gnomies without switchero", Flags({UnitName::GNOMIES}), 1000, false, R::GeneralBotMove,
       R::DecideUberGnomiesMove},
      {"gnomies with switchero", Flags({UnitName::GNOMIES, UnitName::SWITCHERO}), 1000, false, R::DecideGnomiesMove,
       R::DecideUberGnomiesMove},
      {"seer", Flags({UnitName::SEER}), 1000, false, R::DecideSeerMove, R::DecideUberSeerMove},
      {"paladin before heartbreaker", Flags({UnitName::PALADIN, UnitName::HEARTBREAKER}), 1000, false,
       R::DecidePaladinMove, R::DecideUberPaladinMove},
      {"paladin awakened mentor", Flags({UnitName::PALADIN, UnitName::MENTOR}, 3), 1000, false, R::DecidePaladinMove,
       R::DecideAwakenedUberMentorPaladinMove},
      {"peacemaker switchero", Flags({UnitName::PEACEMAKER, UnitName::SWITCHERO}), 1000, false,
       R::DecidePeaceMakerSwitcherooMove, R::GeneralBotMove},
      {"peacemaker joker", Flags({UnitName::PEACEMAKER, UnitName::JOKER}), 1000, false,
       R::DecideLowArenaPeacemakerJokerMove, R::GeneralBotMove},
      {"chef at 2199", Flags({UnitName::CHEF}), 2199, false, R::DecideChefMove, R::GeneralBotMove},
      {"chef at 2200 goes on down", Flags({UnitName::CHEF, UnitName::BLACKJACK}), 2200, false,
       R::DecideBlackJackMove, R::GeneralBotMove},
      {"ninja in co-op", Flags({UnitName::NINJA}), 1000, true, R::DecideNinjaCoopMove, R::GeneralBotMove},
      {"ninja in pvp falls through", Flags({UnitName::NINJA}), 1000, false, R::GeneralBotMove, R::GeneralBotMove},
      {"heartbreaker", Flags({UnitName::HEARTBREAKER}), 1000, false, R::GeneralBotMove, R::DecideUberDisruptersMove},
      {"babayaga", Flags({UnitName::BABAYAGA}), 1000, false, R::GeneralBotMove, R::DecideUberBabayagaMove},
      {"blizzard level 2", Flags({UnitName::BLIZZARD}, 2), 1000, false, R::GeneralBotMove, R::GeneralBotMove},
      {"blizzard awakened", Flags({UnitName::BLIZZARD}, 3), 1000, false, R::GeneralBotMove,
       R::DecideAwakenedUberBlizzardMove},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One side is made a std::string so that text is compared and not two pointers; a mismatch
    // prints the routine names.
    EXPECT_EQ(DeckRoutineName(GeneralDispatch(c.flags, c.trophy, c.coop)), std::string(DeckRoutineName(c.general)));
    EXPECT_EQ(DeckRoutineName(UberDispatch(c.flags)), std::string(DeckRoutineName(c.uber)));
  }
}

// Board fixtures for the analysis and tactics; the bot plays player 1.
class BotBoardTest : public ::testing::Test {
 protected:
  BotBoardTest() {
    bot = AddBot(match);
    // With the play off, the first tick, which the start runs itself, is a poll that decides
    // nothing.
    match.playing = false;
    bot->StartBotGameplay(false);
    match.playing = true;  // the tests call the tactics directly; no stepping
  }
  // The board has 5 columns of 3, so x runs from 0 to 4 and y from 0 to 2. The returned unit can
  // be changed further; a Refresh has to follow before the bot's values match the board.
  units::Unit& P(int x, int y, UnitName kind, int level = 1, float dps = 10,
                 core::UnitType type = core::UnitType::Damage) {
    return match.Place(1, x, y, K(kind), level, dps, type);
  }
  void Refresh() { bot->CalculateGameValues(); }
  // The first staged unit is the one dragged, the second the one it is dropped on. at() throws
  // when no pair is staged instead of reading past the end.
  RecordedMerge Staged() const {
    return {bot->MergeUnitList.at(0)->TowerIndex(), bot->MergeUnitList.at(1)->TowerIndex()};
  }
  static int Tower(int x, int y) { return x * 3 + y; }
  FakeBotMatch match;
  BotManager* bot = nullptr;
};

TEST_F(BotBoardTest, PairFindersDragTheEarlierUnitInListOrder) {
  // Placed first, so it comes first in the unit list even though its tower index 14 is the higher
  // one. List order decides who is dragged, giving 14 onto 0.
  P(4, 2, UnitName::ARCHER);
  P(0, 0, UnitName::ARCHER);
  Refresh();
  ASSERT_TRUE(bot->GetRandomMergeables());
  EXPECT_EQ(Staged(), (RecordedMerge{Tower(4, 2), Tower(0, 0)}));
}

TEST_F(BotBoardTest, FindMergeableGivenPassesAndToxicSwamp) {
  auto& plain1 = P(0, 0, UnitName::ARCHER, 1);
  auto& debuffed2 = P(1, 0, UnitName::ARCHER, 2);
  auto& plain2 = P(2, 0, UnitName::ARCHER, 2);
  auto& debuffed1 = P(3, 0, UnitName::ARCHER, 1);
  // debuffed2 has plain2 after it in the list; debuffed1 is last, so it can be a target but cannot
  // start a pair.
  match.chameleonBuffed = {&debuffed2, &debuffed1};
  Refresh();
  // First pass: debuffed units below the bound, with a later partner.
  ASSERT_TRUE(bot->FindMergeableGiven(K(UnitName::ARCHER), 5));
  EXPECT_EQ(Staged(), (RecordedMerge{debuffed2.TowerIndex(), plain2.TowerIndex()}));
  // Bound 2 leaves the level-2 unit to the second pass; the level-1 debuffed
  // unit's only partner stands earlier, so the second pass pairs them.
  ASSERT_TRUE(bot->FindMergeableGiven(K(UnitName::ARCHER), 2));
  EXPECT_EQ(Staged(), (RecordedMerge{plain1.TowerIndex(), debuffed1.TowerIndex()}));

  // In this arena the given-kind search refuses a board that is not full and clears the staged
  // pair, while the search for the lowest pair refuses and leaves the list alone. A caller must
  // not take a staged pair as proof that the last search succeeded.
  match.arena = static_cast<int>(core::Arenas::ToxicSwamp);
  EXPECT_FALSE(bot->FindMergeableGiven(K(UnitName::ARCHER), 5));
  EXPECT_TRUE(bot->MergeUnitList.empty());
  ASSERT_TRUE(bot->FindMergeablesExceptGiven(K(UnitName::BOLT)));
  EXPECT_FALSE(bot->FindMergeableGivenLowest(K(UnitName::ARCHER)));
  EXPECT_EQ(bot->MergeUnitList.size(), 2u);  // the older pair stays staged
  while (match.boards[1]->FreeSlotCount() > 1) {
    auto* slot = match.boards[1]->FreeSlots().front();
    P(slot->x, slot->y, UnitName::FIRE_DRAGON, 1 + slot->slotIndex % 5);
  }
  Refresh();
  EXPECT_FALSE(bot->FindMergeableGiven(K(UnitName::ARCHER), 5));  // 14 units
  auto* last = match.boards[1]->FreeSlots().front();
  // A Bolt and not another Archer: the Archer pairs were there before, and the fifteenth unit
  // alone makes the search succeed.
  P(last->x, last->y, UnitName::BOLT);
  Refresh();
  EXPECT_TRUE(bot->FindMergeableGiven(K(UnitName::ARCHER), 5));
}

TEST_F(BotBoardTest, RankingQueries) {
  auto& a = P(0, 0, UnitName::ARCHER, 2, 30);
  P(1, 0, UnitName::BOLT, 2, 50);
  P(2, 0, UnitName::COBRA, 2, 80, core::UnitType::Debuff);
  Refresh();
  // The Cobra is a Debuff unit and not among the candidates; if it were, the Bolt would no longer
  // be the last and could come up in 20 draws.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(bot->FindAnyUnitWithAttackType(2), &a);  // never the last
  bot->HighestAttackUnitWithMergeLevel = nullptr;
  bot->FindHighestAttackUnitWithMergeLevel(2, false);  // fewer than 4 units
  EXPECT_EQ(bot->HighestAttackUnitWithMergeLevel, nullptr);

  match.Clear(1);
  // This Rage with 5 is reported although a later Rage has 1. A Merge-type unit with no attack
  // then takes over, though it stands last.
  auto& rage = P(0, 0, UnitName::RAGE, 1, 5);
  P(1, 0, UnitName::ARCHER, 1, 10);
  P(2, 0, UnitName::RAGE, 1, 1);
  Refresh();
  bot->FindLowestAttackUnit();
  EXPECT_EQ(bot->LowestAttackUnit, &rage);
  auto& support = P(3, 0, UnitName::MENTOR, 1, 0, core::UnitType::Merge);
  Refresh();
  bot->FindLowestAttackUnit();
  EXPECT_EQ(bot->LowestAttackUnit, &support);
}

TEST_F(BotBoardTest, TryUnitMergeDirectionAndFailures) {
  auto& a = P(0, 0, UnitName::ARCHER);
  auto& b = P(1, 0, UnitName::ARCHER);
  Refresh();
  bot->MergeUnitList = {&a, &b};
  // With the animator of the unit to be dragged paused, the merge still goes through the other way
  // round, b onto a. With both paused it fails and keeps the pair; three staged units fail and
  // clear the list. Callers see false both times.
  a.SetAnimatorPause(true);
  EXPECT_TRUE(bot->TryUnitMerge());
  EXPECT_EQ(match.merges.back(), (RecordedMerge{b.TowerIndex(), a.TowerIndex()}));
  b.SetAnimatorPause(true);
  EXPECT_FALSE(bot->TryUnitMerge());
  EXPECT_EQ(bot->MergeUnitList.size(), 2u);
  bot->MergeUnitList = {&a, &b, &a};
  EXPECT_FALSE(bot->TryUnitMerge());
  EXPECT_TRUE(bot->MergeUnitList.empty());
  EXPECT_EQ(match.merges.size(), 1u);
}

TEST_F(BotBoardTest, ARefusedMergeFailsAndIsNotTriedAgainOnTheSamePair) {
  struct Path { const char* name; UnitName kind; std::function<bool(BotManager&, units::Unit&, units::Unit&)> attempt; };
  const Path paths[] = {
      {"unit merge", UnitName::ARCHER,
       [](BotManager& b, units::Unit& d, units::Unit& t) {
         b.MergeUnitList = {&d, &t};
         return b.TryUnitMerge();
       }},
      {"nurse merge", UnitName::NURSE,
       [](BotManager& b, units::Unit& d, units::Unit& t) {
         b.MergeUnitList = {&d, &t};
         return b.TryNurseMerge();
       }},
      {"pom-pom pair", UnitName::POM_POM_DEMON,
       [](BotManager& b, units::Unit&, units::Unit&) { return b.PomPomStrategyWithoutSwitch(); }},
  };
  for (const Path& p : paths) {
    match.Clear(1);
    match.merges.clear();
    // The Pom Pom tactic remembers units here between calls; entries left from before would belong
    // to the cleared board.
    bot->mergePariDictionary.clear();
    // Pom-pom pairs need more than four of the kind: four more of other levels.
    if (p.kind == UnitName::POM_POM_DEMON)
      for (int i = 0; i < 4; ++i) P(i, 2, UnitName::POM_POM_DEMON, 2 + i);
    auto& d = P(0, 0, p.kind, 1);
    auto& t = P(1, 0, p.kind, 1);
    Refresh();
    // The fake records the request and refuses it, so the count of merges is the number of times
    // the bot asked.
    match.refuseMerges = true;
    EXPECT_FALSE(p.attempt(*bot, d, t)) << p.name;
    ASSERT_EQ(match.merges.size(), 1u) << p.name;
    // Neither unit changed: the next tick does not ask again.
    Refresh();
    EXPECT_FALSE(p.attempt(*bot, d, t)) << p.name;
    EXPECT_EQ(match.merges.size(), 1u) << p.name;
    // Once a unit has changed the pair is worth another try.
    match.refuseMerges = false;
    // Passes the unit's own hack values back and turns just the hacked state on, which is change
    // enough for the pair to be asked for again.
    d.SetHackState(true, d.partialHackValue, d.hackHitChance);
    Refresh();
    EXPECT_TRUE(p.attempt(*bot, d, t)) << p.name;
    EXPECT_EQ(match.merges.size(), 2u) << p.name;
  }
  // The pair finders pass over a refused pair to the next one.
  match.Clear(1);
  auto& a = P(0, 0, UnitName::ARCHER);
  auto& b = P(1, 0, UnitName::ARCHER);
  auto& c = P(2, 0, UnitName::ARCHER);
  Refresh();
  match.refuseMerges = true;
  bot->MergeUnitList = {&a, &b};
  EXPECT_FALSE(bot->TryUnitMerge());
  ASSERT_TRUE(bot->GetRandomMergeables());
  EXPECT_EQ(Staged(), (RecordedMerge{a.TowerIndex(), c.TowerIndex()}));
}

TEST_F(BotBoardTest, HackedMerges) {
  auto& hacked = P(0, 0, UnitName::ARCHER, 2);
  auto& partner = P(1, 0, UnitName::ARCHER, 2);
  hacked.SetHackState(true, hacked.partialHackValue, hacked.hackHitChance);
  // A sleeping unit can be dropped on but not dragged, so the partner is the one that moves; with
  // both asleep there is no merge.
  hacked.IsSleeping = true;
  Refresh();
  ASSERT_TRUE(bot->TryMergeGivenHackedUnit(K(UnitName::ARCHER)));
  EXPECT_EQ(Staged(), (RecordedMerge{partner.TowerIndex(), hacked.TowerIndex()}));
  partner.IsSleeping = true;
  EXPECT_FALSE(bot->TryMergeGivenHackedUnit(K(UnitName::ARCHER)));

  // A Joker of the level rescues a hacked Rage before anything else.
  match.Clear(1);
  auto& rage = P(0, 0, UnitName::RAGE, 1);
  auto& rage2 = P(1, 0, UnitName::RAGE, 1);
  // The two hacked Rages have the same level and could pair with each other; the Joker is still
  // the one staged.
  auto& joker = P(2, 0, UnitName::JOKER, 1, 0, core::UnitType::Merge);
  rage.SetHackState(true, rage.partialHackValue, rage.hackHitChance);
  rage2.SetHackState(true, rage2.partialHackValue, rage2.hackHitChance);
  Refresh();
  ASSERT_TRUE(bot->TryMergeHackedUnit());
  EXPECT_EQ(Staged(), (RecordedMerge{joker.TowerIndex(), rage.TowerIndex()}));

  // 3 hacked and 6 other Cyborcs: neither hacked step takes a Cyborc.
  match.Clear(1);
  for (int i = 0; i < 9; ++i) {
    auto& c = P(i / 3, i % 3, UnitName::CYBORC, 1);
    c.SetHackState(i < 3, c.partialHackValue, c.hackHitChance);
  }
  Refresh();
  EXPECT_FALSE(bot->TryMergeHackedUnit());
}

TEST_F(BotBoardTest, ClockDodgeAndPomPomMap) {
  for (int i = 0; i < 3; ++i) match.Place(0, i, 0, K(UnitName::CLOCK), 1);
  P(0, 0, UnitName::ARCHER, 1, 5);
  P(1, 0, UnitName::ARCHER, 1, 5);
  Refresh();
  bot->clockDodgeMergeCount = 1;
  bot->MyEnemyCount = 9;
  EXPECT_FALSE(bot->TryClockMerge());
  // The opponent's three Clocks and the pair of Archers are the same in both calls, so the enemy
  // count decides: 9 is too few, 10 is enough.
  bot->MyEnemyCount = 10;
  EXPECT_TRUE(bot->TryClockMerge());

  match.Clear(1);
  // Five different levels hold no pair, so the call merges nothing but remembers all five units.
  // The newcomer at level 1 then matches the remembered one on tower 1, which is dragged onto it
  // at tower 2, and the memory is emptied after the merge.
  for (int level = 1; level <= 5; ++level) P(level - 1, 1, UnitName::POM_POM_DEMON, level);
  Refresh();
  const size_t merges = match.merges.size();
  EXPECT_FALSE(bot->PomPomStrategyWithoutSwitch());
  EXPECT_EQ(bot->mergePariDictionary.size(), 5u);
  auto& newcomer = P(0, 2, UnitName::POM_POM_DEMON, 1);
  Refresh();
  EXPECT_TRUE(bot->PomPomStrategyWithoutSwitch());
  ASSERT_EQ(match.merges.size(), merges + 1);
  EXPECT_EQ(match.merges.back(), (RecordedMerge{Tower(0, 1), newcomer.TowerIndex()}));
  EXPECT_TRUE(bot->mergePariDictionary.empty());
}

TEST_F(BotBoardTest, NurseMergeNeedsExactlyOneStagedPair) {
  auto& a = P(0, 0, UnitName::NURSE, 1, 0, core::UnitType::Buff);
  // One staged unit makes the call fail and the list is kept, unlike TryUnitMerge, which clears a
  // list of three.
  bot->MergeUnitList = {&a};
  EXPECT_FALSE(bot->TryNurseMerge());
  EXPECT_EQ(bot->MergeUnitList.size(), 1u);
}

TEST_F(BotBoardTest, PowerUpRules) {
  // The position in this list is what upgrades records: Mentor 0, Archer 1, Cobra 2, Seer 3.
  match.SetDeck(1, {K(UnitName::MENTOR), K(UnitName::ARCHER), K(UnitName::COBRA), K(UnitName::SEER), 0});
  P(0, 0, UnitName::ARCHER, 1, 50);
  P(1, 0, UnitName::ARCHER, 1, 10);
  Refresh();
  EXPECT_FALSE(bot->TryUpgradeHighestAttack());  // the highest kind has only 2 units

  // Now Mentors and Archers both have three units, which is the value asked for; the kind that
  // attacks is the one powered up.
  for (int i = 0; i < 3; ++i) P(i, 1, UnitName::MENTOR, 1, 0, core::UnitType::Merge);
  P(2, 0, UnitName::ARCHER, 1, 10);
  Refresh();
  EXPECT_TRUE(bot->TryUpgradeClumpedUnitWithValue(3));
  EXPECT_EQ(match.upgrades.back(), 1);  // the Archer's slot, not the Mentor's

  match.Clear(1);
  P(0, 0, UnitName::COBRA, 2);
  P(1, 0, UnitName::COBRA, 2);
  Refresh();
  match.upgrades.clear();
  // The board is the same in both calls, so time decides: at 100 s the power-up is held back, at
  // 150 s it is made.
  bot->timeSinceGameStart = 100;
  EXPECT_FALSE(bot->TryUpgradeSideAttackers());
  bot->timeSinceGameStart = 150;
  EXPECT_TRUE(bot->TryUpgradeSideAttackers());
  EXPECT_EQ(match.upgrades, std::vector<int>{2});

  // The merge-level sum caps the power-up level that the bot still raises. The rows fit these
  // steps: 4 from a sum of 12, 3 from 8, 2 from 5, 1 from 3. A sum of 7 at level 3 is refused
  // because it stays in the step that began at 5.
  struct Row {
    int sum, powerUp;
    bool upgrades;
  } rows[] = {{12, 4, true}, {12, 5, false}, {8, 3, true}, {8, 4, false}, {5, 2, true},
              {7, 3, false}, {3, 1, true},  {4, 2, false}, {2, 1, false}};
  for (const auto& r : rows) {
    EXPECT_EQ(bot->UpgradeLogicForRegularUnit(r.sum, r.powerUp, K(UnitName::ARCHER)), r.upgrades)
        << r.sum << "/" << r.powerUp;
  }

  match.Clear(1);
  // Four equal Seers could be paired, yet at 10 s the tactic does nothing; with six of them it
  // merges one pair.
  for (int i = 0; i < 4; ++i) P(i, 0, UnitName::SEER, 1);
  Refresh();
  bot->timeSinceGameStart = 10;
  EXPECT_FALSE(bot->SeerAsSideKickCalculations());
  P(0, 1, UnitName::SEER, 2);
  P(1, 1, UnitName::SEER, 1);
  Refresh();
  const size_t merges = match.merges.size();
  EXPECT_TRUE(bot->SeerAsSideKickCalculations());
  EXPECT_EQ(match.merges.size(), merges + 1);
}

TEST_F(BotBoardTest, SummonTacticActsEvenWhenRefused) {
  // Without mana the summon is refused, but the tactic still returns true: the result means that
  // the tick is used, not that a unit appeared.
  match.mana[1] = 0;
  Refresh();
  EXPECT_TRUE(bot->ForceSummonTillUnitCount(4));
  EXPECT_EQ(match.summonsRefused, 1);
  for (int i = 0; i < 4; ++i) P(i, 0, UnitName::ARCHER, i + 1);
  Refresh();
  EXPECT_FALSE(bot->ForceSummonTillUnitCount(4));
}

TEST_F(BotBoardTest, HeroSpellRules) {
  match.heroEnabled = true;
  // At three lives the rule on remaining lives does not block a cast, so the rows test phase, boss
  // and path completion.
  match.health[1] = 3;
  struct Case {
    // Some rows stand on both sides of a limit: the Monkey King casts at 0.5 of the path but not
    // at 0.4, Freya at 0.75 but not at 0.65, the Siren while the boss lives but not after.
    core::HeroName hero;
    bool bossPhase;
    bool bossKilled;
    int boss;
    float completion;
    bool casts;
  } cases[] = {
      {core::HeroName::FREEZER, true, false, 0, 1, false},
      {core::HeroName::MONKEY_KING, true, false, 6, 0.4f, false},
      {core::HeroName::MONKEY_KING, true, false, 6, 0.5f, true},
      {core::HeroName::MEDUSA, true, true, 0, 0.99f, false},
      {core::HeroName::MEDUSA, false, false, 0, 0.9f, true},
      {core::HeroName::ROBIN_HOOD, false, false, 0, 0, true},
      {core::HeroName::ROBIN_HOOD, true, true, 0, 1, false},
      {core::HeroName::SIREN, true, false, 0, 0, true},
      {core::HeroName::SIREN, true, true, 0, 1, false},
      {core::HeroName::FREYA, false, false, 0, 0.75f, true},
      {core::HeroName::FREYA, false, false, 0, 0.65f, false},
  };
  for (const auto& c : cases) {
    bot->selectedHero = static_cast<int>(c.hero);
    match.bossPhase = c.bossPhase;
    bot->isBossKilled = c.bossKilled;
    bot->currentBossIndex = c.boss;
    match.completion[1] = c.completion;
    const int before = match.heroSpells;
    EXPECT_EQ(bot->UseHeroSpell(), c.casts) << static_cast<int>(c.hero);
    EXPECT_EQ(match.heroSpells - before, c.casts ? 1 : 0);
  }
  bot->selectedHero = static_cast<int>(core::HeroName::ARCANGEL);
  match.completion[1] = 0;
  EXPECT_TRUE(bot->UseHeroSpell());
  EXPECT_FALSE(bot->UseHeroSpell());
  match.heroEnabled = false;
  // Completion stays at 1 from here on, which is past Freya's limit, so the four lives are what
  // holds her spell back.
  match.completion[1] = 1;
  EXPECT_FALSE(bot->UseHeroSpell());
  match.heroEnabled = true;
  bot->selectedHero = static_cast<int>(core::HeroName::FREYA);
  match.health[1] = 4;  // more than three lives left: no cast
  EXPECT_FALSE(bot->UseHeroSpell());
  bot->selectedHero = static_cast<int>(core::HeroName::MRMISILLE);
  EXPECT_FALSE(bot->UseHeroSpell());  // the opponent's board is empty
  // The lives are still 4, so this hero does not follow the three-life rule; what it waits for is
  // a unit on the opponent's board.
  match.Place(0, 0, 0, K(UnitName::ARCHER), 1, 10, core::UnitType::Damage);
  EXPECT_TRUE(bot->UseHeroSpell());
  bot->selectedHero = 9;  // no such hero
  EXPECT_FALSE(bot->UseHeroSpell());
}

// The summoner merges before it casts on a crowded board and keeps a board
// with seven dwarves as it is.
TEST_F(BotBoardTest, SummonerMergesOrHoldsOnACrowdedBoard) {
  match.heroEnabled = true;
  bot->selectedHero = static_cast<int>(core::HeroName::SUMMONER);
  bot->deck.isSevendwarfesInDeck = true;
  // Levels 1 and 2 alternate, so there are dwarf pairs that could be merged, and the bot still
  // returns false.
  for (int i = 0; i < 7; ++i) P(i / 3, i % 3, UnitName::SEVEN_DWARVES, 1 + i % 2);
  for (int i = 7; i < 12; ++i) P(i / 3, i % 3, UnitName::ARCHER, i - 6);
  Refresh();
  EXPECT_FALSE(bot->UseHeroSpell());  // 7 dwarves, 12 units
  EXPECT_EQ(match.heroSpells, 0);

  // Neither dwarves nor blackjack: 14 units whose only pair is cyborcs.
  bot->deck.isSevendwarfesInDeck = false;
  match.Clear(1);
  for (int i = 0; i < 6; ++i) P(i / 3, i % 3, UnitName::ARCHER, i + 1);
  for (int i = 6; i < 12; ++i) P(i / 3, i % 3, UnitName::BOLT, i - 5);
  P(4, 0, UnitName::CYBORC, 1);
  P(4, 1, UnitName::CYBORC, 1);
  Refresh();
  EXPECT_TRUE(bot->UseHeroSpell());
  EXPECT_EQ(match.heroSpells, 1);
  EXPECT_TRUE(match.merges.empty());

  // A pair of another kind: merged instead of a cast.
  match.Clear(1);
  for (int i = 0; i < 6; ++i) P(i / 3, i % 3, UnitName::ARCHER, i + 1);
  for (int i = 6; i < 12; ++i) P(i / 3, i % 3, UnitName::BOLT, i - 5);
  P(4, 0, UnitName::CYBORC, 1);
  P(4, 1, UnitName::ARCHER, 1);
  Refresh();
  EXPECT_TRUE(bot->UseHeroSpell());
  // Still 1 from the board before: the call returned true for the merge, so its result does not
  // tell whether a spell was cast.
  EXPECT_EQ(match.heroSpells, 1);
  ASSERT_EQ(match.merges.size(), 1u);
  EXPECT_EQ(match.merges[0], (RecordedMerge{Tower(0, 0), Tower(4, 1)}));
}

// The bot plays minutes on its own board: no failure, mana never negative,
// at most one board action per tick.
TEST(BotSoak, PlaysEveryDifficultyWithOneActionPerTick) {
  struct Level {
    core::BotDifficulty difficulty;
    size_t minMerges;  // the very beginner merges only four supporters
  } levels[] = {{core::BotDifficulty::VeryBeginner, 0}, {core::BotDifficulty::Normal, 6}, {core::BotDifficulty::Uber, 6}};
  for (auto [level, minMerges] : levels) {
    SCOPED_TRACE(static_cast<int>(level));
    FakeBotMatch match;
    // The fake carries the actions out, so board and mana change under the bot from tick to tick.
    match.applyActions = true;
    match.difficulty = level;
    match.mergeCount[0] = 100;  // far ahead: the very beginner fills its board
    match.SetDeck(1, {K(UnitName::ARCHER), K(UnitName::COBRA), K(UnitName::MENTOR), K(UnitName::POM_POM_DEMON),
                      K(UnitName::DRACOOLA)});
    BotManager* bot = AddBot(match);
    bot->StartBotGameplay(false);
    // 9000 frames at 30 per second are 300 s. Once a second the bot gets 40 mana, and enemy count
    // and completion run through 0 to 14 and 0 to 0.9, so both quiet and pressed boards come up.
    for (int frame = 0; frame < 30 * 300; ++frame) {
      if (frame % 30 == 0) {
        match.mana[1] += 40;
        match.enemies[1] = (frame / 30) % 15;
        match.completion[1] = static_cast<float>((frame / 30) % 10) / 10.0f;
      }
      const int before = match.BoardActions();
      match.runtime.Step(1.0f / 30.0f);
      // Counted per frame of 33 ms: two actions in one frame would mean that a tactic acted and
      // the routine still went on to the next.
      ASSERT_LE(match.BoardActions() - before, 1);
      ASSERT_GE(match.mana[1], 0);
    }
    EXPECT_GE(match.merges.size(), minMerges);
    EXPECT_GE(match.BoardActions(), level == core::BotDifficulty::VeryBeginner ? 14 : 50);
  }
}

}  // namespace
}  // namespace battle::bot

namespace battle::bot {
namespace {

TEST_F(BotBoardTest, SupportCascadeAndExcessSupporters) {
  // The cascade powers a Dracoola up and counts that as acting.
  match.SetDeck(1, {K(UnitName::DRACOOLA), K(UnitName::ARCHER), K(UnitName::ICE), K(UnitName::POM_POM_DEMON), 0});
  // The fixture has already started the bot with another deck, so the deck flags are read again
  // for this one.
  bot->LearnDeckBuild();
  P(0, 0, UnitName::DRACOOLA, 2, 5, core::UnitType::Income);
  Refresh();
  bot->timeSinceGameStart = 80;
  EXPECT_TRUE(bot->TrySupportMerge(false, false));
  EXPECT_EQ(match.upgrades, std::vector<int>{0});

  // Ice with a merge-level sum above 2 merges; in the ToxicSwamp arena with
  // fewer than 15 units nothing does, the Pom Pom step included.
  match.Clear(1);
  // Two Ice of level 2 sum to 4. The Pom Poms are a second thing to merge; the empty map after the
  // refused call shows that their step was not reached.
  P(0, 0, UnitName::ICE, 2, 0, core::UnitType::Debuff);
  P(1, 0, UnitName::ICE, 2, 0, core::UnitType::Debuff);
  for (int i = 0; i < 5; ++i) P(i, 2, UnitName::POM_POM_DEMON, 1, 0, core::UnitType::Buff);
  Refresh();
  match.arena = static_cast<int>(core::Arenas::ToxicSwamp);
  EXPECT_FALSE(bot->TryMergeExcessiveSupporters(false, false));
  EXPECT_TRUE(bot->mergePariDictionary.empty());
  match.arena = 0;
  const size_t merges = match.merges.size();
  EXPECT_TRUE(bot->TryMergeExcessiveSupporters(false, false));
  ASSERT_EQ(match.merges.size(), merges + 1);
  EXPECT_EQ(match.merges.back(), (RecordedMerge{Tower(0, 0), Tower(1, 0)}));
}

TEST_F(BotBoardTest, HeartbreakerStagesButWaitsForHalfway) {
  match.SetDeck(1, {K(UnitName::HEARTBREAKER), 1, 2, 3, 4});
  bot->LearnDeckBuild();
  P(0, 0, UnitName::HEARTBREAKER, 1, 0, core::UnitType::Merge);
  P(1, 0, UnitName::HEARTBREAKER, 1, 0, core::UnitType::Merge);
  Refresh();
  bot->timeSinceGameStart = 100;
  EXPECT_FALSE(bot->HearthBreakerCalculations());
  EXPECT_EQ(bot->MergeUnitList.size(), 2u);
  EXPECT_TRUE(match.merges.empty());
  // The staged pair is merged once the enemies are past halfway; until then the call returns
  // false, which leaves the tick to other tactics.
  bot->isMobsPassedHalfway = true;
  EXPECT_TRUE(bot->HearthBreakerCalculations());
  EXPECT_EQ(match.merges.size(), 1u);
}

}  // namespace
}  // namespace battle::bot

namespace battle::bot {
namespace {

TEST(BotTickDispatch, EachTickDispatchesOnTheLiveMatchValues) {
  struct Case {
    core::BotDifficulty level;
    int trophy;
    DeckRoutine expected;
  } cases[] = {
      {core::BotDifficulty::Normal, 2199, DeckRoutine::DecideChefMove},
      {core::BotDifficulty::Normal, 2200, DeckRoutine::GeneralBotMove},
      {core::BotDifficulty::Uber, 2199, DeckRoutine::GeneralBotMove},
      {core::BotDifficulty::VeryBeginner, 2199, DeckRoutine::DecideVeryBeginnerNextMove},
  };
  for (const auto& c : cases) {
    FakeBotMatch match;
    match.difficulty = c.level;
    match.trophy = c.trophy;
    match.SetDeck(1, {K(UnitName::CHEF), 1, 2, 3, 4});
    BotManager* bot = AddBot(match);
    // The start runs one tick at once, so the chosen routine can be read without stepping. On
    // Normal the Chef deck has its own routine at 2199 trophies and loses it at 2200; the Uber bot
    // takes the general move at 2199 already.
    bot->StartBotGameplay(false);
    ASSERT_TRUE(bot->lastRoutine.has_value());
    EXPECT_EQ(std::string(DeckRoutineName(*bot->lastRoutine)), DeckRoutineName(c.expected));
  }
}

}  // namespace
}  // namespace battle::bot

namespace battle::bot {
namespace {

using core::UnitName;
using testing::RecordedMerge;

int Kd(UnitName n) { return static_cast<int>(n); }

// The deck routines on a board the tests lay out; the bot plays player 1.
class DeckRoutineTest : public ::testing::Test {
 protected:
  explicit DeckRoutineTest() { bot = testing::AddBot(match); }
  void Start(std::vector<int> deck) {
    // Before the start, which reads the deck flags. The play is off until the start's own tick is
    // over, so that tick makes no decision on the board.
    match.SetDeck(1, std::move(deck));
    match.playing = false;
    bot->StartBotGameplay(false);
    match.playing = true;  // the tests call the routines directly
  }
  units::Unit& P(int x, int y, UnitName kind, int level = 1) {
    return match.Place(1, x, y, Kd(kind), level, 10);
  }
  void Refresh() { bot->CalculateGameValues(); }
  testing::FakeBotMatch match;
  BotManager* bot = nullptr;
};

// Seven dwarves on the board: fewer than seven leave the group logic to the
// rest of the routine, more than seven merge two of them, exactly seven
// power the kind up and wait (the boss phase, a fresh find) or merge only
// while the bot is in no hurry.
TEST_F(DeckRoutineTest, SevenDwarvesGroupLogic) {
  struct Case {
    const char* name;
    int dwarves;
    bool bossPhase;
    bool justFound;      // the group was found less than 5 s ago
    int powerUpLevel;    // of the dwarves' card; 5 refuses the power-up
    bool acts;
    bool merges;
  } cases[] = {
      {"six", 6, false, false, 5, false, false},
      {"eight merge two dwarves", 8, false, false, 5, true, true},
      {"seven power up first", 7, false, false, 1, true, false},
      {"seven in the boss phase", 7, true, false, 5, false, false},
      {"seven in the boss phase power up", 7, true, false, 2, true, false},
      {"seven just found", 7, false, true, 5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    match.Clear(1);
    match.merges.clear();
    match.upgrades.clear();
    Start({Kd(UnitName::SEVEN_DWARVES), Kd(UnitName::ARCHER), 0, 3, 4});
    // At 5 the card cannot be raised, which shows what the routine does when the power-up step has
    // nothing to do.
    match.decks[1][0].powerUpLevel = c.powerUpLevel;
    match.bossPhase = c.bossPhase;
    for (int i = 0; i < c.dwarves; ++i) P(i % 5, i / 5, UnitName::SEVEN_DWARVES);
    Refresh();
    // The two flags are set by hand as opposites: a fresh find has not been rearranged yet, an old
    // one has. This puts the row inside or past the 5 s wait without stepping time.
    bot->isSevenDwarfsRearreanged = !c.justFound;
    bot->isSevenDwarfesJustFound = c.justFound;
    EXPECT_EQ(bot->RegularSevenDwarfMergeActions(c.dwarves), c.acts);
    EXPECT_EQ(!match.merges.empty(), c.merges);
    EXPECT_EQ(match.upgrades.size(), c.dwarves == 7 && c.powerUpLevel < 5 ? 1u : 0u);
  }
}

TEST_F(DeckRoutineTest, AFreshSevenDwarvesGroupWaitsFiveSeconds) {
  Start({Kd(UnitName::SEVEN_DWARVES), Kd(UnitName::ARCHER), 0, 3, 4});
  match.decks[1][0].powerUpLevel = 5;
  match.mana[1] = 10000;  // enough for five summons
  for (int i = 0; i < 7; ++i) P(i % 5, i / 5, UnitName::SEVEN_DWARVES);
  Refresh();
  bot->timeSinceGameStart = 30;
  EXPECT_FALSE(bot->RegularSevenDwarfMergeActions(7));
  EXPECT_TRUE(bot->isSevenDwarfesJustFound);
  EXPECT_FALSE(bot->isSevenDwarfsRearreanged);
  EXPECT_TRUE(match.merges.empty());
  // 260 steps of 0.02 s are 5.2 s, just past the wait of 5 s that the first call began.
  for (int i = 0; i < 260; ++i) match.runtime.Step(0.02f);
  EXPECT_FALSE(bot->isSevenDwarfesJustFound);
  // Early, with mana and the enemies near the start: the group merges on.
  match.completion[1] = 0.1f;
  EXPECT_TRUE(bot->RegularSevenDwarfMergeActions(7));
  EXPECT_EQ(match.merges.size(), 1u);
  EXPECT_TRUE(bot->isSevenDwarfsRearreanged);
}

// The Rage deck's first wave claims every tick it reaches, even one where it
// does nothing, and is left for good once the bot's furthest enemy passes
// 80 % of its path.
TEST_F(DeckRoutineTest, RageFirstWaveClaimsTheTickUntilEnemiesPassEightyPercent) {
  Start({Kd(UnitName::RAGE), Kd(UnitName::ARCHER), Kd(UnitName::ICE), 0, 3});
  P(0, 0, UnitName::RAGE);
  P(1, 0, UnitName::ARCHER);
  P(2, 0, UnitName::ARCHER);
  match.mana[1] = 0;
  match.mergeCount = {3, 3};  // even, and the opponent has no Rage
  match.enemies = {12, 12};   // no Cobra power-up either
  Refresh();
  bot->timeSinceGameStart = 20;
  EXPECT_TRUE(bot->DecideRageMove());
  EXPECT_TRUE(match.merges.empty());  // the Archers wait
  EXPECT_EQ(match.summonsAsked, 0);
  EXPECT_FALSE(bot->_rageForceSummon);

  match.completion[1] = 0.85f;
  // The result is not checked, as this call may already act; what counts is the flag it sets.
  // Completion then goes back to 0.1 and the flag stays, so the first wave does not return.
  bot->DecideRageMove();
  EXPECT_TRUE(bot->_rageForceSummon);
  match.completion[1] = 0.1f;
  match.merges.clear();
  EXPECT_TRUE(bot->DecideRageMove());
  EXPECT_EQ(match.merges, (std::vector<RecordedMerge>{{3, 6}}));  // the rest of the routine merges the Archers
}

// Behind in merges the Rage deck summons; below a full board with nothing to
// do it keeps its mana and ends the tick without acting.
TEST_F(DeckRoutineTest, RageDeckSummonsWhenBehindAndOtherwiseSavesMana) {
  Start({Kd(UnitName::RAGE), Kd(UnitName::ARCHER), Kd(UnitName::ICE), 0, 3});
  match.decks[1][0].powerUpLevel = 3;
  // One unit of each kind, so there is no pair to merge and the merge counts decide about
  // summoning.
  P(0, 0, UnitName::RAGE, 2);
  P(1, 0, UnitName::ARCHER, 2);
  Refresh();
  bot->timeSinceGameStart = 200;
  match.mergeCount = {5, 1};
  EXPECT_TRUE(bot->DecideRageMove());
  EXPECT_EQ(match.summonsAsked, 1);
  match.mergeCount = {1, 1};
  match.summonsAsked = 0;
  EXPECT_FALSE(bot->DecideRageMove());
  EXPECT_EQ(match.summonsAsked, 0);
  EXPECT_TRUE(match.merges.empty());
}

// What one tick of a routine asks for on a laid-out board.
struct Asked {
  bool acted = false;
  int summons = 0;
  std::vector<int> upgrades;
  std::vector<RecordedMerge> merges;
};

TEST_F(DeckRoutineTest, VeryBeginnerSeerAndBlackjackTicks) {
  using U = UnitName;
  struct Level {
    U kind;
    int level;
  };
  struct Case {
    const char* name;
    DeckRoutine routine;
    std::vector<int> deck;
    std::vector<Level> board;
    int behind;  // merges the opponent made more than the bot
    Asked asked;
  };
  const std::vector<int> seerDeck{Kd(U::SEER), Kd(U::ARCHER), 0, 3, 4};
  const std::vector<int> blackjackDeck{Kd(U::BLACKJACK), Kd(U::ARCHER), 0, 3, 4};
  auto n = [](U kind, int count) { return std::vector<Level>(static_cast<size_t>(count), Level{kind, 1}); };
  // The first two Mana Pools share level 1 and are the expected pair, towers 0 and 1; the third
  // has level 2, and the Clock has no partner.
  const std::vector<Level> supporters{{U::MANA_POOL, 1}, {U::MANA_POOL, 1}, {U::MANA_POOL, 2}, {U::CLOCK, 1}};
  // The Blackjack rows add up merge levels. 5 + 5 + 5 + 4 + 2 is 21, and the bot leaves the levels
  // alone. One more 2 makes 23, and of the pairs on the board it takes the two of level 2, towers
  // 4 and 5, not the fives.
  const Case cases[] = {
      {"very beginner, four supporters: merges first", DeckRoutine::DecideVeryBeginnerNextMove,
       {Kd(U::MANA_POOL), Kd(U::CLOCK), 0, 1, 3}, supporters, 0, {true, 0, {}, {{0, 1}}}},
      {"very beginner, six units and even: nothing", DeckRoutine::DecideVeryBeginnerNextMove, seerDeck,
       n(U::ARCHER, 6), 0, {false, 0, {}, {}}},
      {"very beginner, six units and behind: summons", DeckRoutine::DecideVeryBeginnerNextMove, seerDeck,
       n(U::ARCHER, 6), 2, {true, 1, {}, {}}},
      {"seer, three Seers: powers them up", DeckRoutine::DecideSeerMove, seerDeck, n(U::SEER, 3), 0,
       {true, 0, {0}, {}}},
      {"seer, four Seers: summons", DeckRoutine::DecideSeerMove, seerDeck, n(U::SEER, 4), 0, {true, 1, {}, {}}},
      {"blackjack at 21: powers up only", DeckRoutine::DecideBlackJackMove, blackjackDeck,
       {{U::BLACKJACK, 5}, {U::BLACKJACK, 5}, {U::BLACKJACK, 5}, {U::BLACKJACK, 4}, {U::BLACKJACK, 2}}, 0,
       {true, 0, {0}, {}}},
      {"blackjack at 23: merges below level 3", DeckRoutine::DecideBlackJackMove, blackjackDeck,
       {{U::BLACKJACK, 5}, {U::BLACKJACK, 5}, {U::BLACKJACK, 5}, {U::BLACKJACK, 4}, {U::BLACKJACK, 2},
        {U::BLACKJACK, 2}},
       0, {true, 0, {}, {{4, 5}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    match.Clear(1);
    match.merges.clear();
    match.upgrades.clear();
    match.summonsAsked = 0;
    Start(c.deck);
    int i = 0;
    for (const Level& l : c.board) {
      const bool support = l.kind == U::MANA_POOL || l.kind == U::CLOCK;
      // Unit i lands on tower i, so the expected merges can be read as positions in the board
      // list. Supporters are placed as Buff units without attack.
      match.Place(1, i / 3, i % 3, Kd(l.kind), l.level, support ? 0 : 10,
                  support ? core::UnitType::Buff : core::UnitType::Damage);
      ++i;
    }
    // The opponent's count comes first, so behind is how far the bot trails.
    match.mergeCount = {c.behind, 0};
    Refresh();
    bot->timeSinceGameStart = 200;
    Asked got;
    got.acted = bot->RunDeckRoutine(c.routine);
    got.summons = match.summonsAsked;
    got.upgrades = match.upgrades;
    got.merges = match.merges;
    EXPECT_EQ(got.acted, c.asked.acted);
    EXPECT_EQ(got.summons, c.asked.summons);
    EXPECT_EQ(got.upgrades, c.asked.upgrades);
    EXPECT_EQ(got.merges, c.asked.merges);
  }
}

// In a boss phase the Paladin deck merges its Paladins while at least three
// of them are not enraged.
TEST_F(DeckRoutineTest, PaladinsMergeInTheBossPhaseWhileThreeAreCalm) {
  // There are four Paladins: with none enraged four are calm and they merge; with two enraged two
  // are calm, fewer than three, and they stay.
  for (int enraged : {0, 2}) {
    SCOPED_TRACE(enraged);
    match.Clear(1);
    match.merges.clear();
    Start({Kd(UnitName::PALADIN), Kd(UnitName::ARCHER), 0, 3, 4});
    match.decks[1][0].powerUpLevel = 5;
    for (int i = 0; i < 4; ++i) P(i, 0, UnitName::PALADIN).kindState.isEnraged = i < enraged;
    // Six Archers of levels 1 to 6 bring the board to ten units without adding a pair, so an entry
    // in merges has to come from the Paladins.
    for (int i = 0; i < 6; ++i) P(i % 5, 1 + i / 5, UnitName::ARCHER, 1 + i);
    match.bossPhase = true;
    match.enemies[1] = 3;
    match.mana[1] = 0;
    Refresh();
    bot->DecidePaladinMove();
    EXPECT_EQ(match.merges.empty(), enraged > 0);
  }
}

// The Maniac routine lets the other kinds grow while the Maniacs' merge
// levels sum to less than 6; from 6 on it only powers the Maniac up, twice
// at most, a third time only with more than 1000 mana.
TEST_F(DeckRoutineTest, ManiacRoutinePowersUpFromAMergeSumOfSix) {
  using U = UnitName;
  struct Case {
    const char* name;
    std::vector<int> maniacLevels;
    int units;  // on the board, Maniacs included; the others of distinct kinds and levels
    int powerUpLevel;
    int mana;
    Asked asked;
  };
  // The rows go up to each limit and over it: sums 5 and 6, mana 1000 and 1001, power-up 2 and 3.
  // A single Maniac of level 6 counts like two of level 3, since the levels are added up.
  const Case cases[] = {
      {"three units: fills to four", {2}, 3, 1, 100, {true, 1, {}, {}}},
      {"merge sum 5: summons", {2, 3}, 10, 1, 100, {true, 1, {}, {}}},
      {"merge sum 6, power-up 1: powers the Maniac up", {3, 3}, 10, 1, 100, {true, 0, {0}, {}}},
      {"merge sum 6, power-up 2, mana 1001", {3, 3}, 10, 2, 1001, {true, 0, {0}, {}}},
      {"merge sum 6, power-up 2, mana 1000: nothing", {3, 3}, 10, 2, 1000, {false, 0, {}, {}}},
      {"merge sum 6, power-up 3: nothing", {6}, 10, 3, 5000, {false, 0, {}, {}}},
  };
  const U others[] = {U::ARCHER, U::FIRE_DRAGON, U::BOLT};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    match.Clear(1);
    match.merges.clear();
    match.upgrades.clear();
    match.summonsAsked = 0;
    Start({Kd(U::MANIAC), Kd(U::ARCHER), Kd(U::FIRE_DRAGON), Kd(U::BOLT), Kd(U::CYCLOPS)});
    match.decks[1][0].powerUpLevel = c.powerUpLevel;
    match.mana[1] = c.mana;
    int i = 0;
    for (int level : c.maniacLevels) P(i / 3, i % 3, U::MANIAC, level), ++i;
    // The kind changes with each unit and the level after three of them: k = 0, 1, 2 are level 1,
    // and k = 3 is an Archer of level 2. No two are equal, so no merge among them can take the
    // place of the expected action.
    for (int k = 0; i < c.units; ++i, ++k) P(i / 3, i % 3, others[k % 3], 1 + k / 3);
    Refresh();
    bot->timeSinceGameStart = 200;
    EXPECT_EQ(bot->DecideArenaTwoManiacMove(), c.asked.acted);
    EXPECT_EQ(match.summonsAsked, c.asked.summons);
    EXPECT_EQ(match.upgrades, c.asked.upgrades);
    EXPECT_EQ(match.merges, c.asked.merges);
  }
}

TEST_F(DeckRoutineTest, TheDispatchRunsTheDecksOwnRoutineOrTheGeneralMove) {
  Start({Kd(UnitName::RAGE), Kd(UnitName::ARCHER), Kd(UnitName::ICE), 0, 3});
  Refresh();
  bot->timeSinceGameStart = 20;
  // The Rage routine's first wave summons on an empty board; the general move
  // would too, so tell them apart by the summon pause the first wave sets.
  EXPECT_TRUE(bot->RunDeckRoutine(DeckRoutine::DecideRageMove));
  EXPECT_EQ(bot->lastRoutine, DeckRoutine::DecideRageMove);
  EXPECT_FALSE(bot->canSummon);
  EXPECT_TRUE(bot->RunDeckRoutine(DeckRoutine::DecideChefMove));  // not its own yet: the general move
  // lastRoutine holds the routine that was asked for, even when the general move ran in its place.
  EXPECT_EQ(bot->lastRoutine, DeckRoutine::DecideChefMove);
}

}  // namespace
}  // namespace battle::bot
