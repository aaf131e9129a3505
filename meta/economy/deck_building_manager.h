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

#include "client/menu_actions_services.h"
#include "core/services/content.h"
#include "core/services/economy_listeners.h"
#include "meta/economy/card_data.h"

namespace platform::engine {
class Runtime;
}
namespace client {
class ConnectionManager;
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
};

class DeckBuildingManager final : public client::DeckBuildingServices, public core::GoldChangeListener {
 public:
  // `flow` gives the live flow controller (the backend actions); none while a restart replaces it.
  DeckBuildingManager(platform::engine::Runtime& runtime, CardManager& cards,
                      std::function<client::ConnectionManager*()> flow);
  ~DeckBuildingManager() override;
  DeckBuildingManager(const DeckBuildingManager&) = delete;
  DeckBuildingManager& operator=(const DeckBuildingManager&) = delete;

  DeckBuildingScreens* screens = nullptr;
  // The card information panel, reached directly while no deck-building
  // screen forwards to it.
  CardInfoScreen* infoPanel = nullptr;

  std::map<int32_t, CardData> unitCardData, heroCardData;  // by model index
  // The collection in arena order (trophy level, then index).
  std::vector<int32_t> sortingHelperListUnit, sortingHelperListHero;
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

  // ---- card changes ----
  // False (nothing sent, nothing changed) when the card is not upgradable here.
  bool OnCardUpgrade(int32_t index, bool isUnit);
  bool OnHeroSummoned(int32_t index);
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

  // ---- client::DeckBuildingServices ----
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

  platform::engine::Runtime& runtime_;
  CardManager& cards_;
  std::function<client::ConnectionManager*()> flow_;
  std::shared_ptr<DeckBuildingManager> self_;  // the services' handle
};

}  // namespace meta::economy
