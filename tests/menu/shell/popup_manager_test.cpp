// The popup queue: its order, the shared dimmer, closes, skips and accepts,
// and the gem promotion's claim.
#include "menu/shell/popup_manager.h"

#include <gtest/gtest.h>

#include "client/quit_popup.h"
#include "gui/screen_parts.h"
#include "core/service.h"
#include "platform/base/settings_store.h"
#include "menu/shell/mini_icons.h"
#include "menu/shell/ui_manager.h"
#include "meta/economy/promotion_manager.h"
#include "platform/task/awaitables.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "tests/menu/shell/shell_doubles.h"
#include "tests/support/ui/ui_world.h"

namespace menu::shell {
namespace {

using T = PopUpType;

// The menu with each kind's popup a pair of buttons; the features record
// what the queue opens and closes.
struct QueueWorld {
  // The order matters: the settings are wiped before the shell exists, so values stored by an
  // earlier run cannot reach it, and the recording analytics is registered before the shell is
  // built. The queue pointer is taken after the menu is shown and one frame has run.
  QueueWorld() {
    ui.runtime.settings().DeleteAll();  // the store is a file of the working folder
    core::Service<core::AnalyticsClient>::Provide(ui.runtime, analytics);
    shell = ui.runtime.CreateGameObject("UIManager")->AddComponent<UIManager>();
    shell->Build();
    shell->ShowMenu(true);
    ui.driver->Step();
    queue = &shell->popups();
    // The hooks stand in for the real panels. Each open or close adds one line to the log, so
    // comparing the whole log checks the order and also that nothing else opened. They capture
    // this, so a world must stay where it was constructed.
    auto& f = queue->features;
    f.openSevenDay = [this] { log.push_back("open seven-day"); };
    f.closeSevenDay = [this] { log.push_back("close seven-day"); };
    f.openPassiveEvent = [this](const std::string& id) { log.push_back("open passive " + id); };
    f.closePassiveEvent = [this] { log.push_back("close passive"); };
    f.openPromotion = [this](const std::string& id) { log.push_back("open promotion " + id); };
    f.closePromotion = [this] { log.push_back("close promotion"); };
    f.openRobustStarted = [this] { log.push_back("open robust"); };
    f.closeRobustStarted = [this] { log.push_back("close robust"); };
    f.openRobustCanvas = [this] { log.push_back("robust canvas"); };
    // Read at the time of the call, so a test can set gems after construction and before pressing
    // accept.
    f.gems = [this] { return gems; };
    f.openNotEnoughGems = [this](std::function<void()> closing) {
      log.push_back("not enough gems");
      // The callback is kept rather than run. In the gem test the queue therefore moves on by
      // time, without the not-enough popup reporting that it closed.
      notEnoughClosing = std::move(closing);
    };
  }
  platform::ui::Button* NewButton(const std::string& name) {
    return gui::parts::MakeButton(name, shell->OverlayRoot(), name, 0, nullptr);
  }
  // Queues a popup without showing it; CheckNextPopup or a close does that. The buttons are stored
  // by priority, so two popups in one test need different priorities, or the later pair replaces
  // the earlier in the map. The false passed on is the add-to-end flag, so the priority decides
  // the place.
  void Queue(T type, int priority, std::string data = {}, bool withAccept = true, int price = 0) {
    const std::string name = std::to_string(static_cast<int>(type)) + "_" + std::to_string(priority);
    buttons[priority] = {NewButton("Close" + name), withAccept ? NewButton("Accept" + name) : nullptr};
    queue->AddPopupToQueue(type, buttons[priority].first, buttons[priority].second, priority, std::move(data), false,
                           price);
  }
  // Runs while ui is still alive, since members are destroyed after this body, and leaves no
  // settings behind for the next test.
  ~QueueWorld() { ui.runtime.settings().DeleteAll(); }
  // Declared first and so destroyed last: shell and queue are plain pointers to objects living in
  // this world's runtime.
  mtd::test::UiWorld ui;
  std::shared_ptr<testing::RecordingAnalytics> analytics = std::make_shared<testing::RecordingAnalytics>();
  UIManager* shell = nullptr;
  PopUpManager* queue = nullptr;
  std::vector<std::string> log;
  std::map<int, std::pair<platform::ui::Button*, platform::ui::Button*>> buttons;
  int gems = 0;
  std::function<void()> notEnoughClosing;
};

TEST(PopupQueueTest, LowerPrioritiesShowFirstOneAtATimeAndAnEmptyQueueRestoresThePage) {
  QueueWorld w;
  w.Queue(T::SevenDay, -102, {}, false);
  w.Queue(T::PassiveEvents, 102, "spring");
  w.shell->RateUsShow();  // below 400 trophies: nothing
  // Queued after the passive event but with 101 against 102, so it must show second. Were
  // insertion order used, the log below would differ.
  w.Queue(T::FakeRateUs, 101);
  // A first check with nothing shown yet would have no page to give back.
  w.analytics->page = core::CurrentPage::Deck;
  w.queue->CheckNextPopup();
  // The exact match shows that a single check opens one popup and leaves the two others waiting.
  EXPECT_EQ(w.log, std::vector<std::string>{"open seven-day"});
  EXPECT_TRUE(w.queue->popupOpen);
  EXPECT_TRUE(w.ui.driver->State("MainMenuCanvas/Overlays/NegativeSpace")->active);
  EXPECT_NEAR(w.queue->dimmerAlpha(), 195.0f / 255, 1e-6);
  EXPECT_FALSE(w.shell->MainMenuSwipeEnabled());
  // The seven-day popup has only its close button and the dimmer.
  w.buttons[-102].first->Press();
  // Pressing close was enough to bring up the next popup, with no further CheckNextPopup. The
  // rate-us prompt is an overlay of the shell without a hook here, so it is checked by its object
  // and leaves no line in the log.
  EXPECT_TRUE(w.ui.driver->State("MainMenuCanvas/Overlays/RateUsLocalPopUp")->active);
  // The page changes from Deck while the second popup is up. The third show then saves MainMenu,
  // which tells the last saved page from the first one at the end.
  w.analytics->page = core::CurrentPage::MainMenu;
  // A tap on the dimmer skips the rate-us prompt.
  w.queue->negativeSpace()->Press();
  EXPECT_FALSE(w.ui.driver->State("MainMenuCanvas/Overlays/RateUsLocalPopUp")->active);
  EXPECT_EQ(w.log, (std::vector<std::string>{"open seven-day", "close seven-day", "open passive spring"}));
  // Closing the last popup finds the queue empty, which hides the dimmer, gives back the saved
  // page and allows swiping again.
  w.buttons[102].first->Press();
  EXPECT_FALSE(w.queue->popupOpen);
  EXPECT_FALSE(w.ui.driver->State("MainMenuCanvas/Overlays/NegativeSpace")->active);
  EXPECT_EQ(w.analytics->page, core::CurrentPage::MainMenu);  // saved at the last show
  EXPECT_TRUE(w.shell->MainMenuSwipeEnabled());
}

// A tapped promotion icon opens its own promotion, though the arrival's
// popups (the seven-day one, another promotion) wait in the queue; they
// follow it in their order.
TEST(PopupQueueTest, ATappedPromotionIconOpensItsOwnPromotionBeforeTheWaitingPopups) {
  QueueWorld w;
  // Both popups wait unshown, as nothing checks the queue before the tap. By priority alone -102
  // would come before the icon's 3, so the tap has to put its promotion ahead of the order.
  w.Queue(T::SevenDay, -102, {}, false);
  w.Queue(T::Promotion, 5, "starter_pack", false);
  auto* icon = w.ui.runtime.CreateGameObject("PromotionIcon")->AddComponent<PromotionMiniIcon>();
  auto* close = w.NewButton("ArcherClose");
  // The icon's square over the popups' buttons.
  auto* square = gui::parts::MakeButton("ArcherIcon", w.shell->OverlayRoot(), "", 0, nullptr);
  icon->iconButton = square;
  meta::economy::UserPromotions archer;
  archer.id = "archer_pack";
  archer.priority = 3;
  archer.title = "archer pack";
  PopUpManager* queue = w.queue;
  icon->SetMiniIconFields(archer, close, nullptr);
  icon->checkNextPopup = [queue] { queue->CheckNextPopup(); };
  // Connects the icon to the queue as the shell would see it: the add-to-end flag is handed
  // through and the price is 0, so no gem purchase is involved.
  icon->SetOnClick([queue](T type, platform::ui::Button* close, platform::ui::Button* accept, int32_t priority,
                           const std::string&, const std::string& data, bool, bool addToEnd) {
    queue->AddPopupToQueue(type, close, accept, priority, data, addToEnd, 0);
  });
  w.ui.driver->Step();
  ASSERT_TRUE(w.ui.driver->Tap("MainMenuCanvas/Overlays/ArcherIcon"));
  EXPECT_EQ(w.log, std::vector<std::string>{"open promotion archer_pack"});
  icon->closeButton->Press();
  // After the tapped promotion the usual order returns: -102 first, then 5.
  w.buttons[-102].first->Press();
  EXPECT_EQ(w.log, (std::vector<std::string>{"open promotion archer_pack", "close promotion", "open seven-day",
                                             "close seven-day", "open promotion starter_pack"}));
}

// Escape on a queued popup does what a tap on the dimmer does, before it
// asks to quit.
TEST(PopupQueueTest, EscapeClosesTheShownPopupLikeTheDimmer) {
  QueueWorld w;
  auto* quit = w.ui.runtime.CreateGameObject("QuitPopup")->AddComponent<client::QuitPopup>();
  quit->Build();
  w.Queue(T::SevenDay, -102, {}, false);
  w.queue->CheckNextPopup();
  ASSERT_TRUE(w.queue->popupOpen);
  // The back key is given no queue, so it finds the shown popup by itself. It reports the key as
  // handled, and the quit popup stays hidden.
  EXPECT_TRUE(client::OnBackKey(quit, nullptr));
  EXPECT_FALSE(w.queue->popupOpen);
  EXPECT_EQ(w.log, (std::vector<std::string>{"open seven-day", "close seven-day"}));
  EXPECT_FALSE(quit->shown());
  w.ui.driver->Step();
  // A frame later no popup is open, so the same key now reaches the quit popup.
  client::OnBackKey(quit, nullptr);
  EXPECT_TRUE(quit->shown());
}

// A page is saved when a popup shows. With none shown there is nothing saved, and the check must
// not overwrite the current page with a default.
TEST(PopupQueueTest, AnEmptyQueueBeforeAnyPopupLeavesTheAnalyticsPage) {
  QueueWorld w;
  w.analytics->page = core::CurrentPage::Deck;
  w.queue->CheckNextPopup();
  EXPECT_EQ(w.analytics->page, core::CurrentPage::Deck);
  EXPECT_FALSE(w.queue->popupOpen);
}

TEST(PopupQueueTest, TheDimmerIsDarkerOverTheShop) {
  QueueWorld w;
  // Set before the check, because the dimmer's strength is chosen from the page: 217/255 is about
  // 0.85 here, against 195/255, about 0.76, over the deck page in the first test.
  w.analytics->page = core::CurrentPage::Shop;
  w.Queue(T::PassiveEvents, 102, "spring");
  w.queue->CheckNextPopup();
  EXPECT_NEAR(w.queue->dimmerAlpha(), 217.0f / 255, 1e-6);
}

TEST(PopupQueueTest, AGemPromotionWithTooFewGemsOpensTheNotEnoughPopupAndTheNextOneASecondLater) {
  QueueWorld w;
  // One gem short of the price of 50, so accepting takes the not-enough branch instead of the
  // claim.
  w.gems = 49;
  w.Queue(T::Promotion, 5, "offer", true, 50);
  w.Queue(T::PassiveEvents, 102, "spring");
  w.queue->CheckNextPopup();
  w.buttons[5].second->Press();
  EXPECT_EQ(w.log, (std::vector<std::string>{"open promotion offer", "not enough gems"}));
  w.ui.driver->Step(50);  // 0.83 s
  EXPECT_EQ(w.log.size(), 2u);
  // 50 + 12 = 62 frames, about 1.03 s at 60 frames a second, just past the delay that had not yet
  // run out at frame 50.
  w.ui.driver->Step(12);
  EXPECT_EQ(w.log.back(), "open passive spring");
}

TEST(PopupQueueTest, AClaimThatAdvancesTheQueueItselfIsNotFollowedByASecondAdvance) {
  QueueWorld w;
  // Exactly the price, which must count as enough.
  w.gems = 50;
  int claims = 0;
  // As the promotion manager does after a granted claim: the popup closes, the queue moves on.
  w.queue->features.claimGemPromotion = [&](std::string id) -> platform::task::Task<void> {
    ++claims;
    // The claim finishes on a later frame than the press, as one waiting for an answer would, so
    // the queue has to cope with being advanced from inside a claim still running.
    co_await platform::task::NextFrame();
    w.log.push_back("claimed " + id);
    w.queue->CheckNextPopup();
  };
  w.Queue(T::Promotion, 5, "offer", true, 50);
  w.Queue(T::PassiveEvents, 102, "spring");
  // Waits behind spring to expose a double advance: if the queue moved on once in the claim and
  // again afterwards, the log would go past spring.
  w.Queue(T::PassiveEvents, 103, "summer");
  w.queue->CheckNextPopup();
  w.buttons[5].second->Press();
  // 90 frames are 1.5 s, longer than the one-second delay of the gem promotion, so a late second
  // advance would have happened by now.
  w.ui.driver->Step(90);
  EXPECT_EQ(claims, 1);
  EXPECT_EQ(w.log, (std::vector<std::string>{"open promotion offer", "claimed offer", "open passive spring"}));
}

TEST(PopupQueueTest, AcceptingTheTreasureHuntPopupLeavesTheRestWaiting) {
  QueueWorld w;
  w.Queue(T::RobustEvents, 103);
  w.Queue(T::PassiveEvents, 104, "spring");
  w.queue->CheckNextPopup();
  w.buttons[103].second->Press();
  // The popup closes before the canvas opens, and spring is absent: this accept does not advance
  // the queue. The passive event is kept and opens at the next explicit check.
  EXPECT_EQ(w.log, (std::vector<std::string>{"open robust", "close robust", "robust canvas"}));
  EXPECT_FALSE(w.queue->popupOpen);
  EXPECT_FALSE(w.ui.driver->State("MainMenuCanvas/Overlays/NegativeSpace")->active);
  w.queue->CheckNextPopup();
  EXPECT_EQ(w.log.back(), "open passive spring");
}

}  // namespace
}  // namespace menu::shell
