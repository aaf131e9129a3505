// The local backend's zero-to-hero event: a ten-day onboarding event that
// starts at the player's first login. The player's record holds everything:
// the definitions ("zero_to_hero_mission_data": "missions" by day from "1",
// "rewards" keyed by the required points), the claim flags
// ("zero_to_hero_mission_road" by day, "zero_to_hero_reward_road" in road
// order), the points ("zero_to_hero_points") and the mission counters
// ("gold_spent", "silver_chests_opened", "mission_data" with the PvP sums and
// "claimable_login_missions", one flag per day the player logged in).
//
// A claim is checked against that record: the day must be open (game days
// turn at 20:00 UTC), the mission or reward must exist, be unclaimed and be
// reached by the player's own counters; it is then granted once. Every
// refusal changes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/local/player_routes.h"

namespace backend::local {

// Ten days of the event, in ms.
inline constexpr int64_t kZeroToHeroDurationMs = 864'000'000;

// At login and at the day-end sync: starts the event on the first login,
// sizes the claim flags to the definitions and marks today's login.
void AdvanceZeroToHero(nlohmann::json& player, int64_t nowMs);

// A PvP match's counters (the match report's "quest_data") added to the
// event's mission sums while the event runs.
void RecordZeroToHeroMatch(nlohmann::json& player, const nlohmann::json& questData, int64_t nowMs);

// The game day of the event (0 on its first day); negative before it starts.
int64_t ZeroToHeroDayIndex(const nlohmann::json& player, int64_t nowMs);

// "/reward/zero-to-hero/mission/collect" ("day" from 1, "item_index" from 0)
// and "/reward/zero-to-hero/reward/collect" ("item_id", the required points
// as text); nothing for another route.
std::optional<ActionAnswer> ZeroToHeroAction(nlohmann::json& player, const std::string& route,
                                             const nlohmann::json& body, const nlohmann::json& lobby, int64_t nowMs);

}  // namespace backend::local
