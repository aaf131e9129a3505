/*
 * Creates the deck page's object under a given parent, stretched to fill it, builds the panel
 * there with the manager and the emotes tab, then hands over the optional card information panel.
 */
#include "menu/economy/deck_page.h"

#include "gui/screen_parts.h"
#include "menu/economy/deck_building_panel.h"
#include "platform/engine/runtime.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace menu::economy {

using meta::economy::CardInfoScreen;
using meta::economy::DeckBuildingManager;
using meta::economy::FlowSource;

namespace ui = platform::ui;

DeckBuildingPanel* BuildDeckPage(platform::engine::Runtime& runtime, FlowSource, ui::RectTransform& parent,
                                 DeckBuildingManager& manager, client::EmojiDeckManager* emojis,
                                 CardInfoScreen* cardInfo) {
  auto* holder = ui::CreateUiObject("DeckBuildingPanel", &parent);
  ui::Rt(*holder).Stretch();
  auto* panel = holder->AddComponent<DeckBuildingPanel>();
  panel->Build(ui::Rt(*holder), manager, emojis);
  panel->cardInfo = cardInfo;
  (void)runtime;
  // The panel is a component of the holder object, so the returned pointer owns nothing.
  return panel;
}

}  // namespace menu::economy
