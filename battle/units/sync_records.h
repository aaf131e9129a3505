// The synchronised records of the boards: one SyncUnit per unit object of a
// player's board, one TileBuff per buffed slot of either board, and the
// detailed state of a unit that a reconnecting client restores. Each writes
// its fields in one fixed order; readers refuse enum values the game does not
// know (the bytes come from the network).
#pragma once

#include <cstdint>
#include <optional>

#include <string_view>

#include "core/enums.h"
#include "platform/base/binary.h"
#include "platform/net/network_writer.h"

namespace battle::units {

// The buff part of a board record.
struct UnitBuffs {
  core::NurseBuffType nurseBuff = core::NurseBuffType::NONE;
  core::CyborcBuffType cyborcBuff = core::CyborcBuffType::NONE;
  bool hasChameleonBuff = false;
  bool hasMentorBuff = false;
  bool hasJokerBuff = false;
  bool hasTotemBuff = false;
  bool hasGraveyardBuff = false;
  bool hasVoodooWitchCoOpBuff = false;
  bool hasTransformerBuff = false;
  float speedBuff = 100;  // 100: no buff
  float factionSpeedBuff = 0;
  float damageBuff = 100;  // 100: no buff
  // Raised with every damage or speed buff write so that an equal value still
  // reaches the clients.
  int16_t buffUpdateCount = 0;
  int16_t ninjaBuffCounter = 0;

  bool operator==(const UnitBuffs&) const = default;
  bool HasAnyBuff() const;
  void Serialize(platform::net::NetworkWriter& w) const;
  void Deserialize(platform::net::NetworkReader& r);
};

// The arena part of a board record.
struct UnitArenaData {
  float snowyPeaksBuffEndTime = 0;  // server network time; 0 = none
  bool hasArenaSpeedBuff = false;

  bool operator==(const UnitArenaData&) const = default;
  void Serialize(platform::net::NetworkWriter& w) const;
  void Deserialize(platform::net::NetworkReader& r);
};

// One unit object of a board as the server publishes it. The list index is
// the object's tower index; x and y say where it stands now (they differ
// from the index after two units exchanged places).
struct SyncUnit {
  uint8_t x = 0;
  uint8_t y = 0;
  int16_t unitIndex = -1;
  uint8_t mergeLevel = 0;
  bool isHacked = false;
  bool isCursed = false;
  float partialHackValue = 0;
  float hackHitChance = 0;
  bool isFrozen = false;
  bool isBabayagaStunned = false;
  bool isGolden = false;
  bool isTransformerAwaken = false;
  bool isSleeping = false;
  bool isSleptByBoss = false;
  bool isSleptByArena = false;
  bool isSwitchHeroSleeping = false;
  bool isTransformerBuffed = false;
  bool isPeacemakerShieldActive = false;
  core::UnitAction lastAction = core::UnitAction::NONE;
  UnitBuffs buffData;
  UnitArenaData unitArenaData;

  SyncUnit() = default;
  // The empty record of slot (x, y).
  SyncUnit(int slotX, int slotY) : x(static_cast<uint8_t>(slotX)), y(static_cast<uint8_t>(slotY)) {}

  bool operator==(const SyncUnit&) const = default;
  int GetMergeLevelToIndexId() const { return unitIndex + mergeLevel * 1000; }
  void Serialize(platform::net::NetworkWriter& w) const;
  void Deserialize(platform::net::NetworkReader& r);
};

// A buffed slot of one player's board (server player index).
struct TileBuff {
  int16_t playerIndex = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t buffType = 0;

  bool operator==(const TileBuff&) const = default;
  void Serialize(platform::net::NetworkWriter& w) const;
  void Deserialize(platform::net::NetworkReader& r);
};

// What a reconnecting client needs beyond the board record to carry on a
// unit where the server has it: attack progress and the kind's timer.
struct ReconnectionDetailedUnitState {
  uint8_t robotIncrementalId = 0;
  int16_t targetedEnemyId = 0;
  int32_t specialAttackType = 0;
  float attackTimer = 0;
  float attackAnimationTimer = 0;
  bool isAttackAnimation = false;
  int32_t specialValue = 0;
  // Elapsed seconds of the kind's timer (or of a Chameleon speed buff).
  std::optional<float> tweenPosition;
  std::optional<float> tweenDuration;

  bool operator==(const ReconnectionDetailedUnitState&) const = default;
  void Serialize(platform::net::NetworkWriter& w) const;
  void Deserialize(platform::net::NetworkReader& r);
};

// The trap records of the trap synchronisers' lists.
struct SyncCactivistTrap {
  float interpolation = 0;
  int16_t towerIndex = 0;
  int16_t trapIndex = 0;
  bool operator==(const SyncCactivistTrap&) const = default;
  void Serialize(platform::net::NetworkWriter& w) const;
  void Deserialize(platform::net::NetworkReader& r);
};
struct SyncGravediggerTrap {
  float interpolation = 0;
  int16_t towerIndex = 0;
  bool isDestroyed = false;
  bool operator==(const SyncGravediggerTrap&) const = default;
  void Serialize(platform::net::NetworkWriter& w) const;
  void Deserialize(platform::net::NetworkReader& r);
};
struct SyncPorcupineTrap {
  float interpolation = 0;
  int32_t towerIndex = 0;  // 32 bits, unlike the other two
  bool isExploded = false;
  bool isEnhanced = false;
  bool operator==(const SyncPorcupineTrap&) const = default;
  void Serialize(platform::net::NetworkWriter& w) const;
  void Deserialize(platform::net::NetworkReader& r);
};

}  // namespace battle::units

namespace core {
template <class T>
struct RecordCodec;
class RecordReader;
// Record texts of one board record and of one unit's detailed state (the
// repair answer and the reconnection record).
template <>
struct RecordCodec<battle::units::SyncUnit> {
  static constexpr std::string_view kKind = "SyncUnit";
  static void Write(platform::BinaryWriter& w, const battle::units::SyncUnit& v);
  static void Read(RecordReader& r, battle::units::SyncUnit& v);
};
template <>
struct RecordCodec<battle::units::ReconnectionDetailedUnitState> {
  static constexpr std::string_view kKind = "ReconnectionDetailedUnitState";
  static void Write(platform::BinaryWriter& w, const battle::units::ReconnectionDetailedUnitState& v);
  static void Read(RecordReader& r, battle::units::ReconnectionDetailedUnitState& v);
};
}  // namespace core
