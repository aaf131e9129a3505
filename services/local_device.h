// Local stand-ins for what the client flow asks of the phone: the device's
// language and region, the store's install-referrer service, its in-app
// review, the tracking-permission screen and the browser. They answer at
// once and keep what was asked, so the desktop client and the tests use the
// same ones.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/services/device_services.h"

namespace platform::engine {
class Runtime;
}

namespace services {

class LocalDevice final : public core::DeviceLocale,
                          public core::InstallReferrerService,
                          public core::StoreReviewService,
                          public core::TrackingPermission,
                          public core::UrlOpener {
 public:
  struct Options {
    std::string language = "en", region = "US";
    // The store's referrer of this install; none: the service is not
    // available on this device and answers with an error.
    std::optional<std::string> installReferrer;
    std::string installVersion = "local";
    bool reviewRefused = false;  // the store refuses the review request
    // What stands for the browser (this desktop client has none): given
    // each address opened, after it is kept in `openedUrls`.
    std::function<void(const std::string& url)> browser = nullptr;
  };
  // Provides every service for `runtime` and returns the stand-in.
  static std::shared_ptr<LocalDevice> Install(platform::engine::Runtime& runtime, Options options);

  std::string LanguageCode() const override { return options.language; }
  std::string RegionCode() const override { return options.region; }
  platform::task::Task<core::InstallReferrerDetails> GetInstallReferrer() override;
  platform::task::Task<std::optional<std::string>> RequestReviewFlow() override;
  platform::task::Task<void> LaunchReviewFlow(const std::string& ticket) override;
  void RequestAuthorization() override { ++trackingRequests; }
  void OpenURL(const std::string& url) override;

  Options options;
  int referrerRequests = 0, reviewRequests = 0, trackingRequests = 0;
  std::vector<std::string> launchedReviews;  // the tickets the dialog was launched with
  std::vector<std::string> openedUrls;
};

// The two-letter language and region of a POSIX locale name ("de_DE.UTF-8"
// gives "de" and "DE"); "en" and "US" when it names neither ("C", "POSIX", "").
std::pair<std::string, std::string> LocaleFromPosixName(const std::string& name);

}  // namespace services
