/*
 * Runs one hosted game session from its start to the exit of the process. The start reads the
 * matchmaker's data into player ids and mode flags, fetches lobby and player data, resolves decks
 * and arena, accepts the player sessions and then reports the scene ready. Timers beside it force
 * a late match to start or end the session. Failures that rule out a match lead to
 * TerminateGameSession, which acts once. The order of matchedPlayerIds fixes each player's index,
 * and coroutines keep a copy of alive_ to learn after a wait whether the server still exists.
 */
#include "host/gamelift_server.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "backend/lobby/arena_manager.h"
#include "core/event_logger.h"
#include "core/tween_manager.h"
#include "core/client_manager.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/http/web_request.h"
#include "platform/task/awaitables.h"

namespace host {

using core::EventLogLevel;
using core::EventLogType;
using core::KZEventLogger;
using core::TweenManager;
using nlohmann::json;
using platform::task::Task;

namespace {

void Log(EventLogLevel level, std::string_view module, const std::string& message, EventLogType type = EventLogType::None) {
  KZEventLogger::EventLog(level, type, module, message);
}

// The first pair with the key wins. A value that is present but empty is returned as it is,
// without the fallback.
std::string Property(const std::vector<std::pair<std::string, std::string>>& props, const std::string& key,
                     const std::string& fallback) {
  for (const auto& [k, v] : props)
    if (k == key) return v;
  return fallback;
}

// Takes ids sent as text or as numbers: "42" and 42 both give 42 as text. A missing or null value
// gives an empty string.
std::string TextOf(const json& o, const char* key) {
  if (!o.is_object()) return {};
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// A matchmaker attribute's number: its "valueAttribute" read from its text.
// Absent: the default; not an integer: an error.
int Attribute(const json& player, const char* name, int fallback) {
  if (!player.is_object() || !player.contains("attributes") || !player["attributes"].is_object()) return fallback;
  const json& attrs = player["attributes"];
  auto a = attrs.find(name);
  if (a == attrs.end() || !a->is_object() || !a->contains("valueAttribute")) return fallback;
  const json& v = (*a)["valueAttribute"];
  // A number is turned back into its JSON text, so "3" and 3 read alike.
  std::string text = v.is_string() ? v.get<std::string>() : v.dump();
  int out = 0;
  // from_chars stops at the first character that does not fit, so the end has to be compared too:
  // "12a" and 3.0 are refused rather than read as 12 and 3. A number too large for an int is
  // reported through ec.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty())
    throw std::invalid_argument(std::string("the attribute ") + name + " is not an integer");
  return out;
}

// Does not throw: an absent attribute gives an empty text, which for an event id means no event.
std::string AttributeText(const json& player, const char* name) {
  if (!player.is_object() || !player.contains("attributes") || !player["attributes"].is_object()) return {};
  const json& attrs = player["attributes"];
  auto a = attrs.find(name);
  if (a == attrs.end() || !a->is_object()) return {};
  return TextOf(*a, "valueAttribute");
}

// The -1 for an unknown id is stored as an index and makes DeckText throw later.
int IndexOf(const std::vector<std::string>& ids, const std::string& id) {
  auto it = std::find(ids.begin(), ids.end(), id);
  return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

}  // namespace

// The runtime, root, hosting and backend are held by reference and must outlive this object. The
// callback put into the root captures `this`, which is why the destructor removes it.
GameliftServer::GameliftServer(platform::engine::Runtime& runtime, core::ClientManager& root, HostingLayer& hosting,
                               SessionBackend& backend, SessionContent content)
    : runtime_(runtime), root_(root), hosting_(hosting), backend_(backend), content_(std::move(content)) {
  root_.gameSessionId = [this] { return GameSessionId; };
}

// Suspended coroutines share the flag through their own shared_ptr, so they can still read it once
// this object is gone and stop before touching a member.
GameliftServer::~GameliftServer() {
  *alive_ = false;
  root_.gameSessionId = nullptr;
}

int64_t GameliftServer::Now() const { return runtime_.EpochMilliseconds(); }

// ---- session start ----

Task<void> GameliftServer::StartGameSessionMainThread(std::optional<GameSession> session) {
  // Copied into the coroutine's frame: reading the member after a wait would itself need a living
  // server.
  auto alive = alive_;
  // The session start's requests (the lobby check, the players' data, the
  // accepts) go ahead of its event logs, each of which is a request of its
  // own; the logs leave a frame after the session is ready (the accepts
  // then on their way), or once it has failed.
  backend_.HoldEventLogs(true);
  // Releases the held logs on each early co_return below, so the report of a failed start can
  // leave. It looks at `alive` before using the reference to the server.
  struct LogsAfterStart {
    GameliftServer& g;
    std::shared_ptr<bool> alive;
    bool later = false;
    ~LogsAfterStart() {
      if (*alive && !later) g.backend_.HoldEventLogs(false);
    }
  } logsAfterStart{*this, alive};
  // Called even when the session turns out to be null; the process is activated first and then
  // ended.
  hosting_.ActivateGameSession();
  if (!session || session->GameSessionId.empty()) {
    Log(EventLogLevel::Fatal, "StartGameSessionMainThread", "Session is null, TERMINATING!");
    TerminateGameSession();
    co_return;
  }
  serverIp = session->IpAddress;
  GameSessionId = session->GameSessionId;
  root_.matchID = GameSessionId;
  // Zero also covers data that could not be parsed, since SetGameData catches its own exceptions.
  const int userAmount = SetGameData(session->MatchmakerData, session->GameProperties);
  if (userAmount == 0) {
    Log(EventLogLevel::Fatal, "SetGameData", "No player in matchMakerData, TERMINATING!");
    TerminateGameSession();
    co_return;
  }
  Log(EventLogLevel::Info, "SetGameData", std::to_string(userAmount) + " Players in matchmakerData!");
  // Started before the first wait, so that a backend request that hangs is still ended by the
  // first-load timeout.
  MatchLogsAndAutoKill(userAmount);
  const int64_t start = Now();
  const std::optional<std::string> version = backend_.StoredLobbyVersion();
  Log(EventLogLevel::Info, "LobbyDataVersionFile",
      "LobbyData version get from file after " + std::to_string(Now() - start) + "ms.");
  backend_.lobbyDataVersion = version.value_or(std::string());
  // Both tasks are created before either is awaited, and both have finished before a result is
  // judged. If both fail, the lobby failure is the one reported.
  auto lobby = backend_.GetAllLobbyDataWithRetry(backend_.lobbyDataVersion);
  auto players = GetServerPlayerData(userAmount);
  const bool lobbyOk = co_await lobby;
  const bool playersOk = co_await players;
  // The first-load timer may have ended the session during the waits; going on would prepare a
  // match in a process that is shutting down.
  if (!*alive || terminating_) co_return;
  if (!lobbyOk) {
    Log(EventLogLevel::Fatal, "StartGameSessionMainThread", "Session: " + GameSessionId + " lobbyDataTask failed, TERMINATING!");
    TerminateGameSession();
    co_return;
  }
  if (!playersOk) {
    Log(EventLogLevel::Fatal, "StartGameSessionMainThread",
        "Session: " + GameSessionId + " ServerPlayerData Failed failed, TERMINATING!", EventLogType::Error);
    TerminateGameSession();
    co_return;
  }
  if (root_.isBotGamePlay) {
    // The bot plays the decks of the configuration just fetched.
    auto decks = backend_.SetBotDecks();
    co_await decks;
    if (!*alive || terminating_) co_return;
  }
  // The text is carried out of the handler so that logging and termination follow the same pattern
  // as the failures above.
  std::string error;
  try {
    // Has to come before UserDeckInfoLog, which looks the cards up by these indexes.
    FillDeckIndexes();
    matchArena = GetMatchArenaIndex(arena, isEventMatch);
    backend::lobby::ArenaIndexManager::Of(runtime_).SetCurrentArenaAndIndex(matchArena);
    SetEventModifierTypeIfEventMatch();
    // More than a log: it throws when a shown deck holds a card the content does not know, and
    // that ends the session here.
    UserDeckInfoLog();
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.empty()) {
    Log(EventLogLevel::Fatal, "StartGameSessionMainThread",
        "Session: " + GameSessionId + " got error: " + error + " , TERMINATING!");
    TerminateGameSession();
    co_return;
  }
  // A failed query for the player sessions is logged inside and does not stop the start.
  auto sessions = ActivatePlayerSessions(GameSessionId);
  co_await sessions;
  if (!*alive || terminating_) co_return;
  // Set before the callback below, so code run from it already sees the session as ready.
  sceneActivationReady = true;
  Log(EventLogLevel::Info, "StartGameSessionMainThread", "Game session: " + GameSessionId + " start ready!");
  Log(EventLogLevel::Info, "StartGameSessionMainThread",
      "StartGameSessionMainThread (with load) took " + std::to_string(Now() - start) + "ms.");
  // Hands the release of the logs from the guard to ReleaseEventLogsNextFrame; otherwise they
  // would leave as soon as this coroutine ends.
  logsAfterStart.later = true;
  platform::task::Forget(ReleaseEventLogsNextFrame());
  if (onSceneActivationReady) onSceneActivationReady();
  // Not awaited, so a slow or failing cache request does not delay the match.
  platform::task::Forget(CacheUserMatchesOnServer());
}

Task<void> GameliftServer::ReleaseEventLogsNextFrame() {
  auto alive = alive_;
  auto next = platform::task::NextFrame();
  co_await next;
  if (*alive) backend_.HoldEventLogs(false);
}

// Returns the number of matched players, or 0 for any failure, which the caller answers by ending
// the session. The mode flags are set before the teams are read because the parsing functions
// depend on them.
int GameliftServer::SetGameData(const std::string& matchMakerData,
                                const std::vector<std::pair<std::string, std::string>>& properties) {
  currentUserIndex = 0;
  try {
    // A direct session has its one player in the properties, so the matchmaker's data is not
    // looked at.
    if (Property(properties, "direct_created_session", "0") == "1") {
      HandleDirectMatchGameData(properties);
      return 1;
    }
    const std::string gameMode = Property(properties, "game_mode", "pvp");
    isEventMatch = Property(properties, "is_event_match", "0") == "1";
    root_.isFriendlyGamePlay = Property(properties, "is_friendly", "0") == "1";
    root_.isCoOpGamePlay = gameMode != "pvp";
    const json doc = json::parse(matchMakerData);
    if (!doc.is_object()) throw std::invalid_argument("the matchmaker data is not a JSON object");
    // Missing teams become an empty list, which ends as zero players rather than as an exception.
    const json teams = doc.contains("teams") && doc["teams"].is_array() ? doc["teams"] : json::array();
    if (root_.isFriendlyGamePlay) {
      gameModeNameString = root_.isCoOpGamePlay ? "CoopFriendly" : "PvpFriendly";
      root_.isBotGamePlay = false;
      matchArena = 0;
      GetMatchedPlayersOnFriendly(teams);
    } else {
      ParseAndProcessMatchmakingData(teams, isEventMatch);
    }
    return static_cast<int>(matchedPlayerIds.size());
  } catch (const std::exception& e) {
    // Only the first 4096 bytes of the data go into the record, which bounds its size.
    KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, "SetGameData",
                            "Game session: " + GameSessionId + " error: " + e.what() + " , TERMINATING!\nMatchmakerData: " +
                                matchMakerData.substr(0, 4096));
    platform::log::Error("MainThreadSetGameData Error! {}", e.what());
    // Drops the ids collected before the exception, so that half a match is not left behind.
    matchedPlayerIds.clear();
    return 0;
  }
}

// Sets up one player against a bot. The flag isDirectMatchCreation also changes the first-load
// timeout: such a session is ended, not started automatically. A missing player_id throws into
// SetGameData, which turns it into zero players.
void GameliftServer::HandleDirectMatchGameData(const std::vector<std::pair<std::string, std::string>>& properties) {
  isDirectMatchCreation = true;
  root_.isFriendlyGamePlay = false;
  root_.isCoOpGamePlay = false;
  root_.isBotGamePlay = true;
  root_.gameModeId.clear();
  const std::string player = Property(properties, "player_id", "");
  if (player.empty()) throw std::invalid_argument("a direct session without player_id");
  matchedPlayerIds.push_back(player);
  gameModeNameString = "Pvp";
}

void GameliftServer::ParseAndProcessMatchmakingData(const json& teamsIn, bool eventMatch) {
  std::vector<json> teams(teamsIn.begin(), teamsIn.end());
  // Sorting by name makes the player indexes independent of the order the teams arrive in: "b"
  // before "a" still gives a's players the lower indexes. Teams of equal name keep their order.
  std::stable_sort(teams.begin(), teams.end(),
                   [](const json& a, const json& b) { return TextOf(a, "name") < TextOf(b, "name"); });
  size_t total = 0;
  for (const json& team : teams) {
    if (!team.is_object() || !team.contains("players") || !team["players"].is_array() || team["players"].empty())
      continue;
    const json& players = team["players"];
    total += players.size();
    // Every player of the team, not only its first.
    for (const json& player : players) {
      const std::string id = TextOf(player, "playerId");
      matchedPlayerIds.push_back(id);
      // A player without the attribute counts as real. The others are remembered because
      // GetServerPlayerData requests their data with the real player's arena.
      if (Attribute(player, "isRealUser", 1) != 1) matchedTestPlayerIds.push_back(id);
      const bool real = Attribute(player, "isRealUser", 1) == 1;
      if (eventMatch) {
        // Written for each player in turn, so the values of the last one stand for the match.
        root_.gameModeId = AttributeText(player, "event_id");
        root_.serverWinCount = Attribute(player, "win_count", 0);
      } else {
        root_.gameModeId.clear();
        if (real) {
          // Test players are passed over, so they cannot replace the real player's arena. Arena 11
          // marks a shuffled match: `arena` becomes 0, playerArena keeps 11, and the player's own
          // random arena is stored under the id.
          playerArena = arena = Attribute(player, "arena", 0);
          if (arena == 11) {
            arena = 0;
            root_.isArenaShuffled = true;
            if (playerRandomArenas.count(id)) throw std::invalid_argument("a second random arena for one player");
            playerRandomArenas[id] = Attribute(player, "randomArena", 0);
            Log(EventLogLevel::Info, "SetShuffledArenaData", "Arena = " + std::to_string(arena));
          }
        }
      }
      // Set before the team's records are sent below, as they use it as their name. Co-op comes
      // first, then the event id, then plain Pvp.
      gameModeNameString = root_.isCoOpGamePlay ? "Coop" : root_.gameModeId.empty() ? "Pvp" : root_.gameModeId;
    }
    CheckUpdatePlayersAndSendEventLog(players);
  }
  // A lone player over all teams means that the opponent is a bot.
  root_.isBotGamePlay = total == 1;
}

// Keeps the teams in the order they arrive, without sorting, and does not turn a lone player into
// a bot match.
void GameliftServer::GetMatchedPlayersOnFriendly(const json& teams) {
  for (const json& team : teams) {
    if (!team.is_object() || !team.contains("players") || !team["players"].is_array()) continue;
    const json& players = team["players"];
    for (const json& p : players) matchedPlayerIds.push_back(TextOf(p, "playerId"));
    CheckUpdatePlayersAndSendEventLog(players);
    // The first player of each team is tried; one without a randomArena changes nothing, so the
    // arena comes from whoever carries it.
    if (!root_.isCoOpGamePlay && !players.empty()) SetShuffledArenaOnFriendly(players[0]);
  }
  root_.isBotGamePlay = false;
}

void GameliftServer::SetShuffledArenaOnFriendly(const json& creator) {
  if (!creator.is_object() || !creator.contains("attributes") || !creator["attributes"].is_object() ||
      !creator["attributes"].contains("randomArena") || !creator["attributes"]["randomArena"].is_object())
    return;
  // Here the random arena becomes the match's arena itself, unlike the matchmade case, which
  // stores it per player and plays arena 0.
  arena = Attribute(creator, "randomArena", 0);
  root_.isArenaShuffled = true;
  Log(EventLogLevel::Info, "SetShuffledArenaDataFriendly", "Arena = " + std::to_string(arena));
}

// The counter runs on across teams, so with one player in each team the second team's player is
// reported as "Second", as is anyone after that. Each player gives two records under the player's
// id and two under the session's id.
void GameliftServer::CheckUpdatePlayersAndSendEventLog(const json& players) {
  for (const json& p : players) {
    const int n = currentUserIndex++;
    const std::string prefix = n == 0 ? "First" : "Second";
    const std::string id = TextOf(p, "playerId");
    KZEventLogger::EventLogServerWithUserID(EventLogLevel::Info, EventLogType::None, prefix + "PlayerInSession", id,
                                            "GameSessionID: " + GameSessionId);
    KZEventLogger::EventLogServerWithUserID(EventLogLevel::Info, EventLogType::None, gameModeNameString, id,
                                            "GameSessionID: " + GameSessionId);
    KZEventLogger::EventLogServerWithUserID(EventLogLevel::Info, EventLogType::None, prefix + "PlayerInSessionServer",
                                            GameSessionId, "Player id in session: " + id);
    KZEventLogger::EventLogServerWithUserID(EventLogLevel::Info, EventLogType::None, gameModeNameString + "Server",
                                            GameSessionId, "Player id in session: " + id);
  }
}

// Fetches the records of all matched players together and turns them into ServerPlayer entries.
// Entry i belongs to matchedPlayerIds[i], and i is also its PlayerIndex. One request that throws
// or returns nothing fails the whole fetch, and with it the session.
Task<bool> GameliftServer::GetServerPlayerData(int userAmount) {
  const int64_t start = Now();
  std::vector<Task<std::optional<PlayerMatchmakingData>>> requests;
  const bool several = matchedPlayerIds.size() > 1;
  for (int i = 0; i < userAmount && i < static_cast<int>(matchedPlayerIds.size()); ++i) {
    const std::string& id = matchedPlayerIds[static_cast<size_t>(i)];
    const bool test = std::find(matchedTestPlayerIds.begin(), matchedTestPlayerIds.end(), id) != matchedTestPlayerIds.end();
    // A test player matched with others is requested with the real player's arena; the other
    // requests pass -1.
    requests.push_back(backend_.GetUserMatchData(id, root_.gameModeId, i, test && several ? playerArena : -1));
  }
  std::vector<std::optional<PlayerMatchmakingData>> results;
  std::string error;
  try {
    results = co_await platform::task::WhenAll(std::move(requests));
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.empty()) {
    matchedPlayerData.clear();
    KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, "GetServerPlayerData",
                            "Game session: " + GameSessionId + " error after " + std::to_string(Now() - start) +
                                "ms. Error: " + error);
    co_return false;
  }
  for (size_t i = 0; i < results.size(); ++i) {
    const std::string& id = matchedPlayerIds[i];
    if (!results[i]) {
      Log(EventLogLevel::Fatal, "GetUserMatchData",
          "Data is null from user: " + id + " after " + std::to_string(Now() - start) + "ms.");
      co_return false;
    }
    const PlayerMatchmakingData& d = *results[i];
    battle::flow::ServerPlayer p;
    p.UserId = id;
    p.PlayerIndex = static_cast<int>(i);
    p.LastBotDeckName = d.LastBotDeck;
    p.Username = d.Username;
    p.AvatarIndex = d.AvatarIndex;
    p.ArenaIndex = d.ArenaIndex;
    p.CriticalDamage = d.CriticalDamage;
    p.BotCriticalDamage = d.BotCriticalDamage;
    p.Deck = d.Deck;
    p.Decks = d.Decks;
    p.DefaultDeckIndex = d.DefaultDeckIndex;
    p.WinRate = d.WinRate;
    p.Trophy = d.Trophy;
    p.WinStreak = d.WinStreak;
    p.LoseStreak = d.LoseStreak;
    p.Region = d.Region;
    p.Segment = d.Segment;
    p.LastLeaderBotOpponentId = d.LastLeaderBotOpponentId;
    p.Boosted = d.Boosted;
    p.BoostType = d.BoostType;
    p.ForcedBotDeck = d.ForcedBotDeck;
    p.DDTestValue = d.DDTestValue;
    matchedPlayerData.push_back(std::move(p));
    Log(EventLogLevel::Info, "GetUserMatchData", "Success! Player with id: " + id);
  }
  Log(EventLogLevel::Info, "GetServerPlayerData",
      "Game session: " + GameSessionId + " players added after " + std::to_string(Now() - start) + "ms.");
  co_return true;
}

// Translates card ids into positions in the content's lists, for the current deck and for all the
// stored ones. UnitIndexes keeps the order of UnitIds, since levels are paired with it by
// position, and it is cleared first so that a second run does not append.
void GameliftServer::FillDeckIndexes() {
  auto fill = [this](battle::flow::ServerPlayerDeck& d) {
    d.HeroIndex = IndexOf(content_.heroIds, d.HeroId);
    d.UnitIndexes.clear();
    for (const auto& u : d.UnitIds) d.UnitIndexes.push_back(IndexOf(content_.unitIds, u));
  };
  for (auto& p : matchedPlayerData) {
    fill(p.Deck);
    for (auto& d : p.Decks) fill(d);
  }
}

namespace {

// When findEvent is set it alone decides; the events map is not tried after it finds nothing. An
// unknown id throws, which ends a session that is starting, and the message quotes at most 64
// characters of it.
GameModeEventServerData EventOf(const SessionContent& content, const std::string& id) {
  if (content.findEvent) {
    if (auto e = content.findEvent(id)) return *e;
  } else if (auto it = content.events.find(id); it != content.events.end()) {
    return it->second;
  }
  throw std::out_of_range("unknown event id '" + id.substr(0, 64) + "'");
}

}  // namespace

// Co-op plays in arena 0 even in an event. An event match takes the arena from the event's data,
// and any other keeps the one it was given.
int GameliftServer::GetMatchArenaIndex(int arenaIndex, bool eventMatch) const {
  if (root_.isCoOpGamePlay) return 0;
  if (!eventMatch) return arenaIndex;
  return EventOf(content_, root_.gameModeId).ArenaIndex;
}

// Does nothing without an event id. The critical values are kept in members until ApplyMatchKind
// copies them into the match's options.
void GameliftServer::SetEventModifierTypeIfEventMatch() {
  if (root_.gameModeId.empty()) return;
  const GameModeEventServerData event = EventOf(content_, root_.gameModeId);
  root_.eventModifierType = event.GameModeEventModifierType;
  eventCriticalRate_ = event.CriticalRate;
  eventCriticalDamage_ = event.CriticalDamage;
}

// To be called after the session start has read the event. Without an event the event fields of
// the options stay as the caller set them.
void GameliftServer::ApplyMatchKind(battle::flow::MatchOptions& options) const {
  options.isFriendly = root_.isFriendlyGamePlay;
  options.gameModeId = root_.gameModeId;
  if (root_.gameModeId.empty()) return;
  options.eventModifier = static_cast<battle::flow::EventModifierTypes>(root_.eventModifierType);
  options.eventCriticalRate = eventCriticalRate_;
  options.eventCriticalDamage = eventCriticalDamage_;
}

// Throws for an index outside the content's lists, such as the -1 of an unknown id. A unit without
// a level is written as level 0, which is no error.
std::string GameliftServer::DeckText(const battle::flow::ServerPlayerDeck& deck) const {
  auto card = [](const std::vector<std::string>& ids, int index, const char* what) -> const std::string& {
    if (index < 0 || static_cast<size_t>(index) >= ids.size())
      throw std::out_of_range(std::string("the deck names an unknown ") + what);
    return ids[static_cast<size_t>(index)];
  };
  std::string text = "Hero -> " + std::to_string(deck.HeroIndex) + " " + card(content_.heroIds, deck.HeroIndex, "hero") +
                     " Level -> " + std::to_string(deck.HeroLevel) + "\n";
  for (size_t i = 0; i < deck.UnitIndexes.size(); ++i) {
    const int level = i < deck.UnitLevels.size() ? deck.UnitLevels[i] : 0;
    text += "Unit -> " + std::to_string(deck.UnitIndexes[i]) + " " + card(content_.unitIds, deck.UnitIndexes[i], "unit") +
            " Level -> " + std::to_string(level) + " \n";
  }
  return text;
}

// Covers at most two players and stops after the first in a bot game.
void GameliftServer::UserDeckInfoLog() const {
  for (size_t i = 0; i < matchedPlayerData.size() && i < 2; ++i) {
    if (i == 1 && root_.isBotGamePlay) break;
    const auto& p = matchedPlayerData[i];
    Log(EventLogLevel::Info, i == 0 ? "FirstUserInfo" : "SecondUserInfo",
        "User ID -> " + p.UserId + "\nCritical Damage -> " + std::to_string(p.CriticalDamage) + "\nUser Deck -> \n" +
            DeckText(p.Deck));
  }
}

// Accepts the reserved sessions of matched players and records the id pairs. The session id is
// taken by value, so the coroutine has its own copy across the wait.
Task<void> GameliftServer::ActivatePlayerSessions(std::string gameSessionId) {
  auto alive = alive_;
  auto describe = hosting_.DescribePlayerSessions(gameSessionId);
  std::optional<std::vector<PlayerSession>> sessions = co_await describe;
  if (!*alive) co_return;
  // The list of accepted sessions stays empty then, and MatchDataForNetworking fills in no session
  // ids.
  if (!sessions) {
    Log(EventLogLevel::Fatal, "ActivatePlayerSessions", "Describe player sessions outcome is not success!");
    co_return;
  }
  Log(EventLogLevel::Info, "ActivatePlayerSessions", "Describe player sessions outcome is success!");
  for (const auto& s : *sessions) {
    if (s.Status != PlayerSessionStatus::RESERVED) continue;
    // Only a session of a matched player; the id pairs go to the match networking.
    if (std::find(matchedPlayerIds.begin(), matchedPlayerIds.end(), s.PlayerId) == matchedPlayerIds.end()) continue;
    hosting_.AcceptPlayerSession(s.PlayerSessionId);
    acceptedPlayerSessions.emplace_back(s.PlayerId, s.PlayerSessionId);
  }
}

// Keeps the order of matchedPlayerData. If a player has several accepted sessions, the last one is
// used.
network::match::MatchData GameliftServer::MatchDataForNetworking() const {
  network::match::MatchData m;
  m.gameSessionId = GameSessionId;
  m.isCoop = root_.isCoOpGamePlay;
  for (const auto& p : matchedPlayerData) {
    network::match::MatchedPlayer mp;
    mp.record = p;
    for (const auto& [player, session] : acceptedPlayerSessions)
      if (player == p.UserId) mp.playerSessionId = session;
    m.players.push_back(std::move(mp));
  }
  return m;
}

Task<void> GameliftServer::CacheUserMatchesOnServer() {
  if (matchedPlayerIds.empty()) co_return;
  std::vector<Task<bool>> calls;
  for (const auto& id : matchedPlayerIds) calls.push_back(backend_.CacheMatchOnServer(id));
  auto alive = alive_;
  auto all = platform::task::WhenAll(std::move(calls));
  std::vector<bool> results = co_await all;
  if (!*alive) co_return;
  // One success is enough: the flag allows the deletion later, which then covers every matched
  // player.
  if (std::find(results.begin(), results.end(), true) != results.end()) isMatchesCachedOnServer = true;
}

// Does nothing if no match was cached. Results are ignored, and no member is used after the wait,
// so alive_ is not needed.
Task<void> GameliftServer::DeleteCachedUserMatchesOnServer() {
  if (!isMatchesCachedOnServer || matchedPlayerIds.empty()) co_return;
  std::vector<Task<bool>> calls;
  for (const auto& id : matchedPlayerIds) calls.push_back(backend_.DeleteCachedMatchOnServer(id));
  auto all = platform::task::WhenAll(std::move(calls));
  (void)co_await all;
}

// An unusable value does not end the search: "-port 80 -port 7777" gives 7777, since 80 is below
// 1000. The whole text must be a number from 1000 to 65535, and a last "-port" without a value is
// not considered.
std::optional<int> GameliftServer::ReadPortFromCmd(const std::vector<std::string>& args) {
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != "-port") continue;
    const std::string& v = args[i + 1];
    int port = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), port);
    if (ec == std::errc() && end == v.data() + v.size() && port >= 1000 && port <= 65535) return port;
  }
  return std::nullopt;
}

// ---- timers ----

void GameliftServer::StopTimer(platform::tween::TweenRef& field) {
  if (!field.valid()) return;
  TweenManager::CheckAndKillTweenOnExcludedList(field);
}

// Replaces whatever timer the field holds. The callback keeps the field's address because the
// tween does not exist until DelayedCall returns, so the field must outlive the timer.
void GameliftServer::StartTimer(platform::tween::Tween& field, float seconds, const platform::tween::TweenId& id,
                                std::function<void()> expiry) {
  StopTimer(field);
  platform::tween::Tween* slot = &field;
  field = runtime_.tweens().DelayedCall(seconds, [slot, expiry = std::move(expiry)] {
    // Copied before the expiry runs, as that may stop or replace the timer in this field; the
    // tween taken off the list has to be the one that fired.
    const platform::tween::Tween self = *slot;
    expiry();
    TweenManager::RemoveTweenFromExcludedList(self);
  });
  // Unscaled, so a changed or stopped game time scale does not shift the timeout.
  field.SetId(id).SetUnscaled(true);
  TweenManager::AddTweenToExcludedList(field);
}

// Arms two guards: a first-load timeout, with its own length for exactly two players, and a
// sequence of three equal steps that logs twice and then ends the session.
void GameliftServer::MatchLogsAndAutoKill(int userAmount) {
  Log(EventLogLevel::Info, "MatchWillStart", "Session: " + GameSessionId + " match will be started.");
  const float timeout = userAmount == 2 ? kFirstLoadPairSeconds : kFirstLoadSingleSeconds;
  StartTimer(firstLoadTimeoutCheck, timeout, TweenManager::EXCLUDED_ID_ONE, [this, timeout] {
    // With a match session, player data and a session that was not created directly, the battle is
    // started without waiting longer for clients. In any other case the session ends.
    if (matchSession && matchSession() && !matchedPlayerData.empty() && !isDirectMatchCreation) {
      AutoStartBattleFunctions();
      return;
    }
    Log(EventLogLevel::Fatal, "MatchFirstLoadTimeout",
        "Session: " + GameSessionId + " timed out after " + std::to_string(static_cast<int>(timeout)) +
            ". Clients couldn't connect. TERMINATING!");
    StopTimer(matchLogsAndAutoKillSequence);
    TerminateGameSession();
  });
  StopTimer(matchLogsAndAutoKillSequence);
  matchLogsAndAutoKillSequence = runtime_.tweens().NewSequence();
  matchLogsAndAutoKillSequence.AppendInterval(kHealthStepSeconds)
      .AppendCallback([] { Log(EventLogLevel::Warning, "MatchFirstHealthLog", "1 hour health log!"); })
      .AppendInterval(kHealthStepSeconds)
      .AppendCallback([] { Log(EventLogLevel::Warning, "MatchSecondHealthLog", "2 hours health log!"); })
      .AppendInterval(kHealthStepSeconds)
      .AppendCallback([this] {
        Log(EventLogLevel::Fatal, "MatchAutoKillCallback",
            "Session: " + GameSessionId + " auto killed after 3 hours. TERMINATING!");
        TweenManager::RemoveTweenFromExcludedList(matchLogsAndAutoKillSequence);
        TerminateGameSession();
      });
  matchLogsAndAutoKillSequence.SetId(TweenManager::EXCLUDED_ID_TWO).SetUnscaled(true);
  TweenManager::AddTweenToExcludedList(matchLogsAndAutoKillSequence);
}

// Asks the match session to start and ends the game session if the match has not begun when the
// timer expires.
void GameliftServer::AutoStartBattleFunctions() {
  Log(EventLogLevel::Info, "AutoStartBattleFunctions", "");
  StopTimer(autoStartBattleNotActiveMatchNotStartedTimeoutCheck);
  StopTimer(autoStartBattleTimeoutCheck);
  // Armed before AutoStartBattle is called, so that a MatchStart coming from within that call
  // finds the timer and stops it.
  StartTimer(autoStartBattleTimeoutCheck, kAutoStartSeconds, TweenManager::EXCLUDED_ID_THREE, [this] {
    MatchSession* m = matchSession ? matchSession() : nullptr;
    if (m && !m->IsMatchStarted()) {
      Log(EventLogLevel::Fatal, "AutoStartBattleTimeoutTerminate",
          "Session: " + GameSessionId + " timed out after 30. Match couldn't start. TERMINATING!");
      TerminateGameSession();
    }
  });
  if (MatchSession* m = matchSession ? matchSession() : nullptr) m->AutoStartBattle();
}

// Starts its timer only if a match session exists, has not started, and no automatic start is
// being watched already, so the two checks do not run side by side.
void GameliftServer::ClearTimeoutMatchNotStartedTerminateCheck() {
  Log(EventLogLevel::Info, "ClearTimeoutMatchNotStartedTerminateCheck", "");
  MatchSession* m = matchSession ? matchSession() : nullptr;
  if (!m || m->IsMatchStarted() || autoStartBattleTimeoutCheck.IsActive()) return;
  Log(EventLogLevel::Info, "ClearTimeoutMatchNotStartedTerminateCheck", "Terminate timer starting!");
  StartTimer(autoStartBattleNotActiveMatchNotStartedTimeoutCheck, kNotStartedSeconds, kNotStartedId, [this] {
    MatchSession* s = matchSession ? matchSession() : nullptr;
    // Looked at again on expiry, because the match may have started or gone since the timer was
    // set.
    if (s && !s->IsMatchStarted() && !autoStartBattleTimeoutCheck.IsActive()) {
      Log(EventLogLevel::Fatal, "ClearTimeoutMatchNotStartedTerminate",
          "Session: " + GameSessionId + " timed out after 30. Match couldn't start. TERMINATING!");
      TerminateGameSession();
    }
  });
}

// Does nothing outside a hosted process. The three-step health sequence is left running, so it
// still limits the length of the match.
void GameliftServer::MatchStart() {
  if (!root_.IsGamelift) return;
  StopTimer(autoStartBattleNotActiveMatchNotStartedTimeoutCheck);
  StopTimer(autoStartBattleTimeoutCheck);
  Log(EventLogLevel::Info, "ClearFirstLoadTimeout", "");
  StopTimer(firstLoadTimeoutCheck);
  // Comes after the timers are stopped, as it tests whether the automatic start's check is active.
  // It arms a new timer if the match session does not report itself as started yet.
  ClearTimeoutMatchNotStartedTerminateCheck();
  Log(EventLogLevel::Info, "MatchStart", "Session: " + GameSessionId + " match started.");
  if (root_.isBotGamePlay) BotDeckInfoLog();
}

// Catches what DeckText throws: an unknown card in the bot's deck is logged here and the match
// goes on, whereas in a player's deck it ends the session during the start.
void GameliftServer::BotDeckInfoLog() const {
  const std::optional<BotDeckView> bot = botDeck ? botDeck() : std::nullopt;
  if (!bot) {
    Log(EventLogLevel::Important, "BotDeckInfo", "The bot's deck is not set.", EventLogType::Error);
    return;
  }
  const int critical = matchedPlayerData.empty() ? 0 : matchedPlayerData.front().BotCriticalDamage;
  try {
    Log(EventLogLevel::Info, "BotDeckInfo",
        "Bot Name -> " + bot->botDeckName + "\nCritical Damage -> " + std::to_string(critical) + "\nBot Deck -> \n" +
            DeckText(bot->deck));
  } catch (const std::exception& e) {
    Log(EventLogLevel::Important, "BotDeckInfo", std::string("Bot deck: ") + e.what(), EventLogType::Error);
  }
}

// A hosted session first stops the two long timers, so neither fires during the wait, and then
// ends after kMatchEndSeconds. Elsewhere it ends at once.
Task<void> GameliftServer::MatchEnd() {
  auto alive = alive_;
  if (root_.IsGamelift) {
    Log(EventLogLevel::Info, "ClearFirstLoadTimeoutMatchEnd", "");
    StopTimer(firstLoadTimeoutCheck);
    StopTimer(matchLogsAndAutoKillSequence);
    Log(EventLogLevel::Info, "MatchEnd", "Session: " + GameSessionId + " match ended.");
    auto wait = platform::task::Delay(kMatchEndSeconds, platform::task::DelayKind::Unscaled);
    co_await wait;
    if (!*alive) co_return;
  }
  TerminateGameSession();
}

// Tells the listener first, waits kForcedEndSeconds and then takes the normal way through
// MatchEnd, whose own wait is added in a hosted process. If the session has ended meanwhile, the
// last step has no effect.
Task<void> GameliftServer::ProcessTerminateMainThread() {
  auto alive = alive_;
  if (SessionWillBeTerminated) SessionWillBeTerminated();
  KZEventLogger::EventLog(EventLogLevel::Important, EventLogType::None, "GameLiftServer",
                          "Game session: " + GameSessionId + " process terminated forced by gamelift!");
  auto wait = platform::task::Delay(kForcedEndSeconds, platform::task::DelayKind::Unscaled);
  co_await wait;
  if (!*alive) co_return;
  platform::task::Forget(MatchEnd());
}

void GameliftServer::TerminateGameSession() {
  if (terminating_) return;
  // Set before anything else, so that repeated calls return at once and the session start stops at
  // its next check.
  terminating_ = true;
  StopTimer(firstLoadTimeoutCheck);
  StopTimer(matchLogsAndAutoKillSequence);
  StopTimer(autoStartBattleTimeoutCheck);
  StopTimer(autoStartBattleNotActiveMatchNotStartedTimeoutCheck);
  platform::task::Forget(EndSession());
}

Task<void> GameliftServer::EndSession() {
  auto alive = alive_;
  // The hosting layer is told before the logs are waited for, so slow log requests do not hold
  // back that notice.
  auto ending = hosting_.ProcessEnding();
  co_await ending;
  // The last log records get up to two seconds to leave.
  const double until = runtime_.time().unscaledTime() + kLogFlushSeconds;
  // Checked once a frame, since each event log is a request of its own. `alive` is tested first
  // because the clock is reached through a member.
  while (*alive && platform::http::ActiveTransfers() > 0 && runtime_.time().unscaledTime() < until) {
    auto frame = platform::task::NextFrame();
    co_await frame;
  }
  if (*alive && exitProcess) exitProcess();
}

}  // namespace host
