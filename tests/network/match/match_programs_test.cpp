// The match server and clients as processes on loopback, over each
// transport: a bot match with an idle client played to its end, two scripted
// players to the end of their match with both boards compared on the server
// and both phones at each checkpoint, and a scripted client killed
// after two switches and started again that rejoins the running match with
// every unit object on its slot, then resumes from the background.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "platform/net/free_ports.h"
#include "tests/network/match/checkpoint_compare.h"
#include "tests/network/match/process_support.h"
#include "tests/support/source_files.h"

namespace {

using process_test::Checkpoints;
using process_test::Child;

const char* kMatch = R"({"game_session_id": "gs-1", "players": [{"user_id": "u1", "player_session_id": "ps-1",
  "data": {"username": "alice", "avatar_index": 1, "trophy": 120, "arena_index": 0, "winrate": 50,
           "critical_damage": 150, "bot_critical_damage": 150, "default_deck_index": 0, "win_streak": 0,
           "segment": 0, "deck": {"hero": {"id": "hero_freezer", "level": 1},
           "units": [{"id": "unit_fire_dragon", "level": 1}, {"id": "unit_archer", "level": 1},
                     {"id": "unit_bolt", "level": 1}, {"id": "unit_cobra", "level": 1},
                     {"id": "unit_ice", "level": 1}]}}}]})";

const std::string kPvPMatch = process_test::PvPMatchDocument("gs-2");

// The same bot match with a switchero in the player's deck.
std::string SwitchMatch() {
  std::string s = kMatch;
  s.replace(s.find("unit_ice"), 8, "unit_switchero");
  return s;
}

// Each checkpoint a phone logged matches one of the server's pairs of
// boards of the same name; returns how many were compared.
int CompareCheckpoints(const std::string& server, const std::string& phone, bool ownOnly = false) {
  const process_test::CheckpointComparison c = process_test::CompareCheckpoints(server, phone, ownOnly);
  for (const std::string& mismatch : c.mismatches) ADD_FAILURE() << mismatch;
  return c.compared;
}

class MatchProgramsTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("mtd-programs-" + std::to_string(getpid()) + "-" + GetParam() + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "match.json") << kMatch;
    std::ofstream(dir / "pvp.json") << kPvPMatch;
    std::ofstream(dir / "switch.json") << SwitchMatch();
    port = process_test::FreeBasePort();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::unique_ptr<Child> Server(double speed, const char* match = "match.json") {
    return std::make_unique<Child>(
        std::vector<std::string>{MTD_SERVER_PATH, "-port", std::to_string(port), "--match", (dir / match).string(),
                                 "--data", test_support::SourcePath("data"), "--speed", std::to_string(speed), "--log",
                                 (dir / "serverlog-{0}.txt").string()},
        (dir / "server.out").string());
  }
  std::unique_ptr<Child> Client(const std::string& name, const std::string& user = "u1",
                                const std::string& session = "ps-1", bool play = false) {
    std::vector<std::string> args{MTD_CLIENT_PATH, "--connect", "127.0.0.1:" + std::to_string(port), "--protocol",
                                  GetParam(), "--user", user, "--session", session, "--data",
                                  test_support::SourcePath("data")};
    if (play) args.push_back("--play");
    return std::make_unique<Child>(args, (dir / (name + ".out")).string());
  }
  std::string Log() const { return (dir / ("serverlog-" + std::to_string(port) + ".txt")).string(); }
  std::string Out(const std::string& name) const { return (dir / (name + ".out")).string(); }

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

// Waits until the file at `path` holds `text`; gives up early once the
// server's output says its match has ended.
enum class Waited { Found, MatchEnded, TimedOut };
Waited WaitForTextInMatch(const std::string& path, const std::string& text, const std::string& serverOut,
                          double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (process_test::WaitForText(path, text, 0.2)) return Waited::Found;
    std::ifstream in(serverOut);
    std::stringstream s;
    s << in.rdbuf();
    if (s.str().find("the session ends (finished true") != std::string::npos)
      return process_test::WaitForText(path, text, 0) ? Waited::Found : Waited::MatchEnded;
  }
  return Waited::TimedOut;
}

TEST_P(MatchProgramsTest, KilledClientStartsAgainAndRejoins) {
  // The bot of this match is an easy one: the scripted phone can beat it
  // within a wave or two (a boss or two past its defence), before it has
  // switched twice or before the rejoined phone is back from the
  // background. Such a match is no verdict on the rejoin; the next one is
  // played on a new server, and the last of three counts whatever happens.
  constexpr int kMatches = 3;
  for (int match = 1; match <= kMatches; ++match) {
    const bool last = match == kMatches;
    if (match > 1) port = process_test::FreeBasePort();
    auto server = Server(4, "switch.json");
    ASSERT_TRUE(process_test::WaitForText(Log(), "listening", 30)) << server->Output();
    const std::string serverOut = (dir / "server.out").string();
    auto first = Client("first", "u1", "ps-1", true);
    // Two switches leave unit objects off their first slots.
    const Waited switched = WaitForTextInMatch(Out("first"), "switches 2", serverOut, 120);
    if (switched == Waited::MatchEnded && !last) {
      std::cout << "match " << match << " ended before two switches; another one\n";
      continue;
    }
    ASSERT_EQ(switched, Waited::Found) << first->Output() << server->Output();
    first->Kill();
    // The phone that comes back plays on: an idle board at speed 4 can lose
    // the match within seconds, before the checks below are done.
    auto second = Client("second", "u1", "ps-1", true);
    ASSERT_TRUE(process_test::WaitForText(Out("second"), "unit objects on their entries' slots", 60))
        << second->Output();
    EXPECT_NE(second->Output().find("unit objects on their entries' slots true"), std::string::npos)
        << second->Output();
    // A second in the background, then back: the phone asks for its timed
    // state again and gets it.
    second->Signal(SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    second->Signal(SIGCONT);
    const Waited resynced = WaitForTextInMatch(Out("second"), "resynced 1", serverOut, 30);
    if (resynced == Waited::MatchEnded && !last) {
      std::cout << "match " << match << " ended before the resync; another one\n";
      continue;
    }
    EXPECT_EQ(resynced, Waited::Found) << second->Output() << server->Output();
    EXPECT_EQ(second->Wait(300), 0) << second->Output();
    EXPECT_NE(second->Output().find("rejoined true"), std::string::npos) << second->Output();
    EXPECT_EQ(server->Wait(60), 0) << server->Output();
    // The rejoined phone's own board is the one the server gave it, and so at
    // each later checkpoint (the bot moves its own whenever it likes).
    EXPECT_GE(CompareCheckpoints(server->Output(), second->Output(), true), 1) << second->Output();
    EXPECT_EQ(Checkpoints(second->Output()).count(-1), 1u) << second->Output();
    return;
  }
}

// Two scripted players: each summons, merges and powers up through its own
// player object until one of them wins; both are shown the one result.
TEST_P(MatchProgramsTest, TwoScriptedPlayersPlayToTheEnd) {
  auto server = Server(8, "pvp.json");
  ASSERT_TRUE(process_test::WaitForText(Log(), "listening", 30)) << server->Output();
  auto alice = Client("alice", "u1", "ps-1", true);
  auto bob = Client("bob", "u2", "ps-2", true);
  EXPECT_EQ(alice->Wait(300), 0) << alice->Output();
  EXPECT_EQ(bob->Wait(60), 0) << bob->Output();
  const std::string a = alice->Output(), b = bob->Output();
  EXPECT_NE(a.find("joined true rejoined false player 0 result true"), std::string::npos) << a;
  EXPECT_NE(b.find("joined true rejoined false player 1 result true"), std::string::npos) << b;
  // One wins, the other loses; both sent their moves.
  EXPECT_NE(a.find("outcome 1") == std::string::npos, b.find("outcome 1") == std::string::npos) << a << b;
  EXPECT_EQ(a.find("requests 0 "), std::string::npos) << a;
  EXPECT_EQ(server->Wait(60), 0) << server->Output();
  EXPECT_NE(server->Output().find("match finished"), std::string::npos);
  // Both phones showed the server's boards at every checkpoint.
  const std::string s = server->Output();
  EXPECT_GE(CompareCheckpoints(s, a), 1) << a << s;
  EXPECT_GE(CompareCheckpoints(s, b), 1) << b << s;
}

INSTANTIATE_TEST_SUITE_P(Transports, MatchProgramsTest, ::testing::Values("kcp", "tcp", "ws"),
                         [](const auto& info) { return info.param; });

// The server's resident anonymous memory (its heaps and stacks, not the
// pages of its program), in KB.
long RssKb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
  return -1;
}

// Counts a text's occurrences in a growing file, reading only what is new.
class LogCounter {
 public:
  LogCounter(std::string path, std::string text) : path_(std::move(path)), text_(std::move(text)) {}
  // Waits until the count reaches `n`; false after `seconds`.
  bool WaitFor(int n, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (count_ < n && std::chrono::steady_clock::now() < end) {
      std::ifstream in(path_);
      in.seekg(static_cast<std::streamoff>(read_));
      std::string more((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      read_ += more.size();
      pending_ += more;
      for (size_t at = pending_.find(text_); at != std::string::npos; at = pending_.find(text_, at + text_.size()))
        ++count_;
      const size_t keep = std::min(pending_.size(), text_.size() - 1);
      pending_.erase(0, pending_.size() - keep);
      if (count_ < n) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return count_ >= n;
  }
  int count() const { return count_; }

 private:
  std::string path_, text_, pending_;
  size_t read_ = 0;
  int count_ = 0;
};

// Strangers that connect over TCP and reset at once, from 8 loopback
// addresses; each batch waits until the server has seen all of its
// connections (its log says so for each).
void Strangers(int tcpPort, int count, LogCounter& seen) {
  constexpr int kBatch = 32;
  for (int sent = 0; sent < count;) {
    const int batch = std::min(kBatch, count - sent);
    for (int i = 0; i < batch; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in from{};
      from.sin_family = AF_INET;
      from.sin_addr.s_addr = htonl(0x7f000002u + static_cast<uint32_t>(i % 8));
      bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_port = htons(static_cast<uint16_t>(tcpPort));
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
      const linger reset{1, 0};
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      close(fd);
    }
    sent += batch;
    ASSERT_TRUE(seen.WaitFor(sent, 30)) << "the server saw " << seen.count() << " of " << sent;
  }
}

// A stranger's connection that closes without joining leaves nothing behind
// (the keep-alive kept an entry for each, about 90 bytes of heap, for the
// match's whole length): 40,000 more of them after the first 2,000 leave the
// server's memory where it was, give or take what one flood holds at once.
TEST(MatchServerStrangersTest, StrangersThatNeverJoinLeaveNoMemoryBehind) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator holds freed memory in quarantine: the Release tree measures this";
#endif
  const auto dir = std::filesystem::temp_directory_path() / ("mtd-strangers-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "pvp.json") << kPvPMatch;
  const int port = process_test::FreeBasePort();
  const std::string log = (dir / ("serverlog-" + std::to_string(port) + ".txt")).string();
  Child server({MTD_SERVER_PATH, "-port", std::to_string(port), "--match", (dir / "pvp.json").string(), "--data",
                test_support::SourcePath("data"), "--log", (dir / "serverlog-{0}.txt").string()},
               (dir / "server.out").string());
  ASSERT_TRUE(process_test::WaitForText(log, "listening", 60));
  LogCounter seen(log, "Client is connected");
  // The heap goes back to the system a frame or two after a flood has gone:
  // the lowest reading within a while, or the first within `kb` of `base`.
  const auto settled = [&](long base, long kb, double seconds) {
    long low = RssKb(server.pid());
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!(low - base < kb) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      low = std::min(low, RssKb(server.pid()));
    }
    return low;
  };
  ASSERT_NO_FATAL_FAILURE(Strangers(port + 100, 2000, seen));
  const long warm = settled(0, 0, 1.0);
  ASSERT_NO_FATAL_FAILURE(Strangers(port + 100, 40000, seen));
  // What stays is bounded by what a flood holds at once (the socket thread's
  // heap keeps a few hundred KB), not by how many strangers came.
  const long after = settled(warm, 1024, 10.0);
  EXPECT_LT(after - warm, 1024) << "KB: " << warm << " after the first strangers, " << after << " after 40,000 more";
  server.Signal(SIGTERM);
  server.Wait(10);
  std::filesystem::remove_all(dir);
}

TEST(MatchServerProgramTest, PortOutsideTheRangeIsAUsageError) {
  for (const char* port : {"999", "65536", "x"}) {
    Child server({MTD_SERVER_PATH, "-port", port, "--match", "m.json"}, "/dev/null");
    EXPECT_EQ(server.Wait(30), 2) << port;
  }
}

}  // namespace
