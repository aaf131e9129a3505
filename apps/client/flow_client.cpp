#include "apps/client/flow_client.h"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "apps/client/flow_autoplay.h"
#include "apps/client/flow_run.h"
#include "backend/http/backend_settings.h"
#include "backend/local/local_backend.h"
#include "battle/bot/bot_match.h"
#include "battle/screen/battle_ui_manager.h"
#include "client/client_screens.h"
#include "client/loading_manager.h"
#include "platform/base/settings_store.h"
#include "platform/http/web_request.h"
#include "platform/ui/event_system.h"

namespace apps::client {

namespace {

std::atomic<bool> stopRequested{false};
void RequestStop(int) { stopRequested = true; }

}  // namespace

namespace journey {

// The journey's steps on the menu, first to last. What covers the menu comes
// first, as a person answers it; then the visits before the journey's
// matches; after the matches and the last chest's opening, the visits that
// meet the menu's known traps come last.
const std::vector<Autoplay::JourneyStep>& Autoplay::Journey() {
  using W = When;
  // The after-match visits that wait on the match's chest and what it brought.
  constexpr const char* kAfterMatch = "the chest, seven-day, quest claim or emoji visits";
  static const std::vector<JourneyStep> steps = {
      // A grant's popups, the queued popups (promotion, passive event, rate-us).
      {"RewardPopupsVisit", W::Always, [](Autoplay& a) { return a.RewardPopupsVisit(); }},
      {"QueuedPopupsFrame", W::Always, [](Autoplay& a) { return a.QueuedPopupsFrame(); }},
      // The seven-day popup the queue brings after the arrival's visit: claimed where it comes.
      {"loginVisit", W::Always, [](Autoplay& a) { return a.loginVisit_.QueuedSevenDayFrame(Step, a.result_.shot); }},
      // A notice that goes by itself (an advert not loaded) is waited out.
      {"the advert-not-loaded notice", W::Always,
       [](Autoplay&) { return ::client::IsShown("MainMenuCanvas/Overlays/AdNotLoadedPopup"); }},
      {"the page strip", W::Always, [](Autoplay& a) { return a.StripFrame(); }},
      // The themed event's and the treasure hunt's started popups begin their visits.
      {"themedVisit", W::Always, [](Autoplay& a) { return a.ThemedStartedFrame(); }},
      {"huntVisit", W::Always, [](Autoplay& a) { return a.HuntStartedFrame(); }},
      // The trophy road a new level opens at arrival covers the menu: closed first.
      {"ArrivalPanelsFrame", W::Always, [](Autoplay& a) { return a.ArrivalPanelsFrame(); }},
      // Back from the random deck's match its panel covers the bar: closed first.
      {"RandomDeckReopenedFrame", W::Always, [](Autoplay& a) { return a.RandomDeckReopenedFrame(); }},
      // A new player's menu tutorial holds the menu until it is followed through.
      {"menuTutorial", W::Always, [](Autoplay& a) { return a.menuTutorial_.Frame(Step, a.result_.shot); }},
      // From 50 trophies, on whichever menu load: the trophy road's tutorial.
      {"menuTutorial", W::Always, [](Autoplay& a) { return a.menuTutorial_.TrophyFrame(Step); }},
      {"loginVisit", W::Always, [](Autoplay& a) { return a.loginVisit_.Frame(Step, a.result_.shot); }},
      {nullptr, W::Always,
       [](Autoplay& a) {
         if (a.languageSeen_) return false;
         a.LanguageChoiceVisit();
         return true;
       }},
      {"DeckPageFrame", W::Always, [](Autoplay& a) { return a.DeckPageFrame(); }},
      {"CareerVisit", W::Always, [](Autoplay& a) { return a.CareerVisit(); }},
      {"TrophyRoadVisit", W::Always, [](Autoplay& a) { return a.TrophyRoadVisit(); }},
      {"VisitQuests", W::Always, [](Autoplay& a) { return a.VisitQuests(); }},
      {"SeasonPassVisit", W::Always, [](Autoplay& a) { return a.SeasonPassVisit(); }},
      {"chestVisit", W::Always, [](Autoplay& a) { return a.chestVisit_.Frame(Step); }},
      // After the journey's matches: the seven-day popup the arrival after the
      // match may show answered first, a daily quest the match completed
      // claimed, the emoji tab, the MUSIC switch seen still off, the card
      // panel (an upgrade), the shop (a gold
      // pack and a deal), the settings menu's mail, news and knowledge, and
      // the five pages by swipe and by the bar.
      {kAfterMatch, W::AfterMatches, [](Autoplay& a) { return a.chestVisit_.holdsTheMenu(); }},
      {kAfterMatch, W::AfterMatches, [](Autoplay& a) { return a.loginVisit_.SevenDayFrame(Step, a.result_.shot); }},
      {kAfterMatch, W::AfterMatches, [](Autoplay& a) { return a.questClaim_.Frame(Step, a.result_.shot); }},
      {kAfterMatch, W::AfterMatches, [](Autoplay& a) { return a.EmojiTabFrame(); }},
      {kAfterMatch, W::AfterMatches, [](Autoplay& a) { return a.MusicAfterMatchVisit(); }},
      {nullptr, W::AfterMatches,
       [](Autoplay& a) {
         if (a.cardPanel_ == CardPanel::Seen) return false;
         a.CardPanelVisit();
         return true;
       }},
      {"shopVisit", W::AfterMatches, [](Autoplay& a) { return a.shopVisit_.Frame(Step, a.result_.shot); }},
      {nullptr, W::AfterMatches,
       [](Autoplay& a) {
         if (a.mailVisit_ == MailVisit::Done) return false;
         a.MailVisitFrame();
         return true;
       }},
      {nullptr, W::AfterMatches,
       [](Autoplay& a) {
         a.pagesVisit_.Frame(Step, a.result_.shot);
         return true;
       }},
      // Before them: the events page; a challenge journey with no match to
      // play waits there once its matches are over.
      {"EventsPageVisit", W::BeforeMatches, [](Autoplay& a) { return a.EventsPageVisit(); }},
      {"the matches played", W::BeforeMatches, [](Autoplay& a) { return a.played_ >= a.matches_; }},
      {"BattlePageVisit", W::ToPlay, [](Autoplay& a) { return a.BattlePageVisit(); }},
      {"RandomDeckVisit", W::ToPlay, [](Autoplay& a) { return a.RandomDeckVisit(); }},
      {"LeaderboardVisit", W::ToPlay, [](Autoplay& a) { return a.LeaderboardVisit(); }},
      {"TournamentVisit", W::ToPlay, [](Autoplay& a) { return a.TournamentVisit(); }},
      {"zeroToHeroVisit", W::ToPlay, [](Autoplay& a) { return a.zeroToHeroVisit_.Frame(Step, a.result_.shot); }},
      {"huntVisit", W::ToPlay, [](Autoplay& a) { return a.huntVisit_.Frame(Step, a.result_.shot); }},
      {"themedVisit", W::ToPlay, [](Autoplay& a) { return a.themedVisit_.Frame(Step, a.result_.shot); }},
      // The pictures a queued popup covered, taken again (only with --shots).
      {"RetakenPicturesFrame", W::Pictures, [](Autoplay& a) { return a.RetakenPicturesFrame(); }},
      {"SettingsVisit", W::ToPlay, [](Autoplay& a) { return a.SettingsVisit(); }},
  };
  return steps;
}

void Autoplay::MenuFrame() {
  // Whose turn it is, as the frame finds the journey (no visit changes it).
  const bool afterMatches = played_ >= matches_ && !ChallengePanelPending(), toPlay = played_ < matches_;
  const auto turn = [&](When when) {
    switch (when) {
      case When::Always: return true;
      case When::AfterMatches: return afterMatches;
      case When::BeforeMatches: return !afterMatches;
      case When::ToPlay: return toPlay;
      case When::Pictures: return toPlay && result_.shot && result_.picturesKept;
    }
    return false;
  };
  for (const auto& step : Journey()) {
    if (!turn(step.when) || !step.visit(*this)) continue;
    if (step.name) Waiting(step.name);
    return;
  }
  MatchStartFrame();
}

}  // namespace journey

int FlowRun::Run() {
  if (!OpenRenderer()) return 1;
  InstallPhoneServices();
  LoadArt();
  MakeMenuManagers();
  MakeMatchmaking();
  MakeApp();
  StartJourney();
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  while (exitCode < 0) Frame();
  Shutdown();
  return exitCode;
}

void FlowRun::Frame() {
  if (runtime.quitRequested() || stopRequested) {
    exitCode = app->startupFailed() ? 1 : 0;
    return;
  }
  if (window && !window->PumpEvents()) {
    exitCode = 0;
    return;
  }
  if (args.timeoutSeconds > 0 && runtime.time().unscaledTime() > args.timeoutSeconds) {
    fmt::print(stderr, "client: the journey did not end within {} s\n", args.timeoutSeconds);
    exitCode = 1;
    return;
  }
  MatchFrame();
  // The stepped clock stands while a backend call is in flight, so its
  // time-outs measure the backend, not how fast frames run here.
  const bool clockStands = args.stepped && platform::http::ActiveTransfers() > 0;
  if (args.stepped) runtime.Step(clockStands ? 0.0f : kSteppedFrame);
  else runtime.RunFrame();
  StartMenuManagers();
  lastFrame = args.stepped ? kSteppedFrame : runtime.time().unscaledDeltaTime();
  renderer->Render();
  // The scripted players count their waits in frames of the clock: while
  // it stands they stand with it, however many frames that takes here.
  if (!clockStands) {
    if (autoplay) JourneyFrame();
    // Before the scripted player's presses, which may end the video's step at once.
    tutorialVideos->Frame(session.get(), args.autoplay);
    if (tutorialAutoplay) tutorialAutoplay->Frame(session.get());
  }
  ::client::FingerFrame();
  // Headless on the real clock, frames keep the window's pace: one every
  // 1/60 s (the window's frames wait on the display instead).
  if (!window && !args.stepped) pacer.Wait();
  const int scene = runtime.scenes().activeSceneIndex();
  if (!coopPressed && scene == ::client::kMainMenuScene && ::client::IsShown("MainMenuCanvas") &&
      !::client::LoadingManager::Of(runtime).loadingCanvas && ::client::Tap("BattlePage/CoopButton"))
    coopPressed = true;
  // Escape (the phone's back button): the quit question on the menu, the
  // surrender question in a match.
  if (platform::ui::EventSystem::Install(runtime).KeyPressed("Escape")) {
    battle::screen::BattleUIManager* screen = serverMatch ? serverMatch->screen()
                                              : session && session->currentScreen() ? &session->screen()
                                                                                     : nullptr;
    ::client::OnBackKey(scene == ::client::kMainMenuScene ? quitPopup.get() : nullptr, screen);
  }
}

// The match's frame: the bot's match on this device, or the match server's.
void FlowRun::MatchFrame() {
  if (leftMatch) {
    // Its objects went in the last frame.
    leftMatch.reset();
    matchOver = serverMatchEnded;
    serverMatchEnded = false;
  }
  // The supervisor names a match server only once it has taken the
  // player's session, so a refused join means the match is gone.
  if (serverMatch && !serverMatch->match().placed() && serverMatch->match().sentAway()) {
    RetireServerMatch();
    serverMatchEnded = true;
    matchmaking->host.clear();
  }
  if (serverMatch) {
    if (serverMatch->quitRequested()) {
      RetireServerMatch();
      serverMatchEnded = true;
      matchmaking->host.clear();
      runtime.settings().DeleteKey(kSessionKey);
      runtime.settings().DeleteKey(kSessionMatchKey);
    } else {
      serverMatch->Frame();
      if (ping) ping->Frame();
      auto& loading = ::client::LoadingManager::Of(runtime);
      if (loading.loadingCanvas && serverMatch->match().joined() && serverMatch->match().clientManager())
        loading.EnableLoadingCanvas(false);
    }
  } else if (session) {
    if (leaving) {
      // The match's objects went in the last frame; the reload's scene change follows.
      EndMatch();
      leaving = false;
      matchOver = true;
    } else if (session->quitRequested()) {
      session->Leave();
      leaving = true;
    } else {
      session->Frame(std::min(lastFrame, 0.1f));
      if (ping) ping->Frame();
    }
  } else if (matchOver) {
    matchOver = false;
    if (auto* f = app->flow()) f->menuFlow().BattleCompleted();
  }
}

// The journey's frame, and its stall check.
void FlowRun::JourneyFrame() {
  if (auto done = autoplay->Frame(runtime.scenes().activeSceneIndex())) exitCode = *done;
  // A journey that stops printing steps has stalled: it fails.
  if (journey::gStepsPrinted != stallSteps) {
    stallSteps = journey::gStepsPrinted;
    stallFrom = runtime.time().unscaledTime();
  } else if (runtime.time().unscaledTime() - stallFrom > journey::kStallSeconds && !::client::JourneyFailed()) {
    ::client::FailStep("journey", fmt::format("no step for {:.0f} s; shown: {}", journey::kStallSeconds, journey::ShownScreens()));
  }
  // A step that missed its condition ends the journey.
  if (::client::JourneyFailed()) {
    fmt::print("client: the journey failed at {}\n", ::client::JourneyFailure());
    exitCode = 1;
  }
}

void FlowRun::Shutdown() {
  if (serverMatch) RetireServerMatch();
  if (leftMatch) {
    if (args.stepped) runtime.Step(0);
    else runtime.RunFrame();
    leftMatch.reset();
  }
  if (session) {
    session->Leave();
    if (args.stepped) runtime.Step(0);
    else runtime.RunFrame();
    EndMatch();
  }
  // Calls in flight end before the controller does.
  for (int i = 0; i < 600 && app->flow() && app->flow()->busy(); ++i) {
    if (args.stepped) runtime.Step(kSteppedFrame);
    else runtime.RunFrame();
  }
}

void FramePacer::Wait() {
  next_ += std::chrono::microseconds(16667);
  const auto now = journey::Clock::now();
  if (next_ < now) next_ = now;
  else std::this_thread::sleep_until(next_);
}

int RunFlowClient(const FlowClientArgs& args) {
  const auto launch = journey::Clock::now();
  auto loaded = backend::http::BackendSettings::Load(args.data + "/backend/settings.json");
  if (!loaded.ok()) {
    fmt::print(stderr, "client: {}\n", loaded.error().message);
    return 1;
  }
  auto settings = std::move(loaded).value();
  settings.environment = core::KZEnvironment::TEST;
  std::error_code ec;
  std::filesystem::create_directories(args.playerData, ec);

  std::unique_ptr<backend::local::LocalBackend> embedded;
  std::string address = args.backend;
  if (address.empty()) {
    auto b = backend::local::ProgramOptions(settings, args.data);
    if (args.player == "seasoned") b.playerFixture = args.data + "/backend/seasoned_player.json";
    b.databasePath = args.playerData + "/backend.sqlite";
    embedded = std::make_unique<backend::local::LocalBackend>(b);
    address = embedded->base();
  }
  // The analytics gateway's stand-in is served by the backend too.
  for (auto& env : settings.environments) env.orvaneGatewayEndpoint = address;
  if (address.starts_with("http://")) {
    settings.IsLocalHost = true;
    settings.LOCAL_TEST_ENDPOINT = address;
    // The analytics configuration service is the local backend's stand-in.
    for (auto& env : settings.environments) env.orvaneConfigEndpoint = address + "/config";
  } else {
    settings.environments[3].endpoints = {address};
  }
  if (auto valid = settings.Validate(); !valid.ok()) {
    fmt::print(stderr, "client: {}\n", valid.error().message);
    return 1;
  }
  auto content = battle::bot::BotMatchContent::Load(args.data);
  if (!content.ok()) {
    fmt::print(stderr, "client: cannot load the game data from {}: {}\n", args.data, content.error().message);
    return 1;
  }

  int exitCode = 0;
  {
    FlowRun run(args, std::move(settings), content.value(), launch);
    exitCode = run.Run();
  }
  platform::http::WaitForWorkers(5.0);
  return exitCode;
}

}  // namespace apps::client
