// The trophy road's passive views, as its manager drives them: the road's
// items (a reward item per reward level, an arena block per arena level),
// the bar each of them carries, and the road's screen with the menu's
// trophy button. The menu implements them; the manager passes the reward,
// the level's state and the tap actions, and calls their state and
// animation operations.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/services/content.h"
#include "platform/tween/tween.h"

namespace meta::progression {

// Half the trophy stretch a bar of span `range` stands for: a quarter of a
// span that is a multiple of 4, else a sixth (integer division).
int32_t TrophyBarHalfWidth(int32_t range);

// What a bar shows for trophy count T, item height P and span R, with the
// player's current trophies C and highest HT.
struct TrophyBarFill {
  bool highestChanged = false;  // otherwise the highest fill keeps its value
  float highest = 0;            // 0 to 1
  enum class Regular { Full, Hidden, Partial } regular = Regular::Hidden;
  float topOffset = 0;          // Partial: how far the fill's top edge is lowered (negative)
};
TrophyBarFill TrophyBarFor(int32_t T, float P, int32_t R, int32_t C, int32_t HT);
// The bar of the arena at trophy count 0.
TrophyBarFill FirstArenaBarFor(int32_t T, float P, int32_t C, int32_t HT);
// The highest fill's animation target (0 to 1); a span too short for a
// stretch is full once passed, else empty.
float HighestFillTarget(int32_t T, int32_t R, int32_t HT);

class TrophyRoadBar {
 public:
  virtual ~TrophyRoadBar() = default;
  virtual void InitializeTrophyBar(int32_t milestoneAmount, float parentSizeDelta, int32_t milestoneRange) = 0;
  virtual void InitializeFirstArena(int32_t milestoneAmount, float parentSizeDelta) = 0;
  virtual void ResetHighestFill() = 0;
  virtual platform::tween::Tween CreateTrophyBarAnimation(int32_t milestoneAmount, float duration) = 0;
  virtual platform::tween::Tween CreateHighestFillAnimation(int32_t milestoneAmount, float duration) = 0;
  bool IsLastReachedArenaBar = false;
};

// Either kind of item: what the road scrolls to, with its bar.
class TrophyRoadItem {
 public:
  virtual ~TrophyRoadItem() = default;
  virtual TrophyRoadBar& SideBar() = 0;
};

class TrophyRewardItem : public TrophyRoadItem {
 public:
  using Action = std::function<void()>;
  virtual void InstantiateCurrencyReward(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount,
                                         bool reached, Action claim, int32_t range) = 0;
  virtual void InstantiateChestReward(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount,
                                      bool reached, Action claim, Action chestPopup, int32_t range) = 0;
  virtual void InstantiatePickOneOfTwo(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount,
                                       bool reached, Action claim, int32_t range) = 0;
  // A card level with a second reward (a double item) and without.
  virtual void InstantiateUnitReward(const core::TrophyReward& reward, const core::TrophyReward& second, bool isClaimed,
                                     int32_t trophyCount, bool reached, Action claim, int32_t range) = 0;
  virtual void InstantiateUnitReward(const core::TrophyReward& reward, bool isClaimed, int32_t trophyCount, bool reached,
                                     Action claim, int32_t range) = 0;
  virtual void ClaimedState(core::TrophyRewardType type) = 0;
  virtual void BounceRewards(bool active) = 0;
};

class TrophyArenaBlock : public TrophyRoadItem {
 public:
  virtual void InstantiateTrophyArenaUnlock(const core::TrophyReward& reward, int32_t trophyCount, int32_t arenaNumber,
                                            int32_t range) = 0;
};

class TrophyRoadScreen {
 public:
  virtual ~TrophyRoadScreen() = default;
  // New items, placed above the ones made before (the road runs upwards);
  // the screen owns them for the scene's life.
  virtual TrophyRewardItem& NewRewardItem(int32_t trophyCount) = 0;
  virtual TrophyArenaBlock& NewArenaBlock(int32_t trophyCount) = 0;

  // The menu's trophy button (TrophyRoadMenuButton).
  virtual void SetCurrentTrophyRoadBar(int32_t lastReachedTrophy, int32_t range, int32_t trophy,
                                       int32_t latestArenaMilestone) = 0;
  virtual void ChangeRewardIcon(const core::TrophyLevel& level, bool unclaimed) = 0;
  virtual void HideUnclaimedLook() = 0;
  // The red badge: shown with the count when it is at least 1.
  virtual void SetBadge(int32_t count) = 0;
  virtual void SetTrophyText(int32_t amount) = 0;

  virtual void SetBlockerActive(bool active) = 0;
  virtual void OpenPickOneOfTwo(const std::string& first, const std::string& second, int32_t amount) = 0;
  virtual void ClosePickOneOfTwo() = 0;
  virtual void OpenChestInfo(const std::string& chestId, int32_t chestArena, int32_t leagueArenaIndex) = 0;
  virtual void SetNewArenaPopupActive(bool active) = 0;
  // The last-reward sparkle on an item, or hidden (null).
  virtual void SetSparkle(TrophyRoadItem* item) = 0;
  virtual void ScrollToCenter(TrophyRoadItem& item) = 0;
  // Moves the road onto the item in `seconds`; `withBlocker` covers it meanwhile.
  virtual void MoveTo(TrophyRoadItem& item, float seconds, platform::tween::Ease ease, bool withBlocker) = 0;
  // The go-up and go-down buttons follow the item's distance from where it
  // sits now; `locked` hides both.
  virtual void SetReturnBack(TrophyRoadItem* item) = 0;
  virtual void LockReturnButtons(bool locked) = 0;
  // Shows the arena-reached effect and hides it 4 s later.
  virtual void ShowArenaReachedEffect() = 0;
  virtual void SetTutorialButtons(bool enabled) = 0;
  virtual void SetScrollEnabled(bool enabled) = 0;
  virtual void SetTutorialHand(bool shown) = 0;
  virtual void SetTutorialText(const std::string& text) = 0;
  virtual void Show(bool shown) = 0;
};

}  // namespace meta::progression
