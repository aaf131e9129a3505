// Set-up hooks of the thrown objects the spawn front takes from the pools.
// The objects themselves (traps, blockers, black holes, bombs) live with the
// unit attacks; their templates carry a component that implements one of
// these, and the spawner calls it right after the take.
#pragma once

#include <string>
#include <vector>

#include "platform/base/math.h"

namespace battle::enemies {

// A spike trap thrown onto the path: it flies to `targetPosition` in
// `flightTime` seconds and arms on landing.
class IPooledTrap {
 public:
  virtual ~IPooledTrap() = default;
  virtual void OnTrapSpawn(platform::Vector3 targetPosition, float trapInterpolation, float flightTime,
                           bool isEnhancedTrap, int userIndex) = 0;
};

// A blocker thrown onto the path that holds the enemies it catches.
class IPooledBlocker {
 public:
  virtual ~IPooledBlocker() = default;
  virtual void OnCactivistTrapSpawn(platform::Vector3 targetPosition, float trapInterpolation, float flightTime,
                                    int userIndex) = 0;
};

// A black hole that opens at `targetPosition`.
class IPooledBlackHole {
 public:
  virtual ~IPooledBlackHole() = default;
  virtual void OnBlackHoleSpawn(platform::Vector3 targetPosition, int userIndex) = 0;
};

// A magnet at a unit's slot, sized by its radius, slowing the enemies inside.
class IPooledMagnet {
 public:
  virtual ~IPooledMagnet() = default;
  virtual void SetMagnet(float magnetRadius, float slowPercentage) = 0;
  // Ends the slow of every enemy inside (the magnet went back to its pool).
  virtual void DisableMagnet() = 0;
};

// The plague cloud an infected enemy leaves where it died, with the values
// the infection stored on it.
class IPooledPlagueCloud {
 public:
  virtual ~IPooledPlagueCloud() = default;
  virtual void SetDamageValue(int damageValue, float damageInterval, float duration, int userIndex,
                              const std::string& unitName, bool isHacked, float partialHackValue,
                              int damageDealerTowerIndex) = 0;
};

// A fused bomb placed on the path at a path fraction (match server).
class IPooledBomb {
 public:
  virtual ~IPooledBomb() = default;
  virtual void SetBombPosition(platform::Vector3 bombPosition, int userIndex, float bombPathValue) = 0;
};

// A line effect drawn through a list of points (chain lightning).
class IPooledLine {
 public:
  virtual ~IPooledLine() = default;
  virtual void SetRenderPositions(const std::vector<platform::Vector3>& points, bool continuous) = 0;
};

}  // namespace battle::enemies
