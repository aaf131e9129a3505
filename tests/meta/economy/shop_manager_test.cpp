// The shop: deal locks and prices, the Epic Sunday window, chest packs with
// the chest discount, the roulette's information rows; and against the local
// backend a deal purchase, a spin, the ad chest and the day-end back-off.
#include "meta/economy/shop_manager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "backend/local/local_backend.h"
#include "tests/client/flow_world.h"
#include "tests/meta/economy/economy_world.h"
#include "tests/meta/economy/recording_shop_views.h"
#include "tests/support/source_files.h"

namespace meta::economy {
namespace {

using testing::RecordingShopViews;

// Builds one deal of amount 1. The id field follows the type: type 3 names a unit and type 2 a
// chest, while other types keep both ids at their defaults. The price that is not meant stays 0,
// so Deal(2, 0, 30) costs 30 gems.
core::ItemData Deal(int32_t type, int32_t gold, int32_t gem) {
  core::ItemData d;
  d.RewardType = type;
  d.RewardAmount = 1;
  d.GoldPrice = gold;
  d.GemPrice = gem;
  if (type == 3) d.UnitCardID = "unit_archer";
  if (type == 2) d.ChestID = "chest_silver";
  return d;
}

// The kind goes in as its integer value because ChestSO::ChestName is a plain number; the display
// name is derived from the id.
core::ChestSO Chest(const std::string& id, core::ChestName kind) {
  core::ChestSO c;
  c.Id = id;
  c.Name = id + " name";
  c.ChestName = static_cast<int32_t>(kind);
  return c;
}

// Fixture for the shop without a backend. The shop reads player, tables and arena through lambdas
// that capture this, so a later change of a field here is seen at the shop's next call, and the
// fixture must stay at its address once Open() has run.
struct ShopWorld : testing::EconomyWorld {
  ShopWorld() {
    // The shop day ends one hour after the start, so a test that leaves the clock alone does not
    // run into the day-end refresh.
    user->DailyShopExpireDate = nowMs + 3'600'000;
    // One millisecond ahead means the ad chest is not ready when the shop opens, so it adds
    // nothing to watchableAdCount.
    user->dailyShopChestRefreshTime = nowMs + 1;
    // The packs have to exist before a test fills them, since the tests write through
    // ShopCurrencyData with the arrow operator.
    tables.ShopCurrencyData = backend::lobby::CurrencyPacks{};
    tables.Chests["chest_gold"] = Chest("chest_gold", core::ChestName::Gold);
    tables.Chests["chest_mega"] = Chest("chest_mega", core::ChestName::MegaChest);
  }
  // Call this after the player, tables and arena are set up: Initialize builds the widgets that
  // the recording views then hold. The returned pointer is a component of the runtime's game
  // object and is not deleted here.
  ShopManager* Open() {
    shop = runtime->CreateGameObject("Shop")->AddComponent<ShopManager>();
    shop->Initialize(&views, {.player = [this] { return withPlayer ? user : nullptr; },
                              .tables = [this] { return &tables; },
                              .currentHighestArena = [this] { return highestArena; }});
    return shop;
  }
  bool withPlayer = true;
  backend::lobby::LobbyTables tables;
  RecordingShopViews views;
  int32_t highestArena = 0;
  ShopManager* shop = nullptr;
};

// With highest arena 1, indexes 0 to 2 are open and report unlock arena 0. From index 3 the unlock
// arena is the index less one: deal 3 needs arena 2 and deal 4 needs arena 3, so both stay locked.
// Types 3 and 4 use the card widget.
TEST(ShopManagerTest, DealsAboveTheFirstThreeUnlockWithTheHighestArena) {
  ShopWorld w;
  w.highestArena = 1;
  // A last refresh at time 0 lies before the current shop day, so the refresh is still on offer.
  // It is the one advert counted below, as the ad chest is not ready.
  w.user->dailyShopLastRefreshDate = 0;
  w.user->UserDailyShopData = {Deal(3, 200, 0), Deal(0, 0, 5), Deal(2, 0, 30), Deal(4, 100, 0), Deal(1, 50, 0),
                               Deal(9, 1, 0)};
  w.Open();
  std::vector<std::tuple<int32_t, bool, bool, int32_t>> shown;  // index, card widget, unlocked, unlock arena
  for (const auto& [i, d] : w.views.deals) shown.emplace_back(i, d.isCardDeal, d.isUnlocked, d.unlockArena);
  // Deal 5's kind has no widget.
  EXPECT_EQ(shown, (std::vector<std::tuple<int32_t, bool, bool, int32_t>>{
                       {0, true, true, 0}, {1, false, true, 0}, {2, false, true, 0}, {3, true, false, 2},
                       {4, false, false, 3}}));
  EXPECT_EQ(w.views.greenBadge, 1);  // deal 0 is not bought yet
  EXPECT_EQ(w.views.refreshUsed, false);
  EXPECT_EQ(w.shop->watchableAdCount, 1);
  EXPECT_EQ(w.views.purpleBadge, 1);
  // A rebuild (a refresh answer) offers the same refresh: the badge stays.
  w.shop->RefreshDailyShopData();
  // Building the deals a second time must not add the same refresh offer to the badge again, which
  // would turn 1 into 2.
  w.shop->InstantiateDailyDeals();
  EXPECT_EQ(w.views.purpleBadge, 1);
}

// The user object still exists and holds deals, but the shop's provider returns null. Unchanged
// gold and gems at the end show that no path reached the player by another way.
TEST(ShopManagerTest, WithoutAPlayerTheShopShowsNoDealsAndItsButtonsDoNothing) {
  ShopWorld w;
  w.user->UserDailyShopData = {Deal(3, 200, 0), Deal(0, 0, 5)};
  w.withPlayer = false;
  w.Open();
  EXPECT_TRUE(w.views.deals.empty());
  EXPECT_EQ(w.shop->watchableAdCount, 0);
  w.shop->ConfirmPurchase();
  w.shop->AttemptToBuyAdChest();
  EXPECT_EQ(w.shop->GetCurrentSpinGemCost(), 0);
  // Two hours are added while the shop day ends after one, so the day-end check comes due during
  // the steps that follow and has to cope with the null player.
  w.nowMs += 7'200'000;  // past the shop's day end: no refresh without a player
  for (int i = 0; i < 30; ++i) w.Step();
  EXPECT_EQ(w.user->Gold, 0);
  EXPECT_EQ(w.user->Gem, 0);
}

// A deal with a gold price is sold for gold even if it also has a gem price: {500, 10} asks for
// 500 gold. The player's 20 gems would cover the 10, yet the 400 gold fall short and the purchase
// stops. In the other case 25 gems are asked and 20 are there.
TEST(ShopManagerTest, APricedDealConfirmsInItsCurrencyAndAShortBalanceGetsTheNotEnoughPopup) {
  struct Case {
    int32_t gold, gem;
    bool isPriceGem;
    int32_t price;
  };
  for (const Case& c : {Case{0, 25, true, 25}, Case{500, 10, false, 500}}) {
    SCOPED_TRACE(std::to_string(c.gold) + "/" + std::to_string(c.gem));
    ShopWorld w;
    w.user->UserDailyShopData = {Deal(3, c.gold, c.gem)};
    w.user->Gem = 20;
    w.user->Gold = 400;
    w.Open()->AttemptBuyDailyShopItem(0);
    ASSERT_EQ(w.views.confirmations.size(), 1u);
    EXPECT_EQ(w.views.confirmations[0].isPriceGem, c.isPriceGem);
    EXPECT_EQ(w.views.confirmations[0].price, c.price);
    EXPECT_EQ(w.views.confirmations[0].id, "unit_archer");
    w.shop->ConfirmPurchase();
    // The recorded flag is true when gold is short and false when gems are short, hence the
    // negation of isPriceGem.
    EXPECT_EQ(w.views.notEnough, std::vector<bool>{!c.isPriceGem});
    // Closing the not-enough popup also closes the confirmation beneath it, and neither balance
    // has moved.
    w.views.notEnoughClose();
    EXPECT_FALSE(w.views.confirmOpen);
    EXPECT_EQ(w.user->Gem, 20);
    EXPECT_EQ(w.user->Gold, 400);
  }
}

// The window includes its first millisecond and excludes its last: Saturday 20:00:00 is inside,
// Sunday 20:00:00 is outside, exactly 86,400,000 ms later. The cases sit on both sides of the two
// edges.
TEST(ShopManagerTest, TheEpicSundayWindowRunsFromSaturdayToSunday20Utc) {
  struct Case {
    int64_t at;
    bool epic;
  };
  const Case cases[] = {
      {1798833600000, false},  // Friday 20:00:00
      {1798919999000, false},  // Saturday 19:59:59
      {1798920000000, true},   // Saturday 20:00:00
      {1799006399000, true},   // Sunday 19:59:59
      {1799006400000, false},  // Sunday 20:00:00
  };
  for (const Case& c : cases) EXPECT_EQ(ShopManager::IsEpicSunday(c.at), c.epic) << c.at;
  ShopWorld w;
  w.nowMs = 1798920000000;
  w.Open()->CalculateEpicSunday();
  EXPECT_EQ(w.views.header, "EPIC SUNDAY!");
  EXPECT_TRUE(w.views.headerEffect);
  // The pin is kept in the runtime's settings as 1 during the window, and the next calculation
  // after the window puts it back to 0.
  EXPECT_EQ(w.runtime->settings().GetInt("EpicSundayPinShown"), 1);
  w.nowMs = 1799006400000;
  w.shop->CalculateEpicSunday();
  EXPECT_EQ(w.views.header, "DAILY DEALS");
  EXPECT_EQ(w.runtime->settings().GetInt("EpicSundayPinShown"), 0);
}

// The threshold is a percentage taken off the price: 100 becomes 80, and 45 less 9 becomes 36. The
// player's event entry and the lobby's entry are matched by key, and it is the lobby's entry that
// carries the percentage and the end date.
TEST(ShopManagerTest, AChestDiscountLowersThePricesUntilItsCountdownEnds) {
  ShopWorld w;
  w.highestArena = 4;
  // The third value of a pack is its unlock arena. At highest arena 4 the mega chest, which needs
  // 5, stays locked but still shows its discounted price.
  w.tables.ShopCurrencyData->chestPacks = {{"chest_gold", 100, 0}, {"chest_mega", 45, 5}, {"chest_gold", 47, 0}};
  // An event the lobby does not know is skipped; the known ones still apply.
  w.user->passiveEventUserData["aaa_unknown"].eventType = 1;
  w.user->passiveEventUserData["discount"].eventType = 1;
  auto& discount = w.tables.passiveEventLobbyData["discount"];
  discount.eventType = 1;
  discount.eventThreshold = 20;
  // 61 minutes puts the end beyond one hour, so the test covers a countdown that starts with more
  // than an hour to go.
  discount.eventEndDate = w.nowMs + 61 * 60'000;
  w.Open();
  EXPECT_EQ(w.views.chests[0].price, 80);
  EXPECT_EQ(w.views.chests[1].price, 36);
  EXPECT_EQ(w.views.chests[2].price, 37);  // 47 - 9.4, cut toward zero
  EXPECT_FALSE(w.views.chests[1].isUnlocked);  // unlocks at arena 5
  EXPECT_TRUE(w.views.discountTimerShown);
  EXPECT_EQ(w.views.chestTabHeader, "Chest Discount!");
  // More than an hour left: the countdown still ends the discount with its event.
  w.nowMs += 61 * 60'000;
  // Moving the clock alone changes nothing on screen. The steps let the repeating countdown run,
  // notice the end, restore the full prices and stop itself.
  for (int i = 0; i < 12; ++i) w.Step();
  EXPECT_EQ(w.views.chests[0].price, 100);
  EXPECT_EQ(w.views.chests[1].price, 45);
  EXPECT_EQ(w.views.chestTabHeader, "CHESTS");
  EXPECT_FALSE(w.views.discountTimerShown);
  EXPECT_FALSE(w.shop->IsInvoking("ChestDiscountCountdown"));
  // Chest popup k shows pack k's chest.
  w.shop->AttemptToBuyChestItem(1);
  EXPECT_EQ(w.views.popupChests, std::vector<std::string>{"chest_mega"});
  EXPECT_EQ(w.views.popupPrice, 45);
}

// The limit is inclusive and goes by HighestTrophy: 999 records no swap, 1000 records one.
TEST(ShopManagerTest, ChestItemsTwoAndThreeTradePlacesFromAThousandTrophies) {
  for (int32_t trophies : {999, 1000}) {
    ShopWorld w;
    w.user->HighestTrophy = trophies;
    w.Open();
    EXPECT_EQ(w.views.swaps.size(), trophies >= 1000 ? 1u : 0u) << trophies;
  }
}

// The lobby lists a, b, c with 10, 40 and 30; the information rows are sorted downward to b, c, a.
// The sort must work on a copy, because the index of a spin's result refers to the lobby's order.
TEST(ShopManagerTest, TheRouletteInformationListsTheHighestProbabilityFirst) {
  ShopWorld w;
  auto reward = [](const char* id, float p) {
    backend::lobby::RouletteReward r;
    r.probabilty = p;
    r.reward.cardId = id;
    return r;
  };
  w.tables.ShopCurrencyData->rouletteRewards = {reward("a", 10), reward("b", 40), reward("c", 30)};
  w.Open();
  EXPECT_EQ(w.views.infoRows, (std::vector<std::string>{"b:40%", "c:30%", "a:10%"}));
  EXPECT_EQ(w.shop->rouletteRewards[0].reward.cardId, "a");  // the spin keeps the lobby order
}

// ---- Against the local backend ----

struct ShopFlow {
  // The recorder is registered as the reward grant service before a shop is opened, so rewards
  // land in grant->grants, where the tests read them. SignUp gives the flow its player before the
  // economy is bound to it.
  ShopFlow() {
    reporting = services::LocalReporting::Install(f.world.runtime);
    grant = std::make_shared<testing::RecordingRewardGrant>();
    core::Service<core::RewardGrantServices>::Provide(f.world.runtime, grant);
    f.SignUp();
    economy = f.world.runtime.CreateGameObject("Economy")->AddComponent<EconomyManager>();
    economy->Bind(&core::User::Instance);
  }
  // Unlike ShopWorld::Open, this one hands over the flow's actions, so purchases travel as
  // requests to the local backend, and the tables are the ones the lobby API holds. No arena
  // source is given.
  ShopManager* Open() {
    shop = f.world.runtime.CreateGameObject("Shop")->AddComponent<ShopManager>();
    shop->Initialize(&views, {.player = &core::User::Instance, .actions = [this] { return &f.flow->actions(); },
                              .tables = [this] { return &f.flow->lobbyApi().tables; }});
    return shop;
  }
  // `seconds` of menu time, the epoch clock moving with it, each request answered.
  void Run(int seconds) {
    for (int s = 0; s < seconds; ++s) {
      f.world.nowMs += 1000;
      f.Run(1.0, 0.25f);
      // Waiting for the flow to go idle lets an answer take effect before the next second starts.
      // With a held request this wait could not end, so such a test has to advance time by itself.
      f.Wait([&] { return !f.flow->busy(); });
    }
  }
  // The count runs over the whole life of the backend, so later checks compare it with a value
  // taken beforehand.
  size_t DayEndRequests() const { return f.world.backend->CountRequests("/api/user/sync/shop"); }

  RecordingShopViews views;  // outlives the world, whose teardown still steps the shop
  client::FlowWorld f;
  std::shared_ptr<services::LocalReporting> reporting;
  std::shared_ptr<testing::RecordingRewardGrant> grant;
  EconomyManager* economy = nullptr;
  ShopManager* shop = nullptr;
};

TEST(ShopFlowTest, ADailyDealIsBoughtOnceAndSpendsItsGoldOnlyOnTheBackendsAnswer) {
  ShopFlow s;
  // Moving the end of the shop day an hour ahead keeps a day-end refresh from mixing its request
  // into this purchase. The other purchase and spin tests do the same.
  s.f.world.user->DailyShopExpireDate = s.f.world.nowMs + 3'600'000;
  ASSERT_EQ(s.f.world.user->Gold, 500);
  s.Open()->AttemptBuyDailyShopItem(0);  // 10 archer cards for 200 gold
  s.shop->ConfirmPurchase();
  s.f.Wait([&] { return !s.f.flow->busy(); });
  EXPECT_EQ(s.f.world.user->Gold, 300);
  ASSERT_EQ(s.grant->grants.size(), 1u);
  EXPECT_EQ(s.grant->grants[0].source, "Shop");
  EXPECT_EQ(s.grant->grants[0].subSource, "Daily Deals");
  EXPECT_TRUE(s.grant->grants[0].isShopItem);
  EXPECT_TRUE(s.views.deals[0].collected);
  EXPECT_FALSE(s.views.confirmOpen);
  // Bought already: the backend refuses and nothing more is spent.
  s.views.deals[0].collected = false;
  s.shop->AttemptBuyDailyShopItem(0);
  s.shop->ConfirmPurchase();
  s.f.Wait([&] { return !s.f.flow->busy(); });
  EXPECT_EQ(s.f.world.user->Gold, 300);
  EXPECT_EQ(s.grant->grants.size(), 1u);
  EXPECT_FALSE(s.views.deals[0].collected);
  EXPECT_FALSE(s.views.blocker);
}

// A free deal skips the confirmation popup, so the first tap already sends the request. Badge and
// quest tallies must wait for a successful answer: the refused attempt leaves the badge at 1 and
// the listeners without a call.
TEST(ShopFlowTest, TheFreeDealCountsTowardItsQuestAndClearsItsBadgeOnlyOnceBought) {
  ShopFlow s;
  auto listeners = std::make_shared<testing::RecordingListeners>();
  core::Service<core::QuestTallyServices>::Provide(s.f.world.runtime, std::shared_ptr<core::QuestTallyServices>(listeners));
  s.f.world.user->DailyShopExpireDate = s.f.world.nowMs + 3'600'000;
  s.f.world.user->UserDailyShopData[0].GoldPrice = 0;  // today's free deal
  s.Open();
  ASSERT_EQ(s.views.greenBadge, 1);
  s.f.world.backend->SetCannedReply("/api/user/shop/daily-deals/collect", R"({"success":false,"message":"no"})");
  s.shop->AttemptBuyDailyShopItem(0);
  EXPECT_TRUE(s.views.confirmations.empty());  // claimed at the first tap
  s.f.Wait([&] { return !s.f.flow->busy(); });
  EXPECT_EQ(s.views.greenBadge, 1);
  EXPECT_TRUE(listeners->calls.empty());
  // The input blocker has to come down after a refusal as well, or the player could not tap the
  // deal again.
  EXPECT_FALSE(s.views.blocker);
  s.f.world.backend->SetMode("/api/user/shop/daily-deals/collect", backend::local::TestMode::Normal);
  s.shop->AttemptBuyDailyShopItem(0);
  s.f.Wait([&] { return !s.f.flow->busy(); });
  EXPECT_EQ(s.views.greenBadge, 0);
  // The order counts here: the free claim, then the daily deal claim, then the gem spending, which
  // is tallied even when it is 0.
  EXPECT_EQ(listeners->calls,
            (std::vector<std::string>{"tally FreeShopClaim 1", "tally DailyDealClaim 1", "tally SpendGem 0"}));
}

TEST(ShopFlowTest, AChestPackIsBoughtWithGemsAndShownFromItsOwnChest) {
  ShopFlow s;
  s.f.world.user->DailyShopExpireDate = s.f.world.nowMs + 3'600'000;
  s.Open();
  ASSERT_EQ(s.shop->ChestPacks().size(), 3u);
  s.shop->AttemptToBuyChestItem(0);  // 150 gems; the player has 50
  EXPECT_EQ(s.views.popupChests, std::vector<std::string>{"chest_gold"});
  // Taken before the attempt, so that an equal count afterwards proves the short balance was
  // caught on the phone with no request sent.
  const size_t sent = s.f.world.backend->CountRequests("/api/user/shop/chest/collect");
  // PurchaseChest takes no index; it buys the pack whose popup was opened last, so
  // AttemptToBuyChestItem has to come first.
  s.f.world.Await(s.shop->PurchaseChest());
  EXPECT_EQ(s.views.notEnough, std::vector<bool>{false});
  EXPECT_EQ(s.f.world.backend->CountRequests("/api/user/shop/chest/collect"), sent);
  // The backend refuses what the phone believed it could pay: nothing moves.
  s.f.world.user->Gem = 500;
  s.f.world.Await(s.shop->PurchaseChest());
  EXPECT_EQ(s.f.world.user->Gem, 500);
  EXPECT_TRUE(s.grant->grants.empty());
  EXPECT_TRUE(s.views.popupOpen);
  // The canned answer holds chests but no balance, so the 350 below comes from the phone taking
  // the pack's 150 off its 500.
  s.f.world.backend->SetCannedReply(
      "/api/user/shop/chest/collect",
      R"({"success":true,"data":{"chests":[{"id":"chest_gold","gold":90,"units":[],"heroes":[]}]}})");
  s.f.world.Await(s.shop->PurchaseChest());
  EXPECT_EQ(s.f.world.user->Gem, 350);
  ASSERT_EQ(s.grant->grants.size(), 1u);
  EXPECT_EQ(s.grant->grants[0].source, "Shop");
  EXPECT_EQ(s.grant->grants[0].subSource, "Gold");  // granted under the chest's kind
  EXPECT_FALSE(s.views.popupOpen);
}

TEST(ShopFlowTest, AGemSpinPaysItsPriceAndGrantsWhenTheAnimationStops) {
  ShopFlow s;
  s.f.world.user->DailyShopExpireDate = s.f.world.nowMs + 3'600'000;
  // While the next ad spin lies ahead, here by a minute, the roulette asks for gems instead of an
  // advert.
  s.f.world.user->ShopRouletteData->adRefreshDate = s.f.world.nowMs + 60'000;  // gem state
  s.Open();
  ASSERT_FALSE(s.shop->IsRouletteOnAdState());
  s.shop->SpinButton();
  // Swiping between pages is blocked from the tap until the animation's finish callback has run.
  EXPECT_FALSE(s.views.swipe);
  s.f.Wait([&] { return !s.views.spins.empty(); });
  EXPECT_EQ(s.f.world.user->Gem, 30);  // 50 less the spin's 20
  // The wheel stops on the lobby's reward the backend drew.
  std::ifstream in(test_support::SourcePath("data/lobby/lobby_config.json"));
  const nlohmann::json slots = nlohmann::json::parse(in, nullptr, false)["shop"]["spin_rewards"];
  const auto index = static_cast<size_t>(s.views.spins[0].resultIndex);
  // Indexing a constant JSON array past its end is undefined, so the bound is asserted first. A
  // negative index becomes a huge size_t in the cast above and fails here too.
  ASSERT_LT(index, slots.size());
  const nlohmann::json reward = slots[index]["reward"];
  EXPECT_EQ(s.views.spins[0].theme, 1);
  EXPECT_TRUE(s.views.spinInteractable);
  EXPECT_TRUE(s.grant->grants.empty());
  // The recorded callback plays the part of the animation's end. The gems went when the answer
  // came; the reward follows now.
  s.views.spins[0].finish();
  ASSERT_EQ(s.grant->grants.size(), 1u);
  EXPECT_EQ(s.grant->grants[0].subSource, "Shop Roulette Spin");
  const nlohmann::json& granted = s.grant->grants[0].data;
  // The drawn slot can differ between runs, so the expected grant is worked out from that slot's
  // type: 0 gold, 1 gems, 2 a chest, 3 a unit.
  switch (reward["type"].get<int>()) {
    case 0: EXPECT_EQ(granted, (nlohmann::json{{"gold", reward["amount"]}})); break;
    case 1: EXPECT_EQ(granted, (nlohmann::json{{"gem", reward["amount"]}})); break;
    case 2: EXPECT_EQ(granted["chests"][0]["id"], reward["id"]); break;
    case 3: EXPECT_EQ(granted["units"][0]["id"], reward["id"]); break;
    default: ADD_FAILURE() << "a roulette reward of an unknown kind";
  }
  EXPECT_TRUE(s.views.swipe);
  // With 10 gems the next spin never leaves the phone.
  s.f.world.user->Gem = 10;
  const size_t spins = s.f.world.backend->CountRequests("/api/user/shop/roulette/spin");
  // The argument false asks for a spin paid in gems. 10 are fewer than the 20 it costs, so the
  // popup comes up and the request count stays put.
  s.f.world.Await(s.shop->SpinRequest(false));
  EXPECT_EQ(s.views.notEnough, std::vector<bool>{false});
  EXPECT_EQ(s.f.world.backend->CountRequests("/api/user/shop/roulette/spin"), spins);
}

// The Runtime's advert service as the shop sees it: each button asks for its
// placement's advert; the reward reaches the shop through core::ShopAdRewards.
struct ShownAdverts final : core::RewardedAds {
  // Placements are kept in the order asked for. The Finished callbacks are dropped, so a reward
  // arrives solely when the test raises it.
  std::vector<std::string> placements;
  void RequestAds() override {}
  bool IsRewardedAdReady() const override { return true; }
  void SetChestID(const std::string&) override {}
  void ShowWatchAdBattleDoubleGoldAdMax(Finished) override {}
  void ShowWatchAdBattleChestAdMax(Finished) override {}
  void ShowShopRewardedAdMax(Finished) override { placements.push_back("shop_refresh"); }
  void ShowWatchAdShopChestAdMax(Finished) override { placements.push_back("watch_ad_shop_chest"); }
  void ShowShopRouletteAdMax(Finished) override { placements.push_back("shop_roulette_ad_watch"); }
};

TEST(ShopFlowTest, AnAdSpinAndTheAdChestRunOnTheirAdvertsReward) {
  ShopFlow s;
  s.f.world.user->DailyShopExpireDate = s.f.world.nowMs + 3'600'000;
  auto adverts = std::make_shared<ShownAdverts>();
  core::Service<core::RewardedAds>::Provide(s.f.world.runtime, adverts);
  s.Open();
  auto* rewards = core::Service<core::ShopAdRewards>::Get(s.f.world.runtime);
  // The shop registers itself as the receiver of advert rewards; the cast gives the address of
  // that base within the component, so the two pointers can be compared.
  ASSERT_EQ(rewards, static_cast<core::ShopAdRewards*>(s.shop));
  ASSERT_TRUE(s.shop->IsRouletteOnAdState());
  EXPECT_EQ(s.views.adBadge, true);  // the fixture's ad chest is ready
  EXPECT_EQ(s.shop->watchableAdCount, 1);  // the fixture has used the day's refresh
  s.shop->SpinButton();
  EXPECT_TRUE(s.views.spins.empty());  // nothing before the advert's reward
  // Stands for the advert's reward. It sends the spin, which costs no gems, uses the second wheel
  // theme and sets the next ad spin four hours ahead.
  rewards->ShopRouletteAdWatchEvent().Raise();
  s.f.Wait([&] { return !s.views.spins.empty(); });
  EXPECT_EQ(s.views.spins[0].theme, 2);
  EXPECT_EQ(s.f.world.user->ShopRouletteData->spinCount, 0);
  EXPECT_EQ(s.views.rouletteTime, s.f.world.nowMs + 4 * 3'600'000);
  EXPECT_FALSE(s.shop->IsRouletteOnAdState());
  EXPECT_EQ(s.f.world.user->Gem, 50);

  s.shop->AttemptToBuyAdChest();
  EXPECT_EQ(s.views.popupChests.back(), "chest_gold");
  s.shop->ClaimDailyChestWithAds();
  // The button before it merely asks for the advert. This call is the reward that sends the claim,
  // after which the chest's own four-hour wait starts and the last watchable advert is gone.
  rewards->ClaimFreeChest();
  s.f.Wait([&] { return s.views.adCountdown.has_value(); });
  EXPECT_EQ(adverts->placements, (std::vector<std::string>{"shop_roulette_ad_watch", "watch_ad_shop_chest"}));
  EXPECT_EQ(*s.views.adCountdown, s.f.world.nowMs + 4 * 3'600'000);
  EXPECT_EQ(s.shop->watchableAdCount, 0);
  ASSERT_EQ(s.grant->grants.size(), 1u);  // the spin's grant waits for its animation
  EXPECT_EQ(s.grant->grants[0].subSource, "Free Ad Chest");
  EXPECT_EQ(s.grant->grants[0].data["chests"][0]["id"], "chest_gold") << "the chest its popup showed";
  EXPECT_FALSE(s.views.popupOpen);
  // adverts is declared after the flow and is therefore released first, so it leaves the runtime's
  // services before the flow's world is torn down.
  core::Service<core::RewardedAds>::Withdraw(s.f.world.runtime, adverts.get());
}

TEST(ShopFlowTest, TheDayEndRefreshKeepsOneRequestInFlightAndBacksOff) {
  ShopFlow s;
  // The shop day ended long ago and the backend keeps answering so.
  const int64_t past = s.f.world.nowMs - 3'600'000;
  // Set before Open, so the shop finds its day already over and sends the first refresh without
  // further menu time.
  s.f.world.user->DailyShopExpireDate = past;
  s.f.world.backend->SetCannedReply(
      "/api/user/sync/shop",
      nlohmann::json{{"success", true}, {"data", {{"daily_shop_expire_date", past}, {"daily_shop_last_refresh_date", 0},
                                                  {"daily_shop", {{"arena", 1}, {"content", nlohmann::json::array()}}},
                                                  {"shop_roulette", {{"gem_cost_scale_group", 0}, {"gem_cost", 20},
                                                                     {"ad_refresh_group", 0}, {"spin_count", 0},
                                                                     {"ad_refresh_expire_date", 0}}}}}}
          .dump());
  s.Open();
  s.f.Wait([&] { return !s.f.flow->busy(); });
  EXPECT_EQ(s.DayEndRequests(), 1u);
  s.Run(58);
  EXPECT_EQ(s.DayEndRequests(), 1u) << "an answer still in the past waits a minute";
  // 58 and 3 seconds make 61, which crosses the one-minute wait, so exactly one more request goes
  // out.
  s.Run(3);
  EXPECT_EQ(s.DayEndRequests(), 2u);

  // Unreachable: retried after 2, then 4, then 8 s.
  s.f.world.backend->SetMode("/api/user/sync/shop", backend::local::TestMode::Drop);
  // A next attempt time of 0 makes the refresh due at once, cutting short the minute left from the
  // last answer.
  s.shop->dayEndNextAttemptMs = 0;
  std::vector<int> sentAt;
  for (int t = 1; t <= 16; ++t) {
    const size_t n = s.DayEndRequests();
    s.Run(1);
    if (s.DayEndRequests() > n) sentAt.push_back(t);
  }
  // The first try falls in second 1; waits of 2, 4 and 8 seconds then give 3, 7 and 15.
  EXPECT_EQ(sentAt, (std::vector<int>{1, 3, 7, 15}));
  // Starting from 2,000 ms and doubling with each failure, four failures lead to 32,000.
  EXPECT_EQ(s.shop->dayEndRetryMs, 32'000);  // the next wait after the fourth failure

  // A held request: no second one while it is in flight.
  s.f.world.backend->SetMode("/api/user/sync/shop", backend::local::TestMode::Hold);
  s.shop->dayEndNextAttemptMs = 0;
  const size_t held = s.DayEndRequests();
  // The loop moves both clocks itself instead of calling Run, whose wait for an idle flow would
  // hang on the held request. Ten seconds are enough for a second request to show if the in-flight
  // flag were ignored.
  for (int t = 0; t < 10; ++t) {
    s.f.world.nowMs += 1000;
    s.f.Run(1.0, 0.25f);
  }
  // The held request reaches the backend's log on the server's own thread.
  s.f.Wait([&] { return s.DayEndRequests() > held; });
  EXPECT_EQ(s.DayEndRequests(), held + 1);
  EXPECT_TRUE(s.shop->dayEndRefreshInFlight);
  // The mode changes before the release, so a refresh sent afterwards is answered and not held in
  // its turn.
  s.f.world.backend->SetMode("/api/user/sync/shop", backend::local::TestMode::Normal);
  s.f.world.backend->ReleaseHeld();
  s.f.Wait([&] { return !s.shop->dayEndRefreshInFlight; });
}

}  // namespace
}  // namespace meta::economy
