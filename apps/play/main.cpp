// A local match against the bot. First the player's session with the
// backend: the local backend runs embedded unless --backend names one; the
// first run signs up, later runs renew the stored session (player data in
// --player-data, by default $XDG_DATA_HOME/mergetd or ~/.local/share/mergetd).
// Until the battle screen exists, it then plays the bot against a second bot
// headless on the real clock (30 frames a second, fixed steps of 0.02 s) and
// prints a summary line about every second of match time, then the result.
//
//   mtd_play [--seed N] [--speed F] [--fast] [--arena I] [--trophy T] [--data DIR]
//            [--backend URL] [--player-data DIR]
//
// --speed runs the real clock F times faster (at most 8); --fast runs on the
// stepped clock as fast as the machine allows.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <chrono>
#include <optional>
#include <cstdlib>
#include <string>
#include <thread>

#include "apps/command_line.h"
#include "apps/play/backend_session.h"
#include "battle/bot/bot_match.h"
#include "platform/base/log.h"

namespace {

#ifndef MTD_DATA_DIR
#define MTD_DATA_DIR "data"
#endif

struct Args {
  int32_t seed = 1;
  double speed = 1;
  bool fast = false;
  int arena = 0;
  std::optional<int32_t> trophy;
  std::string data = MTD_DATA_DIR;
  std::string backend;
  std::string playerData;
};

std::string DefaultPlayerData() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/mergetd";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/mergetd";
  return "mergetd-data";
}

// Answers the exit code when the command line ends the program (--help, or one it cannot run).
std::optional<int> Parse(int argc, char** argv, Args& a) {
  apps::CommandLine cl("mtd_play", "[options]",
                       "Signs in to the backend (one embedded unless --backend), then plays the bot against a\n"
                       "second bot headless and prints a summary line about every second of match time.");
  cl.Int("--seed", "N", "seed of the match (default 1)", a.seed)
      .Positive("--speed", "F", "run the real clock F times faster (above 0, at most 8)", a.speed, 8)
      .Flag("--fast", "run on the stepped clock as fast as the machine allows", a.fast)
      .Int("--arena", "I", "arena index (default 0)", a.arena, 0, 10)
      .Int("--trophy", "T", "trophies the bot's deck choice reads (0 to 1000000)", a.trophy, 0, 1000000)
      .Text("--data", "DIR", "the game's data folder", a.data)
      .Text("--backend", "URL", "the backend's address (default: a local backend in this process)", a.backend)
      .Text("--player-data", "DIR", "the player's data (default $XDG_DATA_HOME/mergetd or ~/.local/share/mergetd)",
            a.playerData);
  if (auto code = cl.Parse(argc, argv)) return code;
  if (a.playerData.empty()) a.playerData = DefaultPlayerData();
  return std::nullopt;
}

std::string Line(const battle::bot::BotMatchStatus& s) {
  return fmt::format("[{:5.0f}s] wave {:2}{}  lives {}-{}  mana {:5}-{:<5}  units {:2}-{:<2}", s.seconds, s.wave + 1,
                     s.bossPhase ? " boss" : "     ", s.lives[0], s.lives[1], s.mana[0], s.mana[1], s.units[0],
                     s.units[1]);
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (auto code = Parse(argc, argv, args)) return *code;
  platform::log::Options logOptions;
  logOptions.level = apps::LogLevel(platform::log::Level::Warn);
  (void)platform::log::Init(logOptions);

  play::BackendSessionOptions session;
  session.dataFolder = args.playerData;
  session.settingsFile = args.data + "/backend/settings.json";
  session.playerFixture = args.data + "/backend/player.json";
  session.backendUrl = args.backend;
  session.lobbyDocument = args.data + "/lobby/lobby_config.json";
  const auto backend = play::RunBackendSession(session);
  if (!backend.ok()) {
    fmt::print(stderr, "play: backend: {}\n", backend.error().message);
    return 1;
  }
  fmt::print("step: backend {}: {} account {}{}\n", backend.value().backend,
             backend.value().signedUp ? "signed up a new" : "renewed the session of", backend.value().userId,
             backend.value().logged ? ", session start logged" : "");
  if (const auto& p = backend.value().player) {
    fmt::print("player {}: gold {}, gems {}, trophies {}, deck {} with {}\n", p->name, p->gold, p->gem, p->trophy, p->hero,
               fmt::join(p->units, ", "));
  } else {
    fmt::print("player data: the login brought no player\n");
  }

  auto content = battle::bot::BotMatchContent::Load(args.data);
  if (!content.ok()) {
    fmt::print(stderr, "play: cannot load the game data from {}: {}\n", args.data, content.error().message);
    return 1;
  }
  for (const auto& e : content.value().match.errors) fmt::print(stderr, "play: data: {}\n", e.message);
  if (const auto& lobby = backend.value().lobby) {
    fmt::print("lobby configuration version {} {}: {} units, {} heroes, {} bot decks, {} chests\n", lobby->version,
               lobby->fromCache ? "from the cache" : "downloaded", lobby->tables->Units.size(),
               lobby->tables->Heroes.size(), lobby->tables->BotDecks.size(), lobby->tables->Chests.size());
    if (auto used = content.value().UseAppliedConfiguration(lobby->document, *lobby->tables, *lobby->tables); !used.ok())
      fmt::print(stderr, "play: the applied configuration is not used: {}\n", used.error().message);
  } else {
    fmt::print("lobby configuration: not applied; the match reads {}/lobby/\n", args.data);
  }

  battle::bot::BotMatchOptions options;
  options.seed = args.seed;
  options.arenaIndex = args.arena;
  options.trophy = args.trophy;
  options.realClock = !args.fast;
  options.frameRate = 30;
  if (!args.fast && args.speed != 1) options.frameClock = platform::engine::MakeSteadyFrameClock(args.speed);
  options.onStatus = [](const battle::bot::BotMatchStatus& s) { fmt::print("{}\n", Line(s)); std::fflush(stdout); };

  fmt::print("step: bot against bot, seed {}, arena {}, {}\n", args.seed, args.arena + 1,
             args.fast ? "stepped clock" : fmt::format("real clock x{:g}", args.speed));
  auto result = battle::bot::RunBotMatch(options, content.value());
  if (!result.ok()) {
    fmt::print(stderr, "play: the match could not start: {}\n", result.error().message);
    return 1;
  }
  const auto& r = result.value();
  fmt::print("player 0: {} (difficulty {}); player 1: {} (difficulty {})\n", r.decks[0], r.difficulties[0], r.decks[1],
             r.difficulties[1]);
  fmt::print("{}\n", Line(r.last));
  if (r.finished && r.winner >= 0) {
    fmt::print("step: result: player {} wins after {:.0f} s in wave {}, lives {}-{}\n", r.winner, r.seconds, r.last.wave + 1,
               r.last.lives[0], r.last.lives[1]);
  } else {
    fmt::print("step: result: no winner; the match reached the {:.0f} s limit\n", r.seconds);
  }
  return 0;
}
