// The local backend's player records: the snapshot the login answers with.
// A new account starts from the player fixture (data/backend/player.json);
// the stored record then carries every later change.
#pragma once

#include <cstdint>
#include <optional>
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
// streaks, the counts of matches played and won (the career's) and the
// profile's victories, defeats, win rate and maximum trophies.
void ApplyMatchResult(nlohmann::json& player, bool win, const nlohmann::json& result);

// A co-op match's end on the record of one of its players, `wave` the wave
// the match server reports (kept within the lobby's co-op wave table): the
// keys of the waves finished (the sum of their "key_count", as the battle
// shows them), the gold of the lobby's co-op reward row of the last wave
// finished, the wave among the latest co-op results and the profile's best
// wave. A player away from the keyboard gets nothing. Answers what was
// credited: "key", "gold" and "wave".
nlohmann::json ApplyCoopResult(nlohmann::json& player, int64_t wave, bool afk, const nlohmann::json& lobby);

// A match's "quest_data" on the player's daily and seasonal quests: each
// in-match kind advances by its counter (kills by their target code), a win
// advances the win quests, and no quest passes its required amount. A co-op
// match gives `coopWave`, the wave it reached, which the co-op wave quests
// take when it is above their amount. Claimed quests and kinds the report
// does not measure stay as they are; a report that is not an object changes
// nothing.
void ApplyQuestData(nlohmann::json& player, const nlohmann::json& questData, bool win,
                    std::optional<int64_t> coopWave = std::nullopt);

}  // namespace backend::local
