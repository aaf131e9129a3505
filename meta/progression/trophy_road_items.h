// The trophy road's items: a reward item for every reward level, an arena
// block for every arena level, and the vertical bar each of them carries,
// showing how far the player's current and highest trophies came along the
// item's stretch of the road. Passive views: the road's manager creates them,
// passes the reward, the level's state and the tap actions, and later calls
// their claimed-state and animation operations.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/services/content.h"
#include "platform/base/math.h"
#include "platform/tween/tween.h"

namespace platform::engine {
class GameObject;
}
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace meta::progression {

// Half the trophy stretch a bar of span `range` stands for: a quarter of a
// span that is a multiple of 4, else a sixth (integer division).
int32_t TrophyBarHalfWidth(int32_t range);

class TrophyRoadBar {
 public:
  // Builds the bar at the left edge of `item` (the item's full height).
  explicit TrophyRoadBar(platform::ui::RectTransform& item);

  void InitializeTrophyBar(int32_t milestoneAmount, float parentSizeDelta, int32_t milestoneRange);
  // The bar of the arena at trophy count 0.
  void InitializeFirstArena(int32_t milestoneAmount, float parentSizeDelta);
  void ResetHighestFill();
  platform::tween::Tween CreateTrophyBarAnimation(int32_t milestoneAmount, float duration);
  platform::tween::Tween CreateHighestFillAnimation(int32_t milestoneAmount, float duration);
  bool IsLastReachedArenaBar = false;

  // What the bar shows: the highest fill (0 to 1), the regular fill's top
  // edge offset (0 full, -height empty) or hidden, the marker's text when shown.
  float highestFill() const;
  float fillTop() const { return fillTop_; }
  bool fillShown() const;
  bool markerShown() const;
  std::string markerText() const;
  std::string milestoneText() const;

 private:
  void SetFillTop(float top);
  void ShowMarker(int32_t trophies);
  platform::ui::Image* highest_ = nullptr;
  platform::ui::RectTransform* fill_ = nullptr;
  platform::engine::GameObject* marker_ = nullptr;
  platform::ui::Text *markerText_ = nullptr, *milestone_ = nullptr;
  float parentSizeDelta = 0, fillTop_ = 0;
  int32_t _milestoneRange = 50;
};

class TrophyRewardParent {
 public:
  static constexpr float kHeight = 260;
  static constexpr platform::Vector2 pickOneOfTwoPlacementOne{-52.3f, 20.5f}, pickOneOfTwoPlacementTwo{51.9f, 34.1f};
  static constexpr platform::Color grayColor{130 / 255.0f, 130 / 255.0f, 130 / 255.0f, 1};

  // The item "Reward<trophyCount>" under `content`.
  TrophyRewardParent(platform::ui::RectTransform& content, int32_t trophyCount);

  using Action = std::function<void()>;
  void InstantiateCurrencyReward(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount, bool reached,
                                 Action claim, int32_t range);
  void InstantiateChestReward(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount, bool reached,
                              Action claim, Action chestPopup, int32_t range);
  void InstantiatePickOneOfTwo(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount, bool reached,
                               Action claim, int32_t range);
  // A card level with a second reward (a double item) and without.
  void InstantiateUnitReward(const core::TrophyReward& reward, const core::TrophyReward& second, bool isClaimed,
                             int32_t trophyCount, bool reached, Action claim, int32_t range);
  void InstantiateUnitReward(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount, bool reached,
                             Action claim, int32_t range);

  // Throws std::invalid_argument naming "rewardType" for a type without a claimed look.
  void ClaimedState(core::TrophyRewardType type);
  void BounceRewards(bool active);

  TrophyRoadBar& SideBar() { return *bar_; }
  platform::ui::RectTransform& rect() const { return *root_; }
  platform::ui::Button& button() const { return *button_; }
  bool tickOneShown() const;
  bool tickTwoShown() const;
  bool bouncing() const { return bounce_.IsActive(); }
  bool gray() const { return gray_; }

 private:
  void Common(bool isClaimed, int32_t trophyCount, bool reached, Action claim, int32_t range, bool twoSlots);
  void SingleItemClaim();
  platform::ui::RectTransform* root_ = nullptr;
  platform::ui::Button* button_ = nullptr;
  platform::ui::Image* background_ = nullptr;
  struct Slot {
    platform::engine::GameObject* parent = nullptr;
    platform::ui::Button* button = nullptr;
    platform::ui::Image* background = nullptr;
    platform::ui::Text* amount = nullptr;
    platform::ui::Text* name = nullptr;
  } one_, two_;
  platform::engine::GameObject *tickOne_ = nullptr, *tickTwo_ = nullptr, *valuable_ = nullptr;
  std::unique_ptr<TrophyRoadBar> bar_;
  platform::tween::Sequence bounce_;
  bool gray_ = false;
};

class TrophyArenaUnlock {
 public:
  static constexpr float kHeight = 420;
  TrophyArenaUnlock(platform::ui::RectTransform& content, int32_t trophyCount);
  void InstantiateTrophyArenaUnlock(const core::TrophyReward& reward, int32_t trophyCount, int32_t arenaNumber,
                                    int32_t range);
  TrophyRoadBar& SideBar() { return *bar_; }
  platform::ui::RectTransform& rect() const { return *root_; }
  std::string numberText() const;

 private:
  platform::ui::RectTransform* root_ = nullptr;
  platform::ui::Text *name_ = nullptr, *number_ = nullptr;
  std::unique_ptr<TrophyRoadBar> bar_;
};

}  // namespace meta::progression
