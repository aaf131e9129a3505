/*
 * Drives the flow controller on stepped time through maintenance, app pauses, menu loads and
 * reloads after a match. Tests that need a controller build their own FlowWorld, call the flow or
 * set the status an endpoint answers with, then step frames with Run or wait on a condition.
 * Results are read from the sub-flows, the RecordingMenu and restarts, which counts the
 * controller's restart callback and so stands for a relog.
 */
#include <gtest/gtest.h>

#include "client/connection_manager.h"
#include "core/service.h"
#include "core/services/backend_hooks.h"
#include "core/services/notifications.h"
#include "platform/base/settings_store.h"
#include "platform/engine/scene.h"
#include "tests/client/flow_world.h"

namespace client {
namespace {

using backend::local::TestMode;

TEST(FlowTablesTest, SizeTextsAndTimerBoundaries) {
  // The unit is chosen after rounding: 1023999 / 1024 is 999.999, which one decimal place turns
  // into 1000.0, so the text moves up to 1.0 MB. In the same way 1023 bytes without decimals is
  // already 1 KB, while 999 stays in bytes.
  const std::tuple<int64_t, int, const char*> sizes[] = {
      {0, 1, "0.0 B"},           {1536, 1, "1.5 KB"},       {1023999, 1, "1.0 MB"},
      {1023, 0, "1 KB"},      {5'368'709'120, 2, "5.00 GB"}, {999, 0, "999 B"},
  };
  for (const auto& [value, places, text] : sizes) {
    auto got = SizeSuffixString(value, places);
    ASSERT_TRUE(got.ok()) << value;
    EXPECT_EQ(got.value(), text) << value;
  }
  EXPECT_FALSE(SizeSuffixString(10, -1).ok());
  EXPECT_FALSE(SizeSuffixString(-1, 1).ok());

  // The day-end timer's wait by UTC hour and minute; 0 does not re-arm.
  const std::tuple<int, int, int> waits[] = {{18, 59, 3600}, {19, 0, 60}, {20, 57, 60}, {20, 58, 1}, {21, 0, 0}};
  // The steps shrink towards 21:00: from 18:59 an hour's wait lands at 19:59, from there it goes
  // minute by minute, and from 20:58 second by second.
  for (const auto& [hour, minute, seconds] : waits)
    EXPECT_EQ(DayEndTimerWaitSeconds(hour, minute), seconds) << hour << ":" << minute;
  // Offsets count from midnight, with boundaries at 2, 8, 14 and 20 hours. An hour on a boundary
  // already gets the next one, so 2 gives 8 h (28,800,000 ms), and 22 runs into the next day with
  // 26 h.
  const std::pair<int, int64_t> quests[] = {{0, 7'200'000},   {2, 28'800'000},  {13, 50'400'000},
                                            {14, 72'000'000}, {19, 72'000'000}, {22, 93'600'000}};
  for (const auto& [hour, offset] : quests) EXPECT_EQ(NextQuestBoundaryOffsetMs(hour), offset) << hour;
}

TEST(MaintenanceTest, ACountdownShowsItsTextHoldsTheBattleButtonsAndChecksOnTime) {
  struct Case {
    int64_t aheadMs;
    const char* text;
    double firstCheck;  // seconds until the first version check
  };
  // Minutes are cut, not rounded: 630 s is 10.5 minutes and reads 10. The first check comes after
  // the whole seconds left, at most 60, so 59.5 s gives 59.
  for (const Case c : {Case{630'000, "Maintenance in  10 minutes!", 60}, Case{90'000, "Maintenance in 1 minute!", 60},
                       Case{59'500, "Maintenance in less than a minute!", 59}}) {
    SCOPED_TRACE(c.text);
    FlowWorld w;
    AddEmptyScenes(w.world.runtime);
    w.world.runtime.scenes().LoadScene(kMainMenuScene);
    auto menu = std::make_shared<RecordingMenu>();
    core::Service<core::MainMenuServices>::Provide(w.world.runtime, menu);
    w.flow->menuFlow().EnablePvpButton(true);
    w.flow->menuFlow().EnableCoopButton(true);
    w.flow->menuFlow().EnableFriendlyPvpButton(true);
    ASSERT_TRUE(menu->buttons["pvp"]);

    w.flow->recoveryFlow().BeforeMaintenanceMode(w.world.nowMs + c.aheadMs);
    EXPECT_EQ(menu->announcement, c.text);
    EXPECT_TRUE(w.flow->recoveryFlow().BeforeMaintenance);
    EXPECT_FALSE(w.flow->recoveryFlow().beforeMaintenanceModePanel);  // in the menu the announcement line carries it
    for (const char* b : {"pvp", "coop", "friendly", "randomKravo", "eventsKravo"}) EXPECT_FALSE(menu->buttons[b]) << b;
    w.flow->menuFlow().EnablePvpButton(true);  // a configuration refresh during the warning
    EXPECT_FALSE(menu->buttons["pvp"]);

    w.Run(c.firstCheck - 0.2);
    EXPECT_EQ(w.flow->recoveryFlow().maintenancePolls, 0);
    w.Run(0.4);
    EXPECT_EQ(w.flow->recoveryFlow().maintenancePolls, 1);
    EXPECT_FALSE(w.flow->recoveryFlow().maintenanceModePanel);

    // A date of 0 ends the warning: every button gets its switch back.
    w.flow->recoveryFlow().BeforeMaintenanceMode(0);
    EXPECT_FALSE(w.flow->recoveryFlow().BeforeMaintenance);
    EXPECT_TRUE(menu->buttons["pvp"]);
    EXPECT_TRUE(menu->buttons["coop"]);
    EXPECT_TRUE(menu->buttons["friendly"]);
    EXPECT_TRUE(menu->buttons["friendlyPvp"]);
    // Friendly coop and randomKravo were not switched on above, so ending the warning has to bring
    // back the earlier switches and not simply turn every button on.
    EXPECT_FALSE(menu->buttons["friendlyCoop"]);
    EXPECT_FALSE(menu->buttons["randomKravo"]);
  }
}

TEST(MaintenanceTest, LessThanASecondAheadGoesStraightToTheMaintenancePanel) {
  FlowWorld w;
  // 900 ms holds no whole second to count down, so the warning state is skipped and the panel is
  // up within 0.6 s, before the date itself.
  w.flow->recoveryFlow().BeforeMaintenanceMode(w.world.nowMs + 900);
  EXPECT_FALSE(w.flow->recoveryFlow().BeforeMaintenance);
  w.Run(0.6);
  EXPECT_TRUE(w.flow->recoveryFlow().maintenanceModePanel);
  // Outside the menu the warning bar carries a countdown.
  w.flow->recoveryFlow().BeforeMaintenanceMode(w.world.nowMs + 300'000);
  EXPECT_TRUE(w.flow->recoveryFlow().beforeMaintenanceModePanel);
  EXPECT_EQ(w.flow->recoveryFlow().beforeMaintenanceModeText, "Maintenance in  5 minutes!");
}

TEST(MaintenanceTest, ThePanelPollsEveryMinuteAndSignsInOnceMaintenanceEnds) {
  FlowWorld w;
  w.world.runtime.settings().SetInt("agreedToTermsAndConditions", 1);
  w.NewController();
  w.flow->Start();
  w.Wait([&] { return w.flow->signInFlow().loginOptionsPanel; });
  // Set only once the login options are up, so that the 428 meets the login and nothing before it;
  // this answer is what opens the maintenance panel.
  w.world.backend->SetMode("/api/login", TestMode::Status428);
  w.flow->signInFlow().AnonymousLogin();
  w.Wait([&] { return w.flow->recoveryFlow().maintenanceModePanel; });
  // A poll without an answer keeps the panel.
  w.world.backend->SetMode("/api/lobby/version/check", TestMode::Status500);
  w.Run(60.5);
  w.Wait([&] { return !w.flow->busy(); });
  EXPECT_EQ(w.flow->recoveryFlow().maintenancePolls, 1);
  EXPECT_TRUE(w.flow->recoveryFlow().maintenanceModePanel);
  EXPECT_FALSE(w.flow->signInFlow().signedIn());
  // Maintenance over: the next poll signs the player in.
  w.world.backend->SetMode("/api/lobby/version/check", TestMode::Normal);
  // A poll that succeeds goes on to log in by itself, so the login endpoint must answer again
  // before the clock moves.
  w.world.backend->SetMode("/api/login", TestMode::Normal);
  w.Run(60);
  // A restart also ends the wait, so a wrong relog shows up in the restarts check below instead of
  // stalling here.
  w.Wait([&] { return w.flow->menuFlow().menuLoads > 0 || w.restarts > 0; });
  EXPECT_EQ(w.flow->recoveryFlow().maintenancePolls, 2);
  EXPECT_TRUE(w.flow->signInFlow().signedIn());
  EXPECT_FALSE(w.flow->recoveryFlow().maintenanceModePanel);
  EXPECT_EQ(w.restarts, 0);
  EXPECT_FALSE(w.flow->errorHandler().CheckIfErrorPopupIsActive());
  // The poll stopped with the sign-in.
  const int polls = w.flow->recoveryFlow().maintenancePolls;
  w.Run(61);
  EXPECT_EQ(w.flow->recoveryFlow().maintenancePolls, polls);
}

TEST(PauseTest, ComingBackAfter120SecondsOrMoreRelogsSilently) {
  for (const auto& [away, restarts] : {std::pair{119, 0}, std::pair{120, 1}}) {
    SCOPED_TRACE(away);
    FlowWorld w;
    w.world.runtime.RaiseAppEvent({platform::engine::AppEventKind::Pause, true});
    // The clock jumps without a step, as a paused app runs no frames, so the time away has to come
    // from the clock at the two pause events. 120 s is inside the relog range, 119 s is not.
    w.world.nowMs += int64_t{away} * 1000;
    w.world.runtime.RaiseAppEvent({platform::engine::AppEventKind::Pause, false});
    EXPECT_EQ(w.restarts, restarts);
    EXPECT_EQ(w.flow->recoveryFlow().isForegroundAfterSleep, restarts == 1);
    EXPECT_FALSE(w.flow->errorHandler().CheckIfErrorPopupIsActive());
  }
}

TEST(MenuLoadTest, TheMenuGetsTheSwitchesAndTheTimersRunOnlyInIt) {
  FlowWorld w;
  AddEmptyScenes(w.world.runtime);
  w.world.runtime.scenes().LoadScene(kLoginScene);
  auto menu = std::make_shared<RecordingMenu>();
  core::Service<core::MainMenuServices>::Provide(w.world.runtime, menu);
  w.SignUp();
  ASSERT_EQ(w.flow->menuFlow().menuLoads, 1);
  EXPECT_EQ(w.world.runtime.scenes().activeSceneIndex(), kMainMenuScene);
  EXPECT_EQ(menu->initialized, 1);
  EXPECT_EQ(menu->activated, 1);
  EXPECT_EQ(menu->userName, "Player");
  EXPECT_TRUE(menu->buttons["pvp"]);
  EXPECT_FALSE(w.flow->menuFlow().firstLoadTimeoutActive());
  for (const char* timer : {"DayEndRefreshTimer", "DailyQuestRefreshTimer", "CheckConfigDataWithoutChangingVersion",
                            "SendUserOnline"})
    EXPECT_TRUE(w.flow->timers().IsInvoking(timer)) << timer;
  // The configuration refresh every 60 s while the menu is up.
  w.Run(60.1);
  w.Wait([&] { return !w.flow->busy(); });
  EXPECT_EQ(w.flow->menuFlow().configChecks, 1);
  // In a match the timers stop at their next call.
  w.world.runtime.scenes().LoadScene(kPvpScene);
  // The scene change does not cancel the timer. Its next call, within these 60.1 s, finds another
  // scene, skips the refresh and does not arm again.
  w.Run(60.1);
  w.Wait([&] { return !w.flow->busy(); });
  EXPECT_EQ(w.flow->menuFlow().configChecks, 1);
  EXPECT_FALSE(w.flow->timers().IsInvoking("CheckConfigDataWithoutChangingVersion"));
  // Nothing fires 250 s after the load.
  w.Run(200);
  // The three runs add up to 320.2 s, well past the 250 s mark.
  EXPECT_FALSE(w.flow->errorHandler().CheckIfErrorPopupIsActive());
}

TEST(AfterMatchTest, ABurstOfBattleCompletedReloadsOnce) {
  FlowWorld w;
  w.SignUp();
  ASSERT_EQ(w.flow->menuFlow().menuLoads, 1);
  const size_t logins = w.world.backend->CountRequests("/api/login");
  for (int i = 0; i < 3; ++i) w.flow->menuFlow().BattleCompleted();
  w.Wait([&] { return w.flow->menuFlow().menuLoads == 2 || w.restarts > 0; });
  // A second reload could still be under way when menuLoads reaches 2; waiting for idle lets it
  // show in the counts.
  w.Wait([&] { return !w.flow->busy(); });
  EXPECT_EQ(w.flow->menuFlow().menuLoads, 2);
  EXPECT_EQ(w.world.backend->CountRequests("/api/login"), logins + 1);
  EXPECT_FALSE(w.flow->menuFlow().loadingMenuAfterMatch);
  EXPECT_EQ(w.restarts, 0);
}

TEST(AfterMatchTest, AFailedReloadRelogsSilentlyAndItsGuardNeverFires) {
  // A 428, which opens the maintenance panel at a first login, leads to the same silent relog as a
  // 500 here.
  for (const TestMode mode : {TestMode::Status500, TestMode::Status428}) {
    FlowWorld w;
    w.SignUp();
    ASSERT_EQ(w.flow->menuFlow().menuLoads, 1);
    w.world.backend->SetMode("/api/login", mode);
    w.flow->menuFlow().BattleCompleted();
    w.Wait([&] { return w.restarts > 0; });
    EXPECT_FALSE(w.flow->menuFlow().firstLoadTimeoutActive());
    w.Wait([&] { return !w.flow->busy(); });
    // Runs past 250 s with half-second frames, 520 steps instead of 5,200, to give a leftover
    // guard time to fire.
    w.Run(260, 0.5f);
    EXPECT_FALSE(w.flow->errorHandler().CheckIfErrorPopupIsActive());
    EXPECT_EQ(w.restarts, 1);
  }
}

// Choosing the cloud account in a link conflict cancels this device's
// scheduled reminders (the flow the sign-in client reaches does it).
TEST(CloudAccountTest, ChoosingTheCloudAccountCancelsEveryScheduledNotification) {
  struct Clearing : core::NotificationClearing {
    int clears = 0;
    void RemoveAllNotifications() override { ++clears; }
  };
  FlowWorld w;
  auto clearing = std::make_shared<Clearing>();
  core::Service<core::NotificationClearing>::Provide(w.world.runtime, clearing);
  // The hooks are fetched through the service, the way the sign-in client reaches them, so their
  // registration is covered as well.
  auto* hooks = core::Service<core::BackendFlowHooks>::Get(w.world.runtime);
  ASSERT_TRUE(hooks);
  hooks->ClearLocalDataAfterChoosingCloudAccount();
  EXPECT_EQ(clearing->clears, 1);
}

}  // namespace
}  // namespace client
