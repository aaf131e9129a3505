#include "platform/http/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/base/shared_library.h"
#include "platform/engine/runtime.h"
#include "platform/task/completion_source.h"

namespace platform::http {

namespace {

// libcurl is opened on the first request rather than linked, so a process
// that never makes one (the unhosted match server) maps neither it nor the
// TLS, LDAP and other libraries it pulls in. Only the functions used here
// are resolved; the library stays loaded for the life of the process.
struct Curl {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_wakeup) multi_wakeup;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_multi_cleanup) multi_cleanup;
  std::string error;  // why the library could not be used; empty when it can
};

Curl OpenCurl() {
  Curl c{};
  platform::base::SharedLibrary lib("libcurl.so.4");
  lib.Find(c.global_init, "curl_global_init");
  lib.Find(c.easy_init, "curl_easy_init");
  lib.Find(c.easy_setopt, "curl_easy_setopt");
  lib.Find(c.easy_getinfo, "curl_easy_getinfo");
  lib.Find(c.easy_cleanup, "curl_easy_cleanup");
  lib.Find(c.easy_strerror, "curl_easy_strerror");
  lib.Find(c.slist_append, "curl_slist_append");
  lib.Find(c.slist_free_all, "curl_slist_free_all");
  lib.Find(c.multi_init, "curl_multi_init");
  lib.Find(c.multi_add_handle, "curl_multi_add_handle");
  lib.Find(c.multi_remove_handle, "curl_multi_remove_handle");
  lib.Find(c.multi_perform, "curl_multi_perform");
  lib.Find(c.multi_poll, "curl_multi_poll");
  lib.Find(c.multi_wakeup, "curl_multi_wakeup");
  lib.Find(c.multi_info_read, "curl_multi_info_read");
  lib.Find(c.multi_cleanup, "curl_multi_cleanup");
  if (!lib.ok()) {
    c.error = "HTTP library not available: " + lib.error();
  } else if (const CURLcode code = c.global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    c.error = std::string("HTTP library not available: initialisation failed (") + c.easy_strerror(code) + ")";
  }
  return c;
}

// Opened once, on the first call from any thread.
const Curl& curl() {
  static const Curl loaded = OpenCurl();
  return loaded;
}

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

std::string TrimLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
  return std::string(line);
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

struct WebRequest::Shared {
  std::atomic<bool> abort{false};
  std::atomic<bool> finished{false};
  std::atomic<uint64_t> uploaded{0}, downloaded{0}, downloadTotal{0};
  uint64_t bodySize = 0;
  std::mutex mutex;          // guards multi (for the wake-up)
  CURLM* multi = nullptr;
  WebRequest* owner = nullptr;  // main thread only; null once disposed
  // Worker-side collection.
  std::string reply, statusLine;
  bool tooLong = false;
};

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
  if (shared_->multi) curl().multi_wakeup(shared_->multi);  // set only once the library is open
}

namespace {

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* s = static_cast<WebRequest::Shared*>(user);
  const size_t n = size * count;
  if (s->reply.size() + n > WebRequest::kMaxReplyBytes) {
    s->tooLong = true;
    return 0;  // ends the transfer with a write error
  }
  s->reply.append(data, n);
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* s = static_cast<WebRequest::Shared*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) s->statusLine = TrimLine(line);  // the last one wins (after a 100 Continue)
  return size * count;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* s = static_cast<WebRequest::Shared*>(user);
  s->downloadTotal = static_cast<uint64_t>(std::max<curl_off_t>(0, dltotal));
  s->downloaded = static_cast<uint64_t>(std::max<curl_off_t>(0, dlnow));
  const auto up = static_cast<uint64_t>(std::max<curl_off_t>(0, ulnow));
  if (up > s->uploaded) s->uploaded = up;
  return s->abort ? 1 : 0;
}

// The body, handed to curl as it asks for it, so upload progress moves the
// moment bytes go out.
struct BodyReader {
  const std::string* body;
  size_t offset = 0;
  WebRequest::Shared* shared;
};
size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
  auto* r = static_cast<BodyReader*>(user);
  const size_t n = std::min(size * count, r->body->size() - r->offset);
  std::copy_n(r->body->data() + r->offset, n, buffer);
  r->offset += n;
  if (r->offset > r->shared->uploaded) r->shared->uploaded = r->offset;
  return n;
}

struct Job {
  std::string url, method, body, caFile;
  std::vector<std::string> headers;
  long timeout = 0;
};

Outcome Transfer(const Job& job, WebRequest::Shared& s) {
  const Curl& api = curl();
  Outcome out;
  CURL* easy = api.easy_init();
  curl_slist* list = nullptr;
  for (const auto& h : job.headers) list = api.slist_append(list, h.c_str());
  list = api.slist_append(list, "Expect:");
  api.easy_setopt(easy, CURLOPT_URL, job.url.c_str());
  api.easy_setopt(easy, CURLOPT_HTTPHEADER, list);
  api.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  api.easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  api.easy_setopt(easy, CURLOPT_TIMEOUT, job.timeout);
  api.easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
  api.easy_setopt(easy, CURLOPT_WRITEDATA, &s);
  api.easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
  api.easy_setopt(easy, CURLOPT_HEADERDATA, &s);
  api.easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  api.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
  api.easy_setopt(easy, CURLOPT_XFERINFODATA, &s);
  if (!job.caFile.empty()) api.easy_setopt(easy, CURLOPT_CAINFO, job.caFile.c_str());
  BodyReader reader{&job.body, 0, &s};
  if (job.method == "GET" && job.body.empty()) {
    api.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else {
    api.easy_setopt(easy, CURLOPT_POST, 1L);
    api.easy_setopt(easy, CURLOPT_READFUNCTION, OnRead);
    api.easy_setopt(easy, CURLOPT_READDATA, &reader);
    api.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
    api.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, job.method.c_str());
  }

  CURLM* multi = api.multi_init();
  api.multi_add_handle(multi, easy);
  {
    std::lock_guard lock(s.mutex);
    s.multi = multi;
  }
  CURLcode code = CURLE_OK;
  int running = 1;
  while (running > 0) {
    if (s.abort) {
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    if (api.multi_perform(multi, &running) != CURLM_OK) {
      code = CURLE_RECV_ERROR;
      break;
    }
    if (running == 0) break;
    api.multi_poll(multi, nullptr, 0, 200, nullptr);
  }
  int left = 0;
  while (CURLMsg* msg = api.multi_info_read(multi, &left)) {
    if (msg->msg == CURLMSG_DONE) code = msg->data.result;
  }
  {
    std::lock_guard lock(s.mutex);
    s.multi = nullptr;
  }
  api.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &out.responseCode);
  api.multi_remove_handle(multi, easy);
  api.multi_cleanup(multi);
  api.easy_cleanup(easy);
  api.slist_free_all(list);

  out.text = std::move(s.reply);
  if (s.abort) code = CURLE_ABORTED_BY_CALLBACK;
  switch (code) {
    case CURLE_OK:
      if (out.responseCode >= 200 && out.responseCode < 300) {
        out.result = Result::Success;
      } else {
        out.result = Result::ProtocolError;
        out.error = s.statusLine.empty() ? "HTTP/1.1 " + std::to_string(out.responseCode) : s.statusLine;
      }
      break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      out.result = Result::ConnectionError;
      out.error = WebRequest::kCertificateError;
      break;
    case CURLE_ABORTED_BY_CALLBACK:
      out.result = Result::ConnectionError;
      out.error = "Request aborted";
      break;
    case CURLE_OPERATION_TIMEDOUT:
      out.result = Result::ConnectionError;
      out.error = "Request timeout";
      break;
    case CURLE_WRITE_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_BAD_CONTENT_ENCODING:
      out.result = Result::DataProcessingError;
      out.error = s.tooLong ? "Reply too long" : api.easy_strerror(code);
      break;
    default:
      out.result = Result::ConnectionError;
      out.error = api.easy_strerror(code);
      break;
  }
  return out;
}

}  // namespace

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
  if (const std::string& error = curl().error; !error.empty()) {
    outcome_.result = Result::ConnectionError;
    outcome_.error = error;
    source.SetResult();
    return done_;
  }
  Job job{url_, method_, body_, caFile_, {}, timeout_};
  for (const auto& [n, v] : headers_) job.headers.push_back(n + ": " + v);
  {
    std::lock_guard lock(workers().mutex);
    ++workers().live;
  }
  std::thread([job = std::move(job), shared = shared_, dispatcher = runtime->dispatcher(), source]() mutable {
    Outcome out = Transfer(job, *shared);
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
