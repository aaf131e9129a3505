// The arena, new-arena and ability popups: the unlock rows by count, the
// last arena without modifiers, the card slots units first, and the two
// ability levels.
#include "menu/shell/arena_popups.h"

#include <gtest/gtest.h>

#include "backend/lobby/lobby_tables.h"
#include "backend/lobby/resource_manager.h"
#include "battle/screen/tooltip.h"
#include "core/assets/art_records.h"
#include "core/lobby/unit_model_record.h"
#include "menu/economy/card_reward_ui.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "tests/support/ui/ui_world.h"

namespace menu::shell {
namespace {

// World for the arena progress popup: it fills the lobby tables with units and a hero that should
// be listed and two units that should not, then builds the popup under the UI root. The tests
// choose only the number of matching units.
struct ArenaWorld {
  // `units` active units and one hero at the arena's lowest trophy count 300,
  // plus an inactive unit and one of another arena.
  explicit ArenaWorld(int units) {
    // The caller's index alternates the rarities, even for Epic and odd for Common, so table order
    // differs from the order the popup has to show. With three units the table holds Epic, Common,
    // Epic, and the first slot must be index 1, "unit 1".
    auto unit = [&](core::Rarity rarity, int trophy, bool active) {
      auto u = std::make_shared<core::lobby::UnitScriptableObject>();
      u->model.active = active, u->model.trophyLevel = trophy, u->model.rarity = rarity;
      tables.Units.push_back(u);
    };
    for (int i = 0; i < units; ++i) unit(i % 2 ? core::Rarity::Common : core::Rarity::Epic, 300, true);
    // Neither of these two may take a slot: the first matches the trophy count but is inactive,
    // the second is active at 600 trophies. Letting either in would raise shownSlots() above units
    // + 1.
    unit(core::Rarity::Common, 300, false);
    unit(core::Rarity::Common, 600, true);
    auto hero = std::make_shared<core::lobby::HeroScriptableObject>();
    hero->active = true, hero->trophyLevel = 300, hero->rarity = core::Rarity::Legendary;
    tables.Heroes.push_back(hero);
    tables.ArenaGroupsMap[{3, 4}] = {};
    // Gives the last arena a group of its own. Without it the row would be hidden there for lack
    // of a group, and the last-arena test would prove nothing.
    tables.ArenaGroupsMap[{11, 11}] = {};
    resources = std::make_unique<backend::lobby::ResourceManager>(world.runtime, tables);
    resources->InitializeArenaNamesArray(12);
    // Names are indexed from 0 while the popup takes arena numbers from 1, so index 3 is the name
    // shown for arena 4.
    resources->SetArenaName(3, "Frost Hollow");
    popup = platform::ui::CreateUiObject("ArenaProgressPopUp", world.root)->AddComponent<ArenaProgressPopUp>();
    popup->Build(*world.root);
  }
  int shownSlots() const {
    int n = 0;
    for (auto* slot : popup->UnlockObjects) n += slot->activeSelf() ? 1 : 0;
    return n;
  }
  // Members are destroyed in reverse order, so the world and the tables, both handed to the
  // resource manager, outlive it.
  mtd::test::UiWorld world;
  backend::lobby::LobbyTables tables;
  std::unique_ptr<backend::lobby::ResourceManager> resources;
  ArenaProgressPopUp* popup = nullptr;
};

TEST(ArenaPopupsTest, FourUnlocksFitOneRowAndFiveTakeTwo) {
  struct Case {
    int units;  // plus one hero
    bool singleRow;
  };
  // The hero takes a slot too: 3 units make 4 unlocks and fit one row, 4 units make 5 and need the
  // second.
  for (const auto& c : {Case{3, true}, Case{4, false}}) {
    ArenaWorld w(c.units);
    w.popup->InitializePopUpData(4, *w.resources, 300);
    EXPECT_EQ(w.popup->isSingleRowForUnlocks, c.singleRow) << c.units + 1 << " unlocks";
    EXPECT_EQ(w.popup->DoubleRowUnlock->activeSelf(), !c.singleRow);
    EXPECT_EQ(w.shownSlots(), c.units + 1);
    // Units by rarity first (commons before epics), the hero last.
    EXPECT_EQ(w.popup->UnlockObjects[0]->GetComponentInChildren<platform::ui::Text>(true)->text(), "unit 1");
    EXPECT_EQ(w.popup->UnlockObjects[static_cast<size_t>(c.units)]->GetComponentInChildren<platform::ui::Text>(true)->text(),
              "hero 0\n*");
    EXPECT_EQ(w.popup->ArenaName->text(), "Frost Hollow");
    EXPECT_TRUE(w.popup->bottomPart->activeSelf()) << "arena 4's pool starts there";
  }
}

TEST(ArenaPopupsTest, TheLastArenaNeverShowsTheModifierRow) {
  // One world serves both calls, so the second also checks a popup that has already been filled
  // once.
  ArenaWorld w(1);
  w.popup->InitializePopUpData(12, *w.resources, 300);
  EXPECT_FALSE(w.popup->bottomPart->activeSelf());
  w.popup->InitializePopUpData(6, *w.resources, 300);
  EXPECT_FALSE(w.popup->bottomPart->activeSelf()) << "no pool starts with arena 6";
}

TEST(ArenaPopupsTest, TheNewArenaPopupFillsItsSlotsUnitsFirst) {
  mtd::test::UiWorld world;
  auto* popup = platform::ui::CreateUiObject("NewArenaPopup", world.root)->AddComponent<NewArenaPopup>();
  popup->Build(*world.root);
  core::UnitCardSO first, second;
  first.Name = "archer", second.Name = "cobra";
  core::HeroCardSO hero;
  hero.Name = "knight";
  // Two units and one hero take tiles 0 to 2, which leaves tile 3 as the first one that must be
  // off.
  popup->SetCardRewardUIsUnit({&first, &second}, {&hero});
  int shown = 0;
  for (auto* tile : popup->cardRewardUIs) shown += tile->gameObject().activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 3);
  EXPECT_TRUE(popup->cardRewardUIs[2]->gameObject().activeSelf());
  EXPECT_FALSE(popup->cardRewardUIs[3]->gameObject().activeSelf());
}

TEST(ArenaPopupsTest, OnlyLevelsNineAndElevenOpenTheAbilityPopup) {
  struct Case {
    int level;
    bool opens;
    const char* image;
    const char* description;
  };
  // The levels next to 9 and 11 are included to catch a range check in place of the exact levels.
  // Rows that don't open leave the image and description empty, as the loop skips those checks.
  const Case cases[] = {{8, false, "", ""},       {9, true, "first.png", "Burns"},  {10, false, "", ""},
                        {11, true, "second.png", "Freezes"}, {12, false, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    // A new world for each level keeps a popup opened at 9 from still being shown when 10 is
    // checked.
    mtd::test::UiWorld world;
    auto* popup =
        platform::ui::CreateUiObject("UnitAbilityUnlockedPopup", world.root)->AddComponent<UnitAbilityUnlockedPopup>();
    popup->Build(*world.root);
    core::lobby::UnitModelRecord model;
    // Differs from the card's name on purpose: the title must read "Fire Dragon", from the card,
    // while the description comes from the model.
    model.localized_name = "Dragon";
    model.awakeningOne.description = "Burns";
    model.awakeningTwo.description = "Freezes";
    core::UnitCardSO card;
    card.localized_name = "Fire Dragon";
    card.AwakeningImageOne = "first.png";
    card.AwakeningImageTwo = "second.png";
    popup->OpenUnitAbilityUnlockedPopup(model, card, c.level);
    EXPECT_EQ(popup->shown(), c.opens);
    if (!c.opens) continue;
    EXPECT_EQ(popup->abilityImage->sprite(), c.image);
    EXPECT_EQ(popup->unitName->text(), "Fire Dragon");
    EXPECT_NE(popup->abilityTooltip->innerText->text().find(c.description), std::string::npos);
    EXPECT_EQ(popup->abilityFlagImage->sprite(), c.level == 9 ? popup->firstAbilityFlagIcon : popup->secondAbilityFlagIcon);
  }
}

}  // namespace
}  // namespace menu::shell
