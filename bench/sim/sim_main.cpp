// The match simulation tool: plays bot-against-bot matches on the real
// simulation in stepped time, one Runtime per match, on several threads, from
// consecutive seeds; prints each result and the totals (win split, match
// lengths, matches per second per core, simulated seconds per second of
// processor time).
//
//   mtd_sim [--matches N] [--seed-base S] [--threads T] [--arena I] [--trophy T]
//           [--same-deck-every K] [--mirrored] [--coop] [--frame-dt SECONDS] [--data DIR] [--quiet]
//   Every K-th seed (K 2 by default, 0 never) both sides play the same deck;
//   --mirrored plays every match mirrored (same deck, seeds and bot draws)
//   and prints where the sides first differ, sampled every 0.1 s; the game's
//   own draws from the engine's shared generator (the Mana Blocker board,
//   Boxer's attack animation) are the one known way for them to part.
//   --coop plays co-op matches instead: player 0's bot with the server's bot
//   partner, to the final boss or the first leak; prints the wave reached,
//   the final boss's health left and the keys.
//   Each match line ends with a digest of the match's state sampled every
//   simulated second and of its result; the summary folds them, in seed
//   order, into one run digest. Two builds that play the same seeds alike
//   print the same digests.
//   mtd_sim --single [--seed-base S] ...   one match on the main thread only,
//                                         for /usr/bin/time -v
//   mtd_sim --soak N ...   every bot deck at every bot difficulty, N matches
//     each, against the same deck one difficulty up (sides alternating);
//     checks that no match throws, none ends without a winner and no bot
//     decision tick carries out more than one board action, and prints how
//     often the higher difficulty won.
#include <fmt/format.h>

#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "apps/command_line.h"
#include "battle/bot/bot_match.h"
#include "core/enums.h"
#include "platform/base/log.h"

namespace {

#ifndef MTD_DATA_DIR
#define MTD_DATA_DIR "data"
#endif

struct Args {
  int matches = 200;
  int32_t seedBase = 1;
  int threads = 0;  // 0: every core
  int arena = 0;
  std::optional<int32_t> trophy;
  float frameSeconds = 1.0f / 30.0f;
  std::string data = MTD_DATA_DIR;
  bool quiet = false;
  bool single = false;
  int sameDeckEvery = 2;
  bool mirrored = false;
  bool coop = false;
  int soak = 0;  // matches per deck and difficulty; 0: the plain run
};

// One match to play: the seed, and for the soak both sides' deck and
// difficulty.
struct Job {
  int32_t seed = 0;
  std::array<std::string, 2> decks;
  std::array<std::optional<core::BotDifficulty>, 2> difficulties;
};

constexpr std::array<core::BotDifficulty, 9> kDifficulties{
    core::BotDifficulty::VeryBeginner, core::BotDifficulty::Easy,    core::BotDifficulty::Beginner,
    core::BotDifficulty::Normal,       core::BotDifficulty::Hard,    core::BotDifficulty::Regular,
    core::BotDifficulty::Veteran,      core::BotDifficulty::HardBeginner, core::BotDifficulty::Uber};

// Answers the exit code when the command line ends the program (--help, or one it cannot run).
std::optional<int> Parse(int argc, char** argv, Args& a) {
  apps::CommandLine cl("mtd_sim", "[options]",
                       "Plays bot-against-bot matches in stepped time from consecutive seeds on several threads\n"
                       "and prints each result and the totals.");
  cl.Synopsis("--single [--seed-base S] ...")
      .Synopsis("--soak N ...")
      .Int("--matches", "N", "matches to play (default 200)", a.matches, 1)
      .Int("--seed-base", "S", "the first match's seed (default 1)", a.seedBase)
      .Int("--threads", "T", "threads to play on (default 0: every core)", a.threads, 0, 1024)
      .Int("--arena", "I", "arena index (default 0)", a.arena, 0, 10)
      .Int("--trophy", "T", "trophies the bots' deck choice reads (0 to 1000000)", a.trophy, 0, 1000000)
      .Int("--same-deck-every", "K", "every K-th seed both sides play the same deck (default 2; 0 never)",
           a.sameDeckEvery, 0)
      .Flag("--mirrored", "play every match mirrored and print where the sides first differ", a.mirrored)
      .Flag("--coop", "play co-op matches: player 0's bot with the server's bot partner", a.coop)
      .Positive("--frame-dt", "SECONDS", "the frame's length (default 1/30)", a.frameSeconds)
      .Text("--data", "DIR", "the game's data folder", a.data)
      .Flag("--quiet", "print only the totals", a.quiet)
      .Flag("--single", "one match on the main thread only (for /usr/bin/time -v)", a.single)
      .Int("--soak", "N", "every bot deck at every difficulty, N matches each, against one difficulty up", a.soak, 1);
  return cl.Parse(argc, argv);
}

constexpr uint64_t kDigestStart = 14695981039346656037ull;

template <class T>
void Fold(uint64_t& h, const T& v) {
  static_assert(std::is_trivially_copyable_v<T>);
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));
  for (unsigned char b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
}

void Fold(uint64_t& h, const std::string& s) {
  Fold(h, s.size());
  for (char c : s) Fold(h, c);
}

// Every field of a sample, floats by their bits, so any drift shows.
void Fold(uint64_t& h, const battle::bot::BotMatchStatus& s) {
  Fold(h, s.seconds);
  Fold(h, s.wave);
  Fold(h, s.bossPhase);
  Fold(h, s.lives);
  Fold(h, s.mana);
  Fold(h, s.units);
  Fold(h, s.enemiesDone);
  Fold(h, s.leaks);
  Fold(h, s.enemies);
  Fold(h, s.completion);
  Fold(h, s.sharedRandomDrawn);
}

void Fold(uint64_t& h, const battle::bot::BotMatchResult& r) {
  Fold(h, r.finished);
  Fold(h, r.coopWave);
  Fold(h, r.finalBossHp);
  Fold(h, r.keys);
  Fold(h, r.waveEnds);
  Fold(h, r.finalBossKilled);
  Fold(h, r.winner);
  Fold(h, r.seconds);
  Fold(h, r.frames);
  Fold(h, r.last);
  Fold(h, r.decks[0]);
  Fold(h, r.decks[1]);
  Fold(h, r.difficulties);
  Fold(h, r.botTicks);
  Fold(h, r.mostActionsInTick);
}

// This process's resident and peak resident memory in kB from
// /proc/self/status (0 where it cannot be read).
struct Memory {
  long rssKb = 0;
  long peakKb = 0;
};

Memory ReadMemory() {
  Memory m;
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return m;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) m.rssKb = std::atol(line + 6);
    else if (std::strncmp(line, "VmHWM:", 6) == 0) m.peakKb = std::atol(line + 6);
  }
  std::fclose(f);
  return m;
}

// Processor seconds used by the calling thread.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Played {
  int32_t seed = 0;
  bool ok = false;
  std::string error;
  battle::bot::BotMatchResult result;
  double cpuSeconds = 0;
  // Mirrored matches: the first sample (every tenth of a simulated second)
  // where the two sides differ; empty while they stayed equal.
  std::string firstDifference;
  double firstDifferenceAt = -1;
  bool coop = false;
  // What the match threw, when it did.
  std::string exception;
  // FNV-1a over the state samples and the result.
  uint64_t digest = kDigestStart;
};

Played PlayOne(const Args& args, const battle::bot::BotMatchContent& content, const Job& job) {
  const int32_t seed = job.seed;
  battle::bot::BotMatchOptions options;
  options.seed = seed;
  options.decks = job.decks;
  options.difficulties = job.difficulties;
  options.arenaIndex = args.arena;
  options.trophy = args.trophy;
  options.frameSeconds = args.frameSeconds;
  options.sameDeck = args.sameDeckEvery > 0 && seed % args.sameDeckEvery == 0;
  options.mirrored = args.mirrored;
  options.coop = args.coop;
  if (args.coop) options.sameDeck = false;
  Played p;
  p.seed = seed;
  p.coop = args.coop;
  options.statusInterval = args.mirrored ? 0.1 : 1.0;
  options.onStatus = [&p, &args](const battle::bot::BotMatchStatus& s) {
    Fold(p.digest, s);
    if (args.mirrored) {
      if (!p.firstDifference.empty()) return;
      p.firstDifference = battle::bot::SideDifference(s);
      if (p.firstDifference.empty()) return;
      p.firstDifferenceAt = s.seconds;
      if (s.sharedRandomDrawn) p.firstDifference += " (after a draw from the engine's shared generator)";
    }
  };
  const double start = ThreadCpuSeconds();
  try {
    auto r = battle::bot::RunBotMatch(options, content);
    p.ok = r.ok();
    if (r.ok()) {
      p.result = r.value();
      Fold(p.digest, p.result);
    } else {
      p.error = r.error().message;
    }
  } catch (const std::exception& e) {
    p.exception = e.what();
    p.error = "threw: " + p.exception;
  } catch (...) {
    p.exception = "an exception of unknown type";
    p.error = "threw " + p.exception;
  }
  p.cpuSeconds = ThreadCpuSeconds() - start;
  return p;
}

std::string Describe(const Played& p) {
  if (!p.ok) return fmt::format("seed {:>6}: could not start: {}", p.seed, p.error);
  const auto& r = p.result;
  if (p.coop) {
    const std::string end = !r.finished ? "time limit" : r.finalBossKilled ? "final boss down" : "a leak";
    return fmt::format("seed {:>6}: co-op {:<16} {:6.0f} s  wave {:2}  final boss hp {:6}  keys {:2}  {} + {}  digest {:016x}  ({:.3f} s cpu)",
                       p.seed, end, r.seconds, r.coopWave + 1, r.finalBossHp, r.keys, r.decks[0], r.decks[1],
                       p.digest, p.cpuSeconds);
  }
  const std::string outcome =
      r.finished && r.winner >= 0 ? fmt::format("player {} wins", r.winner) : std::string("no winner (time limit)");
  std::string line = fmt::format(
      "seed {:>6}: {:<22} {:6.0f} s  wave {:2}  lives {}-{}  {} ({}) vs {} ({})  digest {:016x}  ({:.3f} s cpu)", p.seed,
      outcome, r.seconds, r.last.wave + 1, r.last.lives[0], r.last.lives[1], r.decks[0],
      core::EnumToText(static_cast<core::BotDifficulty>(r.difficulties[0])), r.decks[1],
      core::EnumToText(static_cast<core::BotDifficulty>(r.difficulties[1])), p.digest, p.cpuSeconds);
  if (!p.firstDifference.empty()) line += "\n        sides differ " + p.firstDifference;
  return line;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (auto code = Parse(argc, argv, args)) return *code;
  const Memory atStart = ReadMemory();
  platform::log::Options logOptions;
  logOptions.level = platform::log::Level::Error;
  (void)platform::log::Init(logOptions);

  auto content = battle::bot::BotMatchContent::Load(args.data);
  if (!content.ok()) {
    fmt::print(stderr, "sim: cannot load the game data from {}: {}\n", args.data, content.error().message);
    return 1;
  }
  for (const auto& e : content.value().match.errors) fmt::print(stderr, "sim: data: {}\n", e.message);

  if (args.single) {
    // One match in this process and nothing else, for peak-memory readings;
    // the phases go to standard error, apart from the match line.
    const Memory loaded = ReadMemory();
    const Played p = PlayOne(args, content.value(), Job{args.seedBase, {}, {}});
    const Memory played = ReadMemory();
    fmt::print("{}\n", Describe(p));
    fmt::print(stderr,
               "memory (kB): at start {} resident; with the data loaded {} resident, {} peak; after the match {} "
               "resident, {} peak\n",
               atStart.rssKb, loaded.rssKb, loaded.peakKb, played.rssKb, played.peakKb);
    return p.ok && p.result.finished ? 0 : 1;
  }

  std::vector<Job> jobs;
  if (args.soak > 0) {
    int32_t seed = args.seedBase;
    for (const auto& deck : content.value().bots.BotDecks) {
      for (size_t d = 0; d < kDifficulties.size(); ++d) {
        for (int k = 0; k < args.soak; ++k) {
          Job job{seed++, {deck.name, deck.name}, {}};
          const size_t up = (d + 1) % kDifficulties.size();
          // Sides alternate, so neither difficulty always plays one side.
          job.difficulties[k % 2] = kDifficulties[d];
          job.difficulties[1 - k % 2] = kDifficulties[up];
          jobs.push_back(job);
        }
      }
    }
    args.matches = static_cast<int>(jobs.size());
  } else {
    for (int i = 0; i < args.matches; ++i) jobs.push_back(Job{args.seedBase + i, {}, {}});
  }
  const int threads = args.threads > 0 ? args.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<Played> played(static_cast<size_t>(args.matches));
  std::atomic<int> nextMatch{0};
  std::mutex printLock;
  const auto wallStart = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (int i = nextMatch++; i < args.matches; i = nextMatch++) {
        played[static_cast<size_t>(i)] = PlayOne(args, content.value(), jobs[static_cast<size_t>(i)]);
        if (!args.quiet) {
          std::lock_guard<std::mutex> lock(printLock);
          fmt::print("{}\n", Describe(played[static_cast<size_t>(i)]));
          std::fflush(stdout);
        }
      }
    });
  }
  for (auto& w : workers) w.join();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  int wins[2] = {0, 0}, noWinner = 0, failed = 0;
  double simSeconds = 0, cpuSeconds = 0;
  std::vector<double> lengths;
  for (const Played& p : played) {
    cpuSeconds += p.cpuSeconds;
    if (!p.ok) {
      ++failed;
      continue;
    }
    simSeconds += p.result.seconds;
    lengths.push_back(p.result.seconds);
    if (p.result.finished && p.result.winner >= 0) ++wins[p.result.winner];
    else ++noWinner;
  }
  const int played_n = args.matches - failed;
  // Player 0's share of the decided matches, over all and over the matches
  // where both sides played the same deck: a fair game keeps both near half.
  int decided = 0, sameDecided = 0, sameWins0 = 0;
  for (const Played& p : played) {
    if (!p.ok || !p.result.finished || p.result.winner < 0) continue;
    ++decided;
    if (p.result.decks[0] != p.result.decks[1]) continue;
    ++sameDecided;
    sameWins0 += p.result.winner == 0 ? 1 : 0;
  }
  fmt::print("\n{} matches from seed {} on {} threads in {:.2f} s of wall time\n", args.matches, args.seedBase,
             threads, wall);
  uint64_t runDigest = kDigestStart;
  for (const Played& p : played) Fold(runDigest, p.digest);
  fmt::print("run digest {:016x}\n", runDigest);
  fmt::print("win split: player 0 {} ({:.1f} %), player 1 {} ({:.1f} %), no winner {}, could not start {}\n", wins[0],
             played_n ? 100.0 * wins[0] / played_n : 0.0, wins[1], played_n ? 100.0 * wins[1] / played_n : 0.0,
             noWinner, failed);
  fmt::print("player 0 win share: {:.1f} % of {} decided matches, {:.1f} % of {} same-deck matches\n",
             decided ? 100.0 * wins[0] / decided : 0.0, decided, sameDecided ? 100.0 * sameWins0 / sameDecided : 0.0,
             sameDecided);
  if (args.coop) {
    int bossDown = 0, leaks = 0, unfinished = 0;
    std::vector<double> waves;
    for (const Played& p : played) {
      if (!p.ok) continue;
      if (!p.result.finished) ++unfinished;
      else if (p.result.finalBossKilled) ++bossDown;
      else ++leaks;
      waves.push_back(p.result.coopWave + 1);
    }
    fmt::print("co-op: final boss down {}, ended by a leak {}, unfinished {}; wave reached: median {:.0f}\n", bossDown,
               leaks, unfinished, Median(waves));
  }
  if (args.mirrored) {
    // A mirrored match that stays equal to its end leaves its winner to the
    // final even draw; the earliest difference shows where the sides parted.
    std::vector<double> parted;
    for (const Played& p : played)
      if (p.ok && p.firstDifferenceAt >= 0) parted.push_back(p.firstDifferenceAt);
    fmt::print("mirrored: {} of {} matches stayed equal to their end", played_n - static_cast<int>(parted.size()),
               played_n);
    if (!parted.empty())
      fmt::print(", the others parted after {:.1f} s at the median (earliest {:.1f} s)", Median(parted),
                 *std::min_element(parted.begin(), parted.end()));
    fmt::print("\n");
  }
  if (!lengths.empty()) {
    fmt::print("match length: median {:.0f} s, shortest {:.0f} s, longest {:.0f} s\n", Median(lengths),
               *std::min_element(lengths.begin(), lengths.end()), *std::max_element(lengths.begin(), lengths.end()));
  }
  // Each deck's record over both sides.
  std::map<std::string, std::pair<int, int>> byDeck;  // name -> played, won
  for (const Played& p : played) {
    if (!p.ok) continue;
    for (int side = 0; side < 2; ++side) {
      auto& entry = byDeck[p.result.decks[static_cast<size_t>(side)]];
      ++entry.first;
      if (p.result.finished && p.result.winner == side) ++entry.second;
    }
  }
  fmt::print("decks (played, won):");
  for (const auto& [name, record] : byDeck)
    fmt::print("\n  {:<20} {:4} {:4}  {:5.1f} %", name, record.first, record.second, 100.0 * record.second / record.first);
  fmt::print("\n");
  // And by the bot difficulty each side's deck plays at.
  std::map<int, std::pair<int, int>> byDifficulty;  // difficulty -> played, won
  for (const Played& p : played) {
    if (!p.ok) continue;
    for (int side = 0; side < 2; ++side) {
      auto& entry = byDifficulty[p.result.difficulties[static_cast<size_t>(side)]];
      ++entry.first;
      if (p.result.finished && p.result.winner == side) ++entry.second;
    }
  }
  fmt::print("difficulties (played, won):");
  for (const auto& [difficulty, record] : byDifficulty)
    fmt::print("\n  {:<20} {:4} {:4}  {:5.1f} %", core::EnumToText(static_cast<core::BotDifficulty>(difficulty)),
               record.first, record.second,
               100.0 * record.second / record.first);
  fmt::print("\n");
  if (cpuSeconds > 0) {
    fmt::print("per core: {:.2f} matches per second, {:.0f} simulated seconds per second\n", args.matches / cpuSeconds,
               simSeconds / cpuSeconds);
  }
  if (wall > 0) {
    fmt::print("whole run: {:.2f} matches per second, {:.0f} simulated seconds per wall second\n", args.matches / wall,
               simSeconds / wall);
  }
  // The bots' own record: exceptions, decision ticks and the most board
  // actions one tick carried out.
  int exceptions = 0;
  int64_t ticks = 0, mostActions = 0;
  for (const Played& p : played) {
    if (!p.exception.empty()) ++exceptions;
    if (!p.ok) continue;
    for (size_t side = 0; side < 2; ++side) {
      ticks += p.result.botTicks[side];
      mostActions = std::max(mostActions, p.result.mostActionsInTick[side]);
    }
  }
  fmt::print("bots: {} decision ticks, at most {} board action(s) in one tick, {} match(es) threw\n", ticks,
             mostActions, exceptions);
  if (args.soak > 0) {
    // Same deck, two difficulties: how often the higher one won.
    std::map<std::pair<int, int>, std::pair<int, int>> byPair;  // (lower, higher) -> decided, higher won
    int decidedPairs = 0, higherWon = 0;
    for (const Played& p : played) {
      if (!p.ok || !p.result.finished || p.result.winner < 0) continue;
      const auto& d = p.result.difficulties;
      if (d[0] == d[1]) continue;
      const int higherSide = d[0] > d[1] ? 0 : 1;
      auto& entry = byPair[{std::min(d[0], d[1]), std::max(d[0], d[1])}];
      ++entry.first;
      ++decidedPairs;
      if (p.result.winner == higherSide) {
        ++entry.second;
        ++higherWon;
      }
    }
    // The share with the half-width of its 95 % interval (normal
    // approximation): a share within it of 50 % is not told from a coin.
    auto share = [](int decided, int won) {
      if (decided == 0) return std::string("    -");
      const double p = static_cast<double>(won) / decided;
      return fmt::format("{:5.1f} % +- {:4.1f}", 100.0 * p, 196.0 * std::sqrt(p * (1 - p) / decided));
    };
    fmt::print("same deck, higher difficulty against lower (decided, higher won):");
    for (const auto& [pair, record] : byPair)
      fmt::print("\n  {:<13} vs {:<13} {:4} {:4}  {}", core::EnumToText(static_cast<core::BotDifficulty>(pair.second)),
                 core::EnumToText(static_cast<core::BotDifficulty>(pair.first)), record.first, record.second,
                 share(record.first, record.second));
    fmt::print("\n  all pairs                    {:4} {:4}  {}\n", decidedPairs, higherWon,
               share(decidedPairs, higherWon));
    // Each deck's record as the higher difficulty of its pairs.
    std::map<std::string, std::pair<int, int>> higherByDeck;  // deck -> decided, higher won
    for (const Played& p : played) {
      if (!p.ok || !p.result.finished || p.result.winner < 0) continue;
      const auto& d = p.result.difficulties;
      if (d[0] == d[1]) continue;
      auto& entry = higherByDeck[p.result.decks[0]];
      ++entry.first;
      if (p.result.winner == (d[0] > d[1] ? 0 : 1)) ++entry.second;
    }
    fmt::print("decks, higher difficulty's record (decided, higher won):");
    for (const auto& [name, record] : higherByDeck)
      fmt::print("\n  {:<20} {:4} {:4}  {}", name, record.first, record.second, share(record.first, record.second));
    fmt::print("\n");
  }
  const bool sound = failed == 0 && noWinner == 0 && exceptions == 0 && mostActions <= 1;
  return sound ? 0 : 1;
}
