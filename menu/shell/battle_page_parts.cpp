#include "menu/shell/battle_page_parts.h"

#include <memory>
#include <utility>

#include "backend/lobby/arena_manager.h"
#include "backend/lobby/resource_manager.h"
#include "client/connection_manager.h"
#include "core/user.h"
#include "menu/shell/arena_popups.h"
#include "menu/shell/coop_chest_views.h"
#include "menu/shell/not_enough_popup.h"
#include "menu/shell/popup_manager.h"
#include "menu/shell/top_bar.h"
#include "menu/shell/ui_manager.h"
#include "menu/shell/unit_info_panel.h"
#include "meta/economy/coop_reward_manager.h"
#include "meta/economy/menu_economy.h"
#include "platform/base/log.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/task/awaitables.h"
#include "platform/ui/rect_transform.h"

namespace menu::shell {

namespace {

// Keeps the co-op chest views alive as long as the scene.
class CoopChestViewHolder final : public platform::engine::Behaviour {
 public:
  std::unique_ptr<CoopChestViewSet> views;
};

void BuildCoopChest(platform::engine::Runtime& runtime, std::function<client::ConnectionManager*()> flow,
                    UIManager& shell) {
  auto* manager = platform::engine::Object::FindFirstObjectOfType<meta::economy::CoopRewardManager>();
  if (!manager) {
    platform::log::Warn("battle page: no co-op reward manager in the scene; no co-op chest button");
    return;
  }
  auto* holder = runtime.CreateGameObject("CoopChestViews")->AddComponent<CoopChestViewHolder>();
  auto* popup = holder->gameObject().AddComponent<CoopChestClaimPopup>();
  popup->Build(shell.OverlayRoot());
  popup->enableMainMenuSwipe = [&shell](bool on) { shell.EnableMainMenuSwipe(on); };
  popup->leagueArenaIndex = [flow] {
    auto* f = flow ? flow() : nullptr;
    return f ? f->resources().LeagueArenaIndex : 0;
  };
  auto* button = holder->gameObject().AddComponent<CoopMainMenuButton>();
  button->Build(shell.PageRoot(MainMenuCanvasPanel::Battle), 400, -300);
  platform::engine::Ref<meta::economy::CoopRewardManager> ref(manager);
  popup->SetChestCountButtons(
      [ref] {
        if (ref) ref->Plus();
      },
      [ref] {
        if (ref) ref->Minus();
      },
      [ref] {
        if (ref) ref->Maximum();
      });
  popup->SetInfoButtonOnClick([ref] {
    if (ref) ref->Information();
  });
  popup->SetChestClaimOnClick([ref] {
    if (ref) platform::task::Forget(ref->ClaimChest());
  });
  button->SetOpenButton([ref] {
    if (ref) ref->OpenChestClaimPopup();
  });
  holder->views = std::make_unique<CoopChestViewSet>(*popup, *button);
  manager->Initialize(holder->views.get(), meta::economy::MakeEconomyContext(std::move(flow)));
}

}  // namespace

void BuildBattlePageParts(platform::engine::Runtime& runtime, std::function<client::ConnectionManager*()> flow,
                          UIManager& shell) {
  BuildTopBar(runtime, shell);
  BuildCoopChest(runtime, flow, shell);
  auto* popup = runtime.CreateGameObject("NotEnoughPopup")->AddComponent<NotEnoughPopup>();
  popup->Build([&shell](bool isGold) { shell.GoToShop(isGold); });
  platform::engine::Ref<NotEnoughPopup> ref(popup);
  for (auto* panel : platform::engine::Object::FindObjectsOfType<meta::economy::UnitInfoPanel>()) {
    if (panel->openNotEnoughGold) continue;
    panel->openNotEnoughGold = [ref](std::function<void()> onClose) {
      if (ref) ref->OpenNotEnoughPopup(true, true, std::move(onClose));
    };
  }
  // The arena progress popup the arrival opens after a new arena.
  auto* arena = platform::ui::CreateUiObject("ArenaProgressPopUp", &shell.OverlayRoot())->AddComponent<ArenaProgressPopUp>();
  arena->Build(shell.OverlayRoot());
  platform::engine::Ref<ArenaProgressPopUp> arenaRef(arena);
  if (!shell.arrival.showArenaProgressPopUp) shell.arrival.showArenaProgressPopUp = [arenaRef, &runtime](int32_t number) {
    auto* resources = backend::lobby::ResourceManager::Of(runtime);
    auto* user = core::User::Instance();
    if (!arenaRef || !resources || !user) return;
    arenaRef->InitializePopUpData(number, *resources,
                                  backend::lobby::ArenaManager::Current().GetCurrentArenaMinTrophy(user->Trophy));
    arenaRef->gameObject().SetActive(true);
  };
  if (!shell.arrival.arenaPopupDimmer) shell.arrival.arenaPopupDimmer = [arenaRef](bool enabled) {
    if (arenaRef) arenaRef->ActivateNegativeSpace(enabled);
  };
  // A gem promotion the player cannot pay: the gems popup without a dimmer.
  auto& features = shell.popups().features;
  if (!features.openNotEnoughGems) features.openNotEnoughGems = [ref](std::function<void()> closing) {
    if (ref) ref->OpenNotEnoughPopup(false, false, std::move(closing));
  };
}

}  // namespace menu::shell
