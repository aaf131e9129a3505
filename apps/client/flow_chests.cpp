/*
 * Connects the chest slot manager to its panel and popup, and lets the autoplay open a newly won
 * chest. BuildChestSlots puts manager and panel on one object and routes the panel's callbacks to
 * the manager. ChestSlotVisitor compares the slots between menu arrivals; a newly filled slot
 * starts a state machine that Frame advances from the slot tap to the final balance report. The
 * states move forward only and end in Done, so one visitor opens at most one chest.
 */
#include "apps/client/flow_chests.h"

#include <utility>

#include <fmt/format.h>

#include "client/client_screens.h"
#include "client/connection_manager.h"
#include "core/user.h"
#include "menu/economy/chest_info_popup.h"
#include "menu/economy/chest_slots_panel.h"
#include "menu/economy/not_enough_popup.h"
#include "menu/shell/popup_manager.h"
#include "menu/shell/ui_manager.h"
#include "meta/economy/chest_slots.h"
#include "meta/economy/menu_economy.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"

namespace apps::client {

using meta::economy::ChestSlotManager;
using platform::engine::Ref;

namespace {
// Below the side buttons and the co-op chest, above the tab bar.
constexpr float kSlotRowY = -650;
// Ends in a slash, so a button's name is appended directly.
constexpr const char* kInfo = "ChestSlotInfo/Panel/";
}  // namespace

// The panel has to be built before its popup is fetched, and the manager is initialized last, when
// the panel's callbacks are in place. The shell is captured by reference and must outlive the
// popup.
void BuildChestSlots(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
                     menu::shell::UIManager& shell) {
  auto* object = runtime.CreateGameObject("ChestSlotManager");
  auto* manager = object->AddComponent<ChestSlotManager>();
  auto* panel = object->AddComponent<menu::economy::ChestSlotsPanel>();
  panel->Build(shell.PageRoot(menu::shell::MainMenuCanvasPanel::Battle), shell.OverlayRoot(), kSlotRowY);
  Ref<ChestSlotManager> ref(manager);
  panel->onSlotClicked = [ref](int32_t slot) {
    if (ref) ref->SlotClicked(slot);
  };
  // The manager's chest actions are tasks, and a button callback cannot await them, so they are
  // started and left to run on their own.
  panel->onStart = [ref](int32_t slot) {
    if (ref) platform::task::Forget(ref->StartChest(slot));
  };
  panel->onOpen = [ref](int32_t slot) {
    if (ref) platform::task::Forget(ref->OpenChest(slot));
  };
  panel->onGemOpen = [ref](int32_t slot) {
    if (ref) platform::task::Forget(ref->GemOpenChest(slot));
  };
  panel->onSpeedUp = [ref](int32_t slot) {
    if (ref) platform::task::Forget(ref->SpeedUpChest(slot));
  };
  panel->onAdSkip = [ref](int32_t slot) {
    if (ref) platform::task::Forget(ref->AdSkipChest(slot));
  };
  // Read at each call, so the panel gets the current balance; without a user it is 0.
  panel->gems = [] {
    const auto* user = core::User::Instance();
    return user ? int64_t{user->Gem} : int64_t{0};
  };
  auto& popup = panel->popup();
  popup.menuSwipeEnabled = [&shell] { return shell.MainMenuSwipeEnabled(); };
  popup.enableMenuSwipe = [&shell](bool on) { shell.EnableMainMenuSwipe(on); };
  // A missing flow counts as a finished tutorial, so the popup is not held back by it.
  popup.tutorialFinished = [flow] { return !flow() || flow()->menuFlow().tutorialFinished; };
  // Looked up once, here: the shortage popup must already exist when the slots are built, or the
  // hook stays unset.
  if (auto* notEnough = platform::engine::Object::FindFirstObjectOfType<menu::economy::NotEnoughPopup>()) {
    Ref<menu::economy::NotEnoughPopup> shortage(notEnough);
    popup.openNotEnoughGems = [shortage](std::function<void()> onClosed) {
      if (shortage) shortage->OpenNotEnoughPopup(false, true, std::move(onClosed));
    };
  }
  manager->Initialize(panel, meta::economy::MakeEconomyContext(std::move(flow), &core::User::Instance));
}

void ChestSlotVisitor::Arrival(const StepFn& step) {
  const auto* user = core::User::Instance();
  // Leaves the remembered ids untouched, so the next arrival that can read the slots still
  // compares with the last ones seen.
  if (!user || !platform::engine::Object::FindFirstObjectOfType<ChestSlotManager>()) return;
  std::string line;
  int32_t fresh = -1;
  for (int32_t i = 0; i < static_cast<int32_t>(ids_.size()); ++i) {
    // A slot beyond the end of the player's list reads as empty.
    const std::string id = i < static_cast<int32_t>(user->ChestSlots.size()) ? user->ChestSlots[static_cast<size_t>(i)].chestId
                                                                             : std::string();
    // On the first arrival seen_ is false, so chests already held do not count as new. Later the
    // lowest newly filled slot wins: going from {a, -, -, -} to {a, b, c, -} picks slot 1, and
    // slot 2 is remembered as filled, so it is not new next time.
    if (seen_ && ids_[static_cast<size_t>(i)].empty() && !id.empty() && fresh < 0) fresh = i;
    ids_[static_cast<size_t>(i)] = id;
    line += fmt::format("{}{} {}", i ? "; " : "", i, ::client::TextAt(fmt::format("ChestSlots/Slot{}/Name", i)));
    const std::string timer = ::client::TextAt(fmt::format("ChestSlots/Slot{}/Timer", i));
    if (!timer.empty()) line += ", " + timer;
  }
  step("chest slots: " + line);
  seen_ = true;
  // The ids are updated even when a visit is running or done; only the start of a visit depends on
  // Idle.
  if (fresh < 0 || state_ != State::Idle) return;
  slot_ = fresh;
  chestId_ = ids_[static_cast<size_t>(fresh)];
  state_ = State::Open;
  clock_.Start();
  step(fmt::format("chest slot {}: {} from the match", slot_, chestId_));
}

namespace {
// A popup of the menu's queue (the arrival's seven-day login, say) over the slots.
bool PopupOverTheSlots() {
  return menu::shell::PopUpManager::PopupOpen() || ::client::IsShown("SevenDayPopup/Window");
}
}  // namespace

// While a popup covers the slots before the first tap, the visit stays pending but gives up its
// hold, so the popup can be answered. Past the Open state it holds the menu regardless of popups.
bool ChestSlotVisitor::holdsTheMenu() const { return pending() && !(state_ == State::Open && PopupOverTheSlots()); }

bool ChestSlotVisitor::Frame(const StepFn& step) {
  using ::client::IsShown;
  using ::client::Tap;
  if (!pending()) return false;
  // Its slot is tapped once nothing covers it, as a person answers the popup first.
  if (state_ == State::Open && PopupOverTheSlots()) return false;
  auto* manager = platform::engine::Object::FindFirstObjectOfType<ChestSlotManager>();
  const auto* user = core::User::Instance();
  // Without the manager or the user there is nothing to open or measure, so the visit ends
  // quietly.
  if (!manager || !user) {
    state_ = State::Done;
    return false;
  }
  const std::string slot = fmt::format("ChestSlots/Slot{}", slot_);
  switch (state_) {
    case State::Open:
      // A refused tap is tried again on each frame, and becomes a failure once the clock is past
      // 60.
      if (!Tap(slot)) {
        if (clock_.Past(60)) {
          ::client::FailStep(fmt::format("chest slot {}", slot_), "takes no tap: " + ::client::TapRefusal());
          state_ = State::Done;
        }
        return true;
      }
      // Taken before anything is spent or granted; the last step subtracts these from the balances
      // at the end.
      goldBefore_ = user->Gold;
      gemsBefore_ = user->Gem;
      state_ = State::Start;
      clock_.Start();
      return true;
    case State::Start:
      // The popup pops in; locked, its countdown is started first, as the
      // popup offers (a chest counting down elsewhere leaves it no start).
      if (!::client::IsTappable(std::string(kInfo) + "GemButton") && clock_.Within(60)) return true;
      // Stays false when no start is offered or its tap is refused. The next state then does not
      // wait for a countdown, which would not come.
      started_ = ::client::IsShown(std::string(kInfo) + "StartButton") && Tap(std::string(kInfo) + "StartButton");
      if (started_) step(fmt::format("chest slot {}: countdown started", slot_));
      else if (::client::IsShown(std::string(kInfo) + "StartButton"))
        ::client::FailStep(fmt::format("chest slot {}", slot_), "its START takes no tap: " + ::client::TapRefusal());
      state_ = State::Gem;
      clock_.Start();
      return true;
    case State::Gem:
      // The price named, and a started countdown shown in the slot (another
      // chest counting down offers no start: the locked chest opens for its gems).
      if (manager->busy() || manager->gemPrice() < 0 ||
          (started_ && manager->StateOf(slot_) != meta::economy::ChestSlotState::Counting)) {
        // A negative price means none is named yet. This wait and the one for the manager or the
        // countdown share one limit.
        if (clock_.Past(60)) {
          ::client::FailStep(fmt::format("chest slot {}", slot_), "no gem price or no countdown");
          state_ = State::Done;
        }
        return true;
      }
      price_ = manager->gemPrice();
      step(fmt::format("chest slot {}: {}, opens at once for {} gems ({} held)", slot_,
                       ::client::TextAt(slot + "/Timer"), price_, user->Gem));
      // The button gets a single try, since a price has already been named; a refusal ends the
      // visit.
      if (!Tap(std::string(kInfo) + "GemButton")) {
        ::client::FailStep(fmt::format("chest slot {}", slot_), "its gem button takes no tap: " + ::client::TapRefusal());
        state_ = State::Done;
        return true;
      }
      state_ = State::Confirm;
      clock_.Start();
      return true;
    case State::Confirm:
      // The confirmation may take some frames to appear, so unlike the gem button it is tried
      // until the limit.
      if (!Tap("ChestSlotInfo/GemSurePanel/YesButton")) {
        if (clock_.Within(60)) return true;
        ::client::FailStep(fmt::format("chest slot {}", slot_),
                           "no confirmation (gems short?): " + ::client::TapRefusal());
        state_ = State::Done;
        return true;
      }
      state_ = State::Opening;
      clock_.Start();
      return true;
    case State::Opening:
      // Opened once the slot is empty; the grant's popups follow.
      if (manager->busy() || manager->StateOf(slot_) != meta::economy::ChestSlotState::Empty) {
        if (clock_.Past(60)) {
          ::client::FailStep(fmt::format("chest slot {}", slot_), "not opened");
          state_ = State::Done;
        }
        return true;
      }
      state_ = State::Popups;
      clock_.Start();
      return true;
    case State::Popups:
      // The journey's reward popup visit taps the chest popups through and
      // takes the frames while they are up; the grant is written as the last closes.
      if (clock_.Within(0.5)) return true;
      // The grant is the difference since the slot was tapped: 100 gold before and 350 now is
      // logged as 250 granted. Gold gained or spent in between for another reason would be counted
      // too.
      step(fmt::format("chest: {} from slot {} granted {} gold, gold {} -> {}, gems {} -> {}; slot now {}", chestId_,
                       slot_, user->Gold - goldBefore_, goldBefore_, user->Gold, gemsBefore_, user->Gem,
                       ::client::TextAt(slot + "/Name")));
      state_ = State::Done;
      // The frame is given back at once, as the visit has nothing left to do.
      return false;
    case State::Idle:
    case State::Done:
      return false;
  }
  return false;
}

}  // namespace apps::client
