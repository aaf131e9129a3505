#include "platform/http/web_request.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/runtime.h"
#include "platform/http/transfer.h"
#include "platform/task/completion_source.h"

namespace platform::http {

namespace {

std::atomic<Transfer> chosen{Transfer::Curl};

// A transfer's thread and the stack it runs on. glibc keeps the stacks of
// the threads it made once they end, for the next thread, up to 40 MB of
// them (five of its default 8 MB), each with its top pages still resident:
// about 16 kB apiece, private to every process. A transfer's thread runs on
// a stack mapped for it here instead, unmapped once the thread is joined, so
// nothing of a finished transfer stays resident.
struct TransferThread {
  // Room for a transfer's calls (the TLS handshake's are the deepest) and
  // glibc's thread block, which sits at the stack's top; a guard page below.
  static constexpr size_t kStackBytes = size_t{1} << 20;
  pthread_t id{};
  void* mapping = nullptr;
  size_t mapped = 0;
  std::function<void()> body;
  bool ended = false;   // the body returned (set under Workers::mutex)
  bool joined = false;  // under Workers::mutex
};

// Worker threads still running; the process waits for them at exit so no
// transfer outlives the libraries it uses.
struct Workers {
  std::mutex mutex;
  std::condition_variable changed;
  int live = 0;
  // Transfer threads not yet joined.
  std::vector<std::shared_ptr<TransferThread>> threads;
  ~Workers() { Wait(2.0); }
  void Wait(double seconds) {
    std::vector<std::shared_ptr<TransferThread>> ended;
    {
      std::unique_lock lock(mutex);
      changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return live == 0; });
      for (const auto& t : threads)
        if (t->ended) ended.push_back(t);
    }
    for (const auto& t : ended) Join(t);
  }
  // Waits for the thread's end (it has posted its outcome, or ended) and
  // unmaps its stack; once per thread.
  void Join(const std::shared_ptr<TransferThread>& t) {
    {
      std::lock_guard lock(mutex);
      if (std::exchange(t->joined, true)) return;
      std::erase(threads, t);
    }
    pthread_join(t->id, nullptr);
    munmap(t->mapping, t->mapped);
  }
};
Workers& workers() {
  static Workers w;
  return w;
}

void* RunTransferThread(void* arg) {
  auto* t = static_cast<TransferThread*>(arg);
  t->body();
  t->body = nullptr;
  std::lock_guard lock(workers().mutex);
  t->ended = true;
  return nullptr;
}

// Starts `t->body` on a stack of its own; false, with the body left in
// `t`, when none could be made (the caller then starts an ordinary thread).
bool StartTransferThread(const std::shared_ptr<TransferThread>& t) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  t->mapped = TransferThread::kStackBytes + page;
  void* mapping = mmap(nullptr, t->mapped, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED) return false;
  t->mapping = mapping;
  bool started = false;
  pthread_attr_t attr;
  if (mprotect(mapping, page, PROT_NONE) == 0 && pthread_attr_init(&attr) == 0) {
    if (pthread_attr_setstack(&attr, static_cast<char*>(mapping) + page, TransferThread::kStackBytes) == 0) {
      std::lock_guard lock(workers().mutex);
      started = pthread_create(&t->id, &attr, RunTransferThread, t.get()) == 0;
      if (started) workers().threads.push_back(t);
    }
    pthread_attr_destroy(&attr);
  }
  if (!started) munmap(mapping, t->mapped);
  return started;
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
  // The outcome's delivery, on this thread, joins the transfer's thread
  // (which has then only its return left) and frees its stack.
  auto thread = std::make_shared<TransferThread>();
  std::weak_ptr<TransferThread> joinable = thread;
  thread->body = [job = std::move(job), transfer, shared = shared_, dispatcher = runtime->dispatcher(), source,
                  joinable]() mutable {
    Outcome out = transfer == Transfer::Lean ? LeanTransfer(job, *shared) : CurlTransfer(job, *shared);
    dispatcher.Post([shared, out = std::move(out), source, joinable]() mutable {
      shared->finished = true;
      if (shared->owner) shared->owner->outcome_ = std::move(out);
      source.SetResult();
      if (auto t = joinable.lock()) workers().Join(t);
    });
    std::lock_guard lock(workers().mutex);
    --workers().live;
    workers().changed.notify_all();
  };
  if (!StartTransferThread(thread)) std::thread(std::move(thread->body)).detach();
  return done_;
}

void WaitForWorkers(double seconds) { workers().Wait(seconds); }

int ActiveTransfers() {
  std::lock_guard lock(workers().mutex);
  return workers().live;
}

}  // namespace platform::http
