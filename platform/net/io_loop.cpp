#include "platform/net/io_loop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <type_traits>

#include <boost/asio/detail/reactor.hpp>
#include <boost/asio/post.hpp>

namespace platform::net {

namespace {

// The socket library's reactor keeps its epoll descriptor to itself; the
// loop reads it through the rule that an explicit instantiation's
// arguments are not access-checked, so that the library's set can sit in
// the loop's as one descriptor.
using Reactor = boost::asio::detail::epoll_reactor;
static_assert(std::is_same_v<boost::asio::detail::reactor, Reactor>, "the socket library must use epoll");
int Reactor::*ReactorEpollFd();
template <int Reactor::*Member>
struct ReactorEpollFdAccess {
  friend int Reactor::*ReactorEpollFd() { return Member; }
};
template struct ReactorEpollFdAccess<&Reactor::epoll_fd_>;

// A watcher's id in the epoll set's data; the two below are no watcher's.
constexpr uint64_t kWakeTag = 0;
constexpr uint64_t kAsioTag = ~uint64_t{0};

}  // namespace

IoLoop::IoLoop() : work_(io_.get_executor()) {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  frameEpoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epoll_ < 0 || frameEpoll_ < 0 || wakeFd_ < 0)
    throw std::system_error(errno, std::generic_category(), "the frame loop's epoll set");
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kWakeTag;
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeFd_, &ev);
  ::epoll_ctl(frameEpoll_, EPOLL_CTL_ADD, wakeFd_, &ev);
  const int asio = boost::asio::use_service<Reactor>(io_).*ReactorEpollFd();
  ev.data.u64 = kAsioTag;
  if (asio >= 0 && ::epoll_ctl(epoll_, EPOLL_CTL_ADD, asio, &ev) == 0) {
    if (::epoll_ctl(frameEpoll_, EPOLL_CTL_ADD, asio, &ev) == 0) asioFd_ = asio;
    else ::epoll_ctl(epoll_, EPOLL_CTL_DEL, asio, nullptr);
  }
}

IoLoop::~IoLoop() {
  if (epoll_ >= 0) ::close(epoll_);
  if (frameEpoll_ >= 0) ::close(frameEpoll_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool IoLoop::RunUntil(std::chrono::steady_clock::time_point deadline, WakeSignal* wake,
                      std::chrono::steady_clock::duration slack, bool frame) {
  // Each round runs the socket library's due work, or the alarms that are
  // due, or waits on the loop's set once (timed out at the deadline or at
  // the earliest alarm) and runs what it found. While it runs, a hand-over
  // from another thread must end the wait (Interrupt); one made meanwhile
  // on this thread needs nothing more than its flag. A frame's wait reads
  // the watchers read at frames when it ends at its deadline, and before
  // an alarm fires: what came may have made the alarm's work needless (an
  // acknowledgement for a resend).
  waiting_.store(true);
  struct Done {
    std::atomic<bool>& waiting;
    ~Done() { waiting.store(false); }
  } done{waiting_};
  using namespace std::chrono;
  bool waited = false;
  while (true) {
    if (wake && wake->TakeRaised()) return true;
    RunAsio();
    if (FireDue(frame)) continue;
    auto until = deadline;
    for (const auto& [id, a] : alarms_)
      if (a.set && a.at < until) until = a.at;
    // An alarm due just before the frame fires with it: at that point it
    // mostly finds its work done by what the frame's read brings (KCP's
    // resend of data whose acknowledgement waits unread), so an earlier
    // wake-up would be spent on nothing but that read.
    if (frame && deadline - until <= kFrameAlarmSlack) until = deadline;
    const auto now = steady_clock::now();
    if (now >= deadline || (waited && deadline - now <= slack)) {
      // Once a frame: a wait that ends with a hand-over comes back here.
      if (frame && framesRead_ < deadline - slack) ReadAtFrames();
      return wake && wake->TakeRaised();
    }
    waited = true;
    // Rounded up: a wait that ends early only comes back here.
    auto ms = until > now ? duration_cast<milliseconds>(until - now + microseconds(999)).count() : 0;
    if (foreign_ > 0 || asioFd_ < 0) ms = std::min<decltype(ms)>(ms, 1);
    WaitOnce(frame ? frameEpoll_ : epoll_, static_cast<int>(std::min<decltype(ms)>(ms, 60 * 60 * 1000)));
  }
}

bool IoLoop::WaitOnce(int set, int timeoutMs) {
  std::array<epoll_event, 32> events;
  int n;
  do {
    n = ::epoll_wait(set, events.data(), static_cast<int>(events.size()), timeoutMs);
  } while (n < 0 && errno == EINTR);
  for (int i = 0; i < n; ++i) {
    const uint64_t tag = events[static_cast<size_t>(i)].data.u64;
    if (tag == kWakeTag) {
      uint64_t count;
      [[maybe_unused]] auto r = ::read(wakeFd_, &count, sizeof count);
      continue;
    }
    if (tag == kAsioTag) {
      NoteAsioWork();
      continue;
    }
    // One watcher's work may end another's (or its own) watch.
    const uint32_t what = events[static_cast<size_t>(i)].events;
    auto it = watchers_.find(static_cast<int>(tag));
    // In a frame's set, one read at frames is there for its writes alone.
    if (it != watchers_.end() && (what & (EPOLLIN | EPOLLERR | EPOLLHUP)) && it->second.readable &&
        (set == epoll_ || !it->second.atFrames)) {
      auto readable = it->second.readable;
      readable();
    }
    it = watchers_.find(static_cast<int>(tag));
    if (it != watchers_.end() && (what & (EPOLLOUT | EPOLLERR)) && it->second.writable) {
      auto writable = it->second.writable;
      writable();
    }
  }
  return n > 0;
}

void IoLoop::RunAsio() {
  if (asioFd_ >= 0 && foreign_ == 0 && !asioDue_.exchange(false)) return;
  io_.poll();
}

int IoLoop::Watch(int fd, std::function<void()> readable, bool atFrames) {
  const int id = nextWatcher_++;
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = static_cast<uint64_t>(id);
  if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) return -1;
  if (!atFrames && ::epoll_ctl(frameEpoll_, EPOLL_CTL_ADD, fd, &ev) != 0) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    return -1;
  }
  watchers_[id] = Watcher{fd, std::move(readable), {}, atFrames};
  if (atFrames) atFrames_.push_back(id);
  return id;
}

void IoLoop::WatchWrites(int id, std::function<void()> writable) {
  auto it = watchers_.find(id);
  if (it == watchers_.end() || static_cast<bool>(it->second.writable) == static_cast<bool>(writable)) {
    if (it != watchers_.end()) it->second.writable = std::move(writable);
    return;
  }
  Watcher& w = it->second;
  epoll_event ev{};
  ev.events = EPOLLIN | (writable ? EPOLLOUT : 0u);
  ev.data.u64 = static_cast<uint64_t>(id);
  ::epoll_ctl(epoll_, EPOLL_CTL_MOD, w.fd, &ev);
  if (!w.atFrames) {
    ::epoll_ctl(frameEpoll_, EPOLL_CTL_MOD, w.fd, &ev);
  } else {
    // A frame's wait wakes for its writes, never for its reads.
    ev.events = EPOLLOUT;
    ::epoll_ctl(frameEpoll_, writable ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, w.fd, writable ? &ev : nullptr);
  }
  w.writable = std::move(writable);
}

void IoLoop::Unwatch(int id) {
  auto it = watchers_.find(id);
  if (it == watchers_.end()) return;
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, it->second.fd, nullptr);
  if (!it->second.atFrames || it->second.writable) ::epoll_ctl(frameEpoll_, EPOLL_CTL_DEL, it->second.fd, nullptr);
  std::erase(atFrames_, id);
  watchers_.erase(it);
}

void IoLoop::ReadAtFrames() {
  framesRead_ = std::chrono::steady_clock::now();
  // A reader may end its own watch, or another's.
  for (size_t i = 0; i < atFrames_.size(); ++i) {
    auto it = watchers_.find(atFrames_[i]);
    if (it == watchers_.end() || !it->second.readable) continue;
    auto readable = it->second.readable;
    readable();
  }
}

void IoLoop::Post(std::function<void()> fn) {
  boost::asio::post(io_, std::move(fn));
  NoteAsioWork();
  Interrupt();
}

void IoLoop::Poll() {
  WaitOnce(epoll_, 0);
  RunAsio();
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

bool IoLoop::FireDue(bool readFirst) {
  const auto now = std::chrono::steady_clock::now();
  due_.clear();
  for (const auto& [id, a] : alarms_)
    if (a.set && a.at <= now) due_.push_back(id);
  // Not again right after the frame's read (an alarm the read set).
  if (readFirst && !due_.empty() && now - framesRead_ > std::chrono::milliseconds(1)) ReadAtFrames();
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
  if (!waiting_.load()) return;
  const uint64_t one = 1;
  [[maybe_unused]] auto r = ::write(wakeFd_, &one, sizeof one);
}

namespace {

class IoLoopFrameClock final : public engine::FrameClock {
 public:
  IoLoopFrameClock(std::shared_ptr<IoLoop> loop, double factor, bool readsAtFrames)
      : loop_(std::move(loop)), factor_(factor), frames_(readsAtFrames) {}

  double Now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() * factor_;
  }
  void WaitUntil(double seconds) override { loop_->RunUntil(At(seconds), nullptr, kSlack, frames_); }
  bool WaitUntilOrWake(double seconds, WakeSignal& wake) override {
    if (interrupting_ != &wake) {
      // A hand-over raises the flag, then ends the socket wait. The loop
      // may go before the signal (other threads may hold it longer).
      wake.SetInterrupt([weak = std::weak_ptr<IoLoop>(loop_)] {
        if (auto loop = weak.lock()) loop->Interrupt();
      });
      interrupting_ = &wake;
    }
    return loop_->RunUntil(At(seconds), &wake, kSlack, frames_);
  }
  void RunDueWork() override { loop_->Poll(); }

 private:
  std::chrono::steady_clock::time_point At(double seconds) const {
    return start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(seconds / factor_));
  }

  static constexpr std::chrono::steady_clock::duration kSlack = std::chrono::milliseconds(1);
  std::shared_ptr<IoLoop> loop_;
  double factor_;
  bool frames_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  const WakeSignal* interrupting_ = nullptr;
};

}  // namespace

std::shared_ptr<engine::FrameClock> MakeIoLoopFrameClock(std::shared_ptr<IoLoop> loop, double factor,
                                                         bool readsAtFrames) {
  if (readsAtFrames) loop->SetReadsAtFrames(true);
  return std::make_shared<IoLoopFrameClock>(std::move(loop), factor > 0 ? factor : 1.0, readsAtFrames);
}

}  // namespace platform::net
