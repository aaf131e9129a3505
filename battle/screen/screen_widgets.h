// The battle screen's widgets: the kit's anchored node, image and label
// (gui/widgets.h), a button in the battle art's look, and the drawing layers.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "battle/screen/battle_art.h"
#include "gui/widgets.h"
#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace battle::screen {

// Turns `go` on or off unless it already is (a null object is left alone).
using gui::parts::Show;

}  // namespace battle::screen

namespace battle::screen::widgets {

// The kit's anchored builders (gui/widgets.h).
using gui::parts::AddImage;
using gui::parts::AddLabel;
using gui::parts::Node;

// A button with the battle art's glossy face.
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
