// The flow controller's reporting glue: the analytics id's hand-over, the ad
// callbacks to the three sinks, the attribution milestones, the app-open
// time, frame-rate samples and the menu latency.
#include <fmt/format.h>

#include "client/connection_manager.h"
#include "core/constants.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/ads.h"
#include "core/services/analytics.h"
#include "core/services/backend_hooks.h"
#include "core/services/client_reporting.h"
#include "core/services/host_and_social.h"
#include "core/services/main_menu.h"
#include "core/user.h"
#include "core/client_manager.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/task/awaitables.h"

namespace client {

using core::EventLogLevel;
using core::EventLogType;
using platform::task::Task;

namespace {

constexpr const char* kLatencyCounter = "MenuLatencyCounter";

// The separator is an apostrophe: 12, 30 and 7 become 12'30'7, and an empty list gives an empty
// string.
std::string Join(const std::vector<int>& values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) out.append(i ? "'" : "").append(std::to_string(values[i]));
  return out;
}

// The analytics id's hand-over at the analytics start whose funnel steps
// wait for the sign-in; the emoji map's step, once per Runtime.
struct HeldFunnelSteps {
  // The slot hangs on the Runtime, so these flags outlast a controller that a relog replaces.
  // idHandoverFailed says something only together with idHandedOver, which is set before the
  // hand-over is tried.
  bool idHandedOver = false, idHandoverFailed = false, emojiMapReported = false;
};

}  // namespace

void ConnectionManager::Funnel(int step) {
  if (auto* funnel = core::Service<core::OnboardingFunnel>::Get(ctx_.runtime)) funnel->UAEvent(step);
}

// Sends the steps that SetIDForEvents held back. Nothing goes out unless a hand-over with report
// off took place; step 20 follows step 19 only if that hand-over threw.
void ConnectionManager::ReportIdHandover() {
  const auto* held = ctx_.runtime.GetSlot<HeldFunnelSteps>();
  if (!held || !held->idHandedOver) return;
  Funnel(19);
  if (held->idHandoverFailed) Funnel(20);
}

void ConnectionManager::ReportEmojiMapStep() {
  auto& held = ctx_.runtime.OwnedSlot<HeldFunnelSteps>();
  if (held.emojiMapReported) return;
  // Marked whether or not a funnel service is there to take the step, and kept by the Runtime, so
  // a controller started after a relog does not send it again.
  held.emojiMapReported = true;
  Funnel(49);
}

// Gives the id to each registered reporting service. With report set, funnel step 19 goes out at
// once, and step 20 on a failure; without it both are noted in the Runtime's slot for
// ReportIdHandover to send later. It works from the runtime argument and uses no controller state.
void ConnectionManager::SetIDForEvents(platform::engine::Runtime& runtime, const std::string& orvaneID, bool report) {
  auto funnel = [&runtime, report](int step) {
    if (auto* f = report ? core::Service<core::OnboardingFunnel>::Get(runtime) : nullptr) f->UAEvent(step);
  };
  if (!report) runtime.OwnedSlot<HeldFunnelSteps>().idHandedOver = true;
  funnel(19);
  try {
    // One try covers all five services: a throw from one keeps the id from those after it, while
    // those before it have it already.
    if (auto* crash = core::Service<core::CrashReporter>::Get(runtime)) crash->SetUserIdentifier(orvaneID);
    if (auto* mobile = core::Service<core::MobileAnalyticsSdk>::Get(runtime)) mobile->SetUserId(orvaneID);
    if (auto* attribution = core::Service<core::AttributionSdk>::Get(runtime)) attribution->SetCustomerUserId(orvaneID);
    if (auto* milestones = core::Service<core::MilestoneSdk>::Get(runtime)) milestones->SetDeviceToken(orvaneID);
    if (auto* ads = core::Service<core::AdSdk>::Get(runtime)) ads->SetUserId(orvaneID);
  } catch (const std::exception& e) {
    if (!report) runtime.OwnedSlot<HeldFunnelSteps>().idHandoverFailed = true;
    funnel(20);
    core::KZEventLogger::EventLog(EventLogLevel::Fatal, EventLogType::Error, "SetIDForEvents",
                                  std::string("Set ID Error! ") + e.what(), typeid(e).name(), "");
    platform::log::Error("SetIDForEvents Error!");
  }
}

// ---- Ad callbacks ----

void ConnectionManager::ReportAdEvent(const std::string& name, const std::string& adUnitId, const AdInfo* info,
                                      const AdErrorInfo* error) {
  // The same event is built in two forms: a map of strings for attribution and AnalyticsServices,
  // and an ordered list of typed values for MobileAnalyticsSdk. The text fields in the loop reach
  // both; a field added outside it has to be written to each.
  std::map<std::string, std::string> values{{"ad_id", adUnitId}};
  std::vector<std::pair<std::string, nlohmann::json>> parameters{{"ad_id", adUnitId}};
  if (info) {
    const std::pair<const char*, const std::string*> texts[] = {
        {"network_name", &info->networkName}, {"network_placement", &info->networkPlacement},
        {"revenue_precision", &info->revenuePrecision}, {"placement", &info->placement},
        {"ad_format", &info->adFormat}, {"creative_id", &info->creativeIdentifier}};
    for (const auto& [key, text] : texts) {
      values[key] = *text;
      parameters.emplace_back(key, *text);
    }
    // The number is named and typed differently by form: 0.015 goes into the map as text under
    // revenue and into the list as a number under value.
    values["revenue"] = fmt::format("{}", info->revenue);
    parameters.emplace_back("value", info->revenue);
  }
  // Both blocks can apply: a failed display brings info and error, a failed load only the error.
  if (error) {
    values["message"] = error->message;
    values["failure_info"] = error->adLoadFailureInfo;
    values["code"] = error->code;
    parameters.emplace_back("message", error->message);
    parameters.emplace_back("failure_info", error->adLoadFailureInfo);
    parameters.emplace_back("code", error->code);
  }
  // Each sink is optional, and a missing one does not keep the event from the others.
  if (auto* attribution = core::Service<core::AttributionSdk>::Get(ctx_.runtime)) attribution->LogEvent(name, values);
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(ctx_.runtime))
    analytics->LogEvent(name, std::nullopt, nlohmann::json(), std::nullopt, values);
  if (auto* mobile = core::Service<core::MobileAnalyticsSdk>::Get(ctx_.runtime)) mobile->SendLog(name, parameters);
}

void ConnectionManager::AdLoadedEvent(const std::string& id, const AdInfo& info) { ReportAdEvent("ad_loaded", id, &info, nullptr); }
void ConnectionManager::AdLoadFailedEvent(const std::string& id, const AdErrorInfo& error) {
  ReportAdEvent("ad_load_failed", id, nullptr, &error);
}
void ConnectionManager::AdDisplayedEvent(const std::string& id, const AdInfo& info) { ReportAdEvent("ad_displayed", id, &info, nullptr); }
void ConnectionManager::AdClickedEvent(const std::string& id, const AdInfo& info) { ReportAdEvent("ad_clicked", id, &info, nullptr); }
void ConnectionManager::AdRevenuePaidEvent(const std::string& id, const AdInfo& info) {
  ReportAdEvent("ad_revenue_paid", id, &info, nullptr);
}
void ConnectionManager::AdReceivedRewardEvent(const std::string& id, const AdInfo& info) {
  ReportAdEvent("ad_received_reward", id, &info, nullptr);
}
void ConnectionManager::AdHiddenEvent(const std::string& id, const AdInfo& info) { ReportAdEvent("ad_hidded", id, &info, nullptr); }
void ConnectionManager::AdFailedToDisplayEvent(const std::string& id, const AdInfo& info, const AdErrorInfo& error) {
  ReportAdEvent("ad_failed_to_display", id, &info, &error);
}

// ---- State events and milestones ----

void ConnectionManager::StateEvent(const std::string& name, const std::string& attributionKey,
                                   const std::string& analyticsKey, const std::string& value) {
  // The two sinks get the same event name and value but each its own key, for instance App Entered
  // Background for attribution and AppEnteredBackground for the other.
  if (auto* attribution = core::Service<core::AttributionSdk>::Get(ctx_.runtime)) attribution->LogEvent(name, {{attributionKey, value}});
  if (auto* mobile = core::Service<core::MobileAnalyticsSdk>::Get(ctx_.runtime)) mobile->SendLog(name, {{analyticsKey, value}});
}

void ConnectionManager::AFTutorialStartEvent() {
  StateEvent("tutorial_started", "Tutorial State", "TutorialState", "Tutorial Match Started");
}
void ConnectionManager::AFAppForegroundEvent() {
  StateEvent("app_foreground", "App Entered Foreground", "AppEnteredForeground", "App Entered Foreground");
}
void ConnectionManager::AFAppBackgroundEvent() {
  StateEvent("app_background", "App Entered Background", "AppEnteredBackground", "App Entered Background");
}

void ConnectionManager::TrackMilestone(const std::string& token) {
  if (auto* milestones = core::Service<core::MilestoneSdk>::Get(ctx_.runtime)) milestones->TrackEvent(token);
}

void ConnectionManager::AdjustAppOpenAndLaunchEvents() {
  auto& settings = ctx_.runtime.settings();
  // A first launch sends firstOpen and then appOpen; with the mark stored, later launches send
  // only appOpen.
  if (settings.GetInt("App_First_Open", 0) == 0) {
    settings.SetInt("App_First_Open", 1);
    TrackMilestone(ctx_.options.milestoneTokens.firstOpen);
  }
  TrackMilestone(ctx_.options.milestoneTokens.appOpen);
}

void ConnectionManager::AdjustRegistrationCompleteEvent() { TrackMilestone(ctx_.options.milestoneTokens.registrationComplete); }
void ConnectionManager::AdjustCompletedTutorialEvent() { TrackMilestone(ctx_.options.milestoneTokens.tutorialCompleted); }

// Sends a trophy milestone once and then sets its key to 1. With a threshold of 300, a
// HighestTrophy of 299 returns and leaves the key unset, so a later call tries again; 300 sends.
void ConnectionManager::AdjustTrophyEvent(const char* key, int32_t trophies, const std::string& token) {
  auto* user = core::User::Instance();
  auto& settings = ctx_.runtime.settings();
  if (!user || settings.GetInt(key, 0) == 1 || user->HighestTrophy < trophies) return;
  TrackMilestone(token);
  settings.SetInt(key, 1);
}

void ConnectionManager::AdjustTrophyThreeHundredEvent() {
  AdjustTrophyEvent("Trophy_Reached_300", 300, ctx_.options.milestoneTokens.trophies300);
}
void ConnectionManager::AdjustTrophyThousandEvent() {
  AdjustTrophyEvent("Trophy_Reached_1000", 1000, ctx_.options.milestoneTokens.trophies1000);
}

void ConnectionManager::FirstMainMenuLoadEvent() {
  appOpenSend = true;
  // Both times are in milliseconds: opened at 10000 and ready at 14500 gives 4.5 seconds.
  const double loadTime = static_cast<double>(EpochMilliseconds() - openingTime) / 1000.0;
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(ctx_.runtime))
    analytics->LogEvent("app_opened", std::nullopt, {{"load_time", static_cast<float>(loadTime)}}, std::nullopt,
                        std::nullopt);
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(ctx_.runtime)) {
    auto* root = core::ClientManager::Instance();
    analytics->SetCurrentPage(root && root->IsTutorialGameplay() ? core::CurrentPage::Tutorial
                                                                 : core::CurrentPage::MainMenu);
  }
  platform::log::Info("Main menu loaded! It took {} seconds.", loadTime);
  AdjustAppOpenAndLaunchEvents();
}

void ConnectionManager::FpsEvent(bool appPaused) {
  if (!ctx_.options.frameRateSampler) return;
  // The resume hook passes true to this sampler and ignores what it returns; here false is passed
  // and the returned list is what gets sent. An empty list sends no event.
  const std::vector<int> samples = ctx_.options.frameRateSampler(false);
  if (samples.empty()) return;
  auto* analytics = core::Service<core::AnalyticsServices>::Get(ctx_.runtime);
  if (!analytics) return;
  analytics->LogEvent("fps_list", analytics->GetCurrentPageString(),
                      {{"app_pause", appPaused ? "True" : "False"}, {"values", Join(samples)}}, std::nullopt,
                      std::nullopt);
}

// ---- Menu latency ----

void ConnectionManager::ActivateMenuLatencyCounter(bool activate) {
  // The old timer is cancelled before a new one starts, so they do not pile up. The first sample
  // is due after 3 seconds, then one each second. Activation and deactivation alike end with a
  // send, so on activation samples kept from a broken-off run go out before new ones arrive.
  ctx_.timers->CancelInvoke(kLatencyCounter);
  if (activate) ctx_.timers->InvokeRepeating(kLatencyCounter, 3, 1, [this] { Track(MenuLatencyCounter()); });
  SendMenuLatencyEvent();
}

Task<void> ConnectionManager::MenuLatencyCounter() {
  std::weak_ptr<bool> alive = ctx_.alive;
  auto check = ctx_.gateway.OneWayLatencyMSCheck();
  const int32_t latency = co_await check;
  if (alive.expired()) co_return;
  // A result below 1 counts as a failed measurement and ends the run without a send.
  if (latency < 1) {
    ctx_.timers->CancelInvoke(kLatencyCounter);  // the samples stay for the next load
    co_return;
  }
  menuLatencySamples.push_back(latency);
  // The third sample ends the run, and switching the counter off is what sends the list.
  if (menuLatencySamples.size() > 2) ActivateMenuLatencyCounter(false);
}

void ConnectionManager::SendMenuLatencyEvent() {
  if (menuLatencySamples.empty()) return;
  std::vector<int> times;
  // The times are sample positions, not clock readings: latencies of 40, 42 and 39 go out as
  // values 40'42'39 and times 0'1'2.
  for (size_t i = 0; i < menuLatencySamples.size(); ++i) times.push_back(static_cast<int>(i));
  const nlohmann::json properties{{"values", Join(menuLatencySamples)}, {"times", Join(times)}};
  // Emptied before the service is looked up, so without one the samples are dropped and do not mix
  // into the next run.
  menuLatencySamples.clear();
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(ctx_.runtime))
    analytics->LogEvent("menu_latency_list", std::nullopt, properties, std::nullopt, std::nullopt);
}

}  // namespace client
