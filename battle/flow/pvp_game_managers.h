// The manager variants, one per match kind. The PvP family ignores a game
// state that repeats the current one; the PvP manager between two people sets
// the bot difficulty by arena (read by the bot-test switch).
#pragma once

#include "battle/flow/base_game_manager.h"
#include "battle/flow/coop_game_managers.h"

namespace battle::flow {

class BasePvPGameManager : public BaseGameManager {
 public:
  BasePvPGameManager();
  void SetGameState(GameState state) override;
  // The wave timer ran out: while playing, the spawner stops, the clients
  // hear of it and both bosses walk with the health left in the queues.
  void WaveEnd() override;
  // The base properties, "is_coop" "False" and, outside friendly matches, "win_rate".
  nlohmann::ordered_json GameResultProperties(const MatchResultValues& values) override;

  // The client's end: the winner as this client sees it, this player's
  // backend result (record text, or empty), both players' statistics, the
  // two game-mode scores (own first) and the match length.
  platform::net::TargetRpc<int32_t, std::string, std::string, std::string, int32_t, int32_t, int64_t> RpcClientFinish;

 protected:
  // The person-against-person manager keeps the boss health of the phase.
  virtual bool StoresBossHealth() const { return false; }

 private:
  void OnClientFinish(int32_t winnerUserIndex, const std::string& endGameData, const std::string& user0Stats,
                      const std::string& user1Stats, int32_t userGameModeScore, int32_t opponentGameModeScore,
                      int64_t matchLength);
};

class PvPGameManager : public BasePvPGameManager {
 public:
  MatchKind kind() const override { return MatchKind::PvP; }
  // Bot difficulty and action times by the current arena index.
  void SetCurrentDifficulty();
  float botMinActionTime = 0, botMaxActionTime = 0, botActionTime = -1;

  // The end of a match between two people: the common end, the backend
  // reports (or the pre-computed results), each client's result, then the
  // Ending state and the host's end once the reports are in.
  void ClientFinish(bool success, bool isBothUserWin) override;
  platform::task::Task<void> GetMockResultsFromServer() override;
  void SendResultsToClients(bool isPlayer0Win, const std::vector<std::optional<UserGetEndGameSerializable>>& results,
                            const std::string& userStats, const std::string& opponentStats, bool bothWin);
  // Both players' pre-computed results, set only when the backend had both.
  std::optional<std::array<CachedUserGetEndGameSerializable, 2>> cachedGameEndResults;
  // The end task (complete once the match has ended on the host).
  platform::task::Task<void> endTask;

 protected:
  void AwakeInitializeGameManager() override { SetCurrentDifficulty(); }
  bool StoresBossHealth() const override { return true; }

 private:
  platform::task::Task<void> EndFlow(bool success, bool isBothUserWin);
};

// The match against the bot: player 0 is the one person. Its end reports
// that player's result (with the bot's deck) and sends it only that player's
// client; with a pre-computed result the client hears at once and the report
// runs meanwhile. The first tutorial match stops after the common end: its
// own local end takes over and the backend is never told.
class BotPvPGameManager : public BasePvPGameManager {
 public:
  MatchKind kind() const override { return MatchKind::BotPvP; }

  void ClientFinish(bool success, bool isBothUserWin) override;
  // None under an event modifier; otherwise the backend's answer (none when
  // it has none). A failed fetch leaves the field unset.
  platform::task::Task<void> GetMockResultsFromServer() override;
  // Player 0's pre-computed win and lose results.
  std::optional<CachedUserGetEndGameSerializable> cachedGameEndResult;
  // The end task (complete once the match has ended on the host).
  platform::task::Task<void> endTask;

 private:
  platform::task::Task<void> EndFlow(bool success, bool isBothUserWin);
};

}  // namespace battle::flow
