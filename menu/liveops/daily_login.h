// The daily login rewards on the settings hub's daily-login page: one day
// card per reward of the player's list (User.DailyLoginRewards, which the
// backend opens day by day), marked claimed or claimable, a claim through the
// backend when a claimable card is tapped, and the uncollected flag with the
// daily tab's badge.
//
// Object names under the page: "DailyContents" holding "Day1" .. "DayN",
// each with "Background", "RewardLayout" (the reward's visual: "GoldReward",
// "GemReward", "ChestReward" with its button, "UnitCardReward",
// "HeroCardReward" or "EmojiReward"), "DayText", "ClaimedMark" and
// "ClaimButton"; the badge "DailyTabNotification".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/services/login_rewards.h"
#include "meta/economy/menu_economy.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"

namespace platform::engine {
class GameObject;
}
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui
namespace core {
struct UserDailyLoginRewards;
}
namespace menu::economy {
class ChestInfoPopup;
}

namespace menu::liveops {

// Card backgrounds by state.
inline constexpr const char* kClaimableDailyRewardBg = "daily_reward_bg_claimable";
inline constexpr const char* kDefaultDailyRewardBg = "daily_reward_bg";
inline constexpr const char* kDefaultSeventhDayDailyRewardBg = "daily_reward_bg_seventh";

class DailyContent final : public platform::engine::Behaviour {
 public:
  platform::ui::RectTransform* rewardLayout = nullptr;
  platform::engine::GameObject* claimedImageGameObject = nullptr;
  platform::ui::Button* claimButtonOnContent = nullptr;
  platform::ui::Image* contentBgImage = nullptr;
  platform::ui::Text* dayText = nullptr;
  bool isSeventhReward = false;
};

// A unit's picture whose button opens the unit's information.
class ManiacReward final : public platform::engine::Behaviour {
 public:
  void OpenUnitInfoPanel(int32_t unitIndex);
  // The unit information screen (index, is-unit, event id).
  std::function<void(int32_t, bool, const std::string&)> openInfoPanelFromOutsideEvent;
};

class DailyLoginManager final : public platform::engine::Behaviour, public core::DailyLoginRefresh {
 public:
  static DailyLoginManager* Instance();
  static bool HasUncollectedReward() { return hasUncollectedReward; }

  // Collects the cards, labels and binds them, fills and marks them.
  void Initialize();
  void SetDailyContent();
  void SetDailyContentUnlockStatus();
  void SetNotificationStatus();
  // Claims reward `itemIndex` (from 0) through the backend.
  platform::task::Task<void> OnDailyContentClaimButtonClicked(int32_t itemIndex);
  void HandleDailyLoginRefresh() override;
  // A new card for position `index` under `contentsRoot` (null without one).
  DailyContent* MakeCard(size_t index);

  meta::economy::FlowSource flow;
  // Where the card rows grow: a new card is made from the first one when
  // the list is longer than the cards placed.
  platform::ui::RectTransform* contentsRoot = nullptr;
  std::vector<platform::engine::GameObject*> dailyContentPanels;
  std::vector<DailyContent*> dailyContents;
  platform::engine::GameObject* dailyTabNotification = nullptr;
  menu::economy::ChestInfoPopup* chestInfoPopup = nullptr;
  // Runs after each status pass (the settings button's badge).
  std::function<void()> calculateSettingsNotification;
  static bool hasUncollectedReward;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void BindClaimButtons();
  void LabelCards();
  void PlaceReward(DailyContent& card, const core::UserDailyLoginRewards& reward);
  void OpenChestInfo(const std::string& chestId, int32_t arena);
};

// Builds the day cards (`cards` of them to start with) and the badge on the
// daily-login page `page`, the manager on `holder` (an object under the
// menu's EventManager), and a chest information popup under `overlay`.
DailyLoginManager& BuildDailyLogin(meta::economy::FlowSource flow, platform::engine::GameObject& holder,
                                   platform::ui::RectTransform& page, platform::ui::RectTransform& overlay,
                                   platform::engine::GameObject* dailyTabButton, int cards = 7);

}  // namespace menu::liveops
