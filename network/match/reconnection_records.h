// The records a joining or rejoining player gets as record text: the
// match's state beyond the synchronised lists (names, decks, wave and boss,
// hero-spell timers, critical damages, the arena modifier, the Poseidon
// waves in flight, each board's unit states), and the co-op deck record.
// Fields marked "none" when made are optional: absent and empty differ.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "battle/abilities/projectiles/poseidon_wave_records.h"
#include "battle/flow/battle_deck.h"
#include "battle/units/sync_records.h"
#include "core/serialize_extension.h"
#include "platform/net/network_writer.h"

namespace network::match {

using battle::abilities::ReconnectionPoseidonWavesSerializable;
using battle::abilities::ReconnectionWaveSerializable;

// Exactly 15 entries, entry k for the unit object with tower index k; a new
// list holds 15 empty entries.
struct ReconnectionUnitStateList {
  static constexpr size_t COUNT = 15;
  std::array<std::optional<battle::units::ReconnectionDetailedUnitState>, COUNT> unitStates;
  bool operator==(const ReconnectionUnitStateList&) const = default;
};

struct ReconnectionGameStateSerializable {
  std::string userName;      // the rejoining player's
  std::string opponentName;  // the other player's
  int32_t userAvatarID = 0;
  int32_t opponentAvatarID = 0;
  battle::flow::ReconnectionBattleDeck user1Deck = DefaultDeck();  // player 0's
  battle::flow::ReconnectionBattleDeck user2Deck = DefaultDeck();  // player 1's
  uint8_t wave = 0;
  uint8_t currentBossIndex = 0;
  std::array<float, 2> heroSpellTimers{0, 0};     // by player index: elapsed fraction, 1 when idle
  std::array<float, 2> heroSpellCooldowns{0, 0};  // by player index: seconds
  std::optional<std::vector<uint8_t>> user1powerUpLevels;
  std::optional<std::vector<uint8_t>> user2powerUpLevels;
  uint8_t player1RobotId = 0;  // the rejoining player's robot counter
  uint8_t player2RobotId = 0;
  std::optional<std::vector<int32_t>> criticalDamages;  // rejoining player's first
  std::optional<std::string> userUnitDetailedStates;   // text of a ReconnectionUnitStateList
  std::optional<std::string> opponentUnitDetailedStates;
  std::optional<std::string> modifierId;  // empty: no modifier
  std::optional<ReconnectionPoseidonWavesSerializable> poseidonWaves;

  static battle::flow::ReconnectionBattleDeck DefaultDeck();
  bool operator==(const ReconnectionGameStateSerializable&) const = default;
};

// The partner's five saved decks for the co-op deck choice: unit kind
// indexes, deck1 the first saved deck.
struct CoopDecksSerializable {
  std::vector<int32_t> deck1, deck2, deck3, deck4, deck5;

  CoopDecksSerializable() = default;
  explicit CoopDecksSerializable(const std::array<std::vector<int32_t>, 5>& decks);
  std::array<std::vector<int32_t>, 5> ToArray() const;
  bool operator==(const CoopDecksSerializable&) const = default;
};

// Wire form inside remote calls: a presence flag, then the five arrays.
void WriteCoopDecks(platform::net::NetworkWriter& w, const std::optional<CoopDecksSerializable>& decks);
std::optional<CoopDecksSerializable> ReadCoopDecks(platform::net::NetworkReader& r);

// The trap records of the trap synchronisers' lists (the boards' layer holds them).
using battle::units::SyncCactivistTrap;
using battle::units::SyncGravediggerTrap;
using battle::units::SyncPorcupineTrap;

}  // namespace network::match

namespace core {
#define MTD_RECONNECTION_CODEC(Type, Name)                              \
  template <>                                                           \
  struct RecordCodec<Type> {                                            \
    static constexpr std::string_view kKind = Name;                     \
    static void Write(platform::BinaryWriter& w, const Type& v);        \
    static void Read(RecordReader& r, Type& v);                         \
  };
MTD_RECONNECTION_CODEC(network::match::ReconnectionWaveSerializable, "ReconnectionWaveSerializable")
MTD_RECONNECTION_CODEC(network::match::ReconnectionPoseidonWavesSerializable, "ReconnectionPoseidonWavesSerializable")
MTD_RECONNECTION_CODEC(network::match::ReconnectionUnitStateList, "ReconnectionUnitStateList")
MTD_RECONNECTION_CODEC(network::match::ReconnectionGameStateSerializable, "ReconnectionGameStateSerializable")
MTD_RECONNECTION_CODEC(network::match::CoopDecksSerializable, "CoopDecksSerializable")
#undef MTD_RECONNECTION_CODEC
}  // namespace core
