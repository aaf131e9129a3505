#include "apps/client/flow_deck_page.h"

#include "apps/client/flow_autoplay.h"

#include <fmt/format.h>

#include "core/user.h"

#include "menu/shell/ui_manager.h"

#include "meta/economy/deck_building_manager.h"

#include "menu/economy/deck_building_panel.h"

#include "backend/http/http_manager.h"
#include "battle/screen/battle_session.h"
#include "client/client_screens.h"
#include "client/deck_selection_screen.h"
#include "menu/economy/unit_info_panel.h"
#include "platform/base/log.h"

namespace apps::client {

void ConnectDeckPage(menu::shell::UIManager& shell, menu::economy::DeckBuildingPanel& page,
                     meta::economy::DeckBuildingManager& manager) {
  using menu::shell::MainMenuCanvasPanel;
  auto& hooks = shell.hooks;
  hooks.closeUseACardPanel = [&page] { page.OnCloseUseACardPanel(); };
  hooks.cardSelectionRunning = [&page] { return page.IsSelectionProcessActive(); };
  hooks.newCardCount = [&page] {
    auto* n = page.notifications();
    return n ? n->unitNewCount + n->heroNewCount : 0;
  };
  hooks.upgradableCardCount = [&page] {
    auto* n = page.notifications();
    return n ? n->unitUpgradeableCount + n->heroUpgradeableCount : 0;
  };
  hooks.refreshCollectionScroll = [&page] { page.RefreshCardCollectionScrollRect(); };
  hooks.toggleDeckSubPanel = [&manager] { manager.ToggleThroughSwitchButton(); };
  hooks.deckPageShown = [&manager] { manager.OnDeckPageReached(); };
  page.enableMainMenuSwipe = [&shell](bool on) { shell.EnableMainMenuSwipe(on); };
  page.deckPageShown = [&shell] { return shell.currentPanel() == MainMenuCanvasPanel::DeckBuilding; };
  auto& button = shell.switchPanel().button(menu::shell::SwitchPanel::Deck);
  page.deckSwitchPanelButton = {[&button](int32_t n) { button.SetBadge(n); }, [&button](int32_t n) { button.SetRedLabel(n); },
                                [&button](bool on) { button.ToggleButtonNotif(on); }};
  page.emojiPageHome = &shell.OverlayRoot();
}

namespace journey {


// The deck page once per menu load, as a player looks at it: its counts and
// the selected deck (the backend's after a restart); on the first visit a
// re-sort and the next deck chosen (saved once). True while visiting.
bool Autoplay::DeckPageFrame() {
  using ::client::Tap;
  using ::client::TextAt;
  if (deckPageLoad_ != menuLoadsSeen_) {
    deckPageLoad_ = menuLoadsSeen_;
    deckPage_ = DeckPage::NotSeen;
  }
  auto* user = core::User::Instance();
  switch (deckPage_) {
    case DeckPage::Seen:
      return false;
    case DeckPage::NotSeen:
      // A menu without the page strip has no deck page to visit.
      deckPage_ = Tap("MainMenuCanvas/SwitchPanel/DeckButton") ? DeckPage::Open : DeckPage::Seen;
      deckPageClock_.Start();
      return deckPage_ == DeckPage::Open;
    case DeckPage::Open: {
      // The strip slides the page in first; the page is on screen once its
      // sort button takes a tap there (the unit count's label exists on
      // every page, shown or not).
      if (deckPageClock_.Within(0.75)) return true;
      const bool shown = !TextAt("UnitCount").empty() && ::client::IsTappable("SortUnitButton");
      if (!shown && deckPageClock_.Within(kLimit)) return true;
      if (!shown) {
        Fail("deck page", "not shown after the bar's deck button; " + ShownScreens() + "; strip: " +
                              ::client::ShownChildren("MainMenuCanvas/Strip"));
        deckPage_ = DeckPage::Seen;
        return false;
      }
      deckPageClock_.Start();
      Step(fmt::format("deck page: units found {}, deck {} selected", TextAt("UnitCount"),
                       user ? user->SelectedDeckIndex + 1 : 0));
      if (result_.shot) result_.shot("deck_page.png");
      if (deckChanged_) {
        deckPage_ = DeckPage::Leave;
      } else if (Tap("SortUnitButton")) {
        Step("deck page sorted " + TextAt("SortUnitButton/Label"));
        deckPage_ = DeckPage::Sorted;
      } else {
        Fail("deck page", "its sort button takes no tap");
        deckPage_ = DeckPage::Leave;
      }
      return true;
    }
    case DeckPage::Sorted: {
      const int next = user ? (user->SelectedDeckIndex + 1) % 5 : 1;
      const int was = user ? user->SelectedDeckIndex + 1 : 0;
      if (Tap(fmt::format("DeckButtons/Deck{}", next))) {
        deckChanged_ = true;
        Step(fmt::format("deck page: deck {} -> {} chosen", was, next + 1));
      } else {
        Fail("deck page", fmt::format("deck {}'s button takes no tap", next + 1));
      }
      // Then its Emotes tab, and back by the Units tab above it.
      deckPage_ = Tap("DeckPage/Tabs/EmotesTab") ? DeckPage::Emotes : DeckPage::Leave;
      deckPageClock_.Start();
      return true;
    }
    case DeckPage::Emotes:
      if (deckPageClock_.Within(0.5)) return true;
      if (const bool closeTappable = ::client::IsTappable("DeckPage/EmojiDeckPage/CloseButton");
          !::client::IsShown("DeckPage/EmojiDeckPage")) {
        Fail("deck page emotes", "the Emotes tab shows no emoji page");
      } else if (!Tap("DeckPage/Tabs/UnitsTab")) {
        Fail("deck page emotes", "the Units tab takes no tap over the emoji page: " + ::client::TapRefusal());
      } else {
        Step(std::string("deck page emotes: the emoji page under the tabs, CLOSE ") +
             (closeTappable ? "tappable" : "not tappable") +
             "; back by the Units tab");
      }
      deckPage_ = DeckPage::Leave;
      return true;
    case DeckPage::Leave:
      if (!Tap("MainMenuCanvas/SwitchPanel/BattleButton")) Fail("deck page", "the bar's battle button takes no tap");
      deckPage_ = DeckPage::Seen;
      return true;
  }
  return false;
}


// Once per run: the card panel opened on the deck's first card with the
// copies for an upgrade (else its first), its level preview, the upgrade,
// then closed.
void Autoplay::CardPanelVisit() {
  constexpr const char* kPanel = "MainMenuCanvas/Overlays/UnitInfoPanel/MainPanel/";
  constexpr const char* kFirstTile = "DeckBuildingPanel/DeckPage/Loadout/Slot0";
  auto at = [&](const char* name) { return std::string(kPanel) + name; };
  switch (cardPanel_) {
    case CardPanel::NotSeen:
      // As a player does: to the deck page, then its first unit tapped.
      if (!::client::Tap("MainMenuCanvas/SwitchPanel/DeckButton")) {
        cardPanel_ = CardPanel::Seen;
        return Fail("card panel", "the bar's deck button takes no tap");
      }
      cardPanel_ = CardPanel::ToDeck;
      cardPanelClock_.Start();
      return;
    case CardPanel::ToDeck: {
      // The strip slides the deck page in; its first tile takes the tap once there.
      if (!::client::IsTappable(kFirstTile) && cardPanelClock_.Within(kLimit)) return;
      // As a player picks: in the collection, the first card whose copies
      // bar is full (in the deck or not), else the first card there; its
      // tile's dropdown, then its upgrade (or info) button.
      const std::string tile = UpgradableTile();
      const std::string upgradable = UpgradableCollectionTile();
      if (const std::string card = upgradable.empty() ? FirstCollectionTile() : upgradable; !card.empty()) {
        if (!::client::Tap(card)) {
          cardPanel_ = CardPanel::Seen;
          return Fail("card panel", "a collection card takes no tap: " + ::client::TapRefusal());
        }
        upgradeWanted_ = !upgradable.empty();
        if (upgradeWanted_) {
          Step("card panel: a collection card has the copies for an upgrade");
        } else {
          Step("card panel: a collection card tapped; no card holds the copies an upgrade takes");
          if (menuTutorial_.upgraded())
            Step("card upgrade: the menu tutorial's power-up stands; no card holds the copies for another");
        }
        cardPanel_ = CardPanel::Dropdown;
        cardPanelClock_.Start();
        return;
      }
      // With no card holding the copies (a player come back, or one the
      // menu tutorial's power-up served) the panel is seen without one.
      upgradeWanted_ = !tile.empty();
      if (tile.empty())
        Step(menuTutorial_.upgraded() ? "card upgrade: the menu tutorial's power-up stands; no card holds the copies for another"
                                      : "card panel: no card holds the copies an upgrade takes; the upgrade waits");
      if (!::client::Tap(tile.empty() ? kFirstTile : tile)) {
        cardPanel_ = CardPanel::Seen;
        return Fail("card panel", "the deck's first tile cannot be tapped");
      }
      cardPanel_ = CardPanel::Opening;
      cardPanelClock_.Start();
      return;
    }
    case CardPanel::Dropdown: {
      constexpr const char* kUpgrade = "DeckBuildingPanel/DeckPage/Collection/InfoUsePanel/InfoButton";
      if (!::client::IsTappable(kUpgrade) && cardPanelClock_.Within(kLimit)) return;
      if (!::client::Tap(kUpgrade)) {
        cardPanel_ = CardPanel::Seen;
        return Fail("card panel", "the collection card's dropdown does not open the panel: " + ::client::TapRefusal());
      }
      cardPanel_ = CardPanel::Opening;
      cardPanelClock_.Start();
      return;
    }
    case CardPanel::Opening: {
      // The buttons come on when the slide ends (no menu tutorial holds them).
      // The panel slides up; its buttons are read once it has settled.
      if ((!::client::IsShown(at("Name")) || !::client::IsTappable(at("CloseButton"))) &&
          cardPanelClock_.Within(kLimit))
        return;
      int rows = 0;
      for (int i = 0; i < 16; ++i) rows += ::client::IsShown(at("Specs/Row") + std::to_string(i)) ? 1 : 0;
      std::string price;
      for (auto* panel : platform::engine::Object::FindObjectsOfType<menu::economy::UnitInfoPanel>())
        if (panel->isOpen()) price = panel->PriceText();
      if (result_.shot) result_.shot("card_panel.png");
      Step("card panel: " + ::client::TextAt(at("Name")) + " " + ::client::TextAt(at("Rarity")) + " level " +
           ::client::TextAt(at("LevelBadge/Level")) + ", " + std::to_string(rows) + " stat rows, price " + price);
      if (!::client::IsTappable(at("CloseButton"))) {
        cardPanel_ = CardPanel::Seen;
        return Fail("card panel", "its close button takes no tap");
      }
      if (!::client::Tap(at("LevelButton"))) {
        cardPanel_ = CardPanel::Closing;
        return Fail("card panel level preview", "its level button takes no tap");
      }
      Step("card panel: level preview " + ::client::TextAt(at("LevelButton/Label")));
      cardLevel_ = ::client::TextAt(at("LevelBadge/Level"));
      cardCopies_ = CardCopies();
      cardGold_ = core::User::Instance() ? core::User::Instance()->Gold : 0;
      if (!upgradeWanted_) {
        cardPanel_ = CardPanel::Closing;
        return;
      }
      if (!::client::Tap(at("UpgradeButton"))) {
        cardPanel_ = CardPanel::Closing;
        return Fail("card upgrade", "its upgrade button takes no tap");
      }
      cardPanel_ = CardPanel::Upgrading;
      cardPanelClock_.Start();
      return;
    }
    case CardPanel::Upgrading: {
      // The upgrade's answer: the level goes up (or a refusal's message shows).
      const bool up = ::client::TextAt(at("LevelBadge/Level")) != cardLevel_;
      if (!up && cardPanelClock_.Within(kLimit)) return;
      // The picture once the rows have counted up to the new level's values.
      if (up && !countUpStarted_) {
        countUpStarted_ = true;
        cardPanelClock_.Start();
        return;
      }
      if (up && cardPanelClock_.Within(1.2)) return;
      countUpStarted_ = false;
      if (result_.shot) result_.shot("card_panel_upgrade.png");
      const int32_t gold = core::User::Instance() ? core::User::Instance()->Gold : 0;
      if (!up) {
        cardPanel_ = CardPanel::Closing;
        return Fail("card upgrade", "level stays " + cardLevel_ + ", copies " + cardCopies_);
      }
      Step(fmt::format("card upgrade: copies {} -> {}, level {} -> {}, gold {} -> {}", cardCopies_, CardCopies(),
                       cardLevel_, ::client::TextAt(at("LevelBadge/Level")), cardGold_, gold));
      cardPanel_ = CardPanel::Closing;
      return;
    }
    case CardPanel::Closing:
      if (!::client::Tap(at("CloseButton"))) {
        cardPanel_ = CardPanel::Seen;
        return Fail("card panel", "its close button takes no tap");
      }
      Step("card panel closed");
      cardPanel_ = CardPanel::Leaving;
      cardPanelClock_.Start();
      returnPressed_ = false;
      return;
    case CardPanel::Leaving:
      // Back to the battle page (its button takes taps again once the
      // panel has slid away), until the strip has settled there and the
      // deck page is off; while the menu tutorial keeps the switch bar
      // off, the strip is swiped back instead.
      if (!returnPressed_) returnPressed_ = ::client::Tap("MainMenuCanvas/SwitchPanel/BattleButton");
      if ((!returnPressed_ || ::client::IsShown("MainMenuCanvas/Strip/DeckBuildingPage")) &&
          cardPanelClock_.Within(kLimit))
        return;
      cardPanel_ = CardPanel::Seen;
      if (!returnPressed_) return Fail("card panel", "the bar's battle button takes no tap after the panel closed");
      return;
    case CardPanel::Seen:
      return;
  }
}


// The copies the open card panel shows ("16/20").
std::string Autoplay::CardCopies() {
  return ::client::TextAt("MainMenuCanvas/Overlays/UnitInfoPanel/MainPanel/PieceBar/Pieces");
}


// Whether the tile at `tile` shows a full copies bar ("16/16").
bool Autoplay::CopiesFull(const std::string& tile) {
  const std::string pieces = ::client::TextAt(tile + "/Bar/Pieces");
  int held = 0, needed = 0;
  return std::sscanf(pieces.c_str(), "%d/%d", &held, &needed) == 2 && needed > 0 && held >= needed;
}

// The deck tile whose copies bar reads full; empty when none.
std::string Autoplay::UpgradableTile() {
  for (int i = 0; i < 5; ++i)
    if (const std::string tile = "DeckBuildingPanel/DeckPage/Loadout/Slot" + std::to_string(i); CopiesFull(tile))
      return tile;
  return {};
}

// The first of the collection's cards on the screen.
std::string Autoplay::FirstCollectionTile() {
  for (int i = 0; i < 64; ++i)
    if (const std::string tile = "DeckBuildingPanel/DeckPage/Collection/Viewport/Content/FoundGrid/Unit" + std::to_string(i);
        ::client::IsTappable(tile))
      return tile;
  return {};
}

// The same among the collection's cards on the screen (in the deck or not).
std::string Autoplay::UpgradableCollectionTile() {
  for (int i = 0; i < 64; ++i)
    if (const std::string tile = "DeckBuildingPanel/DeckPage/Collection/Viewport/Content/FoundGrid/Unit" + std::to_string(i);
        ::client::IsTappable(tile) && CopiesFull(tile))
      return tile;
  return {};
}

}  // namespace journey

}  // namespace apps::client
