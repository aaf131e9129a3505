// The kind moments one board carries out for the other (the router picks
// the board): a Clock's slow of the opponent's units, the Ninjas' counter, the
// Baba Yaga's shuffle timer and the Voodoo witches' count. The flying spells
// (snowball, heart, artillery strike, rockets, the Voodoo witch's throw) are
// not built and keep the do-nothing defaults.
#pragma once

#include <array>

#include "battle/flow/unit_kind_events.h"

namespace battle::abilities {
class KindRules;
}

namespace battle::flow {

class BoardKindSequences : public UnitKindSequences {
 public:
  // The rules and both managers must outlive the sequences.
  BoardKindSequences(battle::abilities::KindRules& rules, battle::units::UnitManager& board0,
                     battle::units::UnitManager& board1)
      : rules_(rules), boards_{&board0, &board1} {}

  void ClockEffect(battle::units::UnitManager& on, battle::units::Unit& clock) override;
  void RemoveClockEffect(battle::units::UnitManager& on, battle::units::Unit& clock) override;
  void BabaYagaAttack(battle::units::UnitManager& on, battle::units::Unit& babaYaga) override;
  void PowerUpNinjas(battle::units::UnitManager& on) override;
  void ProcessVoodooWitchSecondAbility(battle::units::UnitManager& on) override;

 private:
  battle::units::UnitManager& Other(const battle::units::UnitManager& on) const {
    return boards_[0] == &on ? *boards_[1] : *boards_[0];
  }
  battle::abilities::KindRules& rules_;
  std::array<battle::units::UnitManager*, 2> boards_;
};

}  // namespace battle::flow
