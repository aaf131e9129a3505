// The card information panel of the main menu: a card's picture, name,
// rarity, level and pieces, its stat rows with the level, power-up and merge
// previews, and the upgrade, summon, use, next and previous buttons. It slides
// up over the deck page (or any page showing a card) and performs no backend
// action itself: every button goes to the Runtime's DeckBuildingManager,
// and the panel then shows the result (the count-up of the changed rows
// after an upgrade). Built hidden; main thread only.
//
// Objects are named under "UnitInfoPanel" ("MainPanel/UpgradeButton",
// "SummonButton", "UseButton", "NextButton", "PreviousButton",
// "CloseButton", "LevelButton", "PowerUpButton", "MergeButton",
// "Specs/Row0".."Row15" each with "Name", "Value", "Increase", "Preview").
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "meta/economy/card_data.h"
#include "meta/economy/card_stats.h"
#include "meta/economy/deck_building_manager.h"
#include "meta/economy/menu_economy.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace platform::ui

namespace menu::shell {
class UIManager;
class UnitAbilityUnlockedPopup;
}  // namespace menu::shell

// The card information panel implements the deck page's screen interface;
// it keeps the deck manager's namespace.
namespace meta::economy {
class CardManager;
}  // namespace meta::economy

namespace menu::economy {

using meta::economy::CardData;
using meta::economy::CardInfoScreen;
using meta::economy::CardManager;
using meta::economy::DeckBuildingManager;
using meta::economy::FlowSource;
using meta::economy::HeroSpec;
using meta::economy::NumberCulture;
using meta::economy::StatTexts;
using meta::economy::UnitSpec;


// One stat row: icon, label, value, the next level's increase and the
// preview of the panel's steps, with the three preview sums.
class InfoSpecInterface final : public platform::engine::Behaviour {
 public:
  enum class Look { Default, Upgradable, Increase };

  void Build(platform::ui::RectTransform& parent, int32_t index);

  void SetSpecInitial(const std::string& icon, const std::string& name, const std::string& value);
  // A unit statistic `levelDiff` levels above the starting rank.
  void SetSpecInitial(const UnitSpec& spec, int32_t levelDiff, const NumberCulture& culture, const StatTexts& texts);
  void Reset();
  void SetShine(bool active);
  // Moves the shine over the row while its shine is on (the menu's shared shine).
  void ChangeTime(float t);
  void SetSpecFrameDefault() { SetLook(Look::Default); }
  void SetSpecFrameIncrease() { SetLook(Look::Increase); }
  void SetSpecFrameUpgradable(bool isOpenedThroughEvents) {
    SetLook(isOpenedThroughEvents ? Look::Default : Look::Upgradable);
  }
  void SetButtonOnClick(std::function<void()> onClick);
  void ClearButtonOnClick();
  // The next level's increase, written from `number` (a count-up reads
  // whole or decimal from it, whatever the culture wrote).
  void SetIncrease(const std::string& text, float number, bool shown);
  void SetPreview(const std::string& text, bool shown);
  void SetValue(const std::string& text);
  void SetValueColor(platform::Color color);
  // The count-up's text at `t`. Without an increase only an "XP Points" row changes.
  void SpecValueTextSetAnimated(float t, const UnitSpec& spec, const NumberCulture& culture);
  void SpecValueTextSetAnimated(float t, const HeroSpec& spec, const NumberCulture& culture);

  bool shown() const;
  std::string name() const;
  std::string value() const;
  std::string increase() const;  // empty while hidden
  std::string preview() const;   // empty while hidden
  // The row's picture ("" for none, then nothing is drawn).
  std::string picture() const;
  Look look() const { return look_; }
  bool shine() const { return shine_; }
  float Sum() const { return currentLevelSum + currentManaSum + currentMergeSum; }

  float currentManaSum = 0, currentMergeSum = 0, currentLevelSum = 0;
  platform::tween::Tween specUpgradeTween;
  std::string xpPointsLabel = "XP Points";

 protected:
  void OnDestroy() override { specUpgradeTween.Kill(); }

 private:
  void SetLook(Look look);
  platform::ui::Image *frame_ = nullptr, *icon_ = nullptr, *shineMark_ = nullptr;
  platform::ui::Text *name_ = nullptr, *value_ = nullptr, *increase_ = nullptr, *preview_ = nullptr;
  platform::ui::Button* button_ = nullptr;
  Look look_ = Look::Default;
  bool shine_ = false;
  float increaseNumber_ = 0;
};

class UnitInfoPanel final : public platform::engine::Behaviour, public CardInfoScreen {
 public:
  // The popup an upgrade to level 9 or 11 of an awakeable unit opens.
  menu::shell::UnitAbilityUnlockedPopup* abilityPopup() const { return abilityPopup_; }
  // The shared shine's step on the card-piece bar (while it has its shine).
  void SetPieceShine(float t);
  // The first `count` value rows.
  std::vector<InfoSpecInterface*> ValueRows(size_t count) const;
  static constexpr float kSlideSeconds = 0.18f;
  static constexpr float kFadeSeconds = 0.15f;
  static constexpr float kCountUpSeconds = 0.6f;
  static constexpr int32_t kRows = 16;

  // Builds the hidden panel under `parent`.
  void Build(platform::ui::RectTransform& parent, FlowSource flow);

  // ---- CardInfoScreen ----
  void OpenInfoPanel(const CardData& card, bool isInDeck) override;
  void OpenInfoPanelOutsideDeckBuilding(const CardData& card, const std::string& eventId) override;
  void CloseInfoPanel() override;

  // The main menu's page swipe and page tracking (the shell's); none: nothing.
  std::function<void(bool)> setMainMenuSwipe;
  std::function<void(bool isUnit)> setPage;
  std::function<void()> setPrevPage;
  // The faction row's list of that faction's units (the deck page's).
  std::function<void(const std::string& factionId)> openFactionUnitsPanel;
  // The not-enough-gold popup with its closing action; none: a floating message.
  std::function<void(std::function<void()> onClose)> openNotEnoughGold;
  // The knowledge button's action: the model's id and whether it is a unit.
  void SetKnowledgeButton(std::function<void(const std::string&, bool)> knowledgeOnClick);
  void SetSpecScrollRectEnabled(bool enabled) { scrolling_ = enabled; }
  // The main-menu tutorial: every button off, then the close (type 1) or
  // upgrade (type 0) button by `active`.
  void TutorialButtonToggle(bool active, int32_t buttonType);
  void ToggleAllButtons(bool enabled);
  // The buttons the tutorial points at.
  platform::ui::Button* upgradeButton() const { return upgrade_; }
  platform::ui::Button* closeButton() const { return close_; }
  // Whether the opened panel keeps its buttons off for the menu tutorial:
  // only while that tutorial runs in the scene and its chest cycle is open.
  bool MenuTutorialHoldsButtons();
  // The main-menu tutorial's continuation: an upgrade pressed on an
  // upgradable card, and every close, while the menu's tutorial runs.
  std::function<void()> TutorialRelease;
  // The menu's tutorial flag (the shell's); none: off.
  std::function<bool()> tutorialGameplay;
  bool isTutorialGameplay() const { return tutorialGameplay && tutorialGameplay(); }

  // ---- the buttons' actions ----
  void OnUpgradeButtonClicked();
  void OnSummonButtonClicked();
  void OnUnitLevelIncreasePressed();
  void OnHeroLevelIncreasePressed();
  void OnManaPowerUpPressed();
  void OnMergeIncreasePressed();

  // ---- state for the menu and its tests ----
  bool isOpen() const;
  const CardData& currentCardData() const { return card_; }
  int32_t levelIncreaseCounter() const { return levelCounter_; }
  int32_t manaPowerUpCounter() const { return manaCounter_; }
  int32_t mergeIncreaseCounter() const { return mergeCounter_; }
  int32_t ShownMarks(bool powerUp) const;
  std::string LevelButtonText() const;
  std::string PriceText() const;
  std::string PiecesText() const;
  std::string RarityText() const;
  platform::Color RarityColor() const;
  // The shown rows top to bottom.
  std::vector<const InfoSpecInterface*> ShownRows() const;
  const InfoSpecInterface* Row(const std::string& name) const;
  bool ButtonEnabled(const std::string& name) const;
  bool ButtonShown(const std::string& name) const;
  bool scrolling() const { return scrolling_; }

 protected:
  void OnDestroy() override;

 private:
  struct Registered {
    InfoSpecInterface* row = nullptr;
    UnitSpec spec;                 // a hero's record in the unit record's fields
    std::optional<HeroSpec> hero;  // set for a hero's rows
  };

  void Open(const CardData& card, bool outside);
  void DrawInfoPanel(const CardData& card, bool isCardInDeck, const std::string& eventId);
  void UpdateCardInfo(const CardData& card, const std::string& eventId, bool isCardUpgrade);
  void IsCardUpgradable(const CardData& card);
  void ShowPrice(const CardData& card);
  void UnitInfoPanelSpecOverwrite(const CardData& card, const std::vector<UnitSpec>& specs, int32_t cardLevel);
  void HeroInfoPanelSpecOverwrite(const CardData& card, const std::vector<HeroSpec>& specs, int32_t cardLevel);
  // The critical damage row at `at`, registered; false when the card is at its top rank.
  bool CriticalDamageRow(const CardData& card, int32_t at);
  void ResetRows();
  void LayoutRows();
  int32_t ShownLevel(const CardData& card, const std::string& eventId) const;
  bool IsCritRow(const InfoSpecInterface* row) const;
  float Current(const Registered& r) const;
  void PlainThenUpgradable(const Registered& r, bool upgradable);
  void LevelStep(bool hero);
  void ProportionalRows(bool powerUpOrMerge);
  void ShowMarks(std::vector<platform::engine::GameObject*>& marks, int32_t n);
  void StartSpecAnim(bool hero);
  void CompleteCountUps();
  void UpgradeAnimation();
  void AfterUpgrade(bool hero);
  void RedrawFromManager();
  DeckBuildingManager* Manager() const;
  CardManager* Cards() const;

  FlowSource flow_;
  NumberCulture culture_;
  StatTexts texts_;
  platform::engine::GameObject *root_ = nullptr, *mainPanel_ = nullptr, *slash_ = nullptr, *discount_ = nullptr,
                               *heroShardBarIcon_ = nullptr, *upgradableBadge_ = nullptr, *levelBadge_ = nullptr;
  platform::ui::Image *mainImage_ = nullptr, *picture_ = nullptr, *pieceFill_ = nullptr, *upgradeImage_ = nullptr,
                      *summonImage_ = nullptr, *useImage_ = nullptr;
  platform::ui::Text *name_ = nullptr, *description_ = nullptr, *rarity_ = nullptr, *level_ = nullptr,
                     *pieces_ = nullptr, *price_ = nullptr, *levelButtonText_ = nullptr, *useText_ = nullptr;
  platform::ui::Button *close_ = nullptr, *background_ = nullptr, *upgrade_ = nullptr, *summon_ = nullptr,
                       *use_ = nullptr, *next_ = nullptr, *previous_ = nullptr, *knowledge_ = nullptr,
                       *levelButton_ = nullptr, *powerUpButton_ = nullptr, *mergeButton_ = nullptr,
                       *awakenFirst_ = nullptr, *awakenSecond_ = nullptr;
  // Opened over the panel when an upgrade reaches a unit's ability level.
  menu::shell::UnitAbilityUnlockedPopup* abilityPopup_ = nullptr;
  std::array<platform::engine::GameObject*, 2> awakenLocks_{};
  std::vector<platform::engine::GameObject*> powerUpMarks_, mergeMarks_;
  std::array<InfoSpecInterface*, kRows> rows_{};
  std::vector<Registered> registered_;
  CardData card_;
  std::string eventId_;
  int32_t levelCounter_ = 0, manaCounter_ = 0, mergeCounter_ = 0;
  bool isInfoPanelThroughEvents_ = false, isOpenedFromOutside_ = false, scrolling_ = false;
  std::function<void(const std::string&, bool)> knowledgeOnClick_;
  platform::tween::Tween slide_, fade_, upgradeDelay_, summonDelay_, shine_;
};

// The card information panel under `parent`, hidden, over the live flow
// controller; the Runtime's DeckBuildingManager takes its buttons.
UnitInfoPanel* BuildUnitInfoPanel(platform::engine::Runtime& runtime, FlowSource flow,
                                  platform::ui::RectTransform& parent);

// The panel over the menu's strip (the shell's overlay root), tied to the
// shell's swipe and page tracking. While no deck page forwards to it, an
// opening button "CardInfoButton" on the deck page's root shows the selected
// deck's first unit, and the Runtime's DeckBuildingManager reaches the panel
// directly.
UnitInfoPanel* BuildStandaloneUnitInfoPanel(platform::engine::Runtime& runtime, FlowSource flow,
                                            menu::shell::UIManager& shell);

}  // namespace menu::economy
