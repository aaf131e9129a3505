// The shop page and a promotion's popup drawn in the window renderer
// (offscreen without a display): the deal, chest and pack tiles and the
// popup's panel are on screen in their colours, not blank. The pictures go
// to test_support::ShotPath.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/user.h"
#include "menu/economy/promotion_views.h"
#include "menu/economy/shop_page.h"
#include "platform/engine/game_object.h"
#include "platform/render/atlas_file.h"
#include "platform/render/renderer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace menu::economy {

using menu::economy::PromotionPopup;
using menu::economy::ShopContent;
using menu::economy::ShopPage;
using menu::economy::UserPromotions;
namespace {

namespace ui = platform::ui;

// Whether a colour near `want` is drawn inside the object's screen rectangle.
bool Shows(const ui::Pixels& p, platform::engine::GameObject& go, platform::Color want) {
  const ui::Rect r = ui::Rt(go).ScreenRect();
  for (float y = r.y + 2; y < r.y + r.height - 2; y += 1)
    for (float x = r.x + 2; x < r.x + r.width - 2; x += 1) {
      const int px = static_cast<int>(x), py = p.height - 1 - static_cast<int>(y);
      if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
      const platform::Color got = ui::UnpackColor(p.at(px, py) | 0xFF);
      if (std::abs(got.r - want.r) < 0.04f && std::abs(got.g - want.g) < 0.04f && std::abs(got.b - want.b) < 0.04f)
        return true;
    }
  return false;
}

TEST(ShopPageWindow, TheTilesAndAPromotionAreDrawnInTheirColours) {
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  bool window = false;
  auto renderer = mtd::test::WindowOrOffscreenRenderer(runtime, 540, 960, window);
  runtime.CreateGameObject("User")->AddComponent<core::User>();
  auto& canvas = ui::Rt(*gui::parts::Canvas("Canvas", 0));
  ShopContent content;
  content.gold = [] { return int64_t{500}; };
  content.gems = [] { return int64_t{50}; };
  auto* page = ShopPage::Build(canvas, canvas, std::move(content), {});
  core::ItemData deal;
  deal.RewardType = 0;
  deal.RewardAmount = 500;
  deal.GemPrice = 20;
  for (int i = 0; i < 3; ++i) page->SetDailyDeal(i, false, true, deal, 0);
  page->SetGoldPack(0, 150, 10);
  auto step = [&] {
    for (int i = 0; i < 30; ++i) {
      runtime.Step(1.0f / 60);
      renderer->Render();
    }
  };
  step();
  auto shot = renderer->ReadPixels();
  ASSERT_TRUE(shot.ok());
  EXPECT_TRUE(platform::render::SavePng(shot.value(), test_support::ShotPath("shop_page_window.png")).ok());
  const platform::Color tile{0.16f, 0.2f, 0.32f, 1};
  for (auto* t : page->resourceDeals) {
    if (t->gameObject().activeSelf()) {
      EXPECT_TRUE(Shows(shot.value(), t->gameObject(), tile)) << t->gameObject().name;
    }
  }
  // The deal's price is drawn over its tile, not lost in it.
  EXPECT_TRUE(Shows(shot.value(), page->resourceDeals[0]->dealPrice->gameObject(), {1, 1, 1, 1}));

  UserPromotions p;
  p.id = "starter";
  p.title = "starter pack";
  p.type = 2;
  p.price = 30;
  p.valueMultiplier = 3;
  p.userPromotionReward.gold = 500;
  p.userPromotionReward.gem = 10;
  p.userPromotionReward.userPromotionChest.push_back({"chest_silver", 1, 1});
  // With the game's art, as the client draws it: each reward by its picture.
  ASSERT_TRUE(platform::render::LoadAtlasFile(ui::UiSystem::Of(runtime).sprites(),
                                              test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue),
                                              "art"));
  auto* popup = PromotionPopup::Create(canvas, page->shopContent());
  popup->SetPopupFields(p);
  popup->PromotionsPopupAnimation();
  step();
  auto promotion = renderer->ReadPixels();
  ASSERT_TRUE(promotion.ok());
  EXPECT_TRUE(platform::render::SavePng(promotion.value(), test_support::ShotPath("promotion_popup_rewards_and_price.png")).ok());
  EXPECT_TRUE(Shows(promotion.value(), *popup->goldParent, {0.16f, 0.19f, 0.30f, 1}));

  EXPECT_TRUE(Shows(promotion.value(), popup->panelBackgroundRT->gameObject(), gui::parts::kPanel));
}

}  // namespace
}  // namespace menu::economy
