// The libcurl transfer: libcurl's multi interface on the request's worker
// thread, polled in short slices so an abort is seen at once.
#include <curl/curl.h>

#include <algorithm>

#include "platform/base/shared_library.h"
#include "platform/http/transfer.h"

namespace platform::http {

namespace {

// libcurl is opened on the first request over it rather than linked, so a
// process that makes none (the match server, on the lean transfer) maps
// neither it nor the TLS, LDAP and other libraries it pulls in. Only the functions used here
// are resolved; the library stays loaded for the life of the process.
struct Curl {
  // The types come from curl's own header, so each pointer keeps the right signature; decltype
  // does not evaluate its operand, so naming the functions here adds no link-time need for the
  // library.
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
  // A function-local static is initialised by one thread while others wait, which also keeps
  // curl_global_init to a single call. A failed load is kept as well and is not tried again.
  static const Curl loaded = OpenCurl();
  return loaded;
}

// What the callbacks collect while the transfer runs.
struct Collected {
  WebRequest::Shared& shared;
  std::string reply, statusLine;
  bool tooLong = false;
};

std::string TrimLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
  return std::string(line);
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* s = static_cast<Collected*>(user);
  const size_t n = size * count;
  // A reply of exactly kMaxReplyBytes still passes. The check comes before the append so the
  // string never grows past the limit, and `tooLong` later tells this stop from other write
  // errors.
  if (s->reply.size() + n > WebRequest::kMaxReplyBytes) {
    s->tooLong = true;
    return 0;  // ends the transfer with a write error
  }
  s->reply.append(data, n);
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* s = static_cast<Collected*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) s->statusLine = TrimLine(line);  // the last one wins (after a 100 Continue)
  return size * count;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* s = &static_cast<Collected*>(user)->shared;
  s->downloadTotal = static_cast<uint64_t>(std::max<curl_off_t>(0, dltotal));
  s->downloaded = static_cast<uint64_t>(std::max<curl_off_t>(0, dlnow));
  const auto up = static_cast<uint64_t>(std::max<curl_off_t>(0, ulnow));
  // OnRead may already have counted bytes that curl has not yet reported as sent, so the counter
  // moves only upwards.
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
  // At the end of the body this is 0, which tells curl there is nothing more. With 100 bytes left
  // and a 64-byte buffer the calls give 64, 36 and then 0.
  const size_t n = std::min(size * count, r->body->size() - r->offset);
  std::copy_n(r->body->data() + r->offset, n, buffer);
  r->offset += n;
  if (r->offset > r->shared->uploaded) r->shared->uploaded = r->offset;
  return n;
}

}  // namespace

// Runs one request to its end on the calling thread and turns curl's code into an Outcome. The
// function table is used without a look at its `error`, so CurlUnavailable() has to be empty
// before this is called.
Outcome CurlTransfer(const Job& job, WebRequest::Shared& shared) {
  const Curl& api = curl();
  Outcome out;
  Collected s{shared, {}, {}, false};
  CURL* easy = api.easy_init();
  curl_slist* list = nullptr;
  // slist_append copies the text, so the temporary string may go at once. The list itself is not
  // copied by curl, so it is freed only after the easy handle.
  for (const auto& [name, value] : job.headers) list = api.slist_append(list, (name + ": " + value).c_str());
  // An Expect header without a value stops curl from adding its own, which could hold a larger
  // body back while it waits for a 100 Continue.
  list = api.slist_append(list, "Expect:");
  api.easy_setopt(easy, CURLOPT_URL, job.url.c_str());
  api.easy_setopt(easy, CURLOPT_HTTPHEADER, list);
  // Keeps curl from using signals for its timeouts, which would not suit a worker thread in a
  // process with other threads.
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
  BodyReader reader{&job.body, 0, &shared};
  // A GET with a body takes the other branch, and so does a DELETE without one. POST switches on
  // the upload through OnRead, and CUSTOMREQUEST then replaces only the verb on the request line.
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
  CURLcode code = CURLE_OK;
  {
    // multi_wakeup may be called from another thread, so the hook can cut a poll short. The inner
    // block ends the hook before multi_cleanup frees the handle its lambda holds.
    WakeHook hook(shared, [&api, multi] { api.multi_wakeup(multi); });
    int running = 1;
    while (running > 0) {
      if (shared.abort) {
        code = CURLE_ABORTED_BY_CALLBACK;
        break;
      }
      if (api.multi_perform(multi, &running) != CURLM_OK) {
        code = CURLE_RECV_ERROR;
        break;
      }
      // Without this a finished transfer would still go into multi_poll, which with nothing left
      // to watch waits out its 200 ms.
      if (running == 0) break;
      api.multi_poll(multi, nullptr, 0, 200, nullptr);
    }
    int left = 0;
    // The transfer's own result arrives only as a message, which must be read before the handle is
    // removed. When the loop was left early and there is no message, the code set there stays.
    while (CURLMsg* msg = api.multi_info_read(multi, &left)) {
      if (msg->msg == CURLMSG_DONE) code = msg->data.result;
    }
  }
  api.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &out.responseCode);
  api.multi_remove_handle(multi, easy);
  api.multi_cleanup(multi);
  api.easy_cleanup(easy);
  api.slist_free_all(list);

  out.text = std::move(s.reply);
  // An abort wins over a reply that completed in the meantime.
  if (shared.abort) code = CURLE_ABORTED_BY_CALLBACK;
  switch (code) {
    case CURLE_OK:
      // Redirects are not followed, so a 302 ends as a ProtocolError with its status line as the
      // error.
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

const std::string& CurlUnavailable() { return curl().error; }

}  // namespace platform::http
