// The desktop's way out of the menu: Escape there asks "Quit the game?";
// YES ends the client (the Runtime's quit), NO or Escape again closes the
// question. A phone has no such question: its back button leaves the app
// through the system.
//
// Widgets: "QuitCanvas/QuitPopup" with "Text", "YesButton" and "NoButton".
#pragma once

#include <cstdint>
#include <functional>

#include "platform/engine/behaviour.h"

namespace battle::screen {
class BattleUIManager;
}

namespace client {

class QuitPopup final : public platform::engine::Behaviour {
 public:
  // Above the menu and its panels, below the error popup.
  static constexpr int kSortingOrder = 250;

  void Build();
  // Escape: opens the question, or closes it when it is open.
  void Toggle();
  void Close();
  bool shown() const;

 protected:
  void OnDestroy() override;

 private:
  platform::engine::GameObject *canvas_ = nullptr, *popup_ = nullptr;
};

// A panel or page that Escape closes, put on its root object: while that
// object is shown, Escape runs `close` instead of asking to quit. The one
// shown last is on top and closes first.
class BackKeyCloses final : public platform::engine::Behaviour {
 public:
  std::function<void()> close;
  // The shown one on top, null when none.
  static BackKeyCloses* Top();

 protected:
  void OnEnable() override;

 private:
  uint64_t shownAt_ = 0;
};

// The desktop's Escape key (the phone's back button) on what is shown: the
// top panel's close (BackKeyCloses), then the menu's quit question
// (`menuQuestion`, null outside the menu), or in a match
// the battle screen's surrender question (none in co-op, where there is no
// surrender); an open question closes instead. False when nothing took it.
bool OnBackKey(QuitPopup* menuQuestion, battle::screen::BattleUIManager* battleScreen);

}  // namespace client
