/*
 * Expands a seed into the four state words with an integer mixer and maps raw draws onto integer
 * ranges. Seeding and restoring a state both ensure that it is never all zero.
 */
#include "platform/base/random.h"

#include <random>

namespace platform {
namespace {

// One step of a 32-bit splitmix-style mixer.
uint32_t Mix(uint32_t& s) {
  // Advances the caller's s, so successive calls give different words.
  s += 0x9E3779B9u;
  uint32_t z = s;
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  return z ^ (z >> 16);
}

bool IsZero(const SeededRandom::State& s) { return (s.x | s.y | s.z | s.w) == 0; }

}  // namespace

SeededRandom::SeededRandom() { InitState(0); }

SeededRandom::SeededRandom(int32_t seed) { InitState(seed); }

SeededRandom SeededRandom::FromEntropy() {
  std::random_device device;
  SeededRandom r;
  r.SetState({device(), device(), device(), device()});
  return r;
}

void SeededRandom::InitState(int32_t seed) {
  uint32_t s = static_cast<uint32_t>(seed);
  state_.x = Mix(s);
  state_.y = Mix(s);
  state_.z = Mix(s);
  state_.w = Mix(s);
  if (IsZero(state_)) state_.w = 1;
}

void SeededRandom::SetState(State state) {
  if (IsZero(state)) {
    InitState(0);
    return;
  }
  state_ = state;
}

int SeededRandom::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first because the span can exceed an int: INT_MIN to INT_MAX gives 2^32 - 1. For
  // Range(0, 10), a draw of 2^31 gives (2^31 * 10) >> 32 = 5.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Multiply-shift maps the 32-bit draw onto the span without a division.
  uint64_t offset = (static_cast<uint64_t>(NextUInt32()) * span) >> 32;
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(offset));
}

}  // namespace platform
