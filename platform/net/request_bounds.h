// How large and how slow a request to one of the programs' HTTP servers may
// be, and how many connections one server keeps (see bounded_http_server.h).
#pragma once

#include <chrono>
#include <cstddef>

namespace platform::net {

struct RequestBounds {
  // The request line and headers together.
  size_t headBytes = 16 * 1024;
  // From the accept to the head's end, the TLS handshake included; a
  // request whose head is in but that no worker has taken by then is
  // answered 503.
  std::chrono::milliseconds headTime{10'000};
  // From the accept to the body's end.
  std::chrono::milliseconds requestTime{30'000};
  // A body's bytes (the library's own default is no limit); a server may
  // set a lower limit of its own.
  size_t bodyBytes = 1024 * 1024;
  // Open connections at most, whatever their state. A connection accepted
  // beyond it closes the oldest one still sending its head, or is answered
  // 503 when every open one is already being served.
  size_t connections = 512;
  // Requests handled at once (0: one a core less than the machine has, at
  // least eight, as the library's own pool).
  size_t workers = 0;
};

}  // namespace platform::net
