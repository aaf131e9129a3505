// The player's networked object, one per player connection, owned by its
// client: the only way a player acts on a running match. The client's
// request operations send the commands; the server takes the sender's
// player from the connection that carried a command (never from the
// command), checks it against the match and applies it through the running
// match manager, which answers with its remote calls and synchronised
// state. The two inactivity warnings come back on the warned player's
// object.
#pragma once

#include <cstdint>
#include <string>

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
  void Summon();
  void Merge(int mergeFromX, int mergeFromY, int mergeToX, int mergeToY);
  // unitDeckIndex: the battle-deck slot, 0 to 4.
  void UpgradeUnit(int unitDeckIndex);
  void CastHeroSpell();
  void SendEmoji(int emojiIndex);
  // A PvP resign (the surrender dialog), only while the match plays.
  void ForfeitMatch();
  // The first touch on the screen while a co-op warning shows.
  void CloseCoopAfkWarningPanel();
  // The client's connection went down for a rejoin: the panel goes.
  void HandleAfkWarning(int playerIndex);

  // ---- commands: the server acts for the sender's own player ----
  platform::net::Command<> CmdSummon{this, "CmdSummon", [](platform::net::NetworkConnection& s) {
                                       Run([&](BaseGameManager& m) { Summon(m, s.connectionId()); });
                                     }};
  platform::net::Command<uint8_t, uint8_t, uint8_t, uint8_t> CmdMerge{
      this, "CmdMerge", [](platform::net::NetworkConnection& s, uint8_t fx, uint8_t fy, uint8_t tx, uint8_t ty) {
        Run([&](BaseGameManager& m) { Merge(m, s.connectionId(), fx, fy, tx, ty); });
      }};
  platform::net::Command<> CmdUseHeroSpell{this, "CmdUseHeroSpell", [](platform::net::NetworkConnection& s) {
                                             Run([&](BaseGameManager& m) { HeroSpell(m, s.connectionId()); });
                                           }};
  platform::net::Command<uint8_t> CmdUpgradeUnit{this, "CmdUpgradeUnit",
                                                 [](platform::net::NetworkConnection& s, uint8_t slot) {
                                                   Run([&](BaseGameManager& m) { Upgrade(m, s.connectionId(), slot); });
                                                 }};
  platform::net::Command<int16_t> CmdSendEmoji{this, "CmdSendEmoji", [](platform::net::NetworkConnection& s, int16_t e) {
                                                 Run([&](BaseGameManager& m) { Emoji(m, s.connectionId(), e); });
                                               }};
  platform::net::Command<> CmdForfeitMatch{this, "CmdForfeitMatch", [](platform::net::NetworkConnection& s) {
                                             Run([&](BaseGameManager& m) { Forfeit(m, s.connectionId()); });
                                           }};
  platform::net::Command<> CmdScreenTapOnWarning{this, "CmdScreenTapOnWarning",
                                                 [](platform::net::NetworkConnection& s) {
                                                   Run([&](BaseGameManager& m) { ScreenTap(m, s.connectionId()); });
                                                 }};

  // ---- target calls to the owner's client ----
  platform::net::TargetRpc<uint8_t> RpcSendAfkWaring{this, "RpcSendAfkWaring",
                                                     [this](uint8_t type) { OnAfkWarning(type, false); }};
  platform::net::TargetRpc<uint8_t> RpcSendAfkTeammateWaring{this, "RpcSendAfkTeammateWaring",
                                                             [this](uint8_t type) { OnAfkWarning(type, true); }};

 protected:
  void OnStartClient() override;
  void OnStopClient() override;

 private:
  template <class Fn>
  static void Run(Fn&& fn) {
    if (BaseGameManager* m = RunningManager()) fn(*m);
  }
  static BaseGameManager* RunningManager();
  static void Summon(BaseGameManager& m, int connectionId);
  static void Merge(BaseGameManager& m, int connectionId, int fx, int fy, int tx, int ty);
  static void HeroSpell(BaseGameManager& m, int connectionId);
  static void Upgrade(BaseGameManager& m, int connectionId, int slot);
  static void Emoji(BaseGameManager& m, int connectionId, int e);
  static void Forfeit(BaseGameManager& m, int connectionId);
  static void ScreenTap(BaseGameManager& m, int connectionId);
  // A request leaves only from the owner's active client.
  bool CanRequest(std::string_view operation) const;
  void OnAfkWarning(uint8_t type, bool teammate);
};

}  // namespace battle::flow
