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

#include "backend/http/backend_settings.h"
#include "backend/local/local_backend.h"
#include "network/matchmaking/local/matchmaking_stand_in.h"
#include "network/social/local/social_stand_in.h"

#ifndef MTD_DATA_DIR
#define MTD_DATA_DIR "data"
#endif

namespace {
volatile std::sig_atomic_t stop = 0;
void OnSignal(int) { stop = 1; }
constexpr const char* kUsage =
    "usage: mtd_services [--backend-port N] [--matchmaking-port N] [--allocator URL] [--db FILE] "
    "[--settings FILE] [--bot-wait S] [--no-acceptance] [--refuse-version V]... [--social-port N] "
    "[--social-db FILE] [--friends FILE] [--player-fixture FILE]\n";
}  // namespace

int main(int argc, char** argv) {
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
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-acceptance") {
      mm.acceptanceRequired = false;
      continue;
    }
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!v) {
      fmt::print(stderr, "{}", kUsage);
      return 2;
    }
    ++i;
    if (arg == "--backend-port") backendOptions.port = std::atoi(v);
    else if (arg == "--matchmaking-port") matchmakingPort = std::atoi(v);
    else if (arg == "--allocator") mm.allocatorUrl = v;
    else if (arg == "--db") backendOptions.databasePath = v;
    else if (arg == "--settings") settingsFile = v;
    else if (arg == "--bot-wait") mm.botWaitSeconds = std::atof(v);
    else if (arg == "--refuse-version") mm.refusedVersions.insert(v);
    else if (arg == "--social-port") social.port = static_cast<uint16_t>(std::atoi(v));
    else if (arg == "--social-db") social.databasePath = v;
    else if (arg == "--friends") friendsFile = v;
    else if (arg == "--player-fixture") playerFixture = v;
    else {
      fmt::print(stderr, "mtd_services: unknown option {}\n{}", arg, kUsage);
      return 2;
    }
  }
  if (matchmakingPort < 0 || matchmakingPort > 65535) {
    fmt::print(stderr, "mtd_services: --matchmaking-port must be 0..65535\n");
    return 2;
  }
  auto settings = backend::http::BackendSettings::Load(settingsFile);
  if (!settings.ok()) {
    fmt::print(stderr, "mtd_services: {}\n", settings.error().message);
    return 1;
  }
  {
    auto standard = backend::local::ProgramOptions(settings.value(), MTD_DATA_DIR);
    standard.port = backendOptions.port;
    standard.databasePath = backendOptions.databasePath;
    backendOptions = std::move(standard);
  }
  try {
    backendOptions.playerFixture = playerFixture;
    // The services log lists every analytics batch the phones send.
    backendOptions.printAnalyticsBatch = [](const std::string& line) {
      fmt::print("mtd_services: {}\n", line);
      std::fflush(stdout);
    };
    backend::local::LocalBackend backend(backendOptions);
    mm.runningMatch = [&backend](const std::string& user) {
      return network::matchmaking::local::OngoingMatchFromRecords(backend.RunningMatches(), user);
    };
    network::matchmaking::local::MatchmakingStandIn matchmaking(mm);
    auto bound = matchmaking.Start(static_cast<uint16_t>(matchmakingPort));
    if (!bound.ok()) {
      fmt::print(stderr, "mtd_services: {}\n", bound.error().message);
      return 1;
    }
    social.tokenAccount = [&backend](const std::string& token) { return backend.SocialTokenAccount(token); };
    social.reserveRoom = [&matchmaking](const std::string&, const std::string& creator) {
      return matchmaking.ReserveRoom(creator);
    };
    social.releaseRoom = [&matchmaking](int32_t room) { matchmaking.ReleaseRoom(room); };
    network::social::local::SocialStandIn socialService(social);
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
    fmt::print("mtd_services: backend {} matchmaking {} (allocator {}) social {}\n", backend.base(),
               matchmaking.Endpoint(), mm.allocatorUrl, socialService.Endpoint());
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const auto start = std::chrono::steady_clock::now();
    while (!stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      matchmaking.Tick(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    socialService.Stop();
    matchmaking.Stop();
  } catch (const std::exception& e) {
    fmt::print(stderr, "mtd_services: {}\n", e.what());
    return 1;
  }
  return 0;
}
