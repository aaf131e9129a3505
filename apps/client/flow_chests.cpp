#include "apps/client/flow_chests.h"

#include <utility>

#include <fmt/format.h>

#include "client/client_screens.h"
#include "client/connection_manager.h"
#include "core/user.h"
#include "menu/shell/chest_info_popup.h"
#include "menu/shell/chest_slots_panel.h"
#include "menu/shell/not_enough_popup.h"
#include "menu/shell/ui_manager.h"
#include "meta/economy/chest_slot_manager.h"
#include "meta/economy/menu_economy.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"

namespace mtd::client {

using meta::economy::ChestSlotManager;
using platform::engine::Ref;

namespace {
// Below the side buttons and the co-op chest, above the tab bar.
constexpr float kSlotRowY = -650;
constexpr const char* kInfo = "ChestSlotInfo/Panel/";
}  // namespace

void BuildChestSlots(platform::engine::Runtime& runtime, std::function<::client::ConnectionManager*()> flow,
                     menu::shell::UIManager& shell) {
  auto* object = runtime.CreateGameObject("ChestSlotManager");
  auto* manager = object->AddComponent<ChestSlotManager>();
  auto* panel = object->AddComponent<menu::shell::ChestSlotsPanel>();
  panel->Build(shell.PageRoot(menu::shell::MainMenuCanvasPanel::Battle), shell.OverlayRoot(), kSlotRowY);
  Ref<ChestSlotManager> ref(manager);
  panel->onSlotClicked = [ref](int32_t slot) {
    if (ref) ref->SlotClicked(slot);
  };
  panel->onStart = [ref](int32_t slot) {
    if (ref) platform::task::Forget(ref->StartChest(slot));
  };
  panel->onOpen = [ref](int32_t slot) {
    if (ref) platform::task::Forget(ref->OpenChest(slot));
  };
  panel->onGemOpen = [ref](int32_t slot) {
    if (ref) platform::task::Forget(ref->GemOpenChest(slot));
  };
  panel->gems = [] {
    const auto* user = core::User::Instance();
    return user ? int64_t{user->Gem} : int64_t{0};
  };
  auto& popup = panel->popup();
  popup.menuSwipeEnabled = [&shell] { return shell.MainMenuSwipeEnabled(); };
  popup.enableMenuSwipe = [&shell](bool on) { shell.EnableMainMenuSwipe(on); };
  popup.tutorialFinished = [flow] { return !flow() || flow()->IsTutorialFinished; };
  if (auto* notEnough = platform::engine::Object::FindFirstObjectOfType<menu::shell::NotEnoughPopup>()) {
    Ref<menu::shell::NotEnoughPopup> shortage(notEnough);
    popup.openNotEnoughGems = [shortage](std::function<void()> onClosed) {
      if (shortage) shortage->OpenNotEnoughPopup(false, true, std::move(onClosed));
    };
  }
  manager->Initialize(panel, meta::economy::MakeEconomyContext(std::move(flow)));
}

void ChestSlotVisitor::Arrival(const StepFn& step) {
  const auto* user = core::User::Instance();
  if (!user || !platform::engine::Object::FindFirstObjectOfType<ChestSlotManager>()) return;
  std::string line;
  int32_t fresh = -1;
  for (int32_t i = 0; i < static_cast<int32_t>(ids_.size()); ++i) {
    const std::string id = i < static_cast<int32_t>(user->ChestSlots.size()) ? user->ChestSlots[static_cast<size_t>(i)].chestId
                                                                             : std::string();
    if (seen_ && ids_[static_cast<size_t>(i)].empty() && !id.empty() && fresh < 0) fresh = i;
    ids_[static_cast<size_t>(i)] = id;
    line += fmt::format("{}{} {}", i ? "; " : "", i, ::client::TextAt(fmt::format("ChestSlots/Slot{}/Name", i)));
    const std::string timer = ::client::TextAt(fmt::format("ChestSlots/Slot{}/Timer", i));
    if (!timer.empty()) line += ", " + timer;
  }
  step("chest slots: " + line);
  seen_ = true;
  if (fresh < 0 || state_ != State::Idle) return;
  slot_ = fresh;
  chestId_ = ids_[static_cast<size_t>(fresh)];
  state_ = State::Open;
  frames_ = 0;
  step(fmt::format("chest slot {}: {} from the match", slot_, chestId_));
}

bool ChestSlotVisitor::Frame(const StepFn& step) {
  using ::client::IsShown;
  using ::client::PressButton;
  if (!pending()) return false;
  auto* manager = platform::engine::Object::FindFirstObjectOfType<ChestSlotManager>();
  const auto* user = core::User::Instance();
  if (!manager || !user) {
    state_ = State::Done;
    return false;
  }
  const std::string slot = fmt::format("ChestSlots/Slot{}", slot_);
  ++frames_;
  switch (state_) {
    case State::Open:
      if (!PressButton(slot)) {
        if (frames_ > 120) {
          step(fmt::format("chest slot {}: not pressable", slot_));
          state_ = State::Done;
        }
        return true;
      }
      goldBefore_ = user->Gold;
      gemsBefore_ = user->Gem;
      state_ = State::Start;
      frames_ = 0;
      return true;
    case State::Start:
      if (frames_ < 10) return true;  // the popup pops in
      // Locked: its countdown started first, as the popup offers.
      started_ = PressButton(std::string(kInfo) + "StartButton");
      if (started_) step(fmt::format("chest slot {}: countdown started", slot_));
      state_ = State::Gem;
      frames_ = 0;
      return true;
    case State::Gem:
      // The price named, and a started countdown shown in the slot (another
      // chest counting down offers no start: the locked chest opens for its gems).
      if (manager->busy() || manager->gemPrice() < 0 ||
          (started_ && manager->StateOf(slot_) != meta::economy::ChestSlotState::Counting)) {
        if (frames_ > 600) {
          step(fmt::format("chest slot {}: no gem price or no countdown", slot_));
          state_ = State::Done;
        }
        return true;
      }
      price_ = manager->gemPrice();
      step(fmt::format("chest slot {}: {}, opens at once for {} gems ({} held)", slot_,
                       ::client::TextAt(slot + "/Timer"), price_, user->Gem));
      if (!PressButton(std::string(kInfo) + "GemButton")) {
        step(fmt::format("chest slot {}: no gem button", slot_));
        state_ = State::Done;
        return true;
      }
      state_ = State::Confirm;
      frames_ = 0;
      return true;
    case State::Confirm:
      if (frames_ < 10) return true;
      if (!PressButton("ChestSlotInfo/GemSurePanel/YesButton")) {
        step(fmt::format("chest slot {}: no confirmation (gems short?)", slot_));
        state_ = State::Done;
        return true;
      }
      state_ = State::Opening;
      frames_ = 0;
      return true;
    case State::Opening:
      // Opened once the slot is empty; the grant's popups follow.
      if (manager->busy() || manager->StateOf(slot_) != meta::economy::ChestSlotState::Empty) {
        if (frames_ > 600) {
          step(fmt::format("chest slot {}: not opened", slot_));
          state_ = State::Done;
        }
        return true;
      }
      state_ = State::Popups;
      frames_ = 0;
      return true;
    case State::Popups:
      // The journey's reward popup visit taps the chest popups through and
      // takes the frames while they are up; the grant is written as the last closes.
      if (frames_ < 30) return true;
      step(fmt::format("chest: {} from slot {} granted {} gold, gold {} -> {}, gems {} -> {}; slot now {}", chestId_,
                       slot_, user->Gold - goldBefore_, goldBefore_, user->Gold, gemsBefore_, user->Gem,
                       ::client::TextAt(slot + "/Name")));
      state_ = State::Done;
      return false;
    case State::Idle:
    case State::Done:
      return false;
  }
  return false;
}

}  // namespace mtd::client
