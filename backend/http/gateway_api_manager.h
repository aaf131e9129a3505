// GatewayAPIManager: the client of the backend gateway itself: the one-way
// latency probe ("/health") and the transport of diagnostic events to
// "/api/log". It is the foundation's backend event-log sender.
#pragma once

#include <string>

#include "backend/http/http_manager.h"
#include "core/services/backend_http.h"

namespace backend::http {

class GatewayAPIManager : public core::BackendEventLogSender {
 public:
  explicit GatewayAPIManager(HTTPManager& httpManager);
  HTTPManager& _httpManager;
  std::string endPoint;

  void SetEnvironment();
  // Half the round trip of "/health" in ms, or -1 when it failed.
  platform::task::Task<int32_t> OneWayLatencyMSCheck();
  // Posts one event; an empty message becomes "Page: " and the analytics page.
  void EventLogDontCall(core::EventLogLevel eventLogLevel, core::EventLogType eventLogType, std::string module,
                        std::string exceptionMessage, std::string exceptionStackTrace, std::string backendResponse,
                        std::string gameID);
  platform::task::Task<bool> SendEventLog(core::EventLogRecord record) override;
};

}  // namespace backend::http
