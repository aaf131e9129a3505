// Leader bots: named bot profiles the backend keeps, each referring to an
// attacker and a counter bot deck. LeaderBotManager rolls, by the configured
// conditions on the player's win rate, trophies and win streak, whether a bot
// match is played against one, and fetches it through the match server's
// backend client.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/lobby/bot_sections.h"
#include "core/singleton.h"
#include "platform/base/random.h"
#include "platform/task/task.h"

namespace battle::bot {

// A leader-bot profile as the backend returns it.
struct LeaderBot {
  std::string Id;
  std::string Name;
  int32_t Trophy = 0;
  int32_t AvatarIndex = 0;
  std::string AttackerDeckName;
  std::string CounterDeckName;
  bool IsCounterDeck = false;

  // The name of the bot deck this profile plays.
  const std::string& PlayedDeckName() const { return IsCounterDeck ? CounterDeckName : AttackerDeckName; }
  static const LeaderBot& EmptyLeaderBot();
  bool operator==(const LeaderBot&) const = default;
};

// The part of the match server's backend client the leader bot uses.
class LeaderBotBackend {
 public:
  virtual ~LeaderBotBackend() = default;
  // The backend's leader bot for this player, or none. May fail (throw).
  virtual platform::task::Task<std::optional<LeaderBot>> GetLeaderBotOpponent(
      std::string userId, std::vector<std::string> unitsInDeck, bool isCounterDeck,
      std::string lastLeaderBotOpponentId) = 0;
};

// What the fetch reads of the match's first player.
struct LeaderBotPlayer {
  std::string UserId;
  std::vector<std::string> UnitIds;
  std::string LastLeaderBotOpponentId;
};

class LeaderBotManager : public core::GenericSingletonClass<LeaderBotManager> {
 public:
  // `configured`: the configuration's condition list; the manager copies it
  // when it wakes, so a later configuration read does not reach it.
  explicit LeaderBotManager(const std::vector<core::lobby::LeaderBotMatchingCondition>* configured = nullptr)
      : configured_(configured) {}

  // The roll, drawn from `random` (the engine's general source).
  bool ShouldMatchWithLeaderBot(float userWinRate, int32_t userTrophy, int32_t userWinStreak,
                                platform::SeededRandom& random) const;
  // Asks the backend for a leader bot for `player` (none when the match has no
  // player) and keeps the answer in opponent(). An answer with an empty id is
  // none.
  platform::task::Task<std::optional<LeaderBot>> GetLeaderBotOpponentForUser(
      bool preferCounterDeck, std::optional<LeaderBotPlayer> player, LeaderBotBackend& backend);

  // The leader bot the backend returned last; the end-of-match report and the
  // removal of the cached running match send its id.
  const std::optional<LeaderBot>& opponent() const { return opponent_; }
  // Forgets the opponent (its deck could not be played).
  void ClearOpponent() { opponent_.reset(); }

  const std::vector<core::lobby::LeaderBotMatchingCondition>& conditions() const { return conditions_; }
  void SetConditions(std::vector<core::lobby::LeaderBotMatchingCondition> c) { conditions_ = std::move(c); }

 protected:
  void Awake() override;

 private:
  const std::vector<core::lobby::LeaderBotMatchingCondition>* configured_;
  std::vector<core::lobby::LeaderBotMatchingCondition> conditions_;
  std::optional<LeaderBot> opponent_;
};

}  // namespace battle::bot
