// The menu's leaderboards and mini tournament connected to the shell: the
// trophy board's button on the trophy road, the tournament's side mini icon
// and the arrival's start of the tournament.
#pragma once

#include <cstdint>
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

namespace apps::client {

// `openCardInfo`: the deck page's card information for a profile's card
// (index, unit or hero); may be empty.
void BuildBoards(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
                 menu::shell::UIManager& shell, std::function<void(int32_t, bool)> openCardInfo);

}  // namespace apps::client
