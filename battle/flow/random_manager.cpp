/*
 * A draw picks a saved generator state, through At for a player's stream or directly for the boss,
 * shuffle and modifier states, rebuilds a generator from it, draws, and writes the advanced state
 * back. InitializeRandom fills the states on the server and InitClientRandoms refills three
 * streams on a client, so seeding has to come before the first draw. A stream's results depend on
 * the number and order of its draws: adding, dropping or moving one shifts the later results of
 * that stream. Percentage tests work on the generator's raw bits, which lets a run of critical
 * tests share one precomputed limit.
 */
#include "battle/flow/random_manager.h"

#include <algorithm>
#include <climits>

#include "platform/base/log.h"

namespace battle::flow {

namespace {

constexpr int kIntMax = 2147483647;

int Index(Stream s) { return static_cast<int>(s); }

}  // namespace

// Streams with the same offset start a player from the same state, so they give equal results
// until their bounds or draw counts differ. UserRandom and TargetRandom, both at 0, are such a
// pair. A stream added to the enum without a case here gets 0.
int SeedOffset(Stream stream) {
  switch (stream) {
    case Stream::SummonMergeRandom:
    case Stream::MergeOpponentPercentageRandom:
    case Stream::MergeCausesSummonPercentageRandom:
    case Stream::PathPositionRandom:
    case Stream::GrowthChanceRandom:
      return 1;
    case Stream::NewUnitRandom:
      return 2;
    case Stream::ShuffleRandom:
      return 3;
    case Stream::NewUnitSpotRandom:
      return 4;
    case Stream::UnitSpotsRandom:
    case Stream::BuffSlotIndexesRandom:
      return 5;
    default:
      return 0;
  }
}

// Signed overflow is undefined in C++, so the sum is made in unsigned arithmetic: 2147483647 with
// offset 1 becomes -2147483648.
int32_t WrapSeed(int32_t seed, int32_t offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(seed) + static_cast<uint32_t>(offset));
}

RandomManager::RandomManager(battle::units::NetworkRole role,
                             std::function<void(int32_t, int32_t)> sendSeeds)
    : role_(role), sendSeeds_(std::move(sendSeeds)) {}

RandomManager::State RandomManager::Seeded(int32_t seed) {
  platform::SeededRandom g;
  g.InitState(seed);
  return g.GetState();
}

void RandomManager::InitializeRandom(int32_t userSeed, int32_t opponentSeed, int32_t bossSeed,
                                     int numberOfBosses, int32_t arenaModifierSeed) {
  if (!role_.serverActive) {
    platform::log::Warn("[Server] function 'InitializeRandom' called when server was not active");
    return;
  }
  // Cleared first, so that seeding again for another match does not list the bosses twice.
  bossIndexes_.clear();
  // With 9 bosses the list is 0 to 6 and 8, eight entries. List positions and boss indexes differ
  // after the gap, so a draw has to be looked up in the list and not used as a boss index.
  for (int i = 0; i < numberOfBosses; ++i) {
    if (i != FINAL_BOSS_INDEX) bossIndexes_.push_back(i);
  }
  numberOfBossesExceptFinalBoss_ = static_cast<int>(bossIndexes_.size());

  // Both boss states start equal but advance apart: shuffling bosses does not change which wave
  // boss comes next.
  bossRandom_ = Seeded(bossSeed);
  shuffleBossRandom_ = Seeded(bossSeed);
  arenaModifierRandom_ = Seeded(arenaModifierSeed);
  const int32_t seeds[2] = {userSeed, opponentSeed};
  // The loop number is cast straight to a Stream, so PER_PLAYER_STREAM_COUNT must equal the number
  // of enum values, and those must stay consecutive from 0. A larger enum would leave streams
  // unseeded and index past the array.
  for (int s = 0; s < PER_PLAYER_STREAM_COUNT; ++s) {
    for (int p = 0; p < 2; ++p) {
      streams_[s][p] = Seeded(WrapSeed(seeds[p], SeedOffset(static_cast<Stream>(s))));
    }
  }
  // The seeds go out as received, without offsets. The boss and modifier seeds are not passed on.
  if (sendSeeds_) sendSeeds_(userSeed, opponentSeed);
}

void RandomManager::InitClientRandoms(int32_t seedOfPlayer0, int32_t seedOfPlayer1, int localPlayerIndex) {
  if (!role_.clientActive) {
    platform::log::Warn("[Client] function 'InitClientRandoms' called when client was not active");
    return;
  }
  // Local view: element 0 is this client's own player.
  const int local0 = localPlayerIndex == 1 ? 1 : 0;
  // For local player 1, local0 is 1 and local1 is 0: player 0's seed goes to element 1 and the
  // client's own seed to element 0. An index other than 1 is taken as player 0.
  const int local1 = 1 - local0;
  for (Stream s : {Stream::TargetRandom, Stream::EnhancedTrapRandom, Stream::PathPositionRandom}) {
    streams_[Index(s)][local0] = Seeded(seedOfPlayer0);
    streams_[Index(s)][local1] = Seeded(seedOfPlayer1);
  }
}

int RandomManager::RandomNextIntAndUpdateState(State& state, int lowerBound, int upperBound) {
  platform::SeededRandom g(state);
  int v = g.Range(lowerBound, upperBound);
  // Without this write-back the next call would start from the old state and repeat the same
  // value.
  state = g.GetState();
  return v;
}

int RandomManager::RandomNextIntAndUpdateStateWithDesiredUnit(State& state, int lowerBound, int upperBound,
                                                              int desiredDeckIndex) {
  // The result is dropped on purpose. A forced pick moves the stream as far as a random one, so
  // the picks after it do not depend on whether this one was forced.
  RandomNextIntAndUpdateState(state, lowerBound, upperBound);
  return desiredDeckIndex;
}

float RandomManager::RandomNextFloatAndUpdateState(State& state) {
  platform::SeededRandom g(state);
  // The top stays below 1, so 100 times a draw is at most about 99.99 and a test at 100 percent
  // cannot fail.
  float v = g.Range(0.0f, 0.9999f);
  state = g.GetState();
  return v;
}

int RandomManager::RandomThreeOutOfOneNextFloatState(State& state, float chance) {
  const float n = static_cast<float>(RandomNextIntAndUpdateState(state, 0, 100));
  // With chance 10, n from 0 to 10 gives 1 (11 values), 11 to 79 gives 2 (69 values) and 80 to 99
  // gives 3 (20 values). Once chance reaches a third of 100 the second range is empty and the
  // result is 1 or 3.
  if (n <= chance) return 1;
  if (n < 100.0f - 2.0f * chance) return 2;
  return 3;
}

namespace {
// A percentage draw is Range(0, 0.9999f) with its ends known: 0.9999f times
// a value in [0, 1] (in double, rounded once to float) never leaves the
// range, and a value of 1 gives the top itself, so the draw is that product
// alone. The value is 23 bits of the generator's word over 2^23 - 1.
constexpr double kTop = 0.9999f;
constexpr uint32_t kValueMask = (1u << 23) - 1;

// Expects bits already masked to 23. Such numbers convert to float exactly, so the division is the
// first step that rounds.
float PercentageDraw(uint32_t bits) {
  const float value = static_cast<float>(bits) / static_cast<float>(kValueMask);
  return static_cast<float>(kTop * static_cast<double>(value));
}

// PercentageTest's comparison with a draw of `bits`.
bool Passes(float percentage, uint32_t bits) {
  // Zero needs its own test because bits of 0 draw exactly 0, and 0 >= 0 would pass. NaN gets
  // through the first test but fails the second comparison, so it does not pass either.
  return !(percentage <= 0.0f) && percentage >= 100.0f * PercentageDraw(bits);
}
}  // namespace

bool RandomManager::PercentageTest(State& state, float percentage) {
  platform::SeededRandom g(state);
  const uint32_t bits = g.NextUInt32() & kValueMask;
  // The state is saved before the percentage is looked at, so a hopeless or certain test costs the
  // stream the same one step.
  state = g.GetState();
  return Passes(percentage, bits);
}

// Every step from the bits to the comparison is monotonic (an exact
// conversion, then divisions, products and roundings by positive numbers),
// so the draws that pass are those up to one limit: found from an estimate
// close to it, then stepped to where passing ends.
int32_t RandomManager::PassingDrawLimit(float percentage) {
  // If the lowest draw fails, so does every higher one. This also returns for NaN before the
  // estimate is cast to an integer.
  if (!Passes(percentage, 0)) return -1;
  if (Passes(percentage, kValueMask)) return static_cast<int32_t>(kValueMask);
  // Inverts the draw formula. For 50 percent it gives about 4194723 of 8388607, slightly over half
  // because the top draw is 0.9999 and not 1. Rounding can put it a little off, which the two
  // walks below correct.
  const double estimate = static_cast<double>(percentage) / 100.0 / kTop * kValueMask;
  // Held at kValueMask - 1 at most, so that m + 1 in the second walk is still a possible draw.
  uint32_t m = estimate < 0 ? 0 : estimate >= kValueMask ? kValueMask - 1 : static_cast<uint32_t>(estimate);
  // Passes(0) holds and Passes(kValueMask) does not, so both walks stop inside.
  while (!Passes(percentage, m)) --m;
  while (Passes(percentage, m + 1)) ++m;
  return static_cast<int32_t>(m);
}

// Returns a reference because the draw functions write the advanced state back through it. A copy
// would leave the stream standing still.
RandomManager::State& RandomManager::At(Stream stream, int player) {
  if (player != 0 && player != 1) {
    // Our own invariant: only two players exist. Draw from a throw-away state
    // rather than corrupting a real stream.
    platform::log::Error("RandomManager: player index {} out of range", player);
    static thread_local State scratch{};
    // Reseeded at each bad call, so a wrong index gives the same repeatable draw however often it
    // happens. The reference is shared by later bad calls on the same thread.
    scratch = Seeded(0);
    return scratch;
  }
  return streams_[Index(stream)][player];
}

const RandomManager::State& RandomManager::StateOf(Stream stream, int player) const {
  // Reading needs no scratch state: an index other than 1 shows player 0, without a log entry.
  return streams_[Index(stream)][player == 1 ? 1 : 0];
}

int RandomManager::BossRandomNext(const std::vector<int>& bannedBossIndexes) {
  if (bannedBossIndexes.empty()) {
    // Drawn before the list is checked, so the empty case goes through the same draw call as the
    // normal one.
    int i = RandomNextIntAndUpdateState(bossRandom_, 0, numberOfBossesExceptFinalBoss_);
    if (bossIndexes_.empty()) {
      platform::log::Error("BossRandomNext: no boss list");
      return 0;
    }
    return bossIndexes_[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(bossIndexes_.size()) - 1))];
  }
  // Works on a copy, since a ban holds for this pick only. With nine bosses and boss 2 banned, the
  // copy is 0, 1, 3, 4, 5, 6, 8 and the range is 7, so a draw of 2 gives boss 3.
  std::vector<int> copy = bossIndexes_;
  for (int banned : bannedBossIndexes) {
    auto it = std::find(copy.begin(), copy.end(), banned);
    if (it != copy.end()) copy.erase(it);
  }
  const int upper = numberOfBossesExceptFinalBoss_ - static_cast<int>(bannedBossIndexes.size());
  int i = RandomNextIntAndUpdateState(bossRandom_, 0, upper);
  if (copy.empty()) {
    platform::log::Error("BossRandomNext: every boss is banned");
    return 0;
  }
  return copy[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(copy.size()) - 1))];
}

std::vector<int> RandomManager::FinalBossRandomSpellIndexes(int numberOfBosses) {
  std::vector<int> candidates;
  for (int i = 0; i < numberOfBosses; ++i) {
    // With nine bosses the candidates are 0, 1, 2, 4, 5 and 8.
    if (i != 3 && i != 6 && i != FINAL_BOSS_INDEX) candidates.push_back(i);
  }
  std::vector<int> list;
  list.reserve(FINAL_BOSS_SPELL_COUNT);
  for (int i = 0; i < FINAL_BOSS_SPELL_COUNT; ++i) {
    // The draws are independent, so an index can repeat. They come from the same state as the wave
    // bosses, so calling this moves the later BossRandomNext picks by twenty draws.
    int k = RandomNextIntAndUpdateState(bossRandom_, 0, static_cast<int>(candidates.size()));
    list.push_back(candidates.empty() ? 0 : candidates[static_cast<size_t>(k)]);
  }
  return list;
}

std::string RandomManager::ArenaModifierRandomNext(std::vector<std::string>& pool, const std::string& currentId,
                                                   bool ignoreArenaModifier) {
  if (ignoreArenaModifier || pool.empty()) return {};
  bool removed = false;
  // Two ids are needed so that one remains after the removal. A pool holding just the current id
  // returns it again. currentId must not refer to an element of the pool, because the erase would
  // change it before it is put back.
  if (!currentId.empty() && pool.size() >= 2) {
    auto it = std::find(pool.begin(), pool.end(), currentId);
    if (it != pool.end()) {
      pool.erase(it);
      removed = true;
    }
  }
  int i = RandomNextIntAndUpdateState(arenaModifierRandom_, 0, static_cast<int>(pool.size()));
  // Copied before push_back, which may move the pool's elements. From a, b, c with b current, the
  // draw is between a and c, and the pool ends as a, c, b.
  std::string taken = pool[static_cast<size_t>(i)];
  if (removed) pool.push_back(currentId);
  return taken;
}

int RandomManager::ShuffleBossRandomNext(int max) { return RandomNextIntAndUpdateState(shuffleBossRandom_, 0, max); }
// Shares its state with ArenaModifierRandomNext, so each target pick also changes which modifier
// comes later.
int RandomManager::ArenaModifierIndexRandomNext(int max) {
  return RandomNextIntAndUpdateState(arenaModifierRandom_, 0, max);
}

int RandomManager::UserRandomNext(int player, int min, int max) {
  return RandomNextIntAndUpdateState(At(Stream::UserRandom, player), min, max);
}
int RandomManager::ShuffleRandomNext(int player, int min, int max) {
  return RandomNextIntAndUpdateState(At(Stream::ShuffleRandom, player), min, max);
}
int RandomManager::SummonMergeRandomNext(int player, int max) {
  return RandomNextIntAndUpdateState(At(Stream::SummonMergeRandom, player), 0, max);
}
int RandomManager::NewUnitSpotRandomNext(int player, int max) {
  return RandomNextIntAndUpdateState(At(Stream::NewUnitSpotRandom, player), 0, max);
}
int RandomManager::UnitRandomNext(int player, int max) {
  return RandomNextIntAndUpdateState(At(Stream::UnitRandom, player), 0, max);
}
int RandomManager::TargetRandomNext(int player, int max) {
  return RandomNextIntAndUpdateState(At(Stream::TargetRandom, player), 0, max);
}
int RandomManager::NewUnitRandomNext(int player, int max, int desiredUnitDeckIndex, bool isForcedSummon) {
  State& s = At(Stream::NewUnitRandom, player);
  // Both branches spend one draw in the same bounds, which keeps the stream in step for forced and
  // free summons.
  if (isForcedSummon) return RandomNextIntAndUpdateStateWithDesiredUnit(s, 0, max, desiredUnitDeckIndex);
  return RandomNextIntAndUpdateState(s, 0, max);
}
int RandomManager::UnitSpotsRandomNext(int player) {
  // Gives a wide number from 0 up to but not including kIntMax, not a ready spot index.
  return RandomNextIntAndUpdateState(At(Stream::UnitSpotsRandom, player), 0, kIntMax);
}
int RandomManager::BuffSlotIndexesRandomNext(int player) {
  return RandomNextIntAndUpdateState(At(Stream::BuffSlotIndexesRandom, player), 0, kIntMax);
}
// Draws from the same stream as the overload without a maximum, so calls to either one move the
// other.
int RandomManager::BuffSlotIndexesRandomNext(int player, int max) {
  return RandomNextIntAndUpdateState(At(Stream::BuffSlotIndexesRandom, player), 0, max);
}
int RandomManager::HeroIndexRandomNext(int player) {
  // heroCount_ is 0 until SetHeroCount is called, so that call has to come before the first hero
  // draw.
  return RandomNextIntAndUpdateState(At(Stream::HeroIndexRandom, player), 0, heroCount_);
}
float RandomManager::PathPositionRandomNext(int player) {
  return RandomNextFloatAndUpdateState(At(Stream::PathPositionRandom, player));
}
float RandomManager::EnemySpawnPositionRandomNext(int player, float percentage) {
  // Here percentage is a plain factor, not a chance: 0.5 gives positions from 0 to just under 0.5.
  return RandomNextFloatAndUpdateState(At(Stream::EnemySpawnPositionRandom, player)) * percentage;
}

#define MTD_PERCENTAGE_STREAM(Name, StreamName)                  \
  bool RandomManager::Name(int player, float percentage) {       \
    return PercentageTest(At(Stream::StreamName, player), percentage); \
  }
// Method and stream names do not match in some pairs, such as MergeIsFailedRandomNext with
// MergeHappenedRandom. Moving a method to another stream changes the results of both streams.
MTD_PERCENTAGE_STREAM(KillPercentageRandomNext, KillPercentageRandom)
MTD_PERCENTAGE_STREAM(MergePercentageRandomNext, MergePercentageRandom)
MTD_PERCENTAGE_STREAM(MergeOpponentPercentageRandomNext, MergeOpponentPercentageRandom)
MTD_PERCENTAGE_STREAM(MergeIsFailedRandomNext, MergeHappenedRandom)
MTD_PERCENTAGE_STREAM(MergeAdditionalRankRandomNext, MergeAdditionalRankRandom)
MTD_PERCENTAGE_STREAM(SummonIsFailedRandomNext, SummonDestroyedRandom)
MTD_PERCENTAGE_STREAM(MergeCausesSummonPercentageRandomNext, MergeCausesSummonPercentageRandom)
MTD_PERCENTAGE_STREAM(EnhancedTrapRandomNext, EnhancedTrapRandom)
MTD_PERCENTAGE_STREAM(FearChanceRandomNext, FearChanceRandom)
MTD_PERCENTAGE_STREAM(GrowthChanceRandomNext, GrowthChanceRandom)
MTD_PERCENTAGE_STREAM(WillyWonkyGoldenChanceRandomNext, WonkyGoldenChanceRandom)
MTD_PERCENTAGE_STREAM(BabayagaChanceRandomNext, BabayagaChanceRandom)
MTD_PERCENTAGE_STREAM(StunChanceRandomNext, StunChanceRandom)
MTD_PERCENTAGE_STREAM(CriticalChanceRandomNext, CriticalChanceRandom)
MTD_PERCENTAGE_STREAM(PartialHackRandomNext, PartialHackRandom)
#undef MTD_PERCENTAGE_STREAM

void RandomManager::CriticalChanceRandomDraws(int player, float percentage, bool* out, int count) {
  if (player != 0 && player != 1) {
    // Goes one by one so that each draw passes through At and its error path, giving the same
    // values and log entries as separate calls.
    for (int i = 0; i < count; ++i) out[i] = CriticalChanceRandomNext(player, percentage);
    return;
  }
  // One generator through the run: each draw is PercentageTest's, and a
  // stream's state is never zero after its first draw, so going on from the
  // generator is the same as starting one again from the saved state. The
  // percentage is the same for every draw, so each compares its bits with
  // the one limit.
  State& state = At(Stream::CriticalChanceRandom, player);
  platform::SeededRandom g(state);
  const int32_t limit = PassingDrawLimit(percentage);
  // The masked bits are cast to signed because the limit may be -1. In an unsigned comparison -1
  // would be the largest value and every draw would pass. The words are drawn even then, so the
  // stream still advances by count.
  for (int i = 0; i < count; ++i) out[i] = static_cast<int32_t>(g.NextUInt32() & kValueMask) <= limit;
  state = g.GetState();
}

int RandomManager::CheerBuffRandomNext(int player, float singleChance) {
  return RandomThreeOutOfOneNextFloatState(At(Stream::CheerBuffRandom, player), singleChance);
}
bool RandomManager::AwakeningChanceRandomNext(int player, float chance) {
  const int n = RandomNextIntAndUpdateState(At(Stream::AwakeningsRandom, player), 0, 100);
  // Strictly less, unlike PercentageTest: chance 25 passes n from 0 to 24, exactly 25 of 100
  // values, and chance 0 passes none. A fraction counts as the next whole number, so 25.5 passes
  // 26 values.
  return static_cast<float>(n) < chance;
}
int RandomManager::AwakeningRandomChoice(int player, int min, int max) {
  // Uses the stream of the chance test above, so the order of tests and choices must stay the same
  // for a match to replay.
  return RandomNextIntAndUpdateState(At(Stream::AwakeningsRandom, player), min, max);
}

}  // namespace battle::flow
