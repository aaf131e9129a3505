// The shop page in the menu's strip of pages, through the event system's
// hit test: taller than the screen, it scrolls by drag, keeps going after a
// fling, scrolls by the wheel and springs back at its ends; a sideways drag
// over it still swipes to the next page.
#include <gtest/gtest.h>

#include "menu/shell/ui_manager.h"
#include "menu/economy/shop_page.h"
#include "platform/base/settings_store.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/ui/ui_world.h"

namespace menu::economy {

using menu::economy::ShopContent;
using menu::economy::ShopPage;
namespace {

using menu::shell::MainMenuCanvasPanel;

TEST(ShopPageScrollTest, TheShopScrollsByDragFlingAndWheelAndASidewaysDragStillSwipes) {
  mtd::test::UiWorld ui;
  ui.runtime.settings().DeleteAll();  // the store is a file of the working folder
  auto* shell = ui.runtime.CreateGameObject("UIManager")->AddComponent<menu::shell::UIManager>();
  shell->Build();
  ShopContent content;
  content.gold = [] { return int64_t{500}; };
  content.gems = [] { return int64_t{50}; };
  auto* page = ShopPage::Build(shell->PageRoot(MainMenuCanvasPanel::Shop), shell->OverlayRoot(), std::move(content), {});
  shell->ShowMenu(true);
  shell->SwitchToShopPanel(true);
  auto& d = *ui.driver;
  d.Step(40);
  ASSERT_EQ(shell->StripX(), 2160);
  auto y = [&] { return page->content->anchoredPosition().y; };
  const float start = y();

  // A drag up: the content follows the finger, then the fling carries it on.
  d.DragAt({540, 700}, {540, 1300}, 20);
  const float released = y();
  EXPECT_GT(released - start, 500);
  d.Step(30);
  EXPECT_GT(y(), released + 50) << "no fling after the release";
  d.Step(300);

  // The wheel: a notch down moves the page up by a step, a notch up back.
  const float still = y();
  d.ScrollAt({540, 960}, {0, -1});
  d.Step();
  EXPECT_NEAR(y(), still + 120, 1);
  d.ScrollAt({540, 960}, {0, 1});
  d.Step();
  EXPECT_NEAR(y(), still, 1);

  // Past the bottom it springs back to the last screenful (the content's
  // foot on the screen's), and past the top to its first.
  const float half = page->content->rect().height / 2;
  d.ScrollAt({540, 960}, {0, -100});
  d.Step(120);
  EXPECT_NEAR(y(), half - 960, 1);
  d.ScrollAt({540, 960}, {0, 100});
  d.Step(120);
  EXPECT_NEAR(y(), 960 - half, 1);

  // Sideways over the shop: the strip moves to the deck page, the shop stays.
  const float before = y();
  d.DragAt({900, 1000}, {300, 1000});
  d.Step(60);
  EXPECT_EQ(shell->StripX(), 1080);
  EXPECT_NEAR(y(), before, 1);
  ui.runtime.settings().DeleteAll();
}

}  // namespace
}  // namespace menu::economy
