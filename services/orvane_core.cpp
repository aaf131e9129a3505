/*
 * Builds analytics events, keeps them in a disk-backed backlog and posts them in signed batches to
 * a gateway. An event goes through Queue into eventBacklog; FlushEventBacklog moves the whole
 * backlog into inFlight_ under a batch id, SendEvents stamps and serialises it, and
 * SignedPostRequestToPath signs and sends it. Success erases the batch, failure returns its events
 * to the backlog. These steps set dirty_, which makes PersistIfChanged write both containers at
 * the end of the frame. Answers can arrive after the object is gone, so callbacks hold a copy of
 * alive_ and test it before touching a member.
 */
#include "services/orvane_core.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "backend/http/backend_settings.h"
#include "backend/http/http_manager.h"
#include "backend/http/reliable_http.h"
#include "client/connection_manager.h"
#include "core/device_identity.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/host_and_social.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "platform/http/web_request.h"

namespace services {

namespace {

using Json = nlohmann::ordered_json;

// An absent value is written as an explicit null, because OptionalText reads the key with at() and
// would throw if it were missing.
Json Optional(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

// The keys present are the only type tag: one key for a plain property, all three for a triple.
// PropertyFromJson tells the kinds apart by them, so a new kind needs a combination of its own in
// both functions.
Json PropertyJson(const PropertyBase& value) {
  return std::visit(
      [](const auto& p) -> Json {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, IntProperty>) return Json{{"int_value", p.int_value}};
        else if constexpr (std::is_same_v<T, FloatProperty>) return Json{{"float_value", p.float_value}};
        else if constexpr (std::is_same_v<T, StringProperty>) return Json{{"string_value", p.string_value}};
        else return Json{{"float_value", p.float_value}, {"int_value", p.int_value}, {"string_value", p.string_value}};
      },
      value);
}

PropertyBase PropertyFromJson(const nlohmann::json& v) {
  const bool i = v.contains("int_value"), f = v.contains("float_value"), s = v.contains("string_value");
  if (i && f && s) {
    return TripleProperty{v.at("float_value").get<float>(), v.at("int_value").get<int32_t>(),
                          v.at("string_value").get<std::string>()};
  }
  if (i && !f && !s) return IntProperty{v.at("int_value").get<int32_t>()};
  if (f && !i && !s) return FloatProperty{v.at("float_value").get<float>()};
  if (s && !i && !f) return StringProperty{v.at("string_value").get<std::string>()};
  // None or exactly two of the keys end up here. In LoadBacklog this throw rejects the whole file,
  // not just the one event.
  throw std::invalid_argument("a property value of no known kind");
}

// The key must exist: at() throws on a missing one, null gives nullopt, and a value that is not
// text makes get throw.
std::optional<std::string> OptionalText(const nlohmann::json& j, const char* key) {
  const auto& v = j.at(key);
  if (v.is_null()) return std::nullopt;
  return v.get<std::string>();
}

// The kinds a value may travel as; nullopt for the dropped ones.
std::optional<int32_t> AsInt(const nlohmann::json& v) {
  // Tested first because is_number_integer is true for unsigned values as well. Read as int64_t,
  // 18446744073709551615 would wrap to -1 and pass the range check below.
  if (v.is_number_unsigned()) {
    const auto n = v.get<uint64_t>();
    // 2147483647 still fits; 2147483648 gives nullopt, and AsFloat refuses it too because it is
    // not stored as a floating number.
    if (n <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(n);
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    const auto n = v.get<int64_t>();
    if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
      return static_cast<int32_t>(n);
  }
  return std::nullopt;
}
// Accepts only numbers stored as floating point, so a whole number too large for AsInt is not
// rounded into a float. 0.5 passes; the double 0.1 changes when narrowed to a float and is
// refused.
std::optional<float> AsFloat(const nlohmann::json& v) {
  if (!v.is_number_float()) return std::nullopt;
  const double d = v.get<double>();
  // JSON keeps every number as a double: one a float holds exactly came from a float.
  if (!std::isfinite(d) || static_cast<double>(static_cast<float>(d)) != d) return std::nullopt;
  return static_cast<float>(d);
}

// 100-ns ticks since 0001-01-01 of a UTC epoch ms.
int64_t TicksOf(int64_t epochMs) { return epochMs * 10000 + 621355968000000000LL; }

}  // namespace

// This form serves both the request body in SendEvents and the backlog file in Persist, so a
// change here affects both and must stay readable by FromJson.
Json OrvaneEvent::ToJson() const {
  Json props = Json::array();
  for (const auto& p : properties) props.push_back(Json{{"key", p.key}, {"value", PropertyJson(p.value)}});
  return Json{{"type", type},           {"app_id", app_id},
              {"version", version},     {"result", Optional(result)},
              {"session_id", session_id}, {"event_group", Optional(event_group)},
              {"event_name", event_name}, {"event_time", event_time},
              {"duration", duration},   {"page", Optional(page)},
              {"adjust_event_id", Optional(adjust_event_id)}, {"properties", std::move(props)},
              {"user_id", user_id}};
}

// Required keys are read with at(), so making a new key required here would turn backlog files
// written without it into unreadable ones, which LoadBacklog moves aside.
OrvaneEvent OrvaneEvent::FromJson(const nlohmann::json& j) {
  if (!j.is_object()) throw std::invalid_argument("an event that is not an object");
  OrvaneEvent e;
  e.type = j.at("type").get<std::string>();
  e.app_id = j.at("app_id").get<std::string>();
  e.version = j.at("version").get<std::string>();
  e.result = OptionalText(j, "result");
  e.session_id = j.at("session_id").get<std::string>();
  e.event_group = OptionalText(j, "event_group");
  e.event_name = j.at("event_name").get<std::string>();
  e.event_time = j.at("event_time").get<int64_t>();
  e.duration = j.at("duration").get<int32_t>();
  e.page = OptionalText(j, "page");
  e.adjust_event_id = OptionalText(j, "adjust_event_id");
  for (const auto& p : j.at("properties")) {
    e.properties.push_back({p.at("key").get<std::string>(), PropertyFromJson(p.at("value"))});
  }
  e.user_id = j.at("user_id").get<std::string>();
  return e;
}

// Fields not set here keep their Options defaults, among them the backlog path, the cap and the
// timer periods. The values are read once, so a later change in the settings does not reach a core
// already built.
OrvaneCore::Options OrvaneCore::FromSettings(const backend::http::BackendSettings& settings) {
  Options o;
  o.gatewayBaseURL = settings.Current().orvaneGatewayEndpoint;
  o.apiKey = settings.orvaneApiKey;
  o.keys = settings.Current().phoneKeys;
  o.appId = settings.appId;
  o.version = settings.appVersion;
  o.environment = settings.environment;
  o.caFile = settings.caFile;
  return o;
}

std::shared_ptr<OrvaneCore> OrvaneCore::Install(platform::engine::Runtime& runtime, Options options) {
  auto core = std::make_shared<OrvaneCore>(runtime, std::move(options));
  // The Runtime keeps a weak reference only: the caller owns the core, which
  // goes first, while the Runtime still runs.
  core::Service<core::AnalyticsServices>::Provide(runtime, std::static_pointer_cast<core::AnalyticsServices>(core));
  core::Service<core::AnalyticsClient>::Provide(runtime, std::static_pointer_cast<core::AnalyticsClient>(core));
  // Runs after both Provide calls, so whatever start-up reaches can already find the core through
  // either interface.
  core->Start();
  return core;
}

OrvaneCore::OrvaneCore(platform::engine::Runtime& runtime, Options options)
    : runtime_(runtime), options_(std::move(options)) {
  keys_.SetKeys(options_.keys);
  backlogFile_ = options_.backlogFile.empty() ? runtime_.dataPath() / "analytics_backlog.json" : options_.backlogFile;
  // Must come before the subscription and the hooks: LoadBacklog assigns eventBacklog as a whole,
  // so an event queued earlier would be lost.
  LoadBacklog();
  // This handler and the two hooks capture a bare this, which holds only because the destructor
  // removes all three.
  appEventsId_ = runtime_.appEvents().Subscribe([this](const platform::engine::AppEvent& e) { OnAppEvent(e); });
  // The flush first, so a batch it starts is in the file by the frame's end.
  tickHook_ = runtime_.AddFrameHook(platform::engine::FramePhase::LateFrame, [this] { Tick(); });
  persistHook_ = runtime_.AddFrameHook(platform::engine::FramePhase::LateFrame, [this] { PersistIfChanged(); });
}

// The order matters: alive_ turns false first so pending answers leave the members alone, then the
// services and hooks are withdrawn, then the file is written, and the paused coroutines are
// resumed last.
OrvaneCore::~OrvaneCore() {
  *alive_ = false;
  // The signer set by SignedPostRequestToPath captures this core, so the manager must not keep it.
  if (auto* http = core::Service<backend::http::HTTPManager>::Get(runtime_)) http->orvaneSigner = nullptr;
  core::Service<core::AnalyticsServices>::Withdraw(runtime_, this);
  core::Service<core::AnalyticsClient>::Withdraw(runtime_, this);
  runtime_.appEvents().Unsubscribe(appEventsId_);
  runtime_.RemoveFrameHook(persistHook_);
  runtime_.RemoveFrameHook(tickHook_);
  // Batches still unanswered stay in the file; the next core sends them.
  PersistIfChanged();
  // Waiting runs end here (they see the core gone), so no frame is left behind.
  auto waiting = std::move(pauses_);
  // The list is moved to a local first, so the loop below walks a vector that a resumed run cannot
  // change.
  pauses_.clear();
  for (auto& [until, h] : waiting) h.resume();
}

// A second call returns at once. Before the first call events can already be queued and saved, but
// the timer starts no flush.
void OrvaneCore::Start() {
  if (started_) return;
  started_ = true;
  // An empty identifier is only reported; start-up goes on with it.
  if (core::DeviceUID::GetDeviceUID(runtime_).empty()) {
    core::KZEventLogger::EventLog(core::EventLogLevel::Fatal, core::EventLogType::Error, "DeviceUniqueIdentifier",
                                  "Invalid deviceUniqueIdentifier", "", "");
  }
  // The timer flushes first on the next frame, then every period.
  nextFlushAt_ = runtime_.time().unscaledTime();
  InitializeUserData();
  SetInstallDate();
  LogEvent("app_start", std::nullopt, nullptr, std::nullopt, std::nullopt);
  client::ConnectionManager::SetIDForEvents(runtime_, core::DeviceUID::GetDeviceUID(runtime_), false);
  StartRegistration(false);
}

// Serves two waits on the unscaled clock: paused coroutines, which are resumed even before Start,
// and the periodic flush, which needs started_.
void OrvaneCore::Tick() {
  const double now = runtime_.time().unscaledTime();
  if (!pauses_.empty()) {
    std::vector<std::coroutine_handle<>> due;
    // Due handles are taken out before any is resumed, because a resumed run may pause again and
    // push into pauses_, which would break the walk over it.
    std::erase_if(pauses_, [&](auto& p) {
      if (p.first > now) return false;
      due.push_back(p.second);
      return true;
    });
    for (auto h : due) h.resume();
  }
  if (!started_ || now < nextFlushAt_) return;
  // Counted from now and not from the old deadline, so a long stall leads to one flush and no
  // catch-up series. With a period of 5, a flush at 12.3 puts the next one at 17.3.
  nextFlushAt_ = runtime_.time().unscaledTime() + options_.flushSeconds;
  // Cleared before sending, so Queue may again start batches by size until the next failure sets
  // it.
  failedSinceTick_ = false;
  // The timer does not look at inFlight_: while one batch is still unanswered a second may go out
  // under its own id.
  FlushEventBacklog();
}

// On the first start the default "0" leaves installDate at 0 for this run while the current time
// is stored; the next start reads that time. Text that stoll cannot parse or hold counts as 0 and
// is replaced in the same way.
void OrvaneCore::SetInstallDate() {
  auto& settings = runtime_.settings();
  const std::string stored = settings.GetString("InstallDate", "0");
  int64_t ticks = 0;
  try {
    ticks = std::stoll(stored);
  } catch (const std::exception&) {
    ticks = 0;
  }
  installDate = ticks;
  // The store holds ticks, not milliseconds: epoch 0 becomes 621355968000000000 and one second
  // later 621355968010000000.
  if (ticks == 0) settings.SetString("InstallDate", std::to_string(TicksOf(runtime_.EpochMilliseconds())));
}

std::string OrvaneCore::GetCurrentPageString() const { return core::EnumToText(currentPage); }

void OrvaneCore::LogEvent(const std::string& eventName, const std::optional<std::string>& page,
                          const nlohmann::json& customProperties, const std::optional<std::string>& result,
                          const std::optional<std::map<std::string, std::string>>& stringProperties) {
  if (auto event = CreateEventWithName(eventName, page, customProperties, result, stringProperties))
    Queue(std::move(*event), true);
}

// customProperties wins over stringProperties: the string map is used only when the JSON is null,
// so an empty object gives no properties even if a map was passed. Empty page and result texts
// count as absent. An empty name gives nullopt, and callers then queue nothing.
std::optional<OrvaneEvent> OrvaneCore::CreateEventWithName(
    const std::string& eventName, const std::optional<std::string>& page, const nlohmann::json& customProperties,
    const std::optional<std::string>& result, const std::optional<std::map<std::string, std::string>>& stringProperties) {
  if (eventName.empty()) {
    platform::log::Warn("OrvaneCore: Event name must not be null");
    return std::nullopt;
  }
  OrvaneEvent e = BaseEventJSON();
  e.event_name = eventName;
  if (page && !page->empty()) e.page = page;
  if (result && !result->empty()) e.result = result;
  if (!customProperties.is_null()) e.properties = CustomPropertyArrayFromDictionary(customProperties);
  else if (stringProperties) e.properties = CustomPropertyArrayFromStringDictionary(*stringProperties);
  return e;
}

// The time is taken here, so an event that waits in the backlog keeps the moment it was built, not
// the moment it was sent. user_id stays empty until SendEvents stamps it.
OrvaneEvent OrvaneCore::BaseEventJSON() {
  OrvaneEvent e;
  e.session_id = SessionID();
  e.app_id = options_.appId;
  e.version = options_.version;
  e.event_time = runtime_.EpochMilliseconds();
  return e;
}

// The object {"a": 3, "b": 0.5, "c": [1, "x", 2]} gives the int 3, the float 0.5 and a triple with
// int 2, float 0 and text x. Anything but an object gives an empty list.
std::vector<CustomProperty> OrvaneCore::CustomPropertyArrayFromDictionary(const nlohmann::json& map) {
  std::vector<CustomProperty> out;
  if (!map.is_object()) return out;
  for (const auto& [key, v] : map.items()) {
    if (auto i = AsInt(v)) out.push_back({key, IntProperty{*i}});
    else if (auto f = AsFloat(v)) out.push_back({key, FloatProperty{*f}});
    else if (v.is_string()) out.push_back({key, StringProperty{v.get<std::string>()}});
    else if (v.is_array()) {
      // Parts the array does not supply keep their defaults of 0, 0 and empty text, so even an
      // empty array yields a triple.
      TripleProperty t;
      for (const auto& item : v) {
        if (auto ii = AsInt(item)) t.int_value = *ii;
        else if (auto ff = AsFloat(item)) t.float_value = *ff;
        else if (item.is_string()) t.string_value = item.get<std::string>();
      }
      out.push_back({key, std::move(t)});
    }
  }
  return out;
}

std::vector<CustomProperty> OrvaneCore::CustomPropertyArrayFromStringDictionary(
    const std::map<std::string, std::string>& map) {
  std::vector<CustomProperty> out;
  for (const auto& [key, text] : map) out.push_back({key, StringProperty{text}});
  return out;
}

// Cap runs before the size test, so the flush decision sees the trimmed backlog. mayFlush lets a
// caller add an event without starting a request.
void OrvaneCore::Queue(OrvaneEvent event, bool mayFlush) {
  eventBacklog.push_back(std::move(event));
  dirty_ = true;
  Cap();
  // During an outage or while a batch is out, the timer alone sends.
  if (mayFlush && eventBacklog.size() > kFlushAbove && inFlight_.empty() && !failedSinceTick_) FlushEventBacklog();
}

// Batches in flight count toward the limit, but only the backlog is trimmed. With a limit of 1000,
// 900 events in flight and 150 queued, 50 are erased from the front of the backlog.
void OrvaneCore::Cap() {
  size_t held = eventBacklog.size();
  for (const auto& [id, batch] : inFlight_) held += batch.size();
  if (held <= options_.maxBacklog) return;
  // The excess can be larger than the backlog when most events are in flight, so min keeps the
  // erase range within the vector.
  const size_t drop = std::min(held - options_.maxBacklog, eventBacklog.size());
  eventBacklog.erase(eventBacklog.begin(), eventBacklog.begin() + static_cast<std::ptrdiff_t>(drop));
  droppedEvents += drop;
  // The warning appears once per core; droppedEvents goes on counting.
  if (!dropLogged_) {
    dropLogged_ = true;
    platform::log::Warn("OrvaneCore: the event backlog is full ({} events); dropping the oldest", options_.maxBacklog);
  }
}

void OrvaneCore::FlushEventBacklog() {
  if (eventBacklog.empty()) return;
  std::vector<OrvaneEvent> events = std::move(eventBacklog);
  // A moved-from vector has no guaranteed content, and the failure handler may append to it, so it
  // is emptied explicitly.
  eventBacklog.clear();
  const int id = StartBatch(std::move(events));
  auto alive = alive_;
  // The stored batch is passed by reference, so the account stamps land in inFlight_ itself and
  // are kept in the file and on a resend.
  SendEvents(
      inFlight_[id], BatchAccepted(id, "OrvaneCore: Events Send Successfully"),
      [this, alive, id](const std::string& error, const std::string& message) {
        if (!*alive) return;
        // Taking the batch out of the map keeps its events from being counted or written twice; an
        // id no longer there gives an empty node.
        auto node = inFlight_.extract(id);
        if (!node.empty()) {
          for (auto& e : node.mapped()) eventBacklog.push_back(std::move(e));
        }
        failedSinceTick_ = true;
        dirty_ = true;
        // The total is unchanged by the move, but events that Cap could not reach while in flight
        // can now be trimmed.
        Cap();
        platform::log::Warn("OrvaneCore: Error sending events: {} message: {}", error, message);
      });
}

// Ids only grow, so a late answer cannot hit a newer batch. From here until the answer, Persist
// writes these events from inFlight_.
int OrvaneCore::StartBatch(std::vector<OrvaneEvent> events) {
  const int id = ++nextBatch_;
  inFlight_[id] = std::move(events);
  dirty_ = true;
  return id;
}

// The message is kept as a bare pointer until the answer comes, so it must be a string literal or
// live as long.
std::function<void()> OrvaneCore::BatchAccepted(int id, const char* message) {
  // The batch leaves the backlog file only once the gateway has taken it.
  return [this, alive = alive_, id, message] {
    if (!*alive) return;
    platform::log::Info("{}", message);
    inFlight_.erase(id);
    dirty_ = true;
  };
}

// The reference is used only until the body is built, so the batch may leave the map while the
// request is still running.
void OrvaneCore::SendEvents(std::vector<OrvaneEvent>& events, std::function<void()> success,
                            std::function<void(std::string, std::string)> failure) {
  const int64_t start = runtime_.EpochMilliseconds();
  const std::string deviceId = core::DeviceUID::GetDeviceUID(runtime_);
  core::User* user = core::User::Instance();
  // With no user or an empty account the events go out unstamped; if that batch fails, a later
  // attempt can still stamp them.
  const std::string account = user ? user->UserID() : std::string();
  if (!account.empty()) {
    std::vector<CustomProperty> stamp = {CustomPropertyWithKey("account_id", account),
                                         CustomPropertyWithKey("current_trophy", user->Trophy)};
    core::KZEnvironment environment = options_.environment;
    if (auto* role = core::Service<core::AppRoleServices>::Get(runtime_)) environment = role->ServerEnvironment();
    if (environment != core::KZEnvironment::PRODUCTION)
      stamp.push_back(CustomPropertyWithKey("server_environment", core::EnumToText(environment)));
    if (user->TestUser) stamp.push_back(CustomPropertyWithKey("test_user", std::string("True")));
    for (auto& e : events) {
      // Stamped by an earlier attempt: the account properties are in already.
      if (!e.user_id.empty() && e.user_id == deviceId) continue;
      std::vector<CustomProperty> props = stamp;
      props.insert(props.end(), e.properties.begin(), e.properties.end());
      e.properties = std::move(props);
      // Marks the event as stamped for the test above. The field is saved in the backlog file, so
      // the mark also holds after a restart.
      e.user_id = deviceId;
    }
  }
  ++requestIndex;
  // Copied because later requests advance the member before this one's failure is logged.
  const int32_t index = requestIndex;
  const std::string id = NewGuid();
  Json logs = Json::array();
  for (const auto& e : events) logs.push_back(e.ToJson());
  const std::string body = Json{{"event_logs", std::move(logs)}, {"request_index", index}, {"request_id", id}}.dump();
  // Measured now, because the failure handler may have emptied the batch by the time the record
  // below is written.
  const size_t count = events.size(), bytes = body.size();
  auto alive = alive_;
  auto wrapper = [this, alive, start, index, id, count, bytes, failure = std::move(failure)](std::string error,
                                                                                             std::string message) {
    if (!*alive) return;
    const int64_t elapsed = runtime_.EpochMilliseconds() - start;
    if (failure) failure(error, message);
    // Must match the text that SignedPostRequestToPath sets for Result::InProgress, otherwise such
    // a case is logged under the other level and name.
    const bool inProgress = error == "In Progress";
    // The batch itself stays out of the log: it carries the player's account.
    core::KZEventLogger::EventLog(inProgress ? core::EventLogLevel::Warning : core::EventLogLevel::Important,
                                  core::EventLogType::Error, inProgress ? "SendEventsInProgress" : "SendEvents",
                                  fmt::format("Time passed: {} OrvaneCore: Error sending event : {}", elapsed, error),
                                  fmt::format("Events: {} Bytes: {}", count, bytes),
                                  fmt::format(" message: {} Request index: {} Request id: {}", message, index, id));
  };
  // The returned task is not kept; the outcome arrives through the two callbacks alone.
  SignedPostRequestToPath("/log/android", body, std::move(success), std::move(wrapper));
}

// The arguments are taken by value because the coroutine runs on after its caller returns, when
// references could dangle. At most one of the two callbacks is called, and neither once the core
// is gone.
platform::task::Task<bool> OrvaneCore::SignedPostRequestToPath(std::string path, std::string body,
                                                               std::function<void()> success,
                                                               std::function<void(std::string, std::string)> failure) {
  using platform::http::Result;
  auto alive = alive_;
  std::shared_ptr<platform::http::WebRequest> request =
      platform::http::WebRequest::Put(URI(options_.gatewayBaseURL, path, ""), body);
  // Put attaches the body; this call then changes the method to POST when the body is not empty.
  SetHeadersAndMethodWithoutToken(*request, path, body);
  request->SetTimeout(options_.timeoutSeconds);
  if (!options_.caFile.empty()) request->SetCaFile(options_.caFile);
  if (auto* http = core::Service<backend::http::HTTPManager>::Get(runtime_)) {
    // The backend's stall watchdog resends a stalled post, each copy signed afresh by this core.
    http->orvaneSigner = [this, alive](platform::http::WebRequest& copy, const std::string& p, const std::string& b) {
      if (*alive) SetHeadersAndMethodWithoutToken(copy, p, b);
    };
    auto watched = backend::http::ReliableHTTP::SendAndRetryWebRequest(*http, request, path, body, false, true, true);
    // The awaited request replaces the first one, since the answer may belong to a resent copy.
    request = co_await watched;
  } else {
    co_await request->Send();
  }
  // The core may have been destroyed during the wait, so this test must come before any use of a
  // member.
  if (!*alive) co_return false;
  const Result kind = request->result();
  if (kind == Result::Success) {
    if (success) success();
    co_return true;
  }
  std::string error, message;
  if (kind == Result::InProgress) {
    error = message = "In Progress";
  } else if (kind == Result::ConnectionError) {
    const std::string why = request->error().empty() ? "Connection problem" : request->error();
    if (!firstEventSent && request->error() == platform::http::WebRequest::kCertificateError)
      core::KZEventLogger::LogCertificateIssue(request->url());
    error = std::string(platform::http::ResultName(kind));
    message = fmt::format("Error: {} Response Code: {} Downloaded Bytes: {} Text: {} Download Handler Error:  Uploaded Bytes: {}",
                          why, request->responseCode(), request->downloadedBytes(), request->text(),
                          request->uploadedBytes());
  } else if (kind == Result::ProtocolError || kind == Result::DataProcessingError) {
    error = std::string(platform::http::ResultName(kind));
    message = fmt::format("Error: {} Download Handler Error:  Text: {}", request->error(), request->text());
  } else {
    error = message = "default";
  }
  firstEventSent = true;
  if (failure) failure(error, message);
  co_return false;
}

// The signature covers the body, key, timestamp and path, so the "ts" header has to be the very
// string passed to the key generator. Each call takes a new timestamp, which is why a resent copy
// goes through here again.
void OrvaneCore::SetHeadersAndMethodWithoutToken(platform::http::WebRequest& request, const std::string& path,
                                                 const std::string& body) {
  const std::string ts = std::to_string(runtime_.EpochMilliseconds());
  const std::string rs = keys_.GenerateOrvaneKey(body, options_.apiKey, ts, path);
  request.SetRequestHeader("authorization", options_.apiKey);
  request.SetRequestHeader("rs", rs);
  request.SetRequestHeader("ts", ts);
  if (!body.empty()) {
    request.SetMethod("POST");
    request.SetRequestHeader("content-type", "application/json");
  }
}

std::string OrvaneCore::SessionID() {
  if (sessionId.empty()) GenerateSessionId();
  return sessionId;
}

// The fresh identifier in the seed makes two sessions on the same device differ.
void OrvaneCore::GenerateSessionId() {
  const std::string seed = core::DeviceUID::GetDeviceUID(runtime_) + NewGuid();
  try {
    sessionId = keys_.GenerateSessionID(seed);
  } catch (const std::exception& e) {
    // Without the session key the id is still unique, only unsigned.
    platform::log::Warn("OrvaneCore: session id without its key: {}", e.what());
    sessionId = backend::http::HmacSha256Hex("session", seed);
  }
}

// An absence of 119999 ms keeps the session and one of 120000 ms renews it. It is also renewed
// when no focus loss has been recorded yet.
void OrvaneCore::ResetSessionIfNeeded() {
  const int64_t now = runtime_.EpochMilliseconds();
  if (!enteredBackgroundAtDate || now - *enteredBackgroundAtDate >= kSessionRenewMs) GenerateSessionId();
}

// Without a role service match_id is sent as empty text, so the key is present whenever withMatch
// is set.
std::vector<CustomProperty> OrvaneCore::LastPageAndMatch(bool withMatch) const {
  std::vector<CustomProperty> props = {CustomPropertyWithKey("last_page", GetCurrentPageString())};
  if (withMatch) {
    std::string match;
    if (auto* role = core::Service<core::AppRoleServices>::Get(runtime_)) match = role->MatchID();
    props.push_back(CustomPropertyWithKey("match_id", match));
  }
  return props;
}

void OrvaneCore::OnAppEvent(const platform::engine::AppEvent& event) {
  using platform::engine::AppEventKind;
  // The properties are already typed, so they are set on the finished event and skip the JSON
  // conversion.
  auto queue = [this](const char* name, std::vector<CustomProperty> props) {
    if (auto e = CreateEventWithName(name, std::nullopt, nullptr, std::nullopt, std::nullopt)) {
      e->properties = std::move(props);
      Queue(std::move(*e), true);
    }
  };
  if (event.kind == AppEventKind::Focus) {
    if (event.state) {
      // Comes before the event is built, because BaseEventJSON reads the session id; app_focus
      // thus belongs to the renewed session.
      ResetSessionIfNeeded();
      queue("app_focus", {});
    } else {
      queue("app_unfocus", LastPageAndMatch(false));
      // Sent now because the system may suspend the process in the background, where the timer
      // would not run.
      FlushEventBacklog();
      // ResetSessionIfNeeded measures from this moment; a pause alone does not set it.
      enteredBackgroundAtDate = runtime_.EpochMilliseconds();
    }
  } else if (event.kind == AppEventKind::Pause) {
    if (event.state) {
      queue("app_paused", LastPageAndMatch(true));
      FlushEventBacklog();
    } else {
      ResetSessionIfNeeded();
      queue("app_unpaused", LastPageAndMatch(true));
    }
  } else if (event.kind == AppEventKind::Quit) {
    // Quitting writes the file and sends nothing; the next core loads what is left.
    PersistIfChanged();
  }
}

std::string OrvaneCore::NewGuid() {
  // From entropy, not the game's seeded source: a seeded run must not repeat
  // the ids of an earlier one (the gateway takes a known id as a resend).
  uint32_t w[4];
  for (auto& x : w) x = guidRandom_.NextUInt32();
  // Bits 12 to 15 are cleared and set to 4: 0x1234ABCD becomes 0x12344BCD, so the third group
  // starts with 4.
  w[1] = (w[1] & 0xFFFF0FFFu) | 0x00004000u;  // version 4
  // The top two bits become binary 10: 0xF0001234 turns into 0xB0001234.
  w[2] = (w[2] & 0x3FFFFFFFu) | 0x80000000u;  // variant 1
  // The second and third words are printed in halves, and the last group joins the lower half of
  // the third word with the fourth.
  return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:04x}{:08x}", w[0], w[1] >> 16, w[1] & 0xFFFF, w[2] >> 16,
                     w[2] & 0xFFFF, w[3]);
}

// ---- The backlog file ----

void OrvaneCore::LoadBacklog() {
  std::error_code ec;
  // A missing file is the normal first start and leaves the backlog empty.
  if (!std::filesystem::exists(backlogFile_, ec)) return;
  std::ifstream in(backlogFile_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Events are collected in a local list, so a bad record halfway through leaves eventBacklog
  // untouched.
  std::vector<OrvaneEvent> loaded;
  bool good = static_cast<bool>(in) || in.eof();
  if (good) {
    try {
      const auto j = nlohmann::json::parse(text.str());
      for (const auto& e : j.at("events")) loaded.push_back(OrvaneEvent::FromJson(e));
    } catch (const std::exception&) {
      good = false;
    }
  }
  if (good) {
    // Batches that were in flight at the last write come back as plain backlog. dirty_ stays false
    // because memory and file agree.
    eventBacklog = std::move(loaded);
    return;
  }
  // Moved aside, never overwritten: what it held may still be read by hand.
  for (int n = 1; n < 1000; ++n) {
    auto aside = backlogFile_;
    aside += ".corrupt-" + std::to_string(n);
    // Takes the first free name from .corrupt-1 to .corrupt-999, so an earlier file set aside is
    // kept.
    if (std::filesystem::exists(aside, ec)) continue;
    std::filesystem::rename(backlogFile_, aside, ec);
    platform::log::Warn("OrvaneCore: the event backlog file could not be read; moved aside to {}", aside.string());
    if (ec) persistFailed_ = true;  // keep the bad file; changes stay in memory
    return;
  }
  // All names are taken: Persist stays off for this run, so the unreadable file remains and new
  // events live in memory only.
  persistFailed_ = true;
}

// dirty_ stays set after a failed write, so the next frame tries again.
void OrvaneCore::PersistIfChanged() {
  if (dirty_ && Persist()) dirty_ = false;
}

bool OrvaneCore::Persist() {
  if (persistFailed_) return false;
  Json events = Json::array();
  // Batches in flight are written before the backlog, so after a reload they stand at the front
  // and are the first that Cap would drop.
  for (const auto& [id, batch] : inFlight_)
    for (const auto& e : batch) events.push_back(e.ToJson());
  for (const auto& e : eventBacklog) events.push_back(e.ToJson());
  const std::string text = Json{{"events", std::move(events)}}.dump();
  std::error_code ec;
  std::filesystem::create_directories(backlogFile_.parent_path(), ec);
  // The temporary file lies in the same folder, so the rename stays on one file system and swaps
  // the file in a single step; a crash leaves the old content or the new, not a mixture.
  auto temp = backlogFile_;
  temp += ".tmp";
  std::FILE* f = std::fopen(temp.string().c_str(), "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f) {
    // The data is forced to disk before the rename; otherwise a power loss could leave the final
    // name on a file whose content never arrived.
    ok = ok && std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    // fclose stands first so that the handle is closed even when an earlier step failed.
    ok = std::fclose(f) == 0 && ok;
  }
  if (ok) {
    std::filesystem::rename(temp, backlogFile_, ec);
    ok = !ec;
  }
  if (!ok) {
    // Only the partial temporary file is removed; the last backlog file written in full stays in
    // place.
    std::filesystem::remove(temp, ec);
    if (!writeWarned_) platform::log::Warn("OrvaneCore: cannot write the event backlog file {}", backlogFile_.string());
    writeWarned_ = true;
  }
  return ok;
}

}  // namespace services
