// The hosted session on the stepped clock with scripted hosting and backend
// doubles: the retry rules, the session data, the player sessions, the
// timers and the termination.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/tween_manager.h"
#include "core/client_manager.h"
#include "host/gamelift_server.h"
#include "host/retry.h"
#include "host/server_http_manager.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/task/completion_source.h"

namespace host {

using core::AppRole;
using core::ClientManager;
using core::LogKind;
namespace {

using platform::engine::Runtime;
using platform::task::Task;

// Stands in for the hosting service. Its coroutines answer without awaiting anything, so delays a
// test measures come from the session's own timers and waits.
class ScriptedHosting : public HostingLayer {
 public:
  // The scripted answer of DescribePlayerSessions. The default is a list that is present but
  // empty; std::nullopt would script an answer with no list.
  std::optional<std::vector<PlayerSession>> sessions = std::vector<PlayerSession>{};
  std::vector<std::string> accepted;
  // Counts ProcessEnding calls, so a test can tell a single termination from a repeated one.
  int endings = 0;
  void ActivateGameSession() override {}
  Task<std::optional<std::vector<PlayerSession>>> DescribePlayerSessions(std::string) override { co_return sessions; }
  void AcceptPlayerSession(const std::string& id) override { accepted.push_back(id); }
  Task<void> ProcessEnding() override {
    ++endings;
    co_return;
  }
};

// Builds a deck that fits World's content: units u0 and u1 exist there, and so does hero h0.
// Passing another hero id gives a deck the session start turns down. UnitIds and UnitLevels are
// parallel lists, so keep their lengths equal.
PlayerMatchmakingData DataFor(const std::string& hero) {
  PlayerMatchmakingData d;
  d.Deck.HeroId = hero;
  d.Deck.UnitIds = {"u0", "u1"};
  d.Deck.UnitLevels = {1, 1};
  return d;
}

// Scripts the backend's answers and records what the session asked. The requests complete without
// waiting, so the order of the records is the order in which the session made its calls.
class ScriptedBackend : public SessionBackend {
 public:
  bool lobby = true;
  // Has three cases per user id: no entry answers with a default h0 deck, an entry holding
  // std::nullopt answers with no data, and an entry with a value answers with that value.
  std::map<std::string, std::optional<PlayerMatchmakingData>> players;
  std::vector<std::pair<std::string, int>> asked;  // user id, arena
  int caches = 0;
  int botDeckRuns = 0;
  // Event logs held now, and whether they were at each player's request.
  bool holdingLogs = false;
  // Runs parallel to asked: entry i tells whether event logs were held when request i came in.
  std::vector<bool> askedWhileHolding;
  void HoldEventLogs(bool hold) override { holdingLogs = hold; }
  Task<void> SetBotDecks() override {
    ++botDeckRuns;
    co_return;
  }
  std::optional<std::string> StoredLobbyVersion() override { return std::string("7"); }
  Task<bool> GetAllLobbyDataWithRetry(std::string) override { co_return lobby; }
  Task<std::optional<PlayerMatchmakingData>> GetUserMatchData(std::string userId, std::string, int, int arena) override {
    // Recorded before the lookup, so a request that ends up with no data still counts as asked.
    asked.emplace_back(userId, arena);
    askedWhileHolding.push_back(holdingLogs);
    auto it = players.find(userId);
    co_return it == players.end() ? std::optional<PlayerMatchmakingData>(DataFor("h0")) : it->second;
  }
  Task<bool> CacheMatchOnServer(std::string) override {
    ++caches;
    co_return true;
  }
  Task<bool> DeleteCachedMatchOnServer(std::string) override { co_return true; }
};

// A battle whose state the tests set by hand. A test either sets started itself or sets
// startsOnAutoStart, which lets AutoStartBattle start it; with neither, an auto-start is counted
// but the battle stays unstarted.
class FakeMatch : public MatchSession {
 public:
  bool started = false;
  bool startsOnAutoStart = false;
  int autoStarts = 0;
  bool IsMatchStarted() const override { return started; }
  void AutoStartBattle() override {
    ++autoStarts;
    if (startsOnAutoStart) started = true;
  }
};

// Builds one player's JSON by plain splicing, without escaping, so ids must hold no quotes or
// backslashes. The attributes argument must itself be a JSON object: Player("a") gives
// {"playerId": "a", "attributes": {}}.
std::string Player(const std::string& id, const std::string& attributes = "{}") {
  return R"({"playerId": ")" + id + R"(", "attributes": )" + attributes + "}";
}
// Joins players already written as JSON into the matchmaker's teams document. Teams keep the order
// given here, which lets a test pass "red" before "blue" and check the order the session makes of
// them. An empty team becomes "players": [].
std::string Teams(const std::vector<std::pair<std::string, std::vector<std::string>>>& teams) {
  std::string t = R"({"teams": [)";
  for (size_t i = 0; i < teams.size(); ++i) {
    t.append(i ? "," : "").append(R"({"name": ")").append(teams[i].first).append(R"(", "players": [)");
    for (size_t j = 0; j < teams[i].second.size(); ++j) t += (j ? "," : "") + teams[i].second[j];
    t += "]}";
  }
  return t + "]}";
}
// Gives an attributes object with a single entry whose value is a JSON string, even for numbers:
// Attr("arena", "3") gives {"arena": {"valueAttribute": "3"}}. Results cannot be joined, so tests
// needing two attributes write the object out.
std::string Attr(const std::string& name, const std::string& value) {
  return R"({")" + name + R"(": {"valueAttribute": ")" + value + R"("}})";
}

// One complete hosted session with its doubles. The member order matters: the scope and the root
// need the runtime first, and server comes after the doubles it works with, so it is destroyed
// before them.
struct World {
  Runtime runtime;
  Runtime::Scope scope{runtime};
  ClientManager& root = ClientManager::Boot(runtime, AppRole::Server);
  ScriptedHosting hosting;
  ScriptedBackend backend;
  FakeMatch match;
  // The first list holds the unit ids and the second the hero id that DataFor uses. A position in
  // the list is the index that bot decks refer to, so u1 is unit 1.
  SessionContent content{{"u0", "u1"}, {"h0"}, {}, {}};
  std::optional<GameliftServer> server;
  bool exited = false;
  double exitedAt = -1;

  World() { Make(); }
  void Make() {
    server.emplace(runtime, root, hosting, backend, content);
    // The server gets the battle through this callback, so changes a test makes to match are seen
    // the next time it asks.
    server->matchSession = [this]() -> MatchSession* { return &match; };
    // Replaces the real process exit, which would end the test program. The time is noted on the
    // unscaled clock, so it can be compared with timers counted from the start at 0.
    server->exitProcess = [this] {
      exited = true;
      exitedAt = runtime.time().unscaledTime();
    };
  }
  // Starts the session and then runs one frame of zero length. Work that needs no waiting can go
  // ahead while the clock stays at 0, so later times count from the session start.
  void Start(const std::string& matchmaker, std::vector<std::pair<std::string, std::string>> props = {}) {
    GameSession s;
    s.GameSessionId = "gs-1";
    s.MatchmakerData = matchmaker;
    s.GameProperties = std::move(props);
    platform::task::Forget(server->StartGameSessionMainThread(s));
    runtime.Step(0);
  }
  // Steps 0.1 s frames until `seconds` have passed.
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame count, so a product just under a whole number loses
    // no frame: 0.2 s gives 2.5, cut to 2 frames. The loop also stops as soon as the session has
    // exited.
    for (int i = 0, n = static_cast<int>(seconds * 10 + 0.5); i < n && !exited; ++i) runtime.Step(0.1f);
  }
};

// ---- the retry rule ----

TEST(RetryRule, AttemptsAndWaitsFollowTheRule) {
  struct Case {
    const char* name;
    std::function<double(int)> wait;
    int succeedOn;  // attempt that succeeds; 0 never
    // Expected start time of each attempt, in seconds. With the growing wait the nth pause is 0.3
    // * n, so starts fall at 0, 0.3, 0.3 + 0.6 = 0.9, 0.9 + 0.9 = 1.8 and so on; nine attempts
    // have eight pauses.
    std::vector<double> at;
  };
  const std::vector<Case> cases = {
      {"fixed, never", FixedWait, 0, {0, 0.3, 0.6, 0.9, 1.2, 1.5, 1.8, 2.1, 2.4}},
      {"growing, never", GrowingWait, 0, {0, 0.3, 0.9, 1.8, 3.0, 4.5, 6.3, 8.4, 10.8}},
      {"growing, third", GrowingWait, 3, {0, 0.3, 0.9}},
  };
  for (const auto& c : cases) {
    Runtime runtime;
    Runtime::Scope scope(runtime);
    std::vector<double> at;
    auto call = RetryRequest<bool>(
        [&]() -> Task<bool> {
          at.push_back(runtime.time().unscaledTime());
          // The size after the push is the number of the current attempt, counted from 1. A
          // succeedOn of 0 therefore matches no attempt.
          co_return static_cast<int>(at.size()) == c.succeedOn;
        },
        [](const bool& b) { return b; }, c.wait, kRequestAttempts);
    // 1200 frames of 10 ms are 12 s, enough for the longest row at 10.8 s. The bound turns a call
    // that hangs into a failed assertion instead of an endless loop.
    for (int i = 0; i < 1200 && !call.IsCompleted(); ++i) runtime.Step(0.01f);
    ASSERT_TRUE(call.IsCompleted()) << c.name;
    // Running out of attempts is a normal completion with the last refused result, here false, and
    // not a fault.
    EXPECT_EQ(call.Result(), c.succeedOn != 0) << c.name;
    ASSERT_EQ(at.size(), c.at.size()) << c.name;
    // Each wait may end one 10 ms frame late.
    for (size_t i = 1; i < at.size(); ++i)
      EXPECT_NEAR(at[i] - at[i - 1], c.at[i] - c.at[i - 1], 0.015) << c.name << " attempt " << i + 1;
  }
}

TEST(RetryRule, ARequestErrorEndsTheCallWithoutRetrying) {
  Runtime runtime;
  Runtime::Scope scope(runtime);
  int calls = 0;
  auto call = RetryRequest<bool>(
      [&]() -> Task<bool> {
        ++calls;
        throw std::runtime_error("bad payload");
        // Not reached, but the co_return makes this lambda a coroutine. The exception is thus kept
        // in the returned task, where RetryRequest meets it as a failed request.
        co_return false;
      },
      [](const bool& b) { return b; }, GrowingWait, kRequestAttempts);
  // One 10 ms frame is far shorter than the first 0.3 s wait, so a call that chose to retry would
  // still be pending at the next check.
  runtime.Step(0.01f);
  EXPECT_TRUE(call.IsFaulted());
  EXPECT_EQ(calls, 1);
}

// ---- session data ----

TEST(SessionData, MatchmakerDataAndPropertiesTable) {
  struct Case {
    const char* name;
    std::string matchmaker;
    std::vector<std::pair<std::string, std::string>> props;
    // Expected return value of SetGameData: the number of matched players, or 0 when the data is
    // turned down.
    int count;
    std::vector<std::string> ids;
    // In the accepted rows, bot is true where one player is matched and false where there are two.
    bool bot, coop, friendly;
    std::string mode;
    int arena;
  };
  // The rows pin how the inputs override each other. A direct session takes its player from the
  // properties and does not need readable matchmaker data; its "coop" mode still comes out as Pvp,
  // while a friendly room with the same mode becomes CoopFriendly. An event match uses the event
  // id as its mode name. Ids follow team names, so blue's "a" comes before red's "b".
  const std::vector<Case> cases = {
      {"teams out of name order", Teams({{"red", {Player("b")}}, {"blue", {Player("a")}}}), {}, 2, {"a", "b"}, false,
       false, false, "Pvp", 0},
      {"league arena 11 shuffles to 0", Teams({{"t", {Player("a", R"({"arena": {"valueAttribute": "11"}, "randomArena": {"valueAttribute": "4"}})")}}}),
       {}, 1, {"a"}, true, false, false, "Pvp", 0},
      {"event match", Teams({{"t", {Player("a", Attr("event_id", "ev1"))}}}), {{"is_event_match", "1"}}, 1, {"a"}, true,
       false, false, "ev1", 0},
      {"direct session", "not even JSON", {{"direct_created_session", "1"}, {"player_id", "p9"}, {"game_mode", "coop"}},
       1, {"p9"}, true, false, false, "Pvp", 0},
      {"friendly co-op room", Teams({{"t", {Player("a"), Player("b")}}}), {{"is_friendly", "1"}, {"game_mode", "coop"}},
       2, {"a", "b"}, false, true, true, "CoopFriendly", 0},
      {"two-player team reads both", Teams({{"t", {Player("a"), Player("b")}}}), {}, 2, {"a", "b"}, false, false, false,
       "Pvp", 0},
      {"empty teams are skipped", Teams({{"a", {}}, {"b", {Player("x")}}}), {}, 1, {"x"}, true, false, false, "Pvp", 0},
      {"non-numeric attribute", Teams({{"t", {Player("a", Attr("arena", "two"))}}}), {}, 0, {}, false, false, false, "", 0},
      {"direct session without player", "{}", {{"direct_created_session", "1"}}, 0, {}, true, false, false, "", 0},
      {"no teams", "{}", {}, 0, {}, false, false, false, "", 0},
  };
  for (const auto& c : cases) {
    // A fresh World for each row, because SetGameData leaves flags on both the root and the server
    // that would carry over.
    World w;
    EXPECT_EQ(w.server->SetGameData(c.matchmaker, c.props), c.count) << c.name;
    // Checked for rejected rows too: the row with a non-numeric attribute names player "a", yet no
    // id may remain.
    EXPECT_EQ(w.server->matchedPlayerIds, c.ids) << c.name;
    // After a rejection the flags and the mode are not part of the contract tested here.
    if (c.count == 0) continue;
    EXPECT_EQ(w.root.isBotGamePlay, c.bot) << c.name;
    EXPECT_EQ(w.root.isCoOpGamePlay, c.coop) << c.name;
    EXPECT_EQ(w.root.isFriendlyGamePlay, c.friendly) << c.name;
    EXPECT_EQ(w.server->gameModeNameString, c.mode) << c.name;
    EXPECT_EQ(w.server->arena, c.arena) << c.name;
  }
}

// Same input as the shuffled row of the table above, where the session's arena becomes 0. The
// player's own arena 11 and the random arena 4 must still be available beside it.
TEST(SessionData, LeagueArenaKeepsThePlayersArenaAndItsRandomOne) {
  World w;
  w.server->SetGameData(
      Teams({{"t", {Player("a", R"({"arena": {"valueAttribute": "11"}, "randomArena": {"valueAttribute": "4"}})")}}}), {});
  EXPECT_EQ(w.server->playerArena, 11);
  EXPECT_TRUE(w.root.isArenaShuffled);
  EXPECT_EQ(w.server->playerRandomArenas.at("a"), 4);
}

TEST(SessionData, ATestAccountAsksWithTheRealPlayersArenaOnlyInAPair) {
  World w;
  // "real" has arena 3 and no isRealUser attribute; "test" is marked with isRealUser "0". The real
  // player is then asked for with -1, and the test account with the 3 taken from its opponent.
  w.Start(Teams({{"a", {Player("real", Attr("arena", "3"))}}, {"b", {Player("test", Attr("isRealUser", "0"))}}}));
  w.Run(0.2);
  ASSERT_EQ(w.backend.asked.size(), 2u);
  EXPECT_EQ(w.backend.asked[0], (std::pair<std::string, int>{"real", -1}));
  EXPECT_EQ(w.backend.asked[1], (std::pair<std::string, int>{"test", 3}));
}

TEST(SessionStart, FailuresTerminateOnceAndReadySessionsAcceptOnlyReserved) {
  {
    World w;  // a non-numeric attribute
    w.Start(Teams({{"t", {Player("a", Attr("arena", "x"))}}}));
    w.Run(1);
    EXPECT_TRUE(w.exited);
    EXPECT_EQ(w.hosting.endings, 1);
    EXPECT_FALSE(w.server->sceneActivationReady);
    EXPECT_FALSE(w.backend.holdingLogs);  // a failed start lets its logs go
  }
  {
    World w;  // a player's data never comes
    // An explicit empty entry is needed here; leaving "b" out of the map would answer with the
    // default deck.
    w.backend.players["b"] = std::nullopt;
    w.Start(Teams({{"a", {Player("a")}}, {"b", {Player("b")}}}));
    w.Run(1);
    EXPECT_EQ(w.hosting.endings, 1);
    EXPECT_FALSE(w.backend.holdingLogs);
  }
  {
    World w;  // a deck naming an unknown hero
    w.backend.players["a"] = DataFor("nobody");
    w.Start(Teams({{"a", {Player("a")}}}));
    w.Run(1);
    EXPECT_EQ(w.hosting.endings, 1);
  }
  {
    World w;  // an event the configuration does not know
    // SetGameData alone accepts an event id with this same content, as the "event match" row
    // shows, so this failure comes from a later step of the start.
    w.Start(Teams({{"t", {Player("a", Attr("event_id", "ev-unknown"))}}}), {{"is_event_match", "1"}});
    w.Run(1);
    EXPECT_EQ(w.hosting.endings, 1);
  }
  World w;
  // One session per case: ps-a is reserved for a matched player, ps-b belongs to a matched player
  // but is already active, ps-x is reserved for someone outside the match, and ps-c is a reserved
  // session of "b", who also has the active one. Only ps-a and ps-c may be accepted.
  w.hosting.sessions = std::vector<PlayerSession>{{"ps-a", "a", PlayerSessionStatus::RESERVED},
                                                  {"ps-b", "b", PlayerSessionStatus::ACTIVE},
                                                  {"ps-x", "intruder", PlayerSessionStatus::RESERVED},
                                                  {"ps-c", "b", PlayerSessionStatus::RESERVED}};
  w.Start(Teams({{"a", {Player("a")}}, {"b", {Player("b")}}}));
  w.Run(0.5);
  EXPECT_TRUE(w.server->sceneActivationReady);
  EXPECT_EQ(w.hosting.accepted, (std::vector<std::string>{"ps-a", "ps-c"}));
  const auto data = w.server->MatchDataForNetworking();
  ASSERT_EQ(data.players.size(), 2u);
  EXPECT_TRUE(data.SessionBelongsTo("a", "ps-a"));
  EXPECT_FALSE(data.SessionBelongsTo("a", "ps-c"));  // another player's session
  // One cache call for each of the two players.
  EXPECT_EQ(w.backend.caches, 2);
  EXPECT_EQ(w.hosting.endings, 0);
  // The session's own requests went ahead of its event logs, which went
  // once it was ready.
  EXPECT_EQ(w.backend.askedWhileHolding, (std::vector<bool>{true, true}));
  EXPECT_FALSE(w.backend.holdingLogs);
}

// ---- timers ----

TEST(SessionTimers, EndsAtTheRightMoment) {
  struct Case {
    const char* name;
    std::string matchmaker;
    std::vector<std::pair<std::string, std::string>> props;
    bool startsOnAutoStart;
    bool startNow;  // the battle starts at once (MatchStart where it starts)
    double runFor;
    double endsAt;  // -1: still running
  };
  const std::string pair = Teams({{"a", {Player("a")}}, {"b", {Player("b")}}});
  const std::string single = Teams({{"a", {Player("a")}}});
  const std::vector<std::pair<std::string, std::string>> direct = {{"direct_created_session", "1"}, {"player_id", "a"}};
  // An unstarted battle is given 30 s after its auto-start: 15 + 30 = 45 s for a pair or a direct
  // session, and 45 + 30 = 75 s for a bot match with its longer first load. The runs go on past
  // the expected end, and the surviving rows run to 100 s, beyond the latest of these ends.
  const std::vector<Case> cases = {
      {"absent second player: auto-start at 15 s, end at 45 s", pair, {}, false, false, 60, 45},
      {"auto-start that starts the battle survives", pair, {}, true, false, 100, -1},
      {"bot match: first load 45 s", single, {}, false, false, 100, 75},
      {"direct session not started ends at 45 s", single, direct, false, false, 60, 45},
      {"playing direct session survives", single, direct, false, true, 100, -1},
  };
  for (const auto& c : cases) {
    World w;
    w.match.startsOnAutoStart = c.startsOnAutoStart;
    w.Start(c.matchmaker, c.props);
    if (c.startNow) {
      // Set before MatchStart so that the server finds a started battle if it asks during the
      // call. The clock still reads 0 here.
      w.match.started = true;
      w.server->MatchStart();
    }
    w.Run(c.runFor);
    if (c.endsAt < 0) {
      EXPECT_FALSE(w.exited) << c.name;
    } else {
      EXPECT_TRUE(w.exited) << c.name;
      // The tolerance covers one 0.1 s frame plus the rounding that builds up over hundreds of
      // steps.
      EXPECT_NEAR(w.exitedAt, c.endsAt, 0.15) << c.name;
    }
  }
}

TEST(SessionStart, ABotMatchTakesTheConfiguredDecksAndLogsTheBotsDeckAtStart) {
  std::vector<std::string> lines;
  // Collects just the bot deck line. The list is shared by both sessions below, so a count that
  // stays at 1 proves the second one logged none.
  const int id = platform::log::AddListener([&](platform::log::Level, std::string_view text) {
    if (text.find("Bot Name -> ") != std::string_view::npos) lines.emplace_back(text);
  });
  auto botDeck = [] {
    GameliftServer::BotDeckView v;
    v.botDeckName = "Forest Starter";
    v.deck.HeroIndex = 0;
    v.deck.HeroLevel = 2;
    // Deliberately not in ascending order: the log must keep the deck's order and pair each unit
    // with its own level, so unit 1 (u1) with level 3 comes first.
    v.deck.UnitIndexes = {1, 0};
    v.deck.UnitLevels = {3, 1};
    return std::optional<GameliftServer::BotDeckView>(v);
  };
  {
    World w;
    w.server->botDeck = botDeck;
    auto data = DataFor("h0");
    // The critical damage in the log comes from the player's match data, not from the bot's deck
    // view.
    data.BotCriticalDamage = 175;
    w.backend.players["a"] = data;
    w.Start(Teams({{"a", {Player("a")}}}));
    // Checked with no further frames run, so the decks must be taken during the start itself.
    EXPECT_EQ(w.backend.botDeckRuns, 1);
    w.match.started = true;
    w.server->MatchStart();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Bot Name -> Forest Starter\nCritical Damage -> 175\nBot Deck -> \nHero -> 0 h0 Level -> 2\n"
                            "Unit -> 1 u1 Level -> 3 \nUnit -> 0 u0 Level -> 1 \n"),
              std::string::npos)
        << lines[0];
  }
  {
    // Two people: no bot decks taken, no bot line.
    World w;
    w.server->botDeck = botDeck;
    w.Start(Teams({{"a", {Player("a")}}, {"b", {Player("b")}}}));
    w.match.started = true;
    w.server->MatchStart();
    EXPECT_EQ(w.backend.botDeckRuns, 0);
    EXPECT_EQ(lines.size(), 1u);
  }
  // The listener writes to the local list by reference, so it has to be removed before that list
  // goes out of scope.
  platform::log::RemoveListener(id);
}

TEST(SessionTimers, HealthLogsAndTheThreeHourKillSurviveTheTweenKill) {
  World w;
  // Without a battle started by the auto-start, the session would end at 45 s and not reach the
  // three-hour limit.
  w.match.startsOnAutoStart = true;
  w.Start(Teams({{"a", {Player("a")}}, {"b", {Player("b")}}}));
  w.runtime.Step(1);
  // Comes before the 15 s auto-start, so the auto-start counted below shows that the session's
  // timers do not depend on tweens.
  core::TweenManager::KillAllTweens();  // the match end's kill of all tweens
  // 10795 steps of 1 s after the first one bring the clock to 10796 s, just short of the 10800 s
  // limit. The ten steps that follow carry it past the limit, and the tolerance allows for
  // whole-second frames.
  for (int i = 0; i < 3 * 3600 - 5 && !w.exited; ++i) w.runtime.Step(1);
  EXPECT_FALSE(w.exited);
  EXPECT_EQ(w.match.autoStarts, 1);
  for (int i = 0; i < 10 && !w.exited; ++i) w.runtime.Step(1);
  EXPECT_TRUE(w.exited);
  EXPECT_NEAR(w.exitedAt, 3 * 3600, 1.5);
}

TEST(SessionTimers, MatchEndAndForcedEndTerminateOnce) {
  {
    World w;
    w.Start(Teams({{"a", {Player("a")}}}));
    w.match.started = true;
    w.server->MatchStart();
    w.runtime.Step(1);
    const double end = w.runtime.time().unscaledTime();
    platform::task::Forget(w.server->MatchEnd());
    // The second call overlaps the first, which is still in its 2 s delay. It must neither add
    // another ending nor move the exit time.
    platform::task::Forget(w.server->MatchEnd());
    w.Run(5);
    EXPECT_NEAR(w.exitedAt - end, 2, 0.15);
    EXPECT_EQ(w.hosting.endings, 1);
  }
  {
    World w;
    w.Start(Teams({{"a", {Player("a")}}}));
    w.match.started = true;
    w.server->MatchStart();
    const double forced = w.runtime.time().unscaledTime();
    // A forced end takes 8 s to exit, against 2 s for a normal match end; the 12 s run leaves room
    // to notice a late or repeated one.
    platform::task::Forget(w.server->ProcessTerminateMainThread());
    w.Run(12);
    EXPECT_NEAR(w.exitedAt - forced, 8, 0.2);
    EXPECT_EQ(w.hosting.endings, 1);
  }
  {
    World w;  // unhosted: the end is at once
    // No session is started here. With hosting off, MatchEnd has no delay to wait out, so a frame
    // of zero length is enough to reach the exit.
    w.root.IsGamelift = false;
    platform::task::Forget(w.server->MatchEnd());
    w.runtime.Step(0);
    EXPECT_TRUE(w.exited);
  }
}

// Ports from 1000 to 65535 are accepted, both ends included. A flag with no value gives no port,
// and an unreadable value does not end the search: "-port x -port 2000" still yields 2000.
TEST(StartArguments, PortTable) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(GameliftServer::ReadPortFromCmd(Args{"prog", "-port", "999"}), std::nullopt);
  EXPECT_EQ(GameliftServer::ReadPortFromCmd(Args{"prog", "-port", "1000"}), 1000);
  EXPECT_EQ(GameliftServer::ReadPortFromCmd(Args{"prog", "-port", "65535"}), 65535);
  EXPECT_EQ(GameliftServer::ReadPortFromCmd(Args{"prog", "-port", "65536"}), std::nullopt);
  EXPECT_EQ(GameliftServer::ReadPortFromCmd(Args{"prog", "-port"}), std::nullopt);
  EXPECT_EQ(GameliftServer::ReadPortFromCmd(Args{"prog", "-port", "x", "-port", "2000"}), 2000);
}

// ---- the root object ----

TEST(RootObject, BootingTwiceKeepsOneRootAndOneSetOfHooks) {
  Runtime runtime;
  Runtime::Scope scope(runtime);
  ClientManager& first = ClientManager::Boot(runtime, AppRole::Server);
  // The second call asks for another role but gets the existing root, whose server role stands.
  ClientManager& second = ClientManager::Boot(runtime, AppRole::Client);
  EXPECT_EQ(&first, &second);
  EXPECT_TRUE(second.IsServerClient());
  EXPECT_EQ(ClientManager::Instance(), &first);
}

TEST(RootObject, VersionAndDomainSwitchTable) {
  Runtime runtime;
  Runtime::Scope scope(runtime);
  ClientManager& root = ClientManager::Boot(runtime, AppRole::Server);
  root.applicationVersion = "2.1";
  EXPECT_EQ(root.GetVersion(), "2.1");
  // The version was worked out by the first GetVersion call, so a build number set afterwards does
  // not change it.
  root.AndroidBuildNumber = "9";
  EXPECT_EQ(root.GetVersion(), "2.1");  // cached
  int switches = 0;
  root.onDomainChanged = [&] { ++switches; };
  // The first argument is the index the caller was using, and the switch happens only if it is
  // still current. Several requests failing on the same address thus move on once: 0 goes to 1,
  // the repeated 0 is stale, and 1 wraps back to 0. That makes two switches in total.
  root.SetAlternativeDomain(0, "https://a");
  root.SetAlternativeDomain(0, "https://a");  // the same old index: once
  EXPECT_EQ(root.DomainIndex(), 1);
  root.SetAlternativeDomain(1, "https://b");
  EXPECT_EQ(root.DomainIndex(), 0);
  root.domainCount = 1;  // a list of one address never switches
  root.SetAlternativeDomain(0, "https://a");
  EXPECT_EQ(root.DomainIndex(), 0);
  EXPECT_EQ(switches, 2);
}

TEST(RootObject, ErrorRingForwardsRepeatsOnceAndDropsNoise) {
  Runtime runtime;
  Runtime::Scope scope(runtime);
  ClientManager& root = ClientManager::Boot(runtime, AppRole::Server);
  std::vector<std::string> forwarded;
  const int id = platform::log::AddListener([&](platform::log::Level, std::string_view text) {
    if (text.find("Condition: ") != std::string_view::npos) forwarded.emplace_back(text);
  });
  // Runs a frame of zero length so that pending log lines reach the listener before they are
  // counted.
  auto drain = [&] { runtime.Step(0); };
  root.Log("boom", "at a b", LogKind::Error);
  root.Log("boom", "at a b", LogKind::Error);  // the same record: once
  root.Log("careful", "", LogKind::Warning);   // warnings are not forwarded
  root.Log("Curl error 28 timeout", "", LogKind::Error);
  root.Log("Skipped Data message handling", "", LogKind::Warning);  // at Info
  drain();
  EXPECT_EQ(forwarded.size(), 2u);
  for (const char* other : {"e1", "e2", "e3", "e4"}) root.Log(other, "", LogKind::Exception);
  root.Log("boom", "at a b", LogKind::Error);  // pushed out of the ring by four others
  drain();
  // The 2 from before, plus the four new exceptions, plus "boom", which counts as new again: 7.
  EXPECT_EQ(forwarded.size(), 7u);
  platform::log::RemoveListener(id);
}

// ---- match data ----

TEST(PlayerMatchmakingData, EachRequiredKeyMissingIsAnError) {
  // Leaves out two things on purpose: there is no lose streak, which must read as 0, and the
  // second unit has no id, which must read as an empty string in its place and not be dropped.
  const nlohmann::json full = nlohmann::json::parse(R"({"username": "al", "avatar_index": 1, "trophy": 2,
    "arena_index": 3, "winrate": 4, "critical_damage": 5, "bot_critical_damage": 6, "default_deck_index": 0,
    "win_streak": 7, "segment": 8, "deck": {"hero": {"id": "h0", "level": 2}, "units": [{"id": "u0", "level": 3}, {"level": 1}]}})");
  auto ok = ParsePlayerMatchmakingData(full);
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.value().WinStreak, 7);
  EXPECT_EQ(ok.value().LoseStreak, 0);
  EXPECT_EQ(ok.value().Deck.UnitIds, (std::vector<std::string>{"u0", ""}));
  for (const char* key : {"avatar_index", "trophy", "arena_index", "winrate", "critical_damage", "bot_critical_damage",
                          "default_deck_index", "win_streak", "segment", "deck"}) {
    // A fresh copy for each key, so exactly one key is missing at a time.
    auto data = full;
    data.erase(key);
    auto r = ParsePlayerMatchmakingData(data);
    ASSERT_FALSE(r.ok()) << key;
    // The error must name the missing key. Without "deck" the parser reports the nested field it
    // could not read, so "hero.level" is expected instead.
    EXPECT_NE(r.error().message.find(std::string(key) == "deck" ? "hero.level" : key), std::string::npos) << key;
  }
  auto text = full;
  text["trophy"] = "2";  // a number as text is not a number
  EXPECT_FALSE(ParsePlayerMatchmakingData(text).ok());
}

// A payload needs success true together with data, and a refusal needs success false together with
// a message. A refusal without a message, a reply without success, and text that is not JSON all
// count as no answer.
TEST(Envelope, ReplyTable) {
  EXPECT_EQ(ReadResult(R"({"success": true, "data": {"a": 1}})").kind, Reply::Kind::Payload);
  EXPECT_EQ(ReadResult(R"({"success": false, "message": "no"})").kind, Reply::Kind::Refused);
  EXPECT_EQ(ReadResult(R"({"success": false})").kind, Reply::Kind::NoAnswer);
  EXPECT_EQ(ReadResult(R"({"data": 1})").kind, Reply::Kind::NoAnswer);
  EXPECT_EQ(ReadResult("<html>").kind, Reply::Kind::NoAnswer);
  // The lobby configuration's reader keeps the rule, and reads the payload
  // in nlohmann::json's key order.
  const auto sorted = ReadSortedResult(R"({"data": {"b": 1, "a": [2]}, "success": true})");
  EXPECT_EQ(sorted.kind, SortedReply::Kind::Payload);
  // The input has "b" before "a", and "data" before "success": the keys come out sorted, and their
  // order in the envelope does not matter.
  EXPECT_EQ(sorted.value.dump(), R"({"a":[2],"b":1})");
  EXPECT_EQ(ReadSortedResult(R"({"success": false, "message": "no"})").kind, SortedReply::Kind::Refused);
  // A success value that is text is not taken as true, even with data present.
  EXPECT_EQ(ReadSortedResult(R"({"success": "yes", "data": 1})").kind, SortedReply::Kind::NoAnswer);
  EXPECT_EQ(ReadSortedResult("<html>").kind, SortedReply::Kind::NoAnswer);
}

}  // namespace
}  // namespace host
