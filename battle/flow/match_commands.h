// The player's commands to a match, one row each: its name on the
// wire, its typed arguments as the screen posts them, the channel it travels
// on, what the client checks before it sends (and how the arguments are
// written), and the server's handler, which acts for the sender's own player
// (taken from the connection that carried it, never from the command) and
// checks the request against that player's board.
//
// Rows travel on one of two networked objects. Most are on the player's own
// object (`PlayerBattleManager`, list `OnPlayer`), whose calls only its
// owner's client may make. The co-op deck selection's rows are on the co-op
// match manager (`BaseCoOpGameManager`, list `OnCoOp`): that object is the
// server's, so both phones may call it; each of these rows names the
// sender's player index on the wire, and its handler acts only when the
// connection that carried it is that player's.
//
// A screen posts a row on whichever match session is attached
// (`ShownMatch::Post<Summon>()`); the session delivers it (to the tutorial's
// script first, then `DeliverCommand` to the object the row travels on),
// and each object registers one remote call per row of its list.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/net/connection.h"
#include "platform/net/network_behaviour.h"
#include "platform/net/transport.h"

namespace battle::flow {

class BaseCoOpGameManager;
class BaseGameManager;
class PlayerBattleManager;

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

// ---- the co-op deck selection, on the co-op manager's object ----

// The phone reports in for the selection (the server's request after the
// join), with the profile's deck.
struct ReadyForDeckSelection {
  static constexpr std::string_view kName = "CmdReadyForDeckSelection";
  static constexpr platform::net::Channel kChannel = platform::net::Channel::Reliable;
  // The sender's player index, the deck.
  using Wire = std::tuple<int32_t, int32_t>;
  int deckIndex = 0;
  std::optional<Wire> Encode(const BaseCoOpGameManager* running) const;
  static void Run(BaseCoOpGameManager& m, int sender, int32_t playerIndex, int32_t deckIndex);
};

// A deck button: the deck (0 to 4) the player now shows.
struct UpdateDeckSelection {
  static constexpr std::string_view kName = "CmdUpdateDeckSelection";
  static constexpr platform::net::Channel kChannel = platform::net::Channel::Reliable;
  using Wire = std::tuple<int32_t, int32_t>;
  int deckIndex = 0;
  std::optional<Wire> Encode(const BaseCoOpGameManager* running) const;
  static void Run(BaseCoOpGameManager& m, int sender, int32_t playerIndex, int32_t deckIndex);
};

// Ready: the confirmation with the deck the phone shows. The server plays
// its own record of the player's decks at the selected index, never what
// the phone sends.
struct ClientReady {
  static constexpr std::string_view kName = "CmdClientReady";
  static constexpr platform::net::Channel kChannel = platform::net::Channel::Reliable;
  // The sender's player index, hero, hero level, units, unit levels.
  using Wire = std::tuple<int32_t, int32_t, int32_t, std::vector<int32_t>, std::vector<int32_t>>;
  int hero = 0, heroLevel = 1;
  std::vector<int32_t> units, levels;
  std::optional<Wire> Encode(const BaseCoOpGameManager* running) const;
  static void Run(BaseCoOpGameManager& m, int sender, int32_t playerIndex, int32_t hero, int32_t heroLevel,
                  const std::vector<int32_t>& units, const std::vector<int32_t>& levels);
};

template <class... Rows>
struct List {
  using Variant = std::variant<Rows...>;
  static constexpr size_t kSize = sizeof...(Rows);
  template <class Row>
  static constexpr bool kHas = (std::is_same_v<Row, Rows> || ...);
};

template <class... A, class... B>
List<A..., B...> Join(List<A...>, List<B...>);

// Each object's rows, in the order it registers them.
using OnPlayer = List<Summon, Merge, HeroSpell, UpgradeUnit, Emoji, Forfeit, ScreenTapOnWarning>;
using OnCoOp = List<ReadyForDeckSelection, UpdateDeckSelection, ClientReady>;
using All = decltype(Join(OnPlayer{}, OnCoOp{}));

// What a row's handler acts on, from the object its call came on: the
// running match for the player's object, the co-op manager itself.
BaseGameManager* CommandTarget(PlayerBattleManager* player);
inline BaseCoOpGameManager* CommandTarget(BaseCoOpGameManager* coop) { return coop; }

// A row's remote call on the object that owns it, by its wire arguments; on
// the server it runs the row's handler with the sending connection's id.
// Only the player's object is an owner's alone.
template <class Row, class Wire = typename Row::Wire>
class WireCall;
template <class Row, class... A>
class WireCall<Row, std::tuple<A...>> : public platform::net::Command<A...> {
 public:
  template <class Owner>
  explicit WireCall(Owner* owner)
      : platform::net::Command<A...>(
            owner, Row::kName,
            [owner](platform::net::NetworkConnection& s, const A&... a) {
              if (auto* target = CommandTarget(owner)) Row::Run(*target, s.connectionId(), a...);
            },
            platform::net::CommandOptions{.requiresAuthority = OnPlayer::kHas<Row>, .channel = Row::kChannel}) {}
};
template <class Row>
using Call = WireCall<Row>;

// One object's calls, one per row of its list.
template <class L>
class Calls;
template <class... Rows>
class Calls<List<Rows...>> {
 public:
  template <class Owner>
  explicit Calls(Owner* owner) : calls_{(static_cast<void>(sizeof(Rows)), owner)...} {}
  template <class Row>
  const Call<Row>& Of() const {
    return std::get<Call<Row>>(calls_);
  }
  // Sends the row when its client check (against the client's copy of the
  // match, `running`) takes it; false when it was not sent.
  template <class Row, class Running>
  bool Send(const Row& row, const Running* running) const {
    const std::optional<typename Row::Wire> wire = row.Encode(running);
    if (!wire) return false;
    std::apply(Of<Row>(), *wire);
    return true;
  }

 private:
  std::tuple<Call<Rows>...> calls_;
};

}  // namespace command

// One posted command, whichever row it is.
using MatchCommand = command::All::Variant;

// Sends a posted command on the object its row travels on: the player's own
// object `player` (nothing without one), or the client's co-op manager
// (nothing outside a co-op match).
void DeliverCommand(PlayerBattleManager* player, const MatchCommand& posted);

}  // namespace battle::flow
