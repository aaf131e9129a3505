// One thread for a match server's frames, sockets and socket timers: the
// socket transports built on an IoLoop run no thread of their own; their
// work runs inside the frame loop's wait, which is one wait on the loop's
// sockets with the next frame's due time as its time-out. A datagram, a
// timer or a hand-over from another thread (the Runtime's dispatcher) ends
// the wait early; the frame comes when it is due.
//
// The wait is the loop's own epoll set, level-triggered: the sockets a
// transport reads itself (KCP's UDP socket, see Watch) stay in it from
// their open to their close, so a receive costs no system call to re-arm
// its wait. The socket library's own set (TCP, websocket, its timers) sits
// in it as one more descriptor, and the library runs only when that set
// has something ready or work was queued for it.
//
// A socket watched "at frames" does not end a frame's wait: the frame
// clock's waits leave it out (a second set, the same but for those
// sockets) and read it once at the wait's end, just before the frame, or
// before an alarm fires; an alarm due within 5 ms of the frame fires with
// it. So the datagrams that land between frames cost
// no wake-up of their own; their reader takes each one's arrival time
// from the kernel (UdpBatch::Arrived), so what it times by them (KCP's
// round trips) is as if they had been read as they came.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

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

  ~IoLoop();

  // Sockets and timers of the socket library are made on it. A handler
  // queued on it from outside its own handlers (a post, an operation that
  // completes at once) runs once NoteAsioWork (or Post) says so.
  boost::asio::io_context& context() { return io_; }
  // Any thread: runs `fn` on the loop's thread, in its wait or the next.
  void Post(std::function<void()> fn);
  // The owner's thread: work was queued on the context outside its
  // handlers; it runs before the loop next waits.
  void NoteAsioWork() { asioDue_.store(true); }
  // The owner's thread: while held, work of the context may complete on
  // another thread (a name look-up), which cannot end the wait; the loop
  // then looks at the context every millisecond.
  void HoldForeignWork() { ++foreign_; }
  void ReleaseForeignWork() { foreign_ -= foreign_ > 0 ? 1 : 0; }

  // Descriptors the loop reads itself (level-triggered): `readable` runs
  // inside RunUntil or Poll whenever `fd` holds data, until it has been
  // read; `atFrames`: inside a frame's wait (RunUntil's `frame`) only at
  // its end or before an alarm fires, whether or not it holds data. The
  // owner's thread only; Unwatch before the descriptor closes.
  int Watch(int fd, std::function<void()> readable, bool atFrames = false);
  // Also when `fd` takes writes (null: no longer).
  void WatchWrites(int id, std::function<void()> writable);
  void Unwatch(int id);
  // Whether a frame clock reads its sockets at frames (MakeIoLoopFrameClock's
  // `readsAtFrames`): a transport may then keep what must not wait for a
  // frame on a socket of its own.
  bool readsAtFrames() const { return readsAtFrames_; }
  void SetReadsAtFrames(bool on) { readsAtFrames_ = on; }

  // The owner's thread: runs socket work until `deadline`. True as soon as
  // `wake` (when given) is raised, the flag then cleared; false once the
  // deadline has passed, or once a wait has ended (a datagram, an alarm)
  // within `slack` of it: a second sleep that short would cost a wake-up
  // of its own. `frame`: the wait before a frame (see Watch's `atFrames`).
  bool RunUntil(std::chrono::steady_clock::time_point deadline, WakeSignal* wake = nullptr,
                std::chrono::steady_clock::duration slack = {}, bool frame = false);
  // The owner's thread: runs what is ready, without waiting.
  void Poll();
  // Any thread: a RunUntil in progress looks at its wake flag at once.
  void Interrupt();

  // Alarms: times a transport's own clock comes due (KCP's flushes,
  // resends and pings), kept here rather than as asio timers, so that
  // moving one costs no system call and the wait's one time-out is the
  // earliest of them and the frame's. The owner's thread only; `fire`
  // runs inside RunUntil or Poll once its time has come, and may set any
  // alarm again.
  int AddAlarm(std::function<void()> fire);
  void SetAlarm(int id, std::chrono::steady_clock::time_point at);
  void CancelAlarm(int id);
  void RemoveAlarm(int id);

 private:
  struct Alarm {
    std::function<void()> fire;
    std::chrono::steady_clock::time_point at;
    bool set = false;
  };
  // Fires the alarms whose time has come, the watchers read at frames read
  // first when `readFirst`; false when none had.
  bool FireDue(bool readFirst = false);
  // One epoll wait of at most `timeoutMs` on `set`, and what it found
  // run; false when nothing was ready.
  bool WaitOnce(int set, int timeoutMs);
  // Runs the readers of the watchers read at frames.
  void ReadAtFrames();
  // Runs the context's ready handlers when work is due there.
  void RunAsio();

  struct Watcher {
    int fd = -1;
    std::function<void()> readable, writable;
    bool atFrames = false;
  };
  int epoll_ = -1;
  // The set of a frame's wait: epoll_'s descriptors but those read at
  // frames (which are in it only while they wait to take writes).
  int frameEpoll_ = -1;
  std::vector<int> atFrames_;
  bool readsAtFrames_ = false;
  // When they were last read.
  std::chrono::steady_clock::time_point framesRead_;
  // How long before a frame's due time an alarm waits for the frame.
  static constexpr std::chrono::steady_clock::duration kFrameAlarmSlack = std::chrono::milliseconds(5);
  // Written to end a wait from another thread.
  int wakeFd_ = -1;
  // The socket library's epoll set, watched as one descriptor (-1: it
  // could not be, and the library runs every round).
  int asioFd_ = -1;
  std::map<int, Watcher> watchers_;
  int nextWatcher_ = 1;
  std::atomic<bool> asioDue_{true};
  int foreign_ = 0;

  std::atomic<bool> waiting_{false};
  std::map<int, Alarm> alarms_;
  int nextAlarm_ = 1;
  std::vector<int> due_;
  boost::asio::io_context io_{1};
  // The context never runs out of work: a loop with no socket open still
  // waits out its frames.
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
};

// The real frame clock of a Runtime whose waits run `loop` (every real
// second counting as `factor` seconds, as MakeSteadyFrameClock's). The
// Runtime's hand-overs from other threads interrupt the wait. A frame
// whose wait was woken within a millisecond of its due time comes then
// (its time is still its due time). With `readsAtFrames` its waits are
// frames' waits: the sockets watched at frames are read at their end.
std::shared_ptr<engine::FrameClock> MakeIoLoopFrameClock(std::shared_ptr<IoLoop> loop, double factor = 1.0,
                                                         bool readsAtFrames = false);

}  // namespace platform::net
