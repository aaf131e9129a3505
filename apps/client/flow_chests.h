// The menu's chest slots connected to the shell: the slot row on the battle
// page and its chest information popup as the ChestSlotManager's views, and
// the autoplay's visit that opens the chest a match put into a slot.
#pragma once

#include "client/client_screens.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace client {
class ConnectionManager;
}
namespace menu::shell {
class UIManager;
}
namespace platform::engine {
class Runtime;
}

namespace apps::client {

void BuildChestSlots(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
                     menu::shell::UIManager& shell);

// The autoplay's chest visit. Each menu arrival it reads the slots; a chest
// in a slot that was empty at the last arrival (a match's chest) is opened
// as a player would: its countdown started, then opened at once for gems
// after the confirmation, its chest popups tapped through (by the journey's
// reward popup visit, which runs before it). Frame() is true while the
// visit takes the frame.
class ChestSlotVisitor {
 public:
  using StepFn = std::function<void(const std::string&)>;
  // On each menu arrival: the slots listed, a new chest looked for.
  void Arrival(const StepFn& step);
  bool Frame(const StepFn& step);
  // True once the arrival found a chest to open and it is not opened yet.
  bool pending() const { return state_ != State::Idle && state_ != State::Done; }
  // Pending and not waiting for a popup that covers the slots (the arrival's
  // seven-day login among them), which the journey answers first.
  bool holdsTheMenu() const;

 private:
  enum class State { Idle, Open, Start, Gem, Confirm, Opening, Popups, Done };
  State state_ = State::Idle;
  bool seen_ = false;
  std::array<std::string, 4> ids_{};
  int32_t slot_ = -1;
  ::client::StepClock clock_;
  bool started_ = false;
  std::string chestId_;
  int64_t goldBefore_ = 0, gemsBefore_ = 0, price_ = -1;
};

}  // namespace apps::client
