/*
 * Wires a UnitManager to the recording doubles and gives tests ways to fill slots, pass time and
 * read the board back as text. The context ties the manager to the same network, match and random
 * objects that a test scripts and inspects.
 */
#include "tests/support/units/manager_fixture.h"

namespace battle::units::testing {

namespace {
// Stores addresses, not copies, so the three doubles must outlive the returned context.
BoardContext ContextOf(BoardLog& network, FakeMatch& match, RecordingRandom& random) {
  BoardContext c;
  c.network = &network;
  c.match = &match;
  c.random = &random;
  return c;
}
}  // namespace

std::array<BattleDeckElement, 5> DeckOfKinds(std::array<int, 5> kinds, int rankLevel) {
  std::array<BattleDeckElement, 5> deck;
  for (size_t i = 0; i < 5; ++i) deck[i] = BattleDeckElement{kinds[i], "card" + std::to_string(i), rankLevel, 1};
  return deck;
}

// The doubles and objects are declared before context and manager, which need them already
// constructed here.
ManagerTest::ManagerTest(UnitKindRules* rules)
    : runtime(SteppedRuntimeOptions()),
      scope(runtime),
      objects(true),
      context(ContextOf(network, match, random)),
      manager(true, objects.units, context, [](int kind, bool) { return ModelOfKind(kind); }, rules) {}

Unit& ManagerTest::Place(int x, int y, int kind, int level) {
  GridSlot* slot = manager.board().GetGridSlot(x, y);
  manager.board().OccupyGridSlot(*slot);
  slot->unit->NewUnit(ModelOfKind(kind), 1, level, 1, true, false, core::UnitAction::NONE);
  return *slot->unit;
}

void ManagerTest::Advance(double seconds) {
  const double frame = 1.0 / 30.0;
  while (seconds > 1e-9) {
    const double dt = seconds < frame ? seconds : frame;
    runtime.Step(static_cast<float>(dt));
    seconds -= dt;
  }
}

// Gives 15 entries separated by single spaces; a board with only a level 2 unit of kind 4 in slot
// 0 starts "4:2 - -".
std::string ManagerTest::Picture() {
  std::string out;
  for (int s = 0; s < 15; ++s) {
    const Unit& u = *manager.board().GetGridSlot(s)->unit;
    if (s) out += " ";
    out += u.IsEmptyUnit() ? "-" : std::to_string(u.Index()) + ":" + std::to_string(u.MergeLevel());
  }
  return out;
}

}  // namespace battle::units::testing
