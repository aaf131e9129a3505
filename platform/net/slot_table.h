// Tables of slots made once for the process and shared by every object that
// registers the same slots in the same order: the many objects of one class
// (a pool's) hold a pointer each where they would hold a list. A table is
// the one of its first slots extended by one, so a base class's objects
// and a derived class's share the base's part. Tables are found without a
// lock and made under one; they are never freed (objects alive at exit may
// still read them).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

namespace platform::net::detail {

// Slot is equality-comparable; CheckNewSlot(const Slot* slots, size_t count,
// const Slot& slot), found by argument lookup, throws when `slot` may not
// follow those slots (it runs once per table made).
template <class Slot>
class SlotTable {
 public:
  size_t size() const { return size_; }
  const Slot& operator[](size_t slot) const { return chain_->slots[slot]; }
  // The table of its first `count` slots (count <= size()); null for none.
  const SlotTable* Prefix(size_t count) const {
    const SlotTable* t = this;
    while (t && t->size_ > count) t = t->parent_;
    return t && t->size_ == 0 ? nullptr : t;
  }
  // The table of these slots and then `slot` (made on first use). Null
  // `from` is the empty table.
  static const SlotTable* Extend(const SlotTable* from, const Slot& slot) {
    SlotTable& parent = const_cast<SlotTable&>(from ? *from : Empty());
    // Every object after a class's first finds its tables made.
    if (const SlotTable* made = parent.Child(slot)) return made;
    return Make(parent, slot);
  }
  // These slots with slot `at` (< size()) replaced by `slot`.
  const SlotTable* Replace(size_t at, const Slot& slot) const {
    const SlotTable* t = Extend(Prefix(at), slot);
    for (size_t i = at + 1; i < size_; ++i) t = Extend(t, (*this)[i]);
    return t;
  }

 private:
  // The slots of a line of tables, each the one before and one more: a table
  // reads its first `size_`. Only slots past every table's size are written.
  struct Chain {
    explicit Chain(size_t room) : slots(new Slot[room]), room(room) {}
    std::unique_ptr<Slot[]> slots;
    size_t used = 0, room;
  };
  SlotTable() = default;

  static SlotTable& Empty() {
    static SlotTable* const empty = new SlotTable;
    return *empty;
  }
  const SlotTable* Child(const Slot& slot) const {
    for (const SlotTable* t = firstChild_.load(std::memory_order_acquire); t; t = t->nextSibling_)
      if ((*t)[size_] == slot) return t;
    return nullptr;
  }
  static const SlotTable* Make(SlotTable& parent, const Slot& slot) {
    static std::mutex* const making = new std::mutex;
    std::lock_guard lock(*making);
    if (const SlotTable* made = parent.Child(slot)) return made;
    CheckNewSlot(parent.chain_ ? parent.chain_->slots.get() : nullptr, parent.size_, slot);
    auto* made = new SlotTable;
    Chain* chain = parent.chain_;
    if (!chain || chain->used != parent.size_ || chain->used == chain->room) {
      // The parent's line goes on past it (or is full): a line of its own.
      chain = new Chain(std::max<size_t>(32, 2 * (parent.size_ + 1)));
      if (parent.chain_) std::copy_n(parent.chain_->slots.get(), parent.size_, chain->slots.get());
      chain->used = parent.size_;
    }
    chain->slots[chain->used++] = slot;
    made->chain_ = chain;
    made->size_ = parent.size_ + 1;
    made->parent_ = &parent;
    made->nextSibling_ = parent.firstChild_.load(std::memory_order_relaxed);
    parent.firstChild_.store(made, std::memory_order_release);
    return made;
  }

  Chain* chain_ = nullptr;
  size_t size_ = 0;
  const SlotTable* parent_ = nullptr;
  // The tables made from this one; a table is linked in whole, once.
  std::atomic<SlotTable*> firstChild_{nullptr};
  SlotTable* nextSibling_ = nullptr;
};

}  // namespace platform::net::detail
