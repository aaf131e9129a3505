// A PvP match's end as the match server reports it to the local backend:
// the signed "/api/user/server/endgame/pvp" with the server's credential,
// for tests that play a player's matches without running a match.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/http/key_generator.h"

namespace test_support {

struct PvpReport {
  std::string userId;
  bool win = true;
  nlohmann::json questData = {{"mobKillCount", 60}};
  int64_t at = 0;  // makes each report's body its own (a resent body is applied once)
};

// Posts `report` to the backend on `port`, signed with `serverKeys` at
// `nowMs`; the answer's data (trophy, gold, the match's chest), null when
// refused or unanswered.
nlohmann::json ReportPvpMatch(int port, const backend::http::SigningKeys& serverKeys, const PvpReport& report,
                              int64_t nowMs);

// Any end-of-match report of the match server (`path` the co-op or event
// route, `report` its body), signed the same way; its answer's data, null
// when refused or unanswered.
nlohmann::json ReportMatchEnd(int port, const backend::http::SigningKeys& serverKeys, const std::string& path,
                              const nlohmann::json& report, int64_t nowMs);

}  // namespace test_support
