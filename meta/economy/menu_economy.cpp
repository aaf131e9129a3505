#include "meta/economy/menu_economy.h"

#include "meta/economy/economy_manager.h"
#include "platform/engine/runtime.h"

namespace meta::economy {

void BuildMenuEconomy(platform::engine::Runtime& runtime, const ActionsSource&) {
  runtime.CreateGameObject("EconomyManager")->AddComponent<EconomyManager>();
}

}  // namespace meta::economy
