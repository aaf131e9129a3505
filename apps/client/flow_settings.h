// The client's wiring of the menu's settings hub and player profile: the
// shell's open-URL seam (this client prints the address it would open),
// the help desk's screens, the clipboard, and the profile's shop link.
#pragma once

#include <functional>

#include "meta/economy/menu_economy.h"

namespace client {
class ConnectionManager;
}
namespace platform::engine {
class Runtime;
}
namespace menu::shell {
class SettingsMenu;
class UIManager;
}  // namespace menu::shell

namespace apps::client {

// Opens the gems not-enough popup with its dimmer; its accept runs `closing`
// and then goes to the shop's gems. Over the season pass screen the popup
// sorts above the pass's canvas.
std::function<void(std::function<void()> closing)> GemsPopupOpener(bool overSeasonPass);

void BuildSettingsAndProfile(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
                             menu::shell::UIManager& shell, menu::shell::SettingsMenu& settingsMenu);

}  // namespace apps::client
