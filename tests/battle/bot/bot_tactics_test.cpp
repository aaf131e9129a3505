// The Cyborc line swaps, the strategies, the PeaceMaker and Chef tactics,
// repositioning, the after-boss pairs and uber routine edges, on a scripted
// match with real boards.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "battle/bot/bot_manager.h"
#include "platform/tween/runner.h"
#include "tests/support/bot/fake_bot_match.h"

namespace battle::bot {
namespace {

using core::UnitName;
using testing::AddBot;
using testing::FakeBotMatch;
using testing::RecordedMerge;
int Tower(int x, int y) { return x * 3 + y; }

struct Placed {
  int x, y;
  UnitName kind;
  int level = 1;
};

class BotTacticsTest : public ::testing::Test {
 protected:
  BotTacticsTest() {
    bot = AddBot(match);
    match.SetDeck(1, {K(UnitName::CYBORC), K(UnitName::SWITCHERO), K(UnitName::ARCHER), K(UnitName::BOLT),
                      K(UnitName::MENTOR)});
    match.SetDeck(0, {K(UnitName::ARCHER)});
    match.playing = false;
    bot->StartBotGameplay(false);
    match.playing = true;
  }
  units::Unit& P(int x, int y, UnitName kind, int level = 1) { return match.Place(1, x, y, K(kind), level); }
  void Board(const std::vector<Placed>& board) {
    match.Clear(1);
    match.merges.clear();
    bot->MergeUnitList.clear();
    // The unit objects are reused: marks of an earlier board go.
    for (units::GridSlot* slot : match.BoardOf(1).AllSlots()) {
      units::Unit& u = *slot->unit;
      u.isTargeted = u.isTargetedByEnemy = u.isGolden = u.isMentorBuffed = u.IsSwitcheroSleeping = false;
      u.SetAnimatorPause(false);
      u.SetHackState(false, u.partialHackValue, u.hackHitChance);
      u.kindState = {};
    }
    for (const Placed& p : board) P(p.x, p.y, p.kind, p.level);
    bot->CalculateGameValues();
  }
  std::optional<RecordedMerge> OnlyMerge() const {
    if (match.merges.empty()) return std::nullopt;
    EXPECT_EQ(match.merges.size(), 1u);
    return match.merges.back();
  }
  FakeBotMatch match;
  BotManager* bot = nullptr;
};

constexpr UnitName C = UnitName::CYBORC, S = UnitName::SWITCHERO, A = UnitName::ARCHER;

// Column building: the hole of a column with two Cyborcs is filled by a
// switcheroo swap, never with a Cyborc of the column itself.
TEST_F(BotTacticsTest, CyborcColumnSwapsFillTheHole) {
  struct Case {
    std::string name;
    std::vector<Placed> board;
    std::optional<RecordedMerge> merge;
    int columnSwaps;
  } cases[] = {
      {"switcheroo in the hole onto a spare Cyborc", {{0, 0, C, 3}, {0, 1, C, 3}, {0, 2, S, 3}, {3, 0, C, 3}},
       RecordedMerge{Tower(0, 2), Tower(3, 0)}, 1},
      {"archer in the hole swapped for a free switcheroo", {{0, 0, C, 3}, {0, 1, C, 3}, {0, 2, A, 3}, {4, 1, S, 3}},
       RecordedMerge{Tower(4, 1), Tower(0, 2)}, 0},
      {"the only spare is in the column", {{0, 0, C, 3}, {0, 1, C, 3}, {0, 2, S, 3}}, std::nullopt, 0},
      {"an empty hole is passed over", {{0, 0, C, 3}, {0, 1, C, 3}, {3, 0, C, 3}, {4, 1, S, 3}}, std::nullopt, 0},
      // A lone Cyborc whose column neighbours score 1 and 0 is passed over.
      {"lone Cyborc scoring 1", {{2, 0, C, 1}, {2, 1, A, 2}, {2, 2, A, 3}, {4, 0, S, 2}, {4, 1, C, 2}}, std::nullopt,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bot->cyborcColumnCount = 0;
    Board(c.board);
    EXPECT_EQ(bot->CyborcLogicTry(), c.merge.has_value());
    EXPECT_EQ(OnlyMerge(), c.merge);
    EXPECT_EQ(bot->cyborcColumnCount, c.columnSwaps);
  }
}

// The cross: with at least 8 Cyborcs after a column swap the centre is the
// complete column's Cyborc with the most Cyborcs in its full row, ties to
// the later one; with 7 the column and row searches run instead.
TEST_F(BotTacticsTest, CyborcCrossCentreAndItsRowSwap) {
  std::vector<Placed> board = {{1, 0, C, 4}, {1, 1, C, 4}, {1, 2, C, 4}, {3, 0, C, 4}, {3, 1, C, 4},
                               {3, 2, C, 4}, {0, 2, C, 5}, {4, 2, C, 5}, {0, 0, S, 2}, {2, 2, A, 2},
                               {0, 1, A, 1}, {2, 0, A, 1}, {2, 1, A, 1}, {4, 0, A, 1}, {4, 1, A, 1}};
  bot->cyborcColumnCount = 1;
  Board(board);
  EXPECT_TRUE(bot->CyborcLogicTry());
  ASSERT_NE(bot->maxNeighbouredCyborc, nullptr);
  EXPECT_EQ(bot->maxNeighbouredCyborc->TowerIndex(), Tower(3, 2));  // (1, 2) ties and comes first
  EXPECT_EQ(OnlyMerge(), (RecordedMerge{Tower(0, 0), Tower(2, 2)}));

  board[7] = {4, 2, A, 5};  // 7 Cyborcs
  Board(board);
  bot->maxNeighbouredCyborc = nullptr;
  bot->CyborcLogicTry();
  EXPECT_EQ(bot->maxNeighbouredCyborc, nullptr);
}

// Cyborc merges keep lines: no free pair while a switcheroo of the level
// stands; the Cyborc given up is unlined, else chameleon-, else
// mentor-buffed; switcheroos that hold a line open are not merged.
TEST_F(BotTacticsTest, CyborcMergesSpareTheLines) {
  Board({{0, 0, C, 2}, {4, 0, C, 2}, {2, 2, S, 2}});
  bot->FindBuffedCyborcs();
  EXPECT_FALSE(bot->FindUnbuffedCyborcsToMerge());
  Board({{0, 0, C, 2}, {4, 0, C, 2}, {2, 2, S, 3}});
  bot->FindBuffedCyborcs();
  ASSERT_TRUE(bot->FindUnbuffedCyborcsToMerge());
  EXPECT_EQ(bot->MergeUnitList[0]->TowerIndex(), Tower(0, 0));

  Board({{0, 0, C, 2}, {0, 1, C, 2}, {0, 2, C, 2}});
  bot->activeUnitList = &match.BoardOf(1).ActiveUnits();
  match.BoardOf(1).GetGridSlot(0, 1)->unit->isMentorBuffed = true;
  units::Unit* given = bot->FindLowestDPSCyborcWithMergeLevel(2);
  ASSERT_NE(given, nullptr);
  EXPECT_EQ(given->TowerIndex(), Tower(0, 1));
  EXPECT_EQ(bot->FindLowestDPSCyborcWithMergeLevel(3), nullptr);

  Board({{0, 0, C, 1}, {0, 1, C, 1}, {0, 2, S, 2}, {3, 0, S, 2}});
  bot->FindSwitcheeroMergeableForCyborc();
  EXPECT_TRUE(bot->MergeUnitList.empty());
  Board({{0, 0, C, 1}, {3, 2, S, 2}, {0, 2, S, 2}, {3, 0, S, 2}});
  bot->FindSwitcheeroMergeableForCyborc();
  ASSERT_EQ(bot->MergeUnitList.size(), 2u);
  EXPECT_EQ(bot->MergeUnitList[0]->TowerIndex(), Tower(3, 2));
}

// A refused swap is not asked for again while nothing changed: the next
// search looks further, and with nothing else to do makes no move.
TEST_F(BotTacticsTest, ARefusedSwapIsNotRepeated) {
  Board({{0, 0, C, 3}, {0, 1, C, 3}, {0, 2, S, 3}, {3, 0, C, 3}, {4, 0, C, 3}});
  match.refuseMerges = true;
  EXPECT_TRUE(bot->CyborcLogicTry());
  EXPECT_TRUE(bot->CyborcLogicTry());  // the other spare
  EXPECT_FALSE(bot->CyborcLogicTry());
  ASSERT_EQ(match.merges.size(), 2u);
  EXPECT_EQ(match.merges[0], (RecordedMerge{Tower(0, 2), Tower(3, 0)}));
  EXPECT_EQ(match.merges[1], (RecordedMerge{Tower(0, 2), Tower(4, 0)}));
}

// ---- strategies ----

TEST_F(BotTacticsTest, DebuffCounterDodgesTheFirstMarkedUnitOntoItsTwin) {
  ASSERT_NE(bot->_debuffCounterStrategy, nullptr);
  Board({{0, 0, A, 2}, {1, 0, A, 2}, {2, 0, UnitName::BOLT, 1}, {3, 0, UnitName::BOLT, 1}});
  auto& units = match.BoardOf(1);
  units.GetGridSlot(0, 0)->unit->isTargeted = true;
  EXPECT_TRUE(bot->_debuffCounterStrategy->ApplyStrategy());
  EXPECT_EQ(OnlyMerge(), (RecordedMerge{Tower(0, 0), Tower(1, 0)}));

  // The first marked unit has no twin: nothing, though a later one has.
  Board({{0, 0, A, 3}, {1, 0, A, 2}, {2, 0, UnitName::BOLT, 1}, {3, 0, UnitName::BOLT, 1}});
  units.GetGridSlot(0, 0)->unit->isTargeted = true;
  units.GetGridSlot(2, 0)->unit->isTargeted = true;
  EXPECT_FALSE(bot->_debuffCounterStrategy->ApplyStrategy());

  // The opponent's targeted attack: dodged at Hard only, never in co-op.
  struct Case {
    core::BotDifficulty difficulty;
    bool coop, dodged;
  } cases[] = {{core::BotDifficulty::Normal, false, false},
               {core::BotDifficulty::Hard, false, true},
               {core::BotDifficulty::Hard, true, false}};
  for (const Case& c : cases) {
    Board({{0, 0, A, 2}, {1, 0, A, 2}});
    units.GetGridSlot(0, 0)->unit->isTargetedByEnemy = true;
    match.difficulty = c.difficulty;
    bot->isCoop = c.coop;
    EXPECT_EQ(bot->_debuffCounterStrategy->ApplyStrategy(), c.dodged);
    EXPECT_EQ(match.merges.size(), c.dodged ? 1u : 0u);
  }
}

class JokerChameleonTest : public BotTacticsTest {
 protected:
  JokerChameleonTest() {
    bot->deck.isJokerInDeck = bot->deck.isChameleonInDeck = true;
    bot->CreateStrategies();
  }
};

TEST_F(JokerChameleonTest, JokerPicksGenieThenManaMamaAndSkipsExcludedKinds) {
  constexpr UnitName J = UnitName::JOKER;
  Board({{0, 0, J, 2}, {1, 0, J, 1}, {2, 0, UnitName::MANA_MAMA, 1}, {3, 0, UnitName::GENIE, 1}});
  EXPECT_TRUE(bot->_jokerStrategy->ApplyStrategy());
  EXPECT_EQ(OnlyMerge(), (RecordedMerge{Tower(1, 0), Tower(3, 0)}));

  Board({{0, 0, J, 3}, {1, 0, C, 3}, {2, 0, UnitName::PALADIN, 3}});
  match.completion[1] = 0.9f;
  EXPECT_FALSE(bot->_jokerStrategy->ApplyStrategy());

  // The weakest unit of the level is a target late on, but not for the uber bot.
  Board({{0, 0, J, 1}, {1, 0, A, 1}});
  EXPECT_TRUE(bot->_jokerStrategy->ApplyStrategy());
  Board({{0, 0, J, 1}, {1, 0, A, 1}});
  match.difficulty = core::BotDifficulty::Uber;
  EXPECT_FALSE(bot->_jokerStrategy->ApplyStrategy());
}

TEST_F(JokerChameleonTest, ChameleonTriesTheGoldenOneFirstAndKeepsBlackjackUnder21) {
  constexpr UnitName Ch = UnitName::CHAMELEON, BJ = UnitName::BLACKJACK;
  Board({{0, 0, Ch, 2}, {1, 0, Ch, 1}, {2, 0, C, 5}});
  match.BoardOf(1).GetGridSlot(1, 0)->unit->isGolden = true;
  EXPECT_TRUE(bot->_chameleonStrategy->ApplyStrategy());
  EXPECT_EQ(OnlyMerge(), (RecordedMerge{Tower(1, 0), Tower(2, 0)}));

  // Four Blackjacks summing to 19: a level-3 chameleon would pass 21.
  Board({{0, 0, Ch, 3}, {1, 0, BJ, 3}, {2, 0, BJ, 6}, {3, 0, BJ, 5}, {4, 0, BJ, 5}});
  EXPECT_FALSE(bot->_chameleonStrategy->ApplyStrategy());
  Board({{0, 0, Ch, 2}, {1, 0, BJ, 2}, {2, 0, BJ, 6}, {3, 0, BJ, 5}, {4, 0, BJ, 5}});
  EXPECT_TRUE(bot->_chameleonStrategy->ApplyStrategy());
}

// The clock counter acts once `threshold` (3) units of one level carry the
// Clock's slow-down: two of one kind among them, the earlier onto the later.
TEST_F(BotTacticsTest, ClockCounterMergesSlowedTwinsPastTheThreshold) {
  EXPECT_EQ(bot->_clockCounterStrategy, nullptr);  // the opponent plays no Clock
  bot->opponentHasClock = true;
  bot->CreateStrategies();
  ASSERT_NE(bot->_clockCounterStrategy, nullptr);
  auto slow = [&](const std::vector<std::pair<int, int>>& at) {
    match.clockDebuffed.clear();
    for (auto [x, y] : at) match.clockDebuffed.push_back(match.BoardOf(1).GetGridSlot(x, y)->unit);
  };
  Board({{0, 0, A, 2}, {1, 0, UnitName::BOLT, 2}, {2, 0, A, 2}, {3, 0, A, 1}});
  slow({{0, 0}, {1, 0}, {2, 0}});
  EXPECT_TRUE(bot->_clockCounterStrategy->ApplyStrategy());
  EXPECT_EQ(OnlyMerge(), (RecordedMerge{Tower(0, 0), Tower(2, 0)}));

  Board({{0, 0, A, 2}, {1, 0, UnitName::BOLT, 2}, {2, 0, A, 2}, {3, 0, A, 1}});
  slow({{0, 0}, {2, 0}});
  EXPECT_FALSE(bot->_clockCounterStrategy->ApplyStrategy());
  // Three slowed, but of three levels: no group.
  Board({{0, 0, A, 1}, {1, 0, A, 2}, {2, 0, A, 3}});
  slow({{0, 0}, {1, 0}, {2, 0}});
  EXPECT_FALSE(bot->_clockCounterStrategy->ApplyStrategy());
  EXPECT_TRUE(match.merges.empty());
}

TEST_F(BotTacticsTest, DebuffCounterMergesSleepingAndHackedUnitsWithTheirTwins) {
  // An awake twin is dragged onto the sleeping unit; a switcheroo's swap
  // sleep is not sleep.
  Board({{0, 0, A, 1}, {1, 0, A, 1}, {2, 0, S, 1}, {3, 0, S, 1}});
  match.BoardOf(1).GetGridSlot(1, 0)->unit->SetAnimatorPause(true);
  EXPECT_TRUE(bot->CounterSleepingUnit());
  EXPECT_EQ(OnlyMerge(), (RecordedMerge{Tower(0, 0), Tower(1, 0)}));
  Board({{0, 0, S, 1}, {1, 0, S, 1}});
  auto* swapping = match.BoardOf(1).GetGridSlot(0, 0)->unit;
  swapping->IsSwitcheroSleeping = true;
  swapping->SetAnimatorPause(true);
  EXPECT_FALSE(bot->CounterSleepingUnit());

  // A hacked unit goes onto its unhacked twin 2.5 s later.
  Board({{0, 0, A, 2}, {1, 0, A, 2}});
  match.BoardOf(1).GetGridSlot(1, 0)->unit->SetHackState(true, 0, 0);
  EXPECT_TRUE(bot->CounterHackedUnit());
  match.Advance(2.4);
  EXPECT_TRUE(match.hackedMerges.empty());
  match.Advance(0.2);
  EXPECT_EQ(match.hackedMerges, (std::vector<RecordedMerge>{{Tower(1, 0), Tower(0, 0)}}));

  // A lone hacked Cyborc of a full column is held back.
  match.hackedMerges.clear();
  Board({{0, 0, C, 1}, {0, 1, C, 1}, {0, 2, C, 1}, {1, 0, C, 1}});
  match.BoardOf(1).GetGridSlot(0, 0)->unit->SetHackState(true, 0, 0);
  EXPECT_FALSE(bot->CounterHackedUnit());
}

class BlackWidowTest : public BotTacticsTest {
 protected:
  void Strategy(bool switcheroos, bool coop) {
    bot->deck.isBlackWidowInDeck = true;
    bot->deck.isSwitcherooInDeck = switcheroos;
    bot->isCoop = coop;
    bot->_blackWidowStrategy.reset();
    bot->CreateStrategies();
  }
  static constexpr UnitName W = UnitName::BLACK_WIDOW;
};

TEST_F(BlackWidowTest, SwitcheroosBringBlackWidowsAndThemselvesToTheBorder) {
  struct Case {
    std::string name;
    bool coop;
    std::vector<Placed> board;
    std::optional<RecordedMerge> merge;
  };
  const std::vector<Case> cases = {
      {"a corner switcheroo swaps with an inner widow", false, {{2, 1, W, 2}, {0, 2, S, 2}},
       RecordedMerge{Tower(0, 2), Tower(2, 1)}},
      {"no swap that would move a border widow inwards", false, {{0, 1, W, 2}, {2, 0, S, 2}}, std::nullopt},
      {"the level-3 switcheroo goes onto the level-3 border unit", false,
       {{1, 0, S, 1}, {2, 0, S, 3}, {0, 0, A, 3}, {0, 1, A, 5}}, RecordedMerge{Tower(2, 0), Tower(0, 0)}},
      {"x = 4 is the border", false, {{2, 0, S, 1}, {4, 0, A, 1}}, RecordedMerge{Tower(2, 0), Tower(4, 0)}},
      {"x = 4 is not the border in co-op", true, {{2, 0, S, 1}, {4, 0, A, 1}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Strategy(true, c.coop);
    Board(c.board);
    EXPECT_EQ(bot->_blackWidowStrategy->ApplyStrategy(), c.merge.has_value());
    EXPECT_EQ(OnlyMerge(), c.merge);
  }
}

TEST_F(BlackWidowTest, WithoutSwitcheroosBadlyPlacedWidowsMerge) {
  Strategy(false, false);
  Board({{1, 1, W, 3}, {2, 1, W, 3}});
  EXPECT_TRUE(bot->_blackWidowStrategy->ApplyStrategy());
  ASSERT_TRUE(OnlyMerge());
  EXPECT_NE(OnlyMerge()->draggedTower, OnlyMerge()->targetTower);
  // All on the border: nothing to mend.
  Board({{0, 0, W, 3}, {0, 1, W, 3}, {4, 2, W, 3}});
  EXPECT_FALSE(bot->_blackWidowStrategy->ApplyStrategy());
  EXPECT_TRUE(match.merges.empty());
}

// ---- PeaceMaker and Chef ----

constexpr UnitName PM = UnitName::PEACEMAKER;

TEST_F(BotTacticsTest, PeaceMakerRecordsAndSwaps) {
  Board({{0, 0, PM, 1}, {1, 0, PM, 2}, {4, 2, PM, 3}});
  bot->FillPeaceMakerData();
  EXPECT_EQ(bot->activatedPMCount, 1);
  EXPECT_EQ(bot->activatedPMMergeLevel, 3);
  ASSERT_EQ(bot->unbuffedPeacemakerList.size(), 2u);
  EXPECT_EQ(bot->PeaceMakerList[0].HighestMergeLevelPMNeighbour, 2);

  // Only level-3 switcheroos for a level-2 crowded Peacemaker: no swap.
  Board({{0, 0, PM, 2}, {1, 0, PM, 2}, {4, 2, S, 3}});
  bot->FillPeaceMakerData();
  EXPECT_FALSE(bot->TryPMSwitcherooSwap());
  // A switcheroo next to a Peacemaker is not swapped with one, but moves away first.
  Board({{0, 0, PM, 2}, {1, 0, PM, 2}, {2, 0, S, 2}, {4, 2, A, 2}});
  bot->FillPeaceMakerData();
  EXPECT_TRUE(bot->TryPMSwitcherooSwap());
  EXPECT_EQ(OnlyMerge(), (RecordedMerge{Tower(2, 0), Tower(4, 2)}));
}

TEST_F(BotTacticsTest, PeaceMakerMergeRules) {
  constexpr UnitName J = UnitName::JOKER;
  struct Case {
    std::string name;
    std::vector<Placed> board;
    RecordedMerge merge;
  } cases[] = {
      // Rule 1: a Joker already beside other Peacemakers is dragged onto the
      // last crowded one it stands apart from.
      {"joker beside another", {{0, 0, PM, 1}, {0, 1, PM, 1}, {4, 1, PM, 2}, {4, 2, J, 1}, {3, 2, PM, 3}},
       {Tower(4, 2), Tower(0, 1)}},
      // Rule 1: a Joker away from Peacemakers: the Peacemaker is dragged onto it.
      {"joker apart", {{0, 0, PM, 1}, {0, 1, PM, 1}, {4, 2, J, 1}}, {Tower(0, 0), Tower(4, 2)}},
      // Rule 5: the one beside the stronger neighbour is dragged.
      {"single neighbours", {{0, 0, PM, 2}, {0, 1, PM, 1}, {4, 1, PM, 2}, {4, 2, PM, 4}},
       {Tower(4, 1), Tower(0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board(c.board);
    bot->MergeUnitList.clear();
    bot->FillPeaceMakerData();
    EXPECT_TRUE(bot->TryPeaceMakerMerge());
    ASSERT_FALSE(match.merges.empty());
    EXPECT_EQ(match.merges.front(), c.merge);
  }
  // Rule 4 never pairs a Peacemaker with itself.
  Board({{1, 1, PM, 1}, {0, 1, PM, 2}, {2, 1, PM, 3}});
  bot->FillPeaceMakerData();
  EXPECT_FALSE(bot->TryPeaceMakerMerge());
}

TEST_F(BotTacticsTest, ChefsMergeOnlyPastFivePercentBeforeTheirTimerEnds) {
  constexpr UnitName Chef = UnitName::CHEF;
  Board({{0, 0, Chef, 2}, {1, 0, Chef, 2}});
  float value = 0;
  match.BoardOf(1).GetGridSlot(0, 0)->unit->SetKindTimer(platform::tween::TweenRunner::Current().To<float>(
      [&] { return value; }, [&](float v) { value = v; }, 1.0f, 10.0f));
  match.playing = false;  // no decision ticks meanwhile
  match.Advance(8.4);
  EXPECT_FALSE(bot->TryChefMerge());
  match.Advance(0.2);
  EXPECT_TRUE(bot->TryChefMerge());
  EXPECT_EQ(OnlyMerge(), (RecordedMerge{Tower(0, 0), Tower(1, 0)}));
}

// ---- repositioning and after-boss merges ----

TEST_F(BotTacticsTest, SwitcheroosBringCornerKindsToTheEdge) {
  bot->deck.isSwitcherooInDeck = bot->deck.isBoxerInDeck = bot->deck.isScaryCrowInDeck = true;
  Board({{1, 1, UnitName::BOXER, 2}, {0, 1, S, 2}});
  EXPECT_TRUE(bot->CheckForRepositionLogics());
  EXPECT_EQ(OnlyMerge(), (RecordedMerge{Tower(0, 1), Tower(1, 1)}));
  // The switcheroo inside first moves to the edge.
  Board({{1, 1, S, 2}, {3, 2, A, 2}, {2, 1, UnitName::SCARY_CROW, 2}});
  EXPECT_TRUE(bot->CheckForRepositionLogics());
  EXPECT_EQ(OnlyMerge(), (RecordedMerge{Tower(1, 1), Tower(3, 2)}));
  Board({{1, 1, UnitName::BOXER, 2}, {0, 1, S, 2}});
  match.BoardOf(1).GetGridSlot(0, 1)->unit->IsSwitcheroSleeping = true;
  EXPECT_FALSE(bot->CheckForRepositionLogics());
  bot->deck.isRangerInDeck = true;
  bot->deck.isBoxerInDeck = bot->deck.isScaryCrowInDeck = false;
  Board({{1, 1, UnitName::RANGER, 2}, {0, 1, S, 2}});
  EXPECT_FALSE(bot->RepositionRanger());  // no enemy
}

TEST_F(BotTacticsTest, AfterABossPhaseLowerNinjaPairsAreCollectedAndMerged) {
  bot->deck.isNinjaInDeck = true;
  constexpr UnitName N = UnitName::NINJA;
  Board({{0, 0, N, 1}, {1, 0, N, 1}, {2, 0, N, 1}, {3, 0, N, 3}});
  match.playing = false;  // no decision ticks meanwhile
  bot->CheckForUnitMergesAfterBossKill();
  match.Advance(5.1);
  EXPECT_TRUE(bot->isBossJustKilled);
  EXPECT_EQ(bot->afterBossMergeList.size(), 6u);
  EXPECT_TRUE(bot->TryMergeAfterBoss());
  EXPECT_EQ(OnlyMerge(), (RecordedMerge{Tower(0, 0), Tower(1, 0)}));
  match.Advance(5.0);
  EXPECT_FALSE(bot->isBossJustKilled);

  bot->deck.isNinjaInDeck = false;
  bot->deck.isCyclopsInDeck = true;
  Board({{0, 0, UnitName::CYCLOPS, 2}, {1, 0, UnitName::CYCLOPS, 2}, {2, 0, UnitName::CYCLOPS, 2}});
  bot->CheckForUnitMergesAfterBossKill();
  match.Advance(5.1);
  EXPECT_TRUE(bot->afterBossMergeList.empty());  // all at the highest level
}

// ---- uber routines ----

TEST_F(BotTacticsTest, UberRoutineEdges) {
  // Eight dwarves, six of them enraged, past 55 %: no dwarf merge, no move.
  std::vector<Placed> dwarves;
  for (int i = 0; i < 8; ++i) dwarves.push_back({i % 5, i / 5, UnitName::SEVEN_DWARVES, 1});
  Board(dwarves);
  for (int i = 0; i < 6; ++i) match.BoardOf(1).ActiveUnits()[static_cast<size_t>(i)]->kindState.dwarfEnraged = true;
  match.completion[1] = 0.6f;
  const int before = match.BoardActions();
  EXPECT_TRUE(bot->AwakenedSevenDwarfMergeLogic(8, 6));
  EXPECT_EQ(match.BoardActions(), before);

  // The awakened Blizzard routine on a full board with 5 enemies merges nothing.
  std::vector<Placed> full;
  for (int i = 0; i < 15; ++i) full.push_back({i % 5, i / 5, UnitName::PORCUPINE, 1});
  Board(full);
  match.enemies[1] = 5;
  bot->MyEnemyCount = 5;
  bot->DecideAwakenedUberBlizzardMove();
  EXPECT_TRUE(match.merges.empty());

  // The HeartBreaker routine before 90 s never powers Barbarian or Cyclops up.
  match.SetDeck(1, {K(UnitName::HEARTBREAKER), K(UnitName::BARBARIAN), K(UnitName::CYCLOPS), K(A), K(UnitName::BOLT)});
  Board({{0, 0, UnitName::BARBARIAN, 3}, {1, 0, UnitName::CYCLOPS, 3}});
  match.mana[1] = 0;
  bot->timeSinceGameStart = 60;
  bot->DecideUberDisruptersMove();
  EXPECT_TRUE(match.upgrades.empty());
}

// Uber Seven Dwarves with six dwarves on a board of 14 and 20 enemies: a
// summon first; without the mana for it (and no hero) a pair of the others.
TEST_F(BotTacticsTest, UberSevenDwarvesBelowSevenSummonsThenMergesTheOthers) {
  std::vector<Placed> board;
  for (int i = 0; i < 6; ++i) board.push_back({i % 5, i / 5, UnitName::SEVEN_DWARVES, i + 1 > 5 ? 5 : i + 1});
  for (int i = 6; i < 14; ++i) board.push_back({i % 5, i / 5, A, 1});
  match.enemies[1] = 20;
  Board(board);
  bot->DecideUberSevenDwarfesMove();
  EXPECT_EQ(match.summonsAsked, 1);
  EXPECT_TRUE(match.merges.empty());
  match.mana[1] = 0;
  bot->DecideUberSevenDwarfesMove();
  EXPECT_EQ(OnlyMerge(), (RecordedMerge{Tower(1, 1), Tower(2, 1)}));
}

// Seven dwarves found for the first time after 120 s with a Maniac sum of 3:
// a pair that is neither dwarf nor Maniac is merged first.
TEST_F(BotTacticsTest, UberSevenDwarvesFoundLateMergesOthersFirst) {
  std::vector<Placed> board;
  for (int i = 0; i < 7; ++i) board.push_back({i % 5, i / 5, UnitName::SEVEN_DWARVES, 1});
  board.push_back({2, 1, UnitName::MANIAC, 3});
  board.push_back({3, 1, A, 2});
  board.push_back({4, 1, A, 2});
  Board(board);
  bot->timeSinceGameStart = 130;
  bot->isSevenDwarfsRearreanged = true;
  bot->isSevenDwarfesJustFound = false;
  bot->DecideUberSevenDwarfesMove();
  EXPECT_TRUE(bot->isSevenDwarfesJustFound);
  EXPECT_EQ(OnlyMerge(), (RecordedMerge{Tower(3, 1), Tower(4, 1)}));
}

// The uber Baba Yaga routine after 90 s powers a Barbarian of merge-level
// sum 6 at power-up level 2 up.
TEST_F(BotTacticsTest, UberBabaYagaPowersSideAttackersUpAfter90Seconds) {
  match.SetDeck(1, {K(UnitName::BABAYAGA), K(UnitName::BARBARIAN), K(A), K(UnitName::BOLT), K(UnitName::ICE)});
  match.decks[1][1].powerUpLevel = 2;
  Board({{0, 0, UnitName::BARBARIAN, 3}, {1, 0, UnitName::BARBARIAN, 3}});
  match.mana[1] = 0;
  bot->timeSinceGameStart = 60;
  bot->DecideUberBabayagaMove();
  EXPECT_TRUE(match.upgrades.empty());
  bot->timeSinceGameStart = 100;
  bot->DecideUberBabayagaMove();
  EXPECT_EQ(match.upgrades, std::vector<int>{1});
}

}  // namespace
}  // namespace battle::bot
