/*
 * Logs each report, then answers it from the table or parks it until Release completes it.
 */
#include "tests/support/flow/recording_backend.h"

namespace flow_test {

using platform::task::Task;

Task<RecordingBackend::Result> RecordingBackend::Answer(int p) {
  // Any index other than 1 uses slot 0.
  const size_t i = p == 1 ? 1 : 0;
  if (!holdReports) co_return reports[i];
  auto source = std::make_shared<platform::task::TaskCompletionSource<Result>>();
  held_.emplace_back(p, source);
  co_return co_await source->GetTask();
}

Task<RecordingBackend::Result> RecordingBackend::CheckBattleMatchResponseFromServer(bool isWin, int opponentTrophy,
                                                                                    int p, std::string userId,
                                                                                    std::string botDeckName) {
  // Logged before Answer is called, so a held report already shows in `calls`.
  calls.push_back({"battle", isWin, p, userId, opponentTrophy, botDeckName});
  return Answer(p);
}

Task<RecordingBackend::Result> RecordingBackend::CheckEventMatchResponseFromServer(bool isWin, std::string gameModeId,
                                                                                  int score, std::string userId, int p) {
  calls.push_back({"event", isWin, p, userId, score, gameModeId});
  return Answer(p);
}

Task<RecordingBackend::Cached> RecordingBackend::GetCachedPvpEndgameResult(std::string userId) {
  calls.push_back({"cached", false, userId == "u1" ? 1 : 0, userId, 0, {}});
  // Cached lookups ignore holdReports and answer at once.
  co_return cached[userId == "u1" ? 1 : 0];
}

void RecordingBackend::Release() {
  // The list is emptied first: completing a source may resume code that files another held report,
  // which must not change the list being walked. Answers are read now, so a test may set them
  // while reports are held.
  auto held = std::move(held_);
  for (auto& [p, source] : held) source->SetResult(reports[p == 1 ? 1 : 0]);
}

}  // namespace flow_test
