// ReliableHTTP: sends a prepared request and watches it. A connection error,
// or progress that stands still for more than three samples (upload every
// 1 s, download every 2 s on the Runtime's unscaled clock), replaces it by a
// fresh copy (same address, body and time-out; headers made again: the
// current access token or a new signature), at most three copies; the last
// one is then aborted and returned. A success, protocol or data-processing
// error is final. A reply without a length counts as moving while its bytes
// arrive. Beside every transfer a sampler logs the transfer speed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/http/web_request.h"
#include "platform/task/task.h"

namespace backend::http {

class HTTPManager;

struct ReliableHTTP {
  static constexpr int checkInterval = 2000;        // ms between download samples
  static constexpr int uploadCheckInterval = 1000;  // ms between upload samples
  static constexpr int tryLimitToAbort = 3;
  static constexpr int maxCopies = 3;

  // `uwr` is fully prepared and not sent. Returns the request to read (the
  // first or the last copy); replaced requests are disposed.
  static platform::task::Task<std::shared_ptr<platform::http::WebRequest>> SendAndRetryWebRequest(
      HTTPManager& manager, std::shared_ptr<platform::http::WebRequest> uwr, std::string path, std::string body,
      bool withToken, bool orvaneRequest, bool withHeader);

  static platform::task::Task<bool> CheckDownloadAndUploadProgressAndDecideFinish(platform::http::WebRequest& uwr,
                                                                                  bool checkUploadHandler);
  static platform::task::Task<bool> CheckUploadProgressAndDecideUploadFinish(platform::http::WebRequest& uwr);
  // Starts the background speed sampler; returns at once.
  static void LogConnectionSpeed(const platform::http::WebRequest& uwr);
  // "<n><unit>" for the byte difference of one second, nothing when equal.
  static std::optional<std::string> GetSpeedLog(uint64_t first, uint64_t second);
  static int Digits_IfChain(uint64_t n);
};

}  // namespace backend::http
