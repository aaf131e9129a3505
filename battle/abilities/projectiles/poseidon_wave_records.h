// The Poseidon waves in flight as a rejoining client gets them: the record
// the stones make and the reconnection snapshot carries
// (network/match/reconnection_records.h gives its record text).
#pragma once

#include <cstdint>
#include <vector>

namespace battle::abilities {

// One Poseidon wave rolling along the path.
struct ReconnectionWaveSerializable {
  float tweenPosition = 0;  // seconds on its path, repeats included
  float pathDuration = 0;
  bool isCritical = false;  // always written false, never read
  int32_t poseidonWaveTowerIndex = 0;
  bool operator==(const ReconnectionWaveSerializable&) const = default;
};

struct ReconnectionPoseidonWavesSerializable {
  std::vector<ReconnectionWaveSerializable> user1Waves;  // player 0's
  std::vector<ReconnectionWaveSerializable> user2Waves;  // player 1's
  bool operator==(const ReconnectionPoseidonWavesSerializable&) const = default;
};

}  // namespace battle::abilities
