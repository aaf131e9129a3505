// The phone SDKs the client flow reports to, beside the in-house analytics
// client (AnalyticsServices): the first install-attribution SDK (named
// events with text values), the second one (milestones by event token) and
// the mobile analytics SDK (named events with typed parameters, and its
// collection switch), and the crash reporter. Each takes the analytics id
// as the player's id at start-up. Implemented by the platform shell; local
// recording stand-ins in services/.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace core {

class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;
  virtual void LogEvent(const std::string& eventName, const std::map<std::string, std::string>& values) = 0;
  virtual void SetDebugMode(bool on) = 0;
  virtual void SetCustomerUserId(const std::string& id) = 0;
};

class MilestoneSdk {
 public:
  virtual ~MilestoneSdk() = default;
  virtual void TrackEvent(const std::string& eventToken) = 0;
  virtual void SetEnabled(bool on) = 0;
  virtual void SetDeviceToken(const std::string& token) = 0;
};

class MobileAnalyticsSdk {
 public:
  virtual ~MobileAnalyticsSdk() = default;
  virtual void SendLog(const std::string& eventName,
                       const std::vector<std::pair<std::string, nlohmann::json>>& parameters) = 0;
  virtual void SetCollectionEnabled(bool on) = 0;
  virtual void SetUserId(const std::string& id) = 0;
};

class CrashReporter {
 public:
  virtual ~CrashReporter() = default;
  virtual void SetUserIdentifier(const std::string& id) = 0;
};

}  // namespace core
