// A synchronised variable: a member of a NetworkBehaviour whose value the
// server owns. A write that really changes the value (operator== says it
// differs) marks the member dirty, and the next state update carries the new
// value to every client; an equal write sends nothing. Types travel through
// NetSerializer<T> (records with Serialize/Deserialize, or a custom
// specialisation); object references travel as NetworkObjectRef.
//
// The hook(old, new) runs on clients when a received value differs from the
// one they hold, in the behaviour's member order after the whole update is
// applied; it does not run for a spawn's full state (OnStartClient reads
// that). On a host it runs once, at the server's write, when the host's own
// client shows the object. A write on a pure client changes only the local
// copy.
//
//   class Tower : public NetworkBehaviour {
//     SyncVar<int16_t> level{this, 1, [this](int16_t was, int16_t now) { ... }};
//   };
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "platform/net/sync_member.h"

namespace platform::net {

template <class T>
class SyncVar final : public SyncMember {
 public:
  using Hook = std::function<void(const T& oldValue, const T& newValue)>;

  explicit SyncVar(SyncOwner* owner, T initial = T{}, Hook hook = nullptr)
      : SyncMember(owner), value_(std::move(initial)), hook_(std::move(hook)) {}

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
  void SetHook(Hook hook) { hook_ = std::move(hook); }

  void WriteFull(NetworkWriter& w) const override { w.Write<T>(value_); }
  void WriteDelta(NetworkWriter& w) const override { w.Write<T>(value_); }
  void ClearChanges() override {}
  bool StageFull(NetworkReader& r) override { return Stage(r); }
  bool StageDelta(NetworkReader& r) override { return Stage(r); }
  void ApplyStaged(bool initial) override {
    if (!staged_) return;
    bool changed = !(value_ == staged_->value);
    T old = std::exchange(value_, std::move(staged_->value));
    staged_.reset();
    if (!initial && changed && hook_) hook_(old, value_);
  }
  void DiscardStaged() override { staged_.reset(); }

 private:
  struct Staged {
    T value;
  };
  [[gnu::noinline]] void Change(const T& value) {
    T old = std::exchange(value_, value);
    if (ValueWritten() && hook_) hook_(old, value_);
  }
  bool Stage(NetworkReader& r) {
    T v = r.Read<T>();
    if (!r.ok()) return false;
    staged_.emplace(Staged{std::move(v)});
    return true;
  }

  T value_;
  Hook hook_;
  std::optional<Staged> staged_;
};

}  // namespace platform::net
