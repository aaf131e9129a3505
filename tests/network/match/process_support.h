// Child processes for tests of the programs: start one with its output in a
// file, wait for it with a bounded time-out, end it by its id.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net/free_ports.h"

extern char** environ;

namespace process_test {

// A random base whose three multiplexed ports (base, +100, +200) are free.
inline int FreeBasePort() {
  std::mt19937 pick(static_cast<unsigned>(getpid()) ^ std::random_device{}());
  // The highest base, 60000, puts its last port at 60200, still below the 65535 limit.
  std::uniform_int_distribution<int> base(20000, 60000);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int p = base(pick);
    if (platform::net::MultiplexPortsFree(p)) return p;
  }
  return 20000;
}

// Owns one process from construction to destruction. pid_ is usable only until the process is
// reaped; exited_ marks that point, because the system may then give the same id to another
// process.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::string& outputPath) : output_(outputPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error shares the open file of standard output, and so its write offset, which keeps
    // the two streams from overwriting each other. The open has to come first.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    // The pointers lead into argv's own strings, which need to live only until posix_spawn
    // returns.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // args[0] is used as a path, with no search through PATH.
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      // Reaps the killed process so that no zombie stays behind in the test run.
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  // Sends `signal` to the child while it runs.
  void Signal(int signal) {
    if (pid_ > 0 && !exited_) kill(pid_, signal);
  }
  // The exit code, or -1 when it still runs after `seconds`.
  int Wait(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!exited_) {
      int status = 0;
      // WNOHANG returns 0 while the child runs, so the loop can check its deadline between polls.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        // Death by a signal is reported as the shell does it: SIGKILL, number 9, gives 137.
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (std::chrono::steady_clock::now() > end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Once the child is reaped, later calls skip the loop and return the stored code.
    return code_;
  }
  void Kill() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      // Reaps the child and records its code, so the destructor has nothing left to do.
      Wait(10);
    }
  }
  std::string Output() const {
    // Reads the file afresh, so a call during the run returns what has been written so far.
    std::ifstream in(output_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  pid_t pid_ = -1;
  std::string output_;
  bool exited_ = false;
  int code_ = -1;
};

// Waits until the file holds `text`; false after `seconds`.
inline bool WaitForText(const std::string& path, const std::string& text, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    // Each poll reads from the start, so text that arrives in several writes is still found. A
    // file that does not exist yet reads as empty and is tried again.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    if (s.str().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The unhosted server's match file: two players with one deck each.
inline std::string PvPMatchDocument(std::string_view sessionId) {
  // The id goes in as it stands, so it must need no JSON escaping. Both decks hold the same five
  // units, the second shifted by one slot, so a slot number means a different unit for each
  // player.
  return std::string(R"({"game_session_id": ")") + std::string(sessionId) + R"(", "players": [
  {"user_id": "u1", "player_session_id": "ps-1",
   "data": {"username": "alice", "avatar_index": 1, "trophy": 120, "arena_index": 0, "winrate": 50,
            "critical_damage": 150, "bot_critical_damage": 150, "default_deck_index": 0, "win_streak": 0,
            "segment": 0, "deck": {"hero": {"id": "hero_freezer", "level": 1},
            "units": [{"id": "unit_fire_dragon", "level": 1}, {"id": "unit_archer", "level": 1},
                      {"id": "unit_bolt", "level": 1}, {"id": "unit_cobra", "level": 1},
                      {"id": "unit_ice", "level": 1}]}}},
  {"user_id": "u2", "player_session_id": "ps-2",
   "data": {"username": "bob", "avatar_index": 2, "trophy": 130, "arena_index": 0, "winrate": 50,
            "critical_damage": 150, "bot_critical_damage": 150, "default_deck_index": 0, "win_streak": 0,
            "segment": 0, "deck": {"hero": {"id": "hero_freezer", "level": 1},
            "units": [{"id": "unit_archer", "level": 1}, {"id": "unit_bolt", "level": 1},
                      {"id": "unit_cobra", "level": 1}, {"id": "unit_ice", "level": 1},
                      {"id": "unit_fire_dragon", "level": 1}]}}}]})";
}

}  // namespace process_test
