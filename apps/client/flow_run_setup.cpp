#include "apps/client/flow_run.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <tuple>

#include "apps/client/flow_pictures.h"
#include "backend/http/http_manager.h"
#include "backend/lobby/resource_manager.h"
#include "battle/screen/battle_art.h"
#include "battle/screen/battle_effects.h"
#include "core/lobby/reward_sections.h"
#include "core/service.h"
#include "core/services/chest_info_popup.h"
#include "core/services/device_services.h"
#include "core/user.h"
#include "menu/shell/menu_widgets.h"
#include "menu/shell/safe_area.h"
#include "menu/shell/ui_manager.h"
#include "meta/economy/promotion_manager.h"
#include "meta/liveops/random_kravo_run.h"
#include "platform/base/settings_store.h"
#include "network/match/game_network_manager.h"
#include "platform/net/socket_transport.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_system.h"
#include "core/assets/localization.h"
#include "client/client_screens.h"
#include "services/local_ads.h"
#include "services/sign_in_local.h"

namespace apps::client {

namespace {

platform::engine::RuntimeOptions RunOptions(const FlowClientArgs& args) {
  platform::engine::RuntimeOptions options;
  options.clock = args.stepped ? platform::engine::ClockKind::Stepped : platform::engine::ClockKind::Real;
  options.dataPath = args.playerData;
  options.randomSeed = args.seed;
  return options;
}

}  // namespace

FlowRun::FlowRun(const FlowClientArgs& args, backend::http::BackendSettings settings,
                 const battle::bot::BotMatchContent& content, journey::Clock::time_point launch)
    : args(args), settings(std::move(settings)), content(content), launch(launch), runtime(RunOptions(args)), scope(runtime) {}

bool FlowRun::OpenRenderer() {
  if (args.headless && !args.shotsFolder.empty()) {
    // Draws into memory, so that the pictures have pixels.
    renderer = std::make_unique<platform::render::OffscreenRenderer>(runtime, args.width, args.height);
  } else if (args.headless) {
    renderer = std::make_unique<platform::render::HeadlessRenderer>(runtime, args.width, args.height);
  } else {
    platform::render::WindowOptions wo;
    wo.width = args.width;
    wo.height = args.height;
    auto w = std::make_unique<platform::render::WindowRenderer>(runtime, wo);
    if (!w->ok()) {
      fmt::print(stderr, "client: cannot open the window: {}\n", w->error());
      return false;
    }
    refreshRate = w->displayRate();
    window = w.get();
    // The window's clipboard takes the settings hub's copies.
    struct WindowClipboard final : core::Clipboard {
      explicit WindowClipboard(platform::render::WindowRenderer& w) : window(w) {}
      void SetText(const std::string& text) override { window.SetClipboardText(text); }
      platform::render::WindowRenderer& window;
    };
    clipboard = std::make_shared<WindowClipboard>(*w);
    core::Service<core::Clipboard>::Provide(runtime, clipboard);
    renderer = std::move(w);
  }
  return true;
}

void FlowRun::InstallPhoneServices() {
  platform::ui::EventSystem::Install(runtime);
  // The screen's safe area is measured once, for every panel of the run.
  menu::shell::SafeAreaManager::Create(runtime);
  // Sound in the window, as the other modes have it; silent headless.
  if (!args.headless && !args.stepped) sound = OpenSound(runtime, args.data);
  // The texts by key in each language the game ships (data/localization).
  core::LocalizationManager::LoadShippedTexts(std::filesystem::path(args.data) / "localization");
  core::LocalizationManager::InitLocalizationManager();
  // The phone SDKs are local stand-ins here.
  reporting = ::services::LocalReporting::Install(runtime, args.printReports);
  // The mobile analytics SDK writes JSON lines in the data folder, and takes the onboarding funnel.
  mobileAnalytics = ::services::LocalMobileAnalytics::Install(runtime);
  funnel = ::services::OnboardingFunnelLog::Install(runtime);
  // The device's culture is the process's locale; the store's services are local stand-ins.
  ::services::LocalDevice::Options device;
  const char* localeName = std::getenv("LC_ALL");
  if (!localeName || !*localeName) localeName = std::getenv("LANG");
  std::tie(device.language, device.region) = ::services::LocaleFromPosixName(localeName ? localeName : "");
  if (!args.installReferrer.empty()) device.installReferrer = args.installReferrer;
  // No browser here: the address a page would open is printed.
  device.browser = [](const std::string& url) { fmt::print("client: open link {}\n", url); };
  localDevice = ::services::LocalDevice::Install(runtime, std::move(device));
  // The ad SDK is a local stand-in; it is there before the analytics client
  // starts, which hands every SDK the device's id.
  adSdk = ::services::LocalAdSdk::Install(runtime, {});
  // The analytics client proper takes the analytics sink over, sending to the backend's gateway stand-in
  // (after the device, whose language and region its device record reads).
  orvane = ::services::OrvaneCore::Install(runtime, ::services::OrvaneCore::FromSettings(settings));
  // The provider sign-ins and the ad SDK are local stand-ins too; the
  // advert shows as a full-screen panel (unseen without a window).
  // As on the phone this client stands for, no Apple sign-in service exists.
  const std::string signInIdentity = runtime.settings().GetString("deviceId", "device-1");
  signIns = ::services::SignInManagers::Install(
      runtime,
      {nullptr, std::make_shared<::services::LocalFacebookSdk>(runtime, signInIdentity),
       std::make_shared<::services::LocalGoogleSignIn>(runtime, signInIdentity)},
      {"local-client.apps.example", ::services::GoogleSignInManager::kDefaultSignInTimeoutSeconds});
  // The help desk's stand-in; its own logging only outside production.
  helpDesk = ::services::HelpShiftManager::Configure(
      runtime, {std::make_shared<::services::LocalHelpDesk>(), "mergetd_platform_20260101000000000-000000000000000",
                "helpdesk.localhost", args.applicationId == args.productionApplicationId});
  runtime.CreateGameObject("HelpShiftManager")->AddComponent<::services::HelpShiftManager>();
  if (!args.headless) {
    auto* advert = runtime.CreateGameObject("AdvertScreen")->AddComponent<::client::AdvertScreen>();
    advert->Build();
    platform::engine::Ref<::client::AdvertScreen> advertRef(advert);
    adSdk->present = [advertRef](const std::string&, std::function<void(bool)> done) {
      if (auto* a = advertRef.get()) a->Show(std::move(done));
      else done(false);
    };
  }
  http = &backend::http::HTTPManager::Create(runtime, settings);
}

void FlowRun::LoadArt() {
  if (auto art = platform::render::LoadAtlasFile(platform::ui::UiSystem::Of(runtime).sprites(),
                                                 std::filesystem::path(args.data) / battle::screen::kArtCatalogue,
                                                 "art");
      !art.ok())
    fmt::print(stderr, "client: no art: {}\n", art.error().message);
  for (const std::string& why : battle::screen::BattleVisuals::Load(runtime, args.data))
    fmt::print(stderr, "client: {}\n", why);
}

void FlowRun::MakeMenuManagers() {
  battleContent.emplace(content);
  flowOf = [this]() { return appPtr ? appPtr->flow() : nullptr; };
  ads.emplace(runtime, flowOf);
  // The card collection lives as long as the run; each menu load rebuilds
  // it, then the deck page, the avatars and the reward grant start again
  // (the grant shows the post-match ad chest the flow kept).
  cards.emplace(runtime, &core::User::Instance);
  avatars.emplace(runtime, &core::User::Instance);
  deckBuilding.emplace(runtime, *cards, flowOf);
  rewards.emplace(runtime, *cards);
  quests.emplace(runtime, flowOf);
  rewards->avatars = &*avatars;
  rewards->deckBuilding = &*deckBuilding;
  {
    std::vector<platform::Error> errors;
    std::ifstream in(std::filesystem::path(args.data) / "visuals" / "avatars.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in) avatarRecords = core::lobby::ReadAvatarRecords(nlohmann::ordered_json::parse(text, nullptr, false), errors);
    for (const auto& e : errors) fmt::print(stderr, "client: avatars: {}\n", e.message);
  }
}

void FlowRun::StartMenuManagers() {
  auto* f = appPtr ? appPtr->flow() : nullptr;
  if (!f || f->menuFlow().menuLoads == menuLoadsStarted) return;
  menuLoadsStarted = f->menuFlow().menuLoads;
  if (f->resources().AvatarData.empty()) f->resources().AvatarData = avatarRecords;
  // The player model's menu set-up over the menu scene's hub: the
  // collection, then the promotions and their counters. Without the
  // menu's economy only the collection is set up.
  // The menu's Initialize ran it over the scene's hub (once per menu scene).
  if (auto* shell = menu::shell::UIManager::Instance(); shell && shell->menuDependenciesSet()) {
    auto* promotions = meta::economy::PromotionManager::Instance();
    if (args.autoplay)
      journey::Step(fmt::format("menu economy: {} promotions", promotions ? promotions->PromotionIds().size() : 0));
  } else if (auto* user = core::User::Instance()) {
    cards->InitializeUnlockedUnitCardInfo(user->RawUnlockedCommonUnitData, user->RawUnlockedRareUnitData,
                                         user->RawUnlockedEpicUnitData, user->RawUnlockedLegendaryUnitData);
    cards->InitializeUnlockedHeroCardInfo(user->RawUnlockedCommonHeroData, user->RawUnlockedRareHeroData,
                                         user->RawUnlockedEpicHeroData, user->RawUnlockedLegendaryHeroData);
    cards->EvaluateCareerCardQuest();
  }
  avatars->SetAvatars();
  deckBuilding->Initialize();
  rewards->Start();
}

void FlowRun::MakeMatchmaking() {
  // The match's result panel shows its chest in the menu's chest popup.
  chestPopups = std::make_shared<menu::economy::ChestInfoPopupFactory>(runtime);
  core::Service<core::ChestInfoPopups>::Provide(runtime, chestPopups);
  matchmakingPort.emplace(runtime, flowOf);
  if (!args.matchmaking.empty()) {
    network::matchmaking::GameliftClientOptions mm;
    mm.endpoints.test = args.matchmaking;
    // On this machine every region is measured against the service's own address.
    if (auto at = platform::net::ParseSocketAddress(args.matchmaking.substr(args.matchmaking.find("://") + 3), 0);
        at && args.matchmaking.find("://") != std::string::npos) {
      const std::string hostPort = at->host + ":" + std::to_string(at->port);
      mm.latencyService = std::make_shared<network::matchmaking::LatencyBasedRegionHandler>(
          nullptr, [hostPort](const std::string&) { return hostPort; });
    }
    matchmaking = std::make_unique<network::matchmaking::GameliftClient>(runtime, *matchmakingPort, std::move(mm));
    matchmakingPort->SetClient(matchmaking.get());
    core::Service<core::OngoingMatchClient>::Provide(
        runtime, std::shared_ptr<core::OngoingMatchClient>(&*matchmakingPort, [](core::OngoingMatchClient*) {}));
  }
}

void FlowRun::EndMatch() {
  ping.reset();
  session.reset();
}

// The server match leaves: its objects go in the next frame, then `leftMatch` is freed.
void FlowRun::RetireServerMatch() {
  ping.reset();
  serverMatch->Leave();
  leftMatch = std::move(serverMatch);
}

// Connects the match scene's session once matchmaking has named the match server.
// The player's session of the running match is kept in the player's
// settings, so that a phone started again rejoins it.
void FlowRun::ConnectServerMatch() {
  if (!serverMatch || !matchmaking || matchmaking->host.empty()) return;
  auto& manager = serverMatch->match().manager();
  auto* root = core::ClientManager::Instance();
  const std::string matchId = root ? root->matchID : std::string();
  auto& settings = runtime.settings();
  std::string session = matchmaking->playerSessionId;
  if (!session.empty()) {
    settings.SetString(kSessionKey, session);
    settings.SetString(kSessionMatchKey, matchId);
  } else if (!matchId.empty() && settings.GetString(kSessionMatchKey) == matchId) {
    session = settings.GetString(kSessionKey);
  }
  manager.host = matchmaking->host;
  manager.port = matchmaking->port;
  manager.playerSessionId = session;
  manager.matchId = matchId;
  if (args.autoplay) journey::Step(fmt::format("match server {}:{}, match {}", manager.host, manager.port, matchId));
  serverMatch->match().Connect();
}

// Each match plays the configuration the phone applied, as the match server does.
const battle::bot::BotMatchContent& FlowRun::MatchContent() {
  auto* f = flow();
  return battleContent->ForMatch(f ? &f->lobbyApi() : nullptr);
}

// The match from the match server; the loading canvas stays until the join.
void FlowRun::MakeServerMatch() {
  ::client::NetworkMatchOptions o;
  if (auto* user = core::User::Instance()) o.userId = user->UserID();
  o.deviceId = runtime.settings().GetString("deviceId", "device-1");
  o.arenaIndex = std::clamp(matchArena, 0, 10);
  if (auto* root = core::ClientManager::Instance()) {
    o.isFriendly = root->isFriendlyGamePlay;
    o.isCoop = root->isCoOpGamePlay;
    o.gameModeId = root->gameModeId;
  }
  o.relog = [flow = flow](bool isError) {
    if (auto* f = flow())
      f->OpenErrorPopUpWithPredefinedAction(isError ? core::ErrorTypes::ConnectionError : core::ErrorTypes::DataError,
                                            core::PredefinedActionTypes::Relog, true, false);
  };
  const int32_t trophy = core::User::Instance() ? std::max(0, core::User::Instance()->Trophy) : 0;
  serverMatch = std::make_unique<::client::NetworkBattleSession>(runtime, MatchContent(), std::move(o), trophy);
  // The round-trip text shows for test users, as the login said.
  ping = std::make_unique<ScreenPing>(runtime, *serverMatch, flow() && flow()->matchFlow().showLatencyOnMatch);
}

void FlowRun::MakeApp() {
  ::client::ClientAppOptions appOptions;
  appOptions.flow.applicationId = args.applicationId;
  appOptions.flow.productionApplicationId = args.productionApplicationId;
  appOptions.flow.dataFolder = args.playerData;
  appOptions.flow.screenRefreshRate = refreshRate;
  flow = flowOf;
  if (matchmaking) {
    appOptions.flow.checkOngoingMatchOnStart = [this](const nlohmann::json& match) {
      return matchmakingPort->CheckOngoingMatchOnStart(match);
    };
    appOptions.flow.matchNetworkExists = [this] { return serverMatch != nullptr; };
    appOptions.flow.connectToMatchServer = [this] { ConnectServerMatch(); };
    appOptions.flow.dropMatchNetwork = [this] {
      if (serverMatch) RetireServerMatch();
    };
    appOptions.flow.setCurrentArena = [this](int32_t arena) { matchArena = arena; };
  }
  appOptions.buildScene = [this](int scene) { BuildScene(scene); };
  if (args.remoteContent) {
    const std::filesystem::path folder = args.contentFolder.empty()
                                             ? std::filesystem::path(args.playerData) / "remote_content"
                                             : std::filesystem::path(args.contentFolder);
    std::string why;
    remoteContent = LocalContent::Start(content.match.lobby, content.match.avatars, folder, why);
    if (!remoteContent) fmt::print(stderr, "client: no remote content: {}\n", why);
  }
  app.emplace(runtime, *http, std::move(appOptions));
  appPtr = &*app;
  // Local notifications: the schedule in the data folder, fired on the epoch clock; the
  // permission's reward is claimed through the flow.
  ::services::NotificationManager::Options notificationOptions;
  notificationOptions.claimPermissionReward = [flowOf = flowOf] {
    if (auto* flow = flowOf()) flow->actions().UserNotificationApprovalRewardClaim();
  };
  notifications = ::services::NotificationManager::Install(
      runtime, std::make_shared<::services::LocalNotifications>(runtime, ::services::LocalNotifications::Options{}),
      std::move(notificationOptions));
  auto* overlay = runtime.CreateGameObject("FlowOverlay")->AddComponent<::client::FlowOverlay>();
  overlay->Build(flow);
  // The matchmaking search shows the lobby's tips, with arrows to step through them.
  menu::shell::PlaceTipsAndTricks(overlay->searchingView(), [this] {
    const auto* resources = backend::lobby::ResourceManager::Of(runtime);
    return resources ? resources->tables().TipsAndTricks : std::vector<std::string>();
  });
  app->Boot();
}

// A picture of the last frame, for the coordinator's checks of the panels.
void FlowRun::TakeShot(const std::string& name) {
  if (args.shotsFolder.empty()) return;
  std::filesystem::create_directories(args.shotsFolder, ec);
  const std::string path = (std::filesystem::path(args.shotsFolder) / name).string();
  auto pixels = renderer->ReadPixels();
  auto saved =
      pixels.ok() ? platform::render::SavePng(pixels.value(), path) : platform::Result<void>(pixels.error());
  if (saved.ok()) {
    // Beside the picture, what the screen shows by name: the checks tell the
    // page from it, and whether its controls are covered.
    std::ofstream widgets(std::filesystem::path(path).replace_extension(".json"));
    widgets << ::client::ScreenWidgets().dump(1) << "\n";
    if (!widgets) fmt::print(stderr, "client: no widget list beside {}\n", path);
  }
  if (saved.ok())
    journey::Step("picture " + path + (QueuedPopupCovers() ? ", under a queued popup" : "") +
         (MenuSettling() ? ", the menu still settling" : ""));
  else fmt::print(stderr, "client: no picture {}: {}\n", path, saved.error().message);
}

void FlowRun::StartJourney() {
  tutorialVideos.emplace(runtime, args.data);
  if (args.autoplay) tutorialAutoplay.emplace();
  // A seasoned journey also plays the challenge's match (first) and the random deck's (last) on a match server.
  const bool seasonedEvents = args.player == "seasoned" && matchmaking;
  // Every mode: the battle button's matches, a co-op match, then the random deck's run to its end.
  const bool everyMode = args.everyMode && matchmaking;
  std::set<std::string> eventMatches;
  if (seasonedEvents) eventMatches = {"challenge", "random-deck"};
  else if (everyMode) eventMatches = {"random-deck"};
  else if (matchmaking && !args.eventMatch.empty()) eventMatches = {args.eventMatch};
  const int randomDeckMatches = everyMode ? meta::liveops::kRandomKravoMaxLosses : 1;
  if (args.autoplay)
    autoplay.emplace(*app, args.matches + (seasonedEvents ? 2 : 0) + (everyMode ? 1 + randomDeckMatches : 0),
                     args.invite             ? journey::Autoplay::Start::Invite
                     : args.acceptInvitation ? journey::Autoplay::Start::AcceptInvitation
                     : args.coop             ? journey::Autoplay::Start::Coop
                                             : journey::Autoplay::Start::BattleButton,
                     launch, [this]() -> battle::screen::ShownMatch* {
      return serverMatch ? &serverMatch->match() : nullptr;
    },
                     journey::Autoplay::Result{args.holdResultSeconds,
                                      [this] { return !serverMatch || !serverMatch->match().connected(); },
                                      [this](const std::string& name) { TakeShot(name); }, [this] { return adSdk->shownPlacements.size(); },
                                      args.watchAds, eventMatches,
                                      args.noSurrender, !args.shotsFolder.empty(),
                                      everyMode ? args.matches : -1, randomDeckMatches});
  coopPressed = args.autoplay || !args.coop || !matchmaking;
}

}  // namespace apps::client
