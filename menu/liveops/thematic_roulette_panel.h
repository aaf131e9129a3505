// The themed event's roulette screen and its token popup, both filled by the
// event's roulette manager (meta::liveops::ThematicLiveOpsRouletteManager).
//
// ThematicLiveOpsRoulettePanel: an idle strip of the roulette's rewards that
// glides left, the one-spin and ten-spin buttons, the token count, the
// milestone bar with the current milestone's reward and the following ones,
// and the buttons to the token popup and the rules. A spin's results play
// on the roulette spin screen (core::RouletteSpinServices), themed, with the
// slot under the pin showing the last result.
//
// RouletteCurrencyPurchasePopup: packs of spin tokens for gems and one grant
// of tokens for watching an advert.
//
// Views only: every button runs the action its manager bound (each binder
// replaces its own earlier action); while a request runs the manager turns
// the buttons off. Objects: "ThematicLiveOpsRoulettePanel" ("Strip/Slot<i>",
// "OneSpinButton", "MultipleSpinsButton", "BackButton", "TokenShopButton",
// "RewardsPopupButton", "RulesButton", "Milestone" (...)) and
// "RouletteCurrencyPurchasePopup" ("Pack<i>", "AdWatchButton", "CloseButton",
// "NegativeSpace"). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "menu/economy/shop_tiles.h"
#include "meta/liveops/thematic_liveops_views.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace battle::screen {
class Tooltip;
}
namespace menu::liveops {
class InfiniteScroll;
}

namespace menu::liveops {
class RobustEventInfoPopup;
}

namespace menu::liveops {

using menu::economy::OneAction;
using menu::economy::RewardSlot;
using menu::economy::ShopContent;

class RouletteCurrencyPurchasePopup final : public platform::engine::Behaviour {
 public:
  static constexpr platform::Color kAffordable{1, 1, 1, 1}, kUnaffordable{1, 0, 0, 1};
  static RouletteCurrencyPurchasePopup* Create(platform::ui::RectTransform& parent, int32_t packs = 3);

  void SetCanvasEnabled(bool enabled);
  bool IsOpen() const;
  // Pack `index` shows `amount` tokens for `price` gems; its button calls
  // onClick(index). An index past the packs grows the row (logged).
  void SetButton(std::function<void(int32_t)> onClick, int32_t price, int32_t amount, int32_t index);
  // Pack `index`'s button calls onClick(index) (replacing its earlier action).
  void BindPack(int32_t index, std::function<void(int32_t)> onClick);
  // Price i white when affordable, red otherwise.
  void SetPriceTextColor(const std::vector<bool>& affordables);
  // Every pack, the advert button and the dimmed area around the popup.
  void SetButtonsInteractable(bool interactable);
  void SetAdButton(std::function<void()> action) { ad_.Bind(adWatchButton, std::move(action)); }
  // The advert button's purple look while its tokens are untaken.
  void SetAdButtonState(bool active);
  bool adButtonPurple() const { return adPurple_; }

  platform::engine::GameObject* canvas = nullptr;
  std::vector<platform::ui::Button*> buttons;
  std::vector<platform::ui::Text*> amountTexts, priceTexts;
  platform::ui::Button *adWatchButton = nullptr, *negativeSpace = nullptr, *closeButton = nullptr;
  platform::ui::Text* watchAdText = nullptr;

 private:
  void AddPack();
  std::vector<OneAction> packs_;
  OneAction ad_;
  bool adPurple_ = false;
};

class ThematicLiveOpsRoulettePanel final : public platform::engine::Behaviour,
                                           public meta::liveops::IThematicLiveOpsRoulettePanel {
 public:
  // `content` gives the milestone rewards' card pictures; it must outlive the panel.
  static ThematicLiveOpsRoulettePanel* Create(platform::ui::RectTransform& parent, const ShopContent* content,
                                              int32_t slots = 8, int32_t followingMilestones = 3);

  // ---- meta::liveops::IThematicLiveOpsRoulettePanel ----
  void SetCanvasEnabled(bool enabled) override;
  // Slot i shows reward i and the strip glides; slots past the list are
  // hidden, a list longer than the strip grows it (logged).
  void SetRouletteRewards(const std::vector<meta::liveops::RouletteReward>& rewards) override;
  void SetButtonsOnClick(std::function<void()> oneSpin, std::function<void()> tenSpins, std::function<void()> milestone,
                         std::function<void(int32_t)> buyOffer, std::function<void()> advert) override;
  void SetButtonsInteractable(bool interactable) override;
  void SetCurrentTokenAmount(int32_t amount) override;
  void SetMilestoneRoadActive(bool active) override;
  // On: the claim button takes taps and pulses (0.95 to 1.05); off: still at scale 1.
  void SetMilestoneRewardButtonInteractable(bool interactable) override;
  // "total/next"; the fill is shortened by the missing part of the bar.
  void SetMilestoneSlider(int32_t totalSpin, int32_t nextSpinRequired, float fill) override;
  // rewards[0] is the current milestone, the rest follow it; a last
  // milestone shines and hides the following group.
  void SetMilestonePanel(const std::vector<core::GameModeEventReward>& rewards, int32_t current) override;
  void SetMilestoneComplete() override;
  // The spin screen, themed: its strip stops on the roulette's reward
  // `shownIndex`, then one card (one result) or the row (more) flies in.
  // Nothing opens without roulette rewards or without a spin screen (logged).
  void ShowSpinResults(const nlohmann::json& results, int32_t shownIndex) override;
  void SetTokenOffers(const std::vector<std::pair<int32_t, int32_t>>& offers, const std::vector<bool>& affordable) override;
  void SetTokenShopInteractable(bool interactable) override { tokenPopup->SetButtonsInteractable(interactable); }
  void SetAdButtonActive(bool active) override { tokenPopup->SetAdButtonState(active); }
  void SetTexts(const std::string& purchasePopup, const std::string& advert, const std::string& milestoneTooltip) override;
  void SetTimerText(const std::string& text) override;

  // ---- the screen's own setters ----
  void SetAdText(const std::string& text);
  // The same text on the token button and in the token popup.
  void SetPurchasePopupTexts(const std::string& text);
  // The milestone information button opens the tooltip with `text` (replacing the earlier binding).
  void SetMilestoneTooltip(const std::string& text);
  void SetRewardsPopupButtonOnClick(std::function<void()> action) { rewardsPopup_.Bind(rewardsPopupButton, std::move(action)); }
  void SetTokenShopButtonOnClick(std::function<void()> action) { tokenShop_.Bind(tokenShopButton, std::move(action)); }
  bool IsOpen() const;
  bool Drifting() const;

  // What the last spin granted, as the spin screen shows it ("gold 120, unit_ice x4, ...").
  std::string lastGranted;
  int32_t lastShownIndex = -1;

  platform::engine::GameObject* canvas = nullptr;
  platform::ui::Text *timerText = nullptr, *oneSpinUpperText = nullptr, *oneSpinLowerText = nullptr,
                     *multipleSpinUpperText = nullptr, *multipleSpinLowerText = nullptr, *availableTokenText = nullptr,
                     *spinCountText = nullptr, *moreTokenButtonText = nullptr, *currentMilestoneAmountText = nullptr;
  std::vector<RewardSlot*> spinRewardObjects;
  platform::ui::RectTransform* strip = nullptr;
  // On the strip's window: the idle drift, the drag and the wrap.
  menu::liveops::InfiniteScroll* scroll = nullptr;
  platform::ui::Button *backButton = nullptr, *tokenShopButton = nullptr, *rewardsPopupButton = nullptr,
                       *rulesButton = nullptr, *oneSpinButton = nullptr, *multipleSpinsButton = nullptr,
                       *milestoneRewardButton = nullptr, *milestoneInfoButton = nullptr;
  platform::engine::GameObject *milestoneRoad = nullptr, *nextRewardsParent = nullptr, *completedTickObj = nullptr,
                               *shineVfx = nullptr;
  platform::ui::Image* currentMilestoneRewardImage = nullptr;
  std::vector<platform::ui::Image*> milestoneRewardIcons;
  std::vector<platform::ui::Text*> milestoneRewardAmounts;
  platform::ui::RectTransform *fillRectParent = nullptr, *fillRect = nullptr;
  battle::screen::Tooltip* milestoneInfoTooltip = nullptr;
  // The rewards list the rewards button opens: each slot's reward and its
  // chance, highest first ("ThemedRouletteRewardsPopup").
  menu::liveops::RobustEventInfoPopup* rewardsPopup = nullptr;
  RouletteCurrencyPurchasePopup* tokenPopup = nullptr;

 protected:
  void OnDestroy() override;

 private:
  void SetMilestoneReward(const core::GameModeEventReward& reward, platform::ui::Image& image, platform::ui::Text& text);
  void AddFollowingIcon();
  void AddSlot();

  const ShopContent* content_ = nullptr;
  std::vector<core::GameModeEventReward> rewards_;
  std::function<void(int32_t)> buyOffer_;
  OneAction one_, ten_, milestone_, tooltip_, rewardsPopup_, tokenShop_, back_, rules_;
  platform::tween::Sequence strobe_;
};

}  // namespace menu::liveops
