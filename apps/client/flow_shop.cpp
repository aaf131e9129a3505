#include "apps/client/flow_shop.h"

#include <utility>

#include "core/user.h"
#include "menu/shell/not_enough_popup.h"
#include "menu/shell/ui_manager.h"
#include "menu/shop/promotion_page.h"
#include "menu/shop/shop_page.h"
#include "meta/economy/menu_economy.h"
#include "meta/economy/promotion_manager.h"
#include "meta/economy/shop_manager.h"

namespace mtd::client {

void BuildShop(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
               menu::shell::UIManager& shell) {
  const auto context = meta::economy::MakeEconomyContext(std::move(flow));
  menu::shop::ShopPage::Hooks hooks;
  hooks.enableMainMenuSwipe = [](bool on) {
    if (auto* s = menu::shell::UIManager::Instance()) s->EnableMainMenuSwipe(on);
  };
  hooks.openNotEnough = [](bool isGold, std::function<void()> closing) {
    if (auto* popup = menu::shell::NotEnoughPopup::Instance()) popup->OpenNotEnoughPopup(isGold, true, std::move(closing));
  };
  auto* page = menu::shop::ShopPage::Build(shell.PageRoot(menu::shell::MainMenuCanvasPanel::Shop), shell.OverlayRoot(),
                                           menu::shop::MakeShopContent(runtime, context), std::move(hooks));
  if (auto* shop = meta::economy::ShopManager::Instance()) {
    shop->Initialize(page, context);
    if (const auto* tables = context.Tables(); tables && tables->ShopCurrencyData)
      page->SetGemPacks(tables->ShopCurrencyData->gemPacks,
                        core::User::Instance() ? core::User::Instance()->ShopDoubleGemAvailability : std::vector<bool>{});
  }
  auto* promotions = menu::shop::PromotionPage::Build(*page->specialDeals, shell.OverlayRoot(), page->shopContent());
  if (auto* manager = meta::economy::PromotionManager::Instance()) manager->Initialize(promotions, context);
}

}  // namespace mtd::client
