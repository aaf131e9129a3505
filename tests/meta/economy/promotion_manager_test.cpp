// Promotions: the record parse, their places (mini icons, backlog, shop
// items, slide), countdowns and expiry, the once-a-day showcase popup,
// triggered offers, the seen count, the notification slots and the gem claim.
#include "meta/economy/promotion_manager.h"

#include <gtest/gtest.h>

#include "backend/local/local_backend.h"
#include "core/services/notifications.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "tests/client/flow_world.h"
#include "tests/meta/economy/economy_world.h"
#include "tests/support/core/doubles.h"

namespace meta::economy {
namespace {

using json = nlohmann::json;

// Runs PromotionManager against recording doubles, so a test reads what the manager did from plain
// containers instead of widgets. PromotionWorld provides the menu shell and notification doubles,
// creates the manager and hands it the views. A test feeds records through
// InitializePromotionData, fills the places with InitializePromotionsUI, and then moves nowMs and
// calls Step to let the countdowns run. Results are read from the views, the doubles, the user and
// the runtime's settings, which also hold when a promotion was last shown. The claim test builds
// its own manager over a FlowWorld, because a claim needs menu actions and a server reply.
struct RecordingPromotionViews : PromotionViews {
  // Expected places follow from these two counts: with 25 records, two get an icon, twenty get a
  // shop item and five stay queued.
  int32_t icons = 2, items = 20;
  bool slideActive = false;
  std::map<int32_t, std::string> miniIcons, shopItems;  // slot -> id
  std::map<int32_t, std::string> miniTimes, itemTimes;
  // A log of selected calls, not of all of them: an override that is empty or only fills a
  // container leaves nothing in calls, so an expectation on calls.back() sees just the recorded
  // kinds.
  std::vector<std::string> slide, carousel, queued, calls;
  std::string popup, popupTime;
  int32_t MiniIconCount() const override { return icons; }
  int32_t ShopItemCount() const override { return items; }
  void SetMiniIcon(int32_t s, const UserPromotions* p, const std::string& t) override {
    // A null promotion means the slot is emptied. The id is copied, so the entry outlives the
    // manager's record. Erasing leaves the slot's last text in miniTimes, so only miniIcons tells
    // whether a slot is taken.
    if (p) miniIcons[s] = p->id, miniTimes[s] = t;
    else miniIcons.erase(s);
  }
  void SetMiniIconTime(int32_t s, const std::string& t) override {
    miniTimes[s] = t;
    // Logged here but not in SetMiniIcon, so counting "miniTime" counts the countdown's updates
    // and not the filling of a slot.
    calls.push_back("miniTime");
  }
  void SetShopItem(int32_t s, const UserPromotions* p, const std::string& t) override {
    if (p) shopItems[s] = p->id, itemTimes[s] = t;
    else shopItems.erase(s);
  }
  void SetShopItemTime(int32_t s, const std::string& t) override { itemTimes[s] = t; }
  void SetShopItemsActive(bool) override {}
  void AddToCarousel(const UserPromotions& p) override { carousel.push_back(p.id); }
  // Removes each entry with this id, so a promotion added twice would be gone after one call.
  void RemoveFromCarousel(const std::string& id) override { std::erase(carousel, id); }
  void ClearCarousel() override { carousel.clear(); }
  void InitializeCarousel(bool) override {}
  void OpenCarousel(const std::string&) override {}
  void ChangeCarousel(const std::string&) override {}
  void AddToSlide(const UserPromotions& p) override { slide.push_back(p.id); }
  void RemoveFromSlide(const std::string& id) override { std::erase(slide, id); }
  void ClearSlide() override { slide.clear(); }
  bool SlideActive() const override { return slideActive; }
  void SetPopupFields(const UserPromotions& p, const std::string& t, bool) override {
    popup = p.id;
    popupTime = t;
  }
  void ResetPopup() override {}
  void SetPopupBlocker(bool on) override { calls.push_back(on ? "blocker on" : "blocker off"); }
  void ClosePopup() override { calls.push_back("closePopup"); }
  void AddPopupToQueue(const UserPromotions& p, bool gem, int32_t price) override {
    // A gem offer carries its whole price in the entry, as in "gems gem 49"; other offers are just
    // the id.
    queued.push_back(p.id + (gem ? " gem " + std::to_string(price) : ""));
  }
  // Leaves a marker instead of emptying the vector, so a test can see what was queued before and
  // after the clearing, in order.
  void ClearPopupQueue() override { queued.push_back("cleared"); }
  void CheckNextPopup() override { calls.push_back("checkNextPopup"); }
  void InitializeMiniIcons() override {}
  void ReleaseIcon(const std::string& id) override { calls.push_back("release " + id); }
};

struct RecordingNotifications : core::NotificationServices {
  std::vector<std::tuple<int64_t, std::string, std::string, int32_t>> scheduled;  // time, key, body, id
  std::vector<int32_t> cancelled;
  void CreateAndSchedulePromotionNotification(int64_t at, bool, const std::string& key, const std::string&,
                                              const std::string& body, bool, core::ABTestSection,
                                              int32_t id) override {
    // Keeps the fields the tests compare; the unnamed arguments are dropped.
    scheduled.emplace_back(at, key, body, id);
  }
  void CancelNotification(int32_t id) override { cancelled.push_back(id); }
  // One hour in every section, so the expected time of a notification is the promotion's expiry
  // minus 3'600'000 ms.
  int64_t GetABHoursInMilliSeconds(core::ABTestSection) const override { return 3'600'000; }
  std::string GetABTestTexts(core::ABTestSection, const std::string&) const override { return {}; }
  void ShowChestLocalNotificationPopUp() override {}
  void CloseChestLocalNotificationPopUp() override {}
  void ShowRealChestLocalNotificationRequest() override {}
};

// Builds the smallest record the manager tests need. In these tests type 0 goes to the slide, type
// 2 is paid with gems and type 3 is a unit's ability pack. There is no price or reward, so a test
// that needs one adds it to the result. The title is "T" plus the id, which is why "Ta" and
// "Tpack" turn up in expected texts.
json Promo(const std::string& id, int type, int priority, int64_t expire) {
  return {{"id", id}, {"type", type}, {"priority", priority}, {"expire_date", expire}, {"title", "T" + id}};
}

// The analytics client's offer events, as "name id page title unit type".
struct RecordingOffers : core::AnalyticsClient {
  std::vector<std::string> offers;
  void Offer(const char* name, const std::string& id, const std::string& page, const std::string& title,
             const std::string& unit, const std::string& type) {
    // An empty unit is written as "-", so that a missing name stays visible in the joined line.
    offers.push_back(std::string(name) + " " + id + " " + page + " " + title + " " + (unit.empty() ? "-" : unit) + " " +
                     type);
  }
  void SetCurrentPage(core::CurrentPage) override {}
  core::CurrentPage GetCurrentPage() const override { return core::CurrentPage::Shop; }
  void LogPageView(const std::string&, json*) override {}
  void LogAppsflyerEvent(const std::string&, const std::map<std::string, std::string>&) override {}
  bool ConnectionEvent(std::string_view) override { return true; }
  void LogIAPImpression(const std::string& id, const std::string& page, const std::string& title,
                        const std::string& unit, const std::string& type) override {
    Offer("impression", id, page, title, unit, type);
  }
  void LogIAPClicked(const std::string& id, const std::string& page, const std::string& title, const std::string& unit,
                     const std::string& type) override {
    Offer("clicked", id, page, title, unit, type);
  }
  void TrySendOrvaneUserData() override {}
  void SendDeviceToken(const std::string&, const std::string&) override {}
  void SendStatistics(const std::string&) override {}
  void LogCertificateIssue(const std::string&) override {}
};

// The manager's usual surroundings. The shell and notification pointers are shared with the
// runtime's services, so a test can change or read the same objects that the manager reaches.
struct PromotionWorld : testing::EconomyWorld {
  PromotionWorld() {
    shell = std::make_shared<core::testing::RecordingMenuShell>();
    core::Service<core::MainMenuShellServices>::Provide(*runtime, shell);
    notifications = std::make_shared<RecordingNotifications>();
    core::Service<core::NotificationServices>::Provide(*runtime, notifications);
    promotions = runtime->CreateGameObject("Promotions")->AddComponent<PromotionManager>();
    // Only the player is bound; actions and tables keep their defaults. A test that claims an
    // offer has to bind those too, as the flow test below does.
    promotions->Initialize(&views, {.player = &core::User::Instance});
  }
  // Counts from nowMs at the moment of the call, so the same argument gives a later time once a
  // test has moved the clock.
  int64_t In(int64_t ms) const { return nowMs + ms; }
  RecordingPromotionViews views;
  std::shared_ptr<core::testing::RecordingMenuShell> shell;
  std::shared_ptr<RecordingNotifications> notifications;
  // Points at a component created through the runtime; this struct does not delete it.
  PromotionManager* promotions = nullptr;
};

TEST(PromotionRecordsTest, ParsePromotion) {
  // The flag is worked out from the id together with the type: the part after the unit's name must
  // mark a legendary pack, and the type must be 3. The last case below has a fitting name but type
  // 1 and gives false.
  auto pack = [](const std::string& id, int type) { return ParsePromotion({{"id", id}, {"type", type}}).isFirstAbility; };
  EXPECT_TRUE(pack("archer_new-legendary_2", 3));
  EXPECT_TRUE(pack("archer_8-legendary", 3));
  EXPECT_FALSE(pack("archer_other", 3));
  EXPECT_FALSE(pack("archer", 3));
  EXPECT_FALSE(pack("archer_new-legendary", 1));

  // A sparse record still parses: the popup falls back to Small, and a reward that names only gold
  // leaves its chest and unit lists empty.
  const auto plain = ParsePromotion({{"id", "p"}, {"display", {12000, 3}}, {"reward", {{"gold", 5}}}});
  EXPECT_EQ(plain.popupType, PromotionPopupType::Small);
  EXPECT_EQ(plain.promotionDisplay, (std::vector<int32_t>{12000, 3}));
  EXPECT_EQ(plain.userPromotionReward.gold, 5);
  EXPECT_TRUE(plain.userPromotionReward.userPromotionChest.empty());
  EXPECT_TRUE(plain.userPromotionReward.userPromotionUnits.empty());
  EXPECT_TRUE(ParsePromotion({{"display", json::array()}}).promotionDisplay.empty());

  const auto cards = ParsePromotion(
      {{"reward", {{"units", {{{"rarity", 3}, {"amount", 20}}, {{"id", "unit_archer"}, {"rarity", 3}, {"amount", 20}}}}}}});
  ASSERT_EQ(cards.userPromotionReward.userPromotionUnits.size(), 2u);
  EXPECT_EQ(cards.userPromotionReward.userPromotionUnits[0].rarity, 3);
  // With an id the rarity reads as -1, although the record says 3. Rarity is kept only for the
  // card without an id, so the two kinds can be told apart by it.
  EXPECT_EQ(cards.userPromotionReward.userPromotionUnits[1].rarity, -1);

  // A field of the wrong kind is logged with its key; the rest still reads.
  std::vector<std::string> lines;
  // The listener holds a reference to lines, so it must be removed before this test returns;
  // otherwise a later log line would write into a dead vector.
  const int listener = platform::log::AddListener([&](platform::log::Level, std::string_view t) { lines.emplace_back(t); });
  const auto bad = ParsePromotion({{"id", "b"}, {"price", "cheap"}, {"display", {1, "x"}}, {"title", "Kept"}});
  platform::log::RemoveListener(listener);
  EXPECT_EQ(bad.price, 0);
  // One bad element drops the whole list: the valid 1 before "x" is not kept.
  EXPECT_TRUE(bad.promotionDisplay.empty());
  EXPECT_EQ(bad.title, "Kept");
  // Looks for the key inside quotes, so a message that merely uses the word without them does not
  // count.
  auto logged = [&](const std::string& key) {
    return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.find("\"" + key + "\"") != std::string::npos; });
  };
  EXPECT_TRUE(logged("price"));
  EXPECT_TRUE(logged("display"));
}

TEST(PromotionManagerTest, TheLowestPrioritiesTakeTheIconsAndAnExpiryPassesItsIconOn) {
  PromotionWorld w;
  // The priorities are 5, 1 and 3, so "two" and "three" take the two icons and "one" waits. All
  // three fit into the shop items. The string entry is skipped without stopping the rest, hence
  // the count of 3.
  w.promotions->InitializePromotionData(
      json::array({Promo("one", 1, 5, w.In(10'000)), Promo("two", 2, 1, w.In(2'000)), Promo("three", 3, 3, w.In(10'000)),
                   "not an object"}));
  w.promotions->InitializePromotionsUI();
  EXPECT_EQ(w.views.miniIcons, (std::map<int32_t, std::string>{{0, "two"}, {1, "three"}}));
  EXPECT_EQ(w.views.shopItems.size(), 3u);
  EXPECT_EQ(w.promotions->UnclaimedPromotionsListCount(), 3);
  // Moves exactly to the expiry of "two", so this also pins the boundary: zero time left counts as
  // expired.
  w.nowMs += 2'000;
  w.Step(1.0f);
  // The waiting promotion goes into the freed slot 0, while "three" stays in slot 1. Places are
  // refilled, not sorted again: by priority "three" would come before "one".
  EXPECT_EQ(w.views.miniIcons, (std::map<int32_t, std::string>{{0, "one"}, {1, "three"}}));
  EXPECT_EQ(w.promotions->UnclaimedPromotionsListCount(), 2);
  EXPECT_FALSE(w.promotions->promotionShopDictionary.contains("two"));
}

TEST(PromotionManagerTest, PlainOffersGoToTheSlideAndShopItemsStopAtTwenty) {
  PromotionWorld w;
  json list = json::array({Promo("plain1", 0, 1, w.In(60'000)), Promo("plain2", 0, 2, w.In(60'000))});
  // Priorities run from 10 to 32, all behind the two plain offers, so offer0 and offer1 lead among
  // those that may take an icon.
  for (int i = 0; i < 23; ++i) list.push_back(Promo("offer" + std::to_string(i), 1, 10 + i, w.In(60'000)));
  w.promotions->InitializePromotionData(list);
  w.promotions->InitializePromotionsUI();
  EXPECT_EQ(w.views.slide, (std::vector<std::string>{"plain1", "plain2"}));
  // The plain offers have the lowest priorities and still get no icon, because type 0 is kept out
  // of them.
  EXPECT_EQ(w.views.miniIcons, (std::map<int32_t, std::string>{{0, "offer0"}, {1, "offer1"}}));
  EXPECT_EQ(w.views.shopItems.size(), 20u);
  // The slide does not replace a shop place: 2 plain and 23 other offers make 25, and 20 of them
  // are placed.
  EXPECT_EQ(w.promotions->promotionShopItemQueue.Size(), 5);
}

TEST(PromotionManagerTest, CountdownTexts) {
  struct Case {
    int64_t left;
    bool mini;
    const char* text;
  };
  // The two largest units are shown and the rest is cut off: 90'061'000 ms is 1 d 1 h 1 min 1 s
  // and gives "1d 01h", with days unpadded. 3'725'000 ms is 1 h 2 min 5 s and gives "01h 02m".
  // Exactly 60'000 still reads as one minute. 999 rounds down to zeros but is not yet expired;
  // only 0 gives the empty text. The mini flag selects the -5 size instead of -8.
  const Case cases[] = {
      {90'061'000, true, "1<size=-5>d</size> 01<size=-5>h</size>"},
      {3'725'000, false, "01<size=-8>h</size> 02<size=-8>m</size>"},
      {65'000, false, "01<size=-8>m</size> 05<size=-8>s</size>"},
      {60'000, false, "01<size=-8>m</size> 00<size=-8>s</size>"},
      {999, false, "00<size=-8>m</size> 00<size=-8>s</size>"},
      {0, false, ""},
  };
  PromotionWorld w;
  // Each text is asked for relative to the same nowMs, and the streamed value names the failing
  // case.
  for (const Case& c : cases) EXPECT_EQ(w.promotions->SetTimeText(w.In(c.left), c.mini, nullptr), c.text) << c.left;
}

TEST(PromotionManagerTest, TheShowcasePopupShowsOncePerUtcDay) {
  PromotionWorld w;
  auto& settings = w.runtime->settings();
  // Integer division cuts to midnight UTC: 90'000'000 / 86'400'000 is 1, and times the day that is
  // 86'400'000.
  const int64_t day = 86'400'000, startOfToday = w.nowMs / day * day;
  // The two stamps sit on either side of the boundary: midnight itself belongs to today and blocks
  // the popup, one millisecond earlier belongs to yesterday and does not.
  settings.SetString("promotionshown_today", std::to_string(startOfToday));
  settings.SetString("promotionshown_yesterday", std::to_string(startOfToday - 1));
  settings.SetString("promotionshown_garbled", "soon");
  w.promotions->InitializePromotionData(json::array({Promo("today", 1, 1, w.In(day)), Promo("yesterday", 1, 2, w.In(day)),
                                                     Promo("garbled", 1, 3, w.In(day))}));
  // "yesterday" and "garbled" remain: a stamp that is no number counts as not shown, so a damaged
  // setting cannot hide a promotion for good.
  EXPECT_EQ(w.promotions->promtoionShowcaseQueue.Size(), 2);
  w.promotions->InitializePromotionsUI();
  // One popup is handed over at the start, the one with the lower priority number; "garbled" stays
  // behind it in the queue.
  EXPECT_EQ(w.views.queued, std::vector<std::string>{"yesterday"});
  EXPECT_TRUE(w.promotions->CheckIfPromotionSavedToPrefs("today"));
  EXPECT_FALSE(w.promotions->CheckIfPromotionSavedToPrefs("never"));
}

TEST(PromotionManagerTest, ATriggeredAbilityPackReplacesTheUnitsOlderPackAndRestartsThePopupQueue) {
  PromotionWorld w;
  // The part of the id before the underscore ties a pack to its unit, so "archer_old" and
  // "archer_new" belong together.
  w.promotions->InitializePromotionData(
      json::array({Promo("archer_old", 3, 1, w.In(60'000)), Promo("later", 1, 9, w.In(60'000))}));
  w.promotions->InitializePromotionsUI();
  ASSERT_EQ(w.views.miniIcons[0], "archer_old");
  ASSERT_EQ(w.views.queued, std::vector<std::string>{"archer_old"});
  // The new pack has priority 2 and "later" has 9, so it takes slot 0, which its predecessor gives
  // up.
  w.promotions->CheckTriggeredPromotion({{"triggered_promotions", {Promo("archer_new", 3, 2, w.In(60'000))}}});
  EXPECT_EQ(w.views.miniIcons, (std::map<int32_t, std::string>{{0, "archer_new"}, {1, "later"}}));
  EXPECT_FALSE(w.promotions->promotionShopDictionary.contains("archer_old"));
  EXPECT_EQ(std::count(w.views.carousel.begin(), w.views.carousel.end(), "archer_old"), 0);
  // Every waiting popup is dropped, then the next showcase promotion queues.
  EXPECT_EQ(w.views.queued, (std::vector<std::string>{"archer_old", "cleared", "later"}));
  // Answers without new promotions change nothing.
  for (const json& answer : {json(), json::object(), json{{"triggered_promotions", json::array()}},
                             json{{"triggered_promotions", "x"}}})
    w.promotions->CheckTriggeredPromotion(answer);
  // The three are archer_old, later and archer_new: a replaced pack leaves promotionShopDictionary
  // but stays in this one.
  EXPECT_EQ(w.promotions->promotionsDictionary.size(), 3u);
}

TEST(PromotionManagerTest, OnlyAFirstOpeningLowersTheRedCountAndTheTimerRunsOnce) {
  PromotionWorld w;
  // Starts at 1 so that a second decrement would show as -1.
  w.shell->shopRedNotifCount = 1;
  w.promotions->InitializePromotionData(json::array({Promo("p", 1, 1, w.In(60'000))}));
  w.promotions->InitializePromotionsUI();
  w.promotions->OpenPromotionPopup("p", true);
  // The second opening finds "p" among seenPromotions, so neither the count nor that list changes
  // again.
  w.promotions->OpenPromotionPopup("p", true);
  EXPECT_EQ(w.shell->shopRedNotifCount, 0);
  EXPECT_EQ(w.user->seenPromotions, std::vector<std::string>{"p"});
  EXPECT_EQ(w.views.popup, "p");
  // Opening stamps the time under the key that the once-a-day check reads, in milliseconds.
  EXPECT_EQ(w.runtime->settings().GetString("promotionshown_p"), std::to_string(w.nowMs));

  w.promotions->StartPromotionCounters(true);
  w.promotions->StartPromotionCounters(true);
  // Drops what the setup and both starts have logged, so the count below covers one step only.
  w.views.calls.clear();
  w.Step(1.0f);
  // One promotion holds an icon, so one running timer gives one update; a second timer would make
  // it two.
  EXPECT_EQ(std::count(w.views.calls.begin(), w.views.calls.end(), "miniTime"), 1);
}

TEST(PromotionManagerTest, TheQueuesShowingLogsTheClickAndEveryOpeningAnImpressionWithTheFirstNamedUnit) {
  PromotionWorld w;
  auto offers = std::make_shared<RecordingOffers>();
  core::Service<core::AnalyticsClient>::Provide(*w.runtime, offers);
  auto pages = std::make_shared<core::testing::RecordingAnalytics>();
  // The events' page is compared as "Shop", so it is set here before anything is logged.
  pages->currentPage = "Shop";
  core::Service<core::AnalyticsServices>::Provide(*w.runtime, pages);
  json pack = Promo("pack", 0, 1, w.In(60'000));
  // An unnamed card first: the legendary the offer names is the first with an id.
  pack["reward"] = {{"units", {{{"rarity", 3}, {"amount", 1}}, {{"id", "unit_archer"}, {"amount", 5}},
                               {{"id", "unit_bolt"}, {"amount", 5}}}}};
  json gold = Promo("gold", 0, 2, w.In(60'000));
  // The only card has no id, so there is no unit to name and the expected line shows "-".
  gold["reward"] = {{"gold", 100}, {"units", {{{"rarity", 2}, {"amount", 1}}}}};
  w.promotions->InitializePromotionData(json::array({pack, gold}));
  w.promotions->InitializePromotionsUI();

  // The click is logged by its own call. Opening the popup and changing it from the carousel each
  // add an impression, and an unknown id adds nothing, which leaves three lines.
  w.promotions->LogPromotionClicked("pack");
  w.promotions->OpenPromotionPopup("pack", true);
  w.promotions->ChangePromotionPopupFromCarousel("gold", "gold");
  w.promotions->LogPromotionClicked("missing");
  EXPECT_EQ(offers->offers, (std::vector<std::string>{"clicked pack Shop Tpack unit_archer Consumable",
                                                      "impression pack Shop Tpack unit_archer Consumable",
                                                      "impression gold Shop Tgold - Consumable"}));
}

TEST(PromotionManagerTest, SpecialOffersTakeTheTwoNotificationSlotsOnceEachAndFreeThemAtExpiry) {
  PromotionWorld w;
  // Slots go by priority: "a" and "b" take them and "c" has to wait. "b" lasts one second so that
  // its slot comes free within the test. "gems" is of type 2, which is not scheduled here.
  w.promotions->InitializePromotionData(json::array(
      {Promo("a", 1, 1, w.In(2 * 86'400'000)), Promo("b", 1, 2, w.In(1'000)), Promo("c", 1, 3, w.In(3 * 86'400'000)),
       Promo("gems", 2, 4, w.In(86'400'000))}));
  w.promotions->InitializePromotionsUI();
  w.promotions->IssueSpecialOffersNotifications();
  w.promotions->IssueSpecialOffersNotifications();  // a second arrival takes no slot twice
  ASSERT_EQ(w.notifications->scheduled.size(), 2u);
  // The time is two days minus the double's one hour, the key names the slot, and the body is
  // built from the title "Ta". Slot one uses id 9001 and slot two 9002.
  EXPECT_EQ(w.notifications->scheduled[0],
            std::make_tuple(w.In(2 * 86'400'000 - 3'600'000), std::string("SPECIAL_OFFER_ONE"),
                            std::string("Ta offer ends soon! Don't miss out! \u23F0"), 9001));
  EXPECT_EQ(std::get<3>(w.notifications->scheduled[1]), 9002);
  // The setting under the slot's key holds the id of the promotion in it, which is how a later
  // call can tell that the slot is taken.
  EXPECT_EQ(w.runtime->settings().GetString("SPECIAL_OFFER_TWO"), "b");
  // "b" expires: its slot is freed and the third offer takes it.
  w.nowMs += 1'000;
  // Expiry is noticed by the countdown and not by the clock alone, so a step is needed after
  // moving nowMs.
  w.Step(1.0f);
  EXPECT_EQ(w.notifications->cancelled, std::vector<int32_t>{9002});
  w.promotions->IssueSpecialOffersNotifications();
  ASSERT_EQ(w.notifications->scheduled.size(), 3u);
  EXPECT_EQ(std::get<1>(w.notifications->scheduled[2]), "SPECIAL_OFFER_TWO");
  // The free slot is reused under its own key, while "a" keeps slot one and is not scheduled a
  // second time.
  EXPECT_EQ(w.runtime->settings().GetString("SPECIAL_OFFER_TWO"), "c");
}

TEST(PromotionFlowTest, AGemOfferIsClaimedForItsWholeGemsAndAFailureShowsTheRelogPopup) {
  client::FlowWorld f;
  // Records grants instead of applying them, so gems are the only currency this test follows on
  // the user.
  auto grant = std::make_shared<testing::RecordingRewardGrant>();
  core::Service<core::RewardGrantServices>::Provide(f.world.runtime, grant);
  auto reporting = services::LocalReporting::Install(f.world.runtime);
  f.SignUp();
  auto* economy = f.world.runtime.CreateGameObject("Economy")->AddComponent<EconomyManager>();
  economy->Bind(&core::User::Instance);
  (void)economy;
  RecordingPromotionViews views;
  auto* promotions = f.world.runtime.CreateGameObject("Promotions")->AddComponent<PromotionManager>();
  // Actions and tables are passed as functions that look them up in the flow when called. They
  // hold f by reference, so the manager must not call them after f is gone.
  promotions->Initialize(&views, {.player = &core::User::Instance, .actions = [&] { return &f.flow->actions(); },
                                  .tables = [&] { return &f.flow->lobbyApi().tables; }});
  json offer = Promo("gems", 2, 1, f.world.nowMs + 60'000);
  // Fractions are cut, not rounded: 49.9 is queued and charged as 49, so 60 gems leave 11.
  offer["price"] = 49.9;
  offer["reward"] = {{"gold", 300}, {"units", {{{"id", "unit_archer"}, {"amount", 10}}, {{"rarity", 3}, {"amount", 3}}}}};
  promotions->InitializePromotionData(json::array({offer}));
  promotions->InitializePromotionsUI();
  ASSERT_EQ(views.queued, std::vector<std::string>{"gems gem 49"});
  f.world.user->Gem = 60;
  // Set before the claim, because the reply is taken while Await runs.
  f.world.backend->SetCannedReply("/api/user/shop/purchase/gem-promotion",
                                  R"({"success":true,"data":{"item_id":"gems","rewards":{"gold":300}}})");
  f.world.Await(promotions->ClaimGemPromotion("gems"));
  EXPECT_EQ(f.world.user->Gem, 11);
  ASSERT_EQ(grant->grants.size(), 1u);
  // The grant is labelled with the promotion's title, not its id.
  EXPECT_EQ(grant->grants[0].subSource, "Tgems");
  EXPECT_EQ(promotions->UnclaimedPromotionsListCount(), 0);
  EXPECT_TRUE(views.miniIcons.empty());
  EXPECT_TRUE(views.shopItems.empty());
  json purchase;
  // Takes the last matching event; if none was sent, purchase stays null and the comparisons below
  // fail.
  for (const auto& r : reporting->Of("analytics"))
    if (r.name == "promotion_purchased") purchase = r.values["custom"];
  EXPECT_EQ(purchase["gold_amount"], 300);
  // A card without an id is reported by the name of its rarity, here 3. The one with an id is
  // reported by a name that must not be empty, followed by its amount.
  EXPECT_EQ(purchase["unit_reward_2"], (json{"Legendary", 3}));
  EXPECT_EQ(purchase["unit_reward_1"][1], 10);
  EXPECT_NE(purchase["unit_reward_1"][0], "");

  // A refusal: nothing spent or granted, the relog popup opens and the blocker goes.
  ASSERT_FALSE(f.flow->errorHandler().CheckIfErrorPopupIsActive());
  json second = Promo("again", 2, 1, f.world.nowMs + 60'000);
  second["price"] = 10;
  promotions->InitializePromotionData(json::array({second}));
  f.world.backend->SetCannedReply("/api/user/shop/purchase/gem-promotion", R"({"success":false,"message":"no"})");
  f.world.Await(promotions->ClaimGemPromotion("again"));
  EXPECT_EQ(f.world.user->Gem, 11);
  EXPECT_EQ(grant->grants.size(), 1u);
  // The blocker has to go on the failure path too, or the page would stay covered behind the
  // popup.
  EXPECT_EQ(views.calls.back(), "blocker off");
  EXPECT_TRUE(f.flow->errorHandler().CheckIfErrorPopupIsActive());
  // The refused offer is still there to be claimed again; the first one left the list when it was
  // bought.
  EXPECT_EQ(promotions->UnclaimedPromotionsListCount(), 1);
}

}  // namespace
}  // namespace meta::economy
