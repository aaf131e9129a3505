// A two-player match as real processes on loopback, over KCP and TCP side by
// side: `mtd_server` and two scripted `mtd_client --play` at 30 frames a
// second in real time. One player's phone is killed after 40 s and started
// again. Reports:
//
// - bytes_per_s: what the other phone received per second over the first
//   60 s, in all and by message kind (State: synchronised lists and
//   variables, Rpc: remote calls, Spawn/Despawn: objects, Pong: the clock);
// - merge_median_ms / merge_p99_ms: from the script's CmdMerge to the changed
//   board entry on that phone (whole frames of the server and the phone);
// - rejoin_ms: from the restarted phone's connection start to the restored
//   match, restore_ms: the reconnection record's restore alone.
//
//   platform_net_match_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "tests/network/match/process_support.h"
#include "tests/support/source_files.h"

namespace {

using process_test::Child;

const char* kPvPMatch = R"({"game_session_id": "gs-bench", "players": [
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

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The words of the last line of `text` that starts with `prefix`.
std::vector<std::string> LastLine(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::string last;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) last = line;
  std::istringstream words(last);
  std::vector<std::string> out;
  for (std::string w; words >> w;) out.push_back(w);
  return out;
}

// "name value" pairs of a traffic line.
std::map<std::string, double> Pairs(const std::vector<std::string>& words) {
  std::map<std::string, double> out;
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    try {
      out[words[i]] = std::stod(words[i + 1]);
    } catch (...) {
    }
  }
  return out;
}

void BM_MatchTraffic(benchmark::State& state) {
  const char* protocol = state.range(0) == 0 ? "kcp" : "tcp";
  const auto dir = std::filesystem::temp_directory_path() /
                   ("mtd-net-bench-" + std::to_string(getpid()) + "-" + protocol);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "pvp.json") << kPvPMatch;
  const int port = process_test::FreeBasePort();
  const std::string data = test_support::SourcePath("data");
  auto client = [&](const std::string& name, const std::string& user, const std::string& session) {
    return std::make_unique<Child>(
        std::vector<std::string>{MTD_CLIENT_PATH, "--connect", "127.0.0.1:" + std::to_string(port), "--protocol",
                                 protocol, "--user", user, "--session", session, "--data", data, "--play",
                                 "--traffic-every", "10"},
        (dir / (name + ".out")).string());
  };
  for (auto _ : state) {
    Child server({MTD_SERVER_PATH, "-port", std::to_string(port), "--match", (dir / "pvp.json").string(), "--data",
                  data, "--log", (dir / "serverlog-{0}.txt").string()},
                 (dir / "server.out").string());
    if (!process_test::WaitForText((dir / ("serverlog-" + std::to_string(port) + ".txt")).string(), "listening", 30)) {
      state.SkipWithError("the match server did not listen");
      break;
    }
    auto alice = client("alice", "u1", "ps-1");
    auto bob = client("bob", "u2", "ps-2");
    std::this_thread::sleep_for(std::chrono::seconds(40));
    alice->Kill();
    auto again = client("again", "u1", "ps-1");
    process_test::WaitForText((dir / "again.out").string(), "rejoined player", 30);
    std::this_thread::sleep_for(std::chrono::seconds(25));
    const auto traffic = Pairs(LastLine(Read(dir / "bob.out"), "traffic"));
    const auto rejoin = LastLine(Read(dir / "again.out"), "rejoined player");
    again->Kill();
    bob->Kill();
    server.Signal(SIGTERM);
    server.Wait(10);
    const double seconds = traffic.count("traffic") ? traffic.at("traffic") : 0;
    if (seconds <= 0) {
      state.SkipWithError("no traffic line from the phone");
      break;
    }
    for (const char* kind : {"total", "State", "Rpc", "Spawn", "Despawn", "Pong"})
      state.counters[std::string(kind) + "_B_per_s"] = traffic.count(kind) ? traffic.at(kind) / seconds : 0;
    state.counters["merges"] = traffic.count("merges") ? traffic.at("merges") : 0;
    state.counters["merge_median_ms"] = traffic.count("merge_median_ms") ? traffic.at("merge_median_ms") : 0;
    state.counters["merge_p99_ms"] = traffic.count("merge_p99_ms") ? traffic.at("merge_p99_ms") : 0;
    // "rejoined player P in X ms (restore Y ms)"
    state.counters["rejoin_ms"] = rejoin.size() > 4 ? std::stod(rejoin[4]) : -1;
    state.counters["restore_ms"] = rejoin.size() > 7 ? std::stod(rejoin[7]) : -1;
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MatchTraffic)->Arg(0)->Arg(1)->ArgName("tcp")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
