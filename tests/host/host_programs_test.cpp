// The hosted match server as a real process under the sidecar stand-in and
// the local backend (in this process): ready, allocated, two scripted
// clients join over KCP, the match plays, the results land, /shutdown and
// exit 0; SIGTERM mid-match; another player's session refused; garbage or
// silence from the sidecar.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <random>
#include <vector>

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "platform/net/free_ports.h"
#include "backend/local/local_backend.h"
#include "backend/local/sqlite_db.h"
#include "tests/network/match/process_support.h"
#include "tests/support/host/sidecar_stand_in.h"
#include "tests/support/http/raw_connection.h"
#include "tests/support/source_files.h"

namespace {

using process_test::Child;

const char* kUserData = R"({"username": "NAME", "avatar_index": 1, "trophy": 120, "arena_index": 0, "winrate": 50,
  "critical_damage": 150, "bot_critical_damage": 150, "default_deck_index": 0, "win_streak": 0, "segment": 0,
  "deck": {"hero": {"id": "hero_freezer", "level": 1},
           "units": [{"id": "unit_fire_dragon", "level": 1}, {"id": "unit_archer", "level": 1},
                     {"id": "unit_bolt", "level": 1}, {"id": "unit_cobra", "level": 1},
                     {"id": "unit_ice", "level": 1}]}})";

const char* kTeams = R"({"teams": [{"name": "b", "players": [{"playerId": "u2", "attributes": {}}]},
                                   {"name": "a", "players": [{"playerId": "u1", "attributes": {}}]}]})";
const char* kPlayerSessions = R"([{"player_session_id": "ps-1", "player_id": "u1", "status": "RESERVED"},
                                  {"player_session_id": "ps-2", "player_id": "u2", "status": "RESERVED"}])";

class HostedServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("mtd-hosted-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    backend::local::LocalBackendOptions o;
    o.databasePath = (dir / "db.sqlite").string();
    o.phoneKeys = {"e623cea3f2470173", "SiMHslVA3ULURAoYQKX0", "", ""};
    o.serverKeys = {"21f608707b3433b8", "LyCmFVgt8eDMDqNlhb61", "", ""};  // data/backend/settings.json, TEST
    backend = std::make_unique<backend::local::LocalBackend>(o);
    backend->SetLobbyDocumentFile(test_support::SourcePath("data/lobby/lobby_config.json"));
    for (const char* user : {"u1", "u2"}) {
      std::string data = kUserData;
      data.replace(data.find("NAME"), 4, user);
      backend->SetUserMatchData(user, data);
    }
    port = process_test::FreeBasePort();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::unique_ptr<Child> Server(int sidecarPort, const std::string& name = "server") {
    setenv("HOST_SDK_HTTP_PORT", std::to_string(sidecarPort).c_str(), 1);
    return std::make_unique<Child>(
        std::vector<std::string>{MTD_SERVER_PATH, "-port", std::to_string(port), "--backend", backend->base(),
                                 "--cache", dir.string(), "--data", test_support::SourcePath("data"), "--speed", "8",
                                 "--log", (dir / "serverlog-{0}.txt").string()},
        (dir / (name + ".out")).string());
  }
  std::unique_ptr<Child> Client(const std::string& user, const std::string& session) {
    return std::make_unique<Child>(
        std::vector<std::string>{MTD_CLIENT_PATH, "--connect", "127.0.0.1:" + std::to_string(port), "--protocol", "kcp",
                                 "--user", user, "--session", session, "--data", test_support::SourcePath("data")},
        (dir / ("client-" + user + "-" + session + ".out")).string());
  }
  std::string Out(const std::string& name = "server") const { return (dir / (name + ".out")).string(); }
  void WaitForCalls(const test_support::SidecarStandIn& sidecar, const std::string& path, size_t n, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (sidecar.Count(path) < n && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  size_t Reports(const std::string& route) const {
    size_t n = 0;
    for (const auto& r : backend->ServerReports()) n += r.find(route) != std::string::npos;
    return n;
  }

  // A bot match of one player placed on a hosted server and played to its
  // end by the scripted client; the server's output.
  std::string PlayLoneBotMatch(const std::string& gameId, const std::string& user, const std::string& session,
                               const std::string& name = "server") {
    test_support::SidecarStandIn sidecar;
    auto server = Server(sidecar.port(), name);
    WaitForCalls(sidecar, "/ready", 1, 30);
    EXPECT_EQ(sidecar.Count("/ready"), 1u) << server->Output();
    sidecar.Allocate(gameId, R"({"teams": [{"name": "a", "players": [{"playerId": ")" + user + R"(", "attributes": {}}]}]})",
                     "{}", R"([{"player_session_id": ")" + session + R"(", "player_id": ")" + user +
                               R"(", "status": "RESERVED"}])");
    EXPECT_TRUE(process_test::WaitForText(Out(name), "start ready!", 30)) << server->Output();
    auto client = Client(user, session);
    EXPECT_EQ(client->Wait(180), 0) << client->Output();
    EXPECT_EQ(server->Wait(60), 0) << server->Output();
    return server->Output();
  }

  // A session of u1 and u2 with `properties` placed on a hosted server and
  // played to its end by the scripted clients; the server's output.
  std::string PlayPairSession(test_support::SidecarStandIn& sidecar, const std::string& gameId,
                              const std::string& properties) {
    auto server = Server(sidecar.port());
    WaitForCalls(sidecar, "/ready", 1, 30);
    EXPECT_EQ(sidecar.Count("/ready"), 1u) << server->Output();
    sidecar.Allocate(gameId, kTeams, properties, kPlayerSessions);
    EXPECT_TRUE(process_test::WaitForText(Out(), "start ready!", 30)) << server->Output();
    auto first = Client("u1", "ps-1");
    auto second = Client("u2", "ps-2");
    EXPECT_EQ(first->Wait(180), 0) << first->Output();
    EXPECT_EQ(second->Wait(60), 0) << second->Output();
    EXPECT_EQ(server->Wait(60), 0) << server->Output();
    return server->Output();
  }

  // The files among `names` that process `pid` maps, one a line.
  static std::string MappedLibraries(int pid, const std::vector<std::string>& names) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line, found;
    while (std::getline(maps, line)) {
      for (const auto& name : names)
        if (line.find("/" + name) != std::string::npos && found.find(line.substr(line.rfind('/'))) == std::string::npos)
          found += line.substr(line.rfind('/')) + "\n";
    }
    return found;
  }

  std::filesystem::path dir;
  std::unique_ptr<backend::local::LocalBackend> backend;
  int port = 0;
};

TEST_F(HostedServerTest, ReadyAllocatedPlayedReportedAndShutDown) {
  test_support::SidecarStandIn sidecar;
  auto server = Server(sidecar.port());
  WaitForCalls(sidecar, "/ready", 1, 30);
  ASSERT_EQ(sidecar.Count("/ready"), 1u) << server->Output();
  // Ready once prepared: the configuration and the bot's name were fetched first.
  EXPECT_EQ(backend->CountRequests("/api/lobby/all/server"), 1u);
  EXPECT_EQ(backend->CountRequests("/api/user/server/get-opponent-name"), 1u);
  // The process asks for its state with a call the sidecar may hold; the
  // placement answers that held call, so no second one is needed.
  auto held = [&] {
    size_t n = 0;
    for (const auto& c : sidecar.Calls()) n += c.path == "/gameserver" && !c.wait.empty();
    return n;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (held() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  sidecar.Allocate("gs-1", kTeams, "{}", kPlayerSessions);
  ASSERT_TRUE(process_test::WaitForText(Out(), "start ready!", 30)) << server->Output();
  EXPECT_EQ(held(), 1u);
  // Its requests so far (sidecar, configuration, match data, all plain HTTP
  // and signed) went over the lean transfer: no HTTP or TLS library is mapped.
  EXPECT_EQ(MappedLibraries(server->pid(), {"libcurl", "libssl", "libcrypto", "libgnutls"}), "");
  // Both player sessions were taken and the fleet manager told so, one call each.
  WaitForCalls(sidecar, "/accept", 2, 10);
  std::vector<std::string> accepted;
  for (const auto& c : sidecar.Calls())
    if (c.path == "/accept") accepted.push_back(nlohmann::json::parse(c.body).value("player_session_id", ""));
  std::sort(accepted.begin(), accepted.end());
  EXPECT_EQ(accepted, (std::vector<std::string>{"ps-1", "ps-2"}));
  // The player sessions to accept came with the placement: no second state call.
  EXPECT_EQ(sidecar.Count("/gameserver"), 1u);
  auto first = Client("u1", "ps-1");
  auto second = Client("u2", "ps-2");
  EXPECT_EQ(first->Wait(180), 0) << first->Output();
  EXPECT_EQ(second->Wait(60), 0) << second->Output();
  EXPECT_EQ(server->Wait(60), 0) << server->Output();
  EXPECT_NE(server->Output().find("match finished"), std::string::npos) << server->Output();
  EXPECT_EQ(sidecar.Count("/shutdown"), 1u);
  EXPECT_EQ(Reports("/server/endgame/pvp"), 2u);
  // The running match was stored for both players, and each one's report closed it.
  EXPECT_EQ(backend->CountRequests("/api/matchmaking/matches/cache/save"), 2u);
  EXPECT_TRUE(backend->RunningMatches().empty());
  // Two connections and the match start reach the analytics route, signed by the server.
  EXPECT_GE(backend->CountRequests("/api/log/orvane"), 3u);
  // Health about every 2 s of the server's clock (8 times faster here).
  std::vector<double> health;
  for (const auto& c : sidecar.Calls())
    if (c.path == "/health") health.push_back(std::chrono::duration<double>(c.at.time_since_epoch()).count());
  ASSERT_GE(health.size(), 4u);
  std::vector<double> gaps;
  for (size_t i = 1; i < health.size(); ++i) gaps.push_back((health[i] - health[i - 1]) * 8);
  std::sort(gaps.begin(), gaps.end());
  EXPECT_NEAR(gaps[gaps.size() / 2], 2.0, 0.5);  // the median; a loaded machine stretches single frames
  // The session id stays out of the player-facing logs; the player sessions out of every log.
  EXPECT_EQ(server->Output().find("ps-1"), std::string::npos);
}

// A co-op session of two people: the auto start opens the deck selection on
// the server's countdown, the players' default decks play (neither chose),
// the waves run until the first leak, and each partner is reported with
// the wave reached, its quest values and its kills.
TEST_F(HostedServerTest, ACoopSessionOfTwoPlaysFromTheCountdownAndReportsEachPartner) {
  test_support::SidecarStandIn sidecar;
  const std::string out = PlayPairSession(sidecar, "gs-5", R"({"game_mode": "coop"})");
  EXPECT_EQ(sidecar.Count("/shutdown"), 1u);
  std::vector<nlohmann::json> reports;
  for (const auto& r : backend->ServerReports()) {
    auto j = nlohmann::json::parse(r);
    if (j["route"] == "/api/user/server/endgame/coop") reports.push_back(j["body"]);
  }
  ASSERT_EQ(reports.size(), 2u) << out;
  EXPECT_EQ(Reports("/server/endgame/pvp"), 0u);
  std::vector<std::string> users;
  for (const auto& body : reports) {
    users.push_back(body["user_id"]);
    EXPECT_EQ(body["wave_number"], reports[0]["wave_number"]);
    EXPECT_FALSE(body["is_afk"].get<bool>());
    ASSERT_TRUE(body["quest_data"].is_object()) << body.dump();
    EXPECT_EQ(body["quest_data"].size(), 32u);
    EXPECT_EQ(body["quest_data"]["remainingLives"], 0);
    EXPECT_EQ(body["mission_progress"]["mobs_killed"], body["quest_data"]["mobKillCount"]);
  }
  std::sort(users.begin(), users.end());
  EXPECT_EQ(users, (std::vector<std::string>{"u1", "u2"}));
}

TEST_F(HostedServerTest, SigtermMidMatchReportsAndExitsCleanly) {
  test_support::SidecarStandIn sidecar;
  auto server = Server(sidecar.port());
  WaitForCalls(sidecar, "/ready", 1, 30);
  sidecar.Allocate("gs-2", kTeams, "{}", kPlayerSessions);
  ASSERT_TRUE(process_test::WaitForText(Out(), "start ready!", 30)) << server->Output();
  auto first = Client("u1", "ps-1");
  auto second = Client("u2", "ps-2");
  ASSERT_TRUE(process_test::WaitForText(Out(), "match started", 60)) << server->Output();
  // Another player's session is refused.
  auto intruder = Client("u1", "ps-2");
  EXPECT_NE(intruder->Wait(60), 0) << intruder->Output();
  EXPECT_NE(server->Output().find("not eligible"), std::string::npos);
  const auto sent = std::chrono::steady_clock::now();
  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(10), 0) << server->Output();
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(10));
  EXPECT_NE(server->Output().find("process terminated forced"), std::string::npos) << server->Output();
  EXPECT_EQ(sidecar.Count("/shutdown"), 1u);
}

TEST_F(HostedServerTest, GarbageFromTheSidecarEndsCleanlyAndKeepsTheCache) {
  test_support::SidecarStandIn sidecar;
  sidecar.AnswerGarbage("<html>oops</html>");
  std::ofstream(dir / "serverlobbydata.txt") << R"({"version": "1"})";
  auto server = Server(sidecar.port());
  EXPECT_EQ(server->Wait(30), 0) << server->Output();
  EXPECT_NE(server->Output().find("TERMINATING!"), std::string::npos) << server->Output();
  EXPECT_EQ(sidecar.Count("/shutdown"), 1u);
  EXPECT_TRUE(std::filesystem::exists(dir / "serverlobbydata.txt"));
  EXPECT_GT(std::filesystem::file_size(dir / "serverlobbydata.txt"), 0u);
}

TEST_F(HostedServerTest, ASilentSidecarEndsTheProcessWithAFailure) {
  int silentPort = 0;
  {
    test_support::SidecarStandIn gone;  // a port nobody listens on any more
    silentPort = gone.port();
  }
  auto server = Server(silentPort);
  EXPECT_EQ(server->Wait(30), 3) << server->Output();
  EXPECT_NE(server->Output().find("did not answer"), std::string::npos) << server->Output();
}

TEST_F(HostedServerTest, AnUnanswerableBackendEndsTheSession) {
  test_support::SidecarStandIn sidecar;
  backend->SetMode("/api/user/match", backend::local::TestMode::Status500);
  auto server = Server(sidecar.port());
  WaitForCalls(sidecar, "/ready", 1, 30);
  sidecar.Allocate("gs-3", kTeams, "{}", kPlayerSessions);
  EXPECT_EQ(server->Wait(30), 0) << server->Output();
  EXPECT_NE(server->Output().find("ServerPlayerData Failed failed, TERMINATING!"), std::string::npos)
      << server->Output();
  EXPECT_EQ(sidecar.Count("/shutdown"), 1u);
}

TEST_F(HostedServerTest, ABotMatchPlaysTheConfiguredLeaderBotAndReportsIt) {
  // The served configuration differs from the data files: a leader bot for
  // everyone, playing a deck only the configuration has, and its own version.
  std::ifstream in(test_support::SourcePath("data/lobby/lobby_config.json"));
  nlohmann::json config = nlohmann::json::parse(in);
  config["leaderbot_system_config"]["conditions"] =
      nlohmann::json::parse(R"([{"win_rate": 0, "trophy": 0, "win_streak": 0, "probability": 100}])");
  for (auto& deck : config["bot_decks"])
    if (deck["name"] == "Leader Vanguard") deck["name"] = "Configured Vanguard";
  config["version"] = "served";
  std::ofstream(dir / "served_config.json") << config.dump();
  backend->SetLobbyDocumentFile((dir / "served_config.json").string());
  backend->SetLeaderBots(R"([{"id": "lb-7", "name": "Vera", "trophy": 1300, "avatar_index": 2,
      "attacker_deck_ref": {"name": "Configured Vanguard"}, "counter_deck_ref": {"name": "Leader Bulwark"}}])");

  const std::string out = PlayLoneBotMatch("gs-4", "u1", "ps-1");
  EXPECT_EQ(backend->CountRequests("/api/matchmaking/lbmatchmaking/match/deck"), 1u);
  EXPECT_NE(out.find("Bot Name -> Configured Vanguard"), std::string::npos) << out;
  // The match itself plays the served copy, not the data files.
  EXPECT_NE(out.find("match content from the configuration copy, version served"), std::string::npos);
  std::vector<nlohmann::json> reports;
  for (const auto& r : backend->ServerReports()) {
    auto j = nlohmann::json::parse(r);
    if (j["route"] == "/api/user/server/endgame/pvp") reports.push_back(j["body"]);
  }
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["leaderbot_id"], "lb-7");
}

// A served configuration the match cannot play (no bot deck) leaves the
// data folder's content whole (it is released only once a copy plays), and
// a PvP match plays it to its reports.
TEST_F(HostedServerTest, ACopyTheMatchCannotPlayLeavesTheDataFolderContentToPlay) {
  std::ifstream in(test_support::SourcePath("data/lobby/lobby_config.json"));
  nlohmann::json config = nlohmann::json::parse(in);
  config["bot_decks"] = nlohmann::json::array();
  config["version"] = "deckless";
  std::ofstream(dir / "served_config.json") << config.dump();
  backend->SetLobbyDocumentFile((dir / "served_config.json").string());

  test_support::SidecarStandIn sidecar;
  const std::string out = PlayPairSession(sidecar, "gs-6", "{}");
  EXPECT_EQ(out.find("match content from the configuration copy"), std::string::npos) << out;
  EXPECT_NE(out.find("match finished"), std::string::npos) << out;
  // Its players' heroes and units were found: no content was missing.
  EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
  EXPECT_EQ(Reports("/server/endgame/pvp"), 2u);
}

// A bot match for a stored player: the match server learns the player's
// arena, win rate and last bot deck from the local backend's user data. The
// served configuration offers three decks at the player's 800 trophies: a
// strong-player deck of the arena (only for a 90 % win rate), the deck the
// player met last, and one other, which the bot must play. The match's report
// makes that deck the last one met, so the next bot match plays the other.
TEST_F(HostedServerTest, ABotMatchForAStoredPlayerLeavesOutTheStrongPlayerAndTheLastDecks) {
  std::ifstream in(test_support::SourcePath("data/lobby/lobby_config.json"));
  nlohmann::json config = nlohmann::json::parse(in);
  for (auto& deck : config["bot_decks"]) {
    const std::string name = deck.value("name", "");
    if (name == "Peak Climbers" || name == "Chef Kitchen" || name == "Arena 3_91" || name == "Arena 3_92")
      deck["is_pvp"] = false;
  }
  std::ofstream(dir / "served_config.json") << config.dump();
  backend->SetLobbyDocumentFile((dir / "served_config.json").string());
  std::ifstream fixture(test_support::SourcePath("data/backend/player.json"));
  nlohmann::json player = nlohmann::json::parse(fixture);
  player["id"] = player["orvane_id"] = "u3";
  player["trophy"] = player["highest_trophy"] = 800;
  // 40 %, and under 90 % after one more match whatever its result.
  player["profile"]["victories"] = 4;
  player["profile"]["defeats"] = 6;
  player["profile"]["winrate"] = 40;
  player["last_bot_deck"] = "Gnome Shuffle";
  backend::local::SqliteDb db((dir / "db.sqlite").string());
  db.Query("INSERT INTO accounts(id, anonymous, created, player) VALUES('u3', 1, 0, ?)", {player.dump()});

  const std::string first = PlayLoneBotMatch("gs-5", "u3", "ps-3");
  EXPECT_EQ(backend->CountRequests("/api/user/match/userdata"), 1u);
  EXPECT_NE(first.find("Bot Name -> Peace Joker"), std::string::npos) << first;
  const auto stored = db.Query("SELECT player FROM accounts WHERE id=?", {"u3"});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(stored[0][0]).value("last_bot_deck", ""), "Peace Joker");

  const std::string second = PlayLoneBotMatch("gs-6", "u3", "ps-4", "second");
  EXPECT_EQ(backend->CountRequests("/api/user/match/userdata"), 2u);
  EXPECT_NE(second.find("Bot Name -> Gnome Shuffle"), std::string::npos) << second;
}

// A bot match placed before the bot's name came, and a phone that joins at
// once, as a phone does: its join arrives while the name is still on its
// way (held here), waits for the match and is then taken; the match plays
// to its report. A stranger's join of the same wait is refused as ever.
TEST_F(HostedServerTest, AJoinBeforeTheBotsNameCameWaitsForTheMatch) {
  backend->SetMode("/api/user/server/get-opponent-name", backend::local::TestMode::Hold);
  test_support::SidecarStandIn sidecar;
  auto server = Server(sidecar.port());
  WaitForCalls(sidecar, "/ready", 1, 30);
  ASSERT_EQ(sidecar.Count("/ready"), 1u) << server->Output();
  sidecar.Allocate("gs-7", R"({"teams": [{"name": "a", "players": [{"playerId": "u1", "attributes": {}}]}]})", "{}",
                   R"([{"player_session_id": "ps-1", "player_id": "u1", "status": "RESERVED"}])");
  ASSERT_TRUE(process_test::WaitForText(Out(), "start ready!", 30)) << server->Output();
  auto client = Client("u1", "ps-1");
  auto stranger = Client("u2", "ps-2");
  for (const char* join : {"CmdPlayerJoinGame: Player: u1", "CmdPlayerJoinGame: Player: u2"})
    ASSERT_TRUE(process_test::WaitForText(Out(), join, 30)) << server->Output();
  EXPECT_EQ(client->Wait(0), -1);
  backend->SetMode("/api/user/server/get-opponent-name", backend::local::TestMode::Normal);
  backend->ReleaseHeld();
  EXPECT_EQ(client->Wait(180), 0) << client->Output();
  EXPECT_NE(stranger->Wait(60), 0) << stranger->Output();
  EXPECT_EQ(server->Wait(60), 0) << server->Output();
  const std::string out = server->Output();
  EXPECT_NE(out.find("match finished"), std::string::npos) << out;
  EXPECT_EQ(Reports("/server/endgame/pvp"), 1u);
  // Only the stranger was turned away.
  size_t refusals = 0;
  for (size_t at = out.find("not eligible"); at != std::string::npos; at = out.find("not eligible", at + 1)) ++refusals;
  EXPECT_EQ(refusals, 1u) << out;
  EXPECT_NE(out.find("Player: u2 Client not eligible"), std::string::npos) << out;
}

}  // namespace

// ---- the supervisor ----

namespace {

class SupervisorTest : public HostedServerTest {
 protected:
  nlohmann::json Processes(httplib::Client& c) {
    auto r = c.Get("/processes");
    return r && r->status == 200 ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json::array();
  }
  // A supervisor on `control` keeping `warm` ready of at most `max`
  // servers, which play on this test's backend.
  std::unique_ptr<Child> StartSupervisor(int control, int warm, int max) {
    return std::make_unique<Child>(
        std::vector<std::string>{MTD_SUPERVISOR_PATH, "--warm", std::to_string(warm), "--max", std::to_string(max),
                                 "--control-port", std::to_string(control), "--base-port", std::to_string(port),
                                 "--logs", dir.string(), "--", "--backend", backend->base(), "--cache", dir.string(),
                                 "--data", test_support::SourcePath("data"), "--speed", "8", "--log",
                                 (dir / "serverlog-{0}.txt").string()},
        (dir / "supervisor.out").string());
  }
  // A ready process other than `except`; -1 after `seconds`.
  int WaitForReady(httplib::Client& c, int except, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      for (const auto& p : Processes(c))
        if (p.value("state", "") == "Ready" && p.value("pid", -1) != except) return p.value("pid", -1);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
};

TEST_F(SupervisorTest, PlacesTwoAllocationsOnTwoPortsReplacesAKilledProcessAndRefusesPastTheMaximum) {
  const int control = process_test::FreeBasePort();
  auto supervisor = StartSupervisor(control, 1, 2);
  ASSERT_TRUE(process_test::WaitForText((dir / "supervisor.out").string(), "supervisor listening", 30));
  httplib::Client c("127.0.0.1", control);
  const int first = WaitForReady(c, -1, 30);
  ASSERT_GT(first, 0) << supervisor->Output();
  kill(first, SIGKILL);
  const int replacement = WaitForReady(c, first, 30);
  EXPECT_GT(replacement, 0) << "the killed process was not replaced";

  const nlohmann::json request{{"matchmaker_data", kTeams}, {"players", {"u1", "u2"}}};
  auto a = c.Post("/allocations", request.dump(), "application/json");
  ASSERT_TRUE(a);
  ASSERT_EQ(a->status, 200) << a->body;
  const auto placedA = nlohmann::json::parse(a->body);
  EXPECT_EQ(placedA["player_sessions"].size(), 2u);
  {
    // The answer waited for the process to take both players' sessions, so
    // a player who joins at once is taken.
    std::ifstream log(dir / ("server-" + std::to_string(placedA["port"].get<int>()) + ".out"));
    const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("Describe player sessions outcome is success!"), std::string::npos) << text;
  }
  ASSERT_GT(WaitForReady(c, -1, 30), 0);  // the pool is topped up
  auto b = c.Post("/allocations", request.dump(), "application/json");
  ASSERT_TRUE(b);
  ASSERT_EQ(b->status, 200) << b->body;
  const auto placedB = nlohmann::json::parse(b->body);
  EXPECT_NE(placedA["port"], placedB["port"]);
  EXPECT_NE(placedA["session_id"], placedB["session_id"]);
  auto refused = c.Post("/allocations", request.dump(), "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);

  supervisor->Signal(SIGTERM);
  EXPECT_EQ(supervisor->Wait(30), 0) << supervisor->Output();
}

// With another process ready, an allocated process's replacement starts
// once the placement is taken (not beside the session's start), and the
// pool is whole again after it.
TEST_F(SupervisorTest, AWarmPoolOfTwoIsWholeAgainAfterAnAllocation) {
  const int control = process_test::FreeBasePort();
  auto supervisor = StartSupervisor(control, 2, 3);
  ASSERT_TRUE(process_test::WaitForText((dir / "supervisor.out").string(), "supervisor listening", 30));
  httplib::Client c("127.0.0.1", control);
  const auto readyCount = [&] {
    int n = 0;
    for (const auto& p : Processes(c)) n += p.value("state", "") == "Ready";
    return n;
  };
  const auto wholeWithin = [&](double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end && readyCount() < 2)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return readyCount() == 2;
  };
  ASSERT_TRUE(wholeWithin(30)) << supervisor->Output();
  const nlohmann::json request{{"matchmaker_data", kTeams}, {"players", {"u1", "u2"}}};
  auto a = c.Post("/allocations", request.dump(), "application/json");
  ASSERT_TRUE(a);
  ASSERT_EQ(a->status, 200) << a->body;
  EXPECT_TRUE(wholeWithin(30)) << Processes(c).dump();
  EXPECT_EQ(Processes(c).size(), 3u);  // the allocated one and two ready

  supervisor->Signal(SIGTERM);
  EXPECT_EQ(supervisor->Wait(30), 0) << supervisor->Output();
}

std::string Post(const std::string& body) {
  return "POST /allocations HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// `data` as chunks of 64 KB.
std::string Chunks(const std::string& data) {
  std::string out;
  for (size_t at = 0; at < data.size(); at += 64 * 1024) {
    const std::string part = data.substr(at, 64 * 1024);
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    out += size + part + "\r\n";
  }
  return out;
}

// The control port reads a request within the bounds of every HTTP server of
// the programs: a request line or header block without its end is answered
// and closed before it is buffered (a line of 100 MB was held whole, with no
// answer), and a body over the limit is refused.
TEST_F(SupervisorTest, TheControlPortAnswersAnEndlessHeadAndAnOversizedBodyAndServesOn) {
  const int control = process_test::FreeBasePort();
  auto supervisor = std::make_unique<Child>(
      std::vector<std::string>{MTD_SUPERVISOR_PATH, "--warm", "0", "--control-port", std::to_string(control), "--logs",
                               dir.string()},
      (dir / "supervisor.out").string());
  ASSERT_TRUE(process_test::WaitForText((dir / "supervisor.out").string(), "supervisor listening", 30));
  const struct {
    const char* name;
    std::string bytes;  // a head without its end, or a whole request
    const char* status;
  } cases[] = {
      {"a 64 KB request line", "GET /" + std::string(64 * 1024, 'a'), "HTTP/1.1 414"},
      {"64 KB of headers", "GET /processes HTTP/1.1\r\n" + std::string(64 * 1024, 'h') + ": x\r\n", "HTTP/1.1 431"},
      {"a 2 MB body", "POST /allocations HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2097152\r\n\r\n" +
                          std::string(2 << 20, ' '),
       "HTTP/1.1 413"},
      // Read whole before a 400 (100 MB of "[" took the supervisor to 7.4 GB).
      {"a 2 MB body in chunks", "POST /allocations HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                    Chunks(std::string(2 << 20, '[')) + "0\r\n\r\n",
       "HTTP/1.1 413"},
      {"two lengths", "POST /allocations HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 30\r\n\r\n{}", "HTTP/1.1 400"},
      // Parsed as far as the NUL, the rest ignored: a placement was made.
      {"a NUL byte in the body", Post(std::string(R"({"players":["p1"]})") + '\0' + "garbage"), "HTTP/1.1 400"},
      // Parsed without a depth limit (1 MB of "[" took 77 MB a request).
      {"players nested 300 deep", Post(R"({"players":)" + std::string(300, '[') + std::string(300, ']') + "}"),
       "HTTP/1.1 400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::RawConnection raw(control);
    raw.Send(c.bytes);  // a refusal may close the connection before the last bytes are taken
    const auto answer = raw.Answer(5000);
    ASSERT_TRUE(answer) << "no answer within 5 s";
    EXPECT_TRUE(answer->starts_with(c.status)) << answer->substr(0, 80);
  }
  httplib::Client c("127.0.0.1", control);
  auto listed = c.Get("/processes");
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->status, 200);
  EXPECT_EQ(listed->body, "[]") << "a refused body placed a session";
  supervisor->Signal(SIGTERM);
  EXPECT_EQ(supervisor->Wait(30), 0) << supervisor->Output();
}

// Idle connections and slow heads held every worker of the control port for
// its head's 10 s (300 of them: no answer for minutes); any local process
// may place sessions, each holding a ready server for up to 30 s, so how
// often they are taken is bounded.
TEST_F(SupervisorTest, TheControlPortAnswersUnderAFloodAndBoundsHowOftenItPlaces) {
  const int control = process_test::FreeBasePort();
  auto supervisor = std::make_unique<Child>(
      std::vector<std::string>{MTD_SUPERVISOR_PATH, "--warm", "0", "--placements-per-second", "1", "--control-port",
                               std::to_string(control), "--base-port", std::to_string(process_test::FreeBasePort()),
                               "--logs", dir.string()},
      (dir / "supervisor.out").string());
  ASSERT_TRUE(process_test::WaitForText((dir / "supervisor.out").string(), "supervisor listening", 30));
  for (const auto& flood : test_support::kFloods) {
    SCOPED_TRACE(flood.name);
    auto held = test_support::Flood(control, test_support::kFloodConnections, flood.head);
    test_support::RawConnection raw(control);
    raw.Send("GET /processes HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const auto answer = raw.Answer(3000);
    ASSERT_TRUE(answer) << "no answer within 3 s";
    EXPECT_TRUE(answer->starts_with("HTTP/1.1 200")) << answer->substr(0, 80);
  }
  // A placement with no players is answered at once; the next one within
  // the second is refused with its reason.
  httplib::Client c("127.0.0.1", control);
  const std::string empty = R"({"players": []})";
  auto first = c.Post("/allocations", empty, "application/json");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200) << first->body;
  auto second = c.Post("/allocations", empty, "application/json");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 429);
  EXPECT_NE(second->body.find("placements are limited to 1 a second"), std::string::npos) << second->body;
  supervisor->Signal(SIGTERM);
  EXPECT_EQ(supervisor->Wait(30), 0) << supervisor->Output();
}

}  // namespace
