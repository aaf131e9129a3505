// The random-deck panel against the local backend over real HTTP: the first
// opening, the gem join and the pick-by-pick draft (offers drawn one after
// another), a failed pick, the strip's looks and a claim, the surrender at 4
// wins and 1 loss, the two reset paths, and the run as a restart reloads it.
#include "menu/liveops/random_kravo_panel.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <string>
#include <vector>

#include "backend/http/key_generator.h"
#include "battle/screen/battle_art.h"
#include "core/services/analytics.h"
#include "core/services/player_actions.h"
#include "core/services/rewards.h"
#include "core/user.h"
#include "client/quit_popup.h"
#include "menu/shell/ui_manager.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "tests/support/source_files.h"
#include "tests/client/flow_world.h"
#include "tests/meta/economy/economy_doubles.h"
#include "tests/support/core/doubles.h"
#include "tests/support/ui/ui_driver.h"

namespace meta::liveops {

using menu::liveops::BuildRandomKravo;
using menu::liveops::RandomKravoHooks;
using menu::liveops::RandomKravoManager;
namespace {

namespace ui = platform::ui;
using nlohmann::json;

constexpr const char* kPanel = "Canvas/Overlay/RandomKravoPanel/Panel/";

struct RecordingGrant : core::RewardGrantServices {
  std::vector<json> grants;
  std::vector<std::string> sources;
  void ParseRewards(const json& data, const std::string& source, const std::string& subSource, bool, bool,
                    bool) override {
    grants.push_back(data);
    sources.push_back(source + "/" + subSource);
  }
  int32_t ParseRewardsWithRewardAmount(const json&, const std::string&, const std::string&, bool, bool, bool) override {
    return 0;
  }
  void ParseRewardsWithoutPopup(const json&, const std::string&, const std::string&, bool) override {}
  void ParseRewardsOutsideMainMenu(const json&, const std::string&, const std::string&) override {}
  void SetConfigs(bool) override {}
  void ResetConfigs() override {}
  void SetOnPopupEnded(std::function<void()>) override {}
};

struct KravoWorld {
  KravoWorld() {
    f.SignUp();
    auto& runtime = f.world.runtime;
    core::Service<core::AnalyticsServices>::Provide(runtime, analytics);
    core::Service<core::EconomyServices>::Provide(runtime, economy);
    core::Service<core::RewardGrantServices>::Provide(runtime, grant);
    auto* canvas = ui::CreateUiObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::CanvasScaler>();
    auto* overlay = ui::CreateUiObject("Overlay", &ui::Rt(*canvas));
    ui::Rt(*overlay).Stretch();
    RandomKravoHooks hooks;
    hooks.gameModeMatchmaking = [this](const std::string& id) { searches.push_back(id); };
    hooks.showChestInfo = [this](const core::ChestSO& chest) { chests.push_back(chest.Id); };
    hooks.goToShopGems = [this] { ++shopVisits; };
    hooks.lastGameModeMatchIDToLink = [this] { return lastMatch; };
    hooks.openEventsPanelAfterMatch = [this] { ++eventsPages; };
    manager = &BuildRandomKravo(
        runtime, [this] { return f.flow.get(); }, ui::Rt(*overlay), std::move(hooks));
    f.Run(0.1);
  }
  core::User& user() { return *core::User::Instance(); }
  RandomKravoEventUserData& run() { return user().RandomKravoGameModeEvents["random_kravo"]; }
  const GameModeEventRandomKravoData& event() {
    return f.flow->lobbyApi().tables.GameModeRandomKravoEvents.at("random_kravo");
  }
  void Open() {
    manager->OpenPanel(event());
    f.Run(0.5);
  }
  mtd::test::WidgetState S(const std::string& path) {
    auto s = driver.State(kPanel + path);
    EXPECT_TRUE(s) << path;
    return s.value_or(mtd::test::WidgetState{});
  }
  bool Shown(const std::string& path) { return S(path).active; }
  bool Usable(const std::string& path) { return S(path).active && S(path).interactable; }
  bool Tap(const std::string& path) {
    const bool tapped = driver.Tap(kPanel + path);
    EXPECT_TRUE(tapped) << path;
    return tapped;
  }
  size_t Requests(const std::string& route) {
    return f.world.backend->CountRequests("/api/user/events/random-kravo/" + route);
  }
  // The pick of the first offer: its card, then its use button, then the answer.
  void PickFirstOffer() {
    const int32_t slot = DraftSlot(run());
    const size_t sent = Requests("deck-selection");
    Tap("DraftZone/DraftCard0");
    f.Run(0.25);
    Tap("DraftZone/DraftCard0/InfoUsePanel/UseButton");
    f.Wait([&] { return Requests("deck-selection") > sent && DraftSlot(run()) != slot; });
    f.Run(0.5);  // the next slot's offers are drawn
  }
  void JoinAndDraft() {
    Open();
    Tap("JoinButton");
    f.Wait([&] { return run().currentState == 1; });
    f.Run(0.5);
    for (int pick = 0; pick < 6; ++pick) PickFirstOffer();
    ASSERT_EQ(run().currentState, 2);
  }
  // The match server's report of one random-deck match, signed with its key.
  void Report(bool win) {
    const json answer = ServerPost("/api/user/server/events/random-kravo/endgame",
                                   {{"user_id", user().UserID()}, {"is_win", win}, {"n", reports++}});
    ASSERT_TRUE(answer.value("success", false)) << answer.dump();
  }
  // A request signed with the match server's key; its answer.
  json ServerPost(const std::string& path, const json& body) {
    backend::http::KeyGenerator signer;
    signer.SetKeys(test_support::TestBackendSettings().environments[3].serverKeys);
    const std::string text = body.dump();
    const auto& h = signer.GenerateHTTPKeys(path, text, f.world.backend->NowMilliseconds());
    httplib::Client client("127.0.0.1", f.world.backend->port());
    auto r = client.Post(path.c_str(), {{"authorization", h[0]}, {"api-key", h[1]}, {"req-date", h[2]}}, text,
                         "application/json");
    EXPECT_TRUE(r && r->status == 200);
    return r ? json::parse(r->body, nullptr, false) : json();
  }
  // A restart of the flow: the login reads the stored run again.
  void Restart() {
    const int loads = 0;
    f.world.nowMs += 61'000;  // a login a minute on is answered afresh
    f.NewController();
    f.flow->Start();
    f.Wait([&] { return f.flow->menuFlow().menuLoads > loads; });
  }
  std::vector<std::string> Events(const std::string& name) {
    std::vector<std::string> out;
    for (const auto& e : analytics->events)
      if (e.name == name) out.push_back(e.properties.dump());
    return out;
  }

  client::FlowWorld f;
  mtd::test::UiDriver driver{f.world.runtime};
  std::shared_ptr<core::testing::RecordingAnalytics> analytics = std::make_shared<core::testing::RecordingAnalytics>();
  std::shared_ptr<meta::economy::testing::RecordingEconomy> economy =
      std::make_shared<meta::economy::testing::RecordingEconomy>();
  std::shared_ptr<RecordingGrant> grant = std::make_shared<RecordingGrant>();
  RandomKravoManager* manager = nullptr;
  std::vector<std::string> searches, chests;
  std::string lastMatch;
  int shopVisits = 0, eventsPages = 0, reports = 0;
};

TEST(RandomKravoPanelTest, AFirstOpeningShowsPlaceholdersThePriceAndEveryRewardAhead) {
  KravoWorld w;
  w.user().RandomKravoGameModeEvents.clear();
  w.Open();
  ASSERT_TRUE(w.manager->isOpen());
  EXPECT_EQ(w.run().eventDeck.hero, "-1");
  EXPECT_EQ(w.run().eventRewardsClaimStates, std::vector<bool>(12, false));
  for (int i = 0; i < RandomKravoManager::kDeckCards; ++i) {
    EXPECT_TRUE(w.Shown("Deck/DeckCard" + std::to_string(i)));
    EXPECT_FALSE(w.S("Deck/DeckCard" + std::to_string(i)).interactable) << i;
  }
  EXPECT_EQ(w.S("JoinButton/GemText").text, "10");
  EXPECT_FALSE(w.Shown("BattleButton"));
  EXPECT_FALSE(w.Shown("SurrenderButton"));
  EXPECT_FALSE(w.Shown("DraftZone"));
  // Twelve entries, none reached: a chest shows its contents on a tap, gold does nothing.
  const std::string strip = "Strip/Viewport/Content/";
  EXPECT_TRUE(w.Shown(strip + "Reward11"));
  EXPECT_EQ(w.S(strip + "Reward0/WinText").text, "1 Wins");
  EXPECT_FALSE(w.Shown(strip + "Reward0/Tick"));
  EXPECT_FALSE(w.S(strip + "Reward0").interactable);
  EXPECT_EQ(w.S(strip + "Reward0/AmountText").text, "100");
  w.Tap(strip + "Reward2");
  EXPECT_EQ(w.chests, std::vector<std::string>{"chest_silver"});
  // The avatar reward is not a type the strip draws: an empty entry.
  EXPECT_TRUE(w.Shown(strip + "Reward10"));
  EXPECT_FALSE(w.Shown(strip + "Reward10/Icon"));
  EXPECT_FALSE(w.Shown(strip + "Reward10/AmountText"));

  // Fewer gems than the ticket: the grey join opens the not-enough popup and sends nothing.
  w.user().Gem = 9;
  w.Open();
  w.Tap("JoinButton");
  w.f.Run(0.3);
  EXPECT_TRUE(w.driver.State("Canvas/Overlay/RandomKravoPanel/NotEnoughPopup")->active);
  EXPECT_EQ(w.Requests("start"), 0u);
  ASSERT_TRUE(w.driver.Tap("Canvas/Overlay/RandomKravoPanel/NotEnoughPopup/ShopButton"));
  w.f.Run(0.5);
  EXPECT_EQ(w.shopVisits, 1);
  EXPECT_FALSE(w.manager->isOpen());
}

// With the game's art every reward kind the strip draws (gold, gems, a
// chest, a card) shows a picture the atlas holds.
// The deck row stands inside the panel, each card at its full size (a pick
// bounces a card up to it) clear of its neighbours.
// The battle page's RANDOM DECK, tapped before the player joined: it opens
// this panel at its join button (the battle button waits for a drafted
// deck) and starts no search; once the deck is drafted the panel's battle
// button searches for the event's match.
TEST(RandomKravoPanelTest, TheBattlePagesRandomDeckButtonOpensThePanelToJoinFirst) {
  KravoWorld w;
  w.user().RandomKravoGameModeEvents.clear();
  auto* shell = w.f.world.runtime.CreateGameObject("UIManager")->AddComponent<menu::shell::UIManager>();
  shell->Build();
  shell->ShowMenu(true);
  shell->EnableRandomKravoButton(true);
  w.f.Run(0.1);
  ASSERT_TRUE(w.driver.Tap("MainMenuCanvas/Strip/BattlePage/RandomKravoButton"));
  w.f.Run(0.5);
  ASSERT_TRUE(w.manager->isOpen());
  EXPECT_TRUE(w.Usable("JoinButton"));
  EXPECT_FALSE(w.Shown("BattleButton"));
  EXPECT_TRUE(w.searches.empty());
  // Escape closes the panel before it asks to quit.
  auto* quit = w.f.world.runtime.CreateGameObject("QuitPopup")->AddComponent<client::QuitPopup>();
  quit->Build();
  EXPECT_TRUE(client::OnBackKey(quit, nullptr));
  w.f.Run(0.5);
  EXPECT_FALSE(w.manager->isOpen());
  EXPECT_FALSE(quit->shown());
  // (The menu's canvas lies over this test's panel canvas: it goes for the draft.)
  shell->ShowMenu(false);
  w.JoinAndDraft();
  ASSERT_TRUE(w.Tap("BattleButton"));
  EXPECT_EQ(w.searches, std::vector<std::string>{"random_kravo"});
}

TEST(RandomKravoPanelTest, TheDeckRowFitsThePanelAtTheCardsFullSize) {
  KravoWorld w;
  w.Open();
  auto* panelObject = w.driver.Find("Canvas/Overlay/RandomKravoPanel/Panel");
  ASSERT_NE(panelObject, nullptr);
  const auto panel = ui::Rt(*panelObject).ScreenRect();
  float previousRight = panel.xMin();
  for (int i = 0; i < RandomKravoManager::kDeckCards; ++i) {
    auto* card = w.driver.Find(std::string(kPanel) + "Deck/DeckCard" + std::to_string(i));
    ASSERT_NE(card, nullptr);
    ui::Rt(*card).SetLocalScale({1, 1});
    const auto r = ui::Rt(*card).ScreenRect();
    EXPECT_GE(r.xMin(), previousRight) << "card " << i << " over the one before or past the left edge";
    EXPECT_LE(r.xMax(), panel.xMax()) << "card " << i << " past the right edge";
    previousRight = r.xMax();
  }
}

TEST(RandomKravoPanelTest, TheStripsRewardsDrawPicturesOfTheShippedArt) {
  KravoWorld w;
  auto& sprites = ui::UiSystem::Of(w.f.world.runtime).sprites();
  ASSERT_TRUE(platform::render::LoadAtlasFile(
      sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art"));
  w.user().RandomKravoGameModeEvents.clear();
  w.Open();
  ASSERT_TRUE(w.manager->isOpen());
  const std::string strip = "Strip/Viewport/Content/";
  int pictured = 0, cards = 0;
  for (int i = 0; i < 12; ++i) {  // the event's twelve rewards
    const std::string icon = strip + "Reward" + std::to_string(i) + "/Icon";
    if (!w.Shown(icon)) continue;
    ++pictured;
    EXPECT_TRUE(sprites.Has(w.S(icon).sprite)) << icon << " \"" << w.S(icon).sprite << "\"";
    if (w.S(strip + "Reward" + std::to_string(i) + "/AmountText").text.find('X') != std::string::npos) ++cards;
  }
  EXPECT_GE(pictured, 4);
  EXPECT_GE(cards, 1) << "a card reward shows its picture beside its count";
  // The ticket's gems and the run's losses are pictures too: a loss a red disc with its cross.
  EXPECT_TRUE(sprites.Has(w.S("JoinButton/GemIcon").sprite)) << w.S("JoinButton/GemIcon").sprite;
  w.run().lossCount = 2;
  w.Open();
  for (int i = 0; i < 3; ++i) {
    const std::string loss = "MatchStatus/Loss" + std::to_string(i);
    EXPECT_EQ(w.Shown(loss), i < 2) << loss;
    EXPECT_EQ(w.S(loss).sprite, battle::screen::MenuMarkSprite(sprites, battle::screen::MenuMark::Badge)) << loss;
    EXPECT_EQ(w.S(loss + "/Cross").text, "X") << loss;
  }
}

TEST(RandomKravoPanelTest, AJoinDraftsOneHeroThenFiveUnitsAndARestartShowsTheRun) {
  KravoWorld w;
  w.Open();
  ASSERT_TRUE(w.Usable("JoinButton"));
  w.Tap("JoinButton");
  EXPECT_FALSE(w.S("JoinButton").interactable);  // until the answer
  w.f.Wait([&] { return w.run().currentState == 1; });
  EXPECT_EQ(w.economy->calls, std::vector<std::string>{"SpendGem 10 Game Mode Event Random Kravo Ticket Gem Spent"});
  EXPECT_EQ(w.user().Gem, 40);
  EXPECT_EQ(w.Events("game_mode_entry"),
            std::vector<std::string>{R"({"entry_type":"gem","game_mode_name":"Random Kravo"})"});
  EXPECT_TRUE(w.Shown("DraftZone"));
  EXPECT_FALSE(w.Shown("Strip"));
  EXPECT_FALSE(w.Shown("MatchStatus"));
  EXPECT_EQ(w.manager->draftSlot(), -1);  // the hero first
  EXPECT_EQ(w.manager->drawnOffers(), 3);
  // The offers come one after another and are tappable only once all are drawn.
  const auto& heroes = *w.run().randomKravoPool.heroPool;
  ASSERT_EQ(heroes.size(), 3u);
  w.f.Run(0.15);
  EXPECT_NE(w.S("DraftZone/DraftCard0/NameBar/Name").text, "?");
  EXPECT_EQ(w.S("DraftZone/DraftCard2/NameBar/Name").text, "?");
  EXPECT_FALSE(w.S("DraftZone/DraftCard0").interactable);
  w.f.Run(0.3);
  EXPECT_TRUE(w.S("DraftZone/DraftCard2").interactable);

  const std::string hero = heroes[0];
  w.PickFirstOffer();
  EXPECT_EQ(w.run().eventDeck.hero, hero);
  EXPECT_TRUE(w.S("Deck/DeckCard0").interactable);
  EXPECT_EQ(w.manager->draftSlot(), 0);
  std::vector<std::string> units;
  for (int slot = 0; slot < 5; ++slot) {
    units.push_back(w.run().randomKravoPool.unitPool[static_cast<size_t>(slot)]->at(0));
    w.PickFirstOffer();
  }
  EXPECT_EQ(w.run().eventDeck.units, units);
  EXPECT_EQ(w.run().currentState, 2);
  EXPECT_TRUE(w.Usable("BattleButton"));
  EXPECT_TRUE(w.Shown("SurrenderButton"));
  EXPECT_FALSE(w.Shown("JoinButton"));
  EXPECT_FALSE(w.Shown("DraftZone"));
  EXPECT_TRUE(w.Shown("Strip"));
  w.Tap("BattleButton");
  EXPECT_EQ(w.searches, std::vector<std::string>{"random_kravo"});
  // The match server's user data for a random-deck match carries the drafted deck at the event's level.
  const json data =
      w.ServerPost("/api/user/match/userdata", {{"user_id", w.user().UserID()}, {"event_id", "random_kravo"}});
  EXPECT_EQ(data["data"]["deck"]["hero"], json({{"id", hero}, {"level", 8}}));
  EXPECT_EQ(data["data"]["deck"]["units"][4]["id"], units[4]);

  w.Restart();
  EXPECT_EQ(w.run().currentState, 2);
  EXPECT_EQ(w.run().eventDeck.hero, hero);
  EXPECT_EQ(w.run().eventDeck.units, units);
  EXPECT_EQ(w.user().Gem, 40);
}

TEST(RandomKravoPanelTest, AFailedPickShowsTheErrorAndLeavesTheSameOffers) {
  struct Case {
    const char* name;
    std::function<void(KravoWorld&)> fail;
  };
  const Case cases[] = {
      {"a reply without a pool",
       [](KravoWorld& w) {
         w.f.world.backend->SetCannedReply("/api/user/events/random-kravo/deck-selection",
                                           R"({"success": true, "data": {"hero": "hero_freezer"}})");
       }},
      {"a refusal",
       [](KravoWorld& w) {
         w.f.world.backend->SetCannedReply("/api/user/events/random-kravo/deck-selection",
                                           R"({"success": false, "message": "not the slot being drafted"})");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KravoWorld w;
    w.Open();
    w.Tap("JoinButton");
    w.f.Wait([&] { return w.run().currentState == 1; });
    w.f.Run(0.5);
    const auto offers = w.run().randomKravoPool;
    c.fail(w);
    w.Tap("DraftZone/DraftCard0");
    w.f.Run(0.25);
    w.Tap("DraftZone/DraftCard0/InfoUsePanel/UseButton");
    w.f.Wait([&] { return w.f.flow->errorHandler().CheckIfErrorPopupIsActive(); });
    EXPECT_EQ(w.run().eventDeck.hero, "-1");
    EXPECT_EQ(w.run().randomKravoPool.heroPool, offers.heroPool);
    EXPECT_EQ(w.manager->draftSlot(), -1);
    EXPECT_TRUE(w.S("DraftZone/DraftCard1").interactable);
    EXPECT_TRUE(w.S("DraftZone/DraftCard0/InfoUsePanel/UseButton").interactable);
  }
}

TEST(RandomKravoPanelTest, WinsMakeEntriesClaimableAndAClaimGrantsItsRewardAndUnlocksTheStrip) {
  KravoWorld w;
  w.JoinAndDraft();
  for (int i = 0; i < 3; ++i) w.Report(true);
  w.Restart();
  ASSERT_EQ(w.run().winCount, 3);
  // Rewards 0 and 2 claimed here already: entry 1 is the one to claim.
  w.run().eventRewardsClaimStates = std::vector<bool>{true, false, true};
  w.Open();
  const std::string strip = "Strip/Viewport/Content/";
  EXPECT_TRUE(w.Shown(strip + "Reward0/Tick"));
  EXPECT_EQ(w.S(strip + "Reward0").material, "GreyScale");
  EXPECT_TRUE(w.Shown(strip + "Reward1/Claimable"));
  EXPECT_EQ(w.S(strip + "Reward1/WinText").colour, (platform::Color{0, 1, 0, 1}));
  EXPECT_TRUE(w.S(strip + "Reward1").interactable);
  EXPECT_TRUE(w.Shown(strip + "Reward2/Tick"));
  EXPECT_FALSE(w.Shown(strip + "Reward3/Claimable"));
  EXPECT_FALSE(w.S(strip + "Reward3").interactable);
  EXPECT_TRUE(w.manager->stripLocked());
  EXPECT_FALSE(w.S("BattleButton").interactable);  // rewards come before the next match

  const int gems = w.user().Gem;
  w.Tap(strip + "Reward1");
  EXPECT_FALSE(w.S("CloseButton").interactable);  // while the claim runs
  w.f.Wait([&] { return IsClaimed(w.run(), 1); });
  ASSERT_EQ(w.grant->grants.size(), 1u);
  EXPECT_EQ(w.grant->grants[0]["rewards"], json({{"gem", 5}}));  // the second reward of the lobby's list
  EXPECT_EQ(w.grant->grants[0]["reward_index"], 1);
  EXPECT_EQ(w.grant->sources, std::vector<std::string>{"Game Mode Event Reward Claim/Random Kravo"});
  w.f.Run(0.2);
  EXPECT_TRUE(w.Shown(strip + "Reward1/Tick"));
  EXPECT_TRUE(w.S("CloseButton").interactable);
  EXPECT_FALSE(w.manager->stripLocked());
  EXPECT_TRUE(w.S("BattleButton").interactable);
  // The backend granted the gems: a restart shows them with the claim.
  w.Restart();
  EXPECT_EQ(w.user().Gem, gems + 5);
  EXPECT_TRUE(IsClaimed(w.run(), 1));
  EXPECT_FALSE(IsClaimed(w.run(), 0));  // the local flags above were never the backend's
}

TEST(RandomKravoPanelTest, SurrenderAtFourWinsAndOneLossClearsTheRunOnceAccepted) {
  KravoWorld w;
  w.JoinAndDraft();
  for (bool win : {true, true, true, true, false}) w.Report(win);
  w.Restart();
  w.run().eventRewardsClaimStates = std::vector<bool>{true, true, true, true};
  w.Open();
  ASSERT_TRUE(w.Usable("SurrenderButton"));
  const std::string confirm = "Canvas/Overlay/RandomKravoPanel/SurrenderPanel";
  w.Tap("SurrenderButton");
  EXPECT_TRUE(w.driver.State(confirm)->active);
  ASSERT_TRUE(w.driver.Tap(confirm + "/NoButton"));
  EXPECT_FALSE(w.driver.State(confirm)->active);
  EXPECT_EQ(w.Requests("surrender"), 0u);
  // A refused surrender leaves the confirmation open and the run as it was.
  w.f.world.backend->SetCannedReply("/api/user/events/random-kravo/surrender",
                                    R"({"success": false, "message": "no run to surrender"})");
  w.Tap("SurrenderButton");
  ASSERT_TRUE(w.driver.Tap(confirm + "/YesButton"));
  w.f.Wait([&] { return w.Requests("surrender") == 1u && w.driver.State(confirm + "/YesButton")->interactable; });
  EXPECT_TRUE(w.driver.State(confirm)->active);
  EXPECT_EQ(w.run().winCount, 4);
  w.f.world.backend->SetMode("/api/user/events/random-kravo/surrender", backend::local::TestMode::Normal);
  ASSERT_TRUE(w.driver.Tap(confirm + "/YesButton"));
  w.f.Wait([&] { return w.run().currentState == 0; });
  EXPECT_EQ(
      w.Events("game_mode_surrender"),
      std::vector<std::string>{
          R"({"entry_type":"gem","game_mode_match_count":5,"game_mode_match_order":4,"game_mode_name":"Random Kravo"})"});
  EXPECT_EQ(w.run().winCount + w.run().lossCount, 0);
  EXPECT_EQ(w.run().eventDeck.hero, "-1");
  EXPECT_FALSE(w.driver.State(confirm)->active);
  for (const char* button : {"BattleButton", "SurrenderButton", "JoinButton"}) EXPECT_FALSE(w.Shown(button)) << button;
  // The next opening offers the join again.
  w.Open();
  EXPECT_TRUE(w.Shown("JoinButton"));
}

TEST(RandomKravoPanelTest, AFinishedRunIsClearedWithTheRunEndEventOnlyWhenOpenedFromTheEventsPage) {
  struct Case {
    const char* name;
    int32_t wins, losses;
    std::vector<bool> flags;
    bool afterMatch;
    bool reset, endEvent, join;
  };
  const Case cases[] = {
      {"12 wins, all claimed, from the events page", 12, 0, std::vector<bool>(12, true), false, true, true, true},
      {"2 wins 3 losses, both claimed, right after the match", 2, 3, {true, true}, true, true, false, false},
      {"2 wins 3 losses, both claimed, from the events page", 2, 3, {true, true}, false, true, true, true},
      {"2 wins 3 losses, reward 1 unclaimed", 2, 3, {true, false}, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KravoWorld w;
    auto& run = w.run();
    run.currentState = 0;
    run.winCount = c.wins;
    run.lossCount = c.losses;
    run.eventRewardsClaimStates = c.flags;
    run.eventDeck.hero = "hero_freezer";
    if (c.afterMatch) {
      w.lastMatch = "random_kravo";
      w.f.Run(0.3);
    } else {
      w.Open();
    }
    ASSERT_TRUE(w.manager->isOpen());
    EXPECT_EQ(w.eventsPages, c.afterMatch ? 1 : 0);
    EXPECT_EQ(run.winCount + run.lossCount == 0, c.reset);
    EXPECT_EQ(run.eventDeck.hero == "-1", c.reset);
    const auto ended = w.Events("game_mode_ended");
    EXPECT_EQ(ended.size(), c.endEvent ? 1u : 0u);
    if (c.endEvent) {
      EXPECT_EQ(json::parse(ended[0])["game_mode_match_order"], c.wins);
    }
    EXPECT_EQ(w.Shown("JoinButton"), c.join);
    EXPECT_FALSE(w.Shown("BattleButton"));
    EXPECT_FALSE(w.Shown("SurrenderButton"));
    if (!c.reset) {
      EXPECT_TRUE(w.Shown("Strip/Viewport/Content/Reward1/Claimable"));
    }
  }
}

}  // namespace
}  // namespace meta::liveops
