// What the foundation needs of the live-operations subsystem: the season pass
// (meta/liveops SeasonPassManager) and the themed event (ThematicLiveOpsManager):
// the credits the reward grant hands it and the scene the flow controller
// loads over the main menu while it runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core {

class SeasonPassServices {
 public:
  virtual ~SeasonPassServices() = default;
  virtual void SetToken(int32_t amount) = 0;
  virtual void SetUserIsPremium(bool isPremium) = 0;
  virtual void InitializeSeasonPassData(int32_t tokens, const std::vector<bool>& freeSeasonPassStates,
                                        const std::vector<bool>& premiumSeasonPassStates) = 0;
};

// The themed event's credit hooks: the reward grant (meta/economy) calls them
// for every reward it writes, amounts of 0 included (ignored there).
class ThematicRewardHooks {
 public:
  virtual ~ThematicRewardHooks() = default;
  virtual void SoftCurrencyGained(int32_t amount, const std::string& source, const std::string& subSource) = 0;
  virtual void HardCurrencyGained(int32_t amount, const std::string& source, const std::string& subSource) = 0;
  virtual void EventTokenGained(int32_t amount) = 0;
  // `rarity` is 0, 1 or 2.
  virtual void CollectionCardGained(int32_t rarity, int32_t amount, const std::string& source,
                                    const std::string& subSource) = 0;
};

// The themed event's own scene (scene 6), loaded additively over the main
// menu by the flow controller after every main-menu load while the player's
// data holds a running themed event. Provided by the program that builds the
// scenes; without it no themed scene loads.
class ThematicEventScene {
 public:
  virtual ~ThematicEventScene() = default;
  // The player's data holds a themed event (PlayerLists().IsLiveOpsActive).
  virtual bool IsLiveOpsActive() const = 0;
  // Starts the additive load (not awaited); false when it could not start.
  virtual bool LoadAdditively() = 0;
};

}  // namespace core
