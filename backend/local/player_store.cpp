/*
 * Turns a player's JSON record into the login snapshot and the data a match needs, then writes
 * match results back into that record. The functions share no state: PlayerSnapshot and
 * MatchUserData return new values, while ApplyMatchResult, ApplyCoopResult and ApplyQuestData
 * change the record passed in and leave storing it to the caller. PvP and co-op results go to
 * separate lists but meet in the same gold total and profile object. Most numbers are read through
 * one lenient helper, so a missing or mistyped one falls back to a default instead of throwing.
 */
#include "backend/local/player_store.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "backend/local/route_helpers.h"

namespace backend::local {

using nlohmann::json;

json PlayerSnapshot(const std::string& stored, const std::string& fixturePath, const std::string& account) {
  // Parsing with exceptions off gives a discarded value for malformed text. is_object() is false
  // for it, so such a record takes the fixture path below.
  json player = json::parse(stored, nullptr, false);
  if (player.is_object() && player.contains("orvane_id")) return player;
  json fixture;
  if (!fixturePath.empty()) {
    std::ifstream in(fixturePath);
    // A file that cannot be opened reads as empty input, which also parses to a discarded value
    // and is replaced by an empty object below.
    fixture = json::parse(in, nullptr, false);
  }
  if (!fixture.is_object()) fixture = json::object();
  // The sign-up's placeholder record keeps only its name.
  if (player.is_object() && player.contains("name")) fixture["name"] = player["name"];
  // Written after the fixture is loaded, so ids in the fixture file are overwritten. Once this
  // result is stored, "orvane_id" makes the next call return the record unchanged.
  fixture["id"] = account;
  fixture["orvane_id"] = account;
  return fixture;
}

namespace {

// Shared by the PvP and co-op result lists, which are trimmed separately.
constexpr size_t kResultsKept = 20;

// Integer field of a record. A missing key, a record that is not an object, a string or a
// floating-point number (3.0 too) gives the fallback.
int64_t Whole(const json& record, const char* key, int64_t fallback = 0) {
  const json v = record.is_object() ? record.value(key, json()) : json();
  return v.is_number_integer() ? v.get<int64_t>() : fallback;
}

// Returns a reference into `player`, creating or replacing "profile" when it is not an object, so
// writes through it land in the record itself.
json& ProfileOf(json& player) {
  json& profile = player["profile"];
  if (!profile.is_object()) profile = json::object();
  return profile;
}

// A card the player does not own, or one stored with level 0, counts as level 1.
int64_t LevelOf(const json& collection, const std::string& id) {
  if (!collection.is_object() || !collection.contains(id)) return 1;
  return std::max<int64_t>(1, Whole(collection[id], "level", 1));
}

}  // namespace

// `player` must be a JSON object, because value() throws on other types. Callers can pass what
// PlayerSnapshot returns.
json MatchUserData(const json& player, const json& lobby) {
  const json decks = player.value("decks", json::array());
  const int64_t selected = Whole(player, "selected_deck");
  // The index is checked on both sides before the cast to size_t: with 3 decks, a selection of 3
  // or -1 gives an empty deck, not an access outside the array.
  json deck = decks.is_array() && selected >= 0 && selected < static_cast<int64_t>(decks.size())
                  ? decks[static_cast<size_t>(selected)]
                  : json::object();
  if (!deck.is_object()) deck = json::object();
  const json heroes = player.value("heroes", json::object()), units = player.value("units", json::object());
  // Without a hero the id is empty, and LevelOf then normally finds no entry and answers 1.
  const std::string hero = deck.value("hero", json()).is_string() ? deck["hero"].get<std::string>() : "";
  json unitList = json::array();
  // Entries that are not strings are dropped, so the match may receive fewer units than the deck
  // has entries.
  for (const auto& u : deck.value("units", json::array())) {
    if (u.is_string()) unitList.push_back(json{{"id", u}, {"level", LevelOf(units, u.get<std::string>())}});
  }
  const int64_t critical = Whole(player, "critical_damage", 100);
  const json name = player.value("name", json());
  const int64_t trophy = Whole(player, "trophy");
  // The arena as the match counts it (0 the first), the win rate of the
  // player's profile and the bot deck met last: the bot's deck choice keeps
  // the strong-player decks for players at a 90 % win rate or more and does
  // not offer the last deck again.
  const json profile = player.value("profile", json::object());
  const json lastBotDeck = player.value("last_bot_deck", json());
  json data{{"username", name.is_string() ? name : json("Player")},
            {"avatar_index", Whole(player, "avatar_index")},
            {"trophy", trophy},
            {"arena_index", std::max<int64_t>(0, routes::ArenaNumber(trophy, lobby) - 1)},
            {"winrate", Whole(profile, "winrate")},
            {"critical_damage", critical},
            {"bot_critical_damage", critical},
            {"default_deck_index", selected},
            {"win_streak", Whole(player, "win_streak")},
            {"segment", 0},
            {"deck", json{{"hero", json{{"id", hero}, {"level", LevelOf(heroes, hero)}}}, {"units", unitList}}}};
  // The key is left out, not sent empty, when no bot deck is on record.
  if (lastBotDeck.is_string() && !lastBotDeck.get<std::string>().empty()) data["last_bot_deck"] = lastBotDeck;
  return data;
}

void ApplyMatchResult(json& player, bool win, const json& result) {
  // The change in `result` may be negative: 10 trophies and a change of -30 give 0, not -20.
  const int64_t trophy = std::max<int64_t>(0, Whole(player, "trophy") + Whole(result, "trophy"));
  player["trophy"] = trophy;
  // Has to follow the trophy update and precede the profile's "maximum_trophies" below, which
  // reads this field back.
  player["highest_trophy"] = std::max(trophy, Whole(player, "highest_trophy"));
  player["gold"] = Whole(player, "gold") + Whole(result, "gold");
  // The latest results, newest last (1 a win, 0 a loss), at most kResultsKept.
  json results = player.value("results", json::array());
  if (!results.is_array()) results = json::array();
  // Appended before trimming, so with 20 results stored the 21st pushes out the oldest one.
  results.push_back(win ? 1 : 0);
  while (results.size() > kResultsKept) results.erase(results.begin());
  player["results"] = std::move(results);
  // One streak grows while the other returns to 0: a loss after 4 wins leaves win_streak 0 and
  // raises lose_streak by one.
  player["win_streak"] = win ? Whole(player, "win_streak") + 1 : 0;
  player["lose_streak"] = win ? 0 : Whole(player, "lose_streak") + 1;
  routes::CountRecord(player, routes::kMatchesPlayed);
  if (win) routes::CountRecord(player, routes::kPvpWins);
  // The profile's statistics, which the profile screen and the onboarding
  // event's missions read.
  json& profile = ProfileOf(player);
  const int64_t victories = Whole(profile, "victories") + (win ? 1 : 0);
  const int64_t defeats = Whole(profile, "defeats") + (win ? 0 : 1);
  profile["victories"] = victories;
  profile["defeats"] = defeats;
  // This match is already counted, so with non-negative stored counts the divisor is at least 1.
  // Integer division rounds down: 2 victories and 1 defeat give 66.
  profile["winrate"] = victories * 100 / (victories + defeats);
  profile["maximum_trophies"] = std::max(Whole(profile, "maximum_trophies"), Whole(player, "highest_trophy"));
}

// The away-from-keyboard exit comes before the first write, so such a match also leaves the co-op
// results and the best wave untouched, while the answer still names the clamped wave.
json ApplyCoopResult(json& player, int64_t wave, bool afk, const json& lobby) {
  const json spawner = lobby.is_object() ? lobby.value("spawner", json::object()) : json::object();
  const json waves = spawner.is_object() ? spawner.value("coop_data", json::array()) : json::array();
  const json resources = lobby.is_object() ? lobby.value("resources", json::object()) : json::object();
  const json golds = resources.is_object() ? resources.value("coop_endgame_rewards", json::array()) : json::array();
  const int64_t last = waves.is_array() ? static_cast<int64_t>(waves.size()) : 0;
  // With a table of 10 waves, a report of 14 becomes 10 and -1 becomes 0. Without a table `last`
  // is 0, so nothing is paid. The clamp also keeps the index into `waves` below in range.
  wave = std::clamp<int64_t>(wave, 0, last);
  // A player away from the keyboard is paid nothing, as the battle shows.
  if (afk) return json{{"key", 0}, {"gold", 0}, {"wave", wave}};
  // The keys of the waves finished, as the battle counts them.
  int64_t keys = 0;
  // Wave 3 adds the rows 0, 1 and 2. Negative key counts add nothing.
  for (int64_t w = 0; w < wave; ++w) keys += std::max<int64_t>(0, Whole(waves[static_cast<size_t>(w)], "key_count"));
  // The gold of the reward row of the last wave finished.
  int64_t gold = 0;
  // The reward table may be shorter than the wave table, in which case its last row pays for the
  // waves beyond it: wave 12 with 10 rows reads row 9.
  if (wave > 0 && golds.is_array() && !golds.empty())
    gold = std::max<int64_t>(0, Whole(golds[static_cast<size_t>(std::min<int64_t>(wave, golds.size()) - 1)], "gold"));
  player["coop_key"] = Whole(player, "coop_key") + keys;
  player["gold"] = Whole(player, "gold") + gold;
  json results = player.value("coop_results", json::array());
  if (!results.is_array()) results = json::array();
  // Stores the clamped wave, so a match that finished no wave is recorded as 0.
  results.push_back(wave);
  while (results.size() > kResultsKept) results.erase(results.begin());
  player["coop_results"] = std::move(results);
  json& profile = ProfileOf(player);
  profile["best_wave"] = std::max(Whole(profile, "best_wave"), wave);
  return json{{"key", keys}, {"gold", gold}, {"wave", wave}};
}

namespace {

// The report's counter that a quest of `type` advances by (none: not measured in a match).
std::optional<int64_t> MatchProgress(const json& quest, const json& data, bool win, bool coop) {
  // A counter absent from the report reads as 0, which Advance treats as no progress.
  auto field = [&](const char* key) { return Whole(data, key); };
  // A quest without a type reads as -1, matches no case and is not advanced.
  switch (Whole(quest, "type", -1)) {
    case 0:  // Kill, by target code
      switch (Whole(quest, "enemy_type")) {
        case 0: return field("mobKillCount");
        case 2: case 10: return field("anyMiniBossKillCount");
        case 9: return field("anyBossKillCount");
        case 3: return field("freezerKillCount");
        case 4: return field("executionerKillCount");
        case 5: return field("pokerJokerKillCount");
        case 6: return field("treantKillCount");
        case 7: return field("hydraKillCount");
        case 8: return field("lichKillCount");
        case 11: return field("ghostKillCount");
        case 12: return field("cultistKillCount");
        case 13: return field("fastMonsterKillCount");
        default: return std::nullopt;
      }
    // The quest's game_type picks the mode, 1 for co-op and 0 for PvP. A quest without one counts
    // PvP matches.
    case 3: return Whole(quest, "game_type") == (coop ? 1 : 0) ? std::optional<int64_t>(1) : std::nullopt;
    case 4: return coop ? 0 : win ? 1 : 0;  // WinPvP
    case 6: return field("manaSpent");
    case 8: return field("spellUsed");
    case 11: return field("totalPowerUpCount");
    case 12: return field("totalSummonCount");
    case 13: return field("totalDamageGeneral");
    case 14: return field("mergeCount");
    case 29: return field("emojiCount");
    case 59: return 1;  // PlayMatch
    default: return std::nullopt;
  }
}

// `coopWave` carries two facts: its presence marks the match as co-op, its value is the wave
// reached.
void Advance(json& list, const json& data, bool win, std::optional<int64_t> coopWave) {
  if (!list.is_array()) return;
  for (json& quest : list) {
    if (!quest.is_object() || quest.value("is_completed", false) == true) continue;
    // Kept at 0 or more because std::clamp below needs an upper bound that is not under its lower
    // one.
    const int64_t required = std::max<int64_t>(Whole(quest, "required_amount"), 0);
    // A wave quest of co-op is reached, not summed: its amount is the best wave of a match.
    if (Whole(quest, "type", -1) == 5) {
      // With amount 4 and 10 required, wave 7 gives 7, and a later match ending at wave 5 leaves
      // it at 7. A PvP match changes nothing here.
      if (coopWave)
        quest["amount"] = std::clamp<int64_t>(std::max(Whole(quest, "amount"), *coopWave), 0, required);
      continue;
    }
    const std::optional<int64_t> by = MatchProgress(quest, data, win, coopWave.has_value());
    if (!by || *by <= 0) continue;
    // 8 done plus 5 from this match with 10 required gives 10. "is_completed" is not set here,
    // even when the amount is reached.
    quest["amount"] = std::clamp<int64_t>(Whole(quest, "amount") + *by, 0, required);
  }
}

}  // namespace

void ApplyQuestData(json& player, const json& questData, bool win, std::optional<int64_t> coopWave) {
  if (!questData.is_object() || !player.is_object()) return;
  // The contains() test matters because operator[] on a missing key would add a null entry to the
  // record.
  if (player.contains("daily_quests")) Advance(player["daily_quests"], questData, win, coopWave);
  // Beginner quests are measured here only: the phone shows what it is told.
  if (player.contains("beginner_quests")) Advance(player["beginner_quests"], questData, win, coopWave);
  if (player.contains("seasonal_quests") && player["seasonal_quests"].is_object()) {
    json& seasonal = player["seasonal_quests"];
    // The seasonal quests are two separate lists under one object, and either may be missing.
    for (const char* road : {"free", "premium"})
      if (seasonal.contains(road)) Advance(seasonal[road], questData, win, coopWave);
  }
}

}  // namespace backend::local
