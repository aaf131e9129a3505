// The themed event's screens as its managers drive them: the menu entry on
// the events page, the roulette, the collection, the shop and the quest
// screen, and the started and announcement popups (through the controller's
// hooks). The pass road is a progression::IPassPanel. Every operation has an
// empty default, so a view shows nothing it does not override; the screens
// implement what they show. Views are passive: they never call the backend.
// A button the view raises is bound through the manager's setters listed
// here; while a manager's request runs it turns the view's buttons off.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/enums.h"
#include "core/lobby/menu_records.h"
#include "core/player_records.h"

namespace meta::progression {
class BaseQuest;
struct CompositeQuest;
}  // namespace meta::progression

namespace meta::liveops {

using core::GameModeEventReward;
using RouletteReward = core::lobby::RouletteReward;

// The themed event's card on the events page.
class IThematicLiveOpsMenuEntry {
 public:
  virtual ~IThematicLiveOpsMenuEntry() = default;
  virtual void SetHeader(const std::string&) {}
  virtual void SetTimerText(const std::string&) {}
  virtual void SetGrayScale(bool) {}
  virtual void SetResourceInfosEnabled(bool) {}
  // One balance of the entry: the hard (true) or the soft currency.
  virtual void SetResourceInfo(bool isHard, const std::string& name, const std::string& amount) {}
  // Replaces the tap of the entry and of its rules button (an empty action hides the rules button).
  virtual void SetButtonOnClick(std::function<void()> main, std::function<void()> rules) {}
};

// The roulette screen (with the spin result and the token shop).
class IThematicLiveOpsRoulettePanel {
 public:
  virtual ~IThematicLiveOpsRoulettePanel() = default;
  virtual void SetCanvasEnabled(bool) {}
  virtual void SetRouletteRewards(const std::vector<RouletteReward>&) {}
  // One spin, ten spins, the milestone claim, the token shop's offer i and its advert button.
  virtual void SetButtonsOnClick(std::function<void()> oneSpin, std::function<void()> tenSpins,
                                 std::function<void()> milestone, std::function<void(int32_t)> buyOffer,
                                 std::function<void()> advert) {}
  // The one-spin, ten-spin, back, token shop and rewards buttons.
  virtual void SetButtonsInteractable(bool) {}
  virtual void SetCurrentTokenAmount(int32_t) {}
  // The milestone road shown (false: hidden, as for a road without milestones).
  virtual void SetMilestoneRoadActive(bool) {}
  virtual void SetMilestoneRewardButtonInteractable(bool) {}
  // Text "total/next"; the fill is `fill` (0..1).
  virtual void SetMilestoneSlider(int32_t totalSpin, int32_t nextSpinRequired, float fill) {}
  // The current milestone's reward and the ones after it.
  virtual void SetMilestonePanel(const std::vector<GameModeEventReward>& rewards, int32_t current) {}
  virtual void SetMilestoneComplete() {}
  // The spin's results in order ({"index", "rewards"}); `shownIndex` the slot the wheel stops on.
  virtual void ShowSpinResults(const nlohmann::json& results, int32_t shownIndex) {}
  // The token shop's offers: (price, tokens) and whether the player's gems cover each.
  virtual void SetTokenOffers(const std::vector<std::pair<int32_t, int32_t>>& offers, const std::vector<bool>& affordable) {}
  virtual void SetTokenShopInteractable(bool) {}
  virtual void SetAdButtonActive(bool) {}
  virtual void SetTexts(const std::string& purchasePopup, const std::string& advert, const std::string& milestoneTooltip) {}
  virtual void SetTimerText(const std::string&) {}
};

// The collection screen: rarity 0, 1 and 2 as three gift boxes.
class IThematicLiveOpsCollectionPanel {
 public:
  virtual ~IThematicLiveOpsCollectionPanel() = default;
  virtual void SetCanvasEnabled(bool) {}
  virtual void SetGiftBoxToken(int32_t rarity, int32_t token) {}
  virtual void SetOrnamentAmount(int32_t rarity, int32_t count) {}
  // A full set: the box in colour, its exchange button runs `onClaim`.
  virtual void CompleteOrnamentSetState(int32_t rarity, std::function<void()> onClaim) {}
  // Short of a set: the box grey, its exchange button off.
  virtual void InCompleteOrnamentSetState(int32_t rarity) {}
  virtual void SetNewOrnamentAnimAmount(int32_t rarity, int32_t amount) {}
  // The exchange, back and information buttons.
  virtual void SetButtonsClickable(bool) {}
  virtual void SetTimerText(const std::string&) {}
};

// A shop offer bought with the event's hard currency.
struct CurrencyOffer {
  int32_t offerIndex = 0, limit = 0, price = 0, claimCount = 0;
  bool unlocked = false;
  GameModeEventReward reward;
};
// A shop offer bought with gems (collection items, alone or in a bundle).
struct GemOffer {
  int32_t offerIndex = 0, limit = 0, claimCount = 0, price = 0;
  bool unlocked = false;
  std::string name, assetRef;
  std::vector<GameModeEventReward> rewards;
};

// The shop screen.
class IThematicLiveOpsShopPanel {
 public:
  virtual ~IThematicLiveOpsShopPanel() = default;
  virtual void SetCanvasEnabled(bool) {}
  virtual void SetTitles(const std::string& shop, const std::string& deals) {}
  // Gold, gems or the hard currency; other types are ignored.
  virtual void SetCurrencyText(core::GenericRewardType, int32_t) {}
  // The unlocked currency offers; a tile's confirmed purchase calls `buy(offerIndex)`.
  virtual void SetCurrencyOfferItems(const std::vector<CurrencyOffer>& offers, std::function<void(int32_t)> buy) {}
  // The collection-offer tiles, in order; a tile's confirmed purchase calls `buy(offerIndex)`.
  virtual void SetCollectionOfferItems(const std::vector<GemOffer>& offers, std::function<void(int32_t)> buy) {}
  virtual void UpdateLimitedCardOffer(int32_t index, const CurrencyOffer& offer) {}
  // The confirm and bundle popups' buy buttons.
  virtual void SetPurchaseButtonsInteractable(bool) {}
  virtual void ClosePurchasePopups() {}
  virtual void SetEventPassButton(std::function<void()> onClick, bool isPremium) {}
  virtual void SetTimerText(const std::string&) {}
};

// A quest as the quest screen shows it: a plain quest, a composite or a
// composite's sub-quest (`parentId` set).
struct ThematicQuestRow {
  std::string id, parentId;
  const progression::BaseQuest* quest = nullptr;       // plain quests and sub-quests
  const progression::CompositeQuest* composite = nullptr;
};

// The themed quest screen.
class IThematicLiveOpsQuestPanel {
 public:
  virtual ~IThematicLiveOpsQuestPanel() = default;
  virtual void SetCanvasEnabled(bool) {}
  // Every quest row; `claim(questId, subQuestId)` is a finished row's claim,
  // `buyPass` a locked premium row's button.
  virtual void PopulateQuestPanel(const std::vector<ThematicQuestRow>& rows, bool isPremium,
                                  std::function<void(std::string, std::string)> claim, std::function<void()> buyPass) {}
  // Rows whose progress changed.
  virtual void UpdateQuests(const std::vector<ThematicQuestRow>& rows, bool isPremium) {}
  virtual void SetQuestClaimed(const std::string& questId, const std::string& subQuestId) {}
  // The rows' claim buttons usable or not (off while a claim runs).
  virtual void SetClaimButtonsInteractable(bool) {}
  // The quest tab's badge (shown when count > 0).
  virtual void SetEventPin(int32_t count) {}
  virtual void SetTimerText(const std::string&) {}
};

}  // namespace meta::liveops
