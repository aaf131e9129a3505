// The game-mode events' shared rules, free of screens: the run states and
// event kinds, the countdown text of the events page and the challenge
// panel, the analytics name of a modifier, a run's reward list and its claim
// flags. The records themselves are the lobby's (core/lobby/menu_records.h)
// and the player's (core/player_records.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/lobby/menu_records.h"
#include "core/player_records.h"

namespace meta::liveops {

enum class EventTypes : int32_t { MirrorMatch = 0, Challenge = 1, RandomKravo = 2, PassiveEvent = 3 };
enum class EventModifierTypes : int32_t {
  NoModifier = 0, DoubleMana = 1, SuddenDeath = 2, MonsterRush = 3, SnowballFight = 4, Valentines = 5,
};
enum class EventRuleIconTypes : int32_t {
  Crosses = 0, Cards = 1, Lock = 2, DoubleMana = 3, SuddenDeath = 4, MonsterRush = 5, RandomKravo = 6,
  Snowball = 7, Valentines = 8, TreasureHunt = 11, RobustToken = 12, Target = 13,
};
using EventStates = core::EventStates;
using EventEntryTypes = core::EventEntryTypes;

inline constexpr const char* kRandomKravoId = "random_kravo";
// Entries and battles stop answering this close to an event's end.
inline constexpr int64_t TEN_MINUTES = 600'000;
// Challenge events open to players whose highest arena is above this one.
inline constexpr int32_t kChallengeLockedUpToArena = 4;

// The countdown of `ms` left: empty below 1; "45s" under a minute; "3d 5h"
// from a day; otherwise "5h 07m".
std::string EventTimeText(int64_t ms);

// The analytics name of a modifier ("Double Mana" ...; empty for none).
std::string EventNameUnLocalized(int32_t modifierType);

// The name of an entry kind as analytics gets it.
std::string EntryTypeName(int32_t entryType);

// The run's own list when it holds one, else the event's.
const std::vector<core::GameModeEventReward>& RunRewards(const core::GameModeChallengeEventUserData& run,
                                                         const core::lobby::GameModeEventChallengeModeData& event);

// Whether reward `index` was claimed; a flag the run does not carry reads as unclaimed.
bool RewardClaimed(const core::GameModeChallengeEventUserData& run, size_t index);

// The run's claim flags sized to `count` rewards (missing ones false).
std::vector<bool> ClaimFlags(const core::GameModeChallengeEventUserData& run, size_t count);

// A run record for an event the player has no data for: the event's rewards,
// none claimed, the deck given.
core::GameModeChallengeEventUserData NewChallengeRun(const core::lobby::GameModeEventChallengeModeData& event,
                                                     std::vector<std::string> units, std::string hero);

// The rules popup's height for `rules` rows.
inline float RulesPopupHeight(size_t rules) { return static_cast<float>(rules) * 373.0f + 400.0f; }

}  // namespace meta::liveops
