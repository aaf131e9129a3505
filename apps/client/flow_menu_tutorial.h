// The main-menu tutorial as the phone's flow builds it: the scene's
// tutorial manager over the built menu, its analytics, and the tutorial
// events of the menu, the deck page, the card panel, the trophy road and the
// season pass routed to it. After the tutorial match it leads a new player
// through the deck page, the archer's power-up and back to battle; from 50
// trophies through the trophy road's first claim; from the third match to
// the user-name panel.
#pragma once

#include "client/client_screens.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform::engine {
class Runtime;
}
namespace menu::shell {
class UIManager;
}
namespace menu::economy {
class DeckBuildingPanel;
class UnitInfoPanel;
}  // namespace menu::economy

namespace apps::client {

// Builds the tutorial on the menu `shell` just built; the deck page and the
// card panel are the ones of that menu.
void BuildMenuTutorial(platform::engine::Runtime& runtime, menu::shell::UIManager& shell,
                       menu::economy::DeckBuildingPanel& deckPage, menu::economy::UnitInfoPanel& cardPanel);

// The journey's new-player tutorial, as a person follows it: each
// highlight the tutorial shows is tapped at its centre, landing on what the
// hit test finds there (the deck button, the archer, its upgrade, the card
// panel's close, the battle page's button), until the tutorial has unlocked
// the menu. Nothing when no tutorial is due. Frame() is true while it takes
// the frame; a highlight that shows nothing to tap within the limit fails
// the journey.
//
// The trophy-road tutorial (a menu load from 50 trophies on, until it is
// done) is followed the same way on whichever menu load it starts: its
// highlight on the trophy button tapped, then the road it opens closed by
// its close button (the journey claims no road level), which lets the
// tutorial give the menu's buttons back. TrophyFrame() is true while it
// takes the frame; holdsTheRoad() while the road is the tutorial's.
class MenuTutorialVisitor {
 public:
  bool Frame(const std::function<void(const std::string&)>& step,
             const std::function<void(const std::string&)>& shot);
  bool TrophyFrame(const std::function<void(const std::string&)>& step);
  bool done() const { return done_; }
  bool holdsTheRoad() const { return trophyActed_ >= 0; }
  // Whether the tutorial upgraded a card this run.
  bool upgraded() const { return upgraded_; }

 private:
  // The trophy tutorial's step the journey last acted on (-1: none running).
  int trophyStep_ = -1, trophyActed_ = -1;
  bool trophyFailed_ = false;
  ::client::StepClock trophyClock_;
  ::client::StepClock clock_;
  bool done_ = false, started_ = false, upgraded_ = false;
  int taps_ = 0;
  std::string lastTapped_;
  int32_t lastCounter_ = -1;
  std::string levelBefore_, copiesBefore_;
  int64_t goldBefore_ = 0;
};

}  // namespace apps::client
