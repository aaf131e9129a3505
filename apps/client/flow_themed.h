// The themed event's scene (scene 6) as the phone's flow builds it over the
// main menu, and the autoplay's visit of it.
#pragma once

#include "client/client_screens.h"

#include <functional>
#include <string>

#include "meta/economy/menu_economy.h"

namespace client {
class ConnectionManager;
}
namespace platform::engine {
class Runtime;
}

namespace apps::client {

// Builds the themed event's controller with its entry on the events page,
// its screens over the menu (pass road, roulette, shop, collection,
// navigation bar, rules, the premium pass popups, the completed-set popup,
// the started and announcement popups in the shell's queue, and the quest
// tab in the quest screen) and its hooks into the shell (popup queue,
// floating texts, page swiping, gems), then runs its start-up and binds what
// the start-up leaves to the screens.
void BuildThemedEventScene(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow);

// The autoplay's visit: the player's themed state at each menu arrival, and
// once per run, as the event's buttons would: scene 6 loaded, the event
// opened from its started popup onto the pass road, the roulette screen from
// the bar and one spin from its button with the real grant (balances before
// and after; "themed_roulette.png" of the spin screen), the shop screen from
// the bar and back, the pass road's claimable reward tapped
// ("themed_pass.png"), the quest tab opened and a finished quest claimed, the
// collection opened (a full set exchanged), the screen closed, and the
// roulette's advert button. Frame() is true while the visit takes the frame;
// `shot` may be empty.
class ThemedEventVisitor {
 public:
  // At a menu arrival: the themed state the player's data holds.
  void Arrival(const std::function<void(const std::string&)>& step) const;
  bool Frame(const std::function<void(const std::string&)>& step,
             const std::function<void(const std::string&)>& shot = {});
  bool done() const { return state_ == State::Seen; }

 private:
  enum class State {
    NotSeen, Entering, Opening, Spinning, Reveal, Shop, ShopShown, PassRoad, PassClaiming, Quests, QuestClaiming,
    Collection, Exchanging, Closing, Advert, Leaving, Seen
  };
  // The frames of the visit's stretches, a few states each.
  bool OpenFrame(const std::function<void(const std::string&)>& step,
                 const std::function<void(const std::string&)>& shot);
  bool ShopPassFrame(const std::function<void(const std::string&)>& step,
                     const std::function<void(const std::string&)>& shot);
  bool QuestsFrame(const std::function<void(const std::string&)>& step,
                   const std::function<void(const std::string&)>& shot);
  bool CloseFrame(const std::function<void(const std::string&)>& step,
                  const std::function<void(const std::string&)>& shot);
  State state_ = State::NotSeen;
  ::client::StepClock clock_;
  int32_t tier_ = -1, rarity_ = -1;
  bool premium_ = false, entryTapped_ = false, eventsTab_ = false;
  std::string before_, path_, pending_;
};

}  // namespace apps::client
