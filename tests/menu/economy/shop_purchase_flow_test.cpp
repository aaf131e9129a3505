// The shop's purchases over real HTTP to the local backend, tapped on the
// shop page's own tiles and confirmation: one request, one spend and one
// grant per purchase however often the buy button is pressed; a refused or
// malformed answer spends and grants nothing and gives the buttons back.
// The roulette's information button lists the chances; the tiles and the
// confirmation draw the shipped art's pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "backend/local/local_backend.h"
#include "battle/screen/battle_art.h"
#include "client/client_screens.h"
#include "gui/screen_parts.h"
#include "menu/shell/arena_popups.h"
#include "menu/shell/popup_manager.h"
#include "menu/economy/promotion_page.h"
#include "menu/economy/roulette_animation_panel.h"
#include "menu/economy/shop_confirm_purchase.h"
#include "menu/economy/shop_page.h"
#include "meta/economy/promotion_manager.h"
#include "meta/economy/shop_manager.h"
#include "menu/liveops/robust_event_panels.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/client/flow_world.h"
#include "tests/meta/economy/economy_world.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_driver.h"

namespace menu::economy {

using menu::economy::MakeShopContent;
using menu::economy::PromotionDealShopItem;
using menu::economy::PromotionPage;
using menu::economy::ShopPage;
namespace {

using client::IsShown;
using client::PressButton;

struct PurchaseFlow {
  explicit PurchaseFlow(ShopPage::Hooks hooks = {}) {
    grant = std::make_shared<meta::economy::testing::RecordingRewardGrant>();
    core::Service<core::RewardGrantServices>::Provide(f.world.runtime, grant);
    f.SignUp();
    auto* economy = f.world.runtime.CreateGameObject("Economy")->AddComponent<meta::economy::EconomyManager>();
    economy->Bind(&core::User::Instance);
    context = {.player = &core::User::Instance,
               .actions = [this] { return &f.flow->actions(); },
               .tables = [this] { return &f.flow->lobbyApi().tables; }};
    auto& canvas = platform::ui::Rt(*gui::parts::Canvas("Canvas", 0));
    page = ShopPage::Build(canvas, canvas, MakeShopContent(f.world.runtime, context), std::move(hooks));
    queue = f.world.runtime.CreateGameObject("Popups")->AddComponent<menu::shell::PopUpManager>();
    queue->Build(canvas);
    // Today's shop day runs on: no day-end refresh rebinds the tiles meanwhile.
    f.world.user->DailyShopExpireDate = f.world.nowMs + 3'600'000;
    shop = f.world.runtime.CreateGameObject("Shop")->AddComponent<meta::economy::ShopManager>();
    shop->Initialize(page, context);
  }
  // Taps the confirmation's buy button twice before the answer can come.
  void BuyTwice() {
    f.Run(0.3);
    ASSERT_TRUE(page->confirm->IsOpen());
    ASSERT_TRUE(PressButton("ShopConfirmPurchase/MainPopup/BuyButton"));
    PressButton("ShopConfirmPurchase/MainPopup/BuyButton");
    shop->ConfirmPurchase();
    f.Wait([&] { return !f.flow->busy() && !shop->purchaseInFlight; });
  }
  size_t Requests(const char* route) const { return f.world.backend->CountRequests(std::string("/api/user") + route); }

  client::FlowWorld f;
  std::shared_ptr<meta::economy::testing::RecordingRewardGrant> grant;
  meta::economy::EconomyContext context;
  ShopPage* page = nullptr;
  meta::economy::ShopManager* shop = nullptr;
  menu::shell::PopUpManager* queue = nullptr;
};

// The refresh button's counts stand on round badges, as the menu's are.
TEST(ShopPurchaseFlowTest, TheRefreshButtonsCountsStandOnRoundBadges) {
  PurchaseFlow s;
  const std::string round = battle::screen::MenuMarkSprite(platform::ui::UiSystem::Of(s.f.world.runtime).sprites(),
                                                           battle::screen::MenuMark::Badge);
  for (auto* count : {s.page->greenBadge, s.page->purpleBadge}) {
    auto* disc = count->gameObject().transform().parent();
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->gameObject().GetComponent<platform::ui::Image>()->sprite(), round) << disc->gameObject().name;
  }
}

TEST(ShopPurchaseFlowTest, AGoldPackIsBoughtOncePerTapAndABadAnswerSpendsNothing) {
  PurchaseFlow s;
  auto& user = *s.f.world.user;
  ASSERT_EQ(user.Gem, 50);
  ASSERT_GE(s.shop->GoldPacks.size(), 1u);
  ASSERT_EQ(s.shop->GoldPacks[0].price, 10);
  ASSERT_TRUE(PressButton("Gold/GoldPack0/BuyButton"));
  EXPECT_EQ(s.page->confirm->title->text(), "150 GOLD");
  s.BuyTwice();
  EXPECT_EQ(s.Requests("/shop/gold/collect"), 1u);
  EXPECT_EQ(user.Gem, 40);
  ASSERT_EQ(s.grant->grants.size(), 1u);
  EXPECT_EQ(s.grant->grants[0].data["rewards"], (nlohmann::json{{"gold", 150}}));
  EXPECT_FALSE(s.page->confirm->IsOpen());
  EXPECT_TRUE(s.page->confirm->buyButton->interactable());
  // A refusal and an answer without rewards: nothing spent or granted, the buttons back.
  for (const char* reply : {R"({"success":false,"message":"no"})", R"({"success":true,"data":{"type":0,"amount":150}})"}) {
    s.f.world.backend->SetCannedReply("/api/user/shop/gold/collect", reply);
    ASSERT_TRUE(PressButton("Gold/GoldPack0/BuyButton"));
    s.BuyTwice();
    EXPECT_EQ(user.Gem, 40) << reply;
    EXPECT_EQ(s.grant->grants.size(), 1u) << reply;
    EXPECT_FALSE(s.page->confirm->IsOpen());
    EXPECT_TRUE(s.page->confirm->buyButton->interactable());
    EXPECT_FALSE(s.shop->purchaseInFlight);
  }
}

TEST(ShopPurchaseFlowTest, ADealIsBoughtOnceAndItsTileTurnsCollected) {
  PurchaseFlow s;
  auto& user = *s.f.world.user;
  ASSERT_EQ(user.Gold, 500);
  ASSERT_TRUE(PressButton("Deals/Deal0Unit/BuyButton"));  // 10 archer cards for 200 gold
  EXPECT_EQ(s.page->confirm->buyButtonPriceText->text(), "200");
  s.BuyTwice();
  EXPECT_EQ(s.Requests("/shop/daily-deals/collect"), 1u);
  EXPECT_EQ(user.Gold, 300);
  ASSERT_EQ(s.grant->grants.size(), 1u);
  EXPECT_EQ(s.grant->grants[0].data["rewards"]["units"][0]["id"], "unit_archer");
  EXPECT_EQ(s.grant->grants[0].data["rewards"]["units"][0]["count"], 10);
  EXPECT_TRUE(s.page->unitDeals[0]->shopCollectedImage->activeSelf());
  EXPECT_FALSE(PressButton("Deals/Deal0Unit/BuyButton"));
  EXPECT_EQ(s.Requests("/shop/daily-deals/collect"), 1u);
  // The chest deal for 30 gems, refused by the backend: nothing moves and its tile stays open.
  s.f.world.backend->SetCannedReply("/api/user/shop/daily-deals/collect", R"({"success":false,"message":"no"})");
  ASSERT_TRUE(PressButton("Deals/Deal1Resource/BuyButton"));
  s.BuyTwice();
  EXPECT_EQ(user.Gem, 50);
  EXPECT_EQ(s.grant->grants.size(), 1u);
  EXPECT_FALSE(s.page->resourceDeals[1]->shopCollectedImage->activeSelf());
}

TEST(ShopPurchaseFlowTest, AGemSpinPlaysOnTheSpinScreenAndGrantsOnceWhenItIsClosed) {
  PurchaseFlow s;
  auto& user = *s.f.world.user;
  ASSERT_TRUE(user.ShopRouletteData);
  user.ShopRouletteData->adRefreshDate = s.f.world.nowMs + 3'600'000;  // the gem state
  s.shop->Initialize(s.page, s.context);
  const int32_t cost = s.shop->GetCurrentSpinGemCost();
  ASSERT_GT(cost, 0);
  ASSERT_TRUE(PressButton("Roulette/SpinButton"));
  s.f.Wait([&] { return !s.f.flow->busy() && s.page->spinPanel->Shown(); });
  EXPECT_EQ(s.Requests("/shop/roulette/spin"), 1u);
  EXPECT_EQ(user.Gem, 50 - cost);
  // The strip shows the lobby's rewards with the drawn one under the pin; nothing is granted yet.
  auto* panel = s.page->spinPanel;
  const auto& shown = panel->slots[static_cast<size_t>(panel->objectResultIndex)]->shown;
  const auto& rewards = s.shop->rouletteRewards;
  const auto drawn = std::find_if(rewards.begin(), rewards.end(), [&](const auto& r) { return r.reward == shown; });
  ASSERT_NE(drawn, rewards.end());
  EXPECT_TRUE(s.grant->grants.empty());
  s.f.Run(3.0);
  ASSERT_TRUE(PressButton("RouletteAnimationPanel/CloseButton"));
  PressButton("RouletteAnimationPanel/CloseButton");
  s.f.Run(1.5);
  EXPECT_FALSE(panel->Shown());
  ASSERT_EQ(s.grant->grants.size(), 1u);
  EXPECT_EQ(s.grant->grants[0].subSource, "Shop Roulette Spin");
  // What is granted is the reward the pin showed.
  const nlohmann::json& granted = s.grant->grants[0].data;
  const core::GameModeEventReward& won = drawn->reward;
  switch (won.rewardType) {
    case 0: EXPECT_EQ(granted.value("gold", 0), won.amount); break;
    case 1: EXPECT_EQ(granted.value("gem", 0), won.amount); break;
    case 2: EXPECT_EQ(granted["chests"][0]["id"], won.chestId.value_or("")); break;
    default: EXPECT_EQ(granted["units"][0]["id"], won.cardId); break;
  }
}

TEST(ShopPurchaseFlowTest, TheRouletteInfoButtonListsTheChancesHighestFirst) {
  PurchaseFlow s;
  auto rewards = s.shop->rouletteRewards;
  ASSERT_GE(rewards.size(), 2u);
  std::stable_sort(rewards.begin(), rewards.end(), [](const auto& a, const auto& b) { return a.probabilty > b.probabilty; });
  ASSERT_NE(rewards.front().probabilty, rewards.back().probabilty) << "the lobby's chances differ";
  auto* info = s.page->rouletteInfo;
  EXPECT_FALSE(info->isOpen());
  ASSERT_TRUE(PressButton("Content/Roulette/InfoButton"));
  EXPECT_TRUE(info->isOpen());
  ASSERT_GE(info->rouletteRewards.size(), rewards.size());
  for (size_t i = 0; i < info->rouletteRewards.size(); ++i) {
    auto* row = info->rouletteRewards[i];
    EXPECT_EQ(row->gameObject().activeSelf(), i < rewards.size()) << i;
    if (i < rewards.size()) {
      EXPECT_EQ(row->probText->text(), menu::liveops::RewardProbContent::ProbText(rewards[i].probabilty)) << i;
    }
  }
  ASSERT_TRUE(PressButton("ShopRouletteInfoPopup/Frame/CloseButton"));
  EXPECT_FALSE(info->isOpen());
  // The spin strip keeps the lobby's order, to which the answer's index refers.
  EXPECT_EQ(s.page->roulette->spinRewardObjects[0]->shown, s.shop->rouletteRewards[0].reward);
}

TEST(ShopPurchaseFlowTest, TheChestDealAndThePriceIconsDrawTheShippedArt) {
  PurchaseFlow s;
  auto& sprites = platform::ui::UiSystem::Of(s.f.world.runtime).sprites();
  ASSERT_TRUE(platform::render::LoadAtlasFile(
      sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art"));
  s.shop->Initialize(s.page, s.context);  // the tiles laid out again with the art
  // The day's chest deal (a silver chest for 30 gems) and its confirmation.
  EXPECT_EQ(s.page->resourceDeals[1]->dealImage->sprite(), "chest_silver");
  ASSERT_TRUE(PressButton("Deals/Deal1Resource/BuyButton"));
  s.f.Run(0.3);
  EXPECT_EQ(s.page->confirm->resourceImage->sprite(), "chest_silver");
  EXPECT_EQ(s.page->confirm->buyButtonPriceImage->sprite(), "gems");
  s.page->CloseConfirmPurchase();
  ASSERT_TRUE(PressButton("Deals/Deal0Unit/BuyButton"));  // gold-priced
  s.f.Run(0.3);
  EXPECT_EQ(s.page->confirm->buyButtonPriceImage->sprite(), "gold");
  int unlocked = 0;
  for (const auto* chest : s.page->chests) {
    if (chest->unlocked->activeSelf()) {
      ++unlocked;
      EXPECT_TRUE(sprites.Has(chest->dealImage->sprite())) << chest->dealImage->sprite();
    }
  }
  EXPECT_GE(unlocked, 1) << "the first chest pack is open";
}

TEST(ShopPurchaseFlowTest, AGemPromotionIsBoughtOnceForItsWholeGems) {
  PurchaseFlow s;
  auto& user = *s.f.world.user;
  auto* views = PromotionPage::Build(*s.page->specialDeals, *s.page->specialDeals, s.page->shopContent());
  auto* promotions = s.f.world.runtime.CreateGameObject("Promotions")->AddComponent<meta::economy::PromotionManager>();
  promotions->Initialize(views, s.context);
  promotions->InitializePromotionData(user.AvailablePromotions);
  promotions->InitializePromotionsUI();
  // The starting player's three offers on the shop's special deals.
  EXPECT_EQ(views->ShownShopItems(), 3);
  ASSERT_TRUE(promotions->GetUserPromotion("gold_offer"));
  // An answer without rewards spends nothing and keeps the offer.
  s.f.world.backend->SetCannedReply("/api/user/shop/purchase/gem-promotion", R"({"success":true,"data":{"item_id":"gold_offer"}})");
  s.f.world.Await(promotions->ClaimGemPromotion("gold_offer"));
  EXPECT_EQ(user.Gem, 50);
  EXPECT_TRUE(s.grant->grants.empty());
  EXPECT_EQ(promotions->UnclaimedPromotionsListCount(), 3);
  s.f.world.backend->SetMode("/api/user/shop/purchase/gem-promotion", backend::local::TestMode::Normal);
  s.f.world.Await(promotions->ClaimGemPromotion("gold_offer"));
  EXPECT_EQ(user.Gem, 20);
  ASSERT_EQ(s.grant->grants.size(), 1u);
  EXPECT_EQ(s.grant->grants[0].data["rewards"]["gold"], 2000);
  EXPECT_EQ(views->ShownShopItems(), 2);
  // Bought already: the backend refuses a second purchase.
  s.f.world.Await(promotions->ClaimGemPromotion("gold_offer"));
  EXPECT_EQ(user.Gem, 20);
  EXPECT_EQ(s.grant->grants.size(), 1u);
}

// The starter pack's popup, opened from its shop tile through the queue,
// shows each reward with its picture and count and the gems it costs; a tap
// on its buy button (through the hit test) spends the price shown, and the
// backend grants what the popup showed.
TEST(ShopPurchaseFlowTest, ThePromotionPopupsBuyButtonTakesItsShownPriceAndGivesItsShownRewards) {
  PurchaseFlow s;
  auto& user = *s.f.world.user;
  auto& sprites = platform::ui::UiSystem::Of(s.f.world.runtime).sprites();
  ASSERT_TRUE(platform::render::LoadAtlasFile(
      sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art"));
  mtd::test::UiDriver driver{s.f.world.runtime};
  auto* canvas = driver.Find("Canvas");
  ASSERT_NE(canvas, nullptr);
  auto* views = PromotionPage::Build(*s.page->specialDeals, platform::ui::Rt(*canvas), s.page->shopContent());
  auto* promotions = s.f.world.runtime.CreateGameObject("Promotions")->AddComponent<meta::economy::PromotionManager>();
  promotions->Initialize(views, s.context);
  promotions->InitializePromotionData(user.AvailablePromotions);
  promotions->InitializePromotionsUI();
  // The queue opens and claims its promotions through the manager, as the menu wires it.
  auto& features = s.queue->features;
  features.gems = [&user] { return static_cast<int32_t>(user.Gem); };
  features.openPromotion = [promotions](const std::string& id) { promotions->OpenPromotionPopup(id, true); };
  features.closePromotion = [promotions] { promotions->ClosePromotionPopup(); };
  features.claimGemPromotion = [promotions](std::string id) -> platform::task::Task<void> {
    co_await promotions->ClaimGemPromotion(std::move(id));
  };
  s.queue->ClearPopupQueue();
  PromotionDealShopItem* tile = nullptr;
  for (auto* item : views->shopItems)
    if (item->id == "starter_pack") tile = item;
  ASSERT_NE(tile, nullptr);
  tile->button->Press();
  s.f.Run(0.5);
  auto* popup = views->popup;
  ASSERT_TRUE(popup->Shown());
  ASSERT_EQ(popup->title->text(), "Starter Pack");

  // What the popup shows: each reward's picture and count, then the price.
  struct Shown {
    platform::engine::GameObject* row;
    platform::ui::Image* picture;
    std::string text, sprite;
  };
  const Shown shown[] = {{popup->goldParent, popup->goldImage, popup->goldText->text(), "gold"},
                         {popup->gemParent, popup->gemImage, popup->gemText->text(), "gems"},
                         {popup->chestSlots[0], popup->chestSlots[0]->GetComponent<platform::ui::Image>(),
                          popup->chestAmounts[0]->text(), "chest_silver"},
                         {&popup->claimButton->gameObject(), popup->priceImage, popup->gemPrice->text(), "gems"}};
  for (const auto& row : shown) {
    EXPECT_TRUE(row.row->activeInHierarchy()) << row.sprite;
    EXPECT_EQ(row.picture->sprite(), row.sprite) << row.text;
    EXPECT_TRUE(sprites.Has(row.picture->sprite())) << row.sprite;
  }
  EXPECT_EQ(shown[0].text, "500");
  EXPECT_EQ(shown[1].text, "10");
  EXPECT_EQ(shown[2].text, "<size=38>x</size><size=48>1</size>");
  const int64_t price = std::stoll(popup->gemPrice->text());
  EXPECT_EQ(price, 40);
  // The value badge keeps clear of the close button.
  platform::ui::Canvas::ForceUpdateCanvases();
  const auto badge = platform::ui::Rt(popup->valueText->gameObject()).ScreenRect();
  const auto close = platform::ui::Rt(popup->closeButton->gameObject()).ScreenRect();
  EXPECT_FALSE(badge.Overlaps(close));

  const int64_t gems = user.Gem;
  ASSERT_TRUE(driver.Tap("Canvas/PromotionCanvas/Panel/ClaimButton"));
  s.f.Wait([&] { return !s.f.flow->busy() && !popup->Shown(); });
  EXPECT_EQ(s.Requests("/shop/purchase/gem-promotion"), 1u);
  EXPECT_EQ(user.Gem, gems - price);
  ASSERT_EQ(s.grant->grants.size(), 1u);
  const auto& rewards = s.grant->grants[0].data["rewards"];
  EXPECT_EQ(rewards["gold"], 500);
  EXPECT_EQ(rewards["gem"], 10);
  ASSERT_EQ(rewards["chests"].size(), 1u);
  EXPECT_EQ(rewards["chests"][0]["id"], "chest_silver");
  EXPECT_FALSE(promotions->GetUserPromotion("starter_pack") && !promotions->GetUserPromotion("starter_pack")->claimed);
}

// The queue's Epic Sunday popup opens over the shop with page swiping off;
// its close button and the dimmer each close it and give swiping back.
TEST(ShopPurchaseFlowTest, TheQueuedEpicSundayPopupOpensAndItsCloseAndTheDimmerCloseIt) {
  std::vector<bool> swipes;
  PurchaseFlow s({.enableMainMenuSwipe = [&swipes](bool on) { swipes.push_back(on); }, .openNotEnough = {}});
  auto* queue = s.queue;
  ShopPage::BindPopupQueue(*queue);
  auto* popup = s.page->epicSundayPopup;
  for (bool byDimmer : {false, true}) {
    swipes.clear();
    queue->AddPopupToQueue(menu::shell::PopUpType::EpicSunday, popup->CloseButton(), popup->AcceptButton(), 0);
    queue->CheckNextPopup();
    s.f.Run(0.1);
    ASSERT_TRUE(popup->gameObject().activeInHierarchy()) << byDimmer;
    EXPECT_EQ(swipes, std::vector<bool>{false});
    if (byDimmer) queue->negativeSpace()->Press();
    else ASSERT_TRUE(PressButton("EpicSundayPopup/Panel/CloseButton"));
    EXPECT_FALSE(popup->gameObject().activeInHierarchy()) << byDimmer;
    EXPECT_EQ(swipes, (std::vector<bool>{false, true})) << byDimmer;
    EXPECT_FALSE(queue->popupOpen);
  }
}

// The ad chest's badge shows while its free chest is ready and goes when
// the advert is started from the chest's popup.
TEST(ShopPurchaseFlowTest, TheAdChestBadgeShowsWhileTheFreeChestWaitsAndGoesWhenItsAdStarts) {
  PurchaseFlow s;
  ASSERT_LE(s.f.world.user->dailyShopChestRefreshTime, s.f.world.nowMs);
  EXPECT_TRUE(IsShown("Chests/AdChest/AdChestNotifBadge"));
  ASSERT_TRUE(PressButton("Chests/AdChest/BuyButton"));
  s.f.Run(0.3);
  ASSERT_TRUE(PressButton("ShopChestInfoPopup/Panel/WatchAdButton"));
  EXPECT_FALSE(IsShown("Chests/AdChest/AdChestNotifBadge"));
  // A chest still counting down shows no badge.
  s.f.world.user->dailyShopChestRefreshTime = s.f.world.nowMs + 60'000;
  s.shop->SetWatchButtonActive();
  EXPECT_FALSE(IsShown("Chests/AdChest/AdChestNotifBadge"));
}

}  // namespace
}  // namespace menu::economy
