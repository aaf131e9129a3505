// The seeded random streams of one match. Every random decision of the battle
// names its stream, so the whole match replays from one seed and decisions of
// different purposes never disturb one another. The server seeds all of them
// once at match start; a client seeds only the target, enhanced-trap and
// path-position streams (from the two player seeds the server sends it), so
// the target picks and thrown-object paths it computes for display agree with
// the server's without being sent.
//
// Each stream is a platform::SeededRandom state; one draw advances exactly one
// stream by exactly one step, whatever the result is used for. Per-player
// streams are pairs: on the server element i is server player i, on a client
// element 0 is the client's own player (the local view).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/units/battle_services.h"
#include "battle/units/random_manager.h"
#include "platform/base/random.h"

namespace battle::flow {

// The per-player streams, with the offset added to the player's seed on the
// server.
enum class Stream : int {
  UserRandom,
  SummonMergeRandom,
  NewUnitRandom,
  ShuffleRandom,
  NewUnitSpotRandom,
  UnitSpotsRandom,
  TargetRandom,
  KillPercentageRandom,
  MergePercentageRandom,
  MergeHappenedRandom,
  MergeAdditionalRankRandom,
  SummonDestroyedRandom,
  MergeOpponentPercentageRandom,
  MergeCausesSummonPercentageRandom,
  UnitRandom,
  EnhancedTrapRandom,
  PathPositionRandom,
  FearChanceRandom,
  GrowthChanceRandom,
  CheerBuffRandom,
  EnemySpawnPositionRandom,
  HeroIndexRandom,
  WonkyGoldenChanceRandom,
  BabayagaChanceRandom,
  StunChanceRandom,
  BuffSlotIndexesRandom,
  AwakeningsRandom,
  CriticalChanceRandom,
  PartialHackRandom,
};
inline constexpr int PER_PLAYER_STREAM_COUNT = 29;
inline constexpr int SHARED_STREAM_COUNT = 3;

// Seed offset of a per-player stream on the server (0 to 5).
int SeedOffset(Stream stream);
// `seed + offset` with 32-bit wrap-around: seeds near the top of the range
// must not overflow.
int32_t WrapSeed(int32_t seed, int32_t offset);

class RandomManager : public battle::units::RandomManager {
 public:
  using State = platform::SeededRandom::State;
  // The co-op final boss: never a wave boss.
  static constexpr int FINAL_BOSS_INDEX = 7;
  static constexpr int FINAL_BOSS_SPELL_COUNT = 20;

  // `role` drives the server-only and client-only guards. `sendSeeds` carries
  // the two player seeds to the clients after server seeding (may be empty).
  explicit RandomManager(battle::units::NetworkRole role = {},
                         std::function<void(int32_t userSeed, int32_t opponentSeed)> sendSeeds = nullptr);

  void SetRole(battle::units::NetworkRole role) { role_ = role; }
  void SetSendSeeds(std::function<void(int32_t, int32_t)> sendSeeds) { sendSeeds_ = std::move(sendSeeds); }
  // Number of hero records in the content data (HeroIndexRandomNext's range).
  void SetHeroCount(int heroCount) { heroCount_ = heroCount; }

  // Server seeding: the boss list from `numberOfBosses`, the shared streams
  // from the boss and arena-modifier seeds, every per-player stream from its
  // player's seed plus the stream's offset; then the two player seeds go to
  // the clients. Logs a warning and does nothing off the server.
  void InitializeRandom(int32_t userSeed, int32_t opponentSeed, int32_t bossSeed, int numberOfBosses,
                        int32_t arenaModifierSeed);
  // Client seeding of the three replayed streams, in the local view of the
  // client whose player index is `localPlayerIndex`. Logs a warning and does
  // nothing off a client.
  void InitClientRandoms(int32_t seedOfPlayer0, int32_t seedOfPlayer1, int localPlayerIndex);

  // Draw primitives on a state.
  static int RandomNextIntAndUpdateState(State& state, int lowerBound, int upperBound);
  // Spends one integer draw in the same bounds and returns `desiredDeckIndex`.
  static int RandomNextIntAndUpdateStateWithDesiredUnit(State& state, int lowerBound, int upperBound,
                                                        int desiredDeckIndex);
  // Uniform in [0, 0.9999], both ends included.
  static float RandomNextFloatAndUpdateState(State& state);
  // 1 when n <= chance, 2 when n < 100 - 2 x chance, else 3; n in [0, 100).
  static int RandomThreeOutOfOneNextFloatState(State& state, float chance);
  // True when percentage >= 100 x a float draw. A percentage of 0 or less is
  // always false; the draw is spent either way so both ends stay in step.
  static bool PercentageTest(State& state, float percentage);
  // The largest 23 bits of a draw (the generator's value() reads them) that
  // PercentageTest passes at `percentage`: it passes exactly the draws whose
  // bits are at most this. -1 when it passes none (0 or less, NaN).
  static int32_t PassingDrawLimit(float percentage);

  // Shared streams.
  // A wave boss (never the final boss). Each banned value is removed once
  // from a copy of the list and the range shrinks by the number of bans.
  int BossRandomNext(const std::vector<int>& bannedBossIndexes = {});
  std::vector<int> FinalBossRandomSpellIndexes(int numberOfBosses);
  // The next arena modifier id from `pool`: the current id is left out while
  // the pool holds two or more ids, then put back at the end (the pool's order
  // changes). Empty, with no draw, when modifiers are ignored.
  std::string ArenaModifierRandomNext(std::vector<std::string>& pool, const std::string& currentId,
                                      bool ignoreArenaModifier);
  int ShuffleBossRandomNext(int max);
  // Integer in [0, max) of the arena-modifier stream (the enemies' picks
  // among modifier targets).
  int ArenaModifierIndexRandomNext(int max);

  // Per-player streams; `player` is 0 or 1.
  int UserRandomNext(int player, int min, int max);
  int ShuffleRandomNext(int player, int min, int max);
  int SummonMergeRandomNext(int player, int max) override;
  int NewUnitSpotRandomNext(int player, int max) override;
  int UnitRandomNext(int player, int max) override;
  int TargetRandomNext(int player, int max) override;
  int NewUnitRandomNext(int player, int max, int desiredUnitDeckIndex, bool isForcedSummon) override;
  int UnitSpotsRandomNext(int player) override;
  int BuffSlotIndexesRandomNext(int player) override;
  int BuffSlotIndexesRandomNext(int player, int max) override;
  int HeroIndexRandomNext(int player);
  float PathPositionRandomNext(int player);
  float EnemySpawnPositionRandomNext(int player, float percentage);
  bool KillPercentageRandomNext(int player, float percentage);
  bool MergePercentageRandomNext(int player, float percentage) override;
  bool MergeOpponentPercentageRandomNext(int player, float percentage) override;
  bool MergeIsFailedRandomNext(int player, float percentage) override;
  bool MergeAdditionalRankRandomNext(int player, float percentage) override;
  bool SummonIsFailedRandomNext(int player, float percentage);
  bool MergeCausesSummonPercentageRandomNext(int player, float percentage);
  bool EnhancedTrapRandomNext(int player, float percentage);
  bool FearChanceRandomNext(int player, float percentage);
  bool GrowthChanceRandomNext(int player, float percentage) override;
  bool WillyWonkyGoldenChanceRandomNext(int player, float percentage);
  bool BabayagaChanceRandomNext(int player, float percentage) override;
  bool StunChanceRandomNext(int player, float percentage);
  bool CriticalChanceRandomNext(int player, float percentage);
  // `count` draws of CriticalChanceRandomNext in a row, into `out`.
  void CriticalChanceRandomDraws(int player, float percentage, bool* out, int count);
  bool PartialHackRandomNext(int player, float percentage);
  int CheerBuffRandomNext(int player, float singleChance) override;
  // Integer n in [0, 100); true when n < chance.
  bool AwakeningChanceRandomNext(int player, float chance) override;
  int AwakeningRandomChoice(int player, int min, int max) override;

  // Inspection (tests, snapshots).
  const State& StateOf(Stream stream, int player) const;
  const State& BossState() const { return bossRandom_; }
  const State& ShuffleBossState() const { return shuffleBossRandom_; }
  const State& ArenaModifierState() const { return arenaModifierRandom_; }
  const std::vector<int>& bossIndexes() const { return bossIndexes_; }
  int numberOfBossesExceptFinalBoss() const { return numberOfBossesExceptFinalBoss_; }

 private:
  State& At(Stream stream, int player);
  static State Seeded(int32_t seed);

  battle::units::NetworkRole role_;
  std::function<void(int32_t, int32_t)> sendSeeds_;
  int heroCount_ = 0;
  State bossRandom_{}, shuffleBossRandom_{}, arenaModifierRandom_{};
  std::array<std::array<State, 2>, PER_PLAYER_STREAM_COUNT> streams_{};
  std::vector<int> bossIndexes_;
  int numberOfBossesExceptFinalBoss_ = 0;
};

}  // namespace battle::flow
