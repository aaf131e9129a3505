// The programs' command lines, each program a real process: --help lists
// every option on a line of its own and exits 0; a word the program does
// not take is named with the usage and exits 2; scripts/play refuses a word
// of the wrong mode before it starts any service.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/http/raw_connection.h"
#include "tests/support/source_files.h"

extern char** environ;

namespace {

struct Ran {
  int code = -1;
  std::string out, err;
};

std::string TempFolder() {
  std::string pattern = std::filesystem::temp_directory_path() / "mtd-command-line-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Starts the program with stdout in `out` and stderr in `err`; its pid, -1 when it did not start.
pid_t Start(const std::vector<std::string>& argv, const std::string& out, const std::string& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const bool started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return started ? pid : -1;
}

// Runs the program to its end with stdout and stderr each in a file of its own.
Ran RunProgram(const std::vector<std::string>& argv) {
  const std::string folder = TempFolder();
  const std::string out = folder + "/out", err = folder + "/err";
  Ran run;
  if (const pid_t pid = Start(argv, out, err); pid > 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  std::filesystem::remove_all(folder);
  return run;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The help's lines that start with `option` (after the indent), with the
// option's own words, its value name and the help text after it.
std::vector<std::string> LinesOf(const std::string& help, const std::string& option) {
  std::vector<std::string> found;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || start == 0) continue;
    const std::string rest = line.substr(start);
    const size_t end = rest.find_first_of(" ,");
    if (rest.substr(0, end) == option) found.push_back(rest);
  }
  return found;
}

struct Program {
  const char* name;
  std::string path;
  std::vector<std::string> options;  // every option it takes
  std::vector<std::string> badValue;  // an option with a value it refuses
};

std::vector<Program> Programs() {
  std::vector<Program> p = {
      {"mtd_play", MTD_PLAY_PATH,
       {"--seed", "--speed", "--fast", "--arena", "--trophy", "--data", "--backend", "--player-data"},
       {"--speed", "fast"}},
      {"mtd_server", MTD_SERVER_PATH,
       {"-port", "--local", "--match", "--data", "--settings", "--environment", "--backend", "--session", "--cache",
        "--speed", "--log", "--time-limit"},
       {"-port", "80"}},
      {"mtd_backend", MTD_BACKEND_PATH, {"--port", "--host", "--db", "--settings", "--cert", "--key"}, {"--port", "5x"}},
      {"mtd_supervisor", MTD_SUPERVISOR_PATH,
       {"--warm", "--max", "--control-port", "--base-port", "--server", "--logs", "--"},
       {"--max", "0"}},
      {"mtd_services", MTD_SERVICES_PATH,
       {"--backend-port", "--matchmaking-port", "--allocator", "--db", "--settings", "--bot-wait", "--no-acceptance",
        "--refuse-version", "--social-port", "--social-db", "--friends", "--player-fixture"},
       {"--matchmaking-port", "70000"}},
      {"mtd_client", MTD_CLIENT_PATH,
       {"--size", "--headless", "--screenshot", "--after", "--connect", "--protocol", "--flow", "--backend",
        "--player-data", "--social", "--matchmaking", "--autoplay", "--coop", "--no-tutorial", "--tutorial",
        "--timeout"},
       {"--protocol", "carrier-pigeon"}},
  };
  p.push_back({"mtd_sim", MTD_SIM_PATH,
               {"--matches", "--seed-base", "--threads", "--arena", "--trophy", "--same-deck-every", "--mirrored",
                "--coop", "--frame-dt", "--data", "--quiet", "--single", "--soak"},
               {"--matches", "many"}});
  p.push_back({"mtd_balance", MTD_BALANCE_PATH,
               {"--decks", "--band", "--bands", "--seeds", "--seeds-per-deck", "--seed-base", "--threads", "--trophy",
                "--arena", "--difficulty", "--min-share", "--max-share", "--max-quick", "--matrix", "--newcomer",
                "--data"},
               {"--seeds", "many"}});
  return p;
}

TEST(ProgramsCommandLineTest, HelpListsEveryOptionOnALineOfItsOwnAndExitsZero) {
  for (const auto& program : Programs()) {
    SCOPED_TRACE(program.name);
    const Ran run = RunProgram({program.path, "--help"});
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(Lower(run.out).find("usage:"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
    for (const auto& option : program.options) {
      const auto lines = LinesOf(run.out, option);
      ASSERT_EQ(lines.size(), 1u) << option << " in\n" << run.out;
      // The option's help follows on the same line.
      EXPECT_NE(lines[0].find("  "), std::string::npos) << lines[0];
      EXPECT_GT(lines[0].find_last_not_of(' '), lines[0].find("  ")) << lines[0];
    }
  }
}

// A match the balance tool cannot play to a winner (here: a deck the data
// lacks) is a fault: named on stderr, and the run ends with status 3 rather
// than printing shares without it.
TEST(ProgramsCommandLineTest, TheBalanceToolNamesAMatchWithoutAWinnerAndExitsThree) {
  const Ran run = RunProgram({MTD_BALANCE_PATH, "--decks", "Forest Starter,No Such Deck", "--seeds", "2", "--threads", "1"});
  EXPECT_EQ(run.code, 3) << run.out << run.err;
  EXPECT_NE(run.err.find("FAULT"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("seed 2: No Such Deck vs Forest Starter"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("2 match(es) ended without a winner"), std::string::npos) << run.err;
}

TEST(ProgramsCommandLineTest, AWordItDoesNotTakeIsNamedWithTheUsageAndExitsTwo) {
  for (const auto& program : Programs()) {
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--no-such-option"}, program.badValue, std::vector<std::string>{"stray"},
          std::vector<std::string>{"--log-level", "loud"}}) {
      SCOPED_TRACE(std::string(program.name) + " " + words[0]);
      std::vector<std::string> argv{program.path};
      argv.insert(argv.end(), words.begin(), words.end());
      const Ran run = RunProgram(argv);
      EXPECT_EQ(run.code, 2) << run.err;
      EXPECT_NE(run.err.find(words[0]), std::string::npos) << run.err;
      EXPECT_NE(Lower(run.err).find("usage:"), std::string::npos) << run.err;
    }
  }
}

// Every program reads --log-level, else MTD_LOG_LEVEL; a level it does not
// know is refused, and --check-args ends a command line it can run at once.
TEST(ProgramsCommandLineTest, LogLevelFromTheEnvironmentIsCheckedAndCheckArgsRunsNothing) {
  for (const auto& program : Programs()) {
    SCOPED_TRACE(program.name);
    setenv("MTD_LOG_LEVEL", "loud", 1);
    const Ran refused = RunProgram({program.path, "--check-args"});
    setenv("MTD_LOG_LEVEL", "debug", 1);
    const Ran checked = RunProgram({program.path, "--check-args"});
    unsetenv("MTD_LOG_LEVEL");
    EXPECT_EQ(refused.code, 2) << refused.err;
    EXPECT_NE(refused.err.find("MTD_LOG_LEVEL is debug, info, warn or error, not 'loud'"), std::string::npos)
        << refused.err;
    EXPECT_EQ(checked.code, 0) << checked.err;
    EXPECT_EQ(checked.out + checked.err, "");
  }
}

// scripts/play on this build tree (built already: its build step does
// nothing), its players in `state` (by default where no service can write).
std::vector<std::string> PlayCommand(const std::vector<std::string>& words, const std::string& state) {
  setenv("MTD_PLAY_BUILD", MTD_BUILD_DIR, 1);
  setenv("CMAKE_BUILD_PARALLEL_LEVEL", "2", 1);
  setenv("MTD_PLAY_DIR", state.c_str(), 1);
  std::vector<std::string> argv{"/bin/bash", test_support::SourcePath("scripts/play")};
  argv.insert(argv.end(), words.begin(), words.end());
  return argv;
}
Ran Play(const std::vector<std::string>& words, const std::string& state = "/nonexistent/mtd-play-state") {
  return RunProgram(PlayCommand(words, state));
}

// Whether `done` holds within `seconds`, asked every tenth of a second (a
// real process's progress, which no test clock drives).
bool Within(double seconds, const std::function<bool()>& done) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (done()) return true;
    usleep(100'000);
  }
  return done();
}

bool Listening(int port) { return test_support::RawConnection(port).connected(); }

TEST(ProgramsCommandLineTest, PlayScriptListsItsModesAndTheProgramsOptionsWithoutStartingServices) {
  const Ran run = Play({"--help"});
  EXPECT_EQ(run.code, 0) << run.err;
  for (const char* words : {"--autoplay", "--bot-vs-bot", "--tutorial", "--coop", "--fast", "--headless", "--seed"})
    EXPECT_NE(run.out.find(words), std::string::npos) << words << " in\n" << run.out;
  EXPECT_EQ(run.out.find("services on"), std::string::npos) << run.out;
}

TEST(ProgramsCommandLineTest, PlayScriptRefusesAWordOfAnotherModeBeforeStartingServices) {
  struct Case {
    std::vector<std::string> words;
    std::string named;
  };
  for (const Case& c : std::vector<Case>{{{"--fast"}, "--fast"},  // mtd_play's, not the client's
                                         {{"--autoplay", "--mistyped"}, "--mistyped"},
                                         {{"--bot-vs-bot", "--headless"}, "--headless"},
                                         {{"--bot-vs-bot", "--seed"}, "--seed"},
                                         {{"--autoplay", "--bot-vs-bot"}, "--bot-vs-bot"},
                                         {{"--backend", "http://127.0.0.1:1"}, "--backend"},
                                         {{"--player", "veteran"}, "\"veteran\""},
                                         {{"--player"}, "--player wants a value"},
                                         // Values each mode's program refuses, named with what it allows.
                                         {{"--matches", "abc"}, "--matches: Value abc not in range 0 to 100"},
                                         {{"--autoplay", "--protocol", "udp"}, "--protocol: udp not in {kcp,tcp,ws}"},
                                         {{"--bot-vs-bot", "--speed", "20"}, "--speed: wants a number above 0, at most 8, got 20"}}) {
    SCOPED_TRACE(c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : ""));
    const Ran run = Play(c.words);
    EXPECT_EQ(run.code, 2) << run.out << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    // One line, without the programs' help.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out.find("services on"), std::string::npos) << run.out;
  }
}

TEST(ProgramsCommandLineTest, PlayScriptEndsAtOnceWithTheReasonWhenAServiceExitsBeforeItIsReady) {
  // The backend's database path is a folder: the services program cannot open it and exits.
  // A flag that needs another option ("--no-surrender Needs: --event-match" in the
  // help) takes no value: the words pass the check and the services start.
  const std::string state = TempFolder(), tmp = TempFolder();
  std::filesystem::create_directories(state + "/backend.sqlite");
  setenv("TMPDIR", tmp.c_str(), 1);
  const Ran run = Play({"--autoplay", "--event-match", "random-deck", "--no-surrender"}, state);
  unsetenv("TMPDIR");
  std::filesystem::remove_all(state);
  EXPECT_EQ(run.code, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("mtd_services) exited"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("cannot open " + state + "/backend.sqlite"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("services on"), std::string::npos) << run.out;
  // A failed run keeps its logs and names them.
  int kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(tmp))
    kept += entry.path().filename().string().starts_with("mtd-play.");
  std::filesystem::remove_all(tmp);
  EXPECT_EQ(kept, 1);
  EXPECT_NE(run.err.find("logs are kept in " + tmp + "/mtd-play."), std::string::npos) << run.err;
}

// A second run on the folder of a running one would sign its phones in
// twice, into one store: it ends before it starts a service, and says why.
TEST(ProgramsCommandLineTest, PlayScriptRefusesAFolderAnotherRunPlaysIn) {
  const std::string state = TempFolder();
  const int held = open((state + "/play.lock").c_str(), O_CREAT | O_RDWR, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const Ran run = Play({"--autoplay"}, state);
  close(held);
  std::filesystem::remove_all(state);
  EXPECT_EQ(run.code, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("another run plays with the players in " + state), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("services on"), std::string::npos) << run.out;
}

// A run killed outright (kill -9, no trap runs) takes its programs with it
// and leaves its folder free for the next run.
TEST(ProgramsCommandLineTest, PlayScriptKilledOutrightLeavesNoProgramRunningNorItsFolderLocked) {
  const std::string state = TempFolder(), tmp = TempFolder();
  setenv("TMPDIR", tmp.c_str(), 1);
  const pid_t play = Start(PlayCommand({"--autoplay"}, state), tmp + "/play.out", tmp + "/play.err");
  unsetenv("TMPDIR");
  ASSERT_GT(play, 0);
  std::string out;
  const bool ready = Within(120, [&] {
    out = ReadAll(tmp + "/play.out");
    return out.find("play: services on") != std::string::npos;
  });
  int backendPort = 0;
  if (const size_t at = out.find("(backend "); at != std::string::npos) backendPort = std::atoi(out.c_str() + at + 9);
  kill(play, SIGKILL);
  waitpid(play, nullptr, 0);
  ASSERT_TRUE(ready) << out << ReadAll(tmp + "/play.err");
  ASSERT_GT(backendPort, 0) << out;
  EXPECT_TRUE(Within(30, [&] { return !Listening(backendPort); })) << "the services outlived the run";
  const int lock = open((state + "/play.lock").c_str(), O_RDWR);
  ASSERT_GE(lock, 0);
  EXPECT_TRUE(Within(30, [&] { return flock(lock, LOCK_EX | LOCK_NB) == 0; })) << "the folder stays locked";
  close(lock);
  std::filesystem::remove_all(state);
  std::filesystem::remove_all(tmp);
}

// The bot match's own backend keeps its player under MTD_PLAY_DIR, nothing
// in the user's data folder.
TEST(ProgramsCommandLineTest, PlayScriptKeepsTheBotMatchsPlayerInThePlayDir) {
  const std::string state = TempFolder(), userData = TempFolder();
  setenv("XDG_DATA_HOME", userData.c_str(), 1);
  const Ran run = Play({"--bot-vs-bot", "--fast"}, state);
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("result: "), std::string::npos) << run.out;
  EXPECT_FALSE(std::filesystem::is_empty(state + "/bot-vs-bot"));
  EXPECT_TRUE(std::filesystem::is_empty(userData));
  std::filesystem::remove_all(state);
  std::filesystem::remove_all(userData);
}

}  // namespace
