/*
 * Builds the treasure hunt over the menu and plays an automatic visit of it. BuildTreasureHunt
 * links the hunt manager to its icon, popups and ads through hooks, adds its start to the shell's
 * arrival callbacks and keeps the manager and the icon in gHunt and gIcon, which the visit reads;
 * if it has not run, the first Frame() ends the visit. Frame() passes the state to SpinFrame or
 * QuestsFrame, which tap, wait on clock_ and move on. Each result is logged by comparing before_,
 * the counts kept from the last step, with a fresh Now().
 */
#include "apps/client/flow_hunt.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include <fmt/format.h>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "client/client_screens.h"
#include "client/connection_manager.h"
#include "core/assets/localization.h"
#include "core/service.h"
#include "core/services/ads.h"
#include "core/user.h"
#include "menu/economy/chest_info_popup.h"
#include "menu/shell/mini_icons.h"
#include "menu/shell/popup_manager.h"
#include "menu/shell/ui_manager.h"
#include "meta/liveops/robust_event_manager.h"
#include "menu/liveops/robust_event_panels.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/engine/ref.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/widgets.h"

namespace apps::client {

namespace lo = meta::liveops;
using platform::engine::Ref;

namespace {

// The menu scene's treasure hunt, for the autoplay's visit.
Ref<lo::RobustEventManager> gHunt;
// The visit presses this icon to open the hunt when the started popup is not showing.
Ref<menu::shell::RobustEventMiniIcon> gIcon;

// A file that cannot be opened leaves `text` empty, which is not valid JSON, so a missing file and
// a broken one both end in the warning. The reader is then given a null document and falls back on
// its defaults.
menu::liveops::TreasureHuntLayout LoadLayout(const std::string& dataFolder) {
  const auto path = std::filesystem::path(dataFolder) / "visuals" / "treasure_hunt_screen.json";
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses round the first argument keep this from being read as the declaration of
  // a function.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto doc = platform::json::Parse(text);
  if (!doc.ok()) {
    platform::log::Warn("treasure hunt: {} is unreadable ({}); the screen's defaults are used", path.string(),
                        doc.error().message);
    return menu::liveops::ReadTreasureHuntLayout(nlohmann::json());
  }
  return menu::liveops::ReadTreasureHuntLayout(doc.value());
}

// Taps through the object's path and does not call the button's handler, so a tap that is refused
// comes back as false and the caller can log TapRefusal(). A null button is false too.
bool Press(platform::ui::Button* b) { return b && ::client::Tap(::client::ObjectPath(b->gameObject())); }

}  // namespace

void BuildTreasureHunt(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
                       menu::shell::UIManager& shell, const std::string& dataFolder) {
  Ref<menu::shell::RobustEventMiniIcon> icon(shell.miniIcons().CreateRobustEventIcon("RobustEvent"));
  icon->SetCaption(core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::TREASUREHUNT, "TREASURE HUNT"));
  gIcon = icon;
  lo::RobustEventManager::Hooks hooks;
  hooks.player = &core::User::Instance;
  // The icon hooks hold their own Ref and test it at each call, because releaseIcon can give the
  // icon back while the manager still has these hooks.
  hooks.setIconActive = [icon](bool on) {
    if (icon) icon->SetIconActive(on);
  };
  hooks.setIconOnClick = [icon](std::function<void()> tap) {
    if (icon) icon->SetOnClick(std::move(tap));
  };
  hooks.setIconTimeText = [icon](const std::string& text) {
    if (icon) icon->SetTimeText(text);
  };
  hooks.toggleIconPin = [icon](bool on, int amount) {
    if (icon) icon->TogglePin(on, amount);
  };
  hooks.setIconTooltip = [icon](bool on, const std::string& text) {
    if (icon) icon->SetTutoTooltipActive(on, text);
  };
  hooks.releaseIcon = [] {
    if (auto* m = menu::shell::MiniIconManager::Instance()) m->ReleaseIcon(menu::shell::MiniIconTypes::RobustEvent);
  };
  hooks.queueStartedPopup = [](platform::ui::Button* close, platform::ui::Button* accept) {
    if (auto* q = menu::shell::PopUpManager::Instance())
      q->AddPopupToQueue(menu::shell::PopUpType::RobustEvents, close, accept, 103, {}, false, 0);
  };
  hooks.enableMainMenuSwipe = [](bool on) {
    if (auto* s = menu::shell::UIManager::Instance()) s->EnableMainMenuSwipe(on);
  };
  hooks.showWatchAdQuestAd = [] {
    if (auto* ads = core::Service<core::RewardedAds>::Get()) ads->ShowRobustWatchAdQuestAdMax(nullptr);
  };
  // The layout is read once, here, so a changed file shows up when the hunt is next built. `flow`
  // and `hooks` are moved away and must not be used below.
  Ref<lo::RobustEventManager> hunt(
      &menu::liveops::BuildRobustEvent(runtime, std::move(flow), shell.OverlayRoot(), LoadLayout(dataFolder), std::move(hooks)));
  gHunt = hunt;
  // A chest milestone's picture opens the menu's chest information popup
  // for the player's highest arena.
  Ref<menu::economy::ChestInfoPopup> chestInfo(
      menu::economy::ChestInfoPopup::Create(shell.OverlayRoot(), "HuntChestInfoPopup"));
  if (auto* cannon = menu::liveops::RobustEventScreensOf(*hunt).cannon) {
    // Holds `runtime` by reference, so the runtime has to outlive the milestone bar. A chest id
    // that the resources do not know is ignored and the popup stays as it was.
    cannon->milestoneBar->openChestInfo = [chestInfo, &runtime](const std::string& chestId) {
      auto* resources = backend::lobby::ResourceManager::Of(runtime);
      if (!chestInfo || !resources || !resources->HasChest(chestId)) return;
      // Placed last among its siblings before it is filled, so that it lies over panels added to
      // the overlay later.
      chestInfo->gameObject().transform().SetAsLastSibling();
      chestInfo->Initialize(resources->GetChestById(chestId),
                            backend::lobby::ArenaManager::Of(runtime).GetUserHighestArena(),
                            resources->LeagueArenaIndex, 1);
    };
  }

  // A reference, so that the callbacks land in the shell's own popups and not in a copy.
  auto& popups = shell.popups().features;
  popups.openRobustStarted = [hunt] {
    if (hunt) menu::liveops::RobustEventScreensOf(*hunt).startedPopup->OpenRobustEventPopUp();
  };
  popups.closeRobustStarted = [hunt] {
    if (hunt) menu::liveops::RobustEventScreensOf(*hunt).startedPopup->CloseRobustEventPopUp();
  };
  popups.openRobustCanvas = [hunt] {
    if (hunt) hunt->OpenRobustEventCanvas();
  };
  // The callback already set is moved out and called first by the new one. Plain assignment would
  // drop whatever had been hooked to the arrival before the hunt; the tutorial statement below is
  // chained in the same way.
  auto before = std::move(shell.arrival.initializeRobustEvent);
  shell.arrival.initializeRobustEvent = [hunt, before = std::move(before)] {
    if (before) before();
    if (hunt) hunt->Initialize();
  };
  auto beforeTutorial = std::move(shell.arrival.initializeRobustTutorialStatement);
  shell.arrival.initializeRobustTutorialStatement = [hunt, before = std::move(beforeTutorial)] {
    if (before) before();
    if (hunt) hunt->InitializeTutorialStatement();
  };
}

// Reads the counts as they stand at this moment. The event's soft currency is logged as tokens and
// its hard currency as cannon balls; without a user or a hunt the matching fields keep their
// starting values.
TreasureHuntVisitor::Counts TreasureHuntVisitor::Now() const {
  Counts c;
  if (auto* user = core::User::Instance()) {
    c.gold = user->Gold;
    c.gems = user->Gem;
  }
  if (gHunt) {
    const auto& d = gHunt->CurrentRobustEventData;
    c.tokens = d.eventSoftCurrency;
    c.spins = d.currentSpinData;
    c.balls = d.eventHardCurrency;
    c.opened = d.openTreasureCount;
  }
  return c;
}

bool TreasureHuntVisitor::Frame(const std::function<void(const std::string&)>& step,
                                const std::function<void(const std::string&)>& shot) {
  if (state_ == State::Seen) return false;
  auto* hunt = gHunt.get();
  // SpinFrame, QuestsFrame and Done() use gHunt without a test of their own, so this check has to
  // come before them.
  if (!hunt) {
    state_ = State::Seen;
    return false;
  }
  switch (state_) {
    case State::NotSeen:
    case State::Opening:
    case State::Spinning:
    case State::ShootTab:
    case State::Shooting:
      return SpinFrame(step, shot);
    case State::QuestTab:
    case State::Quests:
    case State::Claiming:
    case State::Closing:
      return QuestsFrame(step, shot);
    case State::Seen: return false;
  }
  return false;
}

// The hunt's screens closed; the visit is over.
bool TreasureHuntVisitor::Done() {
  const auto& s = menu::liveops::RobustEventScreensOf(*gHunt.get());
  if (s.quests->isOpen()) s.quests->CloseQuestCanvas();
  if (s.roulette->isOpen()) s.roulette->SetPanelActive(false);
  state_ = State::Seen;
  return true;
}

// Gives lines such as "spins 3 -> 2, tokens 50 -> 40". The opened barrels are left out; the shot's
// step logs them itself.
std::string TreasureHuntVisitor::Change(const Counts& a, const Counts& b) {
  return fmt::format("spins {} -> {}, tokens {} -> {}, cannon balls {} -> {}, gold {} -> {}, gems {} -> {}", a.spins,
                     b.spins, a.tokens, b.tokens, a.balls, b.balls, a.gold, b.gold, a.gems, b.gems);
}

// Goes from NotSeen through Opening, Spinning, ShootTab and Shooting to QuestTab. A spin that does
// not start skips Spinning, and a shot that is not fired skips Shooting.
bool TreasureHuntVisitor::SpinFrame(const std::function<void(const std::string&)>& step,
                                    const std::function<void(const std::string&)>& shot) {
  auto* hunt = gHunt.get();
  const auto& s = menu::liveops::RobustEventScreensOf(*hunt);
  switch (state_) {
    case State::NotSeen: {
      // A hunt that is not open is a normal outcome, so it is logged as a step and not as a
      // failure.
      if (!hunt->initialized()) {
        step("treasure hunt: not open (locked or no event)");
        state_ = State::Seen;
        return false;
      }
      // Taken before the tap, so whatever changes while the hunt opens is counted in the spin's
      // result.
      before_ = Now();
      const bool popup = s.startedPopup->isOpen();
      const bool pressed = popup ? Press(s.startedPopup->gotItButton) : (gIcon && Press(gIcon->GetButton()));
      if (!pressed) {
        ::client::FailStep("treasure hunt", popup ? "its started popup's button takes no tap: " + ::client::TapRefusal()
                                                  : "no icon to open it from");
        state_ = State::Seen;
        return false;
      }
      step(fmt::format("treasure hunt: opened from its {}", popup ? "started popup" : "icon"));
      state_ = State::Opening;
      clock_.Start();
      return true;
    }
    case State::Opening: {
      // The first wait gives the roulette time to open; the second keeps a short pause after the
      // tap even if it opens at once. Both run on the same clock, so a roulette that opens late
      // passes the second straight away.
      if (!s.roulette->isOpen() && clock_.Within(60)) return true;
      if (clock_.Within(0.167)) return true;
      if (!s.roulette->isOpen()) {
        ::client::FailStep("treasure hunt", "the screen did not open");
        return Done();
      }
      step(fmt::format("treasure hunt: roulette shown, {} tokens, spin costs {}, {} cannon balls, {} of {} barrels open, "
                       "timer {}",
                       before_.tokens, s.roulette->costText(), before_.balls, before_.opened,
                       s.cannon->TreasureChests.size(), hunt->timerText().empty() ? "over" : "running"));
      if (shot) shot("treasure_hunt.png");
      // A spin that starts puts the roulette's blocker up until its answer and animation end.
      if (!Press(s.roulette->spinButton) || !s.roulette->Blocker->activeSelf()) {
        step("treasure hunt: spin: not started (too few tokens)");
        state_ = State::ShootTab;
        clock_.Start();
        return true;
      }
      state_ = State::Spinning;
      clock_.Start();
      return true;
    }
    case State::Spinning: {
      // Waits for the blocker and the animation, but not for ever: when the time is up the visit
      // reports whatever the counts show and goes on.
      if ((s.roulette->Blocker->activeSelf() || s.roulette->spinning()) && clock_.Within(45)) return true;
      if (clock_.Within(0.667)) return true;  // the grant's popups come and go
      const Counts now = Now();
      step(fmt::format("treasure hunt: spin: slot {}, {}", hunt->lastSpinSlot, Change(before_, now)));
      if (shot) shot("treasure_hunt_spin.png");
      // The new counts become the starting point, so the shot is not credited with the spin's
      // changes: if the spin took tokens from 50 to 40, the shot's line starts at 40.
      before_ = now;
      state_ = State::ShootTab;
      clock_.Start();
      return true;
    }
    case State::ShootTab: {
      // The tab is tapped once, on the first frame of this state; later frames wait for the cannon
      // panel.
      if (clock_.First()) {
        Press(s.roulette->switchPanel->shootTab->button);
        return true;
      }
      if (clock_.Within(0.1)) return true;
      // The guidance's blocker fires at barrel 5, else the cannon at a random barrel.
      const bool guided = s.cannon->blockerActive();
      // With no cannon ball the test stops at its first part and nothing is pressed.
      if (before_.balls < 1 || !(guided ? Press(s.cannon->blocker) : Press(s.cannon->cannonButton))) {
        step(fmt::format("treasure hunt: shot: none ({} cannon balls, cannon panel {})", before_.balls,
                         s.cannon->root->activeInHierarchy() ? "shown" : "hidden"));
        state_ = State::QuestTab;
        clock_.Start();
        return true;
      }
      step(fmt::format("treasure hunt: fired {}", guided ? "at barrel 6 (the guided shot)" : "the cannon"));
      state_ = State::Shooting;
      clock_.Start();
      return true;
    }
    case State::Shooting: {
      // The shorter time is a minimum and the longer one a limit. A shot over at 0.3 still waits
      // until 0.667, one over at 3 goes on at once, and one that stays in process is cut off at
      // 45.
      if ((s.cannon->isShootingInProcess || clock_.Within(0.667)) && clock_.Within(45)) return true;
      const Counts now = Now();
      step(fmt::format("treasure hunt: shot: {} of {} barrels open, {}, milestone bar {}", now.opened,
                       s.cannon->TreasureChests.size(), Change(before_, now), s.cannon->milestoneBar->fillWidth()));
      if (shot) shot("treasure_hunt_cannon.png");
      before_ = now;
      state_ = State::QuestTab;
      clock_.Start();
      return true;
    }
    default: break;
  }
  return false;
}

// Goes from QuestTab through Quests and Claiming to Closing. Claiming is skipped when no quest is
// ready or its button takes no tap.
bool TreasureHuntVisitor::QuestsFrame(const std::function<void(const std::string&)>& step,
                                      const std::function<void(const std::string&)>& shot) {
  auto* hunt = gHunt.get();
  const auto& s = menu::liveops::RobustEventScreensOf(*hunt);
  switch (state_) {
    case State::QuestTab:
      Press(s.roulette->switchPanel->questTab->button);
      state_ = State::Quests;
      clock_.Start();
      return true;
    case State::Quests: {
      if (clock_.Within(0.167)) return true;
      std::string rows;
      // -1 stands for no quest to claim.
      claimRow_ = -1;
      for (size_t i = 0; i < s.quests->rows.size(); ++i) {
        auto* row = s.quests->rows[i];
        if (!row->gameObject().activeSelf()) continue;
        rows += fmt::format("{}{} {}", rows.empty() ? "" : ", ", row->questDescription->text(),
                            row->questProgressAmount->text());
        // Keeps the first ready row by its place in the whole list, hidden rows included. If row 0
        // is hidden, row 1 is under way and row 2 is ready, claimRow_ is 2 although two rows are
        // logged.
        if (claimRow_ < 0 && row->state() == lo::RobustQuestStates::ReadyToTurnIn) claimRow_ = static_cast<int>(i);
      }
      step(fmt::format("treasure hunt: quests: {}; {}", rows.empty() ? "none" : rows, s.quests->counterText()));
      if (claimRow_ >= 0 && Press(s.quests->rows[static_cast<size_t>(claimRow_)]->questButton)) {
        state_ = State::Claiming;
        clock_.Start();
        return true;
      }
      state_ = State::Closing;
      clock_.Start();
      return true;
    }
    case State::Claiming: {
      // Found again by index each frame, so the rows must keep their order and number while the
      // claim is waiting for its answer.
      auto* row = s.quests->rows[static_cast<size_t>(claimRow_)];
      // A claim that is not completed in time is logged as "not completed", and the visit still
      // goes on to close the screens.
      if (row->state() != lo::RobustQuestStates::Completed && clock_.Within(20)) return true;
      const Counts now = Now();
      step(fmt::format("treasure hunt: quest claimed: \"{}\" {}, {}", row->questDescription->text(),
                       row->state() == lo::RobustQuestStates::Completed ? "completed" : "not completed",
                       Change(before_, now)));
      state_ = State::Closing;
      clock_.Start();
      return true;
    }
    case State::Closing:
      // The quest list is closed first, on one frame, and the hunt itself by its back button on a
      // later one. A refused close is logged but does not stop the visit, as Done() closes a list
      // that is still open.
      if (clock_.First()) {
        // The quest list's CLOSE, as a player closes it.
        const std::string close = ::client::ObjectPath(s.quests->gameObject()) + "/Panel/CloseButton";
        if (s.quests->isOpen() && !::client::Tap(close))
          ::client::FailStep("treasure hunt quests", "its close button takes no tap: " + ::client::TapRefusal());
        return true;
      }
      if (clock_.Within(0.167)) return true;
      if (!Press(s.roulette->switchPanel->backButton)) {
        // The back button is tried again each frame; the time counts from the start of Closing,
        // not from the last try.
        if (clock_.Within(60)) return true;
        ::client::FailStep("treasure hunt", "its back button takes no tap: " + ::client::TapRefusal());
        return Done();
      }
      // Logged before Done(), which would hide the roulette itself, so the line tells what the
      // back button achieved.
      step(fmt::format("treasure hunt: closed by its back button, screen {}", s.roulette->isOpen() ? "still shown" : "hidden"));
      return Done();
    default: break;
  }
  return false;
}

}  // namespace apps::client
