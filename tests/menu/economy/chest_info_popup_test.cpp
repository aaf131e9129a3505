// The chest info popup: the arena or league column, the entries and their
// sizing, the start button's time, the price colour, the gem confirmation
// and the binders that replace their earlier action.
#include "menu/economy/chest_info_popup.h"
#include "menu/economy/chest_slots_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/screen/battle_art.h"
#include "battle/screen/tooltip.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace menu::economy {

using menu::economy::ChestInfoPopup;
using menu::economy::ChestSlotsPanel;
using menu::economy::StartButtonTimeText;
namespace {

using E = ChestInfoPopup::Entry;

// Column i of every array holds i + 1 (arena i + 1).
core::ChestSO Columns() {
  // Only gold and common cards are filled, and each column differs, so the gold text alone tells
  // which column was read: arena 3 gives "300".
  core::ChestSO c;
  c.Name = "Silver Chest";
  // Ten columns, so an arena above 10 lies past the end of the arrays.
  for (int i = 0; i < 10; ++i) {
    c.GoldReward.push_back(100 * (i + 1));
    c.CommonUnitCardRewardCount.push_back(i + 1);
  }
  return c;
}

struct InfoWorld {
  InfoWorld() {
    popup = ChestInfoPopup::Create(*w.root);
    popup->sound = nullptr;
    // Asked at the time of use, so a test can change f.gems between two calls.
    popup->gems = [this] { return gems; };
    w.runtime.Step(0);
  }
  mtd::test::UiWorld w;
  ChestInfoPopup* popup = nullptr;
  int64_t gems = 0;
};

// The arena number picks the column until it reaches the league number; from there on the league
// does. The column is then kept within the arrays at both ends.
TEST(ChestInfoPopupTest, ArenaOrLeagueChoosesTheColumn) {
  struct Case {
    int32_t arena, league;
    const char* name;
    const char* gold;
  };
  // With league 8, arena 8 already counts as the league, and arena 9 still reads column 8, giving
  // 800. A league of 0 turns the switch off, so arena 4 stays an arena. Arena 0 takes the first
  // column, 100, and arena 40 the last, 1000, though both keep their own number in the name.
  for (const auto& c : std::vector<Case>{{3, 8, "Arena 3", "300"},
                                         {9, 8, "League ", "800"},
                                         {8, 8, "League ", "800"},
                                         {0, 8, "Arena 0", "100"},
                                         {4, 0, "Arena 4", "400"},
                                         {40, 0, "Arena 40", "1000"}}) {
    SCOPED_TRACE(c.arena);
    InfoWorld f;
    f.popup->Initialize(Columns(), c.arena, c.league, 1);
    EXPECT_EQ(f.popup->arenaNameText(), c.name);
    EXPECT_EQ(f.popup->entryText(E::Gold), c.gold);
  }
}

// One popup is initialized again and again with a growing chest, then with an empty one, so each
// call must also undo what the previous one showed.
TEST(ChestInfoPopupTest, EntriesCountsAndSizing) {
  InfoWorld f;
  core::ChestSO chest;
  chest.Name = "Silver Chest";
  chest.GoldReward = {120};
  chest.CommonUnitCardRewardCount = {10};
  chest.RareUnitCardRewardCount = {2};
  // Three chests at once multiply every amount: gold 120 * 3 = 360, common cards 10 * 3 = 30, rare
  // cards 2 * 3 = 6.
  f.popup->Initialize(chest, 1, 8, 3);
  EXPECT_EQ(f.popup->chestNameText(), "Silver Chest x3");
  EXPECT_EQ(f.popup->entryText(E::Gold), "360");
  EXPECT_EQ(f.popup->entryPicture(E::Gold), "GoldPouch") << "the catalogue's pile without the art";
  // Loaded only now, so the check above sees the popup without the art.
  ASSERT_TRUE(platform::render::LoadAtlasFile(platform::ui::UiSystem::Of(f.w.runtime).sprites(),
                                              test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue),
                                              "art")
                  .ok());
  // The picture is chosen during Initialize, so the popup is filled again after the art is loaded.
  f.popup->Initialize(chest, 1, 8, 3);
  EXPECT_EQ(f.popup->entryPicture(E::Gold), "gold") << "the art's gold once it is loaded";
  EXPECT_EQ(f.popup->entryText(E::CommonUnit), "<size=45>x</size><size=55>30</size>");
  EXPECT_EQ(f.popup->entryText(E::RareUnit), "<size=45>x</size><size=55>6</size>");
  // Gold, common and rare. A reward whose array is empty gets no entry.
  EXPECT_EQ(f.popup->entryCount(), 3);
  EXPECT_FALSE(f.popup->bigLayout());
  EXPECT_EQ(f.popup->gridSpacing().x, 20);
  EXPECT_FALSE(f.popup->entryShown(E::EpicUnit));

  // A legendary chance adds the "0-1" entry; five entries take the big layout.
  chest.EpicUnitCardRewardCount = {1};
  chest.LegendaryUnitCardProbabilty = {2.5f};
  f.popup->Initialize(chest, 1, 8, 1);
  // The three earlier entries, the epic one and the legendary chance, which counts as an entry
  // although no amount is certain.
  EXPECT_EQ(f.popup->entryCount(), 5);
  EXPECT_TRUE(f.popup->entryShown(E::LegendaryUnit));
  EXPECT_TRUE(f.popup->chanceMarkerShown());
  EXPECT_EQ(f.popup->entryText(E::LegendaryUnit), "<size=45>x</size><size=55>0-1</size>");
  // The chance is kept as given, in percent: 2.5 and not 0.025.
  EXPECT_FLOAT_EQ(f.popup->legendaryProbability(), 2.5f);
  EXPECT_TRUE(f.popup->bigLayout());
  EXPECT_FLOAT_EQ(f.popup->entryScale(), 0.8883839f);
  EXPECT_EQ(f.popup->gridSpacing(), (platform::Vector2{-22, 22}));
  EXPECT_FALSE(f.popup->legendaryChance().isOpen()) << "the chance opens on its button's tap only";
  f.popup->ShowLegendaryProbability();
  EXPECT_TRUE(f.popup->legendaryChance().isOpen());
  // The tags are stripped so that only the words are compared; the two spaces belong to the text.
  EXPECT_EQ(platform::ui::StripRichText(f.popup->legendaryChance().innerText->text()), "Chance  2.5%");

  // Any hero entry narrows the spacing; a legendary hero with a maximum shows the range.
  chest.LegendaryHeroCardRewardCount = {1};
  // A minimum of 1 and a maximum of 3 give "1-3 ", and the space at the end is part of the
  // expected text.
  chest.LegendarHeroCardMaxRewardCount = {3};
  f.popup->Initialize(chest, 1, 8, 1);
  EXPECT_EQ(f.popup->entryCount(), 6);
  EXPECT_FLOAT_EQ(f.popup->entryScale(), 0.72f);
  EXPECT_EQ(f.popup->gridSpacing(), (platform::Vector2{-10, 22}));
  EXPECT_EQ(f.popup->entryText(E::LegendaryHero), "<size=45>x</size><size=55>1-3 </size>");
  // A later, smaller chest hides the earlier entries.
  f.popup->Initialize(core::ChestSO{}, 1, 8, 1);
  // A default chest has no rewards, so nothing may be left over from the six entries before.
  EXPECT_EQ(f.popup->entryCount(), 0);
  EXPECT_FALSE(f.popup->entryShown(E::Gold));
}

// Whole hours use larger sizes than mixed times. Parts that are zero are left out, and seconds are
// rounded to steps of 10.
TEST(ChestInfoPopupTest, StartButtonTimes) {
  struct Case {
    float hours;
    const char* text;
  };
  // 0.01 h is 36 s, or 3.6 steps, and becomes 40 s. 0.04 h is 144 s, two minutes and 24 s, and
  // becomes 2m 20s. Values such as 0.2, 0.3 and 0.05 have no exact float, yet must come out as
  // whole minutes with no stray seconds.
  for (const auto& c : std::vector<Case>{
           {2, "<size=55>2</size><size=50>h</size>"},
           {1.5f, "<size=50>1</size><size=45>h</size><size=50>30</size><size=45>m</size>"},
           {0.25f, "<size=50>15</size><size=45>m</size>"},
           {0.01f, "<size=50>40</size><size=45>s</size>"},
           {0.0125f, "<size=50>40</size><size=45>s</size>"},  // 4.5 steps of 10 s: to the even 4
           {0.2f, "<size=50>12</size><size=45>m</size>"},
           {0.3f, "<size=50>18</size><size=45>m</size>"},
           {0.05f, "<size=50>3</size><size=45>m</size>"},
           {0.04f, "<size=50>2</size><size=45>m</size><size=50>20</size><size=45>s</size>"}}) {
    SCOPED_TRACE(c.hours);
    EXPECT_EQ(StartButtonTimeText(c.hours), c.text);
  }
  InfoWorld f;
  // The button shows the same text as the free function.
  f.popup->SetStartButtonAmount(1.5f);
  EXPECT_EQ(f.popup->startText(), "<size=50>1</size><size=45>h</size><size=50>30</size><size=45>m</size>");
  f.popup->SetAdButtonText(false);
  // The ad text keeps its 2 h although the start time was just set to 1.5 h.
  EXPECT_EQ(f.popup->adText(), "Skip 2<size=80%>h</size>");
}

// The boundary is inclusive: 499 gems of 500 is short, 500 is enough.
TEST(ChestInfoPopupTest, PriceIsRedUntilTheGemsReachIt) {
  InfoWorld f;
  f.gems = 499;
  f.popup->SetShopPurchasePriceText(500);
  EXPECT_EQ(f.popup->priceColor(), ChestInfoPopup::kPriceShort);
  f.gems = 500;
  // The colour is worked out when the price is set, so the price is set again after the gems
  // change.
  f.popup->SetShopPurchasePriceText(500);
  EXPECT_EQ(f.popup->priceColor(), platform::Color::white());
}

// Setting an action replaces the one before it rather than adding to it. Each pair logs different
// words, so an old action that still ran would show up in the list.
TEST(ChestInfoPopupTest, EachBinderRunsOnlyItsLatestActionOnce) {
  InfoWorld f;
  f.popup->Initialize(Columns(), 1, 8, 1);
  std::vector<std::string> ran;
  f.popup->SetWatchAdButtonOnClick([&] { ran.push_back("ad 1"); }, true);
  f.popup->SetWatchAdButtonOnClick([&] { ran.push_back("ad 2"); }, true);
  f.popup->SetContinueButtonOnClick([&] { ran.push_back("continue"); }, true);
  f.popup->SetShopPurchaseButtonOnClick([&] { ran.push_back("buy 1"); });
  f.popup->SetShopPurchaseButtonOnClick([&] { ran.push_back("buy 2"); });
  f.popup->SetShopPurchaseButtonActive(true);
  // The skip action receives this slot number when its button is pressed, hence "skip again 2".
  f.popup->SetCurrentChestSlot(2);
  f.popup->SetAdWatchButton([&](int32_t slot) { ran.push_back("skip " + std::to_string(slot)); });
  f.popup->SetAdWatchButton([&](int32_t slot) { ran.push_back("skip again " + std::to_string(slot)); });
  f.popup->button("WatchAdButton").Press();
  f.popup->button("ContinueButton").Press();
  f.popup->button("ShopPurchaseButton").Press();
  // Exactly three entries: neither "ad 1" nor "buy 1" may appear.
  EXPECT_EQ(ran, (std::vector<std::string>{"ad 2", "continue", "buy 2"}));
  // The skip button is switched on before it is pressed.
  f.popup->SetAdWatchButtonActive(true);
  f.popup->button("AdButton").Press();
  EXPECT_EQ(ran.back(), "skip again 2");
  // The skip press leaves the popup closed.
  EXPECT_FALSE(f.popup->open());
}

// With enough gems the popup asks first and opens the chest on Yes. When short, it hands over to
// the not-enough popup and stays open beneath it until that one closes.
TEST(ChestInfoPopupTest, GemOpeningAsksFirstOrSendsToTheShortfall) {
  InfoWorld f;
  bool swipe = true;
  // These two hooks stand for the menu. They are set before Initialize, because opening already
  // switches the swipe off.
  f.popup->menuSwipeEnabled = [&] { return swipe; };
  f.popup->enableMenuSwipe = [&](bool on) { swipe = on; };
  f.popup->Initialize(Columns(), 1, 8, 1);
  EXPECT_FALSE(swipe);
  int opened = 0;
  f.popup->SetCurrentChestSlot(1);
  f.popup->SetGemOpenButton([&](int32_t slot, bool) { opened += slot; });
  // With slot 1 the first action would add 1 and this one adds 10, so a total of 10 shows that
  // only the later one ran; both together would give 11.
  f.popup->SetGemOpenButton([&](int32_t slot, bool) { opened += 10 * slot; });
  // The argument says whether the gems suffice; the gem count of the fixture plays no part here.
  f.popup->GemButtonClickAction(true);
  ASSERT_TRUE(f.popup->gemSurePanelShown());
  f.popup->button("YesButton").Press();
  EXPECT_EQ(opened, 10);
  EXPECT_FALSE(f.popup->gemSurePanelShown());
  EXPECT_FALSE(f.popup->open());
  // Closing gives the swipe back.
  EXPECT_TRUE(swipe);

  // Short of gems: the not-enough popup, and this one closes with it.
  std::function<void()> closeShortfall;
  // Keeps the callback instead of showing a popup, so the test decides when the shortfall is
  // closed.
  f.popup->openNotEnoughGems = [&](std::function<void()> onClosed) { closeShortfall = std::move(onClosed); };
  // The popup was closed by the Yes button, so it has to be opened again.
  f.popup->Initialize(Columns(), 1, 8, 1);
  f.popup->GemButtonClickAction(false);
  EXPECT_FALSE(f.popup->gemSurePanelShown());
  ASSERT_TRUE(closeShortfall);
  // Still open at this point; only the callback below closes it.
  EXPECT_TRUE(f.popup->open());
  closeShortfall();
  EXPECT_FALSE(f.popup->open());

  // Outside the menu the swipe is left alone.
  InfoWorld g;
  // No swipe hooks are set on this popup, so both opening and closing must work without them.
  g.popup->Initialize(Columns(), 1, 8, 1);
  g.popup->ClosePanel(true);
  EXPECT_FALSE(g.popup->open());
}

TEST(ChestInfoPopupTest, DuringTheTutorialHidingTheOpenButtonHidesClose) {
  InfoWorld f;
  bool finished = false;
  // Asked at the time of use, so changing finished below is enough to end the tutorial.
  f.popup->tutorialFinished = [&] { return finished; };
  f.popup->Initialize(Columns(), 1, 8, 1);
  EXPECT_FALSE(f.popup->button("CloseButton").gameObject().activeSelf());
  finished = true;
  // The button was hidden during the tutorial. It is switched on again here, and the next
  // Initialize must leave it shown.
  f.popup->SetCloseButton(true);
  f.popup->Initialize(Columns(), 1, 8, 1);
  EXPECT_TRUE(f.popup->button("CloseButton").gameObject().activeSelf());
}

// The chest slots beside the play buttons: a slot's chest is pictured by
// the art on the slot's left, clear of its name and timer; an empty slot
// shows a faint chest; without the art the words stand alone.
TEST(ChestSlotsPanelTest, ASlotPicturesItsChestBesideItsWordsAndAnEmptyOneAFaintChest) {
  using meta::economy::ChestSlotState;
  mtd::test::UiWorld w;
  auto* panel = w.runtime.CreateGameObject("Slots")->AddComponent<ChestSlotsPanel>();
  // The panel is built by hand on the plain UI world; no popup is needed for these slots.
  panel->Build(*w.root, *w.root, 0);
  auto picture = [&](int slot) {
    // Looks the picture up by its path, so the object names under Canvas/ChestSlots are part of
    // what this test relies on.
    return w.driver->Find("Canvas/ChestSlots/Slot" + std::to_string(slot) + "/Picture")->GetComponent<platform::ui::Image>();
  };
  panel->SetSlot(0, ChestSlotState::Locked, "chest_silver", "Silver Chest", "3h");
  EXPECT_FALSE(picture(0)->gameObject().activeSelf()) << "no art loaded";
  // From here on the sprites of this runtime include the art, so the next SetSlot can find a
  // picture.
  ASSERT_TRUE(platform::render::LoadAtlasFile(platform::ui::UiSystem::Of(w.runtime).sprites(),
                                              test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue),
                                              "art")
                  .ok());
  // A long name and time keep one line each inside the words' column.
  panel->SetSlot(0, ChestSlotState::Locked, "chest_silver", "Legendary Chest", "LOCKED 12h 30m");
  w.runtime.Step(0);
  for (const char* text : {"Name", "Timer"}) {
    auto* label = w.driver->Find(std::string("Canvas/ChestSlots/Slot0/") + text)->GetComponent<platform::ui::Text>();
    // One line, no overflow and a width within the label's own rectangle. The fitted font size is
    // printed on failure, since shrinking the text is what makes long words fit.
    EXPECT_EQ(label->layout().lines.size(), 1u) << text;
    EXPECT_FALSE(label->layout().overflowed) << text;
    EXPECT_LE(label->layout().width, platform::ui::Rt(label->gameObject()).rect().width) << text << " at " << label->fittedFontSize();
  }
  // Entry i is used for slot i. A chest name without art falls back to the generic chest, and an
  // empty slot has no name at all but still shows the wooden chest, faintly.
  const struct {
    ChestSlotState state;
    const char* chest;
    const char* sprite;
    bool faint;
  } cases[] = {{ChestSlotState::Locked, "chest_silver", "chest_silver", false},
               {ChestSlotState::Counting, "chest_gold", "chest_gold", false},
               {ChestSlotState::Ready, "chest_unknown", "generic_chest", false},
               {ChestSlotState::Empty, "", "chest_wooden", true}};
  for (int slot = 0; slot < 4; ++slot) {
    const auto& c = cases[slot];
    // The empty slot gets words as well, so its labels are checked against the picture like the
    // others.
    panel->SetSlot(slot, c.state, c.chest, "Name", "1h");
    w.runtime.Step(0);
    auto* image = picture(slot);
    EXPECT_TRUE(image->gameObject().activeInHierarchy()) << slot;
    EXPECT_EQ(image->sprite(), c.sprite) << slot;
    // Compares two truths: the alpha must be below one half exactly when the slot is meant to be
    // faint.
    EXPECT_EQ(image->color().a < 0.5f, c.faint) << slot;
    const auto pictureRect = platform::ui::Rt(image->gameObject()).ScreenRect();
    const auto slotRect = platform::ui::Rt(*w.driver->Find("Canvas/ChestSlots/Slot" + std::to_string(slot))).ScreenRect();
    // Two opposite corners inside the slot mean the whole upright rectangle is inside.
    EXPECT_TRUE(slotRect.Contains(pictureRect.min()) && slotRect.Contains(pictureRect.max())) << slot;
    for (const char* text : {"Name", "Timer"}) {
      auto* o = w.driver->Find("Canvas/ChestSlots/Slot" + std::to_string(slot) + "/" + text);
      // Stops the test here, because the next line dereferences the pointer.
      ASSERT_NE(o, nullptr) << text;
      // Compared on screen, so different parents and anchors of the label and the picture do not
      // matter.
      EXPECT_FALSE(platform::ui::Rt(*o).ScreenRect().Overlaps(pictureRect)) << slot << " " << text;
    }
  }
}

}  // namespace
}  // namespace menu::economy
