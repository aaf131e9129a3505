// The flow controller against the local backend on a loopback port, on
// stepped time, with the controller in place of the recording hooks; and a
// main menu that records what the controller asks of it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "client/connection_manager.h"
#include "core/service.h"
#include "core/services/main_menu.h"
#include "platform/base/settings_store.h"
#include "tests/support/backend/backend_world.h"
#include "tests/support/source_files.h"

namespace client {

struct FlowWorld {
  explicit FlowWorld(test_support::BackendWorldOptions options = {}) : world(std::move(options)) {
    world.auth.reset();  // the controller brings its own authentication client
    world.backend->SetLobbyDocumentFile(test_support::SourcePath("data/lobby/lobby_config.json"));
    NewController();
  }
  ~FlowWorld() { Retire(); }
  void Retire() {
    if (flow) Wait([&] { return !flow->busy(); });
    flow.reset();
  }
  void NewController() {
    Retire();
    ConnectionManagerOptions o;
    o.applicationId = "com.example.gametest";
    o.productionApplicationId = "com.example.game";
    o.dataFolder = world.folder;
    o.onRestart = [this] { ++restarts; };
    if (configure) configure(o);
    flow = ConnectionManager::Create(world.runtime, *world.http, std::move(o)).value();
  }
  void Wait(const std::function<bool()>& done) { world.Wait(done); }
  // Steps `seconds` of clock time in frames of `dt`.
  void Run(double seconds, float dt = 0.05f) {
    for (double t = 0; t < seconds - 1e-6; t += dt) world.runtime.Step(dt);
  }
  // Signs a new player in from a fresh start with the licence accepted.
  void SignUp() {
    world.runtime.settings().SetInt("agreedToTermsAndConditions", 1);
    NewController();
    flow->Start();
    Wait([&] { return flow->signInFlow().loginOptionsPanel; });
    flow->signInFlow().AnonymousLogin();
    Wait([&] { return flow->menuFlow().menuLoads > 0 || flow->restartRequested(); });
  }

  test_support::BackendWorld world;
  // Adds to the options of the next controller.
  std::function<void(ConnectionManagerOptions&)> configure;
  std::unique_ptr<ConnectionManager> flow;
  int restarts = 0;
};

// Scenes 0 to 3 that build nothing, so that a test can put the controller
// in the menu or a match.
inline void AddEmptyScenes(platform::engine::Runtime& runtime) {
  for (const char* name : {"Boot", "Login", "MainMenu", "PvpMatch"})
    runtime.scenes().AddScene(name, [](platform::engine::Runtime&) {});
}

struct RecordingMenu final : core::MainMenuServices {
  std::map<std::string, bool> buttons;
  std::string announcement, userName;
  int initialized = 0, activated = 0;
  void SetAnnouncementText(const std::string& text) override { announcement = text; }
  void EnablePvpButton(bool on) override { buttons["pvp"] = on; }
  void EnableCoopButton(bool on) override { buttons["coop"] = on; }
  void EnableFriendlyButton(bool on) override { buttons["friendly"] = on; }
  void EnableFriendlyPvpButton(bool on) override { buttons["friendlyPvp"] = on; }
  void EnableFriendlyCoopButton(bool on) override { buttons["friendlyCoop"] = on; }
  void EnableRandomKravoButton(bool on) override { buttons["randomKravo"] = on; }
  void EnableEventsKravoButton(bool on) override { buttons["eventsKravo"] = on; }
  void Initialize() override { ++initialized; }
  void ActivateMainMenuCanvas(const std::string&) override { ++activated; }
  void SetTutorialGameplay(bool) override {}
  void OpenUserNameSetPanel(const std::string& name, std::function<void(const std::string&)> confirm) override {
    nameInput = name;
    onConfirm = std::move(confirm);
    namePanel = true;
  }
  void EnableUserNameConfirmButton(bool on) override { confirmEnabled = on; }
  void SetUserNamePanelMessage(const std::string& text) override { nameMessage = text; }
  void CloseUserNameSetPanel() override { namePanel = false; }
  std::string nameInput, nameMessage;
  std::function<void(const std::string&)> onConfirm;
  bool namePanel = false, confirmEnabled = true;
  void SetUserName(const std::string& name) override { userName = name; }
};

}  // namespace client
