// ClientApp: the phone client's scenes and the life of its flow controller.
//
// Scene 0 (boot and loading) boots the root object in the client role once
// per process: the configuration cache read starts and the login scene
// loads. Scene 1 (login) makes the flow controller when none lives and
// starts it on its first frame. A restart that the controller asks for runs
// through scene 0: the old controller ends once its calls in flight have
// returned (a sign-out also replaces the player object), the error state is
// cleared and scene 1 loads again with a fresh controller. Scenes 2 (main
// menu), 3 (PvP match), 4 (co-op match), 5 (the first tutorial match) and
// 6 (the themed event, loaded additively over the main menu through
// core::ThematicEventScene, which this class provides) are built by the
// program through `buildScene`, on top of what this class builds. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "client/connection_manager.h"
#include "core/services/liveops.h"

namespace backend::lobby {
class LobbyData;
}

namespace client {

struct ClientAppOptions {
  ConnectionManagerOptions flow;  // its onRestart is the app's
  // Builds the program's own objects of a scene after this class's.
  std::function<void(int scene)> buildScene;
};

class ClientApp {
 public:
  ClientApp(platform::engine::Runtime& runtime, backend::http::HTTPManager& http, ClientAppOptions options);
  ~ClientApp();
  ClientApp(const ClientApp&) = delete;
  ClientApp& operator=(const ClientApp&) = delete;

  // Registers the scenes and loads the boot scene.
  void Boot();

  // The live controller; null between a restart's end of the old one and the new login scene.
  ConnectionManager* flow() { return flow_.get(); }
  int restarts() const { return restarts_; }
  // The controller could not start (an application id outside the five); the Runtime was asked to quit.
  bool startupFailed() const { return startupFailed_; }
  // Controllers made so far (the first one included).
  int controllers() const { return controllers_; }

 private:
  void BuildBoot();
  void BuildLogin();
  void OnLateFrame();

  platform::engine::Runtime& runtime_;
  backend::http::HTTPManager& http_;
  ClientAppOptions options_;
  std::unique_ptr<ConnectionManager> flow_;
  bool startPending_ = false, startupFailed_ = false;
  bool restartPending_ = false, restartBootLoaded_ = false;
  std::unique_ptr<backend::lobby::LobbyData> bootLobbyData_;
  int restarts_ = 0, controllers_ = 0;
  int hook_ = -1;
  std::shared_ptr<core::ThematicEventScene> themedScene_;
  // Expires with the app: a scene still loading when the app goes builds nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace client
