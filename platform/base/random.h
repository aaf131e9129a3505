// A small, fast, seedable random generator (xorshift128) whose whole state is
// a plain copyable value, so one generator can serve several streams by
// swapping states in and out. The same seed gives the same sequence on every
// platform and build: only integer arithmetic and a fixed float mapping, no
// standard-library distributions.
#pragma once

#include <cstdint>

namespace platform {

class SeededRandom {
 public:
  struct State {
    uint32_t x = 0, y = 0, z = 0, w = 0;
    bool operator==(const State&) const = default;
  };

  // Seeded with 0.
  SeededRandom();
  explicit SeededRandom(int32_t seed);
  // Continues from a saved state (as SetState), without seeding first.
  explicit SeededRandom(State state) { SetState(state); }
  // Seeded from the operating system's entropy source (not reproducible).
  static SeededRandom FromEntropy();

  // Spreads the seed over the whole state, so nearby seeds give unrelated
  // sequences.
  void InitState(int32_t seed);
  State GetState() const { return state_; }
  // An all-zero state would only ever produce zeros; it is replaced by the
  // state of seed 0.
  void SetState(State state);

  uint32_t NextUInt32();
  // Uniform in [minInclusive, maxExclusive); minInclusive when max <= min.
  int Range(int minInclusive, int maxExclusive);
  // Uniform in [minInclusive, maxInclusive], both ends included (the ends may
  // come in either order).
  float Range(float minInclusive, float maxInclusive);
  // Uniform in [0, 1], both ends included (2^23 evenly spaced values).
  float value();

 private:
  State state_;
};

}  // namespace platform
