// The shop's tiles: the deal price rule, deal states and their collected
// look, one running timer on the ad chest, the card progress group, the gem
// pack's double offer, the roulette strip (its drift and drag), and one
// action per buy button.
#include "menu/economy/shop_tiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "menu/liveops/robust_event_panels.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "tests/support/ui/ui_driver.h"

#include "platform/ui/graphic.h"
#include "platform/ui/ui_system.h"

#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/menu/economy/shop_world.h"

namespace menu::economy {

using menu::economy::CardProgress;
using menu::economy::CardState;
using menu::economy::DealPrice;
using menu::economy::PriceOf;
using menu::economy::ProgressOf;
using menu::economy::ShopChest;
using menu::economy::ShopDealResource;
using menu::economy::ShopDealUnit;
using menu::economy::ShopGem;
using menu::economy::ShopGold;
using menu::economy::ShopRoulette;
using menu::economy::kFreeColour;
using menu::economy::kGrayColour;
using menu::economy::kRed;
namespace {

using testing::Lower;
using testing::ShopWorld;

// The helper fills the unit, hero and chest ids whatever the reward type, so a tile finds the one
// it reads. A test that shows a card must put it in `w.cards` under these same ids.
core::ItemData Deal(int32_t type, int32_t gold, int32_t gem, int32_t amount = 1, bool claimed = false) {
  core::ItemData d;
  d.RewardType = type;
  d.RewardAmount = amount;
  d.GoldPrice = gold;
  d.GemPrice = gem;
  d.isClaimed = claimed;
  d.UnitCardID = "unit_archer";
  d.HeroCardID = "hero_freezer";
  d.ChestID = "chest_silver";
  return d;
}

// The match is exact on four channels, alpha included: it suits a colour assigned from a constant,
// and could fail for one blended on the way.
bool Same(platform::Color a, platform::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST(ShopTilesTest, TheDealPriceRule) {
  struct Case {
    int32_t gold, gem;
    bool isGem;
    int32_t price;
  } cases[] = {{200, 0, false, 200}, {0, 30, true, 30}, {0, 0, true, 0}, {0, -5, false, 0}, {50, 20, false, 50}};
  for (const auto& c : cases) {
    // A gold price above zero wins, so 50/20 costs 50 gold. Without one the deal is in gems, and
    // 0/0 is a gem deal at price 0. A gem price of -5 falls back to a gold deal at 0.
    const DealPrice p = PriceOf(Deal(0, c.gold, c.gem));
    EXPECT_EQ(p.isGem, c.isGem) << c.gold << "/" << c.gem;
    EXPECT_EQ(p.price, c.price) << c.gold << "/" << c.gem;
  }
}

TEST(ShopTilesTest, AResourceDealShowsFreePricedAndClaimedStatesAndItsCollectedWord) {
  ShopWorld w;
  auto* tile = ShopDealResource::Create(*w.ui.root, "Deal", &w.content);
  struct Case {
    core::ItemData deal;
    std::string price, amount;
    bool icon, free;
  } cases[] = {
      {Deal(0, 0, 0, 1), "free", "", false, true},
      {Deal(0, 0, -5, 100), "free", "100", false, true},
      {Deal(1, 200, 0, 30), "200", "30", true, false},
      {Deal(2, 0, 30, 1, true), "<size=45> purchased</size>", "", false, false},
      {Deal(2, 0, 0, 2, true), "<size=45> claimed</size>", "2", false, false},
  };
  for (const auto& c : cases) {
    // One tile takes the cases in turn, so a call has to undo what the last one left: the third
    // case turns the price icon on and the fourth must turn it off again.
    tile->SetShopResourceFields(true, c.deal, 0);
    EXPECT_EQ(Lower(tile->dealPrice->text()), c.price);
    // An amount of 1 leaves the text empty, while 2, 30 and 100 are printed.
    EXPECT_EQ(tile->dealAmount->text(), c.amount);
    EXPECT_EQ(tile->priceImage->gameObject().activeSelf(), c.icon) << c.price;
    // The free colour needs a zero price and an unclaimed deal: the last case costs nothing
    // either, but is claimed and must not show it.
    EXPECT_EQ(Same(tile->dealPrice->color(), kFreeColour), c.free) << c.price;
    EXPECT_EQ(tile->shopCollectedImage->activeSelf(), c.deal.isClaimed);
    EXPECT_EQ(tile->buyDailyResourceButton->interactable(), !c.deal.isClaimed);
  }
  // The collected mark is a drawn picture, not a plain square.
  const std::string mark = tile->shopCollectedImage->GetComponent<platform::ui::Image>()->sprite();
  EXPECT_TRUE(platform::ui::UiSystem::Of(w.ui.runtime).sprites().Has(mark)) << mark;
  // Collected in place: a free deal reads CLAIMED, a bought one PURCHASED, both greyed.
  tile->SetShopResourceFields(true, Deal(0, 0, 0), 0);
  // No deal is passed here, so the tile picks the word from the price it was last given: 0/0 reads
  // CLAIMED, and 200 gold further down reads PURCHASED.
  tile->OnItemCollected();
  EXPECT_EQ(tile->dealPrice->text(), "<size=45> CLAIMED</size>");
  EXPECT_TRUE(Same(tile->dealImage->tint(), kGrayColour));
  EXPECT_TRUE(Same(tile->shopDealBackground->tint(), kGrayColour));
  tile->SetShopResourceFields(true, Deal(1, 200, 0), 0);
  tile->OnItemCollected();
  EXPECT_EQ(tile->dealPrice->text(), "<size=45> PURCHASED</size>");
  EXPECT_FALSE(tile->buyDailyResourceButton->interactable());
  // Locked: the arena it opens on, and no button.
  tile->SetShopResourceFields(false, Deal(1, 200, 0), 4);
  EXPECT_EQ(Lower(tile->lockedText->text()), "unlocks on arena 4");
  EXPECT_FALSE(tile->priceSection->activeSelf());
  EXPECT_FALSE(tile->buyDailyResourceButton->interactable());
}

TEST(ShopTilesTest, ABuyButtonRunsOnlyItsLastActionAndACollectedDealNone) {
  ShopWorld w;
  auto* tile = ShopDealResource::Create(*w.ui.root, "Deal", &w.content);
  tile->SetShopResourceFields(true, Deal(1, 200, 0), 0);
  std::vector<std::string> runs;
  tile->SetOnClick([&] { runs.push_back("first"); });
  // Setting an action replaces the one before. If it were added instead, a tile filled twice would
  // act twice on one tap.
  tile->SetOnClick([&] { runs.push_back("second"); });
  w.ui.driver->Step();
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/Deal/BuyButton"));
  EXPECT_EQ(runs, std::vector<std::string>{"second"});
  tile->OnItemCollected();
  // The result of this tap is left unchecked, since collecting has switched the button off; the
  // proof is that `runs` still holds its single entry.
  w.ui.driver->Tap("Canvas/Deal/BuyButton");
  EXPECT_EQ(runs.size(), 1u);
}

TEST(ShopTilesTest, TheAdChestRunsOneTimerHoweverOftenItIsSetAndReturnsTheAdAtTheEnd) {
  ShopWorld w;
  auto* chest = ShopChest::Create(*w.ui.root, "AdChest", &w.content);
  // Epoch milliseconds, so five seconds ahead. It has to be set before `SetChestFields`, which is
  // passed no time and takes it from the user.
  w.user->dailyShopChestRefreshTime = w.now + 5'000;
  chest->SetChestFields(true, core::ChestName::Gold, "chest_gold", "", 0, 0, true);
  chest->SetChestFields(true, core::ChestName::Gold, "chest_gold", "", 0, 0, true);
  // The third start of the same countdown. It must take the place of the running one, or the time
  // left would drop several seconds in each second.
  chest->SetAdChestOnCountdown(w.now + 5'000);
  EXPECT_FALSE(chest->adParent->activeSelf());
  EXPECT_TRUE(chest->countdownText->gameObject().activeSelf());
  EXPECT_FALSE(chest->priceSection->activeSelf());
  // `Run` makes this 181 frames, just past three seconds, so the third tick has fallen: 5000 - 3 x
  // 1000 = 2000. `w.now` stands still meanwhile, so the countdown goes by frame time, not by the
  // epoch clock.
  w.Run(3.02f);
  EXPECT_EQ(chest->timeLeftTillRefresh, 2'000);  // one tick a second, not two or three
  // Switched off by hand so that the check after the end proves something: the end of the
  // countdown itself has to switch the button back on. Three more seconds bring the total to about
  // six, past the timer's five.
  chest->SetButtonClickable(false);
  w.Run(3.0f);
  EXPECT_FALSE(chest->CountdownRunning());
  EXPECT_TRUE(chest->adParent->activeSelf());
  EXPECT_FALSE(chest->countdownText->gameObject().activeSelf());
  EXPECT_TRUE(chest->buyChestButton->interactable());
  // A refresh time already past: the advert at once, no countdown.
  w.user->dailyShopChestRefreshTime = w.now - 1;
  chest->SetChestFields(true, core::ChestName::Gold, "chest_gold", "", 0, 0, true);
  EXPECT_TRUE(chest->adParent->activeSelf());
  EXPECT_FALSE(chest->CountdownRunning());
}

TEST(ShopTilesTest, TheChestDiscountBadgeFollowsTheRunningDiscount) {
  ShopWorld w;
  auto* chest = ShopChest::Create(*w.ui.root, "Chest", &w.content);
  std::optional<int32_t> discount = 20;
  // The lambda holds `discount` by reference, so the `reset()` below changes what the tile reads
  // when its fields are next set. An empty optional means no discount.
  w.content.chestDiscount = [&] { return discount; };
  chest->SetChestFields(true, core::ChestName::Gold, "chest_gold", "Gold", 120, 0, false);
  EXPECT_TRUE(chest->chestDiscountBadge->activeSelf());
  EXPECT_EQ(chest->chestDiscountBadgeText->text(), "20% Discount");
  // The tile prints the price it was given and does not take the 20% off itself, which would make
  // it 96.
  EXPECT_EQ(chest->dealPrice->text(), "120");
  EXPECT_EQ(chest->dealImage->sprite(), "icon_chest_gold");
  discount.reset();
  chest->SetChestFields(true, core::ChestName::Gold, "chest_gold", "Gold", 150, 0, false);
  EXPECT_FALSE(chest->chestDiscountBadge->activeSelf());
}

TEST(ShopTilesTest, CardProgressReadsMaxNewPiecesAndTheUpgradeState) {
  struct Case {
    const char* name;
    CardState card;
    int32_t cost;
    bool gold;
    std::string text;
    float fill;
    bool green, arrow, animated;
  } cases[] = {
      {"max whatever its pieces", {.rank = 12, .pieces = 400}, 10, true, "max", 0, false, false, false},
      {"new", {.rank = 0, .startingRank = 0, .pieces = 0}, 10, true, "new", 1, false, false, false},
      {"a summoned hero with no pieces is owned", {.isHero = true, .rank = 0, .summoned = true}, 10, true, "0/10", 0,
       false, false, false},
      {"pieces short", {.rank = 2, .pieces = 5}, 10, true, "5/10", 0.5f, false, false, false},
      {"upgradable", {.rank = 2, .pieces = 10}, 10, true, "10/10", 1, true, true, true},
      {"one gold short", {.rank = 2, .pieces = 10}, 10, false, "10/10", 1, true, true, false},
      {"no cost cell", {.rank = 2, .pieces = 3}, 0, true, "3/0", 1, true, true, true},
  };
  for (const auto& c : cases) {
    // The fill is pieces over cost, 5/10 = 0.5. A cost of 0 counts as met, so 3/0 is full and
    // upgradable. Gold decides the animation alone: one gold short, the green bar and the arrow
    // stay. A full bar does not by itself mean an upgrade, since a new card has fill 1 without
    // green.
    const CardProgress p = ProgressOf(c.card, c.cost, c.gold);
    EXPECT_EQ(Lower(p.text), c.text) << c.name;
    EXPECT_FLOAT_EQ(p.fill, c.fill) << c.name;
    EXPECT_EQ(p.green, c.green) << c.name;
    EXPECT_EQ(p.arrow, c.arrow) << c.name;
    EXPECT_EQ(p.animated, c.animated) << c.name;
  }
}

TEST(ShopTilesTest, AUnitDealShowsItsCardWithProgressAndAHeroDealItsFrame) {
  ShopWorld w;
  w.cards["unit_archer"] = {.name = "Archer", .picture = "archer", .rarity = core::Rarity::Legendary, .rank = 12};
  w.cards["hero_freezer"] = {.name = "Freezer", .picture = "freezer_shard", .rank = 1, .pieces = 4};
  auto* tile = ShopDealUnit::Create(*w.ui.root, "Deal", &w.content);
  tile->SetShopDealUnitFields(true, Deal(3, 0, 0, 1), 0);
  // Unlike the resource tile, this one prints an amount of 1.
  EXPECT_EQ(tile->dealAmount->text(), "<size=45>x</size><size=60>1</size>");
  EXPECT_EQ(Lower(tile->cardText->text()), "max");
  EXPECT_FLOAT_EQ(tile->pieceFillImage->fillAmount(), 0);
  EXPECT_TRUE(tile->legendaryCardGlow->activeSelf());
  EXPECT_FALSE(tile->background->activeSelf());
  EXPECT_EQ(Lower(tile->dealPrice->text()), "free");
  tile->SetShopDealUnitFields(true, Deal(4, 0, 12500, 3), 0);
  EXPECT_TRUE(tile->background->activeSelf());
  EXPECT_FALSE(tile->legendaryCardGlow->activeSelf());
  // The hero's 4 pieces stand over the 10 that `ShopWorld::pieceCost` gives for any card.
  EXPECT_EQ(tile->cardText->text(), "4/10");
  EXPECT_EQ(tile->dealPrice->text(), "12 500");
  EXPECT_EQ(tile->priceImage->sprite(), "GemStandartIcon");
  EXPECT_EQ(tile->dealBackground->sprite(), "freezer_shard");
  tile->OnItemCollected();
  EXPECT_FALSE(tile->unitInfoParent->activeSelf());
  EXPECT_EQ(tile->dealPrice->text(), "<size=45> PURCHASED</size>");
}

TEST(ShopTilesTest, TheGemPackShowsTheDoubleOfferAndTheGoldPackItsGroupedAmount) {
  ShopWorld w;
  auto* gem = ShopGem::Create(*w.ui.root, "Gem");
  // The first argument turns the offer on: 2 x 6000 is shown as 12 000, the thousands split by a
  // space, while the amount before the deal stays ungrouped.
  gem->SetShopGemFields(true, 6000, 1);
  EXPECT_EQ(gem->dealAmount->text(), "12 000");
  EXPECT_EQ(gem->beforeDealText->text(), "6000");
  EXPECT_TRUE(gem->dealBadge->activeSelf());
  gem->SetShopGemFields(false, 12500, 1);
  EXPECT_EQ(gem->dealAmount->text(), "<size=65>12 500</size>");
  EXPECT_FALSE(gem->dealBadge->activeSelf());
  EXPECT_FALSE(gem->beforeDealText->gameObject().activeSelf());
  auto* gold = ShopGold::Create(*w.ui.root, "Gold");
  gold->SetShopGoldFields(10000, 500);
  EXPECT_EQ(gold->dealAmount->text(), "10 000");
  EXPECT_EQ(gold->dealPrice->text(), "500");
}

TEST(ShopTilesTest, TheRouletteStripShowsItsFirstRewardsAndTheGemPriceColour) {
  ShopWorld w;
  // Three slots for four rewards: index 2 shows 100 x 3 = 300, and the fourth reward has no slot
  // at the start.
  auto* roulette = ShopRoulette::Create(*w.ui.root, "Roulette", 3);
  std::vector<core::lobby::RouletteReward> rewards(4);
  for (int i = 0; i < 4; ++i) rewards[static_cast<size_t>(i)].reward.amount = 100 * (i + 1);
  roulette->Initialize(rewards, false, 20);
  EXPECT_EQ(roulette->spinRewardObjects[2]->amount->text(), "300");
  EXPECT_EQ(roulette->gemCostText->text(), "20");
  EXPECT_TRUE(roulette->timerParent->activeSelf());
  roulette->SetGemTextColor(false);
  EXPECT_TRUE(Same(roulette->gemCostText->color(), kRed));
  // The flag picks between two states that exclude each other: true shows the advert and hides the
  // timer, false the reverse.
  roulette->SetRouletteState(true, 30);
  EXPECT_TRUE(roulette->adStateParent->activeSelf());
  EXPECT_FALSE(roulette->timerParent->activeSelf());
  // Fewer rewards than slots: the rest are hidden.
  rewards.resize(2);
  roulette->Initialize(rewards, true, 30);
  EXPECT_FALSE(roulette->spinRewardObjects[2]->gameObject().activeSelf());
}

// The strip's slots, by their screen x, left to right.
std::vector<float> SlotXs(const ShopRoulette& r) {
  std::vector<float> xs;
  for (auto* slot : r.spinRewardObjects) xs.push_back(platform::ui::Rt(slot->gameObject()).ScreenRect().center().x);
  // A slot that leaves on the left returns on the right, so the order of `spinRewardObjects` stops
  // matching the screen. Once sorted, an index means a place from the left, not a fixed slot.
  std::sort(xs.begin(), xs.end());
  return xs;
}

// The strip sits inside a scrolling page because a drag on it may belong to either: sideways to
// the strip, up or down to the page. The content is 3000 tall in a view of 1920, which leaves 1080
// to scroll.
struct RouletteStrip {
  RouletteStrip() {
    auto& view = platform::ui::Rt(*w.ui.Add("Page", {1080, 1920}));
    content = &platform::ui::Rt(*w.ui.Add("Content", {1080, 3000}, {}, &view));
    scroll = &platform::ui::AddPageScroll(view, *content);
    roulette = ShopRoulette::Create(*content, "Roulette", 6);
    std::vector<core::lobby::RouletteReward> rewards(6);
    for (int i = 0; i < 6; ++i) rewards[static_cast<size_t>(i)].reward.amount = 100 * (i + 1);
    roulette->Initialize(rewards, false, 20);
  }
  float Centre() const { return platform::ui::Rt(roulette->scroll->gameObject()).ScreenRect().center().x; }
  ShopWorld w;
  platform::ui::RectTransform* content = nullptr;
  platform::ui::ScrollRect* scroll = nullptr;
  ShopRoulette* roulette = nullptr;
};

TEST(ShopTilesTest, TheRouletteStripDriftsLeftWithoutEndAndKeepsItsSlotsInARow) {
  RouletteStrip s;
  const auto start = SlotXs(*s.roulette);
  // `front()` and `back()` are undefined on an empty vector, so the count is asserted before they
  // are used.
  ASSERT_EQ(start.size(), 6u);
  // Centred in its window, a slot's width apart.
  EXPECT_NEAR(start.front() + start.back(), 2 * s.Centre(), 1);
  s.w.Run(0.5f);
  const auto later = SlotXs(*s.roulette);
  // Thirty frames move the row by 50, a drift of about 100 a second. Comparing place by place
  // works this early because no slot has gone round yet.
  for (size_t i = 0; i < later.size(); ++i) EXPECT_NEAR(later[i], start[i] - 50, 2) << "slot " << i;
  // Twenty seconds take it round the row a few times: a slot leaving on the
  // left came back on the right, the row unbroken and every slot shown.
  s.w.Run(20);
  // At that speed twenty seconds cover about 2000, a little over two lengths of the row (6 x 160 =
  // 960).
  const auto round = SlotXs(*s.roulette);
  for (size_t i = 1; i < round.size(); ++i) EXPECT_NEAR(round[i] - round[i - 1], 160, 1) << "gap " << i;
  // 480 is half the row's length. A slot must go round before its centre is further left than
  // that, with 2 of slack; on the right one more slot's width is allowed.
  EXPECT_GE(round.front(), s.Centre() - 480 - 2);
  EXPECT_LE(round.back(), s.Centre() + 480 + 160);
  for (auto* slot : s.roulette->spinRewardObjects) EXPECT_TRUE(slot->gameObject().activeSelf());
  EXPECT_EQ(s.roulette->scroll->velocity.x, -menu::liveops::InfiniteScroll::kIdleSpeed);
}

TEST(ShopTilesTest, ASlotGoesRoundOnlyOutOfTheWindowsViewHoweverFewTheRewards) {
  for (int count : {6, 4, 2}) {
    RouletteStrip s;
    std::vector<core::lobby::RouletteReward> rewards(static_cast<size_t>(count));
    // This fills the six-slot strip again. With fewer rewards the later slots are hidden, so the
    // loop below reads just the first `count`.
    s.roulette->Initialize(rewards, false, 20);
    const platform::ui::Rect window = platform::ui::Rt(s.roulette->scroll->gameObject()).ScreenRect();
    // A slot spans 75 to either side of its centre. It is out of view when its right edge is left
    // of the window or its left edge is beyond it, give or take 1.
    auto hidden = [&](float x) { return x + 75 <= window.x + 1 || x - 75 >= window.xMax() - 1; };
    std::vector<float> last;
    for (int frame = 0; frame < 600; ++frame) {
      // Positions are kept by slot and not taken from `SlotXs`, whose sorting would lose which
      // slot jumped.
      std::vector<float> now;
      for (int i = 0; i < count; ++i)
        now.push_back(platform::ui::Rt(s.roulette->spinRewardObjects[static_cast<size_t>(i)]->gameObject()).ScreenRect().center().x);
      // `last` is empty on the first frame, so nothing is compared then. Later the drift is under
      // 2 a frame, so a step above 50 means the slot went round, and both its old and new place
      // must be hidden.
      for (size_t i = 0; i < last.size(); ++i)
        if (std::abs(now[i] - last[i]) > 50) {
          EXPECT_TRUE(hidden(last[i]) && hidden(now[i])) << count << " rewards: slot " << i << " jumped " << last[i]
                                                          << " -> " << now[i] << " in view";
        }
      last = now;
      s.w.ui.driver->Step();
    }
  }
}

TEST(ShopTilesTest, AFingerDragsTheRouletteStripAndItSettlesBackIntoItsDrift) {
  RouletteStrip s;
  // The reference stays with one slot through the drag, so its own movement can be measured.
  auto& first = platform::ui::Rt(s.roulette->spinRewardObjects[0]->gameObject());
  const float before = first.ScreenRect().center().x;
  const auto from = platform::ui::Rt(s.roulette->scroll->gameObject()).ScreenRect().center();
  s.w.ui.driver->DragAt(from, from + platform::Vector2{240, 0}, 8);
  // The strip followed the finger (a few frames of drift aside) ...
  EXPECT_NEAR(first.ScreenRect().center().x, before + 240, 30);
  // ... and the release flung it on to the right, faster than its drift.
  EXPECT_GT(s.roulette->scroll->velocity.x, menu::liveops::InfiniteScroll::kIdleSpeed);
  s.w.Run(4);
  // Exact equality: within these 240 frames the fling must have died away completely, not merely
  // slowed down.
  EXPECT_EQ(s.roulette->scroll->velocity.x, -menu::liveops::InfiniteScroll::kIdleSpeed);
  const auto xs = SlotXs(*s.roulette);
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 160, 1) << "gap " << i;
}

TEST(ShopTilesTest, AnUpwardDragOnTheRouletteStripScrollsTheShopPage) {
  RouletteStrip s;
  const float pageY = s.content->anchoredPosition().y;
  const auto from = platform::ui::Rt(s.roulette->scroll->gameObject()).ScreenRect().center();
  s.w.ui.driver->DragAt(from, from + platform::Vector2{0, 300}, 8);
  EXPECT_GT(std::abs(s.content->anchoredPosition().y - pageY), 100) << "the page did not scroll";
  // The strip must be at exactly its idle speed, so even a small share of the drag reaching it
  // would show.
  EXPECT_EQ(s.roulette->scroll->velocity.x, -menu::liveops::InfiniteScroll::kIdleSpeed) << "the strip took the drag";
}

}  // namespace
}  // namespace menu::economy
