// One thread for a match server's frames, sockets and socket timers: the
// socket transports built on an IoLoop run no thread of their own; their
// work runs inside the frame loop's wait, which is one wait on the loop's
// sockets with the next frame's due time as its time-out. A datagram, a
// timer or a hand-over from another thread (the Runtime's dispatcher) ends
// the wait early; the frame comes when it is due.
#pragma once

#include <chrono>
#include <memory>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "platform/base/wake_signal.h"
#include "platform/engine/runtime.h"

namespace platform::net {

class IoLoop {
 public:
  IoLoop();
  IoLoop(const IoLoop&) = delete;
  IoLoop& operator=(const IoLoop&) = delete;

  boost::asio::io_context& context() { return io_; }

  // The owner's thread: runs socket work until `deadline`. True as soon as
  // `wake` (when given) is raised, the flag then cleared; false once the
  // deadline has passed.
  bool RunUntil(std::chrono::steady_clock::time_point deadline, WakeSignal* wake = nullptr);
  // The owner's thread: runs what is ready, without waiting.
  void Poll();
  // Any thread: a RunUntil in progress looks at its wake flag at once.
  void Interrupt();

 private:
  boost::asio::io_context io_{1};
  // The context never runs out of work: a loop with no socket open still
  // waits out its frames.
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
};

// The real frame clock of a Runtime whose waits run `loop` (every real
// second counting as `factor` seconds, as MakeSteadyFrameClock's). The
// Runtime's hand-overs from other threads interrupt the wait.
std::shared_ptr<engine::FrameClock> MakeIoLoopFrameClock(std::shared_ptr<IoLoop> loop, double factor = 1.0);

}  // namespace platform::net
