// The local backend's player actions by row: each row of the action table
// (backend/http/actions.h) has one named handler here, found by the row's
// path through a map built once. The route files hand in their rows
// (PlayerHandlers, MenuHandlers, DayHandlers); a new action is its row in
// actions.h, its handler and its entry in its route file's list.
//
// Rows that share a path (the saves on "/update", the two trophy claims,
// the two daily-quest refreshes) are one route on the wire: the first of
// them carries the handler, and no two entries may name one path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/http/actions.h"
#include "backend/local/player_routes.h"

namespace backend::local {

class LobbyRules;

// What a handler reads and changes.
struct ActionRequest {
  nlohmann::json& player;
  const std::string& route;  // the path after "/api/user"
  const nlohmann::json& body;
  const nlohmann::json& lobby;  // the lobby document (null when unreadable)
  const LobbyRules& rules;
  const nlohmann::json& questPool;  // the daily quest pool (day_routes.h)
  int64_t nowMs;
};

using ActionHandler = std::optional<ActionAnswer> (*)(const ActionRequest&);

// How the local backend runs a row.
enum class HandlerKind : uint8_t {
  Counted,      // on a working copy, counted for the career and the events' quests (PlayerAction)
  Day,          // on its own: the day's routes turn the day first (DayAction)
  MatchReport,  // the bot match's report, applied once per game session by the backend itself
};

struct HandlerRow {
  backend::http::Action action;
  ActionHandler handler = nullptr;  // none for a MatchReport row
  HandlerKind kind = HandlerKind::Counted;
  bool once = false;  // a resend within the resend window gets the first answer
};

// The route files' rows.
std::vector<HandlerRow> PlayerHandlers();  // player_routes.cpp
std::vector<HandlerRow> MenuHandlers();    // menu_routes.cpp
std::vector<HandlerRow> DayHandlers();     // day_routes.cpp

// Every row with a handler, in the route files' order.
const std::vector<HandlerRow>& ActionHandlers();
// The row serving `route` (the path after "/api/user"); null when no row's
// path is `route`. Throws std::logic_error on first use when two entries
// name one path.
const HandlerRow* HandlerOf(std::string_view route);

}  // namespace backend::local
