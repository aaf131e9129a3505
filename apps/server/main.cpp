// The match server: one game session, one match, then it exits.
//
//   mtd_server -port N --match FILE [--data DIR] [--speed F] [--log TEMPLATE]
//
// -port is the base port the hosting service gave the process (1000 to
// 65535): KCP listens on it, TCP 100 above and websocket 200 above (mod 65536). --match names the matched players' file (see
// network/match/match_data.h); one player means a bot match. --speed runs
// the real clock F times faster (tests). --log is the log file's path, {0}
// standing for the port.
#include <fmt/format.h>

#include <cstdlib>
#include <string>

#include "network/match/match_server.h"
#include "platform/base/log.h"
#include "network/match/extended_multiplex_transport.h"

#ifndef MTD_DATA_DIR
#define MTD_DATA_DIR "data"
#endif

namespace {

struct Args {
  long port = -1;
  std::string match;
  std::string data = MTD_DATA_DIR;
  double speed = 1;
  std::string log = "serverlog-{0}.txt";
};

bool Parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!v) return false;
    ++i;
    if (arg == "-port") {
      char* end = nullptr;
      a.port = std::strtol(v, &end, 10);
      if (*end != '\0') return false;
    } else if (arg == "--match") {
      a.match = v;
    } else if (arg == "--data") {
      a.data = v;
    } else if (arg == "--speed") {
      a.speed = std::strtod(v, nullptr);
    } else if (arg == "--log") {
      a.log = v;
    } else {
      return false;
    }
  }
  return a.port >= 1000 && a.port <= 65535 && !a.match.empty() && a.speed > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!Parse(argc, argv, args)) {
    fmt::print(stderr, "usage: mtd_server -port N --match FILE [--data DIR] [--speed F] [--log TEMPLATE]\n"
                       "  N is a port from 1000 to 65535\n");
    return 2;
  }
  platform::log::Options logOptions;
  logOptions.level = platform::log::Level::Info;
  (void)platform::log::Init(logOptions);

  auto content = battle::bot::BotMatchContent::Load(args.data);
  if (!content.ok()) {
    fmt::print(stderr, "mtd_server: cannot load the game data from {}: {}\n", args.data, content.error().message);
    return 1;
  }
  const auto& unitIds = battle::flow::MatchOptionsFor(content.value().match, 0).unitIds;
  const auto& heroIds = battle::flow::MatchOptionsFor(content.value().match, 0).heroIds;
  auto data = network::match::ReadMatchDataFile(args.match, unitIds, heroIds);
  if (!data.ok()) {
    fmt::print(stderr, "mtd_server: {}\n", data.error().message);
    return 1;
  }

  network::match::MatchServerOptions options;
  options.port = static_cast<uint16_t>(args.port);
  options.dataFolder = args.data;
  options.speed = args.speed;
  options.logPathTemplate = args.log;
  // KCP, TCP and websocket on the base port and the two above it.
  auto result = network::match::RunMatchServer(options, std::move(data.value()), content.value(), [](uint16_t port) {
    auto t = network::match::ExtendedMultiplexTransport::MakeDefault();
    t->SetPorts(port);
    return t;
  });
  if (!result.ok()) {
    fmt::print(stderr, "mtd_server: {}\n", result.error().message);
    return 1;
  }
  fmt::print("match {}; winner {}\n", result.value().finished ? "finished" : "not finished", result.value().winner);
  return 0;
}
