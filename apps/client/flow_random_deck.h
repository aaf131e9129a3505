// The main menu's random-deck event panel as the phone's flow builds it:
// the live-ops manager connected to the shell (event matches, page swiping,
// the shop, the events page after a match), the deck page's card panel and a
// chest information popup of its own.
#pragma once

#include <functional>

namespace client {
class ConnectionManager;
}
namespace meta::economy {
class DeckBuildingManager;
}
namespace menu::liveops {
class RandomKravoManager;
}
namespace menu::shell {
class UIManager;
}
namespace platform::engine {
class Runtime;
}

namespace apps::client {

menu::liveops::RandomKravoManager& BuildRandomDeckEvent(platform::engine::Runtime& runtime,
                                                        std::function<::client::ConnectionManager*()> flow,
                                                        menu::shell::UIManager& shell,
                                                        meta::economy::DeckBuildingManager& deckBuilding);

}  // namespace apps::client
