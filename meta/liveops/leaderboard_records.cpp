/*
 * Reads leaderboard, band and profile JSON into plain records, formats their texts and fits the
 * player's own score into a fetched list. The readers pass their input through AsObject, so a
 * value of the wrong shape acts like an object without fields. ReadBand and ReadPlaceReward share
 * ReadItem and differ in whether a chest's amount is kept. AdjustOwnRow edits the caller's list in
 * place and reports through OwnRowChange how much of it moved.
 */
#include "meta/liveops/leaderboard_records.h"

#include <algorithm>
#include <cmath>

#include "meta/progression/json_fields.h"

namespace meta::liveops {

namespace fields = meta::progression::fields;
using nlohmann::json;

namespace {

// Static because callers hold references to it; a local object would leave them dangling.
const json& Empty() {
  static const json empty = json::object();
  return empty;
}
// Returns the argument itself or the shared empty object, without a copy. The argument must
// therefore outlive the result.
const json& AsObject(const json& j) { return j.is_object() ? j : Empty(); }

// Writes one reward item into `into`; false for a kind a reward does not hold.
void ReadItem(const json& raw, LBRewardData& into, bool chestCount) {
  const json& item = AsObject(raw);
  switch (fields::Int(item, "type")) {
    case 0: into.goldAmount = fields::Int(item, "amount"); break;
    case 1: into.gemAmount = fields::Int(item, "amount"); break;
    case 2:
      into.chestId = fields::Text(item, "chest_id");
      if (chestCount) into.rewardAmount = fields::Int(item, "amount");
      break;
    case 6: into.emojiIndex = fields::Int(item, "emoji_index"); break;
    case 14: into.avatarIndex = fields::Int(item, "avatar_index"); break;
    default: break;
  }
}

}  // namespace

LBPlayerData ReadLeaderboardEntry(const json& raw) {
  const json& e = AsObject(raw);
  LBPlayerData d;
  d.trophy = fields::Int(e, "trophy");
  d.gameModeScore = fields::Int(e, "game_score");
  d.avatarIndex = fields::Int(e, "avatar_index");
  d.userId = fields::Text(e, "user_id");
  d.userName = fields::Text(e, "username");
  return d;
}

LBBand ReadBand(const json& raw) {
  const json& b = AsObject(raw);
  LBBand band;
  band.rewardCount = std::max(0, fields::Int(b, "rewardCount"));
  const auto content = b.find("content");
  // Every item writes into the same reward, so a gold item and a chest item combine into one band
  // reward.
  if (content != b.end() && content->is_array())
    for (const json& item : *content) ReadItem(item, band.reward, false);
  return band;
}

LBRewardData ReadPlaceReward(const json& item) {
  LBRewardData r;
  ReadItem(item, r, true);
  return r;
}

std::string BandLabel(int32_t start, int32_t rewardCount) {
  if (rewardCount == 1) return std::to_string(start + 1);
  // With start 3 and rewardCount 5 the ranks are 3 + 1 to 3 + 5, giving "4-8".
  return std::to_string(start + 1) + "-" + std::to_string(start + rewardCount);
}

std::string LeaderboardTimeText(int64_t r) {
  if (r < 1) return {};
  if (r < 60000) return std::to_string(r / 1000) + "s";
  if (r < 86400000) {
    // Minutes are padded by hand to two digits: 18420000 ms is 5 hours and 7 minutes, shown as "5h
    // 07m".
    const int64_t minutes = (r / 60000) % 60;
    return std::to_string((r / 3600000) % 24) + "h " + (minutes < 10 ? "0" : "") + std::to_string(minutes) + "m";
  }
  return std::to_string(r / 86400000) + "d " + std::to_string((r / 3600000) % 24) + "h";
}

std::optional<LBUserInfo> ReadProfile(const json& raw, bool requireProfile,
                                      const std::function<int32_t(const std::string&)>& heroIndex,
                                      const std::function<int32_t(const std::string&)>& unitIndex) {
  const json& r = AsObject(raw);
  const auto profileIt = r.find("profile");
  const bool hasProfile = profileIt != r.end() && profileIt->is_object();
  if (requireProfile && !hasProfile) return std::nullopt;
  LBUserInfo info;
  info.currentTrophy = fields::Int(r, "trophy");
  info.unlockedUnitCount = fields::Int(r, "unlocked_unit_count");
  // Without a profile the statistics are read from the empty object, while the trophy count and
  // unlocked units above come from the reply's top level.
  const json& p = hasProfile ? *profileIt : Empty();
  info.defeats = fields::Int(p, "defeats");
  info.victories = fields::Int(p, "victories");
  info.bestWave = fields::Int(p, "best_wave");
  info.winRate = static_cast<float>(fields::Int(p, "winrate"));
  info.maxTrophies = fields::Int(p, "maximum_trophies");
  // The key is tested first because operator[] on a const json must not be used with a missing
  // key.
  const json& deck = AsObject(r.contains("deck") ? r["deck"] : Empty());
  // Calling an empty std::function throws, so it is tested before use, here and for the units
  // below.
  info.heroIndex = heroIndex ? heroIndex(fields::Text(deck, "hero")) : -1;
  // An entry that is not a string still adds -1, so the indexes keep the positions of the reply's
  // list.
  const auto units = deck.find("units");
  if (units != deck.end() && units->is_array())
    for (const json& u : *units)
      info.unitIndexes.push_back(u.is_string() && unitIndex ? unitIndex(u.get<std::string>()) : -1);
  return info;
}

ProfileTexts MakeProfileTexts(const std::string& userName, const LBUserInfo& info, int32_t activeUnitKinds) {
  ProfileTexts t;
  t.username = userName;
  t.trophyCount = std::to_string(info.currentTrophy);
  t.victories = std::to_string(info.victories);
  t.winRate = std::to_string(static_cast<int64_t>(std::lround(info.winRate))) + "%";
  t.maxTrophy = std::to_string(info.maxTrophies);
  t.defeats = std::to_string(info.defeats);
  t.bestWave = std::to_string(info.bestWave);
  t.unitsUnlocked = std::to_string(info.unlockedUnitCount) + " / " + std::to_string(activeUnitKinds);
  return t;
}

// Expects the list sorted by descending score, since the last entry serves as the lowest score to
// beat. An empty list has no such entry and returns first.
OwnRowChange AdjustOwnRow(std::vector<LBPlayerData>& list, const OwnPlayer& me, bool eventBoard) {
  if (list.empty()) return OwnRowChange::None;
  const int32_t lastScore = list.back().Score(eventBoard);
  const auto sortByScore = [&] {
    // The stable sort keeps entries with equal scores in their previous order.
    std::stable_sort(list.begin(), list.end(), [eventBoard](const LBPlayerData& a, const LBPlayerData& b) {
      return a.Score(eventBoard) > b.Score(eventBoard);
    });
    return OwnRowChange::Resorted;
  };
  const auto own = std::find_if(list.begin(), list.end(), [&](const LBPlayerData& e) { return e.userId == me.userId; });
  if (own != list.end()) {
    if (me.currentScore <= lastScore) return OwnRowChange::None;
    const int32_t listed = own->Score(eventBoard);
    if (listed == me.currentScore) return OwnRowChange::None;
    // The listed row is rewritten only when the new score passes somebody else. Listed at 100 with
    // a current score of 130, a rival at 120 triggers it; rivals at 140 and 90 leave the row at
    // 100. A lower or merely tying score passes nobody.
    const bool beatsOne = std::any_of(list.begin(), list.end(), [&](const LBPlayerData& e) {
      const int32_t s = e.Score(eventBoard);
      return e.userId != me.userId && s > listed && s < me.currentScore;
    });
    if (!beatsOne) return OwnRowChange::None;
    own->trophy = me.trophy;
    own->gameModeScore = me.eventScore;
    return sortByScore();
  }
  if (me.currentScore < lastScore) return OwnRowChange::None;
  // The search always succeeds, because the check above ensures that at least the last entry
  // scores no more than the player. It has to run before that entry is overwritten.
  const auto found = std::find_if(list.begin(), list.end(),
                                  [&](const LBPlayerData& e) { return e.Score(eventBoard) <= me.currentScore; });
  // Compared before the last entry takes the player's id. With scores 50, 40, 40 and a player at
  // 40, the second entry is found, so the list is sorted even though the player stays last.
  const bool foundIsLast = found->userId == list.back().userId;
  LBPlayerData& last = list.back();
  last.userId = me.userId;
  last.userName = me.userName;
  last.trophy = me.trophy;
  last.gameModeScore = me.eventScore;
  last.avatarIndex = me.avatarIndex;
  return foundIsLast ? OwnRowChange::LastReplaced : sortByScore();
}

}  // namespace meta::liveops
