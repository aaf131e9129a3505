/*
 * Converts saved decks to binary records and back: a deck count, then the decks one after another.
 * Each Write and its Read handle the fields in the same order, because the writers here put no
 * field names in the bytes; a change to one side needs the same change in the other.
 */
#include "network/match/server_player_records.h"

namespace core {

using battle::flow::ServerPlayerDeck;

namespace {
constexpr size_t kMaxId = 64;
constexpr size_t kDeckUnits = 5;
}  // namespace

void RecordCodec<ServerPlayerDeck>::Write(platform::BinaryWriter& w, const ServerPlayerDeck& d) {
  w.WriteString(d.HeroId);
  w.WriteInt32(d.HeroIndex);
  w.WriteInt32(d.HeroLevel);
  w.WriteArray(d.UnitIds, [](platform::BinaryWriter& b, const std::string& s) { b.WriteString(s); });
  w.WriteArray(d.UnitIndexes, [](platform::BinaryWriter& b, int v) { b.WriteInt32(v); });
  w.WriteArray(d.UnitLevels, [](platform::BinaryWriter& b, int v) { b.WriteInt32(v); });
}

void RecordCodec<ServerPlayerDeck>::Read(RecordReader& r, ServerPlayerDeck& d) {
  auto& in = r.in();
  d.HeroId = in.ReadString(kMaxId);
  d.HeroIndex = in.ReadInt32();
  d.HeroLevel = in.ReadInt32();
  d.UnitIds = in.ReadArray<std::string>([](platform::BinaryReader& b) { return b.ReadString(kMaxId); }, kDeckUnits, 4);
  d.UnitIndexes = in.ReadArray<int>([](platform::BinaryReader& b) { return static_cast<int>(b.ReadInt32()); }, kDeckUnits, 4);
  d.UnitLevels = in.ReadArray<int>([](platform::BinaryReader& b) { return static_cast<int>(b.ReadInt32()); }, kDeckUnits, 4);
}

void RecordCodec<network::match::ServerPlayerDecks>::Write(platform::BinaryWriter& w,
                                                            const network::match::ServerPlayerDecks& d) {
  w.WriteUInt32(static_cast<uint32_t>(d.decks.size()));
  for (const auto& deck : d.decks) RecordCodec<ServerPlayerDeck>::Write(w, deck);
}

void RecordCodec<network::match::ServerPlayerDecks>::Read(RecordReader& r, network::match::ServerPlayerDecks& d) {
  const uint32_t n = r.in().ReadUInt32();
  if (!r.ok()) return;
  // The count is checked before the resize, so a record that names a huge count cannot make the
  // list allocate for it. 16 decks are accepted; 17 fail the record and leave d.decks as it was.
  if (n > network::match::MAX_SAVED_DECKS) return r.Fail("too many saved decks");
  d.decks.resize(n);
  for (auto& deck : d.decks) r.ReadNested(deck);
}

}  // namespace core
