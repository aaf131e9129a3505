// What the economy's menu managers read of the client flow: the player, the
// live flow controller's backend actions, the applied lobby tables and the
// player's arenas. Each reading may be unset or answer null (between a
// restart's two controllers); a manager then does nothing that needs it.
#pragma once

#include <cstdint>
#include <functional>

namespace backend::actions {
class MenuActions;
}
namespace backend::lobby {
struct LobbyTables;
}
namespace core {
class User;
}

namespace meta::economy {

// The player model the menu's managers read and write, as the flow that
// builds the menu hands it over; null when there is no player.
using PlayerSource = std::function<core::User*()>;

inline core::User* PlayerOf(const PlayerSource& player) { return player ? player() : nullptr; }

struct EconomyContext {
  PlayerSource player{};
  std::function<backend::actions::MenuActions*()> actions{};
  std::function<const backend::lobby::LobbyTables*()> tables{};
  // The arenas as indexes counted from 0 (ArenaManager.currentArena and
  // currentHighestArena) and the first league arena's index.
  std::function<int32_t()> currentArena{}, currentHighestArena{}, leagueArenaIndex{};

  core::User* Player() const { return PlayerOf(player); }
  backend::actions::MenuActions* Actions() const { return actions ? actions() : nullptr; }
  const backend::lobby::LobbyTables* Tables() const { return tables ? tables() : nullptr; }
  int32_t CurrentArena() const { return currentArena ? currentArena() : 0; }
  int32_t CurrentHighestArena() const { return currentHighestArena ? currentHighestArena() : 0; }
  int32_t LeagueArenaIndex() const { return leagueArenaIndex ? leagueArenaIndex() : 0; }
};

}  // namespace meta::economy
