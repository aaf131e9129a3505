// NetworkBehaviour: an engine Behaviour on a networked object (one with a
// NetworkIdentity). It holds the object's synchronised members (SyncVar,
// SyncList: their construction order is their wire order and their bit in the
// 64-bit dirty mask), its commands and remote calls, and the role queries
// and guards.
//
//   class Board : public NetworkBehaviour {
//    public:
//     SyncList<SyncUnit> units{this, [this](SyncListOp op, size_t i, const SyncUnit& was,
//                                            const SyncUnit& now) { ... }};
//     Command<uint8_t, uint8_t> CmdMerge{this, "CmdMerge",
//         [this](NetworkConnection& sender, uint8_t from, uint8_t to) { ... }};
//     Rpc<int32_t> RpcWave{this, "RpcWave", [this](int32_t wave) { ... }};
//     TargetRpc<std::string> RpcSetPlayer{this, "RpcSetPlayer", [this](const std::string& p) { ... }};
//   };
//   board->CmdMerge(3, 4);          // on a client: travels to the server
//   board->RpcWave(7);              // on the server: runs on every ready client
//   board->RpcSetPlayer(conn, "x"); // on the server: runs on that client only
//
// Commands carry the sender's connection to the handler. A command that
// requires authority (the default) is refused and logged unless the sender
// owns the object. Remote calls reach every ready client, the host's own
// client included (once); on the host they run through the local connection
// in the next receive.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/net/call_arguments.h"
#include "platform/net/network_identity.h"
#include "platform/net/slot_table.h"
#include "platform/net/sync_member.h"
#include "platform/net/transport.h"

namespace platform::net {

class NetworkBehaviour;

// A reference to a spawned object by its network id (0 = none). Travels as
// the id, so it stays valid whatever order objects arrive in; resolve it when
// it is used.
struct NetworkObjectRef {
  uint32_t netId = 0;

  NetworkObjectRef() = default;
  explicit NetworkObjectRef(uint32_t id) : netId(id) {}
  NetworkObjectRef(const NetworkIdentity* identity) : netId(identity ? identity->netId() : 0) {}
  bool operator==(const NetworkObjectRef&) const = default;
  explicit operator bool() const { return netId != 0; }

  void Serialize(NetworkWriter& w) const { w.WriteVarUInt(netId); }
  void Deserialize(NetworkReader& r) { netId = static_cast<uint32_t>(r.ReadVarUIntAtMost(UINT32_MAX)); }
};

struct CommandOptions {
  // Only the owner's client may call it.
  bool requiresAuthority = true;
  Channel channel = Channel::Reliable;
};

struct RpcOptions {
  Channel channel = Channel::Reliable;
};

namespace detail {
enum class RemoteCallKind : uint8_t { Command, Rpc, TargetRpc };

// A remote call's name and its wire id, kept once for the whole process:
// every behaviour that registers a call of that name shares them, so the
// many instances of one class (a pool's objects) copy and hash no text.
struct RemoteCallName {
  std::string text;
  uint16_t id = 0;
};
// The shared entry of `name` (made on first use; entries are never freed).
const RemoteCallName& SharedRemoteCallName(std::string_view name);

// A handler that belongs to one object (a typed call member's: a callable of
// at most two pointers that copies as bytes, mostly a lambda capturing the
// behaviour), held as its bytes.
struct RemoteCallClosure {
  alignas(void*) unsigned char bytes[2 * sizeof(void*)] = {};
};

// Reads a call's arguments and runs its handler; false, without running it,
// when the arguments are malformed. `closure` is the object's own handler
// (null for a handler its class shares), `tag` the slot's value for a shared
// one.
using RemoteCallInvoke = bool (*)(const RemoteCallClosure* closure, NetworkBehaviour& owner, intptr_t tag,
                                  NetworkReader& r, NetworkConnection& sender);

// A call slot as every object of a class registers it: the many objects of
// one class (a pool's) share their slots, and an object holds only the
// handlers that are its own.
struct RemoteCallSlot {
  // The shared entry of the name (its text and id).
  const RemoteCallName* shared = nullptr;
  std::string_view name() const { return shared ? std::string_view(shared->text) : std::string_view(); }
  RemoteCallInvoke invoke = nullptr;
  intptr_t tag = 0;
  uint16_t id = 0;
  RemoteCallKind kind = RemoteCallKind::Command;
  Channel channel = Channel::Reliable;
  bool requiresAuthority = true;
  // The position of the object's own handler among its handlers; -1 for a
  // shared one.
  int8_t closure = -1;

  bool operator==(const RemoteCallSlot&) const = default;
};

// Throws std::logic_error when `slot`'s id clashes with one of `slots`'
// (a behaviour's calls keep ids of their own).
void CheckNewSlot(const RemoteCallSlot* slots, size_t count, const RemoteCallSlot& slot);
// The call slots an object has registered so far, shared with every object
// that registered the same.
using RemoteCallTable = SlotTable<RemoteCallSlot>;

// A synchronised member as every object of a class registers it: where it
// lies in the object and the hook that runs when its value changes.
struct SyncSlot {
  const SyncMemberOps* ops = nullptr;
  // From the behaviour's start to the member's.
  ptrdiff_t offset = 0;
  SyncHookInvoke hook = nullptr;
  // The position of the object's own hook among its handlers; -1 for a hook
  // of the class (or none).
  int8_t closure = -1;

  bool operator==(const SyncSlot&) const = default;
};
inline void CheckNewSlot(const SyncSlot*, size_t, const SyncSlot&) {}

template <class Call, class... Args>
bool InvokeOwn(const RemoteCallClosure* closure, NetworkBehaviour&, intptr_t, NetworkReader& r,
               NetworkConnection& sender) {
  // Braced initialisation reads the arguments left to right.
  std::tuple<std::decay_t<Args>...> args{ReadCallArgument<std::decay_t<Args>>(r)...};
  if (!r.ok() || !r.AtEnd()) return false;
  const Call& call = *std::launder(reinterpret_cast<const Call*>(closure->bytes));
  std::apply([&](auto&... a) { call(sender, a...); }, args);
  return true;
}

template <class Self, class Handler, class... Args>
bool InvokeShared(const RemoteCallClosure*, NetworkBehaviour& owner, intptr_t tag, NetworkReader& r,
                  NetworkConnection&) {
  std::tuple<std::decay_t<Args>...> args{ReadCallArgument<std::decay_t<Args>>(r)...};
  if (!r.ok() || !r.AtEnd()) return false;
  std::apply([&](auto&... a) { Handler{}(static_cast<Self&>(owner), tag, a...); }, args);
  return true;
}

// What a call held by its slot asks of its handler: the class's, capturing
// nothing, told the object it runs on.
template <class Self, class Handler>
constexpr void CheckSharedHandler() {
  static_assert(std::is_empty_v<Handler> && std::is_default_constructible_v<Handler>,
                "a shared call's handler captures nothing: it is told the object");
  static_assert(std::is_base_of_v<NetworkBehaviour, Self>);
}

// As InvokeShared, for a shared handler told the sender too (a command's).
template <class Self, class Handler, class... Args>
bool InvokeSharedFrom(const RemoteCallClosure*, NetworkBehaviour& owner, intptr_t tag, NetworkReader& r,
                      NetworkConnection& sender) {
  std::tuple<std::decay_t<Args>...> args{ReadCallArgument<std::decay_t<Args>>(r)...};
  if (!r.ok() || !r.AtEnd()) return false;
  std::apply([&](auto&... a) { Handler{}(static_cast<Self&>(owner), sender, tag, a...); }, args);
  return true;
}

template <class... Args>
class RemoteCall;

// A behaviour's own handlers' bytes, by the index its slots hold. Most
// behaviours have none (their calls' and members' handlers are their
// class's): the list is made with the first.
class ClosureList {
 public:
  size_t size() const { return list_ ? list_->size() : 0; }
  void reserve(size_t count) {
    if (count > 0) Made().reserve(count);
  }
  RemoteCallClosure& emplace_back() { return Made().emplace_back(); }
  void push_back(const RemoteCallClosure& closure) { Made().push_back(closure); }
  RemoteCallClosure& operator[](size_t i) { return (*list_)[i]; }
  const RemoteCallClosure& operator[](size_t i) const { return (*list_)[i]; }

 private:
  std::vector<RemoteCallClosure>& Made() {
    if (!list_) list_ = std::make_unique<std::vector<RemoteCallClosure>>();
    return *list_;
  }
  std::unique_ptr<std::vector<RemoteCallClosure>> list_;
};
}  // namespace detail

class NetworkBehaviour : public engine::Behaviour, public SyncOwner {
 public:
  // Roles of this object in this Runtime.
  bool isServer() const { return identity_ && identity_->isServer(); }
  bool isClient() const { return identity_ && identity_->isClient(); }
  bool isLocalPlayer() const { return identity_ && identity_->isLocalPlayer(); }
  bool isOwned() const { return identity_ && identity_->isOwned(); }
  uint32_t netId() const { return identity_ ? identity_->netId() : 0; }
  NetworkIdentity* netIdentity() const { return identity_; }
  NetworkConnection* connectionToClient() const { return identity_ ? identity_->connectionToClient() : nullptr; }
  // Position among the identity's behaviours; -1 before spawn.
  int componentIndex() const { return componentIndex_; }

  // Role guards for operations meant for one side. True when this Runtime's
  // server (client) role is active; otherwise they log a warning naming the
  // operation and return false, and the caller does nothing:
  //   if (!ServerOnly("SetWave")) return;
  bool ServerOnly(std::string_view operation) const;
  bool ClientOnly(std::string_view operation) const;
  // The Runtime's network client is connected (what ClientOnly asks, unlogged).
  bool clientActive() const;

  // The object a reference names in this Runtime; null when it is not
  // spawned here or has no component T.
  template <class T = NetworkIdentity>
  T* Resolve(const NetworkObjectRef& ref) const {
    NetworkIdentity* identity = FindIdentity(ref.netId);
    if (!identity) return nullptr;
    if constexpr (std::is_same_v<T, NetworkIdentity>) return identity;
    else return identity->gameObject().template GetComponent<T>();
  }

  // The slot of this behaviour's call `name` (what a call's head names);
  // -1 when it has none.
  int RemoteCallSlotOf(std::string_view name) const;

  uint64_t syncDirtyMask() const { return dirtyMask_; }
  size_t syncMemberCount() const { return sync_ ? sync_->size() : 0; }

  // SyncOwner.
  int AddSyncMember(SyncMember* member, const SyncMemberOps& ops, SyncHookInvoke invoke, const void* closure) final;
  void SetSyncDirty(int index) final;
  bool SyncWritesTravel() const final { return isServer(); }
  bool SyncHooksAtWrite() const final { return isServer() && isClient(); }
  bool SyncValueWritten(int index) final {
    if (!isServer()) return false;
    SetSyncDirty(index);
    return isClient();
  }
  void SetSyncHook(int index, SyncHookInvoke invoke, const void* closure) final;
  void RunSyncHook(int index, const void* was, const void* now) final;

 protected:
  NetworkBehaviour() = default;
  // For a behaviour that knows how many handlers of its own (typed Command,
  // Rpc and TargetRpc members, and hooks set by SetHook) it registers: its
  // list takes that room at once instead of growing.
  explicit NetworkBehaviour(size_t ownHandlers) { closures_.reserve(ownHandlers); }

  // A server-to-clients call held by its slot alone, for a behaviour with
  // many calls of one shape (an Rpc member holds its owner and slot again).
  // The handler is the class's, captures nothing and is told the object and
  // the slot's `tag`: void(Self&, intptr_t tag, const Args&...); the object
  // holds nothing of it. Returns the slot SendRpcSlot takes.
  template <class Self, class... Args, class F>
  int AddRpcSlot(std::string_view name, intptr_t tag, F handler, RpcOptions options = {});
  // On the server: sends the call of `slot`, as an Rpc member's call does.
  template <class... Args>
  bool SendRpcSlot(int slot, const Args&... args) const;
  // The same for a call to one client (a TargetRpc member's): the handler is
  // void(Self&, intptr_t tag, const Args&...); SendTargetRpcSlot sends it.
  template <class Self, class... Args, class F>
  int AddTargetRpcSlot(std::string_view name, intptr_t tag, F handler, RpcOptions options = {});
  template <class... Args>
  bool SendTargetRpcSlot(int slot, NetworkConnection& target, const Args&... args) const;
  // The same for a client-to-server call (a Command member's): the handler
  // is void(Self&, NetworkConnection& sender, intptr_t tag, const Args&...);
  // SendCommandSlot sends it from a client.
  template <class Self, class... Args, class F>
  int AddCommandSlot(std::string_view name, intptr_t tag, F handler, CommandOptions options = {});
  template <class... Args>
  bool SendCommandSlot(int slot, const Args&... args) const;

  // The member's changes wait on the server until the object's state next
  // goes out for another change, or `seconds` at most (a list's writes to
  // one entry meanwhile travel as one): for values the clients need only
  // soon, written every frame. A joining client gets them at once.
  void DeferSync(SyncMember& member, double seconds);

  // The object was spawned on this Runtime's server (its state is written
  // into the clients' copies right after this returns).
  virtual void OnStartServer() {}
  // The object appeared on this Runtime's client, with its full state.
  virtual void OnStartClient() {}
  // The object is leaving this Runtime's client (despawn or disconnect).
  virtual void OnStopClient() {}

 private:
  friend class NetworkIdentity;
  friend class NetworkServer;
  friend class NetworkClient;
  template <class...>
  friend class detail::RemoteCall;
  template <class...>
  friend class Command;
  template <class...>
  friend class Rpc;
  template <class...>
  friend class TargetRpc;

  // Registers the next slot; `own` is the object's own handler, null for a
  // shared one.
  int AddRemoteCall(std::string_view name, detail::RemoteCallKind kind, Channel channel, bool requiresAuthority,
                    detail::RemoteCallInvoke invoke, intptr_t tag, const detail::RemoteCallClosure* own);
  const detail::RemoteCallSlot* RemoteCallAt(size_t slot) const {
    return calls_ && slot < calls_->size() ? &(*calls_)[slot] : nullptr;
  }
  // Reads the arguments of a call of `slot` (one RemoteCallAt gave) and runs
  // its handler; false, without running it, when they are malformed.
  bool InvokeRemoteCall(const detail::RemoteCallSlot& slot, NetworkReader& r, NetworkConnection& sender) {
    // A copy: the handler may destroy this object.
    const detail::RemoteCallClosure closure =
        slot.closure >= 0 ? closures_[static_cast<size_t>(slot.closure)] : detail::RemoteCallClosure{};
    return slot.invoke(slot.closure >= 0 ? &closure : nullptr, *this, slot.tag, r, sender);
  }
  // Checks the role and writes the call's header; false (logged) when the call
  // cannot be made here.
  bool BeginRemoteCall(int slot, NetworkWriter& w) const;
  // BeginRemoteCall, then the arguments of a call held by its slot.
  template <class... Args>
  bool WriteSlotCall(NetworkWriter& w, int slot, const Args&... args) const {
    if (!BeginRemoteCall(slot, w)) return false;
    (detail::WriteCallArgument<std::decay_t<Args>>(w, args), ...);
    return true;
  }
  bool SendCommand(int slot, const NetworkWriter& w) const;
  bool SendRpc(int slot, const NetworkWriter& w) const;
  bool SendTargetRpc(int slot, NetworkConnection& target, const NetworkWriter& w) const;
  NetworkIdentity* FindIdentity(uint32_t netId) const;

  void WriteFull(NetworkWriter& w) const;
  // The changed members' form, its first value above `foldBits` bits that
  // hold `fold`, then their changes.
  void WriteDelta(NetworkWriter& w, int foldBits = 0, uint64_t fold = 0) const;
  // Where the members sit in the change masks on the wire; null: in their
  // own order.
  virtual const SyncMaskOrder* syncMaskOrder() const { return nullptr; }
  // Most behaviours of an object whose state goes out hold no changes.
  void ClearDirty() {
    if ((dirtyMask_ | heldMask_) != 0) ClearDirtyMembers();
  }
  // Held changes join the dirty ones; false when none were held.
  bool ReleaseHeld() {
    dirtyMask_ |= heldMask_;
    return std::exchange(heldMask_, 0) != 0;
  }
  void ClearDirtyMembers();
  bool StageFull(NetworkReader& r);
  bool StageDelta(NetworkReader& r);
  // With the form's first value (its folded bits taken off) already read
  // from `begin` on.
  bool StageDelta(NetworkReader& r, uint64_t head, size_t begin);
  void ApplyStaged(bool initial);
  void DiscardStaged();

  // Puts the hook into the slot (its own bytes among the object's handlers).
  void HoldHook(detail::SyncSlot& slot, SyncHookInvoke invoke, const void* closure);
  // Synchronised member `i` (< syncMemberCount()) and its kind's operations.
  SyncMember& syncMember(size_t i) const {
    const auto at = reinterpret_cast<uintptr_t>(this) + static_cast<uintptr_t>((*sync_)[i].offset);
    return *reinterpret_cast<SyncMember*>(at);
  }
  const SyncMemberOps& syncOps(size_t i) const { return *(*sync_)[i].ops; }

  // The synchronised members registered and their hooks, shared with every
  // object of the class.
  const detail::SlotTable<detail::SyncSlot>* sync_ = nullptr;
  uint64_t dirtyMask_ = 0;
  // Members whose changes wait (DeferSync), and those of them now waiting.
  uint64_t deferredMask_ = 0, heldMask_ = 0;
  double deferSeconds_ = 0;
  // The slots registered, shared with every object of the class.
  const detail::RemoteCallTable* calls_ = nullptr;
  // The handlers that are this object's own (calls' and hooks'), in the
  // order registered.
  detail::ClosureList closures_;
  NetworkIdentity* identity_ = nullptr;
  int componentIndex_ = -1;
};

namespace detail {
// What the remote call kinds share: the slot each registers on its owner at
// construction, and the writing of one call's header and arguments.
template <class... Args>
class RemoteCall {
 public:
  RemoteCall(const RemoteCall&) = delete;
  RemoteCall& operator=(const RemoteCall&) = delete;

 protected:
  // `call` is void(NetworkConnection& sender, Args&...).
  template <class Call>
  RemoteCall(NetworkBehaviour* owner, std::string_view name, RemoteCallKind kind, Channel channel, Call call,
             bool requiresAuthority = true)
      : owner_(owner) {
    static_assert(sizeof(Call) <= sizeof(RemoteCallClosure) && alignof(Call) <= alignof(RemoteCallClosure) &&
                      std::is_trivially_copyable_v<Call> && std::is_trivially_destructible_v<Call>,
                  "a remote call's handler captures at most two pointers");
    RemoteCallClosure closure;
    ::new (static_cast<void*>(closure.bytes)) Call(std::move(call));
    slot_ = owner->AddRemoteCall(name, kind, channel, requiresAuthority, &InvokeOwn<Call, Args...>, 0, &closure);
  }

  // False (and a warning) when the call cannot be made in this Runtime.
  bool Write(NetworkWriter& w, const Args&... args) const {
    if (!owner_->BeginRemoteCall(slot_, w)) return false;
    (WriteCallArgument<std::decay_t<Args>>(w, args), ...);
    return true;
  }

  NetworkBehaviour* owner_;
  int slot_ = -1;
};
}  // namespace detail

// A client-to-server call. The handler runs on the server with the sender's
// connection: void(NetworkConnection& sender, const Args&...).
template <class... Args>
class Command : private detail::RemoteCall<Args...> {
 public:
  template <class F>
  Command(NetworkBehaviour* owner, std::string_view name, F&& handler, CommandOptions options = {})
      : detail::RemoteCall<Args...>(
            owner, name, detail::RemoteCallKind::Command, options.channel,
            [fn = std::forward<F>(handler)](NetworkConnection& sender, auto&... a) { fn(sender, a...); },
            options.requiresAuthority) {}

  // On a client: sends the call. False (and a warning) without a client role
  // or when the object is not spawned on it.
  bool operator()(const Args&... args) const {
    ScratchWriter w;
    return this->Write(w, args...) && this->owner_->SendCommand(this->slot_, w);
  }
};

// A server-to-clients call: runs on every ready client that shows the object
// (the host's own client included): void(const Args&...).
template <class... Args>
class Rpc : private detail::RemoteCall<Args...> {
 public:
  template <class F>
  Rpc(NetworkBehaviour* owner, std::string_view name, F&& handler, RpcOptions options = {})
      : detail::RemoteCall<Args...>(owner, name, detail::RemoteCallKind::Rpc, options.channel,
                                    [fn = std::forward<F>(handler)](NetworkConnection&, auto&... a) { fn(a...); }) {}

  // On the server: sends the call. False (and a warning) without a server role
  // or when the object is not spawned.
  bool operator()(const Args&... args) const {
    ScratchWriter w;
    return this->Write(w, args...) && this->owner_->SendRpc(this->slot_, w);
  }
};

template <class Self, class... Args, class F>
int NetworkBehaviour::AddRpcSlot(std::string_view name, intptr_t tag, F, RpcOptions options) {
  detail::CheckSharedHandler<Self, F>();
  return AddRemoteCall(name, detail::RemoteCallKind::Rpc, options.channel, true,
                       &detail::InvokeShared<Self, F, Args...>, tag, nullptr);
}

template <class... Args>
bool NetworkBehaviour::SendRpcSlot(int slot, const Args&... args) const {
  ScratchWriter w;
  if (!WriteSlotCall(w, slot, args...)) return false;
  return SendRpc(slot, w);
}

template <class Self, class... Args, class F>
int NetworkBehaviour::AddTargetRpcSlot(std::string_view name, intptr_t tag, F, RpcOptions options) {
  detail::CheckSharedHandler<Self, F>();
  return AddRemoteCall(name, detail::RemoteCallKind::TargetRpc, options.channel, true,
                       &detail::InvokeShared<Self, F, Args...>, tag, nullptr);
}

template <class... Args>
bool NetworkBehaviour::SendTargetRpcSlot(int slot, NetworkConnection& target, const Args&... args) const {
  ScratchWriter w;
  if (!WriteSlotCall(w, slot, args...)) return false;
  return SendTargetRpc(slot, target, w);
}

template <class Self, class... Args, class F>
int NetworkBehaviour::AddCommandSlot(std::string_view name, intptr_t tag, F, CommandOptions options) {
  detail::CheckSharedHandler<Self, F>();
  return AddRemoteCall(name, detail::RemoteCallKind::Command, options.channel, options.requiresAuthority,
                       &detail::InvokeSharedFrom<Self, F, Args...>, tag, nullptr);
}

template <class... Args>
bool NetworkBehaviour::SendCommandSlot(int slot, const Args&... args) const {
  ScratchWriter w;
  if (!WriteSlotCall(w, slot, args...)) return false;
  return SendCommand(slot, w);
}

// A server-to-one-client call: void(const Args&...) runs on that client.
template <class... Args>
class TargetRpc : private detail::RemoteCall<Args...> {
 public:
  template <class F>
  TargetRpc(NetworkBehaviour* owner, std::string_view name, F&& handler, RpcOptions options = {})
      : detail::RemoteCall<Args...>(owner, name, detail::RemoteCallKind::TargetRpc, options.channel,
                                    [fn = std::forward<F>(handler)](NetworkConnection&, auto&... a) { fn(a...); }) {}

  // On the server: sends the call to `target`, which must be ready.
  bool operator()(NetworkConnection& target, const Args&... args) const {
    ScratchWriter w;
    return this->Write(w, args...) && this->owner_->SendTargetRpc(this->slot_, target, w);
  }
};

}  // namespace platform::net
