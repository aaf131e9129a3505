// What the foundation needs of analytics and platform services: analytics
// events and the current page, and the ads feature's popup.
// Implemented by services/ (OrvaneCore, AdsManager).
#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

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

class AdsServices {
 public:
  virtual ~AdsServices() = default;
  virtual void SetAdNotLoadedPopup(platform::engine::Ref<platform::engine::Behaviour> adNotLoadedPopup) = 0;
};

}  // namespace core
