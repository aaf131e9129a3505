// The phoenix of the phoenix hero spell: a flying object of one cast that
// follows the caster's phoenix path on the fixed step and sets every enemy it
// touches burning while it touches it. It destroys itself at the end of its
// flight. Not pooled: the spawner creates one per cast.
#pragma once

#include <array>

#include "platform/base/math.h"
#include "platform/engine/behaviour.h"
#include "platform/physics/collider.h"
#include "platform/tween/tween.h"

namespace battle::enemies {

class PhoenixAttack final : public platform::engine::Behaviour, public platform::physics::ITriggerListener {
 public:
  // Faces the flight's first direction, stores the values and starts it.
  void SetAndStartPhoenix(int playerIndex, float burnHealthPercentage, float burnInterval,
                          const std::array<platform::Vector3, 4>& path, int duration, bool isCoop);
  // PvP: a quarter of the flight to path[1], a half to path[2], a quarter
  // to path[3]. Co-op (placed at path[1]): two thirds to path[2], a third to
  // path[3]. Each corner turns the phoenix over 0.5 s while it flies on.
  void FollowPath(bool isCoop);
  void TurnPhoenix();

  void OnTriggerEnter(platform::physics::Collider& other) override;
  void OnTriggerExit(platform::physics::Collider& other) override;

  int userIndex = 0;
  std::array<platform::Vector3, 4> path{};
  int pathDuration = 0;
  platform::tween::Sequence tween;
  float burnHealthPercentage = 0, burnInterval = 0;

 protected:
  void OnDestroy() override;
};

}  // namespace battle::enemies
