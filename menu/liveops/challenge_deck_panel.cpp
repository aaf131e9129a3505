/*
 * Runs the screen where a player puts five units and a hero into the deck of one challenge event
 * and saves it. Build makes the whole hierarchy hidden, and OpenEventDeckBuilding then fills it
 * from the user's stored run for an event id. A tap on a collection card goes through SnapTo and
 * InfoUsePanelMovement to InfoUseButtonClicked, which fills an empty slot, replaces the hero, or
 * asks which unit to replace. CloseEventDeckBuilding sends the result and, once it is accepted,
 * writes it to the run and slides the panel away. The cached event id decides which run is read,
 * so it has to be set before anything asks for the run.
 */
#include "menu/liveops/challenge_deck_panel.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "client/connection_manager.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/user.h"
#include "meta/economy/floating_text.h"
#include "menu/liveops/challenge_panel.h"
#include "menu/liveops/liveops_parts.h"
#include "platform/base/log.h"
#include "platform/base/settings_store.h"
#include "platform/task/awaitables.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace menu::liveops {

using meta::liveops::EventStates;

namespace ui = platform::ui;
namespace tw = platform::tween;
using namespace parts;
using core::LocalizedStringEnum;
using L = core::LocalizationManager;
using platform::Color;
using platform::engine::Ref;

namespace {

constexpr Color kPanel{0.12f, 0.15f, 0.25f, 1}, kCard{0.3f, 0.35f, 0.55f, 1}, kYellow{0.95f, 0.75f, 0.2f, 1},
    kGrey{0.45f, 0.45f, 0.5f, 1};
// Also the slide distance: the closed panel rests this far below its open position.
constexpr float kPanelHeight = 1800;
constexpr int kColumns = 4;
// Cards are 260 high, so a row leaves a gap of 20; four columns share the width at 250 each.
constexpr float kRowHeight = 280, kCollectionWidth = 1000, kCollectionHeight = 1000;

// Build and the cards' Initialize use the result without a null test, so the hub has to exist
// before either runs.
backend::lobby::ResourceManager* Hub() {
  return backend::lobby::ResourceManager::Of(*platform::engine::Runtime::Current());
}

int32_t UnlockArena(int32_t trophyLevel) {
  return backend::lobby::ArenaManager::Current().GetSpecificArenaByTrophy(trophyLevel);
}

}  // namespace

// ---- Card view ----

void GameModeEventCard::Build(ui::RectTransform& parent, const std::string& name, bool withPlaceholder) {
  auto& rt = ui::Rt(gameObject());
  rt.SetSizeDelta({200, 260});
  cardRender = Img("Render", rt, {190, 200}, {0, 20}, kCard, true);
  cardButton = cardRender->gameObject().AddComponent<ui::Button>();
  cardName = Txt("Name", rt, "", 26, {200, 40}, {0, -110});
  cardRank = Txt("Level", rt, "", 30, {80, 40}, {60, 100});
  if (withPlaceholder) {
    // Covers the same rectangle as the render. Deck slots and the hero banner ask for it;
    // collection cards do not, so for them empty() is false.
    emptyCardImage = Obj("Empty", rt, {190, 200}, {0, 20});
    emptyCardImage->AddComponent<ui::Image>()->SetColor({0.2f, 0.2f, 0.25f, 1});
    emptyCardImage->SetActive(false);
  }
  (void)name;
}

// Loads a content index into the card, dropping the previous tap action. It can turn the
// placeholder on but does not turn it off, so refilling a slot needs DisableEmptyCardImage first.
// A null action leaves the button without a listener until BindDeckCard adds one.
void GameModeEventCard::Initialize(std::function<void()> action, int32_t index, bool isUnitCard, int32_t cap,
                                   bool isHeroBannerCard) {
  cardIndex = index;
  cardButton->onClick.RemoveAllListeners();
  if (action) cardButton->onClick.AddListener(std::move(action));
  cardRank->SetText(std::to_string(cap));
  auto* hub = Hub();
  const auto& t = hub->tables();
  // Both tables are checked because both are read below: one gives name and rarity, the other the
  // trophy level behind the unlock arena. An index of 7 with only 7 entries in Units counts as
  // unknown even if UnitData is longer.
  const bool unitKnown = isUnitCard && index >= 0 && static_cast<size_t>(index) < t.UnitData.size() &&
                         t.UnitData[static_cast<size_t>(index)] && static_cast<size_t>(index) < t.Units.size() &&
                         t.Units[static_cast<size_t>(index)];
  const bool heroKnown = !isUnitCard && index >= 0 && static_cast<size_t>(index) < t.HeroCardData.size() &&
                         t.HeroCardData[static_cast<size_t>(index)] && static_cast<size_t>(index) < t.Heroes.size() &&
                         t.Heroes[static_cast<size_t>(index)];
  // An index of -1 is the ordinary way to say "no card", so it passes without a warning; an index
  // of 0 or more that cannot be found is logged.
  if (!unitKnown && !heroKnown) {
    // An id the content does not hold: the placeholder look, nothing read.
    if (index >= 0) platform::log::Warn("events: no {} card at index {}; the card shows its placeholder", isUnitCard ? "unit" : "hero", index);
    // Marks the card as holding nothing; the full-deck check and the save both test for a negative
    // index.
    cardIndex = -1;
    cardName->SetText("");
    cardRender->SetSprite("");
    if (emptyCardImage) EnableEmptyCardImage(isHeroBannerCard);
    return;
  }
  if (isUnitCard) {
    const auto& u = *t.UnitData[static_cast<size_t>(index)];
    cardRarity = u.rarity;
    cardUnlockArena = UnlockArena(t.Units[static_cast<size_t>(index)]->model.trophyLevel);
    cardName->SetText(ui::NoParse(u.name));
    // The picture is optional: a unit without an entry here still counts as a known card.
    if (static_cast<size_t>(index) < t.UnitCardData.size() && t.UnitCardData[static_cast<size_t>(index)])
      cardRender->SetSprite(t.UnitCardData[static_cast<size_t>(index)]->RenderedImage());
  } else {
    const auto& h = *t.HeroCardData[static_cast<size_t>(index)];
    cardRarity = static_cast<int32_t>(h.CardRarity);
    cardUnlockArena = UnlockArena(t.Heroes[static_cast<size_t>(index)]->trophyLevel);
    cardName->SetText(ui::NoParse(h.Name));
    cardRender->SetSprite(h.RenderedImage());
  }
}

// Swaps the look only. cardIndex keeps its value, so a slot can look empty while it still
// remembers a card.
void GameModeEventCard::EnableEmptyCardImage(bool isBannerCard) {
  if (!emptyCardImage) return;
  emptyCardImage->SetActive(true);
  cardRender->SetEnabled(false);
  Show(cardRank, false);
  if (isBannerCard) Show(cardName, false);
}

void GameModeEventCard::DisableEmptyCardImage(bool isBannerCard) {
  if (!emptyCardImage) return;
  emptyCardImage->SetActive(false);
  cardRender->SetEnabled(true);
  Show(cardRank, true);
  if (isBannerCard) Show(cardName, true);
}

void GameModeEventCard::SetEventCardLevelCap(int32_t cap) { cardRank->SetText(std::to_string(cap)); }
void GameModeEventCard::ToggleCardButton(bool active) { cardButton->SetEnabled(active); }
// Answers by what is shown, not by cardIndex, which is why the deck checks test both.
bool GameModeEventCard::empty() const { return emptyCardImage && emptyCardImage->activeSelf(); }

// ---- Panel ----

void GameModeEventDeckBuildingPanel::Build(ui::RectTransform& parent, meta::economy::FlowSource flow,
                                           GameModeEventInfoPopUp& rules) {
  flow_ = std::move(flow);
  rules_ = &rules;
  // The listeners hold this handle and test it before they touch the panel.
  Ref<GameModeEventDeckBuildingPanel> self(this);
  canvas_ = Obj("GameModeEventDeckBuildingPanel", parent, {0, 0});
  ui::Rt(*canvas_).SetAnchors({0, 0}, {1, 1});
  auto* dim = Img("Dimmer", ui::Rt(*canvas_), {0, 0}, {}, {0, 0, 0, 0.5f}, true);
  ui::Rt(dim->gameObject()).SetAnchors({0, 0}, {1, 1});
  dimmer_ = dim->gameObject().AddComponent<ui::Button>();
  dimmer_->onClick.AddListener([self] {
    if (self) self->TapDimmer();
  });
  auto* panel = Img("Panel", ui::Rt(*canvas_), {1040, kPanelHeight}, {}, kPanel, true);
  panel_ = &ui::Rt(panel->gameObject());
  title_ = Txt("Title", *panel_, "", 54, {900, 80}, {0, 840});
  rulesButton_ = Btn("EventInfoButton", *panel_, {90, 90}, {450, 840}, {0.25f, 0.45f, 0.9f, 1}, "i", kLabelSize);
  battle::screen::DrawAsMark(*rulesButton_, battle::screen::MenuMark::Info);
  // The deck: five slots and the hero banner.
  auto& deckRow = ui::Rt(*Obj("Deck", *panel_, {1000, 300}, {0, 560}));
  // Slot centres run from -400 to 400 in steps of 200, so five slots 200 wide fill the row of 1000
  // exactly.
  for (int s = 0; s < 5; ++s) {
    auto* card = Obj(fmt::format("DeckCard{}", s), deckRow, {200, 260}, {-400.0f + 200.0f * s, 0})
                     ->AddComponent<GameModeEventCard>();
    card->Build(ui::Rt(card->gameObject()), "", true);
    deckUnits.push_back(card);
  }
  heroBanner = Obj("HeroBanner", *panel_, {600, 260}, {0, 300})->AddComponent<GameModeEventCard>();
  heroBanner->Build(ui::Rt(heroBanner->gameObject()), "", true);
  // Tabs, sort and the two collection layouts.
  unitsTab_ = Btn("UnitsLayoutButton", *panel_, {240, 90}, {-380, 110}, kYellow, "UNITS", kLabelSize);
  heroesTab_ = Btn("HeroesLayoutButton", *panel_, {240, 90}, {-130, 110}, kGrey, "HEROES", kLabelSize);
  tabTitle_ = Txt("CollectionTabText", *panel_, "", 40, {240, 90}, {120, 110});
  sort_ = Btn("SortButton", *panel_, {260, 90}, {380, 110}, kYellow);
  sortLabel_ = Txt("Label", ui::Rt(sort_->gameObject()), "", 30, {260, 90});
  // The two layouts scroll in one masked view; the shown one is the content.
  auto* view = Obj("Collection", *panel_, {kCollectionWidth, kCollectionHeight}, {0, -460});
  // The mask takes its shape from this image, so the image is needed even though showMaskGraphic
  // hides it.
  view->AddComponent<ui::Image>()->SetColor({1, 1, 1, 0.01f});
  view->AddComponent<ui::Mask>()->showMaskGraphic = false;
  // Both layouts hang from the view's top centre with the pivot at their own top. Extra height
  // therefore grows downwards, and a positive y scrolls towards later rows, which SnapTo relies
  // on.
  auto layout = [&](const char* name) {
    auto* o = Obj(name, ui::Rt(*view), {kCollectionWidth, kCollectionHeight}, {0, 0});
    auto& rt = ui::Rt(*o);
    rt.SetAnchors({0.5f, 1}, {0.5f, 1});
    rt.SetPivot({0.5f, 1});
    rt.SetAnchoredPosition({0, 0});
    return o;
  };
  unitsLayout_ = layout("UnitsLayout");
  heroesLayout_ = layout("HeroesLayout");
  unitsContent_ = &ui::Rt(*unitsLayout_);
  heroesContent_ = &ui::Rt(*heroesLayout_);
  heroesLayout_->SetActive(false);
  collectionScroll_ = &ui::AddPageScroll(ui::Rt(*view), *unitsContent_);
  collectionScroll_->horizontal = false;
  collectionScroll_->movementType = ui::ScrollRect::MovementType::Clamped;
  // The collection: every eligible card, in the content hub's order.
  const auto& t = Hub()->tables();
  for (size_t j = 0; j < t.UnitData.size(); ++j) {
    // A card needs its entry in both tables, since Initialize would otherwise treat it as unknown.
    if (!t.UnitData[j] || j >= t.Units.size() || !t.Units[j]) continue;
    const auto& model = t.Units[j]->model;
    if (!model.active || model.excluded_from_chests) continue;
    auto* card = Obj(fmt::format("Unit{}", j), *unitsContent_, {200, 260})->AddComponent<GameModeEventCard>();
    card->Build(ui::Rt(card->gameObject()), "", false);
    GameModeEventCard* raw = card;
    // The cap of 0 is a filler; OpenEventDeckBuilding writes the event's cap into these cards each
    // time it opens.
    card->Initialize([self, raw] { if (self) self->SnapTo(*raw, true); }, t.UnitData[j]->index, true, 0, false);
    unitCollection.push_back(card);
  }
  for (size_t j = 0; j < t.HeroCardData.size(); ++j) {
    if (!t.HeroCardData[j] || j >= t.Heroes.size() || !t.Heroes[j] || !t.Heroes[j]->active) continue;
    auto* card = Obj(fmt::format("Hero{}", j), *heroesContent_, {200, 260})->AddComponent<GameModeEventCard>();
    card->Build(ui::Rt(card->gameObject()), "", false);
    GameModeEventCard* raw = card;
    card->Initialize([self, raw] { if (self) self->SnapTo(*raw, false); }, t.HeroCardData[j]->Index, false, 0, false);
    heroCollection.push_back(card);
  }
  // The info/use panel beside a tapped card.
  infoUsePanel_ = Obj("InfoUsePanel", *panel_, {260, 200}, {0, 0});
  infoUsePanel_->AddComponent<ui::Image>()->SetColor({0.1f, 0.1f, 0.15f, 0.95f});
  infoButton_ =
      Btn("InfoButton", ui::Rt(*infoUsePanel_), {220, 80}, {0, 45}, {0.25f, 0.45f, 0.9f, 1}, "INFO", kLabelSize);
  useButton_ = Btn("UseButton", ui::Rt(*infoUsePanel_), {220, 80}, {0, -45}, kYellow);
  useLabel_ = Txt("Label", ui::Rt(useButton_->gameObject()), "USE", 36, {220, 80});
  infoUsePanel_->SetActive(false);
  // The select-a-card state.
  selectACardScreen_ = Obj("SelectACardScreen", *panel_, {1000, 400}, {0, -250});
  Txt("Text", ui::Rt(*selectACardScreen_), "Tap a card of your deck to replace", 38, {900, 60}, {0, 150});
  selectACardPos_ = &ui::Rt(*Obj("CardPos", ui::Rt(*selectACardScreen_), {200, 260}, {0, -40}));
  selectACardScreen_->SetActive(false);
  close_ = Btn("CloseButton", *panel_, {400, 130}, {0, -820}, {0.2f, 0.75f, 0.35f, 1}, "SAVE", kLabelSize);
  close_->onClick.AddListener([self] {
    if (self) self->TapClose();
  });
  // Both tabs call the same toggle. This works because the tab of the shown layout is not
  // interactable, so a tap can only come from the other one.
  unitsTab_->onClick.AddListener([self] {
    if (self) self->ToggleLayout(true);
  });
  heroesTab_->onClick.AddListener([self] {
    if (self) self->ToggleLayout(true);
  });
  sort_->onClick.AddListener([self] {
    if (self) self->SortCollectionCards(self->unitsLayoutShown(), true, true);
  });
  // Has to agree with the units layout being the one shown at the start.
  unitsTab_->SetInteractable(false);
  panel_->SetAnchoredPosition({0, -kPanelHeight});
  canvas_->SetActive(false);
  built_ = true;
}

// Looks the run up afresh on each call and returns a pointer into the user's map, or null without
// a user or a run for the cached event. Fetch it again after a co_await instead of keeping the
// pointer.
core::GameModeChallengeEventUserData* GameModeEventDeckBuildingPanel::Run() const {
  auto* user = core::User::Instance();
  if (!user) return nullptr;
  auto it = user->ChallengeGameModeEvents.find(currentEventIdCached);
  return it == user->ChallengeGameModeEvents.end() ? nullptr : &it->second;
}

// True for the first deck of a run, before any result. A run in DeckSelection with 2 wins and 1
// loss gives false, so its stored deck is shown for editing instead of empty slots.
bool GameModeEventDeckBuildingPanel::Selecting() const {
  auto* u = Run();
  return u && u->currentState == static_cast<int32_t>(EventStates::DeckSelection) && u->winCount + u->lossCount == 0;
}

// Gives a deck card its normal tap, which opens the card info. Initialize removes listeners, so
// this has to follow it.
void GameModeEventDeckBuildingPanel::BindDeckCard(GameModeEventCard& card, bool isBanner) {
  Ref<GameModeEventDeckBuildingPanel> self(this);
  GameModeEventCard* raw = &card;
  card.cardButton->onClick.RemoveAllListeners();
  card.cardButton->onClick.AddListener([self, raw, isBanner] {
    if (!self) return;
    // While a unit waits for a slot, the five slots carry other listeners but the hero banner
    // keeps this one; tapping the banner therefore cancels the replacement before the info opens.
    self->CloseSelectACardScreen();
    if (!raw->empty() && raw->cardIndex >= 0 && self->openCardInfo)
      self->openCardInfo(raw->cardIndex, !isBanner, self->currentEventIdCached);
  });
}

void GameModeEventDeckBuildingPanel::OpenEventDeckBuilding(const std::string& id, bool isFirstTimeOpened) {
  auto* hub = Hub();
  auto* events = hub ? &hub->tables().GameModeChallengeEvents : nullptr;
  auto it = events ? events->find(id) : decltype(events->find(id)){};
  // An unknown id leaves before any state changes, so the previously cached event stays as it was.
  // Without a hub the iterator is never compared, because the first test already decides.
  if (!events || it == events->end()) {
    platform::log::Warn("events: no challenge event \"{}\"; the deck building stays closed", id);
    return;
  }
  gui::parts::Sound("ui_transition_up");
  isEventDeckBuildingOpen = true;
  // Set before Run and Selecting below, which look the run up by this id.
  currentEventIdCached = id;
  isFirstTimeOpened_ = isFirstTimeOpened;
  currentLevelCap = it->second.GameModeEventCardLevelCap;
  for (auto* c : unitCollection) c->SetEventCardLevelCap(currentLevelCap);
  for (auto* c : heroCollection) c->SetEventCardLevelCap(currentLevelCap);
  auto* u = Run();
  const bool selecting = Selecting();
  // No run or no stored units gives an empty list. Slots beyond its end get -1: with three stored
  // units, the fourth and fifth slots show the placeholder.
  const std::vector<std::string> units = u && u->eventDeck.units ? *u->eventDeck.units : std::vector<std::string>{};
  for (size_t s = 0; s < deckUnits.size(); ++s) {
    auto& card = *deckUnits[s];
    const int32_t index = s < units.size() ? hub->GetUnitIndex(units[s]) : -1;
    // The order matters. The placeholder of an earlier opening is cleared first, Initialize may
    // bring it back for a missing card, a first choice then covers the stored card, and the
    // listener comes last because Initialize removes it.
    card.DisableEmptyCardImage(false);
    card.Initialize(nullptr, index, true, currentLevelCap, false);
    if (selecting) card.EnableEmptyCardImage(false);
    BindDeckCard(card, false);
  }
  heroBanner->DisableEmptyCardImage(true);
  heroBanner->Initialize(nullptr, u ? hub->GetHeroIndex(u->eventDeck.hero) : -1, false, currentLevelCap, true);
  if (selecting) heroBanner->EnableEmptyCardImage(true);
  BindDeckCard(*heroBanner, true);
  title_->SetText(ui::NoParse(it->second.BaseData.EventName));
  // Lays out the units only; the heroes get their positions when ToggleLayout shows them.
  SortCollectionCards(true, false, false);
  // A first choice starts with saving off until CheckCloseButtonState finds a full deck. Otherwise
  // it starts on, and the check below can switch it off only while the run is in DeckSelection.
  close_->SetInteractable(!selecting);
  close_->gameObject().GetComponent<ui::Image>()->SetColor(selecting ? kGrey : Color{0.2f, 0.75f, 0.35f, 1});
  if (!selecting) CheckCloseButtonState();
  Ref<GameModeEventDeckBuildingPanel> self(this);
  // The listener captures the event id, so the one from an earlier opening has to go or its rules
  // would open as well.
  rulesButton_->onClick.RemoveAllListeners();
  rulesButton_->onClick.AddListener([self, id] {
    if (self && self->rules_) self->rules_->InitializeInfoPopUp(id, true);
  });
  if (enableMainMenuSwipe) enableMainMenuSwipe(false);
  canvas_->SetActive(true);
  ui::TweenAnchorPos(*panel_, {0, 0}, 0.18f).SetEase(tw::Ease::OutCubic);
}

// A tap outside the panel saves too. It is ignored without a run and during a first choice.
void GameModeEventDeckBuildingPanel::TapDimmer() {
  auto* u = Run();
  if (!u) return;
  if (u->currentState == static_cast<int32_t>(EventStates::DeckSelection)) {
    if (u->winCount + u->lossCount == 0) return;  // the first choice of a run needs the full deck
    // Here the counts are cleared only in DeckSelection; TapClose clears them in any state when
    // the panel was opened as a first time.
    if (isFirstTimeOpened_) u->winCount = u->lossCount = 0;
  }
  CloseSelectACardScreen();
  platform::task::Forget(CloseEventDeckBuilding(true));
}

void GameModeEventDeckBuildingPanel::TapClose() {
  gui::parts::Click();
  auto* u = Run();
  if (!u || !close_->interactable()) return;
  if (isFirstTimeOpened_) u->winCount = u->lossCount = 0;
  // Nothing waits for the save; its outcome is handled inside the coroutine.
  platform::task::Forget(CloseEventDeckBuilding(true));
}

// Lays one collection out as a grid, closing the info panel because its card may move. Calls that
// do not increment the counter keep the current sort mode.
void GameModeEventDeckBuildingPanel::SortCollectionCards(bool isUnit, bool incrementSortCounter, bool playSfx) {
  if (playSfx) gui::parts::Click();
  if (onUseClickedEventCard_ && !selectACardShown()) onUseClickedEventCard_ = nullptr;
  CloseInfoUsePanel();
  // Flips between 0, by rarity, and 1, by arena.
  if (incrementSortCounter && ++sortCounter > 1) sortCounter = 0;
  sortLabel_->SetText(sortCounter == 0
                          ? L::GetTextWithKeyWithDefault(LocalizedStringEnum::BYRARITY, "BY RARITY", core::CaseType::TitleCase)
                          : L::GetTextWithKeyWithDefault(LocalizedStringEnum::BYARENA, "BY ARENA", core::CaseType::TitleCase));
  // A stable order from the content hub's order.
  auto& cards = isUnit ? unitCollection : heroCollection;
  // Sorts a copy so that the collection itself keeps the hub's order, and ties fall back to it
  // whatever sort came before. Rarities 2, 1, 1 come out as second, third, first card.
  std::vector<GameModeEventCard*> order = cards;
  std::stable_sort(order.begin(), order.end(), [this](const GameModeEventCard* a, const GameModeEventCard* b) {
    return sortCounter == 0 ? a->cardRarity < b->cardRarity : a->cardUnlockArena < b->cardUnlockArena;
  });
  for (size_t i = 0; i < order.size(); ++i) {
    auto& rt = ui::Rt(order[i]->gameObject());
    // The sibling index records the screen order, which LayoutOrder reads back.
    order[i]->gameObject().transform().SetSiblingIndex(static_cast<int>(i));
    rt.SetAnchors({0.5f, 1}, {0.5f, 1});
    // Columns sit at -375, -125, 125 and 375. Card i = 5 is in column 1 of row 1, so it lands at x
    // = -125 and y = -140 - 280 = -420 from the top.
    rt.SetAnchoredPosition({-375.0f + 250.0f * static_cast<float>(i % kColumns),
                            -kRowHeight / 2 - kRowHeight * static_cast<float>(i / kColumns)});
  }
  // The content holds every row, and never less than the view.
  const auto rows = static_cast<float>((order.size() + kColumns - 1) / kColumns);
  auto& content = isUnit ? *unitsContent_ : *heroesContent_;
  content.SetSizeDelta({kCollectionWidth, std::max(kCollectionHeight, rows * kRowHeight + kRowHeight / 2)});
}

void GameModeEventDeckBuildingPanel::SnapTo(GameModeEventCard& card, bool isUnit) {
  // Scrolling is stopped first so that leftover movement cannot shift the content while it is
  // being placed.
  collectionScroll_->SetEnabled(false);
  collectionScroll_->StopMovement();
  auto& content = isUnit ? *unitsContent_ : *heroesContent_;
  const auto order = LayoutOrder(isUnit);
  const auto at = std::find(order.begin(), order.end(), &card);
  const auto visible = static_cast<size_t>(at - order.begin()) + 1;
  // The tapped card's row comes to the top of the view; the first five
  // cards leave the view at its top; the content never runs past its end.
  float y = 0;
  // With 13 cards the content is 1260 high and can scroll by 260. The sixth card is in row floor(5
  // / 4) = 1, which asks for 280 and gets 260.
  if (at != order.end() && visible > 5) {
    const float row = std::floor(static_cast<float>(visible - 1) / kColumns);
    y = std::min(row * kRowHeight, std::max(0.0f, content.sizeDelta().y - kCollectionHeight));
  }
  content.SetAnchoredPosition({0, std::round(y)});
  // Comes after the content has moved, since the info panel is placed from the content's position.
  InfoUsePanelMovement(card, isUnit);
  collectionScroll_->SetEnabled(true);
}

// The collection vectors stay in hub order, so the order on screen has to be read from the sibling
// indices.
std::vector<GameModeEventCard*> GameModeEventDeckBuildingPanel::LayoutOrder(bool isUnit) const {
  std::vector<GameModeEventCard*> order = isUnit ? unitCollection : heroCollection;
  std::sort(order.begin(), order.end(), [](GameModeEventCard* a, GameModeEventCard* b) {
    return a->gameObject().transform().GetSiblingIndex() < b->gameObject().transform().GetSiblingIndex();
  });
  return order;
}

void GameModeEventDeckBuildingPanel::ToggleLayout(bool playSfx) {
  if (playSfx) gui::parts::Click();
  // Hands a waiting unit back to its layout before the layouts are switched.
  CloseSelectACardScreen();
  CloseInfoUsePanel();
  // The active flag of the units layout is the record of which tab is shown; the tabs, colours,
  // title and scroll content all follow from it.
  const bool units = !unitsLayout_->activeSelf();
  unitsLayout_->SetActive(units);
  heroesLayout_->SetActive(!units);
  collectionScroll_->content = Ref<ui::RectTransform>(units ? unitsContent_ : heroesContent_);
  unitsTab_->SetInteractable(!units);
  heroesTab_->SetInteractable(units);
  unitsTab_->gameObject().GetComponent<ui::Image>()->SetColor(units ? kYellow : kGrey);
  heroesTab_->gameObject().GetComponent<ui::Image>()->SetColor(units ? kGrey : kYellow);
  tabTitle_->SetText(units ? L::GetTextWithKeyWithDefault(LocalizedStringEnum::UNITS, "UNITS", core::CaseType::TitleCase)
                           : L::GetTextWithKeyWithDefault(LocalizedStringEnum::HEROES, "HEROES", core::CaseType::TitleCase));
  SortCollectionCards(units, false, false);
}

bool GameModeEventDeckBuildingPanel::InDeck(const GameModeEventCard& card, bool isUnit) const {
  // The placeholder is tested first because a covered slot may still hold the index of the stored
  // deck.
  if (!isUnit) return !heroBanner->empty() && heroBanner->cardIndex == card.cardIndex;
  for (auto* d : deckUnits)
    if (!d->empty() && d->cardIndex == card.cardIndex) return true;
  return false;
}

void GameModeEventDeckBuildingPanel::InfoUsePanelMovement(GameModeEventCard& card, bool isUnit) {
  gui::parts::Click();
  infoUseCard_ = &card;
  infoUseIsUnit_ = isUnit;
  Ref<GameModeEventDeckBuildingPanel> self(this);
  GameModeEventCard* raw = &card;
  infoButton_->onClick.RemoveAllListeners();
  infoButton_->onClick.AddListener([self, raw, isUnit] {
    if (self && self->openCardInfo) self->openCardInfo(raw->cardIndex, isUnit, self->currentEventIdCached);
  });
  useButton_->onClick.RemoveAllListeners();
  useButton_->onClick.AddListener([self, raw, isUnit] {
    if (self) self->InfoUseButtonClicked(*raw, isUnit);
  });
  // Over the card where the scroll has put it (the view's top is 40 above the panel's centre).
  const auto& rt = ui::Rt(card.gameObject());
  // The view is centred at -460 and 1000 high, so its top is at 40. A card at y = -420 in content
  // scrolled by 260 puts the panel at 40 + 260 - 420 = -120.
  const float contentY = (isUnit ? unitsContent_ : heroesContent_)->anchoredPosition().y;
  ui::Rt(*infoUsePanel_).SetAnchoredPosition(
      {rt.anchoredPosition().x, -460 + kCollectionHeight / 2 + contentY + rt.anchoredPosition().y});
  infoUsePanel_->SetActive(true);
  // Grey is only a colour: the button still takes taps, and InfoUseButtonClicked answers them with
  // the floating text.
  const bool grey = InDeck(card, isUnit);
  useButton_->gameObject().GetComponent<ui::Image>()->SetColor(grey ? kGrey : kYellow);
  useLabel_->SetColor(grey ? Color{0.5f, 0.5f, 0.5f, 1} : Color{1, 1, 1, 1});
}

// Reads the state back from the label colour, 0.5 when grey and 1 otherwise, so a change to those
// colours has to respect the 0.9 limit.
bool GameModeEventDeckBuildingPanel::useButtonGrey() const {
  return useLabel_ && useLabel_->color().r < 0.9f;
}

void GameModeEventDeckBuildingPanel::CloseInfoUsePanel() {
  if (infoUsePanel_) infoUsePanel_->SetActive(false);
}

// A card already in the deck is turned away with a text. A unit takes the first empty slot from
// the left, or waits for the player to pick one when all are taken. A hero replaces the banner at
// once, as there is only one place for it.
void GameModeEventDeckBuildingPanel::InfoUseButtonClicked(GameModeEventCard& card, bool isUnit) {
  gui::parts::Click();
  if (InDeck(card, isUnit)) {
    meta::economy::FloatingTextManager::ShowFloatingText(meta::economy::FloatingTextName::ALREADYINDECK);
    return;
  }
  if (isUnit) {
    for (auto* slot : deckUnits) {
      if (!slot->empty()) continue;
      slot->DisableEmptyCardImage(false);
      slot->Initialize(nullptr, card.cardIndex, true, currentLevelCap, false);
      BindDeckCard(*slot, false);
      // Two yoyo loops grow the slot and bring it back, so it ends at its starting size.
      ui::TweenScale(ui::Rt(slot->gameObject()), {1.1f, 1.1f}, 0.1f).SetLoops(2, tw::LoopType::Yoyo);
      useButton_->gameObject().GetComponent<ui::Image>()->SetColor(kGrey);
      useLabel_->SetColor({0.5f, 0.5f, 0.5f, 1});
      CheckCloseButtonState();
      return;
    }
    // A full deck: the chosen card waits for the slot it replaces.
    onUseClickedEventCard_ = &card;
    CloseInfoUsePanel();
    selectACardScreen_->SetActive(true);
    auto& rt = ui::Rt(card.gameObject());
    // Parent and sibling index are saved before the move, which changes both;
    // CloseSelectACardScreen uses them to put the card back.
    onUseClickedEventCardParent_ = rt.parentRect();
    currentEventCardLayoutIndex_ = card.gameObject().transform().GetSiblingIndex();
    rt.SetParent(selectACardPos_, false);
    rt.SetAnchoredPosition({0, 0});
    // Off while the card is away from the grid, so that it cannot start SnapTo from there.
    card.ToggleCardButton(false);
    Ref<GameModeEventDeckBuildingPanel> self(this);
    // For now a tap on a slot means "replace this one". CloseSelectACardScreen restores the normal
    // taps.
    for (size_t s = 0; s < deckUnits.size(); ++s) {
      deckUnits[s]->cardButton->onClick.RemoveAllListeners();
      deckUnits[s]->cardButton->onClick.AddListener([self, s] {
        if (self) self->OnActiveDeckEventCardClickedOnSelectACardState(static_cast<int32_t>(s));
      });
    }
    return;
  }
  heroBanner->DisableEmptyCardImage(true);
  heroBanner->Initialize(nullptr, card.cardIndex, false, currentLevelCap, true);
  BindDeckCard(*heroBanner, true);
  useButton_->gameObject().GetComponent<ui::Image>()->SetColor(kGrey);
  useLabel_->SetColor({0.5f, 0.5f, 0.5f, 1});
  CheckCloseButtonState();
}

void GameModeEventDeckBuildingPanel::OnActiveDeckEventCardClickedOnSelectACardState(int32_t slot) {
  if (!onUseClickedEventCard_ || slot < 0 || slot >= static_cast<int32_t>(deckUnits.size())) return;
  auto& target = *deckUnits[static_cast<size_t>(slot)];
  target.DisableEmptyCardImage(false);
  // Reads the waiting card before the next call clears it. That call also binds the slot's tap
  // again, which Initialize has just removed.
  target.Initialize(nullptr, onUseClickedEventCard_->cardIndex, true, currentLevelCap, false);
  CloseSelectACardScreen();
  CheckCloseButtonState();
}

// Ends the replacement state whether or not a slot was chosen. It does nothing when the screen is
// not shown, so callers can use it freely.
void GameModeEventDeckBuildingPanel::CloseSelectACardScreen() {
  if (!selectACardScreen_ || !selectACardScreen_->activeSelf()) return;
  selectACardScreen_->SetActive(false);
  if (onUseClickedEventCard_ && onUseClickedEventCardParent_) {
    auto& rt = ui::Rt(onUseClickedEventCard_->gameObject());
    rt.SetParent(onUseClickedEventCardParent_, false);
    onUseClickedEventCard_->gameObject().transform().SetSiblingIndex(currentEventCardLayoutIndex_);
    onUseClickedEventCard_->ToggleCardButton(true);
    // Puts the returned card back on its grid position, which the move had set to zero. The screen
    // is already hidden by now, so this call also clears onUseClickedEventCard_; work on the
    // waiting card has to come before it.
    SortCollectionCards(true, false, false);
  }
  onUseClickedEventCard_ = nullptr;
  for (auto* d : deckUnits) BindDeckCard(*d, false);
}

// Allows saving only with a hero and five units, each visible and with a valid index. Outside
// DeckSelection the button is left as it is.
void GameModeEventDeckBuildingPanel::CheckCloseButtonState() {
  auto* u = Run();
  if (!u || u->currentState != static_cast<int32_t>(EventStates::DeckSelection)) return;
  bool full = !heroBanner->empty() && heroBanner->cardIndex >= 0;
  for (auto* d : deckUnits) full = full && !d->empty() && d->cardIndex >= 0;
  close_->SetInteractable(full);
  close_->gameObject().GetComponent<ui::Image>()->SetColor(full ? Color{0.2f, 0.75f, 0.35f, 1} : kGrey);
}

// Sends the deck and returns true only when it was accepted. A call made while another save is
// running returns false at once, as does one without a flow or hub.
platform::task::Task<bool> GameModeEventDeckBuildingPanel::CloseEventDeckBuilding(bool openGameModeInfoPanel) {
  auto* f = flow_ ? flow_() : nullptr;
  auto* hub = Hub();
  if (!f || !hub || saving_) co_return false;
  saving_ = true;
  close_->SetEnabled(false);
  CloseSelectACardScreen();
  std::vector<std::string> units;
  // One entry per slot, with an empty string for a slot without a card, so the positions are kept.
  for (auto* d : deckUnits) units.push_back(d->cardIndex >= 0 ? hub->GetUnitID(d->cardIndex) : std::string());
  const std::string hero = heroBanner->cardIndex >= 0 ? hub->GetHeroID(heroBanner->cardIndex) : std::string();
  // A local copy, so the request, the log and the info panel all use the event this save began
  // with.
  const std::string id = currentEventIdCached;
  std::weak_ptr<bool> alive = alive_;
  const bool accepted = co_await f->actions().GameModeEventUpdateChallengeDeckSelection(id, units, hero);
  // The panel may be gone when the request returns. No member may be touched before this test.
  if (alive.expired()) co_return false;
  saving_ = false;
  close_->SetEnabled(true);
  // The run is not updated here, and with saving_ cleared and the button enabled the player can
  // try again.
  if (!accepted) {
    platform::log::Warn("events: the deck of \"{}\" was refused; the panel stays open", id);
    co_return false;
  }
  gui::parts::Sound("ui_transition_down");
  if (auto* u = Run()) {
    u->eventDeck.units = units;
    u->eventDeck.hero = hero;
    u->currentState = static_cast<int32_t>(EventStates::Playing);
  }
  Ref<GameModeEventDeckBuildingPanel> self(this);
  // The canvas stays active until the slide ends. Going back to the units layout matters because
  // the next opening sorts the units and expects them to be shown.
  ui::TweenAnchorPos(*panel_, {0, -kPanelHeight}, 0.18f).SetEase(tw::Ease::OutCubic).OnComplete([self] {
    if (!self) return;
    self->CloseInfoUsePanel();
    self->canvas_->SetActive(false);
    if (!self->unitsLayoutShown()) self->ToggleLayout(false);
  });
  // Cleared as soon as the slide starts, so the flag is false while the panel is still moving.
  isEventDeckBuildingOpen = false;
  if (openGameModeInfoPanel && gameModeEventInfoPanel) gameModeEventInfoPanel->OpenGameModeEventInfoPanel(id, true, false);
  co_return true;
}

// The null tests in this and the next three getters give a plain answer even before Build has run.
bool GameModeEventDeckBuildingPanel::unitsLayoutShown() const { return unitsLayout_ && unitsLayout_->activeSelf(); }
bool GameModeEventDeckBuildingPanel::selectACardShown() const { return selectACardScreen_ && selectACardScreen_->activeSelf(); }
bool GameModeEventDeckBuildingPanel::closeButtonUsable() const { return close_ && close_->interactable(); }
std::string GameModeEventDeckBuildingPanel::sortText() const { return sortLabel_ ? sortLabel_->text() : std::string(); }
// Returns null for a card that Build filtered out, such as an inactive unit, even if a stored deck
// contains it.
GameModeEventCard* GameModeEventDeckBuildingPanel::CollectionCard(int32_t index, bool isUnit) const {
  for (auto* c : isUnit ? unitCollection : heroCollection)
    if (c->cardIndex == index) return c;
  return nullptr;
}

}  // namespace menu::liveops
