// What the client flow asks of the phone itself: the device's language and
// region, the store's install-referrer service, the store's in-app review,
// the platform's tracking-permission screen and its browser.
// Implemented by the platform shell; local stand-ins in client/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/task/task.h"

namespace core {

// The device's culture.
class DeviceLocale {
 public:
  virtual ~DeviceLocale() = default;
  // Two-letter codes, for example "en" and "US".
  virtual std::string LanguageCode() const = 0;
  virtual std::string RegionCode() const = 0;
};

// One answer of the store's install-referrer service.
struct InstallReferrerDetails {
  std::optional<std::string> error;  // the service could not answer (its response code's name)
  std::string referrer;              // empty: the answer carries none
  int64_t referrerClickTimestampSeconds = 0, installBeginTimestampSeconds = 0;
  std::string installVersion;
};

class InstallReferrerService {
 public:
  virtual ~InstallReferrerService() = default;
  virtual platform::task::Task<InstallReferrerDetails> GetInstallReferrer() = 0;
};

// The store's in-app review: a ticket is requested first, then the review
// dialog is launched with it.
class StoreReviewService {
 public:
  virtual ~StoreReviewService() = default;
  // The review ticket; none when the store refused the request.
  virtual platform::task::Task<std::optional<std::string>> RequestReviewFlow() = 0;
  // Ends once the store reports the review flow done.
  virtual platform::task::Task<void> LaunchReviewFlow(const std::string& ticket) = 0;
};

// The platform's tracking-permission screen (asked once the ad SDK starts).
class TrackingPermission {
 public:
  virtual ~TrackingPermission() = default;
  virtual void RequestAuthorization() = 0;
};

// The platform's browser (and store app): the one way out of the app for a
// web page, a store page or a help page. Callers check what they may open
// (the menu's links take only absolute http and https addresses).
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void OpenURL(const std::string& url) = 0;
};

// The system clipboard (the window's); without one a copy is only printed.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void SetText(const std::string& text) = 0;
};

}  // namespace core
