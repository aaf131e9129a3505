// The economy's managers of the main-menu scene, as the client builds them
// on every arrival in the menu: the currencies, the co-op chest keys, the
// shop and the promotions. They reach the backend through the live flow
// controller's actions and read its applied lobby tables.
#pragma once

#include <functional>

#include "meta/economy/economy_context.h"
#include "meta/economy/controller_seam.h"

namespace core {
class User;
}
namespace platform::engine {
class Runtime;
}

namespace meta::economy {

// The context the menu managers read, over the player and the live controller.
EconomyContext MakeEconomyContext(FlowSource flow, PlayerSource player);

// Creates the managers' objects in the scene being built, with the scene's
// manager hub when it has none.
void BuildMenuEconomy(platform::engine::Runtime& runtime, FlowSource flow, PlayerSource player);

// After each menu load: the player model's menu set-up over the scene's hub
// (the card collection, the promotions and their counters, the shop badge).
// False when there is no player or no hub.
bool StartMenuEconomy(core::User* player);

}  // namespace meta::economy
