// The themed event's scene (scene 6) as the phone's flow builds it over the
// main menu, and the autoplay's visit of it.
#pragma once

#include <functional>
#include <string>

#include "meta/economy/menu_economy.h"

namespace platform::engine {
class Runtime;
}

namespace apps::client {

// Builds the themed event's controller with its entry on the events page and
// its hooks into the shell (popup queue, floating texts, page swiping, gems),
// then runs its start-up. The event's screens come with their own issue; until
// then each manager drives a view that shows nothing.
void BuildThemedEventScene(platform::engine::Runtime& runtime, meta::economy::FlowSource flow);

// The autoplay's visit: the player's themed state at each menu arrival, and
// once per run, as the event's buttons would: scene 6 loaded, one spin with
// its real grant (balances before and after), the claimable pass reward
// claimed. Frame() is true while the visit takes the frame.
class ThemedEventVisitor {
 public:
  // At a menu arrival: the themed state the player's data holds.
  void Arrival(const std::function<void(const std::string&)>& step) const;
  bool Frame(const std::function<void(const std::string&)>& step);

 private:
  enum class State { NotSeen, Spinning, Claiming, Advert, Seen };
  State state_ = State::NotSeen;
  int frames_ = 0;
  std::string before_;
};

}  // namespace apps::client
