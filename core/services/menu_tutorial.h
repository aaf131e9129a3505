// What the main-menu tutorial and the terms panel need of the main menu, its
// deck and trophy-road screens, and the client flow controller. The menus
// implement the menu side by their objects' names; the flow controller the
// flow side.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace core {

// Actions of the deck-building screen the tutorial uses.
enum class DeckTutorialAction {
  ScrollCollectionToEnd,
  DisableScrolling,         // card information, the deck screen and the menu pages
  DisableDeckSlotsAndCards,
  EnableDeckSlotsAndCards,
  ArcherCardInteractable,
  ArcherCardNotInteractable,
  DropDownInfoInteractable,
  DropDownInfoNotInteractable,
  InfoPanelButtonsOff,      // every button of the card information panel off
  InfoPanelUpgradeOn,
  InfoPanelCloseOn,
  InfoDropDownUpgradeInteractable,
  InfoDropDownUpgradeNotInteractable,
};

// Actions of the trophy road the tutorial uses.
enum class TrophyRoadTutorialAction {
  TutorialStart,         // close and leaderboard buttons off, scroll to the player's trophies with the hand
  HideTutorialHand,
  TutorialEnd,           // buttons and scrolling back, its tutorial text set
  EnableScrollAndRewards,
};

// The tutorial's hold on the trophy road: a claim there lets the tutorial go on.
class MenuTutorialHold {
 public:
  virtual ~MenuTutorialHold() = default;
  virtual void Release() = 0;
};

class MenuTutorialMenu {
 public:
  virtual ~MenuTutorialMenu() = default;
  // A button's interactable flag, an image's raycast or a component's
  // enabled flag, by the object's name.
  virtual void SetEnabled(std::string_view control, bool enabled) = 0;
  // Shows or hides an object (highlights, hands, the blocker, bubbles).
  virtual void SetShown(std::string_view object, bool shown) = 0;
  // Moves an object onto another one, raised by `offsetY` world units.
  virtual void MoveTo(std::string_view object, std::string_view anchor, float offsetY) = 0;
  // Moves an object up (+1) or down (-1) by the height of another one.
  virtual void ShiftByHeightOf(std::string_view object, std::string_view of, int direction) = 0;
  virtual void SetText(std::string_view object, const std::string& text) = 0;
  // Puts an object (the speech bubble) beside another one, on the side with
  // more room, so that it covers neither the control nor its highlight.
  virtual void PlaceBeside(std::string_view /*object*/, std::string_view /*anchor*/) {}
  virtual void SetPageSwipe(bool enabled) = 0;
  // The menu's own tutorial flag.
  virtual void SetMenuTutorialGameplay(bool on) = 0;
  // Clears the menu's first-click-after-tutorial hook.
  virtual void ClearFirstClickAfterTutorial() = 0;
  // Adds a call to the battle button's clicks (kept for the menu's life).
  virtual void AddBattleButtonClick(std::function<void()> onClick) = 0;
  virtual void HideSideMiniIconsExceptSevenDay() = 0;
  virtual void HidePromotionOffers() = 0;
  // Makes the settings panel's tutorial-locked components active.
  virtual void UnlockSettingsPanel() = 0;
  virtual void ShowSeasonPassOpenButton() = 0;
  virtual void OpenSevenDayLoginIcon() = 0;
  virtual void Deck(DeckTutorialAction action) = 0;
  // Scrolls the card collection back to its start; `done` when it is there.
  virtual void ScrollCollectionToStart(std::function<void()> done) = 0;
  virtual void TrophyRoad(TrophyRoadTutorialAction action) = 0;
};

class MenuTutorialFlow {
 public:
  virtual ~MenuTutorialFlow() = default;
  virtual bool IsUserNameSet() const = 0;
  virtual bool IsTutorialFinished() const = 0;
  virtual void SetTutorialFinished(bool finished) = 0;
  virtual bool BeforeMaintenance() const = 0;
  // A lobby configuration switch: "pvpActiveConfig", "coopActiveConfig",
  // "friendlyPvpActiveConfig", "friendlyCoopActiveConfig".
  virtual bool ModeActive(std::string_view configSwitch) const = 0;
  // Sends the phase to the backend without waiting.
  virtual void TutorialProgressLog(int32_t phase) = 0;
  virtual void OpenUserNamePanel() = 0;
  // The root object's tutorial switch.
  virtual void SetIsTutorialGameplay(bool on) = 0;
  virtual int32_t HighestTrophy() const = 0;
  virtual int32_t TotalMatchCount() const = 0;
};

// Analytics of the tutorials: the phase event sent at once, the
// install-attribution events and the mobile-analytics logs.
class MenuTutorialAnalytics {
 public:
  virtual ~MenuTutorialAnalytics() = default;
  virtual void LogEventNow(const std::string& event, const std::string& property, int32_t value) = 0;
  virtual void Attribution(const std::string& event, const std::string& key, const std::string& value) = 0;
  virtual void MobileLog(const std::string& event, const std::string& parameter, const std::string& value) = 0;
};

// What the terms panel needs of the flow controller and the platform.
class TermsFlow {
 public:
  virtual ~TermsFlow() = default;
  virtual void SetEulaAgreed(bool agreed) = 0;
  virtual void FunnelStep(int32_t step) = 0;
  virtual void PlayMenuSound(const std::string& sound, float volume) = 0;
  // Opens the address in the system's external browser.
  virtual void OpenExternalUrl(const std::string& url) = 0;
};

}  // namespace core
