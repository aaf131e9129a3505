// Whether a port can be listened on now, for programs and tests that pick
// their own ports before they start a server on them.
#pragma once

namespace platform::net {

// Whether TCP and UDP can both bind `port` on every address now.
bool PortFree(int port);

// Whether the three ports a multiplexed server listens on (base, +100, +200)
// are all free.
bool MultiplexPortsFree(int base);

}  // namespace platform::net
