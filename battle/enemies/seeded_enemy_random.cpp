/*
 * Keeps one generator per purpose and side plus one shared generator, so draws for one purpose do
 * not shift the results of another.
 */
#include "battle/enemies/seeded_enemy_random.h"

namespace battle::enemies {

SeededEnemyRandom::SeededEnemyRandom(int32_t seed) {
  // The offsets separate the seeds: with seed 5, Kill starts from 5 and 104734, Critical from
  // 7924.
  for (int s = 0; s < COUNT; ++s)
    for (int side = 0; side < 2; ++side) streams_[s][side].InitState(seed + s * 7919 + side * 104729);
  modifier_.InitState(seed ^ 0x5bd1e995);
}

bool SeededEnemyRandom::Chance(Stream s, int userIndex, float percentage) {
  // At 25 percent a draw of 0.25 succeeds and 0.5 fails.
  return percentage >= 100.0f * S(s, userIndex).value();
}
bool SeededEnemyRandom::KillPercentageRandomNext(int u, float p) { return Chance(Kill, u, p); }
bool SeededEnemyRandom::CriticalChanceRandomNext(int u, float p) { return Chance(Critical, u, p); }
bool SeededEnemyRandom::PartialHackRandomNext(int u, float p) { return Chance(PartialHack, u, p); }
bool SeededEnemyRandom::StunChanceRandomNext(int u, float p) { return Chance(Stun, u, p); }
float SeededEnemyRandom::PathPositionRandomNext(int u) { return S(PathPosition, u).value(); }
int SeededEnemyRandom::TargetRandomNext(int u, int max) { return S(Target, u).Range(0, max); }
int SeededEnemyRandom::ArenaModifierRandomNext(int max) { return modifier_.Range(0, max); }

}  // namespace battle::enemies
