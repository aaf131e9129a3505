#include "meta/economy/menu_economy.h"

#include <algorithm>

#include "backend/actions/menu_actions.h"
#include "backend/lobby/arena_manager.h"
#include "backend/lobby/lobby_tables.h"
#include "backend/lobby/resource_manager.h"
#include "core/user.h"
#include "meta/economy/coop_reward_manager.h"
#include "meta/economy/economy_manager.h"
#include "meta/economy/promotion_manager.h"
#include "meta/economy/shop_manager.h"
#include "core/managers.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"

namespace meta::economy {

EconomyContext MakeEconomyContext(FlowSource flow, PlayerSource player) {
  EconomyContext c;
  c.player = std::move(player);
  c.actions = [flow]() -> backend::actions::MenuActions* {
    auto* f = flow ? flow() : nullptr;
    return f ? &f->actions() : nullptr;
  };
  c.tables = [flow]() -> const backend::lobby::LobbyTables* {
    auto* f = flow ? flow() : nullptr;
    return f ? &f->lobbyTables() : nullptr;
  };
  // The arena numbers the last menu load set (ArenaManager), and the hub's
  // league arena index.
  c.currentArena = [] { return backend::lobby::ArenaManager::Current().currentArena; };
  c.currentHighestArena = [] { return backend::lobby::ArenaManager::Current().currentHighestArena; };
  c.leagueArenaIndex = [flow] {
    auto* f = flow ? flow() : nullptr;
    return f ? f->resources().LeagueArenaIndex : 0;
  };
  return c;
}

void BuildMenuEconomy(platform::engine::Runtime& runtime, FlowSource flow, PlayerSource player) {
  const EconomyContext context = MakeEconomyContext(std::move(flow), std::move(player));
  runtime.CreateGameObject("EconomyManager")->AddComponent<EconomyManager>()->Bind(context.player);
  // The menu's co-op popup and button bind themselves to it when they land.
  runtime.CreateGameObject("CoopRewardManager")->AddComponent<CoopRewardManager>()->Initialize(nullptr, context);
  auto* promotions = runtime.CreateGameObject("PromotionManager")->AddComponent<PromotionManager>();
  promotions->Initialize(nullptr, context);
  // The shop runs its refresh timer and day-end refresh from the menu's first frame.
  auto* shop = runtime.CreateGameObject("ShopManager")->AddComponent<ShopManager>();
  platform::engine::Ref<PromotionManager> promotionsRef(promotions);
  shop->unclaimedPromotions = [promotionsRef] {
    auto* p = promotionsRef.get();
    return p ? p->UnclaimedPromotionsListCount() : 0;
  };
  shop->Initialize(nullptr, context);
  // The player model's menu set-up reaches them through its own links or the scene's hub.
  if (auto* user = context.Player()) {
    user->shopManager.SetObject(shop);
    user->promotionManager.SetObject(promotions);
  }
  auto* hub = core::ManagerReferenceHub::Instance();
  if (!hub) hub = runtime.CreateGameObject("ManagerReferenceHub")->AddComponent<core::ManagerReferenceHub>();
  hub->ShopManager.SetObject(shop);
  hub->PromotionManager.SetObject(promotions);
}

bool StartMenuEconomy(core::User* user) {
  auto* hub = core::ManagerReferenceHub::Instance();
  if (!user || !hub) return false;
  user->SetMainMenuDependencies(*hub);
  return true;
}

}  // namespace meta::economy
