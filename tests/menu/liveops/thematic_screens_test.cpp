// The themed event's screens: the roulette screen and its spin over the
// shipped event against the local backend; the shop's deal views (limits,
// prices, card progress), its collection offers and their popup; the bar,
// the rules and the greeting popup in the menu's queue; the pictures every
// reward kind draws once the shipped art is loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/tooltip.h"
#include "gui/screen_parts.h"
#include "core/service.h"
#include "core/user.h"
#include "menu/liveops/robust_event_panels.h"
#include "menu/shell/popup_manager.h"
#include "menu/economy/roulette_animation_panel.h"
#include "menu/economy/shop_confirm_purchase.h"
#include "menu/economy/shop_page.h"
#include "menu/liveops/thematic_collection_panel.h"
#include "menu/liveops/thematic_event_popups.h"
#include "menu/liveops/thematic_roulette_panel.h"
#include "menu/liveops/thematic_shop_panel.h"
#include "meta/liveops/thematic_liveops_manager.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "tests/client/flow_world.h"
#include "tests/menu/economy/shop_world.h"
#include "tests/meta/economy/economy_world.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_driver.h"

namespace menu::liveops {

using menu::economy::CardState;
using menu::economy::MakeShopContent;
using menu::economy::RewardPicture;
using menu::economy::RewardSlot;
using menu::economy::RouletteAnimationPanel;
using menu::economy::ShopContent;
using menu::economy::ShopDealResource;
using menu::economy::ShopDealUnit;
using menu::economy::kFreeColour;
using menu::economy::kRed;
using menu::liveops::CollectionPurchasePopup;
using menu::liveops::LiveOpsRulesPopup;
using menu::liveops::LiveOpsUnitCardDeal;
using menu::liveops::RouletteCurrencyPurchasePopup;
using menu::liveops::ThematicLiveOpsCollectionPanel;
using menu::liveops::ThematicLiveOpsNavigationPanel;
using menu::liveops::ThematicLiveOpsRoulettePanel;
using menu::liveops::ThematicLiveOpsShopPanel;
using menu::liveops::ThematicLiveOpsStartedPopUp;
namespace {

using meta::liveops::CurrencyOffer;
using meta::liveops::GemOffer;
using meta::liveops::ThematicLiveOpsManager;
using menu::economy::testing::ShopWorld;

core::GameModeEventReward Reward(int32_t type, int32_t amount, std::string id = {}) {
  core::GameModeEventReward r;
  r.rewardType = type;
  r.amount = amount;
  r.cardId = std::move(id);
  return r;
}

// ---- The roulette over the shipped event ----

struct ThemedScreensFlow {
  ThemedScreensFlow() {
    core::Service<core::RewardGrantServices>::Provide(f.world.runtime, grant);
    f.SignUp();
    context = {.player = &core::User::Instance,
               .actions = [this] { return &f.flow->actions(); },
               .tables = [this] { return &f.flow->lobbyApi().tables; }};
    content = MakeShopContent(f.world.runtime, context);
    auto& canvas = platform::ui::Rt(*gui::parts::Canvas("Canvas", 0));
    spin = RouletteAnimationPanel::Create(canvas);
    roulette = ThematicLiveOpsRoulettePanel::Create(canvas, &content);
    shop = ThematicLiveOpsShopPanel::Create(canvas, &content);
    m = f.world.runtime.CreateGameObject("ThematicLiveOpsManager")->AddComponent<ThematicLiveOpsManager>();
    ThematicLiveOpsManager::Hooks hooks;
    hooks.player = [this] { return f.world.user; };
    hooks.gems = [this] { return f.world.user->Gem; };
    m->Build({nullptr, nullptr, roulette, nullptr, shop, nullptr}, std::move(hooks), [this] { return f.flow.get(); });
    m->StartUp();
  }
  void Settle() {
    f.Wait([&] { return !f.flow->busy() && !m->roulette().busy() && !m->shop().busy(); });
  }

  client::FlowWorld f;
  std::shared_ptr<meta::economy::testing::RecordingRewardGrant> grant =
      std::make_shared<meta::economy::testing::RecordingRewardGrant>();
  meta::economy::EconomyContext context;
  ShopContent content;
  RouletteAnimationPanel* spin = nullptr;
  ThematicLiveOpsRoulettePanel* roulette = nullptr;
  ThematicLiveOpsShopPanel* shop = nullptr;
  ThematicLiveOpsManager* m = nullptr;
};

TEST(ThemedRouletteScreen, OneSpinFromItsButtonPlaysTheBackendsResultOnTheSpinScreen) {
  ThemedScreensFlow w;
  ASSERT_TRUE(w.m->started);
  auto& r = *w.roulette;
  // The idle strip: the eight rewards in order, the ninth slot past them hidden.
  ASSERT_EQ(w.m->roulette().rouletteRewards.size(), 8u);
  EXPECT_EQ(r.spinRewardObjects[1]->shown.rewardType, 19);
  EXPECT_TRUE(r.Drifting());
  EXPECT_EQ(r.oneSpinUpperText->text(), "Spin x1");
  EXPECT_EQ(r.multipleSpinLowerText->text(), "10 Snowmen");
  EXPECT_EQ(r.availableTokenText->text(), "12");
  EXPECT_EQ(r.spinCountText->text(), "0/10");
  // The token popup's three packs with their prices against the player's 50 gems.
  EXPECT_EQ(r.tokenPopup->priceTexts[2]->text(), "100");
  EXPECT_EQ(r.tokenPopup->priceTexts[0]->color(), RouletteCurrencyPurchasePopup::kAffordable);
  EXPECT_EQ(r.tokenPopup->priceTexts[2]->color(), RouletteCurrencyPurchasePopup::kUnaffordable);

  r.SetCanvasEnabled(true);
  r.oneSpinButton->Press();
  // Inert until the answer: a second tap sends nothing more.
  EXPECT_FALSE(r.oneSpinButton->interactable());
  r.oneSpinButton->Press();
  w.Settle();
  EXPECT_EQ(w.f.world.backend->CountRequests("/api/user/events/thematic-liveops/roulette/spin"), 1u);
  EXPECT_TRUE(r.oneSpinButton->interactable());
  EXPECT_EQ(r.availableTokenText->text(), "11");
  EXPECT_EQ(r.spinCountText->text(), "1/10");
  // The spin screen, themed, stops on the slot the backend drew.
  ASSERT_GE(r.lastShownIndex, 0);
  EXPECT_TRUE(w.spin->Shown());
  EXPECT_EQ(w.spin->theme, core::RoulettePanelTheme::Thematic);
  EXPECT_EQ(w.spin->animIndex, 2);
  EXPECT_EQ(w.spin->slots[static_cast<size_t>(w.spin->objectResultIndex)]->shown,
            w.m->roulette().rouletteRewards[static_cast<size_t>(r.lastShownIndex)].reward);
  EXPECT_FALSE(r.lastGranted.empty());
  EXPECT_NE(r.lastGranted, "nothing");
}

TEST(ThemedRouletteScreen, TheBackendsRefusalLeavesTheTokensAndGivesTheButtonsBack) {
  ThemedScreensFlow w;
  w.f.world.backend->SetCannedReply("/api/user/events/thematic-liveops/roulette/spin", R"({"success":false,"message":"no"})");
  w.roulette->oneSpinButton->Press();
  w.Settle();
  EXPECT_EQ(w.roulette->availableTokenText->text(), "12");
  EXPECT_TRUE(w.roulette->oneSpinButton->interactable());
  EXPECT_FALSE(w.spin->Shown());
}

// ---- The roulette screen's own parts ----

std::vector<meta::liveops::RouletteReward> Slots(int n) {
  std::vector<meta::liveops::RouletteReward> r;
  for (int i = 0; i < n; ++i) r.push_back({1, Reward(0, 10 * (i + 1))});
  return r;
}

TEST(ThemedRouletteScreen, TheIdleStripFollowsAFingerThenGlidesLeftAgainWithHiddenSlotsLeftOut) {
  ShopWorld w;
  auto* r = ThematicLiveOpsRoulettePanel::Create(*w.ui.root, &w.content, 10, 2);
  r->SetCanvasEnabled(true);
  r->SetRouletteRewards(Slots(8));  // two slots hidden
  auto x = [&](int i) { return platform::ui::Rt(r->spinRewardObjects[static_cast<size_t>(i)]->gameObject()).ScreenRect().center().x; };
  const float start = x(0);
  w.Run(0.5f);
  EXPECT_NEAR(x(0), start - 50, 2) << "the idle glide";
  const auto from = platform::ui::Rt(r->scroll->gameObject()).ScreenRect().center();
  const float before = x(3);
  w.ui.driver->DragAt(from, from + platform::Vector2{300, 0}, 10);
  EXPECT_NEAR(x(3), before + 300, 30) << "the strip follows the finger";
  EXPECT_GT(r->scroll->velocity.x, menu::liveops::InfiniteScroll::kIdleSpeed) << "and is flung on";
  w.Run(4);
  EXPECT_EQ(r->scroll->velocity.x, -menu::liveops::InfiniteScroll::kIdleSpeed) << "then glides left again";
  // The shown slots stay one row a slot apart through the wraps; the hidden
  // ones never come round.
  std::vector<float> xs;
  for (int i = 0; i < 8; ++i) xs.push_back(x(i));
  std::sort(xs.begin(), xs.end());
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 170, 1) << "gap " << i;
  EXPECT_FALSE(r->spinRewardObjects[8]->gameObject().activeSelf());
}

TEST(ThemedRouletteScreen, StripSlotsFollowTheListAndTheMilestonesShowTheRoad) {
  ShopWorld w;
  auto* r = ThematicLiveOpsRoulettePanel::Create(*w.ui.root, &w.content, 4, 2);
  r->SetRouletteRewards(Slots(2));
  EXPECT_TRUE(r->spinRewardObjects[1]->gameObject().activeSelf());
  EXPECT_FALSE(r->spinRewardObjects[2]->gameObject().activeSelf());
  // A longer list grows the strip instead of dropping rewards.
  r->SetRouletteRewards(Slots(6));
  ASSERT_EQ(r->spinRewardObjects.size(), 6u);
  EXPECT_EQ(r->spinRewardObjects[5]->shown.amount, 60);

  // The bar: shortened by the missing part, clamped at both ends.
  const float width = r->fillRectParent->sizeDelta().x;
  for (const auto& [fill, offset] : std::vector<std::pair<float, float>>{{0.25f, -0.75f}, {1.5f, 0}, {-1, -1}}) {
    r->SetMilestoneSlider(3, 10, fill);
    EXPECT_FLOAT_EQ(r->fillRect->sizeDelta().x, offset * width) << fill;
  }
  EXPECT_EQ(r->spinCountText->text(), "3/10");

  // Current milestone and the ones after it; more than the icons show the first.
  w.cards["unit_ice"] = CardState{.picture = "unit_ice_card"};
  r->SetMilestonePanel({Reward(1, 20), Reward(3, 4, "unit_ice"), Reward(0, 50), Reward(0, 70)}, 0);
  EXPECT_EQ(r->currentMilestoneAmountText->text(), "<size=40>x</size>20");
  EXPECT_TRUE(r->nextRewardsParent->activeSelf());
  EXPECT_FALSE(r->shineVfx->activeSelf());
  EXPECT_EQ(r->milestoneRewardIcons[0]->sprite(), "unit_ice_card");
  EXPECT_EQ(r->milestoneRewardAmounts[1]->text(), "<size=40>x</size>50");
  // The event's own currency shows its amount too; a chest shows none.
  r->SetMilestonePanel({Reward(18, 60)}, 1);
  EXPECT_EQ(r->currentMilestoneAmountText->text(), "<size=40>x</size>60");
  auto chest = Reward(2, 0);
  chest.chestId = "chest_legendary";
  r->SetMilestonePanel({chest}, 2);
  EXPECT_EQ(r->currentMilestoneAmountText->text(), "");
  // The last milestone shines and hides the following group.
  EXPECT_TRUE(r->shineVfx->activeSelf());
  EXPECT_FALSE(r->nextRewardsParent->activeSelf());
  r->SetMilestoneComplete();
  EXPECT_EQ(r->spinCountText->text(), "Completed");
  EXPECT_FLOAT_EQ(r->fillRect->sizeDelta().x, 0);
  EXPECT_TRUE(r->completedTickObj->activeSelf());
}

// The rewards button opens the list of the roulette's rewards, highest
// chance first, one row each and no more.
TEST(ThemedRouletteScreen, TheRewardsButtonOpensTheRewardsByChanceHighestFirst) {
  ShopWorld w;
  auto* r = ThematicLiveOpsRoulettePanel::Create(*w.ui.root, &w.content, 4, 2);
  r->SetRouletteRewards({{20, Reward(0, 10)}, {50, Reward(1, 20)}, {30, Reward(0, 30)}});
  r->SetCanvasEnabled(true);
  w.ui.driver->Step();
  EXPECT_FALSE(r->rewardsPopup->isOpen());
  r->rewardsPopupButton->Press();
  w.ui.driver->Step();
  ASSERT_TRUE(r->rewardsPopup->isOpen());
  std::vector<std::string> rows;
  for (auto* row : r->rewardsPopup->rouletteRewards)
    if (row->gameObject().activeSelf()) rows.push_back(row->probText->text());
  EXPECT_EQ(rows, (std::vector<std::string>{"50%", "30%", "20%"}));
  EXPECT_EQ(r->rewardsPopup->rouletteRewards[0]->rewardContent->amountText->text(),
            r->spinRewardObjects[1]->amount->text()) << "the 50% row shows the second slot's reward";
}

TEST(ThemedRouletteScreen, RebindingReplacesTheActionsAndNoRewardsOpenNoSpin) {
  ShopWorld w;
  auto* spin = RouletteAnimationPanel::Create(*w.ui.root);
  auto* r = ThematicLiveOpsRoulettePanel::Create(*w.ui.root, &w.content);
  int first = 0, second = 0, bought = -1;
  r->SetButtonsOnClick([&] { ++first; }, {}, {}, {}, {});
  r->SetButtonsOnClick([&] { ++second; }, {}, {}, [&](int32_t i) { bought = i; }, {});
  r->SetTokenOffers({{20, 5}, {45, 12}}, {true, false});
  r->SetCanvasEnabled(true);
  r->tokenShopButton->Press();
  ASSERT_TRUE(r->tokenPopup->IsOpen());
  r->oneSpinButton->Press();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  r->tokenPopup->buttons[1]->Press();
  EXPECT_EQ(bought, 1);
  EXPECT_FALSE(r->tokenPopup->buttons[2]->gameObject().activeSelf());
  // The milestone tooltip bound twice opens from one binding.
  r->SetMilestoneTooltip("old");
  r->SetMilestoneTooltip("Spin to reach the milestones");
  r->milestoneInfoButton->Press();
  EXPECT_TRUE(r->milestoneInfoTooltip->isOpen());
  EXPECT_NE(r->milestoneInfoTooltip->innerText->text().find("Spin to reach the milestones"), std::string::npos);
  // The claim button pulses only while it takes taps.
  r->SetMilestoneRewardButtonInteractable(false);
  EXPECT_EQ(platform::ui::Rt(r->milestoneRewardButton->gameObject()).localScale().x, 1);
  // Results for a roulette without rewards: nothing opens.
  r->ShowSpinResults(nlohmann::json::array({{{"index", 0}, {"rewards", {{"gold", 5}}}}}), 0);
  EXPECT_FALSE(spin->Shown());
  EXPECT_EQ(r->lastGranted, "gold 5");
  // Ten results play the row.
  r->SetRouletteRewards(Slots(3));
  nlohmann::json ten = nlohmann::json::array();
  for (int i = 0; i < 10; ++i) ten.push_back({{"index", i % 3}, {"rewards", {{"gold", 10 * (i % 3 + 1)}}}});
  r->ShowSpinResults(ten, 2);
  EXPECT_TRUE(spin->Shown());
  EXPECT_EQ(spin->animIndex, 1);
  EXPECT_EQ(spin->usedResourceCards.size(), 10u);
  EXPECT_EQ(spin->slots[static_cast<size_t>(spin->objectResultIndex)]->shown.amount, 30);
}

// ---- The shop's deal views ----

CurrencyOffer Offer(int32_t type, int32_t limit, int32_t claims, int32_t price, std::string id = {}) {
  CurrencyOffer o;
  o.limit = limit;
  o.claimCount = claims;
  o.price = price;
  o.unlocked = true;
  o.reward = Reward(type, 5, std::move(id));
  return o;
}

// The shop's own deal tiles in their themed-offer form: sold out once a
// limit is reached (never with a limit of 0), the remaining purchases while
// it is not, the price grouped on the card tile and plain on the resource
// tile, the event currency's icon the tile was given kept, a card offer
// without an id shown as its rarity's card without progress, the glow by
// the offer's rarity.
TEST(ThemedShopDeal, TheShopsDealTilesShowThemedOffers) {
  ShopWorld w;
  w.cards["unit_ice"] = CardState{.rank = 3, .startingRank = 1, .pieces = 2};
  auto* unit = ShopDealUnit::Create(*w.ui.root, "DealUnit", &w.content);
  auto* resource = ShopDealResource::Create(*w.ui.root, "DealResource", &w.content);
  unit->priceImage->SetSprite("ThematicHardCurrency");
  resource->priceImage->SetSprite("ThematicHardCurrency");
  struct Case {
    int32_t limit, claims, price;
    bool soldOut;
    std::string unitPrice, resourcePrice, limitText;
  };
  const std::vector<Case> cases = {
      {3, 3, 60, true, "<size=45> PURCHASED</size>", "<size=45> PURCHASED</size>", ""},
      {3, 3, 0, true, "<size=45> CLAIMED</size>", "<size=45> CLAIMED</size>", ""},
      {3, 1, 60, false, "60", "60", "Remaining: 2"},
      {0, 7, 12345, false, "12 345", "12345", ""},  // a limit of 0 never sells out
      {0, 0, 0, false, "FREE", "FREE", ""},
  };
  for (const auto& c : cases) {
    const std::string at = std::to_string(c.limit) + "/" + std::to_string(c.claims) + " " + std::to_string(c.price);
    unit->SetShopDealUnitFields(true, Offer(3, c.limit, c.claims, c.price, "unit_ice"), 1);
    EXPECT_EQ(unit->dealPrice->text(), c.unitPrice) << at;
    EXPECT_EQ(unit->buyDailyItemButton->interactable(), !c.soldOut) << at;
    EXPECT_EQ(unit->shopCollectedImage->activeSelf(), c.soldOut) << at;
    EXPECT_EQ(unit->unitInfoParent->activeSelf(), !c.soldOut) << at;
    EXPECT_EQ(unit->purchaseLimitParent->activeSelf(), !c.limitText.empty()) << at;
    if (!c.limitText.empty()) {
      EXPECT_EQ(unit->purchaseLimitText->text(), c.limitText) << at;
    }
    resource->SetShopResourceFields(true, Offer(0, c.limit, c.claims, c.price), 1);
    EXPECT_EQ(resource->dealPrice->text(), c.resourcePrice) << at;
    EXPECT_EQ(resource->buyDailyResourceButton->interactable(), !c.soldOut) << at;
    EXPECT_EQ(resource->shopCollectedImage->activeSelf(), c.soldOut) << at;
    EXPECT_EQ(resource->dealAmount->text(), "5") << at;
  }
  EXPECT_EQ(unit->priceImage->sprite(), "ThematicHardCurrency");
  EXPECT_EQ(resource->priceImage->sprite(), "ThematicHardCurrency");
  // No card id: the rarity's card, no progress; a legendary offer glows.
  auto generic = Offer(3, 0, 0, 60);
  generic.reward.cardRarity = 3;
  unit->SetShopDealUnitFields(true, generic, 1);
  EXPECT_FALSE(unit->unitInfoParent->activeSelf());
  EXPECT_TRUE(unit->legendaryCardGlow->activeSelf());
  EXPECT_EQ(unit->dealBackground->sprite(), RewardPicture(core::GenericRewardType::Unit, "", 3, ""));
  // Locked below its arena.
  unit->SetShopDealUnitFields(false, Offer(3, 0, 0, 60, "unit_ice"), 4);
  EXPECT_FALSE(unit->buyDailyItemButton->interactable());
  EXPECT_TRUE(unit->locked->activeSelf());
}

TEST(ThemedShopDeal, LimitsPricesAndSoldOutWords) {
  ShopWorld w;
  w.cards["unit_ice"] = CardState{.rank = 3, .startingRank = 1, .pieces = 2};
  auto* d = LiveOpsUnitCardDeal::Create(*w.ui.root, "Deal", &w.content);
  struct Case {
    int32_t limit, claims, price;
    bool soldOut;
    std::string priceText, limitText;
  };
  const std::vector<Case> cases = {
      {3, 3, 60, true, "<size=45> PURCHASED</size>", ""},
      {3, 3, 0, true, "<size=45> CLAIMED</size>", ""},
      {3, 1, 60, false, "60", "Remaining: 2"},
      {0, 0, 12345, false, "12 345", ""},  // a limit of 0 never sells out
      {0, 7, 9999, false, "9999", ""},
      {0, 0, 0, false, "FREE", ""},
  };
  for (const auto& c : cases) {
    d->SetShopDealUnitFields(c.claims, Offer(3, c.limit, c.claims, c.price, "unit_ice"));
    const std::string at = std::to_string(c.limit) + "/" + std::to_string(c.claims) + " " + std::to_string(c.price);
    EXPECT_EQ(d->dealPrice->text(), c.priceText) << at;
    EXPECT_EQ(d->buyOfferButton->interactable(), !c.soldOut) << at;
    EXPECT_EQ(d->shopCollectedImage->activeSelf(), c.soldOut) << at;
    EXPECT_EQ(d->unitInfoParent->activeSelf(), !c.soldOut) << at;
    EXPECT_EQ(d->purchaseLimitParent->activeSelf(), !c.limitText.empty()) << at;
    if (!c.limitText.empty()) {
      EXPECT_EQ(d->purchaseLimitText->text(), c.limitText) << at;
    }
  }
  EXPECT_EQ(d->dealPrice->color(), kFreeColour);
  // A gold offer: the plain number, and its sold-out state keeps the button off.
  d->SetShopResourceFields(0, Offer(0, 0, 0, 12345));
  EXPECT_EQ(d->dealPrice->text(), "12345");
  d->SetShopResourceFields(1, Offer(0, 1, 1, 40));
  EXPECT_EQ(d->dealPrice->text(), "<size=45> PURCHASED</size>");
  EXPECT_FALSE(d->buyOfferButton->interactable());
}

TEST(ThemedShopDeal, CardProgressStates) {
  ShopWorld w;
  w.pieceCost = 10;
  w.upgradeGold = 100;
  auto* d = LiveOpsUnitCardDeal::Create(*w.ui.root, "Deal", &w.content);
  struct Case {
    CardState card;
    int64_t gold;
    std::string text;
    float fill;
    bool arrow, shine;
  };
  const std::vector<Case> cases = {
      {{.rank = 12, .pieces = 40}, 1000, "MAX", 0, false, false},
      {{.rank = 1, .startingRank = 1, .pieces = 0}, 1000, "NEW", 1, false, false},
      {{.rank = 3, .startingRank = 1, .pieces = 10}, 100, "10/10", 1, true, true},
      {{.rank = 3, .startingRank = 1, .pieces = 10}, 99, "10/10", 1, true, false},  // one gold short
      {{.rank = 3, .startingRank = 1, .pieces = 4}, 1000, "4/10", 0.4f, false, false},
  };
  for (const auto& c : cases) {
    w.cards["unit_ice"] = c.card;
    w.gold = c.gold;
    d->SetShopDealUnitFields(0, Offer(3, 0, 0, 60, "unit_ice"));
    EXPECT_EQ(d->cardText->text(), c.text) << c.text << " " << c.gold;
    EXPECT_FLOAT_EQ(d->progress.fill, c.fill) << c.text;
    EXPECT_EQ(d->upgradeArrow->activeSelf(), c.arrow) << c.text << " " << c.gold;
    EXPECT_EQ(d->barShine->activeSelf(), c.shine) << c.text << " " << c.gold;
  }
  // A hero shows its frame; a unit does not.
  w.cards["hero_freezer"] = CardState{.rank = 2, .startingRank = 1, .pieces = 1};
  d->SetShopDealUnitFields(0, Offer(4, 0, 0, 150, "hero_freezer"));
  EXPECT_TRUE(d->background->activeSelf());
  d->SetShopDealUnitFields(0, Offer(3, 0, 0, 60, "unit_ice"));
  EXPECT_FALSE(d->background->activeSelf());
}

// ---- Collection offers ----

GemOffer Gems(int32_t index, int32_t price, std::vector<core::GameModeEventReward> rewards) {
  GemOffer o;
  o.offerIndex = index;
  o.price = price;
  o.name = "Box " + std::to_string(index);
  o.assetRef = "tlo_offer_" + std::to_string(index);
  o.rewards = std::move(rewards);
  return o;
}

core::GameModeEventReward Ornaments(int32_t amountType, int32_t min, int32_t amount) {
  auto r = Reward(20, amount);
  r.amountType = amountType;
  r.minAmount = min;
  return r;
}

TEST(ThemedShopCollectionOffers, OneRewardBuysDirectlyABundleThroughItsPopupOnceBound) {
  ShopWorld w;
  w.gems = 60;
  auto* shop = ThematicLiveOpsShopPanel::Create(*w.ui.root, &w.content);
  std::vector<int32_t> bought;
  auto buy = [&](int32_t i) { bought.push_back(i); };
  const std::vector<GemOffer> offers = {Gems(4, 30, {Ornaments(0, 0, 2)}), Gems(7, 60, {Ornaments(0, 0, 1), Ornaments(1, 0, 3)})};
  // Bound twice: one tap buys once.
  shop->SetCanvasEnabled(true);
  shop->SetCollectionOfferItems(offers, buy);
  shop->SetCollectionOfferItems(offers, buy);
  EXPECT_FALSE(shop->collectionOfferItems[2]->gameObject().activeSelf());
  EXPECT_EQ(shop->collectionOfferItems[0]->priceText->text(), "30");
  shop->collectionOfferItems[0]->button->Press();
  EXPECT_EQ(bought, (std::vector<int32_t>{4}));
  // The bundle opens its popup first; the price is white at exactly the player's gems.
  shop->collectionOfferItems[1]->button->Press();
  auto& popup = *shop->collectionPopup;
  ASSERT_TRUE(popup.IsOpen());
  EXPECT_EQ(bought.size(), 1u);
  EXPECT_EQ(popup.priceText->color(), CollectionPurchasePopup::kWhite);
  EXPECT_EQ(popup.header->text(), "Box 7");
  EXPECT_EQ(popup.offerAmounts[1]->text(), "<size=40>x</size>0-3");
  // The paying buttons stay off until the answer.
  shop->SetPurchaseButtonsInteractable(false);
  popup.buyButton->Press();
  shop->collectionOfferItems[0]->button->Press();
  EXPECT_EQ(bought.size(), 1u);
  shop->SetPurchaseButtonsInteractable(true);
  popup.buyButton->Press();
  EXPECT_EQ(bought, (std::vector<int32_t>{4, 7}));
  shop->ClosePurchasePopups();
  EXPECT_FALSE(popup.IsOpen());
  EXPECT_FALSE(popup.offerObjects[0]->activeSelf());
}

TEST(ThemedShopCollectionOffers, PopupRowsByAmountType) {
  ShopWorld w;
  w.gems = 10;
  auto* popup = CollectionPurchasePopup::Create(*w.ui.root, &w.content, 2);
  popup->InitializePopup(Gems(0, 11, {Ornaments(0, 0, 2), Ornaments(1, 0, 5), Ornaments(2, 3, 6), Ornaments(7, 0, 9)}));
  // Four rewards for two rows: the list grows; an unknown amount type keeps its row's text.
  ASSERT_EQ(popup->offerObjects.size(), 4u);
  EXPECT_EQ(popup->offerAmounts[0]->text(), "<size=40>x</size>2");
  EXPECT_EQ(popup->offerAmounts[1]->text(), "<size=40>x</size>0-5");
  EXPECT_EQ(popup->offerAmounts[2]->text(), "<size=40>x</size>3-6");
  EXPECT_EQ(popup->offerAmounts[3]->text(), "");
  EXPECT_TRUE(popup->offerObjects[3]->activeSelf());
  EXPECT_EQ(popup->priceText->color(), kRed);
  // Reopened for a one-reward offer: the other rows stay hidden.
  popup->ClosePopup();
  popup->InitializePopup(Gems(1, 5, {Ornaments(0, 0, 1)}));
  EXPECT_TRUE(popup->offerObjects[0]->activeSelf());
  EXPECT_FALSE(popup->offerObjects[1]->activeSelf());
}

TEST(ThemedShopScreen, AGoldDealIsBoughtThroughTheConfirmationWithTheBackendsAnswer) {
  ThemedScreensFlow w;
  auto& shop = *w.shop;
  // The two unlocked offers (a unit card with a limit of 3, 500 gold) on two views; the titles and counters.
  EXPECT_EQ(shop.shopTitle->text(), "Festival Shop");
  EXPECT_EQ(shop.currencyText->text(), "40");
  ASSERT_EQ(shop.offerButtons.size(), 2u);
  EXPECT_EQ(shop.limitedUnits.count(0), 1u);
  w.m->shop().OpenPanel();
  shop.offerButtons.at(1)->Press();
  ASSERT_TRUE(shop.confirm->IsOpen());
  shop.confirm->buyButton->Press();
  EXPECT_FALSE(shop.confirm->buyButton->interactable());
  shop.confirm->buyButton->Press();
  w.Settle();
  EXPECT_EQ(w.f.world.backend->CountRequests("/api/user/events/thematic-liveops/shop/currency-offer"), 1u);
  EXPECT_EQ(shop.currencyText->text(), "0");
  EXPECT_FALSE(shop.confirm->IsOpen());
  ASSERT_FALSE(w.grant->grants.empty());
  EXPECT_EQ(w.grant->grants.back().source, "Live Ops Shop");
  // The back button hides the screen.
  shop.backButton->Press();
  EXPECT_FALSE(shop.IsOpen());
}

// ---- Navigation, rules, greeting ----

TEST(ThemedNavigation, ATapHidesTheOtherTabsThenRunsItsActions) {
  ShopWorld w;
  auto* nav = ThematicLiveOpsNavigationPanel::Create(*w.ui.root);
  nav->SetPanelEnabled(true);
  std::map<int, bool> shown;
  for (int t = 0; t < 4; ++t)
    nav->SetScreen(static_cast<ThematicLiveOpsNavigationPanel::Tab>(t), [&shown, t](bool on) { shown[t] = on; });
  int opened = 0;
  nav->SetButtonShopOnClick([&] {
    ++opened;
    shown[0] = true;
  });
  nav->SetButtonQuestOnClick(nullptr);  // given no action: the tap only switches
  shown[1] = true;
  nav->buttons[0]->Press();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(shown, (std::map<int, bool>{{0, true}, {1, false}, {2, false}, {3, false}}));
  nav->buttons[2]->Press();
  EXPECT_FALSE(shown[0]);
  nav->SetButtonsInteractable(false);
  nav->buttons[0]->Press();
  EXPECT_EQ(opened, 1);
}

TEST(ThemedRules, HintsFollowTheScrollAndReopeningStartsAtTheTop) {
  ShopWorld w;
  auto* rules = LiveOpsRulesPopup::Create(*w.ui.root, &w.content);
  rules->SetUnitImage("unit_ice");
  EXPECT_EQ(rules->unitText->text().empty(), false);
  rules->SetCanvasEnabled(true);
  auto& text = *rules->scrollRect->content.get();
  struct Case {
    float y;
    bool top, bottom;
  };
  for (const auto& c : std::vector<Case>{{0, false, true}, {400, true, true}, {800, true, false}}) {
    text.SetAnchoredPosition({0, c.y});
    rules->scrollRect->onValueChanged.Invoke({0, 0});
    EXPECT_EQ(rules->topTint->activeSelf(), c.top) << c.y;
    EXPECT_EQ(rules->bottomTint->activeSelf(), c.bottom) << c.y;
    EXPECT_EQ(rules->bottomArrow->activeSelf(), c.bottom) << c.y;
  }
  rules->closeButton->Press();
  EXPECT_FALSE(rules->IsOpen());
  rules->SetCanvasEnabled(true);
  EXPECT_EQ(text.anchoredPosition().y, 0);
  EXPECT_FALSE(rules->topTint->activeSelf());
}

TEST(ThemedGreeting, TheQueueOpensItAndGoRunsTheEventsOpening) {
  ShopWorld w;
  auto* queue = w.ui.runtime.CreateGameObject("PopUpManager")->AddComponent<menu::shell::PopUpManager>();
  queue->Build(*w.ui.root);
  auto* popup = ThematicLiveOpsStartedPopUp::Create(*w.ui.root, "ThematicLiveOpsStartedPopUp", false);
  int opened = 0;
  auto& f = queue->features;
  f.openTloStarted = [popup] { popup->OpenThematicLiveOpsStartedPopUp(); };
  f.closeTloStarted = [popup] { popup->CloseTLOStartedEventPopUp(); };
  f.openLiveOpsPanelFromMainMenu = [&] { ++opened; };
  popup->SetTimerTxt("25d 14h");
  popup->AddToPopUpManager();
  ASSERT_EQ(queue->popupsToShow.Size(), 1);
  queue->CheckNextPopup();
  ASSERT_TRUE(popup->IsOpen());
  EXPECT_EQ(popup->buttonText->text(), "Go!");
  EXPECT_EQ(popup->timerText->text(), "25d 14h");
  popup->GetGotItButton()->Press();
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_EQ(opened, 1);
  // The announcement instance is queued under its own kind; its close hides it.
  auto* announcement = ThematicLiveOpsStartedPopUp::Create(*w.ui.root, "ThematicLiveOpsAnnouncementPopUp", true);
  f.openTloAnnouncement = [announcement] { announcement->OpenThematicLiveOpsStartedPopUp(); };
  f.closeTloAnnouncement = [announcement] { announcement->CloseTLOStartedEventPopUp(); };
  announcement->AddToPopUpManager();
  queue->CheckNextPopup();
  ASSERT_TRUE(announcement->IsOpen());
  announcement->GetCloseButton()->Press();
  EXPECT_FALSE(announcement->IsOpen());
  EXPECT_EQ(opened, 1);
}

// ---- The pictures ----

bool LoadArt(mtd::test::UiWorld& ui) {
  return !!platform::render::LoadAtlasFile(platform::ui::UiSystem::Of(ui.runtime).sprites(),
                                         test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue),
                                         "art");
}

// Every reward kind the event hands out, on every tile that shows rewards,
// draws a picture the shipped art holds (an unknown sprite is a white square).
TEST(ThemedScreenPictures, EveryRewardKindDrawsAPictureOfTheShippedArt) {
  ShopWorld w;
  auto& sprites = platform::ui::UiSystem::Of(w.ui.runtime).sprites();
  // Before the art: the catalogue's names, as the lobby gives them.
  auto* bare = LiveOpsUnitCardDeal::Create(*w.ui.root, "BareDeal", &w.content);
  bare->SetShopResourceFields(0, Offer(0, 0, 0, 40));
  EXPECT_EQ(bare->priceImage->sprite(), "ThematicHardCurrency");
  ASSERT_TRUE(LoadArt(w.ui));
  // After a match the battle's pile discs answer to the catalogue's gold and gem names.
  battle::screen::BakeBattleArt(sprites);
  ASSERT_TRUE(sprites.Has(backend::lobby::ResourceManager::ReturnCurrencyIcon(true, 500)));
  w.cards["unit_ice"] = CardState{.picture = "unit_ice"};
  w.cards["hero_freezer"] = CardState{.picture = ""};  // no fragment picture in the tables
  auto chest = Reward(2, 0);
  chest.chestId = "chest_legendary";
  auto item = [](int32_t rarity) {
    auto r = Reward(20, 1);
    r.cardRarity = rarity;
    return r;
  };
  const std::vector<std::pair<const char*, core::GameModeEventReward>> kinds = {
      {"gold", Reward(0, 120)},        {"gems", Reward(1, 8)},           {"chest", chest},
      {"unit", Reward(3, 4, "unit_ice")}, {"hero", Reward(4, 2, "hero_freezer")}, {"spin token", Reward(15, 3)},
      {"soft currency", Reward(17, 2)}, {"hard currency", Reward(18, 20)}, {"pass tokens", Reward(19, 15)},
      {"silver item", item(0)},        {"golden item", item(1)},         {"diamond item", item(2)}};
  auto* slot = RewardSlot::Create(*w.ui.root, "Slot");
  auto* roulette = ThematicLiveOpsRoulettePanel::Create(*w.ui.root, &w.content, 4, 2);
  std::set<std::string> eventPictures;
  for (const auto& [kind, reward] : kinds) {
    slot->SetRewardContent(reward);
    EXPECT_TRUE(sprites.Has(slot->picture->sprite())) << kind << ": strip slot \"" << slot->picture->sprite() << "\"";
    roulette->SetMilestonePanel({reward, reward}, 0);
    EXPECT_TRUE(sprites.Has(roulette->currentMilestoneRewardImage->sprite())) << kind << ": milestone";
    EXPECT_TRUE(sprites.Has(roulette->milestoneRewardIcons[0]->sprite())) << kind << ": next milestone";
    if (reward.rewardType >= 17) eventPictures.insert(slot->picture->sprite());
    // Gold and gems are the art's, as on the rest of the shop, not the discs.
    if (reward.rewardType <= 1) {
      EXPECT_EQ(slot->picture->sprite(), reward.rewardType == 0 ? "gold" : "gems") << kind;
    }
  }
  // The event's currencies, tokens and items are told apart.
  EXPECT_EQ(eventPictures.size(), 6u) << "soft, hard, tokens and three items";

  // The shop: card and gold deals with their prices, the shipped box offers and their popup.
  auto* deal = LiveOpsUnitCardDeal::Create(*w.ui.root, "Deal", &w.content);
  for (const auto& [type, id] : std::vector<std::pair<int32_t, std::string>>{{3, "unit_ice"}, {4, "hero_freezer"}, {0, ""}}) {
    if (type == 0) deal->SetShopResourceFields(0, Offer(type, 0, 0, 40));
    else deal->SetShopDealUnitFields(0, Offer(type, 3, 0, 60, id));
    EXPECT_TRUE(sprites.Has(deal->dealBackground->sprite())) << type << " \"" << deal->dealBackground->sprite() << "\"";
    EXPECT_TRUE(sprites.Has(deal->priceImage->sprite())) << type << ": price";
    if (type == 0) {
      EXPECT_EQ(deal->dealBackground->sprite(), "gold");
    }
  }
  auto* shop = ThematicLiveOpsShopPanel::Create(*w.ui.root, &w.content);
  // The counters draw their currency's picture beside the amount.
  for (auto [type, button] : {std::pair{core::GenericRewardType::Gold, shop->goldButton},
                              std::pair{core::GenericRewardType::Gem, shop->gemButton},
                              std::pair{core::GenericRewardType::ThematicLiveOpsHardCurrency, shop->currencyButton}}) {
    shop->SetCurrencyText(type, 12);
    const platform::ui::Image* icon = nullptr;
    auto& holder = button->gameObject().transform();
    for (int c = 0; c < holder.childCount(); ++c)
      if (holder.GetChild(c)->gameObject().name == "Icon") icon = holder.GetChild(c)->gameObject().GetComponent<platform::ui::Image>();
    ASSERT_NE(icon, nullptr) << button->gameObject().name;
    EXPECT_TRUE(icon->gameObject().activeSelf()) << button->gameObject().name;
    EXPECT_TRUE(sprites.Has(icon->sprite())) << button->gameObject().name << " \"" << icon->sprite() << "\"";
  }
  std::vector<GemOffer> boxes;
  for (int32_t rarity = 0; rarity < 3; ++rarity) {
    GemOffer o;
    o.offerIndex = rarity;
    o.price = 30;
    o.assetRef = "tlo_offer_" + std::to_string(rarity);
    o.rewards = {item(rarity), item(0)};
    boxes.push_back(o);
  }
  shop->SetCollectionOfferItems(boxes, [](int32_t) {});
  std::set<std::string> boxPictures;
  for (int32_t i = 0; i < 3; ++i) {
    auto* tile = shop->collectionOfferItems[static_cast<size_t>(i)];
    EXPECT_TRUE(sprites.Has(tile->collectionImage->sprite())) << i << " \"" << tile->collectionImage->sprite() << "\"";
    EXPECT_TRUE(sprites.Has(tile->gemIcon->sprite())) << i << ": price";
    boxPictures.insert(tile->collectionImage->sprite());
  }
  EXPECT_EQ(boxPictures.size(), 3u) << "each box its own item's picture";
  shop->collectionPopup->InitializePopup(boxes[2]);
  EXPECT_EQ(shop->collectionPopup->offerImage->sprite(), shop->collectionOfferItems[2]->collectionImage->sprite());

  // The collection screen: each box and its ornaments in its rarity's item picture.
  auto* collection = ThematicLiveOpsCollectionPanel::Create(*w.ui.root);
  std::set<std::string> giftPictures;
  for (int32_t rarity = 0; rarity < 3; ++rarity) {
    const auto* box = collection->Box(rarity);
    EXPECT_TRUE(sprites.Has(box->giftSprite())) << rarity << " \"" << box->giftSprite() << "\"";
    EXPECT_EQ(box->ornamentSprite(), box->giftSprite()) << rarity;
    giftPictures.insert(box->giftSprite());
  }
  EXPECT_EQ(giftPictures.size(), 3u) << "silver, gold and diamond boxes";

  // The started popup: the emote from the art, a hero the tables lack hidden and the unit centred.
  auto* greeting = ThematicLiveOpsStartedPopUp::Create(*w.ui.root, "Greeting", false);
  greeting->SetHeroRewardImag("");
  greeting->SetUnitRewardImage("unit_ice");
  greeting->OpenThematicLiveOpsStartedPopUp();
  EXPECT_TRUE(sprites.Has(greeting->emoteImage->sprite()));
  for (auto* image : greeting->rewardImages)
    if (image->gameObject().activeSelf()) {
      EXPECT_TRUE(sprites.Has(image->sprite())) << image->gameObject().name;
    }
  EXPECT_FALSE(greeting->rewardImages[1]->gameObject().activeSelf());
  EXPECT_EQ(platform::ui::Rt(greeting->rewardImages[2]->gameObject()).anchoredPosition().x, 0);
}

}  // namespace
}  // namespace menu::liveops
