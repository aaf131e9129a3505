#include "services/local_device.h"

#include <cctype>

#include "core/service.h"
#include "platform/engine/runtime.h"

namespace services {

std::shared_ptr<LocalDevice> LocalDevice::Install(platform::engine::Runtime& runtime, Options options) {
  auto device = std::make_shared<LocalDevice>();
  device->options = std::move(options);
  core::Service<core::DeviceLocale>::Provide(runtime, std::shared_ptr<core::DeviceLocale>(device));
  core::Service<core::InstallReferrerService>::Provide(runtime, std::shared_ptr<core::InstallReferrerService>(device));
  core::Service<core::StoreReviewService>::Provide(runtime, std::shared_ptr<core::StoreReviewService>(device));
  core::Service<core::TrackingPermission>::Provide(runtime, std::shared_ptr<core::TrackingPermission>(device));
  core::Service<core::UrlOpener>::Provide(runtime, std::shared_ptr<core::UrlOpener>(device));
  return device;
}

void LocalDevice::OpenURL(const std::string& url) {
  openedUrls.push_back(url);
  if (options.browser) options.browser(url);
}

platform::task::Task<core::InstallReferrerDetails> LocalDevice::GetInstallReferrer() {
  ++referrerRequests;
  core::InstallReferrerDetails details;
  if (!options.installReferrer) {
    details.error = "FEATURE_NOT_SUPPORTED";
  } else {
    details.referrer = *options.installReferrer;
    details.installVersion = options.installVersion;
  }
  co_return details;
}

platform::task::Task<std::optional<std::string>> LocalDevice::RequestReviewFlow() {
  ++reviewRequests;
  if (options.reviewRefused) co_return std::nullopt;
  co_return "review-" + std::to_string(reviewRequests);
}

platform::task::Task<void> LocalDevice::LaunchReviewFlow(const std::string& ticket) {
  launchedReviews.push_back(ticket);
  co_return;
}

std::pair<std::string, std::string> LocaleFromPosixName(const std::string& name) {
  auto letters = [&](size_t at) {
    return at + 2 <= name.size() && std::isalpha(static_cast<unsigned char>(name[at])) &&
           std::isalpha(static_cast<unsigned char>(name[at + 1]));
  };
  std::pair<std::string, std::string> out{"en", "US"};
  if (!letters(0) || (name.size() > 2 && std::isalpha(static_cast<unsigned char>(name[2])))) return out;
  out.first = {static_cast<char>(std::tolower(name[0])), static_cast<char>(std::tolower(name[1]))};
  if (name.size() >= 5 && name[2] == '_' && letters(3) &&
      (name.size() == 5 || !std::isalpha(static_cast<unsigned char>(name[5])))) {
    out.second = {static_cast<char>(std::toupper(name[3])), static_cast<char>(std::toupper(name[4]))};
  }
  return out;
}

}  // namespace services
