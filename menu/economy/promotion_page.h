// PromotionPage: the promotion manager's passive views over the menu: the
// side mini icons (MiniIconManager's promotion icons), the shop's special
// deals (PromotionDealShopItem tiles, grown as the manager asks), the popup
// with its carousel, the mini slide, the special deals' strip slideshow of
// the same promotions (PromotionMiniSlideShow, "SpecialDeals/
// PromotionMiniSlideShow", whose icons queue their popup), and the popup
// queue (PopUpManager), which shows a promotion's popup at arrival by its
// backend priority.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "menu/economy/promotion_views.h"
#include "meta/economy/promotion_manager.h"

namespace menu::economy {

class PromotionPage final : public platform::engine::Behaviour, public meta::economy::PromotionViews {
 public:
  static constexpr int32_t kMiniIcons = 2, kShopItems = 20, kCarouselItems = 6, kSlideIcons = 4, kSlideShowIcons = 6;

  // The shop items go under `shopDeals`, the popup under `overlay`.
  static PromotionPage* Build(platform::ui::RectTransform& shopDeals, platform::ui::RectTransform& overlay,
                              const ShopContent* content);

  int32_t MiniIconCount() const override { return static_cast<int32_t>(miniIcons.size()); }
  int32_t ShopItemCount() const override { return kShopItems; }
  void SetMiniIcon(int32_t slot, const UserPromotions* promotion, const std::string& timeText) override;
  void SetMiniIconTime(int32_t slot, const std::string& timeText) override;
  void SetShopItem(int32_t slot, const UserPromotions* promotion, const std::string& timeText) override;
  void SetShopItemTime(int32_t slot, const std::string& timeText) override;
  void SetShopItemsActive(bool active) override;
  void AddToCarousel(const UserPromotions& promotion) override { carousel->AddPromotionToCarousel(promotion); }
  void RemoveFromCarousel(const std::string& id) override { carousel->RemovePromotionFromCarousel(id); }
  void ClearCarousel() override { carousel->ClearCarouselData(); }
  void InitializeCarousel(bool isReinitialize) override;
  void OpenCarousel(const std::string& id) override { carousel->OpenCarousel(id); }
  void ChangeCarousel(const std::string& id) override { carousel->ChangePromotion(id); }
  void AddToSlide(const UserPromotions& promotion) override;
  void RemoveFromSlide(const std::string& id) override;
  void ClearSlide() override;
  bool SlideActive() const override { return PromotionMiniSlide::PromotionMiniSlideActive; }
  void SetPopupFields(const UserPromotions& promotion, const std::string& timeText, bool playAnimation) override;
  void ResetPopup() override { popup->ResetPromotionsPopupUI(); }
  void SetPopupBlocker(bool active) override;
  void ClosePopup() override;
  void AddPopupToQueue(const UserPromotions& promotion, bool isGemOffer, int32_t price) override;
  void ClearPopupQueue() override;
  void CheckNextPopup() override;
  void InitializeMiniIcons() override;
  void ReleaseIcon(const std::string& id) override;

  // Shop items shown now.
  int32_t ShownShopItems() const;
  // The shop page was reached: each tile shown logs its impression.
  void SendShopItemImpressions();

  std::vector<menu::shell::PromotionMiniIcon*> miniIcons;
  std::vector<PromotionDealShopItem*> shopItems;
  PromotionPopup* popup = nullptr;
  PromotionCarousel* carousel = nullptr;
  PromotionMiniSlide* slide = nullptr;
  PromotionMiniSlideShow* slideShow = nullptr;

 private:
  void RefreshSlideShow();
  std::map<int32_t, std::string> slideShowSlots_;  // shop item slot -> the promotion id the strip shows
  PromotionDealShopItem* Item(int32_t slot);
  platform::ui::RectTransform* shopDeals_ = nullptr;
  const ShopContent* content_ = nullptr;
};

}  // namespace menu::economy
