/*
 * Runs backend calls from the endpoint row to the final Answer. The constructor prepares the
 * reusable records, and Call hands a serialised body and its EndpointSpec to Run. Run builds the
 * request, adds signed or token headers, sends it plainly or through the watchdog, and passes the
 * outcome to WebRequestResult. That step turns envelopes and status errors into an Answer, writes
 * logs and triggers the flow hooks for relog, update and maintenance. Calls share the records, the
 * pending token fetch and the domain index, so bodies are serialised before Run starts and a call
 * notes the domain index before it can suspend.
 */
#include "backend/http/http_manager.h"

#include <ctime>
#include <stdexcept>

#include "backend/http/reliable_http.h"
#include "core/assets/localization.h"
#include "core/constants.h"
#include "core/device_identity.h"
#include "core/event_logger.h"
#include "core/runtime_slots.h"
#include "core/service.h"
#include "core/services/backend_hooks.h"
#include "core/services/host_and_social.h"
#include "core/user.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"

namespace backend::http {

namespace {

using platform::http::Result;
using platform::http::WebRequest;
using Level = core::EventLogLevel;
using Type = core::EventLogType;

// Both paths are compared whole with the path a caller passes, so the literals here and at the
// callers must change together. Otherwise a failed log request would log itself again.
constexpr std::string_view kLogPath = "/api/log";
constexpr std::string_view kRefreshPath = "/api/auth/token/refresh";
// How much of a reply goes into a log line or an event record.
constexpr size_t kLoggedReplyChars = 2048;

// The redacted text cut to its first kLoggedReplyChars (redacted whole first,
// so the cut never splits a secret the redaction would have hidden).
std::string LoggedPrefix(std::string_view text) {
  std::string shown = core::RedactSecrets(text);
  if (shown.size() <= kLoggedReplyChars) return shown;
  const size_t total = shown.size();
  // The full length is noted before the cut: a redacted text of 5000 characters shows its first
  // 2048, then "... (5000 characters)".
  shown.resize(kLoggedReplyChars);
  return shown + "... (" + std::to_string(total) + " characters)";
}

// Built from the same list as the Endpoint enum, so a row's position equals its enum value, which
// Spec uses as the index. Run also compares rows by address, so Spec must keep returning
// references into this table.
const EndpointSpec kSpecs[] = {
#define MTD_ENDPOINT_SPEC(row, fields) EndpointSpec{.name = #row, MTD_SPEC_FIELDS fields},
    MTD_BACKEND_ENDPOINTS(MTD_ENDPOINT_SPEC)
#undef MTD_ENDPOINT_SPEC
};

const EndpointSpec kActionSpecs[] = {
#define MTD_ACTION_SPEC(row, path, kind, params, body, transport) \
  EndpointSpec{.name = #row, MTD_SPEC_FIELDS transport},
    MTD_BACKEND_ACTIONS(MTD_ACTION_SPEC)
#undef MTD_ACTION_SPEC
};

}  // namespace

const EndpointSpec& Spec(Endpoint endpoint) { return kSpecs[static_cast<size_t>(endpoint)]; }
const EndpointSpec& Spec(Action action) {
  // An action with its own endpoint gets that endpoint's very row, so address comparisons in Run
  // hold for it too. The others index kActionSpecs, which requires their enum values to follow the
  // table's order from 0.
  switch (action) {
#define MTD_OWN_ACTION_SPEC(row, path, endpoint) \
  case Action::row:                             \
    return Spec(Endpoint::endpoint);
    MTD_BACKEND_OWN_ACTIONS(MTD_OWN_ACTION_SPEC)
#undef MTD_OWN_ACTION_SPEC
    default:
      return kActionSpecs[static_cast<size_t>(action)];
  }
}

HTTPManager& HTTPManager::Create(platform::engine::Runtime& runtime, BackendSettings s) {
  // In that case the settings passed in are dropped, and those of the first call stay in force.
  if (auto* existing = core::Service<HTTPManager>::Get(runtime)) return *existing;  // a second root reuses the first's records
  struct Holder {
    std::shared_ptr<HTTPManager> manager;  // lives as long as the Runtime
  };
  auto& holder = core::GetRuntimeState<Holder>(runtime);
  holder.manager = std::make_shared<HTTPManager>(runtime, std::move(s));
  core::Service<HTTPManager>::Provide(runtime, holder.manager);
  return *holder.manager;
}

HTTPManager* HTTPManager::Instance() { return core::Service<HTTPManager>::Get(); }

HTTPManager::HTTPManager(platform::engine::Runtime& runtime, BackendSettings s) : settings(std::move(s)), runtime_(runtime) {
  keyGenerator.SetKeys(settings.Keys());
  versionSerializable.version = CurrentVersion();
  // One version record serves the records below: v is made from the address of the member, not
  // from its text.
  const VersionRef v = &versionSerializable;
  versionCheckSerializable.version_object = v;
  anonymousSignUpSerializable.version_object = v;
  eventLogSerializable = std::make_unique<EventLogSerializable>();
  eventLogSerializable->version_object = v;
  eventLogSerializable->app_id = settings.appId;
  auto* role = core::Service<core::AppRoleServices>::Get(runtime);
  // Decided once, at construction; the role service wins over the setting if it is already
  // present. EventLog asks the service anew when it chooses a user id.
  eventLogSerializable->is_server = role ? role->IsServerClient() : settings.isServer;
  userLoginSerializable.version_object = v;
  userLoginSerializable.orvane_id = core::DeviceUID::GetDeviceUID(runtime);
  // The fold expands to one version_object assignment per record passed.
  auto point = [v](auto&... records) { ((records.version_object = v), ...); };
  point(userIdSerializable, userIDAndItemIDClaimSerializable, promotionCodeSerializable, userSetUserNameSerializable,
        userAvatarSendSerializable, userGemPromotionRequestSerializable, tutorialProgressSerializable,
        shopRefreshSerializable, shopChestClaimSerializable, coopChestClaimSerializable,
        deleteCachedMatchSerializable);
  for (size_t i = 0; i < 2; ++i) {
    point(userGetMatchDataSerializables[i], serverUserGetEndGameSendSerializables[i],
          userGetCoopEndGameSendSerializables[i], gameModeEventUpdateChallengeWinCountSerializables[i],
          randomKravoEndGameSerializables[i]);
  }
}

std::string HTTPManager::CurrentVersion() const {
  if (auto* root = core::Service<core::BackendRootHooks>::Get(runtime_)) return root->GetVersion();
  return settings.appVersion;
}

int64_t HTTPManager::NowMilliseconds() const { return runtime_.EpochMilliseconds(); }

std::string HTTPManager::UserId() const {
  auto* user = core::User::Instance();
  return user ? user->UserID() : std::string();
}

std::string HTTPManager::BaseAddress() const {
  if (static_cast<size_t>(settings.environment) >= settings.environments.size()) {
    throw std::out_of_range("no backend address for the environment " + core::EnumToText(settings.environment) +
                            "; the client cannot start in it");
  }
  if (settings.IsLocalHost) {
    if (settings.environment == core::KZEnvironment::PRODUCTION) {
      throw std::invalid_argument("plain HTTP to a local backend is refused in PRODUCTION");
    }
    return settings.LOCAL_TEST_ENDPOINT;
  }
  const auto& list = settings.Current().endpoints;
  // The emptiness test must come before the index is used, because the fallback is entry 0. With
  // two addresses, an index of 5 or -1 gives the first one.
  if (list.empty()) throw std::out_of_range("no backend address for " + core::EnumToText(settings.environment));
  auto* root = core::Service<core::BackendRootHooks>::Get(runtime_);
  const int32_t index = root ? root->DomainIndex() : domainIndex;
  // A missing entry takes the first.
  return list[index >= 0 && static_cast<size_t>(index) < list.size() ? static_cast<size_t>(index) : 0];
}

// Plain joining, with no slash added or removed, so the separator has to be part of one of the
// arguments.
std::string HTTPManager::URI(const std::string& endPoint, const std::string& path, const std::string& postEndPoint) {
  return endPoint + path + postEndPoint;
}

void HTTPManager::SetHeadersAndMethodWithoutToken(WebRequest& request, const std::string& path, const std::string& body) {
  // The keys are computed from the path, the body and the current time, so path and body must be
  // the ones actually sent; changing either afterwards would leave headers that no longer match
  // the request.
  const auto& keys = keyGenerator.GenerateHTTPKeys(path, body, NowMilliseconds());
  request.SetRequestHeader(std::string(core::Constants::HTTP_HEADER_AUTH), keys[0]);
  request.SetRequestHeader(std::string(core::Constants::HTTP_HEADER_KEY), keys[1]);
  request.SetRequestHeader(std::string(core::Constants::HTTP_HEADER_DATE), keys[2]);
  // Run creates body requests with Put, and this turns them into POST. An empty body, as passed
  // for a GET, leaves the method as it was created.
  if (!body.empty()) {
    request.SetMethod(std::string(core::Constants::HTTP_POST_METHOD));
    request.SetRequestHeader(std::string(core::Constants::HTTP_HEADER_CONTENT_TYPE),
                             std::string(core::Constants::HTTP_HEADER_CONTENT_TYPE_VALUE));
  }
}

platform::task::Task<void> HTTPManager::SetHeadersAndMethod(WebRequest& request, std::string body,
                                                            std::string refreshToken) {
  std::optional<std::string> token;
  if (!refreshToken.empty()) {
    token = std::move(refreshToken);
  } else {
    // Requests that need a token at the same time share one fetch: a new one starts only if there
    // is none or the last has completed. Without this, each waiting request would start its own.
    if (!getTokenTaskLazy || getTokenTaskLazy->IsCompleted()) {
      if (!tokenProvider) throw std::runtime_error("no access-token provider");
      getTokenTaskLazy = tokenProvider->GetToken();
    }
    // The task is copied to a local because another call may replace the member while this one is
    // suspended.
    auto fetch = *getTokenTaskLazy;
    token = co_await fetch;
  }
  // Throwing here stops Run before the send, so a token request never goes out without its
  // authorization header.
  if (!token) throw std::runtime_error("no valid access token; the request is not sent");
  request.SetRequestHeader(std::string(core::Constants::HTTP_HEADER_AUTH), *token);
  if (!body.empty()) {
    request.SetMethod(std::string(core::Constants::HTTP_POST_METHOD));
    request.SetRequestHeader(std::string(core::Constants::HTTP_HEADER_CONTENT_TYPE),
                             std::string(core::Constants::HTTP_HEADER_CONTENT_TYPE_VALUE));
  }
}

void HTTPManager::TryRelogUser(bool relogOnConnectionLost) {
  auto* flow = core::Service<core::BackendFlowHooks>::Get(runtime_);
  if (flow && relogOnConnectionLost) {
    flow->OpenErrorPopUpWithPredefinedAction(core::ErrorTypes::DataError,
                                             core::PredefinedActionTypes::InternetConnectionLostRelog, false, false);
  }
}

void HTTPManager::CheckPathAndEventLog(Level level, Type type, const std::string& module, const std::string& message,
                                       const std::string& stack, const std::string& response) {
  if (module == kLogPath) return;  // the log's own failures never send another log
  core::KZEventLogger::EventLog(level, type, module, message, stack, response);
}

void HTTPManager::AppendToResultAndLog(std::string result, const std::string& path, const std::string& value,
                                       bool isError) {
  // This writes to the local log only and sends no event. isError changes just the printed word;
  // the level is Warn either way.
  result += "\nPath: " + path + "\nValue: " + value;
  platform::log::Warn("{}", core::RedactSecrets("Error: " + std::string(isError ? "True" : "False") + " - " + result));
}

Answer HTTPManager::WebRequestResult(const WebRequest& request, const std::string& path, const std::string& body,
                                     bool versioningCheck, bool relogOnConnectionLost, bool quiet) {
  const platform::http::Outcome outcome{request.result(), request.responseCode(), request.error(), request.text()};
  return WebRequestResult(outcome, request.downloadedBytes(), path, body, versioningCheck, relogOnConnectionLost, quiet);
}

// Turns an outcome into what the caller sees: "data" for success, "message" for a refusal the
// backend explains, a marker object for an unauthorized refresh and, with versioningCheck, for
// update or maintenance, and an empty answer for the rest. It works on plain values, so the
// overload above only has to copy them out of the request.
Answer HTTPManager::WebRequestResult(const platform::http::Outcome& request, uint64_t downloadedBytes,
                                     const std::string& path, const std::string& bodyIn, bool versioningCheck,
                                     bool relogOnConnectionLost, bool quiet) {
  // Requests that carry credentials keep their body and reply out of every line.
  const std::string body = quiet ? std::string() : bodyIn;
  const std::string reply = quiet ? std::string() : LoggedPrefix(request.text);
  auto log = [&](Level level, const std::string& message, const std::string& stack, const std::string& response) {
    CheckPathAndEventLog(level, Type::None, path, message, stack, response);
  };
  auto* flow = core::Service<core::BackendFlowHooks>::Get(runtime_);
  switch (request.result) {
    case Result::Success: {
      // The depth limit keeps a hostile reply from exhausting the stack of
      // every recursive reader after the parse (dump, copies, comparisons).
      auto parsed = platform::json::Parse<nlohmann::ordered_json>(request.text);
      // The error text is taken before the parsed value is moved out on the next line.
      const std::string parseError = parsed.ok() ? std::string() : " (" + parsed.error().message + ")";
      const auto json = parsed.ok() ? std::move(parsed).value() : nlohmann::ordered_json();
      const auto success = json.is_object() ? json.find("success") : json.end();
      // Strict on purpose of the type: {"success":"true"} is rejected, because a string is not a
      // boolean and get<bool>() below relies on one.
      if (!json.is_object() || success == json.end() || !success->is_boolean()) {
        AppendToResultAndLog("DataProcessing Error: the reply is not an envelope" + parseError, path, body, true);
        log(Level::Warning, "reply is not a JSON object with a boolean success", "Body: " + body, reply);
        return std::nullopt;
      }
      // Looked at before the success flag, so a failed reply can announce maintenance as well. A
      // null date is skipped without a log.
      if (auto m = json.find("maintenance_date"); m != json.end() && !m->is_null()) {
        if (m->is_number_integer()) {
          if (flow) flow->BeforeMaintenanceMode(m->get<int64_t>());
        } else {
          log(Level::Warning, "maintenance_date is not an integer; ignored", "", reply);
        }
      }
      if (success->get<bool>()) {
        const auto data = json.find(core::Constants::HTTP_RESULT_SUCCESS_KEY);
        platform::log::Info("Received: {}", quiet || data == json.end() ? std::string() : LoggedPrefix(data->dump()));
        // Success without data gives the same empty answer as a failure, so callers cannot tell
        // the two apart.
        if (data == json.end()) return std::nullopt;
        return JsonProperty{"data", *data};
      }
      // The fail key is tried before the error key and is the only one whose content reaches the
      // caller; a server error is logged and answered empty.
      if (auto msg = json.find(core::Constants::HTTP_RESULT_FAIL_KEY); msg != json.end()) {
        AppendToResultAndLog("Request Failed: " + LoggedPrefix(msg->is_string() ? msg->get<std::string>() : msg->dump()),
                             path, body, false);
        log(Level::Important, "request failed", "Body: " + body, reply);
        return JsonProperty{"message", *msg};
      }
      const auto err = json.find(core::Constants::HTTP_RESULT_ERROR_KEY);
      AppendToResultAndLog("Serverside Error: " + LoggedPrefix(err == json.end()  ? std::string()
                                                               : err->is_string() ? err->get<std::string>()
                                                                                  : err->dump()),
                           path, body, true);
      log(Level::Important, "serverside error", "Body: " + body, reply);
      return std::nullopt;
    }
    case Result::ConnectionError:
      AppendToResultAndLog("Connection Error: ", path, body, true);
      // The log path is left out here too, so a lost connection while logging neither sends
      // another event nor opens the relog pop-up.
      if (path != kLogPath) {
        core::KZEventLogger::EventLog(Level::Warning, Type::None, path, "Connection Error: ",
                                      "Body: " + body + " downloadedBytes: " + std::to_string(downloadedBytes), "");
        TryRelogUser(relogOnConnectionLost);
      }
      return std::nullopt;
    case Result::ProtocolError: {
      const std::string& status = request.error;
      if (status == core::Constants::HTTP_UNAUTHORIZED) {
        // The same answer RefreshToken gives for an empty token, so its caller handles both cases
        // alike. On other paths the row decides whether relog is offered.
        if (path == kRefreshPath) return unauthorizedObject;
        TryRelogUser(relogOnConnectionLost);
        return std::nullopt;
      }
      if (status == core::Constants::HTTP_UPDATE_REQUIRED) {
        // The hook runs whatever the row says; versioningCheck only decides whether the caller
        // gets a marker answer. Maintenance below works the same way.
        if (flow) flow->ForceUpdate();
        if (versioningCheck) return forceUpdateObject;
        log(Level::Info, "update required, current version: " + CurrentVersion(), "", reply);
        return std::nullopt;
      }
      if (status == core::Constants::HTTP_MAINTENANCE_MODE) {
        if (flow) flow->MaintenanceMode();
        if (versioningCheck) return maintenanceObject;
        log(Level::Info, "maintenance, current version: " + CurrentVersion(), "", reply);
        return std::nullopt;
      }
      AppendToResultAndLog("HTTP Error: " + status, path, body, true);
      log(Level::Warning, status, "Body: " + body, status + " " + reply);
      return std::nullopt;
    }
    case Result::DataProcessingError:
      AppendToResultAndLog("DataProcessing Error: " + request.error, path, body, true);
      log(Level::Warning, request.error, "Body: " + body, request.error + " " + reply);
      return std::nullopt;
    case Result::InProgress:
      CheckPathAndEventLog(Level::Warning, Type::None, path + "InProgress", "In Progress", "Body: " + body, reply);
      return std::nullopt;
  }
  // Reached only by a result value that no case names, since each case returns.
  log(Level::Warning, "default", "Body: " + body, reply);
  return std::nullopt;
}

platform::task::Task<Answer> HTTPManager::Call(Endpoint endpoint, std::string endPoint, std::string path,
                                               std::string body, std::string refreshToken) {
  return Run(Spec(endpoint), std::move(endPoint), std::move(path), std::move(body), std::move(refreshToken));
}

// Run keeps a reference to spec while it is suspended, so the spec must outlive the Task, as a
// table row does; a temporary would dangle.
platform::task::Task<Answer> HTTPManager::Call(const EndpointSpec& spec, std::string endPoint, std::string path,
                                               std::string body) {
  return Run(spec, std::move(endPoint), std::move(path), std::move(body), {});
}

UserDeckSendSerializable HTTPManager::DeckRecord() {
  UserDeckSendSerializable record;
  if (auto* user = core::User::Instance()) {
    record.selected_deck = user->SelectedDeckIndex;
    // Drops whatever decks a fresh record starts with, so the list holds exactly the user's decks
    // in their order. Without a User the defaults stay.
    record.decks.clear();
    for (const auto& d : user->ConnectionDecks) {
      UserDeckBody body;
      body.hero = d.hero;
      body.units.assign(d.units.begin(), d.units.end());
      record.decks.emplace_back(std::move(body));
    }
  }
  return record;
}

UserEmojiDeckSendSerializable HTTPManager::EmojiDeckRecord() {
  auto* user = core::User::Instance();
  return UserEmojiDeckSendSerializable{.emoji_deck = user ? user->EmojiDeck : std::vector<int32_t>{}};
}

platform::task::Task<Answer> HTTPManager::Run(const EndpointSpec& spec, std::string endPoint, std::string path,
                                              std::string body, std::string refreshToken) {
  auto* root = core::Service<core::BackendRootHooks>::Get(runtime_);
  const int32_t notedDomain = root ? root->DomainIndex() : domainIndex;
  const std::string url = URI(endPoint, path, "");
  // body is copied and not moved, because signing, the watchdog and the log line still need it
  // further down.
  std::shared_ptr<WebRequest> request =
      spec.kind == RequestKind::Get ? WebRequest::Get(url) : WebRequest::Put(url, body);
  if (!settings.caFile.empty()) request->SetCaFile(settings.caFile);
  if (spec.headers == HeaderMode::Signed) {
    SetHeadersAndMethodWithoutToken(*request, path, spec.kind == RequestKind::Get ? std::string() : body);
  } else if (spec.headers == HeaderMode::Token) {
    std::string headerBody = spec.kind == RequestKind::Get ? std::string() : body;
    // This may suspend for a token fetch, and it has to finish before the send. The timeout is set
    // only afterwards.
    auto headers = SetHeadersAndMethod(*request, std::move(headerBody), std::move(refreshToken));
    co_await headers;
  }
  request->SetTimeout(spec.timeout);
  if (requestObserver) requestObserver(*request);
  if (spec.watched) {
    // The configuration download passes no path or body to the watchdog (its copies are token GETs).
    const bool bare = &spec == &Spec(Endpoint::LobbyDataGetRequest);
    std::string watchPath = bare ? std::string() : path;
    std::string watchBody = bare ? std::string() : body;
    // A named task: g++ 12 may destroy temporaries of a co_await operand twice.
    auto watched = ReliableHTTP::SendAndRetryWebRequest(*this, std::move(request), std::move(watchPath),
                                                        std::move(watchBody), spec.withToken, spec.orvane, spec.withHeader);
    // request was moved into the watchdog call, so the outcome must be read from the one it
    // returns.
    request = co_await watched;
  } else {
    co_await request->Send();
  }
  if (&spec == &Spec(Endpoint::VersionCheckPostRequest) && request->result() == Result::ConnectionError &&
      request->error() == WebRequest::kCertificateError) {
    // Reported once per call, with the domain index noted when it started.
    if (root) {
      root->SetAlternativeDomain(notedDomain, endPoint);
    } else if (domainIndex == notedDomain) {
      // Flips only if the index is still the one noted at the start. When two calls that began on
      // 0 both fail, the first sets 1 and the second finds 1 and leaves it; without the test it
      // would flip back to 0.
      domainIndex = domainIndex == 0 ? 1 : 0;
    }
  }
  const std::string logBody = spec.kind == RequestKind::Get ? std::string("no body") : body;
  // A path containing "/file-sync" is kept out of the logs even if its row is not quiet.
  const bool quiet = spec.quiet || path.find("/file-sync") != std::string::npos;
  Answer answer = WebRequestResult(*request, path, logBody, spec.versioningCheck, spec.relogOnConnectionLost, quiet);
  co_return answer;
}

void HTTPManager::RefreshLocale(UserLoginSerializable& record) const {
  // Switched off (until the client's start-up enables localization), the
  // record keeps the language it has: "en", or what an earlier call set.
  if (!core::LocalizationManager::IsLocalizationDisabled()) {
    // The device language is only the default; a language stored in the settings wins over it.
    std::string device = core::LocalizationManager::DeviceLanguage();
    if (device.empty()) device = "en";
    record.locale = runtime_.settings().GetString(std::string(core::Constants::SYSTEM_LANGUAGE), device);
  }
  tzset();
  // tzset fills timezone with the seconds west of UTC, hence the minus sign: two hours east is
  // -7200 and gives 120 minutes, five hours west is 18000 and gives -300.
  record.time_zone_info = static_cast<double>(-timezone / 60);  // the standard offset, daylight saving not applied
}

}  // namespace backend::http
