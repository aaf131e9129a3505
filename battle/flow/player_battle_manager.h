// The player's networked object, one per player connection, owned by its
// client: the only way a player acts on a running match. It registers one
// remote call per row of match_commands.h and sends a posted row after the
// row's client check; the server takes the sender's
// player from the connection that carried a command (never from the
// command), checks it against the match and applies it through the running
// match manager, which answers with its remote calls and synchronised
// state. The two inactivity warnings come back on the warned player's
// object.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <variant>

#include "battle/flow/match_commands.h"
#include "platform/net/connection.h"
#include "platform/net/network_behaviour.h"

namespace battle::flow {

class BaseGameManager;

enum class AfkWarnTypes : uint8_t { NoSummon = 0, NoAction = 1 };

class PlayerBattleManager : public platform::net::NetworkBehaviour {
 public:
  // The client's own player object; null on a server, before the object
  // starts on its owner's client and after it stops there.
  static PlayerBattleManager* Local();

  // Client: the inactivity warning panel is shown.
  bool isAfkWarningMessageActive = false;

  // ---- client requests (each sent only by the owner's active client) ----
  // Sends the row's command when its client check takes it; false when it
  // was not sent.
  template <class Row>
  bool Send(const Row& row);
  void Post(const MatchCommand& command);
  // The first touch on the screen while a co-op warning shows.
  void CloseCoopAfkWarningPanel();
  // The client's connection went down for a rejoin: the panel goes.
  void HandleAfkWarning(int playerIndex);

  // ---- commands: one remote call per row; the server acts for the sender's own player ----
  // A row's call, by its wire arguments; `Channel<Row>` takes one
  // parameter, as the row list's `Per` asks.
  template <class Row, class Wire = typename Row::Wire>
  class WireChannel;
  template <class Row, class... A>
  class WireChannel<Row, std::tuple<A...>> : public platform::net::Command<A...> {
   public:
    explicit WireChannel(PlayerBattleManager* owner)
        : platform::net::Command<A...>(
              owner, Row::kName,
              [](platform::net::NetworkConnection& s, const A&... a) {
                if (BaseGameManager* m = RunningManager()) Row::Run(*m, s.connectionId(), a...);
              },
              platform::net::CommandOptions{.channel = Row::kChannel}) {}
  };
  template <class Row>
  class Channel : public WireChannel<Row> {
   public:
    using WireChannel<Row>::WireChannel;
  };
  template <class Row>
  const Channel<Row>& ChannelOf() const {
    return std::get<Channel<Row>>(channels_);
  }

 private:
  command::All::Tuple<Channel> channels_ = command::All::Make<Channel>(this);

 public:
  // The calls by their wire names, for tests that write raw arguments.
  const Channel<command::Summon>& CmdSummon = ChannelOf<command::Summon>();
  const Channel<command::Merge>& CmdMerge = ChannelOf<command::Merge>();
  const Channel<command::HeroSpell>& CmdUseHeroSpell = ChannelOf<command::HeroSpell>();
  const Channel<command::UpgradeUnit>& CmdUpgradeUnit = ChannelOf<command::UpgradeUnit>();
  const Channel<command::Emoji>& CmdSendEmoji = ChannelOf<command::Emoji>();
  const Channel<command::Forfeit>& CmdForfeitMatch = ChannelOf<command::Forfeit>();
  const Channel<command::ScreenTapOnWarning>& CmdScreenTapOnWarning = ChannelOf<command::ScreenTapOnWarning>();

  // ---- target calls to the owner's client ----
  platform::net::TargetRpc<uint8_t> RpcSendAfkWaring{this, "RpcSendAfkWaring",
                                                     [this](uint8_t type) { OnAfkWarning(type, false); }};
  platform::net::TargetRpc<uint8_t> RpcSendAfkTeammateWaring{this, "RpcSendAfkTeammateWaring",
                                                             [this](uint8_t type) { OnAfkWarning(type, true); }};

 protected:
  void OnStartClient() override;
  void OnStopClient() override;

 private:
  static BaseGameManager* RunningManager();
  // A request leaves only from the owner's active client.
  bool CanRequest(std::string_view operation) const;
  void OnAfkWarning(uint8_t type, bool teammate);
};

template <class Row>
bool PlayerBattleManager::Send(const Row& row) {
  if (!CanRequest(Row::kOperation)) return false;
  const std::optional<typename Row::Wire> wire = row.Encode(RunningManager());
  if (!wire) return false;
  std::apply(ChannelOf<Row>(), *wire);
  return true;
}

}  // namespace battle::flow
