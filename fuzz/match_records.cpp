// Records from a peer or a file: the first byte picks the reader (the
// reconnection record and its unit-state list, the saved decks of the
// development join, the co-op decks and trap records of remote calls, the
// match-data file). None fails unsafely; a record text that reads writes
// back to a text that reads to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "network/match/match_data.h"
#include "network/match/reconnection_records.h"
#include "network/match/server_player_records.h"

MTD_FUZZ_QUIET_LOG

namespace network::match {
// Saved decks compare field by field (the record has no operator of its own).
bool operator==(const ServerPlayerDecks& a, const ServerPlayerDecks& b) {
  if (a.decks.size() != b.decks.size()) return false;
  for (size_t i = 0; i < a.decks.size(); ++i) {
    const auto& x = a.decks[i];
    const auto& y = b.decks[i];
    if (x.HeroId != y.HeroId || x.HeroIndex != y.HeroIndex || x.HeroLevel != y.HeroLevel || x.UnitIds != y.UnitIds ||
        x.UnitIndexes != y.UnitIndexes || x.UnitLevels != y.UnitLevels)
      return false;
  }
  return true;
}

}  // namespace network::match

namespace {

template <class T>
void RoundTrip(std::string_view text) {
  using core::SerializeExtension;
  auto record = SerializeExtension::DeserializeData<T>(text);
  if (!record) return;
  const std::string again = SerializeExtension::SerializeData(*record);
  auto reread = SerializeExtension::DeserializeData<T>(again);
  if (!reread || !(*reread == *record)) std::abort();
}

template <class T>
void Wire(std::span<const uint8_t> bytes) {
  platform::net::NetworkReader r(bytes);
  (void)r.Read<T>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace network::match;
  if (size < 1) return 0;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::span<const uint8_t> bytes(data + 1, size - 1);
  switch (data[0] % 8) {
    case 0: RoundTrip<ReconnectionGameStateSerializable>(text); break;
    case 1: RoundTrip<ReconnectionUnitStateList>(text); break;
    case 2: RoundTrip<ServerPlayerDecks>(text); break;
    case 3: RoundTrip<CoopDecksSerializable>(text); break;
    case 4: {
      platform::net::NetworkReader r(bytes);
      (void)ReadCoopDecks(r);
      break;
    }
    case 5: Wire<SyncPorcupineTrap>(bytes); Wire<SyncCactivistTrap>(bytes); Wire<SyncGravediggerTrap>(bytes); break;
    case 6: Wire<battle::units::SyncUnit>(bytes); Wire<battle::units::TileBuff>(bytes); break;
    case 7: (void)ParseMatchData(text, {"a", "b", "c", "d", "e"}, {"h"}); break;
  }
  return 0;
}
