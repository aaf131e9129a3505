/*
 * Turns the numbers of a buff record into the percentage a buff gives at its applier's levels.
 * SetBuff stores that result and the getters read it, so a new buff reads 0 until SetBuff has run.
 * Composite buffs hand both the levels and the applier ID down to their damage and speed parts,
 * passing over a null part.
 */
#include "battle/abilities/effects/buffs.h"

#include <string>

#include "platform/base/log.h"

namespace battle::abilities {

namespace {
// The comparison is exact, so 1.5 or NaN is refused as well as 3.
platform::Result<void> CheckValueType(float t, std::string_view field) {
  if (t == 0 || t == 1 || t == 2) return platform::Ok();
  return platform::Fail("ability.bad_value_type",
                        std::string(field) + ": value type " + std::to_string(t) +
                            " is not 0, 1 or 2");
}
}  // namespace

platform::Result<void> DamageBuffData::Validate() const {
  // The step types come first, so a record wrong in both places reports only that failure.
  if (auto r = CheckStrict(Group(), "damageBuffValue"); !r.ok()) return r;
  return CheckValueType(damageBuffType, "damageBuffType");
}

platform::Result<void> SpeedBuffData::Validate() const {
  if (auto r = CheckStrict(Group(), "speedBuffValue"); !r.ok()) return r;
  return CheckValueType(speedBuffType, "speedBuffType");
}

void DamageBuff::SetBuff(int u, int m, int p) { currentDamageBuff = ScaleValue(data.Group(), u, m, p); }

float DamageBuff::GetBuffedValue(float currentValue) const {
  if (data.damageBuffType == 0) return 0;
  if (data.damageBuffType == 1) return currentDamageBuff;
  // With a percentage of 30 and a currentValue of 200, type 2 gives 60, while type 1 gives 30 and
  // type 0 gives 0.
  if (data.damageBuffType == 2) return currentDamageBuff * currentValue / 100.0f;
  // Records are checked at load; a value built in code may still be wrong.
  platform::log::Error("Damage buff with unknown value type {}", data.damageBuffType);
  return 0;
}

void SpeedBuff::SetBuff(int u, int m, int p) { currentSpeedBuff = ScaleValue(data.Group(), u, m, p); }

void DamageAndSpeedBuff::SetBuff(int u, int m, int p) {
  if (damageBuff) damageBuff->SetBuff(u, m, p);
  if (speedBuff) speedBuff->SetBuff(u, m, p);
}

void ClockBuff::SetBuff(int u, int m, int p) {
  if (speedBuff) speedBuff->SetBuff(u, m, p);
}

void NurseBuff::SetBuff(int u, int m, int p) {
  currentChance = ScaleValue(data.Group(), u, m, p);
  if (damageBuff) damageBuff->SetBuff(u, m, p);
  if (speedBuff) speedBuff->SetBuff(u, m, p);
}

void DamagePartBuff::SetBuff(int u, int m, int p) {
  if (damageBuff) damageBuff->SetBuff(u, m, p);
}

float DamagePartBuff::GetBuffedValue(float currentValue) const {
  return damageBuff ? damageBuff->GetBuffedValue(currentValue) : 0;
}

namespace {
// The three increases stay 0, and value type 2 makes GetBuffedValue return a share of the value
// passed in.
DamageBuffData Unaffected(float value) {
  DamageBuffData d;
  d.damageBuffValue = value;
  d.damageBuffType = 2;
  d.damageBuffUpgradeType = d.damageBuffPowerUpType = d.damageBuffMergeType = UNAFFECTED;
  return d;
}
}  // namespace

VoodooWitchCoOpBuff::VoodooWitchCoOpBuff(float partialHackValue)
    : DamagePartBuff(std::make_shared<DamageBuff>(Unaffected(partialHackValue))) {}

BabaYagaCoOpBuff::BabaYagaCoOpBuff(float speedBuffValue) {
  SpeedBuffData d;
  d.speedBuffValue = speedBuffValue;
  d.speedBuffType = 2;
  d.speedBuffUpgradeType = d.speedBuffPowerUpType = d.speedBuffMergeType = UNAFFECTED;
  // Only the record is filled here; Percentage() stays 0 until SetBuff stores the scaled value.
  speedBuff = std::make_shared<SpeedBuff>(d);
}

void BabaYagaCoOpBuff::SetBuff(int u, int m, int p) {
  if (speedBuff) speedBuff->SetBuff(u, m, p);
}

namespace {
// Visits the parts in the order given; a composite may lack any of them.
template <class... Parts>
void PassId(int u, int t, const Parts&... parts) {
  ((parts ? parts->SetApplierId(u, t) : void()), ...);
}
}  // namespace

void DamageAndSpeedBuff::SetApplierId(int u, int t) {
  // The composite needs the ID itself, because the manager files a buff under the composite's own
  // ApplierID.
  Buff::SetApplierId(u, t);
  PassId(u, t, damageBuff, speedBuff);
}
void ClockBuff::SetApplierId(int u, int t) {
  Buff::SetApplierId(u, t);
  PassId(u, t, speedBuff);
}
void NurseBuff::SetApplierId(int u, int t) {
  Buff::SetApplierId(u, t);
  PassId(u, t, damageBuff, speedBuff);
}
void DamagePartBuff::SetApplierId(int u, int t) {
  Buff::SetApplierId(u, t);
  PassId(u, t, damageBuff);
}
void BabaYagaCoOpBuff::SetApplierId(int u, int t) {
  Buff::SetApplierId(u, t);
  PassId(u, t, speedBuff);
}

}  // namespace battle::abilities
