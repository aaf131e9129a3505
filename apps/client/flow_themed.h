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

// Builds the themed event's controller with its entry on the events page,
// its screens over the menu (roulette, shop, navigation bar, rules, the
// started and announcement popups in the shell's queue) and its hooks into
// the shell (popup queue, floating texts, page swiping, gems), then runs its
// start-up. The pass, quest and collection screens are not mounted yet: their
// managers drive views that show nothing.
void BuildThemedEventScene(platform::engine::Runtime& runtime, meta::economy::FlowSource flow);

// The autoplay's visit: the player's themed state at each menu arrival, and
// once per run: scene 6 loaded, the event opened, its roulette screen from
// the bar and one spin from its button with the real grant (balances before
// and after; "themed_roulette.png" of the spin screen), the shop screen from
// the bar, then the claimable pass reward claimed. Frame() is true while the
// visit takes the frame; `shot` may be empty.
class ThemedEventVisitor {
 public:
  // At a menu arrival: the themed state the player's data holds.
  void Arrival(const std::function<void(const std::string&)>& step) const;
  bool Frame(const std::function<void(const std::string&)>& step,
             const std::function<void(const std::string&)>& shot = {});

 private:
  enum class State { NotSeen, Opening, Spinning, Reveal, Shop, ShopShown, Claiming, Advert, Seen };
  State state_ = State::NotSeen;
  int frames_ = 0;
  std::string before_;
};

}  // namespace apps::client
