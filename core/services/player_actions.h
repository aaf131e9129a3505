// What the player actions and the day-end syncs (backend/user) ask of the
// subsystems above them: the flow controller's reconnection and refresh
// events, the matchmaking and social clients, the economy, the shop and the
// quest manager, and the economy's chest catalogue. Each is optional: where
// none is provided the action does its backend work without it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/enums.h"
#include "core/player_records.h"

namespace core {

// The flow controller's share (ConnectionManager).
class PlayerActionFlow {
 public:
  virtual ~PlayerActionFlow() = default;
  // Connects to the running match, with the reconnection panel shown when asked.
  virtual void CheckSceneLoadAndConnectToGameSession(bool showReconnectionPanel) = 0;
  virtual void SetUserNameSet() = 0;
  virtual void InvokeDayEndRefreshEvent() = 0;
  virtual void InvokeDayEndQuestRefreshEvent() = 0;
};

// The matchmaking client (GameliftClient).
class OngoingMatchClient {
 public:
  virtual ~OngoingMatchClient() = default;
  // Stores the match's session and server for the coming connection; true
  // when the object carried a session ("GameSessionInfo" as an object).
  virtual bool CheckOngoingMatchOnMatchmaking(const nlohmann::json& match) = 0;
};

// The social service client (SocialClient).
class SocialSyncClient {
 public:
  virtual ~SocialSyncClient() = default;
  // Sends the player's avatar, trophies, id and name to the social service.
  virtual void SocialApiSyncData() = 0;
};

// The economy (EconomyManager): currency changes with their analytics.
class EconomyServices {
 public:
  virtual ~EconomyServices() = default;
  virtual void SpendGem(int32_t amount, const std::string& source, const std::string& subSource) = 0;
  virtual void SpendGold(int64_t amount, const std::string& source, const std::string& subSource) = 0;
  // `effectAlreadyShown`: no fly-in from the economy.
  virtual void GainGem(int32_t amount, const std::string& source, const std::string& subSource,
                       bool effectAlreadyShown, bool zeroToHeroClaim) = 0;
  virtual void GainGold(int32_t amount, const std::string& source, const std::string& subSource,
                        bool effectAlreadyShown, bool zeroToHeroClaim) = 0;
  // The top bar's gold fly-in, then its gem fly-in, both in instant mode,
  // each ending with the resource panel's update.
  virtual void AnimateGoldAndGem(int32_t gold, int32_t gem) = 0;
  // Season pass tokens: only their fly-in (the pass keeps the count).
  virtual void GainToken(int32_t amount) = 0;
};

// The shop (ShopManager).
class ShopActionServices {
 public:
  virtual ~ShopActionServices() = default;
  virtual const std::vector<ChestPack>& ChestPacks() const = 0;
  virtual void ChestPopupSetButtonsActive(bool active) = 0;
  // Grants the chest's rewards (source "Shop", the chest name as sub-source)
  // and closes the chest popup.
  virtual void ShowPurchasedChestReward(const nlohmann::json& rewards, const std::string& chestName) = 0;
  // Copies the player's daily deals into the shop (marks a refresh in progress).
  virtual void RefreshDailyShopData() = 0;
  virtual void InstantiateDailyDeals() = 0;
  virtual void SetRefreshing(bool refreshing) = 0;
};

// The quest manager's event (QuestManager).
class QuestRefreshEvents {
 public:
  virtual ~QuestRefreshEvents() = default;
  virtual void InvokeDailyRefreshUsedEvent() = 0;
};

// The content hub's chests (ResourceManager.Chests).
class ChestCatalogue {
 public:
  virtual ~ChestCatalogue() = default;
  // The chest's kind; none for an id the catalogue does not hold.
  virtual std::optional<ChestName> ChestNameOf(const std::string& chestId) const = 0;
};

}  // namespace core
