/*
 * Counts progress for the one current career quest and reports it to the pin and the quest row.
 * Gameplay events come in through ProgressQuest, card gains through ProgressCardGainQuests and
 * level tables through EvaluateCardQuests; the first two add to the progress, the last replaces
 * it. The number itself lives in the player record, reached through `record`, so without a player
 * progress reads 0 and writes are dropped.
 */
#include "meta/progression/career_quest_tracker.h"

#include <algorithm>
#include <limits>

#include "core/service.h"
#include "platform/engine/runtime.h"

namespace meta::progression {

namespace {
// The Runtime keeps the tracker; the service slot only points at it.
struct TrackerHolder {
  std::shared_ptr<CareerQuestTracker> tracker;
};
}  // namespace

// The first call for a runtime creates the tracker, and later calls return the same one, so its
// quest and listeners outlast a menu scene.
CareerQuestTracker& CareerQuestTracker::Of(platform::engine::Runtime& runtime) {
  auto& holder = runtime.OwnedSlot<TrackerHolder>();
  if (!holder.tracker) {
    holder.tracker = std::make_shared<CareerQuestTracker>();
    core::Service<core::CareerQuestTracker>::Provide(runtime, std::shared_ptr<core::CareerQuestTracker>(holder.tracker));
  }
  return *holder.tracker;
}

int32_t CareerQuestTracker::progress() const {
  const auto* player = record ? record() : nullptr;
  return player ? player->careerPosition().progress : 0;
}

void CareerQuestTracker::SetProgress(int32_t value) {
  auto* player = record ? record() : nullptr;
  if (!player) return;
  // The position is read, changed and written back whole, which leaves stage and quest index as
  // they were.
  auto place = player->careerPosition();
  place.progress = value;
  player->SetCareerPosition(place);
}

void CareerQuestTracker::ProgressQuest(core::QuestTypes type, int64_t amount) {
  if (!currentQuest || currentQuest->type != type) return;
  const BaseQuest& quest = *currentQuest;
  // A quest that has reached its goal stops counting, so the listeners are not called again for
  // it.
  if (progress() >= quest.requiredAmount) return;
  // Added in 64 bits and limited to the 32-bit range, so a huge amount cannot wrap. The goal is no
  // cap here: 8 of 10 plus 5 is stored as 13.
  const int64_t sum = std::clamp<int64_t>(int64_t{progress()} + amount, std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max());
  SetProgress(static_cast<int32_t>(sum));
  // The listeners may install another quest: this one stays alive for them.
  const auto keep = currentQuest;
  if (pinUpdate) pinUpdate(progress() >= keep->requiredAmount);
  if (questProgress) questProgress(*keep, progress());
}

void CareerQuestTracker::ProgressCardGainQuests(const CardGains& unitRewards, const CardGains& heroRewards) {
  if (!currentQuest || (unitRewards.empty() && heroRewards.empty())) return;
  auto count = [](const CardGains& gains, int32_t rarity) {
    int64_t sum = 0;
    for (const auto& [cardRarity, copies] : gains)
      if (rarity == ANY_RARITY || cardRarity == rarity) sum += copies;
    return sum;
  };
  int64_t sum = 0;
  // Card quests count heroes and units together, unit quests only units, each filtered by rarity
  // unless it is ANY_RARITY.
  if (const auto* card = dynamic_cast<const ObtainCardQuest*>(currentQuest.get())) {
    sum = count(heroRewards, card->rarity) + count(unitRewards, card->rarity);
  } else if (const auto* unit = dynamic_cast<const ObtainUnitQuest*>(currentQuest.get())) {
    sum = count(unitRewards, unit->rarity);
  }
  if (sum == 0) return;
  const auto keep = currentQuest;
  // Unlike ProgressQuest, this stops at the goal: 8 of 10 plus 5 is stored as 10.
  SetProgress(static_cast<int32_t>(std::min<int64_t>(keep->requiredAmount, int64_t{progress()} + sum)));
  if (pinUpdate) pinUpdate(progress() >= keep->requiredAmount);
  if (questProgress) questProgress(*keep, progress());
}

void CareerQuestTracker::EvaluateCardQuests(const LevelCounts& unitLevelToCount, const LevelCounts& heroLevelToCount) {
  if (!currentQuest) return;
  const LevelCounts* table = nullptr;
  int32_t level = 0;
  if (const auto* hero = dynamic_cast<const HaveHeroOnLevelQuest*>(currentQuest.get())) {
    table = &heroLevelToCount;
    level = hero->level;
  } else if (const auto* unit = dynamic_cast<const UpgradeUnitsToLevelQuest*>(currentQuest.get())) {
    table = &unitLevelToCount;
    level = unit->level;
  } else {
    return;
  }
  // Only the quest's own table matters: no heroes yet says nothing about units.
  if (table->empty()) return;
  int64_t count = 0;
  // Ranks start at zero, so rank 2 is level 3. For level 3, a table of {1: 4, 2: 3, 5: 1} counts 3
  // + 1 = 4 cards.
  for (const auto& [rank, cards] : *table)
    if (rank + 1 >= level) count += cards;
  const int32_t counted = static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
  const auto keep = currentQuest;
  // Against a goal of 5, a count of 4 is stored as it is, even if the earlier progress was higher;
  // a count of 9 is stored as 5 and lights the pin.
  if (counted < keep->requiredAmount) {
    SetProgress(counted);
  } else {
    SetProgress(keep->requiredAmount);
    if (pinUpdate) pinUpdate(true);
  }
  // The screen gets the uncapped count; its row clamps it.
  if (questProgress) questProgress(*keep, counted);
}

}  // namespace meta::progression
