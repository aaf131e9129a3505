/*
 * Turns log calls into events for the current Runtime's analytics SDK, and supplies a desktop SDK
 * that appends them to a file as JSON lines. The `SendLog` overloads all pack their arguments into
 * one parameter list and pass through a single helper, which looks up the SDK. The funnel sits on
 * top of that: it compares a step with the highest one stored, logs it through `SendLog`, then
 * stores the new mark. The two `Install` functions register their objects as services of a given
 * Runtime.
 */
#include "services/firebase_events.h"

#include <array>
#include <cstdio>

#include "core/prefs_manager.h"
#include "core/service.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"

namespace services {

namespace {

// A page's position is its step number, which is both sent in the event name and stored as the
// install's progress: index 6 is "eula_shown". Inserting or reordering entries would change what
// already stored numbers mean. An entry too many fails to compile, but one too few leaves an empty
// name at the end.
constexpr std::array<std::string_view, FirebaseEvents::kFunnelSteps> kFunnel = {
    "loading_scene",
    "login_scene",
    "init_functions_first",
    "auth_check_start",
    "auth_check_fail",
    "auth_check_success",
    "eula_shown",
    "eula_pressed",
    "eula_agreed",
    "init_functions_second",
    "new_user_login_options_shown",
    "registered_user_login_options_shown",
    "auth_reconnect_pressed",
    "sign_start",
    "sign_user_login_start",
    "sign_user_login_first_fail",
    "sign_user_login_first_success",
    "sign_user_login_second_fail",
    "sign_user_login_second_success",
    "orvane_id_set",
    "orvane_id_set_events_fail",
    "sign_lobby_data_start",
    "sign_lobby_data_fail",
    "sign_lobby_data_success",
    "sign_user_lobby_task_fail",
    "sign_user_lobby_task_fail_maintenance",
    "sign_user_lobby_task_success",
    "sign_max_sdk_initialize",
    "sign_att_requested",
    "sign_att_received_true",
    "sign_att_received_false",
    "sign_att_destroy",
    "sign_load_menu_start",
    "sign_load_menu_first_load_timeout",
    "sign_load_menu_after_lobby_set",
    "sign_load_menu_loading_progress_full",
    "sign_load_menu_loading_scene_loading",
    "sign_load_menu_loading_scene_loaded",
    "sign_load_menu_menu_scene_loading",
    "sign_load_menu_menu_scene_loaded",
    "sign_load_menu_dependencies_set",
    "sign_load_menu_tutorial_process",
    "sign_load_menu_not_tutorial_process",
    "sign_load_menu_loaded",
    "sign_load_menu_match_loading",
    "sign_load_menu_match_loaded",
    "sign_load_menu_tutorial_match_loading",
    "sign_load_menu_tutorial_match_loaded",
    "sign_menu_loaded_success",
    "sign_menu_loaded_emoji_map",
    "orvane_user_send_start",
    "orvane_user_send_fail",
    "orvane_user_send_success",
    "tutorial_match_awake",
    "tutorial_match_start",
    "tutorial_starttutorial",
    "tutorial_summon",
    "tutorial_upgrade",
    "tutorial_herospell",
    "tutorial_boss",
    "close_battle_panel",
    "load_menu_after_match",
    "user_get_start",
    "user_get_fail",
    "user_get_success",
    "user_get_menu_load_fail",
    "user_get_menu_load_success",
};

// The SDK is looked up on each call, so one provided later is picked up from then on; until then
// events are dropped silently.
void Send(const std::string& eventName, const FirebaseEvents::Parameters& parameters) {
  if (auto* sdk = core::Service<core::MobileAnalyticsSdk>::Get()) sdk->SendLog(eventName, parameters);
}

}  // namespace

void FirebaseEvents::SendLog(const std::string& eventName) { Send(eventName, {}); }
void FirebaseEvents::SendLog(const std::string& eventName, const Parameters& parameters) { Send(eventName, parameters); }
// Separate numeric overloads keep the JSON type: a double 3 is written as 3.0, an integer 3 as 3.
void FirebaseEvents::SendLog(const std::string& eventName, const std::string& parameterName, double parameterValue) {
  Send(eventName, {{parameterName, parameterValue}});
}
void FirebaseEvents::SendLog(const std::string& eventName, const std::string& parameterName, int32_t parameterValue) {
  Send(eventName, {{parameterName, parameterValue}});
}
void FirebaseEvents::SendLog(const std::string& eventName, const std::string& parameterName, int64_t parameterValue) {
  Send(eventName, {{parameterName, parameterValue}});
}
void FirebaseEvents::SendLog(const std::string& eventName, const std::string& parameterName,
                             const std::string& parameterValue) {
  Send(eventName, {{parameterName, parameterValue}});
}

std::string_view FirebaseEvents::FunnelPage(int32_t eventIndex) {
  // The range check comes before the cast, which would turn -1 into a huge index.
  if (eventIndex < 0 || eventIndex >= kFunnelSteps) return "default";
  return kFunnel[static_cast<size_t>(eventIndex)];
}

void FirebaseEvents::UAEvent(int32_t eventIndex) {
  if (auto* runtime = platform::engine::Runtime::Current()) UAEvent(*runtime, eventIndex);
}

void FirebaseEvents::UAEvent(platform::engine::Runtime& runtime, int32_t eventIndex) {
  // `SendLog` takes no Runtime and uses the current one, so the scope must be open before it is
  // called.
  platform::engine::Runtime::Scope scope(runtime);
  constexpr auto key = core::PrefsManager::FIREBASE_UA_EVENT_INDEX;
  auto* prefs = core::PrefsManager::Instance();
  // In the settings store a missing key reads as -1, so that step 0 still counts as new on a fresh
  // install.
  const int32_t last = prefs ? prefs->GetInt(key) : runtime.settings().GetInt(key, -1);
  // Steps may be skipped but not revisited: with 5 stored, 5 and 3 return here, while 9 is logged
  // and shuts out 6, 7 and 8 from then on.
  if (eventIndex <= last) return;
  SendLog("ua_event_" + std::to_string(eventIndex), "page", std::string(FunnelPage(eventIndex)));
  // The mark goes back to the same store it was read from; writing it elsewhere would let the step
  // be logged again.
  if (prefs) prefs->SetInt(key, eventIndex);
  else runtime.settings().SetInt(key, eventIndex);
}

std::shared_ptr<LocalMobileAnalytics> LocalMobileAnalytics::Install(platform::engine::Runtime& runtime,
                                                                    std::filesystem::path file) {
  if (file.empty()) file = runtime.dataPath() / kFileName;
  auto sdk = std::make_shared<LocalMobileAnalytics>(std::move(file));
  core::Service<core::MobileAnalyticsSdk>::Provide(runtime, std::shared_ptr<core::MobileAnalyticsSdk>(sdk));
  return sdk;
}

void LocalMobileAnalytics::SendLog(const std::string& eventName,
                                   const std::vector<std::pair<std::string, nlohmann::json>>& parameters) {
  // The ordered type keeps the caller's parameter order in the line. A repeated name keeps its
  // first place but takes the last value.
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  for (const auto& [name, value] : parameters) values[name] = value;
  nlohmann::ordered_json record{{"event", eventName}, {"parameters", std::move(values)}};
  // With collection off (a test build or user) the vendor would drop the
  // event; the local file keeps it, marked, so that a test build's run still
  // shows what the game logged.
  if (!enabled_) record["collected"] = false;
  // Invalid UTF-8 in a caller's text is replaced, never thrown.
  const std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  // Opening and closing the file for each event hands every line over at once, so a later crash
  // doesn't lose it. Binary append keeps the newline a single byte on every platform.
  std::FILE* f = std::fopen(file_.string().c_str(), "ab");
  // A failed open and a short write both count as failure; the order of the `&&` keeps a null `f`
  // away from `fwrite`.
  const bool ok = f && std::fwrite(line.data(), 1, line.size(), f) == line.size();
  if (f) std::fclose(f);
  // Only the first failure is reported, to keep the log from filling up; later events still try to
  // write.
  if (!ok && !writeWarned_) {
    writeWarned_ = true;
    platform::log::Warn("mobile analytics: cannot write {}", file_.string());
  }
}

// The funnel object holds a reference to `runtime`, so it must not be used after that Runtime is
// gone.
std::shared_ptr<OnboardingFunnelLog> OnboardingFunnelLog::Install(platform::engine::Runtime& runtime) {
  auto funnel = std::make_shared<OnboardingFunnelLog>(runtime);
  core::Service<core::OnboardingFunnel>::Provide(runtime, std::shared_ptr<core::OnboardingFunnel>(funnel));
  return funnel;
}

}  // namespace services
