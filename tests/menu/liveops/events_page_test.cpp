// The events page, the challenge panel, its rules popup and the deck
// building over the flow controller signed in to the local backend over
// real HTTP: entries, locks, order, marker and notifications; countdowns and
// the start and end passing while the page is open; the entry matrix, the
// ten-minute limit and the claims; the deck's eligibility, use, replace and
// save; and a whole run recorded by the match server's report.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "backend/http/key_generator.h"
#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "backend/local/sqlite_db.h"
#include "battle/screen/battle_art.h"
#include "gui/screen_parts.h"
#include "core/service.h"
#include "core/services/notifications.h"
#include "core/user.h"
#include "meta/economy/floating_text.h"
#include "menu/liveops/challenge_deck_panel.h"
#include "menu/liveops/challenge_panel.h"
#include "menu/liveops/events_page.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/client/flow_world.h"
#include "tests/meta/economy/economy_world.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/core/doubles.h"

namespace meta::liveops {

using menu::liveops::BuildEventsPage;
using menu::liveops::EventsPageHooks;
using menu::liveops::GameModeEventDeckBuildingPanel;
using menu::liveops::GameModeEventInfoPanel;
using menu::liveops::GameModeEventMenuObject;
using menu::liveops::GameModeEventsManager;
namespace {

using nlohmann::json;
using meta::economy::FloatingTextManager;
using meta::economy::FloatingTextName;

constexpr int64_t kMinute = 60'000, kHour = 3'600'000, kDay = 86'400'000;

struct Notification {
  int64_t at;
  std::string id, body;
  int32_t androidId;
};
struct RecordingNotifications final : core::NotificationServices {
  void CreateAndSchedulePromotionNotification(int64_t, bool, const std::string&, const std::string&,
                                              const std::string&, bool, core::ABTestSection, int32_t) override {}
  void CreateAndScheduleNotification(int64_t at, bool, const std::string& id, const std::string&, const std::string& body,
                                     bool, core::ABTestSection, int32_t androidId) override {
    requests.push_back({at, id, body, androidId});
  }
  void CancelNotification(int32_t) override {}
  int64_t GetABHoursInMilliSeconds(core::ABTestSection) const override { return 0; }
  std::string GetABTestTexts(core::ABTestSection, const std::string& name) const override { return name + " started"; }
  void ShowChestLocalNotificationPopUp() override {}
  void CloseChestLocalNotificationPopUp() override {}
  void ShowRealChestLocalNotificationRequest() override {}
  std::vector<Notification> requests;
};

struct EventsWorld {
  EventsWorld() {
    client::AddEmptyScenes(f.world.runtime);
    core::Service<core::RewardGrantServices>::Provide(f.world.runtime, grant);
    core::Service<core::NotificationServices>::Provide(f.world.runtime, notifications);
    core::Service<core::AnalyticsServices>::Provide(f.world.runtime, analytics);
    f.SignUp();
  }
  int64_t Now() const { return f.world.nowMs.load(); }
  backend::lobby::LobbyTables& tables() { return backend::lobby::ResourceManager::Of(f.world.runtime)->tables(); }
  core::User& user() { return *f.world.user; }
  void SetArena(int32_t arena) { backend::lobby::ArenaManager::Of(f.world.runtime).currentHighestArena = arena; }
  // The stored player as the backend keeps it, changed; the phone reloads it.
  void EditPlayer(const std::function<void(json&)>& edit) {
    backend::local::SqliteDb db(f.world.folder + "/backend.sqlite");
    for (const auto& row : db.Query("SELECT id, player FROM accounts", {})) {
      json player = json::parse(row[1]);
      edit(player);
      db.Query("UPDATE accounts SET player=? WHERE id=?", {player.dump(), row[0]});
    }
  }
  json Stored() {
    backend::local::SqliteDb db(f.world.folder + "/backend.sqlite");
    return json::parse(db.Query("SELECT player FROM accounts", {})[0][0]);
  }
  // The reload after a match (the menu scene comes again: build the page after it).
  void Reload() {
    // Past the backend's resend memory, so the login reads the edited store.
    f.world.nowMs += 61'000;
    const int loads = f.flow->menuFlow().menuLoads;
    f.flow->menuFlow().BattleCompleted();
    f.Wait([&] { return f.flow->menuFlow().menuLoads > loads || f.flow->restartRequested(); });
    ASSERT_GT(f.flow->menuFlow().menuLoads, loads);
  }
  void Build() {
    canvas = gui::parts::Canvas("Canvas", 0);
    auto& root = platform::ui::Rt(*canvas);
    EventsPageHooks hooks;
    hooks.markEventsButton = [this](bool notif, bool tooltip) { marks.push_back(notif && tooltip); };
    hooks.gameModeMatchmaking = [this](const std::string& id) { searches.push_back(id); };
    hooks.notEnoughGems = [this] { ++notEnough; };
    hooks.eventMatchesAllowed = [this] { return matchesAllowed; };
    page = &BuildEventsPage(f.world.runtime, [this] { return f.flow.get(); }, root, root, hooks);
    panel = page->gameModeEventInfoPanel;
    deck = page->gameModeEventDeckBuildingPanel;
  }
  // An arena-5 player of 1500 trophies who never entered the Valentines
  // challenge (its free ticket waits).
  void NeverEnteredTheChallenge() {
    SetArena(5);
    EditPlayer([](json& p) {
      p["highest_trophy"] = 1500;
      p["event_data"].erase("valentines_challenge");
    });
    Reload();
    SetArena(5);
  }
  int Shows(FloatingTextName name) { return FloatingTextManager::Of(f.world.runtime).Message(name).shows; }
  void Step(double seconds) { f.Run(seconds, 0.1f); }
  // Moves the epoch clock, then runs frames for the repeating timers.
  void Advance(int64_t ms, double seconds = 1.05) {
    f.world.nowMs += ms;
    Step(seconds);
  }
  // A copy of the data's first challenge event under `id`, starting and ending at the given times.
  core::lobby::GameModeEventChallengeModeData& AddEvent(const std::string& id, int64_t start, int64_t end,
                                                        int32_t modifier = 1) {
    auto e = tables().GameModeChallengeEvents.at("challenge");
    e.BaseData.GameModeEventID = id;
    e.BaseData.StartDate = start;
    e.BaseData.EndDate = end;
    e.GameModeEventModifierType = modifier;
    return tables().GameModeChallengeEvents[id] = e;
  }

  client::FlowWorld f;
  std::shared_ptr<economy::testing::RecordingRewardGrant> grant = std::make_shared<economy::testing::RecordingRewardGrant>();
  std::shared_ptr<RecordingNotifications> notifications = std::make_shared<RecordingNotifications>();
  std::shared_ptr<core::testing::RecordingAnalytics> analytics = std::make_shared<core::testing::RecordingAnalytics>();
  platform::engine::GameObject* canvas = nullptr;
  GameModeEventsManager* page = nullptr;
  GameModeEventInfoPanel* panel = nullptr;
  GameModeEventDeckBuildingPanel* deck = nullptr;
  std::vector<bool> marks;
  std::vector<std::string> searches;
  int notEnough = 0;
  bool matchesAllowed = true;
};

TEST(EventTimeTextTest, CountdownsByTheTimeLeft) {
  const struct {
    int64_t ms;
    const char* text;
  } cases[] = {
      {3 * kDay + 5 * kHour + 7 * kMinute, "3d 5h"}, {5 * kHour + 7 * kMinute, "5h 07m"}, {45'900, "45s"},
      {10 * kMinute, "0h 10m"},  {59'999, "59s"},     {60'000, "0h 01m"},          {kDay, "1d 0h"},
      {0, ""},                   {-5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EventTimeText(c.ms), c.text) << c.ms;
  EXPECT_EQ(RulesPopupHeight(3), 1519);
}

TEST(EventsPageTest, TheRecordsLoadFromTheDataWithEveryRunState) {
  EventsWorld w;
  // The lobby's three challenges (one upcoming), the random-deck event read as type 2.
  auto& t = w.tables();
  EXPECT_EQ(t.GameModeChallengeEvents.size(), 3u);
  EXPECT_EQ(t.GameModeChallengeEvents.at("valentines_challenge").GameModeEventModifierType, 5);
  EXPECT_GT(t.GameModeChallengeEvents.at("monster_rush_challenge").BaseData.StartDate, w.Now());
  ASSERT_EQ(w.user().RandomKravoGameModeEvents.count("random_kravo"), 1u);
  const auto& runs = w.user().ChallengeGameModeEvents;
  EXPECT_EQ(runs.at("challenge").currentState, 2);
  EXPECT_EQ(runs.at("valentines_challenge").currentState, 0);
  EXPECT_EQ(runs.at("valentines_challenge").lossCount, 3);
  EXPECT_EQ(runs.at("winter_challenge").currentState, 1);
}

// The page's and its panels' information buttons draw the information mark:
// no lettered "i" is left on any of them.
TEST(EventsPageTest, InformationButtonsDrawTheInformationMark) {
  EventsWorld w;
  w.Build();
  const std::string info = battle::screen::MenuMarkSprite(battle::screen::MenuMark::Info);
  int buttons = 0;
  for (auto* button : w.canvas->GetComponentsInChildren<platform::ui::Button>(true)) {
    const std::string& name = button->gameObject().name;
    if (name != "EventInfoButton" && name != "EventRuleButton") continue;
    ++buttons;
    EXPECT_EQ(button->gameObject().GetComponent<platform::ui::Image>()->sprite(), info) << name;
  }
  EXPECT_GE(buttons, 3) << "an entry's, the challenge panel's and the deck building's";
  for (auto* text : w.canvas->GetComponentsInChildren<platform::ui::Text>(true))
    EXPECT_NE(text->text(), "i") << text->gameObject().name;
}

TEST(EventsPageTest, ArenaLocksOrderMarkerAndNotifications) {
  EventsWorld w;
  w.Build();
  struct Case {
    int32_t arena;
    std::string lastEntered;
    bool locked, mark;
  };
  for (const Case& c : {Case{4, "", true, false}, Case{5, "", false, true}, Case{5, "challenge", false, true},
                        Case{5, "valentines_challenge", false, false}}) {
    SCOPED_TRACE(testing::Message() << "arena " << c.arena << ", last entered \"" << c.lastEntered << "\"");
    w.SetArena(c.arena);
    w.f.world.runtime.settings().SetString("lastEnteredEvent", c.lastEntered);
    w.notifications->requests.clear();
    w.marks.clear();
    w.f.world.runtime.settings().SetInt("GAME_MODE_EARLIEST_EVENT_lowBits", 0);
    w.f.world.runtime.settings().SetInt("GAME_MODE_EARLIEST_EVENT_highBits", 0);
    w.page->Initialize();
    // The random-deck entry first, the upcoming challenge last.
    const auto order = w.page->ShownEntries();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order.front(), "random_kravo");
    EXPECT_EQ(order.back(), "monster_rush_challenge");
    // A tap on a started challenge: the lock's message, or its panel.
    const int locked = w.Shows(FloatingTextName::EVENTSNOTUNLOCKED);
    w.page->gameModeEventMenuObjects[1]->eventButton->Press();
    EXPECT_EQ(w.Shows(FloatingTextName::EVENTSNOTUNLOCKED) - locked, c.locked ? 1 : 0);
    EXPECT_EQ(w.panel->isEventPanelCurrentlyOpened, !c.locked);
    if (w.panel->isEventPanelCurrentlyOpened) w.panel->CloseGameModeEventInfoPanel();
    w.Step(0.5);
    if (c.locked) {
      EXPECT_TRUE(w.notifications->requests.empty());
      EXPECT_TRUE(w.marks.empty());
      continue;
    }
    // The marker follows the last started challenge handled ("valentines_challenge"):
    // on unless that one was entered last; the end notification skips the last entered.
    EXPECT_EQ(w.marks, std::vector<bool>{c.mark});
    std::vector<std::string> ends;
    for (const auto& n : w.notifications->requests) {
      if (n.androidId == GameModeEventsManager::kEndNotificationId) {
        EXPECT_EQ(n.id, "GameEventsNotifID");
        EXPECT_EQ(n.at, w.tables().GameModeChallengeEvents.at("valentines_challenge").BaseData.EndDate - kHour);
        ends.push_back(n.body);
      }
    }
    EXPECT_EQ(ends.size(), c.lastEntered.empty() ? 2u : 1u);
    // The start notification goes to the earliest upcoming event, at its start.
    const auto start = std::find_if(w.notifications->requests.begin(), w.notifications->requests.end(),
                                    [](const Notification& n) { return n.androidId == GameModeEventsManager::kStartNotificationId; });
    ASSERT_NE(start, w.notifications->requests.end());
    const auto& upcoming = w.tables().GameModeChallengeEvents.at("monster_rush_challenge").BaseData;
    EXPECT_EQ(start->at, upcoming.StartDate);
    EXPECT_EQ(start->id, "GameEventsStartNotifID");
    EXPECT_EQ(start->body, upcoming.EventName + " started");
    // Stored once it was requested: the next build asks for nothing new.
    w.notifications->requests.clear();
    w.page->Initialize();
    EXPECT_TRUE(std::none_of(w.notifications->requests.begin(), w.notifications->requests.end(),
                             [](const Notification& n) { return n.androidId == GameModeEventsManager::kStartNotificationId; }));
  }
  // With the lobby's only upcoming event gone there is no candidate: nothing is requested or stored.
  w.tables().GameModeChallengeEvents.erase("monster_rush_challenge");
  w.f.world.runtime.settings().SetInt("GAME_MODE_EARLIEST_EVENT_lowBits", 0);
  w.f.world.runtime.settings().SetInt("GAME_MODE_EARLIEST_EVENT_highBits", 0);
  w.notifications->requests.clear();
  w.page->Initialize();
  EXPECT_EQ(w.f.world.runtime.settings().GetInt("GAME_MODE_EARLIEST_EVENT_lowBits", 0), 0);
  EXPECT_TRUE(std::none_of(w.notifications->requests.begin(), w.notifications->requests.end(),
                           [](const Notification& n) { return n.androidId == GameModeEventsManager::kStartNotificationId; }));
}

TEST(EventsPageTest, TheEndAndTheStartPassWhileThePageIsOpen) {
  EventsWorld w;
  w.SetArena(5);
  // Built with 30 minutes to go: the checkers still run.
  w.tables().GameModeChallengeEvents.erase("monster_rush_challenge");
  w.AddEvent("ending", w.Now() - kDay, w.Now() + 30 * kMinute);
  w.AddEvent("starting", w.Now() + 30 * kMinute, w.Now() + kDay);
  w.Build();
  w.page->Initialize();
  GameModeEventMenuObject* ending = nullptr;
  GameModeEventMenuObject* starting = nullptr;
  for (auto* e : w.page->gameModeEventMenuObjects) {
    if (e->eventId == "ending") ending = e;
    if (e->eventId == "starting") starting = e;
  }
  ASSERT_TRUE(ending && starting);
  EXPECT_EQ(ending->remainingTimerText->text(), "Ends In: 0h 30m");
  EXPECT_EQ(starting->remainingTimerText->text(), "Starts In: 0h 30m");
  EXPECT_TRUE(starting->greyScale);
  w.panel->OpenGameModeEventInfoPanel("ending", false, false);
  w.Step(0.5);
  EXPECT_EQ(w.panel->timerText(), "Ends In: 0h 30m");
  w.Advance(20 * kMinute + 15'000);
  EXPECT_EQ(w.panel->timerText(), "Ends In: 0h 09m");
  EXPECT_TRUE(w.panel->tenMinuteLocked("ending"));
  w.Advance(10 * kMinute);
  // The end: the entry and its record are gone and the open panel closed.
  EXPECT_FALSE(ending->gameObject().activeSelf());
  EXPECT_EQ(w.tables().GameModeChallengeEvents.count("ending"), 0u);
  EXPECT_FALSE(w.panel->isEventPanelCurrentlyOpened);
  // The start: tappable and counting down to the end from then on.
  EXPECT_FALSE(starting->isUpcomingEvent);
  EXPECT_FALSE(starting->greyScale);
  EXPECT_TRUE(starting->checkerRunning());
  w.Advance(kMinute);
  EXPECT_EQ(starting->remainingTimerText->text(), "Ends In: 23h 28m");
  starting->eventButton->Press();
  EXPECT_TRUE(w.panel->isEventPanelCurrentlyOpened);
  EXPECT_EQ(w.panel->currentEventIdCached, "starting");
}

TEST(ChallengePanelTest, TheEntryMatrixAndTheGemPrice) {
  EventsWorld w;
  w.SetArena(5);
  w.Build();
  auto& e = w.AddEvent("open", w.Now() - kHour, w.Now() + kDay);
  e.TicketGemValue = 50;
  struct Case {
    bool freeTicketUsed, premium;
    int32_t gems;
    bool freeTicket, freePremium, pass, affordable;
  };
  const Case cases[] = {
      {false, false, 50, true, false, false, false},  // the free ticket; gems shown inert
      {true, false, 50, false, false, true, true},    // the pass offer and the gems
      {true, false, 49, false, false, true, false},
      {true, true, 50, false, true, false, false},    // free with the premium track; gems inert
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.freeTicketUsed << c.premium << " " << c.gems);
    auto& run = w.user().ChallengeGameModeEvents["open"];
    run = NewChallengeRun(e, {}, "");
    run.isFreeTicketUsed = c.freeTicketUsed;
    w.user().isPremium = c.premium;
    w.user().Gem = c.gems;
    w.panel->OpenGameModeEventInfoPanel("open", false, true);
    EXPECT_EQ(w.panel->screen(), GameModeEventInfoPanel::Screen::Waiting);
    const auto b = w.panel->joinButtons();
    EXPECT_EQ(b.freeTicket, c.freeTicket);
    EXPECT_EQ(b.freePremium, c.freePremium);
    EXPECT_EQ(b.pass, c.pass);
    EXPECT_TRUE(b.gem);
    EXPECT_EQ(b.gemAffordable, c.affordable);
  }
  // 49 gems: the gem entry answers with the not-enough popup and sends nothing.
  w.user().ChallengeGameModeEvents["open"].isFreeTicketUsed = true;
  w.user().isPremium = false;
  w.user().Gem = 49;
  w.panel->OpenGameModeEventInfoPanel("open", false, true);
  const size_t before = w.f.world.backend->CountRequests("/api/user/events/challenge/start");
  w.panel->gemButton()->Press();
  w.Step(0.3);
  EXPECT_EQ(w.notEnough, 1);
  EXPECT_EQ(w.f.world.backend->CountRequests("/api/user/events/challenge/start"), before);
  // A fresh run: the grand prize point highlighted, the event remembered as entered.
  EXPECT_TRUE(w.panel->pointTipFrame(static_cast<int>(e.Rewards.size()) - 1));
  EXPECT_EQ(w.f.world.runtime.settings().GetString("lastEnteredEvent"), "open");
  EXPECT_EQ(w.panel->fill(), 0.0f);
}

TEST(ChallengePanelTest, TenMinutesBeforeTheEndEntriesAndBattlesOnlyTellSo) {
  for (const int64_t left : {int64_t{9 * kMinute + 59'999}, int64_t{10 * kMinute}}) {
    SCOPED_TRACE(left);
    EventsWorld w;
    w.SetArena(5);
    w.Build();
    w.AddEvent("late", w.Now() - kHour, w.Now() + left);
    auto& run = w.user().ChallengeGameModeEvents["late"];
    run = NewChallengeRun(w.tables().GameModeChallengeEvents.at("late"), {}, "");
    run.currentState = 2;
    run.eventDeck.units = std::vector<std::string>{"unit_archer"};
    w.panel->OpenGameModeEventInfoPanel("late", false, true);
    const int told = w.Shows(FloatingTextName::EVENTENDSINTENMINUTES);
    w.panel->battleButton()->Press();
    const bool limited = left < TEN_MINUTES;
    EXPECT_EQ(w.Shows(FloatingTextName::EVENTENDSINTENMINUTES) - told, limited ? 1 : 0);
    EXPECT_EQ(w.searches.size(), limited ? 0u : 1u);
  }
}

TEST(ChallengePanelTest, TheBattleButtonFollowsTheSwitchesAndAPendingClaim) {
  EventsWorld w;
  w.SetArena(5);
  w.Build();
  auto& e = w.AddEvent("open", w.Now() - kHour, w.Now() + kDay);
  struct Case {
    bool allowed;
    int32_t wins;
    bool interactable;
  };
  // Two wins with both rewards claimed: no claim pending; one unclaimed: the claim holds the battle.
  for (const Case& c : {Case{true, 2, true}, Case{false, 2, false}, Case{true, 1, false}}) {
    SCOPED_TRACE(testing::Message() << c.allowed << " " << c.wins);
    w.matchesAllowed = c.allowed;
    auto& run = w.user().ChallengeGameModeEvents["open"];
    run = NewChallengeRun(e, {}, "");
    run.currentState = 2;
    run.winCount = c.wins;
    (*run.eventRewardsClaimStates)[0] = c.wins == 2;
    (*run.eventRewardsClaimStates)[1] = c.wins == 2;
    w.panel->OpenGameModeEventInfoPanel("open", false, true);
    EXPECT_EQ(w.panel->battleInteractable(), c.interactable);
    EXPECT_EQ(w.panel->claimPopupOpen(), c.wins == 1);
  }
}

TEST(ChallengePanelTest, RunsWithoutClaimFlagsOrRewardsAndDecksOfUnknownCards) {
  EventsWorld w;
  w.SetArena(5);
  w.Build();
  auto& e = w.AddEvent("open", w.Now() - kHour, w.Now() + kDay);
  // No claim flags: every reward reads as unclaimed, so the first win's claim opens.
  auto& run = w.user().ChallengeGameModeEvents["open"];
  run = NewChallengeRun(e, {"unit_nowhere", "unit_archer"}, "hero_nowhere");
  run.eventRewardsClaimStates.reset();
  run.currentState = 2;
  run.winCount = 1;
  w.panel->OpenGameModeEventInfoPanel("open", false, true);
  EXPECT_TRUE(w.panel->claimPopupOpen());
  EXPECT_EQ(w.panel->claimPopupIndex(), 0);
  EXPECT_FALSE(w.panel->pointClaimed(0));
  // Unknown cards in the run's deck show the placeholder, the known one its card.
  w.deck->OpenEventDeckBuilding("open", false);
  EXPECT_TRUE(w.deck->deckUnits[0]->empty());
  EXPECT_EQ(w.deck->deckUnits[0]->cardIndex, -1);
  EXPECT_FALSE(w.deck->deckUnits[1]->empty());
  EXPECT_TRUE(w.deck->deckUnits[2]->empty());
  EXPECT_TRUE(w.deck->heroBanner->empty());
  // An event without rewards: an empty bar and no points.
  e.Rewards.clear();
  run.rewards.clear();
  w.panel->OpenGameModeEventInfoPanel("open", false, true);
  EXPECT_EQ(w.panel->fill(), 0.0f);
  EXPECT_EQ(w.panel->shownPoints(), 0);
  EXPECT_FALSE(w.panel->claimPopupOpen());
}

TEST(ChallengePanelTest, TheLastRewardsClaimEndsTheRunAndTheRulesPopupFitsItsRules) {
  EventsWorld w;
  w.SetArena(5);
  w.EditPlayer([](json& p) {
    auto& run = p["event_data"]["valentines_challenge"];
    run["state"] = 2;
    run["current_record"] = {{"win", 6}, {"loss", 1}};
    run["claimed_rewards"] = {true, true, true, true, true, false};
    run["entry_type"] = 1;
  });
  w.Reload();
  w.Build();
  const int64_t gold = w.Stored().value("gold", int64_t{0});
  w.panel->OpenGameModeEventInfoPanel("valentines_challenge", false, true);
  // The reward of the sixth win is claimable: its popup opens at once and holds the panel.
  ASSERT_TRUE(w.panel->claimPopupOpen());
  EXPECT_EQ(w.panel->claimPopupIndex(), 5);
  EXPECT_FALSE(w.panel->dimmerClosesPanel());
  EXPECT_FALSE(w.panel->battleInteractable());
  w.panel->TapDimmer();
  w.panel->TapClaimPopupDimmer();  // a shake, not a close
  EXPECT_TRUE(w.panel->isEventPanelCurrentlyOpened);
  EXPECT_TRUE(w.panel->claimPopupOpen());
  w.panel->TapClaimPopupIcon();
  w.panel->TapClaimPopupIcon();  // a second tap while the claim runs sends nothing
  w.f.Wait([&] { return !w.panel->claimRunning(); });
  EXPECT_EQ(w.f.world.backend->CountRequests("/api/user/events/challenge/claim-reward"), 1u);
  const auto& run = w.user().ChallengeGameModeEvents.at("valentines_challenge");
  EXPECT_EQ(run.currentState, 0);
  EXPECT_TRUE(RewardClaimed(run, 5));
  ASSERT_EQ(w.grant->grants.size(), 1u);
  EXPECT_EQ(w.grant->grants[0].data["rewards"]["avatars"], json::array({5}));
  const auto ended = std::find_if(w.analytics->events.begin(), w.analytics->events.end(),
                                  [](const auto& e) { return e.name == "game_mode_ended"; });
  ASSERT_NE(ended, w.analytics->events.end());
  EXPECT_EQ(ended->properties["game_mode_match_order"], 6);
  EXPECT_EQ(ended->properties["game_mode_match_count"], 7);
  EXPECT_EQ(ended->properties["game_mode_name"], "Valentines");
  EXPECT_EQ(ended->properties["entry_type"], "gem");
  EXPECT_EQ(w.panel->screen(), GameModeEventInfoPanel::Screen::FinishedRun);
  EXPECT_EQ(w.Stored()["event_data"]["valentines_challenge"]["state"], 0);
  EXPECT_EQ(w.Stored().value("gold", int64_t{0}), gold);  // an avatar, no gold
  // The rules popup: three rules, 3 x 373 + 400.
  w.page->gameModeEventInfoPopUp->InitializeInfoPopUp("valentines_challenge", true);
  EXPECT_EQ(w.page->gameModeEventInfoPopUp->shownRules(), 3);
  EXPECT_EQ(w.page->gameModeEventInfoPopUp->height(), 1519);
}

// A tapped card low in the collection is scrolled into the view and its
// info/use panel opens over it; a card among the first five leaves the view
// at its top.
TEST(ChallengeDeckTest, ATappedCardIsScrolledIntoViewAndItsPanelOpensOverIt) {
  EventsWorld w;
  w.NeverEnteredTheChallenge();
  w.Build();
  w.panel->OpenGameModeEventInfoPanel("valentines_challenge", false, true);
  ASSERT_TRUE(w.panel->joinButtons().freeTicket);
  w.panel->TapFreeTicket();
  w.f.Wait([&] { return w.deck->isEventDeckBuildingOpen; });
  w.Step(0.5);
  const auto order = w.deck->LayoutOrder(true);
  ASSERT_GT(order.size(), 16u) << "a collection taller than its view";
  auto& content = platform::ui::Rt(order[0]->gameObject().transform().parent()->gameObject());
  auto& view = platform::ui::Rt(content.gameObject().transform().parent()->gameObject());
  auto inside = [](const platform::ui::Rect& inner, const platform::ui::Rect& outer) {
    return inner.x >= outer.x - 1 && inner.y >= outer.y - 1 && inner.x + inner.width <= outer.x + outer.width + 1 &&
           inner.y + inner.height <= outer.y + outer.height + 1;
  };
  for (size_t i : {order.size() - 1, size_t{9}, size_t{2}}) {
    SCOPED_TRACE(i);
    order[i]->cardButton->Press();
    w.Step(0.2);
    if (i < 5) EXPECT_EQ(content.anchoredPosition().y, 0);
    else EXPECT_GT(content.anchoredPosition().y, 0);
    const auto card = platform::ui::Rt(order[i]->gameObject()).ScreenRect();
    EXPECT_TRUE(inside(card, view.ScreenRect()));
    platform::ui::RectTransform* info = nullptr;
    for (auto* b : w.deck->gameObject().GetComponentsInChildren<platform::ui::RectTransform>(true))
      if (b->gameObject().name == "InfoUsePanel") info = b;
    ASSERT_TRUE(info && info->gameObject().activeInHierarchy());
    const auto panel = info->ScreenRect();
    EXPECT_NEAR(panel.y + panel.height / 2, card.y + card.height / 2, 1) << "over the card";
  }
}

TEST(ChallengeDeckTest, EligibleCardsUseReplaceAndTheSave) {
  EventsWorld w;
  w.NeverEnteredTheChallenge();
  // An excluded unit and an inactive hero stay out of the collection.
  auto& t = w.tables();
  t.Units[3]->model.excluded_from_chests = true;
  t.Heroes[1]->active = false;
  w.Build();
  EXPECT_EQ(w.deck->CollectionCard(3, true), nullptr);
  EXPECT_EQ(w.deck->CollectionCard(1, false), nullptr);
  EXPECT_NE(w.deck->CollectionCard(0, true), nullptr);
  size_t active = 0;
  for (size_t j = 0; j < t.Units.size(); ++j) active += t.Units[j] && t.Units[j]->model.active && !t.Units[j]->model.excluded_from_chests;
  EXPECT_EQ(w.deck->unitCollection.size(), active);
  // The free ticket of a new run opens the deck building, first time: every slot empty.
  w.panel->OpenGameModeEventInfoPanel("valentines_challenge", false, true);
  ASSERT_TRUE(w.panel->joinButtons().freeTicket);
  const int32_t gems = w.user().Gem;
  w.panel->TapFreeTicket();
  w.f.Wait([&] { return w.deck->isEventDeckBuildingOpen; });
  const auto& run = w.user().ChallengeGameModeEvents.at("valentines_challenge");
  EXPECT_EQ(run.currentState, 1);
  EXPECT_TRUE(run.isFreeTicketUsed);
  EXPECT_EQ(w.user().Gem, gems);
  EXPECT_EQ(w.Stored()["event_data"]["valentines_challenge"]["entry_type"], 0);
  for (auto* slot : w.deck->deckUnits) EXPECT_TRUE(slot->empty());
  EXPECT_TRUE(w.deck->heroBanner->empty());
  EXPECT_FALSE(w.deck->closeButtonUsable());
  w.deck->TapDimmer();  // nothing while choosing the first deck
  EXPECT_TRUE(w.deck->isEventDeckBuildingOpen);
  // Every card shows the event's level.
  EXPECT_EQ(w.deck->CollectionCard(0, true)->cardRank->text(), "7");
  // Five units and a hero: each fills the first empty slot, a repeat is refused.
  const auto order = w.deck->LayoutOrder(true);
  for (int i = 0; i < 5; ++i) {
    w.deck->InfoUsePanelMovement(*order[static_cast<size_t>(i)], true);
    EXPECT_FALSE(w.deck->useButtonGrey());
    w.deck->InfoUseButtonClicked(*order[static_cast<size_t>(i)], true);
    EXPECT_EQ(w.deck->deckUnits[static_cast<size_t>(i)]->cardIndex, order[static_cast<size_t>(i)]->cardIndex);
  }
  const int already = w.Shows(FloatingTextName::ALREADYINDECK);
  w.deck->InfoUsePanelMovement(*order[0], true);
  EXPECT_TRUE(w.deck->useButtonGrey());
  w.deck->InfoUseButtonClicked(*order[0], true);
  EXPECT_EQ(w.Shows(FloatingTextName::ALREADYINDECK), already + 1);
  EXPECT_FALSE(w.deck->closeButtonUsable());
  w.deck->InfoUseButtonClicked(*w.deck->heroCollection[0], false);
  EXPECT_TRUE(w.deck->closeButtonUsable());
  // A full deck: the sixth unit waits for the slot it replaces.
  w.deck->InfoUseButtonClicked(*order[5], true);
  EXPECT_TRUE(w.deck->selectACardShown());
  w.deck->deckUnits[2]->cardButton->Press();
  EXPECT_FALSE(w.deck->selectACardShown());
  EXPECT_EQ(w.deck->deckUnits[2]->cardIndex, order[5]->cardIndex);
  EXPECT_EQ(w.deck->LayoutOrder(true)[5], order[5]) << "the chosen card back in its place";
  // Sorting: by arena, then back to rarity.
  EXPECT_EQ(w.deck->sortText(), "BY RARITY");
  w.deck->SortCollectionCards(true, true, false);
  EXPECT_EQ(w.deck->sortText(), "BY ARENA");
  const auto byArena = w.deck->LayoutOrder(true);
  EXPECT_TRUE(std::is_sorted(byArena.begin(), byArena.end(),
                             [](auto* a, auto* b) { return a->cardUnlockArena < b->cardUnlockArena; }));
  w.deck->SortCollectionCards(true, true, false);
  EXPECT_EQ(w.deck->sortText(), "BY RARITY");
  // Refused (the backend has no run for the deck): the panel stays, the record keeps its deck.
  w.EditPlayer([](json& p) { p["event_data"]["valentines_challenge"]["state"] = 0; });
  const auto unitsBefore = run.eventDeck.units;
  bool saved = w.f.world.Await(w.deck->CloseEventDeckBuilding(true));
  EXPECT_FALSE(saved);
  EXPECT_TRUE(w.deck->isEventDeckBuildingOpen);
  EXPECT_EQ(run.currentState, 1);
  EXPECT_EQ(run.eventDeck.units, unitsBefore);
  // Accepted: the record holds what was sent, the run plays and the panel comes back.
  w.EditPlayer([](json& p) { p["event_data"]["valentines_challenge"]["state"] = 1; });
  saved = w.f.world.Await(w.deck->CloseEventDeckBuilding(true));
  EXPECT_TRUE(saved);
  EXPECT_FALSE(w.deck->isEventDeckBuildingOpen);
  EXPECT_EQ(run.currentState, 2);
  const json stored = w.Stored()["event_data"]["valentines_challenge"];
  EXPECT_EQ(stored["state"], 2);
  ASSERT_TRUE(run.eventDeck.units.has_value());
  EXPECT_EQ(stored["deck"]["units"], json(*run.eventDeck.units));
  EXPECT_EQ(stored["deck"]["hero"], run.eventDeck.hero);
  EXPECT_EQ(w.panel->screen(), GameModeEventInfoPanel::Screen::Playing);
}

// The match server's signed report of an event match, as the host sends it.
void ReportMatch(EventsWorld& w, const std::string& eventId, bool win, int score = 120) {
  const auto settings = test_support::TestBackendSettings();
  backend::http::KeyGenerator signer;
  signer.SetKeys(settings.environments[3].serverKeys);
  const std::string path = "/api/user/server/event/update-record";
  const std::string body =
      json{{"user_id", w.user().UserID()}, {"event_id", eventId}, {"is_win", win}, {"game_score", score}}.dump();
  const auto& h = signer.GenerateHTTPKeys(path, body, w.Now());
  httplib::Client client("127.0.0.1", w.f.world.backend->port());
  auto r = client.Post(path.c_str(), {{"authorization", h[0]}, {"api-key", h[1]}, {"req-date", h[2]}}, body,
                       "application/json");
  ASSERT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
}

TEST(ChallengeRunTest, AWonMatchShowsAfterTheReloadAndItsRewardIsClaimedOnce) {
  EventsWorld w;
  w.SetArena(5);
  w.EditPlayer([](json& p) { p["highest_trophy"] = 1500; });
  w.Reload();
  w.SetArena(5);
  w.Build();
  const int64_t gems = w.Stored().value("gem", int64_t{0});
  // Join with gems, build the deck, save.
  w.panel->OpenGameModeEventInfoPanel("valentines_challenge", false, true);
  w.panel->gemButton()->Press();
  w.f.Wait([&] { return w.deck->isEventDeckBuildingOpen; });
  EXPECT_EQ(w.Stored().value("gem", int64_t{0}), gems - 30);
  const auto order = w.deck->LayoutOrder(true);
  for (int i = 0; i < 5; ++i) w.deck->InfoUseButtonClicked(*order[static_cast<size_t>(i)], true);
  w.deck->InfoUseButtonClicked(*w.deck->heroCollection[0], false);
  ASSERT_TRUE(w.f.world.Await(w.deck->CloseEventDeckBuilding(true)));
  // The battle button searches for this event.
  w.Step(0.5);
  w.panel->battleButton()->Press();
  EXPECT_EQ(w.searches, std::vector<std::string>{"valentines_challenge"});
  // The match server reports a win; the reload after the match shows it.
  ReportMatch(w, "valentines_challenge", true);
  w.Reload();
  w.SetArena(5);
  w.Build();
  const auto& run = w.user().ChallengeGameModeEvents.at("valentines_challenge");
  EXPECT_EQ(run.winCount, 1);
  EXPECT_EQ(run.lossCount, 0);
  EXPECT_EQ(run.currentState, 2);
  // The panel reopens after the match, its first reward claimable at once.
  w.panel->OpenAfterMatch("valentines_challenge");
  ASSERT_TRUE(w.panel->claimPopupOpen());
  EXPECT_EQ(w.panel->winsText(), "WINS:1/6");
  const int64_t gold = w.Stored().value("gold", int64_t{0});
  w.panel->TapClaimPopupIcon();
  w.f.Wait([&] { return !w.panel->claimRunning() && !w.panel->claimPopupOpen(); });
  const auto log = w.f.world.backend->RequestLog();
  const auto claim = std::find_if(log.rbegin(), log.rend(), [](const auto& r) {
    return r.target.find("/events/challenge/claim-reward") != std::string::npos;
  });
  ASSERT_NE(claim, log.rend());
  EXPECT_EQ(json::parse(claim->body)["reward_index"], 1);
  EXPECT_EQ(w.Stored().value("gold", int64_t{0}), gold + 150);
  ASSERT_EQ(w.grant->grants.size(), 1u);
  EXPECT_EQ(w.grant->grants[0].data["rewards"]["gold"], 150);
  EXPECT_TRUE(RewardClaimed(w.user().ChallengeGameModeEvents.at("valentines_challenge"), 0));
  // The same claim again is refused and grants nothing.
  EXPECT_TRUE(w.f.world.Await(w.f.flow->actions().GameModeEventCollectChallengeReward("valentines_challenge", 1)).is_null());
  EXPECT_EQ(w.Stored().value("gold", int64_t{0}), gold + 150);
  // A restart signs the stored player in again: the win and the claim are still there.
  w.f.world.nowMs += 61'000;
  w.f.NewController();
  w.f.flow->Start();
  w.f.Wait([&] { return w.f.flow->menuFlow().menuLoads > 0 || w.f.flow->restartRequested(); });
  ASSERT_GT(w.f.flow->menuFlow().menuLoads, 0);
  EXPECT_EQ(w.user().ChallengeGameModeEvents.at("valentines_challenge").winCount, 1);
  EXPECT_TRUE(RewardClaimed(w.user().ChallengeGameModeEvents.at("valentines_challenge"), 0));
  // Three losses end the run on the backend.
  for (int i = 0; i < 3; ++i) ReportMatch(w, "valentines_challenge", false, i);
  w.Reload();
  w.Build();
  EXPECT_EQ(w.user().ChallengeGameModeEvents.at("valentines_challenge").currentState, 0);
  EXPECT_EQ(w.user().ChallengeGameModeEvents.at("valentines_challenge").lossCount, 3);
  // An event that ended meanwhile: the panel stays closed after the match.
  w.panel->CloseGameModeEventInfoPanel();
  w.Step(0.5);
  w.tables().GameModeChallengeEvents.erase("valentines_challenge");
  w.panel->OpenAfterMatch("valentines_challenge");
  EXPECT_FALSE(w.panel->isEventPanelCurrentlyOpened);
}

TEST(ChallengeRunTest, AnIdWithQueryCharactersReachesTheBackendAsOneValue) {
  EventsWorld w;
  const std::string id = "a&b#c?d=e";
  EXPECT_FALSE(w.f.world.Await(w.f.flow->actions().GameModeEventStartChallengeEvent(id)));
  const auto log = w.f.world.backend->RequestLog();
  const auto start = std::find_if(log.rbegin(), log.rend(), [](const auto& r) {
    return r.target.find("/events/challenge/start") != std::string::npos;
  });
  ASSERT_NE(start, log.rend());
  EXPECT_EQ(json::parse(start->body)["event_id"], id);
  EXPECT_EQ(start->target, "/api/user/events/challenge/start");
}

}  // namespace
}  // namespace meta::liveops
