/*
 * Records each request first, then fails if told to, or else hands out the next queued answer.
 */
#include "tests/support/bot/recording_leader_bot_backend.h"

#include <stdexcept>

namespace battle::bot::testing {

platform::task::Task<std::optional<LeaderBot>> RecordingLeaderBotBackend::GetLeaderBotOpponent(
    std::string userId, std::vector<std::string> unitsInDeck, bool isCounterDeck,
    std::string lastLeaderBotOpponentId) {
  requests.push_back({userId, unitsInDeck, isCounterDeck, lastLeaderBotOpponentId});
  if (failWith) {
    std::string message = *failWith;
    // Cleared before the throw, so one setting fails one request and the queued answers stay for
    // later ones.
    failWith.reset();
    throw std::runtime_error(message);
  }
  std::optional<LeaderBot> answer;
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  }
  co_return answer;
}

}  // namespace battle::bot::testing
