// The records of the trophy and event leaderboards, the mini tournament and
// the player profiles, and the readers and rules that need no screen: a
// reply's entries and rank bands, the bands' labels, the countdown text, the
// client's own-row adjustment and the profile statistics. Main thread only;
// every reader takes outside JSON and falls back to the field's default.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace meta::liveops {

// A player's profile statistics and battle deck (unit and hero indexes as
// the content tables number them; an unknown id keeps the table's answer).
struct LBUserInfo {
  std::vector<int32_t> unitIndexes;
  int32_t heroIndex = -1;
  int32_t victories = 0, defeats = 0;
  float winRate = 0;  // whole percent
  int32_t bestWave = 0, currentTrophy = 0, maxTrophies = 0, unlockedUnitCount = 0;
};

// The reward of one rank band or tournament place.
struct LBRewardData {
  int32_t goldAmount = 0, gemAmount = 0;
  std::string chestId;  // empty: no chest
  int32_t emojiIndex = 0, avatarIndex = 0;
  int32_t rewardAmount = 0;  // chests; leaderboard bands never set it
};

// One leaderboard entry.
struct LBPlayerData {
  int32_t trophy = 0, gameModeScore = 0, avatarIndex = 0;
  int32_t rank = 0;  // 1-based position in the reply
  std::string userName, userId;
  LBUserInfo userInfo;
  LBRewardData rewardInfo;

  // The entry's score on a trophy or an event board.
  int32_t Score(bool eventBoard) const { return eventBoard ? gameModeScore : trophy; }
};

// Reads one "leaderboard" element; a non-object reads as all defaults.
LBPlayerData ReadLeaderboardEntry(const nlohmann::json& entry);

// One "rewards" band: how many consecutive ranks it covers and its reward
// (a later item of a kind overwrites an earlier one; unknown kinds are
// ignored; a band that is not an object, or has no "content" array, covers
// its "rewardCount" with no reward).
struct LBBand {
  int32_t rewardCount = 0;
  LBRewardData reward;
};
LBBand ReadBand(const nlohmann::json& band);

// One reward item of a tournament place: the kinds as in a band, and a
// chest's "amount" as its count. A non-object reads as gold 0.
LBRewardData ReadPlaceReward(const nlohmann::json& item);

// "4" for one rank starting after `start` places, "4-8" for five.
std::string BandLabel(int32_t start, int32_t rewardCount);

// The boards' countdown from the remaining milliseconds: empty below 1 ms,
// "42s" below a minute, "5h 07m" below a day, "3d 4h" from a day.
std::string LeaderboardTimeText(int64_t remainingMs);

// The profile reply read into statistics. `requireProfile`: a reply whose
// "profile" is not an object gives nothing (the tournament's rule); without
// it the five statistics read as 0. The index look-ups may be empty (then -1).
std::optional<LBUserInfo> ReadProfile(const nlohmann::json& reply, bool requireProfile,
                                      const std::function<int32_t(const std::string&)>& heroIndex,
                                      const std::function<int32_t(const std::string&)>& unitIndex);

// The texts of a profile card.
struct ProfileTexts {
  std::string username, trophyCount, victories, winRate, maxTrophy, defeats, bestWave, unitsUnlocked;
};
ProfileTexts MakeProfileTexts(const std::string& userName, const LBUserInfo& info, int32_t activeUnitKinds);

// The player as the own-row adjustment sees them.
struct OwnPlayer {
  std::string userId, userName;
  int32_t trophy = 0;        // the trophy count (written into a trophy entry)
  int32_t currentScore = 0;  // the page's current score (trophies, or the event's current score)
  int32_t eventScore = 0;    // the event's current score on an event page, else 0
  int32_t avatarIndex = 0;
};

// What the adjustment did to the list.
enum class OwnRowChange {
  None,          // left as it was
  Resorted,      // entries moved: every shown row is to be written again
  LastReplaced,  // the player took the last entry's place, nothing moved
};

// The client's adjustment of the player's own row (found by user id, never
// by name) to a score the backend's list does not show yet.
OwnRowChange AdjustOwnRow(std::vector<LBPlayerData>& list, const OwnPlayer& me, bool eventBoard);

}  // namespace meta::liveops
