// The phone client as a desktop program: a portrait window (540 x 960 unless
// --size), the real clock at the display's rate, mouse and fingers as
// pointers, playing a match against the bot on the battle screen (--seed,
// --arena, --trophy, --data, --survey MIN-MAX; --demo shows the widget demo
// instead).
// --tutorial plays the battle tutorial (with --headless: on the stepped
// clock, with a scripted player, printing each step until the tutorial's end;
// with --screenshot and --scripted the scripted player plays until the shot).
// --headless runs without a window; --screenshot FILE --after S runs on the
// stepped clock (frames of 1/60 s, so a seed gives the same picture), writes
// the frame at S seconds as PNG and exits (non-zero, with the reason, when it
// cannot be written).
//
// With --flow it runs the phone's whole flow instead (see flow_client.h):
//   mtd_client --flow [--headless] [--backend URL] [--social URL] [--matchmaking URL] [--player-data DIR]
//              [--autoplay [--matches N] [--invite | --accept-invitation] [--hold-result S] [--watch-ads] [--event-match random-deck|challenge [--no-surrender] | --player new|seasoned | --every-mode] [--shots DIR]]
//              [--coop] [--no-tutorial] [--stepped] [--timeout S]
// Without --backend a local backend runs inside the program.
//
// With --connect it joins a match server instead, without a window, and
// idles through the match (or rejoins one that runs already):
//   mtd_client --connect HOST:PORT --protocol kcp|tcp|ws --user ID --session TICKET
//              [--device ID] [--data DIR] [--play] [--traffic-every S]
// It prints what happens as it happens (a checkpoint of both boards every
// 20 wave-timer seconds, the script's switches, a rejoin and its board check; a stopped
// process that is continued resumes like an app back from the background
// and asks for its timed state again), then one summary line. It exits 0
// once the match's result has arrived, 3 when the server sent it away or
// the connection ended first.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "apps/client/demo_screen.h"
#include "apps/command_line.h"
#include "apps/client/flow_client.h"
#include "battle/bot/bot_match.h"
#include "apps/client/client_content.h"
#include "battle/screen/battle_art.h"
#include "platform/render/atlas_file.h"
#include "platform/ui/ui_system.h"
#include "apps/client/screen_ping.h"
#include "apps/client/tutorial_videos.h"
#include "apps/end_with_parent.h"
#include "client/quit_popup.h"
#include "battle/screen/battle_effects.h"
#include "core/assets/audio_manager.h"
#include "core/service.h"
#include "platform/audio/sdl_output.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "battle/screen/battle_session.h"
#include "battle/screen/tutorial_manager.h"
#include "battle/screen/tutorial_player.h"
#include "network/match/match_client.h"
#include "platform/base/log.h"
#include "network/match/extended_multiplex_transport.h"
#include "platform/net/socket_transport.h"
#include "platform/engine/runtime.h"
#include "platform/render/renderer.h"
#include "platform/ui/event_system.h"

namespace {

// A windowless run ends on SIGINT or SIGTERM, after the frame in progress.
std::atomic<bool> stopRequested{false};
void RequestStop(int) { stopRequested = true; }

constexpr float kSteppedFrame = 1.0f / 60.0f;

bool ParseSize(const std::string& s, int& w, int& h) {
  size_t x = s.find('x');
  auto number = [](const std::string& t, int& out) {
    if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoi(t);
    return true;
  };
  if (x == std::string::npos || !number(s.substr(0, x), w) || !number(s.substr(x + 1), h)) return false;
  return w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}

#ifndef MTD_DATA_DIR
#define MTD_DATA_DIR "data"
#endif

struct MatchArgs {
  std::string connect, protocol = "tcp", user, session, device = "device-1";
  std::string data = MTD_DATA_DIR;
  bool play = false;
  double trafficEvery = 0;
};

// A stopped process that is continued is a phone app back from the
// background.
std::atomic<bool> continued{false};
void OnContinue(int) { continued = true; }

int RunMatch(const MatchArgs& args) {
  if (args.user.empty() || args.session.empty()) {
    std::fprintf(stderr, "client: --connect needs --user and --session\n");
    return 2;
  }
  auto address = platform::net::ParseSocketAddress(args.connect, 0);
  if (!address || address->port == 0) {
    std::fprintf(stderr, "client: --connect wants HOST:PORT, got '%s'\n", args.connect.c_str());
    return 2;
  }
  const core::ClientMatchConnectionMode mode = args.protocol == "kcp"   ? core::ClientMatchConnectionMode::KCP
                                               : args.protocol == "tcp" ? core::ClientMatchConnectionMode::TCP
                                                                        : core::ClientMatchConnectionMode::WEB_SOCKET;
  platform::log::Options logOptions;
  logOptions.level = apps::LogLevel(platform::log::Level::Warn);
  (void)platform::log::Init(logOptions);
  auto content = battle::flow::MatchContent::Load(args.data);
  if (!content.ok()) {
    std::fprintf(stderr, "client: cannot load the game data from %s: %s\n", args.data.c_str(),
                 content.error().message.c_str());
    return 1;
  }
  network::match::MatchClientOptions options;
  // The port is the match server's base port; the multiplexer picks the
  // sub-transport's own port from it.
  options.host = address->host;
  options.port = address->port;
  options.connectionMode = mode;
  options.userId = args.user;
  options.playerSessionId = args.session;
  options.deviceId = args.device;
  options.play = args.play;
  options.trafficEvery = args.trafficEvery;
  options.report = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  std::signal(SIGCONT, OnContinue);
  options.resumed = [] { return continued.exchange(false); };
  auto result = network::match::RunMatchClient(options, content.value(),
                                               [] { return network::match::ExtendedMultiplexTransport::MakeDefault(); });
  if (!result.ok()) {
    std::fprintf(stderr, "client: %s\n", result.error().message.c_str());
    return 1;
  }
  const auto& r = result.value();
  std::printf(
      "joined %s rejoined %s player %d result %s outcome %d average_latency %.0f max_latency %.0f requests %d "
      "switches %d resyncs %d\n",
      r.joined ? "true" : "false", r.rejoined ? "true" : "false", r.localPlayerIndex, r.resultShown ? "true" : "false",
      r.outcome, r.averageLatency, r.maxLatency, r.requests, r.switches, r.resyncs);
  std::fflush(stdout);
  return r.resultShown ? 0 : 3;  // 3: sent away, or the session gave up
}

// Writes the renderer's frame to `path`; 0, or 1 with the reason.
int WriteShot(platform::render::Renderer& renderer, const std::string& path) {
  auto pixels = renderer.ReadPixels();
  if (!pixels.ok()) {
    std::fprintf(stderr, "client: cannot take the screenshot: %s\n", pixels.error().message.c_str());
    return 1;
  }
  auto saved = platform::render::SavePng(pixels.value(), path);
  if (!saved.ok()) {
    std::fprintf(stderr, "client: %s\n", saved.error().message.c_str());
    return 1;
  }
  std::printf("client: wrote %s (%dx%d)\n", path.c_str(), pixels.value().width, pixels.value().height);
  return 0;
}

// Where the scripted tutorial writes its frame: `path` at `after` s.
struct TutorialShot {
  platform::render::Renderer* renderer = nullptr;
  apps::client::TutorialVideos* videos = nullptr;
  std::string path;
  double after = -1;
};

// The tutorial played by the scripted player, a press at most every 0.3 s
// of match time; prints each step and sub-state as it is entered. With a
// shot's path it writes the frame at the shot's time and stops there.
int PlayTutorial(platform::engine::Runtime& runtime, battle::screen::BattleSession& session,
                 const TutorialShot& shot) {
  constexpr double kLimit = 900;  // seconds of match time
  std::optional<battle::screen::RequestHands> hands;
  std::optional<battle::screen::TutorialScriptedPlayer> player;
  size_t printed = 0;
  int frame = 0;
  while (!stopRequested && runtime.time().unscaledTime() < kLimit) {
    battle::screen::LocalBotMatch& match = session.match();
    if (match.stage() == battle::screen::LocalBotMatch::Stage::Failed && !match.tutorialFinished()) {
      std::fprintf(stderr, "client: the tutorial match failed: %s\n", match.failure().c_str());
      return 1;
    }
    if (auto* t = match.tutorial()) {
      if (!player) {
        hands.emplace(match);
        player.emplace(match, *hands);
      }
      for (; printed < t->history().size(); ++printed)
        std::printf("tutorial: step %d sub-state %d at %.1f s\n", t->history()[printed].first,
                    t->history()[printed].second, runtime.time().unscaledTime());
      if (++frame % 18 == 0) player->Act();
    }
    if (match.tutorialFinished() && session.screen().resultShown()) {
      std::printf("tutorial: finished at %.1f s; the result panel shows the win\n", runtime.time().unscaledTime());
      std::fflush(stdout);
      return 0;
    }
    session.Frame(kSteppedFrame);
    if (shot.videos) shot.videos->Frame(&session, false);
    runtime.Step(kSteppedFrame);
    if (!shot.path.empty() && shot.renderer && runtime.time().unscaledTime() >= shot.after) {
      shot.renderer->Render();
      return WriteShot(*shot.renderer, shot.path);
    }
  }
  std::fprintf(stderr, "client: the tutorial did not finish\n");
  return 1;
}


// The command line's choices for a match on this device (not --flow's, not --connect's).
struct WindowArgs {
  std::string size = "540x960";
  bool headless = false;
  std::string screenshot;
  double after = -1;
  bool scriptedShot = false;
  bool demo = false;
  battle::screen::LocalMatchOptions matchOptions;
  std::string contentFolder;
  bool showLatency = false;
  std::string survey;
};

// The options of --flow, in the order the help lists them.
void AddFlowOptions(CLI::App& app, bool& flowMode, apps::client::FlowClientArgs& flowArgs, bool& noTutorial,
                    bool& noContent) {
  app.add_flag("--flow", flowMode, "run the phone's flow: start-up, sign-in, menu, matches and back");
  app.add_option("--backend", flowArgs.backend, "with --flow: the backend's address (default: one embedded)");
  app.add_option("--player-data", flowArgs.playerData, "with --flow: the player's data folder");
  app.add_option("--social", flowArgs.social, "with --flow: the social service's address (default: none)");
  app.add_option("--matchmaking", flowArgs.matchmaking,
                 "with --flow: the matchmaking service's address; the battle button plays on its match servers "
                 "(default: against the bot on this device)");
  app.add_flag("--autoplay", flowArgs.autoplay, "with --flow: tap through the journey and print each step");
  app.add_option("--matches", flowArgs.matches, "with --autoplay: matches to play")->check(CLI::Range(0, 100));
  app.add_flag("--invite", flowArgs.invite,
               "with --autoplay and --social: invite the first friend of the friend list who can play instead of "
               "searching");
  app.add_flag("--accept-invitation", flowArgs.acceptInvitation,
               "with --autoplay and --social: wait on the menu for an invitation and accept it instead of searching");
  app.add_flag("--no-tutorial", noTutorial,
               "with --flow: a new player goes to the menu without the first tutorial match");
  app.add_flag("--coop", flowArgs.coop,
               "with --flow: the match is a co-op search (a new player skips the first tutorial match; in the "
               "window the CO-OP button is pressed once on the menu; with --autoplay it also picks a deck on the "
               "deck selection and readies)");
  app.add_option("--hold-result", flowArgs.holdResultSeconds,
                 "with --autoplay: keep the first match's result panel open until the match server has gone and S "
                 "seconds more, then fail unless it still shows")
      ->check(CLI::Range(0.0, 600.0));
  app.add_flag("--watch-ads", flowArgs.watchAds,
               "with --autoplay: watch the match-end advert where it is offered instead of closing the result");
  auto* eventMatch =
      app.add_option("--event-match", flowArgs.eventMatch,
                     "with --autoplay and --matchmaking: play an event's match instead of the battle button's, "
                     "surrendered: the random deck's after its draft, or the challenge run's entered on the events "
                     "page (with --matches 0: only the run's panel is shown)")
          ->check(CLI::IsMember({"random-deck", "challenge"}));
  app.add_option("--player", flowArgs.player,
                 "with --flow: the player to start from: new (data/backend/player.json) or seasoned "
                 "(data/backend/seasoned_player.json; with --autoplay and --matchmaking the journey also plays a "
                 "challenge match and a random-deck match; the embedded backend seeds new accounts from it, an "
                 "outside one must be started with it)")
      ->check(CLI::IsMember({"new", "seasoned"}))
      ->excludes(eventMatch);
  app.add_flag("--no-surrender", flowArgs.noSurrender,
               "with --event-match: play the event's match out instead of surrendering it")
      ->needs(eventMatch);
  app.add_flag("--every-mode", flowArgs.everyMode,
               "with --autoplay and --matchmaking: after the battle button's matches, play a co-op match and a "
               "random-deck run to its end (each of its matches surrendered)")
      ->excludes(eventMatch);
  app.add_option("--shots", flowArgs.shotsFolder,
                 "with --autoplay: write PNG pictures of the co-op deck offer and the result panel to this folder");
  app.add_flag("--no-content", noContent, "with --flow: no local content server; the placeholder art stays");
  app.add_flag("--stepped", flowArgs.stepped, "with --flow: run on the stepped clock");
  app.add_flag("--reports", flowArgs.printReports, "with --flow: print every analytics and SDK event");
  app.add_option("--install-referrer", flowArgs.installReferrer, "with --flow: the store's install referrer of this install");
  app.add_option("--timeout", flowArgs.timeoutSeconds, "with --flow: give up after this many clock seconds")
      ->check(CLI::NonNegativeNumber);
}

// --flow: the phone's whole flow.
int RunFlow(apps::client::FlowClientArgs flowArgs, const WindowArgs& w, const MatchArgs& match, bool noTutorial,
            bool noContent) {
  int width = 0, height = 0;
  if (!ParseSize(w.size, width, height)) {
    std::fprintf(stderr, "client: --size wants WIDTHxHEIGHT (16 to 8192 each), got '%s'\n", w.size.c_str());
    return 2;
  }
  platform::log::Options logOptions;
  logOptions.level = apps::LogLevel(platform::log::Level::Warn);
  (void)platform::log::Init(logOptions);
  flowArgs.headless = w.headless;
  flowArgs.remoteContent = !noContent;
  flowArgs.contentFolder = w.contentFolder;
  // A co-op run goes to its co-op match, not to the battle tutorial first.
  flowArgs.tutorial = !noTutorial && !flowArgs.coop;
  flowArgs.width = width;
  flowArgs.height = height;
  flowArgs.data = match.data;
  flowArgs.seed = w.matchOptions.seed;
  if (flowArgs.playerData.empty()) {
    const char* home = std::getenv("HOME");
    flowArgs.playerData = home && *home ? std::string(home) + "/.local/share/mergetd-client" : "mergetd-client";
  }
  return apps::client::RunFlowClient(flowArgs);
}

// --survey MIN-MAX into the match's survey band; false when it is no band.
bool ParseSurvey(const std::string& survey, battle::screen::LocalMatchOptions& matchOptions) {
  const size_t dash = survey.find('-');
  int low = 0, high = 0;
  auto number = [](const std::string& t, int& out) {
    if (t.empty() || t.size() > 7 || t.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoi(t);
    return true;
  };
  if (dash == std::string::npos || !number(survey.substr(0, dash), low) || !number(survey.substr(dash + 1), high) ||
      low >= high) {
    std::fprintf(stderr, "client: --survey wants MIN-MAX trophies, got '%s'\n", survey.c_str());
    return 2;
  }
  matchOptions.survey = {true, low, high};
  return true;
}

// The remote content in `contentFolder`, loaded before the match; the
// placeholder art stays for whatever it does not hold.
std::unique_ptr<apps::client::LocalContent> LoadRemoteContent(platform::engine::Runtime& runtime,
                                                             const battle::bot::BotMatchContent& content,
                                                             const std::string& contentFolder,
                                                             platform::render::WindowRenderer* window,
                                                             platform::render::Renderer& renderer, double after,
                                                             bool stepped) {
  std::unique_ptr<apps::client::LocalContent> localContent;
  if (!contentFolder.empty()) {
    std::string why;
    localContent = apps::client::LocalContent::Start(content.match.lobby, content.match.avatars, contentFolder, why);
    if (!localContent) {
      std::fprintf(stderr, "client: no remote content: %s\n", why.c_str());
    } else {
      auto* loading = platform::ui::CreateUiObject("LoadingCanvas");
      loading->AddComponent<platform::ui::Canvas>()->sortingOrder = 100;
      loading->AddComponent<platform::ui::CanvasScaler>();
      auto run = localContent->Run(&platform::ui::Rt(*loading));
      while (!run.IsCompleted() && !runtime.quitRequested() && !stopRequested) {
        if (window && !window->PumpEvents()) break;
        // A timed run does not wait for the player past its time.
        if (after >= 0 && runtime.time().unscaledTime() >= after) break;
        if (stepped) runtime.Step(kSteppedFrame);
        else runtime.RunFrame();
        renderer.Render();
      }
      platform::engine::GameObject::Destroy(loading);
      if (!run.IsCompleted() || core::AddressableHandler::S().relogUser)
        std::fprintf(stderr, "client: the remote content did not load; the placeholder art stays\n");
    }
  }
  return localContent;
}

// A match against the bot on this device, in the window or headless (or the widget demo).
int RunWindow(WindowArgs w, const MatchArgs& match) {
  auto& [size, headless, screenshot, after, scriptedShot, demo, matchOptions, contentFolder, showLatency, survey] = w;
  if (!survey.empty() && !ParseSurvey(survey, matchOptions)) return 2;
  int width = 0, height = 0;
  if (!ParseSize(size, width, height)) {
    std::fprintf(stderr, "client: --size wants WIDTHxHEIGHT (16 to 8192 each), got '%s'\n", size.c_str());
    return 2;
  }
  if (!screenshot.empty() && after < 0) after = 0;

  platform::log::Options logOptions;
  logOptions.level = apps::LogLevel(platform::log::Level::Warn);
  (void)platform::log::Init(logOptions);
  std::optional<battle::bot::BotMatchContent> content;
  if (!demo) {
    auto loaded = battle::bot::BotMatchContent::Load(match.data);
    if (!loaded.ok()) {
      std::fprintf(stderr, "client: cannot load the game data from %s: %s\n", match.data.c_str(),
                   loaded.error().message.c_str());
      return 1;
    }
    content = std::move(loaded.value());
  }

  // The headless tutorial plays itself on the stepped clock.
  const bool scripted = matchOptions.tutorial && ((headless && screenshot.empty()) || (scriptedShot && !screenshot.empty()));
  const bool stepped = !screenshot.empty() || scripted;
  platform::engine::RuntimeOptions options;
  options.clock = stepped ? platform::engine::ClockKind::Stepped : platform::engine::ClockKind::Real;
  options.randomSeed = matchOptions.seed;
  platform::engine::Runtime runtime(options);
  platform::engine::Runtime::Scope scope(runtime);

  std::unique_ptr<platform::render::Renderer> renderer;
  platform::render::WindowRenderer* window = nullptr;
  if (headless) {
    if (!screenshot.empty()) renderer = std::make_unique<platform::render::OffscreenRenderer>(runtime, width, height);
    else renderer = std::make_unique<platform::render::HeadlessRenderer>(runtime, width, height);
    runtime.SetTargetFrameRate(60);
  } else {
    platform::render::WindowOptions wo;
    wo.width = width;
    wo.height = height;
    auto w = std::make_unique<platform::render::WindowRenderer>(runtime, wo);
    if (!w->ok()) {
      std::fprintf(stderr, "client: cannot open the window: %s\n", w->error().c_str());
      return 1;
    }
    runtime.SetTargetFrameRate(w->displayRate());
    window = w.get();
    renderer = std::move(w);
  }
  platform::ui::EventSystem::Install(runtime);

  // Sound through SDL2 when the machine has a device; silent otherwise.
  std::shared_ptr<platform::audio::AudioOutput> sound;
  if (!headless && !stepped) sound = apps::client::OpenSound(runtime, match.data);

  // The remote content, loaded before the match; the placeholder art stays
  // for whatever it does not hold.
  auto localContent = demo ? nullptr : LoadRemoteContent(runtime, *content, contentFolder, window, *renderer, after, stepped);
  std::unique_ptr<battle::screen::BattleSession> session;
  if (demo) apps::client::BuildDemoScreen(runtime);
  else {
    // The game's art; without it the placeholder shapes draw.
    if (auto art = platform::render::LoadAtlasFile(platform::ui::UiSystem::Of(runtime).sprites(),
                                                   std::filesystem::path(match.data) / battle::screen::kArtCatalogue,
                                                   "art");
        !art.ok())
      std::fprintf(stderr, "client: no art: %s\n", art.error().message.c_str());
    // The arena's light; a missing or bad file keeps the defaults.
    for (const std::string& why : battle::screen::BattleVisuals::Load(runtime, match.data))
      std::fprintf(stderr, "client: %s\n", why.c_str());
    session = std::make_unique<battle::screen::BattleSession>(runtime, *content, matchOptions);
  }
  // Destroyed before the session, whose screens it drives.
  std::unique_ptr<apps::client::ScreenPing> ping;
  if (session) ping = std::make_unique<apps::client::ScreenPing>(runtime, *session, showLatency);

  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  // The tutorial's clips play over the match, as on the flow's window.
  std::optional<apps::client::TutorialVideos> videos;
  if (session && matchOptions.tutorial) videos.emplace(runtime, match.data);
  if (scripted && session) {
    TutorialShot shot{renderer.get(), videos ? &*videos : nullptr, screenshot, after};
    const int rc = PlayTutorial(runtime, *session, shot);
    videos.reset();
    ping.reset();
    session.reset();
    return rc;
  }
  float lastFrame = stepped ? kSteppedFrame : 1.0f / 60.0f;
  while (!runtime.quitRequested() && !stopRequested && !(session && session->quitRequested())) {
    if (window && !window->PumpEvents()) break;
    // Escape (a phone's back button): the surrender question, as the flow's window has it.
    if (window && session && session->currentScreen() &&
        platform::ui::EventSystem::Install(runtime).KeyPressed("Escape"))
      client::OnBackKey(nullptr, session->currentScreen());
    // The match server runs a frame ahead of the screen, by the frame's length
    // (a stalled window does not make it jump).
    if (session) session->Frame(std::min(lastFrame, 0.1f));
    if (videos) videos->Frame(session.get(), false);
    if (ping) ping->Frame();
    if (stepped) runtime.Step(kSteppedFrame);
    else runtime.RunFrame();
    lastFrame = runtime.time().unscaledDeltaTime();
    renderer->Render();
    if (after >= 0 && runtime.time().unscaledTime() >= after) {
      if (screenshot.empty()) break;
      if (WriteShot(*renderer, screenshot) != 0) return 1;
      videos.reset();
      ping.reset();
      session.reset();
      return 0;
    }
  }
  ping.reset();
  session.reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  apps::EndWithParent();
  CLI::App app{"Merge TD client", "mtd_client"};
  WindowArgs w;
  MatchArgs match;
  app.add_option("--size", w.size, "window size WIDTHxHEIGHT");
  app.add_flag("--headless", w.headless, "run without a window");
  app.add_option("--screenshot", w.screenshot, "write the frame at --after seconds to this PNG file and exit (--flow: see --shots)");
  app.add_flag("--scripted", w.scriptedShot,
               "with --tutorial and --screenshot: the scripted player plays the tutorial until the shot");
  app.add_option("--after", w.after, "seconds to run before the screenshot (or before exiting)")->check(CLI::NonNegativeNumber);
  app.add_option("--connect", match.connect, "join the match server at HOST:PORT (no window)");
  app.add_option("--protocol", match.protocol, "the match transport: kcp, tcp or ws")
      ->check(CLI::IsMember({"kcp", "tcp", "ws"}));
  app.add_option("--user", match.user, "the user id to join as");
  app.add_option("--session", match.session, "the player session matchmaking gave");
  app.add_option("--device", match.device, "this device's id");
  app.add_option("--data", match.data, "the game's data folder");
  app.add_flag("--play", match.play, "with --connect: summon, merge and power up once a second instead of idling");
  app.add_option("--traffic-every", match.trafficEvery,
                 "with --connect: every S seconds a line of the bytes received by kind and the merge latencies");
  app.add_flag("--demo", w.demo, "show the widget demo screen instead of a match");
  app.add_flag("--tutorial", w.matchOptions.tutorial, "play the battle tutorial");
  app.add_option("--seed", w.matchOptions.seed, "seed of the match");
  app.add_option("--arena", w.matchOptions.arenaIndex, "arena index")->check(CLI::Range(0, 10));
  app.add_option("--content", w.contentFolder,
                 "make the remote content in this folder, serve it locally and load it before the match "
                 "(with --flow: after sign-in; default <player data>/remote_content)");
  app.add_option("--trophy", w.matchOptions.trophy, "trophies the bot's deck choice reads")->check(CLI::NonNegativeNumber);
  app.add_flag("--show-latency", w.showLatency, "show the round trip to the match server (as for a test user)");
  app.add_option("--survey", w.survey, "the post-match survey's trophy band MIN-MAX (off without it)");
  bool flowMode = false;
  apps::client::FlowClientArgs flowArgs;
  bool noTutorial = false, noContent = false;
  AddFlowOptions(app, flowMode, flowArgs, noTutorial, noContent);
  // Every option on one line; a command line it cannot run is refused on one line with the usage (exit 2).
  app.formatter(std::make_shared<apps::HelpFormatter>(std::vector<std::string>{}, std::map<std::string, std::string>{}));
  if (auto code = apps::ParseApp(app, "mtd_client", argc, argv)) return *code;
  if (!match.connect.empty()) return RunMatch(match);
  if (flowMode) return RunFlow(flowArgs, w, match, noTutorial, noContent);
  return RunWindow(w, match);
}
