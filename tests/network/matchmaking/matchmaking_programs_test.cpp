// End to end on loopback: the matchmaking stand-in places two searches on a
// match server process of a real supervisor (the local backend in this
// process serves the players' data), and the two players join that one
// process with the host, port and player sessions their clients received.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <httplib.h>
#include <set>

#include "backend/local/local_backend.h"
#include "tests/network/match/process_support.h"
#include "tests/network/matchmaking/matchmaking_world.h"
#include "tests/support/backend/match_data_fixture.h"
#include "tests/support/source_files.h"

namespace {

using namespace mm_test;
using process_test::Child;

TEST(MatchmakingProgramsTest, TwoSearchesMeetOnOneMatchServerOfTheSupervisorAndPlayThere) {
  const auto dir = std::filesystem::temp_directory_path() / ("mtd-mm-e2e-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  backend::local::LocalBackendOptions o;
  o.databasePath = (dir / "db.sqlite").string();
  o.phoneKeys = {"e623cea3f2470173", "SiMHslVA3ULURAoYQKX0", "", ""};
  o.serverKeys = {"21f608707b3433b8", "LyCmFVgt8eDMDqNlhb61", "", ""};  // data/backend/settings.json, TEST
  backend::local::LocalBackend backend(o);
  backend.SetLobbyDocumentFile(test_support::SourcePath("data/lobby/lobby_config.json"));
  for (const char* user : {"u1", "u2"}) backend.SetUserMatchData(user, test_support::PlayerMatchDataJson(user));
  const int control = process_test::FreeBasePort();
  const int base = process_test::FreeBasePort();
  Child supervisor({MTD_SUPERVISOR_PATH, "--warm", "1", "--max", "2", "--control-port", std::to_string(control),
                    "--base-port", std::to_string(base), "--logs", dir.string(), "--", "--backend", backend.base(),
                    "--cache", dir.string(), "--data", test_support::SourcePath("data"), "--speed", "8", "--log",
                    (dir / "serverlog-{0}.txt").string()},
                   (dir / "supervisor.out").string());
  ASSERT_TRUE(process_test::WaitForText((dir / "supervisor.out").string(), "supervisor listening", 30));

  MatchmakingStandInOptions options;
  options.allocatorUrl = "http://127.0.0.1:" + std::to_string(control);
  options.botWaitSeconds = 600;
  options.runningMatch = [&backend](const std::string& user) {
    return network::matchmaking::local::OngoingMatchFromRecords(backend.RunningMatches(), user);
  };
  World world(options);
  Phone& a = world.Add("u1");
  Phone& b = world.Add("u2");
  a.Do([](GameliftClient& c) { c.MatchMakingConnect(); });
  b.Do([](GameliftClient& c) { c.MatchMakingConnect(); });
  ASSERT_TRUE(world.StepUntil([&] { return Completed(a) && Completed(b); }, 200)) << supervisor.Output();
  EXPECT_EQ(a.client->host, b.client->host);
  EXPECT_EQ(a.client->port, b.client->port);
  EXPECT_EQ(a.port.matchId, b.port.matchId);
  EXPECT_NE(a.client->playerSessionId, b.client->playerSessionId);

  // The session is placed; the players join once the server has its players' data.
  const std::string serverLog = (dir / ("server-" + std::to_string(a.client->port) + ".out")).string();
  ASSERT_TRUE(process_test::WaitForText(serverLog, "start ready!", 60)) << supervisor.Output();
  std::vector<std::unique_ptr<Child>> players;
  for (Phone* p : {&a, &b})
    players.push_back(std::make_unique<Child>(
        std::vector<std::string>{MTD_CLIENT_PATH, "--connect", p->client->host + ":" + std::to_string(p->client->port),
                                 "--protocol", "kcp", "--user", p->port.userId, "--session", p->client->playerSessionId,
                                 "--data", test_support::SourcePath("data")},
        (dir / ("client-" + p->port.userId + ".out")).string()));
  for (auto& player : players) EXPECT_EQ(player->Wait(240), 0) << player->Output();
  size_t endings = 0;
  for (const auto& r : backend.ServerReports()) endings += r.find("/server/endgame/pvp") != std::string::npos;
  EXPECT_EQ(endings, 2u);

  supervisor.Signal(SIGTERM);
  EXPECT_EQ(supervisor.Wait(30), 0) << supervisor.Output();
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

TEST(MatchmakingProgramsTest, TheLocalServicesProgramAnswersSearchesWithItsBackendBeside) {
  const auto dir = std::filesystem::temp_directory_path() / ("mtd-mm-services-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const int backendPort = process_test::FreeBasePort();
  const int matchmakingPort = process_test::FreeBasePort();
  Child services({MTD_SERVICES_PATH, "--backend-port", std::to_string(backendPort), "--matchmaking-port",
                  std::to_string(matchmakingPort), "--db", (dir / "db.sqlite").string(), "--allocator",
                  "http://127.0.0.1:1", "--bot-wait", "0.5", "--refuse-version", "0.9.0"},
                 (dir / "services.out").string());
  ASSERT_TRUE(process_test::WaitForText((dir / "services.out").string(), "mtd_services: backend", 30));
  httplib::Client backendClient("127.0.0.1", backendPort);
  auto health = backendClient.Get("/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  const std::string endpoint = "ws://127.0.0.1:" + std::to_string(matchmakingPort) + "/matchmaking";
  auto stepUntil = [](Phone& p, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < end) {
      p.runtime.Step(0.02f);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the program runs on the real clock
    }
    return done();
  };
  {
    Phone old("u1", endpoint);
    old.port.version = "0.9.0";
    old.Do([](GameliftClient& c) { c.MatchMakingConnect(); });
    EXPECT_TRUE(stepUntil(old, [&] { return old.port.Saw("Popup(InternetConnectionLostRelog)"); }));
  }
  {
    // Bot proposal after half a second, accepted; no match server to place it on.
    Phone lone("u2", endpoint);
    lone.Do([](GameliftClient& c) { c.MatchMakingConnect(); });
    EXPECT_TRUE(stepUntil(lone, [&] { return lone.client->matchIsAccepted; }));
    EXPECT_TRUE(stepUntil(lone, [&] { return lone.port.Saw("Popup(Relog,fromStart)") || lone.client->NewMatchmakingAvailable(); }));
    EXPECT_FALSE(Completed(lone));
  }
  services.Signal(SIGTERM);
  EXPECT_EQ(services.Wait(30), 0) << services.Output();
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

// A placement whose match server cannot fetch its players' match data: the
// server ends the session, the supervisor refuses the placement, and the
// service tells each phone that matchmaking failed. The phones leave their
// search (the one whose match scene was already loading is sent to relog)
// and search no more on their own.
TEST(MatchmakingProgramsTest, AMatchServerWithoutThePlayersDataFailsThePlacementAndThePhonesLeaveTheSearch) {
  const auto dir = std::filesystem::temp_directory_path() / ("mtd-mm-nodata-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  backend::local::LocalBackendOptions o;
  o.databasePath = (dir / "db.sqlite").string();
  o.phoneKeys = {"e623cea3f2470173", "SiMHslVA3ULURAoYQKX0", "", ""};
  o.serverKeys = {"21f608707b3433b8", "LyCmFVgt8eDMDqNlhb61", "", ""};  // data/backend/settings.json, TEST
  backend::local::LocalBackend backend(o);
  backend.SetLobbyDocumentFile(test_support::SourcePath("data/lobby/lobby_config.json"));
  const int control = process_test::FreeBasePort();
  const int base = process_test::FreeBasePort();
  Child supervisor({MTD_SUPERVISOR_PATH, "--warm", "1", "--max", "2", "--control-port", std::to_string(control),
                    "--base-port", std::to_string(base), "--logs", dir.string(), "--", "--backend", backend.base(),
                    "--cache", dir.string(), "--data", test_support::SourcePath("data")},
                   (dir / "supervisor.out").string());
  ASSERT_TRUE(process_test::WaitForText((dir / "supervisor.out").string(), "supervisor listening", 30));
  MatchmakingStandInOptions options;
  options.allocatorUrl = "http://127.0.0.1:" + std::to_string(control);
  options.botWaitSeconds = 600;
  World world(options);
  // Neither player has an account: the backend has no match data for them.
  Phone& inMenu = world.Add("u-none-1");
  Phone& loading = world.Add("u-none-2");
  for (Phone* p : {&inMenu, &loading}) {
    p->port.gameModeId = "random_kravo";
    p->Do([](GameliftClient& c) { c.MatchMakingConnect(); });
  }
  ASSERT_TRUE(world.StepUntil([&] { return inMenu.client->matchIsAccepted && loading.client->matchIsAccepted; }, 20));
  loading.port.scene = network::matchmaking::kPvpMatchSceneIndex;  // the pre-loaded match scene
  ASSERT_TRUE(world.StepUntil(
      [&] { return inMenu.port.Saw("CloseMatchMakingSearchPanel") && loading.port.Saw("Popup(Relog,fromStart)"); }, 200))
      << supervisor.Output();
  EXPECT_FALSE(inMenu.port.Saw("Popup(Relog,fromStart)"));
  EXPECT_EQ(world.standIn().Allocations().size(), 1u);
  EXPECT_EQ(world.standIn().CompletionsSent(), 0);
  // The server said why it ended the session.
  std::string serverLogs;
  for (const auto& f : std::filesystem::directory_iterator(dir))
    if (f.path().filename().string().rfind("server-", 0) == 0) {
      std::ifstream in(f.path());
      serverLogs.append(std::istreambuf_iterator<char>(in), {});
    }
  EXPECT_NE(serverLogs.find("GetUserMatchData: Data is null from user: u-none-"), std::string::npos) << serverLogs;
  EXPECT_NE(serverLogs.find("ServerPlayerData Failed failed, TERMINATING!"), std::string::npos) << serverLogs;
  // Nobody searches again by itself; both may search anew after the cool-down.
  world.StepFor(10);
  EXPECT_EQ(world.CountReceived("start_event_matchmaking"), 2);
  EXPECT_EQ(world.standIn().OpenConnections(), 0u);
  EXPECT_TRUE(inMenu.client->NewMatchmakingAvailable());
  EXPECT_TRUE(loading.client->NewMatchmakingAvailable());
  supervisor.Signal(SIGTERM);
  EXPECT_EQ(supervisor.Wait(30), 0) << supervisor.Output();
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
