// Any text as an incoming matchmaking message: decoding never throws or reads
// out of bounds, and an accepted message keeps its fields within the bounds
// the client relies on, then routes to exactly one handler or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "network/matchmaking/matchmaking_response.h"

namespace mm = network::matchmaking;

namespace {

struct Counting : mm::MatchmakingHandlers {
  int calls = 0;
  void MatchCreatedResponse(bool) override { ++calls; }
  void AcceptanceCompletedResponse(bool) override { ++calls; }
  void MatchmakingCompletedResponse(bool, const std::optional<mm::MatchmakingCompletedData>& d) override {
    ++calls;
    if (d && (d->port == 0 || d->players.size() > mm::kMaxPlayers || d->ipAddress.size() > mm::kMaxFieldChars))
      std::abort();
  }
  void MatchmakingFailedResponse() override { ++calls; }
  void MatchmakingTimedOutResponse() override { ++calls; }
  void MatchmakingCancelledResponse() override { ++calls; }
  void ProcessRoomCreatedResponse(bool, std::optional<int32_t> code) override {
    ++calls;
    if (code && *code <= 0) std::abort();
  }
  void InvalidRoomCodeResponse() override { ++calls; }
  void MatchmakingVersionCheckFailResponse(bool, bool, bool) override { ++calls; }
  void AlreadyHasMatchResponse(const std::optional<mm::OngoingMatch>& o) override {
    ++calls;
    if (o && (o->Port == 0 || o->Host.size() > mm::kMaxFieldChars)) std::abort();
  }
};

}  // namespace

MTD_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto m = mm::DecodeMatchmakingMessage(text);
  if (!m.ok()) return 0;
  Counting h;
  mm::Dispatch(m.value(), h);
  if (h.calls != (m.value().type == mm::MatchmakingResponse::HEARTBEAT ? 0 : 1)) std::abort();
  return 0;
}
