/*
 * Keeps unit arrivals as counts and the battle-end panel as a copy with its opening time, for
 * tests to read back.
 */
#include "tests/support/flow/flow_doubles.h"

#include "battle/flow/game_manager.h"
#include "platform/engine/runtime.h"

namespace flow_test {

// A destroyed arrival is counted twice: under its kind and in destroyedOnArrival.
void FakeBoard::GenerateUnit(bool nextUnit, bool heroSummon, bool destroyed) {
  if (heroSummon) ++heroSummoned;
  else ++generated;
  if (destroyed) ++destroyedOnArrival;
}

void RecordingScreen::ActivateBattleEndPanel(const battle::flow::MatchResultValues& r, const std::string&, int, int,
                                             std::array<int, 2>) {
  endPanels.push_back(r);
  endPanelAt = platform::engine::Runtime::Current()->time().unscaledTime();
}


}  // namespace flow_test
