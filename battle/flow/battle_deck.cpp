/*
 * Narrows deck cards to the reconnection form and widens them back, and writes and reads cards and
 * whole decks as records. A deck goes out as a card count, the cards and then the hero, and each
 * Read must take the same fields in the order its Write put them.
 */
#include "battle/flow/battle_deck.h"

namespace battle::flow {

ReconnectionBattleDeckElement ReconnectionBattleDeckElement::From(const BattleDeckElement& card) {
  ReconnectionBattleDeckElement e;
  // Going through unsigned types cuts the high bits: 70000 becomes 4464, while -1 stays -1.
  e.index = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(card.index) & 0xFFFFu));
  e.id = card.id;
  // A level of 300 is kept as 44.
  e.rankLevel = static_cast<uint8_t>(static_cast<uint32_t>(card.rankLevel) & 0xFFu);
  e.powerUpLevel = static_cast<uint8_t>(static_cast<uint32_t>(card.powerUpLevel) & 0xFFu);
  return e;
}

BattleDeckElement ReconnectionBattleDeckElement::ToBattleDeckElement() const {
  BattleDeckElement e;
  e.index = index;
  e.id = id;
  e.rankLevel = rankLevel;
  e.powerUpLevel = powerUpLevel;
  return e;
}

}  // namespace battle::flow

namespace core {

namespace {
constexpr size_t kMaxIdLength = 256;
}

void RecordCodec<battle::flow::BattleDeckElement>::Write(platform::BinaryWriter& w,
                                                        const battle::flow::BattleDeckElement& e) {
  w.WriteInt32(e.index);
  w.WriteString(e.id);
  w.WriteInt32(e.rankLevel);
  w.WriteInt32(e.powerUpLevel);
}

void RecordCodec<battle::flow::BattleDeckElement>::Read(RecordReader& r, battle::flow::BattleDeckElement& e) {
  auto& in = r.in();
  e.index = in.ReadInt32();
  e.id = in.ReadString(kMaxIdLength);
  e.rankLevel = in.ReadInt32();
  e.powerUpLevel = in.ReadInt32();
}

void RecordCodec<battle::flow::BattleDeck>::Write(platform::BinaryWriter& w, const battle::flow::BattleDeck& d) {
  w.WriteInt32(static_cast<int32_t>(d.units.size()));
  for (const auto& u : d.units) RecordCodec<battle::flow::BattleDeckElement>::Write(w, u);
  RecordCodec<battle::flow::BattleDeckElement>::Write(w, d.hero);
}

void RecordCodec<battle::flow::BattleDeck>::Read(RecordReader& r, battle::flow::BattleDeck& d) {
  const int32_t n = r.in().ReadInt32();
  if (!r.ok()) return;
  // The count is checked before the resize, so a number from the peer cannot size the vector, and
  // a refused text leaves d as it was.
  if (n != battle::flow::DECK_SIZE) {
    r.Fail("a battle deck holds exactly five cards");
    return;
  }
  d.units.resize(static_cast<size_t>(n));
  for (auto& u : d.units) r.ReadNested(u);
  r.ReadNested(d.hero);
}

}  // namespace core
