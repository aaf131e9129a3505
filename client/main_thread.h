// MainThread: hands work from other threads (websocket events, request
// completions, match-network callbacks) to the main thread, where all game
// state lives. Two queues: data calls (an action with its own copy of a
// ConnectionData record) and plain actions. Every 0.01 s of the Runtime's
// unscaled time the main thread drains both, data calls first, each queue
// in posting order; an action posted during a drain (from the main thread
// inside an action, or from another thread, which waits for the queue's
// lock) runs in the same drain. An entry is removed once its action has
// returned; one that throws is logged and removed, and the drain goes on.
// Posts made before the first drain are kept for it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "battle/flow/match_results.h"
#include "platform/engine/runtime.h"

namespace client {

// A value record handed to a data call; its fields mean whatever the posting
// action and its handler agree on.
struct ConnectionData {
  bool Bool1 = false, Bool2 = false;
  int32_t Int1 = 0, Int2 = 0, Int3 = 0, Int4 = 0, Int5 = 0;
  float Float = 0, Float2 = 0;
  int64_t Long = 0;
  std::string String1, String2;
  battle::flow::UserStatsSerializable User1Stats, User2Stats;
};

class MainThread {
 public:
  using Func = std::function<void()>;
  using ConnectionDataFunction = std::function<void(ConnectionData)>;
  static constexpr double kDrainInterval = 0.01;

  // Drains on `runtime`'s frames until destroyed (main thread).
  explicit MainThread(platform::engine::Runtime& runtime);
  ~MainThread();
  MainThread(const MainThread&) = delete;
  MainThread& operator=(const MainThread&) = delete;

  // Any thread; returns at once unless the queue is draining.
  void Call(Func func);
  void Call(ConnectionDataFunction func, ConnectionData parameter);

  // One drain of both queues (the frame hook calls it every 0.01 s).
  void Drain();

 private:
  struct CallInfo {
    ConnectionDataFunction func;
    ConnectionData connectionData;
  };

  platform::engine::Runtime& runtime_;
  int hook_ = -1;
  double sinceDrain_ = 0;
  std::recursive_mutex callsLock_, functionsLock_;
  std::deque<CallInfo> calls_;
  std::deque<Func> functions_;
};

}  // namespace client
