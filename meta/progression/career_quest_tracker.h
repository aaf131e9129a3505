// The career quest tracker: advances the one current career quest when
// something happens elsewhere in the game (gold gained, a chest opened, an
// advert watched, cards granted, the owned cards' ranks changed). It keeps
// the installed quest and two listeners; the progress itself is the player's
// career record (the player model's mirror, User.currentCareerQuestProgress). It never talks to the
// backend, which keeps its own count and answers every claim with the real
// position.
//
// One per Runtime, made on first use and kept as long as the Runtime (the
// career manager of each menu scene installs its quest and listeners).
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "core/services/career.h"
#include "core/services/economy_listeners.h"
#include "meta/progression/quest_records.h"

namespace platform::engine {
class Runtime;
}

namespace meta::progression {

class CareerQuestTracker final : public core::CareerQuestTracker {
 public:
  // A quest's rarity value for "any rarity".
  static constexpr int32_t ANY_RARITY = 4;
  using LevelCounts = std::map<int32_t, int32_t>;

  // The tracker of `runtime`, made and provided as core::CareerQuestTracker
  // on first use.
  static CareerQuestTracker& Of(platform::engine::Runtime& runtime);

  // The player's career record the progress is kept in (the career manager
  // gives its own); null: the progress reads 0 and is not kept.
  std::function<core::CareerRecord*()> record;
  // The installed quest, or none: events then change nothing.
  std::shared_ptr<BaseQuest> currentQuest;
  // Progress listener (the career screen) and pin listener (the career manager).
  std::function<void(const BaseQuest&, int32_t)> questProgress;
  std::function<void(bool)> pinUpdate;

  // ---- core::CareerQuestTracker ----
  // An event of `type` happened `amount` times. Not capped: a gold gain may
  // carry the progress past the target.
  void ProgressQuest(core::QuestTypes type, int64_t amount) override;
  // Obtain-card quests count units and heroes, obtain-unit quests units
  // only, of the quest's rarity (or any); capped at the target.
  void ProgressCardGainQuests(const CardGains& unitRewards, const CardGains& heroRewards) override;
  // The owned cards per rank changed: a hero-level or unit-level quest counts
  // the cards at or above its level (rank k is level k + 1); the progress is
  // replaced, so it may go down. An empty table for the quest's kind changes nothing.
  void EvaluateCardQuests(const LevelCounts& unitLevelToCount, const LevelCounts& heroLevelToCount);

  int32_t progress() const;

 private:
  void SetProgress(int32_t progress);
};

}  // namespace meta::progression
