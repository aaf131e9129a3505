// The local backend's menu actions beyond the profile, shop and road basics
// of player_routes: the chest cycle, card upgrades, the season pass, career
// and beginner quests, quest progress and claims, the shop roulette and ad
// chests, co-op chests and matches, gem promotions, the match-end claims,
// the challenge and random-deck events, the treasure hunt and the themed
// live-ops event. Each reads and changes the stored player snapshot; a claim
// that cannot be granted (already taken, not ready, not enough currency, an
// unknown index) gets a refusal and changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/local/player_routes.h"

namespace backend::local {

class LobbyRules;

// Their handlers, one per row, are MenuHandlers() (action_handlers.h).

// Sets the player's "career"."current_quest" from the lobby's stages at the
// stored position (removed when no quest is current), as the login shows it.
void FillCareerQuest(nlohmann::json& player, const nlohmann::json& lobby);

// What the career's current quest counts, read off the player: the gold
// earned (held plus spent), the chests opened, the adverts watched, the PvP
// matches played and won, the card copies held by kind and rarity and the
// owned units by level. The phone's career tracker counts the same events
// and never reports them, so the backend counts them itself from the player
// before and after each accepted action (a match report's too).
struct CareerCounts {
  int64_t gold = 0, chests = 0, adverts = 0, matches = 0, pvpWins = 0;
  std::array<int64_t, 4> units{}, heroes{};
  std::map<int64_t, int64_t> unitLevels;  // level -> owned units at it
};
CareerCounts CountForCareer(const nlohmann::json& player, const LobbyRules& rules);
// Advances the current career quest of `player` by what happened between
// `before` and `after`: gold earned, chests opened, adverts watched, matches
// played and PvP matches won add to a quest short of its target (past it, as
// the phone's tracker counts); card copies gained add to an obtain-cards
// quest of their rarity (any when 4), up to the target. A units-at-level
// quest is measured, not counted: its progress becomes the owned units at
// its "level" or above in `after`, up to the target. Other quest kinds stay
// as they are.
void AdvanceCareer(nlohmann::json& player, const nlohmann::json& lobby, const CareerCounts& before,
                   const CareerCounts& after);

// Adds `gained` gold to the player's daily and seasonal "gain gold" quests
// (type 17) short of their target, as the phone's tally counts a gold gain.
void CountGoldForQuests(nlohmann::json& player, int64_t gained);

// Keeps a PvP match's credited gold for its double-gold advert: one claim of
// "/reward/matchendgold" pays it once more; a new match's report replaces it.
void RecordMatchEndGold(nlohmann::json& player, int64_t gold);

}  // namespace backend::local
