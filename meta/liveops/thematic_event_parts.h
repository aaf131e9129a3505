// The themed event's collection, quests and shop, each set up by
// ThematicLiveOpsManager from its block of the event's lobby object and the
// player's event object.
//
//   - ThematicLiveOpsCollectionManager: items of rarity 0, 1 and 2; six make
//     a set; the first set of a rarity raises OnCollectionCompleted once per
//     load; a set is exchanged through the backend for the reward it grants.
//   - ThematicLiveOpsQuestManager: plain and composite quests (sub-quests),
//     advanced locally as the player acts (through ThematicLiveOpsQuestTracker,
//     the class-wide core::ThematicQuestTracker while it exists) and claimed
//     through the backend.
//   - ThematicLiveOpsShopManager: currency offers for the event's hard
//     currency and gem offers of collection items, the last three unlocked
//     ones on the screen.
//
// A request keeps its buttons unusable until its answer has been handled; a
// refused or failed one changes nothing. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/economy_listeners.h"
#include "meta/liveops/thematic_liveops_views.h"
#include "meta/progression/quest_records.h"
#include "meta/progression/pass_interfaces.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"

namespace core {
class User;
}

namespace meta::liveops {

class ThematicLiveOpsCollectionManager final : public platform::engine::Behaviour {
 public:
  static constexpr int32_t ORNAMENT_SET = 6;

  void Bind(IThematicLiveOpsCollectionPanel* panel, progression::FlowSource flow);
  // "collections": per rarity in order, "exchange_token_count". Throws when malformed.
  void InitializeCollectionLobbyData(const nlohmann::json& collectionData);
  // "collection": per rarity in order, "count" and "completed". Throws when malformed.
  void InitializeCollectionUserData(const nlohmann::json& collectionData);
  void InitializeCollectionCanvasUI();
  void OpenPanel();
  // Adds (or, negative, removes) items of a rarity; rarities outside 0..2 are ignored.
  void OnCollectionItemGained(int32_t rarity, int32_t amount);
  platform::task::Task<void> ClaimSend(int32_t rarity);
  void SetTimerText(const std::string& text) { panel_->SetTimerText(text); }
  bool busy() const { return busy_ > 0; }

  std::array<int32_t, 3> tokenResource{}, ornamentResource{};
  std::array<bool, 3> ornamentCompleted{};
  std::function<void()> OnCollectionCompleted;
  std::function<void(int32_t rarity)> progressCollectionQuest;
  std::string eventName;

 protected:
  void OnDestroy() override;

 private:
  void ShowBox(int32_t rarity);

  IThematicLiveOpsCollectionPanel* panel_ = nullptr;
  IThematicLiveOpsCollectionPanel noPanel_;
  progression::FlowSource flow_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  int busy_ = 0;
};

class ThematicLiveOpsQuestManager final : public platform::engine::Behaviour {
 public:
  struct ThematicBaseQuestData {
    std::string id;
    std::unique_ptr<progression::BaseQuest> quest;
  };
  struct ThematicCompositeQuestData {
    std::string id;
    std::unique_ptr<progression::CompositeQuest> quest;
  };
  struct ThematicCompositeSubQuestData {
    std::string parentId, id;
    progression::BaseQuest* quest = nullptr;  // owned by its composite
  };

  // `player` holds the daily refresh time the quest timer counts down to.
  void Bind(IThematicLiveOpsQuestPanel* panel, progression::FlowSource flow, std::function<core::User*()> player);
  // Builds the lists from the player's "quests": locked quests and kinds other
  // than 0 and 1 are skipped. Throws on an element without "quest_type" or
  // "is_locked", or one the quest builder rejects (the ones before it stay).
  void InitializeQuestLobbyData(const nlohmann::json& questData);
  void InitializeQuestPanel();
  void SetMainQuestPanel(bool active) { panel_->SetCanvasEnabled(active); }
  void StartQuestTimer();

  platform::task::Task<void> CompleteEventQuest(std::string questId, std::string subQuestId);
  void ProgressQuest(core::QuestTypes type, int32_t amount);
  void ProgressQuest(core::QuestTypes type, int32_t amount, int32_t rarity);
  // The cards of one grant: ObtainUnit and ObtainHero by their rarity (4: any),
  // ObtainCardFromFaction by its faction; each quest advances once.
  void ProgressCardGains(const core::ThematicQuestTracker::CardGains& units,
                         const core::ThematicQuestTracker::CardGains& heroes);
  void ProgressCompositeQuest(const std::string& parentId, int32_t amount);
  void ProgressBuyEventPassQuest();
  // Quests finished and not yet claimed (allowed for this player).
  int32_t CountClaimable() const;
  bool busy() const { return busy_ > 0; }

  std::vector<ThematicBaseQuestData> ThematicLiveOpsBaseQuests;
  std::vector<ThematicCompositeQuestData> ThematicLiveOpsCompositeQuests;
  std::vector<ThematicCompositeSubQuestData> ThematicLiveOpsCompositeSubQuests;
  std::function<bool()> IsUserPremium;
  std::function<void()> OpenBuyPassPanel;
  static inline int32_t unclaimedQuestCount = 0;

 protected:
  void OnDestroy() override;

 private:
  std::vector<ThematicQuestRow> Rows() const;
  bool Premium() const { return IsUserPremium && IsUserPremium(); }
  void Recount();
  void Refresh(const std::vector<ThematicQuestRow>& rows);

  IThematicLiveOpsQuestPanel* panel_ = nullptr;
  IThematicLiveOpsQuestPanel noPanel_;
  progression::FlowSource flow_;
  std::function<core::User*()> player_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  int busy_ = 0;
};

// The class-wide entry of themed quest progress: forwards to the current
// quest manager (provided as core::ThematicQuestTracker while one lives).
class ThematicLiveOpsQuestTracker final : public core::ThematicQuestTracker {
 public:
  static inline ThematicLiveOpsQuestManager* questManager = nullptr;
  void ProgressQuest(core::QuestTypes type, int64_t amount) override;
  void ProgressCardGains(const CardGains& unitRewards, const CardGains& heroRewards) override;
  static void ProgressQuest(core::QuestTypes type, int32_t amount, int32_t rarity);
};

class ThematicLiveOpsShopManager final : public platform::engine::Behaviour, public core::CurrencyEventListener {
 public:
  void Bind(IThematicLiveOpsShopPanel* panel, progression::FlowSource flow);
  // Throws when malformed.
  void InitializeShopLobbyData(const nlohmann::json& currencyOffers, const nlohmann::json& gemOffers);
  void SetTitles(const std::string& shopTitle, const std::string& dealTitle) { panel_->SetTitles(shopTitle, dealTitle); }
  // Throws when a player list is longer than the lobby's.
  void InitializeShopUserData(const nlohmann::json& shopUserData, int32_t currency);
  // The last three unlocked gem offers (fewer when fewer are unlocked).
  void InitializeGemOffers();
  void InitializeCurrencyOffers();
  void InitializeEventPassButton(std::function<void()> onClick, bool isPremium);
  void SetEventPassButtonState(bool isPremium) { panel_->SetEventPassButton(passButton_, isPremium); }
  void OpenPanel() { panel_->SetCanvasEnabled(true); }
  void ClosePanel() { panel_->SetCanvasEnabled(false); }
  void SetTimerText(const std::string& text) { panel_->SetTimerText(text); }

  platform::task::Task<void> PurchaseShopItemByCurrency(int32_t itemIndex);
  platform::task::Task<void> PurchaseShopItemByGem(int32_t itemIndex);
  void UpdateCurency(int32_t amount);
  void AddCurrency(int32_t gainedAmount);
  int32_t GetCurrency() const { return hardCurrency; }
  // core::CurrencyEventListener: the gold and gem balances shown follow.
  void UpdateCurrencyEvent(core::GenericRewardType currency, int32_t balance) override;
  bool busy() const { return busy_ > 0; }

  std::vector<CurrencyOffer> currencyOffers;
  std::vector<GemOffer> gemOffers;
  std::vector<GemOffer> shownGemOffers;
  int32_t hardCurrency = 0;
  std::function<void(int32_t)> CurrencyChanged;
  std::string eventName;
  struct Hooks {
    std::function<int32_t()> gems, gold;
    std::function<void()> openNotEnoughGems;
    std::function<void(int32_t price)> spendGems;
  } hooks;

 protected:
  void OnDestroy() override;

 private:
  IThematicLiveOpsShopPanel* panel_ = nullptr;
  IThematicLiveOpsShopPanel noPanel_;
  progression::FlowSource flow_;
  std::function<void()> passButton_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  int busy_ = 0;
};

}  // namespace meta::liveops
