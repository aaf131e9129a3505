// The menu's shop page connected to the shell: the tiles, the purchase
// confirmation and the roulette's spin screen as the shop manager's views,
// and the promotions' shop items, popup, carousel and side icons as the
// promotion manager's views.
#pragma once

#include <functional>

namespace client {
class ConnectionManager;
}
namespace menu::shell {
class UIManager;
}
namespace platform::engine {
class Runtime;
}

namespace mtd::client {

// After the menu's economy is built (meta::economy::BuildMenuEconomy).
void BuildShop(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
               menu::shell::UIManager& shell);

}  // namespace mtd::client
