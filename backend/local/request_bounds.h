// How large and how slow a request to the local stand-in servers may be
// (see bounded_http_server.h).
#pragma once

#include <chrono>
#include <cstddef>

namespace backend::local {

struct RequestBounds {
  // The request line and headers together.
  size_t headBytes = 16 * 1024;
  // From the accept to the head's end, the TLS handshake included.
  std::chrono::milliseconds headTime{10'000};
  // From the accept to the body's end.
  std::chrono::milliseconds requestTime{30'000};
};

}  // namespace backend::local
