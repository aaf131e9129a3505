#include "platform/net/io_loop.h"

#include <boost/asio/post.hpp>

namespace platform::net {

IoLoop::IoLoop() : work_(io_.get_executor()) {}

bool IoLoop::RunUntil(std::chrono::steady_clock::time_point deadline, WakeSignal* wake) {
  // Each round runs one handler, or waits on the sockets (one epoll wait,
  // timed out at the deadline or at the sockets' earliest timer).
  while (true) {
    if (wake && wake->TakeRaised()) return true;
    if (io_.run_one_until(deadline) == 0) return wake && wake->TakeRaised();
  }
}

void IoLoop::Poll() { io_.poll(); }

void IoLoop::Interrupt() {
  boost::asio::post(io_, [] {});
}

namespace {

class IoLoopFrameClock final : public engine::FrameClock {
 public:
  IoLoopFrameClock(std::shared_ptr<IoLoop> loop, double factor) : loop_(std::move(loop)), factor_(factor) {}

  double Now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() * factor_;
  }
  void WaitUntil(double seconds) override { loop_->RunUntil(At(seconds)); }
  bool WaitUntilOrWake(double seconds, WakeSignal& wake) override {
    if (interrupting_ != &wake) {
      // A hand-over raises the flag, then ends the socket wait. The loop
      // may go before the signal (other threads may hold it longer).
      wake.SetInterrupt([weak = std::weak_ptr<IoLoop>(loop_)] {
        if (auto loop = weak.lock()) loop->Interrupt();
      });
      interrupting_ = &wake;
    }
    return loop_->RunUntil(At(seconds), &wake);
  }
  void RunDueWork() override { loop_->Poll(); }

 private:
  std::chrono::steady_clock::time_point At(double seconds) const {
    return start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(seconds / factor_));
  }

  std::shared_ptr<IoLoop> loop_;
  double factor_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  const WakeSignal* interrupting_ = nullptr;
};

}  // namespace

std::shared_ptr<engine::FrameClock> MakeIoLoopFrameClock(std::shared_ptr<IoLoop> loop, double factor) {
  return std::make_shared<IoLoopFrameClock>(std::move(loop), factor > 0 ? factor : 1.0);
}

}  // namespace platform::net
