#include "apps/client/flow_random_deck.h"

#include "backend/lobby/arena_manager.h"
#include "gui/screen_parts.h"
#include "menu/shell/safe_area.h"
#include "menu/shell/showcase_panels.h"
#include "menu/shell/ui_manager.h"
#include "meta/economy/deck_building_manager.h"
#include "meta/economy/shop_manager.h"
#include "menu/liveops/random_kravo_panel.h"
#include "platform/engine/ref.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace mtd::client {

namespace ui = platform::ui;

meta::liveops::RandomKravoManager& BuildRandomDeckEvent(platform::engine::Runtime& runtime,
                                                        std::function<::client::ConnectionManager*()> flow,
                                                        menu::shell::UIManager& shell,
                                                        meta::economy::DeckBuildingManager& deckBuilding) {
  platform::engine::Ref<menu::shell::UIManager> menu(&shell);
  meta::liveops::RandomKravoHooks hooks;
  hooks.gameModeMatchmaking = [menu](const std::string& id) {
    if (menu) menu->GameModeMatchmaking(id);
  };
  hooks.enableMainMenuSwipe = [menu](bool on) {
    if (menu) menu->EnableMainMenuSwipe(on);
  };
  hooks.goToShopGems = [menu] {
    if (menu) menu->SwitchToShopPanel(true);
    if (auto* shop = meta::economy::ShopManager::Instance()) shop->MoveToGemSection();
  };
  hooks.lastGameModeMatchIDToLink = [menu] { return menu ? menu->LastGameModeMatchIDToLink() : std::string(); };
  hooks.openEventsPanelAfterMatch = [menu] {
    if (menu) menu->OpenEventsPanelAfterMatch();
  };
  hooks.fitSliderPanel = [](ui::RectTransform& panel) {
    if (auto* safeArea = menu::shell::SafeAreaManager::Instance()) safeArea->SetSliderPanelSafeArea(panel, true);
  };
  hooks.openCardInfo = [&deckBuilding](int32_t index, bool isUnit, const std::string& eventId) {
    deckBuilding.OpenInfoPanelOutside(index, isUnit, eventId);
  };
  // The chest information over the panel, closed by its own button.
  auto* chest = menu::shell::ChestInfoPanel::Create(shell.OverlayRoot(), "RandomKravoChestInfo", nullptr);
  platform::engine::Ref<menu::shell::ChestInfoPanel> chestRef(chest);
  ::gui::parts::MakeButton("CloseButton", ui::Rt(chest->gameObject()), "CLOSE", -370, [chestRef] {
    if (chestRef) chestRef->gameObject().SetActive(false);
  });
  chest->gameObject().SetActive(false);
  hooks.showChestInfo = [chestRef](const core::ChestSO& record) {
    if (!chestRef) return;
    chestRef->ShowChest(record, backend::lobby::ArenaManager::Current().currentArena);
    chestRef->gameObject().SetActive(true);
    chestRef->gameObject().transform().SetAsLastSibling();
  };
  auto& manager = meta::liveops::BuildRandomKravo(runtime, std::move(flow), shell.OverlayRoot(), std::move(hooks));
  // Drawn under the chest information.
  chest->gameObject().transform().SetAsLastSibling();
  return manager;
}

}  // namespace mtd::client
