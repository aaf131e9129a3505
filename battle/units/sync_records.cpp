/*
 * Turns board records into bytes and back, by two routes. For the network, each Serialize writes
 * bare fields and the matching Deserialize reads them back in the same order; a SyncUnit nests its
 * buff and arena parts at the end. For record texts, the SyncUnit codec wraps those same network
 * bytes as one block, while the ReconnectionDetailedUnitState codec writes its fields one by one.
 * Read errors gather in the reader, so a record's contents count only once the whole of it has
 * been read and the reader is still ok.
 */
#include "battle/units/sync_records.h"

#include "core/serialize_extension.h"

namespace battle::units {

using platform::net::NetworkReader;
using platform::net::NetworkWriter;

namespace {
// Accepts the values 0 to last: with last 3, byte 3 passes and byte 4 marks the reader as failed.
// The cast value is returned either way, so the result may be used only while the reader is ok.
template <class E>
E ReadEnum(NetworkReader& r, uint8_t last) {
  const uint8_t v = r.ReadByte();
  // The ok() test comes first so that a read that had already failed is not reported as a bad enum
  // as well.
  if (r.ok() && v > last) r.Fail("unknown enum value in a board record");
  return static_cast<E>(v);
}
}  // namespace

// Graveyard, Transformer and the numeric buffs do not count here: a unit whose only buff is a
// speedBuff of 120 gives false.
bool UnitBuffs::HasAnyBuff() const {
  return nurseBuff != core::NurseBuffType::NONE || cyborcBuff != core::CyborcBuffType::NONE ||
         hasChameleonBuff || hasMentorBuff || hasVoodooWitchCoOpBuff || hasJokerBuff || hasTotemBuff;
}

// No field names or version go with the bytes. Adding, moving or retyping a line here needs the
// same change in Deserialize, or the fields after it are read from the wrong place.
void UnitBuffs::Serialize(NetworkWriter& w) const {
  w.WriteByte(static_cast<uint8_t>(nurseBuff));
  w.WriteByte(static_cast<uint8_t>(cyborcBuff));
  w.WriteBool(hasChameleonBuff);
  w.WriteBool(hasMentorBuff);
  w.WriteBool(hasJokerBuff);
  w.WriteBool(hasTotemBuff);
  w.WriteBool(hasGraveyardBuff);
  w.WriteBool(hasVoodooWitchCoOpBuff);
  w.WriteBool(hasTransformerBuff);
  w.WriteFloat(speedBuff);
  w.WriteFloat(factionSpeedBuff);
  w.WriteFloat(damageBuff);
  w.WriteInt16(buffUpdateCount);
  w.WriteInt16(ninjaBuffCounter);
}

void UnitBuffs::Deserialize(NetworkReader& r) {
  // 3 is the highest value accepted for this enum and the next; a higher enumerator added to
  // either is refused until its bound is raised.
  nurseBuff = ReadEnum<core::NurseBuffType>(r, 3);
  cyborcBuff = ReadEnum<core::CyborcBuffType>(r, 3);
  hasChameleonBuff = r.ReadBool();
  hasMentorBuff = r.ReadBool();
  hasJokerBuff = r.ReadBool();
  hasTotemBuff = r.ReadBool();
  hasGraveyardBuff = r.ReadBool();
  hasVoodooWitchCoOpBuff = r.ReadBool();
  hasTransformerBuff = r.ReadBool();
  speedBuff = r.ReadFloat();
  factionSpeedBuff = r.ReadFloat();
  damageBuff = r.ReadFloat();
  buffUpdateCount = r.ReadInt16();
  ninjaBuffCounter = r.ReadInt16();
}

void UnitArenaData::Serialize(NetworkWriter& w) const {
  w.WriteFloat(snowyPeaksBuffEndTime);
  w.WriteBool(hasArenaSpeedBuff);
}

void UnitArenaData::Deserialize(NetworkReader& r) {
  snowyPeaksBuffEndTime = r.ReadFloat();
  hasArenaSpeedBuff = r.ReadBool();
}

void SyncUnit::Serialize(NetworkWriter& w) const {
  w.WriteByte(x);
  w.WriteByte(y);
  w.WriteInt16(unitIndex);
  w.WriteByte(mergeLevel);
  w.WriteBool(isHacked);
  w.WriteBool(isCursed);
  w.WriteFloat(partialHackValue);
  w.WriteFloat(hackHitChance);
  w.WriteBool(isFrozen);
  w.WriteBool(isBabayagaStunned);
  w.WriteBool(isGolden);
  w.WriteBool(isTransformerAwaken);
  w.WriteBool(isSleeping);
  w.WriteBool(isSleptByBoss);
  w.WriteBool(isSleptByArena);
  w.WriteBool(isSwitchHeroSleeping);
  w.WriteBool(isTransformerBuffed);
  w.WriteBool(isPeacemakerShieldActive);
  w.WriteByte(static_cast<uint8_t>(lastAction));
  // The nested parts follow without a length of their own, so a change to UnitBuffs also moves the
  // arena data behind it.
  buffData.Serialize(w);
  unitArenaData.Serialize(w);
}

void SyncUnit::Deserialize(NetworkReader& r) {
  x = r.ReadByte();
  y = r.ReadByte();
  unitIndex = r.ReadInt16();
  mergeLevel = r.ReadByte();
  isHacked = r.ReadBool();
  isCursed = r.ReadBool();
  partialHackValue = r.ReadFloat();
  hackHitChance = r.ReadFloat();
  isFrozen = r.ReadBool();
  isBabayagaStunned = r.ReadBool();
  isGolden = r.ReadBool();
  isTransformerAwaken = r.ReadBool();
  isSleeping = r.ReadBool();
  isSleptByBoss = r.ReadBool();
  isSleptByArena = r.ReadBool();
  isSwitchHeroSleeping = r.ReadBool();
  isTransformerBuffed = r.ReadBool();
  isPeacemakerShieldActive = r.ReadBool();
  // EGG_GROWTH is the upper bound, so an action numbered above it makes the read fail.
  lastAction = ReadEnum<core::UnitAction>(r, static_cast<uint8_t>(core::UnitAction::EGG_GROWTH));
  buffData.Deserialize(r);
  unitArenaData.Deserialize(r);
}

// Slot coordinates take 16 bits here but one byte in SyncUnit; the two layouts are not
// interchangeable.
void TileBuff::Serialize(NetworkWriter& w) const {
  w.WriteInt16(playerIndex);
  w.WriteInt16(x);
  w.WriteInt16(y);
  w.WriteInt16(buffType);
}

void TileBuff::Deserialize(NetworkReader& r) {
  playerIndex = r.ReadInt16();
  x = r.ReadInt16();
  y = r.ReadInt16();
  buffType = r.ReadInt16();
}

void ReconnectionDetailedUnitState::Serialize(NetworkWriter& w) const {
  w.WriteByte(robotIncrementalId);
  w.WriteInt16(targetedEnemyId);
  w.WriteInt32(specialAttackType);
  w.WriteFloat(attackTimer);
  w.WriteFloat(attackAnimationTimer);
  w.WriteBool(isAttackAnimation);
  w.WriteInt32(specialValue);
  // An empty optional must arrive as empty and not as 0, because 0 could be a real elapsed time.
  w.WriteNullable(tweenPosition);
  w.WriteNullable(tweenDuration);
}

void ReconnectionDetailedUnitState::Deserialize(NetworkReader& r) {
  robotIncrementalId = r.ReadByte();
  targetedEnemyId = r.ReadInt16();
  specialAttackType = r.ReadInt32();
  attackTimer = r.ReadFloat();
  attackAnimationTimer = r.ReadFloat();
  isAttackAnimation = r.ReadBool();
  specialValue = r.ReadInt32();
  tweenPosition = r.ReadNullable<float>();
  tweenDuration = r.ReadNullable<float>();
}

// The explicit template arguments fix the types on the wire, so changing a field's type in the
// struct does not change the bytes until the argument changes here and in Deserialize.
void SyncCactivistTrap::Serialize(platform::net::NetworkWriter& w) const {
  w.Write<float>(interpolation);
  w.Write<int16_t>(towerIndex);
  w.Write<int16_t>(trapIndex);
}
void SyncCactivistTrap::Deserialize(platform::net::NetworkReader& r) {
  interpolation = r.Read<float>();
  towerIndex = r.Read<int16_t>();
  trapIndex = r.Read<int16_t>();
}
void SyncGravediggerTrap::Serialize(platform::net::NetworkWriter& w) const {
  w.Write<float>(interpolation);
  w.Write<int16_t>(towerIndex);
  w.Write<bool>(isDestroyed);
}
void SyncGravediggerTrap::Deserialize(platform::net::NetworkReader& r) {
  interpolation = r.Read<float>();
  towerIndex = r.Read<int16_t>();
  isDestroyed = r.Read<bool>();
}
void SyncPorcupineTrap::Serialize(platform::net::NetworkWriter& w) const {
  w.Write<float>(interpolation);
  w.Write<int32_t>(towerIndex);
  w.Write<bool>(isExploded);
  w.Write<bool>(isEnhanced);
}
void SyncPorcupineTrap::Deserialize(platform::net::NetworkReader& r) {
  interpolation = r.Read<float>();
  towerIndex = r.Read<int32_t>();
  isExploded = r.Read<bool>();
  isEnhanced = r.Read<bool>();
}

}  // namespace battle::units

namespace core {

using battle::units::ReconnectionDetailedUnitState;
using battle::units::SyncUnit;
using platform::net::NetworkReader;
using platform::net::NetworkWriter;

namespace {
// A board record is far below this.
constexpr size_t kMaxSyncUnitBytes = 256;

// The lambda sets how the value itself is encoded; ReadOptionalFloat has to decode with the same
// float format.
void WriteOptionalFloat(platform::BinaryWriter& w, const std::optional<float>& v) {
  w.WriteOptional(v, [](platform::BinaryWriter& b, float f) { b.WriteFloat(f); });
}
std::optional<float> ReadOptionalFloat(platform::BinaryReader& in) {
  return in.ReadOptional<float>([](platform::BinaryReader& b) { return b.ReadFloat(); });
}
}  // namespace

// Since the network layout is reused as a block, a field added to Serialize and Deserialize
// reaches the record text with no change here.
void RecordCodec<SyncUnit>::Write(platform::BinaryWriter& w, const SyncUnit& v) {
  NetworkWriter nw;
  v.Serialize(nw);
  w.WriteBytes(nw.span());
}

void RecordCodec<SyncUnit>::Read(RecordReader& r, SyncUnit& v) {
  const std::vector<uint8_t> bytes = r.in().ReadBytes(kMaxSyncUnitBytes);
  // A block that cannot be read leaves v as the caller passed it.
  if (!r.ok()) return;
  NetworkReader nr(bytes);
  v.Deserialize(nr);
  // Leftover bytes fail just as missing ones do: a block written with one field more would
  // otherwise pass unnoticed. By now v has been overwritten, so it is valid only if r is still ok.
  if (!nr.ok() || !nr.AtEnd()) r.Fail("a board record does not read");
}

// This is a second list of the same fields, separate from Serialize. A new field has to be added
// to Serialize, Deserialize, Write and Read.
void RecordCodec<ReconnectionDetailedUnitState>::Write(platform::BinaryWriter& w, const ReconnectionDetailedUnitState& v) {
  w.WriteByte(v.robotIncrementalId);
  w.WriteInt16(v.targetedEnemyId);
  w.WriteInt32(v.specialAttackType);
  w.WriteFloat(v.attackTimer);
  w.WriteFloat(v.attackAnimationTimer);
  w.WriteBool(v.isAttackAnimation);
  w.WriteInt32(v.specialValue);
  WriteOptionalFloat(w, v.tweenPosition);
  WriteOptionalFloat(w, v.tweenDuration);
}

void RecordCodec<ReconnectionDetailedUnitState>::Read(RecordReader& r, ReconnectionDetailedUnitState& v) {
  auto& in = r.in();
  v.robotIncrementalId = in.ReadByte();
  v.targetedEnemyId = in.ReadInt16();
  v.specialAttackType = in.ReadInt32();
  v.attackTimer = in.ReadFloat();
  v.attackAnimationTimer = in.ReadFloat();
  v.isAttackAnimation = in.ReadBool();
  v.specialValue = in.ReadInt32();
  // Position and duration have the same form, so reading them in the wrong order would raise no
  // error and just exchange the two values.
  v.tweenPosition = ReadOptionalFloat(in);
  v.tweenDuration = ReadOptionalFloat(in);
}

}  // namespace core
