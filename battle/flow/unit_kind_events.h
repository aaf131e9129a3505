// Routing of the unit-kind events of the two boards. Many kinds act on the
// other player's board (a Clock slows the opponent's units, a Voodoo Witch in
// the deck curses the opponent's board, a merge under the Snowball event
// throws at the opponent...). Each board's unit manager raises such moments
// with a flag derived from its own side; the router turns the flag back into
// the board that carries the event out and calls it there. The rules
// themselves live with the boards: the router only picks the board.
//
// Element 0 is the board of the manager whose isUser flag is set (player 0
// on the server, the local player on a client), element 1 the other.
#pragma once

#include <array>
#include <vector>

#include "battle/flow/match_types.h"

namespace core::lobby {
struct UnitAwakeningSerializable;
}

namespace battle::units {
using Awakening = core::lobby::UnitAwakeningSerializable;
class Unit;
class UnitManager;
}  // namespace battle::units

namespace battle::flow {

// The board rules the events end in, called on the board chosen for them.
// The curse set-up is the unit manager's own; the kind sequences belong to
// the board layer's kind rules.
class UnitKindSequences {
 public:
  virtual ~UnitKindSequences() = default;
  virtual void ClockEffect(battle::units::UnitManager& on, battle::units::Unit& clock) {}
  virtual void RemoveClockEffect(battle::units::UnitManager& on, battle::units::Unit& clock) {}
  virtual void RocketeerSequence(battle::units::UnitManager& on, battle::units::Unit& target, bool success) {}
  virtual void HeartBreakerSequence(battle::units::UnitManager& on, battle::units::Unit& target, bool firstBackfires,
                                    bool secondBackfires, bool doubleRocket) {}
  virtual void VoodooWitchSequence(battle::units::UnitManager& on, battle::units::Unit& target,
                                   float partialHackValue, bool cursed, float hackHitChance) {}
  virtual void BabaYagaAttack(battle::units::UnitManager& on, battle::units::Unit& babaYaga) {}
  virtual void PowerUpNinjas(battle::units::UnitManager& on) {}
  virtual void ToxinAttack(battle::units::UnitManager& on, bool flag) {}
  virtual void SnowballSequence(battle::units::UnitManager& on, battle::units::Unit& target) {}
  virtual void ValentinesSequence(battle::units::UnitManager& on, battle::units::Unit& target) {}
  virtual void ArtilleryStrikeSequence(battle::units::UnitManager& on, battle::units::Unit& target) {}
  virtual void ProcessVoodooWitchSecondAbility(battle::units::UnitManager& on) {}
  virtual void PowerUpSlayers(battle::units::UnitManager& on) {}
  // A merge onto a mana-blocking slot; `thrower` is the merging board.
  virtual void ManaBlockerThrowSequence(battle::units::UnitManager& thrower) {}
  // The board's curse: the Voodoo Witch's first awakening, drawn on the
  // streams of `curseOwnerIndex`.
  virtual void SetCurseAlgorithm(battle::units::UnitManager& on, const battle::units::Awakening& awakening,
                                 int curseOwnerIndex);
};

class UnitKindEventRouter : public UnitEventPort {
 public:
  // Both managers and the sequences must outlive the router; null
  // sequences: the boards' own rules only (the curse).
  UnitKindEventRouter(battle::units::UnitManager& element0, battle::units::UnitManager& element1,
                      UnitKindSequences* sequences = nullptr);
  ~UnitKindEventRouter() override;
  UnitKindEventRouter(const UnitKindEventRouter&) = delete;
  UnitKindEventRouter& operator=(const UnitKindEventRouter&) = delete;

  // Subscribes the handlers to the events of element 0, then of element 1.
  // A second call subscribes them again (each event then runs twice).
  void AddUnitManagerListeners() override;
  void SetSequences(UnitKindSequences* sequences) { sequences_ = sequences; }
  void RemoveUnitManagerListeners() override;

  // Handlers, by event; `flag` is what the raiser passed.
  void ApplyClockEffect(bool flag, battle::units::Unit& clock);  // 0 if flag
  void RemoveClockEffect(bool flag, battle::units::Unit& clock);  // 1 if flag
  void SetRandomUnitMergeLevel(bool flag, battle::units::Unit& target, bool success);  // 0 if flag
  void HeartBreakerEvent(bool flag, battle::units::Unit& target, bool firstBackfires, bool secondBackfires,
                         bool doubleRocket);  // 0 if flag
  void VoodooWitchEvent(bool flag, battle::units::Unit& target, float partialHackValue, bool cursed,
                        float hackHitChance);  // 0 if flag
  void BabaYagaEvent(bool flag, battle::units::Unit& babaYaga);  // 0 if flag
  void MergeHappenedForNinja(bool flag);  // 1 if flag
  void MergeHappenedForToxin(bool flag);  // 1 if flag
  void SnowballEvent(battle::units::Unit& target, bool flag);  // 1 if flag
  void ValentinesEvent(battle::units::Unit& target, bool flag);  // 1 if flag
  void ArtilleryStrikeEvent(battle::units::Unit& target, bool flag);  // 1 if flag
  void InitCurseAction(const battle::units::Awakening& awakening, bool flag, int raiserUserIndex);  // 1 if flag
  void VoodooSecondAbilityAction(bool flag);  // 1 if flag
  void LegendarySummoned(bool flag);  // 1 if flag
  void ManaBlockerThrow(battle::units::UnitManager& thrower);  // the raiser

 private:
  battle::units::UnitManager& Element(bool one) const { return *managers_[one ? 1 : 0]; }
  UnitKindSequences& Sequences() const;

  std::array<battle::units::UnitManager*, 2> managers_;
  UnitKindSequences* sequences_;
  // Subscription ids by manager, one list per subscription round.
  struct Subscription {
    int ninja, snowball, valentines, artillery, removeClock, initCurse;
    int clock, rocketeer, heartBreaker, voodoo, babaYaga, toxin, voodooSecond, legendary, manaBlocker;
  };
  std::array<std::vector<Subscription>, 2> subscriptions_;
};

}  // namespace battle::flow
