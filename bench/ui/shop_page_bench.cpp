// Opening the shop page headless: the page built on its strip page with
// every tile filled as the shop manager fills it (six deals, three chest
// packs and the ad chest, three gold and three gem packs, the roulette
// strip), the special deals with the promotions' tiles and the popup's
// carousel, then the frame's layout and draw list. Beside it the season
// pass road opened with 100 tiers. Goal: each within the 16 ms of a frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/user.h"
#include "menu/economy/promotion_page.h"
#include "menu/economy/shop_page.h"
#include "menu/progression/season_pass_panel.h"
#include "platform/engine/game_object.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/ui/ui_world.h"

namespace {

namespace ui = platform::ui;

// Fills the shop's callbacks with fixed answers, so building the page needs no card tables or
// wallet and each iteration sees the same data.
menu::economy::ShopContent Content() {
  menu::economy::ShopContent c;
  // Returns a card for any id, so no tile meets an empty result. The id doubles as name and
  // picture, and the 6 pieces stay below the piece cost of 10 set below.
  c.card = [](const std::string& id, bool hero) -> std::optional<menu::economy::CardState> {
    return menu::economy::CardState{.isHero = hero, .name = id, .picture = id, .rank = 3, .pieces = 6};
  };
  c.pieceCost = [](const menu::economy::CardState&) { return 10; };
  c.upgradeGold = [](const menu::economy::CardState&) { return int64_t{500}; };
  c.chestIcon = [](const std::string& id) { return "icon_" + id; };
  c.chestName = [](const std::string& id) { return id; };
  c.gold = [] { return int64_t{5000}; };
  c.gems = [] { return int64_t{300}; };
  c.now = [] { return int64_t{1'800'000'000'000}; };
  return c;
}

// Makes a promotion that depends on the index alone. For the six used here, types alternate as 2,
// 0, 0, 2, 0, 0 and priorities fall from 5 to 0.
meta::economy::UserPromotions Promotion(int i) {
  meta::economy::UserPromotions p;
  p.id = "offer_" + std::to_string(i);
  p.title = "offer " + std::to_string(i);
  p.type = i % 3 == 0 ? 2 : 0;
  p.price = 49.9f;
  p.priority = 5 - i;
  // The remainder keeps the cast value between 0 and 10. Indexes 0 to 5 give six different
  // layouts, so the tiles don't all take the same shape.
  p.promotionLayout = static_cast<meta::economy::PromotionLayout>(i % 11);
  p.promotionDisplay = {500, 10, 3, 2, 1};
  p.userPromotionReward.gold = 500;
  p.userPromotionReward.userPromotionRandomUnits.push_back({{"a", "b", "c"}, 3, 1});
  return p;
}

void BM_ShopPageOpen(benchmark::State& state) {
  mtd::test::UiWorld world;
  world.runtime.CreateGameObject("User")->AddComponent<core::User>();
  std::vector<core::ItemData> deals(6);
  for (int i = 0; i < 6; ++i) {
    // Even slots get type 3 and odd slots i % 3, so the six deals have types 3, 1, 3, 0, 3, 2.
    deals[static_cast<size_t>(i)].RewardType = i % 2 == 0 ? 3 : (i % 3);
    deals[static_cast<size_t>(i)].RewardAmount = 10 * (i + 1);
    deals[static_cast<size_t>(i)].UnitCardID = "unit_archer";
    deals[static_cast<size_t>(i)].ChestID = "chest_silver";
    // The first deal costs 0 gold, the others 200 to 1000 in steps of 200.
    deals[static_cast<size_t>(i)].GoldPrice = i == 0 ? 0 : 200 * i;
  }
  std::vector<core::lobby::RouletteReward> roulette(6);
  for (int i = 0; i < 6; ++i) {
    roulette[static_cast<size_t>(i)].reward.rewardType = i % 2;
    roulette[static_cast<size_t>(i)].reward.amount = 100 * (i + 1);
  }
  const std::vector<core::lobby::GemPack> gems{{80, 0.99f}, {500, 4.99f}, {1200, 9.99f}};
  constexpr int kPromotions = 6;
  // Declared outside the loop because the pages they are read from are destroyed in each
  // iteration; the counters report the last one.
  int64_t tiles = 0, items = 0;
  for (auto _ : state) {
    auto* page = world.Add("ShopPage", {1080, 1920});
    auto* overlay = world.Add("Overlay", {1080, 1920});
    auto* shop = menu::economy::ShopPage::Build(ui::Rt(*page), ui::Rt(*overlay), Content(), {});
    // The first flag is true for the type 3 deals (slots 0, 2 and 4), the second for the first
    // four slots, and the last argument runs from -1 to 4.
    for (int i = 0; i < 6; ++i)
      shop->SetDailyDeal(i, deals[static_cast<size_t>(i)].RewardType >= 3, i < 4, deals[static_cast<size_t>(i)], i - 1);
    for (int k = 0; k < 3; ++k) shop->SetChestItem(k, k < 2, core::ChestName::Gold, "Gold Chest", 150 * (k + 1), k * 2);
    for (int k = 0; k < 3; ++k) shop->SetGoldPack(k, 150 * (k + 1), 10 * (k + 1));
    shop->SetGemPacks(gems, {true, false, false});
    shop->InitializeRoulette(roulette, false, 20);
    // Needs the finished shop: the promotion page is built inside the shop's special deals area
    // and takes its content callbacks from the shop.
    auto* promotions = menu::economy::PromotionPage::Build(*shop->specialDeals, ui::Rt(*overlay), shop->shopContent());
    for (int i = 0; i < kPromotions; ++i) {
      const auto p = Promotion(i);
      promotions->SetShopItem(i, &p, "1d 2h");
      promotions->AddToCarousel(p);
    }
    // Called after the loop, once the carousel has been given all its promotions.
    promotions->InitializeCarousel(false);
    world.runtime.Step(1.0f / 60.0f);
    world.renderer->Render();
    benchmark::DoNotOptimize(world.renderer->lastDrawList().commands.size());
    // From here to the resume the clock is stopped, so counting and teardown don't add to the cost
    // of opening. The counts must be read before the page is destroyed.
    state.PauseTiming();
    tiles = shop->ShownTiles();
    items = promotions->ShownShopItems();
    platform::engine::Object::Destroy(page);
    platform::engine::Object::Destroy(overlay);
    // Steps the runtime between the destroys and the next build, so work left over from the
    // teardown is not charged to the next opening.
    world.runtime.Step(1.0f / 60.0f);
    state.ResumeTiming();
  }
  state.counters["tiles"] = static_cast<double>(tiles);
  state.counters["promotion_items"] = static_cast<double>(items);
}
BENCHMARK(BM_ShopPageOpen)->Unit(benchmark::kMillisecond);

// Builds one track of the road. Token counts rise by 100 from 0, so 100 tiers end at 9900. Free
// amounts grow by 250 a tier (i = 4 gives 1250); premium amounts stay at 20.
std::vector<meta::progression::PassReward> Road(int n, bool premium) {
  std::vector<meta::progression::PassReward> out;
  for (int i = 0; i < n; ++i) {
    meta::progression::PassReward r;
    r.tokenCount = 100 * i;
    // Tiers 2, 5, 8 and so on have type 3 on both tracks; the rest have 1 on the premium track and
    // 0 on the free one.
    r.rewardType = i % 3 == 2 ? 3 : (premium ? 1 : 0);
    r.amount = premium ? 20 : 250 * (i + 1);
    r.card_rarity = i % 4;
    r.isPremiumReward = premium;
    r.reward_state = static_cast<int32_t>(i < 10 ? meta::progression::RewardState::Claimed
                                                 : meta::progression::RewardState::CantClaim);
    out.push_back(r);
  }
  return out;
}

void BM_PassRoadOpenWithAHundredTiers(benchmark::State& state) {
  mtd::test::UiWorld world;
  // Made once outside the timed loop, so the measurement covers filling the panel and not making
  // its data.
  const auto free = Road(100, false), premium = Road(100, true);
  int rows = 0;
  for (auto _ : state) {
    auto* screen = world.Add("Screen", {1080, 1920});
    auto* hud = world.Add("Hud", {1080, 1920});
    auto* panel = world.Add("Pass")->AddComponent<menu::progression::SeasonPassPanel>();
    panel->Build(ui::Rt(*screen), ui::Rt(*hud), {});
    panel->InitializeButtons(free, premium, nullptr, nullptr);
    panel->SetButtonStates(free, premium);
    // 1000 and 1100 are the token counts of tiers 10 and 11, and 1050 lies halfway between them.
    panel->SetSlider(1000, 1100, 1050);
    panel->OpenPanel(false);
    world.runtime.Step(1.0f / 60.0f);
    world.renderer->Render();
    benchmark::DoNotOptimize(world.renderer->lastDrawList().commands.size());
    state.PauseTiming();
    rows = panel->rowsInUse();
    // The panel, screen and HUD were added to the world separately, so each is destroyed
    // separately; leaving one would make the world grow with every iteration.
    platform::engine::Object::Destroy(&panel->gameObject());
    platform::engine::Object::Destroy(screen);
    platform::engine::Object::Destroy(hud);
    world.runtime.Step(1.0f / 60.0f);
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_PassRoadOpenWithAHundredTiers)->Unit(benchmark::kMillisecond);

}  // namespace
