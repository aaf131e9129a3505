/*
 * Runs the main menu's shell: it builds the canvas with five pages side by side on one strip, and
 * moves that strip to show a page. Tab presses and drag releases both end in SwitchTo, which
 * updates the tabs, records the new page and starts a tween; when the tween finishes, CompleteMove
 * hides pages that are no longer needed and tells the features through hooks. Build must run
 * before the rest, because the other methods use the objects it creates, and Start measures the
 * layout again. Hooks are optional and are tested before each call, so a feature that is absent is
 * skipped.
 */
#include "menu/shell/ui_manager.h"

#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "battle/screen/tutorial_menu.h"
#include "gui/screen_parts.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/user.h"
#include "menu/economy/card_info_display.h"
#include "menu/economy/deck_building_panel.h"
#include "menu/shell/mini_icons.h"
#include "menu/shell/popup_manager.h"
#include "menu/shell/ui_utilities.h"
#include "menu/economy/unit_info_panel.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/engine/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/tween/runner.h"
#include "platform/ui/ui_tweens.h"

namespace menu::shell {

namespace ui = platform::ui;
using P = MainMenuCanvasPanel;
using namespace gui::parts;

namespace {

// Set by Build and cleared by OnDestroy, so Instance() gives null before the first and after the
// second.
UIManager* gInstance = nullptr;

// Seconds: a tab press slides the strip in 0.4, a release after a drag in 0.6, and a drag shorter
// than 0.2 counts as a flick.
constexpr float kButtonMove = 0.4f, kDragMove = 0.6f, kFastDrag = 0.2f;
// The order must match the panel enum's values: Build stores the page made from entry i in
// pages_[i], and PageRoot looks it up by the enum's index.
constexpr const char* kPageRoots[] = {"ShopPage", "DeckBuildingPage", "BattlePage", "GameModeEventsPage", "SocialPage"};

int Index(P p) { return static_cast<int>(p); }

// A 64-bit value as the settings store keeps it: two 32-bit halves.
void SetLong(platform::SettingsStore& store, const std::string& key, int64_t value) {
  // Going through unsigned types keeps the bits intact for negative values too. For example
  // 5000000000 is stored as low 705032704 and high 1. A low half of 2^31 or more is stored as a
  // negative int, so a reader has to turn it back into uint32_t before joining the halves.
  const auto bits = static_cast<uint64_t>(value);
  store.SetInt(key + "_lowBits", static_cast<int32_t>(static_cast<uint32_t>(bits & 0xffffffffu)));
  store.SetInt(key + "_highBits", static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
}

}  // namespace

std::string_view PanelName(P panel) {
  switch (panel) {
    case P::Shop: return "Shop";
    case P::DeckBuilding: return "DeckBuilding";
    case P::Battle: return "Battle";
    case P::GameModeEvents: return "GameModeEvents";
    case P::Social: return "Social";
  }
  // Reached only by a value outside the enumerators; it falls back to the battle page, as
  // AnalyticsPage does.
  return "Battle";
}

// The analytics names differ from the panel names in two places: the deck page reports as Deck and
// the battle page as MainMenu.
core::CurrentPage AnalyticsPage(P panel) {
  switch (panel) {
    case P::Shop: return core::CurrentPage::Shop;
    case P::DeckBuilding: return core::CurrentPage::Deck;
    case P::Battle: return core::CurrentPage::MainMenu;
    case P::GameModeEvents: return core::CurrentPage::GameModeEvents;
    case P::Social: return core::CurrentPage::Social;
  }
  return core::CurrentPage::MainMenu;
}

float StripUnit(float canvasWidth) { return std::nearbyint(canvasWidth); }  // default rounding: halves to even

// Picks the page to settle on from the strip's position x and the page width w. A slow release
// takes the nearer page, a fast one the page in the direction of the drag whatever the distance.
// With w = 1080 and x = 300, a slow release gives Battle (300 against 780), while a fast one with
// slideLeft gives DeckBuilding.
ReleaseTarget ReleaseTargetFor(float x, float w, bool fast, bool slideLeft) {
  // Pairs of neighbouring pages, the right one's position below the left one's.
  struct Span {
    float low, high;
    P lowPage, highPage, tie;
  };
  // An exact middle goes to the page closer to the battle page: with w = 1080, x = 540 gives
  // Battle and x = 1620 gives DeckBuilding.
  const Span spans[] = {
      {0, w, P::Battle, P::DeckBuilding, P::Battle},
      {w, 2 * w, P::DeckBuilding, P::Shop, P::DeckBuilding},
      {-w, 0, P::GameModeEvents, P::Battle, P::Battle},
      {-2 * w, -w, P::Social, P::GameModeEvents, P::GameModeEvents},
  };
  for (const auto& s : spans) {
    // Both bounds are exclusive, so a strip resting exactly on a page, or pulled to or past either
    // end page's place, matches no span and gets the empty result.
    if (!(x > s.low && x < s.high)) continue;
    if (fast) return {true, slideLeft ? s.highPage : s.lowPage};
    const float toLow = x - s.low, toHigh = s.high - x;
    if (toLow == toHigh) return {true, s.tie};
    return {true, toLow < toHigh ? s.lowPage : s.highPage};
  }
  return {};
}

// The base class handles the drag first; the manager then gets the horizontal travel since the
// press, where a positive value means the pointer went right.
void MainMenuScroll::OnBeginDrag(ui::PointerEventData& data) {
  ScrollRect::OnBeginDrag(data);
  if (manager) manager->MainMenuBeginDrag(data.position.x - data.pressPosition.x);
}

void MainMenuScroll::OnEndDrag(ui::PointerEventData& data) {
  ScrollRect::OnEndDrag(data);
  if (manager) manager->MainMenuEndDrag();
}

UIManager* UIManager::Instance() { return gInstance; }

// Creates the whole menu once. The order matters: pages exist before the page setter points at
// them, the tablet check runs before the pages are measured, and the tutorial layer comes after
// the battle page and the switch bar, whose buttons it looks up by path.
void UIManager::Build(BattleActions actions) {
  gInstance = this;
  actions_ = std::move(actions);
  canvas_ = Canvas("MainMenuCanvas", 20);
  auto& root = ui::Rt(*canvas_);
  auto* background = Box("Background", root, {0, 0}, 0, {0.08f, 0.16f, 0.22f, 1});
  ui::Rt(*background).Stretch();
  // The scroll view is the canvas itself: a drag anywhere over the pages moves the strip.
  scroll_ = canvas_->AddComponent<MainMenuScroll>();
  scroll_->manager = this;
  // The strip only follows horizontal drags, and without inertia it does not coast after a
  // release, so the tween started by SwitchTo alone decides where it ends.
  scroll_->vertical = false;
  scroll_->inertia = false;
  auto* strip = ui::CreateUiObject("Strip", &root);
  strip_ = &ui::Rt(*strip);
  scroll_->content = platform::engine::Ref<ui::RectTransform>(strip_);
  scroll_->viewport = platform::engine::Ref<ui::RectTransform>(&root);
  for (int i = 0; i < kPageCount; ++i) pages_[i] = &ui::Rt(*ui::CreateUiObject(kPageRoots[i], strip_));
  pageSetter_ = canvas_->AddComponent<MenuScrollCanvasSetter>();
  // The component stays disabled; ComputePagePositions calls its Apply directly when the layout
  // has to be measured.
  pageSetter_->SetEnabled(false);
  pageSetter_->menuScrollerContentRect = strip_;
  pageSetter_->battleCanvasRect = &PageRoot(P::Battle);
  pageSetter_->deckCanvasRect = &PageRoot(P::DeckBuilding);
  pageSetter_->shopCanvasRect = &PageRoot(P::Shop);
  pageSetter_->eventsCanvasRect = &PageRoot(P::GameModeEvents);
  pageSetter_->socialCanvasRect = &PageRoot(P::Social);
  // On a tablet the menu's canvas matches the screen's height (before the
  // pages take their size from it).
  canvas_->AddComponent<CanvasTabletChecker>()->Apply();
  auto* bar = ui::CreateUiObject("SwitchPanel", &root);
  switchPanel_ = bar->AddComponent<SwitchPanel>();
  switchPanel_->Build(root);
  switchPanel_->SetButtons([this] { SwitchToShopPanel(true); }, [this] { SwitchToDeckBuildingPanel(true); },
                           [this] { SwitchToBattlePanel(true); }, [this] { SwitchToSocialPanel(true); },
                           [this] { SwitchToGameModeEvents(true); });
  for (int slot = 0; slot < 5; ++slot) {
    if (auto* b = switchPanel_->button(static_cast<SwitchPanel::Slot>(slot)).button) AddPressEffect(b->gameObject());
  }
  auto* trophy = ui::CreateUiObject("TrophyPanel", &root);
  trophyPanel_ = &ui::Rt(*trophy);
  trophyPanel_->Stretch();
  trophy->SetActive(false);
  auto* overlays = ui::CreateUiObject("Overlays", &root);
  overlays_ = &ui::Rt(*overlays);
  overlays_->Stretch();
  // Gives the pages their sizes and places before the battle page's content is built on them.
  ComputePagePositions();
  BuildBattlePage();
  BuildRateUs();
  popups_ = gameObject().AddComponent<PopUpManager>();
  popups_->Build(OverlayRoot());
  auto& f = popups_->features;
  f.showFakeRateUs = [this] { ShowFakeRateUs(); };
  f.closeFakeRateUs = [this] { CloseFakeRateUs(); };
  f.showRealRateUs = [this] { ShowRealRateUs(); };
  // Reads the user at each call and reports no gems while there is none.
  f.gems = [] { return core::User::Instance() ? core::User::Instance()->Gem : 0; };
  // Only empty hooks get these defaults, so a hook that was set before Build keeps its own
  // behaviour.
  if (!hooks.checkNextPopup) hooks.checkNextPopup = [this] { popups_->CheckNextPopup(); };
  if (!hooks.popupOpen) hooks.popupOpen = [this] { return popups_->popupOpen; };
  // Each arrival on the battle page gives the queue its next popup.
  if (!hooks.navigateToBattle) hooks.navigateToBattle = [this] { popups_->CheckNextPopup(); };
  miniIcons_ = gameObject().AddComponent<MiniIconManager>();
  miniIcons_->Build(PageRoot(P::Battle));
  arrival.initializeMiniIcons = [this] { miniIcons_->InitializeMiniIcons(); };
  arrival.setMiniIconsClickable = [this](bool clickable) { miniIcons_->SetMiniIconsClickable(clickable); };
  tutorialHooks.hideMiniIconsExceptSevenDay = [this] { miniIcons_->SetMiniIconsActive(false, true); };
  BuildTutorialLayer();
  canvas_->SetActive(false);  // shown by the arrival
  // The object is offered under three interfaces. Each cast selects the matching base, and `this`
  // is passed as the owner that OnDestroy uses to withdraw them.
  core::Service<core::MainMenuServices>::Provide(runtime(), static_cast<core::MainMenuServices*>(this), this);
  core::Service<core::MainMenuShellServices>::Provide(runtime(), static_cast<core::MainMenuShellServices*>(this), this);
  core::Service<core::MenuTutorialMenu>::Provide(runtime(), static_cast<core::MenuTutorialMenu*>(this), this);
}

ui::RectTransform& UIManager::PageRoot(P panel) const { return *pages_[Index(panel)]; }
ui::RectTransform& UIManager::TrophyPanelRoot() const { return *trophyPanel_; }
ui::RectTransform& UIManager::OverlayRoot() const { return *overlays_; }
ui::RectTransform& UIManager::CanvasRoot() const { return ui::Rt(*canvas_); }

void UIManager::ShowMenu(bool shown) { Show(canvas_, shown); }

// Measures the pages again, then starts the one endless shine loop that the card panel and the
// deck page share.
void UIManager::Start() {
  ComputePagePositions();
  FitPlayButtonsToSafeArea();
  // The info panel is read here once to collect its rows, so SetShineTargets has to run before
  // Start for them to shine.
  RefreshCoopButton();
  // The card panel's first value rows start hidden and join the shared shine.
  if (auto* info = shineInfoPanel_.get()) {
    for (auto* row : info->ValueRows(kShineValueRows)) {
      row->gameObject().SetActive(false);
      infoSpecInterfaceList.emplace_back(row);
    }
  }
  // The callback captures this object, so OnDestroy has to kill the tween.
  sharedShineTween_ = runtime()
                          .tweens()
                          .Value<float>(-1.0f, 1.7f, 2.0f, [this](float t) { SetRewardShineForChildrenAndOthers(t); })
                          .SetLoops(-1, platform::tween::LoopType::Restart);
}

void UIManager::SetShineTargets(menu::economy::UnitInfoPanel* infoPanel, menu::economy::DeckBuildingPanel* deckPage) {
  shineInfoPanel_ = platform::engine::Ref<menu::economy::UnitInfoPanel>(infoPanel);
  shineDeckPage_ = platform::engine::Ref<menu::economy::DeckBuildingPanel>(deckPage);
}

// Passes one phase of the shared loop, from -1 to 1.7, to the shining parts. Rows and cards that
// are not active in the hierarchy are skipped, and either target may be missing.
void UIManager::SetRewardShineForChildrenAndOthers(float t) {
  if (auto* info = shineInfoPanel_.get()) info->SetPieceShine(t);
  for (auto& row : infoSpecInterfaceList)
    if (row && row->gameObject().activeInHierarchy()) row->ChangeTime(t);
  if (auto* deck = shineDeckPage_.get()) {
    deck->ForEachCardDisplay([t](menu::economy::CardInfoDisplay& card) {
      if (card.gameObject().activeInHierarchy()) card.SetBarShine(t);
    });
  }
}

// Kills the tweens, whose callbacks use this object, and withdraws the three services so that
// nobody is handed a destroyed menu.
void UIManager::OnDestroy() {
  mainScrollTween_.Kill();
  sharedShineTween_.Kill();
  pressEffect_.Kill();
  core::Service<core::MainMenuServices>::Withdraw(runtime(), this);
  core::Service<core::MainMenuShellServices>::Withdraw(runtime(), this);
  core::Service<core::MenuTutorialMenu>::Withdraw(runtime(), this);
  // Clears the pointer only if it is still this object, so a menu built later stays registered.
  if (gInstance == this) gInstance = nullptr;
}

// Measures the canvas and derives the strip's position for each page. Layout is forced first,
// because the width is read right after it.
void UIManager::ComputePagePositions() {
  ui::Canvas::ForceUpdateCanvases();
  strip_->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  strip_->SetPivot({0.5f, 0.5f});
  // The strip's content (5w by h) and the pages' places; the strip shows a
  // page at the opposite of that page's place.
  pageSetter_->Apply();
  const auto w = static_cast<float>(pageSetter_->mainCanvasRectWidth);
  // In page order, shop to social. With a width of 1080 this gives 2160, 1080, 0, -1080 and -2160:
  // showing a page to the left means moving the strip right.
  slideX_ = {2 * w, w, 0, -w, -2 * w};
  // The strip jumps to the current page's place only when no move is running, so a tween in flight
  // is not disturbed.
  if (!mainScrollTween_.IsActive()) strip_->SetAnchoredPosition({SlideX(mainMenuCanvasPanel_), 0});
}

float UIManager::StripX() const { return strip_->anchoredPosition().x; }

bool UIManager::pageShown(P panel) const { return pages_[Index(panel)]->gameObject().activeSelf(); }

void UIManager::SetPageActive(P panel, bool active) { Show(&pages_[Index(panel)]->gameObject(), active); }

void UIManager::SwitchToShopPanel(bool isButtonClick) { SwitchTo(P::Shop, isButtonClick); }
void UIManager::SwitchToDeckBuildingPanel(bool isButtonClick) { SwitchTo(P::DeckBuilding, isButtonClick); }
void UIManager::SwitchToBattlePanel(bool isButtonClick) { SwitchTo(P::Battle, isButtonClick); }
void UIManager::SwitchToGameModeEvents(bool isButtonClick) { SwitchTo(P::GameModeEvents, isButtonClick); }
void UIManager::SwitchToSocialPanel(bool isButtonClick) { SwitchTo(P::Social, isButtonClick); }

// The single path for changing page, for tabs (isButtonClick true) and drag releases (false). The
// target is activated and recorded as current at once, while the strip is still moving; the pages
// left behind are hidden only later, by CompleteMove. Calling it with the page already shown is
// valid: a drag released close to its start does so to slide the strip back.
void UIManager::SwitchTo(P target, bool isButtonClick) {
  // Stops an earlier move first, so two tweens never drive the strip together.
  mainScrollTween_.Kill();
  if (target == P::DeckBuilding && isTutorialGameplay && TutorialRelease) TutorialRelease();
  if (hooks.closeUseACardPanel) hooks.closeUseACardPanel();
  auto& bar = *switchPanel_;
  if (target != P::DeckBuilding && hooks.newCardCount) bar.button(SwitchPanel::Deck).SetRedLabel(hooks.newCardCount());
  if (target == P::GameModeEvents) {
    bar.button(SwitchPanel::Events).ActivateToolTip(false);
    bar.button(SwitchPanel::Events).ToggleButtonNotif(false);
  }
  if (isButtonClick) {
    // A press can jump over several pages, from shop to social for instance, so the pages passed
    // on the way have to be visible. A drag only reaches a neighbour, which MainMenuBeginDrag has
    // turned on.
    for (int i = 0; i < kPageCount; ++i) SetPageActive(static_cast<P>(i), true);
    // Pressing the tab of the page already shown has a second meaning: battle opens the trophy
    // road, deck toggles its sub-panel.
    if (target == P::Battle && mainMenuCanvasPanel_ == P::Battle) OnTrophyPaneButtonClicked();
    if (target == P::DeckBuilding && mainMenuCanvasPanel_ == P::DeckBuilding && hooks.toggleDeckSubPanel)
      hooks.toggleDeckSubPanel();
  }
  SetPageActive(target, true);
  // The scroll view is the whole canvas, so it stays off under the trophy road.
  if (target == P::Battle && !MenuTutorialRuns() && !isTrophyRoadOpen) EnableMainMenuSwipe(true);
  // Sliding back to the same page plays neither the sound nor the tab animation.
  if (target != mainMenuCanvasPanel_) {
    Sound("ui_transition_sideways");
    switch (target) {
      case P::Shop: bar.SwitchToShopPanelAnim(); break;
      case P::DeckBuilding: bar.SwitchToDeckPanelAnim(); break;
      case P::Battle: bar.SwitchToBattlePanelAnim(); break;
      case P::GameModeEvents: bar.SwitchToEventsPanelAnim(); break;
      case P::Social: bar.SwitchToSocialPanelAnim(); break;
    }
  }
  if (target == P::Battle && isTutorialGameplay && TutorialRelease) TutorialRelease();
  if ((target == P::Battle || target == P::DeckBuilding || target == P::Shop) && hooks.closeShopBuyPanel)
    hooks.closeShopBuyPanel();
  if (target != P::DeckBuilding && hooks.closeEmojiStates) hooks.closeEmojiStates();
  // Set only here, because the repeated-press tests and the animation test above need the page
  // being left.
  mainMenuCanvasPanel_ = target;
  // "prev_page" is read after the page was set, so it names the target.
  if (target == P::Shop || target == P::GameModeEvents || target == P::Social)
    LogPageView(std::string(PanelName(target)), std::string(PanelName(mainMenuCanvasPanel_)));
  SetCurrentPage(AnalyticsPage(target));
  // Arriving on a page clears its own tab's marks; on any page but battle, the battle tab is
  // marked if rewards wait there.
  switch (target) {
    case P::Battle: bar.button(SwitchPanel::Battle).ToggleButtonNotif(false); break;
    case P::DeckBuilding:
      bar.button(SwitchPanel::Deck).ToggleButtonNotif(false);
      bar.button(SwitchPanel::Deck).SetRedLabel(0);
      MarkBattleIfUnclaimed();
      if (hooks.upgradableCardCount) bar.button(SwitchPanel::Deck).SetBadge(hooks.upgradableCardCount());
      break;
    case P::Shop:
      bar.button(SwitchPanel::Shop).ToggleButtonNotif(false);
      bar.button(SwitchPanel::Shop).ActivateToolTip(false);
      MarkBattleIfUnclaimed();
      break;
    default: MarkBattleIfUnclaimed(); break;
  }
  // Only x is animated; y keeps its value. The target is captured by value, so completion acts on
  // the page this move was for.
  mainScrollTween_ = ui::TweenAnchorPos(*strip_, {SlideX(target), strip_->anchoredPosition().y},
                                        isButtonClick ? kButtonMove : kDragMove)
                         .SetEase(platform::tween::Ease::OutExpo)
                         .OnComplete([this, target] { CompleteMove(target); });
}

void UIManager::MarkBattleIfUnclaimed() {
  if (hooks.trophyRoadOrPassUnclaimed && hooks.trophyRoadOrPassUnclaimed())
    switchPanel_->button(SwitchPanel::Battle).ToggleButtonNotif(true);
}

// Runs when the strip has arrived. It logs the view, then hides pages and calls the hooks that
// belong to the page reached.
void UIManager::CompleteMove(P panel) {
  LogPageView(std::string(PanelName(mainMenuCanvasPanel_)), std::string(PanelName(prevMainMenuCanvasPanel_)));
  // Updated after the log line, which still needs the page the previous finished move ended on.
  prevMainMenuCanvasPanel_ = mainMenuCanvasPanel_;
  auto refresh = [this] {
    if (hooks.refreshCollectionScroll) hooks.refreshCollectionScroll();
  };
  auto friends = [this] {
    if (hooks.closeFriendPanels) hooks.closeFriendPanels();
  };
  auto social = [this](bool friendList) {
    if (hooks.socialPage) hooks.socialPage(friendList);
  };
  switch (panel) {
    case P::Battle:
      refresh();
      // During the tutorial the arrival is not announced, so the default hook does not bring up a
      // queued popup.
      if (!isTutorialGameplay && hooks.navigateToBattle) hooks.navigateToBattle();
      social(false);
      friends();
      for (P p : {P::DeckBuilding, P::Shop, P::GameModeEvents, P::Social}) SetPageActive(p, false);
      break;
    case P::DeckBuilding:
      social(false);
      friends();
      for (P p : {P::Battle, P::Shop, P::Social, P::GameModeEvents}) SetPageActive(p, false);
      if (hooks.deckPageShown) hooks.deckPageShown();
      break;
    // Unlike the other cases, the shop leaves a second page active: the battle page.
    case P::Shop:
      refresh();
      friends();
      SetPageActive(P::DeckBuilding, false);
      SetPageActive(P::Battle, true);
      SetPageActive(P::GameModeEvents, false);
      SetPageActive(P::Social, false);
      social(false);
      SetLong(runtime().settings(), "Shop Daily Deal Refresh Check", runtime().EpochMilliseconds());
      if (hooks.shopPageShown) hooks.shopPageShown();
      break;
    case P::GameModeEvents:
      refresh();
      social(false);
      friends();
      for (P p : {P::DeckBuilding, P::Battle, P::Shop, P::Social}) SetPageActive(p, false);
      break;
    // The only case that asks for the friend list, and the only one that does not close the friend
    // panels.
    case P::Social:
      refresh();
      social(true);
      for (P p : {P::DeckBuilding, P::Battle, P::Shop, P::GameModeEvents}) SetPageActive(p, false);
      break;
  }
}

// Called at the start of a drag. It works out the direction, stops a running move and turns on the
// page about to come into view. Nothing happens while swiping is disabled or the canvas is hidden.
void UIManager::MainMenuBeginDrag(float dragDeltaX) {
  if (!scroll_ || !scroll_->enabled() || !scroll_->gameObject().activeInHierarchy()) return;
  // The strip is its own nested view when the drag began on no other one.
  if (!isMainMenuSlideLeftOnNestedScroll && !isMainMenuSlideRightOnNestedScroll && !isMainMenuVerticalScroll) {
    // "Left" names the page being uncovered, not the pointer's motion: moving the pointer right
    // (or not at all sideways) uncovers the page on the left.
    if (dragDeltaX >= 0) isMainMenuSlideLeftOnNestedScroll = true;
    else isMainMenuSlideRightOnNestedScroll = true;
  }
  // A purely vertical drag belongs to a nested list: a running page move is finished at once and
  // no neighbour is turned on.
  if (isMainMenuVerticalScroll && !isMainMenuSlideLeftOnNestedScroll && !isMainMenuSlideRightOnNestedScroll) {
    mainScrollTween_.Complete();
    return;
  }
  mainScrollTween_.Kill();
  // Despite its name this holds the time the drag began; MainMenuEndDrag subtracts it to get the
  // drag's duration.
  swipeStartSpeed_ = runtime().time().time();
  // The direction is copied because MainMenuEndDrag clears the shared left and right flags but
  // still needs the drag's direction.
  isMenuScrollLeftSwipe_ = isMainMenuSlideLeftOnNestedScroll;
  isMenuScrollRightSwipe_ = isMainMenuSlideRightOnNestedScroll;
  isMenuVerticalScroll_ = isMainMenuVerticalScroll;
  const bool left = isMenuScrollLeftSwipe_, right = isMenuScrollRightSwipe_;
  // CompleteMove has hidden most neighbours, so the one being dragged into view is activated here.
  // The shop has nothing to its left and the social page nothing to its right.
  switch (mainMenuCanvasPanel_) {
    case P::Shop:
      if (right) SetPageActive(P::DeckBuilding, true);
      break;
    case P::DeckBuilding:
      if (left) SetPageActive(P::Shop, true);
      if (right) SetPageActive(P::Battle, true);
      break;
    case P::Battle:
      if (left) SetPageActive(P::DeckBuilding, true);
      if (right) SetPageActive(P::GameModeEvents, true);
      break;
    case P::GameModeEvents:
      if (left) SetPageActive(P::Battle, true);
      if (right) SetPageActive(P::Social, true);
      break;
    case P::Social:
      if (left) SetPageActive(P::GameModeEvents, true);
      break;
  }
  if (hooks.closeUseACardPanel && hooks.cardSelectionRunning && hooks.cardSelectionRunning())
    hooks.closeUseACardPanel();
}

void UIManager::MainMenuEndDrag() {
  if (!scroll_ || !scroll_->enabled() || !scroll_->gameObject().activeInHierarchy()) return;
  const bool left = isMenuScrollLeftSwipe_;
  isMainMenuSlideLeftOnNestedScroll = isMainMenuSlideRightOnNestedScroll = false;
  if (isMenuVerticalScroll_ && !isMenuScrollLeftSwipe_ && !isMenuScrollRightSwipe_) {
    swipeStartSpeed_ = 0;
    return;
  }
  // For example, a drag begun at 10.00 and released at 10.15 is fast; one released at 10.30 is
  // judged by distance.
  const bool fast = runtime().time().time() - swipeStartSpeed_ < kFastDrag;
  swipeStartSpeed_ = 0;
  // The deck page's position equals one page width, which is what the function expects as w. An
  // empty result leaves the strip where it is.
  const ReleaseTarget to = ReleaseTargetFor(StripX(), SlideX(P::DeckBuilding), fast, left);
  if (to.moves) SwitchTo(to.page, false);
}

void UIManager::EnableMainMenuSwipe(bool active) {
  if (scroll_) scroll_->SetEnabled(active);
}

// Needs both the flag and a live tutorial manager; the flag alone does not keep the battle page's
// swipe locked.
bool UIManager::MenuTutorialRuns() const {
  return isTutorialGameplay && battle::screen::MainMenuTutorialManager::Instance() != nullptr;
}

bool UIManager::MainMenuSwipeEnabled() const { return scroll_ && scroll_->enabled(); }

void UIManager::SetSwitchPanelInteractable(bool interactable) { switchPanel_->SetButtonsInteractable(interactable); }

// Remembers the page it replaces so that SetPrevPage can return to it. Only one step is kept: a
// second SetPage overwrites the first one's memory. SetCurrentPage leaves the memory untouched.
void UIManager::SetPage(core::CurrentPage page) {
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime())) {
    prevPage = analytics->GetCurrentPage();
    analytics->SetCurrentPage(page);
  }
}

void UIManager::SetPrevPage() { SetCurrentPage(prevPage); }

void UIManager::LogPageView(const std::string& page, const std::string& prev) {
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime())) {
    nlohmann::json properties = {{"prev_page", prev}};
    analytics->LogPageView(page, &properties);
  }
}

void UIManager::SetCurrentPage(core::CurrentPage page) {
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime())) analytics->SetCurrentPage(page);
}

// Opens the trophy road over the menu. The strip is hidden and swiping switched off, and
// isTrophyRoadOpen keeps SwitchTo from switching it on again.
void UIManager::OnTrophyPaneButtonClicked() {
  Click();
  isTrophyRoadOpen = true;
  trophyPanel_->gameObject().SetActive(true);
  if (hooks.trophyRoadOpened) hooks.trophyRoadOpened();
  strip_->gameObject().SetActive(false);
  if (TutorialReleaseNew) TutorialReleaseNew();
  SetCurrentPage(core::CurrentPage::TrophyRoad);
  EnableMainMenuSwipe(false);
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime())) analytics->LogPageView("TrophyRoad", nullptr);
}

void UIManager::OnTrophyPanelCloseButtonClicked() {
  if (TutorialReleaseNew) TutorialReleaseNew();
  Click();
  isTrophyRoadOpen = false;
  // Asked before the swipe is restored: if a popup opens now, the popupOpen test at the end sees
  // it and keeps the swipe off.
  if (hooks.checkNextPopup) hooks.checkNextPopup();
  trophyPanel_->gameObject().SetActive(false);
  strip_->gameObject().SetActive(true);
  if (hooks.trophyRoadClosed) hooks.trophyRoadClosed();
  SetCurrentPage(core::CurrentPage::MainMenu);
  EnableMainMenuSwipe(!(hooks.popupOpen && hooks.popupOpen()));
}

// The switch comes first, so the shop page is already active when the hook picks the gold or gem
// section, though the strip may still be sliding.
void UIManager::GoToShop(bool isGold) {
  SwitchToShopPanel(true);
  if (hooks.goToShopSection) hooks.goToShopSection(isGold);
}

void UIManager::OpenUserContent() {
  if (hooks.openUserContent) hooks.openUserContent();
}

void UIManager::UpdateQuestMenuIndicator() {
  if (updateQuestMenuIndicator) updateQuestMenuIndicator();
}

void MenuButtonPress::OnPointerEnter(ui::PointerEventData&) {
  if (manager) manager->OnButtonOnEnter(ui::Rt(gameObject()));
}

void MenuButtonPress::OnPointerExit(ui::PointerEventData&) {
  if (manager) manager->OnButtonOnExit(ui::Rt(gameObject()));
}

// One sequence is shared by the buttons, so a new enter or exit replaces whichever effect is
// running.
void UIManager::OnButtonOnEnter(ui::RectTransform& buttonRect) {
  pressEffect_.Kill();
  pressEffect_ = runtime().tweens().NewSequence();
  pressEffect_.Append(ui::TweenScale(buttonRect, {0.9f, 0.9f}, 0.1f).SetEase(platform::tween::Ease::Linear));
}

void UIManager::OnButtonOnExit(ui::RectTransform& buttonRect) {
  pressEffect_.Kill();
  pressEffect_ = runtime().tweens().NewSequence();
  // Overshoots to 1.08 and then settles at 1, 0.1 seconds each.
  pressEffect_.Append(ui::TweenScale(buttonRect, {1.08f, 1.08f}, 0.1f).SetEase(platform::tween::Ease::Linear))
      .Append(ui::TweenScale(buttonRect, {1, 1}, 0.1f).SetEase(platform::tween::Ease::Linear));
}

void UIManager::AddPressEffect(platform::engine::GameObject& button) {
  button.AddComponent<MenuButtonPress>()->manager = this;
}

// Makes another canvas fill the menu's: anchors at opposite corners with a zero size delta give it
// exactly the parent's size, at any screen size.
void UIManager::ParentOuterCanvas(ui::RectTransform& outerCanvas) {
  outerCanvas.SetParent(&ui::Rt(*canvas_), false);
  outerCanvas.SetLocalScale({1, 1});
  outerCanvas.SetAnchors({0, 0}, {1, 1});
  outerCanvas.SetSizeDelta({0, 0});
  outerCanvas.SetAnchoredPosition({0, 0});
}

// Without an opener the address is only logged as a warning and the call returns normally.
void UIManager::OpenURL(const std::string& url) {
  if (urlOpener) urlOpener(url);
  else platform::log::Warn("menu: no browser to open {}", url);
}

}  // namespace menu::shell
