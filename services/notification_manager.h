// NotificationManager: the phone's local notifications and push. It
// registers the one channel ("TestID"), asks for the permission by the
// system's API level (a request from 33 on, granted at once below), hands
// the push token and push taps to the analytics client, arms the reminders
// (retention, engagement, season, quest refresh, zero-to-hero, daily deals)
// with their A/B texts, schedules other features' reminders, and logs every
// scheduled, delivered and tapped notification. Main thread only.
//
// The phone's facility is a LocalNotificationSdk: LocalNotifications keeps
// the schedule in "notifications.json" in the data folder and fires on the
// Runtime's epoch clock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/enums.h"
#include "core/services/notifications.h"

namespace platform::engine {
class Runtime;
}

namespace services {

struct LocalNotification {
  int32_t id = 0;  // the explicit id, or one the facility assigned
  std::string channel, title, text, smallIcon, largeIcon;
  int64_t fireTime = 0;   // UTC epoch ms
  int64_t repeatMs = 0;   // 0: once
};

// The phone's notification facility as the manager uses it.
class LocalNotificationSdk {
 public:
  virtual ~LocalNotificationSdk() = default;
  virtual void RegisterChannel(const std::string& id, const std::string& name, int importance,
                               const std::string& description) = 0;
  // Schedules; `id` 0 lets the facility pick one. A later one with the same id replaces it.
  virtual int32_t Schedule(LocalNotification notification) = 0;
  virtual void Cancel(int32_t id) = 0;
  virtual void CancelAll() = 0;
  virtual int ApiLevel() const = 0;
  virtual bool PermissionGranted(const std::string& permission) const = 0;
  // The notification the app was opened from, once.
  virtual std::optional<LocalNotification> TakeLaunchNotification() = 0;
  // Called for each notification delivered while the app runs.
  std::function<void(const LocalNotification&)> onReceived;
  // Push: a new token, and a push message's id.
  std::function<void(const std::string&)> onPushToken, onPushMessage;
};

// The desktop facility: the schedule in a file, fired on the epoch clock.
class LocalNotifications final : public LocalNotificationSdk {
 public:
  struct Options {
    int apiLevel = 33;
    bool permissionGranted = false;  // "android.permission.POST_NOTIFICATIONS"
    std::filesystem::path file;      // empty: "notifications.json" in the data folder
  };
  LocalNotifications(platform::engine::Runtime& runtime, Options options);
  ~LocalNotifications() override;
  void RegisterChannel(const std::string& id, const std::string& name, int importance,
                       const std::string& description) override;
  int32_t Schedule(LocalNotification notification) override;
  void Cancel(int32_t id) override;
  void CancelAll() override;
  int ApiLevel() const override { return options_.apiLevel; }
  bool PermissionGranted(const std::string& permission) const override;
  std::optional<LocalNotification> TakeLaunchNotification() override;
  const std::vector<LocalNotification>& scheduled() const { return scheduled_; }
  const std::vector<std::string>& channels() const { return channels_; }
  // Fires what is due (also run at the end of every frame).
  void FireDue();

 private:
  void Load();
  void Save();
  platform::engine::Runtime& runtime_;
  Options options_;
  std::vector<LocalNotification> scheduled_;
  std::vector<std::string> channels_;
  int32_t nextId_ = 100000;
  int hook_ = 0;
};

class NotificationManager final : public core::NotificationServices, public core::NotificationClearing {
 public:
  static constexpr int64_t SevenDayInMilliSeconds = 604'800'000;
  static constexpr int64_t OneDayInMilliSeconds = 86'400'000;
  static constexpr const char* kChannel = "TestID";
  static constexpr const char* kTitle = core::Constants::GAME_TITLE.data();
  static constexpr const char* kPermission = "android.permission.POST_NOTIFICATIONS";

  struct Options {
    // The flow's one permission-reward claim (fire and forget).
    std::function<void()> claimPermissionReward;
    // The season pass's end (epoch ms) and name, when a season runs.
    std::function<std::optional<std::pair<int64_t, std::string>>()> season;
  };

  // Provides the manager for `runtime` (both interfaces) and runs its start;
  // the caller owns it and lets it go before the Runtime.
  static std::shared_ptr<NotificationManager> Install(platform::engine::Runtime& runtime,
                                                      std::shared_ptr<LocalNotificationSdk> sdk, Options options);
  NotificationManager(platform::engine::Runtime& runtime, std::shared_ptr<LocalNotificationSdk> sdk,
                      Options options);
  ~NotificationManager() override;
  void Start();

  // ---- core::NotificationServices ----
  void CreateAndSchedulePromotionNotification(int64_t notifEpochTime, bool isRepeating,
                                              const std::string& notifIdentifier, const std::string& title,
                                              const std::string& body, bool showInForeground,
                                              core::ABTestSection testSection, int32_t androidID) override;
  void CancelNotification(int32_t androidID) override { RemoveNotification("", androidID); }
  int64_t GetABHoursInMilliSeconds(core::ABTestSection testSection) const override;
  std::string GetABTestTexts(core::ABTestSection testSection, const std::string& name) const override;
  void ShowChestLocalNotificationPopUp() override;
  void CloseChestLocalNotificationPopUp() override;
  void ShowRealChestLocalNotificationRequest() override;
  // ---- core::NotificationClearing ----
  void RemoveAllNotifications() override;

  // ---- Scheduling ----
  void CreateAndScheduleNotification(int64_t notifEpochTime, bool isRepeating, const std::string& notifIdentifier,
                                     const std::string& title, const std::string& body, bool showInForeground,
                                     core::ABTestSection testSection, int32_t androidID) override;
  void CreateAndScheduleZeroToHeroNotification(int64_t spanMs, bool isRepeating, const std::string& notifIdentifier,
                                               const std::string& title, const std::string& body,
                                               bool showInForeground, int32_t androidID);
  void SetAndSendNewAndroidNotificationWithID(const std::string& title, const std::string& body, int days, int hours,
                                              int minutes, bool isRepeating, int32_t notificationID);
  void SetAndSendNewAndroidNotificationHourlyWithID(const std::string& title, const std::string& body, double hours,
                                                    bool isRepeating, int32_t notificationID);
  void RemoveNotification(const std::string& notifID, int32_t androidID);

  // ---- Tables ----
  static std::string GetStringIDFromAndroidID(int32_t id);
  static core::ABTestSection GetTestSectionFromAndroidID(int32_t id);
  static core::ABTestSection GetTestSectionFromID(const std::string& id);
  // The section's A/B category (stored when it is the player's own section).
  int GetABCategoryOfSection(core::ABTestSection section) const;
  void SetABCategoryOfSection(core::ABTestSection section, int category) const;
  // The quest reminder's delay from `nowMs` (UTC): the next of 02:00, 08:00, 14:00, 20:00 after this hour.
  static int64_t QuestReminderDelayMs(int64_t nowMs);

  // ---- Permission ----
  void SetAndStartNotificationsForFirstTime();
  void HandleAuthorizationResult(bool authorized);
  void HasAuthorizedNotificationPermission();
  void CheckAuthorizationStatus();

  // ---- Reminder sets ----
  void InitLocalNotifications();
  void SetEngagementNotifications();
  void SetSeasonNotifications(int64_t seasonEnd, const std::string& seasonName) override;
  void SetQuestNotifications();
  void SetZeroToHeroNotifications();
  void ArmZeroToHeroReminder() override;
  void SetShopNotifications();

  bool popupShown = false;   // the pre-permission popup is showing
  bool granted = false;      // the permission is known granted this run
  int rewardClaims = 0;      // permission-reward claims started this run

 private:
  void RegisterNotification();
  void SetPushNotificationListeners();
  void NotificationAllowed();
  void ClaimRewardOnce();
  void LogNotification(const char* eventName, const std::string& id, core::ABTestSection section,
                       const std::string& text);
  int32_t ScheduleIn(const std::string& title, const std::string& text, int64_t delayMs, bool repeating,
                     int32_t id);
  int64_t Now() const;

  platform::engine::Runtime& runtime_;
  std::shared_ptr<LocalNotificationSdk> sdk_;
  Options options_;
  bool pushEventsSubbed_ = false, started_ = false;
  // The local reminders were armed (the permission holds): later sets may follow.
  bool localRemindersAllowed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace services
