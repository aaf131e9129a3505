// The battle screen's round-trip display: the "RTT: <ms>ms" text and the
// high-latency icon. What drives them (the session's round trip every
// tenth of a second) sits with the session's networking; the screen asks
// it to start and stop through two hooks.
#pragma once

#include <functional>
#include <string>

#include "platform/tween/tween.h"

namespace platform::engine {
class GameObject;
}
namespace platform::ui {
class RectTransform;
class Text;
}  // namespace platform::ui

namespace battle::screen {

class PingIndicator {
 public:
  platform::ui::Text* latencyText = nullptr;
  platform::engine::GameObject* latencyIcon = nullptr;

  // Builds the text and the icon under `parent` (the text off, the icon hidden).
  void Build(platform::ui::RectTransform* parent);
  void SetLatencyTextVisible(bool visible);
  void SetLatencyText(const std::string& text);
  bool IsIconShown() const;
  // Scales the icon to 0 over 0.1 s (back-in), then hides it.
  void HideIcon();
  // Shows the icon at 0.7 and scales it to 1 over 0.2 s (back-out).
  void ShowIcon();

  // Set by the session's networking: (re)start and stop the display.
  std::function<void()> initialize, destroyPingTween;
  void Initialize() {
    if (initialize) initialize();
  }
  void DestroyPingTween() {
    if (destroyPingTween) destroyPingTween();
  }
  // Stops the icon's tween (the screen goes).
  void Stop() { iconTween_.Kill(); }

 private:
  platform::tween::Tween iconTween_;
  bool hiding_ = false;
};

}  // namespace battle::screen
