/*
 * Rolls by configured conditions whether a player meets a leader bot, and fetches that bot from
 * the backend, keeping the latest answer in opponent_.
 */
#include "battle/bot/leader_bot.h"

namespace battle::bot {

const LeaderBot& LeaderBot::EmptyLeaderBot() {
  static const LeaderBot empty;
  return empty;
}

void LeaderBotManager::Awake() {
  GenericSingletonClass<LeaderBotManager>::Awake();
  if (IsSingletonDuplicate()) return;
  if (configured_) conditions_ = *configured_;
}

bool LeaderBotManager::ShouldMatchWithLeaderBot(float userWinRate, int32_t userTrophy, int32_t userWinStreak,
                                                platform::SeededRandom& random) const {
  // Each condition the player meets gets its own roll, so chances combine: with even rolls, 50 and
  // 20 percent together give 0.5 + 0.5 * 0.2, or 60 percent.
  for (const auto& c : conditions_) {
    // A threshold of 0 asks nothing. A trophy threshold of 500 passes over 499 and admits 500.
    if (c.WinRate != 0 && c.WinRate > userWinRate) continue;
    if (c.Trophy != 0 && c.Trophy > userTrophy) continue;
    if (c.WinStreak != 0 && c.WinStreak > userWinStreak) continue;
    // A failed roll goes on to the next condition.
    if (random.value() < c.Probability / 100.0f) return true;
  }
  return false;
}

platform::task::Task<std::optional<LeaderBot>> LeaderBotManager::GetLeaderBotOpponentForUser(
    bool preferCounterDeck, std::optional<LeaderBotPlayer> player, LeaderBotBackend& backend) {
  if (!player) co_return std::nullopt;
  std::optional<LeaderBot> answer = co_await backend.GetLeaderBotOpponent(
      player->UserId, player->UnitIds, preferCounterDeck, player->LastLeaderBotOpponentId);
  if (answer && answer->Id.empty()) answer.reset();
  opponent_ = answer;
  co_return answer;
}

}  // namespace battle::bot
