// The bot decks' balance tool: plays round robins of bot decks on the real
// simulation in stepped time, on several threads, from consecutive seeds, and
// prints each deck's win share with its 95 % interval, the match lengths and
// the waves reached.
//
//   mtd_balance --decks "A,B,C" [--trophy T] [--arena I] [--difficulty D] ...
//     the named decks' round robin at T trophies in arena I (the arena the
//     trophies reach when not given), every deck at difficulty D when given;
//   mtd_balance --band T ...   the round robin of the decks the deck choice
//     offers a player of T trophies at win rate 50 (the band holding T);
//   mtd_balance --bands ...    every band in turn, then one line per band.
//   --seeds N plays N seeds a pairing (default 500), the decks taking player
//   0's side in turn; --min-share / --max-share (percent) make the run fail
//   when a deck's share leaves them; --matrix prints each pairing's share.
//   A band is a trophy range over which the deck choice offers the same
//   decks; it is played at its middle (500 above its floor when open-ended),
//   in the arena those trophies reach. The same seeds play the same matches
//   on any number of threads: the run digest folds every result in order.
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/command_line.h"
#include "battle/bot/bot_deck_choice.h"
#include "battle/bot/bot_match.h"
#include "core/enums.h"
#include "platform/base/log.h"

namespace {

#ifndef MTD_DATA_DIR
#define MTD_DATA_DIR "data"
#endif

using battle::bot::BotMatchContent;

struct Args {
  std::string decks;
  std::optional<int32_t> band;
  bool bands = false;
  int seeds = 500;
  int32_t seedBase = 1;
  int threads = 0;
  std::optional<int32_t> trophy;
  std::optional<int> arena;
  std::string difficulty;
  double minShare = 0, maxShare = 100;
  bool matrix = false;
  std::string data = MTD_DATA_DIR;
};

std::optional<int> Parse(int argc, char** argv, Args& a) {
  apps::CommandLine cl("mtd_balance", "(--decks LIST | --band T | --bands) [options]",
                       "Plays round robins of bot decks and prints each deck's win share with its 95 % interval,\n"
                       "the match lengths and the waves reached.");
  cl.Text("--decks", "LIST", "comma-separated deck names to play against each other", a.decks)
      .Int("--band", "T", "the band of the decks offered at T trophies (win rate 50)", a.band, 0, 1000000)
      .Flag("--bands", "every band of the data in turn", a.bands)
      .Int("--seeds", "N", "seeds a pairing (default 500)", a.seeds, 1, 1000000)
      .Int("--seed-base", "S", "the first seed (default 1)", a.seedBase)
      .Int("--threads", "T", "threads to play on (default 0: every core)", a.threads, 0, 1024)
      .Int("--trophy", "T", "trophies of both players (default: the band's middle)", a.trophy, 0, 1000000)
      .Int("--arena", "I", "arena index (default: the arena the trophies reach)", a.arena, 0, 10)
      .Text("--difficulty", "D", "every deck at this bot difficulty (default: each deck's own)", a.difficulty)
      .Number("--min-share", "PCT", "fail when a deck wins less than this share (default 0)", a.minShare, 0.0)
      .Number("--max-share", "PCT", "fail when a deck wins more than this share (default 100)", a.maxShare, 0.0)
      .Flag("--matrix", "print every pairing's share", a.matrix)
      .Text("--data", "DIR", "the game's data folder", a.data);
  if (auto code = cl.Parse(argc, argv)) return code;
  if (a.decks.empty() == (!a.band && !a.bands) || (a.band && a.bands)) {
    fmt::print(stderr, "mtd_balance: give exactly one of --decks, --band and --bands\n");
    return 2;
  }
  return std::nullopt;
}

// The arenas' trophy floors ("arena_trophy_thresholds" of the lobby's
// resources); the arena of a player is the last floor its trophies reach.
std::vector<int32_t> ReadArenaFloors(const std::string& data) {
  std::ifstream in(data + "/lobby/lobby_config.json");
  const auto doc = nlohmann::json::parse(in, nullptr, false);
  std::vector<int32_t> floors;
  if (doc.is_discarded() || !doc.contains("resources")) return floors;
  for (const auto& t : doc["resources"].value("arena_trophy_thresholds", nlohmann::json::array()))
    if (t.is_number_integer()) floors.push_back(t.get<int32_t>());
  return floors;
}

int ArenaOf(const std::vector<int32_t>& floors, int32_t trophy) {
  int arena = 0;
  for (size_t i = 1; i < floors.size(); ++i)
    if (floors[i] <= trophy) arena = static_cast<int>(i);
  return arena;
}

// The arena a band's matches are played in: the simulation plays arenas 0 to 10.
int PlayedArena(int arena) { return std::min(arena, 10); }

// One round robin to play.
struct Band {
  int32_t low = 0, high = INT32_MAX;  // trophies, both ends included
  int32_t trophy = 0;
  int arena = 0;
  std::vector<std::string> decks;
};

std::vector<std::string> Offered(const battle::bot::BotMatchMakingInput& input, const core::lobby::BotSections& bots) {
  std::vector<std::string> names;
  for (const auto* d : battle::bot::BotDeckCandidates(input, bots)) names.push_back(d->name);
  return names;
}

// The bands of the data: trophy ranges over which the choice at win rate 50
// offers the same decks (the deck ranges and arena floors split them).
std::vector<Band> FindBands(const core::lobby::BotSections& bots, const std::vector<int32_t>& floors) {
  std::set<int64_t> cuts{0};
  for (const auto& d : bots.BotDecks) {
    if (d.minTrophy > 0) cuts.insert(d.minTrophy);
    if (d.maxTrophy < INT32_MAX) cuts.insert(int64_t{d.maxTrophy} + 1);
  }
  for (int32_t f : floors) cuts.insert(f);
  std::vector<Band> bands;
  for (auto it = cuts.begin(); it != cuts.end(); ++it) {
    battle::bot::BotMatchMakingInput input;
    input.userTrophy = static_cast<int32_t>(*it);
    input.userWinRate = 50;
    input.arenaIndex = ArenaOf(floors, input.userTrophy);
    auto names = Offered(input, bots);
    auto next = std::next(it);
    const int32_t end = next == cuts.end() ? INT32_MAX : static_cast<int32_t>(*next - 1);
    if (!bands.empty() && bands.back().decks == names) {
      bands.back().high = end;
      continue;
    }
    bands.push_back(Band{input.userTrophy, end, 0, 0, std::move(names)});
  }
  for (auto& b : bands) {
    b.trophy = b.high == INT32_MAX ? b.low + 500 : b.low + (b.high - b.low + 1) / 2;
    b.arena = PlayedArena(ArenaOf(floors, b.trophy));
  }
  return bands;
}

struct Match {
  int32_t seed = 0;
  std::array<int, 2> decks{0, 0};  // indexes into the band's deck list
  bool ok = false;
  std::string error;
  int winner = -1;
  double seconds = 0;
  int wave = 0;  // counted from 0
};

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const size_t lo = static_cast<size_t>(std::floor(at));
  const size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

// Wilson's 95 % interval of `won` out of `n`, in percent.
std::pair<double, double> Interval(int won, int n) {
  if (n == 0) return {0, 100};
  const double z = 1.96, p = static_cast<double>(won) / n, z2 = z * z / n;
  const double centre = (p + z2 / 2) / (1 + z2);
  const double half = z * std::sqrt(p * (1 - p) / n + z2 / (4.0 * n)) / (1 + z2);
  return {100 * std::max(0.0, centre - half), 100 * std::min(1.0, centre + half)};
}

struct Outcome {
  bool sound = true;      // every match played to a winner
  bool inLimits = true;   // every deck's share within the limits
  std::string summary;    // one line for the bands' table
};

Outcome PlayBand(const Args& args, const BotMatchContent& content, const Band& band, std::optional<core::BotDifficulty> difficulty,
                 int threads) {
  const size_t n = band.decks.size();
  std::vector<Match> matches;
  int32_t seed = args.seedBase;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      for (int k = 0; k < args.seeds; ++k) {
        Match m;
        m.seed = seed++;
        m.decks = k % 2 == 0 ? std::array<int, 2>{int(i), int(j)} : std::array<int, 2>{int(j), int(i)};
        matches.push_back(m);
      }
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (size_t i = next++; i < matches.size(); i = next++) {
        Match& m = matches[i];
        battle::bot::BotMatchOptions o;
        o.seed = m.seed;
        o.arenaIndex = band.arena;
        o.trophy = band.trophy;
        for (size_t s = 0; s < 2; ++s) {
          o.decks[s] = band.decks[static_cast<size_t>(m.decks[s])];
          o.difficulties[s] = difficulty;
        }
        try {
          auto r = battle::bot::RunBotMatch(o, content);
          if (!r.ok()) {
            m.error = r.error().message;
            continue;
          }
          m.ok = r.value().finished && r.value().winner >= 0;
          m.winner = r.value().winner;
          m.seconds = r.value().seconds;
          m.wave = r.value().last.wave;
          if (!m.ok) m.error = "no winner";
        } catch (const std::exception& e) {
          m.error = std::string("threw: ") + e.what();
        }
      }
    });
  }
  for (auto& w : workers) w.join();

  Outcome out;
  uint64_t digest = 14695981039346656037ull;
  auto fold = [&digest](const void* p, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < size; ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
  };
  struct Record {
    int played = 0, won = 0, quickLosses = 0;
    std::vector<double> lengths, waves;
  };
  std::vector<Record> records(n);
  std::vector<std::vector<std::pair<int, int>>> pair(n, std::vector<std::pair<int, int>>(n));  // played, won
  std::vector<double> lengths, waves;
  for (const Match& m : matches) {
    fold(&m.winner, sizeof m.winner);
    fold(&m.seconds, sizeof m.seconds);
    if (!m.ok) {
      out.sound = false;
      fmt::print("seed {}: {} vs {}: {}\n", m.seed, band.decks[size_t(m.decks[0])], band.decks[size_t(m.decks[1])], m.error);
      continue;
    }
    lengths.push_back(m.seconds);
    waves.push_back(m.wave);
    for (int s = 0; s < 2; ++s) {
      Record& r = records[size_t(m.decks[size_t(s)])];
      const bool won = m.winner == s;
      ++r.played;
      r.won += won;
      r.quickLosses += !won && m.seconds < 120;
      r.lengths.push_back(m.seconds);
      r.waves.push_back(m.wave);
      auto& p = pair[size_t(m.decks[size_t(s)])][size_t(m.decks[size_t(1 - s)])];
      ++p.first;
      p.second += won;
    }
  }
  const std::string range = band.high == INT32_MAX ? fmt::format("{}+", band.low) : fmt::format("{}-{}", band.low, band.high);
  fmt::print("band {} trophies, played at {} in arena {}: {} decks, {} seeds a pairing, {} matches, digest {:016x}\n",
             range, band.trophy, band.arena, n, args.seeds, matches.size(), digest);
  fmt::print("  {:<20} {:>6} {:>7} {:>15} {:>7} {:>5} {:>5} {:>7} {:>5}\n", "deck", "played", "won %", "95 % interval",
             "median", "p5", "p95", "lost<120", "wave");
  std::vector<std::string> high, low;
  double worstQuick = 0;
  for (size_t i = 0; i < n; ++i) {
    const Record& r = records[i];
    const double share = r.played ? 100.0 * r.won / r.played : 0;
    const auto [lo, hi] = Interval(r.won, r.played);
    const double quick = r.played ? 100.0 * r.quickLosses / r.played : 0;
    worstQuick = std::max(worstQuick, quick);
    const bool outside = share < args.minShare || share > args.maxShare;
    if (outside) out.inLimits = false;
    if (share > 60) high.push_back(fmt::format("{} {:.1f}", band.decks[i], share));
    if (share < 40) low.push_back(fmt::format("{} {:.1f}", band.decks[i], share));
    fmt::print("  {:<20} {:>6} {:>7.1f} {:>6.1f} - {:>5.1f} {:>6.0f}s {:>4.0f}s {:>4.0f}s {:>6.1f}% {:>5.0f}{}\n",
               band.decks[i], r.played, share, lo, hi, Quantile(r.lengths, 0.5), Quantile(r.lengths, 0.05),
               Quantile(r.lengths, 0.95), quick, Quantile(r.waves, 0.5), outside ? "  OUTSIDE" : "");
  }
  const double under = lengths.empty() ? 0
                                        : 100.0 * static_cast<double>(std::count_if(lengths.begin(), lengths.end(),
                                                                                    [](double s) { return s < 120; })) /
                                              static_cast<double>(lengths.size());
  fmt::print("  all matches: length median {:.0f} s, p5 {:.0f} s, p95 {:.0f} s, {:.1f} % under 120 s; wave (from 0) "
             "median {:.0f}, p5 {:.0f}, p95 {:.0f}\n",
             Quantile(lengths, 0.5), Quantile(lengths, 0.05), Quantile(lengths, 0.95), under, Quantile(waves, 0.5),
             Quantile(waves, 0.05), Quantile(waves, 0.95));
  if (args.matrix) {
    fmt::print("  pairings (row's share against column, %):\n");
    for (size_t i = 0; i < n; ++i) {
      std::string line = fmt::format("    {:<20}", band.decks[i]);
      for (size_t j = 0; j < n; ++j)
        line += i == j ? "     -" : fmt::format(" {:5.1f}", pair[i][j].first ? 100.0 * pair[i][j].second / pair[i][j].first : 0.0);
      fmt::print("{}\n", line);
    }
  }
  auto join = [](const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
    return s.empty() ? std::string("-") : s;
  };
  out.summary = fmt::format("| {} ({}, {}) | {} | {} | {} | {:.0f} s | {:.1f} % | {:.0f} |", range, band.trophy, band.arena, n,
                            join(high), join(low), Quantile(lengths, 0.5), worstQuick, Quantile(waves, 0.5));
  return out;
}

std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  std::stringstream in(list);
  for (std::string name; std::getline(in, name, ',');) {
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (auto code = Parse(argc, argv, args)) return *code;
  platform::log::Options logOptions;
  logOptions.level = platform::log::Level::Error;
  (void)platform::log::Init(logOptions);
  auto content = BotMatchContent::Load(args.data);
  if (!content.ok()) {
    fmt::print(stderr, "mtd_balance: cannot load the game data from {}: {}\n", args.data, content.error().message);
    return 1;
  }
  std::optional<core::BotDifficulty> difficulty;
  if (!args.difficulty.empty()) {
    difficulty = core::TryEnumFromText<core::BotDifficulty>(args.difficulty);
    if (!difficulty) {
      fmt::print(stderr, "mtd_balance: no bot difficulty named '{}'\n", args.difficulty);
      return 2;
    }
  }
  const auto floors = ReadArenaFloors(args.data);
  std::vector<Band> bands;
  if (!args.decks.empty()) {
    Band b;
    b.decks = SplitNames(args.decks);
    b.trophy = args.trophy.value_or(0);
    b.low = b.high = b.trophy;
    b.arena = PlayedArena(ArenaOf(floors, b.trophy));
    bands.push_back(b);
  } else {
    for (const Band& b : FindBands(content.value().bots, floors))
      if (args.bands || (b.low <= *args.band && *args.band <= b.high)) bands.push_back(b);
    if (args.trophy)
      for (Band& b : bands) b.trophy = *args.trophy;
  }
  for (Band& b : bands) {
    if (args.arena) b.arena = *args.arena;
    if (b.decks.size() < 2) {
      fmt::print(stderr, "mtd_balance: a round robin needs two decks; the band at {} offers {}\n", b.trophy, b.decks.size());
      return 2;
    }
  }
  const int threads = args.threads > 0 ? args.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  bool sound = true, inLimits = true;
  std::vector<std::string> table;
  for (const Band& b : bands) {
    const Outcome o = PlayBand(args, content.value(), b, difficulty, threads);
    sound = sound && o.sound;
    inLimits = inLimits && o.inLimits;
    table.push_back(o.summary);
    std::fflush(stdout);
  }
  fmt::print("\n| band (trophies, played at, arena) | decks | above 60 % | below 40 % | median length | worst deck's losses under 120 s | median wave (from 0) |\n|---|---|---|---|---|---|---|\n");
  for (const auto& line : table) fmt::print("{}\n", line);
  if (!inLimits) fmt::print("a deck's share left {:g}-{:g} %\n", args.minShare, args.maxShare);
  return sound && inLimits ? 0 : 1;
}
