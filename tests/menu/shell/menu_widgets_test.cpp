// The small menu widgets: colour codes, the nested scroll's routing and the
// menu's drag flags, tips, news dates and the favourite render switch.
#include "menu/shell/menu_widgets.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/matchmaking_screens.h"
#include "gui/screen_parts.h"
#include "menu/progression/news_panel.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "tests/support/ui/ui_driver.h"
#include "tests/support/ui/ui_world.h"

namespace menu::shell {

using menu::progression::NewsItem;
using menu::progression::NewsObject;
namespace {

TEST(MenuWidgetsTest, RgbToHexWritesTwoUpperCaseDigitsPerChannel) {
  struct Case {
    int r, g, b;
    const char* hex;
  };
  const Case cases[] = {{255, 0, 10, "#FF000A"}, {0, 0, 0, "#000000"}, {16, 171, 205, "#10ABCD"}, {-5, 300, 1, "#00FF01"}};
  for (const auto& c : cases) EXPECT_EQ(ColorHelper::RGBToHex(c.r, c.g, c.b), c.hex);
}

// A recording parent view: which drag calls reached it.
class RecordingScroll final : public platform::ui::ScrollRect {
 public:
  std::vector<std::string> calls;
  void OnInitializePotentialDrag(platform::ui::PointerEventData&) override { calls.push_back("potential"); }
  void OnBeginDrag(platform::ui::PointerEventData&) override { calls.push_back("begin"); }
  void OnDrag(platform::ui::PointerEventData&) override { calls.push_back("drag"); }
  void OnEndDrag(platform::ui::PointerEventData&) override { calls.push_back("end"); }
};

TEST(MenuWidgetsTest, ACrossDragOnANestedListMovesTheParentAndSetsTheSideFlag) {
  struct Case {
    const char* name;
    bool withParent;
    platform::Vector2 delta;
    std::vector<std::string> parentCalls;
    bool left, right, vertical;  // the flags after the drag began
  };
  const Case cases[] = {
      {"horizontal drag to the left: the strip", true, {-30, 5}, {"potential", "begin", "drag", "end"}, false, true, false},
      {"horizontal drag to the right: the strip", true, {30, -5}, {"potential", "begin", "drag", "end"}, true, false, false},
      {"vertical drag: the list itself", true, {4, -30}, {"potential"}, false, false, true},
      {"no parent, along its axis", false, {-3, 40}, {}, false, true, false},
      {"no parent, across its axis", false, {40, 3}, {}, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mtd::test::UiWorld ui;
    auto* parent = ui.Add("Strip", {1080, 1920})->AddComponent<RecordingScroll>();
    auto* list = ui.Add("List", {800, 800})->AddComponent<NestedScroll>();
    list->horizontal = false;
    list->parentScrollRect = c.withParent ? parent : nullptr;
    bool left = false, right = false, vertical = false;
    list->slideLeft = &left, list->slideRight = &right, list->verticalScroll = &vertical;
    platform::ui::PointerEventData data;
    data.delta = c.delta;
    list->OnInitializePotentialDrag(data);
    list->OnBeginDrag(data);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(vertical, c.vertical);
    list->OnDrag(data);
    list->OnEndDrag(data);
    // The potential drag reaches the parent too; the rest goes where the drag was routed.
    EXPECT_EQ(parent->calls, c.parentCalls);
    EXPECT_FALSE(left || right) << "the drag's end clears both side flags";
    EXPECT_FALSE(list->routingToParent());
  }
}

TEST(MenuWidgetsTest, TipsWrapBothWaysAndNoTipShowsNothing) {
  mtd::test::UiWorld ui;
  auto* panel = ui.Add("Tips")->AddComponent<TipsAndTricksPanel>();
  panel->textArea = gui::parts::Label("Text", *ui.root, "old", 30);
  panel->SetTextArea();
  EXPECT_EQ(panel->textArea->text(), "");
  panel->NextTips();
  panel->PreviousTips();
  panel->tips = {"one"};
  panel->SetTextArea();
  panel->NextTips();
  EXPECT_EQ(panel->textArea->text(), "one");
  panel->PreviousTips();
  EXPECT_EQ(panel->textArea->text(), "one");
  panel->tips = {"a", "b", "c"};
  panel->currentTipIndex = 0;
  panel->PreviousTips();
  EXPECT_EQ(panel->textArea->text(), "c");
  panel->NextTips();
  EXPECT_EQ(panel->textArea->text(), "a");
  for (int i = 0; i < 20; ++i) {
    panel->SetTextArea();
    EXPECT_GE(panel->currentTipIndex, 0);
    EXPECT_LT(panel->currentTipIndex, 3);
  }
}

// On the matchmaking search: each opening shows one of the lobby's tips,
// read afresh, and the arrows step through them by tap, wrapping.
TEST(MenuWidgetsTest, TheSearchShowsALobbyTipAndItsArrowsStepThroughThem) {
  mtd::test::UiWorld ui;
  auto* loading = ui.Add("Loading", {1080, 1920});
  auto* view = loading->AddComponent<client::MatchMakingSearchPanel>();
  view->Build(platform::ui::Rt(*loading));
  std::vector<std::string> lobby = {"first", "second", "third"};
  PlaceTipsAndTricks(*view, [&] { return lobby; });
  view->SetSearchingPanelActive(true, nullptr, false);
  ui.driver->Step(30);
  const std::string area = "Canvas/Loading/MatchmakingArea/TipsArea/";
  auto shown = [&] { return ui.driver->State(area + "Tip")->text; };
  const auto at = std::find(lobby.begin(), lobby.end(), shown());
  ASSERT_NE(at, lobby.end()) << shown();
  const auto i = static_cast<size_t>(at - lobby.begin());
  ASSERT_TRUE(ui.driver->Tap(area + "NextTip"));
  EXPECT_EQ(shown(), lobby[(i + 1) % 3]);
  ASSERT_TRUE(ui.driver->Tap(area + "PreviousTip"));
  ASSERT_TRUE(ui.driver->Tap(area + "PreviousTip"));
  EXPECT_EQ(shown(), lobby[(i + 2) % 3]);
  // The next search reads the lobby's tips again.
  lobby = {"only"};
  view->SetSearchingPanelActive(true, nullptr, false);
  EXPECT_EQ(shown(), "only");
}

TEST(MenuWidgetsTest, ANewsRowShowsTheDayAndTheMonthsShortName) {
  struct Case {
    int64_t created;
    const char* date;
  };
  const Case cases[] = {{1'704'067'200'000, "1 Jan"},      // 2024-01-01 00:00 UTC
                        {1'718'409'600'000, "15 Jun"},     // 2024-06-15 00:00 UTC
                        {1'704'067'199'999, "31 Dec"},     // the last millisecond of 2023
                        {0, "1 Jan"}};
  mtd::test::UiWorld ui;
  auto* item = ui.Add("Row0", {900, 120})->AddComponent<NewsItem>();
  item->Build();
  for (const auto& c : cases) {
    NewsObject news;
    news.id = "n1";
    news.title = "Update";
    news.creation_date = c.created;
    item->SetNewsItem(news);
    EXPECT_EQ(item->date()->text(), c.date) << c.created;
  }
  EXPECT_EQ(NewsItem::MonthText(0), "");
  EXPECT_EQ(NewsItem::MonthText(13), "");
  EXPECT_EQ(NewsItem::MonthText(12), "Dec");
}

TEST(MenuWidgetsTest, TheFavouriteRenderSwitchShowsOneAndSkipsAnUnknownIndex) {
  mtd::test::UiWorld ui;
  auto* fav = ui.Add("Fav")->AddComponent<MainMenuFavUnit>();
  fav->Units = {ui.Add("U0"), ui.Add("U1"), nullptr};
  fav->Heroes = {ui.Add("H0")};
  fav->ChangeFavoriteUnit(1);
  EXPECT_FALSE(fav->Units[0]->activeSelf());
  EXPECT_TRUE(fav->Units[1]->activeSelf());
  EXPECT_FALSE(fav->Heroes[0]->activeSelf());
  fav->ChangeHeroRender(0);
  EXPECT_FALSE(fav->Units[1]->activeSelf());
  EXPECT_TRUE(fav->Heroes[0]->activeSelf());
  fav->ChangeFavoriteUnit(7);  // no such render: all hidden, no crash
  fav->ChangeFavoriteUnit(2);  // a missing render
  EXPECT_FALSE(fav->Heroes[0]->activeSelf());
  EXPECT_FALSE(fav->Units[1]->activeSelf());
}

}  // namespace
}  // namespace menu::shell
