/*
 * Turns the matched players' JSON text into a MatchData, stopping at the first required value that
 * is absent or malformed. The file reader hands its text to the parser, which checks the session,
 * then each player entry, then that player's data and deck, passing a path such as
 * "players[0].data" down so that an error names its place. Parsing helpers return errors as
 * results instead of throwing. Lookups on the finished MatchData scan its one or two players.
 */
#include "network/match/match_data.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace network::match {

using battle::flow::ServerPlayer;
using battle::flow::ServerPlayerDeck;
using nlohmann::json;

namespace {

constexpr const char* kBadMatchData = "match_data";
// In bytes, since it is compared with std::string::size().
constexpr size_t kMaxText = 256;

platform::Error Bad(const std::string& what) { return platform::Fail(kBadMatchData, what); }

// Writes `out` only on success, so a caller's default survives a failure. 50 is accepted; 50.0 and
// "50" are not integers in JSON terms, and 2147483648 does not fit an int.
bool ReadInt(const json& o, const char* key, int& out) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_number_integer()) return false;
  const auto v = it->get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

// Drops the result on purpose: an absent or mistyped value leaves the field as ServerPlayer
// initialised it.
void ReadOptionalInt(const json& o, const char* key, int& out) { (void)ReadInt(o, key, out); }

// An id written as a number is accepted as its JSON text, so 7 becomes "7". Absent values, other
// types and texts over the limit all give an empty string, which callers with a required field
// then report as an error.
std::string TextOf(const json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return {};
  std::string s = it->is_string() ? it->get<std::string>() : it->is_number() ? it->dump() : std::string();
  return s.size() > kMaxText ? std::string() : s;
}

// The position in the content's list is the kind index itself, so the order of that list matters.
// A repeated id gives its first position.
int IndexOf(const std::vector<std::string>& ids, const std::string& id) {
  auto it = std::find(ids.begin(), ids.end(), id);
  return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

platform::Result<ServerPlayerDeck> ParseDeck(const json& deck, const std::vector<std::string>& unitIds,
                                             const std::vector<std::string>& heroIds, const std::string& where) {
  if (!deck.is_object()) return Bad(where + ".deck is not an object");
  ServerPlayerDeck d;
  auto hero = deck.find("hero");
  if (hero == deck.end() || !hero->is_object() || !ReadInt(*hero, "level", d.HeroLevel))
    return Bad(where + ".deck.hero.level is missing");
  // The level was read in the condition above, after the check that hero is an object.
  d.HeroId = TextOf(*hero, "id");
  d.HeroIndex = IndexOf(heroIds, d.HeroId);
  if (d.HeroIndex < 0) return Bad(where + ".deck.hero.id names no hero: " + d.HeroId);
  auto units = deck.find("units");
  if (units == deck.end() || !units->is_array() || units->size() != 5) return Bad(where + ".deck.units is not 5 units");
  for (const auto& u : *units) {
    int level = 0;
    if (!u.is_object() || !ReadInt(u, "level", level)) return Bad(where + ".deck.units[].level is missing");
    const std::string id = TextOf(u, "id");
    const int kind = IndexOf(unitIds, id);
    if (kind < 0) return Bad(where + ".deck.units[].id names no unit: " + id);
    // The three lists are filled together and stay parallel: entry i of each describes the same
    // unit, in the order of the JSON.
    d.UnitIds.push_back(id);
    d.UnitIndexes.push_back(kind);
    d.UnitLevels.push_back(level);
  }
  return d;
}

platform::Result<ServerPlayer> ParsePlayer(const json& data, const std::vector<std::string>& unitIds,
                                           const std::vector<std::string>& heroIds, const std::string& where) {
  if (!data.is_object()) return Bad(where + " is not an object");
  ServerPlayer p;
  p.Username = TextOf(data, "username");
  struct Required {
    const char* key;
    int* field;
  };
  // Pairs each required key with the address of its field in `p`, so one loop reads them all and
  // the error can name the key.
  const Required required[] = {{"avatar_index", &p.AvatarIndex},       {"trophy", &p.Trophy},
                               {"arena_index", &p.ArenaIndex},         {"winrate", &p.WinRate},
                               {"critical_damage", &p.CriticalDamage}, {"bot_critical_damage", &p.BotCriticalDamage},
                               {"default_deck_index", &p.DefaultDeckIndex}, {"win_streak", &p.WinStreak},
                               {"segment", &p.Segment}};
  for (const auto& r : required)
    if (!ReadInt(data, r.key, *r.field)) return Bad(where + "." + r.key + " is missing or not a number");
  // The contains check comes first because operator[] on a const json must not be given an absent
  // key. The null json used instead fails ParseDeck's object test and becomes an ordinary error.
  auto deck = ParseDeck(data.contains("deck") ? data["deck"] : json(), unitIds, heroIds, where);
  if (!deck.ok()) return deck.error();
  p.Deck = std::move(deck.value());
  p.LastBotDeckName = TextOf(data, "last_bot_deck");
  p.LastLeaderBotOpponentId = TextOf(data, "last_leaderbot_opponent_id");
  p.Region = TextOf(data, "region");
  p.ForcedBotDeck = TextOf(data, "forced_bot_deck");
  ReadOptionalInt(data, "lose_streak", p.LoseStreak);
  ReadOptionalInt(data, "boost_type", p.BoostType);
  ReadOptionalInt(data, "dd_test_value", p.DDTestValue);
  if (auto b = data.find("boost"); b != data.end() && b->is_boolean()) p.Boosted = b->get<bool>();
  return p;
}

}  // namespace

// The pointer refers into `players` and is invalidated when that vector reallocates or is
// replaced.
const MatchedPlayer* MatchData::Find(std::string_view userId) const {
  for (const auto& p : players)
    if (p.record.UserId == userId) return &p;
  return nullptr;
}

bool MatchData::SessionBelongsTo(std::string_view userId, std::string_view playerSessionId) const {
  const MatchedPlayer* p = Find(userId);
  // An empty session id is refused even if the stored one is empty too.
  return p && !playerSessionId.empty() && p->playerSessionId == playerSessionId;
}

platform::Result<MatchData> ParseMatchData(std::string_view text, const std::vector<std::string>& unitIds,
                                           const std::vector<std::string>& heroIds) {
  // With exceptions turned off, a syntax error gives a discarded value, tested on the next line.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return Bad("the match data is not a JSON object");
  MatchData m;
  m.gameSessionId = TextOf(doc, "game_session_id");
  const std::string mode = TextOf(doc, "game_mode");
  if (!mode.empty() && mode != "pvp" && mode != "coop") return Bad("game_mode must be \"pvp\" or \"coop\"");
  m.isCoop = mode == "coop";
  auto players = doc.find("players");
  if (players == doc.end() || !players->is_array() || players->empty() || players->size() > 2)
    return Bad("players must hold one or two players");
  for (size_t i = 0; i < players->size(); ++i) {
    const json& entry = (*players)[i];
    const std::string where = "players[" + std::to_string(i) + "]";
    if (!entry.is_object()) return Bad(where + " is not an object");
    MatchedPlayer mp;
    const std::string userId = TextOf(entry, "user_id");
    mp.playerSessionId = TextOf(entry, "player_session_id");
    if (userId.empty()) return Bad(where + ".user_id is missing");
    if (mp.playerSessionId.empty()) return Bad(where + ".player_session_id is missing");
    // Only earlier entries are in `m` so far, so the second player is compared with the first and
    // never with itself.
    if (m.Find(userId)) return Bad(where + ".user_id is matched twice");
    auto record = ParsePlayer(entry.contains("data") ? entry["data"] : json(), unitIds, heroIds, where + ".data");
    if (!record.ok()) return record.error();
    mp.record = std::move(record.value());
    // Set after the move, which replaces the whole record and would overwrite them.
    mp.record.UserId = userId;
    mp.record.PlayerIndex = static_cast<int>(i);
    m.players.push_back(std::move(mp));
  }
  return m;
}

platform::Result<MatchData> ReadMatchDataFile(const std::string& path, const std::vector<std::string>& unitIds,
                                              const std::vector<std::string>& heroIds) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Bad("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  // An empty file arrives here as empty text and fails as not being a JSON object.
  return ParseMatchData(text.str(), unitIds, heroIds);
}

}  // namespace network::match
