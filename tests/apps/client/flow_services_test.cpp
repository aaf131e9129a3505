// Two phones against the local services program (the local backend and the
// matchmaking and social stand-ins in one process) and a supervisor with its
// match servers, every one a real process on loopback. The phones meet on
// one match server by a random search, and by a friendly invitation sent
// from the friend list to a friend that the services' fixture seeds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "backend/local/local_backend.h"
#include "tests/network/match/process_support.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/http/test_server.h"
#include "tests/support/source_files.h"

namespace {

using process_test::Child;

std::string First(const std::string& text, const std::regex& pattern) {
  std::smatch m;
  return std::regex_search(text, m, pattern) ? m[1].str() : std::string();
}

// The match server and match a phone joined ("127.0.0.1:P, match M").
std::string JoinedMatch(const std::string& out) {
  static const std::regex line(R"(step: match server ([^\n]+))");
  return First(out, line);
}

// The player's id from the first menu line.
std::string UserId(const std::string& out) {
  static const std::regex line(R"(step: main menu after [^\n]*\(([^)\n]+)\)\n)");
  return First(out, line);
}

std::vector<int> MenuTrophies(const std::string& out) {
  std::vector<int> trophies;
  static const std::regex line(R"(step: main menu[^\n]*?, (-?\d+) trophies)");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    trophies.push_back(std::stoi((*it)[1]));
  return trophies;
}

// Every step in this order.
void ExpectSteps(const std::string& out, const std::vector<std::string>& steps) {
  size_t at = 0;
  for (const auto& step : steps) {
    at = out.find(step, at);
    ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << step << "\n" << out;
  }
  EXPECT_EQ(out.find("error popup"), std::string::npos) << out;
}

class FlowServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test_support::TempFolder("flow_services");
    // New players start with 200 trophies, so that a loss shows too.
    nlohmann::json fixture;
    std::ifstream(test_support::SourcePath("data/backend/player.json")) >> fixture;
    fixture["trophy"] = 200;
    fixture["highest_trophy"] = 200;
    std::ofstream(folder_ + "/player.json") << fixture.dump();
  }

  void TearDown() override {
    if (supervisor_) {
      supervisor_->Signal(SIGTERM);
      EXPECT_EQ(supervisor_->Wait(60), 0) << supervisor_->Output();
    }
    if (services_) {
      services_->Signal(SIGTERM);
      EXPECT_EQ(services_->Wait(60), 0) << services_->Output();
    }
    if (!HasFailure()) std::filesystem::remove_all(folder_);
  }

  // The services program on free ports, then the supervisor, whose match
  // servers report to the program's backend.
  void StartServices(const std::vector<std::string>& extra = {}) {
    const int control = process_test::FreeBasePort();
    const int base = process_test::FreeBasePort();
    // No bot match: a lone search waits for the other phone.
    std::vector<std::string> argv{MTD_SERVICES_PATH, "--backend-port", "0", "--matchmaking-port", "0", "--db",
                                  folder_ + "/backend.sqlite", "--player-fixture", folder_ + "/player.json",
                                  "--allocator", "http://127.0.0.1:" + std::to_string(control), "--bot-wait", "600"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    services_ = std::make_unique<Child>(argv, folder_ + "/services.out");
    ASSERT_TRUE(process_test::WaitForText(folder_ + "/services.out", "mtd_services: backend", 60))
        << services_->Output();
    std::smatch m;
    const std::string out = services_->Output();
    static const std::regex line(R"(mtd_services: backend (\S+) matchmaking (\S+) \(allocator \S+\) social (\S+))");
    ASSERT_TRUE(std::regex_search(out, m, line)) << out;
    backend_ = m[1];
    matchmaking_ = m[2];
    social_ = m[3];
    supervisor_ = std::make_unique<Child>(
        std::vector<std::string>{MTD_SUPERVISOR_PATH, "--warm", "1", "--max", "3", "--control-port",
                                 std::to_string(control), "--base-port", std::to_string(base), "--logs", folder_, "--",
                                 "--backend", backend_, "--cache", folder_, "--data", test_support::SourcePath("data"),
                                 "--speed", "8"},
        folder_ + "/supervisor.out");
    ASSERT_TRUE(process_test::WaitForText(folder_ + "/supervisor.out", "supervisor listening", 60))
        << supervisor_->Output();
  }

  // A phone of its own player data folder; against the services unless `backend` names another.
  std::unique_ptr<Child> Phone(const std::string& name, const std::vector<std::string>& extra,
                               const std::string& backend = "") {
    std::vector<std::string> argv{MTD_CLIENT_PATH, "--flow",        "--headless",
                                  "--autoplay",    "--no-tutorial", "--timeout",
                                  "540",
                                  "--backend",     backend.empty() ? backend_ : backend,
                                  "--player-data", folder_ + "/" + name,
                                  "--data",        test_support::SourcePath("data")};
    if (backend.empty()) argv.insert(argv.end(), {"--matchmaking", matchmaking_, "--social", social_});
    argv.insert(argv.end(), extra.begin(), extra.end());
    return std::make_unique<Child>(argv, folder_ + "/" + name + ".out");
  }

  std::string folder_, backend_, matchmaking_, social_;
  std::unique_ptr<Child> services_, supervisor_;
};

TEST_F(FlowServicesTest, TwoRandomSearchesMeetOnOneMatchServerAndBothMenusShowTheirResult) {
  StartServices();
  auto a = Phone("phone-a", {});
  auto b = Phone("phone-b", {});
  ASSERT_EQ(a->Wait(600), 0) << a->Output() << supervisor_->Output();
  ASSERT_EQ(b->Wait(600), 0) << b->Output() << supervisor_->Output();
  for (const auto& out : {a->Output(), b->Output()})
    ExpectSteps(out, {"step: main menu after", "step: battle button", "step: match server", "step: result closed",
                      "step: main menu again"});
  const std::string match = JoinedMatch(a->Output());
  EXPECT_FALSE(match.empty());
  EXPECT_EQ(match, JoinedMatch(b->Output()));
  // One won and one lost the same match.
  const auto ta = MenuTrophies(a->Output()), tb = MenuTrophies(b->Output());
  ASSERT_EQ(ta.size(), 2u) << a->Output();
  ASSERT_EQ(tb.size(), 2u) << b->Output();
  EXPECT_EQ(std::min(ta[1], tb[1]), 180);
  EXPECT_EQ(std::max(ta[1], tb[1]), 230);
}

TEST_F(FlowServicesTest, AFriendInvitedFromTheFriendListPlaysTheInviterOnOneMatchServer) {
  // A first sign-in makes each phone's account; the services' fixture then
  // names the two accounts friends.
  std::string ada, bo;
  {
    auto settings = test_support::TestBackendSettings();
    backend::local::LocalBackendOptions o;
    o.databasePath = folder_ + "/backend.sqlite";
    o.phoneKeys = settings.environments[3].phoneKeys;
    o.serverKeys = settings.environments[3].serverKeys;
    o.playerFixture = folder_ + "/player.json";
    backend::local::LocalBackend backend(o);
    backend.SetLobbyDocumentFile(test_support::SourcePath("data/lobby/lobby_config.json"));
    auto a = Phone("phone-a", {"--matches", "0"}, backend.base());
    auto b = Phone("phone-b", {"--matches", "0"}, backend.base());
    ASSERT_EQ(a->Wait(300), 0) << a->Output();
    ASSERT_EQ(b->Wait(300), 0) << b->Output();
    ada = UserId(a->Output());
    bo = UserId(b->Output());
    ASSERT_FALSE(ada.empty()) << a->Output();
    ASSERT_FALSE(bo.empty()) << b->Output();
  }
  nlohmann::json friends = {{"users",
                             {{{"id", ada}, {"name", "Ada"}, {"avatar_index", 1}, {"trophy", 200}},
                              {{"id", bo}, {"name", "Bo"}, {"avatar_index", 2}, {"trophy", 200}}}},
                            {"friends", nlohmann::json::array({nlohmann::json::array({ada, bo})})}};
  std::ofstream(folder_ + "/friends.json") << friends.dump();
  StartServices({"--friends", folder_ + "/friends.json"});

  auto inviter = Phone("phone-a", {"--invite"});
  auto invited = Phone("phone-b", {"--accept-invitation"});
  ASSERT_EQ(inviter->Wait(600), 0) << inviter->Output() << supervisor_->Output();
  ASSERT_EQ(invited->Wait(600), 0) << invited->Output() << supervisor_->Output();
  // (The journey renames its player on the profile, so the friend is named by the backend, not the file.)
  ExpectSteps(inviter->Output(), {"step: main menu after", "step: friend list", "step: invitation sent to ",
                                  "step: match server", "step: result closed", "step: main menu again"});
  ExpectSteps(invited->Output(), {"step: main menu after", "step: invitation accepted", "step: match server",
                                  "step: result closed", "step: main menu again"});
  EXPECT_EQ(UserId(inviter->Output()), ada);
  EXPECT_EQ(UserId(invited->Output()), bo);
  const std::string match = JoinedMatch(inviter->Output());
  EXPECT_FALSE(match.empty());
  EXPECT_EQ(match, JoinedMatch(invited->Output()));
  // A friendly match changes neither player's trophies.
  for (const std::string& out : {inviter->Output(), invited->Output()}) {
    const auto trophies = MenuTrophies(out);
    ASSERT_EQ(trophies.size(), 2u) << out;
    EXPECT_EQ(trophies[0], trophies[1]) << out;
  }
}

}  // namespace
