/*
 * Sends a web request and decides by polling whether to keep waiting for it or to swap it for a
 * copy. SendAndRetryWebRequest drives the cycle: send, start a detached speed sampler, then await
 * CheckDownloadAndUploadProgressAndDecideFinish, which runs the upload check inside its own loop.
 * True ends the cycle with the current request; false leads to an abort and, while copies remain,
 * a rebuilt request. Nothing is kept between calls: the sender and the checks share just the
 * request object, and the sampler works from its progress handle.
 */
#include "backend/http/reliable_http.h"

#include "backend/http/http_manager.h"
#include "core/event_logger.h"
#include "platform/task/awaitables.h"

namespace backend::http {

namespace {

using platform::http::Result;
using platform::http::WebRequest;
using platform::task::DelayKind;
using platform::task::Task;

// ConnectionError is not in this set: the checks answer it with false, so a copy can follow.
bool Final(Result r) { return r == Result::Success || r == Result::ProtocolError || r == Result::DataProcessingError; }

// The download sample: whole percent, or, for a reply without a length, a
// value that moves with every byte.
int64_t DownloadSample(const WebRequest& uwr) {
  // The two ranges do not overlap: percent gives 0 to 100, while the first byte of a reply without
  // a length already gives 101.
  if (uwr.downloadLengthKnown()) return static_cast<int64_t>(uwr.downloadProgress() * 100.0f);
  const uint64_t bytes = uwr.downloadedBytes();
  return bytes == 0 ? 0 : 100 + static_cast<int64_t>(bytes);
}

// The reference parameters are used across awaits, so the caller must keep them alive until this
// task ends. withHeader matters for GET alone; the PUT branch sets headers either way.
Task<std::shared_ptr<WebRequest>> Copy(HTTPManager& manager, const WebRequest& old, const std::string& path,
                                       const std::string& body, bool withToken, bool orvane, bool withHeader) {
  std::shared_ptr<WebRequest> copy;
  if (old.method() == "GET") {
    copy = WebRequest::Get(old.url());
    if (withHeader && withToken) {
      std::string noBody, noRefresh;
      auto headers = manager.SetHeadersAndMethod(*copy, std::move(noBody), std::move(noRefresh));
      co_await headers;
    } else if (withHeader) {
      manager.SetHeadersAndMethodWithoutToken(*copy, path, {});
    }
  } else {
    copy = WebRequest::Put(old.url(), body);
    if (withToken) {
      std::string noRefresh;
      auto headers = manager.SetHeadersAndMethod(*copy, body, std::move(noRefresh));
      co_await headers;
    } else {
      // The analytics signer belongs to its client; without it copies are signed as backend requests.
      if (orvane && manager.orvaneSigner) manager.orvaneSigner(*copy, path, body);
      else manager.SetHeadersAndMethodWithoutToken(*copy, path, body);
    }
  }
  copy->SetTimeout(old.timeout());
  if (!old.caFile().empty()) copy->SetCaFile(old.caFile());
  if (manager.requestObserver) manager.requestObserver(*copy);
  co_return copy;
}

// Samples one direction's byte count every second while `going` holds, then
// logs the speeds it saw (nothing when none).
template <class Going, class Count>
Task<void> SampleSpeed(const char* label, Going going, Count count) {
  std::string entries;
  uint64_t previous = 0;
  // Totals of 0, 1500, 1500 and 4000 on successive rounds log "1500B/s,2500B/s": a round without
  // change adds nothing.
  while (going()) {
    const uint64_t now = count();
    if (auto entry = ReliableHTTP::GetSpeedLog(now, previous)) entries += (entries.empty() ? "" : ",") + *entry;
    previous = now;
    co_await platform::task::Delay(1.0, DelayKind::Unscaled);
  }
  if (!entries.empty()) {
    core::KZEventLogger::EventLog(core::EventLogLevel::Info, core::EventLogType::None, "HTTPSpeedLog",
                                  std::string(label) + " Log Data -> " + entries, "", "");
  }
}

Task<void> SpeedSampler(WebRequest::Progress progress, bool upload) {
  if (upload) {
    // The lambdas refer to `progress` in this coroutine's frame; awaiting the sampler here keeps
    // that frame alive while they run.
    auto up = SampleSpeed("Upload", [&] { return !progress.disposed() && progress.upload() < 1.0f; },
                          [&] { return progress.uploadedBytes(); });
    co_await up;
  }
  auto down = SampleSpeed("Download", [&] { return !progress.disposed() && !progress.finished(); },
                          [&] { return progress.downloadedBytes(); });
  co_await down;
}

}  // namespace

Task<bool> ReliableHTTP::CheckUploadProgressAndDecideUploadFinish(WebRequest& uwr) {
  int tryAmount = 0;
  int last = 0;
  while (true) {
    if (uwr.uploadProgress() >= 1.0f) co_return true;
    // A stall at 0 matches the initial `last` at once, so it gives up after four waits, about 4 s.
    // A stall at 37 percent takes one wait more, because the first 37 resets the count. Samples
    // are whole percent, so smaller movement counts as none.
    if (tryAmount > tryLimitToAbort) co_return false;
    const int sample = static_cast<int>(uwr.uploadProgress() * 100.0f);
    co_await platform::task::Delay(uploadCheckInterval / 1000.0, DelayKind::Unscaled);
    if (sample == last) {
      ++tryAmount;
    } else {
      tryAmount = 0;
      last = sample;
    }
  }
}

Task<bool> ReliableHTTP::CheckDownloadAndUploadProgressAndDecideFinish(WebRequest& uwr, bool checkUploadHandler) {
  int tryAmount = 0;
  int64_t last = 0;
  while (true) {
    // The outcome is read before the limit, so a reply that lands during the last wait still
    // counts as finished.
    if (Final(uwr.result())) co_return true;
    if (uwr.result() == Result::ConnectionError) co_return false;
    if (tryAmount > tryLimitToAbort) co_return false;
    if (checkUploadHandler) {
      if (!co_await CheckUploadProgressAndDecideUploadFinish(uwr)) co_return false;
      // The upload check can last many seconds, and the request may have ended meanwhile; reading
      // the result again avoids another download wait.
      if (Final(uwr.result())) co_return true;
      if (uwr.result() == Result::ConnectionError) co_return false;
    }
    const int64_t sample = DownloadSample(uwr);
    co_await platform::task::Delay(checkInterval / 1000.0, DelayKind::Unscaled);
    if (sample == last) {
      ++tryAmount;
    } else {
      tryAmount = 0;
      last = sample;
    }
  }
}

// `path` and `body` are taken by value so that this coroutine's frame owns them while Copy refers
// to them.
Task<std::shared_ptr<WebRequest>> ReliableHTTP::SendAndRetryWebRequest(HTTPManager& manager,
                                                                       std::shared_ptr<WebRequest> uwr, std::string path,
                                                                       std::string body, bool withToken,
                                                                       bool orvaneRequest, bool withHeader) {
  const bool checkUploadHandler = !body.empty();
  (void)uwr->Send();
  LogConnectionSpeed(*uwr);
  if (co_await CheckDownloadAndUploadProgressAndDecideFinish(*uwr, checkUploadHandler)) co_return uwr;
  // `copies` allows a new copy at 0, 1 and 2 and stops at 3, so a request goes out at most four
  // times.
  for (int copies = 0;; ++copies) {
    if (copies == maxCopies) {
      uwr->Abort();
      co_await uwr->Send();  // already sent: waits for the aborted outcome
      co_return uwr;
    }
    uwr->Abort();
    // Copy reads the old request, so `uwr` may be reassigned only after this task has been
    // awaited.
    auto making = Copy(manager, *uwr, path, body, withToken, orvaneRequest, withHeader);
    auto copy = co_await making;
    uwr = std::move(copy);  // the replaced request is disposed here
    (void)uwr->Send();
    LogConnectionSpeed(*uwr);
    if (co_await CheckDownloadAndUploadProgressAndDecideFinish(*uwr, checkUploadHandler)) co_return uwr;
  }
}

void ReliableHTTP::LogConnectionSpeed(const WebRequest& uwr) {
  // Nothing waits for the sampler; its loops end once they see the transfer finished or the
  // request disposed.
  platform::task::Forget(SpeedSampler(uwr.progress(), uwr.method() != "GET"));
}

int ReliableHTTP::Digits_IfChain(uint64_t n) {
  // Starts at 1 so that 0 counts as one digit.
  int digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

std::optional<std::string> ReliableHTTP::GetSpeedLog(uint64_t first, uint64_t second) {
  if (first == second) return std::nullopt;
  // Taking the smaller from the larger keeps the unsigned result from wrapping, whichever order
  // the totals come in.
  const uint64_t diff = first > second ? first - second : second - first;
  const int digits = Digits_IfChain(diff);
  // Division drops the remainder: 9999 gives "9999B/s", 10000 gives "10KB/s" and 9999999 gives
  // "9999KB/s".
  if (digits <= 4) return std::to_string(diff) + "B/s";
  if (digits <= 7) return std::to_string(diff / 1000) + "KB/s";
  if (digits <= 10) return std::to_string(diff / 1000000) + "MB/s";
  if (digits <= 13) return std::to_string(diff / 1000000000ull) + "GB/s";
  return std::to_string(diff / 1000000000000ull) + "TB/s";
}

}  // namespace backend::http
