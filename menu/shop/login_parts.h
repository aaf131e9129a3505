// Building blocks shared by the login-reward screens (private to them).
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/math.h"
#include "platform/engine/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace menu::shop::login_parts {

// The other builders here create their objects through this one, so a change to its defaults
// reaches images, texts and buttons alike.
inline platform::engine::GameObject* Obj(const std::string& name, platform::ui::RectTransform& parent,
                                         platform::Vector2 size, platform::Vector2 position = {}) {
  auto* o = platform::ui::CreateUiObject(name, &parent);
  platform::ui::Rt(*o).SetSizeDelta(size);
  platform::ui::Rt(*o).SetAnchoredPosition(position);
  return o;
}

// Raycasts are off unless asked for, so a decorative image does not take clicks meant for a button
// beneath it.
inline platform::ui::Image* Img(const std::string& name, platform::ui::RectTransform& parent, platform::Vector2 size,
                                platform::Vector2 position, platform::Color colour, bool raycast = false) {
  auto* image = Obj(name, parent, size, position)->AddComponent<platform::ui::Image>();
  image->SetColor(colour);
  image->raycastTarget = raycast;
  return image;
}

inline platform::ui::Text* Txt(const std::string& name, platform::ui::RectTransform& parent, const std::string& text,
                               float fontSize, platform::Vector2 size, platform::Vector2 position = {}) {
  auto* t = Obj(name, parent, size, position)->AddComponent<platform::ui::Text>();
  t->SetText(text);
  t->SetFontSize(fontSize);
  // Needed for size tags such as those from CardAmountText, which would otherwise show as plain
  // characters.
  t->SetRichText(true);
  t->raycastTarget = false;
  return t;
}

inline platform::ui::Button* Btn(const std::string& name, platform::ui::RectTransform& parent, platform::Vector2 size,
                                 platform::Vector2 position, platform::Color colour, const std::string& label = {}) {
  // The image is made a raycast target because the button receives its clicks through it.
  auto* image = Img(name, parent, size, position, colour, true);
  auto* b = image->gameObject().AddComponent<platform::ui::Button>();
  // The label fills the button's size. With an empty label no "Label" child exists, so a lookup by
  // that name finds nothing.
  if (!label.empty()) Txt("Label", platform::ui::Rt(image->gameObject()), label, 36, size);
  return b;
}

inline void Show(platform::engine::GameObject* o, bool shown) {
  // Null is accepted, and an unchanged state skips SetActive. The test reads the object's own
  // flag, not whether its parents are active.
  if (o && o->activeSelf() != shown) o->SetActive(shown);
}

// The card-count text of unit and hero rewards.
inline std::string CardAmountText(int32_t amount) {
  // An amount of 12 gives "<size=35>x</size><size=40>12</size>".
  return "<size=35>x</size><size=40>" + std::to_string(amount) + "</size>";
}

// The unknown-card frame of a unit (0 to 3) or hero (4 to 7) reward by
// rarity; empty for a rarity outside Common to Legendary.
inline std::string UnknownCardFrame(bool isHero, int32_t rarity) {
  static const char* kRarity[] = {"common", "rare", "epic", "legendary"};
  // Must stay ahead of the array access, which has four entries.
  if (rarity < 0 || rarity > 3) return {};
  // Heroes use the same 0 to 3 range, as only the prefix differs: true with 2 gives
  // "unknown_hero_card_epic".
  return std::string(isHero ? "unknown_hero_card_" : "unknown_unit_card_") + kRarity[rarity];
}

}  // namespace menu::shop::login_parts
