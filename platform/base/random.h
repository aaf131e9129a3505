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

  // The draws are inline: a match's chance streams draw many in a row.
  uint32_t NextUInt32() {
    uint32_t t = state_.x ^ (state_.x << 11);
    state_.x = state_.y;
    state_.y = state_.z;
    state_.z = state_.w;
    state_.w = state_.w ^ (state_.w >> 19) ^ t ^ (t >> 8);
    return state_.w;
  }
  // Uniform in [minInclusive, maxExclusive); minInclusive when max <= min.
  int Range(int minInclusive, int maxExclusive);
  // Uniform in [minInclusive, maxInclusive], both ends included (the ends may
  // come in either order).
  float Range(float minInclusive, float maxInclusive) {
    double t = value();
    // In double so the span cannot overflow; clamped so rounding never leaves
    // the range.
    double r = minInclusive + (static_cast<double>(maxInclusive) - minInclusive) * t;
    float lo = minInclusive < maxInclusive ? minInclusive : maxInclusive;
    float hi = minInclusive < maxInclusive ? maxInclusive : minInclusive;
    float f = static_cast<float>(r);
    if (t >= 1.0) f = maxInclusive;
    if (f < lo) f = lo;
    if (f > hi) f = hi;
    return f;
  }
  // Uniform in [0, 1], both ends included (2^23 evenly spaced values).
  float value() {
    constexpr uint32_t kMask = (1u << 23) - 1;
    return static_cast<float>(NextUInt32() & kMask) / static_cast<float>(kMask);
  }

 private:
  State state_;
};

}  // namespace platform
