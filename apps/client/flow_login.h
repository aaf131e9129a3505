// The menu's login rewards as the phone's flow builds them: the seven-day
// login (popup in the arrival queue, mini icon) and the daily login on the
// settings hub's daily-login page, both under the menu's EventManager so the
// day-end refresh reaches them; and the autoplay's visit of both.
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
class Runtime;
}
namespace menu::shell {
class UIManager;
}

namespace apps::client {

// `openCardInfo` opens a unit's (true) or hero's (false) card information.
void BuildLoginRewards(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
                       menu::shell::UIManager& shell,
                       std::function<void(int32_t, bool)> openCardInfo);

// What the player holds of both, as the menu's arrival lists it.
std::string LoginRewardsLine();

// The autoplay's once-per-run visit: the seven-day popup the arrival showed,
// its day claimed and the popup closed, a passive event's popup the queue
// shows next closed with its button; then the settings hub's daily-login
// page and its claimable day claimed. The reward screens a claim opens are
// the journey's own reward visit's; this waits for them. Frame() is true
// while the visit takes the frame.
//
// The daily-login page's picture taken while a queued popup covers it is
// taken again by PictureFrame() once the visit is over and no queued popup
// covers the screens: the page opened from the settings hub, pictured and
// closed with the hub, with no visit step of its own (the journey calls it
// only with --shots). True while it takes the frame.
class LoginRewardsVisitor {
 public:
  bool Frame(const std::function<void(const std::string&)>& step, const std::function<void(const std::string&)>& shot);
  bool PictureFrame(const std::function<void(const std::string&)>& shot);
  // A seven-day reward owed with no popup at arrival, taken late as a person
  // does: its mini icon tapped, then the popup's claim (the journey calls it
  // once its other visits are over). True while it takes the frame.
  bool SevenDayFrame(const std::function<void(const std::string&)>& step,
                     const std::function<void(const std::string&)>& shot);
  // The seven-day popup the queue shows later in the visit, over whatever
  // the journey has open: claimed and closed where it comes, then the visit
  // it interrupted goes on. True while it takes the frame.
  bool QueuedSevenDayFrame(const std::function<void(const std::string&)>& step,
                           const std::function<void(const std::string&)>& shot);
  bool sevenDayOwed() const { return sevenDayOwed_; }

 private:
  enum class State {
    NotSeen,
    SevenDayIcon,
    SevenDayClaiming,
    SevenDayClosing,
    PassiveClosing,
    DailyOpening,
    DailyClaiming,
    DailyClosing,
    Seen
  };
  enum class Picture { None, Owed, Opening, Taken };
  State state_ = State::NotSeen;
  // Where a late seven-day popup's claim goes back to once it is closed.
  State resume_ = State::Seen;
  Picture picture_ = Picture::None;
  int day_ = 0;
  bool iconTapped_ = false, sevenDayOwed_ = false, late_ = false;
  ::client::StepClock clock_, pictureClock_, lateClock_;
  int64_t gold_ = 0, gem_ = 0;
};

}  // namespace apps::client
