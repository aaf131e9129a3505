#include "apps/client/flow_random_deck.h"

#include <fmt/format.h>


#include "backend/lobby/arena_manager.h"
#include "gui/screen_parts.h"
#include "menu/shell/safe_area.h"
#include "menu/economy/showcase_panels.h"
#include "menu/shell/ui_manager.h"
#include "menu/shell/ui_utilities.h"
#include "meta/economy/deck_building_manager.h"
#include "meta/economy/shop_manager.h"
#include "menu/liveops/random_kravo_panel.h"
#include "meta/liveops/random_kravo_run.h"
#include "platform/engine/ref.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "apps/client/flow_autoplay.h"
#include "client/client_app.h"
#include "client/client_screens.h"
#include "menu/liveops/challenge_panel.h"
#include "menu/liveops/events_page.h"

namespace apps::client {

namespace ui = platform::ui;

menu::liveops::RandomKravoManager& BuildRandomDeckEvent(platform::engine::Runtime& runtime,
                                                        std::function<::client::ConnectionManager*()> flow,
                                                        menu::shell::UIManager& shell,
                                                        meta::economy::DeckBuildingManager& deckBuilding) {
  platform::engine::Ref<menu::shell::UIManager> menu(&shell);
  menu::liveops::RandomKravoHooks hooks;
  hooks.gameModeMatchmaking = [menu](const std::string& id) {
    if (menu) menu->GameModeMatchmaking(id);
  };
  hooks.enableMainMenuSwipe = [menu](bool on) {
    if (menu) menu->EnableMainMenuSwipe(on);
  };
  hooks.goToShopGems = [menu] {
    if (menu) menu->SwitchToShopPanel(true);
    if (auto* shop = meta::economy::ShopManager::Instance()) shop->MoveToGemSection();
  };
  hooks.lastGameModeMatchIDToLink = [menu] { return menu ? menu->LastGameModeMatchIDToLink() : std::string(); };
  hooks.openEventsPanelAfterMatch = [menu] {
    if (menu) menu->OpenEventsPanelAfterMatch();
  };
  hooks.fitSliderPanel = [](ui::RectTransform& panel) {
    if (auto* safeArea = menu::shell::SafeAreaManager::Instance()) safeArea->SetSliderPanelSafeArea(panel, true);
  };
  hooks.openCardInfo = [&deckBuilding](int32_t index, bool isUnit, const std::string& eventId) {
    deckBuilding.OpenInfoPanelOutside(index, isUnit, eventId);
  };
  // The event's rules: the events page's rules popup, brought over the panel.
  hooks.openRules = [](const std::string& eventId) {
    auto* rules = platform::engine::Object::FindFirstObjectOfType<menu::liveops::GameModeEventInfoPopUp>();
    if (!rules) return;
    rules->gameObject().transform().SetAsLastSibling();
    rules->InitializeInfoPopUp(eventId, true);
  };
  // The chest information over the panel, closed by its own button.
  auto* chest = menu::economy::ChestInfoPanel::Create(shell.OverlayRoot(), "RandomKravoChestInfo", nullptr);
  platform::engine::Ref<menu::economy::ChestInfoPanel> chestRef(chest);
  ::gui::parts::MakeButton("CloseButton", ui::Rt(chest->gameObject()), "CLOSE", -370, [chestRef] {
    if (chestRef) chestRef->gameObject().SetActive(false);
  });
  chest->gameObject().SetActive(false);
  hooks.showChestInfo = [chestRef](const core::ChestSO& record) {
    if (!chestRef) return;
    chestRef->ShowChest(record, backend::lobby::ArenaManager::Current().currentArena);
    chestRef->gameObject().SetActive(true);
    chestRef->gameObject().transform().SetAsLastSibling();
  };
  auto& manager = menu::liveops::BuildRandomKravo(runtime, std::move(flow), shell.OverlayRoot(), std::move(hooks));
  // The strip's entries give under the finger, and a drag begun on one scrolls the strip.
  for (auto* entry : manager.rewardButtons())
    entry->gameObject().AddComponent<menu::shell::ButtonResponse>()->isDraggableButton = true;
  // Drawn under the chest information.
  chest->gameObject().transform().SetAsLastSibling();
  return manager;
}

}  // namespace apps::client

// The journey's visit.
namespace apps::client::journey {


// Once per run: the random-deck event's panel opened (as its events-page
// entry opens it), a run joined for gems when the player has them, its deck
// drafted pick by pick, then closed. True while the visit takes the frame.
bool Autoplay::RandomDeckVisit() {
  using ::client::Tap;
  constexpr const char* kPanel = "RandomKravoPanel/Panel/";
  auto at = [&](const std::string& name) { return std::string(kPanel) + name; };
  auto* manager = menu::liveops::RandomKravoManager::Instance();
  if (randomDeck_ == RandomDeck::Seen) return false;
  // After the card panel and mail visits: the card panel's button is on the
  // deck page the journey has just left, which stays shown only briefly.
  auto run = [&]() -> const core::RandomKravoEventUserData* { return manager ? manager->userCurrentEvent() : nullptr; };
  auto line = [&](const std::string& what) {
    const auto* r = run();
    std::string deck;
    if (r) {
      deck = r->eventDeck.hero;
      for (const auto& unit : r->eventDeck.units.value_or(std::vector<std::string>{})) deck += " " + unit;
    }
    Step(fmt::format("random deck: {}; state {}, deck {}, {} wins, {} losses, strip \"{}\"", what, r ? r->currentState : -1,
                     deck.empty() ? "-" : deck, r ? r->winCount : 0, r ? r->lossCount : 0,
                     ::client::TextAt(at("Strip/Viewport/Content/Reward0/WinText"))));
  };
  // The panel closed by its close button, then back to the battle page.
  auto finish = [&](const std::string& what) {
    line(what);
    if (result_.shot) result_.shot("random_deck.png");
    if (!Tap(at("CloseButton"))) {
      Fail("random deck", "its panel's close button takes no tap");
      randomDeck_ = RandomDeck::Seen;
    } else {
      randomDeck_ = RandomDeck::Leaving;
      randomDeckClock_.Start();
    }
    return true;
  };
  auto fail = [&](const std::string& seen) {
    Fail("random deck", seen);
    Tap(at("CloseButton"));
    Tap("MainMenuCanvas/SwitchPanel/BattleButton");
    randomDeck_ = RandomDeck::Seen;
    return true;
  };
  switch (randomDeck_) {
    case RandomDeck::NotSeen: {
      // The random deck's match is the journey's last: the menu it comes
      // back to keeps that event's page.
      if (result_.eventMatches.count("random-deck") && played_ + result_.randomDeckMatches < matches_) return false;
      auto* flow = app_.flow();
      const auto* events = flow ? &flow->lobbyApi().tables.GameModeRandomKravoEvents : nullptr;
      if (!manager || !events || !events->count("random_kravo")) {
        randomDeck_ = RandomDeck::Seen;
        Step("random deck: no event in the lobby");
        return false;
      }
      // As a player opens it: its entry on the events page.
      if (!Tap("MainMenuCanvas/SwitchPanel/EventsButton")) return fail("the bar's events button takes no tap");
      randomDeck_ = RandomDeck::Entry;
      randomDeckClock_.Start();
      randomDeckStart_ = Clock::now();
      return true;
    }
    case RandomDeck::Entry: {
      std::string entry;
      if (auto* page = menu::liveops::GameModeEventsManager::Instance())
        for (auto* e : page->gameModeEventMenuObjects)
          if (e->eventId == "random_kravo" && e->gameObject().activeInHierarchy()) entry = ::client::ObjectPath(e->gameObject());
      if ((entry.empty() || !::client::IsTappable(entry)) && randomDeckClock_.Within(kLimit)) return true;
      if (entry.empty()) return fail("no entry on the events page");
      if (!Tap(entry)) return fail("its events-page entry takes no tap");
      randomDeck_ = RandomDeck::Opening;
      randomDeckClock_.Start();
      return true;
    }
    case RandomDeck::Opening: {
      // The panel opens on its join button, or on the draft of a run joined before.
      const auto* r = run();
      const bool open = ::client::IsShown(at("JoinButton")) || ::client::IsShown(at("DraftZone")) ||
                        ::client::IsShown(at("BattleButton"));
      if (!open && randomDeckClock_.Within(kLimit)) return true;
      if (!open) return fail("its panel did not open from the events page");
      if (randomDeckClock_.Within(0.167)) return true;
      // (A run joined on an earlier start may have its deck drafted already.)
      if (r && (r->currentState == 1 || r->currentState == 2)) {
        randomDeck_ = RandomDeck::Drafting;
      } else if (Tap(at("JoinButton"))) {
        randomDeck_ = RandomDeck::Joining;
      } else {
        return fail("not joined (" + std::string(::client::IsShown(at("JoinButton")) ? "join shown" : "no join") + ")");
      }
      randomDeckClock_.Start();
      return true;
    }
    case RandomDeck::Joining:
      if (::client::IsShown("RandomKravoPanel/NotEnoughPopup")) {
        Tap("RandomKravoPanel/NotEnoughPopup/CloseButton");
        return fail("not enough gems to join");
      }
      if (run() && run()->currentState == 1) {
        randomDeck_ = RandomDeck::Drafting;
        randomDeckClock_.Start();
      } else if (MsSince(randomDeckStart_) > 30'000) {
        return fail("the join got no answer");
      }
      return true;
    case RandomDeck::Drafting: {
      const auto* r = run();
      if (r && r->currentState == 2 && result_.eventMatches.count("random-deck")) {
        line(randomDeckPlayed_ == 0 ? fmt::format("joined, {} picks", randomDeckPicks_)
                                    : fmt::format("the run's match {}", randomDeckPlayed_ + 1));
        randomDeck_ = RandomDeck::Battle;
        randomDeckClock_.Start();
        return true;
      }
      if (r && r->currentState == 2) return finish(fmt::format("joined, {} picks", randomDeckPicks_));
      if (MsSince(randomDeckStart_) > 120'000) return fail("the draft did not finish");
      // Each pick: the first offer's card, then its use button.
      const std::string card = at("DraftZone/DraftCard0");
      if (Tap(card + "/InfoUsePanel/UseButton")) {
        ++randomDeckPicks_;
        return true;
      }
      Tap(card);
      return true;
    }
    case RandomDeck::Battle:
      // The panel's battle button searches in the event's mode.
      if (randomDeckClock_.Within(0.167)) return true;
      if (randomDeckPlayed_ == 0 && result_.shot && result_.picturesKept && !randomDeckShot_) {
        randomDeckShot_ = true;
        result_.shot("random_deck.png");
      }
      if (Tap(at("BattleButton"))) {
        inMenu_ = false;
        randomDeck_ = RandomDeck::Seen;
        EventMatchStarted("random_kravo");
        reloadStart_ = Clock::now();
        Step("random-deck match: battle button");
        return true;
      }
      if (MsSince(randomDeckStart_) > 150'000) return fail("the battle button stayed off");
      return true;
    case RandomDeck::Leaving:
      // The panel slides away; then the bar's battle button.
      if (Tap("MainMenuCanvas/SwitchPanel/BattleButton")) {
        randomDeck_ = RandomDeck::Seen;
        return true;
      }
      if (randomDeckClock_.Within(kLimit)) return true;
      Fail("random deck", "the bar's battle button takes no tap after the panel closed");
      randomDeck_ = RandomDeck::Seen;
      return true;
    case RandomDeck::Seen: return false;
  }
  return false;
}

bool Autoplay::RandomDeckReopenedFrame() {
  constexpr const char* kClose = "RandomKravoPanel/Panel/CloseButton";
  // Only the arrival's panel: the journey's own visit closes the one it opened.
  if (randomDeck_ != RandomDeck::Seen && randomDeck_ != RandomDeck::NotSeen) return false;
  if (!::client::IsShown("RandomKravoPanel")) {
    reopenedPanel_ = ReopenedPanel::None;
    randomDeckReopenedClock_.Reset();
    return false;
  }
  if (reopenedPanel_ == ReopenedPanel::GaveUp) return false;
  if (!randomDeckReopenedClock_.started()) randomDeckReopenedClock_.Start();
  if (reopenedPanel_ == ReopenedPanel::None && runEnd_ == RunEnd::Ended) {
    // Once it has settled: what the panel offers after the run's last match.
    if (randomDeckReopenedClock_.Within(0.5)) return true;
    RunEndFrame();
  }
  // Closed: the panel slides away; the bar takes taps once it has gone.
  if (reopenedPanel_ == ReopenedPanel::None && ::client::Tap(kClose)) {
    reopenedPanel_ = ReopenedPanel::Closed;
    Step("random deck: its panel reopened after its match, closed by its X");
    return true;
  }
  if (randomDeckReopenedClock_.Within(kLimit)) return true;
  Fail("random deck", reopenedPanel_ == ReopenedPanel::Closed
                          ? "its reopened panel stayed after its X"
                          : "its reopened panel's X takes no tap: " + ::client::TapRefusal());
  reopenedPanel_ = ReopenedPanel::GaveUp;
  return false;
}

// The run's losses have ended it: the reopened panel shows each of them
// and offers neither its battle nor its join button.
void Autoplay::RunEndFrame() {
  runEnd_ = RunEnd::Seen;
  const std::string panel = "RandomKravoPanel/Panel/";
  if (result_.shot) result_.shot("random_deck_end.png");
  int losses = 0;
  for (int i = 0; i < meta::liveops::kRandomKravoMaxLosses; ++i)
    losses += ::client::IsShown(panel + "MatchStatus/Loss" + std::to_string(i)) ? 1 : 0;
  const bool battle = ::client::IsShown(panel + "BattleButton"), join = ::client::IsShown(panel + "JoinButton");
  if (battle || join || losses < meta::liveops::kRandomKravoMaxLosses)
    return Fail("random deck", fmt::format("its run ended, yet its panel shows {} loss marks{}{}", losses,
                                           battle ? " and its battle button" : "", join ? " and its join button" : ""));
  Step(fmt::format("random deck: run ended at {} losses (\"{}\"); its panel's battle and join buttons hidden", losses,
                   ::client::TextAt(panel + "MatchStatus/WinCount")));
}

}  // namespace apps::client::journey
