// The count badges every tab, tile and button with a counter carries: a
// green, a red and a purple count, the red "new" label and a small hint
// bubble. Pure display: the callers keep the counts.
#pragma once

#include <string>

#include "platform/base/math.h"
#include "platform/engine/behaviour.h"

namespace platform::ui {
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::shell {

class NotifBadgeHandler final : public platform::engine::Behaviour {
 public:
  // Builds the four badges and the hint bubble on this object's rect
  // (all hidden), at the corners of a `size` box.
  void Build(platform::Vector2 size);

  // Counts below 1 hide the badge and its text; otherwise both show the count.
  void SetGreenBadge(int count);
  void SetRedBadge(int count);
  void SetPurpleBadge(int count);
  // A count above 0 hides the green badge; the label shows exactly then.
  void SetRedLabel(int count);
  // The badge objects only.
  void SetGreenBadge(bool active);
  void SetRedBadge(bool active);
  void SetPurpleBadge(bool active);
  // True hides the green badge first.
  void SetRedLabel(bool isActive);
  bool isNewLabelActive() const;
  void SetGreenBadgePosition(platform::Vector2 position);
  void SetRedBadgePosition(platform::Vector2 position);
  void SetPurpleBadgePosition(platform::Vector2 position);
  void SetRedLabelPosition(platform::Vector2 position);
  void ActivateToolTip(bool isActive);
  // The hint bubble's words ("NEW!" until set).
  void SetToolTipText(const std::string& text);

  platform::engine::GameObject *GreenBadge = nullptr, *RedBadge = nullptr, *PurpleBadge = nullptr,
                               *RedLabel = nullptr, *toolTip = nullptr;
  platform::ui::Text *greenBadgeText = nullptr, *redBadgeText = nullptr, *purpleBadgeText = nullptr,
                     *toolTipText = nullptr;
};

// The handler on `parent` (a new "Badges" child filling it), built.
NotifBadgeHandler& AddNotifBadgeHandler(platform::ui::RectTransform& parent, platform::Vector2 size);

}  // namespace menu::shell
