// The treasure hunt as the phone's flow builds it (its controller and screens
// connected to the shell's mini icon, popup queue, page swiping and rewarded
// ads, its editor data read from the data folder), and the autoplay's visit.
#pragma once

#include "client/client_screens.h"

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

// Builds the treasure hunt over the menu; `dataFolder` holds visuals/treasure_hunt_screen.json.
void BuildTreasureHunt(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
                       menu::shell::UIManager& shell, const std::string& dataFolder);

// The autoplay's once-per-run visit: the event opened from its icon (or its
// started popup), one spin, one shot, the quests tab read and a claim, then
// closed; each step shows the counts before and after. Frame() is true while
// the visit takes the frame.
class TreasureHuntVisitor {
 public:
  bool Frame(const std::function<void(const std::string&)>& step,
             const std::function<void(const std::string&)>& shot);
  bool done() const { return state_ == State::Seen; }

 private:
  enum class State { NotSeen, Opening, Spinning, ShootTab, Shooting, QuestTab, Quests, Claiming, Closing, Seen };
  struct Counts {
    int tokens = 0, balls = 0, gold = 0, gems = 0, opened = 0, spins = 0;
  };
  Counts Now() const;
  // The frames of the visit's stretches, a few states each.
  bool SpinFrame(const std::function<void(const std::string&)>& step,
                 const std::function<void(const std::string&)>& shot);
  bool QuestsFrame(const std::function<void(const std::string&)>& step,
                   const std::function<void(const std::string&)>& shot);
  bool Done();
  // "spins 1 -> 0, tokens ..., gems 50 -> 50".
  static std::string Change(const Counts& a, const Counts& b);
  State state_ = State::NotSeen;
  int claimRow_ = -1;
  ::client::StepClock clock_;
  Counts before_;
};

}  // namespace apps::client
