/*
 * Hooks the events page up to the menu shell and plays an automatic visit of it, a little each
 * frame. The page's hooks look up the managers and panels at the moment they are called. The visit
 * is a state machine: Frame() passes the current state to OpenFrame (tab, entry, panel, join) or
 * DeckFrame (deck, save, battle), which check the live page and panel, tap, move state_ on and
 * restart clock_ so that the next state measures its wait from there. Back() is the common way
 * out. PictureFrame() runs a smaller machine with its own clock once the visit is over.
 */
#include "apps/client/flow_events.h"

#include <fmt/format.h>

#include "apps/client/flow_pictures.h"
#include "client/client_screens.h"
#include "client/connection_manager.h"
#include "core/user.h"
#include "meta/economy/floating_text.h"
#include "menu/liveops/challenge_deck_panel.h"
#include "menu/liveops/challenge_panel.h"
#include "menu/liveops/events_page.h"
#include "meta/liveops/game_mode_events.h"
#include "menu/liveops/leaderboard_panel.h"
#include "menu/liveops/random_kravo_panel.h"
#include "meta/liveops/season_pass_manager.h"
#include "menu/progression/season_pass_panel.h"
#include "menu/economy/not_enough_popup.h"
#include "menu/shell/switch_panel.h"
#include "menu/shell/ui_manager.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"
#include "platform/ui/text.h"

namespace apps::client {

using menu::shell::UIManager;

// `flow` is copied into the match hook and also handed to the page builder, so whatever it
// captures has to stay valid as long as the page can call it. The shell is used here just for its
// roots; the hooks go through UIManager::Instance() and do nothing when there is no manager.
void BuildEventsPage(platform::engine::Runtime& runtime, UIManager& shell,
                     std::function<::client::ConnectionManager*()> flow) {
  menu::liveops::EventsPageHooks hooks;
  hooks.enableMainMenuSwipe = [](bool on) {
    if (auto* s = UIManager::Instance()) s->EnableMainMenuSwipe(on);
  };
  hooks.markEventsButton = [](bool notif, bool tooltip) {
    if (auto* s = UIManager::Instance()) {
      auto& b = s->switchPanel().button(menu::shell::SwitchPanel::Events);
      b.ToggleButtonNotif(notif);
      b.ActivateToolTip(tooltip);
    }
  };
  hooks.eventsButtonNotif = [](bool on) {
    if (auto* s = UIManager::Instance()) s->switchPanel().button(menu::shell::SwitchPanel::Events).ToggleButtonNotif(on);
  };
  hooks.gameModeMatchmaking = [](const std::string& id) {
    if (auto* s = UIManager::Instance()) s->GameModeMatchmaking(id);
  };
  // Asked anew at each call, so a change in maintenance or in the event configuration counts
  // without rebuilding the page. A missing flow or connection answers no.
  hooks.eventMatchesAllowed = [flow] {
    auto* f = flow ? flow() : nullptr;
    return f && !f->recoveryFlow().BeforeMaintenance && f->menuFlow().eventsKravoActiveConfig;
  };
  hooks.openEventsPageAfterMatch = [] {
    if (auto* s = UIManager::Instance()) s->OpenEventsPanelAfterMatch();
  };
  hooks.openRandomDeckEvent = [](const core::lobby::GameModeEventRandomKravoData& event) {
    if (auto* deck = menu::liveops::RandomKravoManager::Instance()) deck->OpenPanel(event);
    else platform::log::Warn("events page: no random-deck panel to open");
  };
  hooks.openLeaderboard = [](const std::string& eventId) {
    if (auto* board = menu::liveops::LeaderBoardManager::Instance()) board->OpenLeaderboardPanel(eventId);
    else platform::log::Warn("events page: no leaderboard to open");
  };
  // Too few gems for the challenge's ticket: the gems popup over a dimmer;
  // its shop button closes the event's panel on the way to the gems.
  hooks.notEnoughGems = [] {
    auto* popup = menu::economy::NotEnoughPopup::Instance();
    if (!popup) return platform::log::Warn("events page: no not-enough popup to open");
    popup->OpenNotEnoughPopup(false, true, [] {
      // Looked up again when the button is tapped, which may be long after the popup opened; with
      // no page or no panel there is nothing to close.
      auto* page = menu::liveops::GameModeEventsManager::Instance();
      if (page && page->gameModeEventInfoPanel) page->gameModeEventInfoPanel->CloseGameModeEventInfoPanel();
    });
  };
  // The season pass's premium offer, over the event's panel.
  hooks.openSeasonPassBuyPanel = [] {
    if (auto* pass = meta::liveops::SeasonPassManager::Instance()) {
      // The flag is set before the panel opens, so that the opening itself can already see where
      // it came from.
      menu::progression::SeasonPassScreen(*pass).isSeasonPassOpenedThroughEvents = true;
      menu::progression::SeasonPassScreen(*pass).OpenKravoPassPanel(true, false);
    }
  };
  auto& page = menu::liveops::BuildEventsPage(runtime, flow, shell.PageRoot(menu::shell::MainMenuCanvasPanel::GameModeEvents),
                                              shell.OverlayRoot(), std::move(hooks));
  page.initializeAtStart = true;
  page.lastGameModeMatchIDToLink = [] {
    auto* s = UIManager::Instance();
    return s ? s->LastGameModeMatchIDToLink() : std::string();
  };
}

namespace {

// Builds the slash-separated path that Tap() and TextAt() take, by putting each parent's name in
// front: a Button under Panel under Canvas gives "Canvas/Panel/Button". Siblings with the same
// name give the same path.
std::string PathOf(platform::engine::GameObject& o) {
  std::string path = o.name;
  for (auto* t = o.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
  return path;
}

}  // namespace

// Each state belongs to one of the two stretches. A new state has to be listed here as well:
// otherwise it falls through to false while done() still says the visit is not over.
bool EventsPageVisitor::Frame(const std::function<void(const std::string&)>& step,
                              const std::function<void(const std::string&)>& shot) {
  switch (state_) {
    case State::NotSeen:
    case State::Opening:
    case State::Panel:
      return OpenFrame(step, shot);
    case State::Joining:
    case State::Deck:
    case State::Saving:
    case State::Closing:
      return DeckFrame(step, shot);
    case State::Seen: return false;
  }
  return false;
}

// The challenge's panel closed and back to the battle page; the visit is over.
bool EventsPageVisitor::Back() {
  auto* page = menu::liveops::GameModeEventsManager::Instance();
  auto* panel = page ? page->gameModeEventInfoPanel : nullptr;
  if (panel && panel->isEventPanelCurrentlyOpened) panel->CloseGameModeEventInfoPanel();
  ::client::Tap("MainMenuCanvas/SwitchPanel/BattleButton");
  // Set whatever the tap answered, so the visit ends here in any case. The true result still takes
  // this frame; the next Frame() returns false.
  state_ = State::Seen;
  return true;
}

bool EventsPageVisitor::OpenFrame(const std::function<void(const std::string&)>& step,
                                  const std::function<void(const std::string&)>& shot) {
  using ::client::Tap;
  auto* page = menu::liveops::GameModeEventsManager::Instance();
  auto* panel = page ? page->gameModeEventInfoPanel : nullptr;
  switch (state_) {
    case State::NotSeen:
      // With no page, or a tab that takes no tap, the visit ends at once and gives the frame back.
      if (!page || !Tap("MainMenuCanvas/SwitchPanel/EventsButton")) {
        state_ = State::Seen;
        return false;
      }
      state_ = State::Opening;
      clock_.Start();
      return true;
    case State::Opening: {
      if (clock_.Within(0.333)) return true;
      std::string list;
      menu::liveops::GameModeEventMenuObject* challenge = nullptr;
      bool challengePlaying = false;
      const std::string lastOpened = menu::liveops::LastEnteredEvent();
      // The outer loop follows the order in which the entries are shown, so both the logged list
      // and "first" below mean the order on screen. Menu objects that are inactive are passed over
      // even when their id matches.
      for (const auto& id : page->ShownEntries()) {
        for (auto* e : page->gameModeEventMenuObjects) {
          if (e->eventId != id || !e->gameObject().activeSelf()) continue;
          list += fmt::format("{}{} ({}{})", list.empty() ? "" : ", ", ::client::TextAt(PathOf(e->eventNameText->gameObject())),
                              id, e->isNonTimedEvent ? "" : ", " + e->remainingTimerText->text());
          // Untimed and upcoming entries are named in the list but cannot be chosen for the visit.
          if (e->isNonTimedEvent || e->isUpcomingEvent) continue;
          // The first started challenge the player is not playing yet, else
          // the one whose panel was opened last, else the first one.
          auto* user = core::User::Instance();
          // Without a user a default iterator takes the place of the search result; it is not
          // compared with anything, because `playing` tests `user` first.
          auto run = user ? user->ChallengeGameModeEvents.find(id) : decltype(user->ChallengeGameModeEvents.find(id))();
          const bool playing = user && run != user->ChallengeGameModeEvents.end() && run->second.currentState != 0;
          // Say A and B are being played, B was opened last and C is not played. A is taken as the
          // first, B replaces it as the last opened, and C replaces B because it is not being
          // played. From then on challengePlaying is false, so no later entry can displace C.
          if (!challenge || (!playing && challengePlaying) || (playing && challengePlaying && id == lastOpened)) {
            challenge = e;
            challengePlaying = playing;
          }
        }
      }
      step("events page: " + (list.empty() ? std::string("no events") : list));
      if (shot) {
        shot("events_page.png");
        // Taken again once the queued popup over the page is gone.
        if (apps::client::QueuedPopupCovers()) picture_ = Picture::Owed;
      }
      if (!challenge) return Back();
      // The message's count before the tap. The Panel state compares it with the count afterwards
      // to tell why no panel opened: 2 before and 3 after means the entry answered that events are
      // locked, 2 and 2 means that nothing opened.
      lockedShows_ = meta::economy::FloatingTextManager::Of(*platform::engine::Runtime::Current())
                         .Message(meta::economy::FloatingTextName::EVENTSNOTUNLOCKED)
                         .shows;
      Tap(PathOf(challenge->gameObject()));
      state_ = State::Panel;
      clock_.Start();
      return true;
    }
    case State::Panel: {
      if (clock_.Within(0.25)) return true;
      const int locked = meta::economy::FloatingTextManager::Of(*platform::engine::Runtime::Current())
                             .Message(meta::economy::FloatingTextName::EVENTSNOTUNLOCKED)
                             .shows;
      if (!panel || !panel->isEventPanelCurrentlyOpened) {
        step(locked > lockedShows_ ? "challenge entry: locked below arena 5 (events not unlocked)"
                                   : "challenge entry: no panel opened");
        return Back();
      }
      if (shot) shot("challenge_panel.png");
      const auto b = panel->joinButtons();
      using Screen = menu::liveops::GameModeEventInfoPanel::Screen;
      const auto screen = panel->screen();
      step(fmt::format("challenge panel: {}, {}, {}{}, reward bar {:.2f}", panel->currentEventIdCached,
                       screen == Screen::Playing ? "playing" : screen == Screen::FinishedRun ? "finished run" : "waiting",
                       panel->timerText(), panel->winsText().empty() ? "" : ", " + panel->winsText(), panel->fill()));
      if (screen == Screen::Playing) {
        // A run joined on an earlier start: its match is played from the
        // panel's battle button, as the player left it.
        if (!playMatch) return Back();
        // Joining and the deck are skipped, since this run was entered earlier; Closing then
        // presses the battle button.
        step("challenge panel: the run joined before goes on");
        state_ = State::Closing;
        clock_.Start();
        return true;
      }
      // The join buttons are addressed as children of the gem button's parent, so the path follows
      // that parent wherever it hangs.
      const std::string buttons = PathOf(panel->gemButton()->gameObject().transform().parent()->gameObject());
      // The free ways in are tried first; gems are spent when neither is offered and the player
      // can afford it.
      if (b.freeTicket) Tap(buttons + "/JoinWithFreeTicketButton");
      else if (b.freePremium) Tap(buttons + "/JoinFreePremiumButton");
      else if (b.gem && b.gemAffordable) Tap(buttons + "/JoinWithGemButton");
      else {
        step("challenge panel: no entry the player can pay");
        return Back();
      }
      state_ = State::Joining;
      clock_.Start();
      return true;
    }
    default: break;
  }
  return false;
}

// Goes through Joining, Deck, Saving and Closing in that order, though a run joined earlier enters
// at Closing. Joining and Saving each wait for the deck panel's open flag to change and give up
// through Back() when it does not.
bool EventsPageVisitor::DeckFrame(const std::function<void(const std::string&)>& step,
                                  const std::function<void(const std::string&)>& shot) {
  using ::client::Tap;
  auto* page = menu::liveops::GameModeEventsManager::Instance();
  auto* panel = page ? page->gameModeEventInfoPanel : nullptr;
  auto* deck = page ? page->gameModeEventDeckBuildingPanel : nullptr;
  switch (state_) {
    case State::Joining:
      if (deck && deck->isEventDeckBuildingOpen) {
        {
          auto* user = core::User::Instance();
          auto it = user ? user->ChallengeGameModeEvents.find(panel->currentEventIdCached)
                         : decltype(user->ChallengeGameModeEvents.find(""))();
          const bool known = user && it != user->ChallengeGameModeEvents.end();
          step(fmt::format("challenge entered with {}, deck building open",
                           known ? meta::liveops::EntryTypeName(it->second.entryType) : std::string("?")));
        }
        state_ = State::Deck;
        picks_ = 0;
        clock_.Start();
        return true;
      }
      if (clock_.Past(20)) {
        step("challenge entry: no answer");
        return Back();
      }
      return true;
    case State::Deck: {
      // One tap a frame: a card, then its use button; five units, then a hero.
      if (clock_.Within(0.05)) return true;
      // Restarted for each tap, so the wait above spaces the taps and does not limit the whole
      // deck stretch.
      clock_.Start();
      // picks_ counts taps, two for a card: even ones tap the card, odd ones its use button. Taps
      // 0 and 1 handle card 0, taps 10 and 11 handle card 5, the hero, and at 12 the deck is done.
      const int card = picks_ / 2;
      if (card < 6) {
        const bool hero = card == 5;
        if (picks_ % 2 == 0) {
          // The switch to the heroes is not counted in picks_, so the same step comes round again
          // and taps a hero once the layout has changed.
          if (hero && deck->unitsLayoutShown()) {
            Tap(PathOf(deck->gameObject()) + "/GameModeEventDeckBuildingPanel/Panel/HeroesLayoutButton");
            return true;
          }
          const auto order = deck->LayoutOrder(!hero);
          // A unit is taken at its own index, the hero at index 0. With four units in the layout,
          // card 4 finds a size of 4, which is not enough, and the visit ends instead of reading
          // past the end.
          if (order.size() <= static_cast<size_t>(hero ? 0 : card)) return Back();
          Tap(PathOf(order[static_cast<size_t>(hero ? 0 : card)]->cardButton->gameObject()));
        } else {
          Tap(PathOf(deck->gameObject()) + "/GameModeEventDeckBuildingPanel/Panel/InfoUsePanel/UseButton");
        }
        ++picks_;
        return true;
      }
      if (shot) shot("challenge_deck.png");
      Tap(PathOf(deck->gameObject()) + "/GameModeEventDeckBuildingPanel/Panel/CloseButton");
      state_ = State::Saving;
      clock_.Start();
      return true;
    }
    case State::Saving:
      // The panel having closed is taken as the sign that the deck was saved.
      if (!deck->isEventDeckBuildingOpen) {
        step(fmt::format("challenge deck saved, panel {}", panel->screen() == menu::liveops::GameModeEventInfoPanel::Screen::Playing
                                                               ? "playing" : "not playing"));
        state_ = State::Closing;
        clock_.Start();
        return true;
      }
      if (clock_.Past(20)) {
        step("challenge deck: not saved");
        return Back();
      }
      return true;
    case State::Closing:
      if (clock_.Within(0.167)) return true;
      if (playMatch && panel->screen() == menu::liveops::GameModeEventInfoPanel::Screen::Playing) {
        // Ends the visit without Back(), which would close the panel and tap over to the battle
        // page just as the event's match search begins.
        if (Tap(PathOf(panel->battleButton()->gameObject()))) {
          matchEventId_ = panel->currentEventIdCached;
          step("challenge match: battle button, " + matchEventId_);
          state_ = State::Seen;
          return true;
        }
        // The clock runs from the start of Closing and is not restarted by a refused tap, so the
        // button is tried again each frame until the time is up.
        if (clock_.Within(30)) return true;
        step("challenge match: the battle button stayed off");
      }
      return Back();
    default: break;
  }
  return false;
}

bool EventsPageVisitor::PictureFrame(const std::function<void(const std::string&)>& shot) {
  using ::client::Tap;
  switch (picture_) {
    case Picture::None:
    case Picture::Taken: return false;
    case Picture::Owed:
      // Returns false while it waits, so the journey keeps its frames until the visit is over and
      // the popup has gone.
      if (state_ != State::Seen || !shot || apps::client::QueuedPopupCovers()) return false;
      // A tab that takes no tap counts as done: the picture is given up, not tried again.
      picture_ = Tap("MainMenuCanvas/SwitchPanel/EventsButton") ? Picture::Opening : Picture::Taken;
      pictureClock_.Start();
      return picture_ == Picture::Opening;
    case Picture::Opening:
      // The page's frames as the visit's own picture waited for them.
      if (pictureClock_.Within(0.333)) return true;
      shot("events_page.png");
      Tap("MainMenuCanvas/SwitchPanel/BattleButton");
      picture_ = Picture::Taken;
      return true;
  }
  return false;
}

}  // namespace apps::client
