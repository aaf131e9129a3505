// The result panel's rules on their own: the result page's texts, the rank
// slots and bars of the statistics page, and the post-match survey.
#include <gtest/gtest.h>

#include "backend/lobby/lobby_tables.h"
#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/battle_result_panel.h"
#include "core/service.h"
#include "core/services/ads.h"
#include "core/services/analytics.h"
#include "core/services/backend_hooks.h"
#include "core/services/chest_info_popup.h"
#include "menu/economy/chest_info_popup.h"
#include "platform/engine/game_object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "tests/support/ui/ui_world.h"

namespace battle::screen {
namespace {

// The loss case sets just the trophy gain, so it also relies on the defaults of ResultInputs
// describing a lost PvP match.
TEST(ResultTexts, LossWinAndCoopRead) {
  ResultInputs loss;
  loss.trophyGain = -12;
  const ResultTexts l = MakeResultTexts(loss);
  EXPECT_EQ(l.result, "DEFEAT!");
  // The minus sign comes with the number itself, while a gain needs its plus added: -12 reads
  // "-12" and 25 reads "+25".
  EXPECT_EQ(l.trophyChange, "-12");
  EXPECT_FALSE(l.trophyWinSprite);
  EXPECT_FALSE(l.ownPanelBlue);
  EXPECT_TRUE(l.otherPanelBlue);

  ResultInputs win;
  win.win = true;
  win.trophyGain = 25;
  win.tokenChange = 0;
  // These texts are built once from the inputs as they stand here, with the win rate still at its
  // default. Later changes to the inputs don't reach them, so the checks after a change call
  // MakeResultTexts again.
  const ResultTexts w = MakeResultTexts(win);
  EXPECT_EQ(w.result, "VICTORY!");
  EXPECT_EQ(w.trophyChange, "+25");
  EXPECT_EQ(w.userWinRate, "0%") << "the sign after the number, as a player reads it";
  // The rate prints without padding: 62.5 keeps its one decimal, and 0 gives "0%", not "0.0%".
  win.winRate = 62.5f;
  EXPECT_EQ(MakeResultTexts(win).userWinRate, "62.5%");
  EXPECT_TRUE(w.trophyWinSprite);
  EXPECT_FALSE(w.showTokenRow);
  win.tokenChange = 1;
  EXPECT_TRUE(MakeResultTexts(win).showTokenRow);
  // The trophy gain is still 25 here, so the tutorial flag by itself hides the row.
  win.tutorial = true;
  EXPECT_FALSE(MakeResultTexts(win).showTrophyRow) << "no trophy animation in the tutorial";

  ResultInputs coop;
  // The win flag keeps its default, the one that read as a defeat above. With isPvp false the wave
  // count supplies the result text, and the win icon and both blue panels show regardless of that
  // flag.
  coop.isPvp = false;
  coop.coopWaves = 100;
  const ResultTexts c = MakeResultTexts(coop);
  EXPECT_EQ(c.result, "100 WAVES!");
  EXPECT_TRUE(c.ownPanelBlue && c.otherPanelBlue);
  EXPECT_TRUE(c.winIcon);
}

TEST(ResultStatistics, SlotsRankByDamageKeepingDeckOrderAndBarsOfAZeroBestAreEmpty) {
  // The answer lists deck positions by slot, not slots by unit. The two 900s at positions 1 and 3
  // come first in deck order, then 300 at 0, 50 at 4 and 0 at 2, which gives 1, 3, 0, 4, 2. An
  // unstable sort could swap the tied units.
  EXPECT_EQ(RankByDamage({300, 900, 0, 900, 50}), (std::array<int, 5>{1, 3, 0, 4, 2}));
  EXPECT_EQ(RankByDamage({0, 0, 0, 0, 0}), (std::array<int, 5>{0, 1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(BarShare(1200, 2400), 0.5f);
  EXPECT_FLOAT_EQ(BarShare(2400, 2400), 1);
  // When the best damage is zero the share must be a plain 0. Dividing 0 by 0 would give NaN,
  // which equals nothing and has no meaning as a bar length.
  EXPECT_FLOAT_EQ(BarShare(0, 0), 0);
}

TEST(PostBattleSurvey, DueOnlyForAPlainMatchInTheTrophyBandOnAStreakOfTwo) {
  SurveyContext base;
  // The survey is switched on for a trophy band of 100 to 500. Both bounds lie outside the band,
  // as the cases at exactly 100 and 500 show, so 200 is well inside.
  base.settings = {true, 100, 500};
  base.trophy = 200;
  base.win = true;
  base.winStreak = 2;
  EXPECT_TRUE(SurveyDue(base));
  struct Case {
    const char* what;
    // Changes one condition of a context that is otherwise due, so a failing case points to a
    // single rule.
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
    // A fresh copy keeps the changes from piling up. On a shared context the first case would
    // switch the survey off and the remaining ones would pass whatever their rule did.
    SurveyContext c = base;
    k.change(c);
    EXPECT_FALSE(SurveyDue(c)) << k.what;
  }
  // A losing streak of two is due just as a winning one is. The lose streak has to be set along
  // with the loss: the table's loss on a win streak of 2 leaves it at its default and is not due.
  SurveyContext lost = base;
  lost.win = false;
  lost.winStreak = 0;
  lost.loseStreak = 2;
  EXPECT_TRUE(SurveyDue(lost));
}

// Keeps the name and properties of the events in the order they were logged and drops the other
// three arguments, so a test can count events and read their payload without a real analytics
// service.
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
  // Nothing is picked yet, so this attempt shows the error text and leaves the popup open, with no
  // event sent and no completion reported.
  s.SendSurvey();
  EXPECT_TRUE(analytics.events.empty());
  EXPECT_TRUE(s.emptyQuestionError->activeSelf());
  EXPECT_TRUE(s.surveyPopUp->activeSelf());
  EXPECT_EQ(completed, 0);
  // A press on answer 2, then on answer 0.
  s.surveyAnswers[2].answerButton->onClick.Invoke();
  // The answers are exclusive: picking 0 takes the mark off 2, and the event then carries the last
  // pick, as the text "0".
  s.surveyAnswers[0].answerButton->onClick.Invoke();
  EXPECT_TRUE(s.surveyAnswers[0].buttonPositiveIcon->activeSelf());
  EXPECT_FALSE(s.surveyAnswers[2].buttonPositiveIcon->activeSelf());
  s.SendSurvey();
  s.CloseSurveyPopUp();  // locked: no second event
  // Had the close not been locked, it would have added a "skip" event, as it does in the skipping
  // test below. The check is an assertion because the next lines read the first element, which
  // must exist.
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
  // Closing without an answer is itself reported, with "skip" in place of an answer number,
  // whereas sending without an answer reports nothing.
  s.CloseSurveyPopUp();
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].second["survey_response"], "skip");
  EXPECT_FALSE(s.surveyPopUp->activeSelf());
}

}  // namespace
}  // namespace battle::screen

namespace battle::screen {
namespace {

// The rewarded-ad service as the panel sees it: it keeps the screen's
// answer for the test to give.
struct FakeAds final : core::RewardedAds {
  void RequestAds() override {}
  bool IsRewardedAdReady() const override { return ready; }
  void SetChestID(const std::string& id) override { chestId = id; }
  // The callback is stored rather than called, so the advert counts as running until the test
  // invokes it. That gap is what lets a test look at the panel while it waits.
  void ShowWatchAdBattleDoubleGoldAdMax(std::function<void(core::AdOutcome)> done) override {
    shown.push_back("double_gold");
    answer = std::move(done);
  }
  void ShowWatchAdBattleChestAdMax(std::function<void(core::AdOutcome)> done) override {
    shown.push_back("battle_chest");
    answer = std::move(done);
  }
  bool ready = true;
  std::string chestId;
  std::vector<std::string> shown;
  // Empty while no advert is waiting for its outcome. There is room for one callback, so a second
  // request would overwrite the first; the list of shown adverts reveals such a repeat.
  std::function<void(core::AdOutcome)> answer;
};

struct RecordingFunnel final : core::OnboardingFunnel {
  void UAEvent(int32_t step) override { steps.push_back(step); }
  std::vector<int32_t> steps;
};

TEST(ResultPanel, TheDoubleGoldAdLocksTheButtonsAndEveryOutcomeCompletesTheBattleOnce) {
  using core::AdOutcome;
  for (AdOutcome outcome : {AdOutcome::Rewarded, AdOutcome::Closed, AdOutcome::Failed}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    // The world, services and panel are built anew for each outcome, because a panel that has
    // completed its battle won't complete it again.
    mtd::test::UiWorld w(540, 960);
    auto ads = std::make_shared<FakeAds>();
    auto funnel = std::make_shared<RecordingFunnel>();
    core::Service<core::RewardedAds>::Provide(w.runtime, ads);
    core::Service<core::OnboardingFunnel>::Provide(w.runtime, funnel);
    BattleResultPanel panel;
    panel.Build(&platform::ui::Rt(*w.Add("Panel", {540, 960})));
    std::vector<bool> completions;
    panel.battleCompleted = [&](bool again) { completions.push_back(again); };
    // A survey is due, but an advert's end goes straight to the completion.
    BattleResultPanel::Context ctx;
    ctx.survey.settings = {true, 0, 1000};
    ctx.survey.trophy = 500;
    ctx.survey.win = true;
    ctx.survey.winStreak = 2;
    // Guards the later check that the survey popup stays hidden. If the survey were not due, that
    // check would pass without proving that the advert's end bypasses it.
    ASSERT_TRUE(SurveyDue(ctx.survey));
    // The context goes in before the panel opens, since opening decides from it which buttons
    // show.
    panel.SetContext(ctx);
    // The arguments are positional, in the order PanelWorld::Open passes them below: the first is
    // whether the match is PvP, the ninth is the gold gain and the last is whether the player was
    // inactive. The 30 gold here is what makes the double-gold advert worth offering.
    panel.OpenBattleResultPanel(true, true, 25, 0, 50, 900, -20, 40, 30, {10, 20}, 0, 0, false);
    auto button = [&](const char* name) {
      return w.driver->Find(std::string("Canvas/Panel/ResultPanel/Buttons/") + name)->GetComponent<platform::ui::Button>();
    };
    ASSERT_TRUE(button("WatchAdButton")->gameObject().activeSelf()) << "a PvP win with gold and a ready ad";
    panel.WatchAdButtonOnClick();
    ASSERT_TRUE(ads->answer);
    // Comparing the whole list checks the step and also that the press reported it once.
    EXPECT_EQ(funnel->steps, std::vector<int32_t>{60});
    EXPECT_TRUE(completions.empty()) << "waits for the ad";
    for (const char* name : {"StatisticsButton", "AddFriendButton", "WatchAdButton", "PlayAgainButton", "QuitButton"})
      EXPECT_FALSE(button(name)->interactable()) << name;
    panel.WatchAdButtonOnClick();  // locked meanwhile
    EXPECT_EQ(ads->shown.size(), 1u);
    // The slot is emptied before the callback runs, so the outcome is delivered once, and a
    // callback that asks for another advert can't overwrite the function being executed. A later
    // check of the slot then speaks of a new request.
    std::exchange(ads->answer, nullptr)(outcome);
    EXPECT_EQ(completions, std::vector<bool>{false}) << "back to the menu, not a new match";
    EXPECT_FALSE(panel.survey().surveyPopUp->activeSelf());
    EXPECT_EQ(panel.doubleGoldClaimed, outcome == AdOutcome::Rewarded);
    // Just a rewarded advert marks the gold as claimed and keeps the play-again button locked.
    // After a closed or failed one the button is usable again, although the battle has already
    // been completed.
    EXPECT_EQ(button("PlayAgainButton")->interactable(), outcome != AdOutcome::Rewarded);
    // Nothing hands over a second time: not the ad button, not the close button.
    panel.WatchAdButtonOnClick();
    // This asks to leave with true, where the advert's end completed with false. The count staying
    // at one shows that the first completion stands.
    panel.CloseBattleResultPanel(true);
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_EQ(ads->shown.size(), 1u);
  }
}

TEST(ResultPanel, TheAdButtonShowsOnlyWhenAnAdCanPayOut) {
  BattleResultPanel::Context plain;
  BattleResultPanel::Context tutorial, friendly, event;
  tutorial.tutorial = true;
  friendly.friendly = true;
  // A game mode id that isn't empty marks an event match; the plain context leaves it unset.
  event.gameModeId = "random_kravo";
  struct Case {
    const char* what;
    bool isPvp;
    int gold;
    const BattleResultPanel::Context* context;
    // The first flag is an input, whether an advert is loaded; the second is the expected answer.
    // The one row that expects a button meets all the conditions at once, and the others break a
    // single one.
    bool ready, shown;
  } cases[] = {{"pvp with gold", true, 30, &plain, true, true},   {"no ad ready", true, 30, &plain, false, false},
               {"no gold", true, 0, &plain, true, false},         {"co-op", false, 30, &plain, true, false},
               {"tutorial", true, 30, &tutorial, true, false},    {"friendly", true, 30, &friendly, true, false},
               {"event", true, 30, &event, true, false}};
  for (const Case& c : cases)
    EXPECT_EQ(BattleResultPanel::AdAvailable(c.isPvp, c.gold, *c.context, c.ready), c.shown) << c.what;
  // Without a rewarded-ad service the panel shows no ad button.
  mtd::test::UiWorld w(540, 960);
  BattleResultPanel panel;
  panel.Build(&platform::ui::Rt(*w.Add("Panel", {540, 960})));
  // AdPanel below opens with these same arguments and no context of its own, and there the button
  // does show. The difference is the absent service, which has to count as no advert being ready.
  panel.OpenBattleResultPanel(true, true, 25, 0, 50, 900, -20, 40, 30, {10, 20}, 0, 0, false);
  EXPECT_FALSE(w.driver->Find("Canvas/Panel/ResultPanel/Buttons/WatchAdButton")->activeSelf());
}

// Taps through the hit test: a finger still tapping where the match's
// buttons were starts no advert while the panel comes up and for a moment
// after its buttons show; then the same tap works.
// A built panel over the rewarded-ad service, its completions written down.
struct AdPanel {
  // The member initialisers have already made the world, the service and the panel when this body
  // runs. The completion callback captures this object's address, so an AdPanel must not be copied
  // or moved afterwards.
  AdPanel() {
    core::Service<core::RewardedAds>::Provide(w.runtime, ads);
    panel.Build(&platform::ui::Rt(*w.Add("Panel", {540, 960})));
    panel.battleCompleted = [this](bool again) { completions.push_back(again); };
  }
  // Declared before the panel, so it is destroyed after it and the panel's widgets never outlive
  // the runtime they belong to.
  mtd::test::UiWorld w{540, 960};
  std::shared_ptr<FakeAds> ads = std::make_shared<FakeAds>();
  BattleResultPanel panel;
  std::vector<bool> completions;
};

TEST(ResultPanel, TapsAreIgnoredForAMomentAfterTheButtonsShow) {
  AdPanel a;
  a.panel.OpenBattleResultPanel(true, true, 25, 0, 50, 900, -20, 40, 30, {10, 20}, 0, 0, false);
  const std::string ad = "Canvas/Panel/ResultPanel/Buttons/WatchAdButton";
  const std::string quit = "Canvas/Panel/ResultPanel/Buttons/QuitButton";
  int frames = 0;
  // Taps at a fixed screen point once per frame, because the button can't be looked up as a target
  // before it shows. The limit of 120 frames ends the loop if it never appears, and the assertion
  // after it then fails.
  for (; frames < 120 && !a.w.driver->Find(ad)->activeInHierarchy(); ++frames) {
    a.w.driver->TapAt({430, 75});  // where the x3 gold button comes up
    a.w.driver->Step();
  }
  ASSERT_TRUE(a.w.driver->Find(ad)->activeInHierarchy());
  // Shown, and still under the guard.
  ASSERT_TRUE(a.w.driver->Tap(ad));
  ASSERT_TRUE(a.w.driver->Tap(quit));
  a.w.driver->Step();
  EXPECT_TRUE(a.ads->shown.empty());
  EXPECT_TRUE(a.completions.empty());
  // Converts the guard to frames at 60 per second, with two more to cover the truncation and the
  // frame edge. A guard of half a second, for example, would give 30 + 2 = 32 frames.
  a.w.driver->Step(static_cast<int>(BattleResultPanel::kTapGuardSeconds * 60) + 2);
  ASSERT_TRUE(a.w.driver->Tap(quit));
  a.w.driver->Step();
  EXPECT_EQ(a.completions, std::vector<bool>{false});
}

// The result reads once on each page: the statistics page's own line, not
// the result page's title over it as well; and again once back.
TEST(ResultPanel, EachPageShowsTheResultOnce) {
  AdPanel a;
  a.panel.OpenBattleResultPanel(true, true, 25, 0, 50, 900, -20, 40, 30, {10, 20}, 0, 0, false);
  // Counts the visible texts that read exactly "VICTORY!" anywhere under the panel, so a title
  // left on behind the statistics page would raise the count to 2.
  auto shownResults = [&] {
    int n = 0;
    for (auto* t : a.w.driver->Find("Canvas/Panel/ResultPanel")->GetComponentsInChildren<platform::ui::Text>(false))
      n += t->gameObject().activeInHierarchy() && t->text() == "VICTORY!" ? 1 : 0;
    return n;
  };
  EXPECT_EQ(shownResults(), 1);
  a.panel.SwitchPanels(false);
  EXPECT_EQ(shownResults(), 1) << "the statistics page";
  a.panel.SwitchPanels(true);
  EXPECT_EQ(shownResults(), 1);
}

TEST(ResultPanel, TheChestPopupsAdIsForTheMatchsChestAndItsRewardLeavesOnce) {
  AdPanel a;
  auto& w = a.w;
  auto& panel = a.panel;
  const auto& ads = a.ads;
  const auto& completions = a.completions;
  BattleResultPanel::Context ctx;
  ctx.chests["chest_wood"].Name = "Wooden Chest";
  panel.SetContext(ctx);
  panel.OpenBattleResultPanel(true, true, 25, 0, 50, 900, -20, 40, 30, {10, 20}, 0, 0, false);
  // The chest id reaches the advert service here, before the popup is opened, so the reward is
  // already tied to this chest when the advert starts.
  panel.SetChestPanel("chest_wood");
  EXPECT_EQ(ads->chestId, "chest_wood");
  panel.OpenChestInfoPopup();
  // This path belongs to the panel's own popup, used when no menu popup is provided. The menu's
  // popup has its buttons one level deeper, under "Panel".
  auto* watch = w.driver->Find("Canvas/Panel/ResultPanel/ChestInfoPopup/WatchAdButton")->GetComponent<platform::ui::Button>();
  // A closed ad leaves the popup as it was.
  watch->Press();
  std::exchange(ads->answer, nullptr)(core::AdOutcome::Closed);
  EXPECT_TRUE(panel.chestPopupShown());
  EXPECT_TRUE(completions.empty());
  // The button has to be free again after the closed advert. Otherwise the second press would
  // request nothing, and the next line would call an empty function.
  ASSERT_TRUE(watch->interactable());
  watch->Press();
  std::exchange(ads->answer, nullptr)(core::AdOutcome::Rewarded);
  EXPECT_FALSE(panel.chestPopupShown());
  EXPECT_EQ(completions, std::vector<bool>{false});
  EXPECT_EQ(ads->shown, (std::vector<std::string>{"battle_chest", "battle_chest"}));
}

}  // namespace
}  // namespace battle::screen

namespace battle::screen {
namespace {

struct PanelWorld : mtd::test::UiWorld {
  // `menuPopup`: the client's seam to the menu's chest information popup.
  explicit PanelWorld(bool menuPopup = false) : UiWorld(540, 960) {
    // The menu's popup service has to be in place before Build in this helper; without it the
    // panel falls back on its own chest popup.
    if (menuPopup) {
      chestPopups = std::make_shared<menu::economy::ChestInfoPopupFactory>(runtime);
      core::Service<core::ChestInfoPopups>::Provide(runtime, chestPopups);
    }
    panel.Build(&platform::ui::Rt(*Add("Panel", {540, 960})));
    panel.battleCompleted = [this](bool again) { completions.push_back(again); };
  }
  // Fixes the arguments these tests don't care about and sets the context before opening, so a
  // test varies just the match kind, the gold and the inactivity flag.
  void Open(BattleResultPanel::Context c, bool isPvp, int goldGain, bool isAfk = false) {
    panel.SetContext(std::move(c));
    panel.OpenBattleResultPanel(isPvp, true, 25, 0, 50, 900, -20, 40, goldGain, {10, 20}, 7, 0, isAfk);
  }
  std::shared_ptr<core::ChestInfoPopups> chestPopups;
  BattleResultPanel panel;
  std::vector<bool> completions;
};

TEST(ResultPanel, TheCurrencyIconFollowsTheAmountBands) {
  // The amounts sit on the edges of the bands, where a wrong comparison shows. The first gold band
  // includes its upper edge, so 100 is still small and 101 is a pouch, while the gem pouch starts
  // at exactly 500 and the gold "GoldVagon" at exactly 50000.
  struct Case {
    bool gold;
    int amount;
    const char* icon;
  } cases[] = {{true, 100, "GoldSmall"},  {true, 101, "GoldPouch"},      {true, 9999, "GoldBucket"},
               {true, 49999, "GoldBarrel"}, {true, 50000, "GoldVagon"}, {true, 100000, "GoldMountain"},
               {false, 499, "GemSmall"},  {false, 500, "GemPouch"},     {false, 14000, "GemMountain"}};
  for (const auto& c : cases) EXPECT_EQ(CurrencyIcon(c.gold, c.amount), c.icon) << c.amount;
}

TEST(ResultPanel, AGoldRushShowsOnlyWhileItRunsBelowItsThresholdInAPlainPvpMatch) {
  // Runs from 1000 to 2000 ms with both ends excluded, so 1500 shows it and 1000 or 2000 does not.
  // The last two numbers count towards the threshold: 3 and 1 are still below it, 3 and 3 have
  // reached it.
  const PassiveEvent rush{PassiveEvent::GoldRush, 1000, 2000, 3, 1};
  struct Case {
    const char* what;
    std::vector<PassiveEvent> events;
    int64_t now;
    bool isPvp;
    std::string gameModeId;
    int gold;
    bool shown;
  } cases[] = {
      {"running", {rush}, 1500, true, "", 40, true},
      {"at its start", {rush}, 1000, true, "", 40, false},
      {"at its end", {rush}, 2000, true, "", 40, false},
      {"threshold reached", {{PassiveEvent::GoldRush, 1000, 2000, 3, 3}}, 1500, true, "", 40, false},
      {"another kind", {{1, 1000, 2000, 3, 1}}, 1500, true, "", 40, false},
      {"co-op", {rush}, 1500, false, "", 40, false},
      {"event match", {rush}, 1500, true, "random_kravo", 40, false},
      {"no events", {}, 1500, true, "", 40, false},
  };
  for (const auto& c : cases) {
    PanelWorld w;
    BattleResultPanel::Context ctx;
    ctx.passiveEvents = c.events;
    ctx.nowMs = c.now;
    ctx.gameModeId = c.gameModeId;
    w.Open(ctx, c.isPvp, c.gold);
    EXPECT_EQ(w.driver->State("Canvas/Panel/ResultPanel/ResultPage/Rewards/GoldReward/GoldRush")->active, c.shown) << c.what;
    // The rush doesn't alter the icon, which depends on the amount alone: 40 gold lies in the
    // smallest band in all the cases.
    EXPECT_EQ(w.driver->State("Canvas/Panel/ResultPanel/ResultPage/Rewards/GoldReward/Icon")->sprite, "GoldSmall");
  }
}

// The chest's name stands clear of every other text of the page, the gold
// rush line and the reward row included.
TEST(ResultPanel, TheChestNameOverlapsNoOtherText) {
  PanelWorld w;
  BattleResultPanel::Context ctx;
  ctx.passiveEvents = {{PassiveEvent::GoldRush, 1000, 2000, 3, 1}};
  ctx.nowMs = 1500;
  core::ChestSO chest;
  chest.Id = "chest_wood";
  chest.Name = "Wooden Chest";
  ctx.chests["chest_wood"] = chest;
  w.Open(ctx, true, 40);
  w.panel.SetChestPanel("chest_wood");
  // A frame runs before the rectangles are measured, so the positions compared are those of the
  // opened page with its chest.
  w.driver->Step();
  const std::string page = "Canvas/Panel/ResultPanel/ResultPage/";
  // Makes sure the gold rush line is really showing; hidden, it could not collide with the name
  // and the test would prove less than it says.
  ASSERT_TRUE(w.driver->State(page + "Rewards/GoldReward/GoldRush")->active);
  auto* name = w.driver->Find(page + "Chest/Name");
  ASSERT_NE(name, nullptr);
  const platform::ui::Rect own = platform::ui::Rt(*name).ScreenRect();
  for (auto* text : w.driver->Find(page)->GetComponentsInChildren<platform::ui::Text>(false)) {
    // The name would overlap itself, and an empty text draws nothing, so neither counts as a
    // collision.
    if (&text->gameObject() == name || text->text().empty()) continue;
    EXPECT_FALSE(own.Overlaps(platform::ui::Rt(text->gameObject()).ScreenRect())) << text->gameObject().name << " \"" << text->text() << "\"";
  }
}

TEST(ResultPanel, AvatarsByIdWithThePlaceholderForAnUnknownOneAndTheFriendHidesAddFriend) {
  PanelWorld w;
  BattleResultPanel::Context ctx;
  core::AvatarSO a;
  a.ID = 7;
  a.avatarSpriteName = "avatar_seven";
  ctx.avatars = {a};
  // The avatar is found by its ID, not by its place in the list: the list holds one entry, so 7
  // could not be a position in it. The opponent's 3 matches no entry and gets the placeholder
  // disc.
  ctx.userAvatarIndex = 7;
  ctx.opponentAvatarID = 3;
  ctx.userName = "Me";
  // Player names are free text, so markup in them has to show literally. Without the NoParse
  // wrapping, the tags would be read as styling.
  ctx.opponentName = "<b>Rival</b>";
  ctx.opponentIsFriend = true;
  w.Open(ctx, true, 0);
  const std::string own = a.AvatarSprite();
  EXPECT_EQ(w.driver->State("Canvas/Panel/ResultPanel/ResultPage/UserNamePanel/Avatar")->sprite, own);
  EXPECT_EQ(w.driver->State("Canvas/Panel/ResultPanel/StatisticsPage/User/NamePanel/Avatar")->sprite, own);
  EXPECT_EQ(w.driver->State("Canvas/Panel/ResultPanel/ResultPage/OpponentNamePanel/Avatar")->sprite, kDiscSprite);
  EXPECT_EQ(w.driver->State("Canvas/Panel/ResultPanel/StatisticsPage/Opponent/NamePanel/Username")->text,
            platform::ui::NoParse("<b>Rival</b>"));
  EXPECT_FALSE(w.driver->State("Canvas/Panel/ResultPanel/ResultPage/Rewards/GoldReward")->active) << "no gold won";
  EXPECT_FALSE(w.driver->State("Canvas/Panel/ResultPanel/Buttons/AddFriendButton")->active) << "already a friend";
  // The manager's later call after a rejoin replaces the opponent's name.
  w.panel.SetOpponentUsername("Other");
  EXPECT_EQ(w.driver->State("Canvas/Panel/ResultPanel/ResultPage/OpponentNamePanel/Username")->text,
            platform::ui::NoParse("Other"));
}

TEST(ResultPanel, WithAChestTheCloseButtonOpensItsPopupAndOnlyContinueLeaves) {
  PanelWorld w;
  BattleResultPanel::Context ctx;
  core::ChestSO chest;
  chest.Id = "chest_wood";
  chest.Name = "Wooden Chest";
  chest.GoldReward = {10, 20, 30};
  ctx.chests["chest_wood"] = chest;
  // There are three gold entries and the arena is 7, past the end of the list, so the last entry,
  // 30, is used rather than an index out of range.
  ctx.highestArena = 7;
  w.Open(ctx, true, 40);
  w.panel.SetChestPanel("chest_wood");
  EXPECT_TRUE(w.driver->State("Canvas/Panel/ResultPanel/ResultPage/Chest")->active);
  EXPECT_EQ(w.driver->State("Canvas/Panel/ResultPanel/ResultPage/Chest/Name")->text,
            platform::ui::NoParse("Wooden Chest"));
  w.driver->Find("Canvas/Panel/ResultPanel/Buttons/PlayAgainButton")->GetComponent<platform::ui::Button>()->onClick.Invoke();
  EXPECT_TRUE(w.panel.chestPopupShown());
  EXPECT_TRUE(w.completions.empty()) << "the close button opens the popup instead of leaving";
  EXPECT_EQ(w.driver->State("Canvas/Panel/ResultPanel/ChestInfoPopup/Gold")->text, "Gold: 30") << "the last arena entry";
  EXPECT_FALSE(w.driver->State("Canvas/Panel/ResultPanel/ChestInfoPopup/ClaimButton")->active);
  EXPECT_FALSE(w.driver->State("Canvas/Panel/ResultPanel/Buttons/StatisticsButton")->interactable);
  EXPECT_FALSE(w.driver->State("Canvas/Panel/ResultPanel/ResultPage/Chest/ChestCollectButton")->interactable);
  auto* cont = w.driver->Find("Canvas/Panel/ResultPanel/ChestInfoPopup/ContinueButton")->GetComponent<platform::ui::Button>();
  cont->onClick.Invoke();
  // The handler is fired a second time directly, as a quick double press could do, and must not
  // report another completion.
  cont->onClick.Invoke();
  ASSERT_EQ(w.completions.size(), 1u) << "leaves once";
  // The popup keeps the choice of the button that opened it. Play again leads to true here, while
  // the quit button in the next test leads to false.
  EXPECT_TRUE(w.completions[0]);
  EXPECT_FALSE(w.panel.chestPopupShown());

  // Without a chest the close button leaves at once.
  PanelWorld plain;
  plain.Open({}, true, 40);
  plain.panel.SetChestPanel("");
  EXPECT_FALSE(plain.driver->State("Canvas/Panel/ResultPanel/ResultPage/Chest")->active);
  plain.driver->Find("Canvas/Panel/ResultPanel/Buttons/PlayAgainButton")->GetComponent<platform::ui::Button>()->onClick.Invoke();
  EXPECT_EQ(plain.completions.size(), 1u);
}

TEST(ResultPanel, WithTheMenusChestPopupProvidedItShowsTheMatchsChestAndContinueLeaves) {
  PanelWorld w(true);
  auto ads = std::make_shared<FakeAds>();
  // The advert service is provided after the panel was built and still works, so the panel need
  // not find it during Build.
  core::Service<core::RewardedAds>::Provide(w.runtime, ads);
  BattleResultPanel::Context ctx;
  core::ChestSO chest;
  chest.Id = "chest_wood";
  chest.Name = "Wooden Chest";
  chest.GoldReward = {10, 20, 30};
  ctx.chests["chest_wood"] = chest;
  // Arenas count from 1: arena 2 takes the second gold entry, 20, which is what the popup shows
  // below.
  ctx.highestArena = 2;
  // The menu's popup reads the chest from the lobby's chests.
  backend::lobby::LobbyTables tables;
  tables.Chests["chest_wood"] = chest;
  // Nothing names this object again. Constructing it on the world's runtime is what lets the
  // menu's popup find the chest, so it has to stay alive until the end of the test.
  backend::lobby::ResourceManager hub(w.runtime, tables);
  w.Open(ctx, true, 40);
  w.panel.SetChestPanel("chest_wood");
  w.driver->Find("Canvas/Panel/ResultPanel/Buttons/QuitButton")->GetComponent<platform::ui::Button>()->onClick.Invoke();
  ASSERT_TRUE(w.panel.chestPopupShown());
  const std::string popup = "Canvas/Panel/ResultPanel/ChestInfoPopup/Panel/";
  // This path exists just in the menu's popup, so finding it proves which of the two popups
  // opened. The assertion also protects the reads below from a null state.
  ASSERT_TRUE(w.driver->State(popup + "ChestName")) << "the menu's popup, not the panel's own";
  EXPECT_EQ(w.driver->State(popup + "ChestName")->text, "Wooden Chest") << "one chest, no count";
  EXPECT_EQ(w.driver->State(popup + "Inner/Grid/Gold/GoldAmount")->text, "20") << "the highest arena's gold";
  for (const char* off : {"CloseButton", "OpenButton", "StartButton"})
    EXPECT_FALSE(w.driver->State(popup + off)->active) << off;
  EXPECT_FALSE(w.driver->State("Canvas/Panel/ResultPanel/Buttons/StatisticsButton")->interactable);
  // Its watch-ad button shows the battle-chest advert; a closed one gives it back.
  auto* watch = w.driver->Find(popup + "WatchAdButton")->GetComponent<platform::ui::Button>();
  ASSERT_TRUE(watch->gameObject().activeInHierarchy());
  watch->Press();
  EXPECT_FALSE(watch->interactable()) << "one advert at a time";
  std::exchange(ads->answer, nullptr)(core::AdOutcome::Closed);
  EXPECT_EQ(ads->shown, std::vector<std::string>{"battle_chest"});
  EXPECT_TRUE(watch->interactable());
  EXPECT_TRUE(w.completions.empty());
  auto* cont = w.driver->Find(popup + "ContinueButton")->GetComponent<platform::ui::Button>();
  cont->Press();
  // Calls the click handler directly after the press has already left, so the panel itself has to
  // refuse the second completion.
  cont->onClick.Invoke();
  EXPECT_EQ(w.completions, std::vector<bool>{false}) << "leaves once, as the quit button chose";
  EXPECT_FALSE(w.panel.chestPopupShown());
}

TEST(ResultPanel, AnInactiveCoopPlayerGetsTheBanNoticeAndItsEvent) {
  PanelWorld w;
  RecordingAnalytics analytics;
  // Set before the panel opens, because the event is logged while it opens.
  w.panel.analytics = &analytics;
  w.Open({}, false, 0, true);
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].first, "coop_ban");
  EXPECT_EQ(analytics.events[0].second["popup"], "coop_warning_popup");
  EXPECT_TRUE(w.panel.coopPopupShown());
  EXPECT_EQ(w.driver->State("Canvas/Panel/ResultPanel/CoopPopup/Title")->text, "About Not Being Active");
  w.driver->Find("Canvas/Panel/ResultPanel/CoopPopup/CloseButton")->GetComponent<platform::ui::Button>()->onClick.Invoke();
  EXPECT_FALSE(w.panel.coopPopupShown());
  // An active co-op player, and a PvP player, see nothing of it.
  PanelWorld active;
  // Shares the first panel's recorder, so the count staying at one shows that the active player's
  // panel sent no event of its own.
  active.panel.analytics = &analytics;
  active.Open({}, false, 0, false);
  EXPECT_FALSE(active.panel.coopPopupShown());
  EXPECT_EQ(analytics.events.size(), 1u);
}

}  // namespace
}  // namespace battle::screen
