// The match server's backend for a match against the bot played on this
// phone (without matchmaking the phone is its own match server): the
// battle report goes to the backend under the player's own sign-in
// ("/endgame/bot"), which takes it as a PvP match's report (trophies, gold,
// a chest into a free slot), and its answer comes back as the match
// server's result. No result is computed in advance; an event match and a
// co-op match are never played here.
//
// The match server steps on its own Runtime: each call is started on the
// client's Runtime (the flow's requests belong to it) and its outcome is
// handed back on the caller's. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "battle/flow/match_results.h"

namespace client {
class ConnectionManager;
}
namespace platform::engine {
class Runtime;
}

namespace apps::client {

class PhoneBotMatchBackend final : public battle::flow::MatchBackend {
 public:
  PhoneBotMatchBackend(platform::engine::Runtime& client, std::function<::client::ConnectionManager*()> flow)
      : client_(client), flow_(std::move(flow)) {}

  platform::task::Task<platform::Result<battle::flow::UserGetEndGameSerializable>> CheckBattleMatchResponseFromServer(
      bool isWin, int opponentTrophy, int playerIndex, std::string userId, std::string botDeckName) override;
  platform::task::Task<platform::Result<battle::flow::UserGetEndGameSerializable>> CheckEventMatchResponseFromServer(
      bool isWin, std::string gameModeId, int score, std::string userId, int playerIndex) override;
  platform::task::Task<platform::Result<std::optional<battle::flow::CachedUserGetEndGameSerializable>>>
  GetCachedPvpEndgameResult(std::string userId) override;
  void MatchEnd() override {}

 private:
  platform::engine::Runtime& client_;
  std::function<::client::ConnectionManager*()> flow_;
};

}  // namespace apps::client
