// A synchronised list: a member of a NetworkBehaviour whose elements the
// server owns (int, float, bool, byte, records: anything NetSerializer<T>
// carries). Every change on the server is queued as (operation, index, item)
// and the next state update carries the queue; clients apply the changes in
// order and call the callback after each one with (operation, index, old
// item, new item). Set with an equal item changes and sends nothing. A spawn
// carries the whole list, without callbacks (OnStartClient reads it).
//
// A Set of a record (anything not a plain number) whose wire form keeps its
// length travels as a patch of the entry's wire form when that is shorter:
// the runs of bytes that changed. The clients patch their copy of the entry,
// so a patch comes only where they know it: before any Add, Insert, RemoveAt
// or Clear of the same update. (A client that changed its own copy of an
// entry has the server's next patch of it applied to that copy's bytes.)
//
// A Set of a float travels the same way, as the step of its bit pattern
// from the entry's (zigzag, a varuint) when that is shorter than the float:
// a time or a place that moved a little takes three bytes, and the client
// gets the server's bits exactly.
//
// Callback arguments by operation: Add and Insert (index of the new item,
// T{}, new item); Set (index, old, new); RemoveAt (index, removed item, T{});
// Clear (0, T{}, T{}). On a host the callback runs at the server's change
// when the host's own client shows the object. Changes on a pure client only
// change the local copy. A bad index is logged and ignored.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/net/sync_member.h"

namespace platform::net {

enum class SyncListOp : uint8_t { Add = 0, Insert = 1, Set = 2, RemoveAt = 3, Clear = 4 };

namespace detail {
void LogBadListIndex(std::string_view operation, size_t index, size_t size);
// The wire op of a Set sent as a patch.
inline constexpr uint8_t kListPatch = 5;
// The runs where `now` differs from `was` (of the same length).
void WritePatch(NetworkWriter& w, std::span<const uint8_t> was, std::span<const uint8_t> now);
// Applies a patch to `bytes` in place; false (the reader failed) when a run
// falls outside them.
bool ReadPatch(NetworkReader& r, std::vector<uint8_t>& bytes);
}

template <class T>
class SyncList final : public SyncMember {
 public:
  using Callback = std::function<void(SyncListOp op, size_t index, const T& oldItem, const T& newItem)>;
  using const_iterator = typename std::deque<T>::const_iterator;

  explicit SyncList(SyncOwner* owner, Callback callback = nullptr)
      : SyncMember(owner, kSyncMemberOps<SyncList>), callback_(std::move(callback)) {}

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const T& operator[](size_t i) const { return items_[i]; }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  std::vector<T> ToVector() const { return {items_.begin(), items_.end()}; }
  void SetCallback(Callback callback) { callback_ = std::move(callback); }

  void Add(const T& item) {
    items_.push_back(item);
    Changed(SyncListOp::Add, items_.size() - 1, T{}, item);
  }
  bool Insert(size_t index, const T& item) {
    if (index > items_.size()) return Bad("Insert", index);
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
    Changed(SyncListOp::Insert, index, T{}, item);
    return true;
  }
  bool Set(size_t index, const T& item) {
    if (index >= items_.size()) return Bad("Set", index);
    if (items_[index] == item) return true;
    T old = std::exchange(items_[index], item);
    Changed(SyncListOp::Set, index, old, item);
    return true;
  }
  bool RemoveAt(size_t index) {
    if (index >= items_.size()) return Bad("RemoveAt", index);
    T old = std::move(items_[index]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    Changed(SyncListOp::RemoveAt, index, old, T{});
    return true;
  }
  void Clear() {
    items_.clear();
    Changed(SyncListOp::Clear, 0, T{}, T{});
  }

  void WriteFull(NetworkWriter& w) const {
    w.WriteVarUInt(items_.size());
    for (const T& item : items_) detail::WriteSyncValue(w, item);
  }
  // Each change: its operation in the low three bits of a varint whose
  // other bits hold the index (none for Add and Clear), then its item.
  void WriteDelta(NetworkWriter& w) const {
    w.WriteVarUInt(changes_.size());
    bool reshaped = false;
    for (const Change& c : changes_) {
      reshaped |= c.op != SyncListOp::Set;
      if (c.op == SyncListOp::Set && !reshaped && WritePatched(w, c)) continue;
      const uint64_t index = c.op != SyncListOp::Add && c.op != SyncListOp::Clear ? c.index : 0;
      w.WriteVarUInt(index << 3 | static_cast<uint8_t>(c.op));
      if (c.op == SyncListOp::Add || c.op == SyncListOp::Insert || c.op == SyncListOp::Set)
        detail::WriteSyncValue(w, c.item);
    }
  }
  // The changes have gone out (or had nobody to go to). Their room is kept
  // up to a few changes' worth: a burst (a whole board's entries rewritten
  // in one frame) keeps none of it for the frames after.
  void ClearChanges() {
    if (changes_.capacity() * sizeof(Change) > kKeptChangeRoom)
      std::vector<Change>().swap(changes_);
    else
      changes_.clear();
  }
  void Deferred() { mergeSets_ = true; }

  bool StageFull(NetworkReader& r) {
    uint64_t n = r.ReadVarUInt();
    if (!r.CheckCount(n, MAX_ARRAY_COUNT, detail::kSyncValueMinSize<T>)) return false;
    std::deque<T> items;
    for (uint64_t i = 0; i < n && r.ok(); ++i) items.push_back(detail::ReadSyncValue<T>(r));
    if (!r.ok()) return false;
    stagedFull_ = std::move(items);
    return true;
  }
  bool StageDelta(NetworkReader& r) {
    uint64_t n = r.ReadVarUInt();
    if (!r.CheckCount(n, MAX_ARRAY_COUNT, 1)) return false;
    // Replays sizes so that every index is checked against the list as it
    // will be when that change applies.
    size_t size = stagedFull_ ? stagedFull_->size() : items_.size();
    for (const Change& c : stagedChanges_) size = SizeAfter(c, size);
    std::vector<Change> changes;
    changes.reserve(static_cast<size_t>(std::min<uint64_t>(n, 256)));
    for (uint64_t i = 0; i < n; ++i) {
      Change c;
      const uint64_t head = r.ReadVarUInt();
      if (!r.ok()) return false;
      const uint8_t op = static_cast<uint8_t>(head & 7);
      if (op > detail::kListPatch) {
        r.Fail("unknown list operation");
        return false;
      }
      const bool patch = op == detail::kListPatch;
      c.op = patch ? SyncListOp::Set : static_cast<SyncListOp>(op);
      if (c.op == SyncListOp::Add) c.index = size;
      if ((c.op == SyncListOp::Add || c.op == SyncListOp::Clear) && (head >> 3) != 0) {
        r.Fail("an index on a list operation that takes none");
        return false;
      }
      if (c.op != SyncListOp::Add && c.op != SyncListOp::Clear) {
        const uint64_t index = head >> 3;
        uint64_t limit = c.op == SyncListOp::Insert ? size : (size == 0 ? 0 : size - 1);
        if (r.ok() && (index > limit || (c.op != SyncListOp::Insert && size == 0))) {
          r.Fail("list index out of range");
        }
        c.index = static_cast<size_t>(index);
      }
      if (patch) {
        if (!r.ok() || !StagePatch(r, changes, c)) return false;
      } else if (c.op == SyncListOp::Add || c.op == SyncListOp::Insert || c.op == SyncListOp::Set) {
        c.item = detail::ReadSyncValue<T>(r);
      }
      if (!r.ok()) return false;
      size = SizeAfter(c, size);
      if (size > MAX_ARRAY_COUNT) {
        r.Fail("list too long");
        return false;
      }
      changes.push_back(std::move(c));
    }
    for (Change& c : changes) stagedChanges_.push_back(std::move(c));
    return true;
  }
  void ApplyStaged(bool initial) {
    if (stagedFull_) {
      items_ = std::move(*stagedFull_);
      stagedFull_.reset();
    }
    auto changes = std::move(stagedChanges_);
    stagedChanges_.clear();
    for (Change& c : changes) Apply(c, !initial);
  }
  void DiscardStaged() {
    stagedFull_.reset();
    stagedChanges_.clear();
  }

 private:
  struct Change {
    SyncListOp op = SyncListOp::Add;
    size_t index = 0;
    T item{};
    // A Set's value before it: what the clients hold when it comes.
    T old{};
  };

  static constexpr size_t kKeptChangeRoom = 512;  // bytes
  // Records only: a number's patch is never shorter than the number.
  static constexpr bool kPatches = !std::is_arithmetic_v<T> && !std::is_enum_v<T>;
  // A float's patch is the step of its bits.
  static constexpr bool kSteps = std::is_same_v<T, float>;

  static uint64_t BitStep(float was, float now) {
    return ZigZagEncode(static_cast<int64_t>(std::bit_cast<uint32_t>(now)) -
                        static_cast<int64_t>(std::bit_cast<uint32_t>(was)));
  }

  // Writes the Set as a patch when its wire form keeps its length and the
  // patch is shorter; false when it wrote nothing.
  bool WritePatched(NetworkWriter& w, const Change& c) const {
    if constexpr (kSteps) {
      const uint64_t step = BitStep(c.old, c.item);
      if (step >= uint64_t{1} << 21) return false;  // three varuint bytes at most
      w.WriteVarUInt(uint64_t{c.index} << 3 | detail::kListPatch);
      w.WriteVarUInt(step);
      return true;
    } else if constexpr (!kPatches) {
      return false;
    } else {
      ScratchWriter was, now, patch;
      was.Write<T>(c.old);
      now.Write<T>(c.item);
      if (was.size() != now.size()) return false;
      detail::WritePatch(patch, was.span(), now.span());
      if (patch.size() >= now.size()) return false;
      w.WriteVarUInt(uint64_t{c.index} << 3 | detail::kListPatch);
      w.WriteRaw(patch.span());
      return true;
    }
  }
  // A patch's entry: the one this update last set at that index, else the
  // list's own; refused after a change of the list's shape in the update.
  bool StagePatch(NetworkReader& r, const std::vector<Change>& before, Change& c) const {
    const T* base = nullptr;
    for (const auto* queue : {&stagedChanges_, &before})
      for (const Change& b : *queue) {
        if (b.op != SyncListOp::Set) {
          r.Fail("list patch after a change of the list's shape");
          return false;
        }
        if (b.index == c.index) base = &b.item;
      }
    if (!base) base = stagedFull_ ? &(*stagedFull_)[c.index] : &items_[c.index];
    if constexpr (kSteps) {
      const int64_t bits = static_cast<int64_t>(std::bit_cast<uint32_t>(*base)) + ZigZagDecode(r.ReadVarUInt());
      if (!r.ok()) return false;
      if (bits < 0 || bits > int64_t{UINT32_MAX}) {
        r.Fail("list step out of range");
        return false;
      }
      c.item = std::bit_cast<float>(static_cast<uint32_t>(bits));
      return true;
    }
    ScratchWriter was;
    was.Write<T>(*base);
    std::vector<uint8_t> bytes(was.span().begin(), was.span().end());
    if (!detail::ReadPatch(r, bytes)) return false;
    NetworkReader entry(bytes);
    c.item = entry.Read<T>();
    if (!entry.ok() || !entry.AtEnd()) {
      r.Fail("list patch makes no entry");
      return false;
    }
    return true;
  }

  static size_t SizeAfter(const Change& c, size_t size) {
    switch (c.op) {
      case SyncListOp::Add:
      case SyncListOp::Insert: return size + 1;
      case SyncListOp::RemoveAt: return size - 1;
      case SyncListOp::Clear: return 0;
      case SyncListOp::Set: break;
    }
    return size;
  }

  void Apply(Change& c, bool callbacks) {
    T old{};
    T now{};
    switch (c.op) {
      case SyncListOp::Add:
        items_.push_back(c.item);
        c.index = items_.size() - 1;
        now = std::move(c.item);
        break;
      case SyncListOp::Insert:
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(c.index), c.item);
        now = std::move(c.item);
        break;
      case SyncListOp::Set:
        old = std::exchange(items_[c.index], c.item);
        now = std::move(c.item);
        break;
      case SyncListOp::RemoveAt:
        old = std::move(items_[c.index]);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(c.index));
        break;
      case SyncListOp::Clear:
        items_.clear();
        break;
    }
    if (callbacks && callback_) callback_(c.op, c.index, old, now);
  }

  void Changed(SyncListOp op, size_t index, const T& old, const T& now) {
    if (Travels()) {
      if (!MergeSet(op, index, now)) changes_.push_back(Change{op, index, now, op == SyncListOp::Set ? old : T{}});
      MarkDirty();
    }
    if (callback_ && HooksAtWrite()) callback_(op, index, old, now);
  }
  // A held list's Set replaces a queued Set of the same entry when only Sets
  // follow it: the clients see the entry's latest value once.
  bool MergeSet(SyncListOp op, size_t index, const T& now) {
    if (!mergeSets_ || op != SyncListOp::Set) return false;
    for (auto it = changes_.rbegin(); it != changes_.rend() && it->op == SyncListOp::Set; ++it)
      if (it->index == index) {
        it->item = now;
        return true;
      }
    return false;
  }
  bool Bad(std::string_view operation, size_t index) {
    detail::LogBadListIndex(operation, index, items_.size());
    return false;
  }

  std::deque<T> items_;
  Callback callback_;
  std::vector<Change> changes_;
  bool mergeSets_ = false;
  std::optional<std::deque<T>> stagedFull_;
  std::vector<Change> stagedChanges_;
};

}  // namespace platform::net
