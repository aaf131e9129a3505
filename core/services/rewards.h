// The reward grant as the features see it: every backend answer that gives
// the player something goes through it (RewardManager, meta/economy). It
// parses the answer's reward object, shows the reward popups one after
// another and writes the rewards into the local model when the last closes.
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace core {

class RewardGrantServices {
 public:
  virtual ~RewardGrantServices() = default;
  // The usual grant: parse, show the popups, write when the last one closes.
  // The three flags reach the first popup only.
  virtual void ParseRewards(const nlohmann::json& data, const std::string& source, const std::string& subSource,
                            bool isShopItem = false, bool claimAllMode = false, bool isSeasonPassItem = false) = 0;
  // The same; returns the number of popups planned.
  virtual int32_t ParseRewardsWithRewardAmount(const nlohmann::json& data, const std::string& source,
                                               const std::string& subSource, bool isShopItem = false,
                                               bool claimAllMode = false, bool isSeasonPassItem = false) = 0;
  // Parse and write at once, no popup and no OnPopupEnded.
  virtual void ParseRewardsWithoutPopup(const nlohmann::json& data, const std::string& source,
                                        const std::string& subSource, bool isZeroToHeroMissionClaim = false) = 0;
  // The post-match ad chest: popups only (the reloaded player already holds
  // the rewards).
  virtual void ParseRewardsOutsideMainMenu(const nlohmann::json& data, const std::string& source,
                                           const std::string& subSource) = 0;
  virtual void SetConfigs(bool dontShowCurrencyAnimation) = 0;
  virtual void ResetConfigs() = 0;
  // Run once when the last popup of the current grant has closed.
  virtual void SetOnPopupEnded(std::function<void()> onPopupEnded) = 0;
};

}  // namespace core
