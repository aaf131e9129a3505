// FlowContext: what every flow of the phone client's flow controller
// shares (the engine, the options, the API clients, the main-thread queue,
// the named timers and the flag that tells a running task the controller is
// gone). The controller owns one; its flows hold a reference to it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/http/auth_api_manager.h"
#include "backend/http/gateway_api_manager.h"
#include "backend/http/http_manager.h"
#include "backend/lobby/lobby_api_manager.h"
#include "backend/lobby/resource_manager.h"
#include "backend/user/user_api_manager.h"
#include "client/main_thread.h"
#include "backend/actions/menu_actions.h"
#include "core/enums.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/runtime.h"
#include "platform/task/task.h"

namespace client {

// The controller's named timers and delayed calls; they end with it.
class FlowTimers final : public platform::engine::Behaviour {};

// The ad SDK's key of this build (86 letters, digits and underscores); the
// build sets it with MTD_AD_SDK_KEY. Secret: it is never logged.
std::string DefaultAdSdkKey();

// The second attribution SDK's event tokens (build settings).
struct MilestoneTokens {
  std::string firstOpen = "fo7k2q", appOpen = "ao3m9x", registrationComplete = "rc5t1w", tutorialCompleted = "tc8p4z",
              trophies300 = "tr3h0s", trophies1000 = "tr1k0t";
};

struct ConnectionManagerOptions {
  std::string applicationId;
  std::string productionApplicationId;
  std::filesystem::path dataFolder;  // the lobby configuration's disk cache
  int64_t deviceMemoryMb = 8000;
  int32_t screenRefreshRate = 60;
  // The battery level (0..1, negative when unknown) and its state's name.
  std::function<std::pair<float, std::string>()> battery;
  // Hands the running match the login carried to the matchmaking client;
  // true when it took it (the rejoin follows). None: no rejoin.
  std::function<bool(const nlohmann::json& match)> checkOngoingMatchOnStart;
  // The match scene's networking (scenes 3 and 4): whether it exists, its
  // connection to the match server matchmaking named, and the stop and end
  // of one left over from an earlier match.
  std::function<bool()> matchNetworkExists;
  std::function<void()> connectToMatchServer;
  std::function<void()> dropMatchNetwork;
  // The arena of the coming match, for the match scene.
  std::function<void(int32_t arena)> setCurrentArena;
  MilestoneTokens milestoneTokens;
  std::string adSdkKey = DefaultAdSdkKey();
  // The frame-rate sampler (a platform facility): switched on (true) or off
  // (false); switching it off yields its whole-frames-per-second samples.
  std::function<std::vector<int>(bool on)> frameRateSampler;
  // The root object's boot read of the configuration cache, when it started one.
  std::optional<platform::task::Task<std::optional<std::string>>> pendingLobbyRead;
  // The restart a relog asks for; the owner destroys this controller and starts a fresh one.
  std::function<void()> onRestart;
};

struct FlowContext {
  FlowContext(platform::engine::Runtime& runtime, backend::http::HTTPManager& http,
              ConnectionManagerOptions options, core::KZEnvironment environment,
              backend::lobby::LobbyFlowHooks* lobbyHooks)
      : runtime(runtime),
        http(http),
        options(std::move(options)),
        environment(environment),
        auth(http),
        user(http),
        lobby(http, runtime.settings(), this->options.dataFolder, lobbyHooks),
        gateway(http) {}
  FlowContext(const FlowContext&) = delete;
  FlowContext& operator=(const FlowContext&) = delete;

  // Engine time in ms since the epoch (stepped in tests).
  int64_t EpochMilliseconds() const { return runtime.EpochMilliseconds(); }

  platform::engine::Runtime& runtime;
  backend::http::HTTPManager& http;
  ConnectionManagerOptions options;
  core::KZEnvironment environment;
  backend::http::AuthAPIManager auth;
  backend::user::UserAPIManager user;
  backend::lobby::LobbyAPIManager lobby;
  backend::lobby::ResourceManager resources{runtime, lobby.tables};
  backend::actions::MenuActions actions{user, lobby};
  backend::http::GatewayAPIManager gateway;
  MainThread mainThread{runtime};
  FlowTimers* timers = nullptr;
  // Ends with the controller: tasks still running see it gone and stop.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace client
