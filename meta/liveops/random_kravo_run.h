// The random-deck event's run rules on the player's record, without any
// screen: the run's reward list, the claimable rewards, the slot being
// drafted and the offers of a pool, the local reset, the strip entries'
// looks and the snap target. RandomKravoManager (random_kravo_panel.h) draws
// what these decide. Main thread only, like the records they read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/lobby/menu_records.h"
#include "core/player_records.h"

namespace meta::liveops {

using RandomKravoEventUserData = core::RandomKravoEventUserData;
using GameModeEventRandomKravoData = core::lobby::GameModeEventRandomKravoData;
using GameModeEventRandomKravoPool = core::GameModeEventRandomKravoPool;

inline constexpr const char* kRandomKravoEventId = "random_kravo";
inline constexpr const char* kEmptyCard = "-1";
inline constexpr int32_t kRandomKravoUnitSlots = 5;
// A run is over at this many losses or wins.
inline constexpr int32_t kRandomKravoMaxLosses = 3, kRandomKravoMaxWins = 12;
// The slot value once every deck slot holds a card.
inline constexpr int32_t kDeckComplete = kRandomKravoUnitSlots;

// The run's own reward list when it has one, else the event's.
const std::vector<core::GameModeEventReward>& RunRewards(const RandomKravoEventUserData& run,
                                                         const GameModeEventRandomKravoData& event);
bool IsRunOver(const RandomKravoEventUserData& run);
// A missing flag (a list shorter than the rewards, or none) reads as unclaimed.
bool IsClaimed(const RandomKravoEventUserData& run, int32_t rewardIndex);
// 0 below one win; else the unclaimed flags among the first `winCount`.
int32_t ClaimableRewardCount(const RandomKravoEventUserData& run);
// 0 below one win; else the lowest unclaimed index below `winCount`, or
// `winCount` when every one of them is claimed.
int32_t GetClaimableRewardIndex(const RandomKravoEventUserData& run);
// The fresh record of a player without one: hero and units "-1", one false
// flag per reward of the event, no own rewards, Waiting, no results or pool.
RandomKravoEventUserData NewRun(const GameModeEventRandomKravoData& event);
// Deck "-1" everywhere, every flag false, no results; the state, the pool
// and the own rewards stay.
void ResetRun(RandomKravoEventUserData& run);

// -1 while the hero is "-1", else the lowest unit slot holding "-1", else
// kDeckComplete.
int32_t DraftSlot(const RandomKravoEventUserData& run);
// The offers of a slot (-1: the hero); none when the pool has no list there.
const std::optional<std::vector<std::string>>& Offers(const GameModeEventRandomKravoPool& pool, int32_t slot);
// The offers drawn for a slot: min(cards, offers).
int32_t OfferCount(const GameModeEventRandomKravoPool& pool, int32_t slot, int32_t cards);
// The "pool" object of a join or pick reply; none when the reply has no
// "pool" object. A missing "hero", "units" or slot key, or a list that is
// not a list of texts, gives no list for that part.
std::optional<GameModeEventRandomKravoPool> ReadPool(const nlohmann::json& reply);

// One strip entry's look from the flags and the wins.
enum class RewardLook { Claimed, NotReached, Claimable };
RewardLook LookOf(const RandomKravoEventUserData& run, int32_t rewardIndex);

// What a strip entry shows of its reward. `known` is false for a type the
// strip does not draw (an empty entry: no icon, no amount).
struct RewardPreview {
  bool known = false;
  enum class Icon { None, Gold, Gem, Chest, Card } icon = Icon::None;
  float iconScale = 1;
  std::optional<std::string> amountText;  // none: the amount stays hidden
  bool smallCaps = false;
  std::optional<int32_t> emojiIndex;
};
RewardPreview PreviewOf(const core::GameModeEventReward& reward);

// The strip entry a snap aims at: the claimable index, at most the last entry
// (all rewards of a finished run claimed gives the entry count); -1 without entries.
int32_t SnapEntry(int32_t claimableIndex, int32_t entryCount);

// The event's lock text on the events page: the localized "REACH ARENA "
// followed by the event's own `UnlockedArena` and "!".
std::string LockText(const GameModeEventRandomKravoData& event);

}  // namespace meta::liveops
