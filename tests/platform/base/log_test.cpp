/*
 * Checks the logger through a listener that records what it is given, and through a file that is
 * read back. The logger is shared by the whole process, so the fixture sets it up quietly before
 * each test and resets it afterwards. The tests cover level filtering, listeners used from several
 * threads, logging from inside a listener, and opening the log file.
 */
#include "platform/base/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace platform::log {
namespace {

Options Quiet(std::string file = {}) {
  Options o;
  o.console = false;
  o.filePath = std::move(file);
  return o;
}

// The mutex is needed because a listener runs for messages logged on other threads too.
struct Captured {
  std::mutex mutex;
  std::vector<std::pair<Level, std::string>> lines;
};

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Init(Quiet()).ok());
    // The text is copied into a string, since the view need not outlive the call.
    id_ = AddListener([this](Level level, std::string_view text) {
      std::lock_guard lock(captured_.mutex);
      captured_.lines.emplace_back(level, std::string(text));
    });
  }
  void TearDown() override {
    // The listener holds a pointer to this fixture and has to go before the fixture does. One test
    // has already removed it by then, so RemoveListener must accept an id that is gone.
    RemoveListener(id_);
    (void)Init({});
  }
  Captured captured_;
  int id_ = 0;
};

TEST_F(LogTest, ListenerSeesFormattedMessagesAtOrAboveLevel) {
  Debug("hidden {}", 1);
  Info("player {} joined", 7);
  Warn("slot {} out of range", -1);
  Error("{}", "boom");
  ASSERT_EQ(captured_.lines.size(), 3u);
  EXPECT_EQ(captured_.lines[0], std::make_pair(Level::Info, std::string("player 7 joined")));
  EXPECT_EQ(captured_.lines[1], std::make_pair(Level::Warn, std::string("slot -1 out of range")));
  EXPECT_EQ(captured_.lines[2].first, Level::Error);

  RemoveListener(id_);
  Warn("after removal");
  EXPECT_EQ(captured_.lines.size(), 3u);
}

TEST_F(LogTest, ListenersCalledFromManyThreads) {
  std::atomic<int> counted{0};
  int counter = AddListener([&](Level, std::string_view) { counted.fetch_add(1); });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 250; ++i) Warn("thread {} line {}", t, i);
    });
  }
  // Adding and removing listeners while others log.
  for (int i = 0; i < 100; ++i) RemoveListener(AddListener([](Level, std::string_view) {}));
  // Joining comes first: the counter must stay registered until the last message, and lines is
  // read below without its lock. Four threads with 250 messages each give 1000.
  for (auto& th : threads) th.join();
  RemoveListener(counter);
  EXPECT_EQ(counted.load(), 1000);
  EXPECT_EQ(captured_.lines.size(), 1000u);
}

TEST_F(LogTest, ListenerThatLogsDoesNotRecurse) {
  int inner = AddListener([](Level, std::string_view text) {
    if (text == "outer") Warn("inner");
  });
  Warn("outer");
  RemoveListener(inner);
  // The message logged inside the listener reaches neither that listener nor the fixture's, so one
  // line is left.
  ASSERT_EQ(captured_.lines.size(), 1u);
  EXPECT_EQ(captured_.lines[0].second, "outer");
}

TEST_F(LogTest, WritesToFileAndRejectsUnopenablePath) {
  // The seed and the fixture's address go into the name to keep runs from sharing a directory.
  auto dir = std::filesystem::temp_directory_path() /
             ("mtd-log-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
  std::filesystem::create_directories(dir);
  auto file = dir / "server.txt";
  ASSERT_TRUE(Init(Quiet(file.string())).ok());
  Info("match {} started", 42);
  ASSERT_TRUE(Init(Quiet()).ok());  // closes the file
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("match 42 started"), std::string::npos);

  // A path below a regular file can never be opened.
  auto bad = Init(Quiet((file / "x.txt").string()));
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().code, "log.file");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform::log
