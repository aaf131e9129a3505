/*
 * Keeps a unit's damage and speed percentages in step with the buffs it holds: adding a buff adds
 * its share, removing it subtracts that share again. currentBuffs records one buff per applier,
 * while the held part remembers which buffs of certain kinds have given a share. The setters
 * change percentages only on the server, but the maps and markers change wherever the calls run.
 * An empty unit still records buffs and effects, without shares or markers. Protection suspends
 * Clock shares without dropping the Clocks, so they can come back later.
 */
#include "battle/abilities/effects/buffs_and_effects_manager.h"

#include <algorithm>

#include "battle/abilities/attacks/unit_attack.h"
#include "battle/abilities/effects/auras.h"
#include "battle/units/unit.h"

namespace battle::abilities {

UnitAttack* BuffsAndEffectsManager::AttackLoop() {
  // A kept loop alive on this object is the one the object would give: a
  // unit carries one.
  if (UnitAttack* loop = attackLoop_.get(); loop && &loop->gameObject() == &gameObject()) return loop;
  // A null result is stored too; it fails the test above, so the next call searches again.
  UnitAttack* loop = GetComponent<UnitAttack>();
  attackLoop_ = platform::engine::Ref<UnitAttack>(loop);
  return loop;
}

// Gives null for a buff of another kind or a null pointer, which lets the if-chains below pick the
// kind by testing the result.
template <class T>
static std::shared_ptr<T> As(const std::shared_ptr<units::Buff>& b) {
  return std::dynamic_pointer_cast<T>(b);
}

// One shared empty part for all managers, so readers of Held() need no null test; it is const
// because a write would show up in every unit.
const BuffsAndEffectsManager::HeldBuffs BuffsAndEffectsManager::kNoneHeld{};

void BuffsAndEffectsManager::Awake() {
  // The records are dropped without subtracting shares; the percentages keep their values.
  currentEffects.clear();
  currentBuffs.clear();
  if (HeldBuffs* h = held_.get()) {
    h->chameleonBuff.reset();
    h->mentorBuff.reset();
    h->sirenDamageBuff.reset();
    h->sirenSpeedBuff.reset();
    h->NurseBuff.reset();
    h->VoodooWitchCoOpBuff.reset();
    h->babaYagaCoOpBuff.reset();
  }
  // A unit bound earlier through SetUnit is kept.
  if (!unit) unit = GetComponent<units::Unit>();
}

// ---- percentages ----

void BuffsAndEffectsManager::SetDamageBuff(float value) {
  // Off the server the call changes nothing; clients get their values through the ClientSet
  // methods.
  if (!context().role.serverActive) return;
  _damageBuff = value;
  // The message is addressed by the unit's indices, so without a unit the value is stored but not
  // sent.
  if (unit) context().Network().SetDamageBuff(unit->UserIndex(), unit->TowerIndex(), value);
}

void BuffsAndEffectsManager::SetSpeedBuff(float value) {
  if (!context().role.serverActive) return;
  // Speed is cut off at 0 before it is stored and sent; damage has no such floor.
  _speedBuff = std::max(value, 0.0f);
  if (unit) context().Network().SetSpeedBuff(unit->UserIndex(), unit->TowerIndex(), _speedBuff);
}

void BuffsAndEffectsManager::SetFactionSpeedBuff(float value) {
  if (!context().role.serverActive) return;
  factionSpeedBuff = std::max(value, 0.0f);
  if (unit)
    context().Network().SetFactionSpeedBuff(unit->UserIndex(), unit->TowerIndex(), factionSpeedBuff);
}

float BuffsAndEffectsManager::ModifiedSpeedBuff() const {
  // ClientSetSpeedBuff stores its value unclamped, so a negative speed can still be met here.
  if (_speedBuff < 0) return 0;
  // The faction bonus is a percentage of the current speed, not of 100: speed 120 with bonus 10
  // gives 120 + 12 = 132.
  return _speedBuff + _speedBuff * factionSpeedBuff / 100.0f;
}

// ---- unit state ----

bool BuffsAndEffectsManager::UnitEmpty() const { return !unit || unit->IsEmptyUnit(); }
bool BuffsAndEffectsManager::UnitProtected(bool destroyPeacemakerShield) const {
  return unit && unit->HasProtection(destroyPeacemakerShield, false);
}
int BuffsAndEffectsManager::UnitMergeLevel() const { return unit ? unit->MergeLevel() : 0; }
bool BuffsAndEffectsManager::IsPrayingMantis() const {
  return unit && unit->Index() == PRAYING_MANTIS_INDEX;
}

bool BuffsAndEffectsManager::HasProtection() const {
  // A Praying Mantis never counts as protected by buffs, even while it holds a protection buff.
  if (IsPrayingMantis()) return false;
  return std::any_of(currentBuffs.begin(), currentBuffs.end(),
                     [](const auto& e) { return As<ProtectionBuff>(e.second) != nullptr; });
}

bool BuffsAndEffectsManager::HasClockDebuff() const {
  return std::any_of(currentBuffs.begin(), currentBuffs.end(),
                     [](const auto& e) { return As<ClockBuff>(e.second) != nullptr; });
}

// Counts only Clocks strong enough to act on this unit: a Clock of merge level 3 does not count on
// a unit of level 4, but does on one of level 3. HasClockDebuff ignores the levels.
bool BuffsAndEffectsManager::ClockPresent() const {
  for (const auto& [id, b] : currentBuffs) {
    auto cb = As<ClockBuff>(b);
    if (cb && cb->MergeLevel >= UnitMergeLevel()) return true;
  }
  return false;
}

// A sign of 1 gives the share and -1 takes it back. The flags and percentages are read at the
// call, so both calls must see the same ones to cancel out. isBoth wins over the single flags, and
// with no flag set nothing changes.
void BuffsAndEffectsManager::AddNurse(const abilities::NurseBuff& n, float sign) {
  if (n.isBoth) {
    SetDamageBuff(DamageBuff() + sign * n.GetDamageBuffValue());
    AddSpeed(sign * n.GetSpeedBuffValue());
  } else if (n.isDamage) {
    SetDamageBuff(DamageBuff() + sign * n.GetDamageBuffValue());
  } else if (n.isSpeed) {
    AddSpeed(sign * n.GetSpeedBuffValue());
  }
}

// ---- buffs ----

void BuffsAndEffectsManager::AddBuff(const std::shared_ptr<units::Buff>& buff) {
  if (!buff) return;
  // emplace keeps an earlier entry of the same applier, so the new buff may not be stored at this
  // point.
  currentBuffs.emplace(buff->ApplierID(), buff);
  if (UnitEmpty()) return;
  if (As<ProtectionBuff>(buff)) {
    if (IsPrayingMantis()) return;
    markers.mantisShield = true;
    // Takes the share of the acting Clocks off the speed but leaves them in currentBuffs, where
    // ApplyPresentClockBuffs finds them once the protection ends.
    RemovePresentClockBuffs();
  } else if (auto c = As<ChameleonBuff>(buff)) {
    // One share per applier: a second add from the same applier changes nothing.
    HeldBuffs& h = EditHeld();
    // The second member is true only for a new applier: shares of 20 and 30 from two appliers
    // bring 100 to 150, and a repeat from either leaves it at 150.
    if (h.chameleonByApplier.emplace(c->ApplierID(), c).second) SetDamageBuff(DamageBuff() + c->Percentage());
    h.chameleonBuff = c;
    markers.chameleon = true;
  } else if (auto mb = As<MentorBuff>(buff)) {
    HeldBuffs& h = EditHeld();
    if (h.mentorByApplier.emplace(mb->ApplierID(), mb).second) SetDamageBuff(DamageBuff() + mb->Percentage());
    h.mentorBuff = mb;
    markers.mentor = true;
  } else if (auto v = As<abilities::VoodooWitchCoOpBuff>(buff)) {
    // Only one buff of this kind acts at a time, so the old one gives its share back first. The
    // local copy keeps it alive while RemoveBuff clears the slot.
    if (auto old = Held().VoodooWitchCoOpBuff) RemoveBuff(old);
    // Needed again after the removal: if the old buff had the same applier ID, the first emplace
    // was refused, and if it was this very buff, its entry has just been erased.
    currentBuffs.emplace(v->ApplierID(), v);
    SetDamageBuff(DamageBuff() + v->Percentage());
    EditHeld().VoodooWitchCoOpBuff = v;
    markers.voodooCoop = true;
  } else if (auto by = As<abilities::BabaYagaCoOpBuff>(buff)) {
    if (auto old = Held().babaYagaCoOpBuff) RemoveBuff(old);
    currentBuffs.emplace(by->ApplierID(), by);
    AddSpeed(by->Percentage());
    EditHeld().babaYagaCoOpBuff = by;
    markers.speedBuff = true;
  } else if (auto n = As<abilities::NurseBuff>(buff)) {
    // Removal comes before the markers are set, because taking off the last buff hides them all
    // except oneShot.
    if (auto old = Held().NurseBuff) RemoveBuff(old);
    currentBuffs.emplace(n->ApplierID(), n);
    AddNurse(*n, 1);
    EditHeld().NurseBuff = n;
    markers.nurse = true;
    markers.nurseBoth = n->isBoth;
    markers.nurseDamage = n->isDamage;
    markers.nurseSpeed = n->isSpeed;
  } else if (auto cb = As<ClockBuff>(buff)) {
    // A Clock that fails this test stays recorded in currentBuffs but gives no share.
    if (!UnitProtected(false) && cb->MergeLevel >= UnitMergeLevel()) {
      AddClockBuff(*cb);
      markers.clock = true;
    }
  }
}

// Takes `applier`'s buff of a kind kept by applier off the damage buff; the
// kind's shown buff becomes the last applier's left. True while one is left.
template <class Buff>
bool BuffsAndEffectsManager::DropApplierBuff(std::map<int, std::shared_ptr<Buff>> HeldBuffs::*byApplier,
                                             std::shared_ptr<Buff> HeldBuffs::*shown, int applier) {
  if (HeldBuffs* h = HeldIfMade()) {
    auto& kept = h->*byApplier;
    auto held = kept.find(applier);
    if (held != kept.end()) {
      // Subtracts the share of the buff stored for this applier, which need not be the object
      // passed to RemoveBuff.
      SetDamageBuff(DamageBuff() - held->second->Percentage());
      kept.erase(held);
    }
    // The map is ordered by applier ID, so the shown buff is the one with the highest ID, not the
    // newest: with 3 and 7 held, dropping 7 shows 3's.
    h->*shown = kept.empty() ? nullptr : kept.rbegin()->second;
  }
  return Held().*shown != nullptr;
}

void BuffsAndEffectsManager::RemoveBuff(const std::shared_ptr<units::Buff>& buff) {
  if (!buff) return;
  auto it = currentBuffs.find(buff->ApplierID());
  // Erases only the very object given, so an outdated pointer cannot take away another buff stored
  // under the same applier.
  if (it != currentBuffs.end() && it->second == buff) currentBuffs.erase(it);
  if (UnitEmpty()) return;
  // Runs after the erase, so it sees what is left. The shield, the Joker buff and Totem buffs are
  // not entries of their own in this test's map and are asked for separately.
  if (currentBuffs.empty() && Held().totemSpeedBuffs.empty() && !unit->isPeacemakerShieldActive &&
      !unit->isJokerBuffed)
    markers.HideBuffs();
  if (As<ProtectionBuff>(buff)) {
    // The buff is already out of the map, so this asks whether another protection remains; the
    // Clocks return only with the last one gone.
    if (!HasProtection()) {
      markers.mantisShield = false;
      ApplyPresentClockBuffs();
    }
  } else if (auto c = As<ChameleonBuff>(buff)) {
    markers.chameleon = DropApplierBuff(&HeldBuffs::chameleonByApplier, &HeldBuffs::chameleonBuff, c->ApplierID());
  } else if (auto mb = As<MentorBuff>(buff)) {
    markers.mentor = DropApplierBuff(&HeldBuffs::mentorByApplier, &HeldBuffs::mentorBuff, mb->ApplierID());
  } else if (auto v = As<abilities::VoodooWitchCoOpBuff>(buff)) {
    // Only the buff that gave the current share gives it back, so removing it twice subtracts
    // once.
    if (HeldBuffs* h = HeldIfMade(); h && h->VoodooWitchCoOpBuff == v) {
      SetDamageBuff(DamageBuff() - v->Percentage());
      h->VoodooWitchCoOpBuff.reset();
    }
    markers.voodooCoop = Held().VoodooWitchCoOpBuff != nullptr;
  } else if (auto by = As<abilities::BabaYagaCoOpBuff>(buff)) {
    if (HeldBuffs* h = HeldIfMade(); h && h->babaYagaCoOpBuff == by) {
      AddSpeed(-by->Percentage());
      h->babaYagaCoOpBuff.reset();
    }
    markers.speedBuff = Held().babaYagaCoOpBuff != nullptr;
  } else if (auto n = As<abilities::NurseBuff>(buff)) {
    if (HeldBuffs* h = HeldIfMade(); h && h->NurseBuff == n) {
      AddNurse(*n, -1);
      h->NurseBuff.reset();
    }
    markers.nurse = false;
  } else if (auto cb = As<ClockBuff>(buff)) {
    if (!UnitProtected(false) && cb->MergeLevel >= UnitMergeLevel()) RemoveClockBuff(*cb);
    // The marker stays on while another Clock that can act on this unit is held.
    if (!ClockPresent()) markers.clock = false;
  }
}

void BuffsAndEffectsManager::EraseMentorBuff() {
  // Takes off only the shown Mentor buff; if others are held, one of them becomes the shown one.
  // The copy matters because RemoveBuff rewrites the slot it came from.
  if (auto mentor = Held().mentorBuff) RemoveBuff(mentor);
}

// ---- effects ----

void BuffsAndEffectsManager::AddEffect(const std::shared_ptr<units::Effect>& effect) {
  if (!effect) return;
  // The first effect of an applier stays; a later one under the same ID is not stored.
  currentEffects.emplace(effect->ApplierID(), effect);
  if (!UnitEmpty() && std::dynamic_pointer_cast<InstaKillEffect>(effect)) markers.oneShot = true;
}

void BuffsAndEffectsManager::RemoveEffect(const std::shared_ptr<units::Effect>& effect) {
  if (!effect) return;
  auto it = currentEffects.find(effect->ApplierID());
  if (it != currentEffects.end() && it->second == effect) currentEffects.erase(it);
  if (UnitEmpty()) return;
  if (currentEffects.empty()) {
    markers.oneShot = false;
  } else if (std::dynamic_pointer_cast<InstaKillEffect>(effect)) {
    // The marker needs a new look only when an InstaKillEffect went, since another applier may
    // still hold one on the unit. Removing another kind leaves it as it was.
    markers.oneShot = std::any_of(currentEffects.begin(), currentEffects.end(), [](const auto& e) {
      return std::dynamic_pointer_cast<InstaKillEffect>(e.second) != nullptr;
    });
  }
}

std::vector<std::shared_ptr<units::Effect>> BuffsAndEffectsManager::CurrentEffectList() const {
  std::vector<std::shared_ptr<units::Effect>> list;
  // The list holds its own pointers, so effects can be removed while a caller walks it.
  for (const auto& [id, e] : currentEffects) list.push_back(e);
  return list;
}

// ---- clock ----

void BuffsAndEffectsManager::AddClockBuff(const ClockBuff& cb) { AddSpeed(cb.GetClockBuff()); }
void BuffsAndEffectsManager::RemoveClockBuff(const ClockBuff& cb) { AddSpeed(-cb.GetClockBuff()); }

void BuffsAndEffectsManager::RemovePresentClockBuffs() {
  if (UnitEmpty()) return;
  for (const auto& [id, b] : currentBuffs) {
    auto cb = As<ClockBuff>(b);
    // The same level test as on adding, so a Clock too weak to have given a share loses none.
    if (cb && cb->MergeLevel >= UnitMergeLevel()) {
      RemoveClockBuff(*cb);
      markers.clock = false;
    }
  }
}

void BuffsAndEffectsManager::ApplyPresentClockBuffs() {
  if (UnitEmpty() || !HasClockDebuff()) return;
  for (const auto& [id, b] : currentBuffs) {
    auto cb = As<ClockBuff>(b);
    // The order of the tests matters: unlike elsewhere, the protection query is passed true here,
    // and it is made only for Clock entries.
    if (cb && !UnitProtected(true) && cb->MergeLevel >= UnitMergeLevel()) {
      AddClockBuff(*cb);
      markers.clock = true;
    }
  }
}

// ---- resets and swaps ----

void BuffsAndEffectsManager::RemoveDebuffs() {
  // Gives back the shares of the kinds tracked in the held part and drops their entries; Clock and
  // protection buffs stay in currentBuffs.
  HeldBuffs* h = HeldIfMade();
  if (h) {
    // RemoveBuff is not used here because it would erase from the map this loop is walking; the
    // whole part is let go at the end instead.
    for (auto& [id, c] : h->chameleonByApplier) {
      SetDamageBuff(DamageBuff() - c->Percentage());
      currentBuffs.erase(id);
    }
  }
  markers.chameleon = false;
  if (h) {
    for (auto& [id, m] : h->mentorByApplier) {
      SetDamageBuff(DamageBuff() - m->Percentage());
      currentBuffs.erase(id);
    }
  }
  markers.mentor = false;
  if (h && h->NurseBuff) {
    // The share must come off while the held part still knows which Nurse gave it.
    AddNurse(*h->NurseBuff, -1);
    currentBuffs.erase(h->NurseBuff->ApplierID());
    markers.nurse = false;
  }
  if (h && h->VoodooWitchCoOpBuff) {
    SetDamageBuff(DamageBuff() - h->VoodooWitchCoOpBuff->Percentage());
    currentBuffs.erase(h->VoodooWitchCoOpBuff->ApplierID());
    markers.voodooCoop = false;
  }
  if (h && h->babaYagaCoOpBuff) {
    AddSpeed(-h->babaYagaCoOpBuff->Percentage());
    currentBuffs.erase(h->babaYagaCoOpBuff->ApplierID());
    markers.speedBuff = false;
  }
  // Siren and Totem percentages are reset by the caller next.
  if (h && h->sirenDamageBuff) currentBuffs.erase(h->sirenDamageBuff->ApplierID());
  // Only the entry goes here; the speed percentage is not touched.
  if (h && h->sirenSpeedBuff) currentBuffs.erase(h->sirenSpeedBuff->ApplierID());
  if (unit) {
    // The unit holds the running Siren pair; its end would take the buffs
    // off again after the slot has moved on, and so would a recast.
    for (const auto& b : {unit->timers().sirenDamageBuff, unit->timers().sirenSpeedBuff})
      if (b) currentBuffs.erase(b->ApplierID());
    unit->KillSirenTween();
    // The pointers are cleared after the loop above has used their applier IDs; with no timers
    // made there is nothing to clear.
    if (auto* t = unit->TimersIfMade()) {
      t->sirenDamageBuff.reset();
      t->sirenSpeedBuff.reset();
    }
  }
  if (h) {
    for (const auto& [id, t] : h->totemSpeedBuffs) currentBuffs.erase(id);
  }
  // Nothing is held now: the part goes.
  held_.reset();
}

// Puts both percentages back to their base whatever is still held. Take tracked shares off first
// with RemoveDebuffs: a 20 percent damage buff left in place would later be subtracted from 100,
// giving 80. The faction bonus is not reset.
void BuffsAndEffectsManager::ResetDamageAndSpeedValues() {
  SetSpeedBuff(100);
  SetDamageBuff(100);
  ResetAuras();
}

void BuffsAndEffectsManager::ResetAuras() {
  if (!unit) return;
  // The cast gives null for any other aura, and then the flags and markers are left alone.
  if (auto cyborc = std::dynamic_pointer_cast<CyborcAura>(unit->GetAura())) {
    cyborc->IsRowBuffed = false;
    cyborc->IsColumnBuffed = false;
    markers.cyborcRow = false;
    markers.cyborcColumn = false;
  }
}

std::vector<std::shared_ptr<units::Buff>> BuffsAndEffectsManager::RemoveSwapBuffs() {
  // Collected first, because RemoveBuff erases from currentBuffs and would break a loop running
  // over it.
  std::vector<std::shared_ptr<units::Buff>> protection;
  for (const auto& [id, b] : currentBuffs)
    if (As<ProtectionBuff>(b)) protection.push_back(b);
  if (protection.empty()) return {};
  // When the last protection goes, RemoveBuff also gives suspended Clocks their share again.
  for (const auto& b : protection) RemoveBuff(b);
  if (HeldBuffs* h = HeldIfMade()) {
    // RemoveBuff has no case for a plain SpeedBuff, so this drops the entry and leaves the speed
    // percentage alone. The Totem map is cleared only after the loop over it.
    for (const auto& [id, t] : h->totemSpeedBuffs) RemoveBuff(t);
    h->totemSpeedBuffs.clear();
  }
  return protection;
}

std::vector<std::shared_ptr<units::Effect>> BuffsAndEffectsManager::RemoveSwapEffects() {
  // Collected before removal for the same reason as the protection buffs; the returned pointers
  // keep the effects alive.
  std::vector<std::shared_ptr<units::Effect>> oneShots;
  for (const auto& [id, e] : currentEffects)
    if (std::dynamic_pointer_cast<InstaKillEffect>(e)) oneShots.push_back(e);
  for (const auto& e : oneShots) RemoveEffect(e);
  return oneShots;
}

void BuffsAndEffectsManager::SetVFXOnSlotActive(bool activeEffects, bool activeBuffs) {
  // With activeEffects false the marker goes off even if an InstaKillEffect is held.
  markers.oneShot = activeEffects && std::any_of(currentEffects.begin(), currentEffects.end(),
                                                 [](const auto& e) {
                                                   return std::dynamic_pointer_cast<InstaKillEffect>(
                                                              e.second) != nullptr;
                                                 });
  // A shield, a Joker buff or a Totem buff forces the markers to be shown even when activeBuffs is
  // false.
  const bool show = activeBuffs || (unit && (unit->isPeacemakerShieldActive || unit->isJokerBuffed)) ||
                    !Held().totemSpeedBuffs.empty();
  if (!show) {
    markers.HideBuffs();
    return;
  }
  // Rebuilds markers from the recorded buffs without changing any percentage.
  for (const auto& [id, b] : currentBuffs) {
    if (As<ProtectionBuff>(b)) {
      if (!IsPrayingMantis()) markers.mantisShield = true;
    } else if (auto cb = As<ClockBuff>(b)) {
      // A Clock suspended by protection or too weak for this unit does not switch its marker on.
      if (!UnitProtected(false) && cb->MergeLevel >= UnitMergeLevel()) markers.clock = true;
    } else if (As<ChameleonBuff>(b)) {
      markers.chameleon = true;
    } else if (As<MentorBuff>(b)) {
      markers.mentor = true;
    } else if (auto n = As<abilities::NurseBuff>(b)) {
      markers.nurse = true;
      markers.nurseBoth = n->isBoth;
      markers.nurseDamage = n->isDamage;
      markers.nurseSpeed = n->isSpeed;
    }
  }
}

}  // namespace battle::abilities
