// The match server's inactivity watch over the players of a co-op match. A
// player who has not summoned some time after joining, or who has made no
// move for a while, is warned on the phone (the partner is told once per
// match); a player who ignores the warnings is marked away. The mark does not
// remove the player: the co-op end reads it into that player's result.
//
// Checks run every CheckerInterval seconds of unscaled time on the Runtime's
// tweens; elapsed times come from the Runtime's UTC epoch clock and are
// rounded down to whole seconds before they are compared.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "battle/flow/afk_detector_config.h"
#include "battle/flow/match_types.h"
#include "battle/flow/player_battle_manager.h"
#include "platform/tween/tween.h"

namespace platform::engine {
class Runtime;
}

namespace battle::flow {

// What the detector reads of the match and how its warnings reach players.
class AfkDetectorHost {
 public:
  virtual ~AfkDetectorHost() = default;
  // Units the player summoned in this match.
  virtual int SummonCount(int playerIndex) const = 0;
  virtual bool HasConnection(int playerIndex) const = 0;
  // Sends the warning to the player's own phone, or the partner's notice to
  // the partner of `warnedPlayer`; false when that player has no battle
  // object (not connected), so nothing was delivered.
  virtual bool SendWarning(int playerIndex, AfkWarnTypes type) = 0;
  virtual bool SendTeammateWarning(int partnerIndex, AfkWarnTypes type) = 0;
};

struct AfkMatchFlags {
  bool isFriendly = false;
  bool isBotMatch = false;  // player 1 is the bot and is never watched
  bool logsEnabled = false; // the detector's debug lines
};

class AfkDetector final : public PlayerActionPort {
 public:
  static constexpr float CheckerInterval = 10.0f;
  static constexpr int MaxIdleWarnings = 3;

  // The detector of a match that has just started, or null when the settings
  // or the match kind leave it off (a friendly match; a bot match unless
  // enabled for bots). Its first check runs CheckerInterval s later.
  static std::unique_ptr<AfkDetector> Initialize(const AfkDetectorConfig& config, AfkMatchFlags flags,
                                                 platform::engine::Runtime& runtime, AfkDetectorHost& host);
  ~AfkDetector() override;
  AfkDetector(const AfkDetector&) = delete;
  AfkDetector& operator=(const AfkDetector&) = delete;

  // The verdict: the player is away from the keyboard.
  bool IsAfk(int playerIndex) const;
  // A move of the player (a summon, merge, hero spell, power-up, emoji or a
  // tap on the warning panel): the idle warnings start over.
  void PlayerAction(int playerIndex) override;
  // A known player joined the running match again: watched from now on.
  void SetPlayerConnected(int playerIndex);
  // Ends the checks.
  void Stop();

  // Read-outs for the end of the match and for tests.
  int IdleWarnings(int playerIndex) const;
  bool SummonWarningSent(int playerIndex) const;
  bool PartnerWarned() const { return otherUserWarned_; }

  // One round of checks (run by the repeating timer).
  void CheckAfk();

 private:
  AfkDetector(const AfkDetectorConfig& config, AfkMatchFlags flags, platform::engine::Runtime& runtime,
              AfkDetectorHost& host);
  void CheckAfkForPlayer(int i);
  void SendWarning(int i, AfkWarnTypes type);
  void SetAfk(int i, AfkWarnTypes type);
  void DebugLog(const std::string& message) const;
  int64_t Now() const;
  static bool Valid(int i) { return i == 0 || i == 1; }

  AfkDetectorConfig config_;
  AfkMatchFlags flags_;
  platform::engine::Runtime& runtime_;
  AfkDetectorHost& host_;
  std::array<bool, 2> playerConnected_{false, false};
  std::array<int64_t, 2> playerConnectedTime_{0, 0};
  std::array<bool, 2> summonWarnSent_{false, false};
  std::array<int64_t, 2> lastActionTime_{0, 0};
  std::array<bool, 2> afkPenalty_{false, false};
  std::array<int, 2> currentWarnCount_{0, 0};
  int64_t matchStartedTime_ = 0;
  platform::tween::Tween checkLoop_;
  bool otherUserWarned_ = false;
};

}  // namespace battle::flow
