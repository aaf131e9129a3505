/*
 * Works out reward states, keeps the claim queue in step with them and turns tokens into a level.
 * InitRewardStates builds everything from the loaded data, QueueReachedRewards appends what later
 * tokens reach, and SetRewardStateOnClaim moves the queue on after a claim. InitRewardStates
 * writes states without showing each one, while SetState stores a state and then calls the
 * ShowRewardState hook.
 */
#include "meta/liveops/pass_manager.h"

#include <algorithm>

#include "platform/base/log.h"

namespace meta::liveops {

bool PassManager::Flag(const std::vector<bool>& flags, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < flags.size() && flags[static_cast<size_t>(index)];
}

// Taking the shorter track makes every index below this count valid in both, which is why the
// loops here use rewards without a null check. With 30 free and 28 premium rewards it is 28.
int32_t PassManager::TierCount() const {
  return static_cast<int32_t>(std::min(freeRewards.size(), premiumRewards.size()));
}

PassReward* PassManager::RewardAt(int32_t index, bool premium) {
  auto& track = premium ? premiumRewards : freeRewards;
  return index >= 0 && static_cast<size_t>(index) < track.size() ? &track[static_cast<size_t>(index)] : nullptr;
}

const PassReward* PassManager::RewardAt(int32_t index, bool premium) const {
  return const_cast<PassManager*>(this)->RewardAt(index, premium);
}

// An index outside the track reads as Claimed, so it never looks like something left to claim.
RewardState PassManager::StateAt(int32_t index, bool premium) const {
  const PassReward* r = RewardAt(index, premium);
  return r ? progression::StateOf(*r) : RewardState::Claimed;
}

void PassManager::SetState(int32_t index, bool premium, RewardState state, bool isAnimated) {
  PassReward* r = RewardAt(index, premium);
  if (!r) return;
  r->reward_state = static_cast<int32_t>(state);
  ShowRewardState(index, premium, state, isAnimated);
}

void PassManager::Enqueue(int32_t index, bool premium, bool isAnimated) {
  // Chosen before the push, since afterwards the queue is never empty and no reward would become
  // Waiting.
  const RewardState state = rewardQueue.empty() ? RewardState::Waiting : RewardState::InQueue;
  rewardQueue.push_back({index, premium});
  ++unclaimedRewards;
  SetState(index, premium, state, isAnimated);
}

void PassManager::InitRewardStates() {
  unclaimedRewards = 0;
  rewardQueue.clear();
  auto set = [](PassReward& r, RewardState s) { r.reward_state = static_cast<int32_t>(s); };
  auto queue = [&](int32_t i, bool premium, PassReward& r) {
    rewardQueue.push_back({i, premium});
    set(r, RewardState::InQueue);
    ++unclaimedRewards;
  };
  const int32_t n = TierCount();
  // With premium, no claims, 50 tokens and tiers at 20, 40 and 60, the queue becomes free 0,
  // premium 0, free 1, premium 1, and the count is 4.
  for (int32_t i = 0; i < n; ++i) {
    PassReward& free = freeRewards[static_cast<size_t>(i)];
    if (Flag(freeClaimStates, i)) set(free, RewardState::Claimed);
    else if (tokenCount < free.tokenCount) set(free, RewardState::CantClaim);
    else queue(i, false, free);
    PassReward& premium = premiumRewards[static_cast<size_t>(i)];
    // Without premium the claim flags and tokens of this track are not looked at.
    if (!isPremium) set(premium, RewardState::FreeCantClaim);
    else if (Flag(premiumClaimStates, i)) set(premium, RewardState::Claimed);
    else if (tokenCount >= premium.tokenCount) queue(i, true, premium);
    else set(premium, RewardState::CantClaim);
  }
  if (rewardQueue.empty()) {
    OnNothingQueued();
  } else {
    // All reached rewards were marked InQueue above; the first is now promoted to Waiting.
    const QueuedReward head = rewardQueue.front();
    set(*RewardAt(head.index, head.isPremium), RewardState::Waiting);
  }
  ReportUnclaimed();
}

int32_t PassManager::QueueReachedRewards(bool isAnimated) {
  int32_t queued = 0;
  const int32_t n = TierCount();
  for (int32_t i = 0; i < n; ++i) {
    for (const bool premium : {false, true}) {
      if (premium && !isPremium) continue;
      const PassReward& r = *RewardAt(i, premium);
      // Only CantClaim rewards pass, so one already queued is not added twice. Premium rewards
      // still marked FreeCantClaim are passed over too, even if isPremium has since become true.
      if (progression::StateOf(r) != RewardState::CantClaim || tokenCount < r.tokenCount) continue;
      if (Flag(premium ? premiumClaimStates : freeClaimStates, i)) continue;
      Enqueue(i, premium, isAnimated);
      ++queued;
    }
  }
  return queued;
}

// The reward must already be in state Claimed when this is called; it is not set here. The
// unclaimed count is left unchanged.
bool PassManager::SetRewardStateOnClaim(int32_t rewardIndex, bool isRewardPremium) {
  if (rewardQueue.empty()) return false;
  // A copy, because the index and track are still needed after pop_front destroys the element.
  const QueuedReward head = rewardQueue.front();
  if (head != QueuedReward{rewardIndex, isRewardPremium} || StateAt(head.index, head.isPremium) != RewardState::Claimed) {
    platform::log::Warn("pass: the claim end of {} reward {} is not the claimed queue head ({} reward {}); the queue stays",
                        isRewardPremium ? "premium" : "free", rewardIndex, head.isPremium ? "premium" : "free",
                        head.index);
    return false;
  }
  rewardQueue.pop_front();
  ShowRewardState(head.index, head.isPremium, RewardState::Claimed, false);
  if (!rewardQueue.empty()) SetState(rewardQueue.front().index, rewardQueue.front().isPremium, RewardState::Waiting, false);
  return true;
}

// Empties the queue alone; reward states and the unclaimed count stay as they are.
void PassManager::ClearRewardQueue() { rewardQueue.clear(); }

bool PassManager::IsClaimable(int32_t rewardIndex, bool isPremiumReward) const {
  return RewardAt(rewardIndex, isPremiumReward) && StateAt(rewardIndex, isPremiumReward) == RewardState::Waiting;
}

int32_t PassManager::GetGrindLevel(int32_t userToken, int32_t grindDifference, int32_t minBeforeGrind) {
  if (grindDifference <= 0 || userToken < minBeforeGrind) return 0;
  return (userToken - minBeforeGrind) / grindDifference;
}

int32_t PassManager::GetRewardIndex() {
  const int32_t n = TierCount();
  int32_t b = n > 0 ? BaseIndex() : 0;
  if (n > 0 && tokenCount >= freeRewards[static_cast<size_t>(n - 1)].tokenCount) {
    if (grindStep > 0) {
      // With the last tier at 1000 tokens, a step of 100 and 1250 tokens, this adds (1250 - 1000)
      // / 100 = 2 levels.
      b += GetGrindLevel(tokenCount, grindStep, freeRewards[static_cast<size_t>(n - 1)].tokenCount);
    } else if (!grindWarned_) {
      grindWarned_ = true;
      platform::log::Warn("pass: grind step {} is not positive; no grind levels are counted", grindStep);
    }
  }
  const int32_t capped = std::min(b, levelCap);
  // Compared before currentIndex is overwritten. A second call with unchanged tokens clears
  // levelPassed, so it must be read before the next call; prevIndex changes only on a passed
  // level. A rise starting from index n is not reported.
  levelPassed = currentIndex < capped && currentIndex != n;
  if (levelPassed) prevIndex = currentIndex;
  currentIndex = capped;
  return currentIndex;
}

int32_t PassManager::GetFirstUnclaimedIndex() const {
  const int32_t n = TierCount();
  // The last tier is not examined, as it is the answer whenever the earlier ones are done. No
  // tiers give 0.
  for (int32_t k = 0; k + 1 < n; ++k) {
    if (StateAt(k, false) != RewardState::Claimed) return k;
    if (isPremium && StateAt(k, true) != RewardState::Claimed) return k;
  }
  return std::max(n - 1, 0);
}

}  // namespace meta::liveops
