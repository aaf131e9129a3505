// The co-op chest views: the claim popup's bar, prices and texts by count,
// and the menu button's ready state and badge (a chest price of 0 included).
#include "menu/economy/coop_chest_views.h"

#include <gtest/gtest.h>

#include "battle/screen/battle_art.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "tests/support/ui/ui_world.h"

namespace menu::economy {

using menu::economy::CoopChestClaimPopup;
using menu::economy::CoopMainMenuButton;
namespace {

// Checks the two co-op chest views by calling their update methods directly and reading back
// texts, active flags, rects and callbacks. Each test builds its own world, which puts both views
// on one object under the same UI root. The popup reports through callbacks set here, and the
// button through its public fields. The swipe callback captures this world, so a world must stay
// where it was built. State set by one call lasts until the next, which the popup tests use and
// the button's table avoids.
struct CoopWorld {
  CoopWorld() {
    auto* object = ui.runtime.CreateGameObject("CoopViews");
    popup = object->AddComponent<CoopChestClaimPopup>();
    popup->Build(*ui.root);
    popup->enableMainMenuSwipe = [this](bool on) { swipe = on; };
    // Arena index 8 is where the popup's arena text turns from a numbered arena to the league.
    popup->leagueArenaIndex = [] { return 8; };
    button = object->AddComponent<CoopMainMenuButton>();
    button->Build(*ui.root, 400, -300);
    // One frame runs before a test reads a rect or taps.
    ui.driver->Step();
  }
  mtd::test::UiWorld ui;
  // Both pointers are borrowed: the components live in the runtime of ui.
  CoopChestClaimPopup* popup = nullptr;
  CoopMainMenuButton* button = nullptr;
  // Starts true, so a false after OpenPopup can only come from the callback.
  bool swipe = true;
};

TEST(CoopChestViewsTest, TheCountPricesOneToTenChestsAndFillsTheBar) {
  struct Case {
    // The price shown covers count chests, held between 1 and 10: a count of 0 still shows 40, and
    // 12 shows 10 * 40 = 400. The count texts are not capped and read 12/10.
    int keys, cost, count;
    const char* keyText;
    const char* amount;
    const char* current;
    float fill;  // the fill's share of the bar
  };
  const Case cases[] = {
      {30, 40, 0, "<color=#ff0000>30</color>/40", "<size=46>x</size>0", "0/10", 0},
      {80, 40, 2, "<color=#00FFFF>80</color>/80", "<size=46>x</size>2", "2/10", 0.2f},
      {500, 40, 12, "<color=#00FFFF>500</color>/400", "<size=46>x</size>12", "12/10", 1},
      {10, 0, 3, "<color=#00FFFF>10</color>/0", "<size=46>x</size>3", "3/10", 0.3f},
  };
  // One popup serves all cases, so each update must overwrite what the one before it left.
  CoopWorld w;
  const float width = w.popup->fillRectParent->rect().width;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    w.popup->UpdateChestCount(c.keys, c.cost, c.count);
    EXPECT_EQ(w.popup->keyAmountText->text(), c.keyText);
    EXPECT_EQ(w.popup->chestAmountText->text(), c.amount);
    EXPECT_EQ(w.popup->currentChestCountText->text(), c.current);
    // The fill's sizeDelta is relative to its parent's width: at 2 of 10 it is -0.8 of the width,
    // which leaves 0.2 filled.
    EXPECT_NEAR(width + w.popup->fillRect->sizeDelta().x, width * c.fill, 0.01f);
  }
}

TEST(CoopChestViewsTest, TheMenuButtonIsReadyFromTheKeysOfOneChest) {
  struct Case {
    const char* name;
    int keys, cost;
    bool ready;
    // Whole chests the keys pay for, rounded down and not capped at ten: 450 / 40 gives 11. At a
    // price of 0 the button is ready, yet the badge stays hidden.
    int badge;  // 0: hidden
  };
  const Case cases[] = {{"no keys", 0, 40, false, 0},
                        {"one short", 39, 40, false, 0},
                        {"keys equal to the price", 40, 40, true, 1},
                        {"over ten chests", 450, 40, true, 11},
                        {"a price of 0 divides nothing", 25, 0, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so no ready state or badge carries over.
    CoopWorld w;
    w.button->SetButtonGFX(c.keys, c.cost);
    EXPECT_EQ(w.button->chestAmountText->text(), std::to_string(c.keys) + "/" + std::to_string(c.cost));
    EXPECT_EQ(w.button->availableChestCount, c.badge);
    EXPECT_EQ(w.button->RedBadgeObject->activeSelf(), c.badge > 0);
    if (c.badge) {
      EXPECT_EQ(w.button->RedBadgeText->text(), std::to_string(c.badge));
    }
    EXPECT_EQ(w.button->claimReward->activeSelf(), c.ready);
    EXPECT_EQ(w.button->chestAnimating, c.ready);
    // The progress slider gives way to the claim object once ready, but its value is still set,
    // limited to its maximum.
    EXPECT_EQ(w.button->slider->gameObject().activeSelf(), !c.ready);
    EXPECT_FLOAT_EQ(w.button->slider->value(), std::min<float>(c.keys, w.button->slider->maxValue));
  }
}

// The count badge on the menu button's corner is round and covers no part
// of the button's title.
TEST(CoopChestViewsTest, TheMenuButtonsRoundCountBadgeLeavesTheTitleClear) {
  CoopWorld w;
  // 80 keys at 40 make two chests, so the badge is shown and has a rect to compare.
  w.button->SetButtonGFX(80, 40);
  w.ui.driver->Step();
  ASSERT_TRUE(w.button->RedBadgeObject->activeInHierarchy());
  EXPECT_EQ(w.button->RedBadgeObject->GetComponent<platform::ui::Image>()->sprite(),
            battle::screen::MenuMarkSprite(platform::ui::UiSystem::Of(w.ui.runtime).sprites(),
                                           battle::screen::MenuMark::Badge));
  auto* title = w.ui.driver->Find("Canvas/CoopChestButton/Title");
  ASSERT_NE(title, nullptr);
  const auto titleRect = platform::ui::Rt(*title).ScreenRect();
  const auto badgeRect = platform::ui::Rt(*w.button->RedBadgeObject).ScreenRect();
  EXPECT_FALSE(titleRect.Overlaps(badgeRect));
  // The title still spans most of the button, room for its two words.
  EXPECT_GT(titleRect.width, 150.0f);
}

TEST(CoopChestViewsTest, ThePopupTogglesTheSwipeAndItsBindingsReplaceEachOther) {
  CoopWorld w;
  std::vector<std::string> runs;
  w.popup->SetChestClaimOnClick([&] { runs.push_back("first claim"); });
  // The second binding must replace the first; if both stayed, one tap would also record "first
  // claim".
  w.popup->SetChestClaimOnClick([&] { runs.push_back("claim"); });
  // The null is the subtract action: its tap below still lands on the button but records nothing.
  w.popup->SetChestCountButtons([&] { runs.push_back("plus"); }, nullptr, [&] { runs.push_back("max"); });
  w.popup->OpenPopup();
  EXPECT_FALSE(w.swipe);
  w.ui.driver->Step();
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/CoopChestClaimPopup/PopupRect/ClaimButton"));
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/CoopChestClaimPopup/PopupRect/AddButton"));
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/CoopChestClaimPopup/PopupRect/SubtractButton"));
  EXPECT_EQ(runs, (std::vector<std::string>{"claim", "plus"}));
  w.popup->SetButtonsClickable(false);
  // The tap's result is left unchecked; what counts is that runs stays at two entries.
  w.ui.driver->Tap("Canvas/CoopChestClaimPopup/PopupRect/ClaimButton");
  EXPECT_EQ(runs.size(), 2u) << "inert while a claim runs";
  w.popup->SetArenaText(3);
  EXPECT_EQ(w.popup->arenaText->text(), "Arena 3");
  w.popup->SetArenaText(8);
  EXPECT_EQ(w.popup->arenaText->text(), "League ");
  // Clicks come back on before the close tap, which must both close the popup and restore the
  // swipe.
  w.popup->SetButtonsClickable(true);
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/CoopChestClaimPopup/PopupRect/CloseButton"));
  EXPECT_FALSE(w.popup->isOpen());
  EXPECT_TRUE(w.swipe);
}

}  // namespace
}  // namespace menu::economy
