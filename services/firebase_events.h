// FirebaseEvents: the one way code logs to the mobile analytics SDK (the
// Runtime's core::MobileAnalyticsSdk; nothing happens without one), and the
// one-way onboarding funnel: 67 numbered steps, each logged at most once per
// install and only above the highest step logged so far (kept under
// "firebaseUAEventIndex", through the PrefsManager when one exists).
//
// LocalMobileAnalytics is the SDK on the desktop: one JSON line per event in
// "mobile_analytics.jsonl" in the data folder; while collection is off an
// event's line says so ("collected": false) instead of being left out. OnboardingFunnelLog provides
// the funnel as core::OnboardingFunnel for the flow.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/backend_hooks.h"
#include "core/services/client_reporting.h"

namespace platform::engine {
class Runtime;
}

namespace services {

struct FirebaseEvents {
  using Parameters = std::vector<std::pair<std::string, nlohmann::json>>;
  static constexpr int32_t kFunnelSteps = 67;

  // All of these log to the current Runtime's SDK; names pass unchanged.
  static void SendLog(const std::string& eventName);
  static void SendLog(const std::string& eventName, const Parameters& parameters);
  static void SendLog(const std::string& eventName, const std::string& parameterName, double parameterValue);
  static void SendLog(const std::string& eventName, const std::string& parameterName, int32_t parameterValue);
  static void SendLog(const std::string& eventName, const std::string& parameterName, int64_t parameterValue);
  static void SendLog(const std::string& eventName, const std::string& parameterName,
                      const std::string& parameterValue);
  static void SendLog(const std::string& eventName, const std::string& parameterName, const char* parameterValue) {
    SendLog(eventName, parameterName, std::string(parameterValue));
  }

  // Logs "ua_event_<step>" with "page" when `eventIndex` is above the highest
  // step logged on this install, and remembers it.
  static void UAEvent(int32_t eventIndex);
  static void UAEvent(platform::engine::Runtime& runtime, int32_t eventIndex);
  // The funnel step's page name; "default" outside 0..66.
  static std::string_view FunnelPage(int32_t eventIndex);
};

class LocalMobileAnalytics final : public core::MobileAnalyticsSdk {
 public:
  static constexpr const char* kFileName = "mobile_analytics.jsonl";
  // Provides the SDK for `runtime`, writing to `file` (empty: the data folder's).
  static std::shared_ptr<LocalMobileAnalytics> Install(platform::engine::Runtime& runtime,
                                                       std::filesystem::path file = {});
  explicit LocalMobileAnalytics(std::filesystem::path file) : file_(std::move(file)) {}

  void SendLog(const std::string& eventName,
               const std::vector<std::pair<std::string, nlohmann::json>>& parameters) override;
  void SetCollectionEnabled(bool on) override { enabled_ = on; }
  void SetUserId(const std::string& id) override { userId_ = id; }
  const std::filesystem::path& file() const { return file_; }
  const std::string& userId() const { return userId_; }

 private:
  std::filesystem::path file_;
  std::string userId_;
  bool enabled_ = true, writeWarned_ = false;
};

// The funnel as the flow reaches it.
class OnboardingFunnelLog final : public core::OnboardingFunnel {
 public:
  static std::shared_ptr<OnboardingFunnelLog> Install(platform::engine::Runtime& runtime);
  explicit OnboardingFunnelLog(platform::engine::Runtime& runtime) : runtime_(runtime) {}
  void UAEvent(int32_t step) override { FirebaseEvents::UAEvent(runtime_, step); }

 private:
  platform::engine::Runtime& runtime_;
};

}  // namespace services
