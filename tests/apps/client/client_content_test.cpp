// The client's own content path: content made from the game's data, served
// locally, loaded after the player's consent, and drawn on the battle's cards;
// the avatar pictures the records name come with it.
#include <gtest/gtest.h>

#include "apps/client/client_content.h"
#include "battle/screen/battle_session.h"
#include "battle/screen/battle_ui_manager.h"
#include "battle/screen/unit_gfx.h"
#include "core/assets/addressable_handler.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "tests/support/http/test_server.h"
#include "tests/support/source_files.h"
#include "tests/support/ui/ui_world.h"

namespace {

TEST(ClientContent, TheMatchDrawsTheDownloadedCardsAfterTheConsent) {
  auto loaded = battle::bot::BotMatchContent::Load(test_support::SourcePath("data"));
  ASSERT_TRUE(loaded.ok());
  const auto folder = std::filesystem::temp_directory_path() / ("mtd-client-content-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  mtd::test::UiWorld w(540, 960);
  std::string why;
  auto content = apps::client::LocalContent::Start(loaded.value().match.lobby, loaded.value().match.avatars, folder, why);
  ASSERT_TRUE(content) << why;
  auto run = content->Run(w.root);
  auto* popup = core::AddressableDownloadPopup::Instance();
  ASSERT_NE(popup, nullptr);
  // Real sockets underneath: step until the popup asks, then press it.
  ASSERT_TRUE(test_support::StepUntil(w.runtime, [&] { return popup->popupObject->activeSelf(); }));
  popup->popupButton->onClick.Invoke();
  ASSERT_TRUE(test_support::StepUntil(w.runtime, [&] { return run.IsCompleted(); }));
  EXPECT_FALSE(core::AddressableHandler::S().relogUser);
  // Every avatar record's picture came with the content.
  for (const auto& a : loaded.value().match.avatars)
    EXPECT_TRUE(core::AddressableHandler::TextureExists(a.avatarSpriteName)) << a.avatarSpriteName;

  battle::screen::LocalMatchOptions options;
  options.seed = 5;
  battle::screen::BattleSession session(w.runtime, loaded.value(), options);
  for (int i = 0; i < 600 && !session.screen().decksInitialized; ++i) {
    session.Frame(1.0f / 30);
    w.driver->Step();
  }
  ASSERT_TRUE(session.screen().decksInitialized);
  const auto& models = session.screen().unitGraphics(0, 0)->gfxDictionary();
  ASSERT_FALSE(models.empty());
  for (const auto& [kind, model] : models) EXPECT_TRUE(model.body->sprite().starts_with("remote/Unit Cards/")) << kind;
  std::filesystem::remove_all(folder);
}

}  // namespace
