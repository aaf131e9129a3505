// The local outside services on this machine, sharing one process so that
// they share what they know of rooms and running matches: the local backend
// the matchmaking stand-in (which places matches through the supervisor)
// and the social stand-in (tokens checked with the backend, invitations in
// rooms the matchmaking stand-in reserves), until interrupted.
//
//   mtd_services [--backend-port N] [--matchmaking-port N] [--allocator URL]
//                [--db FILE] [--settings FILE] [--bot-wait S] [--no-acceptance]
//                [--refuse-version V]... [--social-port N] [--social-db FILE]
//                [--friends FILE] [--player-fixture FILE]
#include <fmt/format.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "apps/command_line.h"
#include "apps/end_with_parent.h"
#include "backend/http/backend_settings.h"
#include "backend/local/local_backend.h"
#include "network/matchmaking/local/matchmaking_stand_in.h"
#include "network/social/local/social_stand_in.h"

#ifndef MTD_DATA_DIR
#define MTD_DATA_DIR "data"
#endif

namespace {
// The handler does nothing but store to this flag, because a signal may interrupt any code and few
// operations are allowed there; volatile sig_atomic_t makes the store visible to the polling loop
// in main.
volatile std::sig_atomic_t stop = 0;
void OnSignal(int) { stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  apps::EndWithParent();
  // At first this holds only the port and database path, as defaults the command line can
  // overwrite; the remaining options are filled in once the settings file is read.
  backend::local::LocalBackendOptions backendOptions;
  backendOptions.port = 5000;
  backendOptions.databasePath = "backend.sqlite";
  std::string settingsFile = std::string(MTD_DATA_DIR) + "/backend/settings.json";
  int matchmakingPort = 5100;
  network::matchmaking::local::MatchmakingStandInOptions mm;
  network::social::local::SocialStandInOptions social;
  // A free port and an in-memory store unless asked: the printed line says where it listens.
  social.port = 0;
  std::string friendsFile;
  // What a new player starts with.
  std::string playerFixture = std::string(MTD_DATA_DIR) + "/backend/player.json";
  mm.allocatorUrl = "http://127.0.0.1:9400";
  apps::CommandLine cl("mtd_services", "[options]",
                       "The local backend, the matchmaking stand-in (matches placed through the supervisor) and\n"
                       "the social stand-in in one process, until interrupted.");
  cl.Int("--backend-port", "N", "the backend's port (default 5000; 0: a free one)", backendOptions.port, 0, 65535)
      .Int("--matchmaking-port", "N", "the matchmaking service's port (default 5100; 0: a free one)", matchmakingPort,
           0, 65535)
      .Text("--allocator", "URL", "the supervisor's allocation service (default http://127.0.0.1:9400)",
            mm.allocatorUrl)
      .Text("--db", "FILE", "the backend's SQLite file (default backend.sqlite)", backendOptions.databasePath)
      .Text("--settings", "FILE", "the backend settings with the request keys", settingsFile)
      .Number("--bot-wait", "S", "seconds a lone player searches before a bot match (default 5)", mm.botWaitSeconds, 0)
      .Add("--no-acceptance", "", "matches start without each player's acceptance",
           [&mm](const std::string&) -> std::optional<std::string> {
             mm.acceptanceRequired = false;
             return std::nullopt;
           })
      .Add("--refuse-version", "V", "refuse searches from this client version (repeatable)",
           [&mm](const std::string& v) -> std::optional<std::string> {
             mm.refusedVersions.insert(v);
             return std::nullopt;
           })
      .Int("--social-port", "N", "the social service's port (default: a free one)", social.port)
      .Text("--social-db", "FILE", "the social service's SQLite file (default: in memory)", social.databasePath)
      .Text("--friends", "FILE", "friend lists to load into the social service", friendsFile)
      .Text("--player-fixture", "FILE", "what a new player starts with (default <data>/backend/player.json)",
            playerFixture);
  // An option that was not given leaves its variable at the default set above. A code here means
  // the run ends before any file is opened or port bound.
  if (auto code = cl.Parse(argc, argv)) return *code;
  apps::InitAskedLogLevel();
  auto settings = backend::http::BackendSettings::Load(settingsFile);
  if (!settings.ok()) {
    fmt::print(stderr, "mtd_services: {}\n", settings.error().message);
    return 1;
  }
  {
    // The assignment at the end replaces the whole struct, so the two values taken from the
    // command line are carried over first. With --backend-port 0, standard.port becomes 0 and
    // survives the move; without that line the choice would be lost. The data folder passed stays
    // MTD_DATA_DIR even when --settings names a file elsewhere.
    auto standard = backend::local::ProgramOptions(settings.value(), MTD_DATA_DIR);
    standard.port = backendOptions.port;
    standard.databasePath = backendOptions.databasePath;
    backendOptions = std::move(standard);
  }
  try {
    // Set after the replacement above, which would otherwise overwrite it.
    backendOptions.playerFixture = playerFixture;
    // The services log lists every analytics batch the phones send.
    backendOptions.printAnalyticsBatch = [](const std::string& line) {
      fmt::print("mtd_services: {}\n", line);
      std::fflush(stdout);
    };
    // Declaration order matters from here on: the callbacks below hold references to backend and
    // matchmaking, and locals are destroyed in reverse, so each service goes before those it
    // calls.
    backend::local::LocalBackend backend(backendOptions);
    mm.runningMatch = [&backend](const std::string& user) {
      return network::matchmaking::local::OngoingMatchFromRecords(backend.RunningMatches(), user);
    };
    network::matchmaking::local::MatchmakingStandIn matchmaking(mm);
    // The parser limits the port to 0 to 65535, so the cast loses nothing.
    auto bound = matchmaking.Start(static_cast<uint16_t>(matchmakingPort));
    if (!bound.ok()) {
      fmt::print(stderr, "mtd_services: {}\n", bound.error().message);
      return 1;
    }
    social.tokenAccount = [&backend](const std::string& token) { return backend.SocialTokenAccount(token); };
    // The first argument is ignored; the room is reserved for its creator alone.
    social.reserveRoom = [&matchmaking](const std::string&, const std::string& creator) {
      return matchmaking.ReserveRoom(creator);
    };
    social.releaseRoom = [&matchmaking](int32_t room) { matchmaking.ReleaseRoom(room); };
    network::social::local::SocialStandIn socialService(social);
    // Friend lists are loaded before Start, so they are in place when the service begins to
    // answer.
    if (!friendsFile.empty()) {
      if (auto loaded = socialService.LoadFixture(friendsFile); !loaded.ok()) {
        fmt::print(stderr, "mtd_services: {}\n", loaded.error().message);
        return 1;
      }
    }
    if (auto socialBound = socialService.Start(); !socialBound.ok()) {
      fmt::print(stderr, "mtd_services: {}\n", socialBound.error().message);
      return 1;
    }
    // Printed once all services are up, with the addresses they report. The flush matters when
    // stdout is a pipe or file, where the line would otherwise sit in the buffer.
    fmt::print("mtd_services: backend {} matchmaking {} (allocator {}) social {}\n", backend.base(),
               matchmaking.Endpoint(), mm.allocatorUrl, socialService.Endpoint());
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const auto start = std::chrono::steady_clock::now();
    while (!stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // Tick receives seconds since the loop began, about 0.3 on the third pass, from a clock that
      // adjustments to the system time don't move.
      matchmaking.Tick(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Social stops first because its callbacks reserve and release rooms in matchmaking.
    socialService.Stop();
    matchmaking.Stop();
  } catch (const std::exception& e) {
    fmt::print(stderr, "mtd_services: {}\n", e.what());
    return 1;
  }
  return 0;
}
