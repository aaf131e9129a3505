// The journey's claims once a match has been played: a daily quest the
// match completed, claimed from the quest screen as a person claims it.
#pragma once

#include "client/client_screens.h"

#include <cstdint>
#include <functional>
#include <string>

namespace apps::client {

// Once per run, after the journey's match: the quest screen opened from the
// battle page, its daily tab, the first row whose CLAIM takes the tap
// claimed once the backend has answered, the change in gold, gems and pass
// tokens printed (pass tokens that did not rise by the quest's reward fail it), then closed.
// While the beginner quests run (the daily list locked) the current one,
// when done, is claimed from the career tab instead. A quest the player data
// holds as done with no claim to tap fails the journey. Frame() is true while it takes the frame.
class QuestClaimVisitor {
 public:
  bool Frame(const std::function<void(const std::string&)>& step,
             const std::function<void(const std::string&)>& shot);
  bool done() const { return state_ == State::Seen; }

 private:
  enum class State { NotSeen, Open, Claiming, BeginnerOpen, BeginnerClaiming, Seen };
  State state_ = State::NotSeen;
  ::client::StepClock clock_;
  std::string row_, description_;
  int64_t gold_ = 0, gems_ = 0, tokens_ = 0, reward_ = 0;
  int32_t beginnerIndex_ = 0;
  int completedBefore_ = 0;
};

}  // namespace apps::client
