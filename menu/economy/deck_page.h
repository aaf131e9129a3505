// The deck page as the main menu builds it: the deck-building screen under a
// page root, wired to the run's deck building manager (which draws it at
// each menu load), the emotes tab and, when one is given, the card
// information panel.
#pragma once

#include "meta/economy/menu_economy.h"

namespace client {
class EmojiDeckManager;
}
namespace platform::ui {
class RectTransform;
}

namespace meta::economy {
class CardInfoScreen;
class DeckBuildingManager;
}  // namespace meta::economy

namespace menu::economy {

using meta::economy::CardInfoScreen;
using meta::economy::DeckBuildingManager;
using meta::economy::FlowSource;

class DeckBuildingPanel;

// Builds the page (hidden) under `parent`. The page reaches the backend
// through `manager`, which reads the live flow source it was made with.
DeckBuildingPanel* BuildDeckPage(platform::engine::Runtime& runtime, FlowSource flow, platform::ui::RectTransform& parent,
                                 DeckBuildingManager& manager, client::EmojiDeckManager* emojis,
                                 CardInfoScreen* cardInfo = nullptr);

}  // namespace menu::economy
