// The economy's managers of the main-menu scene, as the client builds them
// on every arrival in the menu: the currencies, the co-op chest keys, the
// shop and the promotions. They reach the backend through the live flow
// controller's actions.
#pragma once

#include <functional>

namespace client {
class MenuActions;
}
namespace platform::engine {
class Runtime;
}

namespace meta::economy {

// The live controller's actions; null between a restart's two controllers.
using ActionsSource = std::function<client::MenuActions*()>;

// Creates the managers' objects in the scene being built.
void BuildMenuEconomy(platform::engine::Runtime& runtime, const ActionsSource& actions);

}  // namespace meta::economy
