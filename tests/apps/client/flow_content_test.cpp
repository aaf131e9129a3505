// The flow's menu load with the two remote asset sets: the signed query from
// the backend's "/file-sync" answer, the tutorial set, then the full set,
// each after the consent popup, from a local content server on loopback.
#include <gtest/gtest.h>

#include <filesystem>

#include "apps/client/client_content.h"
#include "battle/bot/bot_match.h"
#include "core/assets/addressable_handler.h"
#include "core/assets/audio_manager.h"
#include "core/user.h"
#include "platform/assets/delivery.h"
#include "platform/engine/game_object.h"
#include "platform/ui/text.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "tests/client/flow_world.h"
#include "tests/support/http/test_server.h"
#include "tests/support/source_files.h"

namespace client {
namespace {

using core::AddressableHandler;

struct ContentFlow {
  ContentFlow() {
    auto loaded = battle::bot::BotMatchContent::Load(test_support::SourcePath("data"));
    EXPECT_TRUE(loaded.ok());
    if (!loaded.ok()) return;
    bot.emplace(std::move(loaded.value()));
    auto* canvas = platform::ui::CreateUiObject("LoadingOverlay");
    popup = AddressableDownloadPopup();
    if (!popup) popup = core::AddressableDownloadPopup::Create(&platform::ui::Rt(*canvas));
  }
  static core::AddressableDownloadPopup* AddressableDownloadPopup() { return core::AddressableDownloadPopup::Instance(); }
  // Serves the content made from the game's data.
  void StartContent() {
    std::string why;
    content = apps::client::LocalContent::Start(bot->match.lobby, bot->match.avatars, folder, why);
    ASSERT_TRUE(content) << why;
  }
  bool PopupShown() const { return popup && popup->popupObject->activeSelf(); }
  // Presses the popup each time it asks, until `done`; the sizes it showed.
  std::vector<std::string> PressPopupsUntil(const std::function<bool()>& done) {
    std::vector<std::string> asked;
    w.Wait([&] {
      if (PopupShown()) {
        asked.push_back(popup->contentText->text());
        asked.back() += tutorialLoadedWhenAsked();
        popup->popupButton->onClick.Invoke();
      }
      return done();
    });
    return asked;
  }
  // Marks what was already loaded when a popup asked.
  static std::string tutorialLoadedWhenAsked() {
    return AddressableHandler::TutorialMatchTextureDictionary().empty() ? " [tutorial set empty]"
                                                                        : " [tutorial set loaded]";
  }

  std::string folder = test_support::TempFolder("flow-content");
  FlowWorld w;
  std::optional<battle::bot::BotMatchContent> bot;
  std::unique_ptr<apps::client::LocalContent> content;
  core::AddressableDownloadPopup* popup = nullptr;
};

TEST(FlowContentTest, SignInDownloadsTheTutorialSetThenTheFullSetAndReachesTheMenu) {
  ContentFlow f;
  f.StartContent();
  // The game's own clips, as the client registers them at start; the
  // download's clearing of its clips must leave them all.
  core::AudioManager::Settings sound;
  sound.resourceRoot = test_support::SourcePath("data");
  auto* audioObject = f.w.world.runtime.CreateGameObject("AudioManager");
  platform::engine::Object::DontDestroyOnLoad(audioObject);
  auto* audio = audioObject->AddComponent<core::AudioManager>(sound);
  ASSERT_GT(audio->RegisterBuiltInClips(), 40);
  std::vector<std::string> shipped;
  for (const auto& entry : std::filesystem::directory_iterator(test_support::SourcePath("data/Sounds")))
    if (entry.path().extension() == ".wav") shipped.push_back(entry.path().stem().string());
  f.w.world.runtime.settings().SetInt("agreedToTermsAndConditions", 1);
  f.w.NewController();
  f.w.flow->Start();
  f.w.Wait([&] { return f.w.flow->signInFlow().loginOptionsPanel; });
  f.w.flow->signInFlow().AnonymousLogin();
  const auto asked = f.PressPopupsUntil([&] { return f.w.flow->menuFlow().menuLoads > 0 || f.w.flow->restartRequested(); });
  ASSERT_EQ(f.w.flow->menuFlow().menuLoads, 1);
  // One consent, the tutorial set's: the full set that follows in the same
  // load downloads without asking again.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("[tutorial set empty]"), std::string::npos) << asked[0];
  EXPECT_FALSE(AddressableHandler::TutorialMatchTextureDictionary().empty());
  EXPECT_FALSE(AddressableHandler::TextureDictionary().empty());
  EXPECT_FALSE(AddressableHandler::S().relogUser);
  for (const std::string& name : shipped) EXPECT_TRUE(audio->CheckAudioExist(name)) << name;
  // The query string is the backend's, fetched with the player's session.
  EXPECT_GE(f.w.world.backend->CountRequests("/api/lobby/file-sync"), 1u);
  EXPECT_TRUE(AddressableHandler::S()._addressableSign.starts_with("?expires=")) << AddressableHandler::S()._addressableSign;
  EXPECT_FALSE(f.w.flow->errorHandler().CheckIfErrorPopupIsActive());
  // The content host is plain http here: its locations go out unsigned.
  platform::assets::ResourceLocation location;
  location.resourceType = platform::assets::ResourceType::AssetBundle;
  location.internalId = "http://" + AddressableHandler::S().contentHost + "/bundle";
  EXPECT_EQ(AddressableHandler::CustomTransform(location), location.internalId);

  // The next menu load finds everything in the cache and asks nothing.
  f.w.flow->menuFlow().BattleCompleted();
  const auto again = f.PressPopupsUntil([&] { return f.w.flow->menuFlow().menuLoads > 1 || f.w.flow->restartRequested(); });
  EXPECT_EQ(f.w.flow->menuFlow().menuLoads, 2);
  EXPECT_TRUE(again.empty());
}

TEST(FlowContentTest, TheHandlersRelogFlagEndsTheLoadWithARelogAndKeepsThePlayer) {
  // An expired query string: the tutorial set's load raises the relog flag.
  ContentFlow f;
  f.w.SignUp();
  ASSERT_EQ(f.w.flow->menuFlow().menuLoads, 1);
  f.StartContent();
  const std::string userId = f.w.world.user->UserID();
  AddressableHandler::S().queryParameterTTL = -60'000;
  AddressableHandler::S().queryParameterUTCExpireDate = 0;
  f.w.flow->menuFlow().BattleCompleted();
  f.PressPopupsUntil([&] { return f.w.restarts > 0 && !f.w.flow->busy(); });
  EXPECT_TRUE(AddressableHandler::S().relogUser);
  EXPECT_GE(AddressableHandler::S().relogs, 1);
  EXPECT_EQ(f.w.flow->menuFlow().menuLoads, 1);
  // The relog signs the same player in again.
  AddressableHandler::S().queryParameterTTL = AddressableHandler::queryParameterTTLDefault;
  f.w.NewController();
  f.w.flow->Start();
  f.PressPopupsUntil([&] { return f.w.flow->menuFlow().menuLoads > 0 || f.w.flow->restartRequested(); });
  EXPECT_EQ(f.w.flow->menuFlow().menuLoads, 1);
  EXPECT_EQ(f.w.world.user->UserID(), userId);
}

TEST(FlowContentTest, AContentServerThatIsDownRelogsWithoutTheMenuAndLosesNothing) {
  ContentFlow f;
  f.w.SignUp();
  ASSERT_EQ(f.w.flow->menuFlow().menuLoads, 1);
  const std::string userId = f.w.world.user->UserID();
  const int trophies = f.w.world.user->Trophy;
  // A content host on a port where nothing listens.
  auto delivery = std::make_shared<platform::assets::DeliverySystem>(
      platform::assets::DeliverySystem::Options{"http://127.0.0.1:9/catalog.json", f.folder + "/asset_cache", 20, {}});
  AddressableHandler::Configure(delivery, "127.0.0.1:9", nullptr);
  AddressableHandler::SetInternalIdTransform();
  f.w.flow->menuFlow().BattleCompleted();
  f.PressPopupsUntil([&] { return (f.w.restarts > 0 && !f.w.flow->busy()) || f.w.flow->menuFlow().menuLoads > 1; });
  EXPECT_EQ(f.w.flow->menuFlow().menuLoads, 1);
  EXPECT_EQ(f.w.restarts, 1);
  EXPECT_TRUE(AddressableHandler::S().relogUser);
  EXPECT_TRUE(AddressableHandler::TextureDictionary().empty());
  // The player's session and progress stay: the relog signs the same player in.
  f.w.NewController();
  f.w.flow->Start();
  f.w.Wait([&] { return f.w.flow->signInFlow().signedIn() || f.w.flow->signInFlow().loginOptionsPanel; });
  ASSERT_TRUE(f.w.flow->signInFlow().signedIn());
  EXPECT_EQ(f.w.world.user->UserID(), userId);
  EXPECT_EQ(f.w.world.user->Trophy, trophies);
}

}  // namespace
}  // namespace client
