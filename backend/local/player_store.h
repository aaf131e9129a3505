// The local backend's player records: the snapshot the login answers with.
// A new account starts from the player fixture (data/backend/player.json);
// the stored record then carries every later change.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace backend::local {

// The player of `account` from its stored text; a record that is not yet a
// snapshot (no "orvane_id") is made from the fixture at `fixturePath`, or a
// minimal record when that is empty or unreadable.
nlohmann::json PlayerSnapshot(const std::string& stored, const std::string& fixturePath, const std::string& account);

// What the match server reads of a player before a match: name, avatar,
// trophies, the arena they reach by the thresholds of `lobby` (the lobby
// document), the profile's win rate, the bot deck met last, critical damage
// and the selected deck with its levels.
nlohmann::json MatchUserData(const nlohmann::json& player, const nlohmann::json& lobby);

// A PvP match's result on the record: the trophy change (never below 0
// trophies, the highest count kept), the gold, the latest results, the
// streaks and the counts of matches played and won (the career's).
void ApplyMatchResult(nlohmann::json& player, bool win, const nlohmann::json& result);

// A match's "quest_data" on the player's daily and seasonal quests: each
// in-match kind advances by its counter (kills by their target code), a win
// advances the win quests, and no quest passes its required amount. Claimed
// quests and kinds the report does not measure stay as they are; a report
// that is not an object changes nothing.
void ApplyQuestData(nlohmann::json& player, const nlohmann::json& questData, bool win, bool coop);

}  // namespace backend::local
