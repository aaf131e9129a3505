// The graceful close the stream transports (TCP, websocket) share.
#pragma once

#include <chrono>
#include <memory>

#include <boost/asio/steady_timer.hpp>

namespace platform::net::detail {

// Starts closing `conn` (a connection with `closed`, `closing`,
// `closeDeadline` and its queue of `writes`): it takes no more sends, the
// deadline ends it with `close` after `seconds`, and its writes end with
// `endWrites` now when nothing is queued, or after the last queued write.
template <class Conn, class Close, class EndWrites>
void BeginStreamClose(const std::shared_ptr<Conn>& conn, double seconds, Close close, EndWrites endWrites) {
  if (conn->closed || conn->closing) return;
  conn->closing = true;
  conn->closeDeadline.expires_after(
      std::chrono::duration_cast<boost::asio::steady_timer::duration>(std::chrono::duration<double>(seconds)));
  conn->closeDeadline.async_wait([conn, close](const boost::system::error_code& ec) {
    if (!ec) close(conn);
  });
  if (conn->writes.empty()) endWrites(conn);
}

}  // namespace platform::net::detail
