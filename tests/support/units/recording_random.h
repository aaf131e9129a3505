// A RandomManager double: every call is one recorded draw on a named stream,
// answering from a per-stream script (then 0 / false when the script runs
// out). Bounded draws are reduced into [0, max) so a script can hold any
// numbers.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "battle/units/random_manager.h"

namespace battle::units::testing {

class RecordingRandom : public RandomManager {
 public:
  struct Draw {
    std::string stream;
    int userIndex;
  };

  // Values the stream answers next, in order. For the percentage streams a
  // non-zero value means the roll succeeds.
  void Script(const std::string& stream, std::vector<int> values);
  int CountOf(const std::string& stream) const;
  std::vector<Draw> draws;

  int SummonMergeRandomNext(int userIndex, int max) override;
  int NewUnitRandomNext(int userIndex, int max, int desiredUnitDeckIndex, bool isForcedSummon) override;
  int NewUnitSpotRandomNext(int userIndex, int max) override;
  bool MergeIsFailedRandomNext(int userIndex, float percentage) override;
  bool MergeAdditionalRankRandomNext(int userIndex, float percentage) override;
  int UnitSpotsRandomNext(int userIndex) override;
  int UnitRandomNext(int userIndex, int max) override;
  int BuffSlotIndexesRandomNext(int userIndex) override;
  int BuffSlotIndexesRandomNext(int userIndex, int max) override;
  bool AwakeningChanceRandomNext(int userIndex, float chance) override;
  // Recorded on the awakening stream too; the script value is reduced into [min, max).
  int AwakeningRandomChoice(int userIndex, int min, int max) override;
  int TargetRandomNext(int userIndex, int max) override;
  bool MergePercentageRandomNext(int userIndex, float percentage) override;
  bool MergeOpponentPercentageRandomNext(int userIndex, float percentage) override;
  // The script value is the result (1, 2 or 3; 0 reads as 1).
  int CheerBuffRandomNext(int userIndex, float singleChance) override;
  bool GrowthChanceRandomNext(int userIndex, float percentage) override;
  bool BabayagaChanceRandomNext(int userIndex, float percentage) override;

 private:
  int Next(const std::string& stream, int userIndex);
  int Bounded(const std::string& stream, int userIndex, int max);
  std::map<std::string, std::deque<int>> scripts_;
};

}  // namespace battle::units::testing
