// Diagnostics: KZEventLogger, the one entry point for diagnostic records; the
// guard of backend calls (HandleException); FileLogger, the match server's
// log file; and the redaction of secrets applied to every record and line.
//
// Every record is written to the local log first (secrets redacted). It is
// then handed to the running role's backend sender: the client's flow
// controller when it exists, else the match server's backend client, else
// nowhere. Records are fire-and-forget, with no queue and no ordering.
#pragma once

#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/enums.h"
#include "platform/base/log.h"
#include "platform/engine/behaviour.h"
#include "platform/task/task.h"

namespace core {

// Replaces token, credential and password values (JSON fields, query
// parameters, "Bearer" headers) with "***".
std::string RedactSecrets(std::string_view text);

struct KZEventLogger {
  static void EventLog(EventLogLevel eventLogLevel, EventLogType eventLogType, std::string_view module,
                       std::string_view exceptionMessage = {}, std::string_view exceptionStackTrace = {},
                       std::string_view backendResponse = {});
  // Match server only.
  static void EventLogServerWithUserID(EventLogLevel eventLogLevel, EventLogType eventLogType, std::string_view module,
                                       std::string_view userID, std::string_view exceptionMessage = {},
                                       std::string_view exceptionStackTrace = {},
                                       std::string_view backendResponse = {});
  // Completes when the match server's send has completed; at once elsewhere.
  static platform::task::Task<void> EventLogAsync(EventLogLevel eventLogLevel, EventLogType eventLogType,
                                                  std::string module, std::string exceptionMessage = {},
                                                  std::string exceptionStackTrace = {},
                                                  std::string backendResponse = {});
  static void LogCertificateIssue(std::string_view endpoint);
};

// The guard of an asynchronous backend call: its result, or the result type's
// default (false, nothing) when it ends with any error. The swallowed error is
// written to the local log at warning level (never sent, so the logger cannot
// recurse) and the caller goes on.
template <class T>
platform::task::Task<T> HandleException(platform::task::Task<T> task) {
  std::string what;
  try {
    co_return co_await task;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown error";
  }
  platform::log::Warn("backend call failed: {}", RedactSecrets(what));
  co_return T{};
}

// Writes the console output of the match server to a file, one stamped line
// per message followed by its stack trace (an empty line when none).
class FileLogger : public platform::engine::Behaviour {
 public:
  static constexpr std::string_view kDefaultPathTemplate = "/local/game/serverlog-{0}.txt";

  static FileLogger* Instance();

  // Where the file goes; {0} is replaced by the port. Set before InitLogger
  // (the app takes it from its settings; the default is the hosting
  // service's folder).
  std::string pathTemplate{kDefaultPathTemplate};
  std::string path;

  // Match-server role only (elsewhere nothing): opens the file for appending
  // and starts copying every log message into it. False when it cannot open.
  bool InitLogger(int port);
  void PrintLogToFile(std::string_view logContent, std::string_view stackTrace, platform::log::Level logType);
  bool isOpen() const { return listener_ != 0; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::mutex mutex_;
  std::ofstream writer_;
  int listener_ = 0;
};

}  // namespace core
