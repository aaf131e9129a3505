/*
 * Creates the 15 units of a board and drives them in simulated time. UnitObjects makes the game
 * objects, BoardTest hands their units to the board, and Place and Advance then set up slots and
 * move the clock.
 */
#include "tests/support/units/board_fixture.h"

#include <string>

#include "platform/engine/game_object.h"

namespace battle::units::testing {

UnitObjects::UnitObjects(bool userTower, int buffImages) {
  for (int i = 0; i < 15; ++i) {
    auto* go = platform::engine::GameObject::Create("unit" + std::to_string(i));
    // Three units share each x: unit 7 stands at (2, 0, 1).
    go->transform().SetPosition({static_cast<float>(i / 3), 0, static_cast<float>(i % 3)});
    units[i] = go->AddComponent<Unit>(i, userTower);
    for (int b = 0; b < buffImages; ++b) {
      auto* image = platform::engine::GameObject::Create("buff");
      image->SetActive(false);
      units[i]->BuffImages().push_back(image);
    }
  }
}

// Initialisers follow declaration order, so the scope exists before objects creates game objects,
// and the units exist before board receives them.
BoardTest::BoardTest()
    : runtime(SteppedRuntimeOptions()), scope(runtime), objects(true, 3), board(objects.units) {
  board.SetRandomManager(&random);
}

UnitModel ModelOfKind(int kind, core::Targeting targeting) {
  UnitModel m;
  m.index = kind;
  m.targeting = targeting;
  return m;
}

Unit& BoardTest::Place(int x, int y, int kind, int level) {
  GridSlot* slot = board.GetGridSlot(x, y);
  board.OccupyGridSlot(*slot);
  slot->unit->NewUnit(ModelOfKind(kind), 1, level, 1, true, false, core::UnitAction::NONE);
  return *slot->unit;
}

void BoardTest::Advance(double seconds) {
  const double frame = 1.0 / 30.0;
  // The small threshold stops rounding left by the subtractions from causing an extra, tiny step.
  while (seconds > 1e-9) {
    const double dt = seconds < frame ? seconds : frame;
    runtime.Step(static_cast<float>(dt));
    seconds -= dt;
  }
}

}  // namespace battle::units::testing
