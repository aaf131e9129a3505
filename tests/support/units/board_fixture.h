// A stepped Runtime with one board of 15 unit objects laid out on a grid,
// and helpers to put a unit of some kind and level into a slot.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "battle/units/board.h"
#include "battle/units/unit.h"
#include "platform/engine/runtime.h"
#include "tests/support/units/recording_random.h"

namespace battle::units::testing {

inline platform::engine::RuntimeOptions SteppedRuntimeOptions() {
  platform::engine::RuntimeOptions o;
  o.randomSeed = 7;
  o.epochClock = [] { return int64_t{1'700'000'000'000}; };
  return o;
}

// 15 unit objects of one player, each at world position (x, 0, y).
struct UnitObjects {
  std::array<Unit*, 15> units{};
  explicit UnitObjects(bool userTower, int buffImages = 0);
};

class BoardTest : public ::testing::Test {
 protected:
  BoardTest();
  // Loads a level-`level` unit of `kind` into slot (x, y) and occupies it.
  Unit& Place(int x, int y, int kind, int level = 1);
  // Step the Runtime by `seconds` in frames of 1/30 s (or less for the last).
  void Advance(double seconds);

  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope;
  RecordingRandom random;
  UnitObjects objects;
  Board board;
};

UnitModel ModelOfKind(int kind, core::Targeting targeting = core::Targeting::First);

}  // namespace battle::units::testing
