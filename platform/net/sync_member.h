// The common ground of synchronised variables and lists: a member registers
// with its owner (a NetworkBehaviour) when constructed, which gives it its
// place in the behaviour's fixed order and its bit in the 64-bit dirty mask.
// The owner decides whether writes travel (server side of a spawned object)
// and whether hooks run at the write (host mode, see SyncOwner).
//
// Reading from the wire is staged: a whole state message is parsed into the
// members' staging areas first and applied (hooks included) only when all of
// it parsed, so a malformed message changes nothing.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <limits>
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

class SyncOwner {
 public:
  virtual ~SyncOwner() = default;
  // Registers a member; returns its index (its bit in the dirty mask).
  virtual int AddSyncMember(SyncMember* member) = 0;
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
};

class SyncMember {
 public:
  virtual ~SyncMember() = default;
  SyncMember(const SyncMember&) = delete;
  SyncMember& operator=(const SyncMember&) = delete;

  // The member's position in its behaviour's order (its dirty bit).
  int syncIndex() const { return index_; }

  virtual void WriteFull(NetworkWriter& w) const = 0;
  // The changes since the last ClearChanges.
  virtual void WriteDelta(NetworkWriter& w) const = 0;
  virtual void ClearChanges() = 0;
  // Parse into the staging area; false (and the reader failed) when malformed.
  virtual bool StageFull(NetworkReader& r) = 0;
  virtual bool StageDelta(NetworkReader& r) = 0;
  // Applies what was staged. Hooks run unless `initial` (the full state of a
  // spawn, which OnStartClient sees instead).
  virtual void ApplyStaged(bool initial) = 0;
  virtual void DiscardStaged() = 0;
  // The owner holds this member's changes back for a while (see
  // NetworkBehaviour::DeferSync); a list then merges writes to one entry.
  virtual void Deferred() {}

 protected:
  explicit SyncMember(SyncOwner* owner)
      : owner_(owner), index_(static_cast<int8_t>(owner ? owner->AddSyncMember(this) : -1)) {}
  void MarkDirty() {
    if (owner_ && owner_->SyncWritesTravel()) owner_->SetSyncDirty(index_);
  }
  bool Travels() const { return owner_ && owner_->SyncWritesTravel(); }
  bool HooksAtWrite() const { return owner_ && owner_->SyncHooksAtWrite(); }
  // After a write that changed the value: MarkDirty, then HooksAtWrite.
  bool ValueWritten() { return owner_ && owner_->SyncValueWritten(index_); }

 private:
  SyncOwner* owner_;
  // At most 64 members (the dirty mask's bits); a byte, so a small value's
  // fields share the word it ends.
  int8_t index_;
};

}  // namespace platform::net
