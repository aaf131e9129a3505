// Hostile argument lists for every command and remote call of the match's
// networked objects, in a real match in the loopback harness. Each input is
// a list of calls, [call byte][length byte][argument bytes]: the call byte
// picks a call from the table (a command from client 0 to the server, or a
// remote call from the server to client 1) and the message is framed as the
// network layer frames it, so the bytes reach that call's argument reader
// and, when they read, its handler.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "battle/flow/game_manager.h"
#include "battle/flow/network_attack_sync.h"
#include "battle/flow/network_traps.h"
#include "battle/flow/player_battle_manager.h"
#include "battle/units/networked_unit_manager.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/live_match.h"
#include "platform/net/message.h"
#include "platform/net/network_identity.h"
#include "platform/net/network_writer.h"
#include "platform/net/protocol.h"
#include "platform/net/transport.h"

namespace {

// Tells HolderOn how to find the behaviour that owns a call: Player goes through the player
// identity passed in, Manager through the singleton, Boards through a search by type, and Attacks
// through the game object that search finds.
enum class Holder { Player, Boards, Attacks, Manager };
struct Call {
  const char* name;
  Holder holder;
  bool command;  // client 0 to the server; else the server to client 1
};

// Each name must belong to the behaviour its holder resolves to, because Frame looks up the slot
// by that name. The call byte is taken modulo the table size: with 40 entries, byte 49 picks index
// 9, RpcSendAfkWaring. Inserting, removing or reordering entries therefore changes which calls an
// existing input makes.
constexpr Call kCalls[] = {
    {"CmdSummon", Holder::Player, true},
    {"CmdMerge", Holder::Player, true},
    {"CmdUseHeroSpell", Holder::Player, true},
    {"CmdUpgradeUnit", Holder::Player, true},
    {"CmdSendEmoji", Holder::Player, true},
    {"CmdForfeitMatch", Holder::Player, true},
    {"CmdScreenTapOnWarning", Holder::Player, true},
    {"RequestUnitUpdateFromServer", Holder::Boards, true},
    {"SetTestVariables", Holder::Manager, true},
    {"RpcSendAfkWaring", Holder::Player, false},
    {"RpcSendAfkTeammateWaring", Holder::Player, false},
    {"TRpcProcessUnitSummonRequest", Holder::Boards, false},
    {"RpcDoSwitchAction", Holder::Boards, false},
    {"RpcSummonDestroyEffect", Holder::Boards, false},
    {"RpcMergeFailEffect", Holder::Boards, false},
    {"RpcMergeRankBoostEffect", Holder::Boards, false},
    {"RpcMergeRankDamageBuffEffect", Holder::Boards, false},
    {"RpcSpawnManaEffectOnEnemy", Holder::Boards, false},
    {"RpcPlayMergeVFX", Holder::Boards, false},
    {"RpcPlayGrowthVfx", Holder::Boards, false},
    {"RpcPlayBabaYagaEffect", Holder::Boards, false},
    {"RpcCancelDragIfUnitIsSelected", Holder::Boards, false},
    {"RpcRankedOfficerAttack", Holder::Boards, false},
    {"RpcSpawnManaEffectOnUnit", Holder::Boards, false},
    {"RpcManaPoolGenerateEffect", Holder::Boards, false},
    {"RpcRemoveCursedTile", Holder::Boards, false},
    {"RpcBossSwitchAction", Holder::Boards, false},
    {"RpcProcessSpecialUnits", Holder::Boards, false},
    {"RpcReduceUnit", Holder::Boards, false},
    {"RpcSetNinjaBuffCounter", Holder::Boards, false},
    {"RpcSetPeacemakerBulletState", Holder::Attacks, false},
    {"RpcStartManaPoolAttack", Holder::Attacks, false},
    {"RpcStartPoseidonAttack", Holder::Attacks, false},
    {"RpcSpawnPoseidonWave", Holder::Attacks, false},
    {"RpcCoopSpawnPoseidonWave", Holder::Attacks, false},
    {"RpcInitializeClientRandom", Holder::Manager, false},
    {"RpcHandleAfterSummon", Holder::Manager, false},
    {"RpcHandleAfterMerge", Holder::Manager, false},
    {"RpcUpgradeUnit", Holder::Manager, false},
    {"RpcEmojiClient", Holder::Manager, false},
};

// The behaviour holding a call on this side's copy of its object.
platform::net::NetworkBehaviour* HolderOn(platform::engine::Runtime& rt, Holder holder, platform::net::NetworkIdentity* player) {
  (void)rt;
  // None of these lookups takes a runtime argument, so HolderOn is called from inside OnClient or
  // OnServer. Null is a normal result, and callers skip the send on it.
  switch (holder) {
    case Holder::Player:
      return player ? player->gameObject().GetComponent<battle::flow::PlayerBattleManager>() : nullptr;
    case Holder::Manager: return battle::flow::GameManager::Instance();
    case Holder::Boards:
    case Holder::Attacks: {
      auto* boards = platform::engine::Object::FindFirstObjectOfType<battle::units::NetworkedUnitManager>();
      if (!boards) return nullptr;
      if (holder == Holder::Boards) return boards;
      // The attack behaviour is reached through the boards' game object, so it can only be found
      // once the boards exist.
      return boards->gameObject().GetComponent<battle::flow::NetworkAttackSync>();
    }
  }
  return nullptr;
}

// Builds one message in wire order: message id, network id of the object, packed call, then the
// arguments. The behaviour must be non-null and attached to an identity, since its ids and
// component index go into the header.
std::vector<uint8_t> Frame(const platform::net::NetworkBehaviour& b, const Call& call, std::span<const uint8_t> args) {
  platform::net::NetworkWriter w;
  namespace p = platform::net::protocol;
  platform::net::WriteMessageId(w, platform::net::MessageIdOf(call.command ? p::COMMAND : p::RPC));
  w.WriteVarUInt(b.netId());
  // Slot and component index travel as one number, packed using the count of behaviours on the
  // same identity.
  w.WriteVarUInt(p::PackRemoteCall(static_cast<size_t>(b.RemoteCallSlotOf(call.name)),
                                   static_cast<size_t>(b.componentIndex()), b.netIdentity()->behaviours().size()));
  // The argument bytes go in raw with no length before them, so the call's own reader meets short,
  // surplus or malformed data as the input gave it.
  for (uint8_t byte : args) w.WriteByte(byte);
  auto s = w.span();
  // Copies the bytes out, because the span views the local writer, which is gone after the return.
  return {s.begin(), s.end()};
}

}  // namespace

MTD_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  flow_test::RealMatch& m = fuzz::LiveMatch();
  const float dt = m.h.options().frameSeconds;
  size_t at = 0;
  // A call needs both header bytes, so a lone trailing byte is ignored. The cap of 16 bounds the
  // frames one input can cost.
  for (int sent = 0; at + 2 <= size && sent < 16; ++sent) {
    const Call& call = kCalls[data[at] % std::size(kCalls)];
    // The length byte is cut to what remains: in a 5-byte input starting at 0, a length of 200
    // yields 3 argument bytes. The loop condition keeps the subtraction from wrapping.
    const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
    std::span<const uint8_t> args(data + at + 2, length);
    // Moves on by at least 2 even with no arguments, so the loop always ends.
    at += 2 + length;
    if (call.command) {
      m.h.OnClient(0, [&] {
        auto& client = m.h.clientNet(0).client();
        // The behaviour is looked up on the sending side, so the header carries the ids that
        // client 0 holds for it.
        auto* b = HolderOn(m.h.client(0), call.holder, client.localPlayer());
        if (b && client.connection()) client.connection()->SendBytes(Frame(*b, call, args), platform::net::Channel::Reliable);
      });
      // The server steps even when nothing was sent, so match time advances for each call in the
      // input.
      m.h.server().Step(dt);
    } else {
      m.h.OnServer([&] {
        auto* conn = m.h.ServerConnectionOf(1);
        // The identity comes from connection 1, so a Player call targets the player object of the
        // client that receives it.
        auto* b = HolderOn(m.h.server(), call.holder, conn ? conn->identity() : nullptr);
        if (b && conn) conn->SendBytes(Frame(*b, call, args), platform::net::Channel::Reliable);
      });
      m.h.client(1).Step(dt);
    }
  }
  // Runs once per input, even one too short to hold a call, after the loop has stepped only
  // receiving sides.
  m.h.Step(dt);
  return 0;
}
