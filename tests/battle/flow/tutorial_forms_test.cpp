#include <gtest/gtest.h>

#include "battle/flow/game_manager.h"
#include "tests/support/flow/flow_match.h"

namespace battle::flow {
namespace {

using flow_test::FlowMatch;

class TutorialFormsTest : public ::testing::Test {
 protected:
  void Open(bool tutorial) {
    MatchOptions o;
    o.isTutorial = tutorial;
    match = std::make_unique<FlowMatch>(o);
    match->Start();
    s = match->ServerManager();
  }
  template <class F>
  auto Server(F&& f) {
    return match->h.OnServer(std::forward<F>(f));
  }
  std::unique_ptr<FlowMatch> match;
  BaseGameManager* s = nullptr;
};

TEST_F(TutorialFormsTest, ScriptedSummonsPayAsPlayerZeroAndPlaceTheGivenKind) {
  Open(true);
  auto& board0 = match->server.boards[0];
  auto& board1 = match->server.boards[1];
  Server([&] {
    s->SummonUserTutoUpdateGrid(0, 0, 7, 12, 2);
    EXPECT_EQ(s->PlayerMana[0], 90);
    EXPECT_EQ(s->PlayerSummonCost[0], 20);
    EXPECT_EQ(board0.tutorialUnits, (std::vector<std::array<int, 3>>{{7, 12, 2}}));

    // The scripted opponent places for free; a mana change of 0 still raises its cost.
    s->SummonTutoUpdate(1, 0, 3);
    s->SummonTutoUpdate(1, 5, 3);
    EXPECT_EQ(s->PlayerMana[1], 100);
    EXPECT_EQ(s->PlayerSummonCost[1], 20);
    EXPECT_EQ(board1.tutorialUnits.size(), 2u);
    EXPECT_EQ(board1.tutorialUnits[0][1], -1);  // a free slot

    // Player 0's free-slot summon: the cost rises first, the old cost is paid.
    s->SummonTutoUpdate(0, 5, 4);
    EXPECT_EQ(s->PlayerMana[0], 70);
    EXPECT_EQ(s->PlayerSummonCost[0], 30);
    EXPECT_EQ(match->server.screen.lastMana.second, 30);  // the screen has the new cost

    // A full board or a tower off the board places nothing and costs nothing.
    board0.full = true;
    s->SummonUserTutoUpdateGrid(0, 0, 7, 1, 1);
    s->SummonTutoUpdate(0, 0, 7);
    board0.full = false;
    s->SummonUserTutoUpdateGrid(0, 0, 7, 15, 1);
    EXPECT_EQ(s->PlayerMana[0], 70);
    EXPECT_EQ(board0.tutorialUnits.size(), 2u);
    EXPECT_EQ(s->PlayerSummonCost[1], 20);

    s->TutorialReducePowerUpLevel();
    EXPECT_EQ(board0.powerUpReductions, 1);
    EXPECT_EQ(board1.powerUpReductions, 0);
  });
}

TEST_F(TutorialFormsTest, BalanceAndCostResetsAndLocalRequestsActOnlyInATutorial) {
  for (bool tutorial : {true, false}) {
    Open(tutorial);
    auto& board0 = match->server.boards[0];
    Server([&] {
      s->TutorialUpdateMana(0, 1000);
      s->PlayerSummonCost.Set(1, 70);
      s->ResetPlayerSummonCost(1);
      s->TutorialMerge(0, 0, 0, 1, 0);
      // Outside play the power-up needs the tutorial's power-up step.
      EXPECT_EQ(s->TutorialUpgrade(2), -1);
      s->isTutorialUpgradeEnabled = true;
      const int level = s->TutorialUpgrade(2);
      if (tutorial) {
        EXPECT_EQ(s->PlayerMana[0], 900);
        EXPECT_EQ(s->PlayerSummonCost[1], 10);
        EXPECT_EQ(board0.merges.size(), 1u);
        EXPECT_EQ(s->ServertotalMergeAmount[0], 1);
        EXPECT_EQ(level, 2);
        EXPECT_EQ(match->server.screen.merges, (std::vector<std::pair<int, bool>>{{0, true}}));
      } else {
        EXPECT_EQ(s->PlayerMana[0], 100);
        EXPECT_EQ(s->PlayerSummonCost[1], 70);
        EXPECT_TRUE(board0.merges.empty());
        EXPECT_EQ(level, -1);
      }
    });
  }
}

TEST_F(TutorialFormsTest, TutorialHeroSpellsStartEnabledAndPlayerZerosCooldownIsTenSeconds) {
  Open(true);
  match->SetUpPlayers();
  Server([&] {
    s->SetMatchSeedSource([] { return 77; });
    s->StartMatch();
  });
  match->Settle();
  Server([&] {
    ASSERT_TRUE(s->IsPlaying.Get());
    EXPECT_TRUE(s->HeroSpellEnabled(0));
    EXPECT_TRUE(s->HeroSpellEnabled(1));
    s->TutorialHeroSpell();
    EXPECT_FALSE(s->HeroSpellEnabled(0));
    EXPECT_EQ(s->ServerHeroSpellUseAmount[0], 1);
  });
  match->h.StepFor(9.8);
  Server([&] { EXPECT_FALSE(s->HeroSpellEnabled(0)); });
  match->h.StepFor(0.4);
  Server([&] { EXPECT_TRUE(s->HeroSpellEnabled(0)); });
}

TEST_F(TutorialFormsTest, TheTutorialPlayerCannotLoseItsLastLife) {
  Open(true);
  match->SetPlaying(true);
  Server([&] {
    s->EnemyFinished(0, 3);
    EXPECT_EQ(s->PlayerHealths[0], 2);
    s->EnemyFinished(0, 1);
    EXPECT_EQ(s->PlayerHealths[0], 1);
    s->EnemyFinished(0, 5);  // immune at 1 life
    EXPECT_EQ(s->PlayerHealths[0], 1);
    EXPECT_FALSE(s->finished());
    s->EnemyFinished(1, 5);  // the scripted opponent is not
    EXPECT_EQ(s->PlayerHealths[1], 0);
  });
  match->h.Step();  // the end is decided at the end of the frame
  EXPECT_TRUE(s->finished());
}

}  // namespace
}  // namespace battle::flow
