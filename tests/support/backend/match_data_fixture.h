// A player's match data as the local backend serves it to a match server
// ("username", deck, critical damage ...), for tests and benchmarks that
// place players on a real match server without signing them in.
#pragma once

#include <string>

namespace test_support {

inline std::string PlayerMatchDataJson(const std::string& userName) {
  return R"({"username": ")" + userName + R"(", "avatar_index": 1, "trophy": 120, "arena_index": 0, "winrate": 50,
  "critical_damage": 150, "bot_critical_damage": 150, "default_deck_index": 0, "win_streak": 0, "segment": 0,
  "deck": {"hero": {"id": "hero_freezer", "level": 1},
           "units": [{"id": "unit_fire_dragon", "level": 1}, {"id": "unit_archer", "level": 1},
                     {"id": "unit_bolt", "level": 1}, {"id": "unit_cobra", "level": 1},
                     {"id": "unit_ice", "level": 1}]}})";
}

}  // namespace test_support
