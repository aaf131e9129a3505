/*
 * Hands the buffs and effects of auras to units on the board and takes them back. The simple auras
 * pass AuraData to the neighbours, the active units or the applying unit itself. The Cyborc aura
 * instead reads whole rows and columns, and keeps flags on each unit's own aura that tell which
 * bonuses it holds. ApplyAura can therefore run again for a full line without adding the line
 * bonus twice, and RemoveAura takes back just what the flags record.
 */
#include "battle/abilities/effects/auras.h"

#include "battle/abilities/effects/buffs.h"
#include "battle/abilities/effects/buffs_and_effects_manager.h"
#include "battle/abilities/effects/unit_buff_ops.h"
#include "battle/units/board.h"
#include "battle/units/unit.h"

namespace battle::abilities {

namespace {
constexpr int CYBORC = static_cast<int>(core::UnitName::CYBORC);
constexpr int TOTEM = static_cast<int>(core::UnitName::TOTEM);

// Null for an empty slot and for a unit whose aura is of another type, so callers can pass line
// entries unchecked.
CyborcAura* CyborcOf(const Unit* u) {
  return u ? dynamic_cast<CyborcAura*>(u->GetAura().get()) : nullptr;
}

// Sends whether the neighbour still holds a totem buff from anyone, not which one, so it must run
// after totemSpeedBuffs has been changed.
void SendTotem(Unit& applying, Unit& neighbour, BuffsAndEffectsManager& m) {
  if (!m.context().role.serverActive) return;
  m.context().Network().SetTotemBuff(applying.UserIndex(), neighbour.TowerIndex(),
                                     !m.Held().totemSpeedBuffs.empty());
}
}  // namespace

// ---- adjacent ----

void AdjacentAura::ApplyAura(Unit& applying, Board& board, const AuraData& data) {
  const auto neighbours = board.GetUnitNeighbours(board.GetGridSlot(applying));
  for (Unit* n : neighbours) {
    if (!n) continue;
    // The effect is added before the activity check, so inactive neighbours get it too; the buff
    // needs an active neighbour that targets.
    if (data.effect) AddEffect(*n, data.effect, applying.model.name);
    if (!n->IsActive() || !data.buff || n->model.targeting == core::Targeting::None) continue;
    AddBuff(*n, data.buff);
    if (applying.Index() != TOTEM) continue;
    auto* m = ManagerOf(*n);
    auto speed = std::dynamic_pointer_cast<SpeedBuff>(data.buff);
    if (!m || !speed) continue;
    m->EditHeld().totemSpeedBuffs.emplace(speed->ApplierID(), speed);
    SendTotem(applying, *n, *m);
  }
}

void AdjacentAura::RemoveAura(Unit& removing, Board& board, const AuraData& data) {
  const auto neighbours = board.GetUnitNeighbours(board.GetGridSlot(removing));
  for (Unit* n : neighbours) {
    if (!n) continue;
    if (data.effect) RemoveEffect(*n, data.effect, removing.model.name);
    auto* m = ManagerOf(*n);
    if (!n->IsActive() || !data.buff || !m) continue;
    auto held = m->currentBuffs.find(data.buff->ApplierID());
    // A neighbour that holds no buff from this applier, such as one with targeting None, is left
    // alone and nothing is sent for it.
    if (held == m->currentBuffs.end()) continue;
    RemoveBuff(*n, data.buff, false);
    if (removing.Index() != TOTEM) continue;
    // Erased before SendTotem reads the map: with two totems beside the unit, removing one still
    // sends true, removing the second sends false.
    if (auto* made = m->HeldIfMade()) made->totemSpeedBuffs.erase(data.buff->ApplierID());
    SendTotem(removing, *n, *m);
  }
}

// ---- board-wide and protector ----

void BoardWideAura::ApplyAura(Unit&, Board& board, const AuraData& data) {
  // With 14 free slots the aura still applies; with 15 it does nothing.
  if (board.FreeSlotCount() > 14) return;
  const auto units = board.ActiveUnits();
  for (Unit* u : units) {
    if (data.effect) {
      // The effect takes precedence: when the data carries one, its buff is not looked at.
      AddEffect(*u, data.effect, "");
    } else if (auto both = std::dynamic_pointer_cast<DamageAndSpeedBuff>(data.buff)) {
      // A combined buff is added as its two halves, the same form in which the Cyborc code adds
      // and removes them.
      AddBuff(*u, both->damageBuff);
      AddBuff(*u, both->speedBuff);
    } else if (data.buff) {
      AddBuff(*u, data.buff);
    }
  }
}

void ProtectorAura::ApplyAura(Unit& applying, Board& board, const AuraData& data) {
  if (board.FreeSlotCount() > 14 || !data.buff) return;
  const auto units = board.ActiveUnits();
  for (Unit* u : units) {
    // Units that carry a protection buff of their own are passed over, so protectors do not
    // protect themselves or one another. The rest must match the applying unit's merge level
    // exactly.
    const bool protector = u->GetAura() && std::dynamic_pointer_cast<ProtectionBuff>(u->model.buff);
    if (!protector && u->MergeLevel() == applying.MergeLevel()) AddBuff(*u, data.buff);
  }
}

void SelfAura::ApplyAura(Unit& applying, Board&, const AuraData& data) {
  if (data.effect) AddEffect(applying, data.effect, "");
}

void BandOfBrothersAura::ApplyAura(Unit& applying, Board&, const AuraData& data) {
  if (data.buff) AddBuff(applying, data.buff);
}

// ---- Cyborc ----

namespace {
bool AllCyborcs(const std::vector<Unit*>& line) {
  // One empty slot or one unit of another kind breaks the line.
  for (const Unit* u : line)
    if (!u || u->Index() != CYBORC) return false;
  return true;
}

// One line's half of the bonus and its marker.
void LinePart(Unit& u, const std::shared_ptr<units::Buff>& part, bool add, bool BuffMarkers::*marker) {
  auto* m = ManagerOf(u);
  if (add) {
    AddBuff(u, part);
  } else {
    RemoveBuff(u, part, true);
  }
  if (m) m->markers.*marker = add;
}

// A full row gives the damage part, a full column the speed part.
void RowPart(Unit& u, const std::shared_ptr<DamageAndSpeedBuff>& buff, bool add) {
  LinePart(u, buff->damageBuff, add, &BuffMarkers::cyborcRow);
}

void ColumnPart(Unit& u, const std::shared_ptr<DamageAndSpeedBuff>& buff, bool add) {
  LinePart(u, buff->speedBuff, add, &BuffMarkers::cyborcColumn);
}

// Takes back an ability bonus a Cyborc gets from its own rule before a line bonus replaces it.
void TakeBackAbilityBonus(Unit& u, CyborcAura& aura, const std::shared_ptr<DamageAndSpeedBuff>& own,
                          CyborcAura& applying) {
  if (!own) return;
  // One state is undone per call, the mega bonus first because it covers both halves. With no flag
  // set there is nothing to take back and the function leaves early.
  if (aura.isAbilityMegaBuffed) {
    RemoveBuff(u, own->damageBuff, true);
    RemoveBuff(u, own->speedBuff, true);
    aura.isAbilityMegaBuffed = false;
  } else if (aura.isAbilityRowBuffed) {
    RemoveBuff(u, own->damageBuff, true);
    aura.isAbilityRowBuffed = false;
  } else if (aura.isAbilityColumnBuffed) {
    RemoveBuff(u, own->speedBuff, true);
    aura.isAbilityColumnBuffed = false;
  } else {
    return;
  }
  applying.isAlreadyAbilityBuffed = false;
}
}  // namespace

void CyborcAura::ApplyAura(Unit& applying, Board& board, const AuraData& data) {
  auto buff = std::dynamic_pointer_cast<DamageAndSpeedBuff>(data.buff);
  // Once both line bonuses are held there is nothing left to gain, and the board is not read.
  if (!buff || (IsRowBuffed && IsColumnBuffed)) return;
  const auto& slot = board.GetGridSlot(applying);
  const std::vector<Unit*> row = board.GetRowUnits(slot.y);
  const std::vector<Unit*> column = board.GetColumnUnits(slot.x);

  // The ability bonus is given before the lines are checked, and isAlreadyAbilityBuffed keeps a
  // repeated call from adding it again. If isAbilityRowBuffed is set and the row is full in the
  // same call, the damage half added here is taken back below and replaced by the row's damage
  // half.
  if (!IsRowBuffed && !IsColumnBuffed && !isAlreadyAbilityBuffed) {
    if (isAbilityMegaBuffed) {
      AddBuff(applying, buff->damageBuff);
      AddBuff(applying, buff->speedBuff);
      isAlreadyAbilityBuffed = true;
    } else if (isAbilityRowBuffed) {
      AddBuff(applying, buff->damageBuff);
      isAlreadyAbilityBuffed = true;
    } else if (isAbilityColumnBuffed) {
      AddBuff(applying, buff->speedBuff);
      isAlreadyAbilityBuffed = true;
    }
  }
  if (!IsRowBuffed && AllCyborcs(row)) {
    for (Unit* u : row) {
      auto* aura = CyborcOf(u);
      // Units already flagged keep what they have, so the bonus is added once per unit no matter
      // how many Cyborcs of the row apply their aura.
      if (!aura || aura->IsRowBuffed) continue;
      aura->IsRowBuffed = true;
      // What is taken back comes from the unit's own model buff, while the line bonus added next
      // comes from the applying unit's.
      TakeBackAbilityBonus(*u, *aura, std::dynamic_pointer_cast<DamageAndSpeedBuff>(u->model.buff),
                           *this);
      RowPart(*u, buff, true);
    }
  }
  if (!IsColumnBuffed && AllCyborcs(column)) {
    for (Unit* u : column) {
      auto* aura = CyborcOf(u);
      if (!aura || aura->IsColumnBuffed) continue;
      aura->IsColumnBuffed = true;
      TakeBackAbilityBonus(*u, *aura, std::dynamic_pointer_cast<DamageAndSpeedBuff>(u->model.buff),
                           *this);
      ColumnPart(*u, buff, true);
    }
  }
}

void CyborcAura::RemoveAura(Unit& removing, Board& board, const AuraData& data) {
  auto buff = std::dynamic_pointer_cast<DamageAndSpeedBuff>(data.buff);
  if (!buff) return;
  const auto& slot = board.GetGridSlot(removing);
  const std::vector<Unit*> row = board.GetRowUnits(slot.y);
  // No test for a full line is needed, since losing one Cyborc ends the bonus for all its holders.
  // Row and column are undone separately: removing the unit at x 1, y 2 takes the damage half from
  // row 2 and the speed half from column 1, while other units of row 2 keep the speed of their own
  // columns.
  for (Unit* u : row) {
    auto* aura = CyborcOf(u);
    if (!aura || !aura->IsRowBuffed) continue;
    aura->IsRowBuffed = false;
    RowPart(*u, buff, false);
  }
  const std::vector<Unit*> column = board.GetColumnUnits(slot.x);
  for (Unit* u : column) {
    auto* aura = CyborcOf(u);
    if (!aura || !aura->IsColumnBuffed) continue;
    aura->IsColumnBuffed = false;
    ColumnPart(*u, buff, false);
  }
}

}  // namespace battle::abilities
