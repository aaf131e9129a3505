// A target kept past the call that found it: a bullet's enemy, a
// targeter's current one, a ramp's last. The target lists give an enemy
// adapter whose life has ended to a new life only once no HeldTarget keeps
// it (see ActiveTargetsAdapter::Wrap), so a holder of an ended life sees it
// gone for as long as it holds it, never as the life that came after. A
// target that is no enemy adapter (a test's double) is kept as a plain
// pointer.
#pragma once

#include <utility>

namespace battle::abilities {

class EnemyTarget;

class HeldTarget {
 public:
  HeldTarget() = default;
  HeldTarget(EnemyTarget* target) : target_(target) { Hold(target_); }
  HeldTarget(const HeldTarget& other) : HeldTarget(other.target_) {}
  HeldTarget& operator=(const HeldTarget& other) { return *this = other.target_; }
  HeldTarget& operator=(EnemyTarget* target) {
    Hold(target);
    Release(std::exchange(target_, target));
    return *this;
  }
  ~HeldTarget() { Release(target_); }

  EnemyTarget* get() const { return target_; }
  operator EnemyTarget*() const { return target_; }
  EnemyTarget* operator->() const { return target_; }
  EnemyTarget& operator*() const { return *target_; }

 private:
  static void Hold(EnemyTarget* target);
  static void Release(EnemyTarget* target);
  EnemyTarget* target_ = nullptr;
};

}  // namespace battle::abilities
