/*
 * Turns event numbers into display or analytics text and answers questions about a challenge run's
 * rewards, keeping no state between calls. NewChallengeRun copies the event's rewards into the run
 * and sizes the claim flags to match. RewardClaimed holds the bounds check on those flags, and
 * ClaimFlags goes through it for each index.
 */
#include "meta/liveops/game_mode_events.h"

#include <fmt/format.h>

namespace meta::liveops {

std::string EventTimeText(int64_t r) {
  if (r < 1) return {};
  if (r < 60'000) return fmt::format("{}s", r / 1000);
  // Days must be split off before the last line, whose hours wrap at 24. 277'200'000 ms gives "3d
  // 5h"; leftover minutes are dropped.
  if (r >= 86'400'000) return fmt::format("{}d {}h", r / 86'400'000, (r / 3'600'000) % 24);
  return fmt::format("{}h {:02}m", (r / 3'600'000) % 24, (r / 60'000) % 60);
}

std::string EventNameUnLocalized(int32_t modifierType) {
  switch (static_cast<EventModifierTypes>(modifierType)) {
    case EventModifierTypes::DoubleMana: return "Double Mana";
    case EventModifierTypes::SuddenDeath: return "Sudden Death";
    case EventModifierTypes::MonsterRush: return "Monster Rush";
    case EventModifierTypes::SnowballFight: return "Snowball";
    case EventModifierTypes::Valentines: return "Valentines";
    default: return {};
  }
}

std::string EntryTypeName(int32_t entryType) {
  switch (static_cast<EventEntryTypes>(entryType)) {
    case EventEntryTypes::free_ticket: return "free_ticket";
    case EventEntryTypes::gem: return "gem";
    case EventEntryTypes::kravo_pass: return "kravo_pass";
  }
  return {};
}

// Returns a reference into one of the two arguments, so both must outlive its use.
const std::vector<core::GameModeEventReward>& RunRewards(const core::GameModeChallengeEventUserData& run,
                                                         const core::lobby::GameModeEventChallengeModeData& event) {
  return run.rewards.empty() ? event.Rewards : run.rewards;
}

// The flag list is optional, so its presence and size are tested before the element is read.
bool RewardClaimed(const core::GameModeChallengeEventUserData& run, size_t index) {
  return run.eventRewardsClaimStates && index < run.eventRewardsClaimStates->size() &&
         (*run.eventRewardsClaimStates)[index];
}

// A run holding {true} with a count of 3 gives {true, false, false}; flags past `count` are left
// out.
std::vector<bool> ClaimFlags(const core::GameModeChallengeEventUserData& run, size_t count) {
  std::vector<bool> flags(count, false);
  for (size_t i = 0; i < count; ++i) flags[i] = RewardClaimed(run, i);
  return flags;
}

core::GameModeChallengeEventUserData NewChallengeRun(const core::lobby::GameModeEventChallengeModeData& event,
                                                     std::vector<std::string> units, std::string hero) {
  core::GameModeChallengeEventUserData run;
  run.rewards = event.Rewards;
  run.eventRewardsClaimStates = std::vector<bool>(event.Rewards.size(), false);
  run.eventDeck.units = std::move(units);
  run.eventDeck.hero = std::move(hero);
  run.currentState = static_cast<int32_t>(EventStates::Waiting);
  return run;
}

}  // namespace meta::liveops
