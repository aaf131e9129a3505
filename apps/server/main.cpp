// The match server: one game session, one match, then it exits.
//
//   mtd_server -port N [--backend URL] [--session FILE] [--cache DIR]
//              [--environment NAME] [--settings FILE] [--data DIR] [--speed F] [--log TEMPLATE]
//   mtd_server -port N --local --match FILE [--data DIR] [--speed F] [--log TEMPLATE] [--time-limit S]
//
// -port is the base port the hosting service gave the process (1000 to
// 65535): KCP listens on it, TCP 100 above and websocket 200 above (mod
// 65536). Hosted (the default), the process reports ready to the fleet
// manager's sidecar on localhost (port from HOST_SDK_HTTP_PORT, default
// 9358), waits for its game session and fetches everything from the backend
// (--backend: a local test backend over plain HTTP, refused in PRODUCTION);
// --session FILE starts it holding that session. --local (or --match alone)
// plays the matched players of FILE unhosted (network/match/match_data.h);
// one player means a bot match. --speed runs the real clock F times faster
// (tests). --log is the log file's path, {0} standing for the port.
// --time-limit ends a local match still running after S match seconds
// (benchmarks; the default is an hour).
#include <fmt/format.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/command_line.h"
#include "backend/http/backend_settings.h"
#include "host/gamelift_server.h"
#include "host/hosted_server.h"
#include "network/match/extended_multiplex_transport.h"
#include "network/match/match_server.h"
#include "platform/base/log.h"
#include "platform/http/web_request.h"
#include "platform/net/io_loop.h"

#ifndef MTD_DATA_DIR
#define MTD_DATA_DIR "data"
#endif

namespace {

struct Args {
  long port = -1;
  bool local = false;
  std::string match;
  std::string data = MTD_DATA_DIR;
  std::string settings;
  std::string environment = "TEST";
  std::string backend;
  std::string session;
  std::string cache = ".";
  double speed = 1;
  std::string log = "serverlog-{0}.txt";
  double timeLimit = 3600;
  bool readsOnArrival = false;
};

// Answers the exit code when the command line ends the program (--help, or one it cannot run).
std::optional<int> Parse(int argc, char** argv, Args& a) {
  apps::CommandLine cl("mtd_server",
                       "-port N [--backend URL] [--session FILE] [--cache DIR] [--environment NAME] [--settings FILE]",
                       "One game session, one match, then it exits. KCP listens on the base port, TCP 100 above\n"
                       "and websocket 200 above it.");
  cl.Synopsis("-port N --local --match FILE [--data DIR] [--speed F] [--log TEMPLATE] [--time-limit S]")
      .Int("-port", "N", "the base port the hosting service gave (1000 to 65535)", a.port, 1000, 65535)
      .Flag("--local", "play the matched players of --match unhosted (one player: a bot match)", a.local)
      .Text("--match", "FILE", "the matched players (implies --local)", a.match)
      .Text("--data", "DIR", "the game's data folder", a.data)
      .Text("--settings", "FILE", "the backend settings (default <data>/backend/settings.json)", a.settings)
      .Text("--environment", "NAME", "the backend environment: PRODUCTION, STAGING, DEVELOPMENT or TEST (default)",
            a.environment)
      .Text("--backend", "URL", "a local test backend over plain HTTP (refused in PRODUCTION)", a.backend)
      .Text("--session", "FILE", "start holding the game session in FILE", a.session)
      .Text("--cache", "DIR", "the folder of the session's cached downloads (default .)", a.cache)
      .Positive("--speed", "F", "run the real clock F times faster (tests)", a.speed)
      .Text("--log", "TEMPLATE", "the log file's path, {0} standing for the port (default serverlog-{0}.txt)", a.log)
      .Positive("--time-limit", "S", "end a local match still running after S match seconds (default 3600)",
                a.timeLimit)
      .Flag("--reads-on-arrival", "read every KCP datagram as it comes, not the acknowledgements at frame times",
            a.readsOnArrival);
  if (auto code = cl.Parse(argc, argv)) return code;
  if (!a.match.empty()) a.local = true;
  if (a.port < 0) return cl.Fail("-port is required");
  if (a.local && a.match.empty()) return cl.Fail("--local wants --match FILE");
  return std::nullopt;
}

// Hands back the main thread's stack pages more than `keepPages` below
// this call: a deeper call made earlier (the data's reading, the match's
// build) left them resident, private to each server. A later call that
// goes as deep finds them again, zeroed. The stack's low end is read from
// /proc/self/maps on the first call (after the data's reading, the deepest
// the server goes); nothing when it is not found. Never
// inlined: the caller's frame, its locals included, lies above this one's.
[[gnu::noinline]] void ReleaseStackBelowHere(int keepPages) {
  static uintptr_t low = [] {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
      if (line.size() >= 7 && line.compare(line.size() - 7, 7, "[stack]") == 0)
        return static_cast<uintptr_t>(std::stoull(line.substr(0, line.find('-')), nullptr, 16));
    return uintptr_t{0};
  }();
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t end = (here & ~(page - 1)) - static_cast<uintptr_t>(keepPages) * page;
  if (low != 0 && low < end && end < here) madvise(reinterpret_cast<void*>(low), end - low, MADV_DONTNEED);
}

// Every few seconds on the frame loop, the stack below the loop's alarm is
// handed back: what the match's build, a phone's full state or a
// reconnection went deeper than a frame keeps for the rest of the match.
// One page below the alarm's call stays; a frame's calls take back what
// they use. The alarm is the loop's own, so it costs no system call and no
// wake-up of its own when it falls within a frame's.
void ReleaseStackOnLoop(platform::net::IoLoop& loop) {
  static constexpr auto kEvery = std::chrono::seconds(5);
  auto id = std::make_shared<int>(-1);
  *id = loop.AddAlarm([&loop, id] {
    ReleaseStackBelowHere(1);
    loop.SetAlarm(*id, std::chrono::steady_clock::now() + kEvery);
  });
  loop.SetAlarm(*id, std::chrono::steady_clock::now() + kEvery);
}

std::unique_ptr<platform::net::Transport> MakeTransport(uint16_t port,
                                                       const std::shared_ptr<platform::net::IoLoop>& loop) {
  // KCP, TCP and websocket on the base port and the two above it, all on
  // the server's frame loop.
  auto options = network::match::ExtendedMultiplexTransport::ServerOptions();
  options.loop = loop;
  auto t = network::match::ExtendedMultiplexTransport::MakeDefault(options);
  t->SetPorts(port);
  ReleaseStackOnLoop(*loop);
  return t;
}

network::match::MatchServerOptions ServerOptions(const Args& args) {
  network::match::MatchServerOptions options;
  options.port = static_cast<uint16_t>(args.port);
  options.dataFolder = args.data;
  options.speed = args.speed;
  options.logPathTemplate = args.log;
  options.timeLimit = args.timeLimit;
  options.readsAtFrames = !args.readsOnArrival;
  return options;
}

// The one line a finished session prints; scripts and benches read it.
void PrintResult(const network::match::MatchServerResult& r) {
  fmt::print("match {}; winner {}; frame p99 {:.1f} ms, max {:.1f} ms; work p99 {:.2f} ms, late p99 {:.2f} ms\n",
             r.finished ? "finished" : "not finished", r.winner, r.frameP99 * 1000, r.frameMax * 1000,
             r.workP99 * 1000, r.lateP99 * 1000);
}

int RunLocal(const Args& args, const battle::bot::BotMatchContent& content) {
  const auto& unitIds = battle::flow::MatchOptionsFor(content.match, 0).unitIds;
  const auto& heroIds = battle::flow::MatchOptionsFor(content.match, 0).heroIds;
  auto data = network::match::ReadMatchDataFile(args.match, unitIds, heroIds);
  if (!data.ok()) {
    fmt::print(stderr, "mtd_server: {}\n", data.error().message);
    return 1;
  }
  auto result = network::match::RunMatchServer(ServerOptions(args), std::move(data.value()), content, MakeTransport);
  if (!result.ok()) {
    fmt::print(stderr, "mtd_server: {}\n", result.error().message);
    return 1;
  }
  PrintResult(result.value());
  return 0;
}

std::optional<core::KZEnvironment> EnvironmentNamed(const std::string& name) {
  for (auto e : {core::KZEnvironment::PRODUCTION, core::KZEnvironment::STAGING, core::KZEnvironment::DEVELOPMENT,
                 core::KZEnvironment::TEST})
    if (name == core::EnumToText(e)) return e;
  return std::nullopt;
}

int RunHosted(const Args& args, battle::bot::BotMatchContent& content) {
  auto loaded = backend::http::BackendSettings::Load(args.settings.empty() ? args.data + "/backend/settings.json"
                                                                           : args.settings);
  if (!loaded.ok()) {
    fmt::print(stderr, "mtd_server: {}\n", loaded.error().message);
    return 1;
  }
  host::HostedServerOptions options;
  options.settings = std::move(loaded.value());
  const auto env = EnvironmentNamed(args.environment);
  if (!env) {
    fmt::print(stderr, "mtd_server: unknown environment {}\n", args.environment);
    return 2;
  }
  options.settings.environment = *env;
  if (!args.backend.empty()) {
    options.settings.IsLocalHost = true;
    options.settings.LOCAL_TEST_ENDPOINT = args.backend;
  }
  options.settings.isServer = true;
  if (auto valid = options.settings.Validate(); !valid.ok()) {
    fmt::print(stderr, "mtd_server: {}\n", valid.error().message);
    return 2;
  }
  options.listenPort = static_cast<int>(args.port);
  options.sidecarPort = host::SidecarHostingLayer::PortFromEnvironment();
  options.cacheFolder = args.cache;
  if (!args.session.empty()) {
    std::ifstream in(args.session, std::ios::binary);
    if (!in) {
      fmt::print(stderr, "mtd_server: cannot read {}\n", args.session);
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    options.sessionDocument = text.str();
  }
  const auto matchOptions = battle::flow::MatchOptionsFor(content.match, 0);
  options.content.unitIds = matchOptions.unitIds;
  options.content.heroIds = matchOptions.heroIds;
  options.dataContent = &content;

  // SIGTERM reaches the session through the main thread's dispatcher: it
  // is blocked in every thread (those made later take the mask) and read
  // from a signal descriptor the frame loop watches, so no thread waits for
  // it and the loop wakes only when one comes. One that comes before the
  // loop runs is read at its first wait.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  const int signals = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signals < 0) {
    fmt::print(stderr, "mtd_server: no signal descriptor\n");
    return 1;
  }
  host::HostedServer server(std::move(options));
  auto makeTransport = [&server, signals](uint16_t port, const std::shared_ptr<platform::net::IoLoop>& loop) {
    auto transport = MakeTransport(port, loop);
    loop->Watch(signals, [&server, signals] {
      signalfd_siginfo info;
      while (read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) server.RequestTermination();
    });
    return transport;
  };
  auto result = network::match::RunHostedMatchServer(ServerOptions(args), content, makeTransport, server);
  // The loop that watched it is gone with the match server.
  close(signals);
  platform::http::WaitForWorkers(2.0);
  if (!result.ok()) {
    fmt::print(stderr, "mtd_server: {}\n", result.error().message);
    return 1;
  }
  PrintResult(result.value());
  return server.exitCode();
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // The match loop runs the sockets too; the other threads (the HTTP
  // requests of a hosted server) allocate little and seldom. glibc would
  // give each its own arena with its own touched pages; the main arena
  // serves them all.
  mallopt(M_ARENA_MAX, 1);
  // Set, these stay glibc's defaults. Left to glibc, the first large block
  // freed (the data's text, several megabytes) raises the mapping threshold
  // to its size and the trim threshold to twice that, so later large
  // blocks come from the heap and a heap's free top of up to that size is
  // never handed back while the match runs.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
  Args args;
  // Requests go over the lean transfer: libcurl would map about thirty
  // libraries (TLS, LDAP, SSH, Kerberos...) with their start-up, several
  // megabytes of resident pages in each of the many servers on a machine;
  // this one maps nothing for plain HTTP and opens OpenSSL only for https.
  platform::http::UseTransfer(platform::http::Transfer::Lean);
  if (auto code = Parse(argc, argv, args)) return *code;
  platform::log::Options logOptions;
  logOptions.level = apps::LogLevel(platform::log::Level::Info);
  (void)platform::log::Init(logOptions);

  auto content = battle::bot::BotMatchContent::Load(args.data);
  if (!content.ok()) {
    fmt::print(stderr, "mtd_server: cannot load the game data from {}: {}\n", args.data, content.error().message);
    return 1;
  }
#ifdef __GLIBC__
  // The parsed data documents are gone; hand their pages back before the
  // match runs for its whole length.
  malloc_trim(0);
#endif
  // Four pages below this call stay, for its own locals and the calls it
  // still makes.
  ReleaseStackBelowHere(4);
  return args.local ? RunLocal(args, content.value()) : RunHosted(args, content.value());
}
