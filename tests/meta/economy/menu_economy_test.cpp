// The menu's economy as the client builds it: every manager provided, and
// the player model's menu set-up loading the promotions through them.
#include "meta/economy/menu_economy.h"

#include <gtest/gtest.h>

#include "core/managers.h"
#include "meta/economy/coop_reward_manager.h"
#include "meta/economy/promotion_manager.h"
#include "meta/economy/shop_manager.h"
#include "tests/meta/economy/economy_world.h"
#include "tests/support/core/doubles.h"

namespace meta::economy {
namespace {

TEST(MenuEconomyTest, TheBuiltManagersServeTheFlowAndThePlayersMenuSetUp) {
  testing::EconomyWorld w;
  platform::engine::Object::Destroy(&w.economy->gameObject());  // the build brings its own
  w.Step();
  auto shell = std::make_shared<core::testing::RecordingMenuShell>();
  core::Service<core::MainMenuShellServices>::Provide(*w.runtime, shell);
  w.user->AvailablePromotions = nlohmann::json::array(
      {{{"id", "offer"}, {"type", 1}, {"expire_date", w.nowMs + 60'000}}, {{"id", "old"}, {"claimed", true}}});
  BuildMenuEconomy(*w.runtime, {}, [&] { return w.user; });
  auto* economy = EconomyManager::Instance();
  ASSERT_NE(economy, nullptr);
  EXPECT_EQ(core::Service<core::EconomyServices>::Get(), economy);
  EXPECT_NE(core::Service<core::ShopActionServices>::Get(), nullptr);
  EXPECT_NE(core::Service<core::PromotionTriggerServices>::Get(), nullptr);
  EXPECT_EQ(w.user->shopManager.get(), static_cast<core::ShopServices*>(ShopManager::Instance()));

  // What the client runs after each menu load, over the hub the build made.
  ASSERT_NE(core::ManagerReferenceHub::Instance(), nullptr);
  EXPECT_TRUE(PromotionManager::Instance()->PromotionIds().empty());
  ASSERT_TRUE(StartMenuEconomy(w.user));
  EXPECT_EQ(PromotionManager::Instance()->PromotionIds(), std::vector<std::string>{"offer"});
  EXPECT_EQ(shell->shopRedNotifCount, 1);  // one loaded promotion not yet seen
}

}  // namespace
}  // namespace meta::economy
