// The main menu's events page as the phone's flow builds it (the shell's
// hooks connected), and the autoplay's visit of it.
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
namespace menu::shell {
class UIManager;
}

namespace apps::client {

// Builds the events page on the strip's events page and its panels over the menu.
void BuildEventsPage(platform::engine::Runtime& runtime, menu::shell::UIManager& shell,
                     std::function<::client::ConnectionManager*()> flow);

// The autoplay's once-per-run visit: the events page and its entries, the
// first started challenge's panel (the first one the player is not playing,
// else the one whose panel was opened last), a run entered and its deck
// saved, back to the battle page; a run in play is only shown (with
// `playMatch`, one joined on an earlier start is played on). Frame() is
// true while the visit takes the frame, done() once it is over. With
// `playMatch` the visit ends on the run's battle button instead (its event
// search), and `matchEventId()` names the event from then on.
//
// The page's picture taken while a queued popup covers it is taken again by
// PictureFrame() once the visit is over and no queued popup covers the
// screens: the events tab opened, pictured and left for the battle page, with
// no visit step of its own (the journey calls it only with --shots). True
// while it takes the frame.
class EventsPageVisitor {
 public:
  bool Frame(const std::function<void(const std::string&)>& step,
             const std::function<void(const std::string&)>& shot);
  bool PictureFrame(const std::function<void(const std::string&)>& shot);
  const std::string& matchEventId() const { return matchEventId_; }
  bool done() const { return state_ == State::Seen; }

  bool playMatch = false;

 private:
  enum class State { NotSeen, Opening, Panel, Joining, Deck, Saving, Closing, Seen };
  enum class Picture { None, Owed, Opening, Taken };
  // The frames of the visit's stretches, a few states each.
  bool OpenFrame(const std::function<void(const std::string&)>& step,
                 const std::function<void(const std::string&)>& shot);
  bool DeckFrame(const std::function<void(const std::string&)>& step,
                 const std::function<void(const std::string&)>& shot);
  bool Back();
  State state_ = State::NotSeen;
  Picture picture_ = Picture::None;
  int picks_ = 0, lockedShows_ = 0;
  ::client::StepClock clock_, pictureClock_;
  std::string matchEventId_;
};

}  // namespace apps::client
