// Local stand-ins for the analytics client and the phone SDKs the flow
// reports to: every event is kept in order (and, when asked, printed), and
// the analytics collection switch is honoured. Installed for the Runtime
// by the desktop client and the tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/analytics.h"
#include "core/services/backend_hooks.h"
#include "core/services/client_reporting.h"

namespace platform::engine {
class Runtime;
}

namespace services {

class LocalReporting final : public core::AnalyticsServices,
                             public core::AttributionSdk,
                             public core::MilestoneSdk,
                             public core::MobileAnalyticsSdk,
                             public core::OnboardingFunnel,
                             public core::CrashReporter {
 public:
  struct Record {
    std::string sink;  // "analytics", "attribution", "milestone", "mobile", "funnel", "crash"
    std::string name;
    nlohmann::json values;
  };
  // Provides every sink for `runtime` and returns the recorder.
  static std::shared_ptr<LocalReporting> Install(platform::engine::Runtime& runtime, bool print = false);

  void LogEvent(const std::string& eventName, const std::optional<std::string>& page,
                const nlohmann::json& customProperties, const std::optional<std::string>& result,
                const std::optional<std::map<std::string, std::string>>& stringProperties) override;
  std::string GetCurrentPageString() const override { return currentPage; }
  void LogEvent(const std::string& eventName, const std::map<std::string, std::string>& values) override;
  void SetDebugMode(bool on) override { attributionDebug = on; }
  void SetCustomerUserId(const std::string& id) override { Keep({"attribution", "customer_user_id", id}); }
  void SetDeviceToken(const std::string& token) override { Keep({"milestone", "device_token", token}); }
  void SetUserId(const std::string& id) override { Keep({"mobile", "user_id", id}); }
  void SetUserIdentifier(const std::string& id) override { Keep({"crash", "user_id", id}); }
  void TrackEvent(const std::string& eventToken) override;
  void SetEnabled(bool on) override { milestonesEnabled = on; }
  void SendLog(const std::string& eventName,
               const std::vector<std::pair<std::string, nlohmann::json>>& parameters) override;
  void SetCollectionEnabled(bool on) override { mobileCollection = on; }
  void UAEvent(int32_t step) override;

  // The records of one sink, in order.
  std::vector<Record> Of(const std::string& sink) const;

  std::vector<Record> records;
  std::string currentPage = "MainMenu";
  bool attributionDebug = false, milestonesEnabled = true, mobileCollection = true;
  int32_t lastFunnelStep = -1;

 private:
  void Keep(Record record);
  bool print_ = false;
};

}  // namespace services
