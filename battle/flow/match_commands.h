// The player's commands to a running match, one row each: its name on the
// wire, its typed arguments as the screen posts them, the channel it travels
// on, what the client checks before it sends (and how the arguments are
// written), and the server's handler, which acts for the sender's own player
// (taken from the connection that carried it, never from the command) and
// checks the request against that player's board.
//
// A screen posts a row on whichever match session is attached
// (`ShownMatch::Post<Summon>()`); the session delivers it (over the player's
// networked object, or to the tutorial's script first), and the player's
// object (`PlayerBattleManager`) registers one remote call per row.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <variant>

#include "platform/net/transport.h"

namespace battle::flow {

class BaseGameManager;

namespace command {

struct Summon {
  static constexpr std::string_view kName = "CmdSummon";
  static constexpr std::string_view kOperation = "Summon";
  static constexpr platform::net::Channel kChannel = platform::net::Channel::Reliable;
  using Wire = std::tuple<>;
  std::optional<Wire> Encode(const BaseGameManager* running) const;
  static void Run(BaseGameManager& m, int sender);
};

// A drag of the unit on (fromX, fromY) onto (toX, toY) of the own board.
struct Merge {
  static constexpr std::string_view kName = "CmdMerge";
  static constexpr std::string_view kOperation = "Merge";
  static constexpr platform::net::Channel kChannel = platform::net::Channel::Reliable;
  using Wire = std::tuple<uint8_t, uint8_t, uint8_t, uint8_t>;
  int fromX = 0, fromY = 0, toX = 0, toY = 0;
  std::optional<Wire> Encode(const BaseGameManager* running) const;
  static void Run(BaseGameManager& m, int sender, uint8_t fromX, uint8_t fromY, uint8_t toX, uint8_t toY);
};

// The power-up of the battle-deck slot `deckSlot` (0 to 4).
struct UpgradeUnit {
  static constexpr std::string_view kName = "CmdUpgradeUnit";
  static constexpr std::string_view kOperation = "UpgradeUnit";
  static constexpr platform::net::Channel kChannel = platform::net::Channel::Reliable;
  using Wire = std::tuple<uint8_t>;
  int deckSlot = 0;
  std::optional<Wire> Encode(const BaseGameManager* running) const;
  static void Run(BaseGameManager& m, int sender, uint8_t deckSlot);
};

struct HeroSpell {
  static constexpr std::string_view kName = "CmdUseHeroSpell";
  static constexpr std::string_view kOperation = "CastHeroSpell";
  static constexpr platform::net::Channel kChannel = platform::net::Channel::Reliable;
  using Wire = std::tuple<>;
  std::optional<Wire> Encode(const BaseGameManager* running) const;
  static void Run(BaseGameManager& m, int sender);
};

struct Emoji {
  static constexpr std::string_view kName = "CmdSendEmoji";
  static constexpr std::string_view kOperation = "SendEmoji";
  static constexpr platform::net::Channel kChannel = platform::net::Channel::Reliable;
  using Wire = std::tuple<int16_t>;
  int emojiIndex = 0;
  std::optional<Wire> Encode(const BaseGameManager* running) const;
  static void Run(BaseGameManager& m, int sender, int16_t emojiIndex);
};

// A PvP resign (the surrender dialog), only while the match plays.
struct Forfeit {
  static constexpr std::string_view kName = "CmdForfeitMatch";
  static constexpr std::string_view kOperation = "ForfeitMatch";
  static constexpr platform::net::Channel kChannel = platform::net::Channel::Reliable;
  using Wire = std::tuple<>;
  std::optional<Wire> Encode(const BaseGameManager* running) const;
  static void Run(BaseGameManager& m, int sender);
};

// The first touch on the screen while a co-op inactivity warning shows.
struct ScreenTapOnWarning {
  static constexpr std::string_view kName = "CmdScreenTapOnWarning";
  static constexpr std::string_view kOperation = "CloseCoopAfkWarningPanel";
  static constexpr platform::net::Channel kChannel = platform::net::Channel::Reliable;
  using Wire = std::tuple<>;
  std::optional<Wire> Encode(const BaseGameManager* running) const;
  static void Run(BaseGameManager& m, int sender);
};

template <class... Rows>
struct List {
  using Variant = std::variant<Rows...>;
  template <template <class> class Per>
  using Tuple = std::tuple<Per<Rows>...>;
  // One `Per<Row>` for each row, each made from `owner`.
  template <template <class> class Per, class Owner>
  static Tuple<Per> Make(Owner* owner) {
    return Tuple<Per>{(static_cast<void>(sizeof(Rows)), owner)...};
  }
};

// Every row, in the order the player's object registers them.
using All = List<Summon, Merge, HeroSpell, UpgradeUnit, Emoji, Forfeit, ScreenTapOnWarning>;

}  // namespace command

// One posted command, whichever row it is.
using MatchCommand = command::All::Variant;

}  // namespace battle::flow
