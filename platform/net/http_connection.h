// The parts of the bounded HTTP front (bounded_http_server.h) that read one
// connection: the framing check of a head, and a worker's serving of a
// connection whose head is in.
#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/net/bounded_http_server.h"

namespace platform::net::detail {

using Clock = std::chrono::steady_clock;

// How a head's body is framed, or why the head is refused.
struct Framing {
  const char* refusal = nullptr;  // a status line's code and reason, or null
  bool chunked = false;
  bool expectContinue = false;
};

// `head` runs from the request line to its blank line (included).
Framing CheckFraming(std::string_view head);

// The whole answer of a refusal ("408 Request Timeout"): it closes the connection.
std::string Refusal(std::string_view status);

// Waits until `sock` is ready for `events` or `deadline` passes.
bool WaitFor(int sock, short events, Clock::time_point deadline);

// Serves a connection a worker took: `sock` (non-blocking) and `ssl` (its
// handshake done, or null) are closed and freed here. `received` is what was
// read so far, its head first (`headBytes` of it).
void ServeTaken(int sock, SSL* ssl, std::string received, size_t headBytes, const Framing& framing,
                Clock::time_point requestBy, const FrontSettings& settings,
                const std::function<bool(httplib::Stream&)>& process);

}  // namespace platform::net::detail
