// The local backend's themed event: the player's state kept in the
// "event_data" entry of the lobby's event of type 5 (the object the login
// answer carries and the phone reads as the themed event), so a reload shows
// the progress. Every action is checked against that stored state and the
// lobby's event: spins charge the roulette tokens ("soft_currency") and grant
// the drawn slots' rewards, pass claims and grind levels need the pass
// tokens, milestones the spin totals and the road order, token offers and
// gem offers the player's gems, currency offers the event's hard currency,
// the collection exchange six items of a rarity, quest claims a finished,
// unclaimed quest (its target and reward the lobby's, a sub-quest's claim
// advancing its composite by one). Each is charged and granted once; a
// refusal (and a malformed body) changes nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/player_routes.h"

namespace backend::local {

// Items of one rarity that make a set the collection exchange takes.
inline constexpr int64_t kThemedCollectionSet = 6;

// The daily refresh period, which the events share with the treasure hunt's
// quests (20:00 UTC): once the player's "daily_reset_time" has passed it
// moves to the next 20:00 UTC and the advert's roulette tokens may be taken
// again. Run at login and by the day's routes; the advert's route checks the
// same time.
void RefreshThemedAdTokens(nlohmann::json& player, const nlohmann::json& lobby, int64_t nowMs);

class LobbyRules;

// What one accepted action did that the themed event's quests count, as
// the phone's quest tracker counts it: gold spent, roulette spins, matches
// played and won, card copies gained by rarity, a collection set exchanged
// (its rarity; -1 none).
struct ThemedQuestProgress {
  int64_t goldSpent = 0, spins = 0, matches = 0, wins = 0;
  std::array<int64_t, 4> units{}, heroes{};
  int64_t collectionRarity = -1;
  // Whether any quest could gain from it.
  bool Any() const {
    auto some = [](const std::array<int64_t, 4>& by) {
      return std::any_of(by.begin(), by.end(), [](int64_t n) { return n > 0; });
    };
    return goldSpent > 0 || spins > 0 || matches > 0 || wins > 0 || some(units) || some(heroes) || collectionRarity >= 0;
  }
};

// The themed event's quests are the lobby event's "quests" (ids, kinds,
// targets, rewards, sub-quests); the player's state keeps each one's
// progress ("amount") and claim ("is_completed") beside a copy of its
// definition, which the phone reads. Refreshed at login (a state without
// the lobby's quests gains them at 0) and by every themed action.
void RefreshThemedQuests(nlohmann::json& player, const nlohmann::json& lobby);
// Adds `progress` to the running event's quests of the matching kinds (a
// plain quest, or a composite's sub-quests); nothing without a state.
void AdvanceThemedQuests(nlohmann::json& player, const nlohmann::json& lobby, int64_t nowMs,
                         const ThemedQuestProgress& progress);

// The action of a "/events/thematic-liveops/..." route; nothing for another
// route. Its draws (the roulette's slots, a collection's amount, a chest's
// cards) come from the player's own generator; a chest reward is opened by
// `rules` for the player's arena.
std::optional<ActionAnswer> ThemedEventAction(nlohmann::json& player, const std::string& route,
                                              const nlohmann::json& body, const nlohmann::json& lobby,
                                              const LobbyRules& rules, int64_t nowMs);

}  // namespace backend::local
