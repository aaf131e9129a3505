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
  if (slot.get() == this) slot.Clear();
}

bool PlayerBattleManager::CanRequest(std::string_view operation) const {
  if (!isClient()) {
    platform::log::Warn("{} is a client operation; no client is active", operation);
    return false;
  }
  return isOwned();
}

void PlayerBattleManager::Summon() {
  if (CanRequest("Summon")) CmdSummon();
}

void PlayerBattleManager::Merge(int fx, int fy, int tx, int ty) {
  if (!CanRequest("Merge")) return;
  auto onBoard = [](int x, int y) { return x >= 0 && x < 5 && y >= 0 && y < 3; };
  if (!onBoard(fx, fy) || !onBoard(tx, ty)) return;
  CmdMerge(static_cast<uint8_t>(fx), static_cast<uint8_t>(fy), static_cast<uint8_t>(tx), static_cast<uint8_t>(ty));
}

void PlayerBattleManager::UpgradeUnit(int slot) {
  if (!CanRequest("UpgradeUnit") || slot < 0 || slot >= DECK_SIZE) return;
  // The own board's slot must be below the top level.
  BaseGameManager* m = RunningManager();
  if (m && !m->PowerUpPrice(0, slot)) return;
  CmdUpgradeUnit(static_cast<uint8_t>(slot));
}

void PlayerBattleManager::CastHeroSpell() {
  if (CanRequest("CastHeroSpell")) CmdUseHeroSpell();
}

void PlayerBattleManager::SendEmoji(int emojiIndex) {
  if (!CanRequest("SendEmoji") || emojiIndex < INT16_MIN || emojiIndex > INT16_MAX) return;
  CmdSendEmoji(static_cast<int16_t>(emojiIndex));
}

void PlayerBattleManager::ForfeitMatch() {
  if (!CanRequest("ForfeitMatch")) return;
  BaseGameManager* m = RunningManager();
  // Co-op partners have no resign; outside play it would be refused.
  if (!m || m->options().isCoOpGamePlay || !m->IsPlaying.Get()) return;
  CmdForfeitMatch();
}

void PlayerBattleManager::CloseCoopAfkWarningPanel() {
  if (!CanRequest("CloseCoopAfkWarningPanel")) return;
  CmdScreenTapOnWarning();
  if (BaseGameManager* m = RunningManager()) m->SetActiveTapToScreenPanel(false, "");
  isAfkWarningMessageActive = false;
}

void PlayerBattleManager::HandleAfkWarning(int) {
  if (!isClient()) {
    platform::log::Warn("HandleAfkWarning is a client operation; no client is active");
    return;
  }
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

void PlayerBattleManager::Summon(BaseGameManager& m, int c) { m.CmdSummon(c); }
void PlayerBattleManager::Merge(BaseGameManager& m, int c, int fx, int fy, int tx, int ty) {
  m.CmdMerge(c, fx, fy, tx, ty);
}
void PlayerBattleManager::HeroSpell(BaseGameManager& m, int c) { m.CmdUseHeroSpell(c); }
void PlayerBattleManager::Upgrade(BaseGameManager& m, int c, int slot) { m.CmdUpgradeUnit(c, slot); }
void PlayerBattleManager::Emoji(BaseGameManager& m, int c, int e) { m.CmdSendEmoji(c, e); }
void PlayerBattleManager::Forfeit(BaseGameManager& m, int c) { m.CmdForfeitMatch(c); }
void PlayerBattleManager::ScreenTap(BaseGameManager& m, int c) { m.CmdScreenTapOnWarning(c); }

}  // namespace battle::flow
