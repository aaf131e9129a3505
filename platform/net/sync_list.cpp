/*
 * Encodes the bytes that changed in a list entry as runs, and patches the old bytes in place from
 * them. WritePatch and ReadPatch must agree on the layout: a run count, then each run's gap,
 * length and new bytes.
 */
#include "platform/net/sync_list.h"

#include "platform/base/log.h"

namespace platform::net::detail {

void LogBadListIndex(std::string_view operation, size_t index, size_t size) {
  platform::log::Error("SyncList::{}: index {} is out of range for a list of {}; ignored", operation, index, size);
}

// `was` is read at every index of `now`, so it must be at least as long.
void WritePatch(NetworkWriter& w, std::span<const uint8_t> was, std::span<const uint8_t> now) {
  // Runs of differing bytes: (gap from the last run's end, length, bytes).
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t i = 0; i < now.size();) {
    if (was[i] == now[i]) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    for (;;) {
      while (end < now.size() && was[end] != now[end]) ++end;
      // One equal byte before the next change costs less inside the run than
      // a new run's header.
      if (end + 1 < now.size() && was[end + 1] != now[end + 1]) {
        end += 2;
        continue;
      }
      break;
    }
    // From 1 2 3 4 5 6 to 9 2 8 4 5 7 the runs are (0, 3) and (5, 1), written with gaps 0 and 2.
    runs.emplace_back(i, end - i);
    i = end;
  }
  w.WriteVarUInt(runs.size());
  size_t at = 0;
  for (const auto& [from, length] : runs) {
    w.WriteVarUInt(from - at);
    w.WriteVarUInt(length);
    w.WriteRaw(now.subspan(from, length));
    at = from + length;
  }
}

bool ReadPatch(NetworkReader& r, std::vector<uint8_t>& bytes) {
  const uint64_t runs = r.ReadVarUInt();
  if (!r.CheckCount(runs, bytes.size(), 2)) return false;
  size_t at = 0;
  for (uint64_t i = 0; i < runs && r.ok(); ++i) {
    const uint64_t gap = r.ReadVarUInt();
    const uint64_t length = r.ReadVarUInt();
    if (!r.ok()) return false;
    // The gap is tested before it is subtracted, so the unsigned remainder cannot wrap.
    if (length == 0 || gap > bytes.size() - at || length > bytes.size() - at - gap) {
      r.Fail("list patch past its entry");
      return false;
    }
    at += static_cast<size_t>(gap);
    // Runs already applied stay when a later one fails.
    for (uint64_t k = 0; k < length; ++k) bytes[at++] = r.ReadByte();
  }
  return r.ok();
}

}  // namespace platform::net::detail
