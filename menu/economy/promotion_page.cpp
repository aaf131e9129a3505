/*
 * Connects the promotion manager's slot and id based calls to the widgets that show promotions.
 * Build creates the popup first, since the carousel lives in its panel and the icons, tiles and
 * strip pass on its close and claim buttons. From then on the manager pushes data in through the
 * Set and Add methods, while taps travel back through lambdas that put a popup request in the
 * shared queue. Tiles, side icons and the strip identify a promotion by slot, the popup and
 * carousel by id, and slideShowSlots_ bridges the two for the strip.
 */
#include "menu/economy/promotion_page.h"

#include <utility>

#include "gui/screen_parts.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "menu/shell/mini_icons.h"
#include "menu/shell/popup_manager.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace menu::economy {

namespace ui = platform::ui;
using menu::shell::PopUpManager;
using menu::shell::PopUpType;
using meta::economy::PromotionManager;

namespace {

// All popup requests of this page pass through here. Without a popup manager the request is
// dropped silently.
void Queue(PopUpType type, ui::Button* close, ui::Button* accept, int32_t priority, const std::string& data,
           bool addToEnd, int32_t price) {
  if (auto* queue = PopUpManager::Instance()) queue->AddPopupToQueue(type, close, accept, priority, data, addToEnd, price);
}

void CheckNext() {
  if (auto* queue = PopUpManager::Instance()) queue->CheckNextPopup();
}

}  // namespace

PromotionPage* PromotionPage::Build(ui::RectTransform& shopDeals, ui::RectTransform& overlay, const ShopContent* content) {
  auto* object = ui::CreateUiObject("PromotionPage", &overlay);
  auto* p = object->AddComponent<PromotionPage>();
  p->shopDeals_ = &shopDeals;
  p->content_ = content;
  p->popup = PromotionPopup::Create(overlay, content);
  // The manager is looked up when the popup closes and not captured, so a manager that is gone by
  // then is simply skipped.
  p->popup->OnPopupClosed = [] {
    if (auto* m = PromotionManager::Instance()) m->OnMainPopupClosed();
  };
  p->popup->logEvent = [](const std::string& name) {
    if (auto* analytics = core::Service<core::AnalyticsServices>::Get())
      analytics->LogEvent(name, analytics->GetCurrentPageString(), nlohmann::json::object(), std::nullopt, std::nullopt);
  };
  p->carousel = PromotionCarousel::Create(*p->popup->panelBackgroundRT, kCarouselItems);
  // Above the first special deal: the running promotions, one step every 5 s.
  p->slideShow = PromotionMiniSlideShow::Create(shopDeals, kSlideShowIcons);
  ui::Rt(p->slideShow->gameObject()).SetAnchoredPosition({0, 280});
  // Without the icon manager miniIcons stays empty and slide stays null. MiniIconCount then
  // reports 0, and the slide methods below test the pointer for this reason.
  if (auto* icons = menu::shell::MiniIconManager::Instance()) {
    for (int32_t i = 0; i < kMiniIcons; ++i)
      p->miniIcons.push_back(icons->CreatePromotionIcon("PromotionMiniIcon" + std::to_string(i), ""));
    auto* slideIcon = icons->CreateIcon("PromotionSlideshow", menu::shell::MiniIconTypes::PromotionSlideshow);
    icons->promotionSlideShow = slideIcon;
    p->slide = PromotionMiniSlide::Create(*slideIcon, kSlideIcons);
    // Captures the close button pointer by value, which requires the popup to exist already. The
    // promotion is queued with no accept button and price 0, then the queue is asked to show its
    // next popup.
    p->slide->queuePopup = [close = p->popup->closeButton](const UserPromotions& promotion) {
      Queue(PopUpType::Promotion, close, nullptr, menu::shell::kTappedPopupPriority, promotion.id, false, 0);
      CheckNext();
    };
    p->slide->releaseSlideIcon = [] {
      if (auto* m = menu::shell::MiniIconManager::Instance()) m->ReleaseIcon(menu::shell::MiniIconTypes::PromotionSlideshow);
    };
  }
  return p;
}

// Returns the tile of a slot and creates the ones up to it on demand. With one tile present, slot
// 3 creates tiles 1, 2 and 3 at y -420, -840 and -1260; tiles are 400 high, so 20 stays between
// them. New tiles are hidden until SetShopItem fills them. A negative slot gives null.
PromotionDealShopItem* PromotionPage::Item(int32_t slot) {
  if (slot < 0) return nullptr;
  while (static_cast<size_t>(slot) >= shopItems.size()) {
    const auto k = static_cast<int32_t>(shopItems.size());
    auto* item = PromotionDealShopItem::Create(*shopDeals_, "PromotionShopItem" + std::to_string(k));
    ui::Rt(item->gameObject()).SetAnchoredPosition({0, -420.0f * static_cast<float>(k)});
    gui::parts::Show(&item->gameObject(), false);
    item->checkNextPopup = CheckNext;
    shopItems.push_back(item);
  }
  return shopItems[static_cast<size_t>(slot)];
}

void PromotionPage::SetMiniIcon(int32_t slot, const UserPromotions* promotion, const std::string& timeText) {
  if (slot < 0 || static_cast<size_t>(slot) >= miniIcons.size()) return;
  auto* icon = miniIcons[static_cast<size_t>(slot)];
  if (!promotion) {
    icon->SetIconActive(false);
    return;
  }
  icon->SetMiniIconFields(*promotion, popup->closeButton, promotion->type == 2 ? popup->claimButton : nullptr);
  icon->checkNextPopup = CheckNext;
  // Type 2 is the gem offer: its handler carries a price and the claim button set above. Other
  // types are queued with price 0.
  if (promotion->type == 2)
    icon->SetGemOnClick([](PopUpType type, ui::Button* close, ui::Button* accept, int32_t priority,
                           const std::string& data, bool addToEnd, int32_t price) {
      Queue(type, close, accept, priority, data, addToEnd, price);
    });
  else
    icon->SetOnClick([](PopUpType type, ui::Button* close, ui::Button* accept, int32_t priority, const std::string&,
                        const std::string& data, bool, bool addToEnd) {
      Queue(type, close, accept, priority, data, addToEnd, 0);
    });
  icon->SetTimeText(timeText);
  icon->SetIconActive(true);
}

void PromotionPage::SetMiniIconTime(int32_t slot, const std::string& timeText) {
  if (slot >= 0 && static_cast<size_t>(slot) < miniIcons.size()) miniIcons[static_cast<size_t>(slot)]->SetTimeText(timeText);
}

void PromotionPage::SetShopItem(int32_t slot, const UserPromotions* promotion, const std::string& timeText) {
  // Clearing a slot must not create tiles, so the growing lookup is used only with a promotion;
  // clearing a slot without a tile does nothing.
  auto* item = promotion ? Item(slot) : (slot >= 0 && static_cast<size_t>(slot) < shopItems.size()
                                             ? shopItems[static_cast<size_t>(slot)]
                                             : nullptr);
  if (!item) return;
  // The slot's old strip icon goes first. The slot may now hold another promotion, and the strip
  // ignores an id it already has, so new text and a new tap action would otherwise be lost.
  if (const auto shown = slideShowSlots_.find(slot); shown != slideShowSlots_.end()) {
    slideShow->RemovePromotionIconFromSlide(shown->second);
    slideShowSlots_.erase(shown);
  }
  if (!promotion) {
    gui::parts::Show(&item->gameObject(), false);
    RefreshSlideShow();
    return;
  }
  const bool gem = promotion->type == 2;
  // This has to come before the click handlers are set, because it clears the tile's current
  // action.
  item->SetPromotionItem(*promotion, popup->closeButton, gem ? popup->claimButton : nullptr);
  item->SetTimeText(timeText);
  ui::Button* close = popup->closeButton;
  ui::Button* accept = gem ? popup->claimButton : nullptr;
  if (gem)
    item->SetGemOnClick([close, accept](int32_t priority, const std::string& data, int32_t price) {
      Queue(PopUpType::Promotion, close, accept, priority, data, true, price);
    });
  else
    item->SetOnClick([close](int32_t priority, const std::string& data) {
      Queue(PopUpType::Promotion, close, nullptr, priority, data, false, 0);
    });
  gui::parts::Show(&item->gameObject(), true);
  // The strip's icon queues the popup as the tile does, then shows the next one.
  const int32_t priority = promotion->priority, price = promotion->GemPrice();
  slideShow->AddPromotionIconToSlide(*promotion, timeText, [close, accept, gem, priority, price, id = promotion->id] {
    Queue(PopUpType::Promotion, close, accept, priority, id, gem, gem ? price : 0);
    CheckNext();
  });
  // Remembered so that a later SetShopItem or SetShopItemTime finds the strip icon by slot.
  slideShowSlots_[slot] = promotion->id;
  RefreshSlideShow();
}

void PromotionPage::SetShopItemTime(int32_t slot, const std::string& timeText) {
  if (slot >= 0 && static_cast<size_t>(slot) < shopItems.size()) shopItems[static_cast<size_t>(slot)]->SetTimeText(timeText);
  if (const auto shown = slideShowSlots_.find(slot); shown != slideShowSlots_.end())
    slideShow->SetIconTimeText(shown->second, timeText);
}

void PromotionPage::RefreshSlideShow() {
  // The strip starts over with its new set of promotions.
  slideShow->InitializePromotionMiniSlideShow();
}

void PromotionPage::SetShopItemsActive(bool active) { gui::parts::Show(&shopDeals_->gameObject(), active); }

void PromotionPage::InitializeCarousel(bool isReinitialize) {
  carousel->InitializeCarousel(
      [](std::string id, std::string productId) {
        if (auto* m = PromotionManager::Instance()) m->ChangePromotionPopupFromCarousel(id, productId);
      },
      isReinitialize);
}

void PromotionPage::AddToSlide(const UserPromotions& promotion) {
  if (slide) slide->AddSlidablePromotion(promotion, popup->closeButton, nullptr, "");
}
void PromotionPage::RemoveFromSlide(const std::string& id) {
  if (slide) slide->RemoveSlidablePromotion(id);
}
void PromotionPage::ClearSlide() {
  if (slide) slide->ClearMiniSlideData();
}

void PromotionPage::SetPopupFields(const UserPromotions& promotion, const std::string& timeText, bool playAnimation) {
  // The reset comes first because filling in the fields only shows the parts the promotion has.
  // Without the animation the canvas keeps its visibility, so an open popup can change its content
  // in place.
  popup->ResetPromotionsPopupUI();
  popup->SetPopupFields(promotion);
  popup->SetCountdownText(timeText);
  if (playAnimation) popup->PromotionsPopupAnimation();
}

void PromotionPage::SetPopupBlocker(bool active) { gui::parts::Show(popup->blocker, active); }

void PromotionPage::ClosePopup() {
  // The check keeps a hidden popup from reporting a close and logging the close event again.
  if (popup->Shown()) popup->ClosePromotionsPopup();
}

// The gem flag does double duty: it selects the claim button and also puts the request at the end
// of the queue.
void PromotionPage::AddPopupToQueue(const UserPromotions& promotion, bool isGemOffer, int32_t price) {
  Queue(PopUpType::Promotion, popup->closeButton, isGemOffer ? popup->claimButton : nullptr, promotion.priority,
        promotion.id, isGemOffer, price);
}

void PromotionPage::ClearPopupQueue() {
  if (auto* queue = PopUpManager::Instance()) queue->ClearPopupQueue();
}

void PromotionPage::CheckNextPopup() { CheckNext(); }

void PromotionPage::InitializeMiniIcons() {
  if (auto* icons = menu::shell::MiniIconManager::Instance()) icons->InitializeMiniIcons();
}

void PromotionPage::ReleaseIcon(const std::string& id) {
  if (auto* icons = menu::shell::MiniIconManager::Instance()) icons->ReleaseIcon(menu::shell::MiniIconTypes::Promotion, id);
}

void PromotionPage::SendShopItemImpressions() {
  // Tiles under a closed shop were not seen, so nothing is logged for them.
  if (!shopDeals_->gameObject().activeInHierarchy()) return;
  for (auto* item : shopItems)
    if (item->gameObject().activeInHierarchy()) item->SendOrvaneEvent();
}

// Counts by visibility in the hierarchy, so the result is 0 while a parent of the tiles is hidden.
int32_t PromotionPage::ShownShopItems() const {
  int32_t n = 0;
  for (auto* item : shopItems)
    if (item->gameObject().activeInHierarchy()) ++n;
  return n;
}

}  // namespace menu::economy
