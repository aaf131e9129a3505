/*
 * Holds the card records of units and heroes, keyed by model index, and takes deck edits,
 * upgrades, summons and gains through their checks to the stored data and then the screens.
 * Initialize rebuilds the records and must come before the rest; later changes refresh single
 * records in place with Reconfigure. Beside this runs the faction period: a repeating countdown
 * fetches a new configuration after the schedule has passed, and the swap is shown when the deck
 * page is next reached. Timers and the coroutine share the alive_ flag, as they may resume after
 * the manager is gone.
 */
#include "meta/economy/deck_building_manager.h"

#include <algorithm>
#include <set>

#include "backend/actions/menu_actions.h"
#include "backend/lobby/resource_manager.h"
#include "core/assets/localization.h"
#include "core/epoch_time.h"
#include "platform/tween/runner.h"
#include "core/service.h"
#include "core/user.h"
#include "meta/economy/card_manager.h"
#include "meta/economy/floating_text.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"

namespace meta::economy {

DeckBuildingManager::DeckBuildingManager(platform::engine::Runtime& runtime, CardManager& cards,
                                         FlowSource flow)
    : runtime_(runtime), cards_(cards), flow_(std::move(flow)) {}

// alive_ is cleared first because the timers and the faction coroutine hold copies of it and test
// it before touching the manager. The services are withdrawn because their handle does not keep
// this object alive.
DeckBuildingManager::~DeckBuildingManager() {
  *alive_ = false;
  countdownSeq_.Kill();
  resetDelay_.Kill();
  core::Service<DeckBuildingManager>::Withdraw(runtime_, this);
  core::Service<core::GoldChangeListener>::Withdraw(runtime_, this);
}

void DeckBuildingManager::Initialize() {
  // Provided at each menu load, as the Runtime's services may have been
  // reset since; the handle does not own this manager and goes with it.
  if (!self_) self_ = std::shared_ptr<DeckBuildingManager>(this, [](DeckBuildingManager*) {});
  core::Service<DeckBuildingManager>::Provide(runtime_, self_);
  core::Service<core::GoldChangeListener>::Provide(runtime_, std::shared_ptr<core::GoldChangeListener>(self_));
  // A copied deck lives only until the menu is built again.
  deckUnitsCopy.clear();
  // -1 marks that nothing has been copied; PasteCopiedDeck tests currentCopiedDeck for it.
  heroDeckIndexCopy = currentCopiedDeck = -1;
  readyForFactionSwap = false;
  // Comes before the drawing steps: SetDeckPanel looks its cards up in these records, and the sort
  // lists for the collection are built here too.
  SetBaseData();
  if (auto* user = cards_.Player()) SetDeckPanel(user->SelectedDeckIndex);
  if (screens) screens->InitializeCollection();
  TogglePanels(0);
  StartFactionCountDown();
  SetFactionSystem();
  SetCritDamageText();
}

void DeckBuildingManager::SetBaseData() {
  unitCardData.clear();
  heroCardData.clear();
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  if (!hub) {
    platform::log::Warn("DeckBuildingManager: no content hub; no card records");
    return;
  }
  auto& t = hub->tables();
  // The two lists are parallel and joined by position, so the shorter one ends the loop. Empty
  // entries and inactive units get no record, which is why later lookups must expect a miss even
  // for an index the tables contain.
  for (size_t i = 0; i < t.Units.size() && i < t.UnitCardData.size(); ++i) {
    if (!t.Units[i] || !t.UnitCardData[i] || !t.Units[i]->model.active) continue;
    CardData card;
    card.ConfigureCard(t.UnitCardData[i], *t.Units[i], cards_);
    // The key is read from card after ConfigureCard has filled it in. std::move is just a cast, so
    // the index is read before the assignment empties the record.
    unitCardData[card.ModelIndex] = std::move(card);
  }
  for (size_t i = 0; i < t.Heroes.size() && i < t.HeroCardData.size(); ++i) {
    if (!t.Heroes[i] || !t.HeroCardData[i] || !t.Heroes[i]->active) continue;
    CardData card;
    card.ConfigureCard(t.HeroCardData[i], *t.Heroes[i], cards_);
    heroCardData[card.ModelIndex] = std::move(card);
  }
  // Mode 2 is the trophyLevel order, to which both collections return at each rebuild.
  sortUnitType = sortHeroType = 2;
  sortingHelperListUnit = SortedList(unitCardData, sortUnitType);
  sortingHelperListHero = SortedList(heroCardData, sortHeroType);
}

// ---- collection order ----

std::vector<int32_t> DeckBuildingManager::SortedList(const std::map<int32_t, CardData>& records, int32_t mode) const {
  // Sorts indexes, so the records stay where they are in their map. The result is a snapshot: a
  // card whose rank changes keeps its place until the list is built again.
  std::vector<int32_t> order;
  for (const auto& [index, card] : records) order.push_back(index);
  auto key = [&](int32_t i) {
    const CardData& c = records.at(i);
    switch (mode) {
      case 0: return static_cast<int32_t>(c._RARITY);
      case 1: return c._RANK;
      default: return c.trophyLevel;
    }
  };
  // The records enter in model index order; equal keys keep it.
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return key(a) < key(b); });
  return order;
}

// Uses the mode numbers of SortedList (0 rarity, 1 rank, anything else arena), so a new sort mode
// has to be added in both.
std::string DeckBuildingManager::SortLabel(int32_t mode) {
  using core::LocalizedStringEnum;
  switch (mode) {
    case 0:
      return core::LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::BYRARITY, "BY RARITY",
                                                                  core::CaseType::TitleCase);
    case 1:
      return core::LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::BYLEVEL, "BY LEVEL",
                                                                  core::CaseType::TitleCase);
    default:
      return core::LocalizationManager::GetTextWithKeyWithDefault(LocalizedStringEnum::BYARENA, "BY ARENA",
                                                                  core::CaseType::TitleCase);
  }
}

void DeckBuildingManager::SortUnitCollectionCards(bool changeSortingType) {
  // Cycles 2, 0, 1, 2, so the first press after a rebuild sorts by rarity. With false the list is
  // built again in the current mode, as card gains and gold changes need.
  if (changeSortingType) sortUnitType = (sortUnitType + 1) % 3;
  sortingHelperListUnit = SortedList(unitCardData, sortUnitType);
  if (screens) screens->SortCollection(true);
}

void DeckBuildingManager::SortHeroCollectionCards(bool changeSortingType) {
  if (changeSortingType) sortHeroType = (sortHeroType + 1) % 3;
  sortingHelperListHero = SortedList(heroCardData, sortHeroType);
  if (screens) screens->SortCollection(false);
}

// ---- factions ----

const battle::units::FactionConfig* DeckBuildingManager::Factions() const {
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  return hub ? &hub->tables().FactionConfig : nullptr;
}

void DeckBuildingManager::SetFactionSystem() {
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  auto* user = cards_.Player();
  if (!factionScreens || !hub) return;
  const auto& t = hub->tables();
  const bool enabled = t.FactionConfig.enabled;
  // A missing player is treated like one below the trophy threshold: the buttons go inactive but
  // still learn whether the feature is enabled, and the panel is not initialized.
  if (!user || user->Trophy < kFactionTrophies) {
    factionScreens->SetFactionButtonsActive(false, enabled);
    return;
  }
  factionScreens->InitializeFactionPanel(hub->GetFaction(t.FactionConfig.pickedFactionId),
                                         hub->GetFactionSkill(t.FactionConfig.pickedSkillId));
  factionScreens->SetFactionButtonsActive(true, enabled);
  factionScreens->SetFactionButtons(t.Factions, t.FactionConfig.pickedFactionId);
}

void DeckBuildingManager::StartFactionCountDown() {
  // Killed before the configuration is tested, so a call made after the feature was switched off
  // also stops a countdown that is still running.
  countdownSeq_.Kill();
  // Without the feature there is no period to count down (and nothing to sync).
  const auto* config = Factions();
  if (!config || !config->enabled) return;
  // Repeats every second until killed. The callback holds its own copy of alive_, so it can tell
  // that the manager is gone without reading a member.
  countdownSeq_ = runtime_.tweens()
                      .DelayedCall(1.0f,
                                   [this, alive = alive_] {
                                     if (!*alive) return;
                                     // Looked up on each tick instead of captured, as the hub may
                                     // have gone since the countdown started.
                                     const auto* config = Factions();
                                     if (!config) return;
                                     const int64_t left =
                                         config->schedule - core::CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds();
                                     // Zero still counts as running. With a schedule of 5'000 and
                                     // ticks at 4'500 and 5'500, the first shows 500 left; the
                                     // second shows 0 and arranges the sync.
                                     if (left >= 0) {
                                       if (factionScreens) factionScreens->SetFactionDurationText(left);
                                       return;
                                     }
                                     if (factionScreens) factionScreens->SetFactionDurationText(0);
                                     resetDelay_.Kill();
                                     resetDelay_ = runtime_.tweens()
                                                       .DelayedCall(1.0f,
                                                                    [this, alive] {
                                                                      if (*alive) ResetFactionProcess();
                                                                    })
                                                       .SetUnscaled();
                                     // Stops the countdown from within its own callback. If it
                                     // went on, each further tick would kill resetDelay_ and start
                                     // it again, putting the sync off by another second every
                                     // time.
                                     countdownSeq_.Kill();
                                   })
                      .SetLoops(-1)
                      .SetUnscaled();
}

// Fetches the next period and stores it in the hub's tables, but does not draw the new faction: it
// sets readyForFactionSwap and the notification, and OnDeckPageReached carries out the swap.
platform::task::Task<void> DeckBuildingManager::ResetFactionProcess() {
  auto* flow = flow_();
  if (!flow) co_return;
  // A local copy lives in the coroutine's frame; after the await the member could belong to a
  // destroyed manager.
  auto alive = alive_;
  try {
    const nlohmann::json answer = co_await flow->actions().GetNewFactionConfig();
    if (!*alive) co_return;
    if (!answer.is_object()) co_return;
    if (!answer.value("faction_config_changed", false)) {
      platform::log::Info("Result is false");
      co_return;
    }
    const auto data = answer.value("faction_config_data", nlohmann::json::object());
    auto* hub = backend::lobby::ResourceManager::Of(runtime_);
    if (!hub || !data.is_object()) co_return;
    auto& config = hub->tables().FactionConfig;
    // A missing field takes its default here, so nothing of the previous period is kept for it. A
    // field of the wrong type makes value() throw, which ends in the handler below.
    config.enabled = data.value("enabled", false);
    config.pickedFactionId = data.value("picked_faction", std::string());
    config.pickedSkillId = data.value("picked_skill", std::string());
    config.lastEditTime = data.value("last_edit_time", int64_t{0});
    config.schedule = data.value("schedule", int64_t{0});
    readyForFactionSwap = true;
    if (factionScreens) factionScreens->ToggleDeckButtonNotif(true);
  } catch (const std::exception& e) {
    platform::log::Error("the faction configuration sync failed: {}", e.what());
  }
}

void DeckBuildingManager::CheckForFactionsAndStartProcess() {
  const auto* config = Factions();
  if (!config || !config->enabled) return;
  // The tick that saw the old period end has killed the countdown, so it is started again here and
  // reads the new schedule.
  StartFactionCountDown();
  if (factionScreens) factionScreens->StartFactionDeterminingProcess();
}

void DeckBuildingManager::ResetFactionShowcase() {
  // Dropped first, so that reaching the page again does not begin the same swap twice.
  readyForFactionSwap = false;
  SetFactionSystem();
  if (factionScreens) factionScreens->RedrawFactionArrows();
  // This handle also carries the countdown's pending sync, so at most one of the two delayed steps
  // is waiting at a time.
  resetDelay_.Kill();
  resetDelay_ = runtime_.tweens().DelayedCall(0.1f, [this, alive = alive_] {
    if (*alive) CheckForFactionsAndStartProcess();
  });
}

void DeckBuildingManager::OnDeckPageReached() {
  auto* user = cards_.Player();
  if (!user || user->Trophy < kFactionTrophies) return;
  // The player's flag is used up on sight and goes before readyForFactionSwap. When both are set,
  // the prepared swap stays pending until the page is reached again.
  if (user->factionChanged) {
    user->factionChanged = false;
    CheckForFactionsAndStartProcess();
  } else if (readyForFactionSwap) {
    ResetFactionShowcase();
  }
}

void DeckBuildingManager::OpenFactionShowcasePanel(const std::string& factionId) {
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  if (!hub || !factionScreens) return;
  const auto faction = hub->GetFaction(factionId);
  // Holds pointers into unitCardData, which stay good until SetBaseData clears the map.
  std::vector<const CardData*> list;
  for (const auto& [index, card] : unitCardData)
    if (card.factionId == factionId) list.push_back(&card);
  factionScreens->OpenFactionShowcase(factionId, faction.name, list,
                                      factionId == hub->tables().FactionConfig.pickedFactionId);
}

bool DeckBuildingManager::CanActivateFactionArrow(int32_t modelIndex) const {
  const auto* config = Factions();
  auto* user = cards_.Player();
  if (!config || !config->enabled || !user || user->Trophy < kFactionTrophies) return false;
  auto it = unitCardData.find(modelIndex);
  // The test for an empty factionId matters when no faction is picked: the two empty ids would
  // match and cards without a faction would get the arrow.
  return it != unitCardData.end() && !it->second.factionId.empty() && it->second.factionId == config->pickedFactionId;
}

// Points into the player's own deck list, so a change made through it is already in the stored
// deck; callers that edit it still have to save it. Null means no player or a selected index
// outside the list.
core::DeckScriptableObject* DeckBuildingManager::SelectedDeck() const {
  auto* user = cards_.Player();
  if (!user || user->SelectedDeckIndex < 0 || user->SelectedDeckIndex >= static_cast<int32_t>(user->Decks.size()))
    return nullptr;
  return &user->Decks[static_cast<size_t>(user->SelectedDeckIndex)];
}

void DeckBuildingManager::SetDeckPanel(int32_t deckIndex) {
  auto* user = cards_.Player();
  if (!user || deckIndex < 0 || deckIndex >= static_cast<int32_t>(user->Decks.size())) {
    platform::log::Warn("deck {} is not one of the player's decks; not drawn", deckIndex);
    return;
  }
  // Draws as much of the deck as it can: a slot with a missing or repeated card stays null and is
  // logged, and the others are still shown. The stored deck is left unchanged.
  const auto& deck = user->Decks[static_cast<size_t>(deckIndex)];
  std::array<const CardData*, 5> units{};
  std::set<int32_t> seen;
  for (size_t s = 0; s < units.size(); ++s) {
    const int32_t index = deck.unitIndexes[s];
    auto it = unitCardData.find(index);
    if (it == unitCardData.end()) {
      platform::log::Warn("deck {} slot {}: unit {} ({}) has no card; drawn empty", deckIndex, s, index,
                          user->ConnectionDecks[static_cast<size_t>(deckIndex)].units[s]);
      continue;
    }
    // insert reports a repeat through its second value. With units 4, 7 and 4, the first 4 is
    // drawn and the third slot stays empty.
    if (!seen.insert(index).second) {
      platform::log::Warn("deck {} slot {}: unit {} is in the deck twice; drawn empty", deckIndex, s, index);
      continue;
    }
    units[s] = &it->second;
  }
  const CardData* hero = nullptr;
  if (auto it = heroCardData.find(deck.heroIndex); it != heroCardData.end()) hero = &it->second;
  else
    platform::log::Warn("deck {}: hero {} ({}) has no card; drawn empty", deckIndex, deck.heroIndex,
                        user->ConnectionDecks[static_cast<size_t>(deckIndex)].hero);
  if (screens) screens->SetDeckPanel(units, hero, deckIndex);
}

// ---- decks ----

bool DeckBuildingManager::IsCardInDeck(bool isUnit, int32_t modelIndex, int32_t& deckIndex) const {
  // Set on every path, and left at -1 for a hero, which has no unit slot. The return value, not
  // deckIndex, tells whether the card is in the deck.
  deckIndex = -1;
  const auto* deck = SelectedDeck();
  if (!deck) return false;
  if (!isUnit) return deck->heroIndex == modelIndex;
  for (size_t s = 0; s < deck->unitIndexes.size(); ++s) {
    if (deck->unitIndexes[s] != modelIndex) continue;
    deckIndex = static_cast<int32_t>(s);
    return true;
  }
  return false;
}

bool DeckBuildingManager::IsCardInDeck(const CardData& card) const {
  int32_t slot = -1;
  return IsCardInDeck(card.isUnit, card.ModelIndex, slot);
}

// Has three outcomes: nullopt for a card outside the deck, -1 for the deck's hero and the slot
// from 0 up for a unit. DrawCard gets the result as it is, so -1 must not be taken for "not in the
// deck".
std::optional<int32_t> DeckBuildingManager::DeckSlotOf(const CardData& card) const {
  int32_t slot = -1;
  if (!IsCardInDeck(card.isUnit, card.ModelIndex, slot)) return std::nullopt;
  return card.isUnit ? slot : -1;
}

void DeckBuildingManager::SwitchDeck(int32_t deckIndex) {
  auto* user = cards_.Player();
  if (!user || deckIndex < 0 || deckIndex >= static_cast<int32_t>(user->Decks.size())) {
    platform::log::Warn("deck button {} names no deck; ignored", deckIndex);
    return;
  }
  // Gets the index as an argument, because the selection is not changed until the next line. An
  // index that names no deck has been refused above, before either step.
  SetDeckPanel(deckIndex);
  user->ChangeSelectedDeck(deckIndex);
  if (screens) screens->SetShowcaseDeck();
}

void DeckBuildingManager::SaveSelectedDeck() {
  auto* user = cards_.Player();
  auto* deck = SelectedDeck();
  if (!user || !deck) return;
  // SaveDeck is given just the deck, so the slot it belongs to has to be written into it first.
  deck->assignedDeckSlot = user->SelectedDeckIndex;
  user->SaveDeck(*deck);
  if (screens) screens->SetShowcaseDeck();
}

bool DeckBuildingManager::OnUnitChanged(int32_t unitIndex, int32_t deckSlotIndex) {
  auto* deck = SelectedDeck();
  if (!deck) return false;
  if (deckSlotIndex < 0 || deckSlotIndex >= static_cast<int32_t>(deck->unitIndexes.size())) {
    platform::log::Warn("deck slot {} is outside 0..4; the unit change is refused", deckSlotIndex);
    return false;
  }
  if (!unitCardData.count(unitIndex)) {
    platform::log::Warn("unit {} has no card; the unit change is refused", unitIndex);
    return false;
  }
  for (size_t s = 0; s < deck->unitIndexes.size(); ++s) {
    // The target slot is left out of the comparison, so placing a unit where it already stands is
    // accepted and saved again. In another slot it is refused, which keeps a unit from appearing
    // twice. The deck is written after all the tests, so a refusal leaves it untouched.
    if (static_cast<int32_t>(s) != deckSlotIndex && deck->unitIndexes[s] == unitIndex) {
      platform::log::Warn("unit {} is already in slot {}; the unit change is refused", unitIndex, s);
      return false;
    }
  }
  deck->unitIndexes[static_cast<size_t>(deckSlotIndex)] = unitIndex;
  SaveSelectedDeck();
  return true;
}

bool DeckBuildingManager::OnHeroChanged(int32_t heroIndex) {
  auto* deck = SelectedDeck();
  if (!deck) return false;
  auto it = heroCardData.find(heroIndex);
  // A hero needs more than a record: one that has not been summoned is refused, whereas a unit
  // needs just its record.
  if (it == heroCardData.end() || !it->second.summoned) {
    platform::log::Warn("hero {} has no summoned card; the hero change is refused", heroIndex);
    return false;
  }
  deck->heroIndex = heroIndex;
  SaveSelectedDeck();
  return true;
}

void DeckBuildingManager::UseCardProcessFromInfoPanel(int32_t index, bool isUnit) {
  auto& records = isUnit ? unitCardData : heroCardData;
  auto it = records.find(index);
  if (it == records.end()) {
    platform::log::Warn("use of card {} without a record; ignored", index);
    return;
  }
  // Tested before the info panel closes, so for a card already in the deck the player gets the
  // message and the panel stays open.
  if (IsCardInDeck(it->second)) {
    FloatingTextManager::Of(runtime_).Show(FloatingTextName::ALREADYINDECK, "");
    return;
  }
  if (auto* info = InfoScreen()) info->CloseInfoPanel();
  // A unit still needs a slot to go to, so the screens take over to have one chosen. A hero has a
  // single place, so it is changed at once and drawn with -1, the mark DeckSlotOf uses for the
  // deck's hero.
  if (isUnit) {
    if (screens) screens->StartChangeDeckCardProcess(it->second);
    return;
  }
  if (OnHeroChanged(index) && screens) screens->DrawCard(it->second, -1);
}

int32_t DeckBuildingManager::CopyCurrentDeck() {
  auto* user = cards_.Player();
  const auto* deck = SelectedDeck();
  if (!user || !deck) return -1;
  // Copied by value, so later edits of the source deck do not reach the copy.
  deckUnitsCopy.assign(deck->unitIndexes.begin(), deck->unitIndexes.end());
  heroDeckIndexCopy = deck->heroIndex;
  currentCopiedDeck = user->SelectedDeckIndex;
  return currentCopiedDeck;
}

void DeckBuildingManager::PasteCopiedDeck() {
  if (currentCopiedDeck == -1) return;
  auto* user = cards_.Player();
  auto* deck = SelectedDeck();
  if (!user || !deck) return;
  // The target is the deck selected now, which may differ from the one copied. The copy is a whole
  // deck, so it is written in one go without the tests OnUnitChanged makes for single slots.
  deck->heroIndex = heroDeckIndexCopy;
  for (size_t s = 0; s < deckUnitsCopy.size() && s < deck->unitIndexes.size(); ++s) deck->unitIndexes[s] = deckUnitsCopy[s];
  deck->assignedDeckSlot = user->SelectedDeckIndex;
  user->SaveDeck(*deck);
  SetDeckPanel(user->SelectedDeckIndex);
  user->ChangeSelectedDeck(user->SelectedDeckIndex);
}

// ---- browsing and tabs ----

void DeckBuildingManager::OpenCard(const std::vector<int32_t>& order, const CardData& current, int step) {
  if (order.empty()) return;
  const auto& records = current.isUnit ? unitCardData : heroCardData;
  const auto found = std::find(order.begin(), order.end(), current.ModelIndex);
  const int32_t count = static_cast<int32_t>(order.size());
  // A card missing from the order opens the first one, whatever the step. Otherwise the ends wrap:
  // with 8 cards, +1 from position 7 gives 8 and goes to 0, and -1 from 0 goes to 7.
  int32_t at = 0;
  if (found != order.end()) {
    at = static_cast<int32_t>(found - order.begin()) + step;
    if (at >= count) at = 0;
    if (at < 0) at = count - 1;
  }
  // at() throws for an index without a record, so order has to list cards of the same kind as
  // current. ShowNextCard and ShowPreviousCard choose their list by isUnit for this reason.
  const CardData& card = records.at(order[static_cast<size_t>(at)]);
  if (auto* info = InfoScreen()) info->OpenInfoPanel(card, IsCardInDeck(card));
}

void DeckBuildingManager::OpenInfoPanelOutside(int32_t modelIndex, bool isUnit, const std::string& eventId) {
  const auto& records = isUnit ? unitCardData : heroCardData;
  const auto it = records.find(modelIndex);
  if (it == records.end()) {
    platform::log::Warn("DeckBuildingManager: no {} card at index {} for the info panel", isUnit ? "unit" : "hero",
                        modelIndex);
    return;
  }
  if (auto* info = InfoScreen()) info->OpenInfoPanelOutsideDeckBuilding(it->second, eventId);
}

void DeckBuildingManager::ShowNextCard(const CardData& current) {
  OpenCard(current.isUnit ? sortingHelperListUnit : sortingHelperListHero, current, +1);
}

void DeckBuildingManager::ShowPreviousCard(const CardData& current) {
  OpenCard(current.isUnit ? sortingHelperListUnit : sortingHelperListHero, current, -1);
}

void DeckBuildingManager::TogglePanels(int32_t panelIndex) {
  // Stored ahead of the range test, so the switch button goes on from an index that showed no tab:
  // after 5 it goes to (5 + 1) % 3 = 0.
  switchToDeckBuilldingToggleCounter = panelIndex;
  if (panelIndex < 0 || panelIndex > 2) return;
  if (screens) screens->ShowTab(panelIndex);
}

void DeckBuildingManager::ToggleThroughSwitchButton() { TogglePanels((switchToDeckBuilldingToggleCounter + 1) % 3); }

// ---- card changes ----

void DeckBuildingManager::Reconfigure(CardData& card) {
  // Fills the record again in place from the hub's tables, so pointers and references to it stay
  // good. Without a hub, or when the tables lack the entry, the record keeps its values.
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  if (!hub) return;
  if (card.isUnit) {
    const auto& t = hub->tables();
    // A negative index becomes a very large number in this cast and then fails the size tests
    // below.
    const auto i = static_cast<size_t>(card.ModelIndex);
    if (i < t.Units.size() && t.Units[i] && i < t.UnitCardData.size()) card.ConfigureCard(t.UnitCardData[i], *t.Units[i], cards_);
  } else {
    const auto& t = hub->tables();
    const auto i = static_cast<size_t>(card.ModelIndex);
    if (i < t.Heroes.size() && t.Heroes[i] && i < t.HeroCardData.size())
      card.ConfigureCard(t.HeroCardData[i], *t.Heroes[i], cards_);
  }
}

bool DeckBuildingManager::OnCardUpgrade(int32_t index, bool isUnit) {
  auto& records = isUnit ? unitCardData : heroCardData;
  auto it = records.find(index);
  if (it == records.end()) {
    platform::log::Warn("upgrade of card {} without a record; not sent", index);
    return false;
  }
  CardData& card = it->second;
  // The check reads the card record as it is now, not as last drawn.
  Reconfigure(card);
  // A hero that has not been summoned is refused here even with enough pieces; its first step goes
  // through OnHeroSummoned.
  if (!card.isUpgradable || (!isUnit && !card.summoned)) {
    platform::log::Warn("card {} is not upgradable (rank {}, pieces {}, gold cost {}); not sent", index, card._RANK,
                        card.currentPieces, card.upgradeGoldCost);
    return false;
  }
  auto* flow = flow_();
  if (!flow) {
    platform::log::Warn("upgrade of card {}: no flow controller to send it; not applied", index);
    return false;
  }
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  auto* user = cards_.Player();
  // Nothing here waits for an answer: the local records are raised right after the request is
  // sent. All refusals therefore have to come before this point.
  if (isUnit) {
    flow->actions().UnitUpgrade(index, this);
    cards_.UpgradeCard(index);
    if (user && hub) user->IncreaseUnitLevel(hub->GetUnitID(index));
  } else {
    flow->actions().HeroUpgrade(index, this);
    if (user && hub) user->IncreaseHeroLevel(hub->GetHeroID(index));
    cards_.UpgradeHero(index);
  }
  // The card is refreshed first to take up its new rank. GoldChangeProcess then tests the other
  // unlocked cards again, as the upgrade's gold cost can change what they can afford.
  Reconfigure(card);
  GoldChangeProcess();
  if (onCardUpgraded) onCardUpgraded();
  return true;
}

bool DeckBuildingManager::OnHeroSummoned(int32_t index) {
  auto it = heroCardData.find(index);
  if (it == heroCardData.end()) {
    platform::log::Warn("summon of hero {} without a record; not sent", index);
    return false;
  }
  CardData& card = it->second;
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  auto* record = hub ? hub->HeroCard(index) : nullptr;
  const int32_t cost = cards_.GetFragmentPieceCost(card.startingRank, card._RARITY, false);
  // Reads the hub's own record, which is also the one changed below, instead of the card's copied
  // values. Exactly enough pieces will do: with a cost of 10, 10 pieces summon the hero and leave
  // 0.
  if (!record || record->Summoned || record->Pieces < cost) {
    platform::log::Warn("hero {} cannot be summoned (pieces {}, cost {}); not sent", index,
                        record ? record->Pieces : 0, cost);
    return false;
  }
  auto* flow = flow_();
  if (!flow) {
    platform::log::Warn("summon of hero {}: no flow controller to send it; not applied", index);
    return false;
  }
  // The request is the same as for a hero upgrade. The summon differs in the local record, which
  // is marked and charged before Reconfigure, so the refreshed card is built after both changes.
  flow->actions().HeroUpgrade(index, this);
  cards_.UpgradeHero(index);
  record->Summoned = true;
  record->Pieces -= cost;
  Reconfigure(card);
  if (screens) screens->DrawCard(card, DeckSlotOf(card));
  if (onCardUpgraded) onCardUpgraded();
  return true;
}

// OnCardUpgrade makes no DrawCard call for the card it raised, so this call redraws it, in its
// deck slot as well if it has one.
void DeckBuildingManager::CardUpgradeComplete(const CardData& card) {
  if (screens) screens->DrawCard(card, DeckSlotOf(card));
}

void DeckBuildingManager::CardGainProcess(bool isUnit, const std::vector<int32_t>& modelIndexes,
                                          bool containsFirstGain) {
  auto& records = isUnit ? unitCardData : heroCardData;
  // A first gain can change the collection's order, so all gained records are refreshed before the
  // one sort. Sorting within the loop below would compare cards that were not refreshed yet.
  if (containsFirstGain) {
    for (int32_t index : modelIndexes)
      if (auto it = records.find(index); it != records.end()) Reconfigure(it->second);
    if (isUnit) SortUnitCollectionCards(false);
    else SortHeroCollectionCards(false);
  }
  for (int32_t index : modelIndexes) {
    auto it = records.find(index);
    if (it == records.end()) {
      platform::log::Warn("gained card {} has no record; not drawn", index);
      continue;
    }
    Reconfigure(it->second);
    if (screens) screens->DrawCard(it->second, DeckSlotOf(it->second));
  }
}

void DeckBuildingManager::GoldChangeProcess() {
  bool anyUnit = false, anyHero = false;
  // The unlock test stands first, so a locked card is not refreshed. The loop does not stop at the
  // first change, because the remaining cards need their refresh too.
  for (auto& [index, card] : unitCardData)
    if (card.isUnlocked && card.ConfigureOnPieceOrGoldChange(cards_)) anyUnit = true;
  for (auto& [index, card] : heroCardData)
    if (card.isUnlocked && card.ConfigureOnPieceOrGoldChange(cards_)) anyHero = true;
  if (anyUnit) SortUnitCollectionCards(false);
  if (anyHero) SortHeroCollectionCards(false);
  // SetDeckPanel redraws the whole deck, so one call after both loops covers any number of changed
  // cards.
  if (anyUnit || anyHero)
    if (auto* user = cards_.Player()) SetDeckPanel(user->SelectedDeckIndex);
}

// ---- mission queries ----

int32_t DeckBuildingManager::UpgradeSpecificCardXTimesMissionCount(int32_t cardType, const std::string& id) const {
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  if (!hub) return 0;
  // Type 0 stands for units and any other value for heroes. The index has a meaning only in the
  // map of its own kind, so Records must be asked with the same cardType.
  const int32_t index = cardType == 0 ? hub->GetUnitIndex(id) : hub->GetHeroIndex(id);
  const auto& records = Records(cardType);
  auto it = records.find(index);
  return it == records.end() ? 0 : it->second._RANK;
}

bool DeckBuildingManager::UpgradeSpecificCardXTimesMissionCheck(int32_t cardType, int32_t target,
                                                                const std::string& id) const {
  auto* hub = backend::lobby::ResourceManager::Of(runtime_);
  if (!hub) return false;
  const int32_t index = cardType == 0 ? hub->GetUnitIndex(id) : hub->GetHeroIndex(id);
  const auto& records = Records(cardType);
  auto it = records.find(index);
  // A card without a record fails even for a target of 0, whereas the count above reports 0 for
  // it.
  return it != records.end() && it->second._RANK >= target;
}

int32_t DeckBuildingManager::UpgradeAnyCardXTimesMissionCount(int32_t cardType) const {
  int32_t sum = 0;
  // Adds up the ranks gained since the start: a card that began at 2 and stands at 5 adds 3.
  // Locked cards are summed as well and add 0 while they are at their starting rank.
  for (const auto& [index, card] : Records(cardType)) sum += card._RANK - card.startingRank;
  return sum;
}

int32_t DeckBuildingManager::OwnXCardsWithRarityYMissionCount(int32_t cardType, int32_t targetRarity) const {
  int32_t n = 0;
  for (const auto& [index, card] : Records(cardType))
    if (card.isUnlocked && static_cast<int32_t>(card._RARITY) == targetRarity) ++n;
  return n;
}

int32_t DeckBuildingManager::OwnXCardsWithLevelYMissionCount(int32_t cardType, int32_t targetLevel) const {
  int32_t n = 0;
  // Target levels count from 1 and ranks from 0, so a target of 5 accepts unlocked cards of rank 4
  // and above.
  for (const auto& [index, card] : Records(cardType))
    if (card.isUnlocked && card._RANK >= targetLevel - 1) ++n;
  return n;
}

int32_t DeckBuildingManager::OwnXCardsMissionCount(int32_t cardType) const {
  int32_t n = 0;
  for (const auto& [index, card] : Records(cardType))
    if (card.isUnlocked) ++n;
  return n;
}

void DeckBuildingManager::SetCritDamageText() {
  if (screens) screens->SetCritDamageText();
}

}  // namespace meta::economy
