/*
 * Builds the deck page from code and keeps it in step with the deck manager: player taps go to the
 * manager, which holds the card records, and the manager calls back through its two screen
 * pointers to redraw. Collection tiles are pooled, dealt out in the manager's sorted order, and
 * found again by model index through one map per kind of tile. A tap on a found unit opens a
 * shared dropdown; its use button lifts the tile onto an overlay until a deck slot is tapped or
 * the choice is cancelled. Build must run first, then InitializeCollection, which fills the pools
 * before the first drawing. Delayed callbacks hold a shared flag that tells them whether the panel
 * still exists.
 */
#include "menu/economy/deck_building_panel.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "backend/lobby/resource_manager.h"
#include "battle/screen/tooltip.h"
#include "client/emoji_deck_screen.h"
#include "gui/widgets.h"
#include "core/assets/localization.h"
#include "core/epoch_time.h"
#include "core/service.h"
#include "core/services/analytics.h"
#include "core/user.h"
#include "menu/economy/faction_panels.h"
#include "menu/shell/menu_widgets.h"
#include "menu/shell/ui_utilities.h"
#include "meta/economy/floating_text.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/tween/runner.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "platform/ui/widgets.h"

namespace menu::economy {

using meta::economy::CardData;
using meta::economy::DeckBuildingManager;
using meta::economy::FloatingTextManager;
using meta::economy::FloatingTextName;

namespace ui = platform::ui;
namespace tw = platform::tween;
using gui::parts::Box;
using gui::parts::Click;
using gui::parts::Label;
using gui::parts::Show;
using gui::parts::SmallButton;
using gui::parts::Sound;
using core::LocalizedStringEnum;
using platform::Color;
using platform::Vector2;
using platform::engine::GameObject;

namespace {

constexpr Color kPage{0.10f, 0.12f, 0.20f, 1};
constexpr Color kBar{0.16f, 0.19f, 0.30f, 1};
constexpr Color kButtonColour{0.96f, 0.70f, 0.18f, 1};
// Five cells of 180 with four gaps of 16 take 964 units, which fits the page's 1080. A wider cell
// or another column has to be checked against that width.
constexpr Vector2 kCell{180, 230};
constexpr int kColumns = 5;
// The page below the tab row (the collection's top), and the bottom bar's
// reach over the page from below (its raised current tab included).
constexpr float kBelowTabs = 650, kBarReach = 270;

// The fallback is passed along with the key for texts the localization lacks. With titleCase off
// the text keeps the case it is stored in, which suits whole sentences and the capitals on the
// tabs.
std::string Loc(LocalizedStringEnum key, std::string_view fallback, bool titleCase = true) {
  return titleCase ? core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback, core::CaseType::TitleCase)
                   : core::LocalizationManager::GetTextWithKeyWithDefault(key, fallback);
}

// The small buttons' labels, 34 high over all of the button.
constexpr gui::parts::LabelFit kButtonFit{34};

// A group of the page's top part, anchored to the page's top centre (the
// kit's node, of the default 100 x 100 size).
GameObject* TopGroup(const std::string& name, ui::RectTransform& page, Vector2 at) {
  return gui::parts::Node(name, &page, {0.5f, 1}, {0.5f, 1}, at, {100, 100});
}

// A titled row inside the collection's vertical layout.
ui::Text* Title(const std::string& name, ui::RectTransform& parent, const std::string& text, GameObject** object) {
  auto* t = Label(name, parent, text, 40, {1000, 70});
  // The content's vertical layout controls the height of its rows, so the row has to ask for its
  // 70 units through a layout element; the size given to the label does not decide it there.
  t->gameObject().AddComponent<ui::LayoutElement>()->preferredHeight = 70;
  if (object) *object = &t->gameObject();
  return t;
}

// Creates a grid that is always five columns wide and grows downwards with its active children.
// Unlike in Title, the object pointer is written without a check, so callers must pass one.
ui::GridLayoutGroup* Grid(const std::string& name, ui::RectTransform& parent, GameObject** object) {
  auto* g = ui::CreateUiObject(name, &parent);
  auto* grid = g->AddComponent<ui::GridLayoutGroup>();
  grid->cellSize = kCell;
  grid->spacing = {16, 20};
  grid->constraint = ui::GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = kColumns;
  grid->childAlignment = ui::TextAnchor::UpperCenter;
  grid->padding.top = 10;
  *object = g;
  return grid;
}

}  // namespace

// ---- building ----

CardInfoDisplay* DeckBuildingPanel::MakeTile(ui::RectTransform& parent, const std::string& name) {
  // The one place where card tiles are made, for the deck slots as well as the pools. The counter
  // goes up with each tile, so it shows whether tiles are still being created after the pools were
  // filled.
  auto* object = ui::CreateUiObject(name, &parent);
  auto* tile = object->AddComponent<CardInfoDisplay>();
  tile->Build();
  ++tilesCreated_;
  return tile;
}

// Registers the panel as both of the manager's screens and then builds the page from back to
// front, since later siblings draw over earlier ones. The manager is held by plain pointer; its
// life token is kept beside it so that OnDestroy can tell whether the pointer may still be used.
void DeckBuildingPanel::Build(ui::RectTransform& parent, DeckBuildingManager& manager, client::EmojiDeckManager* emojis) {
  manager_ = &manager;
  managerAlive_ = manager.lifeToken();
  emojis_ = emojis;
  manager.screens = this;
  manager.factionScreens = this;
  page_ = ui::CreateUiObject("DeckPage", &parent);
  auto& page = ui::Rt(*page_);
  page.Stretch();
  pageBackground_ = page_->AddComponent<ui::Image>();
  pageBackground_->SetColor(kPage);
  auto* decks = BuildDeckRow(page);
  BuildLoadout(page);
  BuildFactionAndCrit(page);
  BuildTabs(page);
  BuildCollection(page);
  BuildSlotSelection(page);
  // The slot overlay was built after the loadout and would cover it. Raising the loadout and the
  // deck row above it keeps the deck slots tappable while the player chooses one. The popups and
  // faction screens are built after this, so they still end up on top of both.
  loadout_->transform().SetAsLastSibling();
  decks->transform().SetAsLastSibling();
  BuildCopyPastePopup(page);
  BuildFactionScreens(page);
}

// Deck buttons and the copy-and-paste opener.
GameObject* DeckBuildingPanel::BuildDeckRow(ui::RectTransform& page) {
  auto* decks = TopGroup("DeckButtons", page, {-60, -90});
  for (int i = 0; i < 5; ++i) {
    // The five buttons sit 150 apart, from -340 for deck 1 to 260 for deck 5, which leaves room
    // for the copy button at 440. The label counts from 1, while the manager gets the index from
    // 0.
    auto* b = SmallButton("Deck" + std::to_string(i), ui::Rt(*decks), std::to_string(i + 1),
                          {-340 + 150 * static_cast<float>(i), 0}, {130, 100}, kButtonFit, nullptr);
    b->onClick.AddListener([this, i] {
      // A slot choice still open belongs to the deck now shown. It is cancelled before the switch,
      // or the lifted card would stay waiting and could be dropped into the other deck.
      EndProcessIfActive();
      Click();
      if (manager_) manager_->SwitchDeck(i);
    });
    deckButtons_.push_back(b);
    deckButtonsImages_.push_back(b->gameObject().GetComponent<ui::Image>());
  }
  copyPastePanelButton_ =
      SmallButton("CopyPasteButton", ui::Rt(*decks), "COPY", {440, 0}, {160, 100}, kButtonFit, [this] {
        EndProcessIfActive();
        SetCopyPastePanelActive(true);
      });
  return decks;
}

// The loadout: five unit slots and the hero, six slightly smaller tiles
// evenly across the page's 1080 units.
void DeckBuildingPanel::BuildLoadout(ui::RectTransform& page) {
  loadout_ = TopGroup("Loadout", page, {0, -290});
  // Slot centres run from 172 * (0 - 2.5) = -430 for the first unit to 172 * (5 - 2.5) = 430 for
  // the hero, so the row is centred and six pitches take 1032 of the 1080 units.
  constexpr float kSlotPitch = 172, kSlotScale = 0.9f;
  auto placeSlot = [&](CardInfoDisplay& tile, int s) {
    auto& rt = ui::Rt(tile.gameObject());
    rt.SetAnchoredPosition({kSlotPitch * (static_cast<float>(s) - 2.5f), 0});
    rt.SetLocalScale({kSlotScale, kSlotScale});
  };
  for (int s = 0; s < 5; ++s) {
    deckCards_[static_cast<size_t>(s)] = MakeTile(ui::Rt(*loadout_), "Slot" + std::to_string(s));
    placeSlot(*deckCards_[static_cast<size_t>(s)], s);
  }
  loadOutHeroCard_ = MakeTile(ui::Rt(*loadout_), "Hero");
  placeSlot(*loadOutHeroCard_, 5);
}

// The faction summary and the critical damage.
void DeckBuildingPanel::BuildFactionAndCrit(ui::RectTransform& page) {
  factionAndCritParent_ = TopGroup("FactionAndCrit", page, {0, -470});
  auto& fc = ui::Rt(*factionAndCritParent_);
  Box("Background", fc, {1040, 110}, 0, kBar)->GetComponent<ui::Image>()->raycastTarget = false;
  factionImage_ = Box("FactionImage", fc, {80, 80}, 0, Color::white())->GetComponent<ui::Image>();
  ui::Rt(factionImage_->gameObject()).SetAnchoredPosition({-470, 0});
  factionSkillImage_ = Box("FactionSkillImage", fc, {80, 80}, 0, Color::white())->GetComponent<ui::Image>();
  ui::Rt(factionSkillImage_->gameObject()).SetAnchoredPosition({-380, 0});
  // The pictures come with the picked faction.
  for (auto* image : {factionImage_, factionSkillImage_}) image->gameObject().SetActive(false);
  factionNameText_ = Label("FactionNameText", fc, "", 30, {420, 50}, 22);
  factionNameText_->SetRichText(true);
  ui::Rt(factionNameText_->gameObject()).SetAnchoredPosition({-110, 22});
  factionDurationText_ = Label("FactionDurationText", fc, "", 28, {420, 50}, -22);
  factionDurationText_->SetRichText(true);
  ui::Rt(factionDurationText_->gameObject()).SetAnchoredPosition({-110, -22});
  // Two objects share this spot: the working button, and a grey box with a number that has no
  // click action. SetFactionButtonsActive decides which of them shows, or neither.
  auto* display = ui::CreateUiObject("FactionDisplayButton", &fc);
  ui::Rt(*display).SetAnchoredPosition({170, 0});
  factionDisplayButtonUnlocked_ = &SmallButton("Unlocked", ui::Rt(*display), "?", {0, 0}, {90, 90}, kButtonFit, [this] {
                                     if (factionDisplayPanel_) factionDisplayPanel_->OpenPanel(false);
                                   })->gameObject();
  factionDisplayButtonLocked_ = Box("Locked", ui::Rt(*display), {90, 90}, 0, {0.4f, 0.4f, 0.4f, 1});
  Label("Label", ui::Rt(*factionDisplayButtonLocked_), "200", 26, {90, 90});
  critDamageButton_ = SmallButton("CritDamageButton", fc, "", {400, 0}, {220, 90}, kButtonFit, [this] {
    if (critDamageDescriptionTooltip_) critDamageDescriptionTooltip_->OpenTooltip();
  });
  critDamageText_ = Label("CritDamageText", ui::Rt(critDamageButton_->gameObject()), "", 36, {220, 90});
  auto* tip = ui::CreateUiObject("CritDamageTooltip", &ui::Rt(critDamageButton_->gameObject()));
  critDamageDescriptionTooltip_ = tip->AddComponent<battle::screen::Tooltip>();
  critDamageDescriptionTooltip_->Build();
  critDamageDescriptionTooltip_->InitializeTooltipAsChild(
      &ui::Rt(critDamageButton_->gameObject()),
      Loc(LocalizedStringEnum::CRITDAMAGEDESCRIPTON,
          "Critical damage depends on the card level of your units and heroes you own. Upgrade them up to deal more",
          false),
      battle::screen::PointerDirection::Top, battle::screen::PointerAlignment::Right, "", 0, true);
  tip->SetActive(false);
}

// The units, heroes and emotes tabs.
void DeckBuildingPanel::BuildTabs(ui::RectTransform& page) {
  auto* tabs = TopGroup("Tabs", page, {0, -590});
  const char* tabNames[3] = {"UnitsTab", "HeroesTab", "EmotesTab"};
  const std::string tabLabels[3] = {Loc(LocalizedStringEnum::UNITS, "UNITS", false), Loc(LocalizedStringEnum::HEROES, "HEROES", false),
                                    Loc(LocalizedStringEnum::EMOTES, "EMOTES", false)};
  for (int i = 0; i < 3; ++i) {
    auto* b = SmallButton(tabNames[i], ui::Rt(*tabs), tabLabels[i], {-340 + 340 * static_cast<float>(i), 0}, {320, 100},
                          kButtonFit, nullptr);
    // The tap does not switch the page itself but goes to the manager. The index has the meaning
    // ShowTab gives it: 0 for units, 1 for heroes, 2 for emotes.
    b->onClick.AddListener([this, i] {
      if (manager_) manager_->TogglePanels(i);
      Click();
    });
    tabButtons_[static_cast<size_t>(i)] = b;
    tabImages_[static_cast<size_t>(i)] = b->gameObject().GetComponent<ui::Image>();
    tabInnerImages_[static_cast<size_t>(i)] = Box("Inner", ui::Rt(b->gameObject()), {300, 8}, -42, Color::white())
                                                  ->GetComponent<ui::Image>();
  }
  unitTabBadge_.Build(ui::Rt(tabButtons_[0]->gameObject()));
  unitTabBadge_.root->SetAnchoredPosition({140, 40});
  heroTabBadge_.Build(ui::Rt(tabButtons_[1]->gameObject()));
  heroTabBadge_.root->SetAnchoredPosition({140, 40});
}

// The collection: a vertical scroll view of the filter row, the unit grids
// with their titles and the hero grid, with the tapped card's dropdown.
void DeckBuildingPanel::BuildCollection(ui::RectTransform& page) {
  collection_ = ui::CreateUiObject("Collection", &page);
  auto& collection = ui::Rt(*collection_);
  collection.Stretch(0, 0, 0, kBelowTabs);
  auto* viewport = ui::CreateUiObject("Viewport", &collection);
  ui::Rt(*viewport).Stretch();
  // The mask works with the image on its own object, so the image is there but nearly transparent
  // and the page colour stays visible behind the cards.
  viewport->AddComponent<ui::Image>()->SetColor({0, 0, 0, 0.01f});
  viewport->AddComponent<ui::Mask>();
  auto* content = ui::CreateUiObject("Content", &ui::Rt(*viewport));
  content_ = &ui::Rt(*content);
  // Anchored and pivoted at the top edge, the content grows downwards from there. An anchored y of
  // 0 is therefore the start of the list and a larger y is further down, which SnapTo and the
  // tutorial's scroll calls count on.
  content_->SetAnchors({0, 1}, {1, 1});
  content_->SetPivot({0.5f, 1});
  content_->SetSizeDelta({0, 0});
  collectionLayoutGroup_ = content->AddComponent<ui::VerticalLayoutGroup>();
  collectionLayoutGroup_->childForceExpandWidth = true;
  collectionLayoutGroup_->childControlWidth = true;
  collectionLayoutGroup_->childControlHeight = true;
  collectionLayoutGroup_->spacing = 10;
  collectionLayoutGroup_->padding.top = kUnitsPadding;
  // The content's height follows the rows that are showing, so hiding a grid or filtering tiles
  // also shortens the distance that can be scrolled. SnapTo reads this height for its limit.
  content->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
  // A list inside the page strip: a sideways drag over it swipes the pages.
  scroll_ = &menu::shell::NestedScroll::AddTo(collection, *content_);
  scroll_->viewport = &ui::Rt(*viewport);
  scroll_->movementType = ui::ScrollRect::MovementType::Clamped;
  // The dropdown does not follow the content; any scroll hides it (not the
  // snap that brought the tapped card into view).
  scroll_->onValueChanged.AddListener([this](Vector2) {
    // With a snap at 300, a change to 300.2 keeps the dropdown open. At 301 the snap is forgotten
    // and the dropdown hides, and passing 300 again later no longer protects it.
    if (snappedY_ && std::abs(content_->anchoredPosition().y - *snappedY_) < 0.5f) return;
    snappedY_.reset();
    HideDropdown();
  });
  BuildCollectionRows();
  BuildDropdown(collection);
}

// The filter row, the unit grids with their titles, the hero grid.
void DeckBuildingPanel::BuildCollectionRows() {
  factionButtonsParent_ = ui::CreateUiObject("FactionRow", content_);
  factionButtonsParent_->AddComponent<ui::LayoutElement>()->preferredHeight = 110;
  auto& row = ui::Rt(*factionButtonsParent_);
  auto makeFilter = [&](const std::string& name, float x) {
    FactionSortButtonContainer c;
    auto* object = Box(name, row, {100, 100}, 0, Color::white());
    ui::Rt(*object).SetAnchoredPosition({x, 0});
    c.button = object->AddComponent<ui::Button>();
    auto* icon = Box("Icon", ui::Rt(*object), {90, 90}, 0, Color::white());
    c.image = icon->GetComponent<ui::Image>();
    c.image->raycastTarget = false;
    c.arrowObject = Box("Arrow", ui::Rt(*object), {30, 30}, 55, {1, 0.86f, 0.15f, 1});
    c.tintImage = Box("Tint", ui::Rt(*object), {100, 100}, 0, {0, 0, 0, 0.45f});
    c.tintImage->GetComponent<ui::Image>()->raycastTarget = false;
    c.arrowObject->SetActive(false);
    return c;
  };
  allUnitsButton_ = makeFilter("AllUnitsButton", -440);
  allUnitsButton_.button->onClick.AddListener([this] { ShowAllUnits(); });
  // Seven filter buttons are made once, at x from -320 to 430, and stay hidden. SetFactionButtons
  // later hands the button at position i to the faction whose display index is i + 1.
  for (int i = 0; i < 7; ++i) {
    factionButtons_.push_back(makeFilter("FactionButton" + std::to_string(i + 1), -320 + 125 * static_cast<float>(i)));
    factionButtons_.back().button->gameObject().SetActive(false);
  }

  unitLayoutName_ = Title("UnitTitle", *content_, Loc(LocalizedStringEnum::UNITS, "Units"), &unitCollectionTab_);
  unitCountText_ = Label("UnitCount", ui::Rt(*unitCollectionTab_), "", 36, {200, 60});
  ui::Rt(unitCountText_->gameObject()).SetAnchoredPosition({-380, 0});
  sortUnitButton_ = SmallButton("SortUnitButton", ui::Rt(*unitCollectionTab_), "", {380, 0}, {240, 64}, kButtonFit,
                                [this] { OnSortUnitsClicked(); });
  sortUnitButtonText_ = sortUnitButton_->gameObject().GetComponentInChildren<ui::Text>(true);
  foundLayout_ = Grid("FoundGrid", *content_, &unitCollectionLayout_);
  Title("NotFoundTitle", *content_, Loc(LocalizedStringEnum::UNITSTOBEFOUND, "Units To Be Found"),
        &unitNotFoundCollectionTab_);
  notFoundLayout_ = Grid("NotFoundGrid", *content_, &notFoundCollectionLayout_);
  Title("HeroTitle", *content_, Loc(LocalizedStringEnum::HEROES, "Heroes"), &heroCollectionTab_);
  heroCountText_ = Label("HeroCount", ui::Rt(*heroCollectionTab_), "", 36, {200, 60});
  ui::Rt(heroCountText_->gameObject()).SetAnchoredPosition({-380, 0});
  sortHeroButton_ = SmallButton("SortHeroButton", ui::Rt(*heroCollectionTab_), "", {380, 0}, {240, 64}, kButtonFit,
                                [this] { OnSortHeroesClicked(); });
  sortHeroButtonText_ = sortHeroButton_->gameObject().GetComponentInChildren<ui::Text>(true);
  heroCollectionLayout_ = nullptr;
  Grid("HeroGrid", *content_, &heroCollectionLayout_);
}

// The dropdown, above the content.
void DeckBuildingPanel::BuildDropdown(ui::RectTransform& collection) {
  // The dropdown hangs on the collection and not on the content, so the viewport's mask does not
  // cut it off at the edges. Its two buttons get no action here, because PrepareInfoUseDropDown
  // sets them anew for the card that was tapped.
  infoUsePanel_ = Box("InfoUsePanel", collection, {360, 110}, 0, {0, 0, 0, 0.75f});
  infoButton_ = SmallButton("InfoButton", ui::Rt(*infoUsePanel_), "", {-88, 0}, {170, 90}, kButtonFit, nullptr);
  infoButtonImage_ = infoButton_->gameObject().GetComponent<ui::Image>();
  infoButtonText_ = infoButton_->gameObject().GetComponentInChildren<ui::Text>(true);
  useButton_ = SmallButton("UseButton", ui::Rt(*infoUsePanel_), "", {88, 0}, {170, 90}, kButtonFit, nullptr);
  useButtonImage_ = useButton_->gameObject().GetComponent<ui::Image>();
  useButtonText_ = useButton_->gameObject().GetComponentInChildren<ui::Text>(true);
  useButtonText_->SetText(Loc(LocalizedStringEnum::USE, "USE"));
  infoUsePanel_->SetActive(false);
}

// The slot-selection overlay over the collection, under the loadout.
void DeckBuildingPanel::BuildSlotSelection(ui::RectTransform& page) {
  selectACardScreen_ = Box("SelectCardScreen", page, {0, 0}, 0, {0, 0, 0, 0.55f});
  // The overlay leaves the top 420 units uncovered, where the deck buttons and the loadout are.
  ui::Rt(*selectACardScreen_).Stretch(0, 0, 0, 420);
  // A tap on the dark area beside the lifted card cancels the choice and puts the tile back into
  // its grid.
  selectACardScreen_->AddComponent<ui::Button>()->onClick.AddListener([this] { EndProcessIfActive(); });
  selectACardText_ = Label("SelectACardText", ui::Rt(*selectACardScreen_), "Choose a slot", 48, {900, 80}, 330);
  // The caption starts fully transparent. StartChangeDeckCardProcess fades it in once the scroll
  // has ended, and CloseUseACardPanel fades it out again.
  selectACardText_->SetColor({1, 1, 1, 0});
  selectCardPosition_ = &ui::Rt(*ui::CreateUiObject("SelectCardPosition", &ui::Rt(*selectACardScreen_)));
  selectCardPosition_->SetAnchoredPosition({0, 120});
  selectACardScreen_->SetActive(false);
}

// The copy-and-paste popup.
void DeckBuildingPanel::BuildCopyPastePopup(ui::RectTransform& page) {
  copyPastePanel_ = ui::CreateUiObject("CopyPastePanel", &page);
  ui::Rt(*copyPastePanel_).Stretch();
  copyPastePanelImage_ = copyPastePanel_->AddComponent<ui::Image>();
  copyPastePanelImage_->SetColor({0, 0, 0, 0});
  copyPasteInnerPanel_ = Box("InnerPanel", ui::Rt(*copyPastePanel_), {800, 520}, 0, kBar);
  auto* copy = SmallButton("CopyButton", ui::Rt(*copyPasteInnerPanel_), Loc(LocalizedStringEnum::COPY, "Copy"),
                           {0, 110}, {500, 120}, kButtonFit, [this] {
                             Click();
                             // The manager returns the copied deck's index from 0 and the button
                             // shows it from 1, so index 2 reads as deck 3. The two label pointers
                             // used below are assigned after this lambda is created; that works
                             // because the lambda reads them through the panel when it is tapped.
                             const int32_t slot = manager_ ? manager_->CopyCurrentDeck() : -1;
                             auto& paste = ui::Rt(pasteButtonText_->gameObject());
                             paste.SetAnchoredPosition({paste.anchoredPosition().x, 20});
                             copyButtonText_->SetText(fmt::format("{} {}", Loc(LocalizedStringEnum::DECK, "DECK"), slot + 1));
                           });
  copyButtonText_ = copy->gameObject().GetComponentInChildren<ui::Text>(true);
  auto* paste = SmallButton("PasteButton", ui::Rt(*copyPasteInnerPanel_), Loc(LocalizedStringEnum::PASTE, "Paste"),
                            {0, -40}, {500, 120}, kButtonFit, [this] {
                              SetCopyPastePanelActive(false);
                              if (manager_) manager_->PasteCopiedDeck();
                            });
  pasteButtonText_ = paste->gameObject().GetComponentInChildren<ui::Text>(true);
  SmallButton("NegativeButton", ui::Rt(*copyPasteInnerPanel_), "X", {340, 200}, {90, 90}, kButtonFit,
              [this] { SetCopyPastePanelActive(false); });
  copyPastePanel_->SetActive(false);
}

// The faction screens.
void DeckBuildingPanel::BuildFactionScreens(ui::RectTransform& page) {
  auto* reveal = ui::CreateUiObject("FactionDisplayPanel", &page);
  ui::Rt(*reveal).Stretch();
  factionDisplayPanel_ = reveal->AddComponent<FactionDisplayPanel>();
  factionDisplayPanel_->Build(ui::Rt(*reveal));
  // The wrapper looks up the panel's own swipe callback at each call instead of copying it now, so
  // the callback may be set or replaced after Build.
  factionDisplayPanel_->enableMainMenuSwipe = [this](bool on) {
    if (enableMainMenuSwipe) enableMainMenuSwipe(on);
  };
  auto* list = ui::CreateUiObject("FactionCardShowcasePanel", &page);
  ui::Rt(*list).Stretch();
  showcasePanel_ = list->AddComponent<FactionCardShowcasePanel>();
  showcasePanel_->Build(ui::Rt(*list), 16);
}

// Clears the shared flag first, so that a callback which still arrives returns before it touches
// the panel, then stops the stored tweens, whose targets go away with the page. The manager is
// touched only while its life token says it exists, and its screen pointers are cleared only if
// they still name this panel, so a newer panel that took over is left registered.
void DeckBuildingPanel::OnDestroy() {
  *alive_ = false;
  for (auto& t : cardUseTweens_) t.Kill();
  for (auto* t : {&liftTween_, &scrollTween_, &captionTween_, &closeDelay_, &pressTween_}) t->Kill();
  if (!managerAlive_ || !*managerAlive_) return;
  if (manager_->screens == this) manager_->screens = nullptr;
  if (manager_->factionScreens == this) manager_->factionScreens = nullptr;
}

void DeckBuildingPanel::OnCloseUseACardPanel() { EndProcessIfActive(); }

// True only while the page and every object above it are active, so the page also counts as closed
// when a parent is switched off. Build must have run, as the page is used without a check.
bool DeckBuildingPanel::IsOpen() const { return page_->activeInHierarchy(); }

ui::RectTransform& DeckBuildingPanel::pageRoot() const { return ui::Rt(*page_); }


// Looks the card up in the manager's own records and returns a pointer into them, or null for an
// unknown index or without a manager. Tap handlers store the model index and come here at tap
// time, so they act on the card's present state and do nothing if it is gone.
CardData* DeckBuildingPanel::Record(int32_t modelIndex, bool isUnit) const {
  if (!manager_) return nullptr;
  auto& records = isUnit ? manager_->unitCardData : manager_->heroCardData;
  auto it = records.find(modelIndex);
  return it == records.end() ? nullptr : &it->second;
}

// Gives the collection tile now showing an unlocked unit or a found hero. A card that was drawn as
// not found, or not drawn at all, gives null, and the callers treat that as nothing to do.
CardInfoDisplay* DeckBuildingPanel::FoundTileOf(int32_t modelIndex, bool isUnit) const {
  const auto& map = isUnit ? unitDataToUIElementDict_ : heroDataToUIElementDict_;
  auto it = map.find(modelIndex);
  return it == map.end() ? nullptr : it->second;
}

CardInfoDisplay* DeckBuildingPanel::NotFoundTileOf(int32_t modelIndex) const {
  auto it = notFoundUnitDataToUIElementDict_.find(modelIndex);
  return it == notFoundUnitDataToUIElementDict_.end() ? nullptr : it->second;
}

// ---- start ----

void DeckBuildingPanel::EnsurePools() {
  // Tiles are made here only, before the first drawing: as many found and
  // not-found unit tiles as there are unit kinds, and hero tiles for every hero.
  const size_t units = manager_ ? manager_->unitCardData.size() : 0;
  const size_t heroes = manager_ ? manager_->heroCardData.size() : 0;
  // Fills one pool up to the wanted number. Tiles in use count as well, so a repeated call only
  // adds what is missing: with 20 wanted, 12 in the pool and 5 on the page, it makes 3. Both unit
  // pools get a tile for every unit, since any split between found and not found must fit.
  auto top = [&](std::vector<CardInfoDisplay*>& pool, std::vector<CardInfoDisplay*>& used, GameObject* grid,
                 const char* prefix, size_t want) {
    size_t have = pool.size() + used.size();
    for (; have < want; ++have) {
      auto* tile = MakeTile(ui::Rt(*grid), prefix + std::to_string(have));
      // The press gives under the finger; a drag begun on the card scrolls the list.
      tile->gameObject().AddComponent<menu::shell::ButtonResponse>()->isDraggableButton = true;
      // Tiles wait inactive so that the grid leaves no cells for them; the drawing activates the
      // ones it takes.
      tile->gameObject().SetActive(false);
      pool.push_back(tile);
    }
  };
  top(unitCollectionPool_, currentUnitCards_, unitCollectionLayout_, "Unit", units);
  top(unitNotFoundCollectionPool_, currentNotFoundUnitCards_, notFoundCollectionLayout_, "NotFound", units);
  top(heroCollectionPool_, currentHeroCards_, heroCollectionLayout_, "Hero", heroes);
}

// Prepares the page from the manager's records and can run again. The order matters: the pools
// come before any drawing, the notification handler has to exist and be loaded before the tiles
// are drawn because drawing registers each found tile with it, and SetNotifications comes after
// both collections are drawn.
void DeckBuildingPanel::InitializeCollection() {
  if (!manager_) return;
  EnsurePools();
  auto* runtime = platform::engine::Runtime::Current();
  notifHandler_ = std::make_unique<NotificationHandler>(runtime->settings(), deckSwitchPanelButton, &unitTabBadge_,
                                                        &heroTabBadge_, [this] {
                                                          return deckPageShown ? deckPageShown() : IsOpen();
                                                        });
  std::vector<CardData*> units, heroes;
  for (auto& [i, c] : manager_->unitCardData) units.push_back(&c);
  for (auto& [i, c] : manager_->heroCardData) heroes.push_back(&c);
  // The records belong to the manager and keep this flag from an earlier run. It is reset because
  // the handler created above is new and knows nothing of badges set before.
  for (auto* c : units) c->isNotifAlreadySet = false;
  for (auto* c : heroes) c->isNotifAlreadySet = false;
  notifHandler_->LoadUnitCollectionNotifications(units);
  notifHandler_->LoadHeroCollectionNotifications(heroes);
  // No filter may be left over at this point, because the drawing below asks Matches for each unit
  // and would hide those of other factions.
  currentFactionId_.clear();
  SetUnitSortingButtonText(DeckBuildingManager::SortLabel(manager_->sortUnitType));
  SetHeroSortingButtonText(DeckBuildingManager::SortLabel(manager_->sortHeroType));
  // Tiles go back to their pools before the drawing. Without this a second run would find the
  // pools short by the tiles still on the page.
  ClearUnitCardCollection();
  ClearHeroCardCollection();
  DrawUnitCardCollection(manager_->sortingHelperListUnit);
  DrawHeroCardCollection(manager_->sortingHelperListHero);
  notifHandler_->SetNotifications();
  unitLayoutName_->SetText(Loc(LocalizedStringEnum::UNITS, "Units"));
  Show(loadout_, true);
  Show(collection_, true);
  SetCritDamageText();
}

// ---- collection ----

bool DeckBuildingPanel::Matches(const CardData& card) const {
  // An empty filter id means that no faction is picked, and then every card matches.
  return currentFactionId_.empty() || card.factionId == currentFactionId_;
}

// Deals pooled tiles to the cards in the order of the list. The caller must have run
// ClearUnitCardCollection before, as this empties the maps but does not take back tiles in use. A
// unit that finds its pool empty is logged and left out, and the rest are still drawn.
void DeckBuildingPanel::DrawUnitCardCollection(const std::vector<int32_t>& list) {
  unlockedUnitCount = 0;
  unitDataToUIElementDict_.clear();
  notFoundUnitDataToUIElementDict_.clear();
  for (int32_t index : list) {
    // Record returns null without a manager, so the code after this check can use the manager
    // directly.
    CardData* card = Record(index, true);
    if (!card) continue;
    auto& pool = card->isUnlocked ? unitCollectionPool_ : unitNotFoundCollectionPool_;
    if (pool.empty()) {
      platform::log::Warn("the deck page has no tile left for unit {}; not drawn", index);
      continue;
    }
    // Tiles were created in the order they stand in the grid, and the pool is kept in that order.
    // Taking the front one each time therefore makes the grid show the cards in the order of the
    // list.
    CardInfoDisplay* tile = pool.front();
    pool.erase(pool.begin());
    tile->gameObject().SetActive(true);
    if (card->isUnlocked) {
      currentUnitCards_.push_back(tile);
      tile->SetButtonOnClick([this, index, tile] {
        if (auto* c = Record(index, true)) OnFoundUnitTile(*c, *tile);
      });
      // The map entry has to be in place before the next call, because DrawUnitCardSingular finds
      // the tile through it and would otherwise draw nothing.
      unitDataToUIElementDict_[index] = tile;
      DrawUnitCardSingular(*card);
      ++unlockedUnitCount;
      // A tile outside the picked faction is only hidden. It keeps its map entry and still counts
      // as unlocked, so changing the filter later needs no new drawing.
      Show(&tile->gameObject(), Matches(*card));
      if (notifHandler_) notifHandler_->AddNotificationState(*card, tile);
    } else {
      tile->ConfigureCard(*card, false);
      tile->CloseNotifications();
      currentNotFoundUnitCards_.push_back(tile);
      notFoundUnitDataToUIElementDict_[index] = tile;
      tile->SetFactionArrowActive(manager_->CanActivateFactionArrow(index));
      tile->SetButtonOnClick([this, index] {
        if (auto* c = Record(index, true)) OnNotFoundUnitTile(*c);
      });
      Show(&tile->gameObject(), Matches(*card));
    }
  }
  SetUnitCountText();
}

void DeckBuildingPanel::DrawHeroCardCollection(const std::vector<int32_t>& list) {
  unlockedHeroCount = 0;
  heroDataToUIElementDict_.clear();
  for (int32_t index : list) {
    CardData* card = Record(index, false);
    if (!card) continue;
    if (heroCollectionPool_.empty()) {
      platform::log::Warn("the deck page has no tile left for hero {}; not drawn", index);
      continue;
    }
    CardInfoDisplay* tile = heroCollectionPool_.front();
    heroCollectionPool_.erase(heroCollectionPool_.begin());
    currentHeroCards_.push_back(tile);
    tile->gameObject().SetActive(true);
    // A hero counts as found once it is summoned or the player has at least one piece of it. Found
    // and other heroes share one pool and one grid, unlike units, so they stay mixed in the order
    // of the list.
    const bool found = card->summoned || card->currentPieces > 0;
    if (found) {
      tile->SetButtonOnClick([this, index, tile] {
        if (auto* c = Record(index, false)) OnFoundHeroTile(*c, *tile);
      });
      heroDataToUIElementDict_[index] = tile;
      // This also redraws the hero slot of the loadout when the hero is in the deck, so the slot
      // and the collection show the same state.
      DrawHeroCardSingular(*card);
      if (notifHandler_) notifHandler_->AddNotificationState(*card, tile);
      ++unlockedHeroCount;
    } else {
      tile->ConfigureCard(*card, false);
      tile->CloseNotifications();
      tile->SetButtonOnClick([this, index] {
        if (auto* c = Record(index, false)) OnNotFoundHeroTile(*c);
      });
    }
  }
  heroCountText_->SetText(fmt::format("{}/{}", unlockedHeroCount, manager_ ? manager_->heroCardData.size() : 0));
}

void DeckBuildingPanel::ClearUnitCardCollection() {
  HideDropdown();
  // Tiles are put back from last to first, each at the front, which restores their original order.
  // With t0 to t5 in use and t6 to t9 in the pool, the pool ends as t0 to t9. Any other order
  // would make the next drawing differ from the sorted list, as the grid goes by child order.
  auto back = [](std::vector<CardInfoDisplay*>& used, std::vector<CardInfoDisplay*>& pool) {
    for (auto it = used.rbegin(); it != used.rend(); ++it) {
      (*it)->gameObject().SetActive(false);
      pool.insert(pool.begin(), *it);
    }
    used.clear();
  };
  back(currentUnitCards_, unitCollectionPool_);
  back(currentNotFoundUnitCards_, unitNotFoundCollectionPool_);
}

void DeckBuildingPanel::ClearHeroCardCollection() {
  for (auto it = currentHeroCards_.rbegin(); it != currentHeroCards_.rend(); ++it) {
    (*it)->gameObject().SetActive(false);
    heroCollectionPool_.insert(heroCollectionPool_.begin(), *it);
  }
  currentHeroCards_.clear();
}

void DeckBuildingPanel::DrawUnitCardSingular(CardData& card) {
  auto* tile = FoundTileOf(card.ModelIndex, true);
  if (!tile) return;
  tile->ConfigureCard(card, false);
  tile->SetFactionArrowActive(manager_->CanActivateFactionArrow(card.ModelIndex));
}

void DeckBuildingPanel::DrawHeroCardSingular(CardData& card) {
  auto* tile = FoundTileOf(card.ModelIndex, false);
  if (!tile) return;
  tile->ConfigureCard(card, false);
  if (manager_ && manager_->IsCardInDeck(card)) SetDeckHeroCard(&card);
}

// Counts the drawn cards that pass the filter, found ones first and then the total. With 12 found
// and 8 not found units, a faction with 3 and 2 of them reads 3/5.
void DeckBuildingPanel::SetUnitCountText() {
  int32_t notFound = 0, found = 0;
  for (const auto& [index, tile] : notFoundUnitDataToUIElementDict_)
    if (const auto* c = Record(index, true); c && !c->isUnlocked && Matches(*c)) ++notFound;
  for (const auto& [index, tile] : unitDataToUIElementDict_)
    if (const auto* c = Record(index, true); c && c->isUnlocked && Matches(*c)) ++found;
  unitCountText_->SetText(fmt::format("{}/{}", found, found + notFound));
}

// Counts tiles in use and not matching cards. Tiles hidden by a filter are still in use, so 12
// found and 8 not found units give 12/20 under any filter. The argument has no influence.
std::string DeckBuildingPanel::GetUnlockedUnitCountText(bool) const {
  return fmt::format("{}/{}", currentUnitCards_.size(), currentUnitCards_.size() + currentNotFoundUnitCards_.size());
}

// Decides whether the not-found title and grid show. With at least one not-found tile drawn they
// follow the manager's toggle counter and show only while it is 0. With none they are hidden and
// the found grid gets the padding of a last section.
void DeckBuildingPanel::CloseNotFoundLayout() {
  if (!currentNotFoundUnitCards_.empty()) {
    foundLayout_->padding = {};
    foundLayout_->padding.top = 10;
    Show(unitNotFoundCollectionTab_, manager_ && manager_->switchToDeckBuilldingToggleCounter == 0);
    Show(notFoundCollectionLayout_, manager_ && manager_->switchToDeckBuilldingToggleCounter == 0);
    return;
  }
  foundLayout_->padding = {20, 0, 0, 180};
  Show(unitNotFoundCollectionTab_, false);
  Show(notFoundCollectionLayout_, false);
}

void DeckBuildingPanel::SetUnitSortingButtonText(const std::string& text) { sortUnitButtonText_->SetText(text); }
void DeckBuildingPanel::SetHeroSortingButtonText(const std::string& text) { sortHeroButtonText_->SetText(text); }

void DeckBuildingPanel::OnSortUnitsClicked() {
  Click();
  // A lifted tile hangs on the overlay and not in its grid. It must go home before the sort
  // returns the tiles to the pool and deals them out again.
  EndProcessIfActive();
  if (manager_) manager_->SortUnitCollectionCards(true);
}

void DeckBuildingPanel::OnSortHeroesClicked() {
  Click();
  if (manager_) manager_->SortHeroCollectionCards(true);
}

// Redraws one half of the collection from the manager's sorted list; the sorting itself is done
// before this is called. The badges are cleared first because ClearNotifications walks the tile
// map, which the new drawing empties and fills again.
void DeckBuildingPanel::SortCollection(bool isUnit) {
  if (!manager_) return;
  if (isUnit) {
    SetUnitSortingButtonText(DeckBuildingManager::SortLabel(manager_->sortUnitType));
    ClearNotifications(true);
    ClearUnitCardCollection();
    DrawUnitCardCollection(manager_->sortingHelperListUnit);
    CloseNotFoundLayout();
  } else {
    SetHeroSortingButtonText(DeckBuildingManager::SortLabel(manager_->sortHeroType));
    ClearNotifications(false);
    ClearHeroCardCollection();
    DrawHeroCardCollection(manager_->sortingHelperListHero);
  }
}

// Redraws one changed card in the collection and, if a slot is given, in the deck. A negative slot
// means the hero, 0 to 4 a unit slot, and larger values are ignored.
void DeckBuildingPanel::DrawCard(const CardData& card, std::optional<int32_t> deckSlot) {
  // The manager's own record is looked up instead of using the argument, since the deck setters
  // keep the pointer they are given and the caller's object may not live that long.
  CardData* record = Record(card.ModelIndex, card.isUnit);
  if (!record) return;
  if (card.isUnit) DrawUnitCardSingular(*record);
  else DrawHeroCardSingular(*record);
  if (!deckSlot) return;
  if (*deckSlot < 0) SetDeckHeroCard(record);
  else if (*deckSlot < 5) SetDeckUnitCard(record, *deckSlot);
}

// ---- badges ----

void DeckBuildingPanel::ClearNotifications(bool isUnit) {
  // The flag is taken back on the record together with the tile's badge, so that the next drawing
  // can register the card afresh.
  for (const auto& [index, tile] : isUnit ? unitDataToUIElementDict_ : heroDataToUIElementDict_) {
    tile->CloseNotifications();
    if (auto* c = Record(index, isUnit)) c->isNotifAlreadySet = false;
  }
  if (notifHandler_) notifHandler_->ClearAllNotifications(isUnit);
}

void DeckBuildingPanel::RemoveNotification(const CardData& card) {
  CardData* record = Record(card.ModelIndex, card.isUnit);
  auto* tile = FoundTileOf(card.ModelIndex, card.isUnit);
  if (record && tile && notifHandler_) notifHandler_->RemoveNotificationState(*record, tile);
}

// ---- taps ----

void DeckBuildingPanel::OnFoundUnitTile(CardData& card, CardInfoDisplay& tile) {
  // Runs while the current tile is still the previous one, since HideDropdown takes the highlight
  // off that tile.
  if (currentCardInfoDisplay_ && currentCardInfoDisplay_ != &tile && !isTutorialGameplay()) HideDropdown();
  if (IsSelectionProcessActive()) {
    const int32_t index = card.ModelIndex;
    // During a slot choice the lifted tile has to go back first, so the dropdown for the new card
    // opens from the close callback, a moment later. The callback takes the model index and looks
    // the record up again when it runs.
    CloseUseACardPanel([this, index, t = &tile] {
      if (auto* c = Record(index, true)) PrepareInfoUseDropDown(*c, *t);
    });
  } else {
    PrepareInfoUseDropDown(card, tile);
  }
  // Set only after the close above, which uses this field to find the lifted tile and return it to
  // its grid. Setting it earlier would leave that tile on the overlay.
  currentCardInfoDisplay_ = &tile;
  SnapTo(tile);
  if (notifHandler_) notifHandler_->RemoveNotificationState(card, &tile);
}

void DeckBuildingPanel::OnNotFoundUnitTile(CardData& card) {
  if (!isTutorialGameplay()) HideDropdown();
  EndProcessIfActive();
  OpenInfoPanel(card, false);
}

void DeckBuildingPanel::OnFoundHeroTile(CardData& card, CardInfoDisplay& tile) {
  if (currentCardInfoDisplay_ && currentCardInfoDisplay_ != &tile) HideDropdown();
  currentCardInfoDisplay_ = &tile;
  // A hero that can be had in the player's arena, or is already summoned, gets the dropdown. One
  // with pieces but neither of the two goes straight to its information panel.
  if (card.isArenaUnlocked || card.summoned) PrepareInfoUseDropDown(card, tile);
  else OpenInfoPanel(card, false);
  if (notifHandler_) notifHandler_->RemoveNotificationState(card, &tile);
}

void DeckBuildingPanel::OnNotFoundHeroTile(CardData& card) {
  HideDropdown();
  OpenInfoPanel(card, false);
  if (notifHandler_) notifHandler_->RemoveNotificationState(card, nullptr);
}

void DeckBuildingPanel::OnDeckUnitTile(int32_t slot) {
  if (IsSelectionProcessActive()) {
    // The picked card is read before the close, which sets the field to null. The tap then places
    // that card in this slot.
    const CardData* selected = selectedCardData_;
    CloseUseACardPanel(nullptr);
    if (selected) ChangeDeckUnitCard(*selected, slot);
    return;
  }
  HideDropdown();
  // The slot's record is read at tap time, so the handler follows later changes of the deck. An
  // empty slot has no record and the tap ends here.
  const CardData* record = deckRecords_[static_cast<size_t>(slot)];
  if (!record) return;
  OpenInfoPanel(*record, true);
  RemoveNotification(*record);
}

void DeckBuildingPanel::OnDeckHeroTile() {
  HideDropdown();
  EndProcessIfActive();
  if (!deckHero_) return;
  OpenInfoPanel(*deckHero_, false);
  RemoveNotification(*deckHero_);
}

// ---- card information panel ----

void DeckBuildingPanel::OpenInfoPanel(const CardData& card, bool isInDeck) {
  // The tutorial is released before the check for a panel, so it moves on even where no
  // information panel is set.
  if (isTutorialGameplay() && TutorialRelease) TutorialRelease();
  if (!cardInfo) {
    platform::log::Info("no card information panel; card {} not shown", card.ModelIndex);
    return;
  }
  // The manager's own answer wins over the argument, which counts only when there is no manager.
  // Callers may therefore pass a rough value.
  cardInfo->OpenInfoPanel(card, manager_ ? manager_->IsCardInDeck(card) : isInDeck);
}

void DeckBuildingPanel::OpenInfoPanelOutsideDeckBuilding(const CardData& card, const std::string& eventId) {
  if (!cardInfo) {
    platform::log::Info("no card information panel; card {} not shown", card.ModelIndex);
    return;
  }
  cardInfo->OpenInfoPanelOutsideDeckBuilding(card, eventId);
}

void DeckBuildingPanel::CloseInfoPanel() {
  if (!cardInfo) {
    platform::log::Info("no card information panel to close");
    return;
  }
  cardInfo->CloseInfoPanel();
}

// ---- deck ----

void DeckBuildingPanel::SetDeckPanel(const std::array<const CardData*, 5>& units, const CardData* hero,
                                     int32_t deckIndex) {
  HideDropdown();
  for (int32_t s = 0; s < 5; ++s) SetDeckUnitCard(units[static_cast<size_t>(s)], s);
  SetDeckHeroCard(hero);
  SetDeckButtonGFX(deckIndex);
}

void DeckBuildingPanel::SetDeckButtonGFX(int32_t currentDeckIndex) {
  // One button at most is lit. An index that matches none of the buttons shows them all as off.
  for (size_t i = 0; i < deckButtonsImages_.size(); ++i) {
    const bool on = static_cast<int32_t>(i) == currentDeckIndex;
    deckButtonsImages_[i]->SetSprite(on ? kDeckOnSprite : kDeckOffSprite);
    deckButtonsImages_[i]->SetColor(on ? kButtonColour : Color{0.45f, 0.45f, 0.48f, 1});
  }
}

// Shows a card in one unit slot and remembers its record for later taps. The pointer is stored and
// not the card, so callers must pass a record that lives on, such as one from Record. Null empties
// the slot.
void DeckBuildingPanel::SetDeckUnitCard(const CardData* card, int32_t deckIndex) {
  if (deckIndex < 0 || deckIndex >= 5) return;
  auto* tile = deckCards_[static_cast<size_t>(deckIndex)];
  deckRecords_[static_cast<size_t>(deckIndex)] = card;
  tile->ClearButtonClick();
  tile->SetButtonOnClick([this, deckIndex] { OnDeckUnitTile(deckIndex); });
  if (!card) {
    tile->SetCardRenderDirectly("");
    return;
  }
  tile->ConfigureCard(*card, false);
  tile->CloseNotifications();
  tile->SetFactionArrowActive(manager_ && manager_->CanActivateFactionArrow(card->ModelIndex));
}

void DeckBuildingPanel::SetDeckHeroCard(const CardData* card) {
  loadOutHeroCard_->ClearButtonClick();
  loadOutHeroCard_->SetButtonOnClick([this] { OnDeckHeroTile(); });
  HideDropdown();
  deckHero_ = card;
  if (!card) return;
  loadOutHeroCard_->ConfigureCard(*card, true);
  loadOutHeroCard_->CloseNotifications();
  loadOutHeroCard_->SetLegendaryGlowActive(false, false);
  // Comes after ConfigureCard, so a hero with a banner ends up with the banner in the loadout and
  // not with the usual card picture.
  if (!card->bannerImage.empty()) loadOutHeroCard_->SetCardRenderDirectly(card->bannerImage);
}

// Shows the card in the slot at once and asks the manager afterwards. The card must be one of the
// manager's records, because SetDeckUnitCard keeps its address.
void DeckBuildingPanel::ChangeDeckUnitCard(const CardData& card, int32_t deckIndex) {
  Click();
  SetDeckUnitCard(&card, deckIndex);
  // A refused change (logged by the manager) redraws the deck as it is.
  if (manager_ && !manager_->OnUnitChanged(card.ModelIndex, deckIndex))
    if (auto* user = core::User::Instance()) manager_->SetDeckPanel(user->SelectedDeckIndex);
}

void DeckBuildingPanel::ChangeDeckHeroCard(const CardData& card) {
  Click();
  SetDeckHeroCard(&card);
  if (manager_ && !manager_->OnHeroChanged(card.ModelIndex))
    if (auto* user = core::User::Instance()) manager_->SetDeckPanel(user->SelectedDeckIndex);
}

// ---- dropdown ----

void DeckBuildingPanel::FloatingText(int32_t name, LocalizedStringEnum key, std::string_view fallback) {
  FloatingTextManager::Of(runtime()).Show(static_cast<FloatingTextName>(name), Loc(key, fallback, false));
}

// Fills the one shared dropdown for the tapped card and opens it at the tile. Labels, pictures and
// actions are set anew each time, as the last card's are still on it. In the tutorial the two
// buttons keep the state its hooks gave them, and the tile is locked against a second tap.
void DeckBuildingPanel::PrepareInfoUseDropDown(CardData& card, CardInfoDisplay& tile) {
  Click();
  if (isTutorialGameplay()) {
    if (TutorialRelease) TutorialRelease();
    tile.SetButtonInteractable(false);
  } else {
    infoButton_->SetInteractable(true);
    useButton_->SetInteractable(true);
  }
  const bool upgrade = !card.isMaxRank && card.isUpgradable;
  infoButtonImage_->SetSprite(upgrade ? kUpgradeSprite : kInfoSprite);
  infoButtonText_->SetText(upgrade ? Loc(LocalizedStringEnum::UPGRADE, "UPGRADE") : Loc(LocalizedStringEnum::INFO, "INFO"));
  // Overrides the label chosen above. An unsummoned hero with 10 pieces at a cost of 10 shows the
  // summon label, while with 9 it keeps the earlier one.
  if (!card.isUnit && !card.summoned && card.currentPieces >= card.upgradePieceCost) {
    infoButtonImage_->SetSprite(kUpgradeSprite);
    infoButtonText_->SetText(Loc(LocalizedStringEnum::SUMMON, "SUMMON"));
  }
  const int32_t index = card.ModelIndex;
  const bool isUnit = card.isUnit;
  // The button serves card after card. Without removing the old listeners, a tap would also run
  // the actions of cards opened before.
  infoButton_->onClick.RemoveAllListeners();
  infoButton_->onClick.AddListener([this, index, isUnit] {
    HideDropdown();
    if (auto* c = Record(index, isUnit)) OpenInfoPanel(*c, false);
  });
  const bool unsummonedHero = !card.isUnit && !card.summoned;
  // A card already in the deck and an unsummoned hero cannot be used. The button turns grey but
  // still takes taps, so that it can tell the player which of the two reasons applies.
  useGrey_ = (manager_ && manager_->IsCardInDeck(card)) || unsummonedHero;
  useButton_->onClick.RemoveAllListeners();
  if (useGrey_) {
    useButtonImage_->SetSprite(kGreyButtonSprite);
    useButtonImage_->SetColor({0.45f, 0.45f, 0.48f, 1});
    useButtonText_->SetColor(kGreyText);
    useButton_->onClick.AddListener([this, unsummonedHero] {
      Sound("error", true);
      if (unsummonedHero)
        FloatingText(static_cast<int32_t>(FloatingTextName::NOTSUMMONED), LocalizedStringEnum::NOTSUMMONED,
                     "Not summoned");
      else
        FloatingText(static_cast<int32_t>(FloatingTextName::ALREADYINDECK), LocalizedStringEnum::ALREADYINDECK,
                     "Already in deck");
    });
  } else {
    useButtonImage_->SetSprite(kYellowButtonSprite);
    useButtonImage_->SetColor(kButtonColour);
    useButtonText_->SetColor(Color::white());
    useButton_->onClick.AddListener([this, index, isUnit] {
      Click();
      CardData* c = Record(index, isUnit);
      if (!c) return;
      // A unit needs one of five slots, so the slot choice starts. There is a single hero slot, so
      // a hero is swapped in directly.
      if (isUnit) StartChangeDeckCardProcess(*c);
      else ChangeDeckHeroCard(*c);
    });
  }
  SetInfoPanelPos(tile);
  infoUsePanel_->SetActive(true);
  infoUsePanel_->transform().SetAsLastSibling();
  tile.SetInfoPanelBGActive(true);
  InfoPanelPress(false);
}

// Moves the dropdown to the tile by changing its parent twice. Under the tile's anchor object,
// position 0 puts it exactly in place; moving it back to the collection with its world position
// kept leaves it there, above the cards and outside the scroll content.
void DeckBuildingPanel::SetInfoPanelPos(CardInfoDisplay& tile) {
  auto& dropdown = ui::Rt(*infoUsePanel_);
  dropdown.SetParent(&tile.PanelPos(), false);
  dropdown.SetAnchoredPosition({0, 0});
  dropdown.SetParent(&ui::Rt(*collection_), true);
}

void DeckBuildingPanel::InfoPanelPress(bool isIn) {
  auto& rt = ui::Rt(*infoUsePanel_);
  pressTween_.Kill();
  if (isIn) {
    pressTween_ = ui::TweenScale(rt, {0.95f, 0.95f}, 0.1f).SetEase(tw::Ease::Linear);
    return;
  }
  // Opening and releasing give a small bounce, to 1.05 and back to 1, in 0.1 seconds each. The
  // second step is stored in the same field, so one Kill stops whichever is running.
  pressTween_ = ui::TweenScale(rt, {1.05f, 1.05f}, 0.1f).SetEase(tw::Ease::Linear).OnComplete([this, alive = alive_] {
    if (*alive) pressTween_ = ui::TweenScale(ui::Rt(*infoUsePanel_), {1, 1}, 0.1f).SetEase(tw::Ease::Linear);
  });
}

bool DeckBuildingPanel::dropdownShown() const { return infoUsePanel_->activeSelf(); }

// Takes the highlight off the current tile and hides the dropdown. It can be called at any time,
// also before the dropdown is built. The current tile is kept, since the tap handlers still
// compare against it.
void DeckBuildingPanel::HideDropdown() {
  if (!infoUsePanel_) return;
  if (currentCardInfoDisplay_) currentCardInfoDisplay_->SetInfoPanelBGActive(false);
  infoUsePanel_->SetActive(false);
}

// Visits found tiles only. Not-found units and heroes are not in these two maps, and neither are
// the loadout's tiles.
void DeckBuildingPanel::ForEachCardDisplay(const std::function<void(CardInfoDisplay&)>& visit) const {
  for (const auto* dict : {&unitDataToUIElementDict_, &heroDataToUIElementDict_})
    for (const auto& [id, tile] : *dict)
      if (tile) visit(*tile);
}

// Scrolls the list so that the tapped card stands at the top of the view. Scrolling is off during
// the move so that the scroll view does not work against it.
void DeckBuildingPanel::SnapTo(CardInfoDisplay& tile) {
  SetScrollRectEnabled(false);
  auto& view = ui::Rt(*collection_);
  const float contentY = view.ScreenToLocal(content_->LocalToScreenPoint({0, 0})).y;
  // The tile's top edge comes to the view's top edge: the whole card shows
  // under the tabs, not its lower half.
  const float tileTop = view.ScreenToLocal({0, ui::Rt(tile.gameObject()).ScreenRect().yMax()}).y;
  const float bottomCut = 0, switchPanelHeight = 0;  // the shell's safe area and bottom bar
  // The distance from the content's top edge to the tile's top edge, both in view units, so the
  // present scroll position cancels out. A content top at 500 and a tile top at 260 give 240.
  float target = contentY - tileTop - bottomCut - switchPanelHeight;
  // Cards within the first 100 units snap to the very start, which keeps the rows above them in
  // sight.
  if (target <= 100) target = 0;
  // No further than the content can scroll: a snap past it would spring back.
  const float reach = std::max(0.0f, content_->rect().height - view.rect().height);
  if (target > reach) target = reach;
  content_->SetAnchoredPosition({content_->anchoredPosition().x, std::round(target)});
  snappedY_ = content_->anchoredPosition().y;
  // The dropdown does not hang on the content, so it has to be placed again after the tile has
  // moved under it.
  if (dropdownShown()) SetInfoPanelPos(tile);
  // In the tutorial the list stays locked after the snap, so the player cannot scroll the card
  // away.
  if (!isTutorialGameplay()) SetScrollRectEnabled(true);
}

// ---- slot selection ----

bool DeckBuildingPanel::IsSelectionProcessActive() const {
  // The overlay stays active until its closing fade has ended, so the choice still counts as
  // active for about 0.1 seconds after a close. Closing again in that time does no harm to the
  // tile, which is already home.
  return selectACardScreen_->activeSelf() || cardUseProcessRunning_;
}

void DeckBuildingPanel::EndProcessIfActive() {
  if (IsSelectionProcessActive()) CloseUseACardPanel(nullptr);
}

// Starts the slot choice for a unit: the list scrolls to a fixed place, the tile is moved from its
// grid to the overlay and slides to the middle, and the deck tiles begin to shake. OnDeckUnitTile
// ends it with a change and EndProcessIfActive without one.
void DeckBuildingPanel::StartChangeDeckCardProcess(const CardData& card) {
  CardInfoDisplay* tile = FoundTileOf(card.ModelIndex, true);
  if (!tile) {
    platform::log::Warn("unit {} has no found tile; nothing to place", card.ModelIndex);
    return;
  }
  HideDropdown();
  cardUseProcessRunning_ = true;
  selectedCardData_ = Record(card.ModelIndex, true);
  selectACardScreen_->SetActive(true);
  SetScrollRectEnabled(false);
  scrollTween_.Kill();
  scrollTween_ = ui::TweenAnchorPos(*content_, {content_->anchoredPosition().x, kLiftScroll}, 0.2f)
                     .OnComplete([this, alive = alive_] {
                       if (!*alive) return;
                       captionTween_.Kill();
                       captionTween_ = ui::TweenFade(*selectACardText_, 1, 0.15f).SetEase(tw::Ease::OutBack);
                     });
  currentCardInfoDisplay_ = tile;
  tile->SetButtonInteractable(false);
  auto& rt = ui::Rt(tile->gameObject());
  // The parent and child position are noted before the tile leaves, as CloseUseACardPanel needs
  // both to put it back into the same cell.
  oldCardParent_ = rt.parentRect();
  oldCardPos_ = tile->gameObject().transform().GetSiblingIndex();
  // The grid lays out its children; the lifted tile leaves it for the overlay.
  rt.SetParent(&ui::Rt(*selectACardScreen_), true);
  liftTween_.Kill();
  // Only the movement is over here. The choice itself goes on, because the overlay is still active
  // and IsSelectionProcessActive checks that too.
  liftTween_ = ui::TweenAnchorPos(rt, selectCardPosition_->anchoredPosition(), 0.2f).OnComplete([this, alive = alive_] {
    if (*alive) cardUseProcessRunning_ = false;
  });
  // Comes after the current tile is set, so that the lifted card shakes along with the deck.
  DeckCardAnims(true);
}

void DeckBuildingPanel::DeckCardAnims(bool active) {
  for (auto& t : cardUseTweens_) t.Kill();
  cardUseTweens_.clear();
  std::vector<CardInfoDisplay*> shaking(deckCards_.begin(), deckCards_.end());
  if (currentCardInfoDisplay_) shaking.push_back(currentCardInfoDisplay_);
  // A stopped shake leaves the tile at whatever angle it had. Turning it back to 0 is needed when
  // the shaking ends, and also before a new one, which would otherwise swing around a crooked
  // start.
  for (auto* tile : shaking) ui::Rt(tile->gameObject()).SetLocalRotation(0);
  if (!active) return;
  tw::ShakeSettings shake;
  shake.vibrato = 20;
  shake.randomness = 90;
  shake.fadeOut = true;
  for (auto* tile : shaking) {
    auto* rt = &ui::Rt(tile->gameObject());
    auto t = runtime()
                 .tweens()
                 .Shake([rt] { return platform::Vector3{0, 0, rt->localRotation()}; },
                        [rt](platform::Vector3 v) { rt->SetLocalRotation(v.z); }, 1.0f, {0, 0, strength_}, shake)
                 .SetTarget(rt)
                 .SetLoops(-1);
    cardUseTweens_.push_back(t);
  }
}

// Ends the slot choice, puts the lifted tile home and fades the overlay out. The callback, if
// given, runs 0.2 seconds later, after the 0.1 second fade, so what it opens is not under the
// overlay. A second close drops a callback that is still waiting.
void DeckBuildingPanel::CloseUseACardPanel(std::function<void()> onClose) {
  CardInfoDisplay* tile = currentCardInfoDisplay_;
  liftTween_.Kill();
  scrollTween_.Kill();
  // The tile is moved only if it is away from its grid, so closing twice, or closing with nothing
  // lifted, changes no parent.
  if (tile && oldCardParent_ && ui::Rt(tile->gameObject()).parentRect() != oldCardParent_) {
    auto& rt = ui::Rt(tile->gameObject());
    rt.SetParent(oldCardParent_, false);
    // A tile that returns to a grid would become its last child. With the old position restored, a
    // card lifted from the fourth cell goes back to the fourth cell and the sort order holds.
    tile->gameObject().transform().SetSiblingIndex(oldCardPos_);
    tile->SetButtonInteractable(true);
  }
  cardUseProcessRunning_ = false;
  ToggleDeckButtonsInteractable(true);
  DeckCardAnims(false);
  closeDelay_.Kill();
  if (onClose)
    closeDelay_ = runtime().tweens().DelayedCall(0.2f, [alive = alive_, onClose = std::move(onClose)] {
      if (*alive) onClose();
    });
  captionTween_.Kill();
  captionTween_ = ui::TweenFade(*selectACardText_, 0, 0.1f).SetEase(tw::Ease::InFlash).OnComplete([this, alive = alive_] {
    if (!*alive) return;
    // The overlay goes only when the caption has faded, and the list can be scrolled by hand from
    // then on.
    selectACardScreen_->SetActive(false);
    SetScrollRectEnabled(true);
  });
  selectedCardData_ = nullptr;
}

void DeckBuildingPanel::ToggleDeckButtonsInteractable(bool interactable) {
  for (auto* b : deckButtons_) b->SetInteractable(interactable);
}

// ---- tabs and panels ----

void DeckBuildingPanel::LogPageView(const char* tab) {
  if (auto* analytics = core::Service<core::AnalyticsClient>::Get(runtime())) {
    nlohmann::json properties = {{"Tab", tab}};
    analytics->LogPageView("DeckBuilding", &properties);
  }
}

void DeckBuildingPanel::SetUnitsPanelActive(bool active) {
  HideDropdown();
  Show(unitCollectionTab_, active);
  Show(unitCollectionLayout_, active);
  Show(unitNotFoundCollectionTab_, active);
  Show(notFoundCollectionLayout_, active);
  LogPageView("Unit");
}

void DeckBuildingPanel::SetHeroPanelActive(bool active) {
  Show(heroCollectionTab_, active);
  Show(heroCollectionLayout_, active);
  LogPageView("Hero");
}

void DeckBuildingPanel::SetPanelPadding(bool forHeroes) { collectionLayoutGroup_->padding.top = forHeroes ? 0 : kUnitsPadding; }

void DeckBuildingPanel::RefreshCardCollectionScrollRect() {
  SetScrollRectEnabled(false);
  content_->SetAnchoredPosition({0, 0});
  SetScrollRectEnabled(true);
}

// ---- the main-menu tutorial's hooks ----

void DeckBuildingPanel::SetScrollRectMax() {
  if (!content_) return;
  // Twice the content's height lies past the end of the list on purpose of reach: the clamped
  // scroll view, while enabled, brings the content back to its last rows.
  content_->SetAnchoredPosition({content_->anchoredPosition().x, 2 * content_->rect().height});
}

// Glides back to the start of the list in 3 seconds and then calls back. Without content the
// callback runs at once, so a waiting tutorial step goes on in that case too.
void DeckBuildingPanel::SetScrollRectToStart(std::function<void()> onComplete) {
  if (!content_) {
    if (onComplete) onComplete();
    return;
  }
  ui::TweenAnchorPos(*content_, {content_->anchoredPosition().x, 0}, 3.0f)
      .SetEase(platform::tween::Ease::InOutCubic)
      .SetTarget(this)
      .OnComplete([done = std::move(onComplete)] {
        if (done) done();
      });
}

void DeckBuildingPanel::SetLoadOutButtonsEnabled(bool enabled) {
  for (auto* button : deckButtons_) button->SetInteractable(enabled);
  for (auto* tile : deckCards_)
    if (tile) tile->SetButtonInteractable(enabled);
  if (loadOutHeroCard_) loadOutHeroCard_->SetButtonInteractable(enabled);
  if (copyPastePanelButton_) copyPastePanelButton_->SetInteractable(enabled);
  for (auto* tab : tabButtons_)
    if (tab) tab->SetInteractable(enabled);
}

// Covers the unit tiles in use, found or not, with the unit sort button and the dropdown's use
// button. Hero tiles are left out, and the dropdown's other button has its own hook below.
void DeckBuildingPanel::SetCollectionCardsEnabled(bool enabled) {
  for (const auto* tiles : {&currentUnitCards_, &currentNotFoundUnitCards_})
    for (auto* tile : *tiles) tile->SetButtonInteractable(enabled);
  if (sortUnitButton_) sortUnitButton_->SetInteractable(enabled);
  if (useButton_) useButton_->SetInteractable(enabled);
}

void DeckBuildingPanel::SetArcherButtonInteractable(bool interactable) {
  if (auto* tile = ArcherTile()) tile->SetButtonInteractable(interactable);
}

void DeckBuildingPanel::SetInfoDropDownUpgradeButtonInteractable(bool interactable) {
  if (infoButton_) infoButton_->SetInteractable(interactable);
}

void DeckBuildingPanel::SetScrollRectEnabled(bool enabled) {
  if (scroll_) scroll_->SetEnabled(enabled);
}

void DeckBuildingPanel::SetTabButtons(int32_t tabIndex) {
  for (int32_t i = 0; i < 3; ++i) {
    const Color c = i == tabIndex ? kTabOnColor : kTabOffColor;
    tabImages_[static_cast<size_t>(i)]->SetTint(c);
    tabInnerImages_[static_cast<size_t>(i)]->SetColor(c);
  }
}

// Draws the tab with the given index by showing and hiding the shared parts of the page. A running
// slot choice is ended first, since its lifted tile belongs to a grid that may be hidden next. An
// unknown index changes no tab.
void DeckBuildingPanel::ShowTab(int32_t panelIndex) {
  const auto* config = manager_ ? manager_->Factions() : nullptr;
  const bool enabled = config && config->enabled;
  auto* user = core::User::Instance();
  // The trophy count matters for the filter row alone; the faction summary needs only an enabled
  // configuration.
  const bool trophies = user && user->Trophy >= DeckBuildingManager::kFactionTrophies;
  auto emotes = [&](bool on) {
    if (!emojis_) return;
    if (on) {
      // The emoji page comes onto this page while its tab is shown.
      if (!emojiPage_ && emojiPageHome) {
        for (int i = 0; i < emojiPageHome->gameObject().transform().childCount(); ++i) {
          auto& child = emojiPageHome->gameObject().transform().GetChild(i)->gameObject();
          if (child.name == "EmojiDeckPage") emojiPage_ = &child;
        }
        // The page's own close (its button, the back key) shown on this tab
        // goes back to the units tab rather than leaving the tab empty.
        emojis_->onClosed = [this, alive = alive_, before = emojis_->onClosed] {
          if (before) before();
          if (!*alive || !emotesShown_) return;
          closedFromPage_ = true;  // closed already: the tab change does not close it again
          if (manager_) manager_->TogglePanels(0);
          else ShowTab(0);
          closedFromPage_ = false;
        };
      }
      if (emojiPage_) {
        // Between the tab row and the bottom bar, scaled to fit: the tabs
        // stay tappable and the page's CLOSE stays in sight.
        auto& rt = ui::Rt(*emojiPage_);
        rt.SetParent(&ui::Rt(*page_), false);
        const float height = ui::Rt(*page_).rect().height;
        // The space between tabs and bottom bar decides the scale. A page 1920 high gives (1920 -
        // 650 - 270) / 1920, about 0.52, while 1300 would give 0.29 and is held at 0.3. A page
        // without a height yet uses 1, which also avoids dividing by 0.
        const float scale = height > 0 ? std::clamp((height - kBelowTabs - kBarReach) / height, 0.3f, 1.0f) : 1.0f;
        rt.Stretch();
        // With the pivot at the top edge the page shrinks towards that edge, so the offset below
        // puts its top exactly under the tab row at any scale.
        rt.SetPivot({0.5f, 1});
        rt.SetLocalScale({scale, scale});
        rt.SetAnchoredPosition({0, -kBelowTabs});
      }
      emotesShown_ = true;
      emojis_->Open();
    } else {
      // Cleared before the close below, because closing may call onClosed. That handler sees the
      // cleared field and returns, and so does not start another tab change from within this one.
      emotesShown_ = false;
      if (!closedFromPage_) emojis_->Close();
      if (emojiPage_ && emojiPageHome) {
        auto& rt = ui::Rt(*emojiPage_);
        // The pivot, scale and stretch set for the tab are undone on the way home, so the emoji
        // page looks as before when it is opened from elsewhere.
        rt.SetParent(emojiPageHome, false);
        rt.SetPivot({0.5f, 0.5f});
        rt.SetLocalScale({1, 1});
        rt.Stretch();
      }
    }
  };
  EndProcessIfActive();
  HideDropdown();
  switch (panelIndex) {
    case 0:
      SetPanelPadding(false);
      Show(loadout_, true);
      Show(collection_, true);
      SetUnitsPanelActive(true);
      SetHeroPanelActive(false);
      emotes(false);
      Show(factionAndCritParent_, enabled);
      Show(factionButtonsParent_, trophies && enabled);
      break;
    case 1:
      SetPanelPadding(true);
      Show(loadout_, true);
      Show(collection_, true);
      SetHeroPanelActive(true);
      SetUnitsPanelActive(false);
      Show(factionButtonsParent_, false);
      Show(factionAndCritParent_, false);
      emotes(false);
      RefreshCardCollectionScrollRect();
      break;
    case 2:
      Show(loadout_, false);
      Show(collection_, false);
      emotes(true);
      Show(factionButtonsParent_, false);
      break;
    default:
      return;
  }
  // Has to follow the switch: the units tab shows the not-found title and grid without looking at
  // their contents, and this hides them again when there is nothing to be found.
  CloseNotFoundLayout();
  SetTabButtons(panelIndex);
}

void DeckBuildingPanel::SetCritDamageText() {
  auto* user = core::User::Instance();
  critDamageText_->SetText(fmt::format("{}%", user ? user->CriticalDamage : 0));
}

// ---- copy and paste ----

void DeckBuildingPanel::SetCopyPastePanelActive(bool active) {
  if (active) {
    Click();
    HideDropdown();
    // The page swipe is off while the popup is open, and the closing branch turns it on again. The
    // popup should therefore be closed through this method and not by hiding its object, or the
    // swipe stays off.
    if (enableMainMenuSwipe) enableMainMenuSwipe(false);
    copyPastePanel_->SetActive(true);
    copyPastePanel_->transform().SetAsLastSibling();
    auto& inner = ui::Rt(*copyPasteInnerPanel_);
    inner.SetLocalScale({0.95f, 0.95f});
    ui::TweenScale(inner, {1, 1}, 0.2f).SetEase(tw::Ease::OutBounce);
    copyPastePanelImage_->SetColor({0, 0, 0, 0});
    ui::TweenFade(*copyPastePanelImage_, 0.5f, 0.03f);
    return;
  }
  ui::TweenFade(*copyPastePanelImage_, 0, 0.02f);
  copyPastePanel_->SetActive(false);
  if (enableMainMenuSwipe) enableMainMenuSwipe(true);
}

// ---- factions ----

void DeckBuildingPanel::SetFactionButtonsActive(bool active, bool factionEnabled) {
  // With factions enabled exactly one of the two objects shows, by the active argument; with
  // factions disabled both are hidden. The filter row also needs the manager's toggle counter to
  // be 0.
  Show(factionDisplayButtonLocked_, factionEnabled && !active);
  Show(factionDisplayButtonUnlocked_, factionEnabled && active);
  Show(factionButtonsParent_, factionEnabled && active && manager_ && manager_->switchToDeckBuilldingToggleCounter == 0);
}

void DeckBuildingPanel::InitializeFactionPanel(const core::lobby::FactionData& faction,
                                               const battle::units::FactionSkillData& skill) {
  factionImage_->SetSprite(FactionIconSprite(faction.id));
  factionSkillImage_->SetSprite(FactionSkillIconSprite(skill.behaviour));
  for (auto* image : {factionImage_, factionSkillImage_}) image->gameObject().SetActive(true);
  factionNameText_->SetText(Loc(LocalizedStringEnum::FACTIONNAME, "Faction Name", false) + ": <color=#FDDC26>" +
                            faction.name + "</color>");
  const auto* config = manager_ ? manager_->Factions() : nullptr;
  // The schedule is an end time in milliseconds, so the difference to now is the time left.
  // Without a configuration it counts as 0.
  const int64_t left = config ? config->schedule - core::CurrentEpochTime::GetCurrentUTCEpochTimeInMilliseconds() : 0;
  SetFactionDurationText(left);
  auto* hub = backend::lobby::ResourceManager::Of(runtime());
  if (hub)
    factionDisplayPanel_->InitializePanel(hub->tables().Factions, hub->tables().FactionSkills, faction, skill,
                                          [this](const std::string& id) {
                                            if (manager_) manager_->OpenFactionShowcasePanel(id);
                                          });
}

void DeckBuildingPanel::SetFactionDurationText(int64_t timeLeft) {
  factionDurationText_->SetText(Loc(LocalizedStringEnum::REMAINING, "Remaining", false) + ": <color=#FDDC26>" +
                                core::CurrentEpochTime::GetTimeTextByMilliseconds(timeLeft) + "</color>");
  factionDisplayPanel_->SetDurationText(timeLeft);
}

// Gives all filter buttons the unpicked look, dark and at 0.9 of their size. PressFactionButton
// then brings one of them back, so it has to be called after this.
void DeckBuildingPanel::TintFactionButtons() {
  for (auto* b : {&allUnitsButton_}) {
    Show(b->tintImage, true);
    ui::Rt(b->image->gameObject()).SetLocalScale({0.9f, 0.9f});
  }
  for (auto& b : factionButtons_) {
    Show(b.tintImage, true);
    ui::Rt(b.image->gameObject()).SetLocalScale({0.9f, 0.9f});
  }
}

// Removes the dark cover and brings the icon to full size. A scale below 1, such as 0.8, makes it
// dip first and then grow; with 1 it grows straight from the 0.9 that TintFactionButtons left.
void DeckBuildingPanel::PressFactionButton(FactionSortButtonContainer& b, float toScale) {
  Show(b.tintImage, false);
  auto& rt = ui::Rt(b.image->gameObject());
  if (toScale < 1) {
    ui::TweenScale(rt, {toScale, toScale}, 0.05f).SetEase(tw::Ease::OutBack).OnComplete([&rt] {
      ui::TweenScale(rt, {1, 1}, 0.2f).SetEase(tw::Ease::OutBack);
    });
  } else {
    ui::TweenScale(rt, {1, 1}, 0.2f).SetEase(tw::Ease::OutBack);
  }
}

void DeckBuildingPanel::SetFactionButtons(const std::map<std::string, core::lobby::FactionData>& factions,
                                          const std::string& pickedFactionId) {
  allUnitsButton_.image->SetSprite(FactionIconSprite(DeckBuildingManager::kNeutralFactionId));
  TintFactionButtons();
  // All buttons are hidden first, so one whose faction is no longer in the configuration does not
  // stay on the page.
  for (auto& b : factionButtons_) {
    b.button->gameObject().SetActive(false);
    b.arrowObject->SetActive(false);
  }
  factionNames_.clear();
  for (const auto& [key, faction] : factions) {
    factionNames_[key] = faction.name;
    // Index 0 means a faction without a button, and it is skipped without a warning. Its name was
    // stored just before, so the title can still show it. Index 3 goes to the third button; 8 is
    // out of range for seven buttons and is logged.
    if (faction.displayIndex == 0) continue;
    if (faction.displayIndex < 1 || faction.displayIndex > static_cast<int32_t>(factionButtons_.size())) {
      platform::log::Warn("faction {} has display index {} outside 1..{}; no filter button", key, faction.displayIndex,
                          factionButtons_.size());
      continue;
    }
    auto& b = factionButtons_[static_cast<size_t>(faction.displayIndex - 1)];
    Show(b.arrowObject, faction.id == pickedFactionId);
    b.image->SetSprite(FactionIconSprite(faction.id));
    b.button->gameObject().SetActive(true);
    // The method can run again with a new configuration, and an old listener would then filter by
    // the earlier faction as well.
    b.button->onClick.RemoveAllListeners();
    const std::string id = key;
    b.button->onClick.AddListener([this, id] { FilterByFaction(id); });
  }
}

void DeckBuildingPanel::FilterByFaction(const std::string& factionId) {
  Click();
  EndProcessIfActive();
  HideDropdown();
  // Set before the count below, which asks Matches and so reads this field.
  currentFactionId_ = factionId;
  for (auto* tiles : {&unitDataToUIElementDict_, &notFoundUnitDataToUIElementDict_})
    for (const auto& [index, tile] : *tiles)
      if (const auto* c = Record(index, true)) Show(&tile->gameObject(), c->factionId == factionId);
  SetUnitCountText();
  auto name = factionNames_.find(factionId);
  // A faction without a stored name is titled by its id.
  unitLayoutName_->SetText(name != factionNames_.end() ? name->second : factionId);
  TintFactionButtons();
  auto* hub = backend::lobby::ResourceManager::Of(runtime());
  if (hub)
    if (auto it = hub->tables().Factions.find(factionId); it != hub->tables().Factions.end()) {
      // The display index leads back to the pressed button. A faction outside the button range
      // filters the units all the same, but no button lights up.
      const int32_t d = it->second.displayIndex;
      if (d >= 1 && d <= static_cast<int32_t>(factionButtons_.size()))
        PressFactionButton(factionButtons_[static_cast<size_t>(d - 1)], 0.8f);
    }
}

void DeckBuildingPanel::ShowAllUnits() {
  Click();
  EndProcessIfActive();
  currentFactionId_.clear();
  HideDropdown();
  for (auto* tiles : {&unitDataToUIElementDict_, &notFoundUnitDataToUIElementDict_})
    for (const auto& [index, tile] : *tiles) Show(&tile->gameObject(), true);
  // Without a filter the numbers kept since the last drawing are enough, so the records are not
  // walked again.
  unitCountText_->SetText(fmt::format("{}/{}", unlockedUnitCount,
                                      currentUnitCards_.size() + currentNotFoundUnitCards_.size()));
  unitLayoutName_->SetText(Loc(LocalizedStringEnum::UNITS, "Units"));
  TintFactionButtons();
  PressFactionButton(allUnitsButton_, 1.0f);
}

void DeckBuildingPanel::RedrawFactionArrows() {
  // The not-found tiles and the loadout are not touched here; they get their arrows when they are
  // drawn.
  for (const auto& [index, tile] : unitDataToUIElementDict_)
    tile->SetFactionArrowActive(manager_ && manager_->CanActivateFactionArrow(index));
}

void DeckBuildingPanel::StartFactionDeterminingProcess() {
  // The reels spin over the configuration's factions: with none there is
  // nothing to reveal.
  auto* hub = backend::lobby::ResourceManager::Of(runtime());
  if (!hub || hub->tables().Factions.empty()) {
    platform::log::Warn("the faction configuration lists no factions; the reveal is skipped");
    return;
  }
  factionDisplayPanel_->OpenPanel(true);
}

void DeckBuildingPanel::OpenFactionShowcase(const std::string& factionId, const std::string& factionName,
                                            const std::vector<const CardData*>& cards, bool isCurrentFaction) {
  showcasePanel_->OpenPanel(FactionIconSprite(factionId), factionName, cards, isCurrentFaction);
}

void DeckBuildingPanel::ToggleDeckButtonNotif(bool on) {
  if (deckSwitchPanelButton.toggleNotif) deckSwitchPanelButton.toggleNotif(on);
}

}  // namespace menu::economy
