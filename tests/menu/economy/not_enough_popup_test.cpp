// The not-enough popup: the shop section follows the last opening, earlier
// callers' actions never run again, the shared canvas stays while the chest
// information is shown, and the season pass's flag.
#include "menu/economy/not_enough_popup.h"

#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "tests/support/ui/ui_world.h"

namespace menu::economy {

using menu::economy::NotEnoughPopup;
namespace {

// Two logs keep the effects apart: `shops` records which shop section the popup asked for, `runs`
// which of the caller's actions ran and in what order. The callbacks refer to this object, so it
// must not be moved.
struct PopupWorld {
  PopupWorld() {
    popup = ui.runtime.CreateGameObject("NotEnough")->AddComponent<NotEnoughPopup>();
    popup->Build([this](bool isGold) { shops.push_back(isGold ? "gold" : "gems"); });
    ui.driver->Step();
  }
  // Presses a button by its path, as a player would, so the popup has to be open and the button
  // reachable. The result is false when the tap fails, which is why the tests assert it.
  bool Tap(const char* button) {
    ui.driver->Step(20);  // past the pop-in
    return ui.driver->Tap(std::string("RewardCanvas/NotEnoughPopup/MainPanel/") + button);
  }
  bool Shown() const { return popup->mainPanel->gameObject().activeSelf(); }
  mtd::test::UiWorld ui;
  NotEnoughPopup* popup = nullptr;
  std::vector<std::string> shops, runs;
};

TEST(NotEnoughPopupTest, AGemPopupAfterAGoldOneLeadsToGemsAndEarlierActionsNeverRun) {
  PopupWorld w;
  w.popup->OpenNotEnoughPopup(true, true, [&] { w.runs.push_back("gold accept"); });
  // The decline action is added after the opening, since the opening itself takes only what runs
  // on accept.
  w.popup->AddListenerToCloseButton([&] { w.runs.push_back("gold decline"); });
  EXPECT_EQ(w.popup->header->text(), "Not Enough Gold");
  EXPECT_EQ(w.popup->infoText->text(), "You need more Gold.\n Visit the Shop to get more?");
  EXPECT_EQ(w.popup->rewardCanvas->sortingOrder, NotEnoughPopup::kOpenSortingOrder);
  EXPECT_TRUE(w.popup->rewardCanvas->overrideSorting);
  ASSERT_TRUE(w.Tap("DeclineButton"));
  // The whole list is compared, so an accept action that ran along with the decline would fail
  // here.
  EXPECT_EQ(w.runs, std::vector<std::string>{"gold decline"});
  EXPECT_FALSE(w.Shown());
  EXPECT_FALSE(w.popup->rewardCanvas->enabled());

  w.runs.clear();
  w.popup->OpenNotEnoughPopup(false, true, [&] { w.runs.push_back("gem accept"); });
  // Passing null must leave the close button without a caller's action.
  w.popup->AddListenerToCloseButton(nullptr);
  EXPECT_EQ(w.popup->header->text(), "Not Enough Gems");
  EXPECT_EQ(w.popup->resourceImage->sprite(), w.popup->gemSprite);
  ASSERT_TRUE(w.Tap("AcceptButton"));
  EXPECT_EQ(w.shops, std::vector<std::string>{"gems"});
  // If the gold popup's actions were still bound, they would appear in this list next to the gem
  // one.
  EXPECT_EQ(w.runs, std::vector<std::string>{"gem accept"});
  EXPECT_EQ(w.popup->rewardCanvas->sortingOrder, NotEnoughPopup::kClosedSortingOrder);
  EXPECT_FALSE(w.popup->rewardCanvas->overrideSorting);

  // A plain opening binds no caller's action at all.
  w.runs.clear();
  w.popup->OpenNotEnoughPopup(true, false);
  EXPECT_EQ(w.popup->infoText->text(), "You need more Gold. Visit the Shop to get more?");
  EXPECT_TRUE(w.popup->negativeSpace->gameObject().activeSelf()) << "an invisible dimmer still blocks";
  EXPECT_FLOAT_EQ(w.popup->negativeSpace->color().a, 0);
  ASSERT_TRUE(w.Tap("AcceptButton"));
  EXPECT_TRUE(w.runs.empty());
  // The list still holds the gem visit from before, so just its last entry is checked.
  EXPECT_EQ(w.shops.back(), "gold");
}

TEST(NotEnoughPopupTest, TheSharedCanvasStaysWhileTheChestInformationIsShown) {
  struct Case {
    const char* name;
    bool chestInfo, chestInfoShown;
    bool canvasAfterClose;
  };
  // The last column is the expected state: the canvas stays in use only if the chest information
  // object both exists and is active.
  const Case cases[] = {{"no chest information object", false, false, false},
                        {"chest information hidden", true, false, false},
                        {"chest information shown", true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PopupWorld w;
    platform::engine::GameObject* info = c.chestInfo ? w.ui.Add("ChestInfoPopup") : nullptr;
    if (info) info->SetActive(c.chestInfoShown);
    // Linked before the popup opens, as the state of this object decides what closing does to the
    // canvas.
    w.popup->chestInfoPopUpObject = info;
    w.popup->OpenNotEnoughPopup(true, true, nullptr);
    w.popup->CloseNotEnoughPopup();
    EXPECT_EQ(w.popup->rewardCanvas->enabled(), c.canvasAfterClose);
    // The sorting override goes with the canvas. Where the chest information still shows, both
    // stay on.
    EXPECT_EQ(w.popup->rewardCanvas->overrideSorting, c.canvasAfterClose);
    // Opened afresh, because the first closing has already been used up. The second way out must
    // give the same result in all three cases, even with the chest information shown.
    w.popup->OpenNotEnoughPopup(true, true, nullptr);
    w.popup->ClosePopupAndGoToShop();
    EXPECT_FALSE(w.popup->rewardCanvas->enabled()) << "the way to the shop always closes the canvas";
  }
}

TEST(NotEnoughPopupTest, TheSeasonPassOpeningRunsBothActionsAndItsFlagEndsOnClose) {
  PopupWorld w;
  // The test sets the flag by hand, in place of the season pass.
  w.popup->isSeasonPassCanvasOpen = true;
  w.popup->OpenNotEnoughPopup(false, true, [&] { w.runs.push_back("first"); }, [&] { w.runs.push_back("second"); });
  EXPECT_TRUE(w.popup->rewardCanvas->overrideSorting);
  EXPECT_EQ(w.popup->infoText->text(), "You need more Gem. Visit the Shop to get more?");
  ASSERT_TRUE(w.Tap("AcceptButton"));
  // The order matters as well: the first action given runs before the second.
  EXPECT_EQ(w.runs, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(w.popup->isSeasonPassCanvasOpen) << "the way to the shop leaves the flag";
  // The popup has already been left through the shop, yet this closing still clears the flag and
  // runs the action it is given.
  w.popup->CloseNotEnoughPopupWithAnAction([&] { w.runs.push_back("closing"); });
  EXPECT_FALSE(w.popup->isSeasonPassCanvasOpen);
  EXPECT_EQ(w.runs.back(), "closing");
}

}  // namespace
}  // namespace menu::economy
