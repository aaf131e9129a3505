// What the foundation needs of the main-menu shell: the shop tab's badge and
// the popup shown when an advert fails to load.
// Implemented by menu/shell (UIManager).
#pragma once

#include <cstdint>

#include "platform/engine/behaviour.h"
#include "platform/engine/ref.h"

namespace core {

class MainMenuShellServices {
 public:
  virtual ~MainMenuShellServices() = default;
  virtual int32_t& ShopRedNotifCount() = 0;
  // The shop button's notification mark (SwitchPanelButton.ToggleButtonNotif).
  virtual void ToggleShopButtonNotif(bool active) = 0;
  // The shop badge's tooltip and number (NotifBadgeHandler).
  virtual void ActivateShopBadgeToolTip(bool isActive) = 0;
  virtual void SetShopRedBadge(int32_t count) = 0;
  virtual platform::engine::Ref<platform::engine::Behaviour> adNotLoadedPopup() const = 0;
};

}  // namespace core
