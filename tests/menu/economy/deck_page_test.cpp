// The deck page over the real flow controller and the local backend: the
// card tile's eight looks, the collection's sort cycle drawn from fixed tile
// pools, the slot selection (use, slot tap, one save), the copy-and-paste
// label, the critical damage text, the card marks across restarts, and the
// faction summary, filter row, sync and reveal.
#include <gtest/gtest.h>

#include <algorithm>

#include "backend/user/user_api_manager.h"
#include "client/emoji_deck_screen.h"
#include "core/client_manager.h"
#include "core/user.h"
#include "menu/economy/card_info_display.h"
#include "meta/economy/card_manager.h"
#include "meta/economy/deck_building_manager.h"
#include "menu/economy/deck_building_panel.h"
#include "menu/economy/deck_page.h"
#include "menu/economy/faction_panels.h"
#include "menu/shell/ui_manager.h"
#include "meta/economy/floating_text.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "tests/client/flow_world.h"
#include "tests/menu/shell/shell_doubles.h"
#include "tests/support/ui/ui_driver.h"

namespace meta::economy {

using menu::economy::BuildDeckPage;
using menu::economy::CardInfoDisplay;
using menu::economy::DeckBuildingPanel;
using menu::economy::FactionDisplayPanel;
using menu::economy::kBarShineMaterial;
using menu::economy::kNonUpgradeableBarSprite;
using menu::economy::kNotificationDataKey;
using menu::economy::kShardIconSprite;
using menu::economy::kUpgradeableBarSprite;
namespace {

namespace ui = platform::ui;
using State = CardInfoDisplay::CardState;

std::string TextOf(const platform::engine::GameObject& root, const std::string& child) {
  for (auto* t : root.GetComponentsInChildren<ui::Text>(true))
    if (t->gameObject().name == child) return t->text();
  return "<none>";
}

ui::Image* ImageOf(const platform::engine::GameObject& root, const std::string& child) {
  for (auto* image : root.GetComponentsInChildren<ui::Image>(true))
    if (image->gameObject().name == child) return image;
  return nullptr;
}

std::string MaterialOf(const platform::engine::GameObject& root, const std::string& child) {
  auto* image = ImageOf(root, child);
  return image && image->sharedMaterial() ? image->sharedMaterial()->name : "";
}

bool ChildShown(const platform::engine::GameObject& root, const std::string& child) {
  for (auto* rt : root.GetComponentsInChildren<ui::RectTransform>(true))
    if (rt->gameObject().name == child) return rt->gameObject().activeSelf();
  return false;
}

// ---- the tile, on its own ----

TEST(CardInfoDisplayTest, EightStatesAndTheirLooksOnOneReusedTile) {
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  auto* canvas = ui::CreateUiObject("Canvas");
  canvas->AddComponent<ui::Canvas>();
  auto* tile = ui::CreateUiObject("Tile", &ui::Rt(*canvas))->AddComponent<CardInfoDisplay>();
  tile->Build();

  auto unit = [](auto edit) {
    CardData c;
    c.isUnit = c.isUnlocked = c.isArenaUnlocked = true;
    c.currentPieces = 3;
    c.upgradePieceCost = 10;
    c.upgradeGoldCost = 1'000'000'000;  // more than anyone holds
    c._ARENA = 4;
    edit(c);
    return c;
  };
  struct Case {
    const char* name;
    CardData card;
    State state;
    bool bar;
    std::string pieces, arena, barSprite;
  };
  const std::vector<Case> cases = {
      {"max rank", unit([](CardData& c) { c.isMaxRank = true; }), State::IsMaxRank, true, "MAX", "", kNonUpgradeableBarSprite},
      {"arena locked", unit([](CardData& c) { c.isArenaUnlocked = c.isUnlocked = false, c.currentPieces = 0; }),
       State::IsArenaLocked, false, "", "UNLOCKS ON ARENA 4", ""},
      {"one piece counts as found",
       unit([](CardData& c) { c.isArenaUnlocked = false, c.currentPieces = 1; }), State::Default, true, "1/10", "",
       kNonUpgradeableBarSprite},
      {"not found", unit([](CardData& c) { c.isUnlocked = false; }), State::NotFound, false, "", "NOT FOUND", ""},
      {"event reward", unit([](CardData& c) { c.isUnlocked = false, c.isEventSpecial = true; }), State::NotFound, false,
       "", "EVENT REWARD", ""},
      {"hero with pieces, not summoned", unit([](CardData& c) { c.isUnit = false; }), State::NotSummoned, true, "3/10",
       "", kShardIconSprite},
      {"hero that can summon", unit([](CardData& c) { c.isUnit = false, c.currentPieces = 10; }), State::CanSummon,
       true, "10/10", "", kShardIconSprite},
      {"pieces without the gold", unit([](CardData& c) { c.currentPieces = 12; }), State::HasEnoughCardForUpgrade,
       true, "12/10", "", kUpgradeableBarSprite},
      {"pieces and gold", unit([](CardData& c) { c.currentPieces = 12, c.upgradeGoldCost = 0; }), State::IsUpgradable,
       true, "12/10", "", kUpgradeableBarSprite},
      {"default", unit([](CardData&) {}), State::Default, true, "3/10", "", kNonUpgradeableBarSprite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tile->ConfigureCard(c.card, false);
    EXPECT_EQ(tile->state(), c.state);
    EXPECT_EQ(ChildShown(tile->gameObject(), "Bar"), c.bar);
    EXPECT_EQ(ChildShown(tile->gameObject(), "ArenaText"), !c.arena.empty());
    if (!c.arena.empty()) {
      EXPECT_EQ(TextOf(tile->gameObject(), "ArenaText"), c.arena);
    }
    if (c.bar) {
      EXPECT_EQ(TextOf(tile->gameObject(), "Pieces"), c.pieces);
      EXPECT_EQ(ImageOf(tile->gameObject(), "Frame")->sprite(), c.barSprite);
    }
  }
  // The shine material only with the gold; the level hidden for unsummoned heroes.
  tile->ConfigureCard(cases[8].card, false);
  EXPECT_TRUE(tile->levelBarAnimating());
  EXPECT_EQ(MaterialOf(tile->gameObject(), "Fill"), kBarShineMaterial);
  tile->ConfigureCard(cases[7].card, false);
  EXPECT_EQ(MaterialOf(tile->gameObject(), "Fill"), "");
  tile->ConfigureCard(cases[5].card, false);
  EXPECT_FALSE(ChildShown(tile->gameObject(), "Level"));
  // A card outside the four rarities draws with the plain look.
  CardData odd = cases[9].card;
  odd._RARITY = static_cast<core::Rarity>(7);
  tile->ConfigureCard(odd, false);
  EXPECT_FALSE(ChildShown(tile->gameObject(), "LegendaryGlow"));
  EXPECT_TRUE(ChildShown(tile->gameObject(), "Empty"));  // no picture: the empty picture
}

TEST(CardInfoDisplayTest, ATileDrawsItsKindsPictureFromTheGamesArtElseTheEmptyFrame) {
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope{runtime};
  auto* canvas = ui::CreateUiObject("Canvas");
  canvas->AddComponent<ui::Canvas>();
  auto* tile = ui::CreateUiObject("Tile", &ui::Rt(*canvas))->AddComponent<CardInfoDisplay>();
  tile->Build();
  CardData card;
  card.isUnit = card.isUnlocked = card.isArenaUnlocked = true;
  card.upgradePieceCost = 10;
  card.renderImage = "unit_archer";  // the kind's content id
  tile->ConfigureCard(card, false);
  EXPECT_TRUE(ChildShown(tile->gameObject(), "Empty"));  // no art loaded yet

  auto& sprites = ui::UiSystem::Of(runtime).sprites();
  for (const char* name : {"generic_unit", "unit_archer"}) sprites.AddSprite(name, ui::Pixels(4, 4, ui::PackColor({1, 1, 1, 1})));
  tile->ConfigureCard(card, false);
  EXPECT_FALSE(ChildShown(tile->gameObject(), "Empty"));
  EXPECT_EQ(ImageOf(tile->gameObject(), "Render")->sprite(), "unit_archer");
  card.renderImage = "unit_not_drawn_yet";  // a kind without its own picture: the group's
  tile->ConfigureCard(card, false);
  EXPECT_EQ(ImageOf(tile->gameObject(), "Render")->sprite(), "generic_unit");
}

// ---- the page over the flow controller ----

class DeckPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& root = core::ClientManager::Boot(w.world.runtime, core::AppRole::Client);
    root.tutorialEnabled = false;
    client::AddEmptyScenes(w.world.runtime);
    w.SignUp();
    ASSERT_EQ(w.flow->menuFlow().menuLoads, 1);
    user = core::User::Instance();
    Build();
  }
  void Build() {
    canvas = ui::CreateUiObject("Canvas");
    canvasRef = canvas;
    canvas->AddComponent<ui::Canvas>();
    // As the menu does: the page is built and drawn while the menu's canvas
    // is hidden, then shown.
    canvas->SetActive(false);
    panel = BuildDeckPage(w.world.runtime, [this] { return w.flow.get(); }, ui::Rt(*canvas), deck, nullptr);
    deck.Initialize();
    canvas->SetActive(true);
  }
  // A menu rebuilt: the page goes with its scene and comes again.
  void Rebuild() {
    // A scene load may have taken the page already.
    if (canvasRef.get()) platform::engine::Object::Destroy(canvas);
    w.world.runtime.Step(0);
    Build();
  }
  size_t DeckSends() const { return w.world.backend->CountRequests("/api/user/update"); }
  void Settle() { w.Wait([&] { return !w.flow->busy() && !w.flow->actions().busy(); }); }
  CardData& Unit(const std::string& id) { return deck.unitCardData.at(w.flow->resources().GetUnitIndex(id)); }
  // The card record of the kind (what each menu load reads).
  core::UnitCardSO& Record(const std::string& id) {
    auto& hub = w.flow->resources();
    return *hub.tables().UnitCardData.at(static_cast<size_t>(hub.GetUnitIndex(id)));
  }
  // Found (in the deck or not) until the next menu load.
  CardData& Give(const std::string& id) {
    CardData& c = Unit(id);
    c.isUnlocked = c.isArenaUnlocked = true;
    deck.SortUnitCollectionCards(false);
    return c;
  }
  ui::Button& Use() { return *FindButton("UseButton"); }
  ui::Button* FindButton(const std::string& name) {
    for (auto* b : canvas->GetComponentsInChildren<ui::Button>(true))
      if (b->gameObject().name == name) return b;
    return nullptr;
  }
  void Tap(CardInfoDisplay* tile) {
    ASSERT_NE(tile, nullptr);
    tile->button().Press();
  }

  client::FlowWorld w;
  CardManager cards{w.world.runtime, &core::User::Instance};
  DeckBuildingManager deck{w.world.runtime, cards, [this] { return w.flow.get(); }};
  core::User* user = nullptr;
  platform::engine::GameObject* canvas = nullptr;
  platform::engine::Ref<platform::engine::GameObject> canvasRef;
  DeckBuildingPanel* panel = nullptr;
};

// The collection is taller than its view: through the hit test it scrolls
// by the wheel a step a notch and by a drag over its tiles, and stops at its top.
TEST_F(DeckPageTest, TheCollectionScrollsByWheelAndDragAndStopsAtItsTop) {
  mtd::test::UiDriver driver(w.world.runtime);
  ui::RectTransform* content = nullptr;
  for (auto* rt : canvas->GetComponentsInChildren<ui::RectTransform>(true))
    if (rt->gameObject().name == "Content" && rt->transform().parent()->gameObject().name == "Viewport") content = rt;
  ASSERT_NE(content, nullptr);
  driver.Step(2);
  const ui::Rect view = content->transform().parent()->gameObject().GetComponent<ui::RectTransform>()->ScreenRect();
  ASSERT_GT(content->rect().height, view.height + 300);
  const platform::Vector2 centre = view.center();
  const float top = content->anchoredPosition().y;
  driver.ScrollAt(centre, {0, -1});
  driver.Step();
  EXPECT_NEAR(content->anchoredPosition().y, top + 120, 1);
  driver.DragAt({centre.x, centre.y - 200}, {centre.x, centre.y + 100}, 30);
  driver.Step(120);
  EXPECT_GT(content->anchoredPosition().y, top + 120 + 250);
  driver.ScrollAt(centre, {0, 100});
  driver.Step();
  EXPECT_NEAR(content->anchoredPosition().y, top, 1);
}

// The collection inside the menu's page strip, through the hit test: a
// press on a card gives under the finger and springs back; a vertical drag
// scrolls the list and leaves the strip where it is, after which a sideways
// drag outside the list still swipes the pages; a sideways drag begun on a
// card swipes the pages, leaves the list and opens no dropdown.
TEST_F(DeckPageTest, InTheStripTheCollectionKeepsVerticalDragsAndHandsSidewaysOnesToThePages) {
  platform::engine::Object::Destroy(canvas);
  w.world.runtime.Step(0);
  if (!core::Service<core::AnalyticsClient>::Get(w.world.runtime))
    core::Service<core::AnalyticsClient>::Provide(w.world.runtime, std::make_shared<menu::shell::testing::RecordingAnalytics>());
  auto* shell = w.world.runtime.CreateGameObject("UIManager")->AddComponent<menu::shell::UIManager>();
  shell->Build();
  panel = BuildDeckPage(w.world.runtime, [this] { return w.flow.get(); }, shell->PageRoot(menu::shell::MainMenuCanvasPanel::DeckBuilding),
                        deck, nullptr);
  deck.Initialize();
  shell->ShowMenu(true);
  mtd::test::UiDriver driver(w.world.runtime);
  shell->SwitchToDeckBuildingPanel(false);
  driver.Step(60);
  const float deckX = shell->StripX();
  ASSERT_GT(deckX, 0);
  ui::RectTransform* content = nullptr;
  for (auto* rt : shell->PageRoot(menu::shell::MainMenuCanvasPanel::DeckBuilding).gameObject().GetComponentsInChildren<ui::RectTransform>(true))
    if (rt->gameObject().name == "Content" && rt->transform().parent()->gameObject().name == "Viewport") content = rt;
  ASSERT_NE(content, nullptr);
  ASSERT_FALSE(panel->currentUnitCards().empty());
  auto& card = ui::Rt(panel->currentUnitCards().front()->gameObject());
  const platform::Vector2 at = card.ScreenRect().center();

  driver.Down(at);
  driver.Step(10);
  EXPECT_NEAR(card.localScale().x, 0.95f, 0.01f) << "the press gives under the finger";
  driver.Up(at);
  driver.Step(20);
  EXPECT_NEAR(card.localScale().x, 1.0f, 0.01f);
  panel->HideDropdown();
  driver.Step(2);

  const float top = content->anchoredPosition().y;
  driver.DragAt(at, {at.x, at.y + 300}, 30);
  driver.Step(60);
  EXPECT_GT(content->anchoredPosition().y, top + 100) << "the list scrolled";
  EXPECT_EQ(shell->StripX(), deckX) << "the pages stayed";
  EXPECT_FALSE(shell->isMainMenuVerticalScroll) << "the list's drag is over";

  // Outside the list (the loadout above it), a sideways drag swipes the pages.
  driver.DragAt({540, 1700}, {1160, 1700}, 30);
  driver.Step(60);
  EXPECT_EQ(shell->StripX(), 2 * deckX) << "the shop page";
  shell->SwitchToDeckBuildingPanel(false);
  driver.Step(60);

  const float scrolled = content->anchoredPosition().y;
  const platform::Vector2 again = card.ScreenRect().center();
  driver.DragAt(again, {again.x - 620, again.y}, 30);
  driver.Step(60);
  EXPECT_EQ(shell->StripX(), 0) << "the battle page";
  EXPECT_NEAR(content->anchoredPosition().y, scrolled, 1) << "the list did not move";
  EXPECT_FALSE(panel->dropdownShown()) << "the drag clicked no card";
}

// A tap through the hit test on a collection card, outside the menu
// tutorial, opens its dropdown and leaves it open: the panel's own snap is
// not a scroll, and the tile stays in the collection's view.
TEST_F(DeckPageTest, ATappedCollectionCardKeepsItsDropdownAndStaysInView) {
  for (const char* id : {"unit_gnomies", "unit_cobra", "unit_nurse", "unit_mana_pool", "unit_cyborc", "unit_fire_dragon",
                         "unit_bolt", "unit_ice"})
    if (w.flow->resources().GetUnitIndex(id) >= 0) Give(id);
  mtd::test::UiDriver driver(w.world.runtime);
  driver.Step(2);
  ui::RectTransform* viewport = nullptr;
  for (auto* rt : canvas->GetComponentsInChildren<ui::RectTransform>(true))
    if (rt->gameObject().name == "Viewport") viewport = rt;
  ASSERT_NE(viewport, nullptr);
  ui::RectTransform* dropdown = nullptr;
  for (auto* rt : canvas->GetComponentsInChildren<ui::RectTransform>(true))
    if (rt->gameObject().name == "InfoUsePanel") dropdown = rt;
  ASSERT_NE(dropdown, nullptr);
  // The first tile in view and the lowest one in view (whose snap moves the list most).
  std::vector<CardInfoDisplay*> inView;
  for (CardInfoDisplay* tile : panel->currentUnitCards())
    if (viewport->ScreenRect().Contains(ui::Rt(tile->gameObject()).ScreenRect().center())) inView.push_back(tile);
  ASSERT_GE(inView.size(), 5u);
  for (CardInfoDisplay* tile : {inView.front(), inView.back()}) {
    SCOPED_TRACE(tile->modelIndex());
    panel->HideDropdown();
    driver.Step(2);
    const ui::Rect view = viewport->ScreenRect();
    driver.TapAt(ui::Rt(tile->gameObject()).ScreenRect().center());
    driver.Step(30);
    EXPECT_TRUE(panel->dropdownShown());
    EXPECT_EQ(panel->currentCardInfoDisplay(), tile);
    const ui::Rect after = ui::Rt(tile->gameObject()).ScreenRect();
    EXPECT_GE(after.yMin(), view.yMin() - 1);
    EXPECT_LE(after.yMax(), view.yMax() + 1);
    // The dropdown sits at the tile, not where the tile was before a jump.
    EXPECT_LT(std::abs(dropdown->ScreenRect().center().y - after.center().y), after.height)
        << "dropdown at " << dropdown->ScreenRect().center().y << ", tile at " << after.center().y;
  }
}

// The Emotes tab through the hit test: the emoji page sits under the tab row,
// so the other tabs still take taps, and its CLOSE is in sight and goes back
// to the units tab.
TEST_F(DeckPageTest, TheEmotesTabLeavesTheTabsTappableAndItsCloseGoesBackToTheUnits) {
  // The page again, with the emoji page in an overlay as the menu has it.
  platform::engine::Object::Destroy(canvas);
  w.world.runtime.Step(0);
  canvas = ui::CreateUiObject("Canvas");
  canvasRef = canvas;
  canvas->AddComponent<ui::Canvas>();
  auto* home = ui::CreateUiObject("Overlays", &ui::Rt(*canvas));
  ui::Rt(*home).Stretch();
  auto* emojis = home->AddComponent<client::EmojiDeckManager>();
  emojis->Build(ui::Rt(*home), [] {});
  panel = BuildDeckPage(w.world.runtime, [this] { return w.flow.get(); }, ui::Rt(*canvas), deck, emojis);
  panel->emojiPageHome = &ui::Rt(*home);
  deck.Initialize();
  mtd::test::UiDriver driver(w.world.runtime);
  driver.Step(2);
  const std::string page = "Canvas/DeckBuildingPanel/DeckPage/";
  auto shown = [&](const std::string& path) { return driver.Find(path) && driver.Find(path)->activeInHierarchy(); };
  ASSERT_TRUE(driver.Tap(page + "Tabs/EmotesTab"));
  driver.Step(2);
  ASSERT_TRUE(shown(page + "EmojiDeckPage"));
  EXPECT_FALSE(shown(page + "Loadout"));
  // The units tab beneath takes the tap.
  ASSERT_TRUE(driver.Tap(page + "Tabs/UnitsTab"));
  driver.Step(2);
  EXPECT_TRUE(shown(page + "Loadout"));
  EXPECT_FALSE(shown("Canvas/Overlays/EmojiDeckPage"));
  // Again, and out by the page's own CLOSE, inside the screen and above the bar's reach.
  ASSERT_TRUE(driver.Tap(page + "Tabs/EmotesTab"));
  driver.Step(2);
  const auto close = driver.State(page + "EmojiDeckPage/CloseButton");
  ASSERT_TRUE(close.has_value());
  EXPECT_GT(close->screenRect.yMin(), 0);
  ASSERT_TRUE(driver.Tap(page + "EmojiDeckPage/CloseButton"));
  driver.Step(2);
  EXPECT_TRUE(shown(page + "Loadout")) << "the tab is not left empty";
  EXPECT_TRUE(shown(page + "Collection"));
}

TEST_F(DeckPageTest, TheSortCycleRedrawsTheSameTilesInEachOrder) {
  const int32_t tiles = panel->tilesCreated();
  ASSERT_EQ(panel->currentUnitCards().size() + panel->currentNotFoundUnitCards().size(), deck.unitCardData.size());
  auto* sort = FindButton("SortUnitButton");
  auto label = [&] { return TextOf(sort->gameObject(), "Label"); };
  EXPECT_EQ(label(), "BY ARENA");
  auto keysInOrder = [&](auto key) {
    std::vector<std::pair<int32_t, int32_t>> seen;  // (key, model index) of the not-found grid, in grid order
    for (auto* t : panel->currentNotFoundUnitCards()) seen.push_back({key(deck.unitCardData.at(t->modelIndex())), t->modelIndex()});
    return std::is_sorted(seen.begin(), seen.end());
  };
  EXPECT_TRUE(keysInOrder([](const CardData& c) { return c.trophyLevel; }));
  sort->Press();
  EXPECT_EQ(label(), "BY RARITY");
  EXPECT_TRUE(keysInOrder([](const CardData& c) { return static_cast<int32_t>(c._RARITY); }));
  EXPECT_EQ(deck.unitCardData.at(panel->currentNotFoundUnitCards().front()->modelIndex())._RARITY, core::Rarity::Common);
  sort->Press();
  EXPECT_EQ(label(), "BY LEVEL");
  EXPECT_TRUE(keysInOrder([](const CardData& c) { return c._RANK; }));
  sort->Press();
  EXPECT_EQ(label(), "BY ARENA");
  EXPECT_TRUE(keysInOrder([](const CardData& c) { return c.trophyLevel; }));
  // Grid order is sibling order: the pool's tiles are reused from the front.
  const auto& grid = panel->currentNotFoundUnitCards();
  for (size_t i = 1; i < grid.size(); ++i)
    EXPECT_LT(grid[i - 1]->gameObject().transform().GetSiblingIndex(), grid[i]->gameObject().transform().GetSiblingIndex());
  EXPECT_EQ(panel->tilesCreated(), tiles);
  EXPECT_EQ(TextOf(*canvas, "UnitCount"),
            fmt::format("{}/{}", panel->currentUnitCards().size(), deck.unitCardData.size()));
}

TEST_F(DeckPageTest, UseOnAUnitInTheDeckIsRefusedWithTheErrorTextAndLiftsNothing) {
  auto& inDeck = Give("unit_archer");
  Tap(panel->FoundTileOf(inDeck.ModelIndex, true));
  ASSERT_TRUE(panel->dropdownShown());
  EXPECT_TRUE(panel->useButtonGrey());
  const auto& message = FloatingTextManager::Of(w.world.runtime).Message(FloatingTextName::ALREADYINDECK);
  const int before = message.shows;
  Use().Press();
  EXPECT_EQ(message.shows, before + 1);
  EXPECT_EQ(message.text, "Already in deck");
  EXPECT_FALSE(panel->IsSelectionProcessActive());
}

TEST_F(DeckPageTest, UseThenSlotTwoReplacesTheSlotSavesOnceAndPutsTheTileBack) {
  auto& gnome = Give("unit_gnomies");
  CardInfoDisplay* tile = panel->FoundTileOf(gnome.ModelIndex, true);
  auto* grid = ui::Rt(tile->gameObject()).parentRect();
  const int sibling = tile->gameObject().transform().GetSiblingIndex();
  const size_t sends = DeckSends();
  Tap(tile);
  EXPECT_FALSE(panel->useButtonGrey());
  Use().Press();
  EXPECT_TRUE(panel->IsSelectionProcessActive());
  EXPECT_NE(ui::Rt(tile->gameObject()).parentRect(), grid);  // lifted over the collection
  w.Run(0.5);
  EXPECT_NE(ui::Rt(panel->deckCard(0)->gameObject()).localRotation(), 0.0f);  // the deck shakes
  Tap(panel->deckCard(2));
  Settle();
  EXPECT_EQ(DeckSends(), sends + 1);
  EXPECT_EQ(user->ConnectionDecks[0].units[2], "unit_gnomies");
  EXPECT_EQ(panel->deckCard(2)->modelIndex(), gnome.ModelIndex);
  EXPECT_EQ(ui::Rt(tile->gameObject()).parentRect(), grid);
  EXPECT_EQ(tile->gameObject().transform().GetSiblingIndex(), sibling);
  EXPECT_EQ(ui::Rt(panel->deckCard(0)->gameObject()).localRotation(), 0.0f);
  w.Run(0.3);
  EXPECT_FALSE(panel->IsSelectionProcessActive());
  Settle();
  EXPECT_EQ(DeckSends(), sends + 1);

  // The edit is the backend's: a new start signs in again and the next
  // menu load draws it.
  w.NewController();
  w.flow->Start();
  w.Wait([&] { return w.flow->menuFlow().menuLoads > 0; });
  Rebuild();
  EXPECT_EQ(panel->deckCard(2)->modelIndex(), w.flow->resources().GetUnitIndex("unit_gnomies"));
}

TEST_F(DeckPageTest, UseThenAnotherTileOpensItsDropdownAfterTheClose) {
  Give("unit_archer");
  auto& gnome = Give("unit_gnomies");
  Tap(panel->FoundTileOf(gnome.ModelIndex, true));
  Use().Press();
  w.Run(0.3);
  Tap(panel->FoundTileOf(Unit("unit_archer").ModelIndex, true));
  EXPECT_FALSE(panel->dropdownShown());
  w.Run(0.25);
  EXPECT_TRUE(panel->dropdownShown());
  EXPECT_EQ(panel->currentCardInfoDisplay(), panel->FoundTileOf(Unit("unit_archer").ModelIndex, true));
}

TEST_F(DeckPageTest, AUnitSortCancelsTheSelectionAHeroSortDoesNot) {
  auto& gnome = Give("unit_gnomies");
  Tap(panel->FoundTileOf(gnome.ModelIndex, true));
  Use().Press();
  FindButton("SortHeroButton")->Press();
  EXPECT_TRUE(panel->IsSelectionProcessActive());
  FindButton("SortUnitButton")->Press();
  w.Run(0.2);
  EXPECT_FALSE(panel->IsSelectionProcessActive());
  const size_t sends = DeckSends();
  Tap(panel->deckCard(1));  // no longer a placement
  Settle();
  EXPECT_EQ(DeckSends(), sends);
}

TEST_F(DeckPageTest, CopyLabelsTheDeckAndTheCriticalDamageShowsThePlayersValue) {
  deck.SwitchDeck(2);
  FindButton("CopyPasteButton")->Press();
  FindButton("CopyButton")->Press();
  EXPECT_EQ(TextOf(FindButton("CopyButton")->gameObject(), "Label"), "DECK 3");
  EXPECT_EQ(TextOf(*canvas, "CritDamageText"), fmt::format("{}%", user->CriticalDamage));
}

// ---- card marks ----

TEST_F(DeckPageTest, AMarkClearedByATapStaysClearedAfterARestart) {
  Record("unit_archer").Pieces = 100000;  // enough for the next level
  Rebuild();
  auto& archer = Unit("unit_archer");
  ASSERT_TRUE(archer.isJustUpgradable);
  ASSERT_EQ(panel->notifications()->unitUpgradeableCount, 1);
  EXPECT_TRUE(panel->FoundTileOf(archer.ModelIndex, true)->badge().green->activeSelf());
  const std::string stored = w.world.runtime.settings().GetString(kNotificationDataKey);
  EXPECT_NE(stored.find("\"isJustUpgradable\":true"), std::string::npos) << stored;

  Tap(panel->FoundTileOf(archer.ModelIndex, true));
  EXPECT_EQ(panel->notifications()->unitUpgradeableCount, 0);
  EXPECT_FALSE(panel->FoundTileOf(archer.ModelIndex, true)->badge().green->activeSelf());

  // The card is marked again as the restart configures it; the stored
  // cleared mark wins.
  Rebuild();
  EXPECT_EQ(panel->notifications()->unitUpgradeableCount, 0);
  EXPECT_FALSE(Unit("unit_archer").isJustUpgradable);
}

TEST_F(DeckPageTest, UnreadableOrStaleStoredMarksAreLoggedDroppedAndReplaced) {
  auto& settings = w.world.runtime.settings();
  Record("unit_archer").Pieces = 1;  // found
  settings.SetString(kNotificationDataKey, "{not json");
  Rebuild();  // no crash, nothing loaded
  EXPECT_TRUE(panel->notifications()->loadedHolders().empty());
  settings.SetString(kNotificationDataKey,
                     R"([{"modelIndex":9999,"isUnit":true,"isJustUpgradable":true,"isNewCard":true},)"
                     R"({"modelIndex":"x"},)"
                     R"({"modelIndex":)" + std::to_string(Unit("unit_archer").ModelIndex) +
                         R"(,"isUnit":true,"isJustUpgradable":false,"isNewCard":true}])");
  Rebuild();
  EXPECT_EQ(panel->notifications()->loadedHolders().size(), 2u);  // the unreadable one dropped
  EXPECT_EQ(panel->notifications()->unitNewCount, 1);             // the holder naming no card is not counted
  Tap(panel->FoundTileOf(Unit("unit_archer").ModelIndex, true));
  const auto holders = panel->notifications()->Holders();
  ASSERT_EQ(holders.size(), 1u);  // the next write has no stale holder
  EXPECT_FALSE(holders[0].isNewCard);
  EXPECT_EQ(settings.GetString(kNotificationDataKey).find("9999"), std::string::npos);
}

// ---- factions ----

class FactionPageTest : public DeckPageTest {
 protected:
  void Factions(bool enabled, int trophies) {
    auto& t = w.flow->resources().tables();
    t.Factions.clear();
    t.Factions["f_fire"] = {{}, "Fire", "", 1, "f_fire"};
    t.Factions["f_ice"] = {{}, "Ice", "", 3, "f_ice"};
    t.Factions["f_none"] = {{}, "Hidden", "", 0, "f_none"};
    t.FactionConfig.enabled = enabled;
    t.FactionConfig.pickedFactionId = "f_fire";
    t.FactionConfig.schedule = w.world.nowMs + 2500;
    user->Trophy = user->HighestTrophy = trophies;
    Record("unit_archer").factionId = "f_fire";
    Record("unit_bolt").factionId = "f_ice";
    Record("unit_archer").Pieces = Record("unit_bolt").Pieces = 1;  // found
    Rebuild();
  }
  bool Shown(const std::string& name) {
    for (auto* rt : canvas->GetComponentsInChildren<ui::RectTransform>(true))
      if (rt->gameObject().name == name) return rt->gameObject().activeInHierarchy();
    return false;
  }
  size_t Syncs() const { return w.world.backend->CountRequests("/api/user/sync/faction-config"); }
};

TEST_F(FactionPageTest, TheSummaryAndTheFilterRowFollowTheSwitchAndTheTrophies) {
  Factions(false, 500);
  EXPECT_FALSE(Shown("FactionAndCrit"));
  EXPECT_FALSE(Shown("FactionRow"));
  EXPECT_FALSE(panel->FoundTileOf(Unit("unit_archer").ModelIndex, true)->factionArrowShown());
  Factions(true, 199);
  EXPECT_TRUE(Shown("Locked"));
  EXPECT_FALSE(Shown("Unlocked"));
  EXPECT_FALSE(Shown("FactionRow"));
  Factions(true, 200);
  EXPECT_TRUE(Shown("Unlocked"));
  EXPECT_TRUE(Shown("FactionRow"));
  EXPECT_TRUE(Shown("FactionButton1"));
  EXPECT_FALSE(Shown("FactionButton2"));
  EXPECT_TRUE(Shown("FactionButton3"));  // by display index; index 0 has no button
  EXPECT_TRUE(panel->FoundTileOf(Unit("unit_archer").ModelIndex, true)->factionArrowShown());

  // A filter survives a re-sort.
  FindButton("FactionButton3")->Press();
  FindButton("SortUnitButton")->Press();
  for (auto* tile : panel->currentUnitCards())
    EXPECT_EQ(tile->gameObject().activeSelf(), deck.unitCardData.at(tile->modelIndex()).factionId == "f_ice");
  EXPECT_EQ(TextOf(*canvas, "UnitTitle"), "Ice");
}

TEST_F(FactionPageTest, APeriodEndingOnThePageSendsOneSyncAndRevealsAtTheNextArrival) {
  Factions(true, 250);
  const size_t syncs = Syncs();
  // The clock and the frames move together: the period ends after 2.5 s.
  auto run = [&](int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      w.world.nowMs += 50;
      w.world.runtime.Step(0.05f);
    }
  };
  run(2);
  EXPECT_NE(TextOf(*canvas, "FactionDurationText").find("<color=#FDDC26>"), std::string::npos);
  EXPECT_EQ(TextOf(*canvas, "FactionDurationText").find("<color=#FDDC26></color>"), std::string::npos);
  run(1);  // the tick after the end: an empty time, the sync 1 s later
  EXPECT_NE(TextOf(*canvas, "FactionDurationText").find("<color=#FDDC26></color>"), std::string::npos);
  EXPECT_EQ(Syncs(), syncs);
  run(1);
  Settle();
  EXPECT_EQ(Syncs(), syncs + 1);
  run(3);
  Settle();
  EXPECT_EQ(Syncs(), syncs + 1);  // the countdown stopped

  // The local backend answers with the period current now; the changed
  // configuration waits for the next arrival.
  EXPECT_TRUE(deck.IsReadyForFactionSwap());
  const auto& config = w.flow->resources().tables().FactionConfig;
  EXPECT_GT(config.schedule, w.world.nowMs);
  EXPECT_FALSE(config.pickedFactionId.empty());
  // Back to this fixture's own factions for the reveal.
  w.flow->resources().tables().FactionConfig.pickedFactionId = "f_fire";
  w.flow->resources().tables().FactionConfig.schedule = w.world.nowMs + 60'000;
  deck.OnDeckPageReached();
  w.Run(0.2);
  auto* reveal = panel->factionDisplayPanel();
  EXPECT_TRUE(reveal->shown());
  EXPECT_TRUE(reveal->isAnimationPlaying);
  w.Run(8.0);  // intro 2 s, the booster reel's 0.8 + 1.2 + 1.7 + 1 s
  EXPECT_EQ(reveal->reveals, 1);
  // The booster pin starts 1.4 s after the faction pin and stops it: the
  // faction pin is in its sixth swing then, the booster pin plays all seven.
  EXPECT_EQ(reveal->pinSwingsPlayed, 6 + FactionDisplayPanel::kPinSwings);
  EXPECT_TRUE(reveal->resultsShown());
  EXPECT_FALSE(reveal->isAnimationPlaying);
  EXPECT_EQ(reveal->factionReelIcons()[FactionDisplayPanel::kTargetIconIndex], "f_fire");
  deck.OnDeckPageReached();  // nothing waits now
  EXPECT_EQ(reveal->reveals, 1);
}

TEST_F(FactionPageTest, WithNoFactionsTheRevealIsSkippedAndThePageStillDraws) {
  Factions(true, 250);
  w.flow->resources().tables().Factions.clear();
  deck.readyForFactionSwap = true;
  deck.OnDeckPageReached();
  w.Run(3.0);
  EXPECT_FALSE(panel->factionDisplayPanel()->shown());
  EXPECT_EQ(panel->factionDisplayPanel()->reveals, 0);
  EXPECT_FALSE(Shown("FactionButton1"));
  EXPECT_FALSE(panel->currentUnitCards().empty());
}

TEST(FactionRevealTest, PinSwingsLengthenToAboutTwoSeconds) {
  float total = 0;
  for (int i = 1; i <= 7; ++i) total += FactionDisplayPanel::SwingSeconds(1.7f, 7, i);
  EXPECT_NEAR(FactionDisplayPanel::SwingSeconds(1.7f, 7, 1), 0.069f, 0.001f);
  EXPECT_NEAR(FactionDisplayPanel::SwingSeconds(1.7f, 7, 7), 0.486f, 0.001f);
  EXPECT_NEAR(total, 1.94f, 0.01f);
}

TEST_F(FactionPageTest, BelowTwoHundredNoRevealAndTheCardListKeepsItsHeight) {
  Factions(true, 250);
  user->HighestTrophy = 199;
  panel->factionDisplayPanel()->OpenPanel(true);
  EXPECT_FALSE(panel->factionDisplayPanel()->shown());

  std::vector<const CardData*> six;
  for (auto& [i, c] : deck.unitCardData) {
    if (six.size() == 6) break;
    c.isUnlocked = six.size() < 4;
    six.push_back(&c);
  }
  auto* list = panel->factionCardShowcasePanel();
  list->OpenPanel("icon", "Fire", six, true);
  EXPECT_EQ(list->countText(), "Found: 4/6");
  size_t shown = 0;
  for (auto* t : list->cards()) {
    if (!t->gameObject().activeSelf()) continue;
    ++shown;
    EXPECT_FALSE(t->button().interactable());
  }
  EXPECT_EQ(shown, 6u);
  const float height = list->panelHeight();
  list->ClosePanel();
  list->OpenPanel("icon", "Fire", six, true);
  EXPECT_EQ(list->panelHeight(), height);
}

}  // namespace
}  // namespace meta::economy
