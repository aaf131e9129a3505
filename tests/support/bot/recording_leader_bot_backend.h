// A leader-bot backend double: answers from a queue the test fills (none when
// empty), can fail, and records every request.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "battle/bot/leader_bot.h"

namespace battle::bot::testing {

class RecordingLeaderBotBackend : public LeaderBotBackend {
 public:
  struct Request {
    std::string userId;
    std::vector<std::string> unitsInDeck;
    bool isCounterDeck = false;
    std::string lastLeaderBotOpponentId;
  };

  platform::task::Task<std::optional<LeaderBot>> GetLeaderBotOpponent(
      std::string userId, std::vector<std::string> unitsInDeck, bool isCounterDeck,
      std::string lastLeaderBotOpponentId) override;

  std::deque<std::optional<LeaderBot>> answers;
  // The next request fails with this message.
  std::optional<std::string> failWith;
  std::vector<Request> requests;
};

}  // namespace battle::bot::testing
