// The main menu's page strip: positions, switches by button and by drag,
// the release rules, and the trophy-road overlay.
#include "menu/shell/ui_manager.h"

#include <gtest/gtest.h>

#include "core/service.h"
#include "platform/base/settings_store.h"
#include <cmath>

#include "menu/shell/safe_area.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "tests/menu/shell/shell_doubles.h"
#include "tests/support/ui/ui_world.h"

namespace menu::shell {
namespace {

using P = MainMenuCanvasPanel;

struct StripWorld {
  StripWorld() {
    ui.runtime.settings().DeleteAll();  // the store is a file of the working folder
    core::Service<core::AnalyticsClient>::Provide(ui.runtime, analytics);
    shell = ui.runtime.CreateGameObject("UIManager")->AddComponent<UIManager>();
    shell->Build();
    shell->ShowMenu(true);
    ui.driver->Step();
  }
  void Seconds(float s) { ui.driver->Step(static_cast<int>(s * 60 + 0.5f)); }
  // A finger pressed at the centre, moved by `dx` over `seconds`, released.
  void Drag(float dx, float seconds) {
    const platform::Vector2 from{540, 960};
    const int frames = static_cast<int>(seconds * 60);
    ui.driver->Down(from);
    ui.driver->Step();
    for (int i = 1; i <= frames; ++i) {
      ui.driver->Move({from.x + dx * static_cast<float>(i) / static_cast<float>(frames), from.y});
      ui.driver->Step();
    }
    ui.driver->Up({from.x + dx, from.y});
    ui.driver->Step();
  }
  ~StripWorld() { ui.runtime.settings().DeleteAll(); }
  mtd::test::UiWorld ui;
  std::shared_ptr<testing::RecordingAnalytics> analytics = std::make_shared<testing::RecordingAnalytics>();
  UIManager* shell = nullptr;
};

TEST(StripTest, PagePositionsFollowTheCanvasWidthRoundedHalfToEven) {
  StripWorld w;
  EXPECT_EQ(w.shell->SlideX(P::Shop), 2160);
  EXPECT_EQ(w.shell->SlideX(P::DeckBuilding), 1080);
  EXPECT_EQ(w.shell->SlideX(P::Battle), 0);
  EXPECT_EQ(w.shell->SlideX(P::GameModeEvents), -1080);
  EXPECT_EQ(w.shell->SlideX(P::Social), -2160);
  EXPECT_EQ(w.shell->StripX(), 0);
  for (auto [width, unit] : {std::pair{1080.5f, 1080.0f}, {1081.5f, 1082.0f}, {1080.4f, 1080.0f}, {1080.6f, 1081.0f}})
    EXPECT_EQ(StripUnit(width), unit) << width;
}

// On a 3:4 screen a tablet's menu matches the screen's height and a phone's
// matches halfway; either way the five pages are the canvas's width, side
// by side.
TEST(StripTest, OnATabletTheMenuMatchesTheHeightAndThePagesTakeTheCanvasWidth) {
  for (const bool tablet : {true, false}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    mtd::test::UiWorld ui(1440, 1920);
    ui.runtime.settings().DeleteAll();
    core::Service<core::AnalyticsClient>::Provide(ui.runtime, std::make_shared<testing::RecordingAnalytics>());
    auto* safeArea = SafeAreaManager::Create(ui.runtime);
    safeArea->deviceType = tablet ? SafeAreaManager::ENUM_Device_Type::Tablet : SafeAreaManager::ENUM_Device_Type::Phone;
    auto* shell = ui.runtime.CreateGameObject("UIManager")->AddComponent<UIManager>();
    shell->Build();
    shell->ShowMenu(true);
    ui.driver->Step();
    auto* scaler = shell->CanvasRoot().gameObject().GetComponent<platform::ui::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->matchWidthOrHeight, tablet ? 1.0f : 0.5f);
    const float width = std::nearbyint(shell->CanvasRoot().rect().width);
    EXPECT_EQ(width, tablet ? 1440 : 1247);
    EXPECT_EQ(shell->SlideX(P::DeckBuilding), width);
    EXPECT_EQ(shell->PageRoot(P::Shop).rect().width, width);
    EXPECT_EQ(shell->PageRoot(P::Social).anchoredPosition().x, 2 * width);
    ui.runtime.settings().DeleteAll();
  }
}

TEST(StripTest, ReleaseRulesPickThePageBetweenTheTwoThatEncloseTheStrip) {
  struct Case {
    float x;
    bool fast, slideLeft;
    bool moves;
    P page;
  };
  const Case cases[] = {
      {500, false, false, true, P::Battle},         {540, false, true, true, P::Battle},
      {541, false, false, true, P::DeckBuilding},   {100, true, true, true, P::DeckBuilding},
      {1000, true, false, true, P::Battle},         {1620, false, false, true, P::DeckBuilding},
      {1700, true, true, true, P::Shop},            {-540, false, false, true, P::Battle},
      {-100, true, false, true, P::GameModeEvents}, {-1620, false, false, true, P::GameModeEvents},
      {-1700, true, false, true, P::Social},        {-1100, true, true, true, P::GameModeEvents},
      {1080, false, false, false, P::Battle},       {0, true, true, false, P::Battle},
      {2161, false, false, false, P::Battle},       {-2200, true, false, false, P::Battle},
  };
  for (const auto& c : cases) {
    const ReleaseTarget t = ReleaseTargetFor(c.x, 1080, c.fast, c.slideLeft);
    EXPECT_EQ(t.moves, c.moves) << c.x;
    if (c.moves) {
      EXPECT_EQ(t.page, c.page) << c.x << (c.fast ? " fast" : " slow");
    }
  }
}

TEST(StripTest, ASwitchBarButtonMovesInFourTenthsAndCompletesTheMove) {
  StripWorld w;
  ASSERT_TRUE(w.ui.driver->Tap("MainMenuCanvas/SwitchPanel/ShopButton"));
  // The shop logs its view at once ("prev_page" names the target), then the move's.
  ASSERT_EQ(w.analytics->views.size(), 1u);
  EXPECT_EQ(w.analytics->views[0].page, "Shop");
  EXPECT_EQ(w.analytics->views[0].prev, "Shop");
  EXPECT_EQ(w.analytics->page, core::CurrentPage::Shop);
  EXPECT_EQ(w.shell->switchPanel().raised(), SwitchPanel::Shop);
  w.Seconds(0.3f);
  EXPECT_LT(w.shell->StripX(), 2160);
  EXPECT_EQ(w.analytics->views.size(), 1u);
  w.Seconds(0.15f);
  EXPECT_EQ(w.shell->StripX(), 2160);
  ASSERT_EQ(w.analytics->views.size(), 2u);
  EXPECT_EQ(w.analytics->views[1].page, "Shop");
  EXPECT_EQ(w.analytics->views[1].prev, "Battle");
  // The shop keeps the battle page behind it; the others go.
  EXPECT_TRUE(w.shell->pageShown(P::Battle));
  EXPECT_FALSE(w.shell->pageShown(P::DeckBuilding));
  EXPECT_FALSE(w.shell->pageShown(P::Social));
  EXPECT_TRUE(w.ui.runtime.settings().HasKey("Shop Daily Deal Refresh Check_lowBits"));

  // The battle button on another page moves back without the trophy road.
  ASSERT_TRUE(w.ui.driver->Tap("MainMenuCanvas/SwitchPanel/BattleButton"));
  w.Seconds(0.45f);
  EXPECT_EQ(w.shell->StripX(), 0);
  EXPECT_FALSE(w.shell->isTrophyRoadOpen);
  EXPECT_FALSE(w.shell->pageShown(P::Shop));
  // Pressed again on the battle page it opens the trophy road over a hidden strip.
  ASSERT_TRUE(w.ui.driver->Tap("MainMenuCanvas/SwitchPanel/BattleButton"));
  EXPECT_TRUE(w.shell->isTrophyRoadOpen);
  EXPECT_TRUE(w.ui.driver->State("MainMenuCanvas/TrophyPanel")->active);
  EXPECT_FALSE(w.ui.driver->State("MainMenuCanvas/Strip")->active);
  EXPECT_FALSE(w.shell->MainMenuSwipeEnabled());
  EXPECT_EQ(w.analytics->views.back().page, "TrophyRoad");
  w.shell->OnTrophyPanelCloseButtonClicked();
  EXPECT_TRUE(w.ui.driver->State("MainMenuCanvas/Strip")->active);
  EXPECT_TRUE(w.shell->MainMenuSwipeEnabled());
  EXPECT_EQ(w.analytics->page, core::CurrentPage::MainMenu);
}

TEST(StripTest, ASwitchToTheShownPageStillMovesLogsAndCompletesWithoutTheBarAnimation) {
  StripWorld w;
  const int animations = w.shell->switchPanel().animations();
  w.shell->SwitchToBattlePanel(false);
  w.Seconds(0.65f);
  EXPECT_EQ(w.shell->switchPanel().animations(), animations);
  ASSERT_EQ(w.analytics->views.size(), 1u);
  EXPECT_EQ(w.analytics->views[0].page, "Battle");
}

TEST(StripTest, ADragPicksItsPageByTheReleaseRules) {
  struct Case {
    float dx, seconds;
    float x;  // where the strip comes to rest
  };
  // Slow drags go to the nearer page; a quick one goes on in its own direction.
  for (const Case c : {Case{620, 0.5f, 1080}, Case{420, 0.5f, 0}, Case{-620, 0.5f, -1080}, Case{200, 0.1f, 1080},
                       Case{-200, 0.1f, -1080}}) {
    StripWorld w;
    w.Drag(c.dx, c.seconds);
    w.Seconds(0.65f);
    EXPECT_EQ(w.shell->StripX(), c.x) << c.dx << " in " << c.seconds << " s";
  }
}

TEST(StripTest, ADragDuringAMoveStopsItWithoutItsCompletion) {
  StripWorld w;
  ASSERT_TRUE(w.ui.driver->Tap("MainMenuCanvas/SwitchPanel/DeckButton"));
  w.Seconds(0.1f);
  const float stopped = w.shell->StripX();
  ASSERT_GT(stopped, 0);
  ASSERT_LT(stopped, 1080);
  w.ui.driver->Down({540, 960});
  w.ui.driver->Step();
  w.ui.driver->Move({560, 960});
  w.ui.driver->Step();
  EXPECT_FALSE(w.shell->moving());
  w.Seconds(0.5f);
  // No completion: no page view of the move, the battle page still there.
  EXPECT_TRUE(w.analytics->views.empty());
  EXPECT_TRUE(w.shell->pageShown(P::Battle));
}

TEST(StripTest, AMenuButtonShrinksUnderThePointerAndSpringsBackWhenItLeaves) {
  StripWorld w;
  auto& button = platform::ui::Rt(*w.ui.driver->Find("MainMenuCanvas/SwitchPanel/ShopButton"));
  const platform::Vector2 centre = button.ScreenRect().center();
  w.ui.driver->Move(centre);
  w.Seconds(0.1f);
  EXPECT_NEAR(button.localScale().x, 0.9f, 1e-3f);
  w.ui.driver->Move({centre.x, 1500});
  w.Seconds(0.1f);
  EXPECT_NEAR(button.localScale().x, 1.08f, 1e-3f);
  w.Seconds(0.1f);
  EXPECT_NEAR(button.localScale().x, 1.0f, 1e-3f);
  // A new press halfway through the spring kills it: the spring never ends at 1.
  w.shell->OnButtonOnExit(button);
  w.Seconds(0.05f);
  w.shell->OnButtonOnEnter(button);
  w.Seconds(0.5f);
  EXPECT_NEAR(button.localScale().x, 0.9f, 1e-3f);
}

TEST(StripTest, SwipingCanBeBlockedByAnyPanel) {
  StripWorld w;
  w.shell->EnableMainMenuSwipe(false);
  w.Drag(700, 0.5f);
  w.Seconds(0.65f);
  EXPECT_EQ(w.shell->StripX(), 0);
  EXPECT_TRUE(w.analytics->views.empty());
  w.shell->EnableMainMenuSwipe(true);
  w.Drag(700, 0.5f);
  w.Seconds(0.65f);
  EXPECT_EQ(w.shell->StripX(), 1080);
}

// The events page opened at once on the arrival after an event's match, a
// panel over it that holds the swipe while it is up: the bar's deck button
// then moves the strip to the deck page on its first tap.
TEST(StripTest, TheFirstBarTapAfterTheEventsPageOpenedOnArrivalMovesTheStrip) {
  StripWorld w;
  w.shell->OpenEventsPanelAfterMatch();
  w.shell->EnableMainMenuSwipe(false);
  w.Seconds(1);
  EXPECT_EQ(w.shell->StripX(), -1080);
  w.shell->EnableMainMenuSwipe(true);
  w.Seconds(0.5f);
  ASSERT_TRUE(w.ui.driver->Tap("MainMenuCanvas/SwitchPanel/DeckButton"));
  w.Seconds(0.65f);
  EXPECT_EQ(w.shell->StripX(), 1080);
  EXPECT_TRUE(w.shell->pageShown(P::DeckBuilding));
}

}  // namespace
}  // namespace menu::shell
