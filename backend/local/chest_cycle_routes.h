// The local backend's chest slots: the four slots a player keeps won chests
// in, the chest cycle that picks the kind a won match gives, and the slot
// actions ("/chest-cycle/..."): start a chest's countdown (one at a time),
// open it when its time is up, ask its gem prices, open it at once for gems
// (one gem a started ten minutes left), speed it up (half an hour off for
// that half hour's gems), or skip two hours of it by an advert (counted as
// a watched advert; with two hours or less left the advert opens it). The match-end chest a rewarded advert claims
// ("/reward/matchendchest") is the one the last won match put into a slot,
// opened from it. Every action reads the player's own stored slots and gems;
// a refused one changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/player_routes.h"

namespace backend::local {

class LobbyRules;

inline constexpr size_t kChestSlotCount = 4;

// The chest a finished PvP match gives, placed into the player's first free
// slot: the answer's {"chest_id", "chest": {"id", "arena", "has_chest_slot",
// "opening_time"}} pair. With every slot taken the id is empty and
// "has_chest_slot" false, and the cycle waits.
nlohmann::json MatchEndChest(nlohmann::json& player, const nlohmann::json& lobby, int64_t nowMs);
// The same pair without placing it: what the next match will give, for the
// match server's precomputed results.
nlohmann::json NextMatchEndChest(const nlohmann::json& player, const nlohmann::json& lobby, int64_t nowMs);

// The slots as the login shows them: kChestSlotCount entries, null for an
// empty slot, else {"chest_id", "state" ("locked" or "counting"),
// "unlock_time" (epoch ms, 0 while locked), "arena"}.
nlohmann::json ChestSlotsView(const nlohmann::json& player);

// "/chest-cycle/..." actions; nothing for another route.
std::optional<ActionAnswer> ChestCycleAction(nlohmann::json& player, const std::string& route,
                                             const nlohmann::json& body, const nlohmann::json& lobby,
                                             const LobbyRules& rules, int64_t nowMs);

// "/reward/matchendchest": the last won match's chest, named by "chest_id",
// opened from its slot once.
ActionAnswer ClaimMatchEndChest(nlohmann::json& player, const nlohmann::json& body, const LobbyRules& rules);

}  // namespace backend::local
