// A target kept past the call that found it: a bullet's enemy, a
// targeter's current one, a ramp's last. The target lists give an enemy
// adapter whose life has ended to a new life only once no HeldTarget keeps
// it (see ActiveTargetsAdapter::Wrap), so a holder of an ended life sees it
// gone for as long as it holds it, never as the life that came after. A
// target that is no enemy adapter (a test's double) is kept as a plain
// pointer.
#pragma once

#include <cstdint>
#include <utility>

namespace battle::abilities {

class EnemyTarget;

class HeldTarget {
 public:
  HeldTarget() = default;
  HeldTarget(EnemyTarget* target) : kept_(Hold(target)) {}
  HeldTarget(const HeldTarget& other) : HeldTarget(other.get()) {}
  HeldTarget& operator=(const HeldTarget& other) { return *this = other.get(); }
  HeldTarget& operator=(EnemyTarget* target) {
    Release(std::exchange(kept_, Hold(target)));
    return *this;
  }
  ~HeldTarget() { Release(kept_); }

  EnemyTarget* get() const { return reinterpret_cast<EnemyTarget*>(kept_ & ~kAdapter); }
  operator EnemyTarget*() const { return get(); }
  EnemyTarget* operator->() const { return get(); }
  EnemyTarget& operator*() const { return *get(); }

 private:
  // The target with its low bit set when it is an enemy adapter: a hold is
  // let go of without a look at the target (another kind may be gone by
  // then).
  static constexpr uintptr_t kAdapter = 1;
  static uintptr_t Hold(EnemyTarget* target);
  static void Release(uintptr_t kept);
  uintptr_t kept_ = 0;
};

}  // namespace battle::abilities
