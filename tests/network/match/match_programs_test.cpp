// The match server and an idle client as two processes on loopback: a bot
// match played to its end over each transport, and a client killed and
// started again that rejoins the running match.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "tests/network/match/process_support.h"
#include "tests/support/source_files.h"

namespace {

using process_test::Child;

const char* kMatch = R"({"game_session_id": "gs-1", "players": [{"user_id": "u1", "player_session_id": "ps-1",
  "data": {"username": "alice", "avatar_index": 1, "trophy": 120, "arena_index": 0, "winrate": 50,
           "critical_damage": 150, "bot_critical_damage": 150, "default_deck_index": 0, "win_streak": 0,
           "segment": 0, "deck": {"hero": {"id": "hero_freezer", "level": 1},
           "units": [{"id": "unit_fire_dragon", "level": 1}, {"id": "unit_archer", "level": 1},
                     {"id": "unit_bolt", "level": 1}, {"id": "unit_cobra", "level": 1},
                     {"id": "unit_ice", "level": 1}]}}}]})";

// Whether TCP and UDP can both bind `port` on every address now.
bool PortFree(int port) {
  for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    if (!bound) return false;
  }
  return true;
}

// A base whose three sub-transport ports (base, +100, +200) are free.
int FreeBasePort() {
  std::mt19937 pick(static_cast<unsigned>(getpid()) ^ std::random_device{}());
  std::uniform_int_distribution<int> base(20000, 60000);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int p = base(pick);
    if (PortFree(p) && PortFree(p + 100) && PortFree(p + 200)) return p;
  }
  return 20000;
}

class MatchProgramsTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("mtd-programs-" + std::to_string(getpid()) + "-" + GetParam() + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "match.json") << kMatch;
    port = FreeBasePort();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::unique_ptr<Child> Server(double speed) {
    return std::make_unique<Child>(
        std::vector<std::string>{MTD_SERVER_PATH, "-port", std::to_string(port), "--match", (dir / "match.json").string(),
                                 "--data", test_support::SourcePath("data"), "--speed", std::to_string(speed), "--log",
                                 (dir / "serverlog-{0}.txt").string()},
        (dir / "server.out").string());
  }
  std::unique_ptr<Child> Client(const std::string& name) {
    return std::make_unique<Child>(
        std::vector<std::string>{MTD_CLIENT_PATH, "--connect", "127.0.0.1:" + std::to_string(port), "--protocol",
                                 GetParam(), "--user", "u1", "--session", "ps-1", "--data",
                                 test_support::SourcePath("data")},
        (dir / (name + ".out")).string());
  }
  std::string Log() const { return (dir / ("serverlog-" + std::to_string(port) + ".txt")).string(); }

  std::filesystem::path dir;
  int port = 0;
};

TEST_P(MatchProgramsTest, BotMatchToItsEnd) {
  auto server = Server(8);
  ASSERT_TRUE(process_test::WaitForText(Log(), "listening", 30)) << server->Output();
  auto client = Client("client");
  EXPECT_EQ(client->Wait(120), 0) << client->Output();
  EXPECT_NE(client->Output().find("joined true rejoined false player 0 result true"), std::string::npos)
      << client->Output();
  EXPECT_EQ(server->Wait(60), 0) << server->Output();
  EXPECT_NE(server->Output().find("match finished"), std::string::npos);
}

TEST_P(MatchProgramsTest, KilledClientStartsAgainAndRejoins) {
  auto server = Server(2);
  ASSERT_TRUE(process_test::WaitForText(Log(), "listening", 30)) << server->Output();
  auto first = Client("first");
  ASSERT_TRUE(process_test::WaitForText(Log(), "Starting match!", 60)) << first->Output();
  first->Kill();
  auto second = Client("second");
  EXPECT_EQ(second->Wait(180), 0) << second->Output();
  EXPECT_NE(second->Output().find("rejoined true"), std::string::npos) << second->Output();
  EXPECT_EQ(server->Wait(60), 0) << server->Output();
}

INSTANTIATE_TEST_SUITE_P(Transports, MatchProgramsTest, ::testing::Values("kcp", "tcp", "ws"),
                         [](const auto& info) { return info.param; });

TEST(MatchServerProgramTest, PortOutsideTheRangeIsAUsageError) {
  for (const char* port : {"999", "65536", "x"}) {
    Child server({MTD_SERVER_PATH, "-port", port, "--match", "m.json"}, "/dev/null");
    EXPECT_EQ(server.Wait(30), 2) << port;
  }
}

}  // namespace
