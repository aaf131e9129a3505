#include "platform/http/web_request.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/engine/runtime.h"
#include "platform/http/transfer.h"
#include "platform/task/completion_source.h"

namespace platform::http {

namespace {

std::atomic<Transfer> chosen{Transfer::Curl};

// Worker threads still running; the process waits for them at exit so no
// transfer outlives the libraries it uses.
struct Workers {
  std::mutex mutex;
  std::condition_variable changed;
  int live = 0;
  ~Workers() { Wait(2.0); }
  void Wait(double seconds) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return live == 0; });
  }
};
Workers& workers() {
  static Workers w;
  return w;
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string_view ResultName(Result result) {
  switch (result) {
    case Result::InProgress: return "InProgress";
    case Result::Success: return "Success";
    case Result::ConnectionError: return "ConnectionError";
    case Result::ProtocolError: return "ProtocolError";
    case Result::DataProcessingError: return "DataProcessingError";
  }
  return "Unknown";
}

WebRequest::WebRequest(std::string url, std::string method, std::string body)
    : url_(std::move(url)), method_(std::move(method)), body_(std::move(body)), shared_(std::make_shared<Shared>()) {
  shared_->owner = this;
  shared_->bodySize = body_.size();
}

std::unique_ptr<WebRequest> WebRequest::Put(std::string url, std::string utf8Body) {
  return std::unique_ptr<WebRequest>(new WebRequest(std::move(url), "PUT", std::move(utf8Body)));
}

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::unique_ptr<WebRequest>(new WebRequest(std::move(url), "GET", {}));
}

WebRequest::~WebRequest() {
  shared_->owner = nullptr;
  Abort();
}

void WebRequest::SetRequestHeader(const std::string& name, std::string value) {
  for (auto& [n, v] : headers_) {
    if (SameName(n, name)) {
      v = std::move(value);
      return;
    }
  }
  headers_.emplace_back(name, std::move(value));
}

std::string WebRequest::GetRequestHeader(const std::string& name) const {
  for (const auto& [n, v] : headers_) {
    if (SameName(n, name)) return v;
  }
  return {};
}

float WebRequest::uploadProgress() const { return progress().upload(); }

float WebRequest::downloadProgress() const {
  if (shared_->finished) return 1.0f;
  const uint64_t total = shared_->downloadTotal;
  if (total == 0) return 0.0f;
  return std::min(1.0f, static_cast<float>(shared_->downloaded.load()) / static_cast<float>(total));
}

bool WebRequest::Progress::disposed() const { return shared_->owner == nullptr; }
bool WebRequest::Progress::finished() const { return shared_->finished; }
float WebRequest::Progress::upload() const {
  if (shared_->finished || shared_->bodySize == 0) return 1.0f;
  return std::min(1.0f, static_cast<float>(shared_->uploaded.load()) / static_cast<float>(shared_->bodySize));
}
uint64_t WebRequest::Progress::uploadedBytes() const { return shared_->uploaded; }
uint64_t WebRequest::Progress::downloadedBytes() const { return shared_->downloaded; }

uint64_t WebRequest::uploadedBytes() const { return shared_->uploaded; }
uint64_t WebRequest::downloadedBytes() const { return shared_->downloaded; }
bool WebRequest::downloadLengthKnown() const { return shared_->downloadTotal != 0; }

void WebRequest::Abort() {
  shared_->abort = true;
  std::lock_guard lock(shared_->mutex);
  if (shared_->wake) shared_->wake();
}

WakeHook::WakeHook(WebRequest::Shared& shared, std::function<void()> wake) : shared_(shared) {
  std::lock_guard lock(shared_.mutex);
  shared_.wake = std::move(wake);
  if (shared_.abort) shared_.wake();  // aborted before the transfer could be woken
}

WakeHook::~WakeHook() {
  std::lock_guard lock(shared_.mutex);
  shared_.wake = nullptr;
}

void UseTransfer(Transfer transfer) { chosen = transfer; }
Transfer CurrentTransfer() { return chosen; }

platform::task::Task<void> WebRequest::Send() {
  if (sent_) return done_;
  sent_ = true;
  auto* runtime = platform::engine::Runtime::Current();
  platform::task::TaskCompletionSource<void> source;
  done_ = source.GetTask();
  if (!runtime) {
    outcome_.result = Result::ConnectionError;
    outcome_.error = "no Runtime to complete on";
    source.SetResult();
    return done_;
  }
  const Transfer transfer = chosen;
  if (transfer == Transfer::Curl && !CurlUnavailable().empty()) {
    outcome_.result = Result::ConnectionError;
    outcome_.error = CurlUnavailable();
    source.SetResult();
    return done_;
  }
  Job job{url_, method_, body_, caFile_, headers_, timeout_};
  {
    std::lock_guard lock(workers().mutex);
    ++workers().live;
  }
  std::thread([job = std::move(job), transfer, shared = shared_, dispatcher = runtime->dispatcher(), source]() mutable {
    Outcome out = transfer == Transfer::Lean ? LeanTransfer(job, *shared) : CurlTransfer(job, *shared);
    dispatcher.Post([shared, out = std::move(out), source]() mutable {
      shared->finished = true;
      if (shared->owner) shared->owner->outcome_ = std::move(out);
      source.SetResult();
    });
    std::lock_guard lock(workers().mutex);
    --workers().live;
    workers().changed.notify_all();
  }).detach();
  return done_;
}

void WaitForWorkers(double seconds) { workers().Wait(seconds); }

int ActiveTransfers() {
  std::lock_guard lock(workers().mutex);
  return workers().live;
}

}  // namespace platform::http
