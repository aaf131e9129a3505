// The local backend's random-deck event: the player's run kept in the
// "event_data" entry "random_kravo" that the login answer carries, so a
// reload shows it. A run is joined for the event's gem ticket, drafted one
// pick at a time out of the offers drawn at the join (the hero first, then
// the unit slots in order), played through the match server's reports, and
// its rewards claimed one by one (index counted from 0, reward i unlocked by
// win i + 1), each granting the real reward. A run ends at 3 losses or at as
// many wins as it has rewards (12 at most); claiming the last reward of an
// ended run or surrendering clears it. Every refusal changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/player_routes.h"

namespace backend::local {

// Offers drawn for each pick (the hero and each unit slot).
inline constexpr int kRandomDeckOffers = 3;

// The action of a "/events/random-kravo/..." route; nothing for another route.
std::optional<ActionAnswer> RandomDeckAction(nlohmann::json& player, const std::string& route,
                                             const nlohmann::json& body, const nlohmann::json& lobby, int64_t nowMs);

// The match server's report of one random-deck match ("is_win"): a win or a
// loss on the run being played. Refused without a run in play or once the
// run has ended.
ActionAnswer RecordRandomDeckMatch(nlohmann::json& player, const nlohmann::json& body, const nlohmann::json& lobby);

// The drafted deck of the run in play as the match server's user data
// carries a deck ({"hero": {"id", "level"}, "units": [{"id", "level"}, ...]}),
// every card at the event's card level; none when no complete deck is on record.
std::optional<nlohmann::json> RandomDeckMatchDeck(const nlohmann::json& player, const nlohmann::json& lobby);

// One event reward ({"type", "amount", "id", "rarity", "emoji_index",
// "avatar_index"}) written into the player; answers the reward object the
// phone grants ({"gold": n}, {"chests": [...]}, {"units": [...]}, ...), empty
// for a reward it cannot grant.
nlohmann::json GrantEventReward(nlohmann::json& player, const nlohmann::json& lobby, const nlohmann::json& reward,
                                std::mt19937_64& random);

}  // namespace backend::local
