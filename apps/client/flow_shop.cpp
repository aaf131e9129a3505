/*
 * Builds the shop page with its promotion tiles, connects both to their managers, and plays a
 * scripted visit through the finished page. BuildShop leaves the page and the promotions in two
 * static references, which the popup text and the visitor read later, so a visit before the build
 * ends at once. The visit opens the shop, buys the cheapest gold pack the gems cover, then a deal
 * that can be paid for, reads the roulette's chances and returns to the battle page. It advances
 * by `state_`, with one clock restarted at most changes of step. A page picture covered by a popup
 * is taken again by PictureFrame after the visit is over.
 */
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
#include "platform/ui/screen.h"
#include "menu/economy/not_enough_popup.h"
#include "menu/shell/ui_manager.h"
#include "menu/economy/promotion_page.h"
#include "menu/economy/shop_confirm_purchase.h"
#include "menu/economy/shop_page.h"
#include "meta/economy/menu_economy.h"
#include "meta/economy/promotion_manager.h"
#include "meta/economy/shop_manager.h"

namespace apps::client {

// Declared ahead because BuildShop calls it, while the references it fills are defined further
// down.
void RememberShop(menu::economy::ShopPage* page, menu::economy::PromotionPage* promotions);

// The order matters: the page comes first, since the shop manager is initialized with it and the
// promotions are built inside its special deals area.
void BuildShop(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
               menu::shell::UIManager& shell) {
  // The user is handed over as the accessor function, not as a pointer read now. `flow` is moved
  // into the context and is not usable after this line.
  const auto context = meta::economy::MakeEconomyContext(std::move(flow), &core::User::Instance);
  menu::economy::ShopPage::Hooks hooks;
  hooks.enableMainMenuSwipe = [](bool on) {
    if (auto* s = menu::shell::UIManager::Instance()) s->EnableMainMenuSwipe(on);
  };
  // The popup is looked up when it is needed. If there is none, `closing` is not run.
  hooks.openNotEnough = [](bool isGold, std::function<void()> closing) {
    if (auto* popup = menu::economy::NotEnoughPopup::Instance()) popup->OpenNotEnoughPopup(isGold, true, std::move(closing));
  };
  auto* page = menu::economy::ShopPage::Build(shell.PageRoot(menu::shell::MainMenuCanvasPanel::Shop), shell.OverlayRoot(),
                                           menu::economy::MakeShopContent(runtime, context), std::move(hooks));
  // Without a shop manager the page still stands, but it gets no manager and no gem packs.
  if (auto* shop = meta::economy::ShopManager::Instance()) {
    shop->Initialize(page, context);
    // The gem packs come from the loaded tables and are left out when those are missing. With no
    // user the list of doubled packs is passed empty.
    if (const auto* tables = context.Tables(); tables && tables->ShopCurrencyData)
      page->SetGemPacks(tables->ShopCurrencyData->gemPacks,
                        core::User::Instance() ? core::User::Instance()->ShopDoubleGemAvailability : std::vector<bool>{});
  }
  auto* promotions = menu::economy::PromotionPage::Build(*page->specialDeals, shell.OverlayRoot(), page->shopContent());
  if (auto* manager = meta::economy::PromotionManager::Instance()) manager->Initialize(promotions, context);
  // The hook outlives this function, so it keeps a Ref and tests it at each showing of the page
  // instead of holding a bare pointer.
  shell.hooks.shopPageShown = [tiles = platform::engine::Ref<menu::economy::PromotionPage>(promotions)] {
    if (tiles) tiles->SendShopItemImpressions();
  };
  menu::economy::ShopPage::BindPopupQueue(shell.popups());
  RememberShop(page, promotions);
}

}  // namespace apps::client

namespace apps::client {

namespace {

// A static inside the function is made at first use, so it does not depend on the start-up order
// of other files. A later build replaces what it refers to.
platform::engine::Ref<menu::economy::ShopPage>& Page() {
  static platform::engine::Ref<menu::economy::ShopPage> page;
  return page;
}
platform::engine::Ref<menu::economy::PromotionPage>& Promotions() {
  static platform::engine::Ref<menu::economy::PromotionPage> page;
  return page;
}

// A deal's tile shows its collected mark.
bool DealCollected(const menu::economy::ShopPage& page, int deal) {
  // Answers false for -1, the visitor's "no deal", and for an index past the end. Only `unitDeals`
  // is measured, so `resourceDeals` must be at least as long: the two lists describe the same deal
  // at the same index.
  if (deal < 0 || static_cast<size_t>(deal) >= page.unitDeals.size()) return false;
  const auto i = static_cast<size_t>(deal);
  // The card tile is the one drawn when it is active; otherwise the mark is read from the resource
  // tile at that index.
  return page.unitDeals[i]->gameObject().activeSelf() ? page.unitDeals[i]->shopCollectedImage->activeSelf()
                                                      : page.resourceDeals[i]->shopCollectedImage->activeSelf();
}

// The strip still moves away from the deck or battle page (they are
// switched off once it has settled on the shop).
bool StripMoving() {
  return ::client::IsShown("MainMenuCanvas/Strip/DeckBuildingPage") ||
         ::client::IsShown("MainMenuCanvas/Strip/BattlePage");
}

// With no user both balances read 0, so nothing with a price above 0 counts as affordable.
int64_t Gems() { return core::User::Instance() ? core::User::Instance()->Gem : 0; }
int64_t Gold() { return core::User::Instance() ? core::User::Instance()->Gold : 0; }

}  // namespace

void RememberShop(menu::economy::ShopPage* page, menu::economy::PromotionPage* promotions) {
  Page() = platform::engine::Ref<menu::economy::ShopPage>(page);
  Promotions() = platform::engine::Ref<menu::economy::PromotionPage>(promotions);
}

std::string PromotionPopupText() {
  auto* promotions = Promotions().get();
  std::string value = ::client::TextAt("PromotionCanvas/Panel/ValueText");
  // The value may be set on two lines. Turning the breaks into spaces keeps the logged step on
  // one: "300\ngems" becomes "300 gems".
  std::replace(value.begin(), value.end(), '\n', ' ');
  return fmt::format("\"{}\", value {}, carousel {}", ::client::TextAt("PromotionCanvas/Panel/Title"), value,
                     promotions && promotions->carousel->Active()
                         ? fmt::format("{} items", promotions->carousel->RowOrder().size())
                         : std::string("hidden"));
}

bool ShopPageVisitor::Frame(const std::function<void(const std::string&)>& step,
                            const std::function<void(const std::string&)>& shot) {
  // Only sorts the states between the two halves of the visit. A new state has to be listed here
  // and handled in the half it is sent to, otherwise Frame returns false and the visit stops
  // moving.
  switch (state_) {
    case State::NotSeen:
    case State::Opening:
    case State::Pack:
    case State::Confirm:
    case State::Buying:
      return OpenFrame(step, shot);
    case State::DealScroll:
    case State::Deal:
    case State::DealBuying:
    case State::RouletteScroll:
    case State::RouletteInfo:
      return DealFrame(step, shot);
    case State::Seen: break;
  }
  return false;
}

// Back to the battle page by the bar's button; the visit is over.
bool ShopPageVisitor::Back() {
  // A refused tap is reported, but the visit ends either way. That is why the failure paths can
  // simply return Back(): it marks the visit Seen and uses up the frame.
  if (!::client::Tap("MainMenuCanvas/SwitchPanel/BattleButton"))
    ::client::FailStep("shop page", "the bar's battle button takes no tap: " + ::client::TapRefusal());
  state_ = State::Seen;
  return true;
}

bool ShopPageVisitor::OpenFrame(const std::function<void(const std::string&)>& step,
                                const std::function<void(const std::string&)>& shot) {
  using ::client::Tap;
  using ::client::TextAt;
  auto* page = Page().get();
  auto* shop = meta::economy::ShopManager::Instance();
  switch (state_) {
    case State::NotSeen:
      // With no page or manager the visit is closed quietly, without a failure, and the frame is
      // left to others.
      if (!page || !shop) {
        state_ = State::Seen;
        return false;
      }
      if (!Tap("MainMenuCanvas/SwitchPanel/ShopButton")) {
        ::client::FailStep("shop page", "the bar's shop button takes no tap: " + ::client::TapRefusal());
        state_ = State::Seen;
        return false;
      }
      state_ = State::Opening;
      clock_.Start();
      return true;
    case State::Opening: {
      // Both waits run on the same clock: a short fixed one, then one for the strip to settle.
      // Past 10 the page is looked at even if the strip still shows another page.
      if (clock_.Within(0.083)) return true;
      // Looked at once the strip has settled on the shop.
      if (StripMoving() && clock_.Within(10)) return true;
      auto* promotions = Promotions().get();
      // A promotion's popup opened at arrival: read, then closed by its own button.
      if (promotions && promotions->popup->Shown()) {
        step("promotion popup: " + PromotionPopupText());
        if (shot) shot("promotion.png");
        if (!Tap("PromotionCanvas/Panel/CloseButton"))
          ::client::FailStep("promotion popup", "its close button takes no tap: " + ::client::TapRefusal());
        // The state stays Opening and the waits begin again, so the page is counted on a later
        // frame, and a further popup would be read and closed the same way first.
        clock_.Start();
        return true;
      }
      std::string items;
      int32_t promotionCount = 0;
      if (promotions)
        for (auto* item : promotions->shopItems) {
          // Asks for the whole chain of parents, so a tile that is on inside a hidden group is not
          // counted.
          if (!item->gameObject().activeInHierarchy()) continue;
          ++promotionCount;
          items += fmt::format("{}{}", items.empty() ? "" : ", ", item->name->text());
        }
      int32_t deals = 0, bought = 0;
      for (size_t i = 0; i < page->resourceDeals.size(); ++i) {
        const bool unit = page->unitDeals[i]->gameObject().activeSelf();
        // Each index is one deal, whichever of its two tiles is drawn. With the card tile on at 0,
        // the resource tile on at 1 and both off at 2, `deals` ends at 2.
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
      // The cheapest pack the gems cover.
      pack_ = -1;
      // With 100 gems and prices 80, 20 and 200, pack 0 is taken first, pack 1 replaces it and
      // pack 2 is too dear, so `pack_` is 1. The strict comparison keeps the earlier of two equal
      // prices.
      for (size_t k = 0; k < shop->GoldPacks.size(); ++k)
        if (shop->GoldPacks[k].price <= Gems() &&
            (pack_ < 0 || shop->GoldPacks[k].price < shop->GoldPacks[static_cast<size_t>(pack_)].price))
          pack_ = static_cast<int>(k);
      // Without an affordable pack the visit goes directly to the roulette, so the deals are not
      // tried either.
      if (pack_ < 0) {
        step("shop purchase: no gold pack the gems cover");
        drags_ = 0;
        state_ = State::RouletteScroll;
        clock_.Start();
        return true;
      }
      state_ = State::Pack;
      clock_.Start();
      return true;
    }
    case State::Pack: {
      // A pack below the screen is scrolled up to, as a finger drags the page.
      const std::string pack = fmt::format("Gold/GoldPack{}/BuyButton", pack_);
      if (!::client::IsTappable(pack) && !::client::FingerBusy()) {
        const float y = ::client::ScreenCentre(pack).y;
        // Heights grow upwards, so a low value means the button is near or under the lower edge.
        // The drag carries its centre to 450: from 50 it moves by 400, from -200 by 650.
        // `dragged_` allows this once.
        if (y < 150 && !dragged_) {
          dragged_ = true;
          if (!::client::Drag("MainMenuCanvas/Strip/ShopPage", {0, 450 - y}, 10)) {
            ::client::FailStep("shop purchase", fmt::format("gold pack {} lies below the screen and the shop takes no drag: {}",
                                                            pack_, ::client::TapRefusal()));
            return Back();
          }
          return true;
        }
        // The clock is not restarted by the drag, so the stroke and the wait for the button share
        // the time counted from entering this step.
        if (clock_.Within(10)) return true;
      }
      // The block above is skipped while the finger is busy. Without this line the tap would be
      // tried in the middle of the drag.
      if (::client::FingerBusy()) return true;
      if (!Tap(pack)) {
        ::client::FailStep("shop purchase", fmt::format("gold pack {} takes no tap: {}", pack_, ::client::TapRefusal()));
        return Back();
      }
      state_ = State::Confirm;
      clock_.Start();
      return true;
    }
    case State::Confirm:
      if (clock_.Within(0.05)) return true;
      // Title, price and balances are read before the buy tap, because the report is written after
      // the confirmation may have closed.
      confirmText_ = fmt::format("\"{}\" for {}", TextAt("ShopConfirmPurchase/MainPopup/Title"),
                                 TextAt("ShopConfirmPurchase/MainPopup/BuyButton/PriceText"));
      gemsBefore_ = Gems();
      goldBefore_ = Gold();
      if (shot) shot("shop_confirm.png");
      if (!Tap("ShopConfirmPurchase/MainPopup/BuyButton")) {
        ::client::FailStep("shop purchase", "the confirmation's buy button takes no tap: " + ::client::TapRefusal());
        return Back();
      }
      // A second tap while the request runs buys nothing more.
      Tap("ShopConfirmPurchase/MainPopup/BuyButton");
      state_ = State::Buying;
      clock_.Start();
      return true;
    case State::Buying:
      // A running request is waited for up to 30. The short wait after it also holds when no
      // request is marked as running, so the report is not written on the very next frame.
      if (shop->purchaseInFlight && clock_.Within(30)) return true;
      if (clock_.Within(0.05)) return true;
      step(fmt::format("shop purchase: gold pack {} confirmed {}; gems {} -> {}, gold {} -> {}; confirmation {}", pack_,
                       confirmText_, gemsBefore_, Gems(), goldBefore_, Gold(),
                       page->confirm->IsOpen() ? "still open" : "closed"));
      // The first deal not bought yet that the player can pay for.
      deal_ = -1;
      // Balances are read again here, after the pack has been paid for. Claimed deals and those
      // without a price are passed over, and a deal is measured in its own currency: with 30 gems
      // and 500 gold, a deal for 50 gems is skipped and one for 400 gold is chosen. The loop stops
      // at the first hit.
      for (size_t i = 0; i < shop->ShopItems.size() && deal_ < 0; ++i) {
        const auto& d = shop->ShopItems[i];
        const auto price = menu::economy::PriceOf(d);
        if (!d.isClaimed && price.price > 0 && (price.isGem ? Gems() : Gold()) >= price.price) deal_ = static_cast<int>(i);
      }
      // The pack may have used up its one drag, so the deal is given its own.
      dragged_ = false;
      drags_ = 0;
      state_ = deal_ < 0 ? State::RouletteScroll : State::DealScroll;
      clock_.Start();
      return true;
    default: break;
  }
  return false;
}

bool ShopPageVisitor::DealFrame(const std::function<void(const std::string&)>& step,
                                const std::function<void(const std::string&)>& shot) {
  using ::client::Tap;
  using ::client::TextAt;
  auto* page = Page().get();
  auto* shop = meta::economy::ShopManager::Instance();
  switch (state_) {
    case State::DealScroll: {
      // The deal's tile as drawn (a card deal or a resource deal), scrolled
      // onto the screen first as a finger drags the page.
      const std::string unit = fmt::format("Deals/Deal{}Unit/BuyButton", deal_);
      // A deal has two possible tiles, and only the one drawn can be tapped. The choice is made
      // afresh on each frame.
      const std::string deal = ::client::IsShown(unit) ? unit : fmt::format("Deals/Deal{}Resource/BuyButton", deal_);
      if (::client::FingerBusy()) return true;
      if (!::client::IsTappable(deal)) {
        const float y = ::client::ScreenCentre(deal).y;
        const float height = platform::ui::Screen::Current().size().y;
        // A tile within 150 of either edge, or beyond it, is brought to the middle in one drag. On
        // a screen 1080 high, a tile at 1000 moves by -460 and one at -100 by 640.
        if ((y < 150 || y > height - 150) && !dragged_) {
          dragged_ = true;
          if (!::client::Drag("MainMenuCanvas/Strip/ShopPage", {0, height / 2 - y}, 10)) {
            ::client::FailStep("shop deal", fmt::format("deal {} lies off the screen and the shop takes no drag: {}", deal_,
                                                        ::client::TapRefusal()));
            return Back();
          }
          return true;
        }
        // Reached when the tile is on the screen but takes no taps yet, or when its one drag is
        // spent. The time counts from entering the step, drag included.
        if (clock_.Within(10)) return true;
      }
      if (!Tap(deal)) {
        ::client::FailStep("shop deal", fmt::format("deal {} takes no tap: {}", deal_, ::client::TapRefusal()));
        return Back();
      }
      state_ = State::Deal;
      clock_.Start();
      return true;
    }
    case State::Deal:
      if (clock_.Within(0.05)) return true;
      confirmText_ = fmt::format("\"{}\" for {}", TextAt("ShopConfirmPurchase/MainPopup/Title"),
                                 TextAt("ShopConfirmPurchase/MainPopup/BuyButton/PriceText"));
      gemsBefore_ = Gems();
      goldBefore_ = Gold();
      if (!Tap("ShopConfirmPurchase/MainPopup/BuyButton")) {
        ::client::FailStep("shop deal", "the confirmation's buy button takes no tap: " + ::client::TapRefusal());
        return Back();
      }
      state_ = State::DealBuying;
      clock_.Start();
      return true;
    case State::DealBuying:
      if (shop->purchaseInFlight && clock_.Within(30)) return true;
      if (clock_.Within(0.05)) return true;
      // The outcome is logged, not judged: the balances before and after and the tile's mark show
      // whether the deal went through.
      step(fmt::format("shop deal: deal {} confirmed {}; gems {} -> {}, gold {} -> {}; tile {}", deal_, confirmText_,
                       gemsBefore_, Gems(), goldBefore_, Gold(), DealCollected(*page, deal_) ? "collected" : "open"));
      drags_ = 0;
      state_ = State::RouletteScroll;
      clock_.Start();
      return true;
    case State::RouletteScroll: {
      // The roulette lies below the deals: dragged onto the screen a
      // finger's stroke at a time, then its information button tapped.
      constexpr const char* kInfo = "Content/Roulette/InfoButton";
      if (::client::FingerBusy()) return true;
      if (!::client::IsTappable(kInfo)) {
        const float y = ::client::ScreenCentre(kInfo).y;
        const float height = platform::ui::Screen::Current().size().y;
        // Unlike the deals, the roulette may take several strokes, and `drags_` stops them at six
        // so a page that does not move cannot hold the visit.
        if ((y < 150 || y > height - 150) && drags_ < 6) {
          ++drags_;
          // A stroke is held to a third of the screen. At height 900 a button at -500 would need
          // 950 and gets 300; if the page follows the finger fully, it goes to -200, to 100 and
          // then to 400, where no more dragging is needed.
          const float by = std::clamp(height / 2 - y, -height / 3, height / 3);
          if (!::client::Drag("MainMenuCanvas/Strip/ShopPage", {0, by}, 10)) {
            ::client::FailStep("shop roulette info", "the roulette lies off the screen and the shop takes no drag: " +
                                                         ::client::TapRefusal());
            return Back();
          }
          // Restarted with every stroke, so the wait below counts from the last one and not from
          // the start of the scrolling.
          clock_.Start();
          return true;
        }
        if (clock_.Within(10)) return true;
      }
      if (!Tap(kInfo)) {
        ::client::FailStep("shop roulette info", "its button takes no tap: " + ::client::TapRefusal());
        return Back();
      }
      state_ = State::RouletteInfo;
      clock_.Start();
      return true;
    }
    case State::RouletteInfo: {
      // The chances, highest first, then closed by its own button.
      if (!::client::IsShown("ShopRouletteInfoPopup/Frame") && clock_.Within(10)) return true;
      if (!::client::IsShown("ShopRouletteInfoPopup/Frame")) {
        ::client::FailStep("shop roulette info", "its button opens no popup");
        return Back();
      }
      std::string chances;
      // Rows are read from 0 up to the first one not shown, so they must be numbered without gaps.
      // Their texts are gathered before the close tap takes the popup away.
      for (int row = 0; ::client::IsShown(fmt::format("ShopRouletteInfoPopup/Frame/Entry{}", row)); ++row)
        chances += fmt::format("{}{}", row ? ", " : "", TextAt(fmt::format("ShopRouletteInfoPopup/Frame/Entry{}/Probability", row)));
      if (shot) shot("shop_roulette_info.png");
      if (!Tap("ShopRouletteInfoPopup/Frame/CloseButton")) {
        ::client::FailStep("shop roulette info", "its close button takes no tap: " + ::client::TapRefusal());
        return Back();
      }
      step(fmt::format("shop roulette info: {}; {}", chances.empty() ? "no rows" : chances,
                       ::client::IsShown("ShopRouletteInfoPopup/Frame") ? "still open" : "closed"));
      // The visit's regular end; the earlier calls to Back() follow a failure.
      return Back();
    }
    default: break;
  }
  return false;
}

bool ShopPageVisitor::PictureFrame(const std::function<void(const std::string&)>& shot) {
  switch (picture_) {
    case Picture::None:
    case Picture::Taken: return false;
    case Picture::Owed:
      // While the visit still runs or a popup covers the page, the picture stays Owed and is asked
      // for again on a later frame. The frame is left free meanwhile.
      if (state_ != State::Seen || !shot || QueuedPopupCovers()) return false;
      // A refused tap gives the picture up without a failure: it is marked Taken and the frame is
      // handed back.
      picture_ = ::client::Tap("MainMenuCanvas/SwitchPanel/ShopButton") ? Picture::Opening : Picture::Taken;
      pictureClock_.Start();
      return picture_ == Picture::Opening;
    case Picture::Opening:
      // The same two waits as in the visit's Opening step, so the picture shows the page once the
      // strip has settled, or after 10 at the latest.
      if (pictureClock_.Within(0.083) || (StripMoving() && pictureClock_.Within(10))) return true;
      shot("shop_page.png");
      ::client::Tap("MainMenuCanvas/SwitchPanel/BattleButton");
      picture_ = Picture::Taken;
      return true;
  }
  return false;
}

}  // namespace apps::client
