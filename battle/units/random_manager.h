// The seeded per-player random streams the board draws from. Every pick on a
// board names its stream, so the server's sequences replay exactly; the match
// flow owns the real streams, tests use a recording double. Each call is one
// draw on its stream, whatever the result is used for.
#pragma once

#include <cstdint>

namespace battle::units {

class RandomManager {
 public:
  virtual ~RandomManager() = default;

  // Integer in [0, max) of the player's summon-merge stream (next-unit draws).
  virtual int SummonMergeRandomNext(int userIndex, int max) = 0;
  // Integer in [0, max) of the new-unit stream; `desiredUnitDeckIndex` when
  // `isForcedSummon` (the stream still advances by one draw).
  virtual int NewUnitRandomNext(int userIndex, int max, int desiredUnitDeckIndex,
                                bool isForcedSummon) = 0;
  // Integer in [0, max) of the new-unit-spot stream.
  virtual int NewUnitSpotRandomNext(int userIndex, int max) = 0;
  // True when `percentage` >= a uniform draw in [0, 0.9999) x 100; merge-fail
  // and additional-rank streams.
  virtual bool MergeIsFailedRandomNext(int userIndex, float percentage) = 0;
  virtual bool MergeAdditionalRankRandomNext(int userIndex, float percentage) = 0;
  // Integer in [0, 2147483647) of the unit-spots stream (shuffles).
  virtual int UnitSpotsRandomNext(int userIndex) = 0;
  // Integer in [0, max) of the unit stream.
  virtual int UnitRandomNext(int userIndex, int max) = 0;
  // Integer in [0, 2147483647) or [0, max) of the buff-slot stream.
  virtual int BuffSlotIndexesRandomNext(int userIndex) = 0;
  virtual int BuffSlotIndexesRandomNext(int userIndex, int max) = 0;
  // True when an integer in [0, 100) of the awakening stream is below `chance`.
  virtual bool AwakeningChanceRandomNext(int userIndex, float chance) = 0;
  // Integer in [min, max) of the awakening stream.
  virtual int AwakeningRandomChoice(int userIndex, int min, int max) = 0;
  // Integer in [0, max) of the target stream (boss picks).
  virtual int TargetRandomNext(int userIndex, int max) = 0;
  // True when `percentage` >= a uniform draw x 100, on the merge-percentage
  // stream and on the opponent-merge stream.
  virtual bool MergePercentageRandomNext(int userIndex, float percentage) = 0;
  virtual bool MergeOpponentPercentageRandomNext(int userIndex, float percentage) = 0;
  // The Nurse's cheer draw: 1, 2 or 3 for the chance `singleChance`.
  virtual int CheerBuffRandomNext(int userIndex, float singleChance) = 0;
  // The Prophet's growth and the Baba Yaga's shuffle chances, as the
  // merge-percentage draw on streams of their own.
  virtual bool GrowthChanceRandomNext(int userIndex, float percentage) = 0;
  virtual bool BabayagaChanceRandomNext(int userIndex, float percentage) = 0;
};

}  // namespace battle::units
