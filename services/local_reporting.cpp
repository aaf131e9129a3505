#include "services/local_reporting.h"

#include <fmt/format.h>

#include "core/service.h"
#include "platform/engine/runtime.h"

namespace services {

std::shared_ptr<LocalReporting> LocalReporting::Install(platform::engine::Runtime& runtime, bool print) {
  auto reporting = std::make_shared<LocalReporting>();
  reporting->print_ = print;
  core::Service<core::AnalyticsServices>::Provide(runtime, std::shared_ptr<core::AnalyticsServices>(reporting));
  core::Service<core::AttributionSdk>::Provide(runtime, std::shared_ptr<core::AttributionSdk>(reporting));
  core::Service<core::MilestoneSdk>::Provide(runtime, std::shared_ptr<core::MilestoneSdk>(reporting));
  core::Service<core::MobileAnalyticsSdk>::Provide(runtime, std::shared_ptr<core::MobileAnalyticsSdk>(reporting));
  core::Service<core::OnboardingFunnel>::Provide(runtime, std::shared_ptr<core::OnboardingFunnel>(reporting));
  core::Service<core::CrashReporter>::Provide(runtime, std::shared_ptr<core::CrashReporter>(reporting));
  return reporting;
}

void LocalReporting::Keep(Record record) {
  if (print_) fmt::print("report: {} {} {}\n", record.sink, record.name, record.values.dump());
  records.push_back(std::move(record));
}

void LocalReporting::LogEvent(const std::string& eventName, const std::optional<std::string>& page,
                              const nlohmann::json& customProperties, const std::optional<std::string>& result,
                              const std::optional<std::map<std::string, std::string>>& stringProperties) {
  nlohmann::json values = nlohmann::json::object();
  if (page) values["page"] = *page;
  if (!customProperties.is_null()) values["custom"] = customProperties;
  if (result) values["result"] = *result;
  if (stringProperties) values["strings"] = *stringProperties;
  Keep({"analytics", eventName, std::move(values)});
}

void LocalReporting::LogEvent(const std::string& eventName, const std::map<std::string, std::string>& values) {
  Keep({"attribution", eventName, values});
}

void LocalReporting::TrackEvent(const std::string& eventToken) {
  if (milestonesEnabled) Keep({"milestone", eventToken, nullptr});
}

void LocalReporting::SendLog(const std::string& eventName,
                             const std::vector<std::pair<std::string, nlohmann::json>>& parameters) {
  if (!mobileCollection) return;
  nlohmann::json values = nlohmann::json::array();
  for (const auto& [key, value] : parameters) values.push_back({key, value});
  Keep({"mobile", eventName, std::move(values)});
}

void LocalReporting::UAEvent(int32_t step) {
  // A one-way funnel: a step at or below the last one is not logged again.
  if (step <= lastFunnelStep) return;
  lastFunnelStep = step;
  Keep({"funnel", std::to_string(step), nullptr});
}

std::vector<LocalReporting::Record> LocalReporting::Of(const std::string& sink) const {
  std::vector<Record> out;
  for (const auto& r : records)
    if (r.sink == sink) out.push_back(r);
  return out;
}

}  // namespace services
