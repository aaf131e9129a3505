// OrvaneCore's registration of the device and player, the conversion run, the
// push token and push taps.
#include <fmt/format.h>

#include <functional>

#include "core/device_identity.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/device_services.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "services/firebase_events.h"
#include "services/orvane_core.h"

namespace services {

namespace {

using Json = nlohmann::ordered_json;
using core::EventLogLevel;
using core::EventLogType;

// A failure whose transfer never finished is a warning at "<location>InProgress".
void LogFailure(EventLogLevel level, const std::string& location, const std::string& error, std::string message,
                std::string stack, std::string response) {
  const bool inProgress = error == "In Progress";
  core::KZEventLogger::EventLog(inProgress ? EventLogLevel::Warning : level, EventLogType::Error,
                                inProgress ? location + "InProgress" : location, message, stack, response);
}

}  // namespace

Json OrvaneUserData::ToJson() const {
  return Json{{"user_id", user_id},
              {"app_id", app_id},
              {"adjust_id", adjust_id},
              {"version", version},
              {"language", language},
              {"device_region", device_region},
              {"vendor_id", vendor_id},
              {"mobile_brand_name", mobile_brand_name ? Json(*mobile_brand_name) : Json(nullptr)},
              {"mobile_os_hardware_model", mobile_os_hardware_model},
              {"operating_system", operating_system},
              {"operating_system_version", operating_system_version},
              {"account_id", account_id},
              {"tracker_name", tracker_name},
              {"request_index", request_index},
              {"request_id", request_id},
              {"properties",
               Json{{"user_name", properties.user_name},
                    {"max_trophy", properties.max_trophy},
                    {"max_arena", properties.max_arena},
                    {"gold_balance", properties.gold_balance},
                    {"creation_date", properties.creation_date}}}};
}

void OrvaneCore::InitializeUserData() {
  auto& d = _OrvaneUserData;
  d.user_id = core::DeviceUID::GetDeviceUID(runtime_);
  d.app_id = options_.appId;
  d.version = options_.version;
  auto* locale = core::Service<core::DeviceLocale>::Get(runtime_);
  d.language = {runtime_.settings().GetString("systemLanguage", locale ? locale->LanguageCode() : "en")};
  d.device_region = runtime_.settings().GetString("deviceRegion", locale ? locale->RegionCode() : "US");
  d.mobile_os_hardware_model = options_.deviceModel;
  d.operating_system = "Android";
  d.operating_system_version = options_.operatingSystem;
}

void OrvaneCore::UpdateUserData() {
  const std::string device = core::DeviceUID::GetDeviceUID(runtime_);
  if (!device.empty()) _OrvaneUserData.vendor_id = device;
  core::User* user = core::User::Instance();
  _OrvaneUserData.account_id = user ? user->UserID() : std::string();
}

nlohmann::json OrvaneCore::ConversionProperty() const {
  // No conversion data yet: the key is absent (a null value is dropped).
  return conversionData ? nlohmann::json{{"conversion_data", *conversionData}}
                        : nlohmann::json{{"conversion_data", nullptr}};
}

void OrvaneCore::TrySendOrvaneUserData() { StartRegistration(true); }

void OrvaneCore::StartRegistration(bool funnel) {
  if (funnel) FirebaseEvents::UAEvent(runtime_, 50);
  LogEvent("orvane_user_data_call", std::nullopt, ConversionProperty(), std::nullopt, std::nullopt);
  // A call while one run already waits joins that run: it registers the
  // newest data anyway, and calls during a long outage must not pile up.
  if (registrationQueued_) {
    queuedRunFunnel_ = queuedRunFunnel_ || funnel;
    return;
  }
  registrationQueued_ = true;
  queuedRunFunnel_ = funnel;
  registrationMain_ = RegistrationRun(registrationMain_, conversionMain_, false, funnel);
}

void OrvaneCore::TrySendConversionDataForOrvane(const std::string& data) {
  conversionData = data;
  LogEvent("orvane_conversion_data_call", std::nullopt, ConversionProperty(), std::nullopt, std::nullopt);
  if (conversionQueued_) return;
  conversionQueued_ = true;
  conversionMain_ = RegistrationRun(conversionMain_, registrationMain_, true, false);
}

platform::task::Task<void> OrvaneCore::RegistrationRun(platform::task::Task<void> previous,
                                                       platform::task::Task<void> other, bool withConversion,
                                                       bool funnel) {
  auto alive = alive_;
  if (previous.IsValid() && !previous.IsCompleted()) {
    auto wait = platform::task::Catch(std::move(previous));
    co_await wait;
  }
  if (!*alive) co_return;
  (withConversion ? conversionQueued_ : registrationQueued_) = false;
  if (!withConversion) {
    funnel = funnel || queuedRunFunnel_;
    queuedRunFunnel_ = false;
  }
  // A registration and a conversion run wait for each other.
  if (other.IsValid() && !other.IsCompleted()) {
    auto wait = platform::task::Catch(std::move(other));
    co_await wait;
  }
  if (!*alive) co_return;
  auto run = SendRegistration(withConversion, funnel);
  co_await run;
}

OrvaneCore::PauseAwaiter OrvaneCore::Pause(double seconds) {
  return PauseAwaiter(*this, runtime_.time().unscaledTime() + seconds);
}

platform::task::Task<void> OrvaneCore::SendRegistration(bool withConversion, bool funnel) {
  auto alive = alive_;
  const std::string location = withConversion ? "OrvaneConversionData" : "OrvaneUserData";
  core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, location,
                                withConversion ? "OrvaneCore: will send conversion data" : "OrvaneCore: will send user",
                                "", "");
  int& counter = withConversion ? conversionDataRetryAmount : orvaneUserDataRetryAmount;
  const double pause = withConversion ? options_.conversionRetrySeconds : options_.registrationRetrySeconds;
  if (withConversion && counter >= 1) {
    co_await Pause(pause);
    if (!*alive) co_return;
  }
  bool sent = false;
  while (counter < kRegistrationAttempts) {
    ++counter;
    auto attempt = platform::task::Catch(OrvaneUserData(withConversion));
    const std::optional<bool> result = co_await attempt;
    if (!*alive) co_return;
    if (result.value_or(false)) {
      sent = true;
      break;
    }
    if (counter >= kRegistrationAttempts) break;
    co_await Pause(pause);
    if (!*alive) co_return;
  }
  if (!sent) {
    platform::log::Warn("OrvaneCore: {} gave up after {} attempts", location, counter);
  }
  if (funnel) FirebaseEvents::UAEvent(runtime_, sent ? 52 : 51);
  counter = 0;
}

platform::task::Task<bool> OrvaneCore::OrvaneUserData(bool withConversion) {
  auto alive = alive_;
  const int64_t start = runtime_.EpochMilliseconds();
  UpdateUserData();
  auto& d = _OrvaneUserData;
  if (core::User* user = core::User::Instance()) {
    d.properties.user_name = user->UserName;
    d.properties.max_trophy = std::to_string(user->HighestTrophy);
    d.properties.gold_balance = std::to_string(user->Gold);
    d.properties.creation_date = std::to_string(user->CreateDate);
  }
  d.properties.max_arena.clear();
  // No attribution SDK supplies an advertising id or tracker name here.
  d.adjust_id = options_.advertisingId;
  d.tracker_name = options_.trackerName;
  if (conversionData && !conversionData->empty() && (withConversion || *conversionData != "Organic"))
    d.tracker_name = *conversionData;
  ++requestIndex;
  d.request_index = requestIndex;
  d.request_id = NewGuid();
  const int32_t index = d.request_index;
  const std::string id = d.request_id;
  const std::string body = d.ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::string location = withConversion ? "OrvaneConversionData" : "OrvaneUserData";
  const std::string prefix = withConversion ? "orvane_conversion_data" : "orvane_user_data";
  const int& counter = withConversion ? conversionDataRetryAmount : orvaneUserDataRetryAmount;
  auto eventProps = [this, index, id](nlohmann::json extra) {
    nlohmann::json p = ConversionProperty();
    p["request_index"] = index;
    p["request_id"] = id;
    for (auto& [k, v] : extra.items()) p[k] = v;
    return p;
  };
  const size_t bytes = body.size();
  // Named locals: GCC 12 destroys temporaries of a co_await operand twice.
  std::function<void()> onSuccess = [this, alive, withConversion, index, id, location, prefix, eventProps, &counter] {
        if (!*alive) return;
        platform::log::Info("{}", withConversion ? "OrvaneCore: User with conversiondata Send Successfully"
                                                 : "OrvaneCore: User Send Successfully");
        LogEvent(prefix + "_success", std::nullopt, eventProps(nlohmann::json::object()), std::nullopt, std::nullopt);
        core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, location,
                                      fmt::format("Orvane User Send ready, Request index: {} Request id {} --- on {} try.",
                                                  index, id, counter),
                                      "", "");
      };
  std::function<void(std::string, std::string)> onFailure = [this, alive, withConversion, start, index, id, bytes, location, prefix, eventProps, &counter](
          std::string error, std::string message) {
        if (!*alive) return;
        platform::log::Warn("{}{} message: {}",
                            withConversion ? "OrvaneCore: Error sending user with conversiondata: "
                                           : "OrvaneCore: Error sending user: ",
                            error, message);
        LogEvent(prefix + "_fail", std::nullopt, eventProps({{"error", error}, {"message", message}}), std::nullopt,
                 std::nullopt);
        // The body names the player: the record carries its size only.
        LogFailure(EventLogLevel::Fatal, location, error,
                   fmt::format("Time passed: {} OrvaneCore: Error sending user : {}",
                               runtime_.EpochMilliseconds() - start, error),
                   fmt::format("Bytes: {}", bytes),
                   fmt::format(" message: {} Request index: {} Request id {} --- on {} try.", message, index, id,
                               counter));
      };
  auto post = SignedPostRequestToPath("/user/android", body, std::move(onSuccess), std::move(onFailure));
  const bool ok = co_await post;
  co_return ok;
}

void OrvaneCore::SendDeviceToken(const std::string& deviceToken, const std::string& source) {
  const int64_t start = runtime_.EpochMilliseconds();
  const std::string body =
      Json{{"user_id", core::DeviceUID::GetDeviceUID(runtime_)},
           {"app_id", options_.appId},
           {"device_token", deviceToken},
           {"is_sandbox_device_token", options_.sandboxPushToken}}
          .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  auto alive = alive_;
  const size_t bytes = body.size();
  // The token is a credential for pushing to this phone: it never reaches a log.
  platform::task::Forget(SignedPostRequestToPath(
      "/user/android", body,
      [alive, source] {
        if (!*alive) return;
        platform::log::Info("OrvaneCore: Device Token Send Successfully.");
        core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "OrvaneDeviceToken",
                                      "OrvaneCore: Device Token Send Successfully. Source: " + source, "", "");
      },
      [this, alive, start, source, bytes](std::string error, std::string message) {
        if (!*alive) return;
        platform::log::Warn("OrvaneCore: Error sending device token: {} message: {}", error, message);
        LogFailure(EventLogLevel::Fatal, "OrvaneDeviceToken", error,
                   fmt::format("Time passed: {} OrvaneCore: Error sending device token: {} Source: {}",
                               runtime_.EpochMilliseconds() - start, error, source),
                   fmt::format("Bytes: {}", bytes), " message: " + message);
      }));
}

void OrvaneCore::SendStatistics(const std::string& messageId) {
  const int64_t start = runtime_.EpochMilliseconds();
  const std::string body = Json{{"app_id", options_.appId},
                                {"message_id", messageId},
                                {"user_id", core::DeviceUID::GetDeviceUID(runtime_)},
                                {"ab_type", ""}}
                               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  auto alive = alive_;
  const size_t bytes = body.size();
  platform::task::Forget(SignedPostRequestToPath(
      "/notification/click", body,
      [alive] {
        if (!*alive) return;
        platform::log::Info("OrvaneCore: Statistics Send Successfully");
        core::KZEventLogger::EventLog(EventLogLevel::Info, EventLogType::None, "OrvaneStatistics",
                                      "OrvaneCore: Statistics Send Successfully.", "", "");
      },
      [this, alive, start, bytes](std::string error, std::string message) {
        if (!*alive) return;
        platform::log::Warn("OrvaneCore: Error sending statistics: {} message: {}", error, message);
        LogFailure(EventLogLevel::Important, "OrvaneStatistics", error,
                   fmt::format("Time passed: {} OrvaneCore: Error sending statistics: {}",
                               runtime_.EpochMilliseconds() - start, error),
                   fmt::format("Bytes: {}", bytes), " message: " + message);
      }));
}

}  // namespace services
