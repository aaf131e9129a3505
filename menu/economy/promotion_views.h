// The promotions' views: PromotionPopup (the full-screen offer with its
// contents, value badge, countdown and, for gem offers, the price and the
// claim button), PromotionUnitRenderedImage (the small card picture of the
// popup, the carousel and the shop tile), PromotionCarousel with its items
// (the row of banners inside the open popup, shown from three promotions
// on), PromotionMiniSlide (the side icon cycling through the plain offers'
// mini icons), PromotionMiniSlideShow (a strip that moves one icon every
// 5 s) and PromotionDealShopItem (the banner tile of the shop's special
// deals, in one of twelve layouts). Passive: the promotion manager fills
// them through PromotionPage; a tap queues the promotion's popup through
// the popup queue. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "meta/economy/promotion_manager.h"
#include "menu/economy/shop_tiles.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::ui {
class Graphic;
}

namespace menu::shell {
class MiniIconBase;
class PromotionMiniIcon;
}  // namespace menu::shell

namespace menu::economy {

using meta::economy::UserPromotions;

// The value badge: the discount rate with "%" for the player in category B
// of the promotion-value test, else the multiplier with "x".
std::string PromotionValueText(const UserPromotions& promotion, bool rateForm);
bool PromotionRateForm();

// A promotion's picture where it has no banner of its own: its mini icon
// asset where the loaded sprites hold it, else the art of what it gives
// first (a named unit, hero or chest, a unit of its random pools, gems,
// gold, tokens); "" without any art loaded or for an empty reward.
std::string PromotionPicture(const UserPromotions& promotion);

// The shop tile's content text layouts: slot positions and wrapped slots.
struct PromotionSlotLayout {
  std::vector<platform::Vector2> positions;
  std::map<int32_t, std::string> wrapped;  // slot -> prefix
};
PromotionSlotLayout LayoutOf(meta::economy::PromotionLayout layout);

class PromotionUnitRenderedImage final : public platform::engine::Behaviour {
 public:
  static PromotionUnitRenderedImage* Create(platform::ui::RectTransform& parent, const std::string& name);
  void SetUnitImage(const std::string& sprite);
  platform::ui::Image* unitImage = nullptr;
};

class PromotionDealShopItem final : public platform::engine::Behaviour {
 public:
  static constexpr int32_t kTexts = 6;
  static PromotionDealShopItem* Create(platform::ui::RectTransform& parent, const std::string& name);
  void SetPromotionItem(const UserPromotions& promotion, platform::ui::Button* closeButton,
                        platform::ui::Button* acceptButton);
  void ResetLayout();
  void SetPromotionLayout(const UserPromotions& promotion);
  void SetTimeText(const std::string& text);
  // Both bindings replace the tile's earlier action.
  using GemAdd = std::function<void(int32_t priority, const std::string& popupData, int32_t price)>;
  using ProductAdd = std::function<void(int32_t priority, const std::string& popupData)>;
  void SetGemOnClick(GemAdd add);
  void SetOnClick(ProductAdd add);
  // The tile was seen: "<productId>_impression" on the current page.
  void SendOrvaneEvent();
  // The queue's next popup after a tap.
  std::function<void()> checkNextPopup;
  // Unit pictures and ability icons by unit id (the content hub's records).
  std::function<std::string(const std::string& unitId)> unitPicture;
  std::function<std::string(const std::string& unitId, bool first)> abilityIcon;

  platform::ui::Button* button = nullptr;
  platform::ui::Text *name = nullptr, *priceText = nullptr, *fakeRealPriceText = nullptr, *valueText = nullptr,
                     *subheaderText = nullptr, *timerText = nullptr;
  platform::ui::Image *gemIcon = nullptr, *background = nullptr, *abilityIconImage = nullptr;
  PromotionUnitRenderedImage* unitCard = nullptr;
  std::vector<platform::ui::Text*> texts;
  std::string colorCode = "#ffffff";
  std::string id, productId;
  int32_t price = 0, currentPriority = 0;
  platform::ui::Button *closeButton = nullptr, *acceptButton = nullptr;

 private:
  void Show(platform::ui::Graphic* g, bool shown);
  OneAction action_;
};

class PromotionCarouselItem final : public platform::engine::Behaviour {
 public:
  static PromotionCarouselItem* Create(platform::ui::RectTransform& row, platform::ui::RectTransform& dots,
                                       const std::string& name);
  void EnableCarouselItem(const UserPromotions& promotion, std::function<void(std::string, std::string)> action);
  void SetAbilityCarouselItem(const UserPromotions& promotion, const std::string& unitPicture,
                              const std::string& abilityPicture);
  void ActivateCarouselItem(bool active);
  void SelectCarouselItem();
  void DeselectCarouselItem();
  void ChangeSizesOnSelection(bool selected);
  void SetCarouselCoupleAsFirstSibling();
  bool Selected() const { return selected_; }

  platform::ui::Button* button = nullptr;
  platform::ui::Image* image = nullptr;
  platform::engine::GameObject *selectedIndicator = nullptr, *dotBackground = nullptr, *dotForeground = nullptr;
  PromotionUnitRenderedImage* unitCard = nullptr;
  platform::ui::Image* abilityIcon = nullptr;
  std::string id, productId;
  int32_t currentPriority = 0;

 private:
  OneAction action_;
  bool selected_ = false;
};

class PromotionCarousel final : public platform::engine::Behaviour {
 public:
  enum class CarouselPlace { Small = 0, Big = 1, Ability = 2 };
  static PromotionCarousel* Create(platform::ui::RectTransform& parent, int32_t items);
  void AddPromotionToCarousel(const UserPromotions& promotion);
  void RemovePromotionFromCarousel(const std::string& id);
  void ClearCarouselData();
  void InitializeCarousel(std::function<void(std::string, std::string)> action, bool isReinitialize);
  void OpenCarousel(const std::string& promotionId);
  void ChangePromotion(const std::string& promotionId);
  void SetCarouselActive(bool active);
  void MoveCarousel(CarouselPlace place);
  bool Active() const;
  // The promotion ids in the row's order (first child first).
  std::vector<std::string> RowOrder() const;

  std::vector<PromotionCarouselItem*> carouselItems;
  std::map<std::string, UserPromotions> promotionCarouselItemDictionary;
  std::vector<std::string> promotionCarouselItemsSorted;
  std::map<std::string, PromotionCarouselItem*> initiatedCarouselItems;
  std::string selectedPromotionId;
  platform::ui::RectTransform *carouselItemsParent = nullptr, *indicatorsParent = nullptr;
  std::function<std::string(const std::string&)> unitPicture;
  std::function<std::string(const std::string&, bool)> abilityIcon;
};

// The side icon cycling through the plain promotions' mini icons.
class PromotionMiniSlide final : public platform::engine::Behaviour {
 public:
  static constexpr float kHold = 5, kMove = 0.5f, kPause = 0.1f, kStep = 175;
  // Class-wide: the slide is shown (the side bar shows one promotion icon less).
  static bool PromotionMiniSlideActive;
  // The slide on `icon` (a PromotionSlideshow mini icon) with `pool` icons.
  static PromotionMiniSlide* Create(menu::shell::MiniIconBase& icon, int32_t pool);
  void AddSlidablePromotion(const UserPromotions& promotion, platform::ui::Button* closeButton,
                            platform::ui::Button* acceptButton, const std::string& timeText);
  void RemoveSlidablePromotion(const std::string& promotionId);
  void ClearMiniSlideData();
  void StartPromotionSlide();
  int32_t Count() const { return static_cast<int32_t>(linked_.size()); }
  float RowX() const;
  // The square's tap: the promotion in view goes to queuePopup.
  void TapEntryInView();

  // A tap on an icon: queue the promotion's popup.
  std::function<void(const UserPromotions&)> queuePopup;
  std::function<void()> releaseSlideIcon;
  menu::shell::MiniIconBase* icon = nullptr;
  platform::ui::RectTransform* content = nullptr;
  std::vector<platform::ui::Text*> pooledIcons;
  std::map<std::string, UserPromotions> promotions;

 protected:
  void OnDestroy() override;

 private:
  void EntryUpdate();
  void Cycle(int64_t run);
  std::vector<platform::ui::Text*> free_;
  std::map<std::string, platform::ui::Text*> linked_;
  int64_t run_ = 0;
};

// A strip of mini icons that moves one icon to the left every 5 s, shown
// with two or more promotions; a tap on an icon runs its promotion's click
// (the shop queues its popup).
class PromotionMiniSlideShow final : public platform::engine::Behaviour {
 public:
  static PromotionMiniSlideShow* Create(platform::ui::RectTransform& parent, int32_t icons);
  void InitializePromotionMiniSlideShow();
  // Takes the first icon no promotion holds (a removed one's too); an id
  // already shown, or no free icon, is ignored (the latter logged).
  void AddPromotionIconToSlide(const UserPromotions& promotion, const std::string& timeText,
                               std::function<void()> onClick = {});
  void SetIconTimeText(const std::string& promotionId, const std::string& timeText);
  void RemovePromotionIconFromSlide(const std::string& promotionId);
  void ClearPromotionSlideShow();
  void SetMiniSlideShowActive(bool active);
  void MoveLeft();
  void MoveRight();
  int32_t currentPromotionCount = 0;
  float miniPromotionIconWidth = 156, currentPosX = 0;
  bool isPromotionMiniSlideShowActive = false;
  platform::ui::RectTransform* iconTweenParent = nullptr;
  std::vector<platform::ui::RectTransform*> miniIconRTs;
  std::vector<platform::ui::Button*> iconButtons;  // one per icon
  std::map<std::string, int32_t> active;  // id -> icon index
  std::map<std::string, std::string> titles;  // id -> the icon's title line

 private:
  std::vector<platform::Vector2> initial_;
  platform::Vector2 initialPos_{0, 0};
};

class PromotionPopup final : public platform::engine::Behaviour {
 public:
  static constexpr int32_t kChestSlots = 3, kUnitSlots = 3, kHeroSlots = 3;
  static PromotionPopup* Create(platform::ui::RectTransform& parent, const ShopContent* content);
  void SetPopupFields(const UserPromotions& promotion);
  void SetCountdownText(const std::string& text);
  void PromotionsPopupAnimation();
  void ClosePromotionsPopup();
  void ResetPromotionsPopupUI();
  void MakePopupAbilitier();
  void MakePopupSmaller();
  void MakePopupBigger();
  bool Shown() const;

  std::function<void()> OnPopupClosed;
  std::function<void(const std::string& event)> logEvent;
  std::function<std::string(const std::string& unitId)> unitPicture;
  std::function<std::string(const std::string& unitId, bool first)> abilityIcon;
  std::function<std::string(const std::string& unitId, int32_t level)> abilityDescription;

  platform::engine::GameObject *canvas = nullptr, *triplePackChanceParent = nullptr, *goldParent = nullptr,
                               *gemParent = nullptr, *tokenParent = nullptr, *randomCard = nullptr, *blocker = nullptr;
  platform::ui::Text *title = nullptr, *gemPrice = nullptr, *countdown = nullptr, *valueText = nullptr,
                     *subheader = nullptr, *goldText = nullptr, *gemText = nullptr, *tokenText = nullptr;
  platform::ui::Button *claimButton = nullptr, *closeButton = nullptr;
  platform::ui::RectTransform *panelBackgroundRT = nullptr, *innerPanelLayout = nullptr;
  std::vector<platform::engine::GameObject*> chestSlots, unitSlots, heroSlots;
  std::vector<platform::ui::Text*> chestAmounts, unitAmounts, heroAmounts;
  PromotionUnitRenderedImage* unitCard = nullptr;
  platform::ui::Image* abilityIconImage = nullptr;
  platform::ui::Image *goldImage = nullptr, *gemImage = nullptr, *tokenImage = nullptr, *priceImage = nullptr;
  int32_t rewardCardAmount = 0;
  bool fixedRows = true;
  std::string abilityPackUnitName, currentPromotionId, currentPromotionProductId;

 private:
  const ShopContent* content_ = nullptr;
};

}  // namespace menu::economy
