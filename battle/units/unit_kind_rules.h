// The per-kind rules the unit manager's dispatch calls after board changes
// (neighbour and row kinds, merge variants, summon and merge hooks, timed
// kinds). The dispatch fixes which rule runs on which change and in which
// order; the rules themselves belong to the ability layer. Every method has
// a do-nothing default (the merge variants' defaults refuse).
#pragma once

#include <cstdint>
#include <map>

#include "core/enums.h"

namespace battle::units {

class Unit;
class UnitManager;
struct SpecialUnit;
struct ReconnectionDetailedUnitState;

class UnitKindRules {
 public:
  virtual ~UnitKindRules() = default;

  // Per-unit pass (after the merge-level sums): the unit's own kind rules and
  // its aura.
  virtual void ProcessUnitRules(UnitManager& manager, Unit& unit) {}
  // Deck-wide pass, each only when its kind is in the deck (and, for the
  // first three, in one of the change records).
  virtual void Gnomies(UnitManager& manager) {}
  virtual void SevenDwarves(UnitManager& manager) {}
  virtual void Blackjack(UnitManager& manager) {}
  virtual void Cyborc(UnitManager& manager, const SpecialUnit& change) {}
  virtual void Seer(UnitManager& manager) {}
  virtual void Hermit(UnitManager& manager) {}
  virtual void VoodooSecondAbility(UnitManager& manager) {}
  // Single-unit rule (the Ranked Officer's attack by level).
  virtual void RankedOfficer(UnitManager& manager, Unit& unit) {}
  // On-summon effects of a kind, with the faction mana kept for the Maniac.
  virtual void OnSummonEffect(UnitManager& manager, Unit& unit, int additionalMana) {}
  // Last words of a unit leaving by merge or demotion.
  virtual void OnDestroyEffect(UnitManager& manager, Unit& unit) {}
  // Removes the aura of an aura kind before it changes or leaves.
  virtual void RemoveAura(UnitManager& manager, Unit& unit) {}
  // Takes a Black Widow's magnet off its slot (nothing for another unit).
  virtual void DisableMagnet(UnitManager& manager, Unit& unit) {}
  // After a switch, both units in their new slots: the Switchero sleeps
  // and cannot move, the unit it moved is shielded, each for a while.
  virtual void SwitcheroEffect(UnitManager& manager, Unit& switchero, Unit& other) {}
  // Client: the Cyborc's own bonus as the server drew it.
  virtual void CyborcActionOnClient(UnitManager& manager, Unit& cyborc, core::CyborcBuffType type) {}
  // Client replays of the merge variants from the server's records: the
  // Mentor's level (set by the caller) and buff, the Chameleon's copy of
  // `kind` and its buff, the Nurse's cheer of `type`.
  virtual void MentorActionClient(UnitManager& manager, Unit& target) {}
  virtual void CopyPasteActionClient(UnitManager& manager, Unit& chameleon, int kind, int mergeLevel) {}
  virtual void NurseActionOnClient(UnitManager& manager, Unit& target, core::NurseBuffType type) {}
  // Client: a Transformer's cooldown as the server started it.
  virtual void TransformerEventClient(UnitManager& manager, Unit& transformer, bool anyRank) {}
  // Client-only rule after a replayed change (the Transformer's).
  virtual void TransformerClient(UnitManager& manager, Unit& unit) {}

  // Merge variants; each destroys the dragged unit and changes the target,
  // and returns whether it did. A variant that returns false must have
  // changed nothing: the merge is then refused and not counted. The defaults
  // refuse, so a kind without its rule never fakes a merge.
  virtual bool MentorAction(UnitManager& manager, Unit& dragged, Unit& target) { return false; }
  virtual bool TransformerAction(UnitManager& manager, Unit& dragged, Unit& target) { return false; }
  virtual bool CopyPasteAction(UnitManager& manager, Unit& dragged, Unit& target) { return false; }
  virtual bool NurseAction(UnitManager& manager, Unit& dragged, Unit& target) { return false; }
  // The merge rule of the dragged unit's kind; returns the skill-cooldown
  // reduction it grants.
  virtual float ProcessMerger(UnitManager& manager, Unit& dragged, float reduction) {
    return reduction;
  }
  // The merge hooks of a player's merge, in their fixed order, with `k` the
  // unit whose kind decides them; may add summon buffs (kind -> value).
  virtual void MergeHooks(UnitManager& manager, Unit& target, Unit& dragged, Unit& k,
                          std::map<int, float>& summonBuffs) {}
  // The Mana Mama hook with the faction mana of the merge.
  virtual void ManaBalloon(UnitManager& manager, Unit& target, Unit& dragged, int factionMana) {}
  // Result level of a Triple Seven merge (3, or 0 when both are lost).
  virtual int TripleSevenResult(UnitManager& manager, Unit& target, Unit& dragged) { return 3; }

  // The co-op Voodoo witch hit: the damage buff of the curse's partial hack
  // value on the target, with its attack values refreshed.
  virtual void VoodooWitchCoOpBuff(UnitManager& manager, Unit& target, float partialHackValue) {}

  // Reconnection: the attack loop's and the kinds' own parts of a unit's
  // detailed state. Fill runs on the server after the board's generic
  // fields; Apply on the client after the generic timers were moved (it
  // replays the attack in progress and restores per-kind displays).
  virtual void FillReconnectionState(UnitManager& manager, Unit& unit,
                                     ReconnectionDetailedUnitState& state) {}
  virtual void ApplyReconnectionState(UnitManager& manager, Unit& unit,
                                      const ReconnectionDetailedUnitState& state) {}
  // The board's counter of unique robot ids (the next Robot takes it).
  virtual uint8_t RobotCounter(const UnitManager& manager) const { return 0; }
  virtual void SetRobotCounter(UnitManager& manager, uint8_t counter) {}
  // Client: the server's semi-dwarf flag of the board.
  virtual void SetDwarfState(UnitManager& manager, bool semiDwarfActive) {}
  // Client: a Paladin's enrage as the server started it, `timer` (0 to 1)
  // of `duration` seconds already gone.
  virtual void PaladinEnrageClient(UnitManager& manager, Unit& paladin, float timer, float duration) {}
};

}  // namespace battle::units
