// PromotionManager: the player's promotions (time-limited offers from the
// backend) and their places in the main menu: a side mini icon (at most
// two), an item in the shop's special-deals area (at most twenty), a page of
// the carousel, an entry of the sliding mini panel (plain offers only), and a
// popup that the popup queue shows at most once per UTC day. It takes the
// promotions that reward answers trigger ("triggered_promotions"), counts
// each placed one down to its expiry, opens the popup, claims gem offers and
// schedules the ending-soon notifications of special offers (ids 9001 and
// 9002; a promotion holds at most one slot, freed at its expiry or claim).
//
// One object of the menu scene; it provides itself as the Runtime's
// core::PromotionServices and core::PromotionTriggerServices. Main thread
// only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/menu_actions.h"
#include "core/heap.h"
#include "core/services/content.h"
#include "meta/economy/economy_context.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"

namespace meta::economy {

enum class PromotionLayout : int32_t {
  Center = 0, Subheader = 1, SingleUnit = 2, LeadersPack = 3, TripleUnit = 4, TripleChest = 5,
  SingleResource = 6, MultipleResource = 7, SingleItem = 8, UnitWithResource = 9, AdvancePack = 10, Blank = 11,
};
enum class PromotionPopupType : int32_t { Small = 0, Big = 1 };

struct UserPromotionChests {
  std::string id;
  int32_t amount = 0, arena = 0;
};
// A named card (rarity -1) or a card of a rarity (no id).
struct UserPromotionCards {
  std::string id;
  int32_t amount = 0, rarity = -1;
};
struct UserPromotionRandomUnits {
  std::vector<std::string> pool;
  int32_t rarity = 0, amount = 0;
};
struct UserPromotionReward {
  int32_t gold = 0, gem = 0, token = 0;
  std::vector<UserPromotionChests> userPromotionChest;
  std::vector<UserPromotionCards> userPromotionHeroes, userPromotionUnits;
  std::vector<UserPromotionRandomUnits> userPromotionRandomUnits;
};

// One promotion. Type: 0 a plain offer, 1 a special offer, 2 a gem offer,
// 3 an ability pack. The picture names are keys of the asset catalogue.
struct UserPromotions {
  std::string id;
  int64_t expireDate = 0;
  float price = 0;
  std::string title;
  int32_t discountRate = 0;
  bool claimed = false;
  bool isFirstAbility = false;
  PromotionPopupType popupType = PromotionPopupType::Small;
  int32_t type = 0, priority = 0;
  int64_t issueDate = 0;
  bool seen = false;
  int32_t valueMultiplier = 0;
  std::string shopBanner, popUpBanner, miniIcon;
  PromotionLayout promotionLayout = PromotionLayout::Center;
  std::vector<int32_t> promotionDisplay;
  UserPromotionReward userPromotionReward;

  // The gem price as whole gems.
  int32_t GemPrice() const { return static_cast<int32_t>(price); }
};

using PromotionRef = std::shared_ptr<UserPromotions>;

// One promotion object of the backend as a record; wrong kinds read as
// their defaults, and each is logged with its key.
UserPromotions ParsePromotion(const nlohmann::json& promotionToken);

// The passive views the manager fills: the mini icons and shop items (by
// slot index), the carousel, the slide, the popup, the popup queue
// (PopUpManager) and the side-icon layout (MiniIconManager). A tap on an
// icon or item queues that promotion's popup through QueuePromotionPopup.
class PromotionViews {
 public:
  virtual ~PromotionViews() = default;
  virtual int32_t MiniIconCount() const = 0;
  virtual int32_t ShopItemCount() const = 0;
  virtual void SetMiniIcon(int32_t slot, const UserPromotions* promotion, const std::string& timeText) = 0;  // null: hide
  virtual void SetMiniIconTime(int32_t slot, const std::string& timeText) = 0;
  virtual void SetShopItem(int32_t slot, const UserPromotions* promotion, const std::string& timeText) = 0;  // null: hide
  virtual void SetShopItemTime(int32_t slot, const std::string& timeText) = 0;
  virtual void SetShopItemsActive(bool active) = 0;
  virtual void AddToCarousel(const UserPromotions& promotion) = 0;
  virtual void RemoveFromCarousel(const std::string& id) = 0;
  virtual void ClearCarousel() = 0;
  virtual void InitializeCarousel(bool isReinitialize) = 0;
  virtual void OpenCarousel(const std::string& id) = 0;
  virtual void ChangeCarousel(const std::string& id) = 0;
  // The slide takes only plain offers.
  virtual void AddToSlide(const UserPromotions& promotion) = 0;
  virtual void RemoveFromSlide(const std::string& id) = 0;
  virtual void ClearSlide() = 0;
  virtual bool SlideActive() const = 0;
  virtual void SetPopupFields(const UserPromotions& promotion, const std::string& timeText, bool playAnimation) = 0;
  virtual void ResetPopup() = 0;
  virtual void SetPopupBlocker(bool active) = 0;
  virtual void ClosePopup() = 0;
  // A gem offer queues with its whole-gem price; the others as a showcase.
  virtual void AddPopupToQueue(const UserPromotions& promotion, bool isGemOffer, int32_t price) = 0;
  virtual void ClearPopupQueue() = 0;
  virtual void CheckNextPopup() = 0;
  virtual void InitializeMiniIcons() = 0;
  virtual void ReleaseIcon(const std::string& id) = 0;
};

class PromotionManager final : public platform::engine::Behaviour,
                               public core::PromotionServices,
                               public core::PromotionTriggerServices {
 public:
  static constexpr int32_t MAX_PROMOTION_SHOW_AMOUNT = 2, MAX_PROMOTION_SHOP_AMOUNT = 20;
  static constexpr const char* PROMOTION_SHOWN = "promotionshown_";
  static constexpr int32_t kFirstOfferNotification = 9001, kSecondOfferNotification = 9002;

  static PromotionManager* Instance();

  // The scene's set-up: links the views and the flow and starts the timer.
  void Initialize(PromotionViews* views, EconomyContext context);

  void InitializePromotionData(const nlohmann::json& availablePromotions) override;
  std::vector<std::string> PromotionIds() const override;
  bool CheckIfPromotionSavedToPrefs(const std::string& promotionID) const override;
  void CheckTriggeredPromotion(const nlohmann::json& rewardData) override;

  void InitializePromotionsUI();
  void RefreshPromotions();
  // The countdown text of `expireDate` (mini icon or shop tags); at expiry
  // the given promotion leaves its places and the empty text is returned.
  std::string SetTimeText(int64_t expireDate, bool isMiniIcon, const PromotionRef& promotion);
  PromotionRef GetUserPromotion(const std::string& promotionId) const;
  int32_t UnclaimedPromotionsListCount() const { return static_cast<int32_t>(unclaimedPromotionsList.size()); }
  void SetShopPromotionsActive(bool active);
  // Starts the 1 s timer (once, however often asked) or cancels it.
  void StartPromotionCounters(bool startTimers);
  void SetPromotionTimers();
  // The tap on a mini icon or shop item: queues the promotion's popup.
  void QueuePromotionPopup(const std::string& promotionId);

  // Fills and opens the popup; every opening (the carousel's switches too)
  // is logged as the offer's "iap_impression".
  void OpenPromotionPopup(const std::string& promotionId, bool isFirstOpen);
  // The popup queue shows the promotion: its "iap_clicked", before the opening.
  void LogPromotionClicked(const std::string& promotionId) const;
  void ChangePromotionPopupFromCarousel(const std::string& promotionId, const std::string& productId);
  void OnMainPopupClosed() { currentOpenPromotion.reset(); }
  // Each switch to the battle page outside the tutorial: the popup queue's next.
  void OnNavigateToBattlePage() {
    if (views_) views_->CheckNextPopup();
  }
  void ClosePromotionPopup();
  platform::task::Task<void> ClaimGemPromotion(std::string productID);
  void LogPromotionPurchase(const std::string& promotionId);
  void IssueSpecialOffersNotifications();

  std::map<std::string, PromotionRef> promotionsDictionary;
  std::vector<PromotionRef> unclaimedPromotionsList;
  std::map<std::string, int32_t> miniPopupDictionary, promotionShopDictionary;  // id -> slot
  std::map<int32_t, int64_t> miniIconExpireTime;  // slot -> its CurrentExpireTime
  core::PriorityQueue<PromotionRef, int32_t> promotionMiniIconQueue, promotionMiniIconBacklog, promotionShopItemQueue,
      promtoionShowcaseQueue;
  std::optional<std::string> currentOpenPromotion;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  enum class Path { Load, Refresh, Trigger };
  void Load(const nlohmann::json& promotions, Path path);
  void ShowcaseCheck(const PromotionRef& promotion);
  void AddNextPromotion();
  void AddPromotionToQueue(const UserPromotions& promotion);
  void PlaceMiniIcons(bool triggered);
  void PlaceShopItems();
  bool SetPromotionMiniIcon(const PromotionRef& promotion, int32_t slot);
  void SetPromotionShopItem(const PromotionRef& promotion, int32_t slot);
  void ShowBacklogPromotion(int32_t freedSlot);
  // Takes the promotion off its icon, item, carousel page and slide entry;
  // returns the freed icon slot, if any.
  std::optional<int32_t> Unplace(const UserPromotions& promotion, bool fromCarouselAndSlide);
  void RemoveUnclaimed(const std::string& id);
  // "iap_clicked" (or "iap_impression") of one promotion on the current page.
  void LogOffer(bool clicked, const UserPromotions& promotion) const;
  void FreeNotificationSlot(const std::string& id);
  void CheckIfSameUnitAbilityPackExist(const UserPromotions& record);
  std::optional<int32_t> FreeSlot(int32_t count, const std::map<std::string, int32_t>& used) const;
  int64_t Now() const;

  PromotionViews* views_ = nullptr;
  EconomyContext context_;
  bool registered_ = false;
};

}  // namespace meta::economy
