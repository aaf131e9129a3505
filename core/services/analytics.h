// What the foundation needs of analytics and platform services: analytics
// events and the current page, the analytics client's own operations, and
// the ads feature's popup. Implemented by services/ (OrvaneCore) and
// client/ (AdsManager).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/enums.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ref.h"

namespace core {

class AnalyticsServices {
 public:
  virtual ~AnalyticsServices() = default;
  // Queues an analytics event; `page`, `result` and `stringProperties` may be absent.
  virtual void LogEvent(const std::string& eventName, const std::optional<std::string>& page,
                        const nlohmann::json& customProperties, const std::optional<std::string>& result,
                        const std::optional<std::map<std::string, std::string>>& stringProperties) = 0;
  // Name of the current analytics page (a CurrentPage member name).
  virtual std::string GetCurrentPageString() const = 0;
};

// The in-house analytics client's own operations beside the event sink: the
// page it reports, its fixed events (page views, attribution mirrors, the
// match connection's events, offers) and what it tells the service of the
// device and player (registration, push token, push taps). Absent where no
// analytics client runs (the match server, most tests).
class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  virtual void SetCurrentPage(CurrentPage page) = 0;
  virtual CurrentPage GetCurrentPage() const = 0;
  // Queues "page_view" for `page`; "highest_trophy" is written into
  // `customProperties` (when given) and ends the event's properties.
  virtual void LogPageView(const std::string& page, nlohmann::json* customProperties) = 0;
  // Mirrors an install-attribution event as "af_" + name.
  virtual void LogAppsflyerEvent(const std::string& eventName,
                                 const std::map<std::string, std::string>& stringProperties) = 0;
  // One of the match connection's events by its operation name
  // ("ClientConnectedEvent", "ClientFinishEvent", ...); false for an unknown name.
  virtual bool ConnectionEvent(std::string_view operation) = 0;
  virtual void LogIAPImpression(const std::string& productID, const std::string& page,
                                const std::string& localizedTitle, const std::string& unitId,
                                const std::string& productType) = 0;
  virtual void LogIAPClicked(const std::string& productID, const std::string& page,
                             const std::string& localizedTitle, const std::string& unitId,
                             const std::string& productType) = 0;
  // Registers the device and player (retried until accepted); after every
  // main-menu data load.
  virtual void TrySendOrvaneUserData() = 0;
  virtual void SendDeviceToken(const std::string& deviceToken, const std::string& source) = 0;
  // The player opened the push message `messageId`.
  virtual void SendStatistics(const std::string& messageId) = 0;
  // A request failed on the certificate of `domainName`: sent at once.
  virtual void LogCertificateIssue(const std::string& domainName) = 0;
};

class AdsServices {
 public:
  virtual ~AdsServices() = default;
  virtual void SetAdNotLoadedPopup(platform::engine::Ref<platform::engine::Behaviour> adNotLoadedPopup) = 0;
};

}  // namespace core
