/*
 * Computes how far each trophy bar is filled and runs the main menu's trophy road through a
 * passive screen. Each arrival counts the unclaimed levels, builds the items on the first call,
 * then picks the item to scroll to and fills the menu button from what the build left in the
 * members. A tap on a reward comes back with the level's key, goes to a claim coroutine, and a
 * granted claim is recorded before the counts and targets are refreshed. Progress seen at the last
 * visit lives in the settings store, which is how a new item or arena is recognised. Most calls
 * tolerate a missing screen, player or service.
 */
#include "meta/progression/trophy_road_manager.h"

#include <algorithm>
#include <climits>

#include <fmt/format.h>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "backend/actions/menu_actions.h"
#include "core/service.h"
#include "core/services/menu_tutorial.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/tween/runner.h"

namespace meta::progression {

using core::TrophyRewardType;

namespace {

// Holds the trophy count of the highest level reached at the last build. Renaming either key makes
// GetInt fall back to 0, so old progress would be announced as new.
constexpr const char* kLastReachedKey = "LastReachedTrophyMileStone";
// Holds the upper trophy bound of the arena last announced, not a milestone; reaching that bound
// is what counts as entering a new arena.
constexpr const char* kArenaBoundKey = "PrevLastReachedTrophyMileStone";
constexpr const char* kSource = "Trophy Road";

// Without a player both counts are 0, so the road is still built, with levels at 0 trophies as the
// reached ones.
int32_t Trophies(const core::User* player) { return player ? player->Trophy : 0; }
int32_t HighestTrophies(const core::User* player) { return player ? player->HighestTrophy : 0; }

}  // namespace

// ---- the bars' arithmetic ----

int32_t TrophyBarHalfWidth(int32_t range) { return (range & 3) == 0 ? range / 4 : range / 6; }

// The bar covers lo to hi, centred on T. With T = 200, R = 100 and P = 200, h is 25 and the
// stretch is 175 to 225: HT = 210 gives a highest fill of 35 / 25 * 0.5 = 0.7, and C = 190 gives
// 15 / 50 = 0.3 filled, so topOffset is -140.
TrophyBarFill TrophyBarFor(int32_t T, float P, int32_t R, int32_t C, int32_t HT) {
  TrophyBarFill f;
  // 64-bit, so that T - h and T + h cannot overflow near the ends of int32_t.
  const int64_t h = TrophyBarHalfWidth(R), lo = T - h, hi = T + h;
  // A span too short for a stretch (h = 0) leaves only the full and empty cases.
  if (lo < HT && HT <= hi) {
    f.highestChanged = true;
    f.highest = static_cast<float>(HT - lo) / static_cast<float>(h) * 0.5f;
  } else if (HT > hi) {
    f.highestChanged = true;
    f.highest = 1;
  }
  // The lower end is exclusive and the upper inclusive: C = lo is Hidden, while C = hi is still
  // Partial with a top offset of 0.
  if (C > hi) f.regular = TrophyBarFill::Regular::Full;
  else if (C <= lo) f.regular = TrophyBarFill::Regular::Hidden;
  else {
    f.regular = TrophyBarFill::Regular::Partial;
    f.topOffset = -P * (1 - static_cast<float>(C - lo) / static_cast<float>(2 * h));
  }
  return f;
}

// Uses a fixed stretch of 25 trophies either side instead of a range. The fractions add 25 without
// subtracting T, so they hold for T = 0 alone: HT = 10 gives 35 / 50 = 0.7, and C = 10 with P =
// 200 lowers the top by 60.
TrophyBarFill FirstArenaBarFor(int32_t T, float P, int32_t C, int32_t HT) {
  TrophyBarFill f;
  if (T < HT && HT <= T + 25) {
    f.highestChanged = true;
    f.highest = static_cast<float>(HT + 25) / 50.0f;
  } else if (HT > T + 25) {
    f.highestChanged = true;
    f.highest = 1;
  }
  if (C > T + 25) f.regular = TrophyBarFill::Regular::Full;
  else if (C <= T) f.regular = TrophyBarFill::Regular::Hidden;
  else {
    f.regular = TrophyBarFill::Regular::Partial;
    f.topOffset = -P * (1 - static_cast<float>(C + 25) / 50.0f);
  }
  return f;
}

// Gives the same fraction as TrophyBarFor inside the stretch, clamped outside it: T = 200, R = 100
// and HT = 190 give 15 / 50 = 0.3.
float HighestFillTarget(int32_t T, int32_t R, int32_t HT) {
  const int64_t h = TrophyBarHalfWidth(R), lo = T - h;
  // Must come before the division, which would otherwise divide by zero for spans such as 2 or 3.
  if (h <= 0) return HT > T ? 1.0f : 0.0f;
  return std::clamp(static_cast<float>(HT - lo) / static_cast<float>(2 * h), 0.0f, 1.0f);
}

// ---- the manager ----

TrophyRoadManager* TrophyRoadManager::Instance() { return core::Service<TrophyRoadManager>::Get(); }

// The first manager registered keeps the service. A second one returns here with registered_ still
// false, so its OnDestroy does not withdraw the first.
void TrophyRoadManager::Awake() {
  if (Instance() && Instance() != this) return;
  core::Service<TrophyRoadManager>::Provide(runtime(), this, this);
  registered_ = true;
}

void TrophyRoadManager::OnDestroy() {
  *alive_ = false;
  // The bar animation's completion callback captures this, so the sequence is stopped before the
  // manager goes away.
  sequence.Kill();
  if (registered_) core::Service<TrophyRoadManager>::Withdraw(runtime(), this);
}

// The text is passed as an argument, not as the format string, so braces in a logged id are not
// read as placeholders.
void TrophyRoadManager::Log(const std::string& message) const { platform::log::Warn("TrophyRoadManager: {}", message); }

// Keeps a plain pointer to the screen, which this class does not own. A null screen is allowed;
// the methods test screen_ before using it.
void TrophyRoadManager::Initialize(TrophyRoadScreen* screen, economy::EconomyContext context) {
  screen_ = screen;
  context_ = std::move(context);
  if (screen_) screen_->SetTrophyText(Trophies(context_.Player()));
}

// Points at the content service's own map, not a copy, so MarkClaimed's change is seen by whoever
// reads the levels there. Null when the service is absent.
std::map<int32_t, core::TrophyLevel>* TrophyRoadManager::Levels() const {
  auto* content = core::Service<core::ContentServices>::Get(runtime());
  return content ? &content->TrophyLevels() : nullptr;
}

// The first reward decides a level's kind. Null covers three cases alike: no content, an unknown
// key, and a level without rewards.
const core::TrophyReward* TrophyRoadManager::RewardOf(int32_t key) const {
  auto* levels = Levels();
  if (!levels) return nullptr;
  const auto it = levels->find(key);
  return it == levels->end() || it->second.trophyRewards.empty() ? nullptr : &it->second.trophyRewards[0];
}

// SetLastCollectedItem has to run before the two scroll calls, since both take their target from
// lastCollectedItem.
void TrophyRoadManager::Open() {
  if (!screen_) return;
  screen_->Show(true);
  SetLastCollectedItem();
  SetScrollToCurrentTrophy();
  SetScrollRectToReturnBack();
}

void TrophyRoadManager::Close() {
  if (!screen_) return;
  SetScrollToCurrentTrophy();
  screen_->Show(false);
}

// The order carries data: the count sets lastUnclaimedTrophy, the build fills the dictionary it is
// looked up in, SetLastCollectedItem turns it into an item for the return buttons, and the menu
// button reads the totals the build left. On later calls the build returns at once and the rest
// refreshes.
void TrophyRoadManager::InitializeTrophyRewardManager() {
  if (!screen_) return;
  CalculateUnclaimedRewards();
  InitializeTrophyRoad();
  SetLastCollectedItem();
  SetScrollRectToReturnBack();
  SetMenuButton();
  screen_->SetTrophyText(Trophies(context_.Player()));
}

// Counts against the highest trophies, not the current ones, so a level once reached stays
// claimable after losses. With levels 50 (claimed), 100, 150 and 200 and a highest of 160, the
// count is 2 and the first unclaimed level is 100.
void TrophyRoadManager::CalculateUnclaimedRewards() {
  auto* levels = Levels();
  const int32_t H = HighestTrophies(context_.Player());
  int32_t count = 0;
  const core::TrophyLevel* first = nullptr;
  if (levels) {
    for (const auto& [key, level] : *levels) {
      // Stopping here relies on trophyCount rising with the map's key order.
      if (level.trophyCount > H) break;
      if (level.isClaimed) continue;
      if (!first) first = &level;
      ++count;
    }
  }
  if (!first) {
    if (screen_) screen_->HideUnclaimedLook();
  } else {
    lastUnclaimedIndex = first->trophyCount;
    // Later used as a key into trophyRewardsDictionary, so a level's map key must equal its
    // trophyCount. With nothing unclaimed the old value stays, which is why SetLastCollectedItem
    // tests isClaimed again.
    lastUnclaimedTrophy = first->trophyCount;
    if (screen_) screen_->ChangeRewardIcon(*first, true);
  }
  unclaimedRewardAmount = count;
  if (screen_) screen_->SetBadge(count);
}

// Walks the levels in ascending key order, which the screen needs because it places each new item
// above the previous ones. Along the way it fills the dictionaries, the reached markers and the
// bars to animate.
void TrophyRoadManager::InitializeTrophyRoad() {
  if (built_ || !screen_) return;  // once per menu scene: the scene is loaded afresh after every match
  built_ = true;
  auto& settings = runtime().settings();
  // Read before the end of this method overwrites the key; StartLastReachedMileStoneProcess
  // compares the two values.
  prevLastReachedTrophy = settings.GetInt(kLastReachedKey, 0);
  lastReachedArena = settings.GetInt(kArenaBoundKey, 0);
  // 64-bit, so that subtracting an arena's lower bound below cannot overflow.
  const int64_t H = HighestTrophies(context_.Player());
  auto* levels = Levels();
  if (!levels) {
    Log("no content hub; the road is empty");
    return;
  }
  auto& arenas = backend::lobby::ArenaManager::Of(runtime());
  // A flat copy of the counts gives each level access to its neighbours by index, which map
  // iterators do not offer directly.
  std::vector<int32_t> counts;
  for (const auto& [key, level] : *levels) counts.push_back(level.trophyCount);
  const int n = static_cast<int>(counts.size());
  int i = -1;
  for (auto& [key, level] : *levels) {
    ++i;
    // The span is the distance between both neighbours; the first two levels and the last use 50.
    // With counts 0, 50, 100, 200, 300, level 100 gets 200 - 50 = 150, which TrophyBarHalfWidth
    // turns into 25. After the loop the member holds the last level's 50, and SetMenuButton passes
    // that on.
    milestoneRange = 50;
    if (i > 1 && i < n - 1) milestoneRange = counts[static_cast<size_t>(i) + 1] - counts[static_cast<size_t>(i) - 1];
    // Takes the largest count of all levels, whatever their reward, and runs before the skips
    // below so that levels without an item count too.
    latestArenaMilestone = std::max(latestArenaMilestone, level.trophyCount);
    if (level.trophyRewards.empty()) {
      Log(fmt::format("level {} has no reward; nothing shown", key));
      continue;
    }
    const core::TrophyReward& r = level.trophyRewards[0];
    const int32_t T = level.trophyCount;
    // near also covers levels up to 25 trophies ahead, and all those already reached. At H = 160,
    // level 150 is reached, 175 is near but not reached, and 200 is neither. Near levels get their
    // bar into trophyRoadBars.
    const bool reached = H >= T, near = H >= int64_t{T} - kNearTrophies;
    // The tap actions carry the key, not a reward pointer, so each tap looks the level up afresh.
    const int32_t claimKey = key;
    auto claim = [this, claimKey] { AttemptToGiveTrophyReward(claimKey); };
    TrophyRoadItem* built = nullptr;
    if (r.TrophyRewardType == TrophyRewardType::ArenaUnlock) {
      TrophyArenaBlock& block = screen_->NewArenaBlock(T);
      block.InstantiateTrophyArenaUnlock(r, T, arenaNumber, milestoneRange);
      ++arenaNumber;
      trophyArenaInfoDictionary[key] = &block;
      if (near) {
        // Marks the arena just entered or about to be. If its lower bound is 200, H = 210 gives 10
        // and H = 180 gives -20, which both pass, while H = 240 gives 40 and does not.
        if (H - arenas.GetCurrentArenaMinTrophy(T) <= kArenaReachedTrophies) {
          // At most one bar carries the flag, so a later arena that qualifies takes it from the
          // earlier one.
          if (lastReachedArenaBar) lastReachedArenaBar->IsLastReachedArenaBar = false;
          lastReachedArenaBar = &block.SideBar();
          lastReachedArenaBar->IsLastReachedArenaBar = true;
        }
        trophyRoadBars[key] = &block.SideBar();
      }
      currentArena = r.ArenaType;
      built = &block;
    } else {
      const bool shown = r.TrophyRewardType == TrophyRewardType::Gold || r.TrophyRewardType == TrophyRewardType::Gem ||
                         r.TrophyRewardType == TrophyRewardType::Chest || r.TrophyRewardType == TrophyRewardType::Unit ||
                         r.TrophyRewardType == TrophyRewardType::Hero ||
                         r.TrophyRewardType == TrophyRewardType::PickOneOfTwo;
      // The road shows nothing for other kinds (the lobby never sends them).
      if (!shown) continue;
      TrophyRewardItem& item = screen_->NewRewardItem(T);
      switch (r.TrophyRewardType) {
        case TrophyRewardType::Chest:
          item.InstantiateChestReward(r, level.isClaimed, T, reached, claim,
                                      [this, claimKey] { ShowChestInfoUnclaimable(claimKey); }, milestoneRange);
          break;
        case TrophyRewardType::Unit:
        case TrophyRewardType::Hero:
          // A second reward on the level selects the double-item overload; further rewards are not
          // passed on.
          if (level.trophyRewards.size() >= 2)
            item.InstantiateUnitReward(r, level.trophyRewards[1], level.isClaimed, T, reached, claim, milestoneRange);
          else
            item.InstantiateUnitReward(r, level.isClaimed, T, reached, claim, milestoneRange);
          break;
        case TrophyRewardType::PickOneOfTwo:
          item.InstantiatePickOneOfTwo(r, level.isClaimed, T, reached, claim, milestoneRange);
          break;
        // Gold and Gem are the kinds that arrive here, as the check above let through nothing else
        // without its own case.
        default: item.InstantiateCurrencyReward(r, level.isClaimed, T, reached, claim, milestoneRange); break;
      }
      trophyRewardsDictionary[key] = &item;
      if (near) trophyRoadBars[key] = &item.SideBar();
      built = &item;
    }
    // Each reached level overwrites the one before, so the highest one with an item remains.
    // Skipped levels have left the loop by now and do not move the marker.
    if (reached) {
      lastReachedTrophy = T;
      latestReachedItem = built;
    }
  }
  settings.SetInt(kLastReachedKey, lastReachedTrophy);
}

// Needs InitializeTrophyRoad first, which loads both stored values. The arena answer is given
// once, since the new bound is stored here, while newItemReached stays the same on each call until
// the next build.
TrophyRoadManager::MileStoneReach TrophyRoadManager::StartLastReachedMileStoneProcess() {
  MileStoneReach reach;
  const int32_t H = HighestTrophies(context_.Player());
  // Passing needs trophies at or above the stored bound. With 400 stored, H = 399 does nothing; H
  // = 410 stores the next bound, say 600, and reports a new arena, and a repeated call then fails
  // 410 >= 600.
  if (H <= kLastArenaCheck && H >= lastReachedArena) {
    int32_t bound = backend::lobby::ArenaManager::Of(runtime()).GetCurrentArenaMaxTrophy(H);
    // No arena holds these trophies: the largest bound, so that the
    // new-arena sequence does not replay at every arrival.
    if (bound == INT_MIN) bound = INT_MAX;
    lastReachedArena = bound;
    runtime().settings().SetInt(kArenaBoundKey, bound);
    // The starting bound of 0 lets a new player in as well; up to 199 trophies the bound is stored
    // but no new arena is reported.
    reach.newArenaReached = H > kNewArenaAbove;
  }
  reach.newItemReached = prevLastReachedTrophy < lastReachedTrophy;
  return reach;
}

// Picks the road's focus: the first unclaimed reward item, which bounces and sparkles, or else the
// latest reached item. The fallback can be an arena block, or null when nothing has been reached.
void TrophyRoadManager::SetLastCollectedItem() {
  auto* levels = Levels();
  auto item = trophyRewardsDictionary.find(lastUnclaimedTrophy);
  const bool unclaimed = levels && levels->count(lastUnclaimedTrophy) && !levels->at(lastUnclaimedTrophy).isClaimed;
  if (item != trophyRewardsDictionary.end() && unclaimed) {
    lastCollectedItem = item->second;
    item->second->BounceRewards(true);
    if (screen_) screen_->SetSparkle(item->second);
  } else {
    lastUnclaimedTrophy = lastReachedTrophy;
    lastCollectedItem = latestReachedItem;
    if (screen_) screen_->SetSparkle(nullptr);
  }
}

void TrophyRoadManager::SetMenuButton() {
  if (screen_)
    screen_->SetCurrentTrophyRoadBar(lastReachedTrophy, milestoneRange, Trophies(context_.Player()),
                                     latestArenaMilestone);
}

// Run after MarkClaimed, or the level just claimed would still be counted. The count comes before
// SetLastCollectedItem so that the focus moves on to the next unclaimed level.
void TrophyRoadManager::UpdateMenuButton() {
  SetMenuButton();
  CalculateUnclaimedRewards();
  SetLastCollectedItem();
}

void TrophyRoadManager::SetTrophyText(int32_t amount) {
  if (screen_) screen_->SetTrophyText(amount);
}

// ---- scrolling ----

void TrophyRoadManager::SetScrollToCurrentTrophy() {
  if (screen_ && lastCollectedItem) screen_->ScrollToCenter(*lastCollectedItem);
}

// A level has either a reward item or an arena block, so the order of the two lookups does not
// change the result.
TrophyRoadItem* TrophyRoadManager::ItemAt(int32_t key) const {
  if (auto it = trophyRewardsDictionary.find(key); it != trophyRewardsDictionary.end()) return it->second;
  if (auto it = trophyArenaInfoDictionary.find(key); it != trophyArenaInfoDictionary.end()) return it->second;
  return nullptr;
}

// Starts from the arena at 0. Past 250 trophies it prefers the item 150 below the last one
// reached, so 400 looks for level 250; if no item has exactly that key, the arena at 0 stays the
// target.
void TrophyRoadManager::SetScrollToFirstTrophyItem() {
  TrophyRoadItem* target = nullptr;
  if (auto it = trophyArenaInfoDictionary.find(0); it != trophyArenaInfoDictionary.end()) target = it->second;
  if (lastReachedTrophy > 250)
    if (auto* earlier = ItemAt(lastReachedTrophy - 150)) target = earlier;
  if (screen_ && target) screen_->ScrollToCenter(*target);
}

// A null item is passed on as well, when no level has been reached.
void TrophyRoadManager::SetScrollRectToReturnBack() {
  if (screen_) screen_->SetReturnBack(lastCollectedItem);
}

void TrophyRoadManager::MoveToLastReached() {
  if (screen_ && latestReachedItem) screen_->MoveTo(*latestReachedItem, 0.5f, platform::tween::Ease::InOutCubic, true);
}

// Goes to the claim focus set by SetLastCollectedItem, which may lie far below the latest reached
// item that MoveToLastReached uses.
void TrophyRoadManager::MoveToCurrentReward() {
  if (screen_ && lastCollectedItem) screen_->MoveTo(*lastCollectedItem, 1.0f, platform::tween::Ease::OutCubic, false);
}

void TrophyRoadManager::ResetHighestFills() {
  for (auto& [key, bar] : trophyRoadBars) bar->ResetHighestFill();
}

// Replaces a running animation instead of stacking a second one. Bars follow one another in
// ascending key order, and each one's regular and highest fills are paired.
void TrophyRoadManager::AnimateSideBars() {
  sequence.Kill();
  sequence = runtime().tweens().NewSequence();
  if (trophyRoadBars.empty()) return;
  // One second in total is shared out, so 4 bars get 0.25 s each. The empty case has returned
  // above, which keeps this from dividing by zero.
  const float duration = 1.0f / static_cast<float>(trophyRoadBars.size());
  bool lastArena = false;
  for (auto& [key, bar] : trophyRoadBars) {
    sequence.Append(bar->CreateTrophyBarAnimation(key, duration));
    sequence.Join(bar->CreateHighestFillAnimation(key, duration));
    lastArena = lastArena || bar == lastReachedArenaBar;
  }
  if (lastArena) {
    // alive_ is the sole strong owner, so this pointer expires with the manager, and the && below
    // then leaves screen_ unread.
    std::weak_ptr<bool> alive = alive_;
    sequence.OnComplete([this, alive] {
      if (!alive.expired() && screen_) screen_->ShowArenaReachedEffect();
    });
  }
  sequence.Play();
}

// ---- small operations and the tutorial ----

void TrophyRoadManager::SetBlockerActive(bool active) {
  if (screen_) screen_->SetBlockerActive(active);
}

void TrophyRoadManager::SetBackButtonActive(bool active) {
  _lockReturnButtons = active;
  if (screen_) screen_->LockReturnButtons(active);
}

void TrophyRoadManager::SetNewArenaPopupActive(bool active) {
  if (screen_) screen_->SetNewArenaPopupActive(active);
  // The callback is optional, and calling an empty std::function would throw.
  if (enableMenuSwipe) enableMenuSwipe(!active);
}

void TrophyRoadManager::TrophyTutorialStart() {
  if (screen_) screen_->SetTutorialButtons(false);
}

// The scroll comes before scrolling is switched off. isTrophyRoadTutoCompleted starts true, so it
// has to be cleared from outside for the locked tutorial part to run.
void TrophyRoadManager::SetScrollToCurrentTrophyTutorial() {
  if (!screen_) return;
  if (auto* first = ItemAt(50)) screen_->ScrollToCenter(*first);
  else SetScrollToCurrentTrophy();
  // A road whose own tutorial is done keeps its buttons: its close is then
  // what lets the menu's tutorial go on when no level is there to claim.
  if (isTrophyRoadTutoCompleted) return;
  TrophyTutorialStart();
  screen_->SetScrollEnabled(false);
  runtime()
      .tweens()
      .DelayedCall(0.05f, [this] {
        if (screen_) screen_->SetTutorialHand(true);
      })
      .SetTarget(this);
}

// Undoes the locks and hand of SetScrollToCurrentTrophyTutorial and changes the text;
// EnableButtonsAfterTutorial restores just the buttons and scrolling.
void TrophyRoadManager::TrophyTutorialEnd() {
  if (!screen_) return;
  screen_->SetTutorialButtons(true);
  screen_->SetScrollEnabled(true);
  screen_->SetTutorialHand(false);
  screen_->SetTutorialText("You gain new rewards as you win battles and earn trophy.");
}

void TrophyRoadManager::DeactivateTutorialHand() {
  if (screen_) screen_->SetTutorialHand(false);
}

void TrophyRoadManager::EnableButtonsAfterTutorial() {
  if (!screen_) return;
  screen_->SetScrollEnabled(true);
  screen_->SetTutorialButtons(true);
}

// ---- claims ----

void TrophyRoadManager::Grant(const nlohmann::json& data, bool withoutPopup) {
  auto* grant = core::Service<core::RewardGrantServices>::Get(runtime());
  if (!grant) {
    Log("no reward grant; the claimed reward shows at the next load");
    return;
  }
  if (withoutPopup) grant->ParseRewardsWithoutPopup(data, kSource, kSource, false);
  else grant->ParseRewards(data, kSource, kSource, false, false, false);
}

// Two records are kept in step: the shared level, which CalculateUnclaimedRewards reads, and the
// user's own TrophyRoad entry. Each is skipped on its own if its owner is absent.
void TrophyRoadManager::MarkClaimed(int32_t key) {
  if (auto* levels = Levels())
    if (auto it = levels->find(key); it != levels->end()) it->second.isClaimed = true;
  if (auto* user = context_.Player()) user->TrophyRoad[key] = true;
}

// Entry point of the items' claim taps. It raises the blocker before starting a claim, and the
// coroutine lowers it on each exit where the manager still exists, so a new exit path has to do
// the same.
void TrophyRoadManager::AttemptToGiveTrophyReward(int32_t key) {
  const core::TrophyReward* r = RewardOf(key);
  if (!r) {
    Log(fmt::format("no level {} to claim", key));
    return;
  }
  if (r->TrophyRewardType == TrophyRewardType::Chest) {
    // Returns before the blocker goes up, so there is nothing to lower.
    if (r->ChestID.empty()) return;
    SetBlockerActive(true);
    platform::task::Forget(ClaimChestReward(key));
    return;
  }
  if (r->TrophyRewardType == TrophyRewardType::PickOneOfTwo) {
    // Remembered because SelectReward receives just the choice, not the level. The blocker stays
    // up behind the popup until PickedCardClaim lowers it.
    currentPickOneOfTwoIndex = key;
    SetBlockerActive(true);
    auto* content = core::Service<core::ContentServices>::Get(runtime());
    // Hero levels offer hero cards in the same popup. A choice is known when
    // it names a unit or a hero card: the lobby marks unit picks with the
    // reward kind of units (3) as well as with 0.
    auto known = [&](const std::string& id) {
      return content && (content->GetUnitIndex(id) >= 0 || content->GetHeroIndex(id) >= 0);
    };
    if (!known(r->FirstChoiceID) || !known(r->SecondChoiceID)) {
      Log(fmt::format("level {} offers an unknown card (\"{}\", \"{}\"); nothing opens", key, r->FirstChoiceID,
                      r->SecondChoiceID));
      SetBlockerActive(false);
      return;
    }
    // Each opening allows a fresh choice.
    picking_ = false;
    if (screen_) screen_->OpenPickOneOfTwo(r->FirstChoiceID, r->SecondChoiceID, r->CardRewardAmount);
    return;
  }
  SetBlockerActive(true);
  platform::task::Forget(Claim(key));
}

// Handles the kinds other than chests and card picks. A reply that is not a JSON object counts as
// refusal, and nothing is marked.
platform::task::Task<void> TrophyRoadManager::Claim(int32_t key) {
  auto* actions = context_.Actions();
  if (!actions) {
    Log("no backend to claim with");
    SetBlockerActive(false);
    co_return;
  }
  platform::engine::Ref<TrophyRoadManager> self(this);
  auto request = actions->TrophyRoadCollect(std::to_string(key));
  const nlohmann::json reply = co_await request;
  // The manager can be destroyed during the wait. Members may be touched after the co_await only
  // once this test has passed.
  if (!self) co_return;
  if (!reply.is_object()) {
    // Refused or failed: the level stays claimable.
    SetBlockerActive(false);
    co_return;
  }
  if (auto* tutorial = core::Service<core::MenuTutorialHold>::Get(runtime())) tutorial->Release();
  // Looked up after the wait, so no pointer into the levels is held across it.
  const core::TrophyReward* r = RewardOf(key);
  if (auto it = trophyRewardsDictionary.find(key); it != trophyRewardsDictionary.end() && r)
    it->second->ClaimedState(r->TrophyRewardType);
  // The contains test is needed because operator[] on a const json object with a missing key is
  // undefined behaviour; an empty object is granted instead.
  Grant(reply.contains("rewards") ? reply["rewards"] : nlohmann::json::object(), false);
  MarkClaimed(key);
  SetBlockerActive(false);
  UpdateMenuButton();
}

// Follows Claim's steps, but hands the whole reply to Grant and leaves the menu tutorial's hold
// alone.
platform::task::Task<void> TrophyRoadManager::ClaimChestReward(int32_t key) {
  auto* actions = context_.Actions();
  if (!actions) {
    Log("no backend to claim with");
    SetBlockerActive(false);
    co_return;
  }
  platform::engine::Ref<TrophyRoadManager> self(this);
  auto request = actions->TrophyRoadCollect(std::to_string(key));
  const nlohmann::json reply = co_await request;
  if (!self) co_return;
  if (!reply.is_object()) {
    SetBlockerActive(false);
    co_return;
  }
  Grant(reply, false);  // the grant takes the reply's "rewards" itself
  if (auto it = trophyRewardsDictionary.find(key); it != trophyRewardsDictionary.end())
    it->second->ClaimedState(TrophyRewardType::Chest);
  MarkClaimed(key);
  UpdateMenuButton();
  SetBlockerActive(false);
}

void TrophyRoadManager::SelectReward(int32_t choice) {
  const core::TrophyReward* r = RewardOf(currentPickOneOfTwoIndex);
  if (!r) {
    Log(fmt::format("no pick level {}", currentPickOneOfTwoIndex));
    return;
  }
  // One choice per opening: a second tap waits for the first's answer.
  if (picking_) return;
  // Set before the coroutine starts: with no backend it can finish before Forget returns, and
  // setting the flag afterwards would leave it stuck at true.
  picking_ = true;
  platform::task::Forget(PickedCardClaim(currentPickOneOfTwoIndex, choice != 0 ? r->SecondChoiceID : r->FirstChoiceID));
}

// pickedId is taken by value so that the coroutine owns its copy across the wait, independent of
// the level it came from.
platform::task::Task<void> TrophyRoadManager::PickedCardClaim(int32_t key, std::string pickedId) {
  auto* actions = context_.Actions();
  platform::engine::Ref<TrophyRoadManager> self(this);
  // Starts as JSON null, so a missing backend takes the same path as a refusal below.
  nlohmann::json reply;
  if (actions) {
    auto request = actions->TrophyPickedCardCollect(std::to_string(key), pickedId);
    reply = co_await request;
  } else {
    Log("no backend to claim with");
  }
  if (!self) co_return;
  picking_ = false;
  if (!reply.is_object()) {
    SetBlockerActive(false);
    // After a refusal the popup closes and the level stays unmarked, so it can be opened and tried
    // again.
    if (screen_) screen_->ClosePickOneOfTwo();
    co_return;
  }
  if (auto it = trophyRewardsDictionary.find(key); it != trophyRewardsDictionary.end())
    it->second->ClaimedState(TrophyRewardType::PickOneOfTwo);
  MarkClaimed(key);
  UpdateMenuButton();
  // Granted without a reward popup, as the pick popup is still open and is closed last.
  Grant(reply.contains("rewards") ? reply["rewards"] : nlohmann::json::object(), true);
  SetBlockerActive(false);
  if (screen_) screen_->ClosePickOneOfTwo();
}

// The second tap action of chest items. It sends no request and opens the popup only for a chest
// the resource manager knows; a missing manager is logged the same way as an unknown chest.
void TrophyRoadManager::ShowChestInfoUnclaimable(int32_t key) {
  const core::TrophyReward* r = RewardOf(key);
  if (!r || r->ChestID.empty()) return;
  const auto* hub = backend::lobby::ResourceManager::Of(runtime());
  if (!hub || !hub->HasChest(r->ChestID)) {
    Log(fmt::format("level {} names the unknown chest \"{}\"", key, r->ChestID));
    return;
  }
  if (screen_) screen_->OpenChestInfo(r->ChestID, r->ChestArena, hub->LeagueArenaIndex);
}

}  // namespace meta::progression
