/*
 * Keeps a client's own player object findable, gates what that client may send, and shows or hides
 * the inactivity panel. Starting on the owning client stores the object in a slot of its runtime,
 * from which Local() reads it until the object stops. Warnings arriving from the server open the
 * panel through the running match manager and set a flag; a tap or a lost connection closes it and
 * clears the flag.
 */
#include "battle/flow/player_battle_manager.h"

#include "battle/flow/base_game_manager.h"
#include "battle/flow/game_manager.h"
#include "core/assets/localization.h"
#include "core/runtime_slots.h"
#include "platform/base/log.h"
#include "platform/engine/runtime.h"

namespace battle::flow {

namespace {

constexpr int kPlayerSlots = 8;

// Looked up per runtime, so the answer of Local() depends on which runtime is current when it is
// called.
core::RuntimeSlot& LocalSlot(const platform::engine::Runtime& runtime) {
  return core::GetRuntimeSlot(runtime, kPlayerSlots, std::type_index(typeid(PlayerBattleManager)));
}

constexpr std::string_view kWarningInGame =
    "Please be active in battle. If the system detects that you make no valid operations, it will confirm your not "
    "being active behavior. The rewards for this match will be canceled.";
constexpr std::string_view kWarningTeammate =
    "Your companion is being warned due to not taking any actions for a while.";

}  // namespace

PlayerBattleManager* PlayerBattleManager::Local() {
  auto* runtime = platform::engine::Runtime::Current();
  if (!runtime) return nullptr;
  return static_cast<PlayerBattleManager*>(LocalSlot(*runtime).get());
}

BaseGameManager* PlayerBattleManager::RunningManager() { return GameManager::Instance(); }

void PlayerBattleManager::OnStartClient() {
  if (isOwned()) LocalSlot(runtime()).SetOwned(this, this);
}

void PlayerBattleManager::OnStopClient() {
  auto& slot = LocalSlot(runtime());
  // Clears the slot only while it still holds this object; a non-owned player object stopping here
  // must not remove the local player's entry.
  if (slot.get() == this) slot.Clear();
}

// Called without an active client it warns; on an object owned by someone else it refuses
// silently.
bool PlayerBattleManager::CanRequest(std::string_view operation) const {
  if (!isClient()) {
    platform::log::Warn("{} is a client operation; no client is active", operation);
    return false;
  }
  return isOwned();
}

void PlayerBattleManager::CloseCoopAfkWarningPanel() {
  // A tap that could not be sent leaves both the panel and the flag up.
  if (!Send(command::ScreenTapOnWarning{})) return;
  if (BaseGameManager* m = RunningManager()) m->SetActiveTapToScreenPanel(false, "");
  isAfkWarningMessageActive = false;
}

void PlayerBattleManager::HandleAfkWarning(int) {
  if (!isClient()) {
    platform::log::Warn("HandleAfkWarning is a client operation; no client is active");
    return;
  }
  // Sends no command, unlike the tap, and clears the flag even when no match manager is running.
  if (BaseGameManager* m = RunningManager()) m->SetActiveTapToScreenPanel(false, "");
  isAfkWarningMessageActive = false;
}

void PlayerBattleManager::OnAfkWarning(uint8_t, bool teammate) {
  // Both kinds of warning read the same.
  if (!teammate) platform::log::Info("AFK Warn RECEIVED");
  const std::string text =
      teammate ? core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::COOPWARNING,
                                                                      kWarningTeammate)
               : core::LocalizationManager::GetTextWithKeyWithDefault(core::LocalizedStringEnum::COOPWARNINGINGAME,
                                                                      kWarningInGame);
  if (BaseGameManager* m = RunningManager()) m->SetActiveTapToScreenPanel(true, text);
  isAfkWarningMessageActive = true;
}

}  // namespace battle::flow
