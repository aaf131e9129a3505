#include "apps/client/flow_pictures.h"

#include "client/client_screens.h"
#include "menu/shell/popup_manager.h"

namespace mtd::client {

bool QueuedPopupCovers() {
  return menu::shell::PopUpManager::PopupOpen() || ::client::IsShown("ThematicLiveOpsStartedPopUp/EventPopUp");
}

}  // namespace mtd::client
