// The card information panel over the real flow controller, the local
// backend and the deck page's manager: opening and its slide, the stat rows
// of a card, the critical damage row at the table's last ranks, the level,
// power-up and merge previews, the price that is spent, the count-up after
// an upgrade, and the cards the panel cannot draw in full.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "backend/lobby/resource_manager.h"
#include "backend/user/user_api_manager.h"
#include "battle/screen/tutorial_menu.h"
#include "client/quit_popup.h"
#include "client/client_screens.h"
#include "gui/screen_parts.h"
#include "core/assets/localization.h"
#include "core/client_manager.h"
#include "meta/economy/card_manager.h"
#include "meta/economy/deck_building_manager.h"
#include "menu/shell/arena_popups.h"
#include "menu/shell/ui_manager.h"
#include "menu/economy/unit_info_panel.h"
#include "platform/base/settings_store.h"
#include "platform/ui/rect_transform.h"
#include "tests/client/flow_world.h"
#include "tests/meta/economy/economy_doubles.h"
#include "tests/menu/shell/shell_doubles.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_driver.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_system.h"
#include "platform/render/atlas_file.h"
#include "battle/screen/battle_art.h"

namespace meta::economy {

using menu::economy::BuildUnitInfoPanel;
using menu::economy::UnitInfoPanel;
namespace {

UnitSpec Spec(const char* name, const char* kind, float specVal, float upgradeVal, int32_t upgradeValType = 0) {
  UnitSpec s;
  s.name = name;
  s.fieldValue = kind;
  s.specVal = specVal;
  s.upgradeVal = upgradeVal;
  s.upgradeValType = upgradeValType;
  s.specValType = 1;
  return s;
}

class UnitInfoPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::LocalizationManager::SetDeviceLanguage(language);
    auto& root = core::ClientManager::Boot(w.world.runtime, core::AppRole::Client);
    root.tutorialEnabled = false;
    client::AddEmptyScenes(w.world.runtime);
    w.SignUp();
    ASSERT_EQ(w.flow->menuFlow().menuLoads, 1);
    user = core::User::Instance();
    user->Trophy = 0;  // no faction row: the type row comes first
    core::Service<core::EconomyServices>::Provide(w.world.runtime, economy);
    archer = Hub().GetUnitIndex("unit_archer");
    ASSERT_EQ(Hub().GetUnitRarity("unit_archer"), core::Rarity::Common);
    w.world.runtime.settings().SetInt("tutorialChestCycleCompleted", 1);
    deck.Initialize();
    canvas = gui::parts::Canvas("CardCanvas", 30);
    panel = BuildUnitInfoPanel(w.world.runtime, [this] { return w.flow.get(); }, platform::ui::Rt(*canvas));
    deck.infoPanel = panel;
  }
  void TearDown() override {
    // The upgrade answers reach the deck manager, which goes before the world.
    if (w.flow) w.Wait([&] { return !w.flow->busy() && !w.flow->actions().busy(); });
    core::LocalizationManager::SetDeviceLanguage("en");
  }

  backend::lobby::ResourceManager& Hub() { return w.flow->resources(); }
  // The archer at `rank` with these stats, enough pieces and gold to upgrade, opened from the deck page.
  void OpenArcher(int32_t rank, std::vector<UnitSpec> specs, bool inDeck = false) {
    Hub().tables().UnitSpecList[archer] = std::move(specs);
    Hub().UnitCard(archer)->Rank = rank;
    Hub().UnitCard(archer)->Pieces = 100'000;
    user->Gold = 10'000'000;
    deck.SetBaseData();
    panel->OpenInfoPanel(deck.unitCardData.at(archer), inDeck);
    w.Run(0.25);
  }
  std::string Value(const char* row) const {
    const auto* r = panel->Row(row);
    return r ? r->value() : "<no row " + std::string(row) + ">";
  }

  const char* language = "en";
  client::FlowWorld w;
  CardManager cards{w.world.runtime, &core::User::Instance};
  DeckBuildingManager deck{w.world.runtime, cards, [this] { return w.flow.get(); }};
  std::shared_ptr<testing::RecordingEconomy> economy = std::make_shared<testing::RecordingEconomy>();
  core::User* user = nullptr;
  int32_t archer = -1;
  platform::engine::GameObject* canvas = nullptr;
  UnitInfoPanel* panel = nullptr;
};

TEST_F(UnitInfoPanelTest, OpensWithItsSlideAndRowsByTheValueRules) {
  UnitSpec base = Spec("damage", "radius", 100, 10), share = Spec("splash damage", "radius", 50, 5);
  base.is_base_damage = true;
  share.is_proportional_damage = true;
  UnitSpec none = Spec("stun", "single_value", 1, 1);
  none.specValType = 0;
  Hub().tables().UnitSpecList[archer] = {base, Spec("crit chance", "probability", 50, 10, 1), share, none};
  Hub().UnitCard(archer)->Rank = 1;  // d = 1
  deck.SetBaseData();
  panel->OpenInfoPanel(deck.unitCardData.at(archer), false);
  // Buttons stay off during the 0.18 s slide.
  EXPECT_TRUE(panel->isOpen());
  EXPECT_FALSE(panel->ButtonEnabled("CloseButton"));
  w.Run(0.2);
  EXPECT_TRUE(panel->ButtonEnabled("CloseButton"));
  EXPECT_EQ(panel->RarityText(), "COMMON");

  const auto rows = panel->ShownRows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0]->name(), "Type");
  EXPECT_EQ(rows[1]->name(), "Target");
  EXPECT_EQ(rows.back()->name(), "Critical Damage");  // moved to the end
  EXPECT_EQ(Value("Damage"), "110");
  EXPECT_EQ(panel->Row("Damage")->increase(), "+10");
  EXPECT_EQ(Value("Crit Chance"), "55%");
  EXPECT_EQ(Value("Splash Damage"), "60");  // floor(55 x 110 / 100)
  EXPECT_EQ(panel->Row("Splash Damage")->increase(), "+12");
  EXPECT_EQ(Value("Stun"), "None");
  EXPECT_EQ(panel->Row("Stun")->increase(), "NONE");

  panel->CloseInfoPanel();
  w.Run(0.2);
  EXPECT_FALSE(panel->isOpen());
}

// With the game's art each row's picture is one the atlas holds (an unknown
// name draws a white square): the type, the target, each statistic by its
// kind and the critical damage.
TEST_F(UnitInfoPanelTest, EveryRowDrawsAPictureOfTheShippedArt) {
  auto& sprites = platform::ui::UiSystem::Of(w.world.runtime).sprites();
  ASSERT_TRUE(platform::render::LoadAtlasFile(
      sprites, test_support::SourcePath(std::string("data/") + battle::screen::kArtCatalogue), "art"));
  UnitSpec base = Spec("damage", "radius", 100, 10);
  base.is_base_damage = true;
  UnitSpec speed = Spec("attack speed", "interval", 1, 0);
  speed.icon = 1;
  OpenArcher(1, {base, speed});
  const auto rows = panel->ShownRows();
  ASSERT_GE(rows.size(), 4u);
  std::set<std::string> pictures;
  for (const auto* row : rows) {
    EXPECT_TRUE(sprites.Has(row->picture())) << row->name() << " \"" << row->picture() << "\"";
    pictures.insert(row->picture());
  }
  EXPECT_EQ(pictures.size(), rows.size()) << "each row a picture of its own";
}

// The previews' steps and the awakenings' locks are drawn marks, not plain
// boxes: every step of the power-up and merge buttons, and a padlock over
// each locked awakening of a low card.
TEST_F(UnitInfoPanelTest, TheStepsAndLocksAreDrawnMarks) {
  auto& sprites = platform::ui::UiSystem::Of(w.world.runtime).sprites();
  OpenArcher(1, {Spec("damage", "radius", 100, 10)});
  const std::string step = battle::screen::MenuMarkSprite(sprites, battle::screen::MenuMark::Step);
  const std::string lock = battle::screen::MenuMarkSprite(sprites, battle::screen::MenuMark::Lock);
  int steps = 0, padlocks = 0;
  for (auto* image : canvas->GetComponentsInChildren<platform::ui::Image>(true)) {
    const std::string& name = image->gameObject().name;
    if (name.starts_with("Mark")) {
      ++steps;
      EXPECT_EQ(image->sprite(), step) << name;
    } else if (name == "Padlock") {
      EXPECT_EQ(image->sprite(), lock);
      if (image->gameObject().transform().parent()->gameObject().activeSelf()) ++padlocks;
    }
  }
  EXPECT_EQ(steps, 11) << "five power-up steps and six merge steps";
  EXPECT_EQ(padlocks, 2) << "a level-1 card has both awakenings locked";
}

// A row's value, its increase and its preview sit side by side inside the
// row: none is drawn over another.
TEST_F(UnitInfoPanelTest, ARowsValueIncreaseAndPreviewDoNotOverlap) {
  OpenArcher(1, {Spec("damage", "radius", 100, 10)});
  const auto rows = panel->ShownRows();
  ASSERT_FALSE(rows.empty());
  auto& row = rows.front()->gameObject().transform();
  std::map<std::string, platform::ui::Rect> rects;
  for (int i = 0; i < row.childCount(); ++i) {
    auto& child = row.GetChild(i)->gameObject();
    rects[child.name] = platform::ui::Rt(child).ScreenRect();
  }
  ASSERT_TRUE(rects.count("Value") && rects.count("Increase") && rects.count("Preview"));
  const platform::ui::Rect whole = platform::ui::Rt(rows.front()->gameObject()).ScreenRect();
  EXPECT_LE(rects["Name"].xMax(), rects["Value"].x + 1);
  EXPECT_LE(rects["Value"].xMax(), rects["Increase"].x);
  EXPECT_LE(rects["Increase"].xMax(), rects["Preview"].x);
  EXPECT_LE(rects["Preview"].xMax(), whole.xMax() + 0.5f);
}

TEST_F(UnitInfoPanelTest, AnEventCapBelowTheStartingLevelLowersFlatStatsOnly) {
  Hub().tables().GameModeChallengeEvents["cup"].GameModeEventCardLevelCap = 0;  // d = -1 for a Common card
  Hub().tables().UnitSpecList[archer] = {Spec("damage", "radius", 100, 10), Spec("crit chance", "probability", 50, 10, 1)};
  deck.SetBaseData();
  panel->OpenInfoPanelOutsideDeckBuilding(deck.unitCardData.at(archer), "cup");
  w.Run(0.25);
  EXPECT_EQ(Value("Damage"), "90");
  EXPECT_EQ(Value("Crit Chance"), "50%");
  EXPECT_EQ(panel->PiecesText(), "0/0");
  EXPECT_FALSE(panel->ButtonShown("LevelButton"));
  for (const char* b : {"UpgradeButton", "UseButton", "SummonButton", "NextButton", "PreviousButton"})
    EXPECT_FALSE(panel->ButtonShown(b)) << b;
}

TEST_F(UnitInfoPanelTest, TheCriticalDamageRowReadsOnlyRanksTheTableHas) {
  // The game's table: 12 steps. One entry fewer: 11 steps, the last rank one lower.
  for (const bool shortTable : {false, true}) {
    SCOPED_TRACE(shortTable ? "11 steps" : "12 steps");
    if (shortTable) {
      Hub().tables().CardManager.CardRankUpgradeGoldCosts.pop_back();
      Hub().tables().CardManager.CardRankUpgradePieceCosts.pop_back();
    }
    const int32_t top = cards.MaxRank();
    ASSERT_EQ(top, shortTable ? 11 : 12);
    OpenArcher(top - 1, {Spec("damage", "radius", 100, 10)});
    ASSERT_NE(panel->Row("Critical Damage"), nullptr);
    // No rank after the next to grant more: the level preview leaves the row white.
    panel->OnUnitLevelIncreasePressed();
    EXPECT_EQ(panel->LevelButtonText(), std::to_string(top + 1));
    EXPECT_EQ(panel->Row("Critical Damage")->value(),
              "+" + std::to_string(cards.GetCriticalDamageReward(top - 1, core::Rarity::Common)) + "%");
    OpenArcher(top, {Spec("damage", "radius", 100, 10)});
    EXPECT_EQ(panel->Row("Critical Damage"), nullptr);
    EXPECT_EQ(panel->PriceText(), "MAX");
    panel->OnUnitLevelIncreasePressed();  // nothing to preview at the top
    EXPECT_EQ(panel->LevelButtonText(), std::to_string(top + 1));
  }
}

TEST_F(UnitInfoPanelTest, PreviewsStepAndWrap) {
  UnitSpec damage = Spec("damage", "radius", 100, 10);
  damage.powerUpVal = 5;
  damage.mergeVal = 2;
  OpenArcher(10, {damage});
  const auto* row = panel->Row("Damage");
  ASSERT_NE(row, nullptr);
  std::vector<std::string> levels;
  for (int i = 0; i < 3; ++i) {
    panel->OnUnitLevelIncreasePressed();
    levels.push_back(panel->LevelButtonText());
    if (i == 0) {
      EXPECT_EQ(row->preview(), "+10");
    }
  }
  EXPECT_EQ(levels, (std::vector<std::string>{"12", "13", "11"}));
  EXPECT_EQ(row->currentLevelSum, 0);
  EXPECT_EQ(row->preview(), "");

  // Level and power-up add up; the level back at the card's own leaves the power-up part.
  panel->OnUnitLevelIncreasePressed();
  panel->OnManaPowerUpPressed();
  EXPECT_EQ(row->preview(), "+15");
  panel->OnUnitLevelIncreasePressed();
  panel->OnUnitLevelIncreasePressed();
  EXPECT_EQ(row->currentLevelSum, 0);
  EXPECT_EQ(row->preview(), "+5");
  for (int i = 0; i < 4; ++i) panel->OnManaPowerUpPressed();
  EXPECT_EQ(panel->ShownMarks(true), 1);
  EXPECT_EQ(row->currentManaSum, 0);
  for (int i = 0; i < 6; ++i) panel->OnMergeIncreasePressed();
  EXPECT_EQ(panel->ShownMarks(false), 1);
  EXPECT_EQ(row->currentMergeSum, 0);
  EXPECT_EQ(row->preview(), "");
  EXPECT_EQ(row->increase(), "+10");  // the next level's increase is back
}

TEST_F(UnitInfoPanelTest, AnXFactorMergeMultiplies) {
  UnitSpec targets = Spec("targets", "radius", 10, 0);
  targets.mergeVal = 1;
  targets.mergeValType = 2;
  targets.is_xfactor_increase = true;
  OpenArcher(0, {targets});
  panel->OnMergeIncreasePressed();
  EXPECT_EQ(panel->Row("Targets")->preview(), "+10");
}

TEST_F(UnitInfoPanelTest, TheShownPriceIsTheSpentPrice) {
  cards.slashCashActive = true;
  cards.slashClashDiscountAmount = 10;
  Hub().tables().CardManager.CardRankUpgradeGoldCosts[0][0] = 55;
  OpenArcher(0, {Spec("damage", "radius", 100, 10)});
  EXPECT_EQ(panel->PriceText(), "49");
  // The upgrade button's own label shows it.
  EXPECT_EQ(client::TextAt("UnitInfoPanel/MainPanel/UpgradeButton/Label"), "49");
  const int32_t gold = user->Gold;
  panel->OnUpgradeButtonClicked();
  EXPECT_EQ(gold - user->Gold, 49);
  EXPECT_EQ(panel->currentCardData()._RANK, 1);
}

TEST_F(UnitInfoPanelTest, AnUpgradeCountsTheChangedRowsUp) {
  OpenArcher(0, {Spec("damage", "radius", 100, 10), Spec("range", "radius", 3, 0)});
  panel->OnUpgradeButtonClicked();
  EXPECT_EQ(Hub().UnitCard(archer)->Rank, 1);
  EXPECT_EQ(panel->LevelButtonText(), "2");
  EXPECT_FALSE(panel->ButtonEnabled("UpgradeButton"));  // until the count-up ends
  w.Run(0.3);
  const int mid = std::stoi(Value("Damage"));
  EXPECT_GT(mid, 100);
  EXPECT_LT(mid, 110);
  EXPECT_EQ(Value("Range"), "3");  // unchanged rows do not count
  w.Run(0.5);
  EXPECT_EQ(Value("Damage"), "110");
  EXPECT_TRUE(panel->ButtonEnabled("UpgradeButton"));
  // A second upgrade first completes a running count-up.
  panel->OnUpgradeButtonClicked();
  w.Run(0.1);
  panel->OnUpgradeButtonClicked();
  EXPECT_EQ(Hub().UnitCard(archer)->Rank, 3);
  w.Run(0.7);
  EXPECT_EQ(Value("Damage"), "130");
}

// An upgrade of an awakeable unit to level 9 or 11 announces the ability it
// unlocks over the panel; other levels and other units announce nothing.
TEST_F(UnitInfoPanelTest, AnUpgradeToAnAbilityLevelOpensTheAbilityUnlockedPopup) {
  auto* popup = panel->abilityPopup();
  ASSERT_TRUE(popup);
  struct Case {
    int32_t rank;  // before the upgrade (the level shown is one more)
    bool awakeable, shown;
  } cases[] = {{7, true, true}, {8, true, false}, {9, true, true}, {7, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rank << (c.awakeable ? " awakeable" : ""));
    popup->gameObject().SetActive(false);
    Hub().tables().Units[static_cast<size_t>(archer)]->model.is_awakeable = c.awakeable;
    OpenArcher(c.rank, {Spec("damage", "radius", 100, 10)});
    EXPECT_FALSE(popup->shown()) << "opening announces nothing";
    panel->OnUpgradeButtonClicked();
    w.Run(0.8);
    EXPECT_EQ(popup->shown(), c.shown);
  }
}

// A statistic that grows by a percentage counts up to the value the panel
// shows when opened again at the new level, not to its start plus the
// percentage's number.
TEST_F(UnitInfoPanelTest, APercentRowCountsUpToTheValueTheReopenedPanelShows) {
  OpenArcher(0, {Spec("damage", "radius", 30, 10, 1)});
  EXPECT_EQ(Value("Damage"), "30");
  panel->OnUpgradeButtonClicked();
  w.Run(0.8);
  const std::string counted = Value("Damage");
  EXPECT_EQ(counted, "33");
  panel->OpenInfoPanel(deck.unitCardData.at(archer), false);
  w.Run(0.25);
  EXPECT_EQ(Value("Damage"), counted);
}

class CommaCultureTest : public UnitInfoPanelTest {
 public:
  CommaCultureTest() { language = "de"; }
};

TEST_F(CommaCultureTest, ACountUpKeepsTheDecimalsOfItsIncrease) {
  OpenArcher(0, {Spec("range", "radius", 10, 1.5f)});
  EXPECT_EQ(panel->Row("Range")->increase(), "+1,5");
  panel->OnUpgradeButtonClicked();
  w.Run(0.3);
  EXPECT_NE(Value("Range").find(','), std::string::npos) << Value("Range");
  w.Run(0.5);
  EXPECT_EQ(Value("Range"), "11,50");
}

// The menu's shared shine runs over the card panel's full piece bar and its
// shining value rows; the first eight rows start hidden, as the menu's first
// frame leaves them.
TEST_F(UnitInfoPanelTest, TheMenusSharedShineRunsOverTheFullBarAndTheShiningRows) {
  auto* shell = w.world.runtime.CreateGameObject("UIManager")->AddComponent<menu::shell::UIManager>();
  shell->Build();
  shell->SetShineTargets(panel, nullptr);
  w.Run(0.1);
  for (const auto* row : panel->ValueRows(menu::shell::UIManager::kShineValueRows))
    EXPECT_FALSE(row->gameObject().activeSelf());
  OpenArcher(1, {Spec("damage", "radius", 100, 10), Spec("crit chance", "probability", 50, 10, 1)});
  auto location = [](const platform::engine::GameObject& go) {
    const auto* image = go.GetComponent<platform::ui::Image>();
    const auto& m = image ? image->sharedMaterial() : nullptr;
    return m && m->HasProperty(platform::ui::Image::kShineProperty) ? m->GetFloat(platform::ui::Image::kShineProperty)
                                                                     : -99.0f;
  };
  const platform::engine::GameObject* fill = nullptr;
  for (auto* image : platform::engine::Object::FindObjectsOfType<platform::ui::Image>())
    if (image->gameObject().name == "Fill" && image->type == platform::ui::Image::Type::Filled &&
        client::ObjectPath(image->gameObject()).find("UnitInfoPanel/") != std::string::npos)
      fill = &image->gameObject();
  ASSERT_TRUE(fill);
  std::vector<const platform::engine::GameObject*> shining;
  for (const auto* row : panel->ShownRows())
    if (location(row->gameObject()) > -99) shining.push_back(&row->gameObject());
  const float bar = location(*fill);
  ASSERT_GT(bar, -99) << "the full bar carries the shine";
  ASSERT_FALSE(shining.empty()) << "an upgradable row carries the shine";
  const float row = location(*shining.front());
  w.Run(0.3);
  EXPECT_NE(location(*fill), bar) << "the bar's shine moves";
  EXPECT_NE(location(*shining.front()), row) << "the row's shine moves";
}

TEST_F(UnitInfoPanelTest, CardsItCannotDrawInFullOpenWithoutStatRows) {
  Hub().tables().UnitSpecList[archer] = {Spec("damage", "radius", 100, 10)};
  deck.SetBaseData();
  CardData odd = deck.unitCardData.at(archer);
  odd._RARITY = static_cast<core::Rarity>(7);
  panel->OpenInfoPanel(odd, false);
  w.Run(0.25);
  EXPECT_TRUE(panel->isOpen());
  EXPECT_EQ(panel->RarityText(), "COMMON");
  EXPECT_TRUE(panel->ShownRows().empty());

  Hub().tables().UnitSpecList.erase(archer);
  panel->OpenInfoPanel(deck.unitCardData.at(archer), false);
  w.Run(0.25);
  EXPECT_TRUE(panel->ShownRows().empty());
}

// The faction screens' one call the panel leads to.
struct RecordingFactionScreens final : FactionScreens {
  void SetFactionButtonsActive(bool, bool) override {}
  void InitializeFactionPanel(const core::lobby::FactionData&, const battle::units::FactionSkillData&) override {}
  void SetFactionButtons(const std::map<std::string, core::lobby::FactionData>&, const std::string&) override {}
  void SetFactionDurationText(int64_t) override {}
  void RedrawFactionArrows() override {}
  void StartFactionDeterminingProcess() override {}
  void OpenFactionShowcase(const std::string& factionId, const std::string&, const std::vector<const CardData*>& list,
                           bool) override {
    opened.push_back(factionId);
    cards = list.size();
  }
  void ToggleDeckButtonNotif(bool) override {}
  std::vector<std::string> opened;
  size_t cards = 0;
};

TEST_F(UnitInfoPanelTest, TheFactionRowOpensTheFactionsCardList) {
  RecordingFactionScreens screens;
  deck.factionScreens = &screens;
  user->Trophy = 200;  // the faction row comes first
  OpenArcher(1, {Spec("Damage", "damage", 10, 2)});
  const std::string row = "CardCanvas/UnitInfoPanel/MainPanel/Specs/Row0";
  ASSERT_TRUE(client::IsShown(row));
  ASSERT_TRUE(client::PressButton(row));
  const std::string faction = deck.unitCardData.at(archer).factionId;
  ASSERT_FALSE(faction.empty());
  EXPECT_EQ(screens.opened, std::vector<std::string>{faction});
  EXPECT_GE(screens.cards, 1u) << "the archer among its faction's cards";
  deck.factionScreens = nullptr;
}

// Before the first chest cycle the buttons stay off only while the menu
// tutorial runs in the scene to enable them one by one; without it a tapped
// card's panel is usable: its close answers a tap at its centre, and Escape
// closes the panel before it asks to quit.
TEST_F(UnitInfoPanelTest, BeforeTheFirstChestCycleOnlyARunningMenuTutorialHoldsTheButtons) {
  w.world.runtime.settings().DeleteKey("tutorialChestCycleCompleted");
  mtd::test::UiDriver driver(w.world.runtime);
  const char* closePath = "CardCanvas/UnitInfoPanel/MainPanel/CloseButton";
  OpenArcher(0, {Spec("damage", "radius", 100, 10)});
  for (const char* b : {"CloseButton", "UpgradeButton", "LevelButton", "PowerUpButton"})
    EXPECT_TRUE(panel->ButtonEnabled(b)) << b;
  ASSERT_TRUE(driver.Tap(closePath));
  w.Run(0.25);
  EXPECT_FALSE(panel->isOpen());

  auto* quit = w.world.runtime.CreateGameObject("QuitPopup")->AddComponent<client::QuitPopup>();
  quit->Build();
  OpenArcher(0, {Spec("damage", "radius", 100, 10)});
  EXPECT_TRUE(client::OnBackKey(quit, nullptr));
  w.Run(0.25);
  EXPECT_FALSE(panel->isOpen());
  EXPECT_FALSE(quit->shown());
  client::OnBackKey(quit, nullptr);
  EXPECT_TRUE(quit->shown());
  quit->Close();

  menu::shell::testing::IdleTutorialMenu menu;
  menu::shell::testing::NewPlayerTutorialFlow flow;
  menu::shell::testing::SilentTutorialAnalytics analytics;
  w.world.runtime.CreateGameObject("MainMenuTutorialManager")
      ->AddComponent<battle::screen::MainMenuTutorialManager>(&menu, &flow, &analytics);
  OpenArcher(0, {Spec("damage", "radius", 100, 10)});
  for (const char* b : {"CloseButton", "UpgradeButton", "UseButton", "LevelButton", "PowerUpButton"})
    EXPECT_FALSE(panel->ButtonEnabled(b)) << b;
  ASSERT_TRUE(driver.Tap(closePath));
  w.Run(0.25);
  EXPECT_TRUE(panel->isOpen());
  // The tutorial's own step turns the close button on.
  panel->TutorialButtonToggle(true, 1);
  ASSERT_TRUE(driver.Tap(closePath));
  w.Run(0.25);
  EXPECT_FALSE(panel->isOpen());

  // A returning player whose install lost the key: the backend's tutorial progress brings it back.
  w.flow->menuFlow().TutorialProgressLog(600);
  w.Wait([&] { return user->TutorialProgressState == 600; });
  w.world.runtime.settings().DeleteKey("tutorialChestCycleCompleted");
  backend::user::UserAPIManager api{*w.world.http};
  EXPECT_EQ(w.world.Await(api.UserLogin(false)), nlohmann::json(true));
  EXPECT_EQ(w.world.runtime.settings().GetInt("tutorialChestCycleCompleted"), 1);
  panel->OpenInfoPanel(deck.unitCardData.at(archer), false);
  w.Run(0.25);
  EXPECT_TRUE(panel->ButtonEnabled("CloseButton"));
}

}  // namespace
}  // namespace meta::economy
