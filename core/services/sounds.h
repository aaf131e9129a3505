// The menu's sounds as the meta-game managers play them (a tap, a page
// turn, a purchase): a clip of the menu's audio, or the error sound. The
// managers hold one and never reach the audio or the widget kit themselves;
// core/assets provides the one over the audio manager, a test its own.
#pragma once

#include <string_view>

namespace core {

class MenuSounds {
 public:
  virtual ~MenuSounds() = default;
  virtual void Play(std::string_view clip, bool error = false) = 0;
  void Click() { Play("click"); }
};

}  // namespace core
