/*
 * Times a health request and posts diagnostic events, both through the HTTPManager it refers to.
 * The address is copied once in the constructor and reused by each call. Events go out either
 * unawaited or with a bool telling whether the backend accepted them.
 */
#include "backend/http/gateway_api_manager.h"

#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"

namespace backend::http {

GatewayAPIManager::GatewayAPIManager(HTTPManager& httpManager) : _httpManager(httpManager) { SetEnvironment(); }

// endPoint is a copy, so a later change of environment or domain index takes effect here only
// after another call.
void GatewayAPIManager::SetEnvironment() { endPoint = _httpManager.BaseAddress(); }

platform::task::Task<int32_t> GatewayAPIManager::OneWayLatencyMSCheck() {
  const int64_t t0 = _httpManager.NowMilliseconds();
  auto probe = core::HandleException(_httpManager.SuccessGetRequest(endPoint, "/health"));
  const bool ok = co_await probe;
  if (!ok) co_return -1;
  // Half the round trip, with the fraction cut off: 85 ms gives 42.
  co_return static_cast<int32_t>(static_cast<float>(_httpManager.NowMilliseconds() - t0) * 0.5f);
}

void GatewayAPIManager::EventLogDontCall(core::EventLogLevel level, core::EventLogType type, std::string module,
                                         std::string message, std::string stack, std::string response,
                                         std::string gameID) {
  if (message.empty()) {
    if (auto* analytics = core::Service<core::AnalyticsServices>::Get()) message = "Page: " + analytics->GetCurrentPageString();
  }
  platform::task::Forget(core::HandleException(_httpManager.EventLog(endPoint, "/api/log", level, type, std::move(module),
                                                                     std::move(message), std::move(stack),
                                                                     std::move(response), std::move(gameID))));
}

platform::task::Task<bool> GatewayAPIManager::SendEventLog(core::EventLogRecord r) {
  std::optional<std::string> user;
  // An empty id leaves the optional unset, so that EventLog picks the id itself.
  if (!r.userID.empty()) user = r.userID;
  auto call = core::HandleException(
      _httpManager.EventLog(endPoint, "/api/log", r.level, r.type, r.module, r.exceptionMessage, r.exceptionStackTrace,
                            r.backendResponse, r.gameID, user));
  const Answer answer = co_await call;
  // WebRequestResult names an answer "data" only for a successful envelope with data; a "message"
  // or empty answer gives false.
  co_return answer && answer->name == "data";
}

}  // namespace backend::http
