// The main menu's ties to the live flow controller and the economy's
// managers, as the client builds them in the menu scene.
#pragma once

#include <functional>

namespace client {
class ConnectionManager;
}

namespace menu::shell {

class UIManager;

// The arrival's feature starts and the queue's promotion popups over the
// flow controller `flow` returns (null between a restart's two) and the
// scene's economy managers.
void WireMenuArrival(UIManager& shell, std::function<client::ConnectionManager*()> flow);

}  // namespace menu::shell
