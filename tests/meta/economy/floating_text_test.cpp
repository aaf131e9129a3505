// The avatar sets (owned kinds and owned stand-alone avatars); the floating
// messages are tested as the menu draws them (tests/menu/shell).
#include <gtest/gtest.h>

#include "backend/lobby/resource_manager.h"
#include "core/user.h"
#include "meta/economy/floating_text.h"
#include "platform/engine/runtime.h"

namespace meta::economy {
namespace {

// Takes one avatar of a hero kind and two stand-alone ones, and checks what counts as available as
// the player's possessions change.
TEST(AvatarManagerTest, AvailableAvatarsFollowWhatThePlayerOwns) {
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope(runtime);
  backend::lobby::LobbyTables tables;
  auto hero = std::make_shared<backend::lobby::HeroScriptableObject>();
  hero->id = "hero_freezer";
  tables.Heroes = {hero};
  backend::lobby::ResourceManager hub(runtime, tables);
  hub.AvatarData = {{1, 0, core::AvatarType::Hero, "freezer"}, {2, 7, core::AvatarType::Other, "crown"},
                    {3, 8, core::AvatarType::Other, "skull"}};
  auto* user = runtime.CreateGameObject("user")->AddComponent<core::User>();
  // Only the crown is owned outright, so one of the three avatars is available at first.
  user->OwnedAvatars = {2};
  AvatarManager avatars(runtime, &core::User::Instance);
  avatars.SetAvatars();
  EXPECT_EQ(avatars.Avatars.size(), 3u);
  EXPECT_EQ(avatars.availableAvatars.size(), 1u);
  EXPECT_TRUE(avatars.availableAvatars.count(2));

  // The avatar's own id is not added to OwnedAvatars: owning the hero is enough, once SetAvatars
  // has run again.
  user->Heroes = {{"hero_freezer", 1, 1, 1}};
  avatars.SetAvatars();
  EXPECT_TRUE(avatars.availableAvatars.count(1)) << "the owned hero's avatar";
  int unlocked = 0;
  avatars.OnAvatarUnlocked.Subscribe([&](int32_t) { ++unlocked; });
  EXPECT_TRUE(avatars.UnlockNewAvatar(3));
  EXPECT_FALSE(avatars.UnlockNewAvatar(99));
  // No entry is of the Unit type, so the lookup fails. Like the unknown id 99 it must not raise
  // the event, which leaves the count at 1 from avatar 3.
  EXPECT_FALSE(avatars.UnlockNewAvatarByIndex(5, core::AvatarType::Unit));
  EXPECT_EQ(unlocked, 1);
}

}  // namespace
}  // namespace meta::economy
