// What the process benchmarks of the match server share: the programs they
// start (MTD_BENCH_SERVER / MTD_BENCH_CLIENT run other builds of them, to
// compare two builds in one run, alternating), the two-player match they
// play, and whole-file reads of their logs and of /proc.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace bench_net {

inline std::string Program(const char* variable, const char* built) {
  const char* other = std::getenv(variable);
  return other && *other ? other : built;
}

// The unhosted server's match file: two players with one deck each.
inline std::string PvPMatchDocument(std::string_view sessionId) {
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

inline std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace bench_net
