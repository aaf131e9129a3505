// The purchase confirmation: the grouped price and its colour against the
// player's currency, the reward area of each form (the hero frame reset, a
// chest's amount and info button), the card's upgrade state, and one buy
// action per opening.
#include "menu/economy/shop_confirm_purchase.h"

#include <gtest/gtest.h>

#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/menu/economy/shop_world.h"

namespace menu::economy {

using menu::economy::CardState;
using menu::economy::ShopConfirmPurchase;
namespace {

using core::GenericRewardType;
using testing::Lower;
using testing::ShopWorld;

// Test world holding one popup for the whole test, so what one form left behind is still there
// when the next is set. Gold, gems and cards are plain fields that a test writes before calling
// SetConfirmPurchaseFields, and the checks then read the popup's public widgets. The swipe hook
// captures this world's address, so the world must stay where it was built.
struct ConfirmWorld : ShopWorld {
  ConfirmWorld() {
    popup = ShopConfirmPurchase::Create(*ui.root, "Confirm", &content);
    popup->enableMainMenuSwipe = [this](bool on) { swipe = on; };
  }
  // Tells red from white by the green channel, since both colours have full red. Only a green of
  // exactly 0 counts as red.
  bool Red() const { return popup->buyButtonPriceText->color().g == 0; }
  ShopConfirmPurchase* popup = nullptr;
  // Starts true, so a false after opening proves that the hook ran.
  bool swipe = true;
};

// The pairs sit on the boundary: 12500 held for a price of 12500 stays white, 12499 turns red.
// They also fix where grouping starts, as 9999 has no space and 12500 becomes "12 500".
TEST(ShopConfirmPurchaseTest, ThePriceIsGroupedAndTurnsRedOnlyBelowThePrice) {
  ConfirmWorld w;
  struct Case {
    int32_t price;
    int64_t held;
    bool gems;
    std::string text;
    bool red;
  } cases[] = {{12500, 12500, true, "12 500", false}, {12500, 12499, true, "12 500", true},
               {9999, 9999, false, "9999", false}, {9999, 9998, false, "9999", true}};
  for (const auto& c : cases) {
    // The currency not in use is zeroed, so a comparison with the wrong balance would turn the
    // affordable cases red.
    w.gems = c.gems ? c.held : 0;
    w.gold = c.gems ? 0 : c.held;
    w.popup->SetConfirmPurchaseFields(GenericRewardType::Gold, c.price, 1000, c.gems);
    EXPECT_EQ(w.popup->buyButtonPriceText->text(), c.text);
    EXPECT_EQ(w.Red(), c.red) << c.price << " with " << c.held;
    EXPECT_EQ(w.popup->buyButtonPriceImage->sprite(), c.gems ? "GemIcon" : "GoldIcon");
  }
  // The themed hard currency without its amount function: white whatever is held.
  w.popup->SetConfirmPurchaseFields(GenericRewardType::Gold, 500, 10, "", 0, GenericRewardType::ThematicLiveOpsHardCurrency);
  // The last case left gems at 0, below the price of 500, so white also shows that gems do not
  // stand in for the missing amount.
  EXPECT_FALSE(w.Red());
  // One below the price of 500. The fields are set again afterwards so that the new fill sees this
  // function.
  w.popup->hardCurrencyAmount = [] { return std::optional<int64_t>(499); };
  w.popup->SetConfirmPurchaseFields(GenericRewardType::Gold, 500, 10, "", 0, GenericRewardType::ThematicLiveOpsHardCurrency);
  EXPECT_TRUE(w.Red());
}

TEST(ShopConfirmPurchaseTest, EachFormResetsWhatTheLastOneShowed) {
  ConfirmWorld w;
  // Legendary, so that the glow is on first and its absence after the gold pack means something.
  w.cards["hero_freezer"] = {.name = "Freezer", .rarity = core::Rarity::Legendary, .rank = 1, .pieces = 2};
  w.popup->SetConfirmPurchaseFields(GenericRewardType::Hero, 100, 3, "hero_freezer", true);
  EXPECT_TRUE(w.popup->heroCardBackground->activeSelf());
  EXPECT_TRUE(w.popup->legendaryGlow->activeSelf());
  EXPECT_EQ(w.popup->title->text(), "Freezer");
  EXPECT_EQ(w.popup->unitAmount->text(), "<size=55>x</size><size=65>3</size>");
  // A gold pack right after a hero deal: no hero frame, no glow, the resource view.
  w.popup->SetConfirmPurchaseFields(GenericRewardType::Gold, 60, 12500, true);
  EXPECT_FALSE(w.popup->heroCardBackground->activeSelf());
  EXPECT_FALSE(w.popup->legendaryGlow->activeSelf());
  EXPECT_FALSE(w.popup->dealUpgradeParent->activeSelf());
  // Lowercased, so the check does not depend on the title's letter case.
  EXPECT_EQ(Lower(w.popup->title->text()), "12 500 gold");
  EXPECT_EQ(w.popup->resourceAmount->text(), "12 500");
  // A chest's amount shows from 2 up, and its info button works after an earlier opening's clear.
  int infos = 0;
  for (int32_t amount : {1, 2}) {
    w.popup->RemoveAllListenersFromBuyButton();
    w.popup->SetConfirmPurchaseFields(GenericRewardType::Chest, 30, amount, "chest_silver", true);
    w.popup->SetUnitInfoOnClick([&] { ++infos; });
    w.popup->OpenConfirmPurchase();
    EXPECT_EQ(w.popup->resourceAmount->gameObject().activeSelf(), amount > 1);
    EXPECT_EQ(w.popup->title->text(), "name_chest_silver");
    w.Run(0.3f);
    ASSERT_TRUE(w.ui.driver->Tap("Canvas/Confirm/MainPopup/UnitInfoButton"));
    w.popup->CloseConfirmPurchase();
  }
  // One tap in each of two passes. Had the first pass's handler survived, the second tap would run
  // both and the count would be 3.
  EXPECT_EQ(infos, 2);
  EXPECT_TRUE(w.swipe);
}

TEST(ShopConfirmPurchaseTest, ACardShowsTheArrowGreenBarAndShineOnlyAsItsPiecesAndGoldAllow) {
  ConfirmWorld w;
  w.upgradeGold = 1000;
  // The badge level is the rank plus one, so rank 12 reads "13". At rank 3 the target is 10
  // pieces: 10/10 is enough for the arrow, while the animator and shine also need the 1000 upgrade
  // gold, so 999 keeps the arrow without them.
  struct Case {
    const char* name;
    CardState card;
    int64_t gold;
    std::string text, badge, level;
    bool animator, shine;
  } cases[] = {
      {"max", {.rank = 12, .pieces = 99}, 5000, "max", "regularLevelImage", "13", false, false},
      {"new", {.rank = 2, .startingRank = 2}, 5000, "new", "regularLevelImage", "3", false, false},
      {"pieces short", {.rank = 3, .pieces = 4}, 5000, "4/10", "regularLevelImage", "4", false, false},
      {"upgradable", {.rank = 3, .pieces = 10}, 1000, "10/10", "upgradableArrow", "4", true, true},
      {"one gold short", {.rank = 3, .pieces = 10}, 999, "10/10", "upgradableArrow", "4", false, false},
  };
  for (const auto& c : cases) {
    w.cards["unit_archer"] = c.card;
    w.gold = c.gold;
    // The price of 100 gold is covered even with 999 held, so the "one gold short" case turns on
    // the upgrade cost alone.
    w.popup->SetConfirmPurchaseFields(GenericRewardType::Unit, 100, 5, "unit_archer", false);
    EXPECT_EQ(Lower(w.popup->cardText->text()), c.text) << c.name;
    EXPECT_EQ(w.popup->levelImage->sprite(), c.badge) << c.name;
    EXPECT_EQ(w.popup->levelText->text(), c.level) << c.name;
    EXPECT_EQ(w.popup->upgradeAnimator, c.animator) << c.name;
    EXPECT_EQ(w.popup->barShine, c.shine) << c.name;
    // The bar's colour goes with the arrow, not with the gold: one gold short still expects green.
    const bool green = c.badge == "upgradableArrow";
    EXPECT_EQ(w.popup->pieceFillImage->sprite(), green ? "greenProgressBar" : "blueProgressBar") << c.name;
    // The level text sits lower but in the upgradable-with-gold case.
    EXPECT_FLOAT_EQ(platform::ui::Rt(w.popup->levelText->gameObject()).anchoredPosition().y, c.animator ? 0 : 2) << c.name;
  }
  // A card the content does not know: the rarity's generic picture and no progress.
  w.popup->SetConfirmPurchaseFields(GenericRewardType::Unit, 100, 5, "unit_unknown", false);
  // "unit_unknown" is never put into the world's cards.
  EXPECT_FALSE(w.popup->dealUpgradeParent->activeSelf());
}

TEST(ShopConfirmPurchaseTest, TheBuyButtonRunsTheLastBoundActionOnceAndGoesQuietWhileARequestRuns) {
  ConfirmWorld w;
  w.popup->SetConfirmPurchaseFields(GenericRewardType::Gold, 60, 1000, true);
  w.popup->OpenConfirmPurchase();
  EXPECT_FALSE(w.swipe);
  std::vector<std::string> runs;
  w.popup->SetBuyButtonOnClick([&] { runs.push_back("earlier"); });
  // The second binding replaces the first; if they added up, the single tap below would record
  // "earlier" as well.
  w.popup->SetBuyButtonOnClick([&] { runs.push_back("buy"); });
  w.Run(0.3f);
  ASSERT_TRUE(w.ui.driver->Tap("Canvas/Confirm/MainPopup/BuyButton"));
  EXPECT_EQ(runs, std::vector<std::string>{"buy"});
  w.popup->SetButtonsActive(false);
  // The results of these taps are ignored on purpose. What counts is their effect: no second run,
  // and the popup still open despite the tap on its close button.
  w.ui.driver->Tap("Canvas/Confirm/MainPopup/BuyButton");
  w.ui.driver->Tap("Canvas/Confirm/MainPopup/CloseButton");
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_TRUE(w.popup->IsOpen());
  // Switched back on before closing, so that the silent tap after reopening is due to the cleared
  // action and not to buttons left off.
  w.popup->SetButtonsActive(true);
  w.popup->CloseConfirmPurchase();
  EXPECT_FALSE(w.popup->IsOpen());
  EXPECT_TRUE(w.swipe);
  // Closing cleared the buy action.
  w.popup->OpenConfirmPurchase();
  w.Run(0.3f);
  w.ui.driver->Tap("Canvas/Confirm/MainPopup/BuyButton");
  EXPECT_EQ(runs.size(), 1u);
}

}  // namespace
}  // namespace menu::economy
