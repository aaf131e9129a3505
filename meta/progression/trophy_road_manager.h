// TrophyRoadManager: the trophy road of the main menu. A vertical, scrollable
// road of reward levels ordered by trophy count, built once per menu scene
// from the lobby's trophy levels; a level becomes claimable once the player's
// highest trophies reach it and is claimed once through the backend. The
// manager counts unclaimed levels for the menu's trophy button, claims, tells
// the shell whether a new road item or a new arena was reached since the last
// visit, and drives the road's scrolling and bar animations.
//
// The road hangs under the menu's trophy-panel root, hidden; the trophy
// button it places on the battle page opens it. Main thread only; one claim
// at a time (the blocker covers the road while a claim is awaited).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/content.h"
#include "meta/economy/economy_context.h"
#include "meta/progression/trophy_road_items.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"

namespace client {
class ConnectionManager;
}
namespace platform::engine {
class Runtime;
}
namespace platform::ui {
class Button;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace platform::ui

namespace meta::progression {

// The menu's trophy button: the player's trophies, the bar toward the next
// road item, the reward icon of the first unclaimed level and the red badge.
class TrophyRoadMenuButton {
 public:
  TrophyRoadMenuButton(platform::ui::RectTransform& parent, std::function<void()> onClick);
  // Hides the bar beyond the last level, else shows (trophies - lastReached) / range.
  void SetCurrentTrophyRoadBar(int32_t lastReachedTrophy, int32_t range, int32_t trophy, int32_t latestArenaMilestone);
  void ChangeRewardIcon(const core::TrophyLevel& level, bool unclaimed);
  void HideUnclaimedLook();
  void SetBadge(int32_t count);
  void SetTrophyText(int32_t amount);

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
};

class TrophyRoadManager final : public platform::engine::Behaviour {
 public:
  static constexpr int32_t kNearTrophies = 25, kArenaReachedTrophies = 31, kLastArenaCheck = 6999;
  static constexpr int32_t kNewArenaAbove = 199;

  struct MileStoneReach {
    bool newItemReached = false, newArenaReached = false;
  };

  // The registered road of the current Runtime; null when none.
  static TrophyRoadManager* Instance();

  // Builds the road under `panelParent` (hidden) and the trophy button under `buttonParent`.
  void Build(platform::ui::RectTransform& panelParent, platform::ui::RectTransform& buttonParent,
             economy::EconomyContext context);
  void Open();
  void Close();
  bool IsOpen() const;

  // ---- the shell and the tutorial ----
  // Every arrival: counts, builds the road (once per scene), the scroll
  // targets and the menu button.
  void InitializeTrophyRewardManager();
  MileStoneReach StartLastReachedMileStoneProcess();
  void CalculateUnclaimedRewards();
  void InitializeTrophyRoad();
  void SetLastCollectedItem();
  void SetScrollRectToReturnBack();
  void SetScrollToCurrentTrophy();
  void SetScrollToFirstTrophyItem();
  void ResetHighestFills();
  void MoveToLastReached();
  void MoveToCurrentReward();
  void AnimateSideBars();
  void SetMenuButton();
  void UpdateMenuButton();
  void SetTrophyText(int32_t amount);
  int32_t GetUnclaimedTrophyRoadPrizeAmount() const { return unclaimedRewardAmount; }
  void SetBlockerActive(bool active);
  void SetBackButtonActive(bool active);
  void SetNewArenaPopupActive(bool active);
  void TrophyTutorialStart();
  void TrophyTutorialEnd();
  void DeactivateTutorialHand();
  void EnableButtonsAfterTutorial();

  // ---- the road's items and popups ----
  void AttemptToGiveTrophyReward(int32_t trophyRewardID);
  void ShowChestInfoUnclaimable(int32_t trophyRewardID);
  // 0 the first card, anything else the second.
  void SelectReward(int32_t choice);

  // Blocks the menu's page swipe while the new-arena popup shows (the shell's).
  std::function<void(bool enabled)> enableMenuSwipe;

  std::map<int32_t, TrophyArenaUnlock*> trophyArenaInfoDictionary;
  std::map<int32_t, TrophyRewardParent*> trophyRewardsDictionary;
  std::map<int32_t, TrophyRoadBar*> trophyRoadBars;
  TrophyRoadBar* lastReachedArenaBar = nullptr;
  int32_t arenaNumber = 1, currentArena = 0, unclaimedRewardAmount = 0;
  int32_t lastUnclaimedTrophy = 0, lastUnclaimedIndex = 0, lastReachedTrophy = 0, prevLastReachedTrophy = 0;
  int32_t lastReachedArena = 0, milestoneRange = 50, latestArenaMilestone = 0;
  platform::ui::RectTransform *lastCollectedItem = nullptr, *latestReachedItem = nullptr;
  float contentPosition = 0;
  int32_t currentPickOneOfTwoIndex = 0;
  bool _lockReturnButtons = false;
  bool isTrophyRoadTutoCompleted = true;
  platform::tween::Sequence sequence;

  TrophyRoadMenuButton& menuButton() const { return *menuButton_; }
  bool blockerShown() const;
  bool pickPopupShown() const;
  bool chestInfoShown() const;
  bool newArenaPopupShown() const;
  bool sparkleShown() const;
  bool goUpShown() const;
  bool goDownShown() const;
  // The text of the chest information popup.
  std::string chestInfoText() const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  platform::task::Task<void> Claim(int32_t key);
  platform::task::Task<void> ClaimChestReward(int32_t key);
  platform::task::Task<void> PickedCardClaim(int32_t key, std::string pickedId);
  void MarkClaimed(int32_t key);
  std::map<int32_t, core::TrophyLevel>* Levels() const;
  void OnScrollChanged();
  void CentreOn(platform::ui::RectTransform& item);
  platform::ui::RectTransform* ItemAt(int32_t key) const;
  void Grant(const nlohmann::json& data, bool withoutPopup);
  void Log(const std::string& message) const;

  economy::EconomyContext context_;
  bool built_ = false, registered_ = false;
  platform::engine::GameObject *panel_ = nullptr, *blocker_ = nullptr, *pickPopup_ = nullptr, *chestInfo_ = nullptr,
                               *newArenaPopup_ = nullptr, *sparkle_ = nullptr, *goUp_ = nullptr, *goDown_ = nullptr,
                               *arenaReached_ = nullptr, *hand_ = nullptr;
  platform::ui::RectTransform *content_ = nullptr, *viewport_ = nullptr;
  platform::ui::ScrollRect* scroll_ = nullptr;
  platform::ui::Button *closeButton_ = nullptr, *firstChoice_ = nullptr, *secondChoice_ = nullptr;
  platform::ui::Text *chestInfoText_ = nullptr, *newArenaText_ = nullptr, *tutorialText_ = nullptr;
  std::unique_ptr<TrophyRoadMenuButton> menuButton_;
  std::vector<std::unique_ptr<TrophyRewardParent>> rewardItems_;
  std::vector<std::unique_ptr<TrophyArenaUnlock>> arenaItems_;
  platform::tween::Tween move_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Builds the trophy road's manager in the scene being built: the road under
// `panelParent` and its opening trophy button under `buttonParent`.
TrophyRoadManager* BuildTrophyRoad(platform::engine::Runtime& runtime, std::function<client::ConnectionManager*()> flow,
                                   platform::ui::RectTransform& panelParent, platform::ui::RectTransform& buttonParent);

}  // namespace meta::progression
