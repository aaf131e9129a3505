// The menu's deck page as the flow wires it, and (flow_deck_page.cpp) the
// journey's visits of the deck page and the card panel.
#pragma once

namespace menu::shell {
class UIManager;
}
namespace menu::economy {
class DeckBuildingPanel;
}  // namespace menu::economy

namespace meta::economy {
class DeckBuildingManager;
}  // namespace meta::economy

namespace apps::client {

// The deck page on the strip: the page switches reach its slot selection,
// counts, scroll, tabs and faction reveal; its badges reach the switch bar.
void ConnectDeckPage(menu::shell::UIManager& shell, menu::economy::DeckBuildingPanel& page,
                     meta::economy::DeckBuildingManager& manager);

}  // namespace apps::client
