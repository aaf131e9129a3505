// The deck page's controller: one CardData per active unit and hero kind,
// the player's five decks (switch, edits, copy and paste), browsing the
// collection, the tab routing, and every change to a card: upgrade and
// summon (checked locally, then sent, then applied at once; a refusal
// reloads the player data), gains from rewards and gold changes. One per
// main-menu load; Initialize runs once. Deck changes are stored through
// core::User, which sends all five decks. While it lives it is the Runtime's
// DeckBuildingManager and core::GoldChangeListener from its Initialize, so every gold change
// re-marks the upgradable cards. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/services/menu_actions.h"
#include "core/lobby/menu_records.h"
#include "battle/units/faction_skills.h"
#include "platform/task/task.h"
#include "platform/tween/tween.h"
#include "core/services/content.h"
#include "core/services/economy_listeners.h"
#include "meta/economy/card_data.h"
#include "meta/economy/controller_seam.h"

namespace platform::engine {
class Runtime;
}

namespace meta::economy {

class CardManager;

// The card information panel's part of the deck screens: the deck-building
// screen forwards these to the panel it holds.
class CardInfoScreen {
 public:
  virtual ~CardInfoScreen() = default;
  virtual void OpenInfoPanel(const CardData& card, bool isInDeck) = 0;
  // The info panel opened from another page; an empty `eventId`: no event.
  virtual void OpenInfoPanelOutsideDeckBuilding(const CardData& card, const std::string& eventId) = 0;
  virtual void CloseInfoPanel() = 0;
};

// What the deck page asks of its screens (the deck-building screen, the
// card information panel, the battle page's deck showcase). Optional: the
// manager keeps its records without them.
class DeckBuildingScreens : public CardInfoScreen {
 public:
  // The deck's five unit records in slot order and its hero record; a slot
  // whose id is unknown or repeated is drawn empty (null).
  virtual void SetDeckPanel(const std::array<const CardData*, 5>& units, const CardData* hero, int32_t deckIndex) = 0;
  // A unit chosen in the info panel waits for the slot to replace.
  virtual void StartChangeDeckCardProcess(const CardData& card) = 0;
  // The tab shown: 0 units, 1 heroes, 2 emotes.
  virtual void ShowTab(int32_t panelIndex) = 0;
  // The collection of that kind sorted and drawn again.
  virtual void SortCollection(bool isUnit) = 0;
  // One card's tile again, and its deck slot when it is in the selected deck
  // (-1 for the deck's hero card, none when it is not in the deck).
  virtual void DrawCard(const CardData& card, std::optional<int32_t> deckSlot) = 0;
  virtual void SetCritDamageText() = 0;
  virtual void SetShowcaseDeck() = 0;
  // The collection's first drawing, once per Initialize, after the records
  // and both sort orders are set.
  virtual void InitializeCollection() {}
};

// The deck page's faction parts: the summary, the filter row, the arrows,
// the reveal and a faction's card list. The manager decides; these show.
class FactionScreens {
 public:
  virtual ~FactionScreens() = default;
  // The locked summary button shows when `factionEnabled` and not `active`;
  // the unlocked one and the filter row when both are set.
  virtual void SetFactionButtonsActive(bool active, bool factionEnabled) = 0;
  virtual void InitializeFactionPanel(const core::lobby::FactionData& faction,
                                      const battle::units::FactionSkillData& skill) = 0;
  // The filter row from the factions in the map's order.
  virtual void SetFactionButtons(const std::map<std::string, core::lobby::FactionData>& factions,
                                 const std::string& pickedFactionId) = 0;
  // The time left on the summary and the reveal (0 or less: an empty time).
  virtual void SetFactionDurationText(int64_t timeLeft) = 0;
  virtual void RedrawFactionArrows() = 0;
  // The reveal of a new period.
  virtual void StartFactionDeterminingProcess() = 0;
  virtual void OpenFactionShowcase(const std::string& factionId, const std::string& factionName,
                                   const std::vector<const CardData*>& cards, bool isCurrentFaction) = 0;
  // The deck page's bottom button lit (a new configuration waits).
  virtual void ToggleDeckButtonNotif(bool on) = 0;
};

class DeckBuildingManager final : public core::DeckBuildingServices, public core::GoldChangeListener {
 public:
  // `flow` gives the live flow controller (the backend actions); none while a restart replaces it.
  DeckBuildingManager(platform::engine::Runtime& runtime, CardManager& cards,
                      FlowSource flow);
  ~DeckBuildingManager() override;
  DeckBuildingManager(const DeckBuildingManager&) = delete;
  DeckBuildingManager& operator=(const DeckBuildingManager&) = delete;

  DeckBuildingScreens* screens = nullptr;
  // The card information panel, reached directly while no deck-building
  // screen forwards to it.
  CardInfoScreen* infoPanel = nullptr;
  FactionScreens* factionScreens = nullptr;

  // The faction feature's trophy threshold and its neutral faction.
  static constexpr int32_t kFactionTrophies = 200;
  static constexpr const char* kNeutralFactionId = "ym9Ef7r5DCs1Y3gvxZAl";

  std::map<int32_t, CardData> unitCardData, heroCardData;  // by model index
  // The collection in arena order (trophy level, then index).
  std::vector<int32_t> sortingHelperListUnit, sortingHelperListHero;
  // 0 by rarity, 1 by level, 2 by arena; both by arena at each Initialize.
  int32_t sortUnitType = 2, sortHeroType = 2;
  bool readyForFactionSwap = false;
  int32_t switchToDeckBuilldingToggleCounter = 0;
  std::vector<int32_t> deckUnitsCopy;
  int32_t heroDeckIndexCopy = -1;
  int32_t currentCopiedDeck = -1;

  // The records, the selected deck drawn, the units tab, the critical damage text.
  void Initialize();
  void SetBaseData();
  void SetDeckPanel(int32_t deckIndex);

  // ---- decks ----
  bool IsCardInDeck(const CardData& card) const;
  // Unit found: its slot in `deckIndex`; otherwise -1.
  bool IsCardInDeck(bool isUnit, int32_t modelIndex, int32_t& deckIndex) const;
  // A deck button: draws that deck and selects it (sent only when it changed).
  void SwitchDeck(int32_t deckIndex);
  // Edits of the selected deck; each stores and sends the decks. An index
  // without a record, a slot outside 0..4, an unsummoned hero or a unit
  // already in another slot is refused (logged).
  bool OnUnitChanged(int32_t unitIndex, int32_t deckSlotIndex);
  bool OnHeroChanged(int32_t heroIndex);
  void UseCardProcessFromInfoPanel(int32_t index, bool isUnit);
  int32_t CopyCurrentDeck();
  // Nothing copied since this menu load: nothing happens.
  void PasteCopiedDeck();

  // ---- browsing and tabs ----
  // From other pages (the shop's deal confirmation, ...); an unknown index is logged.
  void OpenInfoPanelOutside(int32_t modelIndex, bool isUnit, const std::string& eventId);
  void ShowNextCard(const CardData& current);
  void ShowPreviousCard(const CardData& current);
  void TogglePanels(int32_t panelIndex);
  void ToggleThroughSwitchButton();

  // ---- collection order ----
  // `changeSortingType`: the next mode of the cycle. The list is rebuilt from
  // every record of the kind (model index order, which breaks ties) and the
  // screen draws it again.
  void SortUnitCollectionCards(bool changeSortingType);
  void SortHeroCollectionCards(bool changeSortingType);
  // "BY RARITY", "BY LEVEL", "BY ARENA" (localized).
  static std::string SortLabel(int32_t mode);

  // ---- factions ----
  const battle::units::FactionConfig* Factions() const;
  void SetFactionSystem();
  // (Re)starts the one-second countdown to the period's end.
  void StartFactionCountDown();
  void StopFactionCountDown() { countdownSeq_.Kill(); }
  // The backend's next configuration, 1 s after the period ended.
  platform::task::Task<void> ResetFactionProcess();
  void CheckForFactionsAndStartProcess();
  void ResetFactionShowcase();
  bool IsReadyForFactionSwap() const { return readyForFactionSwap; }
  void OpenFactionShowcasePanel(const std::string& factionId);
  bool CanActivateFactionArrow(int32_t modelIndex) const;
  // The deck page reached (the main menu's page switch): the reveal of a
  // changed configuration, from 200 trophies on.
  void OnDeckPageReached();
  // False once this manager is gone (the screens outlive it at shutdown).
  std::shared_ptr<const bool> lifeToken() const { return alive_; }

  // ---- card changes ----
  // False (nothing sent, nothing changed) when the card is not upgradable here.
  bool OnCardUpgrade(int32_t index, bool isUnit);
  bool OnHeroSummoned(int32_t index);
  // Runs after each upgrade or summon sent (the zero-to-hero event's recount).
  std::function<void()> onCardUpgraded;
  void CardUpgradeComplete(const CardData& card);
  void CardGainProcess(bool isUnit, const std::vector<int32_t>& modelIndexes, bool containsFirstGain);
  void GoldChangeProcess() override;

  // ---- zero-to-hero mission queries (cardType 0: units, else heroes) ----
  bool UpgradeSpecificCardXTimesMissionCheck(int32_t cardType, int32_t targetCardUpgradeCount,
                                             const std::string& targetCardId) const;
  int32_t UpgradeSpecificCardXTimesMissionCount(int32_t cardType, const std::string& targetCardId) const;
  int32_t UpgradeAnyCardXTimesMissionCount(int32_t cardType) const;
  int32_t OwnXCardsWithRarityYMissionCount(int32_t cardType, int32_t targetRarity) const;
  int32_t OwnXCardsWithLevelYMissionCount(int32_t cardType, int32_t targetLevel) const;
  int32_t OwnXCardsMissionCount(int32_t cardType) const;

  // ---- core::DeckBuildingServices ----
  void SetCritDamageText() override;

 private:
  // The player's selected deck (core::User holds it); null without a player.
  core::DeckScriptableObject* SelectedDeck() const;
  void SaveSelectedDeck();
  void Reconfigure(CardData& card);
  std::optional<int32_t> DeckSlotOf(const CardData& card) const;
  void OpenCard(const std::vector<int32_t>& order, const CardData& current, int step);
  CardInfoScreen* InfoScreen() const { return screens ? static_cast<CardInfoScreen*>(screens) : infoPanel; }
  const std::map<int32_t, CardData>& Records(int32_t cardType) const { return cardType == 0 ? unitCardData : heroCardData; }

  std::vector<int32_t> SortedList(const std::map<int32_t, CardData>& records, int32_t mode) const;

  platform::engine::Runtime& runtime_;
  CardManager& cards_;
  platform::tween::Tween countdownSeq_, resetDelay_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  FlowSource flow_;
  std::shared_ptr<DeckBuildingManager> self_;  // the services' handle
};

}  // namespace meta::economy
