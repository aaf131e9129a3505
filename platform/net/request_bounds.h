// How large and how slow a request to one of the programs' HTTP servers may
// be (see bounded_http_server.h).
#pragma once

#include <chrono>
#include <cstddef>

namespace platform::net {

struct RequestBounds {
  // The request line and headers together.
  size_t headBytes = 16 * 1024;
  // From the accept to the head's end, the TLS handshake included.
  std::chrono::milliseconds headTime{10'000};
  // From the accept to the body's end.
  std::chrono::milliseconds requestTime{30'000};
  // A body's bytes (the library's own default is no limit); a server may
  // set a lower limit of its own.
  size_t bodyBytes = 1024 * 1024;
};

}  // namespace platform::net
