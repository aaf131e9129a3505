// The local backend program on its own: a phone's flow client signs a new
// player in against it and reaches the main menu, as it does against the
// services program and the embedded backends.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>
#include <regex>

#include "tests/network/match/process_support.h"
#include "tests/support/http/test_server.h"
#include "tests/support/source_files.h"

namespace {

using process_test::Child;

TEST(BackendProgramTest, APhoneSignsANewPlayerInAndReachesTheMainMenu) {
  const std::string folder = test_support::TempFolder("backend_program");
  Child backend({MTD_BACKEND_PATH, "--port", "0", "--db", folder + "/backend.sqlite", "--settings",
                 test_support::SourcePath("data/backend/settings.json")},
                folder + "/backend.out");
  ASSERT_TRUE(process_test::WaitForText(folder + "/backend.out", "mtd_backend: serving", 60)) << backend.Output();
  std::smatch m;
  const std::string out = backend.Output();
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(mtd_backend: serving (\S+))"))) << out;

  Child phone({MTD_CLIENT_PATH, "--flow", "--headless", "--autoplay", "--stepped", "--no-tutorial", "--matches", "0",
               "--timeout", "300", "--backend", m[1].str(), "--player-data", folder + "/phone", "--data",
               test_support::SourcePath("data")},
              folder + "/phone.out");
  ASSERT_EQ(phone.Wait(320), 0) << phone.Output();
  const std::string journey = phone.Output();
  EXPECT_NE(journey.find("step: main menu after"), std::string::npos) << journey;
  EXPECT_EQ(journey.find("is missing"), std::string::npos) << journey;
  EXPECT_EQ(journey.find("error popup"), std::string::npos) << journey;

  backend.Signal(SIGTERM);
  EXPECT_EQ(backend.Wait(60), 0) << backend.Output();
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

}  // namespace
