// Building blocks the board screens share (the leaderboards and the mini
// tournament; private to them).
#pragma once

#include <string>

#include "gui/screen_parts.h"
#include "platform/base/math.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace meta::liveops::board {

// A text of `box` at `at` under `parent`.
inline platform::ui::Text* TextAt(const std::string& name, platform::ui::RectTransform& parent, const std::string& text,
                                  float size, platform::Vector2 box, platform::Vector2 at) {
  auto* t = gui::parts::Label(name, parent, text, size, box, at.y);
  platform::ui::Rt(t->gameObject()).SetAnchoredPosition(at);
  return t;
}

// An empty picture of `size` at `at` under `parent`.
inline platform::ui::Image* Picture(const std::string& name, platform::ui::RectTransform& parent,
                                    platform::Vector2 size, platform::Vector2 at) {
  auto* o = platform::ui::CreateUiObject(name, &parent);
  platform::ui::Rt(*o).SetSizeDelta(size);
  platform::ui::Rt(*o).SetAnchoredPosition(at);
  return o->AddComponent<platform::ui::Image>();
}

}  // namespace meta::liveops::board
