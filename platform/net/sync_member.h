// The common ground of synchronised variables and lists: a member registers
// with its owner (a NetworkBehaviour) when constructed, which gives it its
// place in the behaviour's fixed order and its bit in the 64-bit dirty mask.
// The owner decides whether writes travel (server side of a spawned object)
// and whether hooks run at the write (host mode, see SyncOwner).
//
// Reading from the wire is staged: a whole state message is parsed into the
// members' staging areas first and applied (hooks included) only when all of
// it parsed, so a malformed message changes nothing. (A SyncVar's staged
// value waits in a list of its type kept by the thread, not in the member:
// only clients stage, one object at a time.)
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "platform/net/network_writer.h"

namespace platform::net {

// Synchronised values travel through NetSerializer<T>, but whole numbers of
// two bytes or more as variable-length integers (zigzag for signed ones),
// since most hold small values: the value keeps its type and range.
namespace detail {
template <class T>
inline constexpr bool kCompactInteger = std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) >= 2;

template <class T>
void WriteSyncValue(NetworkWriter& w, const T& value) {
  if constexpr (!kCompactInteger<T>) {
    w.Write<T>(value);
  } else if constexpr (std::is_signed_v<T>) {
    w.WriteVarUInt(ZigZagEncode(value));
  } else {
    w.WriteVarUInt(value);
  }
}

template <class T>
T ReadSyncValue(NetworkReader& r) {
  if constexpr (!kCompactInteger<T>) {
    return r.Read<T>();
  } else if constexpr (std::is_signed_v<T>) {
    // The zigzag form of a T fills its width unsigned.
    const uint64_t z = r.ReadVarUIntAtMost(std::numeric_limits<std::make_unsigned_t<T>>::max());
    return static_cast<T>(ZigZagDecode(z));
  } else {
    return static_cast<T>(r.ReadVarUIntAtMost(std::numeric_limits<T>::max()));
  }
}

// The fewest bytes a value takes, for bounding counts before reading.
template <class T>
inline constexpr size_t kSyncValueMinSize = kCompactInteger<T> ? 1 : NetSerializer<T>::MIN_WIRE_SIZE;
}  // namespace detail

class SyncMember;

// The places a behaviour's members take in its change masks on the wire
// (their values still travel in the behaviour's member order): the members
// named, the ones that change most often first, then the others in their
// own order, so the usual changes of a behaviour of many members fit a
// byte. One per class, made once; the server and its clients must agree.
class SyncMaskOrder {
 public:
  // Throws std::invalid_argument on a position past `members` or named twice.
  SyncMaskOrder(std::initializer_list<int> first, size_t members);
  // A mask of members as the wire's, and back.
  uint64_t ToWire(uint64_t members) const { return Map(members, wireOf_); }
  uint64_t ToMembers(uint64_t wire) const { return Map(wire, memberAt_); }

 private:
  static uint64_t Map(uint64_t bits, const std::array<uint8_t, 64>& to) {
    uint64_t out = 0;
    for (; bits != 0; bits &= bits - 1) out |= uint64_t{1} << to[static_cast<size_t>(std::countr_zero(bits))];
    return out;
  }
  std::array<uint8_t, 64> wireOf_{}, memberAt_{};
};

class SyncOwner;

// What a kind of member does with one (one table for each kind: a member
// holds no pointer to it, its owner's table of members does). The
// operations are the ones SyncVar and SyncList name alike:
//   WriteFull, WriteDelta (the changes since the last ClearChanges),
//   ClearChanges, StageFull and StageDelta (parse into the staging area;
//   false, and the reader failed, when malformed), ApplyStaged (hooks run
//   unless `initial`: the full state of a spawn, which OnStartClient sees
//   instead), DiscardStaged and Deferred (the owner holds the member's
//   changes back for a while, see NetworkBehaviour::DeferSync; a list then
//   merges writes to one entry).
struct SyncMemberOps {
  void (*writeFull)(const SyncMember&, NetworkWriter&);
  void (*writeDelta)(const SyncMember&, NetworkWriter&);
  void (*clearChanges)(SyncMember&);
  bool (*stageFull)(SyncMember&, NetworkReader&);
  bool (*stageDelta)(SyncMember&, NetworkReader&);
  void (*applyStaged)(SyncMember&, bool initial);
  void (*discardStaged)(SyncMember&);
  void (*deferred)(SyncMember&);
};

// Runs a member's hook with its old and new value (each a const T*): the
// hook's own bytes are `closure`, null for a hook of the owner's class.
using SyncHookInvoke = void (*)(const void* closure, SyncOwner& owner, const void* was, const void* now);

// A member's hook as given where the member is made: how it runs and, for a
// hook of the object's own, its bytes (one pointer's worth).
struct SyncHookSpec {
  SyncHookInvoke invoke = nullptr;
  bool own = false;
  alignas(void*) unsigned char bytes[sizeof(void*)] = {};
};

class SyncOwner {
 public:
  virtual ~SyncOwner() = default;
  // Registers a member of kind `ops` and its hook (see SetSyncHook); returns
  // its index (its bit in the dirty mask).
  virtual int AddSyncMember(SyncMember* member, const SyncMemberOps& ops, SyncHookInvoke invoke,
                            const void* closure) = 0;
  virtual void SetSyncDirty(int index) = 0;
  // True where writes must reach clients: the server side of a spawned object.
  virtual bool SyncWritesTravel() const = 0;
  // True where hooks run at the write itself: on a host whose own client also
  // shows the object (the host's client shares the server's object, so it
  // never receives these values from the wire).
  virtual bool SyncHooksAtWrite() const = 0;
  // A write changed member `index`'s value: marks it dirty where writes
  // travel, then says whether its hook runs at the write; the two questions
  // of a changing write in one call.
  virtual bool SyncValueWritten(int index) {
    if (SyncWritesTravel()) SetSyncDirty(index);
    return SyncHooksAtWrite();
  }
  // Member `index`'s hook, held by the owner (the many objects of a class
  // share what is the same in each): `closure` points at the hook's own
  // bytes, one pointer's worth, or is null for a hook of the owner's class;
  // a null `invoke` takes the hook away.
  virtual void SetSyncHook(int index, SyncHookInvoke invoke, const void* closure) = 0;
  // Runs member `index`'s hook, if it has one.
  virtual void RunSyncHook(int index, const void* was, const void* now) = 0;
};

// A member holds no virtual table: its owner reaches it through the
// SyncMemberOps of its kind.
class SyncMember {
 public:
  SyncMember(const SyncMember&) = delete;
  SyncMember& operator=(const SyncMember&) = delete;

  // The member's position in its behaviour's order (its dirty bit).
  int syncIndex() const { return index_; }

 protected:
  SyncMember(SyncOwner* owner, const SyncMemberOps& ops, const SyncHookSpec& hook = {})
      : ownerOffset_(OffsetFrom(owner)),
        index_(static_cast<int8_t>(
            owner ? owner->AddSyncMember(this, ops, hook.invoke, hook.own ? hook.bytes : nullptr) : -1)) {}
  ~SyncMember() = default;
  SyncOwner* owner() const {
    if (ownerOffset_ == 0) return nullptr;
    return reinterpret_cast<SyncOwner*>(reinterpret_cast<uintptr_t>(this) -
                                        static_cast<uintptr_t>(static_cast<intptr_t>(ownerOffset_)));
  }
  void MarkDirty() {
    SyncOwner* o = owner();
    if (o && o->SyncWritesTravel()) o->SetSyncDirty(index_);
  }
  bool Travels() const {
    SyncOwner* o = owner();
    return o && o->SyncWritesTravel();
  }
  bool HooksAtWrite() const {
    SyncOwner* o = owner();
    return o && o->SyncHooksAtWrite();
  }
  // After a write that changed the value: MarkDirty, then HooksAtWrite.
  bool ValueWritten() {
    SyncOwner* o = owner();
    return o && o->SyncValueWritten(index_);
  }

 private:
  // A member lies inside its owner (or near it): its distance from it takes
  // two bytes where a pointer takes eight. 0: no owner.
  int16_t OffsetFrom(const SyncOwner* owner) const {
    if (!owner) return 0;
    const auto d = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(this) - reinterpret_cast<uintptr_t>(owner));
    if (d == 0 || d < std::numeric_limits<int16_t>::min() || d > std::numeric_limits<int16_t>::max())
      throw std::length_error("a synchronised member lies more than 32 kB from its owner");
    return static_cast<int16_t>(d);
  }

  int16_t ownerOffset_;
  // At most 64 members (the dirty mask's bits); a byte, so a small value's
  // fields follow in the same word.
  int8_t index_;
};

// The operations of member kind M (a class derived from SyncMember that
// names them; Deferred is optional).
template <class M>
inline constexpr SyncMemberOps kSyncMemberOps{
    [](const SyncMember& m, NetworkWriter& w) { static_cast<const M&>(m).WriteFull(w); },
    [](const SyncMember& m, NetworkWriter& w) { static_cast<const M&>(m).WriteDelta(w); },
    [](SyncMember& m) { static_cast<M&>(m).ClearChanges(); },
    [](SyncMember& m, NetworkReader& r) { return static_cast<M&>(m).StageFull(r); },
    [](SyncMember& m, NetworkReader& r) { return static_cast<M&>(m).StageDelta(r); },
    [](SyncMember& m, bool initial) { static_cast<M&>(m).ApplyStaged(initial); },
    [](SyncMember& m) { static_cast<M&>(m).DiscardStaged(); },
    [](SyncMember& m) {
      if constexpr (requires(M& x) { x.Deferred(); }) static_cast<M&>(m).Deferred();
    },
};

}  // namespace platform::net
