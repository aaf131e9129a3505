// The onboarding funnel through the local mobile analytics SDK's file, and
// the notification manager over the local schedule file: ids, sections, A/B
// texts, quest slots, season subsets, past times and the permission path.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/constants.h"
#include "core/user.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "services/firebase_events.h"
#include "services/local_reporting.h"
#include "services/notification_manager.h"
#include "tests/support/http/test_server.h"

namespace services {
namespace {

using core::ABTestSection;
constexpr int64_t kHour = 3'600'000;
constexpr int64_t kDay = 24 * kHour;
constexpr int64_t kMidnight = 1'798'761'600'000;  // a UTC midnight

// A runtime over a fresh temporary folder, with a clock the test owns. The constructor body runs
// after the member initialisers, so `folder` is ready when the options read it. Destruction runs
// in reverse order: the reports, the scope, then the runtime. The clock lambda holds `this`, so a
// World has to stay where it was built.
struct World {
  explicit World(int64_t start = kMidnight) : now(start) {
    platform::engine::RuntimeOptions o;
    o.dataPath = folder;
    o.epochClock = [this] { return now; };
    runtime = std::make_unique<platform::engine::Runtime>(o);
    scope = std::make_unique<platform::engine::Runtime::Scope>(*runtime);
    reporting = LocalReporting::Install(*runtime);
  }
  // Gives the values of the analytics records with this name as JSON text. The dump writes object
  // keys in sorted order, so a test can compare whole strings without depending on the order in
  // which the map was filled.
  std::vector<std::string> Events(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& r : reporting->Of("analytics"))
      if (r.name == name) out.push_back(r.values.dump());
    return out;
  }
  std::string folder = test_support::TempFolder("notifications");
  int64_t now;
  std::unique_ptr<platform::engine::Runtime> runtime;
  std::unique_ptr<platform::engine::Runtime::Scope> scope;
  std::shared_ptr<LocalReporting> reporting;
};

TEST(FunnelTest, StepsAreLoggedOncePerInstallAndOnlyUpwards) {
  World w;
  auto sdk = LocalMobileAnalytics::Install(*w.runtime);
  // 0 and 52 pass. 51 is below the highest step so far and the second 52 only equals it, so both
  // are dropped: a step has to be strictly greater to be logged.
  for (int step : {0, 52, 51, 52}) FirebaseEvents::UAEvent(step);
  // A test build's collection switch: the file still shows the step, marked.
  sdk->SetCollectionEnabled(false);
  // 70 still raises the index although collection is off, and 66 then falls below it, so this line
  // adds one record, not two.
  for (int step : {70, 66}) FirebaseEvents::UAEvent(step);
  std::ifstream in(sdk->file());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{R"({"event":"ua_event_0","parameters":{"page":"loading_scene"}})",
                                             R"({"event":"ua_event_52","parameters":{"page":"orvane_user_send_success"}})",
                                             R"({"event":"ua_event_70","parameters":{"page":"default"},"collected":false})"}));
  // The highest step lives in the settings, so the rule holds per install and not per run. The
  // default of -1 tells a missing value apart from step 0.
  EXPECT_EQ(w.runtime->settings().GetInt("firebaseUAEventIndex", -1), 70);
}

TEST(NotificationTablesTest, IdsSectionsTextsAndLeadTimes) {
  EXPECT_EQ(NotificationManager::GetStringIDFromAndroidID(1501), "ID_COULD_NOT_FOUND_ERROR");
  EXPECT_EQ(NotificationManager::GetStringIDFromAndroidID(9002), "SPECIAL_OFFER_TWO");
  EXPECT_EQ(NotificationManager::GetTestSectionFromAndroidID(10001), ABTestSection::LOGIN_REWARD);
  EXPECT_EQ(NotificationManager::GetTestSectionFromAndroidID(8001), ABTestSection::NOTHING);
  EXPECT_EQ(NotificationManager::GetTestSectionFromAndroidID(1502), ABTestSection::NOTHING);
  EXPECT_EQ(NotificationManager::GetTestSectionFromID("GameEventsStartNotifID"), ABTestSection::EVENTS);
  EXPECT_EQ(NotificationManager::GetTestSectionFromID("SundayShopNotifID"), ABTestSection::NOTHING);

  World w;
  auto sdk = std::make_shared<LocalNotifications>(*w.runtime, LocalNotifications::Options{});
  NotificationManager m(*w.runtime, sdk, {});
  auto* user = w.runtime->CreateGameObject("user")->AddComponent<core::User>();
  // The category on the user counts for the section the user is testing. Looking it up also writes
  // it to that section's setting, B as 1.
  user->ABTestSection = ABTestSection::SPECIAL_OFFERS;
  user->AbCategory = core::ABCategory::B;
  EXPECT_EQ(m.GetABHoursInMilliSeconds(ABTestSection::SPECIAL_OFFERS), 12 * kHour);
  EXPECT_EQ(w.runtime->settings().GetInt(core::Constants::SPECIAL_OFFERS_AB_CATEGORY), 1);  // remembered
  // EVENTS is not the user's section and has no stored category yet, so the first variant's text
  // comes back. Once 1 is stored for it, the same lookup gives the second text.
  EXPECT_EQ(m.GetABTestTexts(ABTestSection::EVENTS, "Mana Rush"), "Mana Rush! Join in and compete for great rewards");
  w.runtime->settings().SetInt(core::Constants::LOGIN_REWARD_AB_CATEGORY, 4);
  EXPECT_EQ(m.GetABTestTexts(ABTestSection::LOGIN_REWARD, ""), "");  // no such variant
  w.runtime->settings().SetInt(core::Constants::EVENTS_AB_CATEGORY, 1);
  EXPECT_EQ(m.GetABTestTexts(ABTestSection::EVENTS, "X"), "Unlock Legendary Chest and more in the X");
  // The push-notification test field forces the first variant everywhere.
  user->AbTestField = core::ABTestField::PUSH_NOTIFICATION;
  // SPECIAL_OFFERS and EVENTS both still have 1 stored, yet both lookups return the first variant:
  // the test field wins over the settings.
  EXPECT_EQ(m.GetABHoursInMilliSeconds(ABTestSection::SPECIAL_OFFERS), kHour);
  EXPECT_EQ(m.GetABTestTexts(ABTestSection::EVENTS, "X"), "X! Join in and compete for great rewards");
}

TEST(NotificationTablesTest, QuestRemindersFallOnTheNextThreeRefreshSlots) {
  // Pairs a clock time with the time its reminder is due. From 01:59 the wait is one minute. From
  // exactly 20:00 it is six hours, to 02:00 the next day, so standing on the slot gives no zero
  // delay. From 08:30:15 it is 330 whole minutes, which lands on 14:00:15: the seconds carry over.
  struct Case {
    int64_t at;
    int64_t due;
  } cases[] = {
      {kMidnight + kHour + 59 * 60'000, kMidnight + 2 * kHour},
      {kMidnight + 20 * kHour, kMidnight + kDay + 2 * kHour},
      {kMidnight + 8 * kHour + 30 * 60'000 + 15'000, kMidnight + 14 * kHour + 15'000},
  };
  for (const auto& c : cases) EXPECT_EQ(c.at + NotificationManager::QuestReminderDelayMs(c.at), c.due) << c.at;

  World w(kMidnight + kHour + 59 * 60'000);
  auto sdk = std::make_shared<LocalNotifications>(*w.runtime, LocalNotifications::Options{});
  NotificationManager m(*w.runtime, sdk, {});
  m.SetQuestNotifications();
  m.SetQuestNotifications();  // replaces, never doubles
  ASSERT_EQ(sdk->scheduled().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sdk->scheduled()[i].id, 1501 + i);
    EXPECT_EQ(sdk->scheduled()[i].fireTime, kMidnight + 2 * kHour + i * 6 * kHour);
    EXPECT_EQ(sdk->scheduled()[i].channel, "TestID");
  }
}

TEST(NotificationManagerTest, SeasonRemindersSkipWhatIsAlreadyPast) {
  // The ids are listed in schedule order. With 10 days left all three fit; at 3 days 2007 has
  // dropped out, at 12 hours 2001 as well, and a season that has ended arms nothing.
  struct Case {
    int64_t endsIn;
    std::vector<int32_t> ids;
  } cases[] = {{10 * kDay, {2001, 2007, 2000}}, {3 * kDay, {2001, 2000}}, {12 * kHour, {2000}}, {-kHour, {}}};
  for (const auto& c : cases) {
    World w;
    auto sdk = std::make_shared<LocalNotifications>(*w.runtime, LocalNotifications::Options{});
    NotificationManager m(*w.runtime, sdk, {});
    // Not before the grant: the menu's arrival re-arms them only once granted.
    m.SetSeasonNotifications(w.now + c.endsIn, "Season 3");
    EXPECT_TRUE(sdk->scheduled().empty());
    m.granted = true;
    m.SetSeasonNotifications(w.now + c.endsIn, "Season 3");
    m.SetSeasonNotifications(w.now + c.endsIn, "Season 3");  // replaces by id, never doubles
    std::vector<int32_t> ids;
    for (const auto& n : sdk->scheduled()) ids.push_back(n.id);
    EXPECT_EQ(ids, c.ids) << c.endsIn;
    // Both granted calls report each reminder they schedule, hence the factor of two, even though
    // the schedule holds it once. The call before the grant reports nothing.
    EXPECT_EQ(w.Events("push_notification_sent").size(), 2 * c.ids.size());
  }
  // A promotion's reminder needs more than a day ahead.
  World w;
  auto sdk = std::make_shared<LocalNotifications>(*w.runtime, LocalNotifications::Options{});
  NotificationManager m(*w.runtime, sdk, {});
  // Exactly one day ahead is refused and one millisecond more is accepted, so the limit is strict.
  // `granted` was not set on this manager: unlike the season reminders, a promotion is scheduled
  // without it.
  m.CreateAndSchedulePromotionNotification(w.now + kDay, false, "SPECIAL_OFFER_ONE", "t", "b", false,
                                           ABTestSection::SPECIAL_OFFERS, 9001);
  EXPECT_TRUE(sdk->scheduled().empty());
  m.CreateAndSchedulePromotionNotification(w.now + kDay + 1, false, "SPECIAL_OFFER_ONE", "t", "b", false,
                                           ABTestSection::SPECIAL_OFFERS, 9001);
  ASSERT_EQ(sdk->scheduled().size(), 1u);
  EXPECT_EQ(w.Events("push_notification_sent"),
            std::vector<std::string>{
                R"({"custom":{"push_description":"b","push_group":"A","push_id":"SPECIAL_OFFER_ONE"}})"});
}

TEST(NotificationManagerTest, ThePermissionPathDependsOnTheApiLevel) {
  // 32 and 33 are the two sides of the limit. Each level gets its own World, so settings and
  // schedule start empty both times.
  for (int level : {32, 33}) {
    World w;
    int claims = 0;
    NotificationManager::Options options;
    options.claimPermissionReward = [&] { ++claims; };
    auto sdk = std::make_shared<LocalNotifications>(*w.runtime, LocalNotifications::Options{level, false, {}});
    auto m = NotificationManager::Install(*w.runtime, sdk, options);
    // Below 33 the channel is registered at every start, granted or not.
    EXPECT_EQ(sdk->channels().size(), level <= 32 ? 1u : 0u) << level;
    m->ShowChestLocalNotificationPopUp();
    m->ShowRealChestLocalNotificationRequest();
    const bool grantedAtOnce = level <= 32;
    EXPECT_EQ(w.runtime->settings().GetInt(core::Constants::NOTIFICATION_AUTHORIZATION_GRANTED), grantedAtOnce ? 1 : 0);
    EXPECT_EQ(claims, grantedAtOnce ? 1 : 0);
    // Granted at once: the retention reminders are armed.
    EXPECT_EQ(sdk->scheduled().size(), grantedAtOnce ? 3u : 0u);
    // One event on either level, although both the pop-up and the request were called.
    EXPECT_EQ(w.Events("chest_notification_seen").size(), 1u);
  }
  // On 33 the system's answer is read at the next start: the grant, one reward claim, the reminders.
  World w;
  int claims = 0;
  NotificationManager::Options options;
  options.claimPermissionReward = [&] { ++claims; };
  w.runtime->settings().SetInt(core::Constants::NOTIFICATION_AUTHORIZATION_GRANTED, 1);
  auto sdk = std::make_shared<LocalNotifications>(*w.runtime, LocalNotifications::Options{33, true, {}});
  auto m = NotificationManager::Install(*w.runtime, sdk, options);
  EXPECT_EQ(claims, 1);
  std::vector<int32_t> ids;
  for (const auto& n : sdk->scheduled()) ids.push_back(n.id);
  // Counting single ids leaves room for other reminders in the schedule, but still fails if the
  // start arms one of these twice.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 1002), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 1501), 1);
  m->RemoveAllNotifications();
  EXPECT_TRUE(sdk->scheduled().empty());
}

// The manager starts before the sign-in: the zero-to-hero reminder waits for
// the menu to arm it from the player data, and only with the permission.
TEST(NotificationManagerTest, TheZeroToHeroReminderIsArmedFromThePlayerDataOnceAllowed) {
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    World w;
    if (allowed) w.runtime->settings().SetInt(core::Constants::NOTIFICATION_AUTHORIZATION_GRANTED, 1);
    auto sdk = std::make_shared<LocalNotifications>(*w.runtime, LocalNotifications::Options{33, allowed, {}});
    auto m = NotificationManager::Install(*w.runtime, sdk, {});
    // The fire time of the reminder with id 4001, or nothing when it is not scheduled, so one
    // comparison checks both its presence and its time.
    auto armed = [&]() -> std::optional<int64_t> {
      for (const auto& n : sdk->scheduled())
        if (n.id == 4001) return n.fireTime;
      return std::nullopt;
    };
    EXPECT_FALSE(armed()) << "no player data at the start";
    auto* user = w.runtime->CreateGameObject("User")->AddComponent<core::User>();
    user->ZeroToHeroUserData.zeroToHeroBeginDate = w.now - kDay;
    m->ArmZeroToHeroReminder();
    // The reminder is due nine days after the begin date. That date lies one day back, so it fires
    // eight days from now.
    if (allowed) EXPECT_EQ(armed(), w.now - kDay + 9 * kDay);
    else EXPECT_FALSE(armed());
  }
}

TEST(NotificationManagerTest, TheLocalScheduleSurvivesARestartAndFiresOnTheEpochClock) {
  World w;
  {
    // Leaving this block destroys the manager and its SDK object while the World stays. The second
    // SDK object therefore gets the two reminders from the schedule file, not from memory.
    auto sdk = std::make_shared<LocalNotifications>(*w.runtime, LocalNotifications::Options{});
    NotificationManager m(*w.runtime, sdk, {});
    m.SetEngagementNotifications();
  }
  auto sdk = std::make_shared<LocalNotifications>(*w.runtime, LocalNotifications::Options{32, false, {}});
  auto m = NotificationManager::Install(*w.runtime, sdk, {});
  ASSERT_EQ(sdk->scheduled().size(), 2u);
  w.now += 2 * kDay;
  // A frame of zero length is enough: due times are compared with the epoch clock, which the test
  // has just moved two days on. The later reminder stays scheduled.
  w.runtime->Step(0.0f);
  ASSERT_EQ(sdk->scheduled().size(), 1u);
  EXPECT_EQ(w.Events("push_notification_delivered"),
            std::vector<std::string>{R"({"custom":{"push_description":"Have you forgotten about us?💥","push_group":"A","push_id":"TwoDayEngagement"}})"});
}

}  // namespace
}  // namespace services
