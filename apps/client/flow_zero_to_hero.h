// The zero-to-hero event as the phone's flow builds it: its manager under
// the menu's EventManager (so the day-end refresh reaches it) and its tab in
// the quest screen; and the autoplay's visit of the tab.
#pragma once

#include "client/client_screens.h"

#include <cstdint>
#include <functional>
#include <string>

#include "meta/economy/menu_economy.h"

namespace client {
class ConnectionManager;
}
namespace platform::engine {
class GameObject;
class Runtime;
}  // namespace platform::engine
namespace menu::shell {
class UIManager;
}

namespace apps::client {

// Builds the event under `events` (the menu's EventManager object, before
// its manager wakes) into the quest screen's tab; `openCardInfo` opens a
// unit's (true) or hero's (false) card information. Nothing without a quest
// screen.
void BuildZeroToHero(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
                     menu::shell::UIManager& shell,
                     platform::engine::GameObject& events, std::function<void(int32_t, bool)> openCardInfo);

// The autoplay's once-per-run visit: the quest screen opened on the
// zero-to-hero tab, its days, missions and points told; a claimable mission
// claimed (tapped twice, as an impatient player), then the first road
// reward within reach claimed through its pin, then the screen closed. The
// reward screens a claim opens are the journey's own reward visit's; this
// waits for them. Frame() is true while the visit takes the frame.
//
// The tab's picture taken while a queued popup covers it (the themed
// event's started popup waits for the themed visit's "Go!") is taken again
// by PictureFrame() once the visit is over and no queued popup covers the
// screens: the tab opened, pictured and closed, with no visit step of its own
// (the journey calls it only with --shots). True while it takes the frame.
class ZeroToHeroVisitor {
 public:
  bool Frame(const std::function<void(const std::string&)>& step, const std::function<void(const std::string&)>& shot);
  bool PictureFrame(const std::function<void(const std::string&)>& shot);

 private:
  enum class State { NotSeen, Opening, Looking, MissionClaiming, RewardClaiming, Closing, Seen };
  enum class Picture { None, Owed, Opening, Looking, Taken };
  State state_ = State::NotSeen;
  Picture picture_ = Picture::None;
  int mission_ = -1, reward_ = -1;
  ::client::StepClock clock_;
  int64_t gold_ = 0, gem_ = 0, points_ = 0;
};

}  // namespace apps::client
