#include "client/client_app.h"

#include "backend/lobby/lobby_data.h"
#include "core/assets/audio_manager.h"
#include "core/player_records.h"
#include "core/prefs_manager.h"
#include "core/service.h"
#include "core/user.h"
#include "core/client_manager.h"
#include "platform/base/log.h"
#include "platform/engine/scene.h"

namespace client {

ClientApp::ClientApp(platform::engine::Runtime& runtime, backend::http::HTTPManager& http, ClientAppOptions options)
    : runtime_(runtime), http_(http), options_(std::move(options)) {
  hook_ = runtime_.AddFrameHook(platform::engine::FramePhase::LateFrame, [this] { OnLateFrame(); });
}

namespace {

// Scene 6 over the main menu while the player's data holds a themed event.
class ThemedEventScene final : public core::ThematicEventScene {
 public:
  explicit ThemedEventScene(platform::engine::Runtime& runtime) : runtime_(runtime) {}
  bool IsLiveOpsActive() const override { return core::PlayerLists().IsLiveOpsActive; }
  bool LoadAdditively() override {
    auto& scenes = runtime_.scenes();
    if (scenes.sceneCountInBuildSettings() <= kThematicLiveOpsScene) return false;
    return scenes.LoadSceneAsync(kThematicLiveOpsScene, platform::engine::LoadSceneMode::Additive) != nullptr;
  }

 private:
  platform::engine::Runtime& runtime_;
};

}  // namespace

ClientApp::~ClientApp() {
  core::Service<core::ThematicEventScene>::Withdraw(runtime_, themedScene_.get());
  runtime_.RemoveFrameHook(hook_);
  flow_.reset();
}

void ClientApp::Boot() {
  auto& scenes = runtime_.scenes();
  if (scenes.sceneCountInBuildSettings() == 0) {
    // Scene loads can finish after the app is gone (an additive load still
    // running at shut-down): each build checks the app is still there.
    std::weak_ptr<bool> alive = alive_;
    auto build = [this, alive](int scene) {
      return [this, alive, scene](platform::engine::Runtime&) {
        if (alive.expired()) return;
        if (scene == kBootScene) BuildBoot();
        else if (scene == kLoginScene) BuildLogin();
        else if (options_.buildScene) options_.buildScene(scene);
      };
    };
    scenes.AddScene("Boot", build(kBootScene));
    scenes.AddScene("Login", build(kLoginScene));
    scenes.AddScene("MainMenu", build(kMainMenuScene));
    scenes.AddScene("PvpMatch", build(kPvpScene));
    scenes.AddScene("CoopMatch", build(kCoopScene));
    scenes.AddScene("TutorialMatch", build(kTutorialScene));
    scenes.AddScene("ThematicLiveOps", build(kThematicLiveOpsScene));
    themedScene_ = std::make_shared<ThemedEventScene>(runtime_);
    core::Service<core::ThematicEventScene>::Provide(runtime_, themedScene_);
  }
  scenes.LoadScene(kBootScene);
}

void ClientApp::BuildBoot() {
  if (!core::User::Instance()) {
    auto* user = runtime_.CreateGameObject("User");
    platform::engine::Object::DontDestroyOnLoad(user);
    user->AddComponent<core::User>();
  }
  // The player's switches (music, sound, damage numbers) for the whole run:
  // the menu reads and writes them before any match, and a match keeps them.
  if (!core::PrefsManager::Instance()) {
    auto* prefs = runtime_.CreateGameObject("PrefsManager");
    platform::engine::Object::DontDestroyOnLoad(prefs);
    prefs->AddComponent<core::PrefsManager>();
  }
  if (auto* audio = core::AudioManager::Instance()) audio->ToggleMusic();
  auto& root = core::ClientManager::Boot(runtime_, core::AppRole::Client);
  root.InitializeClient(
      [this] {
        // The configuration cache, read while the login scene comes up; the
        // first controller takes the pending read.
        bootLobbyData_ = std::make_unique<backend::lobby::LobbyData>(runtime_.settings(), options_.flow.dataFolder);
        options_.flow.pendingLobbyRead = bootLobbyData_->LoadLobbyDataAsync();
      },
      [this] { runtime_.scenes().LoadSceneAsync(kLoginScene); });
  if (options_.buildScene) options_.buildScene(kBootScene);
}

void ClientApp::BuildLogin() {
  if (!flow_) {
    ConnectionManagerOptions flowOptions = options_.flow;
    options_.flow.pendingLobbyRead.reset();
    flowOptions.onRestart = [this] {
      restartPending_ = true;
      restartBootLoaded_ = false;
    };
    auto created = ConnectionManager::Create(runtime_, http_, std::move(flowOptions));
    if (!created.ok()) {
      platform::log::Error("client: {}", created.error().message);
      startupFailed_ = true;
      runtime_.Quit();
      return;
    }
    flow_ = std::move(created).value();
    ++controllers_;
    startPending_ = true;
  }
  if (options_.buildScene) options_.buildScene(kLoginScene);
}

void ClientApp::OnLateFrame() {
  if (restartPending_) {
    auto& scenes = runtime_.scenes();
    if (!restartBootLoaded_) {
      restartBootLoaded_ = true;
      if (scenes.activeSceneIndex() != kBootScene) scenes.LoadScene(kBootScene);
    }
    // The old controller ends once nothing of it is in flight.
    if (flow_ && flow_->busy()) return;
    restartPending_ = false;
    flow_.reset();
    ++restarts_;
    scenes.LoadScene(kLoginScene);
  }
  if (startPending_ && flow_) {
    startPending_ = false;
    flow_->Start();
  }
}

}  // namespace client
