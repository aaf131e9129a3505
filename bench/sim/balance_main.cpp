// The bot decks' balance tool: plays round robins of bot decks on the real
// simulation in stepped time, on several threads, and prints each deck's win
// share with its 95 % interval, the match lengths, the share of its losses
// that came inside 120 s and the waves reached.
//
//   mtd_balance --decks "A,B,C" [--trophy T] [--arena I] [--difficulty D] ...
//     the named decks' round robin at T trophies in arena I (the arena the
//     trophies reach when not given), every deck at difficulty D when given;
//   mtd_balance --band T ...   the decks the deck choice offers a player of T
//     trophies at win rate 50 (the band holding T), in every arena the band
//     spans;
//   mtd_balance --bands ...    every band in every arena it spans, then one
//     line per (band, arena).
//   --seeds N plays N seeds a pairing (default 500), the decks taking player
//   0's side in turn; --seeds-per-deck N plays instead enough seeds a pairing
//   for every deck to play N matches or more. --min-share / --max-share
//   (percent) make the run fail when a deck's share leaves them, --max-quick
//   when a deck loses more than that share of its losses inside 120 s;
//   --matrix prints each pairing's share. --newcomer plays the starting deck
//   of the player fixture (data/backend/player.json, its cards at their
//   levels there) by the VeryBeginner routine against each deck instead, and
//   the limits apply to its share.
//   A band is a trophy range over which the deck choice offers the same
//   decks; in each arena it spans it is played at the middle of the trophies
//   it shares with the arena (500 above the floor when open-ended). Every
//   match has a seed of its own. The intervals are a seed bootstrap: the
//   seed numbers of the pairings (0 to N-1) drawn again with replacement, one
//   draw for every pairing of the band at once. The same seeds play the same
//   matches on any number of threads: the digest folds every result in order.
//   A match that reaches the time limit without a winner is a fault of the
//   simulation: the run names it on stderr and exits with status 3.
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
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

constexpr const char* kStartingDeck = "Starting deck";
constexpr int kBootstrapDraws = 1000;
constexpr int kFaultExit = 3;

struct Args {
  std::string decks;
  std::optional<int32_t> band;
  bool bands = false;
  int seeds = 500;
  int seedsPerDeck = 0;
  int32_t seedBase = 1;
  int threads = 0;
  std::optional<int32_t> trophy;
  std::optional<int> arena;
  std::string difficulty;
  double minShare = 0, maxShare = 100, maxQuick = 100;
  bool matrix = false;
  bool newcomer = false;
  std::string data = MTD_DATA_DIR;
};

std::optional<int> Parse(int argc, char** argv, Args& a) {
  apps::CommandLine cl("mtd_balance", "(--decks LIST | --band T | --bands) [options]",
                       "Plays round robins of bot decks and prints each deck's win share with its 95 % interval,\n"
                       "the match lengths, the losses inside 120 s and the waves reached.");
  cl.Text("--decks", "LIST", "comma-separated deck names to play against each other", a.decks)
      .Int("--band", "T", "the band of the decks offered at T trophies (win rate 50), in each of its arenas", a.band, 0,
           1000000)
      .Flag("--bands", "every band of the data in every arena it spans", a.bands)
      .Int("--seeds", "N", "seeds a pairing (default 500)", a.seeds, 1, 1000000)
      .Int("--seeds-per-deck", "N", "enough seeds a pairing for every deck to play N matches", a.seedsPerDeck, 0, 1000000)
      .Int("--seed-base", "S", "the first seed (default 1)", a.seedBase)
      .Int("--threads", "T", "threads to play on (default 0: every core)", a.threads, 0, 1024)
      .Int("--trophy", "T", "trophies of both players (default: the middle of the band's trophies in the arena)",
           a.trophy, 0, 1000000)
      .Int("--arena", "I", "only arena I (default: every arena the band spans)", a.arena, 0, 11)
      .Text("--difficulty", "D", "every deck at this bot difficulty (default: each deck's own)", a.difficulty)
      .Number("--min-share", "PCT", "fail when a deck wins less than this share (default 0)", a.minShare, 0.0)
      .Number("--max-share", "PCT", "fail when a deck wins more than this share (default 100)", a.maxShare, 0.0)
      .Number("--max-quick", "PCT", "fail when more of a deck's losses than this share came inside 120 s (default 100)",
              a.maxQuick, 0.0)
      .Flag("--matrix", "print every pairing's share", a.matrix)
      .Flag("--newcomer", "play the player fixture's starting deck (VeryBeginner) against each deck", a.newcomer)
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

// The arena a match is played in: the simulation plays arenas 0 to 10.
int PlayedArena(int arena) { return std::min(arena, 10); }

// The starting deck of the player fixture: the selected deck's cards at the
// fixture's levels, played by the VeryBeginner routine (summons and merges
// of one kind, no power-ups). Never offered by the deck choice.
platform::Result<core::lobby::BotDeckSO> StartingDeck(const std::string& data) {
  std::ifstream in(data + "/backend/player.json");
  const auto player = nlohmann::json::parse(in, nullptr, false);
  if (!player.is_object()) return platform::Fail("bad_player_fixture", data + "/backend/player.json: not a player record");
  const auto decks = player.value("decks", nlohmann::json::array());
  const auto selected = player.value("selected_deck", 0);
  if (!decks.is_array() || selected < 0 || static_cast<size_t>(selected) >= decks.size() ||
      !decks[static_cast<size_t>(selected)].is_object())
    return platform::Fail("bad_player_fixture", data + "/backend/player.json: no selected deck");
  const auto& deck = decks[static_cast<size_t>(selected)];
  auto level = [&](const char* collection, const std::string& id) {
    const auto c = player.value(collection, nlohmann::json::object());
    const auto card = c.is_object() ? c.value(id, nlohmann::json::object()) : nlohmann::json::object();
    const auto l = card.is_object() ? card.value("level", nlohmann::json(1)) : nlohmann::json(1);
    return l.is_number_integer() ? std::max(1, l.get<int32_t>()) : 1;
  };
  core::lobby::BotDeckSO d;
  d.name = kStartingDeck;
  d.botDifficulty = core::BotDifficulty::VeryBeginner;
  d.minActionTime = 1.25f;
  d.maxActionTime = 2.0f;
  d.minTrophy = 1;
  d.maxTrophy = 0;
  const auto units = deck.value("units", nlohmann::json::array());
  if (!units.is_array() || units.size() != d.units.size() || !deck.value("hero", nlohmann::json()).is_string())
    return platform::Fail("bad_player_fixture", data + "/backend/player.json: the selected deck needs a hero and five units");
  for (size_t i = 0; i < d.units.size(); ++i) {
    if (!units[i].is_string()) return platform::Fail("bad_player_fixture", data + "/backend/player.json: a unit of the deck is no id");
    d.units[i].id = units[i].get<std::string>();
    d.units[i].rankLevel = level("units", d.units[i].id);
  }
  d.hero.id = deck["hero"].get<std::string>();
  d.hero.rankLevel = level("heroes", d.hero.id);
  return d;
}

// A trophy range over which the deck choice offers the same decks.
struct Band {
  int32_t low = 0, high = INT32_MAX;  // trophies, both ends included
  std::vector<std::string> decks;
};

// One round robin to play: a band in one arena.
struct Play {
  int32_t low = 0, high = INT32_MAX;  // the band's trophies
  int arena = 0;                      // as the deck choice counts it
  int lastArena = 0;                  // the arenas from `arena` to this one play alike
  int32_t arenaLow = 0, arenaHigh = INT32_MAX;  // the trophies the band shares with the arena
  int32_t trophy = 0;
  int playedArena = 0;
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
    bands.push_back(Band{input.userTrophy, end, std::move(names)});
  }
  return bands;
}

int32_t Middle(int32_t low, int32_t high) { return high == INT32_MAX ? low + 500 : low + (high - low + 1) / 2; }

// A band in each arena its trophies reach; arenas the simulation plays as
// one (the league as the last arena) are one play.
std::vector<Play> ArenasOf(const Band& band, const std::vector<int32_t>& floors) {
  std::vector<Play> plays;
  for (int a = ArenaOf(floors, band.low); a <= ArenaOf(floors, band.high); ++a) {
    const int32_t arenaEnd =
        static_cast<size_t>(a) + 1 < floors.size() ? floors[static_cast<size_t>(a) + 1] - 1 : INT32_MAX;
    if (!plays.empty() && plays.back().playedArena == PlayedArena(a)) {
      plays.back().lastArena = a;
      plays.back().arenaHigh = std::min(band.high, arenaEnd);
      plays.back().trophy = Middle(plays.back().arenaLow, plays.back().arenaHigh);
      continue;
    }
    Play p;
    p.low = band.low;
    p.high = band.high;
    p.arena = p.lastArena = a;
    p.arenaLow = std::max(band.low, static_cast<size_t>(a) < floors.size() ? floors[static_cast<size_t>(a)] : 0);
    p.arenaHigh = std::min(band.high, arenaEnd);
    p.trophy = Middle(p.arenaLow, p.arenaHigh);
    p.playedArena = PlayedArena(a);
    p.decks = band.decks;
    plays.push_back(std::move(p));
  }
  return plays;
}

std::string Range(int32_t low, int32_t high) {
  return high == INT32_MAX ? fmt::format("{}+", low) : fmt::format("{}-{}", low, high);
}

struct Match {
  int32_t seed = 0;
  int k = 0;                       // the seed's number in its pairing
  std::array<int, 2> decks{0, 0};  // indexes into the play's deck list
  bool ok = false;
  bool fault = false;  // no winner at the time limit, or the match could not be played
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

// Each deck's 95 % interval of its win share, in percent, by a seed
// bootstrap: `won[k][d]` and `played[k][d]` are deck d's wins and matches at
// seed number k over every pairing; a draw takes as many seed numbers with
// replacement, the same numbers for every deck. Seeded: the same records give
// the same intervals.
std::vector<std::pair<double, double>> BootstrapIntervals(const std::vector<std::vector<int>>& won,
                                                          const std::vector<std::vector<int>>& played) {
  const size_t seeds = won.size(), decks = seeds ? won[0].size() : 0;
  std::vector<std::pair<double, double>> out(decks, {0.0, 100.0});
  if (seeds == 0) return out;
  std::mt19937_64 random(20270103);
  std::uniform_int_distribution<size_t> pick(0, seeds - 1);
  std::vector<std::vector<double>> shares(decks);
  std::vector<int> w(decks), n(decks);
  for (int b = 0; b < kBootstrapDraws; ++b) {
    std::fill(w.begin(), w.end(), 0);
    std::fill(n.begin(), n.end(), 0);
    for (size_t i = 0; i < seeds; ++i) {
      const size_t k = pick(random);
      for (size_t d = 0; d < decks; ++d) {
        w[d] += won[k][d];
        n[d] += played[k][d];
      }
    }
    for (size_t d = 0; d < decks; ++d)
      if (n[d] > 0) shares[d].push_back(100.0 * w[d] / n[d]);
  }
  for (size_t d = 0; d < decks; ++d)
    if (!shares[d].empty()) out[d] = {Quantile(shares[d], 0.025), Quantile(shares[d], 0.975)};
  return out;
}

struct Outcome {
  int faults = 0;         // matches without a winner or not played
  bool inLimits = true;   // every deck's share and quick losses within the limits
  std::string summary;    // one line for the table
};

// The pairings of a play: every two decks (the starting deck against each
// deck for a newcomer), each over `seeds` seeds with player 0's side taken in
// turn.
std::vector<Match> Pairings(size_t decks, int seeds, bool newcomer, int32_t& seed) {
  std::vector<Match> matches;
  auto pairing = [&](int a, int b) {
    for (int k = 0; k < seeds; ++k) {
      Match m;
      m.seed = seed++;
      m.k = k;
      m.decks = k % 2 == 0 ? std::array<int, 2>{a, b} : std::array<int, 2>{b, a};
      matches.push_back(m);
    }
  };
  if (newcomer) {
    for (size_t j = 0; j + 1 < decks; ++j) pairing(static_cast<int>(decks - 1), static_cast<int>(j));
  } else {
    for (size_t i = 0; i < decks; ++i)
      for (size_t j = i + 1; j < decks; ++j) pairing(static_cast<int>(i), static_cast<int>(j));
  }
  return matches;
}

void PlayAll(std::vector<Match>& matches, const Play& play, const BotMatchContent& content,
             std::optional<core::BotDifficulty> difficulty, int threads) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (size_t i = next++; i < matches.size(); i = next++) {
        Match& m = matches[i];
        battle::bot::BotMatchOptions o;
        o.seed = m.seed;
        o.arenaIndex = play.playedArena;
        o.trophy = play.trophy;
        for (size_t s = 0; s < 2; ++s) {
          o.decks[s] = play.decks[static_cast<size_t>(m.decks[s])];
          o.difficulties[s] = o.decks[s] == kStartingDeck ? std::nullopt : difficulty;
        }
        try {
          auto r = battle::bot::RunBotMatch(o, content);
          if (!r.ok()) {
            m.fault = true;
            m.error = "could not be played: " + r.error().message;
            continue;
          }
          m.ok = r.value().finished && r.value().winner >= 0;
          m.winner = r.value().winner;
          m.seconds = r.value().seconds;
          m.wave = r.value().last.wave;
          if (!m.ok) {
            m.fault = true;
            m.error = fmt::format("no winner at the {:.0f} s limit (wave {})", r.value().seconds, r.value().last.wave);
          }
        } catch (const std::exception& e) {
          m.fault = true;
          m.error = std::string("threw: ") + e.what();
        }
      }
    });
  }
  for (auto& w : workers) w.join();
}

Outcome PlayOne(const Args& args, const BotMatchContent& content, const Play& play,
                std::optional<core::BotDifficulty> difficulty, int threads) {
  const size_t n = play.decks.size();
  // Every deck plays against every other (n - 1 opponents); a newcomer's
  // starting deck against each of the band's.
  const int opponents = static_cast<int>(n) - 1;
  const int seeds = args.seedsPerDeck > 0 ? std::max(2, (args.seedsPerDeck + opponents - 1) / opponents) : args.seeds;
  int32_t seed = args.seedBase;
  std::vector<Match> matches = Pairings(n, seeds, args.newcomer, seed);
  PlayAll(matches, play, content, difficulty, threads);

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
  std::vector<std::vector<int>> wonAt(static_cast<size_t>(seeds), std::vector<int>(n)), playedAt = wonAt;
  std::vector<double> lengths, waves;
  const std::string arenas =
      play.lastArena > play.arena ? fmt::format("{}-{}", play.arena, play.lastArena) : fmt::format("{}", play.arena);
  const std::string where = fmt::format("{} trophies, arena {}", Range(play.low, play.high), arenas);
  for (const Match& m : matches) {
    fold(&m.winner, sizeof m.winner);
    fold(&m.seconds, sizeof m.seconds);
    if (!m.ok) {
      ++out.faults;
      fmt::print(stderr, "mtd_balance: FAULT at {}: seed {}: {} vs {}: {}\n", where, m.seed,
                 play.decks[size_t(m.decks[0])], play.decks[size_t(m.decks[1])], m.error);
      continue;
    }
    lengths.push_back(m.seconds);
    waves.push_back(m.wave);
    for (int s = 0; s < 2; ++s) {
      const size_t d = size_t(m.decks[size_t(s)]);
      Record& r = records[d];
      const bool won = m.winner == s;
      ++r.played;
      r.won += won;
      r.quickLosses += !won && m.seconds < 120;
      r.lengths.push_back(m.seconds);
      r.waves.push_back(m.wave);
      ++playedAt[size_t(m.k)][d];
      wonAt[size_t(m.k)][d] += won;
      auto& p = pair[d][size_t(m.decks[size_t(1 - s)])];
      ++p.first;
      p.second += won;
    }
  }
  const auto intervals = BootstrapIntervals(wonAt, playedAt);
  fmt::print("band {} trophies, arena {} ({} trophies), played at {} in arena {}: {} decks, {} seeds a pairing, {} "
             "matches, digest {:016x}\n",
             Range(play.low, play.high), arenas, Range(play.arenaLow, play.arenaHigh), play.trophy, play.playedArena,
             n, seeds, matches.size(), digest);
  fmt::print("  {:<20} {:>6} {:>7} {:>15} {:>7} {:>5} {:>5} {:>13} {:>5}\n", "deck", "played", "won %",
             "95 % (seeds)", "median", "p5", "p95", "losses <120 s", "wave");
  std::vector<std::string> high, low;
  double worstQuick = 0;
  std::string worstQuickDeck = "-";
  for (size_t i = 0; i < n; ++i) {
    const Record& r = records[i];
    const bool judged = !args.newcomer || play.decks[i] == kStartingDeck;
    const double share = r.played ? 100.0 * r.won / r.played : 0;
    const int losses = r.played - r.won;
    const double quick = losses ? 100.0 * r.quickLosses / losses : 0;
    bool outside = false;
    if (judged) {
      if (quick > worstQuick || worstQuickDeck == "-") {
        worstQuick = quick;
        worstQuickDeck = play.decks[i];
      }
      outside = share < args.minShare || share > args.maxShare || quick > args.maxQuick;
      if (outside) out.inLimits = false;
      if (share > 60) high.push_back(fmt::format("{} {:.1f}", play.decks[i], share));
      if (share < 40) low.push_back(fmt::format("{} {:.1f}", play.decks[i], share));
    }
    fmt::print("  {:<20} {:>6} {:>7.1f} {:>6.1f} - {:>5.1f} {:>6.0f}s {:>4.0f}s {:>4.0f}s {:>4}  {:>5.1f}% {:>5.0f}{}\n",
               play.decks[i], r.played, share, intervals[i].first, intervals[i].second, Quantile(r.lengths, 0.5),
               Quantile(r.lengths, 0.05), Quantile(r.lengths, 0.95), r.quickLosses, quick, Quantile(r.waves, 0.5),
               outside ? "  OUTSIDE" : "");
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
      std::string line = fmt::format("    {:<20}", play.decks[i]);
      for (size_t j = 0; j < n; ++j)
        line += i == j || pair[i][j].first == 0 ? "     -"
                                                : fmt::format(" {:5.1f}", 100.0 * pair[i][j].second / pair[i][j].first);
      fmt::print("{}\n", line);
    }
  }
  auto join = [](const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
    return s.empty() ? std::string("-") : s;
  };
  out.summary = fmt::format("| {} | {} ({}) | {} | {} | {} | {} | {:.0f} s | {} {:.1f} % | {:.0f} |{}",
                            Range(play.low, play.high), arenas, Range(play.arenaLow, play.arenaHigh), play.trophy,
                            n, join(high), join(low), Quantile(lengths, 0.5), worstQuickDeck, worstQuick,
                            Quantile(waves, 0.5), out.faults ? fmt::format(" {} FAULTS", out.faults) : "");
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
  std::vector<Play> plays;
  if (!args.decks.empty()) {
    Play p;
    p.decks = SplitNames(args.decks);
    p.trophy = args.trophy.value_or(0);
    p.low = p.high = p.arenaLow = p.arenaHigh = p.trophy;
    p.arena = p.lastArena = args.arena.value_or(ArenaOf(floors, p.trophy));
    p.playedArena = PlayedArena(p.arena);
    plays.push_back(p);
  } else {
    for (const Band& b : FindBands(content.value().bots, floors)) {
      if (!args.bands && (*args.band < b.low || b.high < *args.band)) continue;
      bool spans = false;
      for (Play& p : ArenasOf(b, floors)) {
        if (args.arena && (*args.arena < p.arena || *args.arena > p.lastArena)) continue;
        spans = true;
        plays.push_back(std::move(p));
      }
      if (args.arena && !spans && args.band) {
        // A band outside the asked arena is played at its middle there.
        Play p;
        p.low = p.arenaLow = b.low;
        p.high = p.arenaHigh = b.high;
        p.arena = p.lastArena = *args.arena;
        p.playedArena = PlayedArena(p.arena);
        p.trophy = Middle(b.low, b.high);
        p.decks = b.decks;
        plays.push_back(std::move(p));
      }
    }
    if (args.trophy)
      for (Play& p : plays) p.trophy = *args.trophy;
  }
  BotMatchContent* played = &content.value();
  if (args.newcomer) {
    auto starter = StartingDeck(args.data);
    if (!starter.ok()) {
      fmt::print(stderr, "mtd_balance: {}\n", starter.error().message);
      return 1;
    }
    played->bots.BotDecks.push_back(starter.value());
    for (Play& p : plays) p.decks.push_back(kStartingDeck);
  }
  for (const Play& p : plays) {
    if (p.decks.size() < 2) {
      fmt::print(stderr, "mtd_balance: a round robin needs two decks; the band at {} offers {}\n", p.trophy,
                 p.decks.size());
      return 2;
    }
  }
  const int threads = args.threads > 0 ? args.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  int faults = 0;
  bool inLimits = true;
  std::vector<std::string> table;
  for (const Play& p : plays) {
    const Outcome o = PlayOne(args, *played, p, difficulty, threads);
    faults += o.faults;
    inLimits = inLimits && o.inLimits;
    table.push_back(o.summary);
    std::fflush(stdout);
  }
  fmt::print("\n| band (trophies) | arena (its trophies) | played at | decks | above 60 % | below 40 % | median length | "
             "most losses inside 120 s (share of its losses) | median wave (from 0) |\n|---|---|---|---|---|---|---|---|---|\n");
  for (const auto& line : table) fmt::print("{}\n", line);
  if (!inLimits)
    fmt::print("a deck's share left {:g}-{:g} % or its losses inside 120 s passed {:g} %\n", args.minShare,
               args.maxShare, args.maxQuick);
  if (faults) {
    fmt::print(stderr, "mtd_balance: {} match(es) ended without a winner or could not be played (listed above): a "
                       "fault of the simulation, left out of every share\n", faults);
    return kFaultExit;
  }
  return inLimits ? 0 : 1;
}
