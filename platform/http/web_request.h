// WebRequest: one HTTP request. The transfer runs on a worker thread; its
// outcome is published on the main thread through the Runtime's dispatcher,
// so game code reads a request's result, status and reply only between
// frames and never blocks on the network. It runs over libcurl, or over the
// lean transfer a program may choose for the whole process (UseTransfer):
// HTTP/1.1 on Boost.Asio and Beast, which opens OpenSSL only for https://.
// Both give the same results, texts and progress.
//
// Not for: retries, redirects, cookies or connection reuse (each request is
// its own transfer), or anything that knows the backend's rules.
//
// A request is made as PUT with a UTF-8 body or as GET; the method, headers
// and time-out may be changed until Send. Progress and byte counts may be
// read at any time (a sampler reads them while the transfer runs); Abort and
// Dispose are safe at any time, also while a sampler reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/task/task.h"

namespace platform::http {

enum class Result {
  InProgress,          // not sent yet, or the transfer is running
  Success,             // a 2xx reply was received
  ConnectionError,     // no reply: refused, time-out, abort, TLS failure, dropped
  ProtocolError,       // an HTTP status other than 2xx; error() is the status line
  DataProcessingError  // the reply could not be received whole or decoded
};

std::string_view ResultName(Result result);

// What a finished transfer left (filled on the worker, published on the main thread).
struct Outcome {
  Result result = Result::InProgress;
  long responseCode = 0;
  std::string error;   // status line ("HTTP/1.1 401 Unauthorized"), or the transport's text
  std::string text;    // the reply body
};

class WebRequest {
 public:
  // The error text of a certificate that cannot be verified.
  static constexpr std::string_view kCertificateError = "SSL CA certificate error";
  // Replies longer than this end in a data-processing error.
  static constexpr size_t kMaxReplyBytes = 16u << 20;

  static std::unique_ptr<WebRequest> Put(std::string url, std::string utf8Body);
  static std::unique_ptr<WebRequest> Get(std::string url);
  ~WebRequest();  // Dispose
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // ---- Before Send ----
  void SetMethod(std::string method) { method_ = std::move(method); }
  // Replaces a header of the same name (names compare case-insensitively).
  void SetRequestHeader(const std::string& name, std::string value);
  // Whole seconds; 0 means no limit.
  void SetTimeout(int seconds) { timeout_ = seconds; }
  // Trust this PEM file as certificate authority instead of the system's (tests).
  void SetCaFile(std::string path) { caFile_ = std::move(path); }

  // Starts the transfer (once). Main thread of a Runtime. The task completes
  // on that thread once the outcome is published; it never faults. The
  // transfer's library (libcurl, or OpenSSL for the lean transfer's https)
  // is opened on its first use in the process; when it cannot be used,
  // every request that needs it ends as a connection error that says why.
  platform::task::Task<void> Send();
  // Ends a running transfer as a connection error ("Request aborted"); nothing once finished.
  void Abort();

  // ---- Reading ----
  const std::string& url() const { return url_; }
  const std::string& method() const { return method_; }
  const std::string& body() const { return body_; }
  int timeout() const { return timeout_; }
  const std::string& caFile() const { return caFile_; }
  const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
  // Empty when absent.
  std::string GetRequestHeader(const std::string& name) const;
  bool isSent() const { return sent_; }
  bool isDone() const { return outcome_.result != Result::InProgress; }
  Result result() const { return outcome_.result; }
  long responseCode() const { return outcome_.responseCode; }
  const std::string& error() const { return outcome_.error; }
  const std::string& text() const { return outcome_.text; }
  // Any thread. 0..1; upload is 1 once the body is sent (and for no body).
  float uploadProgress() const;
  float downloadProgress() const;
  uint64_t uploadedBytes() const;
  uint64_t downloadedBytes() const;
  // Whether the reply announced its length (download progress means little without it).
  bool downloadLengthKnown() const;

  struct Shared;  // state the worker thread shares

  // A copyable view of the progress counts that stays valid after the
  // request is disposed (it then reads as disposed).
  class Progress {
   public:
    explicit Progress(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    bool disposed() const;
    bool finished() const;
    float upload() const;
    uint64_t uploadedBytes() const;
    uint64_t downloadedBytes() const;

   private:
    std::shared_ptr<Shared> shared_;
  };
  Progress progress() const { return Progress(shared_); }

 private:
  WebRequest(std::string url, std::string method, std::string body);
  std::string url_, method_, body_, caFile_;
  std::vector<std::pair<std::string, std::string>> headers_;
  int timeout_ = 0;
  bool sent_ = false;
  Outcome outcome_;
  std::shared_ptr<Shared> shared_;
  platform::task::Task<void> done_;
};

// How requests are carried. Curl: libcurl (the default). Lean: HTTP/1.1 on
// Boost.Asio and Beast, one connection per request, OpenSSL opened only for
// https:// (peer and host name verified against the system's authorities or
// the request's CA file); no proxies, redirects or content decoding.
enum class Transfer { Curl, Lean };
// Any thread; each request takes the choice current at its Send.
void UseTransfer(Transfer transfer);
Transfer CurrentTransfer();

// Waits (bounded) for worker threads still running at process exit.
void WaitForWorkers(double seconds);
// Transfers whose worker thread still runs (any thread).
int ActiveTransfers();

}  // namespace platform::http
