// The menu's side of the reward grant: meta::economy::RewardManager shows
// every grant (a chest after a match, the trophy road, mail, quests, the
// season pass, the shop) through these two popups, the loose rewards first,
// then one chest at a time. Installed on the manager while the menu scene
// lives; a scene that goes with a chain still open hands the chain on, so
// the grant is written all the same. Main thread only.
#pragma once

#include <functional>

#include "meta/economy/reward_manager.h"
#include "platform/engine/behaviour.h"

namespace platform::engine {
class Runtime;
}
namespace platform::ui {
class RectTransform;
}

namespace menu::economy {

class ChestRewardClaimPopup;
class RewardClaimPopup;

class MenuRewardPopups final : public platform::engine::Behaviour, public meta::economy::RewardPopups {
 public:
  RewardClaimPopup* rewardPopup = nullptr;
  ChestRewardClaimPopup* chestPopup = nullptr;
  // The names of the themed event's soft and hard currencies.
  std::function<std::string(bool hard)> currencyName;

  // Installs this object on `rewards` until it is destroyed.
  void Install(meta::economy::RewardManager& rewards);

  void ShowLooseRewards(const meta::economy::LooseRewards& rewards, bool isShopItem, bool claimAllMode,
                        bool isSeasonPassItem, std::function<void()> next) override;
  void ShowChest(const meta::economy::ChestRewards& chest, bool isSeasonPassItem, std::function<void()> next) override;

 protected:
  void OnDestroy() override;

 private:
  // `next` runs once, whichever way it is reached.
  std::function<void()> Once(std::function<void()> next);

  meta::economy::RewardManager* rewards_ = nullptr;
  std::shared_ptr<std::function<void()>> pending_;
};

// Both popups under `overlayParent` and their installer. `tutorialFinished`
// tells the chest popup whether to run its tutorial release.
MenuRewardPopups* BuildRewardPopups(platform::engine::Runtime& runtime, platform::ui::RectTransform& overlayParent,
                                    meta::economy::RewardManager& rewards, std::function<bool()> tutorialFinished);

}  // namespace menu::economy
