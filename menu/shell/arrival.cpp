// The arrival in the main menu: Initialize after the scene's load, then
// ActivateMainMenuCanvas once the player data is applied.
#include <string>

#include "core/service.h"
#include "core/services/ads.h"
#include "core/user.h"
#include "menu/shell/ui_manager.h"
#include "platform/engine/runtime.h"
#include "platform/ui/text.h"

namespace menu::shell {

void UIManager::Initialize() {
  initialized_ = true;
  // The menu starts: the rewarded adverts load from here on.
  if (auto* ads = core::Service<core::RewardedAds>::Get(runtime())) ads->RequestAds();
}

void UIManager::ActivateMainMenuCanvas(const std::string& lastGameModeMatchIDToLink) {
  lastGameModeMatchIDToLink_ = lastGameModeMatchIDToLink;
  if (auto* user = core::User::Instance()) trophies_->SetText(std::to_string(user->Trophy) + " trophies");
  ShowMenu(true);
}

}  // namespace menu::shell
