// The deck page's view: five deck buttons, the loadout (the selected deck's
// five unit tiles and its hero tile), the faction-and-critical-damage block,
// the tabs (units, heroes, emotes) and the scrolling collection of found and
// not-found unit tiles and hero tiles, drawn from fixed tile pools (a re-sort
// creates and destroys no tile). A tap on a found tile opens a dropdown with
// info and use; use on a unit lifts the card over the collection and shakes
// the deck cards until a slot tap replaces that slot (the deck is saved once
// by the manager) and the tile goes back to its place in the grid.
//
// Object names (under "DeckPage"): "DeckButtons/Deck0".."Deck4",
// "Loadout/Slot0".."Slot4", "Loadout/Hero", "Tabs/UnitsTab", "HeroesTab",
// "EmotesTab", "Collection/Viewport/Content/FoundGrid/Unit<i>" (pool tiles),
// "NotFoundGrid/NotFound<i>", "HeroGrid/Hero<i>", "SortUnitButton",
// "SortHeroButton", "UnitCount", "HeroCount", "InfoUsePanel/InfoButton",
// "InfoUsePanel/UseButton", "SelectCardScreen", "CopyPasteButton",
// "CopyPastePanel/InnerPanel/CopyButton", "PasteButton", "NegativeButton",
// "FactionAndCrit/CritDamageText", "CritDamageButton", "FactionDisplayButton".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/assets/localized_string_enum.h"
#include "menu/economy/card_info_display.h"
#include "menu/economy/card_notifications.h"
#include "meta/economy/deck_building_manager.h"
#include "platform/engine/behaviour.h"
#include "platform/tween/tween.h"

namespace platform::ui {
class Button;
class GridLayoutGroup;
class Image;
class RectTransform;
class ScrollRect;
class Text;
class VerticalLayoutGroup;
}  // namespace platform::ui
namespace battle::screen {
class Tooltip;
}
namespace client {
class EmojiDeckManager;
}

namespace menu::economy {

using meta::economy::CardData;
using meta::economy::CardInfoScreen;
using meta::economy::DeckBuildingManager;
using meta::economy::DeckBuildingScreens;
using meta::economy::FactionScreens;

class FactionDisplayPanel;
class FactionCardShowcasePanel;

class DeckBuildingPanel final : public platform::engine::Behaviour, public DeckBuildingScreens, public FactionScreens {
 public:
  static constexpr platform::Color kTabOnColor{1, 1, 1, 1};
  static constexpr platform::Color kTabOffColor{0.40784314f, 0.40784314f, 0.40784314f, 1};
  static constexpr platform::Color kGreyText{0.5f, 0.5f, 0.5f, 1};
  static constexpr const char* kYellowButtonSprite = "EnableMediumYellowButton";
  static constexpr const char* kGreyButtonSprite = "DisabledMediumGreyButton";
  static constexpr const char* kUpgradeSprite = "InfoPanelUpgrade";
  static constexpr const char* kInfoSprite = "InfoPanelInfo";
  static constexpr const char* kDeckOnSprite = "DeckButtonOn";
  static constexpr const char* kDeckOffSprite = "DeckButtonOff";
  static constexpr float kUnitsPadding = 44;
  static constexpr float kLiftScroll = -400;

  // Builds the page under `parent` and becomes the manager's screens (until
  // it is destroyed). `emojis` (may be null) is the emotes tab.
  void Build(platform::ui::RectTransform& parent, DeckBuildingManager& manager, client::EmojiDeckManager* emojis);

  // The card information panel the info buttons open; none: logged.
  CardInfoScreen* cardInfo = nullptr;
  // The main menu's page swipe (the shell's); none: nothing to switch.
  std::function<void(bool)> enableMainMenuSwipe;
  // Whether the main menu shows the deck page (for the bottom button's label).
  std::function<bool()> deckPageShown;
  // The deck page's bottom button in the menu's switch bar.
  DeckButtonBadge deckSwitchPanelButton;
  // Where the emotes tab's page lives when the tab is not shown (it is
  // brought onto this page while the tab is).
  platform::ui::RectTransform* emojiPageHome = nullptr;
  // The menu's tutorial flag (the shell's); none: off.
  std::function<bool()> tutorialGameplay;
  bool isTutorialGameplay() const { return tutorialGameplay && tutorialGameplay(); }
  std::function<void()> TutorialRelease;

  // ---- DeckBuildingScreens ----
  void OpenInfoPanel(const CardData& card, bool isInDeck) override;
  void OpenInfoPanelOutsideDeckBuilding(const CardData& card, const std::string& eventId) override;
  void CloseInfoPanel() override;
  void SetDeckPanel(const std::array<const CardData*, 5>& units, const CardData* hero, int32_t deckIndex) override;
  void StartChangeDeckCardProcess(const CardData& card) override;
  void ShowTab(int32_t panelIndex) override;
  void SortCollection(bool isUnit) override;
  void DrawCard(const CardData& card, std::optional<int32_t> deckSlot) override;
  void SetCritDamageText() override;
  void SetShowcaseDeck() override {}
  void InitializeCollection() override;

  // ---- FactionScreens ----
  void SetFactionButtonsActive(bool active, bool factionEnabled) override;
  void InitializeFactionPanel(const core::lobby::FactionData& faction,
                              const battle::units::FactionSkillData& skill) override;
  void SetFactionButtons(const std::map<std::string, core::lobby::FactionData>& factions,
                         const std::string& pickedFactionId) override;
  void SetFactionDurationText(int64_t timeLeft) override;
  void RedrawFactionArrows() override;
  void StartFactionDeterminingProcess() override;
  void OpenFactionShowcase(const std::string& factionId, const std::string& factionName,
                           const std::vector<const CardData*>& cards, bool isCurrentFaction) override;
  void ToggleDeckButtonNotif(bool on) override;

  // ---- the page ----
  platform::ui::RectTransform& pageRoot() const;
  bool IsOpen() const;
  // A page switch or drag of the main menu ends a running slot selection.
  void OnCloseUseACardPanel();
  void RefreshCardCollectionScrollRect();

  // ---- collection (drawing, sorting, counts) ----
  void DrawUnitCardCollection(const std::vector<int32_t>& list);
  void DrawHeroCardCollection(const std::vector<int32_t>& list);
  void ClearUnitCardCollection();
  void ClearHeroCardCollection();
  void DrawUnitCardSingular(CardData& card);
  void DrawHeroCardSingular(CardData& card);
  void SetUnitCountText();
  std::string GetUnlockedUnitCountText(bool excludeFaction) const;
  void CloseNotFoundLayout();
  void SetUnitSortingButtonText(const std::string& text);
  void SetHeroSortingButtonText(const std::string& text);
  void OnSortUnitsClicked();
  void OnSortHeroesClicked();

  // ---- badges ----
  NotificationHandler* notifications() const { return notifHandler_.get(); }
  void ClearNotifications(bool isUnit);
  void RemoveNotification(const CardData& card);

  // ---- dropdown and the slot-selection process ----
  void PrepareInfoUseDropDown(CardData& card, CardInfoDisplay& tile);
  void SetInfoPanelPos(CardInfoDisplay& tile);
  void InfoPanelPress(bool isIn);
  void HideDropdown();
  void SnapTo(CardInfoDisplay& tile);
  // Each card display of the collection, units first, then heroes.
  void ForEachCardDisplay(const std::function<void(CardInfoDisplay&)>& visit) const;
  bool IsSelectionProcessActive() const;
  void CloseUseACardPanel(std::function<void()> onClose);
  void ToggleDeckButtonsInteractable(bool interactable);
  // The deck tiles and the lifted tile shake (or stop and stand straight).
  void DeckCardAnims(bool active);
  void ChangeDeckUnitCard(const CardData& card, int32_t deckIndex);
  void ChangeDeckHeroCard(const CardData& card);
  void SetDeckUnitCard(const CardData* card, int32_t deckIndex);
  void SetDeckHeroCard(const CardData* card);
  void SetDeckButtonGFX(int32_t currentDeckIndex);

  // ---- copy and paste ----
  void SetCopyPastePanelActive(bool active);

  // ---- factions (filter row) ----
  void FilterByFaction(const std::string& factionId);
  void ShowAllUnits();
  const std::string& currentFactionId() const { return currentFactionId_; }

  // ---- the main-menu tutorial's hooks ----
  // The collection scrolled far down at once; back to its start in 3 s,
  // then `onComplete`.
  void SetScrollRectMax();
  void SetScrollRectToStart(std::function<void()> onComplete);
  // The deck buttons, deck tiles, hero tile, copy-and-paste opener and tabs;
  // every collection tile, the unit sort button and the use button.
  void SetLoadOutButtonsEnabled(bool enabled);
  void SetCollectionCardsEnabled(bool enabled);
  // The found tile of the archer (model index 1); null when not drawn.
  CardInfoDisplay* ArcherTile() const { return FoundTileOf(1, true); }
  void SetArcherButtonInteractable(bool interactable);
  // The dropdown's info (or upgrade) button.
  platform::ui::Button* infoDropDownButton() const { return infoButton_; }
  void SetInfoDropDownUpgradeButtonInteractable(bool interactable);
  void SetCollectionScrollEnabled(bool enabled) { SetScrollRectEnabled(enabled); }

  // ---- what tests and the autoplay read ----
  const std::vector<CardInfoDisplay*>& currentUnitCards() const { return currentUnitCards_; }
  const std::vector<CardInfoDisplay*>& currentNotFoundUnitCards() const { return currentNotFoundUnitCards_; }
  const std::vector<CardInfoDisplay*>& currentHeroCards() const { return currentHeroCards_; }
  CardInfoDisplay* FoundTileOf(int32_t modelIndex, bool isUnit) const;
  CardInfoDisplay* NotFoundTileOf(int32_t modelIndex) const;
  CardInfoDisplay* deckCard(int32_t slot) const { return deckCards_[static_cast<size_t>(slot)]; }
  CardInfoDisplay* loadOutHeroCard() const { return loadOutHeroCard_; }
  CardInfoDisplay* currentCardInfoDisplay() const { return currentCardInfoDisplay_; }
  const CardData* selectedCardData() const { return selectedCardData_; }
  bool dropdownShown() const;
  bool useButtonGrey() const { return useGrey_; }
  int32_t tilesCreated() const { return tilesCreated_; }
  int32_t unlockedUnitCount = 0, unlockedHeroCount = 0;
  FactionDisplayPanel* factionDisplayPanel() const { return factionDisplayPanel_; }
  FactionCardShowcasePanel* factionCardShowcasePanel() const { return showcasePanel_; }
  platform::ui::RectTransform& collectionContent() const { return *content_; }

 protected:
  void OnDestroy() override;

 private:
  struct FactionSortButtonContainer {
    platform::ui::Button* button = nullptr;
    platform::ui::Image* image = nullptr;
    platform::engine::GameObject* arrowObject = nullptr;
    platform::engine::GameObject* tintImage = nullptr;
  };
  // The page's groups, top to bottom, each built on `page` (Build's order).
  platform::engine::GameObject* BuildDeckRow(platform::ui::RectTransform& page);
  void BuildLoadout(platform::ui::RectTransform& page);
  void BuildFactionAndCrit(platform::ui::RectTransform& page);
  void BuildTabs(platform::ui::RectTransform& page);
  void BuildCollection(platform::ui::RectTransform& page);
  void BuildCollectionRows();
  void BuildDropdown(platform::ui::RectTransform& collection);
  void BuildSlotSelection(platform::ui::RectTransform& page);
  void BuildCopyPastePopup(platform::ui::RectTransform& page);
  void BuildFactionScreens(platform::ui::RectTransform& page);
  CardInfoDisplay* MakeTile(platform::ui::RectTransform& parent, const std::string& name);
  void EnsurePools();
  CardData* Record(int32_t modelIndex, bool isUnit) const;
  void OnFoundUnitTile(CardData& card, CardInfoDisplay& tile);
  void OnNotFoundUnitTile(CardData& card);
  void OnFoundHeroTile(CardData& card, CardInfoDisplay& tile);
  void OnNotFoundHeroTile(CardData& card);
  void OnDeckUnitTile(int32_t slot);
  void OnDeckHeroTile();
  void EndProcessIfActive();
  void SetUnitsPanelActive(bool active);
  void SetHeroPanelActive(bool active);
  void SetPanelPadding(bool forHeroes);
  void SetScrollRectEnabled(bool enabled);
  void SetTabButtons(int32_t tabIndex);
  void LogPageView(const char* tab);
  void FloatingText(int32_t name, core::LocalizedStringEnum key, std::string_view fallback);
  void TintFactionButtons();
  void PressFactionButton(FactionSortButtonContainer& b, float toScale);
  bool Matches(const CardData& card) const;

  DeckBuildingManager* manager_ = nullptr;
  std::shared_ptr<const bool> managerAlive_;
  client::EmojiDeckManager* emojis_ = nullptr;
  platform::engine::GameObject* page_ = nullptr;
  platform::ui::Image* pageBackground_ = nullptr;
  // deck buttons, loadout
  std::vector<platform::ui::Button*> deckButtons_;
  std::vector<platform::ui::Image*> deckButtonsImages_;
  std::array<CardInfoDisplay*, 5> deckCards_{};
  std::array<const CardData*, 5> deckRecords_{};
  CardInfoDisplay* loadOutHeroCard_ = nullptr;
  const CardData* deckHero_ = nullptr;
  platform::engine::GameObject* loadout_ = nullptr;
  // tabs
  std::array<platform::ui::Button*, 3> tabButtons_{};
  std::array<platform::ui::Image*, 3> tabImages_{}, tabInnerImages_{};
  CardBadge unitTabBadge_, heroTabBadge_;
  // collection
  platform::engine::GameObject* collection_ = nullptr;
  platform::ui::ScrollRect* scroll_ = nullptr;
  // The content's height where the last snap put it: the scroll view reports
  // that move a frame later, and it is the panel's own, not a scroll.
  std::optional<float> snappedY_;
  platform::ui::RectTransform* content_ = nullptr;
  platform::ui::VerticalLayoutGroup* collectionLayoutGroup_ = nullptr;
  platform::ui::GridLayoutGroup *foundLayout_ = nullptr, *notFoundLayout_ = nullptr;
  platform::engine::GameObject *unitCollectionTab_ = nullptr, *unitCollectionLayout_ = nullptr,
                               *unitNotFoundCollectionTab_ = nullptr, *notFoundCollectionLayout_ = nullptr,
                               *heroCollectionTab_ = nullptr, *heroCollectionLayout_ = nullptr;
  platform::ui::Text *unitCountText_ = nullptr, *heroCountText_ = nullptr, *unitLayoutName_ = nullptr,
                     *sortUnitButtonText_ = nullptr, *sortHeroButtonText_ = nullptr;
  platform::ui::Button *sortUnitButton_ = nullptr, *sortHeroButton_ = nullptr;
  std::vector<CardInfoDisplay*> unitCollectionPool_, unitNotFoundCollectionPool_, heroCollectionPool_;
  std::vector<CardInfoDisplay*> currentUnitCards_, currentNotFoundUnitCards_, currentHeroCards_;
  std::map<int32_t, CardInfoDisplay*> unitDataToUIElementDict_, notFoundUnitDataToUIElementDict_,
      heroDataToUIElementDict_;
  int32_t tilesCreated_ = 0;
  // dropdown
  platform::engine::GameObject* infoUsePanel_ = nullptr;
  platform::ui::Button *infoButton_ = nullptr, *useButton_ = nullptr;
  platform::ui::Image *infoButtonImage_ = nullptr, *useButtonImage_ = nullptr;
  platform::ui::Text *infoButtonText_ = nullptr, *useButtonText_ = nullptr;
  bool useGrey_ = false;
  CardInfoDisplay* currentCardInfoDisplay_ = nullptr;
  // slot selection
  platform::engine::GameObject* selectACardScreen_ = nullptr;
  platform::ui::Text* selectACardText_ = nullptr;
  platform::ui::RectTransform* selectCardPosition_ = nullptr;
  bool cardUseProcessRunning_ = false;
  const CardData* selectedCardData_ = nullptr;
  platform::ui::RectTransform* oldCardParent_ = nullptr;
  int oldCardPos_ = 0;
  std::vector<platform::tween::Tween> cardUseTweens_;
  platform::tween::Tween liftTween_, scrollTween_, captionTween_, closeDelay_, pressTween_;
  float strength_ = 6;
  // copy and paste
  platform::engine::GameObject *copyPastePanel_ = nullptr, *copyPasteInnerPanel_ = nullptr;
  platform::ui::Image* copyPastePanelImage_ = nullptr;
  platform::ui::Button* copyPastePanelButton_ = nullptr;
  platform::ui::Text *copyButtonText_ = nullptr, *pasteButtonText_ = nullptr;
  // faction and critical damage
  platform::engine::GameObject *factionAndCritParent_ = nullptr, *factionButtonsParent_ = nullptr,
                               *factionDisplayButtonLocked_ = nullptr, *factionDisplayButtonUnlocked_ = nullptr;
  platform::ui::Image *factionImage_ = nullptr, *factionSkillImage_ = nullptr;
  platform::ui::Text *factionNameText_ = nullptr, *factionDurationText_ = nullptr, *critDamageText_ = nullptr;
  platform::ui::Button* critDamageButton_ = nullptr;
  battle::screen::Tooltip* critDamageDescriptionTooltip_ = nullptr;
  FactionSortButtonContainer allUnitsButton_;
  std::vector<FactionSortButtonContainer> factionButtons_;
  std::map<std::string, std::string> factionNames_;
  std::string currentFactionId_;
  FactionDisplayPanel* factionDisplayPanel_ = nullptr;
  FactionCardShowcasePanel* showcasePanel_ = nullptr;
  std::unique_ptr<NotificationHandler> notifHandler_;
  platform::engine::GameObject* emojiPage_ = nullptr;
  // The emoji page is shown on its tab; it was closed by its own button.
  bool emotesShown_ = false, closedFromPage_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace menu::economy
