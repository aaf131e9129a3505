// Any text as a lobby configuration written into the content tables: the
// phone's twenty-six sections (twice, so the second write reuses the first's
// records), the light refresh, and the match server's fourteen sections.
// Every write must end with the tables written or an error, never abort,
// overflow or read out of bounds; the news converter takes the raw text too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backend/lobby/section_writers.h"
#include "core/lobby/content_text.h"
#include "fuzz/fuzz_support.h"
#include "platform/base/json.h"
#include "platform/engine/runtime.h"

MTD_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)core::lobby::ParseNewsHTMLContent(text);
  auto doc = platform::json::Parse<nlohmann::json>(text);
  if (!doc.ok()) return 0;
  static platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope(runtime);
  backend::lobby::LobbyTables phone;
  backend::lobby::LobbySectionWriters phoneWriters(phone, backend::lobby::LobbyRole::Phone);
  (void)phoneWriters.WriteAllSections(doc.value());
  (void)phoneWriters.WriteAllSections(doc.value());
  (void)phoneWriters.WriteLightSections(doc.value());
  backend::lobby::LobbyTables server;
  backend::lobby::LobbySectionWriters serverWriters(server, backend::lobby::LobbyRole::MatchServer);
  (void)serverWriters.WriteServerSections(doc.value());
  return 0;
}
