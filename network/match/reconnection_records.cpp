/*
 * Turns the state a returning client needs into bytes and back, along with the co-op decks. Each
 * Write and its Read handle the same fields in the same order with no field names in between, so a
 * field added, dropped or moved on one side alone shifts everything after it. The game state nests
 * the waves record but carries the unit states as ready-made text. Readers bound the texts and
 * lists a peer sends, and a failure stays in the reader for the caller to check.
 */
#include "network/match/reconnection_records.h"

namespace {
// Bounds of what a peer's text may hold.
constexpr size_t kMaxName = 64;
constexpr size_t kMaxId = 64;
constexpr size_t kMaxWaves = 64;
constexpr size_t kMaxDeckUnits = 64;
}  // namespace

namespace network::match {

battle::flow::ReconnectionBattleDeck ReconnectionGameStateSerializable::DefaultDeck() {
  battle::flow::ReconnectionBattleDeck d;
  // Fills the deck with DECK_SIZE blank elements, so code that indexes the slots finds them before
  // a record has been read.
  d.units.resize(battle::flow::DECK_SIZE);
  return d;
}

CoopDecksSerializable::CoopDecksSerializable(const std::array<std::vector<int32_t>, 5>& decks)
    : deck1(decks[0]), deck2(decks[1]), deck3(decks[2]), deck4(decks[3]), deck5(decks[4]) {}

std::array<std::vector<int32_t>, 5> CoopDecksSerializable::ToArray() const { return {deck1, deck2, deck3, deck4, deck5}; }

void WriteCoopDecks(platform::net::NetworkWriter& w, const std::optional<CoopDecksSerializable>& decks) {
  // The flag is followed by the five lists with no count of decks; the reader relies on there
  // being exactly five.
  w.Write<bool>(decks.has_value());
  if (!decks) return;
  for (const auto& d : decks->ToArray()) w.Write<std::vector<int32_t>>(d);
}

std::optional<CoopDecksSerializable> ReadCoopDecks(platform::net::NetworkReader& r) {
  if (!r.Read<bool>()) return std::nullopt;
  std::array<std::vector<int32_t>, 5> decks;
  for (auto& d : decks) d = r.Read<std::vector<int32_t>>();
  // An empty result stands both for decks that were not sent and for a failed read; the reader's
  // ok() tells the two apart.
  if (!r.ok()) return std::nullopt;
  return CoopDecksSerializable(decks);
}


}  // namespace network::match

namespace core {

using network::match::CoopDecksSerializable;
using network::match::ReconnectionGameStateSerializable;
using network::match::ReconnectionPoseidonWavesSerializable;
using network::match::ReconnectionUnitStateList;
using network::match::ReconnectionWaveSerializable;
using State = battle::units::ReconnectionDetailedUnitState;
using platform::BinaryReader;
using platform::BinaryWriter;

namespace {


void WriteElement(BinaryWriter& w, const battle::flow::ReconnectionBattleDeckElement& e) {
  w.WriteInt16(e.index);
  w.WriteString(e.id);
  w.WriteByte(e.rankLevel);
  w.WriteByte(e.powerUpLevel);
}
battle::flow::ReconnectionBattleDeckElement ReadElement(BinaryReader& in) {
  battle::flow::ReconnectionBattleDeckElement e;
  e.index = in.ReadInt16();
  e.id = in.ReadString(kMaxId);
  e.rankLevel = in.ReadByte();
  e.powerUpLevel = in.ReadByte();
  return e;
}

void WriteDeck(BinaryWriter& w, const battle::flow::ReconnectionBattleDeck& d) {
  w.WriteArray(d.units, WriteElement);
  // The hero follows the units as a single element, without a count.
  WriteElement(w, d.hero);
}
battle::flow::ReconnectionBattleDeck ReadDeck(BinaryReader& in) {
  battle::flow::ReconnectionBattleDeck d;
  d.units = in.ReadArray<battle::flow::ReconnectionBattleDeckElement>(ReadElement, kMaxDeckUnits, 8);
  d.hero = ReadElement(in);
  return d;
}

void WriteBytesOpt(BinaryWriter& w, const std::optional<std::vector<uint8_t>>& v) {
  w.WriteOptional(v, [](BinaryWriter& b, const std::vector<uint8_t>& x) { b.WriteBytes(x); });
}
std::optional<std::vector<uint8_t>> ReadBytesOpt(BinaryReader& in) {
  return in.ReadOptional<std::vector<uint8_t>>([](BinaryReader& b) { return b.ReadBytes(kMaxDeckUnits); });
}
void WriteTextOpt(BinaryWriter& w, const std::optional<std::string>& v) {
  w.WriteOptional(v, [](BinaryWriter& b, const std::string& s) { b.WriteString(s); });
}
std::optional<std::string> ReadTextOpt(BinaryReader& in, size_t max) {
  return in.ReadOptional<std::string>([max](BinaryReader& b) { return b.ReadString(max); });
}

}  // namespace

void RecordCodec<ReconnectionWaveSerializable>::Write(BinaryWriter& w, const ReconnectionWaveSerializable& v) {
  w.WriteFloat(v.tweenPosition);
  w.WriteFloat(v.pathDuration);
  // Holds the place of the bool that Read skips. Without it the reader would take the start of the
  // tower index for that bool and misread the rest.
  w.WriteBool(false);
  w.WriteInt32(v.poseidonWaveTowerIndex);
}
void RecordCodec<ReconnectionWaveSerializable>::Read(RecordReader& r, ReconnectionWaveSerializable& v) {
  auto& in = r.in();
  v.tweenPosition = in.ReadFloat();
  v.pathDuration = in.ReadFloat();
  (void)in.ReadBool();  // not read
  v.poseidonWaveTowerIndex = in.ReadInt32();
}

void RecordCodec<ReconnectionPoseidonWavesSerializable>::Write(BinaryWriter& w,
                                                                const ReconnectionPoseidonWavesSerializable& v) {
  for (const auto* list : {&v.user1Waves, &v.user2Waves})
    w.WriteArray(*list, [](BinaryWriter& b, const ReconnectionWaveSerializable& x) {
      RecordCodec<ReconnectionWaveSerializable>::Write(b, x);
    });
}
void RecordCodec<ReconnectionPoseidonWavesSerializable>::Read(RecordReader& r, ReconnectionPoseidonWavesSerializable& v) {
  for (auto* list : {&v.user1Waves, &v.user2Waves}) {
    // The count is read by hand because ReadArray gives its callback a BinaryReader, while
    // ReadNested has to be called on the RecordReader.
    const uint32_t n = r.in().ReadUInt32();
    if (!r.ok()) return;
    // Checked before the resize, so a corrupt count cannot ask for a huge allocation: 64 waves
    // pass, 65 fail the record.
    if (n > kMaxWaves) return r.Fail("too many Poseidon waves");
    list->resize(n);
    for (auto& x : *list) r.ReadNested(x);
  }
}

void RecordCodec<ReconnectionUnitStateList>::Write(BinaryWriter& w, const ReconnectionUnitStateList& v) {
  w.WriteUInt32(static_cast<uint32_t>(v.unitStates.size()));
  for (const auto& s : v.unitStates) {
    // Empty slots write their flag too, so a unit keeps its position in the list. With three units
    // the output is the count, fifteen flags and three states, each right after its own true flag.
    w.WriteBool(s.has_value());
    if (s) RecordCodec<State>::Write(w, *s);
  }
}
void RecordCodec<ReconnectionUnitStateList>::Read(RecordReader& r, ReconnectionUnitStateList& v) {
  // The count is a check and not a loop bound: the list has a fixed size, and any other number
  // means the text does not match this layout.
  if (r.in().ReadUInt32() != ReconnectionUnitStateList::COUNT) return r.Fail("a unit state list holds 15 entries");
  for (auto& s : v.unitStates) {
    // After a failure the next flag would mean nothing, so the loop stops; entries read before it
    // stay in v.
    if (!r.ok()) return;
    if (!r.in().ReadBool()) {
      s.reset();
      continue;
    }
    State state;
    r.ReadNested(state);
    s = state;
  }
}

void RecordCodec<ReconnectionGameStateSerializable>::Write(BinaryWriter& w, const ReconnectionGameStateSerializable& v) {
  w.WriteString(v.userName);
  w.WriteString(v.opponentName);
  w.WriteInt32(v.userAvatarID);
  w.WriteInt32(v.opponentAvatarID);
  WriteDeck(w, v.user1Deck);
  WriteDeck(w, v.user2Deck);
  w.WriteByte(v.wave);
  w.WriteByte(v.currentBossIndex);
  // No count is written for the timers or the cooldowns, so both ends must hold the same number of
  // each.
  for (float f : v.heroSpellTimers) w.WriteFloat(f);
  for (float f : v.heroSpellCooldowns) w.WriteFloat(f);
  // The optional keeps absent levels apart from a list that is present but empty.
  WriteBytesOpt(w, v.user1powerUpLevels);
  WriteBytesOpt(w, v.user2powerUpLevels);
  w.WriteByte(v.player1RobotId);
  w.WriteByte(v.player2RobotId);
  w.WriteOptional(v.criticalDamages, [](BinaryWriter& b, const std::vector<int32_t>& c) {
    b.WriteArray(c, [](BinaryWriter& bb, int32_t x) { bb.WriteInt32(x); });
  });
  WriteTextOpt(w, v.userUnitDetailedStates);
  WriteTextOpt(w, v.opponentUnitDetailedStates);
  WriteTextOpt(w, v.modifierId);
  SerializeExtension::WriteOptionalNested<ReconnectionPoseidonWavesSerializable>(
      w, v.poseidonWaves ? &*v.poseidonWaves : nullptr);
}
void RecordCodec<ReconnectionGameStateSerializable>::Read(RecordReader& r, ReconnectionGameStateSerializable& v) {
  auto& in = r.in();
  v.userName = in.ReadString(kMaxName);
  v.opponentName = in.ReadString(kMaxName);
  v.userAvatarID = in.ReadInt32();
  v.opponentAvatarID = in.ReadInt32();
  v.user1Deck = ReadDeck(in);
  v.user2Deck = ReadDeck(in);
  v.wave = in.ReadByte();
  v.currentBossIndex = in.ReadByte();
  for (float& f : v.heroSpellTimers) f = in.ReadFloat();
  for (float& f : v.heroSpellCooldowns) f = in.ReadFloat();
  v.user1powerUpLevels = ReadBytesOpt(in);
  v.user2powerUpLevels = ReadBytesOpt(in);
  v.player1RobotId = in.ReadByte();
  v.player2RobotId = in.ReadByte();
  // At most two values are accepted here; a record that needs more must raise this bound together
  // with the writer's data.
  v.criticalDamages = in.ReadOptional<std::vector<int32_t>>([](BinaryReader& b) {
    return b.ReadArray<int32_t>([](BinaryReader& bb) { return bb.ReadInt32(); }, 2, 4);
  });
  // A unit-state list text is at most 15 full records in Base64.
  v.userUnitDetailedStates = ReadTextOpt(in, 4096);
  v.opponentUnitDetailedStates = ReadTextOpt(in, 4096);
  v.modifierId = ReadTextOpt(in, kMaxId);
  // After a failed read the flag below could not be trusted to say whether waves follow.
  if (!r.ok()) return;
  if (in.ReadBool()) {
    ReconnectionPoseidonWavesSerializable waves;
    r.ReadNested(waves);
    v.poseidonWaves = std::move(waves);
  } else {
    // Clears waves left in a record that is being reused.
    v.poseidonWaves.reset();
  }
}

void RecordCodec<CoopDecksSerializable>::Write(BinaryWriter& w, const CoopDecksSerializable& v) {
  // There is no presence flag here, unlike in WriteCoopDecks, so the two forms cannot be read by
  // each other's reader.
  for (const auto& d : v.ToArray()) w.WriteArray(d, [](BinaryWriter& b, int32_t x) { b.WriteInt32(x); });
}
void RecordCodec<CoopDecksSerializable>::Read(RecordReader& r, CoopDecksSerializable& v) {
  std::array<std::vector<int32_t>, 5> decks;
  // The bound of 64 applies to each of the five lists on its own; v is then replaced as a whole.
  for (auto& d : decks) d = r.in().ReadArray<int32_t>([](BinaryReader& b) { return b.ReadInt32(); }, kMaxDeckUnits, 4);
  v = CoopDecksSerializable(decks);
}

}  // namespace core
