// The client program's whole flow as a real process against a local backend
// in this process, on loopback: the journey to the menu, through a match and
// back, and its recoveries from a failing, maintained or refusing backend.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "backend/local/local_backend.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/backend/stored_players.h"
#include "tests/support/source_files.h"

namespace {

using backend::local::TestMode;

class FlowProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test_support::TempFolder("flow_program");
    auto settings = test_support::TestBackendSettings();
    backend::local::LocalBackendOptions b;
    b.databasePath = folder_ + "/backend.sqlite";
    b.phoneKeys = settings.environments[3].phoneKeys;
    b.serverKeys = settings.environments[3].serverKeys;
    b.orvaneApiKey = settings.orvaneApiKey;
    nlohmann::json fixture;
    std::ifstream(test_support::SourcePath("data/backend/player.json")) >> fixture;
    EditPlayer(fixture);
    std::ofstream(folder_ + "/player.json") << fixture.dump();
    b.playerFixture = folder_ + "/player.json";
    backend_ = std::make_unique<backend::local::LocalBackend>(b);
    backend_->SetLobbyDocumentFile(test_support::SourcePath("data/lobby/lobby_config.json"));
  }

  // Changes the new players' snapshot.
  virtual void EditPlayer(nlohmann::json&) const {}

  // Runs the client's autoplay to the end; `watch` runs on this thread with
  // the output so far until the program exits.
  // The journeys play no tutorial match unless `tutorial_`.
  int Run(const std::string& extra, const std::function<void(const std::string&)>& watch = {}) {
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 '") + MTD_CLIENT_PATH +
                            "' --flow --headless --autoplay --stepped --timeout 900" +
                            (tutorial_ ? "" : " --no-tutorial") + " --backend " + backend_->base() +
                            " --player-data '" + folder_ + "/client' --data '" + test_support::SourcePath("data") +
                            "' " + extra + " 2>&1";
    int code = -1;
    bool done = false;
    std::thread runner([&] {
      FILE* p = popen(cmd.c_str(), "r");
      if (!p) return;
      char buf[512];
      while (fgets(buf, sizeof buf, p)) {
        std::lock_guard lock(mutex_);
        output_ += buf;
      }
      const int status = pclose(p);
      std::lock_guard lock(mutex_);
      code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      done = true;
    });
    while (true) {
      std::string now;
      {
        std::lock_guard lock(mutex_);
        if (done) break;
        now = output_;
      }
      if (watch) watch(now);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    runner.join();
    return code;
  }
  std::string Output() {
    std::lock_guard lock(mutex_);
    return output_;
  }
  // The steps in `steps` appear in this order.
  void ExpectInOrder(const std::vector<std::string>& steps) {
    const std::string out = Output();
    size_t at = 0;
    for (const auto& s : steps) {
      const size_t found = out.find(s, at);
      ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << s << "\n" << out;
      at = found + s.size();
    }
  }

  // Every analytics event of the runs so far: those in the gateway stand-in's
  // batches, then those the client kept in its backlog file for its next start.
  std::vector<nlohmann::json> AnalyticsEvents() const {
    std::vector<nlohmann::json> events;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
      if (j.is_object() && j.contains("event_name")) events.push_back(j);
      else if (j.is_structured())
        for (const auto& item : j) walk(item);
    };
    for (const auto& batch : backend_->analytics().Batches()) walk(nlohmann::json::parse(batch.body, nullptr, false));
    if (std::ifstream backlog(folder_ + "/client/analytics_backlog.json"); backlog)
      walk(nlohmann::json::parse(backlog, nullptr, false));
    return events;
  }
  // The offer events, in order, as "name product page [legendary]"; the shop
  // tiles' and the popup's own events as "name page".
  std::vector<std::string> OfferEvents() const {
    auto text = [](const nlohmann::json& e, const std::string& key) {
      if (e.contains("properties") && e["properties"].is_array())
        for (const auto& p : e["properties"])
          if (p.is_object() && p.value("key", "") == key && p.contains("value") && p["value"].is_object())
            return p["value"].value("string_value", "");
      return std::string();
    };
    std::vector<std::string> offers;
    for (const auto& e : AnalyticsEvents()) {
      const std::string name = e.value("event_name", "");
      if (name == "iap_clicked" || name == "iap_impression") {
        const std::string unit = text(e, "specific_legendary");
        offers.push_back(name + " " + text(e, "product_id") + " " + text(e, "page") + (unit.empty() ? "" : " " + unit));
      } else if (name.ends_with("_impression") || name.ends_with("_close")) {
        offers.push_back(name + " " + (e["page"].is_string() ? e["page"].get<std::string>() : std::string("-")));
      }
    }
    return offers;
  }
  // The onboarding funnel's steps the mobile analytics stand-in stored, in order.
  std::vector<int> FunnelSteps() const {
    std::vector<int> steps;
    std::ifstream file(folder_ + "/client/mobile_analytics.jsonl");
    for (std::string line; std::getline(file, line);) {
      const auto record = nlohmann::json::parse(line, nullptr, false);
      const std::string event = record.is_object() ? record.value("event", "") : "";
      if (event.starts_with("ua_event_")) steps.push_back(std::stoi(event.substr(9)));
    }
    return steps;
  }
  std::string Joined(const std::vector<std::string>& lines) const {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
  }

  std::string folder_;
  bool tutorial_ = false;
  std::unique_ptr<backend::local::LocalBackend> backend_;
  std::mutex mutex_;
  std::string output_;
};

TEST_F(FlowProgramTest, TheJourneyGoesFromStartUpThroughAMatchBackToTheMenu) {
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(Run("--matches 1"), 0) << Output();
  const auto journeyMinutes = std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() - started);
  // One consent (the tutorial set's) covers the full set that follows, before the menu.
  ExpectInOrder({"step: licence accepted", "step: login options: play as guest", "step: download popup",
                 "step: main menu after", "step: battle button", "step: result closed", "step: main menu again"});
  const std::string out = Output();
  EXPECT_EQ(out.find("step: download popup", out.find("step: download popup") + 1), std::string::npos) << out;
  // The match against the bot on this phone is reported once, under the
  // player's sign-in, and its chest waits in the first free slot.
  EXPECT_EQ(backend_->CountRequests("/api/user/endgame/bot"), 1u);
  ExpectInOrder({"step: battle button", "step: result closed", "step: chest slot 1: chest_wooden from the match"});
  // The menu fits the stand-in phone's whole-screen safe area.
  EXPECT_NE(Output().find("step: menu layout: top cut 0, bottom cut 0, phone"), std::string::npos) << Output();
  EXPECT_NE(Output().find("step: language choice: 2 languages"), std::string::npos);
  EXPECT_EQ(Output().find("error popup"), std::string::npos) << Output();
  // The avatars are in the content hub before the first menu pictures the
  // player's own (and the season pass its avatar rewards).
  EXPECT_EQ(Output().find("ResourceManager: no avatar"), std::string::npos) << Output();
  EXPECT_EQ(backend_->CountRequests("/api/auth/account/sign-up/anonymous"), 1u);
  // The analytics client's batches reached the gateway stand-in signed, numbered from 1 up.
  const auto batches = backend_->analytics().Batches();
  ASSERT_FALSE(batches.empty());
  EXPECT_EQ(batches[0].eventNames.front(), "app_start");
  std::set<int32_t> indexes;
  for (const auto& batch : batches) indexes.insert(batch.requestIndex);
  EXPECT_EQ(indexes.size(), batches.size());
  // Number 1 is the registration at start (on "/user/android"); the batches follow it.
  EXPECT_EQ(*indexes.begin(), 2);
  EXPECT_TRUE(std::is_sorted(batches.begin(), batches.end(),
                             [](const auto& a, const auto& b) { return a.requestIndex < b.requestIndex; }));
  EXPECT_FALSE(backend_->analytics().Bodies("/user/android").empty());
  // The flow's own events reach the analytics client through the Runtime's
  // service: the menu loads' registrations and the first menu's "app_opened".
  std::multiset<std::string> names;
  for (const auto& batch : batches) names.insert(batch.eventNames.begin(), batch.eventNames.end());
  // The client leaves while the last menu's events wait for their flush:
  // those are kept in its backlog file for the next start, not lost.
  std::multiset<std::string> kept;
  // The page views, sent or kept, as "page" or "page/tab".
  std::multiset<std::string> views;
  auto view = [&](const nlohmann::json& e) {
    if (!e.is_object() || e.value("event_name", "") != "page_view") return;
    std::string page = e.value("page", "");
    if (e.contains("properties") && e["properties"].is_array())
      for (const auto& p : e["properties"])
        if (p.is_object() && p.value("key", "") == "Tab" && p.contains("value") && p["value"].is_object())
          page += "/" + p["value"].value("string_value", "");
    views.insert(page);
  };
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    view(j);
    if (j.is_structured())
      for (const auto& item : j) walk(item);
  };
  for (const auto& batch : batches) walk(nlohmann::json::parse(batch.body, nullptr, false));
  if (std::ifstream backlog(folder_ + "/client/analytics_backlog.json"); backlog) {
    const auto file = nlohmann::json::parse(backlog, nullptr, false);
    if (file.is_object() && file.contains("events"))
      for (const auto& e : file["events"]) {
        kept.insert(e.value("event_name", ""));
        view(e);
      }
  }
  // Registration calls: the core's at start and one at each menu data load:
  // the journey's two, and on a busy machine at times one load more before
  // the first menu shows. Never fewer, and no pile-up.
  const size_t registrations = names.count("orvane_user_data_call") + kept.count("orvane_user_data_call");
  EXPECT_GE(registrations, 3u) << Output();
  EXPECT_LE(registrations, 4u) << Output();
  EXPECT_EQ(names.count("app_opened"), 1u);
  // Page views: each of the two menu loads draws the deck page on its units
  // tab, which logs the units, heroes and (hidden) emotes tabs' views, and
  // the first visit's Emotes tab and the Units tab back log the emotes tab
  // and all three again; the emoji tab's opening and closing (after the
  // match) log the emotes tab again; the trophy
  // road opened from the battle page (twice, the second time for its
  // leaderboard) and the quest screen's career tab (once, from the tab: the
  // career button opens no strip before the beginner quests are done) log
  // their views, and each visit of the
  // strip's pages logs the page reached. (Other visits add views of their
  // own, so the pages are counted, not the total.)
  EXPECT_NE(Output().find("step: emoji tab: opened and closed"), std::string::npos);
  // A new player's career tab holds the beginner quests, so the battle page's
  // career button shows no career strip.
  EXPECT_NE(Output().find("step: career strip: not shown (the career tab holds the beginner quests)"),
            std::string::npos)
      << Output();
  // After the match, the emoji tab, then the card panel; no menu tutorial
  // runs, so a new player's panel has its buttons on too.
  ExpectInOrder({"step: main menu again", "step: emoji tab: opened and closed", "step: card panel: ",
                 "step: card panel: level preview", "step: card panel closed"});
  // Then the season pass from its menu button: the lobby's 30 tiers; a new
  // player's 0 tokens reach none (the first tier takes 10), so nothing is
  // claimed before it closes again.
  ExpectInOrder({"step: main menu after", "step: season pass seen: 30 tiers, level 1, 0 tokens, 0 claimable",
                 "step: season pass: nothing claimable yet, the first tier takes 10 tokens",
                 "step: season pass buy panel: opened, closed", "step: season pass closed", "step: battle button"});
  // The buy panel's opening is the pass offer's click, named by the season;
  // a new player is offered no promotion yet (they wait for the tutorials).
  EXPECT_EQ(OfferEvents(), std::vector<std::string>{"iap_clicked season_01 MainMenu"}) << Joined(OfferEvents());
  EXPECT_NE(Output().find("step: trophy road shown"), std::string::npos);
  EXPECT_EQ(views.size(), names.count("page_view") + kept.count("page_view"));
  EXPECT_EQ(views.count("DeckBuilding/Unit"), 2u + 1u);
  EXPECT_EQ(views.count("DeckBuilding/Hero"), 2u + 1u);
  EXPECT_EQ(views.count("DeckBuilding/Emote"), 2u + 2u + 2u);
  EXPECT_EQ(views.count("TrophyRoad"), 2u);
  EXPECT_EQ(views.count("KravoPass"), 1u);
  EXPECT_EQ(views.count("Quests/Career"), 1u);
  EXPECT_GE(views.count("DeckBuilding"), 2u);  // reached on the strip: the deck page's visit and the card panel's
  EXPECT_GE(views.count("Battle"), 1u);        // and back
  // The events page from the strip, its challenge locked for a new player.
  ExpectInOrder({"step: main menu after", "step: events page: ", "step: challenge entry: locked below arena 5",
                 "step: battle button"});
  EXPECT_GE(views.count("GameModeEvents"), 1u);
  // Then the battle page read with its co-op counter, and the tab bar to the
  // shop and back: one intro and one outro on the shop's tab, the battle tab
  // the one current tab again (the shop's page view counts below).
  ExpectInOrder({"step: main menu after", "step: battle page: gold ", "; co-op 5/5, co-op chest ",
                 "step: tab bar: to the shop and back, 1 intros and 1 outros on the shop tab; tab BATTLE (1 current)",
                 "step: battle button"});
  EXPECT_GE(views.count("Shop"), 1u);
  // Then the random-deck event: a run joined for gems and its deck drafted
  // pick by pick through the local backend, before the battle.
  ExpectInOrder({"step: main menu after", "step: random deck: joined, 6 picks; state 2", "step: battle button"});
  // The trophy board from its button on the road: the player's own row, a profile, both closed.
  ExpectInOrder({"step: main menu after", "step: leaderboard: shown \"TOTAL TROPHIES\", ", "own rank 1",
                 "step: leaderboard profile: shown ", "step: leaderboard closed, trophy road closed",
                 "step: battle button"});
  // A player still in the tutorial gets no seven-day popup; the daily
  // login's first day is claimed from the settings hub, one claim for two
  // taps, with the backend's gold.
  // The open day pins the settings button.
  ExpectInOrder({"step: seven-day: no popup at arrival", "step: daily login: 3 days, day 1 claimable, settings pin on",
                 "step: daily login: day 1 claimed, gold 500 -> 600, gems 50 -> 50, badge off", "step: battle button",
                 "step: main menu again"});
  EXPECT_EQ(backend_->CountRequests("/api/user/reward/daily-login/collect"), 1u);
  // The new player's zero-to-hero event began at the first login: its first
  // day's login mission claimed (one request for two taps, the backend's
  // gold), then the road's first reward through its pin.
  ExpectInOrder({"step: zero-to-hero: tab shown, day 1 of 7 open, 3 missions, 0 points, ",
                 "step: zero-to-hero: mission \"Log in on day 1\" claimed, points 0 -> 10, gold ",
                 "step: zero-to-hero: road reward at 10 points claimed, gold ", "step: battle button"});
  EXPECT_EQ(backend_->CountRequests("/api/user/reward/zero-to-hero/mission/collect"), 1u);
  EXPECT_EQ(backend_->CountRequests("/api/user/reward/zero-to-hero/reward/collect"), 1u);
  // The treasure hunt waits for the menu's tutorials: a new player's menu does not open it.
  ExpectInOrder({"step: main menu after", "step: treasure hunt: not open", "step: battle button"});
  // After the match, the shop page with its tiles and the player's
  // promotions, then a gold pack bought through its confirmation: one
  // request however often tapped. The roulette's information button, below
  // the deals, lists the lobby's chances, highest first.
  ExpectInOrder({"step: main menu again", "step: shop page: ", "step: shop purchase: gold pack 0 confirmed",
                 "confirmation closed", "step: shop roulette info: 40%, 30%, 20%, 10%; closed"});
  EXPECT_EQ(backend_->CountRequests("/api/user/shop/gold/collect"), 1u) << Output();
  // The themed event's scene over the menu: the started popup opened the
  // event on its pass road; its roulette screen opened from the bar, one
  // spin from its button charged a token and granted its slot on the spin
  // screen; the shop screen shown from the bar and left back to the road,
  // where the claim pin's reward was tapped; the quest tab's finished quest
  // and the collection's boxes were seen through their screens; and the
  // roulette's advert earned the backend's 3 tokens once, all over HTTP.
  ExpectInOrder({"step: themed event: player data winter_festival: 0 spins, 12 tokens",
                 "step: themed event: scene 6 loaded: Winter Festival, 8 slots, milestones at 10/30/60, pass 12 tiers, 1 claimable",
                 "step: themed event: started popup \"Go!\" pressed, bar shown",
                 "step: themed roulette: opened from the bar, 12 tokens shown, one spin pressed",
                 "step: themed event: one spin: 12 tokens, 0 spins, ", " -> 11 tokens, 1 spins, ",
                 "step: themed roulette: granted ", "; slot ", " under the pin, spin screen shown",
                 // (the spin's slot may have paid the event's currency)
                 "step: themed shop: shown \"Festival Shop\", 2 deals, 3 collection offers, ", " Ice Crystals; roulette hidden",
                 "step: themed shop: back, pass road shown, bar shown",
                 // The spin's slot may have brought pass tokens, so the level varies.
                 "step: themed pass road: 12 tiers, level ", "claim pin on the free reward of tier 1",
                 "step: themed pass claim: the free reward of tier 1 claimed: ",
                 "step: themed quests: 3 quests, 1 claimable, pin 1",
                 "step: themed quests claim: \"tq_welcome\" claimed, pin off; ",
                 "step: themed collection: silver ", " x0, golden ", "; opening flight played",
                 "step: themed event: advert tokens: 11 tokens, ", " -> 14 tokens, ",
                 "step: themed event: screen closed: pass road hidden, bar hidden", "step: battle button"});
  EXPECT_EQ(backend_->CountRequests("/api/user/events/thematic-liveops/roulette/ad-currency"), 1u);
  EXPECT_EQ(backend_->CountRequests("/api/user/events/thematic-liveops/pass-collect"), 1u);
  EXPECT_EQ(backend_->CountRequests("/api/user/events/thematic-liveops/quests/claim"), 1u);
  // The quest screen's career tab holds a new player's beginner quests, the daily and seasonal lists locked.
  EXPECT_NE(Output().find("step: quest screen: opened on the beginner quests, the daily and seasonal lists locked"),
            std::string::npos);
  EXPECT_NE(Output().find("step: quest screen career tab: beginner quests, 3 rows, stage 0/3"), std::string::npos);
  EXPECT_EQ(backend_->analytics().Refused(), 0);
  // The login starts the shop day, which ends at the next 20:00 UTC: a
  // menu's shop asks for a new day only past it, then at most once a minute
  // (a slow build's journey lasts minutes).
  EXPECT_LE(backend_->CountRequests("/api/user/sync/shop"), 2u + static_cast<size_t>(journeyMinutes.count()));
  // The currencies the backend holds at the end of this start (", gold G,
  // gems N"): the shop, mail and knowledge visits after the last menu load
  // change them, so the last menu's line no longer shows them.
  std::string currencies;
  {
    const std::string out = Output();
    const size_t open = out.find("(", out.find("step: main menu after"));
    const std::string account = open == std::string::npos ? "" : out.substr(open + 1, out.find(')', open) - open - 1);
    const auto player = test_support::StoredPlayer(folder_ + "/backend.sqlite", account);
    if (player.is_object() && player.contains("gold") && player.contains("gem"))
      currencies = ", gold " + std::to_string(player["gold"].get<int64_t>()) + ", gems " +
                   std::to_string(player["gem"].get<int64_t>());
  }
  // A second start signs the stored player in without the licence or the options.
  {
    std::lock_guard lock(mutex_);
    output_.clear();
  }
  ASSERT_EQ(Run("--matches 0"), 0) << Output();
  EXPECT_EQ(Output().find("licence accepted"), std::string::npos);
  // Both sets are in the cache: nothing asks again.
  EXPECT_EQ(Output().find("download popup"), std::string::npos) << Output();
  EXPECT_EQ(Output().find("login options"), std::string::npos);
  EXPECT_EQ(backend_->CountRequests("/api/auth/account/sign-up/anonymous"), 1u);
  // The daily claim held: the stored player comes back with its day claimed.
  EXPECT_NE(Output().find("step: login rewards: seven-day 0 of 1 days claimed, daily days claimed: 1"), std::string::npos)
      << Output();
  // What the first start bought holds: the stored player comes back with
  // the currencies the first start ended with, its deal still bought; this
  // start's own shop visit (after its no matches) buys its one pack.
  ASSERT_FALSE(currencies.empty());
  ExpectInOrder({"step: main menu after", "step: menu data: ", currencies, "step: shop page: ", " deals (1 bought)"});
  EXPECT_EQ(backend_->CountRequests("/api/user/shop/gold/collect"), 2u);
  // The themed spin and advert of the first start are kept, and the advert is not offered again.
  EXPECT_NE(Output().find("step: themed event: player data winter_festival: 1 spins, 14 tokens"), std::string::npos)
      << Output();
  EXPECT_EQ(backend_->CountRequests("/api/user/events/thematic-liveops/roulette/ad-currency"), 1u);
}

// A player whose data holds a running offer and a claimed one.
class PromotionPlayerTest : public FlowProgramTest {
  void EditPlayer(nlohmann::json& player) const override {
    player["available_promotions"] = nlohmann::json::array(
        {{{"id", "offer"}, {"type", 1}, {"priority", 1}, {"expire_date", 4'102'444'800'000}, {"title", "Offer"}},
         {{"id", "old"}, {"claimed", true}}});
  }
};

TEST_F(PromotionPlayerTest, EachMenuLoadLoadsThePlayersRunningPromotions) {
  ASSERT_EQ(Run("--matches 1"), 0) << Output();
  ExpectInOrder({"step: menu economy: 1 promotions", "step: battle button", "step: menu economy: 1 promotions"});
}

// A player past the menu's tutorials: the arrival queues the seven-day
// popup, the promotions and the treasure hunt's started popup.
class PastTutorialPlayerTest : public FlowProgramTest {
  void EditPlayer(nlohmann::json& player) const override { player["tutorial_progress"] = 600; }
};

TEST_F(PastTutorialPlayerTest, TheArrivalsFeaturesGrantRealRewardsAndARestartKeepsTheProgress) {
  ASSERT_EQ(Run("--matches 1"), 0) << Output();
  // The seven-day popup of the day the backend opened at the login, its day
  // granted once.
  ExpectInOrder({"step: login rewards: seven-day 0 of 1 days claimed",
                 "step: seven-day: popup at arrival, 1 days reached, day 1 claimable",
                 "step: seven-day: day 1 claimed, gold 500 -> 700, gems 50 -> 50",
                 "step: seven-day: popup closed: hidden, mini icon shown", "step: battle button",
                 "step: main menu again", "step: login rewards: seven-day 1 of 1 days claimed"});
  EXPECT_EQ(backend_->CountRequests("/api/user/reward/seven-day-login/collect"), 1u);
  EXPECT_EQ(Output().find("error popup"), std::string::npos) << Output();
  // The backend entered the player into the lobby's running mini tournament
  // at the login: its side icon shows the place, and the board it opens
  // lists the player, the only participant, first.
  ExpectInOrder({"step: mini tournament: icon place 1, board ends in \"", "\", 1 participants: 1 Player 0",
                 "step: mini tournament closed", "step: battle button"});
  // Each of the two menu loads asks for it, and the panel once more.
  EXPECT_EQ(backend_->CountRequests("/api/lobby/tournament/get-mini-tournament"), 3u);
  // The popup queue opens the first promotion by priority (the gem offer,
  // priority 1) with the carousel of all three, answered at arrival; the
  // shop, after the match, lists them too. The special deals' slideshow
  // cycles the three.
  ExpectInOrder({"step: promotion popup: \"Gold Offer\"", "carousel 3 items", "; closed", "step: battle button",
                 "step: main menu again", "step: shop page: ", "3 promotions (", "promotion slideshow 3 icons",
                 "step: shop purchase: gold pack 0 confirmed"});
  // The queue's showing is the offer's click and its opening the impression,
  // on the battle page, where the popup's close button closes it; the shop
  // page's tiles log theirs when the shop is reached.
  {
    const auto offers = OfferEvents();
    auto at = [&offers](const std::string& e) {
      return static_cast<size_t>(std::find(offers.begin(), offers.end(), e) - offers.begin());
    };
    const size_t clicked = at("iap_clicked gold_offer MainMenu"), shown = at("iap_impression gold_offer MainMenu"),
                 closed = at("gold_offer_close MainMenu");
    EXPECT_LT(clicked, shown) << Joined(offers);
    EXPECT_LT(shown, closed) << Joined(offers);
    EXPECT_LT(closed, offers.size()) << Joined(offers);
    for (const char* tile : {"starter_pack_impression Shop", "gold_offer_impression Shop", "archer_pack_impression Shop"}) {
      EXPECT_LT(at(tile), offers.size()) << tile << "\n" << Joined(offers);
      EXPECT_GT(at(tile), shown) << tile << "\n" << Joined(offers);
    }
    // The next menu load shows the next offer by priority (the first was shown today).
    EXPECT_LT(at("iap_clicked archer_pack MainMenu unit_archer"), at("iap_impression archer_pack MainMenu unit_archer"));
    EXPECT_LT(at("iap_impression archer_pack MainMenu unit_archer"), offers.size()) << Joined(offers);
  }
  // The treasure hunt:
  // The started popup opens the screen; a token pays the spin (whose drawn
  // slot varies), the guided shot opens barrel 6 (a 300 gold barrel), the
  // ready quest pays 3 tokens.
  ExpectInOrder({"step: treasure hunt: opened from its started popup",
                 "step: treasure hunt: roulette shown, 3 tokens, spin costs 1, 1 cannon balls, 0 of 16 barrels open",
                 "step: treasure hunt: spin: slot ", "tokens 3 -> ", "step: treasure hunt: fired at barrel 6",
                 "step: treasure hunt: shot: 1 of 16 barrels open", "gold ", "milestone bar 74",
                 "step: treasure hunt: quests: Watch an ad 0/1, Win 3 PvP matches 3/3", "New Quests In: ",
                 "step: treasure hunt: quest claimed: \"Win 3 PvP matches\" completed",
                 "step: treasure hunt: closed by its back button, screen hidden", "step: battle button"});
  // What a line's "<what> A -> B" gained.
  const std::string first = Output();
  auto gained = [&first](const std::string& line, const std::string& what) {
    const size_t at = first.find(line);
    if (at == std::string::npos) return -1000;
    const std::string text = first.substr(at, first.find('\n', at) - at);
    const size_t k = text.find(", " + what + " ");
    int before = 0, after = 0;
    if (k == std::string::npos || std::sscanf(text.c_str() + k + what.size() + 3, "%d -> %d", &before, &after) != 2)
      return -1000;
    return after - before;
  };
  EXPECT_EQ(gained("step: treasure hunt: shot: ", "gold"), 300) << "barrel 6 holds 300 gold";
  EXPECT_EQ(gained("step: treasure hunt: shot: ", "cannon balls"), -1);
  EXPECT_EQ(gained("step: treasure hunt: quest claimed: ", "tokens"), 3);
  EXPECT_EQ(backend_->CountRequests("/api/user/events/treasure-hunt/end-tutorial"), 1u);
  {
    std::lock_guard lock(mutex_);
    output_.clear();
  }
  // The next start reads the backend's standing: the barrel stays open, the
  // tokens stay, the popup and the guidance are done.
  ASSERT_EQ(Run("--matches 1"), 0) << Output();
  ExpectInOrder({"step: treasure hunt: opened from its icon",
                 "step: treasure hunt: roulette shown, ", " cannon balls, 1 of 16 barrels open"});
  EXPECT_EQ(Output().find("treasure hunt: fired at barrel 6"), std::string::npos) << Output();
  EXPECT_EQ(backend_->CountRequests("/api/user/events/treasure-hunt/close-popup"), 1u);
}

// A player past the tutorials who has played all of today's co-op matches
// and has adverts left.
class CoopAdvertPlayerTest : public FlowProgramTest {
  void EditPlayer(nlohmann::json& player) const override {
    player["tutorial_progress"] = 600;
    player["coop"] = {{"refresh_time", 4'102'444'800'000}, {"banned_until", 0}, {"remaining_matches", 0},
                      {"max_matches", 5}, {"remaining_ads", 2}};
  }
};

TEST_F(CoopAdvertPlayerTest, TheCoopAdvertButtonEarnsOneMatchThroughTheBackend) {
  ASSERT_EQ(Run("--matches 1"), 0) << Output();
  ExpectInOrder({"step: battle page: ", "; co-op 0/5, ", "step: co-op advert: watched, co-op 1/5, ad button hidden",
                 "step: battle button"});
  EXPECT_EQ(backend_->CountRequests("/api/user/match/coop/ads"), 1u) << Output();
}

// With pictures (drawn offscreen), a screen pictured while a queued popup
// covered it is pictured again once nothing covers it: its last picture is
// clear. The journey answers the arrival's queued popups (the themed
// event's started popup among them) before its visits, so none is covered.
TEST_F(FlowProgramTest, PicturesAQueuedPopupCoveredAreTakenAgainOnceItHasGone) {
  const std::string shots = folder_ + "/shots";
  ASSERT_EQ(Run("--matches 1 --shots '" + shots + "'"), 0) << Output();
  const std::string out = Output();
  int covered = 0;
  for (const char* name : {"quest_screen.png", "quest_career_tab.png", "battle_page.png", "zero_to_hero.png",
                           "shop_page.png", "daily_login.png", "season_pass.png", "events_page.png"}) {
    const std::string line = "step: picture " + shots + "/" + name;
    const size_t first = out.find(line), last = out.rfind(line);
    ASSERT_NE(first, std::string::npos) << name << "\n" << out;
    const std::string_view kUnder = ", under a queued popup";
    const auto under = [&](size_t at) { return out.compare(at + line.size(), kUnder.size(), kUnder) == 0; };
    if (under(first)) ++covered;
    EXPECT_FALSE(under(last)) << name << " is last pictured under a queued popup\n" << out;
    // The battle page's is not taken under the advert-not-loaded notice or
    // icons still in the air either (the themed visit's gains and its advert
    // come just before the retakes; the quest screen's covers them).
    const size_t end = out.find('\n', last);
    if (std::string_view(name) == "battle_page.png") {
      EXPECT_EQ(out.substr(last, end - last).find("the menu still settling"), std::string::npos) << out;
    }
    EXPECT_TRUE(std::filesystem::exists(shots + "/" + name)) << name;
  }
  // The arrival's popups are answered before the first picture.
  EXPECT_EQ(covered, 0) << out;
}

TEST_F(FlowProgramTest, ANewPlayerPlaysTheTutorialMatchFirstAndTheNextStartGoesToTheMenu) {
  tutorial_ = true;
  ASSERT_EQ(Run("--matches 0"), 0) << Output();
  // Only the tutorial set asks; the full set loads in the background.
  ExpectInOrder({"step: login options: play as guest", "step: download popup", "step: tutorial match",
                 "step: tutorial step 1",
                 "step: tutorial finished, result closed", "step: main menu after"});
  EXPECT_EQ(Output().find("error popup"), std::string::npos) << Output();
  // The new player's menu tutorial runs first, and no match follows it.
  ExpectInOrder({"step: main menu after", "step: menu tutorial: started", "step: menu tutorial: done"});
  EXPECT_EQ(Output().find("step: battle button"), std::string::npos) << Output();
  const std::string out = Output();
  EXPECT_EQ(out.find("download popup", out.find("download popup") + 1), std::string::npos) << out;
  // The end of the tutorial match reached the backend.
  EXPECT_GE(backend_->CountRequests("/api/user/tutorial/progress"), 1u);
  // The onboarding funnel holds the journey's steps in order: boot, licence,
  // login options, sign-in and lobby, the menu load into the tutorial match,
  // the registration, the tutorial and the reload after it. (The login's
  // answer, 16, comes after the lobby request's 21; the menu load's 34 to 43
  // after the tutorial match's 46 and 47; the registration's answer, 52, may
  // come after the tutorial's first step.)
  const auto funnel = FunnelSteps();
  EXPECT_TRUE(std::is_sorted(funnel.begin(), funnel.end()) &&
              std::adjacent_find(funnel.begin(), funnel.end()) == funnel.end())
      << ::testing::PrintToString(funnel);
  for (int step : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 13, 14, 19, 21, 23, 26, 27, 32, 36, 46, 47, 48, 49, 50, 53, 54, 56,
                   57, 58, 60, 61, 62, 64, 66})
    EXPECT_NE(std::find(funnel.begin(), funnel.end(), step), funnel.end()) << step << " in " << ::testing::PrintToString(funnel);
  {
    std::lock_guard lock(mutex_);
    output_.clear();
  }
  ASSERT_EQ(Run("--matches 0"), 0) << Output();
  EXPECT_EQ(Output().find("tutorial match"), std::string::npos) << Output();
  ExpectInOrder({"step: main menu after"});
  // Each step once for the install: the second start adds none.
  EXPECT_EQ(FunnelSteps(), funnel);
}

// A player started once with --no-tutorial has been in the menu: started
// again with the tutorial on, it is not put into the first tutorial match.
TEST_F(FlowProgramTest, APlayerStartedWithoutTheTutorialIsNotPutIntoItByTheNextStart) {
  ASSERT_EQ(Run("--matches 0"), 0) << Output();
  ExpectInOrder({"step: main menu after"});
  {
    std::lock_guard lock(mutex_);
    output_.clear();
  }
  tutorial_ = true;
  // Only the arrival is looked at: the journey's visits are a new player's
  // and do not close a returning player's arrival popups.
  Run("--matches 0");
  EXPECT_EQ(Output().find("tutorial match"), std::string::npos) << Output();
  EXPECT_EQ(Output().find("menu tutorial: started"), std::string::npos) << Output();
  ExpectInOrder({"step: main menu after"});
}

TEST_F(FlowProgramTest, AFailingConfigurationRestartsSilentlyUntilTheBackendAnswersAgain) {
  backend_->SetMode("/api/lobby/all", TestMode::Status500);
  bool healed = false;
  ASSERT_EQ(Run("--matches 0",
                [&](const std::string& out) {
                  if (!healed && out.find("step: restart 1") != std::string::npos) {
                    backend_->SetMode("/api/lobby/all", TestMode::Normal);
                    healed = true;
                  }
                }),
            0)
      << Output();
  ExpectInOrder({"step: login options", "step: restart 1", "step: main menu after"});
  EXPECT_EQ(Output().find("error popup"), std::string::npos) << Output();
}

TEST_F(FlowProgramTest, MaintenanceAtSignInParksOnItsPanelUntilThePollSeesItEnd) {
  backend_->SetMode("/api/login", TestMode::Status428);
  bool ended = false;
  ASSERT_EQ(Run("--matches 0",
                [&](const std::string& out) {
                  if (!ended && out.find("step: maintenance panel") != std::string::npos) {
                    backend_->SetMode("/api/login", TestMode::Normal);
                    ended = true;
                  }
                }),
            0)
      << Output();
  ExpectInOrder({"step: maintenance panel", "step: maintenance over", "step: main menu after"});
  EXPECT_EQ(Output().find("restart"), std::string::npos) << Output();
}

TEST_F(FlowProgramTest, ARefusedVersionParksOnTheForcedUpdatePanel) {
  backend_->SetMode("/api/lobby/version/check", TestMode::Status426);
  EXPECT_EQ(Run("--matches 0"), 4) << Output();
  ExpectInOrder({"step: forced-update panel"});
  EXPECT_EQ(backend_->CountRequests("/api/login"), 0u);
}

}  // namespace
