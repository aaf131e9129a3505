// A synchronised variable: a member of a NetworkBehaviour whose value the
// server owns. A write that really changes the value (operator== says it
// differs) marks the member dirty, and the next state update carries the new
// value to every client; an equal write sends nothing. Types travel through
// NetSerializer<T> (records with Serialize/Deserialize, or a custom
// specialisation; whole numbers in their short form, see sync_member.h);
// object references travel as NetworkObjectRef.
//
// The hook(old, new) runs on clients when a received value differs from the
// one they hold, in the behaviour's member order after the whole update is
// applied; it does not run for a spawn's full state (OnStartClient reads
// that). On a host it runs once, at the server's write, when the host's own
// client shows the object. A write on a pure client changes only the local
// copy.
//
// A whole number of 32 bits may travel as steps (TravelAsSteps on
// both sides): a change then carries its distance from the value the
// clients hold (a zigzag varint), not the value, so a health that loses 30
// takes a byte whatever its size; a spawn's full state carries the value.
// A client whose own write changed its copy has the next step applied to
// that copy, so only a member no client writes should travel so.
//
//   class Tower : public NetworkBehaviour {
//     SyncVar<int16_t> level{this, 1, [this](int16_t was, int16_t now) { ... }};
//   };
#pragma once

#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/net/sync_member.h"

namespace platform::net {

template <class T>
class SyncVar final : public SyncMember {
 public:
  explicit SyncVar(SyncOwner* owner, T initial = T{}) : SyncMember(owner), value_(std::move(initial)) {}
  template <class F>
  SyncVar(SyncOwner* owner, T initial, F hook) : SyncMember(owner), value_(std::move(initial)) {
    SetHook(std::move(hook));
  }

  const T& Get() const { return value_; }
  operator const T&() const { return value_; }
  const T* operator->() const { return &value_; }

  // An equal write (the common one: servers copy every value each frame)
  // costs the comparison; a change goes out of line.
  void Set(const T& value) {
    if (value_ == value) return;
    Change(value);
  }
  SyncVar& operator=(const T& value) {
    Set(value);
    return *this;
  }
  // The hook is held in the value itself, not on the heap: a callable of at
  // most one pointer's size that copies as bytes (a lambda capturing `this`
  // or one pointer), void(const T& oldValue, const T& newValue).
  template <class F>
  void SetHook(F hook) {
    static_assert(sizeof(F) <= sizeof(hookClosure_) && alignof(F) <= alignof(void*) &&
                      std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>,
                  "a SyncVar hook captures at most one pointer");
    ::new (static_cast<void*>(hookClosure_)) F(std::move(hook));
    hookCall_ = [](const void* closure, const T& was, const T& now) {
      (*std::launder(static_cast<const F*>(closure)))(was, now);
    };
  }

  // Changes travel as steps from the value the clients hold; set on the
  // server and on its clients alike, before the object spawns.
  void TravelAsSteps() {
    static_assert(kSteps, "only whole numbers of 32 bits travel as steps");
    steps_ = true;
  }

  void WriteFull(NetworkWriter& w) const override {
    if constexpr (kSteps) held_ = value_;
    detail::WriteSyncValue(w, value_);
  }
  void WriteDelta(NetworkWriter& w) const override {
    if constexpr (kSteps) {
      if (steps_) {
        w.WriteVarUInt(ZigZagEncode(int64_t{value_} - int64_t{held_}));
        return;
      }
    }
    detail::WriteSyncValue(w, value_);
  }
  // The changes went out (or went to nobody, who will get the full state).
  void ClearChanges() override {
    if constexpr (kSteps) held_ = value_;
  }
  bool StageFull(NetworkReader& r) override { return Stage(r); }
  bool StageDelta(NetworkReader& r) override {
    if constexpr (kSteps) {
      if (steps_) return StageStep(r);
    }
    return Stage(r);
  }
  void ApplyStaged(bool initial) override {
    if (!hasStaged_) return;
    hasStaged_ = false;
    bool changed = !(value_ == staged_);
    T old = std::exchange(value_, std::move(staged_));
    staged_ = T{};
    if (!initial && changed) RunHook(old);
  }
  void DiscardStaged() override {
    hasStaged_ = false;
    staged_ = T{};
  }

 private:
  [[gnu::noinline]] void Change(const T& value) {
    T old = std::exchange(value_, value);
    if (ValueWritten()) RunHook(old);
  }
  void RunHook(const T& old) const {
    if (hookCall_) hookCall_(hookClosure_, old, value_);
  }
  bool Stage(NetworkReader& r) {
    T v = detail::ReadSyncValue<T>(r);
    if (!r.ok()) return false;
    staged_ = std::move(v);
    hasStaged_ = true;
    return true;
  }
  bool StageStep(NetworkReader& r) {
    // A step between two values of 32 bits fits 33: its zigzag form 34.
    const int64_t step = ZigZagDecode(r.ReadVarUIntAtMost((uint64_t{1} << 34) - 1));
    if (!r.ok()) return false;
    const int64_t v = int64_t{hasStaged_ ? staged_ : value_} + step;
    if (v < int64_t{std::numeric_limits<T>::min()} || v > int64_t{std::numeric_limits<T>::max()}) {
      r.Fail("a step past the value's type");
      return false;
    }
    staged_ = static_cast<T>(v);
    hasStaged_ = true;
    return true;
  }

  // 32 bits: the value the clients hold then fits the padding after the
  // staged one (a shorter one's would take another word).
  static constexpr bool kSteps = detail::kCompactInteger<T> && sizeof(T) == 4;
  struct NoValue {};

  // First, so they share the word the member's index ends.
  bool hasStaged_ = false;
  bool steps_ = false;
  T value_;
  T staged_{};
  // Server: the value the clients hold (the last sent), where changes may
  // travel as steps.
  [[no_unique_address]] mutable std::conditional_t<kSteps, T, NoValue> held_{};
  void (*hookCall_)(const void* closure, const T& was, const T& now) = nullptr;
  alignas(void*) unsigned char hookClosure_[sizeof(void*)] = {};
};

}  // namespace platform::net
