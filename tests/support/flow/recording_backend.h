// The match server's backend client for match-end tests: records every call
// and answers each report from a per-player table, either at once or when
// the test releases the held answers.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/flow/match_results.h"
#include "platform/task/completion_source.h"

namespace flow_test {

class RecordingBackend : public battle::flow::MatchBackend {
 public:
  using Result = platform::Result<battle::flow::UserGetEndGameSerializable>;
  using Cached = platform::Result<std::optional<battle::flow::CachedUserGetEndGameSerializable>>;

  // Answers by player index; an error plays a report that failed after its
  // retries.
  std::array<Result, 2> reports{battle::flow::UserGetEndGameSerializable{}, battle::flow::UserGetEndGameSerializable{}};
  std::array<Cached, 2> cached{std::optional<battle::flow::CachedUserGetEndGameSerializable>{},
                               std::optional<battle::flow::CachedUserGetEndGameSerializable>{}};
  // Reports wait for Release() instead of answering at once.
  bool holdReports = false;

  struct Call {
    std::string kind;
    bool isWin = false;
    int playerIndex = -1;
    std::string userId;
    int number = 0;  // opponent trophies or the event score
    std::string text;  // the bot's deck name or the game mode
  };
  std::vector<Call> calls;
  int matchEnds = 0;

  platform::task::Task<Result> CheckBattleMatchResponseFromServer(bool isWin, int opponentTrophy, int playerIndex,
                                                                  std::string userId,
                                                                  std::string botDeckName = {}) override;
  platform::task::Task<Result> CheckEventMatchResponseFromServer(bool isWin, std::string gameModeId, int score,
                                                                 std::string userId, int playerIndex) override;
  platform::task::Task<Cached> GetCachedPvpEndgameResult(std::string userId) override;
  void MatchEnd() override { ++matchEnds; }
  // Co-op reports: kind "coop", the wave in `number`, the final boss's
  // health in `playerIndex`, the away flag in `isWin`.
  platform::task::Task<std::optional<battle::flow::UserGetCoopEndGameSerializable>> CheckCoopMatchResponseFromServer(
      int wave, int finalBossHealth, std::string userId, bool isAfk) override {
    calls.push_back({"coop", isAfk, finalBossHealth, userId, wave, {}});
    co_return battle::flow::UserGetCoopEndGameSerializable{};
  }
  // Answers every held report.
  void Release();

 private:
  platform::task::Task<Result> Answer(int playerIndex);
  std::vector<std::pair<int, std::shared_ptr<platform::task::TaskCompletionSource<Result>>>> held_;
};

}  // namespace flow_test
