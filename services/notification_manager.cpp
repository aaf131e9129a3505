#include "services/notification_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/constants.h"
#include "core/event_logger.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/user.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "services/firebase_events.h"

namespace services {

namespace {

using core::ABTestSection;
constexpr int64_t kHourMs = 3'600'000;

// The settings key of sections 1 to 7 (CHEST_READY .. EVENTS).
std::string_view CategoryKey(ABTestSection section) {
  switch (section) {
    case ABTestSection::CHEST_READY: return core::Constants::CHEST_READY_AB_CATEGORY;
    case ABTestSection::DAILY_DEALS: return core::Constants::DAILY_DEALS_AB_CATEGORY;
    case ABTestSection::SPECIAL_OFFERS: return core::Constants::SPECIAL_OFFERS_AB_CATEGORY;
    case ABTestSection::QUEST_REFRESH: return core::Constants::QUEST_REFRESH_AB_CATEGORY;
    case ABTestSection::LOGIN_REWARD: return core::Constants::LOGIN_REWARD_AB_CATEGORY;
    case ABTestSection::ZERO_TO_HERO: return core::Constants::ZERO_TO_HERO_AB_CATEGORY;
    case ABTestSection::EVENTS: return core::Constants::EVENTS_AB_CATEGORY;
    default: return {};
  }
}

nlohmann::json ToJson(const LocalNotification& n) {
  return {{"id", n.id},           {"channel", n.channel},     {"title", n.title},       {"text", n.text},
          {"smallIcon", n.smallIcon}, {"largeIcon", n.largeIcon}, {"fireTime", n.fireTime}, {"repeatMs", n.repeatMs}};
}

LocalNotification FromJson(const nlohmann::json& j) {
  LocalNotification n;
  n.id = j.at("id").get<int32_t>();
  n.channel = j.at("channel").get<std::string>();
  n.title = j.at("title").get<std::string>();
  n.text = j.at("text").get<std::string>();
  n.smallIcon = j.at("smallIcon").get<std::string>();
  n.largeIcon = j.at("largeIcon").get<std::string>();
  n.fireTime = j.at("fireTime").get<int64_t>();
  n.repeatMs = j.at("repeatMs").get<int64_t>();
  return n;
}

}  // namespace

// ---- LocalNotifications ----

LocalNotifications::LocalNotifications(platform::engine::Runtime& runtime, Options options)
    : runtime_(runtime), options_(std::move(options)) {
  if (options_.file.empty()) options_.file = runtime_.dataPath() / "notifications.json";
  Load();
  hook_ = runtime_.AddFrameHook(platform::engine::FramePhase::LateFrame, [this] { FireDue(); });
}

LocalNotifications::~LocalNotifications() { runtime_.RemoveFrameHook(hook_); }

void LocalNotifications::Load() {
  std::ifstream in(options_.file, std::ios::binary);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  try {
    const auto j = nlohmann::json::parse(text.str());
    std::vector<LocalNotification> loaded;
    for (const auto& n : j.at("scheduled")) loaded.push_back(FromJson(n));
    scheduled_ = std::move(loaded);
    nextId_ = j.value("nextId", nextId_);
  } catch (const std::exception& e) {
    // A schedule that cannot be read is set aside; the next start re-arms the reminders.
    std::error_code ec;
    auto aside = options_.file;
    aside += ".corrupt";
    std::filesystem::rename(options_.file, aside, ec);
    platform::log::Warn("notifications: the schedule file could not be read ({}); moved aside", e.what());
  }
}

void LocalNotifications::Save() {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& n : scheduled_) list.push_back(ToJson(n));
  const std::string text =
      nlohmann::json{{"nextId", nextId_}, {"scheduled", std::move(list)}}.dump(-1, ' ', false,
                                                                               nlohmann::json::error_handler_t::replace);
  std::error_code ec;
  std::filesystem::create_directories(options_.file.parent_path(), ec);
  auto temp = options_.file;
  temp += ".tmp";
  std::FILE* f = std::fopen(temp.string().c_str(), "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f) ok = std::fclose(f) == 0 && ok;
  if (ok) std::filesystem::rename(temp, options_.file, ec);
  if (!ok || ec) platform::log::Warn("notifications: cannot write {}", options_.file.string());
}

void LocalNotifications::RegisterChannel(const std::string& id, const std::string&, int, const std::string&) {
  if (std::find(channels_.begin(), channels_.end(), id) == channels_.end()) channels_.push_back(id);
}

int32_t LocalNotifications::Schedule(LocalNotification notification) {
  if (notification.id == 0) notification.id = nextId_++;
  std::erase_if(scheduled_, [&](const LocalNotification& n) { return n.id == notification.id; });
  scheduled_.push_back(notification);
  Save();
  return notification.id;
}

void LocalNotifications::Cancel(int32_t id) {
  if (std::erase_if(scheduled_, [&](const LocalNotification& n) { return n.id == id; }) > 0) Save();
}

void LocalNotifications::CancelAll() {
  scheduled_.clear();
  Save();
}

bool LocalNotifications::PermissionGranted(const std::string&) const { return options_.permissionGranted; }

std::optional<LocalNotification> LocalNotifications::TakeLaunchNotification() { return std::nullopt; }

void LocalNotifications::FireDue() {
  const int64_t now = runtime_.EpochMilliseconds();
  std::vector<LocalNotification> due;
  bool changed = false;
  for (auto it = scheduled_.begin(); it != scheduled_.end();) {
    if (it->fireTime > now) {
      ++it;
      continue;
    }
    due.push_back(*it);
    changed = true;
    if (it->repeatMs > 0) {
      while (it->fireTime <= now) it->fireTime += it->repeatMs;
      ++it;
    } else {
      it = scheduled_.erase(it);
    }
  }
  if (changed) Save();
  for (const auto& n : due)
    if (onReceived) onReceived(n);
}

// ---- NotificationManager ----

std::shared_ptr<NotificationManager> NotificationManager::Install(platform::engine::Runtime& runtime,
                                                                  std::shared_ptr<LocalNotificationSdk> sdk,
                                                                  Options options) {
  auto manager = std::make_shared<NotificationManager>(runtime, std::move(sdk), std::move(options));
  // The Runtime keeps a weak reference only: the caller owns the manager.
  core::Service<core::NotificationServices>::Provide(runtime,
                                                     std::static_pointer_cast<core::NotificationServices>(manager));
  core::Service<core::NotificationClearing>::Provide(runtime,
                                                     std::static_pointer_cast<core::NotificationClearing>(manager));
  manager->Start();
  return manager;
}

NotificationManager::NotificationManager(platform::engine::Runtime& runtime, std::shared_ptr<LocalNotificationSdk> sdk,
                                         Options options)
    : runtime_(runtime), sdk_(std::move(sdk)), options_(std::move(options)) {}

NotificationManager::~NotificationManager() {
  *alive_ = false;
  core::Service<core::NotificationServices>::Withdraw(runtime_, this);
  core::Service<core::NotificationClearing>::Withdraw(runtime_, this);
  if (sdk_) {
    sdk_->onReceived = nullptr;
    sdk_->onPushToken = nullptr;
    sdk_->onPushMessage = nullptr;
  }
}

int64_t NotificationManager::Now() const { return runtime_.EpochMilliseconds(); }

void NotificationManager::Start() {
  if (started_) return;
  started_ = true;
  core::KZEventLogger::EventLog(core::EventLogLevel::Info, core::EventLogType::None, "InitFirebase",
                                "Firebase messaging is available", "", "");
  auto& settings = runtime_.settings();
  const bool storedGrant = settings.GetInt(core::Constants::NOTIFICATION_AUTHORIZATION_GRANTED) == 1;
  if (storedGrant) {
    RegisterNotification();
    granted = true;
  } else if (sdk_->ApiLevel() <= 32) {
    RegisterNotification();
  }
  HasAuthorizedNotificationPermission();
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime_))
    analytics->SendDeviceToken(settings.GetString("AndroidDeviceToken"), "Start");
  if (storedGrant) {
    SetEngagementNotifications();
    if (options_.season) {
      if (auto season = options_.season()) SetSeasonNotifications(season->first, season->second);
    }
    SetQuestNotifications();
    CheckAuthorizationStatus();
    SetPushNotificationListeners();
  } else if (settings.GetInt(core::Constants::DAILY_QUEST_TAB_SHOWN) == 1 &&
             settings.GetInt(core::Constants::NOTIFICATION_PANEL_SHOWN) != 1) {
    SetAndStartNotificationsForFirstTime();
  }
}

void NotificationManager::RegisterNotification() {
  sdk_->RegisterChannel(kChannel, "Default Channel", 3, "Generic notifications");
  if (auto opened = sdk_->TakeLaunchNotification()) {
    LogNotification("push_notification_clicked", GetStringIDFromAndroidID(opened->id),
                    GetTestSectionFromAndroidID(opened->id), opened->text);
  }
  auto alive = alive_;
  sdk_->onReceived = [this, alive](const LocalNotification& n) {
    if (!*alive) return;
    LogNotification("push_notification_delivered", GetStringIDFromAndroidID(n.id), GetTestSectionFromAndroidID(n.id),
                    n.text);
  };
}

void NotificationManager::HasAuthorizedNotificationPermission() {
  if (sdk_->ApiLevel() <= 32) {
    SetPushNotificationListeners();
    return;
  }
  if (sdk_->PermissionGranted(kPermission)) {
    SetPushNotificationListeners();
    HandleAuthorizationResult(true);
    InitLocalNotifications();
  }
}

void NotificationManager::SetPushNotificationListeners() {
  if (pushEventsSubbed_) return;
  pushEventsSubbed_ = true;
  auto alive = alive_;
  sdk_->onPushToken = [this, alive](const std::string& token) {
    if (!*alive) return;
    if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime_))
      analytics->SendDeviceToken(token, "OnTokenReceived");
    runtime_.settings().SetString("AndroidDeviceToken", token);
  };
  sdk_->onPushMessage = [this, alive](const std::string& messageId) {
    if (!*alive) return;
    if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime_)) analytics->SendStatistics(messageId);
  };
}

void NotificationManager::HandleAuthorizationResult(bool authorized) {
  auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime_);
  if (!authorized) {
    if (analytics)
      analytics->LogEvent("notification_permission", std::nullopt, nullptr, std::nullopt,
                          std::map<std::string, std::string>{{"status", "denied"}});
    return;
  }
  NotificationAllowed();
  auto* user = core::User::Instance();
  if (!user || !user->IsNotificationRewardGiven) ClaimRewardOnce();
}

void NotificationManager::NotificationAllowed() {
  granted = true;
  runtime_.settings().SetInt(core::Constants::NOTIFICATION_AUTHORIZATION_GRANTED, 1);
  if (auto* attribution = core::Service<core::AttributionSdk>::Get(runtime_))
    attribution->LogEvent("push_notification_accept", {{"Notifications accepted", "Notifications accepted"}});
  FirebaseEvents::SendLog("push_notification_accept", "Notificationsaccepted", "Notifications accepted");
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime_))
    analytics->LogEvent("notification_permission", std::nullopt, nullptr, std::nullopt,
                        std::map<std::string, std::string>{{"status", "granted"}});
}

void NotificationManager::ClaimRewardOnce() {
  // Several paths may find the reward unclaimed in one start; the claim runs once.
  if (rewardClaims > 0 || !options_.claimPermissionReward) return;
  ++rewardClaims;
  options_.claimPermissionReward();
}

void NotificationManager::CheckAuthorizationStatus() {
  runtime_.settings().SetInt(core::Constants::NOTIFICATION_PANEL_SHOWN, 1);
  auto* user = core::User::Instance();
  if (!user || !user->IsNotificationRewardGiven) ClaimRewardOnce();
}

void NotificationManager::SetAndStartNotificationsForFirstTime() {
  // The permission request: from API level 33 the system asks, and the answer
  // is read at the next start; below it the grant is implied.
  if (sdk_->ApiLevel() >= 33) {
    RegisterNotification();
    return;
  }
  HandleAuthorizationResult(true);
  InitLocalNotifications();
}

void NotificationManager::ShowChestLocalNotificationPopUp() {
  if (auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime_))
    analytics->LogEvent("chest_notification_seen", std::nullopt, nullptr, std::nullopt, std::nullopt);
  runtime_.settings().SetInt(core::Constants::DAILY_QUEST_TAB_SHOWN, 1);
  popupShown = true;
}

void NotificationManager::ShowRealChestLocalNotificationRequest() {
  runtime_.settings().SetInt(core::Constants::NOTIFICATION_PANEL_SHOWN, 1);
  SetAndStartNotificationsForFirstTime();
  popupShown = false;
}

void NotificationManager::CloseChestLocalNotificationPopUp() {
  auto* user = core::User::Instance();
  if (sdk_->PermissionGranted(kPermission) && (!user || !user->IsNotificationRewardGiven)) ClaimRewardOnce();
  popupShown = false;
}

// ---- Scheduling ----

int32_t NotificationManager::ScheduleIn(const std::string& title, const std::string& text, int64_t delayMs,
                                        bool repeating, int32_t id) {
  LocalNotification n;
  n.id = id;
  n.channel = kChannel;
  n.title = title;
  n.text = text;
  n.smallIcon = "smallicon";
  n.largeIcon = "largeicon";
  n.fireTime = Now() + delayMs;
  n.repeatMs = repeating ? OneDayInMilliSeconds : 0;
  return sdk_->Schedule(std::move(n));
}

void NotificationManager::SetAndSendNewAndroidNotificationWithID(const std::string& title, const std::string& body,
                                                                 int days, int hours, int minutes, bool isRepeating,
                                                                 int32_t notificationID) {
  int64_t delay = 0;
  if (days > 0) delay += days * OneDayInMilliSeconds;
  if (hours > 0) delay += hours * kHourMs;
  if (minutes > 0) delay += minutes * 60'000LL;
  ScheduleIn(title, body, delay, isRepeating, notificationID);
}

void NotificationManager::SetAndSendNewAndroidNotificationHourlyWithID(const std::string& title,
                                                                       const std::string& body, double hours,
                                                                       bool isRepeating, int32_t notificationID) {
  ScheduleIn(title, body, static_cast<int64_t>(hours * static_cast<double>(kHourMs)), isRepeating, notificationID);
}

void NotificationManager::CreateAndScheduleNotification(int64_t notifEpochTime, bool isRepeating,
                                                        const std::string& notifIdentifier, const std::string& title,
                                                        const std::string& body, bool,
                                                        core::ABTestSection testSection, int32_t androidID) {
  const int64_t ahead = notifEpochTime - Now();
  if (ahead <= 0) return;
  ScheduleIn(title, body, ahead, isRepeating, androidID);
  LogNotification("push_notification_sent", notifIdentifier, testSection, body);
}

void NotificationManager::CreateAndSchedulePromotionNotification(int64_t notifEpochTime, bool isRepeating,
                                                                 const std::string& notifIdentifier,
                                                                 const std::string& title, const std::string& body,
                                                                 bool showInForeground,
                                                                 core::ABTestSection testSection, int32_t androidID) {
  if (notifEpochTime - Now() <= OneDayInMilliSeconds) return;
  CreateAndScheduleNotification(notifEpochTime, isRepeating, notifIdentifier, title, body, showInForeground,
                                testSection, androidID);
}

void NotificationManager::CreateAndScheduleZeroToHeroNotification(int64_t spanMs, bool isRepeating,
                                                                  const std::string&, const std::string& title,
                                                                  const std::string& body, bool, int32_t androidID) {
  if (spanMs <= OneDayInMilliSeconds) return;
  ScheduleIn(title, body, spanMs - OneDayInMilliSeconds, isRepeating, androidID);
}

void NotificationManager::RemoveNotification(const std::string&, int32_t androidID) {
  if (androidID != 0) sdk_->Cancel(androidID);
}

void NotificationManager::RemoveAllNotifications() { sdk_->CancelAll(); }

// ---- Tables ----

std::string NotificationManager::GetStringIDFromAndroidID(int32_t id) {
  switch (id) {
    case 1002: return "TwoDayEngagement";
    case 1007: return "SevenDayEngagement";
    case 2000: return "SeasonEndsNotifID";
    case 2001: return "SeasonOneDayNotifID";
    case 2007: return "SeasonSevenDayNotifID";
    case 3001: return "DailyDealsNotifID";
    case 4001: return "ZeroToHeroNotifID";
    case 5001: return "GameEventsNotifID";
    case 5002: return "GameEventsStartNotifID";
    case 6001: return "DailyResetNotifID";
    case 7001: return "ChestOpenNotifID";
    case 8001: return "SundayShopNotifID";
    case 9001: return "SPECIAL_OFFER_ONE";
    case 9002: return "SPECIAL_OFFER_TWO";
    case 9100: return "ArenaPackNotifID";
    case 10001: return "DailyLoginNotifID";
    default: return "ID_COULD_NOT_FOUND_ERROR";
  }
}

ABTestSection NotificationManager::GetTestSectionFromAndroidID(int32_t id) {
  switch (id / 1000) {
    case 3: return ABTestSection::DAILY_DEALS;
    case 4: return ABTestSection::ZERO_TO_HERO;
    case 5: return ABTestSection::EVENTS;
    case 6: return ABTestSection::QUEST_REFRESH;
    case 7: return ABTestSection::CHEST_READY;
    case 9: return ABTestSection::SPECIAL_OFFERS;
    case 10: return ABTestSection::LOGIN_REWARD;
    default: return ABTestSection::NOTHING;
  }
}

ABTestSection NotificationManager::GetTestSectionFromID(const std::string& id) {
  if (id == "ChestOpenNotifID") return ABTestSection::CHEST_READY;
  if (id == "DailyDealsNotifID") return ABTestSection::DAILY_DEALS;
  if (id == "SPECIAL_OFFER_ONE" || id == "SPECIAL_OFFER_TWO") return ABTestSection::SPECIAL_OFFERS;
  if (id == "DailyResetNotifID") return ABTestSection::QUEST_REFRESH;
  if (id == "DailyLoginNotifID") return ABTestSection::LOGIN_REWARD;
  if (id == "ZeroToHeroNotifID") return ABTestSection::ZERO_TO_HERO;
  if (id == "GameEventsNotifID" || id == "GameEventsStartNotifID") return ABTestSection::EVENTS;
  return ABTestSection::NOTHING;
}

int NotificationManager::GetABCategoryOfSection(ABTestSection section) const {
  auto* user = core::User::Instance();
  if (user && user->AbTestField == core::ABTestField::PUSH_NOTIFICATION) return 0;
  if (user && section == user->ABTestSection) {
    const int category = static_cast<int>(user->AbCategory);
    SetABCategoryOfSection(section, category);
    return category;
  }
  const auto key = CategoryKey(section);
  return key.empty() ? 0 : runtime_.settings().GetInt(key, 0);
}

void NotificationManager::SetABCategoryOfSection(ABTestSection section, int category) const {
  const auto key = CategoryKey(section);
  if (!key.empty()) runtime_.settings().SetInt(key, category);
}

std::string NotificationManager::GetABTestTexts(ABTestSection section, const std::string& x) const {
  const int c = GetABCategoryOfSection(section);
  auto pick = [c](std::initializer_list<std::string> texts) {
    return c >= 0 && c < static_cast<int>(texts.size()) ? *(texts.begin() + c) : std::string();
  };
  switch (section) {
    case ABTestSection::CHEST_READY:
      return pick({"Your " + x + " is ready to be opened!", x + " unlocked. Hurry up!",
                   "Your chest is finally ready! See what's inside!", x + " unlocked!"});
    case ABTestSection::DAILY_DEALS:
      return pick({"Free rewards are waiting for you.", "New deals available in the shop.",
                   "You have free rewards available!", "Don't miss your free reward. Claim it now!",
                   "You have new free items to claim in the Shop!"});
    case ABTestSection::QUEST_REFRESH:
      return pick({"New quests are available.", "New day, new quests.", "You have exciting new missions to complete.",
                   "Complete new quests to claim your rewards!", "You've got new quests to take on!",
                   "You have new quests!"});
    case ABTestSection::LOGIN_REWARD:
      return pick({"Collect your free Legendary unit!", "A free Legendary unit is waiting for you!",
                   "Login to claim a free Legendary unit!"});
    case ABTestSection::ZERO_TO_HERO:
      return pick({"Only 24 hours left to complete your Zero to Hero journey!",
                   "The Zero to Hero event ends in 24 hours. Hurry up!"});
    case ABTestSection::EVENTS:
      return pick({x + "! Join in and compete for great rewards", "Unlock Legendary Chest and more in the " + x});
    default:
      return {};
  }
}

int64_t NotificationManager::GetABHoursInMilliSeconds(ABTestSection section) const {
  if (section != ABTestSection::SPECIAL_OFFERS) return 0;
  switch (GetABCategoryOfSection(section)) {
    case 0: return kHourMs;
    case 1: return 12 * kHourMs;
    case 2: return 24 * kHourMs;
    default: return 0;
  }
}

int64_t NotificationManager::QuestReminderDelayMs(int64_t nowMs) {
  const int64_t msOfDay = ((nowMs % OneDayInMilliSeconds) + OneDayInMilliSeconds) % OneDayInMilliSeconds;
  const int h = static_cast<int>(msOfDay / kHourMs);
  const int m = static_cast<int>((msOfDay / 60'000) % 60);
  const int target = h <= 1 ? 1 : h <= 7 ? 7 : h <= 13 ? 13 : h <= 19 ? 19 : 25;
  return (target - h) * kHourMs + (60 - m) * 60'000LL;
}

// ---- Reminder sets ----

void NotificationManager::InitLocalNotifications() {
  localRemindersAllowed_ = true;
  auto& settings = runtime_.settings();
  if (settings.GetInt(core::Constants::RETENTION_NOTIFS_SENT) == 0) {
    const std::string ready = "Let's get ready to Kravo! 💥";
    SetAndSendNewAndroidNotificationWithID(kTitle, ready, 3, 0, 0, false, 0);
    SetAndSendNewAndroidNotificationWithID(kTitle, ready, 7, 0, 0, false, 0);
    SetAndSendNewAndroidNotificationWithID(kTitle, GetABTestTexts(ABTestSection::LOGIN_REWARD, ""), 7, 0, 0, false, 0);
    if (auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime_))
      analytics->LogEvent("notification_permission", std::nullopt, nullptr, std::nullopt,
                          std::map<std::string, std::string>{{"status", "granted"}});
    LogNotification("push_notification_sent", "ThreeDayNotifID", ABTestSection::NOTHING, ready);
    LogNotification("push_notification_sent", "SevenDayNotifID", ABTestSection::NOTHING, ready);
    settings.SetInt(core::Constants::RETENTION_NOTIFS_SENT, 1);
  }
  // The first-chest reminder has no source of its time in this client: never due.
  SetZeroToHeroNotifications();
}

// The manager starts before the sign-in: the start's reminder set finds no
// event start yet, so the menu arms the reminder once the player data is in.
void NotificationManager::ArmZeroToHeroReminder() {
  if (localRemindersAllowed_) SetZeroToHeroNotifications();
}

void NotificationManager::SetZeroToHeroNotifications() {
  auto* user = core::User::Instance();
  if (!user || user->ZeroToHeroUserData.zeroToHeroBeginDate <= 0) return;
  CreateAndScheduleNotification(user->ZeroToHeroUserData.zeroToHeroBeginDate + 777'600'000, false,
                                "ZeroToHeroNotifID", kTitle, GetABTestTexts(ABTestSection::ZERO_TO_HERO, ""), false,
                                ABTestSection::ZERO_TO_HERO, 4001);
}

void NotificationManager::SetEngagementNotifications() {
  sdk_->Cancel(1002);
  sdk_->Cancel(1007);
  SetAndSendNewAndroidNotificationWithID(kTitle, "Have you forgotten about us?💥", 2, 0, 0, false, 1002);
  SetAndSendNewAndroidNotificationWithID(kTitle, "You've been gone for a week. Get back in the arena!⚔", 7, 0, 0,
                                         false, 1007);
}

void NotificationManager::SetSeasonNotifications(int64_t seasonEnd, const std::string& seasonName) {
  // The reminders are armed only after the grant; no season, no end to remind of.
  if (!granted || seasonEnd <= 0) return;
  auto& settings = runtime_.settings();
  const std::string stored = settings.GetString(core::Constants::SEASON_TIMER);
  if (stored != std::to_string(seasonEnd)) settings.SetString(core::Constants::SEASON_TIMER, std::to_string(seasonEnd));
  CreateAndScheduleNotification(seasonEnd - OneDayInMilliSeconds, false, "SeasonOneDayNotifID", kTitle,
                                seasonName + " ends in 24 hours. Crush those missions, get those rewards.", false,
                                ABTestSection::NOTHING, 2001);
  CreateAndScheduleNotification(seasonEnd - SevenDayInMilliSeconds, false, "SeasonSevenDayNotifID", kTitle,
                                "The season ends in a few days. Go get your rewards!", false, ABTestSection::NOTHING,
                                2007);
  CreateAndScheduleNotification(seasonEnd, false, "SeasonEndsNotifID", kTitle,
                                seasonName + " ended! Check out your rewards.⚡", false, ABTestSection::NOTHING, 2000);
}

void NotificationManager::SetQuestNotifications() {
  const int64_t first = QuestReminderDelayMs(Now());
  const std::string text = GetABTestTexts(ABTestSection::QUEST_REFRESH, "");
  for (int32_t id : {1501, 1502, 1503}) sdk_->Cancel(id);
  // One reminder for each of the next three refreshes, six hours apart.
  for (int i = 0; i < 3; ++i) ScheduleIn(kTitle, text, first + i * 6 * kHourMs, false, 1501 + i);
}

void NotificationManager::SetShopNotifications() {
  auto* user = core::User::Instance();
  if (!user) return;
  auto& settings = runtime_.settings();
  const std::string expiry = std::to_string(user->DailyShopExpireDate);
  if (settings.GetString(core::Constants::SHOP_TIMER) == expiry) return;
  settings.SetString(core::Constants::SHOP_TIMER, expiry);
  CreateAndScheduleNotification(user->DailyShopExpireDate, false, "DailyDealsNotifID", kTitle,
                                GetABTestTexts(ABTestSection::DAILY_DEALS, ""), false, ABTestSection::DAILY_DEALS,
                                3001);
}

void NotificationManager::LogNotification(const char* eventName, const std::string& id, ABTestSection section,
                                          const std::string& text) {
  auto* analytics = core::Service<core::AnalyticsServices>::Get(runtime_);
  if (!analytics) return;
  auto* user = core::User::Instance();
  const std::string group =
      user && section == user->ABTestSection ? std::string(core::EnumToText(user->AbCategory)) : std::string("A");
  analytics->LogEvent(eventName, std::nullopt,
                      nlohmann::json{{"push_id", id}, {"push_group", group}, {"push_description", text}},
                      std::nullopt, std::nullopt);
}

}  // namespace services
