// TrophyRoadManager: the trophy road of the main menu. A vertical, scrollable
// road of reward levels ordered by trophy count, built once per menu scene
// from the lobby's trophy levels; a level becomes claimable once the player's
// highest trophies reach it and is claimed once through the backend. The
// manager counts unclaimed levels for the menu's trophy button, claims, tells
// the shell whether a new road item or a new arena was reached since the last
// visit, and drives the road's scrolling and bar animations through its
// screen (trophy_road_views.h).
//
// Main thread only; one claim at a time (the screen's blocker covers the
// road while a claim is awaited).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "meta/economy/economy_context.h"
#include "meta/progression/trophy_road_views.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"

namespace meta::progression {

class TrophyRoadManager final : public platform::engine::Behaviour {
 public:
  static constexpr int32_t kNearTrophies = 25, kArenaReachedTrophies = 31, kLastArenaCheck = 6999;
  static constexpr int32_t kNewArenaAbove = 199;

  struct MileStoneReach {
    bool newItemReached = false, newArenaReached = false;
  };

  // The registered road of the current Runtime; null when none.
  static TrophyRoadManager* Instance();

  void Initialize(TrophyRoadScreen* screen, economy::EconomyContext context);
  // The player opens the road from the trophy button, and closes it.
  void Open();
  void Close();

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
  // The road scrolled to the first level's reward (50 trophies), its close
  // and leaderboard buttons and scrolling off, the tutorial hand on it.
  void SetScrollToCurrentTrophyTutorial();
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

  std::map<int32_t, TrophyArenaBlock*> trophyArenaInfoDictionary;
  std::map<int32_t, TrophyRewardItem*> trophyRewardsDictionary;
  std::map<int32_t, TrophyRoadBar*> trophyRoadBars;
  TrophyRoadBar* lastReachedArenaBar = nullptr;
  int32_t arenaNumber = 1, currentArena = 0, unclaimedRewardAmount = 0;
  int32_t lastUnclaimedTrophy = 0, lastUnclaimedIndex = 0, lastReachedTrophy = 0, prevLastReachedTrophy = 0;
  int32_t lastReachedArena = 0, milestoneRange = 50, latestArenaMilestone = 0;
  TrophyRoadItem *lastCollectedItem = nullptr, *latestReachedItem = nullptr;
  int32_t currentPickOneOfTwoIndex = 0;
  bool _lockReturnButtons = false;
  bool isTrophyRoadTutoCompleted = true;
  platform::tween::Sequence sequence;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  platform::task::Task<void> Claim(int32_t key);
  platform::task::Task<void> ClaimChestReward(int32_t key);
  platform::task::Task<void> PickedCardClaim(int32_t key, std::string pickedId);
  void MarkClaimed(int32_t key);
  std::map<int32_t, core::TrophyLevel>* Levels() const;
  const core::TrophyReward* RewardOf(int32_t key) const;
  TrophyRoadItem* ItemAt(int32_t key) const;
  void Grant(const nlohmann::json& data, bool withoutPopup);
  void Log(const std::string& message) const;

  TrophyRoadScreen* screen_ = nullptr;
  economy::EconomyContext context_;
  bool built_ = false, registered_ = false, picking_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace meta::progression
