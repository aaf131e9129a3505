// The player's networked object, one per player connection, owned by its
// client: the only way a player acts on a running match. It registers one
// remote call per row of match_commands.h's `OnPlayer` list and sends a row
// after the row's client check; the server takes the sender's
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
  // The first touch on the screen while a co-op warning shows.
  void CloseCoopAfkWarningPanel();
  // The client's connection went down for a rejoin: the panel goes.
  void HandleAfkWarning(int playerIndex);

 private:
  // ---- commands: one remote call per row; the server acts for the sender's own player ----
  command::Calls<command::OnPlayer> calls_{this};

 public:
  // The calls by their wire names, for tests that write raw arguments.
  const command::Call<command::Summon>& CmdSummon = calls_.Of<command::Summon>();
  const command::Call<command::Merge>& CmdMerge = calls_.Of<command::Merge>();
  const command::Call<command::HeroSpell>& CmdUseHeroSpell = calls_.Of<command::HeroSpell>();
  const command::Call<command::UpgradeUnit>& CmdUpgradeUnit = calls_.Of<command::UpgradeUnit>();
  const command::Call<command::Emoji>& CmdSendEmoji = calls_.Of<command::Emoji>();
  const command::Call<command::Forfeit>& CmdForfeitMatch = calls_.Of<command::Forfeit>();
  const command::Call<command::ScreenTapOnWarning>& CmdScreenTapOnWarning = calls_.Of<command::ScreenTapOnWarning>();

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
  return calls_.Send(row, RunningManager());
}

}  // namespace battle::flow
