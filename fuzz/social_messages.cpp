// Any text as an incoming social message: decoding never throws or reads out
// of bounds, and an accepted message keeps its texts, ids and lists within
// the bounds the client relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "network/social/social_messages.h"

namespace so = network::social;

namespace {

void CheckUser(const so::UserBasicData& u) {
  if (u.id.size() > so::kMaxIdChars || u.name.size() > so::kMaxTextChars) std::abort();
}

}  // namespace

MTD_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto m = so::DecodeSocialMessage(text);
  if (!m.ok()) return 0;
  const so::SocialMessage& s = m.value();
  auto code = static_cast<int32_t>(s.type);
  if (code < -2 || code > 8) std::abort();
  if (s.errorText.size() > so::kMaxTextChars || s.sentToUserId.size() > so::kMaxIdChars) std::abort();
  if (s.requester) CheckUser(*s.requester);
  for (const auto& f : s.friendList.friends) {
    if (f.isPending) std::abort();
    CheckUser(f.user);
  }
  for (const auto& r : s.friendList.requests) {
    if (!r.isPending) std::abort();
    CheckUser(r.user);
  }
  if (s.invitation) {
    if (s.invitation->roomCode <= 0 || s.invitation->inviter.deck.size() > so::kMaxDeckEntries) std::abort();
    CheckUser(s.invitation->inviter.user_basic_data);
  }
  return 0;
}
