// Network time: seconds (double) on the server's clock, which is the server
// Runtime's unscaled time. The server reads its own clock; a client estimates
// it from periodic pings (each answer gives a round trip and the server's
// clock at the answer) and keeps exponential moving averages of the round
// trip and of the offset between its own unscaled clock and the server's.
// A host's client reads the server's clock directly.
#pragma once

#include <cstdint>

namespace platform::net {

// Exponential moving average over about `samples` values (the first value
// starts it).
class MovingAverage {
 public:
  explicit MovingAverage(int samples) : alpha_(2.0 / (samples + 1.0)) {}
  void Add(double value) {
    value_ = count_ == 0 ? value : value_ + alpha_ * (value - value_);
    ++count_;
  }
  double value() const { return value_; }
  int64_t count() const { return count_; }
  void Reset() { value_ = 0; count_ = 0; }

 private:
  double alpha_;
  double value_ = 0;
  int64_t count_ = 0;
};

class NetworkTime {
 public:
  // How often a client pings, in unscaled seconds.
  static constexpr double PING_INTERVAL = 2.0;
  // Samples the averages run over.
  static constexpr int PING_WINDOW = 6;

  // The server's clock: on the server (and a host) its unscaled time; on a
  // client the estimate (its own unscaled time until the first answer).
  double time() const { return source_ == Source::Estimate ? localTime_ + offset_.value() : localTime_; }
  // Smoothed round trip in seconds; 0 before the first answer and on a host.
  double rtt() const { return rtt_.value(); }
  // Estimated server clock minus the local unscaled clock.
  double offset() const { return source_ == Source::Estimate ? offset_.value() : 0.0; }
  // Answers received since the client connected.
  int64_t pingAnswers() const { return rtt_.count(); }
  double localTime() const { return localTime_; }
  // A remote client that has no answer yet knows nothing of the server's
  // clock.
  bool hasEstimate() const { return source_ == Source::Local || rtt_.count() > 0; }

  // The server's clock that came with this client's reconnection data (0
  // until one came); it stays for the rest of the client's life.
  double reconnectionTime = 0;

  // Called by the network layer.
  void SetLocalTime(double unscaledSeconds) { localTime_ = unscaledSeconds; }
  // The server or a host: time() is the local clock.
  void UseLocalClock() {
    source_ = Source::Local;
    Reset();
  }
  // A remote client: time() is the estimate.
  void UseEstimate() {
    source_ = Source::Estimate;
    Reset();
  }
  // A ping answer: the client's clock when it sent the ping, the server's
  // clock when it answered, and the client's clock now.
  void AddAnswer(double clientSentAt, double serverTime, double clientNow);

 private:
  enum class Source { Local, Estimate };
  void Reset() {
    rtt_.Reset();
    offset_.Reset();
  }

  Source source_ = Source::Local;
  double localTime_ = 0;
  MovingAverage rtt_{PING_WINDOW};
  MovingAverage offset_{PING_WINDOW};
};

// The match clock that server timestamps are compared with. While a client's
// clock is not yet trusted (no estimate, or below the threshold right after
// connecting) it reads the server time of the reconnection data instead.
struct NetworkTimeExtensions {
  static constexpr float NETWORK_TIME_TRUST_THRESHOLD = 2.44f;
  static double time(const NetworkTime& clock) {
    const double t = clock.hasEstimate() ? clock.time() : 0.0;
    return t < NETWORK_TIME_TRUST_THRESHOLD ? clock.reconnectionTime : t;
  }
};

}  // namespace platform::net
