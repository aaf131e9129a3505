// What the foundation needs of the backend HTTP transport: the send of one
// diagnostic record to the backend's log endpoint.
// Implemented by backend/http (GatewayAPIManager over HTTPManager.EventLog).
#pragma once

#include <string>

#include "core/enums.h"
#include "platform/task/task.h"

namespace core {

// One diagnostic record as the backend's log endpoint takes it.
struct EventLogRecord {
  EventLogLevel level = EventLogLevel::Info;
  EventLogType type = EventLogType::None;
  std::string module;
  std::string exceptionMessage;
  std::string exceptionStackTrace;
  std::string backendResponse;
  std::string gameID;
  std::string userID;  // match server only; empty otherwise
};

class BackendEventLogSender {
 public:
  virtual ~BackendEventLogSender() = default;
  // PUT of the record to "/api/log", signed without the player token, 20 s
  // time-out; completes true when the backend accepted it.
  virtual platform::task::Task<bool> SendEventLog(EventLogRecord record) = 0;
};

}  // namespace core
