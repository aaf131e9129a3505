// The kind moments one board carries out for the other (the router picks
// the board): a Clock's slow of the opponent's units, the Ninjas' counter, the
// Baba Yaga's shuffle timer, the Voodoo witches' count, and the flying spells
// of merges (snowball, heart, artillery strike, Heartbreaker and Rocketeer
// rockets, the Voodoo witch's throw) thrown onto the receiving board.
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
  void SnowballSequence(battle::units::UnitManager& on, battle::units::Unit& target) override;
  void ValentinesSequence(battle::units::UnitManager& on, battle::units::Unit& target) override;
  void ArtilleryStrikeSequence(battle::units::UnitManager& on, battle::units::Unit& target) override;
  void RocketeerSequence(battle::units::UnitManager& on, battle::units::Unit& target, bool success) override;
  // Golden rockets are drawn when the merging Heartbreaker's second
  // awakening is active on its own board.
  void HeartBreakerSequence(battle::units::UnitManager& on, battle::units::Unit& target, bool firstBackfires,
                            bool secondBackfires, bool doubleRocket) override;
  void VoodooWitchSequence(battle::units::UnitManager& on, battle::units::Unit& target, float partialHackValue,
                           bool cursed, float hackHitChance) override;
  // A merge onto a mana-blocking slot of `thrower`'s board.
  void ManaBlockerThrowSequence(battle::units::UnitManager& thrower) override;

 private:
  battle::units::UnitManager& Other(const battle::units::UnitManager& on) const {
    return boards_[0] == &on ? *boards_[1] : *boards_[0];
  }
  battle::abilities::KindRules& rules_;
  std::array<battle::units::UnitManager*, 2> boards_;
};

}  // namespace battle::flow
