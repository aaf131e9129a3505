// The season pass: levels, bars and the gold bank from the tokens; the
// reward states at start and the claim queue; claims, claim-all and the gem
// boost against the local backend over HTTP, whose grants hold after a new
// login; the first open of a season; the game's own season on the road.
#include "meta/liveops/season_pass_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "backend/local/sqlite_db.h"
#include "core/constants.h"
#include "core/managers.h"
#include "core/service.h"
#include "core/services/notifications.h"
#include "core/services/rewards.h"
#include "menu/economy/card_pick_popups.h"
#include "meta/economy/menu_economy.h"
#include "meta/progression/mail_manager.h"
#include "menu/progression/season_pass_panel.h"
#include "menu/progression/season_pass_widgets.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/widgets.h"
#include "tests/client/flow_world.h"
#include "tests/support/core/doubles.h"
#include "tests/support/log_capture.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_driver.h"
#include "tests/support/ui/ui_world.h"

namespace meta::liveops {

using menu::progression::BuildSeasonPass;
using menu::progression::SeasonPassScreen;
namespace {

namespace ui = platform::ui;
using nlohmann::json;
using progression::StateOf;
using S = RewardState;

PassReward Reward(int32_t tokens, int32_t type, int32_t amount = 10) {
  PassReward r;
  r.tokenCount = tokens;
  r.rewardType = type;
  r.amount = amount;
  return r;
}

using test_support::LogCapture;

// ---- The screen and the pass without a backend ----

struct RoadWorld {
  RoadWorld() {
    auto* screen = world.Add("Screen", {1080, 1920});
    auto* hud = world.Add("Hud", {1080, 1920});
    panel = world.Add("Pass")->AddComponent<menu::progression::SeasonPassPanel>();
    panel->Build(ui::Rt(*screen), ui::Rt(*hud), {});
    pass = world.runtime.CreateGameObject("SeasonPassManager")->AddComponent<SeasonPassManager>();
    pass->Initialize(*panel, [] { return nullptr; }, &core::User::Instance);
  }
  // Tiers at 0, 100, 250 and 450 tokens; beyond 450 a grind level per `step`
  // worth 50 gold; the level cap 10.
  void Load(int32_t tokens, bool premium, int32_t step = 200, std::vector<bool> freeClaims = {},
            std::vector<bool> premiumClaims = {}) {
    pass->freeRewards = {Reward(0, 0), Reward(100, 1), Reward(250, 10), Reward(450, 0)};
    pass->premiumRewards = {Reward(0, 1), Reward(100, 0), Reward(250, 14), Reward(450, 1)};
    for (auto& r : pass->premiumRewards) r.isPremiumReward = true;
    pass->grindStep = step;
    pass->grindReward = Reward(450, 0, 50);
    pass->levelCap = 10;
    pass->freeClaimStates = std::move(freeClaims);
    pass->premiumClaimStates = std::move(premiumClaims);
    pass->SetUserIsPremium(premium);
    pass->tokenCount = tokens;
    pass->InitializeSeasonPassUI();
  }
  std::string Text(const std::string& path) const {
    auto s = world.driver->State("Canvas/" + path);
    EXPECT_TRUE(s) << path;
    return s ? s->text : "";
  }
  std::string Level() const { return Text("Hud/SeasonPassHUDButton/LevelText"); }
  std::string Bar() const { return Text("Hud/SeasonPassHUDButton/Slider/SliderText"); }
  std::string Bank(const char* name) const {
    return Text(std::string("Screen/SeasonPassPanel/Road/Viewport/Content/GrindItemPremium/GoldPanel/") + name);
  }
  std::vector<S> States(bool premium) const {
    std::vector<S> out;
    for (const auto& r : premium ? pass->premiumRewards : pass->freeRewards) out.push_back(StateOf(r));
    return out;
  }

  mtd::test::UiWorld world;
  menu::progression::SeasonPassPanel* panel = nullptr;
  SeasonPassManager* pass = nullptr;
};

TEST(SeasonPassLevels, TokensGiveTheLevelTheBarAndTheGoldBankUpToTheCap) {
  RoadWorld w;
  w.Load(0, true);
  EXPECT_EQ(w.Bank("MaxGoldText"), "Max: 350");  // 50 x (10 - 4 + 1)
  struct Case {
    int32_t tokens, index;
    const char *level, *bar, *bank;
  };
  for (const Case c : {
           Case{300, 2, "3", "50/200", "0"},     // 100 and 250 reached, 450 not
           Case{649, 3, "4", "199/200", "0"},    // 199 past the last tier: no grind level
           Case{650, 4, "5", "0/200", "50"},     // 200 past it: one
           Case{1000, 5, "6", "150/200", "100"}, // two grind levels; bar 850 to 1050
           Case{5000, 10, "10", "MAX", "350"},   // cut to the cap
       }) {
    SCOPED_TRACE(c.tokens);
    w.pass->SetToken(c.tokens);
    EXPECT_EQ(w.pass->currentIndex, c.index);
    EXPECT_EQ(w.Level(), c.level);
    EXPECT_EQ(w.Bar(), c.bar);
    EXPECT_EQ(w.Bank("CurrentGoldText"), c.bank);
    EXPECT_EQ(w.pass->IsOnGrindLevel(), c.index >= 3);
  }
}

TEST(SeasonPassLevels, AGrindStepOfZeroGivesNoGrindLevelAndOneWarning) {
  LogCapture log;
  RoadWorld w;
  w.Load(1000, false, 0);
  EXPECT_EQ(w.pass->currentIndex, 3);
  w.pass->SetToken(100000);
  EXPECT_EQ(w.pass->currentIndex, 3);
  EXPECT_EQ(PassManager::GetGrindLevel(1000, 0, 450), 0);
  EXPECT_EQ(log.Count("grind step 0 is not positive"), 1);
}

TEST(SeasonPassQueue, StatesAtStartQueueTierByTierFreeFirstAndOnlyTheHeadWaits) {
  struct Case {
    bool premium;
    std::vector<bool> freeClaims;
    std::vector<S> free, premiumStates;
    std::vector<QueuedReward> queue;
  };
  const std::vector<Case> cases = {
      // Claim flags shorter than the road: the missing ones read as unclaimed.
      {true, {true},
       {S::Claimed, S::InQueue, S::InQueue, S::CantClaim},
       {S::Waiting, S::InQueue, S::InQueue, S::CantClaim},
       {{0, true}, {1, false}, {1, true}, {2, false}, {2, true}}},
      {false, {},
       {S::Waiting, S::InQueue, S::InQueue, S::CantClaim},
       {S::FreeCantClaim, S::FreeCantClaim, S::FreeCantClaim, S::FreeCantClaim},
       {{0, false}, {1, false}, {2, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.premium);
    RoadWorld w;
    w.Load(300, c.premium, 200, c.freeClaims);
    EXPECT_EQ(w.States(false), c.free);
    EXPECT_EQ(w.States(true), c.premiumStates);
    EXPECT_EQ(std::vector<QueuedReward>(w.pass->rewardQueue.begin(), w.pass->rewardQueue.end()), c.queue);
    EXPECT_EQ(w.pass->GetUnclaimedRewardCount(), static_cast<int32_t>(c.queue.size()));
    EXPECT_TRUE(w.pass->IsClaimable(c.queue[0].index, c.queue[0].isPremium));
    EXPECT_FALSE(w.pass->IsClaimable(c.queue[1].index, c.queue[1].isPremium));
    // Neither a reward behind the head nor the unclaimed head moves the queue.
    EXPECT_FALSE(w.pass->SetRewardStateOnClaim(c.queue[1].index, c.queue[1].isPremium));
    EXPECT_FALSE(w.pass->SetRewardStateOnClaim(c.queue[0].index, c.queue[0].isPremium));
    EXPECT_EQ(w.pass->rewardQueue.size(), c.queue.size());
    // A rise to the last tier queues it behind the rest.
    w.pass->SetToken(450);
    EXPECT_EQ(w.pass->rewardQueue.back(), (QueuedReward{3, c.premium}));
    EXPECT_EQ(StateOf(w.pass->freeRewards[3]), S::InQueue);
  }
}

TEST(SeasonPassQueue, ARoadStartingAboveZeroTokensQueuesItsFirstTierWhenTheTokensReachIt) {
  RoadWorld w;
  w.Load(0, false);
  for (auto& r : w.pass->freeRewards) r.tokenCount += 10;
  w.pass->InitializeSeasonPassUI();
  EXPECT_EQ(StateOf(w.pass->freeRewards[0]), S::CantClaim);
  EXPECT_EQ(w.Bar(), "0/10");  // toward the first tier, never below the bar
  EXPECT_EQ(w.Level(), "1");
  w.pass->SetToken(15);
  EXPECT_EQ(w.Bar(), "5/100");  // tier 0 at 10 to tier 1 at 110  // still level 1: the level does not rise, the tier is reached
  EXPECT_EQ(w.pass->currentIndex, 0);
  EXPECT_EQ(StateOf(w.pass->freeRewards[0]), S::Waiting);
  EXPECT_EQ(w.pass->GetUnclaimedRewardCount(), 1);
}

TEST(SeasonPassQueue, BuyingThePremiumTrackRebuildsTheQueueFromTheClaimFlagsAndReportsIt) {
  RoadWorld w;
  auto analytics = std::make_shared<core::testing::RecordingAnalytics>();
  core::Service<core::AnalyticsServices>::Provide(w.world.runtime, analytics);
  w.pass->seasonId = "sp_test";
  w.Load(300, false, 200, {true});
  ASSERT_EQ(w.pass->rewardQueue.front(), (QueuedReward{1, false}));
  // An answer that does not grant the track changes nothing.
  w.pass->ActivatePremium({{"is_premium", false}});
  EXPECT_FALSE(w.pass->isPremium);
  w.pass->ActivatePremium({{"is_premium", true}, {"is_renewal", true}, {"season_pass_token", 450}});
  EXPECT_TRUE(w.pass->isPremium);
  EXPECT_EQ(std::vector<QueuedReward>(w.pass->rewardQueue.begin(), w.pass->rewardQueue.end()),
            (std::vector<QueuedReward>{{0, true}, {1, false}, {1, true}, {2, false}, {2, true}, {3, false}, {3, true}}));
  EXPECT_EQ(StateOf(w.pass->premiumRewards[0]), S::Waiting);
  EXPECT_EQ(w.pass->tokenCount, 450);
  ASSERT_EQ(analytics->events.size(), 1u);
  EXPECT_EQ(analytics->events[0].name, "season_pass_bought");
  EXPECT_EQ(analytics->events[0].properties["renewal"], "True");
  EXPECT_EQ(analytics->events[0].properties["season_index"], "Test");  // season number -1
}

// ---- Against the local backend ----

// The season of these tests: the tiers and grind of RoadWorld with rewards
// the backend grants (gold, gems, a chest, a picked unit, an avatar, cards).
json TestSeason() {
  return json::parse(R"({
    "id": "sp_test", "name": "Test Season", "season_number": -1, "level_cap": 10,
    "highlight_indexes": [3], "expire_date": 1802000000000, "activation_date": 1799000000000,
    "gem_boost_cost": 100,
    "sp_rewards": {"0": {"type": 0, "amount": 100}, "100": {"type": 2, "id": "chest_wooden"},
                   "250": {"type": 10, "rarity": 0, "amount": 5}, "450": {"type": 1, "amount": 10}},
    "spp_rewards": {"0": {"type": 1, "amount": 5}, "100": {"type": 0, "amount": 200},
                    "250": {"type": 14, "avatar_index": 2},
                    "450": {"type": 3, "rarity": 0, "amount": 4, "id": "unit_archer"}},
    "grind": {"step": 200, "type": 0, "token_required": 450, "amount": 50}})");
}

struct RecordingGrant : core::RewardGrantServices {
  static std::string Rewards(const json& data) { return data.value("rewards", data).dump(); }
  std::vector<std::string> calls;
  std::function<void()> ended;
  void ParseRewards(const json& data, const std::string&, const std::string&, bool, bool claimAllMode,
                    bool isSeasonPassItem) override {
    calls.push_back(std::string(claimAllMode ? "claim-all " : "popups ") + (isSeasonPassItem ? "pass " : "") +
                    Rewards(data));
  }
  int32_t ParseRewardsWithRewardAmount(const json& data, const std::string& s, const std::string& ss, bool shop,
                                       bool all, bool pass) override {
    ParseRewards(data, s, ss, shop, all, pass);
    return 1;
  }
  void ParseRewardsWithoutPopup(const json& data, const std::string&, const std::string&, bool) override {
    calls.push_back("no popup " + Rewards(data));
  }
  void ParseRewardsOutsideMainMenu(const json&, const std::string&, const std::string&) override {}
  void SetConfigs(bool) override {}
  void ResetConfigs() override {}
  void SetOnPopupEnded(std::function<void()> onPopupEnded) override { ended = std::move(onPopupEnded); }
  // The last reward popup closes.
  void EndPopups() {
    if (auto e = std::exchange(ended, nullptr)) e();
  }
};

struct PassFlowWorld {
  // `player`: SQLite json_set pairs applied to the new player before its next login.
  explicit PassFlowWorld(const std::string& player) {
    json lobby = json::parse(std::ifstream(test_support::SourcePath("data/lobby/lobby_config.json")));
    lobby["season_pass"] = TestSeason();
    const std::string file = f.world.folder + "/pass_lobby.json";
    std::ofstream(file) << lobby.dump();
    f.world.backend->SetLobbyDocumentFile(file);
    f.SignUp();
    Store(player);
    Relogin();
    core::Service<core::RewardGrantServices>::Provide(f.world.runtime, grant);
    core::Service<core::AnalyticsServices>::Provide(f.world.runtime, analytics);
    Build();
  }
  void Store(const std::string& pairs) {
    backend::local::SqliteDb db(f.world.folder + "/backend.sqlite");
    db.Exec("UPDATE accounts SET player=json_set(player, " + pairs + ")");
  }
  void Relogin() {
    f.world.nowMs += 61'000;
    f.NewController();
    f.flow->Start();
    f.Wait([&] { return f.flow->menuFlow().menuLoads > 0 || f.flow->signInFlow().loginOptionsPanel; });
  }
  // A menu arrival: the screen and the pass, the player model's menu set-up, the screen built.
  void Build() {
    auto* canvas = ui::CreateUiObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::CanvasScaler>();
    auto* overlay = ui::CreateUiObject("Overlay", &ui::Rt(*canvas));
    ui::Rt(*overlay).Stretch();
    auto* page = ui::CreateUiObject("Page", &ui::Rt(*canvas));
    ui::Rt(*page).Stretch();
    SeasonPassManager::Hooks hooks;
    hooks.openNotEnoughGems = [this](std::function<void()> closing) {
      ++notEnough;
      notEnoughClosing = std::move(closing);
    };
    pass = &BuildSeasonPass(f.world.runtime, [this] { return f.flow.get(); }, ui::Rt(*overlay), ui::Rt(*page),
                            std::move(hooks));
    panel = &SeasonPassScreen(*pass);
    user().SetMainMenuDependencies(*core::ManagerReferenceHub::Instance());
    pass->OnMenuArrival();
    pass->EnableSeasonPass();
  }
  core::User& user() { return *f.world.user; }
  // Runs a claim, claim-all or boost until its answer has been handled.
  void Await(platform::task::Task<void> task) { f.world.Await(std::move(task)); }
  size_t Requests(const std::string& route) const {
    return f.world.backend->CountRequests("/api/user/road/season-pass/" + route);
  }
  std::vector<QueuedReward> Queue() const { return {pass->rewardQueue.begin(), pass->rewardQueue.end()}; }
  const core::testing::RecordingAnalytics::LoggedEvent* LastEvent(const std::string& name) const {
    for (auto it = analytics->events.rbegin(); it != analytics->events.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }

  client::FlowWorld f;
  std::shared_ptr<RecordingGrant> grant = std::make_shared<RecordingGrant>();
  std::shared_ptr<core::testing::RecordingAnalytics> analytics = std::make_shared<core::testing::RecordingAnalytics>();
  SeasonPassManager* pass = nullptr;
  menu::progression::SeasonPassPanel* panel = nullptr;
  int notEnough = 0;
  std::function<void()> notEnoughClosing;
};

TEST(SeasonPassFlow, ClaimsGoOutInQueueOrderAPickAdvancesOnceAndTheGrantsHoldAfterANewLogin) {
  PassFlowWorld w("'$.season_pass_token', 300, '$.is_premium', json('true')");
  ASSERT_TRUE(w.user().isPremium);
  ASSERT_EQ(w.pass->TierCount(), 4);
  EXPECT_EQ(w.Queue(), (std::vector<QueuedReward>{{0, false}, {0, true}, {1, false}, {1, true}, {2, false}, {2, true}}));

  // A reward behind the head is not sent.
  w.Await(w.pass->ClaimSend(1, "Common", 100, false));
  EXPECT_EQ(w.Requests("collect"), 0u);

  // The head: granted with its popups; the next reward waits once they end.
  w.Await(w.pass->ClaimSend(0, "Common", 0, false));
  EXPECT_EQ(w.Requests("collect"), 1u);
  EXPECT_EQ(w.grant->calls.back(), R"(popups pass {"gold":100})");
  EXPECT_EQ(StateOf(w.pass->freeRewards[0]), S::Claimed);
  EXPECT_EQ(StateOf(w.pass->premiumRewards[0]), S::InQueue);
  EXPECT_TRUE(w.panel->rowsClickable());
  w.grant->EndPopups();
  EXPECT_EQ(StateOf(w.pass->premiumRewards[0]), S::Waiting);

  // Claim-all takes every reached reward but the pick, which is left waiting
  // at the head with claim-all hidden.
  w.Await(w.pass->ClaimAll());
  ASSERT_EQ(w.grant->calls.size(), 2u);
  EXPECT_TRUE(w.grant->calls.back().starts_with("claim-all pass ")) << w.grant->calls.back();
  w.grant->EndPopups();
  EXPECT_EQ(w.Queue(), (std::vector<QueuedReward>{{2, false}}));
  EXPECT_EQ(StateOf(w.pass->freeRewards[2]), S::Waiting);
  for (const int i : {0, 1, 2}) EXPECT_EQ(StateOf(w.pass->premiumRewards[static_cast<size_t>(i)]), S::Claimed) << i;
  EXPECT_FALSE(w.panel->claimAllButtonWidget().gameObject().activeSelf());

  // The pick: written without popups and nothing left waiting for a popup's
  // end; the card pick's closing is its one advance.
  w.Await(w.pass->ClaimSend(2, "unit_bolt", 250, false));
  EXPECT_EQ(w.grant->calls.back(), R"(no popup {"units":[{"count":5,"id":"unit_bolt"}]})");
  EXPECT_FALSE(w.grant->ended);
  w.user().SetSeasonPassToken(450);  // the last tier queues behind the pick
  EXPECT_EQ(w.Queue(), (std::vector<QueuedReward>{{2, false}, {3, false}, {3, true}}));
  w.panel->SetRewardOnClaimAction(2, false);
  w.panel->SetRewardOnClaimAction(2, false);
  EXPECT_EQ(w.Queue(), (std::vector<QueuedReward>{{3, false}, {3, true}}));
  EXPECT_EQ(StateOf(w.pass->freeRewards[3]), S::Waiting);

  // The backend kept every grant: the next login shows them.
  w.Relogin();
  auto& u = w.user();
  EXPECT_EQ(u.FreeSeasonPassState, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(u.PremiumSeasonPassState, (std::vector<bool>{true, true, true}));
  // Tier 0, the wooden chest's gold at the first arena (its lobby record), premium tier 1.
  EXPECT_EQ(u.Gold, 500 + 100 + 20 + 200);
  EXPECT_EQ(u.Gem, 50 + 5);
  EXPECT_TRUE(u.CheckIfAvatarExists(2));
  EXPECT_EQ(u.RawSeasonPassToken, 300);  // the local rise to 450 was never the backend's
}

// The screen's pick reward through the card pick popup: tapping the waiting
// row offers the player's cards of its rarity, the chosen one is claimed by
// its id, and only the popup's close advances the queue.
TEST(SeasonPassFlow, AWaitingPickOffersThePlayersCardsClaimsTheChosenOneAndItsCloseAdvances) {
  PassFlowWorld w("'$.season_pass_token', 450");
  for (const int tier : {0, 1}) {
    w.Await(w.pass->ClaimSend(tier, "Common", tier * 100, false));
    w.grant->EndPopups();
  }
  ASSERT_EQ(w.Queue(), (std::vector<QueuedReward>{{2, false}, {3, false}}));
  ASSERT_EQ(StateOf(w.pass->freeRewards[2]), S::Waiting);

  auto* canvas = ui::CreateUiObject("PickCanvas");
  canvas->AddComponent<ui::Canvas>();
  auto* pick = menu::economy::CardRewardClaimPopup::Create(ui::Rt(*canvas));
  pick->highestArena = [] { return 1; };  // the first arena's starter units join the offer
  menu::economy::ConnectPassCardPick(*w.panel, *pick, [&](int32_t row, bool premium) {
    return w.pass->StateAt(row, premium) == S::Claimed;
  });
  mtd::test::UiDriver driver{w.f.world.runtime};
  auto* row = driver.Find("Canvas/Overlay/SeasonPassPanel/Road/Viewport/Content/Row2/FreeRewardButton");
  ASSERT_NE(row, nullptr);
  row->GetComponent<ui::Button>()->Press();
  ASSERT_TRUE(pick->open());
  const auto offered = pick->offered();
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(w.Requests("collect"), 2u);

  ASSERT_TRUE(pick->Pick(0));
  w.f.Wait([&] { return pick->revealed(); });
  ASSERT_TRUE(pick->revealed());
  EXPECT_EQ(w.Requests("collect"), 3u);
  EXPECT_TRUE(w.grant->calls.back().starts_with("no popup {\"units\":[{\"count\":5,\"id\":\"unit_"))
      << w.grant->calls.back();
  EXPECT_EQ(StateOf(w.pass->freeRewards[2]), S::Claimed);
  EXPECT_EQ(w.Queue().front(), (QueuedReward{2, false}));  // still the pick's until it closes
  pick->overlayButton().Press();
  EXPECT_FALSE(pick->open());
  EXPECT_EQ(w.Queue(), (std::vector<QueuedReward>{{3, false}}));
  EXPECT_EQ(StateOf(w.pass->freeRewards[3]), S::Waiting);
}

TEST(SeasonPassFlow, TheGemBoostBuysOneLevelOrOpensTheNotEnoughPopupSpendingNothing) {
  PassFlowWorld w("'$.season_pass_token', 100");
  w.panel->OpenGemBoostPanel();
  // 50 gems, 100 a level: the backend answers -1.
  w.Await(w.pass->BuySeasonPassBoost());
  EXPECT_EQ(w.notEnough, 1);
  EXPECT_EQ(w.user().SeasonPassToken(), 100);
  EXPECT_EQ(w.user().Gem, 50);
  ASSERT_TRUE(w.notEnoughClosing);
  w.notEnoughClosing();
  EXPECT_FALSE(w.panel->panelOpen);

  w.Store("'$.gem', 150");
  w.Await(w.pass->BuySeasonPassBoost());
  EXPECT_EQ(w.notEnough, 1);
  EXPECT_EQ(w.user().SeasonPassToken(), 250);  // the next tier's total
  EXPECT_EQ(w.pass->currentIndex, 2);
  EXPECT_EQ(StateOf(w.pass->freeRewards[2]), S::InQueue);  // queued behind tiers 0 and 1
  w.Relogin();
  EXPECT_EQ(w.user().Gem, 50);
  EXPECT_EQ(w.user().RawSeasonPassToken, 250);
}

TEST(SeasonPassFlow, TheFirstOpenOfASeasonKeepsTheOldIdShowcasesTierZeroAndOffersTheOldGoldBank) {
  PassFlowWorld w(R"('$.mails', json('[{"id": "season-pass-end-sp_old", "title": "Gold bank", "type": 1,
      "rewards": [{"type": 0, "amount": 500}], "expiration_date": 1830000000000, "claimed": false}]'))");
  auto& settings = w.f.world.runtime.settings();
  settings.SetString(core::Constants::SEASON_ID, "sp_old");
  auto* mail = w.f.world.runtime.CreateGameObject("MailManager")->AddComponent<progression::MailManager>();
  mail->Initialize(nullptr, nullptr, nullptr,
                   economy::MakeEconomyContext([&] { return w.f.flow.get(); }, [&] { return &w.user(); }));
  mail->InitializeMailData(w.user().Mails, false);

  w.pass->OpenPanel(false);
  EXPECT_EQ(settings.GetString(core::Constants::PREV_SEASON_ID), "sp_old");
  EXPECT_EQ(settings.GetString(core::Constants::SEASON_ID), "sp_test");
  EXPECT_EQ(settings.GetString(core::Constants::SEASON_TIMER), "1802000000000");
  EXPECT_TRUE(w.panel->showcaseAnimationRunning);
  const auto* first = w.LastEvent("season_pass_current_level");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->properties["season_first_open"], "True");
  EXPECT_EQ(first->properties["season_index"], "Test");
  EXPECT_EQ(first->properties["season_id"], "sp_test");
  // The last season's end mail waits: its gold is offered and the claim takes the mail's rewards.
  ASSERT_TRUE(w.panel->seasonEndPopupShown());
  EXPECT_EQ(mtd::test::UiDriver(w.f.world.runtime).State("Canvas/Overlay/SeasonPassPanel/SeasonEndPopup/Popup/GoldText")->text,
            "500");
  w.panel->seasonEndClaimButton().onClick.Invoke();
  EXPECT_FALSE(w.panel->seasonEndPopupShown());
  w.f.Wait([&] { return w.f.world.backend->CountRequests("/api/user/info/mails/collect") == 1 && !w.f.flow->busy(); });

  // The next open is no first one: the quick scroll, no showcase, no gold bank offer.
  w.f.Run(3);
  EXPECT_FALSE(w.panel->showcaseAnimationRunning);
  w.pass->OpenPanel(false);
  EXPECT_EQ(w.LastEvent("season_pass_current_level")->properties["season_first_open"], "False");
  EXPECT_EQ(settings.GetString(core::Constants::PREV_SEASON_ID), "sp_old");
  EXPECT_FALSE(w.panel->seasonEndPopupShown());
  w.Relogin();
  EXPECT_EQ(w.user().Gold, 500 + 500);
}

// ---- The game's own season ----

// The lobby's season of the game's data and the player's tokens, claims and
// premium flag as the menu's arrival hands them over.
struct MenuPassWorld {
  MenuPassWorld() {
    f.SignUp();
    auto* canvas = ui::CreateUiObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::CanvasScaler>();
    auto* overlay = ui::CreateUiObject("Overlay", &ui::Rt(*canvas));
    ui::Rt(*overlay).Stretch();
    auto* page = ui::CreateUiObject("Page", &ui::Rt(*canvas));
    ui::Rt(*page).Stretch();
    user().RawSeasonPassToken = 35;
    user().FreeSeasonPassState = {true};
    user().PremiumSeasonPassState = {};
    user().isPremium = true;
    pass = &BuildSeasonPass(f.world.runtime, [this] { return f.flow.get(); }, ui::Rt(*overlay), ui::Rt(*page));
    panel = &SeasonPassScreen(*pass);
    // The menu's arrival sets the pass up.
    pass->OnMenuArrival();
    if (f.flow->menuFlow().tutorialFinished) pass->EnableSeasonPass();
    f.Run(0.2);
  }
  core::User& user() { return *f.world.user; }
  std::string Text(const std::string& path) const {
    auto s = driver.State("Canvas/" + path);
    EXPECT_TRUE(s) << path;
    return s ? s->text : "";
  }

  client::FlowWorld f;
  mtd::test::UiDriver driver{f.world.runtime};
  menu::progression::SeasonPassPanel* panel = nullptr;
  SeasonPassManager* pass = nullptr;
};

TEST(SeasonPassMenu, TheLobbysSeasonShowsThePlayersClaimsAndQueueAfterTheMenuLoads) {
  MenuPassWorld w;
  ASSERT_NE(w.pass, nullptr);
  const auto& free = w.pass->freeRewards;
  const auto& premium = w.pass->premiumRewards;
  ASSERT_EQ(free.size(), 30u);  // the game's road, 10 tokens a tier
  EXPECT_EQ(w.panel->rowsInUse(), 30);
  // 35 tokens reach tiers 0 to 2; free tier 0 is claimed, the first unclaimed
  // reward waits and the reached rest queue behind it.
  EXPECT_EQ(StateOf(free[0]), S::Claimed);
  EXPECT_EQ(StateOf(premium[0]), S::Waiting);
  EXPECT_EQ(StateOf(free[1]), S::InQueue);
  EXPECT_EQ(StateOf(premium[2]), S::InQueue);
  EXPECT_EQ(StateOf(free[3]), S::CantClaim);
  EXPECT_EQ(w.pass->GetUnclaimedRewardCount(), 5);
  EXPECT_EQ(w.panel->claimIndicator().currentRewardIndex, 0);
  EXPECT_TRUE(w.panel->claimIndicator().isCurrentlyOnPremium);
  // Level 3 runs from tier 2's 30 tokens to tier 3's 40.
  EXPECT_EQ(w.Text("Page/SeasonPassHUDButton/LevelText"), "3");
  EXPECT_EQ(w.Text("Page/SeasonPassHUDButton/Slider/SliderText"), "5/10");
  // The player data's count is now the model's, so a token reward adds to it
  // and the pass follows.
  EXPECT_EQ(w.user().SeasonPassToken(), 35);
  w.user().SetSeasonPassToken(w.user().SeasonPassToken() + 10);
  EXPECT_EQ(w.Text("Page/SeasonPassHUDButton/LevelText"), "4");
  EXPECT_EQ(StateOf(free[3]), S::InQueue);
  w.pass->SetToken(35);

  // A second set-up of the same screen keeps one claim-all listener and one pair of grind cards.
  w.pass->InitializeSeasonPassUI();
  EXPECT_EQ(w.panel->claimAllListeners(), 1);
  EXPECT_EQ(w.panel->grindCardCount(), 2);

  // The player data's premium flag is taken once per pass: a later call changes nothing.
  w.pass->SetUserIsPremium(false);
  w.pass->InitializeSeasonPassUI();
  EXPECT_EQ(StateOf(premium[0]), S::Waiting);
}

// The season reminders the menu's arrival asks for.
struct SeasonReminders : core::NotificationServices {
  std::vector<std::pair<int64_t, std::string>> seasons;
  void SetSeasonNotifications(int64_t seasonEnd, const std::string& seasonName) override {
    seasons.emplace_back(seasonEnd, seasonName);
  }
  void CreateAndSchedulePromotionNotification(int64_t, bool, const std::string&, const std::string&,
                                              const std::string&, bool, core::ABTestSection, int32_t) override {}
  void CancelNotification(int32_t) override {}
  int64_t GetABHoursInMilliSeconds(core::ABTestSection) const override { return 0; }
  std::string GetABTestTexts(core::ABTestSection, const std::string&) const override { return ""; }
  void ShowChestLocalNotificationPopUp() override {}
  void CloseChestLocalNotificationPopUp() override {}
  void ShowRealChestLocalNotificationRequest() override {}
};

TEST(SeasonPassMenu, EachArrivalReArmsTheSeasonRemindersWithTheLobbysEndAndName) {
  MenuPassWorld w;
  ASSERT_NE(w.pass, nullptr);
  auto reminders = std::make_shared<SeasonReminders>();
  core::Service<core::NotificationServices>::Provide(w.f.world.runtime, reminders);
  w.pass->OnMenuArrival();
  w.pass->OnMenuArrival();
  const std::pair<int64_t, std::string> season{w.f.flow->lobbyApi().tables.SeasonPass.SeasonPassExiprationDate,
                                               "First Frost"};
  EXPECT_GT(season.first, 0);
  EXPECT_EQ(reminders->seasons, (std::vector<std::pair<int64_t, std::string>>{season, season}));
}

TEST(SeasonPassMenu, TokensBeyondTheRoadCountGrindLevelsUntilTheCapShowsMax) {
  MenuPassWorld w;
  ASSERT_NE(w.pass, nullptr);
  struct Case {
    int32_t tokens;
    const char* level;
    const char* bar;
  };
  // The road's last tier takes 300 tokens; the grind adds a level per 20 up to the cap of 30.
  for (const Case c : {Case{295, "29", "5/10"}, Case{310, "30", "10/20"}, Case{320, "30", "MAX"},
                       Case{5000, "30", "MAX"}}) {
    w.pass->SetToken(c.tokens);
    EXPECT_EQ(w.Text("Page/SeasonPassHUDButton/LevelText"), c.level) << c.tokens;
    EXPECT_EQ(w.Text("Page/SeasonPassHUDButton/Slider/SliderText"), c.bar) << c.tokens;
  }
}

}  // namespace
}  // namespace meta::liveops
