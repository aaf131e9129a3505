// OrvaneCore: the client of the in-house analytics service. One instance
// lives for the whole run of the client (Install makes it and provides it as
// the Runtime's core::AnalyticsServices). It builds events with typed
// properties, queues them in `eventBacklog` and sends the backlog in signed
// batches to the gateway's "/log/android": every 5 s, when the 101st event is
// queued, on focus loss and on pause.
//
// Nothing queued is lost to a crash or an outage: the backlog and the
// batches in flight are kept in a file beside the settings store (written
// whole through a temporary file at the end of a frame that changed them);
// a batch leaves it only once the gateway accepted it, and a failed batch
// goes back behind the events queued meanwhile. The backlog is capped: past
// `maxBacklog` the oldest events are dropped and counted. After a failure,
// or while a batch is in flight, only the timer starts a batch, so an outage
// costs one request per tick.
//
// It also tells the service who the device and the player are: the
// registration run (retried every 3 s, 100 attempts; at most one run waits
// behind the running one), the conversion run, the push token and push taps,
// all signed the same way and numbered with the batches' `request_index`.
// The records it logs carry sizes, indexes and ids, never a body or a token.
// Main thread only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/http/key_generator.h"
#include "core/enums.h"
#include "core/services/analytics.h"
#include "platform/base/random.h"
#include "platform/task/task.h"

namespace backend::http {
struct BackendSettings;
}
namespace platform::engine {
class Runtime;
struct AppEvent;
}  // namespace platform::engine
namespace platform::http {
class WebRequest;
}

namespace services {

struct IntProperty {
  int32_t int_value = 0;
};
struct FloatProperty {
  float float_value = 0;
};
struct StringProperty {
  std::string string_value;
};
struct TripleProperty {
  float float_value = 0;
  int32_t int_value = 0;
  std::string string_value;
};
using PropertyBase = std::variant<IntProperty, FloatProperty, StringProperty, TripleProperty>;

struct CustomProperty {
  std::string key;
  PropertyBase value;
  bool operator==(const CustomProperty&) const = default;
};
inline bool operator==(const IntProperty& a, const IntProperty& b) { return a.int_value == b.int_value; }
inline bool operator==(const FloatProperty& a, const FloatProperty& b) { return a.float_value == b.float_value; }
inline bool operator==(const StringProperty& a, const StringProperty& b) { return a.string_value == b.string_value; }
inline bool operator==(const TripleProperty& a, const TripleProperty& b) {
  return a.float_value == b.float_value && a.int_value == b.int_value && a.string_value == b.string_value;
}

// One analytics event; its JSON keys are the field names, in this order.
struct OrvaneEvent {
  std::string type = "event";
  std::string app_id;
  std::string version;
  std::optional<std::string> result;
  std::string session_id;
  std::optional<std::string> event_group;
  std::string event_name;
  int64_t event_time = 0;  // UTC epoch ms when built
  int32_t duration = 0;
  std::optional<std::string> page;
  std::optional<std::string> adjust_event_id;
  std::vector<CustomProperty> properties;
  std::string user_id;  // the device identifier once stamped with an account

  nlohmann::ordered_json ToJson() const;
  // Throws nlohmann::json::exception (or std::invalid_argument) on a record of another shape.
  static OrvaneEvent FromJson(const nlohmann::json& j);
};

// The device record of the registration; JSON keys = field names, in order.
struct UserData {
  std::string user_id, app_id, adjust_id, version;
  std::vector<std::string> language;
  std::string device_region, vendor_id;
  std::optional<std::string> mobile_brand_name;
  std::string mobile_os_hardware_model, operating_system = "Android", operating_system_version, account_id,
      tracker_name;
  int32_t request_index = 0;
  std::string request_id;
};
// All texts, numbers included.
struct OrvaneUserProperties {
  std::string user_name, max_trophy, max_arena, gold_balance, creation_date;
};
struct OrvaneUserData : UserData {
  OrvaneUserProperties properties;
  nlohmann::ordered_json ToJson() const;
};

class OrvaneCore final : public core::AnalyticsServices, public core::AnalyticsClient {
 public:
  struct Options {
    std::string gatewayBaseURL;        // "/log/android" is appended
    std::string apiKey;                // "authorization"
    backend::http::SigningKeys keys;   // orvanePrivateKey signs, orvaneString makes session ids
    std::string appId, version;
    core::KZEnvironment environment = core::KZEnvironment::TEST;
    std::string caFile;                // trusted certificate authority (tests); empty: the system's
    std::filesystem::path backlogFile; // empty: "analytics_backlog.json" in the Runtime's data folder
    size_t maxBacklog = 1000;          // events kept at most (batches in flight included)
    double flushSeconds = 5;           // the flush timer's period (unscaled seconds)
    int timeoutSeconds = 30;
    double registrationRetrySeconds = 3;  // between registration attempts
    double conversionRetrySeconds = 5;
    bool sandboxPushToken = true;         // a developer build's push token
    std::string deviceModel, operatingSystem;      // the device record's model and system texts
    std::string advertisingId, trackerName;        // the attribution SDK's, when one supplies them
  };
  static constexpr int kRegistrationAttempts = 100;
  static constexpr size_t kFlushAbove = 100;        // a backlog larger than this is sent at once
  static constexpr int64_t kSessionRenewMs = 120000;  // background time that starts a new session

  // The gateway, keys and identifiers of the settings' current environment.
  static Options FromSettings(const backend::http::BackendSettings& settings);
  // Makes the core, provides it as `runtime`'s analytics service and runs its
  // start-up. The caller owns it and lets it go before the Runtime (its
  // destructor withdraws the service and writes what is left).
  static std::shared_ptr<OrvaneCore> Install(platform::engine::Runtime& runtime, Options options);
  OrvaneCore(platform::engine::Runtime& runtime, Options options);
  ~OrvaneCore() override;
  OrvaneCore(const OrvaneCore&) = delete;
  OrvaneCore& operator=(const OrvaneCore&) = delete;

  // Start-up: the timer, "InstallDate", "app_start", the device id handed to
  // the SDKs and a registration run. Once. The core starts before the boot
  // scene reports the onboarding funnel's first step, so its start-up reports
  // no funnel steps: the one-way funnel would skip the whole sign-in
  // otherwise. The flow's own registration after the menu data reports them.
  void Start();

  // ---- core::AnalyticsServices ----
  void LogEvent(const std::string& eventName, const std::optional<std::string>& page,
                const nlohmann::json& customProperties, const std::optional<std::string>& result,
                const std::optional<std::map<std::string, std::string>>& stringProperties) override;
  std::string GetCurrentPageString() const override;

  // ---- core::AnalyticsClient: the catalogue ----
  void SetCurrentPage(core::CurrentPage page) override { currentPage = page; }
  core::CurrentPage GetCurrentPage() const override { return currentPage; }
  void LogPageView(const std::string& page, nlohmann::json* customProperties) override;
  void LogAppsflyerEvent(const std::string& eventName,
                         const std::map<std::string, std::string>& stringProperties) override;
  bool ConnectionEvent(std::string_view operation) override;
  void LogIAPImpression(const std::string& productID, const std::string& page, const std::string& localizedTitle,
                        const std::string& unitId, const std::string& productType) override;
  void LogIAPClicked(const std::string& productID, const std::string& page, const std::string& localizedTitle,
                     const std::string& unitId, const std::string& productType) override;
  // Sends the event at once in a batch of its own; back into the backlog when that fails.
  void LogEventDirectly(const std::string& eventName, const std::optional<std::string>& page,
                        const nlohmann::json& customProperties, const std::optional<std::string>& result,
                        const std::optional<std::map<std::string, std::string>>& stringProperties);
  void LogCertificateIssue(const std::string& domainName) override;

  // ---- core::AnalyticsClient: registration, push token, push taps ----
  void TrySendOrvaneUserData() override;
  void TrySendConversionDataForOrvane(const std::string& conversionData);
  void SendDeviceToken(const std::string& deviceToken, const std::string& source) override;
  void SendStatistics(const std::string& messageId) override;
  // One registration attempt; true once accepted.
  platform::task::Task<bool> OrvaneUserData(bool withConversion);
  // True while a registration run runs or waits.
  bool RegistrationPending() const { return registrationMain_.IsValid() && !registrationMain_.IsCompleted(); }
  // Runs waiting out the pause after a failed attempt.
  size_t PausedRuns() const { return pauses_.size(); }

  // ---- Events ----
  std::optional<OrvaneEvent> CreateEventWithName(const std::string& eventName, const std::optional<std::string>& page,
                                                 const nlohmann::json& customProperties,
                                                 const std::optional<std::string>& result,
                                                 const std::optional<std::map<std::string, std::string>>& stringProperties);
  OrvaneEvent BaseEventJSON();
  // A value's kind decides its property: a whole number within 32 bits an
  // int, a number a 32-bit float holds exactly a float, a text a string, an
  // array a triple (the last int, float and text in it); anything else (a
  // 64-bit number, a double, a flag, null, an object) is dropped.
  static std::vector<CustomProperty> CustomPropertyArrayFromDictionary(const nlohmann::json& map);
  static std::vector<CustomProperty> CustomPropertyArrayFromStringDictionary(
      const std::map<std::string, std::string>& map);
  static CustomProperty CustomPropertyWithKey(std::string key, int32_t value) { return {std::move(key), IntProperty{value}}; }
  static CustomProperty CustomPropertyWithKey(std::string key, float value) { return {std::move(key), FloatProperty{value}}; }
  static CustomProperty CustomPropertyWithKey(std::string key, std::string value) {
    return {std::move(key), StringProperty{std::move(value)}};
  }

  // ---- Sending ----
  void FlushEventBacklog();
  // A batch kept in flight (and in the backlog file) until it is answered; its id.
  int StartBatch(std::vector<OrvaneEvent> events);
  std::function<void()> BatchAccepted(int id, const char* message);
  // Stamps `events` in place with the account (once) and posts them as one batch.
  void SendEvents(std::vector<OrvaneEvent>& events, std::function<void()> success,
                  std::function<void(std::string, std::string)> failure);
  // Posts `body` to the gateway's `path`, signed; true once accepted.
  platform::task::Task<bool> SignedPostRequestToPath(std::string path, std::string body, std::function<void()> success,
                                                     std::function<void(std::string, std::string)> failure);
  void SetHeadersAndMethodWithoutToken(platform::http::WebRequest& request, const std::string& path,
                                       const std::string& body);
  static std::string URI(const std::string& endPoint, const std::string& path, const std::string& postEndPoint) {
    return endPoint + path + postEndPoint;
  }

  // ---- Session and page ----
  std::string SessionID();
  void ResetSessionIfNeeded();

  // ---- State (read by tests and tools) ----
  std::vector<OrvaneEvent> eventBacklog;
  std::string sessionId;
  std::optional<int64_t> enteredBackgroundAtDate;  // UTC epoch ms of the last focus loss
  int64_t installDate = 0;                         // ticks; 0 (the minimum date) on the first start
  core::CurrentPage currentPage = core::CurrentPage::Login;
  int32_t requestIndex = 0;
  bool firstEventSent = false;
  size_t droppedEvents = 0;  // dropped by the cap since start
  std::optional<std::string> conversionData;
  int orvaneUserDataRetryAmount = 0, conversionDataRetryAmount = 0;
  struct OrvaneUserData _OrvaneUserData;
  size_t inFlight() const { return inFlight_.size(); }
  const std::filesystem::path& backlogFile() const { return backlogFile_; }
  // Writes the backlog file now when something changed (also done at the end of every frame).
  void PersistIfChanged();
  // Writes the backlog file now; false when it could not.
  bool Persist();

 private:
  void Queue(OrvaneEvent event, bool mayFlush);
  void Cap();
  void OnAppEvent(const platform::engine::AppEvent& event);
  void Tick();
  void GenerateSessionId();
  void SetInstallDate();
  void LoadBacklog();
  std::string NewGuid();
  std::vector<CustomProperty> LastPageAndMatch(bool withMatch) const;
  void InitializeUserData();
  void UpdateUserData();
  // `funnel`: the run reports its onboarding funnel steps (50, then 52 or 51).
  void StartRegistration(bool funnel);
  platform::task::Task<void> RegistrationRun(platform::task::Task<void> previous, platform::task::Task<void> other,
                                             bool withConversion, bool funnel);
  platform::task::Task<void> SendRegistration(bool withConversion, bool funnel);
  // A wait on the Runtime's unscaled clock, resumed by the frame hook. (An
  // answer resumes a run outside the frame's task update, where a plain
  // delay would be left to no scheduler.)
  struct PauseAwaiter {
    PauseAwaiter(OrvaneCore& c, double u) : core(c), until(u) {}
    OrvaneCore& core;
    double until;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { core.pauses_.push_back({until, h}); }
    void await_resume() const noexcept {}
  };
  PauseAwaiter Pause(double seconds);
  nlohmann::json ConversionProperty() const;
  void LogOffer(const char* name, const std::string& productID, const std::string& page,
                const std::string& localizedTitle, const std::string& unitId, const std::string& productType);

  platform::engine::Runtime& runtime_;
  Options options_;
  backend::http::KeyGenerator keys_;
  std::filesystem::path backlogFile_;
  std::map<int, std::vector<OrvaneEvent>> inFlight_;  // batches sent, not yet answered, by id
  int nextBatch_ = 0;
  bool failedSinceTick_ = false, dirty_ = false, started_ = false, dropLogged_ = false, persistFailed_ = false,
       writeWarned_ = false;
  double nextFlushAt_ = 0;
  int appEventsId_ = 0, tickHook_ = 0, persistHook_ = 0;
  platform::SeededRandom guidRandom_ = platform::SeededRandom::FromEntropy();
  // The running (or waiting) registration and conversion runs, and whether
  // one more waits behind each.
  platform::task::Task<void> registrationMain_, conversionMain_;
  std::vector<std::pair<double, std::coroutine_handle<>>> pauses_;  // until, then resume
  bool registrationQueued_ = false, conversionQueued_ = false;
  // A call that reports the funnel joined the waiting registration run.
  bool queuedRunFunnel_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace services
