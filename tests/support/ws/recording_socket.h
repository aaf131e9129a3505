// A phone's text socket for tests of the outside services' stand-ins: it
// connects at once and keeps every text it receives (their heartbeats,
// {"type":-1} without data, left out), with "open" and "closed <code>" for
// its own events.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ws/text_socket.h"

namespace test_support {

class RecordingSocket {
 public:
  explicit RecordingSocket(const std::string& url) {
    platform::ws::TextSocketEvents events;
    events.on_open = [this] { Push("open"); };
    events.on_message = [this](std::string text) {
      const auto m = nlohmann::json::parse(text, nullptr, false);
      if (!(m.is_object() && m.size() == 1 && m.value("type", nlohmann::json()) == nlohmann::json(-1))) Push(std::move(text));
    };
    events.on_close = [this](int code, std::string) { Push("closed " + std::to_string(code)); };
    socket_ = platform::ws::MakeTextSocket(std::move(events));
    socket_->Connect(url);
  }
  void Send(std::string text) { socket_->Send(std::move(text)); }
  // The next text within a few seconds, empty when none came.
  std::string Next() {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(5), [&] { return !texts_.empty(); })) return {};
    std::string out = std::move(texts_.front());
    texts_.pop_front();
    return out;
  }

 private:
  void Push(std::string text) {
    std::lock_guard lock(mutex_);
    texts_.push_back(std::move(text));
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> texts_;
  std::unique_ptr<platform::ws::TextSocket> socket_;
};

}  // namespace test_support
