// The records' bytes: the board, tile, trap and co-op deck records as they
// travel in synchronised lists and remote calls, and the reconnection
// records as record text.
#include "network/match/reconnection_records.h"

#include <gtest/gtest.h>

#include "battle/flow/coop_game_managers.h"
#include "battle/units/sync_records.h"

namespace network::match {
namespace {

// Serialises one value through a fresh writer and copies the span out, because the span looks into
// the writer's own storage and the writer is gone once the function returns.
template <class T>
std::vector<uint8_t> Bytes(const T& v) {
  platform::net::NetworkWriter w;
  w.Write<T>(v);
  return {w.span().begin(), w.span().end()};
}
// Reads exactly one record and demands that nothing is left over. A reader that skips a trailing
// field therefore fails here even when every field it did read looks right.
template <class T>
T Back(const std::vector<uint8_t>& bytes) {
  platform::net::NetworkReader r(bytes);
  T v = r.Read<T>();
  EXPECT_TRUE(r.ok() && r.AtEnd());
  return v;
}

TEST(RecordsTest, BoardAndTileRecordsGoldenBytes) {
  battle::units::SyncUnit empty(2, 1);
  // The index takes two bytes, low byte first, so -1 in two's complement is FF FF.
  std::vector<uint8_t> golden{2, 1, 0xFF, 0xFF};           // x, y, unitIndex -1
  golden.insert(golden.end(), 22, 0);                        // level, hack, two floats, ten flags, lastAction
  golden.insert(golden.end(), 9, 0);                         // buff kinds and seven flags
  // A default unit is not all zeros. The bytes 00 00 C8 42 are the float 0x42C80000, which is 100,
  // and they appear twice with four zero bytes after each.
  for (uint8_t b : {0, 0, 0xC8, 0x42, 0, 0, 0, 0, 0, 0, 0xC8, 0x42, 0, 0, 0, 0})  // speed 100, faction 0, damage 100, counters
    golden.push_back(b);
  // With these five the record comes to 4 + 22 + 9 + 16 + 5 = 56 bytes. A new, removed or
  // reordered field changes the wire form and must be matched here.
  golden.insert(golden.end(), 5, 0);                         // arena end time, arena speed flag
  EXPECT_EQ(Bytes(empty), golden);
  auto back = Back<battle::units::SyncUnit>(golden);
  EXPECT_EQ(back, empty);
  EXPECT_EQ(back.unitIndex, -1);
  EXPECT_EQ(back.buffData.speedBuff, 100);
  // One buff flag is a change.
  auto graveyard = empty;
  // Equality has to look inside the nested buff data. If it compared only the outer fields, this
  // copy would still count as equal.
  graveyard.buffData.hasGraveyardBuff = true;
  EXPECT_NE(graveyard, empty);

  battle::units::TileBuff tile{1, 4, 2, 7};
  // Each of the four fields takes 16 bits, low byte first, which gives eight bytes with no
  // padding.
  EXPECT_EQ(Bytes(tile), (std::vector<uint8_t>{1, 0, 4, 0, 2, 0, 7, 0}));
  EXPECT_EQ(Back<battle::units::TileBuff>(Bytes(tile)), tile);
}

TEST(RecordsTest, TrapRecordsGoldenBytes) {
  SyncCactivistTrap c{0.5f, 3, -2};
  // 0.5 is the float 0x3F000000, and -2 as a signed 16-bit value is 0xFFFE, sent as FE FF.
  EXPECT_EQ(Bytes(c), (std::vector<uint8_t>{0, 0, 0, 0x3F, 3, 0, 0xFE, 0xFF}));
  EXPECT_EQ(Back<SyncCactivistTrap>(Bytes(c)), c);
  SyncGravediggerTrap g{1.0f, 14, true};
  // 1.0 is 0x3F800000. The flag adds one byte, so the record is seven bytes long and ends
  // unaligned.
  EXPECT_EQ(Bytes(g), (std::vector<uint8_t>{0, 0, 0x80, 0x3F, 14, 0, 1}));
  EXPECT_EQ(Back<SyncGravediggerTrap>(Bytes(g)), g);
  // The porcupine's tower index takes 32 bits, and it exploded before enhanced.
  SyncPorcupineTrap p{0.0f, 70000, true, false};
  // 70000 is 0x00011170, hence 70 11 01 00. It is above 65535, so an index cut to 16 bits would
  // come back as 4464 and fail the round trip.
  EXPECT_EQ(Bytes(p), (std::vector<uint8_t>{0, 0, 0, 0, 0x70, 0x11, 0x01, 0x00, 1, 0}));
  EXPECT_EQ(Back<SyncPorcupineTrap>(Bytes(p)), p);
}

TEST(RecordsTest, CoopDecksWireForm) {
  auto write = [](const std::optional<CoopDecksSerializable>& d) {
    platform::net::NetworkWriter w;
    WriteCoopDecks(w, d);
    return std::vector<uint8_t>(w.span().begin(), w.span().end());
  };
  auto read = [](const std::vector<uint8_t>& b) {
    platform::net::NetworkReader r(b);
    auto d = ReadCoopDecks(r);
    EXPECT_TRUE(r.ok() && r.AtEnd());
    return d;
  };
  // Absent: one false.
  EXPECT_EQ(write(std::nullopt), (std::vector<uint8_t>{0}));
  EXPECT_EQ(read({0}), std::nullopt);
  // Present but without cards is a different state from absent: it starts with 1 and must read
  // back as a value.
  CoopDecksSerializable empty;
  auto emptyBytes = write(empty);
  EXPECT_EQ(emptyBytes.front(), 1);
  ASSERT_TRUE(read(emptyBytes));
  for (const auto& d : read(emptyBytes)->ToArray()) EXPECT_TRUE(d.empty());
  // Lists of different lengths with an empty one in the middle show that each list keeps its own
  // length and place.
  CoopDecksSerializable full({std::vector<int32_t>{1, 2, 3, 4, 5}, {6}, {}, {7}, {8, 9}});
  EXPECT_EQ(read(write(full)), full);
  // The match manager's deck offers carry the same bytes.
  platform::net::NetworkWriter offer;
  offer.Write<std::optional<battle::flow::CoopDeckLists>>(battle::flow::CoopDeckLists{full.ToArray()});
  EXPECT_EQ(std::vector<uint8_t>(offer.span().begin(), offer.span().end()), write(full));
  // A fresh writer drops the earlier offer's bytes, so the next comparison sees the absent form
  // alone.
  offer = {};
  offer.Write<std::optional<battle::flow::CoopDeckLists>>(std::nullopt);
  EXPECT_EQ(std::vector<uint8_t>(offer.span().begin(), offer.span().end()), write(std::nullopt));
}

ReconnectionGameStateSerializable PlayerOneRejoins() {
  ReconnectionGameStateSerializable s;
  s.userName = "bob";  // player 1, the rejoining one
  s.opponentName = "alice";
  s.user1Deck.units[0].index = 12;  // still player 0's deck
  s.user1Deck.units[0].id = "unit_a";
  s.user2Deck.hero.index = 3;
  s.wave = 7;
  s.heroSpellTimers = {0.25f, 1.0f};
  s.criticalDamages = std::vector<int32_t>{160, 150};
  s.modifierId = "";
  s.poseidonWaves = ReconnectionPoseidonWavesSerializable{{{1.5f, 4.0f, false, 7}}, {}};
  ReconnectionUnitStateList own;
  battle::units::ReconnectionDetailedUnitState robot;
  robot.robotIncrementalId = 3;
  robot.tweenPosition = 0.0f;  // present, 0
  // Only slots 4 and 5 are filled. The others stay unset, which the round trip must tell apart
  // from a unit in its default state.
  own.unitStates[4] = robot;
  battle::units::ReconnectionDetailedUnitState plain;  // both timers absent
  own.unitStates[5] = plain;
  // The unit list travels as record text inside the outer record. A reader has to deserialise
  // twice, first the game state and then this string.
  s.userUnitDetailedStates = core::SerializeExtension::SerializeData(own);
  return s;
}

TEST(RecordsTest, ReconnectionRecordOfPlayerOneRoundTrips) {
  const auto s = PlayerOneRejoins();
  const std::string text = core::SerializeExtension::SerializeData(s);
  auto back = core::SerializeExtension::DeserializeData<ReconnectionGameStateSerializable>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
  EXPECT_EQ(back->userName, "bob");
  EXPECT_EQ(back->user1Deck.units[0].id, "unit_a");
  EXPECT_FALSE(back->user1powerUpLevels.has_value());  // none stays none
  ASSERT_TRUE(back->modifierId);
  EXPECT_EQ(*back->modifierId, "");
  auto list = core::SerializeExtension::DeserializeData<ReconnectionUnitStateList>(*back->userUnitDetailedStates);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->unitStates[4]->tweenPosition, std::optional<float>(0.0f));
  EXPECT_FALSE(list->unitStates[5]->tweenPosition.has_value());
  EXPECT_FALSE(list->unitStates[0].has_value());
  // Damaged texts read as nothing.
  EXPECT_FALSE(core::SerializeExtension::DeserializeData<ReconnectionGameStateSerializable>(text.substr(0, text.size() / 2)));
  EXPECT_FALSE(core::SerializeExtension::DeserializeData<ReconnectionGameStateSerializable>("not a record"));
  // The text is a valid game state record, so what is refused here is the mismatch of record type,
  // not broken syntax.
  EXPECT_FALSE(core::SerializeExtension::DeserializeData<ReconnectionUnitStateList>(text));  // another kind
}

TEST(RecordsTest, NewGameStateHoldsDefaultDecks) {
  ReconnectionGameStateSerializable s;
  // An assertion rather than an expectation, because the next line indexes the list.
  ASSERT_EQ(s.user1Deck.units.size(), 5u);
  EXPECT_EQ(s.user1Deck.units[0].rankLevel, 1);
  EXPECT_EQ(s.user2Deck.hero.powerUpLevel, 1);
  auto back = core::SerializeExtension::DeserializeData<ReconnectionGameStateSerializable>(
      core::SerializeExtension::SerializeData(s));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
}

}  // namespace
}  // namespace network::match
