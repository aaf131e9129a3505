// What every reward pass shares: two parallel tracks (free and premium) of
// one reward per tier, the reward states, the claim queue and the level maths.
//
// Tiers unlock as the player's pass tokens reach each tier's token total;
// after the last tier a grind level follows every `grindStep` further tokens,
// up to `levelCap`. Reached rewards are claimed one at a time in the order
// they became claimable: they wait in `rewardQueue`, whose head is the only
// `Waiting` reward. A concrete pass (the season pass, the themed event's
// pass) supplies the data, the screen and the backend actions.
//
// Not for: parsing the tracks (the lobby tables do that) or talking to the
// backend. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "core/enums.h"
#include "meta/progression/pass_interfaces.h"
#include "platform/engine/behaviour.h"

namespace meta::liveops {

using backend::lobby::PassReward;
using progression::RewardState;

// A reached, unclaimed reward: its tier and track.
struct QueuedReward {
  int32_t index = 0;
  bool isPremium = false;
  bool operator==(const QueuedReward&) const = default;
};

// Reward types the player picks a card for when claiming (unit, hero).
inline bool IsPickedCard(const PassReward& r) {
  const auto kind = static_cast<core::GenericRewardType>(r.rewardType);
  return kind == core::GenericRewardType::PickedUnit || kind == core::GenericRewardType::PickedHero;
}

class PassManager : public platform::engine::Behaviour, public progression::IPassManager {
 public:
  int32_t GetUnclaimedRewardCount() override { return unclaimedRewards; }

  // Resets the unclaimed count and the queue and works out every reward's
  // state from the claim flags, the tokens and the premium flag: tier by
  // tier, the free reward before the premium one. A flag missing from the
  // player data (a shorter array) reads as unclaimed.
  void InitRewardStates();
  // Queues every reached reward that is neither claimed nor queued yet, tier
  // by tier upward, the free one first; shows each (animated or not).
  // Returns how many it queued.
  int32_t QueueReachedRewards(bool isAnimated);
  // The card pick's closing or the reward popups' end after a claim of
  // (index, premium): removes that reward from the queue head and makes the
  // next one `Waiting`. Only the head that was claimed moves the queue, so
  // every claimed reward advances it once; any other call is logged and
  // changes nothing. True when the queue moved.
  bool SetRewardStateOnClaim(int32_t rewardIndex, bool isRewardPremium);
  void ClearRewardQueue();
  // Only the `Waiting` reward may be claimed.
  bool IsClaimable(int32_t rewardIndex, bool isPremiumReward) const;

  // The reward index (level) from the tokens, grind included, at most the
  // cap; updates `currentIndex`, `prevIndex` and `levelPassed`.
  int32_t GetRewardIndex();
  bool IsOnGrindLevel() const { return currentIndex >= TierCount() - 1; }
  // The first tier below the last with an unclaimed reward the player could
  // own; the last tier when all earlier ones are claimed.
  int32_t GetFirstUnclaimedIndex() const;
  // Whole grind levels in `userToken` above `minBeforeGrind`, at
  // `grindDifference` tokens each; 0 below it and for a step of 0 or less.
  static int32_t GetGrindLevel(int32_t userToken, int32_t grindDifference, int32_t minBeforeGrind);
  // Tiers on the road: the pairs both tracks hold.
  int32_t TierCount() const;

  PassReward* RewardAt(int32_t index, bool isPremium);
  const PassReward* RewardAt(int32_t index, bool isPremium) const;
  RewardState StateAt(int32_t index, bool isPremium) const;

  std::vector<PassReward> freeRewards, premiumRewards;
  std::vector<bool> freeClaimStates, premiumClaimStates;
  std::deque<QueuedReward> rewardQueue;
  PassReward grindReward;
  int32_t tokenCount = -1, grindStep = 0, levelCap = 0, currentIndex = 0, prevIndex = 0, lastSetIndex = 0,
          unclaimedRewards = 0, currentSliderIndex = -1;
  bool levelPassed = false, isPremium = false, uiSet = false;

 protected:
  // The level before the grind from the tokens (each pass counts its own way).
  virtual int32_t BaseIndex() const = 0;
  // Shows one reward's state on the screen.
  virtual void ShowRewardState(int32_t index, bool isPremium, RewardState state, bool isAnimated) = 0;
  // The screen learns the unclaimed count.
  virtual void ReportUnclaimed() = 0;
  // Nothing waits after the states at start.
  virtual void OnNothingQueued() {}

  void SetState(int32_t index, bool isPremium, RewardState state, bool isAnimated);
  // Appends one reward to the queue (`Waiting` when the queue was empty).
  void Enqueue(int32_t index, bool isPremium, bool isAnimated);
  static bool Flag(const std::vector<bool>& flags, int32_t index);

 private:
  bool grindWarned_ = false;
};

}  // namespace meta::liveops
