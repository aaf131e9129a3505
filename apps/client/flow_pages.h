// The journey's walk over the menu's five pages as a finger does it: by
// swipes of the page strip, then by the bottom bar's buttons.
#pragma once

#include "client/client_screens.h"

#include <functional>
#include <string>

namespace apps::client {

// Whether the page strip rests on its current page with its move over, or
// a screen over it has switched its pages off.
bool StripSettled();

// Once per run, from the battle page: swipes to the deck page and the shop,
// back across to the events and social pages, then the bar's five buttons
// in turn, ending on the battle page. Each move waits (with a time limit)
// for the strip to rest on the page it aims at and prints one line ("pages:
// swipe Battle -> DeckBuilding"); a move the strip does not follow fails the
// journey. Frame() is true while the walk takes the frame; `shot` pictures
// each page once ("page_shop.png", ...).
class PagesVisitor {
 public:
  bool Frame(const std::function<void(const std::string&)>& step,
             const std::function<void(const std::string&)>& shot);
  bool done() const { return move_ >= kMoves; }

 private:
  static constexpr int kMoves = 11;
  int move_ = 0;
  bool moving_ = false;
  ::client::StepClock clock_;
  int pictured_ = 0;  // a bit a page
};

}  // namespace apps::client
