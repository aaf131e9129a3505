#include "tests/support/flow/flow_doubles.h"

#include "battle/flow/game_manager.h"

namespace flow_test {

void FakeBoard::GenerateUnit(bool nextUnit, bool heroSummon, bool destroyed) {
  if (heroSummon) ++heroSummoned;
  else ++generated;
  if (destroyed) ++destroyedOnArrival;
}

battle::flow::BaseGameManager* ScriptedPlayer::Manager() { return battle::flow::GameManager::Instance(); }

}  // namespace flow_test
