#include "platform/net/network_time.h"

#include <algorithm>
#include <cmath>

namespace platform::net {

void NetworkTime::AddAnswer(double clientSentAt, double serverTime, double clientNow) {
  if (!std::isfinite(clientSentAt) || !std::isfinite(serverTime)) return;
  // An answer from the future (or a replayed one) would make the round trip
  // negative; it carries no usable sample.
  double roundTrip = clientNow - clientSentAt;
  if (roundTrip < 0) return;
  rtt_.Add(roundTrip);
  // The server read its clock about half a round trip ago.
  offset_.Add(serverTime + roundTrip / 2.0 - clientNow);
}

}  // namespace platform::net
