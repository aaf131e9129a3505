// What the stream transports (TCP, websocket) share: the graceful close and
// the accept loop's back-off.
#pragma once

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include <boost/asio/io_context.hpp>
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

// An accept that failed (out of descriptors, most often) is tried again
// after a pause that doubles up to half a second, not at once: a server
// that cannot take connections must not spin on the error. A success
// resets the pause.
class AcceptBackOff {
 public:
  explicit AcceptBackOff(boost::asio::io_context& io) : timer_(io) {}
  template <class Retry>
  void Wait(Retry retry) {
    pause_ = std::min(pause_ * 2, kLongest);
    timer_.expires_after(pause_);
    timer_.async_wait([retry = std::move(retry)](const boost::system::error_code& ec) {
      if (!ec) retry();
    });
  }
  void Reset() { pause_ = kShortest; }
  void Cancel() { timer_.cancel(); }
  std::chrono::milliseconds pause() const { return pause_; }

 private:
  static constexpr std::chrono::milliseconds kShortest{5};
  static constexpr std::chrono::milliseconds kLongest{500};
  boost::asio::steady_timer timer_;
  std::chrono::milliseconds pause_ = kShortest;
};

}  // namespace platform::net::detail
