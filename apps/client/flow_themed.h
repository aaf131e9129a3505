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
// its hooks into the shell (popup queue, floating texts, page swiping, gems)
// and the event's screens over the menu (pass road, collection, quest tab in
// the quest screen, completed-set popup, premium pass popups), then runs its
// start-up and binds what the start-up leaves to the screens.
void BuildThemedEventScene(platform::engine::Runtime& runtime, meta::economy::FlowSource flow);

// The autoplay's visit: the player's themed state at each menu arrival, and
// once per run, as the event's buttons would: scene 6 loaded, one spin with
// its real grant (balances before and after), the pass road opened and its
// claimable reward tapped, the quest tab opened and a finished quest claimed,
// the collection opened (a full set exchanged), the screen closed. Frame()
// is true while the visit takes the frame.
class ThemedEventVisitor {
 public:
  // At a menu arrival: the themed state the player's data holds.
  void Arrival(const std::function<void(const std::string&)>& step) const;
  bool Frame(const std::function<void(const std::string&)>& step,
             const std::function<void(const std::string&)>& shot);

 private:
  enum class State { NotSeen, Spinning, PassRoad, PassClaiming, Quests, QuestClaiming, Collection, Exchanging, Closing, Seen };
  State state_ = State::NotSeen;
  int frames_ = 0;
  int32_t tier_ = -1, rarity_ = -1;
  bool premium_ = false;
  std::string before_, path_, pending_;
};

}  // namespace apps::client
