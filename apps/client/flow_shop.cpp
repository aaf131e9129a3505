#include "apps/client/flow_shop.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "apps/client/flow_pictures.h"
#include "client/client_screens.h"
#include "core/user.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/ui/text.h"
#include "menu/shell/not_enough_popup.h"
#include "menu/shell/ui_manager.h"
#include "menu/shop/promotion_page.h"
#include "menu/shop/shop_confirm_purchase.h"
#include "menu/shop/shop_page.h"
#include "meta/economy/menu_economy.h"
#include "meta/economy/promotion_manager.h"
#include "meta/economy/shop_manager.h"

namespace mtd::client {

void RememberShop(menu::shop::ShopPage* page, menu::shop::PromotionPage* promotions);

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
  shell.hooks.shopPageShown = [tiles = platform::engine::Ref<menu::shop::PromotionPage>(promotions)] {
    if (tiles) tiles->SendShopItemImpressions();
  };
  RememberShop(page, promotions);
}

}  // namespace mtd::client

namespace mtd::client {

namespace {

platform::engine::Ref<menu::shop::ShopPage>& Page() {
  static platform::engine::Ref<menu::shop::ShopPage> page;
  return page;
}
platform::engine::Ref<menu::shop::PromotionPage>& Promotions() {
  static platform::engine::Ref<menu::shop::PromotionPage> page;
  return page;
}

// A deal's tile shows its collected mark.
bool DealCollected(const menu::shop::ShopPage& page, int deal) {
  if (deal < 0 || static_cast<size_t>(deal) >= page.unitDeals.size()) return false;
  const auto i = static_cast<size_t>(deal);
  return page.unitDeals[i]->gameObject().activeSelf() ? page.unitDeals[i]->shopCollectedImage->activeSelf()
                                                      : page.resourceDeals[i]->shopCollectedImage->activeSelf();
}

// The strip still moves away from the deck or battle page (they are
// switched off once it has settled on the shop).
bool StripMoving() {
  return ::client::IsShown("MainMenuCanvas/Strip/DeckBuildingPage") ||
         ::client::IsShown("MainMenuCanvas/Strip/BattlePage");
}

int64_t Gems() { return core::User::Instance() ? core::User::Instance()->Gem : 0; }
int64_t Gold() { return core::User::Instance() ? core::User::Instance()->Gold : 0; }

}  // namespace

void RememberShop(menu::shop::ShopPage* page, menu::shop::PromotionPage* promotions) {
  Page() = platform::engine::Ref<menu::shop::ShopPage>(page);
  Promotions() = platform::engine::Ref<menu::shop::PromotionPage>(promotions);
}

bool ShopPageVisitor::Frame(const std::function<void(const std::string&)>& step,
                            const std::function<void(const std::string&)>& shot) {
  using ::client::PressButton;
  using ::client::TextAt;
  auto* page = Page().get();
  auto* shop = meta::economy::ShopManager::Instance();
  auto back = [&] {
    PressButton("MainMenuCanvas/SwitchPanel/BattleButton");
    state_ = State::Seen;
    return true;
  };
  switch (state_) {
    case State::NotSeen:
      if (!page || !shop || !PressButton("MainMenuCanvas/SwitchPanel/ShopButton")) {
        state_ = State::Seen;
        return false;
      }
      state_ = State::Opening;
      frames_ = 0;
      return true;
    case State::Opening: {
      if (++frames_ < 5) return true;
      // Looked at once the strip has settled on the shop.
      if (StripMoving() && frames_ < 120) return true;
      auto* promotions = Promotions().get();
      // A promotion's popup opened at arrival: read, then closed by its own button.
      if (promotions && promotions->popup->Shown()) {
        std::string value = TextAt("PromotionCanvas/Panel/ValueText");
        std::replace(value.begin(), value.end(), '\n', ' ');
        step(fmt::format("promotion popup: \"{}\", value {}, carousel {}", TextAt("PromotionCanvas/Panel/Title"), value,
                         promotions->carousel->Active() ? fmt::format("{} items", promotions->carousel->RowOrder().size())
                                                        : std::string("hidden")));
        if (shot) shot("promotion.png");
        PressButton("PromotionCanvas/Panel/CloseButton");
        if (promotions->popup->Shown()) promotions->popup->ClosePromotionsPopup();
        frames_ = 0;
        return true;
      }
      std::string items;
      int32_t promotionCount = 0;
      if (promotions)
        for (auto* item : promotions->shopItems) {
          if (!item->gameObject().activeInHierarchy()) continue;
          ++promotionCount;
          items += fmt::format("{}{}", items.empty() ? "" : ", ", item->name->text());
        }
      int32_t deals = 0, bought = 0;
      for (size_t i = 0; i < page->resourceDeals.size(); ++i) {
        const bool unit = page->unitDeals[i]->gameObject().activeSelf();
        if (!unit && !page->resourceDeals[i]->gameObject().activeSelf()) continue;
        ++deals;
        if (DealCollected(*page, static_cast<int>(i))) ++bought;
      }
      const auto* strip = promotions ? promotions->slideShow : nullptr;
      step(fmt::format("shop page: {} tiles, {} deals ({} bought), {} gold packs, roulette {} slots; {} promotions ({}); "
                       "gems {}, gold {}; promotion slideshow {}",
                       page->ShownTiles(), deals, bought, shop->GoldPacks.size(), shop->rouletteRewards.size(),
                       promotionCount, items.empty() ? "none" : items, Gems(), Gold(),
                       strip && strip->isPromotionMiniSlideShowActive
                           ? fmt::format("{} icons", strip->active.size())
                           : std::string("hidden")));
      if (shot) {
        shot("shop_page.png");
        // Taken again once the queued popup over the page is gone.
        if (QueuedPopupCovers()) picture_ = Picture::Owed;
      }
      // The roulette's information button: the chances, highest first.
      if (PressButton("Content/Roulette/InfoButton") && ::client::IsShown("ShopRouletteInfoPopup/Frame")) {
        std::string chances;
        for (int row = 0; ::client::IsShown(fmt::format("ShopRouletteInfoPopup/Frame/Entry{}", row)); ++row)
          chances += fmt::format("{}{}", row ? ", " : "", TextAt(fmt::format("ShopRouletteInfoPopup/Frame/Entry{}/Probability", row)));
        if (shot) shot("shop_roulette_info.png");
        PressButton("ShopRouletteInfoPopup/Frame/CloseButton");
        step(fmt::format("shop roulette info: {}; {}", chances.empty() ? "no rows" : chances,
                         ::client::IsShown("ShopRouletteInfoPopup/Frame") ? "still open" : "closed"));
      }
      // The cheapest pack the gems cover.
      pack_ = -1;
      for (size_t k = 0; k < shop->GoldPacks.size(); ++k)
        if (shop->GoldPacks[k].price <= Gems() &&
            (pack_ < 0 || shop->GoldPacks[k].price < shop->GoldPacks[static_cast<size_t>(pack_)].price))
          pack_ = static_cast<int>(k);
      if (pack_ < 0 || !PressButton(fmt::format("Gold/GoldPack{}/BuyButton", pack_))) {
        step("shop purchase: no gold pack the gems cover");
        return back();
      }
      state_ = State::Confirm;
      frames_ = 0;
      return true;
    }
    case State::Confirm:
      if (++frames_ < 3) return true;
      confirmText_ = fmt::format("\"{}\" for {}", TextAt("ShopConfirmPurchase/MainPopup/Title"),
                                 TextAt("ShopConfirmPurchase/MainPopup/BuyButton/PriceText"));
      gemsBefore_ = Gems();
      goldBefore_ = Gold();
      if (shot) shot("shop_confirm.png");
      if (!PressButton("ShopConfirmPurchase/MainPopup/BuyButton")) {
        step("shop purchase: the confirmation's buy button is not there");
        return back();
      }
      // A second tap while the request runs buys nothing more.
      PressButton("ShopConfirmPurchase/MainPopup/BuyButton");
      state_ = State::Buying;
      frames_ = 0;
      return true;
    case State::Buying:
      if (shop->purchaseInFlight && ++frames_ < 600) return true;
      if (++frames_ < 3) return true;
      step(fmt::format("shop purchase: gold pack {} confirmed {}; gems {} -> {}, gold {} -> {}; confirmation {}", pack_,
                       confirmText_, gemsBefore_, Gems(), goldBefore_, Gold(),
                       page->confirm->IsOpen() ? "still open" : "closed"));
      // The first deal not bought yet that the player can pay for.
      deal_ = -1;
      for (size_t i = 0; i < shop->ShopItems.size() && deal_ < 0; ++i) {
        const auto& d = shop->ShopItems[i];
        const auto price = menu::shop::PriceOf(d);
        if (!d.isClaimed && price.price > 0 && (price.isGem ? Gems() : Gold()) >= price.price) deal_ = static_cast<int>(i);
      }
      if (deal_ < 0) return back();
      if (!PressButton(fmt::format("Deals/Deal{}Unit/BuyButton", deal_)) &&
          !PressButton(fmt::format("Deals/Deal{}Resource/BuyButton", deal_)))
        return back();
      state_ = State::Deal;
      frames_ = 0;
      return true;
    case State::Deal:
      if (++frames_ < 3) return true;
      confirmText_ = fmt::format("\"{}\" for {}", TextAt("ShopConfirmPurchase/MainPopup/Title"),
                                 TextAt("ShopConfirmPurchase/MainPopup/BuyButton/PriceText"));
      gemsBefore_ = Gems();
      goldBefore_ = Gold();
      if (!PressButton("ShopConfirmPurchase/MainPopup/BuyButton")) return back();
      state_ = State::DealBuying;
      frames_ = 0;
      return true;
    case State::DealBuying:
      if (shop->purchaseInFlight && ++frames_ < 600) return true;
      if (++frames_ < 3) return true;
      step(fmt::format("shop deal: deal {} confirmed {}; gems {} -> {}, gold {} -> {}; tile {}", deal_, confirmText_,
                       gemsBefore_, Gems(), goldBefore_, Gold(), DealCollected(*page, deal_) ? "collected" : "open"));
      return back();
    case State::Seen: break;
  }
  return false;
}

bool ShopPageVisitor::PictureFrame(const std::function<void(const std::string&)>& shot) {
  switch (picture_) {
    case Picture::None:
    case Picture::Taken: return false;
    case Picture::Owed:
      if (state_ != State::Seen || !shot || QueuedPopupCovers()) return false;
      picture_ = ::client::PressButton("MainMenuCanvas/SwitchPanel/ShopButton") ? Picture::Opening : Picture::Taken;
      pictureFrames_ = 0;
      return picture_ == Picture::Opening;
    case Picture::Opening:
      if (++pictureFrames_ < 5 || (StripMoving() && pictureFrames_ < 120)) return true;
      shot("shop_page.png");
      ::client::PressButton("MainMenuCanvas/SwitchPanel/BattleButton");
      picture_ = Picture::Taken;
      return true;
  }
  return false;
}

}  // namespace mtd::client
