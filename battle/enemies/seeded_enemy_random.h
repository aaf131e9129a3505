// The enemies' seeded streams made from one match seed: one generator per
// purpose and side, so a fixed seed replays the same draws.
#pragma once

#include <array>
#include <cstdint>

#include "battle/enemies/services.h"
#include "platform/base/random.h"

namespace battle::enemies {

class SeededEnemyRandom final : public EnemyRandom {
 public:
  explicit SeededEnemyRandom(int32_t seed);
  bool KillPercentageRandomNext(int userIndex, float percentage) override;
  bool CriticalChanceRandomNext(int userIndex, float percentage) override;
  bool PartialHackRandomNext(int userIndex, float percentage) override;
  bool StunChanceRandomNext(int userIndex, float percentage) override;
  float PathPositionRandomNext(int userIndex) override;
  int TargetRandomNext(int userIndex, int max) override;
  int ArenaModifierRandomNext(int max) override;

 private:
  enum Stream { Kill, Critical, PartialHack, Stun, PathPosition, Target, COUNT };
  platform::SeededRandom& S(Stream s, int userIndex) { return streams_[s][userIndex == 0 ? 0 : 1]; }
  bool Chance(Stream s, int userIndex, float percentage);
  std::array<std::array<platform::SeededRandom, 2>, COUNT> streams_;
  platform::SeededRandom modifier_;
};

}  // namespace battle::enemies
