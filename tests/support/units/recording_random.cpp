/*
 * Replaces chance with scripted answers. Each public draw goes through Next, directly or by way of
 * Bounded, which logs the stream and user and takes the front value of that stream's queue. Queues
 * are keyed by stream alone, so both users consume the same script in call order.
 */
#include "tests/support/units/recording_random.h"

#include <algorithm>

namespace battle::units::testing {

// Appends, so a second call for a stream extends what is still queued.
void RecordingRandom::Script(const std::string& stream, std::vector<int> values) {
  auto& q = scripts_[stream];
  q.insert(q.end(), values.begin(), values.end());
}

int RecordingRandom::CountOf(const std::string& stream) const {
  return static_cast<int>(std::count_if(draws.begin(), draws.end(),
                                        [&](const Draw& d) { return d.stream == stream; }));
}

int RecordingRandom::Next(const std::string& stream, int userIndex) {
  draws.push_back({stream, userIndex});
  // Indexing creates an empty queue for a stream that was never scripted.
  auto& q = scripts_[stream];
  if (q.empty()) return 0;
  int v = q.front();
  q.pop_front();
  return v;
}

int RecordingRandom::Bounded(const std::string& stream, int userIndex, int max) {
  // Draws before checking max, so a call with an empty range is still recorded and uses up a
  // value.
  int v = Next(stream, userIndex);
  if (max <= 0) return 0;
  // Adding max handles negative values, as % keeps the sign: with max 5, -1 becomes 4 and 7
  // becomes 2.
  return ((v % max) + max) % max;
}

int RecordingRandom::SummonMergeRandomNext(int u, int max) { return Bounded("summonMerge", u, max); }
int RecordingRandom::NewUnitRandomNext(int u, int max, int desired, bool forced) {
  // Drawn even when forced, so a forced summon also consumes a scripted value.
  int v = Bounded("newUnit", u, max);
  return forced ? desired : v;
}
int RecordingRandom::NewUnitSpotRandomNext(int u, int max) { return Bounded("newUnitSpot", u, max); }
bool RecordingRandom::MergeIsFailedRandomNext(int u, float) { return Next("mergeFail", u) != 0; }
bool RecordingRandom::MergeAdditionalRankRandomNext(int u, float) {
  return Next("mergeAdditionalRank", u) != 0;
}
int RecordingRandom::UnitSpotsRandomNext(int u) { return Next("unitSpots", u); }
int RecordingRandom::UnitRandomNext(int u, int max) { return Bounded("unit", u, max); }
int RecordingRandom::BuffSlotIndexesRandomNext(int u) { return Next("buffSlot", u); }
int RecordingRandom::BuffSlotIndexesRandomNext(int u, int max) { return Bounded("buffSlot", u, max); }
bool RecordingRandom::AwakeningChanceRandomNext(int u, float) { return Next("awakening", u) != 0; }
int RecordingRandom::AwakeningRandomChoice(int u, int min, int max) {
  // With min 2, max 5 and a scripted 4, the result is 2 + 4 % 3 = 3; an empty range gives min.
  return min + Bounded("awakeningChoice", u, max - min);
}

int RecordingRandom::TargetRandomNext(int u, int max) { return Bounded("target", u, max); }
bool RecordingRandom::MergePercentageRandomNext(int u, float) { return Next("mergePercentage", u) != 0; }
bool RecordingRandom::MergeOpponentPercentageRandomNext(int u, float) {
  return Next("mergeOpponentPercentage", u) != 0;
}
bool RecordingRandom::GrowthChanceRandomNext(int u, float) { return Next("growth", u) != 0; }
bool RecordingRandom::BabayagaChanceRandomNext(int u, float) { return Next("babayaga", u) != 0; }
int RecordingRandom::CheerBuffRandomNext(int u, float) { return std::clamp(Next("cheer", u), 1, 3); }

}  // namespace battle::units::testing
