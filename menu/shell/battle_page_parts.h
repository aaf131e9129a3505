// The battle page's widgets beyond its central panel, as the client builds
// them in the menu scene: the top bar and the currency bar, the co-op chest
// button with its claim popup on the scene's co-op reward manager, and the
// not-enough popup the unit information panels and the popup queue open.
#pragma once

#include <functional>

namespace client {
class ConnectionManager;
}
namespace platform::engine {
class Runtime;
}

namespace menu::shell {

class UIManager;

// After the page's other builders (it finds the quest button and the unit
// information panels they made).
void BuildBattlePageParts(platform::engine::Runtime& runtime, std::function<client::ConnectionManager*()> flow,
                          UIManager& shell);

}  // namespace menu::shell
