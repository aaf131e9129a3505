// The flow controller's use of the phone itself: the device's language and
// region at start-up, the store's install referrer (once per install), the
// device's A/B categories and the store's in-app review.
#include "client/connection_manager.h"

#include "core/constants.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/services/device_services.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"

namespace client {

using platform::task::Task;

namespace {

constexpr const char* kInstallReferrer = "installReferrer";

}  // namespace

void ConnectionManager::SetDeviceRegionAndLanguage() {
  auto* device = core::Service<core::DeviceLocale>::Get(ctx_.runtime);
  if (!device) {
    platform::log::Warn("start-up: no device locale; language and region left as stored");
    return;
  }
  auto& settings = ctx_.runtime.settings();
  // An empty string counts as unset, so a stored language survives even when the phone's has
  // changed since, while the region always follows the phone.
  if (settings.GetString(core::Constants::SYSTEM_LANGUAGE, "").empty())
    settings.SetString(core::Constants::SYSTEM_LANGUAGE, device->LanguageCode());
  settings.SetString(core::Constants::DEVICE_REGION, device->RegionCode());
}

// The stored marker is set only after an answer that carries a referrer. An error or an empty
// answer leaves it unset, so a later call asks the store again.
void ConnectionManager::GooglePlayInstallReferrerData() {
  if (ctx_.runtime.settings().GetInt(kInstallReferrer, 0) == 1) return;
  auto* service = core::Service<core::InstallReferrerService>::Get(ctx_.runtime);
  if (!service) {
    platform::log::Info("install referrer: no store service on this device");
    return;
  }
  // The lambda takes its values as parameters, not captures: a coroutine copies its parameters
  // into its own frame, whereas captures would live in the temporary lambda object, which is gone
  // once this statement ends. Track keeps the task, so busy() reports it until the store has
  // answered.
  Track([](ConnectionManager* self, core::InstallReferrerService* service) -> Task<void> {
    std::weak_ptr<bool> alive = self->ctx_.alive;
    auto request = service->GetInstallReferrer();
    const core::InstallReferrerDetails answer = co_await request;
    // From here on self is used again, and the controller may have been destroyed while the store
    // was answering.
    if (alive.expired()) co_return;
    if (answer.error) {
      platform::log::Info("install referrer: the store answered with an error: {}", *answer.error);
      co_return;
    }
    if (answer.referrer.empty()) {
      platform::log::Info("install referrer: the answer carries no referrer");
      co_return;
    }
    if (auto* analytics = core::Service<core::AnalyticsServices>::Get(self->ctx_.runtime))
      analytics->LogEvent("install_referrer", std::nullopt, {{"referrer", answer.referrer}}, std::nullopt,
                          std::nullopt);
    self->ctx_.runtime.settings().SetInt(kInstallReferrer, 1);
    platform::log::Info("install referrer: {} (clicked {}, install began {}, version {})", answer.referrer,
                        answer.referrerClickTimestampSeconds, answer.installBeginTimestampSeconds,
                        answer.installVersion);
  }(this, service));
}

Task<void> ConnectionManager::RequestGooglePlayStoreReview() {
  std::weak_ptr<bool> alive = ctx_.alive;
  auto* review = core::Service<core::StoreReviewService>::Get(ctx_.runtime);
  if (!review) {
    platform::log::Warn("store review: no review client on this device");
    co_return;
  }
  auto request = review->RequestReviewFlow();
  std::optional<std::string> ticket = co_await request;
  // Checked after each of the two waits, because the ticket is written to a member here and
  // cleared from it at the end.
  if (alive.expired()) co_return;
  if (!ticket) {
    platform::log::Warn("store review: the review request failed");
    co_return;
  }
  // The ticket stays in the member while the dialog runs, so a filled _playReviewInfo marks a
  // review in progress.
  _playReviewInfo = std::move(ticket);
  auto launch = review->LaunchReviewFlow(*_playReviewInfo);
  co_await launch;
  if (alive.expired()) co_return;
  _playReviewInfo.reset();
}

void ConnectionManager::OpenURL(const std::string& url) {
  // Returning the call's void result leaves the function at once, so the warning is reached only
  // without an opener.
  if (auto* opener = core::Service<core::UrlOpener>::Get(ctx_.runtime)) return opener->OpenURL(url);
  platform::log::Warn("no browser on this device to open {}", url);
}

}  // namespace client
