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
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/matchmaking_screens.h"
#include "core/enums.h"
#include "core/services/main_menu.h"
#include "core/services/menu_shell.h"
#include "core/services/menu_tutorial.h"
#include "menu/shell/switch_panel.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ref.h"
#include "platform/tween/tween.h"
#include "platform/ui/widgets.h"

namespace client {
class EmojiDeckManager;
}
namespace platform::ui {
class Button;
class InputField;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::economy {
class DeckBuildingPanel;
class InfoSpecInterface;
class UnitInfoPanel;
}  // namespace menu::economy

namespace menu::shell {

// The pages in strip order, left to right.
enum class MainMenuCanvasPanel : int32_t { Shop = 0, DeckBuilding = 1, Battle = 2, GameModeEvents = 3, Social = 4 };
inline constexpr int kPageCount = 5;
// The menu tutorial's pointing hand (drawn when the tutorial layer is built).
inline constexpr const char* kTutorialHandSprite = "menu_tutorial_hand";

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
class PopUpManager;
class MiniIconManager;
class MainMenuPanel;

// A menu button's press effect: its pointer's enter and exit reach the
// menu's OnButtonOnEnter and OnButtonOnExit with the button's rect.
class MenuButtonPress final : public platform::engine::Behaviour,
                              public platform::ui::IPointerEnterHandler,
                              public platform::ui::IPointerExitHandler {
 public:
  UIManager* manager = nullptr;
  void OnPointerEnter(platform::ui::PointerEventData& data) override;
  void OnPointerExit(platform::ui::PointerEventData& data) override;
};

// The strip's scroll view: its drags reach the menu's drag handlers.
class MainMenuScroll final : public platform::ui::ScrollRect {
 public:
  UIManager* manager = nullptr;
  void OnBeginDrag(platform::ui::PointerEventData& data) override;
  void OnEndDrag(platform::ui::PointerEventData& data) override;
};

// The notice that no advert is loaded: it flashes over the menu, standing
// for kShownSeconds each time it is switched on (the ads service switches
// it off and on again, so a repeat while it shows starts its time again),
// then switches itself off; its OK button closes it sooner.
class AdNotLoadedNotice final : public platform::engine::Behaviour {
 public:
  static constexpr float kShownSeconds = 2.5f;
  void OnEnable() override { shownFor_ = 0; }
  void Update() override;

 private:
  float shownFor_ = 0;
};

class UIManager : public platform::engine::Behaviour,
                  public core::MainMenuServices,
                  public core::MainMenuShellServices,
                  public core::MenuTutorialMenu {
 public:
  // What the battle page's buttons reach outside the menu.
  struct BattleActions {
    // The PvP battle button; none: a PvP search (DirectMatchMaking(true)).
    std::function<void()> pvp;
    // The matchmaking client, the configuration's switches and the root
    // object's match flags (the friendly panel and the searches).
    client::MatchMakingPanelDeps matchmaking;
    // The emoji page's save of the player's emoji deck.
    std::function<void()> saveEmojiDeck;
    // The flow controller's tutorial-finished flag.
    std::function<bool()> tutorialFinished;
  };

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
    // The strip settled on the shop page.
    std::function<void()> shopPageShown;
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
    // The shop page's gold or gem section (GoToShop); the player's profile.
    std::function<void(bool isGold)> goToShopSection;
    std::function<void()> openUserContent;
  };

  static UIManager* Instance();

  // Builds the canvas, the strip with its five page roots, the switch bar,
  // the trophy-road overlay and the overlay root. The canvas stays hidden
  // until ShowMenu.
  void Build(BattleActions actions = {});
  PageHooks hooks;

  // The shell's open-URL seam: the menu's screens open web pages through
  // it; the client sets `urlOpener` (the platform's browser).
  void OpenURL(const std::string& url);
  std::function<void(const std::string& url)> urlOpener;

  // ---- The flow's menu (core::MainMenuServices) ----
  void SetAnnouncementText(const std::string& text) override;
  void EnablePvpButton(bool enable) override;
  void EnableCoopButton(bool enable) override;
  void EnableFriendlyButton(bool enable) override;
  void EnableFriendlyPvpButton(bool enable) override;
  void EnableFriendlyCoopButton(bool enable) override;
  void EnableRandomKravoButton(bool enable) override;
  void EnableEventsKravoButton(bool enable) override;
  void Initialize() override;
  void ActivateMainMenuCanvas(const std::string& lastGameModeMatchIDToLink) override;
  void SetTutorialGameplay(bool on) override { isTutorialGameplay = on; }
  void OpenUserNameSetPanel(const std::string& userName,
                            std::function<void(const std::string& userName)> onConfirm) override;
  void EnableUserNameConfirmButton(bool enable) override;
  void SetUserNamePanelMessage(const std::string& text) override;
  void CloseUserNameSetPanel() override;
  void SetUserName(const std::string& userName) override;

  // ---- The foundation's shell (core::MainMenuShellServices) ----
  int32_t& ShopRedNotifCount() override { return shopRedNotifCount_; }
  void ToggleShopButtonNotif(bool active) override;
  void ActivateShopBadgeToolTip(bool isActive) override;
  void SetShopRedBadge(int32_t count) override;
  platform::engine::Ref<platform::engine::Behaviour> adNotLoadedPopup() const override;

  // ---- The main-menu tutorial's controls by name (core::MenuTutorialMenu) ----
  void SetEnabled(std::string_view control, bool enabled) override;
  void SetShown(std::string_view object, bool shown) override;
  void MoveTo(std::string_view object, std::string_view anchor, float offsetY) override;
  void ShiftByHeightOf(std::string_view object, std::string_view of, int direction) override;
  void PlaceBeside(std::string_view object, std::string_view anchor) override;
  void SetText(std::string_view object, const std::string& text) override;
  void SetPageSwipe(bool enabled) override { EnableMainMenuSwipe(enabled); }
  void SetMenuTutorialGameplay(bool on) override { isTutorialGameplay = on; }
  void ClearFirstClickAfterTutorial() override { FirstClickAfterTutorial = nullptr; }
  void AddBattleButtonClick(std::function<void()> onClick) override;
  void HideSideMiniIconsExceptSevenDay() override;
  void HidePromotionOffers() override;
  void UnlockSettingsPanel() override;
  void ShowSeasonPassOpenButton() override;
  void OpenSevenDayLoginIcon() override;
  void Deck(core::DeckTutorialAction action) override;
  void ScrollCollectionToStart(std::function<void()> done) override;
  void TrophyRoad(core::TrophyRoadTutorialAction action) override;
  // Hooks of the tutorial's feature actions (deck, trophy road, icons,
  // season pass, seven-day login); each may be empty.
  struct TutorialHooks {
    std::function<void(core::DeckTutorialAction)> deck;
    std::function<void(std::function<void()>)> scrollCollectionToStart;
    std::function<void(core::TrophyRoadTutorialAction)> trophyRoad;
    std::function<void()> hideMiniIconsExceptSevenDay, hidePromotionOffers, unlockSettingsPanel,
        showSeasonPassOpenButton, openSevenDayLoginIcon;
  } tutorialHooks;
  // Controls the tutorial names that the features draw (the archer's tile,
  // the card panel's buttons): each found when asked.
  std::map<std::string, std::function<platform::engine::GameObject*()>, std::less<>> tutorialAnchors;

  // ---- Arrival ----
  // The last match's gains to fly in (the quest manager's counters); the
  // arrival sets them to 0.
  struct MatchGains {
    int32_t goldGain = 0, trophyGain = 0, keyGain = 0;
  };
  struct MilestoneCheck {
    bool newMilestone = false, newArena = false;
  };
  // What the arrival starts of the features, in its order; each may be empty.
  struct ArrivalHooks {
    std::function<MatchGains*()> gains;
    std::function<void()> initializeDeckBuilding;
    std::function<bool()> firstTutorialMatchFinished, isUserNameSet, isTutorialFinished, beforeMaintenance;
    std::function<void()> playLobbyMusic, setMenuAvatar, setAvatars, initializeTrophyRewards, initializeSeasonPassUI,
        enableSeasonPass, calculateEpicSunday, changeMaintenanceText, initializeSevenDayLogin, loadFirstLogin,
        initializePassiveEvents, initializePromotionsUI, issueSpecialOffersNotifications, initializeMiniTournament,
        initializeRobustEvent, initializeRobustTutorialStatement, initializeMiniIcons;
    std::function<MilestoneCheck()> startLastReachedMileStoneProcess;
    // The main-menu tutorial's button lock and the mini icons' clickability.
    std::function<void(bool clickable)> setMenuButtonsClickable, setMiniIconsClickable;
    // The trophy road's opening after a new milestone.
    std::function<void(bool locked)> lockReturnButtons;
    std::function<void()> setScrollToFirstTrophyItem, resetHighestFills, moveToLastReached, animateSideBars;
    // The arena progress popup and its dimmer button.
    std::function<void(int32_t arena)> showArenaProgressPopUp;
    std::function<void(bool enabled)> arenaPopupDimmer;
    // The store's review request.
    std::function<void()> requestStoreReview;
  } arrival;
  std::function<void()> TutorialStart;

  void UpdateResourcePanel();
  void RateUsShow();
  void ShowFakeRateUs();
  void CloseFakeRateUs();
  void ShowRealRateUs();
  void OpenEventsPanelAfterMatch();
  void ShowArenaProgressPopUp(int32_t arenaNumber);
  PopUpManager& popups() const { return *popups_; }
  MiniIconManager& miniIcons() const { return *miniIcons_; }

  // ---- Battle buttons ----
  void OnPvPButtonClicked();
  void OnCoOpButtonClicked();
  // The battle buttons' searches, only while no search runs.
  void DirectMatchMaking(bool isPvp);
  void GameModeMatchmaking(const std::string& eventID);
  // The battle page's RANDOM DECK: the random-deck event's panel (join,
  // draft, then its own battle button).
  void OpenRandomDeckEvent();
  void OpenMatchMakingPanel();
  void CloseMatchMakingPanel();
  void EnablePanelsAndInteraction();
  // The co-op button's state from the player's rights and ban.
  void RefreshCoopButton();
  void SetCoopPopupActive(bool active);
  // The trophy-milestone attribution events, each once per install.
  void CheckTrophyEventsAppsFlyer();
  std::function<void(bool isPvp)> FirstClickAfterTutorial;

  // The user-name panel's input text.
  std::string userNameInput;
  bool initialized() const { return initialized_; }
  // The player's menu set-up ran over the scene's hub.
  bool menuDependenciesSet() const { return dependenciesSet_; }
  const std::string& LastGameModeMatchIDToLink() const { return lastGameModeMatchIDToLink_; }
  client::MatchMakingPanel* matchMakingPanel() const { return matchMaking_; }
  client::EmojiDeckManager* emojiDeckManager() const { return emojiDeck_; }

  platform::ui::RectTransform& PageRoot(MainMenuCanvasPanel panel) const;
  platform::ui::RectTransform& TrophyPanelRoot() const;
  platform::ui::RectTransform& OverlayRoot() const;
  platform::ui::RectTransform& CanvasRoot() const;
  SwitchPanel& switchPanel() const { return *switchPanel_; }
  // The battle page's central panel (battle and co-op buttons, trophies).
  MainMenuPanel& mainMenuPanel() const { return *panel_; }
  MainMenuScroll* scrollView() const { return scroll_; }
  void ShowMenu(bool shown);
  // What the shared shine moves over: the card panel (its piece bar and its
  // first eight value rows, taken at the first frame) and the deck page's cards.
  void SetShineTargets(menu::economy::UnitInfoPanel* infoPanel, menu::economy::DeckBuildingPanel* deckPage);
  void SetRewardShineForChildrenAndOthers(float t);
  static constexpr size_t kShineValueRows = 8;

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
  // The menu is in tutorial gameplay and the menu tutorial runs in the scene
  // to lead it (and give the page swipe back at its end); a tutorial-gameplay
  // flag alone holds nothing.
  bool MenuTutorialRuns() const;
  void SettingsPanelActive(bool active) { EnableMainMenuSwipe(!active); }
  void SetSwitchPanelInteractable(bool interactable);
  void SetPage(core::CurrentPage page);
  void SetPrevPage();

  void OnTrophyPaneButtonClicked();
  void OnTrophyPanelCloseButtonClicked();
  // The shop page at its gold or gem section.
  void GoToShop(bool isGold);
  void OpenUserContent();
  // The quest button's badge, after a quest, career or beginner count changed.
  void UpdateQuestMenuIndicator();
  std::function<void()> updateQuestMenuIndicator;

  // The press effect: enter shrinks the button to 0.9, exit springs it to
  // 1.08 and back to 1 (0.1 s each, linear); each kills the running one.
  void OnButtonOnEnter(platform::ui::RectTransform& buttonRect);
  void OnButtonOnExit(platform::ui::RectTransform& buttonRect);
  // Gives a menu button the press effect.
  void AddPressEffect(platform::engine::GameObject& button);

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
  // The arrival reached a new trophy-road level: the road opens when the
  // trophies have flown in (the menu's buttons are locked until then).
  bool trophyRoadDueAtArrival = false;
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
  // Lays the strip's five pages side by side at the canvas's size (applied
  // by ComputePagePositions, not at its own start).
  class MenuScrollCanvasSetter* pageSetter_ = nullptr;
  SwitchPanel* switchPanel_ = nullptr;
  MainMenuCanvasPanel mainMenuCanvasPanel_ = MainMenuCanvasPanel::Battle;
  MainMenuCanvasPanel prevMainMenuCanvasPanel_ = MainMenuCanvasPanel::Battle;
  double swipeStartSpeed_ = 0;
  bool isMenuScrollLeftSwipe_ = false, isMenuScrollRightSwipe_ = false, isMenuVerticalScroll_ = false;
  platform::tween::Tween mainScrollTween_;
  // The shared shine: the card panel's bar and value rows and the deck page's card bars.
  platform::tween::Tween sharedShineTween_;
  platform::engine::Ref<menu::economy::UnitInfoPanel> shineInfoPanel_;
  platform::engine::Ref<menu::economy::DeckBuildingPanel> shineDeckPage_;
  std::vector<platform::engine::Ref<menu::economy::InfoSpecInterface>> infoSpecInterfaceList;
  platform::tween::Sequence pressEffect_;

  // The arrival's trophy-road opening at a new milestone.
  void OpenTrophyRoadAtMilestone(bool newArena);
  void BuildRateUs();
  PopUpManager* popups_ = nullptr;
  MiniIconManager* miniIcons_ = nullptr;
  platform::engine::GameObject* rateUs_ = nullptr;
  platform::ui::Button *rateUsClose_ = nullptr, *rateUsAccept_ = nullptr;
  platform::ui::Text *gold_ = nullptr, *gems_ = nullptr;
  bool dependenciesSet_ = false;

  // The battle page.
  void BuildBattlePage();
  // First frame: without a bottom cut the play buttons move 60 units down.
  void FitPlayButtonsToSafeArea();
  bool playButtonsMoved_ = false;
  void BuildTutorialLayer();
  void StartSearch(bool coop, const std::string& eventId);
  platform::engine::GameObject* FindControl(std::string_view name) const;
  void Attribution(const std::string& event, const std::string& key, const std::string& value, bool mirror);
  void PlayButtonEvent(const std::string& event, const std::string& text);
  BattleActions actions_;
  client::MatchMakingPanelDeps searchDeps_;
  platform::ui::Button *pvp_ = nullptr, *coop_ = nullptr, *friendly_ = nullptr, *randomKravo_ = nullptr,
                       *eventsKravo_ = nullptr;
  platform::ui::Text *announcement_ = nullptr, *userName_ = nullptr, *trophies_ = nullptr, *nameMessage_ = nullptr;
  platform::engine::GameObject *namePanel_ = nullptr, *nameDimmer_ = nullptr, *adNotLoaded_ = nullptr;
  platform::ui::InputField* nameInput_ = nullptr;
  MainMenuPanel* panel_ = nullptr;
  platform::ui::Button* nameConfirm_ = nullptr;
  client::MatchMakingPanel* matchMaking_ = nullptr;
  client::EmojiDeckManager* emojiDeck_ = nullptr;
  std::function<void(const std::string&)> onNameConfirm_;
  std::vector<std::function<void()>> battleClicks_;
  bool initialized_ = false;
  std::string lastGameModeMatchIDToLink_;
  int32_t shopRedNotifCount_ = 0;
};

}  // namespace menu::shell
