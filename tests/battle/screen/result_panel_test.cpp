// The result panel's rules on their own: the result page's texts, the rank
// slots and bars of the statistics page, and the post-match survey.
#include <gtest/gtest.h>

#include "battle/screen/battle_result_panel.h"
#include "core/services/analytics.h"
#include "platform/engine/game_object.h"
#include "platform/ui/selectable.h"
#include "tests/support/ui/ui_world.h"

namespace battle::screen {
namespace {

TEST(ResultTexts, LossWinAndCoopRead) {
  ResultInputs loss;
  loss.trophyGain = -12;
  const ResultTexts l = MakeResultTexts(loss);
  EXPECT_EQ(l.result, "DEFEAT!");
  EXPECT_EQ(l.trophyChange, "-12");
  EXPECT_FALSE(l.trophyWinSprite);
  EXPECT_FALSE(l.ownPanelBlue);
  EXPECT_TRUE(l.otherPanelBlue);

  ResultInputs win;
  win.win = true;
  win.trophyGain = 25;
  win.tokenChange = 0;
  const ResultTexts w = MakeResultTexts(win);
  EXPECT_EQ(w.result, "VICTORY!");
  EXPECT_EQ(w.trophyChange, "+25");
  EXPECT_TRUE(w.trophyWinSprite);
  EXPECT_FALSE(w.showTokenRow);
  win.tokenChange = 1;
  EXPECT_TRUE(MakeResultTexts(win).showTokenRow);
  win.tutorial = true;
  EXPECT_FALSE(MakeResultTexts(win).showTrophyRow) << "no trophy animation in the tutorial";

  ResultInputs coop;
  coop.isPvp = false;
  coop.coopWaves = 100;
  const ResultTexts c = MakeResultTexts(coop);
  EXPECT_EQ(c.result, "100 WAVES!");
  EXPECT_TRUE(c.ownPanelBlue && c.otherPanelBlue);
  EXPECT_TRUE(c.winIcon);
}

TEST(ResultStatistics, SlotsRankByDamageKeepingDeckOrderAndBarsOfAZeroBestAreEmpty) {
  EXPECT_EQ(RankByDamage({300, 900, 0, 900, 50}), (std::array<int, 5>{1, 3, 0, 4, 2}));
  EXPECT_EQ(RankByDamage({0, 0, 0, 0, 0}), (std::array<int, 5>{0, 1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(BarShare(1200, 2400), 0.5f);
  EXPECT_FLOAT_EQ(BarShare(2400, 2400), 1);
  EXPECT_FLOAT_EQ(BarShare(0, 0), 0);
}

TEST(PostBattleSurvey, DueOnlyForAPlainMatchInTheTrophyBandOnAStreakOfTwo) {
  SurveyContext base;
  base.settings = {true, 100, 500};
  base.trophy = 200;
  base.win = true;
  base.winStreak = 2;
  EXPECT_TRUE(SurveyDue(base));
  struct Case {
    const char* what;
    std::function<void(SurveyContext&)> change;
  } cases[] = {
      {"switched off", [](SurveyContext& c) { c.settings.active = false; }},
      {"co-op", [](SurveyContext& c) { c.coop = true; }},
      {"event", [](SurveyContext& c) { c.gameModeId = "random_kravo"; }},
      {"friendly", [](SurveyContext& c) { c.friendly = true; }},
      {"at the lower bound", [](SurveyContext& c) { c.trophy = 100; }},
      {"at the upper bound", [](SurveyContext& c) { c.trophy = 500; }},
      {"win streak 3", [](SurveyContext& c) { c.winStreak = 3; }},
      {"a loss on a win streak", [](SurveyContext& c) { c.win = false; }},
  };
  for (const auto& k : cases) {
    SurveyContext c = base;
    k.change(c);
    EXPECT_FALSE(SurveyDue(c)) << k.what;
  }
  SurveyContext lost = base;
  lost.win = false;
  lost.winStreak = 0;
  lost.loseStreak = 2;
  EXPECT_TRUE(SurveyDue(lost));
}

struct RecordingAnalytics : core::AnalyticsServices {
  void LogEvent(const std::string& name, const std::optional<std::string>&, const nlohmann::json& props,
                const std::optional<std::string>&, const std::optional<std::map<std::string, std::string>>&) override {
    events.push_back({name, props});
  }
  std::string GetCurrentPageString() const override { return ""; }
  std::vector<std::pair<std::string, nlohmann::json>> events;
};

TEST(PostBattleSurvey, SendNeedsAnAnswerAndSendsOneEventWithTheLastPick) {
  mtd::test::UiWorld w(540, 960);
  BattleResultPanel panel;
  panel.Build(&platform::ui::Rt(*w.Add("Canvas")));
  RecordingAnalytics analytics;
  int completed = 0;
  PostBattleSurvey& s = panel.survey();
  s.analytics = &analytics;
  s.matchId = "m-1";
  s.battleCompleted = [&] { ++completed; };
  s.OpenSurveyPopUp();
  s.SendSurvey();
  EXPECT_TRUE(analytics.events.empty());
  EXPECT_TRUE(s.emptyQuestionError->activeSelf());
  EXPECT_TRUE(s.surveyPopUp->activeSelf());
  EXPECT_EQ(completed, 0);
  // A press on answer 2, then on answer 0.
  s.surveyAnswers[2].answerButton->onClick.Invoke();
  s.surveyAnswers[0].answerButton->onClick.Invoke();
  EXPECT_TRUE(s.surveyAnswers[0].buttonPositiveIcon->activeSelf());
  EXPECT_FALSE(s.surveyAnswers[2].buttonPositiveIcon->activeSelf());
  s.SendSurvey();
  s.CloseSurveyPopUp();  // locked: no second event
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].first, "match_end_survey");
  EXPECT_EQ(analytics.events[0].second["survey_response"], "0");
  EXPECT_EQ(analytics.events[0].second["match_id"], "m-1");
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(s.sendButton->interactable());
}

TEST(PostBattleSurvey, SkippingSendsSkipAndClosesThePopup) {
  mtd::test::UiWorld w(540, 960);
  BattleResultPanel panel;
  panel.Build(&platform::ui::Rt(*w.Add("Canvas")));
  RecordingAnalytics analytics;
  PostBattleSurvey& s = panel.survey();
  s.analytics = &analytics;
  s.OpenSurveyPopUp();
  s.CloseSurveyPopUp();
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].second["survey_response"], "skip");
  EXPECT_FALSE(s.surveyPopUp->activeSelf());
}

}  // namespace
}  // namespace battle::screen

namespace battle::screen {
namespace {

TEST(ResultPanel, ACancelledDoubleGoldAdUnlocksTheButtonsAndCompletesTheBattle) {
  mtd::test::UiWorld w(540, 960);
  BattleResultPanel panel;
  panel.Build(&platform::ui::Rt(*w.Add("Canvas")));
  int completed = 0;
  panel.battleCompleted = [&](bool) { ++completed; };
  std::function<void(bool)> answer;
  panel.showDoubleGoldAd = [&](std::function<void(bool)> done) { answer = std::move(done); };
  panel.SetAdButtonActive();
  panel.WatchAdButtonOnClick();
  ASSERT_TRUE(answer);
  EXPECT_EQ(completed, 0) << "waits for the ad";
  panel.WatchAdButtonOnClick();  // locked meanwhile
  answer(false);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(panel.doubleGoldClaimed);
  // The buttons are given back: the ad button answers again.
  answer = nullptr;
  panel.WatchAdButtonOnClick();
  ASSERT_TRUE(answer);
  answer(true);
  EXPECT_TRUE(panel.doubleGoldClaimed);
  EXPECT_EQ(completed, 2);
}

}  // namespace
}  // namespace battle::screen
