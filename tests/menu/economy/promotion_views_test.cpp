// The promotions' views: the value badge by the player's A/B group, the
// popup's sizes and gem price colour, the carousel's order and the opened
// promotion standing second, the mini slide taking only plain offers, and
// the shop tile's layouts, percentages, whole-gem price and refills.
#include "menu/economy/promotion_views.h"

#include <gtest/gtest.h>

#include "battle/screen/battle_art.h"
#include "menu/shell/mini_icons.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/menu/economy/shop_world.h"
#include "tests/support/source_files.h"

namespace menu::economy {

using menu::economy::PromotionCarousel;
using menu::economy::PromotionDealShopItem;
using menu::economy::PromotionMiniSlide;
using menu::economy::PromotionMiniSlideShow;
using menu::economy::PromotionPicture;
using menu::economy::PromotionPopup;
using menu::economy::UserPromotions;
namespace {

using meta::economy::PromotionLayout;
using meta::economy::PromotionPopupType;
using testing::ShopWorld;

// Builds a promotion with the fields these tests need and leaves the rest at their defaults. The
// rate of 60 and the multiplier of 3 differ so that a badge shows which one was used. The title
// starts in lower case, and the slide tests expect it capitalised: "offer archer" reads "Offer
// Archer".
UserPromotions Promotion(const std::string& id, int32_t type, int32_t priority) {
  UserPromotions p;
  p.id = id;
  p.title = "offer " + id;
  p.type = type;
  p.priority = priority;
  p.discountRate = 60;
  p.valueMultiplier = 3;
  return p;
}

// The rate needs both conditions at once, group B and the promotion value test. Everything else
// falls back to the multiplier.
TEST(PromotionViewsTest, TheValueBadgeShowsTheRateOnlyForGroupBOfThePromotionValueTest) {
  ShopWorld w;
  // The last row is the telling one: the player is in group B, but of another test, so the
  // category alone must not switch the badge.
  struct Case {
    core::ABTestField field;
    core::ABCategory category;
    bool rate;
  } cases[] = {{core::ABTestField::PROMOTION_VALUE, core::ABCategory::B, true},
               {core::ABTestField::PROMOTION_VALUE, core::ABCategory::A, false},
               {core::ABTestField::PROMOTION_VALUE, core::ABCategory::C, false},
               {core::ABTestField::PUSH_NOTIFICATION, core::ABCategory::B, false}};
  // One popup and one tile serve the four cases. The first case shows the rate and the second must
  // replace it, so a badge left over from an earlier fill would fail here.
  auto* popup = PromotionPopup::Create(*w.ui.root, &w.content);
  auto* tile = PromotionDealShopItem::Create(*w.ui.root, "Tile");
  for (const auto& c : cases) {
    // The group is set before the two fills below, which have to pick up the new values.
    w.user->AbTestField = c.field;
    w.user->AbCategory = c.category;
    const UserPromotions p = Promotion("a", 0, 1);
    popup->SetPopupFields(p);
    tile->SetPromotionItem(p, nullptr, nullptr);
    // The two forms differ in number, font size and sign: 60 in size 49 with a percent sign, or 3
    // in size 50 with an x.
    const std::string expected = c.rate ? "<size=49>60</size>% \n" : "<size=50>3</size>x \n";
    // Compares the start of the text, up to and including the line break. A shorter text makes
    // substr return what there is, so the check fails without throwing.
    EXPECT_EQ(popup->valueText->text().substr(0, expected.size()), expected);
    // The tile is held to the popup's whole text, which also covers the part after the line break.
    EXPECT_EQ(tile->valueText->text(), popup->valueText->text());
  }
}

// Checks two limits from both sides: the entry count at which the big popup widens, and the gem
// balance at which the price stops being red.
TEST(PromotionViewsTest, TheBigPopupIsNarrowBelowSixEntriesAndTheGemPriceRedBelowItsWholeGems) {
  ShopWorld w;
  auto* popup = PromotionPopup::Create(*w.ui.root, &w.content);
  // Gold, gems and tokens make three entries, so 2 chests give 5 and the narrow panel, while 3
  // chests give 6 and the wide one.
  for (int32_t chests : {2, 3}) {
    UserPromotions p = Promotion("big", 0, 1);
    p.popupType = PromotionPopupType::Big;
    p.userPromotionReward.gold = 100;
    p.userPromotionReward.gem = 10;
    p.userPromotionReward.token = 5;
    // The same chest is pushed repeatedly, and each push counts as an entry of its own. Merging
    // equal ids would leave 4 entries in both rounds, and the wide panel would not appear.
    for (int32_t i = 0; i < chests; ++i) p.userPromotionReward.userPromotionChest.push_back({"chest_silver", 1, 1});
    // The popup is reused, so the contents of the previous round are reset before the next big
    // fill.
    popup->ResetPromotionsPopupUI();
    popup->SetPopupFields(p);
    const bool few = chests + 3 < 6;
    EXPECT_EQ(popup->innerPanelLayout->sizeDelta().x, few ? 670 : 1040) << chests;
    EXPECT_EQ(popup->innerPanelLayout->anchoredPosition().x, few ? 6 : 0) << chests;
    // The height does not depend on the entry count: both rounds expect 1628, against 1372 for the
    // small popup further down.
    EXPECT_EQ(popup->panelBackgroundRT->sizeDelta().y, 1628);
    // The claim button is hidden for an offer of type 0. The type 2 offer below brings it back in
    // the same popup.
    EXPECT_FALSE(popup->claimButton->gameObject().activeSelf());
  }
  UserPromotions gem = Promotion("gem", 2, 1);
  gem.price = 99.0f;
  // One gem short, then exactly enough: a balance equal to the price already counts as affordable.
  for (int64_t held : {98, 99}) {
    // The balance changes before the fill, because the price colour is checked straight after it.
    w.gems = held;
    popup->SetPopupFields(gem);
    EXPECT_EQ(popup->gemPrice->text(), "99");
    // Looks at the green channel alone: 0 when the price is red, 1 when it is not.
    EXPECT_EQ(popup->gemPrice->color().g, held < 99 ? 0 : 1) << held;
    EXPECT_TRUE(popup->claimButton->gameObject().activeSelf());
  }
  // The small popup keeps its one row, and closing clears every slot.
  popup->SetPopupFields(Promotion("small", 0, 1));
  EXPECT_EQ(popup->panelBackgroundRT->sizeDelta().y, 1372);
  popup->ClosePromotionsPopup();
  for (auto* slot : popup->chestSlots) EXPECT_FALSE(slot->activeSelf());
}

// The displayed order is the priority order with the opened promotion moved to index 1. Below
// three promotions the carousel shows no rows.
TEST(PromotionViewsTest, TheCarouselSortsByPriorityAndPutsTheOpenedPromotionSecond) {
  ShopWorld w;
  auto* carousel = PromotionCarousel::Create(*w.ui.root, 4);
  std::vector<std::pair<std::string, std::string>> switches;
  // Records both arguments of a switch request. It refers to the local list, so that list has to
  // outlive the presses below.
  auto action = [&](std::string id, std::string product) { switches.emplace_back(id, product); };
  // Priority 5 goes in before priority 1, so the sorted result expected later cannot come from the
  // order of adding.
  carousel->AddPromotionToCarousel(Promotion("p5", 0, 5));
  carousel->AddPromotionToCarousel(Promotion("p1", 0, 1));
  carousel->InitializeCarousel(action, false);
  EXPECT_FALSE(carousel->Active());  // two promotions: no rows
  // Opening a promotion does not force the carousel to show: with two promotions it stays
  // inactive.
  carousel->OpenCarousel("p1");
  EXPECT_FALSE(carousel->Active());
  carousel->AddPromotionToCarousel(Promotion("p3", 0, 3));
  carousel->AddPromotionToCarousel(Promotion("p3", 0, 3));  // stored once
  carousel->InitializeCarousel(action, true);
  EXPECT_TRUE(carousel->Active());
  // Lower priority numbers come first. "p3" was added last and twice, yet it stands once, between
  // the other two.
  EXPECT_EQ(carousel->RowOrder(), (std::vector<std::string>{"p1", "p3", "p5"}));
  carousel->OpenCarousel("p1");
  // Taking "p1" out of p1, p3, p5 leaves p3, p5, and putting it back at index 1 gives p3, p1, p5.
  EXPECT_EQ(carousel->RowOrder(), (std::vector<std::string>{"p3", "p1", "p5"}));
  EXPECT_EQ(carousel->selectedPromotionId, "p1");
  // Opening another first: the earlier one is deselected and the first of the list leads.
  carousel->OpenCarousel("p5");
  EXPECT_EQ(carousel->RowOrder().at(1), "p5");
  // The row starts again from the priority order, not from the last row. Moving "p5" within p3,
  // p1, p5 would leave "p3" in front, while the sorted list puts "p1" there.
  EXPECT_EQ(carousel->RowOrder().at(0), "p1");
  EXPECT_FALSE(carousel->initiatedCarouselItems.at("p1")->Selected());
  // A tap on an item selects it and asks the popup's owner to switch.
  w.ui.driver->Step();
  carousel->initiatedCarouselItems.at("p3")->button->Press();
  // Exactly one request comes out, and for a promotion built by the helper both strings are its
  // id.
  EXPECT_EQ(switches, (std::vector<std::pair<std::string, std::string>>{{"p3", "p3"}}));
  // The tap only reported the wish, so the test makes the switch itself, as the popup's owner
  // would. "p5", opened before, must lose its selection.
  carousel->ChangePromotion("p3");
  EXPECT_FALSE(carousel->initiatedCarouselItems.at("p5")->Selected());
  // The selected item's width. 326.25 has an exact float value, so a plain comparison is enough.
  EXPECT_EQ(platform::ui::Rt(carousel->initiatedCarouselItems.at("p3")->gameObject()).sizeDelta().x, 326.25f);
}

// Follows the slide through its life: refused offers, one offer, two offers, one cycle of the row,
// and the release of the icon when a single offer remains.
TEST(PromotionViewsTest, TheMiniSlideTakesOnlyPlainOffersAndGoesWhenOneIsLeft) {
  ShopWorld w;
  auto* icons = w.ui.runtime.CreateGameObject("MiniIcons")->AddComponent<menu::shell::MiniIconManager>();
  icons->Build(*w.ui.root);
  auto* icon = icons->CreateIcon("Slide", menu::shell::MiniIconTypes::PromotionSlideshow);
  auto* slide = PromotionMiniSlide::Create(*icon, 3);
  // Its entries stand on the page: the icon's square draws nothing but still takes the taps.
  ASSERT_NE(icon->iconImage, nullptr);
  // Alpha 0 hides the square without deactivating it. It must stay a raycast target, or taps on
  // the side icon would find nothing to hit.
  EXPECT_EQ(icon->iconImage->color().a, 0.0f);
  EXPECT_TRUE(icon->iconImage->raycastTarget);
  int released = 0;
  slide->releaseSlideIcon = [&] { ++released; };
  // Types 1, 2 and 3 are refused without an error, so the count stays at 0. Type 0 is the one
  // accepted below.
  for (const auto& [id, type] : std::vector<std::pair<std::string, int32_t>>{{"special", 1}, {"gem", 2}, {"ability", 3}})
    slide->AddSlidablePromotion(Promotion(id, type, 1), nullptr, nullptr, "");
  EXPECT_EQ(slide->Count(), 0);
  slide->AddSlidablePromotion(Promotion("a", 0, 1), nullptr, nullptr, "1h");
  // The flag is read through the class, so it is one value shared by the slides and can carry over
  // from an earlier one. A single offer has to leave it false.
  EXPECT_FALSE(PromotionMiniSlide::PromotionMiniSlideActive);
  slide->AddSlidablePromotion(Promotion("b", 0, 2), nullptr, nullptr, "2h");
  slide->AddSlidablePromotion(Promotion("b", 0, 2), nullptr, nullptr, "2h");
  // "b" was added twice and counts once, so a repeated add is harmless.
  EXPECT_EQ(slide->Count(), 2);
  EXPECT_TRUE(PromotionMiniSlide::PromotionMiniSlideActive);
  // The cycle: 5 s still, then one step left in 0.5 s.
  w.Run(4.9f);
  EXPECT_FLOAT_EQ(slide->RowX(), 0);
  w.Run(0.7f);
  // 5.6 s have passed, which is beyond the 5.5 s of hold and move but inside the next hold, so the
  // row rests exactly one step to the left.
  EXPECT_FLOAT_EQ(slide->RowX(), -PromotionMiniSlide::kStep);
  // One offer is left, so the slide ends and hands its icon back, once.
  slide->RemoveSlidablePromotion("a");
  EXPECT_FALSE(PromotionMiniSlide::PromotionMiniSlideActive);
  EXPECT_EQ(released, 1);
}

// A promotion without a banner of its own is pictured by what it gives
// first, from the game's art; the mini slide shows that picture over the
// title, and only the title where there is none.
TEST(PromotionViewsTest, APromotionIsPicturedByItsFirstRewardAndTheMiniSlideShowsIt) {
  ShopWorld w;
  // Has to come before the atlas is loaded: the sprite table is still without the game's art, so
  // no picture can be named.
  EXPECT_EQ(PromotionPicture(Promotion("a", 0, 1)), "") << "no art loaded";
  // Taken by reference from the runtime the views run in, so the art loaded here is also what the
  // mini slide below draws from.
  auto& sprites = platform::ui::UiSystem::Of(w.ui.runtime).sprites();
  ASSERT_TRUE(platform::render::LoadAtlasFile(
      sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art"));
  using meta::economy::UserPromotionReward;
  // A reward: gold, gems and tokens, then the chests, heroes, units and random pools.
  auto reward = [](int32_t gold, int32_t gems, int32_t tokens, std::vector<meta::economy::UserPromotionChests> chests,
                   std::vector<meta::economy::UserPromotionCards> heroes,
                   std::vector<meta::economy::UserPromotionCards> units,
                   std::vector<meta::economy::UserPromotionRandomUnits> pools) {
    UserPromotionReward r;
    r.gold = gold;
    r.gem = gems;
    r.token = tokens;
    r.userPromotionChest = std::move(chests);
    r.userPromotionHeroes = std::move(heroes);
    r.userPromotionUnits = std::move(units);
    r.userPromotionRandomUnits = std::move(pools);
    return r;
  };
  // The rows give the order of choice: the promotion's own mini icon if the art has it, then a
  // named unit, hero, chest or pool unit ahead of gems and gold. In the first row the unit entry
  // with an empty id is passed over for "unit_archer".
  const struct {
    const char* what;
    UserPromotionReward reward;
    std::string miniIcon, picture;
  } cases[] = {
      {"a named unit before the rest",
       reward(500, 10, 0, {{"chest_silver", 1, 1}}, {}, {{"", 5, 2}, {"unit_archer", 20, -1}}, {}), "", "unit_archer"},
      {"a hero", reward(10, 0, 0, {}, {{"hero_freezer", 1, -1}}, {}, {}), "", "hero_freezer"},
      {"a chest before gems and gold", reward(500, 10, 0, {{"chest_silver", 1, 1}}, {}, {}, {}), "", "chest_silver"},
      {"a random pool's unit", reward(1, 0, 0, {}, {}, {}, {{{"unit_cobra", "unit_archer"}, 1, 3}}), "", "unit_cobra"},
      {"gems before gold", reward(2000, 1, 0, {}, {}, {}, {}), "", "gems"},
      {"gold", reward(2000, 0, 0, {}, {}, {}, {}), "", "gold"},
      {"tokens", reward(0, 0, 5, {}, {}, {}, {}), "", "tokens"},
      {"nothing", {}, "", ""},
      {"its own mini icon", reward(2000, 0, 0, {}, {}, {}, {}), "unit_cobra", "unit_cobra"},
      {"a mini icon the art lacks", reward(2000, 0, 0, {}, {}, {}, {}), "banner_missing", "gold"},
  };
  for (const auto& c : cases) {
    UserPromotions p = Promotion("a", 0, 1);
    p.userPromotionReward = c.reward;
    p.miniIcon = c.miniIcon;
    EXPECT_EQ(PromotionPicture(p), c.picture) << c.what;
    // Where a picture is expected, its name must also exist in the loaded art, so a renamed sprite
    // shows up here. The empty name is not looked up.
    if (!c.picture.empty()) {
      EXPECT_TRUE(sprites.Has(c.picture)) << c.what;
    }
  }

  auto* icons = w.ui.runtime.CreateGameObject("MiniIcons")->AddComponent<menu::shell::MiniIconManager>();
  icons->Build(*w.ui.root);
  auto* slide = PromotionMiniSlide::Create(*icons->CreateIcon("Slide", menu::shell::MiniIconTypes::PromotionSlideshow), 2);
  UserPromotions archer = Promotion("archer", 0, 1), empty = Promotion("empty", 0, 2);
  archer.userPromotionReward.userPromotionUnits = {{"unit_archer", 20, -1}};
  slide->AddSlidablePromotion(archer, nullptr, nullptr, "2d");
  slide->AddSlidablePromotion(empty, nullptr, nullptr, "3d");
  ASSERT_EQ(slide->pooledIcons.size(), 2u);
  for (auto* entry : slide->pooledIcons) {
    // The entries are told apart by their text, so the test does not depend on which pooled icon
    // got which promotion. The title is capitalised, and the time left stands on the second line.
    const bool isArcher = entry->text() == "Offer Archer\n2d";
    ASSERT_TRUE(isArcher || entry->text() == "Offer Empty\n3d") << entry->text();
    // The picture is the entry's first child. It exists even for the promotion without one, where
    // it is merely inactive, and a new child placed before it would break this lookup.
    const auto* picture = entry->gameObject().transform().GetChild(0)->gameObject().GetComponent<platform::ui::Image>();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->gameObject().activeSelf(), isArcher) << entry->text();
    if (!isArcher) {
      // Without a picture the title has the square to itself and stands in its middle. With one it
      // moves to the bottom.
      EXPECT_EQ(entry->verticalAlignment, platform::ui::VerticalAlign::Middle);
      continue;
    }
    EXPECT_EQ(picture->sprite(), "unit_archer");
    EXPECT_EQ(entry->verticalAlignment, platform::ui::VerticalAlign::Bottom);
    // The picture stands in the square above the title's two lines.
    const auto& box = platform::ui::Rt(picture->gameObject());
    // Works out the edges from the position as the picture's centre, half the height up and half
    // down.
    const float top = box.anchoredPosition().y + box.sizeDelta().y / 2, bottom = box.anchoredPosition().y - box.sizeDelta().y / 2;
    EXPECT_LE(top, 75.0f);
    // The square runs from -75 to 75. Two lines of 22 and a gap of 4 put the lowest allowed edge
    // at -75 + 44 + 4 = -27.
    EXPECT_GE(bottom, -75.0f + 2 * 22 + 4) << "clear of the title's lines at the square's foot";
  }
}

// The side icon's tap, through the hit test, queues the popup of the
// promotion in view, and the next one once the slide has moved on.
TEST(PromotionViewsTest, TappingTheSideSlideQueuesThePromotionInView) {
  ShopWorld w;
  auto* icons = w.ui.runtime.CreateGameObject("MiniIcons")->AddComponent<menu::shell::MiniIconManager>();
  icons->Build(*w.ui.root);
  auto* icon = icons->CreateIcon("Slide", menu::shell::MiniIconTypes::PromotionSlideshow);
  auto* slide = PromotionMiniSlide::Create(*icon, 2);
  std::vector<std::string> queued;
  slide->queuePopup = [&](const UserPromotions& p) { queued.push_back(p.id); };
  slide->AddSlidablePromotion(Promotion("a", 0, 1), nullptr, nullptr, "1h");
  slide->AddSlidablePromotion(Promotion("b", 0, 2), nullptr, nullptr, "2h");
  // Lets a few frames pass before the icon's state and screen rectangle are read.
  w.Run(0.1f);
  ASSERT_TRUE(icon->GetIconActive());
  const platform::ui::Rect r = platform::ui::Rt(icon->gameObject()).ScreenRect();
  // Both taps use this one point, so a different promotion in the queue can only come from the
  // slide having moved.
  const platform::Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
  w.ui.driver->TapAt(centre);
  // Waits out one hold and one move with 0.05 s to spare, so "b" is at rest in view when the
  // second tap comes.
  w.Run(PromotionMiniSlide::kHold + PromotionMiniSlide::kMove + 0.05f);
  w.ui.driver->TapAt(centre);
  EXPECT_EQ(queued, (std::vector<std::string>{"a", "b"}));
}

TEST(PromotionViewsTest, TheStripSlideshowRunsFromTwoPromotionsAndReusesAFreedIcon) {
  ShopWorld w;
  auto* show = PromotionMiniSlideShow::Create(*w.ui.root, 2);
  std::vector<std::string> tapped;
  // Makes a callback for one id. The id is copied because the parameter is a reference that may
  // end with the call, while the list is shared.
  auto tap = [&](const std::string& id) { return [&tapped, id] { tapped.push_back(id); }; };
  show->AddPromotionIconToSlide(Promotion("a", 0, 1), "1h", tap("a"));
  show->AddPromotionIconToSlide(Promotion("a", 0, 1), "1h", tap("a"));
  show->InitializePromotionMiniSlideShow();
  // "a" was added twice but is one promotion, and the show needs two to start.
  EXPECT_FALSE(show->isPromotionMiniSlideShowActive) << "one promotion";
  // A type 2 offer is accepted here, unlike in the mini slide.
  show->AddPromotionIconToSlide(Promotion("b", 2, 2), "2h", tap("b"));
  show->AddPromotionIconToSlide(Promotion("c", 0, 3), "3h", tap("c"));  // no free icon: ignored
  EXPECT_EQ(show->active.size(), 2u);
  // A removed promotion frees its icon for the next one.
  show->RemovePromotionIconFromSlide("a");
  show->AddPromotionIconToSlide(Promotion("c", 0, 3), "3h", tap("c"));
  // The active map leads from a promotion's id to its icon's index. "c" takes index 0, freed by
  // "a", and "b" keeps index 1.
  ASSERT_EQ(show->active.at("c"), 0);
  EXPECT_EQ(show->active.at("b"), 1);
  EXPECT_EQ(show->miniIconRTs[0]->gameObject().GetComponent<platform::ui::Text>()->text(), "Offer C\n3h");
  // Two promotions: shown, one step to the left every 5 s.
  show->InitializePromotionMiniSlideShow();
  EXPECT_TRUE(show->isPromotionMiniSlideShowActive);
  // The reused icon must answer for "c". If it had kept its old callback, the list would start
  // with "a".
  show->iconButtons[0]->Press();
  show->iconButtons[1]->Press();
  EXPECT_EQ(tapped, (std::vector<std::string>{"c", "b"}));
  w.Run(4.9f);
  EXPECT_FLOAT_EQ(show->iconTweenParent->anchoredPosition().x, 0);
  w.Run(0.7f);
  // One step is the icon's width plus a gap of 15.
  EXPECT_FLOAT_EQ(show->iconTweenParent->anchoredPosition().x, -(show->miniPromotionIconWidth + 15));
}

// One tile is refilled from offer to offer, so the checks also show that a fill takes away what
// the previous one left: texts, gem icon, unit card and click.
TEST(PromotionViewsTest, TheShopTileLaysOutItsContentsAndHoldsOneClick) {
  ShopWorld w;
  auto* tile = PromotionDealShopItem::Create(*w.ui.root, "Tile");
  // TripleUnit: each slot the share of one id in all pools, rounded down; empty pools no share.
  for (const auto& [pools, text] : std::vector<std::pair<std::vector<int>, std::string>>{
           {{1, 1, 1}, "33%"}, {{2, 1, 1}, "25%"}, {{0, 0, 0}, ""}}) {
    UserPromotions p = Promotion("triple", 0, 1);
    p.promotionLayout = PromotionLayout::TripleUnit;
    p.promotionDisplay = {1, 1, 1};
    // Each pool holds the same id n times. For sizes 2, 1, 1 there are 4 places, and a slot shows
    // one of them, 25%. For 1, 1, 1 a third is cut to 33%. With no places at all there is nothing
    // to divide by, and the texts are hidden.
    for (int n : pools) p.userPromotionReward.userPromotionRandomUnits.push_back({std::vector<std::string>(static_cast<size_t>(n), "u"), 3, 1});
    tile->SetPromotionItem(p, nullptr, nullptr);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(tile->texts[static_cast<size_t>(i)]->gameObject().activeSelf(), !text.empty()) << text;
      if (!text.empty()) {
        EXPECT_EQ(tile->texts[static_cast<size_t>(i)]->text(), text);
      }
    }
    EXPECT_TRUE(tile->subheaderText->gameObject().activeSelf());
  }
  // A gem offer priced 49.9 reads and queues 49.
  UserPromotions gem = Promotion("gem", 2, 4);
  // The price is cut, not rounded: 49.9 becomes 49 in the text and in the click's argument, where
  // rounding would give 50.
  gem.price = 49.9f;
  gem.promotionLayout = PromotionLayout::Center;
  gem.promotionDisplay = {12500, 3, 7};
  tile->SetPromotionItem(gem, nullptr, nullptr);
  EXPECT_EQ(tile->priceText->text(), "49");
  // Thousands are set apart by a space, and the second content is written as a multiplier with its
  // sign in a smaller size.
  EXPECT_EQ(tile->texts[0]->text(), "12 500");
  EXPECT_EQ(tile->texts[1]->text(), "<size=50>x</size><size=61>3</size>");
  EXPECT_EQ(tile->texts[1]->rectTransform().anchoredPosition(), (platform::Vector2{58, -120}));
  std::vector<std::string> queued;
  tile->SetOnClick([&](int32_t, const std::string& data) { queued.push_back("plain " + data); });
  tile->SetGemOnClick([&](int32_t priority, const std::string& data, int32_t price) {
    queued.push_back(data + " " + std::to_string(priority) + " " + std::to_string(price));
  });
  w.ui.driver->Step();
  tile->button->Press();
  // Both handlers were set, but a press on a gem offer runs the gem one alone, with the offer's
  // id, its priority 4 and the whole price.
  EXPECT_EQ(queued, std::vector<std::string>{"gem 4 49"});
  // Blank: no contents whatever the display holds; an ability pack with a named unit: its card instead.
  UserPromotions blank = Promotion("blank", 0, 1);
  blank.promotionLayout = PromotionLayout::Blank;
  blank.promotionDisplay = {1, 2, 3};
  tile->SetPromotionItem(blank, nullptr, nullptr);
  for (auto* t : tile->texts) EXPECT_FALSE(t->gameObject().activeSelf());
  EXPECT_FALSE(tile->gemIcon->gameObject().activeSelf());
  tile->button->Press();
  EXPECT_EQ(queued.size(), 1u);  // the refill cleared the gem offer's click
  UserPromotions ability = Promotion("ability", 3, 1);
  ability.promotionDisplay = {5};
  ability.userPromotionReward.userPromotionUnits.push_back({"unit_archer", 1, -1});
  tile->SetPromotionItem(ability, nullptr, nullptr);
  EXPECT_TRUE(tile->unitCard->gameObject().activeSelf());
  EXPECT_FALSE(tile->texts[0]->gameObject().activeSelf());
  // A unit entry with an empty id names no unit, so the card goes away again and the number from
  // the display returns.
  ability.userPromotionReward.userPromotionUnits = {{"", 1, 3}};
  tile->SetPromotionItem(ability, nullptr, nullptr);
  EXPECT_FALSE(tile->unitCard->gameObject().activeSelf());
  EXPECT_TRUE(tile->texts[0]->gameObject().activeSelf());
  // More contents than texts: the first ones.
  UserPromotions many = Promotion("many", 0, 1);
  // Eight contents are more than the tile has texts, so the fill must stop at the last text. The
  // sixth is still shown.
  many.promotionDisplay = {1, 2, 3, 4, 5, 6, 7, 8};
  tile->SetPromotionItem(many, nullptr, nullptr);
  EXPECT_TRUE(tile->texts[5]->gameObject().activeSelf());
}

}  // namespace
}  // namespace menu::economy
