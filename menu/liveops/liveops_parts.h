// Building blocks of the live-ops screens' looks (private to them): the
// season pass screen's (the kit's), with the live-ops buttons' smaller labels.
#pragma once

#include <string>

#include "menu/progression/season_pass_parts.h"

namespace menu::liveops::parts {

using progression::parts::After;
using progression::parts::Img;
using progression::parts::Obj;
using progression::parts::Show;
using progression::parts::Tweens;
using progression::parts::Txt;

using progression::parts::Btn;
// The live-ops buttons' labels, smaller than the season pass's.
inline constexpr float kLabelSize = 36;

}  // namespace menu::liveops::parts
