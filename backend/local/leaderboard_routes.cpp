/*
 * Answers lobby look-ups by scanning a snapshot of the stored players, and keeps a player's mini
 * tournament entry up to date. LeaderboardLookUp picks the route; the boards collect a Scored for
 * each matching player, Rank sorts them, and Board cuts the list and adds the reward bands. A
 * Scored only points into the snapshot, so the snapshot must outlive both the ranking and the
 * building of the answer. EnterMiniTournament writes the entry that RecordMiniTournamentMatch adds
 * to and Tournament reads, so a player without an entry scores nothing and is not listed.
 */
#include "backend/local/leaderboard_routes.h"

#include <algorithm>

#include "backend/local/route_helpers.h"

namespace backend::local {

using nlohmann::json;

namespace {

// An absent parameter reads as an empty one, so callers need only one test for both.
std::string Param(const std::multimap<std::string, std::string>& query, const char* key) {
  const auto it = query.find(key);
  return it == query.end() ? std::string() : it->second;
}

// A value that is no object, null included, counts as 0 just like a missing key, so callers can
// pass a record without checking it first.
int64_t Count(const json& v, const char* key) {
  const auto it = v.is_object() ? v.find(key) : v.end();
  return it != v.end() ? routes::Number(*it) : 0;
}

std::string Name(const json& player) {
  const auto it = player.find("name");
  return it != player.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The season's rank bands of the trophy board: the first place, second
// and third, then the rest of the top ten, fifty and hundred.
json TrophyBands() {
  // Each band covers the next rewardCount places: 1, then 2 and 3, then 4 to 10, 11 to 50 and 51
  // to 100. The counts add up to kBoardSize, so every listed place has a reward.
  auto band = [](int count, json content) { return json{{"rewardCount", count}, {"content", std::move(content)}}; };
  return json::array({
      band(1, {{{"type", 2}, {"chest_id", "chest_legendary"}, {"amount", 1}}, {{"type", 1}, {"amount", 250}}}),
      band(2, {{{"type", 2}, {"chest_id", "chest_mega"}, {"amount", 1}}, {{"type", 1}, {"amount", 150}}}),
      band(7, {{{"type", 2}, {"chest_id", "chest_gold"}, {"amount", 1}}, {{"type", 0}, {"amount", 1000}}}),
      band(40, {{{"type", 2}, {"chest_id", "chest_silver"}, {"amount", 1}}, {{"type", 0}, {"amount", 500}}}),
      band(50, {{{"type", 0}, {"amount", 200}}}),
  });
}

// The rank bands of an event board: the first place, second and third,
// then the rest of the top ten and fifty.
json EventBands() {
  // 1 + 2 + 7 + 40 covers 50 places, so places 51 to 100 of an event board are listed without a
  // reward.
  auto band = [](int count, json content) { return json{{"rewardCount", count}, {"content", std::move(content)}}; };
  return json::array({
      band(1, {{{"type", 2}, {"chest_id", "chest_legendary"}, {"amount", 1}}, {{"type", 1}, {"amount", 100}}}),
      band(2, {{{"type", 2}, {"chest_id", "chest_gold"}, {"amount", 1}}, {{"type", 1}, {"amount", 50}}}),
      band(7, {{{"type", 2}, {"chest_id", "chest_silver"}, {"amount", 1}}, {{"type", 0}, {"amount", 500}}}),
      band(40, {{{"type", 0}, {"amount", 200}}}),
  });
}

// A stored event record: an object, or the text of one.
json EventRecord(const json& player, const std::string& event) {
  const auto events = player.find("event_data");
  if (events == player.end() || !events->is_object()) return json();
  const auto it = events->find(event);
  if (it == events->end()) return json();
  if (it->is_object()) return *it;
  if (!it->is_string()) return json();
  // Parsing without exceptions turns broken text into a discarded value, which is no object, so it
  // ends as null like a missing record.
  json parsed = json::parse(it->get<std::string>(), nullptr, false);
  return parsed.is_object() ? parsed : json();
}

// One player's entry in a ranking. The pointer owns nothing: it refers to an element of the
// caller's StoredPlayers, which must stay unchanged while the entry is in use.
struct Scored {
  std::string id;
  const json* player;
  int64_t score;
};

// Highest score first, then by id, so that the order is the same each time.
std::vector<Scored> Rank(std::vector<Scored> entries) {
  std::sort(entries.begin(), entries.end(), [](const Scored& a, const Scored& b) {
    return a.score != b.score ? a.score > b.score : a.id < b.id;
  });
  return entries;
}

json Board(const std::vector<Scored>& ranked, bool eventBoard, json bands) {
  json list = json::array();
  for (size_t i = 0; i < ranked.size() && i < kBoardSize; ++i) {
    const json& p = *ranked[i].player;
    // The trophy board sends game_score as 0, since the value it ranks by is already in trophy.
    list.push_back({{"user_id", ranked[i].id},
                    {"username", Name(p)},
                    {"trophy", Count(p, "trophy")},
                    {"game_score", eventBoard ? ranked[i].score : 0},
                    {"avatar_index", Count(p, "avatar_index")}});
  }
  return json{{"leaderboard", std::move(list)}, {"rewards", std::move(bands)}};
}

// What another player may see of a player.
json PublicProfile(const std::string& id, const json& player) {
  json view = {{"id", id}};
  // Fields are copied by name, so a new player field stays out of the public view until it is
  // added here.
  for (const char* key : {"name", "trophy", "highest_trophy", "level", "avatar_index"}) {
    if (player.contains(key)) view[key] = player[key];
  }
  const json decks = player.value("decks", json::array());
  const int64_t selected = Count(player, "selected_deck");
  // The index is checked against the size because reading a const array out of range is undefined;
  // a bad selection just leaves the deck out.
  if (decks.is_array() && selected >= 0 && selected < static_cast<int64_t>(decks.size())) view["deck"] = decks[selected];
  const json profile = player.value("profile", json::object());
  view["profile"] = profile.is_object() ? profile : json::object();
  const json units = player.value("units", json::object());
  view["unlocked_unit_count"] = units.is_object() || units.is_array() ? units.size() : 0;
  return view;
}

const json* FindPlayer(const StoredPlayers& all, const std::string& id) {
  for (const auto& [account, player] : all)
    if (account == id) return &player;
  return nullptr;
}

std::optional<ActionAnswer> Tournament(const std::string& route, const std::multimap<std::string, std::string>& query,
                                       const std::string& caller, const std::function<StoredPlayers()>& players,
                                       const json& lobby) {
  const std::string tournament = Param(query, "tournament_id");
  const json list = lobby.is_object() ? lobby.value("mini_tournaments", json::array()) : json::array();
  json found;
  // Ids compare as JSON strings, so a numeric id does not match. With a duplicate id the last
  // entry is used, as the loop runs to the end.
  for (const auto& t : list.is_array() ? list : json::array())
    if (t.is_object() && t.value("id", json()) == json(tournament)) found = t;
  if (tournament.empty() || found.is_null()) return ActionAnswer{json(), "tournament_not_found"};
  const StoredPlayers all = players();
  std::vector<Scored> joined;
  for (const auto& [id, player] : all) {
    const json data = player.value("mini_tournament_data", json::object());
    if (data.is_object() && data.value("id", json()) == json(tournament))
      joined.push_back({id, &player, Count(data, "score")});
  }
  joined = Rank(std::move(joined));
  // Both routes share the joined list, so this one gives a profile only for a player who takes
  // part in the named tournament.
  if (route == "/tournament/get-mini-tournament-player") {
    const std::string wanted = Param(query, "player_id");
    for (const auto& e : joined)
      if (e.id == wanted) return ActionAnswer{PublicProfile(e.id, *e.player), {}};
    return ActionAnswer{json(), "player_not_in_tournament"};
  }
  json participants = json::array();
  for (const auto& e : joined)
    participants.push_back({{"is_player", e.id == caller},
                            {"id", e.id},
                            {"name", Name(*e.player)},
                            {"avatar_index", Count(*e.player, "avatar_index")},
                            {"score", e.score}});
  // One reward a place: the tournament's own list, as far as it goes.
  const json places = found.value("rewards", json::array());
  json rewards = json::array();
  // Stops at the shorter of the two lists: 3 participants and 5 rewards give 3, while 8
  // participants and 5 rewards give 5.
  for (size_t i = 0; i < participants.size() && places.is_array() && i < places.size(); ++i) rewards.push_back(places[i]);
  found["participants"] = std::move(participants);
  found["rewards"] = std::move(rewards);
  return ActionAnswer{found, {}};
}

}  // namespace

namespace {

// The end is exclusive: dates of 1000 and 2000 run from 1000 to 1999. A missing start_date counts
// as 0 and so has begun; a missing end_date counts as 0 and so is over. A true result also
// promises a non-empty string id, which the callers rely on when they index it.
bool Running(const json& tournament, int64_t nowMs) {
  return tournament.is_object() && tournament.value("id", json()).is_string() &&
         !tournament["id"].get<std::string>().empty() && Count(tournament, "start_date") <= nowMs &&
         nowMs < Count(tournament, "end_date");
}

}  // namespace

void EnterMiniTournament(json& player, const json& lobby, int64_t nowMs) {
  if (!player.is_object()) return;
  const json list = lobby.is_object() ? lobby.value("mini_tournaments", json::array()) : json::array();
  if (!list.is_array()) return;
  auto running = [nowMs](const json& t) { return Running(t, nowMs); };
  const json current = player.value("mini_tournament_data", json::object());
  const json currentId = current.is_object() ? current.value("id", json()) : json();
  // This pass must finish before the next one: with two tournaments running, a player in the
  // second would otherwise be moved to the first and lose the score.
  for (const auto& t : list)
    if (running(t) && t["id"] == currentId) return;
  for (const auto& t : list) {
    if (!running(t)) continue;
    player["mini_tournament_data"] = {{"id", t["id"]}, {"expire_date", Count(t, "end_date")}, {"seen", false}, {"score", 0}};
    return;
  }
}

void RecordMiniTournamentMatch(json& player, const json& lobby, int64_t nowMs, const json& result) {
  // A negative or missing trophy becomes 0 and ends the call: from a score of 40, a result of 30
  // gives 70 and one of -20 leaves 40.
  const int64_t won = std::max<int64_t>(0, Count(result, "trophy"));
  if (!player.is_object() || won == 0) return;
  json& data = player["mini_tournament_data"];
  if (!data.is_object() || !data.value("id", json()).is_string()) return;
  for (const auto& t : routes::LobbyList(lobby, "mini_tournaments")) {
    // Running is tested first, as it proves that the tournament has an id before the id is read.
    if (!Running(t, nowMs) || t["id"] != data["id"]) continue;
    data["score"] = Count(data, "score") + won;
    return;
  }
}

std::optional<ActionAnswer> LeaderboardLookUp(const std::string& route,
                                              const std::multimap<std::string, std::string>& query,
                                              const std::string& caller, const std::function<StoredPlayers()>& players,
                                              const std::function<json()>& lobby) {
  if (route == "/leaderboard/trophy/get") {
    const StoredPlayers all = players();
    std::vector<Scored> entries;
    // The loop variable must stay a reference: the address of a copy would dangle after the loop
    // step, before Board reads the player.
    for (const auto& [id, player] : all) entries.push_back({id, &player, Count(player, "trophy")});
    return ActionAnswer{Board(Rank(std::move(entries)), false, TrophyBands()), {}};
  }
  if (route == "/event/get-leaderboard") {
    const std::string event = Param(query, "event_id");
    const StoredPlayers all = players();
    std::vector<Scored> entries;
    for (const auto& [id, player] : all) {
      // Without an event id nobody is listed, and the test for a known event below fails too, so
      // the answer is an empty board without bands.
      if (event.empty()) break;
      const json record = EventRecord(player, event);
      if (record.is_object()) entries.push_back({id, &player, Count(record, "game_score")});
    }
    // The bands of an event the lobby runs; none for an id it does not know.
    bool known = false;
    const json document = lobby();
    for (const auto& e : routes::LobbyList(document, "events"))
      known = known || (!event.empty() && e.is_object() && routes::Text(e, "id") == event);
    return ActionAnswer{Board(Rank(std::move(entries)), true, known ? EventBands() : json::array()), {}};
  }
  if (route == "/profile/get") {
    const std::string id = Param(query, "id");
    const StoredPlayers all = players();
    const json* player = id.empty() ? nullptr : FindPlayer(all, id);
    if (!player) return ActionAnswer{json(), "user_not_found"};
    return ActionAnswer{PublicProfile(id, *player), {}};
  }
  if (route == "/tournament/get-mini-tournament" || route == "/tournament/get-mini-tournament-player")
    return Tournament(route, query, caller, players, lobby());
  return std::nullopt;
}

}  // namespace backend::local
