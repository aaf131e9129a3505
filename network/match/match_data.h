// The matched players of one game session, as the match server reads them
// before anyone can join: the session id and, per player in matched order,
// the user id, the player session that matchmaking gave that user, and the
// backend's match data of the user ("username", "avatar_index", "deck", ...).
// One player means a bot match. Until the host layer fetches them from the
// backend, the match server reads them from a file of this form:
//
//   {"game_session_id": "gs-1", "game_mode": "coop" (optional; "pvp" by default),
//    "players": [{"user_id": "u1", "player_session_id": "ps-1",
//                 "data": {"username": "alice", "avatar_index": 1, "trophy": 120,
//                          "arena_index": 0, "winrate": 50, "critical_damage": 150,
//                          "bot_critical_damage": 150, "default_deck_index": 0,
//                          "win_streak": 0, "segment": 0,
//                          "deck": {"hero": {"id": "h1", "level": 1},
//                                   "units": [{"id": "u", "level": 1}, ...5]}}}]}
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "battle/flow/match_types.h"
#include "platform/base/result.h"

namespace network::match {

struct MatchedPlayer {
  battle::flow::ServerPlayer record;  // PlayerIndex = position, not connected
  std::string playerSessionId;
};

struct MatchData {
  std::string gameSessionId;
  std::vector<MatchedPlayer> players;
  // A co-op match (two partners, or one with the bot partner).
  bool isCoop = false;

  bool IsBotMatch() const { return players.size() == 1; }
  const MatchedPlayer* Find(std::string_view userId) const;
  // The user is matched and the session is the one matchmaking gave that
  // user (never another player's).
  bool SessionBelongsTo(std::string_view userId, std::string_view playerSessionId) const;
};

// Unit and hero ids map to kind indexes through the content's id lists. Fails
// with a message naming the first bad field.
platform::Result<MatchData> ParseMatchData(std::string_view json, const std::vector<std::string>& unitIds,
                                           const std::vector<std::string>& heroIds);
platform::Result<MatchData> ReadMatchDataFile(const std::string& path, const std::vector<std::string>& unitIds,
                                              const std::vector<std::string>& heroIds);

}  // namespace network::match
