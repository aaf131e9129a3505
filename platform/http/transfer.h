// What a WebRequest's worker thread shares with the request, and the two
// transfers that can run it (platform/http only; callers use web_request.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/web_request.h"

namespace platform::http {

struct WebRequest::Shared {
  std::atomic<bool> abort{false};
  std::atomic<bool> finished{false};
  std::atomic<uint64_t> uploaded{0}, downloaded{0}, downloadTotal{0};
  uint64_t bodySize = 0;
  std::mutex mutex;            // guards wake
  std::function<void()> wake;  // set by a running transfer: makes it see `abort` at once
  WebRequest* owner = nullptr;  // main thread only; null once disposed
};

// One request as the worker thread runs it.
struct Job {
  std::string url, method, body, caFile;
  std::vector<std::pair<std::string, std::string>> headers;
  long timeout = 0;  // whole seconds for the whole transfer; 0: none
};

// Sets the abort hook for the transfer's life; a request aborted before the
// hook was set is woken at once.
class WakeHook {
 public:
  WakeHook(WebRequest::Shared& shared, std::function<void()> wake);
  ~WakeHook();
  WakeHook(const WakeHook&) = delete;
  WakeHook& operator=(const WakeHook&) = delete;

 private:
  WebRequest::Shared& shared_;
};

// libcurl: why it cannot be used (empty when it can), opening it on the first call.
const std::string& CurlUnavailable();
Outcome CurlTransfer(const Job& job, WebRequest::Shared& shared);

// Boost.Asio and Beast, with OpenSSL opened only for an https:// request.
Outcome LeanTransfer(const Job& job, WebRequest::Shared& shared);

}  // namespace platform::http
