/*
 * Two stateless checks, polled before a picture is taken, that read the popups and currency
 * effects straight from the running menu.
 */
#include "apps/client/flow_pictures.h"

#include "client/client_screens.h"
#include "menu/economy/gold_trophy_gain_effect.h"
#include "menu/shell/popup_manager.h"
#include "meta/economy/economy_manager.h"
#include "platform/ui/rect_transform.h"

namespace apps::client {

bool QueuedPopupCovers() {
  return menu::shell::PopUpManager::PopupOpen() || ::client::IsShown("ThematicLiveOpsStartedPopUp/EventPopUp");
}

bool MenuSettling() {
  if (::client::IsShown("MainMenuCanvas/Overlays/AdNotLoadedPopup")) return true;
  auto* economy = meta::economy::EconomyManager::Instance();
  // No economy manager means no gain effects to wait for, so the menu counts as settled.
  if (!economy) return false;
  using E = meta::economy::EconomyManager;
  for (auto slot : {&E::goldTrophyGainEffect, &E::TrophyTrophyGainEffect, &E::GemTrophyGainEffect, &E::KeyGainEffect,
                    &E::TokenGainEffect}) {
    // The cast gives null for an empty slot or another type, and both are skipped.
    auto* effect = dynamic_cast<menu::economy::GoldTrophyGainEffect*>(economy->*slot);
    if (!effect) continue;
    for (auto* icon : effect->Icons)
      if (icon && icon->gameObject().activeInHierarchy()) return true;
  }
  return false;
}

}  // namespace apps::client
