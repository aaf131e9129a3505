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
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/net/sync_member.h"

namespace platform::net {

namespace detail {
template <class Self, class F>
struct ClassHookOf {};
}  // namespace detail

// Names a hook of the owner's class where a member is made (see
// SyncVar::SetClassHook):
//   SyncVar<int16_t> level{this, 0, ClassHook<Tower>([](Tower& self, int16_t was, int16_t now) { ... })};
template <class Self, class F>
constexpr detail::ClassHookOf<Self, F> ClassHook(F) {
  static_assert(std::is_empty_v<F> && std::is_default_constructible_v<F>,
                "a class's hook captures nothing: it is told the object");
  return {};
}

template <class T>
class SyncVar final : public SyncMember {
 public:
  explicit SyncVar(SyncOwner* owner, T initial = T{})
      : SyncMember(owner, kSyncMemberOps<SyncVar>), value_(std::move(initial)) {}
  ~SyncVar() {
    if (flags_ & kStaged) TakeStaged();
  }
  // With its hook: an object's own (see SetHook) or its class's (ClassHook).
  template <class F>
  SyncVar(SyncOwner* owner, T initial, F hook)
      : SyncMember(owner, kSyncMemberOps<SyncVar>, HookSpec(hook)), value_(std::move(initial)) {
    if (!owner) throw std::logic_error("a SyncVar without an owner holds no hook");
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
  // The hook is held by the owner, not on the heap: a callable of at most
  // one pointer's size that copies as bytes (a lambda capturing `this` or
  // one pointer), void(const T& oldValue, const T& newValue). Throws
  // std::logic_error without an owner.
  template <class F>
  void SetHook(F hook) {
    const SyncHookSpec spec = HookSpec(std::move(hook));
    HookOwner().SetSyncHook(syncIndex(), spec.invoke, spec.bytes);
  }
  // A hook of the owner's class, held once for every object of it: it
  // captures nothing and is told the object, void(Self&, const T& oldValue,
  // const T& newValue).
  template <class Self, class F>
  void SetClassHook(F) {
    HookOwner().SetSyncHook(syncIndex(), HookSpec(ClassHook<Self>(F{})).invoke, nullptr);
  }

  // Changes travel as steps from the value the clients hold; set on the
  // server and on its clients alike, before the object spawns.
  void TravelAsSteps() {
    static_assert(kSteps, "only whole numbers of 32 bits travel as steps");
    flags_ |= kTravelsAsSteps;
  }

  void WriteFull(NetworkWriter& w) const {
    if constexpr (kSteps) held_ = value_;
    detail::WriteSyncValue(w, value_);
  }
  void WriteDelta(NetworkWriter& w) const {
    if constexpr (kSteps) {
      if (flags_ & kTravelsAsSteps) {
        w.WriteVarUInt(ZigZagEncode(int64_t{value_} - int64_t{held_}));
        return;
      }
    }
    detail::WriteSyncValue(w, value_);
  }
  // The changes went out (or went to nobody, who will get the full state).
  void ClearChanges() {
    if constexpr (kSteps) held_ = value_;
  }
  bool StageFull(NetworkReader& r) { return Stage(r); }
  bool StageDelta(NetworkReader& r) {
    if constexpr (kSteps) {
      if (flags_ & kTravelsAsSteps) return StageStep(r);
    }
    return Stage(r);
  }
  void ApplyStaged(bool initial) {
    if (!(flags_ & kStaged)) return;
    T staged = TakeStaged();
    bool changed = !(value_ == staged);
    T old = std::exchange(value_, std::move(staged));
    if (!initial && changed) RunHook(old);
  }
  void DiscardStaged() {
    if (flags_ & kStaged) TakeStaged();
  }

 private:
  [[gnu::noinline]] void Change(const T& value) {
    T old = std::exchange(value_, value);
    if (ValueWritten()) RunHook(old);
  }
  void RunHook(const T& old) const {
    if (SyncOwner* o = owner()) o->RunSyncHook(syncIndex(), &old, &value_);
  }
  SyncOwner& HookOwner() const {
    SyncOwner* o = owner();
    if (!o) throw std::logic_error("a SyncVar without an owner holds no hook");
    return *o;
  }
  template <class F>
  static SyncHookSpec HookSpec(F hook) {
    static_assert(sizeof(F) <= sizeof(void*) && alignof(F) <= alignof(void*) && std::is_trivially_copyable_v<F> &&
                      std::is_trivially_destructible_v<F>,
                  "a SyncVar hook captures at most one pointer");
    SyncHookSpec spec;
    spec.invoke = &InvokeOwnHook<F>;
    spec.own = true;
    ::new (static_cast<void*>(spec.bytes)) F(std::move(hook));
    return spec;
  }
  template <class Self, class F>
  static SyncHookSpec HookSpec(detail::ClassHookOf<Self, F>) {
    static_assert(std::is_base_of_v<SyncOwner, Self>);
    SyncHookSpec spec;
    spec.invoke = &InvokeClassHook<Self, F>;
    return spec;
  }
  template <class F>
  static void InvokeOwnHook(const void* closure, SyncOwner&, const void* was, const void* now) {
    (*std::launder(static_cast<const F*>(closure)))(*static_cast<const T*>(was), *static_cast<const T*>(now));
  }
  template <class Self, class F>
  static void InvokeClassHook(const void*, SyncOwner& owner, const void* was, const void* now) {
    F{}(static_cast<Self&>(owner), *static_cast<const T*>(was), *static_cast<const T*>(now));
  }
  bool Stage(NetworkReader& r) {
    T v = detail::ReadSyncValue<T>(r);
    if (!r.ok()) return false;
    PutStaged(std::move(v));
    return true;
  }
  bool StageStep(NetworkReader& r) {
    // A step between two values of 32 bits fits 33: its zigzag form 34.
    const int64_t step = ZigZagDecode(r.ReadVarUIntAtMost((uint64_t{1} << 34) - 1));
    if (!r.ok()) return false;
    const int64_t v = int64_t{(flags_ & kStaged) ? *FindStaged() : value_} + step;
    if (v < int64_t{std::numeric_limits<T>::min()} || v > int64_t{std::numeric_limits<T>::max()}) {
      r.Fail("a step past the value's type");
      return false;
    }
    PutStaged(static_cast<T>(v));
    return true;
  }

  // A value read from the wire waits here, with its member, until the whole
  // message has parsed (ApplyStaged or DiscardStaged, with the message): only
  // a client stages, and one object's members at a time, so no member keeps
  // room of its own for it. One list for each type and thread.
  struct Staged {
    const SyncVar* member;
    T value;
  };
  static std::vector<Staged>& StagedValues() {
    static thread_local std::vector<Staged> staged;
    return staged;
  }
  T* FindStaged() {
    for (Staged& e : StagedValues())
      if (e.member == this) return &e.value;
    return nullptr;
  }
  void PutStaged(T v) {
    if (T* at = (flags_ & kStaged) ? FindStaged() : nullptr) {
      *at = std::move(v);
      return;
    }
    StagedValues().push_back(Staged{this, std::move(v)});
    flags_ |= kStaged;
  }
  T TakeStaged() {
    flags_ &= static_cast<uint8_t>(~kStaged);
    auto& list = StagedValues();
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].member != this) continue;
      T v = std::move(list[i].value);
      if (i + 1 != list.size()) list[i] = std::move(list.back());
      list.pop_back();
      return v;
    }
    return T{};
  }

  // 32 bits: the value the clients hold then fits beside the value (a
  // shorter one's would take another word).
  static constexpr bool kSteps = detail::kCompactInteger<T> && sizeof(T) == 4;
  struct NoValue {};

  enum : uint8_t { kStaged = 1, kTravelsAsSteps = 2 };
  // First, so they share the word the member's index ends (a small value
  // too).
  uint8_t flags_ = 0;
  T value_;
  // Server: the value the clients hold (the last sent), where changes may
  // travel as steps.
  [[no_unique_address]] mutable std::conditional_t<kSteps, T, NoValue> held_{};
};

}  // namespace platform::net
