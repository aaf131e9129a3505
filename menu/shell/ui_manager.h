// The main menu's controller: one horizontal strip of five pages (shop,
// deck, battle, events, social) inside a screen-wide scroll view, the
// bottom switch bar that moves it, the trophy-road overlay and the root
// that full-screen panels hang under. One instance per main-menu scene.
//
// Object paths (pressed by name by the autoplay and the tests):
//   MainMenuCanvas/Strip/{ShopPage,DeckBuildingPage,BattlePage,GameModeEventsPage,SocialPage}
//   MainMenuCanvas/SwitchPanel/{ShopButton,DeckButton,BattleButton,EventsButton,SocialButton}
//   MainMenuCanvas/TrophyPanel, MainMenuCanvas/Overlays
//
// Not for: the pages' own screens (each feature builds under PageRoot) or
// the trophy road's contents (built under TrophyPanelRoot by its owner).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/enums.h"
#include "menu/shell/switch_panel.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"
#include "platform/ui/widgets.h"

namespace platform::ui {
class RectTransform;
}

namespace menu::shell {

// The pages in strip order, left to right.
enum class MainMenuCanvasPanel : int32_t { Shop = 0, DeckBuilding = 1, Battle = 2, GameModeEvents = 3, Social = 4 };
inline constexpr int kPageCount = 5;

// "Shop", "DeckBuilding", "Battle", "GameModeEvents", "Social".
std::string_view PanelName(MainMenuCanvasPanel panel);
// The analytics page a strip page reports.
core::CurrentPage AnalyticsPage(MainMenuCanvasPanel panel);
// The strip width w from the canvas width: rounded, halves to even.
float StripUnit(float canvasWidth);
// Where a drag released at strip x goes, or the page itself when it lies
// exactly on a page position or beyond the strip's ends (no switch then).
// `fast`: the drag lasted under 0.2 s; `slideLeft`: it began sliding left.
struct ReleaseTarget {
  bool moves = false;
  MainMenuCanvasPanel page = MainMenuCanvasPanel::Battle;
};
ReleaseTarget ReleaseTargetFor(float x, float w, bool fast, bool slideLeft);

class UIManager;

// The strip's scroll view: its drags reach the menu's drag handlers.
class MainMenuScroll final : public platform::ui::ScrollRect {
 public:
  UIManager* manager = nullptr;
  void OnBeginDrag(platform::ui::PointerEventData& data) override;
  void OnEndDrag(platform::ui::PointerEventData& data) override;
};

class UIManager : public platform::engine::Behaviour {
 public:
  // What the page switches reach of the page screens; each may be empty.
  struct PageHooks {
    // The deck screen: its use-a-card panel closed (and whether a card
    // selection runs), the red NEW label's count, its scroll refreshed, the
    // three sub-panels cycled, the faction process after a deck move.
    std::function<void()> closeUseACardPanel;
    std::function<bool()> cardSelectionRunning;
    std::function<int()> newCardCount;
    std::function<int()> upgradableCardCount;
    std::function<void()> refreshCollectionScroll;
    std::function<void()> toggleDeckSubPanel;
    std::function<void()> deckPageShown;
    // The shop's purchase confirmation, closed on a switch.
    std::function<void()> closeShopBuyPanel;
    // The emoji page's states, closed on a switch.
    std::function<void()> closeEmojiStates;
    // The friend panels closed; the social client's page.
    std::function<void()> closeFriendPanels;
    std::function<void(bool friendList)> socialPage;
    // Unclaimed rewards of the trophy road or the season pass (battle button mark).
    std::function<bool()> trophyRoadOrPassUnclaimed;
    // The popup queue's next popup (battle arrival, trophy-road close).
    std::function<void()> navigateToBattle;
    std::function<void()> checkNextPopup;
    std::function<bool()> popupOpen;
    // The trophy road's focus when its overlay opens or closes.
    std::function<void()> trophyRoadOpened;
    std::function<void()> trophyRoadClosed;
  };

  static UIManager* Instance();

  // Builds the canvas, the strip with its five page roots, the switch bar,
  // the trophy-road overlay and the overlay root. The canvas stays hidden
  // until ShowMenu.
  void Build();
  PageHooks hooks;

  platform::ui::RectTransform& PageRoot(MainMenuCanvasPanel panel) const;
  platform::ui::RectTransform& TrophyPanelRoot() const;
  platform::ui::RectTransform& OverlayRoot() const;
  platform::ui::RectTransform& CanvasRoot() const;
  SwitchPanel& switchPanel() const { return *switchPanel_; }
  MainMenuScroll* scrollView() const { return scroll_; }
  void ShowMenu(bool shown);

  // Page positions from the canvas width (also on the first frame).
  void ComputePagePositions();
  float SlideX(MainMenuCanvasPanel panel) const { return slideX_[static_cast<int>(panel)]; }
  float StripX() const;

  // Page switches: `isButtonClick` when a switch-bar button asked.
  void SwitchToShopPanel(bool isButtonClick);
  void SwitchToDeckBuildingPanel(bool isButtonClick);
  void SwitchToBattlePanel(bool isButtonClick);
  void SwitchToGameModeEvents(bool isButtonClick);
  void SwitchToSocialPanel(bool isButtonClick);
  void SwitchTo(MainMenuCanvasPanel panel, bool isButtonClick);

  void MainMenuBeginDrag(float dragDeltaX);
  void MainMenuEndDrag();

  // Every panel over the strip turns swiping off while open.
  void EnableMainMenuSwipe(bool active);
  bool MainMenuSwipeEnabled() const;
  void SettingsPanelActive(bool active) { EnableMainMenuSwipe(!active); }
  void SetSwitchPanelInteractable(bool interactable);
  void SetPage(core::CurrentPage page);
  void SetPrevPage();

  void OnTrophyPaneButtonClicked();
  void OnTrophyPanelCloseButtonClicked();

  // Hangs a canvas that lives outside the menu under it, filling it.
  void ParentOuterCanvas(platform::ui::RectTransform& outerCanvas);

  MainMenuCanvasPanel currentPanel() const { return mainMenuCanvasPanel_; }
  MainMenuCanvasPanel prevPanel() const { return prevMainMenuCanvasPanel_; }
  bool pageShown(MainMenuCanvasPanel panel) const;
  bool moving() const { return mainScrollTween_.IsActive(); }

  core::CurrentPage prevPage = core::CurrentPage::MainMenu;
  // Written by the nested scroll views inside the pages at their drag begin.
  bool isMainMenuSlideLeftOnNestedScroll = false, isMainMenuSlideRightOnNestedScroll = false,
       isMainMenuVerticalScroll = false;
  bool isTrophyRoadOpen = false;
  bool isTutorialGameplay = false;
  std::function<void()> TutorialRelease, TutorialReleaseNew;

 protected:
  void Start() override;
  void OnDestroy() override;

  // The analytics client's page view and current page (when it exists).
  void LogPageView(const std::string& page, const std::string& prev);
  void SetCurrentPage(core::CurrentPage page);

 private:
  void SetPageActive(MainMenuCanvasPanel panel, bool active);
  void CompleteMove(MainMenuCanvasPanel panel);
  void MarkBattleIfUnclaimed();

  platform::engine::GameObject* canvas_ = nullptr;
  platform::ui::RectTransform *strip_ = nullptr, *trophyPanel_ = nullptr, *overlays_ = nullptr;
  std::array<platform::ui::RectTransform*, kPageCount> pages_{};
  std::array<float, kPageCount> slideX_{};
  MainMenuScroll* scroll_ = nullptr;
  SwitchPanel* switchPanel_ = nullptr;
  MainMenuCanvasPanel mainMenuCanvasPanel_ = MainMenuCanvasPanel::Battle;
  MainMenuCanvasPanel prevMainMenuCanvasPanel_ = MainMenuCanvasPanel::Battle;
  double swipeStartSpeed_ = 0;
  bool isMenuScrollLeftSwipe_ = false, isMenuScrollRightSwipe_ = false, isMenuVerticalScroll_ = false;
  platform::tween::Tween mainScrollTween_;
};

}  // namespace menu::shell
