#include "platform/net/io_loop.h"

#include <boost/asio/post.hpp>

namespace platform::net {

IoLoop::IoLoop() : work_(io_.get_executor()) {}

bool IoLoop::RunUntil(std::chrono::steady_clock::time_point deadline, WakeSignal* wake) {
  // Each round runs one handler, or waits on the sockets (one epoll wait,
  // timed out at the deadline or at the earliest alarm), or fires the
  // alarms that are due. While it runs, a hand-over from another thread
  // must end the wait (Interrupt); one made meanwhile on this thread needs
  // nothing more than its flag.
  waiting_.store(true);
  struct Done {
    std::atomic<bool>& waiting;
    ~Done() { waiting.store(false); }
  } done{waiting_};
  while (true) {
    if (wake && wake->TakeRaised()) return true;
    auto until = deadline;
    for (const auto& [id, a] : alarms_)
      if (a.set && a.at < until) until = a.at;
    if (io_.run_one_until(until) > 0) continue;
    // `until` has passed.
    if (FireDue()) continue;
    if (std::chrono::steady_clock::now() >= deadline) return wake && wake->TakeRaised();
  }
}

void IoLoop::Poll() {
  io_.poll();
  FireDue();
}

int IoLoop::AddAlarm(std::function<void()> fire) {
  const int id = nextAlarm_++;
  alarms_[id].fire = std::move(fire);
  return id;
}

void IoLoop::SetAlarm(int id, std::chrono::steady_clock::time_point at) {
  auto it = alarms_.find(id);
  if (it == alarms_.end()) return;
  it->second.at = at;
  it->second.set = true;
}

void IoLoop::CancelAlarm(int id) {
  if (auto it = alarms_.find(id); it != alarms_.end()) it->second.set = false;
}

void IoLoop::RemoveAlarm(int id) { alarms_.erase(id); }

bool IoLoop::FireDue() {
  const auto now = std::chrono::steady_clock::now();
  due_.clear();
  for (const auto& [id, a] : alarms_)
    if (a.set && a.at <= now) due_.push_back(id);
  // One firing may set, cancel or remove another.
  for (size_t i = 0; i < due_.size(); ++i) {
    auto it = alarms_.find(due_[i]);
    if (it == alarms_.end() || !it->second.set || it->second.at > now) continue;
    it->second.set = false;
    it->second.fire();
  }
  return !due_.empty();
}

void IoLoop::Interrupt() {
  // The flag was raised before this reads `waiting_`, and RunUntil looks at
  // the flag after it set `waiting_`: one of them sees the other.
  if (waiting_.load()) boost::asio::post(io_, [] {});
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
