// One run of the flow program (RunFlowClient): the engine, the phone's
// services, the app and its scenes, the matches and the frame loop. Its
// parts are made in the order they are declared here and go in the reverse
// order. flow_run_setup.cpp makes them, flow_scenes.cpp builds each scene as
// it loads, flow_client.cpp runs the frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/client/battle_content.h"
#include "apps/client/client_content.h"
#include "apps/client/flow_bot_report.h"
#include "apps/client/flow_autoplay.h"
#include "apps/client/flow_client.h"
#include "apps/client/flow_journey.h"
#include "apps/client/flow_players.h"
#include "apps/client/screen_ping.h"
#include "apps/client/tutorial_videos.h"
#include "backend/http/backend_settings.h"
#include "battle/bot/bot_match.h"
#include "battle/screen/battle_session.h"
#include "client/ads_manager.h"
#include "client/client_app.h"
#include "client/matchmaking_port.h"
#include "client/network_match.h"
#include "client/quit_popup.h"
#include "core/client_manager.h"
#include "core/services/device_services.h"
#include "menu/economy/chest_info_popup.h"
#include "meta/economy/card_manager.h"
#include "meta/economy/deck_building_manager.h"
#include "meta/economy/floating_text.h"
#include "meta/economy/reward_manager.h"
#include "meta/progression/quest_manager.h"
#include "network/matchmaking/gamelift_client.h"
#include "platform/audio/audio_output.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/render/renderer.h"
#include "services/firebase_events.h"
#include "services/help_desk.h"
#include "services/local_ads.h"
#include "services/local_device.h"
#include "services/local_reporting.h"
#include "services/notification_manager.h"
#include "services/orvane_core.h"
#include "services/sign_in_managers.h"

namespace backend::http {
class HTTPManager;
}

namespace apps::client {

constexpr float kSteppedFrame = 1.0f / 60.0f;
// The player's session of the running match, kept in the player's settings.
constexpr const char* kSessionKey = "matchPlayerSession";
constexpr const char* kSessionMatchKey = "matchPlayerSessionMatch";

// Holds a headless loop to the window's pace on the real clock: a frame
// every 1/60 s, the time a frame took counted in (a late frame starts the
// next at once, and the pace starts again from there).
class FramePacer {
 public:
  void Wait();

 private:
  journey::Clock::time_point next_ = journey::Clock::now();
};

struct FlowRun {
  FlowRun(const FlowClientArgs& args, backend::http::BackendSettings settings,
          const battle::bot::BotMatchContent& content, journey::Clock::time_point launch);
  FlowRun(const FlowRun&) = delete;
  FlowRun& operator=(const FlowRun&) = delete;

  // The run from its window to its end: the exit code RunFlowClient returns.
  int Run();

  // Made once (flow_run_setup.cpp): false when the window cannot open.
  bool OpenRenderer();
  void InstallPhoneServices();
  void LoadArt();
  void MakeMenuManagers();
  void MakeMatchmaking();
  void MakeApp();
  void StartJourney();

  // The matches: the bot's on this device (`session`) and the match server's.
  void EndMatch();
  void RetireServerMatch();
  void ConnectServerMatch();
  void MakeServerMatch();
  const battle::bot::BotMatchContent& MatchContent();
  // Each menu load: the card collection, the deck page, the avatars and the reward grant started again.
  void StartMenuManagers();
  // A picture of the last frame (--shots).
  void TakeShot(const std::string& name);

  // Each scene as it loads (flow_scenes.cpp).
  void BuildScene(int scene);
  void BuildMainMenu();
  void BuildSocialPage(menu::shell::UIManager* shell);

  // The frames (flow_client.cpp).
  void Frame();
  void MatchFrame();
  void JourneyFrame();
  void Shutdown();

  const FlowClientArgs& args;
  backend::http::BackendSettings settings;
  const battle::bot::BotMatchContent& content;
  journey::Clock::time_point launch;
  std::error_code ec;
  platform::engine::Runtime runtime;
  platform::engine::Runtime::Scope scope;

  std::unique_ptr<platform::render::Renderer> renderer;
  // The window's clipboard (none headless: copies are printed).
  std::shared_ptr<core::Clipboard> clipboard;
  platform::render::WindowRenderer* window = nullptr;
  int32_t refreshRate = 60;
  std::shared_ptr<platform::audio::AudioOutput> sound;
  std::shared_ptr<::services::LocalReporting> reporting;
  std::shared_ptr<::services::LocalMobileAnalytics> mobileAnalytics;
  std::shared_ptr<::services::OnboardingFunnelLog> funnel;
  std::shared_ptr<::services::LocalDevice> localDevice;
  std::shared_ptr<::services::LocalAdSdk> adSdk;
  std::shared_ptr<::services::OrvaneCore> orvane;
  std::shared_ptr<::services::SignInManagers> signIns;
  std::shared_ptr<::services::HelpDeskSetup> helpDesk;
  backend::http::HTTPManager* http = nullptr;

  // Outlives the match sessions below, which hold the content they play.
  std::optional<apps::client::BattleContent> battleContent;
  // The backend of the bot matches this phone serves itself; it outlives
  // every session that reports through it.
  std::unique_ptr<PhoneBotMatchBackend> botBackend;
  std::unique_ptr<battle::screen::BattleSession> session;
  // The menu's quit question (Escape); it goes with the menu scene.
  platform::engine::Ref<::client::QuitPopup> quitPopup;
  // The match's ping display; it goes before the session whose screen it drives.
  std::unique_ptr<ScreenPing> ping;
  // A match on a match server (with --matchmaking), and one left in the last frame.
  std::unique_ptr<::client::NetworkBattleSession> serverMatch, leftMatch;
  ::client::ClientApp* appPtr = nullptr;
  bool matchOver = false, leaving = false, serverMatchEnded = false;
  std::function<::client::ConnectionManager*()> flowOf;
  std::optional<::client::AdsManager> ads;
  // The card collection lives as long as the run; each menu load rebuilds
  // it, then the deck page, the avatars and the reward grant start again
  // (the grant shows the post-match ad chest the flow kept).
  std::optional<meta::economy::CardManager> cards;
  std::optional<meta::economy::AvatarManager> avatars;
  std::optional<meta::economy::DeckBuildingManager> deckBuilding;
  std::optional<meta::economy::RewardManager> rewards;
  std::optional<meta::progression::QuestManager> quests;
  std::vector<core::AvatarSO> avatarRecords;
  int menuLoadsStarted = 0;
  std::shared_ptr<menu::economy::ChestInfoPopupFactory> chestPopups;
  std::optional<::client::FlowMatchmakingPort> matchmakingPort;
  std::unique_ptr<network::matchmaking::GameliftClient> matchmaking;
  std::function<::client::ConnectionManager*()> flow;
  int32_t matchArena = 0;
  // The remote asset sets' content server; it lives while the flow runs.
  std::unique_ptr<LocalContent> remoteContent;
  std::optional<::client::ClientApp> app;
  std::shared_ptr<::services::NotificationManager> notifications;

  std::optional<TutorialVideos> tutorialVideos;
  std::optional<journey::Autoplay> autoplay;
  std::optional<journey::TutorialAutoplay> tutorialAutoplay;
  // The stall check of the journey: the steps printed, and since when.
  int64_t stallSteps = -1;
  double stallFrom = 0;
  // In the window, --coop starts the journey's match from the menu's CO-OP button.
  bool coopPressed = true;
  float lastFrame = kSteppedFrame;
  FramePacer pacer;
  int exitCode = -1;
};

}  // namespace apps::client
