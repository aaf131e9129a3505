// Building blocks of the live-ops screens' looks (private to them): the
// season pass screen's, with the live-ops buttons' smaller labels.
#pragma once

#include <string>

#include "menu/progression/season_pass_parts.h"

namespace meta::liveops::parts {

using progression::parts::After;
using progression::parts::Img;
using progression::parts::Obj;
using progression::parts::Show;
using progression::parts::Tweens;
using progression::parts::Txt;

inline platform::ui::Button* Btn(const std::string& name, platform::ui::RectTransform& parent, platform::Vector2 size,
                                 platform::Vector2 position, platform::Color colour, const std::string& label = {}) {
  return progression::parts::Btn(name, parent, size, position, colour, label, 36);
}

}  // namespace meta::liveops::parts
