// Building blocks shared by the login-reward screens (private to them): the
// season pass screen's (the kit's), with smaller button labels.
#pragma once

#include <cstdint>
#include <string>

#include "menu/progression/season_pass_parts.h"

namespace menu::liveops::login_parts {

using menu::progression::parts::Img;
using menu::progression::parts::Obj;
using menu::progression::parts::Show;
using menu::progression::parts::Txt;

using menu::progression::parts::Btn;
// The login screens' button labels, smaller than the season pass's.
inline constexpr float kLabelSize = 36;

// The card-count text of unit and hero rewards.
inline std::string CardAmountText(int32_t amount) {
  return "<size=35>x</size><size=40>" + std::to_string(amount) + "</size>";
}

// The unknown-card frame of a unit (0 to 3) or hero (4 to 7) reward by
// rarity; empty for a rarity outside Common to Legendary.
inline std::string UnknownCardFrame(bool isHero, int32_t rarity) {
  static const char* kRarity[] = {"common", "rare", "epic", "legendary"};
  if (rarity < 0 || rarity > 3) return {};
  return std::string(isHero ? "unknown_hero_card_" : "unknown_unit_card_") + kRarity[rarity];
}

}  // namespace menu::liveops::login_parts
