// The Poseidon's rolling stones: a pooled stone runs its side's stone path
// from start to end in a fixed time (two straight runs and two bends, or in
// co-op one bend), advanced in the fixed step so the server and a client
// that started it at the same time see it at the same place; on the server
// every enemy entering it takes the unit's hit. PoseidonWaves keeps each
// side's rolling stones for the clients' reconnection.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "battle/abilities/projectiles/poseidon_wave_records.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/ref.h"
#include "platform/physics/collider.h"

namespace battle::enemies {
class Spawner;
}

namespace battle::abilities {

class PoseidonAttack;
class PoseidonWaves;

// A side's stone geometry: the path (the stone ends at its last point) and
// the two bends.
struct StonePath {
  std::array<platform::Vector3, 4> path{};
  std::array<platform::Vector3, 2> firstCorner{}, secondCorner{};
};

class PoseidonBullet final : public platform::engine::Behaviour, public platform::physics::ITriggerListener {
 public:
  void SetAndStartStone(int playerIndex, const StonePath& path, std::shared_ptr<PoseidonAttack> attack, bool isCoop,
                        int towerIndex, float duration, float tweenPosition);
  // Where the stone is `t` seconds into its run.
  platform::Vector3 PositionAt(float t) const;
  // The times at which each part of the run ends.
  std::vector<float> PartEnds() const;
  ReconnectionWaveSerializable GetReconnectionData() const;
  void Finish();
  void OnTriggerEnter(platform::physics::Collider& other) override;

  int userIndex = 0, poseidonWaveTowerIndex = -1;
  float pathDuration = 0;
  bool isCoop = false;
  StonePath geometry;
  std::shared_ptr<PoseidonAttack> _poseidonAttack;
  float elapsed() const { return elapsed_; }
  bool rolling() const { return rolling_; }
  // The list the stone joined and its owner, so a finish or a clear never
  // takes a stone out of another side's list.
  PoseidonWaves* waves = nullptr;
  int joinedList = -1;

 protected:
  void FixedUpdate() override;

 private:
  // A straight run, or (with `curved`) a bend from `from` to `to` shaped by
  // the points before and after it, run at an even speed.
  struct Part {
    platform::Vector3 from, to;
    float end;
    bool curved = false;
    platform::Vector3 before{}, after{};
  };
  static constexpr int kBendResolution = 20;
  // A bend's samples along its curve and the length walked up to each.
  struct Bend {
    std::array<platform::Vector3, kBendResolution + 1> samples;
    std::array<float, kBendResolution + 1> lengths{};
  };
  static Bend MeasureBend(const Part& p);
  static platform::Vector3 BendPoint(const Bend& bend, const Part& p, float share);
  std::vector<Part> Parts() const;
  // The run's legs and their bends, worked out again only when the geometry, the
  // duration or the co-op flag differ (bit for bit) from what they came from:
  // a stone asks for its place at every fixed step.
  struct Track {
    StonePath geometry;
    float pathDuration = 0;
    bool isCoop = false;
    bool built = false;
    std::vector<Part> legs;
    std::vector<Bend> bends;  // one per leg; filled for the curved ones
  };
  const Track& CurrentTrack() const;
  mutable Track track_;
  float elapsed_ = 0;
  bool rolling_ = false;
};

class PoseidonWaves {
 public:
  explicit PoseidonWaves(enemies::Spawner* spawner) : spawner_(spawner) {}

  // Server: takes a stone, starts it at the side's path start and lists it.
  PoseidonBullet* SpawnPoseidonWave(int playerIndex, float duration, std::shared_ptr<PoseidonAttack> attack,
                                    bool isCritical, int towerIndex, bool isCoop);
  // Client: the server's stone of `playerIndex`, drawn on the user path when
  // it is the local player's; from `tweenPosition` after a reconnection.
  PoseidonBullet* ClientSpawnPoseidonWave(int playerIndex, int localPlayerIndex, float duration, bool isCoop,
                                          int towerIndex, float tweenPosition);
  ReconnectionPoseidonWavesSerializable GetReconnectionPoseidonWaves() const;
  void ReconnectionSyncPoseidonWaves(const ReconnectionPoseidonWavesSerializable& data, int localPlayerIndex,
                                     bool isCoop);
  void ClearAllPoseidonWaves();
  void Remove(PoseidonBullet& stone);

  std::array<StonePath, 2> paths;  // user side, opponent side
  std::array<std::vector<platform::engine::Ref<PoseidonBullet>>, 2> activePoseidonWaves;

 private:
  PoseidonBullet* Take(platform::Vector3 at);
  enemies::Spawner* spawner_;
};

}  // namespace battle::abilities
