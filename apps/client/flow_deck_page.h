// The menu's deck page as the flow wires it, and (flow_deck_page.cpp) the
// journey's visits of the deck page and the card panel.
#pragma once

namespace menu::shell {
class UIManager;
}
namespace meta::economy {
class DeckBuildingPanel;
class DeckBuildingManager;
}  // namespace meta::economy

namespace mtd::client {

// The deck page on the strip: the page switches reach its slot selection,
// counts, scroll, tabs and faction reveal; its badges reach the switch bar.
void ConnectDeckPage(menu::shell::UIManager& shell, meta::economy::DeckBuildingPanel& page,
                     meta::economy::DeckBuildingManager& manager);

}  // namespace mtd::client
