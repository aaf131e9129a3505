// One side's cards in a match: five deck cards and a hero, as the set-up
// builds them and as they travel to the clients (record text), plus the
// compact forms the reconnection snapshot carries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/units/battle_deck_element.h"
#include "core/serialize_extension.h"

namespace battle::flow {

using units::BattleDeckElement;

struct ReconnectionBattleDeckElement {
  int16_t index = 0;
  std::string id;
  uint8_t rankLevel = 1;
  uint8_t powerUpLevel = 1;

  // Levels keep their low 8 bits and the index its low 16 bits.
  static ReconnectionBattleDeckElement From(const BattleDeckElement& card);
  bool operator==(const ReconnectionBattleDeckElement&) const = default;
  // The index widens with its sign, the levels without.
  BattleDeckElement ToBattleDeckElement() const;
};

struct BattleDeck {
  std::vector<BattleDeckElement> units;
  BattleDeckElement hero;
  bool operator==(const BattleDeck&) const = default;
};

struct ReconnectionBattleDeck {
  std::vector<ReconnectionBattleDeckElement> units;
  ReconnectionBattleDeckElement hero;
  bool operator==(const ReconnectionBattleDeck&) const = default;
};

// A match deck holds exactly this many cards.
inline constexpr int DECK_SIZE = 5;

}  // namespace battle::flow

namespace core {
template <>
struct RecordCodec<battle::flow::BattleDeckElement> {
  static constexpr std::string_view kKind = "BattleDeckElement";
  static void Write(platform::BinaryWriter& w, const battle::flow::BattleDeckElement& e);
  static void Read(RecordReader& r, battle::flow::BattleDeckElement& e);
};
template <>
struct RecordCodec<battle::flow::BattleDeck> {
  static constexpr std::string_view kKind = "BattleDeck";
  static void Write(platform::BinaryWriter& w, const battle::flow::BattleDeck& d);
  // A deck text from a peer must carry exactly DECK_SIZE cards.
  static void Read(RecordReader& r, battle::flow::BattleDeck& d);
};
}  // namespace core
