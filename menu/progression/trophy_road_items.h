// The trophy road's screen (meta::progression::TrophyRoadManager drives it):
// a reward item for every reward level, an arena block for every arena
// level, the vertical bar each of them carries (how far the player's current
// and highest trophies came along the item's stretch of the road), the road's
// scroll view, blocker and popups, and the menu's trophy button.
//
// Object names: "TrophyRoad" under the panel root, its "Viewport/Content"
// with "Reward<trophies>" and "Arena<trophies>" items, "CloseButton",
// "PickOneOfTwoPopup/FirstChoice" and "SecondChoice"; "TrophyRoadButton"
// under the button's parent.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/services/content.h"
#include "menu/progression/trophy_unit_unlock.h"
#include "meta/progression/trophy_road_manager.h"
#include "meta/progression/trophy_road_views.h"
#include "platform/engine/behaviour.h"
#include "platform/base/math.h"
#include "platform/task/completion_source.h"
#include "platform/tween/tween.h"

namespace platform::engine {
class GameObject;
class Runtime;
}
namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace client {
class ConnectionManager;
}
namespace platform::ui {
class ScrollRect;
}

namespace menu::economy {
class CardRewardUI;
class ChestInfoPopup;
class PickOneOfTwoPopup;
}  // namespace menu::economy

namespace menu::shell {
class UIManager;
}  // namespace menu::shell

namespace menu::progression {

using menu::economy::CardRewardUI;
using menu::economy::ChestInfoPopup;
using menu::economy::PickOneOfTwoPopup;
using menu::shell::UIManager;


class TrophyRoadBar final : public meta::progression::TrophyRoadBar {
 public:
  // Builds the bar at the left edge of `item` (the item's full height).
  explicit TrophyRoadBar(platform::ui::RectTransform& item);

  void InitializeTrophyBar(int32_t milestoneAmount, float parentSizeDelta, int32_t milestoneRange) override;
  void InitializeFirstArena(int32_t milestoneAmount, float parentSizeDelta) override;
  void ResetHighestFill() override;
  platform::tween::Tween CreateTrophyBarAnimation(int32_t milestoneAmount, float duration) override;
  platform::tween::Tween CreateHighestFillAnimation(int32_t milestoneAmount, float duration) override;

  // What the bar shows: the highest fill (0 to 1), the regular fill's top
  // edge offset (0 full, -height empty) or hidden, the marker's text when shown.
  float highestFill() const;
  float fillTop() const { return fillTop_; }
  bool fillShown() const;
  bool markerShown() const;
  std::string markerText() const;
  std::string milestoneText() const;

 private:
  void Apply(const meta::progression::TrophyBarFill& fill, int32_t trophies);
  void SetFillTop(float top);
  void ShowMarker(int32_t trophies);
  platform::ui::Image* highest_ = nullptr;
  platform::ui::RectTransform* fill_ = nullptr;
  platform::engine::GameObject* marker_ = nullptr;
  platform::ui::Text *markerText_ = nullptr, *milestone_ = nullptr;
  float parentSizeDelta = 0, fillTop_ = 0;
  int32_t _milestoneRange = 50;
};

class TrophyRewardParent final : public meta::progression::TrophyRewardItem {
 public:
  static constexpr float kHeight = 260;
  static constexpr platform::Color grayColor{130 / 255.0f, 130 / 255.0f, 130 / 255.0f, 1};

  // The item "Reward<trophyCount>" under `content`.
  TrophyRewardParent(platform::ui::RectTransform& content, int32_t trophyCount);

  void InstantiateCurrencyReward(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount, bool reached,
                                 Action claim, int32_t range) override;
  void InstantiateChestReward(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount, bool reached,
                              Action claim, Action chestPopup, int32_t range) override;
  void InstantiatePickOneOfTwo(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount, bool reached,
                               Action claim, int32_t range) override;
  // A card level with a second reward (a double item) and without.
  void InstantiateUnitReward(const core::TrophyReward& reward, const core::TrophyReward& second, bool isClaimed,
                             int32_t trophyCount, bool reached, Action claim, int32_t range) override;
  void InstantiateUnitReward(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount, bool reached,
                             Action claim, int32_t range) override;

  // Throws std::invalid_argument naming "rewardType" for a type without a claimed look.
  void ClaimedState(core::TrophyRewardType type) override;
  void BounceRewards(bool active) override;

  TrophyRoadBar& SideBar() override { return *bar_; }
  platform::ui::RectTransform& rect() const { return *root_; }
  platform::ui::Button& button() const { return *button_; }
  bool tickOneShown() const;
  bool tickTwoShown() const;
  // A slot's (0 or 1) name line and picture as shown.
  std::string slotName(int slot) const;
  std::string slotPicture(int slot) const;
  bool bouncing() const { return bounce_.IsActive(); }
  bool gray() const { return gray_; }
  // The island of the arena the item lies in (none: hidden); it bounces
  // with the slots.
  void SetIsland(const std::string& sprite);
  const platform::ui::Image& island() const { return *island_; }

 private:
  void Common(bool isClaimed, int32_t trophyCount, bool reached, Action claim, int32_t range, bool twoSlots);
  void SingleItemClaim();
  // Shows both slots, side by side.
  void PlaceTwoSlots();
  platform::ui::RectTransform* root_ = nullptr;
  platform::ui::Button* button_ = nullptr;
  platform::ui::Image* background_ = nullptr;
  platform::ui::Image* island_ = nullptr;
  struct Slot {
    platform::engine::GameObject* parent = nullptr;
    platform::ui::Button* button = nullptr;
    platform::ui::Image* background = nullptr;
    platform::ui::Text* amount = nullptr;
    platform::ui::Text* name = nullptr;
    platform::ui::Image* picture = nullptr;
  } one_, two_;
  // The slot shows the card of `id` (a unit or a hero): its picture and name.
  void ShowCard(Slot& slot, const std::string& id, bool hero);
  void ShowPicture(Slot& slot, const std::string& contentId);
  platform::engine::GameObject *tickOne_ = nullptr, *tickTwo_ = nullptr, *valuable_ = nullptr;
  platform::ui::Text* or_ = nullptr;
  std::unique_ptr<TrophyRoadBar> bar_;
  platform::tween::Sequence bounce_;
  bool gray_ = false;
};

// An arena block: its name and number over the arena's contents
// (trophy_unit_unlock.h). It is made at its full height and gives up what
// its contents do not fill; `onHeight` hears its height once it is known.
class TrophyArenaUnlock final : public meta::progression::TrophyArenaBlock {
 public:
  static constexpr float kHeight = 420;  // the block with neither cards nor modifiers
  static constexpr float kFullHeight = kHeight + TrophyUnitUnlock::kFullHeight;
  TrophyArenaUnlock(platform::ui::RectTransform& content, int32_t trophyCount);
  void InstantiateTrophyArenaUnlock(const core::TrophyReward& reward, int32_t trophyCount, int32_t arenaNumber,
                                    int32_t range) override;
  TrophyRoadBar& SideBar() override { return *bar_; }
  platform::ui::RectTransform& rect() const { return *root_; }
  std::string numberText() const;
  const TrophyUnitUnlock& contents() const { return *unitUnlock_; }
  const platform::ui::Image& island() const { return *island_; }
  float height() const { return height_; }

  std::function<void(float height)> onHeight;

 private:
  platform::ui::RectTransform* root_ = nullptr;
  platform::ui::Text *name_ = nullptr, *number_ = nullptr;
  platform::ui::Image* island_ = nullptr;
  std::unique_ptr<TrophyRoadBar> bar_;
  std::unique_ptr<TrophyUnitUnlock> unitUnlock_;
  float height_ = kFullHeight;
};

// The menu's trophy button: the player's trophies, the bar toward the next
// road item, the reward icon of the first unclaimed level and the red badge.
class TrophyRoadMenuButton {
 public:
  TrophyRoadMenuButton(platform::ui::RectTransform& parent, std::function<void()> onClick);
  void SetCurrentTrophyRoadBar(int32_t lastReachedTrophy, int32_t range, int32_t trophy, int32_t latestArenaMilestone);
  void ChangeRewardIcon(const core::TrophyLevel& level, bool unclaimed);
  // The waiting reward's look (its pulse, once); HideUnclaimedLook ends it.
  void AnimateUnclaimedReward();
  void HideUnclaimedLook();
  void SetBadge(int32_t count);
  void SetTrophyText(int32_t amount);
  static constexpr const char* kCardIcon = "CardIcon";
  static constexpr const char* kPickOneOfTwoIcon = "PickOneOfTwoIcon";
  // The picture of the reward shown: the waiting one's or the next one's.
  const std::string& rewardSprite(bool unclaimed) const;
  bool nextRewardShown() const;

  platform::ui::Button& button() const { return *button_; }
  bool badgeShown() const;
  std::string badgeText() const;
  bool unclaimedShown() const;
  bool barShown() const;
  float barValue() const;

 private:
  platform::ui::Button* button_ = nullptr;
  platform::engine::GameObject *badge_ = nullptr, *unclaimed_ = nullptr, *bar_ = nullptr;
  platform::ui::Text *trophies_ = nullptr, *badgeText_ = nullptr, *reward_ = nullptr;
  platform::ui::Image* barFill_ = nullptr;
  platform::engine::GameObject* nextReward_ = nullptr;
  platform::ui::Image *claimRewardImage_ = nullptr, *nextRewardImage_ = nullptr;
  platform::tween::Sequence unclaimedTween_;
};

class TrophyRoadPanel final : public platform::engine::Behaviour, public meta::progression::TrophyRoadScreen {
 public:
  static constexpr float kReturnSlack = 7;

  // Builds the road under `panelParent` (hidden) and the trophy button under
  // `buttonParent`; the button opens the road through `manager`.
  void Build(platform::ui::RectTransform& panelParent, platform::ui::RectTransform& buttonParent,
             meta::progression::TrophyRoadManager& manager);

  // ---- meta::progression::TrophyRoadScreen ----
  meta::progression::TrophyRewardItem& NewRewardItem(int32_t trophyCount) override;
  meta::progression::TrophyArenaBlock& NewArenaBlock(int32_t trophyCount) override;
  void SetCurrentTrophyRoadBar(int32_t lastReachedTrophy, int32_t range, int32_t trophy,
                               int32_t latestArenaMilestone) override;
  void ChangeRewardIcon(const core::TrophyLevel& level, bool unclaimed) override;
  void HideUnclaimedLook() override;
  void SetBadge(int32_t count) override;
  void SetTrophyText(int32_t amount) override;
  void SetBlockerActive(bool active) override;
  void OpenPickOneOfTwo(const std::string& first, const std::string& second, int32_t amount) override;
  void ClosePickOneOfTwo() override;
  void OpenChestInfo(const std::string& chestId, int32_t chestArena, int32_t leagueArenaIndex) override;
  void SetNewArenaPopupActive(bool active) override;
  void SetSparkle(meta::progression::TrophyRoadItem* item) override;
  void ScrollToCenter(meta::progression::TrophyRoadItem& item) override;
  void MoveTo(meta::progression::TrophyRoadItem& item, float seconds, platform::tween::Ease ease,
              bool withBlocker) override;
  void SetReturnBack(meta::progression::TrophyRoadItem* item) override;
  void LockReturnButtons(bool locked) override;
  void ShowArenaReachedEffect() override;
  void SetTutorialButtons(bool enabled) override;
  void SetScrollEnabled(bool enabled) override;
  void SetTutorialHand(bool shown) override;
  void SetTutorialText(const std::string& text) override;
  void Show(bool shown) override;

  // The shell's overlay: the trophy button and the close button go through
  // it when set (it shows the overlay root and calls back to open the road).
  std::function<void()> openOverlay, closeOverlay;

  bool IsOpen() const;
  meta::progression::TrophyRoadManager& manager() const { return *manager_; }
  TrophyRoadMenuButton& menuButton() const { return *menuButton_; }
  TrophyRewardParent* RewardItem(int32_t trophyCount) const;
  TrophyArenaUnlock* ArenaBlock(int32_t trophyCount) const;
  bool blockerShown() const;
  bool pickPopupShown() const;
  bool chestInfoShown() const;
  bool newArenaPopupShown() const;
  bool sparkleShown() const;
  bool goUpShown() const;
  bool goDownShown() const;
  // The chest information's name line.
  std::string chestInfoText() const;
  CardRewardUI& pickTile(int choice) const;
  PickOneOfTwoPopup& pickPopup() const { return *pick_; }
  ChestInfoPopup& chestInfoPanel() const { return *chestInfoPanel_; }

 protected:
  void OnDestroy() override;

 private:
  platform::ui::RectTransform& RectOf(meta::progression::TrophyRoadItem& item) const;
  float CentredY(platform::ui::RectTransform& item) const;
  void Place(platform::ui::RectTransform& item, float height);
  void OnScrollChanged();

  meta::progression::TrophyRoadManager* manager_ = nullptr;
  platform::engine::GameObject *panel_ = nullptr, *blocker_ = nullptr, *pickPopup_ = nullptr, *chestInfo_ = nullptr,
                               *newArenaPopup_ = nullptr, *sparkle_ = nullptr, *goUp_ = nullptr, *goDown_ = nullptr,
                               *arenaReached_ = nullptr, *hand_ = nullptr;
  platform::ui::RectTransform *content_ = nullptr, *viewport_ = nullptr, *returnItem_ = nullptr;
  platform::ui::ScrollRect* scroll_ = nullptr;
  platform::ui::Button* closeButton_ = nullptr;
  platform::ui::Text* tutorialText_ = nullptr;
  PickOneOfTwoPopup* pick_ = nullptr;
  // The pick's claim, answered when the road closes the pick.
  std::shared_ptr<platform::task::TaskCompletionSource<bool>> pickClaim_;
  ChestInfoPopup* chestInfoPanel_ = nullptr;
  std::unique_ptr<TrophyRoadMenuButton> menuButton_;
  std::map<int32_t, std::unique_ptr<TrophyRewardParent>> rewardItems_;
  std::map<int32_t, std::unique_ptr<TrophyArenaUnlock>> arenaItems_;
  float roadHeight_ = 0, contentPosition_ = 0;
  bool lockReturn_ = false;
  platform::tween::Tween move_, arenaEffect_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Builds the trophy road in the scene being built: its manager, the road
// under `panelParent` and its opening trophy button under `buttonParent`.
TrophyRoadPanel* BuildTrophyRoad(platform::engine::Runtime& runtime, std::function<client::ConnectionManager*()> flow,
                                 platform::ui::RectTransform& panelParent, platform::ui::RectTransform& buttonParent);

// Hangs the road on the shell: its overlay opens and closes the road, the
// new-arena popup blocks the page swipe, the arrival builds the road, checks
// for a new milestone and plays the road's reach animation, and the battle
// button's mark asks for unclaimed levels.
void ConnectTrophyRoad(UIManager& shell, TrophyRoadPanel& road);

}  // namespace menu::progression
