// ConnectionManager: the phone client's flow controller, from start-up to a
// signed-in player on the main menu or in a match.
//
// Each of its four flows owns its state and tasks: the sign-in (SignInFlow:
// the version gate, the licence and login options, the login beside the
// configuration download), the main menu (MenuFlow: the menu load, the
// after-match reload, the menu timers, the tutorial state), the match scenes
// (MatchFlow: the match-scene loads, the reconnect, the deck selection) and
// the recoveries (RecoveryFlow: relog, forced update, maintenance, the
// reconnect controls). The controller keeps what they share (FlowContext,
// the funnel, the loading screen, the error popup, the analytics and ad
// events, the tracked tasks) and the scene changes. A restart
// (RecoveryFlow::RelogUser) is handed to its owner, which destroys the
// controller and starts a fresh one. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backend/actions/menu_actions.h"
#include "backend/http/auth_api_manager.h"
#include "backend/http/http_manager.h"
#include "backend/lobby/lobby_api_manager.h"
#include "backend/lobby/resource_manager.h"
#include "backend/user/user_api_manager.h"
#include "client/error_handler.h"
#include "client/flow_context.h"
#include "client/main_thread.h"
#include "client/match_flow.h"
#include "client/menu_flow.h"
#include "client/recovery_flow.h"
#include "client/sign_in_flow.h"
#include "core/assets/addressable_handler.h"
#include "core/enums.h"
#include "core/event.h"
#include "core/services/ads.h"
#include "core/services/backend_hooks.h"
#include "core/services/client_flow.h"
#include "core/services/deck_selection.h"
#include "core/services/lobby_config.h"
#include "core/services/menu_tutorial.h"
#include "core/services/player_actions.h"
#include "core/services/player_data.h"
#include "core/scenes.h"
#include "backend/http/gateway_api_manager.h"
#include "meta/economy/controller_seam.h"
#include "platform/base/result.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/runtime.h"
#include "platform/task/task.h"

namespace core {
class MainMenuServices;
}

namespace platform::engine {
class SceneLoadOperation;
}

namespace client {

// Waits until the scene load has finished (at once for none).
platform::task::Task<void> AwaitSceneLoad(std::shared_ptr<platform::engine::SceneLoadOperation> load);

// The client's scenes by build index.
using core::Scenes;
using enum core::Scenes;

// "{0:nD} {1}" of a byte count in B, KB, MB ... (en-US number format);
// fails for negative decimal places or a negative value.
platform::Result<std::string> SizeSuffixString(int64_t value, int decimalPlaces);

// The environment of an application identifier: `productionId` itself, or
// it followed directly by "staging", "development", "test" or "servertest".
platform::Result<core::KZEnvironment> EnvironmentFromApplicationId(const std::string& applicationId,
                                                                   const std::string& productionId);

// What the ad SDK's callbacks carry.
using AdInfo = core::AdInfo;
using AdErrorInfo = core::AdErrorInfo;

// The controller owns one object per flow it serves, each the state, tasks
// and seams of that flow: sign-in (SignInFlow), the menu (MenuFlow), the match scenes
// (MatchFlow) and the recoveries (RecoveryFlow). They are handed out while
// it lives and withdrawn when it ends. The meta-game's managers see it as
// their ControllerSeam.
class ConnectionManager final : public meta::economy::ControllerSeam {
 public:
  // Fails for an application identifier outside the five.
  static platform::Result<std::unique_ptr<ConnectionManager>> Create(platform::engine::Runtime& runtime,
                                                                     backend::http::HTTPManager& http,
                                                                     ConnectionManagerOptions options);
  ~ConnectionManager();
  ConnectionManager(const ConnectionManager&) = delete;
  ConnectionManager& operator=(const ConnectionManager&) = delete;

  // ---- Start-up ----
  // The first frame: the sign-in's start-up (SignInFlow::Start).
  void Start();
  // "systemLanguage" from the device when empty; "deviceRegion" on every start.
  void SetDeviceRegionAndLanguage();
  // The analytics client's start: funnel step 19, then `orvaneID` as the
  // player's id for the crash reporter, the mobile analytics SDK, both
  // attribution SDKs and the ad SDK; an SDK that throws is logged (step 20)
  // and the rest of the start goes on. Needs no controller: the analytics
  // client starts before the flow.
  // `funnel` false: no funnel steps now (the analytics client's start-up,
  // ahead of the funnel's first step); the hand-over's step 19 (and 20) is
  // reported with the sign-in's lobby request instead, where the one-way
  // funnel still takes it.
  static void SetIDForEvents(platform::engine::Runtime& runtime, const std::string& orvaneID, bool funnel = true);
  static bool CheckIfMaintenanceOrForceUpdate(const nlohmann::json& token);
  // Target frame rate: 60 above 4000 MB of memory, else 40; 30 when the screen refreshes slower.
  static int32_t TargetFrameRate(int64_t memoryMb, int32_t refreshRate);

  // ---- Sign-in ----
  // Reports the store's install referrer once per install ("installReferrer").
  void GooglePlayInstallReferrerData();
  void UpdateLoadingProgressFromStart(int toPercentage, std::string statusString);

  FlowTimers& timers() { return *ctx_.timers; }

  // ---- Tokens and the backend's address ----
  platform::task::Task<std::optional<std::string>> GetToken();
  // The social service's token (the social client asks before it opens).
  platform::task::Task<std::optional<std::string>> GetSocialApiAccessToken();
  // The root object changed its domain: the API clients take their new base address.
  void SetDomain();
  void DisableEventsForTest();
  // The store's in-app review: a ticket, then the dialog until it is done.
  platform::task::Task<void> RequestGooglePlayStoreReview();
  std::optional<std::string> _playReviewInfo;  // the ticket of the running review

  // ---- Analytics and ad events ----
  void AdLoadedEvent(const std::string& adUnitId, const AdInfo& info);
  void AdLoadFailedEvent(const std::string& adUnitId, const AdErrorInfo& error);
  void AdDisplayedEvent(const std::string& adUnitId, const AdInfo& info);
  void AdClickedEvent(const std::string& adUnitId, const AdInfo& info);
  void AdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& info);
  void AdReceivedRewardEvent(const std::string& adUnitId, const AdInfo& info);
  void AdHiddenEvent(const std::string& adUnitId, const AdInfo& info);
  void AdFailedToDisplayEvent(const std::string& adUnitId, const AdInfo& info, const AdErrorInfo& error);
  void AFTutorialStartEvent();
  void AFAppForegroundEvent();
  void AFAppBackgroundEvent();
  void AdjustAppOpenAndLaunchEvents();
  void AdjustRegistrationCompleteEvent();
  void AdjustCompletedTutorialEvent();
  void AdjustTrophyThreeHundredEvent();
  void AdjustTrophyThousandEvent();
  void FirstMainMenuLoadEvent();
  void FpsEvent(bool appPaused);
  void ActivateMenuLatencyCounter(bool activate);
  platform::task::Task<void> MenuLatencyCounter();
  void SendMenuLatencyEvent();
  std::vector<int> menuLatencySamples;
  int64_t openingTime = 0;
  bool appOpenSend = false;
  bool eventsDisabledForTest = false;

  // ---- The device ----
  // Opens `url` with the platform's browser (core::UrlOpener); logged when
  // this device has none.
  void OpenURL(const std::string& url);

  // ---- What the meta-game and the configuration call ----
  void OpenErrorPopUpWithPredefinedAction(core::ErrorTypes errorType, core::PredefinedActionTypes action,
                                          bool loadFromStart, bool clearAll) override;

  // ---- The flows' seams ----
  SignInFlow& signInFlow() { return signInFlow_; }
  MenuFlow& menuFlow() { return menuFlow_; }
  core::MenuTutorialFlow& tutorialFlow() { return menuFlow_; }
  MatchFlow& matchFlow() { return matchFlow_; }
  RecoveryFlow& recoveryFlow() { return recoveryFlow_; }

  // ---- State ----
  ErrorHandler& errorHandler() { return errorHandler_; }
  // The environment of the application identifier.
  core::KZEnvironment AppIDEnvironment() const { return ctx_.environment; }
  backend::lobby::LobbyAPIManager& lobbyApi() { return ctx_.lobby; }
  const backend::lobby::LobbyTables& lobbyTables() const override { return ctx_.lobby.tables; }
  // The content hub over this controller's configuration tables.
  backend::lobby::ResourceManager& resources() override { return ctx_.resources; }
  backend::http::AuthAPIManager& authApi() { return ctx_.auth; }
  // The menu screens' backend actions.
  backend::actions::MenuActions& actions() override { return ctx_.actions; }
  int32_t targetFrameRate() const { return targetFrameRate_; }
  bool restartRequested() const { return restartRequested_; }
  // The restart asked for drops the player object too (a sign-out).
  bool restartClearsAll() const { return restartClearsAll_; }
  // A flow of the controller still runs (a backend call in flight). The
  // owner destroys the controller only once this is false, so that nothing
  // resumes into a destroyed controller.
  bool busy() const;

  // The login scene's shared panels (the sign-in's and the recovery's own
  // are in their flows).
  bool reconnectButton = false, loadingProgressBar = false;
  int loadingPercentage = 0;
  std::string loadingStatus;

 private:
  // The flows run on the controller's shared parts (funnel, scenes, loading
  // screen, error popup, tracked tasks) and reach each other through it.
  friend class SignInFlow;
  friend class RecoveryFlow;
  friend class MenuFlow;
  friend class MatchFlow;
  ConnectionManager(platform::engine::Runtime& runtime, backend::http::HTTPManager& http,
                    ConnectionManagerOptions options, core::KZEnvironment environment);
  void GetPrefs();
  void Funnel(int step);
  // The analytics id's hand-over steps held back from the analytics start (19, 20 when an SDK threw).
  void ReportIdHandover();
  // Step 49 the first time the menu shows after a sign-in on this Runtime.
  void ReportEmojiMapStep();
  void ReportAdEvent(const std::string& name, const std::string& adUnitId, const AdInfo* info, const AdErrorInfo* error);
  void StateEvent(const std::string& name, const std::string& attributionKey, const std::string& analyticsKey,
                  const std::string& value);
  void TrackMilestone(const std::string& token);
  void AdjustTrophyEvent(const char* key, int32_t trophies, const std::string& token);
  int64_t EpochMilliseconds() const { return ctx_.runtime.EpochMilliseconds(); }
  // Keeps a flow that runs on its own, so that busy() sees it.
  void Track(platform::task::Task<void> task);
  int ActiveScene() const;
  class LoadingManager& Loading();
  core::MainMenuServices* Menu() const;
  // Loads the login scene unless it is active (with the boot scene first).
  platform::task::Task<void> FpsEventAndLoadLoginSceneAsync();
  platform::task::Task<bool> LoadLoadingSceneAsync();

  FlowContext ctx_;
  int32_t targetFrameRate_;
  // The flows' seams, ahead of the API clients that are handed them.
  RecoveryFlow recoveryFlow_{*this, ctx_};
  SignInFlow signInFlow_{*this, ctx_};
  MenuFlow menuFlow_{*this, ctx_};
  MatchFlow matchFlow_{*this, ctx_};
  ErrorHandler errorHandler_{&recoveryFlow_};
  int pauseSubscription_ = 0;
  bool restartRequested_ = false, restartClearsAll_ = false;
  std::vector<platform::task::Task<void>> tracked_;
  // The registered seams' handle; it ends with the controller.
  std::shared_ptr<void> seams_;
};

}  // namespace client
