// Small builders for the battle screen's widgets: a rectangle node with
// anchors, an image, a label and a button on it.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "battle/screen/battle_art.h"
#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace battle::screen {

// Turns `go` on or off unless it already is (a null object is left alone).
inline void Show(platform::engine::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}

}  // namespace battle::screen

namespace battle::screen::widgets {

inline platform::engine::GameObject* Node(const std::string& name, platform::ui::RectTransform* parent,
                                          platform::Vector2 anchorMin, platform::Vector2 anchorMax,
                                          platform::Vector2 position = {}, platform::Vector2 size = {}) {
  platform::engine::GameObject* go = platform::ui::CreateUiObject(name, parent);
  platform::ui::RectTransform& rt = platform::ui::Rt(*go);
  rt.SetAnchors(anchorMin, anchorMax);
  rt.SetAnchoredPosition(position);
  rt.SetSizeDelta(size);
  return go;
}

inline platform::ui::Image* AddImage(platform::engine::GameObject* go, const std::string& sprite,
                                     platform::Color colour, bool raycast = false) {
  auto* image = go->AddComponent<platform::ui::Image>();
  image->SetSprite(sprite);
  image->SetColor(colour);
  image->raycastTarget = raycast;
  return image;
}

inline platform::ui::Text* AddLabel(platform::ui::RectTransform* parent, const std::string& name,
                                    const std::string& text, float size,
                                    platform::Color colour = platform::Color::white()) {
  platform::engine::GameObject* go = Node(name, parent, {0, 0}, {1, 1});
  auto* t = go->AddComponent<platform::ui::Text>();
  t->SetText(text);
  t->SetFontSize(size);
  t->SetColor(colour);
  t->raycastTarget = false;
  return t;
}

inline platform::ui::Button* AddButton(platform::engine::GameObject* go, platform::Color colour,
                                       std::function<void()> onClick) {
  // Glossy with the game's art, the plain round shape without it.
  const bool art = ArtLoaded(platform::ui::UiSystem::Current().sprites());
  auto* image = AddImage(go, art ? kButtonSprite : kRoundSprite, colour, true);
  if (art) image->type = platform::ui::Image::Type::Sliced;
  auto* b = go->AddComponent<platform::ui::Button>();
  if (onClick) b->onClick.AddListener(std::move(onClick));
  return b;
}

// The battle scene's drawing layers, lowest first: the screen, the
// tutorial's guides over it, and popups over both, so a popup is always
// above whatever it covers.
enum class BattleLayer : int { Screen = 0, Tutorial = 50, Popup = 60 };

// Draws `go` and its subtree as a layer of its own (a nested canvas).
inline void SetLayer(platform::engine::GameObject* go, BattleLayer layer) {
  auto* canvas = go->GetComponent<platform::ui::Canvas>();
  if (!canvas) canvas = go->AddComponent<platform::ui::Canvas>();
  canvas->sortingOrder = static_cast<int>(layer);
  canvas->overrideSorting = !canvas->isRootCanvas();
}

}  // namespace battle::screen::widgets
